// Integration-point and element-node tables of the material state through the console
// host: every point and every element node of every element has its row, and the beam
// resultants integrated from the stresses at the element nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;

class IntegrationPointTablesConsoleTest : public ConsoleJobTest {};

// The square [0, 2] x [0, 2] in four plane-stress quadrilaterals (thickness 0.5), the
// edge x = 2 pulled by the nodal forces 1, 2, 1: the uniform stress sigma_xx = 4 / (2 x
// 0.5) = 4 and strain 4 / E = 0.004, eps_yy = -nu 0.004 = -0.001 at all 4 x 4 points and
// all 4 x 4 element nodes.
TEST_F(IntegrationPointTablesConsoleTest, StressAndStrainHaveARowForEveryPointAndElementNode) {
  const std::string text =
      "TASK DIMENSION 2\n"
      "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1 7 0 2 8 1 2 9 2 2\n"
      "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
      "LOAD CASE 1 NAME \"tension\"\n"
      "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
      "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1 NODE 6 DOF 1 VALUE 2 NODE 9 DOF 1 VALUE 1\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"
      "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRAIN\" END\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"STRESS\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  struct Table {
    const char* request;
    const char* location;
    double first;  // sigma_xx or eps_xx
  };
  const Table tables[] = {{"STRESS", "IP", 4.0}, {"STRAIN", "IP", 0.004}, {"STRESS", "ENode", 4.0}};
  size_t from = 0;
  for (const Table& t : tables) {
    SCOPED_TRACE(std::string(t.request) + " at " + t.location);
    const size_t at = out.find(std::string("Output data for request: ") + t.request + "\n", from);
    ASSERT_NE(at, std::string::npos) << out;
    from = at + 1;
    const size_t next = out.find("Output data for request: ", from);
    const auto rows = zk_console_test::request_table(out.substr(at, next == std::string::npos ? std::string::npos
                                                                                              : next - at),
                                                     t.request, 3, 1);
    ASSERT_EQ(rows.size(), 16u) << out.substr(at, 2000);
    for (int e = 1; e <= 4; ++e)
      for (int p = 1; p <= 4; ++p) {
        const auto row = rows.find({1, e, p});
        ASSERT_NE(row, rows.end()) << "element " << e << " point " << p;
        EXPECT_NEAR(row->second[0], t.first, 1e-4 * t.first) << "element " << e << " point " << p;
      }
  }
}

// Principal stresses at the integration points under uniaxial tension sigma along x:
// the largest is sigma along (1, 0, 0), the others 0; the request comes before any other
// request of the stress. The quarter-square mesh of the test above (sigma = 4, two values
// and two directions of two components) and the unit cube in one brick pulled by 0.25 at
// each corner of x = 1 (sigma = 1, three values, three directions of three components).
TEST_F(IntegrationPointTablesConsoleTest, PrincipalStressesOfUniaxialTension) {
  struct Case {
    const char* name;
    std::string text;
    double sigma;
    int dimension, elements, points;
  };
  const Case cases[] = {
      {"plane-stress quadrilaterals",
       "TASK DIMENSION 2\n"
       "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
       "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1 7 0 2 8 1 2 9 2 2\n"
       "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
       "LOAD CASE 1 NAME \"tension\"\n"
       "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0\n"
       "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1 NODE 6 DOF 1 VALUE 2 NODE 9 DOF 1 VALUE 1\n",
       4.0, 2, 4, 4},
      {"brick",
       "TASK DIMENSION 3\n"
       "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
       "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
       "JOINT COORDINATES 1 0 0 0 2 1 0 0 3 0 1 0 4 1 1 0 5 0 0 1 6 1 0 1 7 0 1 1 8 1 1 1\n"
       "ELEMENT INCIDENCES NNODES 8 1 8 7 5 6 4 3 1 2\n"
       "LOAD CASE 1 NAME \"tension\"\n"
       "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 5 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0\n"
       "    NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 3 DOF 3 VALUE 0\n"
       "  LOAD SIMPLE NODE 2 DOF 1 VALUE 0.25 NODE 4 DOF 1 VALUE 0.25 NODE 6 DOF 1 VALUE 0.25"
       " NODE 8 DOF 1 VALUE 0.25\n",
       1.0, 3, 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.text +
                  "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                  "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"PRINCIPAL_STRESS\" END\n"),
              0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const int n = c.dimension;
    const char* const labels_2d = "Max.       Min.     vmax_x     vmax_y     vmin_x     vmin_y";
    const char* const labels_3d = "Max.       Mid.       Min.     vmax_x     vmax_y     vmax_z     vmid_x";
    EXPECT_NE(out.find(n == 2 ? labels_2d : labels_3d), std::string::npos) << out;
    EXPECT_NE(out.find("Description: Principal Stress\n"), std::string::npos) << out;
    const auto rows = zk_console_test::request_table(out, "PRINCIPAL_STRESS", 3, static_cast<size_t>(n * (n + 1)));
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.elements * c.points)) << out;
    for (const auto& [key, v] : rows) {
      SCOPED_TRACE("element " + std::to_string(key[1]) + " point " + std::to_string(key[2]));
      EXPECT_NEAR(v[0], c.sigma, 1e-6 * c.sigma);
      for (int k = 1; k < n; ++k) EXPECT_NEAR(v[k], 0.0, 1e-6 * c.sigma) << "value " << k + 1;
      // The direction of the largest value is the x axis, either way round.
      EXPECT_NEAR(std::fabs(v[n]), 1.0, 1e-6);
      for (int j = 1; j < n; ++j) EXPECT_NEAR(v[n + j], 0.0, 1e-6) << "component " << j + 1;
    }
  }
}

// A cantilever of L = 4 along x in eight two-node beam-bars, section 0.3 x 0.5 (A = 0.15)
// in 2 x 2 cells, clamped at node 1 and pulled at its tip by P = 0.01 along x: the uniform
// axial stress P / A integrated over the section gives the normal force Nx = P at every
// element node, and no shear, torsion or bending.
TEST_F(IntegrationPointTablesConsoleTest, BeamResultantsAreIntegratedAtTheElementNodes) {
  std::string text =
      "TASK DIMENSION 3\nDLL TYPE \"ZKMaterials_Basic\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n"
      "JOINT COORDINATES";
  for (int i = 0; i <= 8; ++i) text += " " + std::to_string(i + 1) + " " + std::to_string(0.5 * i) + " 0 0";
  text +=
      "\nELEMENT TYPE ID 1 NAME \"BARS\" TYPE \"ZKIsoBeamBar2\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"bar\" TYPE \"Beam1D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 WIDTHS NUMBER 2 VALUES 1 1"
      " NUMBER_OF_IPS_IN_R 2 CS_WIDTH_EQN \"0.3\" CS_HEIGHT_EQN \"0.5\" VT_X_EQN \"0\" VT_Y_EQN \"0\""
      " VT_Z_EQN \"1\" ;\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT INCIDENCES NNODES 2";
  // Node 1 of an element at r = +1.
  for (int e = 1; e <= 8; ++e) text += " " + std::to_string(e) + " " + std::to_string(e + 1) + " " + std::to_string(e);
  text += "\nLOAD CASE 1 NAME \"tip\"\n  SUPPORT SIMPLE";
  for (int d = 1; d <= 6; ++d) text += " NODE 1 DOF " + std::to_string(d) + " VALUE 0";
  text +=
      "\n  LOAD SIMPLE NODE 9 DOF 1 VALUE 0.01\n"
      "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
      "OUTPUT LOCATION ELEMENT_NODES DATA LIST \"M_N_Q_BEAM\" END\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const size_t at = out.find("Output data for request: M_N_Q_BEAM\n");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find("Description: Integrated element stresses, i.e. cross sectional forces and moments\n", at),
            std::string::npos)
      << out.substr(at, 1000);
  EXPECT_NE(out.find("Nx        Qxy        Qxz        Tyz         My         Mz", at), std::string::npos)
      << out.substr(at, 1000);
  const auto rows = zk_console_test::request_table(out, "M_N_Q_BEAM", 3, 6);
  ASSERT_EQ(rows.size(), 16u) << out.substr(at, 3000);
  for (const auto& [key, values] : rows) {
    // Five significant digits are printed.
    EXPECT_NEAR(values[0], 0.01, 1e-6) << "element " << key[1] << " node " << key[2];
    for (int j = 1; j < 6; ++j) EXPECT_NEAR(values[j], 0.0, 1e-6) << "item " << j + 1 << " element " << key[1];
  }
}

}  // namespace
