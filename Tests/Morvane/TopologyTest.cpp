// Walls, windows and reinforcement bars: validity, copies, file records by version,
// bar layouts and their check, and the plan operations on walls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Project/MvMaterials.h"
#include "Project/MvTopology.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {

// Builds a bare heap object that the caller must place: the tests append it to a list or hold it
// in a unique_ptr. The point (xg, yg) is the middle of the axis, so wall(1, 2, 0, 0) with length 4
// runs from x = 0 to x = 4, with its end on the side the rotation points to. Height and z0 keep
// the constructor's defaults.
Mv_Topology_Wall* wall(int id, double xg, double yg, double rotation, double length = 4.0, double thickness = 0.3) {
  auto* w = new Mv_Topology_Wall;
  w->id = id;
  w->xg = xg;
  w->yg = yg;
  w->rotation = rotation;
  w->length = length;
  w->thickness = thickness;
  return w;
}

// Bytes of a stored id array: a 16-bit count, then the ids with 32 bits each. With `first` set, a
// 32-bit 1 precedes the count; in a record this belongs to the first array alone. An empty first
// array therefore takes 4 + 2 = 6 bytes, the 6 in the window record's size below.
Bytes int_array(std::initializer_list<int> values, bool first) {
  Bytes b = first ? u32(1) : Bytes{};
  b = cat({b, u16(static_cast<unsigned>(values.size()))});
  for (int v : values) b = cat({b, i32(v)});
  return b;
}

}  // namespace

// Each case moves one value to or past a limit. Length and height must stay below 1000, while z0
// may be exactly 1000 but not negative. Thickness 0 is refused, and so is a length of 1e-8,
// although it is above zero.
TEST(MvTopologyWall, Validity) {
  const struct {
    double length, height, thickness, z0;
    bool valid;
  } cases[] = {{999.9, 3, 0.3, 0, true},  {1000, 3, 0.3, 0, false}, {2, 3, 0, 0, false},
               {2, 3, 0.3, 1000, true},   {2, 3, 0.3, -0.001, false}, {2, 1000, 0.3, 0, false},
               {1e-8, 3, 0.3, 0, false}};
  for (const auto& c : cases) {
    Mv_Topology_Wall w;
    w.length = c.length;
    w.height = c.height;
    w.thickness = c.thickness;
    w.z0 = c.z0;
    EXPECT_EQ(w.is_valid(), c.valid) << c.length << " " << c.thickness << " " << c.z0;
  }
  // A wall straight from the constructor is not valid, even though its length 1 and height 2 lie
  // within the limits above.
  Mv_Topology_Wall fresh;
  EXPECT_FALSE(fresh.is_valid());
  EXPECT_EQ(fresh.get_length(), 1.0);
  EXPECT_EQ(fresh.get_height(), 2.0);
  EXPECT_FALSE(fresh.is_opening());
  Mv_Topology_Object base;
  EXPECT_TRUE(base.is_valid());
  EXPECT_EQ(base.get_rotation(), 0.0);
}

TEST(MvTopologyWall, FromTwoNodes) {
  // The nodes are 4 apart in plan and 2 apart in height. The length is the plan distance 4, not
  // the sloped 4.47, and z0 is the mean of the levels 3 and 5. The direction from a to b gives the
  // 90 degrees.
  const Mv_Point3D a(0, 0, 3, 0.01), b(0, 4, 5, 0.01);
  const Mv_Topology_Wall w(&a, &b);
  EXPECT_DOUBLE_EQ(w.length, 4.0);
  EXPECT_DOUBLE_EQ(w.xg, 0.0);
  EXPECT_DOUBLE_EQ(w.yg, 2.0);
  EXPECT_DOUBLE_EQ(w.z0, 4.0);
  EXPECT_DOUBLE_EQ(w.rotation, 90.0);
  // With a node missing, the wall keeps its default length instead of reading through the null
  // pointer.
  const Mv_Topology_Wall none(&a, nullptr);
  EXPECT_EQ(none.length, 1.0);
}

// The copy constructor, the assignment and the factory function must agree: ids, neighbours and id
// arrays are carried over, while the selection is dropped.
TEST(MvTopologyWall, CopiesAreUnselected) {
  Mv_Topology_Wall w;
  w.selected = 1;
  w.id = 12;
  w.end_neighbour_id = 3;
  w.start_neighbour_id = 4;
  w.panel_wall_id = 7;
  w.part_wall_ids.Add(8);
  w.composite_wall_ids.Add(9);
  w.link_flag_2 = 1;
  const Mv_Topology_Wall copy(w);
  Mv_Topology_Wall assigned;
  assigned = w;
  // The factory yields a pointer to the base class. The dynamic_cast below gives null if the
  // object made is not a wall, which the loop checks before it reads a field.
  ZKObject* factory_copy = w.get_copy_constructor_ptr()(w);
  const Mv_Topology_Wall* copies[] = {&copy, &assigned, dynamic_cast<const Mv_Topology_Wall*>(factory_copy)};
  for (const Mv_Topology_Wall* c : copies) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->selected, 0);
    EXPECT_EQ(c->id, 12);
    EXPECT_EQ(c->end_neighbour_id, 3);
    EXPECT_EQ(c->start_neighbour_id, 4);
    EXPECT_EQ(c->panel_wall_id, 7);
    ASSERT_EQ(c->part_wall_ids.GetSize(), 1);
    EXPECT_EQ(c->composite_wall_ids[0], 9);
    EXPECT_EQ(c->link_flag_2, 1);
  }
  delete factory_copy;
}

// A wall record of a file of version v, the fields in file order.
Bytes wall_bytes(int v) {
  // The two leading ones are schema numbers, followed by name, id and material. The ids 40 to 45
  // are all different, so a field read from the wrong place shows up as a wrong value and not as a
  // lucky match.
  Bytes b = cat({u32(1), u32(1), wtext("W1"), i32(5), i32(33)});
  if (v > 17) b = cat({b, int_array({5, 6}, true)});
  b = cat({b, f64s({2.5, 3.0, 0.3, 1.0, 2.0, 0.5, 90.0})});
  if (v > 43) b = cat({b, f64s({0.1, -0.05})});
  if (v > 102) b = cat({b, i32(40)});
  if (v > 75) b = cat({b, i32(41)});
  if (v > 102) b = cat({b, i32(42)});
  // Versions 102 to 110 hold one more integer here that ends up in none of the checked fields. The
  // reader has to consume it, or the array after it would start four bytes too early.
  if (v >= 102 && v <= 110) b = cat({b, i32(-99)});
  if (v > 102) b = cat({b, int_array({43, 44}, v <= 17)});
  if (v > 110) b = cat({b, int_array({45}, false)});
  return b;
}

TEST(MvTopologyWall, RecordsOfEveryVersionGate) {
  // Expected fields for versions next to the gates in wall_bytes, such as 75 and 76 for the panel
  // id or 110 and 111 for the composite walls. A field absent from the file keeps its default: -1
  // for an id, 0 for an eccentricity, an empty array for a list.
  struct Case {
    int v;
    int mesh_ids;
    double in_plane;
    int end_column, panel, start_column, part_walls, composites;
  };
  const Case cases[] = {
      {17, 0, 0.0, -1, -1, -1, 0, 0},   {43, 2, 0.0, -1, -1, -1, 0, 0},  {75, 2, 0.1, -1, -1, -1, 0, 0},
      {76, 2, 0.1, -1, 41, -1, 0, 0},   {102, 2, 0.1, -1, 41, -1, 0, 0}, {103, 2, 0.1, 40, 41, 42, 2, 0},
      {110, 2, 0.1, 40, 41, 42, 2, 0},  {111, 2, 0.1, 40, 41, 42, 2, 1},
  };
  for (const Case& c : cases) {
    TestDocument doc;
    Mv_Topology_Wall w;
    // Both flags start opposite to the values expected after loading, so the checks below prove
    // that loading sets them.
    w.selected = 1;
    w.shown = 0;
    // The sentinel comes back intact only if the reader took exactly the bytes of the record. A
    // gate that is off by one version would shift it.
    const int sentinel = load_after_general_info(doc, c.v, wall_bytes(c.v), [&](CArchive& ar) { w.Serialize(ar); });
    EXPECT_EQ(sentinel, kSentinel) << c.v;
    EXPECT_STREQ(w.name, "W1");
    EXPECT_EQ(w.id, 5);
    EXPECT_EQ(w.material_id, 33);
    EXPECT_EQ(w.selected, 0);
    EXPECT_EQ(w.shown, 1);
    EXPECT_EQ(w.mesh_ids.GetSize(), c.mesh_ids) << c.v;
    EXPECT_EQ(w.rotation, 90.0);
    EXPECT_EQ(w.in_plane_eccentricity, c.in_plane) << c.v;
    EXPECT_EQ(w.end_column_id, c.end_column) << c.v;
    EXPECT_EQ(w.panel_wall_id, c.panel) << c.v;
    EXPECT_EQ(w.start_column_id, c.start_column) << c.v;
    EXPECT_EQ(w.part_wall_ids.GetSize(), c.part_walls) << c.v;
    EXPECT_EQ(w.composite_wall_ids.GetSize(), c.composites) << c.v;
  }
}

TEST(MvTopologyWall, SavedRecordHasTheNewestLayout) {
  TestDocument doc;
  Mv_ObjectList walls;
  Mv_Topology_Wall* w = mv_list_append(walls, wall(3, 1, 2, 45));
  w->name = "Pier";
  w->mesh_ids.Add(1);
  w->composite_wall_ids.Add(2);
  // Set to something other than the default so that the -1 after reading shows the value did not
  // travel through the file.
  w->loading_area_id = 4;
  // The general info is written and read ahead of the walls, because the layout of a wall record
  // depends on the file version. Both directions must keep this order.
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    walls.Serialize(ar);
  });
  Mv_ObjectList back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  const Mv_Topology_Wall* r = mv_list_at<Mv_Topology_Wall>(back, 0);
  ASSERT_NE(r, nullptr);  // created by its class name
  EXPECT_STREQ(r->name, "Pier");
  EXPECT_EQ(r->rotation, 45.0);
  EXPECT_EQ(r->mesh_ids.GetSize(), 1);
  EXPECT_EQ(r->composite_wall_ids[0], 2);
  EXPECT_EQ(r->loading_area_id, -1);  // not stored
}

// Parapet and opening together may fill the wall height but not exceed it: 0.9 + 1.6 = 2.5 is
// accepted at height 2.5, while 0.9 + 1.7 = 2.6 is refused.
TEST(MvTopologyWindow, ValidityAndRecord) {
  Mv_Topology_Window w;
  EXPECT_FALSE(w.is_valid());
  EXPECT_TRUE(w.is_opening());
  w.length = 1.2;
  w.thickness = 0.3;
  w.height = 2.5;
  w.parapet_height = 0.9;
  w.opening_height = 1.6;
  EXPECT_TRUE(w.is_valid());
  w.opening_height = 1.7;
  EXPECT_FALSE(w.is_valid());
  w.opening_height = 1.6;
  w.lintel_material_id = 8;
  w.selected = 1;

  TestDocument doc;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    w.Serialize(ar);
  });
  // Window and topology schemas, name, id, material, mesh ids, nine doubles, lintel.
  EXPECT_EQ(bytes.size(), general_info_bytes(119).size() + 8 + wtext("").size() + 8 + 6 + 9 * 8 + 4);
  Mv_Topology_Window back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_EQ(back.opening_height, 1.6);
  EXPECT_EQ(back.lintel_material_id, 8);
  const Mv_Topology_Window copy(w);
  EXPECT_EQ(copy.selected, 0);
  EXPECT_EQ(copy.parapet_height, 0.9);
}

// ---------------------------------------------------------------------------------
// Reinforcement bars

struct MvReinforcementsHeapTest : ::testing::Test {
  // The bars are never handed this document, yet a bar made without a material looks it up here,
  // and the messages of the position check arrive here. As the first member it exists before the
  // heap and outlives it.
  TestDocument doc;
  Mv_Reinforcements_Heap heap;
  void make(int n, int material_id = 1) {
    for (int i = 0; i < n; ++i) mv_list_append(heap, new Mv_Topology_Reinforcement(0, 0, material_id, nullptr));
  }
  // The assertion leaves only this helper when a bar is missing. That spares the null access
  // below, and the calling test goes on with its next bar.
  void expect_at(int i, double u, double v) {
    ASSERT_NE(heap.bar(i), nullptr);
    EXPECT_NEAR(heap.bar(i)->u, u, 1e-12) << i;
    EXPECT_NEAR(heap.bar(i)->v, v, 1e-12) << i;
  }
};

TEST_F(MvReinforcementsHeapTest, EightBarsInASquare) {
  make(8);
  // Bars keep 0.03 from the edges, which leaves 0.3 - 2 * 0.03 = 0.24 between the outer ones.
  // Three in a row are 0.12 apart, hence the middle at 0.15.
  heap.place_bars_around_section(0.3, 0.3, 0.03);
  // bottom 3, top 3, left 1, right 1
  const double expected[8][2] = {{0.03, 0.03}, {0.15, 0.03}, {0.27, 0.03}, {0.03, 0.27},
                                 {0.15, 0.27}, {0.27, 0.27}, {0.03, 0.15}, {0.27, 0.15}};
  for (int i = 0; i < 8; ++i) expect_at(i, expected[i][0], expected[i][1]);
}

// With four bars the rows take two each and nothing remains for the sides. The order stays bottom
// row, then top row, each from left to right.
TEST_F(MvReinforcementsHeapTest, FourBarsAtTheCorners) {
  make(4);
  heap.place_bars_around_section(0.3, 0.3, 0.03);
  expect_at(0, 0.03, 0.03);
  expect_at(1, 0.27, 0.03);
  expect_at(2, 0.03, 0.27);
  expect_at(3, 0.27, 0.27);
}

TEST_F(MvReinforcementsHeapTest, TallSectionPutsItsBarsInTheColumns) {
  make(8);
  heap.place_bars_around_section(0.25, 0.5, 0.03);
  // no rows; four bars per column from v = 0.03 to 0.47, spacing 0.44 / 3
  for (int i = 0; i < 4; ++i) {
    expect_at(i, 0.03, 0.03 + i * 0.44 / 3);
    expect_at(4 + i, 0.22, 0.03 + i * 0.44 / 3);
  }
}

TEST_F(MvReinforcementsHeapTest, EvenRow) {
  make(3);
  // The flag picks the direction: true spreads the bars along u with v fixed at the margin, false
  // does the reverse. Three bars over 1.0 with margin 0.05 share 0.9, so the step is 0.45.
  heap.place_bars_evenly(1.0, 0.05, true);
  expect_at(0, 0.05, 0.05);
  expect_at(1, 0.5, 0.05);
  expect_at(2, 0.95, 0.05);
  heap.place_bars_evenly(1.0, 0.05, false);
  expect_at(2, 0.05, 0.95);
  // One bar leaves no gap to divide the length by; it goes to the margin in both directions,
  // whatever position it had.
  Mv_Reinforcements_Heap single;
  mv_list_append(single, new Mv_Topology_Reinforcement(0.4, 0.4, 1, nullptr));
  single.place_bars_evenly(1.0, 0.05, true);
  EXPECT_EQ(single.bar(0)->u, 0.05);
  EXPECT_EQ(single.bar(0)->v, 0.05);
}

// The ID in a message is the bar's index in the heap. Missing materials are checked before
// positions: bar 0 is already outside at the first call, but only bar 2 is reported.
TEST_F(MvReinforcementsHeapTest, ValidationReportsMissingMaterialsFirst) {
  make(3);
  heap.bar(0)->u = -0.01;  // outside
  heap.bar(1)->u = 0.3;    // on the border: accepted
  heap.bar(2)->material_id = -1;
  EXPECT_FALSE(heap.validate_positions(0.3, 0.3, true));
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first, "Error: No material selected in absolute vertical reinforcements ID: 2, ");
  EXPECT_EQ(doc.messages[0].second, MV_MB_ERROR);
  heap.bar(2)->material_id = 4;
  EXPECT_FALSE(heap.validate_positions(0.3, 0.3, true));
  ASSERT_EQ(doc.messages.size(), 2u);
  EXPECT_EQ(doc.messages[1].first, "Error: Position of absolute vertical reinforcements is out of range ID: 0, ");
  // With the last argument false the result is the same but no message is added, so the count
  // stays at 2.
  EXPECT_FALSE(heap.validate_positions(0.3, 0.3, false));
  EXPECT_EQ(doc.messages.size(), 2u);
  heap.bar(0)->u = 0.0;
  EXPECT_TRUE(heap.validate_positions(0.3, 0.3, true));
}

// A bar made with an id and no material asks the document for it at once, and loading asks again.
// The list of lookups shows that neither storing nor default construction adds a request.
TEST_F(MvReinforcementsHeapTest, BarRecordLooksUpItsMaterial) {
  Mv_Topology_Reinforcement bar(0.05, 0.1, 6, nullptr);
  EXPECT_EQ(doc.material_lookups, std::vector<int>{6});
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    bar.Serialize(ar);
  });
  Mv_Topology_Reinforcement back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_EQ(back.u, 0.05);
  EXPECT_EQ(back.v, 0.1);
  EXPECT_EQ(back.material_id, 6);
  EXPECT_EQ(back.material, nullptr);  // no such material
  EXPECT_EQ(doc.material_lookups, (std::vector<int>{6, 6}));
  Mv_Topology_Reinforcement by_name;
  EXPECT_EQ(by_name.material_id, -1);
  EXPECT_EQ(by_name.u, 0.0);
  // A bar made with its material takes that material's id, not the id passed with it,
  // and looks nothing up.
  Mv_Material_Reinforcement steel;
  steel.id = 3;
  const Mv_Topology_Reinforcement given(0.02, 0.04, 9, &steel);
  EXPECT_EQ(given.material_id, 3);
  EXPECT_EQ(given.material, &steel);
  EXPECT_EQ(doc.material_lookups, (std::vector<int>{6, 6}));
}

// ---------------------------------------------------------------------------------
// Plan geometry of walls

TEST(MvTopologyPlan, RectangleMidpointsAndExtent) {
  const std::unique_ptr<Mv_Topology_Wall> w(wall(1, 2, 0, 0));
  w->z0 = 1.5;
  const Mv_Quad3D r = get_plan_rectangle(w.get());
  // Order of the corners seen along the axis: end left, end right, start right, start left. The
  // sides lie half the thickness, 0.15, from the axis.
  const double corners[4][2] = {{4, 0.15}, {4, -0.15}, {0, -0.15}, {0, 0.15}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.corners[i].x, corners[i][0], 1e-12) << i;
    EXPECT_NEAR(r.corners[i].y, corners[i][1], 1e-12) << i;
    EXPECT_EQ(r.corners[i].z, 1.5);
    EXPECT_EQ(r.corners[i].tolerance, 0.01);
  }
  // Unlike the corners, the midpoints carry z = 0 and not the wall's level of 1.5.
  const Mv_Quad3D m = get_side_midpoints(w.get());
  EXPECT_NEAR(m.corners[0].x, 4.0, 1e-12);   // end
  EXPECT_NEAR(m.corners[1].y, -0.15, 1e-12);  // right
  EXPECT_NEAR(m.corners[2].x, 0.0, 1e-12);   // start
  EXPECT_NEAR(m.corners[3].y, 0.15, 1e-12);   // left
  EXPECT_EQ(m.corners[0].z, 0.0);
  EXPECT_NEAR(w->get_max_x(), 4.0, 1e-12);
  EXPECT_NEAR(w->get_min_x(), 0.0, 1e-12);
  EXPECT_NEAR(w->get_max_y(), 0.15, 1e-12);
  EXPECT_NEAR(w->get_min_y(), -0.15, 1e-12);
  // This wall ends at x = -199998, but the largest x comes back as -100000, the lowest value the
  // function gives here. The y extent is unaffected.
  const std::unique_ptr<Mv_Topology_Wall> far(wall(2, -200000, 0, 0));
  EXPECT_EQ(far->get_max_x(), -100000.0);
  EXPECT_EQ(far->get_min_y(), -0.15);

  Mv_RealRows table;
  // The table counts rows and columns from 1, with x, y and z in columns 1 to 3. Its rows are
  // turned by one against the corners of the rectangle.
  store_plan_rectangle(w.get(), table);
  ASSERT_EQ(table.GetSize(), 4);
  EXPECT_NEAR(table(1)(1), 4.0, 1e-12);  // row 1 holds P2
  EXPECT_NEAR(table(1)(2), -0.15, 1e-12);
  EXPECT_EQ(table(1)(3), 1.5);
  EXPECT_NEAR(table(4)(2), 0.15, 1e-12);  // row 4 holds P1

  // An object that is not a wall has no plan rectangle and yields zeros.
  Mv_Topology_Reinforcement bar;
  EXPECT_EQ(get_plan_rectangle(&bar).corners[2].x, 0.0);
}

TEST(MvTopologyPlan, CornerWallTouchesTheEnd) {
  Mv_ObjectList list;
  Mv_Topology_Wall* a = mv_list_append(list, wall(1, 2, 0, 0));
  Mv_Topology_Wall* b = mv_list_append(list, wall(2, 4, 2, 90));
  // The contact is named from the first argument's point of view: the same touching pair gives END
  // here and START when the arguments are swapped below.
  EXPECT_EQ(get_rectangles_contact(a, b, 0.1), MV_CONTACT_END);
  // The result is true only when both ends have a neighbour. Here it is false although the end
  // neighbour has been found and stored.
  EXPECT_FALSE(a->find_end_neighbours(&list, 0.1));
  EXPECT_EQ(a->end_neighbour_id, 2);
  EXPECT_EQ(a->start_neighbour_id, -1);
  b->z0 = 0.2;  // another level
  EXPECT_EQ(get_rectangles_contact(a, b, 0.1), MV_CONTACT_NONE);
  EXPECT_FALSE(a->find_end_neighbours(nullptr, 0.1));
  EXPECT_EQ(a->end_neighbour_id, 2);  // a null list changes nothing
  // The second wall's start (4, 0) lies on the first wall's right end region.
  b->z0 = 0.0;
  EXPECT_EQ(get_rectangles_contact(b, a, 0.1), MV_CONTACT_START);
}

// Turned walls: one whose end reaches into the other touches it there, the same one moved
// off by more than the probe does not, nor does a copy far away or on another level.
TEST(MvTopologyPlan, TurnedWallsTouchOnlyWhereTheEndReaches) {
  // The two directions are 90 degrees apart, so moving b along a's axis moves it square to its own
  // length.
  const double a_deg = 37.0, b_deg = 127.0, kDeg = 3.141592653589793 / 180.0;
  const std::unique_ptr<Mv_Topology_Wall> a(wall(1, 1.0, -2.0, a_deg, 6.0));
  const double ex = 1.0 + 3.0 * std::cos(a_deg * kDeg), ey = -2.0 + 3.0 * std::sin(a_deg * kDeg);
  // b's start lies 0.05 beyond a's end midpoint along b's axis.
  const double bx = ex + 1.95 * std::cos(b_deg * kDeg), by = ey + 1.95 * std::sin(b_deg * kDeg);
  const std::unique_ptr<Mv_Topology_Wall> b(wall(2, bx, by, b_deg));
  EXPECT_EQ(get_rectangles_contact(a.get(), b.get(), 0.1), MV_CONTACT_END);
  // b's near side then lies 0.5 - 0.15 = 0.35 from a's end, more than the probe of 0.1.
  const double off = 0.5;  // along a's axis, past b's half thickness and the probe
  b->xg = bx + off * std::cos(a_deg * kDeg);
  b->yg = by + off * std::sin(a_deg * kDeg);
  EXPECT_EQ(get_rectangles_contact(a.get(), b.get(), 0.1), MV_CONTACT_NONE);
  b->xg = bx + 100.0;
  b->yg = by;
  EXPECT_EQ(get_rectangles_contact(a.get(), b.get(), 0.1), MV_CONTACT_NONE);
  b->xg = bx;
  b->z0 = 3.0;
  EXPECT_EQ(get_rectangles_contact(a.get(), b.get(), 0.1), MV_CONTACT_NONE);
  b->z0 = 0.05;  // within the tolerance of a's level
  EXPECT_EQ(get_rectangles_contact(a.get(), b.get(), 0.1), MV_CONTACT_END);
}

TEST(MvTopologyPlan, CollinearNeighbourWins) {
  // Object at 0 degrees: a corner wall and a continuation at 180 degrees both touch its end.
  Mv_ObjectList list;
  Mv_Topology_Wall* a = mv_list_append(list, wall(1, 2, 0, 0));
  mv_list_append(list, wall(2, 4, 2, 90));
  mv_list_append(list, wall(3, 6, 0, 180));
  mv_list_append(list, wall(4, -2, 0, 0));
  // Wall 2 is met first, but wall 3 continues the axis beyond x = 4 and replaces it. Wall 4 ends
  // at x = 0, where this wall starts, so both ends are filled and the result is true.
  EXPECT_TRUE(a->find_end_neighbours(&list, 0.1));
  EXPECT_EQ(a->end_neighbour_id, 3);
  EXPECT_EQ(a->start_neighbour_id, 4);
  // Turned round, the object's end is at x = 0: the entry at 0 degrees (-180) is not
  // collinear, so the corner wall found first stays.
  Mv_ObjectList list2;
  Mv_Topology_Wall* c = mv_list_append(list2, wall(1, 2, 0, 180));
  mv_list_append(list2, wall(2, 0, 2, 90));
  mv_list_append(list2, wall(3, -2, 0, 0));
  c->find_end_neighbours(&list2, 0.1);
  EXPECT_EQ(c->end_neighbour_id, 2);
}

TEST(MvTopologyPlan, CornerOfTwoWalls) {
  const std::unique_ptr<Mv_Topology_Wall> a(wall(1, 0, 0, 0, 1.0));
  const std::unique_ptr<Mv_Topology_Wall> b(wall(2, 10, 20, 90, 1.0));
  const std::unique_ptr<Mv_Topology_Wall> c(wall(3, 0, 5, 5, 1.0));
  const std::unique_ptr<Mv_Topology_Wall> d(wall(4, 0, 5, 180, 1.0));
  // The starting value tells two kinds of refusal apart: an early one leaves the point at (7, 7),
  // while parallel axes overwrite it with (0, 0).
  Mv_Point2D out(7, 7);
  // The last argument is a least angle in degrees. Wall c is turned by 5, below the 10 asked for,
  // so no crossing is computed. Wall d, turned by 180, passes this test and fails later because
  // its axis is parallel.
  EXPECT_FALSE(a->get_corner_with(c.get(), out, 10));
  EXPECT_EQ(out.x, 7.0);
  EXPECT_FALSE(a->get_corner_with(nullptr, out, 10));
  EXPECT_TRUE(a->get_corner_with(b.get(), out, 10));  // the axes cross far outside both walls
  EXPECT_NEAR(out.x, 10.0, 1e-12);
  EXPECT_NEAR(out.y, 0.0, 1e-12);
  EXPECT_FALSE(a->get_corner_with(d.get(), out, 10));  // parallel axes
  EXPECT_EQ(out.x, 0.0);
  EXPECT_EQ(out.y, 0.0);
}

// The point sets the signs and the sizes stay: in-plane is positive when the point lies ahead of
// the wall's centre, out-of-plane when it lies to the left. A point on the axis counts as left.
// The sign is set outright, not multiplied, so -0.1 becomes 0.1 for a point ahead.
TEST(MvTopologyPlan, EccentricitySignsFollowTheCentroid) {
  const struct {
    double gx, gy;
    double in_plane, out_of_plane;
  } cases[] = {{5, 0, 0.1, 0.05},      // straight ahead
               {-1, 1, -0.1, 0.05},    // behind, to the left
               {1, -1, 0.1, -0.05},    // ahead, to the right
               {0, -2, 0.1, -0.05},    // right beside: the limit counts as ahead
               {-3, 0, -0.1, 0.05}};   // straight behind
  for (const auto& c : cases) {
    Mv_Topology_Wall w;
    w.in_plane_eccentricity = -0.1;
    w.out_of_plane_eccentricity = 0.05;
    const Mv_Point2D g(c.gx, c.gy);
    EXPECT_TRUE(w.orient_eccentricities(&g));
    EXPECT_EQ(w.in_plane_eccentricity, c.in_plane) << c.gx << " " << c.gy;
    EXPECT_EQ(w.out_of_plane_eccentricity, c.out_of_plane) << c.gx << " " << c.gy;
  }
  Mv_Topology_Wall w;
  EXPECT_FALSE(w.orient_eccentricities(nullptr));
}

TEST(MvTopologyPlan, CompositeWallTakesItsColumnsNeighbours) {
  TestDocument doc;
  // The composite wall, far from everything; its end column 10 has walls 20 and 21 at
  // its ends, which belong to the composite walls 30 and 31.
  Mv_Topology_Wall* composite = mv_list_append(doc.walls, wall(1, 100, 100, 0));
  composite->end_column_id = 10;
  mv_list_append(doc.walls, wall(10, 2, 0, 0));
  Mv_Topology_Wall* end_side = mv_list_append(doc.walls, wall(20, 4, 2, 90));
  // The list names the column itself first, and that id must not become the neighbour; the
  // composite wall 30 is expected instead.
  end_side->composite_wall_ids.Add(10);
  end_side->composite_wall_ids.Add(30);
  Mv_Topology_Wall* start_side = mv_list_append(doc.walls, wall(21, 0, 2, 90));
  start_side->composite_wall_ids.Add(31);
  // An empty list makes the direct search fail at both ends, which forces the way through the end
  // column and the document's walls.
  Mv_ObjectList none;
  EXPECT_TRUE(composite->find_connected_walls(&none, 0.1));
  EXPECT_EQ(composite->end_neighbour_id, 30);
  EXPECT_EQ(composite->start_neighbour_id, 31);
  // Without such a column there is nothing to fall back on.
  composite->end_column_id = 99;
  EXPECT_FALSE(composite->find_connected_walls(0.1));
  // Over the document's walls a wall with both neighbours needs no fallback.
  Mv_Topology_Wall* column = doc.find_wall(10);
  // Without a list the document's walls are searched. The column touches walls 20 and 21 directly
  // and gets their own ids, not those of the composite walls they belong to.
  EXPECT_TRUE(column->find_connected_walls(0.1));
  EXPECT_EQ(column->end_neighbour_id, 20);
  EXPECT_EQ(column->start_neighbour_id, 21);
}
