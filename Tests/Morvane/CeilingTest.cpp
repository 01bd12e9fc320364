// Ceilings: loading-area geometry, ceiling loads with their factors, point and line
// editing with conflict correction, the loading-area trace and the supporting walls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Project/MvCeiling.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {

// Numbers the vertices 0, 1, 2 ... in the order of the corners, and that order decides the sign of
// the area.
Mv_CeilingGeometryObject polygon(std::initializer_list<std::pair<double, double>> corners) {
  Mv_CeilingGeometryObject a;
  int id = 0;
  for (const auto& c : corners) {
    Mv_Point2D p(c.first, c.second);
    p.id = id++;
    a.add_vertex(p);
  }
  return a;
}

TEST(MvCeilingGeometry, AreaAndCentroid) {
  // The area carries the direction of the outline: counter-clockwise is negative and clockwise
  // positive. The centroid is the same for both directions.
  const struct {
    const char* name;
    Mv_CeilingGeometryObject area;
    double signed_area, cx, cy;
  } cases[] = {
      {"unit square counter-clockwise", polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), -1.0, 0.5, 0.5},
      {"unit square clockwise", polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 1.0, 0.5, 0.5},
      // Triangle with legs 2 and 2: area 2, centroid the mean of the corners.
      {"triangle at negative coordinates", polygon({{-2, -1}, {0, -1}, {-2, 1}}), -2.0, -4.0 / 3.0, -1.0 / 3.0},
      // 2 x 3 rectangle with a 1 x 1 notch at (1..2, 2..3): area 5,
      // cx = (6 x 1 - 1 x 1.5) / 5 = 0.9, cy = (6 x 1.5 - 1 x 2.5) / 5 = 1.3.
      {"notched rectangle", polygon({{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 3}, {0, 3}}), -5.0, 0.9, 1.3},
  };
  // Taken by copy, because the table is const and the computation writes the area and the centroid
  // into the object.
  for (auto c : cases) {
    EXPECT_NEAR(c.area.compute_area_and_centroid(), c.signed_area, 1e-12) << c.name;
    EXPECT_NEAR(c.area.area, c.signed_area, 1e-12) << c.name;
    EXPECT_NEAR(c.area.centroid.x, c.cx, 1e-12) << c.name;
    EXPECT_NEAR(c.area.centroid.y, c.cy, 1e-12) << c.name;
  }
  // The shift is undone: the vertices are as they were.
  Mv_CeilingGeometryObject triangle = polygon({{-2, -1}, {0, -1}, {-2, 1}});
  triangle.compute_area_and_centroid();
  EXPECT_EQ(triangle.vertex(0)->x, -2.0);
  EXPECT_EQ(triangle.vertex(2)->y, 1.0);
  // Without vertices the call returns 0 and leaves the stored area as it was, so the 7 survives.
  Mv_CeilingGeometryObject empty;
  empty.area = 7.0;
  EXPECT_EQ(empty.compute_area_and_centroid(), 0.0);
  EXPECT_EQ(empty.area, 7.0);
}

TEST(MvCeilingLoad, DefaultsCombinationsAndLog) {
  TestDocument doc;
  Mv_CeilingLoad load;
  EXPECT_STREQ(load.name, "Loading");
  EXPECT_EQ(load.id, -1);
  EXPECT_EQ(load.dead_load, 0.75);
  EXPECT_EQ(load.psi_2l, 0.8);
  // Pushover: 1.0 (0.75 + 1.5) + 0.6 x 0.8 x 2.5 + 1.0 x 0.2 x 0 = 3.45;
  // static: 1.35 (0.75 + 1.5) + 1.5 x 2.5 + 1.5 x 0.7 x 0 = 6.7875.
  EXPECT_NEAR(load.get_pushover_load(), 3.45, 1e-12);
  EXPECT_NEAR(load.get_static_load(), 6.7875, 1e-12);
  Mv_Topology_Ceiling* ceiling = mv_list_append(doc.ceilings, new Mv_Topology_Ceiling(3.0, 0.2));
  ceiling->id = 4;
  ceiling->name = "Floor 1";
  load.ceiling_id = 4;
  // Only factors that really change are logged. The first call finds every factor at its default
  // and writes nothing; after psi_2l is set to 0.5 the second writes one entry. Its text names the
  // ceiling found through ceiling_id, not the load.
  EXPECT_TRUE(load.set_default_factors(0));
  EXPECT_TRUE(doc.log.empty());
  load.psi_2l = 0.5;
  load.set_default_factors(0);
  ASSERT_EQ(doc.log.size(), 1u);
  EXPECT_EQ(doc.log[0], "Ceiling load: Floor 1: PushoverPsi_2L: 0.5 -> 0.8\n");
  EXPECT_EQ(load.psi_2l, 0.8);
  // The selection is not copied, but the link to the ceiling is.
  load.selected = 1;
  Mv_CeilingLoad copy(load);
  EXPECT_EQ(copy.selected, 0);
  EXPECT_EQ(copy.ceiling_id, 4);
}

TEST(MvCeilingLoad, OlderRecordsKeepTheConstructorValues) {
  TestDocument doc;
  // Builds the record as a file of version v holds it: one more value from version 20 on, seven
  // factors from 7 on and three more from 22 on. The order has to match what Serialize reads,
  // since the bytes carry no field names.
  auto bytes = [](int v) {
    // The class schema; ZKObject's was given with the general information.
    Bytes b = cat({u32(1), wtext("Roof"), i32(3), i32(9), f64(0.0)});
    if (v >= 20) b = cat({b, f64(0.1)});
    b = cat({b, f64s({2.0, 3.0})});
    if (v >= 7) b = cat({b, f64s({0.5, 1.1, 0.9, 0.95, 1.4, 1.6, 1.7})});
    if (v >= 22) b = cat({b, f64s({0.31, 0.32, 0.33})});
    return cat({b, f64(0.0)});
  };
  // These versions lie on both sides of the two limits: 19 has neither the dead load nor the last
  // three factors, 21 has the dead load only, and 22 has both. A value the record lacks keeps what
  // the constructor gave it, such as 0.75 for the dead load.
  for (int v : {19, 21, 22}) {
    Mv_CeilingLoad load;
    EXPECT_EQ(load_after_general_info(doc, v, bytes(v), [&](CArchive& ar) { load.Serialize(ar); }), kSentinel) << v;
    EXPECT_STREQ(load.name, "Roof");
    EXPECT_EQ(load.ceiling_id, 9);
    EXPECT_EQ(load.dead_load, v >= 20 ? 0.1 : 0.75) << v;
    EXPECT_EQ(load.live_load, 3.0);
    EXPECT_EQ(load.gamma_qs, 1.7);
    EXPECT_EQ(load.psi_2l, v >= 22 ? 0.31 : 0.8) << v;
    EXPECT_EQ(load.psi_0s, v >= 22 ? 0.33 : 0.7) << v;
  }
}

// A document that answers the Yes/No questions as told.
class AnsweringDocument : public TestDocument {
 public:
  // Can be changed between two calls, so one test can go through both answers.
  int answer = MV_IDYES;
  int show_message_box(const CString& text, int style) override {
    // The base class still records the question, so the tests can count the messages whatever the
    // answer is.
    TestDocument::show_message_box(text, style);
    return answer;
  }
};

Mv_Point2D pt(double x, double y) { return Mv_Point2D(x, y); }

TEST(MvCeilingEditing, PointsMergeWithinTheTolerance) {
  TestDocument doc;
  Mv_Topology_Ceiling c(0.0, 0.15);
  EXPECT_EQ(c.find_or_add_point(pt(0, 0))->id, 0);
  const struct {
    double x, y;
    // An offset of 0.0042 in both directions is about 0.0059 away and still merges, while 0.006
    // along one axis gives a new point.
    bool merges;
  } cases[] = {{0.004, 0.0, true}, {0.006, 0.0, false}, {0.0042, 0.0042, true}};
  for (const auto& k : cases) {
    // Each case works on its own copy, so a point added by one case cannot catch the point of the
    // next.
    Mv_Topology_Ceiling d = c;
    Mv_Point2D* p = d.find_or_add_point(pt(k.x, k.y));
    EXPECT_EQ(p->id == 0, k.merges) << k.x << " " << k.y;
    EXPECT_EQ(d.points.GetSize(), k.merges ? 1 : 2);
  }
  EXPECT_EQ(c.find_or_add_point(pt(1, 0))->id, 1);
  // After reading, the counter is 0 and starts after the largest id.
  Mv_Topology_Ceiling read;
  // These points go into the list directly, past find_or_add_point, which is how they stand after
  // reading a file. The largest id is 4, so the next new point must get 5.
  for (int i = 0; i < 5; ++i) {
    Mv_Point2D* p = mv_list_append(read.points, new Mv_Point2D(i, 0));
    p->id = i;
  }
  EXPECT_EQ(read.find_or_add_point(pt(9, 9))->id, 5);
}

TEST(MvCeilingEditing, InsertNextLineAndRemovePoint) {
  AnsweringDocument doc;
  Mv_Topology_Ceiling c;
  c.add_line_between(pt(0, 0), pt(1, 0));
  c.add_line_between(pt(1, 0), pt(1, 1));
  ASSERT_EQ(c.points.GetSize(), 3);
  // Points 0 and 2 are the open ends of the polyline, each with a single line, and the new line
  // joins them. After that no end is open and the next call returns null.
  Mv_Line2D* l = c.insert_next_line();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->start.id, 0);
  EXPECT_EQ(l->end.id, 2);
  EXPECT_EQ(l->id, 2);
  EXPECT_EQ(c.insert_next_line(), nullptr);
  // The second point lies within the tolerance of point 0 and merges with it, so both ends would
  // be the same point.
  EXPECT_EQ(c.add_line_between(pt(0, 0), pt(0.001, 0)), nullptr);  // no length
  // Point 1 ends two lines: one question; No keeps everything.
  doc.answer = MV_IDNO;
  EXPECT_FALSE(c.remove_point(1));
  EXPECT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(c.lines.GetSize(), 3);
  doc.answer = MV_IDYES;
  // Two of the three lines end at point 1 and go with it; the line between points 0 and 2 stays.
  EXPECT_TRUE(c.remove_point(1));
  EXPECT_EQ(doc.messages.size(), 2u);
  EXPECT_EQ(c.points.GetSize(), 2);
  EXPECT_EQ(c.lines.GetSize(), 1);
  EXPECT_FALSE(c.remove_point(5));
}

TEST(MvCeilingEditing, ConflictsAndTheirCorrection) {
  TestDocument doc;
  {
    Mv_Topology_Ceiling c;
    c.add_line_between(pt(0, 0), pt(2, 0));
    c.find_or_add_point(pt(1, 0.005));  // 0.005 off the middle, tolerance 0.01
    // With false the conflicts are only marked, on the line as well as on the point; with true the
    // lines are changed.
    EXPECT_TRUE(c.resolve_line_conflicts(false));
    EXPECT_EQ(c.line_at(0)->marked, 1);
    EXPECT_EQ(c.point_at(2)->in_conflict, 1);
    c.resolve_line_conflicts(true);
    ASSERT_EQ(c.lines.GetSize(), 2);  // split at the point
    // Both pieces end at the inserted point 2, so the second one runs back from the old end of the
    // line.
    EXPECT_EQ(c.line_at(0)->end.id, 2);
    EXPECT_EQ(c.line_at(1)->end.id, 2);
  }
  {
    Mv_Topology_Ceiling c;
    c.add_line_between(pt(0, 0), pt(2, 2));
    c.add_line_between(pt(0, 2), pt(2, 0));
    Mv_Point2D x;
    EXPECT_EQ(c.intersect_lines(*c.line_at(0), *c.line_at(1), x), 1);
    EXPECT_DOUBLE_EQ(x.x, 1.0);
    EXPECT_DOUBLE_EQ(x.y, 1.0);
    // The crossing becomes point 4, after the corners 0 to 3. Each of the two lines is cut there,
    // which makes four lines that all end at point 4.
    c.resolve_line_conflicts(true);
    EXPECT_EQ(c.lines.GetSize(), 4);
    EXPECT_EQ(c.points.GetSize(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.line_at(i)->end.id, 4) << i;
  }
  {
    // A shared end is no crossing; collinear overlapping lines are; touching ones not.
    Mv_Topology_Ceiling c;
    c.add_line_between(pt(0, 0), pt(1, 0));
    c.add_line_between(pt(1, 0), pt(1, 1));
    c.add_line_between(pt(3, 0), pt(5, 0));
    c.add_line_between(pt(4, 0), pt(6, 0));
    c.add_line_between(pt(6, 0), pt(7, 0));
    Mv_Point2D x;
    // The result is 1 for a crossing, 0 for none and -1 for collinear lines that overlap. The
    // overlap is found in either order of the arguments, and lines that merely meet at (6, 0) give
    // 0.
    EXPECT_EQ(c.intersect_lines(*c.line_at(0), *c.line_at(1), x), 0);
    EXPECT_EQ(c.intersect_lines(*c.line_at(2), *c.line_at(3), x), -1);
    EXPECT_EQ(c.intersect_lines(*c.line_at(3), *c.line_at(2), x), -1);
    EXPECT_EQ(c.intersect_lines(*c.line_at(3), *c.line_at(4), x), 0);
  }
}

// The points and lines of a closed polyline.
void add_polyline(Mv_Topology_Ceiling& c, std::initializer_list<std::pair<double, double>> corners, bool close) {
  std::vector<Mv_Point2D> p;
  for (const auto& k : corners) p.push_back(pt(k.first, k.second));
  // Neighbouring lines share their corner because add_line_between merges equal points. The test
  // is written as i + 1 < size, since size - 1 would wrap round for an empty list.
  for (size_t i = 0; i + 1 < p.size(); ++i) c.add_line_between(p[i], p[i + 1]);
  if (close) c.add_line_between(p.back(), p.front());
}

TEST(MvCeilingAreas, UnitSquare) {
  TestDocument doc;
  Mv_Topology_Ceiling c(3.0, 0.2);
  add_polyline(c, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  EXPECT_EQ(c.build_loading_areas(), 1);
  // The outline starts at the corner entered last and runs counter-clockwise, and its points take
  // the ceiling's level as z.
  const double outline[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  ASSERT_EQ(c.outline.GetSize(), 4);
  for (int i = 0; i < 4; ++i) {
    const Mv_Point3D* o = mv_list_at<Mv_Point3D>(c.outline, i);
    EXPECT_EQ(o->x, outline[i][0]) << i;
    EXPECT_EQ(o->y, outline[i][1]) << i;
    EXPECT_EQ(o->z, 3.0);
  }
  EXPECT_DOUBLE_EQ(c.area_at(0)->area, 1.0);
  c.compute_area_and_centroid();
  EXPECT_DOUBLE_EQ(c.area, 1.0);
  EXPECT_DOUBLE_EQ(c.centroid.x, 0.5);
  EXPECT_DOUBLE_EQ(c.centroid.y, 0.5);
  EXPECT_TRUE(c.check_loading_areas());
  // With a diagonal: two triangles, the outline still the square.
  c.add_line_between(pt(0, 0), pt(1, 1));
  // Building again replaces the earlier areas, so there are two and not three. The diagonal is an
  // inner line and adds nothing to the outline.
  EXPECT_EQ(c.build_loading_areas(), 2);
  EXPECT_DOUBLE_EQ(c.area_at(0)->area, 0.5);
  EXPECT_DOUBLE_EQ(c.area_at(1)->area, 0.5);
  EXPECT_EQ(c.outline.GetSize(), 4);
  EXPECT_TRUE(doc.messages.empty());
}

TEST(MvCeilingAreas, SquareWithAnOpening) {
  TestDocument doc;
  Mv_Topology_Ceiling c;
  add_polyline(c, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, true);
  add_polyline(c, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, true);
  // Copied before the joining lines are added, so the same two squares can be checked without them
  // below.
  Mv_Topology_Ceiling unjoined = c;
  // The outer corners have the ids 0 to 3 and the inner ones 4 to 7. Joining them in pairs cuts
  // the ring into four areas; with the inner square that makes five.
  for (auto [a, b] : {std::pair{0, 4}, {1, 5}, {2, 6}, {3, 7}}) c.add_line_between(*c.point_at(a), *c.point_at(b));
  // The point lies in the inner square and turns that area into the opening, which is then left
  // out of the total area.
  c.find_or_add_hole_point(pt(1.5, 1.5));
  EXPECT_EQ(c.build_loading_areas(), 5);
  int holes = 0;
  for (int i = 0; i < 5; ++i) holes += c.area_at(i)->is_hole;
  EXPECT_EQ(holes, 1);
  EXPECT_TRUE(c.check_loading_areas());
  c.compute_area_and_centroid();
  EXPECT_NEAR(c.area, 8.0, 1e-12);  // 9 - 1
  EXPECT_NEAR(c.centroid.x, 1.5, 1e-12);
  // Without the joining lines the small square lies inside the big one.
  EXPECT_EQ(unjoined.build_loading_areas(), 2);
  // The inner area is still built, but the check refuses an area that lies inside another and
  // marks its vertex as in conflict.
  EXPECT_FALSE(unjoined.check_loading_areas());
  EXPECT_EQ(unjoined.point_at(4)->in_conflict, 1);
  EXPECT_TRUE(doc.messages.empty());
}

TEST(MvCeilingAreas, OpenPolylineFailsAndNoLinesBuildNothing) {
  TestDocument doc;
  Mv_Topology_Ceiling c;
  // A ceiling without lines is simply empty and gives no message; an open polyline also gives 0
  // areas but is reported.
  EXPECT_EQ(c.build_loading_areas(), 0);
  EXPECT_TRUE(doc.messages.empty());
  add_polyline(c, {{0, 0}, {1, 0}, {1, 1}}, false);
  EXPECT_EQ(c.build_loading_areas(), 0);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first, "Ceiling model control failed!");
  // A polygon of one vertex contains nothing, not even that vertex.
  EXPECT_FALSE(Mv_Topology_Ceiling::is_point_in_polygon(pt(0, 0), polygon({{0, 0}}).vertices));
}

class InfillDocument : public TestDocument {
 public:
  // Lets a single material number count as infill, so a case chooses it just by its material.
  bool is_infilled_masonry(int material_id) override { return material_id == 77; }
};

TEST(MvCeilingAreas, SupportingWalls) {
  InfillDocument doc;
  const struct {
    const char* name;
    double level;
    int material;
    bool supported;
  } cases[] = {{"top 0.05 below", 3.05, 1, true}, {"top 0.1 below", 3.1, 1, false}, {"infilled", 3.0, 77, false}};
  for (const auto& k : cases) {
    doc.messages.clear();
    Mv_Topology_Ceiling c(k.level, 0.2);
    c.name = "Floor 2";
    add_polyline(c, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    ASSERT_EQ(c.build_loading_areas(), 1);
    Mv_ObjectList walls;
    Mv_Topology_Wall* w = mv_list_append(walls, new Mv_Topology_Wall);
    // The wall's centre lies well inside the 4 x 4 area, so its place in plan never decides a
    // case.
    w->xg = 2.0;
    w->yg = 1.0;
    w->z0 = 0.0;
    w->height = 3.0;
    w->length = 2.0;
    w->material_id = k.material;
    EXPECT_EQ(c.assign_supporting_walls(walls), k.supported) << k.name;
    // A wall that carries an area is given that area's id; otherwise it keeps -1.
    EXPECT_EQ(w->loading_area_id, k.supported ? c.area_at(0)->id : -1) << k.name;
    if (!k.supported) {
      ASSERT_EQ(doc.messages.size(), 1u);
      // The area's vertices (0, 1), (4, 4)... by id, last first.
      std::string ids;
      const Mv_CeilingGeometryObject* a = c.area_at(0);
      for (int i = a->vertex_count() - 1; i >= 0; --i)
        ids += (ids.empty() ? "" : ", ") + std::to_string(a->vertex(i)->id);
      EXPECT_EQ(doc.messages[0].first, "In floor Floor 2, at least one loading area has no support. (" + ids + ")");
      EXPECT_EQ(doc.messages[0].second, MV_MB_EXCLAMATION);
    }
  }
}

TEST(MvCeilingFile, RoundTripAndVersion9Rebuild) {
  TestDocument doc;
  Mv_Topology_Ceiling c(2.8, 0.18);
  c.name = "Floor";
  c.ceiling_load_id = 3;
  c.rc_ring_material_id = 12;
  c.conflict_tolerance = 0.02;
  add_polyline(c, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, true);
  // The point lies in the only area and makes it an opening, so the computed area is 0 and not 2.
  c.find_or_add_hole_point(pt(0.5, 0.5));
  c.build_loading_areas();
  c.compute_area_and_centroid();
  Mv_Topology_Ceiling read;
  zk_test::load(zk_test::store(c), read);
  EXPECT_STREQ(read.name, "Floor");
  EXPECT_EQ(read.level, 2.8);
  EXPECT_EQ(read.height, 0.18);
  EXPECT_EQ(read.ceiling_load_id, 3);
  EXPECT_EQ(read.rc_ring_material_id, 12);
  EXPECT_EQ(read.conflict_tolerance, 0.02);
  EXPECT_EQ(read.points.GetSize(), 4);
  EXPECT_EQ(read.lines.GetSize(), 4);
  EXPECT_EQ(read.holes.GetSize(), 1);
  EXPECT_EQ(read.loading_areas.GetSize(), 1);
  EXPECT_EQ(read.area, 0.0);  // the only area is the opening
  // The ids go on after the largest one read, 3, so a new point cannot take an id that is in use.
  EXPECT_EQ(read.find_or_add_point(pt(5, 5))->id, 4);
}

}  // namespace
