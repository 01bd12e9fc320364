// The signal toolkit of the multi-linear function: Fourier analysis with filter bands,
// the chord sieve, the listings and the result items.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ZKFunction/ZKMultiLinearFunction.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

// Approximates a piecewise linear function by a Fourier series, thins its points, and prints or
// exports both results. fourier_coeffs settles the interval, fills the coefficients and then the
// approximated values and errors at the points inside it, while is_within_filter picks the
// harmonics for the filtered copy. sieve_fnc leaves its points in sieved_x and sieved_y, which a
// later fourier_coeffs run clears, so sieve after the analysis if both are wanted. prints and
// outputs read these members and come last.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kRelative = 2.220446049250313e-13;

bool equal(double a, double b) { return is_equal(a, b, kTiny, kRelative); }

// All 64 bits set form a NaN, which marks a value that was not computed. It differs even from
// itself, so a test with == cannot find it.
double missing() {
  const uint64_t bits = ~uint64_t{0};
  double v;
  std::memcpy(&v, &bits, sizeof(v));
  return v;
}

void fill_missing(AB_UM<double, double>& a, int n) {
  a.SetSize(n, -1);
  const double m = missing();
  for (int i = 1; i <= n; ++i) a(i) = m;
}

CString real(double x) { return zkreal_to_zkstring_ex(x, 10, -1, 0, 0); }

void rule(int count) {
  for (int i = 0; i < count; ++i) zkout << '-';
}

}  // namespace

// Harmonic j has the angular frequency 2*pi*j/length, so scaling a band edge by length/(2*pi)
// turns it into a harmonic number comparable with j. For a length of 4*pi the scale is 2, and a
// band from 1 to 1.5 lets harmonics 2 and 3 through. Edges count as inside, and without bands the
// answer is 0.
int ZKMultiLinearFunction::is_within_filter(double j) const {
  const double s = (x_up - x_down) / kTwoPi;
  for (int b = filter_omega_low.GetSize(); b >= 1; --b) {
    if (b > filter_omega_high.GetSize()) continue;
    const double low = filter_omega_low(b) * s;
    const double high = filter_omega_high(b) * s;
    if (equal(j, low) || equal(j, high) || (low < j && j < high)) return 1;
  }
  return 0;
}

// Integrates each straight segment in closed form, then sums the series at the points. The x
// values must ascend, because the segment loop stops at the first start beyond x_up. An n_max
// below 1 asks for as many harmonics as there are points.
void ZKMultiLinearFunction::fourier_coeffs(int n_max) {
  const int n = points();
  // Limits of -1e20 and 1e20 count as open and become the first and last point. The result is
  // stored in the members, so the filter, listings and items use the same interval.
  if (equal(x_down, -1e20)) x_down = n > 0 ? x_values(1) : 0.0;
  if (equal(x_up, 1e20)) x_up = n > 0 ? x_values(n) : 0.0;
  const double length = x_up - x_down;
  // An empty or reversed interval returns before anything is cleared, so earlier coefficients and
  // values survive.
  if (length <= 0) return;
  const double omega = kTwoPi / length;
  const int harmonics = n_max >= 1 ? n_max : n;
  sine_coeffs.SetSizeAndZero(0, -1);
  cosine_coeffs.SetSizeAndZero(0, -1);
  sine_coeffs.SetSizeAndZero(harmonics, -1);
  cosine_coeffs.SetSizeAndZero(harmonics, -1);
  for (AB_UM<double, double>* a : {&fft_y, &filtered_fft_y, &sieved_x, &sieved_y, &fft_error, &filtered_fft_error})
    a->RemoveAll();
  a0 = 0.0;
  // Phase zero of the sines and cosines. The integrals and the later summation must share it, or
  // the series would come out shifted.
  const double origin = x_down + dx_approx;
  for (int j = 1; j <= harmonics; ++j) {
    const double c = j * omega;
    double s_sum = 0.0, c_sum = 0.0;
    for (int k = 1; k <= n - 1; ++k) {
      if (x_values(k + 1) < x_down) continue;
      // Clips the segment to the interval and evaluates the function at a cut end. With x_down =
      // 0.5, the line from (0, 0) to (1, 2) starts at u = 0.5, e = 1.
      const double u = std::max(x_values(k), x_down);
      if (u > x_up) break;
      const double e = x_values(k) < x_down ? (*this)(x_down) : y_values(k);
      const double v = std::min(x_values(k + 1), x_up);
      const double w = x_values(k + 1) > x_up ? (*this)(x_up) : y_values(k + 1);
      // A vertical step, or a segment that only touches a limit, adds nothing to the integral and
      // would divide by zero in the slope.
      if (equal(u, v)) continue;
      // Exact integrals of the line g through (u, e), (v, w) against sin and cos of c(x - origin).
      const double slope = (w - e) / (v - u);
      const double su = std::sin(c * (u - origin)), sv = std::sin(c * (v - origin));
      const double cu = std::cos(c * (u - origin)), cv = std::cos(c * (v - origin));
      // Integration by parts: the first term holds the boundary values of g, the second its
      // constant slope. c is not zero because j starts at 1.
      const double int_sin = -(w * cv - e * cu) / c + slope * (sv - su) / (c * c);
      const double int_cos = (w * sv - e * su) / c + slope * (cv - cu) / (c * c);
      s_sum += 2 * int_sin;
      c_sum += 2 * int_cos;
      // The mean does not depend on j, so it is gathered on the first pass only. (v - u) * (e + w)
      // is twice the trapezoid area, which makes a0 twice the mean: a constant 3 over a length of
      // 2 gives 2 * 6 / 2 = 6, and the series starts from a0 / 2 = 3.
      if (j == 1) a0 += (v - u) * (e + w);
    }
    sine_coeffs(j) = s_sum / length;
    cosine_coeffs(j) = c_sum / length;
  }
  a0 /= length;
  const bool filters = filter_omega_low.GetSize() > 0;
  // Points outside the interval keep this marker. Without filter bands the filtered arrays simply
  // stay empty.
  fill_missing(fft_y, n);
  fill_missing(fft_error, n);
  if (filters) {
    fill_missing(filtered_fft_y, n);
    fill_missing(filtered_fft_error, n);
  }
  double range = 1.0;
  if (n > 0) {
    double lo = y_values(1), hi = y_values(1);
    for (int k = 2; k <= n; ++k) {
      lo = std::min(lo, y_values(k));
      hi = std::max(hi, y_values(k));
    }
    range = hi - lo;
    // A constant function has no spread to divide by, so its errors stay absolute.
    if (std::fabs(range) <= kTiny) range = 1.0;
  }
  double error_sum = 0.0, filtered_error_sum = 0.0;
  int counted = 0;
  for (int k = 1; k <= n; ++k) {
    const double x = x_values(k);
    if (!(x_down <= x && x <= x_up)) continue;
    // The constant term enters the filtered series too, whichever bands are set.
    double full = a0 / 2, filtered = a0 / 2;
    for (int l = 1; l <= harmonics; ++l) {
      const double t = l * omega * (x - origin);
      const double term = cosine_coeffs(l) * std::cos(t) + sine_coeffs(l) * std::sin(t);
      full += term;
      if (filters && is_within_filter(l) != 0) filtered += term;
    }
    fft_y(k) = full;
    fft_error(k) = (full - y_values(k)) / range;
    error_sum += std::fabs(fft_error(k));
    if (filters) {
      filtered_fft_y(k) = filtered;
      filtered_fft_error(k) = (filtered - y_values(k)) / range;
      filtered_error_sum += std::fabs(filtered_fft_error(k));
    }
    ++counted;
  }
  const double average = counted > 0 ? error_sum / counted : 0.0;
  const double filtered_average = counted > 0 ? filtered_error_sum / counted : 0.0;
  zkout << "\nOutput for request: FFT\n";
  rule(75);
  zkout << "\nFunction " << id.get_ref_id() << ", (" << n << " points), approximated by " << harmonics
        << " base frequencies";
  zkout << " in interval <" << x_down << "..." << x_up << ">";
  zkout << "\nusing offset dx_approx=" << dx_approx << " for approx. function";
  zkout << "\nwith average abs rel. error: " << average;
  if (filters) zkout << " and after filtering: " << filtered_average;
}

// Stretches a chord forward from a kept point while the points between its ends stay within
// tolerance, drops those points and goes on from the chord's end. The tolerance is relative to the
// spread of y: with a spread of 2, a point 0.1 off its chord has an error of 0.05.
void ZKMultiLinearFunction::sieve_fnc(const AB_UM<double, double>& xs, const AB_UM<double, double>& ys,
                                      double tolerance) {
  sieved_x = xs;
  sieved_y = ys;
  const int m = std::min(sieved_x.GetSize(), sieved_y.GetSize());
  double range = 1.0;
  if (m > 0) {
    double lo = sieved_y(1), hi = sieved_y(1);
    for (int k = 2; k <= sieved_y.GetSize(); ++k) {
      lo = std::min(lo, sieved_y(k));
      hi = std::max(hi, sieved_y(k));
    }
    range = hi - lo;
    if (std::fabs(range) <= kTiny) range = 1.0;
  }
  auto good = [&](int j, int k) {
    const double xj = sieved_x(j), yj = sieved_y(j), xk = sieved_x(k), yk = sieved_y(k);
    for (int l = j + 1; l < k; ++l) {
      // Ends at practically the same x give no usable slope, so the mean of their y values serves
      // instead.
      const double chord = std::fabs(xk - xj) <= 1e-10 ? (yj + yk) / 2 : yj + (yk - yj) * (sieved_x(l) - xj) / (xk - xj);
      if (std::fabs(sieved_y(l) - chord) / range > tolerance) return false;
    }
    return true;
  };
  int kept = m;
  if (m > 2) {
    int e = m;
    for (int j = 1; e - j >= 2;) {
      int last = e;
      for (int k = j + 2; k <= e; ++k) {
        if (!good(j, k)) {
          // The first failing chord ends the search, even if a longer one would pass again.
          last = k - 1;
          break;
        }
      }
      // Counts the points strictly between j and last: j = 1 and last = 4 give 2. After the
      // removal the chord's end is point j + 1, where the next chord begins.
      const int removed = last - j - 1;
      if (removed > 0) {
        sieved_x.RemoveAt(j, removed);
        sieved_y.RemoveAt(j, removed);
        e -= removed;
      }
      j = j + 1;
    }
    kept = e;
  }
  sieved_x.FreeExtra();
  sieved_y.FreeExtra();
  zkout << "\nOutput for request: SIEVE\n";
  rule(75);
  zkout << "\nFunction " << id.get_ref_id() << " sieved from " << m << " to " << kept << " points, inducing error "
        << tolerance;
  zkout << "\n";
}

// Each flag bit adds one table, in this order: points, approximation, filtered approximation,
// coefficients, filtered coefficients, sieved points. Bits combine, so 9 lists the points and the
// full coefficients.
void ZKMultiLinearFunction::prints(unsigned flags) const {
  const int n = points();
  const double length = x_up - x_down;
  const int harmonics = sine_coeffs.GetSize();
  char row[128];
  if ((flags & 1u) != 0) {
    zkout << "\n\nPoints of the function\n";
    rule(75);
    zkout << "\n    i       x(i)       y(i) ";
    for (int i = 1; i <= n; ++i) {
      std::snprintf(row, sizeof(row), "\n%5i %s %s", i, real(x_values(i)).GetString(), real(y_values(i)).GetString());
      zkout << row;
    }
    zkout << "\n";
  }
  auto approximations = [&](const AB_UM<double, double>& approx, const AB_UM<double, double>& error) {
    zkout << "\n\nResults in points of the function\n";
    rule(75);
    zkout << "\n    i integ.x(i)       x(i)   fft x(i)       y(i)   fft y(i) rel.err(i)";
    for (int i = 1; i <= n; ++i) {
      const double x = x_values(i);
      if (!(x_down <= x && x <= x_up)) continue;
      const double a = i <= approx.GetSize() ? approx(i) : missing();
      const double r = i <= error.GetSize() ? error(i) : missing();
      zkout << "\n" << zkint_to_zkstring(i, 5).GetString() << " " << real(x - x_down).GetString() << " "
            << real(x).GetString() << " " << real(x - x_down - dx_approx).GetString() << " "
            << real(y_values(i)).GetString() << " " << real(a).GetString() << " " << real(r).GetString();
    }
    zkout << "\n";
  };
  if ((flags & 2u) != 0) approximations(fft_y, fft_error);
  if ((flags & 4u) != 0) approximations(filtered_fft_y, filtered_fft_error);
  auto coefficients = [&](bool filtered) {
    zkout << "\n\nFourier approximation coefficients\n";
    rule(75);
    zkout << "\n    n   omega(n)     period a0,a_sin(n)  a_cos(n)       a(n)";
    // Harmonic 0 has no period. The a0 shown is the stored one, twice the constant term of the
    // series.
    std::snprintf(row, sizeof(row), "\n%5i                     - %s", 0, real(a0).GetString());
    zkout << row;
    for (int j = 1; j <= harmonics; ++j) {
      if (filtered && is_within_filter(j) == 0) continue;
      const double s = sine_coeffs(j);
      const double c = j <= cosine_coeffs.GetSize() ? cosine_coeffs(j) : 0.0;
      zkout << "\n" << zkint_to_zkstring(j, 5).GetString() << " " << real(kTwoPi * j / length).GetString() << " "
            << real(length / j).GetString() << " " << real(s).GetString() << " " << real(c).GetString() << " "
            << real(std::sqrt(s * s + c * c)).GetString();
    }
  };
  if ((flags & 8u) != 0) {
    coefficients(false);
    zkout << "\n";
  }
  if ((flags & 0x10u) != 0) coefficients(true);
  if ((flags & 0x20u) != 0) {
    zkout << "\n\nResults in sieved points of the function\n";
    rule(69);
    zkout << "\n    i      x_(i)      y_(i)";
    const int m = std::min(sieved_x.GetSize(), sieved_y.GetSize());
    for (int i = 1; i <= m; ++i) {
      std::snprintf(row, sizeof(row), "\n%5i %s %s", i, real(sieved_x(i)).GetString(), real(sieved_y(i)).GetString());
      zkout << row;
    }
    zkout << "\n";
  }
  zkout << "\n";
}

// Runs the base class first, then fills one named array for each requested kind from 12 to 23,
// skipping other kinds.
void ZKMultiLinearFunction::outputs(double output_min_x, double output_max_x, double output_incr_x,
                                    int output_uniform, AB_UM<unsigned, unsigned>* output_kinds,
                                    CString* output_suffix) {
  ZKFunction::outputs(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds, output_suffix);
  if (output_kinds == nullptr) return;
  // Indexed by kind - 12, so the order must match the switch below: kind 14 takes entry 2, the
  // amplitudes.
  static const char* const patterns[] = {
      "FNC_%i_FFT_Y",           "FNC_%i_FFT_ERR_Y",          "FNC_%i_SPECT_A",          "FNC_%i_SPECT_T",
      "FNC_%i_SPECT_O",         "FNC_%i_FILTERED_FFT_Y",     "FNC_%i_FILTERED_FFT_ERR_Y", "FNC_%i_FILTERED_SPECT_A",
      "FNC_%i_FILTERED_SPECT_T", "FNC_%i_FILTERED_SPECT_O", "FNC_%i_SIEVED_X",         "FNC_%i_SIEVED_Y"};
  const int n = points();
  const int harmonics = sine_coeffs.GetSize();
  const double length = x_up - x_down;
  for (int q = 1; q <= output_kinds->GetSize(); ++q) {
    const unsigned kind = (*output_kinds)(q);
    if (kind < 12 || kind > 23) continue;
    char text[64];
    std::snprintf(text, sizeof(text), patterns[kind - 12], id.get_ref_id());
    CString item_name = text;
    if (output_suffix != nullptr) item_name += *output_suffix;
    AB_UM<double, double>* target = zk_function_output_values(item_name);
    if (target == nullptr) throw_zk(ZKException, 303, "0");
    AB_UM<double, double>& values = *target;
    // A result that was never computed reads as missing values.
    auto per_point = [&](const AB_UM<double, double>& source) {
      fill_missing(values, n);
      for (int i = 1; i <= n && i <= source.GetSize(); ++i) values(i) = source(i);
    };
    auto per_harmonic = [&](int what, bool filtered) {
      fill_missing(values, harmonics);
      for (int i = 1; i <= harmonics; ++i) {
        // Harmonics outside the bands keep their slot as missing values, so the index remains the
        // harmonic number; the printed table leaves them out instead.
        if (filtered && is_within_filter(i) == 0) continue;
        const double s = sine_coeffs(i), c = i <= cosine_coeffs.GetSize() ? cosine_coeffs(i) : 0.0;
        // Selects amplitude, period or angular frequency. For a length of 10, harmonic 2 has the
        // period 5.
        values(i) = what == 0 ? std::sqrt(s * s + c * c) : what == 1 ? length / i : kTwoPi * i / length;
      }
    };
    switch (kind) {
      case 12: per_point(fft_y); break;
      case 13: per_point(fft_error); break;
      case 14: per_harmonic(0, false); break;
      case 15: per_harmonic(1, false); break;
      case 16: per_harmonic(2, false); break;
      case 17: per_point(filtered_fft_y); break;
      case 18: per_point(filtered_fft_error); break;
      case 19: per_harmonic(0, true); break;
      case 20: per_harmonic(1, true); break;
      case 21: per_harmonic(2, true); break;
      case 22: values = sieved_x; break;
      default: values = sieved_y; break;
    }
  }
}
