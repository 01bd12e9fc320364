// The Aachen interface law as pure functions: thermodynamic forces, the composite
// yield function (tension cap, shear cone, compression cap), its gradient, the flow
// and damage rates, and the return iteration on the plastic multiplier. Written for
// three components: two tangential (1, 2) and the normal one (3); plane states are
// mapped as (t, 0, n).
#pragma once

#include <array>

struct ZKAachenParameters {
  double K_NN = 0.0, K_TT = 0.0, F_T = 0.0, GAMMA_N = 0.0, GAMMA_T = 0.0, K_T = 0.0, S_N = 0.0, S_T = 0.0,
         F_C = 0.0, F_S = 0.0, F_C0 = 0.0, C_N = 0.0, C_T = 0.0, R_N = 0.0, R_T = 0.0, M = 0.0, ETA = 0.0;
};

namespace zk_aachen {

// alpha: u^p_1, u^p_2, u^p_3, z, a_x, a_y, omega_T, omega_N.
// q:     sigma_1, sigma_2, sigma_n, Z, X_x, X_y, Y_T, Y_N.
using Vec8 = std::array<double, 8>;
using Vec3 = std::array<double, 3>;

constexpr double kMaxDamage = 0.9999999;
constexpr int kMaxIterations = 100;

enum Branch { TENSION_CAP = 0, SHEAR_CONE = 1, COMPRESSION_CAP = 2 };

double step(double x);  // 1, 0.5 at 0, 0
double sign(double x);

Vec8 forces(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha, double sigma_n0);

// The yield function at the forces q and the damages; `branch` receives the branch used.
double yield(const ZKAachenParameters& p, const Vec8& q, double omega_T, double omega_N, Branch* branch = nullptr);

struct Gradient {
  Vec8 df_dq{};      // zero in the Y_T, Y_N positions
  Vec8 df_domega{};  // only positions 7 (omega_T) and 8 (omega_N)
};
Gradient gradient(const ZKAachenParameters& p, const Vec8& q, double omega_T, double omega_N);

Vec8 flow(const ZKAachenParameters& p, const Vec8& q, const Gradient& g, double omega_T, double omega_N);

// dq/dalpha, symmetric, row-major.
std::array<Vec8, 8> jacobian(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha, double sigma_n0);

double df_dlambda(const Gradient& g, const std::array<Vec8, 8>& dq_dalpha, const Vec8& r);

enum class ReturnStatus { ELASTIC, CONVERGED, NOT_CONVERGED, ZERO_DERIVATIVE };

struct ReturnResult {
  Vec8 q{};
  Vec8 alpha{};
  double f = 0.0;
  int iterations = 0;
  ReturnStatus status = ReturnStatus::ELASTIC;
};

// The return at the relative displacement u from the internal variables alpha0. A return
// that does not converge, or meets df/dlambda = 0, keeps its last finite iterate (else
// the start values) and says so in `status`.
ReturnResult return_map(const ZKAachenParameters& p, const Vec3& u, const Vec8& alpha0, double sigma_n0);

}  // namespace zk_aachen
