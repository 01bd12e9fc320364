// Stress vectors of the material models: tensor vectors (tensor shears, tau_ij =
// sigma_ij) with a stress description, the component labels and the model's stress unit.
//
//   Sig1D  = Sig<1,0>   sigma_11
//   SigPSS = Sig<2,1>   sigma_11 sigma_22 tau_12           (plane stress)
//   SigPST = Sig<3,1>   sigma_11 sigma_22 sigma_33 tau_12  (plane strain)
//   ASig   : SigPST     sigma_rr sigma_zz sigma_tt tau_rz  (axisymmetric, own record)
//   Sig3D  = Sig<3,3>   sigma_11 sigma_22 sigma_33 tau_12 tau_23 tau_13
//
// The named classes create, copy and archive as their template instance.
#pragma once

#include <new>

#include "ZKTensorV/ZKTensorModelInfo.h"
#include "ZKTensorV/ZKTensorV.h"

template <int NDIAG, int NOFFD>
class Sig : public ZKTensorV<NDIAG, NOFFD> {
 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  static CRuntimeClass classSig;
  static CRuntimeClass* GetThisClass() { return &classSig; }
  CRuntimeClass* GetRuntimeClass() const override { return &classSig; }
  static CObject* CreateObject() { return new (std::nothrow) Sig; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) Sig(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &Sig::copy_constructor; }

  Sig() = default;
  Sig(const Sig& src) = default;
  explicit Sig(const ZKObject& src) : ZKTensorV<NDIAG, NOFFD>(src) {}
  ~Sig() override = default;

  using ZKTensorV<NDIAG, NOFFD>::operator=;
  Sig& operator=(const Sig& src) = default;
  // The values and length of v; the data description is kept.
  Sig& operator=(const RCV& v) {
    RCV::operator=(v);
    return *this;
  }

  CString description() const override { return "Stress"; }
  CString item_label(int item) const override {
    if (item < 1 || item > NDIAG + NOFFD) return "None";
    constexpr bool has_axisymmetric_list = NOFFD == 0 || NOFFD == 3;
    const bool axisymmetric = has_axisymmetric_list && zk_tensor_model_is_axisymmetric();
    return zk_tensor_detail::component_label("sigma_", "tau_", NDIAG, NOFFD, axisymmetric, item);
  }
  CString item_units(int) const override { return zk_tensor_model_stress_unit(); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int NDIAG, int NOFFD>), (Sig<NDIAG, NOFFD>), Sig,
                             (ZKTensorV<NDIAG, NOFFD>), 1, "Sig<NDIAG,NOFFD>::classSig")

class Sig1D : public Sig<1, 0> {
 public:
  explicit Sig1D(int = 0) {}  // the argument is ignored
  Sig1D(const Sig1D& src) = default;
  explicit Sig1D(const ZKObject& src) : Sig<1, 0>(src) {}
  ~Sig1D() override = default;
  using Sig<1, 0>::operator=;
  Sig1D& operator=(const Sig1D& src) = default;
};

class SigPSS : public Sig<2, 1> {
 public:
  explicit SigPSS(int = 0) {}  // the argument is ignored
  SigPSS(const SigPSS& src) = default;
  explicit SigPSS(const ZKObject& src) : Sig<2, 1>(src) {}
  ~SigPSS() override = default;
  using Sig<2, 1>::operator=;
  SigPSS& operator=(const SigPSS& src) = default;
};

class SigPST : public Sig<3, 1> {
 public:
  SigPST() = default;
  SigPST(const SigPST& src) = default;
  explicit SigPST(const ZKObject& src) : Sig<3, 1>(src) {}
  ~SigPST() override = default;
  using Sig<3, 1>::operator=;
  SigPST& operator=(const SigPST& src) = default;
};

class Sig3D : public Sig<3, 3> {
 public:
  explicit Sig3D(int = 0) {}  // the argument is ignored
  Sig3D(const Sig3D& src) = default;
  explicit Sig3D(const ZKObject& src) : Sig<3, 3>(src) {}
  ~Sig3D() override = default;
  using Sig<3, 3>::operator=;
  Sig3D& operator=(const Sig3D& src) = default;
};

// Axisymmetric stress: axes r (radial), z (axial), t (hoop).
class ASig : public SigPST {
  DECLARE_DYNCREATE(ASig)

 public:
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) ASig(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &ASig::copy_constructor; }

  ASig() = default;
  ASig(const ASig& src) = default;
  explicit ASig(const ZKObject& src) : SigPST(src) {}
  ~ASig() override = default;
  using SigPST::operator=;
  ASig& operator=(const ASig& src) = default;
  // A one-column matrix: its length and values; more columns raise the column vector's
  // error and leave the stress unchanged.
  ASig& operator=(const RM& m) {
    const RCV column(m);
    RCV::operator=(column);
    return *this;
  }

  CString item_label(int item) const override {
    return zk_tensor_detail::component_label("sigma_", "tau_", 3, 1, true, item);
  }
};

// The instances live in the model core library.
extern template class Sig<1, 0>;
extern template class Sig<2, 1>;
extern template class Sig<3, 1>;
extern template class Sig<3, 3>;
