// Records and item lists of a data attribute's database: one record per item layout,
// the table of current records, item matching, reordering, lookup and comparison.
#include <gtest/gtest.h>

#include "RealModelFixture.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

namespace {

// Over the model class created by its name (RealModelTest).
template <class MODEL_TEST>
class DataAttrRecordFixture : public MODEL_TEST {
 protected:
  ZKDataAttrRecord::MergeContinuousDomainsStrategy saved_strategy = ZKDataAttr::merge_continuous_domains_strategy;
  void TearDown() override {
    ZKDataAttr::merge_continuous_domains_strategy = saved_strategy;
    MODEL_TEST::TearDown();
  }
  static AO_UM<CString, CString&> labels(std::initializer_list<const char*> l) {
    AO_UM<CString, CString&> a;
    for (const char* s : l) a.GetAtAdd() = s;
    return a;
  }
  static std::vector<int> entries(const AB_UM<int, int>& a) {
    std::vector<int> out;
    for (int i = 1; i <= a.GetSize(); ++i) out.push_back(a(i));
    return out;
  }
  static std::vector<std::string> texts(const AO_UM<CString, CString&>& a) {
    std::vector<std::string> out;
    for (int i = 1; i <= a.GetSize(); ++i) out.emplace_back(a(i).GetString());
    return out;
  }
};
using DataAttrRecordTest = DataAttrRecordFixture<RealModelTest>;

// Nodes 1 to 3 carry two values, node 4 three: two layouts.
TEST_F(DataAttrRecordTest, EqualKeysShareARecordAndTheTableNamesIt) {
  ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::OPTIMIZE_IM_SPEED;
  add_nodes({1, 2, 3, 4});
  for (int i = 1; i <= 4; ++i) {
    AB_UM<double, double>* values = new AB_UM<double, double>;
    values->SetSize(i < 4 ? 2 : 3, -1);
    values->Zero();
    Op_UM<ZKObject*>& slot = model->nodes(i).data_objects.GetAtAdd();
    slot = values;
    slot.data_note("RESULT");
  }
  ZKNodalDataAttr attr("RESULT", 0, 0, 0, 0, 0);
  ZKDataAttrRecord::initialize_current_data_attr_record_ids_ptr(attr.get_loc_type(), attr.current_record_ids);
  AB_UM<int, int>* table = dynamic_cast<AB_UM<int, int>*>(static_cast<ZKObject*>(attr.current_record_ids));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(entries(*table), (std::vector<int>{0, 0, 0, 0}));

  ZKDataAttrKeys keys, last_keys;
  ZKDataAttrValues values;
  int last_domain = 0;
  std::vector<bool> created;
  for (int i = 1; i <= 4; ++i) {
    AB_UM<int, int> at;
    at.Add(i);
    unsigned int depth = 0;
    ASSERT_EQ(attr.set_location(at, depth), 2u);
    created.push_back(ZKDataAttrRecord::add_data_attr_record(&attr, keys, nullptr, values, last_keys, attr.records,
                                                             last_domain) != nullptr);
  }
  EXPECT_EQ(created, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(attr.records.GetSize(), 2);
  EXPECT_EQ(entries(*table), (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(values.number_of_items, 3);  // the list of the layout made last
  EXPECT_EQ(attr.records(2).keys.count_key, 3u);

  AB_UM<int, int> node_2;
  node_2.Add(2);
  EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, node_2), 1);
  (*table)(2) = 0;  // strategy 5 answers the table without searching
  EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, node_2), 0);
}

// Global A, B, C with local C, A, D: B is missing, D becomes global item 4.
TEST_F(DataAttrRecordTest, MapItemsMatchesLabelsAndAppendsNewOnes) {
  ZKDataAttrRecord record;
  AO_UM<CString, CString&> global = labels({"A", "B", "C"});
  AO_UM<CString, CString&> local = labels({"C", "A", "D"});
  AB_UM<unsigned int, unsigned int> used;
  EXPECT_EQ(record.map_items(local, global, used), 4);
  EXPECT_EQ(entries(record.items_map), (std::vector<int>{2, -1, 1, 3}));
  EXPECT_EQ(record.invert_items_map(), 3);
  EXPECT_EQ(entries(record.inverse_items_map), (std::vector<int>{3, 1, 4}));
  // The same list on both sides maps onto itself.
  EXPECT_EQ(record.map_items(global, global, used), 3);
  EXPECT_EQ(entries(record.items_map), (std::vector<int>{1, 2, 3}));
}

TEST_F(DataAttrRecordTest, ReorderingFollowsTheLayoutOrder) {
  ZKDataAttrValues values;
  values.number_of_items = 3;
  values.item_labels = labels({"A", "B", "C"});
  values.item_units = labels({"m", "N", "s"});
  AO<ZKDataAttrRecord> records;
  records.SetSize(2, -1);
  ZKDataAttrRecord& layout = records(1);
  ZKDataAttrRecord& other = records(2);
  layout.items_map.Add(2);  // local order C, A, B
  layout.items_map.Add(3);
  layout.items_map.Add(1);
  other.items_map.Add(1);  // global items A and C
  other.items_map.Add(-1);
  other.items_map.Add(2);

  EXPECT_EQ(layout.reorder_mapping(records, values), 1);
  EXPECT_EQ(texts(values.item_labels), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(texts(values.item_units), (std::vector<std::string>{"s", "m", "N"}));
  EXPECT_EQ(entries(layout.items_map), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(entries(other.items_map), (std::vector<int>{2, 1}));  // the trailing -1 is cut

  const std::vector<int> before = entries(other.items_map);
  EXPECT_EQ(layout.reorder_mapping(records, values), 0);  // already in order
  EXPECT_EQ(entries(other.items_map), before);
}

TEST_F(DataAttrRecordTest, LookupOutsideEveryDomainIsMinusOne) {
  ZKDataAttr::merge_continuous_domains_strategy = ZKDataAttrRecord::SIMPLE_MERGING;
  ZKNodalDataAttr attr("R", 0, 0, 0, 0, 0);
  attr.records.SetSize(2, -1);
  int last = 0;
  for (int node : {1, 2, 3}) {
    AB_UM<int, int> at;
    at.Add(node);
    attr.records(1).add_continuous_domain(last, at);
  }
  last = 0;
  AB_UM<int, int> at;
  at.Add(7);
  attr.records(2).add_continuous_domain(last, at);
  struct Case {
    int node, record;
  };
  for (const Case& c : std::vector<Case>{{2, 1}, {7, 2}, {5, -1}, {3, 1}}) {
    AB_UM<int, int> where;
    where.Add(c.node);
    EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, where), c.record) << "node " << c.node;
  }
  AB_UM<int, int> nowhere;
  EXPECT_EQ(ZKDataAttrRecord::find_record_id(&attr, nowhere), -1);
}

TEST_F(DataAttrRecordTest, ValuesCompareLabelsUnitsAndTypes) {
  ZKDataAttrValues a;
  a.description = "Stress";
  a.number_of_items = 2;
  a.type_of_items = 5;
  a.item_labels = labels({"SXX", "SYY"});
  a.item_units = labels({"MPa", "MPa"});
  ZKDataAttrValues b(a);
  EXPECT_TRUE(a == b);
  b.item_units(2) = "kPa";
  EXPECT_FALSE(a == b);
  ZKDataAttrValues c(a);
  c.type_of_items = 7;
  EXPECT_FALSE(a == c);

  const Bytes bytes = store_bytes([&](CArchive& ar) { a.Serialize(ar); });
  ZKDataAttrValues loaded;
  load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_TRUE(loaded == a);
}

TEST_F(DataAttrRecordTest, ArchivedRecordLosesKeysAndInverse) {
  ZKDataAttrRecord record;
  record.items_map.Add(2);
  record.items_map.Add(1);
  record.invert_items_map();
  record.keys.class_key = 5;
  record.domains.SetSize(1, -1);
  const Bytes bytes = store_bytes([&](CArchive& ar) { record.Serialize(ar); });
  ZKDataAttrRecord loaded;
  loaded.keys.count_key = 9;
  load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  EXPECT_EQ(entries(loaded.items_map), (std::vector<int>{2, 1}));
  EXPECT_EQ(loaded.inverse_items_map.GetSize(), 0);
  EXPECT_EQ(loaded.keys.count_key, 0u);
  EXPECT_EQ(loaded.domains.GetSize(), 1);
}

TEST_F(DataAttrRecordTest, TablesFollowTheLocationShape) {
  add_group(1, {1, 2});
  add_group(2, {1});
  set_points(1, 2, 8);
  set_nodes(2, 1, 4);
  struct Case {
    const char* location;
    std::vector<int> at;    // a location inside the table
    std::vector<int> outside;
  };
  const std::vector<Case> cases = {
      {"ELEMENTS", {1, 2}, {2, 2}},
      {"ELEMENT_IPS", {1, 2, 8}, {2, 1, 5}},
      {"ELEMENT_NODES", {2, 1, 4}, {1, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    Op<ZKObject*> holder;
    const int loc = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, c.location, 0);
    ZKDataAttrRecord::initialize_current_data_attr_record_ids_ptr(loc, holder);
    ASSERT_NE(static_cast<ZKObject*>(holder), nullptr);
    ZKElemIntPointDataAttr attr;  // any attribute: only its table is used
    attr.loc_type = loc;
    attr.current_record_ids = holder.detach();
    AB_UM<int, int> at, outside;
    for (int v : c.at) at.Add(v);
    for (int v : c.outside) outside.Add(v);
    ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, at, 3);
    EXPECT_EQ(ZKDataAttrRecord::get_current_data_attr_record_ids(&attr, at), 3);
    ZKDataAttrRecord::set_current_data_attr_record_ids(&attr, outside, 4);  // beyond the sized table
    EXPECT_EQ(ZKDataAttrRecord::get_current_data_attr_record_ids(&attr, outside), 0);
  }
  ZKNodalDataAttr no_table;
  AB_UM<int, int> one;
  one.Add(1);
  EXPECT_EQ(ZKDataAttrRecord::get_current_data_attr_record_ids(&no_table, one), -1);
}

}  // namespace
