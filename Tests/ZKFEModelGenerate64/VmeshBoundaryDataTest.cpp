// Boundary position records and front state of a square and a quarter cylinder whose
// boundary curves are discretized by hand; interior curves and vertices, collapsed
// sides, sub-curve nodes, the patch set-up in its plane and the shell set-up on its
// background surface.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_shell.h"

#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "VmeshMesh2dFixture.h"
#include "VmeshRaised.h"

namespace vmesh_test {
namespace {

// Checks the preparation that comes before a surface, patch or shell is meshed: boundary nodes
// receive a position record with parameters, tangents and normal, and boundary edges receive their
// open sides. A test builds the geometry, puts nodes and edges on the curves, makes the owner
// current and runs the set-up function, which takes no argument and works on the current owner.
// The front count expected at a node is the sum of the open sides of the edges meeting there, so 2
// on a plain closed boundary. Mesh and current owner are global, so loops over cases start each
// round with a reset and new pools.
class BoundaryData : public Mesh2dTest {
 protected:
  // With m edges a side lists m - 1 nodes. The corner nodes belong to the vertices and are not in
  // the listing, so m = 1 leaves a side without listed nodes.
  void discretize_sides(vmesh_surface_rec* s, int m) {
    for (vmesh_curve_rec* c : s->curve) discretize(c, m);
  }
  // Listings count from 1, not 0. The pool holds untyped pointers, so the caller must pass a node
  // listing here and an edge listing to listed_edge; the cast cannot notice a mix-up.
  static vmesh_node_rec* listed(vmesh_pool_rec* listing, int i) {
    return static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(listing, i));
  }
  static vmesh_edge_rec* listed_edge(vmesh_pool_rec* listing, int i) {
    return static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(listing, i));
  }
  // The record's (u, v) lies at the node, with derivatives and a unit normal there.
  static void expect_record_at_node(const vmesh_surface_rec* s, const vmesh_node_rec* n, const char* what,
                                    double tolerance = 1e-12) {
    // A failed ASSERT leaves only this helper and the calling test goes on, so a caller that uses
    // the record afterwards has to check the pointer itself.
    ASSERT_NE(n->position, nullptr) << what;
    const vmesh_position_rec* r = n->position;
    double S[3], du[3], dv[3];
    // The surface is evaluated afresh at the record's parameters. Point, parameters and
    // derivatives therefore have to agree with each other, not just with stored copies.
    vmesh_get_surface_point(s, r->u, r->v, S);
    expect_vec(S, {n->point[0], n->point[1], n->point[2]}, tolerance, what);
    vmesh_get_surface_u_tangent(s, r->u, r->v, du);
    vmesh_get_surface_v_tangent(s, r->u, r->v, dv);
    expect_vec(r->du, {du[0], du[1], du[2]}, tolerance, what);
    expect_vec(r->dv, {dv[0], dv[1], dv[2]}, tolerance, what);
    EXPECT_EQ(r->flag, 0) << what;
    EXPECT_NEAR(r->n[0] * r->n[0] + r->n[1] * r->n[1] + r->n[2] * r->n[2], 1.0, 1e-12) << what;
    EXPECT_NEAR(r->n[0] * du[0] + r->n[1] * du[1] + r->n[2] * du[2], 0.0, 1e-12) << what;
  }
};

TEST_F(BoundaryData, SideNodesOfSquareAndCylinderGetTheirParametersAndOpenSides) {
  struct Case {
    const char* what;
    bool cylinder;
  };
  for (const Case& c : {Case{"square", false}, Case{"cylinder", true}}) {
    // Both shapes use surface id 1 and the same global mesh, so the first has to be gone before
    // the second is built.
    reset();
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    vmesh_surface_rec* s = c.cylinder ? make_current(cylinder(1, 2.0, 3.0)) : square();
    discretize_sides(s, 4);
    vmesh_build_data_surface();
    // The corners run along v first: vertex 1 is at (0, 1), not (1, 0). Side 0 is v = 0, side 1 is
    // u = 0, side 2 is v = 1 and side 3 is u = 1.
    static const double corner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
      const vmesh_node_rec* n = s->vertex[i]->node;
      expect_record_at_node(s, n, c.what);
      EXPECT_DOUBLE_EQ(n->position->u, corner[i][0]) << c.what << " corner " << i;
      EXPECT_DOUBLE_EQ(n->position->v, corner[i][1]) << c.what << " corner " << i;
      // A corner meets the last edge of one side and the first edge of another, each open on one
      // side.
      EXPECT_EQ(n->front_count, 2) << c.what << " corner " << i;
    }
    for (int k = 0; k < 4; ++k) {
      vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(s->curve[k]);
      // Four edges leave three nodes between the corners.
      ASSERT_EQ(nodes->count, 3);
      for (int i = 1; i <= 3; ++i) {
        const vmesh_node_rec* n = listed(nodes, i);
        expect_record_at_node(s, n, c.what);
        EXPECT_EQ(n->front_count, 2) << c.what << " side " << k;
        if (c.cylinder) {
          // The cylinder's axis is the z axis, so the unit normal is the node's x and y over its
          // radius, with no z part.
          const double R = std::hypot(n->point[0], n->point[1]);
          expect_vec(n->position->n, {n->point[0] / R, n->point[1] / R, 0.0}, 1e-12, "outward radial normal");
        } else {
          expect_vec(n->position->n, {0, 0, 1}, 1e-15, "square normal");
        }
      }
      vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(s->curve[k]);
      for (int i = 1; i <= edges->count; ++i) {
        const vmesh_edge_rec* e = listed_edge(edges, i);
        // Only the side of the edge that faces into the surface is open. The pair of element slots
        // is there but empty, since nothing has been meshed yet.
        EXPECT_EQ(e->open_sides, 1);
        ASSERT_NE(vmesh_edge_sides(e), nullptr);
        EXPECT_EQ(vmesh_edge_sides(e)->elem[0], nullptr);
        EXPECT_EQ(vmesh_edge_sides(e)->elem[1], nullptr);
      }
    }
  }
}

TEST_F(BoundaryData, ReversedSideMapsTheCurveParameterBackwards) {
  vmesh_surface_rec* s = square();
  // Without a side stored against the direction of u this test would prove nothing about the
  // reversal.
  ASSERT_EQ(s->reversed[2], 1);
  discretize(s->curve[2], 4);
  vmesh_build_data_surface();
  // The first node of curve 2 (from (2, 2) towards (0, 2)) at t = 0.25 sits at u = 0.75.
  const vmesh_node_rec* n = listed(vmesh_get_curve_node_listing(s->curve[2]), 1);
  EXPECT_DOUBLE_EQ(n->position->u, 0.75);
  EXPECT_DOUBLE_EQ(n->position->v, 1.0);
}

TEST_F(BoundaryData, PlanarSurfaceTakesItsStoredNormal) {
  vmesh_surface_rec* s = square();
  s->planar = 1;
  // The square's own tangents give +z, as the first test shows, so a normal computed from them
  // would fail here.
  s->plane_normal[2] = -1.0;  // whatever the surface stores wins
  vmesh_set_current_surface(s);
  discretize_sides(s, 2);
  vmesh_build_data_surface();
  // The tolerance is 0 because the stored normal has to arrive unchanged.
  expect_vec(s->vertex[2]->node->position->n, {0, 0, -1}, 0.0, "stored normal");
}

TEST_F(BoundaryData, CollapsedSidesShareTheirMidpoint) {
  vmesh_surface_rec* s = square();
  discretize_sides(s, 2);
  // Side 1 joins corners 0 and 1 at v = 0 and v = 1, so both corners get v = (0 + 1) / 2 = 0.5.
  // Only the flag is set; the geometry keeps its length, and the other two corners keep their
  // parameters.
  s->curve[1]->collapsed = 1;
  vmesh_build_data_surface();
  const double want[4][2] = {{0, 0.5}, {0, 0.5}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(s->vertex[i]->node->position->u, want[i][0]) << "corner " << i;
    EXPECT_DOUBLE_EQ(s->vertex[i]->node->position->v, want[i][1]) << "corner " << i;
  }
  EXPECT_EQ(listed_edge(vmesh_get_curve_edge_listing(s->curve[1]), 1)->open_sides, 0) << "collapsed: no front";
  // Sides 1 and 2 meet in corner 1. With both collapsed the build raises an error instead of
  // records.
  s->curve[2]->collapsed = 1;
  EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_build_data_surface(); }).number, 3864);
}

TEST_F(BoundaryData, InteriorCurvesAndVerticesOpenTheirSides) {
  struct Case {
    const char* what;
    bool inner_surface;  // an inner surface on the curve's first side
    bool mapped;
    int open;            // open sides of the curve's edges
  };
  for (const Case& c : {Case{"both sides", false, false, 2}, Case{"one side", true, false, 1},
                        Case{"mapped", false, true, 0}}) {
    reset();
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    vmesh_surface_rec* s = square();
    s->mapped = c.mapped ? 1 : 0;
    discretize_sides(s, 2);
    vmesh_vertex_rec *a = vertex({0.5, 0.5, 0}), *b = vertex({1.5, 0.5, 0}), *lone = vertex({1, 1.5, 0});
    vmesh_curve_rec* inner = line(a, b, 1);
    // The record holds the parameters of both ends on the square. The square is 2 wide, so (0.5,
    // 0.5) becomes (0.25, 0.25) and (1.5, 0.5) becomes (0.75, 0.25); the middle node then lies at
    // (0.5, 0.25).
    inner->parent_surface = new vmesh_parent_surface_rec{s, 0.25, 0.25, 0.75, 0.25};
    vmesh_add_item_to_head(&s->fixed_curves, inner);
    for (vmesh_vertex_rec* v : {a, b, lone}) {
      // A vertex fixed on a surface carries its own u and v, here its coordinates over the width
      // of 2.
      v->params = new double[2]{v->ctrl_point->x / 2, v->ctrl_point->y / 2};
      vmesh_add_item_to_head(&s->fixed_vertices, v);
      vertex_node(v);
    }
    discretize(inner, 2);
    if (c.inner_surface) {
      // The inner surface takes up one side of the curve, so just the other stays open. Its
      // remaining three sides are filled with lines away from the square, which only occupy the
      // slots.
      vmesh_surface_rec* hole = vmesh_create_surface(9);
      vmesh_insert_surface(hole);
      hole->curve[0] = inner;
      for (int k = 1; k < 4; ++k) hole->curve[k] = line(vertex({3, 3, 0}), vertex({4, 4, 0}), 1);
      vmesh_add_item_to_head(&s->fixed_surfaces, hole);
    }
    vmesh_build_data_surface();
    const vmesh_node_rec* mid = listed(vmesh_get_curve_node_listing(inner), 1);
    expect_record_at_node(s, mid, c.what);
    EXPECT_DOUBLE_EQ(mid->position->u, 0.5) << c.what;
    EXPECT_DOUBLE_EQ(mid->position->v, 0.25) << c.what;
    EXPECT_EQ(listed_edge(vmesh_get_curve_edge_listing(inner), 1)->open_sides, c.open) << c.what;
    // The middle node meets two edges of the curve and the end node one, hence the factor 2 here
    // and none for the end.
    EXPECT_EQ(mid->front_count, 2 * c.open) << c.what;
    EXPECT_EQ(a->node->front_count, c.open) << c.what;
    // A vertex without edges holds a marker value in front_count instead of a count, and
    // vmesh_get_front_count turns it into 0. Code that needs the number has to go through that
    // function.
    EXPECT_EQ(lone->node->front_count, c.mapped ? 0 : VMESH_ISOLATED_NODE) << c.what;
    EXPECT_EQ(vmesh_get_front_count(lone->node), 0) << c.what;
    expect_record_at_node(s, lone->node, c.what);
    if (c.mapped) {
      // On a mapped surface the boundary has no front either, so even the corners count 0.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(s->vertex[k]->node->front_count, 0) << "mapped corner " << k;
    }
  }
}

TEST_F(BoundaryData, InteriorCurveWithoutFixationStopsTheRun) {
  vmesh_surface_rec* s = square();
  discretize_sides(s, 1);
  vmesh_curve_rec* inner = line(vertex({0.5, 0.5, 0}), vertex({1.5, 0.5, 0}), 1);
  // The curve is listed as fixed but has no parent_surface record, so its nodes have no parameters
  // to start from.
  vmesh_add_item_to_head(&s->fixed_curves, inner);
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_build_data_surface(); });
  EXPECT_EQ(r.number, 3535);
  EXPECT_EQ(r.text, "Invalid fixation");
}

TEST_F(BoundaryData, NodeOfAParentCurveIsCarriedDownToTheSide) {
  vmesh_surface_rec* s = square();
  // Side 0 runs from (0, 0) to (2, 0): the second half of a parent from (-2, 0) to (2, 0).
  vmesh_curve_rec* side = s->curve[0];
  vmesh_curve_rec* parent = line(vertex({-2, 0, 0}), side->vertex2, 1);
  // The side covers the parent's parameters from 0.5 to 1.0.
  side->parent_curve = new vmesh_parent_curve_rec{parent, 0.5, 1.0};
  discretize_sides(s, 1);
  const double t = 0.75, P[3] = {1, 0, 0};
  // The node sits in the side's listing but belongs to the parent, so its t = 0.75 is a parameter
  // of the parent. On the side that is (0.75 - 0.5) / (1.0 - 0.5) = 0.5, and the point -2 + 0.75 *
  // 4 = 1 lies halfway along the side as well.
  vmesh_node_rec* n = vmesh_create_node(P, &t, VMESH_CURVE, parent, vmesh_get_curve_node_listing(side));
  vmesh_build_data_surface();
  EXPECT_DOUBLE_EQ(n->position->u, 0.5);
  EXPECT_DOUBLE_EQ(n->position->v, 0.0);
  // A node of an unrelated curve has no common parent.
  vmesh_curve_rec* stranger = line(vertex({5, 5, 0}), vertex({6, 6, 0}), 1);
  vmesh_create_node(P, &t, VMESH_CURVE, stranger, vmesh_get_curve_node_listing(side));
  EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_build_data_surface(); }).number, 3864);
}

// Side 0 is again the second half of a parent from (-2, 0) to (2, 0). A vertex fixed on
// the parent at t = 0.75 lies at (1, 0) on the side (in its list of vertices fixed above
// it), one fixed on the side itself at t = 0.25 at (0.5, 0): each node gets the side's
// parameter of its own point, u = 0.5 and u = 0.25.
TEST_F(BoundaryData, VerticesFixedOnTheSideOrItsParentTakeTheirPlaceOnTheSide) {
  vmesh_surface_rec* s = square();
  vmesh_curve_rec* side = s->curve[0];
  vmesh_curve_rec* parent = line(vertex({-2, 0, 0}), side->vertex2, 1);
  side->parent_curve = new vmesh_parent_curve_rec{parent, 0.5, 1.0};
  // The side starts at a vertex fixed on the parent, as a piece of a curve does.
  side->vertex1->curve = parent;
  side->vertex1->params = new double[1]{0.5};
  // One edge per side leaves the listings without nodes, so the two fixed vertices are the only
  // nodes between the corners.
  discretize_sides(s, 1);
  struct Case {
    const char* what;
    vmesh_curve_rec* on;
    double t, x;
    vmesh_list_rec** list;
  };
  // The list has to match the curve the vertex is fixed on: t = 0.75 counts along the parent, of
  // length 4, and t = 0.25 along the side, of length 2.
  const Case cases[] = {{"fixed on the parent", parent, 0.75, 1.0, &side->fixed_vertices_up},
                        {"fixed on the side", side, 0.25, 0.5, &side->fixed_vertices}};
  std::vector<vmesh_node_rec*> nodes;
  for (const Case& c : cases) {
    vmesh_vertex_rec* v = vertex({c.x, 0, 0});
    v->curve = c.on;
    v->params = new double[1]{c.t};
    const double P[3] = {c.x, 0, 0};
    // The node gets no parameter of its own, since a vertex keeps its parameter in params.
    v->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
    vmesh_add_item_to_head(c.list, v);
    nodes.push_back(v->node);
  }
  vmesh_build_data_surface();
  for (size_t k = 0; k < nodes.size(); ++k) {
    SCOPED_TRACE(cases[k].what);
    ASSERT_NE(nodes[k]->position, nullptr);
    // The side starts at x = 0 and is 2 long, so u is x / 2.
    EXPECT_NEAR(nodes[k]->position->u, cases[k].x / 2.0, 1e-12);
    EXPECT_NEAR(nodes[k]->position->v, 0.0, 1e-12);
    expect_record_at_node(s, nodes[k], cases[k].what);
  }
}

TEST_F(BoundaryData, FrontResetBeforeMasterSlaveMatching) {
  vmesh_surface_rec* s = square();
  discretize_sides(s, 2);
  vmesh_build_data_surface();
  vmesh_curve_rec* c = s->curve[0];
  vmesh_edge_rec* e = listed_edge(vmesh_get_curve_edge_listing(c), 1);
  // The same edge goes through the reset twice and only the discretized flag differs, so the flag
  // alone decides.
  vmesh_reset_curve_front_edges(c);
  EXPECT_EQ(e->open_sides, 1) << "not discretized: left alone";
  c->discretized = 1;
  vmesh_reset_curve_front_edges(c);
  EXPECT_EQ(e->open_sides, 0);
  // The reset drops the pair of element slots as well as the open side, so the pair is gone until
  // a later set-up attaches one again.
  EXPECT_EQ(vmesh_edge_sides(e), nullptr);
}

// Holds one patch with a single boundary line rather than a closed boundary, which keeps the
// expected counts small: the line's ends meet one edge each. The pointers a, b, inside, side and
// mid are null until patch() runs, and a new call replaces them.
class PatchData : public Mesh2dTest {
 protected:
  // The patch in z = 0 with axes (4, 0, 0) and (0, 2, 0) from (1, 1, 0); one boundary
  // line from (1, 1, z0) to (5, 1, z0) with a node in the middle and a vertex inside.
  vmesh_patch_rec* patch(double z0, int mapped) {
    vmesh_patch_rec* p = plane_patch(1);
    p->mapped = mapped;
    // The inside vertex stays at z = 0 whatever z0 is, so only the boundary line leaves the plane.
    a = vertex({1, 1, z0}), b = vertex({5, 1, z0}), inside = vertex({3, 2, 0});
    side = line(a, b, 1);
    vmesh_add_item_to_head(&p->curves_pos, side);
    vmesh_add_item_to_head(&p->vertices, a);
    vmesh_add_item_to_head(&p->vertices, b);
    vmesh_add_item_to_head(&p->fixed_vertices, inside);
    for (vmesh_vertex_rec* v : {a, b, inside}) {
      const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
      v->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
      // A size of 1 puts the flatness limit, half the size, at a distance of 0.5.
      v->node->size = 1.0f;
    }
    const double t = 0.5, P[3] = {3, 1, z0};
    // The parameter t = 0.5 is what later puts this node back on its curve, so it has to match the
    // point (3, 1, z0).
    mid = vmesh_create_node(P, &t, VMESH_CURVE, side, vmesh_get_curve_node_listing(side));
    mid->size = 1.0f;
    vmesh_create_edge(a->node, mid, VMESH_CURVE, side, vmesh_get_curve_edge_listing(side));
    vmesh_create_edge(mid, b->node, VMESH_CURVE, side, vmesh_get_curve_edge_listing(side));
    // The set-up functions take no argument and work on the patch made current here.
    vmesh_set_current_patch(p);
    return p;
  }
  vmesh_vertex_rec *a = nullptr, *b = nullptr, *inside = nullptr;
  vmesh_curve_rec* side = nullptr;
  vmesh_node_rec* mid = nullptr;
};

TEST_F(PatchData, BoundaryNodesGetPlaneParametersAndFrontCounts) {
  vmesh_patch_rec* p = patch(0.0, 0);
  p->planar = 1;
  vmesh_setup_patch_node_data();
  // From the origin (1, 1, 0) the node (3, 1, 0) is (3 - 1) / 4 = 0.5 along the first axis and 0
  // along the second. The inside vertex (3, 2, 0) gets v = (2 - 1) / 2 = 0.5.
  EXPECT_DOUBLE_EQ(mid->position->u, 0.5);
  EXPECT_DOUBLE_EQ(mid->position->v, 0.0);
  EXPECT_DOUBLE_EQ(inside->node->position->u, 0.5);
  EXPECT_DOUBLE_EQ(inside->node->position->v, 0.5);
  expect_vec(mid->position->du, {4, 0, 0}, 0.0, "first axis");
  expect_vec(mid->position->dv, {0, 2, 0}, 0.0, "second axis");
  EXPECT_EQ(mid->front_count, 2);
  // With no other line at this corner one open edge is left, so the count is 1 and not 2 as on a
  // closed boundary.
  EXPECT_EQ(a->node->front_count, 1);
  EXPECT_EQ(inside->node->front_count, VMESH_ISOLATED_NODE);
  EXPECT_EQ(vmesh_check_patch_boundary_flatness(p), 0);
}

TEST_F(PatchData, MappedPatchGetsSidePairsButNoCounts) {
  patch(0.0, 1);
  vmesh_setup_patch_node_data();
  const auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(vmesh_get_curve_edge_listing(side), 1));
  // Edges get their pair of element slots even though a mapped patch has no front; the inside
  // vertex is not marked as isolated either.
  EXPECT_NE(vmesh_edge_sides(e), nullptr);
  EXPECT_EQ(e->open_sides, 0);
  EXPECT_EQ(inside->node->front_count, 0);
}

TEST_F(PatchData, FlatnessAtHalfTheElementSize) {
  for (double z0 : {0.5, 0.6}) {
    reset();
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    vmesh_patch_rec* p = patch(z0, 0);
    // A distance of exactly half the size still counts as flat: 0.5 gives 0 and 0.6 gives 1.
    EXPECT_EQ(vmesh_check_patch_boundary_flatness(p), z0 > 0.5 ? 1 : 0) << "off by " << z0;
  }
}

TEST_F(PatchData, NonPlanarBoundaryIsPulledOntoThePlaneAndRecovered) {
  // 0.3 off the plane: within half the size, so no temporary octree.
  patch(0.3, 0);
  vmesh_setup_patch_node_data();
  EXPECT_DOUBLE_EQ(mid->point[2], 0.0);
  // After the move the node no longer shows where it came from; its parameters are those of its
  // projection along the normal, (3 - 1) / 4 = 0.5.
  EXPECT_DOUBLE_EQ(mid->position->u, 0.5) << "parameters from before the move";
  vmesh_recover_position_patch();
  // The way back depends on the node's owner: a curve node is placed on its curve again, a vertex
  // node at its vertex.
  EXPECT_NEAR(mid->point[2], 0.3, 1e-15) << "back on its curve";
  EXPECT_NEAR(a->node->point[2], 0.3, 1e-15) << "back at its vertex";
  // A node that belongs to neither a curve nor a vertex has no place to go back to, so recovering
  // it is an error.
  vmesh_node_rec* stray = vmesh_create_node(mid->point, nullptr, VMESH_SURFACE, nullptr, nullptr);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_recover_position_patch_node(stray); }).number, 3864);
}

// 0.6 off the plane, beyond half the size: the patch is meshed in a temporary octree,
// into which each boundary node carries the size the run's octree gave it (the largest of
// its own and its octant's corners, imposed where the node lands on the plane).
TEST_F(PatchData, TemporaryOctreeTakesTheRunSizesOfTheBoundaryNodes) {
  // The box from -2 to 6 holds the whole patch and has to be set before the octree is initialized
  // from it.
  for (int j = 0; j < 3; ++j) vmesh_model.model_box[j] = -2.0, vmesh_model.model_box[j + 3] = 6.0;
  vmesh_init_octree();
  // The destructor also runs when a failed ASSERT leaves the test early. A temporary octree still
  // in force is taken back first, so that the run's own octree is the one destroyed.
  struct OctreeGone {
    ~OctreeGone() {
      if (vmesh_octree.tmp_in_force != 0) vmesh_restore_octree();
      vmesh_destroy_octree();
    }
  } gone;
  const double fine[3] = {1, 1, 0.6};
  // The small size is imposed where vertex a will lie, so a starts in a refined part of the
  // octree.
  vmesh_impose_point_size_on_octree(fine, 0.2, 0.5, 0, 1);
  patch(0.6, 0);
  // The largest of the node's size and its octant's corners in the run's octree.
  auto carried = [](const vmesh_node_rec* n) {
    double value = n->size;
    for (int i = 0; i < 8; ++i) value = std::max(value, double(vmesh_get_octant_corner(n->octant, i)->value));
    return value;
  };
  // Both values have to be taken before the set-up, which changes the node sizes and puts the
  // temporary octree in place of the run's.
  const double at_a = carried(a->node), at_mid = carried(mid);
  vmesh_setup_patch_node_data();
  // The distance 0.6 is over the limit of 0.5 for size 1, while the 0.3 of the test before stays
  // under it.
  ASSERT_EQ(vmesh_octree.tmp_in_force, 1);
  EXPECT_DOUBLE_EQ(mid->point[2], 0.0);
  EXPECT_DOUBLE_EQ(mid->position->u, 0.5) << "parameters from before the move";
  // The carried size comes back times 0.85: a carried 1.0 would end as 0.85.
  EXPECT_NEAR(a->node->size, 0.85 * at_a, 1e-6);
  EXPECT_NEAR(mid->size, 0.85 * at_mid, 1e-6);
}

// Builds on BoundaryData for its node and record checks, with the cylinder as background surface.
// The pointers bg, h and inside are set by shell(), which has to run before expect_on_surface,
// since that compares against bg.
class ShellData : public BoundaryData {
 protected:
  // A shell over the whole quarter cylinder of radius 2 and height 3, its four sides
  // discretized into m edges, with a vertex fixed inside; current.
  vmesh_shell_rec* shell(int mapped, int m = 4) {
    bg = cylinder(1, 2.0, 3.0);
    h = vmesh_create_shell(1);
    vmesh_insert_shell(h);
    h->mapped = mapped;
    // The bounds (0, 0) to (1, 1) take in the whole parameter range of the cylinder.
    h->bg_surface = new vmesh_bg_surface_rec{bg, 0.0, 0.0, 1.0, 1.0};
    for (vmesh_curve_rec* c : bg->curve) {
      discretize(c, m);
      vmesh_add_item_to_head(&h->curves_pos, c);
    }
    for (vmesh_vertex_rec* v : bg->vertex) vmesh_add_item_to_head(&h->vertices, v);
    double P[3];
    // The vertex is placed from known parameters but is not given them, so the set-up has to find
    // (0.3, 0.6) again from the point alone.
    vmesh_get_surface_point(bg, 0.3, 0.6, P);
    inside = vertex({P[0], P[1], P[2]});
    vertex_node(inside);
    vmesh_add_item_to_head(&h->fixed_vertices, inside);
    // The listings for the shell's own nodes and edges are made by hand here; they hold pointers,
    // not the records themselves.
    h->node_listing = vmesh_create_pool(4, sizeof(void*));
    h->edge_listing = vmesh_create_pool(4, sizeof(void*));
    vmesh_set_current_shell(h);
    return h;
  }
  // The record of a node found on the surface (by closest point or a clip from its
  // neighbour, within 1e-7), and the cylinder's normal is radial.
  void expect_on_surface(const vmesh_node_rec* n, const char* what) {
    expect_record_at_node(bg, n, what, 1e-7);
    // The assertion in expect_record_at_node ends only that helper, so the pointer is checked
    // again before it is used.
    ASSERT_NE(n->position, nullptr) << what;
    const vmesh_position_rec* r = n->position;
    const double radial = std::hypot(n->point[0], n->point[1]);
    // The absolute value accepts a normal pointing inwards or outwards; only its radial direction
    // matters.
    EXPECT_NEAR(std::fabs(r->n[0] * n->point[0] + r->n[1] * n->point[1]) / radial, 1.0, 1e-7) << what;
  }
  vmesh_surface_rec* bg = nullptr;
  vmesh_shell_rec* h = nullptr;
  vmesh_vertex_rec* inside = nullptr;
};

TEST_F(ShellData, BoundaryNodesLieOnTheBackgroundSurfaceWithFrontCounts) {
  shell(0);
  vmesh_setup_shell_node_data();
  for (vmesh_vertex_rec* v : bg->vertex) {
    expect_on_surface(v->node, "corner");
    EXPECT_EQ(v->node->front_count, 2);
  }
  for (vmesh_curve_rec* c : bg->curve) {
    vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(c);
    ASSERT_EQ(nodes->count, 3);
    for (int i = 1; i <= nodes->count; ++i) {
      expect_on_surface(listed(nodes, i), "curve node");
      EXPECT_EQ(listed(nodes, i)->front_count, 2);
    }
    const vmesh_edge_rec* e = listed_edge(vmesh_get_curve_edge_listing(c), 2);
    EXPECT_NE(vmesh_edge_sides(e), nullptr);
    EXPECT_EQ(e->open_sides, 1);
  }
  expect_on_surface(inside->node, "inside vertex");
  // The tolerance is that of the search on the surface, 1e-7, instead of the 1e-12 used where
  // parameters come straight from a curve.
  EXPECT_NEAR(inside->node->position->u, 0.3, 1e-7);
  EXPECT_NEAR(inside->node->position->v, 0.6, 1e-7);
  EXPECT_EQ(inside->node->front_count, VMESH_ISOLATED_NODE);
}

TEST_F(ShellData, MappedShellGetsSidePairsButNoCounts) {
  shell(1);
  vmesh_setup_shell_node_data();
  const vmesh_edge_rec* e = listed_edge(vmesh_get_curve_edge_listing(bg->curve[0]), 1);
  // As with a mapped patch, the slots for the elements are attached but no side is opened, and
  // corners and inside vertex count 0.
  EXPECT_NE(vmesh_edge_sides(e), nullptr);
  EXPECT_EQ(e->open_sides, 0);
  EXPECT_EQ(inside->node->front_count, 0);
  EXPECT_EQ(bg->vertex[0]->node->front_count, 0);
}

TEST_F(ShellData, InteriorCurvesAreOpenOnBothSides) {
  shell(0);
  // The line runs parallel to the axis at radius 2, so it lies on the cylinder along its whole
  // length. A straight line across the curvature would leave the surface between its ends.
  vmesh_vertex_rec *a = vertex({2, 0, 1}), *b = vertex({2, 0, 2});
  vmesh_curve_rec* fixed = line(a, b, 1);
  discretize(fixed, 2);
  vmesh_add_item_to_head(&h->fixed_curves, fixed);
  vmesh_setup_shell_node_data();
  const vmesh_edge_rec* e = listed_edge(vmesh_get_curve_edge_listing(fixed), 1);
  EXPECT_EQ(e->open_sides, 2);
  expect_on_surface(listed(vmesh_get_curve_node_listing(fixed), 1), "interior curve node");
  // Two edges meet in the middle node and each is open on both sides, 2 * 2 = 4.
  EXPECT_EQ(listed(vmesh_get_curve_node_listing(fixed), 1)->front_count, 4);
}

// A node off the surface by more than the user epsilon (default 1e-5) stops the run
// with the message of its owner kind; within it the node is taken.
TEST_F(ShellData, NodesOffTheSurfaceStopTheRun) {
  struct Case {
    const char* what;
    bool curve_node;
    double off;
    int want;
  };
  // The first two offsets are twice the default epsilon of 1e-5 and the last is half of it, for
  // which no error, given as -1, is expected.
  const Case cases[] = {
      {"curve node 2e-5 off", true, 2e-5, 3552},
      {"vertex 2e-5 off", false, 2e-5, 3551},
      {"curve node 5e-6 off", true, 5e-6, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round moved a node off the surface, so each case starts from new geometry and a
    // new mesh.
    reset();
    vmesh_destroy_mesh();
    vmesh_create_mesh_pools(4);
    vmesh_model.error_marker_flag = 0;
    shell(0);
    vmesh_node_rec* n = c.curve_node ? listed(vmesh_get_curve_node_listing(bg->curve[1]), 2) : bg->vertex[2]->node;
    // Outwards along the radius.
    const double radial = std::hypot(n->point[0], n->point[1]);
    // The radius was taken before the move, so the node shifts by exactly the offset along the
    // unit radial direction and keeps its height.
    n->point[0] += c.off * n->point[0] / radial, n->point[1] += c.off * n->point[1] / radial;
    EXPECT_EQ(zk_test::vmesh_raised([] { vmesh_setup_shell_node_data(); }).number, c.want);
  }
}

TEST_F(ShellData, FrontResetBeforeMasterSlaveMatching) {
  shell(0);
  vmesh_edge_rec* e = edge(node(1, 1, 0, VMESH_SHELL), node(1, 2, 0, VMESH_SHELL));  // of the shell's own mesh
  // No meshing has run that could leave a front, so the open side is set by hand.
  e->open_sides = 1;
  vmesh_reset_shell_front_edges(h);
  EXPECT_EQ(e->open_sides, 1) << "not discretized: left alone";
  // As with the curve reset, only an owner marked as discretized has its front edges closed.
  h->discretized = 1;
  vmesh_reset_shell_front_edges(h);
  EXPECT_EQ(e->open_sides, 0);
  EXPECT_EQ(vmesh_edge_sides(e), nullptr);
}

}  // namespace
}  // namespace vmesh_test
