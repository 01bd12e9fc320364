// The ESTIMATE block of the printed-track command and what both curing laws of the
// printability estimate share: the derived quantities, the report and the material fetch.
#include <cmath>
#include <cstring>
#include <ostream>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKDigitalConcreteInput.h"
#include "ZKEstimateSupport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterialWithTempDepProperties.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_estimate {

namespace {

// Reads the keywords of an estimate block, fills the inputs from typed numbers or from a material
// of the model, and derives the lengths at which a printed wall buckles or yields. A calculation
// with exponential curing runs prepare, which normalises the inputs and may replace the yield
// strength, then set_critical_length, and ends with report. A fetch samples the material's time
// functions through a fit routine handed in by the caller. Both work on the same Estimate object,
// so the order of words in the input decides what a calculation sees.
std::ostream& out() { return *ZKZeltoStreams::zkout_ptr(); }

const char* edge_support_text(int edge_support) {
  switch (edge_support) {
    case 1: return "SIMPLE_SUPPORTED";
    case 2: return "CLAMP_SUPPORTED";
    default: return "FREE_UNSUPPORTED";
  }
}

// The Mohr-Coulomb strength of a wall bottom whose lateral stress is K times the
// vertical one, and its initial growth rate when friction and cohesion cure linearly.
void strength_from_friction_and_cohesion(Estimate& e) {
  // Without friction, cohesion or their rates, the given sigma_p0 and xi_sigma_p stay in force;
  // otherwise both are overwritten below.
  if (!(e.xi_phi + e.phi0 + e.xi_c + e.c0 > 1e-10)) return;
  const double s = std::sin(e.phi0), c = std::cos(e.phi0);
  // With K = 0, phi0 = 0 and c0 = 3, N is 1 and sigma_p0 becomes 6, twice the cohesion.
  const double N = 1.0 - e.K - s * (1.0 + e.K);
  e.sigma_p0 = 2.0 * e.c0 * c / N;
  // R is the time derivative of the strength at t = 0 by the chain rule: its slope in the friction
  // angle times xi_phi * phi0, plus its slope in the cohesion times xi_c * c0.
  const double R = (2.0 * e.c0 * (1.0 + e.K) * c * c / (N * N) - 2.0 * e.c0 * s / N) * (e.xi_phi * e.phi0) +
                   (2.0 * c / N) * (e.xi_c * e.c0);
  // The stored rate is relative to the initial strength: with K = 0 and phi0 = 0, R is 2 c0 xi_c
  // and the division leaves xi_c.
  e.xi_sigma_p = is_zero(e.sigma_p0) ? R : R / e.sigma_p0;
}

// The material class lives in a plug-in: it is recognised by its class record.
ZKMaterialWithVariableProperties* variable_properties(ZKMaterial* material) {
  if (material == nullptr) return nullptr;
  // Following the base-class links accepts derived classes too, and the matched name is what
  // justifies the static_cast.
  for (const CRuntimeClass* c = material->GetRuntimeClass(); c != nullptr;
       c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
    if (std::strcmp(c->m_lpszClassName, "ZKMaterialWithVariableProperties") == 0)
      return static_cast<ZKMaterialWithVariableProperties*>(material);
  return nullptr;
}

}  // namespace

void input_assertion(const char* expression) { throw_zk_in(zkinp, ZKInpFExc, 303, expression); }

// Signs are dropped before the strength formula runs, and the zero tests follow it because it may
// supply sigma_p0. The changes stay in e, so report prints the values really used. l_bar_cr, l_cr
// and l_p are left for the caller to fill.
Quantities prepare(Estimate& e) {
  e.sigma_p0 = std::fabs(e.sigma_p0);
  e.c0 = std::fabs(e.c0);
  e.phi0 = std::fabs(e.phi0);
  strength_from_friction_and_cohesion(e);
  if (is_zero(e.sigma_p0)) input_assertion("!is_zero(sigma_p0)");
  if (is_zero(e.E0)) input_assertion("!is_zero(E0)");
  Quantities q;
  // Q / (h v_n) is the height of one layer and T_l the time it takes: Q = 0.0005, h = 0.05, v_n =
  // 0.1 and T_l = 10 give 0.1 / 10 = 0.01.
  q.l_dot = e.Q / (e.h * e.v_n * e.T_l);
  q.D0 = e.h * e.h * e.h * e.E0 / (12.0 - 12.0 * e.nu * e.nu);
  q.w = e.rho * e.g * e.h;
  // The power of w / D0 is an inverse length, which makes the width dimensionless.
  // set_critical_length undoes this scaling, so both must keep the same rounded exponent.
  q.b_bar = std::pow(q.w / q.D0, 0.3333) * e.b;
  q.ksi_bar_E = std::pow(q.D0 / q.w, 0.3333) * e.xi_E / q.l_dot;
  // sigma_p0 / (rho g) is the height whose weight uses up the initial strength; dividing by l_dot
  // turns it into a time, and the curing rate makes it dimensionless.
  q.ksi_bar_sigma_p = e.sigma_p0 / (e.rho * e.g) / q.l_dot * e.xi_sigma_p;
  if (q.ksi_bar_sigma_p < 0.0) q.ksi_bar_sigma_p = 0.0;
  // At 1 the strength grows as fast as the load and l_bar_p would divide by zero; the cap limits
  // l_bar_p to about 1e10. A value of 0.5 gives 2.
  if (q.ksi_bar_sigma_p > 0.9999999999) q.ksi_bar_sigma_p = 0.9999999999;
  q.l_bar_p = 1.0 / (1.0 - q.ksi_bar_sigma_p);
  return q;
}

void set_critical_length(Quantities& q) { q.l_cr = std::pow(q.w / q.D0, -0.3333) * q.l_bar_cr; }

void report(const Estimate& e, const Quantities& q, const char* heading) {
  std::ostream& o = out();
  o << heading << "\nInput parameters:"
    << "\nGravity acceleration g: " << e.g
    << "\nMaterial volume discharged from the printing nozzle per unit time Q: " << e.Q
    << "\nWall thickness h: " << e.h << "\nWall width b: " << e.b
    << "\nHorizontal speed of the printing nozzle v_n: " << e.v_n
    << "\nPeriod required for printing an individual layer T_l: " << e.T_l
    << "\nInitial elastic stiffness printing material E0: " << e.E0
    << "\nCuring rate elastic stiffness xi_E: " << e.xi_E
    << "\nPoisson's ratio of the printing material nu: " << e.nu
    << "\nDensity of the printing material rho: " << e.rho
    << "\nEdge support edge_support: " << edge_support_text(e.edge_support)
    << "\nCoefficient of lateral to vertical stress at the wall  bottom K: " << e.K
    << "\nMaterial yield strength under the initial yield strength of the fresh printing material sigma_p0: "
    << e.sigma_p0 << "\nLinear curing rate of the yield strength xi_sigma_p: " << e.xi_sigma_p
    << "\nFriction angle phi0: " << e.phi0
    << "\nLinear curing rate of the yield strength with respect to phi xi_phi: " << e.xi_phi
    << "\nCohesion of fresh printing material c0: " << e.c0
    << "\nLinear curing rate of the yield strength with respect to c xi_c: " << e.xi_c << "\n\nResults:"
    << "\nIntermediate:"
    << "\nWall growth velocity l_dot: " << q.l_dot << "\nInitial wall bending stiffness D0: " << q.D0
    << "\nDimensionless wall width b_bar: " << q.b_bar
    << "\nDimensionless curing rate elastic stiffness ksi_bar_E: " << q.ksi_bar_E
    << "\nDimensionless linear curing rate of the yield strength ksi_bar_sigma_p: " << q.ksi_bar_sigma_p
    << "\ndimensionless collapse length l_p due to plastic collapse l_bar_p: " << q.l_bar_p
    << "\nDimensionless critical buckling length l_bar_cr: " << q.l_bar_cr << "\nFinal:"
    << "\nCritical buckling length l_cr: " << q.l_cr
    << "\nCritical length due to material strength l_p: " << q.l_p << "\n";
  o.flush();
}

double CuringFitData::value(double t) const { return function != nullptr ? multiplier * (*function)(t) : multiplier; }

// The fit runs for each property named E, FC or F_C, and a later match replaces the result of an
// earlier one. Without a match, the fields of that property keep their former values and its error
// prints as 0.
void fetch(Estimate& e, int material, ZKFEModel* model, ZKDigitalConcrete& track, int max_intervals,
           PropertyFit fit, const char* heading) {
  using zk_printed_track_input::syntax_error;
  if (model == nullptr || material < 1 || material > model->materials.GetSize()) syntax_error();
  ZKMaterialWithVariableProperties* variable = variable_properties(model->get_material_ptr(material));
  if (variable == nullptr) syntax_error();

  CuringFitData d;
  ZKDigitalConcrete::get_constr_time_range(model, d.t_start, d.t_end);
  // The fits sample the printing period: without one there is nothing to fit.
  if (!(d.t_end > d.t_start)) input_assertion("max_constr_time>min_constr_time");
  const double ratio = (d.t_end - d.t_start) / model->time_increment;
  // llround has no defined result for NaN, infinity or values out of range, so these become 0 and
  // then a single interval.
  long long n = std::isfinite(ratio) && std::fabs(ratio) < 1e9 ? std::llround(ratio) : 0;
  if (n <= 0) n = 1;
  if (max_intervals > 0 && n > max_intervals) n = max_intervals;
  // The step is recomputed from the whole count so that n steps span the period: a period of 10
  // with an increment of 0.3 gives 33 intervals of about 0.303.
  d.dt = (d.t_end - d.t_start) / static_cast<double>(n);

  double error_E = 0.0, error_fc = 0.0;
  for (int i = 1; i <= variable->names.GetSize(); ++i) {
    const CString& name = variable->names(i);
    const bool strength = name.CompareNoCase("FC") == 0 || name.CompareNoCase("F_C") == 0;
    if (!strength && name.CompareNoCase("E") != 0) continue;
    d.function = ZKDigitalConcrete::function_of(model, variable->time_functions(i));
    d.multiplier = variable->values(i);
    if (strength)
      error_fc = fit(d, {e.sigma_p0, e.gamma_sigma_p, e.xi_sigma_p, "!is_zero(sigma_p0)", "gamma_sigma_p<15."});
    else
      error_E = fit(d, {e.E0, e.gamma_E, e.xi_E, "!is_zero(E0)", "gamma_E<15."});
  }

  // With these at zero, strength_from_friction_and_cohesion returns early and the fitted sigma_p0
  // and rate survive the next prepare.
  e.phi0 = e.xi_phi = e.c0 = e.xi_c = 0.0;
  e.g = model->gravity_accel;
  e.h = track.width;
  e.v_n = track.velocity;
  // prepare divides by h and v_n again, which leaves l_dot = thickness / T_l.
  e.Q = track.width * track.thickness * track.velocity;
  e.T_l = track.track_print_time + track.time_between_layers;
  if (variable->get_parameter("MU", e.nu) == 0) syntax_error();
  if (variable->get_parameter("RHO", e.rho) == 0) syntax_error();

  out() << heading << model->materials_smart_ids_map.get_ref_id(material)
        << "\nRelative error in approximation of E: " << error_E << " and Fc: " << error_fc;
}

}  // namespace zk_estimate

namespace {

// A keyword's position is its meaning: the first 20 index the numbers table in read, the rest
// match EstimateWord. A new word has to be entered at the same place in each.
const char* const kEstimateKeywords[] = {
    "G", "Q", "V_N", "T_L", "H", "B", "SPAN", "E0", "XI_E", "NU", "RHO", "gamma_sigma_p_E",
    "gamma_sigma_p_SIGMA_P", "PHI0", "C0", "K", "SIGMA_P0", "XI_SIGMA_P", "XI_PHI", "XI_C", "VERTICAL", "EDGES",
    "EDGE", "FREE_UNSUPPORTED", "SIMPLE_SUPPORTED", "CLAMP_SUPPORTED", "FETCH_PARAMS_FROM_MATERIAL", "CALCULATE",
    "LINEAR", "EXPONENTIAL", "CURING", "RATE"};
constexpr int kNumEstimateKeywords = static_cast<int>(sizeof kEstimateKeywords / sizeof kEstimateKeywords[0]);
static_assert(kNumEstimateKeywords == 32);

// The keywords before VERTICAL read a number.
enum EstimateWord {
  W_VERTICAL = 20, W_EDGES, W_EDGE, W_FREE_UNSUPPORTED, W_SIMPLE_SUPPORTED, W_CLAMP_SUPPORTED,
  W_FETCH_PARAMS_FROM_MATERIAL, W_CALCULATE, W_LINEAR, W_EXPONENTIAL, W_CURING, W_RATE
};

// A material's input id, as the internal id of a material of the model.
int read_material(ZKFEModel* model) {
  using zk_printed_track_input::syntax_error;
  int id = 0;
  zkinp >> id;
  if (zkinp.fail() || model == nullptr) syntax_error();
  const int material = model->materials_smart_ids_map.get_id(id);
  if (material < 1 || material > model->materials.GetSize()) syntax_error();
  return material;
}

}  // namespace

// Words act as soon as they are read, so LINEAR or EXPONENTIAL must precede the fetch or
// calculation it governs, and numbers typed after a fetch override the fetched ones. One block may
// calculate several times.
void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::read(ZKDigitalConcrete& track) {
  // In the order of the keywords.
  double* const numbers[W_VERTICAL] = {&g,  &Q,   &v_n, &T_l, &h,       &b,          &b,      &E0,   &xi_E, &nu,
                                       &rho, &gamma_E, &gamma_sigma_p, &phi0, &c0, &K, &sigma_p0, &xi_sigma_p,
                                       &xi_phi, &xi_c};
  for (;;) {
    const int k = zkinp.read_keyword(kNumEstimateKeywords, kEstimateKeywords);
    // A negative index, meaning no keyword of this table, ends the block.
    if (k < 0) return;
    if (k < W_VERTICAL) {
      zkinp >> *numbers[k];
    } else {
      switch (k) {
        case W_FREE_UNSUPPORTED: edge_support = 0; break;
        case W_SIMPLE_SUPPORTED: edge_support = 1; break;
        case W_CLAMP_SUPPORTED: edge_support = 2; break;
        case W_FETCH_PARAMS_FROM_MATERIAL: {
          ZKFEModel* model = FE_Model_Ptr.get();
          const int material = read_material(model);
          if (curing == 1)
            fetch_params_exponential_curing(material, model, track);
          else
            fetch_params_linear_curing(material, model, track);
          break;
        }
        case W_CALCULATE:
          if (curing == 1)
            calculate_exponential_curing();
          else
            calculate_linear_curing();
          break;
        case W_LINEAR: curing = 0; break;
        case W_EXPONENTIAL: curing = 1; break;
        default: break;  // words that let the block read like a phrase
      }
    }
    if (zkinp.fail()) zk_printed_track_input::syntax_error();
  }
}
