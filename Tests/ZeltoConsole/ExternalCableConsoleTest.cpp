// External prestressing cables through the console host, in 2D and 3D models: a straight
// cable jacked at one or both ends, a cable over one deviator against the capstan
// relation, the bounded slip iteration, and the load the prestress puts on the nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// (group, element, point or node) -> the values of the first table of a request.
std::map<std::vector<int>, std::vector<double>> element_table(const std::string& out, const std::string& request) {
  return zk_console_test::request_table(out, request, 3);
}

class ExternalCableConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

std::string num(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// A cable on the given nodes (x, y), every node held by supports, E = 1000, AREA 0.5;
// the prestress load goes to the cable's last element.
std::string cable_model(int dim, const std::vector<std::pair<double, double>>& nodes, const std::string& geometry,
                        const std::string& load, const std::string& set = "") {
  std::string z = dim == 3 ? " 0" : "";
  std::string text = "TASK DIMENSION " + std::to_string(dim) +
                     "\nMATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
                     "ELEMENT TYPE ID 1 NAME \"cable\" TYPE \"ZKExternalCable\" LINEAR\n"
                     "GEOMETRY ID 1 NAME \"cable\" TYPE \"Cable\" AREA 0.5 " +
                     geometry + "\nJOINT COORDINATES";
  for (size_t i = 0; i < nodes.size(); ++i)
    text += " " + std::to_string(i + 1) + " " + num(nodes[i].first) + " " + num(nodes[i].second) + z;
  text += "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2";
  for (size_t e = 1; e < nodes.size(); ++e)
    text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(e + 1);
  text += "\nLOAD CASE 1 NAME \"prestress\"\n  SUPPORT SIMPLE";
  for (size_t i = 1; i <= nodes.size(); ++i)
    for (int d = 1; d <= dim; ++d) text += " NODE " + std::to_string(i) + " DOF " + std::to_string(d) + " VALUE 0";
  text += "\n  LOAD PRESTRESSING GROUP 1 " + load + "\nSET LINEAR\n" + set +
          "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"
          "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"CABLE_FORCE\" END\n"
          "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"EXTERNAL_CABLE_SLIPS\" END\n";
  return text;
}

// One segment of length 2 between two anchors, prestress 10: the jacked end slips by
// d = sigma L / E = 10 x 2 / 1000 = 0.02 (half of it at each end when both are jacked,
// in opposite directions), and the cable force is A sigma = 5 whatever the ends.
TEST_F(ExternalCableConsoleTest, StraightCableTakesThePrestressAtItsJackedEnds) {
  struct Case {
    const char* name;
    const char* geometry;
    const char* load;
    double s1, s2;
  };
  const Case cases[] = {{"end jacked", "FIXED START", "END_NODE 10", 0.0, 0.02},
                        {"start jacked", "FIXED END", "START_NODE 10", -0.02, 0.0},
                        {"both jacked", "FIXED BOTH", "START_AND_END_NODE 10", -0.01, 0.01}};
  for (int dim : {2, 3})
    for (const Case& c : cases) {
      ASSERT_EQ(run_job(cable_model(dim, {{0.0, 0.0}, {2.0, 0.0}}, c.geometry, c.load)), 0)
          << c.name << "\n" << output << msg;
      const auto force = element_table(out, "CABLE_FORCE");
      ASSERT_EQ(force.count({1, 1, 1}), 1u) << c.name << "\n" << out;
      EXPECT_NEAR(force.at({1, 1, 1})[0], 5.0, 1e-6) << c.name << " " << dim << "D";
      const auto slips = element_table(out, "EXTERNAL_CABLE_SLIPS");
      ASSERT_EQ(slips.count({1, 1, 1}), 1u) << out;
      ASSERT_EQ(slips.count({1, 1, 2}), 1u) << out;
      EXPECT_NEAR(slips.at({1, 1, 1})[1], c.s1, 1e-9) << c.name << " " << dim << "D";
      EXPECT_NEAR(slips.at({1, 1, 2})[1], c.s2, 1e-9) << c.name << " " << dim << "D";
    }
}

// The cable of one segment (L = 2, A 0.5, E 1000, stiffness 250) beside a bar of the same
// nodes (A 1, stiffness 500), node 1 held, node 2 free along the segment, prestress 10
// jacked at the end, one linear step. The prestress enters the right-hand side as the
// load A sigma = 5 pulling the segment's two ends together, which bar and cable take by
// their stiffnesses: node 2 moves by -5 / 750 and the bar carries 500 / 750 of it; the
// cable slips to keep its force A sigma = 5.
TEST_F(ExternalCableConsoleTest, PrestressLoadsTheNodesOfTheJackedSegment) {
  for (int dim : {2, 3}) {
    SCOPED_TRACE(dim);
    const std::string z = dim == 3 ? " 0" : "";
    std::string text = "TASK DIMENSION " + std::to_string(dim) +
                       "\nMATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
                       "ELEMENT TYPE ID 1 NAME \"cable\" TYPE \"ZKExternalCable\" LINEAR\n"
                       "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
                       "GEOMETRY ID 1 NAME \"cable\" TYPE \"Cable\" AREA 0.5 FIXED START\n"
                       "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 1\n"
                       "JOINT COORDINATES 1 0 0" + z + "  2 2 0" + z +
                       "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
                       "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES NNODES 2 2 1 2\n"
                       "LOAD CASE 1 NAME \"prestress\"\n  SUPPORT SIMPLE";
    for (int d = 1; d <= dim; ++d) text += " NODE 1 DOF " + std::to_string(d) + " VALUE 0";
    for (int d = 2; d <= dim; ++d) text += " NODE 2 DOF " + std::to_string(d) + " VALUE 0";
    text += "\n  LOAD PRESTRESSING GROUP 1 END_NODE 10\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
            "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"CABLE_FORCE\" \"STRESS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], -5.0 / 750.0, 1e-7) << out;
    const auto force = element_table(out, "CABLE_FORCE");
    ASSERT_EQ(force.count({1, 1, 1}), 1u) << out;
    EXPECT_NEAR(force.at({1, 1, 1})[0], 5.0, 1e-6) << out;
    const auto stress = element_table(out, "STRESS");
    ASSERT_EQ(stress.count({2, 2, 1}), 1u) << out;
    EXPECT_NEAR(stress.at({2, 2, 1})[0], -500.0 * 5.0 / 750.0, 1e-6) << out;
  }
}

// A straight cable of two unit segments, the start anchored and the end jacked to 0,
// without friction, heated through its node temperatures 0, 20 and 40 (segment means 10
// and 30, alpha 1e-5): the cable slides until no segment carries a force, each segment
// lengthening by alpha T L, so the slips are 1e-4 at node 2 and 1e-4 + 3e-4 = 4e-4 at the
// jacked end, and the cable force is 0, each to the convergence of the slip iteration
// (within 0.2 % of the slips, and 0.1 % of the force E A alpha T = 0.15 it would carry held).
TEST_F(ExternalCableConsoleTest, HeatedCableSlidesFreeOfForce) {
  std::string text = cable_model(2, {{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}}, "FIXED START",
                                 "END_NODE 0\n  LOAD TEMPERATURE GROUP 1 NODE_ID 1 NODE_VALUE 0 NODE_ID 2 "
                                 "NODE_VALUE 20 NODE_ID 3 NODE_VALUE 40");
  text.replace(text.find("E 1000 MU 0"), 11, "E 1000 MU 0 ALPHA 1e-5");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto slips = element_table(out, "EXTERNAL_CABLE_SLIPS");
  ASSERT_EQ(slips.count({1, 1, 2}), 1u) << out;
  ASSERT_EQ(slips.count({1, 2, 2}), 1u) << out;
  EXPECT_NEAR(slips.at({1, 1, 2})[1], 1e-4, 2e-3 * 1e-4) << out;
  EXPECT_NEAR(slips.at({1, 2, 2})[1], 4e-4, 2e-3 * 4e-4) << out;
  const auto force = element_table(out, "CABLE_FORCE");
  ASSERT_EQ(force.count({1, 2, 1}), 1u) << out;
  EXPECT_NEAR(force.at({1, 2, 1})[0], 0.0, 1e-3 * 0.15) << out;
}

// Two segments of length 4 meeting at node 2 under the deviation angle alpha = 0.5, the
// start anchored, jacked at the end to A sigma = 5. Node 2 slides until the force behind
// the deviator is psi times the force in front of it (capstan relation, PERIMETER 1):
//   N1 = exp(-mu alpha) x 5 = exp(-0.1) x 5 = 4.5241871 for COEFFICIENT mu = 0.2,
//   N1 = 0.9 x 5 = 4.5 for COEFFICIENT -0.9 (the factor given directly).
// The deviator radius 1e-6 leaves the segment lengths at their chords. The 3D cable
// converges to SET DISPLACEMENT without the PRECISION factor, so it is set tighter.
TEST_F(ExternalCableConsoleTest, ForceBehindADeviatorFollowsTheCapstanRelation) {
  const double alpha = 0.5;
  const std::vector<std::pair<double, double>> nodes = {
      {0.0, 0.0}, {4.0, 0.0}, {4.0 + 4.0 * std::cos(alpha), 4.0 * std::sin(alpha)}};
  struct Case {
    const char* coefficient;
    double behind;
  };
  const Case cases[] = {{"0.2", 5.0 * std::exp(-0.2 * alpha)}, {"-0.9", 4.5}};
  for (int dim : {2, 3})
    for (const Case& c : cases) {
      const std::string geometry = std::string("COEFFICIENT ") + c.coefficient + " RADIUS 1e-6 FIXED START";
      const char* set = "SET ITERATION 100\nSET RELATIVE DISPLACEMENT ERROR 1e-9\n";
      ASSERT_EQ(run_job(cable_model(dim, nodes, geometry, "END_NODE 10", set)), 0) << output << msg;
      const auto force = element_table(out, "CABLE_FORCE");
      ASSERT_EQ(force.count({1, 1, 1}), 1u) << out;
      ASSERT_EQ(force.count({1, 2, 1}), 1u) << out;
      EXPECT_NEAR(force.at({1, 2, 1})[0], 5.0, 1e-5) << dim << "D mu " << c.coefficient;
      EXPECT_NEAR(force.at({1, 1, 1})[0], c.behind, 1e-5) << dim << "D mu " << c.coefficient;
      EXPECT_EQ(msg.find("slips"), std::string::npos) << msg;
    }
}

// An iteration limit of 0 solves nothing: warning 706 names the group, with pass 1 and
// the starting error 1e20.
TEST_F(ExternalCableConsoleTest, SlipIterationLimitIsReportedWithTheGroup) {
  const std::vector<std::pair<double, double>> nodes = {{0.0, 0.0}, {4.0, 0.0}, {8.0, 1.0}};
  ASSERT_EQ(run_job(cable_model(2, nodes, "FIXED START", "END_NODE 10", "SET ITERATION 0\n")), 0) << output << msg;
  EXPECT_NE(msg.find("Convergence criteria not satisfied at iteration     1, error      1e+20"), std::string::npos)
      << msg;
  EXPECT_NE(msg.find("(slips in group id: 1"), std::string::npos) << msg;
}

// Eight segments of length 1 turning by 0.15 at each of the seven deviators, COEFFICIENT
// 0.2 and CONSTANT 0.1 with RADIUS 0.01: from the jacked end (N8 = A sigma = 5) each
// deviator passes N_{k-1} = psi N_k - c with psi = exp(-0.2 x 0.15) and c = 0.1 x 0.01 x
// 0.15 = 1.5e-4. The forces are the same with one and with four threads.
TEST_F(ExternalCableConsoleTest, ChainOfDeviatorsIsTheSameOnAnyThreadCount) {
  std::vector<std::pair<double, double>> nodes = {{0.0, 0.0}};
  for (int k = 1; k <= 8; ++k)
    nodes.push_back({nodes.back().first + std::cos(0.15 * k), nodes.back().second + std::sin(0.15 * k)});
  const double psi = std::exp(-0.2 * 0.15), c = 1.5e-4;
  std::map<std::vector<int>, std::vector<double>> first;
  for (int threads : {1, 4}) {
    std::string text = cable_model(2, nodes, "COEFFICIENT 0.2 CONSTANT 0.1 RADIUS 0.01 FIXED START", "END_NODE 10",
                                   "SET ITERATION 1000\n");
    text = "NUM_THREADS " + std::to_string(threads) + "\n" + text;
    ASSERT_EQ(run_job(text), 0) << output << msg;
    EXPECT_EQ(msg.find("slips"), std::string::npos) << msg;
    const auto force = element_table(out, "CABLE_FORCE");
    double expected = 5.0;
    for (int k = 8; k >= 1; --k) {
      ASSERT_EQ(force.count({1, k, 1}), 1u) << out;
      EXPECT_NEAR(force.at({1, k, 1})[0], expected, 1e-5) << "segment " << k << ", " << threads << " threads";
      expected = psi * expected - c;
    }
    if (threads == 1)
      first = force;
    else
      EXPECT_EQ(force, first) << "the printed forces differ between 1 and 4 threads";
  }
}

// A 3D bar with the constant bond BOND_COHESION 5 (no slip function), its start held,
// pulled at its end by F = A sigma = 0.5 x 10 = 5: the bar slides over a = F / (tau0 p) =
// 1 next to its end, where s(x) = tau0 p (x - 1)^2 / (2 E A), and the end slips by
// F^2 / (2 E A tau0 p) = 25 / 5000 = 0.005 (E A = 500, p = 1; 20 segments of 0.1 carry
// the lumped bond exactly at the nodes).
TEST_F(ExternalCableConsoleTest, BarWithConstantBondIn3DSlidesOverTheLoadedLength) {
  std::vector<std::pair<double, double>> nodes;
  for (int i = 0; i <= 20; ++i) nodes.push_back({0.1 * i, 0.0});
  std::string text = cable_model(3, nodes, "BOND_COHESION 5 FIXED START", "END_NODE 10", "SET ITERATION 400\n");
  const std::string type = "TYPE \"ZKExternalCable\"", slips = "\"EXTERNAL_CABLE_SLIPS\"";
  text.replace(text.find(type), type.size(), "TYPE \"ZKBarWithBond\"");
  text.replace(text.find(slips), slips.size(), "\"BOND_SLIP\"");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto table = element_table(out, "BOND_SLIP");
  struct Point {
    int element, node;
    double x;
  };
  for (const Point& p : {Point{20, 2, 2.0}, Point{15, 1, 1.4}, Point{11, 2, 1.1}, Point{5, 1, 0.4}}) {
    ASSERT_EQ(table.count({1, p.element, p.node}), 1u) << out;
    const double exact = p.x > 1.0 ? 5.0 * (p.x - 1.0) * (p.x - 1.0) / 1000.0 : 0.0;
    EXPECT_NEAR(table.at({1, p.element, p.node})[1], exact, 1e-6) << "x = " << p.x;
  }
  EXPECT_EQ(msg.find("slips"), std::string::npos) << msg;
}

// A slip iteration that runs out keeps the step from converging: with SET ITERATION 3
// the deviator's slip (a pass reduces its error by about a half) never reaches the
// tolerance, so every equilibrium iteration reports warning 706 and the step ends with
// warning 701 although the held nodes leave no residual.
TEST_F(ExternalCableConsoleTest, UnconvergedSlipsKeepTheStepFromConverging) {
  const double alpha = 0.5;
  const std::vector<std::pair<double, double>> nodes = {
      {0.0, 0.0}, {4.0, 0.0}, {4.0 + 4.0 * std::cos(alpha), 4.0 * std::sin(alpha)}};
  std::string text = cable_model(2, nodes, "COEFFICIENT 0.2 RADIUS 1e-6 FIXED START", "END_NODE 10");
  const std::string linear = "SET LINEAR\n";
  text.replace(text.find(linear), linear.size(), "SET ITERATION 3\n");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_NE(msg.find("(slips in group id: 1"), std::string::npos) << msg;
  EXPECT_NE(msg.find("Warning: Convergence criteria not satisfied."), std::string::npos) << msg;
}

}  // namespace
