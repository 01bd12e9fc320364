// The Aachen interface response: the return of the law on three components (plane
// states enter as (t, 0, n)), the results and dissipations it leaves in the state, and
// the damaged diagonal stiffness of the committed state.
#include <atomic>
#include <cmath>

#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachen.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"

using namespace zk_aachen;

namespace {

std::atomic<long> unconverged{0};

// Position of spatial component i (0-based) in a state of N components; -1 if absent.
template <int N>
constexpr int slot(int i) {
  if constexpr (N == 3) return i;
  return i == 0 ? 0 : (i == 2 ? 1 : -1);
}

double length2(double a, double b) { return std::sqrt(a * a + b * b); }

}  // namespace

template <int N>
long ZKInterfaceAachen<N>::unconverged_returns() {
  return unconverged.load();
}

template <int N>
double ZKInterfaceAachen<N>::calculate_response(const RCV& du, UpdateFlag flag, ZKMaterPoint& point,
                                                RCV& sigma) const {
  ZKInterfaceAachenState<N>& state = state_of(point);
  ZKInterfaceAachenStateVars& vars = state.vars();
  const RCV& stored_u = state.displacement();
  const RCV& stored_up = state.plastic();
  const double sigma_n0 = state.stress()(N);

  Vec3 u{}, up0{};
  for (int i = 0; i < 3; ++i) {
    const int k = slot<N>(i);
    if (k < 0) continue;
    u[i] = stored_u(k + 1) + du(k + 1);
    up0[i] = stored_up(k + 1);
  }
  const Vec8 alpha0{up0[0], up0[1], up0[2], vars(1), vars(4), vars(5), vars(12), vars(11)};
  const ReturnResult res = return_map(law, u, alpha0, sigma_n0);
  // A return that did not settle has no traction to offer: the point fails, its state as
  // it was, and the element loop ends the step with the failure.
  if (res.status == ReturnStatus::NOT_CONVERGED || res.status == ReturnStatus::ZERO_DERIVATIVE) {
    ++unconverged;
    throw_zk_m(ZKException, "ZKUtils_MFC", 303, "Aachen interface return converged");
  }

  const Vec8& q = res.q;
  const Vec8& a = res.alpha;
  if (sigma.rows() != N) sigma.resize(N);
  for (int i = 0; i < 3; ++i)
    if (slot<N>(i) >= 0) sigma(slot<N>(i) + 1) = q[i];
  if (flag != 0) return 0.0;

  // Dissipation increments: starting values from alpha0, everything else final.
  const double sigma_t = length2(q[0], q[1]);
  const double d_plast_T = sigma_t * length2(a[0], a[1]) - sigma_t * length2(up0[0], up0[1]) -
                           q[3] * (a[3] - alpha0[3]) - length2(q[4], q[5]) * (length2(a[4], a[5]) - length2(alpha0[4], alpha0[5]));
  const double d_damage_T = q[6] * (a[6] - alpha0[6]);
  const double d_plast_N = q[2] * (a[2] - up0[2]);
  const double d_damage_N = q[7] * (a[7] - alpha0[7]);

  // A plane state has no room for the normal dissipations (positions 18, 19).
  auto stored = [&vars](int i) { return i <= vars.rows() ? vars(i) : 0.0; };
  const double values[] = {a[3], q[3], 0.0, a[4], a[5], 0.0, q[4], q[5], q[7], q[6], a[7], a[6],
                           std::fmin(up0[2], 0.0), std::fmax(up0[2], 0.0), length2(up0[0], up0[1]),
                           vars(16) + d_plast_T, vars(17) + d_damage_T,
                           stored(18) + d_plast_N, stored(19) + d_damage_N};
  for (int i = 1; i <= ZKInterfaceAachenState<N>::kStateVars; ++i) vars(i) = values[i - 1];

  RCV& disp = state.displacement();
  RCV& plastic = state.plastic();
  RCV& inelastic = state.inelastic();
  RCV& stress = state.stress();
  for (int i = 0; i < 3; ++i) {
    const int k = slot<N>(i);
    if (k < 0) continue;
    const double keep = i < 2 ? 1.0 - a[6] : 1.0 - a[7];
    disp(k + 1) += du(k + 1);
    plastic(k + 1) = a[i];
    inelastic(k + 1) = u[i] - keep * (u[i] - a[i]);
    stress(k + 1) = q[i];
  }
  state.performance().value = 0.0;
  return 0.0;
}

template <int N>
void ZKInterfaceAachen<N>::damaged_diagonal(ZKMaterPoint& point, RM& M, bool inverse) const {
  ZKInterfaceAachenState<N>& state = state_of(point);
  const double omega_T = state.vars()(12), omega_N = state.vars()(11);
  const double sigma_n = state.stress()(N);
  if (M.rows() != N || M.columns() != N) M.resize(N, N);
  M.zero();
  for (int i = 1; i <= N; ++i) {
    const double k = i < N ? (1.0 - omega_T) * law.K_TT : (1.0 - step(sigma_n) * omega_N) * law.K_NN;
    M(i, i) = inverse ? 1.0 / k : k;
  }
}

#define ZK_INTERFACE_AACHEN_RESPONSE(n)                                                                           \
  template long ZKInterfaceAachen<n>::unconverged_returns();                                                       \
  template double ZKInterfaceAachen<n>::calculate_response(const RCV&, UpdateFlag, ZKMaterPoint&, RCV&) const;   \
  template void ZKInterfaceAachen<n>::damaged_diagonal(ZKMaterPoint&, RM&, bool) const;

ZK_INTERFACE_AACHEN_RESPONSE(2)
ZK_INTERFACE_AACHEN_RESPONSE(3)
