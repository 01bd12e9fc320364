// Mapped quadrilateral meshing of four-sided surfaces whose boundary curves are
// discretized by hand: the grid against the closed form of the transfinite blend, a
// quarter annulus, the LCS orientation, fixed vertices brought into the grid, convexity
// repair, triangle recombination, grid smoothing and inconsistent divisions.
#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

class QuadMap : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
  }
  void TearDown() override {
    vmesh_settings = vmesh_settings_rec{};
    vmesh_quad_map = vmesh_quad_map_state_rec{};
    Mesh2dTest::TearDown();
  }

  // The rectangle [0, W] x [0, D] in z = 0 (u along x, v along y), current, with its
  // curves divided: the first curve (v = 0) at the given inner parameters, the others
  // evenly, and the interval counts assigned.
  vmesh_surface_rec* rectangle(double W, double D, int H, int L, const std::vector<double>& first_inner) {
    vmesh_surface_rec* s = make_current(bilinear(1, {0, 0, 0}, {0, D, 0}, {W, D, 0}, {W, 0, 0}, 1, 1));
    prepare(s, H, L, first_inner);
    return s;
  }
  void prepare(vmesh_surface_rec* s, int H, int L, const std::vector<double>& first_inner) {
    s->mapped = 1;
    s->curve[0]->assigned_count = s->curve[2]->assigned_count = H;
    s->curve[1]->assigned_count = s->curve[3]->assigned_count = L;
    if (first_inner.empty())
      discretize(s->curve[0], H);
    else
      discretize_at(s->curve[0], first_inner);
    discretize(s->curve[2], H);
    discretize(s->curve[1], L);
    discretize(s->curve[3], L);
    vmesh_prepare_surface_quad_mapping(s);
  }
  // A new model and mesh for the next case of a table.
  void fresh(int listing_size = 4) {
    reset();
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(listing_size);
    vmesh_run.warning_count = 0;
  }
  void mesh(vmesh_surface_rec*) {
    vmesh_build_data_surface();
    vmesh_discretize_surface_quad_map();
  }
  static vmesh_quad_rec* quad_at(int i) {
    return static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, i));
  }
  static vmesh_node_rec* node_at(int i) {
    return static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_current.nodes, i));
  }
  // Every live quad faces +z.
  static void expect_right_handed() {
    std::set<vmesh_quad_rec*> quads;
    live(vmesh_current.quads, &quads);
    for (vmesh_quad_rec* q : quads) {
      double n[3];
      vmesh_get_quad_normal(q, n);
      EXPECT_GT(n[2], 0.99) << "quad " << q->id;
    }
  }
  static double min_quad_quality() {
    std::set<vmesh_quad_rec*> quads;
    live(vmesh_current.quads, &quads);
    double m = 1.0;
    for (vmesh_quad_rec* q : quads) m = std::min(m, vmesh_get_quad_map_quality(q));
    return m;
  }
  // A vertex fixed inside the current surface at (x, y) of a W x D rectangle.
  vmesh_vertex_rec* fixed_vertex(vmesh_surface_rec* s, double x, double y, double W, double D) {
    vmesh_vertex_rec* v = vertex({x, y, 0});
    v->surface = s;
    v->params = new double[2]{x / W, y / D};
    vertex_node(v);
    vmesh_add_item_to_head(&s->fixed_vertices, v);
    return v;
  }
};

TEST_F(QuadMap, RectangleGridMatchesTheTransfiniteBlend) {
  // With straight sides the blend in (u, v) has the closed form u = (1 - c) a + c b,
  // v = c: a the first curve's (graded) parameter of the column, b = j / H the opposite
  // curve's, c = i / L the side curves'. A W x D rectangle scales it by W and D.
  struct Case {
    const char* what;
    int H, L;
  };
  for (const Case& c : {Case{"4 x 3", 4, 3}, Case{"3 x 1", 3, 1}, Case{"1 x 2", 1, 2}, Case{"1 x 1", 1, 1},
                        Case{"5 x 4", 5, 4}}) {
    SCOPED_TRACE(c.what);
    fresh();
    const double W = 4.0, D = 3.0;
    std::vector<double> a;
    for (int j = 1; j < c.H; ++j) a.push_back(std::pow(static_cast<double>(j) / c.H, 2));
    vmesh_surface_rec* s = rectangle(W, D, c.H, c.L, a);
    mesh(s);
    ASSERT_EQ(vmesh_current.quads->count, c.H * c.L);
    ASSERT_EQ(vmesh_current.nodes->count, (c.H - 1) * (c.L - 1));
    EXPECT_EQ(live<vmesh_edge_rec>(vmesh_current.edges), (c.L - 1) * c.H + c.L * (c.H - 1));
    auto blend = [&](int i, int j) {
      const double aj = j == 0 ? 0.0 : j == c.H ? 1.0 : a[j - 1], bj = static_cast<double>(j) / c.H;
      const double ci = static_cast<double>(i) / c.L;
      return Vec{W * ((1 - ci) * aj + ci * bj), D * ci, 0.0};
    };
    for (int i = 1; i < c.L; ++i)
      for (int j = 1; j < c.H; ++j) {
        const vmesh_node_rec* n = node_at((i - 1) * (c.H - 1) + j);
        expect_vec(n->point, blend(i, j), 1e-12, "interior node");
        EXPECT_EQ(n->type, VMESH_SURFACE);
      }
    // Quads row by row, each (i - 1, j - 1), (i - 1, j), (i, j), (i, j - 1).
    for (int i = 1; i <= c.L; ++i)
      for (int j = 1; j <= c.H; ++j) {
        const vmesh_quad_rec* q = quad_at((i - 1) * c.H + j);
        const int at[4][2] = {{i - 1, j - 1}, {i - 1, j}, {i, j}, {i, j - 1}};
        for (int k = 0; k < 4; ++k) {
          expect_vec(q->node[k]->point, blend(at[k][0], at[k][1]), 1e-12, "quad corner");
          EXPECT_EQ(vmesh_get_map_node(vmesh_current.nodes, at[k][0], at[k][1]), q->node[k]);
        }
      }
    expect_right_handed();
    expect_consistent();
    EXPECT_NEAR(mesh_area(), W * D, 1e-12);
    EXPECT_EQ(vmesh_quad_map.unstructured, 0);
  }
}

TEST_F(QuadMap, ShellIsMappedOnItsBackgroundSurface) {
  // A shell over the whole 4 x 3 rectangle: the same grid, owned by the shell.
  vmesh_surface_rec* s = rectangle(4.0, 3.0, 4, 3, {});
  vmesh_build_data_surface();
  vmesh_shell_rec* h = vmesh_create_shell(7);
  vmesh_insert_shell(h);
  h->mapped = 1;
  for (int k = 0; k < 4; ++k) h->work_refs[k] = s->work_refs[k];
  vmesh_current.type = VMESH_SHELL, vmesh_current.word = "shell", vmesh_current.id = h->id;
  vmesh_current.entity = h;
  vmesh_discretize_shell_quad_map();
  ASSERT_EQ(vmesh_current.quads->count, 12);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(quad_at(i)->type, VMESH_SHELL);
    EXPECT_EQ(quad_at(i)->entity, h);
  }
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(node_at(i)->type, VMESH_SHELL);
  expect_vec(node_at(1)->point, {1.0, 1.0, 0.0}, 1e-12, "first interior node");
  EXPECT_EQ(vmesh_get_mesh_entity(h)->quads_live, 12);
  expect_right_handed();
  EXPECT_NEAR(mesh_area(), 12.0, 1e-12);
}

TEST_F(QuadMap, QuarterAnnulusNodesLieOnTheSurface) {
  // Radial lines r = 1 .. 2 on the axes and quarter arcs r = 1 and r = 2 with equal
  // weights: the surface is the exact annulus, (u, v) = (j / H, i / L) gives radius
  // 1 + j / H at the angle of the inner arc's node i.
  const double w = std::sqrt(0.5);
  vmesh_vertex_rec *A = vertex({1, 0, 0}), *B = vertex({2, 0, 0}), *C = vertex({0, 2, 0}), *D = vertex({0, 1, 0});
  vmesh_curve_rec* radial0 = line(A, B, 1);
  vmesh_curve_rec* inner = curve(A, D, {{1, 1, 0, w}});
  vmesh_curve_rec* radial1 = line(D, C, 1);
  vmesh_curve_rec* outer = curve(B, C, {{2, 2, 0, w}});
  vmesh_surface_rec* s = make_current(surface(1, {radial0, inner, radial1, outer}, {0, 0, 0, 0}));
  const int H = 4, L = 6;
  prepare(s, H, L, {});
  mesh(s);
  ASSERT_EQ(vmesh_current.quads->count, H * L);
  for (int i = 1; i < L; ++i) {
    const auto* on_arc = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_get_curve_node_listing(inner), i));
    const double angle = std::atan2(on_arc->point[1], on_arc->point[0]);
    for (int j = 1; j < H; ++j) {
      const vmesh_node_rec* n = node_at((i - 1) * (H - 1) + j);
      const double r = 1.0 + static_cast<double>(j) / H;
      expect_vec(n->point, {r * std::cos(angle), r * std::sin(angle), 0.0}, 1e-12, "annulus node");
      double S[3];
      vmesh_get_surface_point(s, n->position->u, n->position->v, S);
      expect_vec(S, {n->point[0], n->point[1], n->point[2]}, 1e-12, "node on the surface at its parameters");
    }
  }
  expect_right_handed();
  expect_consistent();
  const double pi = std::acos(-1.0);
  EXPECT_NEAR(mesh_area(), 0.75 * pi, 0.03);  // chords cut the arcs
}

TEST_F(QuadMap, PatchIsMappedOnItsPlane) {
  // The patch's plane runs from (1, 1) along (4, 0) and (0, 2); its far side is lifted by
  // z1. With 4 x 2 even divisions the interior nodes blend to (1 + j, 2, z1 / 2) with
  // (u, v) = (j / 4, 1 / 2) and the plane axes as tangents (row 1 is next to the
  // boundary): a planar patch takes the point on the plane, a nonplanar one keeps the
  // blended point and takes only the parameters from its foot on the plane. The
  // convexity check finds nothing to do.
  struct Case {
    const char* what;
    int planar;
    double z1;
  };
  for (const Case& c : {Case{"planar", 1, 0.0}, Case{"lifted side", 0, 1.0}}) {
    SCOPED_TRACE(c.what);
    fresh();
    vmesh_patch_rec* p = plane_patch(1);
    p->mapped = 1, p->planar = c.planar;
    vmesh_vertex_rec *A = vertex({1, 1, 0}), *B = vertex({5, 1, 0}), *C = vertex({5, 3, c.z1});
    vmesh_vertex_rec* D = vertex({1, 3, c.z1});
    vmesh_curve_rec *bottom = line(A, B, 1), *top = line(D, C, 1), *left = line(A, D, 1), *right = line(B, C, 1);
    for (vmesh_curve_rec* k : {bottom, top, left, right}) vmesh_add_item_to_head(&p->curves_pos, k);
    for (vmesh_vertex_rec* v : {A, B, C, D}) vmesh_add_item_to_head(&p->vertices, v);
    vmesh_curve_rec* sides[4] = {bottom, top, left, right};
    for (int k = 0; k < 4; ++k) {
      p->work_refs[k] = sides[k];
      sides[k]->assigned_count = k < 2 ? 4 : 2;
      discretize(sides[k], sides[k]->assigned_count);
    }
    p->node_listing = vmesh_create_pool(4, sizeof(void*));
    p->edge_listing = vmesh_create_pool(4, sizeof(void*));
    p->face_listing = vmesh_create_pool(4, sizeof(void*));
    p->quad_listing = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_patch(p);
    vmesh_settings.o.convexity = 1;
    vmesh_setup_patch_node_data();
    vmesh_discretize_patch_quad_map();
    ASSERT_EQ(vmesh_current.quads->count, 8);
    ASSERT_EQ(vmesh_current.nodes->count, 3);
    EXPECT_EQ(vmesh_quad_map.coordinate_path, c.planar == 1 ? 0 : 1);
    for (int j = 1; j <= 3; ++j) {
      const vmesh_node_rec* n = node_at(j);
      expect_vec(n->point, {1.0 + j, 2.0, 0.5 * c.z1}, 1e-12, "patch node");
      EXPECT_NEAR(n->position->u, j / 4.0, 1e-12);
      EXPECT_NEAR(n->position->v, 0.5, 1e-12);
      EXPECT_EQ(n->position->flag, 0);
      expect_vec(n->position->du, {4, 0, 0}, 1e-12, "u tangent");
      expect_vec(n->position->dv, {0, 2, 0}, 1e-12, "v tangent");
    }
    expect_consistent();
    EXPECT_EQ(vmesh_quad_map.unstructured, 0);
    if (c.planar == 1) {
      expect_right_handed();
      EXPECT_NEAR(mesh_area(), 8.0, 1e-12);
    }
  }
}

TEST_F(QuadMap, LocalCoordinateSystemPermutesOrMirrorsTheGrid) {
  // Roles: 0 first (v = 0), 1 opposite, 2 start side (u = 0), 3 end side.
  struct Case {
    const char* what;
    int lcs1, lcs2;
    int first_after;
    int reversed;
    int warnings;
  };
  for (const Case& c : {Case{"as built", 0, 2, 0, 0, 0}, Case{"mirror", 0, 3, 0, 1, 0},
                        Case{"turned", 2, 1, 2, 0, 0}, Case{"opposite curves", 0, 1, 0, 0, 1}}) {
    SCOPED_TRACE(c.what);
    fresh();
    vmesh_surface_rec* s = rectangle(4.0, 3.0, 4, 3, {});
    vmesh_curve_rec* roles[4] = {s->curve[0], s->curve[2], s->curve[1], s->curve[3]};
    s->lcs_curve1 = roles[c.lcs1], s->lcs_curve2 = roles[c.lcs2];
    mesh(s);
    EXPECT_EQ(s->work_refs[0], roles[c.first_after]);
    EXPECT_EQ(s->orientation_reversed, c.reversed);
    EXPECT_EQ(vmesh_run.warning_count, c.warnings);
    EXPECT_EQ(vmesh_current.quads->count, 12);
    expect_right_handed();
    EXPECT_NEAR(mesh_area(), 12.0, 1e-12);
  }
}

TEST_F(QuadMap, LongGridsRunAlongTheirShortDirection) {
  // More than 1000 columns and more than twice the rows: the directions are exchanged
  // unless an LCS fixes them; then the rows are held in allocated buffers.
  struct Case {
    const char* what;
    int H, L;
    bool lcs;
    bool exchanged;
  };
  for (const Case& c : {Case{"1001 x 1", 1001, 1, false, true}, Case{"1000 x 1", 1000, 1, false, false},
                        Case{"1001 x 2 with LCS", 1001, 2, true, false}}) {
    SCOPED_TRACE(c.what);
    fresh(64);
    vmesh_surface_rec* s = rectangle(c.H, c.L, c.H, c.L, {});
    if (c.lcs) s->lcs_curve1 = s->curve[0], s->lcs_curve2 = s->curve[1];
    mesh(s);
    EXPECT_EQ(s->work_refs[0], c.exchanged ? s->curve[3] : s->curve[0]);
    EXPECT_EQ(vmesh_quad_map.H, c.exchanged ? c.L : c.H);
    EXPECT_EQ(vmesh_current.quads->count, c.H * c.L);
    expect_right_handed();
    expect_consistent();
    EXPECT_NEAR(mesh_area(), static_cast<double>(c.H) * c.L, 1e-9);
  }
}

TEST_F(QuadMap, FixedVerticesTakeANodeOrSplitAnElement) {
  // A 4 x 4 grid of unit cells: a vertex inside a node's cell (the diamond through the
  // points 45 % of the way to its neighbours) takes its place, one at a cell centre
  // splits that cell into four triangles; an unstructured mesh drops the diagonal and
  // LCS requests with a warning each.
  struct Case {
    const char* what;
    double x, y;
    int accommodated;
    int quads, faces;
  };
  for (const Case& c : {Case{"on a node", 2.0, 2.0, 1, 16, 0}, Case{"inside the node's cell", 2.2, 1.85, 1, 16, 0},
                        Case{"cell centre", 2.5, 2.5, 0, 15, 4}}) {
    SCOPED_TRACE(c.what);
    fresh();
    vmesh_surface_rec* s = rectangle(4.0, 4.0, 4, 4, {});
    vmesh_vertex_rec* v = fixed_vertex(s, c.x, c.y, 4.0, 4.0);
    s->diagonal = 1;
    s->lcs_curve1 = s->curve[0], s->lcs_curve2 = s->curve[1];  // the grid as built
    mesh(s);
    EXPECT_EQ(vmesh_quad_map.accommodated, c.accommodated);
    EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), c.quads);
    EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), c.faces);
    expect_vec(v->node->point, {c.x, c.y, 0.0}, 0.0, "the vertex's node stays at the vertex");
    int around = 0;
    for (vmesh_list_rec* l = v->node->edges; l != nullptr; l = l->next) ++around;
    EXPECT_EQ(around, 4);
    const bool split = c.faces > 0;
    EXPECT_EQ(vmesh_quad_map.unstructured, split ? 1 : 0);
    EXPECT_EQ(s->diagonal, split ? 0 : 1);
    EXPECT_EQ(vmesh_run.warning_count, split ? 2 : 0) << "LCS ordering and diagonal request dropped";
    expect_consistent();
    EXPECT_NEAR(mesh_area(), 16.0, 1e-12);
  }
}

TEST_F(QuadMap, TwoVerticesNearOneNode) {
  // Both lie in the cell of node (2, 2): the nearer takes it, the other is inserted into
  // an element around it.
  vmesh_surface_rec* s = rectangle(4.0, 4.0, 4, 4, {});
  vmesh_vertex_rec* near = fixed_vertex(s, 2.1, 2.05, 4.0, 4.0);
  vmesh_vertex_rec* far = fixed_vertex(s, 1.8, 2.15, 4.0, 4.0);
  mesh(s);
  EXPECT_EQ(vmesh_quad_map.accommodated, 1);
  EXPECT_EQ(vmesh_get_vertex_candidate(near)->on_node, 1);
  EXPECT_EQ(vmesh_get_vertex_candidate(far)->on_node, 0);
  EXPECT_EQ(vmesh_get_vertex_candidate(far)->node, nullptr);
  EXPECT_NE(far->node->edges, nullptr);
  EXPECT_EQ(vmesh_quad_map.unstructured, 1);
  EXPECT_GT(live<vmesh_face_rec>(vmesh_current.faces), 0);
  expect_consistent();
  EXPECT_NEAR(mesh_area(), 16.0, 1e-12);
}

TEST_F(QuadMap, TrianglesOfAnInsertionAreListedWithoutAnOpenFaceListing) {
  // A mapped entity gets no face listing from the driver unless it has a diagonal request.
  vmesh_surface_rec* s = rectangle(4.0, 4.0, 4, 4, {});
  vmesh_destroy_pool(s->face_listing);
  s->face_listing = nullptr, vmesh_current.faces = nullptr;
  fixed_vertex(s, 2.5, 2.5, 4.0, 4.0);
  mesh(s);
  ASSERT_NE(s->face_listing, nullptr);
  EXPECT_EQ(vmesh_current.faces, s->face_listing);
  EXPECT_EQ(live<vmesh_face_rec>(s->face_listing), 4);
  expect_consistent();
  EXPECT_NEAR(mesh_area(), 16.0, 1e-12);
}

TEST_F(QuadMap, VertexNearAnEdgeLeavesAValidMixedMesh) {
  // The cell's four triangles around a point 0.1 above its lower edge: the flat one is
  // repaired with the quad below, the rest recombined where they make good quads.
  vmesh_surface_rec* s = rectangle(4.0, 4.0, 4, 4, {});
  vmesh_vertex_rec* v = fixed_vertex(s, 2.5, 2.1, 4.0, 4.0);
  mesh(s);
  EXPECT_EQ(vmesh_quad_map.unstructured, 1);
  EXPECT_NE(v->node->edges, nullptr);
  std::set<vmesh_face_rec*> faces;
  live(vmesh_current.faces, &faces);
  for (vmesh_face_rec* f : faces) {
    vmesh_node_rec* worst = nullptr;
    double m = 0.0;
    EXPECT_GT(f->id, 0);
    EXPECT_EQ(vmesh_check_face_convexity(f, &worst, &m), 1) << "face " << f->id << " measure " << m;
  }
  std::set<vmesh_edge_rec*> edges;
  live(vmesh_current.edges, &edges);
  for (vmesh_edge_rec* e : edges) EXPECT_GT(e->id, 0);
  expect_vec(v->node->point, {2.5, 2.1, 0.0}, 0.0, "vertex");
  expect_consistent();
  EXPECT_NEAR(mesh_area(), 16.0, 1e-12);
}

TEST_F(QuadMap, VerticesThatCannotBeAccommodatedEndTheRun) {
  struct Case {
    const char* what;
    double x, y;
    int number;
  };
  for (const Case& c : {Case{"outside", 5.0, 2.0, 3582}, Case{"on a boundary node", 4.0 - 1e-7, 2.0, 3559},
                        Case{"off the nodes of a hexa-mapped region's side", 2.5, 2.5, 3872}}) {
    SCOPED_TRACE(c.what);
    fresh();
    vmesh_settings.o.eps = 1e-5;
    vmesh_surface_rec* s = rectangle(4.0, 4.0, 4, 4, {});
    fixed_vertex(s, c.x, c.y, 4.0, 4.0);
    vmesh_region_rec region;
    region.id = 9, region.mapped = 1;
    if (c.number == 3872) s->outer_region = &region;
    vmesh_build_data_surface();
    EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_discretize_surface_quad_map(); }).number, c.number);
    s->outer_region = nullptr;
  }
}

TEST_F(QuadMap, GridSmoothingImprovesTheElementsAroundAMovedNode) {
  // A vertex just inside the cell of grid node (3, 3) takes its place; re-mapping its
  // row and column spreads the distortion over the blocks, the boundary stays put.
  double quality[2];
  for (int smoothing : {0, 1}) {
    fresh();
    vmesh_settings.o.smoothing = smoothing;
    vmesh_surface_rec* s = rectangle(6.0, 6.0, 6, 6, {});
    vmesh_vertex_rec* v = fixed_vertex(s, 3.25, 2.82, 6.0, 6.0);
    std::vector<std::pair<vmesh_node_rec*, Vec>> boundary;
    for (vmesh_curve_rec* c : s->curve)
      for (int i = 1; i <= vmesh_get_curve_node_listing(c)->count; ++i) {
        auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(vmesh_get_curve_node_listing(c), i));
        boundary.push_back({n, Vec{n->point[0], n->point[1], n->point[2]}});
      }
    mesh(s);
    ASSERT_EQ(vmesh_quad_map.accommodated, 1);
    expect_vec(v->node->point, {3.25, 2.82, 0.0}, 0.0, "vertex");
    for (auto& [n, p] : boundary) expect_vec(n->point, p, 0.0, "boundary node");
    expect_right_handed();
    EXPECT_NEAR(mesh_area(), 36.0, 1e-12);
    quality[smoothing] = min_quad_quality();
  }
  // About 0.72 without and 0.96 with the re-mapping.
  EXPECT_GT(quality[1], quality[0] + 0.2) << "without " << quality[0] << ", with " << quality[1];
}

TEST_F(QuadMap, FaceSmoothingMovesANodeNextToTrianglesToTheWeightedMean) {
  // The centre of a 2 x 2 block, pulled to (1.3, 0.8): three cells are quads, the fourth
  // two triangles. Its edges weigh 3 between quads, 2 between a quad and a triangle, so
  // the mean is (3 (1, 0) + 3 (2, 1) + 2 (1, 2) + 2 (0, 1)) / 10 = (1.1, 0.9); it is the
  // only node of the surface with four edges, so it is smoothed once, onto the plane.
  square();
  vmesh_current.planar = 1;
  vmesh_current.normal[2] = 1.0;
  auto side = [&](double x, double y) { return node(x, y, 0.0, VMESH_CURVE); };
  vmesh_node_rec *a = side(0, 0), *b = side(1, 0), *c = side(2, 0), *d = side(0, 1), *f = side(2, 1);
  vmesh_node_rec *g = side(0, 2), *h = side(1, 2), *k = side(2, 2);
  vmesh_node_rec* N = node(1.3, 0.8);
  N->position->flag = 1;
  quad(a, b, N, d);
  quad(b, c, f, N);
  quad(N, f, k, h);
  face(d, N, h);
  face(d, h, g);
  vmesh_smooth_face_mesh();
  expect_vec(N->point, {1.1, 0.9, 0.0}, 1e-12, "smoothed node");
  EXPECT_NEAR(N->param[0], 0.55, 1e-12);
  EXPECT_NEAR(N->param[1], 0.45, 1e-12);
  EXPECT_GT(N->id, 0);
  for (vmesh_node_rec* n : {a, b, c, d, f, g, h, k}) EXPECT_GT(n->id, 0);
  expect_vec(h->point, {1, 2, 0}, 0.0, "nodes with other edge counts stay");
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
}

TEST_F(QuadMap, ConvexityRepairSplitsOnlyNonConvexQuads) {
  struct Case {
    const char* what;
    Vec corner;  // the third corner of the quad (0, 0), (2, 0), corner, (0, 2)
    int faces;
    double area;  // the dart is two triangles of 0.6 each
  };
  for (const Case& c : {Case{"dart", {0.6, 0.6, 0}, 2, 1.2}, Case{"square", {2, 2, 0}, 0, 4.0}}) {
    SCOPED_TRACE(c.what);
    fresh();
    square();
    vmesh_quad_map = vmesh_quad_map_state_rec{};
    vmesh_quad_rec* q = quad(node(0, 0), node(2, 0), node(c.corner[0], c.corner[1]), node(0, 2));
    vmesh_split_nonconvex_quad(q);
    EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), c.faces);
    EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), c.faces > 0 ? 0 : 1);
    EXPECT_EQ(vmesh_quad_map.unstructured, c.faces > 0 ? 1 : 0);
    std::set<vmesh_face_rec*> faces;
    live(vmesh_current.faces, &faces);
    for (vmesh_face_rec* f : faces) {
      vmesh_node_rec* worst = nullptr;
      double m = 0.0;
      EXPECT_GT(f->id, 0);
      EXPECT_EQ(vmesh_check_face_convexity(f, &worst, &m), 1) << "face " << f->id << " is convex";
    }
    EXPECT_NEAR(mesh_area(), c.area, 1e-12);
    expect_consistent();
  }
}

TEST_F(QuadMap, WideTriangleSwapsItsDiagonalWithTheFaceAcross) {
  // f = (s, t, r) with a 157 degree corner at t, g = (s, r, o) with a right angle at o:
  // the quad t, s, o, r is convex, so the diagonal s-r becomes t-o.
  square();
  vmesh_current.planar = 1;
  vmesh_current.normal[2] = 1.0;
  vmesh_quad_map = vmesh_quad_map_state_rec{};
  vmesh_node_rec *s_ = node(2, 1), *t = node(1, 1.2), *r = node(0, 1), *o = node(1, 0);
  vmesh_face_rec* f = face(s_, t, r);
  face(s_, r, o);
  vmesh_edge_rec* e = vmesh_find_edge(s_, r);
  vmesh_check_convexity_face(f);
  EXPECT_EQ(vmesh_quad_map.face_changes, 1);
  EXPECT_EQ(vmesh_quad_map.unstructured, 1);
  EXPECT_TRUE((e->node[0] == t && e->node[1] == o) || (e->node[0] == o && e->node[1] == t));
  EXPECT_EQ(vmesh_find_edge(s_, r), nullptr);
  std::set<vmesh_face_rec*> faces;
  live(vmesh_current.faces, &faces);
  for (vmesh_face_rec* x : faces) {
    vmesh_node_rec* worst = nullptr;
    double m = 0.0;
    EXPECT_EQ(vmesh_check_face_convexity(x, &worst, &m), 1) << "face " << x->id;
  }
  EXPECT_NEAR(mesh_area(), 1.2, 1e-12);
  expect_consistent();
}

TEST_F(QuadMap, WideTriangleAndTheQuadAcrossBecomeThreeTriangles) {
  // f = (s, t, r) with its apex t 0.1 above the top edge of the square quad below: the
  // quad's corners at s and r make right angles with f's sides, so the two are
  // re-cut into the fan of three triangles around t.
  square();
  vmesh_quad_map = vmesh_quad_map_state_rec{};
  vmesh_node_rec *a = node(0, 0), *b = node(2, 0), *s_ = node(2, 1), *r = node(0, 1), *t = node(1, 1.1);
  quad(a, b, s_, r);
  vmesh_face_rec* f = face(s_, t, r);
  vmesh_check_convexity_face(f);
  EXPECT_EQ(vmesh_quad_map.face_changes, 1);
  EXPECT_EQ(vmesh_quad_map.unstructured, 1);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
  std::set<vmesh_face_rec*> faces;
  live(vmesh_current.faces, &faces);
  EXPECT_EQ(faces.size(), 3u);
  for (vmesh_face_rec* x : faces) {
    EXPECT_GT(x->id, 0);
    EXPECT_TRUE(x->node[0] == t || x->node[1] == t || x->node[2] == t) << "face " << x->id << " is not at t";
  }
  EXPECT_NEAR(mesh_area(), 2.1, 1e-12);
  expect_consistent();
}

TEST_F(QuadMap, WideTriangleOnTheBoundaryIsReported) {
  // The triangle's apex lies 0.05 of the boundary edge's length above it: a warning in
  // the first pass only; within the model tolerance the run ends.
  struct Case {
    const char* what;
    double height;
    int repeat;
    int warnings, number;  // -1: nothing raised
  };
  for (const Case& c : {Case{"first pass", 0.1, 0, 1, -1}, Case{"repeated pass", 0.1, 1, 0, -1},
                        Case{"within the tolerance", 1e-15, 0, 0, 3571}}) {
    SCOPED_TRACE(c.what);
    fresh();
    square();
    vmesh_quad_map = vmesh_quad_map_state_rec{};
    vmesh_quad_map.repeat = c.repeat;
    vmesh_node_rec *a = node(0, 0, 0, VMESH_CURVE), *b = node(2, 0, 0, VMESH_CURVE), *t = node(1, c.height);
    edge(a, b, VMESH_CURVE);
    vmesh_face_rec* f = face(a, b, t);
    const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_check_convexity_face(f); });
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(vmesh_run.warning_count, c.warnings);
    EXPECT_EQ(vmesh_quad_map.face_changes, 0);
  }
}

TEST_F(QuadMap, SplitsSpreadToNeighboursWithTheRecursionFlag) {
  // Two darts mirrored about the edge (0, 0)-(0, 2) they share: splitting the first
  // reaches the second only while splits may spread.
  for (int recursion : {1, 0}) {
    SCOPED_TRACE(recursion);
    fresh();
    square();
    vmesh_quad_map = vmesh_quad_map_state_rec{};
    vmesh_quad_map.split_recursion = recursion;
    vmesh_node_rec *o = node(0, 0), *top = node(0, 2);
    vmesh_quad_rec* q = quad(o, node(2, 0), node(0.6, 0.6), top);
    quad(o, top, node(-0.6, 0.6), node(-2, 0));
    vmesh_split_nonconvex_quad(q);
    EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), recursion == 1 ? 4 : 2);
    EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), recursion == 1 ? 0 : 1);
    expect_consistent();
  }
}

TEST_F(QuadMap, TrianglesFormingASquareAreRecombined) {
  // Rating: the square's map shape 1 on the diagonal; a 0.34 rating is never merged.
  square();
  vmesh_quad_map = vmesh_quad_map_state_rec{};
  vmesh_node_rec *a = node(0, 0), *b = node(2, 0), *c = node(2, 2), *d = node(0, 2);
  vmesh_face_rec* f = face(a, b, c);
  vmesh_face_rec* g = face(a, c, d);
  vmesh_rate_face_pairs(f);
  vmesh_rate_face_pairs(g);
  vmesh_edge_rec* diagonal = vmesh_find_edge(a, c);
  EXPECT_NEAR(vmesh_edge_sides(diagonal)->rating, 1.0, 1e-12);
  // f proposes the diagonal to g, which finds it proposed and merges at once.
  vmesh_merge_face_pair(f);
  EXPECT_EQ(vmesh_quad_map.face_merges, 1);
  vmesh_merge_face_pair(g);
  EXPECT_EQ(vmesh_quad_map.face_merges, 1) << "g is gone";
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 0);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 1);
  EXPECT_EQ(diagonal->id, 0);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
}

TEST_F(QuadMap, InconsistentDivisionsAreRejected) {
  // The opposite curve carries one edge fewer than the four the first curve has.
  vmesh_surface_rec* s = make_current(bilinear(1, {0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}, 1, 1));
  s->mapped = 1;
  s->curve[0]->assigned_count = s->curve[2]->assigned_count = 4;
  s->curve[1]->assigned_count = s->curve[3]->assigned_count = 3;
  discretize(s->curve[0], 4);
  discretize(s->curve[2], 3);
  discretize(s->curve[1], 3);
  discretize(s->curve[3], 3);
  vmesh_prepare_surface_quad_mapping(s);
  vmesh_build_data_surface();
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_surface_quad_map(); });
  EXPECT_EQ(r.number, 3581);
  const std::string want = "Incompatible discretization of curve " + std::to_string(s->curve[2]->id) + " (3 x 4)";
  EXPECT_NE(r.text.find(want), std::string::npos) << r.text;
}

}  // namespace
}  // namespace vmesh_test
