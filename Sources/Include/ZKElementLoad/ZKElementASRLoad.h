// The alkali-silica reaction load: per element, the reaction extent xi follows Larive's
// kinetic law (Arrhenius times tau_c, tau_l) over the element's temperature history; its
// increment becomes an expansive strain shared among the principal directions of the
// current stress, handed to the element as an initial strain, and the loss of Young's
// modulus optionally as initial strains or stresses. The element keeps its extent and
// the reduction factors of E, ft, fc and Gf in its "ASR" record (ten reals).
//
//   LOAD ASR <element-load keywords> LOCAL U_C u U_L u TAU_C_0 t TAU_L_0 t THETA_0 T
//        SAND_MASS m REQUIRED_ALKALI_PER_REACTIVE_SILICA r PROPORTION_REACTIVE_SILICA s
//        PROPORTION_REACTIVE_PARTICLES_IN_SAND p [ASR_]MEASSURED_ASR_STRAIN e
//        THRESHOLD_ALKALI_IN_CONCRETE a TOTAL_ALKALI_IN_MORTAR a S_L s S_U s EPS_CR e
//        EPS_U e BETA_E b BETA_FT b BETA_FC b BETA_GF b H_MIN h H_AVER|H_AVER_OFFSET h
//        BETA_SHAPE_FACTOR b MAX_NUMBER_OF_ITERS n STEP_TIME_INCR t T_AVER_OFFSET T
//        TIME_FNC_ID f [ASR_]MODE word ...
#pragma once

#include <cstdint>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKElement;

inline constexpr const char* ZK_ASR_LOAD_KEYWORDS[] = {
    "U_C",
    "U_L",
    "TAU_C_0",
    "TAU_L_0",
    "THETA_0",
    "SAND_MASS",
    "REQUIRED_ALKALI_PER_REACTIVE_SILICA",
    "PROPORTION_REACTIVE_SILICA",
    "PROPORTION_REACTIVE_PARTICLES_IN_SAND",
    "ASR_MEASSURED_ASR_STRAIN",
    "MEASSURED_ASR_STRAIN",
    "THRESHOLD_ALKALI_IN_CONCRETE",
    "TOTAL_ALKALI_IN_MORTAR",
    "S_L",
    "S_U",
    "EPS_CR",
    "EPS_U",
    "BETA_E",
    "BETA_FT",
    "BETA_FC",
    "BETA_GF",
    "H_MIN",
    "H_AVER",
    "H_AVER_OFFSET",
    "BETA_SHAPE_FACTOR",
    "MAX_NUMBER_OF_ITERS",
    "STEP_TIME_INCR",
    "T_AVER_OFFSET",
    "TIME_FNC_ID",
    "MODE",
    "ASR_MODE"};
inline constexpr const char* ZK_ASR_MODE_KEYWORDS[] = {
    "APPLY_NOTHING",      "APPLY_INIT_STRAINS",  "APPLY_INIT_STRESSES", "APPLY_INIT_STRESSES_INDIRECT",
    "APPLY_INIT_STRESSES_DIRECT", "APPLY_REDUCTION_E", "APPLY_REDUCTION_FT", "APPLY_REDUCTION_FC",
    "APPLY_REDUCTION_GF", "APPLY_REDUCTION_ALL", "APPLY_ALL"};

// Bits of ZKElementASRLoad::mode.
enum : int32_t {
  ZK_ASR_APPLY_INIT_STRAINS = 1,
  ZK_ASR_APPLY_STRESSES_DIRECT = 2,
  ZK_ASR_APPLY_STRESSES_INDIRECT = 4,
  ZK_ASR_APPLY_REDUCTION_E = 8,
  ZK_ASR_APPLY_REDUCTION_FT = 16,
  ZK_ASR_APPLY_REDUCTION_GF = 32,
  ZK_ASR_APPLY_REDUCTION_FC = 64,
  ZK_ASR_APPLY_ALL = 125
};

// Name and length of the element's record; its positions (1-based).
inline constexpr const char* ZK_ASR_RECORD_NAME = "ASR";
inline constexpr int ZK_ASR_RECORD_SIZE = 10;
enum {
  ZK_ASR_KSI = 1,
  ZK_ASR_PREV_E = 2,
  ZK_ASR_CUR_E = 3,
  ZK_ASR_PREV_FT = 4,
  ZK_ASR_CUR_FT = 5,
  ZK_ASR_PREV_FC = 6,
  ZK_ASR_CUR_FC = 7,
  ZK_ASR_PREV_GF = 8,
  ZK_ASR_CUR_GF = 9,
  ZK_ASR_AVER_EPS_V = 10
};

// The element's "ASR" record, created with the factors 1 and the rest 0. It lives in
// the element's own list, which lasts over the analysis and is archived: the element's
// list of step objects, where the material looks for the factors, is emptied at every
// step and gets a copy (zk_share_ASR_record).
AB_UM<double, double>* zk_element_ASR_record(ZKElement& element);
void zk_share_ASR_record(ZKElement& element, const AB_UM<double, double>& record);

// Temperatures are kept in kelvin, times in days, the rest in the model's units. The
// strain rows (ip_values of the base) and the stress rows of init_stress_load are
// scratch of the element being processed.
class ZKElementASRLoad : public ZKElementInitialStrainLoad {
  ZK_DECLARE_OBJECT(ZKElementASRLoad, ZKElementInitialStrainLoad)

 public:
  double U_C = 5400.0;
  double U_L = 9400.0;
  double tau_c_0 = 80.0;
  double tau_l_0 = 145.0;
  double theta_0 = 311.15;
  double sand_mass = 1613.4;
  double required_alkali = 0.154;
  double reactive_silica = 0.218;
  double reactive_particles = 0.3;
  double measured_strain = 1e-6;
  double threshold_alkali = 3.7;
  double total_alkali = 6.2;
  double S_L = -0.3;
  double S_U = -10.0;
  double eps_cr = 6.81e-5;
  double eps_u = 0.0067;
  double beta_E = 0.1;
  double beta_ft = 0.6;
  double beta_fc = 0.75;
  double beta_Gf = 0.6;
  double H_min = 0.75;
  double H_aver_offset = 0.0;
  double beta_shape = -2.0;
  int32_t max_iters = 20;
  double step_time_incr = 30.0;
  double T_aver_offset = 0.0;
  SId<int, int, ZKFunction> time_fnc_id;
  ZKElementInitialStressLoad init_stress_load;
  double tolerance = 1e-5;  // not archived, not copied
  int32_t mode = ZK_ASR_APPLY_ALL;

  // The defaults with units in the current model's units.
  ZKElementASRLoad();
  ZKElementASRLoad(const ZKElementASRLoad& src);
  ~ZKElementASRLoad() override = default;
  ZKElementASRLoad& operator=(const ZKElementASRLoad& src);

  void Serialize(CArchive& ar) override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return ZKElementInitialStrainLoad::number_of_items() + 16; }
  int read() override;
  int is_incremental() override { return 0; }
  int apply_lc_multip() override { return 0; }
  using ZKElementInitialStrainLoad::assemble_rhs_bc;

  // The step of the load: every element it names advances and receives the strains.
  void assemble_rhs_bc(double lc_coeff, int fixed);
  // 1 done, 0 the reaction extent did not converge (the record is then unchanged).
  int execute_ASR_time_step(ZKElement* element);
  // Backward Euler over dt from ksi_n at tau_c and theta; 1 converged, 0 not.
  int solve_ksi_n1(double ksi_n, double dt, double tau_c, double theta, double& ksi_n1);

  double lambda_fnc(double theta, double ksi) const;
  double tau_c_fnc_(double theta) const;
  double tau_l_fnc_(double theta) const;
  double gamma_c_fnc(double s1, double s2, double s3, double f_c) const;
  double gamma_t_fnc() const { return 1.0; }
  double f_m_fnc(double h) const;
  double eps_cal_inf_fnc() const;
  double weight_factor(double sigma) const;
  void damage_EfG(double ksi, double& f_E, double& f_t, double& f_c, double& f_G) const;
};

// "ASR_KSI" at "ELEMENTS": a copy of the element's "ASR" record.
class ZKData_ASR_KSI : public ZKElemDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ASR_KSI, ZKElemDataAttr)

 public:
  AB_UM<double, double> values;

  ZKData_ASR_KSI() : ZKElemDataAttr("ASR_KSI", 0, 0, 0, 1) {}
  ZKData_ASR_KSI(const ZKData_ASR_KSI& src) = default;
  ~ZKData_ASR_KSI() override = default;
  ZKData_ASR_KSI& operator=(const ZKData_ASR_KSI& src) = default;

  CString description() const override { return "ASR data"; }
  CString item_label(int item) const override;
  CString item_units(int) const override { return "None"; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  // Keys: group, element.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
