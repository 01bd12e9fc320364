// What the two curing laws of the printability estimate share: the derived quantities of
// the wall, the report, and the fit of a material's time functions.
#pragma once

#include <cmath>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

class ZKFunction;

namespace zk_estimate {

typedef ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate Estimate;

constexpr double kZeroTolerance = 2.2250738585072014e-303;
inline bool is_zero(double x) { return std::fabs(x) <= kZeroTolerance; }

struct Quantities {
  double l_dot = 0, D0 = 0, w = 0, b_bar = 0, ksi_bar_E = 0, ksi_bar_sigma_p = 0, l_bar_p = 0, l_bar_cr = 0,
         l_cr = 0, l_p = 0;
};

// Normalises the record (absolute values, the strength from friction and cohesion),
// checks the initial strength and stiffness and computes the quantities up to l_bar_p.
Quantities prepare(Estimate& e);
// l_cr from l_bar_cr.
void set_critical_length(Quantities& q);
// The report under its heading on the engine's output stream, flushed.
void report(const Estimate& e, const Quantities& q, const char* heading);

// One property of a variable-property material: p(t) = multiplier * f(t).
struct CuringFitData {
  const ZKFunction* function = nullptr;  // none: the property is constant
  double multiplier = 0.0, p0 = 0.0, gamma = 0.0, t_start = 0.0, t_end = 0.0, dt = 0.0;
  double value(double t) const;
};

// The sample times t_start + j dt, j = 1, 2, ... up to t_end.
template <class F>
void for_each_sample(const CuringFitData& d, F f) {
  for (int j = 1;; ++j) {
    const double t = d.t_start + j * d.dt;
    if (!(t <= d.t_end + 1e-10)) break;
    f(t);
  }
}

// sqrt(sum (p - P)^2) / sqrt(sum ((p + P) / 2)^2) over the samples.
template <class Law>
double relative_error(const CuringFitData& d, Law law) {
  double diff = 0.0, mean = 0.0;
  for_each_sample(d, [&](double t) {
    const double p = d.value(t), P = law(t);
    diff += (p - P) * (p - P);
    mean += 0.25 * (p + P) * (p + P);
  });
  return std::sqrt(diff) / std::sqrt(mean);
}

// The fields that one fitted property sets, with the names its errors carry.
struct FittedFields {
  double& p0;
  double& gamma;
  double& xi;
  const char* p0_check;     // "!is_zero(...)"
  const char* gamma_check;  // "...<15."
};

// Fits one property; the relative error of the fit.
using PropertyFit = double (*)(CuringFitData& data, FittedFields fields);

// The material fetch: the property fits over the construction-time range, the fields
// taken from the model and the track, and the report line under its heading.
void fetch(Estimate& e, int material, ZKFEModel* model, ZKDigitalConcrete& track, int max_intervals,
           PropertyFit fit, const char* heading);

// Errors: the assertion message with the input position.
[[noreturn]] void input_assertion(const char* expression);

}  // namespace zk_estimate
