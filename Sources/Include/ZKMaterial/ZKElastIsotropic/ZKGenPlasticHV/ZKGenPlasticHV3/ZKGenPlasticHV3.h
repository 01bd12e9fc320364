// GP3: the cyclic von Mises steel. With R > 0 the yield surface of initial size R fy
// moves by a back stress under the Armstrong-Frederick rule (K1 the kinematic modulus,
// K2 the dynamic recovery), so cyclic loading shows the Bauschinger effect; R = 0 is
// the plasticity template. The state is a GPS3 with "BACK_STRESS".
#pragma once

#include <algorithm>
#include <cmath>
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2State.h"

namespace zk_gp_detail {

// Each slot names one per-thread scratch object. The numbers must differ from each other because
// the objects are in use together: the backup in slot 107 has to survive while the projection
// fills the workspace in slot 108.
inline constexpr int kBackup3Slot = 107, kWork3Slot = 108, kFrame3Slot = 109, kAlpha3Slot = 110;

// The kinematic projection's workspace of one thread.
struct Workspace3 : public ZKObject {
  // C3 is the normal block of the compliance, V holds the principal directions as columns and Vt
  // is its transpose. T6 turns strains and S6 stresses from the principal to the global frame; S6t
  // turns stresses the other way.
  RM C3, V, Vt, T6, S6, S6t;
  // The principal values, and the third principal direction as the hardening rule wants it.
  RCV values = RCV(3), d3 = RCV(3);
  // Plastic strain increment in the principal frame, where it has no shear.
  PEps<3> dep;
  // alpha_p and dalpha are the old back stress and its increment in the principal frame; dalpha6
  // is that increment in the global frame.
  Sig3D alpha_p, dalpha, dalpha6;
  SEEps<3, 3, 1> dEp;
  // C3 and Vt are filled element by element without a resize, so their sizes must be set here.
  Workspace3() {
    C3.resize(3, 3);
    V.resize(3, 3);
    Vt.resize(3, 3);
    T6.resize(6, 6);
    S6.resize(6, 6);
    S6t.resize(6, 6);
  }
};

// Loading: enters the class chain of `own` into the archive's version map when the
// archive meets the class first, and answers own's schema. An archive whose own word is
// `earlier` was written while the name denoted the plain template: its chain has no
// word for the level `missing`, which is entered with `earlier` without reading.
int read_class_chain(CArchive& ar, CRuntimeClass* own, CRuntimeClass* missing, int earlier);

// The template's backup has no place for a back stress, so it is kept beside it. A rollback must
// put back both parts, or stress and back stress would belong to different steps.
struct Backup3 : public ZKObject {
  Backup<Sig3D, EEps3D, SEEps<3, 3, 1>> base;
  Sig3D alpha;
};

}  // namespace zk_gp_detail

// The response adds the elastic trial stress, subtracts the back stress and tests the yield
// function on this relative stress with the strength from shifted(). If it yields,
// kinematic_projection returns the stress and updates plastic strain, hardening and back stress;
// the back stress is then added again. With R exactly 0 the back stress is left out and the
// template's own projection runs. The response, the projection and the frame change reach the
// state through state3, which first replaces a plain template state.
template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
class GP3 : public GP<Sig, Eps, SEps, F, HR, SRD, n, m> {
 public:
  typedef GP<Sig, Eps, SEps, F, HR, SRD, n, m> base;
  typedef GPS3<Sig, Eps, SEps, n, m> State3;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(GP3, base)

 public:
  // Tested for exact equality with 0 in calculate_response, so even a tiny positive R takes the
  // kinematic path.
  double R = 0.0;
  double K1 = 74000.0;
  double K2 = 1000.0;

  GP3() : GP3(0) {}
  explicit GP3(int thread) : base(thread) {
    // The default is converted to the current stress unit here; the long constructor below stores
    // its K1_ as given, so its caller must already use that unit.
    K1 = 74000.0 * zk_plastic::stress_factor();
    this->properties |= 0x40;
  }
  GP3(double e, double nu, double density, double expansion, const F& f, const HR& hr, const SRD& srd,
      const double& R_, const double& K1_, const double& K2_)
      : base(e, nu, density, expansion, f, hr, srd), R(R_), K1(K1_), K2(K2_) {
    this->properties |= 0x40;
  }
  GP3(const GP3& src) : base(src), R(src.R), K1(src.K1), K2(src.K2) {}
  ~GP3() override = default;
  // Assignment through a reference to the template: a source that is really a GP3 is copied whole,
  // while a plain one fills the template's part and leaves R, K1 and K2 as they were.
  base& operator=(const base& src) override {
    if (const GP3* s = dynamic_cast<const GP3*>(&src)) return *this = *s;
    return base::operator=(src);
  }
  virtual GP3& operator=(const GP3& src) {
    // The qualified call is not dispatched virtually, so it cannot come back to the override above
    // and recurse.
    base::operator=(src);
    R = src.R;
    K1 = src.K1;
    K2 = src.K2;
    return *this;
  }

  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      base::Serialize(ar);
      ar << R << K1 << K2;
      return;
    }
    // Archives of version 1 hold the plain template under this name.
    const int version = zk_gp_detail::read_class_chain(ar, this->GetRuntimeClass(), base::GetThisClass(), 1);
    // Runs after the class chain has been entered, since version 1 archives lack the word for one
    // level of it. The three values follow the template's part in the same order as they are
    // stored.
    base::Serialize(ar);
    if (version == 1) {
      // R = 0 makes a material from such an archive respond as the plain template it was saved as.
      R = 0.0;
      K1 = 74000.0 * zk_plastic::stress_factor();
      K2 = 1000.0;
      return;
    }
    ar >> R >> K1 >> K2;
  }

  CString description() const override { return "3D cyclic bi-linear steel material - Von Mises criterion"; }
  int number_of_items() const override { return base::number_of_items() + 3; }
  CString item_label(int item) const override {
    // Items count from 1 and the new ones follow the template's. If the template has 10 items,
    // item 11 gives k = 1 and is R, item 13 gives k = 3 and is K2; k below 1 belongs to the
    // template. The other item methods use the same offset, so they must change together.
    const int k = item - base::number_of_items();
    if (k < 1) return base::item_label(item);
    static const char* const labels[3] = {"R", "K1", "K2"};
    return k <= 3 ? CString(labels[k - 1]) : CString("UNKNOWN");
  }
  CString item_units(int item) const override {
    const int k = item - base::number_of_items();
    if (k < 1) return base::item_units(item);
    // The unit name comes from the current model; without a model the string is empty.
    const ZKFEModel* model = FE_Model_Ptr.get();
    if (k == 1) return "None";
    return k <= 3 && model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString();
  }
  int item_type(int item) const override {
    const int k = item - base::number_of_items();
    if (k < 1) return base::item_type(item);
    return k <= 3 ? 5 : 0;
  }
  void* item_ptr(int item) const override {
    const int k = item - base::number_of_items();
    if (k < 1) return base::item_ptr(item);
    // The pointer leads into this material itself, so it is valid only while the material lives,
    // and a write through it does not pass the range check of set_parameter.
    auto* self = const_cast<GP3*>(this);
    return k == 1 ? &self->R : k == 2 ? &self->K1 : k == 3 ? static_cast<void*>(&self->K2) : nullptr;
  }
  void write() const override {
    base::write();
    zkout << "R" << " " << R << " " << "K1" << " " << K1 << " " << "K2" << " " << K2 << " ";
  }

  int set_parameter(const CString& name, double& value) override {
    // The template sees the name first, and its answer is returned when the name is none of the
    // three here.
    int taken = base::set_parameter(name, value);
    double* field = name.CompareNoCase("R") == 0 ? &R : name.CompareNoCase("K1") == 0 ? &K1
                                                     : name.CompareNoCase("K2") == 0 ? &K2 : nullptr;
    if (field != nullptr) {
      *field = value;
      // R may be 0, which selects the template's behaviour, while K1 and K2 must be positive. A
      // NaN fails either comparison and is reported too.
      const bool ok = field == &R ? value >= 0.0 : value > 0.0;
      if (!ok) zk_gp_detail::illegal_real(value, "set_param_(ZKGenPlasticHV3)");
      taken = 1;
    }
    return taken;
  }
  int get_parameter(const CString& name, double& value) override {
    const int taken = base::get_parameter(name, value);
    if (name.CompareNoCase("R") == 0) value = R;
    else if (name.CompareNoCase("K1") == 0) value = K1;
    else if (name.CompareNoCase("K2") == 0) value = K2;
    else return taken;
    return 1;
  }
  using base::change_parameter;
  int change_parameter(const CString& name, double& value) override {
    const int taken = set_parameter(name, value);
    // The name may be one the template handles, such as an elastic constant, so the matrices that
    // the response and the projection read are rebuilt after the change.
    this->calculate_elast_stiff();
    this->calculate_elast_compl();
    return taken;
  }

  ZKMaterState* create_state() const override {
    State3* state = new (std::nothrow) State3(0);
    // The allocation does not throw by itself; a failure is turned into the program's own
    // exception 401.
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override {
    base::reset_state(s);
    // The pointer form of the cast gives null for a plain template state, which then gets the
    // template's reset alone.
    if (State3* typed = dynamic_cast<State3*>(&s)) typed->back_stress().zero();
  }

  double calculate_response(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override;
  void transform_state(const RM& M, ZKMaterPoint& point) const override;

 protected:
  // The point's state. A model archived while this class name denoted the plain template
  // holds the template's states at its points: such a state, and each saved copy of it, is
  // taken over with everything it holds (stress, strains, plastic strain, hardening,
  // regime); its back stress starts at zero, as that model's isotropic hardening had none.
  static State3& state3(ZKMaterPoint& point) {
    // Call this before taking references into the state: the first call on an old point replaces
    // the state object, and later calls return at the first test.
    ZKMaterState* current = point.state;
    if (State3* typed = dynamic_cast<State3*>(current)) return *typed;
    const auto* plain = dynamic_cast<const typename base::State*>(current);
    // A state of neither type, or none at all, cannot be taken over and raises exception 303.
    if (plain == nullptr) throw_zk(ZKException, 303, "0");
    State3* taken = taken_over(*plain);
    point.state = taken;
    for (int k = 1; k <= point.stored_states.GetSize(); ++k) {
      // A reference to the list's slot, so the assignment below replaces the saved copy in place.
      // GetAtF counts from 1. Copies already converted, empty slots and objects of other types are
      // left alone.
      Op_UM<ZKObject*>& saved = point.stored_states.GetAtF(k);
      ZKObject* held = saved;
      if (dynamic_cast<State3*>(held) != nullptr) continue;
      if (const auto* copy = dynamic_cast<const typename base::State*>(held))
        saved = static_cast<ZKObject*>(taken_over(*copy));
    }
    return *taken;
  }
  static State3* taken_over(const typename base::State& plain) {
    State3* state = new (std::nothrow) State3(plain);
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    return state;
  }
  // The strength of the relative stress, floored so that a softening law cannot turn the
  // elastic range inside out.
  double shifted(double c) const { return std::max(c + R - 1.0, 0.01 * R); }
  // On entry and on return state.sigma() holds the relative stress, not the stress; the caller
  // subtracts and adds the back stress.
  double kinematic_projection(ZKMaterPoint& point) const;
};

// The parentheses keep the commas of the template lists from splitting the macro's arguments.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>),
                             (GP3<Sig, Eps, SEps, F, HR, SRD, n, m>), GP3, (GP<Sig, Eps, SEps, F, HR, SRD, n, m>), 3,
                             "ZKGenPlasticHV3<INST_PARAMS_LIST_ZKGenPlasticHV3>::classGP3")

#define ZK_GP3_TEMPLATE template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
#define ZK_GP3 GP3<Sig, Eps, SEps, F, HR, SRD, n, m>

ZK_GP3_TEMPLATE
double ZK_GP3::calculate_response(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  using namespace zk_gp_detail;
  State3& state = state3(point);
  if (de.rows() != 6) {
    // Increments with other than six components go through the reduced response, which works on
    // the point's state directly. The whole state is copied first and put back for a trial.
    State3& copy = zk_basic_scratch<State3>(kStateCopySlot, this->thread_index);
    copy = state;
    const double r = const_cast<GP3*>(this)->calculate_reduced_response(de, point, s);
    if (flag == base::TRIAL_STATE) state = copy;
    return r;
  }
  // Taken before the first change to the state, for use both after an exception and at the end of
  // a trial.
  Backup3& backup = zk_basic_scratch<Backup3>(kBackup3Slot, this->thread_index);
  this->save(state, backup.base);
  backup.alpha = state.back_stress();
  double result = 0.0;
  try {
    const RM& D = this->get_elast_stiff();
    Sig3D& sigma = state.sigma();
    EEps3D& eps = state.eps();
    for (int i = 1; i <= 6; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= 6; ++j) sum += D(i, j) * de(j);
      eps(i) += de(i);
      sigma(i) += sum;
    }
    Sig3D& alpha = state.back_stress();
    ZKYieldInfo& info = state.yield_info();
    double f = 0.0;
    if (R != 0.0) {
      // From here until the back stress is added again, state.sigma() is the relative stress, and
      // code called in between sees it that way.
      for (int i = 1; i <= 6; ++i) sigma(i) -= alpha(i);
      f = this->yield_function(info, shifted(state.soft_hard()), sigma);
    } else {
      f = this->yield_function(info, state.soft_hard(), sigma);
    }
    // f = 0 counts as elastic. An elastic step at a point that has yielded before is marked as
    // unloading, and the result stays 0.
    if (f > 0.0) {
      if ((info.flags & ZK_YIELD_YIELDED) == 0) info.flags = (info.flags & 0x1c) | ZK_YIELD_YIELDED;
      result = R == 0.0 ? this->project_stress_and_update_f(point) : kinematic_projection(point);
    } else if ((info.flags & ZK_YIELD_YIELDED) != 0) {
      info.flags |= ZK_YIELD_UNLOADING;
    }
    // alpha refers to the state's back stress, which the projection has updated by now, so the new
    // value is added and not the one subtracted above.
    if (R != 0.0)
      for (int i = 1; i <= 6; ++i) sigma(i) += alpha(i);
  } catch (...) {
    this->restore(state, backup.base);
    state.back_stress() = backup.alpha;
    throw;
  }
  // The stress is copied out before the rollback below, which would otherwise hand back the old
  // stress.
  s.resize(6);
  for (int i = 1; i <= 6; ++i) s(i) = state.sigma()(i);
  if (flag == base::TRIAL_STATE) {
    this->restore(state, backup.base);
    state.back_stress() = backup.alpha;
    // Written after the restore, so the error measure of a trial outlasts the rollback.
    state.performance() = result;
  }
  return result;
}

// Returns the relative stress to the moved and hardened yield surface. It works in the principal
// frame of the trial relative stress, searches the multiplier lambda by a secant iteration and
// applies the increments of the last evaluation to the state. The value returned measures the
// remaining iteration error relative to the stress.
ZK_GP3_TEMPLATE
double ZK_GP3::kinematic_projection(ZKMaterPoint& point) const {
  using namespace zk_gp_detail;
  // Relative threshold below which a divisor is not used.
  constexpr double e0 = 2.220446049250313e-13;
  State3& state = state3(point);
  Workspace3& w = zk_basic_scratch<Workspace3>(kWork3Slot, this->thread_index);
  // The normal block can be used in the principal frame because an isotropic compliance is the
  // same in each frame.
  const RM& C = this->get_elast_compl();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w.C3(i, j) = C(i, j);
  Sig3D& zeta = state.sigma();
  zeta.princ_vectors_values(w.V, w.values);
  for (int i = 1; i <= 3; ++i) w.d3(i) = w.V(i, 3);
  double L = this->hardening_rule.compute_char_length(point, w.d3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w.Vt(i, j) = w.V(j, i);
  // The back stress in the principal frame of the trial relative stress.
  const Sig3D& alpha = state.back_stress();
  // Built from the transpose, so it turns global components into principal ones. The back stress
  // need not share the principal axes, so all six components are kept.
  zeta.build_transformation(w.Vt, w.S6t);
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += w.S6t(i, j) * alpha(j);
    w.alpha_p(i) = sum;
  }
  const ZKHaighVestergaardCoord T = ZKHaighVestergaardCoord::of_principal(w.values(1), w.values(2), w.values(3));
  ZKYieldInfo& info = state.yield_info();
  const double c0 = state.soft_hard(), kappa0 = state.eq_plastic_strain();
  // The trial value is also the first end of the secant, at lambda = 0.
  const double f_t = this->yield_function(info, shifted(c0), T);
  ZKHaighVestergaardCoord md;
  AB_UM<unsigned, unsigned> mask;
  this->return_direction.evaluate(T, this->yield_function, c0, md);
  this->correct_return_direction(mask, md);
  double lambda0 = 0.0;
  // First estimate, with hardening and back stress still at their old values.
  this->yield_function.project_stress_on_f(info, T, shifted(c0), md, lambda0);

  struct At {
    double lambda, f, kappa, c, slope;
  } last{};
  // Takes the correction lambda * md, turns it into plastic strain by the compliance, and gets
  // hardening and back stress from that. It leaves its results in last, w.dep and w.dalpha, which
  // the update after the loop uses. md is captured by reference, so a new direction counts at the
  // next call.
  auto evaluate = [&](double lambda) {
    const ZKHaighVestergaardCoord d{lambda * md.xi, lambda * md.rho, md.theta};
    double ds[3];
    d.principal(ds[0], ds[1], ds[2]);
    for (int i = 1; i <= 3; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= 3; ++j) sum += w.C3(i, j) * ds[j - 1];
      w.dep(i) = sum;
    }
    const double dk = this->hardening_rule.compute_eq_plastic_strain(w.dep);
    last.lambda = lambda;
    last.kappa = kappa0 + dk;
    last.c = this->hardening_rule.compute_soft_hard_param(last.kappa, L);
    last.slope = this->hardening_rule.compute_soft_hard_param_derivative(last.kappa, L);
    if (last.slope < 0.0) info.flags |= ZK_YIELD_SOFTENING;
    // The K1 term has normal components only, as the plastic strain has no shear in this frame.
    // The recovery term uses the back stress from the start of the step.
    for (int i = 1; i <= 6; ++i)
      w.dalpha(i) = (i <= 3 ? 2.0 / 3.0 * K1 * w.dep(i) : 0.0) - K2 * w.alpha_p(i) * dk;
    const ZKHaighVestergaardCoord a = ZKHaighVestergaardCoord::of(w.dalpha);
    const ZKHaighVestergaardCoord N{T.xi - a.xi - d.xi, T.rho - a.rho - d.rho, T.theta - a.theta};
    last.f = this->yield_function(info, shifted(last.c), N);
  };
  evaluate(lambda0);
  double Al = 0.0, Af = f_t, Bl = lambda0, Bf = last.f, err = 0.0, dist = 0.0;
  for (int count = 0;;) {
    // Secant through A and B. With A = (0, 10) and B = (2, 2), next = 0 - 2 * 10 / (2 - 10) = 2.5.
    // If both values of f nearly agree, next stays at B, the distance becomes 0 and the loop ends.
    const double next = std::fabs(Bf - Af) > e0 * std::fabs(Bl - Al) ? Al - (Bl - Al) * Af / (Bf - Af) : Bl;
    dist = std::fabs(next - Bl);
    err = std::fabs(next) > e0 * dist ? dist / std::fabs(next) : dist;
    // The negated test also ends the loop on a NaN. A break comes before next is evaluated, so the
    // results kept are those at B.
    if (!(err >= 0.001) || ++count > 100) break;
    this->return_direction.evaluate(T, this->yield_function, last.c, md);
    this->correct_return_direction(mask, md);
    evaluate(next);
    // B replaces A only while it is on or outside the surface, so A stays on the side where f is
    // not negative.
    if (Bf >= 0.0) {
      Al = Bl;
      Af = Bf;
    }
    Bl = next;
    Bf = last.f;
  }

  // The increments of the last evaluation in the global frame.
  EEps3D::build_transformation(w.V, w.T6);
  zeta.build_transformation(w.V, w.S6);
  SEEps<3, 3, 1>& plastic = state.plastic_strain();
  Sig3D& back = state.back_stress();
  for (int i = 1; i <= 6; ++i) {
    double e = 0.0, a = 0.0;
    // Three columns are enough for the shear-free strain increment; the back stress increment
    // needs all six.
    for (int j = 1; j <= 3; ++j) e += w.T6(i, j) * w.dep(j);
    for (int j = 1; j <= 6; ++j) a += w.S6(i, j) * w.dalpha(j);
    w.dEp(i) = e;
    w.dalpha6(i) = a;
  }
  for (int i = 1; i <= 6; ++i) {
    plastic(i) += w.dEp(i);
    back(i) += w.dalpha6(i);
  }
  state.eq_plastic_strain() = last.kappa;
  state.soft_hard() = last.c;
  // The relative stress that the return made consistent, zeta_t - D dEp - d alpha: the
  // caller adds the new back stress, so the stress is the trial one less D dEp.
  const RM& D = this->get_elast_stiff();
  // Example in one component: trial stress 500 and back stress 100 give 400. With D dEp = 60 and d
  // alpha = 10 it becomes 330, and the caller adds 110 to reach 440 = 500 - 60.
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += D(i, j) * w.dEp(j);
    zeta(i) -= sum + w.dalpha6(i);
  }
  // The slope of the last evaluation settles the regime; a slope within kSlopeBound of zero counts
  // as perfect plasticity.
  if (std::fabs(last.slope) > kSlopeBound && last.slope > 0.0)
    info.flags = (info.flags & 0x33) | ZK_YIELD_HARDENING;
  else if (std::fabs(last.slope) > kSlopeBound && last.slope < 0.0)
    info.flags = (info.flags & 0x27) | ZK_YIELD_SOFTENING;
  else
    info.flags = (info.flags & 0x2f) | ZK_YIELD_PERFECT;
  info.value = L;
  const double M = std::sqrt(md.xi * md.xi + md.rho * md.rho) * err * dist;
  const double norm = zeta.two_norm();
  // The division is skipped when the stress is negligible, so a return to zero stress does not
  // divide by zero.
  return norm > e0 * M ? M / norm : M;
}

// M must be square with at most three rows.
ZK_GP3_TEMPLATE
void ZK_GP3::transform_state(const RM& M, ZKMaterPoint& point) const {
  using namespace zk_gp_detail;
  State3& state = state3(point);
  base::transform_state(M, point);
  // The back stress turns with the stress.
  const int k = M.rows();
  RM& R3 = *ZKTLSGlobalObjectPtr<RM>::get(kFrame3Slot, this->thread_index);
  RM& Ts = *ZKTLSGlobalObjectPtr<RM>::get(kAlpha3Slot, this->thread_index);
  R3.resize(3, 3);
  R3.zero();
  // Starts from the identity, so a 2 x 2 M turns the first two axes and leaves the third in place.
  for (int i = 1; i <= 3; ++i) R3(i, i) = 1.0;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) R3(i, j) = M(i, j);
  Ts.resize(6, 6);
  Sig3D& alpha = state.back_stress();
  alpha.build_transformation(R3, Ts);
  // The products go to a separate array because each row reads all the old components of alpha.
  double y[6];
  for (int i = 1; i <= 6; ++i) {
    y[i - 1] = 0.0;
    for (int j = 1; j <= 6; ++j) y[i - 1] += Ts(i, j) * alpha(j);
  }
  for (int i = 1; i <= 6; ++i) alpha(i) = y[i - 1];
}

#undef ZK_GP3
#undef ZK_GP3_TEMPLATE
