// The microplane family M4, M4R, M4RC at a point: the integration rules and their
// projections, the unit conversions of the elastic chain, the B3 creep model against its
// closed-form compliance, the shrinkage model, the M4 update on simple paths and the
// solver diagnostics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKVerezudaru4.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

TEST(MicroplaneRuleTest, RulesCoverTheHemisphereWithWeightsOfOneHalf) {
  struct Case {
    int np, size;
    double sum6, tolerance;
  };
  const Case cases[] = {{21, 21, 2.999999999997, 1e-11},
                        {28, 28, 2.99999995, 1e-8},
                        {37, 37, 3.0, 1e-9},
                        {61, 61, 3.000000024, 1e-8},
                        {20, 21, 2.999999999997, 1e-11},
                        {24, 21, 3.0, 1e-9},
                        {25, 28, 3.0, 1e-7},
                        {32, 28, 3.0, 1e-7},
                        {33, 37, 3.0, 1e-9},
                        {49, 37, 3.0, 1e-9},
                        {50, 61, 3.0, 1e-7},
                        {400, 61, 3.0, 1e-7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.np);
    const auto rule = mp_integ_rule_for(c.np);
    ASSERT_EQ(rule->number_of_directions(), c.size);
    double sum = 0.0;
    for (int i = 1; i <= c.size; ++i) {
      sum += 6.0 * rule->direction_value(i, 4);
      const double x = rule->direction_value(i, 1), y = rule->direction_value(i, 2), z = rule->direction_value(i, 3);
      EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-7) << i;
    }
    EXPECT_NEAR(sum, c.sum6, c.tolerance);
  }
}

// The projections give the microplane strains of an engineering strain vector: for a
// uniaxial strain along the first model axis (tensor 3,3) the normal strain of plane i is
// n3², and the two shear strains are n3·m3 and n3·λ3; the z-axis direction of the 21- and
// 37-direction rules takes m = (0, 1, 0).
TEST(MicroplaneRuleTest, ProjectionsOfEveryRule) {
  for (int np : {21, 28, 37, 61}) {
    SCOPED_TRACE(np);
    M4 m;
    m.NP = np;
    m.set_material(M4::work_record());
    for (int i = 1; i <= np; ++i) {
      double avg = 0.0;
      for (int k = 1; k <= 3; ++k) avg += m.Nm[i][k];
      EXPECT_NEAR(avg, 1.0, 1e-8) << i;  // n · n
      double mn = 0.0, ln = 0.0;
      for (int k = 1; k <= 3; ++k) mn += m.Mm[i][k], ln += m.Lm[i][k];
      EXPECT_NEAR(mn, 0.0, 1e-8) << i;  // m ⟂ n
      EXPECT_NEAR(ln, 0.0, 1e-8) << i;
    }
    double trace = 0.0;
    for (int i = 1; i <= np; ++i) trace += m.w6[i] * m.Nm[i][1];
    EXPECT_NEAR(trace / 3.0, 1.0 / 3.0, 1e-7);
    if (np == 21 || np == 37) {
      EXPECT_DOUBLE_EQ(m.Nm[1][1], 1.0);
      EXPECT_DOUBLE_EQ(m.Mm[1][4], 0.5);  // (n3·m2 + n2·m3)/2 with m = (0, 1, 0)
      EXPECT_DOUBLE_EQ(m.Lm[1][6], 0.5);  // (n3·λ1 + n1·λ3)/2 with λ = (1, 0, 0)
    }
  }
}

class M4UnitsTest : public StructuresInputTest {
 protected:
  void units(int stress, int length, int time, int temperature, int mass) {
    model->units[ZK_UNITS_STRESS].id = stress;
    model->units[ZK_UNITS_LENGTH].id = length;
    model->units[ZK_UNITS_TIME].id = time;
    model->units[ZK_UNITS_TEMPERATURE].id = temperature;
    model->units[ZK_UNITS_MASS].id = mass;
  }
};

TEST_F(M4UnitsTest, ConversionsFollowTheModelUnits) {
  units(1, 0, 1, 1, 0);  // kPa, m, day, K, kg
  EXPECT_DOUBLE_EQ(SVK().E, 32173000.0);
  EXPECT_NEAR(SVK::temperature_to_C(293.15), 20.0, 1e-12);
  EXPECT_NEAR(SVK::temperature_from_C(20.0), 293.15, 1e-12);
  units(2, 1, 0, 0, 1);  // MPa, mm, s, °C, ton
  EXPECT_NEAR(SVK().E, 32173.0, 1e-9);
  EXPECT_NEAR(SVK::length_to_m(1000.0), 1.0, 1e-15);
  EXPECT_NEAR(SVK::time_to_day(86400.0), 1.0, 1e-15);
  EXPECT_NEAR(SVK::time_from_day(1.0), 86400.0, 1e-9);
  EXPECT_NEAR(SVK::density_to_kgm3(2.4e-9), 2400.0, 1e-9);
  EXPECT_NEAR(SVK::density_from_kgm3(2400.0), 2.4e-9, 1e-21);
  EXPECT_NEAR(SVK::stress_to_kPa(1.0), 1000.0, 1e-12);
  units(0, 0, 0, 0, 0);  // Pa
  EXPECT_NEAR(SVK().E, 3.2173e10, 1e-2);
  EXPECT_NEAR(SVK().rho, 2287.0, 1e-9);
}

TEST_F(M4UnitsTest, ElasticParametersAreChecked) {
  struct Case {
    const char* name;
    double value;
    bool taken;
  };
  const Case cases[] = {{"POISSON", 0.5, false}, {"POISSON", 0.0, true}, {"NY", 0.499, true},  {"MU", -0.1, false},
                        {"E", 0.0, false},       {"e", 30000.0, true},   {"RHO", 2400.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    SVKT m;
    double v = c.value;
    const zk_test::Raised r = zk_test::raised_by([&] { EXPECT_EQ(m.set_parameter(c.name, v), 1); });
    if (c.taken) {
      EXPECT_EQ(r.number, -1) << r.text;
      double back = -1.0;
      EXPECT_EQ(m.get_parameter(c.name, back), 1);
      EXPECT_EQ(back, c.value);
    } else {
      EXPECT_EQ(r.number, 503);
      EXPECT_NE(r.text.find("Illegal real number"), std::string::npos) << r.text;
    }
  }
}

TEST_F(M4UnitsTest, RateAndCreepParametersConvertFromModelUnits) {
  units(2, 0, 1, 0, 0);  // MPa, m, day, °C
  M4RC m;
  double v = 1000.0;
  EXPECT_EQ(m.set_parameter("QR", v), 1);
  EXPECT_NEAR(m.Qr, 1273.15, 1e-12);
  v = 86400.0;  // per day
  EXPECT_EQ(m.set_parameter("CR0", v), 1);
  EXPECT_NEAR(m.Cr0, 1.0, 1e-12);
  v = 1e-4;
  EXPECT_EQ(m.set_parameter("Q1", v), 1);
  EXPECT_NEAR(m.creep.Q[0], 1e-4, 1e-18);
  EXPECT_EQ(m.creep.C1, 4.0);
  v = 1e-8;
  EXPECT_EQ(m.set_parameter("C", v), 1);
  EXPECT_NEAR(m.creep.C, 1e-8, 1e-22);
  v = 1e-9;  // a Pa model gives the flow parameter per Pa² and second
  units(0, 0, 0, 0, 0);
  EXPECT_EQ(m.set_parameter("C", v), 1);
  EXPECT_NEAR(m.creep.C, 1e-9 * 1e12 * 86400.0, 1e-3);
  double back = 0.0;
  EXPECT_EQ(m.get_parameter("NUMBER_MAXWELL", back), 1);
  EXPECT_EQ(back, 14.0);
  EXPECT_EQ(m.get_parameter("QR", back), 0);
  // The update parameters belong to the material, not to a thread.
  v = 0.7;
  EXPECT_EQ(m.set_parameter("MY_U1", v), 1);
  M4 other;
  EXPECT_EQ(other.get_parameter("MY_U1", back), 1);
  EXPECT_EQ(back, 1.0);
  EXPECT_EQ(m.get_parameter("MY_U1", back), 1);
  EXPECT_EQ(back, 0.7);
}

// ---- creep and shrinkage ----

B3 prepared_b3() {
  B3 b;
  b.CDegr = 0.1;
  b.Q[0] = 2e-5, b.Q[1] = 1.5e-4, b.Q[2] = 5e-6, b.Q[3] = 7e-6;
  b.Humd0 = 1.0;
  b.prepare_material(30000.0, 40.0);
  return b;
}

TEST(B3CreepTest, CompositionCompliancesWhenNotGiven) {
  B3 b;
  b.prepare_material(30000.0, 40.0);
  EXPECT_DOUBLE_EQ(b.Q[0], 2e-5);
  const double q2 = 185.4e-6 * 10.0 * std::pow(40.0, -0.9);
  EXPECT_DOUBLE_EQ(b.Q[1], q2);
  EXPECT_DOUBLE_EQ(b.Q[2], 0.29 * 0.0256 * q2);
  EXPECT_DOUBLE_EQ(b.Q[3], 20.3e-6 * std::pow(7.0, -0.7));
  EXPECT_DOUBLE_EQ(b.alpha, b.Q[2] / b.Q[1]);
  EXPECT_DOUBLE_EQ(b.s0, 1.0 / (2.0 * b.C / b.Q[3] * 28.0));
}

TEST(B3CreepTest, ChainIsCalibratedAtItsRelaxationTimes) {
  B3 b = prepared_b3();
  double hist[8] = {};
  EXPECT_NEAR(b.init_chain(hist, 1.0, 1), 28.0 / b.Q[3], 1e-6 * 28.0 / b.Q[3]);  // η0 = t0/q4
  ASSERT_EQ(b.tau.size(), 15u);
  for (int i = 1; i <= 14; ++i) EXPECT_NEAR(b.tau[i], 1e-6 * std::pow(10.0, i - 1), 1e-9 * b.tau[i]);
  double misfit = 0.0;
  for (int i = 1; i <= 14; ++i) misfit += b.chain_relaxation(b.tau[i]) - 1.0 / (b.Q[1] * b.creep_log(b.tau[i]));
  EXPECT_LE(std::fabs(misfit / 14.0), 1e-5);
  EXPECT_EQ(hist[1], 28.0);
  EXPECT_EQ(hist[4], 298.15);
  EXPECT_EQ(hist[6], 1.0);
}

// J(t, t') of the model's closed form, from the formula by hand (t' = 28 days).
TEST(B3CreepTest, ComplianceFunction) {
  const B3 b = prepared_b3();
  const double expected[][2] = {{29.0, 4.330359564182709e-05},
                                {56.0, 5.328203781828901e-05},
                                {128.0, 6.077823532712719e-05},
                                {1000.0, 7.724102089377341e-05}};
  for (const auto& e : expected) EXPECT_NEAR(b.compliance(28.0, e[0]), e[1], 1e-12 * e[1]) << e[0];
}

// A unit stress held from t' = 28 days at 25 °C and saturation: the step-by-step strain
// of the chain, the solidification and the microprestress flow follows the closed-form
// compliance J(t, t') within the accuracy of its approximation of the aging integral.
TEST(B3CreepTest, CreepUnderConstantStressFollowsTheCompliance) {
  B3 b = prepared_b3();
  double hist[8] = {};
  b.init_chain(hist, 1.0, 1);
  std::vector<double> partial(15, 0.0);
  double eps = b.strain_increment(1e-6, 1.0, partial.data(), hist, 0.0, 0.0, 0.0);
  EXPECT_NEAR(eps, b.Q[0] + 1.0 / (b.v_new * b.E2), 1e-12);
  double t = 28.0 + 1e-6;
  for (double target : {29.0, 56.0, 128.0, 1000.0}) {
    while (t < target - 1e-12) {
      const double dt = std::min(0.05 * (t - 28.0) + 1e-6, target - t);
      eps += b.strain_increment(dt, 0.0, partial.data(), hist, 1.0, 0.0, 0.0);
      t += dt;
    }
    const double J = b.compliance(28.0, target);
    EXPECT_NEAR(eps, J, 0.03 * J) << target;
  }
  EXPECT_NEAR(hist[1], 1000.0, 1e-6);
}

// A step without time keeps the chain: its factors take their limit 1.
TEST(B3CreepTest, StepWithoutTimeIsElastic) {
  B3 b = prepared_b3();
  double hist[8] = {};
  b.init_chain(hist, 1.0, 1);
  std::vector<double> partial(15, 0.0);
  const double eps = b.strain_increment(0.0, 2.0, partial.data(), hist, 0.0, 0.0, 0.0);
  EXPECT_TRUE(std::isfinite(eps));
  for (int i = 1; i <= 14; ++i) EXPECT_EQ(b.lam[i], 1.0);
  EXPECT_NEAR(eps, 2.0 * (b.Q[0] + 1.0 / (b.v_new * b.E2)), 1e-12);
  EXPECT_EQ(hist[1], 28.0);
}

TEST(B3CreepTest, ViscosityWithoutTemperatureOrHumidityChange) {
  B3 b = prepared_b3();
  double hist[8] = {};
  b.init_chain(hist, 1.0, 1);
  b.history = hist;
  const double s = 0.5, dt = 3.0;
  const double psi_bar = b.k * b.microprestress_time_factor(0.0, 0.0);
  EXPECT_NEAR(b.viscosity_increment(s, dt, 0.0, 0.0), 1.0 / (psi_bar * dt + 1.0 / s) - s, 1e-15);
  hist[5] = 1.3;  // a humidity above 1 counts as 1
  EXPECT_EQ(b.equivalent_time_increment(2.0, 0.0, 0.0), 2.0);
}

TEST(B3CreepTest, TemperatureFactors) {
  const double cases[][3] = {{20.0, 1.0, 1.0},
                             {0.0, 1.033, 1.00595},
                             {100.0, 0.901, 1.00595 - 0.0238},
                             {1000.0, 0.0, 1e-6},
                             {1200.0, 1e-6, 1e-6}};
  for (const auto& c : cases) {
    EXPECT_NEAR(modulus_temperature_factor(c[0]), c[1], 1e-12) << c[0];
    EXPECT_NEAR(strength_temperature_factor(c[0]), c[2], 1e-12) << c[0];
  }
  testing::internal::CaptureStdout();
  const zk_test::Raised r = zk_test::raised_by([] { modulus_temperature_factor(-1.0); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The dependence of E & fc to temperature below 0.0 is not coverered.\n");
  EXPECT_EQ(r.number, 304);
}

TEST(SHR3Test, ShrinkageOnlyOncePrepared) {
  SHR3 s;
  EXPECT_EQ(s.shrinkage_strain(25.0, 0.5, 10.0), 0.0);
  s.prepare_material();
  EXPECT_NEAR(s.ES0, 0.00377 * std::pow(0.2, 1.7), 1e-15);
  EXPECT_NEAR(s.E28, 4734.0 * std::sqrt(39.42), 1e-9);
  const double k = (0.5 - 0.0304) / std::sqrt(0.36 - (0.5 - 0.0304) * (0.5 - 0.0304));
  auto aged = [&](double t) { return s.E28 * std::sqrt(t / (4.0 + 0.85 * t)); };
  EXPECT_NEAR(s.shrinkage_strain(20.0, 0.5, 10.0), k * s.ES0 * aged(28.0) / aged(38.0), 1e-15);
  EXPECT_EQ(s.shrinkage_strain(20.0, 0.0, 10.0), 0.0);
  EXPECT_NEAR(s.shrinkage_strain(20.0, 0.3, 0.0), 0.828 * s.ES0, 1e-15);
}

// ---- the update ----

class M4UpdateTest : public StructuresInputTest {
 protected:
  void SetUp() override {
    StructuresInputTest::SetUp();
    model->units[ZK_UNITS_STRESS].id = 2;  // MPa
  }
  static RCV step(const M4& m, ZKMaterPoint& p, std::initializer_list<double> de,
                  ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(static_cast<int>(de.size())), s;
    int i = 1;
    for (double v : de) d(i++) = v;
    m.calculate_response(d, flag, p, s);
    return s;
  }
};

TEST_F(M4UpdateTest, ZeroIncrementOnAVirginPointGivesNoStress) {
  M4 m;
  m.set_material(M4::work_record());
  ZKMaterPoint p;
  p.state = m.create_state();
  const RCV s = step(m, p, {0, 0, 0, 0, 0, 0});
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(s(k), 0.0);
  auto& state = dynamic_cast<ZKM4State&>(*static_cast<ZKMaterState*>(p.state));
  ASSERT_EQ(state.vhep().rows(), 3 * 28 + 1);
  for (int i = 1; i <= state.vhep().rows(); ++i) EXPECT_EQ(state.vhep(i), 0.0);
}

// Equal normal strains have no deviator: every microplane carries the volumetric stress,
// the stress is hydrostatic and the volumetric boundary holds it in compression.
TEST_F(M4UpdateTest, VolumetricIncrementGivesAHydrostaticStress) {
  M4 m;
  m.set_material(M4::work_record());
  ZKMaterPoint p;
  p.state = m.create_state();
  for (double e : {-1e-5, -0.02}) {
    m.reset_state(*static_cast<ZKMaterState*>(p.state));
    const RCV s = step(m, p, {e, e, e, 0, 0, 0});
    EXPECT_NEAR(s(1), s(2), 1e-9 * std::fabs(s(1)));
    EXPECT_NEAR(s(1), s(3), 1e-9 * std::fabs(s(1)));
    for (int k = 4; k <= 6; ++k) EXPECT_NEAR(s(k), 0.0, 1e-9 * std::fabs(s(1)));
    const double EV = 32173.0 / (1.0 - 2.0 * 0.18);
    const double bound = -EV * m.K1 * m.K3 * std::exp(-3.0 * e / (m.K1 * m.K4));
    EXPECT_GE(s(1), bound - 1e-9 * std::fabs(bound));
    if (e == -1e-5) EXPECT_NEAR(s(1), EV * e, 1e-9 * EV * std::fabs(e));
  }
}

// With flag 1 the point keeps its state and the stress still comes back; a reduced
// increment takes the reduced path and also leaves the state.
TEST_F(M4UpdateTest, TrialResponsesLeaveTheState) {
  for (int kind = 0; kind < 2; ++kind) {
    M4R r;
    M4 plain;
    M4& m = kind == 0 ? plain : r;
    m.set_material(M4::work_record());
    ZKMaterPoint p;
    p.state = m.create_state();
    step(m, p, {1e-5, -2e-6, -2e-6, 1e-6, 0, 0});
    auto& state = dynamic_cast<ZKM4State&>(*static_cast<ZKMaterState*>(p.state));
    const ZKM4State before = state;
    const RCV s = step(m, p, {5e-5, 0, 0, 0, 0, 0}, ZKMaterial::TRIAL_STATE);
    EXPECT_NE(s(1), 0.0);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(state.eps()(k), const_cast<ZKM4State&>(before).eps()(k));
    for (int i = 1; i <= state.vhsp().rows(); ++i) EXPECT_EQ(state.vhsp(i), const_cast<ZKM4State&>(before).vhsp(i));
  }
}

// A creep material record of the model that keeps a climate history.
class ClimateRecord : public ZKCreepMaterial {
 public:
  ZKTimeTempHumidHistory history;
  ZKTimeTempHumidHistory* time_temp_humid_history() override { return &history; }
};

// Put into the model at input id ref, the material's own id made to point there.
void define(ZKFEModel& model, int ref, ZKMaterial* record, ZKMaterial& material) {
  SId<int, int, ZKMaterial> id;
  const int found = id.get_id(ref, 0);
  if (found > 0)
    id.attach_id(found);
  else
    id.set_ref_id(ref, -found);
  const int p = std::abs(static_cast<int>(id));
  if (p > model.materials.GetSize()) model.materials.SetSize(p, -1);
  record->id = id;
  material.id = id;
  model.materials(p) = record;
}

// The model's record of the material keeps a history warming from 20 to 35 degrees over
// the step, humidity constant: the free strain alpha dT comes off every normal component,
// so a zero increment leaves the mechanical strain -alpha dT and a compressive hydrostatic
// stress. Without a record the step runs at a constant 25 degrees: no free strain.
TEST_F(M4UpdateTest, FreeStrainFollowsTheRecordsClimateHistory) {
  model->units[ZK_UNITS_TIME].id = 1;  // day
  model->current_time = 2.0;
  model->time_increment = 1.0;
  for (const bool with_history : {true, false}) {
    SCOPED_TRACE(with_history);
    M4 m;
    m.set_material(M4::work_record());
    if (with_history) {
      auto* record = new ClimateRecord;
      record->history.allocate_id(ZKTimeTempHumid(0.0, 15.0, 0.6));
      record->history.allocate_id(ZKTimeTempHumid(3.0, 45.0, 0.6));
      define(*model, 1, record, m);
    }
    double alpha = 0.0;
    ASSERT_EQ(m.get_parameter("ALPHA", alpha), 1);
    ZKMaterPoint p;
    p.state = m.create_state();
    const RCV s = step(m, p, {0, 0, 0, 0, 0, 0});
    auto& state = dynamic_cast<ZKM4State&>(*static_cast<ZKMaterState*>(p.state));
    const double free = with_history ? alpha * 10.0 : 0.0;  // T 25 -> 35
    for (int k = 1; k <= 3; ++k) {
      EXPECT_DOUBLE_EQ(state.eps()(k), -free) << k;
      if (with_history)
        EXPECT_LT(s(k), 0.0) << k;
      else
        EXPECT_EQ(s(k), 0.0) << k;
    }
    for (int k = 4; k <= 6; ++k) EXPECT_EQ(state.eps()(k), 0.0) << k;
    EXPECT_NEAR(s(1), s(2), 1e-9 * std::fabs(s(1)) + 1e-300);
  }
}

// Preparing the material again starts the driver afresh: the strain increment, the driver
// vectors and both matrices are zero afterwards.
TEST_F(M4UpdateTest, PreparationEmptiesTheDriverVectors) {
  M4 m;
  for (RCV* v : {&m.deps, &m.x, &m.sig, &m.x0, &m.sig_prev, &m.residual, &m.correction}) (*v)(3) = 2.5;
  m.Dm(2, 5) = 1.0, m.Km(6, 1) = -1.0;
  m.set_material(M4::work_record());
  for (const RCV* v : {&m.deps, &m.x, &m.sig, &m.x0, &m.sig_prev, &m.residual, &m.correction}) {
    ASSERT_EQ(v->rows(), 6);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ((*v)(k), 0.0) << k;
  }
  EXPECT_EQ(m.Dm(2, 5), 0.0);
  EXPECT_EQ(m.Km(6, 1), 0.0);
}

// A strain held after a first step relaxes under creep: with steps of ten days the
// stress falls step by step, and the point carries its started creep history.
TEST_F(M4UpdateTest, HeldStrainRelaxesUnderCreep) {
  model->units[ZK_UNITS_TIME].id = 1;  // day
  M4RC m;
  double chain = 6.0;
  m.set_parameter("NUMBER_MAXWELL", chain);
  m.set_material(M4::work_record());
  ZKMaterPoint p;
  p.state = m.create_state();
  auto& state = dynamic_cast<ZKM4State&>(*static_cast<ZKMaterState*>(p.state));
  ASSERT_EQ(state.vhip().rows(), 6 * (3 * 28 + 1) + 7);
  model->time_increment = 1e-6;
  double last = std::fabs(step(m, p, {-1e-4, 0, 0, 0, 0, 0})(1));
  EXPECT_GT(last, 1.0);
  EXPECT_GT(state.vhip(6 * (3 * 28 + 1) + 1), 28.0);  // equivalent age of the started history
  model->time_increment = 10.0;
  for (int k = 0; k < 4; ++k) {
    const double now = std::fabs(step(m, p, {0, 0, 0, 0, 0, 0})(1));
    EXPECT_LT(now, last) << k;
    last = now;
  }
}

// ---- the point state of the M4 material ----

TEST(MicroplaneStressesTest, ItemsAreLabelledPerMicroplane) {
  ZKMicroplaneStresses s(3 * 37 + 1);
  const std::pair<int, const char*> cases[] = {{0, "Unknown"},  {1, "Sig_V"},    {2, "Sig_N(1)"},    {3, "Sig_L(1)"},
                                               {4, "Sig_M(1)"}, {5, "Sig_N(2)"}, {112, "Sig_M(37)"}, {113, "Unknown"}};
  for (const auto& [item, label] : cases) EXPECT_EQ(s.item_label(item), CString(label)) << item;
  EXPECT_EQ(s.description(), CString("Microplane normal and shear stresses."));
  EXPECT_EQ(s.data_format(), 1u);
}

TEST(MicroplaneStressesTest, StateHoldsItsSevenDataAfterTheBase) {
  ZKVerezudaru4State state;
  const int first = state.history_pos;
  const int positions[] = {state.history_pos, state.band_pos,        state.unloading_pos, state.nonlinear_pos,
                           state.crack_pos,   state.performance_pos, state.rate_pos};
  const char* const names[] = {"MICROPLANE_STRESSES", "BAND_EPS",          "U_EPS",      "NONLINEAR_STRAIN",
                               "CRACK_ATTRIBUTES",    "PERFORMANCE_INDEX", "STRAIN_RATE"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(positions[i], first + i);
    EXPECT_EQ(state.get_data_label(positions[i]), CString(names[i]));
  }
}

// A state of the first schema archived six positions and no strain rate: the position keeps
// its constructed value and a zero strain rate stands there again.
TEST(MicroplaneStressesTest, AStateOfTheFirstSchemaGetsBackItsStrainRate) {
  ZKVerezudaru4State old;
  const int rate = old.rate_pos;
  old.items.SetSize(rate - 1, -1);
  old.eps_b()(2) = 0.25;
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    old.ZKElastState<Sig3D, EEps3D>::Serialize(ar);
    for (int32_t p : {old.history_pos, old.band_pos, old.unloading_pos, old.nonlinear_pos, old.crack_pos,
                      old.performance_pos})
      ar << p;
  });
  const zk_test::Bytes first = zk_test::u32(1);
  std::copy(first.begin(), first.end(), bytes.begin());
  ZKVerezudaru4State back;
  back.rate_pos = rate;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.rate_pos, rate);
  EXPECT_EQ(back.eps_b()(2), 0.25);
  ASSERT_EQ(back.get_num_data(), rate);
  EXPECT_EQ(back.get_data_label(rate), CString("STRAIN_RATE"));
  ASSERT_EQ(back.strain_rate().rows(), 2);
  EXPECT_EQ(back.strain_rate()(1), 0.0);
}

// ---- diagnostics ----

TEST(MicroplaneDiagnosticsTest, FatalErrorsRaiseAndProgressPrints) {
  testing::internal::CaptureStdout();
  zk_test::Raised r = zk_test::raised_by([] { errfem(12, 7); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Fatal Error 12\n7th ele: Jacobian becomes negative.  Check your mesh.\n");
  EXPECT_EQ(r.number, 304);
  EXPECT_NE(r.text.find("Fatal Error 12"), std::string::npos) << r.text;
  testing::internal::CaptureStdout();
  r = zk_test::raised_by([] { errfem(99, 0); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fatal Error 99\n");
  EXPECT_EQ(r.number, 304);
  testing::internal::CaptureStdout();
  message(3, 25);
  message(1, 0);
  message(14, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading node #: 25 \rReading system data....\n");
}

}  // namespace

// ---- archives of the M4 material ----

namespace {

// The archive an older schema of ZKVerezudaru4 wrote: its schema in front of the base
// part, then the fields that schema had.
zk_test::Bytes older_m4(unsigned schema, ZKVerezudaru4& m, const std::function<void(CArchive&)>& fields) {
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    m.ZKMicroplaneElastic::Serialize(ar);
    fields(ar);
  });
  const zk_test::Bytes first = zk_test::u32(schema);
  std::copy(first.begin(), first.end(), bytes.begin());
  return bytes;
}

TEST(MicroplaneArchiveTest, OlderSchemasRestoreWithDefaults) {
  ZKVerezudaru4 src;
  struct Case {
    unsigned schema;
    bool rate, size, min_size, constants;
  };
  const Case cases[] = {{1, false, false, false, false},
                        {2, true, false, false, false},
                        {3, true, true, false, false},
                        {4, true, true, false, true},
                        {5, true, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema);
    const zk_test::Bytes bytes = older_m4(c.schema, src, [&](CArchive& ar) {
      ar << int32_t{37} << 1e-4 << 400.0 << 12.0 << 140.0 << 0.03 << 0.05 << int32_t{2};
      if (c.rate) ar << int32_t{1} << 45.0;
      if (c.size) ar << 0.07;
      if (c.min_size) ar << 0.01;
      if (c.constants)
        for (int i = 0; i < 21; ++i) ar << 100.0 + i;
    });
    ZKVerezudaru4 dst;
    dst.band.given_size = dst.band.min_size = 9.0;
    dst.c[0] = 9.0;
    zk_test::load_bytes(bytes, [&](CArchive& ar) { dst.Serialize(ar); });
    EXPECT_EQ(dst.k2, 400.0);
    EXPECT_EQ(dst.band.band_compression, 0.05);
    EXPECT_EQ(dst.band.radial_cracks, 2);
    EXPECT_EQ(dst.band.rate, c.rate ? 1 : 0);
    EXPECT_EQ(dst.band.fc, c.rate ? 45.0 : 3e7);  // the default in a Pa model
    EXPECT_EQ(dst.band.given_size, c.size ? 0.07 : 0.0);
    EXPECT_EQ(dst.band.min_size, c.min_size ? 0.01 : 0.0);
    EXPECT_EQ(dst.c[0], c.constants ? 100.0 : 0.62);
    EXPECT_EQ(dst.c[20], c.constants ? 120.0 : 0.99);
  }
}

}  // namespace

// ---- the stand-alone driver and its block input ----

namespace {

class M4DriverTest : public StructuresInputTest {
 protected:
  // A material in the chain's own units (MPa), ready for the driver.
  static void ready(M4& m) {
    m.E = 30000.0;
    m.mu = 0.2;
    m.set_material(M4::work_record());
    m.prepare_record(M4::work_record(), m.E);
  }
};

TEST_F(M4DriverTest, StrainControlGivesTheElasticStressAtOnce) {
  M4 m;
  ready(m);
  const double de[7] = {0.0, 1e-6, 2e-6, -1e-6, 1e-6, 0.0, 5e-7};
  for (int k = 1; k <= 6; ++k) m.deps(k) = de[k], m.control[k - 1] = 1;
  RCV x(6);
  x.zero();
  EXPECT_EQ(m.solver3(x, 0.0, M4::work_record()), 0);
  const double E = 30000.0, nu = 0.2, c = E / ((1.0 + nu) * (1.0 - 2.0 * nu)), G = E / (2.0 + 2.0 * nu);
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    for (int j = 1; j <= 3; ++j) s += (i == j ? (1.0 - nu) * c : nu * c) * de[j];
    EXPECT_NEAR(m.sig(i), s, 1e-6 * 0.1) << i;
  }
  for (int i = 4; i <= 6; ++i) EXPECT_NEAR(m.sig(i), G * de[i], 1e-6 * 0.1) << i;
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(x(k), de[k]);
}

// Component 1 strain-controlled, the others held at zero stress: a uniaxial stress state.
TEST_F(M4DriverTest, MixedControlReachesUniaxialStress) {
  M4 m;
  ready(m);
  m.deps.zero();
  m.deps(1) = 1e-5;
  m.control = {1, 0, 0, 0, 0, 0};
  RCV x(6);
  x.zero();
  EXPECT_EQ(m.solver3(x, 0.0, M4::work_record()), 0);
  EXPECT_NEAR(m.sig(1), 30000.0 * 1e-5, 1e-3 * 0.3);
  for (int k = 2; k <= 6; ++k) EXPECT_NEAR(m.sig(k), 0.0, 1e-7) << k;
  EXPECT_NEAR(x(2), -0.2 * 1e-5, 1e-3 * 2e-6);
}

// Two steps: the first prints nothing, the second after each of its substeps.
TEST_F(M4DriverTest, LoadTablePrintsWhereAsked) {
  M4 m;
  ready(m);
  int n_sub[3] = {0, 2, 3}, n_print[3] = {0, 0, 1};
  int flags[3][7] = {};
  double values[3][10] = {};
  for (int i = 1; i <= 2; ++i) flags[i][1] = 1, values[i][1] = 1e-5;
  testing::internal::CaptureStdout();
  m.testM(2, n_sub, n_print, flags, values, 0.0, 0.5, 25.0, 1.0, 1.0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("1-"), std::string::npos) << printed;
  for (const char* row : {"2-1 ", "2-2 ", "2-3 "}) EXPECT_NE(printed.find(row), std::string::npos) << printed;
  EXPECT_NEAR(m.x(1), 5e-5, 1e-15);
}

TEST_F(M4DriverTest, NumbersFollowTheirMarks) {
  set_input("12 3.5 word :: 7.25 x ::: :: 4 5 :: 1 2 3 :: ab");
  double v = 0.0;
  getanum(v);
  EXPECT_EQ(v, 7.25);
  int a = 0, b = 0;
  get2num(a, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 5);
  double p[4] = {};
  getnums(p, 3);
  EXPECT_EQ(p[3], 3.0);
  char c[3] = {};
  getchars(c, 2);
  EXPECT_EQ(c[1], 'a');
  EXPECT_EQ(c[2], 'b');
}

TEST_F(M4DriverTest, BlockInputOfTheRateMaterial) {
  set_input(
      ":: 2400 :: 30000 :: 0.2 :: 1e-5 :: 28 :: 1e-4 :: 100 :: 6 :: 400 "
      "*SHRINKAGE :: 0.003 :: 0.7 :: 40 :: 7 *RATE_EFFECT :: 20 :: 900 :: 2e-6 :: 0.01");
  M4R m;
  m.input_material();
  EXPECT_EQ(m.rho, 2400.0);
  EXPECT_EQ(m.E, 30000.0);
  EXPECT_EQ(m.alpha, 1e-5);
  EXPECT_EQ(m.NP, 28);
  EXPECT_EQ(m.K4, 400.0);
  EXPECT_EQ(m.shrinkage.TSH, 7.0);
  EXPECT_EQ(m.T0r, 20.0);
  EXPECT_EQ(m.Cr2, 0.01);
  set_input(":: 2400 :: 30000 :: 0.2 :: 1e-5 :: 28 :: 1e-4 :: 100 :: 6 :: 400");
  testing::internal::CaptureStdout();
  M4R missing;
  const zk_test::Raised r = zk_test::raised_by([&] { missing.input_material(); });
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fatal Error 16\nThe rate effect paprameters are not specified.\n");
  EXPECT_EQ(r.number, 304);
}

// The result attributes each microplane material offers: M4 also the crack widths at the
// points and the nodes, both the crack volume in 3D models only, the element crack
// records under the registrant's suffix; registering again adds nothing.
class MicroplaneOutputTest : public StructuresInputTest {};

TEST_F(MicroplaneOutputTest, EachMaterialRegistersItsResultAttributesOnce) {
  struct Case {
    const char* what;
    bool m4;
    int dimension;
    const char* suffix;
  };
  const Case cases[] = {{"M4, 3D", true, 3, ""},
                        {"M4, 2D, suffix", true, 2, "_L2"},
                        {"M7, 3D", false, 3, ""},
                        {"M7, 2D, suffix", false, 2, "_L2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_model();
    model->dimension = c.dimension;
    ZKOutputRegister& output = model->output_register;
    auto has = [&](const char* name, const char* location) {
      return output.find_data_attr(name, location, -1, 0) >= 1;
    };
    auto registration = [&] {
      if (c.m4) {
        ZKVerezudaru4 m;
        m.register_output_data(CString(c.suffix));
      } else {
        ZKMicroplane7 m;
        m.register_output_data(CString(c.suffix));
      }
    };
    registration();
    const std::string s = c.suffix;
    for (const char* base : {"NONLINEAR_STRAIN", "CRACK_ATTRIBUTES", "PERFORMANCE_INDEX"})
      EXPECT_TRUE(has((base + s).c_str(), "ELEMENT_IPS")) << base;
    EXPECT_TRUE(has(("CRACK_ATTRIBUTES" + s).c_str(), "ELEMENTS"));
    EXPECT_EQ(has("ELEMENT_CRACK_VOLUME", "ELEMENT_NODES"), c.dimension == 3);
    if (s.empty()) {
      EXPECT_EQ(has("CRACK_WIDTH", "ELEMENT_IPS"), c.m4);
      EXPECT_EQ(has("CRACK_WIDTH", "ELEMENT_NODES"), c.m4);
    }
    // The point records are read through the crack record's own attribute.
    const int ip = output.find_data_attr(("CRACK_ATTRIBUTES" + s).c_str(), "ELEMENT_IPS", -1, 0);
    ASSERT_GE(ip, 1);
    EXPECT_NE(dynamic_cast<ZKData_ElemIntPoint_CRACK_ATTR*>(output.data_attr(ip)), nullptr);
    const int size = output.GetSize();
    registration();
    EXPECT_EQ(output.GetSize(), size);
  }
}

}  // namespace

// ---- the archive layout of the M4 material ----

namespace {

// A real matrix as its archive holds it: rows, columns, the entries column by column.
zk_test::Bytes matrix_bytes(int rows, int columns, const std::function<double(int, int)>& entry) {
  zk_test::Bytes b = zk_test::cat({zk_test::u32(static_cast<unsigned>(rows)), zk_test::u32(static_cast<unsigned>(columns))});
  for (int j = 1; j <= columns; ++j)
    for (int i = 1; i <= rows; ++i) b = zk_test::cat({b, zk_test::f64(entry(i, j))});
  return b;
}

// After the elastic chain: np, the 29 work values, then D, K, N, M, L, the k vector, x0,
// sigma_prev, x, sigma, the ten per-microplane arrays, the residual, the correction and
// w6, each a real matrix; then the control flags and the shrinkage model. A copy restored
// from it has every value back.
TEST_F(M4UpdateTest, ArchiveFollowsTheLayoutAndComesBack) {
  M4 m;
  m.NP = 21;
  m.set_material(M4::work_record());
  const int np = m.NP;
  m.K1 = 2e-4, m.K2 = 150.0, m.K3 = 7.5, m.K4 = 400.0;
  m.own.scale = 3.5, m.own.deT = -0.125;
  m.Dm(1, 2) = 7.0, m.Km(6, 6) = -2.0;
  m.x0(3) = 0.25, m.sig_prev(1) = 1.5, m.x(2) = -1.0, m.sig(6) = 4.0, m.residual(4) = 0.5, m.correction(5) = 8.0;
  for (int i = 1; i <= np; ++i) m.own.sD[static_cast<size_t>(i)] = 0.5 * i, m.own.deM[static_cast<size_t>(i)] = -i;
  m.control[2] = 1;
  const zk_test::Bytes chain = zk_test::store_bytes([&](CArchive& ar) { m.SVKT::Serialize(ar); });
  const zk_test::Bytes all = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  ASSERT_GT(all.size(), chain.size());
  ASSERT_TRUE(std::equal(chain.begin(), chain.end(), all.begin()));

  zk_test::Bytes expected = zk_test::u32(static_cast<unsigned>(np));
  const M4Step& w = m.own;
  const double work[29] = {w.scale, w.shift,  w.peak,   w.EV,     w.ED,     w.ET,   w.EVc,  w.EDc,
                           w.ETc,   w.sV_lo,  w.sV_up,  w.sD_lo,  w.sD_up,  w.sN_b, w.sT_b, w.sV_old,
                           w.sV,    w.sD_old, w.sN_old, w.sT_old, w.eV_old, w.deV,  w.eV,   w.eD_old,
                           w.deD,   w.eD,     w.eN,     w.eT_old, w.deT};
  EXPECT_EQ(work[0], 3.5);
  EXPECT_EQ(work[28], -0.125);
  for (double v : work) expected = zk_test::cat({expected, zk_test::f64(v)});
  auto rm = [](const RM& a) { return matrix_bytes(a.rows(), a.columns(), [&](int i, int j) { return a(i, j); }); };
  auto rows = [&](const std::vector<std::array<double, 7>>& p) {
    return matrix_bytes(np, 6, [&](int i, int j) { return p[static_cast<size_t>(i)][static_cast<size_t>(j)]; });
  };
  auto array = [&](const std::vector<double>& v) {
    return matrix_bytes(np, 1, [&](int i, int) { return v[static_cast<size_t>(i)]; });
  };
  const double k[5] = {2e-4, 150.0, 7.5, 400.0, 0.0};
  expected = zk_test::cat({expected, rm(m.Dm), rm(m.Km), rows(m.Nm), rows(m.Mm), rows(m.Lm),
                           matrix_bytes(5, 1, [&](int i, int) { return k[i - 1]; }), rm(m.x0), rm(m.sig_prev),
                           rm(m.x), rm(m.sig)});
  const M4Step& s = m.own;
  for (const std::vector<double>* v : {&s.sD, &s.sN, &s.sL, &s.sM, &s.eN_old, &s.deN, &s.eL_old, &s.deL, &s.eM_old, &s.deM})
    expected = zk_test::cat({expected, array(*v)});
  expected = zk_test::cat({expected, rm(m.residual), rm(m.correction), array(m.w6)});
  ASSERT_GE(all.size(), chain.size() + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin() + static_cast<long>(chain.size())));

  M4 back;
  zk_test::load_bytes(all, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.NP, 21);
  EXPECT_EQ(back.K2, 150.0);
  EXPECT_EQ(back.K4, 400.0);
  EXPECT_EQ(back.own.scale, 3.5);
  EXPECT_EQ(back.Dm(1, 2), 7.0);
  EXPECT_EQ(back.Km(6, 6), -2.0);
  EXPECT_EQ(back.x0(3), 0.25);
  EXPECT_EQ(back.sig(6), 4.0);
  EXPECT_EQ(back.correction(5), 8.0);
  ASSERT_EQ(back.own.sD.size(), static_cast<size_t>(np + 1));
  EXPECT_EQ(back.own.sD[7], 3.5);
  EXPECT_EQ(back.own.deM[np], -np);
  ASSERT_EQ(back.w6.size(), m.w6.size());
  EXPECT_EQ(back.w6[3], m.w6[3]);
  EXPECT_EQ(back.Nm[5][2], m.Nm[5][2]);
  EXPECT_EQ(back.control, m.control);
}

// After M4's part the rate material writes T0r, QR, CR0, CR2, C_T, R_ND and R_T; the creep
// material then its three counters, the three creep increments, the new history as a
// 7 x 1 real matrix, the master and the creep objects 1 ... n_obj (the master again first).
TEST_F(M4UpdateTest, RateAndCreepArchivesFollowTheLayoutAndComeBack) {
  M4RC m;
  double chain = 4.0;
  m.set_parameter("NUMBER_MAXWELL", chain);
  m.set_material(M4::work_record());
  m.T0r = 20.0, m.Qr = 1200.0, m.Cr0 = 2e-6, m.Cr2 = 0.009, m.C_T = 3e-6, m.R_ND = 0.25, m.R_T = 0.125;
  m.initialised = 1;
  m.own.dsV_creep = -1.5, m.own.dsD_creep = 2.5, m.own.dsT_creep = -3.5;
  for (int j = 1; j <= 7; ++j) m.own.new_history[j] = 10.0 + j;
  ASSERT_EQ(m.n_obj, 3 * 28 + 1);

  const zk_test::Bytes m4 = zk_test::store_bytes([&](CArchive& ar) { m.M4::Serialize(ar); });
  const zk_test::Bytes objects = zk_test::store_bytes([&](CArchive& ar) {
    m.M4::Serialize(ar);
    m.creep.Serialize(ar);
    for (int k = 1; k <= m.n_obj; ++k) m.objects[static_cast<size_t>(k)].Serialize(ar);
  });
  const zk_test::Bytes all = zk_test::store_bytes([&](CArchive& ar) { m.Serialize(ar); });
  const zk_test::Bytes own = zk_test::cat(
      {zk_test::f64s({20.0, 1200.0, 2e-6, 0.009, 3e-6, 0.25, 0.125}), zk_test::u32(1), zk_test::u32(4),
       zk_test::u32(85), zk_test::f64s({-1.5, 2.5, -3.5}), matrix_bytes(7, 1, [](int i, int) { return 10.0 + i; })});
  const zk_test::Bytes expected = zk_test::cat(
      {m4, own, zk_test::Bytes(objects.begin() + static_cast<long>(m4.size()), objects.end())});
  ASSERT_EQ(all.size(), expected.size());
  EXPECT_EQ(std::mismatch(all.begin(), all.end(), expected.begin()).first - all.begin(),
            static_cast<long>(all.size()));  // the first byte that differs

  M4RC back;
  zk_test::load_bytes(all, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.Qr, 1200.0);
  EXPECT_EQ(back.R_T, 0.125);
  EXPECT_EQ(back.n_obj, 85);
  EXPECT_EQ(back.own.dsT_creep, -3.5);
  for (int j = 1; j <= 7; ++j) EXPECT_EQ(back.own.new_history[j], 10.0 + j) << j;
  ASSERT_EQ(back.objects.size(), 86u);
  EXPECT_EQ(back.objects[1].Chain, 4);
  EXPECT_TRUE(zk_test::store_bytes([&](CArchive& ar) { back.Serialize(ar); }) == all);
}

}  // namespace
