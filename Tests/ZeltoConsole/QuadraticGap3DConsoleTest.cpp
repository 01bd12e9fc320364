// The quadratic gap elements in space of the extended 3D element library through the
// console host, with the no-tension interface law of the test plug-in (K_NN 1000 closed,
// K_NN_MIN 1 open, K_TT 200 in both in-face directions). Face 1 lies in z = 0 (held), face
// 2 above it in z = lift, moved as a whole by prescribed displacements; the reactions are
// the interface forces. Face 1 is numbered clockwise seen from above, as for the linear
// gaps: the normal strain is face 2's lift, positive when the faces separate.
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

struct QuadraticGapCase {
  const char* name;
  int nodes;          // 16: two unit squares of eight nodes, 12: two right triangles of legs 1, six nodes
  double ux, uy, uz;  // face 2's prescribed displacement
  double traction[3];  // the interface traction along x, y, z on face 2
};

// A uniform traction p puts p times the integral of each face node's shape function on
// it: the eight-node square (area 1) -1/12 at a corner and 1/3 at a mid-side node, the
// six-node triangle (area 1/2) 0 at a corner and 1/6 at a mid-side node. The 3 x 3 and the
// three-point rules integrate these exactly.
//   closing by 0.001:  1000 x -0.001 = -1 along z;
//   opening by 0.1:    1 x 0.1 = 0.1 along z;
//   sliding by 0.01:   200 x 0.01 = 2 along x.
class QuadraticGap3DTest : public ConsoleJobTest, public ::testing::WithParamInterface<QuadraticGapCase> {};

// Node ids and coordinates of face 1 (z = 0) in the element's order: corners, then the
// mid-side nodes of the edges 1-2, 2-3, ...; face 2 the same above, ids + the face count.
std::vector<std::vector<double>> face_points(int nodes) {
  if (nodes == 16)
    return {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0.5}, {0.5, 1}, {1, 0.5}, {0.5, 0}};
  return {{0, 0}, {0, 1}, {1, 0}, {0, 0.5}, {0.5, 0.5}, {0.5, 0}};
}

TEST_P(QuadraticGap3DTest, ReactionsAreTheIntegratedTractions) {
  const QuadraticGapCase& c = GetParam();
  const double lift = 0.05;
  const auto points = face_points(c.nodes);
  const int per_face = c.nodes / 2, corners = c.nodes == 16 ? 4 : 3;
  // Element node order: face-1 corners, face-2 corners, face-1 mid-sides, face-2 mid-sides.
  std::vector<int> order;
  for (int k = 1; k <= corners; ++k) order.push_back(k);
  for (int k = 1; k <= corners; ++k) order.push_back(per_face + k);
  for (int k = corners + 1; k <= per_face; ++k) order.push_back(k);
  for (int k = corners + 1; k <= per_face; ++k) order.push_back(per_face + k);
  std::string joints;
  for (int face = 0; face < 2; ++face)
    for (int k = 1; k <= per_face; ++k)
      joints += " " + std::to_string(face * per_face + k) + " " + number(points[k - 1][0]) + " " +
                number(points[k - 1][1]) + " " + number(face == 0 ? 0.0 : lift);
  std::string incidences;
  for (int node : order) incidences += " " + std::to_string(node);
  const double u[3] = {c.ux, c.uy, c.uz};
  const std::string text = zk_console_test::gap_contact_job(
      "DLL TYPE \"ZKTestElements\" LOAD\nDLL TYPE \"ZKElements_3D_Extended\" LOAD\n",
      "ZKIsoGap" + std::to_string(c.nodes), c.nodes, per_face, joints, incidences, u);
  ASSERT_EQ(run(text), 0) << output << job_file("job.msg") << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto r = node_table(out, "REACTIONS", 3);
  const double area = c.nodes == 16 ? 1.0 : 0.5;
  for (int n = 1; n <= c.nodes; ++n) {
    ASSERT_EQ(r.count(n), 1u) << "node " << n << "\n" << out;
    const int k = (n - 1) % per_face + 1;
    const bool corner = k <= corners;
    const double share = c.nodes == 16 ? (corner ? -area / 12 : area / 3) : (corner ? 0.0 : area / 3);
    const double sign = n > per_face ? 1.0 : -1.0;
    for (int d = 0; d < 3; ++d) {
      const double expected = sign * c.traction[d] * share;
      EXPECT_NEAR(r.at(n)[static_cast<size_t>(d)], expected, 1e-4 * std::fabs(c.traction[d]) + 1e-9)
          << "component " << d + 1 << " at node " << n << "\n" << out;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contact, QuadraticGap3DTest,
    ::testing::Values(QuadraticGapCase{"SquaresClosing", 16, 0.0, 0.0, -0.001, {0.0, 0.0, -1.0}},
                      QuadraticGapCase{"SquaresOpening", 16, 0.0, 0.0, 0.1, {0.0, 0.0, 0.1}},
                      QuadraticGapCase{"SquaresSlidingX", 16, 0.01, 0.0, 0.0, {2.0, 0.0, 0.0}},
                      QuadraticGapCase{"TrianglesClosing", 12, 0.0, 0.0, -0.001, {0.0, 0.0, -1.0}},
                      QuadraticGapCase{"TrianglesSlidingX", 12, 0.01, 0.0, 0.0, {2.0, 0.0, 0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
