// Hardening rules of concrete: a plastic strain reduced to the law's measure kappa (HR1
// the smallest principal plastic strain, HR2 their sum, the volumetric plastic strain),
// the crush band size of the point, and the hardening parameter c = sigma / fc with its
// slope. A rule holds its law and nothing else.
#pragma once

#include <algorithm>
#include <cmath>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKCompressionLaws.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKPrincTensorV.h"

template <class EpsT, class PEpsT, class Law>
class ZKHardeningRuleBase {
 public:
  Law law;

  ZKHardeningRuleBase() = default;
  explicit ZKHardeningRuleBase(const Law& l) : law(l) {}
  ZKHardeningRuleBase(const ZKHardeningRuleBase&) = default;
  ZKHardeningRuleBase& operator=(const ZKHardeningRuleBase&) = default;
  virtual ~ZKHardeningRuleBase() = default;

  virtual int get_parameter(const CString& name, double& value) { return law.get_parameter(name, value); }
  virtual void Serialize(CArchive& ar, int version) { law.Serialize(ar, version); }

  void read() { law.read(); }
  void write() const { law.write(); }
  int set_parameter(const CString& name, double& value) { return law.set_parameter(name, value); }
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }

  double compute_char_length(ZKMaterPoint& point, const RCV& direction) const {
    return point.size(direction, 0.0, 0.0);
  }
  double compute_soft_hard_param(const double& kappa, double& L) const {
    const double s = law(kappa, L);
    return std::fabs(law.fc) > 2.220446049250313e-13 * std::fabs(s) ? s / law.fc : 0.01;
  }
  double compute_soft_hard_param_derivative(const double& kappa, double& L) const { return law.derivative(kappa, L); }
};

template <class EpsT, class PEpsT, class Law>
class HR1 : public ZKHardeningRuleBase<EpsT, PEpsT, Law> {
 public:
  using ZKHardeningRuleBase<EpsT, PEpsT, Law>::ZKHardeningRuleBase;

  // The slope the template classifies, positive while hardening: the law's derivative.
  double compute_soft_hard_slope(const double& kappa, double& L) const {
    return this->compute_soft_hard_param_derivative(kappa, L);
  }

  double compute_eq_plastic_strain(const PEpsT& p) const {
    double k = p(1);
    for (int i = 2; i <= p.rows(); ++i) k = std::min(k, p(i));
    return k;
  }
  double compute_eq_plastic_strain(const EpsT& e) const {
    double k = e(1);
    for (int i = 2; i <= EpsT::dim(); ++i) k = std::min(k, e(i));
    return k;
  }
};

template <class EpsT, class PEpsT, class Law>
class HR2 : public ZKHardeningRuleBase<EpsT, PEpsT, Law> {
 public:
  using ZKHardeningRuleBase<EpsT, PEpsT, Law>::ZKHardeningRuleBase;

  // The slope the template classifies, positive while hardening. The law's stress falls
  // (compression grows) while the dilatancy rises to its peak, so its derivative is
  // negative while hardening: taken as it is, the general template would run a hardening
  // point in softening mode.
  double compute_soft_hard_slope(const double& kappa, double& L) const {
    return -this->compute_soft_hard_param_derivative(kappa, L);
  }

  double compute_eq_plastic_strain(const PEpsT& p) const {
    double k = 0.0;
    for (int i = 1; i <= p.rows(); ++i) k += p(i);
    return k;
  }
  double compute_eq_plastic_strain(const EpsT& e) const {
    double k = 0.0;
    for (int i = 1; i <= EpsT::dim(); ++i) k += e(i);
    return k;
  }
};

#define ZK_NAMED_RULE(Name, Rule)             \
  class Name : public Rule {                  \
   public:                                    \
    using Rule::Rule;                         \
    Name() = default;                         \
    Name(const Name&) = default;              \
    Name& operator=(const Name&) = default;   \
  };

typedef HR1<EEps3D, PEps<3>, CSL1> HR1_3DLin_Base;
typedef HR1<EEpsPSS, PEps<2>, CSL1> HR1_PSSLin_Base;
typedef HR1<EEps3D, PEps<3>, CSL2> HR1_3DBiLin_Base;
typedef HR1<EEps3D, PEps<3>, CSL3> HR1_3DNLin_Base;
typedef HR1<EEps3D, PEps<3>, CSL4> HR1_3DUsrF_Base;
typedef HR2<EEps3D, PEps<3>, CSL5> HR2_3DNLin_Base;
typedef HR2<EEps3D, PEps<3>, CSL4> HR2_3DUsrF_Base;

ZK_NAMED_RULE(HR1_3DLin, HR1_3DLin_Base)
ZK_NAMED_RULE(HR1_PSSLin, HR1_PSSLin_Base)
ZK_NAMED_RULE(ZK3DBiLinearConcreteSoftHardRule, HR1_3DBiLin_Base)
ZK_NAMED_RULE(HR1_3DNLin, HR1_3DNLin_Base)
ZK_NAMED_RULE(HR1_3DUsrF, HR1_3DUsrF_Base)
ZK_NAMED_RULE(HR2_3DNLin, HR2_3DNLin_Base)
ZK_NAMED_RULE(HR2_3DUsrF, HR2_3DUsrF_Base)
