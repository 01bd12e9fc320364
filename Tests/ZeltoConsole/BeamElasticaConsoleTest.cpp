// The geometrically nonlinear beams of the extended 3D element library under a tip moment
// through the console host: the three-node beam-bar, the 1D nonlinear beam and the
// nonlinear 3D beam (on its section corners) bend into the elastica's circular arc, on
// one thread as on eight.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::number;

// Cantilever of L = 4 along x in eight quadratic elements, clamped at the root, section
// b 0.3 (y) x h 0.1 (z) in two width and eight height cells, E 30000, nu 0.25.
constexpr double L = 4.0, b = 0.3, h = 0.1, E = 30000.0;
constexpr int kElements = 8;

// Newton-Raphson iterated to 1e-7 of the step's first displacement and residual.
const char* const kTightNewton =
    "SET NEWTON-RAPHSON FULL_NR ITERATION 60\n"
    "SET Energy Error 1e-12 ;\nSET Displacement error 1e-7 ;\nSET Residual error 1e-7 ;\n"
    "SET Absolute Residual Error 1e-7 ;\n"
    "SET relative ITER_STOP_DISPLACEMENT error factor 1e9;\nSET relative ITER_STOP_RESIDUAL error factor 1e9;\n"
    "SET absolute ITER_STOP_RESIDUAL error factor 1e9;\nSET relative ITER_STOP_ENERGY error factor 1e9;\n";

const char* const kMaterial = "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n";

std::string steps_of(int steps) {
  std::string text;
  for (int i = 1; i <= steps; ++i) text += "STEP ID " + std::to_string(i) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text + "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
}

std::string clamp_and_moment(int root, int tip, double moment) {
  std::string text = "LOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) text += " NODE " + std::to_string(root) + " DOF " + std::to_string(d) + " VALUE 0";
  return text + "\n  LOAD SIMPLE NODE " + std::to_string(tip) + " DOF 5 VALUE " + number(moment) + "\n";
}

// A line beam of the type (three nodes: node 1 at r = +1, node 2 at r = -1, node 3 in
// the middle) on the nodes 1 .. 17 along x; the tip is node 17.
std::string line_beam(const std::string& type, double moment, int steps) {
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  for (int i = 0; i <= 2 * kElements; ++i) text += " " + std::to_string(i + 1) + " " + number(L * i / (2 * kElements)) + " 0 0";
  text += "\nELEMENT TYPE ID 1 NAME \"BARS\" TYPE \"" + type + "\" NONLINEAR\n"
          "GEOMETRY ID 1 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 8 VALUES 1 1 1 1 1 1 1 1 "
          "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" CS_HEIGHT_EQN \"0.1\" "
          "VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n" +
          std::string(kMaterial) + "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 3";
  for (int e = 1; e <= kElements; ++e)
    text += " " + std::to_string(e) + " " + std::to_string(2 * e + 1) + " " + std::to_string(2 * e - 1) + " " +
            std::to_string(2 * e);
  return text + "\n" + clamp_and_moment(1, 2 * kElements + 1, moment) + kTightNewton + steps_of(steps);
}

// The nonlinear 3D beam on its section corners: station i (x = i L / 8) has the corners
// 20 i + 1 .. + 4 at (y, z) = (+b/2, +h/2), (-b/2, +h/2), (-b/2, -h/2), (+b/2, -h/2) and
// the beam node 20 i + 5; the middle of element i + 1 has 20 i + 11 .. + 15. The tip is
// beam node 165.
std::string corner_beam(double moment, int steps) {
  const double corner[4][2] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  auto station = [&](int base, double x) {
    for (int c = 0; c < 4; ++c)
      text += " " + std::to_string(base + 1 + c) + " " + number(x) + " " + number(corner[c][0]) + " " +
              number(corner[c][1]);
    text += " " + std::to_string(base + 5) + " " + number(x) + " 0 0";
  };
  for (int i = 0; i <= kElements; ++i) {
    station(20 * i, L * i / kElements);
    if (i < kElements) station(20 * i + 10, L * (i + 0.5) / kElements);
  }
  text += "\nELEMENT TYPE ID 1 NAME \"BEAMS\" PREPARE_CALCULATION TYPE \"ZKBeamNL\" NONLINEAR\n"
          "GEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 8 VALUES 1 1 1 1 1 1 1 1 "
          "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 ;\n" +
          std::string(kMaterial) + "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 15";
  for (int e = 1; e <= kElements; ++e) {
    text += " " + std::to_string(e);
    const int bases[3] = {20 * e, 20 * (e - 1), 20 * (e - 1) + 10};  // far, near, middle
    for (int base : bases)
      for (int c = 1; c <= 4; ++c) text += " " + std::to_string(base + c);
    for (int base : bases) text += " " + std::to_string(base + 5);
  }
  return text + "\n" + clamp_and_moment(5, 20 * kElements + 5, moment) + kTightNewton + steps_of(steps);
}

class BeamElasticaConsoleTest : public ConsoleJobTest {};

// A tip moment M about y (a fixed axis: the load stays conservative) with
// M L / (E I_n) = 1, I_n = (b h^3 / 12)(1 - 1/64) the moment of the eight cell centres,
// in equal steps. A pure moment bends the elastic beam into a circular arc of angle
// M L / (E I_n): the tip turns by 1 rad about y and moves by u_x = L (sin 1 - 1),
// u_z = -L (1 - cos 1). The line beams (the three-node beam-bar and the 1D nonlinear
// beam, the same element) reach it within 1e-4 rad and 1e-4 L in ten steps. The 3D
// beam's sections are carried by corner nodes tied to the beam node by linear
// constraints, which stretch a section by its squared step rotation within a step; tied
// anew every step with the section of the first tie turned into its present frame, the
// section keeps its size from step to step, and the beam falls short by 2e-3 rad and
// 1e-3 L in ten steps, a quarter of that in twenty, 1e-4 rad and 6e-5 L in forty (tied
// with the stretched corners of the step before, it fell short by 4 % in ten steps and
// 1 % in forty). Eight threads print the beam-bar's table as one does.
TEST_F(BeamElasticaConsoleTest, TipMomentBendsTheBeamIntoACircularArc) {
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), M = E * In / L;
  struct Case {
    const char* type;
    int steps, tip;
    double rotation, position;  // tolerances: rad, and relative to L
  };
  const Case cases[] = {{"ZKIsoBeamBar3", 10, 17, 1e-4, 1e-4},
                        {"ZKBeamNL_1D", 10, 17, 1e-4, 1e-4},
                        {"ZKBeamNL", 10, 165, 2.5e-3, 1.2e-3},
                        {"ZKBeamNL", 40, 165, 2e-4, 1e-4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string text = std::string(c.type) == "ZKBeamNL" ? corner_beam(M / c.steps, c.steps)
                                                               : line_beam(c.type, M / c.steps, c.steps);
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string msg = job_file("job.msg") + job_file("job.err");
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
    const auto u = zk_console_test::node_table(job_file("job.out"), "DISPLACEMENTS");
    ASSERT_EQ(u.count(c.tip), 1u) << job_file("job.out") << msg;
    const std::vector<double>& tip = u.at(c.tip);
    ASSERT_GE(tip.size(), 6u);
    EXPECT_NEAR(tip[4], 1.0, c.rotation);
    EXPECT_NEAR(tip[0], L * (std::sin(1.0) - 1.0), c.position * L);
    EXPECT_NEAR(tip[2], -L * (1.0 - std::cos(1.0)), c.position * L);
    EXPECT_NEAR(tip[1], 0.0, 1e-9) << "no deflection across the width";
    if (&c != &cases[0]) continue;  // the thread check once: eight threads on small models are slow
    std::string threaded;
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=8", input.string()},
                                        &threaded),
              0)
        << threaded;
    EXPECT_EQ(zk_console_test::node_table(job_file("job.out"), "DISPLACEMENTS"), u);
  }
}

}  // namespace
