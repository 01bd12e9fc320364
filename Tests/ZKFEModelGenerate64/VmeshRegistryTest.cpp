// The mesher's entity registry: lookup by id, bucket order, removal with dependents and
// the input order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VmeshModelFixture.h"
#include "VmeshRaised.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_vertex.h"

using zk_test::vmesh_raised;

namespace {

// Checks where the registry keeps entities and in what order: in id-indexed arrays, in hash
// buckets and in one list per kind. SetUp chooses a single bucket and no arrays, and tests that
// need another arrangement call reset again before making entities. The helpers turn a list or
// bucket into its ids, so an expected order can be written as plain numbers. Removal tests also
// capture standard error, where each removed entity is reported.
class VmeshRegistryTest : public zk_test::VmeshModelTest {
 protected:
  void SetUp() override { reset(1, {}); }
  // Reads the id as the first 32-bit integer of each item, whatever its kind, so it works only for
  // records that begin with their id.
  static std::vector<int> ids(const vmesh_list_rec* list) {
    std::vector<int> out;
    for (; list != nullptr; list = list->next) out.push_back(*static_cast<const int32_t*>(list->item));
    return out;
  }
  // Needs a hash size above one: with size one the kind has no bucket table, and this would index
  // a null pointer.
  static std::vector<int> bucket(int kind, int b) {
    return ids(vmesh_model.registry.hash[vmesh_registry_index(kind)][b]);
  }
};

TEST_F(VmeshRegistryTest, LookupRejectsNonPositiveIdsAndIdsBeyondTheArray) {
  reset(100, {10});
  vmesh_vertex_rec* v = vertex(10);
  EXPECT_EQ(vmesh_get_vertex_by_id(10), v);
  EXPECT_EQ(v, static_cast<vmesh_vertex_rec*>(vmesh_model.registry.arrays[VMESH_REG_VERTEX]) + 9);
  // Zero and a negative id, one id past the ten slots, and 4, which is in range but whose slot was
  // never filled.
  for (int id : {0, -10, 11, 4}) EXPECT_EQ(vmesh_get_vertex_by_id(id), nullptr) << id;
  EXPECT_EQ(vmesh_lookup_vertex(10), v);
  // Asking for id 11 just gives null, but creating it is an error, since the array has no slot for
  // it.
  const auto r = vmesh_raised([] { vmesh_create_vertex(11); });
  EXPECT_EQ(r.number, 3212);
  EXPECT_NE(r.text.find("Vertex with too high identification number (11) encountered"), std::string::npos)
      << r.text;
}

TEST_F(VmeshRegistryTest, VertexIdZeroIsAlwaysASeparateRecord) {
  reset(1, {3});
  vmesh_vertex_rec* working = vmesh_create_vertex(0);
  const auto* first = static_cast<vmesh_vertex_rec*>(vmesh_model.registry.arrays[VMESH_REG_VERTEX]);
  // The array has three slots, yet the record with id 0 must lie outside all of them. It belongs
  // to the caller, who destroys and deletes it below.
  EXPECT_TRUE(working < first || working >= first + 3);
  EXPECT_EQ(working->id, 0);
  vmesh_destroy_vertex(working);
  delete working;
}

TEST_F(VmeshRegistryTest, ARemovedSlotIsFreeAndCanBeCreatedAgain) {
  reset(100, {10});
  vmesh_vertex_rec* v = vertex(4);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(v, nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Removing vertex 4"), std::string::npos) << printed;
  // The record is part of the array, so v can still be read after the removal.
  EXPECT_EQ(v->id, 0) << "a slot is released by clearing its id";
  EXPECT_EQ(vmesh_get_vertex_by_id(4), nullptr);
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 0);
  EXPECT_EQ(vertex(4), v) << "the same slot again";
  EXPECT_EQ(vmesh_get_vertex_by_id(4), v);
}

TEST_F(VmeshRegistryTest, HashSizeOneScansTheKindList) {
  for (int id : {3, 9, 1}) vertex(id);
  EXPECT_EQ(vmesh_model.registry.hash[VMESH_REG_VERTEX], nullptr);
  EXPECT_EQ(vmesh_get_entity_bucket(VMESH_VERTEX, 3), nullptr);
  for (int id : {3, 9, 1}) EXPECT_EQ(vmesh_get_vertex_by_id(id)->id, id);
  EXPECT_EQ(vmesh_get_vertex_by_id(2), nullptr);
  // Registration puts new entities at the head, so the kind list runs backwards from the order of
  // creation.
  EXPECT_EQ(ids(vmesh_model.registry.lists[VMESH_REG_VERTEX]), (std::vector<int>{1, 9, 3}));
  testing::internal::CaptureStderr();
  // Vertex 9 stands between the other two, so its neighbours have to be joined when it leaves.
  vmesh_remove_vertex(vmesh_get_vertex_by_id(9), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ids(vmesh_model.registry.lists[VMESH_REG_VERTEX]), (std::vector<int>{1, 3}));
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 2);
}

TEST_F(VmeshRegistryTest, IdsOneHundredApartShareABucketInDecreasingOrder) {
  reset(100, {});
  EXPECT_EQ(vmesh_model.registry.hash_order, VMESH_DEFAULT_HASH_ORDER);
  // The bucket is (id - 1) modulo 100: ids 1, 101 and 201 fall into bucket 0, and id 2 into bucket
  // 1.
  for (int id : {101, 1, 201, 2}) vertex(id);
  EXPECT_EQ(bucket(VMESH_VERTEX, 0), (std::vector<int>{201, 101, 1}));
  EXPECT_EQ(bucket(VMESH_VERTEX, 1), (std::vector<int>{2}));
  for (int id : {1, 101, 201, 2}) EXPECT_EQ(vmesh_get_vertex_by_id(id)->id, id);
  // Id 301 belongs to bucket 0, which has entries but not this one; id 51 belongs to bucket 50,
  // which is empty.
  EXPECT_EQ(vmesh_get_vertex_by_id(301), nullptr);
  EXPECT_EQ(vmesh_get_vertex_by_id(51), nullptr);
}

// Insertion into one bucket by the hash order; equal ids go after the existing ones.
TEST_F(VmeshRegistryTest, BucketInsertionFollowsTheHashOrder) {
  struct Case {
    int order;
    std::vector<int> expected;
  };
  // The ids go in as 5, 3, 7, 5. Order 0 puts each at the head, which gives them reversed; order 1
  // sorts upwards and order -1 downwards.
  const Case cases[] = {{0, {5, 7, 3, 5}}, {1, {3, 5, 5, 7}}, {-1, {7, 5, 5, 3}}};
  for (const Case& c : cases) {
    vmesh_model.registry.hash_order = c.order;
    // An id alone is enough here, because insertion and search look at nothing else in the record.
    struct Rec {
      int32_t id;
    } recs[] = {{5}, {3}, {7}, {5}};
    vmesh_list_rec* list = nullptr;
    for (Rec& r : recs) vmesh_insert_entity_hash_table(&list, &r);
    EXPECT_EQ(ids(list), c.expected) << c.order;
    // In both sorted orders the second place holds a 5, and it must be the one inserted first.
    // Under order 0 that place holds 7, so the check is waived.
    EXPECT_EQ(list->next->item == &recs[0] || c.order == 0, true) << "the first 5 stays ahead of the second";
    // Id 4 would stand between 3 and 5, so the search has to give up inside the list and not only
    // at its end.
    if (c.order == 1) EXPECT_EQ(vmesh_find_entity_in_increasing_list(list, 4), nullptr);
    if (c.order == -1) EXPECT_EQ(vmesh_find_entity_in_decreasing_list(list, 7), &recs[2]);
    vmesh_destroy_list(list);
  }
  // Only -1, 0 and 1 are valid orders; another value is refused on insertion.
  vmesh_model.registry.hash_order = 2;
  vmesh_list_rec* list = nullptr;
  struct {
    int32_t id = 1;
  } rec;
  EXPECT_EQ(vmesh_raised([&] { vmesh_insert_entity_hash_table(&list, &rec); }).number, 3864);
}

TEST_F(VmeshRegistryTest, SortingSortsUnsortedBucketsAndReversesSortedOnes) {
  reset(2, {});
  vmesh_model.registry.hash_order = 0;
  // With two buckets all odd ids share bucket 0, and order 0 leaves them there newest first.
  for (int id : {3, 7, 1, 5}) curve(id);
  EXPECT_EQ(bucket(VMESH_CURVE, 0), (std::vector<int>{5, 1, 7, 3}));
  // The return value is the order that was in force before the call, which is why the three calls
  // give 0, 1 and -1.
  EXPECT_EQ(vmesh_sort_entity_hash_lists(1), 0);
  EXPECT_EQ(bucket(VMESH_CURVE, 0), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(vmesh_sort_entity_hash_lists(-1), 1);
  EXPECT_EQ(bucket(VMESH_CURVE, 0), (std::vector<int>{7, 5, 3, 1}));
  EXPECT_EQ(vmesh_sort_entity_hash_lists(0), -1);
  EXPECT_EQ(bucket(VMESH_CURVE, 0), (std::vector<int>{7, 5, 3, 1})) << "order 0 leaves the buckets";
  for (int id : {1, 3, 5, 7}) EXPECT_EQ(vmesh_get_curve_by_id(id)->id, id);
}

// Vertex 5 carries curve 7; curve 8 is built on both; vertex 9 is fixed on curve 8.
TEST_F(VmeshRegistryTest, RemovalTakesDependentsFirstAndEachEntityOnce) {
  reset(100, {});
  vmesh_vertex_rec* v5 = vertex(5);
  vmesh_vertex_rec* v6 = vertex(6);
  vmesh_curve_rec* c7 = curve(7);
  vmesh_curve_rec* c8 = curve(8);
  vmesh_vertex_rec* v9 = vertex(9);
  vmesh_add_entity_dependency(VMESH_CURVE, c7, VMESH_VERTEX, v5);
  vmesh_add_entity_dependency(VMESH_CURVE, c8, VMESH_VERTEX, v5);
  // Curve 8 can now be reached from vertex 5 both directly and through curve 7, yet it must be
  // removed and reported once. The longest chain is 9 on 8 on 7 on 5, which gives the order
  // expected below.
  vmesh_add_entity_dependency(VMESH_CURVE, c8, VMESH_CURVE, c7);
  vmesh_add_entity_dependency(VMESH_VERTEX, v9, VMESH_CURVE, c8);
  // Vertex 6 is not being removed, but curve 7 hangs on it too, so the curve must also be taken
  // out of this vertex's dependents.
  vmesh_add_entity_dependency(VMESH_CURVE, c7, VMESH_VERTEX, v6);
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(v5, nullptr);
  const std::string printed = testing::internal::GetCapturedStderr();
  const std::vector<std::string> lines = removal_lines(printed);
  EXPECT_EQ(lines, (std::vector<std::string>{"Removing vertex 9", "Removing curve 8", "Removing curve 7",
                                             "Removing vertex 5"}))
      << printed;
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 1);
  EXPECT_EQ(vmesh_count_entities(VMESH_CURVE), 0);
  EXPECT_EQ(vmesh_get_vertex_by_id(6), v6);
  for (vmesh_list_rec* list : v6->dependents) EXPECT_EQ(list, nullptr) << "curve 7 detached from vertex 6";
  EXPECT_EQ(vmesh_get_curve_by_id(7), nullptr);
  EXPECT_EQ(vmesh_get_vertex_by_id(9), nullptr);
}

TEST_F(VmeshRegistryTest, AnEntityBeingRemovedIsLeftAlone) {
  vmesh_vertex_rec* v = vertex(2);
  // A negated id marks an entity whose removal is already under way; a second request must return
  // without doing anything.
  v->id = -2;
  testing::internal::CaptureStderr();
  vmesh_remove_vertex(v, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("Removing"), std::string::npos);
  // The id is restored so that the vertex is an ordinary entity again for the count and the
  // teardown.
  v->id = 2;
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 1);
}

TEST_F(VmeshRegistryTest, InputOrderStepsWithAndWithoutWrap) {
  reset(7, {});
  std::vector<vmesh_vertex_rec*> made;
  for (int id : {4, 2, 9}) made.push_back(vertex(id));
  EXPECT_EQ(vmesh_get_next_vertex(made[0], 0), made[1]);
  EXPECT_EQ(vmesh_get_next_vertex(made[2], 0), nullptr);
  EXPECT_EQ(vmesh_get_next_vertex(made[2], 1), made[0]);
  EXPECT_EQ(vmesh_get_prev_vertex(made[0], 0), nullptr);
  EXPECT_EQ(vmesh_get_prev_vertex(made[0], 1), made[2]);
  // This record was never registered, so it has no place in the input order and stepping from it
  // is an error, not a null result.
  vmesh_vertex_rec outside;
  outside.id = 3;
  EXPECT_EQ(vmesh_raised([&] { vmesh_get_next_vertex(&outside, 0); }).number, 3706);
}

TEST_F(VmeshRegistryTest, StreamRegistrationKeepsStreamOrderAndSortsBuckets) {
  reset(2, {});
  vmesh_model.registry.hash_order = 0;
  std::vector<vmesh_vertex_rec*> made;
  for (int id : {3, 1, 5, 2}) {
    made.push_back(vmesh_create_vertex(id));
    // Unlike ordinary registration, this keeps the kind list in the order of arrival: 3, 1, 5, 2.
    vmesh_register_entity_from_stream(VMESH_VERTEX, made.back());
  }
  // Ends the stream registration. From here the buckets are in decreasing order and the hash order
  // is -1, although it was set to 0 above.
  vmesh_finish_stream_registration();
  EXPECT_EQ(ids(vmesh_model.registry.lists[VMESH_REG_VERTEX]), (std::vector<int>{3, 1, 5, 2}));
  EXPECT_EQ(bucket(VMESH_VERTEX, 0), (std::vector<int>{5, 3, 1}));
  EXPECT_EQ(vmesh_model.registry.hash_order, -1);
  EXPECT_EQ(vmesh_get_next_vertex(made[0], 0), made[1]);
  EXPECT_EQ(vmesh_get_prev_vertex(made[0], 1), made[3]);
  EXPECT_EQ(vmesh_count_entities(VMESH_VERTEX), 4);
}

TEST(VmeshRegistryKinds, RegistryOrderAndOwnerCodesMapBothWays) {
  // Indexed by kind code, each entry giving the registry position of that kind. The two numberings
  // are separate, so code must convert between them instead of using one as the other.
  const int expected[] = {VMESH_REG_VERTEX, VMESH_REG_CURVE, VMESH_REG_SURFACE, VMESH_REG_REGION,
                          VMESH_REG_PATCH,  VMESH_REG_SHELL, VMESH_REG_INTERFACE};
  for (int kind = 0; kind < VMESH_KIND_COUNT; ++kind) {
    EXPECT_EQ(vmesh_registry_index(kind), expected[kind]);
    EXPECT_EQ(vmesh_registry_kind(vmesh_registry_index(kind)), kind);
  }
  // The valid codes are 0 to 6, so 7 is the first one without a position.
  EXPECT_EQ(vmesh_registry_index(7), -1);
}

}  // namespace
