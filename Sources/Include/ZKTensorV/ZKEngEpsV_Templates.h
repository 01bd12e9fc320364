// Strain vectors of the material models: EEps<NDIAG,NOFFD> keeps the normal strains
// (eps_11, eps_22, eps_33, as many as NDIAG) and then the ENGINEERING shears
// (gamma_12, then gamma_23, then gamma_13, as many as NOFFD; gamma_ij = 2 eps_ij). The
// engineering convention sets them apart from the tensor vectors, so they carry their
// own transformation, invariants and principal values.
//
//   EEps1D  = EEps<1,0>   eps_11
//   EEpsPSS = EEps<2,1>   eps_11 eps_22 gamma_12          (plane stress)
//   EEpsPST = EEps<3,1>   eps_11 eps_22 eps_33 gamma_12   (plane strain)
//   AEEps   : EEpsPST     eps_rr eps_zz eps_tt gamma_rz   (axisymmetric, own record)
//   EEps3D  = EEps<3,3>   eps_11 eps_22 eps_33 gamma_12 gamma_23 gamma_13
//   SEEps<n,m,1> plastic, SEEps<n,m,0> fracturing strains; SAEEps<k> their axisymmetric form.
//
// The named classes have no class record of their own: they create, copy and archive as
// their template instance. A component an instance lacks raises assertion error 303 "val".
#pragma once

#include <cmath>
#include <new>

#include "ClassLib/ClassLib.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKTensorV/ZKPolarDecomposition.h"
#include "ZKTensorV/ZKSymComponentVector.h"
#include "ZKTensorV/ZKTensorModelInfo.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace zk_eps_detail {

inline constexpr double kOneThird = 0.3333333333333333;
inline constexpr double kTwoThirds = 0.6666666666666666;
inline constexpr double kAngleTolerance = 2.220446049250313e-13;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kHalfPi = 1.5707963267948966;
// Per-thread scratch slot of the 3D eigenproblem.
inline constexpr int kEigenSlot = 305;

inline constexpr int kPairI[6] = {1, 2, 3, 1, 2, 1};
inline constexpr int kPairJ[6] = {1, 2, 3, 2, 3, 3};

template <int NDIAG, int NOFFD>
constexpr bool supported() {
  return (NDIAG == 1 && NOFFD == 0) || (NDIAG == 2 && NOFFD == 1) || (NDIAG == 3 && NOFFD == 1) ||
         (NDIAG == 3 && NOFFD == 3);
}

// Assertion error 303 of a missing component, with the lines of the reference and value
// accessors.
struct StrainOrigin {
  static constexpr int kReferenceLine = 120;
  static constexpr int kValueLine = 125;
  [[noreturn]] static void raise_missing_component(int line) {
    throw zk_make_exception<ZKException>(line, "Include/ZKTensorV/ZKEngEpsV_Templates", __TIMESTAMP__,
                                         "ZKUtils_MFC", 303, "val");
  }
};

}  // namespace zk_eps_detail

template <int NDIAG, int NOFFD>
class EEps : public ZKSymComponentVector<NDIAG, NOFFD, zk_eps_detail::StrainOrigin> {
  static_assert(zk_eps_detail::supported<NDIAG, NOFFD>(), "EEps exists as <1,0>, <2,1>, <3,1> and <3,3> only");
  using Storage = ZKSymComponentVector<NDIAG, NOFFD, zk_eps_detail::StrainOrigin>;

 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  using Storage::number_of_components, Storage::pos_11, Storage::pos_22, Storage::pos_33, Storage::pos_12,
      Storage::pos_23, Storage::pos_13;
  using Storage::report_assert;

  static CRuntimeClass classEEps;
  static CRuntimeClass* GetThisClass() { return &classEEps; }
  CRuntimeClass* GetRuntimeClass() const override { return &classEEps; }
  static CObject* CreateObject() { return new (std::nothrow) EEps; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) EEps(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &EEps::copy_constructor; }

  EEps() = default;
  EEps(const EEps& src) = default;
  // src must be an RCVD-based vector (std::bad_cast otherwise); its length is taken.
  explicit EEps(const ZKObject& src) : Storage(src) {}
  ~EEps() override = default;

  using Storage::operator=;
  EEps& operator=(const EEps& src) = default;
  EEps& operator=(const RM& m) {
    this->assign_column(m);
    return *this;
  }

  // Stored components; the shears are the engineering shears.
  double& g11() { return this->template component<pos_11>(); }
  double& g22() { return this->template component<pos_22>(); }
  double& g33() { return this->template component<pos_33>(); }
  double& g12() { return this->template component<pos_12>(); }
  double& g23() { return this->template component<pos_23>(); }
  double& g13() { return this->template component<pos_13>(); }
  double g11() const { return this->template component<pos_11>(); }
  double g22() const { return this->template component<pos_22>(); }
  double g33() const { return this->template component<pos_33>(); }
  double g12() const { return this->template component<pos_12>(); }
  double g23() const { return this->template component<pos_23>(); }
  double g13() const { return this->template component<pos_13>(); }

  // The determinant of the strain tensor (shears halved).
  double I3() const
    requires(NDIAG == 3)
  {
    if constexpr (NOFFD == 3)
      return v11() * v22() * v33() + v12() * v23() * v13() / 4.0 - v11() * v23() * v23() / 4.0 -
             v22() * v13() * v13() / 4.0 - v33() * v12() * v12() / 4.0;
    else
      return v33() * (v11() * v22() - v12() * v12() / 4.0);
  }
  // The cofactors of the strain tensor, shear entries doubled (engineering storage).
  void grad_I3(EEps& g) const
    requires(NDIAG == 3)
  {
    g.prepare();
    if constexpr (NOFFD == 3) {
      g(1) = v22() * v33() - v23() * v23() / 4.0;
      g(2) = v11() * v33() - v13() * v13() / 4.0;
      g(3) = v11() * v22() - v12() * v12() / 4.0;
      g(4) = v13() * v23() / 2.0 - v12() * v33();
      g(5) = v12() * v13() / 2.0 - v11() * v23();
      g(6) = v12() * v23() / 2.0 - v22() * v13();
    } else {
      g(1) = v22() * v33();
      g(2) = v11() * v33();
      g(3) = v11() * v22() - v12() * v12() / 4.0;
      g(4) = -v12() * v33();
    }
  }
  // The strain deviator in engineering storage (shears copied).
  void grad_J2(EEps& g) const {
    g.prepare();
    const double third = zk_eps_detail::kOneThird;
    if constexpr (NDIAG == 1) {
      g(1) = zk_eps_detail::kTwoThirds * v11();
    } else if constexpr (NDIAG == 2) {
      g(1) = (2.0 * v11() - v22()) * third;
      g(2) = (2.0 * v22() - v11()) * third;
      g(3) = v12();
    } else {
      g(1) = (2.0 * v11() - v22() - v33()) * third;
      g(2) = (2.0 * v22() - v11() - v33()) * third;
      g(3) = (2.0 * v33() - v11() - v22()) * third;
      g(4) = v12();
      if constexpr (NOFFD == 3) {
        g(5) = v23();
        g(6) = v13();
      }
    }
  }

  // R (sized by the caller) such that R times the strain vector of eps is the strain
  // vector of T eps T^T; only the leading NDIAG x NDIAG block of T is read.
  static void build_transformation(const RM& T, RM& R);

  // Principal strains (NDIAG values) and directions (columns); thread selects the scratch
  // storage of the 3D instance (below 1: the calling thread). Returns 0.0.
  virtual double princ_vectors_values(RM& vectors, RCV& values, int thread) const;

  // ZKData slots.
  CString description() const override { return "Engineering Strain"; }
  CString item_label(int item) const override { return label_of(item, "eps_", "gamma_"); }

 protected:
  // The label with the given prefixes; only <1,0> and <3,3> have an axisymmetric list.
  CString label_of(int item, const char* normal_prefix, const char* shear_prefix) const {
    if (item < 1 || item > number_of_components) return "None";
    constexpr bool has_axisymmetric_list = NOFFD == 0 || NOFFD == 3;
    const bool axisymmetric = has_axisymmetric_list && zk_tensor_model_is_axisymmetric();
    return zk_tensor_detail::component_label(normal_prefix, shear_prefix, NDIAG, NOFFD, axisymmetric, item);
  }

 private:
  using Storage::prepare, Storage::v11, Storage::v22, Storage::v33, Storage::v12, Storage::v23, Storage::v13;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int NDIAG, int NOFFD>), (EEps<NDIAG, NOFFD>), EEps, RCVD, 1,
                             "EEps<NDIAG,NOFFD>::classEEps")

template <int NDIAG, int NOFFD>
void EEps<NDIAG, NOFFD>::build_transformation(const RM& T, RM& R) {
  if constexpr (NDIAG == 1) {
    R(1, 1) = T(1, 1);  // the factor itself, not its square
  } else {
    auto pair_of = [](int position, int& i, int& j) {
      const int generic = position <= NDIAG ? position : 3 + (position - NDIAG);
      i = zk_eps_detail::kPairI[generic - 1];
      j = zk_eps_detail::kPairJ[generic - 1];
    };
    for (int r = 1; r <= number_of_components; ++r) {
      int i, j;
      pair_of(r, i, j);
      for (int c = 1; c <= number_of_components; ++c) {
        int k, l;
        pair_of(c, k, l);
        if (i == j)
          R(r, c) = k == l ? T(i, k) * T(i, k) : T(i, k) * T(i, l);
        else
          R(r, c) = k == l ? 2.0 * T(i, k) * T(j, k) : T(i, k) * T(j, l) + T(i, l) * T(j, k);
      }
    }
  }
}

template <int NDIAG, int NOFFD>
double EEps<NDIAG, NOFFD>::princ_vectors_values(RM& vectors, RCV& values, int thread) const {
  using namespace zk_eps_detail;
  if constexpr (NDIAG == 1) {
    (void)thread;
    values(1) = v11();
    vectors(1, 1) = 1.0;
    return 0.0;
  } else if constexpr (NOFFD == 1) {
    (void)thread;
    const double d = v11() - v22();
    const double g = v12();
    double theta;
    // The plane-strain form takes the one-argument arctangent of the quotient, so its
    // first direction may point the other way.
    const bool steep = NDIAG == 2 ? std::fabs(d) >= kAngleTolerance * std::fabs(g)
                                  : d != 0.0 && std::fabs(d) >= kAngleTolerance * std::fabs(g);
    if (steep)
      theta = NDIAG == 2 ? std::atan2(g, d) / 2.0 : std::atan(g / d) / 2.0;
    else if (std::fabs(g) >= kAngleTolerance)
      theta = kQuarterPi;
    else
      theta = 0.0;
    const double c = std::cos(theta), s = std::sin(theta);
    double e1 = c * c * v11() + s * s * v22() + s * c * g;
    double e2 = s * s * v11() + c * c * v22() - s * c * g;
    if (!(e1 >= e2)) {
      const double t = e1;
      e1 = e2;
      e2 = t;
      theta += kHalfPi;
    }
    values(1) = e1;
    values(2) = e2;
    vectors(1, 1) = std::cos(theta);
    vectors(2, 1) = std::sin(theta);
    vectors(1, 2) = std::cos(theta + kHalfPi);
    vectors(2, 2) = std::sin(theta + kHalfPi);
    if constexpr (NDIAG == 3) {
      values(3) = v33();
      vectors(3, 1) = vectors(3, 2) = 0.0;
      vectors(1, 3) = vectors(2, 3) = 0.0;
      vectors(3, 3) = 1.0;
      order_princ_values(vectors, values);
    }
    return 0.0;
  } else {
    RM& A = *ZKTLSGlobalObjectPtr<RM>::get(kEigenSlot, thread);
    A.resize_copy(3, 3);
    A(1, 1) = v11();
    A(2, 2) = v22();
    A(3, 3) = v33();
    A(1, 2) = A(2, 1) = v12() / 2.0;
    A(2, 3) = A(3, 2) = v23() / 2.0;
    A(1, 3) = A(3, 1) = v13() / 2.0;
    const double result = solve_symmetric_eigensystem(A, values, vectors, 1);
    order_princ_values(vectors, values);
    return result;
  }
}

class EEps1D : public EEps<1, 0> {
 public:
  EEps1D() = default;
  EEps1D(const EEps1D& src) = default;
  explicit EEps1D(const ZKObject& src) : EEps<1, 0>(src) {}
  ~EEps1D() override = default;
  using EEps<1, 0>::operator=;
  EEps1D& operator=(const EEps1D& src) = default;
};

class EEpsPSS : public EEps<2, 1> {
 public:
  EEpsPSS() = default;
  EEpsPSS(const EEpsPSS& src) = default;
  explicit EEpsPSS(const ZKObject& src) : EEps<2, 1>(src) {}
  ~EEpsPSS() override = default;
  using EEps<2, 1>::operator=;
  EEpsPSS& operator=(const EEpsPSS& src) = default;
};

class EEpsPST : public EEps<3, 1> {
 public:
  EEpsPST() = default;
  EEpsPST(const EEpsPST& src) = default;
  explicit EEpsPST(const ZKObject& src) : EEps<3, 1>(src) {}
  ~EEpsPST() override = default;
  using EEps<3, 1>::operator=;
  EEpsPST& operator=(const EEpsPST& src) = default;
};

class EEps3D : public EEps<3, 3> {
 public:
  explicit EEps3D(int = 0) {}  // the argument is ignored
  EEps3D(const EEps3D& src) = default;
  explicit EEps3D(const ZKObject& src) : EEps<3, 3>(src) {}
  ~EEps3D() override = default;
  using EEps<3, 3>::operator=;
  EEps3D& operator=(const EEps3D& src) = default;
};

// Axisymmetric strain: axes r (radial), z (axial), t (hoop).
class AEEps : public EEpsPST {
  DECLARE_DYNCREATE(AEEps)

 public:
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) AEEps(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &AEEps::copy_constructor; }

  AEEps() = default;
  AEEps(const AEEps& src) = default;
  explicit AEEps(const ZKObject& src) : EEpsPST(src) {}
  ~AEEps() override = default;
  using EEpsPST::operator=;
  AEEps& operator=(const AEEps& src) = default;

  CString item_label(int item) const override {
    return zk_tensor_detail::component_label("eps_", "gamma_", 3, 1, true, item);
  }
};

// Special strains: TYPE 1 plastic, TYPE 0 fracturing.
template <int NDIAG, int NOFFD, int TYPE>
class SEEps : public EEps<NDIAG, NOFFD> {
 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  static CRuntimeClass classSEEps;
  static CRuntimeClass* GetThisClass() { return &classSEEps; }
  CRuntimeClass* GetRuntimeClass() const override { return &classSEEps; }
  static CObject* CreateObject() { return new (std::nothrow) SEEps; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) SEEps(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &SEEps::copy_constructor; }

  SEEps() = default;
  SEEps(const SEEps& src) = default;
  explicit SEEps(const ZKObject& src) : EEps<NDIAG, NOFFD>(src) {}
  ~SEEps() override = default;
  using EEps<NDIAG, NOFFD>::operator=;
  SEEps& operator=(const SEEps& src) = default;

  CString description() const override { return TYPE == 1 ? "Plastic Strain" : "Fracturing Strain"; }
  CString item_label(int item) const override {
    return this->label_of(item, TYPE == 1 ? "eps_p_" : "eps_f_", TYPE == 1 ? "gamma_p_" : "gamma_f_");
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int NDIAG, int NOFFD, int TYPE>), (SEEps<NDIAG, NOFFD, TYPE>), SEEps,
                             (EEps<NDIAG, NOFFD>), 1, "SEEps<NDIAG,NOFFD,TYPE>::classSEEps")

// Special axisymmetric strains.
template <int TYPE>
class SAEEps : public SEEps<3, 1, TYPE> {
 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  static CRuntimeClass classSAEEps;
  static CRuntimeClass* GetThisClass() { return &classSAEEps; }
  CRuntimeClass* GetRuntimeClass() const override { return &classSAEEps; }
  static CObject* CreateObject() { return new (std::nothrow) SAEEps; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) SAEEps(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &SAEEps::copy_constructor; }

  SAEEps() = default;
  SAEEps(const SAEEps& src) = default;
  explicit SAEEps(const ZKObject& src) : SEEps<3, 1, TYPE>(src) {}
  ~SAEEps() override = default;
  using SEEps<3, 1, TYPE>::operator=;
  SAEEps& operator=(const SAEEps& src) = default;

  CString description() const override { return "Special Engineering Strain"; }
  CString item_label(int item) const override {
    return zk_tensor_detail::component_label(TYPE == 1 ? "eps_p_" : "eps_f_", TYPE == 1 ? "gamma_p_" : "gamma_f_", 3,
                                             1, true, item);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int TYPE>), (SAEEps<TYPE>), SAEEps, (SEEps<3, 1, TYPE>), 1,
                             "SAEEps<TYPE>::classSAEEps")

// The instances live in the model core library.
extern template class EEps<1, 0>;
extern template class EEps<2, 1>;
extern template class EEps<3, 1>;
extern template class EEps<3, 3>;
extern template class SEEps<1, 0, 1>;
extern template class SEEps<2, 1, 1>;
extern template class SEEps<3, 1, 1>;
extern template class SEEps<3, 3, 1>;
extern template class SEEps<1, 0, 0>;
extern template class SEEps<2, 1, 0>;
extern template class SEEps<3, 1, 0>;
extern template class SEEps<3, 3, 0>;
extern template class SAEEps<1>;
extern template class SAEEps<0>;
