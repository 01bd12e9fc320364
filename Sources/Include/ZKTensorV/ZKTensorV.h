// ZKTensorV<NDIAG,NOFFD>: a symmetric second-order tensor kept as the column vector of
// its independent components, normal components first (t11, t22, t33, as many as
// NDIAG), then the shears (t12, then t23, then t13, as many as NOFFD). Shears are tensor
// components (t12 is the (1,2) entry, not twice it). Components an instance lacks count
// as zero in every formula; reaching one through its accessor raises assertion error 303
// "val".
//
// Instances (exported by the model core; the stress vectors derive from them):
//   ZKTensorV<1,0> t11                      one-dimensional
//   ZKTensorV<2,1> t11 t22 t12              plane stress
//   ZKTensorV<3,1> t11 t22 t33 t12          plane strain, axisymmetry
//   ZKTensorV<3,3> t11 t22 t33 t12 t23 t13  three-dimensional
// Each instance has a class record of its own (schema 1, base RCVD) and adds nothing to
// RCVD's archive form. grad_J3 and the 3D principal values use per-thread scratch
// objects, so tensors may be used on all threads of an element loop at once.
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
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace zk_tensor_detail {

inline constexpr double kOneThird = 0.3333333333333333;
inline constexpr double kTwoThirds = 0.6666666666666666;
inline constexpr double kTwoTwentySevenths = 0.07407407407407407;
inline constexpr double kAngleTolerance = 2.220446049250313e-13;
inline constexpr double kQuarterPi = 0.7853981633974483;
inline constexpr double kHalfPi = 1.5707963267948966;

// Per-thread scratch slots: 295 for the 3D eigenproblem, three per instance for grad_J3.
inline constexpr int kEigenSlot = 295;
inline constexpr int kGradJ3FirstSlot = 306;  // 306-317, three per instance

// Axis pairs of the generic components xx, yy, zz, xy, yz, xz.
inline constexpr int kPairI[6] = {1, 2, 3, 1, 2, 1};
inline constexpr int kPairJ[6] = {1, 2, 3, 2, 3, 3};

// The index (0-3) of a supported instance.
template <int NDIAG, int NOFFD>
constexpr int instance_index() {
  static_assert((NDIAG == 1 && NOFFD == 0) || (NDIAG == 2 && NOFFD == 1) || (NDIAG == 3 && NOFFD == 1) ||
                    (NDIAG == 3 && NOFFD == 3),
                "ZKTensorV exists as <1,0>, <2,1>, <3,1> and <3,3> only");
  return NDIAG == 1 ? 0 : NDIAG == 2 ? 1 : NOFFD == 1 ? 2 : 3;
}

// Assertion error 303 of a missing component, raised under the tensor header's name
// with the lines of its reference and value accessors.
struct TensorOrigin {
  static constexpr int kReferenceLine = 151;
  static constexpr int kValueLine = 154;
  [[noreturn]] static void raise_missing_component(int line) {
    throw zk_make_exception<ZKException>(line, "Include/ZKTensorV/ZKTensorV", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                         "val");
  }
};

}  // namespace zk_tensor_detail

template <int NDIAG, int NOFFD>
class ZKTensorV : public ZKSymComponentVector<NDIAG, NOFFD, zk_tensor_detail::TensorOrigin> {
  using Storage = ZKSymComponentVector<NDIAG, NOFFD, zk_tensor_detail::TensorOrigin>;

 protected:
  static CRuntimeClass* _GetBaseClass();

 public:
  using Storage::number_of_components, Storage::pos_11, Storage::pos_22, Storage::pos_33, Storage::pos_12,
      Storage::pos_23, Storage::pos_13;
  using Storage::report_assert;

  static CRuntimeClass classZKTensorV;
  static CRuntimeClass* GetThisClass() { return &classZKTensorV; }
  CRuntimeClass* GetRuntimeClass() const override { return &classZKTensorV; }
  static CObject* CreateObject() { return new (std::nothrow) ZKTensorV; }
  static ZKObject* copy_constructor(const ZKObject& src) { return new (std::nothrow) ZKTensorV(src); }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &ZKTensorV::copy_constructor; }

  // The zero tensor.
  ZKTensorV() { (void)zk_tensor_detail::instance_index<NDIAG, NOFFD>(); }
  ZKTensorV(const ZKTensorV& src) = default;
  // src must be an RCVD-based vector (std::bad_cast otherwise); its length is taken.
  explicit ZKTensorV(const ZKObject& src) : Storage(src) {}
  ~ZKTensorV() override = default;

  using Storage::operator=;
  ZKTensorV& operator=(const ZKTensorV& src) = default;
  ZKTensorV& operator=(const RM& m) {
    this->assign_column(m);
    return *this;
  }

  // Component accessors; a missing component raises error 303 "val".
  double& t11() { return this->template component<pos_11>(); }
  double& t22() { return this->template component<pos_22>(); }
  double& t33() { return this->template component<pos_33>(); }
  double& t12() { return this->template component<pos_12>(); }
  double& t23() { return this->template component<pos_23>(); }
  double& t13() { return this->template component<pos_13>(); }
  double t11() const { return this->template component<pos_11>(); }
  double t22() const { return this->template component<pos_22>(); }
  double t33() const { return this->template component<pos_33>(); }
  double t12() const { return this->template component<pos_12>(); }
  double t23() const { return this->template component<pos_23>(); }
  double t13() const { return this->template component<pos_13>(); }

  // Invariants.
  double I1() const { return v11() + v22() + v33(); }
  double I2() const {
    return v11() * v22() + v22() * v33() + v33() * v11() - v12() * v12() - v23() * v23() - v13() * v13();
  }
  double I3() const {
    return v11() * v22() * v33() + 2.0 * v12() * v23() * v13() - v11() * v23() * v23() - v22() * v13() * v13() -
           v33() * v12() * v12();
  }
  double J1() const { return 0.0; }
  // Not above 0 (cancellation of a hydrostatic tensor) is answered as 0.
  double J2() const {
    const double i1 = I1();
    const double j2 = (i1 * i1 - 3.0 * I2()) * zk_tensor_detail::kOneThird;
    return j2 > 0.0 ? j2 : 0.0;
  }
  double J3() const {
    const double i1 = I1();
    return zk_tensor_detail::kTwoTwentySevenths * i1 * i1 * i1 - i1 * I2() * zk_tensor_detail::kOneThird + I3();
  }

  // Gradients with respect to the stored components (a stored shear stands for both
  // symmetric entries); g must be another tensor than this one.
  void grad_I1(ZKTensorV& g) const {
    g.prepare();
    set_components(g, 1.0, 1.0, 1.0, 0.0, 0.0, 0.0);
  }
  // Of one half of the sum of the squares of all nine entries.
  void grad_I2(ZKTensorV& g) const {
    g.prepare();
    set_components(g, v11(), v22(), v33(), 2.0 * v12(), 2.0 * v23(), 2.0 * v13());
  }
  void grad_I3(ZKTensorV& g) const {
    g.prepare();
    set_components(g, v22() * v33() - v23() * v23(), v11() * v33() - v13() * v13(), v11() * v22() - v12() * v12(),
                   2.0 * (v23() * v13() - v33() * v12()), 2.0 * (v12() * v13() - v11() * v23()),
                   2.0 * (v12() * v23() - v22() * v13()));
  }
  void grad_J1(ZKTensorV& g) const {
    g.prepare();
    g.RCV::zero();
  }
  void grad_J2(ZKTensorV& g) const {
    g.prepare();
    const double third = zk_tensor_detail::kOneThird;
    if constexpr (NDIAG == 1) {
      set_components(g, zk_tensor_detail::kTwoThirds * v11(), 0.0, 0.0, 0.0, 0.0, 0.0);
    } else {
      set_components(g, (2.0 * v11() - v22() - v33()) * third, (2.0 * v22() - v11() - v33()) * third,
                     (2.0 * v33() - v11() - v22()) * third, 2.0 * v12(), 2.0 * v23(), 2.0 * v13());
    }
  }
  // g = ((-3 I1^2 - 9 I2) grad_I1 + 9 I1 grad_I2 + 27 grad_I3) / 27, with three scratch
  // tensors of the calling thread.
  void grad_J3(ZKTensorV& g) const;

  // Q (sized by the caller) such that Q times the components of S are those of T S T^T;
  // only the leading NDIAG x NDIAG block of T is read.
  void build_transformation(const RM& T, RM& Q) const;
  // The tensor from the first column of v, in the layout its row count implies.
  ZKTensorV& convert_from(const RM& v);
  // The tensor as a full symmetric matrix; M grows to NDIAG x NDIAG when smaller.
  ZKTensorV& convert_to(RM& M);
  // Principal values (descending) and unit directions (columns); sized by the caller.
  double princ_vectors_values(RM& vectors, RCV& values) const;
  // w = S v over the instance's axes; w sized by the caller, another object than v.
  void times_vector(const RM& v, RM& w) const;

  // ZKData slots.
  CString description() const override { return "Tensor"; }
  CString item_label(int item) const override;
  unsigned int data_format() const override { return 3; }

 private:
  using Storage::prepare, Storage::v11, Storage::v22, Storage::v33, Storage::v12, Storage::v23, Storage::v13;
  // Writes the components the instance has, from the six generic values.
  static void set_components(ZKTensorV& g, double g11, double g22, double g33, double g12, double g23, double g13) {
    g(pos_11) = g11;
    if constexpr (pos_22 > 0) g(pos_22) = g22;
    if constexpr (pos_33 > 0) g(pos_33) = g33;
    if constexpr (pos_12 > 0) g(pos_12) = g12;
    if constexpr (pos_23 > 0) g(pos_23) = g23;
    if constexpr (pos_13 > 0) g(pos_13) = g13;
    (void)g22, (void)g33, (void)g12, (void)g23, (void)g13;
  }
  // The (1,2)-plane angle and values of steps 1-3 of the planar principal values.
  void planar_principal_values(double& theta, double& e1, double& e2) const;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int NDIAG, int NOFFD>), (ZKTensorV<NDIAG, NOFFD>), ZKTensorV, RCVD, 1,
                             "ZKTensorV<NDIAG,NOFFD>::classZKTensorV")

// ---------------------------------------------------------------------------------

template <int NDIAG, int NOFFD>
void ZKTensorV<NDIAG, NOFFD>::grad_J3(ZKTensorV& g) const {
  const int slot = zk_tensor_detail::kGradJ3FirstSlot + 3 * zk_tensor_detail::instance_index<NDIAG, NOFFD>();
  ZKTensorV& g1 = *ZKTLSGlobalObjectPtr<ZKTensorV>::get(slot, 0);
  ZKTensorV& g2 = *ZKTLSGlobalObjectPtr<ZKTensorV>::get(slot + 1, 0);
  ZKTensorV& g3 = *ZKTLSGlobalObjectPtr<ZKTensorV>::get(slot + 2, 0);
  grad_I1(g1);
  grad_I2(g2);
  grad_I3(g3);
  const double i1 = I1();
  const double a = -3.0 * i1 * i1 - 9.0 * I2();
  const double b = 9.0 * i1;
  g.prepare();
  for (int k = 1; k <= number_of_components; ++k) g(k) = (a * g1(k) + b * g2(k) + 27.0 * g3(k)) / 27.0;
}

template <int NDIAG, int NOFFD>
void ZKTensorV<NDIAG, NOFFD>::build_transformation(const RM& T, RM& Q) const {
  if constexpr (NDIAG == 1) {
    Q(1, 1) = T(1, 1);  // the factor itself, not its square
  } else {
    // Axis pairs of the storage positions.
    auto pair_of = [](int position, int& i, int& j) {
      const int generic = position <= NDIAG ? position : 3 + (position - NDIAG);
      i = zk_tensor_detail::kPairI[generic - 1];
      j = zk_tensor_detail::kPairJ[generic - 1];
    };
    for (int k = 1; k <= number_of_components; ++k) {
      int ik, jk;
      pair_of(k, ik, jk);
      for (int l = 1; l <= number_of_components; ++l) {
        int a, b;
        pair_of(l, a, b);
        Q(k, l) = a == b ? T(ik, a) * T(jk, a) : T(ik, a) * T(jk, b) + T(ik, b) * T(jk, a);
      }
    }
  }
}

template <int NDIAG, int NOFFD>
ZKTensorV<NDIAG, NOFFD>& ZKTensorV<NDIAG, NOFFD>::convert_from(const RM& v) {
  prepare();
  RCV::zero();
  const int r = v.rows();
  if (r == 0 || v.columns() < 1) return *this;
  const int p = r == 1 ? 1 : r <= 3 ? 2 : 3;
  const int normals = NDIAG < p ? NDIAG : p;
  for (int i = 1; i <= normals; ++i) (*this)(i) = v(i, 1);
  for (int k = 1; k <= NOFFD; ++k)
    if (r >= p + k) (*this)(NDIAG + k) = v(p + k, 1);
  return *this;
}

template <int NDIAG, int NOFFD>
ZKTensorV<NDIAG, NOFFD>& ZKTensorV<NDIAG, NOFFD>::convert_to(RM& M) {
  if (M.rows() < NDIAG || M.columns() < NDIAG) M.resize(NDIAG, NDIAG);
  M.zero();
  M(1, 1) = v11();
  if constexpr (pos_22 > 0) M(2, 2) = v22();
  if constexpr (pos_33 > 0) M(3, 3) = v33();
  if constexpr (pos_12 > 0) M(1, 2) = M(2, 1) = v12();
  if constexpr (pos_23 > 0) M(2, 3) = M(3, 2) = v23();
  if constexpr (pos_13 > 0) M(1, 3) = M(3, 1) = v13();
  return *this;
}

template <int NDIAG, int NOFFD>
void ZKTensorV<NDIAG, NOFFD>::planar_principal_values(double& theta, double& e1, double& e2) const {
  const double d = v11() - v22();
  const double g = 2.0 * v12();
  if (std::fabs(d) >= zk_tensor_detail::kAngleTolerance * std::fabs(g))
    theta = std::atan2(g, d) / 2.0;
  else if (std::fabs(v12()) >= zk_tensor_detail::kAngleTolerance)
    theta = zk_tensor_detail::kQuarterPi;
  else
    theta = 0.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  e1 = c * c * v11() + s * s * v22() + c * s * g;
  e2 = s * s * v11() + c * c * v22() - c * s * g;
  if (!(e1 >= e2)) {
    const double t = e1;
    e1 = e2;
    e2 = t;
    theta += zk_tensor_detail::kHalfPi;
  }
}

template <int NDIAG, int NOFFD>
double ZKTensorV<NDIAG, NOFFD>::princ_vectors_values(RM& vectors, RCV& values) const {
  if constexpr (NDIAG == 1) {
    values(1) = v11();
    vectors(1, 1) = 1.0;
    return 0.0;
  } else if constexpr (NDIAG == 2) {
    double theta, e1, e2;
    planar_principal_values(theta, e1, e2);
    values(1) = e1;
    values(2) = e2;
    vectors(1, 1) = std::cos(theta);
    vectors(2, 1) = std::sin(theta);
    vectors(1, 2) = std::cos(theta + zk_tensor_detail::kHalfPi);
    vectors(2, 2) = std::sin(theta + zk_tensor_detail::kHalfPi);
    return 0.0;
  } else if constexpr (NOFFD == 1) {
    double theta, e1, e2;
    planar_principal_values(theta, e1, e2);
    values(1) = e1;
    values(2) = e2;
    values(3) = v33();
    const double c1[3] = {std::cos(theta), std::sin(theta), 0.0};
    const double c2[3] = {std::cos(theta + zk_tensor_detail::kHalfPi), std::sin(theta + zk_tensor_detail::kHalfPi),
                          0.0};
    const double c3[3] = {0.0, 0.0, 1.0};
    for (int i = 1; i <= 3; ++i) {
      vectors(i, 1) = c1[i - 1];
      vectors(i, 2) = c2[i - 1];
      vectors(i, 3) = c3[i - 1];
    }
    order_princ_values(vectors, values);
    return 0.0;
  } else {
    RM& A = *ZKTLSGlobalObjectPtr<RM>::get(zk_tensor_detail::kEigenSlot, 0);
    A.resize_copy(3, 3);
    A(1, 1) = v11();
    A(2, 2) = v22();
    A(3, 3) = v33();
    A(1, 2) = A(2, 1) = v12();
    A(2, 3) = A(3, 2) = v23();
    A(1, 3) = A(3, 1) = v13();
    const double result = solve_symmetric_eigensystem(A, values, vectors, 1);
    order_princ_values(vectors, values);
    return result;
  }
}

template <int NDIAG, int NOFFD>
void ZKTensorV<NDIAG, NOFFD>::times_vector(const RM& v, RM& w) const {
  if constexpr (NDIAG == 1) {
    w(1, 1) = v11() * v(1, 1);
  } else {
    w(1, 1) = v11() * v(1, 1) + v12() * v(2, 1);
    w(2, 1) = v12() * v(1, 1) + v22() * v(2, 1);
    if constexpr (NDIAG == 3) {
      w(1, 1) += v13() * v(3, 1);
      w(2, 1) += v23() * v(3, 1);
      w(3, 1) = v13() * v(1, 1) + v23() * v(2, 1) + v33() * v(3, 1);
    }
  }
}

template <int NDIAG, int NOFFD>
CString ZKTensorV<NDIAG, NOFFD>::item_label(int item) const {
  static const char* const generic_labels[6] = {"t11", "t22", "t33", "t12", "t23", "t13"};
  if (item < 1 || item > number_of_components) return "None";
  const int generic = item <= NDIAG ? item : 3 + (item - NDIAG);
  return generic_labels[generic - 1];
}

// The four instances live in the model core library.
extern template class ZKTensorV<1, 0>;
extern template class ZKTensorV<2, 1>;
extern template class ZKTensorV<3, 1>;
extern template class ZKTensorV<3, 3>;
