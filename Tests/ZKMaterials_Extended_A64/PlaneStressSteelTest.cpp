// The plane-stress steel at one point, read in a structural model with a constant
// hardening function f = 300 (E 200000, nu 0.3): elastic plates without a function,
// pure shear yielding at tau = fy / sqrt 3, an elastic step's performance index, the
// ellipse projection also beyond the long axis's ends, equal biaxial overloads, the
// tangent of a yielding point and the index of a restored best iterate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKMaterial/ZKElastIsotropic/ZKPlaneStressSteel/ZKPlaneStressSteel.h"
#include "ZKMaterial/ZKMaterPoint.h"

namespace {

class PlaneStressSteelTest : public StructuresInputTest {
 protected:
  // yvalues: the hardening function's values at kappa 0 and 1.
  ZKPlaneStressSteel* read(const std::string& parameters, const std::string& yvalues = "300 300") {
    raised = run("TASK DIMENSION 2\nFUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES " + yvalues +
                 "\nMATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressSteel\" E 200000 MU 0.3 " +
                 parameters + "\n");
    return raised.number == -1 ? dynamic_cast<ZKPlaneStressSteel*>(model->get_material_ptr(1)) : nullptr;
  }
  static RCV step(const ZKMaterial& m, ZKMaterPoint& p, double xx, double yy, double xy,
                  ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(3), s;
    d(1) = xx;
    d(2) = yy;
    d(3) = xy;
    m.calculate_response(d, flag, p, s);
    return s;
  }
  static ZKPlaneStressSteelState& plate(ZKMaterPoint& p) {
    return dynamic_cast<ZKPlaneStressSteelState&>(*static_cast<ZKMaterState*>(p.state));
  }
  zk_test::Raised raised;
};

TEST_F(PlaneStressSteelTest, WithoutFunctionThePlateIsElastic) {
  ZKPlaneStressSteel* m = read("");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV s = step(*m, p, 0.01, 0.0, 0.0);
  EXPECT_NEAR(s(1), 200000.0 * 0.01 / (1.0 - 0.09), 1e-9);
  EXPECT_NEAR(s(2), 0.3 * 200000.0 * 0.01 / (1.0 - 0.09), 1e-9);
  EXPECT_EQ(plate(p).eq_strain(), 0.0);
  std::unique_ptr<ZKObject> byname(ZKObject::create_object_of_kind("ZKPlaneStressSteel", ZKMaterial::GetThisClass(), 1));
  EXPECT_NE(byname, nullptr);
}

// Pure shear past yield ends on the ellipse's short axis: tau = fy / sqrt 3; a trial
// leaves the state; an elastic step records F / tau_y < 0.
TEST_F(PlaneStressSteelTest, PureShearYieldsAtTheVonMisesShearStrength) {
  ZKPlaneStressSteel* m = read("FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const double G = 200000.0 / 2.6;
  RCV s = step(*m, p, 0.0, 0.0, 0.5 * 300.0 / std::sqrt(3.0) / G);
  EXPECT_NEAR(s(3), 0.5 * 300.0 / std::sqrt(3.0), 1e-9);
  EXPECT_NEAR(plate(p).performance(), -0.5, 1e-9);
  s = step(*m, p, 0.0, 0.0, 0.01, ZKMaterial::TRIAL_STATE);
  EXPECT_NEAR(s(3), 300.0 / std::sqrt(3.0), 1e-3);
  EXPECT_EQ(plate(p).eq_strain(), 0.0);
  s = step(*m, p, 0.0, 0.0, 0.01);
  EXPECT_NEAR(s(3), 300.0 / std::sqrt(3.0), 1e-3);
  // The bisection of the projection ends within 1e-5 a of the point.
  EXPECT_NEAR(s(1), 0.0, 1e-5 * 300.0 * std::sqrt(2.0));
  EXPECT_NEAR(s(2), 0.0, 1e-5 * 300.0 * std::sqrt(2.0));
  EXPECT_GT(plate(p).eq_strain(), 0.0);
  EXPECT_GT(plate(p).plastic_strain()(3), 0.0);
}

// A point already on the ellipse projects onto itself; one beyond the long axis's ends is
// drawn to the ellipse along its ray from the centre, onto the end itself on the axis.
TEST_F(PlaneStressSteelTest, EllipseProjection) {
  double pu = 0.0, pv = 0.0;
  const double a = 2.0, b = 1.0, u = 1.2, v = b * std::sqrt(1.0 - 0.36);
  ZKPlaneStressSteel::project_on_ellipse(u, v, a, b, pu, pv);
  EXPECT_NEAR(pu, u, 1e-4);
  EXPECT_NEAR(pv, v, 1e-4);
  ZKPlaneStressSteel::project_on_ellipse(0.0, 3.0, a, b, pu, pv);
  EXPECT_NEAR(pv, 1.0, 1e-4);
  struct Beyond {
    double u, v, pu, pv;
  };
  const double r = std::sqrt(9.0 / 4.0 + 1.0);  // (3, -1) on the ellipse's scale
  const Beyond cases[] = {{2.5, 0.0, 2.0, 0.0}, {-2.5, 0.0, -2.0, 0.0}, {3.0, -1.0, 3.0 / r, -1.0 / r}};
  for (const Beyond& c : cases) {
    ZKPlaneStressSteel::project_on_ellipse(c.u, c.v, a, b, pu, pv);
    EXPECT_DOUBLE_EQ(pu, c.pu) << c.u << " " << c.v;
    EXPECT_DOUBLE_EQ(pv, c.pv) << c.u << " " << c.v;
  }
}

// Equal biaxial stretching past yield on the constant function ends at sigma = fy in both
// directions, with the plastic strain (e, e) and kappa = 2 e, e = eps - (1 - nu) fy / E.
TEST_F(PlaneStressSteelTest, EqualBiaxialOverloadEndsAtTheLongAxisEnd) {
  ZKPlaneStressSteel* m = read("FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const RCV s = step(*m, p, 0.01, 0.01, 0.0);
  EXPECT_NEAR(s(1), 300.0, 1e-9);
  EXPECT_NEAR(s(2), 300.0, 1e-9);
  EXPECT_NEAR(s(3), 0.0, 1e-9);
  const double e = 0.01 - 0.7 * 300.0 / 200000.0;
  EXPECT_NEAR(plate(p).plastic_strain()(1), e, 1e-12);
  EXPECT_NEAR(plate(p).plastic_strain()(2), e, 1e-12);
  EXPECT_NEAR(plate(p).eq_strain(), 2.0 * e, 1e-9);
  EXPECT_EQ(plate(p).performance(), 0.0);
}

// The tangent of a yielding point is the elastic one scaled by f' / E (held above 0.001),
// its compliance the elastic one scaled by E / f' (1e20 E on a flat branch); an elastic
// point keeps the elastic matrices.
void expect_hardening_tangent(ZKPlaneStressSteel* m, double slope) {
  ASSERT_NE(m, nullptr);
  ZKSimpleMaterPoint p(*m, 1.0);
  RM De, Ce, K, C;
  m->tangent_stiff(p, De);
  m->tangent_compl(p, Ce);
  RCV d(3), s;
  d(1) = 0.001, d(2) = 0.0, d(3) = 0.0;  // 200000 * 0.001 / 0.91 < 300: still elastic
  m->calculate_response(d, ZKMaterial::UPDATE_STATE, p, s);
  m->tangent_stiff(p, K);
  EXPECT_EQ(K(1, 1), De(1, 1));
  d(1) = 0.01;
  m->calculate_response(d, ZKMaterial::UPDATE_STATE, p, s);
  m->tangent_stiff(p, K);
  m->tangent_compl(p, C);
  const double stiff = std::max(slope, 0.001 * 200000.0) / 200000.0;
  const double compl_scale = slope == 0.0 ? 1e20 * 200000.0 : 200000.0 / slope;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_NEAR(K(i, j), stiff * De(i, j), 1e-6 * stiff * De(1, 1)) << i << j;
      EXPECT_NEAR(C(i, j), compl_scale * Ce(i, j), 1e-6 * compl_scale * Ce(1, 1)) << i << j;
    }
  EXPECT_NEAR(C(1, 1), slope == 0.0 ? 1e20 : 1.0 / slope, 1e-6 * C(1, 1));
}

TEST_F(PlaneStressSteelTest, TangentOfAYieldingPointFollowsTheHardening) {
  expect_hardening_tangent(read("FUNCTION 1", "300 20300"), 20000.0);
}

TEST_F(PlaneStressSteelTest, TangentOfAYieldingPointOnAFlatBranch) {
  expect_hardening_tangent(read("FUNCTION 1"), 0.0);
}

// A hardening far steeper than E makes the equal-biaxial iteration swing without settling;
// after fifty evaluations the best iterate is kept, and its index keeps the sign of its
// F (here negative: the best stress lies inside its yield ellipse).
TEST_F(PlaneStressSteelTest, RestoredBestIterateKeepsTheSignOfItsIndex) {
  ZKPlaneStressSteel* m = read("FUNCTION 1", "300 200300");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  step(*m, p, 0.002, 0.002, 0.0);
  ZKPlaneStressSteelState& st = plate(p);
  const double S1 = st.sigma()(1), S2 = st.sigma()(2), S3 = st.sigma()(3);
  const double F = std::sqrt((S1 * S1 - S1 * S2 + S2 * S2) / 3.0 + S3 * S3) -
                   (300.0 + 200000.0 * st.eq_strain()) / std::sqrt(3.0);
  EXPECT_LT(F, 0.0);
  // Not converged: the kept F lies beyond 1e-4 of the initial tau_y.
  EXPECT_GT(std::fabs(F), 1e-4 * 300.0 / std::sqrt(3.0));
  EXPECT_LT(st.performance(), 0.0);
}

}  // namespace
