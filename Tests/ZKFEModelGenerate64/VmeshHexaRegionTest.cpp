// Regions meshed as mapped blocks from six hand-built structured face meshes of a box:
// vertices, curves with their edge listings and surfaces with their own numberings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshHexaChecks.h"
#include "VmeshMeshFixture.h"
#include "VmeshRaised.h"

namespace {

using vmesh_hexa_checks::min_corner_jacobian;
using vmesh_hexa_checks::triple;
using zk_test::vmesh_raised;
using Grid = std::array<int, 3>;

// How a face numbers its grid: the corner of its origin (bit 0 the far end of its first
// in-plane axis, bit 1 of its second) and whether its first curve runs along the second axis.
struct FaceNumbering {
  int origin;
  int transposed;
};


// Six tetrahedra around the diagonal from node 1 to node 7: exact for planar sides.
double hexa_volume(const vmesh_hexa_rec* h) {
  const int ring[7] = {1, 2, 3, 7, 4, 5, 1};
  double v = 0;
  for (int t = 0; t < 6; ++t) {
    double u[3], w[3], d[3];
    for (int x = 0; x < 3; ++x) {
      u[x] = h->node[ring[t]]->point[x] - h->node[0]->point[x];
      w[x] = h->node[ring[t + 1]]->point[x] - h->node[0]->point[x];
      d[x] = h->node[6]->point[x] - h->node[0]->point[x];
    }
    v += triple(u, w, d) / 6;
  }
  return v;
}


class VmeshHexaRegion : public vmesh_test::MeshTest {
 protected:
  void TearDown() override {
    for (vmesh_pool_rec* p : pools) vmesh_destroy_pool(p);
    vmesh_hexa_frame = vmesh_hexa_map_frame{};
    MeshTest::TearDown();
  }

  vmesh_pool_rec* pointer_pool() {
    pools.push_back(vmesh_create_pool(8, sizeof(void*)));
    return pools.back();
  }
  static void push(vmesh_pool_rec* pool, void* p) { *static_cast<void**>(vmesh_get_pool_item(pool)) = p; }

  vmesh_node_rec* grid_node(const Grid& g) {
    auto it = grid.find(g);
    if (it != grid.end()) return it->second;
    return grid[g] = node(size[0] * g[0] / n[0], size[1] * g[1] / n[1], size[2] * g[2] / n[2], VMESH_SURFACE, entity(0));
  }

  // Corner with grid bits (x, y, z).
  vmesh_vertex_rec* corner(int bits) {
    return &vertices[bits];
  }

  // The box edge along axis d through the corner with the given bits (bit d clear); its
  // curve runs from the upper end when reversed.
  vmesh_curve_rec* make_curve(int d, int bits, bool reversed) {
    vmesh_curve_rec& c = curves.emplace_back();
    c.id = static_cast<int>(curves.size());
    const int lo = bits, hi = bits | (1 << d);
    c.vertex1 = corner(reversed ? hi : lo);
    c.vertex2 = corner(reversed ? lo : hi);
    c.assigned_count = n[d];
    // The mesh side owns the curve's listing.
    vmesh_pool_rec* edges = vmesh_get_mesh_entity(&c)->edge_listing = vmesh_create_pool(8, sizeof(void*));
    auto at = [&](int m) {
      Grid g{(bits & 1) * n[0], (bits >> 1 & 1) * n[1], (bits >> 2 & 1) * n[2]};
      g[d] = reversed ? n[d] - m : m;
      return grid_node(g);
    };
    for (int m = 1; m <= n[d]; ++m) push(edges, edge(at(m - 1), at(m), VMESH_CURVE, entity(1)));
    edge_curve[{d, bits}] = &c;
    return &c;
  }

  // The face of the box on axis d at side s, numbered as given: the region is its inner
  // one when its boundary cycle's normal points into the box, as a positive boundary id
  // makes it in a model.
  vmesh_surface_rec* make_face(int d, int s, FaceNumbering o) {
    vmesh_surface_rec& f = surfaces.emplace_back();
    f.id = static_cast<int>(surfaces.size());
    const int u = (d + 1) % 3, v = (d + 2) % 3;
    // Own axes: along the first curve (axis a) and along the third (axis b).
    const int a = o.transposed ? v : u, b = o.transposed ? u : v;
    const int a_far = o.transposed ? (o.origin >> 1 & 1) : (o.origin & 1);
    const int b_far = o.transposed ? (o.origin & 1) : (o.origin >> 1 & 1);
    const int base = s << d;
    auto curve_at = [&](int axis, int other, int far) { return edge_curve.at({axis, base | (far << other)}); };
    f.work_refs[0] = curve_at(a, b, b_far);
    f.work_refs[1] = curve_at(a, b, 1 - b_far);
    f.work_refs[2] = curve_at(b, a, a_far);
    f.work_refs[3] = curve_at(b, a, 1 - a_far);
    // Cycle third, first: its normal is (own a) x (own b) seen with the senses of the grid.
    const int sa = a_far ? -1 : 1, sb = b_far ? -1 : 1;
    const int cross = (a == u ? 1 : -1) * sa * sb;  // +1: along +d
    const bool outward = (cross > 0) == (s == 1);
    (outward ? f.outer_region : f.inner_region) = &region;
    (outward ? vmesh_get_mesh_entity(&f)->second_region : vmesh_get_mesh_entity(&f)->first_region) = &region;
    f.node_listing = pointer_pool();
    f.quad_listing = pointer_pool();
    auto at = [&](int p, int q) {
      Grid g{};
      g[d] = s * n[d];
      g[a] = a_far ? n[a] - p : p;
      g[b] = b_far ? n[b] - q : q;
      return grid_node(g);
    };
    for (int q = 1; q < n[b]; ++q)
      for (int p = 1; p < n[a]; ++p) push(f.node_listing, at(p, q));
    for (int q = 1; q <= n[b]; ++q)
      for (int p = 1; p <= n[a]; ++p) {
        vmesh_quad_rec* qd = quad(at(p - 1, q - 1), at(p, q - 1), at(p, q), at(p - 1, q), VMESH_SURFACE, &f);
        push(f.quad_listing, qd);
        face_quads.push_back({&f, qd});
      }
    return &f;
  }

  // A box of the given size and counts; faces stored in the region as the pairs z, x, y
  // (so I, J, K run along x, y, z), each pair low side first unless swapped.
  void build(Grid counts, std::array<double, 3> extent, const std::array<FaceNumbering, 6>& numbering,
             bool swap_45 = false) {
    n = counts;
    size = extent;
    for (int bits = 0; bits < 8; ++bits) {
      vertices[bits].id = bits + 1;
      vertices[bits].node = grid_node({(bits & 1) * n[0], (bits >> 1 & 1) * n[1], (bits >> 2 & 1) * n[2]});
    }
    for (int d = 0; d < 3; ++d)
      for (int bits = 0; bits < 8; ++bits)
        if ((bits >> d & 1) == 0) make_curve(d, bits, (bits + d) % 2 == 1);
    region.id = 7;
    const int axis_of_slot[3] = {2, 0, 1};
    for (int k = 0; k < 6; ++k) {
      region.hexa_faces[k] = make_face(axis_of_slot[k / 2], k % 2, numbering[k]);
      region.hexa_face_kinds[k] = VMESH_SURFACE;
    }
    if (swap_45) {
      std::swap(region.hexa_faces[4], region.hexa_faces[5]);
      std::swap(region.hexa_face_kinds[4], region.hexa_face_kinds[5]);
    }
    vmesh_hexa_frame = vmesh_hexa_map_frame{};
    vmesh_hexa_frame.region = &region;
    vmesh_hexa_frame.node_list = pointer_pool();
    vmesh_hexa_frame.edge_list = pointer_pool();
    vmesh_hexa_frame.elem_list = pointer_pool();
  }

  std::vector<vmesh_hexa_rec*> hexas() const {
    std::vector<vmesh_hexa_rec*> out;
    const vmesh_pool_rec* list = vmesh_hexa_frame.elem_list;
    for (int e = 1; e <= list->count; ++e) out.push_back(static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(list, e)));
    return out;
  }

  // Right-handed hexahedra whose unshared sides are exactly the face quadrilaterals, each
  // linked to the hexahedron on the region's side; returns the volume.
  double check_block() {
    using Key = vmesh_hexa_checks::side_key;
    std::map<Key, int> uses;
    double volume = 0;
    for (vmesh_hexa_rec* h : hexas()) {
      EXPECT_GT(min_corner_jacobian(h), 0.0);
      volume += hexa_volume(h);
      for (int side = 0; side < 6; ++side) ++uses[vmesh_hexa_checks::side_of(h, side)];
    }
    std::set<Key> skin, quads;
    for (auto& [k, count] : uses) {
      EXPECT_LE(count, 2);
      if (count == 1) skin.insert(k);
    }
    for (auto& [f, q] : face_quads) {
      quads.insert(vmesh_hexa_checks::quad_key(q));
      const int side = f->outer_region == &region ? 0 : 1;
      const bool linked = q->elem[side].type() == VMESH_ELEM_HEXA;
      EXPECT_TRUE(linked) << "quad " << q->id << " of surface " << f->id;
      if (!linked) continue;
      auto* h = static_cast<vmesh_hexa_rec*>(q->elem[side].elem());
      for (vmesh_node_rec* x : q->node) EXPECT_NE(std::find(h->node, h->node + 8, x), h->node + 8);
    }
    EXPECT_TRUE(skin == quads) << skin.size() << " unshared sides, " << quads.size() << " face quads";
    return volume;
  }

  Grid n{};
  std::array<double, 3> size{};
  std::map<Grid, vmesh_node_rec*> grid;
  vmesh_vertex_rec vertices[8];
  std::deque<vmesh_curve_rec> curves;
  std::deque<vmesh_surface_rec> surfaces;
  std::map<std::pair<int, int>, vmesh_curve_rec*> edge_curve;
  vmesh_region_rec region;
  std::vector<vmesh_pool_rec*> pools;
  std::vector<std::pair<vmesh_surface_rec*, vmesh_quad_rec*>> face_quads;
};

constexpr std::array<FaceNumbering, 6> kPlain = {{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
constexpr std::array<FaceNumbering, 6> kMixed = {{{3, 1}, {1, 0}, {2, 1}, {0, 1}, {1, 1}, {3, 0}}};

struct BoxCase {
  const char* name;
  Grid counts;
  std::array<FaceNumbering, 6> numbering;
  bool swap_45;
};

class VmeshHexaRegionBox : public VmeshHexaRegion, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(VmeshHexaRegionBox, FillsTheBoxWithRightHandedHexahedraMatchingTheFaces) {
  const BoxCase& c = GetParam();
  const std::array<double, 3> extent = {2.0, 1.5, 0.75};
  build(c.counts, extent, c.numbering, c.swap_45);
  void* given[6];
  std::copy(region.hexa_faces, region.hexa_faces + 6, given);
  ASSERT_EQ(vmesh_raised([] { vmesh_discretize_region_hexa_map(); }).number, -1);
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  EXPECT_EQ((Grid{f.N1, f.N2, f.N3}), c.counts);
  EXPECT_EQ(static_cast<int>(hexas().size()), c.counts[0] * c.counts[1] * c.counts[2]);
  EXPECT_NEAR(check_block(), extent[0] * extent[1] * extent[2], 1e-13);
  // A pair given the wrong way round is exchanged in the region record too.
  EXPECT_EQ(region.hexa_faces[4], c.swap_45 ? given[5] : given[4]);
  EXPECT_EQ(region.hexa_faces[5], c.swap_45 ? given[4] : given[5]);
  EXPECT_EQ(region.mesh_counters_b[0], vmesh_count_block_inner_quads(f.N1, f.N2, f.N3));
}

INSTANTIATE_TEST_SUITE_P(Boxes, VmeshHexaRegionBox,
                         ::testing::Values(BoxCase{"plain", {2, 3, 4}, kPlain, false},
                                           BoxCase{"mixed_numberings", {3, 2, 5}, kMixed, false},
                                           BoxCase{"faces_4_5_exchanged", {4, 3, 2}, kPlain, true},
                                           BoxCase{"mixed_and_exchanged", {2, 4, 3}, kMixed, true},
                                           BoxCase{"single_layer", {1, 1, 3}, kMixed, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmeshHexaRegion, CountsInnerQuadsOfATwoByThreeByFourBlock) {
  build({2, 3, 4}, {1, 1, 1}, kPlain);
  const int quads_before = vmesh_mesh.quads.count;
  ASSERT_EQ(vmesh_raised([] { vmesh_discretize_region_hexa_map(); }).number, -1);
  EXPECT_EQ(region.mesh_counters_b[0], 46);
  EXPECT_EQ(vmesh_mesh.quads.count - quads_before, 46);
}

// The local system relabels the frame only: V0 is its corner and the counts follow its
// curves; other systems leave the default frame after a warning.
struct LocalSystemCase {
  const char* name;
  // Curves as (axis, corner bits) of the box edges.
  std::array<std::pair<int, int>, 3> curves;
  Grid counts;  // expected N1, N2, N3
  int warnings;
};

class VmeshHexaRegionLocalSystem : public VmeshHexaRegion, public ::testing::WithParamInterface<LocalSystemCase> {};

TEST_P(VmeshHexaRegionLocalSystem, RelabelsOrWarns) {
  const LocalSystemCase& c = GetParam();
  build({2, 3, 4}, {1, 2, 3}, kMixed);
  for (int k = 0; k < 3; ++k) region.lcs_curves[k] = edge_curve.at(c.curves[k]);
  void* given[6];
  std::copy(region.hexa_faces, region.hexa_faces + 6, given);
  vmesh_run.warning_count = 0;
  ASSERT_EQ(vmesh_raised([] { vmesh_discretize_region_hexa_map(); }).number, -1);
  EXPECT_EQ(vmesh_run.warning_count, c.warnings);
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  EXPECT_EQ((Grid{f.N1, f.N2, f.N3}), c.counts);
  EXPECT_TRUE(std::equal(given, given + 6, region.hexa_faces));
  EXPECT_NEAR(check_block(), 6.0, 1e-13);
  EXPECT_EQ(f.corners[0], grid_node({0, 0, 0}));  // every case's system starts there
}

INSTANTIATE_TEST_SUITE_P(
    Systems, VmeshHexaRegionLocalSystem,
    ::testing::Values(LocalSystemCase{"x_y_z_at_origin", {{{0, 0}, {1, 0}, {2, 0}}}, {2, 3, 4}, 0},
                      LocalSystemCase{"y_z_x_at_origin", {{{1, 0}, {2, 0}, {0, 0}}}, {3, 4, 2}, 0},
                      LocalSystemCase{"left_handed", {{{1, 0}, {0, 0}, {2, 0}}}, {2, 3, 4}, 1},
                      LocalSystemCase{"not_at_one_corner", {{{0, 0}, {1, 1}, {2, 0}}}, {2, 3, 4}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VmeshHexaRegion, LargeBottomLayerIsTurnedToTheSmallerCrossSection) {
  // N1 N2 = 101 * 100 = 10100 exceeds the layer limit and N2 N3 = 200.
  build({101, 100, 2}, {1, 1, 1}, kPlain);
  ASSERT_EQ(vmesh_raised([] { vmesh_discretize_region_hexa_map(); }).number, -1);
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  EXPECT_LE(static_cast<long>(f.N1) * f.N2, 10000);
  EXPECT_EQ(f.N1 * f.N2 * f.N3, 101 * 100 * 2);
  EXPECT_NEAR(check_block(), 1.0, 1e-12);
}

TEST_F(VmeshHexaRegion, FacesWithoutACommonCurveEndTheRun) {
  build({2, 2, 2}, {1, 1, 1}, kPlain);
  // Faces 0 and 1 are opposite: putting face 1 into slot 4 leaves faces 0 and 4 apart.
  region.hexa_faces[4] = region.hexa_faces[1];
  EXPECT_EQ(vmesh_raised([] { vmesh_discretize_region_hexa_map(); }).number, 3484);
}

}  // namespace
