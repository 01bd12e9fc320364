// Result collection: after a run the analysis's results are read by data name out of
// the engine model's two output monitors into its results object, the pushover
// evaluation's status is decoded, the engine texts are kept with the analysis and, with
// "/backupinpoutfiles", saved beside the project.
#include <cmath>

#include "Analysis/MvAnalysisEngineServices.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvMesh.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Empties what a collection fills, so that a second collection of the same analysis
// does not add its series to those of the first.
void clear_collected(Mv_Results_Analysis& r) {
  // The collection below appends to these lists and series, so any list or series it fills must
  // also be emptied here, or a second run would show old and new values one after the other.
  r.node_results.RemoveAll();
  r.element_results.RemoveAll();
  r.reaction_results.RemoveAll();
  r.step_numbers.RemoveAll();
  r.step_indices.RemoveAll();
  r.ld_displacement.RemoveAll();
  r.ld_force.RemoveAll();
  // The loop goes over addresses so that it empties the members of r themselves.
  for (Mv_RealSeries* s : {&r.d_t, &r.d_td, &r.uls_capacity, &r.dls_capacity, &r.r_shift, &r.storey,
                           &r.entry_damage_step, &r.uls_criterion, &r.dls_criterion, &r.rshift_criterion,
                           &r.uls_step_id, &r.dls_step_id, &r.po_status, &r.po_status_with_memory, &r.period_t_norm,
                           &r.max_accel_ground, &r.ductility, &r.convergence_errors.time, &r.convergence_errors.norm1,
                           &r.convergence_errors.norm2, &r.convergence_errors.norm3, &r.convergence_errors.norm4})
    s->RemoveAll();
  for (Mv_RealSeries& s : r.chart_series) s.RemoveAll();
  // -1 is no valid index, so no step or capacity point of the previous run stays selected.
  r.current_step = r.last_capacity_index = -1;
  r.tree_state = 0;
  r.overstrength_factor = 0.0;
  r.unconverged_step = 0;
  r.left_out_steps.RemoveAll();
}

}  // namespace

// Finds the item by its data name and takes one component, counted from 1. Without out it returns
// the monitor's own series, whole and unfiltered, and ignores step, zero_fill and nan_to_zero.
// With out it appends the chosen values and returns out. Null means that nothing was found and out
// is unchanged, so a caller that ignores the result is left with an empty series.
Mv_RealSeries* CDorsellDoc::read_monitor_series(int monitor, const char* name, int component, Mv_RealSeries* out,
                                                int step, int zero_fill, int nan_to_zero) {
  ZKOutputMonitor* m = monitor == 1 || monitor == 2 ? get_engine_monitor(monitor) : nullptr;
  if (m == nullptr || name == nullptr) return nullptr;
  const int item = m->find_data(name, 0);
  if (item < 0 || component < 1 || m->get_number_of_data_components(item) < component) return nullptr;
  ZKOutputMonitor::Component* values = nullptr;
  m->get_data_serie(0, item, 0, values, component);
  if (values == nullptr) return nullptr;
  if (out == nullptr) return values;
  // A step of 0 or less stands for the project's saved step frequency, or for every step when that
  // is not set.
  if (step <= 0) step = analyses_settings.saved_step_frequency > 0 ? analyses_settings.saved_step_frequency : 1;
  // The value at index 0 is never copied. With 12 values and a step of 5, indices 1, 6 and 11 are
  // taken, so out grows by three.
  for (int i = 1; i < values->GetSize(); i += step) {
    // Zero filling replaces the values but keeps their number, so the series stays as long as
    // those of other items.
    double v = zero_fill != 0 ? 0.0 : (*values)[i];
    if (nan_to_zero != 0 && std::isnan(v)) v = 0.0;
    out->Add(v);
  }
  return out;
}

namespace {

// The time series and the four convergence norms of the first monitor; null (and the
// record untouched) when one is missing or their lengths differ.
Mv_RealSeries* read_convergence(CDorsellDoc& doc, Mv_ConvergenceErrors* record) {
  ZKOutputMonitor* m = doc.get_engine_monitor(1);
  if (m == nullptr) return nullptr;
  ZKOutputMonitor::Component* time = nullptr;
  m->get_data_serie(0, 0, 0, time, 1);
  Mv_RealSeries* norms[4];
  for (int k = 0; k < 4; ++k) {
    // Without an out series the step is not applied, so the norms come back in full length and can
    // be compared with the time series.
    norms[k] = doc.read_monitor_series(1, "ConvergenceMonitor", k + 1, nullptr, 0, 0, 0);
    if (norms[k] == nullptr) return nullptr;
  }
  if (time == nullptr) return nullptr;
  for (Mv_RealSeries* n : norms)
    if (n->GetSize() != time->GetSize()) return nullptr;
  // Every check is done before the first value is added, so a record never holds only some of the
  // five series.
  if (record == nullptr) return time;
  Mv_RealSeries* targets[5] = {&record->time, &record->norm1, &record->norm2, &record->norm3, &record->norm4};
  Mv_RealSeries* sources[5] = {time, norms[0], norms[1], norms[2], norms[3]};
  // Copying starts at index 0 and takes every value, unlike read_monitor_series, which skips the
  // first and may thin the rest.
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i < sources[k]->GetSize(); ++i) targets[k]->Add((*sources[k])[i]);
  return time;
}

// Builds the name under which the monitor holds an item: "DISPLACEMENTS" with "_AT_NODE_%d" and 7
// gives "DISPLACEMENTS_AT_NODE_7". A format with one number leaves b unused.
CString item_name(const char* data, const char* format, int a, int b = 0) {
  CString name;
  name.Format(format, a, b);
  return CString(data) + name;
}

}  // namespace

void CDorsellDoc::collect_analysis_results(const Mv_Analysis_Information& analysis) {
  Mv_Results_Analysis* r = find_results(analysis.kind);
  if (r == nullptr) return;
  // Must come before any reading, since everything below appends.
  clear_collected(*r);
  const int step = 0;
  int id = 0, support = 0;
  for (int i = 0; get_mesh_node_record(i, id, support); ++i) {
    auto* node = mv_list_append(r->node_results, new Mv_Results_Node);
    node->node_id = id;
    const CString displacements = item_name("DISPLACEMENTS", "_AT_NODE_%d", id);
    // Displacement components 1 to 6 go to places 6 to 11 of the node's series; the reactions
    // below use places 0 to 5 of a record of their own.
    for (int c = 1; c <= 6; ++c) read_monitor_series(2, displacements, c, &node->series[6 + c - 1], step, 0, 0);
    // Unsupported nodes get no reaction record, so the two lists differ in length and are to be
    // matched by node_id, not by position.
    if (support == 0) continue;
    auto* reaction = mv_list_append(r->reaction_results, new Mv_Results_Node);
    reaction->node_id = id;
    const CString reactions = item_name("REACTIONS", "_AT_NODE_%d", id);
    for (int c = 1; c <= 6; ++c) read_monitor_series(2, reactions, c, &reaction->series[c - 1], step, 0, 0);
  }
  Mv_Results_Element* last = nullptr;
  int group = 0, short_beam = 0;
  for (int i = 0; get_mesh_element_record(i, id, group, short_beam); ++i) {
    auto* e = mv_list_append(r->element_results, new Mv_Results_Element);
    e->element_id = id;
    // A short beam gets zeros in place of its monitor values, in series of the usual length.
    const int zero = short_beam != 0 ? 1 : 0;
    const char* format = "_AT_GROUP_%d_ELEMENT_%d";
    // Components 7 to 10 are passed over: places 6 and 7 of the element's series hold components
    // 11 and 12.
    const int forces[8] = {1, 2, 3, 4, 5, 6, 11, 12};
    for (int k = 0; k < 8; ++k)
      read_monitor_series(2, item_name("BEAM_FORCES", format, group, id), forces[k], &e->series[k], step, zero, 0);
    for (int k = 0; k < 12; ++k)
      read_monitor_series(2, item_name("ULTIMATE_BEAM_FORCES", format, group, id), k + 1, &e->series[8 + k], step,
                          zero, 0);
    read_monitor_series(2, item_name("BEAM_CF_DAMAGE", format, group, id), 1, &e->series[20], step, zero, 0);
    read_monitor_series(2, item_name("BEAM_UDCOR", format, group, id), 1, &e->series[21], step, zero, 0);
    for (int k = 0; k < 2; ++k)
      read_monitor_series(2, item_name("BEAM_MIDPOINT_MOMENTS", format, group, id), k + 1, &e->series[22 + k], step,
                          zero, 0);
    for (int k = 0; k < 6; ++k)
      read_monitor_series(2, item_name("ULTIMATE_BEAM_MIDPOINT_FORCES", format, group, id), k + 1,
                          &e->series[24 + k], step, zero, 0);
    last = e;
  }
  // The steps are numbered 1, 2, 3 by stored value, not by engine step: with a saved frequency of
  // 5, the second number belongs to monitor index 6. The count comes from the last series filled
  // above, place 29 of the last element.
  if (last != nullptr)
    for (int n = 1; n <= last->series[29].GetSize(); ++n) r->step_numbers.Add(n);
  read_convergence(*this, &r->convergence_errors);
  for (auto [name, target] : {std::pair<const char*, Mv_RealSeries*>{"LD_DIAGRAM_VALUE_X", &r->ld_displacement},
                              std::pair<const char*, Mv_RealSeries*>{"LD_DIAGRAM_VALUE_Y", &r->ld_force}}) {
    // Read without an out series, so the curve keeps every step after index 0 whatever the saved
    // step frequency is.
    Mv_RealSeries* values = read_monitor_series(2, name, 1, nullptr, 0, 0, 0);
    if (values != nullptr)
      for (int i = 1; i < values->GetSize(); ++i) target->Add((*values)[i]);
  }
  r->read_pushover_monitor("PUSHOVER_ANALYSIS");
  // The evaluation is null when there is no model or it is of another type, and is passed on as
  // such to the two calls below.
  auto* structures = dynamic_cast<ZKStructures*>(FE_Model_Ptr.get());
  const ZKPushoverAnalysis* evaluation =
      structures != nullptr ? dynamic_cast<const ZKPushoverAnalysis*>(
                                  static_cast<ZKObject*>(structures->pushover_analysis))
                            : nullptr;
  r->evaluate_limit_states(evaluation);
  r->copy_chart_series(evaluation);
  if (FE_Model_Ptr.get() != nullptr) {
    r->unconverged_step = FE_Model_Ptr.get()->unconverged_step_id;
    // No step is left out of a curve the engine computes now; only older results hold any.
    r->left_out_steps.RemoveAll();
  }
  r->compute_overstrength_factor(analysis.is_static);
  // An analysis that is not static keeps the 0 from clear_collected; a static one gets 2 when at
  // least one pier failed, otherwise 1.
  if (analysis.is_static != 0) r->tree_state = r->count_failed_piers() > 0 ? 2 : 1;
  set_analysis_item_state(analysis.kind, r->tree_state);
  refresh_result_pages();
  if (analysis_engine != nullptr)
    mv_keep_analysis_texts(*analysis_engine, analysis.kind, static_cast<const char*>(path_name),
                           static_cast<const char*>(get_file_title(path_name)));
}
