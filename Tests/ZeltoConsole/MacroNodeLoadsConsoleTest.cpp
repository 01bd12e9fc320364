// Body loads through the console host on meshed solids and plates: the self-weight of a
// block of bricks, and body and boundary loads given at macro nodes of the generator,
// sampled at sub-points of their cells and applied once to the element that holds each.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

class MacroNodeLoadsConsoleTest : public ConsoleJobTest {
 protected:
  int run_job(const std::string& text) {
    const int status = run(text);
    out = job_file("job.out");
    msg = job_file("job.msg") + job_file("job.err");
    return status;
  }
  std::string out, msg;
};

// The square [0, 2] x [0, 2] in four plane-stress quadrilaterals, nodes 1 to 9 row by
// row (node 5 at the centre), every node held in both directions, so that each node's
// reaction is minus the load it receives.
std::string plate(const std::string& loads, const char* type = "ZKIsoQuad<xxxx>") {
  return std::string("TASK DIMENSION 2\n"
                     "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                     "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"") +
         type +
         "\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 0.5\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "JOINT COORDINATES 1 0 0 2 1 0 3 2 0 4 0 1 5 1 1 6 2 1 7 0 2 8 1 2 9 2 2\n"
         "ELEMENT INCIDENCES NNODES 4 1 1 2 5 4  2 2 3 6 5  3 4 5 8 7  4 5 6 9 8\n"
         "MACRO_JOINT COORDINATES 1 2 2 2 0 2 3 0 0 4 2 0\n" +
         loads +
         "LOAD CASE 1 NAME \"held\"\n  SUPPORT SIMPLE"
         " NODE 1 DOF 1 VALUE 0 NODE 2 DOF 1 VALUE 0 NODE 3 DOF 1 VALUE 0 NODE 4 DOF 1 VALUE 0"
         " NODE 5 DOF 1 VALUE 0 NODE 6 DOF 1 VALUE 0 NODE 7 DOF 1 VALUE 0 NODE 8 DOF 1 VALUE 0 NODE 9 DOF 1 VALUE 0\n"
         "  SUPPORT SIMPLE"
         " NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0 NODE 3 DOF 2 VALUE 0 NODE 4 DOF 2 VALUE 0"
         " NODE 5 DOF 2 VALUE 0 NODE 6 DOF 2 VALUE 0 NODE 7 DOF 2 VALUE 0 NODE 8 DOF 2 VALUE 0 NODE 9 DOF 2 VALUE 0\n"
         "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
         "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
}

// One quadrilateral cell of the macro nodes 1 (2, 2), 2 (0, 2), 3 (0, 0), 4 (2, 0) (the
// corner order (+1, +1), (-1, +1), (-1, -1), (+1, -1)) with 3 x 3 sub-points, which fall
// on the nine mesh nodes. Each carries the intensity at its place times its share of the
// cell: 1/4 at the corners, 1/2 at the edge midpoints, 1 at the centre (half-widths 1/2
// of the parametric interval, cell 2 x 2). A uniform q = 3 along y (mask 2) gives the
// reactions -0.75, -1.5 and -3, their sum -q x area = -12; the loads along x stay 0. The
// centre and the edge midpoints lie on several elements and are applied once.
// The field q = x + y (4, 2, 0, 2 at the macro nodes) gives q(node) x share, summing to
// the integral of x + y over the square, 8 (the trapezoidal shares are exact for it).
// The isoparametric and the Q10 quadrilaterals take the loads alike.
TEST_F(MacroNodeLoadsConsoleTest, BodyLoadAtMacroNodesReachesTheElementsOnceAtItsSubPoints) {
  struct Case {
    const char* name;
    const char* loads;
    double q[4];  // at macro nodes 1 to 4
  };
  const Case cases[] = {{"uniform", "3 3 3 3", {3, 3, 3, 3}}, {"linear", "4 2 0 2", {4, 2, 0, 2}}};
  const double xs[] = {0, 1, 2, 0, 1, 2, 0, 1, 2}, ys[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  for (const char* type : {"ZKIsoQuad<xxxx>", "ZKQ104"})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(type) + ", " + c.name);
    const std::string lists = std::string("SELECTION \"cells\" LIST 1 2 3 4 ;\nSELECTION_REAL \"q\" LIST ") +
                              c.loads +
                              " ;\n"
                              "LOAD CASE 2 NAME \"pressure\"\n"
                              "  LOAD BODY GROUP 1 MNODE_IDS \"cells\" MNODE_LOADS \"q\" MNODE_DOFS_MASK 2"
                              " MNODE_DIM1 3 MNODE_DIM2 3\n";
    std::string text = plate(lists, type);
    text.replace(text.find("LOAD CASE 1 * 1.0"), 17, "LOAD CASE 1 * 1.0 2 * 1.0");
    ASSERT_EQ(run_job(text), 0) << output << msg;
    const auto r = node_table(out, "REACTIONS", 0);
    double sum = 0.0;
    for (int n = 1; n <= 9; ++n) {
      ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
      ASSERT_GE(r.at(n).size(), 2u) << out;
      const double x = xs[n - 1], y = ys[n - 1];
      // Bilinear field of the corner values, and the node's share of the cell.
      const double q = (c.q[0] * x * y + c.q[1] * (2 - x) * y + c.q[2] * (2 - x) * (2 - y) + c.q[3] * x * (2 - y)) / 4;
      const double share = (x == 1 ? 1.0 : 0.5) * (y == 1 ? 1.0 : 0.5);
      EXPECT_NEAR(r.at(n)[1], -q * share, 1e-4 * 3) << "node " << n << "\n" << out;
      EXPECT_NEAR(r.at(n)[0], 0.0, 1e-9) << "node " << n;
      sum += r.at(n)[1];
    }
    EXPECT_NEAR(sum, c.q[0] == 3 ? -12.0 : -8.0, 1e-3) << out;
  }
}

// A boundary load given at the macro nodes 2 (0, 2) and 1 (2, 2) along the top edge y = 2
// (one line cell, corner xi = +1 first: ids 2 1), q = 5 along y, three sub-points at the
// nodes 7, 8, 9 with the shares 1/2, 1, 1/2 of the edge's length 2: forces 2.5, 5, 2.5.
TEST_F(MacroNodeLoadsConsoleTest, BoundaryLoadAtMacroNodesActsAlongItsLineCell) {
  std::string text = plate(
      "SELECTION \"edge\" LIST 2 1 ;\nSELECTION_REAL \"qe\" LIST 5 5 ;\nSELECTION \"top\" LIST 7 8 9 ;\n"
      "LOAD CASE 2 NAME \"edge\"\n"
      "  LOAD BOUNDARY GROUP 1 NODES \"top\" EDGE MNODE_IDS \"edge\" MNODE_LOADS \"qe\" MNODE_DOFS_MASK 2"
      " MNODE_DIM1 3\n");
  text.replace(text.find("LOAD CASE 1 * 1.0"), 17, "LOAD CASE 1 * 1.0 2 * 1.0");
  ASSERT_EQ(run_job(text), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 0);
  const double expected[] = {0, 0, 0, 0, 0, 0, -2.5, -5, -2.5};
  for (int n = 1; n <= 9; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    EXPECT_NEAR(r.at(n)[1], expected[n - 1], 1e-4 * 5) << "node " << n << "\n" << out;
  }
}

// Macro-node ids that the generator does not hold are refused with message 356 naming
// the load, and the step does not run.
TEST_F(MacroNodeLoadsConsoleTest, UnknownMacroNodeIsRefused) {
  std::string text = plate(
      "SELECTION \"cells\" LIST 1 2 3 17 ;\nSELECTION_REAL \"q\" LIST 3 3 3 3 ;\n"
      "LOAD CASE 2 NAME \"pressure\"\n"
      "  LOAD BODY GROUP 1 MNODE_IDS \"cells\" MNODE_LOADS \"q\" MNODE_DOFS_MASK 2 MNODE_DIM1 3 MNODE_DIM2 3\n");
  text.replace(text.find("LOAD CASE 1 * 1.0"), 17, "LOAD CASE 1 * 1.0 2 * 1.0");
  EXPECT_NE(run_job(text), 0) << out;
  EXPECT_NE(msg.find("Inadequate macro nodes or loads defined in"), std::string::npos) << msg;
}

// The block [0, 2] x [0, 1] x [0, 1] in two bricks (volume 2), its base z = 0 held, under
// its self-weight rho g = 2.5 x 9.81 = 24.525 downwards: the vertical reactions carry
// rho g V = 49.05, nothing horizontal.
TEST_F(MacroNodeLoadsConsoleTest, SelfWeightOfABrickBlockEqualsItsReactions) {
  auto id = [](int i, int j, int k) { return i + 3 * j + 6 * k + 1; };
  std::ostringstream text;
  text << "TASK DIMENSION 3\n"
          "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
          "ELEMENT TYPE ID 1 NAME \"solids\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
          "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
          "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j <= 1; ++j)
      for (int i = 0; i <= 2; ++i) text << " " << id(i, j, k) << " " << i << " " << j << " " << k;
  text << "\nELEMENT INCIDENCES NNODES 8";
  for (int i = 0; i <= 1; ++i)
    text << " " << i + 1 << " " << id(i + 1, 1, 1) << " " << id(i, 1, 1) << " " << id(i, 0, 1) << " "
         << id(i + 1, 0, 1) << " " << id(i + 1, 1, 0) << " " << id(i, 1, 0) << " " << id(i, 0, 0) << " "
         << id(i + 1, 0, 0);
  text << "\nLOAD CASE 1 NAME \"base\"\n  SUPPORT SIMPLE";
  for (int n = 1; n <= 6; ++n)
    for (int d = 1; d <= 3; ++d) text << " NODE " << n << " DOF " << d << " VALUE 0";
  text << "\nLOAD CASE 2 NAME \"self weight\"\n  LOAD BODY GROUP 1 Z -24.525\n"
          "SET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 2 * 1.0 EXECUTE\n"
          "OUTPUT LOCATION NODES DATA LIST \"REACTIONS\" END\n";
  ASSERT_EQ(run_job(text.str()), 0) << output << msg;
  const auto r = node_table(out, "REACTIONS", 0);
  double sum[3] = {0, 0, 0};
  for (int n = 1; n <= 6; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    ASSERT_GE(r.at(n).size(), 3u) << out;
    for (int d = 0; d < 3; ++d) sum[d] += r.at(n)[d];
  }
  const double W = 24.525 * 2.0;
  // Five significant digits per printed reaction.
  EXPECT_NEAR(sum[2], W, 1e-4 * W) << out;
  EXPECT_NEAR(sum[0], 0.0, 1e-4 * W) << out;
  EXPECT_NEAR(sum[1], 0.0, 1e-4 * W) << out;
}

}  // namespace
