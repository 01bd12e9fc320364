// Hiding requests: a curve between exactly two coplanar neighbours of one property is
// hidden, any other neighbourhood keeps it visible; surfaces, patches and shells are
// hidden between two compatible regions and otherwise warn.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Fixture around one curve. The builders append neighbours to the curve's bounded lists, and each
// test then calls a hide function and reads the flag, the smoothed counter and the warning count.
// The unique_ptr vectors own the records, while the curve's lists refer to the same records by raw
// pointer.
class HiddenEntitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vmesh_run.warning_count = 0;
    // The tests still expect warning_count to rise while this is set, so counting must not depend
    // on it.
    vmesh_run.warnings_off = 1;
    vmesh_hidden_entities_smoothed = 0;
    curve.id = 1;
    // The flag is both request and answer: 1 asks for hiding, and the hide call leaves it at 1 or
    // clears it to 0.
    curve.hidden = 1;
  }
  // The table test also calls this by hand between cases, so it has to bring the curve's lists and
  // the global state back by itself.
  void TearDown() override {
    curve.bounded_patches = vmesh_destroy_list(curve.bounded_patches);
    curve.bounded_surfaces = vmesh_destroy_list(curve.bounded_surfaces);
    curve.bounded_shells = vmesh_destroy_list(curve.bounded_shells);
    curve.subcurves = vmesh_destroy_list(curve.subcurves);
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 0;
    vmesh_hidden_entities_smoothed = 0;
  }

 public:
  // The builders are public because a TEST_F body is a class derived from the fixture, and its
  // lambdas could not reach protected members through a HiddenEntitiesTest reference.
  vmesh_patch_rec* patch(int property, double nz, int hole = 0) {
    patches.emplace_back(new vmesh_patch_rec);
    // The record lives on the heap, so this pointer stays valid when the vector grows.
    vmesh_patch_rec* p = patches.back().get();
    p->id = static_cast<int>(patches.size());
    p->property = property, p->planar = 1, p->normal[2] = nz, p->hole = hole;
    vmesh_add_item_to_head(&curve.bounded_patches, p);
    return p;
  }
  vmesh_surface_rec* surface(int property, double nz, int hole = 0) {
    surfaces.emplace_back(new vmesh_surface_rec);
    vmesh_surface_rec* s = surfaces.back().get();
    s->id = static_cast<int>(surfaces.size());
    s->property = property, s->planar = 1, s->plane_normal[2] = nz, s->hole = hole;
    vmesh_add_item_to_head(&curve.bounded_surfaces, s);
    return s;
  }
  // A shell lies in the plane of its background surface, when it has one.
  vmesh_shell_rec* shell(int property, double nz, int planar = 1) {
    shells.emplace_back(new vmesh_shell_rec);
    vmesh_shell_rec* s = shells.back().get();
    s->id = static_cast<int>(shells.size());
    s->property = property;
    // Three cases: 1 gives a flat background surface, 0 a non-planar one, and -1 skips the block
    // so that the shell has no plane to compare.
    if (planar >= 0) {
      backgrounds.emplace_back(new vmesh_bg_surface_rec);
      // Stored here for ownership only. It is not added to curve.bounded_surfaces, so two shells
      // count as two neighbours, not four.
      surfaces.emplace_back(new vmesh_surface_rec);
      backgrounds.back()->surface = surfaces.back().get();
      surfaces.back()->planar = planar, surfaces.back()->plane_normal[2] = nz;
      s->bg_surface = backgrounds.back().get();
    }
    vmesh_add_item_to_head(&curve.bounded_shells, s);
    return s;
  }

 protected:
  vmesh_curve_rec curve;
  std::vector<std::unique_ptr<vmesh_shell_rec>> shells;
  std::vector<std::unique_ptr<vmesh_bg_surface_rec>> backgrounds;
  std::vector<std::unique_ptr<vmesh_patch_rec>> patches;
  std::vector<std::unique_ptr<vmesh_surface_rec>> surfaces;
};

TEST_F(HiddenEntitiesTest, CurveIsHiddenOnlyBetweenTwoCompatibleNeighbours) {
  struct Case {
    const char* name;
    // A plain function pointer takes only lambdas without captures, hence the fixture passed as an
    // argument.
    void (*build)(HiddenEntitiesTest&);
    int hidden;
  };
  // Holes do not count as neighbours: two patches plus a hole shell still hide the curve, while a
  // patch plus a hole surface leaves one neighbour and keeps it visible. A normal component of
  // 0.99 against 1.0 is already enough to refuse.
  const Case cases[] = {
      {"two coplanar patches", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(1, 1.0); }, 1},
      {"patch and surface", [](HiddenEntitiesTest& t) { t.patch(3, 1.0), t.surface(3, 1.0); }, 1},
      {"properties differ", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(2, 1.0); }, 0},
      {"three patches", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(1, 1.0), t.patch(1, 1.0); }, 0},
      {"patch and hole surface", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.surface(1, 1.0, 1); }, 0},
      {"opposite normals", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(1, -1.0); }, 0},
      {"not planar", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(1, 1.0)->planar = 0; }, 0},
      {"two coplanar shells", [](HiddenEntitiesTest& t) { t.shell(1, 1.0), t.shell(1, 1.0); }, 1},
      {"patch and shell", [](HiddenEntitiesTest& t) { t.patch(2, -1.0), t.shell(2, -1.0); }, 1},
      {"shell and surface", [](HiddenEntitiesTest& t) { t.surface(2, 1.0), t.shell(2, 1.0); }, 1},
      {"shell on a curved surface", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.shell(1, 1.0, 0); }, 0},
      {"shell without surface", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.shell(1, 1.0, -1); }, 0},
      {"shell tilted", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.shell(1, 0.99); }, 0},
      {"hole shell", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.patch(1, 1.0), t.shell(1, 1.0)->hole = 1; }, 1},
      {"three shells", [](HiddenEntitiesTest& t) { t.shell(1, 1.0), t.shell(1, 1.0), t.shell(1, 1.0); }, 0},
      {"patch and two shells", [](HiddenEntitiesTest& t) { t.patch(1, 1.0), t.shell(1, 1.0), t.shell(1, 1.0); }, 0},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    // Records are freed only after TearDown has dealt with the lists that point to them. Ids start
    // from 1 again.
    patches.clear(), surfaces.clear(), shells.clear(), backgrounds.clear();
    k.build(*this);
    vmesh_hide_curve(&curve);
    EXPECT_EQ(curve.hidden, k.hidden) << k.name;
    // SetUp zeroed the counter, so one call yields 1 when the curve is hidden and 0 when refused.
    EXPECT_EQ(vmesh_hidden_entities_smoothed, k.hidden) << k.name;
  }
}

TEST_F(HiddenEntitiesTest, CurvesFixedOnTheCurveMustBeVirtual) {
  vmesh_curve_rec sub;
  sub.id = 2;
  vmesh_add_item_to_head(&curve.subcurves, &sub);
  // These two patches alone would allow hiding, so the refusal below comes from the subcurve.
  patch(1, 1.0), patch(1, 1.0);
  vmesh_hide_curve(&curve);
  EXPECT_EQ(curve.hidden, 0);
  sub.is_virtual = 1;
  // The refusal cleared the request, so it has to be made again.
  curve.hidden = 1;
  vmesh_hide_curve(&curve);
  EXPECT_EQ(curve.hidden, 1);
  // A virtual or unrequested curve is left as it is.
  curve.hidden = 0;
  vmesh_hide_curve(&curve);
  EXPECT_EQ(curve.hidden, 0);
}

TEST_F(HiddenEntitiesTest, SurfacesAndPatchesNeedTwoCompatibleRegions) {
  vmesh_region_rec r1, r2;
  r1.id = 1, r2.id = 2;
  r1.property = r2.property = 4;
  vmesh_surface_rec s;
  s.id = 7, s.hidden = 1, s.outer_region = &r1, s.inner_region = &r2;
  vmesh_hide_surface(&s);
  EXPECT_EQ(s.hidden, 1);
  EXPECT_EQ(vmesh_hidden_entities_smoothed, 1);
  EXPECT_EQ(vmesh_run.warning_count, 0);

  // Only the property differs now, 4 against 5.
  r2.property = 5;
  vmesh_patch_rec p;
  p.id = 8, p.hidden = 1, p.outer_region = &r1, p.inner_region = &r2;
  vmesh_hide_patch(&p);
  EXPECT_EQ(p.hidden, 0);
  EXPECT_EQ(vmesh_run.warning_count, 1);  // 8226

  // Properties match again, which leaves extrude as the single mismatch.
  r2.property = 4;
  r2.extrude = 1;
  s.hidden = 1;
  vmesh_hide_surface(&s);
  EXPECT_EQ(s.hidden, 0);
  EXPECT_EQ(vmesh_run.warning_count, 2);  // 8225

  // A virtual surface drops its request silently; an iso patch warns without a check.
  r2.extrude = 0;
  s.hidden = 1, s.is_virtual = 1;
  vmesh_hide_surface(&s);
  EXPECT_EQ(s.hidden, 0);
  EXPECT_EQ(vmesh_run.warning_count, 2);
  // Both regions are compatible again at this point, so iso alone causes the refusal.
  p.hidden = 1, p.iso = 1;
  vmesh_hide_patch(&p);
  EXPECT_EQ(p.hidden, 0);
  EXPECT_EQ(vmesh_run.warning_count, 3);  // 8241
  // With one region missing the surface stays visible.
  s.is_virtual = 0, s.hidden = 1, s.inner_region = nullptr;
  // The virtual flag had to be cleared first, or it would drop the request before the missing
  // region mattered.
  vmesh_hide_surface(&s);
  EXPECT_EQ(s.hidden, 0);
}

TEST_F(HiddenEntitiesTest, ShellNeedsTwoCompatibleRegions) {
  vmesh_region_rec r1, r2;
  r1.id = 1, r2.id = 2;
  r1.property = r2.property = 4;
  vmesh_shell_rec sh;
  sh.id = 9, sh.hidden = 1, sh.outer_region = &r1, sh.inner_region = &r2;
  vmesh_hide_shell(&sh);
  EXPECT_EQ(sh.hidden, 1);
  EXPECT_EQ(vmesh_hidden_entities_smoothed, 1);
  EXPECT_EQ(vmesh_run.warning_count, 0);
  struct Case {
    const char* name;
    void (*spoil)(vmesh_shell_rec&, vmesh_region_rec&);
  };
  const Case refusals[] = {
      {"mapped", [](vmesh_shell_rec& s, vmesh_region_rec&) { s.mapped = 1; }},
      {"hole region", [](vmesh_shell_rec&, vmesh_region_rec& r) { r.hole = 1; }},
      {"mapped region", [](vmesh_shell_rec&, vmesh_region_rec& r) { r.mapped = 1; }},
      {"other property", [](vmesh_shell_rec&, vmesh_region_rec& r) { r.property = 5; }},
      {"one region", [](vmesh_shell_rec& s, vmesh_region_rec&) { s.inner_region = nullptr; }},
  };
  int warnings = 0;
  for (const Case& k : refusals) {
    // A fresh copy for each case keeps a spoiled region from affecting the next one; r2 itself
    // stays compatible.
    vmesh_region_rec r = r2;
    // The shell is shared by all cases, so whatever a spoil function may change on it is restored
    // here.
    sh.mapped = 0, sh.hidden = 1, sh.inner_region = &r;
    k.spoil(sh, r);
    vmesh_hide_shell(&sh);
    EXPECT_EQ(sh.hidden, 0) << k.name;
    // Each refusal must add exactly one warning, so the count runs from 1 to 5.
    EXPECT_EQ(vmesh_run.warning_count, ++warnings) << k.name;  // 8227
  }
  // Nothing asked, nothing said.
  sh.mapped = 0, sh.inner_region = &r2;
  // The last refusal left hidden at 0. Even with compatible regions the call must neither hide the
  // shell nor warn, and the count stays at 5.
  vmesh_hide_shell(&sh);
  EXPECT_EQ(sh.hidden, 0);
  EXPECT_EQ(vmesh_run.warning_count, warnings);
}

}  // namespace
