// Structured-meshing requests through VMESH_GENERATE: the mapped sides, interval records
// and counts of a box and an L-shape, and requests that cannot be honoured dropped with
// their numbered warnings; the count spreading and record release of composed curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshBlockFixture.h"
#include "VmeshRunEndProbe.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateStrings.h"

namespace {

class VmeshStructuredRequestTest : public zk_test::VmeshBlockTest {
 protected:
  bool warned(const std::string& text) const { return shown().find(text) != std::string::npos; }
  // One block whose check runs at the end of its run, while the interval records it
  // built still stand (the teardown frees them).
  zk_test::Raised block_at_end(const std::string& statements, const std::function<void()>& check,
                               const char* options = "") {
    zk_test::VmeshRunEndProbe probe(check);
    const zk_test::Raised r = block(statements, options);
    EXPECT_EQ(probe.runs(), 1) << r.text << shown();
    return r;
  }
  // One block and the interval records its run built.
  zk_test::Raised block_records(const std::string& statements, std::set<std::set<int>>& built,
                                const char* options = "") {
    return block_at_end(statements, [&] { built = records(); }, options);
  }
  static vmesh_curve_rec* curve(int id) { return vmesh_get_curve_by_id(id); }
  // The curves of every interval record, each as a sorted set of ids.
  static std::set<std::set<int>> records() {
    std::set<std::set<int>> out;
    for (vmesh_list_rec* n = vmesh_requests.intervals; n != nullptr; n = n->next) {
      std::set<int> ids;
      for (vmesh_list_rec* m = static_cast<vmesh_interval_rec*>(n->item)->curves; m != nullptr; m = m->next)
        ids.insert(static_cast<vmesh_curve_rec*>(m->item)->id);
      out.insert(ids);
    }
    return out;
  }
  static std::vector<int> assigned(std::initializer_list<int> ids) {
    std::vector<int> out;
    for (int id : ids) out.push_back(curve(id)->assigned_count);
    return out;
  }
};

// The unit cube: vertices 1-8, x-edges 1 3 5 7, y-edges 2 4 6 8, z-edges 9-12, faces 1
// (z = 0), 2 (z = 1), 3 (y = 0), 4 (y = 1), 5 (x = 0), 6 (x = 1).
const std::string kBoxVertices =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n";
std::string box(const std::string& curve_extra = "", const std::string& map = " MAP YES") {
  return kBoxVertices + "CURVE 1 VERTEX 1 2" + curve_extra +
         "\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
         "SURFACE 1 CURVE 1 4 3 2" + map + "\nSURFACE 2 CURVE 5 8 7 6" + map + "\nSURFACE 3 CURVE 1 9 5 10" + map +
         "\nSURFACE 4 CURVE 3 12 7 11" + map + "\nSURFACE 5 CURVE 4 9 8 12" + map + "\nSURFACE 6 CURVE 2 10 6 11" +
         map + "\n";
}
// The model with clauses added to the statement that starts with head.
std::string with(std::string model, const std::string& head, const std::string& clauses) {
  return model.insert(model.find(head + "\n") + head.size(), clauses);
}
// Its elements go to the blocks' group 1 (pyramids need a group of their own).
const std::string kWalls = "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 ELEMGROUP 1 1 1 1";

// An L in the plane z = 0 of three unit squares: A [0,1]x[0,1], B [1,2]x[0,1] and
// C [0,1]x[1,2]; horizontal curves 1-5, vertical curves 6-10.
const std::string kLShape =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 2 0 0\nVERTEX 4 XYZ 0 1 0\nVERTEX 5 XYZ 1 1 0\n"
    "VERTEX 6 XYZ 2 1 0\nVERTEX 7 XYZ 0 2 0\nVERTEX 8 XYZ 1 2 0\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 5\nCURVE 4 VERTEX 5 6\nCURVE 5 VERTEX 7 8\n"
    "CURVE 6 VERTEX 1 4\nCURVE 7 VERTEX 2 5\nCURVE 8 VERTEX 3 6\nCURVE 9 VERTEX 4 7\nCURVE 10 VERTEX 5 8\n";
std::string lshape(const std::string& a = " MAP YES", const std::string& b = " MAP YES",
                   const std::string& c = " MAP YES") {
  return kLShape + "SURFACE 1 CURVE 1 6 3 7" + a + "\nSURFACE 2 CURVE 2 7 4 8" + b + "\nSURFACE 3 CURVE 3 9 5 10" +
         c + "\n";
}

// The L with a strip D [0,2]x[-1,0] below A and B: its top side, curve 20, is the
// physical curve that curves 1 and 2 are fixed to, so it is composed of them.
std::string strip(bool with_b = true) {
  std::string l = kLShape;
  l.erase(0, l.find("VERTEX 4 XYZ"));
  l = with(l, "CURVE 1 VERTEX 1 2", " FIXED CURVE 20");
  l = with(l, "CURVE 2 VERTEX 2 3", " FIXED CURVE 20");
  if (!with_b) l.erase(l.find("CURVE 2 VERTEX"), l.find("CURVE 3 VERTEX") - l.find("CURVE 2 VERTEX"));
  return "VERTEX 1 XYZ 0 0 0\nVERTEX 3 XYZ 2 0 0\nVERTEX 11 XYZ 0 -1 0\nVERTEX 13 XYZ 2 -1 0\n"
         "CURVE 20 VERTEX 1 3\nVERTEX 2 FIXED CURVE 20 T 0.5\n" + l +
         "CURVE 21 VERTEX 11 13\nCURVE 22 VERTEX 11 1\nCURVE 23 VERTEX 13 3\n"
         "SURFACE 4 CURVE 21 22 20 23 MAP YES\nSURFACE 1 CURVE 1 6 3 7 MAP YES\n" +
         (with_b ? "SURFACE 2 CURVE 2 7 4 8 MAP YES\n" : "") + "SURFACE 3 CURVE 3 9 5 10 MAP YES\n";
}

TEST_F(VmeshStructuredRequestTest, MappedBoxTiesParallelEdgesInThreeRecords) {
  const zk_test::Raised r = block_at_end(box(), [] {
    EXPECT_EQ(records(), (std::set<std::set<int>>{{1, 3, 5, 7}, {2, 4, 6, 8}, {9, 10, 11, 12}}));
    // The slots hold side A, its opposite, then the other two; every edge is a side twice.
    const vmesh_surface_rec* s = vmesh_get_surface_by_id(3);
    ASSERT_EQ(s->mapped, 1);
    EXPECT_EQ(vmesh_get_surface_map_side(s, 0), curve(1));
    EXPECT_EQ(vmesh_get_surface_map_side(s, 1), curve(5));
    EXPECT_EQ(vmesh_get_surface_map_side(s, 2), curve(9));
    EXPECT_EQ(vmesh_get_surface_map_side(s, 3), curve(10));
    for (int id = 1; id <= 12; ++id) {
      EXPECT_EQ(curve(id)->mapped_side_uses, 2) << id;
      // Every face is mapped, so no curve is free of its record.
      EXPECT_EQ(curve(id)->free_side, 0) << id;
      EXPECT_NE(curve(id)->interval, nullptr) << id;
    }
  });
  ASSERT_EQ(r.number, -1) << r.text << shown();
  // A model without structured requests runs every pass quietly.
  ASSERT_EQ(block_at_end(box("", ""), [] { EXPECT_TRUE(records().empty()); }).number, -1) << shown();
  EXPECT_FALSE(warned("Warning")) << shown();
}

TEST_F(VmeshStructuredRequestTest, PrescribedCountsSettleTheirRecord) {
  struct Case {
    const char* what;
    std::string model;
    std::vector<int> x_edges;  // assigned counts of curves 1 3 5 7
    const char* warning;       // expected, or null
  };
  const Case cases[] = {
      {"one count for all", box(" COUNT 4"), {4, 4, 4, 4}, nullptr},
      {"the larger of two", with(box(" COUNT 4"), "CURVE 3 VERTEX 4 3", " COUNT 6"),
       {6, 6, 6, 6}, "Prescribed number of edges on curve 1 modified from 4 to 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(assigned({1, 3, 5, 7}), c.x_edges);
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    // The other directions stay with the size field, equal within their record.
    const std::vector<int> y = assigned({2, 4, 6, 8});
    EXPECT_GE(y[0], 1);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [&](int n) { return n == y[0]; }));
  }
}

TEST_F(VmeshStructuredRequestTest, LShapeRecordsFollowTheSquaresItCrosses) {
  // Across A and C the horizontal curves share one record; B's are its own. The vertical
  // ones of A and B share one, C's another.
  const zk_test::Raised r = block_at_end(with(lshape(), "CURVE 6 VERTEX 1 4", " COUNT 3"), [] {
    EXPECT_EQ(records(), (std::set<std::set<int>>{{1, 3, 5}, {2, 4}, {6, 7, 8}, {9, 10}}));
  });
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(assigned({6, 7, 8}), (std::vector<int>{3, 3, 3}));
  // Each square's slots: side A (the first boundary curve), its opposite, the other two.
  const vmesh_surface_rec* b = vmesh_get_surface_by_id(2);
  EXPECT_EQ(vmesh_get_surface_map_side(b, 0), curve(2));
  EXPECT_EQ(vmesh_get_surface_map_side(b, 1), curve(4));
  // Curve 3 is a side of A and of C, curve 7 of A and of B, curve 1 of A alone.
  EXPECT_EQ(curve(3)->mapped_side_uses, 2);
  EXPECT_EQ(curve(7)->mapped_side_uses, 2);
  EXPECT_EQ(curve(1)->mapped_side_uses, 1);

  // With C meshed freely its curves 5, 9 and 10 leave the records, curve 3 stays tied
  // through A but is now free on its other side.
  const auto c_free = [] {
    EXPECT_EQ(records(), (std::set<std::set<int>>{{1, 3}, {2, 4}, {6, 7, 8}}));
    EXPECT_NE(curve(3)->interval, nullptr);
    EXPECT_EQ(curve(9)->interval, nullptr);
  };
  ASSERT_EQ(block_at_end(lshape(" MAP YES", " MAP YES", ""), c_free).number, -1) << shown();
  EXPECT_EQ(curve(3)->free_side, 1);
  EXPECT_EQ(curve(1)->free_side, 0);
}

TEST_F(VmeshStructuredRequestTest, RequestsThatCannotHoldAreDroppedWithTheirWarnings) {
  struct Case {
    const char* what;
    std::string model;
    const char* warning;
  };
  const std::string fixed_vertex = "VERTEX 20 FIXED SURFACE 1 UV 0.5 0.5\n";
  const Case cases[] = {
      {"diagonal with a fixed vertex", box("", " MAP YES DIAGONAL POSITIVE") + fixed_vertex,
       "Diagonal requests on surface 1 ignored due to fixed vertex 20"},
      {"diagonal in a hexa-mapped region",
       box("", " MAP YES DIAGONAL NEGATIVE") + kWalls + " HEXA MAP YES",
       "Diagonal requests on surface 1 ignored due to hexa mapping request in region 1"},
      {"fixed curve in a mapped surface",
       box() + "VERTEX 20 FIXED SURFACE 1 UV 0.2 0.2\nVERTEX 21 FIXED SURFACE 1 UV 0.7 0.2\n"
               "CURVE 20 VERTEX 20 21 FIXED SURFACE 1",
       "Quad mapping request on surface 1 ignored due to the fixed curve 20"},
      {"equidistant without mapping", box("", " EQUIDISTANT"), "Equidistant request on unstructured surface 1 ignored"},
      {"count on a curve fixed inside a region",
       box() + "VERTEX 9 XYZ 0.5 0.5 0.5\nVERTEX 10 XYZ 0.25 0.5 0.5\nCURVE 13 VERTEX 9 10 COUNT 5\n" + kWalls +
           " FIXED CURVE 13",
       "Prescribed number of edges on curve 13 ignored"},
      {"duplicated curves of different length",
       box() + "VERTEX 9 XYZ 3 0 0\nVERTEX 10 XYZ 5 0 0\nCURVE 13 VERTEX 9 10 DUPLICATE 1",
       "Duplication between curves 1 and 13 ignored due to incompatibility"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_TRUE(warned(c.warning)) << shown();
  }
  // What was dropped stays dropped for the passes after it.
  block(box() + "VERTEX 20 FIXED SURFACE 1 UV 0.2 0.2\nVERTEX 21 FIXED SURFACE 1 UV 0.7 0.2\n"
                "CURVE 20 VERTEX 20 21 FIXED SURFACE 1");
  EXPECT_EQ(vmesh_get_surface_by_id(1)->mapped, 0);
  EXPECT_EQ(curve(1)->mapped_side_uses, 1);
  EXPECT_EQ(curve(1)->free_side, 1);
  block(box() + "VERTEX 9 XYZ 3 0 0\nVERTEX 10 XYZ 5 0 0\nCURVE 13 VERTEX 9 10 DUPLICATE 1");
  EXPECT_EQ(curve(13)->duplicates, nullptr);
  EXPECT_EQ(curve(1)->duplicates, nullptr);
}

// Face 6 meshed freely leaves the y-edges 2, 6 and the z-edges 10, 11 free, so their
// records meet the size field: uniform 0.25, four elements along each unit edge.
TEST_F(VmeshStructuredRequestTest, MeshTransitionReconcilesCountsWithTheSizeField) {
  struct Case {
    const char* what;
    const char* count;  // on curve 2
    int y_edges;
    bool refined;
    const char* warning;  // besides the refinement, or null
  };
  const Case cases[] = {
      {"too coarse: raised to 4 / 1.5 + 1", " COUNT 1", 3, false,
       "Prescribed number of edges on curve 2 modified from 1 to 3"},
      {"within the factors", " COUNT 5", 5, false, nullptr},
      {"too fine: the octree is refined", " COUNT 20", 20, true, nullptr},
  };
  std::string free_face = box();
  free_face = with(free_face.erase(free_face.find(" MAP YES", free_face.find("SURFACE 6")), 8), "CURVE 2 VERTEX 2 3", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(with(free_face, "CURVE 2 VERTEX 2 3", c.count), "-u 0.25");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(assigned({2, 4, 6, 8}), std::vector<int>(4, c.y_edges));
    EXPECT_EQ(curve(2)->free_side, 1);
    EXPECT_EQ(curve(4)->free_side, 0);
    EXPECT_EQ(warned("Octree refined due to the mesh transition"), c.refined) << shown();
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    if (c.refined) {
      // The finer field at the ends of curve 2 reaches the z-edges 10 and 11 as well,
      // whose record is raised to it.
      EXPECT_GT(curve(10)->assigned_count, 4);
    } else {
      // Without any count the z-edges take the estimate.
      EXPECT_EQ(assigned({9, 10, 11, 12}), std::vector<int>(4, 4));
      EXPECT_FLOAT_EQ(curve(10)->estimated_count, 4.0f);
    }
  }
}

TEST_F(VmeshStructuredRequestTest, ComposedSideCarriesTheSumOfItsComponents) {
  const auto summed = [] {
    std::vector<int> parts;
    for (vmesh_list_rec* n = curve(20)->components; n != nullptr; n = n->next)
      parts.push_back(static_cast<vmesh_curve_rec*>(n->item)->id);
    EXPECT_EQ(parts, (std::vector<int>{1, 2}));
    EXPECT_EQ(curve(1)->component_flag, 1);
    EXPECT_EQ(curve(2)->component_flag, 1);
    EXPECT_EQ(curve(21)->component_flag, 0);
    EXPECT_EQ(records(), (std::set<std::set<int>>{{20, 21}, {1, 3, 5}, {2, 4}, {22, 23}, {6, 7, 8}, {9, 10}}));
  };
  const zk_test::Raised r = block_at_end(with(strip(), "CURVE 21 VERTEX 11 13", " COUNT 5"), summed, "-u 0.25");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  // Four edges on each component: the opposite side's 5 is raised to their sum.
  EXPECT_EQ(assigned({1, 2, 20, 21}), (std::vector<int>{4, 4, 8, 8}));
  EXPECT_TRUE(warned("Prescribed number of edges on curve 21 modified from 5 to 8")) << shown();

  // Raised above the sum, the composed count spreads over the components and their
  // records. A record holding the composed curve and one of its own components would
  // then map the component onto itself: the component is withdrawn with the entities it
  // bounds (checked on the records the run built, before its teardown frees them).
  const auto recursion = [] {
    EXPECT_EQ(assigned({1, 2, 20, 21}), (std::vector<int>{5, 5, 10, 10}));
    EXPECT_EQ(assigned({3, 5, 4}), (std::vector<int>{5, 5, 5}));
    vmesh_interval_rec* R = curve(20)->interval;
    ASSERT_NE(R, nullptr);
    ASSERT_NE(curve(1)->interval, nullptr);
    vmesh_remove_item_list(&curve(1)->interval->curves, curve(1));
    curve(1)->interval = R;
    vmesh_add_item_to_head(&R->curves, curve(1));
    EXPECT_EQ(vmesh_check_interval_map_recursion(R), 0);
    EXPECT_EQ(curve(1)->interval, nullptr);
    EXPECT_EQ(vmesh_get_surface_by_id(1)->mapped, 0);
    EXPECT_EQ(vmesh_get_surface_by_id(4)->mapped, 0);
    EXPECT_EQ(vmesh_get_surface_by_id(3)->mapped, 1);
    // Face 4's sides left their record, which dissolved; curve 3 still bounds C.
    EXPECT_EQ(curve(20)->interval, nullptr);
    EXPECT_EQ(curve(21)->interval, nullptr);
    EXPECT_NE(curve(3)->interval, nullptr);
  };
  ASSERT_EQ(block_at_end(with(strip(), "CURVE 21 VERTEX 11 13", " COUNT 10"), recursion, "-u 0.25").number, -1)
      << shown();
  EXPECT_TRUE(warned("Quad and hexa mapping requests on entities bounded by curve 1 are ignored due to the interval "
                     "map recursion"))
      << shown();

  // Without B and its bottom curve 2 the chain breaks: curve 1 ends at a fixed vertex
  // of the mapped side 20.
  const auto broken = [] { EXPECT_EQ(curve(21)->interval, nullptr); };
  ASSERT_EQ(block_at_end(strip(false), broken).number, -1) << shown();
  EXPECT_EQ(curve(20)->components, nullptr);
  EXPECT_TRUE(warned("Quad mapping request on surface 4 ignored due to the overlapping of curves 20 and 1\n"
                     "Consider making chain of subcurves on curve 20"))
      << shown();
  EXPECT_EQ(vmesh_get_surface_by_id(4)->mapped, 0);

  // A composed curve cannot be duplicated.
  const zk_test::Raised dup = block(strip() +
                                    "VERTEX 31 XYZ 0 -2 0\nVERTEX 33 XYZ 2 -2 0\nCURVE 30 VERTEX 31 33 DUPLICATE 20\n"
                                    "VERTEX 32 FIXED CURVE 30 T 0.5\n");
  EXPECT_EQ(dup.number, 3576) << dup.text << shown();
  EXPECT_NE(dup.text.find("Composed curve (20) cannot be duplicated"), std::string::npos) << dup.text;
}

// The box as a region extruded from face 1 to face 2 along the z-edges 9-12.
TEST_F(VmeshStructuredRequestTest, ExtrusionSpansAndLateralRecords) {
  struct Case {
    const char* what;
    std::string z_edge;  // clauses of curve 9
    int spans;
  };
  const Case cases[] = {
      {"straight lateral curves", "", 1},
      {"a lateral curve in two spans", " DEGREE 2 SPANS 2\nPOLYGON 1 XYZ 0 0 0.25\nPOLYGON 2 XYZ 0 0 0.75", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(with(box(), "CURVE 9 VERTEX 1 5", c.z_edge) + kWalls);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    g->base_kind = 2, g->base = vmesh_get_surface_by_id(1), g->top = vmesh_get_surface_by_id(2);
    EXPECT_EQ(vmesh_get_surface_extrusion_span_count(g), c.spans);
  }
  // Lateral curves in records of their own join the reference curve's record.
  const auto merged = [] {
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    g->extrude = 1, g->base_kind = 2, g->base = vmesh_get_surface_by_id(1), g->top = vmesh_get_surface_by_id(2);
    g->extrusion_curve = curve(9);
    ASSERT_NE(curve(9)->interval, nullptr);
    auto* lone = new vmesh_interval_rec;
    for (int id : {10, 11}) {
      vmesh_remove_item_list(&curve(9)->interval->curves, curve(id));
      curve(id)->interval = lone;
      vmesh_add_item_to_head(&lone->curves, curve(id));
    }
    vmesh_add_item_to_head(&vmesh_requests.intervals, lone);
    vmesh_merge_extrusion_interval_records(g);
    EXPECT_EQ(curve(10)->interval, curve(9)->interval);
    EXPECT_EQ(curve(11)->interval, curve(9)->interval);
    EXPECT_EQ(records().count({9, 10, 11, 12}), 1u);
  };
  ASSERT_EQ(block_at_end(box() + kWalls, merged).number, -1) << shown();
}

TEST_F(VmeshStructuredRequestTest, CurvePairsMatchOnFixedVertexParameters) {
  const zk_test::Raised r = block(
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 0 1 0\nVERTEX 4 XYZ 1 1 0\nVERTEX 5 XYZ 0 2 0\n"
      "VERTEX 6 XYZ 1 2 0\nVERTEX 7 XYZ 0 3 0\nVERTEX 8 XYZ 3 3 0\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 3 4\nCURVE 3 VERTEX 5 6\nCURVE 4 VERTEX 7 8\n"
      "VERTEX 11 FIXED CURVE 1 T 0.3\nVERTEX 12 FIXED CURVE 2 T 0.300002\nVERTEX 13 FIXED CURVE 3 T 0.3000005\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(vmesh_check_curve_pair_compatibility(curve(1), curve(2), 1), 0);
  EXPECT_EQ(vmesh_check_curve_pair_compatibility(curve(1), curve(2), 0), 1);
  EXPECT_EQ(vmesh_check_curve_pair_compatibility(curve(1), curve(3), 1), 1);
  // A longer curve never matches.
  EXPECT_EQ(vmesh_check_curve_pair_compatibility(curve(1), curve(4), 0), 0);

  vmesh_curve_rec a, b, c;
  a.collapsed = b.collapsed = 1, b.reversed = 1;
  EXPECT_EQ(vmesh_check_curve_likeness(&a, &c, 0), 0);
  EXPECT_EQ(vmesh_check_curve_likeness(&a, &b, 0), 1);
  EXPECT_EQ(vmesh_check_curve_likeness(&a, &b, 1), 0);
  EXPECT_EQ(vmesh_check_curve_likeness(&b, &b, 1), 1);
}

TEST_F(VmeshStructuredRequestTest, SurfacePairsAndTheirDuplication) {
  ASSERT_EQ(block(box()).number, -1) << shown();
  vmesh_surface_rec *bottom = vmesh_get_surface_by_id(1), *top = vmesh_get_surface_by_id(2);
  EXPECT_EQ(vmesh_check_surface_pair_topology(bottom, top), 1);
  EXPECT_EQ(vmesh_check_surface_pair_geometry(bottom, top, 1), 1);
  ASSERT_EQ(block(box() + "VERTEX 20 FIXED SURFACE 1 UV 0.5 0.5\n").number, -1) << shown();
  bottom = vmesh_get_surface_by_id(1), top = vmesh_get_surface_by_id(2);
  EXPECT_EQ(vmesh_check_surface_pair_topology(bottom, top), 0);
  // The pair tests leave no vertex marked.
  for (vmesh_vertex_rec* v : vmesh_list_vertices()) EXPECT_EQ(v->counter, 0) << v->id;

  struct Case {
    const char* what;
    std::string extra;
    const char* warning;
    bool kept;
  };
  const std::string fixed_curve =
      "VERTEX 20 FIXED SURFACE 1 UV 0.2 0.2\nVERTEX 21 FIXED SURFACE 1 UV 0.7 0.2\nCURVE 20 VERTEX 20 21 FIXED SURFACE 1\n";
  const Case cases[] = {
      {"congruent mapped faces", "", nullptr, true},
      {"a fixed vertex on one of them", "VERTEX 20 FIXED SURFACE 1 UV 0.5 0.5\n",
       "Duplication between surfaces 1 and 2 ignored due to incompatibility", false},
      {"mapping lost first", fixed_curve, "Duplication of surface 1 ignored due to quad mapping failure", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(with(box(), "SURFACE 2 CURVE 5 8 7 6 MAP YES", " DUPLICATE 1") + c.extra);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    EXPECT_EQ(vmesh_get_surface_by_id(1)->duplicates != nullptr, c.kept);
    EXPECT_EQ(vmesh_get_surface_by_id(2)->duplicates != nullptr, c.kept);
  }
}

// Two congruent 2 x 1 rectangles apart from each other, the second a shift of the first by
// x + 3; only the first carries prescribed counts.
std::string rectangles(const std::string& first, const std::string& second) {
  return "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 2 0 0\nVERTEX 3 XYZ 2 1 0\nVERTEX 4 XYZ 0 1 0\n"
         "VERTEX 5 XYZ 3 0 0\nVERTEX 6 XYZ 5 0 0\nVERTEX 7 XYZ 5 1 0\nVERTEX 8 XYZ 3 1 0\n"
         "CURVE 1 VERTEX 1 2 COUNT 7\nCURVE 2 VERTEX 2 3 COUNT 2\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
         "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
         "SURFACE 1 CURVE 1 4 3 2" + first + "\nSURFACE 2 CURVE 5 8 7 6" + second + "\n";
}

TEST_F(VmeshStructuredRequestTest, DuplicatedSurfacesShareTheirCurveCounts) {
  struct Case {
    const char* what;
    std::string model;
  };
  const Case cases[] = {
      {"both mapped", rectangles(" MAP YES", " MAP YES DUPLICATE 1")},
      {"mapping taken from the group", rectangles(" MAP YES", " DUPLICATE 1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::set<int>> built;
    const zk_test::Raised r = block_records(c.model, built);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(vmesh_get_surface_by_id(2)->mapped, 1);
    EXPECT_EQ(built, (std::set<std::set<int>>{{1, 3, 5, 7}, {2, 4, 6, 8}}));
    EXPECT_EQ(assigned({1, 3, 5, 7}), (std::vector<int>{7, 7, 7, 7}));
    EXPECT_EQ(assigned({2, 4, 6, 8}), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_FALSE(warned("ignored")) << shown();
  }
  // Without a mapped member the group dissolves: the first surface in list order is
  // dropped, which leaves the second with nobody to duplicate, and neither is mapped.
  const zk_test::Raised r = block(rectangles("", " DUPLICATE 1"));
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_TRUE(warned("Duplication of surface 1 ignored due to no quad mapping")) << shown();
  EXPECT_FALSE(warned("Duplication of surface 2")) << shown();
  EXPECT_EQ(vmesh_get_surface_by_id(1)->mapped, 0);
  EXPECT_EQ(vmesh_get_surface_by_id(2)->mapped, 0);
  EXPECT_EQ(vmesh_get_surface_by_id(1)->duplicates, nullptr);
  EXPECT_EQ(vmesh_get_surface_by_id(2)->duplicates, nullptr);
}

TEST_F(VmeshStructuredRequestTest, DivisionAndEquidistantRequestsOfFreeCurves) {
  struct Case {
    const char* what;
    std::string model;  // curve 3 is the one looked at
    int count;
    int equidistant;
    const char* warning;
  };
  const std::string ends = "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\n";
  const Case cases[] = {
      {"count fixed to a virtual curve", ends + "CURVE 1 VERTEX 1 2 VIRTUAL\nVERTEX 3 FIXED CURVE 1 T 0.5\n"
                                                "CURVE 3 VERTEX 1 3 FIXED CURVE 1 COUNT 3\n",
       3, 0, nullptr},
      {"count fixed to a physical curve", ends + "CURVE 1 VERTEX 1 2\nVERTEX 3 FIXED CURVE 1 T 0.5\n"
                                                 "CURVE 3 VERTEX 1 3 FIXED CURVE 1 COUNT 3\n",
       0, 0, "Prescribed number of edges on curve 3 ignored"},
      {"count without a host", ends + "CURVE 3 VERTEX 1 2 COUNT 3\n", 3, 0, nullptr},
      {"equidistant takes the estimate", ends + "CURVE 3 VERTEX 1 2 EQUIDISTANT\n", 4, 1, nullptr},
      {"equidistant keeps its count", ends + "CURVE 3 VERTEX 1 2 EQUIDISTANT COUNT 2\n", 2, 1, nullptr},
      {"equidistant with a fixed vertex", ends + "CURVE 3 VERTEX 1 2 EQUIDISTANT\nVERTEX 3 FIXED CURVE 3 T 0.5\n", 0,
       1, "Equidistant discretization of curve 3 is ignored due to the fixed vertices (equidistant request propagated "
          "to its parts)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model, "-u 0.25");
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(curve(3)->count, c.count);
    EXPECT_EQ(curve(3)->equidistant, c.equidistant);
    if (c.warning != nullptr)
      EXPECT_TRUE(warned(c.warning)) << shown();
    else
      EXPECT_FALSE(warned("Warning")) << shown();
  }
  // A mapped surface hands its equidistant request to its sides.
  ASSERT_EQ(block(box("", " MAP YES EQUIDISTANT"), "-u 0.25").number, -1) << shown();
  EXPECT_EQ(vmesh_get_surface_by_id(1)->equidistant, 1);
  EXPECT_EQ(curve(1)->equidistant, 1);
  EXPECT_EQ(curve(1)->count, 4);
}

// Patches on a unit square whose curves 1-4 run around it (1-2-3-4), with its diagonal
// curve 9 and the vertex 5 in the middle.
class VmeshPatchQuadMappingTest : public VmeshStructuredRequestTest {
 protected:
  void SetUp() override {
    VmeshStructuredRequestTest::SetUp();
    ASSERT_EQ(block("VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
                    "VERTEX 5 XYZ 0.5 0.5 0\nCURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\n"
                    "CURVE 4 VERTEX 4 1\nCURVE 9 VERTEX 1 3\n")
                  .number,
              -1)
        << shown();
    patch.id = 1, patch.mapped = 1, patch.planar = 1;
  }
  void TearDown() override {
    for (vmesh_list_rec** l : {&patch.curves_pos, &patch.curves_neg, &patch.fixed_curves, &patch.fixed_vertices})
      *l = vmesh_destroy_list(*l);
    VmeshStructuredRequestTest::TearDown();
  }
  static void add(vmesh_list_rec** list, std::initializer_list<vmesh_curve_rec*> curves) {
    std::vector<vmesh_curve_rec*> v(curves);
    for (auto it = v.rbegin(); it != v.rend(); ++it) vmesh_add_item_to_head(list, *it);
  }
  std::vector<vmesh_curve_rec*> slots() const {
    std::vector<vmesh_curve_rec*> out;
    for (int k = 0; k < 4; ++k) out.push_back(vmesh_get_patch_map_side(&patch, k));
    return out;
  }
  vmesh_patch_rec patch;
};

TEST_F(VmeshPatchQuadMappingTest, SidesFollowTheReferenceEnds) {
  add(&patch.curves_pos, {curve(1), curve(2), curve(3), curve(4)});
  vmesh_prepare_patch_quad_mapping(&patch);
  ASSERT_EQ(patch.mapped, 1) << shown();
  // Side A 1 starts at vertex 1, where curve 4 meets it: 4 is the third slot.
  EXPECT_EQ(slots(), (std::vector<vmesh_curve_rec*>{curve(1), curve(3), curve(4), curve(2)}));
  EXPECT_EQ(curve(1)->mapped_side_uses, 1);
  // A boundary given on the right side only takes the end vertices as reference.
  vmesh_patch_rec right;
  right.id = 2, right.mapped = 1, right.planar = 1;
  add(&right.curves_neg, {curve(1), curve(2), curve(3), curve(4)});
  vmesh_prepare_patch_quad_mapping(&right);
  ASSERT_EQ(right.mapped, 1);
  EXPECT_EQ(vmesh_get_patch_map_side(&right, 1), curve(3));
  EXPECT_EQ(vmesh_get_patch_map_side(&right, 2), curve(2));
  EXPECT_EQ(vmesh_get_patch_map_side(&right, 3), curve(4));
  vmesh_destroy_list(right.curves_neg);
  // Curves out of their loop order leave a slot twice claimed.
  vmesh_patch_rec mixed;
  mixed.id = 3, mixed.mapped = 1, mixed.planar = 1;
  add(&mixed.curves_pos, {curve(1), curve(2)});
  add(&mixed.curves_neg, {curve(3), curve(4)});
  vmesh_prepare_patch_quad_mapping(&mixed);
  EXPECT_EQ(mixed.mapped, 0);
  EXPECT_TRUE(warned("Patch 3 is not quad mappable")) << shown();
  vmesh_destroy_list(mixed.curves_pos), vmesh_destroy_list(mixed.curves_neg);
}

TEST_F(VmeshPatchQuadMappingTest, RequestsDroppedWithTheirWarnings) {
  vmesh_curve_rec collapsed;
  collapsed.id = 99, collapsed.collapsed = 1;
  struct Case {
    const char* what;
    std::vector<vmesh_curve_rec*> left;
    bool fixed_curve, fixed_vertex, planar;
    const char* warning;  // null: mapped
  };
  const Case cases[] = {
      {"five curves, one collapsed", {curve(1), &collapsed, curve(2), curve(3), curve(4)}, false, false, true, nullptr},
      {"five curves", {curve(1), curve(2), curve(3), curve(4), curve(9)}, false, false, true,
       "Patch 1 is not quad mappable"},
      {"three curves", {curve(1), curve(2), curve(3)}, false, false, true, "Patch 1 is not quad mappable"},
      {"a fixed curve", {curve(1), curve(2), curve(3), curve(4)}, true, false, true,
       "Quad mapping request on patch 1 ignored due to the fixed curve 9"},
      {"planar with a fixed vertex", {curve(1), curve(2), curve(3), curve(4)}, false, true, true, nullptr},
      {"nonplanar with a fixed vertex", {curve(1), curve(2), curve(3), curve(4)}, false, true, false,
       "Quad mapping request on nonplanar patch 1 ignored due to the fixed vertex 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    io.err.str(""), io.msg.str("");
    vmesh_patch_rec p;
    p.id = 1, p.mapped = 1, p.planar = c.planar ? 1 : 0;
    for (auto it = c.left.rbegin(); it != c.left.rend(); ++it) vmesh_add_item_to_head(&p.curves_pos, *it);
    if (c.fixed_curve) vmesh_add_item_to_head(&p.fixed_curves, curve(9));
    if (c.fixed_vertex) vmesh_add_item_to_head(&p.fixed_vertices, vmesh_get_vertex_by_id(5));
    vmesh_prepare_patch_quad_mapping(&p);
    EXPECT_EQ(p.mapped, c.warning == nullptr ? 1 : 0);
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    for (vmesh_list_rec** l : {&p.curves_pos, &p.fixed_curves, &p.fixed_vertices}) *l = vmesh_destroy_list(*l);
  }
}

TEST_F(VmeshPatchQuadMappingTest, ClockwiseOutlineIsNotConvex) {
  // The square runs counter-clockwise about +z: convex along +z, not along -z.
  add(&patch.curves_pos, {curve(1), curve(2), curve(3), curve(4)});
  for (int id : {4, 3, 2, 1}) vmesh_add_item_to_head(&patch.vertices, vmesh_get_vertex_by_id(id));
  for (double nz : {1.0, -1.0}) {
    SCOPED_TRACE(nz);
    io.err.str(""), io.msg.str("");
    patch.mapped = 1, patch.normal[2] = nz;
    for (void*& r : patch.work_refs) r = nullptr;
    vmesh_prepare_patch_quad_mapping(&patch);
    EXPECT_EQ(patch.mapped, nz > 0 ? 1 : 0);
    EXPECT_EQ(warned("Quad mapping request on patch 1 ignored due to the nonconvexity"), nz < 0) << shown();
  }
  patch.vertices = vmesh_destroy_list(patch.vertices);
}

TEST_F(VmeshStructuredRequestTest, ElementCountsRoundSmallEstimatesUpAndLargeOnesDown) {
  const std::pair<double, int> cases[] = {{0.0, 0}, {1.0, 1}, {2.3, 3}, {10.2, 10}, {100.4, 100}};
  for (auto [n, m] : cases) EXPECT_EQ(vmesh_round_element_count(n), m) << n;
}

// Composed counts on plain records: components estimated at 2 and 6 with 2 and 6 edges.
TEST_F(VmeshStructuredRequestTest, ComposedCountsSpreadWhereEdgesAreMissedMost) {
  struct Case {
    int raised_to;
    int first, second;
    int twin;  // a duplicate follows its component when that one grows
  };
  const Case cases[] = {{12, 3, 9, 9}, {9, 3, 6, 0}, {8, 2, 6, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raised_to);
    vmesh_curve_rec a, b, composed, twin;
    a.id = 1, b.id = 2, composed.id = 3, twin.id = 4;
    a.estimated_count = 2.0f, a.assigned_count = 2;
    b.estimated_count = 6.0f, b.assigned_count = 6;
    vmesh_add_item_to_head(&b.duplicates, &twin);
    vmesh_add_item_to_head(&composed.components, &b);
    vmesh_add_item_to_head(&composed.components, &a);
    EXPECT_EQ(vmesh_sum_composed_curve_count(&composed), 8);
    vmesh_distribute_composed_curve_count(&composed, c.raised_to);
    EXPECT_EQ(a.assigned_count, c.first);
    EXPECT_EQ(b.assigned_count, c.second);
    EXPECT_EQ(composed.assigned_count, c.raised_to);
    EXPECT_EQ(twin.assigned_count, c.twin);
    vmesh_destroy_list(b.duplicates), b.duplicates = nullptr;
    vmesh_destroy_list(composed.components), composed.components = nullptr;
  }
}

TEST_F(VmeshStructuredRequestTest, ReleasingTheSecondToLastSideDissolvesTheRecord) {
  vmesh_curve_rec a, b;
  a.id = 1, b.id = 2;
  auto* r = new vmesh_interval_rec;
  for (vmesh_curve_rec* c : {&a, &b}) {
    c->interval = r, c->assigned_count = 5, c->free_side = 1;
    vmesh_add_item_to_head(&r->curves, c);
  }
  vmesh_add_item_to_head(&vmesh_requests.intervals, r);
  vmesh_release_interval_side(&a);
  EXPECT_EQ(vmesh_requests.intervals, nullptr);
  for (vmesh_curve_rec* c : {&a, &b}) {
    EXPECT_EQ(c->interval, nullptr);
    EXPECT_EQ(c->assigned_count, 0);
    EXPECT_EQ(c->free_side, 0);
  }
}

}  // namespace

// ---- extrusion and hexa-mapping requests of regions ----

// The L-shaped prism of height 1 over (0,0) (2,0) (2,1) (1,1) (1,2) (0,2): bottom vertices
// 1-6 and curves 1-6, top vertices 7-12 and curves 7-12, vertical curves 13-18 (13 at
// vertex 1), lateral surfaces 1-6 over the bottom curves, bottom patch 1, top patch 2.
std::string lprism(const std::string& vertical = "", const std::string& region = "") {
  const double xy[6][2] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  std::string m;
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < 6; ++k)
      m += "VERTEX " + std::to_string(1 + k + 6 * z) + " XYZ " + std::to_string(xy[k][0]) + " " +
           std::to_string(xy[k][1]) + " " + std::to_string(z) + "\n";
  for (int z = 0; z < 2; ++z)
    for (int k = 0; k < 6; ++k)
      m += "CURVE " + std::to_string(1 + k + 6 * z) + " VERTEX " + std::to_string(1 + k + 6 * z) + " " +
           std::to_string(1 + (k + 1) % 6 + 6 * z) + "\n";
  for (int k = 0; k < 6; ++k)
    m += "CURVE " + std::to_string(13 + k) + " VERTEX " + std::to_string(1 + k) + " " + std::to_string(7 + k) +
         (k == 0 ? vertical : "") + "\n";
  for (int k = 0; k < 6; ++k)
    m += "SURFACE " + std::to_string(1 + k) + " CURVE " + std::to_string(1 + k) + " " + std::to_string(13 + k) + " " +
         std::to_string(7 + k) + " " + std::to_string(13 + (k + 1) % 6) + "\n";
  m += "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 5 6\nPATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 7 8 9 10 11 12\n";
  return m + "REGION 1 BOUNDARY SURFACE -1 -2 -3 -4 -5 -6 BOUNDARY PATCH 1 -2" + region + "\n";
}

class VmeshRegionRequestTest : public VmeshStructuredRequestTest {
 protected:
  // The message table's text of the number with %1, %2, ... replaced by the arguments.
  static std::string message(int number, const std::vector<std::string>& args) {
    for (int k = 0; k < ZKFEModelGenerate_string_count; ++k) {
      if (static_cast<int>(ZKFEModelGenerate_string_table[k].nID) != number) continue;
      std::string text = ZKFEModelGenerate_string_table[k].lpszText;
      for (size_t a = args.size(); a-- > 0;) {
        const std::string mark = "%" + std::to_string(a + 1);
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + args[a].size()))
          text.replace(at, mark.size(), args[a]);
      }
      return text;
    }
    return "";
  }
  static vmesh_region_rec* region() { return vmesh_get_region_by_id(1); }
  static std::vector<int> face_ids(const vmesh_region_rec* g) {
    std::vector<int> out;
    for (void* f : g->hexa_faces) out.push_back(f != nullptr ? *static_cast<int32_t*>(f) : 0);
    return out;
  }
  // The curves of the record each hexa direction carries.
  static std::vector<std::set<int>> direction_curves(const vmesh_region_rec* g) {
    std::vector<std::set<int>> out;
    for (vmesh_interval_rec* i : g->hexa_intervals) {
      std::set<int> ids;
      for (vmesh_list_rec* m = i != nullptr ? i->curves : nullptr; m != nullptr; m = m->next)
        ids.insert(static_cast<vmesh_curve_rec*>(m->item)->id);
      out.push_back(ids);
    }
    return out;
  }
};

// Six quadrilaterals without a named base: face 1 and its opposite face 2 are joined by
// the z-edges, so face 1 is the base, face 2 the top, and the four z-edges carry the
// layers of the extrusion.
TEST_F(VmeshRegionRequestTest, BoxExtrudesFromItsFirstFaceInPrescribedLayers) {
  std::set<std::set<int>> built;
  const zk_test::Raised r = block_records(with(box("", ""), "CURVE 9 VERTEX 1 5", " COUNT 4") + kWalls + " EXTRUDE", built);
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_TRUE(warned("Surface 1 chosen as extrusion base of region 1")) << shown();
  vmesh_region_rec* g = region();
  ASSERT_EQ(g->extrude, 1) << shown();
  EXPECT_EQ(g->base_kind, VMESH_SURFACE);
  EXPECT_EQ(g->base, vmesh_get_surface_by_id(1));
  EXPECT_EQ(g->top, vmesh_get_surface_by_id(2));
  ASSERT_NE(g->extrusion_curve, nullptr);
  EXPECT_EQ(g->extrusion_curve->id, 9) << "the first corner pair is joined by the first z-edge";
  // The sides are quad-mapped, base and top only marked.
  for (int id : {3, 4, 5, 6}) EXPECT_EQ(vmesh_get_surface_by_id(id)->mapped, 1) << id;
  EXPECT_EQ(vmesh_get_surface_by_id(1)->mapped, 0);
  EXPECT_EQ(vmesh_get_surface_by_id(1)->extrusion_base, 1);
  EXPECT_EQ(vmesh_get_surface_by_id(2)->extrusion_top, 1);
  EXPECT_EQ(built.count({9, 10, 11, 12}), 1u);
  EXPECT_EQ(assigned({9, 10, 11, 12}), (std::vector<int>{4, 4, 4, 4}));
  // The top copies the mesh of the base.
  EXPECT_EQ(vmesh_get_surface_by_id(2)->mirror_surface, vmesh_get_surface_by_id(1));
  EXPECT_EQ(vmesh_get_surface_by_id(1)->mirror_surface, nullptr);
}

// The L-shaped prism's two hexagonal patches are its only non-quadrilateral faces: the
// later listed one is the base, the vertical curves carry the three layers.
TEST_F(VmeshRegionRequestTest, LShapedPrismExtrudesBetweenItsPatches) {
  std::set<std::set<int>> built;
  const zk_test::Raised r = block_records(lprism(" COUNT 3", " EXTRUDE"), built);
  ASSERT_EQ(r.number, -1) << r.text << shown();
  vmesh_region_rec* g = region();
  ASSERT_EQ(g->extrude, 1) << shown();
  EXPECT_FALSE(warned("chosen as extrusion base")) << "a prism's base is chosen without a note";
  EXPECT_EQ(g->base_kind, VMESH_PATCH);
  EXPECT_EQ(g->base, vmesh_get_patch_by_id(2));
  EXPECT_EQ(g->top, vmesh_get_patch_by_id(1));
  ASSERT_NE(g->extrusion_curve, nullptr);
  EXPECT_GE(g->extrusion_curve->id, 13);
  EXPECT_LE(g->extrusion_curve->id, 18);
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(vmesh_get_surface_by_id(id)->mapped, 1) << id;
  EXPECT_EQ(vmesh_get_patch_by_id(2)->extrusion_base, 1);
  EXPECT_EQ(vmesh_get_patch_by_id(1)->extrusion_top, 1);
  // One record for the six vertical curves, one per bottom and top curve pair.
  EXPECT_EQ(built.count({13, 14, 15, 16, 17, 18}), 1u) << shown();
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(built.count({k, k + 6}), 1u) << k;
  EXPECT_EQ(assigned({13, 14, 15, 16, 17, 18}), (std::vector<int>{3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(vmesh_get_patch_by_id(1)->mirror_patch, vmesh_get_patch_by_id(2));
}

// Each face goes to the direction whose record it lacks: the x = const faces 5 and 6 lack
// the x-edges, the y = const faces 3 and 4 the y-edges, the z = const faces 1 and 2 the
// z-edges.
TEST_F(VmeshRegionRequestTest, HexaMappedBoxPairsItsFacesByDirection) {
  struct Case {
    const char* what;
    std::string model;
    const char* warning;  // or null
  };
  const Case cases[] = {
      {"region mapping handed to its faces", box("", "") + kWalls + " HEXA MAP YES", nullptr},
      {"extrusion between mapped faces", box() + kWalls + " EXTRUDE SURFACE 1",
       "Extrusion request in region 1 changed to hexa mapping due to the quad mapping request on base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::set<int>> directions;
    const zk_test::Raised r = block_at_end(c.model, [&] { directions = direction_curves(region()); });
    ASSERT_EQ(r.number, -1) << r.text << shown();
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    vmesh_region_rec* g = region();
    EXPECT_EQ(g->mapped, 1);
    EXPECT_EQ(g->extrude, 0);
    EXPECT_EQ(face_ids(g), (std::vector<int>{5, 6, 3, 4, 1, 2}));
    for (int32_t k : g->hexa_face_kinds) EXPECT_EQ(k, VMESH_SURFACE);
    EXPECT_EQ(directions, (std::vector<std::set<int>>{{1, 3, 5, 7}, {2, 4, 6, 8}, {9, 10, 11, 12}}));
    // A hexa-mapped region does not mirror its faces.
    EXPECT_EQ(vmesh_get_surface_by_id(2)->mirror_surface, nullptr);
  }
}

TEST_F(VmeshRegionRequestTest, RequestsThatCannotHoldAreWithdrawnWithTheirWarnings) {
  const std::string inner = "VERTEX 9 XYZ 0.5 0.5 0.5\nVERTEX 10 XYZ 0.25 0.5 0.5\nCURVE 13 VERTEX 9 10\n";
  auto on_face = [](int face, int first) {
    const std::string f = std::to_string(face), a = std::to_string(first), b = std::to_string(first + 1);
    return "VERTEX " + a + " FIXED SURFACE " + f + " UV 0.2 0.2\nVERTEX " + b + " FIXED SURFACE " + f +
           " UV 0.7 0.2\nCURVE " + a + " VERTEX " + a + " " + b + " FIXED SURFACE " + f + "\n";
  };
  struct Case {
    const char* what;
    std::string model;
    int number;
    std::vector<std::string> args;
    const char* text;
    int extrude, mapped;  // the region's requests afterwards
  };
  const Case cases[] = {
      {"extrusion with a fixed vertex", box("", "") + inner + kWalls + " FIXED VERTEX 9 EXTRUDE SURFACE 1", 7087, {"1", "9"},
       "Extrusion request in region 1 ignored due to the fixed vertex 9", 0, 0},
      {"lateral curve in two spans",
       with(box("", ""), "CURVE 9 VERTEX 1 5", " DEGREE 2 SPANS 2\nPOLYGON 1 XYZ 0 0 0.25\nPOLYGON 2 XYZ 0 0 0.75") +
           kWalls + " EXTRUDE SURFACE 1",
       8397, {"1"}, "Extrusion of region 1 in multispan direction not supported", 0, 0},
      {"side face that cannot be mapped", box("", "") + on_face(3, 20) + kWalls + " EXTRUDE SURFACE 1", 7094,
       {"1", "3"}, "Region 1 is not extrudable due to the surface 3", 0, 0},
      {"no side pair free of fixed curves", box("", "") + on_face(3, 20) + on_face(5, 22) + kWalls + " EXTRUDE", 7085,
       {"1"}, "Extrusion request in region 1 ignored due to base ambiguity. Specify base entity explicitly !", 0, 0},
      {"top with a fixed vertex the base lacks",
       box("", "") + "VERTEX 20 FIXED SURFACE 2 UV 0.5 0.5\n" + kWalls + " EXTRUDE SURFACE 1", 7100, {"1", "1", "2"},
       "Region 1 is not extrudable due to incompatibility of base surfaces 1 and 2", 0, 0},
      {"hexa mapping with a fixed vertex", box("", "") + inner + kWalls + " FIXED CURVE 13 HEXA MAP YES", 7017,
       {"1", "10"}, "Hexa mapping request in region 1 ignored due to the fixed vertex 10", 0, 0},
      // The space diagonal ends on the boundary: it brings no fixed vertex.
      {"hexa mapping with a fixed curve", box("", "") + "CURVE 13 VERTEX 1 7\n" + kWalls + " FIXED CURVE 13 HEXA MAP YES",
       7018,
       {"1", "13"}, "Hexa mapping request in region 1 ignored due to the fixed curve 13", 0, 0},
      {"hexa mapping with a face that cannot be mapped", box("", "") + on_face(4, 20) + kWalls + " HEXA MAP YES", 7014,
       {"1", "4"}, "Region 1 is not hexa mappable due to the surface 4", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_TRUE(warned(c.text)) << shown();
    EXPECT_EQ(message(c.number, c.args), c.text);
    EXPECT_EQ(region()->extrude, c.extrude);
    EXPECT_EQ(region()->mapped, c.mapped);
    EXPECT_EQ(region()->base_kind, -1);
    for (void* f : region()->hexa_faces) EXPECT_EQ(f, nullptr);
  }
}

// Base 1 and top 2 of the extruded box, with their mirror links set by hand: the warning
// tells how the top's mesh would reach the base's.
TEST_F(VmeshRegionRequestTest, BaseMirroringOfAnExplicitBaseIsReported) {
  ASSERT_EQ(block(box("", "") + kWalls + " EXTRUDE SURFACE 1").number, -1) << shown();
  vmesh_region_rec* g = region();
  ASSERT_EQ(g->extrude, 1);
  vmesh_surface_rec* s[7] = {};
  for (int id = 1; id <= 6; ++id) s[id] = vmesh_get_surface_by_id(id);
  struct Link {
    int from, to, simple, weak;
  };
  struct Case {
    const char* what;
    std::vector<Link> links;
    int weak;            // the extrusion's own WEAK
    const char* warning;  // null: none
  };
  const Case cases[] = {
      {"top mirrors the base", {{2, 1, 0, 1}}, 0, nullptr},
      {"base mirrors the top exactly", {{1, 2, 1, 0}}, 0, nullptr},
      {"base mirrors the top weakly", {{1, 2, 1, 1}}, 0, "Base mirroring of extruded region 1 is opposite"},
      {"base behind the top's chain", {{2, 3, 1, 0}, {3, 1, 1, 0}}, 0, "Base mirroring of extruded region 1 is chain"},
      {"top behind the base's exact chain", {{1, 3, 1, 0}, {3, 2, 1, 0}}, 0, nullptr},
      {"top behind the base's chain, extruded weakly", {{1, 3, 1, 0}, {3, 2, 1, 0}}, 1,
       "Base mirroring of extruded region 1 is opposite chain"},
      {"top behind an inexact link of the base's chain", {{1, 3, 0, 0}, {3, 2, 1, 0}}, 0,
       "Base mirroring of extruded region 1 is opposite chain"},
      {"both exact to a common end", {{1, 3, 1, 0}, {2, 3, 1, 0}}, 0, nullptr},
      {"the top inexact to a common end", {{1, 3, 1, 0}, {2, 3, 0, 0}}, 0,
       "Base mirroring of extruded region 1 is indirect"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int id = 1; id <= 6; ++id) {
      s[id]->mirror_surface = nullptr;
      s[id]->mirror_simple = s[id]->mirror_weak = 0;
    }
    for (const Link& l : c.links) {
      s[l.from]->mirror_surface = s[l.to];
      s[l.from]->mirror_simple = l.simple, s[l.from]->mirror_weak = l.weak;
    }
    g->weak = c.weak;
    io.err.str("");
    io.msg.str("");
    const int before = vmesh_run.warning_count;
    vmesh_check_region_base_mirroring(g);
    EXPECT_EQ(vmesh_run.warning_count - before, c.warning != nullptr ? 1 : 0);
    if (c.warning != nullptr)
      EXPECT_TRUE(warned(c.warning)) << shown();
    else
      EXPECT_FALSE(warned("Base mirroring")) << shown();
  }
  for (int id = 1; id <= 6; ++id) s[id]->mirror_surface = nullptr;
}

// What each entity writes to the mesh output once the domain is prepared.
TEST_F(VmeshRegionRequestTest, OutputIsHandedDownFromContainingEntities) {
  struct Flags {
    int nodes, elems;
    bool operator==(const Flags& o) const { return nodes == o.nodes && elems == o.elems; }
  };
  struct Case {
    const char* what;
    std::string model;
    Flags surface1, surface2, curve1, vertex1;
    const char* warning;  // or null
    Flags surface7 = {-1, -1};  // when the model has it
  };
  const std::string bottom = "SURFACE 1 CURVE 1 4 3 2";
  const Case cases[] = {
      {"free-standing surfaces", box("", ""), {1, 1}, {1, 1}, {1, 0}, {1, 0}, nullptr},
      {"region output: its faces output nodes only", box("", "") + kWalls, {1, 0}, {1, 0}, {1, 0}, {1, 0}, nullptr},
      {"region without output", box("", "") + kWalls + " OUTPUT NO", {0, 0}, {0, 0}, {0, 0}, {0, 0}, nullptr},
      {"a face's own output stands", with(box("", ""), bottom, " OUTPUT YES") + kWalls + " OUTPUT NO", {1, 1}, {0, 0},
       {1, 0}, {1, 0}, nullptr},
      // A slave needs its master in the model: surface 7 lies on the same curves.
      {"slave surface", with(box("", ""), bottom, " SLAVE") + "SURFACE 7 CURVE 1 4 3 2\n", {0, 0}, {1, 1}, {1, 0},
       {1, 0}, "Output of nodes and elements on slave surface 1 suppressed", {1, 1}},
      {"surface coinciding with a slave",
       with(box("", ""), bottom, " SLAVE") + "SURFACE 7 CURVE 1 4 3 2 COINCIDE SURFACE 1\n", {0, 0}, {1, 1}, {1, 0},
       {1, 0}, "Output of elements on surface 7 coinciding with slave surface 1 suppressed", {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    const vmesh_surface_rec* s1 = vmesh_get_surface_by_id(1);
    const vmesh_surface_rec* s2 = vmesh_get_surface_by_id(2);
    const vmesh_curve_rec* c1 = curve(1);
    const vmesh_vertex_rec* v1 = vmesh_get_vertex_by_id(1);
    EXPECT_TRUE((Flags{s1->output_nodes, s1->output_elems} == c.surface1)) << s1->output_nodes << s1->output_elems;
    EXPECT_TRUE((Flags{s2->output_nodes, s2->output_elems} == c.surface2)) << s2->output_nodes << s2->output_elems;
    EXPECT_TRUE((Flags{c1->output_nodes, c1->output_elems} == c.curve1)) << c1->output_nodes << c1->output_elems;
    EXPECT_TRUE((Flags{v1->output_nodes, v1->output_elems} == c.vertex1)) << v1->output_nodes << v1->output_elems;
    if (c.warning != nullptr) EXPECT_TRUE(warned(c.warning)) << shown();
    if (c.surface7.nodes >= 0) {
      const vmesh_surface_rec* s7 = vmesh_get_surface_by_id(7);
      ASSERT_NE(s7, nullptr);
      EXPECT_TRUE((Flags{s7->output_nodes, s7->output_elems} == c.surface7)) << s7->output_nodes << s7->output_elems;
    }
  }
  // A curve covered end to end by the curves fixed to it leaves its output to them.
  ASSERT_EQ(block("VERTEX 1 XYZ 0 0 0\nVERTEX 3 XYZ 2 0 0\nCURVE 20 VERTEX 1 3\nVERTEX 2 FIXED CURVE 20 T 0.5\n"
                  "CURVE 1 VERTEX 1 2 FIXED CURVE 20\nCURVE 2 VERTEX 2 3 FIXED CURVE 20\n")
                .number,
            -1)
      << shown();
  for (int id : {20, 1, 2}) {
    const int out = id == 20 ? 0 : 1;
    EXPECT_EQ(curve(id)->output_nodes, out) << id;
    EXPECT_EQ(curve(id)->output_elems, out) << id;
  }
  // The hint to mend the input goes once to the error stream for the coinciding surface.
  block(with(with(box("", ""), bottom, " SLAVE"), "SURFACE 2 CURVE 5 8 7 6", " COINCIDE SURFACE 1"));
  const std::string text = io.err.str();
  const std::string hint = "WARNING: Update input file! Prescribe OUTPUT ELEM VMESH_NO for surface 2";
  EXPECT_NE(text.find(hint), std::string::npos) << text;
  EXPECT_EQ(text.find(hint, text.find(hint) + 1), std::string::npos) << text;
}

// Base 1 and top 2 of the box: the extrusion's mirror options against a link the top
// already has of its own.
TEST_F(VmeshRegionRequestTest, ExtrusionMirrorOptionsMeetTheTopsOwnLink) {
  const std::string top = "SURFACE 2 CURVE 5 8 7 6";
  // Square 7 above the box, mirrored by both base and top.
  const std::string square =
      "VERTEX 21 XYZ 0 0 5\nVERTEX 22 XYZ 1 0 5\nVERTEX 23 XYZ 1 1 5\nVERTEX 24 XYZ 0 1 5\n"
      "CURVE 21 VERTEX 21 22\nCURVE 22 VERTEX 22 23\nCURVE 23 VERTEX 24 23\nCURVE 24 VERTEX 21 24\n"
      "SURFACE 7 CURVE 21 24 23 22\n";
  struct Case {
    const char* what;
    std::string model;
    const char* warning;
    int top_target = 1;
  };
  const Case cases[] = {
      {"weak extrusion", box("", "") + kWalls + " EXTRUDE SURFACE 1 WEAK",
       "Possible element quality degradation due to weak region extrusion"},
      {"simple while both mirror another surface",
       with(with(square + box("", ""), "SURFACE 1 CURVE 1 4 3 2", " MIRROR 7"), top, " MIRROR 7") + kWalls +
           " EXTRUDE SURFACE 1 SIMPLE",
       "Simple specification for extrusion of region 1 may be ignored due to mirroring related to surfaces 1 and 2", 7},
      {"simple against a weak link", with(box("", ""), top, " MIRROR 1 WEAK") + kWalls + " EXTRUDE SURFACE 1 SIMPLE",
       "Simple specification for extrusion of region 1 ignored due to weak mirroring related to surfaces 1 and 2"},
      {"octree against the link's own", with(box("", ""), top, " MIRROR 1 OCTREE NO") + kWalls +
                                            " EXTRUDE SURFACE 1 OCTREE YES",
       "Octree mirroring specification for extrusion of region 1 ignored due to mirroring related to surfaces 1 and 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const zk_test::Raised r = block(c.model);
    ASSERT_EQ(r.number, -1) << r.text << shown();
    EXPECT_TRUE(warned(c.warning)) << shown();
    EXPECT_EQ(region()->extrude, 1);
    EXPECT_EQ(vmesh_get_surface_by_id(2)->mirror_surface, vmesh_get_surface_by_id(c.top_target));
  }
}

// The top patch of the L-shaped prism listed with the wrong sign runs along its lateral
// neighbours in the wrong sense.
TEST_F(VmeshRegionRequestTest, LShapedPrismWithAFlippedPatchFailsItsTopology) {
  std::string model = lprism();
  model.replace(model.find("BOUNDARY PATCH 1 -2"), 19, "BOUNDARY PATCH 1 2");
  const zk_test::Raised r = block(model);
  EXPECT_EQ(r.number, 3435) << r.text << shown();
  EXPECT_NE(r.text.find("Invalid topology of region 1 detected. Check orientation of patch 2 and surface "),
            std::string::npos)
      << r.text;
}

// The hexa-mapped box checked again with its records taken away or a face too many.
TEST_F(VmeshRegionRequestTest, HexaFacesPairByDisjointnessWithoutRecordsAndNeverExceedSix) {
  // Checked again on the region the run prepared, while its records still stand.
  bool withdrawn_warned = false;
  const auto checks = [&] {
    vmesh_region_rec* g = region();
    ASSERT_EQ(g->mapped, 1);
    // No records: each face pairs with the first later one sharing no side with it.
    std::vector<std::pair<vmesh_curve_rec*, vmesh_interval_rec*>> kept;
    for (int id = 1; id <= 12; ++id) {
      ASSERT_NE(curve(id)->interval, nullptr) << id;
      kept.emplace_back(curve(id), curve(id)->interval), curve(id)->interval = nullptr;
    }
    vmesh_check_region_hexa_mapping(g);
    EXPECT_EQ(g->mapped, 1);
    EXPECT_EQ(face_ids(g), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (const auto& [c, i] : kept) c->interval = i;
    // A seventh face withdraws the request.
    vmesh_surface_rec extra;
    extra.id = 7;
    extra.mapped = 1;
    vmesh_add_item_to_head(&g->boundary_surfaces, &extra);
    io.err.str("");
    io.msg.str("");
    vmesh_check_region_hexa_mapping(g);
    vmesh_remove_item_list(&g->boundary_surfaces, &extra);
    EXPECT_EQ(g->mapped, 0);
    EXPECT_EQ(face_ids(g), (std::vector<int>(6, 0))) << "no face is left from the earlier check";
    withdrawn_warned = warned("Region 1 is not hexa mappable");
  };
  ASSERT_EQ(block_at_end(box("", "") + kWalls + " HEXA MAP YES", checks).number, -1) << shown();
  EXPECT_TRUE(withdrawn_warned) << shown();
  EXPECT_EQ(message(7013, {"1"}), "Region 1 is not hexa mappable");
}
