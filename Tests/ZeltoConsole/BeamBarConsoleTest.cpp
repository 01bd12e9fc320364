// The beam-bars of the extended 3D element library through the console host: cantilevers
// of three-node and two-node beam-bars with an elastic material against the closed-form
// tip deflection, and the message of a section without a height.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// Node rows of the first "DISPLACEMENTS" table: node id, then the six values.
std::map<int, std::array<double, 6>> displacements(const std::string& out) {
  std::map<int, std::array<double, 6>> rows;
  const size_t at = out.find("Output data for request: DISPLACEMENTS\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int node = 0;
    std::array<double, 6> values{};
    bool good = static_cast<bool>(in >> node);
    for (double& v : values) good = good && static_cast<bool>(in >> v);
    if (!good) break;
    rows[node] = values;
    line = next;
  }
  return rows;
}

class BeamBarConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// Cantilever of L = 4 along x, clamped at node 1, beam-bars of two or three nodes
// (ZKIsoBeamBar2 / ZKIsoBeamBar3 in a 3D model), section b 0.3 (width, along y) x
// h 0.5 (height, along z) in two width cells and n height layers, E 30000, nu 0.25
// (G 12000), tip load P along z.
constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 12000.0, P = 0.01;

// load replaces the tip load when given ("" keeps it); supports are added to the clamp.
std::string cantilever(int nodes, int elements, int layers, const char* height_eqn, const char* linearity = "LINEAR",
                       const char* solution = "SET LINEAR", const std::string& load = "",
                       const std::string& material = "", const std::string& output = "",
                       const std::string& supports = "", const std::string& selection = "") {
  std::string heights;
  for (int i = 0; i < layers; ++i) heights += " 1";
  const int points = (nodes - 1) * elements + 1;
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  for (int i = 0; i < points; ++i) {
    std::ostringstream x;
    x.precision(17);
    x << L * i / (points - 1);
    text += " " + std::to_string(i + 1) + " " + x.str() + " 0 0";
  }
  text += "\nELEMENT TYPE ID 1 NAME \"BARS\" TYPE \"ZKIsoBeamBar" + std::to_string(nodes) + "\" " +
          linearity + "\n"
          "GEOMETRY ID 1 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER " +
          std::to_string(layers) + " VALUES" + heights +
          " WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" " + height_eqn +
          " VT_X_EQN \"0\" VT_Y_EQN \"0\" VT_Z_EQN \"1\" ;\n"
          "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25" + material + "\n"
          "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES " +
          std::to_string(nodes);
  // Node 1 of an element at r = +1, node 2 at r = -1, node 3 in the middle.
  for (int e = 1; e <= elements; ++e) {
    const int first = (nodes - 1) * (e - 1) + 1, last = first + nodes - 1;
    text += " " + std::to_string(e) + " " + std::to_string(last) + " " + std::to_string(first);
    if (nodes == 3) text += " " + std::to_string(first + 1);
  }
  text += selection + "\nLOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) text += " NODE 1 DOF " + std::to_string(d) + " VALUE 0";
  text += supports;
  if (load.empty())
    text += "\n  LOAD SIMPLE NODE " + std::to_string(points) + " DOF 3 VALUE 0.01\n";
  else
    text += "\n" + load + "\n";
  text += std::string(solution) +
          "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n" + output;
  return text;
}

// Tip deflection w = P L^3 / (3 E I) + P L / (G A) with A = b h (the degenerated section
// carries a constant shear strain, no shear coefficient). The height layers are
// integrated at their centres, which gives I_n = (b h^3 / 12) (1 - 1/n^2) for n equal
// layers. Four three-node beam-bars (two stations each) reproduce the deflection with
// I_n within 0.5 %; against the closed form with the exact I the tolerance is 1.5/n^2,
// tightening with more section points. The tip rotation is -P L^2 / (2 E I_n).
TEST_F(BeamBarConsoleTest, CantileverOfThreeNodeBeamBars) {
  const double I = b * h * h * h / 12.0, A = b * h;
  const double exact = P * L * L * L / (3.0 * E * I) + P * L / (G * A);
  for (int layers : {2, 4, 8}) {
    SCOPED_TRACE(layers);
    ASSERT_EQ(run_job(cantilever(3, 4, layers, "CS_HEIGHT_EQN \"0.5\"")), 0) << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.count(9), 1u) << out << msg;
    const double w = u.at(9)[2];
    const double In = I * (1.0 - 1.0 / (layers * layers));
    const double layered = P * L * L * L / (3.0 * E * In) + P * L / (G * A);
    EXPECT_NEAR(w, layered, 0.005 * layered);
    EXPECT_NEAR(w, exact, 1.5 / (layers * layers) * exact);
    EXPECT_NEAR(u.at(9)[1], 0.0, 1e-9) << "no deflection across the width";
    const double theta = P * L * L / (2.0 * E * In);
    EXPECT_NEAR(u.at(9)[4], -theta, 0.005 * theta);
    EXPECT_EQ(msg.find("Loss of at least"), std::string::npos) << msg;
  }
}

// The section formulas may use variables of the input: EVAL =depth=0.5 and
// CS_HEIGHT_EQN "depth" give the deflection of the number 0.5 (four layers).
TEST_F(BeamBarConsoleTest, SectionFormulaUsesTheInputsVariables) {
  const double A = b * h, In = b * h * h * h / 12.0 * (1.0 - 1.0 / 16.0);
  const double layered = P * L * L * L / (3.0 * E * In) + P * L / (G * A);
  ASSERT_EQ(run_job("EVAL =depth=0.5\n" + cantilever(3, 4, 4, "CS_HEIGHT_EQN \"depth\"")), 0) << output << msg;
  const auto u = displacements(out);
  ASSERT_EQ(u.count(9), 1u) << out << msg;
  EXPECT_NEAR(u.at(9)[2], layered, 0.005 * layered);
}

// The two-node beam-bar integrates its shear at both stations, so the linear part of the
// rotation over an element of length l_e adds G A l_e^2 / 12 to the bending stiffness:
// w = P L^3 / (3 (E I_n + G A l_e^2 / 12)) + P L / (G A). Sixteen elements, eight layers.
TEST_F(BeamBarConsoleTest, CantileverOfTwoNodeBeamBars) {
  const double I = b * h * h * h / 12.0, A = b * h, le = L / 16.0;
  const double In = I * (1.0 - 1.0 / 64.0);
  const double expected = P * L * L * L / (3.0 * (E * In + G * A * le * le / 12.0)) + P * L / (G * A);
  ASSERT_EQ(run_job(cantilever(2, 16, 8, "CS_HEIGHT_EQN \"0.5\"")), 0) << output << msg;
  const auto u = displacements(out);
  ASSERT_EQ(u.count(17), 1u) << out << msg;
  EXPECT_NEAR(u.at(17)[2], expected, 0.005 * expected);
}

// The geometrically nonlinear beam-bar under the same small tip load, solved by
// Newton-Raphson: the rotation of 1e-3 changes the deflection by terms of its square, so
// the result is the linear one within 0.5 %, reached in a few iterations, and the commit
// of the step turns the directors and the material states.
TEST_F(BeamBarConsoleTest, NonlinearBeamBarUnderSmallLoadIsTheLinearOne) {
  const double I = b * h * h * h / 12.0, A = b * h;
  const double In = I * (1.0 - 1.0 / 16.0);
  const double layered = P * L * L * L / (3.0 * E * In) + P * L / (G * A);
  ASSERT_EQ(run_job(cantilever(3, 4, 4, "CS_HEIGHT_EQN \"0.5\"", "NONLINEAR",
                               "SET NEWTON-RAPHSON FULL_NR ITERATION 20")),
            0)
      << output << msg;
  const auto u = displacements(out);
  ASSERT_EQ(u.count(9), 1u) << out << msg;
  EXPECT_NEAR(u.at(9)[2], layered, 0.005 * layered);
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
}

// The geometrically linear cantilever of four three-node beam-bars (eight layers) pulled by
// N = 100 along x and pushed by P = 1 along z at its tip in two equal linear steps: the
// first moves the tip by N L / (E A) along x (a strain of 2.2 %, large enough to show a
// changed length) and by P L^3 / (3 E I_n) + P L / (G A) along z (within 0.5 %), the
// second by as much again, being worked out on the input beam and not on the one the
// first step left stretched and bent. Twelve digits are printed.
TEST_F(BeamBarConsoleTest, TwoLinearStepsAddUpOnTheInputBeam) {
  const double N = 100.0, Pz = 1.0, A = b * h, In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double u1 = N * L / (E * A), w1 = Pz * L * L * L / (3.0 * E * In) + Pz * L / (G * A);
  const std::string text = cantilever(3, 4, 8, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET LINEAR",
                                      "  LOAD SIMPLE NODE 9 DOF 1 VALUE 100 NODE 9 DOF 3 VALUE 1", "",
                                      "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                                      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n");
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string all = job_file("job.out");
  const auto steps = zk_console_test::request_tables(all, "DISPLACEMENTS", 1);
  ASSERT_EQ(steps.size(), 2u) << all;
  ASSERT_EQ(steps[0].count({9}), 1u) << all;
  EXPECT_NEAR(steps[0].at({9})[0], u1, 1e-9 * u1);
  EXPECT_NEAR(steps[0].at({9})[2], w1, 0.005 * w1);
  ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_doubled(steps[0], steps[1], 1e-9 * u1));
}

// The two-node LINEAR cantilever of the test above (sixteen elements, eight layers) loaded
// by Newton-Raphson in three steps of the same tip load P: after step k the tip has moved
// by k w, w = P L^3 / (3 (E I_n + G A l_e^2 / 12)) + P L / (G A). From the second
// computation on, the elements form their stiffness and forces from the point matrices
// they keep; equilibrium within 1e-9 of the deflection at every step shows that these
// stay the ones of the input beam across the iterations and the commits.
TEST_F(BeamBarConsoleTest, LinearBeamBarsLoadedStepByStepKeepTheClosedFormDeflection) {
  const double I = b * h * h * h / 12.0, A = b * h, le = L / 16.0;
  const double In = I * (1.0 - 1.0 / 64.0);
  const double w = P * L * L * L / (3.0 * (E * In + G * A * le * le / 12.0)) + P * L / (G * A);
  std::string text = cantilever(2, 16, 8, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20");
  const std::string request = "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  for (int step = 2; step <= 3; ++step)
    text += "STEP ID " + std::to_string(step) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n" + request;
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string all = job_file("job.out");
  const auto steps = zk_console_test::request_tables(all, "DISPLACEMENTS", 1);
  ASSERT_EQ(steps.size(), 3u) << all;
  std::vector<double> tip;
  for (const auto& table : steps) {
    ASSERT_EQ(table.count({17}), 1u) << all;
    tip.push_back(table.at({17})[2]);
  }
  EXPECT_NEAR(tip[0], w, 0.005 * w);
  for (int k = 1; k < 3; ++k) EXPECT_NEAR(tip[k], (k + 1) * tip[0], 1e-9 * w) << "step " << k + 1;
}

// Newton-Raphson iterated to 1e-7 of the step's first displacement and residual, so that
// what the iterations leave over lies far below the tolerances of the elastica.
const char* const kTightNewton =
    "SET NEWTON-RAPHSON FULL_NR ITERATION 60\n"
    "SET Energy Error 1e-12 ;\nSET Displacement error 1e-7 ;\nSET Residual error 1e-7 ;\n"
    "SET Absolute Residual Error 1e-7 ;\n"
    "SET relative ITER_STOP_DISPLACEMENT error factor 1e9;\nSET relative ITER_STOP_RESIDUAL error factor 1e9;\n"
    "SET absolute ITER_STOP_RESIDUAL error factor 1e9;\nSET relative ITER_STOP_ENERGY error factor 1e9;";

// The text with its first step repeated as steps 2 .. steps, ahead of the output requests.
std::string in_steps(std::string text, int steps) {
  const std::string first = "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  const size_t at = text.find(first);
  if (at == std::string::npos) return text;
  std::string more;
  for (int i = 2; i <= steps; ++i) more += "STEP ID " + std::to_string(i) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  return text.insert(at + first.size(), more);
}

// A tip moment M about y (a fixed axis, so the load is conservative) on the nonlinear
// beam-bar cantilever, M L / (E I_n) = 1, applied in ten and in forty equal steps. A pure
// moment bends the elastic beam into a circular arc of angle M L / (E I_n): the tip turns
// by 1 rad and moves to x = L sin 1, z = -L (1 - cos 1), that is u_x = L (sin 1 - 1) and
// u_z = -L (1 - cos 1). Both runs give them within 1e-4 rad and 1e-4 L (the fibre strains
// of 1.25 % change the moment of the section by their squares, the quadratic elements
// follow the arc to 1e-5 L). This holds only when the stresses kept at the points turn
// with their sections once and no more, the directors turn by the full angle of the
// rotations and the step strains are the Green-Lagrange strains of the turned sections.
// A thin section (h = 0.1, eight layers) of eight three-node elements.
TEST_F(BeamBarConsoleTest, NonlinearBeamBarTurnedByATipMomentDoesNotDependOnTheSteps) {
  const double thin = 0.1, In = b * thin * thin * thin / 12.0 * (1.0 - 1.0 / 64.0);
  const double M = E * In / L;
  for (int steps : {10, 40}) {
    SCOPED_TRACE(steps);
    std::ostringstream load;
    load.precision(17);
    load << "  LOAD SIMPLE NODE 17 DOF 5 VALUE " << M / steps;
    const std::string text =
        in_steps(cantilever(3, 8, 8, "CS_HEIGHT_EQN \"0.1\"", "NONLINEAR", kTightNewton, load.str()), steps);
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.count(17), 1u) << out << msg;
    const std::array<double, 6>& tip = u.at(17);
    EXPECT_NEAR(tip[4], 1.0, 1e-4);
    EXPECT_NEAR(tip[0], L * (std::sin(1.0) - 1.0), 1e-4 * L);
    EXPECT_NEAR(tip[2], -L * (1.0 - std::cos(1.0)), 1e-4 * L);
    EXPECT_NEAR(tip[1], 0.0, 1e-9) << "no deflection across the width";
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

TEST_F(BeamBarConsoleTest, SectionWithoutHeightReportsMessage361) {
  run_job(cantilever(2, 1, 2, ""));
  EXPECT_NE(msg.find("Zero thickness, width or depth in: "), std::string::npos) << msg << output;
}

// Rows of an "ELEMENT_NODES" table of group 1: (element, node) and the values.
std::map<std::vector<int>, std::vector<double>> element_node_table(const std::string& out, const std::string& name) {
  std::map<std::vector<int>, std::vector<double>> rows;
  for (auto& [key, values] : zk_console_test::request_table(out, name, 3)) rows[{key[1], key[2]}] = values;
  return rows;
}

std::string axis_selection(int points) {
  std::string text = "\nSELECTION \"axis\" LIST";
  for (int i = 1; i <= points; ++i) text += " " + std::to_string(i);
  return text + " ;";
}

// The section forces at the root of the tip-loaded cantilever (N, Q_s, Q_t, M_r, M_s, M_t):
// Q_t = P and M_s = -P L (upward deflection puts the top fibres in compression, M_s being
// the integral of t sigma_rr); the rest 0. At an end node the lumped shape-function weights
// of the two stations give the end value of a linearly varying resultant exactly, so the
// tolerance is 0.5 % of P L. The root is node 2 of element 1 (r = -1). The table carries
// the item's description and the labels Nx, Qxy, Qxz, Tyz, My, Mz.
TEST_F(BeamBarConsoleTest, SectionForcesAtTheRootOfTheCantilever) {
  ASSERT_EQ(run_job(cantilever(3, 4, 4, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET LINEAR", "", "",
                               "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_BEAM\" END\n")),
            0)
      << output << msg;
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_EQ(forces.count({1, 2}), 1u) << out;
  const std::vector<double>& root = forces.at({1, 2});
  ASSERT_GE(root.size(), 6u);
  const double expected[6] = {0.0, 0.0, P, 0.0, -P * L, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(root[i], expected[i], 0.005 * P * L) << i;
  // The item's own description and labels head the table.
  const size_t table = out.find("Output data for request: M_N_Q_BEAM");
  ASSERT_NE(table, std::string::npos);
  const std::string head = out.substr(table, 600);
  EXPECT_NE(head.find("Integrated element stresses, i.e. cross sectional forces and moments"), std::string::npos)
      << head;
  for (const char* label : {"Nx", "Qxy", "Qxz", "Tyz", "My", "Mz"}) EXPECT_NE(head.find(label), std::string::npos) << head;
  // Half way (node 1 of element 2 at x = 2): M_s = -P L / 2.
  ASSERT_EQ(forces.count({2, 1}), 1u) << out;
  EXPECT_NEAR(forces.at({2, 1})[4], -P * L / 2.0, 0.005 * P * L);
}

// A boundary load on the node list of the axis is a line load q along z: the reaction at
// the clamp is q L whatever the element, and the tip deflects by the layered cantilever's
// q L^4 / (8 E I_n) + q L^2 / (2 G A). Four three-node beam-bars (through the three-node
// truss) and sixteen two-node ones (through the two-node truss, with the two-node
// element's extra bending stiffness G A l_e^2 / 12 of the point-load test) within 1 %.
TEST_F(BeamBarConsoleTest, LineLoadOnTheAxisNodes) {
  const double q = 0.002, I = b * h * h * h / 12.0, A = b * h, In = I * (1.0 - 1.0 / 16.0);
  struct Case {
    int nodes, elements;
    double stiffening;
  };
  const Case cases[] = {{3, 4, 0.0}, {2, 16, G * A * (L / 16.0) * (L / 16.0) / 12.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes);
    const int points = (c.nodes - 1) * c.elements + 1;
    ASSERT_EQ(run_job(cantilever(c.nodes, c.elements, 4, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET LINEAR",
                                 "  LOAD BOUNDARY GROUP 1 NODES \"axis\" EDGE Z 0.002", "",
                                 "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n", "", axis_selection(points))),
              0)
        << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.count(points), 1u) << out << msg;
    const double w = q * L * L * L * L / (8.0 * (E * In + c.stiffening)) + q * L * L / (2.0 * G * A);
    EXPECT_NEAR(u.at(points)[2], w, 0.01 * w);
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(1), 1u) << out;
    ASSERT_GE(r.at(1).size(), 3u);
    EXPECT_NEAR(r.at(1)[2], -q * L, 1e-9) << "the clamp carries the whole line load";
    EXPECT_EQ(msg.find("add_element_boundary_load_to_rhs_bcs"), std::string::npos) << msg;
  }
}

// A boundary load on a node list that holds only the root node names no edge of the beam:
// no element takes it, and the run goes on without message 342.
TEST_F(BeamBarConsoleTest, BoundaryLoadOnTheRootNodeAloneLoadsNoElement) {
  EXPECT_EQ(run_job(cantilever(2, 2, 2, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET LINEAR",
                               "  LOAD BOUNDARY GROUP 1 NODES \"root\" EDGE Z 1", "", "", "",
                               "\nSELECTION \"root\" LIST 1 ;")),
            0)
      << output << msg;
  EXPECT_EQ(msg.find("Boundary element load applied to more surfaces or edges"), std::string::npos) << msg << output;
}

// A temperature rise dT = 20 with alpha 1e-5 lengthens the free cantilever by
// alpha dT L = 8e-4 without deflection or stress (linear and Newton-Raphson alike); held
// axially at the tip as well, it carries N = -E A alpha dT = -0.9, the clamp's reaction,
// and the stress -E alpha dT = -6 at every node (element nodes averaged).
TEST_F(BeamBarConsoleTest, TemperatureLengthensOrStressesTheBeamBars) {
  struct Case {
    const char* solution;
    bool held;
  };
  const Case cases[] = {{"SET LINEAR", false}, {"SET NEWTON-RAPHSON FULL_NR ITERATION 20", false},
                        {"SET LINEAR", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solution) + (c.held ? " held" : " free"));
    ASSERT_EQ(run_job(cantilever(3, 2, 2, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", c.solution,
                                 "  LOAD TEMPERATURE GROUP 1 VALUE 20", " ALPHA 1e-5",
                                 "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"
                                 "OUTPUT LOCATION NODES DATA LIST \"STRESS\" END\n",
                                 c.held ? " NODE 5 DOF 1 VALUE 0" : "")),
              0)
        << output << msg;
    const auto u = displacements(out);
    ASSERT_EQ(u.count(5), 1u) << out << msg;
    EXPECT_NEAR(u.at(5)[0], c.held ? 0.0 : 8e-4, 1e-9);
    EXPECT_NEAR(u.at(5)[2], 0.0, 1e-9);
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(1), 1u) << out;
    EXPECT_NEAR(r.at(1)[0], c.held ? 0.9 : 0.0, 1e-6);
    // The point stresses carried to the nodes: sigma_rr = -E alpha dT = -6 held, 0 free.
    const auto stress = zk_console_test::node_table(out, "STRESS");
    ASSERT_EQ(stress.size(), 5u) << out;
    for (const auto& [node, values] : stress) EXPECT_NEAR(values[0], c.held ? -6.0 : 0.0, 1e-6) << node;
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

// Clamped at both ends (all six dofs), the beam-bars cannot take their initial strain e0
// and carry N = -E A e0 whatever their linearity (A = b h = 0.15): the clamp at node 1
// pushes back with +E A e0, the one at the far end with -E A e0, and no other reaction
// arises. An initial strain X 3e-4 gives E A e0 = 1.35, a temperature rise of 20 with
// alpha 1e-5 the strain 2e-4 and 0.9. The wide tables give the reactions to 1e-6 of E A e0.
TEST_F(BeamBarConsoleTest, BeamBarsClampedAtBothEndsCarryTheirInitialStrain) {
  struct Case {
    int nodes;
    const char* load;
    double e0;
    const char* linearity;
    const char* solution;
  };
  const Case cases[] = {
      {3, "  LOAD INITIAL STRAIN GROUP 1 X 3e-4", 3e-4, "LINEAR", "SET LINEAR"},
      {2, "  LOAD INITIAL STRAIN GROUP 1 X 3e-4", 3e-4, "NONLINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
      {3, "  LOAD TEMPERATURE GROUP 1 VALUE 20", 2e-4, "NONLINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nodes) + " nodes, " + c.load + " " + c.linearity);
    const int far = 2 * (c.nodes - 1) + 1;
    std::string supports;
    for (int d = 1; d <= 6; ++d) supports += " NODE " + std::to_string(far) + " DOF " + std::to_string(d) + " VALUE 0";
    ASSERT_EQ(run_wide(cantilever(c.nodes, 2, 2, "CS_HEIGHT_EQN \"0.5\"", c.linearity, c.solution, c.load,
                                  " ALPHA 1e-5", "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n", supports)),
              0)
        << output;
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    const double N = E * b * h * c.e0;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(1), 1u) << out << msg;
    ASSERT_EQ(r.count(far), 1u) << out;
    ASSERT_GE(r.at(1).size(), 6u) << out;
    ASSERT_GE(r.at(far).size(), 6u) << out;
    EXPECT_NEAR(r.at(1)[0], N, 1e-6 * N);
    EXPECT_NEAR(r.at(far)[0], -N, 1e-6 * N);
    for (int i = 1; i < 6; ++i) {
      EXPECT_NEAR(r.at(1)[i], 0.0, 1e-6 * N) << i;
      EXPECT_NEAR(r.at(far)[i], 0.0, 1e-6 * N) << i;
    }
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

}  // namespace

namespace {

using zk_console_test::ConsoleJobTest;

// Cantilevers of 20-node beam-bricks through the console host.
class BeamBrickConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// L = 4 along x in four 20-node beam-bricks, section b 0.3 (y, the width e) x h 0.5 (z, the
// height f) in two width cells and eight height cells, three Gauss points along the axis,
// E 30000, nu 0 (G 15000), clamped at x = 0, tip load P = 0.01 along z spread over the tip
// section by the consistent loads of a uniform traction on an eight-node face (corners
// -P/12, mid-sides P/3). Section 1 of an element (nodes 1-4, r = +1) is its end at the
// larger x; corner 1 at (y, z) = (+b/2, +h/2), 2 (-b/2, +h/2), 3 (-b/2, -h/2), 4 (+b/2, -h/2).
struct BrickMesh {
  std::string text;
  int tip_first = 0;  // the tip section's eight nodes
};

// Node ids: station i (x = i L / n) has 12 i + 1 .. + 4 (corners) and + 5 .. + 8
// (mid-sides, 20 nodes only); the middle of element i + 1 has 12 i + 9 .. + 12 (12 and 20
// nodes). load replaces the tip load when given; selection goes before the load case.
// order, when given, lists the 20 nodes of each element as old node order[j] (1-based)
// and geometry_options go to the geometry.
BrickMesh beam_brick_cantilever(int elements, const std::string& load = "", const std::string& selection = "",
                                int nodes = 20, const std::string& solution = "SET LINEAR",
                                const std::vector<int>& order = {}, const std::string& geometry_options = "",
                                const std::string& linearity = "LINEAR", double height = 0.5) {
  constexpr double L = 4.0, b = 0.3;
  const double h = height;
  const double corner[4][2] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  const double side[4][2] = {{0.0, h / 2}, {-b / 2, 0.0}, {0.0, -h / 2}, {b / 2, 0.0}};
  std::string joints = "JOINT COORDINATES";
  auto node = [&](int id, double x, double y, double z) {
    std::ostringstream s;
    s.precision(17);
    s << " " << id << " " << x << " " << y << " " << z;
    joints += s.str();
  };
  for (int i = 0; i <= elements; ++i) {
    const double x = L * i / elements;
    for (int c = 0; c < 4; ++c) node(12 * i + 1 + c, x, corner[c][0], corner[c][1]);
    if (nodes == 20)
      for (int c = 0; c < 4; ++c) node(12 * i + 5 + c, x, side[c][0], side[c][1]);
    if (i < elements && nodes > 8)
      for (int c = 0; c < 4; ++c) node(12 * i + 9 + c, x + 0.5 * L / elements, corner[c][0], corner[c][1]);
  }
  std::string incidences = "ELEMENT INCIDENCES NNODES " + std::to_string(nodes);
  for (int e = 1; e <= elements; ++e) {
    const int near = 12 * (e - 1), far = 12 * e;
    std::vector<int> ids;
    for (int c = 1; c <= 4; ++c) ids.push_back(far + c);
    for (int c = 1; c <= 4; ++c) ids.push_back(near + c);
    if (nodes == 20) {
      for (int c = 5; c <= 8; ++c) ids.push_back(far + c);
      for (int c = 5; c <= 8; ++c) ids.push_back(near + c);
    }
    if (nodes > 8)
      for (int c = 9; c <= 12; ++c) ids.push_back(near + c);
    incidences += " " + std::to_string(e);
    for (size_t j = 0; j < ids.size(); ++j)
      incidences += " " + std::to_string(order.empty() ? ids[j] : ids[order[j] - 1]);
  }
  BrickMesh mesh;
  mesh.tip_first = 12 * elements + 1;
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" + joints +
      "\nELEMENT TYPE ID 1 NAME \"BRICKS\" TYPE \"ZKIsoBeamBrick" + std::to_string(nodes) + "\" " + linearity + "\n"
      "GEOMETRY ID 1 NAME \"bricks\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 8 VALUES 1 1 1 1 1 1 1 1 "
      "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 3" + geometry_options + " ;\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0 ALPHA 1e-5\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
      incidences + selection + "\nLOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int k = 1; k <= (nodes == 20 ? 8 : 4); ++k)
    for (int d = 1; d <= 3; ++d) text += " NODE " + std::to_string(k) + " DOF " + std::to_string(d) + " VALUE 0";
  if (!load.empty()) {
    text += "\n" + load;
  } else {
    text += "\n  LOAD SIMPLE";
    for (int k = 0; k < 8; ++k) {
      std::ostringstream v;
      v.precision(17);
      v << (k < 4 ? -0.01 / 12.0 : 0.01 / 3.0);
      text += " NODE " + std::to_string(mesh.tip_first + k) + " DOF 3 VALUE " + v.str();
    }
  }
  text +=
      "\n" + solution + "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_BEAM\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"STRESS\" END\n";
  mesh.text = text;
  return mesh;
}

// The tip deflects by the layered section's P L^3 / (3 E I_n) + P L / (G A), I_n =
// (b h^3 / 12) (1 - 1/64) for eight cells integrated at their centres: quadratic
// elements carry the linear moment exactly, and the shear term (under 1 % of the total)
// is bounded by the constant-shear and the 5/6 shear-area forms; 2 %. The mean over the
// tip section of the deflection is taken.
// Section forces of the root element (l_e = 1): each section's values are its lumped
// share of the element's integral, so the three sections combined with the weights of
// their shares (1/6 root, 2/3 middle, 1/6 far end, the integrals of the quadratic axial
// functions) give the element's mean: Q_t = P and M_s = -P (L - l_e / 2) (the top fibres
// in compression), the rest 0, within 1 % of P and of P L. The middle section alone has
// the moment at its station, -P (L - l_e / 2), within 1 %; the end sections carry the
// quadratic element's shear variation and are not compared one by one.
TEST_F(BeamBrickConsoleTest, CantileverOfTwentyNodeBeamBricks) {
  constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 15000.0, P = 0.01;
  const BrickMesh mesh = beam_brick_cantilever(4);
  ASSERT_EQ(run_job(mesh.text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  double w = 0.0;
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(u.count(mesh.tip_first + k), 1u) << out << msg;
    w += u.at(mesh.tip_first + k)[2] / 8.0;
  }
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double expected = P * L * L * L / (3.0 * E * In) + P * L / (G * b * h);
  EXPECT_NEAR(w, expected, 0.02 * expected);
  EXPECT_NEAR(u.at(mesh.tip_first)[1], 0.0, 1e-3 * expected) << "no deflection across the width";

  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  for (int node : {1, 5, 17}) ASSERT_EQ(forces.count({1, node}), 1u) << out;
  const std::vector<double>&root = forces.at({1, 5}), &middle = forces.at({1, 17}), &far = forces.at({1, 1});
  ASSERT_GE(root.size(), 6u);
  const double le = 1.0;
  const double expected_mean[6] = {0.0, 0.0, P, 0.0, -P * (L - le / 2.0), 0.0};
  for (int i = 0; i < 6; ++i) {
    const double mean = (root[i] + far[i]) / 6.0 + 2.0 * middle[i] / 3.0;
    EXPECT_NEAR(mean, expected_mean[i], (i < 3 ? 0.01 * P : 0.01 * P * L)) << i;
  }
  EXPECT_NEAR(middle[4], -P * (L - le / 2.0), 0.01 * P * L);
  for (int node : {6, 7, 8, 13, 14, 15, 16}) {
    ASSERT_EQ(forces.count({1, node}), 1u) << out;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(forces.at({1, node})[i], root[i], 1e-6) << "one value per section";
  }
  EXPECT_EQ(msg.find("Loss of at least"), std::string::npos) << msg;
}

// A uniform pressure p = 0.2 along x on the tip face (node list of its eight nodes) sums
// to p A = 0.03 (A = b h = 0.15), which the clamp takes back; the quadratic face gives the
// consistent loads of a uniform traction, so with nu 0 the bar stretches uniformly:
// u = p L / E at the tip within 1 % (the cell-centre rule of the section integrates the
// quadratic section functions with an error of order 1/n^2, 1/64 here), N = p A at the
// root (equilibrium of the section stresses), and sigma_xx = p at every node (element
// nodes smoothed and averaged) within 2 %.
TEST_F(BeamBrickConsoleTest, UniformFacePressureSumsToPressureTimesArea) {
  constexpr double L = 4.0, A = 0.15, E = 30000.0, p = 0.2;
  const int elements = 2, tip = 12 * elements + 1;
  for (int nodes : {8, 12, 20}) {
    SCOPED_TRACE(nodes);
    const int face = nodes == 20 ? 8 : 4;  // the tip face's nodes, the clamp's likewise
    std::string selection = "\nSELECTION \"tip\" LIST";
    for (int k = 0; k < face; ++k) selection += " " + std::to_string(tip + k);
    const BrickMesh mesh = beam_brick_cantilever(elements, "  LOAD BOUNDARY GROUP 1 NODES \"tip\" SURFACE X 0.2",
                                                 selection + " ;", nodes);
    ASSERT_EQ(run_job(mesh.text), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    double sum = 0.0;
    for (int k = 1; k <= face; ++k) {
      ASSERT_EQ(r.count(k), 1u) << out;
      sum += r.at(k)[0];
    }
    EXPECT_NEAR(sum, -p * A, 1e-5 * p * A) << "the printed reactions keep five digits";
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    for (int k = 0; k < face; ++k) {
      ASSERT_EQ(u.count(tip + k), 1u) << out;
      EXPECT_NEAR(u.at(tip + k)[0], p * L / E, 1e-2 * p * L / E) << tip + k;
    }
    const auto forces = element_node_table(out, "M_N_Q_BEAM");
    ASSERT_EQ(forces.count({1, 5}), 1u) << out;
    EXPECT_NEAR(forces.at({1, 5})[0], p * A, 1e-4 * p * A);
    const auto stress = zk_console_test::node_table(out, "STRESS");
    ASSERT_EQ(stress.size(), static_cast<size_t>(nodes == 8 ? 12 : nodes == 12 ? 20 : 32)) << out;
    for (const auto& [node, values] : stress) EXPECT_NEAR(values[0], p, 0.02 * p) << node;
    EXPECT_EQ(msg.find("add_element_boundary_load_to_rhs_bcs"), std::string::npos) << msg;
  }
}

// Body loads of 2 per unit volume on the clamped cantilever of 8-node beam-bricks
// (volume 4 x 0.3 x 0.5 = 0.6, total 1.2), the corners of each section listed from the
// second on: the section's height runs along -y, so the element's axes are x' = x,
// y' = z and z' = -y. A load given in those axes acts along them (its frame averaged over
// the axial points); a global one along its own axis. The clamp's reactions sum to minus
// the load.
TEST_F(BeamBrickConsoleTest, BodyLoadInTheElementsAxesActsAlongThem) {
  struct Case {
    const char* load;
    double total[3];
  };
  const Case cases[] = {{"LOCAL X 2", {1.2, 0, 0}},
                        {"LOCAL Y 2", {0, 0, 1.2}},
                        {"LOCAL Z 2", {0, -1.2, 0}},
                        {"Y 2", {0, 1.2, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    const BrickMesh mesh = beam_brick_cantilever(4, std::string("  LOAD BODY GROUP 1 ") + c.load, "", 8, "SET LINEAR",
                                                 {2, 3, 4, 1, 6, 7, 8, 5});
    ASSERT_EQ(run_job(mesh.text), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    double sum[3] = {0, 0, 0};
    for (int k = 1; k <= 4; ++k) {
      ASSERT_EQ(r.count(k), 1u) << out;
      for (int d = 0; d < 3; ++d) sum[d] += r.at(k)[d];
    }
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(sum[d], -c.total[d], 1e-4) << "direction " << d + 1 << "\n" << out;
  }
}

// A body load given at the eight macro nodes of one hexahedral cell that is the whole
// cantilever (x 0..4, y -b/2..b/2, z -h/2..h/2, corners in the cell's order from
// (+1, +1, +1)), q = 2 along z at every macro node, sampled at 9 x 3 x 3 sub-points
// (each carrying q times its share of the volume; those on the faces between the elements
// are applied once). The clamp takes back q V = 2 x 0.6 = 1.2 along z, nothing along x
// and y, and the moment about y of the load at the cantilever's middle, q V L / 2 = 2.4,
// as the couple sum z_k R_x,k of its axial reactions. Five significant digits are printed.
TEST_F(BeamBrickConsoleTest, BodyLoadAtMacroNodesActsOverTheCantilever) {
  constexpr double L = 4.0, b = 0.3, h = 0.5, q = 2.0, V = L * b * h;
  const double z_of[8] = {h / 2, h / 2, -h / 2, -h / 2, h / 2, 0.0, -h / 2, 0.0};  // the clamp's nodes
  std::ostringstream cell;
  cell << "\nMACRO_JOINT COORDINATES";
  for (int k = 0; k < 8; ++k) {
    const int c = k % 4;
    const double x = c == 0 || c == 3 ? L : 0.0, y = c < 2 ? b / 2 : -b / 2, z = k < 4 ? h / 2 : -h / 2;
    cell << " " << k + 1 << " " << x << " " << y << " " << z;
  }
  cell << "\nSELECTION \"cell\" LIST 1 2 3 4 5 6 7 8 ;\nSELECTION_REAL \"q\" LIST 2 2 2 2 2 2 2 2 ;";
  const std::string load =
      "  LOAD BODY GROUP 1 MNODE_IDS \"cell\" MNODE_LOADS \"q\" MNODE_DOFS_MASK 4 MNODE_DIM1 9 MNODE_DIM2 3"
      " MNODE_DIM3 3";
  for (int nodes : {8, 12, 20}) {
    SCOPED_TRACE(nodes);
    ASSERT_EQ(run_job(beam_brick_cantilever(2, load, cell.str(), nodes).text), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    double sum[3] = {0, 0, 0}, couple = 0.0;
    for (int k = 1; k <= (nodes == 20 ? 8 : 4); ++k) {
      ASSERT_EQ(r.count(k), 1u) << out;
      for (int d = 0; d < 3; ++d) sum[d] += r.at(k)[d];
      couple += z_of[k - 1] * r.at(k)[0];
    }
    EXPECT_NEAR(sum[2], -q * V, 1e-4 * q * V) << out;
    EXPECT_NEAR(sum[0], 0.0, 1e-4 * q * V) << out;
    EXPECT_NEAR(sum[1], 0.0, 1e-4 * q * V) << out;
    EXPECT_NEAR(couple, q * V * L / 2.0, 1e-3 * q * V * L / 2.0) << out;
    EXPECT_EQ(msg.find("applied from"), std::string::npos) << msg;
  }
}

// A temperature rise dT = 20 (alpha 1e-5) lengthens the clamped cantilever of 20-node
// beam-bricks by alpha dT L = 8e-4 at the tip (nu 0: the clamp's hold on the lateral
// expansion leaves the axial strain alone; 1 %), without deflection and with a normal
// force at the free end under 1 % of E A alpha dT; linear and Newton-Raphson alike.
TEST_F(BeamBrickConsoleTest, TemperatureLengthensTheBeamBricks) {
  constexpr double L = 4.0, A = 0.15, E = 30000.0, strain = 1e-5 * 20.0;
  const int elements = 2, tip = 12 * elements + 1;
  for (const char* solution : {"SET LINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"}) {
    SCOPED_TRACE(solution);
    ASSERT_EQ(run_job(beam_brick_cantilever(elements, "  LOAD TEMPERATURE GROUP 1 VALUE 20", "", 20, solution).text),
              0)
        << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(u.count(tip + k), 1u) << out << msg;
      EXPECT_NEAR(u.at(tip + k)[0], strain * L, 0.01 * strain * L) << tip + k;
    }
    double w = 0.0;
    for (int k = 0; k < 8; ++k) w += u.at(tip + k)[2] / 8.0;
    EXPECT_NEAR(w, 0.0, 1e-3 * strain * L) << "no deflection";
    const auto forces = element_node_table(out, "M_N_Q_BEAM");
    ASSERT_EQ(forces.count({elements, 1}), 1u) << out;
    EXPECT_NEAR(forces.at({elements, 1})[0], 0.0, 0.01 * E * A * strain) << "no normal force at the tip";
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

// A couple of forces along x on the tip face of the nonlinear cantilever of eight 20-node
// beam-bricks (h 0.2, 1.6 % fibre strain): the consistent loads of the traction p z / (h/2)
// (corners +-p A / 36, top and bottom mid-sides +-p A / 9, A = b h), whose moment is
// M0 = p b h^2 / 6 = E I_n / L, applied in ten equal steps. The forces keep their
// direction, so about the turned tip they make M0 cos phi, and the beam bends into the
// arc of phi = M0 L cos(phi) / (E I_n) = cos phi: phi = 0.7390851. The tip face's top and
// bottom mid-side nodes give its rotation within 0.5 % (the brick section, the loaded end
// and the fibre strains), and its middle moves by u_x = L (sin(phi) / phi - 1),
// u_z = -L (1 - cos phi) / phi within 0.5 % of L. The stresses kept at the points turn
// with the section once per step: turned by the deformation of each step as well they
// would turn twice, and the tip would turn 2 % further.
TEST_F(BeamBrickConsoleTest, TipCoupleBendsTheNonlinearBeamBricksIntoAnArc) {
  constexpr double L = 4.0, b = 0.3, h = 0.2, E = 30000.0, A = b * h;
  constexpr int elements = 8, steps = 10, tip = 12 * elements + 1;
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), p = E * In / L * 6.0 / (b * h * h);
  double phi = 0.7;
  for (int i = 0; i < 50; ++i) phi -= (phi - std::cos(phi)) / (1.0 + std::sin(phi));
  std::string load = "  LOAD SIMPLE";
  for (int k = 0; k < 8; ++k) {
    const double share[8] = {1.0 / 36, 1.0 / 36, -1.0 / 36, -1.0 / 36, 1.0 / 9, 0.0, -1.0 / 9, 0.0};
    load += " NODE " + std::to_string(tip + k) + " DOF 1 VALUE " + zk_console_test::number(share[k] * p * A / steps);
  }
  const std::string text =
      in_steps(beam_brick_cantilever(elements, load, "", 20, kTightNewton, {}, "", "NONLINEAR", h).text, steps);
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(tip + 4), 1u) << out;
  ASSERT_EQ(u.count(tip + 6), 1u) << out;
  const std::vector<double>&top = u.at(tip + 4), &bottom = u.at(tip + 6);
  EXPECT_NEAR(std::atan2(top[0] - bottom[0], h + top[2] - bottom[2]), phi, 0.005 * phi);
  EXPECT_NEAR(0.5 * (top[0] + bottom[0]), L * (std::sin(phi) / phi - 1.0), 0.005 * L);
  EXPECT_NEAR(0.5 * (top[2] + bottom[2]), -L * (1.0 - std::cos(phi)) / phi, 0.005 * L);
}

// Elements input with their sections swapped (axis row 4: node j is old node 8 7 6 5 4 3 2
// 1 15 14 13 16 11 10 9 12 20 19 18 17) or turned by half a turn in the section (height
// row 3: each four turned by two) are renumbered back by SET_AXIS_REVERSED_T or
// SET_HEIGHT_REVERSED_T: the tables are those of the elements input in order. Both
// orders are their own inverses. Without the option the swapped elements have their
// section 1 at the root, where M_s changes sign with the turned frame.
TEST_F(BeamBrickConsoleTest, GivenAxisAndHeightRenumberTheElements) {
  ASSERT_EQ(run_job(beam_brick_cantilever(2).text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_FALSE(forces.empty()) << out;
  const std::vector<int> swapped = {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17};
  const std::vector<int> turned = {3, 4, 1, 2, 7, 8, 5, 6, 11, 12, 9, 10, 15, 16, 13, 14, 19, 20, 17, 18};
  struct Case {
    const std::vector<int>* order;
    const char* option;
  };
  for (const Case& c : {Case{&swapped, " SET_AXIS_REVERSED_T"}, Case{&turned, " SET_HEIGHT_REVERSED_T"}}) {
    SCOPED_TRACE(c.option);
    ASSERT_EQ(run_job(beam_brick_cantilever(2, "", "", 20, "SET LINEAR", *c.order, c.option).text), 0)
        << output << msg;
    EXPECT_EQ(zk_console_test::node_table(out, "DISPLACEMENTS"), u);
    EXPECT_EQ(element_node_table(out, "M_N_Q_BEAM"), forces);
  }
  ASSERT_EQ(run_job(beam_brick_cantilever(2, "", "", 20, "SET LINEAR", swapped).text), 0) << output << msg;
  const auto plain = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_EQ(plain.count({1, 1}), 1u) << out;
  EXPECT_GT(plain.at({1, 1})[4], 0.0) << "section 1 at the root, frame turned";
}

// Elements input in another order are found again from their coordinates or from the
// edge selections: the tables are those of the elements input in order, whose tip follows
// the beam (CantileverOfTwentyNodeBeamBricks). Orders (node j is old node order[j]):
// axis row 3, where the beam runs along the element's r edges, which DETECT_AXIS makes the
// axis by row 2 (the longest mean edge), and the reverse; axis row 4 (sections swapped),
// which the vector along +x undoes (row 4: it points from section 1 to 2); height row 4
// (a quarter turn), which DETECT_HEIGHT undoes by making the longer section side (h) the
// height; height row 3 (half a turn), which only the vector +z tells from the input order;
// axis row 3 again, which the edge selection of the corners 1 (y = +b/2, z = +h/2) undoes
// (its edge on the first face runs along r, from the far section to the near one: mode 2);
// axis row 3 and height row 2, which that top-front and the bottom-front (corners 4) edge
// selections undo. The mis-ordered elements without the options deflect far from the beam.
TEST_F(BeamBrickConsoleTest, DetectedAxisAndHeightRenumberTheElements) {
  constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 15000.0, P = 0.01;
  constexpr int elements = 4;
  ASSERT_EQ(run_job(beam_brick_cantilever(elements).text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_FALSE(forces.empty()) << out;
  const std::vector<int> axis_r = {1, 5, 6, 2, 4, 8, 7, 3, 17, 13, 18, 9, 20, 15, 19, 11, 12, 16, 14, 10};
  const std::vector<int> axis_s = {1, 4, 8, 5, 2, 3, 7, 6, 12, 20, 16, 17, 10, 19, 14, 18, 9, 11, 15, 13};
  const std::vector<int> swapped = {8, 7, 6, 5, 4, 3, 2, 1, 15, 14, 13, 16, 11, 10, 9, 12, 20, 19, 18, 17};
  const std::vector<int> quarter = {4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15, 20, 17, 18, 19};
  const std::vector<int> half = {3, 4, 1, 2, 7, 8, 5, 6, 11, 12, 9, 10, 15, 16, 13, 14, 19, 20, 17, 18};
  std::vector<int> axis_r_turned(20);
  for (int j = 0; j < 20; ++j) axis_r_turned[j] = axis_r[4 * (j / 4) + (j % 4 + 1) % 4];
  std::string fronts = "\nSELECTION \"top\" LIST", bottoms = "\nSELECTION \"bottom\" LIST";
  for (int i = 0; i <= elements; ++i) {
    fronts += " " + std::to_string(12 * i + 1);
    bottoms += " " + std::to_string(12 * i + 4);
  }
  struct Case {
    const std::vector<int>* order;
    const char* options;
    std::string selections;
  };
  const Case cases[] = {{&axis_r, " DETECT_AXIS", ""},
                        {&axis_s, " DETECT_AXIS", ""},
                        {&swapped, " DETECT_AXIS DETECT_AXIS_VECTOR 1 0 0", ""},
                        {&quarter, " DETECT_HEIGHT", ""},
                        {&half, " DETECT_HEIGHT DETECT_HEIGHT_VECTOR 0 0 1", ""},
                        {&axis_r, " R_EDGE_NODES_SELECTION \"top\"", fronts + " ;"},
                        {&axis_r_turned,
                         " R_EDGE_TOP_FRONT_NODES_SELECTION \"top\" R_EDGE_BOT_FRONT_NODES_SELECTION \"bottom\"",
                         fronts + " ;" + bottoms + " ;"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(run_job(beam_brick_cantilever(elements, "", c.selections, 20, "SET LINEAR", *c.order, c.options).text), 0)
        << output << msg;
    EXPECT_EQ(zk_console_test::node_table(out, "DISPLACEMENTS"), u);
    EXPECT_EQ(element_node_table(out, "M_N_Q_BEAM"), forces);
  }
  // The beam's tip deflection (as CantileverOfTwentyNodeBeamBricks, 2 %) and the mis-ordered
  // elements' without detection.
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  const double beam = P * L * L * L / (3.0 * E * In) + P * L / (G * b * h);
  auto tip = [&](const std::map<int, std::vector<double>>& d) {
    double w = 0.0;
    for (int k = 0; k < 8; ++k) w += d.at(12 * elements + 1 + k)[2] / 8.0;
    return w;
  };
  EXPECT_NEAR(tip(u), beam, 0.02 * beam);
  ASSERT_EQ(run_job(beam_brick_cantilever(elements, "", "", 20, "SET LINEAR", axis_r).text), 0) << output << msg;
  const auto plain = zk_console_test::node_table(out, "DISPLACEMENTS");
  for (int k = 0; k < 8; ++k) ASSERT_EQ(plain.count(12 * elements + 1 + k), 1u) << out;
  EXPECT_GT(std::fabs(tip(plain) - beam), 0.1 * beam) << "without detection the section runs along the beam";
}

// The cantilever of CantileverOfTwentyNodeBeamBricks input as 27-node bricks: each
// element also lists seven nodes of its own (ids 1001 on, at its face and body centres),
// which the preparation cuts away. The tables at the twenty nodes are those of the
// 20-node input, and the cut nodes are marked as dropped: an imperfection given at one of
// them is not reported, while the one at a kept node is.
TEST_F(BeamBrickConsoleTest, TwentySevenNodeInputIsCutToTwentyNodes) {
  constexpr int elements = 2;
  constexpr double L = 4.0, b = 0.3, h = 0.5;
  const std::string imperfections =
      "NODAL_IMPERFECTIONS INCREMENT NODE 1001 VALUES 0.0 0.0 0.01\n"
      "NODAL_IMPERFECTIONS INCREMENT NODE 9 VALUES 0.0 0.0 0.0\n"
      "OUTPUT LOCATION NODES DATA LIST \"IMPERFECTIONS\" END\n";
  auto with_imperfections = [&](std::string text) {
    return text.insert(text.find("SET LINEAR"), imperfections.substr(0, imperfections.find("OUTPUT"))) +
           imperfections.substr(imperfections.find("OUTPUT"));
  };
  const std::string twenty = beam_brick_cantilever(elements).text;
  ASSERT_EQ(run_job(twenty), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_EQ(u.size(), static_cast<size_t>(12 * elements + 8)) << out;
  ASSERT_FALSE(forces.empty()) << out;

  // The incidence line rebuilt with seven more nodes per element, and their joints.
  std::string text = twenty;
  const std::string head = "ELEMENT INCIDENCES NNODES 20";
  const size_t at = text.find(head), end = text.find('\n', at);
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream ids(text.substr(at + head.size(), end - at - head.size()));
  std::string line = "ELEMENT INCIDENCES NNODES 27", joints;
  for (int e = 1; e <= elements; ++e) {
    int id = 0;
    ids >> id;
    line += " " + std::to_string(id);
    for (int k = 0; k < 20; ++k) {
      ids >> id;
      line += " " + std::to_string(id);
    }
    const double x0 = L * (e - 1) / elements, x1 = L * e / elements, xm = 0.5 * (x0 + x1);
    const double centres[7][3] = {{x1, 0, 0},      {x0, 0, 0},       {xm, 0, h / 2}, {xm, -b / 2, 0},
                                  {xm, 0, -h / 2}, {xm, b / 2, 0},   {xm, 0, 0}};
    for (int k = 0; k < 7; ++k) {
      const int extra = 1000 + 7 * (e - 1) + k + 1;
      line += " " + std::to_string(extra);
      joints += " " + std::to_string(extra);
      for (double c : centres[k]) joints += " " + zk_console_test::number(c);
    }
  }
  ASSERT_TRUE(static_cast<bool>(ids)) << text.substr(at, end - at);
  text.replace(at, end - at, line);
  text.insert(text.find("\nELEMENT TYPE"), joints);
  ASSERT_EQ(run_job(with_imperfections(text)), 0) << output << msg;
  auto u27 = zk_console_test::node_table(out, "DISPLACEMENTS");
  for (int extra = 1001; extra <= 1000 + 7 * elements; ++extra) {
    // The model keeps the cut nodes (node 1001 moved by its imperfection).
    ASSERT_EQ(u27.count(extra), 1u) << extra;
    u27.erase(extra);
  }
  EXPECT_EQ(u27, u);
  EXPECT_EQ(element_node_table(out, "M_N_Q_BEAM"), forces);
  const auto reported = zk_console_test::node_table(out, "IMPERFECTIONS", 3);
  EXPECT_EQ(reported.count(9), 1u) << out;
  EXPECT_EQ(reported.count(1001), 0u) << out;
}

// Four threads print the same tables as one.
TEST_F(BeamBrickConsoleTest, ResultsDoNotDependOnTheThreadCount) {
  ASSERT_EQ(run_job(beam_brick_cantilever(4).text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_FALSE(forces.empty()) << out;
  std::string threaded;
  ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", "/num_threads=4", input.string()},
                                      &threaded),
            0)
      << threaded;
  const std::string out4 = job_file("job.out");
  EXPECT_EQ(zk_console_test::node_table(out4, "DISPLACEMENTS"), u);
  EXPECT_EQ(element_node_table(out4, "M_N_Q_BEAM"), forces);
}

// The section points of one element of L = 4 along x (b 0.3 along y, h 0.5 along z):
// each lies at the axial Gauss station x = 2 + 2 r and at its cell centre y = e b / 2,
// z = f h / 2 of the section (e, f the centres of equal cells in [-1, 1]). The points of
// the reference configuration, compared as a sorted list.
TEST_F(BeamBarConsoleTest, SectionPointsLieAtTheirCellCentres) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> stations;  // r
    int widths, heights;
  };
  const double g2 = 1.0 / std::sqrt(3.0), g3 = std::sqrt(0.6);
  const std::string request = "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"REFERENCE_IP_COORDINATES\" END\n";
  const Case cases[] = {
      {"beam-bar", cantilever(2, 1, 2, "CS_HEIGHT_EQN \"0.5\"", "LINEAR", "SET LINEAR", "", "", request), {g2, -g2},
       2, 2},
      // The eight-node brick has four tip nodes, 13 to 16: one carries the load.
      {"beam-brick", beam_brick_cantilever(1, "  LOAD SIMPLE NODE 13 DOF 3 VALUE -0.01", "", 8).text + request,
       {g3, 0.0, -g3}, 2, 8},
  };
  auto centres = [](int n) {
    std::vector<double> c;
    for (int k = 1; k <= n; ++k) c.push_back(-1.0 + (2.0 * k - 1.0) / n);
    return c;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run_job(c.text), 0) << output << msg;
    EXPECT_EQ(msg.find("unsupported calculate_integ_point_coords"), std::string::npos) << msg;
    std::vector<std::array<double, 3>> expected, got;
    for (double r : c.stations)
      for (double e : centres(c.widths))
        for (double f : centres(c.heights)) expected.push_back({2.0 + 2.0 * r, e * 0.15, f * 0.25});
    for (const auto& [key, values] : zk_console_test::request_table(out, "REFERENCE_IP_COORDINATES", 3, 3))
      got.push_back({values[0], values[1], values[2]});
    ASSERT_EQ(got.size(), expected.size()) << out;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    for (size_t k = 0; k < got.size(); ++k)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[k][i], expected[k][i], 1e-6) << "point " << k << " coordinate " << i;
  }
}

}  // namespace
