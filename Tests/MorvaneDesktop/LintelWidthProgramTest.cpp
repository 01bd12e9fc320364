// A lintel narrower than the wall it spans, on the real Morvane under a private X server:
// the Windows/Doors page shows its lintel cell red when the project opens, a tool tip
// comes up where the pointer rests on it, and the red goes once the opening's width is
// typed to the lintel's. The project: the bundled example's building without mesh and
// analyses, each opening as thick as its lintel is wide, the first one 0.11 m thicker.
// Screenshots of the page go into the build folder.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdio>
#include <filesystem>
#include <string>

#include "DesktopFolderTest.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "X11Session.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;

constexpr double kTooThick = 0.11;

// Writes the project; the first opening's lintel width, 0 when the example cannot be
// read or written or its first opening has no lintel.
double write_project(const fs::path& to) {
  double first = 0.0;
  const bool written = mv_desktop_test::write_example_building(to, [&first](CDorsellDoc& doc) {
    for (int i = 0; i < doc.windows.GetSize(); ++i) {
      auto* o = mv_list_at<Mv_Topology_Window>(doc.windows, i);
      const auto* lintel = dynamic_cast<const Mv_Material_Lintel*>(doc.find_material(o->lintel_material_id));
      if (lintel == nullptr) continue;
      o->thickness = lintel->b + (i == 0 ? kTooThick : 0.0);
      if (i == 0) first = lintel->b;
    }
  });
  return written ? first : 0.0;
}

// The strong red of the page's warning text in the table, below the building view.
QRect red_area(const QImage& shot) {
  QRect area;
  for (int y = shot.height() * 3 / 5; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) area |= QRect(x, y, 1, 1);
    }
  return area;
}

// Pixels that differ between two pictures of one window within the area.
long changed(const QImage& a, const QImage& b, const QRect& area) {
  long n = 0;
  for (int y = area.top(); y <= area.bottom() && y < a.height() && y < b.height(); ++y)
    for (int x = area.left(); x <= area.right() && x < a.width() && x < b.width(); ++x)
      n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

class LintelWidthProgram : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_lintel_width_");
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
};

TEST_F(LintelWidthProgram, ALintelNarrowerThanItsWallIsShownRedOnTheWindowsPage) {
  const double width = write_project(folder / "lintel.mrv");
  ASSERT_GT(width, 0.0) << "the example's first opening has no lintel";
  auto program = start({(folder / "lintel.mrv").string()});
  const Window main = user.find_window("lintel - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.pause(500ms);
  // Windows/Doors, its table, the first opening's lintel (the last column).
  user.keys("Down", 13);
  user.key("Tab");
  user.key("Tab");
  user.key("Tab", {"Shift_L"});
  user.key("Home", {"Control_L"});
  user.key("End");
  user.settle();
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_lintel_width_red.png").string()));
  const QRect red = red_area(user.capture(main));
  ASSERT_FALSE(red.isEmpty()) << "the lintel is not shown red";
  EXPECT_LT(red.height(), 30) << "more than one row is red";

  // The pointer on the red cell: a tool tip comes up below it (the screen's picture, for
  // the tool tip is a window of its own).
  const Window screen = user.screen();
  const QImage before = user.capture(screen);
  const QPoint cell = red.center() + user.position_of(main);
  user.hover(main, red.center().x(), red.center().y());
  const QRect below(0, cell.y() + red.height() / 2 + 2, before.width(), 120);
  long tip = 0;
  for (auto waited = 0ms; waited < 10s && tip < 500; waited += 200ms) {
    user.pause(200ms);
    tip = changed(before, user.capture(screen), below);
  }
  EXPECT_GE(tip, 500) << "no tool tip below the red cell";
  EXPECT_TRUE(user.screenshot(screen, (kBuildFolder / "morvane_lintel_width_tool_tip.png").string()));

  // The opening's width typed to the lintel's: nothing is red any more.
  user.hover(main, 5, 5);
  user.key("Home");
  user.key("Right");
  char typed[16];
  std::snprintf(typed, sizeof typed, "%.3f", width);
  user.type(typed);
  user.key("Return");
  user.key("End");
  user.settle();
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_lintel_width_mended.png").string()));
  EXPECT_TRUE(red_area(user.capture(main)).isEmpty()) << "the lintel is still red";

  user.close(main);
  if (const Window box = user.find_window("Morvane", 3s)) {
    user.focus(box);
    user.key("n");
  }
  EXPECT_EQ(program->wait_for_exit(20s), 0);
}

}  // namespace
