// Mirrored patches: two squares mirrored about x = 0 on background frames with a margin.
// The setup shares quad and iso requests and mirrors the boundary curves; octree sizes
// imposed on one side reach the other inside the patch and not in the frame's margin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "VmeshSurfaceFixture.h"

namespace {

// Each test calls build() for a fresh pair, changes flags or sizes, and then runs one mirroring
// step. Patch b is the mirror and a its target.
class MirrorPatchTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    vmesh_settings = vmesh_settings_rec{};
    // This does not stop the counting: the weak case below still expects warning_count to rise by
    // one.
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(4);
  }
  void TearDown() override {
    // Either pointer is null when no pair was built or when a test has already torn its pair down.
    for (vmesh_patch_rec* p : {a, b})
      if (p != nullptr) vmesh_destroy_patch_mesh(p);
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
    SurfaceModel::TearDown();
  }

  // The square between x = x0 and x0 + 2s (s = +1 or -1), y in [0, 2], on a frame one
  // unit wider on every side; its vertices and lines in the same order for both signs.
  vmesh_patch_rec* square(int id, double x0, double s) {
    vmesh_patch_rec* p = vmesh_create_patch(id);
    vmesh_insert_patch(p);
    vmesh_vertex_rec* v[4] = {vertex({x0, 0, 0}), vertex({x0 + 2 * s, 0, 0}), vertex({x0 + 2 * s, 2, 0}),
                              vertex({x0, 2, 0})};
    for (int k = 0; k < 4; ++k) {
      vmesh_curve_rec* c = line(v[k], v[(k + 1) % 4], 1);
      c->straight = 1;
      // Adding at the head builds the lists backwards, and the two reversals after the loop
      // restore the order. The check of mirrored curves relies on it, pairing the curves of both
      // patches by position.
      vmesh_add_item_to_head(&p->curves_pos, c);
      vmesh_add_item_to_head(&p->vertices, v[k]);
    }
    vmesh_reverse_list(&p->curves_pos);
    vmesh_reverse_list(&p->vertices);
    const double knots[] = {0, 0, 1, 1};
    // For patch 1 the frame runs from x = 0 to 4, for patch 2 from 0 to -4; both span y = -1 to 3.
    const double e = x0 - s, f = x0 + 3 * s;
    const double net[] = {e, -1, 0, 1, f, -1, 0, 1, e, 3, 0, 1, f, 3, 0, 1};
    p->bg_surface = vmesh_create_surface(100 + id, 1, 1, 4, knots, 4, knots, 2, 2, net);
    vmesh_unregister_entity(VMESH_SURFACE, p->bg_surface);
    p->bg_surface->sampling_u = p->bg_surface->sampling_v = 2;
    p->size = 0.5f;
    return p;
  }
  void build() {
    a = square(1, 1, 1), b = square(2, -1, -1);
    b->mirror_patch = a, b->mirror_octree = 1, b->mirror_simple = 1;
    // The box encloses both frames and has to be in the model before the octree is initialised.
    const double box[6] = {-4, -1, -1, 4, 3, 1};
    for (int j = 0; j < 6; ++j) vmesh_model.model_box[j] = box[j];
    vmesh_init_octree();
  }
  static double size_at(double x, double y) {
    // The lookup takes the address of the octant pointer, so it gets a local copy and the global
    // root stays as it is.
    vmesh_octant_rec* at = vmesh_mesh.root_octant;
    const double p[3] = {x, y, 0};
    return vmesh_get_octree_mesh_size(&at, p, 0);
  }
  static void impose(double x, double y, double size) {
    const double p[3] = {x, y, 0};
    vmesh_impose_point_size_on_octree(p, size, 0.5, 0, 1);
  }
  vmesh_patch_rec* a = nullptr;
  vmesh_patch_rec* b = nullptr;
};

TEST_F(MirrorPatchTest, SizesReachTheMirroredPatchInsideItsBoundary) {
  build();
  // Patch 1 covers x = 1 to 3 and its frame reaches 4, so 2.03 lies inside the patch and 3.8 only
  // in the margin.
  impose(2.03, 1.07, 0.05);  // inside patch 1
  impose(3.8, 1.07, 0.05);   // in its frame's margin
  const double coarse = size_at(-2.03, 1.07);
  // This makes sure the other side is still coarse; otherwise the equality after the mirroring
  // would prove nothing.
  ASSERT_GT(coarse, 1.0);
  vmesh_mirror_octree_patch(b);
  EXPECT_NEAR(size_at(-2.03, 1.07), size_at(2.03, 1.07), 1e-9);
  EXPECT_GT(size_at(-3.8, 1.07), 4.0 * size_at(3.8, 1.07));
}

TEST_F(MirrorPatchTest, WithoutOctreeMirroringNothingIsTransferred) {
  build();
  b->mirror_octree = 0;
  impose(2.03, 1.07, 0.05);
  std::vector<double> before;
  // The grid has 40 by 40 points. The second pass repeats the same additions and so hits identical
  // coordinates, which allows an exact comparison.
  for (double x = -3.95; x < 0; x += 0.1)
    for (double y = -0.95; y < 3; y += 0.1) before.push_back(size_at(x, y));
  vmesh_mirror_octree_patch(b);
  std::size_t k = 0;
  for (double x = -3.95; x < 0; x += 0.1)
    for (double y = -0.95; y < 3; y += 0.1) EXPECT_EQ(size_at(x, y), before[k++]) << x << " " << y;
}

TEST_F(MirrorPatchTest, SetupSharesRequestsAndMirrorsTheBoundary) {
  struct Case {
    const char* what;
    int simple, weak;
    int iso_a, type_a, iso_b, type_b;  // before
    int iso_after, type_after;         // of both after
    int warnings;
  };
  // In the weak row both iso flags end at 0, so the types are not compared, and dropping the
  // request costs one warning.
  const Case cases[] = {
      {"exact: the mirror takes the target's iso kind", 1, 0, 1, 2, 0, 0, 1, 2, 0},
      {"exact: the target takes the mirror's", 1, 0, 0, 0, 1, 3, 1, 3, 0},
      {"weak: the target's iso request dropped", 0, 1, 1, 2, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    // build() links the pair for the octree tests, whereas here the link must come from the setup
    // call itself.
    b->mirror_patch = nullptr, b->mirror_simple = 0;  // not linked yet
    vmesh_destroy_patch_mesh(a), vmesh_destroy_patch_mesh(b);  // planar squares compared by their points
    a->planar = b->planar = 1;
    a->mapped = 1;
    a->iso = c.iso_a, a->iso_type = c.type_a, b->iso = c.iso_b, b->iso_type = c.type_b;
    // The count is compared with its value before the call, so earlier warnings do not matter.
    const int before = vmesh_run.warning_count;
    vmesh_set_patch_mirroring(b, a, 0, c.simple, c.weak, 0, 0);
    EXPECT_EQ(b->mirror_patch, a);
    EXPECT_EQ(a->work_mirror, 1);
    EXPECT_EQ(b->mapped, 1);  // the quad mapping applies to both
    EXPECT_EQ(a->iso, c.iso_after);
    EXPECT_EQ(b->iso, c.iso_after);
    if (c.iso_after != 0) {
      EXPECT_EQ(a->iso_type, c.type_after);
      EXPECT_EQ(b->iso_type, c.type_after);
    }
    EXPECT_EQ(vmesh_run.warning_count, before + c.warnings);
    for (vmesh_list_rec *m = b->curves_pos, *n = a->curves_pos; m != nullptr; m = m->next, n = n->next)
      EXPECT_EQ(static_cast<vmesh_curve_rec*>(m->item)->mirror_curve, n->item);
    // Each case registers patches 1 and 2 again, so the model is emptied first. The pointers are
    // cleared only after TearDown has used them, and the final TearDown then skips them.
    TearDown();
    SetUp();
    a = b = nullptr;
  }
}

TEST_F(MirrorPatchTest, SetupRefusesPatchesSharingACurve) {
  build();
  b->mirror_patch = nullptr;
  // The second curve of patch 1, its side at x = 3, is also made a fixed curve of patch 2.
  vmesh_add_item_to_head(&b->fixed_curves, a->curves_pos->next->item);
  const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_set_patch_mirroring(b, a, 0, 1, 0, 0, 0); });
  EXPECT_EQ(r.number, 3994);
  EXPECT_NE(r.text.find("Mirroring of patches 2 1 sharing a curve"), std::string::npos) << r.text;
  // Only the list is given up here; the curve still belongs to patch 1 and is read again in the
  // loop below.
  b->fixed_curves = vmesh_destroy_list(b->fixed_curves);
  for (const vmesh_list_rec* n = a->curves_pos; n != nullptr; n = n->next)
    EXPECT_GT(static_cast<vmesh_curve_rec*>(n->item)->id, 0);  // marks undone
}

}  // namespace
