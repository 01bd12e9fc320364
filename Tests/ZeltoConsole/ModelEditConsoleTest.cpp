// Commands that change the running model between its steps, through the console host:
// DELETE of objects nothing else refers to, a second model loaded by MODULE, and the
// load-case contributions that the steps add up, each followed by a solved step checked
// against the bar's closed-form stiffness.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::node_table;
using zk_console_test::request_table;

class ModelEditConsoleTest : public zk_console_test::ConsoleRunTest {};

// Bars along x of E A = 1000 x 0.02 = 20: group 1 from node 1 (0, 0, 0) to node 2
// (1, 0, 0), group 2 from node 2 to node 3 (2, 0, 0); node 7 (5, 5, 5) belongs to nothing.
// Node 1 and node 3 are held, node 2 moves along x only.
const char* const kBars =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
    "ELEMENT TYPE ID 2 NAME \"BARS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
    "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
    "JOINT COORDINATES 1 0 0 0  2 1 0 0  3 2 0 0  7 5 5 5\n"
    "ELEMENT GROUP ID 1 TYPE 2 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2 1 2 3\n";

std::string held(int node, int first = 1) {
  std::string s;
  for (int d = first; d <= 3; ++d) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

// Load case 1 pulls node 2 by 1 along x, load case 2 by 2.
std::string load_cases() {
  return "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" + held(1) + held(2, 2) + held(3) +
         "\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
         "LOAD CASE 2 NAME \"more\"\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 2\n";
}

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";

// A node or a group that nothing else refers to is removed without ENFORCED, and the
// step that follows solves the rest: with both bars node 2 moves F / (2 E A / L) =
// 0.025, with group 2 gone F / (E A / L) = 0.05. A removed node prints no row.
TEST_F(ModelEditConsoleTest, DeletedObjectsLeaveAModelThatSolves) {
  struct Case {
    const char* command;
    double u2;
    bool node_7_kept;
  };
  const Case cases[] = {
      {"", 0.025, true},
      {"DELETE JOINT 7 ;\n", 0.025, false},
      {"DELETE ELEMENT GROUP 2 ;\n", 0.05, true},
      {"DELETE ELEMENT GROUP ID 2 JOINT ID 7 ;\n", 0.05, false},
      {"DELETE ENFORCED JOINT 7 ;\n", 0.025, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(run_job(std::string(kBars) + load_cases() + c.command + kStep), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], c.u2, 1e-9) << out;
    EXPECT_EQ(u.count(7), c.node_7_kept ? 1u : 0u) << out;
    EXPECT_EQ(u.count(3), 1u) << out;
  }
}

// A node that an element still uses is only emptied without ENFORCED: the next step
// names it as the model's invalid node.
TEST_F(ModelEditConsoleTest, NodeInUseIsEmptiedAndReported) {
  EXPECT_EQ(run_job(std::string(kBars) + load_cases() + "DELETE JOINT 3 ;\n" + kStep), 1) << output << msg;
  EXPECT_NE(msg.find("Invalid node_id(s):  3 specified"), std::string::npos) << msg;
}

// A second model loaded by MODULE keeps the running model's output: its nodes print with
// their own ids and the step solves as without the second model.
TEST_F(ModelEditConsoleTest, LoadedModuleLeavesTheRunningModelsOutput) {
  const std::string text = "MODULE NAME \"aux\" TYPE \"ZKFEModel\" LOAD\n" + std::string(kBars) + load_cases() +
                           kStep + "OUTPUT LOCATION NODES DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 3);
  ASSERT_EQ(u.size(), 4u) << out;
  EXPECT_NEAR(u.at(2)[0], 0.025, 1e-9) << out;
  const auto x = node_table(out, "CURRENT_NODAL_COORDINATES", 3);
  const std::map<int, std::vector<double>> expected = {
      {1, {0, 0, 0}}, {2, {1.025, 0, 0}}, {3, {2, 0, 0}}, {7, {5, 5, 5}}};
  ASSERT_EQ(x.size(), expected.size()) << out;
  for (const auto& [node, coords] : expected) {
    ASSERT_EQ(x.count(node), 1u) << node << "\n" << out;
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(x.at(node)[k], coords[k], 1e-9) << node;
  }
}

// Step 1 applies load case 1 twice, step 2 load case 1 once more and load case 2 by
// one half: the contributions add up to 3 and 0.5, in the order the cases came, with
// their names, and the held ends carry the 3 x 1 + 0.5 x 2 = 4 that node 2 gets. Both
// forms print the same entries (no load case is generated); the form at the load cases
// prints the coefficient and the name per load case.
TEST_F(ModelEditConsoleTest, LoadCaseContributionsAddUpOverTheSteps) {
  const std::string text = std::string(kBars) + load_cases() +
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n"
                           "STEP ID 2 STATIC LOAD CASE 1 * 1.0 2 * 0.5 EXECUTE\n"
                           "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n"
                           "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"LOAD_CASES_CONTRIBUTION\" END\n"
                           "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"USER_LOAD_CASES_CONTRIBUTION\" END\n"
                           "OUTPUT LOCATION LOAD_CASES DATA LIST \"LOAD_CASES_CONTRIBUTION\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  // Node 2's free dof prints "---": its row has no values.
  const auto r = node_table(out, "REACTIONS", 0);
  ASSERT_EQ(r.count(1), 1u) << out;
  ASSERT_EQ(r.count(3), 1u) << out;
  ASSERT_FALSE(r.at(1).empty() || r.at(3).empty()) << out;
  EXPECT_NEAR(r.at(1)[0] + r.at(3)[0], -4.0, 1e-5) << out;
  for (const char* request : {"LOAD_CASES_CONTRIBUTION", "USER_LOAD_CASES_CONTRIBUTION"}) {
    SCOPED_TRACE(request);
    // Rows: entry, load case id, coefficient, then the name.
    const auto rows = request_table(out, request, 2);
    ASSERT_EQ(rows.size(), 2u) << out;
    ASSERT_EQ(rows.count({1, 1}), 1u) << out;
    ASSERT_EQ(rows.count({2, 2}), 1u) << out;
    EXPECT_NEAR(rows.at({1, 1})[0], 3.0, 1e-12);
    EXPECT_NEAR(rows.at({2, 2})[0], 0.5, 1e-12);
  }
  // The per-load-case form: the entry, two components that select nothing, the
  // coefficient and the name.
  EXPECT_NE(out.find("\n    1     1     1         3.                         pull \n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n    2     1     1        0.5                         more \n"), std::string::npos) << out;
}

}  // namespace
