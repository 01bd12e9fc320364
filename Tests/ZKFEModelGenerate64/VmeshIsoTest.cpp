// Iso-grid meshing of planar patches: the cell classification checked against the exact
// geometry of a patch with a hole, the structured blocks of squares and equilateral
// triangles, the iso direction picked from the boundary, and the topological edits of the
// mesh clean-up on hand-built configurations.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "GeneratorTestFixture.h"
#include "MFC/ZKModuleStateData.h"
#include "VmeshBlockFixture.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKNode.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

// Lists keep the order of the statement: the new item goes last.
void append(vmesh_list_rec** list, void* item) {
  vmesh_list_rec* node = nullptr;
  vmesh_add_item_to_head(&node, item);
  if (*list == nullptr)
    *list = node;
  else
    vmesh_get_list_tail(*list)->next = node;
}

struct Rect {
  double x0, y0, x1, y1;
  bool contains(double x, double y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
};

class VmeshIsoTest : public vmesh_test::Mesh2dTest {
 public:
  void SetUp() override {
    Mesh2dTest::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
  }
  void TearDown() override {
    vmesh_clean_up_patch_iso();
    vmesh_iso_grid = vmesh_iso_grid_rec{};
    // The registry's teardown keeps a patch's listings: they go with its mesh.
    vmesh_destroy_patch_mesh(vmesh_get_patch_by_id(1));
    vmesh_destroy_octree();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    Mesh2dTest::TearDown();
  }

  // The run's octree over a box around the patch (no sizes imposed: coarse everywhere).
  static void octree(const Rect& r) {
    const double box[6] = {r.x0 - 1, r.y0 - 1, -1, r.x1 + 1, r.y1 + 1, 1};
    for (int j = 0; j < 6; ++j) vmesh_model.model_box[j] = box[j];
    vmesh_init_octree();
  }

  // A patch in z = 0 of mesh size h whose background rectangle is `grid`, current and with
  // open listings; loops are added with loop().
  vmesh_patch_rec* iso_patch(const Rect& grid, double h, int quad) {
    octree(grid);
    vmesh_patch_rec* p = vmesh_create_patch(1);
    vmesh_insert_patch(p);
    const double knots[] = {0, 0, 1, 1};
    const double net[] = {grid.x0, grid.y0, 0, 1, grid.x1, grid.y0, 0, 1, grid.x0, grid.y1, 0, 1,
                          grid.x1, grid.y1, 0, 1};
    p->bg_surface = vmesh_create_surface(77, 1, 1, 4, knots, 4, knots, 2, 2, net);
    vmesh_unregister_entity(VMESH_SURFACE, p->bg_surface);
    p->normal[2] = 1.0;
    p->size = static_cast<float>(h);
    p->iso = 1, p->quad = quad, p->iso_type = quad == 1 ? 4 : 3;
    const double extent[6] = {grid.x0, grid.y0, -0.01, grid.x1, grid.y1, 0.01};
    std::copy(extent, extent + 6, p->extent);
    p->node_listing = vmesh_create_pool(16, sizeof(void*));
    p->edge_listing = vmesh_create_pool(16, sizeof(void*));
    p->face_listing = vmesh_create_pool(16, sizeof(void*));
    p->quad_listing = vmesh_create_pool(16, sizeof(void*));
    vmesh_set_current_patch(p);
    return p;
  }
  // The rectangle as a loop of four straight curves, each divided into edges of about 0.5.
  void loop(vmesh_patch_rec* p, const Rect& r) {
    vmesh_vertex_rec* v[4] = {vertex({r.x0, r.y0, 0}), vertex({r.x1, r.y0, 0}), vertex({r.x1, r.y1, 0}),
                              vertex({r.x0, r.y1, 0})};
    for (int i = 0; i < 4; ++i) {
      vmesh_vertex_rec *a = v[i], *b = v[(i + 1) % 4];
      vmesh_curve_rec* c = line(a, b, 1);
      c->straight = 1;
      const double A[3] = {a->ctrl_point->x, a->ctrl_point->y, 0}, B[3] = {b->ctrl_point->x, b->ctrl_point->y, 0};
      for (int k = 0; k < 3; ++k) c->box[k] = std::min(A[k], B[k]), c->box[k + 3] = std::max(A[k], B[k]);
      const double length = std::hypot(B[0] - A[0], B[1] - A[1]);
      discretize(c, std::max(1, static_cast<int>(std::ceil(length / 0.5))));
      append(&p->curves_pos, c);
      append(&p->vertices, a);
    }
  }

  static int32_t code(int row, int column) { return vmesh_iso_grid.cell(row, column); }
  template <class R>
  static void expect_nodes_on_patch(const R& region);
  // Every grid point has one node: neighbours share their nodes (and so their edges).
  static void expect_one_node_per_point() {
    std::set<std::pair<long, long>> points;
    std::set<vmesh_node_rec*> nodes;
    live(vmesh_current.nodes, &nodes);
    for (vmesh_node_rec* n : nodes) points.insert({std::lround(n->point[0] * 1000), std::lround(n->point[1] * 1000)});
    EXPECT_EQ(points.size(), nodes.size());
  }
};

// The cell's square against the patch: the outer rectangle less the hole.
struct Region {
  Rect outer, hole;
  Rect cell(const Rect& grid, int n, int m, int j, int k) const {
    const double w = (grid.x1 - grid.x0) / n, d = (grid.y1 - grid.y0) / m;
    return {grid.x0 + k * w, grid.y0 + j * d, grid.x0 + (k + 1) * w, grid.y0 + (j + 1) * d};
  }
  static bool inside_rect(const Rect& c, const Rect& r) {
    return c.x0 >= r.x0 && c.x1 <= r.x1 && c.y0 >= r.y0 && c.y1 <= r.y1;
  }
  static bool overlaps(const Rect& c, const Rect& r) {
    return c.x0 < r.x1 && c.x1 > r.x0 && c.y0 < r.y1 && c.y1 > r.y0;
  }
  bool wholly_inside(const Rect& c) const { return inside_rect(c, outer) && !overlaps(c, hole); }
  bool wholly_outside(const Rect& c) const { return !overlaps(c, outer) || inside_rect(c, hole); }
};

bool inside_rect_hole(const Region& r, const Rect& c) { return Region::inside_rect(c, r.hole); }

// Grid of 22 x 19 unit cells from (-1, -1); the outer boundary and the hole cut the cells
// at odd fractions.
const Rect kHoleGrid{-1, -1, 21, 18};
const Region kHoleRegion{{0.4, 0.3, 19.7, 16.6}, {6.3, 5.4, 12.6, 10.7}};

// The patch with the hole, its grid set up and classified.
void classify_hole_patch(VmeshIsoTest* t) {
  vmesh_patch_rec* p = t->iso_patch(kHoleGrid, 1.0, 1);
  t->loop(p, kHoleRegion.outer);
  t->loop(p, kHoleRegion.hole);
  vmesh_setup_iso_grid(0);
  vmesh_build_tmp_octree_iso_patch();
}

TEST_F(VmeshIsoTest, CellsOfAPatchWithAHoleFollowItsGeometry) {
  // Inside cells lie wholly in the patch, outside cells wholly
  // out of it (the hole's too, found by the ray test since no fill from the border reaches
  // them), cells the boundary crosses are boundary cells, and cells two cells clear of the
  // boundary (three cells: the band of a boundary cell and the layer between boundary and
  // inside cells) are inside.
  const Rect& grid = kHoleGrid;
  const Region& region = kHoleRegion;
  classify_hole_patch(this);
  ASSERT_EQ(vmesh_iso_grid.n, 22);
  ASSERT_EQ(vmesh_iso_grid.m, 19);
  EXPECT_EQ(vmesh_iso_grid.tmp_octree, 1);
  const int n = 22, m = 19;
  int inside = 0, hole_cells = 0;
  auto all_around = [&](int j, int k, int reach, bool (Region::*test)(const Rect&) const) {
    for (int dj = -reach; dj <= reach; ++dj)
      for (int dk = -reach; dk <= reach; ++dk)
        if (!(region.*test)(region.cell(grid, n, m, j + dj, k + dk))) return false;
    return true;
  };
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE("cell row " + std::to_string(j) + " column " + std::to_string(k));
      const Rect c = region.cell(grid, n, m, j, k);
      const int32_t got = code(j, k);
      ASSERT_NE(got, VMESH_ISO_FREE);
      if (got == VMESH_ISO_INSIDE) {
        EXPECT_TRUE(region.wholly_inside(c));
        ++inside;
      }
      if (got == VMESH_ISO_OUTSIDE) EXPECT_TRUE(region.wholly_outside(c));
      if (!region.wholly_inside(c) && !region.wholly_outside(c)) EXPECT_EQ(got, VMESH_ISO_BOUNDARY);
      if (all_around(j, k, 3, &Region::wholly_inside)) EXPECT_EQ(got, VMESH_ISO_INSIDE);
      if (inside_rect_hole(region, c) && all_around(j, k, 1, &Region::wholly_outside)) {
        EXPECT_EQ(got, VMESH_ISO_OUTSIDE);
        ++hole_cells;
      }
    }
  EXPECT_GT(inside, 40);

  EXPECT_GE(hole_cells, 2);
  // No inside cell touches a boundary cell: one layer of boundary cells lies between.
  for (int j = 1; j < m - 1; ++j)
    for (int k = 1; k < n - 1; ++k)
      if (code(j, k) == VMESH_ISO_INSIDE)
        for (auto [dj, dk] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
          EXPECT_NE(code(j + dj, k + dk), VMESH_ISO_OUTSIDE) << "row " << j << " column " << k;
}

// Every live node lies in the patch's plane inside the region, with a position record
// whose normal is the patch's.
template <class R>
void VmeshIsoTest::expect_nodes_on_patch(const R& region) {
  std::set<vmesh_node_rec*> nodes;
  live(vmesh_current.nodes, &nodes);
  for (vmesh_node_rec* n : nodes) {
    EXPECT_EQ(n->point[2], 0.0);
    EXPECT_TRUE(region.outer.contains(n->point[0], n->point[1]) && !region.hole.contains(n->point[0], n->point[1]))
        << "node " << n->id << " at " << n->point[0] << ", " << n->point[1];
    ASSERT_NE(n->position, nullptr);
    EXPECT_EQ(n->position->flag, 0);
    EXPECT_EQ(n->position->n[2], 1.0);
  }
}

TEST_F(VmeshIsoTest, QuadBlockFillsTheInsideCellsWithValidSquares) {
  const Region& region = kHoleRegion;
  classify_hole_patch(this);
  int inside = 0;
  for (int j = 0; j < vmesh_iso_grid.m; ++j)
    for (int k = 0; k < vmesh_iso_grid.n; ++k) inside += code(j, k) == VMESH_ISO_INSIDE;
  const int made = vmesh_build_patch_quad_iso_block();
  EXPECT_EQ(made, inside);
  EXPECT_EQ(vmesh_current.iso_quads, inside);
  // Squares of side h: the block's area is the inside cells' area exactly.
  EXPECT_NEAR(mesh_area(), inside * 1.0, 1e-9);
  expect_consistent();
  expect_nodes_on_patch(region);
  expect_one_node_per_point();
  std::set<vmesh_quad_rec*> quads;
  live(vmesh_current.quads, &quads);
  for (vmesh_quad_rec* q : quads) {
    EXPECT_EQ(q->mark, 1);
    EXPECT_NEAR(vmesh_get_quad_area(q), 1.0, 1e-12);
    vmesh_node_rec* worst = nullptr;
    double measure = 0.0;
    EXPECT_EQ(vmesh_check_quad_convexity(q, &worst, &measure), 1) << "quad " << q->id;
  }
  // Open sides: every edge of the block's outline once, interior edges closed; the front
  // count of a node is the number of open sides at it.
  std::set<vmesh_edge_rec*> edges;
  live(vmesh_current.edges, &edges);
  for (vmesh_edge_rec* e : edges) {
    int elems = 0;
    for (vmesh_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) ++elems;
    EXPECT_EQ(e->open_sides, 2 - elems) << "edge " << e->id;
  }
  std::set<vmesh_node_rec*> nodes;
  live(vmesh_current.nodes, &nodes);
  for (vmesh_node_rec* n : nodes) {
    int open = 0;
    for (vmesh_list_rec* l = n->edges; l != nullptr; l = l->next) open += static_cast<vmesh_edge_rec*>(l->item)->open_sides;
    EXPECT_EQ(n->front_count, open) << "node " << n->id;
  }
}

TEST_F(VmeshIsoTest, TwoByTwoInsideCellsGiveNineNodesAndTwelveEdges) {
  // A square on a grid of unit cells cut at quarter cells leaves 4 x 4 cells clear of its
  // boundary cells; the layer next to them turns boundary, and 2 x 2 inside cells remain.
  const Rect grid{-1, -1, 7, 7};
  vmesh_patch_rec* p = iso_patch(grid, 1.0, 1);
  loop(p, {0.25, 0.25, 5.75, 5.75});
  vmesh_setup_iso_grid(0);
  vmesh_build_tmp_octree_iso_patch();
  EXPECT_EQ(vmesh_build_patch_quad_iso_block(), 4);
  EXPECT_EQ(live<vmesh_node_rec>(vmesh_current.nodes), 9);
  std::set<vmesh_edge_rec*> edges;
  ASSERT_EQ(live(vmesh_current.edges, &edges), 12);
  int open = 0, closed = 0;
  for (vmesh_edge_rec* e : edges) {
    EXPECT_LE(e->open_sides, 1);
    (e->open_sides == 1 ? open : closed) += 1;
  }
  EXPECT_EQ(open, 8);
  EXPECT_EQ(closed, 4);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  expect_consistent();
}

TEST_F(VmeshIsoTest, TriangleBlockAlternatesUpAndDownEquilateralTriangles) {
  // Mesh size 1: half-columns of 0.5 and rows of 0.866; the rectangle leaves a block of
  // whole rows inside.
  const double row = 0.866025403;
  const Rect grid{-1, -row, 9, 7 * row};
  vmesh_patch_rec* p = iso_patch(grid, 1.0, 0);
  loop(p, {0.1, 0.1, 7.9, 6 * row - 0.1});
  vmesh_setup_iso_grid(1);
  ASSERT_EQ(vmesh_iso_grid.n, 20);
  ASSERT_EQ(vmesh_iso_grid.m, 8);
  vmesh_build_tmp_octree_iso_patch();
  const int made = vmesh_build_patch_tria_iso_block();
  ASSERT_GT(made, 10);
  EXPECT_EQ(vmesh_current.iso_faces, made);
  EXPECT_NEAR(mesh_area(), made * std::sqrt(3.0) / 4.0, 1e-6 * made);
  expect_consistent();
  std::set<vmesh_face_rec*> faces;
  live(vmesh_current.faces, &faces);
  int up = 0, down = 0;
  for (vmesh_face_rec* f : faces) {
    for (int i = 0; i < 3; ++i) {
      const double* a = f->node[i]->point;
      const double* b = f->node[(i + 1) % 3]->point;
      EXPECT_NEAR(std::hypot(b[0] - a[0], b[1] - a[1]), 1.0, 1e-6) << "face " << f->id;
    }
    (f->mark == 1 ? up : down) += 1;
    EXPECT_TRUE(f->mark == 1 || f->mark == 2);
    // Upward triangles have their base below the apex, downward ones above it.
    const double base = f->node[0]->point[1], apex = f->node[2]->point[1];
    EXPECT_EQ(apex > base, f->mark == 1) << "face " << f->id;
  }
  EXPECT_LE(std::abs(up - down), vmesh_iso_grid.m);
  expect_one_node_per_point();
}

TEST_F(VmeshIsoTest, RayThroughABoundaryNodeIsMovedAndStillFindsTheInside) {
  // The first cell left for a ray test is (2, 2); its ray from the grid corner (0, 0) to
  // its centre (2.5, 2.5) runs through the outline's corner node (0.75, 0.75), which is
  // ambiguous; the moved ray decides, and the 4 x 4 cells clear of the boundary band and
  // its layer are inside.
  vmesh_patch_rec* p = iso_patch({0, 0, 10, 10}, 1.0, 1);
  loop(p, {0.75, 0.75, 9.25, 9.25});
  vmesh_setup_iso_grid(0);
  vmesh_build_tmp_octree_iso_patch();
  for (int j = 0; j < 10; ++j)
    for (int k = 0; k < 10; ++k) {
      const bool inside = j >= 3 && j <= 6 && k >= 3 && k <= 6;
      EXPECT_EQ(code(j, k), inside ? VMESH_ISO_INSIDE : VMESH_ISO_BOUNDARY) << "row " << j << " column " << k;
    }
}

TEST_F(VmeshIsoTest, NarrowPatchLeavesNoInsideCell) {
  const Rect grid{-1, -1, 9, 3};
  vmesh_patch_rec* p = iso_patch(grid, 1.0, 1);
  loop(p, {0.2, 0.3, 7.8, 1.6});
  vmesh_setup_iso_grid(0);
  vmesh_build_tmp_octree_iso_patch();
  EXPECT_EQ(vmesh_build_patch_quad_iso_block(), 0);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 0);
}

// ---- iso direction ----

class VmeshIsoDirectionTest : public VmeshIsoTest {
 protected:
  // A closed polygon of straight curves in the patch's left-side list, in order.
  void polygon(vmesh_patch_rec* p, const std::vector<std::array<double, 2>>& points) {
    std::vector<vmesh_vertex_rec*> v;
    for (const auto& q : points) v.push_back(vertex({q[0], q[1], 0}));
    for (size_t i = 0; i < v.size(); ++i) {
      vmesh_curve_rec* c = line(v[i], v[(i + 1) % v.size()], 1);
      c->straight = 1;
      append(&p->curves_pos, c);
    }
  }
  static std::vector<std::array<double, 2>> rotated(const std::vector<std::array<double, 2>>& points, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    std::vector<std::array<double, 2>> out;
    for (const auto& q : points)
      out.push_back({std::cos(a) * q[0] - std::sin(a) * q[1] + 1.0, std::sin(a) * q[0] + std::cos(a) * q[1] + 2.0});
    return out;
  }
};

TEST_F(VmeshIsoDirectionTest, BestScoringBoundaryDirectionWins) {
  // A 6 x 2 rectangle turned by 30 degrees, listed from a short side: for quadrilaterals
  // every side scores the whole perimeter and the first (short) side wins; for triangles
  // only the parallel sides count and the long sides win. For an equilateral triangle
  // every side scores the whole boundary and the first wins.
  const double h = std::sqrt(3.0);
  struct Case {
    const char* what;
    int quad;
    std::vector<std::array<double, 2>> points;
    double degrees;  // expected direction, up to sign
  };
  const Case cases[] = {
      {"quad rectangle", 1, rotated({{6, 0}, {6, 2}, {0, 2}, {0, 0}}, 30), 120},
      {"triangle rectangle", 0, rotated({{6, 0}, {6, 2}, {0, 2}, {0, 0}}, 30), 210},
      {"equilateral", 0, rotated({{0, 0}, {2, 0}, {1, h}}, 30), 30},
      // A side of no length is no candidate (as one it would pass for square to all).
      {"quad rectangle from a point side", 1, rotated({{6, 0}, {6, 0}, {6, 2}, {0, 2}, {0, 0}}, 30), 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vmesh_patch_rec* p = vmesh_create_patch(1);
    p->quad = c.quad;
    polygon(p, c.points);
    vmesh_get_patch_iso_direction(p);
    const double a = c.degrees * std::acos(-1.0) / 180.0;
    EXPECT_NEAR(std::fabs(p->iso_direction[0] * std::cos(a) + p->iso_direction[1] * std::sin(a)), 1.0, 1e-12);
    EXPECT_NEAR(std::hypot(p->iso_direction[0], p->iso_direction[1]), 1.0, 1e-12);
    EXPECT_EQ(p->iso_direction[2], 0.0);
    vmesh_destroy_patch(p);
    delete p;  // never registered
  }
}

TEST_F(VmeshIsoDirectionTest, FixedCurveWeighsTwiceItsLength) {
  // A 4 x 3 rectangle meshed with triangles: along x the long sides score 8, along y 6. A
  // fixed curve of length 3.5 along y adds 7 to the y direction and wins; counted once it
  // would not.
  vmesh_patch_rec* p = vmesh_create_patch(1);
  polygon(p, {{0, 0}, {0, 3}, {4, 3}, {4, 0}});
  vmesh_curve_rec* fixed = line(vertex({2, -0.2, 0}), vertex({2, 3.3, 0}), 1);
  fixed->straight = 1;
  append(&p->fixed_curves, fixed);
  vmesh_get_patch_iso_direction(p);
  EXPECT_NEAR(std::fabs(p->iso_direction[1]), 1.0, 1e-12);
  EXPECT_NEAR(p->iso_direction[0], 0.0, 1e-12);
  vmesh_destroy_patch(p);
  delete p;  // never registered
}

TEST_F(VmeshIsoDirectionTest, PatchWithoutCurvesEndsTheRun) {
  vmesh_patch_rec* p = vmesh_create_patch(9);
  vmesh_insert_patch(p);
  const auto r = vmesh_raised([&] { vmesh_get_patch_iso_direction(p); });
  EXPECT_EQ(r.number, 3477);
  EXPECT_NE(r.text.find("Something wrong with patch 9"), std::string::npos) << r.text;
}

// ---- clean-up edits ----

class VmeshCleanupTest : public vmesh_test::Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    square();
  }
  static double min_face_quality() {
    std::set<vmesh_face_rec*> faces;
    live(vmesh_current.faces, &faces);
    double q = 1e300;
    for (vmesh_face_rec* f : faces) q = std::min(q, vmesh_get_face_quality(f, nullptr));
    return q;
  }
  static double min_quad_quality() {
    std::set<vmesh_quad_rec*> quads;
    live(vmesh_current.quads, &quads);
    double q = 1e300;
    for (vmesh_quad_rec* x : quads) q = std::min(q, vmesh_get_quad_quality(x));
    return q;
  }
};

TEST_F(VmeshCleanupTest, NodeOfDegreeThreeInsideThreeTrianglesIsRemoved) {
  // R sits just above the base of the triangle (x, y, z), so the triangle next to the base
  // is a sliver. Removing R leaves the one well-shaped triangle.
  vmesh_node_rec *x = node(0, 0), *y = node(2, 0), *z = node(1, 1.8), *R = node(1, 0.05);
  vmesh_face_rec* F = face(x, y, R);
  vmesh_face_rec* F2 = face(y, z, R);
  vmesh_face_rec* F1 = face(z, x, R);
  const double before = min_face_quality();
  const int nodes = vmesh_mesh.nodes.count, edges = vmesh_mesh.edges.count, faces = vmesh_mesh.faces.count;
  vmesh_remove_face_node(F, F1, F2, vmesh_find_edge(R, x), vmesh_find_edge(R, y), vmesh_find_edge(R, z), x, y, z, R);
  EXPECT_EQ(vmesh_mesh.nodes.count, nodes - 1);
  EXPECT_EQ(vmesh_mesh.edges.count, edges - 3);
  EXPECT_EQ(vmesh_mesh.faces.count, faces - 2);
  EXPECT_EQ(R->id, 0);
  EXPECT_EQ(F1->id, 0);
  EXPECT_EQ(F2->id, 0);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 1);
  EXPECT_NEAR(mesh_area(), 1.8, 1e-12);  // keeps orientation
  EXPECT_GT(min_face_quality(), before);
  expect_consistent();
  EXPECT_EQ(vmesh_edge_sides(vmesh_find_edge(y, z))->elem[0], F);
  EXPECT_EQ(vmesh_edge_sides(vmesh_find_edge(z, x))->elem[0], F);
}

TEST_F(VmeshCleanupTest, QuadAndTrianglesAroundANodeBecomeOneQuad) {
  // Q = (p, y, R, x) with R pulled towards p; triangles (x, R, w) and (R, y, w) fill the
  // rest of the square p, y, w, x. Removing R leaves the square.
  vmesh_node_rec *p = node(0, 0), *y = node(2, 0), *w = node(2, 2), *x = node(0, 2), *R = node(0.4, 0.4);
  vmesh_quad_rec* Q = quad(p, y, R, x);
  vmesh_face_rec* F1 = face(x, R, w);
  vmesh_face_rec* F2 = face(R, y, w);
  const double before = min_quad_quality();
  vmesh_remove_quad_face_node(Q, F1, F2, vmesh_find_edge(R, x), vmesh_find_edge(R, y), vmesh_find_edge(R, w), x, y,
                              w, R);
  EXPECT_EQ(live<vmesh_face_rec>(vmesh_current.faces), 0);
  EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 1);
  EXPECT_EQ(Q->node[0], p);
  EXPECT_EQ(Q->node[2], w);
  EXPECT_NEAR(mesh_area(), 4.0, 1e-12);
  EXPECT_GT(min_quad_quality(), before);
  expect_consistent();
}

TEST_F(VmeshCleanupTest, EdgeBetweenTwoQuadsRotates) {
  // Q1 = (p1, p3, p4, p2) and Q2 = (p2, p6, p5, p1) share the long diagonal p1-p2 of a
  // hexagon stretched along it; both rotations keep the area and the sense, and the
  // variant across the short way gives better quads.
  struct Case {
    int variant;
    int a, b;  // the edge's new ends
  };
  for (const Case& c : {Case{1, 3, 6}, Case{2, 4, 5}}) {
    SCOPED_TRACE("variant " + std::to_string(c.variant));
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    vmesh_node_rec* p[6] = {node(0, 0), node(0, 6), node(1.5, 1), node(1.5, 5), node(-1.5, 1), node(-1.5, 5)};
    vmesh_quad_rec* Q1 = quad(p[0], p[2], p[3], p[1]);
    vmesh_quad_rec* Q2 = quad(p[1], p[5], p[4], p[0]);
    vmesh_edge_rec* e = vmesh_find_edge(p[0], p[1]);
    const double area = mesh_area();
    vmesh_rotate_quad_edge(c.variant, Q1, Q2, e, p);
    EXPECT_EQ(e->node[0], p[c.a - 1]);
    EXPECT_EQ(e->node[1], p[c.b - 1]);
    EXPECT_NEAR(mesh_area(), area, 1e-12);
    expect_consistent();
    if (c.variant == 1) {
      // The former edge (p1, p3) of Q1 is now Q2's, Q2's (p2, p6) is Q1's.
      EXPECT_NE(vmesh_find_item_list(vmesh_edge_quads(vmesh_find_edge(p[0], p[2])), Q2), nullptr);
      EXPECT_NE(vmesh_find_item_list(vmesh_edge_quads(vmesh_find_edge(p[1], p[5])), Q1), nullptr);
      EXPECT_EQ(vmesh_edge_sides(e)->elem[0], Q2);
      EXPECT_EQ(vmesh_edge_sides(e)->elem[1], Q1);
    }
  }
}

TEST_F(VmeshCleanupTest, ThreeEdgesAtANodeOfTwoQuadsAndATriangleRotate) {
  // A pentagon p2, p1, p4, p3, p5 (counter-clockwise) around p6, split into two quads and
  // a triangle in the two ways the rotation produces; each variant starts from the other
  // one's result. The elements keep their sense and the edges at p6 name the new pairs.
  const double c = 2.0;
  auto at = [&](double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    return std::array<double, 2>{c * std::cos(a), c * std::sin(a)};
  };
  for (int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    const std::array<double, 2> q[5] = {at(-18), at(-90), at(126), at(54), at(198)};
    vmesh_node_rec* p[6];
    for (int i = 0; i < 5; ++i) p[i] = node(q[i][0], q[i][1]);
    p[5] = node(0, 0);
    vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4], *p6 = p[5];
    vmesh_quad_rec *Q1, *Q2;
    vmesh_face_rec* F;
    if (variant == 1) {
      Q1 = quad(p4, p6, p2, p1), Q2 = quad(p3, p5, p6, p4), F = face(p5, p2, p6);
    } else {
      Q1 = quad(p3, p5, p6, p4), Q2 = quad(p6, p5, p2, p1), F = face(p6, p1, p4);
    }
    vmesh_edge_rec* at6[3];
    if (variant == 1)
      at6[0] = vmesh_find_edge(p6, p2), at6[1] = vmesh_find_edge(p6, p5), at6[2] = vmesh_find_edge(p6, p4);
    else
      at6[0] = vmesh_find_edge(p6, p4), at6[1] = vmesh_find_edge(p6, p1), at6[2] = vmesh_find_edge(p6, p5);
    const double area = mesh_area();
    vmesh_rotate_quad_face_edges(variant, Q1, Q2, F, at6[0], at6[1], at6[2], p);
    EXPECT_NEAR(mesh_area(), area, 1e-12);  // every element still faces +z
    expect_consistent();
    // Side pairs of e1, e2, e3: (Q1, F), (F, Q2), (Q2, Q1).
    void* pairs[3][2] = {{Q1, F}, {F, Q2}, {Q2, Q1}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(at6[k]->node[0], p6);
      EXPECT_EQ(vmesh_edge_sides(at6[k])->elem[0], pairs[k][0]) << "e" << k + 1;
      EXPECT_EQ(vmesh_edge_sides(at6[k])->elem[1], pairs[k][1]) << "e" << k + 1;
    }
  }
}

}  // namespace

namespace {

// Points of a convex polygon (counter-clockwise) at the given angles on a circle of radius 2.
std::vector<std::array<double, 2>> on_circle(const std::vector<double>& degrees) {
  std::vector<std::array<double, 2>> out;
  for (double d : degrees) {
    const double a = d * std::acos(-1.0) / 180.0;
    out.push_back({2.0 * std::cos(a), 2.0 * std::sin(a)});
  }
  return out;
}

TEST_F(VmeshCleanupTest, NodeAmongThreeQuadsIsRemovedInEachConfiguration) {
  // A hexagon p3, p4, p2, p6, p5, p1 (counter-clockwise) with R inside joined to p4, p6 and
  // p1: A = (p3, p4, R, p1), B = (p4, p2, p6, R), C = (R, p6, p5, p1). Each configuration
  // removes another of the three quads and keeps two that cover the hexagon.
  struct Case {
    int k;
    int q1, q2, q3;    // which of A, B, C (0, 1, 2) plays Q1, Q2, Q3
    int kept, e1, e2;  // ends at R of e, e1, e2 (node numbers)
    int e_to[2];       // e's ends afterwards
  };
  const Case cases[] = {{1, 0, 2, 1, 1, 4, 6, {1, 2}}, {2, 0, 2, 1, 6, 4, 1, {3, 6}}, {3, 0, 2, 1, 4, 6, 1, {4, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("configuration " + std::to_string(c.k));
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    const auto q = on_circle({210, 270, 330, 30, 90, 150});  // p3, p4, p2, p6, p5, p1
    const int order[6] = {3, 4, 2, 6, 5, 1};
    vmesh_node_rec* p[6];
    for (int i = 0; i < 6; ++i) p[order[i] - 1] = node(q[i][0], q[i][1]);
    auto P = [&](int i) { return p[i - 1]; };
    vmesh_node_rec* R = node(0.1, -0.2);
    vmesh_quad_rec* abc[3] = {quad(P(3), P(4), R, P(1)), quad(P(4), P(2), P(6), R), quad(R, P(6), P(5), P(1))};
    const double area = mesh_area();
    const int nodes = vmesh_mesh.nodes.count, edges = vmesh_mesh.edges.count, quads = vmesh_mesh.quads.count;
    vmesh_edge_rec* e = vmesh_find_edge(R, P(c.kept));
    vmesh_remove_quads_node(c.k, abc[c.q1], abc[c.q2], abc[c.q3], e, vmesh_find_edge(R, P(c.e1)),
                            vmesh_find_edge(R, P(c.e2)), p, R);
    EXPECT_EQ(vmesh_mesh.nodes.count, nodes - 1);
    EXPECT_EQ(vmesh_mesh.edges.count, edges - 2);
    EXPECT_EQ(vmesh_mesh.quads.count, quads - 1);
    EXPECT_EQ(live<vmesh_quad_rec>(vmesh_current.quads), 2);
    EXPECT_EQ(e, vmesh_find_edge(P(c.e_to[0]), P(c.e_to[1])));
    EXPECT_NEAR(mesh_area(), area, 1e-12);
    expect_consistent();
  }
}

TEST_F(VmeshCleanupTest, EdgeBetweenATriangleAndAQuadRotates) {
  // A pentagon p1, p3, p5, p4, p2 (counter-clockwise); each variant starts from the other
  // one's split and ends with its own, with the edge's side pair as stated.
  for (int variant : {1, 2}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    const auto q = on_circle({250, 320, 30, 110, 180});  // p1, p3, p5, p4, p2
    const int order[5] = {1, 3, 5, 4, 2};
    vmesh_node_rec* p[5];
    for (int i = 0; i < 5; ++i) p[order[i] - 1] = node(q[i][0], q[i][1]);
    vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4];
    vmesh_quad_rec* Q;
    vmesh_face_rec* F;
    vmesh_edge_rec* e;
    if (variant == 1) {
      Q = quad(p1, p3, p4, p2), F = face(p3, p5, p4), e = vmesh_find_edge(p3, p4);
    } else {
      Q = quad(p3, p5, p2, p1), F = face(p2, p5, p4), e = vmesh_find_edge(p2, p5);
    }
    vmesh_edge_rec* unused[5] = {};
    const double area = mesh_area();
    vmesh_rotate_face_quad_edge(variant, F, Q, e, unused, p);
    EXPECT_NEAR(mesh_area(), area, 1e-12);
    expect_consistent();
    void* first = variant == 1 ? static_cast<void*>(F) : Q;
    EXPECT_EQ(vmesh_edge_sides(e)->elem[0], first);
  }
}

TEST_F(VmeshCleanupTest, ThreeQuadsAroundANodeArePairedTheOtherWay) {
  // The hexagon p3, p4, p2, p6, p5, p1 around p7, split by the edges p7-p4, p7-p6, p7-p1,
  // ends split by p7-p2, p7-p3, p7-p5.
  const auto q = on_circle({210, 270, 330, 30, 90, 150});
  const int order[6] = {3, 4, 2, 6, 5, 1};
  vmesh_node_rec* p[7];
  for (int i = 0; i < 6; ++i) p[order[i] - 1] = node(q[i][0], q[i][1]);
  p[6] = node(0.2, 0.1);
  auto P = [&](int i) { return p[i - 1]; };
  vmesh_quad_rec* Q1 = quad(P(4), P(2), P(6), P(7));
  vmesh_quad_rec* Q2 = quad(P(6), P(5), P(1), P(7));
  vmesh_quad_rec* Q3 = quad(P(1), P(3), P(4), P(7));
  vmesh_edge_rec *e1 = vmesh_find_edge(P(7), P(4)), *e2 = vmesh_find_edge(P(7), P(6)), *e3 = vmesh_find_edge(P(7), P(1));
  const double area = mesh_area();
  vmesh_rotate_quads_node(Q1, Q2, Q3, e1, e2, e3, p);
  EXPECT_NEAR(mesh_area(), area, 1e-12);
  expect_consistent();
  EXPECT_EQ(e1, vmesh_find_edge(P(2), P(7)));
  EXPECT_EQ(e2, vmesh_find_edge(P(3), P(7)));
  EXPECT_EQ(e3, vmesh_find_edge(P(5), P(7)));
  EXPECT_EQ(vmesh_edge_sides(e1)->elem[0], Q1);
  EXPECT_EQ(vmesh_edge_sides(e2)->elem[0], Q3);
  EXPECT_EQ(vmesh_edge_sides(e3)->elem[0], Q2);
}

TEST_F(VmeshCleanupTest, NodeInsertedOnTheEdgeOfTwoQuads) {
  // Q1 = (p3, p4, p2, p1) and Q2 = (p1, p2, p6, p5) share e = (p1, p2); the new node M at
  // its middle makes a third quad with p2's corner (configuration 1) or p1's (2); the
  // area is kept and M lies halfway.
  for (int k : {1, 2}) {
    SCOPED_TRACE("configuration " + std::to_string(k));
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    square();
    vmesh_node_rec* r[6] = {node(1, 2.5), node(1, -0.5), node(0, 2), node(0, 0), node(2, 2), node(2, 0)};
    auto S = [&](int i) { return r[i - 1]; };
    vmesh_quad_rec* Q1 = quad(S(3), S(4), S(2), S(1));
    vmesh_quad_rec* Q2 = quad(S(1), S(2), S(6), S(5));
    vmesh_edge_rec* e = vmesh_find_edge(S(1), S(2));
    const int quads = vmesh_mesh.quads.count;
    const double area = mesh_area();
    vmesh_node_rec* M = vmesh_insert_quad_midside_node(k, Q1, Q2, e, r);
    ASSERT_NE(M, nullptr);
    EXPECT_NEAR(M->point[0], 1.0, 1e-12);
    EXPECT_NEAR(M->point[1], 1.0, 1e-12);
    EXPECT_EQ(vmesh_mesh.quads.count, quads + 1);
    EXPECT_NEAR(mesh_area(), area, 1e-12);
    expect_consistent();
  }
}

}  // namespace

namespace {

TEST_F(VmeshCleanupTest, TesselationGridIsReadFromTheBlocksDirections) {
  // Listings of 6 interior nodes and 12 elements stand for a 3 x 4 tesselation (and the
  // first 4 nodes for a 3 x 3 one); the entries are told apart by their position.
  vmesh_pool_rec* nodes = vmesh_create_pool(4, sizeof(void*));
  vmesh_pool_rec* elems = vmesh_create_pool(4, sizeof(void*));
  std::vector<vmesh_node_rec*> n;
  std::vector<vmesh_quad_rec> q(12);
  for (int i = 0; i < 6; ++i) {
    n.push_back(node(i, 0));
    *static_cast<void**>(vmesh_get_pool_item(nodes)) = n.back();
  }
  for (int i = 0; i < 12; ++i) {
    q[i].id = i + 1;
    *static_cast<void**>(vmesh_get_pool_item(elems)) = &q[i];
  }
  struct Case {
    const char* what;
    bool element;
    int direction, rev_i, rev_j, i, j, ni, nj;
    int position;
  };
  const Case cases[] = {
      {"node (1, 1)", false, 1, 0, 0, 1, 1, 3, 3, 1},
      {"node (2, 2)", false, 1, 0, 0, 2, 2, 3, 3, 4},
      {"node (1, 1) both reversed", false, 1, 1, 1, 1, 1, 3, 3, 4},
      {"node (2, 1) by columns", false, 0, 0, 0, 2, 1, 3, 4, 2},
      {"element (1, 2) by columns", true, 0, 0, 0, 1, 2, 3, 4, 4},
      {"element (1, 1) first reversed", true, 1, 1, 0, 1, 1, 3, 4, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t reversed[2] = {c.rev_i, c.rev_j};
    if (c.element) {
      auto* got = static_cast<vmesh_quad_rec*>(
          vmesh_get_tesselation_item(elems, c.direction, reversed, c.i, c.j, c.ni, c.nj));
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->id, c.position);
    } else {
      EXPECT_EQ(vmesh_get_tesselation_node(nodes, c.direction, reversed, c.i, c.j, c.ni, c.nj), n[c.position - 1]);
    }
  }
  // An entry whose node a vertex took over reads as the vertex's node.
  vmesh_vertex_rec* v = vertex({5, 5, 0});
  vmesh_node_rec* own = vertex_node(v);
  n[3]->id = 0, n[3]->type = VMESH_VERTEX, n[3]->entity = v;
  const int32_t none[2] = {0, 0};
  EXPECT_EQ(vmesh_get_tesselation_node(nodes, 1, none, 2, 2, 3, 3), own);
  vmesh_destroy_pool(nodes);
  vmesh_destroy_pool(elems);
}

}  // namespace

namespace {

class VmeshIsoInputTest : public zk_test::VmeshBlockTest {};

TEST_F(VmeshIsoInputTest, IsoPatchWithoutDirectionTakesItFromItsBoundary) {
  // A 6 x 2 rectangle turned by 30 degrees, its first curve a short side. Triangles tile
  // well only along the long sides, so their direction wins. The background rectangle is
  // laid along the chosen direction.
  const double c = std::cos(std::acos(-1.0) / 6), s = 0.5;
  // Full precision: the sides must stay square to each other for the scores to tie.
  auto at = [&](double x, double y) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g %.17g 0", c * x - s * y, s * x + c * y);
    return std::string(text);
  };
  const std::string rectangle = "VERTEX 1 XYZ " + at(6, 0) + "\nVERTEX 2 XYZ " + at(6, 2) + "\nVERTEX 3 XYZ " +
                                at(0, 2) + "\nVERTEX 4 XYZ " + at(0, 0) +
                                "\nCURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n";
  for (const char* kind : {"TRIA", "QUAD"}) {
    SCOPED_TRACE(kind);
    const std::string quad = std::string(kind) == "QUAD" ? " QUAD" : "";
    ASSERT_EQ(block(rectangle + "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 1" + quad + " ISO " + kind + " YES")
                  .number,
              -1)
        << shown();
    EXPECT_EQ(vmesh_get_patch_by_id(7)->quad, quad.empty() ? 0 : 1);
    vmesh_patch_rec* p = vmesh_get_patch_by_id(7);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(vmesh_create_patch_bg_surface(p), nullptr);
    const double* d = p->iso_direction;
    const double along = std::fabs(d[0] * c + d[1] * s);  // the long sides' cosine
    // Quadrilaterals: every side scores the whole perimeter, and the first boundary curve
    // (a short side, not the longest curve) wins.
    ASSERT_NE(p->curves_pos, nullptr);
    EXPECT_EQ(static_cast<vmesh_curve_rec*>(p->curves_pos->item)->id, 1);
    EXPECT_NEAR(along, std::string(kind) == "TRIA" ? 1.0 : 0.0, 1e-6) << d[0] << " " << d[1];
    const vmesh_ctrl_point_rec* const* net = p->bg_surface->ctrl_net;
    const double u[2] = {net[1]->x - net[0]->x, net[1]->y - net[0]->y};
    EXPECT_NEAR(std::fabs(u[0] * d[0] + u[1] * d[1]), std::hypot(u[0], u[1]), 1e-6);
  }
}

}  // namespace

namespace {

// Through VMESH_GENERATE into the finite-element model: the patch with a hole of 10 x 6
// less 3 x 2 meshed by the triangular iso block and the front around it.
class VmeshIsoModelTest : public zk_test::VmeshGeneratorTest {
 protected:
  double node_coord(int ref, int axis) {
    const int p = model->nodes_smart_ids_map.get_id(ref, -1, 1);
    return model->nodes(p).coords(axis);
  }
};

TEST_F(VmeshIsoModelTest, PatchWithAHoleIsMeshedToItsAreaWithRightHandedTriangles) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
      "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
      "ELEMENT TYPE ID 2 NAME \"q\" TYPE \"ZKVmeshOutQuad\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
      "VMESH_GENERATE \"OPTIONS\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 10 0 0\nVERTEX 3 XYZ 10 6 0\nVERTEX 4 XYZ 0 6 0\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
      "VERTEX 5 XYZ 3.3 2.1 0\nVERTEX 6 XYZ 6.3 2.1 0\nVERTEX 7 XYZ 6.3 4.1 0\nVERTEX 8 XYZ 3.3 4.1 0\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 7 8\nCURVE 8 VERTEX 8 5\n"
      "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 BOUNDARY CURVE -5 -6 -7 -8 SIZE 0.5 ISO YES DIR 1 0 0 "
      "ELEMGROUP 1 2\n"
      "vmesh_end\n";
  // With and without the smoothing of the whole patch mesh (option -S turns it off).
  for (const std::string options : {std::string(), std::string("-S")}) {
    SCOPED_TRACE("options \"" + options + "\"");
    std::string input = text;
    input.replace(input.find("OPTIONS"), 7, options);
    fresh_model();
    vmesh_free_model();
    const zk_test::Raised r = run(input);
    ASSERT_EQ(r.number, -1) << r.text;
    ZKElementGroup& group = model->element_groups(1);
    double area = 0.0, smallest = 1e300;
    int elements = 0;
    for (int i = 1; i <= group.elements.GetSize(); ++i) {
      ZKElement& el = group.elements(i);
      if (static_cast<int>(el.element_id) == 0) continue;
      ASSERT_EQ(el.incidences.GetSize(), 3);
      double x[3], y[3];
      for (int k = 0; k < 3; ++k) {
        const int ref = el.incidences(k + 1).get_ref_id();
        x[k] = node_coord(ref, 1), y[k] = node_coord(ref, 2);
        EXPECT_NEAR(node_coord(ref, 3), 0.0, 1e-12);
        // On the patch: in the outer rectangle, not inside the hole.
        EXPECT_TRUE(x[k] > -1e-9 && x[k] < 10 + 1e-9 && y[k] > -1e-9 && y[k] < 6 + 1e-9);
        EXPECT_FALSE(x[k] > 3.3 + 1e-9 && x[k] < 6.3 - 1e-9 && y[k] > 2.1 + 1e-9 && y[k] < 4.1 - 1e-9);
      }
      const double a = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
      EXPECT_GT(a, 0.0) << "element " << static_cast<int>(el.element_id);  // right-handed about +z
      area += a, smallest = std::min(smallest, a);
      ++elements;
    }
    // Equilateral triangles of side 0.5 have 0.108 each: the count is about the area's worth.
    EXPECT_GT(elements, 400);
    EXPECT_GT(smallest, 0.0);
    EXPECT_NEAR(area, 60.0 - 6.0, 1e-9);
  }
}

// A diagonal request on a patch meshed by the quadrilateral iso block splits every
// quadrilateral into two triangles: none is left, each gives two triangles of its area,
// and the positive and negative requests cut along different diagonals.
TEST_F(VmeshIsoModelTest, DiagonalRequestSplitsTheQuadIsoMeshIntoTriangles) {
  struct Outcome {
    int triangles = 0, quads = 0;
    double area = 0.0;
    std::set<std::set<std::pair<long, long>>> cuts;  // triangles by their corner coordinates
  };
  auto mesh = [&](const std::string& diagonal) {
    const std::string text =
        "TASK DIMENSION 3\n"
        "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
        "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
        "ELEMENT TYPE ID 2 NAME \"q\" TYPE \"ZKVmeshOutQuad\"\n"
        "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
        "VMESH_GENERATE \"-S\"\n"
        "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 4 0 0\nVERTEX 3 XYZ 4 2 0\nVERTEX 4 XYZ 0 2 0\n"
        "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
        "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 0.5 QUAD ISO QUAD YES DIR 1 0 0 " +
        diagonal + " ELEMGROUP 1 2\nvmesh_end\n";
    fresh_model();
    vmesh_free_model();
    const zk_test::Raised r = run(text);
    EXPECT_EQ(r.number, -1) << r.text;
    Outcome o;
    for (int g : {1, 2}) {
      ZKElementGroup& group = model->element_groups(g);
      for (int i = 1; i <= group.elements.GetSize(); ++i) {
        ZKElement& el = group.elements(i);
        if (static_cast<int>(el.element_id) == 0) continue;
        const int n = el.incidences.GetSize();
        std::vector<double> x(n), y(n);
        std::set<std::pair<long, long>> corners;
        for (int k = 0; k < n; ++k) {
          const int ref = el.incidences(k + 1).get_ref_id();
          x[k] = node_coord(ref, 1), y[k] = node_coord(ref, 2);
          corners.insert({std::lround(x[k] * 1e6), std::lround(y[k] * 1e6)});
        }
        double a = 0.0;
        for (int k = 0; k < n; ++k) a += 0.5 * (x[k] * y[(k + 1) % n] - x[(k + 1) % n] * y[k]);
        EXPECT_GT(a, 0.0) << "element " << static_cast<int>(el.element_id);
        o.area += a;
        if (n == 3) ++o.triangles, o.cuts.insert(corners);
        if (n == 4) ++o.quads;
      }
    }
    return o;
  };
  const Outcome plain = mesh("");
  ASSERT_GT(plain.quads, 0);
  EXPECT_NEAR(plain.area, 8.0, 1e-9);
  const Outcome positive = mesh("DIAGONAL POSITIVE");
  const Outcome negative = mesh("DIAGONAL NEGATIVE");
  for (const Outcome* o : {&positive, &negative}) {
    EXPECT_EQ(o->quads, 0);
    EXPECT_EQ(o->triangles, plain.triangles + 2 * plain.quads);
    EXPECT_NEAR(o->area, 8.0, 1e-9);
  }
  EXPECT_NE(positive.cuts, negative.cuts) << "the two requests cut along different diagonals";
}

// A patch too narrow for one inside cell of its iso grid says so and is meshed by the
// front instead: its triangles cover the strip, none of them iso quadrilaterals.
TEST_F(VmeshIsoModelTest, PatchTooNarrowForTheIsoGridIsMeshedByTheFront) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"m\" TYPE \"ZKVmeshOutMaterial\"\n"
      "ELEMENT TYPE ID 1 NAME \"t\" TYPE \"ZKVmeshOutTria\"\n"
      "ELEMENT TYPE ID 2 NAME \"q\" TYPE \"ZKVmeshOutQuad\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1\n"
      "VMESH_GENERATE \"\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 8 0 0\nVERTEX 3 XYZ 8 0.3 0\nVERTEX 4 XYZ 0 0.3 0\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 3 4\nCURVE 4 VERTEX 4 1\n"
      "PATCH 7 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4 SIZE 1 ISO YES DIR 1 0 0 ELEMGROUP 1 2\n"
      "vmesh_end\n";
  fresh_model();
  vmesh_free_model();
  io.err.str(""), io.msg.str("");
  const zk_test::Raised r = run(text);
  ASSERT_EQ(r.number, -1) << r.text;
  const std::string shown = io.err.str() + io.msg.str();
  EXPECT_NE(shown.find("Default mesh size of patch 7 is too large to generate iso elements"), std::string::npos)
      << shown;
  ZKElementGroup& group = model->element_groups(1);
  double area = 0.0;
  int elements = 0;
  for (int i = 1; i <= group.elements.GetSize(); ++i) {
    ZKElement& el = group.elements(i);
    if (static_cast<int>(el.element_id) == 0) continue;
    ASSERT_EQ(el.incidences.GetSize(), 3);
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      const int ref = el.incidences(k + 1).get_ref_id();
      x[k] = node_coord(ref, 1), y[k] = node_coord(ref, 2);
    }
    const double a = 0.5 * ((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
    EXPECT_GT(a, 0.0);
    area += a, ++elements;
  }
  EXPECT_GT(elements, 8);
  EXPECT_NEAR(area, 2.4, 1e-9);
  int quads = 0;
  ZKElementGroup& q = model->element_groups(2);
  for (int i = 1; i <= q.elements.GetSize(); ++i) quads += static_cast<int>(q.elements(i).element_id) != 0 ? 1 : 0;
  EXPECT_EQ(quads, 0);
}

}  // namespace
