// The project's analysis list: the static and up to sixteen pushover analyses that the
// project enables, each with one empty results object, in kind order.
#include "Analysis/MvAnalysisEngineServices.h"
#include "Analysis/MvEngineInputWriter.h"
#include "App/CZeltoWinDoc.h"
#include "Project/MvDorsellDoc.h"

// Refuses a combination that is already listed, so building the list again adds no duplicates. The
// analysis and its results object get the same kind, which is how they are matched later.
bool CDorsellDoc::add_analysis(int direction, int eccentricity, int load_pattern, const char* key, int name_id) {
  if (find_analysis_index(direction, eccentricity, load_pattern, 0) != 0) return false;
  auto* analysis = new Mv_Analysis_Information;
  analysis->direction = direction;
  analysis->eccentricity = eccentricity;
  analysis->load_pattern = load_pattern;
  analysis->kind = get_analysis_kind(key);
  analysis->is_static = 0;
  mv_list_append(analyses, analysis);
  auto* results = new Mv_Results_Analysis;
  results->kind = analysis->kind;
  results->control_node_id = get_control_node_id();
  mv_list_append(analysis_results, results);
  insert_analysis_item(analysis->kind, load_localized_string(name_id));
  return true;
}

void CDorsellDoc::build_analyses_list() {
  // Per direction the flags positive eccentricity, negative eccentricity, triangular,
  // uniform; within an eccentricity the uniform analysis comes first.
  for (int direction = 0; direction < 4; ++direction) {
    // Direction 2, for example, reads flags 8 to 11; flag 16, after the four directions, belongs
    // to the static analysis.
    const int* f = &analysis_types.flags[4 * direction];
    for (int e = 0; e < 2; ++e) {
      if (f[e] == 0) continue;
      for (int pattern : {2, 1}) {
        // Pattern 2 is uniform and reads flag 3, pattern 1 is triangular and reads flag 2. An
        // analysis needs both its eccentricity and its pattern enabled, so a direction with
        // patterns alone adds nothing.
        if (f[pattern == 2 ? 3 : 2] == 0) continue;
        // Direction 1, second eccentricity, triangular gives 4 + 2 + 1 = entry 7 of the table.
        const Mv_AnalysisKindInfo& k = MV_ANALYSIS_KINDS[4 * direction + 2 * e + (pattern == 2 ? 0 : 1)];
        add_analysis(k.direction, k.eccentricity, k.load_pattern, k.key, k.name_id);
      }
    }
  }
  // The static analysis is built here because add_analysis marks what it adds as not static.
  if (analysis_types.flags[16] != 0 && find_analysis_index(-3, 0, 0, 1) == 0) {
    const Mv_AnalysisKindInfo& k = MV_ANALYSIS_KINDS[MV_ANALYSIS_STATIC - 1];
    auto* analysis = new Mv_Analysis_Information;
    analysis->direction = k.direction;
    analysis->eccentricity = k.eccentricity;
    analysis->load_pattern = k.load_pattern;
    analysis->kind = k.kind;
    analysis->is_static = 1;
    mv_list_append(analyses, analysis);
    auto* results = new Mv_Results_Analysis;
    results->kind = k.kind;
    results->control_node_id = get_control_node_id();
    mv_list_append(analysis_results, results);
    insert_analysis_item(k.kind, load_localized_string(k.name_id));
  }
}

// Returns the list size when nothing is pending, which ends the caller's loop. A missing results
// object counts as pending, like one whose current_step is still -1.
int CDorsellDoc::next_pending_analysis(int from) const {
  int i = from < 0 ? 0 : from;
  for (; i < analyses.GetSize(); ++i) {
    const auto* analysis = mv_list_at<Mv_Analysis_Information>(analyses, i);
    if (analysis == nullptr) continue;
    const Mv_Results_Analysis* results = find_results(analysis->kind);
    if (results == nullptr || results->current_step == -1) break;
  }
  return i;
}

int CDorsellDoc::run_pending_analyses(const Mv_EngineInputSource& source) {
  Mv_AnalysisEngineServices* engine = analysis_engine;
  CZeltoWinDoc* input = engine != nullptr ? engine->engine_document(0) : nullptr;
  if (input == nullptr) return 0;
  // The results come from the monitors of the engine that runs the analyses.
  if (!engine_monitors) engine_monitors = [engine](int monitor) { return engine->monitor(monitor); };
  int run = 0;
  // Searching on from i + 1 passes over an analysis whose input could not be written; starting
  // again from 0 would find the same one for ever.
  for (int i = next_pending_analysis(0); i < analyses.GetSize(); i = next_pending_analysis(i + 1)) {
    auto* analysis = mv_list_at<Mv_Analysis_Information>(analyses, i);
    if (!write_analysis_input(source, *analysis, *input)) continue;
    // False means there is no engine to run the text, so the remaining analyses are not tried.
    if (!engine->run_analysis()) break;
    collect_analysis_results(*analysis);
    ++run;
  }
  return run;
}
