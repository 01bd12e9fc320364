/*
 * Holds, copies, archives and evaluates the results of an analysis. The engine's monitor supplies
 * the capacity, criterion and status series, from which the current step and the limit state flags
 * are derived, while a pushover evaluation supplies the chart lines. read_pushover_monitor needs
 * kind and step_numbers to be set, and evaluate_limit_states needs the status series which that
 * call fills, so they run in this order. Mesh levels, selections and messages are reached through
 * the current Mv_ProjectDocument, and the methods have a fallback for when there is none. Archives
 * of older schemas are brought up to the present fields while they are read.
 */
#include "Project/MvResults.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "Project/MvArchiveFields.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

// The last argument is the class schema, which the Serialize methods below compare against to
// decide which fields an archive holds. A field added to the archive needs a higher number here
// and a matching branch there.
ZK_IMPLEMENT_OBJECT(Mv_Results_Node, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(Mv_Results_Element, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_ConvergenceErrors, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(Mv_Results_Analysis, ZKObject, 14)

namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23

// Stands in for a series that an older archive does not hold. The series is emptied first so that
// no earlier values survive in the object being loaded.
void set_zeros(Mv_RealSeries& s, int n) {
  s.RemoveAll();
  s.SetSizeAndZero(n, -1);
}

// The end levels of a mesh element; false when it or a node is missing.
bool element_levels(Mv_ProjectDocument* doc, int element_id, double& zi, double& zj, int& short_beam) {
  int ni = 0, nj = 0;
  short_beam = 0;
  // Evaluation stops at the first failing lookup, so zi and zj are meaningful only after a true
  // result. short_beam is cleared beforehand and is therefore defined in either case, except that
  // a failed lookup may leave its own value in it.
  return doc != nullptr && doc->get_mesh_element_nodes(element_id, ni, nj, short_beam) &&
         doc->get_mesh_node_level(ni, zi) && doc->get_mesh_node_level(nj, zj);
}

// Shared by nodes and elements: flips the mesh object's flag and returns the new state.
// selected_mesh_id receives a node id or an element id alike, and selecting also drops the
// topology selection. Deselecting clears selected_mesh_id whichever id it held. A null flag,
// meaning an unknown id, changes nothing.
bool toggle(int32_t* flag, int id) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (flag == nullptr || doc == nullptr) return false;
  *flag = *flag != 0 ? 0 : 1;
  if (*flag != 0) {
    doc->selected_mesh_id = id;
    doc->selected_topology_id = -1;
  } else {
    doc->selected_mesh_id = -1;
  }
  return *flag != 0;
}

struct PushoverKey {
  const char* key;
  int component;
};
// Names the monitor's data components, which are numbered from 1. The order of the rows matters as
// well: read_pushover_monitor pairs row k with entry k of its targets array, so a row added,
// removed or moved here needs the same change there.
const PushoverKey PUSHOVER_KEYS[] = {
    {"uls_capacity", 3},      {"d_t", 4},          {"dls_capacity", 6},           {"d_td", 7},
    {"rShift", 8},            {"entryDamageStep", 9}, {"storey", 10},             {"uls_criterion", 12},
    {"dls_criterion", 13},    {"rshift_criterion", 14}, {"uls_step_id", 15},      {"dls_step_id", 16},
    {"po_status", 17},        {"po_status_with_memory", 18}, {"period_T_norm", 19}, {"max_accel_ground", 20},
    {"ductility", 21}};

// The step that ended the run and the steps left out on the way lie within the run: the
// left-out ones ascending, before the step that ended it, and no more of them than the
// run had steps beside those of the curve.
bool steps_within_run(const Mv_Results_Analysis& r) {
  if (r.unconverged_step < 0) return false;
  const long long run_steps = static_cast<long long>(r.ld_displacement.GetSize()) + r.left_out_steps.GetSize() + 1;
  // With unconverged_step 10 the left-out steps may go up to 9. With 0 the run has no such step
  // and the bound comes from the sizes: 6 curve points and 2 left-out steps give 9. The 64-bit
  // arithmetic keeps damaged input from overflowing the sums.
  const long long end = r.unconverged_step > 0 ? r.unconverged_step - 1LL : run_steps;
  long long previous = 0;
  for (int i = 0; i < r.left_out_steps.GetSize(); ++i) {
    const long long step = r.left_out_steps[i];
    // previous starts at 0, so the first step has to be at least 1, and the comparison with <=
    // rejects duplicates as well as descending steps.
    if (step <= previous || step > end) return false;
    previous = step;
  }
  return true;
}

}  // namespace

// Matches the whole key, case included. Components start at 1, so -1 for a null or unknown key
// cannot be confused with a valid one.
int get_pushover_component(const char* key) {
  if (key == nullptr) return -1;
  for (const PushoverKey& k : PUSHOVER_KEYS)
    if (std::strcmp(k.key, key) == 0) return k.component;
  return -1;
}

// ---------------------------------------------------------------------------------
// Mv_Results_Node

Mv_Results_Node& Mv_Results_Node::operator=(const Mv_Results_Node& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  node_id = src.node_id;
  for (int i = 0; i < 12; ++i) series[i] = src.series[i];
  return *this;
}

void Mv_Results_Node::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  for (Mv_RealSeries& s : series) s.Serialize(ar);
  serialize_value(ar, node_id);
}

bool Mv_Results_Node::is_selected() const {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  const int32_t* flag = doc != nullptr ? doc->find_mesh_node_selection(node_id) : nullptr;
  return flag != nullptr && *flag != 0;
}

bool Mv_Results_Node::toggle_selection() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return toggle(doc != nullptr ? doc->find_mesh_node_selection(node_id) : nullptr, node_id);
}

// ---------------------------------------------------------------------------------
// Mv_Results_Element

Mv_Results_Element& Mv_Results_Element::operator=(const Mv_Results_Element& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  element_id = src.element_id;
  for (int i = 0; i < 30; ++i) series[i] = src.series[i];
  return *this;
}

void Mv_Results_Element::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const int schema = mv_class_schema(ar, GetThisClass());
  // Schema 1 holds the first 22 series followed by the id. The eight midpoint series were put
  // after the id, so the common part reads the same way for both schemas. For schema 1 they become
  // zeros with as many steps as the first series, which lets the tables index them like the
  // others.
  for (int i = 0; i < 22; ++i) series[i].Serialize(ar);
  serialize_value(ar, element_id);
  if (schema >= 2) {
    for (int i = 22; i < 30; ++i) series[i].Serialize(ar);
  } else {
    for (int i = 22; i < 30; ++i) set_zeros(series[i], series[0].GetSize());
  }
}

bool Mv_Results_Element::is_selected() const {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  const int32_t* flag = doc != nullptr ? doc->find_mesh_element_selection(element_id) : nullptr;
  return flag != nullptr && *flag != 0;
}

bool Mv_Results_Element::toggle_selection() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return toggle(doc != nullptr ? doc->find_mesh_element_selection(element_id) : nullptr, element_id);
}

bool Mv_Results_Element::is_horizontal() const {
  double zi = 0.0, zj = 0.0;
  int short_beam = 0;
  // An element or node that the document cannot find counts as not horizontal, so its row heading
  // gets the "   |" mark.
  if (!element_levels(Mv_ProjectDocument::get_document(), element_id, zi, zj, short_beam)) return false;
  // Taking kEps off the limit keeps a level difference of 0.1 that comes out slightly too small
  // through rounding from being taken as horizontal.
  return std::fabs(zi - zj) < 0.1 - kEps;
}

// ---------------------------------------------------------------------------------
// Mv_ConvergenceErrors

Mv_ConvergenceErrors& Mv_ConvergenceErrors::operator=(const Mv_ConvergenceErrors& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  time = src.time;
  norm1 = src.norm1;
  norm2 = src.norm2;
  norm3 = src.norm3;
  norm4 = src.norm4;
  return *this;
}

void Mv_ConvergenceErrors::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  time.Serialize(ar);
  norm1.Serialize(ar);
  norm2.Serialize(ar);
  norm3.Serialize(ar);
  norm4.Serialize(ar);
}

// The whole-number times count the load steps from the initial state (counter 0).
double Mv_ConvergenceErrors::get_max_error_percent(int n) const {
  if (time.GetSize() == 0) return -1.0;
  int counter = -1;
  for (int i = 0; i < time.GetSize(); ++i) {
    const double t = time[i];
    // Times between whole numbers are substeps and do not advance the counter. With times 0, 0.5,
    // 1, 1.5, 2 and n = 1, the counter reaches 1 at index 2, and the norms are read there.
    if (std::fabs(t - std::floor(t + 0.5)) > kEps) continue;
    if (++counter != n) continue;
    // A norm series shorter than the time series counts as 0 at the missing places. The leading
    // 0.0 in the maximum keeps the result from being negative, which leaves -1 free to mean that
    // the step was not found. norm3 takes no part.
    auto norm = [i](const Mv_RealSeries& s) { return i < s.GetSize() ? s[i] : 0.0; };
    return 100.0 * std::max({0.0, norm(norm1), norm(norm2), norm(norm4)});
  }
  return -1.0;
}

// ---------------------------------------------------------------------------------
// Mv_Results_Analysis

Mv_Results_Analysis& Mv_Results_Analysis::operator=(const Mv_Results_Analysis& src) {
  // The members are copied one by one, so a new member has to be added by hand to this list or to
  // the arrays below, or copies will silently lack it.
  if (&src == this) return *this;
  ZKObject::operator=(src);
  kind = src.kind;
  control_node_id = src.control_node_id;
  current_step = src.current_step;
  last_capacity_index = src.last_capacity_index;
  tree_state = src.tree_state;
  node_results = src.node_results;
  element_results = src.element_results;
  reaction_results = src.reaction_results;
  step_numbers = src.step_numbers;
  step_indices = src.step_indices;
  ld_displacement = src.ld_displacement;
  ld_force = src.ld_force;
  overstrength_factor = src.overstrength_factor;
  uls_dls_status = src.uls_dls_status;
  uls_ok = src.uls_ok;
  uls_failed = src.uls_failed;
  dls_ok = src.dls_ok;
  dls_failed = src.dls_failed;
  uls_dls_ok = src.uls_dls_ok;
  uls_dls_failed = src.uls_dls_failed;
  unconverged_step = src.unconverged_step;
  left_out_steps = src.left_out_steps;
  // The two arrays are paired by position and have to keep the same order and length, since the
  // loop takes its bound from the first one alone. A swap in one of them would exchange two series
  // without any error.
  Mv_RealSeries* const mine[] = {&d_t, &d_td, &uls_capacity, &dls_capacity, &r_shift, &storey,
                                 &entry_damage_step, &uls_criterion, &dls_criterion, &rshift_criterion,
                                 &uls_step_id, &dls_step_id, &po_status, &po_status_with_memory,
                                 &period_t_norm, &max_accel_ground, &ductility};
  const Mv_RealSeries* const theirs[] = {
      &src.d_t, &src.d_td, &src.uls_capacity, &src.dls_capacity, &src.r_shift, &src.storey,
      &src.entry_damage_step, &src.uls_criterion, &src.dls_criterion, &src.rshift_criterion,
      &src.uls_step_id, &src.dls_step_id, &src.po_status, &src.po_status_with_memory,
      &src.period_t_norm, &src.max_accel_ground, &src.ductility};
  for (size_t i = 0; i < sizeof(mine) / sizeof(mine[0]); ++i) *mine[i] = *theirs[i];
  for (int i = 0; i < 16; ++i) chart_series[i] = src.chart_series[i];
  convergence_errors = src.convergence_errors;
  return *this;
}

// Two numbers steer the format: s is the schema of this class and v the gate version of the
// archive. The order of the calls is the archive's layout, so nothing may be moved or dropped, not
// even r_shift and entry_damage_step, which pass through twice from schema 10 on.
void Mv_Results_Analysis::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  const int s = mv_class_schema(ar, GetThisClass());
  const int32_t v = mv_gate_version(ar);
  node_results.Serialize(ar);
  element_results.Serialize(ar);
  reaction_results.Serialize(ar);
  step_numbers.Serialize(ar);
  step_indices.Serialize(ar);
  ld_displacement.Serialize(ar);
  ld_force.Serialize(ar);
  d_t.Serialize(ar);
  d_td.Serialize(ar);
  if (v >= 98) serialize_value(ar, uls_dls_status);
  if (v >= 96) {
    serialize_value(ar, uls_ok);
    serialize_value(ar, uls_failed);
    serialize_value(ar, dls_ok);
    serialize_value(ar, dls_failed);
    serialize_value(ar, uls_dls_ok);
    serialize_value(ar, uls_dls_failed);
  } else if (!storing) {
    // Archives below version 96 have a map at this place instead of the six flags. It is read and
    // thrown away only to bring the archive to the next field.
    AB_UM<int, int> dropped;
    dropped.Serialize(ar);
  }
  if (!storing && s < 8) {
    AB_UM<int, int> dropped;
    dropped.Serialize(ar);
  }
  r_shift.Serialize(ar);
  entry_damage_step.Serialize(ar);
  serialize_value(ar, kind);
  serialize_value(ar, control_node_id);
  serialize_value(ar, current_step);
  // Old kinds are translated only while loading. This has to come after kind has been read and
  // before anything relies on its value.
  if (!storing && v < 15) kind = mv_translate_old_analysis_kind(kind);
  if (v >= 100) serialize_value(ar, last_capacity_index);
  serialize_value(ar, tree_state);
  if (s >= 2) {
    uls_capacity.Serialize(ar);
    dls_capacity.Serialize(ar);
  }
  // Taken after dls_capacity has been read, so that series absent from an older schema get one
  // zero for each of its values and can be indexed alongside it.
  const int zeros = dls_capacity.GetSize();
  if (s >= 10) {
    for (Mv_RealSeries* a : {&r_shift, &storey, &entry_damage_step, &uls_step_id, &dls_step_id, &po_status,
                             &po_status_with_memory})
      a->Serialize(ar);
  } else {
    for (Mv_RealSeries* a : {&r_shift, &storey, &entry_damage_step, &uls_step_id, &dls_step_id, &po_status,
                             &po_status_with_memory})
      set_zeros(*a, zeros);
  }
  if (s >= 11)
    period_t_norm.Serialize(ar);
  else
    set_zeros(period_t_norm, zeros);
  if (s >= 12) {
    max_accel_ground.Serialize(ar);
    ductility.Serialize(ar);
  } else {
    set_zeros(max_accel_ground, zeros);
    set_zeros(ductility, zeros);
  }
  if (s >= 3) {
    uls_criterion.Serialize(ar);
    dls_criterion.Serialize(ar);
    rshift_criterion.Serialize(ar);
  } else {
    set_zeros(uls_criterion, zeros);
    set_zeros(dls_criterion, zeros);
    set_zeros(rshift_criterion, zeros);
  }
  // The sixteen chart series entered the format in groups: 0 to 5 with schema 4, 6 to 11 with
  // schema 5, and the last four later. Groups an archive does not hold are emptied, so a reused
  // object does not keep lines from earlier data.
  if (s >= 4) {
    for (int i = 0; i < 6; ++i) chart_series[i].Serialize(ar);
  } else {
    for (Mv_RealSeries& c : chart_series) c.RemoveAll();
  }
  if (s >= 5) {
    for (int i = 6; i < 12; ++i) chart_series[i].Serialize(ar);
  } else if (s == 4) {
    for (int i = 6; i < 12; ++i) chart_series[i].RemoveAll();
  }
  if (s >= 6) {
    serialize_value(ar, overstrength_factor);
  } else {
    overstrength_factor = 0.0;
    for (int i = 12; i < 16; ++i) chart_series[i].RemoveAll();
  }
  // A schema 6 archive has the overstrength factor but none of the last four series, so it passes
  // the branch above without having them cleared.
  if (s == 6)
    for (int i = 12; i < 16; ++i) chart_series[i].RemoveAll();
  if (s >= 9)
    for (int i = 12; i < 16; ++i) chart_series[i].Serialize(ar);
  // Series 13, 11, 14 and 16 once more; the later copy is the one kept.
  if (s >= 7)
    for (int i : {12, 10, 13, 15}) chart_series[i].Serialize(ar);
  if (v >= 74) convergence_errors.Serialize(ar);
  if (s >= 13)
    serialize_value(ar, unconverged_step);
  else
    unconverged_step = 0;
  if (s >= 14)
    left_out_steps.Serialize(ar);
  else
    left_out_steps.RemoveAll();
  // The check needs ld_displacement, unconverged_step and left_out_steps together, so it can run
  // only once all fields are in. It applies to loading alone; the exception stops the load before
  // get_curve_end_text can use a damaged list.
  if (!storing && !steps_within_run(*this))
    throw std::runtime_error("the left-out steps of the results of an analysis are damaged");
}

// Fills the series from the named item of the engine's monitor and derives current_step on the
// way. False comes only from a missing document; a missing monitor, item or component just adds no
// values. The values are appended, so the series have to be empty before the call.
bool Mv_Results_Analysis::read_pushover_monitor(const char* item_name) {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return false;
  ZKOutputMonitor* monitor = doc->get_engine_monitor(2);
  const int item = monitor != nullptr ? monitor->find_data(item_name, 0) : -1;
  auto component_series = [&](int component) -> const Mv_RealSeries* {
    // With no monitor item is -1, so this test also protects the use of monitor behind it. Results
    // below 1 count as not found, and a component beyond the item's number gives null.
    if (item < 1 || monitor->get_number_of_data_components(item) < component) return nullptr;
    ZKOutputMonitor::Component* values = nullptr;
    monitor->get_data_serie(0, item, 0, values, component);
    return values;
  };
  // Same order as PUSHOVER_KEYS. d_t comes second, and its pass also sets step_indices and
  // current_step.
  Mv_RealSeries* const targets[] = {&uls_capacity, &d_t, &dls_capacity, &d_td, &r_shift, &entry_damage_step,
                                    &storey, &uls_criterion, &dls_criterion, &rshift_criterion, &uls_step_id,
                                    &dls_step_id, &po_status, &po_status_with_memory, &period_t_norm,
                                    &max_accel_ground, &ductility};
  for (size_t k = 0; k < sizeof(targets) / sizeof(targets[0]); ++k) {
    const Mv_RealSeries* values = component_series(PUSHOVER_KEYS[k].component);
    Mv_RealSeries& target = *targets[k];
    // The first monitor entry is left out, so element i of a target belongs to monitor position i
    // + 1. NaN is stored as 0.0, which keeps the positions aligned.
    if (values != nullptr)
      for (int i = 1; i < values->GetSize(); ++i) target.Add(std::isnan((*values)[i]) ? 0.0 : (*values)[i]);
    // The index of the last capacity value, or -1 when the monitor delivered none.
    if (&target == &uls_capacity) last_capacity_index = uls_capacity.GetSize() - 1;
    if (&target != &d_t) continue;
    step_indices.RemoveAll();
    for (int i = 1; i <= d_t.GetSize(); ++i) step_indices.Add(static_cast<double>(i));
    if (kind == MV_ANALYSIS_STATIC) {
      current_step = step_numbers.GetSize() - 1;
      continue;
    }
    // po_status is filled only in a later pass of this loop, so the status words are taken
    // straight from the monitor. Here i is the monitor position itself and needs no shift, unlike
    // in mv_uls_target_step.
    const Mv_RealSeries* status = component_series(17);
    if (status == nullptr) {
      current_step = -1;
      continue;
    }
    // The last position at which both limit states held.
    int last_ok = -1;
    for (int i = 1; i < status->GetSize(); ++i) {
      const double w = (*status)[i];
      if (!std::isnan(w) && ZKPushoverAnalysis::uls_dls_ok(static_cast<unsigned int>(zkreal_to_zkint(w))))
        last_ok = i;
    }
    // This value stays when no position held or when every step number lies beyond last_ok. With
    // last_ok 4 and step numbers 1, 2, 5 the loop below changes it from 2 to 1.
    current_step = step_numbers.GetSize() - 1;
    for (int t = step_numbers.GetSize() - 1; t >= 0; --t) {
      if (last_ok >= step_numbers[t]) {
        current_step = t;
        break;
      }
    }
  }
  return true;
}

bool Mv_Results_Analysis::evaluate_limit_states(const ZKPushoverAnalysis* evaluation) {
  // The flags are cleared before the test, so a false result leaves none from an earlier
  // evaluation; tree_state keeps its value in that case. evaluation is only tested for null, and
  // the last word with memory decides the flags.
  uls_dls_status = uls_ok = uls_failed = dls_ok = dls_failed = uls_dls_ok = uls_dls_failed = 0;
  if (evaluation == nullptr || po_status_with_memory.GetSize() == 0) return false;
  const double last = po_status_with_memory[po_status_with_memory.GetSize() - 1];
  // Truncated towards zero and taken modulo 2^32, so any stored value gives a word.
  double truncated = std::isfinite(last) ? std::fmod(std::trunc(last), 4294967296.0) : 0.0;
  // Converting a negative or too large double to unsigned is undefined in C++, hence the reduction
  // beforehand. A stored -1 becomes 4294967295, a word with all 32 bits set, while NaN and
  // infinity become 0.
  if (truncated < 0.0) truncated += 4294967296.0;
  const unsigned int w = static_cast<unsigned int>(truncated);
  uls_dls_status = ZKPushoverAnalysis::uls_dls_status(w);
  uls_ok = ZKPushoverAnalysis::uls_ok(w);
  uls_failed = ZKPushoverAnalysis::uls_failed(w);
  dls_ok = ZKPushoverAnalysis::dls_ok(w);
  dls_failed = ZKPushoverAnalysis::dls_failed(w);
  uls_dls_ok = ZKPushoverAnalysis::uls_dls_ok(w);
  uls_dls_failed = ZKPushoverAnalysis::uls_dls_failed(w);
  tree_state = uls_dls_status == -1 ? 2 : (uls_dls_status == 0 ? 4 : 1);
  // A limit state cannot both hold and fail, so such a word is reported. The flags stay as decoded
  // and the result is still true.
  if ((uls_ok && uls_failed) || (dls_ok && dls_failed) || (uls_dls_ok && uls_dls_failed)) {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
      doc->show_message_box("Error #1421: Uls dls data mishmash.", MV_MB_ERROR);
  }
  return true;
}

void Mv_Results_Analysis::copy_chart_series(const ZKPushoverAnalysis* e) {
  if (e == nullptr) {
    for (Mv_RealSeries& c : chart_series) c.RemoveAll();
    return;
  }
  // The lines come in pairs, with the displacements at even indices and the accelerations, forces
  // or other ordinates at odd ones. The order fixes the meaning of each chart_series index and its
  // place in the archive, so it has to stay as it is.
  const ZKPushoverAnalysis::Series* lines[16] = {
      &e->spectrum_d,      &e->spectrum_a,      &e->sdof_curve_d,     &e->sdof_curve_a,
      &e->period_line_d,   &e->period_line_a,   &e->capacity_curve_d, &e->capacity_curve_f,
      &e->yield_line_d,    &e->yield_line_f,    &e->max_displ_line_d, &e->max_displ_line_f,
      &e->target_line_d,   &e->target_line_f,   &e->dls_target_line_d, &e->dls_target_line_f};
  for (int i = 0; i < 16; ++i) chart_series[i] = *lines[i];
}

// Divides the largest absolute force of the load-displacement curve by the force at the step where
// a vertical element first fails. A nonzero static_flag gives 1 at once; a result of 0 means that
// no ratio could be formed.
void Mv_Results_Analysis::compute_overstrength_factor(int static_flag) {
  overstrength_factor = 0.0;
  if (static_flag != 0) {
    overstrength_factor = 1.0;
    return;
  }
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  const Mv_Results_Element* first = mv_list_at<Mv_Results_Element>(element_results, 0);
  const int m = first != nullptr ? first->series[Mv_Results_Element::FAILURE_WORD].GetSize() : 0;
  // The first step at which a vertical element fails.
  int failure_step = 0;
  for (int i = 1; i <= m && failure_step == 0; ++i) {
    for (int j = 0; j < element_results.GetSize() && failure_step == 0; ++j) {
      const Mv_Results_Element* r = mv_list_at<Mv_Results_Element>(element_results, j);
      if (r == nullptr) continue;
      const Mv_RealSeries& word = r->series[Mv_Results_Element::FAILURE_WORD];
      double zi = 0.0, zj = 0.0;
      int short_beam = 0;
      // Elements with a shorter series or unknown levels are passed over. Without a document this
      // holds for all of them, and failure_step stays 0.
      if (word.GetSize() < i || !element_levels(doc, r->element_id, zi, zj, short_beam)) continue;
      if (std::fabs(zi - zj) < 0.1 - kEps) continue;  // horizontal
      if ((zkreal_to_zkint(word[i - 1]) & MV_FAILURE_BITS) != 0) failure_step = i;
    }
  }
  // Steps are counted from 1 here, and the reference is never taken before the third. A failure at
  // step 5 uses ld_force[4]; with 100 there and a largest force of 150 the factor is 1.5. No
  // failure, or one at step 1 or 2, uses ld_force[2].
  const int k = failure_step > 3 ? failure_step : 3;
  if (m != ld_force.GetSize() || k > m) return;
  double largest = -1e20;
  for (int i = 0; i < ld_force.GetSize(); ++i) {
    const double f = ld_force[i];
    // NaN forces are skipped, and the negative start value lets the first usable force win even
    // when it is 0.
    if (!std::isnan(f) && std::fabs(f) > largest + 1e-10) largest = std::fabs(f);
  }
  const double reference = std::fabs(ld_force[k - 1]);
  // A reference that is NaN or close to 0 fails this comparison and gives 0, so there is no
  // division by a vanishing force.
  overstrength_factor = reference > 1e-10 ? largest / reference : 0.0;
  if (overstrength_factor > 1000.0) overstrength_factor = 1000.0;
}

double Mv_Results_Analysis::get_deformation_scale(double factor) const {
  if (current_step < 1) return 1.0;
  double largest = 0.0;
  for (int i = 0; i < node_results.GetSize(); ++i) {
    const Mv_Results_Node* r = mv_list_at<Mv_Results_Node>(node_results, i);
    if (r == nullptr) continue;
    const Mv_RealSeries& u1 = r->series[6];
    const Mv_RealSeries& u2 = r->series[7];
    const Mv_RealSeries& u3 = r->series[8];
    if (u1.GetSize() <= current_step || u2.GetSize() <= current_step || u3.GetSize() <= current_step) continue;
    // Vertical displacements weigh three times as much, so 0.01 downwards limits the scale like
    // 0.03 sideways.
    largest = std::max({largest, std::fabs(u1[current_step]), std::fabs(u2[current_step]),
                        3.0 * std::fabs(u3[current_step])});
  }
  if (largest == 0.0) return 1.0;
  double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
  if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document())
    doc->get_model_extent(xmin, ymin, zmin, xmax, ymax, zmax);
  const double h = std::fabs(zmax - zmin);
  return std::max(5.0, std::floor(h * factor / largest));
}

CString Mv_Results_Analysis::get_status_text() const {
  return mv_localized_string(uls_dls_status == 1 ? 30645 : (uls_dls_status == -1 ? 30644 : 30652));
}

CString Mv_Results_Analysis::get_uls_status_text() const {
  // The flag for a held state is asked first, so it decides the text if both flags are set. With
  // neither set, as after a failed evaluation, the text is that of 30652.
  return mv_localized_string(uls_ok != 0 ? 30645 : (uls_failed != 0 ? 30644 : 30652));
}

CString Mv_Results_Analysis::get_dls_status_text() const {
  return mv_localized_string(dls_ok != 0 ? 30645 : (dls_failed != 0 ? 30644 : 30652));
}

CString Mv_Results_Analysis::get_curve_end_text() const {
  if (unconverged_step <= 0) return CString();
  // The curve ends at the last step before it that was not left out.
  int last = static_cast<int>(unconverged_step) - 1;
  // Walking backwards works only because the list ascends, which is checked on loading. With
  // unconverged_step 10 and left-out steps 4, 8, 9, last goes from 9 to 8 to 7, and 4 no longer
  // matches.
  for (int i = left_out_steps.GetSize() - 1; i >= 0; --i)
    if (left_out_steps[i] == last) --last;
  CString text;
  // The localized text serves as the format string and has to take two ints: first the step that
  // did not converge, then the last step of the curve.
  text.Format(mv_localized_string(30654).GetString(), static_cast<int>(unconverged_step), last);
  return text;
}

bool Mv_Results_Analysis::get_max_error(double& value) const {
  int last = 0;
  // For the static analysis current_step is an index from 0, so index 0 stands for load step 1;
  // for the other kinds it is used as the step count itself.
  if (kind == MV_ANALYSIS_STATIC) {
    if (current_step < 0) return false;
    last = current_step + 1;
  } else {
    if (current_step < 1) return false;
    last = current_step;
  }
  double largest = 0.0;
  for (int n = 1; n <= last; ++n) {
    const double e = convergence_errors.get_max_error_percent(n);
    // One step without recorded errors makes the whole result unavailable, and value stays
    // untouched. The exact comparison works because -1.0 is returned as a constant and real
    // results are not negative.
    if (e == -1.0) return false;
    largest = std::max(largest, e);
  }
  value = largest;
  return true;
}

// -1 means that the count does not apply to this kind of analysis, while 0 is also the answer when
// there is no document.
int Mv_Results_Analysis::count_failed_piers() const {
  if (kind != MV_ANALYSIS_STATIC) return -1;
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return 0;
  int failed = 0;
  for (int j = 0; j < element_results.GetSize(); ++j) {
    const Mv_Results_Element* r = mv_list_at<Mv_Results_Element>(element_results, j);
    if (r == nullptr) continue;
    double zi = 0.0, zj = 0.0;
    int short_beam = 0;
    if (!element_levels(doc, r->element_id, zi, zj, short_beam)) continue;
    // The limit is 0.01 here and 0.1 in is_horizontal, so an element rising by 0.05 is horizontal
    // there but still examined here. Short beams are left out whatever their slope.
    if (std::fabs(zi - zj) < 0.01 - kEps || short_beam != 0) continue;
    const Mv_RealSeries& word = r->series[Mv_Results_Element::FAILURE_WORD];
    // A word above 0 counts whichever of its bits is set, without the MV_FAILURE_BITS mask that
    // compute_overstrength_factor applies. Elements whose series ends before current_step are not
    // counted.
    if (current_step >= 1 && current_step < word.GetSize() && zkreal_to_zkint(word[current_step]) > 0) ++failed;
  }
  return failed;
}
