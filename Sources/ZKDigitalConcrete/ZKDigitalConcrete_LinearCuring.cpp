// Printability estimate of a wall of linearly curing material, p(t) = p0 (1 + xi t), and
// the fit of that law to a material's time functions.
#include <cmath>

#include "ZKDigitalConcrete/ZKBucklingCharts.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKEstimateSupport.h"

namespace {

using namespace zk_estimate;

// p0 the value at time 0, xi by least squares with p0 held.
double fit_linear(CuringFitData& d, FittedFields f) {
  f.p0 = d.p0 = d.value(0.0);
  if (is_zero(d.p0)) input_assertion(f.p0_check);
  double num = 0.0, den = 0.0;
  for_each_sample(d, [&](double t) {
    num += (d.value(t) - d.p0) * t;
    den += t * t;
  });
  const double xi = num / (d.p0 * den);
  f.xi = xi;
  return relative_error(d, [&](double t) { return d.p0 * (1.0 + xi * t); });
}

}  // namespace

void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::calculate_linear_curing() {
  Quantities q = prepare(*this);
  q.l_bar_cr = zk_buckling_charts::linear_curing(edge_support, q.b_bar, q.ksi_bar_E);
  set_critical_length(q);
  // The self-weight stress at the bottom reaches the strength of the first layer.
  q.l_p = sigma_p0 * q.l_bar_p / (rho * g);
  report(*this, q,
         "\n\n\nAssessment of digital printing process of vertical wall using linearly curing material\n");
}

void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::fetch_params_linear_curing(int material,
                                                                                          ZKFEModel* model,
                                                                                          ZKDigitalConcrete& track) {
  fetch(*this, material, model, track, 0, fit_linear,
        "\n\nAssessment of digital printing process - Fetching data from material: ");
}
