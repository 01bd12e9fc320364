// What the desktop program's tests share: a folder of the test's own with the program's
// settings and temporary files, the program started there on the private X server, and
// the Save As of its File menu.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "X11Session.h"

class QImage;

namespace mv_desktop_test {

// Pixels of the navigation tree of the 1100 x 760 window in the strong green, red and
// yellow of the analyses' state images (pass, fail, undecided); the tree's texts are
// black on white, its selection blue.
struct StateImagePixels {
  long green = 0, red = 0, yellow = 0;
  long all() const { return green + red + yellow; }
};
StateImagePixels state_image_pixels(const QImage& window);

inline const std::filesystem::path kExample =
    std::filesystem::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";
inline const std::filesystem::path kBuildFolder = std::filesystem::path(ZK_BIN_DIR) / "..";

class DesktopTest : public ::testing::Test {
 protected:
  // The folder under the temporary folder, lower case only (the tests type its paths).
  void make_folder(const std::string& stem);
  void TearDown() override;
  // Starts the program; before its first start the settings get the placement of a
  // 1100 x 760 window (unless preset_placement is cleared), which its pixels assume.
  // From then on the user's keys and clicks wait for the program to be idle.
  std::unique_ptr<Program> start(const std::vector<std::string>& args);
  // Save As through the menu (Alt+F, A) and the file dialog; the title then names the file.
  void save_as(Window main, const std::string& name);
  // Answers the program's box with a key; false when none appears or it stays open.
  bool answer(const std::string& key, std::chrono::milliseconds limit = std::chrono::seconds(10));

  std::filesystem::path folder;
  bool preset_placement = true;
  XServer server;
  User user{server};
};

}  // namespace mv_desktop_test
