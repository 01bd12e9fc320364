// Vertex parameters within the physical hierarchy and the propagation of fixed vertices
// through the fixing trees of curves.
#include <gtest/gtest.h>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

// Curve P from a to b; curve C fixed to P on [0.2, 0.6] between c1 (on P at 0.2) and c2
// (on P at 0.6).
class VmeshVertexTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry and the model are global, so they are rebuilt for each test and dropped again
    // afterwards.
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    const int32_t zeros[VMESH_KIND_COUNT] = {};
    vmesh_allocate_registry(10, zeros);
    a = vertex(1), b = vertex(2), c1 = vertex(3), c2 = vertex(4);
    P = curve(1, a, b);
    C = curve(2, c1, c2);
    // The link between the curves is stored twice: the child holds its range on P, and P lists the
    // child. Searches up the tree need the first, propagation downwards needs the second.
    C->parent_curve = new vmesh_parent_curve_rec{P, 0.2, 0.6};
    vmesh_add_item_to_head(&P->subcurves, C);
    fix(c1, P, 0.2);
    fix(c2, P, 0.6);
  }
  void TearDown() override {
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
  }
  static vmesh_vertex_rec* vertex(int id) {
    vmesh_vertex_rec* v = vmesh_create_vertex(id);
    vmesh_register_entity(VMESH_VERTEX, v);
    return v;
  }
  static vmesh_curve_rec* curve(int id, vmesh_vertex_rec* from, vmesh_vertex_rec* to) {
    vmesh_curve_rec* c = vmesh_create_curve(id);
    c->vertex1 = from, c->vertex2 = to;
    vmesh_insert_curve(c);
    return c;
  }
  // This sets the links between vertex and curve but does no propagation. Tests that need the
  // vertex recorded on other curves call for that themselves.
  static void fix(vmesh_vertex_rec* v, vmesh_curve_rec* c, double t) {
    v->curve = c;
    v->params = new double[1]{t};
    vmesh_add_item_to_head(&c->fixed_vertices, v);
  }
  vmesh_vertex_rec *a = nullptr, *b = nullptr, *c1 = nullptr, *c2 = nullptr;
  vmesh_curve_rec *P = nullptr, *C = nullptr;
};

TEST_F(VmeshVertexTreeTest, PhysicalSearchStopsAtVirtualStepsAndTellsBothEnds) {
  vmesh_vertex_rec* on_c = vertex(5);
  fix(on_c, C, 0.5);
  double t = 0.0;
  ASSERT_EQ(vmesh_search_curve_vertex_t_physical(P, on_c, &t, 1), 1);
  // 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
  EXPECT_NEAR(t, 0.4, 1e-15);
  C->is_virtual = 1;
  EXPECT_EQ(vmesh_search_curve_vertex_t_physical(P, on_c, &t, 1), 0) << "a virtual curve's fixing is not followed up";
  ASSERT_EQ(vmesh_search_curve_vertex_t(P, on_c, &t), 1);
  EXPECT_NEAR(t, 0.4, 1e-15) << "the plain search follows it";
  vmesh_curve_rec* closed = curve(3, a, a);
  EXPECT_EQ(vmesh_search_curve_vertex_t(closed, a, &t), 0);
  ASSERT_EQ(vmesh_search_curve_vertex_t_physical(closed, a, &t, 1), 1);
  // On a closed curve a is both start and end. The physical search still succeeds and marks the
  // ambiguity with -0.5, outside the range 0 to 1, so callers must check for it before using t as
  // a parameter.
  EXPECT_EQ(t, -0.5);
  vmesh_vertex_rec* ghost = vertex(6);
  ghost->is_virtual = 1;
  ghost->parent = b;
  ASSERT_EQ(vmesh_search_curve_vertex_t(P, ghost, &t), 1);
  EXPECT_EQ(vmesh_search_curve_vertex_t_physical(P, ghost, &t, 1), 0) << "b lies above the virtual step";
}

TEST_F(VmeshVertexTreeTest, ParametersThroughPhysicalParentsAndParentCurves) {
  vmesh_vertex_rec* v = vertex(5);
  fix(v, P, 0.4);
  // The mapping runs the other way here, from P down to its child: (0.4 - 0.2) / (0.6 - 0.2) =
  // 0.5.
  EXPECT_NEAR(vmesh_get_curve_vertex_fix_up_down_t(C, v), 0.5, 1e-15);
  EXPECT_NEAR(vmesh_get_curve_vertex_fix_up_t(C, v), 0.5, 1e-15);
  // The twin has no curve of its own. It is found on P because v, fixed there at 0.4, has the same
  // parent.
  vmesh_vertex_rec* above = vertex(6);
  v->parent = above;
  vmesh_vertex_rec* twin = vertex(7);
  twin->parent = above;
  double t = 0.0;
  ASSERT_EQ(vmesh_find_curve_vertex_t(P, twin, &t), 1) << "shares the physical parent of a fixed vertex";
  EXPECT_EQ(t, 0.4);
  ASSERT_EQ(vmesh_find_curve_vertex_t(C, c2, &t), 1);
  EXPECT_EQ(t, 1.0);
  EXPECT_EQ(vmesh_find_curve_vertex_t(C, vertex(8), &t), 0);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_curve_vertex_fix_up_t(C, vertex(9)); }).number, 3864);
}

TEST_F(VmeshVertexTreeTest, PropagationRecordsVerticesOnTheTree) {
  vmesh_vertex_rec* down = vertex(5);
  fix(down, P, 0.4);
  // 0.4 lies within the range 0.2 to 0.6 of C, so C records the vertex. The one at 0.8 below lies
  // outside, and the count stays at 1.
  vmesh_propagate_vertex_up_down(down, P);
  ASSERT_NE(C->fixed_vertices_up, nullptr);
  EXPECT_EQ(C->fixed_vertices_up->item, down) << "lies on the child's range";
  vmesh_vertex_rec* outside = vertex(6);
  fix(outside, P, 0.8);
  vmesh_propagate_vertex_up_down(outside, P);
  EXPECT_EQ(vmesh_count_list_items(C->fixed_vertices_up), 1);
  vmesh_vertex_rec* up = vertex(7);
  fix(up, C, 0.5);
  vmesh_propagate_vertex_up_down(up, C);
  ASSERT_NE(P->fixed_vertices_down, nullptr);
  EXPECT_EQ(P->fixed_vertices_down->item, up) << "the parent learns of a vertex below";
  EXPECT_EQ(P->mark, 0) << "the marks are cleared";
}

TEST_F(VmeshVertexTreeTest, AVertexOnACurveEndIsAnError) {
  vmesh_vertex_rec* v = vertex(5);
  // The offset of 1e-12 is within the tolerance, so the vertex counts as lying on c1, the end of C
  // at 0.2.
  fix(v, P, 0.2 + 1e-12);
  const auto r = vmesh_raised([&] { vmesh_propagate_vertex_up_down(v, P); });
  EXPECT_EQ(r.number, 3471);
  EXPECT_NE(r.text.find("Vertex 5 on curve 1 is coinciding with vertex 3"), std::string::npos) << r.text;
}

TEST_F(VmeshVertexTreeTest, ANewlyFixedCurveTakesTheVerticesOnItsRange) {
  vmesh_vertex_rec* in = vertex(5);
  fix(in, P, 0.3);
  vmesh_vertex_rec* out = vertex(6);
  fix(out, P, 0.7);
  // Of the vertices on P, 0.3 is in the range of C and 0.7 is not. c1 and c2 sit exactly on its
  // limits and are not taken either, since they are the curve's own ends.
  vmesh_update_curve_vertex_fix_up(C);
  ASSERT_EQ(vmesh_count_list_items(C->fixed_vertices_up), 1);
  EXPECT_EQ(C->fixed_vertices_up->item, in);
}

}  // namespace
