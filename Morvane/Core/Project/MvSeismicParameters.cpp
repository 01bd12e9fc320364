/*
 * Keeps a project's code-related values in step with the building standard held by the current
 * document. A reset reads drift limits and factors by key, takes over the standard's name and
 * default importance class, and then derives the importance factor, ny and the spectrum values
 * from them. The accelerations form a chain from agr through ag to adg, so a change has to be
 * carried on from the link where it occurs. Updates that need the document leave everything as it
 * was when there is none. Serialization depends on a fixed field order, with gates for older
 * project files.
 */
#include "Project/MvSeismicParameters.h"

#include <cmath>

#include "Project/MvArchiveText.h"
#include "Project/MvProjectDocument.h"

namespace {

const char* const IMPORTANCE_CLASSES[4] = {"I", "II", "III", "IV"};

// Callers pass the field's present value as the fallback, so a key the standard lacks leaves that
// field unchanged instead of setting it to zero.
double standard_value(const Mv_Building_Standard& standard, const char* key, double fallback) {
  const double* v = standard.find_value(key);
  return v != nullptr ? *v : fallback;
}

void log_seismic(int name_id, double old_value, double new_value) {
  mv_log_value_change(mv_localized_string(30015), mv_localized_string(name_id), old_value, new_value);
}

// The names are compared in full, so a new edition of the annex is not recognised until its exact
// name is added here.
bool is_romanian_annex(const CString& name) {
  return name == "Romania Eurocode" || name == "Romania CR6+P100 2006" || name == "Romania CR6+P100 2013";
}

}  // namespace

// With group "G" and name "ny", a change from 0.5 to 0.4 gives "G: ny: 0.5 -> 0.4". Without a
// document the line is returned but logged nowhere; with one, the result is what log_change
// returns.
CString mv_log_value_change(const CString& group, const CString& name, double old_value, double new_value) {
  if (!std::isnan(old_value) && !std::isnan(new_value) && old_value == new_value) return CString();
  CString line;
  if (!group.IsEmpty()) line = group + ": ";
  line.AppendFormat("%s: %g -> %g", name.GetString(), old_value, new_value);
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  return doc != nullptr ? doc->log_change(line) : line;
}

void Mv_AnalysisParameters::reset_to_defaults() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return;
  const Mv_Building_Standard& s = doc->building_standard;
  masonry_bending_drift = standard_value(s, "bendDriftOM_NCR_EN8_1_Sec_C4_2_1", masonry_bending_drift);
  masonry_shear_drift = standard_value(s, "shearDriftOM_NCR_EN8_1_Sec_C4_3_1", masonry_shear_drift);
  masonry_damage_drift = standard_value(s, "damageDriftOM_DLR_EN8_1_Sec", masonry_damage_drift);
  reinforced_masonry_bending_drift =
      standard_value(s, "bendDriftRM_NCR_EN8_1_Sec_C4_2_1", reinforced_masonry_bending_drift);
  reinforced_masonry_shear_drift =
      standard_value(s, "shearDriftRM_NCR_EN8_1_Sec_C4_3_1", reinforced_masonry_shear_drift);
  reinforced_masonry_damage_drift = standard_value(s, "damageDriftRM_DLR_EN8_1_Sec", reinforced_masonry_damage_drift);
  concrete_bending_drift = standard_value(s, "bendDriftRC_NCR_EN8_1_Sec_C4_2_1", concrete_bending_drift);
  concrete_shear_drift = standard_value(s, "shearDriftRC_NCR_EN8_1_Sec_C4_3_1", concrete_shear_drift);
  concrete_damage_drift = standard_value(s, "damageDriftRC_DLR_EN8_1_Sec", concrete_damage_drift);
  crack_coefficient = standard_value(s, "crackedWallCoeff_EN8_Sec_4_3_1", crack_coefficient);
  p_d = standard_value(s, "pd_EN8_1_Sec4_3_3_4_2_3", p_d);
  p_f = standard_value(s, "pf_EN8_1_Sec4_3_3_4_2_3", p_f);
  load_eccentricity = standard_value(s, "eccentricity_of_load", load_eccentricity);
  standard_name = s.name;
  // The class has to be set before the next call, which builds its keys from it.
  importance_class = s.default_importance_class;
  update_importance_factor();
  doc->seismic_parameters.update_spectrum_parameters();
}

// Works on the document's seismic parameters, not on a copy. Class "II" in zone 2 reads
// "gamma_I_EN8_1_Sec_4_2_5_II_zone2" and "dlsReductionFactor_II". A class outside the four names
// matches nothing and leaves both factors as they are. Of the accelerations only adg is
// recomputed; ag takes up a new importance factor when update_design_acceleration runs.
void Mv_AnalysisParameters::update_importance_factor() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return;
  Mv_SeismicParameters& seismic = doc->seismic_parameters;
  const double old_ny = seismic.ny;
  for (const char* c : IMPORTANCE_CLASSES) {
    if (importance_class != c) continue;
    const int z = seismic.seismic_zone;
    // A zone outside 0 to 4 has no key, so the importance factor stays; ny depends on the class
    // alone and is still read.
    if (z >= 0 && z <= 4) {
      CString key;
      key.Format("gamma_I_EN8_1_Sec_4_2_5_%s_zone%d", c, z);
      importance_factor = standard_value(doc->building_standard, key, importance_factor);
    }
    CString key;
    key.Format("dlsReductionFactor_%s", c);
    seismic.ny = standard_value(doc->building_standard, key, seismic.ny);
    break;
  }
  log_seismic(30887, old_ny, seismic.ny);
  seismic.update_damage_acceleration();
}

// With an importance factor of 1.2, agr 2.0 and ny 0.5, ag becomes 2.4 and adg 1.2. The new ag
// must be stored before adg is derived from it.
void Mv_SeismicParameters::update_design_acceleration() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return;
  const double old_ag = ag;
  ag = doc->analysis_parameters.importance_factor * agr;
  update_damage_acceleration();
  log_seismic(30053, old_ag, ag);
}

void Mv_SeismicParameters::update_damage_acceleration() {
  const double old_adg = adg;
  adg = ny * ag;
  log_seismic(30442, old_adg, adg);
}

// A spectrum type other than 1 or 2 changes nothing. For type 1 and the second soil type, TC comes
// from "table_3_2_EN8_1_e2_3"; type 2 reads the same row and column under "table_3_3".
void Mv_SeismicParameters::update_spectrum_parameters() {
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  if (doc == nullptr) return;
  const Mv_Building_Standard& s = doc->building_standard;
  if (spectrum_type != 1 && spectrum_type != 2) return;
  // Taken before the table is read, so that the log calls at the end can compare old and new
  // values.
  const double old[4] = {S, TB, TC, TD};
  beta0 = standard_value(s, spectrum_type == 1 ? "dynamic_amplification_beta0_spectrum1"
                                               : "dynamic_amplification_beta0_spectrum2",
                         beta0);
  for (int k = 1; k <= 5; ++k) {
    // When no soil type of the standard matches, S, TB, TC and TD keep their values, although
    // beta0 has already been updated.
    if (soil_class != s.soil_types[k - 1]) continue;
    double* target[4] = {&S, &TB, &TC, &TD};
    for (int q = 1; q <= 4; ++q) {
      CString key;
      key.Format("table_3_%d_EN8_1_e%d_%d", spectrum_type == 1 ? 2 : 3, k, q);
      *target[q - 1] = standard_value(s, key, *target[q - 1]);
    }
    break;
  }
  log_seismic(30056, old[0], S);
  log_seismic(30059, old[1], TB);
  log_seismic(30062, old[2], TC);
  log_seismic(30065, old[3], TD);
}

// Each entry starts with its own line break, so the text can be appended directly to earlier
// engine input.
CString Mv_SeismicParameters::get_periods_text() const {
  CString text;
  text.Format("\nPERIOD_T_B %g\nPERIOD_T_C %g\nPERIOD_T_D %g", TB, TC, TD);
  return text;
}

CString Mv_SeismicParameters::get_spectrum_text() const {
  CString text;
  text.Format("\nBETA0 %g\nSOIL_FACTOR %g\nACCEL_GROUND %g\nACCEL_GROUND_D %g", beta0, S, ag, adg);
  return text;
}

CString Mv_SeismicParameters::get_used_values_text() const {
  CString text;
  text.Format("Seismic parameters used: ground type %s, spectrum type %d, S %g, TB %g s, TC %g s, TD %g s, beta0 %g, "
              "agR %g m/s2, ag %g m/s2, nu %g, adg %g m/s2, damping %g %%",
              soil_class.GetString(), static_cast<int>(spectrum_type), S, TB, TC, TD, beta0, agr, ag, ny, adg,
              damping);
  return text;
}

// Storing writes the newest layout; loading must read the same sequence and skip what an older
// file does not hold. One value too many or too few would shift all that follow it.
void Mv_AnalysisParameters::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    mv_write_text(ar, standard_name);
    mv_write_text(ar, importance_class);
    ar << reserved << masonry_bending_drift << masonry_shear_drift << masonry_damage_drift
       << reinforced_masonry_bending_drift << reinforced_masonry_shear_drift << reinforced_masonry_damage_drift
       << concrete_bending_drift << concrete_shear_drift << concrete_damage_drift << use_mean_values
       << crack_coefficient << importance_factor << p_d << load_eccentricity << p_f;
    return;
  }
  const int32_t v = Mv_ProjectDocument::project_file_version();
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  mv_read_text(ar, standard_name);
  // Gives the annex its present name, so that comparisons with the full names match.
  if (standard_name == "Romania CR6+P100") standard_name = "Romania CR6+P100 2006";
  mv_read_text(ar, importance_class);
  ar >> reserved >> masonry_bending_drift >> masonry_shear_drift >> masonry_damage_drift >>
      reinforced_masonry_bending_drift >> reinforced_masonry_shear_drift >> reinforced_masonry_damage_drift;
  // Files up to version 11 hold none of these four values, so the object keeps the ones it had.
  if (v > 11) ar >> concrete_bending_drift >> concrete_shear_drift >> concrete_damage_drift >> use_mean_values;
  ar >> crack_coefficient >> importance_factor;
  // Older files take P_d and P_F from the standard the document holds before the
  // file's own annex is loaded.
  if (v > 48)
    ar >> p_d >> load_eccentricity;
  else {
    if (doc != nullptr) p_d = standard_value(doc->building_standard, "pd_EN8_1_Sec4_3_3_4_2_3", p_d);
    load_eccentricity = 0.05;
  }
  if (v > 90)
    ar >> p_f;
  else if (doc != nullptr)
    p_f = standard_value(doc->building_standard, "pf_EN8_1_Sec4_3_3_4_2_3", p_f);
}

// The file version comes from the document, not from this record, so it has to be known before
// loading starts here.
void Mv_SeismicParameters::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << seismic_zone;
    mv_write_text(ar, soil_class);
    ar << spectrum_type << damping << agr << ag << adg << S << TB << TC << TD << beta0 << ny;
    return;
  }
  const int32_t v = Mv_ProjectDocument::project_file_version();
  Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document();
  ar >> seismic_zone;
  mv_read_text(ar, soil_class);
  // The stored soil class is read first even when it is replaced, because the archive must move
  // past it. The annex tested is the one the document holds at this moment.
  if (v < 45 && doc != nullptr && is_romanian_annex(doc->building_standard.name)) soil_class = "Z1-Tc 0,7";
  ar >> spectrum_type >> damping;
  if (v >= 28)
    ar >> agr;
  else if (doc != nullptr)
    agr = standard_value(doc->building_standard, "ground_Acceleration", agr);
  ar >> ag >> adg >> S >> TB >> TC >> TD;
  // Set explicitly because the object may still carry the value of a project loaded earlier; the
  // same holds for ny below.
  if (v >= 47)
    ar >> beta0;
  else
    beta0 = 2.5;
  if (v > 53)
    ar >> ny;
  else
    ny = 0.5;
}
