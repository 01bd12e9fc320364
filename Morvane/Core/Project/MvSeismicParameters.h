// The code-related input of a project: the assessment parameters (national annex,
// importance class, drift limits, crack coefficient, importance factor, pushover factors,
// accidental eccentricity) and the seismic parameters (zone, soil class, spectrum type,
// damping, ground accelerations and the elastic response spectrum of EN 1998-1 3.2.2.2).
// Defaults come from the project's building standard; the update operations keep the
// derived values consistent and write every change to the change log.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"

class Mv_AnalysisParameters {
 public:
  CString standard_name;
  CString importance_class = "II";
  int32_t reserved = 0;
  double masonry_bending_drift = 0.0;
  double masonry_shear_drift = 0.0;
  double masonry_damage_drift = 0.0;
  double reinforced_masonry_bending_drift = 0.0;
  double reinforced_masonry_shear_drift = 0.0;
  double reinforced_masonry_damage_drift = 0.0;
  double concrete_bending_drift = 0.0;
  double concrete_shear_drift = 0.0;
  double concrete_damage_drift = 0.0;
  double crack_coefficient = 0.0;
  double importance_factor = 0.0;
  double p_d = 0.0;
  double p_f = 0.0;
  double load_eccentricity = 0.0;  // per cent of the extent across the load direction
  int32_t use_mean_values = 1;

  // Drift limits, crack coefficient, P_d, P_F, eccentricity, annex name and importance
  // class from the document's standard; then the importance factor and the spectrum.
  void reset_to_defaults();
  // Gamma_I by importance class and seismic zone, ny by class; then adg.
  void update_importance_factor();
  void Serialize(CArchive& ar);
};

class Mv_SeismicParameters {
 public:
  int32_t seismic_zone = 0;
  CString soil_class;
  int32_t spectrum_type = 1;
  double damping = 0.0;  // per cent
  double agr = 0.0;      // m/s^2
  double ag = 0.0;
  double adg = 0.0;
  double ny = 0.5;
  double beta0 = 2.5;
  double S = 0.0;
  double TB = 0.0;  // s
  double TC = 0.0;
  double TD = 0.0;

  // ag = Gamma_I x agr, then adg.
  void update_design_acceleration();
  // adg = ny x ag.
  void update_damage_acceleration();
  // beta0, S, TB, TC, TD of the soil class for the spectrum type.
  void update_spectrum_parameters();
  void Serialize(CArchive& ar);

  // The pushover evaluation's spectrum values as the engine input gives them: the
  // periods ("\nPERIOD_T_B %g" .. TD), and beta0, S, ag, adg ("\nBETA0 %g" ..
  // "\nACCEL_GROUND_D %g"); the eta factor of each analysis goes between the two.
  CString get_periods_text() const;
  CString get_spectrum_text() const;
  // The values an analysis is given, as one line of the message log.
  CString get_used_values_text() const;
};

// The change-log entry of a value: group, ": ", then "%s: %g -> %g" (the group and its
// ": " left out when the group is empty), written when the values differ (a NaN on
// either side counts as different); returns the line, empty when nothing changed.
CString mv_log_value_change(const CString& group, const CString& name, double old_value, double new_value);
