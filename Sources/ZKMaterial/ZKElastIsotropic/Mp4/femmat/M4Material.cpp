// The M4 family as an engine material: construction, parameters, the point state, the
// response with its unit handling and free strains, and the archive. The update runs in
// MPa: Young's modulus goes in converted from the model's stress unit and the stress
// comes back converted to it.
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace {

bool is(const CString& name, const char* keyword) { return name.CompareNoCase(keyword) == 0; }

// A missing state and a state of another material type both end in the exception, so callers can
// use the reference without a test.
ZKM4State& m4_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKM4State*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  return *state;
}

// A 1-based per-microplane array (entry 0 unused) in the archive form of a real matrix
// of np rows and one column.
void serialize_values(CArchive& ar, std::vector<double>& v) {
  // The matrix has one row fewer than the vector because entry 0 is not stored; an empty vector
  // becomes a matrix without rows.
  RM m(v.empty() ? 0 : static_cast<int>(v.size()) - 1, 1);
  for (int i = 1; i <= m.rows(); ++i) m(i, 1) = v[static_cast<std::size_t>(i)];
  m.Serialize(ar);
  if (ar.IsStoring()) return;
  // A matrix without rows passes whatever its column count, since an empty array is a valid
  // content.
  if (m.columns() != 1 && m.rows() != 0) throw_zk(ZKException, 303, "columns == 1");
  v.assign(static_cast<std::size_t>(m.rows()) + 1, 0.0);
  for (int i = 1; i <= m.rows(); ++i) v[static_cast<std::size_t>(i)] = m(i, 1);
}

// A projection matrix, rows 1 ... np and columns 1 ... 6, in the archive form of a real matrix.
void serialize_rows(CArchive& ar, std::vector<std::array<double, 7>>& rows) {
  RM m(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1, 6);
  for (int i = 1; i <= m.rows(); ++i)
    for (int k = 1; k <= 6; ++k) m(i, k) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  m.Serialize(ar);
  if (ar.IsStoring()) return;
  if (m.columns() != 6 && m.rows() != 0) throw_zk(ZKException, 303, "columns == 6");
  rows.assign(static_cast<std::size_t>(m.rows()) + 1, {});
  for (int i = 1; i <= m.rows(); ++i)
    for (int k = 1; k <= 6; ++k) rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = m(i, k);
}

void copy_into(RCVD& to, const RCVD& from) {
  to.resize(from.rows());
  for (int i = 1; i <= from.rows(); ++i) to(i) = from(i);
}

}  // namespace

// ---- state and work record ----

ZKMaterState& ZKM4State::operator=(const ZKMaterState& src) {
  // Assignment through the base type still copies the M4 histories if the source is an M4 state.
  // The inner assignment has a ZKM4State on the right, so it resolves to that class's own operator
  // and does not recurse.
  if (const auto* s = dynamic_cast<const ZKM4State*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

M4Data::M4Data() {
  c = {0.0,  0.62, 2.76, 4.0, 70.0, 2.95, 1.1, 50.0, 9.44, 1.1, 0.73, 0.2,
       1.15, 0.2,  0.5,  1.0, 0.02, 0.01, 1.0, 0.4,  7.0,  1.0, 10.0};
}

// Each M4 object asks for the same slot and index, so the contents may belong to another material.
// calculate_response therefore reloads the record through prepare_record before using it.
M4Data& M4::work_record() { return zk_basic_scratch<M4Data>(M4Data::kSlot, 0); }

// ---- construction and copying ----

M4::M4() { inittest(); }

// The elastic constants are assigned in the body before set_material, which converts E for the
// calibration.
M4::M4(int ideal, double density, double e, double nu, double a, int np, double k1, double k2, double k3, double k4,
       double s1, double s2, double s3, double s4)
    : NP(np), K1(k1), K2(k2), K3(k3), K4(k4), shrinkage(s1, e, s3, s4, s2) {
  E = e, mu = nu, rho = density, alpha = a;
  ideal_type = ideal;
  calculate_elast_stiff();
  calculate_elast_compl();
  inittest();
  set_material(work_record());
}

M4::M4(const M4& src) : SVKT(src) { copy_m4(src); }

M4& M4::operator=(const M4& src) {
  if (this == &src) return *this;
  SVKT::operator=(src);
  copy_m4(src);
  return *this;
}

MAT& M4::operator=(const MAT& src) {
  if (const auto* m = dynamic_cast<const M4*>(&src)) return *this = *m;
  return MAT::operator=(src);
}

void M4::copy_m4(const M4& src) {
  NP = src.NP, K1 = src.K1, K2 = src.K2, K3 = src.K3, K4 = src.K4;
  PSI = src.PSI, MY_U1 = src.MY_U1, ETA_V = src.ETA_V, ETA_D = src.ETA_D, ETA_N = src.ETA_N;
  shrinkage = src.shrinkage;
  rule.reset();
  // The rule is looked up again from NP and only if the source had one. A copy of an unprepared
  // material stays without a rule, and calculate_response then throws.
  if (src.rule) rule = mp_integ_rule_for(NP);
  w6 = src.w6, Nm = src.Nm, Mm = src.Mm, Lm = src.Lm;
  own = src.own;
  control = src.control;
}

void M4::load_record(M4Data& W) const {
  W.psi = PSI, W.myui = MY_U1, W.eta_v = ETA_V, W.eta_d = ETA_D, W.eta_n = ETA_N;
}

// Sizes depend on NP and nhist, so both must be final before the call.
void M4::initspace(M4Data& W) {
  own.size(NP);
  // The stand-alone driver starts afresh.
  for (RCV* v : {&deps, &x, &sig, &x0, &sig_prev, &residual, &correction}) v->zero();
  Km.zero();
  Dm.zero();
  W.strain_history.resize(nhist);
  W.strain_history.zero();
  W.stress_history.resize(nhist);
  W.stress_history.zero();
}

void M4::set_material(M4Data& W) {
  // The loops run over the rule's rows: np becomes its number of directions.
  rule = mp_integ_rule_for(NP);
  NP = rule->number_of_directions();
  ncreep = 0;
  nhist = 3 * NP + 1;
  initspace(W);
  load_record(W);
  // The conversion goes through kPa: 30 GPa is 30000000 kPa and becomes 30000 MPa. calbM needs
  // this modulus and the loaded parameters in the record.
  W.step.e_mod = stress_to_kPa(E) * 0.001;
  calbM(W);
  // The calibrated moduli are kept in the object because the work record is overwritten by later
  // loads.
  own.EV = W.step.EV, own.ED = W.step.ED, own.ET = W.step.ET, own.e_mod = W.step.e_mod;
  calwtrans();
  // prepare_material reduces ES0 in place and sets active; the test keeps a repeated set_material
  // from reducing it again.
  if (shrinkage.active == 0) shrinkage.prepare_material();
}

void M4::prepare_record(M4Data& W, double e_MPa) const {
  W.step.size(NP);
  load_record(W);
  W.step.e_mod = e_MPa;
  calbM(W);
}

// ---- parameters ----

int M4::set_parameter(const CString& name, double& value) {
  // Only the number changes here. The rule, the history length and the work arrays follow in
  // set_material, which has to run afterwards.
  if (is(name, "NPLANE")) return NP = zkreal_to_zkint(value), 1;
  double* own_values[] = {&K1, &K2, &K3, &K4, &PSI, &ETA_V, &ETA_D, &ETA_N, &MY_U1};
  const char* const names[] = {"K1", "K2", "K3", "K4", "PSI", "ETA_V", "ETA_D", "ETA_N", "MY_U1"};
  for (int i = 0; i < 9; ++i)
    if (is(name, names[i])) return *own_values[i] = value, 1;
  // Names are tried in turn, own values first, then the base class, then shrinkage, so an earlier
  // match hides a later one. Only the shrinkage part receives the unit converter.
  if (SVKT::set_parameter(name, value)) return 1;
  return shrinkage.set_parameter(name, value, *this);
}

int M4::get_parameter(const CString& name, double& value) {
  if (is(name, "NPLANE")) return value = NP, 1;
  const double own_values[] = {K1, K2, K3, K4, PSI, ETA_V, ETA_D, ETA_N, MY_U1};
  const char* const names[] = {"K1", "K2", "K3", "K4", "PSI", "ETA_V", "ETA_D", "ETA_N", "MY_U1"};
  for (int i = 0; i < 9; ++i)
    if (is(name, names[i])) return value = own_values[i], 1;
  return SVKT::get_parameter(name, value);
}

void M4::calD(int state, double** D) {
  SVK::calD(state, D);
  // The matrix is addressed from 1, and its order depends on the state: 6 for state 2, 4 for state
  // 3, otherwise 3.
  const int n = state == 2 ? 6 : state == 3 ? 4 : 3;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) D[i][j] *= 1000000.0;
}

// T and h are end-of-step values, so taking off half the increments gives the middle of the step.
// t is in seconds and shrinkage_strain wants days.
double M4::calhus() const { return shrinkage.shrinkage_strain(T - dT / 2.0, h - dh / 2.0, t / 86400.0) * dh; }

// ---- states ----

ZKMaterState* M4::create_state() const {
  // The nothrow form returns null on failure, which is turned into a thrown string literal, so a
  // handler has to catch const char*. The caller receives a raw pointer and with it the ownership.
  auto* state = new (std::nothrow) ZKM4State;
  if (state == nullptr) throw "Allocation failure";
  state->thread_index = thread_index;
  reset_state(*state);
  return state;
}

void M4::reset_state(ZKMaterState& s) const {
  SVKT::reset_state(s);
  auto* state = dynamic_cast<ZKM4State*>(&s);
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  // One volumetric value and three per plane: 21 planes give 64 entries. NP must already be the
  // rule's number of directions, or the length will not fit the update.
  const int n = 3 * NP + 1;
  state->vhep().resize(n);
  state->vhep().zero();
  state->vhsp().resize(n);
  state->vhsp().zero();
  if (ncreep > 0) {
    state->vhip().resize(ncreep);
    state->vhip().zero();
  }
}

// ---- response ----

ZKTimeTempHumidHistory* M4::climate_history(ZKFEModel& model) const {
  // The sign of id is ignored. An id of zero, or a record that is not a creep material, gives
  // null, and the caller then keeps its default climate.
  const int m = std::abs(static_cast<int>(id));
  auto* record = dynamic_cast<ZKCreepMaterial*>(m >= 1 ? model.get_material_ptr(m) : nullptr);
  return record != nullptr ? record->time_temp_humid_history() : nullptr;
}

double M4::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKM4State& state = m4_state(point);
  if (de.rows() != 6) {
    // The reduced response works directly on the point's state, so a copy is taken first. It is
    // put back after an exception, and also after a success unless the caller asked for
    // UPDATE_STATE.
    ZKM4State& copy = zk_basic_scratch<ZKM4State>(kStateSlot, thread_index);
    copy = state;
    try {
      const_cast<M4&>(*this).calculate_reduced_response(de, point, s);
    } catch (...) {
      state = copy;
      throw;
    }
    if (flag != UPDATE_STATE) state = copy;
    return 0.0;
  }
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  if (!rule) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "rule");
  M4Data& W = work_record();
  M4Step& st = W.step;
  prepare_record(W, stress_to_kPa(E) * 0.001);

  // Without a temperature and humidity history of the model's record the step runs at
  // 25 °C and 50 %.
  double T_old = temperature_from_C(25.0), T_new = T_old, h_old = 0.5, h_new = 0.5;
  if (ZKTimeTempHumidHistory* history = climate_history(const_cast<ZKFEModel&>(*model))) {
    ZKTimeTempHumid start, end;
    // Both ends of the step must be found, here signalled by 0, before either is used. Mixing one
    // found value with a default would create a false jump in temperature or humidity.
    if (start.interpolate_heap(model->current_time - model->time_increment, *history, -1) == 0 &&
        end.interpolate_heap(model->current_time, *history, -1) == 0) {
      T_old = start.temperature, h_old = start.humidity;
      T_new = end.temperature, h_new = end.humidity;
    }
  }
  st.temp = temperature_to_C(T_new);
  st.dtemp = temperature_to_C(T_new) - temperature_to_C(T_old);
  st.hum = h_new;
  st.dhum = h_new - h_old;
  st.time_s = time_to_day(model->current_time) * 86400.0;

  st.deps[1] = de(1), st.deps[2] = de(2), st.deps[3] = de(3);
  // The update numbers the shears differently: engine components 4, 5, 6 become 6, 4, 5. The
  // stresses and the stored strains below undo the same permutation, so the three places must
  // change together.
  st.deps[6] = de(4), st.deps[4] = de(5), st.deps[5] = de(6);
  copy_into(W.strain_history, state.vhep());
  copy_into(W.stress_history, state.vhsp());
  if (ncreep > 0) copy_into(W.creep_history, state.vhip());

  // Evaluated at mid-step and multiplied by the humidity change: with a positive ES0, drying gives
  // a negative strain and constant humidity gives none.
  const double shrink =
      shrinkage.shrinkage_strain(st.temp - st.dtemp / 2.0, st.hum - st.dhum / 2.0, st.time_s / 86400.0) * st.dhum;
  const double free = alpha * st.dtemp + shrink;
  // Thermal and shrinkage strains act equally in all directions, so only the normal components are
  // reduced and the shears stay.
  for (int k = 1; k <= 3; ++k) st.deps[k] -= free;

  before_update(W, &state);
  mplane(W, time_to_day(model->time_increment) * 86400.0);
  // The work record outlives this call and must not keep a pointer into the point's state.
  W.state = nullptr;

  s.resize(6);
  // Reverses the input conversion: 2.5 MPa becomes 2500 kPa and then the model's unit.
  auto out = [&](int k) { return stress_from_kPa(st.sigma[k] * 1000.0); };
  s(1) = out(1), s(2) = out(2), s(3) = out(3), s(4) = out(6), s(5) = out(4), s(6) = out(5);
  // Without this flag the point keeps its old histories, so trial strains of an iteration all
  // start from the same state. The strain added is the one left after the free strains were taken
  // off, not the full de.
  if (flag == UPDATE_STATE) {
    auto& eps = state.eps();
    const double mech[7] = {0.0, st.deps[1], st.deps[2], st.deps[3], st.deps[6], st.deps[4], st.deps[5]};
    for (int k = 1; k <= 6; ++k) eps(k) += mech[k];
    auto& sigma = state.sigma();
    for (int k = 1; k <= 6; ++k) sigma(k) = s(k);
    copy_into(state.vhep(), W.strain_history);
    copy_into(state.vhsp(), W.stress_history);
    if (ncreep > 0) copy_into(state.vhip(), W.creep_history);
  }
  return 0.0;
}

// ---- archive ----

void M4::Serialize(CArchive& ar) {
  SVKT::Serialize(ar);
  M4Step& s = own;
  // One list serves writing and reading, which keeps the two orders identical. Reordering or
  // adding entries changes the archive format.
  double* work[29] = {&s.scale, &s.shift,  &s.peak,   &s.EV,     &s.ED,     &s.ET,   &s.EVc,  &s.EDc,
                      &s.ETc,   &s.sV_lo,  &s.sV_up,  &s.sD_lo,  &s.sD_up,  &s.sN_b, &s.sT_b, &s.sV_old,
                      &s.sV,    &s.sD_old, &s.sN_old, &s.sT_old, &s.eV_old, &s.deV,  &s.eV,   &s.eD_old,
                      &s.deD,   &s.eD,     &s.eN,     &s.eT_old, &s.deT};
  if (ar.IsStoring()) {
    ar << NP;
    for (double* v : work) ar << *v;
  } else {
    ar >> NP;
    for (double* v : work) ar >> *v;
    // The rule is rebuilt from the NP just read, and NP is then set from the rule, before
    // calwtrans works with it.
    rule = mp_integ_rule_for(NP);
    NP = rule->number_of_directions();
    calwtrans();
    take_model_units();
  }
  Dm.Serialize(ar);
  Km.Serialize(ar);
  for (std::vector<std::array<double, 7>>* m : {&Nm, &Mm, &Lm}) serialize_rows(ar, *m);
  // Five rows are written but only the first four carry parameters; loading accepts any vector
  // with at least four.
  RCV k(5);
  k(1) = K1, k(2) = K2, k(3) = K3, k(4) = K4;
  k.Serialize(ar);
  if (!ar.IsStoring()) {
    if (k.rows() < 4) throw_zk(ZKException, 303, "k.rows() >= 4");
    K1 = k(1), K2 = k(2), K3 = k(3), K4 = k(4);
  }
  for (RCV* v : {&x0, &sig_prev, &x, &sig}) v->Serialize(ar);
  for (std::vector<double>* v : {&s.sD, &s.sN, &s.sL, &s.sM, &s.eN_old, &s.deN, &s.eL_old, &s.deL, &s.eM_old, &s.deM})
    serialize_values(ar, *v);
  residual.Serialize(ar);
  correction.Serialize(ar);
  serialize_values(ar, w6);
  AB_UM<int, int> flags;
  flags.SetSize(static_cast<int>(control.size()), -1);
  // The archive array counts from 1 and control from 0, hence the shift by one in both directions.
  for (int c = 1; c <= flags.GetSize(); ++c) flags(c) = control[static_cast<std::size_t>(c - 1)];
  flags.Serialize(ar);
  if (!ar.IsStoring()) {
    control.assign(static_cast<std::size_t>(flags.GetSize()), 0);
    for (int c = 1; c <= flags.GetSize(); ++c) control[static_cast<std::size_t>(c - 1)] = flags(c);
  }
  shrinkage.Serialize(ar);
}
