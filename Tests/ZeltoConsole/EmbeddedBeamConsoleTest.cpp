// Beams embedded in solids through the console host: a two-node beam-bar along the axis
// of a prism of two bricks, tied by BEAM_1D_TO_SOLID, follows a rigid rotation of the
// prism with the same rotation at its nodes and no stress; beam nodes outside every
// solid are reported by their ids.
//
// Prism [0, 2] x [-0.5, 0.5] x [-0.5, 0.5] in two bricks (nodes 1 to 12, x = 0, 1, 2);
// beam nodes 101 (0.5, 0, 0) and 102 (1.5, 0, 0), section 0.4 x 0.4, so the arm points
// at +-0.2 along y and z lie in the bricks. The end faces x = 0 and x = 2 get the small
// rigid rotation u = w x X with w = (1, 2, 3) x 1e-3; the bricks' middle nodes are free.
// The trilinear bricks reproduce the linear field exactly, so every node moves by w x X,
// the beam nodes turn by w (the rotation of the arms' relative displacements), and no
// point of the beam or the solid is strained.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

constexpr double kOmega[3] = {1e-3, 2e-3, 3e-3};

std::array<double, 3> rigid(double x, double y, double z) {
  return {kOmega[1] * z - kOmega[2] * y, kOmega[2] * x - kOmega[0] * z, kOmega[0] * y - kOmega[1] * x};
}

int solid_id(int i, int j, int k) { return 1 + i + 3 * j + 6 * k; }

// The prism and the beam; `beam_nodes` are the beam-bar's two nodes (coordinates given).
std::string model_text(const std::vector<std::array<double, 4>>& beam_nodes, const std::string& item) {
  std::ostringstream t;
  t.precision(17);
  t << "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
       "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
       "MATERIAL ID 2 NAME \"bar\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
       "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       "GEOMETRY ID 2 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
       "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.4\" CS_HEIGHT_EQN \"0.4\" VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n"
       "JOINT COORDINATES";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 2; ++i) t << " " << solid_id(i, j, k) << " " << i << " " << j - 0.5 << " " << k - 0.5;
  for (const auto& n : beam_nodes) t << " " << n[0] << " " << n[1] << " " << n[2] << " " << n[3];
  // Brick corners in the order of its natural coordinates: (+,+,+), (-,+,+), (-,-,+),
  // (+,-,+), then the same on the lower face.
  t << "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 8";
  for (int e = 0; e < 2; ++e)
    t << " " << e + 1 << " " << solid_id(e + 1, 1, 1) << " " << solid_id(e, 1, 1) << " " << solid_id(e, 0, 1) << " "
      << solid_id(e + 1, 0, 1) << " " << solid_id(e + 1, 1, 0) << " " << solid_id(e, 1, 0) << " "
      << solid_id(e, 0, 0) << " " << solid_id(e + 1, 0, 0);
  // The beam-bar's node 1 lies at r = +1: the second beam node first.
  t << "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 1 "
    << static_cast<int>(beam_nodes[1][0]) << " " << static_cast<int>(beam_nodes[0][0]) << "\n";
  t << "SELECTION \"solid\" LIST";
  for (int n = 1; n <= 12; ++n) t << " " << n;
  t << " ;\nSELECTION \"beam\" LIST " << static_cast<int>(beam_nodes[0][0]) << " "
    << static_cast<int>(beam_nodes[1][0]) << " ;\n";
  t << "LOAD CASE 1 NAME \"turn\"\n  " << item << "\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i : {0, 2}) {
        const auto u = rigid(i, j - 0.5, k - 0.5);
        for (int d = 1; d <= 3; ++d) t << " NODE " << solid_id(i, j, k) << " DOF " << d << " VALUE " << u[d - 1];
      }
  t << "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
       "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_STRESS\" END\n";
  return t.str();
}

// The same prism in eight bricks of half the section (nodes 1 + i + 3 j + 9 k, y and z
// at -0.5, 0, 0.5), so that its axis nodes 1 + i + 12 are solid nodes; the beam-bar runs
// from node 101 (0.5, 0, 0) to the solid node 14 (1, 0, 0), which it shares.
std::string shared_node_text() {
  auto id = [](int i, int j, int k) { return 1 + i + 3 * j + 9 * k; };
  std::ostringstream t;
  t.precision(17);
  t << "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
       "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
       "MATERIAL ID 2 NAME \"bar\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
       "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       "GEOMETRY ID 2 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1 "
       "NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.4\" CS_HEIGHT_EQN \"0.4\" VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n"
       "JOINT COORDINATES";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) t << " " << id(i, j, k) << " " << i << " " << 0.5 * (j - 1) << " " << 0.5 * (k - 1);
  t << " 101 0.5 0 0\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 8";
  int e = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        t << " " << ++e << " " << id(i + 1, j + 1, k + 1) << " " << id(i, j + 1, k + 1) << " " << id(i, j, k + 1)
          << " " << id(i + 1, j, k + 1) << " " << id(i + 1, j + 1, k) << " " << id(i, j + 1, k) << " " << id(i, j, k)
          << " " << id(i + 1, j, k);
  t << "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 1 14 101\n"
       "SELECTION \"solid\" LIST";
  for (int n = 1; n <= 27; ++n) t << " " << n;
  t << " ;\nSELECTION \"beam\" LIST 101 14 ;\nLOAD CASE 1 NAME \"turn\"\n"
       "  BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\"\n  SUPPORT SIMPLE";
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 2; ++j)
      for (int i : {0, 2}) {
        const auto u = rigid(i, 0.5 * (j - 1), 0.5 * (k - 1));
        for (int d = 1; d <= 3; ++d) t << " NODE " << id(i, j, k) << " DOF " << d << " VALUE " << u[d - 1];
      }
  t << "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return t.str();
}

class EmbeddedBeamConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// With FIX_ROTATION_BM and FIX_ROTATION_MR the top and left points are not used: the
// node itself stands in for them at half the distance, through its own translation
// ties, and the rotation is the same.
TEST_F(EmbeddedBeamConsoleTest, BeamAlongThePrismAxisFollowsARigidRotationUnstrained) {
 struct Case {
  const char* options;
  const char* statistics;
 };
 // "indirectly fixed" also counts the arm points found: two nodes with four or two each.
 const Case cases[] = {
     {"", "slaves directly fixed: 0, indirectly fixed: 10, failed: 0, nonexistent or nonactive 0"},
     {" FIX_ROTATION_BM FIX_ROTATION_MR", "slaves directly fixed: 0, indirectly fixed: 6, failed: 0, nonexistent or nonactive 0"},
     // Two arms: one more record per rotation, at half the arm, which the rigid motion
     // satisfies as well: the numbering counts the six as consonant.
     {" ROTATION_ARMS 2", "slaves directly fixed: 0, indirectly fixed: 18, failed: 0, nonexistent or nonactive 0"}};
 for (const Case& c : cases) {
  SCOPED_TRACE(c.options);
  const std::vector<std::array<double, 4>> beam = {{101, 0.5, 0, 0}, {102, 1.5, 0, 0}};
  ASSERT_EQ(run_job(model_text(beam, std::string("BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\"") +
                                         c.options)),
            0)
      << output << msg;
  EXPECT_NE(out.find("Beam1D-Solid BC statistic: Slave list: beam, dim: 2, Master list: solid, dim: 12"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(c.statistics), std::string::npos) << out;
  EXPECT_NE(out.find(std::string("Number of consonant (ignored) BCs : ") +
                     (std::string(c.options).find("ARMS") != std::string::npos ? "6" : "0")),
            std::string::npos)
      << out;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 3);
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 2; ++i) {
        const int node = solid_id(i, j, k);
        ASSERT_EQ(u.count(node), 1u) << node << out;
        const auto expected = rigid(i, j - 0.5, k - 0.5);
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(node)[d], expected[d], 1e-9) << "node " << node << " dof " << d + 1;
      }
  for (const auto& n : beam) {
    const int node = static_cast<int>(n[0]);
    ASSERT_EQ(u.count(node), 1u) << node << out;
    ASSERT_GE(u.at(node).size(), 6u) << out;
    const auto expected = rigid(n[1], n[2], n[3]);
    for (int d = 0; d < 3; ++d) {
      EXPECT_NEAR(u.at(node)[d], expected[d], 1e-9) << "beam node " << node << " dof " << d + 1;
      EXPECT_NEAR(u.at(node)[d + 3], kOmega[d], 1e-9) << "beam node " << node << " rotation " << d + 1;
    }
  }
  // No stress at any integration point of the bricks or the beam.
  const auto stresses = zk_console_test::request_table(out, "TOTAL_STRESS", 3, 6);
  EXPECT_EQ(stresses.size(), 2u * 8u + 2u * 4u) << "eight points per brick, two stations of four per beam";
  for (const auto& [key, values] : stresses)
    for (double v : values) EXPECT_NEAR(v, 0.0, 1e-6) << key[0] << " " << key[1] << " " << key[2];
 }
}

// The shared node keeps its translations as the solid's (no translation ties) and gets
// its rotations from the arm points like the beam's own node.
TEST_F(EmbeddedBeamConsoleTest, NodeSharedWithTheSolidGetsOnlyItsRotationsFixed) {
  ASSERT_EQ(run_job(shared_node_text()), 0) << output << msg;
  EXPECT_NE(out.find("slaves directly fixed: 0, indirectly fixed: 10, failed: 0, nonexistent or nonactive 0"),
            std::string::npos)
      << out;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 3);
  for (const auto& [node, x] : {std::pair<int, double>{101, 0.5}, {14, 1.0}}) {
    ASSERT_EQ(u.count(node), 1u) << out;
    ASSERT_GE(u.at(node).size(), 6u) << out;
    const auto expected = rigid(x, 0.0, 0.0);
    for (int d = 0; d < 3; ++d) {
      EXPECT_NEAR(u.at(node)[d], expected[d], 1e-9) << "node " << node << " dof " << d + 1;
      EXPECT_NEAR(u.at(node)[d + 3], kOmega[d], 1e-9) << "node " << node << " rotation " << d + 1;
    }
  }
}

// A beam node outside the prism lies in no solid element: the tie fails for it alone and
// messages 807 and 720 name it; the node inside is tied.
TEST_F(EmbeddedBeamConsoleTest, BeamNodeOutsideEverySolidIsReportedById) {
  const std::vector<std::array<double, 4>> beam = {{101, 0.5, 0, 0}, {102, 2.6, 0, 0}};
  run_job(model_text(beam, "BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\""));
  // One node and its four arm points.
  EXPECT_NE(out.find("slaves directly fixed: 0, indirectly fixed: 5, failed: 1, nonexistent or nonactive 0"),
            std::string::npos)
      << out;
  EXPECT_NE(msg.find("at least one of decorated dofs 1,2,3,4,5 in slave nodes 102 could not be constrained"),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("50% slave nodes could not be constrained"), std::string::npos) << msg;
}

// A shell list whose first node lies in no layered shell ends the shell tie at once:
// the header only, no statistics lines, no messages of the tie. (The beam-bar is then
// held by nothing; what the solver makes of that is not looked at here.)
TEST_F(EmbeddedBeamConsoleTest, ShellListWithoutShellsEndsAtOnce) {
  const std::vector<std::array<double, 4>> beam = {{101, 0.5, 0, 0}, {102, 1.5, 0, 0}};
  run_job(model_text(beam, "SHELL_2D_TO_SOLID LIST_SHELL_NODES \"beam\" LIST_SOLID_NODES \"solid\""));
  const size_t at = out.find("Shell2D-Solid BC statistic: Slave list: beam, dim: 2, Master list: solid, dim: 12");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("slaves directly fixed", at), std::string::npos) << out.substr(at);
  EXPECT_EQ(msg.find("Invalid master-slave BC"), std::string::npos) << msg;
}

TEST_F(EmbeddedBeamConsoleTest, ItemErrorsAreReported) {
  const std::vector<std::array<double, 4>> beam = {{101, 0.5, 0, 0}, {102, 1.5, 0, 0}};
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"BEAM_1D_TO_SOLID LIST_BEAM_NODES \"none\" LIST_SOLID_NODES \"solid\"", "List none with nodal loads/supports"},
      {"BEAM_1D_TO_SOLID LIST_BEAM_NODES \"beam\" LIST_SOLID_NODES \"solid\" ROTATION_ARMS x",
       "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(run_job(model_text(beam, c.item)), 0) << c.item;
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.item << msg;
  }
}

}  // namespace
