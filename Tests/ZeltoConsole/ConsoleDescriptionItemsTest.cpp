// Description items printed by output requests through the console host: the averaged
// local coordinate system of the elements, and the left-hand-side table of the last step
// sorted by the first slave of each record.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

class ConsoleDescriptionItemsTest : public zk_console_test::ConsoleJobTest {};

// The test plug-in's springs compute no averaged matrix: every element shows the
// identity, 1 0 0 1, in a plane model.
TEST_F(ConsoleDescriptionItemsTest, LocalCoordinateSystemOfTheElements) {
  const char* text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 3 4  3 6 4\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
      "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"LOCAL_COORDS_SYSTEM\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg");
  const std::string out = job_file("job.out");
  const std::size_t at = out.find("Description: Average element transformation G2L matrix");
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t heading = out.find("Vrr        Vrs        Vsr        Vss \n", at);
  ASSERT_NE(heading, std::string::npos) << out;
  for (const char* row : {"    1     1 ", "    1     2 "}) {
    const std::size_t r = out.find(std::string("\n") + row, heading);
    ASSERT_NE(r, std::string::npos) << row << out;
    EXPECT_EQ(out.compare(r + 1 + std::string(row).size(), 44, "        1.         0.         0.         1. "), 0)
        << row << out;
  }
}

// Two springs along x over nodes 1, 2, 3, held at node 3 (first in the input) and at
// node 1: the sorted table shows the support of node 1 first (key 1 x 10 + 1 = 11
// before 3 x 10 + 1 = 31), its "BO" the record's position in the step's table.
TEST_F(ConsoleDescriptionItemsTest, SortedLeftHandSideTableAfterAStep) {
  const char* text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
      "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\n"
      "GEOMETRY ID 1 TYPE \"Truss\"\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2 2 2 3\n"
      "SET LINEAR\n"
      "LOAD CASE 1 SUPPORT SIMPLE NODE 3 DOF 1 VALUE 0.0 NODE 1 DOF 1 VALUE 0.0\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"CURRENT_LHS_BC_SORTED\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg");
  const std::string out = job_file("job.out");
  const std::size_t at = out.find("Description: Current sorted Lhs boundary conditions");
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t heading =
      out.find("   Id         BO         LC         BC        SO1        SN1        SD1        GD1      Value      RELAX \n",
               at);
  ASSERT_NE(heading, std::string::npos) << out;
  // Id, BO, LC, BC, then the one slave: its place, node and dof.
  const std::size_t first = out.find("\n    1          2          1          2          1          1          1 ", heading);
  const std::size_t second = out.find("\n    2          1          1          1          1          3          1 ", heading);
  EXPECT_NE(first, std::string::npos) << out;
  EXPECT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second) << out;
}

// A body load over element 2 of group 1 in the structural model: the element-load item
// shows the load's own items at (load case 1, load 1, 1): groups 1 to 1 by 1, elements 2
// to 2 by 1, constant 1, no coefficients or functions, global directions.
TEST_F(ConsoleDescriptionItemsTest, ElementLoadsOfALoadCase) {
  const char* text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
      "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 2\n"
      "GEOMETRY ID 1 TYPE \"Truss\"\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestLinearSpring\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2 2 2 3\n"
      "LOAD CASE 1 NAME \"DEAD\" LOAD BODY GROUP 1 ELEMENT 2\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"ELEMENT_LOAD\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg");
  const std::string out = job_file("job.out");
  const std::size_t at = out.find("Output data for request: ELEMENT_LOAD\nDescription: Element loads\n");
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t heading = out.find("Load   B.C.  Item GFrom Gr.To Gr.By EFrom El.To El.By ", at);
  ASSERT_NE(heading, std::string::npos) << out;
  EXPECT_NE(out.find("\n    1     1     1     1     1     1     2     2     1 ", heading), std::string::npos) << out;
}

}  // namespace
