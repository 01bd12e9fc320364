// Strain and stress vectors: engineering shears in the invariants, transformation and
// principal values, component access, labels in plane and axisymmetric models, stress
// units and class records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ModelFixture.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKSigV_Templates.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using zk_mat_test::is_assertion;
using zk_mat_test::raised_by;

// The constants are written out so that expected values don't come from the code under test. The
// cosine of the double nearest pi/2 is about 6.1e-17, not 0, and one check below compares it
// exactly.
const double kPi = 3.141592653589793;
const double kCosHalfPi = 6.123233995736766e-17;

// Copies a zero-based list into a default-made vector whose entries count from 1, so c[0] lands in
// t(1). The list must not be longer than the vector; with a shorter one the remaining entries keep
// their default values.
template <class T>
T vec(std::vector<double> c) {
  T t;
  for (int i = 1; i <= static_cast<int>(c.size()); ++i) t(i) = c[i - 1];
  return t;
}

// Determinant by expansion along the first row. For orthonormal columns it is +1 for a
// right-handed triad and -1 for a left-handed one, so it tests handedness even though the sign of
// a single direction is free.
double det3(const RM& v) {
  return v(1, 1) * (v(2, 2) * v(3, 3) - v(3, 2) * v(2, 3)) - v(1, 2) * (v(2, 1) * v(3, 3) - v(3, 1) * v(2, 3)) +
         v(1, 3) * (v(2, 1) * v(3, 2) - v(3, 1) * v(2, 2));
}

// A real model made the thread's current one, plane or axisymmetric.
class VectorLabelsTest : public FEModelTest {
 protected:
  std::unique_ptr<ZKFEModel> model;
  // The pointer that was current before the test. SetUp must read it before installing its own
  // model, or TearDown would have nothing to put back.
  ZKFEModel* saved = nullptr;
  void SetUp() override {
    saved = FE_Model_Ptr.get();
    model = model_with_switches({});
    FE_Model_Ptr.set(model.get());
  }
  // The model is destroyed while it is still the current one, and only then does the earlier
  // pointer return, so later tests don't see the destroyed model.
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(saved);
    FEModelTest::TearDown();
  }
  // Space type 4 stands for axisymmetric and 2 for plane. It changes the model in place, so a
  // label asked for afterwards follows the new setting without another model being installed.
  void axisymmetric(bool on) { model->space_type = on ? 4 : 2; }
};

// ---- strains ----

// Closed forms of the plane principal strains (the Part's cases): d = e11 - e22,
// g = gamma_12, angle atan2(g, d)/2 (pi/4 when |d| < tol |g|), swapped when e1 < e2.
struct PlaneCase {
  const char* name;
  double e11, e22, g12;
  // v1 and v2 are the expected values, larger first. The digits of c are row and column, and the
  // directions are columns: (c11, c21) belongs to v1 and (c12, c22) to v2.
  double v1, v2, c11, c21, c12, c22;
};
// In the zero case |d| < tol |g| reads 0 < 0 and is false, so the angle is atan2(0, 0)/2 = 0 and
// not pi/4. With equal normals 1, 1 and g = 0.2 the values are 1 +- 0.1, at pi/4 and 3 pi/4.
const PlaneCase kPlaneCases[] = {
    {"zero", 0, 0, 0, 0, 0, 1, 0, kCosHalfPi, 1},
    {"equal_normals_pi_over_4", 1, 1, 0.2, 1.1, 0.9, std::cos(kPi / 4), std::sin(kPi / 4), std::cos(3 * kPi / 4),
     std::sin(3 * kPi / 4)},
    // atan2(0, -2)/2 = pi/2: (3, 1) without a swap.
    {"larger_second_normal", 1, 3, 0, 3, 1, kCosHalfPi, 1, std::cos(kPi), std::sin(kPi)},
    // tensor [[0,1],[1,0]]: values +-1 at pi/4.
    {"pure_shear", 0, 0, 2, 1, -1, std::cos(kPi / 4), std::sin(kPi / 4), std::cos(3 * kPi / 4),
     std::sin(3 * kPi / 4)},
};

TEST(StrainVector, PlaneStressPrincipalValues) {
  for (const PlaneCase& c : kPlaneCases) {
    SCOPED_TRACE(c.name);
    EEpsPSS e = vec<EEpsPSS>({c.e11, c.e22, c.g12});
    RM v(2, 2);
    RCV p(2);
    EXPECT_EQ(e.princ_vectors_values(v, p, 0), 0.0);
    EXPECT_NEAR(p(1), c.v1, 1e-15);
    EXPECT_NEAR(p(2), c.v2, 1e-15);
    // The tolerance 1e-16 is finer than the spacing of doubles between 0.5 and 1 (about 1.1e-16),
    // so components of that size must agree to the last bit. Near zero it is loose: 0 and 6.1e-17
    // both pass, which is why the zero strain is compared exactly after the loop.
    EXPECT_NEAR(v(1, 1), c.c11, 1e-16);
    EXPECT_NEAR(v(2, 1), c.c21, 1e-16);
    EXPECT_NEAR(v(1, 2), c.c12, 1e-16);
    EXPECT_NEAR(v(2, 2), c.c22, 1e-16);
  }
  // The zero strain: exactly (1, 0) and (cos(pi/2), 1).
  RM v(2, 2);
  RCV p(2);
  EEpsPSS().princ_vectors_values(v, p, 0);
  EXPECT_EQ(v(1, 2), kCosHalfPi);
  EXPECT_EQ(v(1, 1), 1.0);
}

// Plane strain: the one-argument arctangent, then ordering with a right-handed triad.
// (1, 3, 2, 0): angle -0, swapped to pi/2; values (3, 2, 1), directions +-y, +-z, +-x.
// (3, 1, 0, 2): tensor [[3,1],[1,1]] gives 2 +- sqrt(2) and 0.
TEST(StrainVector, PlaneStrainPrincipalValuesAreOrdered) {
  struct Case {
    std::vector<double> e;
    double v1, v2, v3;
    // For (3, 1, 0, 2) the angle is atan(2 / (3 - 1))/2 = pi/8, hence the axis (cos(pi/8),
    // sin(pi/8), 0). The out-of-plane value 0 comes last because 2 - sqrt(2) = 0.586 is larger.
    std::vector<double> axis1;  // the direction of the first value, up to sign
  } cases[] = {
      {{1, 3, 2, 0}, 3, 2, 1, {0, 1, 0}},
      {{3, 1, 0, 2}, 2 + std::sqrt(2.0), 2 - std::sqrt(2.0), 0, {std::cos(kPi / 8), std::sin(kPi / 8), 0}},
      {{0, 0, 0, 0}, 0, 0, 0, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    EEpsPST e = vec<EEpsPST>(c.e);
    RM v(3, 3);
    RCV p(3);
    e.princ_vectors_values(v, p, 0);
    EXPECT_NEAR(p(1), c.v1, 1e-14);
    EXPECT_NEAR(p(2), c.v2, 1e-14);
    EXPECT_NEAR(p(3), c.v3, 1e-14);
    EXPECT_NEAR(det3(v), 1.0, 1e-14);
    // Projects the first column of v on the expected unit axis. A principal direction may point
    // either way, so only the size of the product is compared with 1; handedness is left to the
    // determinant above.
    const double dot = v(1, 1) * c.axis1[0] + v(2, 1) * c.axis1[1] + v(3, 1) * c.axis1[2];
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-14);
  }
}

// 3D: the tensor of (2, 2, 0, gamma_12 = 2) is [[2,1,0],[1,2,0],[0,0,0]] with values 3, 1, 0
// (shears halved before the eigen-solution); the zero strain gives the identity.
TEST(StrainVector, ThreeDimensionalPrincipalValuesHalveTheShears) {
  RM v(3, 3);
  RCV p(3);
  // Without the halving the in-plane block would be [[2,2],[2,2]] with values 4 and 0. The
  // direction of the value 3 is (1, 1, 0)/sqrt(2), so its first two components have size
  // sqrt(0.5), compared without their signs.
  vec<EEps3D>({2, 2, 0, 2, 0, 0}).princ_vectors_values(v, p, 0);
  EXPECT_NEAR(p(1), 3.0, 1e-14);
  EXPECT_NEAR(p(2), 1.0, 1e-14);
  EXPECT_NEAR(p(3), 0.0, 1e-14);
  EXPECT_NEAR(std::fabs(v(1, 1)), std::sqrt(0.5), 1e-14);
  EXPECT_NEAR(std::fabs(v(2, 1)), std::sqrt(0.5), 1e-14);
  EXPECT_NEAR(det3(v), 1.0, 1e-14);
  RM z(3, 3);
  RCV q(3);
  EEps3D().princ_vectors_values(z, q, 0);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(q(i), 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(z(i, j), i == j ? 1.0 : 0.0);
  }
  // In one dimension the single component is its own principal value, sign included, and the
  // direction matrix is just 1.
  EEps1D one = vec<EEps1D>({-4});
  RM w(1, 1);
  RCV r(1);
  one.princ_vectors_values(w, r, 0);
  EXPECT_EQ(r(1), -4.0);
  EXPECT_EQ(w(1, 1), 1.0);
}

// Hand values: (2,3,4, g 2,4,6) is the tensor [[2,1,3],[1,3,2],[3,2,4]] with det -3 and
// cofactors C11 8, C22 -1, C33 5, C12 2, C23 -1, C13 -7 (shear entries doubled); the
// deviator of its normals about the mean 3 is (-1, 0, 1). I3 of (1,2,3, g 2) = 3 (2 - 1).
TEST(StrainVector, InvariantsAndGradientsUseEngineeringShears) {
  // Components run 11, 22, 33, 12, 23, 13, so the shears 2, 4, 6 stand for the tensor entries 1,
  // 2, 3. The determinant is 2 (12 - 4) - 1 (4 - 6) + 3 (2 - 9) = -3.
  const EEps3D e = vec<EEps3D>({2, 3, 4, 2, 4, 6});
  EXPECT_DOUBLE_EQ(e.I3(), -3.0);
  EEps3D g;
  e.grad_I3(g);
  const double cof[6] = {8, -1, 5, 4, -2, -14};
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(g(i), cof[i - 1]) << i;
  // The same g is passed again while it still holds the gradient of I3, so the result has to
  // overwrite the entries and not add to them. The shear entries equal the engineering shears,
  // twice the tensor ones.
  e.grad_J2(g);
  const double dev[6] = {-1, 0, 1, 2, 4, 6};
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(g(i), dev[i - 1], 1e-15) << i;

  const EEpsPST pst = vec<EEpsPST>({1, 2, 3, 2});
  EXPECT_DOUBLE_EQ(pst.I3(), 3.0);
  EEpsPST gp;
  pst.grad_I3(gp);
  // e22 e33, e11 e33, e11 e22 - g^2/4, -g e33
  const double cp[4] = {6, 3, 1, -6};
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(gp(i), cp[i - 1]);
  pst.grad_J2(gp);
  EXPECT_NEAR(gp(1), -1.0, 1e-15);  // (2 - 2 - 3)/3
  EXPECT_NEAR(gp(3), 1.0, 1e-15);
  EXPECT_EQ(gp(4), 2.0);

  // The normal strain that plane stress doesn't store counts as zero in the mean: (2 + 3 + 0)/3 =
  // 5/3, which gives 1/3 and 4/3. The 1D case below works alike: 3 - 3/3 = 2.
  EEpsPSS pss = vec<EEpsPSS>({2, 3, 1}), gs;
  pss.grad_J2(gs);
  EXPECT_NEAR(gs(1), 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(gs(2), 4.0 / 3.0, 1e-15);
  EXPECT_EQ(gs(3), 1.0);
  EEps1D d1 = vec<EEps1D>({3}), g1;
  d1.grad_J2(g1);
  EXPECT_DOUBLE_EQ(g1(1), 2.0);
}

// R maps the strain vector of eps to that of T eps T^T; with the stress-form matrix Q of the
// tensor vectors R^T Q = I for rotations (about the 3-axis for plane strain).
TEST(StrainVector, TransformationIsConsistentWithStresses) {
  // Only the diagonal is set here, and further down only the nonzero entries of Tz; both depend on
  // a new matrix starting at zero.
  RM I(3, 3);
  for (int i = 1; i <= 3; ++i) I(i, i) = 1.0;
  RM R(6, 6);
  EEps3D::build_transformation(I, R);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(R(i, j), i == j ? 1.0 : 0.0);

  // A rotation about (1, 1, 1)/sqrt(3) by 0.7 (Rodrigues' formula).
  const double a = 0.7, c = std::cos(a), s = std::sin(a), t = 1 - c, n = 1 / std::sqrt(3.0);
  RM T(3, 3);
  T(1, 1) = T(2, 2) = T(3, 3) = c + t * n * n;
  T(1, 2) = t * n * n - s * n;
  T(2, 1) = t * n * n + s * n;
  T(1, 3) = t * n * n + s * n;
  T(3, 1) = t * n * n - s * n;
  T(2, 3) = t * n * n - s * n;
  T(3, 2) = t * n * n + s * n;
  const EEps3D e = vec<EEps3D>({1, -2, 0.5, 0.6, -0.4, 0.8});
  EEps3D::build_transformation(T, R);
  // The rotated tensor, entry by entry.
  RM E(3, 3);
  E(1, 1) = 1, E(2, 2) = -2, E(3, 3) = 0.5;
  // Half of the shears of e, placed by the component order: 0.6 is 12, -0.4 is 23 and 0.8 is 13.
  // Both triangles are filled because the double sum below reads the full tensor.
  E(1, 2) = E(2, 1) = 0.3, E(2, 3) = E(3, 2) = -0.2, E(1, 3) = E(3, 1) = 0.4;
  // Entry (i, j) of T E T^T summed directly, without the matrix R, so the expected values are
  // independent of build_transformation. The shears are doubled afterwards to return to
  // engineering form.
  auto rotated = [&](int i, int j) {
    double sum = 0;
    for (int k = 1; k <= 3; ++k)
      for (int l = 1; l <= 3; ++l) sum += T(i, k) * E(k, l) * T(j, l);
    return sum;
  };
  const double expected[6] = {rotated(1, 1),       rotated(2, 2),       rotated(3, 3),
                              2 * rotated(1, 2),   2 * rotated(2, 3),   2 * rotated(1, 3)};
  for (int i = 1; i <= 6; ++i) {
    double sum = 0;
    for (int j = 1; j <= 6; ++j) sum += R(i, j) * e(j);
    EXPECT_NEAR(sum, expected[i - 1], 1e-14) << i;
  }
  RM Q(6, 6);
  ZKTensorV<3, 3>().build_transformation(T, Q);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double sum = 0;
      // The row index k is shared, so this is R^T Q and not R Q. The identity means that the
      // product of stress and strain vectors is the same before and after the rotation, which
      // holds only if the factors of 2 sit on opposite shear blocks of R and Q.
      for (int k = 1; k <= 6; ++k) sum += R(k, i) * Q(k, j);
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
    }

  // Plane strain keeps a single shear, 12, so the rotation must leave the third axis in place; any
  // tilt of it would produce shears that the four components can't hold.
  RM Tz(3, 3);
  Tz(1, 1) = Tz(2, 2) = std::cos(0.3);
  Tz(1, 2) = -std::sin(0.3);
  Tz(2, 1) = std::sin(0.3);
  Tz(3, 3) = 1.0;
  RM R4(4, 4), Q4(4, 4);
  EEpsPST::build_transformation(Tz, R4);
  ZKTensorV<3, 1>().build_transformation(Tz, Q4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      double sum = 0;
      for (int k = 1; k <= 4; ++k) sum += R4(k, i) * Q4(k, j);
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
    }

  RM T1(1, 1), R1(1, 1);
  T1(1, 1) = -1.0;
  EEps1D::build_transformation(T1, R1);
  EXPECT_EQ(R1(1, 1), -1.0);
}

TEST(StrainVector, ComponentAccessAndMissingComponents) {
  // The integer argument does not set the length: the vector still has its six components.
  EEps3D d(17);
  EXPECT_EQ(d.rows(), 6);
  d.g13() = 5.0;
  d.g23() = 4.0;
  EXPECT_EQ(d(6), 5.0);
  EXPECT_EQ(d(5), 4.0);
  EEpsPSS pss;
  EEps1D one;
  const EEpsPSS& cpss = pss;
  // Components a type lacks can be named, and the code compiles, but the call raises an assertion
  // at run time. The const overload is covered through cpss. report_assert raises on 0, while on 1
  // it returns 0.0, as checked below.
  const std::vector<std::function<void()>> calls = {[&] { pss.g13(); }, [&] { one.g12(); }, [&] { (void)cpss.g33(); },
                                                    [&] { one.report_assert(0); }};
  for (const auto& call : calls) {
    const auto r = raised_by(call);
    EXPECT_TRUE(is_assertion(r, "val")) << r.text;
    EXPECT_NE(r.text.find("Include/ZKTensorV/ZKEngEpsV_Templates"), std::string::npos) << r.text;
  }
  EXPECT_EQ(one.report_assert(1), 0.0);
  EXPECT_EQ(cpss.report_assert(1), 0.0);
  // Packs both counts into one number, dimension times ten plus shears: plane strain has 3 normals
  // and 1 shear, giving 31.
  EXPECT_EQ((EEps1D::dim() * 10 + EEps1D::num_shear()), 10);
  EXPECT_EQ((EEpsPSS::dim() * 10 + EEpsPSS::num_shear()), 21);
  EXPECT_EQ((EEpsPST::dim() * 10 + EEpsPST::num_shear()), 31);
  EXPECT_EQ((EEps3D::dim() * 10 + EEps3D::num_shear()), 33);

  EEps3D kept = vec<EEps3D>({1, 2, 3, 4, 5, 6});
  // A source with two columns is refused with error 303 before the target changes, so the old
  // length and values survive. A single column is accepted at another length, and the target takes
  // that length: below, a 3D strain ends with 4 rows.
  EXPECT_EQ(raised_by([&] { kept = RM(3, 2); }).number, 303);
  EXPECT_EQ(kept.rows(), 6);
  EXPECT_EQ(kept(6), 6.0);
  RM four(4, 1);
  four(4, 1) = 9.0;
  kept = four;
  EXPECT_EQ(kept.rows(), 4);
  EXPECT_EQ(kept(4), 9.0);
}

TEST_F(VectorLabelsTest, StrainLabelsFollowTheSpaceType) {
  struct Label {
    // A callable rather than a stored string, because the label depends on the model that is
    // current when it is asked for. The same table is therefore evaluated twice, once per space
    // type.
    std::function<CString(int)> label;
    int index;
    const char* plane;
    const char* axisymmetric;
  };
  const std::vector<Label> labels = {
      {[](int i) { return EEps3D().item_label(i); }, 0, "None", "None"},
      {[](int i) { return EEps3D().item_label(i); }, 7, "None", "None"},
      {[](int i) { return EEps3D().item_label(i); }, 2, "eps_yy", "eps_zz"},
      {[](int i) { return EEps3D().item_label(i); }, 3, "eps_zz", "eps_tt"},
      {[](int i) { return EEps3D().item_label(i); }, 6, "gamma_xz", "gamma_rt"},
      {[](int i) { return EEps1D().item_label(i); }, 1, "eps_xx", "eps_rr"},
      {[](int i) { return EEpsPSS().item_label(i); }, 3, "gamma_xy", "gamma_xy"},
      {[](int i) { return EEpsPST().item_label(i); }, 3, "eps_zz", "eps_zz"},
      {[](int i) { return AEEps().item_label(i); }, 3, "eps_tt", "eps_tt"},
      {[](int i) { return AEEps().item_label(i); }, 4, "gamma_rz", "gamma_rz"},
      {[](int i) { return AEEps().item_label(i); }, 5, "None", "None"},
      {[](int i) { return SEEps<3, 3, 1>().item_label(i); }, 5, "gamma_p_yz", "gamma_p_zt"},
      {[](int i) { return SEEps<1, 0, 0>().item_label(i); }, 1, "eps_f_xx", "eps_f_rr"},
      {[](int i) { return SEEps<3, 1, 1>().item_label(i); }, 4, "gamma_p_xy", "gamma_p_xy"},
      {[](int i) { return SAEEps<1>().item_label(i); }, 1, "eps_p_rr", "eps_p_rr"},
      {[](int i) { return SAEEps<0>().item_label(i); }, 4, "gamma_f_rz", "gamma_f_rz"},
  };
  // Indices outside the components give "None" in both passes. The plane stress and plane strain
  // types keep their x, y, z names in an axisymmetric model, and the axisymmetric types keep r, z,
  // t in a plane one.
  for (bool axi : {false, true}) {
    axisymmetric(axi);
    for (const Label& l : labels)
      EXPECT_STREQ(l.label(l.index).GetString(), axi ? l.axisymmetric : l.plane) << l.index << " axi " << axi;
  }
}

TEST(StrainVector, DescriptionsFormatsAndClassRecords) {
  EXPECT_STREQ(EEps3D().description().GetString(), "Engineering Strain");
  EXPECT_STREQ(AEEps().description().GetString(), "Engineering Strain");
  EXPECT_STREQ((SEEps<2, 1, 1>().description().GetString()), "Plastic Strain");
  EXPECT_STREQ((SEEps<2, 1, 0>().description().GetString()), "Fracturing Strain");
  EXPECT_STREQ(SAEEps<1>().description().GetString(), "Special Engineering Strain");
  EXPECT_EQ(EEps3D().data_format(), 2u);
  EXPECT_EQ(EEps1D().data_format(), 2u);
  EXPECT_STREQ(EEpsPST().item_units(1).GetString(), "None");

  struct Named {
    const char* name;
    CRuntimeClass* base;
    int length;
  };
  for (Named n : {Named{"class EEps<1,0>", RCVD::GetThisClass(), 1}, Named{"class EEps<3,3>", RCVD::GetThisClass(), 6},
                  Named{"class SEEps<3,3,1>", EEps<3, 3>::GetThisClass(), 6},
                  Named{"class SEEps<2,1,0>", EEps<2, 1>::GetThisClass(), 3},
                  Named{"class SAEEps<0>", SEEps<3, 1, 0>::GetThisClass(), 4},
                  Named{"AEEps", EEps<3, 1>::GetThisClass(), 4}}) {
    // Records are found by registered name and schema. The template instances carry the prefix
    // "class " in that name, whereas AEEps is registered without it, so a lookup has to use the
    // exact spelling.
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(n.name, 1);
    ASSERT_NE(record, nullptr) << n.name;
    EXPECT_EQ(record->m_wSchema, 1u);
    EXPECT_EQ(record->m_pfnGetBaseClass(), n.base) << n.name;
    ZKObject* made = ZKObject::create_default_object(record);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRuntimeClass(), record);
    // An object made from its record alone must already have its full length, since no size is
    // passed to create_default_object. The caller owns the object and deletes it.
    EXPECT_EQ(dynamic_cast<RCVD*>(made)->rows(), n.length);
    delete made;
  }
  // The named classes copy as their template instance.
  const EEps3D e = vec<EEps3D>({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(e.GetRuntimeClass(), (EEps<3, 3>::GetThisClass()));
  // The copy function returns a new heap object as a ZKObject, so the caller must own it. The cast
  // back shows that the copy kept the dynamic class and wasn't cut down to a base.
  std::unique_ptr<ZKObject> copy(e.get_copy_constructor_ptr()(e));
  ASSERT_NE((dynamic_cast<EEps<3, 3>*>(copy.get())), nullptr);
  EXPECT_EQ((*dynamic_cast<EEps<3, 3>*>(copy.get()))(5), 5.0);
}

// An archived owning pointer brings back the axisymmetric strain by its own record.
TEST(StrainVector, ArchiveKeepsTheClass) {
  Op_UM<ZKObject*> axi, plastic;
  axi = new AEEps(vec<AEEps>({1, 2, 3, 4}));
  plastic = new SEEps<3, 3, 1>(vec<SEEps<3, 3, 1>>({1, 2, 3, 4, 5, 6}));
  const auto bytes = zk_mat_test::store([&](CArchive& ar) {
    axi.Serialize(ar);
    plastic.Serialize(ar);
  });
  Op_UM<ZKObject*> axi_back, plastic_back;
  // Loading follows the order of storing. The receiving pointers start empty and name no class, so
  // the type of each object has to come from the archive; the casts below would give null for a
  // different one.
  zk_mat_test::load(bytes, [&](CArchive& ar) {
    axi_back.Serialize(ar);
    plastic_back.Serialize(ar);
  });
  AEEps* a = dynamic_cast<AEEps*>(static_cast<ZKObject*>(axi_back));
  auto* p = dynamic_cast<SEEps<3, 3, 1>*>(static_cast<ZKObject*>(plastic_back));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((*a)(4), 4.0);
  EXPECT_EQ((*p)(6), 6.0);
}

// ---- stresses ----

TEST_F(VectorLabelsTest, StressLabelsAndUnits) {
  struct Label {
    std::function<CString(int)> label;
    int index;
    const char* plane;
    const char* axisymmetric;
  };
  const std::vector<Label> labels = {
      {[](int i) { return Sig3D().item_label(i); }, 4, "tau_xy", "tau_rz"},
      {[](int i) { return Sig3D().item_label(i); }, 6, "tau_xz", "tau_rt"},
      {[](int i) { return Sig3D().item_label(i); }, 0, "None", "None"},
      {[](int i) { return Sig3D().item_label(i); }, 7, "None", "None"},
      {[](int i) { return Sig1D().item_label(i); }, 1, "sigma_xx", "sigma_rr"},
      {[](int i) { return SigPSS().item_label(i); }, 3, "tau_xy", "tau_xy"},
      {[](int i) { return SigPST().item_label(i); }, 3, "sigma_zz", "sigma_zz"},
      {[](int i) { return ASig().item_label(i); }, 1, "sigma_rr", "sigma_rr"},
      {[](int i) { return ASig().item_label(i); }, 2, "sigma_zz", "sigma_zz"},
      {[](int i) { return ASig().item_label(i); }, 3, "sigma_tt", "sigma_tt"},
      {[](int i) { return ASig().item_label(i); }, 4, "tau_rz", "tau_rz"},
      {[](int i) { return ASig().item_label(i); }, 5, "None", "None"},
  };
  for (bool axi : {false, true}) {
    axisymmetric(axi);
    for (const Label& l : labels)
      EXPECT_STREQ(l.label(l.index).GetString(), axi ? l.axisymmetric : l.plane) << l.index << " axi " << axi;
  }
  EXPECT_STREQ(Sig3D().item_units(1).GetString(), "MPa");
  EXPECT_STREQ(ASig().item_units(3).GetString(), "MPa");
  // Units are taken from the current model, so without one the answer is "Not defined" instead of
  // a failure. The model is put back straight afterwards.
  FE_Model_Ptr.set(nullptr);
  EXPECT_STREQ(SigPSS().item_units(1).GetString(), "Not defined");
  FE_Model_Ptr.set(model.get());
}

TEST(StressVector, TensorOperationsAssignmentsAndRecords) {
  const Sig3D zero(7);
  EXPECT_EQ(zero.rows(), 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(zero(i), 0.0);
  EXPECT_STREQ(ASig().description().GetString(), "Stress");
  EXPECT_EQ(ASig().data_format(), 3u);
  EXPECT_EQ(Sig1D().data_format(), 3u);

  // Tensor shears: [[2,1,0],[1,2,0],[0,0,0]] has the values 3, 1, 0 and I3 = 0.
  Sig3D s = vec<Sig3D>({2, 2, 0, 1, 0, 0});
  // The fourth entry is the tensor shear itself: 1 here describes the same tensor that a strain
  // vector needs gamma = 2 for, so nothing is halved before the principal values.
  EXPECT_DOUBLE_EQ(s.I1(), 4.0);
  RM v(3, 3);
  RCV p(3);
  s.princ_vectors_values(v, p);
  EXPECT_NEAR(p(1), 3.0, 1e-14);
  EXPECT_NEAR(p(2), 1.0, 1e-14);

  SigPST pst;
  RCV six(6);
  for (int i = 1; i <= 6; ++i) six(i) = i;
  // Assigning a longer column also changes the length: the 4-component vector now has 6 rows. As
  // with strains, the two-column matrix below raises 303 and leaves its target alone.
  pst = six;
  EXPECT_EQ(pst.rows(), 6);
  EXPECT_EQ(pst(6), 6.0);
  ASig a = vec<ASig>({1, 2, 3, 4});
  EXPECT_EQ(raised_by([&] { a = RM(3, 2); }).number, 303);
  EXPECT_EQ(a.rows(), 4);
  EXPECT_EQ(a(4), 4.0);

  for (const char* name : {"class Sig<1,0>", "class Sig<2,1>", "class Sig<3,1>", "class Sig<3,3>", "ASig"}) {
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->m_wSchema, 1u);
  }
  // Stress classes derive from the tensor vector of the same dimensions, unlike the strains, whose
  // base is the plain column vector. ASig adds one more level on top of Sig<3,1>.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class Sig<3,3>", 1)->m_pfnGetBaseClass(),
            (ZKTensorV<3, 3>::GetThisClass()));
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ASig", 1)->m_pfnGetBaseClass(), (Sig<3, 1>::GetThisClass()));
  EXPECT_EQ(Sig3D().GetRuntimeClass(), (Sig<3, 3>::GetThisClass()));
  std::unique_ptr<ZKObject> copy(a.get_copy_constructor_ptr()(a));
  ASSERT_NE(dynamic_cast<ASig*>(copy.get()), nullptr);
  EXPECT_EQ((*dynamic_cast<ASig*>(copy.get()))(3), 3.0);
}

}  // namespace
