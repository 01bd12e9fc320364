// Load cases with rigid bodies, inverse rigid bodies and complex supports and loads
// through the console host: a correct input runs, malformed items end the run with the
// syntax error at their line and word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::node_table;
using zk_console_test::read_text;

using ConsoleSupportsTest = zk_console_test::ConsoleJobTest;

const char* kModel =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 2 1  3 -2 1  4 -2 -1  5 2 -1\n"
    "LOAD CASE 1 NAME \"FLOOR\"\n";

TEST_F(ConsoleSupportsTest, TiesAndComplexItemsAreRead) {
  const std::string text = std::string(kModel) +
                           "  SUPPORT SIMPLE NODE 2 DOF 1 VALUE 0.0\n"
                           "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"FLOOR_NODES\" FIX_DOFS 35 RELEASE_DOFS 32\n"
                           "  INVERSE_RIGID_BODY SLAVE_ID 1 MASTER_SELECTION \"FLOOR_NODES\" FIX_DOFS 3\n"
                           "    MASTER_WEIGHT 0.25 0.25 0.25 0.25\n"
                           "  SUPPORT COMPLEX SLAVE NODE 3 DOF 2 MASTER NODE 4 DOF 2 * 0.5 NODE 5 DOF 2 * 0.5\n"
                           "  LOAD COMPLEX VALUE 10 SLAVE NODE 1 DOF 1 NODE 2 DOF 1\n"
                           "LOAD CASE 2 SUPPORT SLAVE 4 DOF 1 MASTER 5 DOF 1 * 1.0\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  EXPECT_EQ(read_text(folder / "job.msg").find("Exc:"), std::string::npos) << read_text(folder / "job.msg");
}

TEST_F(ConsoleSupportsTest, MalformedItemsEndTheRunAtTheirWord) {
  struct Case {
    const char* item;
    const char* word;
  };
  const Case cases[] = {
      {"  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"S\" FIX_DOFS x\n", "x"},
      {"  INVERSE_RIGID_BODY SLAVE_ID 1 MASTER_SELECTION S\n", "S"},
      {"  SUPPORT COMPLEX SLAVE 2 DOF 1 MASTER 1 DOF 1 * y\n", "y"},
      {"  LOAD COMPLEX VALUE 1 SLAVE 2 DOF q\n", "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(run(std::string(kModel) + c.item), 1) << output;
    const std::string msg = read_text(folder / "job.msg");
    EXPECT_NE(msg.find("ZKInpFExc: Syntax error reading ZELTO input, line: 4, file: " + input.string() +
                       ", data being processed:\n" + c.word),
              std::string::npos)
        << msg;
  }
}

// Three parallel bars along x (EA 1000, L 2: k = 500), each held at its left end; the
// right ends 4 and 6 follow node 2 through one complex support given by lists: the one
// master node of "M" serves both slaves of "SL", and the coefficient list gives slave s
// its entry s, or its last entry when it is shorter. With u4 = a u2 and u6 = b u2 a unit
// pull at node 2 gives u2 = 1 / (k (1 + a^2 + b^2)).
TEST_F(ConsoleSupportsTest, ListFormSupportRepeatsItsShortLists) {
  struct Case {
    const char* coefficients;
    double a, b;
  };
  const Case cases[] = {{"0.5 0.25", 0.5, 0.25}, {"0.5", 0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coefficients);
    std::string supports;
    for (int node = 1; node <= 6; ++node) {
      if (node % 2 == 1) supports += "  SUPPORT SIMPLE NODE " + std::to_string(node) + " DOF 1 VALUE 0\n";
      supports += "  SUPPORT SIMPLE NODE " + std::to_string(node) + " DOF 2 VALUE 0\n";
    }
    const std::string text = std::string(
                                 "TASK DIMENSION 2\n"
                                 "DLL TYPE \"ZKTestElements\" LOAD\n"
                                 "JOINT COORDINATES 1 0 0  2 2 0  3 0 1  4 2 1  5 0 2  6 2 2\n"
                                 "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000\n"
                                 "GEOMETRY ID 1 TYPE \"Truss\"\n"
                                 "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
                                 "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                 "ELEMENT INCIDENCES NNODES 2 1 1 2  2 3 4  3 5 6\n"
                                 "SELECTION \"SL\" LIST 4 6 ;\n"
                                 "SELECTION \"M\" LIST 2 ;\n"
                                 "SELECTION_REAL \"C\" LIST ") +
                             c.coefficients +
                             " ;\n"
                             "SET LINEAR\n"
                             "LOAD CASE 1\n" +
                             supports +
                             "  SUPPORT COMPLEX SLAVE LIST \"SL\" DOF 1 MASTER LIST \"M\" DOF 1 * LIST \"C\"\n"
                             "  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n"
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg") << read_text(folder / "job.err");
    const std::string out = read_text(folder / "job.out");
    const auto u = node_table(out, "DISPLACEMENTS", 0);
    const double u2 = 1.0 / (500.0 * (1.0 + c.a * c.a + c.b * c.b));
    for (const auto& [node, expected] : {std::pair{2, u2}, std::pair{4, c.a * u2}, std::pair{6, c.b * u2}}) {
      ASSERT_EQ(u.count(node), 1u) << node << out;
      ASSERT_FALSE(u.at(node).empty()) << node << out;
      EXPECT_NEAR(u.at(node)[0], expected, 1e-4 * u2) << node << out;  // five printed digits
    }
  }
}

}  // namespace
