// Surface records of the mesher's binary model stream: read from fixtures built field by
// field from the record layout for the current and older versions and the legacy Bezier
// kind, written back to the same bytes, and a whole model saved and reloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vmesh/zelto_glue.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"
#include "VmeshSurfaceFixture.h"

namespace {

using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

// The tests share one method: surface_record builds the expected bytes by hand, a StreamReader
// feeds them to the mesher's reader, and written() captures what the writer puts out for
// comparison. The references in a record are ids, so the entities they name must be in the
// registry before the read.
class VmeshSurfaceStreamTest : public vmesh_test::SurfaceModel {
 protected:
  void SetUp() override {
    SurfaceModel::SetUp();
    // The inherited set-up renews the registry and the model but not the settings, so the options
    // are kept here for TearDown to put back after a test such as the one that changes quad_hexa.
    saved_ = vmesh_settings.o;
  }
  void TearDown() override {
    vmesh_settings.o = saved_;
    vmesh_run.fresh = 1;
    SurfaceModel::TearDown();
  }
  // The surface whose curves and vertices the records refer to, and a fresh record.
  vmesh_surface_rec* base(int degree) {
    // One corner is lifted to z = 1, so the patch is not flat. On a new fixture it takes surface
    // id 1, vertices 1 to 4 and curves 1 to 4, which is why a literal 1 in a record means this
    // surface.
    return bilinear(1, {0, 0, 0}, {0, 2, 0}, {2, 2, 1}, {2, 0, 0}, degree, degree);
  }
  static vmesh_surface_rec* fresh(int id) {
    vmesh_surface_rec* s = vmesh_create_surface(id);
    // The surface is entered in the model at once, so that ids read from a stream can be resolved
    // to it.
    vmesh_insert_surface(s);
    return s;
  }
  vmesh_options_rec saved_;
};

// Chooses the layout and the few values that the tests vary. The defaults give a biquadratic
// record of the current version that reads without error.
struct Layout {
  int version = VMESH_STREAM_VERSION;
  int legacy = 0;
  int degree = 2;  // of both directions, one span
  int32_t attraction_kind = 1;
  bool curves = true;  // the boundary curve references, or none
};

// The record of surface 9 on the four curves and corners of the base surface, every field
// with its own value, by the layout of the version.
Bytes surface_record(const vmesh_surface_rec* on, const Layout& L) {
  // n is the number of control points in each direction, so degree 2 gives n = 3 and 2n = 6 knots.
  const int V = L.version, n = L.degree + 1;
  Bytes r;
  r.i32(9).i32(7);
  // The legacy kind stores just the two point counts. Parameter range, knots and multiplicities
  // are absent, and the reader has to supply those of a single Bezier span.
  if (L.legacy != 0) {
    r.i16(static_cast<int16_t>(n)).i16(static_cast<int16_t>(n));
  } else {
    r.i16(static_cast<int16_t>(L.degree)).i16(static_cast<int16_t>(L.degree));
    // The range deliberately disagrees with the knots, which run from 0 to 1, so a range
    // recomputed from the knots would not pass for the stored one.
    r.f64(1.5).f64(-2).f64(3.5).f64(4);
    r.i16(1).i16(1).i16(static_cast<int16_t>(2 * n)).i16(static_cast<int16_t>(2 * n));
    r.i16(static_cast<int16_t>(n)).i16(static_cast<int16_t>(n));
    r.i16(static_cast<int16_t>(n)).i16(static_cast<int16_t>(n)).i16(static_cast<int16_t>(n)).i16(static_cast<int16_t>(n));
    for (int d = 0; d < 2; ++d)
      for (int i = 0; i < 2 * n; ++i) r.f64(i < n ? 0.0 : 1.0);
  }
  r.i16(5).i16(6);
  r.f32(0.5f).f32(0.25f).f32(2.0f).f32(3.0f);
  r.i32(4);
  // From here on the version decides which fields exist. A wrong threshold shifts whatever
  // follows, so the fields checked near the end of the record also guard the layout before them.
  if (V >= 10) r.i16(-1).f64(1).f64(2).f64(3);
  if (V >= 2) r.i32(11);
  r.i32(0).i32(1);
  if (V >= 20) r.i32(1);
  if (V >= 15) r.i32(1).i32(0);
  for (int32_t flag : {0, 1, 0, 1, 0, 2, 3, 1, 1, 1, 0, 1, 5, 1, 1}) r.i32(flag);
  if (V >= 11) r.i32(1);
  if (V >= 18) r.i32(1);
  for (double x : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) r.f64(x);
  r.f64(0).f64(0).f64(1);
  for (const vmesh_vertex_rec* v : on->vertex) r.i32(v->id);
  // Id 0 stands for no curve.
  for (const vmesh_curve_rec* c : on->curve) r.i32(L.curves ? c->id : 0);
  for (int32_t x : on->reversed) r.i32(x);
  // Just the interior points are stored, since the boundary ones belong to the curves: (3 - 2)^2 =
  // 1 point for degree 2 and none for degree 1.
  for (int k = 0; k < (n - 2) * (n - 2); ++k) {
    r.f64(7).f64(8).f64(9);
    // Up to version 2 the weight is a float. 1.25 is exact in both widths, so one expected value
    // serves all versions.
    V <= 2 ? r.f32(1.25f) : r.f64(1.25);
    r.f32(0.75f);
    if (V >= 4) r.i32(0);
  }
  r.i32(0).i32(0);
  r.i32(1).f64(0.1).f64(0.2).f64(0.6).f64(0.7);
  r.list({on->vertex[0]->id}).list({}).list({}).list({});
  r.i32(1).f32(2.5f).i32(L.attraction_kind).list({on->curve[0]->id});
  if (V >= 6) r.list({1});
  if (V >= 12) r.i32(1).i32(0);
  if (V >= 15) r.i32(1).i32(1);
  // Versions 15 to 19 have a value in this place too. The 99 must be consumed to keep the later
  // fields aligned, but none of the fields checked for those versions may show it.
  if (V >= 20)
    r.i32(1);
  else if (V >= 15)
    r.i32(99);
  r.i32(1);
  if (V >= 10) r.i32(on->curve[0]->id).i32(on->curve[1]->id);
  // There is one list for each kind of entity, and versions before 11 have one kind fewer.
  // Position 1 holds curves and position 2 surfaces; a second set of equal length follows, all
  // empty.
  const int lists = V >= 11 ? 7 : 6;
  for (int k = 0; k < lists; ++k)
    k == 1 ? r.list({on->curve[0]->id, on->curve[1]->id, on->curve[2]->id, on->curve[3]->id}) : k == 2 ? r.list({1}) : r.list({});
  for (int k = 0; k < lists; ++k) r.list({});
  // The element groups grew from 16 to 32 bits with version 19, so an older record is four bytes
  // shorter here.
  if (V >= 19)
    r.i32(3).i32(4);
  else
    r.i16(3).i16(4);
  // The length 2 leaves out the terminating zero, although that byte is stored. The following
  // length 0 has no bytes after it and reads back as a null elem_property.
  r.i32(2).put('N').put('P').put('\0').i32(0);
  r.list({}).list({}).list({});
  return r;
}

TEST_F(VmeshSurfaceStreamTest, CurrentRecordIsReadFieldByFieldAndWrittenBackToTheSameBytes) {
  vmesh_surface_rec* on = base(2);
  vmesh_surface_rec* s = fresh(9);
  Bytes record = surface_record(on, {});
  {
    // The block ends the reader before the record is written back further down.
    StreamReader reader(record.b, VMESH_STREAM_VERSION);
    vmesh_read_surface_from_file(s);
  }
  EXPECT_EQ(s->property, 7);
  EXPECT_EQ(s->degree_u, 2);
  EXPECT_EQ(s->u_start, 1.5);
  EXPECT_EQ(s->v_end, 4);
  EXPECT_EQ(s->knot_count_v, 6);
  EXPECT_EQ(s->sampling_v, 6);
  EXPECT_EQ(s->attraction, 3.0f);
  EXPECT_EQ(s->mesh_state, 4);
  EXPECT_EQ(s->diagonal, -1);
  EXPECT_EQ(s->diagonal_point[2], 3);
  EXPECT_EQ(s->aux_flag_a, 11);
  EXPECT_EQ(s->master, 1);
  EXPECT_EQ(s->noslave, 1);
  EXPECT_EQ(s->inner_claim, 2);
  EXPECT_EQ(s->outer_claim, 3);
  EXPECT_EQ(s->aux_flag_b, 5);
  EXPECT_EQ(s->output_elems, 0);
  EXPECT_EQ(s->extent[5], 5);
  EXPECT_EQ(s->plane_normal[2], 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s->vertex[k], on->vertex[k]);
    EXPECT_EQ(s->curve[k], on->curve[k]);
  }
  // The net: the boundary curves' points around the interior point read.
  EXPECT_EQ(s->ctrl_net[0], on->ctrl_net[0]);
  // The comparison is of pointers: boundary points are shared with the curves. With u running
  // fastest in the 3 by 3 net, index 7 is u = 1, v = 2, the middle of side 2.
  EXPECT_EQ(s->ctrl_net[7], on->ctrl_net[7]) << "the reversed side 2";
  // Index 4 is the interior point, which each surface holds for itself even when both have the
  // same curves.
  EXPECT_NE(s->ctrl_net[4], on->ctrl_net[4]);
  EXPECT_EQ(s->ctrl_net[4]->y, 8);
  EXPECT_EQ(s->ctrl_net[4]->weight, 1.25);
  ASSERT_NE(s->parent, nullptr);
  EXPECT_EQ(s->parent->surface, on);
  EXPECT_EQ(s->parent->v_max, 0.7);
  ASSERT_NE(s->attraction_list, nullptr);
  const auto* a = static_cast<const vmesh_attraction_rec*>(s->attraction_list->item);
  EXPECT_EQ(a->factor, 2.5f);
  EXPECT_EQ(a->kind, 1);
  EXPECT_EQ(a->list->item, on->curve[0]);
  EXPECT_EQ(s->duplicates->item, on);
  EXPECT_EQ(s->mirror_octree_given, 1);
  EXPECT_EQ(s->mirror_surface, on);
  EXPECT_EQ(s->lcs_curve2, on->curve[1]);
  EXPECT_EQ(vmesh_count_list_items(s->depends_on[VMESH_REG_CURVE]), 4);
  EXPECT_EQ(s->depends_on[VMESH_REG_CURVE]->item, on->curve[0]) << "stream order";
  EXPECT_EQ(s->quad_elem_group, 4);
  EXPECT_EQ(std::string(s->node_property), "NP");
  EXPECT_EQ(s->elem_property, nullptr);
  // Comparing all the bytes also covers the fields that have no expectation of their own above.
  EXPECT_EQ(written([&] { vmesh_write_surface_to_file(s); }), record.b);
}

TEST_F(VmeshSurfaceStreamTest, TwoByTwoSurfaceCarriesNoControlPoints) {
  vmesh_surface_rec* on = base(1);
  vmesh_surface_rec* s = fresh(9);
  Layout L;
  L.degree = 1;
  Bytes record = surface_record(on, L);
  {
    StreamReader reader(record.b, VMESH_STREAM_VERSION);
    vmesh_read_surface_from_file(s);
  }
  // With two points each way the net consists of the corners, so all four pointers are shared with
  // the base surface.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->ctrl_net[k], on->ctrl_net[k]);
  EXPECT_EQ(written([&] { vmesh_write_surface_to_file(s); }), record.b);
}

TEST_F(VmeshSurfaceStreamTest, OlderVersionsReadTheirFieldsAndKeepTheDefaultsOfTheOthers) {
  struct Case {
    int version;
    int legacy;
    int32_t master, noslave, smoothness, negative, octree_given, mirror_weak;
    int16_t diagonal;
    bool duplicates, lcs;
  };
  // Each expectation follows from the thresholds in surface_record. Version 12, for example, has
  // mirror_weak (from 12) and smoothness_exempt (from 11), but noslave (from 15) stays 0. The
  // versions sit at or near the steps, so a threshold moved by the reader shows up.
  const Case cases[] = {
      {20, 0, 1, 1, 1, 1, 1, 1, -1, true, true},   {19, 0, 0, 1, 1, 1, 0, 1, -1, true, true},
      {17, 0, 0, 1, 1, 0, 0, 1, -1, true, true},   {15, 0, 0, 1, 1, 0, 0, 1, -1, true, true},
      {12, 0, 0, 0, 1, 0, 0, 1, -1, true, true},   {11, 0, 0, 0, 1, 0, 0, 0, -1, true, true},
      {10, 0, 0, 0, 0, 0, 0, 0, -1, true, true},   {6, 0, 0, 0, 0, 0, 0, 0, 0, true, false},
      {5, 0, 0, 0, 0, 0, 0, 0, 0, false, false},   {2, 0, 0, 0, 0, 0, 0, 0, 0, false, false},
      {16, 1, 0, 1, 1, 0, 0, 1, -1, true, true},
  };
  vmesh_surface_rec* on = base(2);
  int id = 9;
  for (const Case& k : cases) {
    const std::string what = "version " + std::to_string(k.version) + (k.legacy ? " legacy" : "");
    vmesh_surface_rec* s = fresh(id);
    Layout L;
    L.version = k.version, L.legacy = k.legacy;
    Bytes record = surface_record(on, L);
    // The record begins with its id, low byte first, so changing one byte renumbers it to match
    // the new surface. This works for ids below 256.
    record.b[0] = static_cast<uint8_t>(id++);
    {
      StreamReader reader(record.b, k.version, k.legacy);
      vmesh_read_surface_from_file(s);
    }
    EXPECT_EQ(s->master, k.master) << what;
    EXPECT_EQ(s->noslave, k.noslave) << what;
    EXPECT_EQ(s->smoothness_exempt, k.smoothness) << what;
    EXPECT_EQ(s->negative_weight, k.negative) << what;
    EXPECT_EQ(s->mirror_octree_given, k.octree_given) << what;
    EXPECT_EQ(s->mirror_weak, k.mirror_weak) << what;
    EXPECT_EQ(s->diagonal, k.diagonal) << what;
    EXPECT_EQ(s->duplicates != nullptr, k.duplicates) << what;
    EXPECT_EQ(s->lcs_curve1 != nullptr, k.lcs) << what;
    EXPECT_EQ(s->aux_flag_a, k.version >= 2 ? 11 : 0) << what;
    EXPECT_EQ(s->tri_elem_group, 3) << what;
    EXPECT_EQ(s->quad_elem_group, 4) << what;
    EXPECT_EQ(s->ctrl_net[4]->weight, 1.25) << what;
    EXPECT_EQ(std::string(s->node_property), "NP") << what;
    EXPECT_EQ(s->degree_v, 2) << what;
    // For degree 2 the knots are 0 0 0 1 1 1, so index 3 is the first 1 and the second distinct
    // knot has multiplicity 3. The legacy case must arrive at the same values without having them
    // in its record.
    EXPECT_EQ(s->knots_u[3], 1.0) << what;
    EXPECT_EQ(s->multiplicity_v[1], 3) << what;
    EXPECT_EQ(s->u_start, k.legacy ? 0.0 : 1.5) << what;
  }
}

TEST_F(VmeshSurfaceStreamTest, FaultyRecordsEndTheRunWithTheirMessages) {
  vmesh_surface_rec* on = base(2);
  struct Case {
    const char* what;
    int cut;  // bytes kept, 0 for all
    int32_t attraction_kind;
    int expected;
  };
  // The fixed part ends after 422 bytes; the interior point takes 40.
  const Case cases[] = {{"attraction of an unknown kind", 0, 2, 3864},
                        {"cut in the knots", 120, 1, 3017},
                        {"cut in the flags", 300, 1, 3017},
                        {"cut in the control point", 440, 1, 3017}};
  int id = 9;
  for (const Case& k : cases) {
    // Each case reads into a surface of its own, so whatever a failed read leaves behind cannot
    // affect the next case.
    vmesh_surface_rec* s = fresh(id);
    Layout L;
    L.attraction_kind = k.attraction_kind;
    Bytes record = surface_record(on, L);
    record.b[0] = static_cast<uint8_t>(id++);
    // The cuts follow from the layout: the knots fill bytes 64 to 160, the flags end at 302 and
    // the control point spans 422 to 462. A field added to the fixed part moves these bounds.
    if (k.cut != 0) record.b.resize(static_cast<size_t>(k.cut));
    StreamReader reader(record.b, VMESH_STREAM_VERSION);
    EXPECT_EQ(vmesh_raised([&] { vmesh_read_surface_from_file(s); }).number, k.expected) << k.what;
  }
  // A record without its boundary curves cannot rebuild its net.
  vmesh_surface_rec* s = fresh(id);
  Layout L;
  L.curves = false;
  Bytes record = surface_record(on, L);
  record.b[0] = static_cast<uint8_t>(id);
  StreamReader reader(record.b, VMESH_STREAM_VERSION);
  EXPECT_EQ(vmesh_raised([&] { vmesh_read_surface_from_file(s); }).number, 3017);
}

TEST_F(VmeshSurfaceStreamTest, OptionMinusHClearsTheQuadrilateralRequests) {
  vmesh_surface_rec* on = base(2);
  for (int quads : {1, 0}) {
    vmesh_settings.o.quad_hexa = quads;
    vmesh_surface_rec* s = fresh(9 + quads);
    // The record asks for both quad and mapped in either pass, so a 0 afterwards can come only
    // from the option.
    Bytes record = surface_record(on, {});
    record.b[0] = static_cast<uint8_t>(9 + quads);
    StreamReader reader(record.b, VMESH_STREAM_VERSION);
    vmesh_read_surface_from_file(s);
    EXPECT_EQ(s->quad, quads);
    EXPECT_EQ(s->mapped, quads);
  }
}

TEST_F(VmeshSurfaceStreamTest, ListsOfSurfacesKeepTheirOrder) {
  vmesh_surface_rec* a = fresh(4);
  vmesh_surface_rec* b = fresh(2);
  vmesh_list_rec* list = nullptr;
  vmesh_add_item_to_head(&list, a);
  // Adding at the head makes the list b, a, hence the ids 2, 4 below. A reader that simply added
  // each item at the head would return them reversed.
  vmesh_add_item_to_head(&list, b);
  const std::vector<uint8_t> bytes = written([&] { vmesh_write_surface_list_to_file(list); });
  EXPECT_EQ(bytes, Bytes().list({2, 4}).b);
  std::vector<uint8_t> copy = bytes;
  vmesh_list_rec* read = nullptr;
  {
    StreamReader reader(copy, VMESH_STREAM_VERSION);
    vmesh_read_surface_list_from_file(&read);
  }
  ASSERT_EQ(vmesh_count_list_items(read), 2);
  EXPECT_EQ(read->item, b);
  EXPECT_EQ(read->next->item, a);
  std::vector<uint8_t> empty = written([] { vmesh_write_surface_list_to_file(nullptr); });
  EXPECT_EQ(empty, Bytes().i32(0).b);
  // The lists were made by this test and are released here; the surfaces in them stay with the
  // registry.
  vmesh_destroy_list(list);
  vmesh_destroy_list(read);
}

TEST_F(VmeshSurfaceStreamTest, ModelWithSurfacesIsSavedAndReloadedToTheSameBytes) {
  vmesh_surface_rec* plane = base(2);
  vmesh_surface_rec* cyl = cylinder(2, 2.0, 5.0);
  cyl->parent = new vmesh_surface_box_rec{plane, 0, 0, 1, 0.5};
  // The dependency is recorded explicitly beside the parent box, and both links are checked after
  // the reload.
  vmesh_add_entity_dependency(VMESH_SURFACE, cyl, VMESH_SURFACE, plane);
  plane->node_property = new char[3]{'N', 'P', '\0'};
  vmesh_run.fresh = 1;
  std::vector<uint8_t> saved = written([] { vmesh_write_model_to_file(); });
  double before[3];
  // The point is taken now because plane and cyl no longer point to live surfaces once the
  // registry is destroyed; afterwards the surfaces are looked up by id.
  vmesh_get_surface_point(plane, 0.3, 0.6, before);
  vmesh_destroy_registry();
  vmesh_model = vmesh_model_rec{};
  vmesh_run.fresh = 1;
  {
    StreamReader reader(saved, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  ASSERT_EQ(vmesh_count_surfaces(), 2);
  vmesh_surface_rec* p = vmesh_get_surface_by_id(1);
  vmesh_surface_rec* c = vmesh_get_surface_by_id(2);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(c, nullptr);
  // The list holds the newest first; the reloaded input order is the stream's.
  EXPECT_EQ(vmesh_get_next_surface(c, 0), p);
  EXPECT_EQ(c->parent->surface, p);
  EXPECT_EQ(c->depends_on[VMESH_REG_SURFACE]->item, p);
  double after[3];
  vmesh_get_surface_point(p, 0.3, 0.6, after);
  // The tolerance is zero because the doubles are stored in full, so the same evaluation must give
  // identical results.
  vmesh_test::expect_vec(after, {before[0], before[1], before[2]}, 0.0, "reloaded point");
  vmesh_get_surface_point(c, 0.5, 0.5, after);
  // This depends on the arc's middle weight surviving. With sqrt(0.5) the midpoint is (1.414,
  // 1.414) at radius 2, while a weight of 1 would give (1.5, 1.5) at radius 2.12.
  EXPECT_NEAR(std::hypot(after[0], after[1]), 2.0, 1e-13);
  EXPECT_EQ(written([] { vmesh_write_model_to_file(); }), saved);
}

}  // namespace
