// ZKElementCarbonationLoad and ZKElementChloridesLoad: input, archive, data items and
// the closed-form models of carbonation depth, chloride content and induction time.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"
#include "ZKUtils/zkimsl.h"

// Holds two durability loads with closed-form models: carbonation depth growing with the root of
// time, and chloride content following an error-function profile. For both, read() converts input
// to fixed units (mm, years, kg/m^3), calls setup(), then optionally merges the load with others
// and registers its outputs. Afterwards the give... methods return depth, content or induction
// time for a time and crack width, while the *_corr_* functions supply corrosion rates and
// penetrations. The give... methods also advance histories stored in the load, so a result depends
// on earlier calls. Neither load contributes to the right-hand side.
ZK_IMPLEMENT_OBJECT(ZKElementCarbonationLoad, ZKElementLoad, 6)
ZK_IMPLEMENT_OBJECT(ZKElementChloridesLoad, ZKElementLoad, 8)

namespace {

// Tests are written as !(x > kTiny) so that a NaN fails them just as a zero or negative value
// does.
constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;
// Large but finite, so an induction time that is never reached can still pass through comparisons
// and arithmetic without turning into infinity or NaN.
constexpr double kNever = 1e20;
constexpr int kMM = 1, kMetre = 0, kYear = 4, kKg = 0, kMPa = 2, kCelsius = 0;

// Unit conversion needs the global model, so a missing one ends in error 401 instead of a null
// dereference.
ZKFEModel* model_or_401() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

[[noreturn]] void syntax_error(ZKIStream& in) { throw_zk_in(in, ZKInpFExc, 501); }

// Infinity and NaN are refused here, so the range checks in the callers deal with finite numbers.
double read_real(ZKIStream& in) {
  double v = 0.0;
  if ((in >> v).fail() || !std::isfinite(v)) syntax_error(in);
  return v;
}

int read_int(ZKIStream& in) {
  int v = 0;
  if ((in >> v).fail()) syntax_error(in);
  return v;
}

// The text is emptied first, so nothing from an earlier keyword survives; a negative return from
// the reader counts as a syntax error.
void read_quoted(ZKIStream& in, CString& text) {
  text.Empty();
  if (in.read_quotation(text) < 0) syntax_error(in);
}

// The cast to unsigned char is required because toupper is undefined for negative char values,
// which non-ASCII letters can have.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Factors from the model's units: length -> mm, time -> years, length -> m, stress -> MPa.
double to_mm(ZKFEModel* m) { return m->convert_to_units(1.0, kMM, ZK_UNITS_LENGTH, 1); }
double to_years(ZKFEModel* m) { return m->convert_to_units(1.0, kYear, ZK_UNITS_TIME, 1); }
double to_metres(ZKFEModel* m) { return m->convert_to_units(1.0, kMetre, ZK_UNITS_LENGTH, 1); }
double to_mpa(ZKFEModel* m) { return m->convert_to_units(1.0, kMPa, ZK_UNITS_STRESS, 1); }
double to_kg_m3(ZKFEModel* m, double x) { return m->convert_density_to_units(x, kKg, kMetre, 1); }

// The corrosion keywords shared by both loads; false when the word is not one of them.
bool read_corrosion_keyword(const char* word, ZKIStream& in, ZKCorrosionParams& p) {
  // The factors are fetched again for each keyword, so a model must exist even for words that need
  // no conversion.
  ZKFEModel* m = model_or_401();
  const double L_m = to_metres(m), L_mm = to_mm(m), T_y = to_years(m);
  // Guards the values used as divisors or step sizes; zero is refused as well as negative input.
  auto positive = [&](double v) {
    if (!(v > 0.0)) syntax_error(in);
    return v;
  };
  // A1 and A2 are stored in metres. A3 is stored in metres per MPa, because the penetration
  // formula multiplies it by F_T_CH, which is in MPa. The spalling rate is kept at a thousand
  // times its mm/year value: 0.03 mm per year is stored as 30, and dx_corr_dt_fnc_ multiplies by
  // 0.001 again.
  if (std::strcmp(word, "A1") == 0) p.A1 = read_real(in) * L_m;
  else if (std::strcmp(word, "A2") == 0) p.A2 = read_real(in) * L_m;
  else if (std::strcmp(word, "A3") == 0) p.A3 = read_real(in) * L_m / to_mpa(m);
  else if (std::strcmp(word, "F_T_CH") == 0) p.F_T_CH = read_real(in) * to_mpa(m);
  else if (std::strcmp(word, "W_D") == 0) p.W_D = read_real(in) * L_mm;
  // B divides the spalling penetration, MAX_CORR_DT the sub-step count, PSI the penetration.
  else if (std::strcmp(word, "B") == 0) p.B = positive(read_real(in));
  else if (std::strcmp(word, "R_CORR") == 0) p.R_CORR = read_real(in);
  else if (std::strcmp(word, "DX_CORR_DT_SPALLING") == 0) p.DX_CORR_DT_SPALLING = read_real(in) * L_mm * 1000.0 / T_y;
  else if (std::strcmp(word, "MAX_REINF_DEPTH") == 0) p.MAX_REINF_DEPTH = read_real(in);
  else if (std::strcmp(word, "MAX_CORR_DT") == 0) p.MAX_CORR_DT = positive(read_real(in));
  else if (std::strcmp(word, "PSI") == 0) p.PSI = positive(read_real(in));
  else if (std::strcmp(word, "TIME_FNC_ID") == 0) p.time_function.set_ref_id(read_int(in), -1);
  else if (std::strcmp(word, "IMMEDIATE_UPDATE_CORROSION_ON") == 0) p.immediate_update = 1;
  else if (std::strcmp(word, "IMMEDIATE_UPDATE_CORROSION_OFF") == 0) p.immediate_update = 0;
  else return false;
  return true;
}

// Both loads archive these eight values as one block, so changing their order or number here
// alters the archive format of both classes.
void serialize_corrosion_head(CArchive& ar, ZKCorrosionParams& p) {
  if (ar.IsStoring())
    ar << p.A1 << p.A2 << p.A3 << p.F_T_CH << p.W_D << p.B << p.R_CORR << p.DX_CORR_DT_SPALLING;
  else
    ar >> p.A1 >> p.A2 >> p.A3 >> p.F_T_CH >> p.W_D >> p.B >> p.R_CORR >> p.DX_CORR_DT_SPALLING;
}

// Fills in what archives from before the corrosion block lack. MAX_CORR_DT, the time function and
// the update flag are not set here because both Serialize methods assign them right after this
// call.
void old_corrosion_defaults(ZKCorrosionParams& p) {
  p.A1 = 7.44e-05;
  p.A2 = 7.3e-06;
  p.A3 = -1.74e-05;
  p.F_T_CH = 3.5;
  p.W_D = 1.0;
  p.B = 9.5;
  p.R_CORR = 3.0;
  p.DX_CORR_DT_SPALLING = 30.0;
  p.MAX_REINF_DEPTH = 0.0;
  p.PSI = 1.0;
}

// REINF_CORROSION is registered under one name for both load classes, while the first name carries
// the load kind and its type string.
void register_outputs(const std::string& name, const char* node_class) {
  zk_register_load_attribute(name.c_str(), "ELEMENT_NODES", node_class);
  zk_register_load_attribute("REINF_CORROSION", "ELEMENT_NODES", "ZKData_REINF_CORROSION");
}

// The type string keeps loads of the same kind apart: prefix CARBONATION with type "slab" gives
// CARBONATION_SLAB, and an empty type leaves the bare prefix.
std::string attribute_name_of(const char* prefix, const CString& type) {
  std::string s = prefix;
  if (!type.IsEmpty()) s += std::string("_") + type.GetString();
  return upper(s);
}

// Piecewise linear through (x_i, y_i).
double interpolate(const double* x, const double* y, int n, double v) {
  // The x values must increase strictly, since their differences are divisors. A v below x[0]
  // would extend the first segment, so the caller has to handle that range itself.
  for (int i = 1; i < n; ++i)
    if (v <= x[i]) return y[i - 1] + (y[i] - y[i - 1]) * (v - x[i - 1]) / (x[i] - x[i - 1]);
  // Beyond the last point the curve stays flat at the last y.
  return y[n - 1];
}

}  // namespace

// ======================= carbonation =======================

ZKElementCarbonationLoad::ZKElementCarbonationLoad(const ZKElementCarbonationLoad& src) : ZKElementLoad(src) {
  *this = src;
}

// Copies the input together with the derived K and the running histories, so a copy continues from
// the same depth, time and crack width as its source.
ZKElementCarbonationLoad& ZKElementCarbonationLoad::operator=(const ZKElementCarbonationLoad& src) {
  if (&src == this) return *this;
  ZKElementLoad::operator=(src);
  water = src.water;
  cement = src.cement;
  scm = src.scm;
  k_co2 = src.k_co2;
  co2 = src.co2;
  rh = src.rh;
  cover = src.cover;
  K = src.K;
  depth_h = src.depth_h;
  time_h = src.time_h;
  crack_h = src.crack_h;
  induction_h = src.induction_h;
  nodes_name = src.nodes_name;
  reserved = src.reserved;
  merge_string = src.merge_string;
  type_string = src.type_string;
  corrosion = src.corrosion;
  rh_aver = src.rh_aver;
  no_elem_output = src.no_elem_output;
  return *this;  // the face tolerance stays the constructor's
}

// Storing writes the newest layout; loading accepts each version from 1 up and fills the fields an
// old archive lacks. The histories of depth, time, crack and induction are not archived, whereas K
// is, so no setup() is needed after loading. A new field needs a higher class version and its own
// version test in the loading branch.
void ZKElementCarbonationLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  ZKCorrosionParams& p = corrosion;
  if (ar.IsStoring()) {
    ar << nodes_name << reserved << water << cement << scm << k_co2 << co2 << rh << cover << merge_string
       << type_string << K;
    serialize_corrosion_head(ar, p);
    ar << rh_aver << p.MAX_REINF_DEPTH << p.PSI << p.MAX_CORR_DT;
    p.time_function.Serialize(ar);
    ar << p.immediate_update;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> nodes_name >> reserved >> water >> cement >> scm >> k_co2 >> co2 >> rh >> cover >> merge_string;
  // Emptied first so that a version 1 archive does not leave an old type string in a reused
  // object.
  type_string.Empty();
  if (s >= 2) ar >> type_string;
  ar >> K;
  if (s >= 3) {
    serialize_corrosion_head(ar, p);
    ar >> rh_aver >> p.MAX_REINF_DEPTH >> p.PSI;
  } else {
    old_corrosion_defaults(p);
    rh_aver = 0.6;
  }
  // Set before the version test, so archives older than version 4 get a twelfth of a year.
  p.MAX_CORR_DT = 1.0 / 12.0;
  if (s >= 4) ar >> p.MAX_CORR_DT;
  if (s >= 5) {
    p.time_function.Serialize(ar);
  } else {
    // Before version 5 the time function was held by the base load. It is moved into the corrosion
    // data, and the base reference is then attached to id 0.
    p.time_function = increment_function;
    increment_function.attach_id(0);
  }
  p.immediate_update = 0;
  if (s >= 6) ar >> p.immediate_update;
}

// Items up to n belong to the base class; the own ones follow from n + 1. Labels, types, units and
// pointers are four parallel lists, so a new item must take the same position in each of them.
CString ZKElementCarbonationLoad::item_label(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_label(item);
  static constexpr const char* kLabels[13] = {"Element load type", "Bound. nodes sel.", "Merge string", "Type string",
                                              "Water mass", "Cem mass", "SCC mass", "kCO2", "CO2", "Humidity",
                                              "ConcrCover", "MaxCorrDt", "TFnId"};
  return item - n <= 13 ? CString(kLabels[item - n - 1]) : CString("Unknown");
}

// The codes must match what item_ptr returns: 1 is plain character text, 2 a CString, 5 a double
// and 3 an integer.
int ZKElementCarbonationLoad::item_type(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_type(item);
  static constexpr int kTypes[13] = {1, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 5, 3};
  return item - n <= 13 ? kTypes[item - n - 1] : 0;
}

CString ZKElementCarbonationLoad::item_units(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_units(item);
  const int i = item - n;
  if (i >= 5 && i <= 7) return "kg/m^3";
  if (i == 8 || i == 9 || i == 10) return "-";
  if (i == 11) return "mm";
  if (i == 12) return "year";
  return i <= 13 ? CString("None") : CString("Unknown");
}

// Returns the address of the live member, so writing through it changes the load without running
// setup() again; K would then still belong to the old input.
void* ZKElementCarbonationLoad::item_ptr(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_ptr(item);
  auto* self = const_cast<ZKElementCarbonationLoad*>(this);
  switch (item - n) {
    // Points to a string literal, which must not be written to.
    case 1: return const_cast<char*>("Carbonation");
    case 2: return &self->nodes_name;
    case 3: return &self->merge_string;
    case 4: return &self->type_string;
    case 5: return &self->water;
    case 6: return &self->cement;
    case 7: return &self->scm;
    case 8: return &self->k_co2;
    case 9: return &self->co2;
    case 10: return &self->rh;
    case 11: return &self->cover;
    case 12: return &self->corrosion.MAX_CORR_DT;
    // The id is copied into scratch because the reference offers it only by value. Writing through
    // this pointer therefore does not change the function, and the next request overwrites it.
    case 13: self->scratch = corrosion.time_function.get_ref_id(); return &self->scratch;
    default: return nullptr;
  }
}

// This load acts through the give... methods and not through nodal conditions, so a call here is
// an error.
void ZKElementCarbonationLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

std::string ZKElementCarbonationLoad::attribute_name() const { return attribute_name_of("CARBONATION", type_string); }

namespace {
// The position of a word is the case number in read(), so inserting or moving one means
// renumbering the cases there.
constexpr const char* kCarbonationWords[] = {
    "WATER_MASS", "CEMENT_MASS", "SCM_MASS", "K_CO2", "CO2", "RH", "CONCRETE_COVER", "VALUE", "NODES", "MERGE",
    "MERGE_ADVANCED", "NO_ELEM_OUTPUT", "MERGE_STRING", "TYPE_STRING", "A1", "A2", "A3", "F_T_CH", "W_D", "B",
    "R_CORR", "DX_CORR_DT_SPALLING", "RH_AVER", "MAX_REINF_DEPTH", "MAX_CORR_DT", "PSI", "TIME_FNC_ID",
    "IMMEDIATE_UPDATE_CORROSION_ON", "IMMEDIATE_UPDATE_CORROSION_OFF"};
constexpr int kCarbonationCount = static_cast<int>(std::size(kCarbonationWords));
}  // namespace

// Reads keywords in any order until an unknown word, then derives K and carries out the merge.
// Returns 0 if the merge function returns 0, else 1.
int ZKElementCarbonationLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  ZKFEModel* m = model_or_401();
  // 0 means no merging, 1 is set by MERGE and 2 by MERGE_ADVANCED; of these two the later keyword
  // wins.
  int merge_mode = 0;
  for (;;) {
    const int k = in.read_keyword(kCarbonationCount, kCarbonationWords);
    if (k < 0 || k >= kCarbonationCount) break;
    const char* word = kCarbonationWords[k];
    switch (k) {
      case 0: water = to_kg_m3(m, read_real(in)); break;
      case 1: cement = to_kg_m3(m, read_real(in)); break;
      case 2: scm = to_kg_m3(m, read_real(in)); break;
      case 3: k_co2 = read_real(in); break;
      case 4: co2 = read_real(in); break;
      case 5: rh = read_real(in); break;
      case 6: cover = read_real(in) * to_mm(m); break;
      case 7: break;
      case 8: read_quoted(in, nodes_name); break;
      case 9: merge_mode = 1; break;
      case 10: merge_mode = 2; break;
      case 11: no_elem_output = 1; break;
      case 12:
        read_quoted(in, merge_string);
        // A non-empty merge string implies plain merging, but does not downgrade a MERGE_ADVANCED
        // that came earlier.
        if (!merge_string.IsEmpty() && merge_mode == 0) merge_mode = 1;
        break;
      case 13: read_quoted(in, type_string); break;
      case 22: rh_aver = read_real(in); break;
      // The words left for this branch are all corrosion keywords, so the returned flag needs no
      // check.
      default: read_corrosion_keyword(word, in, corrosion); break;
    }
  }
  // Only a message: reading goes on, and setup() then yields K = 0. With 300 kg/m^3 of cement and
  // no SCM, the limit is 0.267 * 300 = 80.1 kg/m^3 of water.
  if (water - 0.267 * (cement + k_co2 * scm) < 0.0) zk_issue_message("ZKStructures", 708, label(m, nullptr));
  // Must follow the keyword loop, because K combines the masses, CO2 and humidity, which may come
  // in any order.
  setup(1.0);
  if (merge_mode != 0 && zk_merge_durability_load(*this, merge_mode) == 0) return 0;
  if (no_elem_output == 0) register_outputs(attribute_name(), "ZKData_CARBONATION");
  return 1;
}

// Computes K, the depth per square root of time, from the mix and the surroundings; x scales it
// linearly. Only K is changed, so the depth and crack histories survive a repeated call.
void ZKElementCarbonationLoad::setup(double x) {
  const double C_eff = cement + k_co2 * scm;
  const double denominator = C_eff * 0.00031746031746031746 + water * 0.001;
  // Without binder or pores the model has no coefficient: no carbonation.
  if (!(C_eff > kTiny) || !(denominator > kTiny)) {
    K = 0.0;
    return;
  }
  // Negative when there is less water than the binder takes up; the cube keeps the sign, and the
  // clamp on D below turns this into no carbonation.
  const double eps = (water - 0.267 * C_eff) * 0.001 / denominator;
  // The humidity term is clamped because a negative base with a fractional exponent gives NaN; at
  // rh of 1 or more, D is zero.
  const double D = 1.923696e8 * eps * eps * eps * std::pow(std::max(1.0 - rh, 0.0), 2.2);
  // Water 150, cement 300, no SCM, rh 0.6 and co2 0.00036 give eps of about 0.285, D of about
  // 5.93e5 and K of about 2.56 for x = 1.
  K = std::sqrt(std::max(D, 0.0) * 2.0 * (4.587155963302752 / C_eff) * co2 * x * x);
  if (!std::isfinite(K)) K = 0.0;
}

// Advances the stored depth from time_h to t and returns it. The crack factor f applies just to
// the newly added interval, so depth gained earlier under a narrower crack stays as it was. Calls
// should come with rising t: an earlier time returns the latest stored depth, not the depth at
// that time.
double ZKElementCarbonationLoad::giveCarbonationDepth(double t, double w) {
  if (t <= time_h) return depth_h;
  const double f = 1.0 + 2.816 * std::sqrt(std::max(w, 0.0));
  double x = depth_h, th = time_h;
  while (th < t) {
    // Steps are at most 0.05, the last one cut to end exactly at t, which also ends the loop.
    const double tn = th + 0.05 > t ? t : th + 0.05;
    const double dt = tn - th;
    // The first step uses the root law itself, since its slope is infinite at zero; later steps
    // use the slope at their end. With K = 4 and w = 0, t = 0.1 gives 4 * sqrt(0.05) + 0.5 /
    // sqrt(0.1) * 4 * 0.05 = 0.894 + 0.316 = 1.211.
    if (std::fabs(th) <= 1e-10)
      x += K * f * std::sqrt(std::max(dt, 0.0));
    else
      x += 0.5 / std::sqrt(tn) * K * f * dt;
    th = tn;
  }
  depth_h = x;
  time_h = th;
  return x;
}

// Time at which the front reaches the cover, c^2 / (K * g)^2 with g = 1 + 2.816 * sqrt(w). The
// stored time is reduced step by step as the crack grows, and the widest crack so far governs, so
// a closing crack does not lengthen it. A negative cover_mm selects the load's own cover.
double ZKElementCarbonationLoad::giveInductionTime_(double w, double cover_mm) {
  const double c = cover_mm < 0.0 ? cover : cover_mm;
  const double K2 = K * K;
  const bool no_k = !(K2 > kTiny);
  const double wt = std::max(crack_h, w);
  // A stored time of zero means not started yet, and the value for uncracked concrete is set
  // first: c = 30 and K = 3 give 100.
  if (std::fabs(induction_h) <= 1e-10) induction_h = no_k ? kNever : c * c / K2;
  if (std::fabs(wt) <= 1e-10 || crack_h >= wt) return induction_h;
  double wh = crack_h;
  while (wh < wt) {
    const double dw = wh + 0.01 > wt ? wt - wh : 0.01;
    if (no_k) {
      induction_h = kNever;
    } else if (std::fabs(wh) <= 1e-10) {
      // The slope over w is infinite at w = 0, so the first step takes the closed form. Continuing
      // the example, w = 0.01 gives g = 1.2816 and a time of 100 / 1.6425 = 60.9.
      const double g = 1.0 + 2.816 * std::sqrt(dw);
      induction_h = c * c / (K2 * g * g);
    } else {
      // Later steps subtract the derivative of c^2 / (K^2 * g^2) over w, taken at the middle of
      // the step.
      const double s = std::sqrt(wh + dw / 2.0);
      const double g = 1.0 + 2.816 * s;
      induction_h -= 2.816 * c * c / (K2 * s * g * g * g) * dw;
    }
    wh += dw;
  }
  crack_h = wt;
  return induction_h;
}

// The early returns keep h inside the table, so interpolate() does not extrapolate. For example, h
// = 0.9 lies between 0.8 and 0.95 and gives 10 + 40 * 0.1 / 0.15 = 36.7.
double ZKElementCarbonationLoad::i_corr_fnc_(double h) const {
  if (h <= 0.5) return 10.0;
  if (h > 1.0) return 50.0;
  static constexpr double x[] = {0.5, 0.6, 0.8, 0.95, 0.98, 1.0};
  static constexpr double y[] = {1.0, 2.0, 10.0, 50.0, 200.0, 50.0};
  return interpolate(x, y, 6, h);
}

double ZKElementCarbonationLoad::x_corr_cr_fnc_(double d, double c) const {
  const ZKCorrosionParams& p = corrosion;
  return p.A1 + (d > kTiny ? p.A2 * c / d : 0.0) + p.A3 * p.F_T_CH;
}

double ZKElementCarbonationLoad::x_corr_sp_fnc_(double w, double x_cr) const {
  return (corrosion.W_D - w) / corrosion.B + x_cr;
}

// After spalling the rate no longer depends on i; the stored rate of 30 gives 0.03 mm per year.
// Before it, i = 10 with R_CORR = 3 gives 0.348.
double ZKElementCarbonationLoad::dx_corr_dt_fnc_(double i, int spalled) const {
  return spalled != 0 ? corrosion.DX_CORR_DT_SPALLING * 0.001 : i * 0.0116 * corrosion.R_CORR;
}

// ======================= chlorides =======================

ZKElementChloridesLoad::ZKElementChloridesLoad() {
  corrosion.R_CORR = 3.0;
  ZKFEModel* m = FE_Model_Ptr.get();
  // The offset is 25 degrees Celsius expressed in the model's unit. Without a model, the member
  // keeps its initial value and construction still succeeds.
  if (m != nullptr) T_offset = m->convert_from_units(25.0, kCelsius, ZK_UNITS_TEMPERATURE, 1);
}

ZKElementChloridesLoad::ZKElementChloridesLoad(const ZKElementChloridesLoad& src) : ZKElementLoad(src) { *this = src; }

// The two crack histories are copied with their factors; each pair must stay together, because
// crack_factor continues from the width its factor was computed for.
ZKElementChloridesLoad& ZKElementChloridesLoad::operator=(const ZKElementChloridesLoad& src) {
  if (&src == this) return *this;
  ZKElementLoad::operator=(src);
  D_ref = src.D_ref;
  t_ref = src.t_ref;
  m = src.m;
  t_c = src.t_c;
  cover = src.cover;
  C_s = src.C_s;
  C_crit = src.C_crit;
  conc_crack_h = src.conc_crack_h;
  ind_crack_h = src.ind_crack_h;
  conc_factor_h = src.conc_factor_h;
  ind_factor_h = src.ind_factor_h;
  nodes_name = src.nodes_name;
  reserved = src.reserved;
  merge_string = src.merge_string;
  type_string = src.type_string;
  corrosion = src.corrosion;
  cement = src.cement;
  T_offset = src.T_offset;
  no_elem_output = src.no_elem_output;
  return *this;
}

// Same scheme as for the carbonation load, with its own version steps. Loading ends in setup(),
// because the crack histories are not archived and must match a crack-free start.
void ZKElementChloridesLoad::Serialize(CArchive& ar) {
  ZKElementLoad::Serialize(ar);
  ZKCorrosionParams& p = corrosion;
  if (ar.IsStoring()) {
    ar << nodes_name << reserved << cover << C_s << C_crit << merge_string << type_string << D_ref << t_c << t_ref
       << m;
    serialize_corrosion_head(ar, p);
    ar << cement << p.MAX_REINF_DEPTH << T_offset << p.PSI << p.MAX_CORR_DT;
    p.time_function.Serialize(ar);
    ar << p.immediate_update;
    return;
  }
  const int s = ZKObject::get_archive_version_id(GetThisClass());
  if (s < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  double discarded = 0.0;
  ar >> nodes_name >> reserved;
  // Version 1 held three numbers here and one more after C_s that are no longer used. They still
  // have to be read, or the fields after them would be taken from the wrong place.
  if (s == 1) ar >> discarded >> discarded >> discarded;
  ar >> cover >> C_s;
  if (s == 1) ar >> discarded;
  ar >> C_crit >> merge_string;
  type_string.Empty();
  if (s >= 3) ar >> type_string;
  if (s >= 2) {
    ar >> D_ref >> t_c >> t_ref >> m;
  } else {
    // Version 1 had no ageing law, so fixed values in mm^2/year and years stand in.
    D_ref = 31.536;
    t_ref = 10.0;
    m = 0.66;
    t_c = 30.0;
  }
  if (s >= 4) {
    serialize_corrosion_head(ar, p);
    ar >> cement >> p.MAX_REINF_DEPTH >> T_offset >> p.PSI;
  } else {
    old_corrosion_defaults(p);
    cement = 250.0;
    T_offset = 0.0;
  }
  p.MAX_CORR_DT = 1.0 / 12.0;
  if (s >= 6) ar >> p.MAX_CORR_DT;
  if (s >= 7) {
    p.time_function.Serialize(ar);
  } else {
    p.time_function = increment_function;
    increment_function.attach_id(0);
  }
  p.immediate_update = 0;
  if (s >= 8) ar >> p.immediate_update;
  setup();
}

CString ZKElementChloridesLoad::item_label(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_label(item);
  static constexpr const char* kLabels[12] = {"Element load type", "Bound. nodes sel.", "Merge string", "Type string",
                                              "DiffusRef", "TDiffusRef", "CoeffM", "TCoeffM", "ConcrCover", "Cs",
                                              "CL Crit", "TFnId"};
  return item - n <= 12 ? CString(kLabels[item - n - 1]) : CString("Unknown");
}

int ZKElementChloridesLoad::item_type(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_type(item);
  static constexpr int kTypes[12] = {1, 2, 2, 2, 5, 5, 5, 5, 5, 5, 5, 3};
  return item - n <= 12 ? kTypes[item - n - 1] : 0;
}

CString ZKElementChloridesLoad::item_units(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_units(item);
  switch (item - n) {
    case 5: return "mm^2/year";
    case 6:
    case 8: return "year";
    case 7:
    case 10:
    case 11: return "-";
    case 9: return "mm";
    default: return item - n <= 12 ? CString("None") : CString("Unknown");
  }
}

// As in the carbonation load, these are live members, and the function id is handed out through
// scratch.
void* ZKElementChloridesLoad::item_ptr(int item) const {
  const int n = number_of_elem_load_items();
  if (item <= n) return ZKElementLoad::item_ptr(item);
  auto* self = const_cast<ZKElementChloridesLoad*>(this);
  switch (item - n) {
    case 1: return const_cast<char*>("Chlorides");
    case 2: return &self->nodes_name;
    case 3: return &self->merge_string;
    case 4: return &self->type_string;
    case 5: return &self->D_ref;
    case 6: return &self->t_ref;
    case 7: return &self->m;
    case 8: return &self->t_c;
    case 9: return &self->cover;
    case 10: return &self->C_s;
    case 11: return &self->C_crit;
    case 12: self->scratch = corrosion.time_function.get_ref_id(); return &self->scratch;
    default: return nullptr;
  }
}

void ZKElementChloridesLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

std::string ZKElementChloridesLoad::attribute_name() const { return attribute_name_of("CHLORIDES", type_string); }

namespace {
// Order fixes the case numbers in read(), as with the carbonation words.
constexpr const char* kChlorideWords[] = {
    "D_REF", "TIME_D_REF", "M_COEFF", "TIME_M_COEFF", "CS", "CL_CRIT", "CONCRETE_COVER", "VALUE", "NODES", "MERGE",
    "MERGE_ADVANCED", "NO_ELEM_OUTPUT", "MERGE_STRING", "TYPE_STRING", "A1", "A2", "A3", "F_T_CH", "W_D", "B",
    "R_CORR", "DX_CORR_DT_SPALLING", "CEMENT_MASS", "MAX_REINF_DEPTH", "T_AVER_OFFSET", "MAX_CORR_DT", "PSI",
    "TIME_FNC_ID", "IMMEDIATE_UPDATE_CORROSION_ON", "IMMEDIATE_UPDATE_CORROSION_OFF"};
constexpr int kChlorideCount = static_cast<int>(std::size(kChlorideWords));
}  // namespace

// Each value is converted as it is read, so the models work in mm and years. The crack histories
// are reset by setup() before any merging.
int ZKElementChloridesLoad::read() {
  ZKElementLoad::read();
  ZKIStream& in = zkinp;
  ZKFEModel* model = model_or_401();
  const double L = to_mm(model), T = to_years(model);
  int merge_mode = 0;
  for (;;) {
    const int k = in.read_keyword(kChlorideCount, kChlorideWords);
    if (k < 0 || k >= kChlorideCount) break;
    switch (k) {
      // The ageing law divides by D_REF, the times and 1 - m.
      case 0: {
        // Length squared over time: with a model in metres and years, 2e-5 becomes 20 mm^2/year.
        // Zero is accepted and means no diffusion, which the later methods handle separately.
        D_ref = read_real(in) * L * L / T;
        if (D_ref < 0.0) syntax_error(in);
        break;
      }
      case 1: {
        t_ref = read_real(in) * T;
        if (!(t_ref > 0.0)) syntax_error(in);
        break;
      }
      case 2: {
        m = read_real(in);
        if (!(m >= 0.0 && m < 1.0)) syntax_error(in);
        break;
      }
      case 3: {
        t_c = read_real(in) * T;
        if (!(t_c > 0.0)) syntax_error(in);
        break;
      }
      case 4: C_s = read_real(in); break;
      case 5: C_crit = read_real(in); break;
      case 6: cover = read_real(in) * L; break;
      case 7: break;
      case 8: read_quoted(in, nodes_name); break;
      case 9: merge_mode = 1; break;
      case 10: merge_mode = 2; break;
      case 11: no_elem_output = 1; break;
      case 12:
        read_quoted(in, merge_string);
        if (!merge_string.IsEmpty() && merge_mode == 0) merge_mode = 1;
        break;
      case 13: read_quoted(in, type_string); break;
      case 22: cement = to_kg_m3(model, read_real(in)); break;
      case 24: T_offset = read_real(in); break;
      default: read_corrosion_keyword(kChlorideWords[k], in, corrosion); break;
    }
  }
  setup();
  if (merge_mode != 0 && zk_merge_durability_load(*this, merge_mode) == 0) return 0;
  if (no_elem_output == 0) register_outputs(attribute_name(), "ZKData_CHLORIDES");
  return 1;
}

// A width of 0 and a factor of 1 describe uncracked concrete; the two must be reset together.
void ZKElementChloridesLoad::setup() {
  conc_crack_h = ind_crack_h = 0.0;
  conc_factor_h = ind_factor_h = 1.0;
}

// Mean diffusion coefficient from 0 to t, for a coefficient that falls as (t_ref / t)^m until t_c
// and stays constant afterwards. Both branches agree at t = t_c. With D_ref = 20, t_ref = 10, m =
// 0.5 and t_c = 40, the result is 20 at t = 40 and 15 at t = 80. The time must be positive, which
// the caller ensures.
double ZKElementChloridesLoad::apparent_diffusion(double t) const {
  if (t < t_c) return D_ref * std::pow(t_ref / t, m) / (1.0 - m);
  return D_ref * std::pow(t_ref / t_c, m) * (1.0 + (t_c / t) * m / (1.0 - m));
}

// Advances a width and its factor together, in place, up to the widest crack seen; a narrower w
// returns the stored factor.
double ZKElementChloridesLoad::crack_factor(double& w_h, double& F, double w) {
  const double wt = std::max(w_h, w);
  if (std::fabs(wt) <= 1e-10 || w_h >= wt) return F;
  while (w_h < wt) {
    const double d = w_h + 0.01 > wt ? wt - w_h : 0.01;
    // Exact increment of 1 + 4.73 * w + 31.61 * w^2, so the result does not depend on the step
    // size. For example, w = 0.1 gives 1.789.
    F += (4.73 + 63.22 * w_h + 31.61 * d) * d;
    w_h += d;
  }
  w_h = wt;
  return F;
}

// Content at depth d from the profile a * C_s * (1 - erf(d / (2 * sqrt(D_a * F * t)))). A negative
// d selects the cover. The crack history used here is separate from that of the induction time, so
// the two queries do not disturb each other.
double ZKElementChloridesLoad::giveConcentrationAtReinforcement(double a, double t, double w, double d) {
  const double depth = d < 0.0 ? cover : d;
  // No exposure yet (or a time before it): no chlorides.
  if (t <= 1e-10) return 0.0;
  const double D_a = apparent_diffusion(t);
  const double F = crack_factor(conc_crack_h, conc_factor_h, w);
  const double product = D_a * F * t;
  const double z = product > 0.0 ? 2.0 * std::sqrt(product) : 0.0;
  // A zero or non-finite profile length means no diffusion has taken place, and the division below
  // is avoided.
  if (!(z > kTiny) || !std::isfinite(z)) return 0.0;
  return a * C_s * (1.0 - my_erf(depth / z));
}

// Transfers a known content C_r at depth d_r to depth d without using time or cracks: the profile
// length is recovered from C_r by the inverse error function. With a surface content of 1 and C_r
// = 0.1573 at 50 mm, the length is 50 and the content at 25 mm is 0.4795.
double ZKElementChloridesLoad::recalcConcentrationAtReinforcement(double a, double C_r, double d, double d_r) const {
  const double ref = d_r < 0.0 ? cover : d_r;
  // At a reference depth of zero no length can be derived, so the given content is returned
  // unchanged.
  if (is_equal(ref, 0.0, 1e-4, 2.220446049250313e-13)) return C_r;
  const double surface = a * C_s;
  if (!(std::fabs(surface) > kTiny)) return 0.0;
  const double inv = my_erfinv(1.0 - C_r / surface);
  const double L = std::isfinite(inv) && std::fabs(inv) > kTiny ? ref / inv : 0.0;
  if (!(std::fabs(L) > kTiny) || !std::isfinite(L)) return 0.0;
  return surface * (1.0 - my_erf(d / L));
}

// Inverts giveConcentrationAtReinforcement: finds the time when the content at the cover reaches
// C_crit. The inverse error function gives the required product h of mean diffusion and time,
// which is then solved for the time.
double ZKElementChloridesLoad::giveInductionTime_(double a, double w, double cover_mm) {
  const double c = cover_mm < 0.0 ? cover : cover_mm;
  const double C_surf = a * C_s;
  // A surface content below the critical one can never raise the inside above it. This return
  // comes before crack_factor, so w is not recorded in that case.
  if (C_surf < C_crit || !(C_surf > 0.0)) return kNever;
  const double z = my_erfinv(1.0 - C_crit / C_surf);
  const double F = crack_factor(ind_crack_h, ind_factor_h, w);
  const double z2 = 4.0 * z * z;
  double h = kNever;
  if (z2 > kTiny && std::isfinite(z2)) {
    const double q = c * c / z2;
    h = q / F;
    if (std::fabs(F) <= kTiny || std::fabs(F) <= std::fabs(q) * kEps) h = kNever;
  }
  // Without diffusion the content never reaches the critical one.
  if (!(D_ref > kTiny)) return kNever;
  // First solves with the ageing branch, which holds only if the result lies before t_c; otherwise
  // the constant branch is solved. For the values in apparent_diffusion, h = 1200 gives t1 = 90,
  // which is past 40, so the answer is 1200 / 10 - 40 = 80.
  const double t1 = std::pow((1.0 - m) * h / (std::pow(t_ref, m) * D_ref), 1.0 / (1.0 - m));
  if (t1 < t_c) return t1;
  return h / (std::pow(t_ref / t_c, m) * D_ref) - t_c * m / (1.0 - m);
}

double ZKElementChloridesLoad::i_corr_fnc_(double Cl, double T, double tau) const {
  // Below 0.36 the rate is zero: with 250 kg/m^3 of cement, Cl = 0.001 gives 0.25 and no
  // corrosion, while 0.004 gives 1.0 and a rate.
  const double a = Cl * cement;
  if (a < 0.36 || !(T > 0.0)) return 0.0;
  const double a1 = 1.69 * a;
  const double R_c = std::exp(8.03 - 0.549 * std::log(1.0 + a1));
  // T divides, hence the check above; tau is held at 0.1 or more because its negative power grows
  // without bound towards zero.
  return 0.926 * std::exp(7.98 + 0.7771 * std::log(a1) - 3006.0 / T - 0.000116 * R_c +
                          2.24 * std::pow(std::max(tau, 0.1), -0.215));
}

double ZKElementChloridesLoad::x_corr_cr_fnc_(double d, double c) const {
  const ZKCorrosionParams& p = corrosion;
  // The sum is in metres and the factor 1000 turns it into mm. With the old archive defaults and c
  // / d = 3 it is 3.54e-5 m, or 0.0354 mm. A zero diameter drops the A2 term.
  return (p.A1 + (d > kTiny ? p.A2 * c / d : 0.0) + p.A3 * p.F_T_CH) * 1000.0;
}

double ZKElementChloridesLoad::x_corr_sp_fnc_(double w, double x_cr) const {
  // A crack already wider than W_D adds nothing, so the result is not below x_cr. With W_D = 1, B
  // = 9.5 and w = 0.05 the added penetration is 0.1 mm.
  return std::max(corrosion.W_D - w, 0.0) / corrosion.B + x_cr;
}

double ZKElementChloridesLoad::dx_corr_dt_fnc_(double i, int spalled) const {
  return spalled != 0 ? corrosion.DX_CORR_DT_SPALLING * 0.001 : i * 0.0116 * corrosion.R_CORR;
}
