// Return directions of the plasticity templates: the simple direction (beta, 1, theta)
// with a fixed volumetric ratio, and the non-linear direction, the gradient of a
// potential whose deviatoric part grows with a power of rho. Parameters only; evaluate
// is const and writes only its output.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"

template <class F>
class ZKSimpleReturnDirHV {
 public:
  double beta = 0.0;

  ZKSimpleReturnDirHV() = default;
  explicit ZKSimpleReturnDirHV(double b) : beta(b) {}
  ZKSimpleReturnDirHV(const ZKSimpleReturnDirHV&) = default;
  ZKSimpleReturnDirHV& operator=(const ZKSimpleReturnDirHV&) = default;
  virtual ~ZKSimpleReturnDirHV() = default;

  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  virtual void Serialize(CArchive& ar) {
    if (ar.IsStoring())
      ar << beta;
    else
      ar >> beta;
  }

  void evaluate(const ZKHaighVestergaardCoord& trial, const F&, double, ZKHaighVestergaardCoord& m) const {
    m.xi = beta;
    m.rho = 1.0;
    m.theta = trial.theta;
  }
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }
  void read();
  void write() const;
};

template <class F>
class ZKNonLinReturnDirHV {
 public:
  double A = 5.436, B = -6.563, C = -3.256, fc = 0.0, n = 3.0;

  ZKNonLinReturnDirHV() = default;
  ZKNonLinReturnDirHV(double a, double b, double c, double order, double f) : A(a), B(b), C(c), fc(f), n(order) {}
  ZKNonLinReturnDirHV(const ZKNonLinReturnDirHV&) = default;
  ZKNonLinReturnDirHV& operator=(const ZKNonLinReturnDirHV&) = default;
  virtual ~ZKNonLinReturnDirHV() = default;

  virtual int set_parameter(const CString& name, double& value);
  virtual int get_parameter(const CString& name, double& value);
  virtual void Serialize(CArchive& ar) {
    if (ar.IsStoring())
      ar << A << B << C << n << fc;
    else
      ar >> A >> B >> C >> n >> fc;
  }

  // Without a usable scale |fc| c the potential has no gradient; the purely deviatoric
  // simple direction stands in, so no earlier direction is ever reused.
  void evaluate(const ZKHaighVestergaardCoord& trial, const F&, double c, ZKHaighVestergaardCoord& m) const;
  int change_parameter(const CString& name, double& value) { return set_parameter(name, value); }
  void read();
  void write() const;
};

typedef ZKSimpleReturnDirHV<F3> SRD_3P;
typedef ZKSimpleReturnDirHV<F5> SRD_5PF;
typedef ZKSimpleReturnDirHV<DPF<Sig3D>> SRD_DPF_3D;
typedef ZKSimpleReturnDirHV<DPF<SigPSS>> SRD_DPF_PSS;
typedef ZKSimpleReturnDirHV<J2<Sig3D>> SRD_J2_3D;
typedef ZKNonLinReturnDirHV<F3> NRD_3P;

extern template class ZKSimpleReturnDirHV<F3>;
extern template class ZKSimpleReturnDirHV<F5>;
extern template class ZKSimpleReturnDirHV<DPF<Sig3D>>;
extern template class ZKSimpleReturnDirHV<DPF<SigPSS>>;
extern template class ZKSimpleReturnDirHV<J2<Sig3D>>;
extern template class ZKNonLinReturnDirHV<F3>;
