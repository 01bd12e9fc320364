// The reinforcement bar: parameters, the diagram law with its stiffness forms, the
// state with its three items, the echo, the data items and the outputs.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

// Models a one-dimensional reinforcement bar whose yield stress follows a function of the model,
// scaled by a multiplier, and which stays linear elastic when no function is set.
// calculate_response fetches the point's state, law_response moves it by a strain increment, and
// the stiffness and compliance methods read the stress, strain and hardening value held there.
// Plastic strain, equivalent strain and the fatigue record are items in the state's list, reached
// through stored indices. The function also supplies the elastic modulus from its slope at zero,
// so it has to be set before a response is asked for.
ZK_IMPLEMENT_OBJECT(ZKReinforcementFatigueDNVGLData, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKReinforcementState, (ZKElastState<Sig1D, EEps1D>), 2)
// Registered under its run-time type name, as archives hold it.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKReinforcementState", ZKReinforcementState)
ZK_IMPLEMENT_OBJECT(ZKReinforcement, (ZKElastIsotropic<Sig1D, EEps1D, ZKElastState<Sig1D, EEps1D>, 1>), 4)

using namespace zk_reinf_detail;

namespace {

constexpr const char* kNames[] = {"FUNCTION",           "F_MULTIP",
                                  "F_MULTIPLIER",       "COMPRESSION",
                                  "FATIGUE_DNVGL_CHECK", "FATIGUE_DNVGL_C3",
                                  "FATIGUE_DNVGL_C4",   "FATIGUE_DNVGL_C3_CALCULATE",
                                  "FATIGUE_DNVGL_C4_CALCULATE"};
// The order must match kNames, because name_index returns a position in that table and the
// switches compare it with these values.
enum { P_FUNCTION, P_F_MULTIP, P_F_MULTIPLIER, P_COMPRESSION, P_CHECK, P_C3, P_C4, P_C3_CALC, P_C4_CALC };
// Lies a rounding error below -1, so a fatigue constant of -1 passes the test in set_parameter
// while -1.1 is refused.
constexpr double kLowestConstant = -1.000000000000222;

int name_index(const CString& name) {
  // An unknown name gives -1, which matches no case, so the callers fall back to the answer of the
  // elastic base.
  for (int i = 0; i < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++i)
    if (name.CompareNoCase(kNames[i]) == 0) return i;
  return -1;
}

[[noreturn]] void illegal_real(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
}

// Exactly 1.0 switches a flag on; 0, 0.5 or 2 give 0.
int flag_of(double v) { return v == 1.0 ? 1 : 0; }

}  // namespace

void zk_reinf_detail::set_1x1(RM& M, double v) {
  // Indices start at 1, and the matrix may arrive in another size, so it is resized before the
  // write.
  M.resize(1, 1);
  M(1, 1) = v;
}

// ---- the fatigue record ----

CString ZKReinforcementFatigueDNVGLData::description() const {
  return "Contains data for fatigue check according to DNVGL standard for reinforcement";
}

CString ZKReinforcementFatigueDNVGLData::item_label(int item) const {
  if (item == 1) return "Base_Stress";
  if (item == 2) return "Fatigue_Damage";
  char text[32];
  std::snprintf(text, sizeof text, "NextItem(%i)", item);
  return text;
}

// ---- the state ----

template <class T>
int ZKReinforcementState::find_or_add(const char* label) {
  // Reuses the item with this label if it is of class T; otherwise a zeroed one is added and its
  // index returned. The class test matters because the accessors later read the item as T.
  const int found = items.FindNoteF(label);
  if (found >= 1 && dynamic_cast<T*>(static_cast<ZKObject*>(items(found))) != nullptr) return found;
  T* fresh = new (std::nothrow) T;
  // The nothrow form returns null, so a lack of memory is reported as the program's own exception.
  if (fresh == nullptr) throw_zk(ZKAllocExc, 401);
  fresh->zero();
  return add_state_data(fresh, label);
}

ZKReinforcementState::ZKReinforcementState() : base_state(0, 0) {
  plastic_strain_index = find_or_add<SEEps<1, 0, 1>>("PLASTIC_STRAIN");
  eq_strain_index = find_or_add<ZKEqPlasticStrain>("EQ_PLASTIC_STRAIN");
  fatigue_index = find_or_add<ZKReinforcementFatigueDNVGLData>("REINFORCEMENT_FATIGUE_DNVGL");
}

// The indices are copied, not searched again, which holds only while the base copy keeps the items
// in the same order.
ZKReinforcementState::ZKReinforcementState(const ZKReinforcementState& src)
    : base_state(src),
      plastic_strain_index(src.plastic_strain_index),
      eq_strain_index(src.eq_strain_index),
      fatigue_index(src.fatigue_index) {}

ZKMaterState& ZKReinforcementState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKReinforcementState*>(&src)) return *this = *s;
  // A source of another class has no item indices to offer, so just the base part is taken and the
  // indices here stay.
  return base_state::operator=(src);
}

ZKReinforcementState& ZKReinforcementState::operator=(const ZKReinforcementState& src) {
  base_state::operator=(src);
  plastic_strain_index = src.plastic_strain_index;
  eq_strain_index = src.eq_strain_index;
  fatigue_index = src.fatigue_index;
  return *this;
}

// The base part goes first in both directions, since the check at the end of loading needs the
// items to be in place before the indices are tested against them.
void ZKReinforcementState::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  if (ar.IsStoring()) {
    ar << plastic_strain_index << eq_strain_index << fatigue_index;
    return;
  }
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  if (!(version > 0)) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> plastic_strain_index >> eq_strain_index;
  // Version 1 archives hold no fatigue index. The value -1 then makes dnvgl_reinforcement return
  // null, and the fatigue steps are skipped for such a state.
  fatigue_index = -1;
  if (version >= 2) ar >> fatigue_index;
  // The accessors read the items at the indices as their classes.
  auto holds = [this](int index, auto* typed) {
    // The range is tested before get_data, so a damaged index from the archive is refused without
    // touching the list.
    ZKObject* item = index >= 1 && index <= items.GetSize() ? get_data(index) : nullptr;
    return dynamic_cast<decltype(typed)>(item) != nullptr;
  };
  // Only the fatigue index may be -1; the other two items are needed by the law.
  if (!holds(plastic_strain_index, static_cast<RCV*>(nullptr)) ||
      !holds(eq_strain_index, static_cast<ZKEqPlasticStrain*>(nullptr)) ||
      (fatigue_index != -1 && !holds(fatigue_index, static_cast<ZKReinforcementFatigueDNVGLData*>(nullptr))))
    throw_zk(ZKException, 303, "reinforcement state items");
}

ZKReinforcementFatigueDNVGLData* ZKReinforcementState::dnvgl_reinforcement() {
  // Null means that the state has no record, so callers must test the result.
  if (fatigue_index < 1 || fatigue_index > items.GetSize()) return nullptr;
  return dynamic_cast<ZKReinforcementFatigueDNVGLData*>(get_data(fatigue_index));
}

// ---- the material ----

ZKReinforcement::ZKReinforcement() : elastic(0) {
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKReinforcement::ZKReinforcement(double e, double density, double expansion, int function_index)
    : elastic(e, 0.0, density, expansion) {
  function.set_ref_id(function_index, -1);
}

ZKReinforcement::ZKReinforcement(const ZKReinforcement& src) : elastic(src) { copy_bar(src); }

ZKReinforcement& ZKReinforcement::operator=(const ZKReinforcement& src) {
  if (&src == this) return *this;
  elastic::operator=(src);
  copy_bar(src);
  return *this;
}

// Shared by the copy constructor and the assignment, so a new bar parameter has to be added here
// as well as in Serialize.
void ZKReinforcement::copy_bar(const ZKReinforcement& src) {
  function = src.function;
  f_multiplier = src.f_multiplier;
  compression = src.compression;
  // The fatigue settings are the material's input: a copy carries them as well, so that
  // a copied or restored model checks fatigue as the one it came from.
  fatigue_check = src.fatigue_check;
  fatigue_c3 = src.fatigue_c3;
  fatigue_c4 = src.fatigue_c4;
  fatigue_c3_calculate = src.fatigue_c3_calculate;
  fatigue_c4_calculate = src.fatigue_c4_calculate;
}

void ZKReinforcement::Serialize(CArchive& ar) {
  elastic::Serialize(ar);
  function.Serialize(ar);
  if (ar.IsStoring()) {
    ar << f_multiplier << compression;
    ar << fatigue_check << fatigue_c3 << fatigue_c4 << fatigue_c3_calculate << fatigue_c4_calculate;
    return;
  }
  // Older archives lack the later fields, so defaults come first and each version adds its own. A
  // version 2 archive, for example, supplies f_multiplier but leaves compression at 1. A new field
  // needs a higher class version and its own test here, after the existing ones, to keep the
  // reading order.
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  f_multiplier = 1.0;
  compression = 1;
  if (version >= 2) ar >> f_multiplier;
  if (version >= 3) ar >> compression;
  // Archives from schema 4 on hold the fatigue settings.
  if (version >= 4) ar >> fatigue_check >> fatigue_c3 >> fatigue_c4 >> fatigue_c3_calculate >> fatigue_c4_calculate;
}

// ---- data items ----

CString ZKReinforcement::item_label(int item) const {
  // The base items keep numbers 1 to n, and the function index follows as n + 1. The type, unit
  // and pointer methods split the range in the same way and must change together.
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_label(item);
  return item == n + 1 ? CString("Function") : CString("UNKNOWN");
}

int ZKReinforcement::item_type(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_type(item);
  return item == n + 1 ? 3 : 0;
}

CString ZKReinforcement::item_units(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_units(item);
  return item == n + 1 ? CString("None") : CString();
}

void* ZKReinforcement::item_ptr(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_ptr(item);
  if (item != n + 1) return nullptr;
  // The caller gets the address of a scratch member, not of the reference itself. It is rewritten
  // on each call, a missing function reads as 0, and a write through the pointer does not change
  // the function.
  item_value = function_index() >= 1 ? function_index() : 0;
  return &item_value;
}

// ---- parameters ----

void ZKReinforcement::write() const {
  elastic::write();
  std::ostream& out = zkout;
  out << "FUNCTION" << " " << "\n *data_id_ptr: " << function_index();
  out << "F_MULTIP" << " " << f_multiplier;
  // Compression and the fatigue settings are echoed only when switched on.
  if (compression == 1) out << "COMPRESSION" << " " << 1;
  if (fatigue_check == 1) {
    out << "FATIGUE_DNVGL_CHECK" << " " << fatigue_check << "FATIGUE_DNVGL_C3" << " " << fatigue_c3
        << "FATIGUE_DNVGL_C4" << " " << fatigue_c4 << "FATIGUE_DNVGL_C3_CALCULATE" << " " << fatigue_c3_calculate
        << "FATIGUE_DNVGL_C4_CALCULATE" << " " << fatigue_c4_calculate;
  }
}

// Returns null when no function is set, no model exists or the index lies beyond the model's list.
// The law and the stiffness methods take null as linear elastic.
const ZKFunction* ZKReinforcement::diagram() const {
  const int f = function_index();
  if (f < 1) return nullptr;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || f > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(f));
}

void ZKReinforcement::slope_from_diagram() {
  const ZKFunction* f = diagram();
  if (f == nullptr) return;
  // The diagram is stress over equivalent plastic strain, scaled by the multiplier, and its slope
  // at zero becomes E. With a slope of 200000 and a multiplier of 1.1, E becomes 220000. The
  // stiffness and compliance are rebuilt only if E really changes.
  const double slope = f_multiplier * f->df_dx(0.0);
  if (!is_equal(slope, E, kTiny, kRel)) {
    E = slope;
    calculate_elast_stiff();
    calculate_elast_compl();
  }
}

int ZKReinforcement::set_parameter(const CString& name, double& value) {
  // The elastic base sees the name first; its result is returned only if the name is not one of
  // the bar's own.
  const int base = elastic::set_parameter(name, value);
  switch (name_index(name)) {
    case P_FUNCTION: {
      function.set_ref_id(static_cast<int>(value), -1);
      const int f = function_index();
      if (f < 1) throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 504, zkint_to_zkstring(f, 0));
      slope_from_diagram();
      return 1;
    }
    case P_F_MULTIP:
    case P_F_MULTIPLIER:
      if (value < 0.0) illegal_real(value);
      f_multiplier = value;
      // Either order of input gives the same E: a multiplier read before the function is just
      // stored, and the later FUNCTION applies it.
      if (function_index() >= 1) slope_from_diagram();
      return 1;
    case P_COMPRESSION: compression = flag_of(value); return 1;
    case P_CHECK: fatigue_check = flag_of(value); return 1;
    case P_C3:
    case P_C4:
      (name_index(name) == P_C3 ? fatigue_c3 : fatigue_c4) = value;
      // Written as a negated comparison so that a value that is not a number is refused too.
      if (!(value >= kLowestConstant)) illegal_real(value);
      return 1;
    case P_C3_CALC: fatigue_c3_calculate = flag_of(value); return 1;
    case P_C4_CALC: fatigue_c4_calculate = flag_of(value); return 1;
    default: return base;
  }
}

int ZKReinforcement::get_parameter(const CString& name, double& value) {
  const int base = elastic::get_parameter(name, value);
  switch (name_index(name)) {
    case P_FUNCTION: value = function_index(); return 1;
    case P_F_MULTIP:
    case P_F_MULTIPLIER: value = f_multiplier; return 1;
    case P_COMPRESSION: value = compression; return 1;
    case P_CHECK: value = fatigue_check; return 1;
    case P_C3: value = fatigue_c3; return 1;
    case P_C4: value = fatigue_c4; return 1;
    case P_C3_CALC: value = fatigue_c3_calculate; return 1;
    case P_C4_CALC: value = fatigue_c4_calculate; return 1;
    default: return base;
  }
}

// Scales the diagram of a running model. Unlike set_parameter, it does not take E anew from the
// diagram, so the elastic stiffness stays.
int ZKReinforcement::change_parameter(const CString& name, double& value) {
  const int base = elastic::change_parameter(name, value);
  const int k = name_index(name);
  if (k != P_F_MULTIP && k != P_F_MULTIPLIER) return base;
  if (value < 0.0) illegal_real(value);
  f_multiplier = value;
  return 1;
}

void ZKReinforcement::check(ZKFEModel* model) {
  if (model == nullptr) return;
  const int f = function_index();
  // Both -1 and 0 count as no function. With three functions in the model, -1 to 3 pass and 4
  // raises the error with the id as the user knows it.
  if (f >= -1 && f <= model->functions.GetSize()) return;
  const CString id_text = mapped_zkint_to_zkstring(f, model->functions_smart_ids_map, 0);
  throw_zk(ZKFEModelExc, 301, "function_id", id_text.GetString(), label(model).GetString());
}

// ---- states ----

ZKReinforcementState& ZKReinforcement::reinforcement_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKReinforcementState*>(static_cast<ZKMaterState*>(point.state));
  // A missing state or one of another class ends in an exception, so the callers can use the
  // reference without a test.
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKReinforcement::create_state() const {
  ZKReinforcementState* state = new (std::nothrow) ZKReinforcementState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  // Resetting through the material gives the new state the starting values that belong to it; the
  // caller receives the only pointer.
  reset_state(*state);
  return state;
}

void ZKReinforcement::reset_state(ZKMaterState& s) const {
  elastic::reset_state(s);
  // The cast to a reference throws if the state is not a reinforcement state.
  auto& state = dynamic_cast<ZKReinforcementState&>(s);
  // Without a function the law never writes the plastic items, so they need no reset.
  if (function_index() >= 1) {
    state.eps_plast().zero();
    state.eq_strain() = 0.0;
  }
  if (fatigue_check == 1)
    if (ZKReinforcementFatigueDNVGLData* record = state.dnvgl_reinforcement()) record->zero();
}

// ---- response ----

double ZKReinforcement::cut_start(ZKReinforcementState& state, double Em) const {
  // A cut point holds no stress at a negative elastic strain; its trial starts from that
  // strain, so that the bar carries again from zero elastic strain on.
  const double elastic_strain = state.eps()(1) - state.eps_plast()(1);
  // With a modulus of 200000 and an elastic strain of -0.001, the start is -200. An increment of
  // 0.0015 then gives a trial stress of 100, not 300.
  return compression_cut(elastic_strain) ? Em * elastic_strain : state.sigma()(1);
}

// Takes an elastic trial step and, if it passes the diagram, brings the stress back in one
// explicit correction without iteration. The state's strain, stress and plastic items change only
// with UPDATE_STATE, so trial calls can be repeated from the same start.
double ZKReinforcement::law_response(double de, UpdateFlag flag, ZKMaterPoint& point,
                                     ZKReinforcementState& state) const {
  const bool commit = flag == UPDATE_STATE;
  // This call must come before the update, because it stores the base stress from the stress
  // before the step. The call at the end needs the stress after it.
  if (fatigue_check == 1) calculate_responseFatigueDNVGL(1, point, commit);
  const double Em = modulus();
  const double eps = state.eps()(1);
  const double sigma_t = cut_start(state, Em) + Em * de;
  double result = sigma_t, dep = 0.0;
  const ZKFunction* f = diagram();
  const double kappa = f != nullptr ? state.eq_strain() : 0.0;
  double kappa_new = kappa;
  if (f != nullptr) {
    const double s = f_multiplier * (*f)(kappa);
    // The cut is decided by the elastic strain at the end of the step. It is tested before
    // yielding, so a cut bar carries no stress and gains no plastic strain.
    if (compression_cut(eps + de - state.eps_plast()(1))) {
      result = 0.0;
    } else if (std::fabs(sigma_t) > s) {
      // Take a diagram of 500 + 2000 kappa, a modulus of 200000, kappa 0 and a trial stress of
      // 600. The excess of 100 gives kappa_new = 0.0005, the diagram then gives 501, and dep is 99
      // / 200000 = 0.000495.
      kappa_new = kappa + (std::fabs(sigma_t) - s) / Em;
      const double s_new = f_multiplier * (*f)(kappa_new);
      result = sgn(s_new, sigma_t);
      dep = sgn((std::fabs(sigma_t) - s_new) / Em, sigma_t);
    }
  }
  if (commit) {
    state.eps()(1) = eps + de;
    state.sigma()(1) = result;
    if (f != nullptr) {
      // Adding dep keeps stress and elastic strain consistent: after yielding, strain minus
      // plastic strain equals the new stress divided by the modulus.
      state.eps_plast()(1) += dep;
      state.eq_strain() = kappa_new;
    }
  }
  if (fatigue_check == 1) calculate_responseFatigueDNVGL(0, point, commit);
  return result;
}

double ZKReinforcement::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKReinforcementState& state = reinforcement_state(point);
  // An empty increment counts as zero strain, which still runs the law.
  const double result = law_response(de.rows() >= 1 ? de(1) : 0.0, flag, point, state);
  s.resize(1);
  s(1) = result;
  return 0.0;
}

// The cases run from no diagram, through the cut, to yielding and elastic behaviour. The floor of
// 0.001 of the modulus keeps the stiffness positive: on a flat diagram with a modulus of 200000 it
// returns 200.
double ZKReinforcement::law_tangent(ZKReinforcementState& state) const {
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) return Em;
  const double sigma = state.sigma()(1);
  if (compression_cut(state.eps()(1) - state.eps_plast()(1))) return 0.001 * Em;
  const double kappa = state.eq_strain();
  if (std::fabs(sigma) >= f_multiplier * (*f)(kappa) - kTiny)
    return std::max(f_multiplier * f->df_dx(kappa), 0.001 * Em);
  return Em;
}

double ZKReinforcement::law_secant(ZKReinforcementState& state) const {
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) return Em;
  const double sigma = std::fabs(state.sigma()(1));
  if (compression_cut(state.eps()(1) - state.eps_plast()(1))) return 0.001 * Em;
  const double kappa = state.eq_strain();
  if (sigma >= f_multiplier * (*f)(kappa) - kTiny) {
    // At first yield kappa can still be zero; the guard then returns the modulus instead of
    // dividing by it.
    const double k = kappa > sigma * kRel ? sigma / kappa : Em;
    return std::max(k, 0.001 * Em);
  }
  return Em;
}

void ZKReinforcement::tangent_stiff(ZKMaterPoint& point, RM& K) { set_1x1(K, law_tangent(reinforcement_state(point))); }

void ZKReinforcement::secant_stiff(ZKMaterPoint& point, RM& K) { set_1x1(K, law_secant(reinforcement_state(point))); }

void ZKReinforcement::tangent_compl(ZKMaterPoint& point, RM& C) {
  ZKReinforcementState& state = reinforcement_state(point);
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) {
    set_1x1(C, get_elast_compl()(1, 1));
    return;
  }
  if (compression_cut(state.eps()(1) - state.eps_plast()(1))) {
    // The inverse of the reduced stiffness that law_tangent gives for a cut bar.
    set_1x1(C, 1.0 / (0.001 * Em));
    return;
  }
  const double kappa = state.eq_strain();
  if (std::fabs(state.sigma()(1)) >= f_multiplier * (*f)(kappa) - kTiny) {
    const double d = f_multiplier * f->df_dx(kappa);
    // A flat diagram has no finite compliance, so 1e20 is returned instead of a division by zero.
    set_1x1(C, std::fabs(d) > kRel ? 1.0 / d : 1e20);
    return;
  }
  set_1x1(C, 1.0 / Em);
}

void ZKReinforcement::secant_compl(ZKMaterPoint& point, RM& C) {
  ZKReinforcementState& state = reinforcement_state(point);
  const double Em = modulus();
  const ZKFunction* f = diagram();
  if (f == nullptr) {
    set_1x1(C, 1.0 / Em);
    return;
  }
  if (compression_cut(state.eps()(1) - state.eps_plast()(1))) {
    set_1x1(C, 1.0 / (0.001 * Em));
    return;
  }
  const double sigma = std::fabs(state.sigma()(1)), kappa = state.eq_strain();
  if (sigma >= f_multiplier * (*f)(kappa) - kTiny) {
    // The ratio is turned round against law_secant, so here it is the stress that is guarded
    // against zero.
    set_1x1(C, sigma > kappa * kRel ? kappa / sigma : 1.0 / Em);
    return;
  }
  set_1x1(C, 1.0 / Em);
}

// ---- outputs ----

void zk_reinf_detail::register_point_output(const CString& label, unsigned format, int identification) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  // An attribute already registered under this label is reused, so several materials may ask for
  // the same output.
  int id = output.find_data_attr(label, "ELEMENT_IPS", -1, 0);
  if (id < 1) {
    id = -1;
    output.register_data(new ZKElemIntPointDataAttr(label, static_cast<ZKDataAttr::Identification>(identification),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, format),
                         id, nullptr, nullptr, 1);
    id = output.find_data_attr(label, "ELEMENT_IPS", -1, 0);
  }
  for (int k : {id, id + 1}) {
    // The attribute after the found one gets the same settings. If registering failed and id is
    // still below 1, the range test skips both.
    if (k < 1 || k > output.GetSize()) continue;
    ZKDataAttr* attribute = output.data_attr(k);
    if (attribute == nullptr) continue;
    attribute->iterator_fix_flag = 2;
    attribute->iterator_fix_mode = 2;
  }
}

void ZKReinforcement::register_output_data(const CString& suffix) const {
  if (FE_Model_Ptr.get() == nullptr) return;
  elastic::register_output_data(suffix);
  // A bar without a function has no plastic strain to show, and its fatigue output is left out
  // too.
  if (function_index() < 1) return;
  register_point_output(CString("PLASTIC_STRAIN") + suffix, 3);
  if (fatigue_check == 1) register_point_output(CString("REINFORCEMENT_FATIGUE_DNVGL") + suffix, 1);
}
