// The verdict of the assessment: the limit states of each analysis from the engine's
// status words and what ended its curve, the ratio alpha_u and the building's verdict.
#include "Analysis/MvAssessmentVerdict.h"

#include <cmath>
#include <cstdio>

#include "Project/MvAnalysisRecords.h"
#include "Project/MvBuildingStandard.h"
#include "Project/MvMaterials.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvResults.h"
#include "ZKStructures/ZKPushoverAnalysis.h"

namespace {

// A status word kept as a monitor value: truncated and taken modulo 2^32.
unsigned int status_word(const Mv_RealSeries& s, unsigned int none) {
  // An empty series gives the caller's default instead of 0, since 0 is itself a possible status.
  if (s.GetSize() == 0) return none;
  const double last = s[s.GetSize() - 1];
  // Converting a double outside the range of unsigned int is undefined, hence the reduction first:
  // 4294967298.7 gives 2, and -1.0 becomes 4294967295 through the correction below. NaN and
  // infinity read as 0.
  double t = std::isfinite(last) ? std::fmod(std::trunc(last), 4294967296.0) : 0.0;
  if (t < 0.0) t += 4294967296.0;
  return static_cast<unsigned int>(t);
}

// A missing index and a NaN both read as 0, so a caller that must tell them from a real zero has
// to check the index itself, as values_evaluated does.
double at(const Mv_RealSeries& s, int k) { return k >= 0 && k < s.GetSize() && !std::isnan(s[k]) ? s[k] : 0.0; }

std::string format(const char* f, double a) {
  char text[64];
  std::snprintf(text, sizeof text, f, a);
  return text;
}

std::string millimetres(double metres) { return format("%.3f mm", metres * 1000.0); }

// The stop test of results from runs that stopped as soon as the limit states were first
// met, with the run's "Stop after": the engine now runs on until the force fell.
bool stop_rule_ended(unsigned int status, int stop_criterion) {
  // Asks the engine's own stop test, with the peak taken as passed. For a criterion other than the
  // two named below both flags stay 0.
  ZKPushoverAnalysis test;
  test.po_status = status;
  test.curve_peak_passed = 1;
  test.po_stop_only_if_unstable_flag = stop_criterion == Mv_Analyses_Settings::STOP_FAILURE ? 1 : 0;
  test.po_stop_if_uls_and_dls_flag = stop_criterion == Mv_Analyses_Settings::STOP_ULS_AND_DLS ? 1 : 0;
  return test.stop_requested() != 0;
}

// The ULS capacity lies before the curve's last point: the force fell below p_f F_max
// there, so the capacity is the building's and not a lower bound.
bool force_fell(const Mv_VerdictInput& in) {
  // Absolute values make the test work for a push in either direction. The tolerance keeps
  // rounding from counting as a fall: an end at 0.020 m with a capacity of 0.018 m has fallen,
  // equal values have not.
  const double end = std::fabs(in.curve_end_displacement);
  return end - std::fabs(in.uls_capacity) > 1e-9 * std::max(1.0, end);
}

// The order of the tests decides which cause is reported when several apply: a step without
// equilibrium comes before the status bits, and a fallen force before the stop rule. The step
// limit is what remains. An empty status series arrives as 0x12, with bit 1 clear and bit 2 set,
// so it is judged by the force and the stop rule.
Mv_CurveEnd curve_end(const Mv_VerdictInput& in) {
  if (!in.evaluated) return Mv_CurveEnd::none;
  if (in.unconverged_step > 0) return Mv_CurveEnd::no_equilibrium;
  if ((in.status & 1u) != 0) return Mv_CurveEnd::instability;
  if ((in.status & 2u) == 0 || force_fell(in)) return Mv_CurveEnd::force_drop;
  if (stop_rule_ended(in.status, in.stop_criterion)) return Mv_CurveEnd::stop_rule;
  return Mv_CurveEnd::step_limit;
}

// Why a limit state the engine left open is not verified.
std::string undecided_reason(const Mv_AnalysisVerdict& v, const char* criterion) {
  switch (v.end) {
    case Mv_CurveEnd::no_equilibrium:
      return "step " + std::to_string(v.end_step) + " found no equilibrium before the " + criterion +
             " was decided";
    case Mv_CurveEnd::step_limit: return std::string("the step limit was reached before the ") + criterion + " was decided";
    case Mv_CurveEnd::none: return "no point of the capacity curve was evaluated";
    // Force drop, instability and stop rule come here. Their text is built from the verdict's own
    // fields, so the end, the ratios and the left-out steps must be filled in before a reason is
    // asked for.
    default: return std::string("the ") + criterion + " was not decided when " + mv_curve_end_text(v);
  }
}

}  // namespace

Mv_AnalysisVerdict mv_pushover_verdict(const Mv_VerdictInput& in) {
  Mv_AnalysisVerdict v;
  v.has_results = in.evaluated;
  v.stop_criterion = in.stop_criterion;
  v.p_f = in.p_f;
  v.instability_ratio = in.instability_ratio;
  // Set early because the reasons and the lower-bound test below read it.
  v.end = curve_end(in);
  v.end_step = v.end == Mv_CurveEnd::no_equilibrium ? in.unconverged_step : 0;
  v.left_out_steps = in.left_out_steps;
  v.has_values = in.values_evaluated;
  v.d_t = in.d_t;
  // With p_d 1.2 and d_t 0.010 m the demand is 0.012 m, shown as 12.000 mm.
  v.uls_demand = in.p_d * in.d_t;
  v.uls_capacity = in.uls_capacity;
  v.d_td = in.d_td;
  v.dls_capacity = in.dls_capacity;
  // A ground acceleration of 0 would divide by zero; has_alpha then tells the texts to show no
  // ratio. With 3.0 against 2.0 m/s2 alpha_u is 1.5.
  v.has_alpha = in.accel_ground > 0.0;
  v.alpha_u = v.has_alpha ? in.max_accel_ground / in.accel_ground : 0.0;
  // The limit states are read from the status with memory, while the end of the curve was judged
  // from the plain status.
  const unsigned int w = in.status_with_memory;
  v.uls.decided = in.evaluated && ZKPushoverAnalysis::uls_status(w) != 0;
  // Verified implies decided, so a state the engine left open can not pass. The reason stays empty
  // for a verified state.
  v.uls.verified = v.uls.decided && ZKPushoverAnalysis::uls_ok(w) != 0;
  v.dls.decided = in.evaluated && ZKPushoverAnalysis::dls_status(w) != 0;
  v.dls.verified = v.dls.decided && ZKPushoverAnalysis::dls_ok(w) != 0;
  if (!v.uls.decided)
    v.uls.reason = undecided_reason(v, "displacement criterion");
  else if (!v.uls.verified)
    v.uls.reason = "the capacity " + millimetres(v.uls_capacity) + " is short of p_d d_t = " + millimetres(v.uls_demand);
  if (!v.dls.decided)
    v.dls.reason = undecided_reason(v, "DLS");
  else if (!v.dls.verified)
    v.dls.reason = "the storey drift exceeded its limit before d_td = " + millimetres(v.d_td);
  // A curve that still held the force where the run ended: the building's capacity and
  // alpha_u lie beyond the last point, verified or not.
  const bool still_holding = v.end == Mv_CurveEnd::stop_rule || v.end == Mv_CurveEnd::no_equilibrium ||
                             v.end == Mv_CurveEnd::step_limit;
  // If the force had already fallen before the run ended, the capacity lies inside the curve and
  // is a true value even though the run stopped for another cause.
  v.capacity_is_lower_bound = still_holding && !force_fell(in);
  return v;
}

Mv_VerdictInput mv_verdict_input(const CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  Mv_VerdictInput in;
  const int k = r.last_capacity_index;
  in.status = status_word(r.po_status, 0x12);
  in.status_with_memory = status_word(r.po_status_with_memory, 0x12);
  // The default status word stands in for an empty series, so whether anything was evaluated has
  // to be taken from the series sizes and not from the word.
  in.evaluated = r.po_status_with_memory.GetSize() > 0 && r.step_numbers.GetSize() > 0;
  in.stop_criterion = doc.analyses_settings.stop_criterion;
  in.unconverged_step = r.unconverged_step;
  for (int i = 0; i < r.left_out_steps.GetSize(); ++i) in.left_out_steps.push_back(r.left_out_steps[i]);
  in.p_d = doc.analysis_parameters.p_d;
  in.p_f = doc.analysis_parameters.p_f;
  in.instability_ratio = doc.analyses_settings.failure_force_ratio;
  // Every lateral step left out: the curve has no point whose values could be shown.
  in.values_evaluated = k >= 0 && k < r.d_t.GetSize();
  in.d_t = at(r.d_t, k);
  in.uls_capacity = at(r.uls_capacity, k);
  in.d_td = at(r.d_td, k);
  in.dls_capacity = at(r.dls_capacity, k);
  // The end of the curve is its last point, which may lie beyond the capacity index k; force_fell
  // compares the two.
  in.curve_end_displacement = r.ld_displacement.GetSize() > 0 ? at(r.ld_displacement, r.ld_displacement.GetSize() - 1) : 0.0;
  in.max_accel_ground = at(r.max_accel_ground, k);
  in.accel_ground = doc.seismic_parameters.ag;
  return in;
}

Mv_AnalysisVerdict mv_analysis_verdict(CDorsellDoc& doc, const Mv_Results_Analysis& r) {
  Mv_AnalysisVerdict v;
  if (r.kind == MV_ANALYSIS_STATIC) {
    v.is_static = true;
    v.has_results = r.step_numbers.GetSize() > 0;
    // A negative count is taken as no failed piers.
    v.failed_piers = std::max(r.count_failed_piers(), 0);
    v.uls.decided = v.has_results;
    // For the static analysis the ULS fields carry the pier check: results must exist and no pier
    // may have failed.
    v.uls.verified = v.has_results && v.failed_piers == 0;
    if (!v.has_results)
      v.uls.reason = "the analysis gave no results";
    else if (!v.uls.verified)
      v.uls.reason = std::to_string(v.failed_piers) + " piers failed under the vertical loads";
    // No DLS test is made for the static analysis, so the state counts as met and does not hold
    // back its verdict.
    v.dls.verified = true;
  } else {
    v = mv_pushover_verdict(mv_verdict_input(doc, r));
  }
  // Kind and name are set after the branches because the pushover branch replaces the whole
  // verdict.
  v.kind = r.kind;
  const int name_id = doc.get_analysis_name_id(r.kind);
  v.name = name_id > 0 ? doc.load_localized_string(name_id).GetString() : "";
  return v;
}

std::vector<std::string> mv_standard_departures(const CDorsellDoc& doc) {
  std::vector<std::string> out;
  Mv_Building_Standard table;
  // The building standard's name comes first, then the one in the analysis parameters, then
  // "Eurocode".
  CString annex = doc.building_standard.name.IsEmpty() ? doc.analysis_parameters.standard_name : doc.building_standard.name;
  if (annex.IsEmpty()) annex = "Eurocode";
  // A table that does not load is replaced by the Eurocode one. If that fails too, the list is
  // empty, so an empty list can also mean that nothing was compared.
  if (table.load_from_csv(doc.installation_folder, annex, 1) == 0 &&
      (annex == "Eurocode" || table.load_from_csv(doc.installation_folder, "Eurocode", 1) == 0))
    return out;
  const double* phi = table.find_value("phi_fvk");
  for (int i = 0; phi != nullptr && i < doc.plain_masonry.GetSize(); ++i) {
    const auto* m = mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, i);
    // Differences up to 1e-9 are taken as rounding from reading and writing the values.
    if (m == nullptr || std::fabs(m->phi_fvk - *phi) <= 1e-9) continue;
    char text[160];
    std::snprintf(text, sizeof text, "COEFF_F_VK %g of masonry \"%s\" (the table's phi_fvk %g)", m->phi_fvk,
                  m->name.GetString(), *phi);
    out.push_back(text);
  }
  const Mv_SeismicParameters& s = doc.seismic_parameters;
  // The importance class is part of the key: class II looks up "dlsReductionFactor_II". A class
  // without an entry is not compared.
  const double* nu = table.find_value(("dlsReductionFactor_" + doc.analysis_parameters.importance_class).GetString());
  // With a_g 2.0 and nu 0.5 the table asks for 1.0 m/s2, so an adg of 0.8 is listed as a
  // departure.
  if (nu != nullptr && std::fabs(s.adg - *nu * s.ag) > 1e-9 * std::max(1.0, s.ag)) {
    char text[160];
    std::snprintf(text, sizeof text, "ACCEL_GROUND_D %.3f m/s2 (the table's nu %g for class %s: %.3f m/s2)", s.adg, *nu,
                  doc.analysis_parameters.importance_class.GetString(), *nu * s.ag);
    out.push_back(text);
  }
  return out;
}

Mv_BuildingVerdict mv_building_verdict(CDorsellDoc& doc, const std::set<int>& engine_failed) {
  Mv_BuildingVerdict b;
  for (int i = 0; i < doc.analyses.GetSize(); ++i) {
    const Mv_Analysis_Information* a = mv_list_at<Mv_Analysis_Information>(doc.analyses, i);
    if (a == nullptr) continue;
    const Mv_Results_Analysis* r = doc.find_results(a->kind);
    Mv_AnalysisVerdict v;
    // An analysis without a results object still gets an entry with its kind and name, so that the
    // texts can list it.
    if (r != nullptr) {
      v = mv_analysis_verdict(doc, *r);
    } else {
      v.kind = a->kind;
      v.is_static = a->is_static != 0;
      const int name_id = doc.get_analysis_name_id(a->kind);
      v.name = name_id > 0 ? doc.load_localized_string(name_id).GetString() : "";
    }
    // An engine error overrides whatever results were collected: the analysis then counts as not
    // run, and this reason replaces the earlier one.
    if (engine_failed.count(a->kind) != 0) {
      v.has_results = false;
      v.uls.reason = "the analysis ended with an engine error";
    }
    if (!v.has_results && v.uls.reason.empty()) v.uls.reason = "the analysis gave no results";
    b.analyses.push_back(v);
  }
  // Every analysis of the project that was not run, checked or not.
  for (const Mv_AnalysisKindInfo& k : MV_ANALYSIS_KINDS) {
    // The loop goes over the table of kinds and not over the project's list, so a kind the project
    // never enabled is also put in not_run and prevents a verified building.
    bool run = false;
    for (const Mv_AnalysisVerdict& v : b.analyses) run = run || (v.kind == k.kind && v.has_results);
    if (!run) b.not_run.push_back(k.kind);
  }
  // The governing pushover: the smallest alpha_u, among those not verified when there are.
  for (int pass = 0; pass < 2 && b.governing < 0; ++pass)
    for (int i = 0; i < static_cast<int>(b.analyses.size()); ++i) {
      const Mv_AnalysisVerdict& v = b.analyses[i];
      // The first pass looks at analyses with results that are not verified; the second takes all
      // pushovers with results and runs only if the first found none. A failing 0.9 therefore
      // governs over a verified 0.8.
      if (v.is_static || !v.has_results || (pass == 0 && v.verified())) continue;
      // The strict comparison keeps the earlier analysis when two ratios are equal.
      if (b.governing < 0 || v.alpha_u < b.analyses[b.governing].alpha_u) b.governing = i;
    }
  // A lower bound can not govern: its alpha_u may lie above another analysis's.
  if (b.governing >= 0 && b.analyses[b.governing].capacity_is_lower_bound) {
    // The index moves from governing to lower_bound, so at most one of the two is set.
    b.lower_bound = b.governing;
    b.governing = -1;
  }
  for (const Mv_AnalysisVerdict& v : b.analyses)
    if (!v.verified()) ++b.not_verified;
  // A project without analyses is not verified either, because all kinds are then in not_run.
  b.verified = b.not_run.empty() && b.not_verified == 0;
  b.departures = mv_standard_departures(doc);
  return b;
}

std::string mv_verdict_word(bool verified) { return verified ? "verified" : "not verified"; }

std::string mv_limit_state_word(const Mv_LimitStateVerdict& v) {
  if (v.verified) return "verified";
  return v.decided ? "fails" : "undecided";
}

// Missing results are tested before failure, so an analysis that gave none reads "not verified"
// and is not reported as failing or undecided.
std::string mv_analysis_word(const Mv_AnalysisVerdict& v) {
  if (v.verified()) return "verified";
  if (!v.has_results) return "not verified";
  return v.fails() ? "fails" : "undecided";
}

namespace {

// "step 16 found ... is" or "steps 16, 17 and 20 found ... are": the steps the run went
// past without equilibrium.
std::string left_out_text(const std::vector<int>& steps) {
  std::string list;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (i > 0) list += i + 1 == steps.size() ? " and " : ", ";
    // Steps 16, 17 and 20 give "16, 17 and 20"; the last separator is " and ", also when there are
    // just two.
    list += std::to_string(steps[i]);
  }
  // These are the run's load steps; the tables number the saved steps only, so a table's
  // step 52 may be the run's step 58.
  return steps.size() == 1 ? "load step " + list +
                                 " of the run found no equilibrium and is left out of the curve; the tables "
                                 "number the saved steps only"
                           : "load steps " + list +
                                 " of the run found no equilibrium and are left out of the curve; the tables "
                                 "number the saved steps only";
}

// Gives the cause without the left-out steps, which mv_curve_end_text adds in brackets.
// Instability quotes the failure force ratio and force drop quotes p_f, as each has its own
// threshold.
std::string curve_end_alone(const Mv_AnalysisVerdict& v) {
  switch (v.end) {
    case Mv_CurveEnd::stop_rule:
      return v.stop_criterion == Mv_Analyses_Settings::STOP_ULS ? "the run stopped after the ULS was decided"
                                                                : "the run stopped after both limit states were decided";
    case Mv_CurveEnd::force_drop: return format("the force fell below %g F_max", v.p_f);
    case Mv_CurveEnd::instability:
      return format("the curve became unstable: the force fell below %g F_max", v.instability_ratio);
    case Mv_CurveEnd::no_equilibrium:
      return "step " + std::to_string(v.end_step) + " found no equilibrium and was taken back";
    case Mv_CurveEnd::step_limit: return "the last step of the analysis was reached";
    case Mv_CurveEnd::none: break;
  }
  return "no point of the curve was evaluated";
}

}  // namespace

std::string mv_curve_end_text(const Mv_AnalysisVerdict& v) {
  const std::string end = curve_end_alone(v);
  return v.left_out_steps.empty() ? end : end + " (" + left_out_text(v.left_out_steps) + ")";
}

// A lower bound carries the end of the curve with it, as that is why the value is not final;
// mv_analysis_verdict_line relies on this and does not repeat the end.
std::string mv_capacity_text(const Mv_AnalysisVerdict& v) {
  if (!v.has_values) return "-";
  const std::string value = millimetres(v.uls_capacity);
  return v.capacity_is_lower_bound ? "at least " + value + ": " + mv_curve_end_text(v) : value;
}

std::string mv_alpha_text(const Mv_AnalysisVerdict& v) {
  if (!v.has_values) return "-";
  // The values exist but the ratio does not, so the text says why instead of showing 0.000.
  if (!v.has_alpha) return "- (a_g is 0)";
  const std::string value = format("%.3f", v.alpha_u);
  return v.capacity_is_lower_bound ? "at least " + value : value;
}

std::string mv_limit_state_text(const Mv_LimitStateVerdict& v) {
  return v.verified ? mv_limit_state_word(v) : mv_limit_state_word(v) + " (" + v.reason + ")";
}

std::string mv_page_word(const Mv_LimitStateVerdict& v) {
  if (v.verified) return mv_localized_string(30645).GetString();
  return v.decided ? mv_localized_string(30644).GetString() : "Undecided";
}

std::string mv_page_word(const Mv_AnalysisVerdict& v) {
  if (v.verified()) return mv_localized_string(30645).GetString();
  return v.fails() ? mv_localized_string(30644).GetString() : "Undecided";
}

// Without results the reason is all there is to tell, and it is kept in the ULS fields even when
// the analysis never got as far as a limit state.
std::string mv_verdict_notes(const Mv_AnalysisVerdict& v) {
  if (!v.has_results) return "Not verified: " + v.uls.reason + ".";
  std::string notes = "The curve ended: " + mv_curve_end_text(v) + ".";
  if (!v.uls.verified) notes += "\nULS " + mv_limit_state_word(v.uls) + ": " + v.uls.reason + ".";
  if (!v.dls.verified) notes += "\nDLS " + mv_limit_state_word(v.dls) + ": " + v.dls.reason + ".";
  if (v.capacity_is_lower_bound) notes += "\nULS capacity " + mv_capacity_text(v) + ".";
  notes += "\nalpha_u = MAX_AG / a_g = " + mv_alpha_text(v);
  return notes;
}

namespace {

std::string analysis_label(const Mv_AnalysisVerdict& v) {
  char id[32];
  std::snprintf(id, sizeof id, "analysis %02d", v.kind);
  return std::string(id) + " \"" + v.name + "\"";
}

}  // namespace

std::string mv_analysis_verdict_line(const Mv_AnalysisVerdict& v) {
  std::string line = analysis_label(v) + ": " + mv_analysis_word(v);
  if (!v.has_results) return line + " (" + v.uls.reason + ")";
  // The static line ends here, since it has no target displacement, capacity or alpha_u to show.
  if (v.is_static) return line + "; vertical loads " + mv_limit_state_text(v.uls);
  line += "; ULS " + mv_limit_state_text(v.uls) + ", DLS " + mv_limit_state_text(v.dls);
  const auto shown = [&](double length) { return v.has_values ? millimetres(length) : std::string("-"); };
  line += "; d_t " + shown(v.d_t) + ", p_d d_t " + shown(v.uls_demand) + ", capacity " + mv_capacity_text(v) +
          ", alpha_u " + mv_alpha_text(v);
  if (!v.capacity_is_lower_bound) line += "; the curve ended: " + mv_curve_end_text(v);
  return line;
}

namespace {

// " 05, 06 fail" of the analyses that pass the test, empty when none does.
std::string kinds_that(const Mv_BuildingVerdict& b, bool (*test)(const Mv_AnalysisVerdict&), const char* one,
                       const char* more) {
  // The count chooses the ending: kind 5 alone gives "05 fails", kinds 5 and 6 give "05, 06 fail".
  std::string list;
  int n = 0;
  for (const Mv_AnalysisVerdict& v : b.analyses) {
    if (!test(v)) continue;
    char id[8];
    std::snprintf(id, sizeof id, "%s%02d", n++ == 0 ? "" : ", ", v.kind);
    list += id;
  }
  return n == 0 ? list : list + (n == 1 ? one : more);
}

std::string kinds_list(const std::vector<int>& kinds) {
  std::string list;
  for (size_t i = 0; i < kinds.size(); ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "%s%02d", i == 0 ? "" : ", ", kinds[i]);
    list += id;
  }
  return list;
}

}  // namespace

std::string mv_building_verdict_line(const Mv_BuildingVerdict& b) {
  std::vector<std::string> parts;
  if (!b.not_run.empty()) parts.push_back("not run: " + kinds_list(b.not_run));
  // Both tests ask for results, so an analysis without them appears under "not run" and not a
  // second time here. Failing and undecided exclude each other.
  for (const std::string& p :
       {kinds_that(b, [](const Mv_AnalysisVerdict& v) { return v.has_results && v.fails(); }, " fails", " fail"),
        kinds_that(b, [](const Mv_AnalysisVerdict& v) { return v.has_results && !v.verified() && !v.fails(); },
                   " undecided", " undecided")})
    if (!p.empty()) parts.push_back(p);
  std::string line = "building: ";
  if (b.verified)
    line += "verified (all " + std::to_string(b.analyses.size()) + " analyses verified)";
  else
    line += std::string(b.not_run.empty() ? "not verified" : "no verdict, not every analysis was run");
  if (!b.verified) {
    line += " (";
    for (size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? "" : "; ") + parts[i];
    line += ")";
  }
  if (b.governing >= 0) {
    const Mv_AnalysisVerdict& g = b.analyses[b.governing];
    line += "; governing " + analysis_label(g) + ", alpha_u " + mv_alpha_text(g);
  } else if (b.lower_bound >= 0) {
    // The smallest ratio is still shown, but named as a bound, because the true value may lie
    // above another analysis's.
    const Mv_AnalysisVerdict& g = b.analyses[b.lower_bound];
    line += "; no governing analysis: the smallest alpha_u, " + mv_alpha_text(g) + " of " + analysis_label(g) +
            ", is a lower bound";
  }
  // The first departure brings the heading and the later ones a comma, so an empty list adds
  // nothing to the line.
  for (size_t i = 0; i < b.departures.size(); ++i)
    line += (i == 0 ? "; values not of the building standard's table: " : ", ") + b.departures[i];
  return line;
}
