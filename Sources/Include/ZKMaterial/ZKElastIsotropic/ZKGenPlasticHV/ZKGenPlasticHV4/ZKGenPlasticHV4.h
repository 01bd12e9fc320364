// GP4: the confinement-sensitive plasticity template. It keeps GP2's data, states and
// rate effect and has its own return: the direction scaled by the bulk and shear moduli
// (so that the multiplier is a plastic strain), the hardening variable growing by the
// plastic volume change sqrt(3) lambda m_xi, and a secant iteration anchored at the
// trial point. "COMP_RED" below 1 scales the strength by the state's "FC_REDUCTION".
#pragma once

#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2.h"

namespace zk_gp_detail {

// The return below has a workspace slot of its own, separate from the slots named for the backup
// and the state copy.
inline constexpr int kIncrement4Slot = 116, kBackup4Slot = 118, kStateCopy4Slot = 119, kWork4Slot = 122;

}  // namespace zk_gp_detail

// calculate_response collects the strength scale from the rate effect and the reduction, installs
// it for the yield function and lets GP2's respond_with run the step with GP4's own return as a
// callback. That return keeps two directions: md, which drives the hardening variable, and nd, the
// same direction scaled by the elastic moduli, which moves the stress.
template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
class GP4 : public GP2<Sig, Eps, SEps, F, HR, SRD, n, m> {
 public:
  typedef GP2<Sig, Eps, SEps, F, HR, SRD, n, m> base2;
  typedef typename base2::base base;
  typedef typename base2::State2 State2;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(GP4, base2)

 public:
  // At 1 the state's reduction is not looked at; below 1 it multiplies the strength.
  double comp_red = 1.0;

  GP4() : GP4(0) {}
  explicit GP4(int thread) : base2(thread) {}
  // There is no argument for comp_red, so a material built here starts without reduction.
  GP4(double e, double nu, double density, double expansion, const F& f, const HR& hr, const SRD& srd, int rate_,
      double cr2_, double cr1_, double scr_, double viscosity_)
      : base2(e, nu, density, expansion, f, hr, srd, rate_, cr2_, cr1_, scr_, viscosity_) {}
  GP4(const GP4& src) : base2(src), comp_red(src.comp_red) {}
  ~GP4() override = default;
  base2& operator=(const base2& src) override {
    // A GP4 behind the reference is copied whole; from a plain GP2, comp_red keeps its present
    // value.
    if (const GP4* s = dynamic_cast<const GP4*>(&src)) return *this = *s;
    return base2::operator=(src);
  }
  virtual GP4& operator=(const GP4& src) {
    base2::operator=(src);
    comp_red = src.comp_red;
    return *this;
  }

  // GP's part, COMP_RED from schema 2 on and, from schema 3 on, the rate settings, which
  // earlier archives lost (they come back with their defaults there).
  void Serialize(CArchive& ar) override {
    // This calls GP's Serialize and passes over GP2's, which is why GP2's settings are stored
    // here. A field added to GP2 must be added here as well, under a new schema number.
    base::Serialize(ar);
    if (ar.IsStoring()) {
      ar << comp_red;
      ar << this->rate << this->cr2 << this->cr1 << this->scr << this->viscosity << this->fc_reduction;
      return;
    }
    const int version = ZKObject::get_archive_version_id(this->GetRuntimeClass());
    comp_red = 1.0;
    // The reads follow the order of the writes above; a schema 1 archive keeps the value 1 just
    // set, which means no reduction.
    if (version >= 2) ar >> comp_red;
    if (version >= 3) ar >> this->rate >> this->cr2 >> this->cr1 >> this->scr >> this->viscosity >> this->fc_reduction;
  }

  CString description() const override { return "ZK3DNonLinCementitious4 material"; }
  int number_of_items() const override { return base::elastic::number_of_items() + 3; }
  int item_type(int item) const override {
    const int N = base::elastic::number_of_items() + 4;
    if (item >= 1 && item <= N) return base::elastic::item_type(item);
    return item > N && item <= N + 3 ? 5 : 0;
  }

  int set_parameter(const CString& name, double& value) override {
    const int taken = base2::set_parameter(name, value);
    // The comparison is case-sensitive, so "comp_red" is left to GP2.
    if (name != "COMP_RED") return taken;
    comp_red = value;
    // Both ends of the range are legal; a NaN fails the test and is reported.
    if (!(value >= 0.0 && value <= 1.0)) zk_gp_detail::illegal_real(value, "set_param_(ZKGenPlasticHV4)");
    return 1;
  }
  int get_parameter(const CString& name, double& value) override {
    const int taken = base2::get_parameter(name, value);
    if (name != "COMP_RED") return taken;
    value = comp_red;
    return 1;
  }
  using base::change_parameter;
  int change_parameter(const CString& name, double& value) override {
    const int taken = set_parameter(name, value);
    // GP2 may have taken the name as an elastic constant, so the matrices are rebuilt.
    this->calculate_elast_stiff();
    this->calculate_elast_compl();
    return taken;
  }

  double calculate_response(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override {
    if (de.rows() != 6) return this->reduced_response(de, flag, point, s);
    State2& state = base2::state2(point);
    // a = 1 and c = 0 are handed on unchanged when the rate effect is off.
    double scale = 0.0, a = 1.0, c = 0.0;
    bool scaled = false;
    if (this->rate == 1) {
      scale = state.rate_factor();
      this->calculate_fast_creep(zk_gp_detail::step_seconds(), a, c);
      scaled = true;
    }
    if (comp_red < 1.0) {
      // The two effects multiply: a rate factor of 1.2 and a reduction of 0.8 give 0.96. Without
      // the rate effect the yield function's own scale is the starting value.
      scale = (scaled ? scale : this->yield_function.scale()) * state.fc_reduction();
      scaled = true;
    }
    // With nothing to scale, the override already in force is passed on, so one set further out
    // stays active. The guard keeps a pointer to scale, which is declared earlier and therefore
    // outlives it.
    ZKYieldScaleGuard guard(scaled ? &scale : zk_yield_scale_override);
    return this->respond_with(de, flag, point, s, a, c, 0x22,
                              [this](ZKMaterPoint& p) { return project_stress_and_update_f(p); });
  }

 protected:
  // The return of GP4 (closed-form hardening, secant on the multiplier).
  double project_stress_and_update_f(ZKMaterPoint& point) const;

 private:
  // One evaluated multiplier: the stress point hw, the correction d that led to it from the trial
  // point, and the hardening there.
  struct Pass {
    ZKHaighVestergaardCoord hw, d;
    double kappa = 0.0, c = 0.0, slope = 0.0;
  };
  // The point, hardening and slope at multiplier lambda along the scaled direction.
  void at_multiplier(const ZKHaighVestergaardCoord& trial, const ZKHaighVestergaardCoord& nd,
                     const ZKHaighVestergaardCoord& md, double lambda, double kappa0, double& L, ZKYieldInfo& info,
                     Pass& p) const {
    p.d = {lambda * nd.xi, lambda * nd.rho, trial.theta};
    // md is not scaled by the moduli, so lambda * md.xi is a strain along the hydrostatic axis and
    // sqrt(3) makes it the volume change. With lambda = 0.001 and md.xi = 0.5, kappa grows by
    // about 0.000866.
    p.kappa = kappa0 + 1.7320508075688772 * lambda * md.xi;
    p.c = this->hardening_rule.compute_soft_hard_param(p.kappa, L);
    p.slope = this->hardening_rule.compute_soft_hard_param_derivative(p.kappa, L);
    if (p.slope > 0.0) info.flags |= ZK_YIELD_SOFTENING;
    // The angle stays that of the trial point; the return moves xi and rho.
    p.hw = {trial.xi - p.d.xi, trial.rho - p.d.rho, trial.theta};
  }
  void scaled_direction(const ZKHaighVestergaardCoord& at, double c, double K3, double G2,
                        ZKHaighVestergaardCoord& md, ZKHaighVestergaardCoord& nd, bool keep_angle) const {
    this->return_direction.evaluate(at, this->yield_function, c, md);
    // Read before nd is overwritten. With keep_angle set, nd must already hold a direction from an
    // earlier call.
    const double angle = nd.theta;
    nd = {K3 * md.xi, G2 * md.rho, keep_angle ? angle : md.theta};
    AB_UM<unsigned, unsigned> mask;
    // The correction is applied to nd alone, so the hardening variable follows the direction as it
    // was evaluated.
    this->correct_return_direction(mask, nd);
  }
};

// The 3 is the schema number that Serialize tests on loading.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>),
                             (GP4<Sig, Eps, SEps, F, HR, SRD, n, m>), GP4, (GP2<Sig, Eps, SEps, F, HR, SRD, n, m>), 3,
                             "ZKGenPlasticHV4<INST_PARAMS_LIST_ZKGenPlasticHV4>::classGP4")

template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
double GP4<Sig, Eps, SEps, F, HR, SRD, n, m>::project_stress_and_update_f(ZKMaterPoint& point) const {
  using namespace zk_gp_detail;
  // On entry state.sigma() holds the trial stress; on return it is the corrected stress, with
  // plastic strain and hardening updated to match.
  State2& state = base2::state2(point);
  Workspace& w = zk_basic_scratch<Workspace>(kWork4Slot, this->thread_index);
  const RM& C = this->get_elast_compl();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w.C3(i, j) = C(i, j);
  const double E = this->E, nu = this->mu;
  // These are three times the bulk modulus and twice the shear modulus. With E = 30000 and nu =
  // 0.2, K3 = 50000 and G2 = 25000. nu must stay below 0.5, where K3 would divide by zero.
  const double K3 = 3.0 * E / (3.0 - 6.0 * nu), G2 = 2.0 * E / (2.0 + 2.0 * nu);

  Sig3D& sigma = state.sigma();
  sigma.princ_vectors_values(w.V, w.values);
  for (int i = 1; i <= 3; ++i) w.d3(i) = w.V(i, 3);
  double L = this->hardening_rule.compute_char_length(point, w.d3);
  const ZKHaighVestergaardCoord T = ZKHaighVestergaardCoord::of_principal(w.values(1), w.values(2), w.values(3));
  ZKYieldInfo& info = state.yield_info();
  const double c0 = state.soft_hard(), kappa0 = state.eq_plastic_strain();
  const double f_t = this->yield_function(info, c0, T);
  // The accepted remainder of f is relative to the trial value, so it does not depend on the
  // stress unit.
  const double tol = std::fabs(f_t) * 1e-4;

  ZKHaighVestergaardCoord md, nd;
  scaled_direction(T, c0, K3, G2, md, nd, false);
  double lambda0 = 0.0;
  this->yield_function.project_stress_on_f(info, T, c0, nd, lambda0);

  // First pass: the direction again at the projected point, hardening from lambda0.
  Pass p;
  // Must be computed before the next line replaces nd, because lambda0 was found along the first
  // direction.
  ZKHaighVestergaardCoord hw1{T.xi - lambda0 * nd.xi, T.rho - lambda0 * nd.rho, T.theta};
  scaled_direction(hw1, c0, K3, G2, md, nd, true);
  at_multiplier(T, nd, md, lambda0, kappa0, L, info, p);
  p.hw = hw1;  // f of the first pass is still at the point of the first direction
  double f = this->yield_function(info, p.c, hw1);

  double lambda = lambda0, step = 0.0, err = 0.0;
  for (int count = 0;;) {
    // Secant through the trial point (0, f_t) and the latest point. With f_t = 10, lambda = 0.002
    // and f = 2, next = 0.002 * 10 / 8 = 0.0025. If f hardly differs from f_t, lambda is kept, the
    // step becomes 0 and the loop ends.
    const double next = std::fabs(f - f_t) > std::fabs(lambda) * kEps ? -lambda * f_t / (f - f_t) : lambda;
    // The first call gives the point at which the direction is taken anew; the second repeats the
    // same multiplier along that direction, so p and f belong together.
    at_multiplier(T, nd, md, next, kappa0, L, info, p);
    scaled_direction(p.hw, p.c, K3, G2, md, nd, false);
    at_multiplier(T, nd, md, next, kappa0, L, info, p);
    f = this->yield_function(info, p.c, p.hw);
    // A negative rho means the correction went past the hydrostatic axis. f is forced negative,
    // which makes the next multiplier smaller: with f_t = 10 and f = -10 it is halved.
    if (!(p.hw.rho >= 0.0)) f = -std::fabs(f) - std::fabs(p.hw.rho);
    step = std::fabs(next - lambda);
    err = std::fabs(lambda0) > step * kEps ? step / std::fabs(lambda0) : step;
    lambda = next;
    // Either a small step, measured against lambda0, or a small f is enough to stop. The negated
    // tests also stop on a NaN, and the body runs at most 101 times.
    if (!(err >= 1e-5) || !(std::fabs(f) >= tol)) break;
    if (++count > 100) break;
  }

  // The last correction as principal stresses, its plastic strain in the global frame.
  double ds[3];
  // p holds the multiplier and direction of the last evaluated point, so strain, hardening and
  // stress are all updated from the same pass.
  p.d.principal(ds[0], ds[1], ds[2]);
  for (int i = 1; i <= 3; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 3; ++j) sum += w.C3(i, j) * ds[j - 1];
    w.dep(i) = sum;
  }
  EEps3D::build_transformation(w.V, w.T6);
  SEEps<3, 3, 1>& plastic = state.plastic_strain();
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    // The increment has no shear in the principal frame, so the first three columns are enough.
    for (int j = 1; j <= 3; ++j) sum += w.T6(i, j) * w.dep(j);
    w.dEp(i) = sum;
    plastic(i) += sum;
  }
  state.eq_plastic_strain() = p.kappa;
  state.soft_hard() = p.c;
  const RM& D = this->get_elast_stiff();
  // The stress is corrected through the global plastic strain, which keeps it equal to the trial
  // stress less D dEp.
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += D(i, j) * w.dEp(j);
    sigma(i) -= sum;
  }
  if (std::fabs(p.slope) <= kSlopeBound)
    info.flags = (info.flags & 0x2f) | ZK_YIELD_PERFECT;
  else if (p.slope > 0.0)
    info.flags = (info.flags & 0x27) | ZK_YIELD_SOFTENING;
  else
    info.flags = (info.flags & 0x33) | ZK_YIELD_HARDENING;
  info.value = L;

  const double M = std::sqrt(nd.rho * nd.rho + nd.xi * nd.xi) * step * err;
  const double norm = sigma.two_norm();
  // For a negligible stress the unscaled measure is returned, which avoids a division by zero.
  return norm > M * kEps ? M / norm : M;
}
