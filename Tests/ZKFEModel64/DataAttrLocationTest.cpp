// Data-attribute locations: the registry, translation of ids and location lists (plain
// ranges, ranges per element group and named selections).
#include <gtest/gtest.h>

#include "RealModelFixture.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// The calling thread's lookup hint of find_location (integer slot 12).
int zk_location_hint() { return *get_TLS_Global_IntHeap().get_element(12, 0); }

// Over the model class created by its name (RealModelTest).
template <class MODEL_TEST>
class DataAttrLocationFixture : public MODEL_TEST {
 protected:
  ZKArraySmartIdIntervalHeap<int> rows;
  AB_UM<int, int> counts;

  // Adds a selection of the given reference ids as the SELECTION command keeps it.
  void add_selection(const char* name, std::initializer_list<int> ids) {
    AB_UM<int, int>* list = new AB_UM<int, int>;
    for (int id : ids) list->Add(id);
    Op_UM<ZKObject*>& slot = zk_named_selections(FE_Model_Ptr.get())->GetAtAdd();
    slot = list;
    slot.data_note(name);
  }
  // Component c of row r as (from, to, by) internal ids.
  std::vector<int> range(int r, int c) {
    ZKSmartIdInterval<int>& iv = rows(r)(c);
    return {static_cast<int>(*static_cast<ZKSmartIdBase<int, int>*>(iv.from)),
            static_cast<int>(*static_cast<ZKSmartIdBase<int, int>*>(iv.to)), iv.by};
  }
  bool has(int r, int c) {
    return rows.GetSize() >= r && rows(r).GetSize() >= c &&
           static_cast<ZKSmartIdBase<int, int>*>(rows(r)(c).from) != nullptr;
  }
};
using DataAttrLocationTest = DataAttrLocationFixture<RealModelTest>;

TEST_F(DataAttrLocationTest, FindLocationAnswersIndexOrMinusSizePlusOne) {
  ZKDataAttrLocations& r = ZKDataAttr::data_attr_locations;
  ASSERT_EQ(r.GetSize(), 10);
  EXPECT_EQ(ZKDataAttrLocation::find_location(r, "NO_SUCH_LOCATION", 0), -11);
  EXPECT_EQ(ZKDataAttrLocation::find_location(r, "ELEMENT_IPS", 0), 5);
  EXPECT_EQ(zk_location_hint(), 5);  // the hint now names it: the next lookup is one comparison
  EXPECT_EQ(ZKDataAttrLocation::find_location(r, "ELEMENT_IPS", 0), 5);
  EXPECT_EQ(ZKDataAttrLocation::find_location(r, "ELEMENT_NODES", 0), 6);
  EXPECT_EQ(ZKDataAttrLocation::find_location(r, "nodes", 0), -11);  // names are case-sensitive
}

TEST_F(DataAttrLocationTest, RegisteringAgainReplacesClassesAndMaps) {
  ZKDataAttrLocations& r = ZKDataAttr::data_attr_locations;
  AB_UM<CRuntimeClass*, CRuntimeClass*> classes;
  classes.Add(SId<int, int, ZKObject>::GetThisClass());
  AB_UM<void*, void*> maps;
  maps.Add(nullptr);
  EXPECT_EQ(ZKDataAttrLocation::register_location(r, "NODES", classes, maps, 0), -3);
  const ZKDataAttrLocation& nodes = location("NODES");
  EXPECT_EQ(nodes.index, 3);
  EXPECT_EQ(nodes.dimension, 1);
  EXPECT_EQ(nodes.component_classes(1), (SId<int, int, ZKObject>::GetThisClass()));
  EXPECT_EQ(nodes.component_maps(1), nullptr);

  ZKDataAttrLocations fresh;
  EXPECT_EQ(ZKDataAttrLocation::register_location(fresh, "NODES", classes, maps, 0), 1);
  EXPECT_EQ(ZKDataAttrLocation::register_location(fresh, "NODES", classes, maps, 0), -1);
  EXPECT_EQ(ZKElementDataAttrLocation::register_location(fresh, "ELEMENTS", classes, maps, 0), 2);
  EXPECT_NE(dynamic_cast<ZKElementDataAttrLocation*>(static_cast<ZKDataAttrLocation*>(fresh(2))), nullptr);
}

TEST_F(DataAttrLocationTest, ElementIdsAreTranslatedWithinTheirGroup) {
  add_group(1, {1, 2});
  add_group(3, {5, 17});
  ZKDataAttrLocation& ips = location("ELEMENT_IPS");
  AB_UM<int, int> ids;
  ids.Add(3);
  ids.Add(17);
  ids.Add(9);
  EXPECT_EQ(ips.get_id(ids, 0), 9);
  EXPECT_EQ(ids(1), 2);   // group 3 is the second group
  EXPECT_EQ(ids(2), 2);   // element 17 is the second of its group
  EXPECT_EQ(ids(3), 9);   // the point is not translated
  EXPECT_EQ(ips.get_ref_id(ids, 1), 3);
  EXPECT_EQ(ips.get_ref_id(ids, 2), 17);
  EXPECT_EQ(ips.get_ref_id(ids, 3), 9);
  RaisedError fourth = raised([&] { ips.get_ref_id(ids, 4); });
  EXPECT_EQ(fourth.number, 303);

  add_nodes({10, 20});
  AB_UM<int, int> node;
  node.Add(20);
  EXPECT_EQ(location("NODES").get_id(node, 1), 2);
  node(1) = 2;
  EXPECT_EQ(location("NODES").get_ref_id(node, 1), 20);
}

TEST_F(DataAttrLocationTest, SelectionOfNodesGivesOneRowPerId) {
  add_nodes({1, 2, 3, 4, 5});
  add_selection("S1", {2, 4, 5, 1});
  EngineInput input("SELECTION \"S1\" ;");
  location("NODES").read_location(rows, counts, 1, 0, nullptr);
  ASSERT_EQ(rows.GetSize(), 4);
  EXPECT_EQ(counts(1), 4);
  EXPECT_EQ(range(1, 1), (std::vector<int>{2, 2, 1}));
  EXPECT_EQ(range(2, 1), (std::vector<int>{4, 4, 1}));
  EXPECT_EQ(range(3, 1), (std::vector<int>{5, 5, 1}));
  EXPECT_EQ(range(4, 1), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(input.next_word(), ";");
}

// A selection named before it exists is a clear input error; once the SELECTION command
// has kept the list, the same text resolves.
TEST_F(DataAttrLocationTest, SelectionResolvesOnceItExists) {
  add_nodes({1, 2, 3});
  {
    EngineInput input("SELECTION \"LATER\" ;");
    RaisedError missing = raised([&] { location("NODES").read_location(rows, counts, 1, 0, nullptr); });
    EXPECT_EQ(missing.number, 501);
    EXPECT_NE(missing.text.find("Syntax error reading ZELTO input"), std::string::npos);
    EXPECT_NE(missing.text.find("LATER"), std::string::npos);  // the unknown name is shown
  }
  {
    EngineInput input("SELECTION ;");
    RaisedError unnamed = raised([&] { location("NODES").read_location(rows, counts, 1, 0, nullptr); });
    EXPECT_EQ(unnamed.number, 501);
  }
  add_selection("LATER", {3});
  EngineInput input("SELECTION \"LATER\" ;");
  location("NODES").read_location(rows, counts, 1, 0, nullptr);
  ASSERT_EQ(rows.GetSize(), 1);
  EXPECT_EQ(range(1, 1), (std::vector<int>{3, 3, 1}));
}

// Load cases 1 to 7 are defined in order, so that their internal ids are their ids; the
// other two components are plain numbers.
TEST_F(DataAttrLocationTest, MultiComponentSelectionFillsRowsInGroups) {
  for (int ref = 1; ref <= 7; ++ref) {
    SId<int, int, ZKLoadCase> id;
    id.set_ref_id(ref, -1);
    ASSERT_EQ(std::abs(static_cast<int>(id)), ref);
    model->load_cases(ref).load_case_id.data_available();
  }
  add_selection("LC", {1, 2, 3, 4, 5, 6, 7});
  EngineInput input("SELECTION \"LC\"");
  location("LOAD_CASES").read_location(rows, counts, -3, 0, nullptr);
  ASSERT_EQ(rows.GetSize(), 3);
  EXPECT_EQ(range(1, 1), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(range(1, 3), (std::vector<int>{3, 3, 1}));
  EXPECT_EQ(range(2, 2), (std::vector<int>{5, 5, 1}));
  EXPECT_EQ(range(3, 1), (std::vector<int>{7, 7, 1}));
  EXPECT_FALSE(has(3, 2));
  EXPECT_FALSE(has(3, 3));
}

TEST_F(DataAttrLocationTest, IntervalIsReadOrBuiltFromTheMap) {
  add_nodes({1, 2, 3, 7});
  {
    EngineInput input("2 TO 7 ;");
    location("NODES").read_location(rows, counts, 1, 0, nullptr);
    EXPECT_EQ(range(1, 1), (std::vector<int>{2, 4, 1}));  // internal ids of nodes 2 and 7
  }
  // Built from the name: the whole map, the empty map, no map.
  location("NODES").read_location(rows, counts, 1, 1, "NOT_A_SELECTION");
  EXPECT_EQ(range(2, 1), (std::vector<int>{1, 4, 1}));
  location("ELEMENTS").read_location(rows, counts, 1, 1, nullptr);  // no group yet
  EXPECT_EQ(range(3, 1), (std::vector<int>{0, 0, 1}));
  location("OUTPUT_DATA").read_location(rows, counts, 1, 1, nullptr);
  EXPECT_EQ(range(4, 1), (std::vector<int>{1, 9999999, 1}));
}

// Groups 2 TO 6 BY 2: one element interval per group, each in a row of its own.
TEST_F(DataAttrLocationTest, ElementRangesAreReadPerGroup) {
  for (int g = 1; g <= 6; ++g) add_group(g, {1, 2, 3});
  EngineInput input("2 TO 6 BY 2  1 TO 2  1 TO 3  2 ;");
  ZKDataAttrLocation& elements = location("ELEMENTS");
  elements.read_location(rows, counts, 1, 0, nullptr);
  elements.read_location(rows, counts, 2, 0, nullptr);
  ASSERT_EQ(rows.GetSize(), 3);
  EXPECT_EQ(counts(1), 3);
  EXPECT_EQ(counts(2), 3);
  EXPECT_EQ(range(1, 1), (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(range(2, 1), (std::vector<int>{4, 4, 2}));
  EXPECT_EQ(range(3, 1), (std::vector<int>{6, 6, 2}));
  EXPECT_EQ(range(1, 2), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(range(2, 2), (std::vector<int>{1, 3, 1}));
  EXPECT_EQ(range(3, 2), (std::vector<int>{2, 2, 1}));
  // Each element bound belongs to its row's group.
  for (int r = 1; r <= 3; ++r) {
    ZKSmartIdBase<int, int>* from = rows(r)(2).from;
    EXPECT_EQ(from->smart_ids_map_ptr(), &groups(2 * r).elements_map) << r;
  }
  EXPECT_EQ(input.next_word(), ";");
}

TEST_F(DataAttrLocationTest, SelectedElementsInheritThePreviousRowsGroup) {
  add_group(1, {1, 2, 3});
  add_group(2, {4, 5});
  add_selection("E", {4, 5});
  EngineInput input("2  SELECTION \"E\"");
  ZKDataAttrLocation& elements = location("ELEMENTS");
  elements.read_location(rows, counts, 1, 0, nullptr);
  elements.read_location(rows, counts, 2, 0, nullptr);
  ASSERT_EQ(rows.GetSize(), 2);
  EXPECT_EQ(range(2, 1), (std::vector<int>{2, 2, 1}));  // copied from the first row
  EXPECT_EQ(counts(1), 2);
  EXPECT_EQ(range(1, 2), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(range(2, 2), (std::vector<int>{2, 2, 1}));
}

TEST_F(DataAttrLocationTest, SynchronizeTiesElementBoundsToTheRowsGroup) {
  add_group(1, {1, 2, 3, 4});
  add_group(2, {1, 2});
  EngineInput input("1  3 TO 4");
  ZKDataAttrLocation& elements = location("ELEMENTS");
  elements.read_location(rows, counts, 1, 0, nullptr);
  elements.read_location(rows, counts, 2, 0, nullptr);
  ASSERT_EQ(range(1, 2), (std::vector<int>{3, 4, 1}));
  rows(1)(1).from->attach_id(2);  // the row now names group 2, which has two elements
  rows(1)(1).to->attach_id(2);
  elements.synchronize_location(2, rows(1));
  EXPECT_EQ(range(1, 2), (std::vector<int>{2, 2, 1}));
  ZKSmartIdBase<int, int>* from = rows(1)(2).from;
  EXPECT_EQ(from->smart_ids_map_ptr(), &groups(2).elements_map);
}

}  // namespace
