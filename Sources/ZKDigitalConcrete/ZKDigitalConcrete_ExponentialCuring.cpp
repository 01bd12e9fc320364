// Printability estimate of a wall of exponentially curing material,
// p(t) = p0 (gamma - (gamma - 1) exp(-xi t)), and the fit of that law to a material's
// time functions.
#include <cmath>
#include <complex>

#include "ZKDigitalConcrete/ZKBucklingCharts.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKEstimateSupport.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

using namespace zk_estimate;

double law(const CuringFitData& d, double xi, double t) {
  return d.p0 * (d.gamma + (1.0 - d.gamma) * std::exp(-xi * (t - d.t_start)));
}

// The derivative of the squared error of the fit with respect to the rate.
double squared_error_slope(double xi, void* data) {
  const auto& d = *static_cast<const CuringFitData*>(data);
  double sum = 0.0;
  for_each_sample(d, [&](double t) {
    const double dt = t - d.t_start;
    sum += std::exp(-xi * dt) * 2.0 * (d.value(t) - law(d, xi, t)) * d.p0 * (d.gamma - 1.0) * dt;
  });
  return sum;
}

double fit_exponential(CuringFitData& d, FittedFields f) {
  f.p0 = d.p0 = d.value(d.t_start);
  if (is_zero(d.p0)) input_assertion(f.p0_check);
  f.gamma = d.gamma = d.value(d.t_end) / d.p0;
  if (d.gamma >= 15.0) throw_zk(ZKException, 303, f.gamma_check);
  // The bracket spans the rates through single samples at the interval midpoints.
  double lo = 1e20, hi = -1e20;
  for (double t = d.t_start + 0.5 * d.dt; t <= d.t_end; t += d.dt) {
    const double xi = -std::log((d.p0 * d.gamma - d.value(t)) / ((d.gamma - 1.0) * d.p0)) / (t - d.t_start);
    if (std::isnan(xi)) continue;
    lo = std::min(lo, xi);
    hi = std::max(hi, xi);
  }
  // A constant property has no rate.
  const double xi = lo <= hi ? bisection_root_solver(squared_error_slope, lo, hi, &d, 1e-10, 50) : 0.0;
  f.xi = xi;
  return relative_error(d, [&](double t) { return law(d, xi, t); });
}

}  // namespace

void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::calculate_exponential_curing() {
  Quantities q = prepare(*this);
  q.l_bar_cr = zk_buckling_charts::exponential_curing(edge_support, q.b_bar, q.ksi_bar_E, gamma_E);
  set_critical_length(q);
  // The height at which the self-weight stress at the bottom reaches the strength of the
  // first layer: rho g l_dot t = sigma_p0 (gamma - (gamma - 1) exp(-xi t)).
  const double a = rho * g * q.l_dot;
  const double P = gamma_sigma_p * xi_sigma_p * sigma_p0;
  const double z = std::exp(-P / a) * xi_sigma_p * (1.0 - gamma_sigma_p) * sigma_p0 / a;
  const double W = LambertW(std::complex<double>(z, 0.0), 0).real();
  q.l_p = (g * q.l_dot * rho * W + P) / (rho * g * xi_sigma_p);
  report(*this, q,
         "\n\n\nAssessment of digital printing process of vertical wall using exponentially curing material\n");
}

void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::fetch_params_exponential_curing(
    int material, ZKFEModel* model, ZKDigitalConcrete& track) {
  fetch(*this, material, model, track, 100, fit_exponential,
        "\n\nAssessment of digital printing process  - Fetching data from material: ");
}
