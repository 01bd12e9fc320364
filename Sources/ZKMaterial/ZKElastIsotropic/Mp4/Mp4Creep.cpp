// The time terms of the M4 kernel: the modulus of one Maxwell unit fitted to the B3
// basic-creep compliance and integrated over the step with the exponential algorithm.
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/Mp4Kernel.h"

void mp4_creep_update(mp4::Params& p) {
  // A zero time step is the only one equal to the zero that the load sets.
  if (p.dt == p.dt_last) {
    p.creep_recompute = 0;
    p.dt_last = p.dt;
  }
  if (p.creep_switch != 0 && (p.creep_recompute & 1) != 0) {
    mp4_creep_modulus(p);
    p.creep_recompute = 0;
  }
}

void mp4_creep_modulus(mp4::Params& p) {
  if (p.fc != 0.0)
    p.e28 = 4734.0 * std::sqrt(p.fc);
  else
    p.fc = (p.e28 / 4734.0) * (p.e28 / 4734.0);
  const double t0 = p.load_age / 86400.0, dt = 0.5 * p.creep_span / 86400.0, t = t0 + dt;
  const double q2 = 185.4 * std::sqrt(p.cement) * std::pow(p.fc, -0.9);
  const double q4 = 20.3 * std::pow(p.a_c, -0.7);
  if (p.w_c == 0.0) p.w_c = 1.0 / (p.fc / 22.8 + 0.535);
  const double q3 = 0.29 * q2 * std::pow(p.w_c, 4.0);
  const double q1 = 600000.0 / p.e28;
  const double r = 1.7 * std::pow(t0, 0.12) + 8.0;
  const double Z = std::log(1.0 + std::pow(dt, 0.1)) / std::sqrt(t0);
  const double Qf = 1.0 / (0.086 * std::pow(t0, 2.0 / 9.0) + 1.21 * std::pow(t0, 4.0 / 9.0));
  const double Q = Qf * Z / std::pow(std::pow(Z, r) + std::pow(Qf, r), 1.0 / r);
  const double J = q1 + q2 * Q + q3 * std::log(1.0 + std::pow(dt, 0.1)) + q4 * std::log(t / t0);
  const double A = p.creep_scale * J / q1;
  const double J_rate = q4 / t + 0.1 * (q3 + q2 / std::sqrt(t)) / (dt + std::pow(dt, 0.9));
  const double A_rate = p.creep_scale * J_rate / q1;
  const double E_mu = 1000000.0 / (A - dt * A_rate);
  const double tau = 1000000.0 / (A_rate * E_mu);
  const double dy = p.dt / tau / 86400.0;
  const double e = dy >= 100.0 ? 0.0 : std::exp(-dy);
  const double factor = p.dt / tau <= 0.001 ? 1.0 - 0.5 * dy : (1.0 - e) / dy;
  p.e_mod = E_mu * factor;
}
