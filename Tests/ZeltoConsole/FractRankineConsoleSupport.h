// Closed forms of the smeared-crack console runs: Hordijk's softening law, the energy
// under it up to an opening, and the energy a pulled specimen has dissipated.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace zk_fr_console {

// The crack stress at opening w of strength ft and fracture energy gf (residual 0.001 ft).
inline double hordijk(double w, double ft, double gf) {
  const double wc = 5.14 * gf / ft;
  if (w >= wc) return 0.001 * ft;
  const double x = w / wc;
  const double s = ft * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * std::exp(-6.93) * x);
  return std::max(s, 0.001 * ft);
}

// The law's energy from opening 0 to w_end (midpoint rule).
inline double law_energy(double w_end, double ft, double gf) {
  double energy = 0.0;
  const int n = 20000;
  for (int i = 0; i < n; ++i) energy += hordijk((i + 0.5) * w_end / n, ft, gf) * w_end / n;
  return energy;
}

// Work of the end stress s (section 1) over equal displacement steps, trapezoidal, less
// the elastic energy left at the end in a specimen of the given length and modulus.
inline double dissipated(const std::vector<double>& s, double step, double modulus, double length) {
  double work = 0.0, previous = 0.0;
  for (double x : s) {
    work += 0.5 * (x + previous) * step;
    previous = x;
  }
  return work - s.back() * s.back() / (2.0 * modulus) * length;
}

}  // namespace zk_fr_console
