// The microplane family with creep and shrinkage: MAT, SVK, SVKT, M4, M4R and M4RC, each
// derived from the one before, the creep records B3 and B3T, the shrinkage record SHR3,
// the state ZKM4State and the per-thread work record M4Data. The chain computes in metre,
// MPa (kPa at its parameters), day and degree Celsius; values are converted from the
// model's units where they enter and back where they leave.
//
//   MATERIAL ... TYPE "M4" E 32173 MU 0.18 NPLANE 28 K1 0.000165 ...
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKTimeTempHumid.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"

class SVK;

// Fatal errors of the stand-alone microplane solver and its progress texts.
[[noreturn]] void errfem(int kind, int n);
void message(int kind, int n);
[[noreturn]] void creep_fatal_error(const char* text);

// Readers of the library's positional block input: each skips words up to one that is
// exactly "::" and then reads its number(s) (arrays from index 1).
void getanum(int& v);
void getanum(unsigned& v);
void getanum(double& v);
void get2num(int& a, int& b);
void get2num(double& a, double& b);
void getnums(int* p, int n);
void getnums(double* p, int n);
void getchars(char* p, int n);
void setZerov(int n, int* p);
void setZerov(int n, double* p);
// Scientific notation of precision p on the current output stream.
void outfileformat(int p);

// Microplane integration rules (hemisphere direction tables of 21, 28, 37, 61 rows).
class MPIntegData {
 public:
  virtual ~MPIntegData() = default;
  // Row i, column j (1-based); column 4 is the weight.
  virtual const double& direction_value(int i, int j) const = 0;
  virtual int number_of_directions() const = 0;
};
#define ZK_MP_RULE(n)                                           \
  class MPIntegData##n : public MPIntegData {                   \
   public:                                                      \
    const double& direction_value(int i, int j) const override; \
    int number_of_directions() const override { return n; }     \
  };
ZK_MP_RULE(21)
ZK_MP_RULE(28)
ZK_MP_RULE(37)
ZK_MP_RULE(61)
#undef ZK_MP_RULE
// The rule that a requested number of microplanes selects.
std::unique_ptr<MPIntegData> mp_integ_rule_for(int np);

// Shrinkage model record of M4.
class SHR3 : public ZKObject {
  ZK_DECLARE_OBJECT(SHR3, ZKObject)

 public:
  char active = 0;
  double ES0 = 0.00377, E28 = 32000.0, FC = 39.42, TSH = 28.0, VA = 0.8;

  SHR3() = default;
  SHR3(double es0, double e28, double fc, double tsh, double va) : ES0(es0), E28(e28), FC(fc), TSH(tsh), VA(va) {}
  SHR3(const SHR3& src) = default;
  ~SHR3() override = default;
  SHR3& operator=(const SHR3& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const { return "Bazant-Li Microplane Material version SHR3"; }
  int type_of_items() const { return 5; }
  unsigned int data_format() const { return 1; }
  int number_of_items() const { return 4; }
  CString item_label(int item) const;
  int item_type(int item) const { return item >= 1 && item <= 4 ? 5 : 0; }
  CString item_units(int item) const;
  void* item_ptr(int item) const;

  virtual double shrinkage_strain(double temperature, double humidity, double days) const;
  virtual int set_parameter(const CString& name, double value, const SVK& units);
  virtual int get_parameter(const CString& name, double& value) const;
  void prepare_material();
  void read_shrinkage_block();
};

// Creep model record of M4RC (time in days, stresses in MPa).
class B3 : public ZKObject {
  ZK_DECLARE_OBJECT(B3, ZKObject)

 public:
  int32_t Chain = 14;
  double CDegr = 0.04, Lambd = 1.0, VPow = 0.5, Tau = 1e-6, C = 1e-8, C1 = 4.0;
  double Q[4] = {-1.0, -1.0, -1.0, -1.0};
  double WC = 0.4, CC = 100.0, AC = 7.0, Humd0 = 0.94, Temp0 = 25.0, Time0 = 28.0;
  // Derived by prepare_material, and the quantities of the step computed last.
  double alpha = 0.0, k = 0.0, s0 = 0.0;
  double psi = 1.0, inv_beta_E = 1.0, beta_f09 = 1.0, dte = 0.0, v_new = 0.0, eta_new = 0.0, rate_shift = 0.0;
  double deps2 = 0.0, E2 = 0.0;
  // Chain vectors of N rows (1-based) and the chain moduli A_0 ... A_N.
  std::vector<double> dy, lam, tau, A;
  // Supplied by the caller for each computation, never owned (1-based).
  mutable double* partial = nullptr;
  mutable double* history = nullptr;

  B3();
  B3(double chain, double cdegr, double lambd, double vpow, double tau1, double c0, double c1, double q1, double q2,
     double q3, double q4, double wc, double cc, double ac, double humd0, double temp0, double time0);
  B3(const B3& src) = default;
  ~B3() override = default;
  B3& operator=(const B3& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const { return "Bazant-Li Microplane Material version B3"; }
  int type_of_items() const { return 7; }
  unsigned int data_format() const { return 1; }
  int number_of_items() const { return 17; }
  CString item_label(int item) const;
  int item_type(int item) const;
  CString item_units(int item) const;
  void* item_ptr(int item) const;

  double q(int i) const { return Q[i - 1]; }
  virtual double init_chain(double* hist, double scale, int flag);
  virtual void scale_compliances(double scale);
  virtual void build_relaxation_spectrum();
  virtual double creep_log(double t) const;
  virtual double inverse_creep_log(double t) const;
  virtual double chain_relaxation(double t) const;
  virtual double equivalent_time_increment(double dt, double dT, double dh) const;
  virtual double flow_time_factor(double x, double y) const;
  virtual double microprestress_time_factor(double x, double y) const;
  virtual double update_modulus_factor();
  virtual double update_strength_factor();
  virtual double solidified_volume(double t) const;
  virtual double viscosity_increment(double s, double dt, double dT, double dh) const;
  virtual double update_viscosity(double eta_old, double dt, double dT, double dh) const;
  virtual void reduced_time_increments(double dte);
  virtual void chain_lambdas();
  virtual double chain_modulus();
  virtual void chain_strain_increment();
  virtual double creep_log_d2(double t) const;
  virtual double step_compliance(double v_bar, double dte) const;
  virtual double inelastic_strain_increment(double v_bar, double sigma, double dte, double eta_bar) const;
  virtual void commit_step(double dsigma, double dT, double dh);
  virtual void update_chain_stresses(double dsigma);
  virtual void advance_history(double* next, const double* old, double dt, double dT, double dh) const;
  virtual double init_history(double* hist) const;
  virtual void reset_rate_shift() { rate_shift = 0.0; }
  virtual double strain_increment_non_aging(double dt, double dsigma, double* sigma_i, double* hist);
  virtual double strain_increment(double dt, double dsigma, double* sigma_i, double* hist, double sigma, double dT,
                                  double dh);
  virtual double stress_increment_advanced(double deps, double* sigma_i, double* old_hist, const double* new_hist,
                                           double sigma);
  virtual double stress_increment(double dt, double deps, double* sigma_i, double* hist, double sigma, double dT,
                                  double dh);
  virtual double compliance_rate(double t_load, double t) const;
  virtual double compliance(double t_load, double t) const;
  virtual double spectrum_value(double tau_value) const;
  virtual void calibrate_spectrum();
  virtual double creep_log_d1(double t) const;
  virtual double creep_log_d3(double t) const;
  virtual double inverse_creep_log_d3(double t) const;
  virtual int set_parameter(const CString& name, double value, const SVK& units);
  virtual int get_parameter(const CString& name, double& value) const;

  void prepare_material(double modulus, double strength);
  void read_creep_block();
  void composition_compliances(double modulus, double strength, double wc, double ac, double cement);

 protected:
  // The step shared by strain_increment and stress_increment: c and e of dε = e + c·dσ.
  void step_terms(double dt, double sigma, double dT, double dh, double& c, double& e);
};

class B3T : public B3 {
  ZK_DECLARE_OBJECT(B3T, B3)

 public:
  int32_t lowered = 0;

  B3T() = default;
  using B3::B3;
  B3T(const B3T& src) = default;
  ~B3T() override = default;
  B3T& operator=(const B3T& src) = default;

  void Serialize(CArchive& ar) override;
  void reduced_time_increments(double dte) override;
  void reset_rate_shift() override { rate_shift = 0.0; }
  virtual void update_temperature_factors(double* hist, double dT);
  void copy_material_parameters(const B3T& master);
};

// Temperature factors of modulus and strength (θ in °C).
double modulus_temperature_factor(double theta);
double strength_temperature_factor(double theta);
double saturation_vapour_pressure(double theta);

class ZKM4State : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(ZKM4State, base_state)

 public:
  int32_t stress_pos = 0, strain_pos = 0, internal_pos = 0;

  ZKM4State();
  ZKM4State(const ZKM4State& src) = default;
  ~ZKM4State() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKM4State& operator=(const ZKM4State& src);

  RCVD& vhsp() { return *static_cast<RCVD*>(get_data(stress_pos)); }
  RCVD& vhep() { return *static_cast<RCVD*>(get_data(strain_pos)); }
  RCVD& vhip() { return *static_cast<RCVD*>(get_data(internal_pos)); }
  double& vhsp(int i) { return vhsp()(i); }
  double& vhep(int i) { return vhep()(i); }
  double& vhip(int i) { return vhip()(i); }
};

// The values of one M4 update: the scalar work values, the per-microplane arrays and
// the rate values; every update runs on the calling thread's copy.
struct M4Step {
  // Boundary scale, shift and peak; microplane moduli; current moduli; boundaries.
  double scale = 0.0, shift = 0.0, peak = 0.0, EV = 0.0, ED = 0.0, ET = 0.0, EVc = 0.0, EDc = 0.0, ETc = 0.0;
  double sV_lo = 0.0, sV_up = 0.0, sD_lo = 0.0, sD_up = 0.0, sN_b = 0.0, sT_b = 0.0;
  double sV_old = 0.0, sV = 0.0, sD_old = 0.0, sN_old = 0.0, sT_old = 0.0;
  double eV_old = 0.0, deV = 0.0, eV = 0.0, eD_old = 0.0, deD = 0.0, eD = 0.0, eN = 0.0, eT_old = 0.0, deT = 0.0;
  // Young's modulus of the update (MPa) and the step's strain increment (model order).
  double e_mod = 0.0;
  // Temperature (°C) and humidity at the end of the step with their increments; time (s).
  double temp = 25.0, dtemp = 0.0, hum = 0.5, dhum = 0.0, time_s = 0.0;
  double deps[7] = {};
  double sigma[7] = {};
  // Per microplane, 1-based.
  std::vector<double> sD, sN, sL, sM, eN_old, deN, eL_old, deL, eM_old, deM;
  // Rate effect: time increment (s), reference rate at T, rate functions.
  double dt = 0.0, C_T = 0.0, R_ND = 0.0, R_T = 0.0;
  // Creep: last creep stress increments and the end-of-step history block.
  double dsV_creep = 0.0, dsD_creep = 0.0, dsT_creep = 0.0;
  double new_history[8] = {};

  void size(int np);
};

// The work record of the M4 computation of one thread (slot 332).
class M4Data : public ZKObject {
 public:
  static constexpr int kSlot = 332;
  double psi = 1.0, myui = 1.0, eta_v = 1.0, eta_d = 1.0, eta_n = 1.0;
  std::vector<double> c;  // c[0] = 0, c1 ... c22
  RCVD strain_history, stress_history, creep_history;
  M4Step step;
  std::vector<B3T> creep_objects;  // the thread's copies of the creep objects, 1-based
  ZKM4State* state = nullptr;      // the point being updated

  M4Data();
};

// Base of the chain: what every model of the family carries for one step.
class MAT : public ZKMicroplaneElastic {
  ZK_DECLARE_OBJECT(MAT, ZKMicroplaneElastic)

 public:
  int32_t nhist = 0, ncreep = 0;
  double t = 0.0, T = 0.0, dT = 0.0, h = 0.0, dh = 0.0, spare1 = 0.0, spare2 = 0.0, deps_free = 0.0, spare3 = 0.0;
  RCV deps = RCV(6), second = RCV(6);

  MAT() : ZKMicroplaneElastic(0) {}
  MAT(const MAT& src) : ZKMicroplaneElastic(src) { copy_mat(src); }
  ~MAT() override = default;
  virtual MAT& operator=(const MAT& src) {
    if (this != &src) {
      ZKMicroplaneElastic::operator=(src);
      copy_mat(src);
    }
    return *this;
  }
  void Serialize(CArchive& ar) override;
  int read() override;
  virtual void set_material(M4Data&) {}
  virtual void input_material() {}
  virtual void calD(int, double**) {}
  virtual void testM(int, int*, int*, int (*)[7], double (*)[10], double, double, double, double, double) {}

 private:
  void copy_mat(const MAT& src);
};

// Elastic constants and the unit conversions of the chain.
class SVK : public MAT {
  ZK_DECLARE_OBJECT(SVK, MAT)

 public:
  struct Unit {
    CString name;
    int index = 0;
  };
  Unit units[6];  // force, length, temperature, mass, time, stress

  SVK();
  SVK(double e, double nu, double density);
  SVK(const SVK& src) : MAT(src) { copy_units(src); }
  ~SVK() override = default;
  virtual SVK& operator=(const SVK& src) {
    if (this != &src) {
      MAT::operator=(src);
      copy_units(src);
    }
    return *this;
  }
  void Serialize(CArchive& ar) override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void calD(int state, double** D) override;
  void input_material() override;

  static double length_to_m(double x);
  static double length_from_m(double x);
  static double stress_to_kPa(double x);
  static double stress_from_kPa(double x);
  static double time_to_day(double x);
  static double time_from_day(double x);
  static double temperature_to_C(double x);
  static double temperature_from_C(double x);
  static double density_to_kgm3(double x);
  static double density_from_kgm3(double x);

 protected:
  void copy_units(const SVK& src);
  void take_model_units();
};

// Thermal expansion.
class SVKT : public SVK {
  ZK_DECLARE_OBJECT(SVKT, SVK)

 public:
  SVKT();
  SVKT(double a, double e, double nu, double density) : SVK(e, nu, density) { alpha = a; }
  SVKT(const SVKT& src) = default;
  ~SVKT() override = default;
  virtual SVKT& operator=(const SVKT& src) {
    SVK::operator=(src);
    return *this;
  }
  void Serialize(CArchive& ar) override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void input_material() override;
  virtual double calthd() const { return alpha * dT; }
  virtual void condeP(int) {}
  virtual double calhus() const { return 0.0; }
};

class M4 : public SVKT {
  ZK_DECLARE_OBJECT(M4, SVKT)

 public:
  static constexpr int kStateSlot = 331;

  int32_t NP = 28;
  double K1 = 0.000165, K2 = 160.0, K3 = 6.4, K4 = 450.0;
  // The boundary and modulus parameters of the update; they go into the work record
  // of whichever thread computes.
  double PSI = 1.0, MY_U1 = 1.0, ETA_V = 1.0, ETA_D = 1.0, ETA_N = 1.0;
  SHR3 shrinkage;
  std::shared_ptr<const MPIntegData> rule;
  std::vector<double> w6;                         // 1-based
  std::vector<std::array<double, 7>> Nm, Mm, Lm;  // rows 1-based, columns 1 ... 6
  M4Step own;                                     // the values of the last update on the material itself
  std::vector<int> control = std::vector<int>(6, 0);
  // The stand-alone driver: total strain, strain and stress at the start of the substep,
  // stress, residual and correction, the elastic matrix and its modified inverse.
  RCV x = RCV(6), x0 = RCV(6), sig_prev = RCV(6), sig = RCV(6), residual = RCV(6), correction = RCV(6);
  RM Dm = RM(6, 6), Km = RM(6, 6);

  M4();
  M4(int ideal, double density, double e, double nu, double a, int np, double k1, double k2, double k3, double k4,
     double s1, double s2, double s3, double s4);
  M4(const M4& src);
  ~M4() override = default;
  M4& operator=(const M4& src);
  MAT& operator=(const MAT& src) override;

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Bazant-Li Microplane Material version M4"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return m4_items(); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  // The history of the model's record of this material when that record keeps one.
  ZKTimeTempHumidHistory* climate_history(ZKFEModel& model) const;
  void calD(int state, double** D) override;
  double calhus() const override;
  void set_material(M4Data& W) override;

  // The update (W the computing thread's record, its step the work values).
  virtual void macrostr(M4Data& W) const;
  virtual void calwtrans();
  virtual void mplane(M4Data& W, double dt) const;
  virtual void calbM(M4Data& W) const;
  virtual void preVoldata(M4Data& W) const;
  virtual void preeNTn1(M4Data& W) const;
  virtual double volstr(M4Data& W) const;
  virtual void allnorstr(M4Data& W) const;
  virtual void allshestr(M4Data& W) const;
  virtual void savehistory(M4Data& W) const;
  virtual double devstr(M4Data& W, int object) const;
  virtual double norstr(int i, M4Data& W) const;
  virtual double avrsNn(M4Data& W) const;
  virtual double shestr(M4Data& W, int i, int object) const;
  double calse(double x, double eta, M4Data& W) const;
  // The shear trial t held to the boundary b: min(|t|, |b|) with the sign of t (t = 0 gives -0).
  static double shear_within(double t, double b);
  virtual double calVbn(M4Data& W) const;
  virtual double calVbp(M4Data& W) const;
  virtual double calDbn(M4Data& W) const;
  virtual double calDbp(M4Data& W) const;
  virtual double calNb(M4Data& W) const;
  virtual double calsb(int i, M4Data& W) const;
  virtual double calEV(M4Data& W) const;
  virtual double calED(M4Data& W) const;
  virtual double calET(M4Data& W) const;
  virtual double calEVU(M4Data& W) const;
  virtual double calEDU(M4Data& W) const;
  virtual double calETU(M4Data& W) const;
  void testM(int n_steps, int* n_sub, int* n_print, int (*flags)[7], double (*values)[10], double t0, double h0,
             double T0, double a, double b) override;
  virtual int solver3(RCV& x, double dt, M4Data& W);
  virtual void matBCinK(int k, int mode);
  virtual void matBCinse(double* v, double value, int k) { v[k] = value; }
  void input_material() override;
  virtual void inittest() { control.assign(6, 0); }
  virtual void cleartest() {}
  virtual double chnk1(double a, double b) { return a / b; }
  void initspace(M4Data& W);
  // Hands the material's update parameters to a work record.
  void load_record(M4Data& W) const;
  // The work record made ready for an update with Young's modulus e_MPa.
  void prepare_record(M4Data& W, double e_MPa) const;

  // The calling thread's work record.
  static M4Data& work_record();

 protected:
  int m4_items() const { return SVKT::number_of_items() + 10 + shrinkage.number_of_items(); }
  // Creep hooks of M4RC around the shared update.
  virtual void before_update(M4Data&, ZKM4State*) const {}
  // Between the shear stresses and the saved histories of an update.
  virtual void after_shear(M4Data&) const {}
  void copy_m4(const M4& src);
};

class M4R : public M4 {
  ZK_DECLARE_OBJECT(M4R, M4)

 public:
  double T0r = 25.0, Qr = 1000.0, Cr0 = 0.000001, Cr2 = 0.0085;
  double C_T = 0.0, R_ND = 0.0, R_T = 0.0;

  M4R() = default;
  M4R(double qr, double cr0, double cr2, double t0r, int ideal, double density, double e, double nu, double a, int np,
      double k1, double k2, double k3, double k4, double s1, double s2, double s3, double s4);
  M4R(const M4R& src) = default;
  ~M4R() override = default;
  M4R& operator=(const M4R& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Bazant-Li Microplane Material version M4R"; }
  int number_of_items() const override { return m4_items() + 4; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int set_parameter(const CString& name, double& value) override;

  void input_material() override;
  void mplane(M4Data& W, double dt) const override;
  virtual void calrate(M4Data& W) const;
  virtual double calR(double x) const;
  double calDbn(M4Data& W) const override;
  double calDbp(M4Data& W) const override;
  double calNb(M4Data& W) const override;
  double calsb(int i, M4Data& W) const override;

 protected:
  double rate_factor(const M4Data& W) const;
};

class M4RC : public M4R {
  ZK_DECLARE_OBJECT(M4RC, M4R)

 public:
  // The chains of the creep objects are set up once, by the first update, and only
  // read afterwards.
  mutable int32_t initialised = 0;
  int32_t n_chain = 0, n_obj = 0;
  B3T creep;                         // the master as read and set by parameters
  mutable std::vector<B3T> objects;  // 1-based; object 1 is the prepared master

  M4RC() = default;
  M4RC(const M4RC& src) = default;
  ~M4RC() override = default;
  M4RC& operator=(const M4RC& src) = default;

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Bazant-Li Microplane Material version M4RC"; }
  int number_of_items() const override { return m4_items() + 4 + creep.number_of_items(); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void set_material(M4Data& W) override;
  void input_material() override;

  void mplane(M4Data& W, double dt) const override;
  double volstr(M4Data& W) const override;
  double devstr(M4Data& W, int object) const override;
  double shestr(M4Data& W, int i, int object) const override;
  virtual void prevhc(M4Data& W, double dt) const;
  virtual void spstress(M4Data& W) const;
  virtual void updvhi(M4Data& W) const;

 protected:
  void before_update(M4Data& W, ZKM4State* state) const override;
  void after_shear(M4Data& W) const override { updvhi(W); }
  double* slice(M4Data& W, int k) const { return &W.creep_history(1) + (k - 1) * n_chain - 1; }
  double* block(M4Data& W) const { return &W.creep_history(1) + n_chain * n_obj - 1; }
  // Sets the chains of the creep objects up once, for the first point.
  void init_chains(const M4Step& step) const;
};
