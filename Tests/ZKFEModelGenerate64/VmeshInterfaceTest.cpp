// Interfaces of the mesher's model: creation, sides, removal, the completion check and
// the stream record read from fixtures built from the layout of each stream version.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshModelFixture.h"
#include "VmeshRaised.h"
#include "VmeshStreamBytes.h"

namespace {

using zk_test::Bytes;
using zk_test::StreamReader;
using zk_test::vmesh_raised;
using zk_test::written;

class VmeshInterfaceTest : public zk_test::VmeshModelTest {
 protected:
  // Sets both sides before registering, and registration is a separate step because creation alone
  // leaves lookup by id returning null. The sides are fixed to the vertex kind, and a and b may be
  // the same vertex.
  static vmesh_interface_rec* interface(int id, vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
    vmesh_interface_rec* i = vmesh_create_interface(id);
    vmesh_set_interface_sides(i, VMESH_VERTEX, a, b);
    vmesh_register_entity(VMESH_INTERFACE, i);
    return i;
  }
};

TEST_F(VmeshInterfaceTest, ANewInterfaceHasNoSideKindYet) {
  vmesh_interface_rec* i = vmesh_create_interface(2);
  EXPECT_EQ(i->side_kind, VMESH_INTERFACE_NO_SIDE);
  EXPECT_EQ(i->output_elems, 1);
  EXPECT_EQ(i->output_nodes, 0);
  EXPECT_EQ(i->side1, nullptr);
  EXPECT_EQ(vmesh_get_interface_by_id(2), nullptr) << "creation does not register";
  // With no side kind set, the completion check must raise instead of returning. The interface was
  // never registered, so the test deletes it itself.
  const auto r = vmesh_raised([&] { vmesh_check_interface_completion(i); });
  EXPECT_EQ(r.number, 3938) << "a statement that ended right after TYPE";
  EXPECT_NE(r.text.find("redundand keyword TYPE"), std::string::npos) << r.text;
  delete i;
}

TEST_F(VmeshInterfaceTest, AVirtualInterfaceOnOneVertexIsLinkedOnce) {
  vmesh_vertex_rec* v = vertex(1);
  vmesh_interface_rec* i = interface(4, v, v);
  // Both sides name v, yet each direction of the relation holds a single entry, so removing or
  // walking the links meets the interface once.
  EXPECT_EQ(vmesh_count_list_items(v->dependents[VMESH_REG_INTERFACE]), 1);
  EXPECT_EQ(vmesh_count_list_items(i->depends_on[VMESH_REG_VERTEX]), 1);
  vmesh_check_interface_completion(i);
  const std::vector<uint8_t> bytes = written([&] { vmesh_write_interface_to_file(i); });
  ASSERT_GE(bytes.size(), 16u * 4);
  int32_t sides[2];
  // In the written record the side kind is word 13 and the two side ids are words 14 and 15, bytes
  // 56 to 63; the size check above keeps this copy within the buffer.
  std::memcpy(sides, bytes.data() + 14 * 4, 8);
  EXPECT_EQ(sides[0], 1);
  EXPECT_EQ(sides[1], 1) << "the same id twice";
  EXPECT_EQ(vmesh_lookup_interface(4), i);
}

TEST_F(VmeshInterfaceTest, RemovingASideVertexRemovesTheInterfaceFirst) {
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  interface(3, a, b);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(a, nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  // The order matters: the dependent interface goes while both of its vertices still exist, and
  // only then the vertex itself. Vertex 2 survives with an empty interface list.
  EXPECT_EQ(removal_lines(printed), (std::vector<std::string>{"Removing interface 3", "Removing vertex 1"}))
      << printed;
  EXPECT_EQ(vmesh_get_interface_by_id(3), nullptr);
  EXPECT_EQ(b->dependents[VMESH_REG_INTERFACE], nullptr) << "the other side forgets it";
  EXPECT_EQ(vmesh_count_entities(VMESH_INTERFACE), 0);
}

TEST_F(VmeshInterfaceTest, PreallocatedInterfacesFreeTheirSlot) {
  // Five interface slots are preallocated, so id 3 lives at index 2 of the array, and id 6 has no
  // slot and raises 3930 below.
  reset(10, {0, 0, 0, 0, 0, 0, 5});
  vmesh_vertex_rec* a = vertex(1);
  vmesh_interface_rec* i = interface(3, a, a);
  EXPECT_EQ(i, static_cast<vmesh_interface_rec*>(vmesh_model.registry.arrays[VMESH_REG_INTERFACE]) + 2);
  testing::internal::CaptureStderr();
  vmesh_remove_interface(i, nullptr);
  testing::internal::GetCapturedStderr();
  // The record belongs to the preallocated array, so it can still be read after the removal; id 0
  // marks its slot as free.
  EXPECT_EQ(i->id, 0);
  EXPECT_EQ(vmesh_get_interface_by_id(3), nullptr);
  EXPECT_EQ(a->dependents[VMESH_REG_INTERFACE], nullptr);
  const auto r = vmesh_raised([] { vmesh_create_interface(6); });
  EXPECT_EQ(r.number, 3930);
  EXPECT_NE(r.text.find("(6)"), std::string::npos) << r.text;
}

// The record of a stream version: vertex sides 1 and 2, groups 7 and 40000.
Bytes interface_record(int version) {
  // Fields appear from the version that introduced them, so later offsets shift: the side kind is
  // word 13 in a version 20 record but word 9 in a version 11 one.
  Bytes r;
  r.i32(3).i32(11);
  if (version >= 2) r.i32(5);
  r.i32(0);
  if (version >= 12) r.i32(1);
  if (version >= 15) r.i32(1).i32(1);
  if (version >= 20) r.i32(1);
  r.i32(0).i32(0).i32(1).i32(1);
  if (version >= 11) r.i32(0);
  r.i32(VMESH_VERTEX).i32(1).i32(2);
  // Two runs of seven id lists follow; only the very first is filled, repeating the side vertices
  // 1 and 2 as relations.
  for (int k = 0; k < 7; ++k) k == 0 ? r.list({1, 2}) : r.list({});
  for (int k = 0; k < 7; ++k) r.list({});
  // Before version 19 the group ids take 16 bits. 40000 does not fit a signed 16-bit value, so it
  // is stored as 40000 - 65536 = -25536 and must read back as 40000.
  if (version >= 19)
    r.i32(7).i32(40000);
  else
    r.i16(7).i16(static_cast<int16_t>(40000 - 65536));
  // The length 2 does not count the terminating zero that follows the characters. The zero length
  // after it stands for an absent string, read back as a null elem_property.
  r.i32(2);
  r.b.insert(r.b.end(), {'N', 'P', 0});
  r.i32(0);
  return r;
}

TEST_F(VmeshInterfaceTest, StreamRecordOfEachVersionReadsItsFields) {
  struct Case {
    int version;
    int weak, simple, octree_given;
  };
  // Expected values follow the thresholds in interface_record: weak is stored from version 12,
  // simple and the octree mirror from 15, octree_given from 20. A field the version lacks must
  // read as 0, so version 14 gives 1, 0, 0.
  const Case cases[] = {{20, 1, 1, 1}, {19, 1, 1, 0}, {18, 1, 1, 0}, {14, 1, 0, 0}, {11, 0, 0, 0}};
  // The record stores its sides as ids, so both vertices must exist before it is read. They serve
  // every pass of the loop.
  vmesh_vertex_rec* a = vertex(1);
  vmesh_vertex_rec* b = vertex(2);
  for (const Case& c : cases) {
    vmesh_interface_rec* i = vmesh_create_interface(3);
    std::vector<uint8_t> bytes = interface_record(c.version).b;
    {
      StreamReader reader(bytes, c.version);
      vmesh_read_interface_from_file(i);
    }
    EXPECT_EQ(i->property, 11) << c.version;
    EXPECT_EQ(i->weak, c.weak) << c.version;
    EXPECT_EQ(i->simple, c.simple) << c.version;
    EXPECT_EQ(i->octree_mirror, c.simple) << c.version;
    EXPECT_EQ(i->octree_given, c.octree_given) << c.version;
    EXPECT_EQ(i->output_nodes, 1) << c.version;
    EXPECT_EQ(i->side_kind, VMESH_VERTEX);
    EXPECT_EQ(i->side1, a);
    EXPECT_EQ(i->side2, b);
    EXPECT_EQ(vmesh_count_list_items(i->depends_on[VMESH_REG_VERTEX]), 2);
    EXPECT_EQ(i->elem_group1, 7) << c.version;
    EXPECT_EQ(i->elem_group2, 40000) << "16-bit ids fill the low half, version " << c.version;
    EXPECT_STREQ(i->node_property, "NP");
    EXPECT_EQ(i->elem_property, nullptr);
    // Only a record in the current layout can match the writer's output byte for byte; older ones
    // lack fields or store narrower group ids.
    if (c.version == VMESH_STREAM_VERSION) EXPECT_EQ(written([&] { vmesh_write_interface_to_file(i); }), bytes);
    vmesh_destroy_interface(i);
    delete i;
  }
}

TEST_F(VmeshInterfaceTest, AStoredSideKindOfNoEntityIsRejected) {
  vertex(1);
  vertex(2);
  std::vector<uint8_t> bytes = interface_record(VMESH_STREAM_VERSION).b;
  const int32_t region = VMESH_REGION;
  // Overwrites word 13, the side kind, with a region. Vertices 1 and 2 exist, so the ids in the
  // record resolve and the kind is the only thing altered.
  std::memcpy(bytes.data() + 13 * 4, &region, 4);
  vmesh_interface_rec* i = vmesh_create_interface(3);
  StreamReader reader(bytes, VMESH_STREAM_VERSION);
  EXPECT_EQ(vmesh_raised([&] { vmesh_read_interface_from_file(i); }).number, 3864);
  delete i;
}

TEST_F(VmeshInterfaceTest, ModelStreamWithAnInterfaceReloadsToTheSameBytes) {
  const vmesh_options_rec saved = vmesh_settings.o;
  Bytes frame = zk_test::stream_head();
  frame.i32(2).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1);  // counts
  frame.i32(1).i32(2).i32(3);                              // vertex ids, interface id
  // Both vertices list interface 3 as a dependent, and the interface record lists both vertices,
  // so the stored relations agree in each direction.
  frame.append(zk_test::plain_vertex(1, 0.0, 0, {}, {3})).append(zk_test::plain_vertex(2, 1.0, 0, {}, {3}));
  frame.append(interface_record(VMESH_STREAM_VERSION));
  // Empties the registry and the model first, so that everything found under ids 1, 2 and 3
  // afterwards comes from the stream.
  vmesh_destroy_registry();
  vmesh_model = vmesh_model_rec{};
  vmesh_run.fresh = 1;
  {
    StreamReader reader(frame.b, VMESH_STREAM_VERSION);
    vmesh_read_model_from_file();
  }
  vmesh_interface_rec* i = vmesh_get_interface_by_id(3);
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->side1, vmesh_get_vertex_by_id(1));
  EXPECT_EQ(vmesh_get_vertex_by_id(2)->dependents[VMESH_REG_INTERFACE]->item, i);
  // Compares the whole stream, head, counts, ids and records, so a change in the order of writing
  // fails here even if every value survives.
  EXPECT_EQ(written([] { vmesh_write_model_to_file(); }), frame.b);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(vmesh_get_vertex_by_id(2), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(vmesh_get_interface_by_id(3), nullptr) << "the loaded relations drive the removal";
  vmesh_settings.o = saved;
  vmesh_run.fresh = 1;
}

}  // namespace
