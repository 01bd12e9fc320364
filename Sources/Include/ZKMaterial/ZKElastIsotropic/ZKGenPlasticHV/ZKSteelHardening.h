// The hardening of the steel materials: the yield-stress law of the equivalent plastic
// strain (ZKSigmaYieldLaw), the bilinear law BLYL (fy + H kappa, floored at 1 % of fy)
// and the rule MHR that turns plastic strains into kappa and the law into the
// dimensionless hardening parameter c = sigma_y(kappa) / fy. Purely isotropic.
#pragma once

#include <cmath>

#include "ClassLib/ClassLib.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKPrincTensorV.h"

// Supplies a plasticity template with the yield stress of steel as a dimensionless parameter and
// its slope. MHR holds a law by value, reduces a plastic strain to the scalar kappa, asks the law
// for the stress or derivative at kappa and divides by fy. The base law answers zero throughout,
// so a usable law has to override the evaluations, as BLYL does. The length L is handed through to
// the law for the sake of the common interface, although BLYL ignores it. The macro at the end
// turns instantiations of MHR into named classes.
class ZKSigmaYieldLaw {
 public:
  ZKSigmaYieldLaw() = default;
  ZKSigmaYieldLaw(const ZKSigmaYieldLaw&) = default;
  virtual ~ZKSigmaYieldLaw() = default;
  virtual void write() const;
  virtual void read();
  // Copies nothing by itself; a derived law overrides it to take over its own parameters.
  virtual ZKSigmaYieldLaw& operator=(const ZKSigmaYieldLaw&) { return *this; }
  virtual double operator()(const double&, double&) const { return 0.0; }
  virtual double operator()(const double&) const { return 0.0; }
  virtual double derivative(const double&, double&) const { return 0.0; }
  virtual double derivative(const double&) const { return 0.0; }
  virtual void Serialize(CArchive& ar, int version);
};

class BLYL : public ZKSigmaYieldLaw {
 public:
  double fy = 210000000.0;
  // With the default of zero the yield stress stays at fy for any finite kappa, that is, perfect
  // plasticity.
  double H = 0.0;

  BLYL() = default;
  BLYL(double fy_, double H_) : fy(fy_), H(H_) {}
  BLYL(const BLYL&) = default;
  BLYL& operator=(const BLYL& src) {
    fy = src.fy;
    H = src.H;
    return *this;
  }
  // A source that is not a BLYL leaves this law unchanged without any report. The dereferenced
  // pointer selects the typed overload above, so the call does not recurse.
  ZKSigmaYieldLaw& operator=(const ZKSigmaYieldLaw& src) override {
    if (const auto* b = dynamic_cast<const BLYL*>(&src)) *this = *b;
    return *this;
  }

  void write() const override;
  void read() override;
  double operator()(const double& kappa, double&) const override { return (*this)(kappa); }
  // The floor keeps softening from driving the stress to zero or below: fy = 2.1e8, H = -1e10 and
  // kappa = 0.03 would give -0.9e8, and 2.1e6 is returned instead.
  double operator()(const double& kappa) const override { return std::fmax(fy + H * kappa, 0.01 * fy); }
  double derivative(const double&, double&) const override { return H; }
  double derivative(const double&) const override { return H; }
  void Serialize(CArchive& ar, int version) override;
  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
};

// sqrt(2/3 (sum of normal squares + 1/2 sum of shear squares)) of a strain vector.
double zk_equivalent_plastic_strain(const RCV& strain, int normal);

// Offers the same evaluation calls as the concrete hardening rules, so that a template can take
// either kind as its rule parameter. Law has to provide fy besides the evaluations, because fy is
// the divisor here.
template <class EpsT, class PEpsT, class Law>
class MHR {
 public:
  Law law;

  MHR() = default;
  explicit MHR(const Law& l) : law(l) {}
  MHR(const MHR&) = default;
  MHR& operator=(const MHR& src) {
    law = src.law;
    return *this;
  }
  virtual ~MHR() = default;

  virtual int get_parameter(const CString& name, double& value) { return law.get_parameter(name, value); }
  virtual void Serialize(CArchive& ar, int version) { law.Serialize(ar, version); }
  void read() { law.read(); }
  void write() const { law.write(); }
  int set_parameter(const CString& name, double& value) { return law.set_parameter(name, value); }
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }

  double compute_char_length(ZKMaterPoint& point, const RCV& direction) const {
    return point.size(direction, 0.0, 0.0);
  }
  // Of a principal plastic strain: all components are normal ones.
  double compute_eq_plastic_strain(const PEpsT& p) const { return zk_equivalent_plastic_strain(p, p.GetSize()); }
  // The number of normal components has to be passed along, since shear squares enter the sum with
  // half weight.
  double compute_eq_plastic_strain(const EpsT& e) const { return zk_equivalent_plastic_strain(e, normal_of(e)); }
  // With fy = 2e8, H = 1e9 and kappa = 0.01 the law gives 2.1e8 and c = 1.05. When fy is
  // negligible beside the stress, the quotient is replaced by 0.01, the same fraction as the floor
  // of BLYL.
  double compute_soft_hard_param(const double& kappa, double& L) const {
    const double s = law(kappa, L);
    return std::fabs(law.fy) > 2.220446049250313e-13 * std::fabs(s) ? s / law.fy : 0.01;
  }
  // The same numbers give a slope of 1e9 / 2e8 = 5. The fallback is zero here, which a sign test
  // reads as neither hardening nor softening.
  double compute_soft_hard_param_derivative(const double& kappa, double& L) const {
    const double d = law.derivative(kappa, L);
    return std::fabs(law.fy) > 2.220446049250313e-13 * std::fabs(d) ? d / law.fy : 0.0;
  }
  // The slope that the plasticity template classifies: positive while hardening.
  double compute_soft_hard_slope(const double& kappa, double& L) const {
    return compute_soft_hard_param_derivative(kappa, L);
  }

 private:
  // Plane stress and plane strain are settled by type; other strains go by length, so 6 components
  // mean 3 normal ones followed by shears. A length outside the list yields 0, which counts no
  // component as normal.
  static int normal_of(const RCV& e) {
    const int m = e.GetSize();
    if constexpr (std::is_same_v<EpsT, EEpsPSS>) return 2;
    if constexpr (std::is_same_v<EpsT, EEpsPST>) return 3;
    return m == 1 ? 1 : (m == 2 || m == 3) ? 2 : (m == 4 || m == 6) ? 3 : 0;
  }
};

// The constructor from a law is spelled out because constructors are not inherited by themselves.
// An argument type with a comma in its template list needs a typedef first, or the preprocessor
// splits it in two.
#define ZK_STEEL_RULE(Name, EpsT, PEpsT)                       \
  class Name : public MHR<EpsT, PEpsT, BLYL> {                 \
   public:                                                     \
    Name() = default;                                          \
    explicit Name(const BLYL& l) : MHR<EpsT, PEpsT, BLYL>(l) {} \
    Name(const Name&) = default;                               \
    Name& operator=(const Name& src) {                         \
      MHR<EpsT, PEpsT, BLYL>::operator=(src);                  \
      return *this;                                            \
    }                                                          \
  };

ZK_STEEL_RULE(MHR_BiLin, EEps3D, PEps<3>)
ZK_STEEL_RULE(MHR_BiLin_PSS, EEpsPSS, PEps<2>)
ZK_STEEL_RULE(MHR_BiLin_PST, EEpsPST, PEps<2>)
