// The gap elements in space of the basic 3D element library through the console host, with
// the no-tension interface law of the test plug-in (K_NN 1000 closed, K_NN_MIN 1 open,
// K_TT 200 in both in-face directions). Face 1 lies in z = 0 (held), face 2 above it in
// z = lift, moved by prescribed displacements; the reactions are the interface forces.
// Face 1 numbered clockwise seen from above: the frame's rows are (1, 0, 0), (0, -1, 0)
// and the normal (0, 0, -1), which points from face 2 to face 1, so the normal strain
// (face 1 minus face 2 along it) is face 2's lift uz, positive when the faces separate.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "GapConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;

struct Gap3DCase {
  const char* name;
  int nodes;               // 8: two unit squares, 6: two right triangles of legs 1
  double ux, uy, uz;       // face 2's prescribed displacement
  double rx, ry, rz;       // the reaction at each face-2 node (face 1 the opposite)
};

// The strain (-ux, uy, uz) in the frame gives the tractions (-K_TT ux, K_TT uy, K uz),
// K = K_NN closed, K_NN_MIN open; B^T tau integrated over the mid-surface puts -tau times
// the integral of the pair's shape function on each face-2 node, which the frame turns back
// into (K_TT ux, K_TT uy, K uz) times that integral: area 1 / 4 per node of the square
// (2 x 2 points integrate the bilinear functions exactly), area 1/2 / 3 = 1/6 per node of
// the triangle.
//   closing by 0.001:   1000 x -0.001 = -1 along z, -1/4 (square) and -1/6 (triangle);
//   opening by 0.1:     1 x 0.1 = 0.1, 0.025 and 0.1/6;
//   sliding by 0.01:    200 x 0.01 = 2 along x or y, 0.5 and 1/3.
class Gap3DContactTest : public ConsoleJobTest, public ::testing::WithParamInterface<Gap3DCase> {};

std::string gap_3d_job(const Gap3DCase& c) {
  const double lift = 0.05;
  const std::string z = number(lift);
  std::string joints, incidences, type;
  int face_nodes = 0;
  if (c.nodes == 8) {
    type = "ZKIsoGap<xxxxxxxx>";
    face_nodes = 4;
    joints = "1 0 0 0  2 0 1 0  3 1 1 0  4 1 0 0  5 0 0 " + z + "  6 0 1 " + z + "  7 1 1 " + z + "  8 1 0 " + z;
    incidences = "1 2 3 4 5 6 7 8";
  } else {
    type = "ZKIsoGap<xxxxxx>";
    face_nodes = 3;
    joints = "1 0 0 0  2 0 1 0  3 1 0 0  4 0 0 " + z + "  5 0 1 " + z + "  6 1 0 " + z;
    incidences = "1 2 3 4 5 6";
  }
  const double u[3] = {c.ux, c.uy, c.uz};
  return zk_console_test::gap_contact_job("DLL TYPE \"ZKTestElements\" LOAD\n", type, c.nodes, face_nodes, " " + joints,
                                          " " + incidences, u);
}

TEST_P(Gap3DContactTest, ReactionsAreTheInterfaceForces) {
  const Gap3DCase& c = GetParam();
  ASSERT_EQ(run(gap_3d_job(c)), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 3);
  const double expected[3] = {c.rx, c.ry, c.rz};
  for (int n = 1; n <= c.nodes; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    const double sign = n > c.nodes / 2 ? 1.0 : -1.0;
    for (int d = 0; d < 3; ++d)
      EXPECT_NEAR(r.at(n)[static_cast<size_t>(d)], sign * expected[d], 1e-4 * std::fabs(expected[d]) + 1e-9)
          << "component " << d + 1 << " at node " << n << "\n" << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Contact, Gap3DContactTest,
                         ::testing::Values(Gap3DCase{"SquaresClosing", 8, 0.0, 0.0, -0.001, 0.0, 0.0, -0.25},
                                           Gap3DCase{"SquaresOpening", 8, 0.0, 0.0, 0.1, 0.0, 0.0, 0.025},
                                           Gap3DCase{"SquaresSlidingX", 8, 0.01, 0.0, 0.0, 0.5, 0.0, 0.0},
                                           Gap3DCase{"SquaresSlidingY", 8, 0.0, 0.01, 0.0, 0.0, 0.5, 0.0},
                                           Gap3DCase{"TrianglesClosing", 6, 0.0, 0.0, -0.001, 0.0, 0.0, -1.0 / 6},
                                           Gap3DCase{"TrianglesOpening", 6, 0.0, 0.0, 0.1, 0.0, 0.0, 0.1 / 6},
                                           Gap3DCase{"TrianglesSlidingX", 6, 0.01, 0.0, 0.0, 1.0 / 3, 0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
