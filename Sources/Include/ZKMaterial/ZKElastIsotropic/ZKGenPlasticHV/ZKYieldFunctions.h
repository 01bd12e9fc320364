// Yield functions of the plasticity templates, in Haigh-Westergaard coordinates: the
// five-parameter surface F5, the three-parameter concrete surface F3 (its parameters
// from fc, ft and the eccentricity, derived per call for the hardening parameter c),
// Drucker-Prager DPF and von Mises J2 over a stress type. They hold parameters only;
// every evaluation is const and keeps what it derives in its own storage, so that one
// material serves all threads of the element loop.
#pragma once

#include <cmath>

#include "ClassLib/ClassLib.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKTensorV/ZKPrincTensorV.h"
#include "ZKTensorV/ZKSigV_Templates.h"

namespace zk_plastic {

inline constexpr double kEps = 2.220446049250313e-13;
inline constexpr double kTiny = 2.2250738585072014e-303;
inline constexpr double kBig = 1.7976931348623157e308;
inline constexpr double kInvSqrt3 = 0.5773502691896258;
inline constexpr double kSqrt2of3 = 0.816496580927726;
inline constexpr double kThirdTurn = 2.0943951026666667;
inline constexpr double kSqrt6 = 2.449489742783178;
inline constexpr double kSqrt2 = 1.4142135623730951;

// The stress-unit factor of the thread's current model (1 without one).
double stress_factor();
double length_factor();
double force_factor();

// A real after a keyword; ZKInpFExc 501 when there is none.
double read_real();
// The keyword's index in table, or -1 (the word is left in the input).
int read_word(int n, const char* const* table);
// The first keyword of table whose name agrees with name without regard to case; -1.
int find_name(const CString& name, int n, const char* const* table);

}  // namespace zk_plastic

// Coordinates (xi, rho, theta) of a stress point, or the components of a direction.
struct ZKHaighVestergaardCoord {
  double xi = 0.0;
  double rho = 0.0;
  double theta = 0.0;

  // From the invariants I1, J2 and J3.
  static ZKHaighVestergaardCoord from_invariants(double I1, double J2, double J3);
  template <class T>
  static ZKHaighVestergaardCoord of(const T& s) {
    return from_invariants(s.I1(), s.J2(), s.J3());
  }
  static ZKHaighVestergaardCoord of_principal(double s1, double s2, double s3);
  // The principal stresses of the point.
  void principal(double& s1, double& s2, double& s3) const;
};

// The scale of the yield functions' evaluations on this thread while a material call
// sets one (a rate factor or a strength reduction of the point); the functions' own
// "SCALE" otherwise. The material objects stay unchanged, so other threads and later
// calls see their own scale.
inline thread_local const double* zk_yield_scale_override = nullptr;

class ZKYieldScaleGuard {
 public:
  explicit ZKYieldScaleGuard(const double* scale) : saved(zk_yield_scale_override) {
    zk_yield_scale_override = scale;
  }
  ~ZKYieldScaleGuard() { zk_yield_scale_override = saved; }
  ZKYieldScaleGuard(const ZKYieldScaleGuard&) = delete;
  ZKYieldScaleGuard& operator=(const ZKYieldScaleGuard&) = delete;

 private:
  const double* saved;
};

class F5 {
 public:
  double A = 0.0, B = 0.0, C = 0.0, M = 0.0;
  double e = 0.52;  // eccentricity of the deviatoric trace
  double s = 1.0;   // scale of the hardening parameter

  F5() = default;
  F5(const F5&) = default;
  F5& operator=(const F5&) = default;
  virtual ~F5() = default;

  virtual double operator()(const ZKYieldInfo& info, double c, const ZKHaighVestergaardCoord& p) const;
  virtual double operator()(const ZKYieldInfo& info, double c, const PSig<3>& p) const;
  virtual double operator()(const ZKYieldInfo& info, double c, const Sig3D& p) const;
  virtual int project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                                  ZKHaighVestergaardCoord& m, double& lambda) const;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  virtual void Serialize(CArchive& ar);

  void read();
  void write() const;
  double r(double theta) const;
  // The scale in force for an evaluation on this thread.
  double scale() const { return zk_yield_scale_override != nullptr ? *zk_yield_scale_override : s; }

 protected:
  // The value and the projection with the given parameter set.
  struct Params {
    double A, B, C, M;
  };
  double value_with(const Params& q, double rhs, const ZKHaighVestergaardCoord& p) const;
  void project_with(const Params& q, double rhs, const ZKHaighVestergaardCoord& trial, ZKHaighVestergaardCoord& m,
                    double& lambda) const;
  Params own() const { return {A, B, C, M}; }
};

class F3 : public F5 {
 public:
  double fc, ft;

  F3();
  F3(double fc, double ft, double e);
  F3(const F3&) = default;
  F3& operator=(const F3&) = default;

  double operator()(const ZKYieldInfo& info, double c, const ZKHaighVestergaardCoord& p) const override;
  double operator()(const ZKYieldInfo& info, double c, const PSig<3>& p) const override;
  double operator()(const ZKYieldInfo& info, double c, const Sig3D& p) const override;
  int project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                          ZKHaighVestergaardCoord& m, double& lambda) const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void Serialize(CArchive& ar) override;
  virtual int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }

  void read();
  void write() const;

 protected:
  Params calculate_5_params(double c) const;
  // The parameter set and right-hand side of the point's mode (softening flag).
  void mode(const ZKYieldInfo& info, double c, Params& q, double& rhs) const;
  void derive_own();
};

// Shared by DPF and J2: the plane-stress invariants are those with the out-of-plane
// stress zero, which the tensor's own invariants already are.
template <class Sig>
class DPF {
 public:
  double alpha = 0.0, k = 0.0;

  DPF() = default;
  DPF(double fc, double ft) : alpha(compute_alpha(fc, ft)), k(compute_k(fc, alpha)) {}
  DPF(const DPF&) = default;
  DPF& operator=(const DPF&) = default;
  virtual ~DPF() = default;

  virtual double operator()(const ZKYieldInfo&, double c, const ZKHaighVestergaardCoord& p) const {
    return zk_plastic::kSqrt6 * alpha * p.xi + p.rho - zk_plastic::kSqrt2 * k * c;
  }
  virtual double operator()(const ZKYieldInfo&, double c, const Sig& s) const {
    return alpha * s.I1() + std::sqrt(s.J2()) - k * c;
  }
  virtual int project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                                  ZKHaighVestergaardCoord& m, double& lambda) const;
  virtual int get_parameter(const CString& name, double& value);
  virtual void Serialize(CArchive& ar) {
    if (ar.IsStoring())
      ar << alpha << k;
    else
      ar >> alpha >> k;
  }
  int set_parameter(const CString& name, double& value);
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }
  void read();
  void write() const;

  static double compute_alpha(double fc, double ft) {
    const double n = std::fabs(fc) - ft, d = 1.7320508075688772 * (std::fabs(fc) + ft);
    return std::fabs(d) > zk_plastic::kEps * std::fabs(n) ? n / d : 0.0;
  }
  static double compute_k(double fc, double a) { return std::fabs(fc) * (0.5773502691896257 - a); }
};

template <class Sig>
class J2 {
 public:
  double sigma_y;

  J2() : sigma_y(2.1e8 * zk_plastic::stress_factor()) {}
  explicit J2(double y) : sigma_y(y) {}
  J2(const J2&) = default;
  J2& operator=(const J2&) = default;
  virtual ~J2() = default;

  virtual double operator()(const ZKYieldInfo&, double c, const ZKHaighVestergaardCoord& p) const {
    return p.rho - zk_plastic::kSqrt2of3 * sigma_y * c;
  }
  virtual double operator()(const ZKYieldInfo&, double c, const Sig& s) const {
    return std::sqrt(3.0 * s.J2()) - sigma_y * c;
  }
  virtual int project_stress_on_f(const ZKYieldInfo& info, const ZKHaighVestergaardCoord& trial, double c,
                                  ZKHaighVestergaardCoord& m, double& lambda) const;
  virtual int get_parameter(const CString& name, double& value);
  virtual void Serialize(CArchive& ar) {
    if (ar.IsStoring())
      ar << sigma_y;
    else
      ar >> sigma_y;
  }
  int set_parameter(const CString& name, double& value);
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }
  void read();
  void write() const;
};

class DP_3D : public DPF<Sig3D> {
 public:
  using DPF<Sig3D>::DPF;
  DP_3D() = default;
};
class DP_PSS : public DPF<SigPSS> {
 public:
  using DPF<SigPSS>::DPF;
  DP_PSS() = default;
};
class J2_3D : public J2<Sig3D> {
 public:
  using J2<Sig3D>::J2;
  J2_3D() = default;
};
class J2_PSS : public J2<SigPSS> {
 public:
  using J2<SigPSS>::J2;
  J2_PSS() = default;
};

extern template class DPF<Sig3D>;
extern template class DPF<SigPSS>;
extern template class J2<Sig3D>;
extern template class J2<SigPSS>;
