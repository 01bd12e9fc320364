// A surface interface meshed by the console host with the real libraries: two plates
// meshed by mapping, 0.05 apart, joined by the interface's hexahedra as gap elements of
// the test plug-in's interface law; the upper plate slid along x as a whole, the lower one
// held.
//
// Closed form: the slide s gives the tangential traction K_TT s over the interface, so
// the reactions of the upper plate sum to K_TT s A along x (A = 2, the plate's area) and
// those of the lower plate to the opposite; a node takes the traction times its share of
// the area: 1/4 at a corner of the 2 x 1 plate in two unit quads, 1/2 on the middle line.
// With K_TT 200 and s 0.01: 4 in all, 0.5 at a corner, 1 in the middle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;

constexpr double kTangent = 200.0, kSlide = 0.01, kLift = 0.05;

// The 2 x 1 plate at height z in two unit quads, its nodes output, its elements not:
// vertices, curves and the surface numbered base + 1 ...
std::string plate(int base, double z) {
  auto id = [&](int k) { return std::to_string(base + k); };
  std::string t;
  const char* xy[4] = {"0 0", "2 0", "2 1", "0 1"};
  for (int k = 0; k < 4; ++k) t += "  VERTEX " + id(k + 1) + " XYZ " + xy[k] + " " + number(z) + "\n";
  const std::string out = " OUTPUT NODE YES\n";
  t += "  CURVE " + id(1) + " VERTEX " + id(1) + " " + id(2) + " COUNT 2" + out;
  t += "  CURVE " + id(2) + " VERTEX " + id(2) + " " + id(3) + out;
  t += "  CURVE " + id(3) + " VERTEX " + id(4) + " " + id(3) + " COUNT 2" + out;
  t += "  CURVE " + id(4) + " VERTEX " + id(1) + " " + id(4) + out;
  t += "  SURFACE " + id(1) + " CURVE " + id(1) + " " + id(4) + " " + id(3) + " " + id(2) + " MAP YES" + out;
  return t;
}

const std::string kModel =
    "TASK DIMENSION 3\nDLL TYPE \"ZKTestElements\" LOAD\n"
    "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGap3DMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1\n"
    "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxxxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"gap\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "VMESH_GENERATE \"\"\n" +
    plate(0, 0.0) + plate(10, kLift) + "  INTERFACE 5 TYPE SURFACE 1 11 ELEMGROUP 1 1\nvmesh_end\n";

class VmeshInterfaceConsoleTest : public ConsoleJobTest {};

TEST_F(VmeshInterfaceConsoleTest, TheHexahedraOfASurfaceInterfaceCarryTheSlideOfOnePlateOverTheOther) {
  ASSERT_EQ(run_wide(kModel + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"), 0)
      << output << job_file("job.err");
  const auto xyz = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 3);
  ASSERT_EQ(xyz.size(), 12u) << job_file("job.out");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Number of hexas:           2 (FE)"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Number of edges:           0 (FE)"), std::string::npos) << msg;

  std::string held;
  for (const auto& [n, p] : xyz)
    for (int d = 1; d <= 3; ++d)
      held += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
              number(d == 1 && p[2] > 0.5 * kLift ? kSlide : 0.0);
  ASSERT_EQ(run_wide(kModel + "LOAD CASE 1 NAME \"slide\"\n  SUPPORT SIMPLE" + held +
                     "\nSET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
                     "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
                     "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
                     "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                     "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"),
            0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 3);
  double upper = 0.0, lower = 0.0;
  for (const auto& [n, p] : xyz) {
    ASSERT_EQ(r.count(n), 1u) << out;
    const double share = std::fabs(p[0] - 1.0) < 1e-9 ? 0.5 : 0.25;
    const bool top = p[2] > 0.5 * kLift;
    EXPECT_NEAR(r.at(n)[0], (top ? 1.0 : -1.0) * kTangent * kSlide * share, 1e-9) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], 0.0, 1e-9) << "node " << n;
    EXPECT_NEAR(r.at(n)[2], 0.0, 1e-9) << "node " << n;
    (top ? upper : lower) += r.at(n)[0];
  }
  EXPECT_NEAR(upper, kTangent * kSlide * 2.0, 1e-9);
  EXPECT_NEAR(lower, -kTangent * kSlide * 2.0, 1e-9);
}

// The same plates in 2 x 2 quads of 1 x 0.5, each with one inner node at (1, 0.5). The
// upper plate is a slave of a surface on its own curves: its inner node merges into the
// master's, and the interface hexahedra over the upper plate then name the master's
// node. The slide gives the traction K_TT s = 2 over the area 2: a quarter of a quad's
// area (0.125) at a corner, 0.25 at a side's middle, 0.5 at the inner node.
std::string fine_plate(int base, double z, const char* flags) {
  auto id = [&](int k) { return std::to_string(base + k); };
  std::string t;
  const char* xy[4] = {"0 0", "2 0", "2 1", "0 1"};
  for (int k = 0; k < 4; ++k) t += "  VERTEX " + id(k + 1) + " XYZ " + xy[k] + " " + number(z) + "\n";
  const std::string out = " COUNT 2 OUTPUT NODE YES\n";
  t += "  CURVE " + id(1) + " VERTEX " + id(1) + " " + id(2) + out;
  t += "  CURVE " + id(2) + " VERTEX " + id(2) + " " + id(3) + out;
  t += "  CURVE " + id(3) + " VERTEX " + id(4) + " " + id(3) + out;
  t += "  CURVE " + id(4) + " VERTEX " + id(1) + " " + id(4) + out;
  t += "  SURFACE " + id(1) + flags + " CURVE " + id(1) + " " + id(4) + " " + id(3) + " " + id(2) +
       " MAP YES OUTPUT NODE YES\n";
  return t;
}

std::string slave_plate_model(const char* flags) {
  return "TASK DIMENSION 3\nDLL TYPE \"ZKTestElements\" LOAD\n"
         "MATERIAL ID 1 NAME \"contact\" TYPE \"ZKTestGap3DMaterial\" K_NN 1000 K_TT 200 K_NN_MIN 1\n"
         "ELEMENT TYPE ID 1 NAME \"gaps\" TYPE \"ZKIsoGap<xxxxxxxx>\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"gap\" TYPE \"3D\"\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"\"\n" +
         fine_plate(0, 0.0, "") + fine_plate(10, kLift, flags) +
         "  SURFACE 21 CURVE 11 14 13 12 MAP YES OUTPUT NODE YES\n"
         "  INTERFACE 5 TYPE SURFACE 1 11 ELEMGROUP 1 1\nvmesh_end\n";
}

TEST_F(VmeshInterfaceConsoleTest, InterfaceHexahedraOverASlaveSurfaceNameItsMastersNodes) {
  // Without the flag the two surfaces on the upper curves each keep their inner node.
  ASSERT_EQ(run_wide(slave_plate_model("") + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"), 0)
      << output << job_file("job.err");
  EXPECT_EQ(node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 3).size(), 19u) << job_file("job.out");

  ASSERT_EQ(run_wide(slave_plate_model(" SLAVE") +
                     "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"),
            0)
      << output << job_file("job.err");
  const auto xyz = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 3);
  ASSERT_EQ(xyz.size(), 18u) << job_file("job.out");
  EXPECT_NE(job_file("job.msg").find("Number of hexas:           4 (FE)"), std::string::npos) << job_file("job.msg");
  EXPECT_NE(job_file("job.err").find("Maximum distance between merged master and slave node: 0.000000e+00"),
            std::string::npos)
      << job_file("job.err");

  std::string held;
  for (const auto& [n, p] : xyz)
    for (int d = 1; d <= 3; ++d)
      held += " NODE " + std::to_string(n) + " DOF " + std::to_string(d) + " VALUE " +
              number(d == 1 && p[2] > 0.5 * kLift ? kSlide : 0.0);
  ASSERT_EQ(run_wide(slave_plate_model(" SLAVE") + "LOAD CASE 1 NAME \"slide\"\n  SUPPORT SIMPLE" + held +
                     "\nSET NEWTON-RAPHSON FULL_NR ITERATION 30\n"
                     "SET ITER_STOP_DISPLACEMENT ERROR FACTOR 1e9 ITER_STOP_RESIDUAL ERROR FACTOR 1e9\n"
                     "SET ABSOLUTE ITER_STOP_RESIDUAL ERROR FACTOR 1e9 ITER_STOP_ENERGY ERROR FACTOR 1e9\n"
                     "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                     "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"),
            0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 3);
  double upper = 0.0, lower = 0.0;
  for (const auto& [n, p] : xyz) {
    ASSERT_EQ(r.count(n), 1u) << out;
    const bool middle_x = std::fabs(p[0] - 1.0) < 1e-9, middle_y = std::fabs(p[1] - 0.5) < 1e-9;
    const double share = middle_x && middle_y ? 0.5 : middle_x || middle_y ? 0.25 : 0.125;
    const bool top = p[2] > 0.5 * kLift;
    EXPECT_NEAR(r.at(n)[0], (top ? 1.0 : -1.0) * kTangent * kSlide * share, 1e-9) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], 0.0, 1e-9) << "node " << n;
    EXPECT_NEAR(r.at(n)[2], 0.0, 1e-9) << "node " << n;
    (top ? upper : lower) += r.at(n)[0];
  }
  EXPECT_NEAR(upper, kTangent * kSlide * 2.0, 1e-9);
  EXPECT_NEAR(lower, -kTangent * kSlide * 2.0, 1e-9);
}

}  // namespace
