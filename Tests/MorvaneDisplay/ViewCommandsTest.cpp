// The building view's toolbar and commands in the main frame over the bundled house
// (offscreen): the ceiling-layers box and its layer rule, the display switches with the
// mesh objects they hide, the mesh, model and wired rules, the camera views and zoom,
// "/notextures" and the two user modes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenu>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Frame/MvMainFrame.h"
#include "Frame/MvOpenGLToolBar.h"
#include "Frame/MvTreeView.h"
#include "Frame/MvViewCommands.h"
#include "FrameSession.h"
#include "Platform/MessageBox.h"
#include "Project/MvCeiling.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "Project/MvTopology.h"
#include "View3D/MvOpenGLView.h"

namespace fs = std::filesystem;

namespace {

using mv_display_test::answers;
using mv_display_test::asked;

// The bundled project is reached by going two folders up from the test inputs. The tests open a
// copy of it and leave this file as it is.
const fs::path kExample = fs::path(ZK_TEST_INPUTS) / ".." / ".." / "Examples" / "TwoStoreyHouse.mrv";

// Reads column 0 of the direct children only, in tree order; deeper levels are left out. The item
// must not be null.
std::vector<std::string> child_texts(const QTreeWidgetItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; i < item->childCount(); ++i) texts.push_back(item->child(i)->text(0).toStdString());
  return texts;
}

// Each test gets its own copy of the house, opened in a session that supplies both the document
// and the main frame. A test may therefore rename, resize or remove objects without affecting the
// next one. The frame pointer is borrowed from the session and is not deleted here.
class ViewCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder.
    folder = fs::temp_directory_path() / ("mv_view_commands_" + std::to_string(::getpid()));
    // Clears what an aborted run with the same process id may have left. Without it copy_file
    // would throw on an existing house.mrv.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(kExample, folder / "house.mrv");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the frame and
    // the document without checking that the project opened.
    ASSERT_TRUE(session.open((folder / "house.mrv").string()));
    frame = session.frame();
    zk::platform::set_message_box_hook(mv_display_test::answer_box);
    // Both lists live outside the fixture and outlast a test. A leftover answer would be given to
    // the wrong question, and leftover questions would spoil the count of those asked.
    answers.clear();
    asked.clear();
  }
  // Runs before the members are destroyed, so the folder goes while the session still exists.
  void TearDown() override { fs::remove_all(folder); }
  CDorsellDoc& doc() { return session.document(); }
  int generate_mesh() { return session.generate_mesh(); }

  fs::path folder;
  mv_display_test::FrameSession session;
  CMainFrame* frame = nullptr;
};

// The walls, windows and ceilings shown, by their positions in the project's lists.
struct Shown {
  // Each entry is the shown flag of the object at that index, not an index itself: walls = {0, 1}
  // means that the first wall is hidden and the second shown.
  std::vector<int> walls, windows, ceilings;
};
// Returns a copy of the flags, which later commands do not change. A test can take it beforehand,
// edit it into the expected state and compare it with a second copy.
Shown shown_objects(CDorsellDoc& doc) {
  Shown s;
  for (int i = 0; i < doc.walls.GetSize(); ++i) s.walls.push_back(mv_list_at<Mv_Topology_Wall>(doc.walls, i)->shown);
  for (int i = 0; i < doc.windows.GetSize(); ++i)
    s.windows.push_back(mv_list_at<Mv_Topology_Window>(doc.windows, i)->shown);
  for (int i = 0; i < doc.ceilings.GetSize(); ++i)
    s.ceilings.push_back(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i)->shown);
  return s;
}

TEST_F(ViewCommands, TheCeilingLayersBoxHidesACeilingWithTheStoreyBelowIt) {
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  const int ceilings = doc().ceilings.GetSize();
  // With a single ceiling no other storey would be left to prove that it stays visible.
  ASSERT_GE(ceilings, 2);
  // Item 0 is the header, so the item of ceiling i is i + 1. The loops below rely on this shift.
  ASSERT_EQ(box->count(), 1 + ceilings);
  EXPECT_EQ(box->itemText(0).toStdString(), "Show/Hide floor");
  EXPECT_EQ(box->currentIndex(), 0);
  for (int i = 1; i <= ceilings; ++i) {
    // The lowest bit of the item data is the check mark; masking it leaves other bits out of the
    // comparison.
    EXPECT_EQ(box->item_data(i) & 1, 1);
    EXPECT_EQ(box->itemText(i).toStdString(), mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, i - 1)->name.GetString());
  }
  // The first ceiling's level closes the storey whose walls and windows end there.
  const auto* first = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 0);
  // The expectation starts from the flags as they are before the switch, so that only the objects
  // of the first ceiling's storey differ.
  Shown expected = shown_objects(doc());
  expected.ceilings[0] = 0;
  int hidden_walls = 0;
  for (int i = 0; i < doc().walls.GetSize(); ++i) {
    const auto* wall = mv_list_at<Mv_Topology_Wall>(doc().walls, i);
    // A wall belongs to the ceiling when its top, z0 + height, lies within 0.05 of the level. With
    // a level of 2.80, a wall from 0 to 2.78 goes with it, while one from 2.80 to 5.60 stays.
    if (std::fabs(wall->z0 + wall->height - first->level) <= 0.05) expected.walls[i] = 0, ++hidden_walls;
  }
  for (int i = 0; i < doc().windows.GetSize(); ++i) {
    const auto* window = mv_list_at<Mv_Topology_Window>(doc().windows, i);
    if (std::fabs(window->z0 + window->height - first->level) <= 0.05) expected.windows[i] = 0;
  }
  // Some walls must be hidden and some must stay; otherwise the comparison would also pass for a
  // rule that hides no wall or every wall.
  ASSERT_GT(hidden_walls, 0);
  ASSERT_LT(hidden_walls, doc().walls.GetSize());
  // Unchecked in the box: that storey goes, the others stay; checked again: all are back.
  box->set_item_data(1, 0);
  // Setting the item data only changes the check mark. The selection change carries it over to the
  // ceiling, walls and windows, and then puts the box back on its header.
  box->on_selection_change(1);
  EXPECT_EQ(box->currentIndex(), 0);
  const Shown after = shown_objects(doc());
  EXPECT_EQ(after.walls, expected.walls);
  EXPECT_EQ(after.windows, expected.windows);
  EXPECT_EQ(after.ceilings, expected.ceilings);
  box->set_item_data(1, 1);
  box->on_selection_change(1);
  for (int shown : shown_objects(doc()).walls) EXPECT_EQ(shown, 1);
  // The header matches no ceiling: nothing changes.
  box->set_item_data(0, 0);
  box->on_selection_change(0);
  for (int shown : shown_objects(doc()).ceilings) EXPECT_EQ(shown, 1);
}

TEST_F(ViewCommands, ACeilingLayerTakesTheTopsWithinFiveCentimetres) {
  auto* ceiling = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 0);
  auto* wall = mv_list_at<Mv_Topology_Wall>(doc().walls, 0);
  struct Case {
    double top_above_level;
    int follows;
  };
  // The limit is tried on both sides of the level: tops 0.05 above or below still follow the
  // ceiling, tops 0.06 away do not.
  for (const Case& c : {Case{0.05, 1}, Case{-0.05, 1}, Case{0.06, 0}, Case{-0.06, 0}, Case{0.0, 1}}) {
    SCOPED_TRACE(c.top_above_level);
    // A wall that does not follow keeps its flag, so each case has to start from a shown wall.
    wall->shown = 1;
    // The height is solved from z0 + height = level + offset. With a level of 2.80, z0 = 0 and an
    // offset of 0.06 the wall becomes 2.86 high and is out of reach.
    wall->height = ceiling->level + c.top_above_level - wall->z0;
    set_ceiling_layer_visibility(doc(), ceiling, 0);
    EXPECT_EQ(wall->shown, c.follows ? 0 : 1);
    // Shows the layer again, so that the next case starts with the ceiling visible.
    set_ceiling_layer_visibility(doc(), ceiling, 1);
  }
  set_ceiling_layer_visibility(doc(), nullptr, 0);  // no ceiling: nothing happens
}

TEST_F(ViewCommands, TwoCeilingsOfOneNameSwitchTheFirst) {
  auto* first = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 0);
  auto* second = mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, 1);
  // The example's ceilings have no names: both get the same one.
  first->name = "Floor 1";
  second->name = first->name;
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  // The items took their texts before the renaming; refilling gives both of them the new name.
  box->fill_layers();
  // Item 2 was made for the second ceiling, but a named ceiling is looked up by the item's text
  // and the first match wins. So the first ceiling is hidden and the second stays.
  box->set_item_data(2, 0);
  box->on_selection_change(2);
  EXPECT_EQ(first->shown, 0);
  EXPECT_EQ(second->shown, 1);
}

// Ceilings without names (the bundled house's have none) have no text to be told apart
// by: each item stands for the ceiling it was made for, with the list closed or open, and
// the storey visibility applied from the box takes each item's own check state.
TEST_F(ViewCommands, CeilingsWithoutNamesSwitchTheirOwn) {
  const int n = doc().ceilings.GetSize();
  ASSERT_GE(n, 2);
  auto ceiling = [&](int i) { return mv_list_at<Mv_Topology_Ceiling>(doc().ceilings, i); };
  // The rule tested here holds for empty names only. Should the example ever get names, this fails
  // first and tells why.
  for (int i = 0; i < n; ++i) EXPECT_TRUE(ceiling(i)->name.IsEmpty()) << "the example's ceiling " << i;
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  box->fill_layers();
  // Expects exactly one hidden ceiling, the one at the given index. An index of -1 matches none
  // and so means that all are shown.
  auto expect_hidden = [&](int hidden) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(ceiling(i)->shown, i == hidden ? 0 : 1) << "ceiling " << i;
  };
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE("closed list, item of ceiling " + std::to_string(k));
    box->set_item_data(k + 1, 0);
    box->on_selection_change(k + 1);
    expect_hidden(k);
    box->set_item_data(k + 1, 1);
    box->on_selection_change(k + 1);
    expect_hidden(-1);
  }
  {
    // The open list has lost its header: its item 1 is the second ceiling's.
    SCOPED_TRACE("open list");
    // Opening the list takes the header out, so the items move down by one: item 1 is now ceiling
    // 1, where in the closed list it is ceiling 0.
    box->showPopup();
    box->set_item_data(1, 0);
    box->on_selection_change(1);
    expect_hidden(1);
    box->set_item_data(1, 1);
    box->on_selection_change(1);
    // Closing brings the header back. The part below counts on that when it uses item 2 for the
    // second ceiling again.
    box->hidePopup();
    expect_hidden(-1);
  }
  // Storeys applied from the box: the second ceiling's item unchecked hides that one only.
  box->set_item_data(2, 0);
  // Applies the check marks of all items at once, without a selection change. The items left
  // checked must keep their ceilings shown.
  box->apply_layer_visibility();
  expect_hidden(1);
  box->set_item_data(2, 1);
  box->apply_layer_visibility();
  expect_hidden(-1);
}

// Erasing the mesh takes the result quantities off the building view: the legend of a
// quantity has no results left to colour. Without a mesh nothing is erased or reset.
TEST_F(ViewCommands, ErasingTheMeshTakesTheResultQuantityOffTheBuildingView) {
  Mv_OpenGL_View* view = frame->get_building_view();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(generate_mesh(), 0);
  // The order matters: the first case discards the mesh, and the second needs it to be gone
  // already.
  const struct {
    const char* name;
    bool erased;
    int quantity_shown;
  } cases[] = {{"with the mesh", true, 0}, {"once it is gone", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again before each call, so that a 1 afterwards proves the flag was left alone rather
    // than never set.
    view->show_color_scale = 1;
    EXPECT_EQ(doc().discard_mesh(), c.erased);
    EXPECT_EQ(view->show_color_scale, c.quantity_shown);
  }
}

TEST_F(ViewCommands, TheOpenListShowsTheFloorFlagForItsFirstCeiling) {
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  Mv_OpenGL_View* view = frame->get_building_view();
  const int items = box->count();
  // The flag is cleared first, so that the 0 read from the open list's first item can be told from
  // the checked state the items start with.
  view->floor_shown = 0;
  box->showPopup();
  // The header is gone while the list is open; the first ceiling shows the flag.
  EXPECT_EQ(box->count(), items - 1);
  EXPECT_EQ(box->item_data(0), 0);
  // Checking the first item and closing the list carries the state back to the view, and
  // floor_shown goes from 0 to 1.
  box->set_item_data(0, 1);
  box->hidePopup();
  EXPECT_EQ(view->floor_shown, 1);
  EXPECT_EQ(box->count(), items);
  EXPECT_EQ(box->itemText(0).toStdString(), "Show/Hide floor");
  EXPECT_EQ(box->currentIndex(), 0);
}

TEST_F(ViewCommands, AClickOnTheClosedBoxsCheckBoxFlipsItsItemAndOpensNothing) {
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  const int items = box->count(), before = box->item_data(0);
  // Ten pixels from the left edge at half height hits the check box. A click elsewhere on the box
  // could open the list instead.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
  EXPECT_EQ(box->item_data(0), before ^ 1);
  EXPECT_EQ(box->count(), items);  // the list did not open: the header is still there
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, box->height() / 2));
  EXPECT_EQ(box->item_data(0), before);
}

TEST_F(ViewCommands, AProjectWithoutCeilingsHasOnlyTheHeader) {
  Mv_CeilingLayers_Combobox* box = frame->ceiling_layers();
  // Only the document's list is emptied here; fill_layers then rebuilds the items from it.
  doc().ceilings.RemoveAll();
  box->fill_layers();
  ASSERT_EQ(box->count(), 1);
  box->showPopup();
  EXPECT_EQ(box->count(), 1);
  box->hidePopup();
  // The header was kept, so no second one comes in front of it.
  EXPECT_EQ(box->count(), 1);
  EXPECT_EQ(box->currentIndex(), 0);
}

// ---- the building view's commands ----

struct ViewState {
  // The order mesh, model, wired is the one used by the braced values in the tables below, so
  // moving a member would silently change their meaning.
  int mesh, model, wired;
  // Compares all three flags, which lets a test check a whole state with one EXPECT_EQ.
  bool operator==(const ViewState&) const = default;
};
ViewState view_state(const Mv_OpenGL_View& v) { return {v.show_mesh, v.show_topology, v.wireframe}; }
// Writes the flags directly, without the rules of the commands and without updating the toolbar.
// The button marks are therefore meaningful only after the next command.
void set_view_state(Mv_OpenGL_View& v, ViewState s) {
  v.show_mesh = s.mesh;
  v.show_topology = s.model;
  v.wireframe = s.wired;
}

TEST_F(ViewCommands, MeshModelAndWiredSwitchesKeepSomethingShown) {
  // With a mesh present the mesh command switches at once; without one it would ask whether to
  // generate it.
  ASSERT_EQ(generate_mesh(), 1);
  Mv_OpenGL_View* view = frame->get_building_view();
  struct Case {
    const char* name;
    int command;
    ViewState from, to;
  };
  // In each result the mesh or the model is shown, and both together only when the model is wired.
  // From {1, 0, 0}, switching the mesh off would leave an empty view, so the solid model comes on
  // and gives {0, 1, 0}.
  const Case cases[] = {
      {"mesh on hides the solid model", MV_CMD_VIEW_MESH, {0, 1, 0}, {1, 0, 0}},
      {"mesh on beside the wired model", MV_CMD_VIEW_MESH, {0, 1, 1}, {1, 1, 1}},
      {"mesh off alone brings the model", MV_CMD_VIEW_MESH, {1, 0, 0}, {0, 1, 0}},
      {"model off without mesh brings the mesh", MV_CMD_VIEW_MODEL, {0, 1, 0}, {1, 0, 0}},
      {"model from wired is solid and hides the mesh", MV_CMD_VIEW_MODEL, {1, 1, 1}, {0, 1, 0}},
      {"model on hides the mesh", MV_CMD_VIEW_MODEL, {1, 0, 0}, {0, 1, 0}},
      {"wired from solid keeps the mesh as it was", MV_CMD_VIEW_WIRED, {0, 1, 0}, {0, 1, 1}},
      {"wired off beside the mesh leaves the mesh", MV_CMD_VIEW_WIRED, {1, 1, 1}, {1, 0, 0}},
      {"wired off alone is the solid model", MV_CMD_VIEW_WIRED, {0, 1, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_view_state(*view, c.from);
    ASSERT_TRUE(frame->on_command(c.command));
    EXPECT_EQ(view_state(*view), c.to);
    EXPECT_EQ(frame->view_toolbar()->action_of(MV_CMD_VIEW_MESH)->isChecked(), c.to.mesh != 0);
    // The model button stands for the solid model only. In the state {0, 1, 1} the model is shown,
    // yet the wired button is the one marked.
    EXPECT_EQ(frame->view_toolbar()->action_of(MV_CMD_VIEW_MODEL)->isChecked(), c.to.model != 0 && c.to.wired == 0);
    EXPECT_EQ(frame->view_toolbar()->action_of(MV_CMD_VIEW_WIRED)->isChecked(), c.to.wired != 0);
  }
}

TEST_F(ViewCommands, ViewMeshWithoutAMeshAsksFirst) {
  ASSERT_EQ(doc().mesh_nodes.GetSize(), 0);
  Mv_OpenGL_View* view = frame->get_building_view();
  // No leaves everything as it was: the mesh is not generated and the view stays on the solid
  // model, {0, 1, 0}.
  answers = {zk::platform::id_no};
  ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_MESH));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Do you want to generate the mesh?");
  EXPECT_EQ(view_state(*view), (ViewState{0, 1, 0}));
  EXPECT_EQ(doc().mesh_nodes.GetSize(), 0);
  // Yes: the mesh is made and shown.
  ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_MESH));
  EXPECT_GT(doc().mesh_nodes.GetSize(), 0);
  EXPECT_EQ(view_state(*view), (ViewState{1, 0, 0}));
}

TEST_F(ViewCommands, DisplaySwitchesFlipTheirFlagAndHideTheDerivedMeshObjects) {
  ASSERT_EQ(generate_mesh(), 1);
  Mv_OpenGL_View* view = frame->get_building_view();
  struct Case {
    int command;
    // A pointer to member lets one loop read the flag that belongs to each command.
    int Mv_OpenGL_View::*flag;
  };
  const Case cases[] = {{MV_CMD_VIEW_REINFORCEMENT, &Mv_OpenGL_View::show_reinforcement},
                        {MV_CMD_VIEW_RIGID_LINKS, &Mv_OpenGL_View::show_rigid_links},
                        {MV_CMD_VIEW_WALLS, &Mv_OpenGL_View::show_walls},
                        {MV_CMD_VIEW_WINDOWS, &Mv_OpenGL_View::show_windows},
                        {MV_CMD_VIEW_CEILINGS, &Mv_OpenGL_View::show_ceilings},
                        {MV_CMD_VIEW_AXES, &Mv_OpenGL_View::show_axes},
                        {MV_CMD_VIEW_SIGNAL, &Mv_OpenGL_View::show_pointer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The flags need not start alike, so each is compared with its own value before. The second
    // command has to restore it, which the walls part below depends on.
    const int before = view->*c.flag;
    ASSERT_TRUE(frame->on_command(c.command));
    EXPECT_EQ(view->*c.flag, before == 0 ? 1 : 0);
    EXPECT_EQ(frame->view_toolbar()->action_of(c.command)->isChecked(), before == 0);
    ASSERT_TRUE(frame->on_command(c.command));
    EXPECT_EQ(view->*c.flag, before);
  }
  // Walls off: every wall and the mesh objects made from it are hidden; on: shown.
  auto* wall = mv_list_at<Mv_Topology_Wall>(doc().walls, 0);
  // Without mesh objects made from this wall the loop over its ids would check nothing.
  ASSERT_GT(wall->mesh_ids.GetSize(), 0);
  int derived = 0;
  // The walls are shown at this point, so the first command hides them and the second shows them
  // again. The loop value is the flag expected after each.
  for (int shown : {0, 1}) {
    ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_WALLS));
    for (int i = 0; i < doc().walls.GetSize(); ++i) EXPECT_EQ(mv_list_at<Mv_Topology_Wall>(doc().walls, i)->shown, shown);
    for (int k = 0; k < wall->mesh_ids.GetSize(); ++k)
      if (Mv_Mesh_Object* object = mv_find_mesh_object(doc(), wall->mesh_ids[k])) {
        EXPECT_EQ(object->visible, shown);
        // Ids that find no object are skipped, and the count makes sure that at least one object
        // was really compared.
        ++derived;
      }
  }
  EXPECT_GT(derived, 0);
  // An id the frame does not know is reported as not handled.
  EXPECT_FALSE(frame->on_command(12345));
}

TEST_F(ViewCommands, CameraButtonsMarkTheCurrentViewAndZoomingKeepsTheMark) {
  Mv_OpenGL_View* view = frame->get_building_view();
  // The order is that of the view_direction numbers: entry n sets direction n + 1, from 1 for left
  // to 7 for top-middle.
  const int cameras[] = {MV_CMD_VIEW_LEFT, MV_CMD_VIEW_RIGHT,  MV_CMD_VIEW_FRONT,     MV_CMD_VIEW_BACK,
                         MV_CMD_VIEW_TOP,  MV_CMD_VIEW_BOTTOM, MV_CMD_VIEW_TOP_MIDDLE};
  std::vector<std::vector<double>> matrices;
  for (int n = 0; n < 7; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(frame->on_command(cameras[n]));
    EXPECT_EQ(view->view_direction, n + 1);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(frame->view_toolbar()->action_of(cameras[k])->isChecked(), k == n);
    // The next camera command overwrites the scene's matrix, so its 16 values are copied for the
    // comparison after the loop.
    matrices.emplace_back(view->scene.model_view, view->scene.model_view + 16);
  }
  // Seven different directions. The left view looks from +y: by hand, its rows are
  // s = (-1, 0, 0), u = (0, 0, 1), -f = (0, 1, 0), then x mirrored: x to the right, z up,
  // y towards the eye, which stands one unit away.
  for (int a = 0; a < 7; ++a)
    for (int b = a + 1; b < 7; ++b) EXPECT_NE(matrices[a], matrices[b]) << a << " " << b;
  // The values are stored column by column, so the last four are the translation. A point (x, y,
  // z) becomes (x, z, y - 1); for example (2, 3, 4) becomes (2, 4, 2).
  const std::vector<double> left = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, -1, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(matrices[0][k], left[k], 1e-12) << k;
  const double zoom = view->scene.zoom;
  ASSERT_TRUE(frame->on_command(MV_CMD_ZOOM_IN));
  // One step multiplies the zoom by exp(0.16), about 1.17. One step in and two out add up to 0.16
  // - 0.32 = -0.16, hence the factor exp(-0.16) below.
  EXPECT_NEAR(view->scene.zoom, zoom * std::exp(0.16), 1e-12);
  ASSERT_TRUE(frame->on_command(MV_CMD_ZOOM_OUT));
  ASSERT_TRUE(frame->on_command(MV_CMD_ZOOM_OUT));
  EXPECT_NEAR(view->scene.zoom, zoom * std::exp(-0.16), 1e-12);
  EXPECT_TRUE(frame->view_toolbar()->action_of(MV_CMD_VIEW_TOP_MIDDLE)->isChecked());
  // Returns to the zoom recorded after the last camera command, whatever steps came between.
  ASSERT_TRUE(frame->on_command(MV_CMD_ZOOM_ALL));
  EXPECT_NEAR(view->scene.zoom, zoom, 1e-12);
}

TEST_F(ViewCommands, NoTexturesKeepsTheTexturesOff) {
  Mv_OpenGL_View* view = frame->get_building_view();
  ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_TEXTURES));
  EXPECT_EQ(view->textures_on, 0);
  ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_TEXTURES));
  EXPECT_EQ(view->textures_on, 1);
  frame->set_no_textures(1);
  // Two passes are needed: the textures are on before the first, so a plain toggle would also give
  // 0 there, but 1 on the second.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(frame->on_command(MV_CMD_VIEW_TEXTURES));
    EXPECT_EQ(view->textures_on, 0);
  }
}

TEST_F(ViewCommands, TheSimpleUserModeHidesTheAdvancedParts) {
  ASSERT_TRUE(frame->tree()->activate_page(30011));
  auto* texts = dynamic_cast<QTabWidget*>(frame->get_page_view(40005));
  ASSERT_NE(texts, nullptr);
  // The loops below ask for tabs 0 to 7, so all eight must exist.
  ASSERT_GE(texts->count(), 8);
  ASSERT_TRUE(frame->on_command(MV_CMD_USER_MODE_SIMPLE));
  EXPECT_EQ(frame->user_mode, 0);
  EXPECT_TRUE(child_texts(frame->tree()->topLevelItem(4)).empty());
  // The selected page has to survive the removal of the tree items in this mode and their return
  // in the other.
  EXPECT_EQ(frame->tree()->get_selected_page_id(), 30011);
  // Tabs 0, 1 and 3 stay visible; tab 2 and tabs 4 to 7 are hidden.
  for (int tab = 0; tab < 8; ++tab) EXPECT_EQ(texts->isTabVisible(tab), tab != 2 && tab < 4) << tab;
  ASSERT_TRUE(frame->on_command(MV_CMD_USER_MODE_STANDARD));
  EXPECT_EQ(frame->user_mode, 1);
  EXPECT_EQ(child_texts(frame->tree()->topLevelItem(4)), (std::vector<std::string>{"Nodes", "Elements", "Rigid links"}));
  EXPECT_EQ(frame->tree()->get_selected_page_id(), 30011);
  for (int tab = 0; tab < 8; ++tab) EXPECT_TRUE(texts->isTabVisible(tab)) << tab;
}

// A separator becomes "-", so comparing the texts also checks where the separators stand.
std::vector<std::string> texts_of(const QMenu& menu) {
  std::vector<std::string> texts;
  for (const QAction* action : menu.actions()) texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  return texts;
}

TEST_F(ViewCommands, TheContextMenuHoldsLookViewCopyAndSettings) {
  Mv_OpenGL_View* view = frame->get_building_view();
  QMenu menu;
  view->fill_context_menu(menu);
  ASSERT_EQ(texts_of(menu), (std::vector<std::string>{"Look", "View", "-", "Copy to clipboard", "-", "View settings"}));
  // The submenus are reached by position, which the comparison of the texts above has just
  // confirmed.
  QMenu* look = menu.actions()[0]->menu();
  QMenu* shown = menu.actions()[1]->menu();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(texts_of(*look),
            (std::vector<std::string>{"Front", "Back", "Right", "Left", "Top", "Bottom", "Top-Middle"}));
  EXPECT_EQ(texts_of(*shown), (std::vector<std::string>{"View mesh", "View deformation", "View labels",
                                                        "View color scale", "View info", "View textures"}));
  // The current camera (Top-Middle) is checked, the others not.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(look->actions()[i]->isChecked(), i == 6) << i;
  // The view's own switches flip its flags; the camera views go through the frame.
  const int labels = view->show_labels;
  shown->actions()[2]->trigger();
  EXPECT_EQ(view->show_labels, labels == 0 ? 1 : 0);
  // Entry 4 of the Look menu is Top, which is direction 5. The menu's order differs from that of
  // the direction numbers, so the two cannot be converted into each other by adding one.
  look->actions()[4]->trigger();
  EXPECT_EQ(view->view_direction, 5);
  EXPECT_TRUE(frame->view_toolbar()->action_of(MV_CMD_VIEW_TOP)->isChecked());
  // The check marks are set while a menu is filled, so a second menu is filled to see the state
  // after the two switches.
  QMenu again;
  view->fill_context_menu(again);
  EXPECT_TRUE(again.actions()[0]->menu()->actions()[4]->isChecked());
  EXPECT_EQ(again.actions()[1]->menu()->actions()[2]->isChecked(), view->show_labels != 0);
  // Textures through the frame, which keeps the toolbar's mark.
  again.actions()[1]->menu()->actions()[5]->trigger();
  EXPECT_EQ(view->textures_on, 0);
  EXPECT_FALSE(frame->view_toolbar()->action_of(MV_CMD_VIEW_TEXTURES)->isChecked());
}

TEST_F(ViewCommands, TheToolbarsTooltipsAreTheStringsOfItsButtons) {
  const std::pair<int, const char*> cases[] = {{MV_CMD_VIEW_SETTINGS, "View settings"},
                                               {MV_CMD_VIEW_WALLS, "View walls"},
                                               {MV_CMD_VIEW_MODEL, "View model"},
                                               {MV_CMD_VIEW_TOP_MIDDLE, "Top-Middle"},
                                               {MV_CMD_VIEW_SIGNAL, "Signal last selected entity"}};
  for (const auto& [command, text] : cases) {
    // Stops at a command without a button, before the next line uses its action.
    ASSERT_NE(frame->view_toolbar()->action_of(command), nullptr) << command;
    EXPECT_EQ(frame->view_toolbar()->action_of(command)->toolTip().toStdString(), text);
  }
  // Twenty-two buttons, seven separators and the box in between.
  EXPECT_EQ(frame->view_toolbar()->actions().size(), 30);
}

}  // namespace
