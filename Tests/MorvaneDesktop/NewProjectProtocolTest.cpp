// File New as the user meets it on the Print statement page, through the real Morvane on
// the private X server: the protocol of the bundled house is created there, then File New
// (Ctrl+N, the code annex confirmed) starts a project of its own, and its Print statement
// page shows no protocol and offers none to save (screenshots into the build folder).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

// The 1100 x 760 window's Print statement page: the protocol's text left of the building,
// the Create button and the text of the Save button.
constexpr int kTextLeft = 212, kTextTop = 52, kTextRight = 830, kTextBottom = 465;
constexpr int kCreateX = 1060, kCreateY = 580;
constexpr int kSaveLeft = 1030, kSaveTop = 603, kSaveRight = 1095, kSaveBottom = 618;

long dark_pixels(const QImage& image, int left, int top, int right, int bottom) {
  long n = 0;
  for (int y = top; y < bottom && y < image.height(); ++y)
    for (int x = left; x < right && x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::max({qRed(p), qGreen(p), qBlue(p)}) < 90 ? 1 : 0;
    }
  return n;
}

class NewProjectProtocol : public mv_desktop_test::DesktopFolderTest {
 protected:
  NewProjectProtocol() : DesktopFolderTest("mv_new_protocol_") {}

  QImage print_page(Window main, const std::string& png) {
    user.settle();
    const QImage image = user.capture(main);
    image.save(QString::fromStdString((kBuildFolder / png).string()));
    return image;
  }
};

TEST_F(NewProjectProtocol, ANewProjectHasNoProtocolOfThePreviousOne) {
  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.type("print");
  user.settle();
  user.click(main, kCreateX, kCreateY);
  ASSERT_TRUE(answer("Return", 120s)) << "no message that the protocol was created";
  const QImage created = print_page(main, "morvane_new_project_protocol_before.png");
  EXPECT_GT(dark_pixels(created, kTextLeft, kTextTop, kTextRight, kTextBottom), 500) << "no protocol shown";
  EXPECT_GT(dark_pixels(created, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom), 10) << "Save is not offered";

  ASSERT_NO_FATAL_FAILURE(new_project(main));
  user.type("print");
  const QImage renewed = print_page(main, "morvane_new_project_protocol_after.png");
  EXPECT_LT(dark_pixels(renewed, kTextLeft, kTextTop, kTextRight, kTextBottom), 50)
      << "the new project shows the protocol of the previous one";
  EXPECT_LT(dark_pixels(renewed, kSaveLeft, kSaveTop, kSaveRight, kSaveBottom), 5)
      << "the new project offers the previous protocol to save";

  user.close(main);
  answer("n", 5s);
  EXPECT_EQ(program->wait_for_exit(30s), 0);
}

}  // namespace
