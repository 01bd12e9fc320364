// The verdict of a pushover from the engine's status words and what ended its curve, and
// the building's verdict over the analyses, as every output of the program states them.
// Status flags: 1 unstable, 2 force criterion, 4 displacement criterion, 8 DLS
// displacement criterion, 0x10 drift within its limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Analysis/MvAssessmentVerdict.h"
#include "DocumentTestSupport.h"
#include "Project/MvAnalysisRecords.h"
#include "Project/MvMaterials.h"
#include "Project/MvResults.h"

using namespace mv_test;

namespace {

constexpr int kUlsAndDls = Mv_Analyses_Settings::STOP_ULS_AND_DLS;
constexpr int kUls = Mv_Analyses_Settings::STOP_ULS;
constexpr int kFailure = Mv_Analyses_Settings::STOP_FAILURE;

// d_t 13.554 mm, p_d 1.5: p_d d_t = 20.331 mm; a_g 2.0 m/s2.
Mv_VerdictInput input(unsigned status, unsigned memory, int stop, double capacity, double end, int unconverged = 0) {
  Mv_VerdictInput in;
  in.status = status;
  in.status_with_memory = memory;
  in.evaluated = true;
  in.stop_criterion = stop;
  in.unconverged_step = unconverged;
  in.p_d = 1.5;
  in.p_f = 0.8;
  in.d_t = 0.013554;
  in.uls_capacity = capacity;
  in.d_td = 0.004;
  in.dls_capacity = 0.005;
  in.curve_end_displacement = end;
  in.max_accel_ground = 1.952;
  in.accel_ground = 2.0;
  return in;
}

}  // namespace

TEST(MvAssessmentVerdict, LimitStatesAndTheCurvesEndFromTheStatusWords) {
  const struct {
    const char* name;
    Mv_VerdictInput in;
    bool uls, dls;
    Mv_CurveEnd end;
    bool lower_bound;
    const char* uls_text;
    const char* capacity;
  } cases[] = {
      // Both decided and satisfied, the run stopped there: the capacity is where it stopped.
      {"stopped after both", input(0x1E, 0x1E, kUlsAndDls, 0.02051, -0.02051), true, true, Mv_CurveEnd::stop_rule, true,
       "verified", "at least 20.510 mm: the run stopped after both limit states were decided"},
      {"stopped after the ULS", input(0x1E, 0x1E, kUls, 0.02051, 0.02051), true, true, Mv_CurveEnd::stop_rule, true,
       "verified", "at least 20.510 mm: the run stopped after the ULS was decided"},
      // The last step found no equilibrium at 19.84 mm, short of 20.331: the ULS stays open,
      // and the capacity and alpha_u are where the curve ended, lower bounds.
      {"no equilibrium before the decision", input(0x1A, 0x1A, kUlsAndDls, 0.01984, 0.01984, 16), false, true,
       Mv_CurveEnd::no_equilibrium, true,
       "undecided (step 16 found no equilibrium before the displacement criterion was decided)",
       "at least 19.840 mm: step 16 found no equilibrium and was taken back"},
      // The ULS was decided before the step without equilibrium: it holds, at least there.
      {"no equilibrium after the decision", input(0x1E, 0x1E, kFailure, 0.0301, 0.0301, 40), true, true,
       Mv_CurveEnd::no_equilibrium, true, "verified",
       "at least 30.100 mm: step 40 found no equilibrium and was taken back"},
      // The force fell below 0.8 F_max at 18.2 mm, before p_d d_t: failed.
      {"force drop before the target", input(0x1C, 0x1C, kUlsAndDls, 0.0182, 0.0199), false, true,
       Mv_CurveEnd::force_drop, false, "fails (the capacity 18.200 mm is short of p_d d_t = 20.331 mm)",
       "18.200 mm"},
      // Met at the crossing of p_f F_max, which lies before the last point: decided there.
      {"met at the force drop", input(0x1E, 0x1E, kUlsAndDls, 0.0250, 0.0262), true, true, Mv_CurveEnd::force_drop,
       false, "verified", "25.000 mm"},
      // "Stop after: Failure" runs on to the instability; the capacity is at the p_f F_max drop.
      {"run to failure", input(0x1D, 0x1E, kFailure, 0.0412, 0.0530), true, true, Mv_CurveEnd::instability, false,
       "verified", "41.200 mm"},
      {"step limit", input(0x12, 0x12, kUlsAndDls, 0.0101, 0.0101), false, false, Mv_CurveEnd::step_limit, true,
       "undecided (the step limit was reached before the displacement criterion was decided)",
       "at least 10.100 mm: the last step of the analysis was reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mv_AnalysisVerdict v = mv_pushover_verdict(c.in);
    EXPECT_EQ(v.uls.verified, c.uls);
    EXPECT_EQ(v.dls.verified, c.dls);
    EXPECT_EQ(v.verified(), c.uls && c.dls);
    EXPECT_EQ(v.end, c.end);
    EXPECT_EQ(v.capacity_is_lower_bound, c.lower_bound);
    EXPECT_EQ(mv_limit_state_text(v.uls), c.uls_text);
    EXPECT_EQ(mv_capacity_text(v), c.capacity);
    // alpha_u = MAX_AG / a_g = 1.952 / 2.0.
    EXPECT_DOUBLE_EQ(v.alpha_u, 0.976);
    EXPECT_EQ(mv_alpha_text(v), c.lower_bound ? "at least 0.976" : "0.976");
    EXPECT_NEAR(v.uls_demand, 0.020331, 1e-12);
  }
  // Nothing evaluated: nothing is verified.
  Mv_VerdictInput none;
  const Mv_AnalysisVerdict v = mv_pushover_verdict(none);
  EXPECT_FALSE(v.verified());
  EXPECT_EQ(v.end, Mv_CurveEnd::none);
  EXPECT_EQ(mv_limit_state_text(v.uls), "undecided (no point of the capacity curve was evaluated)");
}

namespace {

struct VerdictDocument {
  TestDorsellDoc doc;
  VerdictDocument() {
    doc.analysis_parameters.p_d = 1.5;
    doc.analysis_parameters.p_f = 0.8;
    doc.seismic_parameters.ag = 2.0;
    doc.analyses_settings.stop_criterion = kUlsAndDls;
  }
  // A pushover whose last evaluation gave the words at a capacity of `capacity` m, its curve
  // ending at `end` m (at the capacity when 0).
  Mv_Results_Analysis& pushover(int kind, unsigned status, unsigned memory, double capacity, double max_ag,
                                int unconverged = 0, double end = 0.0) {
    auto* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = kind;
    auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    for (int s = 1; s <= 3; ++s) r->step_numbers.Add(s);
    r->po_status.Add(status);
    r->po_status_with_memory.Add(memory);
    r->uls_capacity.Add(capacity);
    r->d_t.Add(0.01);
    r->d_td.Add(0.004);
    r->dls_capacity.Add(capacity);
    r->max_accel_ground.Add(max_ag);
    r->ld_displacement.Add(end > 0.0 ? end : capacity);
    r->last_capacity_index = 0;
    r->unconverged_step = unconverged;
    return *r;
  }
  // The static analysis, run without failed piers.
  void static_analysis() {
    auto* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = MV_ANALYSIS_STATIC;
    a->is_static = 1;
    auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = MV_ANALYSIS_STATIC;
    r->step_numbers.Add(1);
  }
};

}  // namespace

// The building is verified only when all sixteen pushovers and the static analysis ran
// and hold; its line names the analyses not run, failing and undecided. The governing
// analysis has the smallest alpha_u, among those not verified when there are, and is not
// named when that alpha_u is only a lower bound. Every pushover here fell below p_f F_max
// at its capacity (the curve ends 1 mm beyond), so its alpha_u is the building's.
TEST(MvAssessmentVerdict, TheBuildingIsVerifiedOnlyWhenAllAnalysesRanAndHold) {
  VerdictDocument d;
  for (int kind = 1; kind <= 16; ++kind)
    d.pushover(kind, 0x1E, 0x1E, 0.020, kind == 2 ? 2.2 : 2.6, 0, 0.021);
  d.static_analysis();
  Mv_BuildingVerdict b = mv_building_verdict(d.doc);
  EXPECT_TRUE(b.verified);
  EXPECT_TRUE(b.not_run.empty());
  ASSERT_EQ(b.governing, 1);
  auto starts = [](const Mv_BuildingVerdict& v, const std::string& text) {
    return mv_building_verdict_line(v).rfind(text, 0) == 0;
  };
  EXPECT_TRUE(starts(b, "building: verified (all 17 analyses verified); governing analysis 02 \""))
      << mv_building_verdict_line(b);
  EXPECT_NE(mv_building_verdict_line(b).find("alpha_u 1.100"), std::string::npos);

  // 05 falls short of p_d d_t = 15 mm; 07 ends without equilibrium before its target.
  Mv_Results_Analysis* r05 = d.doc.find_results(5);
  r05->po_status[0] = r05->po_status_with_memory[0] = 0x1C;
  r05->uls_capacity[0] = 0.014;
  r05->max_accel_ground[0] = 1.9;
  Mv_Results_Analysis* r07 = d.doc.find_results(7);
  r07->po_status[0] = r07->po_status_with_memory[0] = 0x1A;
  r07->unconverged_step = 16;
  r07->ld_displacement[0] = r07->uls_capacity[0] = 0.012;
  r07->max_accel_ground[0] = 2.1;
  b = mv_building_verdict(d.doc);
  EXPECT_FALSE(b.verified);
  EXPECT_EQ(b.not_verified, 2);
  ASSERT_EQ(b.governing, 4);
  EXPECT_TRUE(starts(b, "building: not verified (05 fails; 07 undecided); governing analysis 05 \""))
      << mv_building_verdict_line(b);
  EXPECT_NE(mv_building_verdict_line(b).find("alpha_u 0.950"), std::string::npos);
  std::string line = mv_analysis_verdict_line(b.analyses[6]);
  EXPECT_NE(line.find("analysis 07 \""), std::string::npos) << line;
  EXPECT_NE(line.find(": undecided; ULS undecided (step 16 found no equilibrium before the displacement criterion "
                      "was decided), DLS verified; d_t 10.000 mm, p_d d_t 15.000 mm, capacity at least 12.000 mm: "
                      "step 16 found no equilibrium and was taken back, alpha_u at least 1.050"),
            std::string::npos)
      << line;
  EXPECT_NE(mv_verdict_notes(b.analyses[6]).find("\nULS undecided: step 16 found no equilibrium"), std::string::npos)
      << mv_verdict_notes(b.analyses[6]);
  line = mv_analysis_verdict_line(b.analyses[4]);
  EXPECT_NE(line.find(": fails; ULS fails (the capacity 14.000 mm is short of p_d d_t = 15.000 mm)"), std::string::npos)
      << line;
  // The smallest alpha_u is a lower bound: no analysis is named as governing.
  r05->max_accel_ground[0] = 2.3;
  b = mv_building_verdict(d.doc);
  EXPECT_EQ(b.governing, -1);
  EXPECT_NE(mv_building_verdict_line(b).find("; no governing analysis: the smallest alpha_u, at least 1.050 of "
                                             "analysis 07 \""),
            std::string::npos)
      << mv_building_verdict_line(b);

  // An analysis whose engine run failed has no verdict, whatever results it left, and the
  // building none either.
  b = mv_building_verdict(d.doc, {9});
  EXPECT_FALSE(b.verified);
  EXPECT_EQ(b.not_run, std::vector<int>{9});
  EXPECT_EQ(mv_analysis_verdict_line(b.analyses[8]).substr(0, 12), "analysis 09 ");
  EXPECT_NE(mv_analysis_verdict_line(b.analyses[8]).find(": not verified (the analysis ended with an engine error)"),
            std::string::npos);
  EXPECT_TRUE(starts(b, "building: no verdict, not every analysis was run (not run: 09; 05 fails; 07 undecided); no "
                        "governing analysis"))
      << mv_building_verdict_line(b);
}

// Two analyses checked, both verified: no building verdict, the others named as not run.
TEST(MvAssessmentVerdict, NoBuildingVerdictWhileAnalysesAreNotRun) {
  VerdictDocument d;
  d.pushover(1, 0x1E, 0x1E, 0.020, 2.6, 0, 0.021);
  d.pushover(2, 0x1E, 0x1E, 0.021, 2.2, 0, 0.022);
  const Mv_BuildingVerdict b = mv_building_verdict(d.doc);
  EXPECT_FALSE(b.verified);
  EXPECT_EQ(b.not_run.size(), 15u);
  EXPECT_EQ(mv_building_verdict_line(b).rfind(
                "building: no verdict, not every analysis was run (not run: 03, 04, 05, 06, 07, 08, 09, 10, 11, 12, 13, "
                "14, 15, 16, 17); governing analysis 02 \"",
                0),
            0u)
      << mv_building_verdict_line(b);
}

// Steps that found no equilibrium while the run went on past them are named wherever the
// curve's end is, in one or a list, and change nothing of the verdict's values.
TEST(MvAssessmentVerdict, StepsLeftOutOfTheCurveAreNamedWithItsEnd) {
  const struct {
    const char* name;
    std::vector<int> left_out;
    const char* end;
  } cases[] = {
      {"none", {}, "the force fell below 0.8 F_max"},
      // The run's load steps, told apart from the tables' numbering of the saved steps.
      {"one", {16}, "the force fell below 0.8 F_max (load step 16 of the run found no equilibrium and is left out of "
                    "the curve; the tables number the saved steps only)"},
      {"two", {16, 19}, "the force fell below 0.8 F_max (load steps 16 and 19 of the run found no equilibrium and "
                        "are left out of the curve; the tables number the saved steps only)"},
      {"three", {12, 15, 25}, "the force fell below 0.8 F_max (load steps 12, 15 and 25 of the run found no "
                              "equilibrium and are left out of the curve; the tables number the saved steps only)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mv_VerdictInput in = input(0x1C, 0x1C, kUlsAndDls, 0.0182, 0.0199);
    in.left_out_steps = c.left_out;
    const Mv_AnalysisVerdict v = mv_pushover_verdict(in);
    EXPECT_EQ(v.end, Mv_CurveEnd::force_drop);
    EXPECT_FALSE(v.uls.verified);
    EXPECT_EQ(mv_capacity_text(v), "18.200 mm");
    EXPECT_EQ(mv_curve_end_text(v), c.end);
  }
  // An unstable curve says what that is: the force fell below the instability share of F_max
  // (EXT_P_F of the engine input), not p_f.
  {
    Mv_VerdictInput in = input(0x1D, 0x1D, kUlsAndDls, 0.0182, 0.0199);
    in.instability_ratio = 0.55;
    const Mv_AnalysisVerdict v = mv_pushover_verdict(in);
    EXPECT_EQ(v.end, Mv_CurveEnd::instability);
    EXPECT_EQ(mv_curve_end_text(v), "the curve became unstable: the force fell below 0.55 F_max");
  }
  // From the results record to the batch line; a verified capacity where the run stopped
  // names them beside the lower bound.
  VerdictDocument d;
  Mv_Results_Analysis& r = d.pushover(2, 0x1E, 0x1E, 0.0161, 2.2);
  r.left_out_steps.Add(12);
  r.left_out_steps.Add(15);
  const std::string line = mv_analysis_verdict_line(mv_building_verdict(d.doc).analyses[0]);
  EXPECT_NE(line.find(": verified; ULS verified, DLS verified; d_t 10.000 mm, p_d d_t 15.000 mm, capacity at least "
                      "16.100 mm: the run stopped after both limit states were decided (load steps 12 and 15 of the "
                      "run found no equilibrium and are left out of the curve; the tables number the saved steps "
                      "only), alpha_u at least 1.100"),
            std::string::npos)
      << line;
}

// Values of the project that differ from its building standard's table are named on the
// building's line with the table's: the Eurocode column gives phi_fvk 0.4 and, for class II,
// nu 0.5, so a_gd = 0.5 x 2.0 = 1.0 m/s2.
TEST(MvAssessmentVerdict, ValuesOffTheBuildingStandardsTableAreNamed) {
  VerdictDocument d;
  d.doc.installation_folder = (std::string(ZK_TEST_INPUTS) + "/../../Morvane").c_str();
  auto* m = mv_list_append(d.doc.plain_masonry, new Mv_Material_Masonry_Plain);
  m->name = "Solid brick masonry";
  m->phi_fvk = 0.0;
  d.doc.analysis_parameters.importance_class = "II";
  d.doc.seismic_parameters.ag = 2.0;
  d.doc.seismic_parameters.adg = 2.0;
  d.pushover(1, 0x1E, 0x1E, 0.020, 2.6, 0, 0.021);
  EXPECT_EQ(mv_standard_departures(d.doc),
            (std::vector<std::string>{"COEFF_F_VK 0 of masonry \"Solid brick masonry\" (the table's phi_fvk 0.4)",
                                      "ACCEL_GROUND_D 2.000 m/s2 (the table's nu 0.5 for class II: 1.000 m/s2)"}));
  const std::string line = mv_building_verdict_line(mv_building_verdict(d.doc));
  EXPECT_NE(line.find("; values not of the building standard's table: COEFF_F_VK 0 of masonry \"Solid brick masonry\" "
                      "(the table's phi_fvk 0.4), ACCEL_GROUND_D 2.000 m/s2"),
            std::string::npos)
      << line;
  // The standard's values: nothing to name.
  m->phi_fvk = 0.4;
  d.doc.seismic_parameters.adg = 1.0;
  EXPECT_TRUE(mv_standard_departures(d.doc).empty());
  EXPECT_EQ(mv_building_verdict_line(mv_building_verdict(d.doc)).find("building standard"), std::string::npos);
}

// A run whose every lateral step was left out has no point of the curve: its batch line
// shows "-" for the values never evaluated, not zeros.
TEST(MvAssessmentVerdict, NoPointOfTheCurveShowsNoValues) {
  VerdictDocument d;
  Mv_Results_Analysis& r = d.pushover(2, 0x12, 0x12, 0.0, 0.0, 9);
  for (Mv_RealSeries* s : {&r.uls_capacity, &r.d_t, &r.d_td, &r.dls_capacity, &r.max_accel_ground}) s->RemoveAll();
  r.last_capacity_index = -1;
  for (int step = 2; step <= 8; ++step) r.left_out_steps.Add(step);
  const std::string line = mv_analysis_verdict_line(mv_building_verdict(d.doc).analyses[0]);
  EXPECT_NE(line.find("; d_t -, p_d d_t -, capacity -, alpha_u -"), std::string::npos) << line;
  EXPECT_EQ(line.find("0.000"), std::string::npos) << line;
}
