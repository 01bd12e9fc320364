// The octree step over model entities: the octree's record of a surface, the entries for
// vertices, surfaces and patches, the octree mirror marks, the virtual ancestry that
// decides clipping, and the model box the octree is set up over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshSurfaceFixture.h"

namespace {

class OctreeModelTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    SurfaceModel::TearDown();
  }
  static double size_at(double x, double y, double z) {
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, z};
    return vmesh_get_octree_mesh_size(&at, p, 1);
  }
  // The plane z = 0 over [0, 4] x [0, 2] with its corner vertices at control size 1.
  vmesh_surface_rec* plane() {
    vmesh_surface_rec* s = bilinear(1, {0, 0, 0}, {0, 2, 0}, {4, 2, 0}, {4, 0, 0}, 1, 1);
    for (vmesh_vertex_rec* v : s->vertex) v->ctrl_point->size = 1.0f;
    vmesh_get_surface_extent(s, s->extent);
    return s;
  }
};

TEST_F(OctreeModelTest, SurfaceRecordCarriesSizesEdgesCornersAndHoles) {
  vmesh_surface_rec* s = plane();
  s->size = 0.3f, s->factor = 0.5f, s->rate = 0.25f, s->planar = 1;
  s->curve[1]->collapsed = 1;
  vmesh_surface_rec* hole = bilinear(2, {1, 0.5, 0}, {1, 1.5, 0}, {2, 1.5, 0}, {2, 0.5, 0}, 1, 1);
  hole->hole = 1;
  hole->parent = new vmesh_surface_box_rec{s, 0.25, 0.25, 0.5, 0.75};
  vmesh_add_item_to_head(&s->fixed_surfaces, hole);
  vmesh_octree_surface_rec r;
  std::vector<double> holes;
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
  r.point(r.entity, 0.5, 0.5, P);
  EXPECT_DOUBLE_EQ(P[0], 2.0);
  EXPECT_DOUBLE_EQ(P[1], 1.0);
  EXPECT_DOUBLE_EQ(r.point_size(r.entity, 0.5, 0.5), 1.0);
  EXPECT_DOUBLE_EQ(r.curvature(r.entity, 0.5, 0.5), 0.0);
}

TEST_F(OctreeModelTest, OctreeStepRefinesOverTheSurfaceButNotItsHole) {
  vmesh_surface_rec* s = plane();
  s->size = -0.1f, s->factor = 0.0f;  // a size handed down: imposed everywhere
  vmesh_surface_rec* hole = bilinear(2, {1, 0.5, 0}, {1, 1.5, 0}, {3, 1.5, 0}, {3, 0.5, 0}, 1, 1);
  hole->hole = 1;
  hole->parent = new vmesh_surface_box_rec{s, 0.25, 0.25, 0.75, 0.75};
  vmesh_add_item_to_head(&s->fixed_surfaces, hole);
  vmesh_get_surface_extent(hole, hole->extent);
  for (vmesh_curve_rec* c : s->curve) c->factor = 0.0f;  // the curves take only what is handed down
  vmesh_compute_model_box();
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[3], 4.0);
  vmesh_build_octree();
  EXPECT_NEAR(size_at(0.3, 0.2, 0), 0.1, 1e-6);
  EXPECT_NEAR(size_at(3.7, 1.8, 0), 0.1, 1e-6);
  EXPECT_GT(size_at(2.0, 1.0, 0), 0.2);  // the middle of the hole
  EXPECT_GT(size_at(2.0, 1.0, 1.5), 0.2);  // off the surface
}

TEST_F(OctreeModelTest, EntitiesThatAskForNothingLeaveTheOctree) {
  struct Case {
    const char* name;
    float size, factor, rate;
    int hole, removed;
  };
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
    vmesh_compute_model_box();
    vmesh_init_octree();
    if (c.removed != 0) s->id = 0;
    vmesh_refine_octree_surface(s);
    EXPECT_EQ(vmesh_octree.counter, 1);
    s->id = 1;
    vmesh_destroy_octree();
  }
}

TEST_F(OctreeModelTest, VertexEntryImposesItsSizeUnlessRemoved) {
  vmesh_vertex_rec* v = vertex({1, 1, 1});
  vmesh_vertex_rec* far = vertex({7, 7, 7});
  v->effective_size = 0.2f;
  far->effective_size = 0.2f;
  vmesh_compute_model_box();
  vmesh_init_octree();
  far->id = 0;
  vmesh_refine_octree_vertex(far);
  EXPECT_EQ(vmesh_octree.counter, 1);
  far->id = 2;
  vmesh_refine_octree_vertex(v);
  EXPECT_NEAR(size_at(1, 1, 1), 0.2, 1e-6);
  EXPECT_GT(size_at(7, 7, 7), 1.0);
}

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
  v->curve = c;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 0);
  c->is_virtual = 1;
  EXPECT_EQ(vmesh_check_vertex_virtual_ancestry(v), 1);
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
  const Case cases[] = {
      {"simple strong mirror", 1, 0, 1, 0, 1}, {"no partner", 0, 0, 1, 0, 0}, {"choice given", 1, 1, 1, 0, 0},
      {"not simple", 1, 0, 0, 0, 0},           {"weak", 1, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmesh_surface_rec a, b;
    vmesh_patch_rec p, q;
    a.mirror_surface = c.partner != 0 ? &b : nullptr;
    p.mirror_patch = c.partner != 0 ? &q : nullptr;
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
  s->extent[5] = 3.0;  // a surface bulging above its corners
  vmesh_patch_rec* p = vmesh_create_patch(1);
  vmesh_register_entity(VMESH_PATCH, p);
  const double pbox[6] = {-2, 0, 0, 0, 1, 0};
  std::copy(pbox, pbox + 6, p->extent);
  vmesh_patch_rec* hidden = vmesh_create_patch(2);
  vmesh_register_entity(VMESH_PATCH, hidden);
  hidden->is_virtual = 1;
  const double hbox[6] = {0, 0, -9, 0, 0, 0};
  std::copy(hbox, hbox + 6, hidden->extent);
  vmesh_compute_model_box();
  EXPECT_EQ(std::vector<double>(vmesh_model.model_box, vmesh_model.model_box + 6),
            (std::vector<double>{-2, 0, 0, 4, 2, 3}));
  EXPECT_DOUBLE_EQ(vmesh_model.model_size, 6.0);
  vmesh_model.include_virtual = 1;
  vmesh_compute_model_box();
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[2], -9.0);
  vmesh_model.include_virtual = 0;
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
  EXPECT_DOUBLE_EQ(r->box[2], -0.5);
  EXPECT_DOUBLE_EQ(r->box[5], 10.5);
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[5], 10.5);
  EXPECT_DOUBLE_EQ(vmesh_model.model_box[0], -2.0);
  EXPECT_DOUBLE_EQ(vmesh_model.model_size, 6.0);  // not recomputed
}

}  // namespace
