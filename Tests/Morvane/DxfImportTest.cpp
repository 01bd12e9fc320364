// The import of converted DXF objects into the project: storeys stacked by floor height
// plus ceiling height, copies with fresh ids and their own ceiling loads, rounding to
// the step, the questions and what refuses the import; and the document's launch of the
// import dialog from its highest ceiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "DocumentTestSupport.h"
#include "Dxf/MvDXFTopology.h"
#include "Project/MvCeiling.h"
#include "Project/MvTopology.h"

using namespace mv_test;

namespace {

// Takes its id by pre-increment, so the first wall of a topology has id one above the starting
// counter. Height and material are preset, which lets a test reach the import without the question
// about missing material. The pointer is returned so that a caller can change a single field
// afterwards.
Mv_Topology_Wall* add_wall(Mv_DXF_Topology& t, double xg, double yg, double length, double thickness,
                           double rotation, int selected = 1) {
  auto* w = mv_list_append(t.walls, new Mv_Topology_Wall);
  w->id = ++t.wall_id_counter;
  w->xg = xg, w->yg = yg, w->length = length, w->thickness = thickness, w->rotation = rotation;
  w->height = 2.8;
  w->material_id = 5;
  w->selected = selected;
  return w;
}

// Walls round a 4 x 3 plan between their axes, a window in the front wall and the slab over it at 2.8.
void small_plan(Mv_DXF_Topology& t) {
  // The front and back walls run to the outer faces, 4.0 + 0.3 = 4.3, and the side walls fit
  // between them, 3.0 - 0.3 = 2.7, so the corners are not counted twice. The back wall is
  // deliberately left unselected.
  add_wall(t, 2.0, 0.0, 4.3, 0.3, 0.0);
  add_wall(t, 2.0, 3.0, 4.3, 0.3, 0.0, 0);
  add_wall(t, 0.0, 1.5, 2.7, 0.3, 90.0);
  add_wall(t, 4.0, 1.5, 2.7, 0.3, 90.0);
  auto* o = mv_list_append(t.windows, new Mv_Topology_Window);
  o->id = ++t.window_id_counter;
  o->xg = 2.0, o->length = 1.2, o->thickness = 0.3, o->height = 2.8, o->parapet_height = 0.9;
  o->opening_height = 1.5, o->material_id = 5, o->lintel_material_id = 6, o->selected = 1;
  // The four lines form a closed ring, each starting where the previous one ends, and carry layer
  // 1, the number asked for below.
  Mv_ObjectList lines;
  // Over the outer faces of the walls.
  for (auto [x1, y1, x2, y2] : {std::tuple{-0.15, -0.15, 4.15, -0.15}, {4.15, -0.15, 4.15, 3.15},
                                {4.15, 3.15, -0.15, 3.15}, {-0.15, 3.15, -0.15, -0.15}}) {
    auto* l = mv_list_append(lines, new Mv_DXF_Entity_Line);
    l->start = Mv_Point3D(x1, y1, 0, 0.01);
    l->end = Mv_Point3D(x2, y2, 0, 0.01);
    l->layer = 1;
  }
  t.add_ceilings_from_layer(lines, 1);
  // A factor of 1.0 keeps the outline as drawn, because these coordinates are already in the units
  // of the walls.
  t.scale_ceilings(1.0);
  t.set_ceilings_level(2.8);
}

// Works for lists of walls, windows or ceilings: it relies on the typed lookup giving null for an
// object of another type, so one branch adds a value per object. Values come out in list order.
std::vector<double> levels(const Mv_ObjectList& list) {
  std::vector<double> out;
  for (int i = 0; i < list.GetSize(); ++i) {
    if (const auto* w = mv_list_at<Mv_Topology_Wall>(list, i)) out.push_back(w->z0);
    if (const auto* o = mv_list_at<Mv_Topology_Window>(list, i)) out.push_back(o->z0);
    if (const auto* c = mv_list_at<Mv_Topology_Ceiling>(list, i)) out.push_back(c->level);
  }
  return out;
}

}  // namespace

TEST(DxfImport, StoreysAreStackedByFloorAndCeilingHeight) {
  TestDorsellDoc doc;
  doc.next_object_id = 40;
  Mv_DXF_Topology t;
  small_plan(t);
  t.move_x = 1.0;
  const int floors_before = doc.next_ceiling_number;
  // The braces hold the base level, floor height, ceiling height and number of storeys. The storey
  // pitch is 2.8 + 0.2 = 3.0, so three storeys of four walls give twelve.
  ASSERT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.2, 3}), MV_DXF_IMPORTED);
  for (const auto& m : doc.messages) ADD_FAILURE() << "unexpected message: " << m.first;
  ASSERT_EQ(doc.walls.GetSize(), 12);
  // The second wall is not selected: each storey's copy of it stands at the first level.
  const std::vector<double> wall_levels = {0, 0, 0, 0, 3, 0, 3, 3, 6, 0, 6, 6};
  // These comparisons are exact, without tolerance, so even a different order of summing the
  // levels could make them fail.
  EXPECT_EQ(levels(doc.walls), wall_levels);
  EXPECT_EQ(levels(doc.windows), (std::vector<double>{0, 3, 6}));
  EXPECT_EQ(levels(doc.ceilings), (std::vector<double>{2.8, 5.8, 8.8}));
  ASSERT_EQ(doc.ceiling_loads.GetSize(), 3);
  std::vector<int> ids;
  for (const Mv_ObjectList* list : {&doc.walls, &doc.windows, &doc.ceilings})
    for (int i = 0; i < list->GetSize(); ++i) ids.push_back(mv_list_at<Mv_Topology_Object>(*list, i)->id);
  // Sorting puts the smallest and largest id at the ends and equal ids side by side, which the
  // search for neighbours needs. Eighteen objects numbered from 40 end at 57.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids.front(), 40);
  EXPECT_EQ(ids.back(), 40 + 12 + 3 + 3 - 1);
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "every copy has its own id";
  for (int i = 0; i < 3; ++i) {
    const auto* c = mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, i);
    const auto* load = mv_list_at<Mv_CeilingLoad>(doc.ceiling_loads, i);
    // The ceiling and its load refer to each other by id, so a copy must renew both references;
    // otherwise an upper storey would point to the load of another one.
    EXPECT_EQ(c->ceiling_load_id, load->id);
    EXPECT_EQ(load->ceiling_id, c->id);
    EXPECT_EQ(c->selected, 0);
  }
  // The name spans from the floor base to the top of the slab: 0 + 2.8 + 0.2 = 3.000, and two
  // pitches higher 6.000 to 9.000.
  EXPECT_STREQ(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0)->name, "Floor 0.000 - 3.000");
  EXPECT_STREQ(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 2)->name, "Floor 6.000 - 9.000");
  // Moved by the dialog's offsets; the copies are not selected.
  const auto* first = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
  EXPECT_DOUBLE_EQ(first->xg, 3.0);
  EXPECT_EQ(first->selected, 0);
  // The offset reaches the outline points too: -0.15 + 1.0 = 0.85.
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Topology_Ceiling>(doc.ceilings, 0)->point_at(0)->x, 0.85);
  EXPECT_EQ(doc.next_ceiling_number, floors_before + 3);
  // The document keeps the floor height alone, without the ceiling height.
  EXPECT_DOUBLE_EQ(doc.storey_height, 2.8);
  EXPECT_TRUE(doc.modified);
}

TEST(DxfImport, DimensionsAreRoundedToTheStep) {
  TestDorsellDoc doc;
  Mv_DXF_Topology t;
  t.rounding_step = 0.05;
  add_wall(t, 0, 0, 4.12, 0.37, 0)->height = 2.775;
  add_wall(t, 0, 5, 4.12, 0.375, 0);
  // There are no windows or ceilings here, but the document answers Yes when its queue is empty,
  // so the import goes on.
  ASSERT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.2, 1}), MV_DXF_IMPORTED);
  const auto* a = mv_list_at<Mv_Topology_Wall>(doc.walls, 0);
  const auto* b = mv_list_at<Mv_Topology_Wall>(doc.walls, 1);
  // Rounding goes to the nearest multiple of 0.05: 4.12 is 82.4 steps and becomes 82, or 4.10,
  // while 0.37 is 7.4 steps and becomes 0.35. Halves go up: 2.775 is 55.5 steps and gives 2.80,
  // and 0.375 gives 0.40.
  EXPECT_NEAR(a->length, 4.10, 1e-12);
  EXPECT_NEAR(a->thickness, 0.35, 1e-12);
  EXPECT_NEAR(a->height, 2.80, 1e-12);
  EXPECT_NEAR(b->thickness, 0.40, 1e-12);
}

// The step is checked ahead of the permission, the undo snapshot and the move, so mesh result,
// snapshot count and wall position must all be unchanged.
TEST(DxfImport, ARoundingStepOfZeroOrBelowIsRefusedBeforeAnythingChanges) {
  for (double step : {0.0, -0.01}) {
    TestDorsellDoc doc;
    doc.mesh_result = 1;  // would be discarded by the permission
    Mv_DXF_Topology t;
    small_plan(t);
    t.rounding_step = step;
    t.move_x = 2.0;
    EXPECT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.2, 1}), MV_DXF_KEEP_OPEN);
    ASSERT_EQ(doc.messages.size(), 1u);
    EXPECT_EQ(doc.messages[0].first, "The rounding step must be greater than 0.");
    EXPECT_EQ(doc.walls.GetSize() + doc.windows.GetSize() + doc.ceilings.GetSize(), 0);
    EXPECT_EQ(doc.mesh_result, 1);
    EXPECT_EQ(doc.snapshots, 0);
    EXPECT_DOUBLE_EQ(mv_list_at<Mv_Topology_Wall>(t.walls, 0)->xg, 2.0) << "not moved";
  }
}

TEST(DxfImport, TheQuestionsOfTheStateAreAllAskedAndANoKeepsTheDialogOpen) {
  const std::string no_windows = "No windows to import. Continue importing?";
  const std::string no_ceilings = "No ceilings to import. Continue importing?";
  struct Case {
    const char* name;
    std::deque<int> answers;
    Mv_DXF_ImportResult result;
    int walls;
  } cases[] = {{"yes to both", {MV_IDYES, MV_IDYES}, MV_DXF_IMPORTED, 1},
               {"no windows: no", {MV_IDNO, MV_IDYES}, MV_DXF_KEEP_OPEN, 0},
               {"no ceilings: no", {MV_IDYES, MV_IDNO}, MV_DXF_KEEP_OPEN, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDorsellDoc doc;
    doc.answers = c.answers;
    Mv_DXF_Topology t;
    add_wall(t, 0, 0, 4, 0.3, 0);
    EXPECT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.2, 1}), c.result);
    // Two messages are expected even where the first answer is No: a refusal does not cut the
    // remaining questions short.
    ASSERT_EQ(doc.messages.size(), 2u);
    EXPECT_EQ(doc.messages[0].first, no_windows);
    EXPECT_EQ(doc.messages[1].first, no_ceilings);
    EXPECT_EQ(doc.messages[1].second, MV_MB_YESNO_EXCLAMATION);
    EXPECT_EQ(doc.walls.GetSize(), c.walls);
  }
  // A wall without material, a ceiling without height.
  TestDorsellDoc doc;
  Mv_DXF_Topology t;
  small_plan(t);
  mv_list_at<Mv_Topology_Wall>(t.walls, 0)->material_id = -1;
  // The plan has a window and a ceiling, so the questions about missing ones do not appear and
  // these answers go to the material and the ceiling height of 0.0.
  doc.answers = {MV_IDYES, MV_IDNO};
  EXPECT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.0, 1}), MV_DXF_KEEP_OPEN);
  ASSERT_EQ(doc.messages.size(), 2u);
  EXPECT_EQ(doc.messages[0].first, "Some wall or window has no material assigned. Do you want to continue?");
  EXPECT_EQ(doc.messages[1].first, "Ceiling height is not specified. Continue?");
}

// A refused permission yields the cancelled result, unlike a No to a question, which keeps the
// dialog open. The complete plan raises no question beforehand.
TEST(DxfImport, ARefusedPermissionCancelsTheDialog) {
  TestDorsellDoc doc;
  doc.mesh_result = 1;
  doc.running = true;
  Mv_DXF_Topology t;
  small_plan(t);
  EXPECT_EQ(mv_import_dxf_topology(doc, t, {0.0, 2.8, 0.2, 1}), MV_DXF_CANCELLED);
  EXPECT_EQ(doc.walls.GetSize(), 0);
}

namespace {

// Records the start values in place of showing a dialog, one entry per launch.
struct LaunchDoc : TestDorsellDoc {
  std::vector<std::vector<double>> runs;
  void run_dxf_import_dialog(double z0, double h, double hc) override { runs.push_back({z0, h, hc}); }
};

void add_ceiling(LaunchDoc& doc, double z, double thickness) {
  auto* c = mv_list_append(doc.ceilings, new Mv_Topology_Ceiling(z, thickness));
  mv_list_append(c->outline, new Mv_Point3D(0, 0, z, 0.01));
}

}  // namespace

TEST(DxfImport, TheDialogStartsAboveTheHighestCeiling) {
  LaunchDoc doc;
  doc.storey_height = 2.9;
  doc.import_dxf();
  add_ceiling(doc, 3.0, 0.25);
  add_ceiling(doc, 6.0, 0.3);
  add_ceiling(doc, 6.0, 0.4);  // as high: the first keeps it
  add_ceiling(doc, -1.0, 0.5);
  doc.import_dxf();
  ASSERT_EQ(doc.runs.size(), 2u);
  // Without ceilings the start level is 0.0 and the ceiling height 0.2; the floor height comes
  // from the document.
  EXPECT_EQ(doc.runs[0], (std::vector<double>{0.0, 2.9, 0.2}));
  // The start is the top of the highest ceiling, 6.0 + 0.3 = 6.3, and its thickness is passed on.
  // Had the later ceiling of equal level won, this would be 6.4 and 0.4.
  EXPECT_EQ(doc.runs[1], (std::vector<double>{6.3, 2.9, 0.3}));
}
