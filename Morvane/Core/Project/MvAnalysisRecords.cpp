/*
 * Stores and loads the analysis records of a project and turns the numerical settings into pieces
 * of engine input. One sequence of calls in each Serialize serves both directions, so the order of
 * the calls is the file format. The version in Mv_AnalysisGeneralInfo gates fields of the later
 * records, which is why it has to be loaded before them. A field that an old file lacks keeps the
 * value it had before loading, unless the code sets one.
 */
#include "Project/MvAnalysisRecords.h"

#include <cstring>
#include <ctime>

#include "Project/MvArchiveFields.h"
#include "Project/MvArchiveText.h"
#include "Project/MvProjectDocument.h"
#include "ZKUtils/ZKException.h"

// The last number is the class schema. For the general information it doubles as the project file
// version and must stay equal to MV_PROJECT_FILE_VERSION: the constant raised alone would write
// newly gated fields into files that still carry the old number.
ZK_IMPLEMENT_OBJECT(Mv_AnalysisGeneralInfo, ZKObject, 119)
ZK_IMPLEMENT_OBJECT(Mv_AnalysisTypes, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_Analyses_Settings, ZKObject, 2)
ZK_IMPLEMENT_OBJECT(Mv_Analysis_Information, ZKObject, 4)

const Mv_AnalysisKindInfo MV_ANALYSIS_KINDS[17] = {
    {1, "MV_ANALYSIS_XPOS_EXCPOS_UNI", 1, 4, 2, 30376},   {2, "MV_ANALYSIS_XPOS_EXCPOS_TRI", 1, 4, 1, 30377},
    {3, "MV_ANALYSIS_XPOS_EXCNEG_UNI", 1, -4, 2, 30378},  {4, "MV_ANALYSIS_XPOS_EXCNEG_TRI", 1, -4, 1, 30379},
    {5, "MV_ANALYSIS_XNEG_EXCPOS_UNI", -1, 4, 2, 30380},  {6, "MV_ANALYSIS_XNEG_EXCPOS_TRI", -1, 4, 1, 30381},
    {7, "MV_ANALYSIS_XNEG_EXCNEG_UNI", -1, -4, 2, 30382}, {8, "MV_ANALYSIS_XNEG_EXCNEG_TRI", -1, -4, 1, 30383},
    {9, "MV_ANALYSIS_YPOS_EXCPOS_UNI", 2, 4, 2, 30384},   {10, "MV_ANALYSIS_YPOS_EXCPOS_TRI", 2, 4, 1, 30385},
    {11, "MV_ANALYSIS_YPOS_EXCNEG_UNI", 2, -4, 2, 30386}, {12, "MV_ANALYSIS_YPOS_EXCNEG_TRI", 2, -4, 1, 30387},
    {13, "MV_ANALYSIS_YNEG_EXCPOS_UNI", -2, 4, 2, 30388}, {14, "MV_ANALYSIS_YNEG_EXCPOS_TRI", -2, 4, 1, 30389},
    {15, "MV_ANALYSIS_YNEG_EXCNEG_UNI", -2, -4, 2, 30390}, {16, "MV_ANALYSIS_YNEG_EXCNEG_TRI", -2, -4, 1, 30391},
    {17, "MV_ANALYSIS_STATIC", -3, 0, 0, 30334}};

int get_analysis_kind(const char* key) {
  if (key == nullptr) return -1;
  for (const Mv_AnalysisKindInfo& k : MV_ANALYSIS_KINDS)
    if (std::strcmp(k.key, key) == 0) return k.kind;
  return -1;
}

// Results lie outside the tested range, so a second pass changes nothing: 30340 becomes 9, and 9
// stays 9.
int32_t mv_translate_old_analysis_kind(int32_t kind) {
  return kind >= 30332 && kind <= 30347 ? kind - 30332 + 1 : kind;
}

// ---------------------------------------------------------------------------------
// Mv_AnalysisGeneralInfo

Mv_AnalysisGeneralInfo::Mv_AnalysisGeneralInfo() : date(static_cast<int64_t>(std::time(nullptr))) {}

// Copies field by field, so a new member must be added here too; the defaulted copy constructor
// picks it up by itself. The same holds for the other records below.
Mv_AnalysisGeneralInfo& Mv_AnalysisGeneralInfo::operator=(const Mv_AnalysisGeneralInfo& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  description = src.description;
  customer = src.customer;
  designer = src.designer;
  company = src.company;
  date = src.date;
  version = src.version;
  results_version = src.results_version;
  return *this;
}

// The version travels as the schema number of this class, not as a field. Storing therefore raises
// it to the current number in memory as well.
void Mv_AnalysisGeneralInfo::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    version = MV_PROJECT_FILE_VERSION;
  else
    version = mv_read_schema(GetThisClass(), "project file version");
  mv_serialize_text(ar, description);
  mv_serialize_text(ar, customer);
  mv_serialize_text(ar, designer);
  mv_serialize_text(ar, company);
  // Files of version 79 alone hold one more integer between company and date; left unread, it
  // would be taken for the first half of the date.
  if (ar.IsLoading() && version == 79) {
    int32_t dropped = 0;
    ar >> dropped;
  }
  // On some platforms int64_t is long, a different type from long long; the local variable gives
  // the archive the same type everywhere.
  long long seconds = date;
  serialize_value(ar, seconds);
  date = seconds;
}

CString Mv_AnalysisGeneralInfo::get_title() const { return customer + ", " + designer + ", " + company; }

// ---------------------------------------------------------------------------------
// Mv_AnalysisTypes

Mv_AnalysisTypes& Mv_AnalysisTypes::operator=(const Mv_AnalysisTypes& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  std::memcpy(flags, src.flags, sizeof(flags));
  return *this;
}

void Mv_AnalysisTypes::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const int schema = ar.IsStoring() ? static_cast<int>(GetThisClass()->m_wSchema) : mv_read_schema(GetThisClass());
  for (int i = 0; i < 16; ++i) serialize_value(ar, flags[i]);
  // Schema 1 ended after the sixteen pushover flags. The static flag is cleared for such files, so
  // an object that is loaded again does not keep its old setting.
  if (schema > 1)
    serialize_value(ar, flags[16]);
  else
    flags[16] = 0;
}

void Mv_AnalysisTypes::set_new_project_defaults() {
  std::memset(flags, 0, sizeof(flags));
  // Indices 0 and 2 belong to +X, 8 and 10 to +Y, so is_enabled then holds for kinds 2 and 10
  // only.
  flags[0] = flags[2] = flags[8] = flags[10] = 1;
}

bool Mv_AnalysisTypes::is_enabled(int kind) const {
  if (kind == MV_ANALYSIS_STATIC) return flags[16] != 0;
  if (kind < 1 || kind > 16) return false;
  // Kinds and flags both come in groups of four per direction, and base is the first flag of the
  // group. Kind 7 gives base 4, eccentricity flag 5 and pattern flag 7: -X, negative, uniform.
  const int base = 4 * ((kind - 1) / 4);
  const int eccentricity_flag = base + ((kind - 1) / 2) % 2;     // 0 positive, 1 negative
  const int pattern_flag = base + ((kind - 1) % 2 == 1 ? 2 : 3);  // 2 triangular, 3 uniform
  return flags[eccentricity_flag] != 0 && flags[pattern_flag] != 0;
}

// ---------------------------------------------------------------------------------
// Mv_Analyses_Settings

Mv_Analyses_Settings& Mv_Analyses_Settings::operator=(const Mv_Analyses_Settings& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  saved_step_frequency = src.saved_step_frequency;
  maximum_steps = src.maximum_steps;
  maximum_iterations = src.maximum_iterations;
  required_iterations = src.required_iterations;
  energy_tolerance = src.energy_tolerance;
  equilibrium_tolerance = src.equilibrium_tolerance;
  displacement_tolerance = src.displacement_tolerance;
  force_tolerance = src.force_tolerance;
  reserved = src.reserved;
  pause_analyses = src.pause_analyses;
  use_minimum_relative_step_length = src.use_minimum_relative_step_length;
  use_maximum_relative_step_length = src.use_maximum_relative_step_length;
  use_step_length = src.use_step_length;
  only_top_master_displacement = src.only_top_master_displacement;
  stop_criterion = src.stop_criterion;
  use_best_iteration = src.use_best_iteration;
  step_reduction_allowance = src.step_reduction_allowance;
  failure_force_ratio = src.failure_force_ratio;
  return *this;
}

// Works through operator=, so a field left out there would not be reset either.
void Mv_Analyses_Settings::set_defaults() { *this = Mv_Analyses_Settings(); }

void Mv_Analyses_Settings::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  // The project file version alone decides which fields are present. When storing it is the newest
  // one, so all later fields are written and the branch for the old stop flag is not taken.
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, saved_step_frequency);
  // The stored number is read only to keep the place in the archive; after loading the frequency
  // is 1 whatever the file held.
  if (!storing) saved_step_frequency = 1;
  serialize_value(ar, maximum_steps);
  serialize_value(ar, maximum_iterations);
  serialize_value(ar, required_iterations);
  serialize_value(ar, equilibrium_tolerance);
  serialize_value(ar, displacement_tolerance);
  if (v > 1) serialize_value(ar, pause_analyses);
  if (v > 5) {
    serialize_value(ar, energy_tolerance);
    serialize_value(ar, force_tolerance);
    serialize_value(ar, reserved);
  }
  if (v > 59) serialize_value(ar, failure_force_ratio);
  if (v > 80) {
    serialize_value(ar, use_step_length);
    serialize_value(ar, use_minimum_relative_step_length);
    serialize_value(ar, use_maximum_relative_step_length);
  }
  if (v > 81) serialize_value(ar, only_top_master_displacement);
  // Versions 84 to 98 take the second branch and versions up to 83 neither; both leave
  // use_best_iteration as it was.
  if (v > 98) {
    serialize_value(ar, stop_criterion);
    serialize_value(ar, use_best_iteration);
  } else if (v > 83) {
    // These files kept one stop flag in place of the three later fields.
    int32_t stop = 0;
    ar >> stop;
    stop_criterion = stop != 0 ? STOP_ULS : STOP_ULS_AND_DLS;
  }
  if (v > 100) serialize_value(ar, step_reduction_allowance);
}

// The arguments follow the text, not the members: the equilibrium tolerance becomes the residual
// error, the force tolerance the absolute one. With %f, 0.0001 is written as 0.000100.
CString Mv_Analyses_Settings::get_error_limits_text() const {
  CString text;
  text.Format(
      "\nSET Static ; \n              SET Energy Error %f ; \n              SET Displacement error %f ; \n"
      "              SET Residual error %f ; \n              SET Absolute Residual Error %f ; \n"
      "              SET Iteration Limit %i ; ",
      energy_tolerance, displacement_tolerance, equilibrium_tolerance, force_tolerance, maximum_iterations);
  return text;
}

CString Mv_Analyses_Settings::get_arc_length_text() const {
  CString text;
  text.Format(
      "\nSET Arc-Length Crisfield Load_displacement_ratio 0.\n REFERENCE_NUMBER_OF_ITERATIONS %i\n"
      "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2 ; ",
      required_iterations);
  return text;
}

CString Mv_Analyses_Settings::get_best_iteration_text() const {
  return use_best_iteration != 0 ? CString("\nSET USE_BEST_ITERATION_FOR_CRITERION 2 3 4\n") : CString();
}

CString Mv_Analyses_Settings::get_stop_criterion_text() const {
  // The flag runs opposite to the enum value: 0 is written as 1 and 1 as 0. STOP_FAILURE uses a
  // different flag.
  switch (stop_criterion) {
    case STOP_ULS_AND_DLS:
      return "\nPO_STOP_IF_ULS_AND_DLS_FLAG 1";
    case STOP_ULS:
      return "\nPO_STOP_IF_ULS_AND_DLS_FLAG 0";
    case STOP_FAILURE:
      return "\nPO_STOP_ONLY_IF_UNSTABLE_FLAG 1";
    default:
      return CString();
  }
}

CString Mv_Analyses_Settings::get_failure_force_ratio_text() const {
  CString text;
  text.Format("\nEXT_P_F %g", failure_force_ratio);
  return text;
}

CString Mv_Analyses_Settings::get_step_reduction_text() const {
  return step_reduction_allowance != 0
             ? CString("\nSET STEP_LOAD_REDUCTION_ALLOWANCE 2\n\nSET REDUCE_STEP_LOAD_COEFF 0.5\n")
             : CString();
}

// ---------------------------------------------------------------------------------
// Mv_PushOver_Parameters

void Mv_PushOver_Parameters::Serialize(CArchive& ar) {
  serialize_value(ar, displacement_factor);
  serialize_value(ar, force_factor);
  serialize_value(ar, normalised_mass);
  serialize_value(ar, total_mass);
  serialize_value(ar, damping_factor);
}

// ---------------------------------------------------------------------------------
// Mv_Analysis_Information

Mv_Analysis_Information& Mv_Analysis_Information::operator=(const Mv_Analysis_Information& src) {
  if (&src == this) return *this;
  ZKObject::operator=(src);
  load_pattern = src.load_pattern;
  direction = src.direction;
  eccentricity = src.eccentricity;
  kind = src.kind;
  selected = src.selected;
  is_static = src.is_static;
  pushover_parameters = src.pushover_parameters;
  return *this;
}

void Mv_Analysis_Information::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool storing = ar.IsStoring();
  // Two numbers gate this record: the class schema decides on selected and is_static, the project
  // file version on the old kind numbers and the pushover parameters.
  const int schema = storing ? static_cast<int>(GetThisClass()->m_wSchema) : mv_read_schema(GetThisClass());
  const int32_t v = mv_gate_version(ar);
  serialize_value(ar, kind);
  serialize_value(ar, load_pattern);
  serialize_value(ar, direction);
  serialize_value(ar, eccentricity);
  if (schema >= 3) {
    serialize_value(ar, selected);
    serialize_value(ar, is_static);
  } else {
    selected = 1;
    is_static = 0;
  }
  // Only kind used other numbers in these files; 30334, for example, becomes 3. The pushover
  // parameters start at version 90, so nothing is left to read.
  if (!storing && v < 15) {
    kind = mv_translate_old_analysis_kind(kind);
    return;
  }
  if (v >= 90) pushover_parameters.Serialize(ar);
}
