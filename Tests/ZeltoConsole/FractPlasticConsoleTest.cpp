// The fracture-plastic concrete through the console host. A unit brick held on its three
// symmetry planes is pushed along x: elastic up to the compressive strength of the
// plastic part, then linear softening in the crush band (the brick's size 1), while no
// crack opens. A bar of bricks pulled along x: elastic up to the tensile strength, then
// the stress of Hordijk's law at the crack opening over the crack band of the cracked
// element, while the plastic part (its strength twice as high) stays elastic. The
// results do not depend on the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

// The status at a point: four yes/no items per direction (elastic, cracked, full crack,
// closing), every direction elastic.
const std::vector<double> kIntact = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

using zk_console_test::ConsoleRunTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kE = 30000.0, kFt = 3.0, kGf = 1e-4, kFc = -30.0, kWd = -5e-3;
const double kWc = 5.14 * kGf / kFt;

const std::string kMaterial =
    "MATERIAL ID 1 NAME \"concrete\" TYPE \"ZK3DCementitiousOBSOLETE\" E 30000 MU 0.2 FT 3 GF 1e-4 FC -30 WD -5e-3\n";
const std::string kStronger =
    "MATERIAL ID 2 NAME \"stronger\" TYPE \"ZK3DCementitiousOBSOLETE\" E 30000 MU 0.2 FT 3.5 GF 1e-4 FC -30 "
    "WD -5e-3\n";
const std::string kSolution =
    "SET NEWTON-RAPHSON FULL_NR ITERATION 300\n"
    "SET DISPLACEMENT ERROR 1e-7 RESIDUAL ERROR 1e-9 ABSOLUTE RESIDUAL ERROR 1e-9 ENERGY ERROR 1e-10\n"
    "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e12 ITER_STOP_RESIDUAL ERROR FACTOR 1e12\n"
    "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e12 ITER_STOP_ENERGY ERROR FACTOR 1e12\n";

double hordijk(double w) {
  if (w >= kWc) return 0.001 * kFt;
  const double x = w / kWc;
  const double s = kFt * ((1.0 + 27.0 * x * x * x) * std::exp(-6.93 * x) - 28.0 * std::exp(-6.93) * x);
  return std::max(s, 0.001 * kFt);
}

// The unit brick pushed by step along x in every step.
std::string cylinder(double step, int steps) {
  std::string text = "TASK DIMENSION 3\n" + kMaterial +
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
                     "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
                     "LOAD CASE 1 NAME \"push\"\n  SUPPORT SIMPLE";
  auto hold = [&](std::initializer_list<int> nodes, int dof, double value) {
    for (int n : nodes) text += " NODE " + std::to_string(n) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  hold({1, 3, 5, 7}, 1, 0.0);
  hold({1, 2, 5, 6}, 2, 0.0);
  hold({1, 2, 3, 4}, 3, 0.0);
  hold({2, 4, 6, 8}, 1, step);
  text += "\n" + kSolution +
          "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"EQ_PLASTIC_STRAIN\" \"CRACKING_STATUS\" "
          "END\n"
          "STEP ID 1 TO " +
          std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

// A bar of bricks of the given lengths along x, 1 by 1 in section, pulled by step at its
// far end; elements after the first are stronger, so that only the first cracks.
std::string bar(const std::vector<double>& lengths, double step, int steps) {
  std::string text = "TASK DIMENSION 3\n" + kMaterial + kStronger +
                     "ELEMENT TYPE ID 1 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
                     "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                     "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 2 GEOMETRY 1\n"
                     "JOINT COORDINATES";
  double x = 0.0;
  for (size_t s = 0; s <= lengths.size(); ++s) {
    const int b = static_cast<int>(4 * s);
    text += " " + std::to_string(b + 1) + " " + number(x) + " 0 0 " + std::to_string(b + 2) + " " + number(x) +
            " 1 0 " + std::to_string(b + 3) + " " + number(x) + " 0 1 " + std::to_string(b + 4) + " " + number(x) +
            " 1 1";
    if (s < lengths.size()) x += lengths[s];
  }
  text += "\n";
  for (size_t e = 0; e < lengths.size(); ++e) {
    const int a = static_cast<int>(4 * e), b = a + 4;
    text += "ELEMENT GROUP " + std::string(e > 0 ? "2" : "1") + " INCIDENCES NNODES 8 " + std::to_string(e + 1);
    for (int n : {b + 4, a + 4, a + 3, b + 3, b + 2, a + 2, a + 1, b + 1}) text += " " + std::to_string(n);
    text += "\n";
  }
  text += "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE";
  auto hold = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (int n = 1; n <= 4; ++n) hold(n, 1, 0.0);
  const int last = static_cast<int>(4 * lengths.size());
  for (size_t s = 0; s <= lengths.size(); ++s) {
    const int b = static_cast<int>(4 * s);
    hold(b + 1, 2, 0.0), hold(b + 1, 3, 0.0), hold(b + 2, 3, 0.0), hold(b + 3, 2, 0.0);
  }
  for (int n = last + 1; n <= last + 4; ++n) hold(n, 1, step);
  text += "\n" + kSolution +
          "OUTPUT NAME \"POINTS\" LOCATION ELEMENT_IPS DATA LIST \"STRESS\" \"CRACKING_STATUS\" \"EQ_PLASTIC_STRAIN\" "
          "END\n"
          "STEP ID 1 TO " +
          std::to_string(steps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text;
}

class FractPlasticConsoleTest : public ConsoleRunTest {
 protected:
  // The values of one request at the first point of element 1 after every step.
  std::vector<std::vector<double>> at_first_point(const char* request) {
    std::vector<std::vector<double>> values;
    for (const auto& table : request_tables(out, request, 3)) {
      const auto row = table.find({1, 1, 1});
      if (row == table.end()) break;
      values.push_back(row->second);
    }
    return values;
  }
};

TEST_F(FractPlasticConsoleTest, CylinderCrushesAtTheCompressiveStrengthAndSoftensLinearly) {
  const double step = -2.5e-4;
  const int steps = 16;
  ASSERT_EQ(run_job(cylinder(step, steps)), 0) << output << msg;
  const auto stress = at_first_point("STRESS"), kappa = at_first_point("EQ_PLASTIC_STRAIN");
  const auto status = at_first_point("CRACKING_STATUS");
  ASSERT_EQ(stress.size(), static_cast<size_t>(steps));
  ASSERT_EQ(kappa.size(), static_cast<size_t>(steps));
  ASSERT_EQ(status.size(), static_cast<size_t>(steps));
  // Elastic up to the strength, which the fourth step reaches.
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(stress[k - 1][0], kE * k * step, 1e-4 * std::fabs(kFc)) << k;
  double peak = 0.0;
  for (const auto& s : stress) peak = std::min(peak, s[0]);
  EXPECT_NEAR(peak, kFc, 1e-4 * std::fabs(kFc));
  // Beyond it the stress falls along fc (1 - w / wd) with the opening w = L kappa, L = 1.
  for (int k = 5; k <= steps; ++k) {
    EXPECT_NEAR(stress[k - 1][0], kFc * (1.0 - kappa[k - 1][0] / kWd), 2e-3 * std::fabs(kFc)) << k;
    EXPECT_GT(stress[k - 1][0], stress[k - 2][0]) << k;
    // Uniaxial: the free directions carry no stress, and no crack opens.
    EXPECT_NEAR(stress[k - 1][1], 0.0, 1e-4 * std::fabs(kFc)) << k;
    EXPECT_NEAR(stress[k - 1][2], 0.0, 1e-4 * std::fabs(kFc)) << k;
    EXPECT_EQ(status[k - 1], kIntact) << k;
  }
  // Softening on: the strength has fallen by more than half at the last step.
  EXPECT_GT(stress.back()[0], 0.5 * kFc);
}

TEST_F(FractPlasticConsoleTest, BarCracksAtTheTensileStrengthAndSoftensAlongTheLaw) {
  const double h = 0.1, step = 2e-6;
  const int steps = 60;
  ASSERT_EQ(run_job(bar({h, 0.1}, step, steps)), 0) << output << msg;
  const auto stress = at_first_point("STRESS"), kappa = at_first_point("EQ_PLASTIC_STRAIN");
  const auto status = at_first_point("CRACKING_STATUS");
  ASSERT_EQ(stress.size(), static_cast<size_t>(steps));
  // The bar is elastic (the two elements of length 0.1 share the elongation) up to the
  // strength, which the tenth step reaches.
  for (int k = 1; k <= 10; ++k) EXPECT_NEAR(stress[k - 1][0], kE * k * step / 0.2, 1e-5) << k;
  double peak = 0.0;
  for (const auto& s : stress) peak = std::max(peak, s[0]);
  EXPECT_NEAR(peak, kFt, 1e-3 * kFt);
  // Intact before the peak, the first direction cracked at the end.
  EXPECT_EQ(status[8], kIntact);
  ASSERT_GE(status.back().size(), 2u);
  EXPECT_EQ(status.back()[0], 0.0);
  EXPECT_EQ(status.back()[1], 1.0);
  // Beyond the peak the stress is the law's at the opening: the elongation less the
  // elastic strain of both elements.
  int softening = 0;
  for (int k = 12; k <= steps; ++k) {
    const double w = k * step - stress[k - 1][0] / kE * 0.2;
    EXPECT_NEAR(stress[k - 1][0], hordijk(w), 2e-3 * kFt) << k;
    EXPECT_LT(stress[k - 1][0], stress[k - 2][0] + 1e-9) << k;
    EXPECT_EQ(kappa[k - 1][0], 0.0) << k;
    ++softening;
  }
  EXPECT_GT(softening, 0);
  EXPECT_LT(stress.back()[0], 0.5 * kFt);
}

TEST_F(FractPlasticConsoleTest, OneAndEightThreadsGiveTheSameResults) {
  // Four elements of which the first cracks, and the crushing brick.
  for (const std::string& job : {bar({0.1, 0.1, 0.1, 0.1}, 4e-6, 30), cylinder(-2.5e-4, 8)}) {
    std::vector<std::vector<std::vector<std::map<std::vector<int>, std::vector<double>>>>> runs;
    for (int threads : {1, 8}) {
      ASSERT_EQ(run_job("NUM_THREADS " + std::to_string(threads) + "\n" + job), 0) << output << msg;
      std::vector<std::vector<std::map<std::vector<int>, std::vector<double>>>> tables;
      for (const char* request : {"STRESS", "CRACKING_STATUS", "EQ_PLASTIC_STRAIN"})
        tables.push_back(request_tables(out, request, 3));
      runs.push_back(tables);
    }
    ASSERT_FALSE(runs[0][0].empty());
    EXPECT_EQ(runs[0], runs[1]);
  }
}

}  // namespace
