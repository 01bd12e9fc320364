// Carbonation and chloride ingress loads: carbonation depth, chloride content and
// induction time against their closed forms, crack factors, current densities, the
// corrosion of one reinforcement point, the corrosion result and input errors.
#include <cmath>
#include <string>
#include <vector>

#include "StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKElementLoad/ZKElementDurabilityLoads.h"
#include "ZKFEModel/ZKBeam3DGeometry.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Depth of the 0.05-year stepping from zero to t (a multiple of 0.05): K f sqrt(0.05)
// for the first step, then 0.5 / sqrt(t_n) K f 0.05 for each later step ending at t_n.
double stepped_depth(double K, double f, double t) {
  const int steps = static_cast<int>(std::lround(t / 0.05));
  double x = K * f * std::sqrt(0.05);
  for (int n = 2; n <= steps; ++n) x += 0.5 / std::sqrt(0.05 * n) * K * f * 0.05;
  return x;
}

TEST(CarbonationModelTest, DepthOverTimeFollowsTheSteppedSquareRootLaw) {
  struct Case {
    double K, w, t;
  };
  // f = 1 + 2.816 sqrt(w); the end-of-step rate keeps the stepping a few per cent below
  // the closed form K f sqrt(t) (4 % after one year, less later).
  const Case cases[] = {{1.0, 0.0, 1.0}, {1.0, 0.0, 4.0}, {2.5, 0.25, 2.0}, {0.7, 0.04, 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ZKElementCarbonationLoad load;
    load.K = c.K;
    const double f = 1.0 + 2.816 * std::sqrt(c.w);
    const double x = load.giveCarbonationDepth(c.t, c.w);
    EXPECT_NEAR(x, stepped_depth(c.K, f, c.t), 1e-9 * x);
    EXPECT_LT(x, c.K * f * std::sqrt(c.t));
    EXPECT_GT(x, 0.95 * c.K * f * std::sqrt(c.t));
    // The history continues: an earlier or equal time leaves it; a later one extends it.
    EXPECT_DOUBLE_EQ(load.giveCarbonationDepth(c.t, c.w), x);
    EXPECT_DOUBLE_EQ(load.giveCarbonationDepth(c.t / 2, c.w), x);
    EXPECT_NEAR(load.giveCarbonationDepth(2 * c.t, c.w), stepped_depth(c.K, f, 2 * c.t), 1e-9 * x);
  }
  // After 1 year from zero with w = 0 and K = 1: sqrt(0.05) + 0.025 (1/sqrt(0.1) + ... + 1/sqrt(1)).
  ZKElementCarbonationLoad one;
  one.K = 1.0;
  double expected = std::sqrt(0.05);
  for (int n = 2; n <= 20; ++n) expected += 0.025 / std::sqrt(0.05 * n);
  EXPECT_NEAR(one.giveCarbonationDepth(1.0, 0.0), expected, 1e-12);
}

TEST(CarbonationModelTest, CoefficientFromTheMixAndZeroCoefficientCases) {
  // Defaults: C_eff = 425, eps = 0.086525 / (425/3150 + 0.2) = 0.25834479, D = 1.923696e8
  // eps^3 0.5^2.2 = 721887.56, K = sqrt(D 2 (4.5871560/425) 0.00036) = 2.3685269.
  ZKElementCarbonationLoad load;
  load.setup(1.0);
  EXPECT_NEAR(load.K, 2.368526866307806, 1e-9);
  load.setup(2.0);
  EXPECT_NEAR(load.K, 2 * 2.368526866307806, 1e-9);
  // K = 0 from CO2 = 0, RH = 1, a negative porosity term, or no binder at all.
  struct Case {
    const char* name;
    double co2, rh, water, cement, scm;
  };
  const Case zero[] = {{"CO2 0", 0.0, 0.5, 200, 400, 50},
                       {"RH 1", 0.00036, 1.0, 200, 400, 50},
                       {"RH above 1", 0.00036, 1.2, 200, 400, 50},
                       {"negative porosity", 0.00036, 0.5, 50, 400, 50},
                       {"no binder", 0.00036, 0.5, 200, 0, 0}};
  for (const Case& c : zero) {
    SCOPED_TRACE(c.name);
    ZKElementCarbonationLoad z;
    z.co2 = c.co2, z.rh = c.rh, z.water = c.water, z.cement = c.cement, z.scm = c.scm;
    z.setup(1.0);
    EXPECT_EQ(z.K, 0.0);
    EXPECT_EQ(z.giveCarbonationDepth(3.0, 0.2), 0.0);
    EXPECT_EQ(z.giveInductionTime_(0.0, -1.0), 1e20);
    EXPECT_EQ(z.giveInductionTime_(0.3, -1.0), 1e20);
  }
}

TEST(CarbonationModelTest, InductionTimeOfSoundAndCrackedCover) {
  // Sound cover: T = c^2 / K^2; the first crack step from 0 is exact, later steps
  // integrate c^2 / (K^2 (1 + 2.816 sqrt(w))^2) by midpoint slopes, about 3 % above it
  // at w = 0.3 (the slope is steep near the first step).
  ZKElementCarbonationLoad load;
  load.K = 2.0;
  EXPECT_DOUBLE_EQ(load.giveInductionTime_(0.0, -1.0), 400.0 / 4.0);  // nominal cover 20 mm
  const double g1 = 1.0 + 2.816 * 0.1;
  EXPECT_NEAR(load.giveInductionTime_(0.01, -1.0), 400.0 / (4.0 * g1 * g1), 1e-12);
  const double g3 = 1.0 + 2.816 * std::sqrt(0.3);
  const double cracked = load.giveInductionTime_(0.3, -1.0);
  EXPECT_GT(cracked, 400.0 / (4.0 * g3 * g3));
  EXPECT_LT(cracked, 1.04 * 400.0 / (4.0 * g3 * g3));
  // A crack that closes again keeps the induction time of the widest crack.
  EXPECT_DOUBLE_EQ(load.giveInductionTime_(0.1, -1.0), cracked);
  // An explicit cover of 30 mm on a fresh history.
  ZKElementCarbonationLoad other;
  other.K = 3.0;
  EXPECT_DOUBLE_EQ(other.giveInductionTime_(0.0, 30.0), 100.0);
}

TEST(CarbonationModelTest, CurrentDensityCrackingAndSpallingPenetration) {
  ZKElementCarbonationLoad load;
  struct Case {
    double rh, i;
  };
  // Piecewise linear through (0.5,1) (0.6,2) (0.8,10) (0.95,50) (0.98,200) (1,50); 10 at or
  // below 0.5 and 50 above 1.
  const Case cases[] = {{0.3, 10},   {0.5, 10},    {0.5001, 1.001}, {0.6, 2},  {0.7, 6},
                        {0.875, 30}, {0.965, 125}, {0.99, 125},     {1.0, 50}, {1.2, 50}};
  for (const Case& c : cases) EXPECT_NEAR(load.i_corr_fnc_(c.rh), c.i, 1e-9) << c.rh;
  // x_cr in metres: 7.44e-5 + 7.3e-6 30/16 - 1.74e-5 3.5.
  EXPECT_NEAR(load.x_corr_cr_fnc_(16.0, 30.0), 7.44e-05 + 7.3e-06 * 30.0 / 16.0 - 1.74e-05 * 3.5, 1e-15);
  EXPECT_NEAR(load.x_corr_sp_fnc_(0.2, 0.01), 0.8 / 9.5 + 0.01, 1e-15);
  EXPECT_NEAR(load.x_corr_sp_fnc_(1.5, 0.01), -0.5 / 9.5 + 0.01, 1e-15);  // wider than W_D
  EXPECT_NEAR(load.dx_corr_dt_fnc_(2.0, 0), 2.0 * 0.0116, 1e-15);
  EXPECT_NEAR(load.dx_corr_dt_fnc_(2.0, 1), 0.03, 1e-15);
}

// Chloride content of the error-function profile: C = a C_s (1 - erf(d / (2 sqrt(D_a F t))))
// with D_a = D_ref (t_ref/t)^m / (1 - m) before t_c and D_ref (t_ref/t_c)^m (1 + t_c/t m/(1-m))
// after; erf here is the standard library's.
TEST(ChlorideModelTest, ContentAtTheCoverAgainstTheErrorFunctionSolution) {
  struct Case {
    double a, t, w, d;
  };
  const Case cases[] = {{1.0, 5.0, 0.0, 20.0}, {1.0, 30.0, 0.0, 20.0}, {0.8, 50.0, 0.0, 35.0},
                        {1.0, 2.0, 0.1, 20.0}, {1.0, 12.0, 0.0, -1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ZKElementChloridesLoad load;
    const double Dr = 31.53, tr = 10.0, m = 0.66, tc = 30.0;
    const double Da = c.t < tc ? Dr * std::pow(tr / c.t, m) / (1 - m)
                               : Dr * std::pow(tr / tc, m) * (1 + (tc / c.t) * m / (1 - m));
    const double F = 1.0 + 4.73 * c.w + 31.61 * c.w * c.w;
    const double d = c.d < 0 ? 20.0 : c.d;
    const double expected = c.a * 0.103 * (1.0 - std::erf(d / (2.0 * std::sqrt(Da * F * c.t))));
    // my_erf is a rational approximation good to about 1e-7.
    EXPECT_NEAR(load.giveConcentrationAtReinforcement(c.a, c.t, c.w, c.d), expected, 3e-7 * 0.103);
  }
  // At t_c both forms of D_a agree: D_ref (t_ref/t_c)^m / (1 - m).
  ZKElementChloridesLoad load;
  EXPECT_NEAR(load.apparent_diffusion(30.0), 31.53 * std::pow(10.0 / 30.0, 0.66) / 0.34, 1e-10);
  EXPECT_NEAR(load.apparent_diffusion(30.0 - 1e-9), load.apparent_diffusion(30.0), 1e-6);
  EXPECT_EQ(load.giveConcentrationAtReinforcement(1.0, 0.0, 0.0, 20.0), 0.0);
}

TEST(ChlorideModelTest, CrackFactorAndRecalculatedDepth) {
  double w = 0.0, F = 1.0;
  EXPECT_NEAR(ZKElementChloridesLoad::crack_factor(w, F, 0.1), 1.7891, 1e-12);
  EXPECT_NEAR(ZKElementChloridesLoad::crack_factor(w, F, 0.05), 1.7891, 1e-12);  // never narrower
  EXPECT_NEAR(ZKElementChloridesLoad::crack_factor(w, F, 0.255), 1 + 4.73 * 0.255 + 31.61 * 0.255 * 0.255, 1e-12);
  // The profile through (d_r, C_r) gives C_r back at d_r and a C_s (1 - erf(d/L)) elsewhere.
  ZKElementChloridesLoad load;
  const double C_r = load.giveConcentrationAtReinforcement(1.0, 10.0, 0.0, 20.0);
  EXPECT_NEAR(load.recalcConcentrationAtReinforcement(1.0, C_r, 20.0, -1.0), C_r, 1e-9);
  const double expected30 = load.giveConcentrationAtReinforcement(1.0, 10.0, 0.0, 30.0);
  EXPECT_NEAR(load.recalcConcentrationAtReinforcement(1.0, C_r, 30.0, -1.0), expected30, 1e-6 * 0.103);
  EXPECT_DOUBLE_EQ(load.recalcConcentrationAtReinforcement(1.0, 0.05, 7.0, 0.0), 0.05);
}

TEST(ChlorideModelTest, InductionTimeIsWhenTheContentAtTheCoverReachesTheCriticalOne) {
  struct Case {
    double cover, C_crit;
  };
  // Short induction (before t_c) and long induction (after t_c).
  const Case cases[] = {{20.0, 0.014}, {60.0, 0.03}, {45.0, 0.014}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cover);
    ZKElementChloridesLoad load;
    load.C_crit = c.C_crit;
    const double T = load.giveInductionTime_(1.0, 0.0, c.cover);
    ASSERT_GT(T, 0.0);
    ASSERT_LT(T, 1e6);
    EXPECT_NEAR(load.giveConcentrationAtReinforcement(1.0, T, 0.0, c.cover), c.C_crit, 1e-6 * c.C_crit) << T;
  }
  ZKElementChloridesLoad load;
  EXPECT_EQ(load.giveInductionTime_(0.1, 0.0, -1.0), 1e20);  // a C_s below C_crit
  ZKElementChloridesLoad equal;  // a C_s equal to C_crit: erfinv(0) = 0
  equal.C_s = 0.014;
  EXPECT_GT(equal.giveInductionTime_(1.0, 0.0, -1.0), 1e18);  // h = 1e20: beyond any analysis
  // No diffusion: no chlorides ever and no induction.
  ZKElementChloridesLoad sealed;
  sealed.D_ref = 0.0;
  EXPECT_EQ(sealed.giveConcentrationAtReinforcement(1.0, 10.0, 0.0, 20.0), 0.0);
  EXPECT_EQ(sealed.giveInductionTime_(1.0, 0.0, 20.0), 1e20);
}

TEST(ChlorideModelTest, CurrentDensityOfLiuAndWeyers) {
  ZKElementChloridesLoad load;  // cement 250
  const double T = 298.15;
  EXPECT_EQ(load.i_corr_fnc_(0.36 / 250.0 * (1 - 1e-9), T, 1.0), 0.0);
  // a = 0.36: a' = 0.6084, R_c = exp(8.03 - 0.549 ln 1.6084).
  const double a1 = 1.69 * 0.36, Rc = std::exp(8.03 - 0.549 * std::log(1 + a1));
  const double i1 =
      0.926 * std::exp(7.98 + 0.7771 * std::log(a1) - 3006 / T - 0.000116 * Rc + 2.24 * std::pow(1.0, -0.215));
  EXPECT_NEAR(load.i_corr_fnc_(0.36 / 250.0, T, 1.0), i1, 1e-9 * i1);
  EXPECT_DOUBLE_EQ(load.i_corr_fnc_(0.004, T, 0.01), load.i_corr_fnc_(0.004, T, 0.1));
  EXPECT_EQ(load.i_corr_fnc_(0.004, 0.0, 1.0), 0.0);  // no absolute temperature, no current
  EXPECT_NEAR(load.x_corr_cr_fnc_(16.0, 30.0), 1000 * (7.44e-05 + 7.3e-06 * 30.0 / 16.0 - 1.74e-05 * 3.5), 1e-12);
  EXPECT_NEAR(load.x_corr_sp_fnc_(1.5, 0.02), 0.02, 1e-15);  // wider than W_D
  EXPECT_NEAR(load.dx_corr_dt_fnc_(1.0, 0), 3.0 * 0.0116, 1e-15);
}

// A 16 mm bar (model length m, F_L = 1000) 30 mm below the face z = 0 of a unit square,
// MAX_REINF_DEPTH 0.05; K = 10 gives T_ind = 900 / 100 = 9 years. From t_prev = 9 to t = 19
// at RH_AVER 0.6 (i = 2) the penetration grows by 2 x 0.0116 x 10 = 0.232 mm (W_D 10 keeps
// the cover from spalling: x_sp = 10/9.5 + x_cr), so d = 16 - 0.464 mm and the remaining
// fraction (15.536/16)^2.
class ReinfCorrosionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    load.K = 10.0;
    load.corrosion.MAX_REINF_DEPTH = 0.05;
    load.corrosion.W_D = 10.0;
    ZKExposedFace face;
    face.count = 4;
    const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) face.x[k][c] = corners[k][c];
    faces.push_back(face);
    point.group = 1, point.element_index = 2, point.index = 1, point.node_id = 7;
    point.x[0] = 0.5, point.x[1] = 0.5, point.x[2] = 0.03;
    point.A0 = kPi * 0.008 * 0.008;
    point.element = &bar;
    point.points = 2;
  }
  int update(double t, double t_prev) {
    load.crack_h = load.induction_h = 0.0;
    return zk_update_reinf_point_corrosion(load, ZK_CARBONATION_CORROSION_NAME, faces, point, 1000.0, 0.0, t, t_prev,
                                           0.001, map, &nodes);
  }
  ZKElementCarbonationLoad load;
  std::vector<ZKExposedFace> faces;
  ZKReinfPoint point;
  ZKElement bar;
  ZKCorrosionMap map;
  AB_UM<int, int> nodes;
};

TEST_F(ReinfCorrosionTest, BarAreaLossAfterTenYearsOfCorrosion) {
  EXPECT_EQ(update(19.0, 9.0), 1);
  ASSERT_EQ(map.size(), 1u);
  const double f = std::pow(15.536 / 16.0, 2.0);
  EXPECT_NEAR(map.at({1, 2, 1}), f, 1e-9);
  ASSERT_EQ(nodes.GetSize(), 1);
  EXPECT_EQ(nodes(1), 7);
  // The element's array set was created with its 2 points uncorroded.
  int index = 0;
  auto* set = dynamic_cast<ZKDurabilityArraySet*>(get_object_ptr(bar.total_data_list(), "CCorrosion", index, -1, 0));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->GetSize(), 2);
  EXPECT_EQ((*set)(1)(1), 1.0);
  // Only the corroded time of the step counts: from 4 to 14 is 5 years after T_ind.
  map.clear();
  update(14.0, 4.0);
  EXPECT_NEAR(map.at({1, 2, 1}), std::pow((16.0 - 2 * 0.116) / 16.0, 2.0), 1e-9);
}

TEST_F(ReinfCorrosionTest, PointsBeforeInductionOutsideOrWithoutAreaAreNotCorroded) {
  // Before the induction time: listed, unchanged.
  EXPECT_EQ(update(8.0, 7.0), 1);
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(nodes.GetSize(), 1);
  // Deeper than MAX_REINF_DEPTH, or beside the face: not found.
  point.x[2] = 0.06;
  EXPECT_EQ(update(19.0, 9.0), 0);
  point.x[2] = 0.03;
  point.x[0] = 1.5;
  EXPECT_EQ(update(19.0, 9.0), 0);
  // A bar without area has no fraction (no 0/0).
  point.x[0] = 0.5;
  point.A0 = 0.0;
  EXPECT_EQ(update(19.0, 9.0), 0);
  EXPECT_TRUE(map.empty());
}

// A time function that runs backwards (t below t_prev) corrodes nothing and restores nothing.
TEST_F(ReinfCorrosionTest, ABackwardStepLeavesTheFraction) {
  update(9.5, 19.0);
  ASSERT_EQ(map.size(), 1u);
  EXPECT_NEAR(map.at({1, 2, 1}), 1.0, 1e-12);
}

TEST_F(ReinfCorrosionTest, ACorrodedThroughBarKeepsAPositiveFraction) {
  load.corrosion.DX_CORR_DT_SPALLING = 1e6;  // spalled at once: 1000 mm/year
  load.corrosion.W_D = 0.0;
  update(19.0, 9.0);
  const double f = map.at({1, 2, 1});
  EXPECT_GE(f, 0.0);
  EXPECT_LE(f, std::pow(1e-10 / 1000.0, 2.0) * kPi / 4.0 / point.A0 * (1 + 1e-9));
}

// With a creep history the current density of each sub-step follows the history's
// humidity at its absolute time (corrosion age + T_ind = 9 years, model time in years):
// humidity 0.6 at 9 rising linearly to 0.8 at 19 gives i = 2 + 0.8 (t - 9), whose integral
// over the ten years, 20 + 40 = 60, the sub-steps' midpoints take exactly; x = 60 x 0.0116.
TEST_F(ReinfCorrosionTest, ACreepHistoryGivesTheHumidityOfEachSubStep) {
  ZKTimeTempHumidHistory history;
  history.allocate_id(ZKTimeTempHumid(9.0, 20.0, 0.6));
  history.allocate_id(ZKTimeTempHumid(19.0, 20.0, 0.8));
  load.creep_history = &history;
  load.years_per_time = 1.0;
  update(19.0, 9.0);
  const double x = 60.0 * 0.0116;
  EXPECT_NEAR(map.at({1, 2, 1}), std::pow((16.0 - 2.0 * x) / 16.0, 2.0), 1e-9);
  load.creep_history = nullptr;
}

TEST(ReinfCorrosionResultTest, AreaLossItems) {
  ZKData_REINF_CORROSION attr;
  EXPECT_EQ(std::string(attr.label().GetString()), "REINF_CORROSION");
  AB_UM<double, double> cl, c;
  cl.SetSize(1, -1);
  c.SetSize(1, -1);
  cl(1) = 0.9;
  c(1) = 0.8;
  attr.chlorides = &cl;
  attr.carbonation = &c;
  EXPECT_NEAR(*static_cast<double*>(attr.item_ptr(1)), 1 - 0.72, 1e-15);
  EXPECT_NEAR(*static_cast<double*>(attr.item_ptr(2)), 0.1, 1e-15);
  EXPECT_NEAR(*static_cast<double*>(attr.item_ptr(3)), 0.2, 1e-15);
  EXPECT_EQ(attr.item_ptr(4), nullptr);
  attr.chlorides = nullptr;  // an absent kind counts as uncorroded
  EXPECT_NEAR(*static_cast<double*>(attr.item_ptr(1)), 0.2, 1e-15);
  EXPECT_EQ(std::string(attr.item_label(2).GetString()), "Chlorides");
}

class DurabilityInputTest : public StructuresInputTest {};

TEST_F(DurabilityInputTest, LoadsAreReadWithTheirAttributesAndGuardedParameters) {
  const std::string head = "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0\nSELECTION \"top\" LIST 1 2 ;\n";
  ASSERT_EQ(run(head + "LOAD CASE 1 LOAD CARBONATION GROUP 1 NODES \"top\" CO2 0.0004 TYPE_STRING \"a\" "
                       "RH_AVER 0.8 MAX_REINF_DEPTH 0.05\n")
                .number,
            -1)
      << err.str();
  auto* c = dynamic_cast<ZKElementCarbonationLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(1)));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->co2, 0.0004);
  EXPECT_EQ(c->rh_aver, 0.8);
  EXPECT_EQ(c->corrosion.MAX_REINF_DEPTH, 0.05);
  EXPECT_GT(c->K, 0.0);
  EXPECT_GE(model->output_register.find_data_attr("CARBONATION_A", "ELEMENT_NODES", -1, 0), 1);
  EXPECT_GE(model->output_register.find_data_attr("REINF_CORROSION", "ELEMENT_NODES", -1, 0), 1);
  EXPECT_EQ(std::string(static_cast<const char*>(c->item_ptr(17))), "Carbonation");
  EXPECT_EQ(c->number_of_items(), 29);

  // Values that would divide by zero or break the ageing law are input errors.
  const char* bad[] = {"CHLORIDES M_COEFF 1.0", "CHLORIDES TIME_M_COEFF 0", "CHLORIDES TIME_D_REF 0",
                       "CHLORIDES D_REF -1", "CARBONATION B 0", "CARBONATION MAX_CORR_DT 0", "CHLORIDES PSI 0"};
  for (const char* item : bad) {
    SCOPED_TRACE(item);
    TearDown();
    SetUp();
    EXPECT_EQ(run(head + "LOAD CASE 1 LOAD " + item + "\n").number, 501);
  }
}

// Every stored field comes back; the history values are not archived.
TEST_F(DurabilityInputTest, ArchiveRoundTripsOfBothLoads) {
  const std::string head = "TASK DIMENSION 2\nUNITS LENGTH \"m\" MASS \"kg\" ;\nJOINT COORDINATES 1 0 0  2 1 0\nSELECTION \"top\" LIST 1 2 ;\n";
  ASSERT_EQ(run(head + "LOAD CASE 1 LOAD CARBONATION GROUP 1 NODES \"top\" WATER_MASS 180 RH 0.6 "
                       "MERGE_STRING \"m\" TYPE_STRING \"t\" RH_AVER 0.7 A1 1e-4 W_D 0.5 MAX_REINF_DEPTH 0.04 "
                       "MAX_CORR_DT 0.1 PSI 2 TIME_FNC_ID 3 IMMEDIATE_UPDATE_CORROSION_ON\n"
                       "LOAD CHLORIDES GROUP 1 NODES \"top\" D_REF 20 TIME_D_REF 5 M_COEFF 0.5 TIME_M_COEFF 40 "
                       "CS 0.2 CL_CRIT 0.02 CONCRETE_COVER 35 CEMENT_MASS 300 T_AVER_OFFSET 15 R_CORR 2\n")
                .number,
            -1)
      << err.str();
  auto* c = dynamic_cast<ZKElementCarbonationLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(1)));
  auto* l = dynamic_cast<ZKElementChloridesLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(2)));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(l, nullptr);
  c->depth_h = 5.0;
  ZKElementCarbonationLoad cb;
  zk_test::load(zk_test::store(*c), cb);
  EXPECT_EQ(cb.water, 180.0);
  EXPECT_EQ(cb.rh, 0.6);
  EXPECT_EQ(std::string(cb.merge_string.GetString()), "m");
  EXPECT_EQ(std::string(cb.type_string.GetString()), "t");
  EXPECT_EQ(cb.nodes_name, c->nodes_name);
  EXPECT_DOUBLE_EQ(cb.K, c->K);
  EXPECT_EQ(cb.rh_aver, 0.7);
  EXPECT_EQ(cb.corrosion.A1, 1e-4);  // metres in a metre model
  EXPECT_EQ(cb.corrosion.W_D, 500.0);  // 0.5 m in mm
  EXPECT_EQ(cb.corrosion.MAX_REINF_DEPTH, 0.04);
  EXPECT_EQ(cb.corrosion.MAX_CORR_DT, 0.1);
  EXPECT_EQ(cb.corrosion.PSI, 2.0);
  EXPECT_EQ(cb.corrosion.time_function.get_ref_id(), 3);
  EXPECT_EQ(cb.corrosion.immediate_update, 1);
  EXPECT_EQ(cb.depth_h, 0.0);
  ZKElementChloridesLoad lb;
  zk_test::load(zk_test::store(*l), lb);
  EXPECT_EQ(lb.D_ref, l->D_ref);
  EXPECT_EQ(lb.t_ref, l->t_ref);
  EXPECT_EQ(lb.m, 0.5);
  EXPECT_EQ(lb.t_c, l->t_c);
  EXPECT_EQ(lb.C_s, 0.2);
  EXPECT_EQ(lb.C_crit, 0.02);
  EXPECT_EQ(lb.cover, 35000.0);  // 35 m in mm
  EXPECT_EQ(lb.cement, 300.0);
  EXPECT_EQ(lb.T_offset, 15.0);
  EXPECT_EQ(lb.corrosion.R_CORR, 2.0);
  EXPECT_EQ(ZKElementChloridesLoad().corrosion.R_CORR, 3.0);
  EXPECT_EQ(ZKElementCarbonationLoad().corrosion.R_CORR, 1.0);
}

// MAX_REINF_DEPTH is harmonised within a load case: carbonation 0.02 and 0.03 and chlorides
// 0.025 of case 1 all hold 0.03 afterwards; the carbonation load of case 2 (0.01) keeps its own.
TEST_F(DurabilityInputTest, TheDeepestReinforcementOfALoadCaseHoldsForAllItsLoads) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0\nSELECTION \"top\" LIST 1 2 ;\n"
                "LOAD CASE 1\n LOAD CARBONATION GROUP 1 NODES \"top\" MAX_REINF_DEPTH 0.02\n"
                " LOAD CHLORIDES GROUP 1 NODES \"top\" MAX_REINF_DEPTH 0.025\n"
                " LOAD CARBONATION GROUP 1 NODES \"top\" MAX_REINF_DEPTH 0.03 MERGE_STRING \"other\"\n"
                "LOAD CASE 2\n LOAD CARBONATION GROUP 1 NODES \"top\" MAX_REINF_DEPTH 0.01\n")
                .number,
            -1)
      << err.str();
  ASSERT_EQ(model->load_cases(1).loads.GetSize(), 3);
  zk_update_durability_loads(model.get(), model->load_cases(1), 1.0, 0);
  auto depth = [&](int lc, int k) {
    ZKObject* load = static_cast<ZKLoad*>(model->load_cases(lc).loads(k));
    if (auto* c = dynamic_cast<ZKElementCarbonationLoad*>(load)) return c->corrosion.MAX_REINF_DEPTH;
    return dynamic_cast<ZKElementChloridesLoad&>(*load).corrosion.MAX_REINF_DEPTH;
  };
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(depth(1, k), 0.03) << k;
  EXPECT_EQ(depth(2, 1), 0.01);
}

// A missing boundary selection: warning 707 and no per-node results; the step goes on.
TEST_F(DurabilityInputTest, AMissingSelectionIsWarnedAndIgnored) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0\n"
                "LOAD CASE 1 LOAD CARBONATION GROUP 1 NODES \"nowhere\"\n")
                .number,
            -1);
  zk_update_durability_loads(model.get(), model->load_cases(1), 1.0, 0);
  const std::string all = msg.str() + err.str() + out.str();
  EXPECT_NE(all.find("Warning: Boundary element load for load_case 1, load 1 has unspecified or empty selection "
                     "\"nowhere\""),
            std::string::npos)
      << all;
}

// The unit cube (shape 4): a face counts when all its nodes are exposed; a point 30 mm
// above the bottom face (model length m) corrodes through it alone.
TEST_F(DurabilityInputTest, ExposedFacesOfAHexahedron) {
  ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0  2 1 0 0  3 1 1 0  4 0 1 0  5 0 0 1  6 1 0 1  7 1 1 1 "
                " 8 0 1 1\n")
                .number,
            -1);
  ZKElement cube;
  cube.incidences.SetSize(8, -1);
  for (int j = 1; j <= 8; ++j) cube.incidences(j).set_ref_id(j, -1);
  unsigned bottom = 0, all = 0;
  for (int j = 1; j <= 5; ++j) bottom |= 1u << (j - 1);  // nodes 1-4 and 5
  for (int j = 1; j <= 8; ++j) all |= 1u << (j - 1);
  const std::vector<ZKExposedFace> faces = zk_exposed_faces(model.get(), cube, 4, bottom);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].count, 4);
  EXPECT_EQ(faces[0].x[2][0], 1.0);
  EXPECT_EQ(faces[0].x[2][1], 1.0);
  EXPECT_EQ(zk_exposed_faces(model.get(), cube, 4, all).size(), 6u);
  EXPECT_EQ(zk_exposed_faces(model.get(), cube, 7, all).size(), 0u);  // a shape without faces
  ZKElementCarbonationLoad load;
  load.K = 10.0;
  load.corrosion.MAX_REINF_DEPTH = 0.05;
  ZKElement bar;
  ZKReinfPoint point;
  point.group = 1, point.element_index = 1, point.index = 1, point.node_id = 9;
  point.x[0] = 0.3, point.x[1] = 0.6, point.x[2] = 0.03;
  point.A0 = kPi * 0.008 * 0.008;
  point.element = &bar;
  point.points = 1;
  ZKCorrosionMap map;
  EXPECT_EQ(zk_update_reinf_point_corrosion(load, ZK_CARBONATION_CORROSION_NAME,
                                            zk_exposed_faces(model.get(), cube, 4, all), point, 1000.0, 0.0, 19.0,
                                            9.0, 0.001, map, nullptr),
            1);
  EXPECT_EQ(map.size(), 1u);
}

// The chloride point: the content at the nominal cover interpolated at the projection
// with the face weights and carried to the point's cover; the temperature is the offset
// (25) plus the model's base temperature (0 degC), or with a creep history the offset plus
// the history's temperature at the sub-step's absolute time, in kelvin.
TEST_F(DurabilityInputTest, ChloridePointContentAndTemperature) {
  ASSERT_EQ(run("TASK DIMENSION 3\n").number, -1) << err.str();
  ZKElementChloridesLoad load;
  ZKDurabilityArraySet arrays;
  arrays.SetSize(4, -1);
  const double contents[4] = {0.02, 0.04, 0.03, 0.01};
  for (int j = 1; j <= 4; ++j) {
    arrays(j).SetSize(6, -1);
    for (int k = 1; k <= 6; ++k) arrays(j)(k) = 0.0;
    arrays(j)(5) = contents[j - 1];
  }
  ZKExposedFace face;
  face.count = 4;
  for (int k = 0; k < 4; ++k) face.nodes[k] = k + 1;
  const double weights[4] = {0.25, 0.5, 0.25, 0.0};
  load.face_arrays = &arrays;
  load.point_in_face(face, weights, 30.0);
  const double at_cover = 0.25 * 0.02 + 0.5 * 0.04 + 0.25 * 0.03;
  EXPECT_NEAR(load.point_content, load.recalcConcentrationAtReinforcement(1.0, at_cover, 30.0, -1.0), 1e-15);
  EXPECT_LT(load.point_content, at_cover);  // deeper than the nominal cover
  EXPECT_NEAR(load.point_temperature, 298.15, 1e-9);
  EXPECT_NEAR(load.current_density(1.0, 2.0), load.i_corr_fnc_(load.point_content, 298.15, 1.0), 1e-12);
  ZKTimeTempHumidHistory history;
  history.allocate_id(ZKTimeTempHumid(0.0, 0.0, 0.6));
  history.allocate_id(ZKTimeTempHumid(10.0, 10.0, 0.6));
  load.creep_history = &history;
  load.years_per_time = 1.0;
  // Age 1 year after an induction time of 2 years: the history's 3 degC.
  EXPECT_NEAR(load.current_density(1.0, 2.0), load.i_corr_fnc_(load.point_content, 273.15 + 28.0, 1.0), 1e-9);
  load.creep_history = nullptr;
  load.face_arrays = nullptr;
}

// Points of an embedded 3D beam: an 8-node element of two sections (x = 0 and 1) whose
// corners k1 .. k4 lie at (y, z) = (0.15, 0.25), (0.15, -0.25), (-0.15, -0.25), (-0.15, 0.25),
// so w = 0.3 (along y, u = +1 at k1, k2) and h = 0.5 (along z, s = +1 at k1, k4); a bar at
// (u, s) lies at y = 0.15 u, z = 0.25 s with the area a w h / 4, its index (P - 1) n + i.
TEST_F(DurabilityInputTest, PointsOfAnEmbeddedBeamSection) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"b\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
      "BARS NUMBER 2 MATERIAL 1 ST_AREA 0.1 S_COORD 0.5 T_COORD -0.5 MATERIAL 1 ST_AREA 0.2 S_COORD -0.8 T_COORD 0.6 ;\n"
      "JOINT COORDINATES 1 0 0.15 0.25  2 0 0.15 -0.25  3 0 -0.15 -0.25  4 0 -0.15 0.25"
      "  5 1 0.15 0.25  6 1 0.15 -0.25  7 1 -0.15 -0.25  8 1 -0.15 0.25\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n";
  ASSERT_EQ(run(text).number, -1) << err.str();
  auto* beam = dynamic_cast<ZKBeam3DGeometry*>(model->get_geometry_ptr(static_cast<int>(model->element_groups(1).geometry)));
  ASSERT_NE(beam, nullptr);
  ASSERT_EQ(beam->number_of_bars(), 2);
  EXPECT_EQ(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::embedded_reinforcement_kind(model.get(), 1), 3);
  std::vector<ZKReinfPoint> points;
  zk_reinf_element_points(model.get(), 2, 1, 1, points);
  ASSERT_EQ(points.size(), 4u);
  for (int P = 1; P <= 2; ++P)
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE(P * 10 + i);
      const ZKReinfPoint& p = points[(P - 1) * 2 + (i - 1)];
      const double u = beam->bar_coords(1)(i), sc = beam->bar_coords(2)(i);
      EXPECT_EQ(p.index, (P - 1) * 2 + i);
      EXPECT_EQ(p.points, 4);
      EXPECT_EQ(p.node_id, 4 * P - 3);
      EXPECT_NEAR(p.x[0], P - 1.0, 1e-12);
      EXPECT_NEAR(p.x[1], 0.15 * u, 1e-12);
      EXPECT_NEAR(p.x[2], 0.25 * sc, 1e-12);
      EXPECT_NEAR(p.A0, beam->bar_areas(i) * 0.3 * 0.5 / 4.0, 1e-12);
      EXPECT_EQ(p.h_s, 0.0);
    }
  // A plain solid group holds no reinforcement.
  EXPECT_EQ(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::embedded_reinforcement_kind(model.get(), 2), 0);
}

// MERGE: a carbonation load on the next element with the same mix merges into the earlier
// one, which then reaches both elements and the union of the two boundary lists; a load
// of another mix, or without MERGE, stands alone. Chlorides merge on cover, C_s and C_crit.
TEST_F(DurabilityInputTest, LoadsOfOneMixMergeIntoTheEarlierLoad) {
  const std::string head =
      "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
      "SELECTION \"a\" LIST 1 2 ;\nSELECTION \"b\" LIST 2 3 ;\nLOAD CASE 1\n";
  struct Case {
    const char* what;
    std::string loads;
    int kept;
  } cases[] = {
      {"same mix", "LOAD CARBONATION GROUP 1 ELEMENT 1 NODES \"a\" MERGE\n"
                   "LOAD CARBONATION GROUP 1 ELEMENT 2 NODES \"b\" MERGE\n", 1},
      {"other CO2", "LOAD CARBONATION GROUP 1 ELEMENT 1 NODES \"a\" MERGE\n"
                    "LOAD CARBONATION GROUP 1 ELEMENT 2 NODES \"b\" CO2 0.001 MERGE\n", 2},
      {"no MERGE", "LOAD CARBONATION GROUP 1 ELEMENT 1 NODES \"a\"\n"
                   "LOAD CARBONATION GROUP 1 ELEMENT 2 NODES \"b\"\n", 2},
      {"other merge string", "LOAD CARBONATION GROUP 1 ELEMENT 1 NODES \"a\" MERGE_STRING \"x\"\n"
                             "LOAD CARBONATION GROUP 1 ELEMENT 2 NODES \"b\" MERGE_STRING \"y\"\n", 2},
      // A range of elements after a single one: the earlier load could not take the
      // range, so the two stand side by side instead of losing the range's elements.
      {"a range after one element", "LOAD CARBONATION GROUP 1 ELEMENT 3 NODES \"a\" MERGE\n"
                                    "LOAD CARBONATION GROUP 1 ELEMENT 1 TO 2 NODES \"b\" MERGE\n", 2},
      {"chlorides", "LOAD CHLORIDES GROUP 1 ELEMENT 1 NODES \"a\" MERGE\n"
                    "LOAD CHLORIDES GROUP 1 ELEMENT 2 NODES \"b\" MERGE\n", 1},
      {"chlorides of another threshold", "LOAD CHLORIDES GROUP 1 ELEMENT 1 NODES \"a\" MERGE\n"
                                         "LOAD CHLORIDES GROUP 1 ELEMENT 2 NODES \"b\" CL_CRIT 0.03 MERGE\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_EQ(run(head + c.loads).number, -1) << err.str();
    ZKLoadCase& lc = model->load_cases(1);
    ASSERT_EQ(lc.loads.GetSize(), c.kept);
    if (c.kept != 1) continue;
    auto* load = dynamic_cast<ZKElementLoad*>(static_cast<ZKLoad*>(lc.loads(1)));
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->element_id_to.get_ref_id(), 2);
    const CString& name = dynamic_cast<ZKElementCarbonationLoad*>(load) != nullptr
                              ? dynamic_cast<ZKElementCarbonationLoad*>(load)->nodes_name
                              : dynamic_cast<ZKElementChloridesLoad*>(load)->nodes_name;
    EXPECT_EQ(std::string(name.GetString()),
              std::string("a") + (dynamic_cast<ZKElementCarbonationLoad*>(load) != nullptr ? "&$CARBONATIONLMERGED$&"
                                                                                           : "&$CHLORIDELMERGED$&"));
    int index = 0;
    auto* merged = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*zk_named_selections(model.get()), name.GetString(),
                                                                 index, -1, 0));
    ASSERT_NE(merged, nullptr);
    std::vector<int> ids;
    for (int i = 1; i <= merged->GetSize(); ++i) ids.push_back((*merged)(i));
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
  }
}

// Points of an embedded layered shell: a degenerated shell of 16 nodes (its top corners
// 1-4 at z = 0.1, bottom corners 5-8 at z = -0.1, top and bottom mid-sides 9-12 and 13-16)
// pairs (l, l + 4) for l = 1 .. 4 and (l + 4, l + 8) for l = 5 .. 8, thickness c = 0.2. A
// reinforcement layer at position p lies at z = 0.1 p, with the area min(pi d^2 / 4, t c / 2)
// and the index (l - 1) n + j; the point takes the pair's bottom node.
TEST_F(DurabilityInputTest, PointsOfAnEmbeddedLayeredShell) {
  const double xy[8][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {0.5, 1}, {0, 0.5}, {0.5, 0}, {1, 0.5}};
  std::string joints = "JOINT COORDINATES";
  auto node = [&](int id, const double* p, double z) {
    joints += " " + std::to_string(id) + " " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
              std::to_string(z);
  };
  for (int k = 0; k < 4; ++k) node(1 + k, xy[k], 0.1), node(5 + k, xy[k], -0.1);
  for (int k = 0; k < 4; ++k) node(9 + k, xy[4 + k], 0.1), node(13 + k, xy[4 + k], -0.1);
  const std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" + joints +
      "\nMATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"s\" TYPE \"ZKAhmadElement32S8\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 1 THICKNESS 2 "
      "REINFORCEMENT LAYER 1 MATERIAL 1 THICKNESS 0.004 POSITION 0.6 DIAMETER 0.012 "
      "REINFORCEMENT LAYER 2 MATERIAL 1 THICKNESS 0.1 POSITION -0.6 DIAMETER 0.012 ;\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 16 1 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n";
  ASSERT_EQ(run(text).number, -1) << err.str();
  EXPECT_EQ(ZKData_ELEMENT_NODES_TO_GLOBAL_NODES::embedded_reinforcement_kind(model.get(), 1), 2);
  std::vector<ZKReinfPoint> points;
  zk_reinf_element_points(model.get(), 1, 1, 1, points);
  ASSERT_EQ(points.size(), 16u);
  const double bar = kPi * 0.006 * 0.006;
  const double areas[2] = {std::min(bar, 0.004 * 0.2 / 2.0), std::min(bar, 0.1 * 0.2 / 2.0)};
  const double z[2] = {0.06, -0.06};
  for (int l = 1; l <= 8; ++l)
    for (int j = 1; j <= 2; ++j) {
      SCOPED_TRACE(l * 10 + j);
      const ZKReinfPoint& p = points[(l - 1) * 2 + (j - 1)];
      EXPECT_EQ(p.index, (l - 1) * 2 + j);
      EXPECT_EQ(p.points, 16);
      EXPECT_EQ(p.node_id, l <= 4 ? l + 4 : l + 8);
      EXPECT_NEAR(p.x[0], xy[l - 1][0], 1e-6);
      EXPECT_NEAR(p.x[1], xy[l - 1][1], 1e-6);
      EXPECT_NEAR(p.x[2], z[j - 1], 1e-9);
      EXPECT_NEAR(p.A0, areas[j - 1], 1e-15);
      EXPECT_EQ(p.h_s, 0.0);
    }
  // The corrosion result at element node c shows the layer nearest to c's face: the top
  // corners 1-4 the top layer (j = 1) of shell nodes 1-4, the bottom corners 5-8 the bottom
  // layer of the same shell nodes, the top and bottom mid-sides those of shell nodes 5-8.
  ZKElement& shell = model->element_groups(1).elements(1);
  ZKDurabilityArraySet* set = zk_corrosion_array_set(shell, ZK_CARBONATION_CORROSION_NAME, 16);
  for (int i = 1; i <= 16; ++i) (*set)(i)(1) = 1.0 - 0.01 * i;
  ZKData_REINF_CORROSION attr;
  const int expected[16] = {1, 3, 5, 7, 2, 4, 6, 8, 9, 11, 13, 15, 10, 12, 14, 16};
  for (int c = 1; c <= 16; ++c) {
    SCOPED_TRACE(c);
    AB_UM<int, int> ids;
    ids.SetSize(3, -1);
    ids(1) = 1, ids(2) = 1, ids(3) = c;
    unsigned status = 0, depth = 0;
    ASSERT_EQ(attr.access_data(ids, status, depth), &attr);
    EXPECT_EQ(status, 2u);
    EXPECT_NEAR(*static_cast<double*>(attr.item_ptr(3)), 0.01 * expected[c - 1], 1e-12);
  }
}

// A director shell (ZKIsoShellQuad, shape 11) takes its thickness c from the geometry's
// formula at each node, here a variable of the input (EVAL =thick=0.2): the layer at
// position p lies c p / 2 off the node along the normal (z), its area is
// min(pi d^2 / 4, t c / 2) and h_s = c / 2.
TEST_F(DurabilityInputTest, ThicknessFormulaOfADirectorShellUsesTheInputsVariables) {
  // A second DLL LOAD of the library in this process would end the model's loop.
  const bool loaded = ZKObject::get_CRuntimeClass_ptr("ZKIsoShellQuad4_3D", 1) != nullptr;
  const std::string text =
      std::string("EVAL =thick=0.2\nTASK DIMENSION 3\n") + (loaded ? "" : "DLL TYPE \"ZKElements_3D_Extended\" LOAD\n") +
      "JOINT COORDINATES 1 1 1 0  2 0 1 0  3 0 0 0  4 1 0 0\n"
      "MATERIAL ID 1 NAME \"c\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.2\n"
      "ELEMENT TYPE ID 1 NAME \"s\" TYPE \"ZKIsoShellQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 1 THICKNESS 2 "
      "REINFORCEMENT LAYER 1 MATERIAL 1 THICKNESS 0.1 POSITION 0.6 DIAMETER 0.012 THICKNESS_EQN \"thick\" ;\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n";
  ASSERT_EQ(run(text).number, -1) << err.str();
  std::vector<ZKReinfPoint> points;
  const zk_test::Raised r = zk_test::raised_by([&] { zk_reinf_element_points(model.get(), 1, 1, 1, points); });
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(points.size(), 4u);
  for (const ZKReinfPoint& p : points) {
    SCOPED_TRACE(p.index);
    EXPECT_NEAR(std::fabs(p.x[2]), 0.2 * 0.6 / 2.0, 1e-12);
    EXPECT_NEAR(p.A0, std::min(kPi * 0.006 * 0.006, 0.1 * 0.2 / 2.0), 1e-15);
    EXPECT_NEAR(p.h_s, 0.1, 1e-15);
  }
}

}  // namespace
