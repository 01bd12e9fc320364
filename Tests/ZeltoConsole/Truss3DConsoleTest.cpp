// The 3D two-node truss of the basic 3D element library through the console host, with
// the element type text the main program writes for its rigid links: a tripod under an
// apex load against the closed-form bar forces and deflection, a single bar's axial
// stiffness E A / L along a skew direction, and the load of an initial strain.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class Truss3DConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// The element type line exactly as the main program writes it for its rigid links.
const char* const kHead =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"steel\" TYPE \"ZK1DElastIsotropic\" E 1000 MU 0\n"
    "\nELEMENT TYPE ID 2 NAME \"BEAMS\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
    "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.02\n"
    "ELEMENT GROUP ID 1 TYPE 2 MATERIAL 1 GEOMETRY 1\n";

const char* const kStep =
    "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
    "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n";

std::string fixed(int node) {
  std::string s;
  for (int d = 1; d <= 3; ++d) s += " NODE " + std::to_string(node) + " DOF " + std::to_string(d) + " VALUE 0";
  return s;
}

// Tripod: apex 4 at (0, 0, 4), supports 1 (3, 0, 0), 2 (-3, 0, 0), 3 (0, 3, 0); every bar
// L = 5, E A = 1000 x 0.02 = 20; apex load P = 1 downwards. With e_i = (S_i - apex) / L
// and tension N_i, equilibrium sum N_i e_i = (0, 0, P) gives
//   x: 3 N1 - 3 N2 = 0, y: 3 N3 = 0, z: -4 (N1 + N2) / 5 = 1  ->  N1 = N2 = -5/8, N3 = 0.
// Elongation -u . e_i = N_i L / (E A) = -25/160 for bars 1 and 2, 0 for bar 3:
//   u_x = 0, u_z = 5/4 x (-25/160) = -0.1953125, u_y = 4/3 u_z = -0.2604167.
// Reactions N_i e_i: node 1 (-0.375, 0, 0.5), node 2 (0.375, 0, 0.5), node 3 zero.
TEST_F(Truss3DConsoleTest, TripodMatchesTheClosedFormBarForcesAndDeflection) {
  const std::string text = std::string(kHead) +
                           "JOINT COORDINATES 1 3 0 0  2 -3 0 0  3 0 3 0  4 0 0 4\n"
                           "ELEMENT INCIDENCES NNODES 2 1 1 4  2 2 4  3 3 4\n"
                           "LOAD CASE 1 NAME \"apex\"\n  SUPPORT SIMPLE" +
                           fixed(1) + fixed(2) + fixed(3) + "\n  LOAD SIMPLE NODE 4 DOF 3 VALUE -1\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto u = node_table(out, "DISPLACEMENTS", 3);
  ASSERT_EQ(u.count(4), 1u) << out;
  const double tol = 1e-6;
  EXPECT_NEAR(u.at(4)[0], 0.0, tol) << out;
  EXPECT_NEAR(u.at(4)[1], -0.26041666666666667, tol) << out;
  EXPECT_NEAR(u.at(4)[2], -0.1953125, tol) << out;
  const auto r = node_table(out, "REACTIONS", 3);
  const double expected[3][3] = {{-0.375, 0.0, 0.5}, {0.375, 0.0, 0.5}, {0.0, 0.0, 0.0}};
  for (int n = 1; n <= 3; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(r.at(n)[d], expected[n - 1][d], tol) << "reaction at node " << n << " dof " << d + 1 << "\n" << out;
  }
}

// One bar from (1, 2, 3) to (3, 5, 9): L = |(2, 3, 6)| = 7, e = (2, 3, 6) / 7, E A / L =
// 20 / 7. Node 1 fixed, node 2 moved by d e (d = 0.07): the bar force is E A d / L = 0.2,
// the reactions -0.2 e at node 1 and 0.2 e at node 2 (the table prints 7 digits).
TEST_F(Truss3DConsoleTest, SingleBarHasTheAxialStiffness) {
  const double d = 0.07, e[3] = {2.0 / 7, 3.0 / 7, 6.0 / 7};
  std::string prescribed;
  for (int k = 0; k < 3; ++k) {
    std::ostringstream s;
    s.precision(17);
    s << " NODE 2 DOF " << k + 1 << " VALUE " << d * e[k];
    prescribed += s.str();
  }
  const std::string text = std::string(kHead) +
                           "JOINT COORDINATES 1 1 2 3  2 3 5 9\n"
                           "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
                           "LOAD CASE 1 NAME \"stretch\"\n  SUPPORT SIMPLE" +
                           fixed(1) + prescribed + "\n" + kStep;
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 3);
  ASSERT_EQ(r.count(1), 1u) << out;
  ASSERT_EQ(r.count(2), 1u) << out;
  const double force = 1000.0 * 0.02 * d / 7.0;  // E A d / L = 0.2
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r.at(1)[k], -force * e[k], 1e-6) << "dof " << k + 1 << "\n" << out;
    EXPECT_NEAR(r.at(2)[k], force * e[k], 1e-6) << "dof " << k + 1 << "\n" << out;
  }
}

// A bar of zero length (nodes 1 and 2 at the origin) has the Jacobian L / 2 = 0: the run
// reports 311 for element 1 and ends.
TEST_F(Truss3DConsoleTest, ZeroLengthBarReports311) {
  const std::string text = std::string(kHead) +
                           "JOINT COORDINATES 1 0 0 0  2 0 0 0  3 1 1 1\n"
                           "ELEMENT INCIDENCES NNODES 2 1 1 2  2 1 3\n"
                           "LOAD CASE 1 NAME \"a\"\n  SUPPORT SIMPLE" +
                           fixed(1) + fixed(2) + " NODE 3 DOF 2 VALUE 0 NODE 3 DOF 3 VALUE 0\n" +
                           "  LOAD SIMPLE NODE 3 DOF 1 VALUE 1\n" + kStep;
  EXPECT_EQ(run_job(text), 1) << output << msg;
  EXPECT_NE(msg.find("Negative or zero value of element Jacobian: 0, in element id: 1, group id: 1"),
            std::string::npos)
      << msg;
}

// With the negligible size set to 0.01 a bar of length L = 1e-4 has the Jacobian
// L / 2 = 5e-5, between the size's cube (1e-6) and its square (1e-4). A space bar is
// refused only below the cube, so it takes the pull F = 1 and stretches by
// F L / (E A) = 1e-4 / 20 = 5e-6; a plane bar is refused below the square (311).
TEST_F(Truss3DConsoleTest, ShortBarAgainstTheNegligibleSize) {
  struct Case {
    int dimension;
    const char* coordinates;
    const char* supports;
    bool computed;
  };
  const Case cases[] = {
      {3, "1 0 0 0  2 0.0001 0 0",
       " NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 1 DOF 3 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 2 DOF 3 VALUE 0",
       true},
      {2, "1 0 0  2 0.0001 0", " NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dimension);
    std::string text = std::string(kHead) + "JOINT COORDINATES " + c.coordinates +
                       "\nELEMENT INCIDENCES NNODES 2 1 1 2\nSET ABSOLUTE NEGLIGIBLE_SIZE 0.01\n"
                       "LOAD CASE 1 NAME \"pull\"\n  SUPPORT SIMPLE" +
                       c.supports + "\n  LOAD SIMPLE NODE 2 DOF 1 VALUE 1\n" + kStep;
    text.replace(text.find("TASK DIMENSION 3"), 16, "TASK DIMENSION " + std::to_string(c.dimension));
    const int status = run_job(text);
    const bool refused = msg.find("Negative or zero value of element Jacobian: 5e-05") != std::string::npos;
    EXPECT_EQ(refused, !c.computed) << msg;
    if (!c.computed) {
      EXPECT_NE(status, 0);
      continue;
    }
    ASSERT_EQ(status, 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], 5e-6, 1e-12) << out;
  }
}

}  // namespace

// A bar of L = 2 and A = 0.5 along x, held at node 1 and free along x at node 2, under the
// initial strain eps0 = 1e-3, in one linear step. The test user material's tangent is
// FACTOR 2 times its elastic stiffness E = 1000 (its library has no elastic entry of its
// own). The load vector of the initial strain is D A eps0 with the stiffness the step
// predicts with, the same D as the step's matrix D A / L, so the free end moves by
// eps0 L = 0.002 and the bar is left without stress and the support without reaction,
// with the elastic and with the tangent predictor alike (taking E for the load, the
// tangent step would move it by half of that).
TEST_F(Truss3DConsoleTest, InitialStrainLoadsWithThePredictedStiffness) {
  for (const char* predictor : {"ELASTIC_PREDICTOR", "TANGENT_PREDICTOR"}) {
    SCOPED_TRACE(predictor);
    const std::string text =
        "TASK DIMENSION 3\n"
        "MATERIAL ID 1 NAME \"bar\" TYPE \"ZK3DUserMaterial\" E 1000 MU 0 UserMaterialDLL"
        " \"libZKTestUserMaterialNoElastic64.so\" FACTOR 2\n"
        "ELEMENT TYPE ID 1 NAME \"bars\" TYPE \"ZKIsoTruss<xx>\" LINEAR ;\n"
        "GEOMETRY ID 1 NAME \"bar\" TYPE \"Truss\" AREA 0.5\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
        "JOINT COORDINATES 1 0 0 0  2 2 0 0\nELEMENT INCIDENCES NNODES 2 1 1 2\n"
        "LOAD CASE 1 NAME \"strain\"\n  SUPPORT SIMPLE" +
        fixed(1) + " NODE 2 DOF 2 VALUE 0 NODE 2 DOF 3 VALUE 0\n  LOAD INITIAL STRAIN GROUP 1 X 1e-3\n" +
        zk_console_test::replaced(kStep, "SET LINEAR\n", std::string("SET LINEAR\nSET ") + predictor + "\n");
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto u = node_table(out, "DISPLACEMENTS", 3);
    ASSERT_EQ(u.count(2), 1u) << out;
    EXPECT_NEAR(u.at(2)[0], 0.002, 1e-9) << out;
    const auto r = node_table(out, "REACTIONS", 3);
    ASSERT_EQ(r.count(1), 1u) << out;
    EXPECT_NEAR(r.at(1)[0], 0.0, 1e-9) << out;
  }
}
