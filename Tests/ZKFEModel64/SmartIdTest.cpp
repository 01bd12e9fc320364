// Model smart ids: placeholders, renumbering, own ids, comparison, unbound kinds, archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// Nodes appended one by one into a node array with room for them all (a mesh hand-over):
// the node-parallel arrays take that room when they first grow and do not move again,
// however the nodes come (appended, or inserted by their ids).
TEST_F(SmartIdTest, ParallelArraysTakeTheNodeArraysRoomWhenTheyGrow) {
  constexpr int kNodes = 3000;
  for (const bool appended : {true, false}) {
    SCOPED_TRACE(appended ? "appended" : "one at a time");
    model->nodes_smart_ids_map.reserve(kNodes);
    model->nodes.reserve(kNodes);
    const RCV* forces = nullptr;
    const RCV* loads = nullptr;
    for (int id = 1; id <= kNodes; ++id) {
      if (!appended || SId<int, int, ZKNode>::append_object(id) == 0) add_nodes({id});
      if (id == 1) forces = model->global_forces.GetData(), loads = model->global_external_loads.GetData();
    }
    ASSERT_EQ(model->nodes.GetSize(), kNodes);
    EXPECT_EQ(model->global_forces.GetSize(), kNodes);
    EXPECT_EQ(model->global_external_loads.GetSize(), kNodes);
    EXPECT_EQ(model->reference_nodes.GetSize(), kNodes);
    EXPECT_EQ(model->global_forces.GetData(), forces);
    EXPECT_EQ(model->global_external_loads.GetData(), loads);
    EXPECT_EQ(model->global_forces.GetMaxSize(), model->nodes.GetMaxSize());
    TearDown();
    SetUp();
  }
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

// What a fill leaves of the model: the cells' reference ids and registry sizes, the own
// ids, and the node-parallel arrays' and the groups' sizes.
struct Filled {
  std::vector<int> refs, registered, own;
  std::vector<int> sizes;
  bool operator==(const Filled&) const = default;
};

Filled filled_map(SIdM<int, int>& map, const std::function<int(int)>& own_id, std::vector<int> sizes) {
  Filled f;
  f.sizes = std::move(sizes);
  for (int i = 1; i <= map.GetSize(); ++i) {
    f.refs.push_back(map.get_ref_id(i));
    f.registered.push_back(map(i).number_of_id_ptrs());
    f.own.push_back(own_id(i));
  }
  return f;
}

// The ids of a hand-over, ascending or not: appended where they ascend, one at a time
// where they do not (an id below the last one, a repeated id); both fills leave the same
// model, and the bulk path refuses exactly the ids that do not ascend.
struct FillCase {
  std::vector<int> ids;
  std::vector<bool> appended;
};
// n ascending ids 2, 4, ...: more than a run of the group ids that join their cell at once.
FillCase ascending(int n) {
  FillCase c;
  for (int i = 1; i <= n; ++i) c.ids.push_back(2 * i);
  c.appended.assign(static_cast<std::size_t>(n), true);
  return c;
}
const FillCase kFillCases[] = {
    {{1, 2, 3, 7, 10}, {true, true, true, true, true}},
    {{4, 9, 6, 12, 2, 13}, {true, true, false, true, false, true}},
    {{5, 5, 8, 8}, {true, false, true, false}},
    {{-3, 0, 1}, {true, false, true}},
    ascending(150),
};

class BulkFillTest : public RealModelTest {
 protected:
  // Nodes by set_ref_id, or appended with set_ref_id where append_object refuses.
  Filled fill_nodes(const std::vector<int>& ids, bool bulk, std::vector<bool>* appended) {
    for (int id : ids) {
      int p = bulk ? SId<int, int, ZKNode>::append_object(id) : 0;
      if (appended != nullptr) appended->push_back(p > 0);
      if (p == 0 && id != 0) {
        SId<int, int, ZKNode> s;
        s.set_ref_id(id, -1);
        p = std::abs(static_cast<int>(s));
        model->nodes(p).node_id.data_available();
      }
    }
    return filled_map(
        model->nodes_smart_ids_map, [&](int i) { return static_cast<int>(model->nodes(i).node_id); },
        {model->nodes.GetSize(), model->reference_nodes.GetSize(), model->global_forces.GetSize()});
  }
  // Elements of group 1 the same ways, through a group id kept for the whole fill.
  Filled fill_elements(const std::vector<int>& ids, bool bulk, std::vector<bool>* appended) {
    const int g = add_group(1, {});
    SId<int, int, ZKElementGroup> group_id;
    group_id.attach_id(g);
    for (int id : ids) {
      int p = bulk ? SId<int, int, ZKElement>::append_element(group_id, id) : 0;
      if (appended != nullptr) appended->push_back(p > 0);
      if (p == 0 && id != 0) {
        SId<int, int, ZKElement> s;
        s.set_ref_id(id, group_id, -1);
        p = std::abs(static_cast<int>(s));
        element(g, p).element_id.data_available();
      }
    }
    for (int i = 1; i <= groups(g).elements.GetSize(); ++i)
      EXPECT_EQ(static_cast<int>(element(g, i).element_id.group_id), g) << i;
    return filled_map(
        groups(g).elements_map, [&](int i) { return static_cast<int>(element(g, i).element_id); },
        {groups(g).elements.GetSize(), model->element_groups_smart_ids_map(g).number_of_id_ptrs()});
  }
  void fresh_model() {
    TearDown();
    SetUp();
  }
};

TEST_F(BulkFillTest, AppendedNodesAndElementsMatchOneAtATimeInsertion) {
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(::testing::PrintToString(c.ids));
    const Filled nodes_one_by_one = fill_nodes(c.ids, false, nullptr);
    fresh_model();
    std::vector<bool> appended;
    EXPECT_EQ(fill_nodes(c.ids, true, &appended), nodes_one_by_one);
    EXPECT_EQ(appended, c.appended);
    fresh_model();
    const Filled elements_one_by_one = fill_elements(c.ids, false, nullptr);
    fresh_model();
    appended.clear();
    EXPECT_EQ(fill_elements(c.ids, true, &appended), elements_one_by_one);
    EXPECT_EQ(appended, c.appended);
    fresh_model();
  }
}

// Elements appended together: the ids up to `split` one by one, the rest in one call,
// which takes them all where they ascend above the group's (the model then is the one a
// fill one by one leaves) and refuses them all, changing nothing, where they do not.
TEST_F(BulkFillTest, ElementsAppendedTogetherMatchOneAtATime) {
  for (const FillCase& c : kFillCases) {
    for (std::size_t split : {std::size_t{0}, std::size_t{2}}) {
      const auto from = static_cast<std::ptrdiff_t>(split);
      const bool all_ascend = std::find(c.appended.begin() + from, c.appended.end(), false) == c.appended.end();
      SCOPED_TRACE(::testing::PrintToString(c.ids) + " split " + std::to_string(split));
      const Filled one_by_one = fill_elements(c.ids, false, nullptr);
      fresh_model();
      const std::vector<int> head(c.ids.begin(), c.ids.begin() + from);
      const Filled before = fill_elements(head, true, nullptr);
      const int g = model->element_groups.GetSize();
      SId<int, int, ZKElementGroup> group_id;
      group_id.attach_id(g);
      const std::vector<int> tail(c.ids.begin() + from, c.ids.end());
      const int held = groups(g).elements.GetSize();
      const int first = SId<int, int, ZKElement>::append_elements(group_id, tail.data(), static_cast<int>(tail.size()));
      if (all_ascend) {
        EXPECT_EQ(first, held + 1);
        for (int i = 1; i <= groups(g).elements.GetSize(); ++i)
          EXPECT_EQ(static_cast<int>(element(g, i).element_id.group_id), g) << i;
        EXPECT_EQ(filled_map(
                      groups(g).elements_map, [&](int i) { return static_cast<int>(element(g, i).element_id); },
                      {groups(g).elements.GetSize(), model->element_groups_smart_ids_map(g).number_of_id_ptrs()}),
                  one_by_one);
      } else {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(filled_map(
                      groups(g).elements_map, [&](int i) { return static_cast<int>(element(g, i).element_id); },
                      {groups(g).elements.GetSize(), model->element_groups_smart_ids_map(g).number_of_id_ptrs()}),
                  before);
      }
      fresh_model();
    }
  }
}

// A smart id named an appended object like one made by set_ref_id, and renumbers with it
// when a smaller id is inserted before it.
TEST_F(BulkFillTest, AppendedCellsRenumberLikeTheOthers) {
  ASSERT_EQ((SId<int, int, ZKNode>::append_object(5)), 1);
  ASSERT_EQ((SId<int, int, ZKNode>::append_object(9)), 2);
  SId<int, int, ZKNode> names_9;
  names_9.set_ref_id(9, -1);
  EXPECT_EQ(static_cast<int>(names_9), 2);
  SId<int, int, ZKNode> s;
  s.set_ref_id(7, -1);
  EXPECT_EQ(node_refs(), (std::vector<int>{5, 7, 9}));
  EXPECT_EQ(static_cast<int>(names_9), 3);
  EXPECT_EQ(static_cast<int>(model->nodes(3).node_id), 3);
  EXPECT_EQ(model->nodes_smart_ids_map(3).number_of_id_ptrs(), 2);  // its own id and names_9
}

// Group ids joined to a group at once, two of them null and one naming another group, end
// as join leaves them one by one: their values and every cell's registry.
TEST_F(BulkFillTest, GroupIdsJoinedAtOnceMatchJoinOneByOne) {
  const int first = add_group(1, {}), second = add_group(2, {});
  SId<int, int, ZKElementGroup> group;
  group.attach_id(first);
  auto joined = [&](bool at_once) {
    std::vector<SId<int, int, ZKElementGroup>> ids(3);
    ids[1].attach_id(second);
    std::vector<SId<int, int, ZKElementGroup>*> joining = {&ids[0], &ids[1], &ids[2]};
    if (at_once)
      group.join_all(joining.data(), 3);
    else
      for (SId<int, int, ZKElementGroup>* s : joining) s->join(group);
    std::vector<int> seen;
    for (const SId<int, int, ZKElementGroup>& s : ids) {
      seen.push_back(static_cast<int>(s));
      seen.push_back(model->element_groups_smart_ids_map(first).get_id_ptr(s.get_data_id_ptr(), -1));
    }
    for (int g : {first, second}) seen.push_back(model->element_groups_smart_ids_map(g).number_of_id_ptrs());
    return seen;
  };
  const std::vector<int> one_by_one = joined(false);
  EXPECT_EQ(one_by_one[0], first);
  EXPECT_EQ(one_by_one[1], 1);
  EXPECT_EQ(one_by_one[6] - one_by_one[7], 4);  // the three and `group` beside the second's own ids
  EXPECT_EQ(joined(true), one_by_one);
}

// An element's incidences named at once: a node that exists, one that gets a placeholder,
// a zero and an id that already names a node, as set_ref_id names them one by one.
TEST_F(BulkFillTest, IncidencesNamedAtOnceMatchSetRefIdOneByOne) {
  const std::vector<int> refs = {2, 7, 0, 3};
  auto named = [&](bool at_once) {
    add_nodes({1, 2, 3});
    AO<SId<int, int, ZKNode>> ids;
    ids.SetSize(4, -1);
    ids(4).set_ref_id(1, -1);
    if (at_once)
      SId<int, int, ZKNode>::set_ref_ids(ids.GetData(), refs.data(), 4);
    else
      for (int i = 1; i <= 4; ++i) ids(i).set_ref_id(refs[i - 1], -1);
    std::vector<int> values;
    for (int i = 1; i <= 4; ++i) values.push_back(static_cast<int>(ids(i)));
    Filled f = filled_map(
        model->nodes_smart_ids_map, [&](int i) { return static_cast<int>(model->nodes(i).node_id); },
        {model->nodes.GetSize(), model->reference_nodes.GetSize()});
    f.sizes.insert(f.sizes.end(), values.begin(), values.end());
    return f;
  };
  const Filled one_by_one = named(false);
  EXPECT_EQ(one_by_one.refs, (std::vector<int>{1, 2, 3, 7}));
  fresh_model();
  EXPECT_EQ(named(true), one_by_one);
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
