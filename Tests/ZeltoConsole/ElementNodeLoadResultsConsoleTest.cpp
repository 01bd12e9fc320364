// Element-load results at element nodes through the console host: initial strains given
// per integration point carried to the nodes by the element's smoothing, and the
// temperature of a temperature load with the thermal strains recorded at the points, and
// the relative depth of solid nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::request_table;

class ElementNodeLoadResultsConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// One plane-stress quadrilateral of [0, 2] x [0, 1]: node 1 (2, 1) at the natural corner
// (+1, +1), 2 (0, 1), 3 (0, 0), 4 (2, 0); every node held.
const char* const kQuad =
    "TASK DIMENSION 2\n"
    "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0 ALPHA 1e-5\n"
    "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "JOINT COORDINATES 1 2 1 2 0 1 3 0 0 4 2 0\n"
    "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
    "LOAD CASE 1\nSUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0"
    " NODE 2 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 3 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 4 DOF 2 VALUE 0\n";

// The 2 x 2 Gauss points lie at (r, s) = (a, a), (a, -a), (-a, a), (-a, -a), a = 1/sqrt(3);
// x = 1 + r, so eps_xx = 1e-3 x is 1e-3 (1 + a) at points 1 and 2 and 1e-3 (1 - a) at 3 and
// 4. The element's default smoothing weighs the points by the node's shape function
// (sum h_a f / sum h_a, the sum of h_a over the points being 1): the nodes at x = 2 get
// 1e-3 ((1 + a)^3 + (1 - a)^3 + 2 (1 - a^2)) / 4 = 1e-3 (1 + a^2) = 4/3 e-3, those at
// x = 0 get 1e-3 (1 - a^2) = 2/3 e-3 (a mean over the points would give 1e-3 everywhere).
TEST_F(ElementNodeLoadResultsConsoleTest, InitialStrainPerPointIsSmoothedToTheNodes) {
  const double a = 1.0 / std::sqrt(3.0);
  char load[200];
  std::snprintf(load, sizeof load, "LOAD INITIAL STRAIN GROUP 1 IP 1 X %.17g IP 2 X %.17g IP 3 X %.17g IP 4 X %.17g\n",
                1e-3 * (1 + a), 1e-3 * (1 + a), 1e-3 * (1 - a), 1e-3 * (1 - a));
  const std::string text = std::string(kQuad) + load +
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_INIT_STRAIN_INCR\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const size_t at = out.find("Description: Current element incremental initial strain\n");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find("Group Elem. ENode     Var.XX \nUnits                   None \n", at), std::string::npos)
      << out.substr(at);
  const auto rows = request_table(out, "ELEM_INIT_STRAIN_INCR", 3);
  ASSERT_EQ(rows.size(), 4u) << out;
  const double expected[] = {4e-3 / 3, 2e-3 / 3, 2e-3 / 3, 4e-3 / 3};
  for (int n = 1; n <= 4; ++n) {
    const auto row = rows.find({1, 1, n});
    ASSERT_NE(row, rows.end()) << "node " << n << "\n" << out;
    // Five significant digits are printed.
    EXPECT_NEAR(row->second[0], expected[n - 1], 1e-4 * expected[n - 1]) << "node " << n;
  }
}

// A temperature change of 20 (alpha 1e-5): every element node shows the increment 20 and
// the total 20 (base temperature 0), followed by the thermal strain that the element
// recorded at its points, the same at all of them and so at every node: alpha dT = 2e-4
// in magnitude on xx and yy, with their labels.
TEST_F(ElementNodeLoadResultsConsoleTest, TemperatureAndItsThermalStrainAtTheNodes) {
  const std::string text = std::string("UNITS TEMPERATURE \"C\" ;\n") + kQuad +
                           "LOAD TEMPERATURE GROUP 1 VALUE 20\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TEMPERATURE_INCR\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TOTAL_TEMPERATURE\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  struct Table {
    const char* request;
    const char* label;
  };
  for (const Table& t : {Table{"ELEM_TEMPERATURE_INCR", "Temp.Incr."}, Table{"ELEM_TOTAL_TEMPERATURE", "TotalTemp."}}) {
    SCOPED_TRACE(t.request);
    const size_t at = out.find(std::string("Output data for request: ") + t.request + "\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find(std::string(t.label) + "   eps_T_XX   eps_T_YY", at), std::string::npos) << out.substr(at);
    const auto rows = request_table(out.substr(at), t.request, 3);
    ASSERT_EQ(rows.size(), 4u) << out.substr(at);
    for (const auto& [key, values] : rows) {
      ASSERT_GE(values.size(), 3u) << out.substr(at);
      EXPECT_NEAR(values[0], 20.0, 1e-9) << "node " << key[2];
      // Its sign follows the load factor with which the element recorded it.
      EXPECT_NEAR(std::fabs(values[1]), 2e-4, 1e-9) << "node " << key[2];
      EXPECT_NEAR(values[2], values[1], 1e-12) << "node " << key[2];
      EXPECT_NEAR(values[1], rows.begin()->second[1], 1e-12) << "node " << key[2];
    }
  }
}

// The quadrilateral held at nodes 2 and 3 (and 4 along y), free to expand, under the
// temperature change of 20: with every tolerance 0 no try converges (an error equal to
// its tolerance has not converged), so the one load reduction allowed takes the step again
// from the state before it with half its load. The totals come back with that state, and
// the try taken again adds its own: increment and total 10 at every node, the thermal
// strain alpha 10 = 1e-4.
TEST_F(ElementNodeLoadResultsConsoleTest, AStepTakenAgainWithLessLoadHoldsItsOwnTotals) {
  std::string quad = kQuad;
  quad = quad.substr(0, quad.find("SUPPORT SIMPLE")) +
         "SUPPORT SIMPLE NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 3 DOF 2 VALUE 0"
         " NODE 4 DOF 2 VALUE 0\n";
  const std::string text = std::string("UNITS TEMPERATURE \"C\" ;\n") + quad +
                           "LOAD TEMPERATURE GROUP 1 VALUE 20\n"
                           "SET NEWTON-RAPHSON ITERATION 1 DISPLACEMENT ERROR 0 RESIDUAL ERROR 0"
                           " ABSOLUTE RESIDUAL ERROR 0 ENERGY ERROR 0\n"
                           "SET STEP_LOAD_REDUCTION_ALLOWANCE 1\n"
                           "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TEMPERATURE_INCR\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TOTAL_TEMPERATURE\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_NE(msg.find("Step 1 applied only by 50 % of its original value due to step load reduction."),
            std::string::npos)
      << msg;
  for (const char* request : {"ELEM_TEMPERATURE_INCR", "ELEM_TOTAL_TEMPERATURE"}) {
    SCOPED_TRACE(request);
    const auto rows = request_table(out, request, 3);
    ASSERT_EQ(rows.size(), 4u) << out;
    for (const auto& [key, values] : rows) {
      ASSERT_GE(values.size(), 2u) << out;
      EXPECT_NEAR(values[0], 10.0, 1e-9) << "node " << key[2];
      EXPECT_NEAR(std::fabs(values[1]), 1e-4, 1e-12) << "node " << key[2];
    }
  }
}

// A temperature change of 20 with 4 more at node 2 (natural corner (-1, +1)): at the
// integration points the load's items follow the 16 of every element load with the type,
// the increment 20, the element's nodes N1 to N4 (1 to 4) with their values dT (4 at
// node 2), the reference values and the thermal strains of the point: at point 1
// (a, a), a = 1/sqrt(3), node 2's shape value is (1 - a)(1 + a)/4 = 1/6, so the
// temperature is 20 + 4/6 and the strain alpha times it, 2.0667e-4 in magnitude. At the
// element nodes the temperature is 20, and 24 at node 2.
TEST_F(ElementNodeLoadResultsConsoleTest, TemperatureItemsAtIntegrationPointsAndNodes) {
  const std::string text = std::string("UNITS TEMPERATURE \"C\" ;\n") + kQuad +
                           "LOAD TEMPERATURE GROUP 1 VALUE 20 NODE_ID 2 NODE_VALUE 4\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"ELEM_TEMPERATURE_INCR\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TEMPERATURE_INCR\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const size_t ips = out.find("Output data for request: ELEM_TEMPERATURE_INCR\n");
  ASSERT_NE(ips, std::string::npos) << out;
  const size_t nodes = out.find("Output data for request: ELEM_TEMPERATURE_INCR\n", ips + 1);
  ASSERT_NE(nodes, std::string::npos) << out;
  const std::string ip_table = out.substr(ips, nodes - ips);
  for (const char* label : {"Element load type Temp.incr.    N1    N2    N3    N4        dT1        dT2",
                            "T ref         T1", "Geometry file         History file  Auto  Unit   eps_T(1)   eps_T(2)"})
    EXPECT_NE(ip_table.find(label), std::string::npos) << label << "\n" << ip_table;
  // The rows: 16 load items (9 of them numbers here), then the type text, then numbers.
  const size_t row = ip_table.find("\n    1     1     1 ");
  ASSERT_NE(row, std::string::npos) << ip_table;
  const size_t type = ip_table.find("Temperature", row);
  ASSERT_NE(type, std::string::npos) << ip_table;
  std::istringstream in(ip_table.substr(type + 11));
  double v[14];
  for (double& x : v) ASSERT_TRUE(static_cast<bool>(in >> x)) << ip_table;
  EXPECT_EQ(v[0], 20.0);  // Temp.incr.
  EXPECT_EQ(v[1], 1.0);   // N1
  EXPECT_EQ(v[4], 4.0);   // N4
  EXPECT_EQ(v[6], 4.0);   // dT2
  double auto_flag = 0, unit = 0, eps1 = 0, eps2 = 0;
  ASSERT_TRUE(static_cast<bool>(in >> auto_flag >> unit >> eps1 >> eps2)) << ip_table;
  // Four significant digits are printed.
  EXPECT_NEAR(std::fabs(eps1), 1e-5 * (20.0 + 4.0 / 6.0), 5e-8) << ip_table;
  EXPECT_EQ(eps2, eps1);
  const auto rows = request_table(out.substr(nodes), "ELEM_TEMPERATURE_INCR", 3);
  ASSERT_EQ(rows.size(), 4u) << out.substr(nodes);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(rows.at({1, 1, n})[0], n == 2 ? 24.0 : 20.0) << "node " << n;
}

// A humidity change of 0.25 with 0.5 more at node 3: the increment at every element node
// is the load's value plus the node's own, 0.75 at node 3 and 0.25 elsewhere, and so is
// the total (base humidity 0).
TEST_F(ElementNodeLoadResultsConsoleTest, HumidityAtTheNodes) {
  const std::string text = std::string(kQuad) +
                           "LOAD HUMIDITY GROUP 1 VALUE 0.25 NODE_ID 3 NODE_VALUE 0.5\n"
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_HUMIDITY_INCR\" END\n"
                           "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEM_TOTAL_HUMIDITY\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  for (const char* request : {"ELEM_HUMIDITY_INCR", "ELEM_TOTAL_HUMIDITY"}) {
    SCOPED_TRACE(request);
    const size_t at = out.find(std::string("Output data for request: ") + request + "\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find(std::string(request) == "ELEM_HUMIDITY_INCR" ? "Humid.Incr" : "TotalHumid", at),
              std::string::npos)
        << out.substr(at);
    const auto rows = request_table(out.substr(at), request, 3);
    ASSERT_EQ(rows.size(), 4u) << out.substr(at);
    for (int n = 1; n <= 4; ++n) EXPECT_DOUBLE_EQ(rows.at({1, 1, n})[0], n == 3 ? 0.75 : 0.25) << "node " << n;
  }
}

// One eight-node brick of the unit cube: nodes 1 to 4 on its upper face (natural
// coordinate +1 of the brick's third direction) lie at the relative depth 1, nodes 5 to 8
// on the lower face at -1; the relative width is 0 for the solid.
TEST_F(ElementNodeLoadResultsConsoleTest, BrickNodesHaveTheirRelativeDepth) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 1 1 1 2 0 1 1 3 0 0 1 4 1 0 1 5 1 1 0 6 0 1 0 7 0 0 0 8 1 0 0\n"
      "ELEMENT INCIDENCES NNODES 8 1 1 2 3 4 5 6 7 8\n"
      "LOAD CASE 1\nSUPPORT SIMPLE NODE 5 DOF 1 VALUE 0 NODE 5 DOF 2 VALUE 0 NODE 5 DOF 3 VALUE 0"
      " NODE 6 DOF 2 VALUE 0 NODE 6 DOF 3 VALUE 0 NODE 7 DOF 3 VALUE 0\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"ELEMENT_ORIENTATION\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  EXPECT_NE(out.find("RelatDepth RelatWidth"), std::string::npos) << out;
  const auto rows = request_table(out, "ELEMENT_ORIENTATION", 3, 2);
  ASSERT_EQ(rows.size(), 8u) << out;
  for (int n = 1; n <= 8; ++n) {
    const auto row = rows.find({1, 1, n});
    ASSERT_NE(row, rows.end()) << "node " << n << "\n" << out;
    EXPECT_EQ(row->second[0], n <= 4 ? 1.0 : -1.0) << "node " << n;
    EXPECT_EQ(row->second[1], 0.0) << "node " << n;
  }
}

}  // namespace

namespace {

// The elements register their integration-point items: the coordinates x = 1 + r,
// y = (1 + s) / 2 at the 2 x 2 Gauss points (r, s) = (a, a), (a, -a), (-a, a), (-a, -a),
// a = 1/sqrt(3), and the displacements there: nodes 1 and 4 (x = 2) are moved by 2e-3 in x,
// so u = 1e-3 x, v = 0. The current coordinates are the displaced ones.
TEST_F(ElementNodeLoadResultsConsoleTest, IntegrationPointItemsOfTheElements) {
  std::string quad = kQuad;
  for (const char* held : {"NODE 1 DOF 1 VALUE 0", "NODE 4 DOF 1 VALUE 0"}) {
    const size_t at = quad.find(held);
    ASSERT_NE(at, std::string::npos);
    quad.replace(at + std::string(held).size() - 1, 1, "0.002");
  }
  const std::string text = quad +
                           "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                           "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"IP_COORDINATES\" END\n"
                           "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"REFERENCE_IP_COORDINATES\" END\n"
                           "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"DISPLACEMENTS_AT_IPS\" END\n";
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const double a = 1.0 / std::sqrt(3.0);
  const double r[4] = {a, a, -a, -a}, s[4] = {a, -a, a, -a};
  struct Item {
    const char* request;
    double stretch;  // of x by 1 + stretch
    bool displacement;
  };
  for (const Item& item : {Item{"IP_COORDINATES", 1e-3, false}, Item{"REFERENCE_IP_COORDINATES", 0.0, false},
                           Item{"DISPLACEMENTS_AT_IPS", 1e-3, true}}) {
    SCOPED_TRACE(item.request);
    const size_t at = out.find(std::string("Output data for request: ") + item.request + "\n");
    ASSERT_NE(at, std::string::npos) << out;
    const auto rows = request_table(out.substr(at), item.request, 3);
    ASSERT_EQ(rows.size(), 4u) << out.substr(at);
    for (int k = 1; k <= 4; ++k) {
      const auto& values = rows.at({1, 1, k});
      ASSERT_GE(values.size(), 2u);
      const double x = 1.0 + r[k - 1], y = (1.0 + s[k - 1]) / 2.0;
      // The table prints eight significant digits.
      const double expected_x = item.displacement ? item.stretch * x : (1.0 + item.stretch) * x;
      EXPECT_NEAR(values[0], expected_x, 1e-7) << "point " << k;
      EXPECT_NEAR(values[1], item.displacement ? 0.0 : y, 1e-7) << "point " << k;
    }
  }
}

}  // namespace
