// Mesh sizes settled before the octree is refined: the octree depth limit with its
// warnings, the uniform size, sizes handed down from regions to their boundaries, to
// curves and to vertices, the size factors passed down, and the curve density.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// An octree of size R = 8 and depth D = 10 (smallest octant 0.0078125), no octants built.
class MeshSizeTest : public ::testing::Test {
 protected:
  // Every test works on the global vmesh records, so they are reset here before each one. The
  // three octree values must agree: 8 halved 10 times is 8 / 1024 = 0.0078125. Change one and the
  // others have to follow, as do the expected 0.008203125 and 16 in the cases below.
  void SetUp() override {
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    // Turning warnings off doesn't stop the count: tests still expect warning_count to rise with
    // this set.
    vmesh_run.warnings_off = 1;
    vmesh_mesh.root_size = 8.0;
    vmesh_octree.max_depth = 10;
    vmesh_octree.min_size = 0.0078125;
  }
  void TearDown() override {
    // The lists go before vmesh_model is reset, since the reset would drop their heads. The listed
    // records are locals of the test body and are already gone here, so destroying a list may
    // release only its links and must not touch the items.
    for (auto& l : vmesh_model.registry.lists) l = vmesh_destroy_list(l);
    for (auto& l : owned) l = vmesh_destroy_list(l);
    vmesh_mesh.root_size = 0.0;
    vmesh_octree = vmesh_octree_rec{};
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
  }
  template <class T>
  T* add(int list, T* x, int id) {
    // The record stays the caller's and has to outlive the propagation call. Items go in at the
    // head, so a list runs in reverse order of adding. Returning x lets a test set a size in the
    // same statement.
    x->id = id;
    vmesh_add_item_to_head(&vmesh_model.registry.lists[list], x);
    return x;
  }
  // The returned pointer refers into a vector that the next call may reallocate, so callers copy
  // the head out at once with *list_of(...). The copied head shares its links with the entry in
  // owned, which is the one TearDown destroys.
  vmesh_list_rec** list_of(std::initializer_list<void*> items) {
    owned.push_back(nullptr);
    for (void* x : items) vmesh_add_item_to_head(&owned.back(), x);
    return &owned.back();
  }

  std::vector<vmesh_list_rec*> owned;
};

// One curve between two vertices: its own size settled, then handed to both ends.
struct CurveCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold no spaces or
  // punctuation.
  std::string name;
  // 0 stands for no uniform size.
  double uniform;
  // A negative size marks one handed down to a record whose factor is 0; its magnitude is the size
  // itself.
  float size, factor;           // the curve's
  float vertex_size, vertex_factor;
  float want_size, want_vertex;
  int warnings;
};

class CurveSizeTest : public MeshSizeTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveSizeTest, OwnSizeIsSettledAndHandedToTheEnds) {
  const CurveCase& k = GetParam();
  vmesh_settings.eff_uniform_size = k.uniform;
  vmesh_vertex_rec a, b;
  vmesh_curve_rec c;
  for (vmesh_vertex_rec* v : {&a, &b}) {
    add(VMESH_REG_VERTEX, v, v == &a ? 1 : 2);
    // Both ends start out alike, which is why one expected vertex size serves for the two.
    v->effective_size = k.vertex_size, v->factor = k.vertex_factor;
  }
  add(VMESH_REG_CURVE, &c, 1);
  c.size = k.size, c.factor = k.factor, c.vertex1 = &a, c.vertex2 = &b;
  vmesh_propagate_mesh_sizes();
  EXPECT_FLOAT_EQ(c.size, k.want_size);
  EXPECT_FLOAT_EQ(a.effective_size, k.want_vertex);
  EXPECT_FLOAT_EQ(b.effective_size, k.want_vertex);
  // A size that is too fine is raised on the curve before it is handed on, so the ends receive the
  // raised value and the count stays at 1.
  EXPECT_EQ(vmesh_run.warning_count, k.warnings);
}

// A size too fine for the depth is expected to become 1.05 times the smallest octant: 1.05 *
// 0.0078125 = 0.008203125. With neither its own nor a uniform size, the curve gets 2 * 8 = 16, too
// coarse to displace the vertices' 0.3. For a vertex with factor 0, only a negative size competes
// with the incoming one: -0.2 survives against 0.5, while a positive 0.2 is overwritten by -0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveSizeTest,
    ::testing::Values(
        // T = 6.8: log2(6800) + 1 gives 13 levels, more than 10.
        CurveCase{"TooFineForTheDepth", 0.0, 0.001f, 1.0f, 0.0f, 1.0f, 0.008203125f, 0.008203125f, 1},
        CurveCase{"ReachableSizeStands", 0.0, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0},
        CurveCase{"UniformSizeCaps", 0.25, 0.5f, 1.0f, 0.0f, 1.0f, 0.25f, 0.25f, 0},
        CurveCase{"UniformSizeAboveLeavesIt", 2.0, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0},
        CurveCase{"NoSizeTakesTheUniformAsItsEndsDo", 0.25, 0.0f, 1.0f, 0.3f, 1.0f, 0.25f, 0.25f, 0},
        CurveCase{"NoSizeTakesTwiceTheOctree", 0.0, 0.0f, 1.0f, 0.3f, 1.0f, 16.0f, 0.3f, 0},
        CurveCase{"HandedSizeIsKeptAndPassedOn", 0.0, -0.4f, 0.0f, 0.0f, 1.0f, -0.4f, 0.4f, 0},
        CurveCase{"FinerVertexKeepsItsSize", 0.0, 0.5f, 1.0f, 0.2f, 1.0f, 0.5f, 0.2f, 0},
        CurveCase{"CoarserVertexTakesTheSize", 0.0, 0.5f, 1.0f, 0.9f, 1.0f, 0.5f, 0.5f, 0},
        CurveCase{"VertexWithoutFactorGetsItNegated", 0.0, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, -0.5f, 0},
        CurveCase{"FinerNegatedVertexStays", 0.0, 0.5f, 1.0f, -0.2f, 0.0f, 0.5f, -0.2f, 0},
        CurveCase{"CoarserNegatedVertexIsLowered", 0.0, 0.5f, 1.0f, -0.9f, 0.0f, 0.5f, -0.5f, 0},
        CurveCase{"PositiveVertexWithoutFactorGetsItNegated", 0.0, 0.5f, 1.0f, 0.2f, 0.0f, 0.5f, -0.5f, 0}),
    [](const ::testing::TestParamInfo<CurveCase>& i) { return i.param.name; });

TEST_F(MeshSizeTest, RegionSizeReachesItsBoundariesAndTheirCurves) {
  vmesh_settings.eff_uniform_size = 0.5;
  vmesh_region_rec r;
  vmesh_surface_rec s_free, s_fine, s_nofactor;
  vmesh_patch_rec p;
  vmesh_curve_rec c_surface, c_patch;
  add(VMESH_REG_REGION, &r, 1);
  r.size = 2.0f;
  add(VMESH_REG_SURFACE, &s_free, 1);
  add(VMESH_REG_SURFACE, &s_fine, 2);
  add(VMESH_REG_SURFACE, &s_nofactor, 3);
  // Finer than the region's capped 0.5, so it has to survive the hand-down.
  s_fine.size = 0.3f;
  // Without a factor, the surface takes the region's size with its sign flipped, giving -0.5.
  s_nofactor.factor = 0.0f;
  s_free.curve[0] = &c_surface;
  add(VMESH_REG_PATCH, &p, 1);
  p.size = 0.0f;
  p.curves_neg = *list_of({&c_patch});
  add(VMESH_REG_CURVE, &c_surface, 1);
  add(VMESH_REG_CURVE, &c_patch, 2);
  c_patch.factor = 0.0f;
  r.boundary_surfaces = *list_of({&s_free, &s_fine, &s_nofactor});
  r.boundary_patches = *list_of({&p});
  vmesh_propagate_mesh_sizes();
  EXPECT_FLOAT_EQ(r.size, 0.5f);  // the uniform size caps it
  EXPECT_FLOAT_EQ(s_free.size, 0.5f);
  EXPECT_FLOAT_EQ(s_fine.size, 0.3f);
  EXPECT_FLOAT_EQ(s_nofactor.size, -0.5f);
  EXPECT_FLOAT_EQ(p.size, 0.5f);
  EXPECT_FLOAT_EQ(c_surface.size, 0.5f);
  EXPECT_FLOAT_EQ(c_patch.size, -0.5f);  // handed on by the patch, kept negated
  EXPECT_EQ(vmesh_run.warning_count, 0);
}

// The four records aren't linked to each other, so each is raised and counted by itself, giving 4
// warnings in total.
TEST_F(MeshSizeTest, TooFineSizesOfEveryKindWarnOnce) {
  vmesh_region_rec r;
  vmesh_surface_rec s;
  vmesh_patch_rec p;
  vmesh_vertex_rec v;
  add(VMESH_REG_REGION, &r, 1)->size = 0.001f;
  add(VMESH_REG_SURFACE, &s, 1)->size = 0.001f;
  add(VMESH_REG_PATCH, &p, 1)->size = 0.001f;
  add(VMESH_REG_VERTEX, &v, 1)->effective_size = 0.001f;
  vmesh_propagate_mesh_sizes();
  for (float got : {r.size, s.size, p.size, v.effective_size}) EXPECT_FLOAT_EQ(got, 0.008203125f);
  EXPECT_EQ(vmesh_run.warning_count, 4);
}

TEST_F(MeshSizeTest, FactorsPassDownWhereTheSizeIsUnset) {
  vmesh_surface_rec s;
  vmesh_curve_rec c1, c2, c3;
  vmesh_vertex_rec a, b;
  add(VMESH_REG_SURFACE, &s, 1);
  s.factor = 0.5f;
  s.curve[0] = &c1, s.curve[1] = &c2, s.curve[2] = &c3;
  // The smaller factor wins: c1 keeps its default until the surface's 0.5 replaces it, while 0.2
  // is already below 0.5.
  c2.factor = 0.2f;  // smaller: kept
  c3.factor = 0.0f;  // no factor: kept
  c3.size = 1.0f;
  add(VMESH_REG_CURVE, &c1, 1);
  c1.vertex1 = &a, c1.vertex2 = &b;
  add(VMESH_REG_VERTEX, &a, 1);
  add(VMESH_REG_VERTEX, &b, 2);
  a.effective_size = 2.0f;  // size 2 at factor 1
  b.factor = 0.25f, b.effective_size = 0.5f;
  // Coarser than every size set here, so it caps none of them and the vertex sizes checked below
  // depend on the factors alone.
  vmesh_settings.eff_uniform_size = 100.0;
  vmesh_propagate_mesh_sizes();
  EXPECT_FLOAT_EQ(c1.factor, 0.5f);
  EXPECT_FLOAT_EQ(c2.factor, 0.2f);
  EXPECT_FLOAT_EQ(c3.factor, 0.0f);
  // The curve's factor 0.5 reaches its end vertex a, whose size follows it.
  EXPECT_FLOAT_EQ(a.factor, 0.5f);
  // The size scales with the change of factor: 2.0 * 0.5 / 1 = 1.0. Vertex b is already at 0.25,
  // below 0.5, so both its values stay.
  EXPECT_FLOAT_EQ(a.effective_size, 1.0f);
  EXPECT_FLOAT_EQ(b.factor, 0.25f);
  EXPECT_FLOAT_EQ(b.effective_size, 0.5f);
}

// A straight curve of length 10 with density 4 asks for 2.5 unless it is finer already.
TEST_F(MeshSizeTest, CurveDensityGivesASizeOfItsOwn) {
  struct Case {
    const char* name;
    float size;
    // Any one of these flags keeps the density from being applied, so the 5.0 stays although 10 /
    // 4 = 2.5 is finer.
    int is_virtual, collapsed, exempt;
    float want;
  };
  const Case cases[] = {
      {"coarser size replaced", 5.0f, 0, 0, 0, 2.5f}, {"finer size stands", 2.0f, 0, 0, 0, 2.0f},
      {"no size takes it", 0.0f, 0, 0, 0, 2.5f},      {"virtual curve", 5.0f, 1, 0, 0, 5.0f},
      {"collapsed curve", 5.0f, 0, 1, 0, 5.0f},       {"exempt from straightness", 5.0f, 0, 0, 1, 5.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    vmesh_vertex_rec a, b;
    b.own_point.x = 10.0;
    vmesh_curve_rec c;
    // A single linear span: 2 control points and degree 1 need 2 + 1 + 1 = 4 knots, which are two
    // distinct values of multiplicity 2.
    c.degree = 1, c.ctrl_count = 2, c.knot_count = 4, c.spans = 1, c.span_samples = 2;
    c.knots = new double[4]{0, 0, 1, 1};
    c.multiplicity = new int16_t[2]{2, 2};
    c.vertex1 = &a, c.vertex2 = &b;
    // Called once the knots and both ends are in place, as the test sets no control points itself.
    vmesh_create_curve_ctrl_polygon(&c);
    add(VMESH_REG_CURVE, &c, 1);
    c.size = k.size, c.density = 4.0f;
    c.is_virtual = k.is_virtual, c.collapsed = k.collapsed, c.straight_exempt = k.exempt;
    vmesh_propagate_mesh_sizes();
    EXPECT_FLOAT_EQ(c.size, k.want);
    vmesh_destroy_curve(&c);
    // The curve is local to this pass, so the registry must let go of it before the next one, or
    // propagation would visit a dead record. Storing the returned head also keeps TearDown from
    // destroying the same list again.
    vmesh_model.registry.lists[VMESH_REG_CURVE] = vmesh_destroy_list(vmesh_model.registry.lists[VMESH_REG_CURVE]);
  }
}

TEST_F(MeshSizeTest, NothingHappensWithoutAMeshSizeFactor) {
  // A zero factor makes the whole propagation a no-op. With the default settings, the 0.001 below
  // would be raised to 0.008203125 and counted as a warning.
  vmesh_settings.o.size_factor = 0.0;
  vmesh_curve_rec c;
  add(VMESH_REG_CURVE, &c, 1)->size = 0.001f;
  vmesh_propagate_mesh_sizes();
  EXPECT_FLOAT_EQ(c.size, 0.001f);
  EXPECT_EQ(vmesh_run.warning_count, 0);
}

}  // namespace
