// A node tied to a layered-shell or nonlinear-beam master element through the console
// host. One flat shell element in the plane z = 0, thickness 0.2 (v1 = x, v2 = y on the
// flat shell); the slave node S lies off the mid-surface at height d = 0.06 inside the
// shell and is the end of a bar along z to the anchor A one unit above it. Every shell
// dof is prescribed to a closed-form motion; A is held in x and y by the same motion and
// is free along z.
//
// Small rigid motion u(X) = t + w x X: the shell nodes move by t + w x X_k and turn by
// alpha = v1 . w, beta = v2 . w; a point at height d moves by t + w x (x, y, 0) +
// d (beta v1 - alpha v2) = t + w x (x, y, d), the rigid motion itself. Uniform membrane
// stretch u = (exx x + exy y, eyx x + eyy y, 0), no turn: the point at height d moves
// with its projection. In both the bar along z keeps its length (A and S share x and y,
// and w x X has the same z component at both), so it carries no force and A's free z
// displacement equals S's.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

typedef std::array<double, 3> Vec;

// The closed-form motions: translation t, rotation w, in-plane gradient g (xx, xy, yx, yy).
struct Motion {
  const char* name;
  Vec t, w;
  std::array<double, 4> g;
  Vec at(const Vec& X) const {
    return {t[0] + w[1] * X[2] - w[2] * X[1] + g[0] * X[0] + g[1] * X[1],
            t[1] + w[2] * X[0] - w[0] * X[2] + g[2] * X[0] + g[3] * X[1], t[2] + w[0] * X[1] - w[1] * X[0]};
  }
};

struct Shell {
  const char* name;
  const char* type;
  std::vector<Vec> nodes;  // in the element's node order
  Vec slave;
};

const Shell kShells[] = {
    {"quadrilateral", "ZKIsoShellQuad<xxxx>", {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, {1.2, 0.7, 0.06}},
    {"triangle", "ZKIsoShellTriangle<xxx>", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0.6, 0.5, -0.06}},
};

const Motion kMotions[] = {
    {"rigid", {1e-3, -2e-3, 5e-4}, {2e-3, -1.5e-3, 1e-3}, {0, 0, 0, 0}},
    {"stretch", {0, 0, 0}, {0, 0, 0}, {1e-3, 2e-4, -1e-4, -3e-4}},
};

// The model with slave S = node 10 at `slave` and anchor A = node 11 above it.
std::string model(const Shell& shell, const Vec& slave) {
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "MATERIAL ID 1 NAME \"shell\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "MATERIAL ID 2 NAME \"bar\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"shells\" TYPE \"" +
      std::string(shell.type) +
      "\" LINEAR\n"
      "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"layers\" TYPE \"LayeredShell\" SOLID LAYER 1 MATERIAL 1 THICKNESS 2 THICKNESS_EQN "
      "\"0.2\" ;\n"
      "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
      "JOINT COORDINATES";
  for (size_t k = 0; k < shell.nodes.size(); ++k)
    text += " " + std::to_string(k + 1) + " " + number(shell.nodes[k][0]) + " " + number(shell.nodes[k][1]) + " " +
            number(shell.nodes[k][2]);
  text += " 10 " + number(slave[0]) + " " + number(slave[1]) + " " + number(slave[2]);
  text += " 11 " + number(slave[0]) + " " + number(slave[1]) + " " + number(slave[2] + 1) + "\n";
  text += "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES " +
          std::to_string(shell.nodes.size()) + " 1";
  for (size_t k = 0; k < shell.nodes.size(); ++k) text += " " + std::to_string(k + 1);
  text += "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 1 10 11\n";
  text += "SELECTION \"shell\" LIST";
  for (size_t k = 0; k < shell.nodes.size(); ++k) text += " " + std::to_string(k + 1);
  text += " ;\nSELECTION \"slave\" LIST 10 ;\n";
  return text;
}

// Every shell dof and A's x and y prescribed to the motion; the tie and the step.
std::string motion_and_step(const Shell& shell, const Vec& slave, const Motion& m) {
  std::string text = "LOAD CASE 1 NAME \"move\"\n  MASTER LISTS \"shell\" \"slave\" DISTANCE -1e-9\n  SUPPORT SIMPLE";
  auto fix = [&](int node, int dof, double value) {
    text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
  };
  for (size_t k = 0; k < shell.nodes.size(); ++k) {
    const Vec u = m.at(shell.nodes[k]);
    for (int d = 0; d < 3; ++d) fix(static_cast<int>(k) + 1, d + 1, u[d]);
    fix(static_cast<int>(k) + 1, 4, m.w[0]);  // alpha = v1 . w
    fix(static_cast<int>(k) + 1, 5, m.w[1]);  // beta = v2 . w
  }
  const Vec a = m.at({slave[0], slave[1], slave[2] + 1});
  fix(11, 1, a[0]);
  fix(11, 2, a[1]);
  return text +
         "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
}

class ShellMasterConsole : public ConsoleJobTest {};

TEST_F(ShellMasterConsole, NodeInsideTheShellFollowsItsRigidMotionAndStretch) {
  for (const Shell& shell : kShells)
    for (const Motion& m : kMotions) {
      SCOPED_TRACE(std::string(shell.name) + " " + m.name);
      ASSERT_EQ(run(model(shell, shell.slave) + motion_and_step(shell, shell.slave, m)), 0)
          << output << job_file("job.msg") << job_file("job.err");
      const std::string out = job_file("job.out");
      EXPECT_NE(out.find("slaves directly fixed: 0, indirectly fixed: 1, failed: 0"), std::string::npos) << out;
      const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 3);
      ASSERT_EQ(u.count(10), 1u) << out;
      ASSERT_EQ(u.count(11), 1u) << out;
      const Vec s = m.at(shell.slave);
      for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(10)[d], s[d], 1e-10) << "slave dof " << d + 1;
      EXPECT_NEAR(u.at(11)[2], s[2], 1e-10) << "anchor";
    }
}

// The same with a two-node nonlinear beam master from (0, 0, 0) to (2, 0, 0), section
// 0.4 x 0.4 (vt = z), its nodes turning by w about the global axes: the slave at
// (1.2, 0.1, -0.15) inside the section follows the rigid motion, and the axial stretch
// u = (exx x, 0, 0) moves it with the axis.
TEST_F(ShellMasterConsole, NodeInsideABeamSectionFollowsItsRigidMotionAndStretch) {
  const Vec S = {1.2, 0.1, -0.15};
  const std::vector<Vec> beam = {{2, 0, 0}, {0, 0, 0}};
  const Motion motions[] = {kMotions[0], {"stretch", {0, 0, 0}, {0, 0, 0}, {1e-3, 0, 0, 0}}};
  for (const Motion& m : motions) {
    SCOPED_TRACE(m.name);
    std::string text =
        "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
        "MATERIAL ID 1 NAME \"beam\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
        "MATERIAL ID 2 NAME \"bar\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
        "ELEMENT TYPE ID 1 NAME \"beams\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
        "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"section\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
        "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.4\" CS_HEIGHT_EQN \"0.4\" VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n"
        "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
        "JOINT COORDINATES 1 2 0 0 2 0 0 0 10 " +
        number(S[0]) + " " + number(S[1]) + " " + number(S[2]) + " 11 " + number(S[0]) + " " + number(S[1]) + " " +
        number(S[2] + 1) +
        "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
        "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 1 10 11\n"
        "SELECTION \"beam\" LIST 1 2 ;\nSELECTION \"slave\" LIST 10 ;\n"
        "LOAD CASE 1 NAME \"move\"\n  MASTER LISTS \"beam\" \"slave\" DISTANCE -1e-9\n  SUPPORT SIMPLE";
    auto fix = [&](int node, int dof, double value) {
      text += " NODE " + std::to_string(node) + " DOF " + std::to_string(dof) + " VALUE " + number(value);
    };
    for (int k = 1; k <= 2; ++k) {
      const Vec u = m.at(beam[k - 1]);
      for (int d = 1; d <= 3; ++d) fix(k, d, u[d - 1]);
      for (int d = 1; d <= 3; ++d) fix(k, d + 3, m.w[d - 1]);
    }
    const Vec a = m.at({S[0], S[1], S[2] + 1});
    fix(11, 1, a[0]);
    fix(11, 2, a[1]);
    text +=
        "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    EXPECT_NE(out.find("slaves directly fixed: 0, indirectly fixed: 1, failed: 0"), std::string::npos) << out;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(10), 1u) << out;
    ASSERT_EQ(u.count(11), 1u) << out;
    const Vec s = m.at(S);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(10)[d], s[d], 1e-10) << "slave dof " << d + 1;
    EXPECT_NEAR(u.at(11)[2], s[2], 1e-10) << "anchor";
  }
}

// A slave above the shell's top face lies in no master element: messages 807 and 720
// name the lists and the slave, and the tie is left out.
TEST_F(ShellMasterConsole, SlaveOutsideTheShellIsReported) {
  const Shell& shell = kShells[0];
  const Vec outside = {1.2, 0.7, 0.5};
  run(model(shell, outside) + motion_and_step(shell, outside, kMotions[0]));
  const std::string text = job_file("job.out") + job_file("job.msg") + job_file("job.err");
  EXPECT_NE(text.find("slaves directly fixed: 0, indirectly fixed: 0, failed: 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Invalid master-slave BC, selections for master(s) shell, for slave(s) slave : 100"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("at least one of decorated dofs 1,2,3 in slave nodes 10 could not be constrained"),
            std::string::npos)
      << text;
}

}  // namespace
