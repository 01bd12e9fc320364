// A vertex's and a curve's (u, v) on a surface: by fixing relations, within the physical
// hierarchy (walks stop at a step from a virtual entity to a physical parent, a vertex at
// two corners answers -0.5) and by common physical parents only.
#include <gtest/gtest.h>

#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshModelFixture.h"
#include "VmeshRaised.h"

namespace {

using zk_test::vmesh_raised;

// Corners c[0..3] at (0, 0), (0, 1), (1, 1), (1, 0); side i runs from corner i to i + 1
// for sides 1 and 2 and from corner 0 to 3 (side 0), corner 3 to 2 (side 3), unreversed.
class VmeshSurfaceVertexUvTest : public zk_test::VmeshModelTest {
 protected:
  void SetUp() override {
    VmeshModelTest::SetUp();
    for (int k = 0; k < 4; ++k) c[k] = vertex(k + 1);
    s.id = 1;
    s.curve[0] = curve(1, c[0], c[3]);
    s.curve[1] = curve(2, c[0], c[1]);
    s.curve[2] = curve(3, c[1], c[2]);
    s.curve[3] = curve(4, c[3], c[2]);
    for (int k = 0; k < 4; ++k) s.vertex[k] = c[k];
  }
  void TearDown() override {
    // The surface is local to the test: nothing the registry frees may refer to it.
    for (vmesh_vertex_rec* x : local) {
      x->surface = nullptr;
      delete[] x->params;
      x->params = nullptr;
    }
    s.fixed_vertices = vmesh_destroy_list(s.fixed_vertices);
    s.fixed_curves = vmesh_destroy_list(s.fixed_curves);
    VmeshModelTest::TearDown();
  }
  static vmesh_vertex_rec* child_of(vmesh_vertex_rec* parent, int id, int is_virtual) {
    vmesh_vertex_rec* v = vertex(id);
    v->parent = parent;
    v->is_virtual = is_virtual;
    return v;
  }
  vmesh_vertex_rec* on_surface(int id, double u, double v) {
    vmesh_vertex_rec* x = vertex(id);
    x->surface = &s;
    x->params = new double[2]{u, v};
    vmesh_add_item_to_head(&s.fixed_vertices, x);
    local.push_back(x);
    return x;
  }
  vmesh_surface_rec s;
  std::vector<vmesh_vertex_rec*> local;
  vmesh_vertex_rec* c[4] = {};
};

TEST_F(VmeshSurfaceVertexUvTest, VirtualStepsInTheVertexChainAreNotFollowed) {
  vmesh_vertex_rec* inner = on_surface(5, 0.5, 0.25);
  struct Case {
    const char* what;
    vmesh_vertex_rec* v;
    int plain, physical;
  };
  vmesh_vertex_rec* through_virtual = child_of(child_of(inner, 6, 1), 7, 0);
  vmesh_vertex_rec* through_physical = child_of(child_of(inner, 8, 0), 9, 0);
  vmesh_vertex_rec* corner_through_virtual = child_of(child_of(c[2], 10, 1), 11, 0);
  const Case cases[] = {{"inner vertex itself", inner, 1, 1},
                        {"above a virtual vertex", through_virtual, 1, 0},
                        {"above physical vertices", through_physical, 1, 1},
                        {"corner above a virtual vertex", corner_through_virtual, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    double uv[2] = {-9, -9};
    EXPECT_EQ(vmesh_get_surface_vertex_uv(&s, k.v, uv), k.plain);
    EXPECT_EQ(vmesh_get_surface_vertex_uv_physical(&s, k.v, uv, 1), k.physical);
  }
  double uv[2] = {};
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical(&s, through_physical, uv, 1), 1);
  EXPECT_EQ(uv[0], 0.5);
  EXPECT_EQ(uv[1], 0.25);
  ASSERT_EQ(vmesh_get_surface_vertex_uv(&s, corner_through_virtual, uv), 1);
  EXPECT_EQ(uv[0], 1.0) << "the corner by its common root";
  EXPECT_EQ(uv[1], 1.0);
}

// Side 1 (u = 0) collapsed: corners 0 and 1 are one vertex.
TEST_F(VmeshSurfaceVertexUvTest, AVertexAtTwoCornersIsAmbiguousAlongTheCollapsedSide) {
  s.vertex[1] = c[0];
  s.curve[1]->vertex2 = c[0];
  s.curve[1]->collapsed = 1;
  s.curve[2]->vertex1 = c[0];
  double uv[2] = {};
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical_parent(&s, c[0], uv), 1);
  EXPECT_EQ(uv[0], 0.0);
  EXPECT_EQ(uv[1], -0.5);
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical(&s, c[0], uv, 1), 1);
  EXPECT_EQ(uv[0], 0.0);
  EXPECT_EQ(uv[1], -0.5) << "the collapsed side finds both ends";
  s.reversed[1] = 1;
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical(&s, c[0], uv, 1), 1);
  EXPECT_EQ(uv[1], -0.5) << "a reversed side keeps the ambiguity";
  // The plain search cannot tell the collapsed side's ends apart and takes side 0.
  ASSERT_EQ(vmesh_get_surface_vertex_uv(&s, c[0], uv), 1);
  EXPECT_EQ(uv[0], 0.0);
  EXPECT_EQ(uv[1], 0.0);
  // A vertex below the shared corner, through a physical step, is ambiguous too; the
  // opposite corner is not.
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical_parent(&s, child_of(c[0], 5, 0), uv), 1);
  EXPECT_EQ(uv[1], -0.5);
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical_parent(&s, c[2], uv), 1);
  EXPECT_EQ(uv[0], 1.0);
  EXPECT_EQ(uv[1], 1.0);
  // Three corners sharing one physical parent cannot be told apart at all.
  s.vertex[2] = c[0];
  EXPECT_EQ(vmesh_raised([&] {
              double out[2];
              vmesh_get_surface_vertex_uv_physical_parent(&s, c[0], out);
            }).number,
            3864);
}

// A curve R fixed to the surface along u = 0.2 from v = 0.1 to 0.9; curve D fixed to R on
// [0.5, 1]; a vertex on D at 0.5 lies on R at 0.75, so at (0.2, 0.7).
TEST_F(VmeshSurfaceVertexUvTest, VerticesOnCurvesFixedToTheSurface) {
  vmesh_vertex_rec *r1 = on_surface(5, 0.2, 0.1), *r2 = on_surface(6, 0.2, 0.9);
  vmesh_curve_rec* R = curve(5, r1, r2);
  R->parent_surface = new vmesh_parent_surface_rec{&s, 0.2, 0.1, 0.2, 0.9};
  vmesh_add_item_to_head(&s.fixed_curves, R);
  vmesh_vertex_rec* d1 = vertex(7);
  fix(d1, R, 0.5);
  vmesh_curve_rec* D = curve(6, d1, r2);
  D->parent_curve = new vmesh_parent_curve_rec{R, 0.5, 1.0};
  vmesh_add_item_to_head(&R->subcurves, D);
  vmesh_vertex_rec* on_d = vertex(8);
  fix(on_d, D, 0.5);
  double uv[2] = {};
  ASSERT_EQ(vmesh_get_surface_vertex_uv(&s, on_d, uv), 1);
  EXPECT_NEAR(uv[0], 0.2, 1e-15);
  EXPECT_NEAR(uv[1], 0.7, 1e-15);
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical(&s, on_d, uv, 1), 1);
  EXPECT_NEAR(uv[1], 0.7, 1e-15);
  // By physical parents: the vertex is found on R's list.
  vmesh_add_item_to_head(&R->fixed_vertices, on_d);
  on_d->curve = R, on_d->params[0] = 0.75;
  ASSERT_EQ(vmesh_get_surface_vertex_uv_physical_parent(&s, on_d, uv), 1);
  EXPECT_NEAR(uv[0], 0.2, 1e-15);
  EXPECT_NEAR(uv[1], 0.7, 1e-15);
  // A virtual root curve counts on a physical surface only in the plain search.
  on_d->curve = D, on_d->params[0] = 0.5;
  R->is_virtual = 1;
  EXPECT_EQ(vmesh_get_surface_vertex_uv(&s, on_d, uv), 1);
  EXPECT_EQ(vmesh_get_surface_vertex_uv_physical(&s, on_d, uv, 1), 0);
  s.is_virtual = 1;
  EXPECT_EQ(vmesh_get_surface_vertex_uv_physical(&s, on_d, uv, 1), 1);
}

// Side 0's curve B, with a curve C fixed to it on [0.25, 0.5] (its ends on B), and a
// curve E fixed to C over all of it.
TEST_F(VmeshSurfaceVertexUvTest, CurvesOnTheSurfaceThroughVirtualParents) {
  vmesh_curve_rec* B = s.curve[0];
  vmesh_vertex_rec *p = vertex(5), *q = vertex(6);
  fix(p, B, 0.25);
  fix(q, B, 0.5);
  vmesh_curve_rec* C = curve(5, p, q);
  C->parent_curve = new vmesh_parent_curve_rec{B, 0.25, 0.5};
  vmesh_add_item_to_head(&B->subcurves, C);
  vmesh_curve_rec* E = curve(6, p, q);
  E->parent_curve = new vmesh_parent_curve_rec{C, 0.0, 1.0};
  vmesh_add_item_to_head(&C->subcurves, E);
  double uv[4] = {};
  ASSERT_EQ(vmesh_get_surface_curve_uv_physical(&s, E, uv), 1);
  EXPECT_EQ(uv[0], 0.25);
  EXPECT_EQ(uv[1], 0.0);
  EXPECT_EQ(uv[2], 0.5);
  EXPECT_EQ(uv[3], 0.0);
  C->is_virtual = 1;  // E -> C (virtual) -> B (physical)
  ASSERT_EQ(vmesh_get_surface_curve_uv(&s, E, uv), 1);
  EXPECT_EQ(uv[2], 0.5);
  EXPECT_EQ(vmesh_get_surface_curve_uv_physical(&s, E, uv), 0) << "the walk passes a virtual step";
  C->is_virtual = 0;
  // Reversed side 0: (c, d) = (0.25, 0.5) becomes (0.5, 0.75).
  s.reversed[0] = 1;
  ASSERT_EQ(vmesh_get_surface_curve_uv_physical(&s, E, uv), 1);
  EXPECT_EQ(uv[0], 0.5);
  EXPECT_EQ(uv[2], 0.75);
}

// R fixed to the surface along v = 0.5; C fixed to R on [0, 0.5] through a virtual
// middle curve M.
TEST_F(VmeshSurfaceVertexUvTest, CurvesBelowACurveFixedToTheSurface) {
  vmesh_vertex_rec *r1 = on_surface(5, 0.1, 0.5), *r2 = on_surface(6, 0.9, 0.5);
  vmesh_curve_rec* R = curve(5, r1, r2);
  R->parent_surface = new vmesh_parent_surface_rec{&s, 0.1, 0.5, 0.9, 0.5};
  vmesh_vertex_rec* m = vertex(7);
  fix(m, R, 0.5);
  vmesh_curve_rec* M = curve(6, r1, m);
  M->parent_curve = new vmesh_parent_curve_rec{R, 0.0, 0.5};
  vmesh_add_item_to_head(&R->subcurves, M);
  vmesh_curve_rec* C = curve(7, r1, m);
  C->parent_curve = new vmesh_parent_curve_rec{M, 0.0, 1.0};
  vmesh_add_item_to_head(&M->subcurves, C);
  double uv[4] = {};
  ASSERT_EQ(vmesh_get_surface_curve_uv_physical(&s, C, uv), 1);
  EXPECT_NEAR(uv[0], 0.1, 1e-15);
  EXPECT_NEAR(uv[2], 0.5, 1e-15);
  EXPECT_NEAR(uv[3], 0.5, 1e-15);
  M->is_virtual = 1;
  ASSERT_EQ(vmesh_get_surface_curve_uv(&s, C, uv), 1);
  EXPECT_EQ(vmesh_get_surface_curve_uv_physical(&s, C, uv), 0);
}

}  // namespace
