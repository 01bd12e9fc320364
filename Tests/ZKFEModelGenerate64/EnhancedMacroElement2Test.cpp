// The enhanced macro-element over an edge network (its reader, archive, items and check,
// the edge parametrisation and search routines, the meshes it generates and the
// divisions along a reference edge), the drawing data of both enhanced kinds and the
// corner lists of their node names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKIsoMacroElement/ZKEnhancedIsoMacroElement2.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

// The element types of the checks ("ZKGenTest...") come with the isoparametric tests.
class EnhancedMacroElement2Test : public GeneratorTest {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKGeneratorTestHost");
      return true;
    }();
    (void)registered;
    GeneratorTest::SetUp();
  }
  template <class T = ZKEnhancedIsoMacroElement2>
  T* macro(int p) {
    return dynamic_cast<T*>(static_cast<ZKMacroElement*>(generator().macro_elements(p)));
  }
  ZKNode* node(int ref) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    return p >= 1 && p <= model->nodes.GetSize() ? &model->nodes(p) : nullptr;
  }
  int count_nodes() {
    int n = 0;
    for (int i = 1; i <= model->nodes.GetSize(); ++i)
      if (static_cast<int>(model->nodes(i).node_id) != 0) ++n;
    return n;
  }
};

std::string head(int dim, const char* type) {
  return "TASK DIMENSION " + std::to_string(dim) + "\nELEMENT TYPE ID 1 NAME \"t\" TYPE \"" + type +
         "\"\nELEMENT GROUP ID 1 TYPE 1\n";
}

std::vector<double> values(const AB_UM<double, double>& v) {
  std::vector<double> out;
  for (int i = 0; i < v.GetSize(); ++i) out.push_back(v[i]);
  return out;
}

// ---- reader, archive, items ----

TEST_F(EnhancedMacroElement2Test, ReaderTakesTheStructSettingsAndHandsTheRestOn) {
  const std::string joints = "MACRO_JOINT COORDINATES 1 0 0 2 1 0 3 0 1 4 1 1\n";
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + joints +
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" STRUCT_EDGE_R 2 STRUCT_EDGE_S -1 "
                "SMOOTH_R CUBIC NODES 1 2 3 4 QUAD NUMBER_OF_R_EDGE_POINTS 2 2 DIVISION 3 GROUP 1\n"
                "MACRO_ELEMENT 2 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 QUAD GROUP 1\n")
                .number,
            -1);
  ZKEnhancedIsoMacroElement2* me = macro(1);
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->struct_edge_r, 2);
  EXPECT_EQ(me->struct_edge_s, -1);
  EXPECT_EQ(me->smooth_r, 3);
  EXPECT_EQ(me->r_edge_points.GetSize(), 2);
  EXPECT_EQ(me->divisions(1), 3);
  EXPECT_EQ(me->principal_nodes.GetSize(), 4);
  ASSERT_NE(macro(2), nullptr);
  EXPECT_EQ(macro(2)->struct_edge_r, 0);
  EXPECT_EQ(macro(2)->struct_edge_s, 0);
  fresh_model();
  EXPECT_EQ(run(head(2, "ZKGenTestQuad4") + "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" STRUCT_EDGE_R x\n")
                .number,
            501);
}

TEST_F(EnhancedMacroElement2Test, ArchiveOfBothSchemasAndItems) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4")).number, -1);
  ZKEnhancedIsoMacroElement2 stored;
  stored.shape = 3;
  stored.smooth_r = 2;
  stored.smooth_s = 4;
  stored.struct_edge_r = 3;
  stored.struct_edge_s = -2;
  stored.r_edge_points.AddF(3);
  stored.s_edge_points.AddF(2);
  const zk_test::Bytes now = zk_test::store(stored);
  ZKEnhancedIsoMacroElement2 loaded;
  zk_test::load(now, loaded);
  EXPECT_EQ(loaded.struct_edge_r, 3);
  EXPECT_EQ(loaded.struct_edge_s, -2);
  EXPECT_EQ(loaded.smooth_s, 4);
  ASSERT_EQ(loaded.r_edge_points.GetSize(), 1);

  // Schema 1 repeats the smoothing, the settings and the three lists at this level; what
  // it holds there wins over the base's values.
  AB_UM<int, int> r, s;
  r.AddF(4), r.AddF(4);
  s.AddF(2);
  AB_UM<unsigned, unsigned> mask;
  mask.AddF(5u);
  const zk_test::Bytes lists = zk_test::store_bytes([&](CArchive& ar) {
    stored.Serialize(ar);
    r.Serialize(ar);
    s.Serialize(ar);
    mask.Serialize(ar);
  });
  zk_test::Bytes old(now.begin(), now.end() - 8);
  old = zk_test::cat({old, zk_test::u32(3), zk_test::u32(1), zk_test::u32(7), zk_test::u32(0),
                      zk_test::Bytes(lists.begin() + static_cast<long>(now.size()), lists.end())});
  ASSERT_EQ(old[0], 2);  // the schema of this level comes first
  old[0] = 1;
  ZKEnhancedIsoMacroElement2 first;
  zk_test::load(old, first);
  EXPECT_EQ(first.smooth_r, 3);
  EXPECT_EQ(first.smooth_s, 1);
  EXPECT_EQ(first.struct_edge_r, 7);
  EXPECT_EQ(first.struct_edge_s, 0);
  ASSERT_EQ(first.r_edge_points.GetSize(), 2);
  EXPECT_EQ(first.r_edge_points(2), 4);
  ASSERT_EQ(first.smooth_mask.GetSize(), 1);
  EXPECT_EQ(first.smooth_mask(1), 5u);
  old[0] = 0;
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load(old, first); }).number, 303);

  const int base = loaded.ZKEnhancedIsoMacroElement::number_of_items();
  EXPECT_EQ(loaded.number_of_items(), base + 2);
  EXPECT_EQ(loaded.item_label(base + 1), CString("STR_R"));
  EXPECT_EQ(loaded.item_label(base + 2), CString("STR_S"));
  EXPECT_EQ(loaded.item_label(base + 3), CString("NONE"));
  EXPECT_EQ(*static_cast<int*>(loaded.item_ptr(base + 2)), -2);
  EXPECT_EQ(loaded.item_ptr(base + 3), nullptr);
  EXPECT_EQ(loaded.item_type(base + 1), 3);
  EXPECT_EQ(loaded.item_label(base), CString("S(1)"));
}

// ---- check ----

TEST_F(EnhancedMacroElement2Test, CheckOfFamiliesCornersAndRepeatedNodes) {
  // A 2 x 1 rectangle: 1 (0,1) 2 (1,1) 3 (2,1) top, 4 (0,0) 5 (1,0) 6 (2,0) bottom, 7 (0,1)
  // on joint 1's place; 8 (1, 0.5) inside.
  const std::string joints = "MACRO_JOINT COORDINATES 1 0 1 2 1 1 3 2 1 4 0 0 5 1 0 6 2 0 7 0 1 8 1 0.5\n";
  struct Case {
    const char* what;
    int dim;
    const char* type;
    const char* element;
    int raised;
    const char* text;  // in the message, when given
  };
  const std::vector<Case> cases = {
      {"two and two", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 5 6 6 3 4 1 QUAD NUMBER_OF_R_EDGE_POINTS 3 3 "
       "NUMBER_OF_S_EDGE_POINTS 2 2", -1, nullptr},
      {"S-edge 2 reversed", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 5 6 6 3 1 4 QUAD NUMBER_OF_R_EDGE_POINTS 3 3 "
       "NUMBER_OF_S_EDGE_POINTS 2 2", 319, nullptr},
      {"an inner R-edge", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 5 6 7 8 6 3 4 1 QUAD NUMBER_OF_R_EDGE_POINTS 3 3 2 "
       "NUMBER_OF_S_EDGE_POINTS 2 2", -1, nullptr},
      {"an R-edge closed on one macro node", 2, "ZKGenTestQuad4",
       "NODES 1 2 3 1 4 5 6 QUAD NUMBER_OF_R_EDGE_POINTS 4 3", 320, "principal node 1 on r edges"},
      {"a macro node twice on the S-edges", 2, "ZKGenTestQuad4",
       "NODES 1 3 4 6 6 3 3 4 QUAD NUMBER_OF_R_EDGE_POINTS 2 2 NUMBER_OF_S_EDGE_POINTS 2 2", 320,
       "principal node 3 on s edges"},
      {"one R-edge", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 QUAD NUMBER_OF_R_EDGE_POINTS 4", 319, nullptr},
      {"one S-edge", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 5 6 6 3 QUAD NUMBER_OF_R_EDGE_POINTS 3 3 "
       "NUMBER_OF_S_EDGE_POINTS 2", 319, nullptr},
      {"an edge of one point", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 5 6 QUAD NUMBER_OF_R_EDGE_POINTS 3 1 2", 319,
       nullptr},
      {"more edge points than nodes", 2, "ZKGenTestQuad4", "NODES 1 2 3 4 QUAD NUMBER_OF_R_EDGE_POINTS 3 3", 311,
       nullptr},
      {"two R-edges on a bar", 2, "ZKGenTestBar2", "NODES 1 2 4 5 BAR NUMBER_OF_R_EDGE_POINTS 2 2", 319, nullptr},
      {"no shape", 2, "ZKGenTestQuad4", "NODES 1 2 3 4", 312, nullptr},
      {"quadratic on a 4-node type", 2, "ZKGenTestQuad4", "NODES 1 3 4 6 QUAD QUADRATIC", 313, nullptr},
      {"hexahedron with two R-edges", 3, "ZKGenTestHexa8", "NODES 1 2 3 4 5 6 7 8 HEXA NUMBER_OF_R_EDGE_POINTS 4 4",
       319, nullptr},
  };
  for (const auto& c : cases) {
    fresh_model();
    // The brick's joints in 3D: the rectangle at z = 0 with 7 and 8 lifted to z = 1.
    const std::string nodes =
        c.dim == 3 ? "MACRO_JOINT COORDINATES 1 0 1 0 2 1 1 0 3 2 1 0 4 0 0 0 5 1 0 0 6 2 0 0 7 0 1 1 8 1 0.5 1\n"
                   : joints;
    const zk_test::Raised r = run(head(c.dim, c.type) + nodes + "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" " +
                                  c.element + " GROUP 1 EXECUTE\n");
    EXPECT_EQ(r.number, c.raised) << c.what << " " << r.text;
    if (c.text != nullptr) EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << " " << r.text;
  }
}

// ---- the routines of the edge networks ----

TEST_F(EnhancedMacroElement2Test, EdgeParametersSharedMappingsAndCrossCoordinates) {
  // R-edges 1: 1 2 3 at x = 0, 1, 3 (chords 1 and 2); 2: 4 5 5 (a repeated point).
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 1 0 0 2 1 0 3 3 0 4 0 1 5 2 1\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 5 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 3 3\n")
                .number,
            -1);
  ZKEnhancedIsoMacroElement2* me = macro(1);
  ASSERT_NE(me, nullptr);
  using M = ZKEnhancedIsoMacroElement2;
  M::EdgeValues p;
  M::Ints start, end;
  int running = 0;
  M::calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(2, generator().macro_nodes, me->principal_nodes,
                                                                running, me->r_edge_points, p, start, end);
  EXPECT_EQ(running, 6);
  EXPECT_EQ(start(2), 4);
  EXPECT_EQ(end(2), 6);
  ASSERT_EQ(p.GetSize(), 2);
  EXPECT_DOUBLE_EQ(p(1)(2), -1.0 / 3.0);
  EXPECT_DOUBLE_EQ(p(1)(3), 1.0);
  // 2 + 1e-5 in all: the middle point at 2 / (2 + 1e-5).
  EXPECT_NEAR(p(2)(2), 2 * 2 / (2 + 1e-5) - 1, 1e-15);

  // Unification by the mean (0), by an edge (k > 0) or not at all (k < 0).
  auto family = [](std::vector<std::vector<double>> edges) {
    M::EdgeValues e;
    e.SetSize(static_cast<int>(edges.size()), -1);
    for (size_t i = 0; i < edges.size(); ++i)
      for (double v : edges[i]) e(static_cast<int>(i) + 1).AddF(v);
    return e;
  };
  struct Case {
    int k;
    std::vector<double> first, second;
  };
  for (const Case c : {Case{0, {-1, 0.25, 1}, {-1, 0.25, 1}}, Case{2, {-1, 0.5, 1}, {-1, 0.5, 1}},
                       Case{-1, {-1, 0, 1}, {-1, 0.5, 1}}, Case{5, {-1, 0, 1}, {-1, 0.5, 1}}}) {
    M::EdgeValues e = family({{-1, 0, 1}, {-1, 0.5, 1}});
    me->enforce_struct_mapping_to_edges_p_values(e, c.k);
    EXPECT_EQ(values(e(1)), c.first) << c.k;
    EXPECT_EQ(values(e(2)), c.second) << c.k;
  }
  M::Ints counts;
  counts.AddF(3), counts.AddF(4);
  EXPECT_EQ(me->check_struct_mapping(counts), 0);
  counts(2) = 3;
  EXPECT_EQ(me->check_struct_mapping(counts), 1);

  // Cross coordinates: R-edge i from position a to b, the S-edges' points and p values.
  // QUAD: the inner R-edge 3 runs from S-edge 2 at -0.2 to S-edge 1 at -0.4.
  ZKEnhancedIsoMacroElement2 net;
  ASSERT_EQ(run("MACRO_JOINT COORDINATES 11 0 0 12 1 0 13 0 1 14 1 1 15 0 0.4 16 1 0.3\n").number, -1);
  for (int ref : {13, 14, 11, 12, 15, 16, 11, 15, 13, 12, 16, 14}) {
    ZKMacroNodeSmartId id;
    id.set_ref_id(ref, -1);
    net.principal_nodes.AddF(id);
  }
  // R-edges (13 14) (11 12) (15 16) at positions 1-2, 3-4, 5-6; S-edges (11 15 13) and
  // (12 16 14) at 7-9 and 10-12 with p values -1, -0.2, 1 and -1, -0.4, 1.
  M::Ints rs, re, ss, se;
  for (int a : {1, 3, 5}) rs.AddF(a), re.AddF(a + 1);
  for (int a : {7, 10}) ss.AddF(a), se.AddF(a + 2);
  M::EdgeValues sp = family({{-1, -0.2, 1}, {-1, -0.4, 1}});
  M::Values cross;
  M::Ints flags;
  M::calculate_rs_edge_sr_coord(generator().macro_nodes, net.principal_nodes, 3, 3, rs, re, 2, ss, se, sp, cross,
                                flags);
  ASSERT_EQ(cross.GetSize(), 3);
  EXPECT_EQ(cross(1), 1.0);
  EXPECT_EQ(cross(2), -1.0);
  EXPECT_NEAR(cross(3), -0.3, 1e-15);
  EXPECT_EQ(flags(3), 1);
  // HEXA: S-edges 1 (13 14) and 2 (11 12) on face 1, 3 (11 15 13) and 4 (12 16 14) on
  // face 2. R-edge 3 meets only face-2 edges: not flagged. An end found twice takes the
  // smaller value on R-edge 1 (13: -1 on S1, +1 on S3; so 0 with 14 at +1) and the
  // larger on R-edge 2 (12: +1 on S2, -1 on S4; so 0 with 11 at -1).
  M::Ints hs, he;
  for (int a : {1, 3, 7, 10}) hs.AddF(a);
  for (int a : {2, 4, 9, 12}) he.AddF(a);
  M::EdgeValues hp = family({{-1, 1}, {-1, 1}, {-1, -0.2, 1}, {-1, -0.4, 1}});
  M::calculate_rs_edge_sr_coord(generator().macro_nodes, net.principal_nodes, 4, 3, rs, re, 4, hs, he, hp, cross,
                                flags);
  EXPECT_EQ(cross(1), 0.0);
  EXPECT_EQ(cross(2), 0.0);
  EXPECT_NEAR(cross(3), -0.3, 1e-15);
  EXPECT_EQ(std::vector<int>({flags(1), flags(2), flags(3)}), std::vector<int>({1, 1, 0}));
  // An end found nowhere counts as 1e20.
  ss(2) = 8, se(2) = 8;  // S-edge 2 is now the single point 15
  M::calculate_rs_edge_sr_coord(generator().macro_nodes, net.principal_nodes, 3, 3, rs, re, 2, ss, se, sp, cross,
                                flags);
  EXPECT_DOUBLE_EQ(cross(3), (-0.2 + 1e20) / 2);

  // Surrounding edges of a value: within 1e-10 an edge is above and below at once; the
  // unflagged edges fill bounds 3 and 4.
  M::Values at;
  M::Ints on;
  for (double a : {1.0, -1.0, 0.0, 0.5}) at.AddF(a);
  for (int f : {1, 1, 1, 0}) on.AddF(f);
  M::Surrounding around;
  M::find_surrounding_sr_edges_for_rs_coord(0.0 + 5e-11, at, on, around);
  EXPECT_EQ(around.edges[1], 3);
  EXPECT_EQ(around.edges[2], 3);
  EXPECT_EQ(around.edges[4], 4);
  EXPECT_DOUBLE_EQ(around.bounds[3], -1e20);
  M::find_surrounding_sr_edges_for_rs_coord(0.7, at, on, around);
  EXPECT_EQ(around.edges[1], 1);
  EXPECT_EQ(around.edges[2], 3);
  EXPECT_EQ(around.edges[3], 4);
  EXPECT_EQ(around.edges[4], 4);  // kept from before: nothing unflagged above 0.7
  EXPECT_DOUBLE_EQ(around.bounds[4], 1e20);
}

TEST_F(EnhancedMacroElement2Test, PointsOnAnEdgeWithAndWithoutSmoothing) {
  // Five points of the unit circle at 0, 90, 180, 270 and 360 degrees (a closed edge of
  // two macro nodes at the same place), and three points of y = x^2 at x = 0, 1, 2.
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 1 1 0 2 0 1 3 -1 0 4 0 -1 5 1 0 6 0 0 7 1 1 8 2 4\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 6 7 8 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 5 3\n")
                .number,
            -1);
  ZKEnhancedIsoMacroElement2* me = macro(1);
  using M = ZKEnhancedIsoMacroElement2;
  M::EdgeValues p;
  M::Ints start, end;
  int running = 0;
  M::calculate_rs_edges_p_values_and_rs_edges_p_index_start_end(2, generator().macro_nodes, me->principal_nodes,
                                                                running, me->r_edge_points, p, start, end);
  M::Values xs, ys;
  xs.SetSize(4, -1), ys.SetSize(4, -1);
  RCV x(2);
  auto at = [&](double t, int kind, int edge) {
    me->interpolate_coords(t, 2, generator().macro_nodes, kind, start(edge) - 1, p(edge), x, xs, ys);
    return std::vector<double>({x(1), x(2)});
  };
  // Beyond the ends, and on a point.
  EXPECT_EQ(at(-3, 3, 1), std::vector<double>({1, 0}));
  EXPECT_EQ(at(7, 3, 2), std::vector<double>({2, 4}));
  EXPECT_EQ(at(p(1)(2), 3, 1), std::vector<double>({0, 1}));
  // Straight: the middle of the first chord.
  EXPECT_NEAR(at(-0.75, 1, 1)[0], 0.5, 1e-15);
  // Cubic on the closed circle, first interval: the predecessor is point 4 at p -1.5,
  // so the four points are (0,-1), (1,0), (0,1), (-1,0) at -1.5, -1, -0.5, 0; at -0.75
  // (half-way) Lagrange gives x = (-1/16)(0) + (9/16)(1) + (9/16)(0) + (-1/16)(-1) = 10/16
  // and y = -(-1)/16 + 0 + 9/16 - 0 = 10/16.
  const auto c = at(-0.75, 3, 1);
  EXPECT_NEAR(c[0], 0.625, 1e-14);
  EXPECT_NEAR(c[1], 0.625, 1e-14);
  // Three points of y = x^2 (chords sqrt 2 and sqrt 10): the cubic kind of three points
  // is the Lagrange quadratic through them in the parameter, here half-way in the
  // second interval.
  const double t2 = p(2)(2);
  const double t = (t2 + 1.0) / 2.0;
  // Point 1 is the origin, so only the weights of points 2 and 3 count.
  const double l1 = (t + 1) * (t - 1) / ((t2 + 1) * (t2 - 1)), l2 = (t + 1) * (t - t2) / ((1 + 1) * (1 - t2));
  const auto q = at(t, 3, 2);
  EXPECT_NEAR(q[0], l1 * 1 + l2 * 2, 1e-14);
  EXPECT_NEAR(q[1], l1 * 1 + l2 * 4, 1e-14);
  // A mask that clears one end of the interval makes it straight.
  me->smooth_mask.AddF(0x1u);  // only position 1
  EXPECT_NEAR(at(-0.75, 3, 1)[0], 0.5, 1e-15);
  me->smooth_mask(1) = 0x3u;  // positions 1 and 2
  EXPECT_NEAR(at(-0.75, 3, 1)[0], 0.625, 1e-14);
}

// ---- generation ----

TEST_F(EnhancedMacroElement2Test, StraightNetworkGivesTheBilinearMeshOnce) {
  // Parallelogram: R-edge 1 (s = +1) from 3 (1,2) to 4 (4,2),
  // R-edge 2 from 1 (0,0) to 2 (3,0), S-edge 1 from 2 to 4, S-edge 2 from 1 to 3. The
  // bilinear map is x = 2 + 1.5 r + 0.5 s, y = 1 + s.
  const std::string input = head(2, "ZKGenTestQuad4") +
                            "MACRO_JOINT COORDINATES 1 0 0 2 3 0 3 1 2 4 4 2\n"
                            "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 3 4 1 2 2 4 1 3 QUAD "
                            "NUMBER_OF_R_EDGE_POINTS 2 2 NUMBER_OF_S_EDGE_POINTS 2 2 DIVISION 3 DIR 2 DIVISION 2 "
                            "GROUP 1 EXECUTE\n";
  ASSERT_EQ(run(input).number, -1);
  ASSERT_EQ(count_nodes(), 12);
  // Order SR: node j + 3 (i - 1), r = 1 - 2 (i - 1) / 3, s = 1 - (j - 1).
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      const double r = 1 - 2.0 * (i - 1) / 3, s = 1.0 - (j - 1);
      const ZKNode* n = node(j + 3 * (i - 1));
      ASSERT_NE(n, nullptr);
      EXPECT_NEAR(n->coords(1), 2 + 1.5 * r + 0.5 * s, 1e-14);
      EXPECT_NEAR(n->coords(2), 1 + s, 1e-14);
    }
  EXPECT_EQ(model->element_groups(1).elements.GetSize(), 6);
  ASSERT_EQ(run("MACRO_ELEMENT 1 UPDATE EXECUTE\n").number, -1);
  EXPECT_EQ(count_nodes(), 12);
  EXPECT_EQ(model->element_groups(1).elements.GetSize(), 6);
}

TEST_F(EnhancedMacroElement2Test, CurvedTopEdgeAndBilinearBrick) {
  // Unit square with R-edge 1 (s = +1) bent up to a parabola through (0,1) (0.5,1.25)
  // (1,1), smoothed, the other sides straight. Two divisions each way: the top row is
  // the edge's points; the middle row blends: the lofting in s gives half the top
  // edge's point plus half the bottom's, the S-lofting and both corner terms cancel to
  // the straight square, so the centre is (0.5, 0.5 + 0.25 / 2).
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") +
                "MACRO_JOINT COORDINATES 1 0 1 2 0.5 1.25 3 1 1 4 0 0 5 1 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 5 3 4 1 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 3 2 NUMBER_OF_S_EDGE_POINTS 2 2 SMOOTH_R CUBIC DIVISION 2 DIR 2 DIVISION 2 "
                "GROUP 1 EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(count_nodes(), 9);
  // Order RS: node i + 3 (j - 1); the centre is node 5, the top middle node 2.
  EXPECT_NEAR(node(2)->coords(1), 0.5, 1e-14);
  EXPECT_NEAR(node(2)->coords(2), 1.25, 1e-14);
  EXPECT_NEAR(node(5)->coords(1), 0.5, 1e-14);
  EXPECT_NEAR(node(5)->coords(2), 0.625, 1e-14);
  EXPECT_NEAR(node(8)->coords(2), 0.0, 1e-14);

  // A brick 2 x 1 x 1 given by four R-edges and four S-edges of two points: corners at
  // t = +1: 1 (0,1,1) 2 (2,1,1) 3 (0,0,1) 4 (2,0,1), at t = -1: 5 (0,0,0) 6 (2,0,0)
  // 7 (0,1,0) 8 (2,1,0). Trilinear: x = 1 + r, y = (1 + s) / 2, z = (1 + t) / 2.
  fresh_model();
  ASSERT_EQ(run(head(3, "ZKGenTestHexa8") +
                "MACRO_JOINT COORDINATES 1 0 1 1 2 2 1 1 3 0 0 1 4 2 0 1 5 0 0 0 6 2 0 0 7 0 1 0 8 2 1 0\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 6 7 8 4 2 3 1 5 7 6 8 HEXA "
                "NUMBER_OF_R_EDGE_POINTS 2 2 2 2 NUMBER_OF_S_EDGE_POINTS 2 2 2 2 DIVISION 2 DIR 2 DIVISION 2 DIR 3 "
                "DIVISION 2 GROUP 1 EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(count_nodes(), 27);
  int checked = 0;
  for (int i = 1; i <= model->nodes.GetSize(); ++i) {
    const RCV& x = model->nodes(i).coords;
    // Every node lies on the grid of the trilinear map: x in {0,1,2}, y and z in {0, 0.5, 1}.
    EXPECT_NEAR(x(1), std::round(x(1)), 1e-14);
    EXPECT_NEAR(2 * x(2), std::round(2 * x(2)), 1e-14);
    EXPECT_NEAR(2 * x(3), std::round(2 * x(3)), 1e-14);
    if (std::fabs(x(1) - 1) < 1e-12 && std::fabs(x(2) - 0.5) < 1e-12 && std::fabs(x(3) - 0.5) < 1e-12) ++checked;
  }
  EXPECT_EQ(checked, 1);  // the centre once
}

TEST_F(EnhancedMacroElement2Test, DivisionsFollowTheReferenceEdge) {
  // R-edge 1 of three points with segments 1 and 3 (x = 0, 1, 4 at y = 1), R-edge 2
  // straight below. DEFAULT_DX 1 with STRUCT_EDGE_R 1: segments from the +1 end: 3 then
  // 1, L = 4, count 4, divided 3 and 1: four ratios 1/4, so r = 1, 0.5, 0, -0.5, -1, and
  // with the p values -1, -0.5, 1 of the reference shared by both R-edges r = -0.5 is
  // the middle point (1, 1) and (1, 0) below it.
  const std::string joints = "MACRO_JOINT COORDINATES 1 0 1 2 1 1 3 4 1 4 0 0 5 1 0 6 4 0\n";
  const std::string element = "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 6 6 3 4 1 QUAD "
                              "NUMBER_OF_R_EDGE_POINTS 3 3 NUMBER_OF_S_EDGE_POINTS 2 2 DIVISION 2 DR 1 2 DEFAULT_DX 1 ";
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + joints + element + "STRUCT_EDGE_R 1 GROUP 1 EXECUTE\n").number, -1);
  EXPECT_EQ(count_nodes(), 10);
  int at_middle = 0;
  for (int i = 1; i <= model->nodes.GetSize(); ++i)
    if (std::fabs(model->nodes(i).coords(1) - 1.0) < 1e-14) ++at_middle;
  EXPECT_EQ(at_middle, 2);
  ZKEnhancedIsoMacroElement2* me = macro(1);
  EXPECT_EQ(me->divisions(1), 2);
  ASSERT_EQ(me->division_ratios(1).GetSize(), 2);
  EXPECT_EQ(me->division_ratios(1)(2), 2.0);
  // The ratios of the run, by the routine itself.
  ASSERT_EQ(me->try_apply_dxyz(model.get()), 1);
  EXPECT_EQ(me->divisions(1), 4);
  EXPECT_EQ(values(me->division_ratios(1)), std::vector<double>({0.25, 0.25, 0.25, 0.25}));
  // Own parametrisations (-1): uniform, max(round(4 / 1), 1) = 4, no ratios; a size of
  // 10 gives one division.
  me->struct_edge_r = -1;
  me->try_apply_dxyz(model.get());
  EXPECT_EQ(me->divisions(1), 4);
  EXPECT_EQ(me->division_ratios(1).GetSize(), 0);
  me->default_sizes(1) = 10;
  me->try_apply_dxyz(model.get());
  EXPECT_EQ(me->divisions(1), 1);
}

TEST_F(EnhancedMacroElement2Test, BarOnTheParabolaThroughItsPoints) {
  // One R-edge through (0,0) (1,1) (2,4) with the cubic kind: three points give the
  // quadratic in the chord parameter; the nodes at the parameters of the points are
  // the points.
  ASSERT_EQ(run(head(2, "ZKGenTestBar2") +
                "MACRO_JOINT COORDINATES 1 0 0 2 1 1 3 2 4\n"
                "MACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 BAR NUMBER_OF_R_EDGE_POINTS 3 "
                "SMOOTH_R CUBIC DIVISION 8 GROUP 1 EXECUTE\n")
                .number,
            -1);
  ASSERT_EQ(count_nodes(), 9);
  // The curve is x(t), y(t) quadratic in t with y = x^2 only at the points; every node
  // lies on that curve: check the quadratic through the three points in t.
  const double a = std::sqrt(2.0), b = std::sqrt(10.0), t2 = 2 * a / (a + b) - 1;
  for (int i = 1; i <= 9; ++i) {
    const double t = 1 - 2.0 * (i - 1) / 8;
    const double l1 = (t + 1) * (t - 1) / ((t2 + 1) * (t2 - 1)), l2 = (t + 1) * (t - t2) / (2 * (1 - t2));
    ASSERT_NE(node(i), nullptr);
    EXPECT_NEAR(node(i)->coords(1), l1 * 1 + l2 * 2, 1e-13) << i;
    EXPECT_NEAR(node(i)->coords(2), l1 * 1 + l2 * 4, 1e-13) << i;
  }
}

// ---- drawing ----

// Records the segments and texts the drawing hands to the post-processor.
class RecordingPostProcess : public ZKPostProcess {
 public:
  struct Text {
    std::string text;
    double x, y, z;
  };
  std::vector<Text> texts;
  void print_text_3d(int, const char* text, double x, double y, double z) override {
    texts.push_back({text, x, y, z});
  }
};

class RecordingDrawer : public ZKVMESHPostProcess {
 public:
  struct Segment {
    double a[3], b[3];
    int flags;
  };
  std::vector<Segment> segments;
  void draw_curve(CurveFunction, void*, int, double (*points)[4], int count, int flags) override {
    if (count != 2) return;
    segments.push_back({{points[0][0], points[0][1], points[0][2]}, {points[1][0], points[1][1], points[1][2]}, flags});
  }
};

struct DrawCase {
  const char* what;
  int dim;
  const char* type;
  const char* joints;
  const char* element;  // after the class name
  int render_mode;
  int segments;
  std::vector<std::vector<double>> first;  // the first segments, start then end (x, y)
};

// QUAD: 11 (0,1) 12 (1,1.2) 13 (2,1) 14 (0,0) 15 (2,0), 16 (1, 0.5). Corners (-1,+1) 11,
// (+1,+1) 13, (-1,-1) 14, (+1,-1) 15.
const char* const kQuadJoints = "MACRO_JOINT COORDINATES 11 0 1 12 1 1.2 13 2 1 14 0 0 15 2 0 16 1 0.5\n";
// Unit cube: 1 (0,1,1) 2 (1,1,1) 3 (0,0,1) 4 (1,0,1) 5 (0,0,0) 6 (1,0,0) 7 (0,1,0) 8 (1,1,0).
const char* const kCubeJoints =
    "MACRO_JOINT COORDINATES 1 0 1 1 2 1 1 1 3 0 0 1 4 1 0 1 5 0 0 0 6 1 0 0 7 0 1 0 8 1 1 0\n";

const std::vector<DrawCase> kDrawings = {
    // R-edge 1 in two segments, R-edge 2 in one, the straight sides (-1,+1)-(-1,-1) and
    // (+1,+1)-(+1,-1).
    {"first kind, two R-edges", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement\" NODES 11 12 13 14 15 QUAD NUMBER_OF_R_EDGE_POINTS 3 2", 7168, 5,
     {{0, 1, 1, 1.2}, {1, 1.2, 2, 1}, {0, 0, 2, 0}, {0, 1, 0, 0}, {2, 1, 2, 0}}},
    // Picking: the two diagonals (+1,+1)-(-1,-1) and (-1,+1)-(+1,-1) first.
    {"first kind, picking", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement\" NODES 11 12 13 14 15 QUAD NUMBER_OF_R_EDGE_POINTS 3 2", 7170, 7,
     {{2, 1, 0, 0}, {0, 1, 2, 0}, {0, 1, 1, 1.2}}},
    // Without edges: corners 1 (-1,+1) 2 (+1,+1) 3 (-1,-1) 4 (+1,-1); straight sides
    // (+1,+1)-(-1,+1), (+1,-1)-(-1,-1), (-1,+1)-(-1,-1), (+1,+1)-(+1,-1).
    {"first kind, corners only", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement\" NODES 11 13 14 15 QUAD", 7168, 4,
     {{2, 1, 0, 1}, {2, 0, 0, 0}, {0, 1, 0, 0}, {2, 1, 2, 0}}},
    // A BAR with an R-edge of four points: the one segment from its end to its start.
    {"bar", 2, "ZKGenTestBar2", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement\" NODES 11 12 13 15 BAR NUMBER_OF_R_EDGE_POINTS 4", 7168, 1, {{2, 0, 0, 1}}},
    // Second kind: three R-edges (the third 11 16 13 through the middle) and two S-edges
    // drawn as five polylines; with picking two diagonals more.
    {"second kind, inner R-edge", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement2\" NODES 11 12 13 14 15 11 16 13 15 13 14 11 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 3 "
     "NUMBER_OF_S_EDGE_POINTS 2 2",
     7168, 2 + 1 + 2 + 1 + 1, {{0, 1, 1, 1.2}, {1, 1.2, 2, 1}, {0, 0, 2, 0}, {0, 1, 1, 0.5}, {1, 0.5, 2, 1}}},
    {"second kind, picking", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement2\" NODES 11 12 13 14 15 11 16 13 15 13 14 11 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 3 "
     "NUMBER_OF_S_EDGE_POINTS 2 2",
     7170, 9, {{2, 1, 0, 0}, {0, 1, 2, 0}}},
    // Three R-edges and no S-edge: three polylines and the straight sides r = -1, +1.
    {"second kind, R-edges only", 2, "ZKGenTestQuad4", kQuadJoints,
     "\"ZKEnhancedIsoMacroElement2\" NODES 11 12 13 14 15 11 16 13 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 3", 7168, 7,
     {{0, 1, 1, 1.2}, {1, 1.2, 2, 1}, {0, 0, 2, 0}, {0, 1, 1, 0.5}, {1, 0.5, 2, 1}, {0, 1, 0, 0}, {2, 1, 2, 0}}},
    // Second-kind HEXA with five R-edges (the fifth 9 10 11 across face 2) and no S-edge:
    // the five R polylines (six segments), then the four straight sides in s and in t.
    {"second kind, hexahedron with an inner R-edge", 3, "ZKGenTestHexa8",
     "MACRO_JOINT COORDINATES 1 0 1 1 2 1 1 1 3 0 0 1 4 1 0 1 5 0 0 0 6 1 0 0 7 0 1 0 8 1 1 0 9 0 0.5 0 10 0.5 0.5 0 "
     "11 1 0.5 0\n",
     "\"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 6 7 8 9 10 11 HEXA NUMBER_OF_R_EDGE_POINTS 2 2 2 2 3", 7168,
     6 + 4 + 4, {{0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 1, 0.5}}},
    // HEXA by its corners while picking: 8 diagonal segments, then 4 + 4 + 4 sides; the
    // first diagonal runs (+1,+1,+1) = 2 to (-1,-1,-1) = 5, the fifth back.
    {"hexahedron, picking", 3, "ZKGenTestHexa8", kCubeJoints,
     "\"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 5 6 7 8 HEXA", 7170, 20, {{1, 1, 0, 0}}},
};

TEST_F(EnhancedMacroElement2Test, DrawingSegmentsOfBothKinds) {
  for (const DrawCase& c : kDrawings) {
    SCOPED_TRACE(c.what);
    fresh_model();
    ASSERT_EQ(run(head(c.dim, c.type) + c.joints + "MACRO_ELEMENT 7 GENERATE " + c.element + "\n").number, -1);
    RecordingPostProcess pp;
    pp.render_mode = c.render_mode;
    RecordingDrawer drawer;
    drawer.post_process = &pp;
    double points[2][4];
    ZKMacroElement* me = generator().macro_elements(1);
    EXPECT_EQ(me->draw_macro_element(0, &drawer, model.get(), points, 1), 1);
    ASSERT_EQ(static_cast<int>(drawer.segments.size()), c.segments);
    for (size_t k = 0; k < c.first.size(); ++k) {
      const auto& s = drawer.segments[k];
      const auto& e = c.first[k];
      EXPECT_EQ(std::vector<double>({s.a[0], s.a[1], s.b[0], s.b[1]}), e) << "segment " << k;
      EXPECT_EQ(s.flags, 1);
    }
    if (c.dim == 2)
      for (const auto& s : drawer.segments) EXPECT_EQ(s.a[2] + s.b[2], 0.0);
    EXPECT_TRUE(pp.texts.empty());
  }
  // The reverse of the first hexahedron diagonal comes fifth.
  fresh_model();
  ASSERT_EQ(run(head(3, "ZKGenTestHexa8") + kCubeJoints +
                "MACRO_ELEMENT 7 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 1 2 3 4 5 6 7 8 HEXA\n")
                .number,
            -1);
  RecordingPostProcess pp;
  pp.render_mode = 7170;
  RecordingDrawer drawer;
  drawer.post_process = &pp;
  double points[2][4];
  generator().macro_elements(1)->draw_macro_element(0, &drawer, model.get(), points, 1);
  ASSERT_EQ(drawer.segments.size(), 20u);
  EXPECT_EQ(std::vector<double>({drawer.segments[0].a[0], drawer.segments[0].a[1], drawer.segments[0].a[2]}),
            std::vector<double>({1, 1, 1}));
  EXPECT_EQ(std::vector<double>({drawer.segments[4].a[0], drawer.segments[4].a[1], drawer.segments[4].a[2]}),
            std::vector<double>({0, 0, 0}));
}

TEST_F(EnhancedMacroElement2Test, LabelAtTheCentroidAndDrawFlag) {
  ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + kQuadJoints +
                "MACRO_ELEMENT 7 GENERATE \"ZKEnhancedIsoMacroElement\" NODES 11 12 13 14 15 QUAD "
                "NUMBER_OF_R_EDGE_POINTS 3 2\n")
                .number,
            -1);
  ZKMacroElement* me = generator().macro_elements(1);
  RecordingPostProcess pp;
  RecordingDrawer drawer;
  drawer.post_process = &pp;
  drawer.macro_element_marks.AddF(2u);
  double points[2][4];
  // Flags 4 without the value 1: the label, and the segments handed on with a clear flag.
  me->draw_macro_element(0, &drawer, model.get(), points, 4);
  ASSERT_EQ(pp.texts.size(), 1u);
  EXPECT_EQ(pp.texts[0].text, " 7");
  // Mean of 0 1 2 0 2 and 1 1.2 1 0 0.
  EXPECT_NEAR(pp.texts[0].x, 1.0, 1e-15);
  EXPECT_NEAR(pp.texts[0].y, 0.64, 1e-15);
  EXPECT_EQ(pp.texts[0].z, 0.0);
  ASSERT_EQ(drawer.segments.size(), 5u);
  for (const auto& s : drawer.segments) EXPECT_EQ(s.flags, 0);
  // No label without the display flag, without the value 4, or while picking.
  pp.texts.clear();
  me->draw_macro_element(0, &drawer, model.get(), points, 1);
  drawer.macro_element_marks(1) = 0u;
  me->draw_macro_element(0, &drawer, model.get(), points, 5);
  drawer.macro_element_marks(1) = 2u;
  pp.render_mode = 7170;
  me->draw_macro_element(0, &drawer, model.get(), points, 5);
  EXPECT_TRUE(pp.texts.empty());
  // Nothing at all without principal nodes.
  ASSERT_EQ(run("MACRO_ELEMENT 8 GENERATE \"ZKEnhancedIsoMacroElement\" QUAD\n").number, -1);
  drawer.segments.clear();
  EXPECT_EQ(generator().macro_elements(2)->draw_macro_element(1, &drawer, model.get(), points, 5), 1);
  EXPECT_TRUE(drawer.segments.empty());
}

// An edge needs two points: a count below that (a negative one would reach before the
// list) is refused by the check of both enhanced kinds.
TEST_F(EnhancedMacroElement2Test, EdgeCountsBelowTwoAreRefused) {
  for (const char* kind : {"ZKEnhancedIsoMacroElement", "ZKEnhancedIsoMacroElement2"})
    for (const char* counts : {"NUMBER_OF_R_EDGE_POINTS -1 5", "NUMBER_OF_R_EDGE_POINTS 2 2 NUMBER_OF_S_EDGE_POINTS 0 2"}) {
      fresh_model();
      const zk_test::Raised r = run(head(2, "ZKGenTestQuad4") + kQuadJoints + "MACRO_ELEMENT 1 GENERATE \"" + kind +
                                    "\" NODES 11 13 14 15 QUAD " + counts + " GROUP 1 EXECUTE\n");
      EXPECT_EQ(r.number, 319) << kind << " " << counts << " " << r.text;
      EXPECT_EQ(count_nodes(), 0);
    }
}

// ---- corner names ----

TEST_F(EnhancedMacroElement2Test, CornerNamesComeFromTheCornerPrincipalNodes) {
  // R-edge 1 of three points (11 12 13) on s = +1, R-edge 2 (14 15) on s = -1; positions
  // 1 and 3 are the corners (-1,+1) and (+1,+1), position 2 a point on the edge. Two
  // divisions each way, order RS: node i + 3 (j - 1), i from r = +1, j from s = +1.
  struct Case {
    const char* what;
    const char* kind;
    const char* props;
    std::vector<std::pair<const char*, std::vector<int>>> lists;
  };
  const std::vector<Case> cases = {
      {"first kind", "ZKEnhancedIsoMacroElement", "NODEPROP \"a\" ID 1 NODEPROP \"b\" ID 3",
       {{"a", {3}}, {"b", {1}}, {"ab", {1, 2, 3}}, {"ba", {}}}},
      // A name on a point that is no corner names nothing; the corner (+1,-1) is
      // position 5.
      {"edge point", "ZKEnhancedIsoMacroElement", "NODEPROP \"m\" ID 2 NODEPROP \"c\" ID 5",
       {{"m", {}}, {"c", {7}}}},
      {"second kind", "ZKEnhancedIsoMacroElement2", "NODEPROP \"a\" ID 1 NODEPROP \"d\" ID 4",
       {{"a", {3}}, {"d", {9}}, {"ad", {3, 6, 9}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_model();
    ASSERT_EQ(run(head(2, "ZKGenTestQuad4") + kQuadJoints + "MACRO_ELEMENT 1 GENERATE \"" + c.kind +
                  "\" NODES 11 12 13 14 15 15 13 14 11 QUAD NUMBER_OF_R_EDGE_POINTS 3 2 NUMBER_OF_S_EDGE_POINTS 2 2 "
                  "DIVISION 2 DIR 2 DIVISION 2 GROUP 1 " +
                  c.props + " EXECUTE\n")
                  .number,
              -1);
    for (const auto& [name, expected] : c.lists) EXPECT_EQ(ids(name), expected) << name;
  }
}

}  // namespace
