// Result records: convergence errors by load step, mesh look-ups, the pushover monitor,
// the limit-state decoding with its texts, the overstrength factor, the deformation
// scale, the failed piers and the file records of old versions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Project/MvArchiveText.h"
#include "Project/MvResults.h"
#include "Project/MvTopology.h"
#include "ProjectTestSupport.h"
#include "ZKStructures/ZKPushoverAnalysis.h"

using namespace mv_test;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void fill(Mv_RealSeries& s, std::initializer_list<double> values) {
  s.RemoveAll();
  for (double v : values) s.Add(v);
}

Mv_Results_Element* element_result(Mv_Results_Analysis& r, int id, const std::vector<double>& words) {
  auto* e = mv_list_append(r.element_results, new Mv_Results_Element);
  e->element_id = id;
  Mv_RealSeries& s = e->series[Mv_Results_Element::FAILURE_WORD];
  for (double w : words) s.Add(w);
  return e;
}

}  // namespace

TEST(MvConvergenceErrors, LargestErrorOfAWholeLoadStep) {
  Mv_ConvergenceErrors c;
  EXPECT_EQ(c.get_max_error_percent(1), -1.0);
  fill(c.time, {0, 1, 1.5, 2});
  fill(c.norm1, {0, 0.001, 0.5, 0.02});
  fill(c.norm2, {0, 0.002, 0.5, 0.05});
  fill(c.norm3, {0, 0.003, 0.5, 0.9});  // not used
  fill(c.norm4, {0, 0.004, 0.5, 0.1});
  EXPECT_DOUBLE_EQ(c.get_max_error_percent(2), 10.0);  // time 2; 1.5 is a substep
  EXPECT_DOUBLE_EQ(c.get_max_error_percent(1), 0.4);
  EXPECT_EQ(c.get_max_error_percent(3), -1.0);
  fill(c.time, {0, 1, 1.5, 2.0000001});
  EXPECT_DOUBLE_EQ(c.get_max_error_percent(2), 10.0);  // within 2^-23 of 2
  fill(c.time, {0, 1, 1.5, 2.000001});
  EXPECT_EQ(c.get_max_error_percent(2), -1.0);
  fill(c.time, {0, 1});
  fill(c.norm1, {0, -0.1});
  fill(c.norm2, {0, -0.2});
  fill(c.norm4, {0, -0.3});
  EXPECT_EQ(c.get_max_error_percent(1), 0.0);
}

TEST(MvResultsElement, HorizontalAndSelection) {
  TestDocument doc;
  // Horizontal below 0.1 - 2^-23 = 0.09999988079071045.
  doc.add_element(1, 3.0, 3.09999985);
  doc.add_element(2, 3.0, 3.1);
  doc.nodes[7] = {0.0, 1};
  Mv_Results_Element a, b, missing;
  a.element_id = 1;
  b.element_id = 2;
  missing.element_id = 99;
  EXPECT_TRUE(a.is_horizontal());
  EXPECT_FALSE(b.is_horizontal());
  EXPECT_FALSE(missing.is_horizontal());

  doc.selected_topology_id = 5;
  EXPECT_FALSE(a.is_selected());
  EXPECT_TRUE(a.toggle_selection());
  EXPECT_TRUE(a.is_selected());
  EXPECT_EQ(doc.selected_mesh_id, 1);
  EXPECT_EQ(doc.selected_topology_id, -1);
  EXPECT_FALSE(missing.toggle_selection());
  EXPECT_EQ(doc.selected_mesh_id, 1);

  Mv_Results_Node n;
  n.node_id = 7;
  EXPECT_TRUE(n.is_selected());
  EXPECT_FALSE(n.toggle_selection());
  EXPECT_EQ(doc.selected_mesh_id, -1);
  EXPECT_EQ(doc.nodes[7].selected, 0);
}

TEST(MvResultsElement, SchemaOneRecordGetsZeroMidpointSeries) {
  // Element schema 1 and ZKObject's, 22 series (the first with the array schema), the id.
  Bytes record = cat({u32(1), u32(2), u32(1), u16(40), f64n(40, 2.5)});
  for (int i = 1; i < 22; ++i) record = cat({record, u16(0)});
  record = cat({record, i32(17), i32(kSentinel)});
  Mv_Results_Element e;
  fill(e.series[25], {9});
  int sentinel = 0;
  zk_test::load_bytes(record, [&](CArchive& ar) {
    e.Serialize(ar);
    ar >> sentinel;
  });
  EXPECT_EQ(sentinel, kSentinel);
  EXPECT_EQ(e.element_id, 17);
  EXPECT_EQ(e.series[0].GetSize(), 40);
  for (int i = 22; i < 30; ++i) {
    ASSERT_EQ(e.series[i].GetSize(), 40) << i;
    EXPECT_EQ(e.series[i][39], 0.0);
  }
  // The newest record carries all thirty series.
  fill(e.series[29], {1, 2});
  Mv_Results_Element back;
  zk_test::load(zk_test::store(e), back);
  EXPECT_EQ(back.series[29].GetSize(), 2);
  EXPECT_EQ(back.series[0][0], 2.5);
}

// ---------------------------------------------------------------------------------
// Pushover monitor

struct MvResultsPushoverMonitor : ::testing::Test {
  TestDocument doc;
  Mv_Results_Analysis r;
  // Rows 0..3 of the item; component c of row k holds 100 c + k, component 17 the
  // status words.
  void record(std::initializer_list<double> status_words) {
    doc.has_monitor = true;
    int k = 0;
    for (double w : status_words) {
      doc.monitor.store_data_header_info("PUSHOVER_ANALYSIS", 2, static_cast<double>(k), 0);
      for (int c = 1; c <= 21; ++c) doc.monitor.store_data_value(c == 17 ? w : (c == 21 && k == 2 ? kNaN : 100.0 * c + k), "", "");
      ++k;
    }
    for (int i = 1; i < k; ++i) r.step_numbers.Add(i);
  }
};

TEST_F(MvResultsPushoverMonitor, TakesEveryComponentFromPositionOne) {
  r.kind = MV_ANALYSIS_XPOS_EXCPOS_TRI;
  record({0x1E, 0x1E, 0x1E, 0x01});
  EXPECT_TRUE(r.read_pushover_monitor("PUSHOVER_ANALYSIS"));
  ASSERT_EQ(r.uls_capacity.GetSize(), 3);
  EXPECT_EQ(r.uls_capacity[0], 301.0);
  EXPECT_EQ(r.last_capacity_index, 2);
  EXPECT_EQ(r.d_t[2], 403.0);
  EXPECT_EQ(r.dls_capacity[0], 601.0);
  EXPECT_EQ(r.d_td[0], 701.0);
  EXPECT_EQ(r.r_shift[0], 801.0);
  EXPECT_EQ(r.entry_damage_step[0], 901.0);
  EXPECT_EQ(r.storey[0], 1001.0);
  EXPECT_EQ(r.uls_criterion[0], 1201.0);
  EXPECT_EQ(r.rshift_criterion[0], 1401.0);
  EXPECT_EQ(r.dls_step_id[0], 1601.0);
  EXPECT_EQ(r.po_status[2], 1.0);
  EXPECT_EQ(r.po_status_with_memory[0], 1801.0);
  EXPECT_EQ(r.period_t_norm[0], 1901.0);
  EXPECT_EQ(r.max_accel_ground[0], 2001.0);
  EXPECT_EQ(r.ductility[1], 0.0);  // NaN becomes 0
  ASSERT_EQ(r.step_indices.GetSize(), 3);
  EXPECT_EQ(r.step_indices[2], 3.0);
  // Both limit states last held at position 2; the last step number not above it is 2.
  EXPECT_EQ(r.current_step, 1);
}

TEST_F(MvResultsPushoverMonitor, StatusNeverPassingShowsTheLastStep) {
  r.kind = MV_ANALYSIS_YPOS_EXCPOS_UNI;
  record({0x01, 0x01, 0x06, 0x14});
  EXPECT_TRUE(r.read_pushover_monitor("PUSHOVER_ANALYSIS"));
  EXPECT_EQ(r.current_step, 2);
}

TEST_F(MvResultsPushoverMonitor, StaticAnalysisShowsItsLastResultStep) {
  r.kind = MV_ANALYSIS_STATIC;
  record({0, 0, 0, 0, 0});
  EXPECT_TRUE(r.read_pushover_monitor("PUSHOVER_ANALYSIS"));
  EXPECT_EQ(r.current_step, 3);
}

TEST_F(MvResultsPushoverMonitor, MissingItemLeavesTheArraysEmpty) {
  r.kind = 1;
  record({0x1E, 0x1E});
  EXPECT_TRUE(r.read_pushover_monitor("OTHER_ITEM"));
  EXPECT_EQ(r.d_t.GetSize(), 0);
  EXPECT_EQ(r.last_capacity_index, -1);
  EXPECT_EQ(r.current_step, -1);
  doc.has_monitor = false;
  EXPECT_TRUE(r.read_pushover_monitor("PUSHOVER_ANALYSIS"));
  EXPECT_EQ(r.uls_capacity.GetSize(), 0);
}

TEST(MvResultsAnalysis, NoDocumentNoMonitorReading) {
  Mv_Results_Analysis r;
  EXPECT_FALSE(r.read_pushover_monitor("PUSHOVER_ANALYSIS"));
  EXPECT_EQ(r.count_failed_piers(), -1);
  r.kind = MV_ANALYSIS_STATIC;
  EXPECT_EQ(r.count_failed_piers(), 0);
}

// ---------------------------------------------------------------------------------
// Limit states

TEST(MvResultsAnalysis, StatusWordsDecodeToPassFailUnknown) {
  // bit 0 unstable, bits 1 and 2 the ULS criteria, bits 3 and 4 the DLS ones
  const struct {
    double word;
    int uls_ok, uls_failed, dls_ok, dls_failed, status, tree;
    const char *text, *uls_text, *dls_text;
  } cases[] = {
      {0x1E, 1, 0, 1, 0, 1, 1, "Pass", "Pass", "Pass"},
      {30.7, 1, 0, 1, 0, 1, 1, "Pass", "Pass", "Pass"},  // truncated to 0x1E
      {0x1F, 0, 1, 0, 1, -1, 2, "Fail", "Fail", "Fail"},
      {0x01, 0, 1, 0, 1, -1, 2, "Fail", "Fail", "Fail"},
      {0x14, 0, 1, 0, 0, -1, 2, "Fail", "Fail", "Unknown"},  // bit 2 without bit 1
      {0x06, 1, 0, 0, 1, -1, 2, "Fail", "Pass", "Fail"},     // drift bit 4 clear
      {0x10, 0, 0, 0, 0, 0, 4, "Unknown", "Unknown", "Unknown"},
      {0x12, 0, 0, 0, 0, 0, 4, "Unknown", "Unknown", "Unknown"},
      {-2.0, 1, 0, 1, 0, 1, 1, "Pass", "Pass", "Pass"},  // 0xFFFFFFFE
      {kNaN, 0, 0, 0, 1, -1, 2, "Fail", "Unknown", "Fail"},  // no word: 0
  };
  ZKPushoverAnalysis evaluation;
  for (const auto& c : cases) {
    TestDocument doc;
    Mv_Results_Analysis r;
    fill(r.po_status_with_memory, {0x1E, c.word});
    EXPECT_TRUE(r.evaluate_limit_states(&evaluation));
    EXPECT_EQ(r.uls_ok, c.uls_ok) << c.word;
    EXPECT_EQ(r.uls_failed, c.uls_failed) << c.word;
    EXPECT_EQ(r.dls_ok, c.dls_ok) << c.word;
    EXPECT_EQ(r.dls_failed, c.dls_failed) << c.word;
    EXPECT_EQ(r.uls_dls_status, c.status) << c.word;
    EXPECT_EQ(r.uls_dls_ok, c.status == 1 ? 1 : 0) << c.word;
    EXPECT_EQ(r.uls_dls_failed, c.status == -1 ? 1 : 0) << c.word;
    EXPECT_EQ(r.tree_state, c.tree) << c.word;
    EXPECT_STREQ(r.get_status_text(), c.text) << c.word;
    EXPECT_STREQ(r.get_uls_status_text(), c.uls_text) << c.word;
    EXPECT_STREQ(r.get_dls_status_text(), c.dls_text) << c.word;
    EXPECT_TRUE(doc.messages.empty());
  }
}

TEST(MvResultsAnalysis, LimitStatesNeedAnEvaluationAndStatusWords) {
  Mv_Results_Analysis r;
  r.uls_ok = r.dls_ok = r.uls_dls_status = 1;
  ZKPushoverAnalysis evaluation;
  EXPECT_FALSE(r.evaluate_limit_states(&evaluation));
  EXPECT_EQ(r.uls_ok, 0);
  EXPECT_EQ(r.uls_dls_status, 0);
  fill(r.po_status_with_memory, {0x1E});
  EXPECT_FALSE(r.evaluate_limit_states(nullptr));
  EXPECT_STREQ(r.get_status_text(), "Unknown");
}

TEST(MvResultsAnalysis, ChartSeriesCopiedInTheEvaluationsOrder) {
  ZKPushoverAnalysis e;
  e.spectrum_a.Add(1.0);
  e.capacity_curve_f.Add(2.0);
  e.dls_target_line_f.Add(3.0);
  Mv_Results_Analysis r;
  r.copy_chart_series(&e);
  EXPECT_EQ(r.chart_series[1][0], 1.0);
  EXPECT_EQ(r.chart_series[7][0], 2.0);
  EXPECT_EQ(r.chart_series[15][0], 3.0);
  r.copy_chart_series(nullptr);
  EXPECT_EQ(r.chart_series[15].GetSize(), 0);
}

// ---------------------------------------------------------------------------------
// Overstrength factor

struct MvResultsOverstrength : ::testing::Test {
  TestDocument doc;
  Mv_Results_Analysis r;
  void SetUp() override {
    doc.add_element(1, 0.0, 3.0);  // vertical
    doc.add_element(2, 3.0, 3.0);  // horizontal
    // Base forces of eight steps: largest |-50|; |F3| = 40, |F7| = 20.
    fill(r.ld_force, {10, 20, -40, -50, 30, 25, 20, 10});
  }
  // Failure words of eight steps, failing from the given step on.
  static std::vector<double> failing_at(int step, double word = 0x10) {
    std::vector<double> words(8);
    for (int i = 0; i < 8; ++i) words[i] = i + 1 >= step ? word : 0.0;
    return words;
  }
};

TEST_F(MvResultsOverstrength, ReferenceStepIsTheFirstVerticalFailureButAtLeastThree) {
  const struct {
    int vertical_failure;  // 0: none
    double word;
    double expected;
  } cases[] = {{2, 0x10, 50.0 / 40.0},    // step 2 uses step 3
               {7, 0x10, 50.0 / 20.0},    // step 7 uses step 7
               {0, 0x10, 50.0 / 40.0},    // no failure uses step 3
               {5, 0x40, 50.0 / 40.0},    // bit 0x40 is no failure
               {5, 0x800, 50.0 / 30.0},   // 0x820 mask
               {6, 0x200000, 50.0 / 25.0}};
  for (const auto& c : cases) {
    Mv_Results_Analysis a = r;
    a.element_results.RemoveAll();
    element_result(a, 2, failing_at(1));  // a horizontal element failing at once is passed over
    element_result(a, 1, c.vertical_failure > 0 ? failing_at(c.vertical_failure, c.word) : failing_at(99));
    a.compute_overstrength_factor(0);
    EXPECT_DOUBLE_EQ(a.overstrength_factor, c.expected) << c.vertical_failure << " " << c.word;
  }
}

TEST_F(MvResultsOverstrength, LimitsAndSpecialCases) {
  element_result(r, 1, failing_at(99));
  r.compute_overstrength_factor(1);
  EXPECT_EQ(r.overstrength_factor, 1.0);  // static analysis

  r.ld_force[2] = 0.02;  // 50 / 0.02 = 2500
  r.compute_overstrength_factor(0);
  EXPECT_EQ(r.overstrength_factor, 1000.0);
  r.ld_force[2] = 0.0;
  r.compute_overstrength_factor(0);
  EXPECT_EQ(r.overstrength_factor, 0.0);
  // A NaN force is left out of the maximum.
  r.ld_force[3] = 40;
  r.ld_force[2] = 20;
  r.ld_force[0] = kNaN;
  r.compute_overstrength_factor(0);
  EXPECT_DOUBLE_EQ(r.overstrength_factor, 40.0 / 20.0);

  r.ld_force.Add(5);  // nine forces, eight element steps
  r.compute_overstrength_factor(0);
  EXPECT_EQ(r.overstrength_factor, 0.0);
}

TEST_F(MvResultsOverstrength, LevelsDifferingByExactlyOneTenthAreVertical) {
  doc.add_element(3, 3.0, 3.1);
  element_result(r, 3, failing_at(6));
  r.compute_overstrength_factor(0);
  EXPECT_DOUBLE_EQ(r.overstrength_factor, 50.0 / 25.0);
  // 0.05 apart: horizontal here, passed over.
  doc.add_element(4, 3.0, 3.05);
  r.element_results.RemoveAll();
  element_result(r, 4, failing_at(6));
  r.compute_overstrength_factor(0);
  EXPECT_DOUBLE_EQ(r.overstrength_factor, 50.0 / 40.0);
}

TEST_F(MvResultsOverstrength, FailedPiersOfTheStaticAnalysis) {
  doc.add_element(4, 3.0, 3.05);         // vertical for the pier count
  doc.add_element(5, 3.0, 3.005);        // horizontal for it
  doc.add_element(6, 0.0, 3.0, 1);       // a short beam
  r.kind = MV_ANALYSIS_STATIC;
  element_result(r, 1, {0, 1, 1});
  element_result(r, 4, {0, 2, 0});
  element_result(r, 5, {0, 8, 8});
  element_result(r, 6, {0, 8, 8});
  element_result(r, 99, {0, 8, 8});  // no mesh element
  r.current_step = 1;
  EXPECT_EQ(r.count_failed_piers(), 2);
  r.current_step = 2;
  EXPECT_EQ(r.count_failed_piers(), 1);
  r.current_step = 3;  // beyond the series
  EXPECT_EQ(r.count_failed_piers(), 0);
  r.current_step = 0;
  EXPECT_EQ(r.count_failed_piers(), 0);
  r.kind = 3;
  EXPECT_EQ(r.count_failed_piers(), -1);
}

// ---------------------------------------------------------------------------------
// Deformation scale and convergence

TEST(MvResultsAnalysis, DeformationScale) {
  TestDocument doc;
  Mv_Topology_Wall* w = mv_list_append(doc.walls, new Mv_Topology_Wall);
  w->height = 4.0;  // model height 4, so H x 0.25 = 1
  Mv_Results_Analysis r;
  auto* n = mv_list_append(r.node_results, new Mv_Results_Node);
  fill(n->series[6], {0, 0});
  fill(n->series[7], {0, 0});
  fill(n->series[8], {0, 0});
  r.current_step = 1;
  EXPECT_EQ(r.get_deformation_scale(0.25), 1.0);  // nothing moved
  const struct {
    double ux, uy, uz, scale;
  } cases[] = {{0.3125, 0, 0, 5.0},   // 1 / 0.3125 = 3.2, at least 5
               {0.01, -0.002, 0, 100.0},
               {0.0, 0.0, -0.01, 33.0}};  // the vertical component counts three times
  for (const auto& c : cases) {
    n->series[6][1] = c.ux;
    n->series[7][1] = c.uy;
    n->series[8][1] = c.uz;
    EXPECT_EQ(r.get_deformation_scale(0.25), c.scale) << c.ux << " " << c.uz;
  }
  auto* shorter = mv_list_append(r.node_results, new Mv_Results_Node);
  fill(shorter->series[6], {0, 5});  // too short in its third component: left out
  EXPECT_EQ(r.get_deformation_scale(0.25), 33.0);
  r.current_step = 0;
  EXPECT_EQ(r.get_deformation_scale(0.25), 1.0);
}

TEST(MvResultsAnalysis, MaxErrorUpToTheCurrentStep) {
  Mv_Results_Analysis r;
  fill(r.convergence_errors.time, {0, 1, 2, 3});
  fill(r.convergence_errors.norm1, {0.5, 0.01, 0.03, 0.02});
  fill(r.convergence_errors.norm2, {0, 0, 0, 0});
  fill(r.convergence_errors.norm3, {0, 0, 0, 0});
  fill(r.convergence_errors.norm4, {0, 0, 0, 0});
  double value = -7;
  r.kind = 1;
  r.current_step = 0;
  EXPECT_FALSE(r.get_max_error(value));
  EXPECT_EQ(value, -7);
  r.current_step = 1;  // load step 1
  EXPECT_TRUE(r.get_max_error(value));
  EXPECT_DOUBLE_EQ(value, 1.0);
  r.current_step = 4;  // step 4 has no record
  EXPECT_FALSE(r.get_max_error(value));
  r.kind = MV_ANALYSIS_STATIC;
  r.current_step = 1;  // steps 1 and 2
  EXPECT_TRUE(r.get_max_error(value));
  EXPECT_DOUBLE_EQ(value, 3.0);
}

// ---------------------------------------------------------------------------------
// File records

TEST(MvResultsAnalysis, NewestRecordRoundTrips) {
  TestDocument doc;
  Mv_Results_Analysis r;
  r.kind = 5;
  r.control_node_id = 12;
  r.current_step = 2;
  r.last_capacity_index = 3;
  r.tree_state = 2;
  r.overstrength_factor = 1.75;
  r.uls_dls_status = -1;
  r.dls_failed = 1;
  r.unconverged_step = 17;
  r.left_out_steps.Add(12);
  r.left_out_steps.Add(15);
  r.step_numbers.Add(1);
  fill(r.ld_force, {1, 2});
  fill(r.r_shift, {4});
  fill(r.ductility, {6});
  fill(r.chart_series[10], {7});
  fill(r.chart_series[14], {8});
  fill(r.convergence_errors.norm3, {9});
  mv_list_append(r.node_results, new Mv_Results_Node)->node_id = 3;
  mv_list_append(r.element_results, new Mv_Results_Element)->element_id = 4;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    r.Serialize(ar);
  });
  Mv_Results_Analysis back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_EQ(back.kind, 5);
  EXPECT_EQ(back.control_node_id, 12);
  EXPECT_EQ(back.current_step, 2);
  EXPECT_EQ(back.last_capacity_index, 3);
  EXPECT_EQ(back.tree_state, 2);
  EXPECT_EQ(back.overstrength_factor, 1.75);
  EXPECT_EQ(back.uls_dls_status, -1);
  EXPECT_EQ(back.dls_failed, 1);
  EXPECT_EQ(back.ld_force[1], 2.0);
  EXPECT_EQ(back.r_shift[0], 4.0);
  EXPECT_EQ(back.ductility[0], 6.0);
  EXPECT_EQ(back.chart_series[10][0], 7.0);
  EXPECT_EQ(back.chart_series[14][0], 8.0);
  EXPECT_EQ(back.convergence_errors.norm3[0], 9.0);
  EXPECT_EQ(mv_list_at<Mv_Results_Node>(back.node_results, 0)->node_id, 3);
  EXPECT_EQ(mv_list_at<Mv_Results_Element>(back.element_results, 0)->element_id, 4);
  EXPECT_EQ(back.unconverged_step, 17);
  ASSERT_EQ(back.left_out_steps.GetSize(), 2);
  EXPECT_EQ(back.left_out_steps[1], 15);
  const Mv_Results_Analysis copy(back);
  EXPECT_EQ(mv_list_at<Mv_Results_Element>(copy.element_results, 0)->element_id, 4);
  EXPECT_EQ(copy.unconverged_step, 17);
  Mv_Results_Analysis assigned;
  assigned = back;
  EXPECT_EQ(assigned.unconverged_step, 17);
  EXPECT_EQ(assigned.left_out_steps.GetSize(), 2);
}

// The step that ended the run for want of convergence, as the results page, the protocol
// and the batch run name it; nothing when the run ended otherwise.
TEST(MvResultsAnalysis, CurveEndNamesTheUnconvergedStepAndTheLastOne) {
  TestDocument doc;
  Mv_Results_Analysis r;
  EXPECT_STREQ(r.get_curve_end_text(), "");
  r.unconverged_step = 17;
  EXPECT_STREQ(r.get_curve_end_text(), "Step 17 did not converge: the capacity curve ends at step 16.");
  // Steps 15 and 16 were left out while the run went on: the curve's last point is 14.
  r.left_out_steps.Add(9);
  r.left_out_steps.Add(15);
  r.left_out_steps.Add(16);
  EXPECT_STREQ(r.get_curve_end_text(), "Step 17 did not converge: the capacity curve ends at step 14.");
}

// The bytes of three empty owning lists in an archive that has seen ZKObject already.
Bytes empty_lists() {
  const Bytes info = zk_test::store_bytes([](CArchive& ar) {
    Mv_AnalysisGeneralInfo g;
    g.Serialize(ar);
  });
  const Bytes all = zk_test::store_bytes([](CArchive& ar) {
    Mv_AnalysisGeneralInfo g;
    g.Serialize(ar);
    Mv_ObjectList a, b, c;
    a.Serialize(ar);
    b.Serialize(ar);
    c.Serialize(ar);
  });
  return Bytes(all.begin() + info.size(), all.end());
}

// A result record of schema s in a file of version v, items in file order; every
// double array holds one value: 1 for step_indices, 2 ld_displacement and so on.
Bytes results_bytes(int v, int s, int kind) {
  auto one = [](double x, bool first = false) { return cat({first ? u32(1) : Bytes{}, u16(1), f64(x)}); };
  Bytes b = cat({u32(static_cast<unsigned>(s)), empty_lists()});
  b = cat({b, u32(1), u16(2), i32(1), i32(2)});                      // step numbers (first int array)
  b = cat({b, one(1, true), one(2), one(3), one(4), one(5)});        // indices, LD x, LD y, d_t, d_td
  if (v >= 98) b = cat({b, i32(-1)});
  if (v >= 96) b = cat({b, i32(0), i32(1), i32(0), i32(1), i32(0), i32(1)});
  if (v <= 95) b = cat({b, u16(2), i32(9), i32(9)});                 // a dropped int array
  if (s < 8) b = cat({b, u16(0)});                                    // another one
  b = cat({b, one(6), one(7)});                                       // r_shift, entry_damage_step
  b = cat({b, i32(kind), i32(12), i32(1)});
  if (v >= 100) b = cat({b, i32(5)});
  b = cat({b, i32(2)});                                               // tree state
  if (s >= 2) b = cat({b, one(8), cat({u16(2), f64(9), f64(9)})});   // uls, dls capacity (two values)
  if (s >= 10) for (int i = 0; i < 7; ++i) b = cat({b, one(10 + i)});
  if (s >= 11) b = cat({b, one(17)});
  if (s >= 12) b = cat({b, one(18), one(19)});
  if (s >= 3) b = cat({b, one(20), one(21), one(22)});
  if (s >= 4) for (int i = 0; i < 6; ++i) b = cat({b, one(30 + i)});
  if (s >= 5) for (int i = 6; i < 12; ++i) b = cat({b, one(30 + i)});
  if (s >= 6) b = cat({b, f64(1.5)});
  if (s >= 9) for (int i = 12; i < 16; ++i) b = cat({b, one(30 + i)});
  if (s >= 7) for (int i : {12, 10, 13, 15}) b = cat({b, one(60 + i)});
  if (v >= 74) b = cat({b, u32(1), u16(0), u16(0), u16(0), u16(0), u16(0)});
  if (s >= 13) b = cat({b, i32(23)});                                 // the unconverged step
  return b;
}

TEST(MvResultsAnalysis, OldRecordsFollowTheirGates) {
  struct Case {
    int v, s, kind_in, kind_out;
  };
  const Case cases[] = {{14, 3, 30340, 9}, {15, 3, 30340, 30340}, {95, 5, 3, 3}, {96, 7, 3, 3},
                        {99, 9, 3, 3},     {100, 10, 3, 3},       {119, 12, 3, 3},
                        {119, 13, 3, 3}};
  for (const Case& c : cases) {
    TestDocument doc;
    Mv_Results_Analysis r;
    r.uls_ok = 1;
    r.unconverged_step = 5;  // a record without the field has none
    const int sentinel = load_after_general_info(doc, c.v, results_bytes(c.v, c.s, c.kind_in),
                                                 [&](CArchive& ar) { r.Serialize(ar); });
    ASSERT_EQ(sentinel, kSentinel) << c.v;
    EXPECT_EQ(r.kind, c.kind_out) << c.v;
    EXPECT_EQ(r.control_node_id, 12);
    EXPECT_EQ(r.current_step, 1);
    EXPECT_EQ(r.tree_state, 2);
    EXPECT_EQ(r.last_capacity_index, c.v >= 100 ? 5 : -1) << c.v;
    EXPECT_EQ(r.uls_dls_status, c.v >= 98 ? -1 : 0) << c.v;
    EXPECT_EQ(r.uls_ok, c.v >= 96 ? 0 : 1) << c.v;  // kept when the file has no status ints
    EXPECT_EQ(r.d_td[0], 5.0);
    EXPECT_EQ(r.dls_capacity.GetSize(), 2);
    // Arrays a record lacks get as many zeros as the DLS capacity holds.
    const double r_shift = c.s >= 10 ? 10.0 : 0.0;
    ASSERT_EQ(r.r_shift.GetSize(), c.s >= 10 ? 1 : 2) << c.v;
    EXPECT_EQ(r.r_shift[0], r_shift) << c.v;
    EXPECT_EQ(r.ductility.GetSize(), c.s >= 12 ? 1 : 2) << c.v;
    EXPECT_EQ(r.uls_criterion[0], 20.0);
    EXPECT_EQ(r.chart_series[0].GetSize(), c.s >= 4 ? 1 : 0) << c.v;
    EXPECT_EQ(r.chart_series[7].GetSize(), c.s >= 5 ? 1 : 0) << c.v;
    EXPECT_EQ(r.overstrength_factor, c.s >= 6 ? 1.5 : 0.0) << c.v;
    if (c.s >= 7) {
      EXPECT_EQ(r.chart_series[10][0], 70.0) << c.v;  // the later copy is kept
      EXPECT_EQ(r.chart_series[12][0], 72.0) << c.v;
    }
    EXPECT_EQ(r.chart_series[14].GetSize(), c.s >= 9 ? 1 : 0) << c.v;
    EXPECT_EQ(r.unconverged_step, c.s >= 13 ? 23 : 0) << c.s;
  }
}

// Left-out steps that cannot belong to the run (not ascending, outside it, at or after the
// step that ended it) and an end step below 0 make the record refused on reading.
TEST(MvResultsAnalysis, DamagedLeftOutStepsAreRefusedOnReading) {
  struct Case {
    int unconverged;
    std::vector<int> left_out;
    bool refused;
  };
  const Case cases[] = {{17, {12, 15}, false},
                        {0, {2, 3}, false},
                        {0, {}, false},
                        {0, {INT32_MIN, INT32_MAX, 0, -1}, true},
                        {17, {15, 12}, true},
                        {17, {12, 12}, true},
                        {17, {0}, true},
                        {17, {17}, true},
                        {0, {9}, true},
                        {-1, {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.left_out) + " before " + std::to_string(c.unconverged));
    TestDocument doc;
    Mv_Results_Analysis r;
    fill(r.ld_displacement, {0, 1, 2, 3, 4});
    r.unconverged_step = c.unconverged;
    for (int step : c.left_out) r.left_out_steps.Add(step);
    const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
      doc.general_info.Serialize(ar);
      r.Serialize(ar);
    });
    Mv_Results_Analysis back;
    bool refused = false;
    try {
      zk_test::load_bytes(bytes, [&](CArchive& ar) {
        doc.general_info.Serialize(ar);
        back.Serialize(ar);
      });
    } catch (const std::runtime_error& e) {
      refused = true;
      EXPECT_STREQ(e.what(), "the left-out steps of the results of an analysis are damaged");
    }
    EXPECT_EQ(refused, c.refused);
  }
}

// A record or a file of a newer program is refused: saved back, it would lose what this
// version does not know.
TEST(MvResultsAnalysis, ARecordOfANewerSchemaIsRefused) {
  struct Case {
    int v, s;
    const char* text;
  };
  const Case cases[] = {
      {119, 15, "the project was written by a newer version of the program (Mv_Results_Analysis schema 15; this version "
                "reads up to 14)"},
      {120, 14, "the project was written by a newer version of the program (project file version 120; this version "
                "reads up to 119)"},
      {0x7FFFFFFF, 14, "(project file version 2147483647; this version reads up to 119)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TestDocument doc;
    Mv_Results_Analysis r;
    std::string refused;
    try {
      load_after_general_info(doc, c.v, results_bytes(119, c.s, 3), [&](CArchive& ar) { r.Serialize(ar); });
    } catch (const std::runtime_error& e) {
      refused = e.what();
    }
    EXPECT_NE(refused.find(c.text), std::string::npos) << refused;
  }
}

// A NUL in a project text ended it wherever it went (the engine input's TITLE came out
// empty); it is dropped on reading, in both text forms.
TEST(MvProjectTexts, ANulInAStoredTextIsDropped) {
  struct Case {
    Bytes stored;
    const char* text;
  };
  const Case cases[] = {{wtext(std::string("\0Firm", 5)), "Firm"},
                        {Bytes{4, 'A', 0, 'B', 'C'}, "ABC"},
                        {wtext("Firm"), "Firm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString text;
    zk_test::load_bytes(c.stored, [&](CArchive& ar) { mv_serialize_text(ar, text); });
    EXPECT_EQ(text.GetLength(), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(text.GetString(), c.text);
  }
}
