// Lambert W on any branch k: a start value from the asymptotic or branch-point
// series (or a rational fit near the origin), then Halley's iteration on w e^w - z.
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "ZKUtils/utility.h"

namespace {

using cplx = std::complex<double>;

constexpr double kMinusInvE = -0.36787944117144233;
constexpr double kE = 2.718281828459045;
constexpr double kTwoE = 5.43656365691809;
constexpr int kMaxSteps = 30;
constexpr double kStepTol = 1e-30;

// Scaled (Smith's) division; NaN when the denominator is zero or not finite.
cplx divide(cplx n, cplx d) {
  const double c = d.real(), e = d.imag();
  if (!std::isfinite(c) || !std::isfinite(e) || (c == 0 && e == 0)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  if (std::fabs(c) >= std::fabs(e)) {
    const double r = e / c, den = c + e * r;
    return {(n.real() + n.imag() * r) / den, (n.imag() - n.real() * r) / den};
  }
  const double r = c / e, den = c * r + e;
  return {(n.real() * r + n.imag()) / den, (n.imag() * r - n.real()) / den};
}

cplx start_value(cplx z, int k) {
  const cplx L = std::log(z) + cplx(0, 2 * std::numbers::pi * k);
  cplx w = L - std::log(L);
  const cplx P = std::sqrt(kTwoE * z + 2.0);
  if (std::abs(z - kMinusInvE) <= 1) {  // near the branch point -1/e
    if (k == 0)
      w = -1.0 + P - P * P / 3.0 + (11.0 / 72.0) * P * P * P;
    else if ((k == 1 && z.imag() < 0) || (k == -1 && z.imag() > 0))
      w = -1.0 - P - P * P / 3.0 - (11.0 / 72.0) * P * P * P;
  }
  if (k == 0 && std::abs(z - 0.5) <= 0.5)
    w = divide(2.483698265395558 * z + 0.043515298706586, 1.654368 * z + 2.827184);
  if (k == -1 && std::abs(z - 0.5) <= 0.5) {
    const cplx t = 1.0 + 2.0 * z;
    w = -divide(cplx(2.2591588985, 4.22096) * (cplx(-14.073271, -33.767687754) * z -
                                              cplx(12.7127, -19.071643) * t),
                2.0 - cplx(17.23103, -10.629721) * t);
  }
  return w;
}

}  // namespace

std::complex<double> LambertW(std::complex<double> z, int32_t k) {
  if (z == 0.0) return k == 0 ? cplx(0) : cplx(-1e300);
  if (z.real() == kMinusInvE && z.imag() == 0 && (k == 0 || k == -1)) return -1.0;
  if (z.real() == kE && z.imag() == 0 && k == 0) return 1.0;
  cplx w = start_value(z, k);
  for (int step = 0; step < kMaxSteps; ++step) {
    const cplx ew = std::exp(w);
    const cplx f = w * ew - z;
    const cplx f1 = ew + w * ew;
    const cplx f2 = 2.0 * ew + w * ew;
    const cplx dw = divide(2.0 * f * f1, 2.0 * f1 * f1 - f * f2);
    w -= dw;
    if (std::abs(dw) <= kStepTol) break;
  }
  return w;
}
