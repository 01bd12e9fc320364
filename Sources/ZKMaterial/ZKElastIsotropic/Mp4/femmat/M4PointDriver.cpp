// The stand-alone path of the microplane family: one material point driven through a
// table of load steps under mixed strain and stress control, the positional block input
// of the parameters and its number readers. Values are taken in the chain's own units
// (MPa, day, °C) as they stand.
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Returns the shared input stream by reference. An unset stream ends in an exception here, so the
// readers below need no pointer test of their own.
ZKIStream& input() {
  ZKIStream* in = ZKZeltoStreams::zkinp_ptr();
  if (in == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "zkinp_ptr() != NULL");
  return *in;
}

// Words up to one that is exactly the mark; false when the input ends first.
bool skip_to(const char* mark) {
  // Words passed over are consumed, so blocks and marks are found only in the order in which they
  // are asked for.
  ZKIStream& in = input();
  for (;;) {
    CString word;
    in >> word;
    if (in.fail()) return false;
    if (word == mark) return true;
  }
}

// The words before the mark act as a free label: from "E :: 30000" the reader drops E and the mark
// and takes 30000. Only the order of the calls decides which parameter a number goes to.
template <class T>
void read_one(T& v) {
  skip_to("::");
  input() >> v;
}

// Fills p[1] to p[n] after a single mark and leaves p[0] alone, so the array needs n + 1 elements.
template <class T>
void read_after_mark(T* p, int n) {
  skip_to("::");
  for (int i = 1; i <= n; ++i) input() >> p[i];
}

// In place inverse of a 6 x 6 matrix by Gauss-Jordan elimination with row pivoting.
bool invert6(RM& K) {
  // Working copy of K with the identity to its right. K itself is written only after the last
  // column is done, so a false return leaves it unchanged.
  double a[7][13] = {};
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) a[i][j] = K(i, j);
    a[i][6 + i] = 1.0;
  }
  for (int c = 1; c <= 6; ++c) {
    int p = c;
    for (int r = c + 1; r <= 6; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (a[p][c] == 0.0) return false;
    for (int j = 1; j <= 12; ++j) std::swap(a[c][j], a[p][j]);
    // The divisor is copied first because the loop overwrites a[c][c] itself; f below is copied
    // for the same reason.
    const double d = a[c][c];
    for (int j = 1; j <= 12; ++j) a[c][j] /= d;
    for (int r = 1; r <= 6; ++r)
      if (r != c && a[r][c] != 0.0) {
        const double f = a[r][c];
        for (int j = 1; j <= 12; ++j) a[r][j] -= f * a[c][j];
      }
  }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) K(i, j) = a[i][6 + j];
  return true;
}

}  // namespace

void getanum(int& v) { read_one(v); }
void getanum(unsigned& v) { read_one(v); }
void getanum(double& v) { read_one(v); }
void get2num(int& a, int& b) {
  skip_to("::");
  input() >> a >> b;
}
void get2num(double& a, double& b) {
  skip_to("::");
  input() >> a >> b;
}
void getnums(int* p, int n) { read_after_mark(p, n); }
void getnums(double* p, int n) { read_after_mark(p, n); }
void getchars(char* p, int n) { read_after_mark(p, n); }
// Clears indices 0 to n inclusive, so the array must hold n + 1 elements.
void setZerov(int n, int* p) {
  for (int i = 0; i <= n; ++i) p[i] = 0;
}
void setZerov(int n, double* p) {
  for (int i = 0; i <= n; ++i) p[i] = 0.0;
}

void outfileformat(int p) {
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out != nullptr) *out << std::scientific << std::setprecision(p);
}

// ---- block input ----

void SVK::input_material() {
  getanum(rho);
  getanum(E);
  getanum(mu);
  calculate_elast_stiff();
  calculate_elast_compl();
}

void SVKT::input_material() {
  SVK::input_material();
  getanum(alpha);
}

void SHR3::read_shrinkage_block() {
  // This block is optional: without it the four values stay as they were, whereas a missing creep
  // or rate block is reported as an error.
  if (!skip_to("*SHRINKAGE")) return;
  getanum(ES0);
  getanum(VA);
  getanum(FC);
  getanum(TSH);
}

void B3::read_creep_block() {
  if (!skip_to("*CREEP")) creep_fatal_error("The creep data block is not found in the data file.\n");
  getanum(Time0);
  getanum(Temp0);
  getanum(Humd0);
  getanum(Tau);
  // getanum takes a reference to int, unsigned or double, so the count is read into an int and
  // then converted to the type of Chain.
  int chain = 0;
  getanum(chain);
  Chain = chain;
  for (double& q : Q) getanum(q);
  for (double* v : {&WC, &CC, &AC, &C, &C1, &CDegr, &VPow, &Lambd}) getanum(*v);
}

void M4::input_material() {
  SVKT::input_material();
  int np = 0;
  getanum(np);
  NP = np;
  for (double* k : {&K1, &K2, &K3, &K4}) getanum(*k);
  shrinkage.read_shrinkage_block();
}

void M4R::input_material() {
  M4::input_material();
  if (!skip_to("*RATE_EFFECT")) errfem(16, 0);
  for (double* v : {&T0r, &Qr, &Cr0, &Cr2}) getanum(*v);
}

void M4RC::input_material() {
  M4R::input_material();
  creep.read_creep_block();
}

// ---- mixed control ----

void M4::matBCinK(int k, int mode) {
  // Mode 2 clears the row alone, mode 3 the row and the column, which keeps a symmetric Km
  // symmetric; another mode changes nothing. With 1 on the diagonal, equation k reads
  // correction(k) = residual(k).
  if (mode != 2 && mode != 3) return;
  for (int j = 1; j <= 6; ++j) Km(k, j) = 0.0;
  if (mode == 3)
    for (int j = 1; j <= 6; ++j) Km(j, k) = 0.0;
  Km(k, k) = 1.0;
}

// Iterates on the strain increment until the stress-controlled components reach their prescribed
// stress increments. On entry deps holds a strain or a stress increment per component, as control
// says. Returns 0 on convergence and 1 when pass 5000 is reached.
int M4::solver3(RCV& xs, double dt, M4Data& W) {
  // deps becomes the strain iterate, so the prescribed values are kept in r0. A strain-controlled
  // component starts at its target, a stress-controlled one at zero.
  const RCV r0 = deps;
  auto strain_controlled = [&](int k) { return control[k - 1] == 1; };
  for (int k = 1; k <= 6; ++k)
    if (!strain_controlled(k)) deps(k) = 0.0;
  // The histories of the start of the substep.
  const RCVD strain0 = W.strain_history, stress0 = W.stress_history, creep0 = W.creep_history;
  // Isotropic elastic stiffness for engineering shear strains. With nu = 0.25, c is 1.6 e, the
  // normal diagonal 1.2 e, the off-diagonal terms 0.4 e and the shear terms 0.4 e. nu = 0.5 would
  // divide by zero.
  const double e = W.step.e_mod, nu = mu, c = e / ((1.0 - 2.0 * nu) * (1.0 + nu));
  Dm.resize(6, 6);
  Dm.zero();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Dm(i, j) = i == j ? (1.0 - nu) * c : nu * c;
  for (int i = 4; i <= 6; ++i) Dm(i, i) = e / (2.0 * nu + 2.0);
  // Km is altered and inverted, while Dm stays whole for the coupling terms of the residual. The
  // same elastic matrix serves every pass, so one inversion is enough.
  Km = Dm;
  for (int k = 1; k <= 6; ++k)
    if (strain_controlled(k)) matBCinK(k, 3);
  if (!invert6(Km)) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "invert(K)");
  sig_prev = sig;
  x0 = xs;
  for (int n = 1;; ++n) {
    // mplane adds its increment to the histories, so each pass has to begin from those of the
    // substep's start; otherwise the increments of earlier passes would pile up.
    W.strain_history = strain0;
    W.stress_history = stress0;
    if (ncreep > 0) W.creep_history = creep0;
    for (int k = 1; k <= 6; ++k) {
      xs(k) = x0(k) + deps(k);
      W.step.deps[k] = deps(k);
    }
    mplane(W, dt);
    for (int k = 1; k <= 6; ++k) sig(k) = W.step.sigma[k];
    for (int k = 1; k <= 6; ++k) residual(k) = r0(k) - (strain_controlled(k) ? deps(k) : sig(k) - sig_prev(k));
    // Mode 3 removed the columns of the strain-controlled components from Km, so their effect on
    // the stress equations is moved to the right-hand side here.
    for (int k = 1; k <= 6; ++k)
      if (!strain_controlled(k))
        for (int j = 1; j <= 6; ++j)
          if (strain_controlled(j)) residual(k) -= Dm(k, j) * residual(j);
    // Only stress-controlled residuals enter the test; 1e-15 on the sum of squares means about
    // 3e-8 in stress. Under pure strain control s stays 0 and one pass suffices.
    double s = 0.0;
    for (int k = 1; k <= 6; ++k) {
      double sum = 0.0;
      for (int j = 1; j <= 6; ++j) sum += Km(k, j) * residual(j);
      correction(k) = sum;
      if (!strain_controlled(k)) s += residual(k) * residual(k);
    }
    for (int k = 1; k <= 6; ++k) deps(k) += correction(k);
    if (n == 5000) return 1;
    if (s <= 1e-15) return 0;
  }
}

// All tables are indexed from 1. Flag 1 marks strain control, another value stress control.
// Columns 1 to 6 of values are increments per substep, not per step: 10 substeps of 1e-5 give a
// strain of 1e-4. Columns 7 to 9 hold the increments of time, temperature and humidity.
void M4::testM(int n_steps, int* n_sub, int* n_print, int (*flags)[7], double (*values)[10], double t0, double h0,
               double T0, double a, double b) {
  t = t0, T = T0, h = h0;
  M4Data& W = work_record();
  if (!rule) set_material(W);
  // E is passed after set_material because M4RC replaces it there by the creep model's modulus.
  prepare_record(W, E);
  before_update(W, nullptr);
  W.step.temp = T, W.step.hum = h;
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  // One row: six strain and stress pairs scaled by a and b, then the volumetric stress and the
  // volume change. The stored volumetric strain is a mean, hence the factor 3.
  auto line = [&] {
    if (out == nullptr) return;
    *out << a * x(1);
    for (int k = 1; k <= 6; ++k) {
      *out << '\t' << b * sig(k);
      if (k < 6) *out << '\t' << a * x(k + 1);
    }
    *out << '\t' << b * W.stress_history(1) << '\t' << 3.0 * a * W.strain_history(1) << '\n';
  };
  for (int i = 1; i <= n_steps; ++i) {
    if (n_print[i] != 0) line();
    for (int j = 1; j <= n_sub[i]; ++j) {
      for (int k = 1; k <= 6; ++k) {
        control[k - 1] = flags[i][k];
        deps(k) = values[i][k];
      }
      t += values[i][7];
      dT = values[i][8];
      dh = values[i][9];
      T += dT;
      h += dh;
      // The record holds the values at the end of the substep together with the increments, so
      // that the start values can be recovered as temp - dtemp and hum - dhum.
      W.step.temp = T, W.step.dtemp = dT, W.step.hum = h, W.step.dhum = dh, W.step.time_s = t;
      if (solver3(x, values[i][7], W) == 1) errfem(6, 0);
      if (n_print[i] != 0 && j % n_print[i] == 0) {
        line();
        std::printf("%d-%d %le %lf\n", i, j, a * x(1), b * sig(1));
      }
      sig_prev = sig;
      x0 = x;
    }
  }
}
