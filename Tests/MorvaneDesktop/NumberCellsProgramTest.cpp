// What a user types into the number cells of the Walls/Columns table, on the real
// Morvane under a private X server: each of the inputs goes into a wall's length and
// into another wall's width, the project is saved through the menu and read back. A text
// that is no number is refused with the program's message and the wall keeps its value;
// a decimal comma reads as the decimal point, an emptied cell is 0; values outside the
// dimension's range are stored as typed and shown in red, also while the cell is still
// the current one.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

bool open_project(CDorsellDoc& doc, const fs::path& file) {
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  return opened;
}

// One input, typed into a cell and ended with Return; refused: the message comes and
// the cell keeps the stored value.
struct Input {
  const char* typed;
  bool refused;
  double stored;  // the value kept, when not refused
};
const Input kInputs[] = {
    {"abc", true, 0.0}, {"2,5", false, 2.5}, {"-3", false, -3.0}, {"", false, 0.0}, {"1e3", false, 1000.0},
    {"0", false, 0.0},
};
constexpr int kInputCount = sizeof(kInputs) / sizeof(kInputs[0]);

class NumberCells : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_cells_");
    start_file = folder / "walls.mrv";
    ASSERT_TRUE(mv_desktop_test::write_example_building(start_file));
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  // The text into the current cell: typed (the first key opens the editor), or for an
  // empty text the editor opened with F2 and its text deleted.
  void type_into_cell(const std::string& text) {
    if (text.empty()) {
      user.key("F2");
      user.key("End");
      user.keys("BackSpace", 12);
    } else {
      user.type(text);
    }
    user.key("Return");
  }
  fs::path start_file;
};

TEST_F(NumberCells, WallLengthsAndWidthsTakeNumbersOnly) {
  CDorsellDoc before;
  ASSERT_TRUE(open_project(before, start_file));
  ASSERT_GE(before.walls.GetSize(), kInputCount);

  auto program = start({start_file.string()});
  const Window main = user.find_window("walls - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.wait_for_idle(program->process());
  // Walls/Columns, its table, the first wall's length.
  user.keys("Down", 12);
  user.key("Tab");
  user.key("Tab");
  user.key("Tab", {"Shift_L"});
  user.key("Home", {"Control_L"});

  // Wall i: its length gets input i, then its width gets input i.
  for (int i = 0; i < kInputCount; ++i) {
    SCOPED_TRACE(kInputs[i].typed);
    for (int column = 0; column < 2; ++column) {
      type_into_cell(kInputs[i].typed);
      if (kInputs[i].refused) {
        EXPECT_TRUE(answer("Return", 5s)) << "no message of the refused text";
        user.focus(main);
      } else {
        EXPECT_EQ(user.find_window("Morvane", 500ms), 0u) << "a message for a number";
      }
      if (i == 2 && column == 0) {
        // -3 m is shown in red while the cell is still the current one.
        user.settle();
        EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_negative_wall_length.png").string()));
        const QImage shot = user.capture(main);
        int red = 0;
        // The page's table, below the building view.
        for (int y = shot.height() * 3 / 5; y < shot.height(); ++y)
          for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
          }
        EXPECT_GT(red, 20) << "the negative length is not shown in red";
      }
      user.key("Right");
    }
    user.key("Home");
    user.key("Down");
  }
  save_as(main, "typed.mrv");
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);

  CDorsellDoc doc;
  ASSERT_TRUE(open_project(doc, folder / "typed.mrv"));
  ASSERT_EQ(doc.walls.GetSize(), before.walls.GetSize());
  for (int i = 0; i < kInputCount; ++i) {
    SCOPED_TRACE(kInputs[i].typed);
    const auto* was = mv_list_at<Mv_Topology_Wall>(before.walls, i);
    const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
    EXPECT_EQ(w->length, kInputs[i].refused ? was->length : kInputs[i].stored);
    EXPECT_EQ(w->thickness, kInputs[i].refused ? was->thickness : kInputs[i].stored);
    EXPECT_EQ(w->height, was->height);
  }
}

}  // namespace
