// Regions of the mesher's model: creation, removal with dependents, mesh reset, the
// curve between two vertices and the stream record of each stream version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshModelFixture.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"

namespace {

using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

// Builds small models by hand and checks how region records behave in them, from their first
// values to their bytes in a stream. The helpers make registered regions, and curves that both end
// vertices list, so removal and searches find the links they follow. Tests that need a bounded
// region array or a clean model call reset first. The stream tests go another way: region_record
// lays out the bytes, a reader is put over them, and the region that receives them is created
// without registration, so the test itself destroys and deletes it.
class VmeshRegionTest : public zk_test::VmeshModelTest {
 protected:
  static vmesh_region_rec* region(int id) {
    vmesh_region_rec* r = vmesh_create_region(id);
    vmesh_register_entity(VMESH_REGION, r);
    return r;
  }
  // Hides the base fixture's helper of the same name, which still makes the record. The links to
  // the region and to the end vertices are added here; pass nullptr for a curve that does not
  // itself belong to a region. When a and b are the same vertex, both calls work on that one list.
  static vmesh_curve_rec* curve(int id, vmesh_vertex_rec* a, vmesh_vertex_rec* b, vmesh_region_rec* in) {
    vmesh_curve_rec* c = VmeshModelTest::curve(id, a, b);
    c->region = in;
    vmesh_add_item_to_head(&a->bounded_curves, c);
    vmesh_add_item_to_head(&b->bounded_curves, c);
    return c;
  }
};

TEST_F(VmeshRegionTest, ANewRegionHasTheInitialValues) {
  // The last number bounds the region ids at 4, so id 4 takes the last slot and id 5, created
  // further down, is the first one refused.
  reset(10, {0, 0, 0, 0, 0, 4});
  vmesh_region_rec* r = vmesh_create_region(4);
  // Id n sits at offset n - 1, so region 4 is at offset 3.
  EXPECT_EQ(r, static_cast<vmesh_region_rec*>(vmesh_model.registry.arrays[VMESH_REG_REGION]) + 3);
  EXPECT_EQ(r->factor, 1.0f);
  EXPECT_EQ(r->output_elems, 1);
  EXPECT_EQ(r->base_kind, -1);
  for (int32_t i : r->map_indices) EXPECT_EQ(i, -1);
  // The region was created but never registered, so this lookup succeeds through the array alone.
  EXPECT_EQ(vmesh_get_region_by_id(4), r) << "an array slot is found by its stored id";
  const auto e = vmesh_raised([] { vmesh_create_region(5); });
  EXPECT_EQ(e.number, 3217);
  EXPECT_NE(e.text.find("Region with too high identification number (5) encountered"), std::string::npos) << e.text;
}

// Vertex 4 is fixed in region 8; region 8 is built on curve 3.
TEST_F(VmeshRegionTest, RemovalTakesFixedEntitiesAndFollowsItsBase) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  vmesh_region_rec* r = region(8);
  vmesh_curve_rec* c = curve(3, a, b, nullptr);
  vmesh_vertex_rec* inside = vertex(4);
  inside->region = r;
  vmesh_add_item_to_head(&r->fixed_vertices, inside);
  // The dependent comes first and the entity it hangs on second: vertex 4 goes when region 8 goes,
  // and region 8 goes when curve 3 goes.
  vmesh_add_entity_dependency(VMESH_VERTEX, inside, VMESH_REGION, r);
  vmesh_add_entity_dependency(VMESH_REGION, r, VMESH_CURVE, c);
  testing::internal::CaptureStderr();
  vmesh_remove_curve(c, nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  // Dependents are removed before what they depend on, so removing curve 3 reports the deepest
  // entity first: 4, then 8, then 3.
  EXPECT_EQ(removal_lines(printed),
            (std::vector<std::string>{"Removing vertex 4", "Removing region 8", "Removing curve 3"}))
      << printed;
  EXPECT_EQ(vmesh_count_entities(VMESH_REGION), 0);
  // Vertex 1 only bounds the curve and was not declared its dependent, so it outlives it.
  EXPECT_EQ(vmesh_get_vertex_by_id(1), a);
}

TEST_F(VmeshRegionTest, RemovingAFixedVertexUnlinksItFromTheRegion) {
  vmesh_region_rec* r = region(8);
  vmesh_vertex_rec* inside = vertex(4);
  // The membership is recorded on both sides, in the vertex and in the region's list. No
  // dependency is declared, so removal has to find the region through the vertex's own pointer; a
  // list entry left behind would refer to a released record.
  inside->region = r;
  vmesh_add_item_to_head(&r->fixed_vertices, inside);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(inside, nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(r->fixed_vertices, nullptr);
  EXPECT_EQ(vmesh_get_region_by_id(8), r);
}

TEST_F(VmeshRegionTest, MeshResetKeepsTheIsoGridCounters) {
  vmesh_region_rec* r = region(2);
  r->discretized = 1, r->volume = 5.0f;
  // Each counter gets its own nonzero value, so a kept one can be told from a cleared or shifted
  // one: indices 8 and 9 must still read 9 and 10 after the reset.
  for (int k = 0; k < 15; ++k) r->mesh_counters_a[k] = k + 1;
  r->mesh_counters_b[2] = 7;
  r->map_indices[3] = 4;
  vmesh_reset_region_mesh(r);
  EXPECT_EQ(r->discretized, 0);
  EXPECT_EQ(r->volume, 0.0f);
  for (int k = 0; k < 15; ++k) EXPECT_EQ(r->mesh_counters_a[k], k == 8 || k == 9 ? k + 1 : 0) << k;
  EXPECT_EQ(r->mesh_counters_b[2], 0);
  // Map indices go back to -1, the value a new region has, and not to 0 like the counters.
  EXPECT_EQ(r->map_indices[3], -1);
}

TEST_F(VmeshRegionTest, CurveBetweenTwoVerticesMustBeUniqueInTheRegion) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  vmesh_vertex_rec* c = vertex(3);
  vmesh_region_rec* r = region(8);
  vmesh_region_rec* other = region(9);
  // The three curves form a triangle over vertices 1, 2 and 3, with the side from 2 to 3 owned by
  // region 9 instead of 8.
  vmesh_curve_rec* ab = curve(1, a, b, r);
  curve(2, a, c, r);
  curve(3, b, c, other);
  EXPECT_EQ(vmesh_find_curve_between_vertices(a, b, r), ab);
  EXPECT_EQ(vmesh_find_curve_between_vertices(b, a, r), ab);
  EXPECT_EQ(vmesh_find_curve_between_vertices(b, c, r), nullptr) << "the joining curve is another region's";
  // This curve runs from 2 to 1, against curve 1. Direction does not matter to the search, so
  // there are now two candidates and the answer becomes null.
  curve(4, b, a, r);
  EXPECT_EQ(vmesh_find_curve_between_vertices(a, b, r), nullptr) << "two curves join them";
  // A curve on the region's boundary belongs to it through the surface it bounds.
  vmesh_vertex_rec* d = vertex(5);
  vmesh_curve_rec* cd = curve(5, c, d, nullptr);
  EXPECT_EQ(vmesh_find_curve_between_vertices(c, d, r), nullptr);
  vmesh_surface_rec wall;
  wall.id = 1;
  wall.outer_region = r;
  vmesh_add_item_to_head(&cd->bounded_surfaces, &wall);
  EXPECT_EQ(vmesh_find_curve_between_vertices(d, c, r), cd);
  // The wall is a local variable while the curve stays in the model until teardown, so the list
  // that points to the wall is emptied before the wall goes out of scope.
  cd->bounded_surfaces = vmesh_destroy_list(cd->bounded_surfaces);
}

// Curve 1 from vertex 1 to 2 on an extrusion base, vertex 3 fixed to it at its middle;
// curves fixed to curve 1 stand under walls fixed inside region 8. A fixed vertex that
// only one such curve reaches would leave a wall ending in mid-air.
TEST_F(VmeshRegionTest, BaseCurveFixationNeedsTwoInternalCurvesAtEachFixedVertex) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> fixed;  // curves fixed to curve 1, by end vertices
    int walls;                               // internal surfaces each of them bounds
    int result;                              // -1: the counters overflow
  };
  // With one wall, the pair {1, 3} reaches fixed vertex 3 once, which is too few, so the result is
  // 0. Adding {3, 2} reaches it a second time and gives 1. End vertices 1 and 2 need no second
  // curve.
  const Case cases[] = {
      {"nothing fixed to the curve", {}, 1, 1},
      {"a wall from an end to the fixed vertex", {{1, 3}}, 1, 0},
      {"two walls meeting at the fixed vertex", {{1, 3}, {3, 2}}, 1, 1},
      {"a curve under two walls", {{1, 3}}, 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case reuses the same ids, so each starts from an empty model.
    reset(10, {});
    vmesh_region_rec* r = region(8);
    vmesh_vertex_rec* v[4] = {nullptr, vertex(1), vertex(2), vertex(3)};
    vmesh_curve_rec* base = curve(1, v[1], v[2], nullptr);
    fix(v[3], base, 0.5);
    // The vector gets its full size here because the curves' lists keep the addresses of its
    // elements; growing it later could move them.
    std::vector<vmesh_surface_rec> walls(c.walls * c.fixed.size());
    int id = 2, w = 0;
    for (const auto& [a, b] : c.fixed) {
      // Id 1 is taken by the base curve, so the fixed curves count up from 2.
      vmesh_curve_rec* q = curve(id++, v[a], v[b], nullptr);
      vmesh_add_item_to_head(&base->subcurves, q);
      for (int k = 0; k < c.walls; ++k, ++w) {
        walls[w].id = 100 + w;
        // The same region on both sides is what makes the surface internal to it.
        walls[w].inner_region = walls[w].outer_region = r;
        vmesh_add_item_to_head(&q->bounded_surfaces, &walls[w]);
      }
    }
    if (c.result < 0) {
      EXPECT_EQ(vmesh_raised([&] { vmesh_check_curve_base_fixation(base, r); }).number, 3864);
    } else {
      EXPECT_EQ(vmesh_check_curve_base_fixation(base, r), c.result);
    }
    // This also runs after the case that raises, so the counters must be back at zero on the error
    // path too.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(v[k]->counter, 0) << "counters are cleared, vertex " << k;
    // The walls die at the end of this pass while the curves stay in the model, so the lists that
    // point to them are emptied first.
    for (vmesh_list_rec* n = base->subcurves; n != nullptr; n = n->next)
      static_cast<vmesh_curve_rec*>(n->item)->bounded_surfaces =
          vmesh_destroy_list(static_cast<vmesh_curve_rec*>(n->item)->bounded_surfaces);
  }
}

TEST_F(VmeshRegionTest, InputOrderStepsWithWrap) {
  // The larger id is made first on purpose: stepping follows the order of registration, not the
  // ids.
  vmesh_region_rec* first = region(5);
  vmesh_region_rec* last = region(2);
  EXPECT_EQ(vmesh_get_next_region(first, 0), last);
  EXPECT_EQ(vmesh_get_next_region(last, 0), nullptr);
  EXPECT_EQ(vmesh_get_next_region(last, 1), first);
  EXPECT_EQ(vmesh_get_prev_region(first, 1), last);
}

// A region record of a stream version: fixed vertex 1, fixed curve 7, LCS curve 7,
// extrusion along curve 7 with the given base kind, dependent vertex 1.
Bytes region_record(int version, int extrude, int base_kind) {
  Bytes r;
  r.i32(8).i32(3).f32(2.5f);
  if (version >= 15) r.f32(0.5f);
  r.f32(1.0f).f32(9.0f);
  if (version >= 2) r.i32(0);
  if (version >= 5) r.i32(1);
  r.i32(0).i32(0);
  if (version >= 12) r.i32(extrude).i32(1);
  r.i32(0).i32(1).i32(1).i32(1).i32(1);  // discretized, outputs, hexa, mapped
  if (version >= 11) r.i32(0);
  for (double x : {0.0, 0.0, 0.0, 1.0, 2.0, 3.0}) r.f64(x);
  if (version >= 5)
    for (double x : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0}) r.f64(x);
  if (version >= 14) r.i32(0);
  // The fourth list holds the fixed vertices and the fifth the fixed curves, both as ids.
  r.list({}).list({}).list({}).list({1}).list({7}).list({}).list({}).list({});
  if (version >= 2) r.i32(7).i32(0).i32(0);
  if (version >= 12 && extrude == 1) {
    r.i32(1);
    if (version >= 15) r.i32(0).i32(1);
    if (version >= 20) r.i32(1);
    r.i32(7);
    if (version >= 15) r.i32(0);
    r.i32(base_kind);
    // Kinds 2, 4 and 5 are followed by one more word; -1 and 3, which the tests below pass, are
    // not.
    if (base_kind == 2 || base_kind == 4 || base_kind == 5) r.i32(0);
  }
  // Two groups of lists follow, with seven lists each from version 11 and six before. The first
  // group stays empty; the second is the dependents, with vertex 1 in its first list.
  const int lists = version >= 11 ? 7 : 6;
  for (int k = 0; k < lists; ++k) r.list({});
  for (int k = 0; k < lists; ++k) k == 0 ? r.list({1}) : r.list({});
  if (version >= 19)
    r.i32(11).i32(12).i32(13).i32(40000);
  else
    r.i16(11).i16(12).i16(13).i16(static_cast<int16_t>(40000 - 65536));
  // A zero length stands for an absent node property, read back as null. The next length, 2, does
  // not count the terminating zero, although that byte is stored.
  r.i32(0);
  r.i32(2);
  r.b.insert(r.b.end(), {'E', 'P', 0});
  return r;
}

TEST_F(VmeshRegionTest, StreamRecordOfEachVersionReadsItsFields) {
  struct Case {
    int version;
    int extrude, iso;
    float iso_size;
  };
  // Fields a version does not store must come out as zero: iso_size below 15, extrude below 12 and
  // iso below 5.
  const Case cases[] = {{20, 1, 1, 0.5f}, {15, 1, 1, 0.5f}, {12, 1, 1, 0.0f}, {11, 0, 1, 0.0f}, {4, 0, 0, 0.0f}};
  vmesh_vertex_rec* v = vertex(1);
  // The record names vertex 1 and curve 7 only by id, so both must exist before it is read. One
  // vertex serves as both ends of the curve.
  vmesh_curve_rec* c = curve(7, v, v, nullptr);
  for (const Case& k : cases) {
    vmesh_region_rec* r = vmesh_create_region(8);
    std::vector<uint8_t> bytes = region_record(k.version, 1, -1).b;
    {
      StreamReader reader(bytes, k.version);
      vmesh_read_region_from_file(r);
    }
    EXPECT_EQ(r->property, 3) << k.version;
    EXPECT_EQ(r->size, 2.5f) << k.version;
    EXPECT_EQ(r->iso_size, k.iso_size) << k.version;
    EXPECT_EQ(r->iso, k.iso) << k.version;
    EXPECT_EQ(r->extrude, k.extrude) << k.version;
    EXPECT_EQ(r->box[5], 3.0) << k.version;
    ASSERT_NE(r->fixed_vertices, nullptr) << k.version;
    EXPECT_EQ(r->fixed_vertices->item, v);
    EXPECT_EQ(r->fixed_curves->item, c);
    EXPECT_EQ(r->lcs_curves[0], k.version >= 2 ? c : nullptr) << k.version;
    EXPECT_EQ(r->extrusion_curve, k.extrude == 1 ? c : nullptr) << k.version;
    EXPECT_EQ(r->dependents[VMESH_REG_VERTEX]->item, v) << k.version;
    EXPECT_EQ(r->elem_groups[3], 40000) << "16-bit ids fill the low half, version " << k.version;
    EXPECT_EQ(r->node_property, nullptr);
    EXPECT_STREQ(r->elem_property, "EP") << k.version;
    EXPECT_EQ(r->hexa, 1);
    // Bytes are compared only for the current stream version; the older layouts are only read.
    if (k.version == VMESH_STREAM_VERSION) EXPECT_EQ(written([&] { vmesh_write_region_to_file(r); }), bytes);
    // Destroying releases what the record holds and delete the record itself, before the next pass
    // creates region 8 again.
    vmesh_destroy_region(r);
    delete r;
  }
}

TEST_F(VmeshRegionTest, StreamRecordBaseKindsAndTheStructuredSwitch) {
  vmesh_vertex_rec* v = vertex(1);
  curve(7, v, v, nullptr);
  // The bytes still carry 1 for both hexa and mapped, so the zeros expected below come from this
  // option and not from the stream.
  vmesh_model.option_H_flag = 0;
  vmesh_region_rec* r = vmesh_create_region(8);
  std::vector<uint8_t> bytes = region_record(20, 1, -1).b;
  {
    StreamReader reader(bytes, 20);
    vmesh_read_region_from_file(r);
  }
  EXPECT_EQ(r->hexa, 0) << "option -H drops the stored request";
  EXPECT_EQ(r->mapped, 0);
  EXPECT_EQ(r->base_kind, -1) << "a region saved before its base was found reloads";
  vmesh_destroy_region(r);
  delete r;
  // Base kind -1 was accepted above, while 3 is refused with error 3864.
  bytes = region_record(20, 1, 3).b;
  r = vmesh_create_region(8);
  StreamReader reader(bytes, 20);
  EXPECT_EQ(vmesh_raised([&] { vmesh_read_region_from_file(r); }).number, 3864);
  vmesh_destroy_region(r);  // what was read before the refusal stays with the record
  delete r;
}

}  // namespace
