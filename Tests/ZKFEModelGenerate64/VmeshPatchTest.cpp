// Planar patches of the mesher: records and tables, removal with dependents, plane,
// mid-plane, box and parameters, dropped attractions and the binary stream record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"
#include "VmeshSurfaceFixture.h"

namespace {

using vmesh_test::expect_vec;
using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

// Fixture for the patch tests. It builds on the surface model, keeps a copy of the global options
// so that a test may change them freely, and offers helpers that create registered patches.
class VmeshPatchTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    // The base runs first, so the copy holds the options as its setup leaves them.
    SurfaceModel::SetUp();
    saved_ = vmesh_settings.o;
  }
  void TearDown() override {
    // Tests change eps and quad_hexa in the global options; without this the next test would
    // inherit them.
    vmesh_settings.o = saved_;
    vmesh_run.fresh = 1;
    SurfaceModel::TearDown();
  }
  // Creation and insertion are separate steps: the patch is put into the tables here so that
  // lookups by id and stepping can find it.
  static vmesh_patch_rec* patch(int id) {
    vmesh_patch_rec* p = vmesh_create_patch(id);
    vmesh_insert_patch(p);
    return p;
  }
  // The square 0 <= x, y <= 2 at height z, bounded by four lines in the positive sense.
  vmesh_patch_rec* square(int id, double z) {
    vmesh_patch_rec* p = patch(id);
    vmesh_vertex_rec* v[4] = {vertex({0, 0, z}), vertex({2, 0, z}), vertex({2, 2, z}), vertex({0, 2, z})};
    // The modulo closes the loop: for k = 3 the line runs from v[3] back to v[0]. Each curve is
    // linked both ways, in the patch's curve list and in its own bounded_patches, and the patch is
    // recorded as a dependent of the curve.
    for (int k = 0; k < 4; ++k) {
      vmesh_curve_rec* c = line(v[k], v[(k + 1) % 4], 1);
      vmesh_add_item_to_head(&p->curves_pos, c);
      vmesh_add_item_to_head(&c->bounded_patches, p);
      vmesh_add_entity_dependency(VMESH_PATCH, p, VMESH_CURVE, c);
      vmesh_add_item_to_head(&p->vertices, v[k]);
    }
    // Adding at the head stored the curves last first, so the reversal restores the order around
    // the square. The vertices are not reversed: their list starts with v[3], then v[2].
    vmesh_reverse_list(&p->curves_pos);
    return p;
  }
  vmesh_options_rec saved_;
};

TEST_F(VmeshPatchTest, CreationSetsTheDefaultsAndTheTablesFindAndStepPatches) {
  // 0.125 has an exact float value, so the patch's epsilon can be compared without a tolerance.
  vmesh_settings.o.eps = 0.125;
  vmesh_model.default_bassoc = 0;
  vmesh_patch_rec* a = patch(5);
  vmesh_patch_rec* b = patch(3);
  EXPECT_EQ(a->epsilon, 0.125f);
  EXPECT_EQ(a->off_plane, 1);
  EXPECT_EQ(a->output_elems, 1);
  EXPECT_EQ(a->output_bassoc, 0);
  EXPECT_EQ(a->mirror_smooth, -1);
  EXPECT_EQ(vmesh_get_patch_by_id(5), a);
  EXPECT_EQ(vmesh_lookup_patch(3), b);
  // Zero, a negative id and an unused id all give null instead of raising an error.
  for (int id : {0, -3, 4}) EXPECT_EQ(vmesh_get_patch_by_id(id), nullptr) << id;
  // The ids were created as 5, then 3, so the two walks differ: flag 0 goes from 5 to 3 and ends,
  // flag 1 goes from 3 to 5.
  EXPECT_EQ(vmesh_get_next_patch(a, 0), b);
  EXPECT_EQ(vmesh_get_next_patch(b, 0), nullptr);
  EXPECT_EQ(vmesh_get_next_patch(b, 1), a);
  EXPECT_EQ(vmesh_get_prev_patch(a, 1), b);
  // Id 3 was accepted before this reset; after it, creating the same id must raise 3215.
  reset({0, 0, 0, 2});
  const zk_test::Raised r = vmesh_raised([] { vmesh_create_patch(3); });
  EXPECT_EQ(r.number, 3215);
}

TEST_F(VmeshPatchTest, RemovalTakesTheFixedEntitiesAndMirrorsFirstAndLeavesTheBoundary) {
  vmesh_patch_rec* p = square(1, 0);
  vmesh_patch_rec* mirror = patch(2);
  mirror->mirror_patch = p;
  vmesh_add_entity_dependency(VMESH_PATCH, mirror, VMESH_PATCH, p);
  vmesh_vertex_rec* inside = vertex({1, 1, 0});
  // This dependency is what ties the inner vertex to the patch. The corner vertices and lines have
  // none on the patch, so they must outlive it.
  vmesh_add_entity_dependency(VMESH_VERTEX, inside, VMESH_PATCH, p);
  vmesh_add_item_to_head(&p->fixed_vertices, inside);
  vmesh_region_rec* region = vmesh_create_region(3);
  vmesh_register_entity(VMESH_REGION, region);
  p->outer_region = p->inner_region = region;
  vmesh_add_item_to_head(&region->fixed_patches, p);
  // Taken before the removal, since the patch's own list must not be read afterwards.
  auto* side = static_cast<vmesh_curve_rec*>(p->curves_pos->item);
  const std::string inside_line = "Removing vertex " + std::to_string(inside->id) + "\n";
  testing::internal::CaptureStderr();
  vmesh_remove_patch(p);
  const std::string printed = testing::internal::GetCapturedStderr();
  const size_t own = printed.find("Removing patch 1\n");
  // Needed before the order checks: if this were npos, any position found would compare as
  // smaller. A missing line for patch 2 or the vertex gives npos itself and so fails its check.
  ASSERT_NE(own, std::string::npos) << printed;
  EXPECT_LT(printed.find("Removing patch 2\n"), own) << printed;
  EXPECT_LT(printed.find(inside_line), own) << printed;
  EXPECT_EQ(vmesh_get_patch_by_id(1), nullptr);
  EXPECT_EQ(vmesh_get_patch_by_id(2), nullptr);
  EXPECT_EQ(vmesh_count_entities(VMESH_PATCH), 0);
  // The curve stays registered, but both of its links back to the patch must be gone.
  EXPECT_EQ(vmesh_get_curve_by_id(side->id), side);
  EXPECT_EQ(side->bounded_patches, nullptr);
  EXPECT_EQ(side->dependents[VMESH_REG_PATCH], nullptr);
  EXPECT_EQ(region->fixed_patches, nullptr);
}

TEST_F(VmeshPatchTest, PlaneMidPlaneAndBox) {
  vmesh_patch_rec* p = square(1, 3);
  double point[3];
  ASSERT_EQ(vmesh_get_patch_normal(p, point), 1);
  // Only the direction's axis is checked, as the normal may point either way; the sign is set by
  // hand below.
  EXPECT_NEAR(std::fabs(p->normal[2]), 1.0, 1e-14);
  EXPECT_NEAR(point[2], 3.0, 1e-14);
  // Vertices at -1 and 3 from the plane move the origin by 1 along the normal.
  p->origin[0] = p->origin[1] = 0, p->origin[2] = 3;
  p->normal[0] = p->normal[1] = 0, p->normal[2] = 1;
  auto* first = static_cast<vmesh_vertex_rec*>(p->vertices->item);
  auto* second = static_cast<vmesh_vertex_rec*>(p->vertices->next->item);
  // The other two corners stay at offset 0. The shift is the middle of the extremes, (-1 + 3) / 2
  // = 1, so z goes from 3 to 4; a mean over all four corners would give only 0.5.
  first->own_point.z = 2, second->own_point.z = 6;
  vmesh_setup_patch_plane(p);
  expect_vec(p->origin, {0, 0, 4}, 1e-15, "mid-plane");
  // The box of the boundary curves, widened by the projected vertices when not planar.
  double box[6];
  vmesh_update_patch_extent(p, box, 0);
  // Low corner first, then high corner. The lines follow their moved end vertices, hence z from 2
  // to 6.
  const double curves[6] = {0, 0, 2, 2, 2, 6};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], curves[k], 1e-14) << k;
  // On the plane z = 4 this vertex projects to (5, -1, 4). That widens x to 5 and y to -1 but
  // leaves z alone, whereas the unprojected point would have raised the upper z to 9.
  vmesh_vertex_rec* far = vertex({5, -1, 9});
  vmesh_add_item_to_head(&p->fixed_vertices, far);
  vmesh_update_patch_extent(p, box, 1);
  const double projected[6] = {0, -1, 2, 5, 2, 6};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], projected[k], 1e-14) << k;
  p->planar = 1;
  vmesh_update_patch_extent(p, box, 1);
  EXPECT_NEAR(box[4], 2.0, 1e-14) << "planar: no vertex projection";
  EXPECT_EQ(vmesh_get_patch_mesh_area(p), 0.0);
}

TEST_F(VmeshPatchTest, PointParametersOnTheBackgroundSurfaceAxes) {
  vmesh_patch_rec* p = patch(1);
  const double knots[] = {0, 0, 1, 1};
  // Four control points, each x, y, z and weight 1, spanning x from 1 to 5 and y from 1 to 3.
  // Being linear both ways, the surface gives u = (2 - 1) / 4 = 0.25 and v = (2.5 - 1) / 2 = 0.75
  // for the point below.
  const double net[] = {1, 1, 0, 1, 5, 1, 0, 1, 1, 3, 0, 1, 5, 3, 0, 1};
  p->bg_surface = vmesh_create_surface(77, 1, 1, 4, knots, 4, knots, 2, 2, net);
  vmesh_unregister_entity(VMESH_SURFACE, p->bg_surface);  // the patch's own, not in the tables
  const double P[3] = {2, 2.5, 0};
  double uv[2];
  vmesh_get_patch_point_uv(p, P, uv);
  EXPECT_NEAR(uv[0], 0.25, 1e-15);
  EXPECT_NEAR(uv[1], 0.75, 1e-15);
  // Destroying the mesh also drops the background surface, after which asking for parameters is an
  // error, not a default result.
  vmesh_destroy_patch_mesh(p);
  EXPECT_EQ(p->bg_surface, nullptr);
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_patch_point_uv(p, P, uv); }).number, 3864);
}

TEST_F(VmeshPatchTest, NonPlanarPatchDropsItsAttractions) {
  vmesh_patch_rec* p = patch(1);
  // The planar pass comes first and keeps its attraction, so the second pass starts with two. Both
  // must go, with a single warning.
  for (int planar : {1, 0}) {
    p->planar = planar;
    auto* a = new vmesh_attraction_rec{2.0f, 0, nullptr};
    vmesh_add_item_to_head(&a->list, vertex({0, 0, 0}));
    vmesh_add_item_to_head(&p->attraction_list, a);
    vmesh_run.warning_count = 0;
    vmesh_check_patch_attraction(p);
    EXPECT_EQ(p->attraction_list != nullptr, planar == 1);
    EXPECT_EQ(vmesh_run.warning_count, planar == 1 ? 0 : 1);
  }
}

// The record of patch 4 with every field its own value, by the layout of the version.
Bytes patch_record(const vmesh_patch_rec* on, int V) {
  // Reads the id as the leading int32 of a record, so it relies on curves and vertices keeping
  // their id as first member.
  auto id = [](const void* r) { return *static_cast<const int32_t*>(r); };
  const int32_t c1 = id(on->curves_pos->item), c2 = id(on->curves_pos->next->item);
  const int32_t v1 = id(on->vertices->item);
  Bytes r;
  r.i32(4).i32(6).f32(0.5f);
  // Each version test adds fields that exist only from that version on. The order must match the
  // reader exactly, since one field too many or too few shifts everything after it.
  if (V >= 15) r.i32(21);
  r.f32(2.0f).f32(3.0f).i32(22);
  if (V >= 9) r.f32(0.01f);
  if (V >= 10) r.i16(2).f64(1).f64(2).f64(3);
  if (V >= 2) r.i32(23);
  r.i32(1).i32(0).i32(1);
  if (V >= 20) r.i32(1);
  if (V >= 15) r.i32(1).i32(1);
  for (int32_t x : {1, 0, 1, 0, 2, 3, 1}) r.i32(x);
  if (V >= 12) r.i32(0);
  for (int32_t x : {1, 1, 0, 1, 24, 1, 1}) r.i32(x);
  for (double x : {0.0, 0.0, 3.0, 2.0, 2.0, 3.0}) r.f64(x);
  // Three vectors: the point (0, 0, 3), the normal (0, 0, 1) and the iso direction (1, 0, 0).
  for (double x : {0.0, 0.0, 3.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0}) r.f64(x);
  if (V >= 20) r.i16(-4);
  r.i32(0).i32(0);
  if (V >= 8) r.i32(1);
  // The first list is the vertices, the second the positive curves, the last the fixed curves.
  r.list({v1}).list({c1, c2}).list({c2}).list({}).list({c1});
  r.i32(1).f32(1.5f).i32(0).list({v1});
  if (V >= 6) r.list({1});
  if (V >= 12) r.i32(1).i32(1);
  if (V >= 15) r.i32(1).i32(1);
  // Versions 15 to 19 also hold one int32 here, so later fields keep their place, but version 19
  // is still expected to load with mirror_octree_given 0.
  if (V >= 20)
    r.i32(1);
  else if (V >= 15)
    r.i32(77);
  r.i32(1);
  if (V >= 10) r.i32(c1).i32(c2);
  // Two groups of lists follow, one list longer each from version 11. The patch id in the second
  // group is what the test finds under dependents.
  const int lists = V >= 11 ? 7 : 6;
  for (int k = 0; k < lists; ++k) k == 1 ? r.list({c1, c2}) : r.list({});
  for (int k = 0; k < lists; ++k) k == 3 ? r.list({1}) : r.list({});
  V >= 19 ? r.i32(5).i32(6) : r.i16(5).i16(6);
  // Each string has its length first, without the terminator: 0 leaves node_property null, 2 is
  // followed by three bytes.
  r.i32(0).i32(2).put('E').put('P').put('\0');
  r.list({}).list({1}).list({});
  return r;
}

TEST_F(VmeshPatchTest, StreamRecordOfEveryVersionAndTheCurrentOneWrittenBack) {
  vmesh_patch_rec* on = square(1, 3);
  // Values expected after loading. Where a version lacks the field, the creation default must
  // survive: off_plane is 1 before version 12, and epsilon is the option's 0.25 before version 9.
  struct Case {
    int version;
    int32_t aux_c, master, noslave, off_plane, octree_given, iso_type;
    bool parent, lcs;
    float epsilon;
  };
  const Case cases[] = {{20, 21, 1, 1, 0, 1, -4, true, true, 0.01f}, {19, 21, 0, 1, 0, 0, 0, true, true, 0.01f},
                        {14, 0, 0, 0, 0, 0, 0, true, true, 0.01f},   {11, 0, 0, 0, 1, 0, 0, true, true, 0.01f},
                        {8, 0, 0, 0, 1, 0, 0, true, false, 0.25f},   {5, 0, 0, 0, 1, 0, 0, false, false, 0.25f}};
  int id = 4;
  for (const Case& k : cases) {
    const std::string what = "version " + std::to_string(k.version);
    // Must precede patch(), because creation copies eps into the patch.
    vmesh_settings.o.eps = 0.25;
    vmesh_patch_rec* p = patch(id);
    Bytes record = patch_record(on, k.version);
    // The id's low byte comes first, so replacing one byte matches the record to the new patch;
    // the ids here stay far below 256.
    record.b[0] = static_cast<uint8_t>(id++);
    {
      StreamReader reader(record.b, k.version);
      vmesh_read_patch_from_file(p);
    }
    EXPECT_EQ(p->property, 6) << what;
    EXPECT_EQ(p->aux_flag_c, k.aux_c) << what;
    EXPECT_EQ(p->aux_flag_d, 22) << what;
    EXPECT_EQ(p->epsilon, k.epsilon) << what;
    EXPECT_EQ(p->master, k.master) << what;
    EXPECT_EQ(p->noslave, k.noslave) << what;
    EXPECT_EQ(p->off_plane, k.off_plane) << what;
    EXPECT_EQ(p->outer_claim, 3) << what;
    EXPECT_EQ(p->aux_flag_b, 24) << what;
    EXPECT_EQ(p->normal[2], 1.0) << what;
    EXPECT_EQ(p->iso_direction[0], 1.0) << what;
    EXPECT_EQ(p->iso_type, k.iso_type) << what;
    EXPECT_EQ(p->parent == on, k.parent) << what;
    EXPECT_EQ(vmesh_count_list_items(p->curves_pos), 2) << what;
    EXPECT_EQ(p->curves_pos->item, on->curves_pos->item) << what;
    EXPECT_EQ(p->fixed_curves->item, on->curves_pos->item) << what;
    ASSERT_NE(p->attraction_list, nullptr) << what;
    EXPECT_EQ(static_cast<vmesh_attraction_rec*>(p->attraction_list->item)->factor, 1.5f) << what;
    EXPECT_EQ(p->mirror_octree_given, k.octree_given) << what;
    EXPECT_EQ(p->mirror_patch, on) << what;
    EXPECT_EQ(p->lcs_curve2 != nullptr, k.lcs) << what;
    EXPECT_EQ(p->dependents[VMESH_REG_PATCH]->item, on) << what;
    EXPECT_EQ(p->quad_elem_group, 6) << what;
    EXPECT_EQ(p->node_property, nullptr) << what;
    EXPECT_EQ(std::string(p->elem_property), "EP") << what;
    EXPECT_EQ(p->coincide_patches->item, on) << what;
    // Only the current version can be compared byte for byte, as older records lack fields that
    // the writer puts out.
    if (k.version == VMESH_STREAM_VERSION) EXPECT_EQ(written([&] { vmesh_write_patch_to_file(p); }), record.b);
  }
  // A cut record, an unknown attraction kind and "-H".
  vmesh_patch_rec* p = patch(id);
  Bytes record = patch_record(on, VMESH_STREAM_VERSION);
  record.b[0] = static_cast<uint8_t>(id++);
  Bytes cut = record;
  // 100 bytes end inside the run of seven int32 flags, well before the box and the lists.
  cut.b.resize(100);
  {
    StreamReader reader(cut.b, VMESH_STREAM_VERSION);
    EXPECT_EQ(vmesh_raised([&] { vmesh_read_patch_from_file(p); }).number, 3017);
  }
  // With this option off, the same record must load with quad and mapped cleared.
  vmesh_settings.o.quad_hexa = 0;
  vmesh_patch_rec* q = patch(id);
  record.b[0] = static_cast<uint8_t>(id);
  {
    StreamReader reader(record.b, VMESH_STREAM_VERSION);
    vmesh_read_patch_from_file(q);
  }
  EXPECT_EQ(q->quad, 0);
  EXPECT_EQ(q->mapped, 0);
}

TEST_F(VmeshPatchTest, ModelWithPatchesIsSavedAndReloadedToTheSameBytes) {
  vmesh_patch_rec* p = square(1, 3);
  p->normal[2] = 1;
  p->elem_property = new char[3]{'E', 'P', '\0'};
  vmesh_run.fresh = 1;
  std::vector<uint8_t> saved = written([] { vmesh_write_model_to_file(); });
  // The registry is emptied before the model record is reset, so the reload starts from nothing.
  // Pointers from before are not used again; the patch is fetched by id.
  vmesh_destroy_registry();
  vmesh_model = vmesh_model_rec{};
  vmesh_run.fresh = 1;
  {
    StreamReader reader(saved, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  vmesh_patch_rec* back = vmesh_get_patch_by_id(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(vmesh_count_list_items(back->curves_pos), 4);
  EXPECT_EQ(static_cast<vmesh_curve_rec*>(back->curves_pos->item)->bounded_patches->item, back);
  // Writing the reloaded model again compares every stored field at once, including those not
  // checked above.
  EXPECT_EQ(written([] { vmesh_write_model_to_file(); }), saved);
}

}  // namespace
