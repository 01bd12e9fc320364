// The octree step over model entities: the octree's record of a surface, the entries for
// vertices, surfaces, patches and shells, the octree mirror marks, the virtual ancestry
// that decides clipping, the model box the octree is set up over, and for shells the
// curvature rule over their parameter box and the size transfer to a mirror.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshOctreeFixture.h"
#include "VmeshSurfaceFixture.h"

namespace {

// Model tests need both the entity builders of SurfaceModel and an octree. Since the class derives
// from SurfaceModel and not from the octree fixture, it repeats that fixture's setup, teardown and
// size_at here. The octree state is global, so one test's octree has to be gone before the next
// test begins.
class OctreeModelTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    // Counting goes on while warnings_off is 1: the shell mirror test below reads warning_count
    // under this setting, so the count has to start from zero.
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    // Reverse order of SetUp: the octree and mesh go first, while the model entities they were
    // built from still exist, and the base class drops the model last.
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    SurfaceModel::TearDown();
  }
  // The lookup gets the address of a local pointer that starts at the root in each call, so a
  // result never depends on where an earlier query ended.
  static double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 1);
  }
  // The plane z = 0 over [0, 4] x [0, 2] with its corner vertices at control size 1.
  vmesh_surface_rec* plane() {
    // The corners are given in the order (u,v) = 00, 01, 11, 10, so u runs along x over length 4
    // and v along y over length 2. Parameter (0.25, 0.75) is therefore the point (1, 1.5).
    vmesh_surface_rec* s = bilinear(1, {0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0}, 1, 1);
    for (vmesh_vertex_rec* v : s->vertex) v->ctrl_point->size = 1.0f;
    // vmesh_compute_model_box reads the stored extent, so a surface built by hand needs it filled
    // before the model box is computed.
    vmesh_get_surface_extent(s, s->extent);
    return s;
  }
};

TEST_F(OctreeModelTest, SurfaceRecordCarriesSizesEdgesCornersAndHoles) {
  vmesh_surface_rec* s = plane();
  s->size = 0.3f, s->factor = 0.5f, s->rate = 0.25f, s->planar = 1;
  // Marks one edge out of four, so the flags 0, 1, 0, 0 expected below also prove that the record
  // keeps the order of the curve array.
  s->curve[1]->collapsed = 1;
  vmesh_surface_rec* hole = bilinear(2, {1, 0.5, 0}, {1, 1.5, 0}, {2, 1.5, 0}, {2, 0.5, 0}, 1, 1);
  hole->hole = 1;
  // The box is u min, v min, u max, v max in the parent's parameters and has to agree with the
  // hole's corners: 0.25 x 4 = 1 and 0.5 x 4 = 2 in x, 0.25 x 2 = 0.5 and 0.75 x 2 = 1.5 in y.
  hole->parent = new vmesh_surface_box_rec{s, 0.25, 0.25, 0.5, 0.75};
  vmesh_add_item_to_head(&s->fixed_surfaces, hole);
  vmesh_octree_surface_rec r;
  std::vector<double> holes;
  // The caller supplies the vector for the hole boxes. Keep it alive as long as the record is in
  // use, as is done here.
  vmesh_get_surface_octree_record(s, &r, &holes);
  EXPECT_EQ(r.entity, s);
  EXPECT_FLOAT_EQ(r.size, 0.3f);
  EXPECT_FLOAT_EQ(r.factor, 0.5f);
  EXPECT_FLOAT_EQ(r.rate, 0.25f);
  EXPECT_EQ(r.planar, 1);
  EXPECT_EQ(r.degree_u, 1);
  EXPECT_EQ(r.knots_u, s->knots_u);
  EXPECT_EQ(r.depth_v, s->sampling_v);
  EXPECT_EQ(std::vector<int>(r.collapsed, r.collapsed + 4), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_DOUBLE_EQ(r.corner11[0], 4.0);
  EXPECT_DOUBLE_EQ(r.corner11[1], 2.0);
  ASSERT_EQ(r.hole_count, 1);
  EXPECT_EQ(std::vector<double>(r.holes, r.holes + 4), (std::vector<double>{0.25, 0.25, 0.5, 0.75}));
  // The evaluations are the surface's own.
  double P[3];
  // The record's evaluators take the entity as their first argument, so code using the record
  // needs no knowledge of the surface type. The middle of the 4 x 2 plane is (2, 1).
  r.point(r.entity, 0.5, 0.5, P);
  EXPECT_DOUBLE_EQ(P[0], 2.0);
  EXPECT_DOUBLE_EQ(P[1], 1.0);
  // All four corner sizes are 1, so interpolation gives 1 at the middle; a plane has curvature 0.
  EXPECT_DOUBLE_EQ(r.point_size(r.entity, 0.5, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(r.curvature(r.entity, 0.5, 0.5), 0.0);
}

TEST_F(OctreeModelTest, OctreeStepRefinesOverTheSurfaceButNotItsHole) {
  vmesh_surface_rec* s = plane();
  // A negative size with factor 0 is imposed by its magnitude, here 0.1. A positive size with
  // factor 0 asks for nothing, as the next test shows.
  s->size = -0.1f, s->factor = 0.0f;  // a size handed down: imposed everywhere
  vmesh_surface_rec* hole = bilinear(2, {1, 0.5, 0}, {1, 1.5, 0}, {3, 1.5, 0}, {3, 0.5, 0}, 1, 1);
  hole->hole = 1;
  // In the plane this is x from 1 to 3 and y from 0.5 to 1.5, so (2, 1) is its middle and lies 0.5
  // from the nearest edge, five times the imposed size.
  hole->parent = new vmesh_surface_box_rec{s, 0.25, 0.25, 0.75, 0.75};
  vmesh_add_item_to_head(&s->fixed_surfaces, hole);
  vmesh_get_surface_extent(hole, hole->extent);
  // Leaves the surface as the source of the sizes; curves refining by their own factor would blur
  // what the probes below measure.
  for (vmesh_curve_rec* c : s->curve) c->factor = 0.0f;  // the curves take only what is handed down
  vmesh_compute_model_box();
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[3], 4.0);
  vmesh_build_octree();
  EXPECT_NEAR(size_at(0.3, 0.2, 0), 0.1, 1e-6);
  EXPECT_NEAR(size_at(3.7, 1.8, 0), 0.1, 1e-6);
  // The bound is twice the imposed size and not the root's size, because refinement around the
  // hole also divides octants inside it through balancing.
  EXPECT_GT(size_at(2.0, 1.0, 0), 0.2);  // the middle of the hole
  EXPECT_GT(size_at(2.0, 1.0, 1.5), 0.2);  // off the surface
}

TEST_F(OctreeModelTest, EntitiesThatAskForNothingLeaveTheOctree) {
  struct Case {
    const char* name;
    float size, factor, rate;
    int hole, removed;
  };
  // The last two cases carry the size -0.1, which the test above shows refining a surface, so it
  // must be the hole flag or the zero id that stops them.
  const Case cases[] = {
      {"size without factor", 0.1f, 0.0f, 0.0f, 0, 0},
      {"hole", -0.1f, 0.0f, 0.0f, 1, 0},
      {"removed", -0.1f, 0.0f, 0.0f, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    vmesh_surface_rec* s = plane();
    s->size = c.size, s->factor = c.factor, s->rate = c.rate, s->hole = c.hole;
    for (vmesh_curve_rec* k : s->curve) k->factor = 0.0f, k->rate = 0.0f;
    for (vmesh_vertex_rec* v : s->vertex) v->factor = 0.0f;
    // The box is computed while the surface still has its id; the removal follows after the octree
    // is set up, so the cases differ in the refinement call and not in the box.
    vmesh_compute_model_box();
    vmesh_init_octree();
    if (c.removed != 0) s->id = 0;
    vmesh_refine_octree_surface(s);
    // A counter of 1 means that the root is the sole octant, so nothing was divided.
    EXPECT_EQ(vmesh_octree.counter, 1);
    // Gives the surface its id back before the reset of the next pass or the teardown meets it.
    s->id = 1;
    vmesh_destroy_octree();
  }
}

TEST_F(OctreeModelTest, VertexEntryImposesItsSizeUnlessRemoved) {
  vmesh_vertex_rec* v = vertex({1, 1, 1});
  vmesh_vertex_rec* far = vertex({7, 7, 7});
  v->effective_size = 0.2f;
  far->effective_size = 0.2f;
  // Both vertices must still have their ids here, so that the box runs from (1, 1, 1) to (7, 7, 7)
  // and holds both probe points.
  vmesh_compute_model_box();
  vmesh_init_octree();
  far->id = 0;
  vmesh_refine_octree_vertex(far);
  EXPECT_EQ(vmesh_octree.counter, 1);
  far->id = 2;
  vmesh_refine_octree_vertex(v);
  EXPECT_NEAR(size_at(1, 1, 1), 0.2, 1e-6);
  // The far vertex has its id back but was never refined after that, so the field around it stays
  // coarse although its effective size is 0.2.
  EXPECT_GT(size_at(7, 7, 7), 1.0);
}

// The result is 1 when nothing lies above the vertex or what lies above is virtual, and 0 as soon
// as a real entity is found there. The steps build on each other, so their order matters.
TEST_F(OctreeModelTest, VirtualAncestryOfAVertex) {
  vmesh_vertex_rec* v = vertex({0, 0, 0});
  vmesh_vertex_rec* parent = vertex({0, 0, 0});
  vmesh_curve_rec* c = line(vertex({0, 0, 0}), vertex({1, 0, 0}), 1);
  vmesh_surface_rec* s = plane();
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 1);  // nothing above it
  v->parent = parent;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 0);
  parent->is_virtual = 1;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 1);
  // The parent is still virtual at this point, so the 0 that follows is due to the real curve
  // alone.
  v->curve = c;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 0);
  c->is_virtual = 1;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 1);
  // Swaps the curve for the surface; left in place, the curve would take part in the next two
  // results.
  v->curve = nullptr, v->surface = s;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 0);
  s->is_virtual = 1;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 1);
  v->surface = nullptr;
}

TEST_F(OctreeModelTest, OctreeMirroringIsOnByDefaultForSimpleStrongMirrors) {
  struct Case {
    const char* name;
    int partner, given, simple, weak, want;
  };
  // The first row meets all conditions and each later row breaks one of them, so a failing row
  // names the condition that was lost.
  const Case cases[] = {
      {"simple strong mirror", 1, 0, 1, 0, 1}, {"no partner", 0, 0, 1, 0, 0}, {"choice given", 1, 1, 1, 0, 0},
      {"not simple", 1, 0, 0, 0, 0},           {"weak", 1, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh records in each pass keep a mark set by one case from carrying over into the next.
    vmesh_surface_rec a, b;
    vmesh_patch_rec p, q;
    a.mirror_surface = c.partner != 0 ? &b : nullptr;
    p.mirror_patch = c.partner != 0 ? &q : nullptr;
    // A given choice is left as it stands: mirror_octree stays 0 in that row although the mirror
    // is simple and strong.
    a.mirror_octree_given = p.mirror_octree_given = c.given;
    a.mirror_simple = p.mirror_simple = c.simple;
    a.mirror_weak = p.mirror_weak = c.weak;
    vmesh_mark_surface_octree_mirror(&a);
    vmesh_mark_patch_octree_mirror(&p);
    EXPECT_EQ(a.mirror_octree, c.want);
    EXPECT_EQ(p.mirror_octree, c.want);
  }
}

TEST_F(OctreeModelTest, ModelBoxTakesSurfacesAndPatchesAndTheGrownRegions) {
  vertex({0, 0, 0});
  vmesh_surface_rec* s = plane();
  // Overwrites the extent that plane() computed. The vertices all lie at z = 0, so a model box
  // reaching 3 must have taken it from the extent.
  s->extent[5] = 3.0;  // a surface bulging above its corners
  vmesh_patch_rec* p = vmesh_create_patch(1);
  vmesh_register_entity(VMESH_PATCH, p);
  const double pbox[6] = {-2, 0, 0, 0, 1, 0};
  std::copy(pbox, pbox + 6, p->extent);
  vmesh_patch_rec* hidden = vmesh_create_patch(2);
  vmesh_register_entity(VMESH_PATCH, hidden);
  // Virtual entities stay out of the box until include_virtual is set; the z bound of -9 shows
  // which of the two happened.
  hidden->is_virtual = 1;
  const double hbox[6] = {0, 0, -9, 0, 0, 0};
  std::copy(hbox, hbox + 6, hidden->extent);
  vmesh_compute_model_box();
  EXPECT_EQ(std::vector<double>(vmesh_model.model_box, vmesh_model.model_box + 6),
            (std::vector<double>{-2, 0, 0, 4, 2, 3}));
  // The size is the longest edge of the box: 4 - (-2) = 6 in x, against 2 in y and 3 in z.
  EXPECT_DOUBLE_EQ(vmesh_model.model_size, 6.0);
  vmesh_model.include_virtual = 1;
  vmesh_compute_model_box();
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[2], -9.0);
  vmesh_model.include_virtual = 0;
  // Computing again with the flag cleared drops the -9, since the box is rebuilt and not merely
  // widened. The region checks below start from this box.
  vmesh_compute_model_box();
  // An extruded region's box grows by 1.1 about its centre and the model box with it.
  vmesh_region_rec* r = vmesh_create_region(1);
  vmesh_register_entity(VMESH_REGION, r);
  const double rbox[6] = {0, 0, 0, 4, 2, 10};
  std::copy(rbox, rbox + 6, r->box);
  vmesh_update_region_boxes();
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[5], 3.0);  // not extruded: unchanged
  r->extrude = 1;
  vmesh_update_region_boxes();
  // The z range 0 to 10 has centre 5 and half length 5; 5 x 1.1 = 5.5 gives -0.5 to 10.5.
  EXPECT_DOUBLE_EQ(r->box[2], -0.5);
  EXPECT_DOUBLE_EQ(r->box[5], 10.5);
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[5], 10.5);
  // The grown region begins at x = 2 - 2 x 1.1 = -0.2, inside the model box, so the patch's bound
  // of -2 stays.
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[0], -2.0);
  // The z edge is now 10.5 + 0.5 = 11, yet the size still holds the value of the last
  // vmesh_compute_model_box.
  EXPECT_DOUBLE_EQ(vmesh_model.model_size, 6.0);  // not recomputed
}

// The whole-tree checks of the octree fixture, reachable from a model fixture.
struct octree_checks : vmesh_test::OctreeTest {
  using OctreeTest::expect_balanced;
  using OctreeTest::expect_corners_shared;
  // TestBody is pure virtual in gtest, so the struct needs a body to be concrete. The checks are
  // static and read the global octree, which is why they work on a tree that another fixture
  // built.
  void TestBody() override {}
};

// Shells on quarter cylinders, records the test owns.
class OctreeShellTest : public OctreeModelTest {
 protected:
  // The shells point at background surfaces of the model, so they go before the base class clears
  // it. vmesh_destroy_shell releases what a record holds, and the delete frees the record itself.
  void TearDown() override {
    for (vmesh_shell_rec* h : shells_) {
      vmesh_destroy_shell(h);
      delete h;
    }
    OctreeModelTest::TearDown();
  }
  // Sets up a cube with the same bounds on all three axes: minima in the first three entries of
  // the model box, maxima in the last three.
  void init(double lo, double hi) {
    for (int j = 0; j < 3; ++j) vmesh_model.model_box[j] = lo, vmesh_model.model_box[j + 3] = hi;
    vmesh_init_octree();
  }
  // A shell over the box [u0, u1] x [v0, v1] of the surface, asking for curvature only.
  vmesh_shell_rec* shell(int id, vmesh_surface_rec* s, double u0, double v0, double u1, double v1, double rate) {
    auto* h = new vmesh_shell_rec;
    // Registered at once, so that teardown frees the shell even when an assertion ends the test
    // early.
    shells_.push_back(h);
    h->id = id;
    h->size = 0.0f, h->factor = 0.0f, h->rate = static_cast<float>(rate);
    h->bg_surface = new vmesh_bg_surface_rec{s, u0, v0, u1, v1};
    return h;
  }
  // The smallest and largest size at points of the surface over a parameter box.
  static std::pair<double, double> sizes_over(const vmesh_surface_rec* s, double u0, double u1) {
    double lo = 1e30, hi = 0.0;
    // Takes 25 steps in u with both ends included and 11 in v without the ends, so octants at the
    // rims v = 0 and v = 1 do not count.
    for (int i = 0; i <= 24; ++i)
      for (int j = 1; j < 12; ++j) {
        double P[3];
        vmesh_get_surface_point(s, u0 + (u1 - u0) * i / 24.0, j / 12.0, P);
        const double q = size_at(P[0], P[1], P[2]);
        lo = std::min(lo, q), hi = std::max(hi, q);
      }
    return {lo, hi};
  }
  std::vector<vmesh_shell_rec*> shells_;
};

struct CurvedShellCase {
  double radius, rate;
};

class OctreeCurvedShellTest : public OctreeShellTest, public ::testing::WithParamInterface<CurvedShellCase> {};

// Over its box the sizes are rate x radius (1 / curvature over the rate) within the
// octree's factor of two; the rest of the background surface keeps the coarse field.
TEST_P(OctreeCurvedShellTest, SizesFollowTheShellsCurvatureRateOverItsBoxOnly) {
  const CurvedShellCase k = GetParam();
  vmesh_surface_rec* s = cylinder(1, k.radius, 2 * k.radius);
  s->rate = 0.0f;  // the background surface's own values stay out of it
  init(-0.5 * k.radius, 2.5 * k.radius);
  // The shell covers the half u >= 0.5, which leaves the other half of the same surface for
  // comparison.
  vmesh_shell_rec* h = shell(1, s, 0.5, 0.0, 1.0, 1.0, k.rate);
  vmesh_refine_octree_shell(h);
  const double want = k.rate * k.radius;
  // Sampling stops 0.05 short of the shell's ends in u, away from the transition to coarser
  // octants. For radius 2 and rate 0.1 the target is 0.2 and the largest size allowed is 0.4.
  const auto [lo, hi] = sizes_over(s, 0.55, 0.95);
  EXPECT_NEAR(lo, want, 1e-5 * want);
  EXPECT_GE(lo, 0.5 * want);
  EXPECT_LE(hi, 2.0 * want);
  const auto [rest_lo, rest_hi] = sizes_over(s, 0.0, 0.1);
  EXPECT_GT(rest_lo, 1.5 * want);
  EXPECT_GE(rest_hi, rest_lo);
  octree_checks::expect_balanced();
  octree_checks::expect_corners_shared();
}

// The first and third cases share the target size 0.2 at different radii, so a rule that ignored
// the radius would fail one of them.
INSTANTIATE_TEST_SUITE_P(Cases, OctreeCurvedShellTest,
                         ::testing::Values(CurvedShellCase{1.0, 0.2}, CurvedShellCase{1.0, 0.1},
                                           CurvedShellCase{2.0, 0.1}),
                         vmesh_test::radius_rate_case_name<::testing::TestParamInfo<CurvedShellCase>>);

TEST_F(OctreeShellTest, ShellsThatAskForNothingLeaveTheOctree) {
  struct Case {
    const char* name;
    float size, factor, rate;
    int hole, removed, planar, background;
  };
  // The last row has a size of -0.1 as well as a rate, and still nothing may happen, because
  // without a surface there are no points to impose either on.
  const Case cases[] = {
      {"size without factor or rate", 0.1f, 0.0f, 0.0f, 0, 0, 0, 1},
      {"hole", 0.0f, 0.0f, 0.2f, 1, 0, 0, 1},
      {"removed", 0.0f, 0.0f, 0.2f, 0, 1, 0, 1},
      {"planar background", 0.0f, 0.0f, 0.2f, 0, 0, 1, 1},
      {"no background surface", -0.1f, 0.0f, 0.2f, 0, 0, 0, 0},
  };
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    init(-0.5, 2.5);
    vmesh_shell_rec* h = shell(1, s, 0.0, 0.0, 1.0, 1.0, c.rate);
    h->size = c.size, h->factor = c.factor, h->hole = c.hole;
    if (c.removed != 0) h->id = 0;
    // Clears just the surface pointer; the parameter box record stays, so the entry has to check
    // both levels.
    if (c.background == 0) h->bg_surface->surface = nullptr;
    s->planar = c.planar;
    vmesh_refine_octree_shell(h);
    EXPECT_EQ(vmesh_octree.counter, 1);
    // The surface is shared by all cases, so the planar flag must not reach the next one.
    s->planar = 0;
    vmesh_destroy_octree();
  }
}

TEST_F(OctreeShellTest, OctreeMirroringOfShellsNeedsAgreeingParameterBoxes) {
  struct Case {
    const char* name;
    double shift;  // of the mirror's box on one bound
    int bound, given, octree, want, warnings;
  };
  // The bound column indexes u min, v min, u max, v max. A requested mirror with boxes apart is
  // turned off with a warning, while a declined one stays off silently, as there is nothing to
  // refuse.
  const Case cases[] = {
      {"same boxes", 0.0, 0, 0, 0, 1, 0},
      {"within 0.2", 0.15, 2, 0, 0, 1, 0},
      {"0.3 apart at u max", 0.3, 2, 0, 0, 0, 1},
      {"0.3 apart at v min", -0.3, 1, 0, 0, 0, 1},
      {"given yes, boxes apart", 0.3, 3, 1, 1, 0, 1},
      {"given no, boxes apart", 0.3, 0, 1, 0, 0, 0},
  };
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected counts are per case, so the running total starts again in each pass.
    vmesh_run.warning_count = 0;
    vmesh_shell_rec* a = shell(1, s, 0.0, 0.3, 0.5, 1.0, 0.0);
    vmesh_shell_rec* b = shell(2, s, 0.0, 0.3, 0.5, 1.0, 0.0);
    double* bounds[4] = {&b->bg_surface->u_min, &b->bg_surface->v_min, &b->bg_surface->u_max, &b->bg_surface->v_max};
    *bounds[c.bound] += c.shift;
    // The link runs from b to a alone, which makes a the shell without a partner in the last
    // check.
    b->mirror_shell = a;
    b->mirror_simple = 1;
    b->mirror_octree_given = c.given, b->mirror_octree = c.octree;
    vmesh_mark_shell_octree_mirror(b);
    EXPECT_EQ(b->mirror_octree, c.want);
    EXPECT_EQ(vmesh_run.warning_count, c.warnings);
    vmesh_mark_shell_octree_mirror(a);  // no partner: untouched
    EXPECT_EQ(a->mirror_octree, 0);
  }
}

// A shell on a cylinder of radius 1 refined at rate 0.025 and its mirror on one of radius
// 2 that asks for nothing: equal parameters carry the sizes scaled by the lengths, so
// the mirror gets 0.025 x 2, the size its own curvature would ask at that rate.
TEST_F(OctreeShellTest, AMirroredShellTakesOverTheSizesOfItsSource) {
  vmesh_surface_rec* near = cylinder(1, 1.0, 2.0);
  vmesh_surface_rec* far = cylinder(2, 2.0, 4.0);
  init(-0.5, 4.5);
  vmesh_shell_rec* source = shell(1, near, 0.0, 0.0, 1.0, 1.0, 0.025);
  vmesh_shell_rec* mirror = shell(2, far, 0.0, 0.0, 1.0, 1.0, 0.0);
  const double want = 0.025 * 2.0;
  mirror->mirror_shell = source;
  // The source has to be refined before the transfer, which reads the sizes already in the octree.
  vmesh_refine_octree_shell(source);
  vmesh_refine_octree_shell(mirror);
  const double before = sizes_over(far, 0.05, 0.95).first;
  // The mirror asked for nothing, so its smallest size is still above 0.1; without this the later
  // checks could pass with no transfer at all.
  EXPECT_GT(before, 2.0 * want);
  // Mirroring off: nothing moves.
  vmesh_mirror_octree_shell(mirror);
  EXPECT_DOUBLE_EQ(sizes_over(far, 0.05, 0.95).first, before);
  mirror->mirror_octree = 1;
  // A second pass must not shrink the sizes further: after both, the smallest still has to lie
  // between 0.025 and 0.0625 around the target 0.05.
  for (int pass = 0; pass < 2; ++pass) vmesh_mirror_octree_shell(mirror);
  const auto [lo, hi] = sizes_over(far, 0.05, 0.95);
  EXPECT_GE(lo, 0.5 * want);
  EXPECT_LE(hi, 2.0 * want);
  EXPECT_LT(lo, 1.25 * want);
  // The source keeps its own sizes.
  EXPECT_NEAR(sizes_over(near, 0.05, 0.95).first, 0.025, 1e-6);
  octree_checks::expect_balanced();
}

TEST_F(OctreeShellTest, AShellLyingOnItsMirrorSourceTransfersNothing) {
  vmesh_surface_rec* s = cylinder(1, 1.0, 2.0);
  init(-0.5, 2.5);
  vmesh_shell_rec* source = shell(1, s, 0.0, 0.0, 0.5, 1.0, 0.1);
  // Source and copy are the two halves of one surface, u from 0 to 0.5 and from 0.5 to 1.
  vmesh_shell_rec* copy = shell(2, s, 0.5, 0.0, 1.0, 1.0, 0.0);
  copy->mirror_shell = source;
  copy->mirror_octree = 1;
  vmesh_refine_octree_shell(source);
  // Counted after the source is refined, so a higher number later could come from the mirroring
  // alone.
  const int32_t octants = vmesh_octree.counter;
  vmesh_mirror_octree_shell(copy);
  EXPECT_EQ(vmesh_octree.counter, octants);
}

}  // namespace
