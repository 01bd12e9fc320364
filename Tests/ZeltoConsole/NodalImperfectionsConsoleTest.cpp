// NODAL_IMPERFECTIONS through the console host: nodes moved by given values (total and
// increment) and by a linear function of the coordinates over a named node list, the
// recorded imperfections and the current coordinates in the .out file, and the input
// errors of the command.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class NodalImperfectionsConsoleTest : public ConsoleJobTest {};

const char* kOutput =
    "OUTPUT LOCATION NODES DATA LIST \"IMPERFECTIONS\" \"CURRENT_NODAL_COORDINATES\" END\n";

TEST_F(NodalImperfectionsConsoleTest, ValuesAndGeneratedImperfections) {
  const std::string text = std::string("TASK DIMENSION 3\n") +
                           "JOINT COORDINATES 1 0 0 0  5 1 2 3  7 2 0 1  8 4 0 0\n"
                           "SELECTION \"row\" LIST 7 99 8\n"
                           // Node 5: increment adds (0, 0, 0.01).
                           "NODAL_IMPERFECTIONS INCREMENT NODE 5 VALUES 0.0 0.0 0.01\n"
                           // Node 1: total sets the coordinates, the difference is recorded.
                           "NODAL_IMPERFECTIONS SETTINGS NODE 1 VALUE 0.5 0.25 -0.125 INCREMENTAL\n"
                           // Nodes of "row": z = 0.01 * x + 0.002 added (increment), x and y
                           // stay. Node 99 does not exist (warning, skipped).
                           "NODAL_IMPERFECTIONS INCREMENT CONST 0 0 0.002 COEFF_X 0 0 0.01 "
                           "SELECTION \"row\" GENERATE\n" +
                           kOutput;
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto imperfections = node_table(out, "IMPERFECTIONS", 3);
  const auto coordinates = node_table(out, "CURRENT_NODAL_COORDINATES", 3);
  struct Row {
    int node;
    std::vector<double> imperfection, coordinates;
  };
  // Node 7 at x = 2: dz = 0.02 + 0.002; node 8 at x = 4: dz = 0.04 + 0.002.
  const Row rows[] = {
      {1, {0.5, 0.25, -0.125}, {0.5, 0.25, -0.125}},
      {5, {0, 0, 0.01}, {1, 2, 3.01}},
      {7, {0, 0, 0.022}, {2, 0, 1.022}},
      {8, {0, 0, 0.042}, {4, 0, 0.042}},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(imperfections.count(r.node), 1u) << r.node << out;
    ASSERT_EQ(coordinates.count(r.node), 1u) << r.node << out;
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(imperfections.at(r.node)[j], r.imperfection[j], 1e-9) << r.node << " " << j;
      EXPECT_NEAR(coordinates.at(r.node)[j], r.coordinates[j], 1e-9) << r.node << " " << j;
    }
  }
  const std::string messages = job_file("job.msg") + job_file("job.err") + output;
  EXPECT_NE(messages.find("Invalid node_id: 99 specified, in reading nodal imperfections"), std::string::npos)
      << messages;
}

TEST_F(NodalImperfectionsConsoleTest, GenerateSeesEarlierComponentsChanged) {
  // Total mode, 2D, COEFF_X (0, 1): x becomes 0 first, then y = x = 0.
  const std::string text = std::string("TASK DIMENSION 2\nJOINT COORDINATES 3 2 5\nSELECTION \"s\" LIST 3\n") +
                           "NODAL_IMPERFECTIONS COEFF_X 0 1 SELECTION \"s\" GENERATE\n" +
                           "OUTPUT LOCATION NODES DATA LIST \"IMPERFECTIONS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const auto imperfections = node_table(job_file("job.out"), "IMPERFECTIONS", 2);
  ASSERT_EQ(imperfections.count(3), 1u) << job_file("job.out");
  EXPECT_NEAR(imperfections.at(3)[0], -2.0, 1e-12);
  EXPECT_NEAR(imperfections.at(3)[1], -5.0, 1e-12);
}

TEST_F(NodalImperfectionsConsoleTest, InputErrors) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"NODAL_IMPERFECTIONS NODE 0 VALUES 1 1 1", "Illegal integer number: 0"},
      {"NODAL_IMPERFECTIONS NODE 7 VALUES 1 1 1",
       "It is not possible to input imperfection for node 7 prior its coordinates are specified"},
      {"NODAL_IMPERFECTIONS CONST 0 0 1 GENERATE", "Undefined list"},
      {"NODAL_IMPERFECTIONS VALUES 1 1 1", "Syntax error reading ZELTO input"},
      {"NODAL_IMPERFECTIONS NODE 1 VALUES 1 x 1", "Syntax error reading ZELTO input"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0\n") + c.command + "\n";
    EXPECT_NE(run(text), 0) << c.command;
    const std::string all = job_file("job.err") + job_file("job.msg") + output;
    EXPECT_NE(all.find(c.message), std::string::npos) << c.command << "\n" << all;
  }
}

}  // namespace
