// The plane quadrilateral and the truss of the basic 2D element library through the
// console host, with the elastic materials of the basic material library, both loaded
// by the structural library at start-up: a patch of distorted elements under uniform
// tension reproduces the constant strain exactly, a slender cantilever of
// quadrilaterals deflects as the closed-form beam, and so do a two-bar truss and a
// one-node spring.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class IsoElementConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

const char* const kHead =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

// The square [0, 2] x [0, 2] in four quadrilaterals around the inner node 5 at
// (0.9, 1.15); the edge x = 2 carries the tension σ = 1 (thickness 0.5): nodal forces
// 0.25, 0.5, 0.25 along its three nodes. Held at x = 0 along x and at node 1 along y, the
// exact field is u = σ x / E, v = -ν σ y / E (E 1000, ν 0.25) at every node, the
// inner one too.
TEST_F(IsoElementConsoleTest, DistortedPatchUnderTensionReproducesTheConstantStrain) {
  struct Node {
    int id;
    double x, y;
  };
  const Node nodes[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 1}, {5, 0.9, 1.15},
                        {6, 2, 1}, {7, 0, 2}, {8, 1, 2}, {9, 2, 2}};
  std::string text = std::string(kHead) + "JOINT COORDINATES";
  for (const Node& n : nodes)
    text += " " + std::to_string(n.id) + " " + std::to_string(n.x) + " " + std::to_string(n.y);
  text +=
      "\nELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
      "LOAD CASE 1 NAME \"tension\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 3 DOF 1 VALUE 0.25 NODE 6 DOF 1 VALUE 0.5 NODE 9 DOF 1 VALUE 0.25\n";
  text += kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  const double E = 1000.0, nu = 0.25;
  for (const Node& n : nodes) {
    ASSERT_EQ(u.count(n.id), 1u) << "node " << n.id << "\n" << out;
    // Five significant digits are printed.
    EXPECT_NEAR(u.at(n.id)[0], n.x / E, 1e-4 * 2.0 / E) << "u at node " << n.id;
    EXPECT_NEAR(u.at(n.id)[1], -nu * n.y / E, 1e-4 * 2.0 / E) << "v at node " << n.id;
  }
}

// Cantilever L = 10, depth 1, thickness 1, E 1000, ν 0 (G 500), clamped at x = 0, a tip
// load P = 0.01 downwards shared by the three tip nodes (0.0025, 0.005, 0.0025): the
// beam's tip deflection P L³/(3 E I) + P L/(κ G A) with I = 1/12, κ = 5/6 is
// 0.04 + 0.00024 = 0.04024. Elements 0.1 x 0.5: the bilinear element is stiffer in
// bending by about 1/(1 + ½ (a/b)²) = 0.98 for a/b = 0.2, so the deflection is checked
// within 3 %. Four threads give the same figures as one.
TEST_F(IsoElementConsoleTest, CantileverOfQuadrilateralsMatchesTheBeamDeflection) {
  const int columns = 100, rows = 2;
  const double L = 10.0, h = 1.0, P = 0.01;
  auto id = [&](int i, int j) { return j * (columns + 1) + i + 1; };
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  std::ostringstream coords, incidences;
  coords.precision(17);
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i) coords << " " << id(i, j) << " " << L * i / columns << " " << h * j / rows;
  int e = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i)
      incidences << " " << ++e << " " << id(i, j) << " " << id(i + 1, j) << " " << id(i + 1, j + 1) << " "
                 << id(i, j + 1);
  text += coords.str() + "\nELEMENT INCIDENCES NNODES 4" + incidences.str() + "\nLOAD CASE 1 NAME \"tip\"\n";
  text += "  SUPPORT SIMPLE";
  for (int j = 0; j <= rows; ++j)
    text += " NODE " + std::to_string(id(0, j)) + " DOF 1 VALUE 0 NODE " + std::to_string(id(0, j)) + " DOF 2 VALUE 0";
  text += "\n  LOAD SIMPLE NODE " + std::to_string(id(columns, 0)) + " DOF 2 VALUE -0.0025 NODE " +
          std::to_string(id(columns, 1)) + " DOF 2 VALUE -0.005 NODE " + std::to_string(id(columns, 2)) +
          " DOF 2 VALUE -0.0025\n";
  text += kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  const double E = 1000.0, G = 500.0, I = h * h * h / 12.0, A = h, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G * A);
  ASSERT_EQ(u.count(id(columns, 1)), 1u) << out;
  const double tip = -u.at(id(columns, 1))[1];
  EXPECT_NEAR(tip, exact, 0.03 * exact);
  // Below the closed form: the element is too stiff, never too soft.
  EXPECT_LT(tip, exact * 1.001);
  // The clamp holds: the middle clamp node does not move.
  EXPECT_NEAR(u.at(id(0, 1))[0], 0.0, 1e-12);
  // Four threads of the element loop print the same table as one.
  std::string threaded;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=4", input.string()},
                                      &threaded),
            0)
      << threaded;
  EXPECT_EQ(node_table(job_file("job.out"), "DISPLACEMENTS"), u);
}

// Two bars of a 2D truss from the supports (0, 0) and (4, 0) to the apex (2, 1.5): L 2.5,
// sin θ = 0.6, A 0.02, E 1000; the apex load P = 0.01 downwards gives each bar the
// compression P / (2 sin θ) and the apex the deflection P L / (2 E A sin² θ) =
// 0.0017361 and no sideways movement.
TEST_F(IsoElementConsoleTest, TwoBarTrussDeflectsAsTheClosedForm) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 4 0  3 2 1.5\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 3  2 2 3\n"
      "LOAD CASE 1 NAME \"apex\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 3 DOF 2 VALUE -0.01\n" +
      std::string(kStep);
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(3), 1u) << out;
  const double exact = 0.01 * 2.5 / (2 * 1000.0 * 0.02 * 0.36);
  EXPECT_NEAR(u.at(3)[1], -exact, 1e-4 * exact);
  EXPECT_NEAR(u.at(3)[0], 0.0, 1e-4 * exact);
}

// A one-node spring (ELEMENT TYPE "ZKSpring" is "ZKSpring_2D" in 2D) along DIRECTION
// (2, 0), area 2, E 1000: the bar from the node to the fixed point at the node plus the
// direction has the stiffness E A / |v| = 1000, so a unit force along x moves the node
// by 0.001.
TEST_F(IsoElementConsoleTest, OneNodeSpringHoldsItsNodeToTheFixedPoint) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"spring\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"springs\" TYPE \"ZKSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"spring\" TYPE \"Spring\" DIRECTION 2 0 AREA 2\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 3 1\n"
      "ELEMENT INCIDENCES NNODES 1 1 1\n"
      "LOAD CASE 1 NAME \"pull\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 1 DOF 1 VALUE 1\n" +
      std::string(kStep);
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(1), 1u) << out;
  EXPECT_NEAR(u.at(1)[0], 0.001, 1e-4 * 0.001);
}

// A pressure of 1 downwards on the top edge (nodes 4, 5, 6) of two unit quadrilaterals
// side by side, every node held: the reactions at the top nodes are minus the
// consistent nodal loads of the linear edges, 1/2 at the ends and 1/2 + 1/2 = 1 in the
// middle, independent of the thickness 0.5; the bottom nodes carry nothing.
TEST_F(IsoElementConsoleTest, EdgePressureGivesTheConsistentNodalLoads) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 1 1  6 2 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5\n"
      "SELECTION \"top\" LIST 4 5 6 ;\n"
      "LOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 6; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
  text +=
      "\n  LOAD BOUNDARY GROUP 1 NODES \"top\" EDGE Y -1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS");
  const double expected[6] = {0.0, 0.0, 0.0, 0.5, 1.0, 0.5};
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[0], 0.0, 1e-4) << "horizontal reaction at node " << n;
  }
}

// The same edge load with PROJECTION p: the element-type base scales it by |n . p|, n the
// edge's unit normal (0, 1); p = (0.6, 0.8) keeps 0.8 of it, p along the edge nothing.
TEST_F(IsoElementConsoleTest, EdgeLoadWithProjectionIsScaledByTheNormalComponent) {
  struct Case {
    const char* projection;
    double factor;
  };
  for (const Case& c : {Case{"0.6 0.8", 0.8}, Case{"1 0", 0.0}, Case{"0 1", 1.0}}) {
    SCOPED_TRACE(c.projection);
    std::string text =
        "TASK DIMENSION 2\n"
        "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
        "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 1 1  6 2 1\n"
        "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5\n"
        "SELECTION \"top\" LIST 4 5 6 ;\n"
        "LOAD CASE 1 NAME \"pressure\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 6; ++n)
      text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
    text += std::string("\n  LOAD BOUNDARY GROUP 1 NODES \"top\" EDGE Y -1 PROJECTION ") + c.projection +
            "\n"
            "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto r = node_table(out, "REACTIONS");
    const double expected[6] = {0.0, 0.0, 0.0, 0.5, 1.0, 0.5};
    for (int n = 1; n <= 6; ++n) {
      ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
      EXPECT_NEAR(r.at(n)[1], c.factor * expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
    }
  }
}

// An edge load on the nodes 1, 2, 3 of one unit quadrilateral covers the two edges 1-2
// and 2-3: without MULTIPLE the element reports 342 and the run ends; with MULTIPLE YES
// both edges are loaded, 1/2 at nodes 1 and 3 and 1/2 + 1/2 at node 2 (all nodes held).
TEST_F(IsoElementConsoleTest, EdgeLoadOverTwoEdgesNeedsMultiple) {
  auto job = [](const char* option) {
    std::string text =
        "TASK DIMENSION 2\n"
        "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
        "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\n"
        "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
        "SELECTION \"corner\" LIST 1 2 3 ;\n"
        "LOAD CASE 1 NAME \"corner\"\n  SUPPORT SIMPLE";
    for (int n = 1; n <= 4; ++n)
      text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
    return text + "\n  LOAD BOUNDARY GROUP 1 NODES \"corner\" EDGE " + option +
           "Y -1\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
           "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  };
  EXPECT_NE(run_job(job("")), 0) << out;
  EXPECT_NE(msg.find("Boundary element load applied to more surfaces or edges within single Load Boundary command"),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("while computing add_element_boundary_load_to_rhs_bcs for : "), std::string::npos) << msg;
  ASSERT_EQ(run_job(job("MULTIPLE YES ")), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS");
  const double expected[4] = {0.5, 1.0, 0.5, 0.0};
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
  }
}

// A quadrilateral collapsed into the triangle (0,0), (1,0), (0,1) (nodes 1 2 3 3) with
// the edge load Y -1 on nodes 2 and 3 over several edges: the edge 2-3 (length √2) gets
// √2/2 at each end, the collapsed edge 3-3 has one distinct node and takes nothing
// instead of failing on its zero length.
TEST_F(IsoElementConsoleTest, CollapsedEdgeOfADegenerateQuadrilateralTakesNoLoad) {
  std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 0 1\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 3\n"
      "SELECTION \"tip\" LIST 2 3 ;\n"
      "LOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 3; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0 NODE " + std::to_string(n) + " DOF 2 VALUE 0";
  text +=
      "\n  LOAD BOUNDARY GROUP 1 NODES \"tip\" EDGE MULTIPLE YES Y -1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("while computing add_element_boundary_load_to_rhs_bcs"), std::string::npos) << msg;
  const auto r = node_table(out, "REACTIONS");
  const double half = std::sqrt(2.0) / 2.0;
  const double expected[3] = {0.0, half, half};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[0], 0.0, 1e-4) << "horizontal reaction at node " << n;
  }
}

}  // namespace
