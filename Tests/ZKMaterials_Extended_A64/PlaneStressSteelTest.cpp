// The plane-stress steel at one point, read in a structural model with a constant
// hardening function f = 300 (E 200000, nu 0.3): elastic plates without a function,
// pure shear yielding at tau = fy / sqrt 3, an elastic step's performance index, the
// ellipse projection and a point beyond the ellipse's long axis refused.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKMaterial/ZKElastIsotropic/ZKPlaneStressSteel/ZKPlaneStressSteel.h"
#include "ZKMaterial/ZKMaterPoint.h"

namespace {

class PlaneStressSteelTest : public StructuresInputTest {
 protected:
  ZKPlaneStressSteel* read(const std::string& parameters) {
    raised = run("TASK DIMENSION 2\nFUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 300 300\n"
                 "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressSteel\" E 200000 MU 0.3 " +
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

// A point already on the ellipse projects onto itself; one beyond the long axis's ends
// has no ordinate there and is refused, as is equal biaxial stretching past yield.
TEST_F(PlaneStressSteelTest, EllipseProjection) {
  double pu = 0.0, pv = 0.0;
  const double a = 2.0, b = 1.0, u = 1.2, v = b * std::sqrt(1.0 - 0.36);
  ZKPlaneStressSteel::project_on_ellipse(u, v, a, b, pu, pv);
  EXPECT_NEAR(pu, u, 1e-4);
  EXPECT_NEAR(pv, v, 1e-4);
  ZKPlaneStressSteel::project_on_ellipse(0.0, 3.0, a, b, pu, pv);
  EXPECT_NEAR(pv, 1.0, 1e-4);
  EXPECT_EQ(zk_test::raised_by([&] { ZKPlaneStressSteel::project_on_ellipse(2.5, 0.0, a, b, pu, pv); }).number, 303);
  ZKPlaneStressSteel* m = read("FUNCTION 1");
  ZKSimpleMaterPoint p(*m, 1.0);
  EXPECT_EQ(zk_test::raised_by([&] { step(*m, p, 0.01, 0.01, 0.0); }).number, 303);
  EXPECT_EQ(plate(p).sigma()(1), 0.0);
}

}  // namespace
