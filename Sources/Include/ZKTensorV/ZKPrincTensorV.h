// Principal tensors: only the principal values p1..pDIM of a symmetric tensor, in the
// order their owner chose, with invariants and their gradients. Values beyond DIM count
// as zero. PSig<DIM> (principal stresses), PEps<DIM> (principal strains) and PFEps<DIM>
// (principal fracturing strains) give the values their output description;
// conversion_from_to carries principal stresses between dimensions and back.
// grad_J3 uses three per-thread scratch objects of each instance (slots 318-326).
#pragma once

#include <new>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKTensorV/ZKTensorModelInfo.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace zk_princ_detail {

inline constexpr double kOneThird = 0.3333333333333333;
inline constexpr double kTwoThirds = 0.6666666666666666;
inline constexpr double kTwoTwentySevenths = 0.07407407407407407;
inline constexpr int kGradJ3FirstSlot = 318;  // 318-326, three per DIM

// The source lines the assertion records: the reference and the value accessors.
inline constexpr int kReferenceLine = 118;
inline constexpr int kValueLine = 122;

[[noreturn]] inline void raise_missing_value(int line) {
  throw zk_make_exception<ZKException>(line, "Include/ZKTensorV/ZKPrincTensorV", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                       "val");
}

inline CString numbered_label(const char* prefix, int i) {
  CString label;
  label.Format("%s%d", prefix, i);
  return label;
}

}  // namespace zk_princ_detail

template <int DIM>
class ZKPrincTensorV : public RCVD {
  static_assert(DIM >= 1 && DIM <= 3, "ZKPrincTensorV exists for 1, 2 and 3 values");

 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  static CRuntimeClass classZKPrincTensorV;
  static CRuntimeClass* GetThisClass() { return &classZKPrincTensorV; }
  CRuntimeClass* GetRuntimeClass() const override { return &classZKPrincTensorV; }
  static CObject* CreateObject() { return new (std::nothrow) ZKPrincTensorV; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) ZKPrincTensorV(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &ZKPrincTensorV::copy_constructor; }

  ZKPrincTensorV() : RCVD(DIM) {}
  ZKPrincTensorV(const ZKPrincTensorV& src) : RCVD(src) {}
  // src must be an RCVD-based vector (std::bad_cast otherwise); its length is taken.
  explicit ZKPrincTensorV(const ZKObject& src) : RCVD(dynamic_cast<const RCVD&>(src)) {}
  ~ZKPrincTensorV() override = default;

  using RCVD::operator=;
  ZKPrincTensorV& operator=(const ZKPrincTensorV& src) {
    RCVD::operator=(src);
    return *this;
  }
  // A one-column matrix: its length and values; more columns raise the column vector's
  // error and leave the values unchanged.
  ZKPrincTensorV& operator=(const RM& m) {
    const RCV column(m);
    RCV::operator=(column);
    return *this;
  }

  double& p1() { return (*this)(1); }
  double& p2() {
    if constexpr (DIM >= 2)
      return (*this)(2);
    else
      return report_assert(0);
  }
  double& p3() {
    if constexpr (DIM >= 3)
      return (*this)(3);
    else
      return report_assert(0);
  }
  double p1() const { return (*this)(1); }
  double p2() const {
    if constexpr (DIM >= 2)
      return (*this)(2);
    else
      return report_assert(0);
  }
  double p3() const {
    if constexpr (DIM >= 3)
      return (*this)(3);
    else
      return report_assert(0);
  }

  // Invariants of the diagonal tensor.
  double I1() const { return v1() + v2() + v3(); }
  double I2() const { return v1() * v2() + v2() * v3() + v3() * v1(); }
  double I3() const { return DIM == 3 ? v1() * v2() * v3() : 0.0; }
  double J1() const { return 0.0; }
  // Not above 0 (cancellation of a hydrostatic state) is answered as 0.
  double J2() const {
    const double i1 = I1();
    const double j2 = (i1 * i1 - 3.0 * I2()) / 3.0;
    return j2 > 0.0 ? j2 : 0.0;
  }
  double J3() const {
    const double i1 = I1();
    return zk_princ_detail::kTwoTwentySevenths * i1 * i1 * i1 - i1 * I2() * zk_princ_detail::kOneThird + I3();
  }

  // Gradients with respect to the stored values; g must be another object.
  void grad_I1(ZKPrincTensorV& g) const {
    g.prepare();
    for (int i = 1; i <= DIM; ++i) g(i) = 1.0;
  }
  // Of one half of the sum of the squares (the values themselves).
  void grad_I2(ZKPrincTensorV& g) const {
    g.prepare();
    for (int i = 1; i <= DIM; ++i) g(i) = (*this)(i);
  }
  void grad_I3(ZKPrincTensorV& g) const {
    g.prepare();
    if constexpr (DIM == 3) {
      g(1) = v2() * v3();
      g(2) = v1() * v3();
      g(3) = v1() * v2();
    } else {
      for (int i = 1; i <= DIM; ++i) g(i) = 0.0;
    }
  }
  void grad_J1(ZKPrincTensorV& g) const {
    g.prepare();
    for (int i = 1; i <= DIM; ++i) g(i) = 0.0;
  }
  void grad_J2(ZKPrincTensorV& g) const {
    g.prepare();
    if constexpr (DIM == 1) {
      g(1) = zk_princ_detail::kTwoThirds * v1();
    } else {
      const double mean = I1() * zk_princ_detail::kOneThird;
      for (int i = 1; i <= DIM; ++i) g(i) = (*this)(i) - mean;
    }
  }
  // g = ((-3 I1^2 - 9 I2) grad_I1 + 9 I1 grad_I2 + 27 grad_I3) / 27, with three scratch
  // objects of the calling thread.
  void grad_J3(ZKPrincTensorV& g) const {
    const int slot = zk_princ_detail::kGradJ3FirstSlot + 3 * (DIM - 1);
    ZKPrincTensorV& g1 = *ZKTLSGlobalObjectPtr<ZKPrincTensorV>::get(slot, 0);
    ZKPrincTensorV& g2 = *ZKTLSGlobalObjectPtr<ZKPrincTensorV>::get(slot + 1, 0);
    ZKPrincTensorV& g3 = *ZKTLSGlobalObjectPtr<ZKPrincTensorV>::get(slot + 2, 0);
    grad_I1(g1);
    grad_I2(g2);
    grad_I3(g3);
    const double i1 = I1();
    const double a = -3.0 * i1 * i1 - 9.0 * I2();
    const double b = 9.0 * i1;
    g.prepare();
    for (int i = 1; i <= DIM; ++i) g(i) = (a * g1(i) + b * g2(i) + 27.0 * g3(i)) / 27.0;
  }

  CString description() const override { return "Principal Tensor"; }
  CString item_label(int item) const override {
    return item >= 1 && item <= 3 ? zk_princ_detail::numbered_label("p", item) : CString("None");
  }

 protected:
  // Flag 0 raises error 303 "val"; any other flag yields the shared zero (not to be
  // written to).
  double& report_assert(int flag) {
    if (flag == 0) zk_princ_detail::raise_missing_value(zk_princ_detail::kReferenceLine);
    shared_zero = 0.0;
    return shared_zero;
  }
  double report_assert(int flag) const {
    if (flag == 0) zk_princ_detail::raise_missing_value(zk_princ_detail::kValueLine);
    return 0.0;
  }

 private:
  double v1() const { return (*this)(1); }
  double v2() const { return DIM >= 2 ? (*this)(2) : 0.0; }
  double v3() const { return DIM >= 3 ? (*this)(3) : 0.0; }
  void prepare() {
    if (number_of_rows != DIM) RCV::resize(DIM);
  }

  static inline double shared_zero = 0.0;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int DIM>), (ZKPrincTensorV<DIM>), ZKPrincTensorV, RCVD, 1,
                             "ZKPrincTensorV<DIM>::classZKPrincTensorV")

// The class body shared by the three families: record, factory, constructors, assignments.
#define ZK_PRINC_FAMILY_BODY(Family, Base)                                                          \
 protected:                                                                                          \
  static CRuntimeClass* _GetBaseClass();                                                             \
                                                                                                     \
 public:                                                                                             \
  static CRuntimeClass class##Family;                                                                \
  static CRuntimeClass* GetThisClass() { return &class##Family; }                                    \
  CRuntimeClass* GetRuntimeClass() const override { return &class##Family; }                         \
  static CObject* CreateObject() { return new (std::nothrow) Family; }                              \
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) Family(src); }  \
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &Family::copy_constructor; } \
  Family() = default;                                                                                \
  Family(const Family& src) = default;                                                               \
  explicit Family(const ZKObject& src) : Base(src) {}                                                \
  ~Family() override = default;                                                                      \
  using Base::operator=;                                                                             \
  Family& operator=(const Family& src) = default;                                                    \
  Family& operator=(const RM& m) {                                                                   \
    Base::operator=(m);                                                                              \
    return *this;                                                                                    \
  }

template <int DIM>
class PSig : public ZKPrincTensorV<DIM> {
  ZK_PRINC_FAMILY_BODY(PSig, ZKPrincTensorV<DIM>)

  CString description() const override { return "Principal Stress"; }
  CString item_label(int item) const override {
    return item >= 1 && item <= 3 ? zk_princ_detail::numbered_label("P_", item) : CString("None");
  }
  CString item_units(int) const override { return zk_tensor_model_stress_unit(); }
};

template <int DIM>
class PEps : public ZKPrincTensorV<DIM> {
  ZK_PRINC_FAMILY_BODY(PEps, ZKPrincTensorV<DIM>)

  CString description() const override { return "Principal Strain"; }
  CString item_label(int item) const override {
    return item >= 1 && item <= 3 ? zk_princ_detail::numbered_label("E_", item) : CString("None");
  }
};

template <int DIM>
class PFEps : public PEps<DIM> {
  ZK_PRINC_FAMILY_BODY(PFEps, PEps<DIM>)

  CString description() const override { return "Principal Fracturing Strain"; }
  CString item_label(int item) const override {
    return item >= 1 && item <= DIM ? zk_princ_detail::numbered_label("E_f_", item) : CString("None");
  }
};

#undef ZK_PRINC_FAMILY_BODY

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int DIM>), (PSig<DIM>), PSig, (ZKPrincTensorV<DIM>), 1,
                             "PSig<DIM>::classPSig")
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int DIM>), (PEps<DIM>), PEps, (ZKPrincTensorV<DIM>), 1,
                             "PEps<DIM>::classPEps")
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int DIM>), (PFEps<DIM>), PFEps, (PEps<DIM>), 1, "PFEps<DIM>::classPFEps")

// Widening (fewer source values): the target takes the source values first and 0 in the
// rest, flags 0 at the copied and 1 at the added positions, then both are sorted
// descending together. Narrowing: the source values whose flag is 0 fill the target in
// source order; target positions left over keep their content.
void conversion_from_to(const PSig<1>& from, PSig<2>& to, AB_UM<unsigned int, unsigned int>& flags);
void conversion_from_to(const PSig<1>& from, PSig<3>& to, AB_UM<unsigned int, unsigned int>& flags);
void conversion_from_to(const PSig<2>& from, PSig<3>& to, AB_UM<unsigned int, unsigned int>& flags);
void conversion_from_to(const PSig<2>& from, PSig<1>& to, AB_UM<unsigned int, unsigned int>& flags);
void conversion_from_to(const PSig<3>& from, PSig<1>& to, AB_UM<unsigned int, unsigned int>& flags);
void conversion_from_to(const PSig<3>& from, PSig<2>& to, AB_UM<unsigned int, unsigned int>& flags);

// The instances live in the model core library.
extern template class ZKPrincTensorV<1>;
extern template class ZKPrincTensorV<2>;
extern template class ZKPrincTensorV<3>;
extern template class PSig<1>;
extern template class PSig<2>;
extern template class PSig<3>;
extern template class PEps<1>;
extern template class PEps<2>;
extern template class PEps<3>;
extern template class PFEps<1>;
extern template class PFEps<2>;
extern template class PFEps<3>;
