// The corner fix at a vertex where the square shares its two sides with another
// boundary surface of the same region; the same corner meshed as a shell, and shells
// and patches as the neighbour.
#include "Vmesh/vmesh_front.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"
#include <sstream>
#include <string>
#include <type_traits>
#include "ZKUtils/ZKStream.h"
#include "VmeshMesh2dFixture.h"

namespace vmesh_test {
namespace {

class DegeneratedRegion : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    s = square();
    region = vmesh_create_region(1);
    vmesh_register_entity(VMESH_REGION, region);
    // The neighbour shares sides 0 and 1 of the square (both ending at corner 0).
    other = vmesh_create_surface(2);
    vmesh_insert_surface(other);
    other->curve[0] = s->curve[0], other->curve[1] = s->curve[1];
    other->curve[2] = s->curve[2], other->curve[3] = s->curve[3];
    for (int k = 0; k < 2; ++k) vmesh_add_item_to_head(&s->curve[k]->bounded_surfaces, other);
    s->outer_region = other->outer_region = region;
    V = s->vertex[0];
    const double p[3] = {0, 0, 0};
    N = V->node = vmesh_create_node(p, nullptr, VMESH_VERTEX, V, nullptr);
    a = node(1, 0, 0, VMESH_CURVE), b = node(0, 1, 0, VMESH_CURVE);
    D = node(2, 0, 0, VMESH_VERTEX), B = node(0, 2, 0, VMESH_VERTEX), C = node(2, 2, 0, VMESH_VERTEX);
    m = node(1, 1);
    vmesh_run.warning_count = 0;
  }
  void on_curve(vmesh_node_rec* x, vmesh_node_rec* y, vmesh_curve_rec* c) {
    vmesh_edge_rec* e = edge(x, y);
    e->type = VMESH_CURVE, e->entity = c;
  }
  void boundary() {
    on_curve(N, a, s->curve[0]), on_curve(a, D, s->curve[0]);
    on_curve(N, b, s->curve[1]), on_curve(b, B, s->curve[1]);
    on_curve(D, C, s->curve[3]), on_curve(C, B, s->curve[2]);
  }
  // The corner at N covered by the one triangle (N, a, b).
  void corner_triangle_mesh() {
    boundary();
    T = face(N, a, b);
    face(a, m, b), face(a, D, m), face(D, C, m), face(C, B, m), face(B, b, m);
  }
  vmesh_surface_rec *s = nullptr, *other = nullptr;
  vmesh_region_rec* region = nullptr;
  vmesh_vertex_rec* V = nullptr;
  vmesh_node_rec *N, *a, *b, *D, *B, *C, *m;
  vmesh_face_rec* T = nullptr;
};

TEST_F(DegeneratedRegion, CornerTriangleIsSplitSoTheCornerGetsAnInnerEdge) {
  corner_triangle_mesh();
  vmesh_edge_rec* ce = nullptr;
  EXPECT_EQ(vmesh_find_corner_element(N, 0, &ce), T);
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 8);
  auto* M = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(M->point, {0.5, 0.5, 0}, 1e-12, "mid node of the opposite edge");
  vmesh_edge_rec* inner = vmesh_find_edge(N, M);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->type, VMESH_SURFACE);
  EXPECT_EQ(vmesh_find_corner_element(N, 0, &ce), nullptr) << "the corner is no longer one triangle";
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
  EXPECT_EQ(vmesh_run.warning_count, 0);
  EXPECT_EQ(s->id, 1);
  EXPECT_EQ(other->id, 2) << "marks cleared";
}

// The opposite edge has the quad (a, D, C, b) first in its side pair: the mid node fans
// out over the quad and the corner gets its inner edge all the same.
TEST_F(DegeneratedRegion, OppositeEdgeWithTheQuadFirstIsSplit) {
  boundary();
  vmesh_quad_rec* Q = quad(a, D, C, b);
  T = face(N, a, b);
  face(b, C, B);
  vmesh_edge_rec* u = vmesh_find_edge(a, b);
  ASSERT_EQ(vmesh_edge_sides(u)->elem[0], Q);
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6);
  auto* M = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(M->point, {0.5, 0.5, 0}, 1e-12, "mid node of the opposite edge");
  for (vmesh_node_rec* x : {N, a, D, C, b}) EXPECT_NE(vmesh_find_edge(M, x), nullptr);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
  EXPECT_EQ(vmesh_run.warning_count, 0);
}

TEST_F(DegeneratedRegion, OppositeEdgeOnACurveOnlyWarns) {
  corner_triangle_mesh();
  on_curve(b, a, s->curve[2]);
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6);
  EXPECT_EQ(vmesh_run.warning_count, 1);
}

TEST_F(DegeneratedRegion, NothingToFixWithoutARegionOrANeighbourInIt) {
  corner_triangle_mesh();
  region->hole = 1;
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6) << "a hole counts as no region";
  region->hole = 0;
  other->outer_region = nullptr;
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6) << "the neighbour bounds another region";
  other->outer_region = region;
  V->region = region;
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6) << "the vertex is fixed in the region";
}

TEST_F(DegeneratedRegion, QuadModeMarksTheOneInnerEdge) {
  boundary();
  face(N, a, m), face(N, m, b);
  vmesh_edge_rec* inner = vmesh_find_edge(N, m);
  vmesh_fix_degenerated_surface_regions(1);
  EXPECT_EQ(vmesh_degenerated_edge_mark, 1);
  EXPECT_EQ(inner->type, VMESH_CURVE);
  EXPECT_EQ(vmesh_edge_midnode(inner), reinterpret_cast<vmesh_node_rec*>(inner));
}

// The square's mesh as the mesh of a shell on it (current), or as the surface's; the
// neighbour bounding the region along sides 0 and 1 a surface, patch or shell.
struct KindCase {
  const char* name;
  int current, neighbour;
};

class DegeneratedKinds : public DegeneratedRegion, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    DegeneratedRegion::SetUp();
    const KindCase& k = GetParam();
    neighbour_region = &other->outer_region, neighbour_id = &other->id;
    if (k.current == VMESH_SHELL) {
      h = vmesh_create_shell(7);
      vmesh_insert_shell(h);
      h->bg_surface = new vmesh_bg_surface_rec{s, 0.0, 0.0, 1.0, 1.0};
      for (vmesh_curve_rec* c : s->curve) vmesh_add_item_to_head(&h->curves_pos, c);
      for (vmesh_vertex_rec* v : s->vertex) vmesh_add_item_to_head(&h->vertices, v);
      h->outer_region = region;
      s->outer_region = nullptr;  // only the shell bounds the region, not its background
      for (auto** listing : {&h->node_listing, &h->edge_listing, &h->face_listing, &h->quad_listing})
        *listing = vmesh_create_pool(4, sizeof(void*));
      vmesh_set_current_shell(h);
    }
    if (k.neighbour == VMESH_SURFACE) return;
    other->outer_region = nullptr;  // the surface neighbour bounds no region now
    if (k.neighbour == VMESH_PATCH) {
      vmesh_patch_rec* p = vmesh_create_patch(8);
      vmesh_insert_patch(p);
      neighbour_regions(p);
    } else {
      vmesh_shell_rec* n = vmesh_create_shell(9);
      vmesh_insert_shell(n);
      neighbour_regions(n);
    }
  }
  template <class E>
  void neighbour_regions(E* n) {
    for (int i = 0; i < 2; ++i) {
      vmesh_add_item_to_head(&n->curves_pos, s->curve[i]);
      vmesh_list_rec** list = std::is_same_v<E, vmesh_patch_rec> ? &s->curve[i]->bounded_patches
                                                                  : &s->curve[i]->bounded_shells;
      vmesh_add_item_to_head(list, n);
    }
    n->outer_region = region;
    neighbour_region = &n->outer_region;
    neighbour_id = &n->id;
  }
  void fix() {
    if (GetParam().current == VMESH_SHELL)
      vmesh_fix_degenerated_shell_regions(0);
    else
      vmesh_fix_degenerated_surface_regions(0);
  }
  vmesh_shell_rec* h = nullptr;
  vmesh_region_rec** neighbour_region = nullptr;
  int32_t* neighbour_id = nullptr;
};

TEST_P(DegeneratedKinds, CornerTriangleIsSplitWhereTheNeighbourBoundsTheRegion) {
  corner_triangle_mesh();
  const int32_t id = *neighbour_id;
  fix();
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 8);
  auto* M = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(M->point, {0.5, 0.5, 0}, 1e-12, "mid node of the opposite edge");
  vmesh_edge_rec* inner = vmesh_find_edge(N, M);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->type, GetParam().current);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
  EXPECT_EQ(vmesh_run.warning_count, 0);
  EXPECT_EQ(*neighbour_id, id) << "marks cleared";
}

TEST_P(DegeneratedKinds, NothingToFixWhereTheNeighbourBoundsAnotherRegion) {
  corner_triangle_mesh();
  *neighbour_region = nullptr;
  fix();
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6);
}

TEST_P(DegeneratedKinds, OppositeEdgeOnACurveOnlyWarns) {
  corner_triangle_mesh();
  on_curve(b, a, s->curve[2]);
  fix();
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6);
  EXPECT_EQ(vmesh_run.warning_count, 1);
}

// The quad front's entry ends with the corner fix in its quad mode: on the corner
// triangle's mesh (nothing left open for the front) the opposite edge is split, the
// corner gets its inner edge, and the edges at the new node are marked for the quad
// rules. The shell's entry runs it as the surface's does.
TEST_P(DegeneratedKinds, TheQuadFrontEntryFixesTheCornerInQuadMode) {
  corner_triangle_mesh();
  vmesh_degenerated_edge_mark = 0;
  if (GetParam().current == VMESH_SHELL)
    vmesh_discretize_shell_quad_front();
  else
    vmesh_discretize_surface_quad_front();
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 8);
  EXPECT_EQ(vmesh_degenerated_edge_mark, 1);
  auto* M = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, -1));
  expect_vec(M->point, {0.5, 0.5, 0}, 1e-12, "mid node of the opposite edge");
  vmesh_edge_rec* inner = vmesh_find_edge(N, M);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(vmesh_edge_midnode(inner), reinterpret_cast<vmesh_node_rec*>(inner)) << "marked";
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DegeneratedKinds,
                         ::testing::Values(KindCase{"ShellBySurface", VMESH_SHELL, VMESH_SURFACE},
                                           KindCase{"ShellByShell", VMESH_SHELL, VMESH_SHELL},
                                           KindCase{"ShellByPatch", VMESH_SHELL, VMESH_PATCH},
                                           KindCase{"SurfaceByShell", VMESH_SURFACE, VMESH_SHELL},
                                           KindCase{"SurfaceByPatch", VMESH_SURFACE, VMESH_PATCH}),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

TEST_F(DegeneratedRegion, AVertexFixedToAShellOfTheRegionIsLeftAlone) {
  corner_triangle_mesh();
  vmesh_shell_rec* holder = vmesh_create_shell(5);
  vmesh_insert_shell(holder);
  holder->outer_region = region;
  vmesh_add_item_to_head(&V->fixed_shells, holder);
  other->inner_region = nullptr;
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 6);
}

// The corner triangle (N, a, b) with the strip between the two shared sides meshed one or
// two layers further out: a' and a'' follow a along side 0, b' and b'' follow b along
// side 1, and the edges b'-a' (and b''-a'') cross the strip.
struct StripCase {
  const char* name;
  int layers;       // strip layers behind the corner triangle
  bool d_on_curve;  // the triangle behind u has the curve edge a-a' as its first edge past u
  int faces;        // live triangles afterwards
  const char* warning;  // text of the one warning, or null for none
};

class DegeneratedStrip : public DegeneratedRegion, public ::testing::WithParamInterface<StripCase> {
 protected:
  void SetUp() override {
    DegeneratedRegion::SetUp();
    saved_err = ZKZeltoStreams::zkerr_ptr, saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkerr_ptr = &err, ZKZeltoStreams::zkmsg_ptr = &msg;
    vmesh_run.warnings_off = 0;
  }
  void TearDown() override {
    ZKZeltoStreams::zkerr_ptr = saved_err, ZKZeltoStreams::zkmsg_ptr = saved_msg;
    DegeneratedRegion::TearDown();
  }
  // a and b at 0.5 from N instead of 1; the nodes of the fixture's mesh that the strip does
  // not use stay unconnected.
  void strip_mesh(const StripCase& c) {
    vmesh_node_rec* A = node(0.5, 0, 0, VMESH_CURVE);
    vmesh_node_rec* Bn = node(0, 0.5, 0, VMESH_CURVE);
    a = A, b = Bn;
    a1 = node(1, 0, 0, VMESH_CURVE), b1 = node(0, 1, 0, VMESH_CURVE);
    a2 = node(1.5, 0, 0, VMESH_CURVE), b2 = node(0, 1.5, 0, VMESH_CURVE);
    vmesh_node_rec* far_a = c.layers == 2 ? a2 : a1;
    vmesh_node_rec* far_b = c.layers == 2 ? b2 : b1;
    on_curve(N, a, s->curve[0]), on_curve(a, a1, s->curve[0]);
    on_curve(N, b, s->curve[1]), on_curve(b, b1, s->curve[1]);
    if (c.layers == 2) on_curve(a1, a2, s->curve[0]), on_curve(b1, b2, s->curve[1]);
    on_curve(far_a, D, s->curve[0]), on_curve(far_b, B, s->curve[1]);
    on_curve(D, C, s->curve[3]), on_curve(C, B, s->curve[2]);
    m = node(1.3, 1.3);
    T = face(N, a, b);
    if (c.d_on_curve)
      face(b, a, a1), face(b, a1, b1);
    else
      face(b, a, b1), face(a, a1, b1);
    if (c.layers == 2) face(b1, a1, b2), face(a1, a2, b2);
    face(far_b, far_a, m), face(far_a, D, m), face(D, C, m), face(C, B, m), face(B, far_b, m);
  }
  std::ostringstream err, msg;
  std::ostream *saved_err = nullptr, *saved_msg = nullptr;
  vmesh_node_rec *a1 = nullptr, *b1 = nullptr, *a2 = nullptr, *b2 = nullptr;
};

// One layer deeper: the crossing edge b'-a' is split, the diagonal a-b' behind u is turned
// onto its mid node and u is split, so the corner node reaches an inner node through the
// new mid node of u. A diagonal on a curve, or a second layer, leave the mesh with their
// warning.
TEST_P(DegeneratedStrip, ACornerOneLayerDeepIsSplitThroughTheStrip) {
  const StripCase& c = GetParam();
  strip_mesh(c);
  const int before = live<vmesh_face_rec>(vmesh_current.faces);
  vmesh_fix_degenerated_surface_regions(0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), c.faces) << "before " << before;
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
  const std::string shown = err.str() + msg.str();
  EXPECT_EQ(vmesh_run.warning_count, c.warning != nullptr ? 1 : 0) << shown;
  if (c.warning != nullptr) {
    EXPECT_NE(shown.find("Fixing of surface 1 bounding degenerated region 1 at vertex"), std::string::npos) << shown;
    EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
    EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), before) << "left as it was";
    return;
  }
  vmesh_node_rec* M = nullptr;   // mid node of u
  vmesh_node_rec* M1 = nullptr;  // mid node of b'-a'
  for (int k = 1; k <= vmesh_current.nodes->count; ++k) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, k));
    if (n->id == 0) continue;
    if (std::abs(n->point[0] - 0.25) < 1e-12 && std::abs(n->point[1] - 0.25) < 1e-12) M = n;
    if (std::abs(n->point[0] - 0.5) < 1e-12 && std::abs(n->point[1] - 0.5) < 1e-12) M1 = n;
  }
  ASSERT_NE(M, nullptr);
  ASSERT_NE(M1, nullptr);
  vmesh_edge_rec* inner = vmesh_find_edge(N, M);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->type, VMESH_SURFACE);
  EXPECT_NE(vmesh_find_edge(M, M1), nullptr) << "u's split reaches the strip's new node";
  EXPECT_EQ(vmesh_find_edge(a, b1), nullptr) << "the diagonal behind u was turned";
  EXPECT_NE(vmesh_find_edge(b, M1), nullptr);
  vmesh_edge_rec* ce = nullptr;
  EXPECT_EQ(vmesh_find_corner_element(N, 0, &ce), nullptr);
  EXPECT_EQ(other->id, 2) << "marks cleared";
}

INSTANTIATE_TEST_SUITE_P(
    Strips, DegeneratedStrip,
    ::testing::Values(StripCase{"OneLayer", 1, false, 12, nullptr},
                      StripCase{"DiagonalOnACurve", 1, true, 8,
                                "cannot be accomplished due to curve"},
                      StripCase{"TwoLayers", 2, false, 10,
                                "cannot be accomplished due to deep propagation"}),
    [](const ::testing::TestParamInfo<StripCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vmesh_test
