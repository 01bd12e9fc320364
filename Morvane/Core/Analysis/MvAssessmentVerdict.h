// The verdict of the assessment: for each pushover analysis whether the ultimate and the
// damage limit state are verified, what ended its capacity curve and the ratio
// alpha_u = MAX_AG / a_g, and for the building whether every analysis is verified and
// which one governs. The results page, the Analyses page, the protocol and the batch
// run all read the verdict from here, so that they never disagree.
//
// A limit state the engine left undecided is not verified: a curve that ended at a step
// without equilibrium, or at the step limit, before the displacement criterion was
// decided shows no capacity beyond its last point.
#pragma once

#include <set>
#include <string>
#include <vector>

class CDorsellDoc;
class Mv_Results_Analysis;

// What ended a capacity curve.
enum class Mv_CurveEnd {
  none,            // no evaluated point
  stop_rule,       // the run stopped after the limit states of "Stop after" were decided
  force_drop,      // the force fell below p_f F_max
  instability,     // the force fell below the instability fraction of F_max
  no_equilibrium,  // a step found no equilibrium and was taken back
  step_limit       // the last step of the analysis was reached
};

// What the verdict of one pushover analysis is taken from; lengths in m.
struct Mv_VerdictInput {
  unsigned int status = 0x12;              // the last evaluation's status word
  unsigned int status_with_memory = 0x12;  // the memory word after it
  bool evaluated = false;                  // the engine evaluated at least one point
  bool values_evaluated = true;            // d_t and the capacities of a last point exist
  int stop_criterion = 0;                  // Mv_Analyses_Settings::STOP_*
  int unconverged_step = 0;                // the step taken back, 0 none
  std::vector<int> left_out_steps;         // steps without equilibrium the run went past
  double p_d = 1.5, p_f = 0.8;
  double instability_ratio = 0.6;  // share of F_max below which the curve is unstable
  double d_t = 0.0, uls_capacity = 0.0, d_td = 0.0, dls_capacity = 0.0;
  double curve_end_displacement = 0.0;  // magnitude of the last point of the curve
  double max_accel_ground = 0.0, accel_ground = 0.0;
};

struct Mv_LimitStateVerdict {
  bool verified = false;
  bool decided = false;  // the engine's status word decided it
  std::string reason;    // why, when not verified
};

struct Mv_AnalysisVerdict {
  int kind = 0;
  std::string name;
  bool is_static = false;
  bool has_results = false;
  Mv_LimitStateVerdict uls, dls;
  Mv_CurveEnd end = Mv_CurveEnd::none;
  int end_step = 0;  // the step without equilibrium
  std::vector<int> left_out_steps;  // steps without equilibrium that the curve leaves out
  int stop_criterion = 0;
  double p_f = 0.8;
  double instability_ratio = 0.6;
  double d_t = 0.0, uls_demand = 0.0, uls_capacity = 0.0, d_td = 0.0, dls_capacity = 0.0;  // m
  double alpha_u = 0.0;
  bool has_alpha = false;  // a_g > 0
  bool has_values = true;  // d_t, the capacity and alpha_u were evaluated (no step: "-")
  // The run stopped while the curve still held the force: the capacity and alpha_u are
  // where it stopped, the building's are at least these.
  bool capacity_is_lower_bound = false;
  int failed_piers = 0;  // the static analysis

  bool verified() const { return has_results && uls.verified && (is_static || dls.verified); }
  // A limit state decided and not met; an analysis neither verified nor failing is undecided.
  bool fails() const { return (uls.decided && !uls.verified) || (!is_static && dls.decided && !dls.verified); }
};

struct Mv_BuildingVerdict {
  std::vector<Mv_AnalysisVerdict> analyses;
  int governing = -1;    // index into analyses of the governing pushover, -1 none
  int lower_bound = -1;  // the smallest alpha_u when it is only a lower bound (no governing)
  bool verified = false;
  int not_verified = 0;
  std::vector<int> not_run;  // kinds of the sixteen pushovers and the static analysis without results
  std::vector<std::string> departures;  // mv_standard_departures
};

// The project's values that differ from its building standard's table (the annex column
// of the program folder's database): the masonry's COEFF_F_VK against phi_fvk and
// ACCEL_GROUND_D against nu a_g of the importance class, each with the table's value.
std::vector<std::string> mv_standard_departures(const CDorsellDoc& doc);
// The verdict of one pushover from its inputs.
Mv_AnalysisVerdict mv_pushover_verdict(const Mv_VerdictInput& in);
// The inputs of an analysis's results (the values at its last capacity step).
Mv_VerdictInput mv_verdict_input(const CDorsellDoc& doc, const Mv_Results_Analysis& r);
// The verdict of one analysis of the project, its name and kind filled in.
Mv_AnalysisVerdict mv_analysis_verdict(CDorsellDoc& doc, const Mv_Results_Analysis& r);
// Every listed analysis; the building is verified only when all sixteen pushovers and the
// static analysis ran and each is verified. An analysis of `engine_failed` (its engine run
// ended with an error) counts as not run.
Mv_BuildingVerdict mv_building_verdict(CDorsellDoc& doc, const std::set<int>& engine_failed = {});

// Texts, in the program's words.
std::string mv_verdict_word(bool verified);  // "verified", "not verified"
// "verified", "fails" (decided and not met) or "undecided" (the curve ended first).
std::string mv_limit_state_word(const Mv_LimitStateVerdict& v);
// "verified", "fails", "undecided", or "not verified" without results.
std::string mv_analysis_word(const Mv_AnalysisVerdict& v);
std::string mv_curve_end_text(const Mv_AnalysisVerdict& v);
// "19.510 mm" or "at least 19.510 mm: the run stopped after both limit states were decided".
std::string mv_capacity_text(const Mv_AnalysisVerdict& v);
std::string mv_alpha_text(const Mv_AnalysisVerdict& v);
// The limit state's verdict with its reason: "undecided (step 16 found no equilibrium ...)".
std::string mv_limit_state_text(const Mv_LimitStateVerdict& v);
// The verdict word of the result pages: "Pass", "Fail" (decided and failed) or
// "Undecided" (the curve ended first), in the interface language where it has them.
std::string mv_page_word(const Mv_LimitStateVerdict& v);
std::string mv_page_word(const Mv_AnalysisVerdict& v);
// The notes beside the verification of a pushover, one a line: what ended the curve, the
// reason of a limit state not verified, a capacity that is only a lower bound, alpha_u.
std::string mv_verdict_notes(const Mv_AnalysisVerdict& v);
// One line per analysis: kind, name, verdicts, d_t, capacity, alpha_u and the curve's end.
std::string mv_analysis_verdict_line(const Mv_AnalysisVerdict& v);
// The building's line: its verdict (none while an analysis was not run), the analyses not
// run, failing and undecided, and the governing one unless its alpha_u is a lower bound.
std::string mv_building_verdict_line(const Mv_BuildingVerdict& b);
