// The 3D beam element through the console host: linear steps of a cantilever and of a
// beam clamped at both ends against the closed-form deflections and end forces, and the
// "BEAM_FORCES" table with its labels and units. The beam section material is the
// elastic test material of the plug-in "ZKTestElements".
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// The rows of the first table of a request after its "Units" line: the leading integer
// columns as the key, then the values.
template <int Keys>
std::map<std::array<int, Keys>, std::array<double, 6>> table(const std::string& out, const std::string& request) {
  std::map<std::array<int, Keys>, std::array<double, 6>> rows;
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    std::array<int, Keys> key{};
    std::array<double, 6> values{};
    bool good = true;
    for (int& k : key) good = good && static_cast<bool>(in >> k);
    for (double& v : values) good = good && static_cast<bool>(in >> v);
    if (!good) break;
    rows[key] = values;
    line = next;
  }
  return rows;
}

class BeamConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// E 30000, ν 0.25 (G 12000); section 0.3 x 0.5: A 0.15, Iy = b h³/12 = 0.003125,
// Iz = b³ h/12 = 0.001125; shear coefficients 0.8; members along x, local z = global Z.
constexpr double E = 30000.0, G = 12000.0, A = 0.15, Iy = 0.003125, Iz = 0.001125, kappa = 0.8;

std::string model(const char* theory, const char* nodes, const char* incidences) {
  return std::string("TASK DIMENSION 3\nDLL TYPE \"ZKTestElements\" LOAD\nJOINT COORDINATES ") + nodes +
         "\nELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8 " +
         theory +
         " LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n"
         "MATERIAL ID 1 NAME \"masonry\" TYPE \"ZKTestBeamMaterial\" E 30000 MU 0.25\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 " +
         incidences + "\n";
}

std::string clamp(int node) {
  std::string s = "  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s + "\n";
}

const char* const kStepAndOutput =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END\n";

// The tables print five significant digits.
void expect_printed(double printed, double exact, const std::string& what) {
  EXPECT_NEAR(printed, exact, 1e-4 * std::fabs(exact) + 1e-12) << what;
}

// Cantilever of L = 4 clamped at node 1, tip loads P = 0.01 along z and 0.02 along y:
// tip deflections P L³/(3 E I) + P L/(κ G A) (Timoshenko; Kirchhoff without the shear
// term), tip rotations P L²/(2 E I); at the clamp the section shear P and moment P L.
TEST_F(BeamConsoleTest, CantileverUnderTipLoads) {
  const double L = 4.0, Pz = 0.01, Py = 0.02;
  for (const char* theory : {"TIMOSHENKO", "KIRCHHOFF"}) {
    SCOPED_TRACE(theory);
    const double shear = std::string(theory) == "TIMOSHENKO" ? 1.0 : 0.0;
    const std::string text = model(theory, "1 0 0 0  2 4 0 0", "1 1 2") + "LOAD CASE 1 NAME \"tip\"\n" + clamp(1) +
                             "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.01 NODE 2 DOF 2 VALUE 0.02\n" + kStepAndOutput;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = table<1>(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count({2}), 1u) << out;
    const auto& tip = u.at({2});
    expect_printed(tip[2], Pz * L * L * L / (3 * E * Iy) + shear * Pz * L / (kappa * G * A), "w");
    expect_printed(tip[1], Py * L * L * L / (3 * E * Iz) + shear * Py * L / (kappa * G * A), "v");
    expect_printed(tip[4], -Pz * L * L / (2 * E * Iy), "θy");
    expect_printed(tip[5], Py * L * L / (2 * E * Iz), "θz");
    const auto f = table<3>(out, "BEAM_FORCES");
    ASSERT_EQ(f.count({1, 1, 1}), 1u) << out;
    ASSERT_EQ(f.count({1, 1, 2}), 1u) << out;
    const auto& clamped = f.at({1, 1, 1});
    expect_printed(clamped[1], Py, "Vy at the clamp");
    expect_printed(clamped[2], Pz, "Vz at the clamp");
    expect_printed(clamped[4], -Pz * L, "My at the clamp");
    expect_printed(clamped[5], Py * L, "Mz at the clamp");
    const auto& free_end = f.at({1, 1, 2});
    expect_printed(free_end[2], Pz, "Vz at the tip");
    expect_printed(free_end[4], 0.0, "My at the tip");
  }
  EXPECT_NE(out.find("Description: Beam nodal forces\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Group Elem. ENode        F_x        F_y        F_z        M_x        M_y        M_z \n"
                     "Units                     MN         MN         MN        MNm        MNm        MNm \n"),
            std::string::npos)
      << out;
}

// Clamped at both ends (L = 4, two elements), P = 0.02 along z at mid-span: deflection
// P L³/(192 E I) + P L/(4 κ G A), no rotation there; shears P/2, moments P L/8 at the ends
// and at mid-span, of opposite signs.
TEST_F(BeamConsoleTest, FixedFixedBeamUnderAMidSpanLoad) {
  const double L = 4.0, P = 0.02;
  for (const char* theory : {"TIMOSHENKO", "KIRCHHOFF"}) {
    SCOPED_TRACE(theory);
    const double shear = std::string(theory) == "TIMOSHENKO" ? 1.0 : 0.0;
    const std::string text = model(theory, "1 0 0 0  2 2 0 0  3 4 0 0", "1 1 2  2 2 3") + "LOAD CASE 1\n" +
                             clamp(1) + clamp(3) + "  LOAD SIMPLE NODE 2 DOF 3 VALUE 0.02\n" + kStepAndOutput;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = table<1>(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count({2}), 1u) << out;
    expect_printed(u.at({2})[2], P * L * L * L / (192 * E * Iy) + shear * P * L / (4 * kappa * G * A), "w");
    expect_printed(u.at({2})[4], 0.0, "θy");
    const auto f = table<3>(out, "BEAM_FORCES");
    // Section forces: element 1 at node 1 (clamp) and node 2 (mid-span).
    ASSERT_EQ(f.count({1, 1, 1}), 1u) << out;
    ASSERT_EQ(f.count({1, 2, 2}), 1u) << out;
    expect_printed(f.at({1, 1, 1})[2], P / 2, "Vz at the left clamp");
    expect_printed(f.at({1, 1, 1})[4], -P * L / 8, "My at the left clamp");
    expect_printed(f.at({1, 1, 2})[4], P * L / 8, "My at mid-span");
    expect_printed(f.at({1, 2, 2})[4], -P * L / 8, "My at the right clamp");
  }
}

// A space frame of five members clamped at node 1, with loads (0.02, 0, 0.01) at node 6
// (5, 1, 1) and (0, 0.03, 0) at node 4 (3, 0, 0): the section forces at the clamp are the
// load resultant (0.02, 0.03, 0.01) and its moment about node 1, r x F summed:
// (0.01, -0.03, -0.02) + (0, 0, 0.09) = (0.01, -0.03, 0.07). Four threads print the same
// tables as one.
TEST_F(BeamConsoleTest, SpaceFrameIsInEquilibriumWhateverTheThreadCount) {
  const std::string text = model("TIMOSHENKO", "1 0 0 0  2 1 0 0  3 2 0 0  4 3 0 0  5 4 1 0  6 5 1 1",
                                 "1 1 2  2 2 3  3 3 4  4 4 5  5 5 6") +
                           "LOAD CASE 1\n" + clamp(1) +
                           "  LOAD SIMPLE NODE 6 DOF 3 VALUE 0.01 NODE 6 DOF 1 VALUE 0.02 NODE 4 DOF 2 VALUE 0.03\n" +
                           kStepAndOutput;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto f = table<3>(out, "BEAM_FORCES");
  ASSERT_EQ(f.count({1, 1, 1}), 1u) << out;
  const std::array<double, 6> resultant = {0.02, 0.03, 0.01, 0.01, -0.03, 0.07};
  for (int i = 0; i < 6; ++i) expect_printed(f.at({1, 1, 1})[i], resultant[i], "clamp item " + std::to_string(i + 1));
  const auto u = table<1>(out, "DISPLACEMENTS");
  std::string threaded;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=4", input.string()},
                                      &threaded),
            0)
      << threaded;
  const std::string out4 = job_file("job.out");
  EXPECT_EQ(table<3>(out4, "BEAM_FORCES"), f);
  EXPECT_EQ(table<1>(out4, "DISPLACEMENTS"), u);
}

// The cantilever of CantileverUnderTipLoads (Timoshenko) pulled by N = 1 along x and
// pushed by P = 0.01 along z at its tip in two equal linear steps: the first moves the
// tip by N L / (E A) along x and P L³/(3 E I) + P L/(κ G A) along z, the second as much
// again, being worked out on the reference beam and not on the one the first step left
// bent and stretched. Twelve digits are printed.
TEST_F(BeamConsoleTest, TwoLinearStepsAddUpOnTheReferenceBeam) {
  const double L = 4.0, N = 1.0, P = 0.01;
  const double u1 = N * L / (E * A), w1 = P * L * L * L / (3 * E * Iy) + P * L / (kappa * G * A);
  const std::string text = model("TIMOSHENKO", "1 0 0 0  2 4 0 0", "1 1 2") + "LOAD CASE 1 NAME \"tip\"\n" + clamp(1) +
                           "  LOAD SIMPLE NODE 2 DOF 1 VALUE 1 NODE 2 DOF 3 VALUE 0.01\n"
                           "SET LINEAR\n"
                           "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                           "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  std::ofstream(input) << text;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/extend_real_output_width", input.string()},
                                      &output),
            0)
      << output << job_file("job.msg") << job_file("job.err");
  const std::string all = job_file("job.out");
  const std::string head = "Output data for request: DISPLACEMENTS\n";
  const size_t second = all.find(head, all.find(head) + 1);
  ASSERT_NE(second, std::string::npos) << all;
  for (int step = 1; step <= 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const auto u = table<1>(step == 1 ? all : all.substr(second), "DISPLACEMENTS");
    ASSERT_EQ(u.count({2}), 1u) << all;
    EXPECT_NEAR(u.at({2})[0], step * u1, 1e-9 * u1);
    EXPECT_NEAR(u.at({2})[2], step * w1, 1e-9 * w1);
  }
}

// A member of L = 4 clamped at both ends under a uniform edge load (the node list holds
// both nodes): the reactions are minus the nodal forces q L / 2 and the fixed-end moments
// q L² / 12 (node 1's moment reaction positive), in the member's bending plane. Along global x a load of 0.01 along Z gives
// Fz -0.02 and My ±0.013333; along global Y (local y = -X) a load of 0.02 along X gives
// Fx -0.04 and Mz ±0.026667.
TEST_F(BeamConsoleTest, EdgeLoadOfAClampedMemberGivesTheFixedEndForces) {
  struct Case {
    const char* name;
    const char* nodes;
    const char* load;
    int force, moment;  // dof of the resultant and of the moments
    double q;
  };
  const Case cases[] = {{"along x", "1 0 0 0  2 4 0 0", "EDGE Z 0.01", 3, 5, 0.01},
                        {"along Y", "1 0 0 0  2 0 4 0", "EDGE X 0.02", 1, 6, 0.02}};
  const double L = 4.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = model("TIMOSHENKO", c.nodes, "1 1 2") + "SELECTION \"span\" LIST 1 2 ;\n" +
                             "LOAD CASE 1 NAME \"line\"\n" + clamp(1) + clamp(2) +
                             "  LOAD BOUNDARY GROUP 1 NODES \"span\" " + c.load + "\n" +
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto r = table<1>(out, "REACTIONS");
    ASSERT_EQ(r.count({1}), 1u) << out;
    ASSERT_EQ(r.count({2}), 1u) << out;
    for (int n = 1; n <= 2; ++n)
      for (int d = 1; d <= 6; ++d) {
        double expected = 0.0;
        if (d == c.force) expected = -c.q * L / 2;
        if (d == c.moment) expected = (n == 1 ? 1.0 : -1.0) * c.q * L * L / 12;
        expect_printed(r.at({n})[d - 1], expected, "node " + std::to_string(n) + " dof " + std::to_string(d));
      }
  }
}

}  // namespace
