// Topological improvement of quad-dominant meshes on hand-built meshes of a plane:
// merging, elimination of triangles, connectivity and quality swaps, the whole step
// sequence of a smoothing, and the attraction sizes.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMesh2dFixture.h"

namespace vmesh_test {
namespace {

class Improve : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    surface_ = square();
    vmesh_current.planar = 1;
    vmesh_current.normal[2] = 1.0;
    vmesh_improve = vmesh_improve_state_rec{};
    vmesh_smooth.pass = 0, vmesh_smooth.attract = 0, vmesh_smooth.hidden_mode = 0;
  }
  void TearDown() override {
    vmesh_improve = vmesh_improve_state_rec{};
    vmesh_smooth.pass = 0, vmesh_smooth.attract = 0, vmesh_smooth.hidden_mode = 0;
    Mesh2dTest::TearDown();
  }

  // Nodes on the boundary belong to a curve, the others to the surface.
  vmesh_node_rec* at(double x, double y, bool boundary, float size = 1.0f) {
    vmesh_node_rec* n = node(x, y, 0.0, boundary ? VMESH_CURVE : VMESH_SURFACE);
    n->size = size;
    return n;
  }
  // Boundary edges of a closed polygon (curve edges).
  void outline(const std::vector<vmesh_node_rec*>& ring) {
    for (size_t i = 0; i < ring.size(); ++i) edge(ring[i], ring[(i + 1) % ring.size()], VMESH_CURVE);
  }

  // A grid of n x n unit cells over [0, n]^2; node (i, j) at grid_[j][i].
  void grid(int n, float size = 2.0f) {
    grid_.assign(n + 1, std::vector<vmesh_node_rec*>(n + 1));
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) grid_[j][i] = at(i, j, i == 0 || j == 0 || i == n || j == n, size);
    std::vector<vmesh_node_rec*> ring;
    for (int i = 0; i < n; ++i) ring.push_back(grid_[0][i]);
    for (int j = 0; j < n; ++j) ring.push_back(grid_[j][n]);
    for (int i = n; i > 0; --i) ring.push_back(grid_[n][i]);
    for (int j = n; j > 0; --j) ring.push_back(grid_[j][0]);
    outline(ring);
  }
  vmesh_node_rec* g(int i, int j) { return grid_[j][i]; }

  // T = (P, U, S) below the unit square A = (P, S, B, C), Q2 = (C, B, X, Y) above A and
  // T2 = (Y, X, Z) on top, all nodes on the boundary; the area is 2.6. The interior edges
  // are of the given kind. Returns T.
  vmesh_face_rec* two_triangles_across_two_quads(int kind, vmesh_face_rec** T2) {
    vmesh_node_rec* P = at(0, 0, true, 1.5f);
    vmesh_node_rec* U = at(0.5, -0.6, true, 1.5f);
    vmesh_node_rec* S = at(1, 0, true, 1.5f);
    vmesh_node_rec* B = at(1, 1, true, 1.5f);
    vmesh_node_rec* X = at(1, 2, true, 1.5f);
    vmesh_node_rec* Z = at(0.5, 2.6, true, 1.5f);
    vmesh_node_rec* Y = at(0, 2, true, 1.5f);
    vmesh_node_rec* C = at(0, 1, true, 1.5f);
    outline({P, U, S, B, X, Z, Y, C});
    edge(P, S, kind), edge(C, B, kind), edge(Y, X, kind);
    vmesh_face_rec* T = face(P, U, S);
    quad(P, S, B, C);
    quad(C, B, X, Y);
    vmesh_face_rec* top = face(Y, X, Z);
    if (T2 != nullptr) *T2 = top;
    return T;
  }

  int faces() { return live<vmesh_face_rec>(vmesh_current.faces); }
  int quads() { return live<vmesh_quad_rec>(vmesh_current.quads); }
  vmesh_mesh_entity_rec* counts() { return vmesh_get_mesh_entity(vmesh_current.entity); }

  // Every live element has all corners turning left (convex, not inverted).
  void expect_convex() {
    std::set<vmesh_quad_rec*> qs;
    live(vmesh_current.quads, &qs);
    for (vmesh_quad_rec* q : qs)
      for (int k = 0; k < 4; ++k) {
        const double* a = q->node[k]->point;
        const double* b = q->node[(k + 1) % 4]->point;
        const double* c = q->node[(k + 2) % 4]->point;
        const double z = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
        EXPECT_GT(z, 0.0) << "quad " << q->id << " corner " << k;
      }
  }
  // Elements around every interior node: valence -> number of nodes.
  std::map<int, int> valences() {
    std::set<vmesh_node_rec*> nodes;
    live(vmesh_current.nodes, &nodes);
    std::map<int, int> h;
    for (vmesh_node_rec* n : nodes)
      if (n->type == VMESH_SURFACE) ++h[n->num_edges];
    return h;
  }
  double min_quality() {
    std::set<vmesh_quad_rec*> qs;
    std::set<vmesh_face_rec*> fs;
    live(vmesh_current.quads, &qs);
    live(vmesh_current.faces, &fs);
    double q = 1.0;
    for (vmesh_quad_rec* x : qs) q = std::min(q, vmesh_get_quad_quality(x));
    for (vmesh_face_rec* x : fs) q = std::min(q, vmesh_get_face_quality(x, nullptr));
    return q;
  }
  // Global and entity counts agree with the listings.
  void expect_counts() {
    EXPECT_EQ(counts()->faces_live, faces());
    EXPECT_EQ(counts()->quads_live, quads());
    EXPECT_EQ(counts()->edges_live, live<vmesh_edge_rec>(vmesh_current.edges));
    EXPECT_EQ(vmesh_mesh.faces.count, faces());
    EXPECT_EQ(vmesh_mesh.quads.count, quads());
  }

  vmesh_surface_rec* surface_ = nullptr;
  std::vector<std::vector<vmesh_node_rec*>> grid_;
};

void sweep_merges() {
  vmesh_sweep_listing(vmesh_current.faces, vmesh_set_face_merge_quality);
  do {
    vmesh_improve.merge_count = 0;
    vmesh_sweep_listing(vmesh_current.faces, vmesh_merge_face_pairs);
  } while (vmesh_improve.merge_count > 0);
}

TEST_F(Improve, TrianglePairsOfAGridMergeIntoItsSquares) {
  grid(3);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      face(g(i, j), g(i + 1, j), g(i + 1, j + 1));
      face(g(i, j), g(i + 1, j + 1), g(i, j + 1));
    }
  vmesh_smooth.pass = 3;
  sweep_merges();
  EXPECT_EQ(quads(), 9);
  EXPECT_EQ(faces(), 0);
  EXPECT_NEAR(mesh_area(), 9.0, 1e-13);
  EXPECT_NEAR(min_quality(), 1.0, 1e-12);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, MergeChainHandsTheProposalOnToTheMutuallyBestPair) {
  // T1 on the left of the unit square's triangles T2 and T3; T1 and T2 would make a worse
  // quad than the square, so the chain started at T1 merges T2 and T3.
  vmesh_node_rec* a = at(0, 0, true);
  vmesh_node_rec* b = at(1, 0, true);
  vmesh_node_rec* c = at(1, 1, true);
  vmesh_node_rec* d = at(0, 1, true);
  vmesh_node_rec* w = at(-0.5, 0.5, true);
  outline({a, b, c, d, w});
  vmesh_face_rec* T1 = face(a, d, w);
  face(a, c, d);
  face(a, b, c);
  vmesh_smooth.pass = 3;
  vmesh_sweep_listing(vmesh_current.faces, vmesh_set_face_merge_quality);
  vmesh_improve.merge_count = 0;
  vmesh_merge_face_pairs(T1);
  EXPECT_EQ(vmesh_improve.merge_count, 1);
  EXPECT_NE(T1->id, 0);
  EXPECT_EQ(faces(), 1);
  EXPECT_EQ(quads(), 1);
  EXPECT_EQ(vmesh_find_edge(a, c), nullptr);
  // No edge keeps the proposal mark.
  std::set<vmesh_edge_rec*> edges;
  live(vmesh_current.edges, &edges);
  for (vmesh_edge_rec* e : edges) EXPECT_GT(e->id, 0);
  EXPECT_NEAR(min_quality(), vmesh_get_face_quality(T1, nullptr), 1e-15);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, MergeOfABadPairDependsOnThePassAndTheNodesItTouches) {
  // Two triangles forming a thin kite of plain quad quality well below 0.2; the diagonal
  // ends are a vertex node and an interior node, or two interior nodes.
  struct row {
    int pass;
    int end_type;
    int merged;
  };
  const row rows[] = {{2, VMESH_VERTEX, 1}, {1, VMESH_VERTEX, 0}, {1, VMESH_CURVE, 1},
                      {0, VMESH_CURVE, 0},  {0, VMESH_SURFACE, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.pass * 10 + r.end_type);
    vmesh_node_rec* a = node(0, 0, 0, r.end_type);
    vmesh_node_rec* b = at(1, 0, true);
    vmesh_node_rec* c = node(2, 0.05, 0, VMESH_SURFACE);
    vmesh_node_rec* d = at(1, 0.1, true);
    face(a, b, c);
    face(a, c, d);
    vmesh_smooth.pass = r.pass;
    const int before = quads();
    sweep_merges();
    EXPECT_EQ(quads() - before, r.merged);
  }
}

TEST_F(Improve, ThreeEdgeNodeInsideATriangleIsRemoved) {
  vmesh_node_rec* p = at(0, 0, true);
  vmesh_node_rec* b = at(2, 0, true);
  vmesh_node_rec* c = at(1, 2, true);
  outline({p, b, c});
  vmesh_node_rec* n = at(1, 0.7, false);
  vmesh_face_rec* around[3] = {face(p, b, n), face(b, c, n), face(c, p, n)};
  const int nodes = counts()->nodes, all_nodes = counts()->all_nodes;
  vmesh_sweep_listing(vmesh_current.nodes, vmesh_remove_three_edge_node);
  EXPECT_EQ(n->id, 0);
  EXPECT_EQ(faces(), 1);
  EXPECT_EQ(counts()->nodes, nodes - 1);
  EXPECT_EQ(counts()->all_nodes, all_nodes - 1);
  // The triangle off the removed edge stays, reconnected to the three outer nodes.
  int kept = 0;
  for (vmesh_face_rec* f : around)
    if (f->id != 0) {
      ++kept;
      for (vmesh_node_rec* x : f->node) EXPECT_TRUE(x == p || x == b || x == c);
      EXPECT_EQ(vmesh_find_edge(n, f->node[0]), nullptr);
    }
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(counts()->edges_live, 3);
  EXPECT_NEAR(mesh_area(), 2.0, 1e-14);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, ThreeEdgeNodeAtAQuadCornerMovesTheCornerOut) {
  // Quad (n, c, q, b) and triangles (p, b, n), (p, n, c) around n.
  vmesh_node_rec* p = at(0, 0, true);
  vmesh_node_rec* b = at(2, 0, true);
  vmesh_node_rec* q = at(2, 2, true);
  vmesh_node_rec* c = at(0, 2, true);
  outline({p, b, q, c});
  vmesh_node_rec* n = at(0.6, 0.6, false);
  face(p, b, n);
  face(p, n, c);
  vmesh_quad_rec* Q = quad(n, b, q, c);
  vmesh_sweep_listing(vmesh_current.nodes, vmesh_remove_three_edge_node);
  EXPECT_EQ(n->id, 0);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(quads(), 1);
  // From the corner opposite n on: (q, c, p, b).
  EXPECT_EQ(std::vector<vmesh_node_rec*>(Q->node, Q->node + 4), (std::vector<vmesh_node_rec*>{q, c, p, b}));
  EXPECT_NEAR(mesh_area(), 4.0, 1e-14);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, TwoTrianglesAcrossAQuadBecomeTwoQuads) {
  // T = (P, U, S) below the unit square A = (P, S, B, C), T2 = (C, B, Z) above it.
  vmesh_node_rec* P = at(0, 0, true);
  vmesh_node_rec* U = at(0.5, -0.7, true);
  vmesh_node_rec* S = at(1, 0, true);
  vmesh_node_rec* B = at(1, 1, true);
  vmesh_node_rec* Z = at(0.5, 1.7, true);
  vmesh_node_rec* C = at(0, 1, true);
  outline({P, U, S, B, Z, C});
  vmesh_face_rec* T = face(P, U, S);
  quad(P, S, B, C);
  vmesh_face_rec* T2 = face(C, B, Z);
  const int edges = counts()->edges_live;
  vmesh_resplit_face_hexagons(T);
  EXPECT_EQ(T->id, 0);
  EXPECT_EQ(T2->id, 0);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(quads(), 2);
  EXPECT_EQ(counts()->edges_live, edges - 1);
  EXPECT_NEAR(mesh_area(), 1.7, 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, TwoTrianglesAcrossTwoQuadsBecomeThreeQuads) {
  vmesh_face_rec* T2 = nullptr;
  vmesh_face_rec* T = two_triangles_across_two_quads(VMESH_SURFACE, &T2);
  const int edges = counts()->edges_live;
  // Neither hexagon of T alone with A holds a second triangle.
  vmesh_resplit_face_hexagons(T);
  EXPECT_EQ(faces(), 2);
  vmesh_resplit_face_octagons(T);
  EXPECT_EQ(T->id, 0);
  EXPECT_EQ(T2->id, 0);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(quads(), 3);
  EXPECT_EQ(counts()->edges_live, edges - 1);
  EXPECT_NEAR(mesh_area(), 2.6, 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, AnIsoPatchIsNotSweptForOctagons) {
  struct row {
    int iso;
    int faces_after;
    double quad_threshold;
  };
  const row rows[] = {{0, 0, 0.0}, {1, 2, 0.4}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.iso);
    vmesh_patch_rec* patch = plane_patch(10 + r.iso);
    patch->iso = r.iso, patch->planar = 1;
    patch->node_listing = vmesh_create_pool(4, sizeof(void*));
    patch->edge_listing = vmesh_create_pool(4, sizeof(void*));
    patch->face_listing = vmesh_create_pool(4, sizeof(void*));
    patch->quad_listing = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_patch(patch);
    two_triangles_across_two_quads(VMESH_PATCH, nullptr);
    for (int k : {4, 3}) {
      vmesh_smooth.pass = k;
      vmesh_improve_patch_mesh();
    }
    EXPECT_EQ(vmesh_improve.iso, r.iso);
    EXPECT_EQ(vmesh_improve.quad_threshold, r.quad_threshold);
    EXPECT_EQ(faces(), r.faces_after);
    EXPECT_NEAR(mesh_area(), 2.6, 1e-14);
    expect_consistent();
  }
}

TEST_F(Improve, InsertionReplacesTwoTrianglesAtACornerByThreeQuads) {
  // T = (P, U, S) below A = (P, S, B, C), T2 = (P, C, Z) on A's left; they meet at P.
  vmesh_node_rec* P = at(0, 0, true);
  vmesh_node_rec* U = at(0.5, -0.8, true);
  vmesh_node_rec* S = at(1, 0, true);
  vmesh_node_rec* B = at(1, 1, true);
  vmesh_node_rec* C = at(0, 1, true);
  vmesh_node_rec* Z = at(-0.8, 0.5, true);
  outline({P, U, S, B, C, Z});
  vmesh_face_rec* T = face(P, U, S);
  quad(P, S, B, C);
  face(P, C, Z);
  vmesh_improve.insertion = 1;
  const int nodes = vmesh_mesh.nodes.count;
  vmesh_resplit_face_hexagons(T);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(quads(), 3);
  EXPECT_EQ(vmesh_mesh.nodes.count, nodes + 1);
  EXPECT_NEAR(mesh_area(), 1.8, 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, ConnectivitySwapsTurnADisturbedGridBack) {
  grid(5);
  std::vector<vmesh_quad_rec*> cells;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) cells.push_back(quad(g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j + 1)));
  EXPECT_EQ(valences(), (std::map<int, int>{{4, 16}}));
  // Turn the edge (2, 2)-(2, 3) between the cells (1, 2) and (2, 2) to (3, 2)-(1, 3):
  // two nodes drop to three elements, two rise to five.
  vmesh_remesh_rec turn;
  turn.old_quads[0] = cells[2 * 5 + 1], turn.old_quads[1] = cells[2 * 5 + 2];
  turn.n_old_quads = 2, turn.n_quads = 2;
  vmesh_node_rec* h[6] = {g(1, 2), g(2, 2), g(3, 2), g(3, 3), g(2, 3), g(1, 3)};
  for (int k = 0; k < 4; ++k) turn.quads[0][k] = h[(2 + k) % 6], turn.quads[1][k] = h[(5 + k) % 6];
  vmesh_remesh_elements(turn);
  expect_consistent();
  const std::map<int, int> disturbed = valences();
  EXPECT_EQ(disturbed, (std::map<int, int>{{3, 2}, {4, 12}, {5, 2}}));
  for (int flag : {0, 1}) {
    vmesh_improve.boundary_config = flag;
    vmesh_sweep_listing(vmesh_current.nodes, vmesh_balance_three_quad_node);
    vmesh_sweep_listing(vmesh_current.edges, vmesh_balance_quad_pair);
  }
  EXPECT_EQ(valences(), (std::map<int, int>{{4, 16}}));
  EXPECT_NEAR(min_quality(), 1.0, 1e-12);
  EXPECT_NEAR(mesh_area(), 25.0, 1e-12);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, QualitySwapTurnsAFlatHexagonAlongItsShortDiagonal) {
  vmesh_node_rec* E1 = at(0, 0, true, 3.0f);
  vmesh_node_rec* p = at(1, -0.5, true, 3.0f);
  vmesh_node_rec* L = at(2, -0.5, true, 3.0f);
  vmesh_node_rec* E2 = at(3, 0, true, 3.0f);
  vmesh_node_rec* N = at(2, 0.5, true, 3.0f);
  vmesh_node_rec* M = at(1, 0.5, true, 3.0f);
  outline({E1, p, L, E2, N, M});
  edge(E1, E2);
  quad(E1, E2, N, M);
  quad(E2, E1, p, L);
  // The two trapezoids rate 0.016; the two turned quads 0.28.
  EXPECT_NEAR(min_quality(), 0.0162, 1e-4);
  vmesh_sweep_listing(vmesh_current.edges, vmesh_improve_quad_pair);
  EXPECT_NEAR(min_quality(), 0.2813, 1e-4);
  EXPECT_EQ(vmesh_find_edge(E1, E2), nullptr);
  EXPECT_NE(vmesh_find_edge(L, M), nullptr);  // equal turns: the one to L-M
  // The clean-up's rotation: the first quad takes (M, L, E2, N), the second (L, M, E1, p).
  vmesh_quad_rec* first = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, 1));
  vmesh_quad_rec* second = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, 2));
  EXPECT_EQ(std::vector<vmesh_node_rec*>(first->node, first->node + 4), (std::vector<vmesh_node_rec*>{M, L, E2, N}));
  EXPECT_EQ(std::vector<vmesh_node_rec*>(second->node, second->node + 4), (std::vector<vmesh_node_rec*>{L, M, E1, p}));
  EXPECT_NEAR(mesh_area(), 2.0, 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

// A triangle T = (P, U, S) below a sheared unit square A = (P, S, B, C) trades its side
// P-S for the diagonal of A that makes the better pair. The exchange is the clean-up's
// rotation of a triangle's and a quad's edge: to S-C A takes (U, S, C, P) and T (C, S, B),
// to P-B A takes (S, B, P, U) and T (B, C, P). The area, 1.25, stays.
TEST_F(Improve, QualitySwapOfATriangleAndAQuadRotatesTheirEdge) {
  struct Case {
    const char* meaning;
    double bx, cx;  // B = (bx, 1), C = (cx, 1)
    bool to_SC;
  };
  const Case cases[] = {{"sheared right: to S-C", 1.6, 0.6, true}, {"sheared left: to P-B", 0.4, -0.6, false}};
  using Nodes = std::vector<vmesh_node_rec*>;
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    vmesh_node_rec* P = at(0, 0, true, 3.0f);
    vmesh_node_rec* U = at(0.5, -0.5, true, 3.0f);
    vmesh_node_rec* S = at(1, 0, true, 3.0f);
    vmesh_node_rec* B = at(c.bx, 1, true, 3.0f);
    vmesh_node_rec* C = at(c.cx, 1, true, 3.0f);
    outline({P, U, S, B, C});
    edge(P, S);
    vmesh_face_rec* T = face(P, U, S);
    vmesh_quad_rec* A = quad(P, S, B, C);
    const double before = min_quality();
    vmesh_improve_face_quad(T);
    EXPECT_EQ(vmesh_find_edge(P, S), nullptr) << c.meaning;
    EXPECT_NE(c.to_SC ? vmesh_find_edge(S, C) : vmesh_find_edge(P, B), nullptr) << c.meaning;
    EXPECT_EQ(Nodes(A->node, A->node + 4), c.to_SC ? (Nodes{U, S, C, P}) : (Nodes{S, B, P, U})) << c.meaning;
    EXPECT_EQ(Nodes(T->node, T->node + 3), c.to_SC ? (Nodes{C, S, B}) : (Nodes{B, C, P})) << c.meaning;
    EXPECT_GT(min_quality(), before) << c.meaning;
    EXPECT_NEAR(mesh_area(), 1.25, 1e-14) << c.meaning;
    expect_convex();
    expect_consistent();
    expect_counts();
  }
}

// A node inside a pentagon (J, q, P, r, N) with two quads and a triangle around it goes;
// the clean-up's removal keeps the quad K on J-q-P and the triangle, split along J-r.
TEST_F(Improve, ConnectivitySwapRemovesAMixedNode) {
  vmesh_node_rec* J = at(0, 0, true, 3.0f);
  vmesh_node_rec* q = at(2, 0, true, 3.0f);
  vmesh_node_rec* P = at(2.6, 1.6, true, 3.0f);
  vmesh_node_rec* r = at(1, 2.6, true, 3.0f);
  vmesh_node_rec* N = at(-0.6, 1.6, true, 3.0f);
  outline({J, q, P, r, N});
  vmesh_node_rec* O = at(1, 1, false, 3.0f);
  vmesh_quad_rec* K = quad(O, J, q, P);
  vmesh_quad_rec* L = quad(O, r, N, J);
  vmesh_face_rec* T = face(O, P, r);
  const double area = mesh_area();
  const int nodes = counts()->nodes, all_nodes = counts()->all_nodes;
  vmesh_sweep_listing(vmesh_current.nodes, vmesh_balance_mixed_node);
  EXPECT_EQ(O->id, 0);
  EXPECT_EQ(counts()->nodes, nodes - 1);
  EXPECT_EQ(counts()->all_nodes, all_nodes - 1);
  EXPECT_EQ(L->id, 0);
  EXPECT_EQ(std::vector<vmesh_node_rec*>(K->node, K->node + 4), (std::vector<vmesh_node_rec*>{J, q, P, r}));
  EXPECT_EQ(std::vector<vmesh_node_rec*>(T->node, T->node + 3), (std::vector<vmesh_node_rec*>{J, r, N}));
  EXPECT_NEAR(mesh_area(), area, 1e-12);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, NodeTermsPenaliseTheDistanceFromTheIdealCount) {
  // Ideal count c * 12 (q + t) / (3 q + 2 t); d above it costs d (d <= 1) or
  // 2 d^2 - 3 d + 2, below it -2 d.
  struct row {
    int a, q, t;
    double c, term;
  };
  const row rows[] = {
      {4, 4, 0, 1.0, 0.0},  {3, 3, 0, 1.0, 2.0},   {3, 2, 1, 1.0, 3.0},  {5, 5, 0, 1.0, 1.0},
      {6, 6, 0, 1.0, 4.0},  {6, 0, 6, 1.0, 0.0},   {7, 0, 7, 1.0, 1.0},  {2, 2, 0, 0.5, 0.0},
      {1, 1, 0, 0.25, 0.0}, {2, 2, 0, 0.25, 1.0},  {4, 3, 1, 1.0, 8.0 / 11.0},
  };
  for (const row& r : rows)
    EXPECT_NEAR(vmesh_get_node_valence_term(r.a, r.q, r.t, r.c), r.term, 1e-14) << r.a << " " << r.q << " " << r.t;
  EXPECT_GE(vmesh_get_node_valence_term(0, 0, 0, 1.0), 1e29);  // no element left
}

TEST_F(Improve, QualitySwapOfAThreeQuadNodeRaisesTheWorstQuad) {
  const double pi = 3.14159265358979323846;
  vmesh_node_rec* c[6];
  for (int i = 0; i < 6; ++i) c[i] = at(std::cos(i * pi / 3), std::sin(i * pi / 3), true, 1.5f);
  outline({c[0], c[1], c[2], c[3], c[4], c[5]});
  // O pulled towards corner 1, which squeezes the quad that has it as opposite corner.
  vmesh_node_rec* O = at(0.3 * std::cos(pi / 3), 0.3 * std::sin(pi / 3), false, 1.5f);
  quad(O, c[0], c[1], c[2]);
  quad(O, c[2], c[3], c[4]);
  quad(O, c[4], c[5], c[0]);
  const double before = min_quality();
  const int nodes = counts()->nodes, all_nodes = counts()->all_nodes;
  vmesh_improve_three_quad_node(O);
  EXPECT_GT(min_quality(), before + 0.1);
  // O is kept and its three edges turn to the corners that were opposite it.
  EXPECT_NE(O->id, 0);
  EXPECT_EQ(counts()->nodes, nodes);
  EXPECT_EQ(counts()->all_nodes, all_nodes);
  for (int i : {1, 3, 5}) EXPECT_NE(vmesh_find_edge(O, c[i]), nullptr) << "corner " << i;
  EXPECT_NEAR(mesh_area(), 1.5 * std::sqrt(3.0), 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, RepairSplitsAFoldedQuadAndKeepsAGoodOne) {
  vmesh_node_rec* A = at(0, 0, true);
  vmesh_node_rec* B = at(2, 0, true);
  vmesh_node_rec* C = at(2, 2, true);
  vmesh_node_rec* D = at(1.5, 0.5, true);  // reflex corner
  outline({A, B, C, D});
  vmesh_quad_rec* folded = quad(A, B, C, D);
  vmesh_node_rec* E = at(3, 0, true);
  vmesh_node_rec* F = at(3, 2, true);
  outline({B, E, F, C});
  vmesh_quad_rec* good = quad(B, E, F, C);
  vmesh_smooth.pass = 1;
  vmesh_repair_surface_mesh();
  EXPECT_EQ(folded->id, 0);
  EXPECT_NE(good->id, 0);
  EXPECT_EQ(faces(), 2);
  EXPECT_NE(vmesh_find_edge(D, B), nullptr);
  std::set<vmesh_face_rec*> fs;
  live(vmesh_current.faces, &fs);
  for (vmesh_face_rec* f : fs) EXPECT_GT(f->id, 0);
  EXPECT_NEAR(mesh_area(), 3.0, 1e-14);
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, RepairMergesAnObtuseTriangleButLeavesOneOnTheBoundary) {
  vmesh_node_rec* V = at(1, 0.3, true);
  vmesh_node_rec* W1 = at(0, 0, true);
  vmesh_node_rec* W2 = at(2, 0, true);
  vmesh_node_rec* z = at(1, -1, true);
  outline({V, W1, z, W2});
  face(V, W1, W2);
  face(W2, W1, z);
  // A flat triangle elsewhere whose long edge is on the boundary.
  vmesh_node_rec* a = at(5, 0, true);
  vmesh_node_rec* b = at(7, 0, true);
  vmesh_node_rec* c = at(6, 0.3, true);
  outline({a, b, c});
  vmesh_face_rec* flat = face(a, b, c);
  vmesh_smooth.pass = 1;
  vmesh_repair_surface_mesh();
  EXPECT_EQ(quads(), 1);
  EXPECT_EQ(faces(), 1);
  EXPECT_NE(flat->id, 0);
  EXPECT_NEAR(mesh_area(), 1.3 + 0.3, 1e-14);
  expect_convex();
  expect_consistent();
  expect_counts();
}

TEST_F(Improve, RepairWaitsForTheLastTwoPasses) {
  vmesh_node_rec* A = at(0, 0, true);
  vmesh_node_rec* B = at(2, 0, true);
  vmesh_node_rec* C = at(2, 2, true);
  vmesh_node_rec* D = at(1.5, 0.5, true);
  outline({A, B, C, D});
  quad(A, B, C, D);
  vmesh_smooth.pass = 2;
  vmesh_repair_surface_mesh();
  EXPECT_EQ(quads(), 1);
  EXPECT_EQ(faces(), 0);
}

TEST_F(Improve, StepSequenceOfASmoothingNeverInvertsAnElement) {
  // A perturbed triangulated grid, improved with the pass counter of six smoothing passes.
  grid(6, 1.6f);
  for (int j = 1; j < 6; ++j)
    for (int i = 1; i < 6; ++i) {
      g(i, j)->point[0] += 0.2 * std::sin(3.1 * i + 1.7 * j);
      g(i, j)->point[1] += 0.2 * std::cos(2.3 * i - 1.3 * j);
    }
  // The bottom edge of cell (2, 0) is split, so that the triangle count is odd.
  vmesh_node_rec* mid = at(2.5, 0, true, 1.6f);
  vmesh_edge_rec* bottom = vmesh_find_edge(g(2, 0), g(3, 0));
  vmesh_reconnect_edge(bottom, g(2, 0), mid);
  edge(mid, g(3, 0), VMESH_CURVE);
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) {
      if (i == 2 && j == 0) {
        face(g(2, 0), mid, g(2, 1));
        face(mid, g(3, 1), g(2, 1));
        face(mid, g(3, 0), g(3, 1));
      } else if ((i + j) % 2 == 0) {
        face(g(i, j), g(i + 1, j), g(i + 1, j + 1));
        face(g(i, j), g(i + 1, j + 1), g(i, j + 1));
      } else {
        face(g(i, j), g(i + 1, j), g(i, j + 1));
        face(g(i + 1, j), g(i + 1, j + 1), g(i, j + 1));
      }
    }
  vmesh_run.run_counter = 7;
  for (int k = 5; k >= 0; --k) {
    SCOPED_TRACE(k);
    vmesh_smooth.pass = k;
    vmesh_improve_surface_mesh();
    vmesh_repair_surface_mesh();
    EXPECT_NEAR(mesh_area(), 36.0, 1e-12);
    expect_convex();
    expect_consistent();
    expect_counts();
    // The first call of an entity's sequence only resets.
    if (k == 5) EXPECT_EQ(faces(), 73);
  }
  // An odd triangle count leaves one triangle at least.
  EXPECT_EQ(faces(), 1);
  EXPECT_EQ(quads(), 36);
}

TEST_F(Improve, StepSequenceKeepsIrregularMeshesValid) {
  // Triangulated perturbed grids with cells cut along either diagonal, into four
  // triangles around a centre node or into three around a node off the centre; the
  // sequence of a smoothing must keep every element valid and the area.
  // Odd seeds treat the square as a curved surface: normals, new edges and new nodes
  // then come from the node records and the surface itself.
  for (unsigned seed : {1u, 7u, 42u, 1234u, 8u, 33u}) {
    SCOPED_TRACE(seed);
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    vmesh_current.planar = seed % 2 == 0 ? 1 : 0;
    vmesh_current.normal[2] = 1.0;
    vmesh_improve = vmesh_improve_state_rec{};
    unsigned state = seed;
    auto next = [&state]() {
      state = state * 1103515245u + 12345u;
      return (state >> 16) & 0x7fff;
    };
    const int n = 7;
    grid(n, 1.4f);
    for (int j = 1; j < n; ++j)
      for (int i = 1; i < n; ++i) {
        g(i, j)->point[0] += 0.4 * (next() / 32767.0 - 0.5);
        g(i, j)->point[1] += 0.4 * (next() / 32767.0 - 0.5);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        vmesh_node_rec *a = g(i, j), *b = g(i + 1, j), *c = g(i + 1, j + 1), *d = g(i, j + 1);
        switch (next() % 5) {
          case 0: {
            vmesh_node_rec* m = at(0.25 * (a->point[0] + b->point[0] + c->point[0] + d->point[0]),
                                   0.25 * (a->point[1] + b->point[1] + c->point[1] + d->point[1]), false, 1.4f);
            face(a, b, m), face(b, c, m), face(c, d, m), face(d, a, m);
            break;
          }
          case 1: {
            vmesh_node_rec* m = at((a->point[0] + b->point[0] + c->point[0]) / 3.0,
                                   (a->point[1] + b->point[1] + c->point[1]) / 3.0, false, 1.4f);
            face(a, b, m), face(b, c, m), face(c, a, m), face(a, c, d);
            break;
          }
          case 2:
          case 3: face(a, b, c), face(a, c, d); break;
          default: face(a, b, d), face(b, c, d); break;
        }
      }
    // Onto the square surface [0, 2]^2, where new nodes are placed by its parameters.
    std::set<vmesh_node_rec*> nodes;
    live(vmesh_current.nodes, &nodes);
    for (vmesh_node_rec* m : nodes) {
      for (int k = 0; k < 2; ++k) m->point[k] *= 2.0 / n;
      m->param[0] = m->position->u = m->point[0] / 2;
      m->param[1] = m->position->v = m->point[1] / 2;
      m->size = 1.4f * 2.0f / n;
    }
    const double area = mesh_area();
    EXPECT_NEAR(area, 4.0, 1e-12);
    const int triangles = faces();
    vmesh_run.run_counter = 100 + static_cast<int>(seed);
    for (int k = 5; k >= 0; --k) {
      SCOPED_TRACE(k);
      vmesh_smooth.pass = k;
      vmesh_improve_surface_mesh();
      vmesh_repair_surface_mesh();
      EXPECT_NEAR(mesh_area(), area, 1e-12);
      expect_convex();
      expect_consistent();
      expect_counts();
    }
    // Triangles more than two quads apart stay.
    EXPECT_LT(faces(), triangles / 5);
  }
}

TEST_F(Improve, SmoothingOfAQuadRequestTurnsATriangleMeshIntoQuads) {
  // The smoothing calls the improvement and repair steps between and after its passes.
  vmesh_settings = vmesh_settings_rec{};
  vmesh_run.warnings_off = 1;
  surface_->planar = 1;
  surface_->quad = 1;
  vmesh_get_mesh_entity(surface_)->planar = 1;
  vmesh_get_mesh_entity(surface_)->normal[2] = 1.0;
  // A perturbed triangulated grid of the square [0, 2]^2; the boundary nodes belong to
  // curves and are not in the surface's listing.
  const int n = 6;
  const double h = 2.0 / n;
  std::vector<std::vector<vmesh_node_rec*>> at(n + 1, std::vector<vmesh_node_rec*>(n + 1));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const bool boundary = i == 0 || j == 0 || i == n || j == n;
      double x = i * h, y = j * h;
      if (boundary) {
        const double p[3] = {x, y, 0.0};
        at[j][i] = vmesh_create_node(p, nullptr, VMESH_CURVE, nullptr, nullptr);
        at[j][i]->size = 0.6f;
        continue;
      }
      x += 0.08 * std::sin(7.0 * i + 3.0 * j), y += 0.08 * std::cos(5.0 * i - 2.0 * j);
      at[j][i] = node(x, y);
      at[j][i]->size = 0.6f;
      vmesh_position_rec* r = at[j][i]->position;
      double lu = 0.0, lv = 0.0;
      vmesh_get_surface_tangents(vmesh_current.surface, r->u, r->v, r->du, r->dv, &lu, &lv);
    }
  for (int k = 0; k < n; ++k) {
    edge(at[0][k], at[0][k + 1], VMESH_CURVE), edge(at[n][k], at[n][k + 1], VMESH_CURVE);
    edge(at[k][0], at[k + 1][0], VMESH_CURVE), edge(at[k][n], at[k + 1][n], VMESH_CURVE);
  }
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      face(at[j][i], at[j][i + 1], at[j + 1][i + 1]);
      face(at[j][i], at[j + 1][i + 1], at[j + 1][i]);
    }
  ASSERT_EQ(faces(), 72);
  vmesh_run.run_counter = 11;
  vmesh_smooth_surface_mesh(surface_);
  EXPECT_EQ(faces(), 0);
  EXPECT_EQ(quads(), 36);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-9);
  expect_convex();
  expect_consistent();
  expect_counts();
  vmesh_settings = vmesh_settings_rec{};
  vmesh_run.warnings_off = 0;
}

TEST_F(Improve, ThresholdsFollowThePassCounterAndStartAfreshForEachEntity) {
  struct call {
    int pass;
    double face, quad;
    int restart;
  };
  // Six smoothing passes: the first call only resets, the last sets the final
  // thresholds and the restart flag for the next surface.
  const call sequence[] = {{5, 0.0, 0.0, 0}, {4, 0.0, 0.0, 0}, {1, 0.0, 0.0, 0},
                           {0, 0.55, 0.2, 1}, {0, 0.55, 0.2, 1}};
  vmesh_run.run_counter = 3;
  vmesh_improve.face_threshold = vmesh_improve.quad_threshold = -1.0;
  for (const call& c : sequence) {
    SCOPED_TRACE(c.pass);
    vmesh_smooth.pass = c.pass;
    vmesh_improve_surface_mesh();
    EXPECT_EQ(vmesh_improve.face_threshold, c.face);
    EXPECT_EQ(vmesh_improve.quad_threshold, c.quad);
    EXPECT_EQ(vmesh_improve.restart[2], c.restart);
  }
  // A new run restarts the kind even when its last entity stopped half-way.
  vmesh_smooth.pass = 3;
  vmesh_improve_surface_mesh();
  vmesh_improve.restart[2] = 0;
  vmesh_run.run_counter = 4;
  vmesh_improve.face_threshold = -1.0;
  vmesh_improve_surface_mesh();
  EXPECT_EQ(vmesh_improve.face_threshold, 0.0);
  // A finished surface is left alone.
  surface_->discretized = 1;
  vmesh_improve.face_threshold = -1.0;
  vmesh_improve_surface_mesh();
  EXPECT_EQ(vmesh_improve.face_threshold, -1.0);
  surface_->discretized = 0;
}

TEST_F(Improve, NewEdgeIsAdmissibleOnlyWithinTheSizeAndNormalLimits) {
  vmesh_node_rec* a = at(0, 0, false, 1.0f);
  vmesh_node_rec* b = at(1.4, 0, false, 2.0f);
  EXPECT_EQ(vmesh_check_new_edge(a, b, 1.5), 1);
  EXPECT_EQ(vmesh_check_new_edge(a, b, 1.0), 0);
  vmesh_current.planar = 0;
  b->position->n[2] = -0.4, b->position->n[0] = 0.9165;
  EXPECT_EQ(vmesh_check_new_edge(a, b, 1.5), 1);
  b->position->n[2] = -0.6, b->position->n[0] = 0.8;
  EXPECT_EQ(vmesh_check_new_edge(a, b, 1.5), 0);
}

// An octree of size 2 / 0.85 everywhere, so that restored sizes read 2.
class Attraction : public Improve {
 protected:
  void SetUp() override {
    Improve::SetUp();
    for (int j = 0; j < 3; ++j) vmesh_model.model_box[j] = -1.0, vmesh_model.model_box[j + 3] = 7.0;
    vmesh_init_octree();
    for (int i = 0; i < 8; ++i) vmesh_get_octant_corner(vmesh_mesh.root_octant, i)->value = 2.0f / 0.85f;
  }
  void TearDown() override {
    vmesh_destroy_octree();
    Improve::TearDown();
  }
  // A node of a vertex or curve: not in the surface's listing.
  static vmesh_node_rec* owned_node(double x, double y, int type) {
    const double p[3] = {x, y, 0.0};
    return vmesh_create_node(p, nullptr, type, nullptr, nullptr);
  }
};

TEST_F(Attraction, SizesCarryTheFactorsWhileActiveAndTheOctreeSizesAfter) {
  // Curve nodes of two attracting curves with factors 4 and 9 next to an interior node.
  vmesh_vertex_rec* v1 = vertex({5, 0, 0});
  vmesh_vertex_rec* v2 = vertex({5, 1, 0});
  vmesh_vertex_rec* v3 = vertex({6, 0, 0});
  vmesh_curve_rec* c1 = line(v1, v2, 1);
  vmesh_curve_rec* c2 = line(v1, v3, 1);
  vmesh_node_rec* k1 = owned_node(0, 0, VMESH_CURVE);
  vmesh_node_rec* k2 = owned_node(1, 0, VMESH_CURVE);
  *static_cast<void**>(vmesh_get_pool_item(vmesh_get_curve_node_listing(c1))) = k1;
  *static_cast<void**>(vmesh_get_pool_item(vmesh_get_curve_node_listing(c2))) = k2;
  vmesh_node_rec* q = at(0.5, 0.5, false);
  edge(q, k1), edge(q, k2);
  vmesh_node_rec* vnode = owned_node(2, 2, VMESH_VERTEX);
  v3->node = vnode;
  vmesh_node_rec* r = at(2, 1.5, false);
  edge(r, vnode);
  auto set = [](float factor, int kind, void* item) {
    auto* a = new vmesh_attraction_rec;
    a->factor = factor, a->kind = kind;
    vmesh_add_item_to_head(&a->list, item);
    return a;
  };
  vmesh_add_item_to_head(&surface_->attraction_list, set(4.0f, 1, c1));
  vmesh_add_item_to_head(&surface_->attraction_list, set(9.0f, 1, c2));
  vmesh_add_item_to_head(&surface_->attraction_list, set(11.0f, 0, v3));
  EXPECT_EQ(vmesh_setup_surface_attraction(surface_, 1), 1);
  EXPECT_FLOAT_EQ(k1->size, -4.0f);
  EXPECT_FLOAT_EQ(k2->size, -9.0f);
  EXPECT_FLOAT_EQ(vnode->size, -11.0f);
  EXPECT_FLOAT_EQ(q->size, static_cast<float>(-std::sqrt(6.5)));
  EXPECT_FLOAT_EQ(r->size, static_cast<float>(-std::sqrt(11.0)));
  // A second activation finds the values negative and leaves them.
  vmesh_activate_attraction(surface_->attraction_list);
  EXPECT_FLOAT_EQ(c1->attraction, -4.0f);
  q->position->u = 0.3, q->position->v = 0.2;
  vmesh_reset_surface_attraction(surface_);
  for (vmesh_node_rec* n : {k1, k2, vnode, q, r}) EXPECT_FLOAT_EQ(n->size, 2.0f) << n->id;
  EXPECT_EQ(c1->attraction, 0.0f);
  EXPECT_EQ(v3->attraction, 0.0f);
  EXPECT_DOUBLE_EQ(q->param[0], 0.3);
  EXPECT_DOUBLE_EQ(q->param[1], 0.2);
  EXPECT_EQ(vmesh_smooth.attract, 0);
}

TEST_F(Attraction, AHiddenCurveAttractsWithFactorOneAndWarns) {
  vmesh_vertex_rec* v1 = vertex({5, 0, 0});
  vmesh_vertex_rec* v2 = vertex({5, 1, 0});
  vmesh_curve_rec* c = line(v1, v2, 1);
  c->hidden = 1;
  vmesh_node_rec* k = owned_node(0, 0, VMESH_CURVE);
  *static_cast<void**>(vmesh_get_pool_item(vmesh_get_curve_node_listing(c))) = k;
  auto* a = new vmesh_attraction_rec;
  a->factor = 6.0f, a->kind = 1;
  vmesh_add_item_to_head(&a->list, c);
  vmesh_add_item_to_head(&surface_->attraction_list, a);
  const int warnings = vmesh_run.warning_count;
  EXPECT_EQ(vmesh_setup_surface_attraction(surface_, 1), 1);
  EXPECT_EQ(vmesh_run.warning_count, warnings + 1);
  EXPECT_FLOAT_EQ(k->size, -1.0f);
  vmesh_reset_surface_attraction(surface_);
  EXPECT_FLOAT_EQ(k->size, 2.0f);
}

TEST_F(Attraction, AnAttractedPatchNodeCommitsItsParameters) {
  // Otherwise a patch node moved by the attraction would keep the parameters it had
  // before the smoothing.
  vmesh_patch_rec* patch = plane_patch(21);
  patch->node_listing = vmesh_create_pool(4, sizeof(void*));
  vmesh_set_current_patch(patch);
  vmesh_vertex_rec* v = vertex({5, 0, 0});
  vmesh_node_rec* vnode = owned_node(1.5, 1.5, VMESH_VERTEX);
  v->node = vnode;
  vmesh_node_rec* q = node(1.8, 1.6, 0, VMESH_PATCH);
  edge(q, vnode, VMESH_PATCH);
  auto* a = new vmesh_attraction_rec;
  a->factor = 2.0f;
  vmesh_add_item_to_head(&a->list, v);
  vmesh_add_item_to_head(&patch->attraction_list, a);
  EXPECT_EQ(vmesh_setup_entity_attraction(VMESH_PATCH, patch, 1), 1);
  EXPECT_FLOAT_EQ(q->size, static_cast<float>(-std::sqrt(2.0)));
  q->position->u = 0.2, q->position->v = 0.3;
  vmesh_reset_entity_attraction(VMESH_PATCH, patch);
  EXPECT_FLOAT_EQ(q->size, 2.0f);
  EXPECT_FLOAT_EQ(vnode->size, 2.0f);
  EXPECT_DOUBLE_EQ(q->param[0], 0.2);
  EXPECT_DOUBLE_EQ(q->param[1], 0.3);
}

TEST_F(Attraction, AnEntityBoundingARegionIsNotAttractedAndWarns) {
  vmesh_vertex_rec* v = vertex({5, 0, 0});
  auto* a = new vmesh_attraction_rec;
  a->factor = 3.0f;
  vmesh_add_item_to_head(&a->list, v);
  vmesh_add_item_to_head(&surface_->attraction_list, a);
  surface_->bounds_region = 1;
  const int warnings = vmesh_run.warning_count;
  EXPECT_EQ(vmesh_setup_surface_attraction(surface_, 1), 0);
  EXPECT_EQ(vmesh_run.warning_count, warnings + 1);
  EXPECT_EQ(v->attraction, 0.0f);
  surface_->bounds_region = 0;
}

}  // namespace
}  // namespace vmesh_test
