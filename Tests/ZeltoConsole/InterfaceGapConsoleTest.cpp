// Two blocks pressed together and slid along each other, or pulled apart, through one gap
// element with the Mohr-Coulomb interface law of the extended materials library, which the
// engine loads at start-up: the input names no DLL. The blocks are rigid:
// block 1 (face 1) is held, block 2 (face 2) moved by prescribed displacements, so the
// reactions are the interface forces and the slip is the plastic sliding displacement.
//
// Closed form: pressing by d gives the normal traction -K_NN d; sliding by s gives the
// tangential traction K_TT (s - slip), capped by the capacity c + mu |sigma_n| of the intact
// interface and by mu |sigma_n| once it has failed (no cohesion function: the cohesion is
// lost at the first failure). With K_NN 1000, d 0.001, K_TT 200, COHESION 0.3, FRICTION 0.5:
// sigma_n = -1, the peak 0.8, the residual 0.5.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "GapConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kNormal = 1000.0, kTangent = 200.0, kPress = 0.001, kCohesion = 0.3, kFriction = 0.5;
constexpr double kSlideStep = 0.0015;
constexpr int kSlideSteps = 4;

const char* const kMaterial =
    "K_NN 1000 K_TT 200 K_NN_MIN 1 K_TT_MIN 1 FT 0.2 COHESION 0.3 FRICTION 0.5 TENSION_ELIPS 0\n";

// The tangential traction and the slip after each sliding step, from the closed form.
struct Sliding {
  std::vector<double> tau, slip;
};

Sliding closed_form() {
  Sliding r;
  const double sigma = kNormal * kPress;
  double slip = 0.0;
  bool failed = false;
  for (int k = 1; k <= kSlideSteps; ++k) {
    const double trial = kTangent * (k * kSlideStep - slip);
    const double peak = failed ? kFriction * sigma : kCohesion + kFriction * sigma;
    double tau = trial;
    if (trial > peak) {
      failed = true;
      tau = kFriction * sigma;
      slip = k * kSlideStep - tau / kTangent;
    }
    r.tau.push_back(tau);
    r.slip.push_back(slip);
  }
  return r;
}

class InterfaceGapConsoleTest : public ConsoleJobTest {
 protected:
  // Step 1 presses block 2 by kPress, steps 2 to 1 + kSlideSteps slide it by kSlideStep each.
  static std::string job(const std::string& dimension, const std::string& type, const std::string& element,
                         const std::string& geometry, const std::string& joints, int nodes,
                         const std::vector<double>& slide_direction) {
    const int dofs = static_cast<int>(slide_direction.size()) + 1;
    std::string text = "TASK DIMENSION " + dimension +
                       "\nMATERIAL ID 1 NAME \"joint\" TYPE \"" +
                       type + "\" " + kMaterial + "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"" + element +
                       "\" LINEAR\nGEOMETRY ID 1 NAME \"gap\" " + geometry +
                       "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES " + joints +
                       "\nELEMENT INCIDENCES NNODES " + std::to_string(nodes) + " 1";
    for (int n = 1; n <= nodes; ++n) text += " " + std::to_string(n);
    auto support = [&](const std::vector<double>& move) {
      std::string s = "  SUPPORT SIMPLE";
      for (int n = 1; n <= nodes; ++n)
        for (int d = 1; d <= dofs; ++d)
          s += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
               number(n > nodes / 2 ? move[static_cast<size_t>(d - 1)] : 0.0);
      return s + "\n";
    };
    std::vector<double> press(static_cast<size_t>(dofs), 0.0), slide(static_cast<size_t>(dofs), 0.0);
    press.back() = -kPress;
    for (size_t i = 0; i < slide_direction.size(); ++i) slide[i] = kSlideStep * slide_direction[i];
    text += "\nLOAD CASE 1 NAME \"press\"\n" + support(press) + "LOAD CASE 2 NAME \"slide\"\n" + support(slide) +
            "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
            "OUTPUT NAME \"FORCES\" LOCATION NODES DATA LIST \"REACTIONS\" END\n"
            "OUTPUT NAME \"JOINT\" LOCATION ELEMENT_IPS DATA LIST \"INTERFACE_PLAST_DISPLACEMENTS\" END\n"
            "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "STEP ID 2 TO " +
            std::to_string(1 + kSlideSteps) + " STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
    return text;
  }

  // Checks the reactions of every step at the nodes of block 2 (each carrying `share` of
  // the interface force) and the slip at the interface points.
  void expect_closed_form(int nodes, double share, const std::vector<double>& direction) {
    const Sliding expected = closed_form();
    const auto reactions = request_tables(job_file("job.out"), "REACTIONS", 1);
    const auto slips = request_tables(job_file("job.out"), "INTERFACE_PLAST_DISPLACEMENTS", 3);
    ASSERT_EQ(reactions.size(), static_cast<size_t>(1 + kSlideSteps)) << job_file("job.out");
    ASSERT_EQ(slips.size(), static_cast<size_t>(1 + kSlideSteps)) << job_file("job.out");
    const size_t dofs = direction.size() + 1;
    for (int step = 1; step <= 1 + kSlideSteps; ++step) {
      const double tau = step == 1 ? 0.0 : expected.tau[static_cast<size_t>(step - 2)];
      const double slip = step == 1 ? 0.0 : expected.slip[static_cast<size_t>(step - 2)];
      const auto& r = reactions[static_cast<size_t>(step - 1)];
      for (int n = nodes / 2 + 1; n <= nodes; ++n) {
        const auto row = r.find({n});
        ASSERT_NE(row, r.end()) << "step " << step << " node " << n;
        ASSERT_GE(row->second.size(), dofs);
        for (size_t d = 0; d + 1 < dofs; ++d)
          EXPECT_NEAR(row->second[d], share * tau * direction[d], 1e-6) << "step " << step << " node " << n;
        EXPECT_NEAR(row->second[dofs - 1], -share * kNormal * kPress, 1e-6) << "step " << step << " node " << n;
      }
      const auto& points = slips[static_cast<size_t>(step - 1)];
      ASSERT_FALSE(points.empty()) << "step " << step;
      for (const auto& [key, values] : points) {
        ASSERT_GE(values.size(), dofs);
        double length = 0.0;
        for (size_t d = 0; d + 1 < dofs; ++d) length += values[d] * values[d];
        EXPECT_NEAR(std::sqrt(length), slip, 1e-9) << "step " << step;
        EXPECT_EQ(values[dofs - 1], 0.0) << "step " << step;
      }
    }
  }
};

// Plane: the four-node gap of length 2 (thickness 1) with one point of weight 2 and shape
// values 1/2, so each node of block 2 carries the traction itself.
TEST_F(InterfaceGapConsoleTest, PlaneBlocksSlideAtTheMohrCoulombCapacity) {
  ASSERT_EQ(run(job("2", "ZK2DInterface", "ZKIsoGap<xxxx>", "TYPE \"2D\" THICKNESS 1", "1 0 0  2 2 0  3 2 0  4 0 0",
                    4, {1.0})),
            0)
      << output << job_file("job.msg") << job_file("job.err");
  expect_closed_form(4, 1.0, {1.0});
}

// Space: the eight-node gap between unit squares, a quarter of the force at each node,
// slid along (0.6, 0.8): the traction follows the sliding direction, with the same numbers
// on 1 and 8 threads.
TEST_F(InterfaceGapConsoleTest, SpatialBlocksSlideAlongTheirDirection) {
  const std::string z = number(0.05);
  const std::string joints =
      "1 0 0 0  2 0 1 0  3 1 1 0  4 1 0 0  5 0 0 " + z + "  6 0 1 " + z + "  7 1 1 " + z + "  8 1 0 " + z;
  const std::string text = job("3", "ZK3DInterface", "ZKIsoGap<xxxxxxxx>", "TYPE \"3D\"", joints, 8, {0.6, 0.8});
  std::vector<std::string> runs;
  for (int threads : {1, 8}) {
    ASSERT_EQ(run("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0)
        << output << job_file("job.msg") << job_file("job.err");
    expect_closed_form(8, 0.25, {0.6, 0.8});
    const auto slips = request_tables(job_file("job.out"), "INTERFACE_PLAST_DISPLACEMENTS", 3);
    const auto forces = request_tables(job_file("job.out"), "REACTIONS", 1);
    std::ostringstream all;
    all.precision(17);
    for (const auto& table : slips)
      for (const auto& [key, values] : table)
        for (double v : values) all << v << ' ';
    for (const auto& table : forces)
      for (const auto& [key, values] : table)
        for (double v : values) all << v << ' ';
    runs.push_back(all.str());
  }
  EXPECT_EQ(runs[0], runs[1]) << "1 and 8 threads";
}


// Opening the plane interface with a tension softening function (the strength falls
// linearly from FT to 0 at the inelastic opening r_u; no cohesion, no friction, so the
// shear part has nothing to cap): elastic up to FT, then on the softening line
// sigma = FT (1 - v / r_u). The step that first passes FT, from sigma0 with the share g of
// its increment below FT, restarts from sigma0 + g (FT - sigma0) + (1 - g) K_NN du, which
// leaves the opening c0 = (1 - g) (FT - sigma0) / K_NN aside; from then on
// u = c0 + sigma / K_NN + v, so v = (u - c0 - FT / K_NN) / (1 - FT / (K_NN r_u)). Closing
// again follows the secant to the origin.
TEST_F(InterfaceGapConsoleTest, OpeningSoftensAlongTheTensionFunctionAndClosesAlongTheSecant) {
  constexpr double kFt = 0.2, kUltimate = 0.002, kOpen = 0.00015, kClose = 0.0005;
  constexpr int kOpenSteps = 10, kCloseSteps = 2;
  auto support = [](double move) {
    std::string s = "  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n)
      for (int d = 1; d <= 2; ++d)
        s += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
             number(n > 2 && d == 2 ? move : 0.0);
    return s + "\n";
  };
  const std::string text =
      "TASK DIMENSION 2\n"
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" XVALUES 0 " + number(kUltimate) + " YVALUES 1 0\n"
      "MATERIAL ID 1 NAME \"joint\" TYPE \"ZK2DInterface\" K_NN 1000 K_TT 200 K_NN_MIN 1 K_TT_MIN 1 FT " +
      number(kFt) +
      " COHESION 0 FRICTION 0 TENSION_SOFT_HARD_FUNCTION 1\n"
      "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"open\"\n" +
      support(kOpen) + "LOAD CASE 2 NAME \"close\"\n" + support(-kClose) +
      "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "OUTPUT NAME \"FORCES\" LOCATION NODES DATA LIST \"REACTIONS\" END\n"
      "OUTPUT NAME \"JOINT\" LOCATION ELEMENT_IPS DATA LIST \"INTERFACE_STRESS\" END\n"
      "STEP ID 1 TO " + std::to_string(kOpenSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID " + std::to_string(kOpenSteps + 1) + " TO " + std::to_string(kOpenSteps + kCloseSteps) +
      " STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto reactions = request_tables(out, "REACTIONS", 1);
  const auto tractions = request_tables(out, "INTERFACE_STRESS", 3);
  ASSERT_EQ(reactions.size(), static_cast<size_t>(kOpenSteps + kCloseSteps)) << out;
  ASSERT_EQ(tractions.size(), static_cast<size_t>(kOpenSteps + kCloseSteps)) << out;
  double sigma = 0.0, opened = 0.0, aside = 0.0;
  bool failed = false;
  for (int step = 1; step <= kOpenSteps + kCloseSteps; ++step) {
    if (step <= kOpenSteps) {
      const double u = step * kOpen;
      if (!failed && kNormal * u > kFt) {
        failed = true;
        const double g = (kFt - sigma) / (kNormal * kOpen);
        aside = (1.0 - g) * (kFt - sigma) / kNormal;
      }
      const double v = failed ? (u - aside - kFt / kNormal) / (1.0 - kFt / (kNormal * kUltimate)) : 0.0;
      sigma = failed ? kFt * (1.0 - v / kUltimate) : kNormal * u;
      opened = u;
    } else {
      const double u = kOpenSteps * kOpen - (step - kOpenSteps) * kClose;
      sigma *= u / opened;
      opened = u;
    }
    SCOPED_TRACE(step);
    const auto& r = reactions[static_cast<size_t>(step - 1)];
    for (int n = 3; n <= 4; ++n) {
      const auto row = r.find({n});
      ASSERT_NE(row, r.end()) << "node " << n;
      ASSERT_GE(row->second.size(), 2u);
      EXPECT_NEAR(row->second[0], 0.0, 1e-9) << "node " << n;
      EXPECT_NEAR(row->second[1], sigma, 1e-6) << "node " << n;
    }
    const auto& points = tractions[static_cast<size_t>(step - 1)];
    ASSERT_FALSE(points.empty());
    for (const auto& [key, values] : points) {
      ASSERT_GE(values.size(), 2u);
      EXPECT_NEAR(values[0], 0.0, 1e-9);
      EXPECT_NEAR(values[1], sigma, 1e-6);
    }
  }
  // The path went well down the softening line before closing.
  EXPECT_TRUE(failed);
  EXPECT_LT(sigma, 0.5 * kFt);
}

}  // namespace
