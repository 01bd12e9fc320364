// The simple and the non-linear return directions: evaluation, parameters, input,
// listing.
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKReturnDirections.h"

#include <cmath>

#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

using namespace zk_plastic;

namespace {

// Supplies the direction along which a trial stress is returned to the yield surface, with the
// parameters that shape it. The non-linear direction is evaluated from the trial point and the
// value c, while the simple one has a single factor to set, read and list. Input words are matched
// against name tables, and for the non-linear direction the matched index picks the field. The
// explicit instantiations at the end fix which yield functions each direction can be paired with.
constexpr const char* kBeta[] = {"BETA"};
// A, B, C, then the four names of fc, then ORDER.
constexpr const char* kNonLinNames[] = {"A", "B", "C", "F_C", "FC", "R_C", "RC", "ORDER"};

// A keyword that ends the input has no value: 502.
double value_after_keyword() {
  CString word;
  zkinp >> word;
  if (zkinp.fail()) {
    zkinp.clear();
    throw_zk_in(zkinp, ZKInpFExc, 502);
  }
  double v = 0.0;
  // The word is first read as text, so input that is present but not a number gives 501, apart
  // from the missing value above.
  if (zkinp_string_to_zkreal(word.GetString(), v) == 0) throw_zk_in(zkinp, ZKInpFExc, 501);
  return v;
}

}  // namespace

template <class F>
int ZKSimpleReturnDirHV<F>::set_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kBeta) < 0) return 0;
  beta = value;
  return 1;
}

template <class F>
int ZKSimpleReturnDirHV<F>::get_parameter(const CString& name, double& value) {
  if (find_name(name, 1, kBeta) < 0) return 0;
  value = beta;
  return 1;
}

template <class F>
void ZKSimpleReturnDirHV<F>::read() {
  while (read_word(1, kBeta) == 0) beta = value_after_keyword();
}

template <class F>
void ZKSimpleReturnDirHV<F>::write() const {
  zkout << "BETA" << " " << beta;
}

template <class F>
void ZKNonLinReturnDirHV<F>::evaluate(const ZKHaighVestergaardCoord& trial, const F&, double c,
                                      ZKHaighVestergaardCoord& m) const {
  const double a = std::fabs(fc) * c;
  // Written as a negated comparison so that a NaN ends here as well as a zero or negative a; the
  // direction is then purely deviatoric and nothing is divided by a.
  if (!(a > kEps)) {
    m.xi = 0.0;
    m.rho = 1.0;
    m.theta = trial.theta;
    return;
  }
  // Blends the two meridians: theta = 0 gives shape 0 and leaves C in the rho part, theta = 60
  // degrees gives shape 1 and leaves B.
  const double shape = (1.0 - std::cos(3.0 * trial.theta)) * 0.5;
  m.xi = 1.0 / a;
  m.rho = std::fabs((n * A * std::pow(trial.rho / a, n - 1.0) + C + (B - C) * shape) / a);
  m.theta = (B - C) * std::sin(3.0 * trial.theta) * 1.5 * trial.rho / a;
}

template <class F>
int ZKNonLinReturnDirHV<F>::set_parameter(const CString& name, double& value) {
  const int i = find_name(name, 8, kNonLinNames);
  if (i < 0) return 0;
  // Parallel to kNonLinNames: the four spellings at indices 3 to 6 share fc, and ORDER at index 7
  // is n. A change to one list needs the same change in the other.
  double* fields[] = {&A, &B, &C, &fc, &fc, &fc, &fc, &n};
  *fields[i] = value;
  return 1;
}

template <class F>
int ZKNonLinReturnDirHV<F>::get_parameter(const CString& name, double& value) {
  const int i = find_name(name, 8, kNonLinNames);
  if (i < 0) return 0;
  const double fields[] = {A, B, C, fc, fc, fc, fc, n};
  value = fields[i];
  return 1;
}

template <class F>
void ZKNonLinReturnDirHV<F>::read() {
  for (;;) {
    const int i = read_word(8, kNonLinNames);
    if (i < 0) return;
    double v = value_after_keyword();
    set_parameter(kNonLinNames[i], v);
  }
}

template <class F>
void ZKNonLinReturnDirHV<F>::write() const {
  zkout << "A" << " " << A << " " << "B" << " " << B << " " << "C" << " " << C << " " << "ORDER" << " " << n << " "
        << "F_C" << " " << fc << " ";
}

template class ZKSimpleReturnDirHV<F3>;
template class ZKSimpleReturnDirHV<F5>;
template class ZKSimpleReturnDirHV<DPF<Sig3D>>;
template class ZKSimpleReturnDirHV<DPF<SigPSS>>;
template class ZKSimpleReturnDirHV<J2<Sig3D>>;
template class ZKNonLinReturnDirHV<F3>;
