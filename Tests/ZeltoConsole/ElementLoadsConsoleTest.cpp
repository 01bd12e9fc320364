// Element loads through the console host: the self-weight of a 3D beam frame as a body
// load, an initial strain on a bar that is free to elongate or held at both ends, and the
// element-load results at integration points and element nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class ElementLoadsConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// A bar of the test elements that take initial strains, from node 1 at the origin to
// node 2 at x = 2, E 1000, without supports or loads.
const char* const kTestBar =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 2 0\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n";

std::string clamp(int node) {
  std::string s;
  for (int d = 1; d <= 6; ++d)
    s += "SUPPORT SIMPLE NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0.0\n";
  return s;
}

// Portal frame: columns 1-2 and 4-3 of height 3, beam 2-3 of length 4 (total length 10),
// section 0.3 x 0.5 (A = 0.15), the node list "top" (nodes 2 and 3), further element
// groups given; clamped at nodes 1 and 4 in load case 1, load case 2 of the loads given,
// both in one linear step.
std::string portal_frame(const std::string& groups, const std::string& loads) {
  return "TASK DIMENSION 3\n"
         "UNITS\n   force \"kN\"   temperature \"C\"   length \"m\"   time \"sec\"  mass \"ton\" ; \n"
         "DLL TYPE \"ZKTestElements\" LOAD\n"
         "JOINT COORDINATES\n1 0 0 0\n2 0 0 3\n3 4 0 3\n4 4 0 0\n ; \n"
         "MATERIAL ID 1 NAME \"masonry\" TYPE \"ZKTestBeamMaterial\" E 1.5e+06 MU 0.25\n ; \n"
         "GEOMETRY ID 1 NAME \"Pier\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8\n"
         "   LOCAL Z AXIS DIR_X 1 DIR_Y 0 DIR_Z 0\n"
         "GEOMETRY ID 2 NAME \"Spandrel\" TYPE \"BEAM\" WIDTH 0.3 HEIGHT 0.5 COEFFICIENT SHEAR_Y 0.8 SHEAR_Z 0.8\n"
         "   LOCAL Z AXIS DIR_X 0 DIR_Y 0 DIR_Z 1\n"
         "ELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeam\" LINEAR ;\n"
         "ELEMENT GROUP ID 1 NAME \"Pier\" TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES\n 1    1  2\n 2    4  3\n ; \n"
         "ELEMENT GROUP ID 2 NAME \"Spandrel\" TYPE 1 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES\n 3    2  3\n ; \n" +
         groups +
         "SELECTION \"top\" LIST 2 3 ;\n"
         "LOAD CASE ID 1 NAME \"SUPPORTS\"\n" +
         clamp(1) + clamp(4) +
         " ; \n"
         "LOAD CASE ID 2 NAME \"LOADS\"\n" +
         loads +
         " ; \n"
         "SET LINEAR\n"
         "STEP ID 1 STATIC LOAD CASE 1 * 1.0 2 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
}

// The portal frame under its self-weight rho g = 2.5 t/m^3 x
// 9.81 m/s^2 = 24.525 kN/m^3 downwards: the reactions carry rho g A L = 36.7875 kN up and
// nothing horizontally.
TEST_F(ElementLoadsConsoleTest, SelfWeightOfABeamFrameEqualsItsReactions) {
  const double rho_g = 24.525, A = 0.15, L = 10.0;
  const std::string text = portal_frame("", "LOAD BODY GROUP 1 TO 2 Z -24.525\n");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 0);
  ASSERT_EQ(r.count(1), 1u) << out;
  ASSERT_EQ(r.count(4), 1u) << out;
  ASSERT_GE(r.at(1).size(), 3u) << out;
  ASSERT_GE(r.at(4).size(), 3u) << out;
  // Five significant digits in the table.
  const double W = rho_g * A * L;
  EXPECT_NEAR(r.at(1)[2] + r.at(4)[2], W, 1e-4 * W) << out;
  EXPECT_NEAR(r.at(1)[2], W / 2, 1e-4 * W) << out;  // symmetric frame
  EXPECT_NEAR(r.at(1)[0] + r.at(4)[0], 0.0, 1e-4 * W) << out;
  EXPECT_NEAR(r.at(1)[1] + r.at(4)[1], 0.0, 1e-4 * W) << out;
}

// The same frame with an edge load of 5 kN/m downwards on the beam (both its nodes on
// the node list "top") and the same load on a column of which only node 2 is listed: the
// beam carries it (5 x 4 = 20 kN, half at each support), the column does not.
TEST_F(ElementLoadsConsoleTest, EdgeLoadOnTheBeamOfAFrame) {
  const std::string text = portal_frame("", "LOAD BOUNDARY GROUP 1 TO 2 NODES \"top\" EDGE Z -5\n");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 0);
  ASSERT_EQ(r.count(1), 1u) << out;
  ASSERT_EQ(r.count(4), 1u) << out;
  ASSERT_GE(r.at(1).size(), 3u) << out;
  EXPECT_NEAR(r.at(1)[2] + r.at(4)[2], 20.0, 1e-4 * 20) << out;
  EXPECT_NEAR(r.at(1)[2], 10.0, 1e-4 * 20) << out;
}

// A plane bar from (0, 0) to (2, 0), EA = 1000 (unit area), initial strain e0 = 0.001:
// free to elongate (node 1 held, node 2 free along x) it lengthens by e0 L = 0.002 with
// no force; held at both ends it carries N = -E e0 = -1 (compression), the reactions
// +1 at node 1 and -1 at node 2.
struct BarCase {
  const char* name;
  const char* supports;
  double u2, r1;
};

TEST_F(ElementLoadsConsoleTest, InitialStrainOnAFreeAndOnAFixedBar) {
  const BarCase cases[] = {
      {"free", "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n", 0.002, 0.0},
      {"fixed",
       "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0\n", 0.0,
       1.0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(kTestBar) + "SET LINEAR\nLOAD CASE 1\n" + c.supports +
                             "LOAD INITIAL STRAIN GROUP 1 X 1e-3\n"
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 0);
    const auto r = node_table(out, "REACTIONS", 0);
    ASSERT_EQ(u.count(2), 1u) << out;
    ASSERT_FALSE(u.at(2).empty()) << out;
    EXPECT_NEAR(u.at(2)[0], c.u2, 1e-9) << out;
    ASSERT_EQ(r.count(1), 1u) << out;
    EXPECT_NEAR(r.at(1)[0], c.r1, 1e-9) << out;
  }
}

// The free bar under arc-length control with the first step's length set to half of the
// reference (REL_STEP_LENGTH_ONCE 0.5): the load factor of the step is 0.5, so the bar
// lengthens by 0.5 e0 L = 0.001 and its total initial strain follows the factor from the
// 1 e0 that the step's actualisation put there to 0.5 e0. A total that stayed at e0
// would lengthen the bar by the whole 0.002.
TEST_F(ElementLoadsConsoleTest, TotalInitialStrainFollowsTheArcLengthLoadFactor) {
  const std::string text =
      std::string(kTestBar) +
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "LOAD INITIAL STRAIN GROUP 1 X 1e-3\n"
      "SET ARC-LENGTH\n"
      "SET REL_STEP_LENGTH_ONCE 0.5\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_ELEM_INIT_STRAIN\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 0);
  ASSERT_EQ(u.count(2), 1u) << out;
  ASSERT_FALSE(u.at(2).empty()) << out;
  EXPECT_NEAR(u.at(2)[0], 0.001, 1e-9) << out;
  const size_t total = out.find("Output data for request: TOTAL_ELEM_INIT_STRAIN\n");
  ASSERT_NE(total, std::string::npos) << out;
  EXPECT_NE(out.find("Init strain     0.0005 \n", total), std::string::npos) << out.substr(total);
}

// An initial stress load as its integration-point table shows it: the type text, the
// components X and Y scaled by the step's coefficient 2, in the model's stress unit.
TEST_F(ElementLoadsConsoleTest, InitialStressLoadItemsInTheStressUnit) {
  const std::string text =
      std::string(kTestBar) +
      "SET LINEAR\n"
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "LOAD INITIAL STRESS GROUP 1 X 2 Y 3\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"ELEM_INIT_STRESS_INCR\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const size_t at = out.find("Output data for request: ELEM_INIT_STRESS_INCR\n");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string table = out.substr(at, out.find("\n\n", at) + 1 - at);
  EXPECT_NE(table.find("Local Element load type     Unif.X     Unif.Y \n"), std::string::npos) << table;
  EXPECT_NE(table.find("None              None     MN/m^2     MN/m^2 \n"), std::string::npos) << table;
  EXPECT_NE(table.find("Init stress         4.         6. \n"), std::string::npos) << table;
}

// The initial strain at the bar's integration point (the load's own items after the 16
// of every element load) and at its nodes (smoothed components), labels and units; the
// total temperature at the nodes.
TEST_F(ElementLoadsConsoleTest, InitialStrainResultsAtIntegrationPointsAndNodes) {
  const std::string text =
      std::string(kTestBar) +
      "SET LINEAR\n"
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "LOAD INITIAL STRAIN GROUP 1 X 1e-3\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n"
      "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"ELEM_INIT_STRAIN_INCR\" \"TOTAL_ELEM_INIT_STRAIN\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_INIT_STRAIN_INCR\" \"ELEM_TOTAL_TEMPERATURE\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  // Without temperature loads the total temperature at a node is the base temperature, 0.
  EXPECT_NE(out.find("Group Elem. ENode TotalTemp. \n"
                     "Units                      C \n"
                     "    1     1     1         0. \n"
                     "    1     1     2         0. \n"),
            std::string::npos)
      << out;
  // The step's copy is scaled by its coefficient (1 in step 2); the total sums 2 + 1.
  const size_t current = out.find("Output data for request: ELEM_INIT_STRAIN_INCR\nDescription: Current element load: ");
  ASSERT_NE(current, std::string::npos) << out;
  const size_t total = out.find("Output data for request: TOTAL_ELEM_INIT_STRAIN\n", current);
  ASSERT_NE(total, std::string::npos) << out;
  const std::string ip_table = out.substr(current, total - current);
  EXPECT_NE(ip_table.find("Local Element load type     Unif.X \n"), std::string::npos) << ip_table;
  EXPECT_NE(ip_table.find("None              None       None \n"), std::string::npos) << ip_table;
  EXPECT_NE(ip_table.find("    1     1     1     1     1     1     1     1     1 "), std::string::npos) << ip_table;
  EXPECT_NE(ip_table.find("Init strain      0.001 \n"), std::string::npos) << ip_table;
  EXPECT_NE(out.find("Init strain      0.003 \n", total), std::string::npos) << out.substr(total);
  const size_t nodes = out.find("Description: Current element incremental initial strain\n");
  ASSERT_NE(nodes, std::string::npos) << out;
  EXPECT_NE(out.find("Group Elem. ENode    Unif.XX \n"
                     "Units                   None \n"
                     "    1     1     1      0.001 \n"
                     "    1     1     2      0.001 \n",
                     nodes),
            std::string::npos)
      << out.substr(nodes);
}

// The square [0, 2] x [0, 2] in four plane-stress quadrilaterals around the inner node 5
// at (0.9, 1.15), thickness 0.5; the edge x = 2 (nodes 3, 6, 9) carries the edge load
// sigma t = 1 x 0.5 per unit length along x (EDGE given, or the plane model's default):
// consistent nodal forces 0.25, 0.5, 0.25. Held at
// x = 0 along x and at node 1 along y, the exact field is u = sigma x / E,
// v = -nu sigma y / E (E 1000, nu 0.25) at every node.
TEST_F(ElementLoadsConsoleTest, EdgeLoadOnPlaneElementsGivesTheConsistentNodalForces) {
  struct Node {
    int id;
    double x, y;
  };
  const Node nodes[] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 1}, {5, 0.9, 1.15},
                        {6, 2, 1}, {7, 0, 2}, {8, 1, 2}, {9, 2, 2}};
  for (const char* load : {"NODES \"right\" EDGE X 0.5", "NODES \"right\" X 0.5"}) {
    SCOPED_TRACE(load);
    std::string text =
        "TASK DIMENSION 2\n"
        "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
        "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
        "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES";
    for (const Node& n : nodes)
      text += " " + std::to_string(n.id) + " " + std::to_string(n.x) + " " + std::to_string(n.y);
    text += std::string(
                "\nELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
                "SELECTION \"right\" LIST 3 6 9 ;\n"
                "LOAD CASE 1 NAME \"tension\"\n"
                "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
                "  LOAD BOUNDARY GROUP 1 ") +
            load +
            "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
            "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 0);
    const double E = 1000.0, nu = 0.25;
    for (const Node& n : nodes) {
      ASSERT_EQ(u.count(n.id), 1u) << "node " << n.id << "\n" << out;
      ASSERT_GE(u.at(n.id).size(), 2u) << out;
      // Five significant digits are printed.
      EXPECT_NEAR(u.at(n.id)[0], n.x / E, 1e-4 * 2.0 / E) << "u at node " << n.id;
      EXPECT_NEAR(u.at(n.id)[1], -nu * n.y / E, 1e-4 * 2.0 / E) << "v at node " << n.id;
    }
  }
}

}  // namespace


// 5 kN/m down on the edge 2-3 of length 4, carried by the beam and a second beam 5 over
// the same edge in group 3: as EDGE each beam takes
// it (40 kN in the reactions); as EDGE_NO_DUPLICATES the edge is loaded once, by the
// first beam met (20 kN). A load naming a selection that does not exist warns with 707
// and is left out; the other loads still act.
TEST_F(ElementLoadsConsoleTest, EdgeLoadOnAnEdgeSharedByTwoBeams) {
  struct Case {
    const char* name;
    std::string loads;
    double reaction;
    const char* message;
  };
  const char* const missing =
      "Warning: Boundary element load for load_case 2, load 1 has unspecified or empty selection \"gone\" with "
      "boundary surface/edge nodes. The load is ignored. .";
  const Case cases[] = {
      {"each beam", "LOAD BOUNDARY GROUP 1 TO 3 NODES \"top\" EDGE Z -5\n", 40.0, nullptr},
      {"once per edge", "LOAD BOUNDARY GROUP 1 TO 3 NODES \"top\" EDGE_NO_DUPLICATES Z -5\n", 20.0, nullptr},
      {"unknown selection",
       "LOAD BOUNDARY GROUP 1 TO 3 NODES \"gone\" EDGE Z -5\nLOAD BOUNDARY GROUP 2 NODES \"top\" EDGE Z -5\n", 20.0,
       missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string twin =
        "ELEMENT GROUP ID 3 NAME \"Twin\" TYPE 1 MATERIAL 1 GEOMETRY 2\nELEMENT INCIDENCES\n 5    2  3\n ; \n";
    ASSERT_EQ(run_job(portal_frame(twin, c.loads)), 0) << output << msg;
    const auto r = node_table(out, "REACTIONS", 0);
    ASSERT_EQ(r.count(1), 1u) << out;
    ASSERT_EQ(r.count(4), 1u) << out;
    ASSERT_GE(r.at(1).size(), 3u) << out;
    ASSERT_GE(r.at(4).size(), 3u) << out;
    EXPECT_NEAR(r.at(1)[2] + r.at(4)[2], c.reaction, 1e-4 * c.reaction) << out;
    if (c.message != nullptr) EXPECT_NE((output + msg).find(c.message), std::string::npos) << output << msg;
  }
}

// An edge load without duplicates on a quadrilateral whose four nodes are all on the list
// names no single edge: the step ends with 302.
TEST_F(ElementLoadsConsoleTest, EdgeLoadWithoutDuplicatesOnFourLoadedNodesFails) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\n"
      "ELEMENT INCIDENCES NNODES 4 7 1 2 3 4\n"
      "SELECTION \"all\" LIST 1 2 3 4 ;\n"
      "LOAD CASE 1 NAME \"edges\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0\n"
      "  LOAD BOUNDARY GROUP 1 NODES \"all\" EDGE_NO_DUPLICATES X 1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
  EXPECT_NE(run_job(text), 0) << output << msg;
  const std::string all = output + msg;
  EXPECT_NE(all.find("Too many nodes for edge boundary load for element id: 7, group id: 1, "), std::string::npos)
      << all;
  EXPECT_NE(all.find("Number of loaded nodes is: 4."), std::string::npos) << all;
}
