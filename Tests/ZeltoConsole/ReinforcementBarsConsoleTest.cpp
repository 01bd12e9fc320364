// The reinforcement bar materials of the extended material library through the console
// host: one 3D bar of length 1 and area 1 along x, fixed at node 1 and stretched at node
// 2 by prescribed displacements step by step, with the diagram f through (0, 0),
// (0.002, 400) and (0.05, 500). The bar stress at its integration points follows the
// closed form of each law.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 200000.0;
constexpr double kHardening = 100.0 / 0.048;

double diagram(double x) { return x <= 0.002 ? kE * x : 400.0 + kHardening * (x - 0.002); }

class ReinforcementBarsConsoleTest : public ConsoleRunTest {
 protected:
  // Runs the bar of the material with the load cases' node-2 displacements, each case
  // for its number of steps, in order; the bar stress after every step.
  std::vector<double> run_bar(const std::string& material, const std::vector<std::pair<double, int>>& cases,
                              const std::string& settings = "SET NEWTON-RAPHSON FULL_NR ITERATION 50\n",
                              const std::string& outputs = "") {
    std::string text =
        "TASK DIMENSION 3\n"
        "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 0.05 YVALUES 0 400 500\n"
        "MATERIAL ID 1 NAME \"bar\" TYPE \"" +
        material +
        "\n"
        "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
        "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0 0  2 1 0 0\n"
        "ELEMENT INCIDENCES NNODES 2 1 1 2\n";
    for (size_t c = 0; c < cases.size(); ++c) {
      text += "LOAD CASE " + std::to_string(c + 1) + " NAME \"d" + std::to_string(c + 1) + "\"\n  SUPPORT SIMPLE";
      for (int d = 1; d <= 3; ++d) text += " NODE 1 DOF " + std::to_string(d) + " VALUE 0";
      text += " NODE 2 DOF 1 VALUE " + number(cases[c].first) + " NODE 2 DOF 2 VALUE 0 NODE 2 DOF 3 VALUE 0\n";
    }
    text += settings + "OUTPUT NAME \"BAR\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\"" + outputs + " END\n";
    int id = 1;
    for (size_t c = 0; c < cases.size(); ++c) {
      text += "STEP ID " + std::to_string(id) + " TO " + std::to_string(id + cases[c].second - 1) +
              " STATIC LOAD CASE " + std::to_string(c + 1) + " * 1.0 EXECUTE\n";
      id += cases[c].second;
    }
    EXPECT_EQ(run_job(text), 0) << output << msg;
    std::vector<double> stress;
    for (const auto& table : request_tables(out, "STRESS", 3)) {
      if (table.empty()) break;
      stress.push_back(table.begin()->second[0]);
      for (const auto& [key, values] : table) EXPECT_NEAR(values[0], stress.back(), 1e-6) << "step " << stress.size();
    }
    return stress;
  }
};

// The diagram bar: loading at the diagram's points, elastic unloading to exactly
// -f(0.01), then compression along the diagram from kappa = 0.01 on.
TEST_F(ReinforcementBarsConsoleTest, DiagramBarLoadsUnloadsAndYieldsInCompression) {
  const double back = 2.0 * diagram(0.01) / kE;
  const auto s = run_bar("ZKReinforcement\" FUNCTION 1", {{0.0005, 20}, {-back, 1}, {-0.0005, 10}});
  ASSERT_EQ(s.size(), 31u) << out;
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(s[k - 1], diagram(0.0005 * k), 1e-4) << k;
  EXPECT_NEAR(s[20], -diagram(0.01), 1e-4);
  for (int j = 1; j <= 10; ++j) EXPECT_NEAR(s[20 + j], -diagram(0.01 + 0.0005 * j), 1e-4) << j;
}

// The fatigue check under SET FATIGUE_TASK 4 and FATIGUE_CYCLES 1000: every step adds
// 1000 / 10^(19.6 - 6 log10 sigma) for its stress (base 0), once per step, whether the
// steps converge in the full or the modified Newton iterations (more iterations) and
// also past yield, where the range is the diagram's stress.
TEST_F(ReinforcementBarsConsoleTest, FatigueDamageAddsOncePerStepWhateverTheIterations) {
  std::vector<double> damage;
  for (const char* newton : {"FULL_NR", "MODIFIED_NR"}) {
    SCOPED_TRACE(newton);
    const auto s = run_bar("ZKReinforcement\" FUNCTION 1 FATIGUE_DNVGL_CHECK 1", {{0.0005, 8}},
                           std::string("SET NEWTON-RAPHSON ") + newton +
                               " ITERATION 200\nSET FATIGUE_TASK 4\nSET FATIGUE_CYCLES 1000\n",
                           " \"REINFORCEMENT_FATIGUE_DNVGL\"");
    ASSERT_EQ(s.size(), 8u) << out;
    double expected = 0.0;
    for (int k = 1; k <= 8; ++k) {
      EXPECT_NEAR(s[k - 1], diagram(0.0005 * k), 1e-4) << k;
      expected += 1000.0 / std::pow(10.0, 19.6 - 6.0 * std::log10(diagram(0.0005 * k)));
    }
    const auto records = request_tables(out, "REINFORCEMENT_FATIGUE_DNVGL", 3, 2);
    ASSERT_EQ(records.size(), 8u) << out;
    ASSERT_FALSE(records.back().empty()) << out;
    damage.push_back(records.back().begin()->second[1]);
    EXPECT_NEAR(damage.back(), expected, 1e-6 * expected);
  }
  EXPECT_NEAR(damage[0], damage[1], 1e-6 * damage[0]);
}

// The cyclic bar: the same monotonic loading, then one step from the reversal at 0.01 to
// the corner of the branch's asymptotes, where the Menegotto-Pinto branch gives
// sigma_r + (sigma_0 - sigma_r)(b + (1 - b) / 2^(1/R)), xi = 0.01, R = R0 - C1 xi / (C2 + xi).
TEST_F(ReinforcementBarsConsoleTest, CyclicBarFollowsTheMenegottoPintoBranchAfterReversal) {
  const double sr = diagram(0.01), xi = 0.01, s0 = -(sr - xi * kHardening);
  const double corner = (s0 - sr) / kE;
  const auto s = run_bar("ZKCyclingReinforcement\" FUNCTION 1 R 20 C1 18.5 C2 0.01", {{0.0005, 20}, {corner, 1}});
  ASSERT_EQ(s.size(), 21u) << out;
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(s[k - 1], diagram(0.0005 * k), 1e-4) << k;
  const double R = 20.0 - 18.5 * xi / (0.01 + xi), b = kHardening / kE;
  const double expected = sr + (s0 - sr) * (b + (1.0 - b) / std::pow(2.0, 1.0 / R));
  EXPECT_NEAR(s[20], expected, 1e-4);
  // The Bauschinger effect: short of the elastic line's -f(0.01) + xi f'.
  EXPECT_GT(s[20], s0 + 5.0);
}

// The cyclic steel bar (E 200000, fy 500, fu 600, esh 0.03, eu 0.1): engineering
// stress E e, then exactly fy on the plateau, then the hardening branch in natural values
// s_nat = fu_nat (1 + b - eu_nat) + K r^P, r = (eu_nat - b) / (eu_nat - esh_nat),
// K = fy e^esh_nat - fu_nat (1 + esh_nat - eu_nat), divided by 1 + e.
TEST_F(ReinforcementBarsConsoleTest, CyclicSteelBarFollowsItsSkeleton) {
  const auto s = run_bar("ZKSteelDRC\" E 200000 FY 500 FU 600 ESH 0.03 EU 0.1 EFT 0.11", {{0.001, 80}});
  ASSERT_EQ(s.size(), 80u) << out;
  const double eu = std::log(1.1), fu = 600.0 * 1.1, esh = std::log(1.03);
  const double K = 500.0 * std::exp(esh) - fu * (1.0 + esh - eu);
  for (int k = 1; k <= 80; ++k) {
    const double e = 0.001 * k, b = std::log(1.0 + e);
    double expected = std::min(200000.0 * e, 500.0);
    if (b >= esh) expected = (fu * (1.0 + b - eu) + K * std::pow((eu - b) / (eu - esh), 3.0)) / (1.0 + e);
    EXPECT_NEAR(s[k - 1], expected, 1e-4) << k;
  }
}

// Eight bars of each cyclic law, stretched to k * 0.005 and pushed back to -k * 0.003
// (k = 1..8) in steps, run on 1 and on 8 threads: the printed stresses are the same.
TEST_F(ReinforcementBarsConsoleTest, CyclicBarsGiveTheSameStressesOnOneAndEightThreads) {
  std::string text =
      "TASK DIMENSION 3\n"
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 0.002 0.05 YVALUES 0 400 500\n"
      "MATERIAL ID 1 NAME \"drc\" TYPE \"ZKSteelDRC\" E 200000 FY 500 FU 600 ESH 0.03 EU 0.1 EFT 0.11\n"
      "MATERIAL ID 2 NAME \"mp\" TYPE \"ZKCyclingReinforcement\" FUNCTION 1\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES";
  for (int k = 1; k <= 16; ++k) text += " " + std::to_string(2 * k - 1) + " 0 " + std::to_string(k) + " 0 " +
                                        std::to_string(2 * k) + " 1 " + std::to_string(k) + " 0";
  text += "\nELEMENT INCIDENCES NNODES 2";
  for (int k = 1; k <= 8; ++k) text += " " + std::to_string(k) + " " + std::to_string(2 * k - 1) + " " + std::to_string(2 * k);
  text += "\nELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2";
  for (int k = 9; k <= 16; ++k) text += " " + std::to_string(k) + " " + std::to_string(2 * k - 1) + " " + std::to_string(2 * k);
  text += "\n";
  for (int c = 1; c <= 2; ++c) {
    text += "LOAD CASE " + std::to_string(c) + " NAME \"d" + std::to_string(c) + "\"\n  SUPPORT SIMPLE";
    for (int k = 1; k <= 16; ++k) {
      const int a = 2 * k - 1, b = 2 * k, j = (k - 1) % 8 + 1;
      for (int d = 1; d <= 3; ++d) text += " NODE " + std::to_string(a) + " DOF " + std::to_string(d) + " VALUE 0";
      text += " NODE " + std::to_string(b) + " DOF 1 VALUE " + number((c == 1 ? 0.0005 : -0.0008) * j) + " NODE " +
              std::to_string(b) + " DOF 2 VALUE 0 NODE " + std::to_string(b) + " DOF 3 VALUE 0";
    }
    text += "\n";
  }
  text +=
      "SET NEWTON-RAPHSON FULL_NR ITERATION 50\n"
      "OUTPUT NAME \"BARS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "STEP ID 1 TO 10 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID 11 TO 20 STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  std::vector<std::vector<std::map<std::vector<int>, std::vector<double>>>> runs;
  for (int threads : {1, 8}) {
    ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0) << output << msg;
    runs.push_back(request_tables(out, "STRESS", 3));
  }
  ASSERT_EQ(runs[0].size(), 20u) << out;
  EXPECT_EQ(runs[0], runs[1]);
  // The last step has yielded bars of both laws in compression.
  const auto& last = runs[0].back();
  ASSERT_EQ(last.size(), 16u);
  EXPECT_LT(last.rbegin()->second[0], -400.0);
  EXPECT_LT(last.begin()->second[0], 0.0);
}

}  // namespace
