// The state of an analysis and what deleting its results takes along, as a user meets
// them in the real Morvane on the private X server: the bundled house whose static
// analysis the batch run computed shows that analysis in the tree with the state image
// of its verdict; Erase analyses on the Calculate page, or File New, takes the item away,
// and the project saved afterwards holds none of the engine texts the analysis kept
// (screenshots into the build folder).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "DesktopFolderTest.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::state_image_pixels;

// A word of the engine input that the analysis kept.
constexpr const char* kEngineInputWord = "ZKBeamMasonryMaterial";

bool file_holds(const fs::path& file, const std::string& text) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(text) != std::string::npos;
}

class AnalysisStatesProgram : public mv_desktop_test::DesktopFolderTest {
 protected:
  AnalysisStatesProgram() : DesktopFolderTest("mv_analysis_states_") {}

  void SetUp() override {
    DesktopFolderTest::SetUp();
    if (HasFatalFailure()) return;
    house = folder / "run" / "house.mrv";
    fs::create_directories(house.parent_path());
    ASSERT_TRUE(mv_desktop_test::write_example_with_analyses(house, {16}));  // the static analysis alone
    ASSERT_NO_FATAL_FAILURE(run_batch(house));
    ASSERT_TRUE(file_holds(house, kEngineInputWord)) << "the run kept no engine input";
  }

  Window open() {
    program = start({house.string(), "/ignore_time"});
    const Window main = user.find_window("house - Morvane", 30s);
    if (main != 0) user.focus(main);
    return main;
  }
  QImage picture(Window main, const std::string& png) {
    user.settle(5000ms);
    const QImage image = user.capture(main);
    image.save(QString::fromStdString((kBuildFolder / png).string()));
    return image;
  }
  // The project file once it no longer holds the text, or after 20 s.
  bool saved_without(const fs::path& file, const std::string& text) {
    for (auto waited = 0ms; waited < 20s; waited += 200ms) {
      if (fs::exists(file) && !file_holds(file, text)) return true;
      user.pause(200ms);
    }
    return false;
  }
  void quit(Window main) {
    user.close(main);
    answer("n", 5s);
    EXPECT_EQ(program->wait_for_exit(30s), 0);
  }

  fs::path house;
  std::unique_ptr<mv_desktop_test::Program> program;
};

TEST_F(AnalysisStatesProgram, EraseAnalysesTakesTheStateImageAndTheKeptEngineTexts) {
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  EXPECT_GT(state_image_pixels(picture(main, "morvane_analysis_state.png")).all(), 40)
      << "the static analysis shows no state image";

  ASSERT_NO_FATAL_FAILURE(erase_analyses(main));
  EXPECT_LT(state_image_pixels(picture(main, "morvane_analysis_state_erased.png")).all(), 10)
      << "the erased analysis is still in the tree";

  user.key("s", {"Control_L"});
  EXPECT_TRUE(saved_without(house, kEngineInputWord)) << "the saved project kept the erased analysis' texts";
  quit(main);
}

TEST_F(AnalysisStatesProgram, FileNewStartsWithoutTheAnalysesAndTheirEngineTexts) {
  const Window main = open();
  ASSERT_NE(main, 0u) << "the main window did not appear";
  EXPECT_GT(state_image_pixels(picture(main, "morvane_analysis_state_opened.png")).all(), 40);

  ASSERT_NO_FATAL_FAILURE(new_project(main));
  EXPECT_LT(state_image_pixels(picture(main, "morvane_analysis_state_new.png")).all(), 10);

  save_as(main, "fresh.mrv");
  EXPECT_TRUE(saved_without(folder / "fresh.mrv", kEngineInputWord))
      << "the new project was saved with the engine texts of the one before";
  quit(main);
}

}  // namespace
