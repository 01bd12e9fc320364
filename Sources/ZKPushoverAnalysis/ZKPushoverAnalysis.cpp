// The pushover object: class record, status tests, response spectrum, archive and the
// reader of PUSHOVER_ANALYSIS.
#include "ZKStructures/ZKPushoverAnalysis.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Keeps the settings and results of a pushover evaluation, judges its status word, gives the
// elastic response spectrum, and handles archive and input. In the status word 1 marks
// instability, 2 and 4 belong to the ULS, and 8 and 16 to the DLS; execute_pushover_analysis sets
// them and the static tests read them. The reader stores values as their keywords arrive and
// evaluates at once on its execute keyword, so settings meant for that evaluation must come before
// it. Older archives are converted to the present fields while loading.
ZK_IMPLEMENT_OBJECT(ZKPushoverAnalysis, ZKObject, 17)

// ---- status tests ----

int ZKPushoverAnalysis::uls_ok(unsigned int s) { return (s & 1u) == 0 && (s & 6u) == 6u ? 1 : 0; }
// A missing 2 fails the ULS only together with a set 4: the word 4 is failed, while 0 and 2 are
// still open.
int ZKPushoverAnalysis::uls_failed(unsigned int s) {
  return (s & 1u) != 0 || ((s & 4u) != 0 && (s & 2u) == 0) ? 1 : 0;
}
// Gives 1 for met, -1 for failed and 0 for undecided: 6 gives 1, 4 and 7 give -1, 2 gives 0.
int ZKPushoverAnalysis::uls_status(unsigned int s) { return uls_ok(s) ? 1 : (uls_failed(s) ? -1 : 0); }
int ZKPushoverAnalysis::dls_ok(unsigned int s) { return (s & 1u) == 0 && (s & 0x18u) == 0x18u ? 1 : 0; }
// Unlike the ULS, an empty word counts as failed here, because a missing 16 is enough. The word 16
// alone is undecided, and 24 is met.
int ZKPushoverAnalysis::dls_failed(unsigned int s) { return (s & 1u) != 0 || (s & 0x10u) == 0 ? 1 : 0; }
int ZKPushoverAnalysis::dls_status(unsigned int s) { return dls_ok(s) ? 1 : (dls_failed(s) ? -1 : 0); }
int ZKPushoverAnalysis::uls_dls_ok(unsigned int s) { return uls_ok(s) && dls_ok(s) ? 1 : 0; }
int ZKPushoverAnalysis::uls_dls_failed(unsigned int s) { return uls_failed(s) || dls_failed(s) ? 1 : 0; }
// One failed limit state fails the pair even while the other is open. The word 30 gives 1, 22
// gives 0 because 8 is missing, and 14 gives -1 because 16 is missing.
int ZKPushoverAnalysis::uls_dls_status(unsigned int s) {
  return uls_dls_ok(s) ? 1 : (uls_dls_failed(s) ? -1 : 0);
}
// A non-zero f asks for both limit states. The word 6 gives 1 with f = 0 but -1 with f = 1, since
// its DLS part is failed.
int ZKPushoverAnalysis::analysis_status(unsigned int s, int f) {
  const int r = f != 0 ? uls_dls_status(s) : uls_status(s);
  return r == 0 && (s & 1u) != 0 ? -1 : r;
}
int ZKPushoverAnalysis::analysis_ok(unsigned int s, int f) { return analysis_status(s, f) > 0 ? 1 : 0; }
int ZKPushoverAnalysis::analysis_failed(unsigned int s, int f) { return analysis_status(s, f) < 0 ? 1 : 0; }

int ZKPushoverAnalysis::stop_requested() const {
  // Instability is tested first so that neither flag can hold the stop back.
  if ((po_status & 1u) != 0) return 1;
  if (po_stop_only_if_unstable_flag != 0) return 0;
  // The ULS is decided only on a curve whose peak is passed: d_t grows with F_max. Without
  // a spectrum (a_g S of 0) the target is 0 whatever the curve does.
  if (uls_status(po_status) == 0) return 0;
  if (curve_peak_passed == 0 && accel_ground * soil_factor != 0.0) return 0;
  if (po_stop_if_uls_and_dls_flag == 0) return 1;
  // A failed DLS counts as decided too. Once the ULS is settled, only 16 without 8 keeps the run
  // going.
  return dls_status(po_status) != 0 ? 1 : 0;
}

// ---- response spectrum ----

double ZKPushoverAnalysis::spectral_acceleration(double a, double period) const {
  // Periods above 4.0 get the value at 4.0. The result is proportional to a, which lets
  // execute_pushover_analysis pass 1.0 to get the spectrum per unit of ground acceleration.
  const double t = period > 4.0 ? 4.0 : period;
  const double plateau = a * soil_factor * eta_factor * beta0;
  if (t <= period_t_b) {
    // T_B of 0 leaves only the point t = 0 on this branch: the ground acceleration.
    if (period_t_b <= 0.0) return a * soil_factor;
    // Rises linearly to the plateau at T_B. With a, S and eta of 1, beta0 2.5 and T_B 0.2, t = 0.1
    // gives 1 + 0.5 * 1.5 = 1.75.
    return a * soil_factor * (1.0 + (t / period_t_b) * (eta_factor * beta0 - 1.0));
  }
  if (t <= period_t_c) return plateau;
  if (t <= period_t_d) return plateau * period_t_c / t;
  // Meets the branch above at T_D without a jump. With a plateau of 2.5, T_C 0.6 and T_D 2, t =
  // 1.2 gives 1.25 above and t = 3 gives 3 / 9 = 0.33 here.
  return plateau * period_t_c * period_t_d / (t * t);
}

// ---- archive ----

void ZKPushoverAnalysis::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // Storing has a single layout, the one the loading part expects for version 17, so a new field
  // needs a higher version and a matching branch below. curve_peak_passed is not stored; the
  // evaluation finds it again from the whole curve.
  if (ar.IsStoring()) {
    ar << is_active << monitor_id << force_monitor_name << force_item_id << displs_monitor_name << displs_item_id;
    ar << gamma_factor_d << gamma_factor_f << mass_norm << mass << period_t_b << period_t_c << period_t_d
       << eta_factor << beta0 << soil_factor << accel_ground << accel_ground_d << p_d << p_f << ext_p_f;
    ar << d_t << d_td << po_status << po_status_with_memory << po_stop_if_uls_and_dls_flag
       << po_stop_only_if_unstable_flag;
    storey_nodes_ids.Serialize(ar);
    ar << r_shift << entry_damage_time << dls_capacity << vertical_axis_id << horizontal_axis_id << storey_dls_coeff
       << uls_capacity << storey;
    // The order must match series[] in the loading part, where the position also decides from
    // which version a series is present.
    for (Series* s : {&spectrum_d, &spectrum_a, &sdof_curve_d, &sdof_curve_a, &period_line_d, &period_line_a,
                      &capacity_curve_d, &capacity_curve_f, &yield_line_d, &yield_line_f, &max_displ_line_d,
                      &max_displ_line_f, &target_line_d, &target_line_f, &dls_target_line_d, &dls_target_line_f})
      s->Serialize(ar);
    ar << first_curve_point << uls_step_index << dls_step_index << period_t_norm << max_accel_ground << ductility;
    return;
  }

  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> is_active >> monitor_id >> force_monitor_name >> force_item_id >> displs_monitor_name >> displs_item_id;
  ar >> gamma_factor_d;
  // Before version 9 one factor served both displacements and forces.
  if (v >= 9)
    ar >> gamma_factor_f;
  else
    gamma_factor_f = gamma_factor_d;
  ar >> mass_norm;
  if (v >= 10)
    ar >> mass;
  else
    mass = mass_norm;
  ar >> period_t_b >> period_t_c >> period_t_d >> eta_factor;
  if (v >= 8)
    ar >> beta0;
  else
    beta0 = 2.5;
  ar >> soil_factor >> accel_ground >> accel_ground_d >> p_d >> p_f;
  if (v >= 11)
    ar >> ext_p_f;
  else
    ext_p_f = 0.2;
  ar >> d_t >> d_td >> po_status;
  if (v >= 15)
    ar >> po_status_with_memory;
  else
    po_status_with_memory = po_status;
  // Versions 12 and 13 hold flags that the last block resets, but they must still be read to keep
  // the place in the archive.
  if (v >= 12) ar >> po_stop_if_uls_and_dls_flag;
  if (v >= 13) ar >> po_stop_only_if_unstable_flag;

  Series* series[] = {&spectrum_d,       &spectrum_a,       &sdof_curve_d,     &sdof_curve_a,  &period_line_d,
                      &period_line_a,    &capacity_curve_d, &capacity_curve_f, &yield_line_d,  &yield_line_f,
                      &max_displ_line_d, &max_displ_line_f, &target_line_d,    &target_line_f, &dls_target_line_d,
                      &dls_target_line_f};
  if (v >= 2) {
    storey_nodes_ids.Serialize(ar);
    ar >> r_shift;
    if (v >= 4) {
      ar >> entry_damage_time;
    } else {
      // Versions 2 and 3 hold an integer here, so it is read as one and then converted.
      int32_t t = 0;
      ar >> t;
      entry_damage_time = static_cast<double>(t);
    }
    if (v >= 3)
      ar >> dls_capacity;
    else
      dls_capacity = 0.0;
    ar >> vertical_axis_id >> horizontal_axis_id >> storey_dls_coeff;
    // Versions 2 to 10 carry one more integer at this place. It is read and dropped so that the
    // following fields line up.
    if (v <= 10) {
      int32_t obsolete = 0;
      ar >> obsolete;
    }
    if (v >= 4) {
      ar >> uls_capacity >> storey;
    } else {
      uls_capacity = 0.0;
      storey = 0;
    }
    for (int k = 0; k < 16; ++k) {
      // The first twelve series exist from version 5, the four of the target lines from version 6.
      // Version 5 thus reads twelve and clears four, so that no points from before the load
      // remain.
      if ((k < 12 && v >= 5) || (k >= 12 && v >= 6))
        series[k]->Serialize(ar);
      else
        series[k]->RemoveAll();
    }
    if (v >= 7)
      ar >> first_curve_point;
    else
      first_curve_point = 0;
    if (v >= 15) {
      ar >> uls_step_index >> dls_step_index;
    } else {
      uls_step_index = dls_step_index = 0;
    }
    if (v >= 16)
      ar >> period_t_norm;
    else
      period_t_norm = 0.0;
    if (v >= 17) {
      ar >> max_accel_ground >> ductility;
    } else {
      max_accel_ground = ductility = 0.0;
    }
  } else {
    // Version 1 ends before these fields, so they get defaults and the series are emptied.
    storey_nodes_ids.RemoveAll();
    r_shift = entry_damage_time = dls_capacity = 0.0;
    vertical_axis_id = 3;
    horizontal_axis_id = 0;
    storey_dls_coeff = 0.005;
    uls_capacity = 0.0;
    storey = 0;
    for (Series* s : series) s->RemoveAll();
    first_curve_point = uls_step_index = dls_step_index = 0;
    period_t_norm = max_accel_ground = ductility = 0.0;
  }
  if (v <= 13) {
    // Older archives stored flag 1 with the opposite sense.
    po_stop_if_uls_and_dls_flag = 0;
    po_stop_only_if_unstable_flag = 0;
    // A stored 7 becomes 6. The memory word is copied again because the copy taken above still has
    // the old sense.
    po_status ^= 1u;
    po_status_with_memory = po_status;
  }
}

// ---- reader ----

namespace {

enum {
  // The order must be that of ZK_PUSHOVER_ANALYSIS_KEYWORDS, since read_keyword returns the
  // position. K_COUNT stays last because it gives the number of words.
  K_IS_ACTIVE = 0, K_MONITOR_ID, K_FORCE_MONITOR_NAME, K_FORCE_ITEM_ID, K_DISPLS_MONITOR_NAME, K_DISPLS_ITEM_ID,
  K_GAMMA_FACTOR, K_GAMMA_FACTOR_F, K_GAMMA_FACTOR_D, K_MASS_NORM, K_MASS, K_PERIOD_T_B, K_PERIOD_T_C,
  K_PERIOD_T_D, K_ETA_FACTOR, K_BETA0, K_SOIL_FACTOR, K_ACCEL_GROUND, K_ACCEL_GROUND_D, K_P_D, K_P_F, K_EXT_P_F,
  K_STOP_IF_ULS_AND_DLS, K_STOP_ONLY_IF_UNSTABLE, K_EXECUTE, K_STOREY_NODES_IDS, K_VERTICAL_AXIS_ID,
  K_HORIZONTAL_AXIS_ID, K_STOREY_DLS_COEFF, K_COUNT
};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

void read_quoted(CString& value) {
  value.Empty();
  if (zkinp.read_quotation(value) < 0) syntax_error();
}

}  // namespace

void ZKPushoverAnalysis::read_pushover_analysis() {
  for (int k = zkinp.read_keyword(K_COUNT, ZK_PUSHOVER_ANALYSIS_KEYWORDS); k >= 0;
       k = zkinp.read_keyword(K_COUNT, ZK_PUSHOVER_ANALYSIS_KEYWORDS)) {
    switch (k) {
      case K_IS_ACTIVE: zkinp >> is_active; break;
      case K_MONITOR_ID: zkinp >> monitor_id; break;
      case K_FORCE_MONITOR_NAME: read_quoted(force_monitor_name); break;
      case K_FORCE_ITEM_ID: zkinp >> force_item_id; break;
      case K_DISPLS_MONITOR_NAME: read_quoted(displs_monitor_name); break;
      case K_DISPLS_ITEM_ID: zkinp >> displs_item_id; break;
      case K_GAMMA_FACTOR:
        // Sets both factors, so a separate force factor must come after this keyword or it is
        // overwritten.
        zkinp >> gamma_factor_d;
        gamma_factor_f = gamma_factor_d;
        break;
      case K_GAMMA_FACTOR_F: zkinp >> gamma_factor_f; break;
      case K_GAMMA_FACTOR_D: zkinp >> gamma_factor_d; break;
      case K_MASS_NORM: zkinp >> mass_norm; break;
      case K_MASS: zkinp >> mass; break;
      case K_PERIOD_T_B: zkinp >> period_t_b; break;
      case K_PERIOD_T_C: zkinp >> period_t_c; break;
      case K_PERIOD_T_D: zkinp >> period_t_d; break;
      case K_ETA_FACTOR: zkinp >> eta_factor; break;
      case K_BETA0: zkinp >> beta0; break;
      case K_SOIL_FACTOR: zkinp >> soil_factor; break;
      case K_ACCEL_GROUND: zkinp >> accel_ground; break;
      case K_ACCEL_GROUND_D: zkinp >> accel_ground_d; break;
      case K_P_D: zkinp >> p_d; break;
      case K_P_F: zkinp >> p_f; break;
      case K_EXT_P_F: zkinp >> ext_p_f; break;
      case K_STOP_IF_ULS_AND_DLS: zkinp >> po_stop_if_uls_and_dls_flag; break;
      case K_STOP_ONLY_IF_UNSTABLE: zkinp >> po_stop_only_if_unstable_flag; break;
      case K_EXECUTE: {
        // Runs with the values read so far; keywords that follow do not change this evaluation.
        ZKFEModel* model = FE_Model_Ptr.get();
        if (model == nullptr) throw_zk(ZKAllocExc, 401);
        execute_pushover_analysis(*model);
        break;
      }
      case K_STOREY_NODES_IDS: {
        // A new list replaces the old one. Storeys lie between neighbouring entries, so the order
        // matters, and three entries make two storeys.
        storey_nodes_ids.RemoveAll();
        int n = 0;
        zkinp >> n;
        while (!zkinp.eof() && !zkinp.fail()) {
          SId<int, int, ZKNode>& id = storey_nodes_ids.GetAtAdd();
          // A number of 0 or less still adds an entry, with its id left unset. storey_drifts takes
          // such an entry as a fixed point at coordinate 0, which can serve as the base.
          if (n > 0) id.set_ref_id(n, -1);
          zkinp >> n;
        }
        // The word that ended the list stays for the next reader.
        if (zkinp.fail() && !zkinp.eof()) zkinp.clear();
        break;
      }
      case K_VERTICAL_AXIS_ID: zkinp >> vertical_axis_id; break;
      case K_HORIZONTAL_AXIS_ID: zkinp >> horizontal_axis_id; break;
      case K_STOREY_DLS_COEFF: zkinp >> storey_dls_coeff; break;
      default: break;
    }
    // Tested after each keyword, so that a bad value is reported before another word is read.
    if (zkinp.fail()) syntax_error();
  }
  if (zkinp.fail()) syntax_error();
}
