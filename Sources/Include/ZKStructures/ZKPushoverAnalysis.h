// ZKPushoverAnalysis: the seismic assessment of a pushover run, owned by the structural
// model. It holds the parameters read by PUSHOVER_ANALYSIS (capacity-curve series, the
// equivalent single-degree-of-freedom factors, the elastic response spectrum, acceptance
// factors, storeys of the drift check) and the results of the last evaluation, summed up
// in two status words:
//   flag 1 unstable, 2 force criterion, 4 displacement criterion,
//   8 DLS displacement criterion, 0x10 drift within the limit.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class ZKStep;

// The keywords of PUSHOVER_ANALYSIS, in the order of the reader's table.
inline constexpr const char* ZK_PUSHOVER_ANALYSIS_KEYWORDS[] = {
    "IS_ACTIVE",      "MONITOR_ID",     "FORCE_MONITOR_NAME", "FORCE_ITEM_ID",  "DISPLS_MONITOR_NAME",
    "DISPLS_ITEM_ID", "GAMMA_FACTOR",   "GAMMA_FACTOR_F",     "GAMMA_FACTOR_D", "MASS_NORM",
    "MASS",           "PERIOD_T_B",     "PERIOD_T_C",         "PERIOD_T_D",     "ETA_FACTOR",
    "BETA0",          "SOIL_FACTOR",    "ACCEL_GROUND",       "ACCEL_GROUND_D", "P_D",
    "P_F",            "EXT_P_F",        "PO_STOP_IF_ULS_AND_DLS_FLAG", "PO_STOP_ONLY_IF_UNSTABLE_FLAG",
    "EXECUTE",        "STOREY_NODES_IDS", "VERTICAL_AXIS_ID", "HORIZONTAL_AXIS_ID", "STOREY_DLS_COEFF"};

class ZKPushoverAnalysis : public ZKObject {
  ZK_DECLARE_OBJECT(ZKPushoverAnalysis, ZKObject)

 public:
  typedef AB_UM<double, double> Series;
  typedef AO_UM<SId<int, int, ZKNode>, SId<int, int, ZKNode>&> NodeIds;

  int32_t is_active = 0;
  int32_t monitor_id = 1;
  CString force_monitor_name = "LD_DIAGRAM_VALUE_Y";
  int32_t force_item_id = 1;
  CString displs_monitor_name = "LD_DIAGRAM_VALUE_X";
  int32_t displs_item_id = 1;
  double gamma_factor_d = 1.0;
  double gamma_factor_f = 1.0;
  double mass_norm = 1.0;
  double mass = 1.0;
  double period_t_b = 0.0;
  double period_t_c = 0.0;
  double period_t_d = 0.0;
  double eta_factor = 1.0;
  double beta0 = 2.5;
  double soil_factor = 0.0;
  double accel_ground = 0.0;
  double accel_ground_d = 0.0;
  double p_d = 1.5;
  double p_f = 0.8;
  double ext_p_f = 0.2;
  NodeIds storey_nodes_ids;  // 1-based
  int32_t vertical_axis_id = 3;
  int32_t horizontal_axis_id = 0;
  double storey_dls_coeff = 0.005;
  double d_t = 0.0;
  uint32_t po_status = 0x12;
  uint32_t po_status_with_memory = 0x12;
  int32_t po_stop_only_if_unstable_flag = 0;
  int32_t po_stop_if_uls_and_dls_flag = 0;
  double uls_capacity = 0.0;
  double r_shift = 0.0;
  double entry_damage_time = 0.0;
  int32_t storey = 0;
  double dls_capacity = 0.0;
  double d_td = 0.0;
  int32_t first_curve_point = 0;
  int32_t uls_step_index = 0;
  int32_t dls_step_index = 0;
  double period_t_norm = 0.0;
  double max_accel_ground = 0.0;
  double ductility = 0.0;
  // The curve fell below p_f of the largest force before it: the ULS is decided at that
  // first fall. Found on the whole curve by every evaluation (not archived).
  int32_t curve_peak_passed = 0;
  // chart series, 1-based
  Series spectrum_d, spectrum_a;
  Series sdof_curve_d, sdof_curve_a;
  Series period_line_d, period_line_a;
  Series capacity_curve_d, capacity_curve_f;
  Series yield_line_d, yield_line_f;
  Series max_displ_line_d, max_displ_line_f;
  Series target_line_d, target_line_f;
  Series dls_target_line_d, dls_target_line_f;

  ZKPushoverAnalysis() = default;
  ZKPushoverAnalysis(const ZKPushoverAnalysis& src) = default;
  ~ZKPushoverAnalysis() override = default;
  ZKPushoverAnalysis& operator=(const ZKPushoverAnalysis& src) = default;

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // The keywords of PUSHOVER_ANALYSIS from zkinp until a word that is none of them.
  void read_pushover_analysis();

  // One evaluation on the structural model that owns this object.
  void execute_pushover_analysis(ZKFEModel& model);
  // Evaluation after a load step: status messages and the stop decision (flag 0x20 of
  // the returned code when the run is to be abandoned).
  unsigned int after_load_step(ZKFEModel& model, ZKStep& step, unsigned int& code);
  // 1 when the pushover run is to end.
  int stop_requested() const;

  // The elastic response spectrum for ground acceleration a and period t (t above 4.0
  // reads the spectrum at 4.0); the second form uses accel_ground.
  double spectral_acceleration(double a, double t) const;
  double spectral_acceleration(double t) const { return spectral_acceleration(accel_ground, t); }

  // ---- the status tests ----
  static int uls_ok(unsigned int s);
  static int uls_failed(unsigned int s);
  static int uls_status(unsigned int s);
  static int dls_ok(unsigned int s);
  static int dls_failed(unsigned int s);
  static int dls_status(unsigned int s);
  static int uls_dls_ok(unsigned int s);
  static int uls_dls_failed(unsigned int s);
  static int uls_dls_status(unsigned int s);
  static int analysis_status(unsigned int s, int f);
  static int analysis_ok(unsigned int s, int f);
  static int analysis_failed(unsigned int s, int f);

 private:
  // Step 18 of the evaluation: the memory word from the word of this evaluation.
  void update_status_with_memory();
  // The storey drift check over storey_nodes_ids: the largest ratio and its storey.
  void storey_drifts(ZKFEModel& model, double& largest, int& governing) const;
};
