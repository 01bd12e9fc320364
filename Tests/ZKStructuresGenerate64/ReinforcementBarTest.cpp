// The reinforcement bar's reader and its segment/face cut.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StructuresGenerateFixture.h"
#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"

namespace {

ZKDiscreteReinforcementME* bar_at(ZKStructuresGenerate* g, int ref) {
  const int p = g->macro_elements_smart_ids_map.get_id(ref, -1, 1);
  if (p < 1 || p > g->macro_elements.GetSize()) return nullptr;
  return dynamic_cast<ZKDiscreteReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(p)));
}

TEST_F(StructuresGenerateTest, BarReaderSetsItsFieldsAndDefaults) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  model->debug_mode = 1;
  set_input("REINFORCEMENT GENERATE BAR 3 ; OTHER");
  EXPECT_EQ(g->process_zelto_format(), 1);
  ZKDiscreteReinforcementME* plain = bar_at(g, 3);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->approximation, 1);
  EXPECT_EQ(plain->processing_flags, 1);
  EXPECT_EQ(plain->reject_outside_element, 1);
  EXPECT_EQ(plain->max_segment_size, -1e20);
  EXPECT_EQ(plain->embedding_intervals.GetSize(), 0);
  EXPECT_EQ(plain->shape, 7);
  EXPECT_EQ(plain->reading, 0);
  set_input("GENERATE BAR 4 EMBEDDED IN SOLIDS TINY MINIMUM 0.01 "
            "PROCESS_FLAG USE_REFERENCE_COORDS COPY_DEFORMATION ACCEPT_OUTSIDE_1ST_ELEMENT 0.5 QUADRATIC "
            "MAX_SEGMENT_SIZE 0.5 FROM 1 TO 3 BY 2 AT 7 FROM SELECTION \"hosts\" NEGLIGIBLE_SIZE 1e-6 ; OTHER");
  g->read_reinforcement();
  ZKDiscreteReinforcementME* bar = bar_at(g, 4);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tiny, 1);
  EXPECT_DOUBLE_EQ(bar->minimum_node_distance, 0.01);
  EXPECT_EQ(bar->processing_flags, 2);
  EXPECT_EQ(bar->reject_outside_element, 0);
  EXPECT_EQ(bar->accept_outside_first_element, 1);
  EXPECT_DOUBLE_EQ(bar->outside_tolerance, 0.5);
  EXPECT_EQ(bar->approximation, 2);
  EXPECT_DOUBLE_EQ(bar->max_segment_size, 0.5);
  // One interval set per FROM/AT clause: (first, last, step) of group user ids.
  ASSERT_EQ(bar->embedding_intervals.GetSize(), 2);
  const int intervals[2][3] = {{1, 3, 2}, {7, 7, 1}};
  for (int c = 1; c <= 2; ++c) {
    SCOPED_TRACE(c);
    ASSERT_EQ(bar->embedding_intervals(c).GetSize(), 1);
    const ZKSmartIdInterval<int>* interval = bar->clause_interval(c);
    ASSERT_NE(interval, nullptr);
    const ZKSmartIdBase<int, int>* from = interval->from;
    const ZKSmartIdBase<int, int>* to = interval->to;
    EXPECT_EQ(from->get_ref_id(), intervals[c - 1][0]);
    EXPECT_EQ(to->get_ref_id(), intervals[c - 1][1]);
    EXPECT_EQ(interval->by, intervals[c - 1][2]);
  }
  EXPECT_EQ(std::string(bar->embedding_selection.GetString()), "hosts");
  EXPECT_DOUBLE_EQ(bar->negligible_size, 1e-6);
  EXPECT_EQ(rest(), ";");
  // A copy starts with no negligible size of its own.
  ZKDiscreteReinforcementME copy(*bar);
  EXPECT_EQ(copy.negligible_size, 0.0);
  EXPECT_EQ(copy.tiny, 1);
}

// SELECTION alone, not behind FROM or AT, is taken away and the macro-element reader is
// asked about what follows: here nothing of its own, so the bar ends there.
TEST_F(StructuresGenerateTest, LoneSelectionInABarIsPassedOver) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  set_input("GENERATE BAR 5 TINY MAX_SEGMENT_SIZE 0.25 SELECTION ; OTHER");
  const zk_test::Raised r = zk_test::raised_by([&] { g->read_reinforcement(); });
  ASSERT_LT(r.number, 0) << r.number << ": " << r.text;
  ZKDiscreteReinforcementME* bar = bar_at(g, 5);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->tiny, 1);
  EXPECT_DOUBLE_EQ(bar->max_segment_size, 0.25);
  EXPECT_TRUE(bar->embedding_selection.IsEmpty());
  EXPECT_EQ(rest(), ";");
}

// A host interval whose group does not exist is refused with 302 while the bar has no
// nodes; a bar that has its nodes, and all of whose elements still exist, is accepted.
TEST_F(StructuresGenerateTest, UnresolvedHostGroupMattersOnlyBeforeTheBarIsMade) {
  const zk_test::Raised made = run_model("TASK DIMENSION 3\nELEMENT TYPE ID 1 TYPE \"ZKIsoTruss<xx>\"\nELEMENT GROUP ID 1 TYPE 1\n");
  ASSERT_LT(made.number, 0) << made.text;
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  set_input("GENERATE BAR 8 GROUP 1 FROM 99 ; OTHER");
  ASSERT_LT(zk_test::raised_by([&] { g->read_reinforcement(); }).number, 0);
  ZKDiscreteReinforcementME* bar = bar_at(g, 8);
  ASSERT_NE(bar, nullptr);
  const zk_test::Raised before = zk_test::raised_by([&] { bar->check(); });
  EXPECT_EQ(before.number, 302) << before.text;
  EXPECT_NE(before.text.find("interval_from"), std::string::npos) << before.text;
  bar->bar_nodes.SetSize(1, -1);
  const zk_test::Raised after = zk_test::raised_by([&] { bar->check(); });
  EXPECT_LT(after.number, 0) << after.number << ": " << after.text;
}

TEST_F(StructuresGenerateTest, BarReaderRefusesMissingNumbers) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  for (const char* text : {"GENERATE BAR 2 MINIMUM x", "GENERATE BAR 2 REPEAT -1", "GENERATE BAR 2 MAX_SEGMENT_SIZE ;",
                           "GENERATE BAR 2 FROM SELECTION x"}) {
    SCOPED_TRACE(text);
    set_input(text);
    const zk_test::Raised r = zk_test::raised_by([&] { g->read_reinforcement(); });
    EXPECT_EQ(r.number, 501) << r.text;
  }
}

// Plane corners go into the macro-element's node list once; each plane keeps their
// positions in polygon order; a plane number beyond the list adds empty planes.
TEST_F(StructuresGenerateTest, PlaneReaderKeepsEachCornerOnceWithItsPositions) {
  ZKStructuresGenerate* g = generator();
  ASSERT_NE(g, nullptr);
  set_input("REINFORCEMENT GENERATE PLANE 6 PLANE 3 NODES 11 12 13 PLANE 1 THROUGH NODES 12 14 ; OTHER");
  model->debug_mode = 1;
  EXPECT_EQ(g->process_zelto_format(), 1);
  const int p = g->macro_elements_smart_ids_map.get_id(6, -1, 1);
  ASSERT_GE(p, 1);
  auto* plane = dynamic_cast<ZKDiscretePlaneReinforcementME*>(static_cast<ZKMacroElement*>(g->macro_elements(p)));
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->shape, 0);
  EXPECT_EQ(plane->principal_nodes.GetSize(), 4);
  ASSERT_EQ(plane->plane_node_positions.GetSize(), 3);
  const std::vector<std::vector<int>> expected = {{2, 4}, {}, {1, 2, 3}};
  for (int k = 1; k <= 3; ++k) {
    const AB_UM<int, int>& positions = plane->plane_node_positions(k);
    ASSERT_EQ(positions.GetSize(), static_cast<int>(expected[k - 1].size())) << k;
    for (int i = 1; i <= positions.GetSize(); ++i) EXPECT_EQ(positions(i), expected[k - 1][i - 1]) << k;
  }
  EXPECT_EQ(rest(), ";");
}

struct CutCase {
  const char* what;
  int corners;
  double a[3], b[3];
  int cut;
  double t;  // segment parameter of the cut
  double coefficients[4];
};

// The face z = 1 over the unit square: corners (0,0), (1,0), (1,1), (0,1) (bilinear
// r, s = -1..1), or the triangle of its first three corners (area coordinates). A point
// (x, y) of the square has the bilinear weights (1-x)(1-y), x(1-y), xy, (1-x)y and the
// triangle weights 1-x, x-y, y.
TEST(ReinforcementCut, SegmentMeetsFaceAtTheRightPointWithItsWeights) {
  const double face[4][3] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const CutCase cases[] = {
      {"quad, crossing at (0.25, 0.5)", 4, {0.25, 0.5, 0}, {0.25, 0.5, 2}, 1, 0.5, {0.375, 0.125, 0.125, 0.375}},
      {"quad, slanted to (0.5, 0.5) at t 0.25", 4, {0.5, 0.5, 0.5}, {0.5, 0.5, 2.5}, 1, 0.25, {0.25, 0.25, 0.25, 0.25}},
      {"quad, beside the face", 4, {1.5, 0.5, 0}, {1.5, 0.5, 2}, 0, 0, {}},
      {"quad, ending before it", 4, {0.5, 0.5, 0}, {0.5, 0.5, 0.9}, 0, 0, {}},
      {"quad, parallel", 4, {0, 0.5, 0.5}, {1, 0.5, 0.5}, 0, 0, {}},
      {"triangle, crossing at (0.75, 0.25)", 3, {0.75, 0.25, 2}, {0.75, 0.25, 0}, 1, 0.5, {0.25, 0.5, 0.25}},
      {"triangle, crossing beyond its diagonal", 3, {0.25, 0.75, 2}, {0.25, 0.75, 0}, 0, 0, {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    double point[3] = {}, coefficients[4] = {}, t = -1;
    const int cut =
        ZKDiscreteReinforcementME::segment_face_intersection(face, c.corners, c.a, c.b, 1e-9, point, t, coefficients);
    ASSERT_EQ(cut, c.cut);
    if (cut == 0) continue;
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_NEAR(point[2], 1.0, 1e-12);
    for (int k = 0; k < c.corners; ++k) EXPECT_NEAR(coefficients[k], c.coefficients[k], 1e-12) << k;
  }
}

}  // namespace
