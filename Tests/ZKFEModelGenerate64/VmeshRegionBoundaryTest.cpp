// The starting front of a region from the triangles of a unit cube, entities fixed
// inside it and the iso-grid marks; the same cube as a shell.
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "VmeshMesh2dFixture.h"

namespace vmesh_test {
namespace {

// Sets up region 1 bounded by one surface, box, that carries the twelve triangles of a unit cube.
// vmesh_prepare_region_boundary turns these into the starting front: open sides on edges, front
// counts on nodes and an enclosed volume. The tests change which side the region is on and what is
// fixed inside.
class RegionBoundary : public Mesh2dTest {
 protected:
  void SetUp() override {
    Mesh2dTest::SetUp();
    region = vmesh_create_region(1);
    vmesh_register_entity(VMESH_REGION, region);
    box = vmesh_create_surface(5);
    vmesh_insert_surface(box);
    // Faces made from here on belong to box. Its face listing then holds the whole cube, which the
    // shell tests below borrow.
    make_current(box);
    corner_vertex = vertex({0, 0, 0});
    for (int k = 0; k < 8; ++k) {
      // The bits of k are the coordinates: c[5] is (1, 0, 1).
      const double x = k & 1, y = (k >> 1) & 1, z = (k >> 2) & 1;
      if (k == 0) {
        const double p[3] = {0, 0, 0};
        // Corner 0 alone is the node of a vertex, which lets the iso test see a mark arrive at a
        // vertex entity.
        c[k] = corner_vertex->node = vmesh_create_node(p, nullptr, VMESH_VERTEX, corner_vertex, nullptr);
      } else {
        c[k] = node(x, y, z);
      }
    }
    // Quads counter-clockwise seen from outside, two triangles each.
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    // Each quad is cut from its first to its third corner. This gives 12 triangles and 18 edges,
    // of which 6 are diagonals, and each edge lies on two triangles.
    for (const auto& q : quads) {
      face(c[q[0]], c[q[1]], c[q[2]]);
      face(c[q[0]], c[q[2]], c[q[3]]);
    }
    vmesh_add_item_to_head(&region->boundary_surfaces, box);
  }
  vmesh_region_rec* region = nullptr;
  vmesh_surface_rec* box = nullptr;
  vmesh_vertex_rec* corner_vertex = nullptr;
  vmesh_node_rec* c[8];
};

// The triangles face outwards. With the region as first_region the volume comes out as -1, with
// the region on the other side as +1.
TEST_F(RegionBoundary, CubeVolumeFollowsTheSideOfTheRegion) {
  for (int first_side : {1, 0}) {
    vmesh_get_mesh_entity(box)->first_region = first_side ? region : nullptr;
    // The counters are zeroed so that both passes start alike; the expected 2 and 36 are the
    // result of a single call.
    for (vmesh_node_rec* n : c) n->front_count = 0;
    for (int i = 1; i <= vmesh_current.edges->count; ++i)
      static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(vmesh_current.edges, i))->open_sides = 0;
    vmesh_prepare_region_boundary(region);
    EXPECT_NEAR(region->volume, first_side ? -1.0 : 1.0, 1e-6);
    EXPECT_NEAR(vmesh_region_boundary.volume, first_side ? -1.0 : 1.0, 1e-15);
    for (int i = 1; i <= vmesh_current.edges->count; ++i)
      EXPECT_EQ(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(vmesh_current.edges, i))->open_sides, 2);
    // A corner node gets one count per triangle at it: 3, 4, 5 or 6 by the diagonals.
    int total = 0;
    // Three diagonals meet at corners 0 and 7, so six triangles do, and one diagonal ends at each
    // of the other six corners, giving four triangles: 2 * 6 + 6 * 4 = 36, which is 12 triangles
    // times 3 corners.
    for (vmesh_node_rec* n : c) total += n->front_count;
    EXPECT_EQ(total, 36);
  }
}

// An entity fixed inside has the region on both sides, so its triangle enters the front twice,
// once facing each way. The two contributions to the volume cancel and it stays at -1.
TEST_F(RegionBoundary, FixedEntitiesAreOpenOnBothSidesAndAddNoVolume) {
  vmesh_get_mesh_entity(box)->first_region = region;
  // A triangle of another surface fixed inside.
  vmesh_surface_rec* inner = vmesh_create_surface(6);
  vmesh_insert_surface(inner);
  // Without this the new triangle would join box and count as part of the boundary.
  make_current(inner);
  vmesh_node_rec *a = node(0.2, 0.2, 0.5), *b = node(0.8, 0.2, 0.5), *d = node(0.5, 0.8, 0.5);
  face(a, b, d);
  vmesh_add_item_to_head(&region->fixed_surfaces, inner);
  // A lone vertex fixed in the region.
  vmesh_vertex_rec* lone = vertex({0.5, 0.5, 0.2});
  const double p[3] = {0.5, 0.5, 0.2};
  lone->node = vmesh_create_node(p, nullptr, VMESH_VERTEX, lone, nullptr);
  vmesh_add_item_to_head(&region->fixed_vertices, lone);
  vmesh_prepare_region_boundary(region);
  EXPECT_NEAR(vmesh_region_boundary.volume, -1.0, 1e-15);
  // One triangle at this node, counted once per side.
  EXPECT_EQ(a->front_count, 2);
  EXPECT_EQ(vmesh_find_edge(a, b)->open_sides, 2);
  // A vertex without any triangle has no front to count, so its node gets the special value
  // instead.
  EXPECT_EQ(lone->node->front_count, VMESH_ISOLATED_NODE);
}

// A region with iso set marks the entities it meets by making their ids negative, and the largest
// size is kept as a squared length.
TEST_F(RegionBoundary, IsoRequestMarksBoundaryEntitiesAndFindsTheLargestSize) {
  vmesh_get_mesh_entity(box)->first_region = region;
  region->iso = 1;
  vmesh_prepare_region_boundary(region);
  EXPECT_LT(corner_vertex->id, 0);
  // Each triangle has squared sides 1, 1 and 2, so the mean is 4 / 3.
  EXPECT_NEAR(vmesh_region_boundary.largest, 4.0 / 3.0, 1e-15) << "mean squared side of a cube triangle";
  // A fixed curve with an edge of length 3 sets the size and is marked.
  corner_vertex->id = -corner_vertex->id;
  vmesh_curve_rec* fixed = line(vertex({-1, 0.5, 0.5}), vertex({2, 0.5, 0.5}), 1);
  const double p0[3] = {-1, 0.5, 0.5}, p1[3] = {2, 0.5, 0.5};
  vmesh_node_rec* n0 = vmesh_create_node(p0, nullptr, VMESH_VERTEX, fixed->vertex1, nullptr);
  vmesh_node_rec* n1 = vmesh_create_node(p1, nullptr, VMESH_VERTEX, fixed->vertex2, nullptr);
  fixed->vertex1->node = n0, fixed->vertex2->node = n1;
  // The edge goes into the listing of the curve, which is where a fixed curve's edges are found;
  // no triangle touches it.
  vmesh_edge_rec* e = vmesh_create_edge(n0, n1, VMESH_CURVE, fixed, vmesh_get_curve_edge_listing(fixed));
  vmesh_add_item_to_head(&region->fixed_curves, fixed);
  vmesh_prepare_region_boundary(region);
  // The edge from x = -1 to x = 2 has length 3, squared 9, which exceeds the 4 / 3 of the
  // triangles.
  EXPECT_DOUBLE_EQ(vmesh_region_boundary.largest, 9.0);
  EXPECT_LT(fixed->id, 0);
  EXPECT_EQ(e->open_sides, VMESH_ISOLATED_NODE);
  EXPECT_EQ(n0->front_count, VMESH_ISOLATED_NODE);
  EXPECT_LT(fixed->vertex1->id, 0);
  // The marks stay after the call, so the test restores the positive ids itself.
  fixed->id = -fixed->id, fixed->vertex1->id = -fixed->vertex1->id, fixed->vertex2->id = -fixed->vertex2->id;
  corner_vertex->id = -corner_vertex->id;
}

}  // namespace
}  // namespace vmesh_test

namespace vmesh_test {
namespace {

// Setting the mark goes from the region to its surfaces, then to their curves, corners and the
// vertices fixed on the curves, and to vertices fixed in the region. A value of 0 follows the same
// path to clear it.
TEST_F(RegionBoundary, BoundaryMarksReachTheCurvesAndVerticesOfTheBoundary) {
  vmesh_surface_rec* side = bilinear(2, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1);
  vmesh_add_item_to_head(&region->boundary_surfaces, side);
  vmesh_vertex_rec* on_curve = vertex({0.5, 0, 0});
  vmesh_add_item_to_head(&side->curve[0]->fixed_vertices, on_curve);
  vmesh_vertex_rec* other = vertex({0.5, 0.2, 0});
  vmesh_add_item_to_head(&side->curve[0]->fixed_vertices_other, other);
  vmesh_vertex_rec* inside = vertex({0.5, 0.5, 0.5});
  vmesh_add_item_to_head(&region->fixed_vertices, inside);
  auto marked = [](const void* e) { return vmesh_get_mesh_entity(e)->boundary_mark; };
  vmesh_mark_region_boundary(region, 1);
  EXPECT_EQ(marked(side), 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(marked(side->curve[k]), 1) << "side " << k;
    EXPECT_EQ(marked(side->vertex[k]), 1) << "corner " << k;
  }
  EXPECT_EQ(marked(on_curve), 1);
  EXPECT_EQ(marked(other), 0) << "the up-and-down list is not marked";
  EXPECT_EQ(marked(inside), 1);
  vmesh_mark_region_boundary(region, 0);
  EXPECT_EQ(marked(side->curve[2]), 0);
  EXPECT_EQ(marked(inside), 0);
  // A surface with the further flag marks only itself.
  side->smoothness_exempt = 1;
  vmesh_mark_region_boundary(region, 1);
  EXPECT_EQ(marked(side), 1);
  EXPECT_EQ(marked(side->curve[0]), 0);
}

}  // namespace
}  // namespace vmesh_test

namespace vmesh_test {
namespace {

// The cube's triangles as the mesh of a shell bounding the region, or fixed in it.
class ShellRegionBoundary : public RegionBoundary {
 protected:
  void SetUp() override {
    RegionBoundary::SetUp();
    shell = vmesh_create_shell(3);
    shell->face_listing = box->face_listing;
    region->boundary_surfaces = vmesh_destroy_list(region->boundary_surfaces);
  }
  void TearDown() override {
    // The lists refer to the shell, so they are emptied before it is deleted.
    region->boundary_shells = vmesh_destroy_list(region->boundary_shells);
    region->fixed_shells = vmesh_destroy_list(region->fixed_shells);
    // Detached first, so that destroying the shell does not touch a listing that box still uses.
    shell->face_listing = nullptr;  // the box's
    vmesh_destroy_shell(shell);
    delete shell;
    RegionBoundary::TearDown();
  }
  void clear_counts() {
    for (vmesh_node_rec* n : c) n->front_count = 0;
    for (int i = 1; i <= vmesh_current.edges->count; ++i)
      static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(vmesh_current.edges, i))->open_sides = 0;
  }
  vmesh_shell_rec* shell = nullptr;
};

// The edge from c[0] to c[1] lies on two triangles. On the boundary each opens one side, giving 2;
// fixed inside each opens both, giving 4, and the volume cancels to 0 although first_region is
// set.
TEST_F(ShellRegionBoundary, ShellsCountLikeSurfacesOnTheBoundaryAndInside) {
  struct Case {
    const char* what;
    bool fixed, first_side;
    double volume;
    int open;
  };
  const Case cases[] = {
      {"boundary, region on the first side", false, true, -1.0, 2},
      {"boundary, region on the second side", false, false, 1.0, 2},
      {"fixed inside", true, true, 0.0, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    clear_counts();
    region->boundary_shells = vmesh_destroy_list(region->boundary_shells);
    region->fixed_shells = vmesh_destroy_list(region->fixed_shells);
    vmesh_add_item_to_head(k.fixed ? &region->fixed_shells : &region->boundary_shells, shell);
    vmesh_get_mesh_entity(shell)->first_region = k.first_side ? region : nullptr;
    vmesh_prepare_region_boundary(region);
    EXPECT_NEAR(vmesh_region_boundary.volume, k.volume, 1e-15);
    EXPECT_EQ(vmesh_find_edge(c[0], c[1])->open_sides, k.open);
  }
  // A virtual shell fixed inside takes no part.
  clear_counts();
  // The shell is still in fixed_shells from the last case, so the zero below is due to this flag.
  shell->is_virtual = 1;
  vmesh_prepare_region_boundary(region);
  EXPECT_EQ(vmesh_find_edge(c[0], c[1])->open_sides, 0);
}

// For a shell the mark reaches the curves of its outline with their end vertices, and also the
// curves and vertices fixed in its interior.
TEST_F(ShellRegionBoundary, BoundaryMarksReachTheShellsCurvesAndInteriorVertices) {
  vmesh_curve_rec* side = line(vertex({0, 0, 0}), vertex({1, 0, 0}), 1);
  vmesh_curve_rec* inner = line(vertex({0.2, 0.5, 0}), vertex({0.8, 0.5, 0}), 1);
  vmesh_vertex_rec* lone = vertex({0.5, 0.2, 0});
  vmesh_add_item_to_head(&shell->curves_neg, side);
  vmesh_add_item_to_head(&shell->fixed_curves, inner);
  vmesh_add_item_to_head(&shell->fixed_vertices, lone);
  vmesh_add_item_to_head(&region->boundary_shells, shell);
  auto marked = [](const void* e) { return vmesh_get_mesh_entity(e)->boundary_mark; };
  vmesh_mark_region_boundary(region, 1);
  // The items have different pointer types, and the braced list needs a single one, hence the
  // casts.
  for (const void* e : {static_cast<const void*>(shell), static_cast<const void*>(side),
                        static_cast<const void*>(side->vertex1), static_cast<const void*>(inner),
                        static_cast<const void*>(lone)})
    EXPECT_EQ(marked(e), 1);
  vmesh_mark_region_boundary(region, 0);
  EXPECT_EQ(marked(shell), 0);
  EXPECT_EQ(marked(inner), 0);
}

}  // namespace
}  // namespace vmesh_test
