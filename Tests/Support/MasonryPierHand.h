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

namespace zk_masonry_hand {

// The diagram of a plain rectangular section (depth D in the plane, thickness t) for a
// bending moment turned by phi out of the plane (tan phi = M_out / M_in), as the same
// six strain states give it: the strains run across the section along a direction
// theta, eps_top at the corner farthest along it; the stress block is the
// part whose strain lies beyond (1 - lambda) eps_top and carries eta f_m; theta is
// the one whose resultant moment points along phi. Worked here by clipping the
// rectangle with the block's edge (the shoelace formula for its area and centroid) and
// bisecting theta, apart from the engine's own searches. Moments are magnitudes.
namespace turned_detail {
struct Polygon {
  double y[8], z[8];
  int n = 0;
};
// Area and centroid of the part of the rectangle where g(y, z) = c0 + c1 y + c2 z <= 0.
inline void clipped(double D, double t, double c0, double c1, double c2, double& A, double& yc, double& zc) {
  const double cy[4] = {D / 2, -D / 2, -D / 2, D / 2}, cz[4] = {t / 2, t / 2, -t / 2, -t / 2};
  Polygon p;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double gi = c0 + c1 * cy[i] + c2 * cz[i], gj = c0 + c1 * cy[j] + c2 * cz[j];
    if (gi <= 0.0) p.y[p.n] = cy[i], p.z[p.n++] = cz[i];
    if ((gi < 0.0) != (gj < 0.0) && gi != gj) {
      const double s = gi / (gi - gj);
      p.y[p.n] = cy[i] + s * (cy[j] - cy[i]), p.z[p.n++] = cz[i] + s * (cz[j] - cz[i]);
    }
  }
  double a = 0.0, sy = 0.0, sz = 0.0;
  for (int i = 0; i < p.n; ++i) {
    const int j = (i + 1) % p.n;
    const double c = p.y[i] * p.z[j] - p.y[j] * p.z[i];
    a += c, sy += (p.y[i] + p.y[j]) * c, sz += (p.z[i] + p.z[j]) * c;
  }
  A = std::fabs(a / 2.0);
  yc = A > 1e-14 ? sy / (3.0 * a) : 0.0;
  zc = A > 1e-14 ? sz / (3.0 * a) : 0.0;
}
// One strain state along theta: N (compression positive) and the moments in and out of
// the plane about the centre.
inline void state(const Masonry& m, double D, double theta, double eps_top, double eps_bottom, double& N,
                  double& M_in, double& M_out) {
  const double u = std::cos(theta), v = std::sin(theta);
  const double s_max = std::fabs(u) * D / 2 + std::fabs(v) * m.t / 2;
  // eps(s) = eps_bottom + (eps_top - eps_bottom) (s + s_max) / (2 s_max), s = u y + v z;
  // the block is where eps <= (1 - lambda) eps_top.
  const double k = (eps_top - eps_bottom) / (2.0 * s_max);
  const double c0 = eps_bottom + k * s_max - (1.0 - m.lambda) * eps_top;
  double A, yc, zc;
  clipped(D, m.t, c0, k * u, k * v, A, yc, zc);
  N = m.eta * m.f_m * A;
  M_in = N * yc, M_out = N * zc;
}
// The state whose moment across phi is `across` (0: the moment points along phi).
inline DiagramPoint turned_point(const Masonry& m, double D, double phi, double eps_top, double eps_bottom,
                                 double across) {
  auto off = [&](double theta) {
    double N, M_in, M_out;
    state(m, D, theta, eps_top, eps_bottom, N, M_in, M_out);
    return M_out * std::cos(phi) - M_in * std::sin(phi) - across;
  };
  // From theta = 0 the way the moment across phi changes sign, then by halves.
  double lo = 0.0, hi = 0.0;
  const double start = off(0.0);
  if (start != 0.0) {
    const double dir = start < 0.0 ? 1.0 : -1.0;
    for (hi = dir * 1e-3; (off(hi) < 0.0) == (start < 0.0) && std::fabs(hi) < M_PI / 2; hi += dir * 1e-3) lo = hi;
    for (int i = 0; i < 200; ++i) ((off(0.5 * (lo + hi)) < 0.0) == (start < 0.0) ? lo : hi) = 0.5 * (lo + hi);
  }
  double N, M_in, M_out;
  state(m, D, 0.5 * (lo + hi), eps_top, eps_bottom, N, M_in, M_out);
  return {N, std::hypot(M_in, M_out), N / (m.eta * m.f_m)};
}
}  // namespace turned_detail

// With `across`, every state's moment lies that far across phi: the engine's search of
// the direction stops once that is below its tolerance.
inline std::array<DiagramPoint, 6> turned_diagram(const Masonry& m, double D, double phi, double across = 0.0) {
  phi = std::fabs(phi);
  const double eps_y = (1.0 - 2.0 * m.lambda) * m.eps_mu, eps_max = 10.0 * eps_y;
  std::array<DiagramPoint, 6> p;
  p[0] = {0.0, 0.0, 0.0};
  const double states[4][2] = {{m.eps_mu / 3.0, eps_max}, {m.eps_mu, eps_max}, {m.eps_mu, eps_y}, {m.eps_mu, 0.0}};
  for (int k = 0; k < 4; ++k) p[k + 1] = turned_detail::turned_point(m, D, phi, states[k][0], states[k][1], across);
  p[5] = {m.eta * m.f_m * m.t * D, 0.0, m.t * D};
  return p;
}

inline double on_chords(const std::array<DiagramPoint, 6>& p, double N) {
  for (size_t i = 1; i < p.size(); ++i)
    if (N <= p[i].N) return p[i - 1].M + (N - p[i - 1].N) / (p[i].N - p[i - 1].N) * (p[i].M - p[i - 1].M);
  return 0.0;
}

// The resisting moment at N for a moment turned by phi, as the section check reads it:
// the diagrams of the 3-degree grid angles on either side, weighted by the nearness of
// phi to each.
inline double turned_moment(const Masonry& m, double D, double N, double phi, double across = 0.0) {
  const double step = 3.0 * M_PI / 180.0;
  phi = std::fabs(phi);
  const double lo = std::floor(phi / step) * step, w = (phi - lo) / step;
  const double M_lo = on_chords(turned_diagram(m, D, lo, across), N);
  return w == 0.0 ? M_lo : (1.0 - w) * M_lo + w * on_chords(turned_diagram(m, D, lo + step, across), N);
}

}  // namespace zk_masonry_hand
