// The reinforcement bar materials at one material point, read in a structural model with
// the diagram f through (0, 0), (0.002, 400) and (0.05, 500) (E = 200000, hardening
// slope 100 / 0.048): monotonic paths at the diagram's points, unloading and reversed
// yielding, the compression switch, the multiplier, input errors, the DNV GL fatigue
// damage by hand and its independence of the iterations of a step, the smeared layer's
// projection and the cyclic bar's Menegotto-Pinto branches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ZKStructures64/StructuresTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKCyclingReinforcement/ZKCyclingReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedReinf.h"
#include "ZKMaterial/ZKMaterPoint.h"

namespace {

constexpr double kE = 200000.0;
constexpr double kHardening = 100.0 / 0.048;

// The diagram of the header.
double diagram(double x) { return x <= 0.002 ? kE * x : 400.0 + kHardening * (x - 0.002); }

class ReinforcementTest : public StructuresInputTest {
 protected:
  // The material read with the given type and parameters in a model of that dimension.
  template <class M>
  M* read(const std::string& type, const std::string& parameters, int dimension = 2) {
    // Every material is read in a model of its own (earlier materials go with theirs).
    if (used) {
      model = std::make_unique<ZKStructures>();
      FE_Model_Ptr.set(model.get());
    }
    used = true;
    const zk_test::Raised r = run("TASK DIMENSION " + std::to_string(dimension) +
                                  "\nFUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 0.05 "
                                  "YVALUES 0 400 500\nMATERIAL ID 1 NAME \"bar\" TYPE \"" +
                                  type + "\" " + parameters + "\n");
    raised = r;
    if (r.number != -1) return nullptr;
    return dynamic_cast<M*>(model->get_material_ptr(1));
  }
  static double step(const ZKMaterial& m, ZKMaterPoint& p, double de,
                     ZKMaterial::UpdateFlag flag = ZKMaterial::UPDATE_STATE) {
    RCV d(1), s;
    d(1) = de;
    m.calculate_response(d, flag, p, s);
    return s(1);
  }
  // Strain increments of at most h from the committed strain to the target.
  static double go_to(const ZKMaterial& m, ZKMaterPoint& p, double from, double to, double h) {
    const int n = static_cast<int>(std::ceil(std::fabs(to - from) / h - 1e-9));
    double s = 0.0;
    for (int k = 1; k <= n; ++k) s = step(m, p, (to - from) / n);
    return s;
  }
  static double one(void (ZKMaterial::*form)(ZKMaterPoint&, RM&), ZKMaterial& m, ZKMaterPoint& p) {
    RM K;
    (m.*form)(p, K);
    return K(1, 1);
  }
  static ZKReinforcementState& bar(ZKMaterPoint& p) { return dynamic_cast<ZKReinforcementState&>(*static_cast<ZKMaterState*>(p.state)); }
  zk_test::Raised raised;
  bool used = false;
};

// Loading in steps of any size lands on the diagram at its points and between them, in
// tension and in compression; kappa is the strain reached and the slopes are the
// diagram's.
TEST_F(ReinforcementTest, MonotonicLoadingFollowsTheDiagramAtItsPoints) {
  auto* m = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_DOUBLE_EQ(m->E, kE);
  for (double sign : {1.0, -1.0})
    for (double h : {0.0005, 0.0013, 0.01}) {
      SCOPED_TRACE(h * sign);
      ZKSimpleMaterPoint p(*m, 1.0);
      double at = 0.0;
      for (double target : {0.001, 0.002, 0.01, 0.026, 0.05}) {
        const double s = go_to(*m, p, at, sign * target, h);
        at = sign * target;
        EXPECT_NEAR(s, sign * diagram(target), 1e-9 * diagram(target));
        EXPECT_NEAR(bar(p).eq_strain(), target, 1e-15);
      }
      EXPECT_NEAR(bar(p).eps_plast()(1), sign * (0.05 - 500.0 / kE), 1e-12);
      EXPECT_NEAR(one(&ZKMaterial::tangent_stiff, *m, p), kHardening, 1e-9);
      EXPECT_NEAR(one(&ZKMaterial::secant_stiff, *m, p), 500.0 / 0.05, 1e-6);
      EXPECT_NEAR(one(&ZKMaterial::tangent_compl, *m, p), 1.0 / kHardening, 1e-15);
      EXPECT_NEAR(one(&ZKMaterial::secant_compl, *m, p), 0.05 / 500.0, 1e-15);
    }
}

// From 0.01 on the diagram: unloading by 0.003 is elastic, reloading gives the diagram's
// stress back without moving kappa; going on into compression yields at -f(kappa), with
// the explicit kappa' = kappa + (|sigma_t| - f(kappa)) / E of the step.
TEST_F(ReinforcementTest, UnloadingIsElasticAndReversedLoadingYieldsOnTheDiagram) {
  auto* m = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  const double top = go_to(*m, p, 0.0, 0.01, 0.001);
  EXPECT_DOUBLE_EQ(step(*m, p, -0.003), top - kE * 0.003);
  EXPECT_EQ(one(&ZKMaterial::tangent_stiff, *m, p), kE);
  EXPECT_EQ(one(&ZKMaterial::secant_stiff, *m, p), kE);
  EXPECT_NEAR(step(*m, p, 0.003), top, 1e-9);
  EXPECT_EQ(bar(p).eq_strain(), 0.01);
  EXPECT_NEAR(step(*m, p, -0.004), top - 800.0, 1e-9);  // still inside
  const double trial = top - 1600.0;
  const double kappa = 0.01 + (std::fabs(trial) - top) / kE;
  const double plastic0 = bar(p).eps_plast()(1);
  EXPECT_NEAR(step(*m, p, -0.004), -diagram(kappa), 1e-9);
  EXPECT_NEAR(bar(p).eq_strain(), kappa, 1e-15);
  EXPECT_NEAR(bar(p).eps_plast()(1) - plastic0, -(std::fabs(trial) - diagram(kappa)) / kE, 1e-15);
}

// A trial leaves the state; a zero increment on the diagram changes nothing.
TEST_F(ReinforcementTest, TrialsAndZeroStepsLeaveTheState) {
  auto* m = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  go_to(*m, p, 0.0, 0.01, 0.002);
  const double sigma = bar(p).sigma()(1), kappa = bar(p).eq_strain();
  EXPECT_NEAR(step(*m, p, 0.01, ZKMaterial::TRIAL_STATE), diagram(0.02), 1e-9);
  EXPECT_EQ(bar(p).sigma()(1), sigma);
  EXPECT_EQ(bar(p).eq_strain(), kappa);
  EXPECT_EQ(step(*m, p, 0.0), sigma);
  EXPECT_EQ(bar(p).eq_strain(), kappa);
}

// COMPRESSION 0: no stress while the elastic strain is negative, kappa and the plastic
// strain unchanged, stiffness 0.001 E; without a function the bar is elastic both ways.
TEST_F(ReinforcementTest, CompressionSwitchAndTheLinearBar) {
  auto* m = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1 COMPRESSION 0");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  EXPECT_EQ(step(*m, p, -0.001), 0.0);
  EXPECT_EQ(bar(p).eq_strain(), 0.0);
  EXPECT_EQ(bar(p).eps_plast()(1), 0.0);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::tangent_stiff, *m, p), 0.001 * kE);
  EXPECT_DOUBLE_EQ(one(&ZKMaterial::secant_stiff, *m, p), 0.001 * kE);
  // Stretched again, the bar carries stress from zero elastic strain on.
  EXPECT_NEAR(step(*m, p, 0.002), diagram(0.001), 1e-9);

  auto* linear = read<ZKReinforcement>("ZKReinforcement", "E 1000 COMPRESSION 0");
  ASSERT_NE(linear, nullptr) << raised.text;
  ZKSimpleMaterPoint q(*linear, 1.0);
  EXPECT_DOUBLE_EQ(step(*linear, q, -0.5), -500.0);
  EXPECT_DOUBLE_EQ(step(*linear, q, 2.0), 1500.0);
  EXPECT_EQ(one(&ZKMaterial::tangent_stiff, *linear, q), 1000.0);
}

// F_MULTIPLIER 2 doubles the diagram's stresses and E; an E given after FUNCTION keeps
// its value, one given before is replaced by the slope.
TEST_F(ReinforcementTest, MultiplierScalesTheDiagramAndTheSlope) {
  auto* m = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1 F_MULTIPLIER 2");
  ASSERT_NE(m, nullptr) << raised.text;
  EXPECT_DOUBLE_EQ(m->E, 2.0 * kE);
  ZKSimpleMaterPoint p(*m, 1.0);
  EXPECT_NEAR(go_to(*m, p, 0.0, 0.026, 0.001), 2.0 * diagram(0.026), 1e-9);
  EXPECT_EQ(read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1 E 150000")->E, 150000.0);
  EXPECT_EQ(read<ZKReinforcement>("ZKReinforcement", "E 150000 FUNCTION 1")->E, kE);
}

struct BadInput {
  const char* parameters;
  int number;
};

TEST_F(ReinforcementTest, BadParametersGetTheirMessages) {
  const BadInput cases[] = {{"FUNCTION 0", 504}, {"F_MULTIPLIER -1", 503}, {"F_MULTIP -0.5", 503},
                            {"FATIGUE_DNVGL_C3 -2", 503}, {"FATIGUE_DNVGL_C4 -1.5", 503}};
  for (const BadInput& c : cases) {
    EXPECT_EQ(read<ZKReinforcement>("ZKReinforcement", c.parameters), nullptr) << c.parameters;
    EXPECT_EQ(raised.number, c.number) << c.parameters << raised.text;
  }
  EXPECT_NE(read<ZKReinforcement>("ZKReinforcement", "FATIGUE_DNVGL_C3 -1"), nullptr) << raised.text;
}

// ---- fatigue ----

class FatigueTest : public ReinforcementTest {
 protected:
  ZKReinforcement* fatigue_bar(const std::string& constants) {
    return read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1 FATIGUE_DNVGL_CHECK 1 " + constants);
  }
  void task(int bits, int cycles = 0) {
    model->fatigue_task = bits;
    model->fatigue_cycles = cycles;
  }
  static ZKReinforcementFatigueDNVGLData& record(ZKMaterPoint& p) { return *bar(p).dnvgl_reinforcement(); }
};

// Base stress 100 stored (task 1), then a step to 100 + range under task 4 with 2e6
// cycles: D = 2e6 / 10^(C3 - C4 log10 range) with the constants that the range selects
// (the ranges 235 and 65 take the lower band's neighbour), or the given ones.
TEST_F(FatigueTest, DamageOfOneStepByHand) {
  struct Case {
    const char* constants;
    double range, c3, c4;
  };
  const Case cases[] = {{"FATIGUE_DNVGL_C3_CALCULATE 1 FATIGUE_DNVGL_C4_CALCULATE 1", 100.0, 13.35, 3.5},
                        {"FATIGUE_DNVGL_C3_CALCULATE 1 FATIGUE_DNVGL_C4_CALCULATE 1", 235.0, 13.35, 3.5},
                        {"FATIGUE_DNVGL_C3_CALCULATE 1 FATIGUE_DNVGL_C4_CALCULATE 1", 240.0, 15.7, 4.5},
                        {"FATIGUE_DNVGL_C3_CALCULATE 1 FATIGUE_DNVGL_C4_CALCULATE 1", 65.0, 16.97, 5.5},
                        {"", 100.0, 19.6, 6.0},
                        {"FATIGUE_DNVGL_C3 18 FATIGUE_DNVGL_C4 5", 150.0, 18.0, 5.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    ZKReinforcement* m = fatigue_bar(c.constants);
    ASSERT_NE(m, nullptr) << raised.text;
    ZKSimpleMaterPoint p(*m, 1.0);
    task(0);
    step(*m, p, 100.0 / kE);
    task(1);
    step(*m, p, 0.0);
    EXPECT_DOUBLE_EQ(record(p).base_stress(), 100.0);
    task(4, 2000000);
    EXPECT_NEAR(step(*m, p, c.range / kE), 100.0 + c.range, 1e-9);
    const double expected = 2e6 / std::pow(10.0, c.c3 - c.c4 * std::log10(c.range));
    EXPECT_NEAR(record(p).damage(), expected, 1e-9 * expected);
    // A stress below the base adds nothing; a reset clears the record.
    const double D = record(p).damage();
    step(*m, p, -(c.range + 60.0) / kE);
    EXPECT_EQ(record(p).damage(), D);
    task(2);
    step(*m, p, 0.0);
    EXPECT_EQ(record(p).damage(), 0.0);
    EXPECT_EQ(record(p).base_stress(), 0.0);
  }
}

// A negative base stress counts as 0; the check off in the material does nothing.
TEST_F(FatigueTest, NegativeBaseAndTheCheckSwitchedOff) {
  ZKReinforcement* m = fatigue_bar("");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  step(*m, p, -100.0 / kE);
  task(1);
  step(*m, p, 0.0);
  EXPECT_DOUBLE_EQ(record(p).base_stress(), -100.0);
  task(4, 1000);
  step(*m, p, 300.0 / kE);  // sigma = 200: the range is 200, not 300
  EXPECT_NEAR(record(p).damage(), 1000.0 / std::pow(10.0, 19.6 - 6.0 * std::log10(200.0)), 1e-15);

  ZKReinforcement* off = read<ZKReinforcement>("ZKReinforcement", "FUNCTION 1");
  ZKSimpleMaterPoint q(*off, 1.0);
  step(*off, q, 300.0 / kE);
  EXPECT_EQ(bar(q).dnvgl_reinforcement()->damage(), 0.0);
}

// A cyclic path under task 4, each step committed after 0, 1 or 5 iterations (trial
// calls with parts of the step): the damage is the same to the last bit and is the sum
// of the committed steps' n / N by hand.
TEST_F(FatigueTest, CyclicDamageDoesNotDependOnTheIterationsOfASteps) {
  ZKReinforcement* m = fatigue_bar("FATIGUE_DNVGL_C3_CALCULATE 1 FATIGUE_DNVGL_C4_CALCULATE 1");
  ASSERT_NE(m, nullptr) << raised.text;
  const double steps[] = {0.0005, 0.0005, 0.0004, -0.0006, -0.0008, 0.0009, 0.0012, 0.003, -0.004, 0.0025};
  std::vector<double> damage;
  for (int iterations : {0, 1, 5}) {
    ZKSimpleMaterPoint p(*m, 1.0);
    double expected = 0.0;
    for (double de : steps) {
      task(4, 10000);
      for (int k = 1; k <= iterations; ++k) step(*m, p, de * k / (iterations + 1), ZKMaterial::TRIAL_STATE);
      const double s = step(*m, p, de);
      const double range = s - std::max(record(p).base_stress(), 0.0);
      if (range > 0.0) {
        const double c3 = range > 235 ? 15.7 : range > 65 ? 13.35 : 16.97;
        const double c4 = range > 235 ? 4.5 : range > 65 ? 3.5 : 5.5;
        expected += 1e4 / std::pow(10.0, c3 - c4 * std::log10(range));
      }
      task(1);
      step(*m, p, 0.0);  // the next range starts here
    }
    EXPECT_NEAR(record(p).damage(), expected, 1e-12 * expected);
    damage.push_back(record(p).damage());
  }
  EXPECT_GT(damage[0], 0.0);
  EXPECT_EQ(damage[0], damage[1]);
  EXPECT_EQ(damage[0], damage[2]);
}

// The fatigue settings go with a copy, an assignment and the archive.
TEST_F(FatigueTest, SettingsSurviveCopyAndArchive) {
  ZKReinforcement* m = fatigue_bar("FATIGUE_DNVGL_C3 17 FATIGUE_DNVGL_C4 4 FATIGUE_DNVGL_C4_CALCULATE 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKReinforcement copy(*m), assigned, loaded;
  assigned = *m;
  zk_test::load(zk_test::store(*m), loaded);
  for (ZKReinforcement* r : {&copy, &assigned, &loaded}) {
    for (const char* name : {"FATIGUE_DNVGL_CHECK", "FATIGUE_DNVGL_C3", "FATIGUE_DNVGL_C4",
                             "FATIGUE_DNVGL_C3_CALCULATE", "FATIGUE_DNVGL_C4_CALCULATE", "F_MULTIPLIER",
                             "COMPRESSION", "FUNCTION", "E"}) {
      double a = -1.0, b = -2.0;
      ASSERT_EQ(m->get_parameter(name, a), 1) << name;
      ASSERT_EQ(r->get_parameter(name, b), 1) << name;
      EXPECT_EQ(a, b) << name;
    }
  }
}

// Archives of the earlier schemas: the record's own schema number comes first (the class
// chain's numbers, most derived first), then the fields in order, the fatigue settings
// last (4 + 8 + 8 + 4 + 4 bytes, from schema 4 on) after F_MULTIPLIER (8, schema 2 on)
// and COMPRESSION (4, schema 3 on). Older records load with the defaults of what they
// lack.
TEST_F(FatigueTest, OlderArchivesGetTheDefaultsOfWhatTheyLack) {
  ZKReinforcement* m = fatigue_bar("F_MULTIPLIER 2 COMPRESSION 0 FATIGUE_DNVGL_C3 17");
  ASSERT_NE(m, nullptr) << raised.text;
  const zk_test::Bytes current = zk_test::store(*m);
  ASSERT_GE(current.size(), 4u + 28u + 12u);
  ASSERT_EQ(current[0] | current[1] << 8 | current[2] << 16 | current[3] << 24, 4);
  struct Case {
    unsigned schema;
    size_t cut;
    double multiplier, compression, check, c3;
  };
  for (const Case& c : {Case{4, 0, 2.0, 0.0, 1.0, 17.0}, Case{3, 28, 2.0, 0.0, 0.0, 19.6},
                        Case{2, 32, 2.0, 1.0, 0.0, 19.6}, Case{1, 40, 1.0, 1.0, 0.0, 19.6}}) {
    SCOPED_TRACE(c.schema);
    zk_test::Bytes old(current.begin(), current.end() - static_cast<long>(c.cut));
    old[0] = static_cast<unsigned char>(c.schema);
    ZKReinforcement loaded;
    zk_test::load(old, loaded);
    double v = 0.0;
    loaded.get_parameter("F_MULTIPLIER", v);
    EXPECT_EQ(v, c.multiplier);
    loaded.get_parameter("COMPRESSION", v);
    EXPECT_EQ(v, c.compression);
    loaded.get_parameter("FATIGUE_DNVGL_CHECK", v);
    EXPECT_EQ(v, c.check);
    loaded.get_parameter("FATIGUE_DNVGL_C3", v);
    EXPECT_EQ(v, c.c3);
  }
}

// A used state written and read back keeps its values and item positions.
TEST_F(FatigueTest, StateArchiveRoundTrip) {
  ZKReinforcement* m = fatigue_bar("");
  ZKSimpleMaterPoint p(*m, 1.0);
  task(4, 100);
  go_to(*m, p, 0.0, 0.01, 0.001);
  std::unique_ptr<ZKMaterState> back(m->create_state());
  zk_test::load(zk_test::store(bar(p)), *back);
  auto& b = dynamic_cast<ZKReinforcementState&>(*back);
  EXPECT_EQ(b.sigma()(1), bar(p).sigma()(1));
  EXPECT_EQ(b.eq_strain(), bar(p).eq_strain());
  EXPECT_EQ(b.eps_plast()(1), bar(p).eps_plast()(1));
  EXPECT_EQ(b.dnvgl_reinforcement()->damage(), record(p).damage());
  EXPECT_GT(b.dnvgl_reinforcement()->damage(), 0.0);
}

// ---- smeared layers ----

struct LayerCase {
  const char* type;
  const char* direction;
  int dimension, n;
  std::vector<double> q;
};

// The strain along the layer is q . eps; the stress is rho sigma_s q and the stiffness
// rho E q q^T (rho 0.02).
TEST_F(ReinforcementTest, SmearedLayerProjectsOntoItsDirection) {
  const double h = 0.5;
  const LayerCase cases[] = {
      {"ZKSmearedReinf", "DIRECTION 1 0", 2, 3, {1, 0, 0}},
      {"ZKSmearedReinf", "DIRECTION 1 1", 2, 3, {h, h, h}},
      {"ZKSmearedReinf", "DIRECTION 0 0", 2, 3, {0, 0, 0}},
      {"ZKSmearedReinf", "DIRECTION 1 0", 2, 2, {0, 0}},
      {"ZKSmearedReinf", "DIRECTION 0 0 1", 3, 6, {0, 0, 1, 0, 0, 0}},
      {"ZKCircumferentialSmearedReinf", "", 2, 4, {0, 0, 1, 0}},
      {"ZKCyclingSmearedReinf", "DIRECTION 1 1", 2, 3, {h, h, h}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.direction + " n " + std::to_string(c.n));
    auto* m = read<ZKReinforcement>(c.type, std::string("FUNCTION 1 ") + c.direction + " RATIO 0.02", c.dimension);
    ASSERT_NE(m, nullptr) << raised.text;
    ZKSimpleMaterPoint p(*m, 1.0);
    RCV de(c.n), s;
    for (int i = 1; i <= c.n; ++i) de(i) = 0.0005 * i;
    double along = 0.0;
    for (int i = 1; i <= c.n; ++i) along += c.q[i - 1] * de(i);
    m->calculate_response(de, ZKMaterial::UPDATE_STATE, p, s);
    ASSERT_EQ(s.rows(), c.n);
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(s(i), 0.02 * diagram(along) * c.q[i - 1], 1e-9);
    RM K(c.n, c.n);
    m->tangent_stiff(p, K);
    const double Es = along > 0.002 ? kHardening : kE;
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(K(i, j), 0.02 * Es * c.q[i - 1] * c.q[j - 1], 1e-6);
    // The layer's items carry the material's name.
    EXPECT_NE(static_cast<ZKMaterState*>(p.state)->get_data("STRESS_(BAR)", 0), nullptr);
    EXPECT_NE(static_cast<ZKMaterState*>(p.state)->get_data("EQ_PLASTIC_STRAIN_(BAR)", 0), nullptr);
    EXPECT_NE(static_cast<ZKMaterState*>(p.state)->get_data("REINFORCEMENT_DIR", 0), nullptr);
    EXPECT_NE(m->get_sigma(p), nullptr);
    RM C;
    EXPECT_EQ(zk_test::raised_by([&] { m->tangent_compl(p, C); }).number, 303);
  }
}

// A rotation of the point turns the layer's direction, never the material's.
TEST_F(ReinforcementTest, SmearedDirectionTurnsWithTheRotation) {
  auto* m = read<ZKSmearedReinf>("ZKSmearedReinf", "DIRECTION 1 0 RATIO 0.1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  RM F(2, 2);
  const double c = std::cos(0.3), s = std::sin(0.3);
  F(1, 1) = 1.5 * c;  // a stretch along x, then the rotation
  F(1, 2) = -s;
  F(2, 1) = 1.5 * s;
  F(2, 2) = c;
  m->transform_state(F, p);
  const RM* d = static_cast<ZKMaterState*>(p.state)->reinforcement_direction();
  ASSERT_NE(d, nullptr);
  EXPECT_NEAR((*d)(1, 1), c, 1e-12);
  EXPECT_NEAR((*d)(2, 1), s, 1e-12);
  EXPECT_EQ(m->layer.direction(1), 1.0);
}

// ---- the cyclic bar ----

// One step from the reversal at (0.01, f(0.01)) to the corner strain eps0 of the branch's
// asymptotes: sigma = sigma_r + (sigma_0 - sigma_r)(b + (1 - b) / 2^(1/R)) with
// sigma_0 = -(f(kappa) - xi f'(kappa)), xi = 0.01 (the first reversal counts from 0),
// R = max(R0 - C1 xi / (C2 + xi), 1), b = f'(kappa) / E.
TEST_F(ReinforcementTest, CyclicBranchAtItsCornerByHand) {
  struct Case {
    double r0, c1, c2;
  };
  for (const Case& c : {Case{20.0, 0.925, 0.15}, Case{20.0, 18.5, 0.01}, Case{5.0, 0.0, 0.15}}) {
    SCOPED_TRACE(c.r0 + c.c1);
    auto* m = read<ZKCyclingReinforcement>("ZKCyclingReinforcement", "FUNCTION 1 R " + std::to_string(c.r0) +
                                                                         " C1 " + std::to_string(c.c1) + " C2 " +
                                                                         std::to_string(c.c2));
    ASSERT_NE(m, nullptr) << raised.text;
    ZKSimpleMaterPoint p(*m, 1.0);
    const double sr = go_to(*m, p, 0.0, 0.01, 0.001);
    EXPECT_NEAR(sr, diagram(0.01), 1e-9);
    const double xi = 0.01, t = kHardening, s0 = -(diagram(0.01) - xi * t);
    const double e0 = 0.01 + (s0 - sr) / kE;
    const double R = std::max(c.r0 - c.c1 * xi / (c.c2 + xi), 1.0), b = t / kE;
    const double expected = sr + (s0 - sr) * (b + (1.0 - b) / std::pow(2.0, 1.0 / R));
    EXPECT_NEAR(step(*m, p, e0 - 0.01), expected, 1e-9 * std::fabs(expected));
    auto& st = dynamic_cast<ZKCyclingReinfState&>(*static_cast<ZKMaterState*>(p.state));
    EXPECT_NEAR(st.eps_r, 0.01, 1e-15);
    EXPECT_EQ(st.sig_r, sr);
    EXPECT_NEAR(st.ksi, xi, 1e-15);
  }
}

// The hysteresis of cycles between +-0.006 in steps of 0.0005: after each reversal the
// bar leaves the elastic line from the reversal point before it reaches the other side's
// strength (Bauschinger), the loops reach the skeleton at the reversal strains and
// repeat, a smaller R0 gives a rounder turn, and the compliance is the stiffness's
// inverse.
TEST_F(ReinforcementTest, CyclicBarHysteresisShowsTheBauschingerEffect) {
  auto loop = [&](const std::string& parameters, std::vector<double>& eps, std::vector<double>& sig) {
    auto* m = read<ZKCyclingReinforcement>("ZKCyclingReinforcement", "FUNCTION 1 " + parameters);
    ASSERT_NE(m, nullptr) << raised.text;
    ZKSimpleMaterPoint p(*m, 1.0);
    double at = 0.0;
    for (double target : {0.006, -0.006, 0.006, -0.006}) {
      const int n = static_cast<int>(std::round(std::fabs(target - at) / 0.0005));
      for (int k = 1; k <= n; ++k) {
        sig.push_back(step(*m, p, (target - at) / n));
        eps.push_back(at + (target - at) * k / n);
        EXPECT_NEAR(one(&ZKMaterial::tangent_compl, *m, p) * one(&ZKMaterial::tangent_stiff, *m, p), 1.0, 1e-12);
      }
      at = target;
    }
  };
  std::vector<double> e, s, e_round, s_round;
  loop("", e, s);
  loop("R 5 C1 0", e_round, s_round);
  ASSERT_EQ(e.size(), 84u);
  ASSERT_EQ(e_round.size(), 84u);
  const double top = diagram(0.006);
  EXPECT_NEAR(s[11], top, 1e-9);
  // The descending branch: at or above the elastic line from the reversal point, and
  // clearly above it before that line reaches -top.
  int rounded = 0;
  for (size_t k = 12; k < 36; ++k) {
    const double elastic = s[11] + kE * (e[k] - e[11]);
    EXPECT_GE(s[k], elastic - 1e-9) << k;
    if (elastic > -top && s[k] > elastic + 1.0) ++rounded;
  }
  EXPECT_GT(rounded, 0);
  EXPECT_LT(s[35], -0.95 * top);
  EXPECT_GT(s[59], 0.95 * top);
  // kappa only grows, so each loop ends a little stronger, within the diagram.
  EXPECT_LT(s[83], s[35]);
  EXPECT_GT(s[83], -500.0);
  // Past the elastic limit of the reversal the rounder branch carries less.
  const size_t k = 12 + static_cast<size_t>(std::ceil(2.0 * top / kE / 0.0005));
  EXPECT_GT(s_round[k], s[k] + 1.0);
}

// Before yielding the cyclic bar is elastic both ways and sets no reversal memory.
TEST_F(ReinforcementTest, CyclicBarBelowYieldIsElastic) {
  auto* m = read<ZKCyclingReinforcement>("ZKCyclingReinforcement", "FUNCTION 1");
  ASSERT_NE(m, nullptr) << raised.text;
  ZKSimpleMaterPoint p(*m, 1.0);
  EXPECT_NEAR(step(*m, p, 0.0015), 300.0, 1e-9);
  EXPECT_NEAR(step(*m, p, -0.003), -300.0, 1e-9);
  auto& st = dynamic_cast<ZKCyclingReinfState&>(*static_cast<ZKMaterState*>(p.state));
  EXPECT_EQ(st.yield_flag, 0);
  EXPECT_EQ(st.eps_r, 0.0);
  EXPECT_EQ(bar(p).dnvgl_reinforcement()->damage(), 0.0);
}

}  // namespace
