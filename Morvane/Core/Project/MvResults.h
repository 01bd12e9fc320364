// Result records of one analysis: the per-node and per-element series read from the
// engine's output monitors, the convergence errors of the run, and the analysis record
// that holds them with the load-displacement curve, the per-step values of the pushover
// evaluation, the decoded limit states, the overstrength factor and the chart lines.
// Step k of a series is element k-1 of its array. Units: m, kN, kNm, rad, s.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKObject.h"

class ZKPushoverAnalysis;

typedef AB_UM<double, double> Mv_RealSeries;

// Bits of an element's failure word that mark the failure of a vertical member.
inline constexpr int MV_FAILURE_BITS = 0x410 | 0x820 | 0x100000 | 0x200000;

// A mesh node's series: 1-6 reactions (forces kN, moments kNm), 7-12 displacements
// (m, then rad); a record carries one of the two groups.
class Mv_Results_Node : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Results_Node, ZKObject)

 public:
  int32_t node_id = -1;
  Mv_RealSeries series[12];

  Mv_Results_Node() = default;
  Mv_Results_Node(const Mv_Results_Node& src) = default;
  ~Mv_Results_Node() override = default;
  Mv_Results_Node& operator=(const Mv_Results_Node& src);

  void Serialize(CArchive& ar) override;

  // The selection flag of the mesh node; false when there is none.
  bool is_selected() const;
  // Flips it and makes the node the picked object (or picks nothing); false when the
  // node is missing.
  bool toggle_selection();
};

// A mesh element's series: 1-8 beam forces, 9-20 ultimate beam forces, 21 damage,
// 22 failure word, 23-24 midpoint moments, 25-30 ultimate midpoint forces.
class Mv_Results_Element : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Results_Element, ZKObject)

 public:
  static constexpr int FAILURE_WORD = 21;  // index of series 22

  int32_t element_id = -1;
  Mv_RealSeries series[30];

  Mv_Results_Element() = default;
  Mv_Results_Element(const Mv_Results_Element& src) = default;
  ~Mv_Results_Element() override = default;
  Mv_Results_Element& operator=(const Mv_Results_Element& src);

  void Serialize(CArchive& ar) override;

  bool is_selected() const;
  bool toggle_selection();
  // The element's end levels differ by less than 0.1 m; false when it is missing.
  bool is_horizontal() const;
};

// Time and convergence norms of every recorded state of the run.
class Mv_ConvergenceErrors : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_ConvergenceErrors, ZKObject)

 public:
  Mv_RealSeries time;
  Mv_RealSeries norm1, norm2, norm3, norm4;

  Mv_ConvergenceErrors() = default;
  Mv_ConvergenceErrors(const Mv_ConvergenceErrors& src) = default;
  ~Mv_ConvergenceErrors() override = default;
  Mv_ConvergenceErrors& operator=(const Mv_ConvergenceErrors& src);

  void Serialize(CArchive& ar) override;

  // The largest error of whole load step n in per cent, -1 when there is none.
  double get_max_error_percent(int n) const;
};

// The results of one analysis.
class Mv_Results_Analysis : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Results_Analysis, ZKObject)

 public:
  int32_t kind = -1;
  int32_t control_node_id = -1;
  int32_t current_step = -1;
  int32_t last_capacity_index = -1;
  int32_t tree_state = 0;  // 1 pass, 2 fail, 4 undecided
  Mv_ObjectList node_results;      // Mv_Results_Node, displacements
  Mv_ObjectList element_results;   // Mv_Results_Element
  Mv_ObjectList reaction_results;  // Mv_Results_Node, reactions
  AB_UM<int, int> step_numbers;
  Mv_RealSeries step_indices;
  Mv_RealSeries ld_displacement;
  Mv_RealSeries ld_force;
  double overstrength_factor = 0.0;
  int32_t uls_dls_status = 0;
  int32_t uls_ok = 0, uls_failed = 0, dls_ok = 0, dls_failed = 0, uls_dls_ok = 0, uls_dls_failed = 0;
  Mv_RealSeries d_t, d_td, uls_capacity, dls_capacity, r_shift, storey, entry_damage_step, uls_criterion,
      dls_criterion, rshift_criterion, uls_step_id, dls_step_id, po_status, po_status_with_memory,
      period_t_norm, max_accel_ground, ductility;
  Mv_RealSeries chart_series[16];
  Mv_ConvergenceErrors convergence_errors;
  // The engine step that found no equilibrium after its load reductions and ended the
  // run; the results end at the step before it. 0 when the run ended otherwise.
  int32_t unconverged_step = 0;
  // The engine steps that found no equilibrium after their load reductions while the run
  // went on: the curve has no point at them.
  AB_UM<int, int> left_out_steps;

  Mv_Results_Analysis() = default;
  Mv_Results_Analysis(const Mv_Results_Analysis& src) = default;
  ~Mv_Results_Analysis() override = default;
  Mv_Results_Analysis& operator=(const Mv_Results_Analysis& src);

  void Serialize(CArchive& ar) override;

  // Fills the pushover arrays, the step indices, the last capacity index and the current
  // step from the named item of the engine's second monitor; false without a document.
  bool read_pushover_monitor(const char* item_name);
  // Decodes the last memory status word; false without an evaluation or status words.
  bool evaluate_limit_states(const ZKPushoverAnalysis* evaluation);
  // The evaluation's eight chart lines (x then y each); none empties them.
  void copy_chart_series(const ZKPushoverAnalysis* evaluation);
  // Largest force over the force at the first vertical failure (step 3 at the earliest);
  // 1 for the static analysis.
  void compute_overstrength_factor(int static_flag);
  // Drawing scale of the deformed shape at the current step.
  double get_deformation_scale(double factor) const;
  CString get_status_text() const;
  CString get_uls_status_text() const;
  CString get_dls_status_text() const;
  // "Step n did not converge: the capacity curve ends at step n - 1." in the interface
  // language; empty when no step ended the run so.
  CString get_curve_end_text() const;
  // Largest convergence error in per cent up to the current step.
  bool get_max_error(double& value) const;
  // Failed vertical elements at the current step of the static analysis; -1 otherwise.
  int count_failed_piers() const;
};

// The component number of a key of the "PUSHOVER_ANALYSIS" monitor item, -1 for another.
int get_pushover_component(const char* key);
