// The engine's main road end to end: the equivalent-frame pushover input of a one-storey
// wall, as the main program writes it, run through the console host with the real
// libraries: the static step, the arc-length pushover steps and the stop of the pushover
// evaluation, with the load-displacement curve against the hand calculation of
// Tests/Inputs/frame_pushover_wall.md. One pier of the wall alone isolates the element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::monitor_rows;
using zk_console_test::read_text;

// The text of a monitor table from its title to its blank line.
std::string monitor_table(const std::string& out, const std::string& series) {
  const size_t at = out.rfind("Output data for request: MONITOR_SET_2_" + series + "\n");
  if (at == std::string::npos) return {};
  return out.substr(at, out.find("\n\n", at) - at);
}

struct JobRun {
  int status = -1;
  std::string out, msg;
  std::vector<std::vector<double>> x, y;  // LD_DIAGRAM_VALUE_X and _Y rows
};

// The input's PRINT blocks write "frame_pushover_wall.csv" into the working folder, so the
// test runs in its job folder.
class FramePushoverConsoleTest : public ConsoleJobTest {
 protected:
  FramePushoverConsoleTest() : ConsoleJobTest(true) {}
  // Copies the input of the test inputs folder into a subfolder of the job and runs it
  // with the given number of threads.
  JobRun run_input(const char* name, int threads) {
    const fs::path sub = folder / ("t" + std::to_string(threads));
    fs::create_directories(sub);
    const fs::path input = sub / name;
    fs::copy_file(fs::path(ZK_TEST_INPUTS) / name, input, fs::copy_options::overwrite_existing);
    JobRun r;
    std::string console_output;
    r.status = zk::platform::run_program(
        zk_console_test::console(), {"/silent", "/num_threads=" + std::to_string(threads), input.string()},
        &console_output);
    const std::string stem = input.stem().string();
    r.out = read_text(sub / (stem + ".out"));
    r.msg = read_text(sub / (stem + ".msg")) + read_text(sub / (stem + ".err")) + console_output;
    r.x = monitor_rows(r.out, "LD_DIAGRAM_VALUE_X");
    r.y = monitor_rows(r.out, "LD_DIAGRAM_VALUE_Y");
    return r;
  }
};

// The value of a monitor row (after Id, Time and Step).
double value(const std::vector<double>& row, size_t k = 0) { return row.size() > 3 + k ? row[3 + k] : NAN; }

// Largest |base shear| of the lateral steps.
double peak(const JobRun& r) {
  double p = 0.0;
  for (const auto& row : r.y)
    if (row.size() > 2 && row[2] >= 2.0 && std::isfinite(value(row))) p = std::max(p, std::fabs(value(row)));
  return p;
}

// Static step then pushover steps to the stop of the evaluation. Hand figures (see the
// note beside the input): the piers are 2.9991111 m long after the static step and their
// axial forces lean with UPDATE_BEAM_DIR, so the elastic sway stiffness of the frame is
// 29960.37 kN/m (30074.44 from the elastic matrices at L = 3 alone); the first section
// limits at 4.29 mm. The plateau of the engine's six-point M-N diagram, taken in the
// direction that the out-of-plane eccentricity moment 0.015 |N| gives, lies between
// 156.0 kN (moment direction from the resisting moment) and 164.7 kN (in-plane diagram
// only); the closed-form stress block would give 176.1 kN.
TEST_F(FramePushoverConsoleTest, WallRunsToTheStopWithTheHandStiffnessAndPlateau) {
  const JobRun r = run_input("frame_pushover_wall.inp", 1);
  ASSERT_EQ(r.status, 0) << r.msg;
  EXPECT_NE(r.out.find("Step: 1(1) completed."), std::string::npos);
  // With P_F 1 the first point below the largest force is the fall: the ULS is decided
  // there, at step 6, its capacity (the crossing, at the peak) short of p_d d_t.
  EXPECT_NE(r.msg.find("load step id: 6, name: Horizontal load: PO status changed to ULS criteria failed."),
            std::string::npos)
      << r.msg;
  EXPECT_NE(r.msg.find("load step id: 6, name: Horizontal load: abandoned due to PO status."), std::string::npos);
  EXPECT_EQ(r.out.find("Step: 7(7)"), std::string::npos) << "no step after the stop";

  // Rows: the definition of the requests (time 0, the reactions have no value yet), the
  // static step, the lateral steps 2 to 6.
  ASSERT_EQ(r.x.size(), 7u) << monitor_table(r.out, "LD_DIAGRAM_VALUE_X");
  ASSERT_EQ(r.y.size(), r.x.size()) << monitor_table(r.out, "LD_DIAGRAM_VALUE_Y");
  EXPECT_TRUE(std::isnan(value(r.y[0])));
  EXPECT_NEAR(value(r.x[1]), 0.0, 1e-12) << "the vertical load does not sway the wall";
  EXPECT_NEAR(value(r.y[1]), 0.0, 1e-9);
  EXPECT_NEAR(value(r.x[2]), 0.0005, 1e-12) << "STEP_LENGTH_ONCE on node 5";

  const double k_hand = 29960.37;
  EXPECT_NEAR(-value(r.y[2]) / value(r.x[2]), k_hand, 1e-6 * k_hand);
  int elastic = 0;
  for (size_t i = 2; i < r.x.size(); ++i) {
    if (value(r.x[i]) >= 0.00429) continue;
    ++elastic;
    EXPECT_NEAR(-value(r.y[i]) / value(r.x[i]), k_hand, 1e-4 * k_hand) << "row " << i + 1;
  }
  EXPECT_GE(elastic, 3);

  const double p = peak(r);
  EXPECT_GE(p, 156.0);
  EXPECT_LE(p, 164.7);

  // The pushover series: status words as text on the tracked lines, as numbers in the
  // monitor; the last row stops with the ULS criteria failed.
  EXPECT_NE(r.out.find("PUSHOVER_ANALYSIS  Step:     6"), std::string::npos);
  EXPECT_NE(r.out.find("FAIL"), std::string::npos);
  const auto po = monitor_rows(r.out, "PUSHOVER_ANALYSIS");
  ASSERT_EQ(po.size(), r.x.size()) << monitor_table(r.out, "PUSHOVER_ANALYSIS");
  EXPECT_EQ(value(po.back(), 1), -1.0) << "ULS STATUS";
  EXPECT_EQ(value(po.back(), 10), 1.0) << "STOP";
  EXPECT_EQ(value(po[po.size() - 2], 10), 0.0);
  const std::string csv = read_text(folder / "frame_pushover_wall.csv");
  EXPECT_NE(csv.find("Output data for request ; MONITOR_SET_2_PUSHOVER_ANALYSIS ;"), std::string::npos) << csv;
}

// EN 1998-1 Annex B by hand on the SDOF points (d, F) of a curve (gamma 1), with the
// wall's spectrum: S 1.2, eta 1, beta0 2.5, T_B 0.15, T_C 0.5, T_D 2 and m* = 40.7747 t.
struct HandN2 {
  double T = 0.0, dt = 0.0, capacity = 0.0;
};
HandN2 hand_n2(const std::vector<double>& d, const std::vector<double>& F, double ag, double p_f) {
  const double m = 40.7747, TB = 0.15, TC = 0.5, TD = 2.0, plateau = 1.2 * 2.5;
  auto Se = [&](double T) {
    const double t = std::min(T, 4.0);
    if (t <= TB) return ag * 1.2 * (1.0 + t / TB * (plateau / 1.2 - 1.0));
    if (t <= TC) return ag * plateau;
    if (t <= TD) return ag * plateau * TC / t;
    return ag * plateau * TC * TD / (t * t);
  };
  size_t j = 0;  // the first largest force
  for (size_t i = 1; i < F.size(); ++i)
    if (F[i] > F[j]) j = i;
  double E = F[0] * d[0] / 2.0;  // from the origin
  for (size_t k = 0; k < j; ++k) E += (F[k] + F[k + 1]) * (d[k + 1] - d[k]) / 2.0;
  const double Fy = F[j], dy = 2.0 * (d[j] - E / Fy);
  HandN2 r;
  r.T = 2.0 * M_PI * std::sqrt(m * dy / Fy);
  const double se = Se(r.T), det = se * std::pow(r.T / (2.0 * M_PI), 2.0), q = se * m / Fy;
  r.dt = r.T >= TC || q <= 1.0 ? det : std::max(det / q * (1.0 + (q - 1.0) * TC / r.T), det);
  // The capacity: the last point when it keeps p_f F_y, else the crossing of p_f F_y
  // between the last two points.
  const size_t n = F.size() - 1;
  const double limit = p_f * Fy;
  r.capacity = F[n] >= limit || n == 0 ? d[n] : d[n - 1] + (F[n - 1] - limit) / (F[n - 1] - F[n]) * (d[n] - d[n - 1]);
  return r;
}

// The evaluation's period, targets and ULS capacity against Annex B by hand on the curve
// the engine recorded: the points of the lateral steps up to the step of the ULS record
// (its id in the monitor) and up to the step of the DLS record, with a_g 2.5 and
// a_gD 1.25, P_F 1 (the capacity is the largest force's point).
TEST_F(FramePushoverConsoleTest, WallEvaluationFollowsAnnexBOnItsCurve) {
  const JobRun r = run_input("frame_pushover_wall.inp", 1);
  ASSERT_EQ(r.status, 0) << r.msg;
  const auto po = monitor_rows(r.out, "PUSHOVER_ANALYSIS");
  ASSERT_EQ(po.size(), r.x.size());
  ASSERT_GE(r.x.size(), 4u);
  const std::vector<double>& last = po.back();
  auto curve_to = [&](double step, std::vector<double>& d, std::vector<double>& F) {
    for (size_t i = 2; i < r.x.size() && r.x[i][2] <= step; ++i) {
      d.push_back(value(r.x[i]));
      F.push_back(-value(r.y[i]));
    }
  };
  std::vector<double> d, F, dD, FD;
  curve_to(value(last, 14), d, F);  // ULSID
  curve_to(value(last, 15), dD, FD);  // DLSID
  ASSERT_GE(d.size(), 2u);
  ASSERT_GE(dD.size(), 1u);
  const HandN2 uls = hand_n2(d, F, 2.5, 1.0), dls = hand_n2(dD, FD, 1.25, 1.0);
  EXPECT_NEAR(value(last, 18), uls.T, 1e-5 * uls.T) << "T_norm";
  EXPECT_NEAR(value(last, 3), uls.dt, 1e-4 * uls.dt) << "D_T";
  EXPECT_NEAR(value(last, 6), dls.dt, 1e-4 * dls.dt) << "D_TD";
  EXPECT_NEAR(value(last, 2), uls.capacity, 1e-5 * uls.capacity) << "ULS_CAPAC.";
}

TEST_F(FramePushoverConsoleTest, WallGivesTheSameCurvesOnOneAndEightThreads) {
  const JobRun one = run_input("frame_pushover_wall.inp", 1);
  const JobRun eight = run_input("frame_pushover_wall.inp", 8);
  ASSERT_EQ(one.status, 0) << one.msg;
  ASSERT_EQ(eight.status, 0) << eight.msg;
  for (const char* series : {"LD_DIAGRAM_VALUE_X", "LD_DIAGRAM_VALUE_Y", "PUSHOVER_ANALYSIS"}) {
    const std::string a = monitor_table(one.out, series);
    EXPECT_FALSE(a.empty()) << series;
    EXPECT_EQ(a, monitor_table(eight.out, series)) << series;
  }
}

// One pier alone (top held against rotation, N = 200 kN): K = e1 - N/L' = 15732.72 kN/m
// to the first limit at 5.3 mm; plateau 2 M_u / L' - N u / L' between 82.2 kN (moment
// direction from the resisting moment) and 88.4 kN (in-plane diagram only); past the
// flexural drift 0.008 the pier keeps only its leaning axial force, +N u / L'.
TEST_F(FramePushoverConsoleTest, PierAloneHasTheHandStiffnessPlateauAndDriftLimit) {
  const JobRun r = run_input("pier_pushover.inp", 1);
  ASSERT_EQ(r.status, 0) << r.msg;
  ASSERT_EQ(r.x.size(), 11u) << monitor_table(r.out, "LD_DIAGRAM_VALUE_X");
  ASSERT_EQ(r.y.size(), r.x.size());
  const double L = 3.0 - 200.0 / 225000.0, k_hand = 15732.72;
  EXPECT_NEAR(-value(r.y[2]) / value(r.x[2]), k_hand, 1e-6 * k_hand);
  const double p = peak(r);
  EXPECT_GE(p, 82.2);
  EXPECT_LE(p, 88.4);
  int failed = 0;
  for (size_t i = 2; i < r.x.size(); ++i) {
    const double u = value(r.x[i]), f = value(r.y[i]);
    if (u < 0.005) EXPECT_NEAR(-f / u, k_hand, 1e-4 * k_hand) << "row " << i + 1;
    if (u / L <= 0.008) {
      EXPECT_LT(f, 0.0) << "row " << i + 1;
      continue;
    }
    ++failed;
    EXPECT_NEAR(f, 200.0 * u / L, 0.01 * 200.0 * u / L) << "row " << i + 1;
  }
  EXPECT_GE(failed, 2);
}

}  // namespace
