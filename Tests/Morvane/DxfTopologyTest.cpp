// The conversion of DXF entities into walls, windows and the ceiling: the two drawing
// styles (outline polyline, crossing diagonals), which of them are rounded, the unit
// guess, scaling, moving and the move vector.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "Dxf/MvDXFTopology.h"
#include "Project/MvCeiling.h"
#include "Project/MvTopology.h"

namespace {

// The helpers place entities on this layer unless told otherwise, and each conversion call below
// asks for it, so a test gets an entity ignored by passing another number.
constexpr int kLayer = 4;

// Builds a flat line at z 0. The static counter runs on across tests, so two lines made here never
// share a serial (the first gets 101).
Mv_DXF_Entity_Line* add_line(Mv_ObjectList& list, double x1, double y1, double x2, double y2, int layer = kLayer) {
  static int serial = 100;
  auto* l = mv_list_append(list, new Mv_DXF_Entity_Line);
  l->start = Mv_Point3D(x1, y1, 0.0, 0.01);
  l->end = Mv_Point3D(x2, y2, 0.0, 0.01);
  l->layer = layer;
  l->serial = ++serial;
  return l;
}

// Vertices go in as listed, and the first corner is not repeated at the end: the closing edge is
// left for the conversion to add.
Mv_DXF_Entity_PolyLine* add_polyline(Mv_ObjectList& list, const std::vector<std::pair<double, double>>& points,
                                     int layer = kLayer) {
  auto* p = mv_list_append(list, new Mv_DXF_Entity_PolyLine);
  for (const auto& [x, y] : points) mv_list_append(p->vertices, new Mv_Point3D(x, y, 0.0, 0.01));
  p->layer = layer;
  return p;
}

// Indexes count from 0 while the ids given by the conversion count from 1, so wall(t, 0) has id 1.
Mv_Topology_Wall* wall(Mv_DXF_Topology& t, int i) { return mv_list_at<Mv_Topology_Wall>(t.walls, i); }
Mv_Topology_Window* window(Mv_DXF_Topology& t, int i) { return mv_list_at<Mv_Topology_Window>(t.windows, i); }

}  // namespace

// The lines span a box: its longer side becomes the length, the shorter the thickness, its middle
// the centre. Rotation is 0 along x and 90 along y; a square, where neither side is longer, gets
// 0.
TEST(DxfTopology, CrossingDiagonalsMakeOneWallAlongTheLongerSide) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> lines;
    double length, thickness, rotation, xg, yg;
  } cases[] = {
      {"two diagonals of 5 x 0.3 along x", {{0, 0, 5, 0.3}, {0, 0.3, 5, 0}}, 5.0, 0.3, 0.0, 2.5, 0.15},
      // The made-up diagonal runs from (0, 5) to (0.3, 0).
      {"a lone diagonal of 0.3 x 5", {{0, 0, 0.3, 5}}, 5.0, 0.3, 90.0, 0.15, 2.5},
      {"the diagonals of a square", {{0, 0, 3, 3}, {0, 3, 3, 0}}, 3.0, 3.0, 0.0, 1.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // List and topology are new in each case, since ids count on within one topology and id 1 is
    // expected every time.
    Mv_ObjectList lines;
    for (const auto& l : c.lines) add_line(lines, l[0], l[1], l[2], l[3]);
    Mv_DXF_Topology t;
    t.add_walls_from_layer(lines, kLayer);
    ASSERT_EQ(t.walls.GetSize(), 1);
    const Mv_Topology_Wall* w = wall(t, 0);
    EXPECT_NEAR(w->length, c.length, 1e-12);
    EXPECT_NEAR(w->thickness, c.thickness, 1e-12);
    EXPECT_DOUBLE_EQ(w->rotation, c.rotation);
    EXPECT_NEAR(w->xg, c.xg, 1e-12);
    EXPECT_NEAR(w->yg, c.yg, 1e-12);
    EXPECT_EQ(w->selected, 1);
    EXPECT_EQ(w->id, 1);
    // The height and the missing material are what a wall has before any setter runs; the setter
    // test at the end relies on the same 2.0.
    EXPECT_DOUBLE_EQ(w->height, 2.0);
    EXPECT_EQ(w->material_id, -1);
    // The used flags stay on the conversion's own copies.
    for (int i = 0; i < lines.GetSize(); ++i) EXPECT_EQ(mv_list_at<Mv_DXF_Entity_Object>(lines, i)->used, 0);
  }
}

TEST(DxfTopology, LinesOfOtherLayersParallelOrAxisAlignedMakeNothing) {
  Mv_ObjectList lines;
  add_line(lines, 0, 0, 5, 0);
  add_line(lines, 0, 0.3, 5, 0.3);  // parallel to the first
  add_line(lines, 10, 1, 10, 4);    // vertical, crosses no other line within its extent
  // On kLayer this line would be a lone diagonal of 5 x 0.3 and make a wall by itself, so the
  // empty result depends on the layer check.
  add_line(lines, 10, 0, 15, 0.3, kLayer + 1);
  Mv_DXF_Topology t;
  t.add_walls_from_layer(lines, kLayer);
  t.add_windows_from_layer(lines, kLayer);
  EXPECT_EQ(t.walls.GetSize(), 0);
  EXPECT_EQ(t.windows.GetSize(), 0);
}

// The length 4.996 makes rounding visible: a rounded result reads 5.0, an unrounded one 4.996.
// Both drawing styles describe the same box, so any difference in length comes from the rounding
// alone.
TEST(DxfTopology, WallOutlinesAreRoundedWindowOutlinesAndWallDiagonalsAreNot) {
  Mv_ObjectList polylines, lines;
  add_polyline(polylines, {{0, 0}, {4.996, 0}, {4.996, 0.3}, {0, 0.3}});
  add_polyline(polylines, {{0, 0}, {1, 0}, {1, 1}});  // three vertices make nothing
  add_line(lines, 0, 0, 4.996, 0.3);
  add_line(lines, 0, 0.3, 4.996, 0);
  Mv_DXF_Topology t;
  // Results are appended in call order, so index 0 below comes from the outline and index 1 from
  // the diagonals, for walls and windows alike.
  t.add_walls_from_layer(polylines, kLayer);
  t.add_walls_from_layer(lines, kLayer);
  t.add_windows_from_layer(polylines, kLayer);
  t.add_windows_from_layer(lines, kLayer);
  ASSERT_EQ(t.walls.GetSize(), 2);
  ASSERT_EQ(t.windows.GetSize(), 2);
  EXPECT_DOUBLE_EQ(wall(t, 0)->length, 5.0);
  EXPECT_DOUBLE_EQ(wall(t, 1)->length, 4.996);
  EXPECT_DOUBLE_EQ(window(t, 0)->length, 4.996);
  EXPECT_DOUBLE_EQ(window(t, 1)->length, 5.0);
  EXPECT_DOUBLE_EQ(window(t, 1)->thickness, 0.3);
  // Ids count on per kind.
  EXPECT_EQ(wall(t, 1)->id, 2);
  EXPECT_EQ(window(t, 1)->id, 2);
  // A polyline drawn the other way round lies along y.
  Mv_ObjectList upright;
  add_polyline(upright, {{0, 0}, {0.3, 0}, {0.3, 4}, {0, 4}});
  // The topology still holds the two walls from above, so this one lands at index 2.
  t.add_walls_from_layer(upright, kLayer);
  EXPECT_DOUBLE_EQ(wall(t, 2)->length, 4.0);
  EXPECT_DOUBLE_EQ(wall(t, 2)->rotation, 90.0);
}

TEST(DxfTopology, TheCeilingCollectsPolylineEdgesLinesAndPoints) {
  Mv_ObjectList polylines, lines, points;
  add_polyline(polylines, {{0, 0}, {4, 0}, {4, 3}});
  add_line(lines, 4, 3, 0, 0);  // the edge C-A once more: reused
  add_line(lines, 0, 3, 4, 0);
  auto* p = mv_list_append(points, new Mv_DXF_Entity_Point);
  p->position = Mv_Point3D(9, 9, 0, 0.01);
  p->layer = kLayer;
  Mv_DXF_Topology t;
  // Set before the first add call, because the ceiling created there takes this id.
  t.ceiling_id = 7;
  t.add_ceilings_from_layer(polylines, kLayer);
  t.add_ceilings_from_layer(lines, kLayer);
  t.add_ceilings_from_layer(points, kLayer);
  // All three calls feed one ceiling instead of starting a new one each.
  ASSERT_EQ(t.ceilings.GetSize(), 1);
  const auto* c = mv_list_at<Mv_Topology_Ceiling>(t.ceilings, 0);
  EXPECT_EQ(c->id, 7);
  EXPECT_EQ(c->selected, 1);
  // For a ceiling, height is the slab thickness; its elevation is kept separately in level.
  EXPECT_DOUBLE_EQ(c->height, 0.15);
  ASSERT_EQ(c->lines.GetSize(), 4);  // A-B, B-C, C-A and the crossing line
  EXPECT_DOUBLE_EQ(c->line_at(2)->start.x, 4.0);
  EXPECT_DOUBLE_EQ(c->line_at(2)->end.x, 0.0);
  // Shared corners are stored once: A, B and C from the polyline, (0, 3) from the crossing line,
  // whose other end is B, and the lone point (9, 9).
  EXPECT_EQ(c->points.GetSize(), 5);
}

// One wall per case makes the mean equal to its thickness. 30 and 75 read as cm, 300 as mm; values
// that fit neither, such as 0.04 and 5000, fall back to m.
TEST(DxfTopology, TheUnitIsGuessedFromTheMeanWallThickness) {
  struct Case {
    double thickness;
    const char* unit;
  } cases[] = {{30, "cm"}, {300, "mm"}, {0.3, "m"}, {75, "cm"}, {0.04, "m"}, {5000, "m"}};
  for (const Case& c : cases) {
    Mv_DXF_Topology t;
    EXPECT_STREQ(t.guess_length_unit(), "m") << "no walls";
    auto* w = mv_list_append(t.walls, new Mv_Topology_Wall);
    w->thickness = c.thickness;
    EXPECT_STREQ(t.guess_length_unit(), c.unit) << c.thickness;
  }
}

TEST(DxfTopology, ScalingMovingAndTheMoveVector) {
  Mv_ObjectList lines, ceiling_lines;
  add_line(lines, 1000, 0, 6000, 300);
  add_line(lines, 1000, 300, 6000, 0);
  // The four edges run head to tail and close, which gives the ceiling an outline of 4000 x 3000
  // and thus an area.
  for (auto [x1, y1, x2, y2] : {std::tuple{0, 0, 4000, 0}, {4000, 0, 4000, 3000}, {4000, 3000, 0, 3000},
                                {0, 3000, 0, 0}})
    add_line(ceiling_lines, x1, y1, x2, y2);
  Mv_DXF_Topology t;
  t.add_walls_from_layer(lines, kLayer);
  t.add_ceilings_from_layer(ceiling_lines, kLayer);
  // The guess has to come before scaling: it sees the thickness 300 here, but would see 0.3
  // afterwards and answer m.
  ASSERT_STREQ(t.guess_length_unit(), "mm");
  // The argument is a divisor: length 5000 becomes 5.0, thickness 300 becomes 0.3 and the centre x
  // of 3500 becomes 3.5.
  t.scale_walls(1000);
  t.scale_ceilings(1000);
  const auto* w = wall(t, 0);
  EXPECT_DOUBLE_EQ(w->length, 5.0);
  EXPECT_DOUBLE_EQ(w->thickness, 0.3);
  EXPECT_DOUBLE_EQ(w->xg, 3.5);
  auto* c = mv_list_at<Mv_Topology_Ceiling>(t.ceilings, 0);
  ASSERT_GT(c->loading_areas.GetSize(), 0);
  EXPECT_NEAR(c->area, 12.0, 1e-9);
  EXPECT_DOUBLE_EQ(c->point_at(1)->x, 4.0);
  // With walls the move vector is theirs alone; without, the ceiling outline's.
  t.get_walls_extent();
  // The vector is the negated centre, here of the wall at (3.5, 0.15), so moving by it brings the
  // drawing to the origin.
  EXPECT_DOUBLE_EQ(t.move_x, -3.5);
  EXPECT_DOUBLE_EQ(t.move_y, -0.15);
  t.walls.RemoveAll();
  t.get_walls_extent();
  // The scaled outline covers 0 to 4 by 0 to 3, with its centre at (2, 1.5).
  EXPECT_DOUBLE_EQ(t.move_x, -2.0);
  EXPECT_DOUBLE_EQ(t.move_y, -1.5);
  t.translate(1.0, 2.0, 0.5);
  // Points, lines and outline must all move together: corner (4, 0) goes to (5, 2), seen here in y
  // and on the next line in x.
  EXPECT_DOUBLE_EQ(c->point_at(1)->y, 2.0);
  EXPECT_DOUBLE_EQ(c->line_at(0)->end.x, 5.0);
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Point3D>(c->outline, 0)->z, 0.5);
  EXPECT_DOUBLE_EQ(c->level, 0.0) << "the level itself stays";
  t.set_ceilings_level(3.0);
  // The new level replaces z instead of adding to it: 3.0, not 3.5 after the earlier shift of 0.5.
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Point3D>(c->outline, 2)->z, 3.0);
  t.ceilings.RemoveAll();
  t.get_walls_extent();
  // With neither walls nor ceilings the vector is reset to zero; the values of the previous call
  // do not linger.
  EXPECT_DOUBLE_EQ(t.move_x, 0.0);
  EXPECT_DOUBLE_EQ(t.move_y, 0.0);
}

// Walls made directly start unselected, unlike those from the conversion, so b keeps its height of
// 2.0 while a takes 2.8.
TEST(DxfTopology, SettersActOnSelectedWallsAndWindowsOnly) {
  Mv_DXF_Topology t;
  auto* a = mv_list_append(t.walls, new Mv_Topology_Wall);
  auto* b = mv_list_append(t.walls, new Mv_Topology_Wall);
  auto* o = mv_list_append(t.windows, new Mv_Topology_Window);
  a->selected = 1;
  o->selected = 1;
  t.set_walls_height(2.8);
  t.set_windows_height(2.8);
  t.set_windows_parapet_height(0.9);
  t.set_windows_opening_height(1.5);
  t.set_windows_lintel(12);
  EXPECT_DOUBLE_EQ(a->height, 2.8);
  EXPECT_DOUBLE_EQ(b->height, 2.0);
  EXPECT_DOUBLE_EQ(o->parapet_height, 0.9);
  EXPECT_DOUBLE_EQ(o->opening_height, 1.5);
  EXPECT_EQ(o->lintel_material_id, 12);
}
