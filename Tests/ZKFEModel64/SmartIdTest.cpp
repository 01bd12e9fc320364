// Model smart ids: placeholders, renumbering, own ids, comparison, unbound kinds, archive.
#include <gtest/gtest.h>

#include "RealModelFixture.h"

namespace {

// The model class's nodes: a new or removed node id keeps the node-parallel arrays
// (reference nodes, global forces and external loads) in step.
class SmartIdTest : public RealModelTest {};

// Map {3, 9}; set_ref_id(7) puts 7 between them and renumbers every smart id of 9.
TEST_F(SmartIdTest, NewReferenceIdInsertsCellAndPlaceholderAndRenumbers) {
  add_nodes({3, 9});
  model->reference_nodes(2).coords(1) = 99.0;  // marks the entry of node 9
  SId<int, int, ZKNode> names_9;
  names_9.set_ref_id(9, -1);
  ASSERT_EQ(static_cast<int>(names_9), 2);

  SId<int, int, ZKNode> s;
  s.set_ref_id(7, -1);

  EXPECT_EQ(node_refs(), (std::vector<int>{3, 7, 9}));
  EXPECT_EQ(static_cast<int>(s), 2);
  EXPECT_EQ(static_cast<int>(names_9), 3);
  EXPECT_EQ(static_cast<int>(model->nodes(3).node_id), 3);
  EXPECT_EQ(static_cast<int>(model->nodes(2).node_id), -2);  // placeholder, not available
  EXPECT_EQ(model->nodes.GetSize(), 3);
  ASSERT_EQ(model->reference_nodes.GetSize(), 3);
  EXPECT_EQ(model->reference_nodes(3).coords(1), 99.0);
  EXPECT_EQ(model->reference_nodes(2).coords(1), 0.0);
  EXPECT_EQ(model->global_forces.GetSize(), 3);
  EXPECT_EQ(model->global_external_loads.GetSize(), 3);
}

// Removing the node at position 2 nulls the two smart ids naming it and moves node 9 down.
TEST_F(SmartIdTest, DestroyingAnObjectNullsItsSmartIdsAndRenumbersTheRest) {
  add_nodes({3, 7, 9});
  SId<int, int, ZKNode> a, b, c;
  a.set_ref_id(7, -1);
  b = a;
  c.set_ref_id(9, -1);
  ASSERT_EQ(static_cast<int>(c), 3);
  model->reference_nodes(3).coords(1) = 99.0;  // marks the entry of node 9

  model->nodes.RemoveAtF(2, 1);

  EXPECT_EQ(static_cast<int>(a), 0);
  EXPECT_EQ(static_cast<int>(b), 0);
  EXPECT_EQ(static_cast<int>(c), 2);
  EXPECT_EQ(static_cast<int>(model->nodes(2).node_id), 2);
  EXPECT_EQ(node_refs(), (std::vector<int>{3, 9}));
  ASSERT_EQ(model->reference_nodes.GetSize(), 2);
  EXPECT_EQ(model->reference_nodes(2).coords(1), 99.0);  // node 9's entry moved down
  EXPECT_EQ(model->global_forces.GetSize(), 2);
  EXPECT_EQ(model->global_external_loads.GetSize(), 2);
}

TEST_F(SmartIdTest, PlaceholderOwnIdHasNoReferenceIdButItsNamesHave) {
  SId<int, int, ZKNode> s;
  s.set_ref_id(5, -1);
  EXPECT_EQ(model->nodes(1).node_id.get_ref_id(), 0);
  EXPECT_EQ(s.get_ref_id(), 5);
  EXPECT_EQ(s.is_referenced(), 1);  // the placeholder's own id names it too
}

TEST_F(SmartIdTest, ComparisonIsByReferenceId) {
  SId<int, int, ZKNode> twelve, five, null_a, null_b;
  twelve.set_ref_id(12, -1);
  five.set_ref_id(5, -1);
  EXPECT_TRUE(five < twelve);
  EXPECT_FALSE(five > twelve);
  EXPECT_TRUE(twelve > five);
  EXPECT_TRUE(five != twelve);
  EXPECT_TRUE(null_a == null_b);
}

TEST_F(SmartIdTest, AssigningToAnOwnIdTakesOnlyTheAvailability) {
  SId<int, int, ZKNode> s;
  s.set_ref_id(1, -1);
  s.set_ref_id(2, -1);
  SId<int, int, ZKNode>& own = model->nodes(2).node_id;
  ASSERT_EQ(static_cast<int>(own), -2);
  SId<int, int, ZKNode> plus_2(s);
  own = plus_2;  // +2 over -2
  EXPECT_EQ(static_cast<int>(own), 2);
  for (int r : {3, 4, 5}) {
    SId<int, int, ZKNode> t;
    t.set_ref_id(r, -1);
  }
  SId<int, int, ZKNode> plus_5;
  plus_5.set_ref_id(5, -1);
  own = plus_5;  // +5 over +2
  EXPECT_EQ(static_cast<int>(own), 2);
  EXPECT_EQ(own.get_ref_id(), 2);
}

TEST_F(SmartIdTest, OwnIdsAreNeverMovedOrRenamed) {
  add_nodes({1, 9});
  SId<int, int, ZKNode>& own_9 = model->nodes(2).node_id;

  own_9.set_ref_id(9, -1);  // its own reference id: nothing happens
  EXPECT_EQ(static_cast<int>(own_9), 2);

  RaisedError renamed = raised([&] { own_9.set_ref_id(8, -1); });
  EXPECT_EQ(renamed.number, 303);
  EXPECT_NE(renamed.text.find("(*data_id_ptr) && (*(smart_ids_map_ptr()))(*data_id_ptr).ref_id == ref_id"),
            std::string::npos);

  RaisedError moved = raised([&] { own_9.attach_id(1); });
  EXPECT_EQ(moved.number, 303);
  EXPECT_NE(moved.text.find("Assertion error in expression: 0"), std::string::npos);

  own_9.attach_id(0);
  EXPECT_EQ(static_cast<int>(own_9), 0);
}

TEST_F(SmartIdTest, SetRefIdZeroDetaches) {
  SId<int, int, ZKNode> s, keeper;
  keeper.set_ref_id(4, -1);
  s.set_ref_id(4, -1);
  s.set_ref_id(0, -1);
  EXPECT_EQ(static_cast<int>(s), 0);
  EXPECT_EQ(keeper.get_ref_id(), 4);
}

// The general-object kind is unbound in every model: its smart ids are plain integers.
TEST_F(SmartIdTest, UnboundKindActsAsPlainInteger) {
  SId<int, int, ZKObject> g;
  g.set_ref_id(42, -1);
  EXPECT_EQ(static_cast<int>(g), 42);
  EXPECT_EQ(g.get_ref_id(), 42);
  EXPECT_EQ(g.get_id(42, -1), 42);
  EXPECT_EQ(g.data_heap_get_size(), 0);
}

// Schema levels of a first smart id: SId 1, ZKSmartIdBase 1, ZKObject 2.
const Bytes kSmartIdSchemas = cat({u32(1), u32(1), u32(2)});

TEST_F(SmartIdTest, ArchiveOfNullAndOfPositionThree) {
  SId<int, int, ZKNode> null_id;
  EXPECT_EQ(store_bytes([&](CArchive& ar) { null_id.Serialize(ar); }), cat({kSmartIdSchemas, u32(0)}));

  SId<int, int, ZKNode> loaded_null;
  load_bytes(cat({kSmartIdSchemas, u32(0)}), [&](CArchive& ar) { loaded_null.Serialize(ar); });
  EXPECT_EQ(static_cast<int>(loaded_null), 0);

  // Loading into an empty map: the cell array grows to three cells.
  SId<int, int, ZKNode> loaded;
  load_bytes(cat({kSmartIdSchemas, u32(3)}), [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(static_cast<int>(loaded), 3);
  ASSERT_EQ(model->nodes_smart_ids_map.GetSize(), 3);
  EXPECT_EQ(model->nodes_smart_ids_map(3).number_of_id_ptrs(), 1);
  EXPECT_EQ(model->nodes_smart_ids_map(3).get_id_ptr(loaded.get_data_id_ptr(), -1), 1);
}

TEST_F(SmartIdTest, ArchiveKeepsThePlaceholderSign) {
  SId<int, int, ZKNode> s;
  s.set_ref_id(6, -1);
  const Bytes own = store_bytes([&](CArchive& ar) { model->nodes(1).node_id.Serialize(ar); });
  EXPECT_EQ(own, cat({kSmartIdSchemas, u32(static_cast<unsigned>(-1))}));
}

}  // namespace

// A kind over an owning-pointer data heap: the placeholder is a new default object.
class OwnedThing;
template <>
struct ZKSmartIdTraits<OwnedThing> {
  static constexpr int heap_kind = 2;
};

class OwnedThing : public ZKObject {
 public:
  SId<int, int, OwnedThing> thing_id;
  static int made;
  OwnedThing() { ++made; }
  OwnedThing(const OwnedThing& src) : ZKObject(src), thing_id(src.thing_id) { ++made; }
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override {
    return [](const ZKObject& o) -> ZKObject* { return new OwnedThing(static_cast<const OwnedThing&>(o)); };
  }
};
int OwnedThing::made = 0;
SId<int, int, OwnedThing>& zk_own_smart_id(OwnedThing& t) { return t.thing_id; }

namespace {

struct OwnedThings {
  SIdM<int, int> map;
  AO<Op<OwnedThing*>> heap;
};
OwnedThings* owned_things = nullptr;

TEST_F(SmartIdTest, OwningPointerHeapGetsDefaultPlaceholder) {
  OwnedThings things;
  owned_things = &things;
  SId<int, int, OwnedThing>::setup([](ZKFEModel*) -> ZKObject* { return &owned_things->heap; },
                                   [](ZKFEModel*) { return &owned_things->map; }, nullptr);
  OwnedThing::made = 0;
  {
    SId<int, int, OwnedThing> s;
    s.set_ref_id(20, -1);
    ASSERT_EQ(things.heap.GetSize(), 1);
    OwnedThing* t = things.heap(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(OwnedThing::made, 1);
    EXPECT_EQ(static_cast<int>(t->thing_id), -1);
    EXPECT_EQ(s.get_ref_id(), 20);
  }
  things.heap.RemoveAll();
  EXPECT_EQ(things.map.GetSize(), 0);
  SId<int, int, OwnedThing>::setup(nullptr, nullptr, nullptr);
  owned_things = nullptr;
}

}  // namespace
