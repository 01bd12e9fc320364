// The springs of the basic element libraries through the console host, with the 1D
// elastic material as the spring law (stiffness E times the strain of the virtual bar
// from the node to the node plus the direction v, section A): a point spring has the
// stiffness E A / |v| along v; a line spring the same per node times half the line's
// length; a plane spring times the node's share of the patch area.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class SpringConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  // The displacements of the run, every node present.
  std::map<int, std::vector<double>> displacements(const std::string& text, int nodes) {
    EXPECT_EQ(run_job(text), 0) << output << msg;
    auto u = node_table(out, "DISPLACEMENTS", 2);
    for (int n = 1; n <= nodes; ++n) EXPECT_EQ(u.count(n), 1u) << "node " << n << "\n" << out;
    return u;
  }
  std::string out, msg;
};

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

std::string held(int node, std::initializer_list<int> dofs) {
  std::string s;
  for (int d : dofs) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

// ---- 2D line springs ----

struct LineSpring2DCase {
  const char* name;
  const char* space;      // TASK line
  const char* direction;  // geometry text
  double x2, y2;          // node 2 (node 1 at (x1, 0))
  double x1;
  int free_dof;           // the dof the springs act along; the other one is held
  double stiffness;       // per node
};

// E 1000, |v| 1, thickness 1: each node's spring has E x (integration weight 2 x det |v|/2
// x thickness) x L / 2 along v.
//   horizontal, L 2, GLOBAL (0, 1):                 1000 x 1 x 1 = 1000 along y;
//   vertical, L 2, LOCAL (0, 1) turned by 90 deg:   v' = (-1, 0), 1000 along x;
//   axisymmetric (1, 0)-(3, 0), GLOBAL (0, 1):      1000 x 2 pi x r 2 x 1 x L/2 1 = 4000 pi.
// A load of 1 at each node moves it by 1 / stiffness.
class LineSpring2DTest : public SpringConsoleTest, public ::testing::WithParamInterface<LineSpring2DCase> {};

TEST_P(LineSpring2DTest, EachNodeHasHalfTheLinesSpring) {
  const LineSpring2DCase& c = GetParam();
  const int held_dof = c.free_dof == 1 ? 2 : 1;
  const std::string text =
      std::string(c.space) +
      "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKLineSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" " +
      c.direction +
      " THICKNESS 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 " +
      number(c.x1) + " 0  2 " + number(c.x2) + " " + number(c.y2) +
      "\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "LOAD CASE 1 NAME \"push\"\n  SUPPORT SIMPLE" +
      held(1, {held_dof}) + held(2, {held_dof}) + "\n  LOAD SIMPLE NODE 1 DOF " + std::to_string(c.free_dof) +
      " VALUE 1 NODE 2 DOF " + std::to_string(c.free_dof) + " VALUE 1\n" + kStep;
  const auto u = displacements(text, 2);
  if (u.size() < 2) return;
  for (int n = 1; n <= 2; ++n)
    EXPECT_NEAR(u.at(n)[c.free_dof - 1], 1.0 / c.stiffness, 1e-4 / c.stiffness) << "node " << n << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineSpring2DTest,
    ::testing::Values(LineSpring2DCase{"HorizontalGlobal", "TASK DIMENSION 2\n", "DIRECTION 0 1 GLOBAL", 2, 0, 0, 2,
                                       1000.0},
                      LineSpring2DCase{"VerticalLocalTurnsWithTheLine", "TASK DIMENSION 2\n", "DIRECTION 0 1 LOCAL",
                                       0, 2, 0, 1, 1000.0},
                      LineSpring2DCase{"AxisymmetricCarriesTheCircumference", "TASK SPACE AXISYMMETRIC\n",
                                       "DIRECTION 0 1 GLOBAL", 3, 0, 1, 2, 4000.0 * M_PI}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a spring-supported bar ----

// A bar (0, 0)-(2, 0) with E A / L = 1000 x 0.01 / 2 = 5 whose end 1 rests on a point
// spring along x of E A / |v| = 1000 x 0.005 / 1 = 5: a pull of 1 at end 2 stretches the
// spring by 1/5 and the bar by 1/5, so u1 = 0.2 and u2 = 0.4.
TEST_F(SpringConsoleTest, BarOnASpringHasTheSeriesStiffness) {
  const std::string text =
      std::string("TASK DIMENSION 2\n") +
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR\n"
      "ELEMENT TYPE ID 2 NAME \"springs\" TYPE \"ZKSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
      "GEOMETRY ID 2 NAME \"spring\" TYPE \"Spring\" DIRECTION 1 0 AREA 0.005\n"
      "JOINT COORDINATES 1 0 0  2 2 0\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES NNODES 1 2 1\n"
      "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" +
      held(1, {2}) + held(2, {2}) + "\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n" + kStep;
  const auto u = displacements(text, 2);
  if (u.size() < 2) return;
  EXPECT_NEAR(u.at(1)[0], 0.2, 1e-5) << out;
  EXPECT_NEAR(u.at(2)[0], 0.4, 1e-5) << out;
}

// ---- 3D point springs ----

// Three point springs on node 1 along the orthonormal directions e1 = (1, 2, 2)/3,
// e2 = (2, 1, -2)/3, e3 = (2, -2, 1)/3, each v = 3 e (|v| = 3), areas 3, 6, 9: the
// stiffnesses E A / |v| are 1000, 2000, 3000 along their directions and nothing across.
// The force (1, 0, 0) moves the node by sum e_i (e_i . F) / k_i
//   = (1, 2, 2)/9000 + (2, 1, -2)/9000 + (2/3)(2, -2, 1)/9000 = (13, 5, 2)/27000.
TEST_F(SpringConsoleTest, SkewPointSpringsGiveTheProjectedStiffness) {
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"spring\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"springs\" TYPE \"ZKSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"a\" TYPE \"Spring\" DIRECTION 1 2 2 AREA 3\n"
      "GEOMETRY ID 2 NAME \"b\" TYPE \"Spring\" DIRECTION 2 1 -2 AREA 6\n"
      "GEOMETRY ID 3 NAME \"c\" TYPE \"Spring\" DIRECTION 2 -2 1 AREA 9\n"
      "JOINT COORDINATES 1 1 1 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 1 1 1\n"
      "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES NNODES 1 2 1\n"
      "ELEMENT GROUP ID 3 TYPE 1 MATERIAL 1 GEOMETRY 3\nELEMENT INCIDENCES NNODES 1 3 1\n"
      "LOAD CASE 1 NAME \"pull\"\n  LOAD SIMPLE NODE 1 DOF 1 VALUE 1\n";
  text += kStep;
  const auto u = displacements(text, 1);
  if (u.empty()) return;
  const double expected[3] = {13.0 / 27000, 5.0 / 27000, 2.0 / 27000};
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(1)[d], expected[d], 1e-4 * expected[d]) << "dof " << d + 1 << "\n" << out;
}

// ---- 3D line springs ----

struct LineSpring3DCase {
  const char* name;
  const char* direction;
  double end[3];  // node 2 (node 1 at the origin)
  int acting;     // the global dof the springs act along
};

// A line of length 4 (each node's share 2), |v| 1, area 1, E 1000: 2000 along the acting
// dof at each node, so a unit load there moves each node by 1/2000. Along global Y
// without a reference vector the line's axes are global Z, Y and -X: the LOCAL
// direction (1, 0, 0) acts along Z.
class LineSpring3DTest : public SpringConsoleTest, public ::testing::WithParamInterface<LineSpring3DCase> {};

TEST_P(LineSpring3DTest, EachNodeHasHalfTheLinesSpring) {
  const LineSpring3DCase& c = GetParam();
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKLineSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" " +
      std::string(c.direction) +
      " AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 0  2 " +
      number(c.end[0]) + " " + number(c.end[1]) + " " + number(c.end[2]) +
      "\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "LOAD CASE 1 NAME \"push\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 2; ++n)
    for (int d = 1; d <= 3; ++d)
      if (d != c.acting) text += held(n, {d});
  text += "\n  LOAD SIMPLE NODE 1 DOF " + std::to_string(c.acting) + " VALUE 1 NODE 2 DOF " +
          std::to_string(c.acting) + " VALUE 1\n" + kStep;
  const auto u = displacements(text, 2);
  if (u.size() < 2) return;
  for (int n = 1; n <= 2; ++n) EXPECT_NEAR(u.at(n)[c.acting - 1], 1.0 / 2000, 1e-4 / 2000) << "node " << n << "\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Lines, LineSpring3DTest,
                         ::testing::Values(LineSpring3DCase{"GlobalDirection", "DIRECTION 0 0 1 GLOBAL", {4, 0, 0}, 3},
                                           LineSpring3DCase{"LocalAlongYActsAlongZ", "DIRECTION 1 0 0 LOCAL",
                                                            {0, 4, 0}, 3},
                                           LineSpring3DCase{"LocalSecondAxisIsTheLine", "DIRECTION 0 1 0 LOCAL",
                                                            {0, 4, 0}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 3D plane springs ----

// A slab 2 x 3 (area 6) on a bedding of four-node plane springs: |v| 1, area 1, E 1000
// is a bedding modulus of 1000 per unit area. A load of 12 shared by the four nodes (3
// each, the nodes held in the slab's plane) settles the slab by 12 / (1000 x 6) = 0.002.
// The same patch stood upright in the x-z plane with the LOCAL direction (0, 0, 1)
// springs along its normal (-y); with GLOBAL (0, 0, 1) the flat slab settles along z.
struct PlaneSpringCase {
  const char* name;
  const char* direction;
  double corners[4][3];
  int acting;
};

class PlaneSpringTest : public SpringConsoleTest, public ::testing::WithParamInterface<PlaneSpringCase> {};

TEST_P(PlaneSpringTest, SlabSettlesByLoadOverBeddingTimesArea) {
  const PlaneSpringCase& c = GetParam();
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKPlaneSpringQuad4\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" " +
      std::string(c.direction) +
      " AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES";
  for (int n = 0; n < 4; ++n)
    text += " " + std::to_string(n + 1) + " " + number(c.corners[n][0]) + " " + number(c.corners[n][1]) + " " +
            number(c.corners[n][2]);
  text += "\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\nLOAD CASE 1 NAME \"slab\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 4; ++n)
    for (int d = 1; d <= 3; ++d)
      if (d != c.acting) text += held(n, {d});
  text += "\n  LOAD SIMPLE";
  for (int n = 1; n <= 4; ++n) text += " NODE " + std::to_string(n) + " DOF " + std::to_string(c.acting) + " VALUE -3";
  text += std::string("\n") + kStep;
  const auto u = displacements(text, 4);
  if (u.size() < 4) return;
  for (int n = 1; n <= 4; ++n)
    EXPECT_NEAR(std::fabs(u.at(n)[c.acting - 1]), 12.0 / (1000.0 * 6.0), 1e-4 * 0.002) << "node " << n << "\n" << out;
  // Under the load, not against it.
  EXPECT_LT(u.at(1)[c.acting - 1], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Slabs, PlaneSpringTest,
    ::testing::Values(PlaneSpringCase{"FlatGlobal", "DIRECTION 0 0 1 GLOBAL", {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, 3},
                      PlaneSpringCase{"FlatLocalAlongTheNormal", "DIRECTION 0 0 1 LOCAL",
                                      {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}}, 3},
                      PlaneSpringCase{"UprightLocalAlongTheNormal", "DIRECTION 0 0 1 LOCAL",
                                      {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The nodes' shares of a quadratic patch, seen in the reactions of a uniform settlement
// of 0.001 along the GLOBAL direction (0, 0, 1) with E 1000 and area 1 (1000 per unit
// area): a node with the share s of the patch area reacts with -1000 x s x 0.001 = -s.
//   triangle (0, 0), (3, 0), (0, 2), area 3: scheme 1 corners a/9 = 1/3, mid-sides
//   2a/9 = 2/3; scheme 2 corners 0, mid-sides a/3 = 1;
//   quadrilateral 2 x 3, area 6: scheme 1 corners a/16 = 0.375, mid-sides 3a/16 = 1.125;
//   scheme 2 corners -a/12 = -0.5 (the reaction pulls), mid-sides a/3 = 2.
struct ShareCase {
  const char* name;
  const char* type;
  int scheme;
  std::vector<std::array<double, 2>> nodes;
  std::vector<double> shares;
};

class PlaneSpringShareTest : public SpringConsoleTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(PlaneSpringShareTest, ReactionsOfASettlementAreTheNodesShares) {
  const ShareCase& c = GetParam();
  const int n = static_cast<int>(c.nodes.size());
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"" +
      std::string(c.type) +
      "\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" DIRECTION 0 0 1 GLOBAL AREA 1 SPRING_FORCE_DISTRIB_SCHEME " +
      std::to_string(c.scheme) +
      "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  for (int k = 0; k < n; ++k)
    text += " " + std::to_string(k + 1) + " " + number(c.nodes[k][0]) + " " + number(c.nodes[k][1]) + " 0";
  text += "\nELEMENT INCIDENCES NNODES " + std::to_string(n) + " 1";
  for (int k = 1; k <= n; ++k) text += " " + std::to_string(k);
  text += "\nLOAD CASE 1 NAME \"settle\"\n  SUPPORT SIMPLE";
  for (int k = 1; k <= n; ++k) text += held(k, {1, 2}) + " NODE " + std::to_string(k) + " DOF 3 VALUE -0.001";
  text +=
      "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 2);
  for (int k = 1; k <= n; ++k) {
    ASSERT_EQ(r.count(k), 1u) << "node " << k << "\n" << out;
    EXPECT_NEAR(r.at(k)[2], -c.shares[k - 1], 1e-5) << "node " << k << "\n" << out;
  }
}

const std::vector<std::array<double, 2>> kTriangle6 = {{0, 0}, {3, 0}, {0, 2}, {1.5, 0}, {1.5, 1}, {0, 1}};
const std::vector<std::array<double, 2>> kQuad8 = {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {1, 0}, {2, 1.5}, {1, 3}, {0, 1.5}};

INSTANTIATE_TEST_SUITE_P(
    Shares, PlaneSpringShareTest,
    ::testing::Values(
        ShareCase{"Triangle6Scheme1", "ZKPlaneSpringTriangle6", 1, kTriangle6,
                  {1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 2.0 / 3}},
        ShareCase{"Triangle6Scheme2", "ZKPlaneSpringTriangle6", 2, kTriangle6, {0, 0, 0, 1, 1, 1}},
        ShareCase{"Quad8Scheme1", "ZKPlaneSpringQuad8", 1, kQuad8,
                  {0.375, 0.375, 0.375, 0.375, 1.125, 1.125, 1.125, 1.125}},
        ShareCase{"Quad8Scheme2", "ZKPlaneSpringQuad8", 2, kQuad8, {-0.5, -0.5, -0.5, -0.5, 2, 2, 2, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A spring direction of length 0 gives the virtual bar a zero Jacobian: 311, and the run
// ends. (The patch is tilted: the negligible size is taken from the model's smallest
// extent, which a flat model does not have.)
TEST_F(SpringConsoleTest, ZeroDirectionReports311) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKPlaneSpringQuad4\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" DIRECTION 0 0 0 AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 0  2 1 0 1  3 1 1 1  4 0 1 0\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "LOAD CASE 1 NAME \"push\"\n  SUPPORT SIMPLE" +
      held(1, {1, 2, 3}) + held(2, {1, 2, 3}) + held(3, {1, 2, 3}) + held(4, {1, 2}) +
      "\n  LOAD SIMPLE NODE 4 DOF 3 VALUE -1\n" + kStep;
  EXPECT_EQ(run_job(text), 1) << output << msg;
  EXPECT_NE(msg.find("Negative or zero value of element Jacobian: 0, in element id: 1, group id: 1"), std::string::npos)
      << msg;
}

}  // namespace
