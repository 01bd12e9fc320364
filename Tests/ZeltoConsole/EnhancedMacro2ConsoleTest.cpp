// Generator inputs run through the console host: macro-elements over edge networks
// meshing curved regions, and macro-elements and joints deleted while others follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::printed_list;

class EnhancedMacro2ConsoleTest : public ConsoleJobTest {};

// The rows of the macro-element incidence table: id -> class name and the integers after
// it (group, shape, principal nodes).
std::map<int, std::pair<std::string, std::vector<int>>> incidence_rows(const std::string& out) {
  std::map<int, std::pair<std::string, std::vector<int>>> rows;
  const size_t at = out.find("Output data for request: MACRO_ELEMENT_INCIDENCES\n");
  if (at == std::string::npos) return rows;
  size_t line = out.find("\nUnits", at);
  if (line == std::string::npos) return rows;
  line = out.find('\n', line + 1);
  while (line != std::string::npos) {
    const size_t next = out.find('\n', line + 1);
    std::istringstream in(out.substr(line + 1, next == std::string::npos ? std::string::npos : next - line - 1));
    int id = 0;
    std::string name;
    if (!(in >> id >> name)) break;
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    rows[id] = {name, values};
    line = next;
  }
  return rows;
}

const char* const kWall =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";

// Three macro-elements whose principal nodes tell them apart (1 2 3 4, 2 3 4 1, 3 4 1 2);
// the first goes by MACRO_ELEMENT ... DELETE, the second by MACRO_DELETE after a fourth
// was created. The ones that stay keep their ids and their own data, and a deleted joint
// (6, which no macro-element uses) leaves the joint after it with its id and coordinates.
TEST_F(EnhancedMacro2ConsoleTest, DeletedMacroElementsLeaveTheOthersTheirIds) {
  const std::string input =
      std::string(kWall) +
      "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0 0 4 1 0 6 5 5 8 8 9\n"
      "MACRO_ELEMENT 1 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 2 3 4 QUAD GROUP 1\n"
      "MACRO_ELEMENT 2 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 2 3 4 1 QUAD GROUP 1\n"
      "MACRO_ELEMENT 3 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 3 4 1 2 QUAD GROUP 1\n"
      "MACRO_ELEMENT 1 DELETE\n"
      "MACRO_ELEMENT 4 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 4 1 2 3 QUAD GROUP 1\n"
      "MACRO_ELEMENT 5 GENERATE \"ZKIsoMacroElement<xxxx>\" NODES 1 3 2 4 QUAD GROUP 1\n"
      "MACRO_DELETE MACRO_ELEMENT 2\n"
      "MACRO_JOINT DELETE 6\n"
      "MACRO_JOINT COORDINATES 7 7 7\n"
      "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"MACRO_ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION MACRO_NODES DATA LIST \"MACRO_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(input), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  // Macro-element id -> group 1, shape 3 and its four principal nodes.
  const auto rows = incidence_rows(out);
  ASSERT_EQ(rows.size(), 3u) << out;
  const struct {
    int id;
    std::vector<int> values;
  } kept[] = {{3, {1, 3, 3, 4, 1, 2}}, {4, {1, 3, 4, 1, 2, 3}}, {5, {1, 3, 1, 3, 2, 4}}};
  for (const auto& k : kept) {
    ASSERT_EQ(rows.count(k.id), 1u) << "macro-element " << k.id << "\n" << out;
    EXPECT_EQ(rows.at(k.id).first, "ZKIsoMacroElement");
    EXPECT_EQ(rows.at(k.id).second, k.values) << "macro-element " << k.id;
  }
  const auto joints = node_table(out, "MACRO_NODAL_COORDINATES", 2);
  ASSERT_EQ(joints.size(), 6u) << out;
  EXPECT_EQ(joints.count(6), 0u);
  EXPECT_DOUBLE_EQ(joints.at(4)[0], 1.0);
  EXPECT_DOUBLE_EQ(joints.at(7)[1], 7.0);
  ASSERT_EQ(joints.count(8), 1u) << out;
  EXPECT_DOUBLE_EQ(joints.at(8)[0], 8.0);
  EXPECT_DOUBLE_EQ(joints.at(8)[1], 9.0);
}

// A quarter annulus of radii 1 and 2 over a network of three arcs: R-edge 1 the outer arc
// (joints 1-7), R-edge 2 the inner arc (11-17) and R-edge 3 an inner arc of radius 1.5
// (21-27), seven points each at 90, 75, ..., 0 degrees; the S-edges are the radial sides
// through the ends of all three (17 27 7 at 0 degrees, 11 21 1 at 90 degrees). Equal
// chords give every arc the p values -1, -2/3, ..., +1, so r = +1 - k/6 lies at 15 k
// degrees and the angle of a node is 45 (1 - r) degrees; the S-edges put the middle arc
// at s = 0. Twelve divisions in r and four in s: 13 x 5 = 65 nodes, row s = 1, 0.5, 0,
// -0.5, -1 on the radius 2, 1.75, 1.5, 1.25, 1 (the loftings between two arcs, as the
// corner terms cancel on arcs of the same angles). r has more points, so node j + 5 (i -
// 1) with i = 1..13 along r and j = 1..5 along s. Nodes at the arc points (odd i) are
// exact to the printed digits. Between them each coordinate (R cos, R sin of an angle
// linear in the parameter) is off at most R (1.5 h)(0.5 h)(0.5 h)(1.5 h) / 4! = 0.0234 R
// h^4 for the cubic through four points of steps h = pi/12, and R (0.5 h)(0.5 h)(1.5 h) /
// 3! = 0.0625 R h^3 for the parabola through three points in the two end intervals (i =
// 2, 12): with R = 2 and both coordinates, 3.2e-4 and 3.2e-3 in radius. The corner names
// of the outer arc's ends (list positions 1 and 7) give the list "ab" of the outer row.
TEST_F(EnhancedMacro2ConsoleTest, ArcNetworkPutsTheNodesOnTheArcs) {
  std::string joints = "MACRO_JOINT COORDINATES";
  const double pi = std::acos(-1.0);
  char text[160];
  for (int k = 0; k < 7; ++k) {
    const double a = pi / 2 - k * pi / 12;
    std::snprintf(text, sizeof text, " %d %.15g %.15g %d %.15g %.15g %d %.15g %.15g", k + 1, 2 * std::cos(a),
                  2 * std::sin(a), k + 11, std::cos(a), std::sin(a), k + 21, 1.5 * std::cos(a), 1.5 * std::sin(a));
    joints += text;
  }
  const std::string input =
      std::string(kWall) + joints +
      "\nMACRO_ELEMENT 1 GENERATE \"ZKEnhancedIsoMacroElement2\" NODES 1 2 3 4 5 6 7 11 12 13 14 15 16 17\n"
      "  21 22 23 24 25 26 27 17 27 7 11 21 1 QUAD NUMBER_OF_R_EDGE_POINTS 7 7 7 NUMBER_OF_S_EDGE_POINTS 3 3\n"
      "  SMOOTH_R CUBIC DIVISION 12 DIR 2 DIVISION 4 GROUP 1 NODEPROP \"a\" ID 1 NODEPROP \"b\" ID 7 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_ab\" END\n";
  ASSERT_EQ(run(input), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto xy = node_table(out, "CURRENT_NODAL_COORDINATES", 2);
  ASSERT_EQ(xy.size(), 65u) << out;
  const double h = pi / 12;
  const double cubic = std::sqrt(2.0) * 0.0234 * 2 * std::pow(h, 4), parabola = std::sqrt(2.0) * 0.0625 * 2 * std::pow(h, 3);
  std::vector<double> outer;
  for (int i = 1; i <= 13; ++i)
    for (int j = 1; j <= 5; ++j) {
      const int id = j + 5 * (i - 1);
      ASSERT_EQ(xy.count(id), 1u) << out;
      const auto& x = xy.at(id);
      const double tolerance = i % 2 == 1 ? 1e-7 : (i == 2 || i == 12) ? parabola : cubic;
      EXPECT_NEAR(std::hypot(x[0], x[1]), 2.0 - 0.25 * (j - 1), tolerance) << "node " << id;
      EXPECT_NEAR(std::atan2(x[1], x[0]), pi / 12 * (i - 1) / 2, tolerance) << "node " << id;
      // The radial sides are the axes.
      if (i == 1) EXPECT_EQ(x[1], 0.0) << "node " << id;
      if (i == 13) EXPECT_NEAR(x[0], 0.0, 1e-7) << "node " << id;
      if (j == 1) outer.push_back(id);
    }
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_AB"), outer) << out;
}

}  // namespace
