// Temperature loads, nodal temperatures and the spring material through the console
// host: a bar heated uniformly or through its node values, free to elongate or held at
// both ends, the total temperature at its nodes, and a spring whose law is a table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class TemperatureSpringConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// A plane bar from (0, 0) to (2, 0), E 1000, unit area, alpha 1e-5, heated by dT = 20
// (VALUE 20, or the node values 10 and 30 whose mean at the bar's one point is 20):
// free it elongates by alpha dT L = 4e-4 with no force; held at both ends it carries
// sigma = -E alpha dT = -0.2, the reaction at node 1 is +0.2.
TEST_F(TemperatureSpringConsoleTest, HeatedBarFreeAndFixed) {
  struct Case {
    const char* name;
    const char* supports;
    const char* load;
    double u2, r1;
  };
  const char* free_bar = "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n";
  const char* fixed_bar =
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0\n";
  const Case cases[] = {
      {"free, uniform", free_bar, "LOAD TEMPERATURE GROUP 1 VALUE 20\n", 4e-4, 0.0},
      {"fixed, uniform", fixed_bar, "LOAD TEMPERATURE GROUP 1 20\n", 0.0, 0.2},
      {"free, node values", free_bar, "LOAD TEMPERATURE GROUP 1 NODE_ID 1 NODE_VALUE 10 NODE_ID 2 NODE_VALUE 30\n",
       4e-4, 0.0},
      {"fixed, node values", fixed_bar, "LOAD TEMPERATURE GROUP 1 NODE_ID 1 NODE_VALUE 10 NODE_ID 2 NODE_VALUE 30\n",
       0.0, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(
                                 "TASK DIMENSION 2\n"
                                 "DLL TYPE \"ZKTestElements\" LOAD\n"
                                 "JOINT COORDINATES 1 0 0  2 2 0\n"
                                 "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000 ALPHA 1e-5\n"
                                 "GEOMETRY ID 1 TYPE \"Truss\"\n"
                                 "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
                                 "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                 "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
                                 "SET LINEAR\n"
                                 "LOAD CASE 1\n") +
                             c.supports + c.load +
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 0);
    const auto r = zk_console_test::node_table(out, "REACTIONS", 0);
    ASSERT_EQ(u.count(2), 1u) << out;
    ASSERT_FALSE(u.at(2).empty()) << out;
    EXPECT_NEAR(u.at(2)[0], c.u2, 1e-9) << out;
    ASSERT_EQ(r.count(1), 1u) << out;
    EXPECT_NEAR(r.at(1)[0], c.r1, 1e-9) << out;
  }
}

// An AUTOMATIC history (temperatures 0, 20, 50 at t = 0, 1, 2 at both nodes) re-read at
// every step of the free bar: step 1 (0, 1] heats it by 20, step 2 (1, 2] by 30 more,
// so the bar has elongated by alpha 20 L = 4e-4 after step 1 and alpha 50 L = 1e-3 after
// step 2.
TEST_F(TemperatureSpringConsoleTest, AutomaticHistoryHeatsTheBarStepByStep) {
  std::string bytes;
  auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const double times[3] = {0.0, 1.0, 2.0}, temperatures[3] = {0.0, 20.0, 50.0};
  for (int r = 0; r < 3; ++r) {
    const int32_t n = 2;
    put(&times[r], 8);
    put(&n, 4);
    for (int32_t id = 1; id <= 2; ++id) {
      const double humidity = 0.5;
      put(&id, 4);
      put(&humidity, 8);
      put(&temperatures[r], 8);
    }
  }
  const std::string history = (folder / "history.bin").string();
  std::ofstream(history, std::ios::binary) << bytes;
  const std::string model =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 2 0\n"
      "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000 ALPHA 1e-5\n"
      "GEOMETRY ID 1 TYPE \"Truss\"\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "SET LINEAR\n"
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "LOAD TEMPERATURE GROUP 1 IMPORT RESULTS \"" +
      history + "\" AUTOMATIC\n";
  for (const auto& c : {std::pair<int, double>{1, 4e-4}, {2, 1e-3}}) {
    SCOPED_TRACE(c.first);
    std::string text = model;
    for (int s = 1; s <= c.first; ++s) text += "STEP ID " + std::to_string(s) + " STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
    text += "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 0);
    ASSERT_EQ(u.count(2), 1u) << out;
    ASSERT_FALSE(u.at(2).empty()) << out;
    EXPECT_NEAR(u.at(2)[0], c.second, 1e-9) << out;
  }
}

// NODAL TEMPERATURE: base 10 and 5 more at node 2 give the total temperatures 10 and 15
// at the bar's nodes.
TEST_F(TemperatureSpringConsoleTest, NodalTemperaturesAddToTheBase) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "DLL TYPE \"ZKTestElements\" LOAD\n"
      "JOINT COORDINATES 1 0 0  2 2 0\n"
      "NODAL TEMPERATURE BASE_TEMPERATURE 10 NODE 2 TEMPERATURE 5\n"
      "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000\n"
      "GEOMETRY ID 1 TYPE \"Truss\"\n"
      "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
      "SET LINEAR\n"
      "LOAD CASE 1\n"
      "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
      "LOAD INITIAL STRAIN GROUP 1 X 1e-3\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TOTAL_TEMPERATURE\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_NE(out.find("Group Elem. ENode TotalTemp. \n"
                     "Units                      C \n"
                     "    1     1     1        10. \n"
                     "    1     1     2        15. \n"),
            std::string::npos)
      << out;
}

// A one-node spring along DIRECTION -1 0 (unit area and length: its strain is the
// node's displacement along x) with the spring material whose law is the test table
// (0, 0), (0.001, 10), (0.002, 15), (0.004, 20). The node moved by 0.0015 and by 0.003:
// the spring force, and the node's reaction, is the table there, 12.5 and 17.5.
TEST_F(TemperatureSpringConsoleTest, SpringWithATabulatedLaw) {
  for (const auto& c : {std::pair<const char*, double>{"0.0015", 12.5}, {"0.003", 17.5}}) {
    SCOPED_TRACE(c.first);
    const std::string text = std::string(
                                 "TASK DIMENSION 2\n"
                                 "DLL TYPE \"ZKTestElements\" LOAD\n"
                                 "FUNCTION ID 4 TYPE \"ZKTestTableFunction\"\n"
                                 "MATERIAL ID 1 NAME \"spring\" TYPE \"ZKSpringMaterial\" K 1 FUNCTION 4\n"
                                 "ELEMENT TYPE ID 1 NAME \"springs\" TYPE \"ZKSpring\" LINEAR\n"
                                 "GEOMETRY ID 1 NAME \"spring\" TYPE \"Spring\" DIRECTION -1 0 AREA 1\n"
                                 "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                 "JOINT COORDINATES 1 3 1\n"
                                 "ELEMENT INCIDENCES NNODES 1 1 1\n"
                                 "LOAD CASE 1 NAME \"pull\"\n"
                                 "  SUPPORT SIMPLE NODE 1 DOF 2 VALUE 0 NODE 1 DOF 1 VALUE ") +
                             c.first +
                             "\n"
                             "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS", 0);
    ASSERT_EQ(r.count(1), 1u) << out;
    ASSERT_FALSE(r.at(1).empty()) << out;
    EXPECT_NEAR(std::fabs(r.at(1)[0]), c.second, 1e-6) << out;
  }
}

// A line spring of the plane along y (DIRECTION 0 1, thickness 1) on the line (0, 0)-(2, 0),
// E 1000, alpha 1e-5, heated by dT = 20 with both nodes held: each node's spring of
// length |v| = 1 and weight |v| t L / 2 = 1 would lengthen by alpha dT = 2e-4 and so
// presses its node with E alpha dT x 1 = 0.2, the node's reaction along y, in a linear
// step and over Newton-Raphson iterations alike.
TEST_F(TemperatureSpringConsoleTest, HeatedLineSpringPressesItsHeldNodes) {
  for (const char* solution : {"SET LINEAR", "SET NEWTON-RAPHSON FULL_NR ITERATION 20"}) {
    SCOPED_TRACE(solution);
    const std::string text =
        std::string("TASK DIMENSION 2\n"
                    "MATERIAL ID 1 NAME \"soil\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0 ALPHA 1e-5\n"
                    "ELEMENT TYPE ID 1 NAME \"bedding\" TYPE \"ZKLineSpring\" LINEAR\n"
                    "GEOMETRY ID 1 NAME \"bed\" TYPE \"Spring\" DIRECTION 0 1 GLOBAL THICKNESS 1\n"
                    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                    "JOINT COORDINATES 1 0 0  2 2 0\n"
                    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
                    "LOAD CASE 1 NAME \"warm\"\n"
                    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 "
                    "NODE 2 DOF 2 VALUE 0\n"
                    "  LOAD TEMPERATURE GROUP 1 VALUE 20\n") +
        solution +
        "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
        "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto r = zk_console_test::node_table(out, "REACTIONS", 2);
    for (int n = 1; n <= 2; ++n) {
      ASSERT_EQ(r.count(n), 1u) << out;
      EXPECT_NEAR(std::fabs(r.at(n)[1]), 0.2, 1e-3 * 0.2) << "node " << n << "\n" << out;
    }
  }
}

// A one-node spring along DIRECTION 1 0 (unit area and length) whose material combines
// two springs K 1000 and K 3000 by 0.3 and 0.7: the stiffness 300 + 2100 = 2400, so a
// unit force moves the node by 1 / 2400.
TEST_F(TemperatureSpringConsoleTest, CombinedSpringsGiveTheWeightedStiffness) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 TYPE \"ZKSpringMaterial\" K 1000\n"
      "MATERIAL ID 2 TYPE \"ZKSpringMaterial\" K 3000\n"
      "MATERIAL ID 3 NAME \"mix\" TYPE \"ZKCombinedMaterial\" COMPONENT 1 RATIO 0.3 COMPONENT 2 RATIO 0.7\n"
      "ELEMENT TYPE ID 1 NAME \"springs\" TYPE \"ZKSpring\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"spring\" TYPE \"Spring\" DIRECTION 1 0 AREA 1\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 3 GEOMETRY 1\n"
      "JOINT COORDINATES 1 3 1\n"
      "ELEMENT INCIDENCES NNODES 1 1 1\n"
      "LOAD CASE 1 NAME \"pull\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 1 DOF 1 VALUE 1\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = zk_console_test::node_table(out, "DISPLACEMENTS", 0);
  ASSERT_EQ(u.count(1), 1u) << out;
  ASSERT_FALSE(u.at(1).empty()) << out;
  EXPECT_NEAR(std::fabs(u.at(1)[0]), 1.0 / 2400.0, 1e-4 / 2400.0) << out;
}

}  // namespace
