// Two rigid blocks pressed together and slid along each other, or pulled apart, through
// one gap element with the Aachen interface law of the extended materials library (loaded
// at start-up, so the input names no DLL): block 1 (face 1) held, block 2 (face 2) moved
// by prescribed displacements, so the reactions are the interface forces.
//
// Closed form, without damage or hardening: pressing by d gives sigma_n = -K_NN d.
// Sliding by s along a direction gives the trial shear K_TT (s - slip); beyond the cone
// f = tau + M sigma_n - F_S the associated return takes lambda = f / (K_TT + M^2 K_NN):
// the slip grows by lambda, the normal plastic displacement (dilatancy) by M lambda,
// which presses the held blocks harder: sigma_n = -K_NN (d + u^p_n).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;
using zk_console_test::request_tables;

constexpr double kNormal = 1000.0, kTangent = 200.0, kPress = 0.001, kCohesion = 0.3, kFriction = 0.5;
constexpr double kSlideStep = 0.0015;
constexpr int kSlideSteps = 5;

const char* const kMaterial =
    "K_NN 1000 K_TT 200 F_T 0.2 F_S 0.3 M 0.5 F_C0 20 F_C 30 S_N 1e30 S_T 1e30 R_N 1 R_T 1\n";

struct Expected {
  double tau, sigma_n, slip, dilatancy;
};

// Step 1 is the pressing, steps 2 onwards the sliding.
std::vector<Expected> closed_form() {
  std::vector<Expected> r{{0.0, -kNormal * kPress, 0.0, 0.0}};
  double slip = 0.0, up_n = 0.0;
  for (int k = 1; k <= kSlideSteps; ++k) {
    double tau = kTangent * (k * kSlideStep - slip), sigma = -kNormal * (kPress + up_n);
    const double f = tau + kFriction * sigma - kCohesion;
    if (f > 0.0) {
      const double lambda = f / (kTangent + kFriction * kFriction * kNormal);
      slip += lambda;
      up_n += kFriction * lambda;
      tau -= kTangent * lambda;
      sigma -= kNormal * kFriction * lambda;
    }
    r.push_back({tau, sigma, slip, up_n});
  }
  return r;
}

class AachenGapConsoleTest : public ConsoleJobTest {
 protected:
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

  // Reactions at the nodes of block 2 (each carrying `share` of the interface force) and
  // the plastic displacements at the interface points (printed to five digits), step by step.
  std::string expect_closed_form(int nodes, double share, const std::vector<double>& direction) {
    const std::vector<Expected> expected = closed_form();
    const auto reactions = request_tables(job_file("job.out"), "REACTIONS", 1);
    const auto plastic = request_tables(job_file("job.out"), "INTERFACE_PLAST_DISPLACEMENTS", 3);
    EXPECT_EQ(reactions.size(), expected.size()) << job_file("job.out");
    EXPECT_EQ(plastic.size(), expected.size()) << job_file("job.out");
    if (reactions.size() != expected.size() || plastic.size() != expected.size()) return {};
    const size_t dofs = direction.size() + 1;
    std::ostringstream all;
    all.precision(17);
    for (size_t step = 0; step < expected.size(); ++step) {
      const Expected& e = expected[step];
      for (int n = nodes / 2 + 1; n <= nodes; ++n) {
        const auto row = reactions[step].find({n});
        EXPECT_NE(row, reactions[step].end()) << "step " << step + 1 << " node " << n;
        if (row == reactions[step].end() || row->second.size() < dofs) continue;
        for (size_t d = 0; d + 1 < dofs; ++d)
          EXPECT_NEAR(row->second[d], share * e.tau * direction[d], 1e-6) << "step " << step + 1 << " node " << n;
        EXPECT_NEAR(row->second[dofs - 1], share * e.sigma_n, 1e-6) << "step " << step + 1 << " node " << n;
        for (double v : row->second) all << v << ' ';
      }
      EXPECT_FALSE(plastic[step].empty()) << "step " << step + 1;
      for (const auto& [key, values] : plastic[step]) {
        if (values.size() < dofs) continue;
        double length = 0.0;
        for (size_t d = 0; d + 1 < dofs; ++d) length += values[d] * values[d];
        EXPECT_NEAR(std::sqrt(length), e.slip, 1e-7) << "step " << step + 1;
        EXPECT_NEAR(values[dofs - 1], e.dilatancy, 1e-7) << "step " << step + 1;
        for (double v : values) all << v << ' ';
      }
    }
    return all.str();
  }
};

// The closed form leaves the cone in the third sliding step: it is really reached.
TEST(AachenGapClosedForm, SlidingReachesTheCone) {
  const std::vector<Expected> e = closed_form();
  EXPECT_EQ(e[2].slip, 0.0);
  EXPECT_GT(e[3].slip, 0.0);
  EXPECT_NEAR(e.back().tau + kFriction * e.back().sigma_n - kCohesion, 0.0, 1e-12);
}

// Plane: the four-node gap of length 2 (thickness 1), one point of weight 2 and shape
// values 1/2, so each node of block 2 carries the traction itself.
TEST_F(AachenGapConsoleTest, PlaneBlocksSlideOnTheCohesionFrictionCone) {
  ASSERT_EQ(run(job("2", "ZK2DInterfaceAachen", "ZKIsoGap<xxxx>", "TYPE \"2D\" THICKNESS 1",
                    "1 0 0  2 2 0  3 2 0  4 0 0", 4, {1.0})),
            0)
      << output << job_file("job.msg") << job_file("job.err");
  expect_closed_form(4, 1.0, {1.0});
}

// Space: the eight-node gap between unit squares, a quarter of the force at each node,
// slid along (0.6, 0.8), with the same numbers on 1 and 8 threads.
TEST_F(AachenGapConsoleTest, SpatialBlocksSlideAlongTheirDirection) {
  const std::string z = number(0.05);
  const std::string joints =
      "1 0 0 0  2 0 1 0  3 1 1 0  4 1 0 0  5 0 0 " + z + "  6 0 1 " + z + "  7 1 1 " + z + "  8 1 0 " + z;
  const std::string text =
      job("3", "ZK3DInterfaceAachen", "ZKIsoGap<xxxxxxxx>", "TYPE \"3D\"", joints, 8, {0.6, 0.8});
  std::vector<std::string> runs;
  for (int threads : {1, 8}) {
    ASSERT_EQ(run("NUM_THREADS " + std::to_string(threads) + "\n" + text), 0)
        << output << job_file("job.msg") << job_file("job.err");
    runs.push_back(expect_closed_form(8, 0.25, {0.6, 0.8}));
  }
  EXPECT_EQ(runs[0], runs[1]) << "1 and 8 threads";
}

// A plane gap opened by 0.001 (elastic), then by 0.049 more: the normal damage reaches its
// cap and the return of the point does not settle. The point fails, and the element
// loop ends the run with its numbered error instead of going on with an unconverged
// traction.
TEST_F(AachenGapConsoleTest, AReturnThatDoesNotSettleEndsTheRun) {
  auto open = [](int id, double by) {
    std::string s = "LOAD CASE " + std::to_string(id) + " NAME \"open\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n)
      for (int d = 1; d <= 2; ++d)
        s += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
             number(n > 2 && d == 2 ? by : 0.0);
    return s + "\n";
  };
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"joint\" TYPE \"ZK2DInterfaceAachen\" "
      "K_NN 1000 K_TT 400 F_T 2 F_S 5 M 0.6 F_C0 20 F_C 30 S_N 1e-3 S_T 1e-3 R_N 1 R_T 1\n"
      "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n" +
      open(1, 0.001) + open(2, 0.049) +
      "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID 2 STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  struct Case {
    int threads;
    const char* ending;
  } cases[] = {{1, "Single thread exception occurred 1 times. Execution terminated!"},
               {8, "Multiple thread exception occurred 1 times. Execution terminated!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threads);
    EXPECT_EQ(run("NUM_THREADS " + std::to_string(c.threads) + "\n" + text), 1) << output;
    const std::string errors = job_file("job.err");
    EXPECT_NE(errors.find("Assertion error in expression: Aachen interface return converged"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find(c.ending), std::string::npos) << errors;
    EXPECT_NE(job_file("job.msg").find("Step: 1(1) completed"), std::string::npos) << job_file("job.msg");
    EXPECT_EQ(job_file("job.msg").find("Step: 2(2) completed"), std::string::npos) << job_file("job.msg");
  }
}


// A plane gap pulled open in steps, without damage or hardening, then pushed back: the
// tension cap crosses tau = 0 at F_T, so past it the normal traction stays at F_T and the
// normal plastic opening is u - F_T / K_NN; closing unloads elastically from it,
// sigma_n = K_NN (u - u^p_n), into compression inside the cone.
TEST_F(AachenGapConsoleTest, OpeningStopsAtTheTensileStrengthAndClosesElastically) {
  constexpr double kFt = 0.2, kOpen = 0.00015, kClose = 0.0002;
  constexpr int kOpenSteps = 4, kCloseSteps = 2;
  auto support = [](int id, double by) {
    std::string s = "LOAD CASE " + std::to_string(id) + " NAME \"move\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n)
      for (int d = 1; d <= 2; ++d)
        s += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
             number(n > 2 && d == 2 ? by : 0.0);
    return s + "\n";
  };
  const std::string text =
      "TASK DIMENSION 2\nMATERIAL ID 1 NAME \"joint\" TYPE \"ZK2DInterfaceAachen\" " + std::string(kMaterial) +
      "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"gap\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES 1 0 0  2 2 0  3 2 0  4 0 0\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n" +
      support(1, kOpen) + support(2, -kClose) +
      "SET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
      "OUTPUT NAME \"FORCES\" LOCATION NODES DATA LIST \"REACTIONS\" END\n"
      "OUTPUT NAME \"JOINT\" LOCATION ELEMENT_IPS DATA LIST \"INTERFACE_PLAST_DISPLACEMENTS\" END\n"
      "STEP ID 1 TO " + std::to_string(kOpenSteps) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID " + std::to_string(kOpenSteps + 1) + " TO " + std::to_string(kOpenSteps + kCloseSteps) +
      " STATIC LOAD CASE 2 * 1.0 EXECUTE\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto reactions = request_tables(out, "REACTIONS", 1);
  const auto plastic = request_tables(out, "INTERFACE_PLAST_DISPLACEMENTS", 3);
  ASSERT_EQ(reactions.size(), static_cast<size_t>(kOpenSteps + kCloseSteps)) << out;
  ASSERT_EQ(plastic.size(), static_cast<size_t>(kOpenSteps + kCloseSteps)) << out;
  double up = 0.0;
  for (int step = 1; step <= kOpenSteps + kCloseSteps; ++step) {
    SCOPED_TRACE(step);
    const double u = step <= kOpenSteps ? step * kOpen : kOpenSteps * kOpen - (step - kOpenSteps) * kClose;
    if (kNormal * (u - up) > kFt) up = u - kFt / kNormal;
    const double sigma = kNormal * (u - up);
    for (int n = 3; n <= 4; ++n) {
      const auto row = reactions[static_cast<size_t>(step - 1)].find({n});
      ASSERT_NE(row, reactions[static_cast<size_t>(step - 1)].end()) << "node " << n;
      ASSERT_GE(row->second.size(), 2u);
      EXPECT_NEAR(row->second[0], 0.0, 1e-9) << "node " << n;
      // The return stops once |f| < 1e-5, and df/dsigma_n is 1 on this cap at tau = 0.
      EXPECT_NEAR(row->second[1], sigma, 2e-5) << "node " << n;
    }
    const auto& points = plastic[static_cast<size_t>(step - 1)];
    ASSERT_FALSE(points.empty());
    for (const auto& [key, values] : points) {
      ASSERT_GE(values.size(), 2u);
      EXPECT_NEAR(values[0], 0.0, 1e-12);
      EXPECT_NEAR(values[1], up, 2e-8);
    }
  }
  // The path did go past the strength, and came back into compression.
  EXPECT_GT(up, 0.0);
  EXPECT_LT(kNormal * (kOpenSteps * kOpen - kCloseSteps * kClose - up), 0.0);
}

}  // namespace
