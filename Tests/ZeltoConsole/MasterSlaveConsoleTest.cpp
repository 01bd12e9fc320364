// Master/slave ties through the console host: a coarse and a fine block of plane
// quadrilaterals that do not share their interface nodes, tied by MASTER items.
//
// Coarse block [0, 2] x [0, 2] in one element (nodes 1 to 4); fine block [2, 4] x [0, 2]
// in two elements (nodes 11 to 16), its left edge 11 (2, 0), 14 (2, 1), 15 (2, 2) on the
// coarse element's right edge 2 (2, 0) - 3 (2, 2). Plane stress, E 1000, nu 0.25,
// thickness 1; the edge x = 4 pulled by sigma = 1 (nodal forces 0.5, 1, 0.5); u = 0 at
// x = 0, v = 0 at node 1. Linear interpolation along the tied edge reproduces the exact
// field u = sigma x / E, v = -nu sigma y / E at every node (patch test, to round-off).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

const char* const kBlocks =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2\n"
    "  11 2 0 12 4 0 13 4 1 14 2 1 15 2 2 16 4 2\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4 2 11 12 13 14 3 14 13 16 15\n"
    "SELECTION \"coarse\" LIST 1 2 3 4 ;\n"
    "SELECTION \"edge\" LIST 11 14 15 ;\n";

const char* const kLoadsAndStep =
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
    "  LOAD SIMPLE NODE 12 DOF 1 VALUE 0.5 NODE 13 DOF 1 VALUE 1 NODE 16 DOF 1 VALUE 0.5\n"
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
    "OUTPUT LOCATION LOAD_CASES DATA LIST \"MASTER_SLAVE_NODES\" END\n";

class MasterSlaveConsole : public ConsoleJobTest {
 protected:
  void expect_patch_field(const std::string& ties) {
    ASSERT_EQ(run(std::string(kBlocks) + "LOAD CASE 1 NAME \"pull\"\n" + ties + kLoadsAndStep), 0)
        << output << job_file("job.err");
    const auto u = zk_console_test::node_table(job_file("job.out"), "DISPLACEMENTS");
    const std::map<int, std::pair<double, double>> at = {{1, {0, 0}},  {2, {2, 0}},  {3, {2, 2}},  {4, {0, 2}},
                                                         {11, {2, 0}}, {12, {4, 0}}, {13, {4, 1}}, {14, {2, 1}},
                                                         {15, {2, 2}}, {16, {4, 2}}};
    for (const auto& [node, p] : at) {
      ASSERT_EQ(u.count(node), 1u) << node << job_file("job.out");
      EXPECT_NEAR(u.at(node)[0], p.first / 1000.0, 1e-12) << "node " << node;
      EXPECT_NEAR(u.at(node)[1], -0.25 * p.second / 1000.0, 1e-12) << "node " << node;
    }
  }
};

TEST_F(MasterSlaveConsole, PairsAndAGroupCarryTheUniformStretch) {
  expect_patch_field("  MASTER PAIRS 2 11 3 REPLACES 15\n  MASTER GROUPS 2 3 REPLACES 14\n");
  // The ties as read and their cached coefficients: the group's slave 14 halfway between
  // its masters 2 and 3.
  EXPECT_NE(job_file("job.out").find("Load Name List of masters List of slaves  Max Dist. Slave    M1    M2   RM1   "
                                     "RM2        RC1        RC2 \n"),
            std::string::npos)
      << job_file("job.out");
  EXPECT_NE(job_file("job.out").find("pull                                    1.e-10    14     2     3     2     3"
                                     "        0.5        0.5 \n"),
            std::string::npos);
}

// The edge nodes found in the coarse list: two coincide with masters and are tied
// directly, the middle one is located in the coarse element (DISTANCE < 0).
TEST_F(MasterSlaveConsole, ListsTieCoincidentNodesDirectlyAndTheOthersInTheirElement) {
  expect_patch_field("  MASTER LISTS \"coarse\" \"edge\" DISTANCE -1e-6\n");
  const std::string out = job_file("job.out");
  EXPECT_NE(out.find("Master to Slave BC statistic: Slave list: edge, dim: 3, Master list: coarse, dim: 4"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("slaves directly fixed: 2, indirectly fixed: 1, failed: 0, nonexistent or nonactive 0"),
            std::string::npos)
      << out;
}

// The coarse element alone holds the middle edge node 14 (the fine elements have it as a
// node of their own and are passed over): a list tie asked to search other groups only
// finds no host for it, leaves it free and says so.
TEST_F(MasterSlaveConsole, ListTiesSearchOnlyTheMasterGroupsAsked) {
  const std::string grouped =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
      "JOINT COORDINATES 1 0 0 2 2 0 3 2 2 4 0 2\n"
      "  11 2 0 12 4 0 13 4 1 14 2 1 15 2 2 16 4 2\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
      "ELEMENT GROUP ID 2 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 4 1 11 12 13 14 2 14 13 16 15\n"
      "SELECTION \"coarse\" LIST 1 2 3 4 ;\n"
      "SELECTION \"edge\" LIST 11 14 15 ;\n"
      "SELECTION \"hosts\" LIST 1 ;\n"
      "SELECTION \"others\" LIST 2 ;\n";
  struct Case {
    const char* filter;
    bool hosted;
  };
  const Case cases[] = {
      {"", true},
      {" SEARCH_MASTER_GROUP_ID 1", true},
      {" SEARCH_MASTER_GROUP_ID 2", false},
      {" SEARCH_MASTER_GROUPS_ID_LIST \"hosts\"", true},
      {" SEARCH_MASTER_GROUPS_ID_LIST \"others\"", false},
      {" SEARCH_MASTER_GROUP_ID 1 SEARCH_MASTER_GROUPS_ID_LIST \"others\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const std::string tie = std::string("  MASTER LISTS \"coarse\" \"edge\" DISTANCE -1e-6") + c.filter + "\n";
    ASSERT_EQ(run(grouped + "LOAD CASE 1 NAME \"pull\"\n" + tie + kLoadsAndStep), 0) << output << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg") + job_file("job.err");
    const char* statistic = c.hosted
                                ? "slaves directly fixed: 2, indirectly fixed: 1, failed: 0, nonexistent or nonactive 0"
                                : "slaves directly fixed: 2, indirectly fixed: 0, failed: 1, nonexistent or nonactive 0";
    EXPECT_NE(out.find(statistic), std::string::npos) << out;
    const bool warned = msg.find("Invalid master-slave BC, selections for master(s) coarse, for slave(s) edge : ") !=
                        std::string::npos;
    EXPECT_EQ(warned, !c.hosted) << msg;
    if (c.hosted) {
      const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
      ASSERT_EQ(u.count(14), 1u) << out;
      EXPECT_NEAR(u.at(14)[0], 2.0 / 1000.0, 1e-12);
      EXPECT_NEAR(u.at(14)[1], -0.25 * 1.0 / 1000.0, 1e-12);
    }
  }
}

TEST_F(MasterSlaveConsole, BadTiesAreReported) {
  // A pair whose master is its slave has no master: warning 804, the dofs stay free, and
  // the singular system is the run's own error.
  run(std::string(kBlocks) + "LOAD CASE 1 NAME \"pull\"\n  MASTER PAIRS 11 11\n" + kLoadsAndStep);
  EXPECT_NE((job_file("job.msg") + job_file("job.err")).find("Invalid master-slave pair/group BC, master(s) "),
            std::string::npos);
  struct Case {
    const char* item;
    const char* message;
  };
  const Case cases[] = {
      {"  MASTER PAIRS 2 11 3\n", "Syntax error reading ZELTO input"},
      {"  MASTER PAIRS 2 99\n", "Invalid node_id(s):  99 specified"},
      {"  MASTER GROUPS 98 3 REPLACES 14\n", "Invalid node_id(s):  98 specified"},
      {"  MASTER LISTS \"coarse\" \"none\"\n", "List none with nodal loads/supports"},
      {"  MASTER LIST_MASTER_NODES \"coarse\" \"edge\"\n", "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(run(std::string(kBlocks) + "LOAD CASE 1 NAME \"pull\"\n" + c.item + kLoadsAndStep), 0) << c.item;
    EXPECT_NE((job_file("job.msg") + job_file("job.err")).find(c.message), std::string::npos)
        << c.item << job_file("job.msg");
  }
}

}  // namespace
