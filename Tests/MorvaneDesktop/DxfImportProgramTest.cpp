// The DXF import as a user meets it in the real Morvane on a private X server: from the
// bundled house selecting the "Import DXF" item opens the import dialog; a drawing that
// was cut off is refused with its message and the dialog's inputs stay disabled; the
// plan of a one-storey house (written by the test) is loaded, its walls, windows and
// ceiling layers are chosen, and Import topology adds the storey on top of the house.
// The project saved afterwards holds the new walls, window and ceiling; the dialog's
// screenshots go into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "DesktopFolderTest.h"
#include "DxfTestSupport.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTopology.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace mv_test;

namespace {

using mv_desktop_test::kBuildFolder;

struct Counts {
  int walls = -1, windows = -1, ceilings = -1;
  double top_wall_level = -1.0;
};

Counts counts_of(const fs::path& file) {
  CDorsellDoc doc;
  doc.OnNewDocument();
  Counts c;
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  if (!opened) return c;
  c.walls = doc.walls.GetSize();
  c.windows = doc.windows.GetSize();
  c.ceilings = doc.ceilings.GetSize();
  for (int i = 0; i < doc.walls.GetSize(); ++i)
    c.top_wall_level = std::max(c.top_wall_level, mv_list_at<Mv_Topology_Wall>(doc.walls, i)->z0);
  return c;
}

class DesktopDxfImport : public mv_desktop_test::DesktopFolderTest {
 protected:
  DesktopDxfImport() : DesktopFolderTest("mv_desktop_dxf_") {}

  // A box of the program answered with its default button, its picture kept.
  bool answer_box(const std::string& screenshot = "") {
    const Window box = user.find_window("Morvane", 5s);
    if (box == 0) return false;
    if (!screenshot.empty()) user.screenshot(box, (kBuildFolder / screenshot).string());
    user.focus(box);
    user.key("Return");
    user.pause(500ms);
    return true;
  }
  // Load DXF and the file dialog with a typed path.
  void load(Window dialog, const fs::path& file) {
    user.focus(dialog);
    user.click(dialog, 1000 - 194 + 90, 7 + 12);
    const Window files = user.find_window("Open DXF File", 10s);
    ASSERT_NE(files, 0u) << "no file dialog";
    user.focus(files);
    user.type(file.string());
    user.key("Return");
    user.pause(800ms);
  }
  // A layer of the layer list, chosen by its first letters.
  void choose_layer(Window dialog, const std::string& letters) {
    user.focus(dialog);
    user.click(dialog, 355 + 60, 25 + 11);
    user.pause(400ms);
    user.type(letters);
    user.key("Return");
    user.pause(600ms);
  }
  void choose_tab(Window dialog, int index) {
    user.focus(dialog);
    // The tab strip at the top of the tab control (14, 254 + 25 in the dialog of 1000 x
    // 620), its three tabs sharing the width.
    user.click(dialog, 16 + (1000 - 26) * (2 * index + 1) / 6, 254 + 25 + 12);
    user.pause(400ms);
  }
};

TEST_F(DesktopDxfImport, ADrawnStoreyIsImportedOnTopOfTheHouse) {
  const Counts before = counts_of(project);
  ASSERT_GT(before.walls, 0);
  const fs::path drawing = folder / "house.dxf", damaged = folder / "cut.dxf";
  {
    const std::string bytes = dxf_house_plan();
    std::ofstream(drawing, std::ios::binary) << bytes;
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }

  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  // The tree finds the item by its first letter; selecting it opens the dialog.
  user.type("i");
  const Window dialog = user.find_window("Import DXF", 10s);
  ASSERT_NE(dialog, 0u) << "no import dialog";
  user.pause(500ms);
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_dxf_import_empty.png").string()));

  load(dialog, damaged);
  EXPECT_TRUE(answer_box("morvane_dxf_damaged.png")) << "no message for the damaged drawing";
  EXPECT_EQ(user.title_of(dialog), "Import DXF") << "nothing was loaded";

  load(dialog, drawing);
  ASSERT_TRUE(user.wait_for_title(dialog, "Import DXF - " + drawing.string() + ", 5 layers", 10s))
      << user.title_of(dialog);
  choose_layer(dialog, "wa");
  choose_tab(dialog, 1);
  choose_layer(dialog, "wi");
  choose_tab(dialog, 2);
  choose_layer(dialog, "c");
  choose_tab(dialog, 0);
  user.pause(500ms);
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_dxf_import.png").string()));

  // Import topology; the questions (materials, mesh and results) are answered Yes.
  user.focus(dialog);
  user.click(dialog, 1000 - 194 + 90, 37 + 12);
  for (int i = 0; i < 4 && user.find_window("Import DXF - " + drawing.string() + ", 5 layers", 1s) != 0; ++i)
    answer_box();
  EXPECT_EQ(user.find_window("Import DXF - " + drawing.string() + ", 5 layers", 1s), 0u) << "the dialog stayed";
  save_as(main, "imported.mrv");
  user.close(main);
  program->wait_for_exit(20s);

  const Counts after = counts_of(folder / "imported.mrv");
  EXPECT_EQ(after.walls, before.walls + 5);
  EXPECT_EQ(after.windows, before.windows + 1);
  EXPECT_EQ(after.ceilings, before.ceilings + 1);
  EXPECT_GT(after.top_wall_level, before.top_wall_level) << "the storey stands on top of the house";
}

// A layer list that closes up with nothing chosen shows its first layer: Down then moves
// on to the second, the walls, and chooses it, so that the walls are imported. Without
// that first layer shown, Down would choose layer "0", which holds no walls.
TEST_F(DesktopDxfImport, ALayerListClosedWithoutAChoiceShowsItsFirstLayer) {
  const Counts before = counts_of(project);
  ASSERT_GT(before.walls, 0);
  const fs::path drawing = folder / "house.dxf";
  std::ofstream(drawing, std::ios::binary) << dxf_house_plan();

  auto program = start({project.string()});
  const Window main = user.find_window("TwoStoreyHouse - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);
  user.type("i");
  const Window dialog = user.find_window("Import DXF", 10s);
  ASSERT_NE(dialog, 0u) << "no import dialog";
  user.pause(500ms);
  load(dialog, drawing);
  ASSERT_TRUE(user.wait_for_title(dialog, "Import DXF - " + drawing.string() + ", 5 layers", 10s))
      << user.title_of(dialog);
  // The walls tab's layer list has no layer chosen yet: dropped down and closed with Escape.
  user.focus(dialog);
  user.click(dialog, 355 + 60, 25 + 11);
  user.pause(400ms);
  user.key("Escape");
  user.pause(400ms);
  EXPECT_TRUE(user.screenshot(dialog, (kBuildFolder / "morvane_dxf_layer_closed_up.png").string()));
  user.key("Down");
  user.pause(600ms);

  user.click(dialog, 1000 - 194 + 90, 37 + 12);
  for (int i = 0; i < 4 && user.find_window("Import DXF - " + drawing.string() + ", 5 layers", 1s) != 0; ++i)
    answer_box();
  EXPECT_EQ(user.find_window("Import DXF - " + drawing.string() + ", 5 layers", 1s), 0u) << "the dialog stayed";
  save_as(main, "walls.mrv");
  user.close(main);
  program->wait_for_exit(20s);

  const Counts after = counts_of(folder / "walls.mrv");
  EXPECT_EQ(after.walls, before.walls + 5);
  EXPECT_EQ(after.windows, before.windows);
}

}  // namespace
