// The in-plane resistances of a masonry pier worked out by hand, for tests that compare
// them with what the section check prints: the rocking moment from the rectangular
// stress block and the bed-joint sliding shear of the compressed length. Compression is
// positive here; units are those of the engine input (kN, m, kN/m2).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace zk_masonry_hand {

struct Masonry {
  double f_m;      // compressive strength (positive)
  double f_v0;     // shear strength without compression
  double mu;       // friction coefficient of the compression
  double f_vlt;    // limit of the shear strength
  double t;        // wall thickness
  double eta = 0.8, lambda = 0.8, eps_mu = -0.002;  // stress block as the engine input gives it
};

// Rocking: the stress block eta f_m over lambda x (x the depth of the neutral axis)
// carries N = eta f_m t a with a = lambda x, about the middle of the section
// M = N (D - a) / 2, which for the block alone is the parabola
//   M = N D / 2 (1 - N / (eta f_m D t))
// (EN 1998-3 C.4.2.1 writes 1.15 for 1 / eta). The engine reads M off its diagram of six
// strain states, straight between them: no compression, eps_mu / 3 at the compressed
// face with eps_max = 10 eps_y at the other, eps_mu with eps_max, with eps_y =
// (1 - 2 lambda) eps_mu, with 0, and uniform compression (the whole section). Each state
// is a point of the parabola; the chords between them lie below it.
struct DiagramPoint {
  double N, M, A_c;
};

inline std::array<DiagramPoint, 6> diagram(const Masonry& m, double D) {
  const double full = m.eta * m.f_m * m.t * D;
  const double eps_y = (1.0 - 2.0 * m.lambda) * m.eps_mu, eps_max = 10.0 * eps_y;
  std::array<DiagramPoint, 6> p;
  p[0] = {0.0, 0.0, 0.0};
  const double states[4][2] = {{m.eps_mu / 3.0, eps_max}, {m.eps_mu, eps_max}, {m.eps_mu, eps_y}, {m.eps_mu, 0.0}};
  for (int k = 0; k < 4; ++k) {
    const double x = D * states[k][0] / (states[k][0] - states[k][1]);
    const double a = m.lambda * x;
    p[k + 1] = {full * a / D, full * a / D * (D - a) / 2.0, a * m.t};
  }
  p[5] = {full, 0.0, m.t * D};
  return p;
}

// The diagram read at N, straight between its points.
inline DiagramPoint on_chords(const Masonry& m, double D, double N) {
  const auto p = diagram(m, D);
  for (size_t i = 1; i < p.size(); ++i)
    if (N <= p[i].N) {
      const double w = (N - p[i - 1].N) / (p[i].N - p[i - 1].N);
      return {N, p[i - 1].M + w * (p[i].M - p[i - 1].M), p[i - 1].A_c + w * (p[i].A_c - p[i - 1].A_c)};
    }
  return p.back();
}

inline double stress_block_moment(const Masonry& m, double D, double N) {
  return N * D / 2.0 * (1.0 - N / (m.eta * m.f_m * D * m.t));
}

// Bed-joint sliding on the compressed length D' (EN 1998-3 C.4.3.1, EN 1996-1-1 3.6.2):
// V = f_v D' t with f_v = f_v0 + mu N / (D' t), at most f_vlt. D' is the compressed
// length of the linear stress distribution at the eccentricity e = M / N,
// 3 (D / 2 - e), at least the stress block N / (lambda f_m t), at most D; the area is at
// least the compressed area of the diagram.
inline double sliding_shear(const Masonry& m, double D, double N, double M) {
  const double e = std::fabs(M) / N;
  const double linear = e < D / 2.0 - 1e-10 ? std::min(3.0 * (D / 2.0 - e), D) : 0.0;
  const double block = N / (m.f_m * m.lambda * m.t);
  const double A = std::max(std::min(std::max(linear, block), D) * m.t, on_chords(m, D, N).A_c);
  return std::min(m.f_v0 + m.mu * N / A, m.f_vlt) * A;
}

}  // namespace zk_masonry_hand
