// The defaults, value constructors, copies and parameter changes of the components that
// the fracture-plastic concrete embeds: the three-parameter yield function and its
// derived values, the return directions, the compression laws and hardening rules in
// pascal and in MPa models, and the parameter change of the plasticity models.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2Materials.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVMaterials.h"
#include "ZKEngineInput.h"

namespace {

typedef zk_test::NoModelTest PlasticComponentDefaults;

int change(F3& f, const char* name, double value) { return f.change_parameter(CString(name), value); }

TEST_F(PlasticComponentDefaults, ThreeParameterSurfaceDerivesItsFiveParameters) {
  F3 f;
  EXPECT_DOUBLE_EQ(f.fc, -3e7);
  EXPECT_DOUBLE_EQ(f.ft, 3e6);
  EXPECT_DOUBLE_EQ(f.e, 0.52);
  EXPECT_DOUBLE_EQ(f.s, 1.0);
  EXPECT_DOUBLE_EQ(f.A, -4.0824829046386295e-08);
  EXPECT_DOUBLE_EQ(f.B, -1.3608276348795436e-08);
  EXPECT_DOUBLE_EQ(f.C, -1.9245008972987528e-08);
  EXPECT_DOUBLE_EQ(f.M, -10.160526315789475);
  // The elliptic shape at theta 0 is 1 / e.
  EXPECT_DOUBLE_EQ(f.r(0.0), 1.9230769230769227);
  EXPECT_NEAR(f.r(3.141592653589793 / 3.0), 1.0, 1e-12);

  // A new tensile strength recomputes M only.
  const double A = f.A, B = f.B, C = f.C;
  EXPECT_EQ(change(f, "FT", 2e6), 1);
  EXPECT_DOUBLE_EQ(f.M, -15.326315789473684);
  EXPECT_DOUBLE_EQ(f.A, A);
  EXPECT_DOUBLE_EQ(f.B, B);
  EXPECT_DOUBLE_EQ(f.C, C);
  // A zero tensile strength fails the product test: nothing is recomputed.
  const double M = f.M;
  EXPECT_EQ(change(f, "FT", 0.0), 1);
  EXPECT_DOUBLE_EQ(f.M, M);
  EXPECT_DOUBLE_EQ(f.A, A);
  EXPECT_EQ(change(f, "NO_SUCH_NAME", 1.0), 0);
}

TEST_F(PlasticComponentDefaults, SmallCompressiveStrengthIsRaisedToElevenTenthsOfTheTensile) {
  F3 f(0.0, 3e6, 0.52);
  const double fc = -1.1 * 3e6;
  EXPECT_DOUBLE_EQ(f.A, 1.224744871391589 / fc);
  EXPECT_DOUBLE_EQ(f.B, 0.4082482904638631 / fc);
  EXPECT_DOUBLE_EQ(f.C, 0.5773502691896258 / fc);
  EXPECT_DOUBLE_EQ(f.M, 3.0 * (fc * fc - 9e12) / (3e6 * fc) * 0.52 / 1.52);
}

TEST_F(PlasticComponentDefaults, ReturnDirectionsAndDruckerPrager) {
  const ZKNonLinReturnDirHV<F3> nonlinear(1, 2, 3, 4, 5);
  EXPECT_EQ(nonlinear.A, 1.0);
  EXPECT_EQ(nonlinear.B, 2.0);
  EXPECT_EQ(nonlinear.C, 3.0);
  EXPECT_EQ(nonlinear.fc, 5.0);
  EXPECT_EQ(nonlinear.n, 4.0);
  const NRD_3P defaults;
  EXPECT_EQ(defaults.A, 5.436);
  EXPECT_EQ(defaults.B, -6.563);
  EXPECT_EQ(defaults.C, -3.256);
  EXPECT_EQ(defaults.fc, 0.0);
  EXPECT_EQ(defaults.n, 3.0);
  EXPECT_EQ(SRD_3P().beta, 0.0);

  const DPF<Sig3D> dp(-3e7, 3e6);
  EXPECT_DOUBLE_EQ(dp.alpha, 0.4723774929733302);
  EXPECT_DOUBLE_EQ(dp.k, 3e7 * (0.5773502691896257 - 0.4723774929733302));
  const DPF<Sig3D> none(0.0, 0.0);
  EXPECT_EQ(none.alpha, 0.0);
  EXPECT_EQ(none.k, 0.0);
}

TEST_F(PlasticComponentDefaults, CompressionLawsKeepEveryFieldThroughCopies) {
  CSL3 law;
  EXPECT_DOUBLE_EQ(law.fc, -3e7);
  EXPECT_DOUBLE_EQ(law.wd, -5e-4);
  EXPECT_DOUBLE_EQ(law.fc0, 0.25 * -3e7);
  EXPECT_DOUBLE_EQ(law.eps_cp, -0.001);
  EXPECT_EQ(law.Lmin, 0.0);
  EXPECT_EQ(law.r, 0.01);
  law.Lmin = 0.2;
  law.r = 0.05;
  law.fc0 = -1e7;
  const CSL3 copy(law);
  const HR1_3DNLin from_law(law);
  const HR1_3DNLin copied_rule(from_law);
  for (const CSL3* l : {&copy, &from_law.law, &copied_rule.law}) {
    EXPECT_EQ(l->Lmin, 0.2);
    EXPECT_EQ(l->r, 0.05);
    EXPECT_EQ(l->fc0, -1e7);
    EXPECT_EQ(l->eps_cp, law.eps_cp);
    EXPECT_EQ(l->wd, law.wd);
  }
  const HR1_3DNLin rule;
  EXPECT_DOUBLE_EQ(rule.law.fc, -3e7);
}

TEST(PlasticComponentDefaultsInMPa, DefaultsTakeTheModelsStressUnit) {
  ZKFEModel* saved = FE_Model_Ptr.get();
  auto model = std::make_unique<ZKFEModel>();
  model->units[ZK_UNITS_STRESS] = {"MPa", 2};
  FE_Model_Ptr.set(model.get());
  const CSL3 law;
  const F3 f;
  FE_Model_Ptr.set(saved);
  EXPECT_DOUBLE_EQ(law.fc, -30.0);
  EXPECT_DOUBLE_EQ(law.fc0, -7.5);
  EXPECT_DOUBLE_EQ(law.eps_cp, -30.0 / 3e10);
  EXPECT_DOUBLE_EQ(f.A, -4.0824829046386295e-02);
  EXPECT_DOUBLE_EQ(f.M, -10.160526315789475);
}

TEST_F(PlasticComponentDefaults, ChangeOfAParameterRefreshesTheElasticMatrices) {
  GP3D2_3Pn gp2;
  double e = 2e10;
  gp2.E = 2e10;
  EXPECT_EQ(gp2.change_parameter(CString("NO_SUCH_NAME"), e), 0);
  double fc = -4e7;
  EXPECT_EQ(gp2.change_parameter(CString("FC"), fc), 1);
  EXPECT_DOUBLE_EQ(gp2.yield_function.fc, -4e7);

  GP3D4_CNF gp4;
  gp4.E = 2e10;
  RM before;
  gp4.elast_stiff(before);
  EXPECT_EQ(gp4.change_parameter(CString("NO_SUCH_NAME"), e), 0);
  RM after;
  gp4.elast_stiff(after);
  // The name is unknown, yet the stiffness now follows the new modulus.
  EXPECT_NEAR(after(1, 1) / before(1, 1), 2e10 / 3e10, 1e-12);
}

// The elastic parameters change through the second plasticity model as well, and every
// taken change refreshes the stiffness: with nu 0.2 -> 0.3 the 3D term D11 = E (1 - nu) /
// ((1 + nu)(1 - 2 nu)) grows from 1.1111 E to 1.3462 E.
TEST_F(PlasticComponentDefaults, SecondModelTakesElasticParametersAndRefreshesItsMatrices) {
  struct Case {
    const char* name;
    double value;
    double d11_over_e;  // 0 when the stiffness does not matter
  };
  const Case cases[] = {
      {"MU", 0.3, (1 - 0.3) / ((1 + 0.3) * (1 - 0.6))},
      {"RHO", 2400.0, 0.0},
      {"FT", 2e6, (1 - 0.2) / ((1 + 0.2) * (1 - 0.4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GP3D2_3Pn gp2;
    double mu = 0.2;
    ASSERT_EQ(gp2.change_parameter(CString("MU"), mu), 1);
    double v = c.value;
    EXPECT_EQ(gp2.change_parameter(CString(c.name), v), 1);
    double stored = 0.0;
    gp2.get_parameter(CString(c.name), stored);
    EXPECT_DOUBLE_EQ(stored, c.value);
    if (c.d11_over_e == 0.0) continue;
    RM D;
    gp2.elast_stiff(D);
    EXPECT_NEAR(D(1, 1) / gp2.E, c.d11_over_e, 1e-12);
  }
}

}  // namespace
