// The response, the return mapping and the frame change of the plasticity template.
#pragma once

#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV.h"
#include "ZKTensorV/ZKPolarDecomposition.h"

// Advances an integration point by a strain increment and carries its tensors into a new frame.
// calculate_response adds the elastic stress step to the state and, if the yield function turns
// out positive, lets project_stress_and_update_f bring the stress back by iterating on the return
// length lambda with evaluate. These steps write straight into the point's state, so a backup is
// taken first and put back for trial calls and exceptions. Working storage comes from slots
// selected by thread index, not from members of the material.
#define ZK_GP_TEMPLATE template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
#define ZK_GP GP<Sig, Eps, SEps, F, HR, SRD, n, m>

ZK_GP_TEMPLATE
double ZK_GP::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  using namespace zk_gp_detail;
  State& state = plastic_state(point);
  if (de.rows() != 6) {
    State& copy = zk_basic_scratch<State>(kStateCopySlot, thread_index);
    copy = state;
    const double r = const_cast<GP*>(this)->calculate_reduced_response(de, point, s);
    if (flag == TRIAL_STATE) state = copy;
    return r;
  }
  Saved& backup = zk_basic_scratch<Saved>(kBackupSlot, thread_index);
  save(state, backup);
  double result = 0.0;
  try {
    Sig3D& increment = zk_basic_scratch<Sig3D>(kIncrementSlot, thread_index);
    const RM& D = get_elast_stiff();
    Sig3D& sigma = state.sigma();
    EEps3D& eps = state.eps();
    for (int i = 1; i <= 6; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= 6; ++j) sum += D(i, j) * de(j);
      increment(i) = sum;
      eps(i) += de(i);
      sigma(i) += sum;
    }
    ZKYieldInfo& info = state.yield_info();
    // Uses the hardening parameter from before this increment; a value of exactly zero counts as
    // elastic.
    const double f = yield_function(info, state.soft_hard(), sigma);
    if (f > 0.0) {
      if ((info.flags & ZK_YIELD_YIELDED) == 0) info.flags = (info.flags & 0x1c) | ZK_YIELD_YIELDED;
      result = project_stress_and_update_f(point);
    } else if ((info.flags & ZK_YIELD_YIELDED) != 0) {
      info.flags = (info.flags & 0x3c) | ZK_YIELD_ELASTIC;
    }
  } catch (...) {
    // A failing component leaves the point as it was before the call.
    restore(state, backup);
    throw;
  }
  s.resize(6);
  // Copied out before the rollback, so a trial call still hands back the stress it reached.
  for (int i = 1; i <= 6; ++i) s(i) = state.sigma()(i);
  if (flag == TRIAL_STATE) {
    restore(state, backup);
    // Set after the restore, so that the rollback cannot undo it.
    state.performance() = result;
  }
  return result;
}

// Chooses xi so that the first principal component marked in the mask vanishes from the direction,
// and that stress stays put during the return. With theta = 0, rho = 1 and the first component
// marked, xi = -1.4142; its share xi / sqrt(3) = -0.8165 cancels the deviatoric share sqrt(2/3) =
// 0.8165. An empty mask changes nothing.
ZK_GP_TEMPLATE
void ZK_GP::correct_return_direction(const AB_UM<unsigned, unsigned>& mask, ZKHaighVestergaardCoord& d) const {
  static const double phi[3] = {0.0, -2.0943951023931953, 2.0943951023931953};
  for (int i = 1; i <= 3 && i <= mask.GetSize(); ++i)
    if (mask(i) != 0) {
      d.xi = std::cos(d.theta + phi[i - 1]) * (-1.4142135623730951) * d.rho;
      return;
    }
}

// Tries one return length: the stress drop lambda * d gives a plastic strain through the
// compliance, that gives kappa and c, and f is then taken at the returned stress with the new c.
ZK_GP_TEMPLATE
void ZK_GP::evaluate(zk_gp_detail::Workspace& w, ZKYieldInfo& info, const ZKHaighVestergaardCoord& T,
                     const ZKHaighVestergaardCoord& d, double lambda, bool in_loop, double kappa0, double& h,
                     zk_gp_detail::Evaluation& e) const {
  ZKHaighVestergaardCoord inc{lambda * d.xi, lambda * d.rho, d.theta};
  // Stops the return at the hydrostatic axis: with T.rho = 3 and lambda * d.rho = 4 the drop is
  // cut to 3, leaving rho = 0 instead of -1.
  if (in_loop && T.rho - lambda * d.rho < 0.0) inc.rho = T.rho;
  double ds[3];
  inc.principal(ds[0], ds[1], ds[2]);
  for (int i = 1; i <= 3; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 3; ++j) sum += w.C3(i, j) * ds[j - 1];
    w.dep(i) = sum;
    e.dep[i - 1] = sum;
  }
  e.lambda = lambda;
  // Counted from kappa0 at the start of the increment, so repeated trials do not pile up.
  e.kappa = kappa0 + hardening_rule.compute_eq_plastic_strain(w.dep);
  e.c = hardening_rule.compute_soft_hard_param(e.kappa, h);
  e.slope = hardening_rule.compute_soft_hard_slope(e.kappa, h);
  // Must precede the yield function call, which receives the flags through info. The negated test
  // also catches NaN, and the bit stays set until the final classification.
  if (!(e.slope >= 0.0)) info.flags |= ZK_YIELD_SOFTENING;
  const ZKHaighVestergaardCoord N{T.xi - inc.xi, T.rho - inc.rho, T.theta};
  e.f = yield_function(info, e.c, N);
}

ZK_GP_TEMPLATE
double ZK_GP::project_stress_and_update_f(ZKMaterPoint& point) const {
  using namespace zk_gp_detail;
  State& state = plastic_state(point);
  Workspace& w = zk_basic_scratch<Workspace>(kWorkSlot, thread_index);
  const RM& C = get_elast_compl();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w.C3(i, j) = C(i, j);
  const double nu = mu;
  // For nu = 0.2 this is 1.2 / 0.6 = 2; near nu = 0.5 the denominator vanishes and 1 is used.
  const double ratio = std::fabs(1.0 - 2.0 * nu) > std::fabs(1.0 + nu) * kEps ? (1.0 + nu) / (1.0 - 2.0 * nu) : 1.0;

  Sig3D& sigma = state.sigma();
  sigma.princ_vectors_values(w.V, w.values);
  for (int i = 1; i <= 3; ++i) w.d3(i) = w.V(i, 3);
  double h = hardening_rule.compute_char_length(point, w.d3);
  AB_UM<unsigned, unsigned> mask;  // empty: no principal stress is held

  const ZKHaighVestergaardCoord T = ZKHaighVestergaardCoord::of_principal(w.values(1), w.values(2), w.values(3));
  const double c0 = state.soft_hard(), kappa0 = state.eq_plastic_strain();
  ZKYieldInfo& info = state.yield_info();
  const double f_t = yield_function(info, c0, T);
  ZKHaighVestergaardCoord d;
  direction_at(T, c0, ratio, mask, d);
  double lambda0 = 0.0;
  yield_function.project_stress_on_f(info, T, c0, d, lambda0);

  Evaluation last;
  evaluate(w, info, T, d, lambda0, false, kappa0, h, last);
  // The secant starts from the trial stress (lambda = 0, f_t) and the projection made with c
  // frozen at c0.
  double la = lambda0, fa = last.f, lb = 0.0, fb = f_t, lc = lambda0;
  double err = 0.0, D = 0.0;
  for (int k = 0;;) {
    // Secant step: lb = 0, fb = 3, la = 2, fa = -1 give 0 - 2 * 3 / (-4) = 1.5. Nearly equal
    // values of f would blow up the quotient, so la is taken then.
    double next = std::fabs(fa - fb) > std::fabs(la - lb) * kEps ? lb - (la - lb) * fb / (fa - fb) : la;
    next = std::max(next, 0.0);
    D = std::fabs(next - lc);
    err = std::fabs(next) > D * kEps ? D / std::fabs(next) : D;
    // Written as a negation so that a NaN error also ends the loop.
    if (!(err >= 0.001)) break;
    if (++k > 100) break;
    direction_at(T, last.c, ratio, mask, d);
    // Only a return onto the apex is taken from this projection. A projection that
    // fails fails the point: calculate_response puts its state back.
    double lp = 0.0;
    yield_function.project_stress_on_f(info, T, last.c, d, lp);
    if (lp == 1.0 || std::isnan(lp)) next = lp;
    lc = next;
    evaluate(w, info, T, d, lc, true, kappa0, h, last);
    // Outside the interval the pair shifts; inside, the end is replaced that keeps a sign change.
    // Continuing the example, f = -0.4 at lc = 1.5 has the sign of fa, so la becomes 1.5.
    if (lc < lb) {
      la = lb;
      fa = fb;
      lb = lc;
      fb = last.f;
    } else if (lc >= la) {
      lb = la;
      fb = fa;
      la = lc;
      fa = last.f;
    } else if (last.f * fa < 0.0) {
      lb = lc;
      fb = last.f;
    } else {
      la = lc;
      fa = last.f;
    }
  }

  // The history of the last evaluation.
  EEps3D::build_transformation(w.V, w.T6);
  SEEps<3, 3, 1>& plastic = state.plastic_strain();
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    // Three columns suffice, because a principal strain has no shear components.
    for (int j = 1; j <= 3; ++j) sum += w.T6(i, j) * last.dep[j - 1];
    w.dEp(i) = sum;
    plastic(i) += sum;
  }
  // Assigned, not added: last.kappa already contains kappa0.
  state.eq_plastic_strain() = last.kappa;
  state.soft_hard() = last.c;
  const RM& Dm = get_elast_stiff();
  for (int i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= 6; ++j) sum += Dm(i, j) * w.dEp(j);
    // Takes the stress drop from the same plastic strain that was just stored, keeping stress and
    // history consistent.
    sigma(i) -= sum;
  }
  // Replaces the provisional softening bit; a slope within the bound, or NaN, ends up as perfect
  // plasticity.
  if (std::fabs(last.slope) > kSlopeBound && last.slope > 0.0)
    info.flags = (info.flags & 0x33) | ZK_YIELD_HARDENING;
  else if (std::fabs(last.slope) > kSlopeBound && last.slope < 0.0)
    info.flags = (info.flags & 0x27) | ZK_YIELD_SOFTENING;
  else
    info.flags = (info.flags & 0x2f) | ZK_YIELD_PERFECT;
  info.value = h;

  // The returned measure scales the last change of lambda by the direction's length and, unless
  // the stress norm is negligible, divides it by that norm.
  const double L = std::sqrt(d.rho * d.rho + d.xi * d.xi) * err * D;
  const double norm = sigma.two_norm();
  return norm > L * kEps ? L / norm : L;
}

ZK_GP_TEMPLATE
void ZK_GP::transform_state(const RM& M, ZKMaterPoint& point) const {
  using namespace zk_gp_detail;
  State& state = plastic_state(point);
  const int k = M.rows();
  if (k < 1 || k > 3 || M.columns() != k) raise_not_provided(__LINE__);
  RM& R3 = *ZKTLSGlobalObjectPtr<RM>::get(kFrameSlot, thread_index);
  RM& Ts = *ZKTLSGlobalObjectPtr<RM>::get(kStressTransformSlot, thread_index);
  RM& Te = *ZKTLSGlobalObjectPtr<RM>::get(kStrainTransformSlot, thread_index);
  RCV& y = *ZKTLSGlobalObjectPtr<RCV>::get(kVectorSlot, thread_index);
  RM& polar = *ZKTLSGlobalObjectPtr<RM>::get(kPolarSlot, thread_index);
  R3.resize(3, 3);
  R3.zero();
  // A smaller M fills the upper left block only, so the remaining axes stay unchanged.
  for (int i = 1; i <= 3; ++i) R3(i, i) = 1.0;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= k; ++j) R3(i, j) = M(i, j);
  Ts.resize(6, 6);
  y.resize(6);
  state.sigma().build_transformation(R3, Ts);
  // The product is collected in y first, since writing into x directly would spoil components
  // still to be read.
  auto apply = [&y](const RM& Q, RCVD& x) {
    for (int i = 1; i <= 6; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= 6; ++j) sum += Q(i, j) * x(j);
      y(i) = sum;
    }
    for (int i = 1; i <= 6; ++i) x(i) = y(i);
  };
  apply(Ts, state.sigma());
  // The rotation R of the left polar decomposition R3 = V R; the stress transformation's
  // storage takes V, and R3 then takes R transposed.
  RM& V = Ts;
  // From here the stress transformation is gone, so sigma has to be transformed before this line.
  V.resize(3, 3);
  polar.resize(3, 3);
  left_polar_decomposition(R3, V, polar, thread_index);
  RM& Rt = R3;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Rt(i, j) = polar(j, i);
  Te.resize(6, 6);
  EEps3D::build_transformation(Rt, Te);
  apply(Te, state.eps());
  apply(Te, state.plastic_strain());
}

#undef ZK_GP
#undef ZK_GP_TEMPLATE
