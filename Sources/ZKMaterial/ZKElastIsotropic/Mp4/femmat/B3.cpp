// The creep model B3 (solidification, an aging Maxwell chain fitted to the compliance,
// microprestress flow), its variant B3T with irreversible heating, and the shrinkage
// model SHR3. Days and MPa inside; the owning material converts the parameters.
#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace {

// The order is a contract: position plus one is the case number in set_parameter and the item
// number that get_parameter passes to item_ptr.
const char* const kB3Names[17] = {"NUMBER_MAXWELL",
                                  "CREEP_DEGREE",
                                  "LAMBDA0",
                                  "VOLUME_POW",
                                  "TAU1",
                                  "C",
                                  "C1",
                                  "Q1",
                                  "Q2",
                                  "Q3",
                                  "Q4",
                                  "WC",
                                  "CC",
                                  "AC",
                                  "HUMIDITY0",
                                  "TEMPERATURE0",
                                  "TIME0"};

int b3_index(const CString& name) {
  for (int i = 0; i < 17; ++i)
    if (name.CompareNoCase(kB3Names[i]) == 0) return i + 1;
  return 0;
}

// Chain factor (1 - exp(-y))/y, which tends to 1 for a step without time.
double chain_factor(double y) { return std::fabs(y) < 1e-12 ? 1.0 - 0.5 * y : (1.0 - std::exp(-y)) / y; }

// With one_based set, slot 0 is left out of the archive and put back as zero on load: a chain of 7
// units has 8 entries and stores the count 7. Both directions must be called with the same
// setting.
void serialize_vector(CArchive& ar, std::vector<double>& v, bool one_based) {
  if (ar.IsStoring()) {
    const int32_t n = static_cast<int32_t>(v.size()) - (one_based ? 1 : 0);
    ar << std::max(n, 0);
    for (int i = 0; i < n; ++i) ar << v[i + (one_based ? 1 : 0)];
    return;
  }
  int32_t n = 0;
  ar >> n;
  // The count is checked before the vector is sized from it.
  if (n < 0 || n > 100000) throw_zk(ZKException, 303, "n >= 0");
  v.assign(n + (one_based ? 1 : 0), 0.0);
  for (int i = 0; i < n; ++i) ar >> v[i + (one_based ? 1 : 0)];
}

}  // namespace

// Takes degrees Celsius. The branches meet: 1.033 - 0.00132 * 25 = 1.0 at 25, and both lines give
// 0.175 at 650. Above 1000 the line turns negative and the floor of 1e-6 keeps the reciprocal in
// update_modulus_factor finite.
double modulus_temperature_factor(double theta) {
  if (theta < 0.0) creep_fatal_error("The dependence of E & fc to temperature below 0.0 is not coverered.\n");
  if (theta > 0.0 && theta < 25.0) return 1.0;
  const double f = theta <= 650.0 ? 1.033 - 0.00132 * theta : 0.5 - 0.0005 * theta;
  return f < 0.0 ? 1e-6 : f;
}

// Same scheme as the modulus factor with the change of slope at 340, where both lines give about
// 0.925. The floor takes over above roughly 896 degrees, which keeps the power of -0.9 in
// update_strength_factor defined.
double strength_temperature_factor(double theta) {
  if (theta < 0.0) creep_fatal_error("The dependence of E & fc to temperature below 0.0 is not coverered.\n");
  if (theta > 0.0 && theta < 25.0) return 1.0;
  const double f = theta <= 340.0 ? 1.00595 - 0.000238 * theta : 1.490435 - 0.001663 * theta;
  return f < 0.0 ? 1e-6 : f;
}

// Takes degrees Celsius. viscosity_increment uses the result only in ratios of two pressures, so a
// constant factor would cancel there.
double saturation_vapour_pressure(double theta) {
  return (2.375685871 * theta + 648.91859566365) / std::exp((1.634e-4 * theta - 0.06374) * theta);
}

// ---- B3 ----

B3::B3() = default;

B3::B3(double chain, double cdegr, double lambd, double vpow, double tau1, double c0, double c1, double q1, double q2,
       double q3, double q4, double wc, double cc, double ac, double humd0, double temp0, double time0)
    : Chain(zkreal_to_zkint(chain)),
      CDegr(cdegr),
      Lambd(lambd),
      VPow(vpow),
      Tau(tau1),
      C(c0),
      C1(c1),
      Q{q1, q2, q3, q4},
      WC(wc),
      CC(cc),
      AC(ac),
      Humd0(humd0),
      Temp0(temp0),
      Time0(time0) {}

void B3::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << Chain << CDegr << Lambd << VPow << alpha << Time0 << Temp0 << Humd0 << Tau << C << k << C1 << WC << CC << AC
       << deps2 << E2 << s0 << psi << inv_beta_E << beta_f09 << dte << v_new << eta_new << rate_shift;
    // The four compliances travel in slots 1 to 4 of a ten-entry vector. On load an entry that is
    // absent becomes -1, which makes prepare_material derive the whole set from the composition.
    std::vector<double> comp(11, 0.0);
    for (int i = 1; i <= 4; ++i) comp[i] = Q[i - 1];
    serialize_vector(ar, comp, true);
  } else {
    ar >> Chain >> CDegr >> Lambd >> VPow >> alpha >> Time0 >> Temp0 >> Humd0 >> Tau >> C >> k >> C1 >> WC >> CC >>
        AC >> deps2 >> E2 >> s0 >> psi >> inv_beta_E >> beta_f09 >> dte >> v_new >> eta_new >> rate_shift;
    std::vector<double> comp;
    serialize_vector(ar, comp, true);
    for (int i = 1; i <= 4; ++i) Q[i - 1] = i < static_cast<int>(comp.size()) ? comp[i] : -1.0;
    // Both pointers refer to arrays of the caller and mean nothing after a load; the increment
    // methods set them again on entry.
    partial = nullptr;
    history = nullptr;
  }
  serialize_vector(ar, dy, true);
  serialize_vector(ar, lam, true);
  serialize_vector(ar, tau, true);
  serialize_vector(ar, A, false);
}

// Expects modulus and strength in MPa and gives compliances per MPa: a modulus of 30000 yields
// Q[0] = 0.00002. Q[1] has to be set before Q[2], which is a multiple of it.
void B3::composition_compliances(double modulus, double strength, double wc, double ac, double cement) {
  Q[0] = 0.6 / modulus;
  Q[1] = 185.4e-6 * std::sqrt(cement) * std::pow(strength, -0.9);
  Q[2] = 0.29 * std::pow(wc, 4.0) * Q[1];
  Q[3] = 20.3e-6 * std::pow(ac, -0.7);
}

void B3::prepare_material(double modulus, double strength) {
  // One negative entry is enough to replace all four, so given and derived compliances are not
  // mixed. The ratios below need the final values, with Q[1], Q[3], C and Time0 nonzero.
  if (Q[0] < 0.0 || Q[1] < 0.0 || Q[2] < 0.0 || Q[3] < 0.0) composition_compliances(modulus, strength, WC, AC, CC);
  alpha = Q[2] / Q[1];
  k = 2.0 * C / Q[3];
  s0 = 1.0 / (k * Time0);
}

// Runs after prepare_material. Scaling comes first because the spectrum is built from Q[1]; the
// vectors are sized before they are filled. Each call scales Q and k once more, so repeating it
// compounds the scale. Only flag 1 writes hist and returns the starting viscosity.
double B3::init_chain(double* hist, double scale, int flag) {
  scale_compliances(scale);
  // A chain needs one unit at least.
  const int n = std::max<int>(Chain, 1);
  Chain = n;
  dy.assign(n + 1, 0.0);
  lam.assign(n + 1, 0.0);
  tau.assign(n + 1, 0.0);
  A.assign(n + 1, 0.0);
  build_relaxation_spectrum();
  calibrate_spectrum();
  return flag == 1 ? init_history(hist) : 0.0;
}

void B3::scale_compliances(double scale) {
  for (double& q : Q) q /= scale;
  // k was formed as 2 * C / Q[3], so it grows by the factor by which Q[3] shrinks. The ratio alpha
  // is unaffected.
  k *= scale;
}

void B3::build_relaxation_spectrum() {
  A[0] = 0.0;
  for (int i = 1; i <= Chain; ++i) {
    // The relaxation times are a decade apart, such as 0.1, 1, 10 for Tau = 0.1. Each unit
    // therefore stands for a strip of width ln 10 on the logarithmic time axis, the factor in the
    // next statement.
    tau[i] = i == 1 ? Tau : 10.0 * tau[i - 1];
    A[i] = spectrum_value(tau[i]) * 2.302585092994046;
  }
}

// Widder's approximation of third order: for the relaxation function R(x) = 1 / (Q[1] *
// creep_log(x)) the spectrum at t is -x³/2! times the third derivative of R, taken at x = 3t.
double B3::spectrum_value(double t) const {
  const double x = 3.0 * t;
  return -(x * x * x) / (2.0 * Q[1]) * inverse_creep_log_d3(x);
}

// Moves the constant term A[0] until the chain matches the target relaxation on average over its
// relaxation times. Mismatches of 3 and 1 in two units give S = 8 and a shift of 2. A[0] enters
// each mismatch with weight one, so the next pass finds a shift near zero and stops.
void B3::calibrate_spectrum() {
  for (int iteration = 0; iteration < 1000; ++iteration) {
    double S = 0.0;
    for (int i = 1; i <= Chain; ++i) S += 2.0 * (chain_relaxation(tau[i]) - 1.0 / (Q[1] * creep_log(tau[i])));
    const double shift = S / (2.0 * Chain);
    A[0] -= shift;
    if (std::fabs(shift) <= 1e-5) break;
  }
}

double B3::creep_log(double t) const { return std::log(1.0 + std::pow(t / Lambd, CDegr)); }
double B3::inverse_creep_log(double t) const { return 1.0 / creep_log(t); }

double B3::chain_relaxation(double t) const {
  double R = A[0];
  for (int i = 1; i <= Chain; ++i) R += A[i] * std::exp(-t * psi / tau[i]);
  return R;
}

// The derivatives use a = (t / Lambd)^CDegr, whose own derivative is CDegr * a / t. They divide by
// t, so t must be positive.
double B3::creep_log_d1(double t) const {
  const double a = std::pow(t / Lambd, CDegr);
  return CDegr * a / ((1.0 + a) * t);
}

double B3::creep_log_d2(double t) const {
  const double a = std::pow(t / Lambd, CDegr), d = (1.0 + a) * t;
  return (CDegr - 1.0 - a) * CDegr * a / (d * d);
}

double B3::creep_log_d3(double t) const {
  const double n = CDegr, a = std::pow(t / Lambd, n), d = (1.0 + a) * t;
  return (2.0 * a * a + (n - 2.0) * (n - 1.0) - (n + 4.0) * (n - 1.0) * a) * n * a / (d * d * d);
}

// Quotient rule for 1/f carried to the third derivative, -f3/f² + 6 f1 f2/f³ - 6 f1³/f⁴, over the
// common denominator f⁴. It needs creep_log(t) to be nonzero.
double B3::inverse_creep_log_d3(double t) const {
  const double f = creep_log(t), f1 = creep_log_d1(t), f2 = creep_log_d2(t), f3 = creep_log_d3(t);
  return (6.0 * f * f1 * f2 - f3 * f * f - 6.0 * f1 * f1 * f1) / (f * f * f * f);
}

// Shortens or stretches the step by temperature (kelvin, reference 298.15) and humidity at
// mid-step. At the reference temperature a humidity of 1 leaves dt as it is, while 0.8 gives
// beta_h = 1 / (1 + 1) and halves it. The cap at 1 keeps oversaturation from slowing the clock.
double B3::equivalent_time_increment(double dt, double dT, double dh) const {
  const double T = history[4], h = history[5];
  const double beta_h = 1.0 / (1.0 + std::pow(5.0 - 5.0 * std::min(h + dh / 2.0, 1.0), 4.0));
  return dt * std::exp(2700.0 * (1.0 / 298.15 - 1.0 / (T + dT / 2.0))) * beta_h;
}

// x and y are offsets from the temperature and humidity at the start of the step; step_terms
// passes half increments to get mid-step values. The factor is 1 at 298.15 K and full humidity,
// and the temperature effect stops growing at 373.15 K.
double B3::flow_time_factor(double x, double y) const {
  const double T = history[4], h = history[5];
  return std::exp(5000.0 * (1.0 / 298.15 - 1.0 / std::min(T + x, 373.15))) * (0.5 + 0.5 * (h + y) * (h + y));
}

double B3::microprestress_time_factor(double x, double y) const {
  const double T = history[4], h = history[5];
  return std::exp(3000.0 * (1.0 / 298.15 - 1.0 / std::min(T + x, 373.15))) * (0.1 + 0.9 * (h + y) * (h + y));
}

double B3::update_modulus_factor() { return inv_beta_E = 1.0 / history[6]; }
double B3::update_strength_factor() { return beta_f09 = std::pow(history[7], -0.9); }

double B3::solidified_volume(double t) const { return 1.0 / (std::pow(Lambd / t, VPow) + alpha); }

// Change of the microprestress s over the step. Without a change of temperature or humidity r1 and
// r2 vanish and only the relaxation 1 / (psi_bar * dt + 1 / s) - s remains. Humidity must be
// positive at both ends because of the logarithms and the divisions.
double B3::viscosity_increment(double s, double dt, double dT, double dh) const {
  const double T = history[4], h = history[5], h1 = h + dh;
  const double p0 = saturation_vapour_pressure(T - 273.15), p1 = saturation_vapour_pressure(T + dT - 273.15);
  const double psi_bar = 0.5 * k * (microprestress_time_factor(0.0, 0.0) + microprestress_time_factor(dT, dh));
  const double r1 = dT * std::log(h1) + (T + dT) * (p0 / p1 - h * p0 / (h1 * p1));
  const double r2 = dT * std::log(h) + T * (h1 * p1 / (h * p0) - p1 / p0);
  return std::sqrt(0.5 * C1 * (std::fabs(r1) + std::fabs(r2)) / psi_bar) + 1.0 / (psi_bar * dt + 1.0 / s) - s;
}

// Viscosity and microprestress are reciprocal, s = 1 / (2 * C * eta), so the old viscosity is
// turned into s, advanced, and turned back.
double B3::update_viscosity(double eta_old, double dt, double dT, double dh) const {
  const double s = 1.0 / (2.0 * C * eta_old);
  const double s1 = s + viscosity_increment(s, dt, dT, dh);
  return 1.0 / (2.0 * C * s1);
}

void B3::reduced_time_increments(double step) {
  for (int i = 1; i <= Chain; ++i) dy[i] = step * psi / tau[i];
}

void B3::chain_lambdas() {
  for (int i = 1; i <= Chain; ++i) lam[i] = chain_factor(dy[i]);
}

double B3::chain_modulus() {
  double sum = A[0];
  for (int i = 1; i <= Chain; ++i) sum += A[i] * lam[i];
  return E2 = sum / inv_beta_E;
}

// Divides by E2, so chain_modulus has to run first in the same step. The product dy * lam equals 1
// - exp(-dy), the share of each partial stress that relaxes.
void B3::chain_strain_increment() {
  double sum = 0.0;
  for (int i = 1; i <= Chain; ++i) sum += partial[i] * dy[i] * lam[i];
  deps2 = sum / E2;
}

// Elastic part, chain part spread over the solidified volume, and flow. The flow term has the
// factor 0.5 because a stress increment applied linearly acts with half its size on average; the
// stress already present is handled in inelastic_strain_increment.
double B3::step_compliance(double v_bar, double step) const {
  return Q[0] * inv_beta_E + 1.0 / (v_bar * E2) + 0.5 * step / eta_new;
}

double B3::inelastic_strain_increment(double v_bar, double sigma, double step, double eta_bar) const {
  return deps2 / v_bar + sigma * psi * step / eta_bar;
}

// Since lam * dy = 1 - exp(-dy), the last term decays the old partial stress to exp(-dy) of
// itself, and the first loads the unit with the chain's strain increment. It relies on dy, lam, E2
// and deps2 of the current step.
void B3::update_chain_stresses(double dsigma) {
  const double beta_E = 1.0 / inv_beta_E;
  for (int i = 1; i <= Chain; ++i) partial[i] += lam[i] * (A[i] * beta_E * (dsigma / E2 + deps2) - dy[i] * partial[i]);
}

// Writes the step into the caller's arrays, so it may run once per accepted step. Slots 6 and 7,
// the temperature factors, are left alone.
void B3::commit_step(double dsigma, double dT, double dh) {
  update_chain_stresses(dsigma);
  history[1] += dte;
  history[2] = v_new;
  history[3] = eta_new;
  if (dT != 0.0) history[4] += dT;
  if (dh != 0.0) history[5] += dh;
}

// Fixes the layout, counted from 1: equivalent age, solidified volume, viscosity, temperature in
// kelvin, humidity, modulus factor, strength factor. The array needs eight entries. s0 must come
// from prepare_material.
double B3::init_history(double* hist) const {
  const double eta0 = 1.0 / (2.0 * C * s0);
  hist[1] = Time0;
  hist[2] = solidified_volume(Time0);
  hist[3] = eta0;
  hist[4] = Temp0 + 273.15;
  hist[5] = Humd0;
  hist[6] = 1.0;
  hist[7] = 1.0;
  return eta0;
}

void B3::advance_history(double* next, const double* old, double dt, double dT, double dh) const {
  double* saved = history;
  // The helpers read temperature and humidity through the member pointer, so it is aimed at old
  // for the duration and put back at the end. They only read, which makes the const_cast harmless
  // to old.
  history = const_cast<double*>(old);
  next[1] = old[1] + equivalent_time_increment(dt, dT, dh);
  next[2] = solidified_volume(next[1]);
  next[3] = update_viscosity(old[3], dt, dT, dh);
  next[4] = old[4] + dT;
  next[5] = old[5] + dh;
  next[6] = modulus_temperature_factor(old[4] - 273.15);
  next[7] = strength_temperature_factor(old[4] - 273.15);
  history = saved;
}

// The order matters: dte feeds v_new and the reduced times, psi feeds the reduced times, those
// feed lam, and lam feeds the modulus that chain_strain_increment divides by. On return strain = e
// + c * dsigma.
void B3::step_terms(double dt, double sigma, double dT, double dh, double& c, double& e) {
  update_modulus_factor();
  update_strength_factor();
  dte = equivalent_time_increment(dt, dT, dh);
  psi = flow_time_factor(dT / 2.0, dh / 2.0);
  const double v_old = history[2], eta_old = history[3];
  v_new = solidified_volume(history[1] + dte);
  eta_new = update_viscosity(eta_old, dt, dT, dh);
  reset_rate_shift();
  reduced_time_increments(dte);
  chain_lambdas();
  chain_modulus();
  chain_strain_increment();
  // Harmonic means over the step: volumes of 1 and 3 give 2 * 1 * 3 / 4 = 1.5.
  const double v_bar = 2.0 * v_old * v_new / (v_old + v_new), eta_bar = 2.0 * eta_old * eta_new / (eta_old + eta_new);
  c = step_compliance(v_bar, dte);
  e = inelastic_strain_increment(v_bar, sigma, dte, eta_bar);
}

double B3::strain_increment(double dt, double dsigma, double* sigma_i, double* hist, double sigma, double dT,
                            double dh) {
  partial = sigma_i, history = hist;
  double c = 0.0, e = 0.0;
  step_terms(dt, sigma, dT, dh, c, e);
  commit_step(dsigma, dT, dh);
  return e + c * dsigma;
}

// Solves the relation of step_terms for the stress: c = 0.0002, e = 0.0004 and deps = 0.001 give 3
// MPa. The history is committed at once, so a trial call would age the material.
double B3::stress_increment(double dt, double deps, double* sigma_i, double* hist, double sigma, double dT, double dh) {
  partial = sigma_i, history = hist;
  double c = 0.0, e = 0.0;
  step_terms(dt, sigma, dT, dh, c, e);
  const double dsigma = (deps - e) / c;
  commit_step(dsigma, dT, dh);
  return dsigma;
}

// Takes the end-of-step volume, viscosity and climate from new_hist, as advance_history fills it,
// and commits nothing. The same step can thus be tried repeatedly with different strains.
double B3::stress_increment_advanced(double deps, double* sigma_i, double* old_hist, const double* new_hist,
                                     double sigma) {
  partial = sigma_i, history = old_hist;
  update_modulus_factor();
  update_strength_factor();
  dte = new_hist[1] - old_hist[1];
  v_new = new_hist[2];
  eta_new = new_hist[3];
  const double dT = new_hist[4] - old_hist[4], dh = new_hist[5] - old_hist[5];
  psi = flow_time_factor(dT / 2.0, dh / 2.0);
  reset_rate_shift();
  reduced_time_increments(dte);
  chain_lambdas();
  chain_modulus();
  chain_strain_increment();
  const double v_old = old_hist[2], eta_old = old_hist[3];
  const double v_bar = 2.0 * v_old * v_new / (v_old + v_new), eta_bar = 2.0 * eta_old * eta_new / (eta_old + eta_new);
  const double c = step_compliance(v_bar, dte);
  const double e = inelastic_strain_increment(v_bar, sigma, dte, eta_bar);
  return (deps - e) / c;
}

// Chain alone: no solidification, flow or climate change, and dt counts unmodified. psi and
// inv_beta_E keep the values they had before the call.
double B3::strain_increment_non_aging(double dt, double dsigma, double* sigma_i, double* hist) {
  partial = sigma_i, history = hist;
  reduced_time_increments(dt);
  chain_lambdas();
  chain_modulus();
  chain_strain_increment();
  v_new = eta_new = 1.0;
  dte = dt;
  commit_step(dsigma, 0.0, 0.0);
  return deps2 + dsigma / E2;
}

double B3::compliance(double t_load, double t) const {
  const double l = std::log10(t_load);
  const double Qf = std::pow(10.0, -0.112 - (0.4308 + 0.0019 * l) * l);
  const double r = 1.7 * std::pow(t_load, 0.12) + 8.0;
  const double xi = std::log(1.0 + std::pow((t - t_load) / Lambd, CDegr));
  const double Z = std::pow(Lambd / t_load, VPow) * xi;
  // At t = t_load, Z is zero; the test avoids dividing by it, and the result is then Q[0] alone.
  const double Qv = Z > 0.0 ? Qf * std::pow(1.0 + std::pow(Qf / Z, r), -1.0 / r) : 0.0;
  return Q[0] + Q[1] * Qv + Q[2] * xi + Q[3] * std::log(t / t_load);
}

double B3::compliance_rate(double t_load, double t) const {
  const double x = (t - t_load) / Lambd, xn = std::pow(x, CDegr);
  // t must exceed t_load, because with CDegr below 1 the power of x grows without bound as x goes
  // to zero.
  return Q[3] / t + (Q[1] * std::pow(t, -VPow) + Q[2]) * CDegr * std::pow(x, CDegr - 1.0) / (Lambd * (1.0 + xn));
}

int B3::set_parameter(const CString& name, double value, const SVK&) {
  const int i = b3_index(name);
  switch (i) {
    case 0:
      return 0;
    case 1:
      Chain = zkreal_to_zkint(value);
      break;
    case 2:
      CDegr = value;
      break;
    case 3:
      Lambd = value;
      break;
    case 4:
      VPow = value;
      break;
    case 5:
      Tau = SVK::time_to_day(value);
      break;
    // 1/(stress² · time) of the model into MPa⁻²/day.
    case 6: {
      // per_MPa is one MPa in the model's unit. For kPa and seconds the value is multiplied by
      // 1000 * 1000 * 86400.
      const double per_MPa = SVK::stress_from_kPa(1000.0);
      C = value * per_MPa * per_MPa * SVK::time_from_day(1.0);
      break;
    }
    case 7:
      C1 = SVK::stress_to_kPa(value) * 0.001;
      break;
    case 8:
    case 9:
    case 10:
    case 11:
      // A compliance is the inverse of a stress, so it converts with the opposite function: 1 per
      // kPa becomes 1000 per MPa.
      Q[i - 8] = SVK::stress_from_kPa(value) * 1000.0;
      break;
    case 12:
      WC = value;
      break;
    case 13:
      CC = SVK::density_to_kgm3(value);
      break;
    case 14:
      AC = value;
      break;
    case 15:
      Humd0 = value;
      break;
    case 16:
      Temp0 = SVK::temperature_to_C(value);
      break;
    case 17:
      Time0 = SVK::time_to_day(value);
      break;
  }
  return 1;
}

int B3::get_parameter(const CString& name, double& value) const {
  const int i = b3_index(name);
  if (i == 0) return 0;
  // Chain is an integer and cannot be read through the double pointer. Values come out as stored,
  // in days and MPa, without converting back to the model's units.
  value = i == 1 ? static_cast<double>(Chain) : *static_cast<double*>(item_ptr(i));
  return 1;
}

// ---- B3T ----

void B3T::Serialize(CArchive& ar) {
  B3::Serialize(ar);
  if (ar.IsStoring())
    ar << lowered;
  else
    ar >> lowered;
}

void B3T::reduced_time_increments(double step) {
  for (int i = 1; i <= Chain; ++i) dy[i] = step * (psi / tau[i] - rate_shift);
}

// Tests the mid-step temperature and lets the factors only fall. Heating to 100 degrees gives
// 1.033 - 0.132 = 0.901; at 50 degrees later 0.967 is not lower, so 0.901 stays. The strength
// factor follows the modulus test to keep the pair at one temperature.
void B3T::update_temperature_factors(double* hist, double dT) {
  const double theta = hist[4] + dT / 2.0 - 273.15;
  if (modulus_temperature_factor(theta) < hist[6]) {
    hist[6] = modulus_temperature_factor(theta);
    hist[7] = strength_temperature_factor(theta);
    lowered = 1;
  }
}

// Takes over inputs and prepared constants but not the chain vectors, which init_chain has to size
// and fill.
void B3T::copy_material_parameters(const B3T& m) {
  Time0 = m.Time0, Temp0 = m.Temp0, Humd0 = m.Humd0, Tau = m.Tau, Chain = m.Chain;
  for (int i = 0; i < 4; ++i) Q[i] = m.Q[i];
  C = m.C, C1 = m.C1, CDegr = m.CDegr, VPow = m.VPow, Lambd = m.Lambd, alpha = m.alpha, k = m.k, s0 = m.s0;
}

// ---- SHR3 ----

void SHR3::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << active << ES0 << E28 << FC << TSH << VA;
  else
    ar >> active >> ES0 >> E28 >> FC >> TSH >> VA;
}

void SHR3::prepare_material() {
  active = 1;
  E28 = 4734.0 * std::sqrt(FC);
  // ES0 is reduced in place, so a second run would apply the VA factor twice. Callers can test
  // active, set above, to prevent that.
  ES0 *= std::pow(1.0 - VA, 1.7);
}

double SHR3::shrinkage_strain(double theta, double x, double t) const {
  if (active == 0) return 0.0;
  double kx;
  if (x <= 0.0)
    kx = 0.0;
  else if (x < 0.413)
    kx = 0.828;
  else if (x > 0.5548)
    kx = 1.8;
  else
    kx = (x - 0.0304) / std::sqrt(0.36 - (x - 0.0304) * (x - 0.0304));
  // E28 cancels in the ratio aged(TSH) / aged(TSH + t), which leaves only the loss of shrinkage
  // with growing age.
  auto aged = [&](double tau) { return E28 * std::sqrt(tau / (4.0 + 0.85 * tau)); };
  return kx * ES0 * aged(TSH) / (modulus_temperature_factor(theta) * aged(TSH + t));
}

int SHR3::set_parameter(const CString& name, double value, const SVK&) {
  if (name.CompareNoCase("ES0") == 0) return ES0 = value, 1;
  if (name.CompareNoCase("VA") == 0) return VA = value, 1;
  if (name.CompareNoCase("FC") == 0) return FC = SVK::stress_to_kPa(value) * 0.001, 1;
  if (name.CompareNoCase("TSH") == 0) return TSH = SVK::time_to_day(value), 1;
  return 0;
}

int SHR3::get_parameter(const CString& name, double& value) const {
  // The order must match items 1 to 4 of item_ptr.
  const char* const names[] = {"ES0", "VA", "FC", "TSH"};
  for (int i = 0; i < 4; ++i)
    if (name.CompareNoCase(names[i]) == 0) return value = *static_cast<double*>(item_ptr(i + 1)), 1;
  return 0;
}
