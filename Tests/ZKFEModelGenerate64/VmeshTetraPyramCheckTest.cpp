// The validity tests of a pyramid apex over the unit square base (0,0,0), (1,0,0),
// (1,1,0), (0,1,0) with its normal +z: lateral edges passing front edges, a front face
// standing on a base edge, free nodes inside the cone, and the tilt of an apex.
#include <cmath>

#include "Vmesh/vmesh_tetra.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

class VmeshPyramCheck : public vmesh_test::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    A = node(0, 0, 0);
    B = node(1, 0, 0);
    C = node(1, 1, 0);
    D = node(0, 1, 0);
    for (vmesh_node_rec* n : {A, B, C, D}) n->size = 1.0f;
    edge(A, B), edge(B, C), edge(C, D), edge(D, A);
    vmesh_front_state_rec& s = vmesh_front_state;
    s = vmesh_front_state_rec{};
    s.region = region();
    s.base_quad = quad(A, B, C, D);
    s.W[0] = s.W[1] = 0.5;
    s.n[2] = 1.0;
    s.G = 1.0;
  }
  void TearDown() override {
    vmesh_front_state = vmesh_front_state_rec{};
    MeshTest::TearDown();
  }
  vmesh_node_rec *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
};

// A front edge across the lateral edge A-P at its middle, perpendicular to it and to the
// base diagonal, at distance delta: close below sqrt(L^2/4 f^2 / 4).
TEST_F(VmeshPyramCheck, LateralEdgePassingAFrontEdge) {
  const double P[3] = {0.5, 0.5, 0.7};
  const double L2 = 0.25 + 0.25 + 0.49;
  struct Case {
    const char* what;
    double delta, f;
    int close;
  };
  const Case cases[] = {
      {"near", 0.9, 1.0, 1},
      {"far", 1.1, 1.0, 0},
      {"near, tolerance lowered twice", 0.9, 0.64, 0},
  };
  // Unit direction across: perpendicular to A-P within the diagonal plane x = y.
  const double u[3] = {0.5 / std::sqrt(L2), 0.5 / std::sqrt(L2), 0.7 / std::sqrt(L2)};
  const double w[3] = {1.0 / std::sqrt(2.0), -1.0 / std::sqrt(2.0), 0.0};  // the edge's direction
  const double across[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  for (const Case& c : cases) {
    const double r = c.delta * std::sqrt(L2 / 4.0 / 4.0);
    double M[3];
    for (int j = 0; j < 3; ++j) M[j] = 0.5 * P[j] + across[j] * r;
    vmesh_edge_rec* e =
        edge(node(M[0] - 0.3 * w[0], M[1] - 0.3 * w[1], M[2]), node(M[0] + 0.3 * w[0], M[1] + 0.3 * w[1], M[2]));
    vmesh_edge_rec* edges[1] = {e};
    vmesh_front_state.reduction = std::sqrt(c.f);
    EXPECT_EQ(vmesh_check_pyram_edge_edge_spacing(A, nullptr, P, edges, 1), c.close) << c.what;
    // An edge that touches the base node is never reported.
    vmesh_edge_rec* at_a = edge(A, node(M[0], M[1], M[2]));
    vmesh_edge_rec* touching[1] = {at_a};
    EXPECT_EQ(vmesh_check_pyram_edge_edge_spacing(A, nullptr, P, touching, 1), 0) << c.what;
  }
}

// The front face (A, B, m) stands on the base edge A-B and rises above the base.
TEST_F(VmeshPyramCheck, FaceStandingOnABaseEdgeRejectsAnApexOnOrBeyondItsPlane) {
  vmesh_node_rec* m = node(0.5, -0.3, 0.8);
  vmesh_face_rec* F = face(A, B, m);
  struct Case {
    const char* what;
    double P[3];
    int cuts;
  };
  const Case cases[] = {
      {"apex over the base", {0.5, 0.5, 0.7}, 0},
      {"apex in the face's plane", {0.6, -0.3, 0.8}, 1},
      {"apex beyond the face", {0.5, -1.0, 0.7}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(vmesh_check_pyram_edge_face_intersection(c.P, F), c.cuts) << c.what;
}

TEST_F(VmeshPyramCheck, FreeNodeInsideTheConeMakesTheApexInvalid) {
  const double P[3] = {0.5, 0.5, 1.0};
  vmesh_node_rec* const base[4] = {A, B, C, D};
  struct Case {
    const char* what;
    double x, y, z;
    int front;
    int inside;
  };
  const Case cases[] = {
      {"inside", 0.5, 0.5, 0.5, VMESH_FRONT_FREE, 1},
      {"on a lateral plane", 0.25, 0.5, 0.5, VMESH_FRONT_FREE, 1},
      {"below the base, inside the cone", 0.5, 0.5, -0.5, VMESH_FRONT_FREE, 1},
      {"outside", 1.2, 0.5, 0.5, VMESH_FRONT_FREE, 0},
      {"inside but on the front", 0.5, 0.5, 0.5, 3, 0},
  };
  for (const Case& c : cases) {
    vmesh_node_rec* Y = node(c.x, c.y, c.z);
    Y->front = c.front;
    vmesh_node_rec* nodes[1] = {Y};
    EXPECT_EQ(vmesh_check_pyram_free_node_inclusion(base, nullptr, P, nodes, 1), c.inside) << c.what;
    EXPECT_EQ(vmesh_check_pyram_free_node_inclusion(base, Y, P, nodes, 1), 0) << c.what << " (the apex itself)";
  }
}

TEST_F(VmeshPyramCheck, ApexTiltAgainstTheWalls) {
  const double X1[3] = {0, 0, 0}, X2[3] = {1, 0, 0};
  struct Case {
    const char* what;
    double Y[3];
    double d, before, after, h2;
    int tilted;
  };
  const Case cases[] = {
      {"inside the wall", {0.5, 0.5, 1.0}, -0.1, 0.0, 0.0, 1.0, 0},
      {"steep above the edge", {0.5, -0.1, 1.0}, 0.01, 0.0, 0.0, 1.0, 0},
      {"flat above the edge", {0.5, -1.0, 0.2}, 1.0, 0.0, 0.0, 0.04, 1},
      {"above the first corner, steep", {-0.1, -0.1, 1.0}, 0.01, 0.01, 0.0, 1.0, 0},
      {"above the second corner, flat", {1.9, -0.1, 0.2}, 0.01, 0.0, 0.8, 0.04, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vmesh_check_pyram_apex_tilt(c.Y, X1, X2, c.d, c.before, c.after, c.h2), c.tilted) << c.what;
}

TEST_F(VmeshPyramCheck, NewApexTooCloseToAFrontEdgeOrBehindAFrontFace) {
  // A front edge above the base centre: an apex on it is too close, one beside it is not.
  vmesh_edge_rec* e = edge(node(0.2, 0.5, 0.7), node(0.8, 0.5, 0.7));
  vmesh_edge_rec* edges[1] = {e};
  const double on[3] = {0.5, 0.5, 0.7}, beside[3] = {0.5, 0.8, 0.7};
  EXPECT_EQ(vmesh_check_pyram_node_edge_spacing(on, edges, 1), 1);
  EXPECT_EQ(vmesh_check_pyram_node_edge_spacing(beside, edges, 1), 0);
  // A front face over the whole base at height 1, counter-clockwise seen from above: an
  // apex within half the size below it is too close.
  vmesh_face_rec* F = face(node(-1, -1, 1), node(3, -1, 1), node(-1, 3, 1));
  vmesh_face_rec* faces[1] = {F};
  const double low[3] = {0.5, 0.5, 0.4}, high[3] = {0.5, 0.5, 0.8};
  EXPECT_EQ(vmesh_check_pyram_node_face_spacing(low, 1.0, faces, 1), 0);
  EXPECT_EQ(vmesh_check_pyram_node_face_spacing(high, 1.0, faces, 1), 1);
}

}  // namespace
