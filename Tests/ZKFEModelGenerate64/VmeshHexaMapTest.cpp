// Mapped hexahedral blocks filled from hand-built structured boundary meshes: a box and a
// cylinder with a square-to-disc mapped cross-section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <tuple>
#include <vector>

#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;
using Map = std::function<void(double a, double b, double c, double out[3])>;

// Relates a face's own numbering (s, t) to the block position (p, q). The swap is undone first,
// then reversed[0] flips p and reversed[1] flips q, so the flips refer to the block's axes. The
// side is the slot of the face's quads in which the block's hexahedron is expected.
struct Orientation {
  int transposed;
  int reversed[2];
  int side;
};

// Signed volume: the cross product of the edges a-b and a-c, dotted with a-d, over 6. It is
// positive when d lies on the side that the normal of a, b, c points to, so an inverted element
// shows up as a negative value.
double tet_volume(const double* a, const double* b, const double* c, const double* d) {
  double u[3], v[3], w[3];
  for (int x = 0; x < 3; ++x) u[x] = b[x] - a[x], v[x] = c[x] - a[x], w[x] = d[x] - a[x];
  return ((u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] + (u[0] * v[1] - u[1] * v[0]) * w[2]) / 6;
}

// Six tetrahedra around the diagonal from node 1 to node 7: exact for planar sides.
double hexa_volume(const vmesh_hexa_rec* h) {
  // The six nodes off the diagonal, walked along hexahedron edges, with node 1 repeated to close
  // the loop. For a unit cube each tetrahedron gives +1/6, which adds up to 1.
  const int ring[7] = {1, 2, 3, 7, 4, 5, 1};
  double v = 0;
  for (int t = 0; t < 6; ++t)
    v += tet_volume(h->node[0]->point, h->node[ring[t]]->point, h->node[ring[t + 1]]->point, h->node[6]->point);
  return v;
}

// Order of use: build() fills the global vmesh_hexa_frame with a boundary mesh, the test sets
// extra flags, vmesh_tesselate_xyz() fills the frame's three lists, and check_block() reads them
// back. The frame, the node grid and the recorded quads are the state these steps share.
class VmeshHexaMap : public vmesh_test::MeshTest {
 protected:
  void TearDown() override {
    for (vmesh_curve_rec* c : curves) {
      vmesh_destroy_curve(c);
      delete c;  // never registered
    }
    // The frame still points to these pools, so it is reset below. The grid and quads members are
    // not cleared here; a test that builds twice must do that itself.
    for (vmesh_pool_rec* p : pools) vmesh_destroy_pool(p);
    curves.clear();
    pools.clear();
    vmesh_hexa_frame = vmesh_hexa_map_frame{};
    MeshTest::TearDown();
  }

  // The fixture keeps ownership through the pools vector; callers just store the returned pointer
  // in the frame.
  vmesh_pool_rec* pointer_pool() {
    pools.push_back(vmesh_create_pool(8, sizeof(void*)));
    return pools.back();
  }
  // vmesh_get_pool_item() yields a new slot, and the pointer itself is written into it, not the
  // record it points to.
  static void push(vmesh_pool_rec* pool, void* p) { *static_cast<void**>(vmesh_get_pool_item(pool)) = p; }

  // Returns one node record per grid position, creating it on first request. Corners, curves and
  // faces ask for the same positions, so they end up sharing nodes by pointer, which the later
  // node searches rely on.
  vmesh_node_rec* boundary_node(int a, int b, int c) {
    auto key = std::make_tuple(a, b, c);
    auto it = grid.find(key);
    if (it != grid.end()) return it->second;
    double p[3];
    map(a, b, c, p);
    return grid[key] = node(p[0], p[1], p[2], VMESH_SURFACE, entity(0));
  }

  // The boundary mesh of an N1 x N2 x N3 block: corners, the twelve curves (odd ones listed
  // from their upper end) and the six faces listed in their own, turned numbering.
  void build(int n1, int n2, int n3, const Map& m, const Orientation (&faces)[6]) {
    // Must be set before the first boundary_node() call below, which evaluates it.
    map = m;
    vmesh_hexa_map_frame& f = vmesh_hexa_frame;
    // Starts from a default frame, so flags such as side_lists and bubble have to be set after
    // build(), not before.
    f = vmesh_hexa_map_frame{};
    f.N1 = n1, f.N2 = n2, f.N3 = n3;
    const int n[3] = {n1, n2, n3};
    // The bits of v choose the low or high end along the first, second and third direction: v = 5
    // is binary 101 and gives (n1, 0, n3).
    for (int v = 0; v < 8; ++v) f.corners[v] = boundary_node(n1 * (v % 2), n2 * (v / 2 % 2), n3 * (v / 4));
    // Curves: running direction and the two fixed coordinates, as the block's edge table.
    const int dir[12] = {1, 1, 1, 1, 0, 0, 0, 0, 2, 2, 2, 2};
    // The entry in the running direction is a placeholder that the lambda below overwrites. Curve
    // 5 has direction 0 and {0, 1, 0}, so it runs from (0, n2, 0) to (n1, n2, 0).
    const int fixed[12][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {0, 1, 0},
                              {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int c = 0; c < 12; ++c) {
      curves.push_back(vmesh_create_curve(c + 1));
      f.curves[c] = curves.back();
      f.curve_reversed[c] = c % 2;
      vmesh_mesh_entity_rec* me = vmesh_get_mesh_entity(curves.back());
      // This listing is not entered in pools, so TearDown() reaches it only through the curve.
      me->edge_listing = vmesh_create_pool(8, sizeof(void*));
      const int len = n[dir[c]];
      auto at = [&](int m) {
        int g[3] = {fixed[c][0] * n1, fixed[c][1] * n2, fixed[c][2] * n3};
        g[dir[c]] = m;
        return boundary_node(g[0], g[1], g[2]);
      };
      // Edge e of a reversed curve joins steps len - e + 1 and len - e. With len = 3 the first
      // edge goes from 3 to 2, so both the order of the edges and the sense of each are turned.
      for (int e = 1; e <= len; ++e)
        push(me->edge_listing, f.curve_reversed[c] == 0 ? edge(at(e - 1), at(e), VMESH_CURVE, entity(1))
                                                         : edge(at(len - e + 1), at(len - e), VMESH_CURVE, entity(1)));
    }
    // build_face() reads N1, N2 and N3 from the frame, so the counts must already be in place.
    for (int face = 0; face < 6; ++face) build_face(face, faces[face]);
    f.region = region();
    f.node_list = pointer_pool();
    f.edge_list = pointer_pool();
    f.elem_list = pointer_pool();
  }

  // Grid of the face's position (p, q): faces 0, 1 (a, b), 2, 3 (b, c), 4, 5 (a, c).
  std::tuple<int, int, int> face_grid(int face, int p, int q) const {
    const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
    // Even faces lie at the low end of the fixed direction and odd ones at the high end: face 3
    // puts (p, q) at (N1, p, q).
    const int fix = face % 2 == 0 ? 0 : 1;
    if (face < 2) return {p, q, fix * f.N3};
    if (face < 4) return {fix * f.N1, p, q};
    return {p, fix * f.N2, q};
  }

  void build_face(int face, const Orientation& o) {
    vmesh_hexa_map_frame& f = vmesh_hexa_frame;
    f.transposed[face] = o.transposed;
    f.reversed[face][0] = o.reversed[0];
    f.reversed[face][1] = o.reversed[1];
    f.side[face] = o.side;
    f.face_nodes[face] = pointer_pool();
    f.face_quads[face] = pointer_pool();
    // Extents along the block's two in-face directions; ns and nt below are the same two counts in
    // the face's own order, exchanged when it is transposed.
    const int np = face < 2 ? f.N1 : face < 4 ? f.N2 : f.N1, nq = face < 2 ? f.N2 : f.N3;
    const int ns = o.transposed ? nq : np, nt = o.transposed ? np : nq;
    // Own position (s, t) back to the block position.
    auto block = [&](int s, int t, int shift, int& p, int& q) {
      p = o.transposed ? t : s;
      q = o.transposed ? s : t;
      // A shift of 0 mirrors node positions and 1 mirrors cell numbers. With np = 3, interior node
      // 1 becomes 2, while cell 1 becomes 3; using the wrong shift would leave the valid range.
      if (o.reversed[0]) p = np + shift - p;
      if (o.reversed[1]) q = nq + shift - q;
    };
    // Lists interior nodes only, s running fastest. An extent of 1 in either direction leaves the
    // list empty.
    for (int t = 1; t < nt; ++t)
      for (int s = 1; s < ns; ++s) {
        int p, q;
        block(s, t, 0, p, q);
        auto [a, b, c] = face_grid(face, p, q);
        push(f.face_nodes[face], boundary_node(a, b, c));
      }
    // Cells are numbered from 1 in the face's own order, s fastest, so the position of a quad in
    // the list depends on the orientation.
    for (int t = 1; t <= nt; ++t)
      for (int s = 1; s <= ns; ++s) {
        int p, q;
        block(s, t, 1, p, q);
        vmesh_node_rec* corner[4];
        // Cell (p, q) spans p - 1 to p and q - 1 to q. Its corners go round in the block's sense
        // even on a turned face: cell (1, 1) takes (0, 0), (1, 0), (1, 1), (0, 1).
        const int dp[4] = {-1, 0, 0, -1}, dq[4] = {-1, -1, 0, 0};
        for (int k = 0; k < 4; ++k) {
          auto [a, b, c] = face_grid(face, p + dp[k], q + dq[k]);
          corner[k] = boundary_node(a, b, c);
        }
        vmesh_quad_rec* qd = quad(corner[0], corner[1], corner[2], corner[3]);
        push(f.face_quads[face], qd);
        quads.push_back({face, qd});
      }
  }

  // Every hexahedron right-handed, every boundary quad owned by a hexahedron holding its
  // four nodes; returns the block's volume.
  double check_block() {
    const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
    EXPECT_EQ(f.elem_list->count, f.N1 * f.N2 * f.N3);
    EXPECT_EQ(f.node_list->count, (f.N1 - 1) * (f.N2 - 1) * (f.N3 - 1));
    // Edges running in one direction sit on the interior grid lines of the other two. A 2 x 3 x 4
    // block has 2*2*3 + 3*1*3 + 4*1*2 = 29 of them.
    EXPECT_EQ(f.edge_list->count, f.N1 * (f.N2 - 1) * (f.N3 - 1) + f.N2 * (f.N1 - 1) * (f.N3 - 1) +
                                      f.N3 * (f.N1 - 1) * (f.N2 - 1));
    double volume = 0;
    // Pool positions count from 1.
    for (int e = 1; e <= f.elem_list->count; ++e) {
      auto* h = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(f.elem_list, e));
      EXPECT_EQ(vmesh_check_hexa_node_ordering(h, 1), 1);
      EXPECT_GT(hexa_volume(h), 0.0) << "hexahedron " << e;
      // A set of eight distinct pointers rules out a hexahedron that uses one node twice.
      EXPECT_EQ(std::set<vmesh_node_rec*>(h->node, h->node + 8).size(), 8u);
      volume += hexa_volume(h);
    }
    for (auto& [face, q] : quads) {
      const vmesh_elem_slot& l = q->elem[f.side[face]];
      EXPECT_EQ(l.type(), VMESH_ELEM_HEXA) << "face " << face;
      // The slot's pointer may be read as a hexahedron only when its type says so; the failure has
      // already been recorded.
      if (l.type() != VMESH_ELEM_HEXA) continue;
      auto* h = static_cast<vmesh_hexa_rec*>(l.elem());
      for (vmesh_node_rec* n : q->node) EXPECT_NE(std::find(h->node, h->node + 8, n), h->node + 8) << "face " << face;
      // The block lies on one side of its skin, so the opposite slot must stay empty.
      EXPECT_EQ(q->elem[1 - f.side[face]].type(), VMESH_ELEM_NONE);
    }
    // Interior edges join distinct nodes and none repeats.
    std::set<std::pair<vmesh_node_rec*, vmesh_node_rec*>> seen;
    for (int e = 1; e <= f.edge_list->count; ++e) {
      auto* ed = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(f.edge_list, e));
      // Ordering the two pointers makes an edge and its reverse the same key, so a duplicate is
      // caught whichever way it runs.
      EXPECT_TRUE(seen.insert({std::min(ed->node[0], ed->node[1]), std::max(ed->node[0], ed->node[1])}).second);
    }
    return volume;
  }

  Map map;
  std::map<std::tuple<int, int, int>, vmesh_node_rec*> grid;
  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_pool_rec*> pools;
  // Keeps the face number with each quad, because check_block() needs it to look up the side.
  std::vector<std::pair<int, vmesh_quad_rec*>> quads;
};

// Own numbering equal to the block's on all faces, with the hexahedra in slot 0.
constexpr Orientation kPlain[6] = {{0, {0, 0}, 0}, {0, {0, 0}, 0}, {0, {0, 0}, 0},
                                   {0, {0, 0}, 0}, {0, {0, 0}, 0}, {0, {0, 0}, 0}};
// Each face here has a swap, a flip or both, and three of the six expect their hexahedra in slot
// 1.
constexpr Orientation kTurned[6] = {{1, {0, 1}, 1}, {0, {1, 0}, 0}, {1, {1, 1}, 0},
                                    {0, {0, 1}, 1}, {1, {1, 0}, 1}, {0, {1, 1}, 0}};

TEST_F(VmeshHexaMap, BoxBlockFillsTheBoxWithGridNodesWhateverTheFaceNumbering) {
  struct Case {
    int n1, n2, n3;
    const Orientation (*faces)[6];
  };
  // The 3 x 1 x 2 block has no interior nodes, and the 1 x 1 x 1 block is a single hexahedron with
  // no interior edges either, so these cover the empty lists.
  const Case cases[] = {{2, 3, 4, &kPlain}, {2, 3, 4, &kTurned}, {3, 1, 2, &kTurned}, {1, 1, 1, &kPlain}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.n1 << "x" << k.n2 << "x" << k.n3);
    // The framework sets the fixture up once per test, so each case restarts it by hand. The grid
    // and the quads still point into the previous case's mesh and must be emptied before build(),
    // or boundary_node() would hand out old nodes.
    TearDown();
    SetUp();
    grid.clear();
    quads.clear();
    const int n1 = k.n1, n2 = k.n2, n3 = k.n3;
    // Maps the block to a box of 2 x 1 x 3, hence the volume of 6 whatever the counts. The counts
    // are captured by value because the fixture stores the function.
    build(n1, n2, n3, [=](double a, double b, double c, double p[3]) {
      p[0] = 1 + 2 * a / n1, p[1] = -1 + b / n2, p[2] = 3 * c / n3;
    }, *k.faces);
    vmesh_tesselate_xyz();
    EXPECT_NEAR(check_block(), 6.0, 1e-12);
    // The interior nodes sit at the box's grid points.
    for (int e = 1; e <= vmesh_hexa_frame.node_list->count; ++e) {
      const double* p = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_hexa_frame.node_list, e))->point;
      // Inverts the mapping given to build(): a node on the grid comes back with whole-number
      // coordinates.
      const double a = (p[0] - 1) * n1 / 2, b = (p[1] + 1) * n2, c = p[2] * n3 / 3;
      EXPECT_NEAR(a, std::round(a), 1e-12);
      EXPECT_NEAR(b, std::round(b), 1e-12);
      EXPECT_NEAR(c, std::round(c), 1e-12);
    }
  }
}

// Asked for neighbours, every hexahedron links each interior face with the hexahedron
// across it (both records); with degree-3 elements each interior face gets one centre
// node, held by both hexahedra. A 2 x 2 x 2 block has 12 interior
// faces.
TEST_F(VmeshHexaMap, NeighboursAndInteriorFaceCentresOfTheBlock) {
  build(2, 2, 2, [](double a, double b, double c, double p[3]) { p[0] = a, p[1] = 2 * b, p[2] = 3 * c; }, kPlain);
  // Both flags go in after build(), which resets the frame, and before the call that reads them.
  vmesh_hexa_frame.side_lists = 1;
  vmesh_hexa_frame.bubble = 1;
  vmesh_tesselate_xyz();
  check_block();
  const vmesh_pool_rec* elems = vmesh_hexa_frame.elem_list;
  // The six sides as node positions: K-, K+, J-, I+, J+, I-.
  constexpr int kSide[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  int links = 0;
  std::set<vmesh_node_rec*> centres;
  for (int e = 1; e <= elems->count; ++e) {
    auto* h = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(elems, e));
    for (int s = 0; s < 6; ++s) {
      // A link record is expected on the skin too; there its type is VMESH_ELEM_NONE and the side
      // is skipped.
      ASSERT_NE(h->side[s], nullptr) << "hexahedron " << e << " side " << s;
      if (h->side[s]->type == VMESH_ELEM_NONE) continue;
      ASSERT_EQ(h->side[s]->type, VMESH_ELEM_HEXA);
      ++links;
      auto* o = static_cast<vmesh_hexa_rec*>(h->side[s]->elem);
      // The neighbour holds the four nodes of this side and links back.
      std::set<vmesh_node_rec*> face;
      for (int n : kSide[s]) face.insert(h->node[n]);
      for (vmesh_node_rec* n : face) EXPECT_NE(std::find(o->node, o->node + 8, n), o->node + 8);
      bool back = false;
      // Looks through all slots of the neighbour, since the shared face sits in a different slot
      // there.
      for (vmesh_elem_link_rec* l : o->side) back = back || (l != nullptr && l->elem == h);
      EXPECT_TRUE(back) << "hexahedron " << e << " side " << s;
      // The face's centre node (placed with the other centre nodes later), held by both
      // hexahedra in the slot of the side: K- and K+, J- and J+, I+ and I- face each other.
      constexpr int kOpposite[6] = {1, 0, 4, 5, 2, 3};
      vmesh_node_rec* c = h->face_node[s];
      ASSERT_NE(c, nullptr) << "hexahedron " << e << " side " << s;
      EXPECT_EQ(o->face_node[kOpposite[s]], c) << "hexahedron " << e << " side " << s;
      centres.insert(c);
    }
  }
  // Eight hexahedra have 48 sides, of which 24 lie on the skin. The other 24 are the 12 interior
  // faces counted once from each hexahedron.
  EXPECT_EQ(links, 24);
  EXPECT_EQ(centres.size(), 12u);
}

TEST_F(VmeshHexaMap, CylinderBlockHasNoGapToItsCurvedSkin) {
  const int n = 6, nz = 3;
  const double r = 2.0, h = 1.5;
  // A square mapped onto the disc: the block's sides land on the circle.
  build(n, n, nz, [=](double a, double b, double c, double p[3]) {
    const double x = 2 * a / n - 1, y = 2 * b / n - 1;
    // On the side x = 1 the squares add up to r * r * (1 - y * y / 2 + y * y / 2) = r * r, so
    // boundary points of the cross-section fall on the circle.
    p[0] = r * x * std::sqrt(1 - y * y / 2), p[1] = r * y * std::sqrt(1 - x * x / 2), p[2] = h * c / nz;
  }, kTurned);
  vmesh_tesselate_xyz();
  const double volume = check_block();
  // Filled exactly up to the prism on the boundary polygon, and close to the cylinder.
  double area = 0;
  std::vector<const double*> ring;
  // The four loops walk the bottom outline counter-clockwise. Each leaves out its end corner,
  // which the next one starts with, giving 4 * 6 = 24 points without repeats.
  for (int a = 0; a < n; ++a) ring.push_back(grid[{a, 0, 0}]->point);
  for (int b = 0; b < n; ++b) ring.push_back(grid[{n, b, 0}]->point);
  for (int a = n; a > 0; --a) ring.push_back(grid[{a, n, 0}]->point);
  for (int b = n; b > 0; --b) ring.push_back(grid[{0, b, 0}]->point);
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const double* p = ring[i];
    const double* q = ring[(i + 1) % ring.size()];
    // Shoelace sum; the modulo above closes the polygon, and the counter-clockwise walk makes the
    // area positive.
    area += (p[0] * q[1] - q[0] * p[1]) / 2;
  }
  EXPECT_NEAR(volume, area * h, 1e-12);
  // A polygon with its corners on the circle is smaller than the disc. A regular one with 24
  // corners would fall about 1.1 percent short, so 3 percent leaves room for uneven spacing.
  EXPECT_NEAR(volume, std::numbers::pi * r * r * h, 0.03 * std::numbers::pi * r * r * h);
  for (int e = 1; e <= vmesh_hexa_frame.node_list->count; ++e) {
    const double* p = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_hexa_frame.node_list, e))->point;
    EXPECT_LT(std::hypot(p[0], p[1]), r);
  }
}

TEST(VmeshTransfinite, ReproducesTrilinearPointsAndRejectsCollapsedEdges) {
  // The model is global, so the test sets the tolerance on a fresh record and resets it at the
  // end.
  vmesh_model = vmesh_model_rec{};
  vmesh_model.eps = 1e-9;
  // A sheared box: the Coons volume is exact for trilinear maps.
  auto X = [](double u, double v, double w, double* p) {
    p[0] = 2 * u + 0.5 * v + 0.25 * u * w, p[1] = 3 * v + 0.2 * w, p[2] = w + 0.1 * u * v;
  };
  const double u = 0.3, v = 0.6, w = 0.2;
  double V[8][3], E[12][3], F[6][3], out[3], want[3];
  // Corner k takes its bits as u, v, w: V[5] is the point at (1, 0, 1).
  for (int k = 0; k < 8; ++k) X(k % 2, k / 2 % 2, k / 4, V[k]);
  // Edge points come in fours, running along u, then v, then w, with the two fixed parameters
  // counting up in the same bit order as the corners.
  X(u, 0, 0, E[0]), X(u, 1, 0, E[1]), X(u, 0, 1, E[2]), X(u, 1, 1, E[3]);
  X(0, v, 0, E[4]), X(1, v, 0, E[5]), X(0, v, 1, E[6]), X(1, v, 1, E[7]);
  X(0, 0, w, E[8]), X(1, 0, w, E[9]), X(0, 1, w, E[10]), X(1, 1, w, E[11]);
  // The face order is not in pairs: F[0] and F[5] are opposite in u, F[1] and F[4] in v, F[2] and
  // F[3] in w.
  X(0, v, w, F[0]), X(u, 0, w, F[1]), X(u, v, 0, F[2]), X(u, v, 1, F[3]), X(u, 1, w, F[4]), X(1, v, w, F[5]);
  vmesh_transfinite_interpolate_xyz(V, E, F, out);
  X(u, v, w, want);
  vmesh_test::expect_point(out, want[0], want[1], want[2], 1e-9);

  // Puts both ends and the middle of the u line at (v, w = 0) on one point, so it has no length.
  // This overwrites the inputs and therefore follows the exact check.
  for (int x = 0; x < 3; ++x) E[5][x] = E[4][x] = F[2][x];
  EXPECT_EQ(vmesh_raised([&] { vmesh_transfinite_interpolate_xyz(V, E, F, out); }).number, 3864);
  vmesh_model = vmesh_model_rec{};
}

TEST_F(VmeshHexaMap, InsideOutHexahedronIsRejectedWithTheRegion) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  vmesh_node_rec* n[8];
  for (int k = 0; k < 8; ++k) n[k] = node(c[k][0], c[k][1], c[k][2]);
  vmesh_hexa_rec* good = vmesh_create_hexa(n, VMESH_REGION, region(), nullptr);
  EXPECT_EQ(vmesh_check_hexa_node_ordering(good, 7), 1);
  // Exchanging the lower and upper four nodes mirrors the numbering: the same cube now has a
  // negative volume.
  vmesh_node_rec* m[8] = {n[4], n[5], n[6], n[7], n[0], n[1], n[2], n[3]};
  vmesh_hexa_rec* bad = vmesh_create_hexa(m, VMESH_REGION, region(), nullptr);
  const zk_test::Raised r = vmesh_raised([&] { vmesh_check_hexa_node_ordering(bad, 7); });
  EXPECT_EQ(r.number, 3428);
  EXPECT_NE(r.text.find("region 7"), std::string::npos) << r.text;
}

}  // namespace

namespace {

// Curves and vertices of a box's topology, freed with the test.
class VmeshHexaBox : public vmesh_test::MeshTest {
 protected:
  void TearDown() override {
    // Never registered: the records go with their contents.
    for (vmesh_curve_rec* c : curves) {
      vmesh_destroy_curve(c);
      delete c;
    }
    for (vmesh_vertex_rec* v : vertices) {
      vmesh_destroy_vertex(v);
      delete v;
    }
    MeshTest::TearDown();
  }
  vmesh_vertex_rec* vertex() {
    vertices.push_back(vmesh_create_vertex(100 + static_cast<int>(vertices.size())));
    return vertices.back();
  }
  // The curve's sense runs from a to b, which is what the reverse flag and orientation tests
  // depend on.
  vmesh_curve_rec* curve(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
    curves.push_back(vmesh_create_curve(1 + static_cast<int>(curves.size())));
    curves.back()->vertex1 = a;
    curves.back()->vertex2 = b;
    return curves.back();
  }
  std::vector<vmesh_curve_rec*> curves;
  std::vector<vmesh_vertex_rec*> vertices;
};

TEST_F(VmeshHexaBox, CornersAndCurveSensesComeFromSharedVertices) {
  vmesh_vertex_rec* v0 = vertex();
  vmesh_vertex_rec* v1 = vertex();
  vmesh_vertex_rec* v2 = vertex();
  vmesh_vertex_rec* v4 = vertex();
  vmesh_curve_rec* c0 = curve(v0, v2);  // along J
  vmesh_curve_rec* c4 = curve(v1, v0);  // along I, ending at V0
  vmesh_curve_rec* c8 = curve(v0, v4);
  EXPECT_EQ(vmesh_get_corner_vertex(c0, c4, c8), v0);
  // The flag is 0 when the curve starts at the given vertex and 1 when it ends there; a vertex at
  // neither end is an error.
  EXPECT_EQ(vmesh_get_curve_reverse_flag(c0, v0), 0);
  EXPECT_EQ(vmesh_get_curve_reverse_flag(c4, v0), 1);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_curve_reverse_flag(c8, v1); }).number, 3864);
  // Three curves that do not meet at one vertex.
  vmesh_curve_rec* apart = curve(v2, v4);
  // c0 meets c4 at v0 and meets this curve at v2, so sharing vertices in pairs is not enough.
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_corner_vertex(c0, c4, apart); }).number, 3864);
}

TEST_F(VmeshHexaBox, JointCurveIsSharedOrFoundThroughDuplicates) {
  vmesh_vertex_rec* v[4] = {vertex(), vertex(), vertex(), vertex()};
  vmesh_curve_rec* a[4] = {curve(v[0], v[1]), curve(v[2], v[3]), curve(v[0], v[2]), curve(v[1], v[3])};
  vmesh_curve_rec* twin = curve(v[1], v[3]);
  // b[0] has the same end vertices as a[0] but is a separate, unlinked record. The expected answer
  // is a[2], so equal ends alone do not make a joint curve.
  vmesh_curve_rec* b[4] = {curve(v[0], v[1]), a[2], nullptr, nullptr};
  EXPECT_EQ(vmesh_get_joint_curve(a, b, 2, 2, 1, 2), a[2]);
  vmesh_curve_rec* c[4] = {twin, nullptr, nullptr, nullptr};
  // The twin must be linked to a[3] before the lookup. The curve returned is then the one from the
  // second list, not a[3].
  vmesh_add_item_to_head(&a[3]->duplicates, twin);
  EXPECT_EQ(vmesh_get_joint_curve(a, c, 2, 4, 1, 3), twin);

  struct Case {
    int kind_a, kind_b, number;
    const char* text;
  };
  // The kinds select both the error number and the words in its text: 2 reads as surface, 4 as
  // patch and 5 as shell.
  const Case cases[] = {{2, 2, 3484, "surface 5 and surface 6"},
                        {4, 5, 3489, "patch 5 and shell 6"},
                        {5, 2, 3490, "shell 5 and surface 6"}};
  // Runs diagonally from v[0] to v[3], so it is neither in the first list nor a duplicate of a
  // curve there.
  vmesh_curve_rec* none[4] = {curve(v[0], v[3]), nullptr, nullptr, nullptr};
  for (const Case& k : cases) {
    const zk_test::Raised r = vmesh_raised([&] { vmesh_get_joint_curve(a, none, k.kind_a, k.kind_b, 5, 6); });
    EXPECT_EQ(r.number, k.number);
    EXPECT_NE(r.text.find(k.text), std::string::npos) << r.text;
  }
  // The lists do share a[2], so the error comes from the kind 3.
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_joint_curve(a, b, 3, 2, 1, 2); }).number, 3864);
}

TEST(VmeshHexaBlockCount, InnerQuadsOfABlock) {
  // Interior faces across each direction: 1*3*4 + 2*2*4 + 3*2*3 = 12 + 16 + 18 = 46.
  EXPECT_EQ(vmesh_count_block_inner_quads(2, 3, 4), 46);
  EXPECT_EQ(vmesh_count_block_inner_quads(1, 1, 1), 0);
}

}  // namespace

namespace {

// The corner index works as two bits: bit 0 of the origin gives reversed[0] and bit 1 gives
// reversed[1]. The face is transposed when the first curve leads to the corner differing in bit 1.
// Origin 1 with far 3 therefore gives transposed 1 and reversed {1, 0}.
TEST_F(VmeshHexaBox, FaceNumberingFollowsItsOriginCorner) {
  vmesh_vertex_rec* c[4] = {vertex(), vertex(), vertex(), vertex()};  // A, B, C, D
  struct Case {
    int origin, far, third_end;  // first curve from origin to far, third from origin to third_end
    int transposed, reversed[2];
  };
  const Case cases[] = {{0, 1, 2, 0, {0, 0}}, {0, 2, 1, 1, {0, 0}}, {1, 0, 3, 0, {1, 0}}, {1, 3, 0, 1, {1, 0}},
                        {2, 3, 0, 0, {0, 1}}, {2, 0, 3, 1, {0, 1}}, {3, 2, 1, 0, {1, 1}}, {3, 1, 2, 1, {1, 1}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "origin " << k.origin << " far " << k.far);
    // The first curve listed from its far end must not change the origin.
    vmesh_curve_rec* first = curve(c[k.far], c[k.origin]);
    vmesh_curve_rec* third = curve(c[k.origin], c[k.third_end]);
    // Starting from -1 makes an output that was never written fail the comparisons.
    int32_t transposed = -1, reversed[2] = {-1, -1};
    vmesh_get_face_grid_orientation(first, third, c, &transposed, reversed);
    EXPECT_EQ(transposed, k.transposed);
    EXPECT_EQ(reversed[0], k.reversed[0]);
    EXPECT_EQ(reversed[1], k.reversed[1]);
  }
  vmesh_vertex_rec* stray[2] = {vertex(), vertex()};
  // The two curves meet at stray[0], which is not one of the face's four corners, so no origin can
  // be assigned.
  vmesh_curve_rec* first = curve(stray[0], stray[1]);
  vmesh_curve_rec* third = curve(stray[0], c[0]);
  int32_t transposed = 0, reversed[2] = {};
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_face_grid_orientation(first, third, c, &transposed, reversed); }).number,
            3864);
}

}  // namespace
