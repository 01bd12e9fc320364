// The Q10 quadrilaterals of the basic 2D element library through the console host: a
// patch of distorted elements under uniform tension reproduces the constant strain
// exactly (both types), a cantilever of Q10 elements approaches the beam deflection as
// the mesh is refined, an edge pressure gives the consistent nodal loads, and a
// clockwise element is refused with message 312.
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

class Q10ConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

std::string head(const char* type, double nu, double thickness) {
  std::ostringstream s;
  s << "TASK DIMENSION 2\n"
    << "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU " << nu << "\n"
    << "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"" << type << "\" LINEAR\n"
    << "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS " << thickness << "\n"
    << "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
  return s.str();
}

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

// The square [0, 2] x [0, 2] in four distorted quadrilaterals around the inner node 5 at
// (0.9, 1.15); the edge x = 2 carries σ = 1 (thickness 0.5): nodal forces 0.25, 0.5,
// 0.25. Held at x = 0 along x and at node 1 along y, the exact field u = σ x / E,
// v = -ν σ y / E (E 1000, ν 0.25) holds at every node: each triangle reproduces a
// linear field with its internal point at the mean of the diagonal's ends.
TEST_F(Q10ConsoleTest, DistortedPatchUnderTensionReproducesTheConstantStrain) {
  struct Node {
    int id;
    double x, y;
  };
  const Node nodes[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 1}, {5, 0.9, 1.15},
                        {6, 2, 1}, {7, 0, 2}, {8, 1, 2}, {9, 2, 2}};
  for (const char* type : {"ZKQ104", "ZKQ10Tarno4"}) {
    std::string text = head(type, 0.25, 0.5) + "JOINT COORDINATES";
    for (const Node& n : nodes)
      text += " " + std::to_string(n.id) + " " + std::to_string(n.x) + " " + std::to_string(n.y);
    text +=
        "\nELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
        "LOAD CASE 1 NAME \"tension\"\n"
        "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
        "  LOAD SIMPLE NODE 3 DOF 1 VALUE 0.25 NODE 6 DOF 1 VALUE 0.5 NODE 9 DOF 1 VALUE 0.25\n";
    text += kStep;
    ASSERT_EQ(run_job(text), 0) << type << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    const double E = 1000.0, nu = 0.25;
    for (const Node& n : nodes) {
      ASSERT_EQ(u.count(n.id), 1u) << type << " node " << n.id << "\n" << out;
      // Five significant digits are printed.
      EXPECT_NEAR(u.at(n.id)[0], n.x / E, 1e-4 * 2.0 / E) << type << " u at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[1], -nu * n.y / E, 1e-4 * 2.0 / E) << type << " v at node " << n.id;
    }
  }
}

// A patch moved as a rigid body (every node held at the same displacement (0.01, -0.02))
// carries no stress: the reactions are zero.
TEST_F(Q10ConsoleTest, RigidBodyMotionGivesNoReactions) {
  std::string text = head("ZKQ104", 0.25, 0.5) +
                     "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 0.9 1.15  6 2 1  7 0 2  8 1 2  9 2 2\n"
                     "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
                     "LOAD CASE 1 NAME \"move\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 9; ++n)
    text += " NODE " + std::to_string(n) + " DOF 1 VALUE 0.01 NODE " + std::to_string(n) + " DOF 2 VALUE -0.02";
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 2);
  for (int n = 1; n <= 9; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[0], 0.0, 1e-9) << "node " << n;
    EXPECT_NEAR(r.at(n)[1], 0.0, 1e-9) << "node " << n;
  }
}

// Cantilever L = 10, depth 1, thickness 1, E 1000, ν 0 (G 500), clamped at x = 0, tip
// load P = 0.01 shared by the tip nodes in proportion to the edge lengths. Beam theory:
// P L³/(3 E I) + P L/(κ G A) with I = 1/12, κ = 5/6 gives 0.04 + 0.00024 = 0.04024. The
// element is too stiff in bending, never too soft, and refining the mesh (20 x 2, then
// 40 x 4) brings the tip deflection closer. The bending error of the linear-strain
// triangles falls with the square of the element size: about 10 % on the coarse mesh, so
// a quarter of that on the fine one, checked within 5 %.
TEST_F(Q10ConsoleTest, CantileverApproachesTheBeamDeflection) {
  const double L = 10.0, h = 1.0, P = 0.01;
  const double E = 1000.0, G = 500.0, I = h * h * h / 12.0, A = h, kappa = 5.0 / 6.0;
  const double exact = P * L * L * L / (3 * E * I) + P * L / (kappa * G * A);
  double tips[2] = {0.0, 0.0};
  const int meshes[2][2] = {{20, 2}, {40, 4}};
  for (int m = 0; m < 2; ++m) {
    const int columns = meshes[m][0], rows = meshes[m][1];
    auto id = [&](int i, int j) { return j * (columns + 1) + i + 1; };
    std::string text = head("ZKQ104", 0.0, 1.0) + "JOINT COORDINATES";
    std::ostringstream coords, incidences, tip;
    coords.precision(17);
    tip.precision(17);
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
    tip << "\n  LOAD SIMPLE";
    for (int j = 0; j <= rows; ++j)
      tip << " NODE " << id(columns, j) << " DOF 2 VALUE " << -P / rows * (j == 0 || j == rows ? 0.5 : 1.0);
    text += tip.str() + "\n" + kStep;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    ASSERT_EQ(u.count(id(columns, rows / 2)), 1u) << out;
    tips[m] = -u.at(id(columns, rows / 2))[1];
    if (m == 1) {
      // Four threads of the element loop print the same table as one.
      std::string threaded;
      ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=4", input.string()},
                                          &threaded),
                0)
          << threaded;
      EXPECT_EQ(node_table(job_file("job.out"), "DISPLACEMENTS", 2), u);
    }
    EXPECT_LT(tips[m], exact * 1.001) << columns << " x " << rows;
    EXPECT_GT(tips[m], 0.0);
  }
  EXPECT_GT(tips[1], tips[0]);
  EXPECT_NEAR(tips[0], exact, 0.15 * exact);
  EXPECT_NEAR(tips[1], exact, 0.05 * exact);
}

// A pressure of 1 downwards on the top edge (nodes 4, 5, 6) of two unit Q10 elements,
// every node held: the reactions at the top nodes are 1/2 at the ends and 1 in the
// middle; the bottom nodes carry nothing.
TEST_F(Q10ConsoleTest, EdgePressureGivesTheConsistentNodalLoads) {
  std::string text = head("ZKQ104", 0.25, 0.5) +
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
  const auto r = node_table(out, "REACTIONS", 2);
  const double expected[6] = {0.0, 0.0, 0.0, 0.5, 1.0, 0.5};
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[0], 0.0, 1e-4) << "horizontal reaction at node " << n;
  }
}

// A Q10 element numbered clockwise is refused with message 312 naming it; the run fails.
TEST_F(Q10ConsoleTest, ClockwiseElementIsRefusedWith312) {
  const std::string text = head("ZKQ104", 0.25, 1.0) +
                           "JOINT COORDINATES 1 0 0  2 0 1  3 1 1  4 1 0\n"
                           "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
                           "LOAD CASE 1 NAME \"pull\"\n"
                           "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0\n"
                           "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n" +
                           std::string(kStep);
  EXPECT_NE(run_job(text), 0) << out;
  EXPECT_NE(msg.find("Negative or zero value of element volume"), std::string::npos) << msg << output;
}

// An edge load on the nodes 1, 2, 3 of one unit Q10 element covers the edges 1-2 and
// 2-3: without MULTIPLE the element reports 342 and the run ends; with MULTIPLE YES both
// edges are loaded, 1/2 at nodes 1 and 3 and 1/2 + 1/2 at node 2 (all nodes held).
TEST_F(Q10ConsoleTest, EdgeLoadOverTwoEdgesNeedsMultiple) {
  auto job = [](const char* option) {
    std::string text = head("ZKQ104", 0.25, 1.0) +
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
  const auto r = node_table(out, "REACTIONS", 2);
  const double expected[4] = {0.5, 1.0, 0.5, 0.0};
  for (int n = 1; n <= 4; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4) << "vertical reaction at node " << n << "\n" << out;
  }
}

// The tension patch in two Newton-Raphson steps of the load 1 each: the committing pass
// resets the internal displacement of ZKQ104_2D, the variant keeps its own and gathers
// the nodes' coordinate changes; both end at the linear field of the load 2 within the
// default convergence tolerance of 1 %.
TEST_F(Q10ConsoleTest, NewtonRaphsonStepsReachTheLinearField) {
  for (const char* type : {"ZKQ104", "ZKQ10Tarno4"}) {
    const std::string text = head(type, 0.25, 0.5) +
                             "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 0.9 1.15  6 2 1  7 0 2  8 1 2  9 2 2\n"
                             "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
                             "LOAD CASE 1 NAME \"tension\"\n"
                             "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 "
                             "NODE 1 DOF 2 VALUE 0\n"
                             "  LOAD SIMPLE NODE 3 DOF 1 VALUE 0.25 NODE 6 DOF 1 VALUE 0.5 NODE 9 DOF 1 VALUE 0.25\n"
                             "SET NEWTON-RAPHSON\n"
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << type << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    ASSERT_EQ(u.count(9), 1u) << type << "\n" << out;
    // u = 2 σ x / E, v = -2 ν σ y / E at the corner (2, 2).
    EXPECT_NEAR(u.at(9)[0], 0.004, 0.01 * 0.004) << type;
    EXPECT_NEAR(u.at(9)[1], -0.001, 0.01 * 0.001) << type;
  }
}

// A uniform temperature rise dT = 20 with alpha = 1e-5 on the distorted patch (E 1000,
// nu 0.25, thickness 0.5): free, the patch grows by alpha dT = 2e-4 in both directions,
// u = v = 4e-4 at the corner (2, 2), without reactions, in a linear step and over the
// iterations of Newton-Raphson alike; with both edges x = 0 and x = 2 held along x it
// carries sigma_x = -E alpha dT = -0.2 (plane stress, sigma_y = 0), the held edge's
// reactions sum to 0.2 x 0.5 x 2 = 0.2, and the y strain is (1 + nu) alpha dT, so
// v = 5e-4 at y = 2.
TEST_F(Q10ConsoleTest, TemperatureExpandsTheFreePatchAndStressesTheHeldOne) {
  struct Case {
    const char* type;
    const char* solution;
    bool held;
  };
  const Case cases[] = {{"ZKQ104", "SET LINEAR", false},
                        {"ZKQ104", "SET NEWTON-RAPHSON FULL_NR ITERATION 20", false},
                        {"ZKQ10Tarno4", "SET NEWTON-RAPHSON FULL_NR ITERATION 20", false},
                        {"ZKQ104", "SET NEWTON-RAPHSON FULL_NR ITERATION 20", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.solution + (c.held ? " held" : " free"));
    std::string text = head(c.type, 0.25, 0.5);
    text.replace(text.find("MU 0.25\n"), 8, "MU 0.25 ALPHA 1e-5\n");
    text +=
        "JOINT COORDINATES 1 0 0  2 1 0  3 2 0  4 0 1  5 0.9 1.15  6 2 1  7 0 2  8 1 2  9 2 2\n"
        "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
        "LOAD CASE 1 NAME \"warm\"\n"
        "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 7 DOF 1 VALUE 0";
    if (c.held) text += " NODE 4 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 6 DOF 1 VALUE 0 NODE 9 DOF 1 VALUE 0";
    text += std::string("\n  LOAD TEMPERATURE GROUP 1 VALUE 20\n") + c.solution +
            "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
            "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    // Nodes held along x alone show "---" along y: their x reactions are read on their own.
    const auto r = node_table(out, "REACTIONS", 2);
    const auto rx = node_table(out, "REACTIONS", 1);
    ASSERT_EQ(u.count(9), 1u) << out;
    ASSERT_EQ(r.count(1), 1u) << out;
    const double strain = 2e-4;
    EXPECT_NEAR(u.at(9)[0], c.held ? 0.0 : 2.0 * strain, 1e-3 * strain);
    EXPECT_NEAR(u.at(9)[1], (c.held ? 1.25 : 1.0) * 2.0 * strain, 1e-3 * strain);
    double held_edge = 0.0;
    for (int n : {3, 6, 9}) {
      if (c.held) ASSERT_EQ(rx.count(n), 1u) << out;
      if (rx.count(n) == 1) held_edge += rx.at(n)[0];
    }
    EXPECT_NEAR(std::fabs(held_edge), c.held ? 0.2 : 0.0, 1e-4);
    EXPECT_NEAR(r.at(1)[1], 0.0, 1e-6);
  }
}

}  // namespace
