/*
 * Holds the parameters of a building standard as one array of numbers, found by key through a
 * table of names and built-in values, plus a few texts. A new object starts with the built-in
 * values, and loading overwrites those that the file's version contains; the rest stay as they
 * were. Serialize reads and writes runs of neighbouring table rows, so the order of the table is
 * part of the file format. The reinforcement coefficient is either a plain value from the array
 * or, for one standard, a lookup by bar strength and diameter.
 */
#include "Project/MvBuildingStandard.h"

#include <cmath>
#include <cstring>

#include "Project/MvArchiveText.h"
#include "Project/MvProjectDocument.h"

namespace {

// The row number of a key is also its index in values. A new row needs NUMERIC_KEY_COUNT raised
// with it, and must not fall inside a run that Serialize handles as one block, or the values
// behind it would be read into the wrong keys.
struct KeyDefault {
  const char* key;
  double value;
};

// The numeric keys in storage order with their built-in values.
const KeyDefault NUMERIC_KEYS[Mv_Building_Standard::NUMERIC_KEY_COUNT] = {
    {"lambda_c", 0.2},
    {"gamma_C_RC_EN2_1_1", 1.5},
    {"gamma_S_RC_EN2_1_1", 1.15},
    {"fck_EN2_1_1_C12", 12.0},
    {"ec_EN2_1_1_C12", 27000.0},
    {"gc_EN2_1_1_C12", 11250.0},
    {"fcvk_EN2_1_1_C12", 0.27},
    {"fck_EN2_1_1_C16", 16.0},
    {"ec_EN2_1_1_C16", 29000.0},
    {"gc_EN2_1_1_C16", 12083.0},
    {"fcvk_EN2_1_1_C16", 0.33},
    {"fck_EN2_1_1_C20", 20.0},
    {"ec_EN2_1_1_C20", 30000.0},
    {"gc_EN2_1_1_C20", 12500.0},
    {"fcvk_EN2_1_1_C20", 0.39},
    {"fck_EN2_1_1_C25", 25.0},
    {"ec_EN2_1_1_C25", 31000.0},
    {"gc_EN2_1_1_C25", 12917.0},
    {"fcvk_EN2_1_1_C25", 0.45},
    {"fck_EN2_1_1_C30", 30.0},
    {"ec_EN2_1_1_C30", 33000.0},
    {"gc_EN2_1_1_C30", 13750.0},
    {"fcvk_EN2_1_1_C30", 0.45},
    {"fck_EN2_1_1_C35", 35.0},
    {"ec_EN2_1_1_C35", 34000.0},
    {"gc_EN2_1_1_C35", 14167.0},
    {"fcvk_EN2_1_1_C35", 0.45},
    {"fck_EN2_1_1_C40", 40.0},
    {"ec_EN2_1_1_C40", 35000.0},
    {"gc_EN2_1_1_C40", 14583.0},
    {"fcvk_EN2_1_1_C40", 0.45},
    {"fck_EN2_1_1_C45", 45.0},
    {"ec_EN2_1_1_C45", 36000.0},
    {"gc_EN2_1_1_C45", 15000.0},
    {"fcvk_EN2_1_1_C45", 0.45},
    {"fck_EN2_1_1_C50", 50.0},
    {"ec_EN2_1_1_C50", 37000.0},
    {"gc_EN2_1_1_C50", 15417.0},
    {"fcvk_EN2_1_1_C50", 0.45},
    {"fck_EN2_1_1_C55", 55.0},
    {"ec_EN2_1_1_C55", 38000.0},
    {"gc_EN2_1_1_C55", 15833.0},
    {"fcvk_EN2_1_1_C55", 0.45},
    {"fck_EN2_1_1_C60", 60.0},
    {"ec_EN2_1_1_C60", 39000.0},
    {"gc_EN2_1_1_C60", 16250.0},
    {"fcvk_EN2_1_1_C60", 0.45},
    {"fck_EN2_1_1_C70", 70.0},
    {"ec_EN2_1_1_C70", 41000.0},
    {"gc_EN2_1_1_C70", 17083.0},
    {"fcvk_EN2_1_1_C70", 0.45},
    {"fck_EN2_1_1_C80", 80.0},
    {"ec_EN2_1_1_C80", 42000.0},
    {"gc_EN2_1_1_C80", 17500.0},
    {"fcvk_EN2_1_1_C80", 0.45},
    {"fck_EN2_1_1_C90", 90.0},
    {"ec_EN2_1_1_C90", 44000.0},
    {"gc_EN2_1_1_C90", 18333.0},
    {"fcvk_EN2_1_1_C90", 0.45},
    {"eps_cu3_EN2_1_1_C12", -0.0035},
    {"eps_cu3_EN2_1_1_C16", -0.0035},
    {"eps_cu3_EN2_1_1_C20", -0.0035},
    {"eps_cu3_EN2_1_1_C25", -0.0035},
    {"eps_cu3_EN2_1_1_C30", -0.0035},
    {"eps_cu3_EN2_1_1_C35", -0.0035},
    {"eps_cu3_EN2_1_1_C40", -0.0035},
    {"eps_cu3_EN2_1_1_C45", -0.0035},
    {"eps_cu3_EN2_1_1_C50", -0.0035},
    {"eps_cu3_EN2_1_1_C55", -0.0031},
    {"eps_cu3_EN2_1_1_C60", -0.0029},
    {"eps_cu3_EN2_1_1_C70", -0.0027},
    {"eps_cu3_EN2_1_1_C80", -0.0026},
    {"eps_cu3_EN2_1_1_C90", -0.0026},
    {"eps_c3_EN2_1_1_C12", -1.75},
    {"eps_c3_EN2_1_1_C16", -1.75},
    {"eps_c3_EN2_1_1_C20", -1.75},
    {"eps_c3_EN2_1_1_C25", -1.75},
    {"eps_c3_EN2_1_1_C30", -1.75},
    {"eps_c3_EN2_1_1_C35", -1.75},
    {"eps_c3_EN2_1_1_C40", -1.75},
    {"eps_c3_EN2_1_1_C45", -1.75},
    {"eps_c3_EN2_1_1_C50", -1.75},
    {"eps_c3_EN2_1_1_C55", -1.8},
    {"eps_c3_EN2_1_1_C60", -1.9},
    {"eps_c3_EN2_1_1_C70", -2.0},
    {"eps_c3_EN2_1_1_C80", -2.2},
    {"eps_c3_EN2_1_1_C90", -2.3},
    {"fcvkfcvm", 0.7},
    {"fmkfmm", 0.7},
    {"cover", 0.03},
    {"gamma_M_EN6_1_1", 2.2},
    {"k_E", 1000.0},
    {"k_G", 0.4},
    {"k_Table_3_3_EN6_1_1_e1_1", 0.55},
    {"k_Table_3_3_EN6_1_1_e1_2", 0.75},
    {"k_Table_3_3_EN6_1_1_e1_3", 0.3},
    {"k_Table_3_3_EN6_1_1_e2_1", 0.45},
    {"k_Table_3_3_EN6_1_1_e2_2", 0.7},
    {"k_Table_3_3_EN6_1_1_e2_3", 0.25},
    {"k_Table_3_3_EN6_1_1_e3_1", 0.35},
    {"k_Table_3_3_EN6_1_1_e3_2", 0.5},
    {"k_Table_3_3_EN6_1_1_e3_3", 0.2},
    {"k_Table_3_3_EN6_1_1_e4_1", 0.35},
    {"k_Table_3_3_EN6_1_1_e4_2", 0.35},
    {"k_Table_3_3_EN6_1_1_e4_3", 0.2},
    {"r_Eq_3_6_EN6_1_1_tg", 0.5},
    {"r_Eq_3_6_EN6_1_1_def", 0.1},
    {"f_vlt_EN6_1_1_tg", 0.045},
    {"f_vlt_EN6_1_1_def", 0.065},
    {"f_vk0_EN6_1_1_Table_3_4_e1_1", 0.3},
    {"f_vk0_EN6_1_1_Table_3_4_e2_1", 0.2},
    {"f_vk0_EN6_1_1_Table_3_4_e1_2", 0.3},
    {"f_vk0_EN6_1_1_Table_3_4_e1_3", 0.15},
    {"f_xk1_EN6_1_1_e1_2", 0.1},
    {"f_xk1_EN6_1_1_e1_3", 0.15},
    {"f_xk1_EN6_1_1_e1_4", 0.1},
    {"f_xk2_EN6_1_1_e1_2", 0.4},
    {"f_xk2_EN6_1_1_e1_3", 0.15},
    {"f_xk2_EN6_1_1_e1_4", 0.1},
    {"gamma_I_EN8_1_Sec_4_2_5_I_zone0", 0.8},
    {"gamma_I_EN8_1_Sec_4_2_5_I_zone1", 0.8},
    {"gamma_I_EN8_1_Sec_4_2_5_I_zone2", 0.8},
    {"gamma_I_EN8_1_Sec_4_2_5_I_zone3", 0.8},
    {"gamma_I_EN8_1_Sec_4_2_5_I_zone4", 0.8},
    {"gamma_I_EN8_1_Sec_4_2_5_II_zone0", 1.0},
    {"gamma_I_EN8_1_Sec_4_2_5_II_zone1", 1.0},
    {"gamma_I_EN8_1_Sec_4_2_5_II_zone2", 1.0},
    {"gamma_I_EN8_1_Sec_4_2_5_II_zone3", 1.0},
    {"gamma_I_EN8_1_Sec_4_2_5_II_zone4", 1.0},
    {"gamma_I_EN8_1_Sec_4_2_5_III_zone0", 1.2},
    {"gamma_I_EN8_1_Sec_4_2_5_III_zone1", 1.2},
    {"gamma_I_EN8_1_Sec_4_2_5_III_zone2", 1.2},
    {"gamma_I_EN8_1_Sec_4_2_5_III_zone3", 1.2},
    {"gamma_I_EN8_1_Sec_4_2_5_III_zone4", 1.2},
    {"gamma_I_EN8_1_Sec_4_2_5_IV_zone0", 1.4},
    {"gamma_I_EN8_1_Sec_4_2_5_IV_zone1", 1.4},
    {"gamma_I_EN8_1_Sec_4_2_5_IV_zone2", 1.4},
    {"gamma_I_EN8_1_Sec_4_2_5_IV_zone3", 1.4},
    {"gamma_I_EN8_1_Sec_4_2_5_IV_zone4", 1.4},
    {"crackedWallCoeff_EN8_Sec_4_3_1", 0.5},
    {"sum_of_seismic_zone", 0.0},
    {"sum_of_spectrum_type_soil1", 3.0},
    {"sum_of_spectrum_type_soil2", 3.0},
    {"sum_of_spectrum_type_soil3", 3.0},
    {"sum_of_spectrum_type_soil4", 3.0},
    {"sum_of_spectrum_type_soil5", 3.0},
    {"sum_of_soil_type", 5.0},
    {"dynamic_amplification_beta0_spectrum1", 2.0},
    {"dynamic_amplification_beta0_spectrum2", 2.0},
    {"table_3_2_EN8_1_e1_1", 1.0},
    {"table_3_2_EN8_1_e2_1", 1.2},
    {"table_3_2_EN8_1_e3_1", 1.15},
    {"table_3_2_EN8_1_e4_1", 1.35},
    {"table_3_2_EN8_1_e5_1", 1.4},
    {"table_3_2_EN8_1_e1_2", 0.15},
    {"table_3_2_EN8_1_e2_2", 0.15},
    {"table_3_2_EN8_1_e3_2", 0.2},
    {"table_3_2_EN8_1_e4_2", 0.2},
    {"table_3_2_EN8_1_e5_2", 0.15},
    {"table_3_2_EN8_1_e1_3", 0.4},
    {"table_3_2_EN8_1_e2_3", 0.5},
    {"table_3_2_EN8_1_e3_3", 0.6},
    {"table_3_2_EN8_1_e4_3", 0.8},
    {"table_3_2_EN8_1_e5_3", 0.5},
    {"table_3_2_EN8_1_e1_4", 2.0},
    {"table_3_2_EN8_1_e2_4", 2.0},
    {"table_3_2_EN8_1_e3_4", 2.0},
    {"table_3_2_EN8_1_e4_4", 2.0},
    {"table_3_2_EN8_1_e5_4", 2.0},
    {"table_3_3_EN8_1_e1_1", 1.0},
    {"table_3_3_EN8_1_e2_1", 1.35},
    {"table_3_3_EN8_1_e3_1", 1.5},
    {"table_3_3_EN8_1_e4_1", 1.8},
    {"table_3_3_EN8_1_e5_1", 1.6},
    {"table_3_3_EN8_1_e1_2", 0.05},
    {"table_3_3_EN8_1_e2_2", 0.05},
    {"table_3_3_EN8_1_e3_2", 0.1},
    {"table_3_3_EN8_1_e4_2", 0.1},
    {"table_3_3_EN8_1_e5_2", 0.05},
    {"table_3_3_EN8_1_e1_3", 0.25},
    {"table_3_3_EN8_1_e2_3", 0.25},
    {"table_3_3_EN8_1_e3_3", 0.25},
    {"table_3_3_EN8_1_e4_3", 0.3},
    {"table_3_3_EN8_1_e5_3", 0.25},
    {"table_3_3_EN8_1_e1_4", 1.2},
    {"table_3_3_EN8_1_e2_4", 1.2},
    {"table_3_3_EN8_1_e3_4", 1.2},
    {"table_3_3_EN8_1_e4_4", 1.2},
    {"table_3_3_EN8_1_e5_4", 1.2},
    {"lambda_EN8_1_Sec4_3_3_2_2_a", 0.85},
    {"lambda_EN8_1_Sec4_3_3_2_2_b", 1.0},
    {"pd_EN8_1_Sec4_3_3_4_2_3", 1.5},
    {"pf_EN8_1_Sec4_3_3_4_2_3", 0.8},
    {"ground_Acceleration", 0.9},
    {"damping_EN8_1_Sec3_2_2_2_1", 5.0},
    {"gamma_D_EN8_1_Sec2_1_4", 0.584},
    {"dlsReductionFactor_I", 1.0},
    {"dlsReductionFactor_II", 1.0},
    {"dlsReductionFactor_III", 1.0},
    {"dlsReductionFactor_IV", 1.0},
    {"bendDriftOM_NCR_EN8_1_Sec_C4_2_1", 0.008},
    {"shearDriftOM_NCR_EN8_1_Sec_C4_3_1", 0.004},
    {"damageDriftOM_DLR_EN8_1_Sec", 0.005},
    {"bendDriftRM_NCR_EN8_1_Sec_C4_2_1", 0.008},
    {"shearDriftRM_NCR_EN8_1_Sec_C4_3_1", 0.004},
    {"damageDriftRM_DLR_EN8_1_Sec", 0.005},
    {"bendDriftCM_NCR_EN8_1_Sec_C4_2_1", 0.008},
    {"shearDriftCM_NCR_EN8_1_Sec_C4_3_1", 0.004},
    {"damageDriftCM_DLR_EN8_1_Sec", 0.005},
    {"bendDriftRC_NCR_EN8_1_Sec_C4_2_1", 0.008},
    {"shearDriftRC_NCR_EN8_1_Sec_C4_3_1", 0.004},
    {"damageDriftRC_DLR_EN8_1_Sec", 0.005},
    {"ceilingLoadDeadLoad", 0.75},
    {"ceilingLoadPermanentLoad", 1.5},
    {"ceilingLoadPermanentGammaG", 1.0},
    {"ceilingLoadPermanentCoefStatic", 1.35},
    {"ceilingLoadLifeLoad", 2.5},
    {"ceilingLoadLifeLoadPOPhi", 0.6},
    {"ceilingLoadLifeLoadPOKsi2", 0.8},
    {"ceilingLoadLifeLoadGammaQ", 1.5},
    {"ceilingLoadSnowLoad", 0.0},
    {"ceilingLoadSnowLoadPOPhi", 1.0},
    {"ceilingLoadSnowLoadPOKsi2", 0.2},
    {"ceilingLoadSnowLoadGammaQ", 1.5},
    {"ceilingLoadSnowLoadKsi0", 0.7},
    {"reinforcementDefaultFyk", 550.0},
    {"reinforcementDefaultDiameter", 10.0},
    {"reinforcementDefaultModulE", 210000.0},
    {"reinforcementDefaultWeight", 1800.0},
    {"reinforcementDefaultFykFym", 0.7},
    {"rho_n", 0.75},
    {"rho_t", 1.0},
    {"def_fb_horizontal_Group2", 2.0},
    {"def_fb_horizontal_Group3", 1.4},
    {"k_Mult_Hor_Strength", 0.5},
    {"phi_fvk", 0.0},
    {"phi_fvlt", 0.0},
    {"alfa_Table_3_3_EN6_1_1_e1_1", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e2_1", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e3_1", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e4_1", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e1_2", 0.85},
    {"alfa_Table_3_3_EN6_1_1_e2_2", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e3_2", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e4_2", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e1_3", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e2_3", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e3_3", 0.7},
    {"alfa_Table_3_3_EN6_1_1_e4_3", 0.7},
    {"beta_Table_3_3_EN6_1_1_e1_1", 0.3},
    {"beta_Table_3_3_EN6_1_1_e2_1", 0.3},
    {"beta_Table_3_3_EN6_1_1_e3_1", 0.3},
    {"beta_Table_3_3_EN6_1_1_e4_1", 0.3},
    {"beta_Table_3_3_EN6_1_1_e1_2", 0.0},
    {"beta_Table_3_3_EN6_1_1_e2_2", 0.0},
    {"beta_Table_3_3_EN6_1_1_e3_2", 0.0},
    {"beta_Table_3_3_EN6_1_1_e4_2", 0.0},
    {"beta_Table_3_3_EN6_1_1_e1_3", 0.3},
    {"beta_Table_3_3_EN6_1_1_e2_3", 0.3},
    {"beta_Table_3_3_EN6_1_1_e3_3", 0.3},
    {"beta_Table_3_3_EN6_1_1_e4_3", 0.3},
    {"eccentricity_of_load", 5.0},
    {"eta_masonryreinf", 0.8},
    {"eta_masonryplain", 0.8},
    {"eta_reinforcedconcrete", 0.8},
};

// Names given to the soils of Romanian standards when a file is too old to hold soil names itself.
// Three classes are in use; the dashes fill the other two places.
const char* const ROMANIAN_SOIL_NAMES[5] = {"Z1-Tc 0,7", "Z2-Tc 1,0", "Z3-Tc 1,6", "-", "-"};

}  // namespace

// The position matters: the first five keys stand for soil_types in order, the sixth for the
// default importance class. The text getter and setter below rely on this.
const char* const Mv_Building_Standard::TEXT_KEYS[TEXT_KEY_COUNT] = {
    "soil_type_1", "soil_type_2", "soil_type_3", "soil_type_4", "soil_type_5", "default_importanceClass"};

const char* Mv_Building_Standard::numeric_key(int index) {
  return index >= 0 && index < NUMERIC_KEY_COUNT ? NUMERIC_KEYS[index].key : nullptr;
}

// A linear search with an exact, case-sensitive comparison. Callers that index values with the
// result must rule out -1 first or use a key known to be in the table.
int Mv_Building_Standard::numeric_key_index(const char* key) {
  if (key == nullptr) return -1;
  for (int i = 0; i < NUMERIC_KEY_COUNT; ++i)
    if (std::strcmp(NUMERIC_KEYS[i].key, key) == 0) return i;
  return -1;
}

// Leaves the name of the standard alone; the numbers are the table's values whatever the standard
// is called.
Mv_Building_Standard::Mv_Building_Standard() {
  for (int i = 0; i < NUMERIC_KEY_COUNT; ++i) values[i] = NUMERIC_KEYS[i].value;
  const char* soil[5] = {"A", "B", "C", "D", "E"};
  for (int i = 0; i < 5; ++i) soil_types[i] = soil[i];
  default_importance_class = "II";
}

// The pointer leads into this object's own array, so it is good only while the object lives. A
// value written through it takes effect at once and leaves no line in the change log, unlike a
// text set with set_text_value. An unknown key gives null.
double* Mv_Building_Standard::find_value(const char* key) {
  const int i = numeric_key_index(key);
  return i >= 0 ? &values[i] : nullptr;
}

const double* Mv_Building_Standard::find_value(const char* key) const {
  const int i = numeric_key_index(key);
  return i >= 0 ? &values[i] : nullptr;
}

// An unknown key gives an empty text, which a caller cannot tell from a known key whose text is
// empty.
CString Mv_Building_Standard::get_text_value(const char* key) const {
  if (key == nullptr) return CString();
  for (int i = 0; i < 5; ++i)
    if (std::strcmp(TEXT_KEYS[i], key) == 0) return soil_types[i];
  if (std::strcmp(TEXT_KEYS[5], key) == 0) return default_importance_class;
  return CString();
}

// Returns the stored text, or an empty one when the key is null or unknown and nothing was
// changed. A nonzero quiet stores without a line in the change log.
CString Mv_Building_Standard::set_text_value(const char* key, const CString& value, int quiet) {
  if (key == nullptr) return CString();
  CString* target = nullptr;
  for (int i = 0; i < 5 && target == nullptr; ++i)
    if (std::strcmp(TEXT_KEYS[i], key) == 0) target = &soil_types[i];
  if (target == nullptr && std::strcmp(TEXT_KEYS[5], key) == 0) target = &default_importance_class;
  if (target == nullptr) return CString();
  // The line is made before the assignment because it shows the old text next to the new one.
  // Setting an equal text logs nothing, and without a document the text is still stored.
  if (*target != value && quiet == 0) {
    if (Mv_ProjectDocument* doc = Mv_ProjectDocument::get_document()) {
      CString line;
      line.Format("%s: %s -> %s\n", key, target->GetString(), value.GetString());
      doc->log_change(line);
    }
  }
  *target = value;
  return value;
}

double Mv_Building_Standard::get_reinforcement_coefficient(const Mv_ReinforcementBarData* longitudinal,
                                                           const Mv_ReinforcementBarData* transverse) const {
  // -1 marks a missing bar; the other paths give a coefficient.
  if (longitudinal == nullptr || transverse == nullptr) return -1.0;
  // The name must match exactly, so the 2006 edition gets the plain value too. That value is taken
  // by position: lambda_c has to remain the first row of the table.
  if (name != "Romania CR6+P100 2013") return values[0];  // lambda_c
  // T[transverse strength][longitudinal strength][transverse diameter][longitudinal diameter]
  static const double T[2][2][3][3] = {
      {{{0.25, 0.2, 1.5}, {0.4, 0.35, 0.25}, {0.4, 0.4, 0.4}}, {{0.2, 0.15, 0.1}, {0.3, 0.25, 0.3}, {0.3, 0.3, 0.3}}},
      {{{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}}, {{0.25, 0.2, 1.5}, {0.4, 0.35, 0.25}, {0.4, 0.4, 0.4}}}};
  // Compares the design strength, fyk divided by its partial factor, with the limit: 240 / 1.15 =
  // 208.7 falls in class 0, 550 / 1.15 = 478.3 in class 1.
  auto strength_class = [](const Mv_ReinforcementBarData& m) { return m.fyk / m.gamma_s >= 210.5 ? 1 : 0; };
  // Solves area = pi * d * d / 4 for d: an area of 50.27 gives a diameter of 8.0.
  auto diameter = [](const Mv_ReinforcementBarData& m) { return std::sqrt(4.0 * m.bar_area / 3.1415926535); };
  // Accepts three diameters two apart, each within 0.1 because d comes from a rounded area. From 6
  // the classes are 6, 8 and 10: 8.05 gives 1, while 8.5 fits none and gives -1.
  auto diameter_class = [](double d, double d0) {
    for (int k = 0; k < 3; ++k)
      if (d0 + 2.0 * k - 0.1 < d && d < d0 + 2.0 * k + 0.1) return k;
    return -1;
  };
  const int t_class = diameter_class(diameter(*transverse), 6.0);
  const int l_class = diameter_class(diameter(*longitudinal), 12.0);
  // A diameter outside the table, such as a transverse bar of 12, gets 0.1, the smallest
  // coefficient in the table. The test must come before the lookup, since -1 is no valid index.
  if (t_class < 0 || l_class < 0) return 0.1;
  // With both bars in strength class 1, a transverse diameter of 8 and a longitudinal one of 14,
  // this reads T[1][1][1][1] = 0.35.
  return T[strength_class(*transverse)][strength_class(*longitudinal)][t_class][l_class];
}

// File order follows the storage order but for three places: eccentricity_of_load after
// the spectrum tables, ceilingLoadDeadLoad after ceilingLoadSnowLoadKsi0, and lambda_c
// with the default importance class at the end.
void Mv_Building_Standard::Serialize(CArchive& ar) {
  const bool storing = ar.IsStoring();
  // Storing uses the newest version, so the same conditions then write the full current layout and
  // the branches for older files serve loading only.
  const int32_t v = storing ? MV_PROJECT_FILE_VERSION : Mv_ProjectDocument::project_file_version();
  auto value = [&](int i) {
    if (storing)
      ar << values[i];
    else
      ar >> values[i];
  };
  // Handles count neighbouring rows from the named key on. The counts below are tied to the table:
  // a row added or moved inside a run changes what the numbers in existing files mean.
  auto block = [&](const char* first, int count) {
    const int i0 = numeric_key_index(first);
    for (int i = i0; i < i0 + count; ++i) value(i);
  };
  // The key must be in the table, as the index is used without a test.
  auto key = [&](const char* k) { value(numeric_key_index(k)); };

  mv_serialize_text(ar, name);
  // Old names are brought up to date before anything else is read, because the soil branch further
  // down compares the name. A file that says "Romania CR6+P100" is treated as the 2006 edition
  // from here on and saved under that name.
  if (!storing) {
    if (name.IsEmpty())
      name = "Austria";
    else if (name == "Romania CR6+P100")
      name = "Romania CR6+P100 2006";
  }
  // Two partial factors and four values for each of the fourteen concrete classes: 2 + 14 * 4 =
  // 58.
  block("gamma_C_RC_EN2_1_1", 58);
  // One strain per concrete class, fourteen in each run. The two runs came one version apart, so a
  // file of version 52 has the first but not the second.
  if (v > 51) block("eps_cu3_EN2_1_1_C12", 14);
  if (v > 52) block("eps_c3_EN2_1_1_C12", 14);
  block("fcvkfcvm", 2);
  if (v > 60) key("cover");
  if (v > 21) key("gamma_M_EN6_1_1");
  // k_E, k_G and the first three rows of the k table, 2 + 3 * 3 = 11. The fourth row came with
  // version 40 and is read separately.
  block("k_E", 11);
  if (v > 39) block("k_Table_3_3_EN6_1_1_e4_1", 3);
  block("r_Eq_3_6_EN6_1_1_tg", 14);

  // Importance factors by class and zone.
  const int gamma_i = numeric_key_index("gamma_I_EN8_1_Sec_4_2_5_I_zone0");
  // Twenty factors, four classes by five zones, then the cracked wall coefficient and
  // sum_of_seismic_zone make 22. The older layouts below lack the last of these, which keeps its
  // value.
  if (v >= 28) {
    block("gamma_I_EN8_1_Sec_4_2_5_I_zone0", 22);
  } else if (v >= 25) {
    // Versions 25 to 27 held zones 1 to 4 only, so zone 0 keeps its value. Each class takes five
    // places: class III (c = 2) in zone 3 lies at offset 13.
    for (int c = 0; c < 4; ++c)
      for (int z = 1; z <= 4; ++z) value(gamma_i + 5 * c + z);
    key("crackedWallCoeff_EN8_Sec_4_3_1");
  } else {
    // Before version 25 there was one factor per class. It is read into zone 0 and copied to the
    // other four, so a lookup by zone gives the same factor everywhere.
    for (int c = 0; c < 4; ++c) {
      value(gamma_i + 5 * c);
      for (int z = 1; z <= 4; ++z) values[gamma_i + 5 * c + z] = values[gamma_i + 5 * c];
    }
    key("crackedWallCoeff_EN8_Sec_4_3_1");
  }

  // Soil classes.
  if (v >= 45) {
    // Five spectrum counts and the number of soil types, then the five names, then the two
    // amplification values. The texts sit between the two runs of numbers, so this cannot be a
    // single block.
    block("sum_of_spectrum_type_soil1", 6);
    for (CString& soil : soil_types) mv_serialize_text(ar, soil);
    block("dynamic_amplification_beta0_spectrum1", 2);
  } else if (v >= 24) {
    // Versions 24 to 44 held one spectrum count for all soils, which is copied to each of the
    // five. Still older files hold nothing here and leave the soil values as they were.
    const int s0 = numeric_key_index("sum_of_spectrum_type_soil1");
    value(s0);
    for (int k = 1; k < 5; ++k) values[s0 + k] = values[s0];
    // These files have no soil names, so the Romanian standards get theirs by name, with three
    // soil types in place of the built-in five.
    if (name == "Romania Eurocode" || name == "Romania CR6+P100 2006" || name == "Romania CR6+P100 2013") {
      *find_value("sum_of_soil_type") = 3;
      for (int k = 0; k < 5; ++k) soil_types[k] = ROMANIAN_SOIL_NAMES[k];
    }
  }

  // Both spectrum tables in one run: two tables of four columns for five soils, stored column by
  // column, make 40 values.
  block("table_3_2_EN8_1_e1_1", 40);
  if (v > 48) key("eccentricity_of_load");
  block("lambda_EN8_1_Sec4_3_3_2_2_a", 7);
  if (v > 53) block("dlsReductionFactor_I", 4);
  // Three drift limits for each of the groups OM, RM, CM and RC.
  block("bendDriftOM_NCR_EN8_1_Sec_C4_2_1", 12);
  // The ceiling loads are split into short runs because three of their rows came with version 22
  // and lie between older ones. A single block would misread every file before that.
  block("ceilingLoadPermanentLoad", 5);
  if (v > 21) key("ceilingLoadLifeLoadPOKsi2");
  block("ceilingLoadLifeLoadGammaQ", 3);
  if (v > 21) key("ceilingLoadSnowLoadPOKsi2");
  key("ceilingLoadSnowLoadGammaQ");
  if (v > 21) key("ceilingLoadSnowLoadKsi0");
  // The dead load is the first ceiling row in the table but came later than its neighbours, with
  // version 20, so it follows them in the file together with the reinforcement defaults.
  if (v > 19) {
    key("ceilingLoadDeadLoad");
    block("reinforcementDefaultFyk", 5);
  }
  if (v > 20) block("rho_n", 2);
  if (v > 31) block("def_fb_horizontal_Group2", 3);
  if (v > 37) key("phi_fvk");
  if (v > 45) key("phi_fvlt");
  // The alfa and beta tables lie next to each other, twelve values each. Like the fourth row of
  // the k table above, they exist from version 40 on.
  if (v > 39) block("alfa_Table_3_3_EN6_1_1_e1_1", 24);
  if (v > 104) block("eta_masonryreinf", 3);
  // From here on the additions stand at the end of the record. A further field belongs after the
  // last one, behind a test for its own version, so that existing files still load.
  if (v > 105) key("lambda_c");
  if (v > 109) mv_serialize_text(ar, default_importance_class);
}
