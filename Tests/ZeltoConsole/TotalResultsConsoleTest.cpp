// The total strain and stress of integration points: the material state's vectors plus
// what the element's total initial strain and stress loads impose there.
//
// One plane-stress quadrilateral 2 x 1 (E 1000, nu 0) under an initial stress
// sigma_yy = 2.5 and an initial strain eps_xx = 1e-3 (held along x at x = 0 only, it
// takes the initial strain freely). Free in y, the element relaxes the initial stress: its
// state stress is -2.5 and the total 0. Held in y at every node it keeps it: state 0,
// total 2.5.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

// The rows of an integration-point table in the printed order.
std::vector<std::vector<double>> ip_table(const std::string& out, const std::string& request) {
  std::vector<std::vector<double>> rows;
  for (const auto& [key, values] : zk_console_test::request_table(out, request, 3)) rows.push_back(values);
  return rows;
}

class TotalResultsConsole : public ConsoleJobTest {};

TEST_F(TotalResultsConsole, InitialLoadsAddToTheStateAtEveryIntegrationPoint) {
  struct Case {
    const char* what;
    const char* supports;
    double state_yy, total_yy;
  };
  const Case cases[] = {
      {"free in y", "NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0", -2.5, 0.0},
      {"held in y",
       "NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 2 VALUE 0 "
       "NODE 4 DOF 2 VALUE 0",
       0.0, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string(
                                 "TASK DIMENSION 2\n"
                                 "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
                                 "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                                 "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
                                 "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                 "JOINT COORDINATES 1 0 0 2 2 0 3 2 1 4 0 1\n"
                                 "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
                                 "LOAD CASE 1\nSUPPORT SIMPLE ") +
                             c.supports +
                             "\nLOAD INITIAL STRAIN GROUP 1 X 1e-3\nLOAD INITIAL STRESS GROUP 1 Y 2.5\n"
                             "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_STRAIN\" \"TOTAL_STRESS\" \"STRAIN\" "
                             "\"STRESS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto total_strain = ip_table(out, "TOTAL_STRAIN"), strain = ip_table(out, "STRAIN");
    const auto total_stress = ip_table(out, "TOTAL_STRESS"), stress = ip_table(out, "STRESS");
    ASSERT_EQ(total_strain.size(), 4u) << out;
    ASSERT_EQ(total_stress.size(), 4u);
    ASSERT_FALSE(strain.empty());
    ASSERT_FALSE(stress.empty());
    // The element's strain and stress are uniform, so every point's total is compared
    // with the state's first point.
    for (size_t p = 0; p < 4; ++p) {
      EXPECT_NEAR(total_strain[p][0], strain[0][0] + 1e-3, 1e-12);
      EXPECT_NEAR(total_strain[p][1], strain[0][1], 1e-12);
      EXPECT_NEAR(total_stress[p][1], c.total_yy, 1e-9);
      EXPECT_NEAR(total_stress[p][0], stress[0][0], 1e-12);
    }
    EXPECT_NEAR(stress[0][1], c.state_yy, 1e-9);
  }
}

}  // namespace

namespace {

// A bar of the test plug-in heated by dT = 20 (alpha 1e-5) records at its point the thermal
// strain as the temperature load keeps it, negated: -alpha dT = -2e-4, which the total
// strain adds to the state's strain as stored.
TEST_F(TotalResultsConsole, ThermalStrainRecordIsAdded) {
  const std::string text =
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
      "LOAD TEMPERATURE GROUP 1 VALUE 20\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_STRAIN\" \"STRAIN\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto total = zk_console_test::request_table(out, "TOTAL_STRAIN", 3);
  const auto state = zk_console_test::request_table(out, "STRAIN", 3);
  ASSERT_EQ(total.size(), 1u) << out;
  ASSERT_EQ(state.size(), 1u) << out;
  EXPECT_NEAR(total.begin()->second[0], state.begin()->second[0] - 2e-4, 1e-15);
}

}  // namespace

namespace {

// A plane-stress quadrilateral 2 x 1 (E 1000, nu 0, alpha 1e-5) heated by dT = 20: free it
// grows by alpha dT = 2e-4 in both directions (u = 4e-4 at x = 2, v = 2e-4 at y = 1) with
// no stress; held at every node it carries sigma_xx = sigma_yy = -E alpha dT = -0.2. The
// same by the linear and the Newton-Raphson solution.
TEST_F(TotalResultsConsole, HeatedQuadrilateralExpandsOrIsStressed) {
  struct Case {
    const char* what;
    const char* solution;
    const char* supports;
    double u2, v3, stress;
  };
  const char* free_quad = "NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0";
  const char* held_quad =
      "NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 1 VALUE 0 "
      "NODE 3 DOF 2 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 4 DOF 2 VALUE 0";
  const Case cases[] = {
      {"free, linear", "SET LINEAR", free_quad, 4e-4, 2e-4, 0.0},
      {"free, Newton-Raphson", "SET NEWTON-RAPHSON", free_quad, 4e-4, 2e-4, 0.0},
      {"held, linear", "SET LINEAR", held_quad, 0.0, 0.0, -0.2},
      {"held, Newton-Raphson", "SET NEWTON-RAPHSON", held_quad, 0.0, 0.0, -0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = std::string(
                                 "TASK DIMENSION 2\n"
                                 "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0 "
                                 "ALPHA 1e-5\n"
                                 "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                                 "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
                                 "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                                 "JOINT COORDINATES 1 0 0 2 2 0 3 2 1 4 0 1\n"
                                 "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n"
                                 "LOAD CASE 1\nSUPPORT SIMPLE ") +
                             c.supports + "\nLOAD TEMPERATURE GROUP 1 VALUE 20\n" + c.solution +
                             "\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                             "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                             "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"TOTAL_STRESS\" END\n";
    ASSERT_EQ(run(text), 0) << output << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto u = zk_console_test::node_table(out, "DISPLACEMENTS");
    ASSERT_EQ(u.count(3), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], c.u2, 1e-12);
    EXPECT_NEAR(u.at(3)[1], c.v3, 1e-12);
    const auto stress = zk_console_test::request_table(out, "TOTAL_STRESS", 3);
    ASSERT_EQ(stress.size(), 4u) << out;
    for (const auto& [point, s] : stress) {
      EXPECT_NEAR(s[0], c.stress, 1e-12);
      EXPECT_NEAR(s[1], c.stress, 1e-12);
    }
  }
}

}  // namespace
