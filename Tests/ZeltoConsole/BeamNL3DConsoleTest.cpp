// The nonlinear 3D beam on circumferential nodes through the console host: a tip-loaded
// cantilever against beam theory (tip deflection and the section forces at the root),
// the beam nodes that the element type makes for 12-node elements, and two halves of
// the cantilever joined at coincident beam ends by BEAM_NL_CONNECTION.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class BeamNL3DConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  // The same with the wide real columns (twelve digits) in the tables.
  int run_wide(const std::string& text) {
    std::ofstream(input) << text;
    const int status =
        zk::platform::run_program(zk_console_test::console(), {"/silent", "/extend_real_output_width", input.string()},
                                  &output);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// L = 4 along x in n elements, section b 0.3 (y, the width) x h 0.5 (z, the height) in
// two width cells and eight height cells, two Gauss points along the axis, E 30000,
// nu 0.25 (G 12000), clamped at the root beam node, tip load P = 0.01 along z on the tip
// beam node. Station i (x = i L / n) has the corners 20 i + 1 .. + 4 at (y, z) =
// (+b/2, +h/2), (-b/2, +h/2), (-b/2, -h/2), (+b/2, -h/2) and the beam node 20 i + 5; the
// middle of element i + 1 has 20 i + 11 .. + 14 and 20 i + 15. Element e: far corners,
// near corners, middle corners, then (with beam_nodes) far, near and middle beam node.
constexpr double L = 4.0, b = 0.3, h = 0.5, E = 30000.0, G = 12000.0, P = 0.01;

struct Mesh {
  int elements = 4;
  bool beam_nodes = true;       // 15-node elements; else 12 and the type adds the beam nodes
  int split = 0;                // > 0: station split is doubled (ids + 1000, x shifted by gap)
  double gap = 0.0;
  std::string connection;       // a load-case item joining the halves
  std::string linearity = "LINEAR";
  std::string solution = "SET LINEAR";
  int root = 5, tip = 85;       // the clamped and the loaded beam node
  std::string load;             // replaces the tip load when given
  std::string material;         // added to the material
  std::string supports;         // added to the clamp
  std::string output;           // further output requests
};

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

std::string cantilever(const Mesh& m) {
  const double corner[4][2] = {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
  std::string joints = "JOINT COORDINATES";
  auto node = [&](int id, double x, double y, double z) {
    joints += " " + std::to_string(id) + " " + number(x) + " " + number(y) + " " + number(z);
  };
  auto station = [&](int base, double x, bool with_beam_node) {
    for (int c = 0; c < 4; ++c) node(base + 1 + c, x, corner[c][0], corner[c][1]);
    if (with_beam_node) node(base + 5, x, 0.0, 0.0);
  };
  for (int i = 0; i <= m.elements; ++i) {
    const double x = L * i / m.elements;
    station(20 * i, x, m.beam_nodes);
    if (i == m.split && m.split > 0) station(1000 + 20 * i, x + m.gap, true);
    if (i < m.elements) station(20 * i + 10, x + 0.5 * L / m.elements, m.beam_nodes);
  }
  std::string incidences = "ELEMENT INCIDENCES NNODES " + std::string(m.beam_nodes ? "15" : "12");
  for (int e = 1; e <= m.elements; ++e) {
    const int near = 20 * (e - 1) + (m.split > 0 && e - 1 == m.split ? 1000 : 0), far = 20 * e, mid = 20 * (e - 1) + 10;
    incidences += " " + std::to_string(e);
    for (int base : {far, near, mid})
      for (int c = 1; c <= 4; ++c) incidences += " " + std::to_string(base + c);
    if (m.beam_nodes)
      for (int base : {far, near, mid}) incidences += " " + std::to_string(base + 5);
  }
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n" + joints +
      "\nELEMENT TYPE ID 1 NAME \"BEAMS\" PREPARE_CALCULATION TYPE \"ZKBeamNL\" " + m.linearity +
      "\nGEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 8 VALUES 1 1 1 1 1 1 1 1 "
      "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 ;\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25" + m.material + "\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n" +
      incidences + "\n";
  // The 12-node elements get their beam nodes once they are all in.
  if (!m.beam_nodes) text += "ELEMENT TYPE ID 1 PREPARE_CALCULATION\n";
  text += "LOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) text += " NODE " + std::to_string(m.root) + " DOF " + std::to_string(d) + " VALUE 0";
  text += m.supports;
  if (m.load.empty())
    text += "\n  LOAD SIMPLE NODE " + std::to_string(m.tip) + " DOF 3 VALUE 0.01\n";
  else
    text += "\n  " + m.load + "\n";
  if (!m.connection.empty()) text += "  " + m.connection + "\n";
  text += m.solution +
          "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
          "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_BEAM\" END\n"
          "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n" + m.output;
  return text;
}

// Rows of an "ELEMENT_NODES" table of group 1: (element, node) and the values.
std::map<std::vector<int>, std::vector<double>> element_node_table(const std::string& out, const std::string& name) {
  std::map<std::vector<int>, std::vector<double>> rows;
  for (auto& [key, values] : zk_console_test::request_table(out, name, 3)) rows[{key[1], key[2]}] = values;
  return rows;
}

// Beam theory for the section integrated at its cell centres: I_n = (b h^3 / 12)(1 - 1/n^2)
// for n = 8 equal height cells, and the plane rigid section carries a constant shear
// strain (shear area b h, no coefficient): w = P L^3 / (3 E I_n) + P L / (G A), the
// rotation theta_y = -P L^2 / (2 E I_n). The quadratic beam with two Gauss points carries
// the linear moment and the constant shear of each element exactly: 0.5 %.
double tip_deflection() {
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0);
  return P * L * L * L / (3.0 * E * In) + P * L / (G * b * h);
}

TEST_F(BeamNL3DConsoleTest, CantileverUnderATipLoad) {
  ASSERT_EQ(run_job(cantilever(Mesh{})), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(85), 1u) << out << msg;
  ASSERT_GE(u.at(85).size(), 6u) << out;
  const double w = tip_deflection();
  EXPECT_NEAR(u.at(85)[2], w, 0.005 * w);
  EXPECT_NEAR(u.at(85)[1], 0.0, 1e-6 * w) << "no deflection across the width";
  EXPECT_NEAR(u.at(85)[0], 0.0, 1e-6 * w) << "no axial displacement";
  const double In = b * h * h * h / 12.0 * (1.0 - 1.0 / 64.0), theta = P * L * L / (2.0 * E * In);
  EXPECT_NEAR(u.at(85)[4], -theta, 0.005 * theta);
  // Half way along (beam node 45 at x = 2): P (L/2)^2 (3 L - L/2) / (6 E I_n) + P (L/2) / (G A).
  ASSERT_EQ(u.count(45), 1u) << out;
  const double half = P * 4.0 * (12.0 - 2.0) / (6.0 * E * In) + P * 2.0 / (G * b * h);
  EXPECT_NEAR(u.at(45)[2], half, 0.005 * half);

  // The clamp carries the load and its moment: R_z = -P, M_y = P L.
  const auto r = zk_console_test::node_table(out, "REACTIONS");
  ASSERT_EQ(r.count(5), 1u) << out;
  ASSERT_GE(r.at(5).size(), 6u) << out;
  EXPECT_NEAR(r.at(5)[2], -P, 1e-6);
  EXPECT_NEAR(std::fabs(r.at(5)[4]), P * L, 1e-5);

  // Section forces (N, V_y, V_z, M_x, M_y, M_z) at the root section of element 1 (its
  // near section: nodes 5-8 and beam node 14): V_z = P and M_y = -P L (the top fibres in
  // compression), the rest 0. The lumped weights of the quadratic functions at the two
  // Gauss points give an end section the end value of a linear resultant exactly; 0.5 %
  // of P and of P L. Every node of the section carries the same values.
  const auto forces = element_node_table(out, "M_N_Q_BEAM");
  ASSERT_EQ(forces.count({1, 14}), 1u) << out;
  const std::vector<double>& root = forces.at({1, 14});
  ASSERT_GE(root.size(), 6u);
  const double expected[6] = {0.0, 0.0, P, 0.0, -P * L, 0.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(root[i], expected[i], i < 3 ? 0.005 * P : 0.005 * P * L) << i;
  for (int node : {5, 6, 7, 8}) {
    ASSERT_EQ(forces.count({1, node}), 1u) << out;
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(forces.at({1, node})[i], root[i], 1e-9) << node;
  }
  // The middle section of element 1 (x = 0.5): M_y = -P (L - 0.5).
  ASSERT_EQ(forces.count({1, 15}), 1u) << out;
  EXPECT_NEAR(forces.at({1, 15})[4], -P * (L - 0.5), 0.005 * P * L);
  EXPECT_EQ(msg.find("Loss of at least"), std::string::npos) << msg;
}

// A tip torque T = 0.01 about the axis, alone and with a tip force F = (N, P_y, P_z) on the
// linear beam. The plane rigid section twists by theta = T L / (G J) with J the polar
// moment of the cell centres, sum (y^2 + z^2) dA = b h (h^2 (1 - 1/64) + b^2 (1 - 1/4)) / 12
// for eight height and two width cells, exact for the linear twist of the quadratic beam
// (1e-9). The clamp takes back -F and the moment -(T e_x + L e_x x F) = (-T, L P_z, -L P_y):
// the linear beam's internal forces are K u, so the reactions balance the loads to
// round-off, 1e-9 of the largest load term (the wide tables print twelve digits). The root
// section carries M_x = T (the section forces print fewer digits: 1e-6).
TEST_F(BeamNL3DConsoleTest, TipTorqueTwistsByTLOverGJAndTheClampBalancesIt) {
  constexpr double T = 0.01;
  const double J = b * h * (h * h * (1.0 - 1.0 / 64.0) + b * b * 0.75) / 12.0, theta = T * L / (G * J);
  struct Case {
    const char* name;
    double N, Py, Pz;
  };
  const Case cases[] = {{"torque", 0.0, 0.0, 0.0}, {"torque and tip force", 0.2, 0.005, -0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh m;
    m.load = "LOAD SIMPLE NODE 85 DOF 4 VALUE " + number(T);
    const double F[3] = {c.N, c.Py, c.Pz};
    for (int d = 0; d < 3; ++d)
      if (F[d] != 0.0) m.load += " NODE 85 DOF " + std::to_string(d + 1) + " VALUE " + number(F[d]);
    ASSERT_EQ(run_wide(cantilever(m)), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(85), 1u) << out << msg;
    ASSERT_GE(u.at(85).size(), 6u) << out;
    EXPECT_NEAR(u.at(85)[3], theta, 1e-9 * theta);
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(5), 1u) << out;
    ASSERT_GE(r.at(5).size(), 6u) << out;
    const double expected[6] = {-c.N, -c.Py, -c.Pz, -T, L * c.Pz, -L * c.Py};
    double scale = 0.0;
    for (double v : expected) scale = std::max(scale, std::fabs(v));
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(r.at(5)[static_cast<size_t>(i)], expected[i], 1e-9 * scale) << i;
    const auto forces = element_node_table(out, "M_N_Q_BEAM");
    ASSERT_EQ(forces.count({1, 14}), 1u) << out;
    EXPECT_NEAR(forces.at({1, 14})[3], T, 1e-6 * T);
  }
}

// The geometrically nonlinear beam under the same small load, solved by Newton-Raphson:
// a rotation of about 1e-3 changes the deflection by terms of its square, so the result
// is the linear one within 0.5 %.
TEST_F(BeamNL3DConsoleTest, NonlinearBeamUnderSmallLoadIsTheLinearOne) {
  Mesh m;
  m.linearity = "NONLINEAR";
  m.solution = "SET NEWTON-RAPHSON FULL_NR ITERATION 20";
  ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(85), 1u) << out << msg;
  const double w = tip_deflection();
  EXPECT_NEAR(u.at(85)[2], w, 0.005 * w);
  EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
}

// The LINEAR beam of the cantilever pulled by N = 100 along x (a strain of 2.2 %) and
// pushed by P along z at its tip in two equal linear steps: the first moves the tip by
// N L / (E A) along x and by the deflection of beam theory along z (0.5 %), the second by
// as much again, being worked out on the input beam and not on the one the first step
// left stretched and bent. Twelve digits are printed.
TEST_F(BeamNL3DConsoleTest, TwoLinearStepsAddUpOnTheInputBeam) {
  const double N = 100.0, u1 = N * L / (E * b * h), w1 = tip_deflection();
  Mesh m;
  m.load = "LOAD SIMPLE NODE 85 DOF 1 VALUE 100 NODE 85 DOF 3 VALUE 0.01";
  m.output = "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\nOUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_wide(cantilever(m)), 0) << output << msg;
  const auto steps = zk_console_test::request_tables(out, "DISPLACEMENTS", 1);
  ASSERT_EQ(steps.size(), 2u) << out;
  ASSERT_EQ(steps[0].count({85}), 1u) << out;
  EXPECT_NEAR(steps[0].at({85})[0], u1, 1e-9 * u1);
  EXPECT_NEAR(steps[0].at({85})[2], w1, 0.005 * w1);
  ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_doubled(steps[0], steps[1], 1e-9 * u1));
}

// Elements input on their twelve circumferential nodes get their beam nodes from the
// element type: one new node per section at its centroid, shared by neighbours, with the
// model's next generated ids (1000001 on), in element order and, per element, far, near
// and middle section: element 1 makes 1000001 (x = 1), 1000002 (the root) and 1000003,
// element 2 1000004 (x = 2) and 1000005 and finds 1000001 again, ..., element 4 makes
// 1000008 (the tip) and 1000009. Clamped at 1000002 and loaded at 1000008 the cantilever
// is the one of the 15-node input; a node made twice for a shared section would leave the
// beam in pieces.
TEST_F(BeamNL3DConsoleTest, TwelveNodeElementsGetTheirBeamNodes) {
  ASSERT_EQ(run_job(cantilever(Mesh{})), 0) << output << msg;
  const auto given = zk_console_test::node_table(out, "DISPLACEMENTS");
  Mesh m;
  m.beam_nodes = false;
  m.root = 1000002;
  m.tip = 1000008;
  ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
  const auto made = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(made.count(1000008), 1u) << out << msg;
  ASSERT_EQ(given.count(85), 1u);
  for (int d = 0; d < 6; ++d) EXPECT_NEAR(made.at(1000008)[d], given.at(85)[d], 1e-9) << d;
  ASSERT_EQ(made.count(1000004), 1u) << out;
  ASSERT_EQ(given.count(45), 1u);
  EXPECT_NEAR(made.at(1000004)[2], given.at(45)[2], 1e-9) << "x = 2";
}

// The cantilever in two halves whose beam ends at x = 2 are separate nodes (45 and 1045,
// the second 1e-4 further along x): BEAM_NL_CONNECTION with a tolerance of 1e-3 merges
// them and the tip deflects as the whole cantilever (the gap changes the length by
// 1e-4 / 4: 0.5 %); with a tolerance below the gap the tip half is left free and the
// solution fails.
TEST_F(BeamNL3DConsoleTest, ConnectionJoinsCoincidentBeamEnds) {
  Mesh m;
  m.split = 2;
  m.gap = 1e-4;
  m.connection = "BEAM_NL_CONNECTION MAX_COORDS_TOL 1e-3";
  ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(85), 1u) << out << msg;
  const double w = tip_deflection();
  EXPECT_NEAR(u.at(85)[2], w, 0.005 * w);
  m.connection = "BEAM_NL_CONNECTION MAX_COORDS_TOL 1e-5";
  run_job(cantilever(m));
  const auto loose = zk_console_test::node_table(out, "DISPLACEMENTS");
  EXPECT_TRUE(loose.count(85) == 0 || !(std::fabs(loose.at(85)[2] - w) < 0.005 * w)) << out;
}

// A temperature rise dT = 20 with alpha 1e-5 lengthens the free cantilever by
// alpha dT L = 8e-4 without deflection (linear and Newton-Raphson alike); held axially
// at the tip as well, it carries N = -E A alpha dT = -0.9 (A = b h = 0.15), which the
// clamp takes back, and the section forces hold N = -0.9 and no moment. The point
// stresses carried to the element nodes: sigma_x = -E alpha dT = -6 held, 0 free, at all
// fifteen nodes of every element.
TEST_F(BeamNL3DConsoleTest, TemperatureLengthensOrCompressesTheBeam) {
  struct Case {
    const char* solution;
    bool held;
  };
  const Case cases[] = {{"SET LINEAR", false}, {"SET NEWTON-RAPHSON FULL_NR ITERATION 20", false},
                        {"SET LINEAR", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solution) + (c.held ? " held" : " free"));
    Mesh m;
    m.elements = 2;
    m.tip = 45;
    m.solution = c.solution;
    m.load = "LOAD TEMPERATURE GROUP 1 VALUE 20";
    m.material = " ALPHA 1e-5";
    if (c.held) m.supports = " NODE 45 DOF 1 VALUE 0";
    m.output = "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n";
    ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(45), 1u) << out << msg;
    EXPECT_NEAR(u.at(45)[0], c.held ? 0.0 : 8e-4, 1e-9);
    EXPECT_NEAR(u.at(45)[2], 0.0, 1e-9);
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(5), 1u) << out;
    EXPECT_NEAR(r.at(5)[0], c.held ? 0.9 : 0.0, 1e-6);
    const auto forces = element_node_table(out, "M_N_Q_BEAM");
    ASSERT_EQ(forces.count({1, 14}), 1u) << out;
    EXPECT_NEAR(forces.at({1, 14})[0], c.held ? -0.9 : 0.0, 1e-6);
    EXPECT_NEAR(forces.at({1, 14})[4], 0.0, 1e-6);
    const auto stress = element_node_table(out, "STRESS");
    ASSERT_EQ(stress.size(), 2u * 15u) << out;
    for (const auto& [key, values] : stress) {
      ASSERT_FALSE(values.empty()) << key[0] << " " << key[1];
      EXPECT_NEAR(values[0], c.held ? -6.0 : 0.0, 1e-6) << key[0] << " " << key[1];
    }
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

// A temperature that varies linearly over the height, T = 20 at the upper corners
// (z = +h/2) and 0 at the lower ones, gives the free cantilever the thermal curvature
// kappa = alpha dT / h = 4e-4 and the mean strain alpha 10 = 1e-4: the tip moves by
// alpha 10 L = 4e-4 along the axis and by -kappa L^2 / 2 = -3.2e-3 along z (the warmer top
// lengthens), and turns by theta_y = kappa L = 1.6e-3. The strain is linear over the
// section, so the plane sections take it whole and no stress is left at any node.
TEST_F(BeamNL3DConsoleTest, TemperatureVaryingOverTheHeightBendsTheFreeBeam) {
  Mesh m;
  m.elements = 2;
  m.tip = 45;
  m.load = "LOAD TEMPERATURE GROUP 1";
  // Corners 1 and 2 of every station are the upper ones.
  for (int i = 0; i <= 2; ++i)
    for (int base : {20 * i, 20 * i + 10}) {
      if (base > 40) continue;
      for (int c = 1; c <= 2; ++c) m.load += " NODE_ID " + std::to_string(base + c) + " NODE_VALUE 20";
    }
  m.material = " ALPHA 1e-5";
  m.output = "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n";
  ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
  ASSERT_EQ(u.count(45), 1u) << out << msg;
  const double kappa = 1e-5 * 20.0 / h;
  EXPECT_NEAR(u.at(45)[0], 1e-5 * 10.0 * L, 1e-9);
  EXPECT_NEAR(u.at(45)[2], -kappa * L * L / 2.0, 1e-8);
  EXPECT_NEAR(std::fabs(u.at(45)[4]), kappa * L, 1e-8);
  const auto r = zk_console_test::node_table(out, "REACTIONS");
  ASSERT_EQ(r.count(5), 1u) << out;
  for (double v : r.at(5)) EXPECT_NEAR(v, 0.0, 1e-9);
  const auto stress = element_node_table(out, "STRESS");
  ASSERT_EQ(stress.size(), 2u * 15u) << out;
  for (const auto& [key, values] : stress) {
    ASSERT_FALSE(values.empty()) << key[0] << " " << key[1];
    EXPECT_NEAR(values[0], 0.0, 1e-6) << key[0] << " " << key[1];
  }
}

// Clamped at both beam ends (all six dofs), the beam cannot take its initial strain e0
// and carries N = -E A e0 whatever its linearity (A = b h = 0.15): the root clamp pushes
// back with +E A e0, the tip clamp with -E A e0, and no other reaction arises. An initial
// strain X 3e-4 gives E A e0 = 1.35, a temperature rise of 20 with alpha 1e-5 the strain
// 2e-4 and 0.9. The wide tables give the reactions to 1e-6 of E A e0.
TEST_F(BeamNL3DConsoleTest, BeamClampedAtBothEndsCarriesItsInitialStrain) {
  struct Case {
    const char* load;
    double e0;
    const char* linearity;
    const char* solution;
  };
  const Case cases[] = {
      {"LOAD INITIAL STRAIN GROUP 1 X 3e-4", 3e-4, "LINEAR", "SET LINEAR"},
      {"LOAD INITIAL STRAIN GROUP 1 X 3e-4", 3e-4, "NONLINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
      {"LOAD TEMPERATURE GROUP 1 VALUE 20", 2e-4, "NONLINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.load) + " " + c.linearity);
    Mesh m;
    m.elements = 2;
    m.tip = 45;
    m.linearity = c.linearity;
    m.solution = c.solution;
    m.load = c.load;
    m.material = " ALPHA 1e-5";
    for (int d = 1; d <= 6; ++d) m.supports += " NODE 45 DOF " + std::to_string(d) + " VALUE 0";
    ASSERT_EQ(run_wide(cantilever(m)), 0) << output << msg;
    const double N = E * b * h * c.e0;
    const auto r = zk_console_test::node_table(out, "REACTIONS");
    ASSERT_EQ(r.count(5), 1u) << out << msg;
    ASSERT_EQ(r.count(45), 1u) << out;
    ASSERT_GE(r.at(5).size(), 6u) << out;
    ASSERT_GE(r.at(45).size(), 6u) << out;
    EXPECT_NEAR(r.at(5)[0], N, 1e-6 * N);
    EXPECT_NEAR(r.at(45)[0], -N, 1e-6 * N);
    for (int i = 1; i < 6; ++i) {
      EXPECT_NEAR(r.at(5)[i], 0.0, 1e-6 * N) << i;
      EXPECT_NEAR(r.at(45)[i], 0.0, 1e-6 * N) << i;
    }
    EXPECT_EQ(msg.find("Convergence criteria not satisfied"), std::string::npos) << msg;
  }
}

// Four threads print the same tables as one (the geometrically nonlinear cantilever).
TEST_F(BeamNL3DConsoleTest, ResultsDoNotDependOnTheThreadCount) {
  Mesh m;
  m.linearity = "NONLINEAR";
  m.solution = "SET NEWTON-RAPHSON FULL_NR ITERATION 20";
  ASSERT_EQ(run_job(cantilever(m)), 0) << output << msg;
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

}  // namespace
