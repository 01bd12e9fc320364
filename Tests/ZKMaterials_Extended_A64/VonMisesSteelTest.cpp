// The bilinear yield law and the von Mises steels at one material point (E 200000, nu
// 0.3, fy 300, MPa): the law's hardening parameter and input, uniaxial stress paths
// against the closed-form bilinear curve, the cyclic steel's elastic range of 2 R fy
// after a reversal (the Bauschinger effect of the Armstrong-Frederick back stress), its
// identity with the isotropic steel at R = 0, the floored shifted strength, parameter
// checks and the back stress under a rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2Materials.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest Steel;
constexpr double kE = 200000.0, kFy = 300.0;

void set_steel(ZKMaterial& m, std::initializer_list<std::pair<const char*, double>> more = {}) {
  for (auto [name, value] : {std::pair<const char*, double>{"E", kE}, {"MU", 0.3}, {"YIELD", kFy}})
    EXPECT_EQ(m.set_parameter(name, value), 1) << name;
  for (auto [name, value] : more) EXPECT_EQ(m.set_parameter(name, value), 1) << name;
  m.calculate_elast_stiff();
  m.calculate_elast_compl();
}

// One step of uniaxial stress along x: the lateral strain that leaves sigma_yy =
// sigma_zz = 0 by secant steps over trial calls, then the committed step; sigma_xx.
double uniaxial(const ZKMaterial& m, ZKMaterPoint& p, double d) {
  RCV de(6), s;
  auto lateral = [&](double x) {
    de.zero();
    de(1) = d;
    de(2) = de(3) = x;
    m.calculate_response(de, ZKMaterial::TRIAL_STATE, p, s);
    return s(2);
  };
  double x0 = -0.3 * d, x1 = -0.5 * d + 1e-12, g0 = lateral(x0), g1 = lateral(x1);
  for (int k = 0; k < 100 && std::fabs(g1) > 1e-9; ++k) {
    const double x2 = x1 - g1 * (x1 - x0) / (g1 - g0);
    x0 = x1;
    g0 = g1;
    x1 = x2;
    g1 = lateral(x1);
  }
  lateral(x1);
  m.calculate_response(de, ZKMaterial::UPDATE_STATE, p, s);
  return s(1);
}

TEST_F(Steel, BilinearLawAndItsRule) {
  MHR_BiLin rule(BLYL(300.0, 0.0));
  double L = 0.0;
  EXPECT_EQ(rule.compute_soft_hard_param(0.7, L), 1.0);
  EXPECT_EQ(rule.compute_soft_hard_param_derivative(0.7, L), 0.0);
  MHR_BiLin soft(BLYL(300.0, -3000.0));
  EXPECT_DOUBLE_EQ(soft.compute_soft_hard_param(0.05, L), 0.5);
  EXPECT_DOUBLE_EQ(soft.compute_soft_hard_param(0.5, L), 0.01);  // floored at 1 %
  EXPECT_DOUBLE_EQ(soft.compute_soft_hard_param_derivative(0.5, L), -10.0);
  BLYL law;
  double zero = 0.0;
  EXPECT_EQ(zk_test::raised_by([&] { law.set_parameter("YIELD", zero); }).number, 503);
  MHR_BiLin broken(law);
  EXPECT_EQ(broken.compute_soft_hard_param(0.0, L), 0.01);
  EEps3D e;
  e.zero();
  e(1) = 0.003;
  e(2) = e(3) = -0.0015;
  e(4) = 0.002;
  EXPECT_NEAR(rule.compute_eq_plastic_strain(e),
              std::sqrt(2.0 / 3.0 * (0.003 * 0.003 + 2 * 0.0015 * 0.0015 + 0.5 * 0.002 * 0.002)), 1e-15);
  {
    zk_test::EngineInput input("YIELD STRENGTH 250e6 HARDENING MODULUS 2e9 RETURN");
    BLYL read;
    read.read();
    EXPECT_EQ(read.fy, 250e6);
    EXPECT_EQ(read.H, 2e9);
    EXPECT_EQ(input.next_word(), "RETURN");
  }
}

// Uniaxial stress: elastic to fy, then sigma = (fy + H eps) / (1 + H / E) for both
// steels (the cyclic one with R = 0); the cyclic one keeps "Yielded" on unloading.
TEST_F(Steel, UniaxialPathsFollowTheBilinearCurve) {
  const char* const names[] = {"ZK3DBiLinearSteelVonMises1", "ZK3DBiLinearSteelVonMises"};
  std::vector<double> first;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(name, ZKMaterial::GetThisClass(), 1));
    ASSERT_NE(object, nullptr);
    auto& m = *static_cast<ZKMaterial*>(object.get());
    set_steel(m, {{"HARDENING", 2000.0}});
    ZKSimpleMaterPoint p(m, 0.1);
    std::vector<double> s;
    for (int k = 1; k <= 20; ++k) {
      s.push_back(uniaxial(m, p, 2e-4));
      const double e = 2e-4 * k, expected = e <= kFy / kE ? kE * e : (kFy + 2000.0 * e) / (1.0 + 2000.0 / kE);
      EXPECT_NEAR(s.back(), expected, 1e-3) << k;
    }
    if (first.empty())
      first = s;
    else
      for (size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k], first[k], 1e-9) << k;
    uniaxial(m, p, -1e-4);
    const int flags = dynamic_cast<GPS_3D_Base&>(*static_cast<ZKMaterState*>(p.state)).yield_info().flags;
    EXPECT_EQ(flags & ZK_YIELD_YIELDED, std::string(name) == names[1] ? ZK_YIELD_YIELDED : 0);
  }
  GP3D_VonMises vm;
  EXPECT_STREQ(vm.description().GetString(), "3D bi-linear steel material - Von Mises criterion");
  EXPECT_STREQ(vm.item_label(vm.number_of_items() - 1).GetString(), "Hard.");
  GP3D_CyclicVonMises cyclic;
  EXPECT_EQ(cyclic.properties & 0x60, 0x60);
  EXPECT_STREQ(cyclic.item_label(cyclic.number_of_items()).GetString(), "K2");
}

// The cyclic steel (H 0, R, K1 20000, K2 10): loaded in tension past yield, the stress
// is R fy plus the closed-form back stress; the back stress carries the elastic range, so unloading is elastic for a stress change of
// 2 R fy only and then yields at a smaller stress magnitude than fy (Bauschinger).
TEST_F(Steel, CyclicSteelElasticRangeAfterReversal) {
  for (double R : {1.0, 0.5}) {
    SCOPED_TRACE(R);
    GP3D_CyclicVonMises m;
    set_steel(m, {{"R", R}, {"K1", 20000.0}, {"K2", 10.0}});
    ZKSimpleMaterPoint p(m, 0.1);
    double top = 0.0;
    for (int k = 0; k < 30; ++k) top = uniaxial(m, p, 2e-4);
    // Armstrong-Frederick in uniaxial stress: X = K1 / K2 (1 - exp(-K2 p)), p = eps - sigma / E.
    const double p_end = 30 * 2e-4 - top / kE;
    EXPECT_NEAR(top, R * kFy + 2000.0 * (1.0 - std::exp(-10.0 * p_end)), 0.01 * top);
    EXPECT_GT(top, R * kFy + 50.0);
    const double h = 1e-5;
    double s = top, reverse_yield = 0.0;
    for (int k = 0; k < 2000; ++k) {
      const double next = uniaxial(m, p, -h);
      if (std::fabs(next - (s - kE * h)) > 1e-3) {
        reverse_yield = s;
        break;
      }
      s = next;
    }
    EXPECT_NEAR(top - reverse_yield, 2.0 * R * kFy, kE * h + 1e-6);
    EXPECT_LT(std::fabs(reverse_yield), R * kFy);
  }
}

// With a softening law the shifted strength c + R - 1 stays at 1 % of R: once softened,
// a small reverse step is elastic again instead of plastic.
TEST_F(Steel, ShiftedStrengthIsFloored) {
  GP3D_CyclicVonMises m;
  set_steel(m, {{"R", 0.5}, {"HARDENING", -30000.0}, {"K1", 1000.0}});
  ZKSimpleMaterPoint p(m, 0.1);
  for (int k = 0; k < 40; ++k) uniaxial(m, p, 5e-4);
  auto& state = dynamic_cast<GPS3_3D_Base&>(*static_cast<ZKMaterState*>(p.state));
  ASSERT_LT(state.soft_hard() + 0.5 - 1.0, 0.0);
  const double kappa = state.eq_plastic_strain();
  uniaxial(m, p, -1e-8);
  EXPECT_EQ(state.eq_plastic_strain(), kappa);
  EXPECT_NE(state.yield_info().flags & ZK_YIELD_UNLOADING, 0);
}

// A point of the plain steel met by the cyclic one, as in a model archived while the
// cyclic steel's name denoted the plain template: the state and the point's saved copy
// are taken over with their plastic strain and hardening and a zero back stress, and the
// path goes on along the bilinear curve. A state of another kind is still refused.
TEST_F(Steel, APlainStateIsTakenOverWithWhatItHolds) {
  GP3D_VonMises plain;
  set_steel(plain, {{"HARDENING", 2000.0}});
  GP3D_CyclicVonMises cyclic;
  set_steel(cyclic, {{"HARDENING", 2000.0}});
  ZKSimpleMaterPoint p(plain, 0.1);
  for (int k = 0; k < 5; ++k) uniaxial(plain, p, 4e-4);
  auto& before = dynamic_cast<GPS_3D_Base&>(*static_cast<ZKMaterState*>(p.state));
  ASSERT_EQ(dynamic_cast<GPS3_3D_Base*>(&before), nullptr);
  const double kappa = before.eq_plastic_strain(), c = before.soft_hard(), ep = before.plastic_strain()(1);
  // On the curve at e = 2e-3: kappa = (E e - fy) / (E + H) = 100 / 202000.
  EXPECT_NEAR(kappa, 100.0 / 202000.0, 1e-9);
  ASSERT_EQ(p.store_state(1), 1);

  // e = 2.4e-3: sigma = (fy + H e) / (1 + H / E) = 304.8 / 1.01.
  EXPECT_NEAR(uniaxial(cyclic, p, 4e-4), 304.8 / 1.01, 1e-4 * 304.8);
  auto* taken = dynamic_cast<GPS3_3D_Base*>(static_cast<ZKMaterState*>(p.state));
  ASSERT_NE(taken, nullptr);
  EXPECT_NEAR(taken->eq_plastic_strain(), 180.0 / 202000.0, 1e-9);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(taken->back_stress()(i), 0.0) << i;
  auto* saved = dynamic_cast<GPS3_3D_Base*>(static_cast<ZKObject*>(p.stored_states.GetAtF(1)));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->eq_plastic_strain(), kappa);
  EXPECT_EQ(saved->soft_hard(), c);
  EXPECT_EQ(saved->plastic_strain()(1), ep);
  // The saved copy restores as a state of the cyclic steel.
  ASSERT_EQ(p.restore_state(1), 1);
  EXPECT_EQ(taken, dynamic_cast<GPS3_3D_Base*>(static_cast<ZKMaterState*>(p.state)));
  EXPECT_EQ(taken->eq_plastic_strain(), kappa);
  EXPECT_NEAR(uniaxial(cyclic, p, 4e-4), 304.8 / 1.01, 1e-4 * 304.8);

  GP3D_CyclicVonMises other;
  ZKSimpleMaterPoint elastic_point(other, 0.1);
  elastic_point.state = new ZKElastState<Sig3D, EEps3D>(0, 0);
  RCV de(6), s;
  de.zero();
  EXPECT_EQ(zk_test::raised_by([&] { other.calculate_response(de, ZKMaterial::TRIAL_STATE, elastic_point, s); }).number,
            303);
}

TEST_F(Steel, CyclicParametersAreChecked) {
  struct Case {
    const char* name;
    double value;
  };
  for (const Case& c : {Case{"R", -0.1}, Case{"K1", 0.0}, Case{"K2", -1.0}}) {
    GP3D_CyclicVonMises m;
    double v = c.value;
    EXPECT_EQ(zk_test::raised_by([&] { m.set_parameter(c.name, v); }).number, 503) << c.name;
  }
  GP3D_CyclicVonMises m;
  double r = 0.0;
  EXPECT_EQ(m.set_parameter("R", r), 1);
}

// A rotation of the point turns the back stress with the stress.
TEST_F(Steel, BackStressTurnsWithTheStress) {
  GP3D_CyclicVonMises m;
  set_steel(m, {{"R", 1.0}, {"K1", 20000.0}});
  ZKSimpleMaterPoint p(m, 0.1);
  for (int k = 0; k < 10; ++k) uniaxial(m, p, 4e-4);
  auto& state = dynamic_cast<GPS3_3D_Base&>(*static_cast<ZKMaterState*>(p.state));
  const double a1 = state.back_stress()(1), a2 = state.back_stress()(2);
  RM Q(3, 3);
  Q.zero();
  Q(1, 2) = -1.0;  // a quarter turn about z
  Q(2, 1) = 1.0;
  Q(3, 3) = 1.0;
  m.transform_state(Q, p);
  EXPECT_NEAR(state.back_stress()(2), a1, 1e-9);
  EXPECT_NEAR(state.back_stress()(1), a2, 1e-9);
}

// The cyclic steel's archive: the class chain's schema words, most derived first (3 for
// the cyclic steel, 3 for the plasticity template, then the elastic levels), the
// template's fields, then R, K1 and K2. An archive of the earlier build, where the name
// denoted the plain template with schema 1, has the word 1 in front of the elastic levels
// (no template level) and ends after the template's fields; it loads the template's
// parameters, and R, K1 and K2 take their defaults. Both forms are read in turn.
TEST_F(Steel, ArchivesOfBothSchemasLoad) {
  GP3D_CyclicVonMises written;
  set_steel(written, {{"HARDENING", 2000.0}, {"BETA", 0.1}, {"R", 0.5}, {"K1", 20000.0}, {"K2", 10.0}});
  const zk_test::Bytes current = zk_test::store(written);
  const zk_test::Bytes head = zk_test::cat({zk_test::u32(3), zk_test::u32(3)});
  const zk_test::Bytes tail = zk_test::f64s({0.5, 20000.0, 10.0});
  ASSERT_GT(current.size(), head.size() + tail.size());
  ASSERT_EQ(zk_test::Bytes(current.begin(), current.begin() + 8), head);
  ASSERT_EQ(zk_test::Bytes(current.end() - 24, current.end()), tail);
  const zk_test::Bytes old =
      zk_test::cat({zk_test::u32(1), zk_test::Bytes(current.begin() + 8, current.end() - 24)});
  struct Case {
    const char* form;
    const zk_test::Bytes* bytes;
    double R, K1, K2;
  };
  for (const Case& c : {Case{"schema 3", &current, 0.5, 20000.0, 10.0}, Case{"schema 1", &old, 0.0, 74000.0, 1000.0}}) {
    SCOPED_TRACE(c.form);
    GP3D_CyclicVonMises loaded;
    for (auto [name, value] : {std::pair<const char*, double>{"E", 1.0}, {"YIELD", 1.0}, {"R", 0.9}})
      loaded.set_parameter(name, value);
    ASSERT_NO_THROW(zk_test::load(*c.bytes, loaded));
    for (auto [name, expected] : {std::pair<const char*, double>{"E", kE}, {"MU", 0.3}, {"YIELD", kFy},
                                  {"HARDENING", 2000.0}, {"BETA", 0.1}, {"R", c.R}, {"K1", c.K1}, {"K2", c.K2}}) {
      double value = -1.0;
      EXPECT_EQ(loaded.get_parameter(name, value), 1) << name;
      EXPECT_EQ(value, expected) << name;
    }
    // The loaded steel answers as the written one with those parameters: the first yield
    // of its relative stress at R fy.
    loaded.calculate_elast_stiff();
    loaded.calculate_elast_compl();
    ZKSimpleMaterPoint p(loaded, 0.1);
    const double step = (c.R == 0.0 ? 1.0 : c.R) * kFy / kE * 0.5;
    EXPECT_NEAR(uniaxial(loaded, p, step), 0.5 * (c.R == 0.0 ? 1.0 : c.R) * kFy, 1e-6);
  }
}

}  // namespace
