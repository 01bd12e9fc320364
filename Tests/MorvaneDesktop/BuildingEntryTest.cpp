// A new one-storey building entered as a user enters it, on the real Morvane under a
// private X server: four walls, a window and a ceiling with its load typed into the
// pages' tables, the ceiling's outline drawn in its geometry editor (after a polygon
// that crosses itself was refused there), saved through the menu; the saved project then
// goes through the batch assessment and reads back as it was entered.
//
// The project starts from a file that holds the materials of the bundled example and no
// building, so the walls can take its masonry.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Project/MvCeiling.h"
#include "Project/MvCeilingLoad.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "Project/MvTopology.h"
#include "DesktopSession.h"
#include "X11Session.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using mv_desktop_test::kBuildFolder;
using mv_desktop_test::kExample;
const std::string kProgram = ZK_BIN_DIR "/Morvane";

bool open_project(CDorsellDoc& doc, const fs::path& file) {
  doc.OnNewDocument();
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = doc.OnOpenDocument(file.c_str());
  ZKObject::data_restoring_in_progress = 0;
  return opened;
}

// The bundled example's materials without its building, mesh and analyses.
bool write_materials_only(const fs::path& file) {
  CDorsellDoc doc;
  if (!open_project(doc, kExample)) return false;
  for (Mv_ObjectList* list : {&doc.walls, &doc.windows, &doc.ceilings, &doc.ceiling_loads, &doc.mesh_nodes,
                              &doc.mesh_elements, &doc.mesh_rigid_links, &doc.mesh_geometries, &doc.analyses,
                              &doc.analysis_results})
    list->RemoveAll();
  for (Mv_ObjectList& loads : doc.node_loads) loads.RemoveAll();
  doc.mesh_result = 0;
  return doc.save_document(file.c_str(), 1);
}

// The walls as they are typed: length, width, height, Xg, Yg, Z0, rotation. A U of
// walls open at the back, the front in two parts beside the window.
struct WallRow {
  double length, width, height, xg, yg, z0, rotation;
  const char* typed[7];
};
const WallRow kWalls[] = {
    {2.55, 0.3, 2.7, -1.875, -2.0, 0.0, 0.0, {"2.55", "0.3", "2.7", "-1.875", "-2", "0", "0"}},
    {2.55, 0.3, 2.7, 1.875, -2.0, 0.0, 0.0, {"2.55", "0.3", "2.7", "1.875", "-2", "0", "0"}},
    {4.0, 0.3, 2.7, -3.0, 0.15, 0.0, 90.0, {"4", "0.3", "2.7", "-3", "0.15", "0", "90"}},
    {4.0, 0.3, 2.7, 3.0, 0.15, 0.0, 90.0, {"4", "0.3", "2.7", "3", "0.15", "0", "90"}},
};

class BuildingEntry : public mv_desktop_test::DesktopTest {
 protected:
  void SetUp() override {
    make_folder("mv_building_");
    start_file = folder / "materials.mrv";
    ASSERT_TRUE(write_materials_only(start_file));
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
  }
  // From a page's table to the next page of the tree, its Add pressed, back in its table
  // at the first cell.
  void next_page_and_add() {
    user.key("Tab", {"Shift_L"});
    user.key("Down");
    user.key("Tab");
    user.key("Tab");
    user.key("space");
    user.key("Tab", {"Shift_L"});
    user.key("Home", {"Control_L"});
  }
  // A value into the current cell, then on to the next column.
  void enter(const std::string& value) {
    user.type(value);
    user.key("Return");
    user.pause(150ms);
    user.key("Right");
  }
  // The first entry of the current cell's drop list.
  void choose_first() {
    user.key("F2");
    user.pause(300ms);
    user.key("Home");
    user.pause(300ms);
  }
  // The program's box with its text answered with Return; false when none came.
  bool answer_box() {
    const Window box = user.find_window("Morvane", 3s);
    if (box == 0) return false;
    user.focus(box);
    user.key("Return");
    user.pause(300ms);
    return true;
  }
  // Types the four points of the ceiling, row by row (the editor goes on to the next cell).
  void type_points(Window editor, const std::vector<std::string>& values) {
    user.focus(editor);
    user.key("Home", {"Control_L"});
    for (const std::string& v : values) {
      user.type(v);
      user.key("Return");
      user.pause(150ms);
    }
  }
  // The ceiling editor by a double click on the first ceiling's number of points.
  Window open_ceiling_editor(Window main) {
    user.click(main, kCeilingPointsCellX, kCeilingPointsCellY, true);
    return user.find_window("Ceiling geometry", 5s);
  }

  // Where the first ceiling's number of points lies in the main window: the frame's
  // 1100 x 760 pixels with its splitters' first sizes, the table fitted to its first row.
  static constexpr int kCeilingPointsCellX = 547, kCeilingPointsCellY = 532;

  fs::path start_file;
};

TEST_F(BuildingEntry, ANewOneStoreyBuildingIsEnteredSavedAssessedAndReadBack) {
  auto program = start({start_file.string()});
  const Window main = user.find_window("materials - Morvane", 30s);
  ASSERT_NE(main, 0u) << "the main window did not appear";
  user.focus(main);

  // Walls/Columns: Add four times, then the four rows.
  user.keys("Down", 12);
  user.key("Tab");
  user.key("Tab");
  for (int i = 0; i < 4; ++i) user.key("space");
  user.key("Tab", {"Shift_L"});
  user.key("Home", {"Control_L"});
  for (const WallRow& w : kWalls) {
    for (const char* v : w.typed) enter(v);
    user.keys("Right", 2);  // past the eccentricities
    choose_first();
    user.key("Home");
    user.key("Down");
  }

  // Windows/Doors: one window between the two front walls.
  next_page_and_add();
  for (const char* v : {"1.2", "0.3", "2.7", "0", "-2", "0", "0", "0.9", "1.2"}) enter(v);
  choose_first();  // the parapet's masonry
  user.key("Right");
  choose_first();  // the lintel

  // Ceilings: one ceiling 0.2 thick on top of the walls.
  next_page_and_add();
  user.keys("Right", 2);
  enter("0.2");
  user.keys("Right", 2);
  enter("2.7");
  EXPECT_TRUE(user.screenshot(main, (kBuildFolder / "morvane_ceilings_page.png").string()));

  // The outline first as a polygon that crosses itself: refused, the editor stays.
  Window editor = open_ceiling_editor(main);
  ASSERT_NE(editor, 0u) << "no ceiling editor";
  type_points(editor, {"-1", "1", "1", "-1", "1", "1", "-1", "-1"});
  user.key("Return");
  EXPECT_TRUE(answer_box()) << "no message of the invalid lines";
  EXPECT_NE(user.find_window("Ceiling geometry", 1s), 0u);
  user.focus(editor);
  user.key("Escape");
  user.pause(500ms);
  save_as(main, "refused.mrv");

  // Then the outline of the building, 15 cm beyond the walls' axes.
  editor = open_ceiling_editor(main);
  ASSERT_NE(editor, 0u) << "no ceiling editor";
  type_points(editor, {"-3.15", "2.15", "3.15", "2.15", "3.15", "-2.15", "-3.15", "-2.15"});
  EXPECT_TRUE(user.screenshot(editor, (kBuildFolder / "morvane_ceiling_editor.png").string()));
  user.key("Return");
  user.pause(800ms);
  EXPECT_EQ(user.find_window("Ceiling geometry", 0ms), 0u);

  // Ceiling load: dead, permanent and live load.
  user.focus(main);
  user.key("Tab", {"Shift_L"});
  user.key("Down");
  user.key("Tab");
  user.key("Home", {"Control_L"});
  user.key("Right");
  enter("3");
  enter("1.5");
  user.keys("Right", 2);
  enter("2");
  save_as(main, "house.mrv");
  user.close(main);
  EXPECT_EQ(program->wait_for_exit(20s), 0);

  // The refused polygon left the ceiling's square as the page made it.
  {
    CDorsellDoc doc;
    ASSERT_TRUE(open_project(doc, folder / "refused.mrv"));
    ASSERT_EQ(doc.ceilings.GetSize(), 1);
    EXPECT_NEAR(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0)->area, 4.0, 1e-9);
  }
  // Read back as entered.
  {
    CDorsellDoc doc;
    ASSERT_TRUE(open_project(doc, folder / "house.mrv"));
    ASSERT_EQ(doc.walls.GetSize(), 4);
    const Mv_Material_Object* masonry = mv_list_at<Mv_Material_Object>(doc.plain_masonry, 0);
    ASSERT_NE(masonry, nullptr);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const auto* w = mv_list_at<Mv_Topology_Wall>(doc.walls, i);
      EXPECT_DOUBLE_EQ(w->length, kWalls[i].length);
      EXPECT_DOUBLE_EQ(w->thickness, kWalls[i].width);
      EXPECT_DOUBLE_EQ(w->height, kWalls[i].height);
      EXPECT_DOUBLE_EQ(w->xg, kWalls[i].xg);
      EXPECT_DOUBLE_EQ(w->yg, kWalls[i].yg);
      EXPECT_DOUBLE_EQ(w->rotation, kWalls[i].rotation);
      EXPECT_EQ(w->material_id, masonry->id);
    }
    ASSERT_EQ(doc.windows.GetSize(), 1);
    const auto* o = mv_list_at<Mv_Topology_Window>(doc.windows, 0);
    EXPECT_DOUBLE_EQ(o->length, 1.2);
    EXPECT_DOUBLE_EQ(o->xg, 0.0);
    EXPECT_DOUBLE_EQ(o->yg, -2.0);
    EXPECT_DOUBLE_EQ(o->parapet_height, 0.9);
    EXPECT_DOUBLE_EQ(o->opening_height, 1.2);
    EXPECT_EQ(o->material_id, masonry->id);
    EXPECT_EQ(o->lintel_material_id, mv_list_at<Mv_Material_Object>(doc.lintels, 0)->id);
    ASSERT_EQ(doc.ceilings.GetSize(), 1);
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0);
    EXPECT_DOUBLE_EQ(c->level, 2.7);
    EXPECT_DOUBLE_EQ(c->height, 0.2);
    EXPECT_NEAR(c->area, 6.3 * 4.3, 1e-9);
    ASSERT_EQ(doc.ceiling_loads.GetSize(), 1);
    const auto* load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, 0);
    EXPECT_EQ(load->ceiling_id, c->id);
    EXPECT_DOUBLE_EQ(load->dead_load, 3.0);
    EXPECT_DOUBLE_EQ(load->permanent_load, 1.5);
    EXPECT_DOUBLE_EQ(load->live_load, 2.0);
  }

  // The batch assessment of the saved project ends well and leaves results.
  const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY XDG_CONFIG_HOME='" + (folder / "config").string() +
                              "' TMPDIR='" + (folder / "tmp").string() + "' '" + kProgram +
                              "' house.mrv /batch_execute > batch.txt 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see " << (folder / "batch.txt");
  CDorsellDoc assessed;
  ASSERT_TRUE(open_project(assessed, folder / "house.mrv"));
  int computed = 0;
  for (int i = 0; i < assessed.analysis_results.GetSize(); ++i)
    if (const auto* r = mv_list_at<Mv_Results_Analysis>(assessed.analysis_results, i); r != nullptr &&
                                                                                       r->step_numbers.GetSize() != 0)
      ++computed;
  EXPECT_GT(computed, 0);
  EXPECT_EQ(assessed.walls.GetSize(), 4);
}

}  // namespace
