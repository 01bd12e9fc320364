// M4R: the boundaries of M4 raised by an inverse-hyperbolic-sine function of the strain
// rate with an Arrhenius shift of the reference rate. M4RC: the elastic increments of
// the microplane stresses replaced by those of the B3T creep model, one creep object
// for the volumetric stress and three per microplane.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKUtils/ZKException.h"

namespace {

bool is(const CString& name, const char* keyword) { return name.CompareNoCase(keyword) == 0; }

// One mutex for the whole process: chain setups of different materials also wait for each other. A
// function-local static is constructed on first use, without a race between threads.
std::mutex& chain_setup() {
  static std::mutex m;
  return m;
}

}  // namespace

// ---- M4R ----

M4R::M4R(double qr, double cr0, double cr2, double t0r, int ideal, double density, double e, double nu, double a,
         int np, double k1, double k2, double k3, double k4, double s1, double s2, double s3, double s4)
    : M4(ideal, density, e, nu, a, np, k1, k2, k3, k4, s1, s2, s3, s4), T0r(t0r), Qr(qr), Cr0(cr0), Cr2(cr2) {}

// Returns 1 once a name is taken, and passes unknown names on to M4. The comma expressions assign
// first and then yield the 1.
int M4R::set_parameter(const CString& name, double& value) {
  // Qr is kept in kelvin because calrate divides it by absolute temperatures. T0r stays in °C and
  // gets its 273.15 at each use.
  if (is(name, "QR")) return Qr = temperature_to_C(value) + 273.15, 1;
  if (is(name, "CR0")) return Cr0 = time_from_day(value) / 86400.0, 1;
  if (is(name, "CR2")) return Cr2 = time_from_day(value) / 86400.0, 1;
  if (is(name, "REF_TEMPER")) return T0r = temperature_to_C(value), 1;
  return M4::set_parameter(name, value);
}

void M4R::Serialize(CArchive& ar) {
  M4::Serialize(ar);
  if (ar.IsStoring())
    ar << T0r << Qr << Cr0 << Cr2 << C_T << R_ND << R_T;
  else
    ar >> T0r >> Qr >> Cr0 >> Cr2 >> C_T >> R_ND >> R_T;
}

// Inverse hyperbolic sine: close to x for small x and to ln(2x) for large x, so calR(100) is about
// 5.3. The boundaries therefore grow only logarithmically at high rates.
double M4R::calR(double x) const { return std::log(x + std::sqrt(x * x + 1.0)); }

void M4R::calrate(M4Data& W) const {
  M4Step& s = W.step;
  const double* d = s.deps;
  const double dv = (d[1] + d[2] + d[3]) / 3.0;
  // At temp = T0r the exponent is zero and C_T equals Cr0. With Qr = 7000, T0r = 20 and temp = 40
  // the exponent is about 1.53 and C_T about 4.6 Cr0, so the same strain rate counts as a slower
  // one.
  s.C_T = Cr0 * std::exp(Qr / (T0r + 273.15) - Qr / (s.temp + 273.15));
  const double total =
      std::sqrt(0.5 * (d[1] * d[1] + d[2] * d[2] + d[3] * d[3] + d[4] * d[4] + d[5] * d[5] + d[6] * d[6]));
  // The mean strain is taken out, so a pure volume change gives no R_T. For d[1] = 3e-5 alone, dv
  // is 1e-5, total about 2.1e-5 and dev about 1.7e-5.
  const double dev = std::sqrt(0.5 * ((d[1] - dv) * (d[1] - dv) + (d[2] - dv) * (d[2] - dv) +
                                      (d[3] - dv) * (d[3] - dv) + d[4] * d[4] + d[5] * d[5] + d[6] * d[6]));
  // A step without time has no rate: the boundaries stay those of M4.
  const double base = s.C_T * s.dt;
  s.R_ND = base > 0.0 ? calR(total / base) : 0.0;
  s.R_T = base > 0.0 ? calR(dev / base) : 0.0;
}

// Equals 1 when R_ND is 0, which leaves the M4 boundary as it is. At the reference temperature,
// Cr2 = 0.02 and R_ND = 5 give 1.1.
double M4R::rate_factor(const M4Data& W) const {
  const M4Step& s = W.step;
  return 1.0 + Cr2 * (s.temp + 273.15) / (T0r + 273.15) * s.R_ND;
}

// The factor multiplies the signed stress, so a negative boundary moves further down and a
// positive one further up. The qualified calls are needed, as an unqualified one would recurse.
double M4R::calDbn(M4Data& W) const { return M4::calDbn(W) * rate_factor(W); }
double M4R::calDbp(M4Data& W) const { return M4::calDbp(W) * rate_factor(W); }
double M4R::calNb(M4Data& W) const { return M4::calNb(W) * rate_factor(W); }

// The M4 formula is written out again because the rate enters inside the hyperbola: it changes the
// plateau P but not the initial slope c[10], which a factor on the result would also change.
// s.sN[i] must already be final.
double M4R::calsb(int i, M4Data& W) const {
  const M4Step& s = W.step;
  const double* c = W.c.data();
  const double sN0 = K1 * s.ET * c[11] / (1.0 + c[12] * std::max(s.eV / K1, 0.0));
  const double d = std::max(sN0 - s.sN[i], 0.0);
  const double P = K1 * s.ET * K2 * (1.0 + Cr0 * (s.temp + 273.15) / (T0r + 273.15) * s.R_T);
  return P * c[10] * d / (c[10] * d + P);
}

void M4R::mplane(M4Data& W, double dt) const {
  // calrate divides by s.dt, and the boundaries called from M4::mplane read R_ND and R_T, so both
  // have to be set before the base update.
  W.step.dt = dt;
  calrate(W);
  M4::mplane(W, dt);
}

// ---- M4RC ----

int M4RC::set_parameter(const CString& name, double& value) {
  // The base classes are asked first, so a name known to both sides goes to them and not to the
  // creep model.
  if (M4R::set_parameter(name, value)) return 1;
  return creep.set_parameter(name, value, *this);
}

int M4RC::get_parameter(const CString& name, double& value) {
  if (M4::get_parameter(name, value)) return 1;
  return creep.get_parameter(name, value);
}

void M4RC::set_material(M4Data& W) {
  M4R::set_material(W);
  creep.prepare_material(shrinkage.E28, shrinkage.FC);
  // One volumetric object plus three per microplane; index 0 is unused. For NP = 28 this gives 85
  // objects, and with 10 chain units ncreep is 857: 850 chain values and the shared block of 7
  // that updvhi writes.
  n_obj = 3 * NP + 1;
  objects.assign(n_obj + 1, B3T());
  objects[1] = creep;
  for (int k = 2; k <= n_obj; ++k) objects[k].copy_material_parameters(creep);
  // Cleared so that the next before_update sets up the chains of the new objects.
  initialised = 0;
  n_chain = std::max<int>(creep.Chain, 1);
  ncreep = n_chain * n_obj + 7;
  W.creep_history.resize(ncreep);
  W.creep_history.zero();
  // The modulus is the creep model's instantaneous one.
  E = stress_from_kPa(1000.0 * 0.6 / creep.q(1));
  calculate_elast_stiff();
  calculate_elast_compl();
  W.step.e_mod = stress_to_kPa(E) * 0.001;
  calbM(W);
  own.EV = W.step.EV, own.ED = W.step.ED, own.ET = W.step.ET, own.e_mod = W.step.e_mod;
}

void M4RC::init_chains(const M4Step& s) const {
  std::lock_guard<std::mutex> lock(chain_setup());
  // Tested under the lock, so later threads wait and then find the work done. The flag is set
  // last: an exception during setup leaves it at 0 and the next call tries again.
  if (initialised != 0) return;
  if (static_cast<int>(objects.size()) != n_obj + 1) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "creep objects");
  double dummy[8] = {};
  // Each chain is scaled by its microplane modulus relative to e_mod; for the volumetric one with
  // nu = 0.18 the ratio is 1 / 0.64, about 1.56.
  objects[1].init_chain(dummy, s.EV / s.e_mod, 0);
  for (int i = 1; i <= NP; ++i) {
    const int b = 3 * (i - 1);
    objects[b + 2].init_chain(dummy, s.ED / s.e_mod, 0);
    objects[b + 3].init_chain(dummy, s.ET / s.e_mod, 0);
    objects[b + 4].init_chain(dummy, s.ET / s.e_mod, 0);
  }
  initialised = 1;
}

void M4RC::before_update(M4Data& W, ZKM4State* state) const {
  // Under the lock, so that no thread copies the chains while the first sets them up.
  init_chains(W.step);
  // The update changes the creep objects, so it works on copies in the record and leaves the
  // shared ones to other threads.
  W.creep_objects = objects;
  W.state = state;
}

void M4RC::prevhc(M4Data& W, double dt) const {
  if (ncreep <= 0) return;
  M4Step& s = W.step;
  double* blk = block(W);
  // set_material zeroes the history, so a zero in the first slot marks one that has not started
  // yet.
  if (blk[1] == 0.0) {
    W.creep_objects[1].init_history(blk);
    // A history starts from the conditions at the beginning of the step: temp = 25 with dtemp = 5
    // gives 293.15 K. The two factors below use the same earlier temperature.
    blk[4] = s.temp - s.dtemp + 273.15;
    blk[5] = s.hum - s.dhum;
    blk[6] = modulus_temperature_factor(s.temp - s.dtemp);
    blk[7] = strength_temperature_factor(s.temp - s.dtemp);
    // The started history belongs to the point whether or not the step is kept.
    if (W.state != nullptr) {
      RCVD& internal = W.state->vhip();
      internal.resize(W.creep_history.rows());
      for (int i = 1; i <= W.creep_history.rows(); ++i) internal(i) = W.creep_history(i);
    }
  }
  // The advanced values go to new_history and not into the block, because the stress increments of
  // this step need the old and the new state side by side. The creep model gets the time in days.
  W.creep_objects[1].advance_history(s.new_history, blk, dt / 86400.0, s.dtemp, s.dhum);
}

double M4RC::volstr(M4Data& W) const {
  M4Step& s = W.step;
  // The creep increment takes the place of modulus times strain increment; the M4 boundaries still
  // limit the result. prevhc must have filled new_history.
  s.dsV_creep = W.creep_objects[1].stress_increment_advanced(s.deV, slice(W, 1), block(W), s.new_history, s.sV_old);
  s.sV_lo = calVbn(W);
  s.sV_up = calVbp(W);
  return std::min(std::max(s.sV_old + s.dsV_creep, s.sV_lo), s.sV_up);
}

double M4RC::devstr(M4Data& W, int object) const {
  M4Step& s = W.step;
  // The object number selects both the chain and its slice of the history, so the two always
  // belong to the same microplane component.
  s.dsD_creep =
      W.creep_objects[object].stress_increment_advanced(s.deD, slice(W, object), block(W), s.new_history, s.sD_old);
  s.sD_lo = calDbn(W);
  s.sD_up = calDbp(W);
  return std::min(std::max(s.sD_old + s.dsD_creep, s.sD_lo), s.sD_up);
}

double M4RC::shestr(M4Data& W, int i, int object) const {
  M4Step& s = W.step;
  s.sT_b = calsb(i, W);
  s.dsT_creep =
      W.creep_objects[object].stress_increment_advanced(s.deT, slice(W, object), block(W), s.new_history, s.sT_old);
  return shear_within(s.sT_old + s.dsT_creep, s.sT_b);
}

void M4RC::updvhi(M4Data& W) const {
  M4Step& s = W.step;
  double* blk = block(W);
  // The block may take the end-of-step values only now, when all stress increments have been
  // formed from the old ones.
  for (int j = 1; j <= 7; ++j) blk[j] = s.new_history[j];
  // The chains receive the stress change that really took place, after the boundaries have cut it.
  // It is the difference from the stored stress, so this has to run before savehistory overwrites
  // that.
  W.creep_objects[1].update_chain_stresses(s.sV - W.stress_history(1));
  for (int i = 1; i <= NP; ++i) {
    const int b = 3 * (i - 1);
    W.creep_objects[b + 2].update_chain_stresses(s.sN[i] - W.stress_history(b + 2));
    W.creep_objects[b + 3].update_chain_stresses(s.sL[i] - W.stress_history(b + 3));
    W.creep_objects[b + 4].update_chain_stresses(s.sM[i] - W.stress_history(b + 4));
  }
}

void M4RC::spstress(M4Data& W) const {
  M4Step& s = W.step;
  for (int i = 1; i <= NP; ++i) {
    double n = 0.0, l = 0.0, m = 0.0;
    for (int k = 1; k <= 6; ++k) {
      n += Nm[i][k] * second(k);
      l += Lm[i][k] * second(k);
      m += Mm[i][k] * second(k);
    }
    s.sN[i] = n, s.sL[i] = l, s.sM[i] = m;
  }
}

// The creep history advances first; the rate step and the shared update follow, with the
// chain stresses updated before the histories are saved.
void M4RC::mplane(M4Data& W, double dt) const {
  W.step.dt = dt;
  prevhc(W, dt);
  M4R::mplane(W, dt);
}

void M4RC::Serialize(CArchive& ar) {
  M4R::Serialize(ar);
  M4Step& s = own;
  RCV history(7);
  for (int j = 1; j <= 7; ++j) history(j) = s.new_history[j];
  if (ar.IsStoring()) {
    ar << initialised << n_chain << n_obj << s.dsV_creep << s.dsD_creep << s.dsT_creep;
    history.Serialize(ar);
    creep.Serialize(ar);
    for (int k = 1; k <= n_obj; ++k) objects[k].Serialize(ar);
    return;
  }
  ar >> initialised >> n_chain >> n_obj >> s.dsV_creep >> s.dsD_creep >> s.dsT_creep;
  history.Serialize(ar);
  // Reading may resize the vector to what the archive holds, so its length is checked before the
  // seven values are copied.
  if (history.rows() != 7) throw_zk(ZKException, 303, "history.rows() == 7");
  for (int j = 1; j <= 7; ++j) s.new_history[j] = history(j);
  // The count comes from the archive and sizes the allocation below, so it is bounded first; 184
  // is 3 * 61 + 1, the count for 61 microplanes.
  if (n_obj < 0 || n_obj > 3 * 61 + 1) throw_zk(ZKException, 303, "n_obj <= 184");
  creep.Serialize(ar);
  // The objects exist before they read themselves.
  objects.assign(n_obj + 1, B3T());
  for (int k = 1; k <= n_obj; ++k) objects[k].Serialize(ar);
}
