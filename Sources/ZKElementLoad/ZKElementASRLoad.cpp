// ZKElementASRLoad: input, archive, data items and the closed-form parts of the
// alkali-silica reaction model (Larive's kinetics with Arrhenius times, the stress and
// humidity factors, the asymptotic strain of the mix, the reduction factors); the
// "ASR_KSI" result of the elements.
#include "ZKElementLoad/ZKElementASRLoad.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Holds the parameters of the reaction load, reads and archives them, and evaluates the formulas
// that the time step combines. read() stores temperatures in kelvin and times in days, and the
// kinetic functions rely on that. What has happened to an element so far is kept outside the load,
// in a record of reals in the element's internal list: zk_element_ASR_record creates it,
// zk_share_ASR_record publishes a copy, and ZKData_ASR_KSI reads it back as a result. The load
// itself therefore carries input plus the strain and stress buffers of the element being
// processed.
ZK_IMPLEMENT_OBJECT(ZKElementASRLoad, ZKElementInitialStrainLoad, 6)
ZK_IMPLEMENT_OBJECT(ZKData_ASR_KSI, ZKElemDataAttr, 1)

namespace {

// Unit codes for the model's conversion calls. A code has a meaning only together with its
// quantity: kKelvin and kDay are both 1.
constexpr int kKelvin = 1, kCelsius = 0, kDay = 1, kKg = 0, kMetre = 0, kMPa = 2;

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

double read_real(ZKIStream& in) {
  double v = 0.0;
  // NaN and infinity are refused here, so the range checks at the end of read() deal with finite
  // numbers.
  if ((in >> v).fail() || !std::isfinite(v)) syntax_error(in);
  return v;
}

int read_int(ZKIStream& in) {
  int v = 0;
  if ((in >> v).fail()) syntax_error(in);
  return v;
}

CString unit_name(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

// The names are joined without a separator: units named kg and m give "kgm^-3".
CString density_unit() { return unit_name(ZK_UNITS_MASS) + unit_name(ZK_UNITS_LENGTH) + "^-3"; }

// The mode list after MODE: each word changes the bits until a word that is none of them.
int32_t read_mode(ZKIStream& in) {
  constexpr int n = static_cast<int>(std::size(ZK_ASR_MODE_KEYWORDS));
  int32_t mode = 0;
  for (;;) {
    switch (in.read_keyword(n, ZK_ASR_MODE_KEYWORDS)) {
      case 0: mode = 0; break;
      case 1: mode |= ZK_ASR_APPLY_INIT_STRAINS; break;
      case 2:
      // The direct and indirect stress bits exclude each other: setting one clears the other, so
      // the later word wins.
      case 3: mode = (mode & ~ZK_ASR_APPLY_STRESSES_DIRECT) | ZK_ASR_APPLY_STRESSES_INDIRECT; break;
      case 4: mode = (mode & ~ZK_ASR_APPLY_STRESSES_INDIRECT) | ZK_ASR_APPLY_STRESSES_DIRECT; break;
      case 5: mode |= ZK_ASR_APPLY_REDUCTION_E; break;
      case 6: mode |= ZK_ASR_APPLY_REDUCTION_FT; break;
      case 7: mode |= ZK_ASR_APPLY_REDUCTION_FC; break;
      case 8: mode |= ZK_ASR_APPLY_REDUCTION_GF; break;
      case 9:
        mode |= ZK_ASR_APPLY_REDUCTION_E | ZK_ASR_APPLY_REDUCTION_FT | ZK_ASR_APPLY_REDUCTION_GF |
                ZK_ASR_APPLY_REDUCTION_FC;
        break;
      // Replaces whatever the earlier words set; words that follow still modify the result.
      case 10: mode = ZK_ASR_APPLY_ALL; break;
      default: return mode;
    }
  }
}

// The group-5 fields of archives before schema 3, and of those of schema 1 and 2.
void old_stress_defaults(ZKElementASRLoad& load) {
  ZKFEModel* m = FE_Model_Ptr.get();
  // The stress limits are fixed in MPa and brought to the model's stress unit; with no model the
  // plain numbers stay. beta_fc is not set here because Serialize gives it its own default.
  load.S_L = m != nullptr ? m->convert_from_units(-0.3, kMPa, ZK_UNITS_STRESS, 1) : -0.3;
  load.S_U = m != nullptr ? m->convert_from_units(-10.0, kMPa, ZK_UNITS_STRESS, 1) : -10.0;
  load.eps_cr = 6.81e-5;
  load.eps_u = 0.0067;
  load.beta_E = load.beta_ft = load.beta_Gf = 0.1;
}

}  // namespace

// Returns the element's working record, creating it on first use. A new or empty record starts
// with the previous and current reduction factors at 1, meaning nothing is reduced yet, and with
// the reaction extent and the average strain at 0. Starting the factors at 0 would break the step,
// which divides by the previous E factor.
AB_UM<double, double>* zk_element_ASR_record(ZKElement& element) {
  AB_UM<double, double>* record = nullptr;
  int index = 0;
  if (allocate_object_ptr(element.internal_data_list(), ZK_ASR_RECORD_NAME, index, record, -1) != 0 ||
      record->GetSize() < 1) {
    record->SetSize(ZK_ASR_RECORD_SIZE, -1);
    for (int k = 1; k <= ZK_ASR_RECORD_SIZE; ++k) (*record)(k) = k >= ZK_ASR_PREV_E && k <= ZK_ASR_CUR_GF ? 1.0 : 0.0;
  }
  return record;
}

// Overwrites the copy in the element's data list; the working record in the internal list is
// untouched and remains the one the next step continues from.
void zk_share_ASR_record(ZKElement& element, const AB_UM<double, double>& record) {
  AB_UM<double, double>* copy = nullptr;
  int index = 0;
  allocate_object_ptr(element.data_list(), ZK_ASR_RECORD_NAME, index, copy, -1);
  *copy = record;
}

// ---- construction, copying, archive ----

ZKElementASRLoad::ZKElementASRLoad() {
  ZKFEModel* m = FE_Model_Ptr.get();
  // Without a model there are no units to convert to, so the members keep their initial values.
  if (m == nullptr) return;
  // The value of 1 kg/m^3 in model units. Masses per volume are multiplied by it and
  // measured_strain is divided by it, so the product sand_mass * measured_strain in
  // eps_cal_inf_fnc does not depend on the chosen units.
  const double density = m->convert_density_from_units(1.0, kKg, kMetre, 1);
  sand_mass *= density;
  threshold_alkali *= density;
  total_alkali *= density;
  measured_strain /= density;
  S_L = m->convert_from_units(-0.3, kMPa, ZK_UNITS_STRESS, 1);
  S_U = m->convert_from_units(-10.0, kMPa, ZK_UNITS_STRESS, 1);
  // An offset of 0 degrees: zero in every temperature unit.
  T_aver_offset = m->convert_from_units(0.0, kCelsius, ZK_UNITS_TEMPERATURE, 1);
}

ZKElementASRLoad::ZKElementASRLoad(const ZKElementASRLoad& src) : ZKElementInitialStrainLoad(src) { *this = src; }

// The copy constructor relies on this list too, so a member that is added to the class but not
// here keeps its initial value in copies.
ZKElementASRLoad& ZKElementASRLoad::operator=(const ZKElementASRLoad& src) {
  if (&src == this) return *this;
  ZKElementInitialStrainLoad::operator=(src);
  U_C = src.U_C;
  U_L = src.U_L;
  tau_c_0 = src.tau_c_0;
  tau_l_0 = src.tau_l_0;
  theta_0 = src.theta_0;
  sand_mass = src.sand_mass;
  required_alkali = src.required_alkali;
  reactive_silica = src.reactive_silica;
  reactive_particles = src.reactive_particles;
  measured_strain = src.measured_strain;
  threshold_alkali = src.threshold_alkali;
  total_alkali = src.total_alkali;
  S_L = src.S_L;
  S_U = src.S_U;
  eps_cr = src.eps_cr;
  eps_u = src.eps_u;
  beta_E = src.beta_E;
  beta_ft = src.beta_ft;
  beta_fc = src.beta_fc;
  beta_Gf = src.beta_Gf;
  H_min = src.H_min;
  H_aver_offset = src.H_aver_offset;
  beta_shape = src.beta_shape;
  max_iters = src.max_iters;
  step_time_incr = src.step_time_incr;
  T_aver_offset = src.T_aver_offset;
  time_fnc_id = src.time_fnc_id;
  init_stress_load = src.init_stress_load;
  mode = src.mode;
  return *this;  // the tolerance stays the constructor's
}

// The order of the fields is the archive format. New fields need a higher schema number and a
// default for older archives in the reading branch.
void ZKElementASRLoad::Serialize(CArchive& ar) {
  ZKElementInitialStrainLoad::Serialize(ar);
  if (ar.IsStoring()) {
    ar << U_C << U_L << tau_c_0 << tau_l_0 << theta_0 << sand_mass << required_alkali << reactive_silica
       << reactive_particles << measured_strain << threshold_alkali << total_alkali;
    ar << max_iters;
    ar << step_time_incr << T_aver_offset;
    time_fnc_id.Serialize(ar);
    ar << S_L << S_U << eps_cr << eps_u << beta_E << beta_ft << beta_Gf;
    ar << H_min << H_aver_offset << beta_shape;
    ar << mode;
    ar << beta_fc;
    init_stress_load.Serialize(ar);
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> U_C >> U_L >> tau_c_0 >> tau_l_0 >> theta_0 >> sand_mass >> required_alkali >> reactive_silica >>
      reactive_particles >> measured_strain >> threshold_alkali >> total_alkali;
  ar >> max_iters;
  ar >> step_time_incr >> T_aver_offset;
  if (s >= 2) {
    time_fnc_id.Serialize(ar);
  } else {
    // Schema 1 kept the time function in the inherited increment_function. The reference is moved,
    // not duplicated: the old place is set to id 0.
    time_fnc_id = increment_function;
    increment_function.attach_id(0);
  }
  if (s >= 3)
    ar >> S_L >> S_U >> eps_cr >> eps_u >> beta_E >> beta_ft >> beta_Gf;
  else
    old_stress_defaults(*this);
  if (s >= 5) {
    ar >> H_min >> H_aver_offset >> beta_shape;
  } else {
    H_min = 0.75;
    H_aver_offset = 0.0;
    beta_shape = -2.0;
  }
  // Defaults are assigned first and then overwritten if the archive has the field. The writer puts
  // beta_fc between mode and the stress load, so for schema 4 and 5 the stress load follows mode
  // directly.
  mode = ZK_ASR_APPLY_ALL;
  if (s >= 4) ar >> mode;
  beta_fc = 0.75;
  if (s >= 6) ar >> beta_fc;
  if (s >= 4) {
    init_stress_load.Serialize(ar);
  } else {
    init_stress_load.ip_values.SetSize(0, -1);
    init_stress_load.uniform_values.SetSize(0, -1);
  }
}

// ---- data items ----

namespace {
// Indexed by item number less the inherited count. The order has to agree with the switches in
// item_type, item_units and item_ptr.
constexpr const char* kItemLabels[16] = {"U_c", "U_l", "Tau_c_0", "Tau_l_0", "Temp_0", "AC", "r", "s",
                                         "p", "eps_f1", "A0", "AT", "Max iters", "Time_incr.", "Aver.temp.",
                                         "TFnId"};
}  // namespace

CString ZKElementASRLoad::item_label(int item) const {
  // The inherited items come first: with n of them, item n + 1 is U_c and item n + 16 is TFnId.
  const int n = ZKElementInitialStrainLoad::number_of_items();
  if (item <= n) return ZKElementInitialStrainLoad::item_label(item);
  return item - n <= 16 ? CString(kItemLabels[item - n - 1]) : CString("None");
}

int ZKElementASRLoad::item_type(int item) const {
  const int n = ZKElementInitialStrainLoad::number_of_items();
  if (item <= n) return ZKElementInitialStrainLoad::item_type(item);
  const int k = item - n;
  // These two are the integers, the iteration limit and the function id; the other fourteen are
  // reals.
  if (k == 13 || k == 16) return 3;
  return k <= 16 ? 5 : 0;
}

CString ZKElementASRLoad::item_units(int item) const {
  const int n = ZKElementInitialStrainLoad::number_of_items();
  if (item <= n) return ZKElementInitialStrainLoad::item_units(item);
  // K and Day are fixed names, whatever the model's units, because read() has already converted
  // these members.
  switch (item - n) {
    case 1:
    case 2:
    case 5: return "K";
    case 3:
    case 4:
    case 14: return "Day";
    case 6:
    case 11:
    case 12: return density_unit();
    case 15: return unit_name(ZK_UNITS_TEMPERATURE);
    default: return "None";
  }
}

void* ZKElementASRLoad::item_ptr(int item) const {
  const int n = ZKElementInitialStrainLoad::number_of_items();
  if (item <= n) return ZKElementInitialStrainLoad::item_ptr(item);
  auto* self = const_cast<ZKElementASRLoad*>(this);
  switch (item - n) {
    case 1: return &self->U_C;
    case 2: return &self->U_L;
    case 3: return &self->tau_c_0;
    case 4: return &self->tau_l_0;
    case 5: return &self->theta_0;
    case 6: return &self->sand_mass;
    case 7: return &self->required_alkali;
    case 8: return &self->reactive_silica;
    case 9: return &self->reactive_particles;
    case 10: return &self->measured_strain;
    case 11: return &self->threshold_alkali;
    case 12: return &self->total_alkali;
    case 13: return &self->max_iters;
    case 14: return &self->step_time_incr;
    case 15: return &self->T_aver_offset;
    // The id is copied into scratch, so the pointer shows the id as of this call and writing
    // through it does not change the reference.
    case 16: self->scratch = time_fnc_id.get_ref_id(); return &self->scratch;
    default: return nullptr;
  }
}

// ---- input ----

int ZKElementASRLoad::read() {
  // Starts with the reading of ZKElementLoad and then takes the ASR keywords in any order; a
  // repeated keyword replaces the earlier value. The loop ends at the first word that is not in
  // the list, and the parameters are checked only then, because the checks compare members with
  // each other.
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  ZKFEModel* m = FE_Model_Ptr.get();
  if (m == nullptr) throw_zk(ZKAllocExc, 401);
  auto kelvin = [&](double v) { return m->convert_to_units(v, kKelvin, ZK_UNITS_TEMPERATURE, 0); };
  // Input times are in the model's unit: with seconds, 86400 is stored as 1 day.
  auto days = [&](double v) { return m->convert_to_units(v, kDay, ZK_UNITS_TIME, 1); };
  constexpr int n = static_cast<int>(std::size(ZK_ASR_LOAD_KEYWORDS));
  for (;;) {
    const int k = in.read_keyword(n, ZK_ASR_LOAD_KEYWORDS);
    if (k < 0 || k >= n) break;
    switch (k) {
      case 0: U_C = kelvin(read_real(in)); break;
      case 1: U_L = kelvin(read_real(in)); break;
      case 2: tau_c_0 = days(read_real(in)); break;
      case 3: tau_l_0 = days(read_real(in)); break;
      case 4: theta_0 = kelvin(read_real(in)); break;
      case 5: sand_mass = read_real(in); break;
      case 6: required_alkali = read_real(in); break;
      case 7: reactive_silica = read_real(in); break;
      case 8: reactive_particles = read_real(in); break;
      case 9:
      case 10: measured_strain = read_real(in); break;
      case 11: threshold_alkali = read_real(in); break;
      case 12: total_alkali = read_real(in); break;
      case 13: S_L = read_real(in); break;
      case 14: S_U = read_real(in); break;
      case 15: eps_cr = read_real(in); break;
      case 16: eps_u = read_real(in); break;
      case 17: beta_E = read_real(in); break;
      case 18: beta_ft = read_real(in); break;
      case 19: beta_fc = read_real(in); break;
      case 20: beta_Gf = read_real(in); break;
      case 21: H_min = read_real(in); break;
      case 22:
      case 23: H_aver_offset = read_real(in); break;
      case 24: beta_shape = read_real(in); break;
      case 25: max_iters = read_int(in); break;
      case 26: step_time_incr = days(read_real(in)); break;
      case 27: T_aver_offset = read_real(in); break;
      case 28: time_fnc_id.set_ref_id(read_int(in), -1); break;
      // k is already known to be in range, so this takes the keywords after number 28.
      default: mode = read_mode(in); break;
    }
  }
  // The model divides by these: the times, the humidity span, the alkali demand of the
  // silica and the logarithm of S_U / S_L (both compressive, S_U the larger magnitude).
  if (!(tau_c_0 > 0.0) || !(tau_l_0 >= 0.0) || !(step_time_incr > 0.0) || !(theta_0 > 0.0) || !(H_min < 1.0) ||
      !(sand_mass > 0.0) || !(required_alkali > 0.0) || !(reactive_silica > 0.0) || !(reactive_particles > 0.0) ||
      !(S_L < 0.0) || !(S_U < S_L))
    syntax_error(in);
  // Names the attribute classes that serve this load's results, at integration points, nodes and
  // whole elements.
  zk_register_load_attribute("ELEM_INIT_STRAIN_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_INIT_STRAIN");
  zk_register_load_attribute("ELEM_INIT_STRAIN_INCR", "ELEMENT_NODES", "ZKData_CURRENT_ELEM_TEMPERATURE_INCR$");
  zk_register_load_attribute("ELEM_INIT_STRESS_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_INIT_STRESS");
  zk_register_load_attribute("ELEM_INIT_STRESS_INCR", "ELEMENT_NODES", "ZKData_CURRENT_ELEM_TEMPERATURE_INCR$");
  zk_register_load_attribute("ASR_KSI", "ELEMENTS", "ZKData_ASR_KSI");
  if (local == 0) throw_zk_in(in, ZKInpFExc, 513);
  return 1;
}

// ---- the model ----

double ZKElementASRLoad::tau_c_fnc_(double theta) const { return tau_c_0 * std::exp(U_C / theta - U_C / theta_0); }

double ZKElementASRLoad::tau_l_fnc_(double theta) const { return tau_l_0 * std::exp(U_L / theta - U_L / theta_0); }

// Multiplies the characteristic time to reproduce the slow start of the reaction. With equal
// latency and characteristic times e is 0.368, so the factor is about 3.72 at ksi = 0 and falls to
// 1 at ksi = 1.
double ZKElementASRLoad::lambda_fnc(double theta, double ksi) const {
  const double e = std::exp(-tau_l_fnc_(theta) / tau_c_fnc_(theta));
  return (e + 1.0) / (e + ksi);
}

// Reduces the expansion under mean compression; f_c is a positive magnitude. Tension or a
// vanishing strength leaves it at 1. With beta_shape = -2, b is 0.135: half the strength in
// compression gives about 0.88, and the full strength gives 0.
double ZKElementASRLoad::gamma_c_fnc(double s1, double s2, double s3, double f_c) const {
  if (f_c < 1e-10) return 1.0;
  const double mean = (s1 + s2 + s3) / (3.0 * f_c);
  if (mean >= 0.0) return 1.0;
  const double b = std::exp(beta_shape), s = -mean;
  return 1.0 - s * b / (1.0 - (1.0 - b) * s);
}

// Share of the expansion a principal direction can take, tension positive: 1 above S_L, 0 below
// S_U and linear in the logarithm between. Both limits are negative, so the ratios are positive.
// With -0.3 and -10, a stress of -1.732 lies halfway and gives 0.5.
double ZKElementASRLoad::weight_factor(double sigma) const {
  if (sigma > S_L) return 1.0;
  if (sigma < S_U) return 0.0;
  return 1.0 - std::log10(sigma / S_L) / std::log10(S_U / S_L);
}

// Linear in humidity, 0 at H_min and 1 at saturation: with H_min = 0.75, h = 0.9 gives 0.6.
double ZKElementASRLoad::f_m_fnc(double h) const { return (h - H_min) / (1.0 - H_min); }

double ZKElementASRLoad::eps_cal_inf_fnc() const {
  const double required = reactive_silica * required_alkali * (reactive_particles * sand_mass);
  // Below the threshold no reaction takes place: no alkali available, no expansion.
  const double available = std::max(total_alkali - threshold_alkali, 0.0);
  // The strain of a fully reacted mix, scaled by the part of the alkali demand that can be met.
  // With a demand of 10 and 4 available the result is 40 percent; a surplus of alkali adds
  // nothing.
  return std::min(available, required) * reactive_particles * (sand_mass * measured_strain * reactive_silica) /
         required;
}

// Each factor falls linearly from 1 at ksi = 0 to its beta at ksi = 1; a beta of 0.1 gives 0.55 at
// ksi = 0.5. All four are computed, and the caller picks those that mode asks for.
void ZKElementASRLoad::damage_EfG(double ksi, double& f_E, double& f_t, double& f_c, double& f_G) const {
  f_E = 1.0 - (1.0 - beta_E) * ksi;
  f_t = 1.0 - (1.0 - beta_ft) * ksi;
  f_c = 1.0 - (1.0 - beta_fc) * ksi;
  f_G = 1.0 - (1.0 - beta_Gf) * ksi;
}

// Solves one implicit time step for the extent, with lambda taken at the unknown new extent, hence
// the iteration. Returns 1 on convergence and 0 otherwise, when ksi_n1 is just the last iterate.
// dt must not be zero. max_iters = 0 still accepts a start value that already satisfies the
// equation.
int ZKElementASRLoad::solve_ksi_n1(double ksi_n, double dt, double tau_c, double theta, double& ksi_n1) {
  ksi_n1 = ksi_n;
  if (max_iters < 0) return 0;
  double ksi = ksi_n, ksi_prev = 1e20, r_prev = 1e20;
  for (int i = 0;; ++i) {
    const double L = lambda_fnc(theta, ksi) * tau_c;
    const double r = (ksi - ksi_n) / dt * L - (1.0 - ksi);
    if (std::fabs(r) <= tolerance) {
      ksi_n1 = ksi;
      return 1;
    }
    if (i >= max_iters) return 0;
    double next = 0.0;
    // Secant step, used once two real residuals exist and their difference is large enough to
    // divide by; otherwise the fixed-point step below is taken.
    if (i >= 2 && r - r_prev >= 1e-10)
      next = (r * ksi_prev - ksi * r_prev) / (r - r_prev);
    else
      next = ksi - ((ksi - ksi_n) * L - (1.0 - ksi) * dt) / (L + dt);
    ksi_prev = ksi;
    r_prev = r;
    ksi = next;
    ksi_n1 = ksi;
  }
}

// ---- ASR_KSI ----

CString ZKData_ASR_KSI::item_label(int item) const {
  // In the slot order of the record, since values is a plain copy of it.
  static constexpr const char* kLabels[ZK_ASR_RECORD_SIZE] = {"Ksi",        "PrevECoeff", "CurECoeff", "PreFtCoeff",
                                                              "CurFtCoeff", "PreFcCoeff", "CurFcCoeff", "PrevGfCoeff",
                                                              "CurGfCoeff", "Aver.EpsV"};
  return item >= 1 && item <= ZK_ASR_RECORD_SIZE ? CString(kLabels[item - 1]) : CString("Undef");
}

void ZKData_ASR_KSI::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

// Needs two ids, group and element. status moves from ZK_NO_LOCATION, for ids that name no
// element, to ZK_NO_DATA, for an element without a record, to ZK_DATA_FOUND.
ZKObject* ZKData_ASR_KSI::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (model == nullptr || g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  status = ZK_NO_DATA;
  ZKElement& element = group.elements(e);
  int at = -1;
  // Only looks the record up and does not create one, so asking for the result leaves an element
  // that the load has not touched as it was.
  auto* record =
      dynamic_cast<AB_UM<double, double>*>(get_object_ptr(element.internal_data_list(), ZK_ASR_RECORD_NAME, at, -1, 0));
  if (record == nullptr || record->GetSize() < 1) return nullptr;
  // Copied, so the caller's pointer leads to this attribute's buffer and not to the element's
  // working record.
  values = *record;
  status = ZK_DATA_FOUND;
  return &values;
}
