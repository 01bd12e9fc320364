// The second smeared-crack material's secant stiffness, whose rotated cracks get the
// shear moduli that keep stress and strain coaxial, and its test of a trial stress
// against the crack limits of a point.
#include <algorithm>
#include <cmath>

#include "ZKFractRankineBlocks.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"

namespace zk_fr2_detail {

using namespace zk_fr_detail;

namespace {

// A relative threshold, 1000 times the machine epsilon of double, used to keep divisors from being
// negligible beside their numerators.
constexpr double kEps = 2.220446049250313e-13;

// |s_a - s_b| / (2 |e_a - e_b|) into K(c, c) when the strains differ enough.
void coaxial(const double* s, const double* e, int a, int b, int c, M6& K) {
  // Stresses 3 and 1 at strains 0.002 and 0.001 give 2 / (2 * 0.001) = 1000. With nearly equal
  // strains the quotient has no meaning, and K keeps the modulus it came with.
  const double num = std::fabs(s[a] - s[b]), den = 2.0 * std::fabs(e[a] - e[b]);
  if (den > num * kEps) K[c][c] = num / den;
}

}  // namespace

// Only the shear diagonal of K is overwritten, so K must already hold the secant stiffness.
// Entries 3, 4 and 5 belong to the planes 1-2, 2-3 and 1-3.
void calculate_shear_stiffness(const unsigned* status, const double* sc, const double* ec, M6& K) {
  if ((status[0] & ZK_FR_CRACKED) && sc[0] > 0.0) {
    coaxial(sc, ec, 0, 1, 3, K);
    coaxial(sc, ec, 0, 2, 5, K);
  }
  if ((status[1] & ZK_FR_CRACKED) && sc[1] > 0.0) coaxial(sc, ec, 1, 2, 4, K);
}

void fr2_secant_stiff(const CrackParams& p, const RM& D, FRS2& state, RM& K) {
  const RCV& ts = state.strength();
  const double smallest = std::min({ts(1), ts(2), ts(3)});
  const double rho = p.ft > smallest * kEps ? smallest / p.ft : 0.0;
  // The same strength ratio as in the response, taken from the stored state: ft 3 and a smallest
  // strength of 1.5 give 0.5, so a limit of 0.7 means fixed cracks.
  const bool fixed = p.fixed_on == 1 && p.fixed > rho + kEps;
  V6 dcr, zero = {}, ef;
  for (int i = 0; i < 6; ++i) dcr[i] = state.moduli()(i + 1);
  M6 Kc, P;
  // Only the matrix is wanted here, so the strain passed is zero and the crack strain returned in
  // ef is not used.
  secant_local_stiff(p, D, dcr, zero, ef, Kc);
  const RM& T = state.transformation();
  strain_transform(T, P);
  if (!fixed) {
    M6 Ts;
    stress_transform(T, Ts);
    V6 s, e, sc, ec;
    for (int i = 0; i < 6; ++i) {
      s[i] = state.sigma()(i + 1);
      e[i] = state.eps()(i + 1);
    }
    apply(Ts, s, sc);
    apply(P, e, ec);
    unsigned status[3];
    for (int i = 0; i < 3; ++i) status[i] = static_cast<unsigned>(state.status()(i + 1));
    calculate_shear_stiffness(status, sc, ec, Kc);
  }
  K.resize(6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      // P turns global strains into the crack frame, so P^T Kc P is the same stiffness in global
      // axes.
      double sum = 0.0;
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) sum += P[a][i] * Kc[a][b] * P[b][j];
      K(i + 1, j + 1) = sum;
    }
}

// Returns 1 if the stress is admissible and 0 at the first limit exceeded. Normal stresses are
// tested only in tension, against strength times rate factor (2 * 1.2 = 2.4); the shear limits
// carry no rate factor.
int check_sigma(const RCV& sigma, FRS2& state) {
  M6 Ts;
  stress_transform(state.transformation(), Ts);
  V6 g, s;
  for (int i = 0; i < 6; ++i) g[i] = sigma(i + 1);
  apply(Ts, g, s);
  const RCV& ts = state.strength();
  for (int i = 0; i < 3; ++i)
    if (s[i] >= 0.0 && s[i] > state.rate_factors()(i + 1) * ts(i + 1)) return 0;
  static const int planes[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (int k = 0; k < 3; ++k) {
    const bool cracked = (static_cast<unsigned>(state.status()(planes[k][0] + 1)) & ZK_FR_CRACKED) ||
                         (static_cast<unsigned>(state.status()(planes[k][1] + 1)) & ZK_FR_CRACKED);
    if (cracked && std::fabs(s[3 + k]) > ts(4 + k)) return 0;
  }
  return 1;
}

}  // namespace zk_fr2_detail
