// The fracture-plastic concretes over the second and third smeared-crack materials
// through the console host, each on two paths: a unit brick held on its three symmetry
// planes and pushed along x (uniaxial compression, no crack opens), and a bar brick of
// length 0.1 pulled along x (uniaxial tension, the plastic part with its doubled tensile
// strength stays elastic). In compression the stress follows the plastic part's law of
// the printed equivalent plastic strain (crush band 1) up to its peak FC and down the
// softening branch; in tension it rises to FT and then follows the softening law of the
// crack opening. The variable-property and fatigue concretes (no fatigue task) answer as
// the reference material they embed. The confinement-sensitive plasticity is compared with the plasticity
// material alone. One and eight threads print the same numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 30000.0, kFt = 3.0, kGf = 1e-4, kFc = -30.0, kFc0 = -20.0, kEpsCp = -1e-3, kWd = -5e-3;
constexpr double kBar = 0.1, kPull = 2e-6, kPush = -2.5e-4;
constexpr int kPulls = 100, kPushes = 16;
const double kWc = 5.14 * kGf / kFt;

const std::string kSolution =
    "SET NEWTON-RAPHSON FULL_NR ITERATION 300\n"
    "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-9 ABSOLUTE RESIDUAL ERROR 1e-9 ENERGY ERROR 1e-10\n"
    "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
    "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n";

// The user curves: tension falls linearly to nothing at the crack strain 0.002 (the band
// is the bar's length); compression hardens from 0.6 FC to FC at kappa -0.001 and
// softens to nothing at -0.006; the crack shear stiffness factor is 1; the tensile
// strength of the variable-property concrete is 3 at every age.
const std::string kFunctions =
    "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 1 YVALUES 1 0 0\n"
    "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES -1 -0.006 -0.001 0 YVALUES 0 0 1 0.6\n"
    "FUNCTION ID 3 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 YVALUES 1 1\n"
    "FUNCTION ID 4 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1e6 YVALUES 3 3\n";

const std::string kHordijkConcrete =
    " E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20 EPS_CP -1e-3 WD -5e-3";
const std::string kUserCurves =
    " E 30000 MU 0.2 FT 3 FC -30 TENSION_SOFT_HARD_FUNCTION 1 CHAR_SIZE_TENSION 0.1 COMP_SOFT_HARD_FUNCTION 2 "
    "CHAR_SIZE_COMP 1";
const std::string kConfined = " E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20";
// The fibre plateau G_FF / W_FF = 0.5 holds over the whole path.
const std::string kFibres = kHordijkConcrete + " G_FF 2.5e-4 W_FF 5e-4";

double hordijk(double w) {
  if (w >= kWc) return 0.001 * kFt;
  const double x = w / kWc;
  const double s = kFt * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * std::exp(-6.93) * x);
  return std::max(s, 0.001 * kFt);
}
double fibres(double w) { return std::max(0.5, hordijk(w)); }
double user_tension(double w) { return std::max(kFt * (1.0 - w / kBar / 0.002), 0.001 * kFt); }

// The elliptic hardening from FC0 to FC at EPS_CP, then linear softening over WD.
double nonlinear_compression(double kappa) {
  if (kappa > kEpsCp) {
    const double d = kappa - kEpsCp;
    return kFc0 + (kFc - kFc0) * std::sqrt(1.0 - d * d / (kEpsCp * kEpsCp));
  }
  return std::min(0.01 * kFc, kFc * (1.0 - (kappa - kEpsCp) / kWd));
}
double user_compression(double kappa) {
  const double u = kappa > -0.001 ? 0.6 + 0.4 * kappa / -0.001 : std::max(0.0, 1.0 - (kappa + 0.001) / -0.005);
  return std::min(kFc * u, 0.01 * kFc);
}

struct Material {
  const char* type;
  std::string parameters;
  std::function<double(double)> tension;      // stress of the crack opening
  std::function<double(double)> compression;  // stress of kappa; empty: compare with `plastic`
  const char* plastic;                        // the plasticity material alone, with its parameters
};

const std::vector<Material>& materials() {
  static const std::vector<Material> all = {
      {"ZK3DNonLinCementitious2", kHordijkConcrete, hordijk, nonlinear_compression, nullptr},
      {"ZK3DNonLinCementitiousM2v2", kHordijkConcrete, hordijk, nonlinear_compression, nullptr},
      {"ZK3DNonLinCementitious2MaterialFRC", kFibres, fibres, nonlinear_compression, nullptr},
      {"ZK3DNonLinCementitious2User", kUserCurves + " SHEAR_STIFF_FUNCTION 3", user_tension, user_compression,
       nullptr},
      {"ZK3DNonLinCementitious2SHCC", kUserCurves, user_tension, user_compression, nullptr},
      {"ZK3DNonLinCementitious2Variable", kHordijkConcrete + " PARAM \"FT\" F 4 USE_REL_TIME", hordijk,
       nonlinear_compression, nullptr},
      {"ZK3DNonLinCementitious2Fatigue", kHordijkConcrete + " BETA_FATIGUE 0.07", hordijk, nonlinear_compression,
       nullptr},
      {"ZK3DNonLinCementitious3", kConfined, hordijk, {},
       "\"ZK3D3ParamPlasticModel4_wNonLinSoft\" E 30000 MU 0.2 FT 6 FC -30 FC0 -20"},
      {"ZK3DNonLinCementitious4", kConfined, hordijk, {},
       "\"ZK3D3ParamPlasticModel4_wNonLinSoft\" E 30000 MU 0.2 FT 6 FC -30 FC0 -20"},
  };
  return all;
}

std::string head(const std::string& material) {
  return "TASK DIMENSION 3\n" + kFunctions + "MATERIAL ID 1 NAME \"concrete\" TYPE " + material + "\n" +
         "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
}

// count bricks of length `length` in a row along x, 1 by 1 in section, held on the
// symmetry planes and moved by `step` at the far end in every step.
std::string brick(const std::string& material, double length, double step, int steps, int count = 1) {
  std::string text = head(material) + "JOINT COORDINATES";
  for (int s = 0; s <= count; ++s) {
    const int b = 4 * s;
    const std::string x = number(s * length);
    text += " " + std::to_string(b + 1) + " " + x + " 0 0 " + std::to_string(b + 2) + " " + x + " 1 0 " +
            std::to_string(b + 3) + " " + x + " 0 1 " + std::to_string(b + 4) + " " + x + " 1 1";
  }
  text += "\n";
  for (int e = 0; e < count; ++e) {
    const int a = 4 * e, b = a + 4;
    text += "ELEMENT INCIDENCES NNODES 8 " + std::to_string(e + 1);
    for (int n : {b + 4, a + 4, a + 3, b + 3, b + 2, a + 2, a + 1, b + 1}) text += " " + std::to_string(n);
    text += "\n";
  }
  text += "LOAD CASE 1 NAME \"move\"\n  SUPPORT SIMPLE";
  auto hold = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (int n = 1; n <= 4; ++n) hold(n, 1, 0.0);
  for (int s = 0; s <= count; ++s) {
    const int b = 4 * s;
    hold(b + 1, 2, 0.0), hold(b + 1, 3, 0.0), hold(b + 2, 3, 0.0), hold(b + 3, 2, 0.0);
  }
  for (int n = 4 * count + 1; n <= 4 * count + 4; ++n) hold(n, 1, step);
  return text + "\n" + kSolution +
         "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"EQ_PLASTIC_STRAIN\" \"CRACKING_STATUS\" "
         "END\n"
         "STEP ID 1 TO " +
         std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
}

std::string typed(const Material& m) { return std::string("\"") + m.type + "\"" + m.parameters; }

class FractPlastic2ConsoleTest : public ConsoleRunTest {
 protected:
  // The first values of a request at the first point of the brick after every step.
  std::vector<double> first_value(const char* request) {
    std::vector<double> values;
    for (const auto& table : request_tables(out, request, 3)) {
      const auto row = table.find({1, 1, 1});
      if (row == table.end() || row->second.empty()) break;
      values.push_back(row->second[0]);
    }
    return values;
  }
};

TEST_F(FractPlastic2ConsoleTest, CylinderReachesTheCompressiveStrengthAndSoftens) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.type);
    ASSERT_EQ(run_job(brick(typed(m), 1.0, kPush, kPushes)), 0) << output << msg;
    const std::vector<double> stress = first_value("STRESS"), kappa = first_value("EQ_PLASTIC_STRAIN");
    ASSERT_EQ(stress.size(), static_cast<size_t>(kPushes));
    ASSERT_EQ(kappa.size(), static_cast<size_t>(kPushes));
    // Elastic at first, and no crack opens on the whole path.
    EXPECT_NEAR(stress[0], kE * kPush, 1e-4 * std::fabs(kFc));
    EXPECT_EQ(first_value("CRACKING_STATUS"), std::vector<double>(kPushes, 1.0));
    if (!m.compression) {
      const std::string own = out;
      ASSERT_EQ(run_job(brick(m.plastic, 1.0, kPush, kPushes)), 0) << output << msg;
      const std::vector<double> alone = first_value("STRESS");
      ASSERT_EQ(alone.size(), stress.size());
      for (size_t k = 0; k < stress.size(); ++k) EXPECT_NEAR(stress[k], alone[k], 1e-5 * std::fabs(kFc)) << k;
      EXPECT_LT(*std::min_element(stress.begin(), stress.end()), kFc);
      continue;
    }
    const double peak = *std::min_element(stress.begin(), stress.end());
    EXPECT_NEAR(peak, kFc, 1e-3 * std::fabs(kFc));
    int plastic = 0;
    for (int k = 1; k < kPushes; ++k) {
      if (kappa[k] == 0.0) continue;
      EXPECT_NEAR(stress[k], m.compression(kappa[k]), 2e-3 * std::fabs(kFc)) << k + 1;
      ++plastic;
    }
    EXPECT_GT(plastic, 8);
    // Down the softening branch at the end.
    EXPECT_GT(stress.back(), 0.6 * kFc);
    EXPECT_GT(stress.back(), stress[kPushes - 2]);
  }
}

TEST_F(FractPlastic2ConsoleTest, BarCracksAtTheTensileStrengthAndSoftensAlongTheLaw) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.type);
    ASSERT_EQ(run_job(brick(typed(m), kBar, kPull, kPulls)), 0) << output << msg;
    const std::vector<double> stress = first_value("STRESS"), kappa = first_value("EQ_PLASTIC_STRAIN");
    ASSERT_EQ(stress.size(), static_cast<size_t>(kPulls));
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(stress[k - 1], kE * k * kPull / kBar, 1e-5) << k;
    const double peak = *std::max_element(stress.begin(), stress.end());
    EXPECT_GE(peak, kFt * (1.0 - 1e-4));
    EXPECT_LE(peak, 1.05 * kFt);
    // Beyond the peak the crack opening is the elongation less the elastic part.
    for (int k = 7; k <= kPulls; ++k) {
      const double w = k * kPull - stress[k - 1] / kE * kBar;
      EXPECT_NEAR(stress[k - 1], m.tension(w), 0.03 * kFt) << k;
      EXPECT_LT(stress[k - 1], stress[k - 2] + 1e-9) << k;
    }
    EXPECT_EQ(kappa, std::vector<double>(kPulls, 0.0));
    EXPECT_LT(stress.back(), 0.5 * kFt);
  }
}

// The variable-property concrete evaluates its functions at the step's time (1.0) or at
// the age of the element: with E(t) = 30000 + 3000 t and a group built at 0.5 the age is
// 0.5. One elastic pull of the strain 1e-5 gives the stress E 1e-5.
TEST_F(FractPlastic2ConsoleTest, VariablePropertiesFollowTheTimeOrTheElementAge) {
  struct Case {
    const char* what;
    const char* clock;
    const char* group;
    double E;
  };
  const Case cases[] = {
      {"time", " USE_ABS_TIME", "", 33000.0},
      {"age of a group built at the start", " USE_REL_TIME", "", 33000.0},
      {"age of a group built at 0.5", " USE_REL_TIME", " CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 0.5",
       31500.0},
      {"time in a group built at 0.5", " USE_ABS_TIME", " CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 0.5",
       33000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string job = brick("\"ZK3DNonLinCementitious2Variable\"" + kHordijkConcrete + " PARAM \"E\" F 5" + c.clock,
                            1.0, 1e-5, 1);
    const std::string group = "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1";
    job.replace(job.find(group), group.size(), group + c.group);
    job.insert(job.find('\n') + 1, "FUNCTION ID 5 TYPE \"ZKMultiLinearFunction\" XVALUES 0 100 YVALUES 30000 330000\n");
    ASSERT_EQ(run_job(job), 0) << output << msg;
    const std::vector<double> stress = first_value("STRESS");
    ASSERT_EQ(stress.size(), 1u) << out;
    EXPECT_NEAR(stress[0], c.E * 1e-5, 1e-6) << out;
  }
}

// Fatigue steps on the elastic cylinder: pushed to -15, the base stored at that load, then
// relieved to -7.5 for 100 cycles. The loaded direction has the S-N law's cycles
// 10^((1 - 15/30) / ((1 - 7.5/15) beta)), the unloaded ones never fail; a step without
// fatigue task changes no record.
TEST_F(FractPlastic2ConsoleTest, FatigueStepsStoreTheBaseAndCountTheCycles) {
  std::string job = brick("\"ZK3DNonLinCementitious2Fatigue\"" + kHordijkConcrete + " BETA_FATIGUE 0.07", 1.0, kPush, 2);
  const std::string list = "\"CRACKING_STATUS\" END";
  job.replace(job.find(list), list.size(), "\"FATIGUE_BASE_STRESS\" \"FATIGUE_CYCLES_TO_FAILURE\" END");
  job +=
      "SET FATIGUE_TASK 1\nSTEP ID 3 STATIC LOAD CASE 1 * 0.0 EXECUTE\n"
      "SET FATIGUE_TASK 4 FATIGUE_CYCLES 100\nSTEP ID 4 STATIC LOAD CASE 1 * -1.0 EXECUTE\n"
      "SET FATIGUE_TASK 0\nSTEP ID 5 STATIC LOAD CASE 1 * 0.0 EXECUTE\n";
  ASSERT_EQ(run_wide(job), 0) << output;
  out = job_file("job.out");
  const std::vector<double> stress = first_value("STRESS"), base = first_value("FATIGUE_BASE_STRESS");
  ASSERT_EQ(stress.size(), 5u);
  ASSERT_EQ(base.size(), 5u);
  EXPECT_NEAR(stress[1], 2 * kE * kPush, 1e-4);
  EXPECT_NEAR(stress[3], kE * kPush, 1e-4);
  EXPECT_EQ(base[1], 0.0);
  for (int k = 2; k < 5; ++k) EXPECT_EQ(base[k], stress[1]) << k + 1;
  const auto tables = request_tables(out, "FATIGUE_CYCLES_TO_FAILURE", 3);
  ASSERT_EQ(tables.size(), 5u);
  EXPECT_EQ(tables[2].at({1, 1, 1}), std::vector<double>(3, -1.0));
  const double nf = std::pow(10.0, (1.0 - stress[1] / kFc) / ((1.0 - stress[3] / stress[1]) * 0.07));
  std::vector<double> cycles = tables[3].at({1, 1, 1});
  std::sort(cycles.begin(), cycles.end());
  EXPECT_NEAR(cycles[0], nf, 1e-6 * nf);
  EXPECT_GT(cycles[1], 1e305);
  EXPECT_GT(cycles[2], 1e305);
  EXPECT_EQ(tables[4], tables[3]);
}

// The DNV GL compression check of the fatigue concrete on the same compressive cycle as
// above (base -15, current -7.5): with f = C5 |fc| = 30, log N = C1 (1 - |s_max| / f) /
// (1 - |s_min| / f), raised by 1 + 0.2 (log N - X) above X = C1 / (1 - |s_min| / f +
// 0.1 C1), and the fourth cycle value gains N / 10^log N. C1 is the given 12, or 10 for a
// compressive base when it is calculated.
TEST_F(FractPlastic2ConsoleTest, DnvglCheckAddsTheCompressiveFatigueDamage) {
  for (const bool calculate : {false, true}) {
    SCOPED_TRACE(calculate ? "C1 calculated" : "C1 given");
    std::string job = brick("\"ZK3DNonLinCementitious2Fatigue\"" + kHordijkConcrete +
                                " BETA_FATIGUE 0.07 FATIGUE_DNVGL_CHECK 1 FATIGUE_DNVGL_C1 12" +
                                (calculate ? " FATIGUE_DNVGL_C1_CALCULATE 1" : ""),
                            1.0, kPush, 2);
    const std::string list = "\"CRACKING_STATUS\" END";
    job.replace(job.find(list), list.size(), "\"FATIGUE_CYCLES_TO_FAILURE\" END");
    job +=
        "SET FATIGUE_TASK 1\nSTEP ID 3 STATIC LOAD CASE 1 * 0.0 EXECUTE\n"
        "SET FATIGUE_TASK 4 FATIGUE_CYCLES 100\nSTEP ID 4 STATIC LOAD CASE 1 * -1.0 EXECUTE\n";
    ASSERT_EQ(run_wide(job), 0) << output;
    out = job_file("job.out");
    const std::vector<double> stress = first_value("STRESS");
    ASSERT_EQ(stress.size(), 4u);
    const double base = std::fabs(stress[1]), current = std::fabs(stress[3]), f = 30.0, c1 = calculate ? 10.0 : 12.0;
    EXPECT_NEAR(base, 15.0, 1e-3);
    EXPECT_NEAR(current, 7.5, 1e-3);
    double log_n = c1 * (1.0 - current / f) / (1.0 - base / f);
    const double X = c1 / (1.0 - base / f + 0.1 * c1);
    ASSERT_GT(log_n, X);
    log_n *= 1.0 + 0.2 * (log_n - X);
    const auto cycles = request_tables(out, "FATIGUE_CYCLES_TO_FAILURE", 3);
    ASSERT_EQ(cycles.size(), 4u);
    // Four values from the start; the fourth starts at 0 and is the damage sum.
    const std::vector<double>& before = cycles[2].at({1, 1, 1});
    const std::vector<double>& after = cycles[3].at({1, 1, 1});
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(before[3], 0.0);
    const double damage = 100.0 / std::pow(10.0, log_n);
    EXPECT_NEAR(after[3], damage, 1e-6 * damage);
  }
}

// Tensile fatigue of the uncracked bar: pulled to 0.95 FT, the base stored, then cycled
// down to a tenth of it for N = 2 cycles. The S-N law gives Nf = 10^((1 - s2/FT) /
// ((1 - s1/s2) beta)) for the crack direction along x; w_f is the opening at which
// Hordijk's law gives s2. With KSI_FATIGUE 0 the opening grows by (N / Nf) w_f; below
// -0.9 by the trilinear rule through (0.1 Nf, 0.1 w_f) and (0.9 Nf, 0.5 w_f) from the
// cycles the opening reached so far (the band times the least crack strain 1e-10) stands
// for, and the cycle value is what remains of Nf. The fatigue crack strain is the growth
// over the band; the unloaded directions never fail. Applying the fatigue crack strain
// then cracks the direction along x with the softened strength of that opening, and
// clearing empties the fatigue records.
TEST_F(FractPlastic2ConsoleTest, TensileFatigueGrowsTheCrackOpeningAlongTheSNLaw) {
  const double beta = 0.07, s2 = 0.95 * kFt, s1 = 0.1 * s2;
  const int N = 2;
  for (const bool trilinear : {false, true}) {
    SCOPED_TRACE(trilinear ? "KSI_FATIGUE -1" : "KSI_FATIGUE 0");
    std::string job = brick("\"ZK3DNonLinCementitious2Fatigue\"" + kHordijkConcrete + " BETA_FATIGUE " +
                                number(beta) + (trilinear ? " KSI_FATIGUE -1" : " KSI_FATIGUE 0"),
                            kBar, s2 / kE * kBar, 1);
    const std::string list = "\"CRACKING_STATUS\" END";
    job.replace(job.find(list), list.size(),
                "\"CRACKING_STATUS\" \"TENSILE_STRENGTH\" \"FATIGUE_MAX_FRACT_STRAIN\" \"FATIGUE_CYCLES_TO_FAILURE\" END");
    job += "SET FATIGUE_TASK 1\nSTEP ID 2 STATIC LOAD CASE 1 * 0.0 EXECUTE\n"
           "SET FATIGUE_TASK 4 FATIGUE_CYCLES " + std::to_string(N) +
           "\nSTEP ID 3 STATIC LOAD CASE 1 * -0.9 EXECUTE\n"
           "SET FATIGUE_TASK 8 FATIGUE_MAX_FRACT_STRAIN_MULT 1\nSTEP ID 4 STATIC LOAD CASE 1 * 0.0 EXECUTE\n"
           "SET FATIGUE_TASK 2\nSTEP ID 5 STATIC LOAD CASE 1 * 0.0 EXECUTE\n";
    ASSERT_EQ(run_wide(job), 0) << output;
    out = job_file("job.out");
    const std::vector<double> stress = first_value("STRESS");
    ASSERT_EQ(stress.size(), 5u);
    EXPECT_NEAR(stress[1], s2, 1e-5);
    EXPECT_NEAR(stress[2], s1, 1e-5);
    // The law's stresses are the printed base and cycled ones; the opening of Hordijk's
    // law at the larger, by bisection.
    const double base = stress[1], cycled = stress[2];
    double lo = 0.0, hi = kWc;
    for (int i = 0; i < 200; ++i) (hordijk(0.5 * (lo + hi)) > base ? lo : hi) = 0.5 * (lo + hi);
    const double wf = lo, nf = std::pow(10.0, (1.0 - base / kFt) / ((1.0 - cycled / base) * beta));
    double dw = N / nf * wf, left = nf;
    if (trilinear) {
      const double D = 0.1 * wf, G = 0.5 * wf, E = 0.1 * nf, F = 0.9 * nf, g = kBar * 1e-10;
      const double I = E * g / D, J = I + N;
      ASSERT_GT(J, E);
      ASSERT_LT(J, F);
      dw = D + (J - E) * (G - D) / (F - E) - g;
      left = nf - I;
    }
    const auto cycles = request_tables(out, "FATIGUE_CYCLES_TO_FAILURE", 3);
    const auto growth = request_tables(out, "FATIGUE_MAX_FRACT_STRAIN", 3);
    ASSERT_EQ(cycles.size(), 5u);
    ASSERT_EQ(growth.size(), 5u);
    const std::vector<double>& n3 = cycles[2].at({1, 1, 1});
    const std::vector<double>& ef = growth[2].at({1, 1, 1});
    ASSERT_EQ(n3.size(), 3u);
    EXPECT_NEAR(n3[0], left, 1e-6 * nf);
    EXPECT_GT(n3[1], 1e305);
    EXPECT_GT(n3[2], 1e305);
    // The bisection of the material stops within 1e-4 FT of s2 on a slope of about 6.93 FT / wc.
    EXPECT_NEAR(ef[0], dw / kBar, 0.005 * dw / kBar);
    EXPECT_LT(std::fabs(ef[1]), 1e-12);
    EXPECT_LT(std::fabs(ef[2]), 1e-12);
    // Before the fatigue crack strain is applied the direction along x is intact; after,
    // it is cracked and its strength is the law's at the fatigue opening.
    const auto status = request_tables(out, "CRACKING_STATUS", 3);
    const auto strength = request_tables(out, "TENSILE_STRENGTH", 3);
    ASSERT_EQ(status.size(), 5u);
    ASSERT_EQ(strength.size(), 5u);
    EXPECT_EQ(status[2].at({1, 1, 1})[0], 1.0);  // D1 elastic
    EXPECT_EQ(status[3].at({1, 1, 1})[0], 0.0);
    EXPECT_EQ(status[3].at({1, 1, 1})[1], 1.0);  // D1 cracked
    EXPECT_NEAR(strength[3].at({1, 1, 1})[0], hordijk(kBar * ef[0]), 1e-6 * kFt);
    EXPECT_LT(strength[3].at({1, 1, 1})[0], kFt - 0.01);
    // Clearing empties the fatigue crack strains and the cycle values.
    EXPECT_EQ(growth[4].at({1, 1, 1}), std::vector<double>(3, 0.0));
    EXPECT_EQ(cycles[4].at({1, 1, 1}), std::vector<double>(3, 0.0));
  }
}

// The MATERIAL command's part blocks: a value after "FRACTURING PART" reaches the
// fracture part alone, one after "PLASTIC PART" the plastic part alone. A fracture block
// with FT 2 cracks the bar at 2 (the plastic part keeps 2 x 3); a plastic block with
// FT 1.5 leaves the plastic strength below the fracture one, which the check refuses.
TEST_F(FractPlastic2ConsoleTest, PartBlocksOfTheMaterialCommandReachOnePartEach) {
  const std::string concrete = "\"ZK3DNonLinCementitious2\"" + kHordijkConcrete;
  // Steps of 0.4: the fifth reaches 2 exactly.
  ASSERT_EQ(run_job(brick(concrete + " FRACTURING PART FT 2", kBar, kPull * 2.0 / 3.0, 20)), 0) << output << msg;
  const std::vector<double> stress = first_value("STRESS");
  ASSERT_EQ(stress.size(), 20u);
  EXPECT_NEAR(stress[4], 2.0, 1e-5);
  const double peak = *std::max_element(stress.begin(), stress.end());
  EXPECT_GE(peak, 2.0 * (1.0 - 1e-4));
  EXPECT_LE(peak, 2.0 * 1.02);
  EXPECT_LT(stress.back(), 0.9 * peak);
  EXPECT_NE(run_job(brick(concrete + " PLASTIC PART FT 1.5", kBar, kPull, 2)), 0);
  EXPECT_NE((msg + output).find("Tensile strength in plastic part less then tensile strength in fracturing part"),
            std::string::npos)
      << msg << output;
}

// Bad values of the fatigue concrete's own keywords end the run with the reader's
// message: a fatigue exponent that is not positive, a growth factor or DNV GL constant
// below -1, an idealisation that is none of the eight names.
TEST_F(FractPlastic2ConsoleTest, BadFatigueParametersEndTheRun) {
  struct Case {
    const char* parameters;
    const char* message;
  };
  const Case cases[] = {
      {" BETA_FATIGUE 0", "Illegal real number: 0"},
      {" BETA_FATIGUE 0.07 KSI_FATIGUE -2", "Illegal real number: -2"},
      {" BETA_FATIGUE 0.07 FATIGUE_DNVGL_C1 -1.5", "Illegal real number: -1.5"},
      {" BETA_FATIGUE 0.07 FATIGUE_DNVGL_C5 -3", "Illegal real number: -3"},
      {" BETA_FATIGUE 0.07 IDEALISATION SOMEWHERE", "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    EXPECT_EQ(run_job(brick("\"ZK3DNonLinCementitious2Fatigue\"" + kHordijkConcrete + c.parameters, kBar, kPull, 1)),
              1);
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
  // The bounds themselves are accepted, and so is a named idealisation.
  EXPECT_EQ(run_job(brick("\"ZK3DNonLinCementitious2Fatigue\"" + kHordijkConcrete +
                              " BETA_FATIGUE 0.07 KSI_FATIGUE -1 FATIGUE_DNVGL_C5 -1 IDEALISATION 3D",
                          kBar, kPull, 1)),
            0)
      << msg;
}

// The checks of the fracture-plastic concrete after input stop the run with their
// messages naming the material: a plastic tensile strength below the fracture one (a
// multiplier below 1), an onset FC0 beyond FC, a tensile strength above half of |FC|.
TEST_F(FractPlastic2ConsoleTest, InconsistentStrengthsStopTheRunWithTheirMessages) {
  struct Case {
    const char* parameters;
    const char* message;
  };
  const Case cases[] = {
      {" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -20 FT_MULT 0.9",
       "Tensile strength in plastic part less then tensile strength in fracturing part in material model 1."},
      {" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 FC0 -40", "FC0 greater then FC in material 1."},
      {" E 30000 MU 0.2 FT 16 GF 1e-4 FC -30 FC0 -20",
       "Tensile strength in fracture-plastic model should be less than half of the compressive strength."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_NE(run_job(brick(std::string("\"ZK3DNonLinCementitious2\"") + c.parameters, kBar, kPull, 2)), 0);
    EXPECT_NE((msg + output).find(c.message), std::string::npos) << msg << output;
    EXPECT_EQ(out.find("Output data for request: STRESS"), std::string::npos);
  }
}

TEST_F(FractPlastic2ConsoleTest, OneAndEightThreadsGiveTheSameResults) {
  for (const Material& m : materials()) {
    SCOPED_TRACE(m.type);
    // Rows of four bricks: the points of different elements are worked by different threads.
    for (const std::string& job : {brick(typed(m), kBar, kPull / 4, 24, 4), brick(typed(m), 1.0, 4 * kPush, 12, 4)}) {
      std::vector<std::vector<std::map<std::vector<int>, std::vector<double>>>> runs;
      for (int threads : {1, 8}) {
        ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + job), 0) << output << msg;
        std::vector<std::map<std::vector<int>, std::vector<double>>> tables;
        for (const char* request : {"STRESS", "CRACKING_STATUS", "EQ_PLASTIC_STRAIN"})
          for (auto& table : request_tables(out, request, 3)) tables.push_back(table);
        runs.push_back(tables);
      }
      ASSERT_FALSE(runs[0].empty());
      EXPECT_EQ(runs[0], runs[1]);
    }
  }
}

}  // namespace
