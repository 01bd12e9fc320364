// Yield functions F5, F3, DPF and J2: values, return multipliers along a direction with
// the apex treatment, parameters, listing and archive form.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;

namespace zk_plastic {

namespace {
// Evaluates yield functions and finds how far a trial stress must move along a given direction to
// reach the surface. Stresses are turned into the coordinates xi, rho and theta;
// project_stress_on_f then tests for a return to the apex, where the surface has one, and
// otherwise solves for the multiplier lambda, the returned point being trial minus lambda times m.
// F3 derives the parameters of its base F5 from two strengths and reuses the F5 solution, so its
// derived values must follow each change of a strength. Unit factors come from the current model.
double factor(int type, const double* table) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model there is no unit choice to look up, so values stay unscaled.
  return model != nullptr ? table[model->units[type].id] : 1.0;
}
}  // namespace

double stress_factor() { return factor(ZK_UNITS_STRESS, ZKFEModel::STRESS_UNITS_FACTOR); }
double length_factor() { return factor(ZK_UNITS_LENGTH, ZKFEModel::LENGTH_UNITS_FACTOR); }
double force_factor() { return factor(ZK_UNITS_FORCE, ZKFEModel::FORCE_UNITS_FACTOR); }

double read_real() {
  double value = 0.0;
  zkinp >> value;
  if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
  return value;
}

int read_word(int n, const char* const* table) { return zkinp.read_keyword(n, table); }

// Compares without regard to case and returns the position in the table, or -1. Callers use that
// position to select a field, so the order of a name table is part of their logic.
int find_name(const CString& name, int n, const char* const* table) {
  for (int i = 0; i < n; ++i)
    if (name.CompareNoCase(table[i]) == 0) return i;
  return -1;
}

}  // namespace zk_plastic

// ---- coordinates ----

ZKHaighVestergaardCoord ZKHaighVestergaardCoord::from_invariants(double I1, double J2, double J3) {
  ZKHaighVestergaardCoord p;
  p.xi = kInvSqrt3 * I1;
  p.rho = std::sqrt(2.0 * J2);
  // q is the cosine of 3 theta, formed as 3 sqrt(3) J3 over 2 J2^1.5. For principal stresses 3, 0,
  // 0 the deviators are 2, -1, -1, so J2 = 3, J3 = 2, and both t and d are 10.392: q = 1 and theta
  // is practically 0. Uniaxial compression gives q = -1 and 60 degrees. With J2 = 0 the ratio is
  // not formed and theta becomes 30 degrees.
  const double d = 2.0 * std::sqrt(J2 * J2 * J2), t = 5.196152422706632 * J3;
  double q = d > kEps * std::fabs(t) ? t / d : 0.0;
  // Rounding could push q just past 1, where acos has no value; the clamp also keeps theta
  // slightly away from 0 and 60 degrees.
  q = std::clamp(q, -0.9999999999, 0.9999999999);
  p.theta = std::acos(q) / 3.0;
  return p;
}

ZKHaighVestergaardCoord ZKHaighVestergaardCoord::of_principal(double s1, double s2, double s3) {
  const double i1 = s1 + s2 + s3, m = i1 / 3.0;
  const double d1 = s1 - m, d2 = s2 - m, d3 = s3 - m;
  const double j2 = std::max(0.0, (d1 * d1 + d2 * d2 + d3 * d3) * 0.5);
  return from_invariants(i1, j2, d1 * d2 * d3);
}

// Inverse of of_principal up to the clamp on q. With theta between 0 and 60 degrees, as
// from_invariants delivers it, the results come out in the order s1 >= s2 >= s3, whatever order
// the stresses went in.
void ZKHaighVestergaardCoord::principal(double& s1, double& s2, double& s3) const {
  s1 = kInvSqrt3 * xi + kSqrt2of3 * rho * std::cos(theta);
  s2 = kInvSqrt3 * xi + kSqrt2of3 * rho * std::cos(theta - kThirdTurn);
  s3 = kInvSqrt3 * xi + kSqrt2of3 * rho * std::cos(theta + kThirdTurn);
}

// ---- F5 ----

namespace {

constexpr const char* kF5Names[] = {"A", "B", "C", "M", "EX", "SCALE"};
// The ranges matter: indices 0 to 3 mean fc, 4 to 7 ft, 8 and 9 e, and 10 the scale. The F3
// methods test these limits as plain numbers.
constexpr const char* kF3Names[] = {"FC", "F_C", "RC", "R_C", "FT", "F_T", "RT", "R_T", "EX", "EXC", "SCALE"};

// The slope of a vector (a, b) as a / b, with the signed largest double for a negligible b.
double slope(double a, double b) {
  // The test is relative to a, so it holds in any stress unit. When both are zero the result is
  // the positive large value.
  if (std::fabs(b) > kEps * std::fabs(a)) return a / b;
  return std::fabs(a) > kTiny && a < 0.0 ? -kBig : kBig;
}

// Steps 2 to 4 of the projections: true (and the direction from the apex, lambda 1) when
// the return would pass the apex at xi_a.
bool apex_return(double xi_a, const ZKHaighVestergaardCoord& trial, ZKHaighVestergaardCoord& m, double& lambda) {
  const double sd = slope(m.xi, m.rho);
  const double delta = trial.xi - xi_a;
  const double st = slope(delta, trial.rho);
  // A return with slope sd reaches rho = 0 at xi - rho * sd, which lies beyond the apex when st
  // exceeds sd. With xi_a = 1, a trial at xi = 3, rho = 1 and m = (1, 1), sd is 1 and st is 2: m
  // becomes (2, 1), and lambda 1 lands on xi = 1, rho = 0. The theta of m is left as it was.
  if (!(sd - st < kEps)) return false;
  m.xi = delta;
  m.rho = trial.rho;
  lambda = 1.0;
  return true;
}

std::ostream& out_stream() { return zkout; }

}  // namespace

// Out-of-roundness of the deviatoric section. For e from 0.5 to 1 it is 1 at theta = 60 degrees
// and 1 / e at theta = 0, so e = 0.5 gives 2 there and e = 1 gives a circle. The max keeps a
// rounding error from putting a negative number under the root.
double F5::r(double theta) const {
  const double u = std::cos(theta);
  const double a = 1.0 - e * e, b = 2.0 * e - 1.0;
  const double root = std::sqrt(std::max(0.0, 4.0 * a * u * u + 5.0 * e * e - 4.0 * e));
  return (4.0 * a * u * u + b * b) / (2.0 * a * u + b * root);
}

double F5::value_with(const Params& q, double rhs, const ZKHaighVestergaardCoord& p) const {
  const double ar = q.A * p.rho;
  return q.M * (q.B * p.rho * r(p.theta) + q.C * p.xi) + ar * ar - rhs;
}

void F5::project_with(const Params& q, double a, const ZKHaighVestergaardCoord& trial, ZKHaighVestergaardCoord& m,
                      double& lambda) const {
  const double b = q.M * q.C;
  // On the axis rho = 0 the function reduces to b * xi - a, hence the apex at a / b. With a
  // negligible b there is no apex within reach.
  const double xi_a = std::fabs(b) > kEps * std::fabs(a) ? a / b : kBig;
  if (apex_return(xi_a, trial, m, lambda)) return;
  const double R = r(trial.theta), mm = q.M * q.B * R, A2 = q.A * q.A;
  const double u = A2 * m.rho * m.rho;
  const double L = 2.0 * A2 * trial.rho * m.rho + mm * m.rho + b * m.xi;
  const double F = (A2 * trial.rho + mm) * trial.rho + b * trial.xi - a;
  // Inserting trial - lambda * m with theta held fixed gives u * lambda^2 - L * lambda + F = 0. If
  // A2 = 1, mm = b = 0, a = 1, trial.rho = 3 and m.rho = 1, then u = 1, L = 6, F = 8 and disc = 4.
  const double disc = L * L - 4.0 * u * F;
  // The line along the direction misses the surface: no multiplier exists.
  if (!(disc >= 0.0)) throw_zk(ZKMaterialExtendedAExc, 302);
  // Takes the smaller root, the first crossing on the way back from the trial point. In the
  // numbers above l = 4 and lambda = 2, which brings rho from 3 to 1; the other root, 4, would
  // cross to the far side.
  const double l = L - std::sqrt(disc);
  // A direction without a rho part makes u zero and the quadratic degenerate, so it is refused
  // here instead of being divided by.
  if (!(std::fabs(2.0 * u) > kEps * std::fabs(l))) throw_zk(ZKMaterialExtendedAExc, 301);
  lambda = l / (2.0 * u);
}

// The surface compares with the square of c times the scale, and project_stress_on_f must form the
// same right side for its result to lie on the zero of this function.
double F5::operator()(const ZKYieldInfo&, double c, const ZKHaighVestergaardCoord& p) const {
  return value_with(own(), (c * scale()) * (c * scale()), p);
}
double F5::operator()(const ZKYieldInfo& info, double c, const PSig<3>& p) const {
  return (*this)(info, c, ZKHaighVestergaardCoord::of(p));
}
double F5::operator()(const ZKYieldInfo& info, double c, const Sig3D& p) const {
  return (*this)(info, c, ZKHaighVestergaardCoord::of(p));
}

int F5::project_stress_on_f(const ZKYieldInfo&, const ZKHaighVestergaardCoord& trial, double c,
                            ZKHaighVestergaardCoord& m, double& lambda) const {
  project_with(own(), (c * scale()) * (c * scale()), trial, m, lambda);
  return 0;
}

int F5::set_parameter(const CString& name, double& value) {
  // Same order as kF5Names; get_parameter holds a matching list.
  double* fields[] = {&A, &B, &C, &M, &e, &s};
  const int i = find_name(name, 6, kF5Names);
  if (i < 0) return 0;
  *fields[i] = value;
  return 1;
}

int F5::get_parameter(const CString& name, double& value) {
  const double fields[] = {A, B, C, M, e, s};
  const int i = find_name(name, 6, kF5Names);
  if (i < 0) return 0;
  value = fields[i];
  return 1;
}

void F5::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << A << B << C << M << e;
  else
    ar >> A >> B >> C >> M >> e;
}

void F5::read() {
  for (;;) {
    const int i = read_word(6, kF5Names);
    if (i < 0) return;
    double v = read_real();
    set_parameter(kF5Names[i], v);
  }
}

void F5::write() const {
  out_stream() << "a" << A << " b " << B << " c " << C << " m " << M << " ex " << e;
}

// ---- F3 ----

F3::F3() : fc(-3e7 * stress_factor()), ft(3e6 * stress_factor()) { derive_own(); }

F3::F3(double fc_, double ft_, double e_) : fc(fc_), ft(ft_) {
  // e has to be set before derive_own, because M depends on it.
  e = e_;
  derive_own();
}

F5::Params F3::calculate_5_params(double c) const {
  double x = c * fc;
  // Keeps the compressive strength at least 10 percent above the tensile one in size, so x is not
  // zero and x * x - ft * ft stays positive. With fc = -30, ft = 3 and c = 0.05, x would be -1.5
  // and becomes -3.3.
  if (!(std::fabs(x) >= 1.1 * std::fabs(ft))) x = -1.1 * std::fabs(ft);
  Params q;
  q.A = 1.224744871391589 / x;
  q.B = 0.4082482904638631 / x;
  q.C = 0.5773502691896258 / x;
  // With fc = -30, ft = 3, e = 0.5 and c = 1, M is 3 * 891 / -90 / 3 = -9.9. A, B and C carry the
  // negative sign of x too, so the products M * B and M * C are positive.
  q.M = 3.0 * (x * x - ft * ft) / (ft * x) * e / (e + 1.0);
  return q;
}

void F3::derive_own() {
  const Params q = calculate_5_params(1.0);
  A = q.A;
  B = q.B;
  C = q.C;
  M = q.M;
}

void F3::mode(const ZKYieldInfo& info, double c, Params& q, double& rhs) const {
  // In softening the shape stays that of full strength and c shrinks the right side. Otherwise c
  // acts on the compressive strength inside the parameters and the right side stays constant, so c
  // must not be applied a second time.
  if (info.softening()) {
    q = calculate_5_params(1.0);
    rhs = (c * scale()) * (c * scale());
  } else {
    q = calculate_5_params(c);
    rhs = scale() * scale();
  }
}

double F3::operator()(const ZKYieldInfo& info, double c, const ZKHaighVestergaardCoord& p) const {
  Params q;
  double rhs;
  mode(info, c, q, rhs);
  return value_with(q, rhs, p);
}
double F3::operator()(const ZKYieldInfo& info, double c, const PSig<3>& p) const {
  return (*this)(info, c, ZKHaighVestergaardCoord::of(p));
}
double F3::operator()(const ZKYieldInfo& info, double c, const Sig3D& p) const {
  return (*this)(info, c, ZKHaighVestergaardCoord::of(p));
}

int F3::project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                            ZKHaighVestergaardCoord& m, double& lambda) const {
  Params q;
  double rhs;
  mode(info, c, q, rhs);
  project_with(q, rhs, trial, m, lambda);
  return 0;
}

int F3::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 11, kF3Names);
  if (i < 0) return 0;
  if (i < 4)
    fc = value;
  else if (i < 8)
    ft = value;
  else if (i < 10)
    e = value;
  else
    s = value;
  // Skipped while either strength is practically zero, since the parameters divide by both. The
  // old derived values then remain until a later call supplies a usable pair.
  if (std::fabs(fc * ft) > kTiny) derive_own();
  return 1;
}

int F3::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 11, kF3Names);
  if (i < 0) return 0;
  value = i < 4 ? fc : i < 8 ? ft : i < 10 ? e : s;
  return 1;
}

void F3::Serialize(CArchive& ar) {
  // The derived A, B, C and M travel with the base data, so loading needs no call of derive_own.
  // The base part must stay first in both directions.
  F5::Serialize(ar);
  if (ar.IsStoring())
    ar << fc << ft;
  else
    ar >> fc >> ft;
}

void F3::read() {
  for (;;) {
    const int i = read_word(11, kF3Names);
    if (i < 0) break;
    const double v = read_real();
    if (i < 4)
      fc = v;
    else if (i < 8)
      ft = v;
    else if (i < 10)
      e = v;
    else
      s = v;
  }
  // Derived once after the last keyword, so the strengths and e may come in any order.
  derive_own();
}

void F3::write() const { out_stream() << "f_c " << fc << " f_t " << ft; }

// ---- Drucker-Prager and von Mises ----

namespace {
constexpr const char* kDPNames[] = {"ALPHA_DP", "K"};
constexpr const char* kJ2Names[] = {"YIELD"};
constexpr const char* kStrength[] = {"STRENGTH"};
}  // namespace

template <class Sig>
int DPF<Sig>::project_stress_on_f(const ZKYieldInfo&, const ZKHaighVestergaardCoord& trial, double c,
                                  ZKHaighVestergaardCoord& m, double& lambda) const {
  const double b = k * c;
  double xi_a;
  // On the axis the condition is sqrt(3) * alpha * xi = b, which gives the apex. With alpha near
  // zero the cone is a cylinder, and xi_a moves out to the large value with the sign of b.
  if (std::fabs(alpha) > kEps * std::fabs(b))
    xi_a = b / alpha * 0.5773502691896258;
  else
    xi_a = std::fabs(b) > kTiny && b < 0.0 ? -kBig : kBig;
  if (apex_return(xi_a, trial, m, lambda)) return 0;
  // The function is linear in xi and rho, so one division replaces the quadratic of F5. With alpha
  // = 0, b = 1, trial.rho = 3 and m.rho = 1, lambda is 3 - 1.414 = 1.586. A direction along the
  // surface makes den vanish, and lambda is then 0.
  const double den = kSqrt6 * alpha * m.xi + m.rho;
  const double num = kSqrt6 * alpha * trial.xi + trial.rho - kSqrt2 * b;
  lambda = std::fabs(den) > kEps * std::fabs(num) ? num / den : 0.0;
  return 0;
}

template <class Sig>
int DPF<Sig>::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 2, kDPNames);
  if (i < 0) return 0;
  (i == 0 ? alpha : k) = value;
  return 1;
}

template <class Sig>
int DPF<Sig>::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 2, kDPNames);
  if (i < 0) return 0;
  value = i == 0 ? alpha : k;
  return 1;
}

template <class Sig>
void DPF<Sig>::read() {
  for (;;) {
    const int i = read_word(2, kDPNames);
    if (i < 0) return;
    (i == 0 ? alpha : k) = read_real();
  }
}

template <class Sig>
void DPF<Sig>::write() const {
  out_stream() << "alpha " << alpha << " k " << k;
}

template <class Sig>
int J2<Sig>::project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                                 ZKHaighVestergaardCoord& m, double& lambda) const {
  const double f = (*this)(info, c, trial);
  // There is no apex to fall back on, so a direction with no rho part relative to f cannot be
  // used. lambda is cleared before the throw so that the caller's variable is defined.
  if (!(std::fabs(m.rho) > kEps * std::fabs(f))) {
    lambda = 0.0;
    throw_zk(ZKException, 303, "0");
  }
  lambda = f / m.rho;
  return 0;
}

template <class Sig>
int J2<Sig>::set_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kJ2Names) < 0) return 0;
  sigma_y = value;
  return 1;
}

template <class Sig>
int J2<Sig>::get_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kJ2Names) < 0) return 0;
  value = sigma_y;
  return 1;
}

template <class Sig>
void J2<Sig>::read() {
  while (read_word(1, kJ2Names) == 0) {
    // STRENGTH may be left out; the result of this match is not used.
    read_word(1, kStrength);
    sigma_y = read_real();
  }
}

template <class Sig>
void J2<Sig>::write() const {
  out_stream() << "YIELD" << " " << "STRENGTH" << " " << sigma_y;
}

// The template bodies are in this source file, so a further stress type needs its own
// instantiation.
template class DPF<Sig3D>;
template class DPF<SigPSS>;
template class J2<Sig3D>;
template class J2<SigPSS>;
