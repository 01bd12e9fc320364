// The cyclic steel model at one material point, read in a structural model with E
// 200000, fy 500, fu 600, esh 0.03, eu 0.1, eft 0.11 (MPa): the derived natural values
// and the exponent from an intermediate point, the skeleton's three branches, elastic
// cycles without a reversal, plateau and hardening reversals with the reduced unloading
// modulus and the Bauschinger curves of the three forms, the tension fracture, trials,
// and the refusal of non-finite results and of strains at or below -1.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"
#include "ZKMaterial/ZKMaterPoint.h"

namespace {

constexpr double kE = 200000.0, kFy = 500.0, kFu = 600.0;
const std::string kSteel = "E 200000 FY 500 FU 600 ESH 0.03 EU 0.1 EFT 0.11 ";

class SteelDRCTest : public StructuresInputTest {
 protected:
  ZKSteelDRC* read(const std::string& parameters, const char* type = "ZKSteelDRC") {
    if (used) {
      model = std::make_unique<ZKStructures>();
      FE_Model_Ptr.set(model.get());
    }
    used = true;
    raised = run(std::string("TASK DIMENSION 2\nMATERIAL ID 1 NAME \"steel\" TYPE \"") + type + "\" " + parameters +
                 "\n");
    return raised.number == -1 ? dynamic_cast<ZKSteelDRC*>(model->get_material_ptr(1)) : nullptr;
  }
  static double step(const ZKMaterial& m, ZKMaterPoint& p, double de,
                     ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(1), s;
    d(1) = de;
    m.calculate_response(d, flag, p, s);
    return s(1);
  }
  // Engineering strain path in steps of at most h; the stresses at every step.
  static std::vector<double> walk(const ZKMaterial& m, ZKMaterPoint& p, double& at, double to, double h,
                                  std::vector<double>* strains = nullptr) {
    std::vector<double> s;
    const int n = static_cast<int>(std::ceil(std::fabs(to - at) / h - 1e-9));
    const double from = at;
    for (int k = 1; k <= n; ++k) {
      s.push_back(step(m, p, (to - from) / n));
      if (strains != nullptr) strains->push_back(from + (to - from) * k / n);
    }
    at = to;
    return s;
  }
  static ZKSteelDRCState& drc(ZKMaterPoint& p) {
    return dynamic_cast<ZKSteelDRCState&>(*static_cast<ZKMaterState*>(p.state));
  }
  zk_test::Raised raised;
  bool used = false;
};

// The natural values of the parameters; E after FY recomputes them; ESH1 and FSH1 on
// the hardening branch of exponent 2.5 give P = 2.5 back in either order, PSH wins.
TEST_F(SteelDRCTest, DerivedValuesAndTheExponentFromAPoint) {
  ZKSteelDRC* m = read(kSteel);
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_DOUBLE_EQ(m->ey_nat, std::log(1.0 + kFy / kE));
  EXPECT_DOUBLE_EQ(m->fu_nat, kFu * 1.1);
  EXPECT_DOUBLE_EQ(m->esh_nat, std::log(1.03));
  EXPECT_EQ(m->psh, 3.0);
  m = read("FY 500 E 100000");
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_DOUBLE_EQ(m->ey_nat, std::log(1.0 + 500.0 / 100000.0));

  // A point of the hardening branch with P = 2.5, in engineering values.
  ZKSteelDRC probe;
  double v = 0.0;
  for (auto [name, value] : {std::pair<const char*, double>{"E", kE}, {"FY", kFy}, {"FU", kFu}, {"ESH", 0.03},
                             {"EU", 0.1}, {"PSH", 2.5}}) {
    v = value;
    probe.set_parameter(name, v);
  }
  double x = std::log(1.06), sig = 0.0, tan = 0.0;
  probe.skeleton(x, sig, tan);
  const double e1 = std::exp(x) - 1.0, f1 = sig / (1.0 + e1);
  for (const std::string order : {"ESH1 " + std::to_string(e1) + " FSH1 " + std::to_string(f1),
                                  "FSH1 " + std::to_string(f1) + " ESH1 " + std::to_string(e1)}) {
    m = read(kSteel + order);
    ASSERT_NE(m, nullptr) << raised.text;
    EXPECT_NEAR(m->psh, 2.5, 1e-4) << order;
  }
  m = read(kSteel + "ESH1 0.06 PSH 4");
  EXPECT_EQ(m->psh, 4.0);
  m = read(kSteel + "ESH1 0.06");
  EXPECT_EQ(m->psh, 3.0);
  EXPECT_EQ(read("FY -1"), nullptr);
  EXPECT_EQ(raised.number, 503);
  m = read(kSteel + "BAUSCHTYPE 1.9");
  EXPECT_EQ(m->bausch_type, 1);
}

// Elastic sigma = E e, plateau sigma = fy exactly in engineering values, the hardening
// branch reaching fu at eu with natural slope fu_nat; elastic odd only in engineering.
TEST_F(SteelDRCTest, SkeletonBranches) {
  ZKSteelDRC* m = read(kSteel);
  ASSERT_NE(m, nullptr) << raised.text;
  double s = 0.0, t = 0.0;
  m->skeleton(0.0, s, t);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(t, kE);
  m->skeleton(m->eu_nat, s, t);
  EXPECT_NEAR(s, m->fu_nat, 1e-9);
  EXPECT_NEAR(t, m->fu_nat, 1e-9);
  double a = 0.0, b = 0.0;
  m->skeleton(0.01, s, t);
  m->skeleton(-0.01, a, b);
  EXPECT_EQ(s, -a);
  EXPECT_EQ(t, b);
  m->skeleton(0.001, s, t);
  m->skeleton(-0.001, a, b);
  EXPECT_NE(s, -a);
  ZKSimpleMaterPoint p(*m, 1.0);
  double at = 0.0;
  EXPECT_NEAR(walk(*m, p, at, 0.001, 0.0005).back(), 200.0, 1e-9);
  EXPECT_NEAR(walk(*m, p, at, 0.02, 0.001).back(), kFy, 1e-9);
  EXPECT_NEAR(walk(*m, p, at, 0.1, 0.002).back(), kFu, 1e-9);
  EXPECT_EQ(drc(p).Clmr, 0);
}

// Up to half the yield strain and back: elastic both ways, no reversal recorded; a zero
// step and a trial leave the state.
TEST_F(SteelDRCTest, ElasticCyclesRecordNoReversal) {
  ZKSteelDRC* m = read(kSteel);
  ZKSimpleMaterPoint p(*m, 1.0);
  double at = 0.0;
  const double half = 0.5 * kFy / kE;
  EXPECT_NEAR(walk(*m, p, at, half, 0.0002).back(), kE * half, 1e-9);
  EXPECT_NEAR(walk(*m, p, at, -half, 0.0002).back(), -kE * half, 1e-9);
  EXPECT_EQ(drc(p).Clmr, 0);
  const double sigma = drc(p).sigma()(1), Ceps = drc(p).Ceps;
  EXPECT_EQ(step(*m, p, 1e-17), sigma);
  EXPECT_NEAR(step(*m, p, 0.01, ZKMaterial::TRIAL_STATE), kFy, 1e-9);
  EXPECT_EQ(drc(p).Ceps, Ceps);
  EXPECT_EQ(drc(p).sigma()(1), sigma);
}

// Tension onto the plateau (0.01) and back: linear in natural values with Eu = E (0.82 +
// 1 / (5.55 + 1000 e0max)) while the natural stress has changed by less than fy, curved
// after that; reloading returns to the reversal point and goes on along the plateau.
TEST_F(SteelDRCTest, PlateauReversalUnloadsWithTheReducedModulusAndRejoins) {
  for (int form : {0, 1, 2}) {
    SCOPED_TRACE(form);
    ZKSteelDRC* m = read(kSteel + "BAUSCHTYPE " + std::to_string(form));
    ASSERT_NE(m, nullptr) << raised.text;
    ZKSimpleMaterPoint p(*m, 1.0);
    double at = 0.0;
    walk(*m, p, at, 0.01, 0.0005);
    const double er = std::log(1.01), sr = kFy * 1.01;
    std::vector<double> strains;
    const std::vector<double> down = walk(*m, p, at, 0.0, 0.0002, &strains);
    const double e0max = er - sr / (kE * (0.82 + 1.0 / 5.55));
    const double Eu = kE * (0.82 + 1.0 / (5.55 + 1000.0 * e0max));
    EXPECT_NEAR(drc(p).Ce0max, e0max, 1e-12);
    int linear = 0, curved = 0;
    for (size_t i = 0; i < down.size(); ++i) {
      const double n = std::log(1.0 + strains[i]), line = sr + Eu * (n - er);
      const double natural = down[i] * (1.0 + strains[i]);
      if (line > sr - kFy + 1e-6) {
        EXPECT_NEAR(natural, line, 1e-6) << i;
        ++linear;
      } else {
        EXPECT_GT(natural, line) << i;  // the Bauschinger curve lies above the line
        ++curved;
      }
    }
    EXPECT_GT(linear, 0);
    EXPECT_GT(curved, 0);
    // Reloading passes the reversal point back onto the plateau.
    EXPECT_NEAR(walk(*m, p, at, 0.02, 0.0002).back(), kFy, 1e-6);
  }
}

// Tension into hardening (0.05) and back to -0.05: the compression branch keeps above
// the unloading line extended (Bauschinger) and heads for the shifted ultimate point, so
// it stays within -fu_nat short of that point; all three forms.
TEST_F(SteelDRCTest, HardeningReversalFollowsTheMajorCurve) {
  for (int form : {0, 1, 2}) {
    SCOPED_TRACE(form);
    ZKSteelDRC* m = read(kSteel + "BAUSCHTYPE " + std::to_string(form));
    ZKSimpleMaterPoint p(*m, 1.0);
    double at = 0.0;
    const double top = walk(*m, p, at, 0.05, 0.0005).back();
    std::vector<double> strains;
    const std::vector<double> down = walk(*m, p, at, -0.04, 0.0005, &strains);
    const double er = std::log(1.05), sr = top * 1.05, Eu = kE * (0.82 + 1.0 / (5.55 + 1000.0 * drc(p).Ce0max));
    double previous = sr;
    for (size_t i = 0; i < down.size(); ++i) {
      const double n = std::log(1.0 + strains[i]), natural = down[i] * (1.0 + strains[i]);
      ASSERT_TRUE(std::isfinite(natural)) << i;
      EXPECT_GE(natural, sr + Eu * (n - er) - 1e-6) << i;
      EXPECT_GT(natural, -m->fu_nat) << i;
      EXPECT_LE(natural, previous + 1e-9) << i;  // falling all the way
      previous = natural;
    }
    EXPECT_LT(down.back(), -kFy);
    EXPECT_EQ(drc(p).Cfrm[1], 1);
    EXPECT_EQ(drc(p).Cfract, 0);
  }
}

// Past the ultimate strain the bar fractures: natural stress on the parabola from
// (eu_nat, fu_nat), zero with zero tangent from eft_nat on, and zero for ever after.
TEST_F(SteelDRCTest, TensionFractureDescendsToZero) {
  ZKSteelDRC* m = read(kSteel);
  ZKSimpleMaterPoint p(*m, 1.0);
  double at = 0.0;
  walk(*m, p, at, 0.1, 0.002);
  const double e = 0.105, d = std::log(1.0 + e) - m->eu_nat;
  const double kappa = (m->eu_nat - m->eft_nat - 1.0) * m->fu_nat / std::pow(m->eft_nat - m->eu_nat, 2.0);
  EXPECT_NEAR(step(*m, p, e - 0.1) * (1.0 + e), d * d * kappa + (d + 1.0) * m->fu_nat, 1e-6);
  EXPECT_EQ(drc(p).Cfract, 1);
  walk(*m, p, at = e, 0.12, 0.002);
  EXPECT_EQ(drc(p).sigma()(1), 0.0);
  EXPECT_EQ(drc(p).commitTangent, 0.0);
  EXPECT_EQ(walk(*m, p, at, 0.0, 0.01).back(), 0.0);
  RM K;
  m->tangent_stiff(p, K);
  EXPECT_EQ(K(1, 1), 0.005 * kE);
}

// A curve without a finite shape (an Omega factor that is not a number) and a strain at
// -1 are refused instead of giving NaN; the state stays as it was.
TEST_F(SteelDRCTest, NonFiniteResultsAndCrushedBarsAreErrors) {
  ZKSteelDRC* m = read(kSteel);
  ASSERT_NE(m, nullptr) << raised.text;
  m->omega = std::nan("");
  ZKSimpleMaterPoint p(*m, 1.0);
  double at = 0.0;
  walk(*m, p, at, 0.05, 0.001);
  const double sigma = drc(p).sigma()(1);
  EXPECT_EQ(zk_test::raised_by([&] { walk(*m, p, at, 0.0, 0.001); }).number, 303);
  EXPECT_TRUE(std::isfinite(drc(p).sigma()(1)));
  EXPECT_LE(drc(p).sigma()(1), sigma);
  ZKSteelDRC* n = read(kSteel);
  ZKSimpleMaterPoint q(*n, 1.0);
  EXPECT_EQ(zk_test::raised_by([&] { step(*n, q, -1.0); }).number, 303);
  EXPECT_EQ(drc(q).eps()(1), 0.0);
}

// A used state and the material written and read back give the same next response.
TEST_F(SteelDRCTest, ArchiveKeepsTheResponse) {
  ZKSteelDRC* m = read(kSteel + "ESH1 0.06 FSH1 560 BAUSCHTYPE 2");
  ZKSimpleMaterPoint p(*m, 1.0);
  double at = 0.0;
  walk(*m, p, at, 0.04, 0.001);
  walk(*m, p, at, 0.01, 0.001);
  ZKSteelDRC loaded;
  zk_test::load(zk_test::store(*m), loaded);
  EXPECT_EQ(loaded.psh, m->psh);
  ZKSimpleMaterPoint q(loaded, 1.0);
  zk_test::load(zk_test::store(drc(p)), drc(q));
  EXPECT_EQ(step(loaded, q, -0.002), step(*m, p, -0.002));
}

// The smeared form: a plane layer along (1, 1) of ratio 0.02 takes the strain along its
// direction and returns ratio x bar stress x q; its items carry the material's name.
TEST_F(SteelDRCTest, SmearedLayerUsesTheCyclicLawAlongItsDirection) {
  ZKSteelDRC* m = read(kSteel + "DIRECTION 1 1 RATIO 0.02", "ZKSmearedSteelDRC");
  ASSERT_NE(m, nullptr) << raised.text;
  ASSERT_NE(dynamic_cast<ZKSmearedSteelDRC*>(m), nullptr);
  ZKSimpleMaterPoint p(*m, 1.0);
  RCV de(3), s;
  de(1) = 0.0005;
  de(2) = 0.001;
  de(3) = 0.0015;  // along the layer: (0.0005 + 0.001 + 0.0015) / 2 = 0.0015
  m->calculate_response(de, ZKMaterial::UPDATE_STATE, p, s);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(s(i), 0.02 * kE * 0.0015 * 0.5, 1e-9) << i;
  EXPECT_NE(static_cast<ZKMaterState*>(p.state)->get_data("STRESS_(STEEL)", 0), nullptr);
  RM K(3, 3);
  m->tangent_stiff(p, K);
  EXPECT_NEAR(K(1, 1), 0.02 * kE * 0.25, 1e-6);
  RM C;
  EXPECT_EQ(zk_test::raised_by([&] { m->tangent_compl(p, C); }).number, 303);
}

}  // namespace
