// Embedded reinforcement bars through the console host: a straight bar in a 3 x 3 x 3
// brick mesh is cut at every element face it crosses, its nodes are tied to the bricks
// around them, and the step adds the ties' load case; reinforcement that found no host
// is reported and dropped at the step.
//
// Mesh: node 1 + i + 4 j + 16 k at (i, j, k), i, j, k = 0..3; brick 1 + a + 3 b + 9 c
// with nodes 1-4 on its upper face from (+, +) turning counter-clockwise seen from above
// and 5-8 below them. The bar runs from A = (0.25, 0.4, 0.5) to B = (2.75, 2.6, 2.5),
// d = B - A = (2.5, 2.2, 2.0), and meets the planes z = 1, y = 1, x = 1, x = 2, y = 2,
// z = 2 at t = 0.5/2, 0.6/2.2, 0.75/2.5, 1.75/2.5, 1.6/2.2, 1.5/2 (in this order), so
// its nodes lie at A + t d for t = 0, 1/4, 3/11, 3/10, 7/10, 8/11, 3/4, 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::printed_ids;
using zk_console_test::node_table;

class ReinforcementConsoleTest : public ConsoleJobTest {};

// The text of one request's table.
std::string request_text(const std::string& out, const std::string& request) {
  const size_t at = out.find("Output data for request: " + request + "\n");
  if (at == std::string::npos) return {};
  const size_t next = out.find("Output data for request: ", at + 1);
  return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

constexpr double kA[3] = {0.25, 0.4, 0.5};
constexpr double kD[3] = {2.5, 2.2, 2.0};

int node_id(int i, int j, int k) { return 1 + i + 4 * j + 16 * k; }

// The brick mesh (group 1) and the truss group 2 that receives the bar elements.
std::string mesh_text() {
  std::ostringstream t;
  t << "TASK DIMENSION 3\n"
       "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
       "MATERIAL ID 2 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 200000 MU 0\n"
       "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       "ELEMENT TYPE ID 2 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       "GEOMETRY ID 2 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
       "JOINT COORDINATES";
  for (int k = 0; k <= 3; ++k)
    for (int j = 0; j <= 3; ++j)
      for (int i = 0; i <= 3; ++i) t << " " << node_id(i, j, k) << " " << i << " " << j << " " << k;
  t << "\nELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 8";
  for (int c = 0; c < 3; ++c)
    for (int b = 0; b < 3; ++b)
      for (int a = 0; a < 3; ++a)
        t << " " << 1 + a + 3 * b + 9 * c << " " << node_id(a + 1, b + 1, c + 1) << " " << node_id(a, b + 1, c + 1)
          << " " << node_id(a, b, c + 1) << " " << node_id(a + 1, b, c + 1) << " " << node_id(a + 1, b + 1, c) << " "
          << node_id(a, b + 1, c) << " " << node_id(a, b, c) << " " << node_id(a + 1, b, c);
  t << "\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 2 GEOMETRY 2\n";
  return t.str();
}

// The group 3 of plane springs that receives a plane's triangles.
const char* const kSheetGroup =
    "ELEMENT TYPE ID 3 NAME \"sheet\" TYPE \"ZKPlaneSpringTriangle3\" LINEAR\n"
    "GEOMETRY ID 3 NAME \"sheet\" TYPE \"Spring\" DIRECTION 0 0 1 GLOBAL AREA 1\n"
    "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 2 GEOMETRY 3\n";

// The mesh with the sheet group and a plane's corners 1-4 at z = 1.5 over x = 0.5..4,
// y = 0.25..2.25 (the part x > 3 lies beyond the mesh).
std::string sheet_plane_text() {
  return mesh_text() + kSheetGroup +
         "MACRO_JOINT COORDINATES 1 0.5 0.25 1.5 2 4 0.25 1.5 3 4 2.25 1.5 4 0.5 2.25 1.5\n";
}

std::string bar_text(const char* from, const char* to, const char* clauses = "") {
  return std::string("MACRO_JOINT COORDINATES 1 ") + from + " 2 " + to +
         "\nZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 2 GROUP 2 ELEMPROP \"RBAR\" " + clauses +
         " EXECUTE ;\n;\n";
}

std::vector<double> summation_row(const std::string& out, const std::string& title) {
  std::vector<double> values;
  const size_t at = out.find("Output data for request: " + title + "\n");
  if (at == std::string::npos) return values;
  const size_t row = out.find("\n  ... ", at);
  if (row == std::string::npos) return values;
  std::istringstream in(out.substr(row + 7, out.find('\n', row + 1) - row - 7));
  for (double v; in >> v;) values.push_back(v);
  return values;
}

// The support of the face x = 0 in every direction.
std::string fixed_face() {
  std::string s = "  SUPPORT SIMPLE";
  for (int k = 0; k <= 3; ++k)
    for (int j = 0; j <= 3; ++j)
      for (int d = 1; d <= 3; ++d)
        s += " NODE " + std::to_string(node_id(0, j, k)) + " DOF " + std::to_string(d) + " VALUE 0";
  return s + "\n";
}

struct BarCase {
  const char* what;
  const char* from;
  const char* to;
  const char* clauses;
  double a[3], d[3];         // the bar's start and direction
  std::vector<double> t;     // its nodes at a + t d, in bar order
};

// The diagonal bar of the header; and a bar along x in brick 1 and 2 (length 1.2) with
// MAX_SEGMENT_SIZE 0.5, which gets ceil(1.2 / 0.5) - 1 = 2 principal nodes at 1/3 and 2/3
// (x = 0.6 and 1.0); the one at x = 1.0 lies on the face there, whose cut it is.
const BarCase kBars[] = {
    {"diagonal", "0.25 0.4 0.5", "2.75 2.6 2.5", "", {0.25, 0.4, 0.5}, {2.5, 2.2, 2.0},
     {0.0, 0.25, 3.0 / 11.0, 0.3, 0.7, 8.0 / 11.0, 0.75, 1.0}},
    {"refined", "0.2 0.5 0.5", "1.4 0.5 0.5", "MAX_SEGMENT_SIZE 0.5", {0.2, 0.5, 0.5}, {1.2, 0.0, 0.0},
     {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}},
    // With NEGLIGIBLE_SIZE 0.01 the face x = 1 meets a bar that starts at x = 1.005 within
    // the tolerance, behind its first node, and the face x = 2 one that ends at x = 1.995,
    // beyond its last: neither cut lies on the bar, so the first is cut at x = 2 only and
    // the second at x = 1 only.
    {"starts past a face", "1.005 0.5 0.5", "2.5 0.5 0.5", "NEGLIGIBLE_SIZE 0.01", {1.005, 0.5, 0.5},
     {1.495, 0.0, 0.0}, {0.0, 0.995 / 1.495, 1.0}},
    {"ends short of a face", "0.5 0.5 0.5", "1.995 0.5 0.5", "NEGLIGIBLE_SIZE 0.01", {0.5, 0.5, 0.5},
     {1.495, 0.0, 0.0}, {0.0, 0.5 / 1.495, 1.0}},
    // Through the corner (1, 1, 1) of eight bricks: every face there gives the same cut,
    // which is one bar node.
    {"through a corner", "0.5 0.5 0.5", "1.5 1.5 1.5", "", {0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}, {0.0, 0.5, 1.0}},
    // MINIMUM 0.01: the cut at x = 1 lies 0.005 from the first node in every coordinate
    // and is not added; the one at x = 2 is.
    {"minimum distance", "0.995 0.5 0.5", "2.5 0.5 0.5", "MINIMUM 0.01", {0.995, 0.5, 0.5}, {1.505, 0.0, 0.0},
     {0.0, 1.005 / 1.505, 1.0}},
    // A second EXECUTE finds the bar generated and adds nothing.
    {"executed twice", "0.25 0.4 0.5", "2.75 2.6 2.5", "EXECUTE", {0.25, 0.4, 0.5}, {2.5, 2.2, 2.0},
     {0.0, 0.25, 3.0 / 11.0, 0.3, 0.7, 8.0 / 11.0, 0.75, 1.0}},
};

TEST_F(ReinforcementConsoleTest, StraightBarIsCutAtEveryCrossedFaceInBarOrder) {
  for (const BarCase& c : kBars) {
    SCOPED_TRACE(c.what);
    const std::string text = mesh_text() + bar_text(c.from, c.to, c.clauses) + "LOAD CASE 1 NAME \"hold\"\n" +
                             fixed_face() +
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_RBAR_ALLNODES\" END\n"
                             "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const std::vector<int> ids = printed_ids(out, "SELECTION_IDS_RBAR_ALLNODES");
    ASSERT_EQ(ids.size(), c.t.size()) << out;
    const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_nodes_along(ids, coords, 3, c.a, c.d, c.t));
    const std::string msg = job_file("job.msg");
    EXPECT_EQ(msg.find("has not been fixed"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("has no intersection"), std::string::npos) << msg;
  }
}

// A pull P along the bar at its far end B (inside brick 27) leaves the bar only through
// the ties into the bricks, held at x = 0: the reactions there sum to -P.
TEST_F(ReinforcementConsoleTest, AxialPullOnTheTiedBarReachesTheHostSupports) {
  const double length = std::sqrt(kD[0] * kD[0] + kD[1] * kD[1] + kD[2] * kD[2]);
  const double force = 2.0;
  std::ostringstream load;
  load.precision(17);
  load << "  LOAD SIMPLE";
  // The bar's second principal node is the second node the generation makes.
  for (int d = 0; d < 3; ++d) load << " NODE 1000002 DOF " << d + 1 << " VALUE " << force * kD[d] / length;
  const std::string text = mesh_text() + bar_text("0.25 0.4 0.5", "2.75 2.6 2.5") + "LOAD CASE 1 NAME \"pull\"\n" +
                           fixed_face() + load.str() +
                           "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT SUMMATION LOCATION NODES NODE FROM 1 TO 64 DATA LIST \"REACTIONS\" END\n"
                           "OUTPUT LOCATION NODES NODE FROM 1000002 TO 1000002 DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const std::vector<double> sum = summation_row(out, "REACTIONS - SUMMATION");
  ASSERT_EQ(sum.size(), 3u) << out;
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(sum[d], -force * kD[d] / length, 1e-6) << "dof " << d + 1 << "\n" << out;
}

// A second TINY bar on the two nodes of a first one inside brick 1: its principal nodes
// already have model nodes, tied by the first bar, so they count as embedded and the bar
// gets its element between them instead of being dropped for want of a host.
TEST_F(ReinforcementConsoleTest, TinyBarOnNodesAlreadyTiedKeepsItsElement) {
  const std::string text = mesh_text() +
                           "MACRO_JOINT COORDINATES 1 0.2 0.3 0.4 2 0.7 0.6 0.5\nZKSTRUCTURES_GENERATE\n"
                           "REINFORCEMENT GENERATE BAR 1 NODES 1 2 GROUP 2 ELEMPROP \"RBAR\" TINY EXECUTE ;\n"
                           "REINFORCEMENT GENERATE BAR 2 NODES 1 2 GROUP 2 ELEMPROP \"SECOND\" TINY EXECUTE ;\n;\n"
                           "LOAD CASE 1 NAME \"hold\"\n" +
                           fixed_face() +
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_RBAR_ALLNODES\" "
                           "\"SELECTION_IDS_SECOND_ALLNODES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_EQ(msg.find("has no intersection"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("has not been fixed"), std::string::npos) << msg;
  EXPECT_EQ(err.find("Non-embedded macro_element_id"), std::string::npos) << err;
  const std::vector<int> first = printed_ids(out, "SELECTION_IDS_RBAR_ALLNODES");
  ASSERT_EQ(first.size(), 2u) << out;
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_SECOND_ALLNODES"), first) << out;
}

// A bar dropped at the step (inside brick 1 without TINY, so it found no host) takes away
// only the nodes it made: its first principal node is the last node of a first bar, which
// keeps it with its element and its tie.
TEST_F(ReinforcementConsoleTest, DroppedBarLeavesTheNodesOfOtherBars) {
  const std::string text = mesh_text() +
                           "MACRO_JOINT COORDINATES 1 0.2 0.3 0.4 2 0.7 0.6 0.5 3 0.8 0.2 0.6\n"
                           "ZKSTRUCTURES_GENERATE\n"
                           "REINFORCEMENT GENERATE BAR 1 NODES 1 2 GROUP 2 ELEMPROP \"RBAR\" TINY EXECUTE ;\n"
                           "REINFORCEMENT GENERATE BAR 2 NODES 2 3 GROUP 2 ELEMPROP \"SECOND\" EXECUTE ;\n;\n"
                           "LOAD CASE 1 NAME \"hold\"\n" +
                           fixed_face() +
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_RBAR_ALLNODES\" END\n"
                           "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_NE(msg.find("Error: Reinforcement bar macro element id: 2"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Error: Reinforcement bar macro element id: 1"), std::string::npos) << msg;
  const std::vector<int> ids = printed_ids(out, "SELECTION_IDS_RBAR_ALLNODES");
  ASSERT_EQ(ids.size(), 2u) << out;
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const double a[3] = {0.2, 0.3, 0.4}, d[3] = {0.5, 0.3, 0.1};
  ASSERT_NO_FATAL_FAILURE(zk_console_test::expect_nodes_along(ids, coords, 3, a, d, {0.0, 1.0}));
  // Bar 2's own node at macro node 3 is gone.
  for (const auto& [id, x] : coords) EXPECT_FALSE(std::fabs(x[0] - 0.8) < 1e-9 && std::fabs(x[1] - 0.2) < 1e-9) << id;
}

// A bar with no host at all: its principal nodes are reported, and the bar is dropped at
// the step with its message.
TEST_F(ReinforcementConsoleTest, ReinforcementWithoutHostIsReportedAndDropped) {
  const std::string text =
      mesh_text() + bar_text("5 5 5", "6 6 6") + "LOAD CASE 1 NAME \"hold\"\n" +
      fixed_face() + "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Warning: Principal node 1 has not been fixed while generating  macro element id: 0"),
            std::string::npos)
      << msg;
  EXPECT_NE(msg.find("Warning: Principal node 2 has not been fixed while generating  "), std::string::npos) << msg;
  const std::string err = job_file("job.err");
  EXPECT_NE(err.find("Invalid  Non-embedded macro_element_id: 0 specified, in macro element id: 0"), std::string::npos)
      << err;
  EXPECT_NE(msg.find("Error: Reinforcement bar macro element id: 1"), std::string::npos) << msg;
  EXPECT_NE(msg.find("has no intersection with the specified embedding solids. The bar is removed."),
            std::string::npos)
      << msg;
}

// Planes are meshed only in space: in a plane model a reinforcement plane is never
// generated, so the step reports it (803) and drops it.
TEST_F(ReinforcementConsoleTest, PlaneNeverGeneratedIsReportedAndDropped) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 200000 MU 0\n"
      "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.01\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0 ;\n"
      "MACRO_JOINT COORDINATES 1 0 0 2 1 0 3 1 1\n"
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 2 PLANE 1 NODES 1 2 3 GROUP 1 ;\n;\n"
      "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg");
  const std::string report =
      "Error: Reinforcement planes macro element id: 2, name:  type: ZKDiscretePlaneReinforcementME has no "
      "intersection with the specified embedding solids. The planes are removed.";
  const size_t first = msg.find(report);
  ASSERT_NE(first, std::string::npos) << msg;
  // Dropped at the first step, it is not reported again.
  EXPECT_EQ(msg.find(report, first + 1), std::string::npos) << msg;
}

// A plane at z = 1.5 over x = 0.5..4, y = 0.25..2.25 (corners 1-4), of which the part
// x <= 3 lies in the mesh: 2.5 x 2 = 5. Its triangles (group 3) cover exactly that part;
// the two corners beyond the mesh stay untied.
TEST_F(ReinforcementConsoleTest, PlaneIsMeshedIntoTrianglesCoveringItsPartInsideTheHost) {
  const std::string text =
      sheet_plane_text() +
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const size_t at = out.find("Output data for request: ELEMENT_INCIDENCES\n");
  ASSERT_NE(at, std::string::npos) << out;
  double area = 0.0;
  int triangles = 0;
  ASSERT_NO_FATAL_FAILURE(zk_console_test::plane_triangles(out.substr(at), coords, 1.5, triangles, area));
  EXPECT_GT(triangles, 0) << out;
  EXPECT_NEAR(area, 5.0, 1e-9) << out;
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Warning: Principal node 2 has not been fixed while generating  "), std::string::npos) << msg;
  EXPECT_NE(msg.find("Warning: Principal node 3 has not been fixed while generating  "), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Warning: Principal node 1 has not been fixed"), std::string::npos) << msg;
}

// The plane of the test above cuts the nine bricks of the layer 1 <= z <= 2 that it
// crosses in quadrilaterals: 6 cuts of vertical brick edges (x = 1, 2, 3; y = 1, 2), 8
// cuts of its own edges with brick faces, corners 1 and 4, and a centre node per brick:
// 25 nodes in 36 triangles, plus corners 2 and 3 beyond the mesh.
// With MINIMUM 0.3 a new cut point closer than 0.3 in every coordinate to a node made
// before takes that node: (1, 2.25), (2, 2.25), (3, 2.25) fall on (1, 2), (2, 2), (3, 2)
// and (0.5, 2) on corner 4 (0.5, 2.25). The bricks of the row 2 <= y <= 3 keep two
// polygon nodes each and get no triangles; the brick at x <= 1, 1 <= y <= 2 spans the
// trapezoid (0.5, 1), (1, 1), (1, 2), (0.5, 2.25) of area 0.5625. 27 - 4 - 3 = 20 nodes,
// 6 x 4 triangles over 0.375 + 0.75 + 0.75 + 0.5625 + 1 + 1 = 4.4375.
TEST_F(ReinforcementConsoleTest, PlaneCutPointsMeetByPositionOrWithinTheMinimumDistance) {
  struct Case {
    const char* clause;
    int nodes, triangles;
    double area;
  };
  for (const Case& c : {Case{"", 27, 36, 5.0}, Case{"MINIMUM 0.3 ", 20, 24, 4.4375}}) {
    SCOPED_TRACE(c.clause);
    const std::string text =
        sheet_plane_text() +
        "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 " +
        c.clause +
        "EXECUTE ;\n;\n"
        "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
        "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    int in_plane = 0;
    for (const auto& [id, x] : coords)
      if (std::fabs(x[2] - 1.5) < 1e-12) ++in_plane;
    EXPECT_EQ(in_plane, c.nodes) << out;
    const size_t at = out.find("Output data for request: ELEMENT_INCIDENCES\n");
    ASSERT_NE(at, std::string::npos) << out;
    double area = 0.0;
    int triangles = 0;
    ASSERT_NO_FATAL_FAILURE(zk_console_test::plane_triangles(out.substr(at), coords, 1.5, triangles, area));
    EXPECT_EQ(triangles, c.triangles) << out;
    EXPECT_NEAR(area, c.area, 1e-9) << out;
  }
}

// A cut polygon is ordered around its centre from its lowest-numbered node: every fan
// of four triangles about a centre node starts there. In the brick 1 <= x, y <= 2 the
// node (2, 2) is the last made (by that brick itself) but the first of its edges met.
TEST_F(ReinforcementConsoleTest, PlaneFansStartAtTheirLowestNumberedNode) {
  const std::string text =
      sheet_plane_text() +
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  // The triangles of group 3 in the order they were made: centre, Qi, Qi+1.
  std::vector<std::vector<int>> fans;
  int centre = 0;
  for (const std::vector<int>& nodes : zk_console_test::incidences(out)) {
    if (nodes.size() != 3) continue;
    if (nodes[0] != centre) fans.emplace_back(), centre = nodes[0];
    fans.back().push_back(nodes[1]);
  }
  ASSERT_EQ(fans.size(), 9u) << out;
  for (const std::vector<int>& starts : fans) {
    ASSERT_EQ(starts.size(), 4u) << out;
    EXPECT_EQ(starts.front(), *std::min_element(starts.begin(), starts.end())) << out;
  }
}

// Corners that already have their nodes (here from a bar through macro nodes 1 and 4,
// generated first) still join the polygons of the bricks that hold them: the plane of
// the tests above keeps its 36 triangles over 5. Without them the bricks at corners 1
// and 4 would keep triangles of 0.1875 and 0.0625 instead of 0.375 and 0.125.
TEST_F(ReinforcementConsoleTest, PlaneCornersWithNodesAlreadyJoinThePolygons) {
  const std::string text =
      sheet_plane_text() +
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE BAR 1 NODES 1 4 GROUP 2 EXECUTE ;\n"
      "REINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const size_t at = out.find("Output data for request: ELEMENT_INCIDENCES\n");
  ASSERT_NE(at, std::string::npos) << out;
  double area = 0.0;
  int triangles = 0;
  ASSERT_NO_FATAL_FAILURE(zk_console_test::plane_triangles(out.substr(at), coords, 1.5, triangles, area));
  EXPECT_EQ(triangles, 36) << out;
  EXPECT_NEAR(area, 5.0, 1e-9) << out;
}

// A new cut node takes the NODEPROP texts of the plane corners, joined in the order of
// their positions: a cut of a brick edge those of all corners ("CORNER" of corner 1, then
// "EDGE" of corner 4), a cut of a plane edge those of its two ends. Plane edge 1-2 meets
// the faces x = 1, 2, 3 at y = 0.25, edge 3-4 at y = 2.25, edge 4-1 the faces y = 1, 2 at
// x = 0.5; the brick edges x = 1, 2, 3 by y = 1, 2 are cut at z = 1.5.
TEST_F(ReinforcementConsoleTest, PlaneCutNodesTakeTheNodePropertiesOfTheirCorners) {
  const std::string text =
      sheet_plane_text() +
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 "
      "NODEPROP \"EDGE\" ID 4 NODEPROP \"CORNER\" ID 1 EXECUTE ;\n;\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_CORNER\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_EDGE\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_CORNEREDGE\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  typedef std::vector<std::vector<double>> Points;
  const std::pair<const char*, Points> lists[] = {
      {"SELECTION_IDS_CORNER", {{0.5, 0.25}, {1, 0.25}, {2, 0.25}, {3, 0.25}}},
      {"SELECTION_IDS_EDGE", {{0.5, 2.25}, {1, 2.25}, {2, 2.25}, {3, 2.25}}},
      {"SELECTION_IDS_CORNEREDGE", {{0.5, 1}, {0.5, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}},
  };
  for (const auto& [list, expected] : lists) {
    SCOPED_TRACE(list);
    Points got;
    for (int id : printed_ids(out, list)) {
      ASSERT_EQ(coords.count(id), 1u) << id;
      const std::vector<double>& x = coords.at(id);
      EXPECT_NEAR(x[2], 1.5, 1e-12) << id;
      got.push_back({std::round(x[0] * 1e9) / 1e9, std::round(x[1] * 1e9) / 1e9});
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << out;
  }
}

// A new cut node is tied to what it lies on: a cut of a brick edge to the edge's two
// nodes, with the coefficients of its place along the edge; a cut of a plane edge with a
// brick face to the brick's nodes, interpolated from the face's four nodes. Rows of
// MASTER_SLAVE_NODES end in the slave, eight masters, eight interpolation nodes and their
// eight coefficients.
TEST_F(ReinforcementConsoleTest, PlaneCutNodesAreTiedToTheEdgeOrFaceTheyLieOn) {
  const std::string text =
      sheet_plane_text() +
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"MASTER_SLAVE_NODES\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  struct Tie {
    int masters;
    std::map<int, double> weights;  // interpolation node -> coefficient
  };
  std::map<std::vector<double>, Tie> ties;
  const std::string table = request_text(out, "MASTER_SLAVE_NODES");
  std::istringstream rows(table.substr(table.find("\nUnits") + 1));
  std::string line;
  std::getline(rows, line);
  while (std::getline(rows, line) && !line.empty()) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    if (w.size() < 25) continue;
    const size_t s = w.size() - 25;
    const int slave = std::atoi(w[s].c_str());
    if (coords.count(slave) == 0) continue;
    Tie tie{0, {}};
    for (size_t k = 1; k <= 8; ++k) {
      if (w[s + k] != "---") ++tie.masters;
      if (w[s + 8 + k] != "---") tie.weights[std::atoi(w[s + 8 + k].c_str())] = std::atof(w[s + 16 + k].c_str());
    }
    ties[coords.at(slave)] = tie;
  }
  struct Case {
    const char* what;
    std::vector<double> at;
    int masters;
    std::map<int, double> weights;
  };
  const Case cases[] = {
      {"brick edge x = y = 1", {1, 1, 1.5}, 2, {{node_id(1, 1, 1), 0.5}, {node_id(1, 1, 2), 0.5}}},
      {"plane edge 4-1 on the face y = 1",
       {0.5, 1, 1.5},
       8,
       {{node_id(0, 1, 1), 0.25}, {node_id(1, 1, 1), 0.25}, {node_id(0, 1, 2), 0.25}, {node_id(1, 1, 2), 0.25}}},
      {"plane edge 1-2 on the face x = 1",
       {1, 0.25, 1.5},
       8,
       {{node_id(1, 0, 1), 0.375}, {node_id(1, 0, 2), 0.375}, {node_id(1, 1, 1), 0.125}, {node_id(1, 1, 2), 0.125}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ties.count(c.at), 1u) << table;
    const Tie& tie = ties.at(c.at);
    EXPECT_EQ(tie.masters, c.masters) << table;
    ASSERT_EQ(tie.weights.size(), c.weights.size()) << table;
    for (const auto& [node, weight] : c.weights) {
      ASSERT_EQ(tie.weights.count(node), 1u) << node << table;
      EXPECT_NEAR(tie.weights.at(node), weight, 1e-12) << node;
    }
  }
}

// The data items of a plane macro-element: after the bar's own, "P<plane>_<corner>" per
// corner of every plane, with the macro node's number (its internal one after
// INTERNAL_IDENTIFIERS); the macro nodes 21, 22, 23, 24 are the first four.
TEST_F(ReinforcementConsoleTest, PlaneDataItemsGiveTheCornersOfEachPlane) {
  struct Case {
    const char* set;
    std::vector<double> corners;
  };
  for (const Case& c : {Case{"", {21, 22, 23, 24, 24, 23, 21}}, Case{"SET INTERNAL_IDENTIFIERS\n", {1, 2, 3, 4, 4, 3, 1}}}) {
    SCOPED_TRACE(c.set);
    const std::string text =
        mesh_text() + kSheetGroup +
        "MACRO_JOINT COORDINATES 21 0.5 0.25 1.5 22 2.5 0.25 1.5 23 2.5 2.25 1.5 24 0.5 2.25 1.5\n"
        "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 21 22 23 24 PLANE 2 NODES 24 23 21 "
        "GROUP 3 ;\n;\n" +
        c.set + "OUTPUT LOCATION MACRO_ELEMENTS DATA LIST \"MACRO_ELEMENT_DATA\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const std::string own = request_text(out, "MACRO_ELEMENT_DATA");
    size_t last = 0;
    for (const char* label : {"P1_1", "P1_2", "P1_3", "P1_4", "P2_1", "P2_2", "P2_3"}) {
      const size_t at = own.find(label, last);
      ASSERT_NE(at, std::string::npos) << label << "\n" << own;
      last = at;
    }
    // The row after the units holds texts too: the corners are its last words.
    const size_t units = own.find("\nUnits");
    ASSERT_NE(units, std::string::npos) << own;
    const size_t row = own.find('\n', units + 1);
    std::istringstream words(own.substr(row + 1, own.find('\n', row + 1) - row - 1));
    std::vector<std::string> v;
    for (std::string w; words >> w;) v.push_back(w);
    ASSERT_GE(v.size(), c.corners.size()) << own;
    std::vector<double> corners;
    for (size_t k = v.size() - c.corners.size(); k < v.size(); ++k) corners.push_back(std::atof(v[k].c_str()));
    EXPECT_EQ(corners, c.corners) << own;
  }
}

// Automatic properties (here with the formats "PBR%iL%i", "EBR%iL%i", "NBR%iL%i"): each
// principal node goes to the list of the plane macro-element and its macro node, every
// triangle to the list of the macro-element and the plane, and the polygon node that
// starts a triangle (never a centre) to the node list of the same. Generated by EXECUTE
// while its input is read, the macro-element has no id yet: its lists carry 0. The
// plane's group notes the load case of the ties.
TEST_F(ReinforcementConsoleTest, PlaneListsItsNodesAndTrianglesAndNotesItsLoadCase) {
  const std::string text =
      mesh_text() + "DLL TYPE \"ZKTestElements\" LOAD\n" +
      "ELEMENT TYPE ID 3 NAME \"sheet\" TYPE \"ZKTestTriangle<xxx>\"\n"
      "ELEMENT GROUP ID 3 TYPE 3 MATERIAL 2\n"
      "VMESH_EXPAND_SELECTIONS PROP_GENERATION AUTOMATIC DEF_BAR_REINFORCEMENT_FMT_FOR_NODES \"NBR%iL%i\"\n"
      "  DEF_BAR_REINFORCEMENT_FMT_FOR_PRINCIPAL_NODES \"PBR%iL%i\" DEF_BAR_REINFORCEMENT_FMT_FOR_ELEMENTS "
      "\"EBR%iL%i\"\n"
      "MACRO_JOINT COORDINATES 1 0.5 0.25 1.5 2 4 0.25 1.5 3 4 2.25 1.5 4 0.5 2.25 1.5\n"
      "ZKSTRUCTURES_GENERATE\nREINFORCEMENT GENERATE PLANE 3 PLANE 1 NODES 1 2 3 4 GROUP 3 EXECUTE ;\n;\n"
      "ELEMENT GROUP ID 3 TYPE 3\nELEMENT MATERIALS\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_EBR0L1\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_NBR0L1\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_PBR0L1\" END\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_PBR0L3\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto coords = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  EXPECT_EQ(printed_ids(out, "SELECTION_IDS_EBR0L1").size(), 36u) << out;
  // The polygon nodes: 6 + 8 cuts and corners 1 and 4, all at x = 0.5, 1, 2 or 3 (the
  // centres lie at x = 0.75, 1.5, 2.5).
  const std::vector<int> starts = printed_ids(out, "SELECTION_IDS_NBR0L1");
  EXPECT_EQ(starts.size(), 16u) << out;
  for (int id : starts) {
    ASSERT_EQ(coords.count(id), 1u) << id;
    const double x = coords.at(id)[0];
    EXPECT_TRUE(x == 0.5 || x == 1.0 || x == 2.0 || x == 3.0) << id << " at x = " << x;
  }
  for (const auto& [list, where] : {std::pair<const char*, std::vector<double>>{"SELECTION_IDS_PBR0L1", {0.5, 0.25, 1.5}},
                                    {"SELECTION_IDS_PBR0L3", {4, 2.25, 1.5}}}) {
    const std::vector<int> ids = printed_ids(out, list);
    ASSERT_EQ(ids.size(), 1u) << list << out;
    ASSERT_EQ(coords.count(ids[0]), 1u) << list;
    EXPECT_EQ(coords.at(ids[0]), where) << list;
  }
  EXPECT_NE(out.find("\nTest element group entries ASSOCIATED_LC_ID: 1\n"), std::string::npos) << out;
  const size_t note = out.find("\nTest element group entry ASSOCIATED_LC_ID: ");
  ASSERT_NE(note, std::string::npos) << out;
  EXPECT_GT(std::atoi(out.c_str() + note + 44), 0) << out;
}

struct BadCommand {
  const char* text;
  const char* message;
};

TEST_F(ReinforcementConsoleTest, BadReinforcementItemsAreInputErrors) {
  const BadCommand cases[] = {
      {"REINFORCEMENT GENERATE BAR 0 ;\n", "Syntax error reading ZELTO input"},
      {"REINFORCEMENT GENERATE BAR -3 ;\n", "Syntax error reading ZELTO input"},
      {"REINFORCEMENT DELETE BAR x ;\n", "Syntax error reading ZELTO input"},
      {"REINFORCEMENT DELETE PLANE 7 ;\n",
       "Attempt to delete or activate or inactivate non-existent entity: DISCRETE REINFORCEMENT 7"},
  };
  for (const BadCommand& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(run(std::string("TASK DIMENSION 3\n") + c.text), 0);
    const std::string msg = job_file("job.msg") + job_file("job.err");
    EXPECT_NE(msg.find(c.message), std::string::npos) << msg;
  }
}

}  // namespace
