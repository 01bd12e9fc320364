// The analysis records of the project: the general project information (whose version
// is the project-file version that gates every later record of a file), the enabled
// analyses, the numerical settings shared by all analyses, and one record per analysis
// of the analysis list with its pushover parameters.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKObject.h"

// The version every project file is written with; projects below the results version
// lose their mesh and results on loading.
inline constexpr int32_t MV_PROJECT_FILE_VERSION = 119;
inline constexpr int32_t MV_RESULTS_VERSION = 118;

// Analysis kinds of the analysis list.
enum Mv_AnalysisKind : int32_t {
  MV_ANALYSIS_XPOS_EXCPOS_UNI = 1,
  MV_ANALYSIS_XPOS_EXCPOS_TRI,
  MV_ANALYSIS_XPOS_EXCNEG_UNI,
  MV_ANALYSIS_XPOS_EXCNEG_TRI,
  MV_ANALYSIS_XNEG_EXCPOS_UNI,
  MV_ANALYSIS_XNEG_EXCPOS_TRI,
  MV_ANALYSIS_XNEG_EXCNEG_UNI,
  MV_ANALYSIS_XNEG_EXCNEG_TRI,
  MV_ANALYSIS_YPOS_EXCPOS_UNI,
  MV_ANALYSIS_YPOS_EXCPOS_TRI,
  MV_ANALYSIS_YPOS_EXCNEG_UNI,
  MV_ANALYSIS_YPOS_EXCNEG_TRI,
  MV_ANALYSIS_YNEG_EXCPOS_UNI,
  MV_ANALYSIS_YNEG_EXCPOS_TRI,
  MV_ANALYSIS_YNEG_EXCNEG_UNI,
  MV_ANALYSIS_YNEG_EXCNEG_TRI,
  MV_ANALYSIS_STATIC
};

// One row of the analysis-kind table: its key, direction, eccentricity, load pattern
// and the string id of its display name.
struct Mv_AnalysisKindInfo {
  int32_t kind;
  const char* key;
  int32_t direction;
  int32_t eccentricity;
  int32_t load_pattern;
  int32_t name_id;
};
// The seventeen kinds in kind order.
extern const Mv_AnalysisKindInfo MV_ANALYSIS_KINDS[17];
// The kind of a key, -1 for any other key.
int get_analysis_kind(const char* key);
// The kinds of files older than version 15 (30332..30347) as kinds 1..16; others stay.
int32_t mv_translate_old_analysis_kind(int32_t kind);

// General project information; its version is the project-file version v.
class Mv_AnalysisGeneralInfo : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_AnalysisGeneralInfo, ZKObject)

 public:
  CString description;  // also the engine input's TASK name
  CString customer;
  CString designer;
  CString company;
  int64_t date = 0;  // seconds since 1970
  int32_t version = MV_PROJECT_FILE_VERSION;
  int32_t results_version = MV_RESULTS_VERSION;  // not stored

  Mv_AnalysisGeneralInfo();
  Mv_AnalysisGeneralInfo(const Mv_AnalysisGeneralInfo& src) = default;
  ~Mv_AnalysisGeneralInfo() override = default;
  Mv_AnalysisGeneralInfo& operator=(const Mv_AnalysisGeneralInfo& src);

  void Serialize(CArchive& ar) override;

  // The engine input's TITLE: customer, designer and company joined by ", ".
  CString get_title() const;
};

// The enabled analyses: for +X, -X, +Y, -Y in turn the flags positive eccentricity,
// negative eccentricity, triangular pattern, uniform pattern; then the static analysis.
class Mv_AnalysisTypes : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_AnalysisTypes, ZKObject)

 public:
  int32_t flags[17] = {};

  Mv_AnalysisTypes() = default;
  Mv_AnalysisTypes(const Mv_AnalysisTypes& src) = default;
  ~Mv_AnalysisTypes() override = default;
  Mv_AnalysisTypes& operator=(const Mv_AnalysisTypes& src);

  void Serialize(CArchive& ar) override;

  // The flags of a new project: +X and +Y with positive eccentricity and triangular pattern.
  void set_new_project_defaults();
  // Whether the pushover analysis of kind 1..16 is enabled: both the eccentricity flag
  // and the pattern flag of its direction are set; kind 17 tests the static flag.
  bool is_enabled(int kind) const;
};

// Numerical settings of all analyses.
class Mv_Analyses_Settings : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Analyses_Settings, ZKObject)

 public:
  // "Stop after" choices.
  enum { STOP_ULS_AND_DLS = 0, STOP_ULS = 1, STOP_FAILURE = 2 };

  int32_t saved_step_frequency = 1;
  int32_t maximum_steps = 2000;
  int32_t maximum_iterations = 60;
  int32_t required_iterations = 40;
  double energy_tolerance = 0.0001;
  double equilibrium_tolerance = 0.01;
  double displacement_tolerance = 0.01;
  double force_tolerance = 0.01;
  int32_t reserved = 0;
  int32_t pause_analyses = 0;
  int32_t use_minimum_relative_step_length = 1;
  int32_t use_maximum_relative_step_length = 1;
  int32_t use_step_length = 0;
  int32_t only_top_master_displacement = 1;
  int32_t stop_criterion = STOP_ULS_AND_DLS;
  int32_t use_best_iteration = 1;
  int32_t step_reduction_allowance = 1;
  double failure_force_ratio = 0.6;

  Mv_Analyses_Settings() = default;
  Mv_Analyses_Settings(const Mv_Analyses_Settings& src) = default;
  ~Mv_Analyses_Settings() override = default;
  Mv_Analyses_Settings& operator=(const Mv_Analyses_Settings& src);

  void Serialize(CArchive& ar) override;

  // "Default values": every field back to its default.
  void set_defaults();

  // ---- the pieces of the engine input that the settings decide ----
  // The error limits and the iteration limit of the solution settings.
  CString get_error_limits_text() const;
  // The arc-length method with the required iterations as its reference number.
  CString get_arc_length_text() const;
  // "Use best iteration": the best-iteration criterion, else empty.
  CString get_best_iteration_text() const;
  // "Stop after": the stop flag of the pushover evaluation, empty for another value.
  CString get_stop_criterion_text() const;
  // "P_f to stop analysis" of the pushover evaluation.
  CString get_failure_force_ratio_text() const;
  // "Use Step Reduction Allowance": the step-load reduction, else empty.
  CString get_step_reduction_text() const;
};

// The pushover parameters of one analysis, computed by the analysis driver.
class Mv_PushOver_Parameters {
 public:
  double displacement_factor = 0.0;  // GAMMA_FACTOR_D
  double force_factor = 0.0;         // GAMMA_FACTOR_F
  double normalised_mass = 0.0;      // MASS_NORM
  double total_mass = 0.0;           // MASS
  double damping_factor = 0.0;       // ETA_FACTOR

  Mv_PushOver_Parameters() = default;
  Mv_PushOver_Parameters(const Mv_PushOver_Parameters&) = default;
  Mv_PushOver_Parameters& operator=(const Mv_PushOver_Parameters&) = default;
  virtual ~Mv_PushOver_Parameters() = default;

  // Five doubles, no schema of their own.
  virtual void Serialize(CArchive& ar);
};

// One analysis of the analysis list.
class Mv_Analysis_Information : public ZKObject {
  ZK_DECLARE_OBJECT(Mv_Analysis_Information, ZKObject)

 public:
  int32_t load_pattern = 2;  // 2 uniform, 1 triangular, 0 static
  int32_t direction = 1;     // 1 +X, -1 -X, 2 +Y, -2 -Y, -3 static
  int32_t eccentricity = 4;  // 4 positive, -4 negative, 0 static
  int32_t kind = -1;
  int32_t selected = 1;  // printed in the protocol
  int32_t is_static = 0;
  Mv_PushOver_Parameters pushover_parameters;

  Mv_Analysis_Information() = default;
  Mv_Analysis_Information(const Mv_Analysis_Information& src) = default;
  ~Mv_Analysis_Information() override = default;
  Mv_Analysis_Information& operator=(const Mv_Analysis_Information& src);

  void Serialize(CArchive& ar) override;
};
