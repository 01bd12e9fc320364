// The database of a data attribute: distinct item layouts over its locations become
// records whose items join into one global list by label; incompatible layouts fail;
// a built database is reused within the iteration; a monitor series item's one record.
// Also the iterator's selection and the shapes of the record-id table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKRaised.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKDataAttrRecordTables.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRequest.h"

namespace {

// At OUTPUT_DATA ids 1..4: ids 1 and 2 hold (A [m], B [m]); ids 3 and 4 hold
// (B [kN], C [m], D [m]), reals unless `other_type` makes the second layout integers.
class TwoLayouts : public ZKOutputDataAttr {
 public:
  explicit TwoLayouts(int other_type = 5) : ZKOutputDataAttr("TWO_LAYOUTS", 0, 0, 0, 1, "OUTPUT_DATA", 0), second_type(other_type) {
    values.SetSize(3, -1);
    values(1) = 1.0;
    values(2) = 2.0;
    values(3) = 3.0;
  }
  CString description() const override { return second() ? CString("second") : CString("first"); }
  int type_of_items() const override { return second() ? second_type : 5; }
  int number_of_items() const override { return second() ? 3 : 2; }
  CString item_label(int i) const override {
    static const char* const first_labels[] = {"A", "B"};
    static const char* const second_labels[] = {"B", "C", "D"};
    if (i < 1 || i > number_of_items()) return CString();
    return CString(second() ? second_labels[i - 1] : first_labels[i - 1]);
  }
  int item_type(int) const override { return type_of_items(); }
  CString item_units(int i) const override { return second() && i == 1 ? CString("kN") : CString("m"); }
  void* item_ptr(int i) const override {
    return i >= 1 && i <= number_of_items() ? const_cast<double*>(&values(i)) : nullptr;
  }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    depth = 1;
    ++accesses;
    at = ids.GetSize() >= 1 ? ids(1) : 0;
    if (at < 1 || at > 4) {
      status = ZK_NO_LOCATION;
      return nullptr;
    }
    status = ZK_DATA_FOUND;
    return &values;
  }
  int accesses = 0;

 private:
  bool second() const { return at >= 3; }
  int at = 0;
  int second_type = 5;
  AB_UM<double, double> values;
};

class DataAttrDatabaseTest : public ::testing::Test {
 protected:
  ZKFEModel model;
  TwoLayouts* add(int other_type = 5) {
    auto* item = new TwoLayouts(other_type);
    int id = -1;
    model.output_register.register_data(item, id, nullptr, nullptr, 1);
    return item;
  }
};

}  // namespace

TEST_F(DataAttrDatabaseTest, TwoLayoutsJoinByLabelWithMixedUnits) {
  TwoLayouts* item = add();
  ASSERT_EQ(item->create_data_attr_database(), 1);
  EXPECT_EQ(item->records.GetSize(), 2);
  ASSERT_EQ(item->global_number_of_items(), 4);
  const char* labels[] = {"A", "B", "C", "D"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(std::string(item->global_item_label(i)), labels[i - 1]) << i;
  EXPECT_EQ(std::string(item->global_item_units(2)), "MIXED");  // B is m in one layout, kN in the other
  EXPECT_EQ(std::string(item->global_item_units(3)), "m");
  EXPECT_EQ(std::string(item->global_item_units(9)), "Unknown");
  EXPECT_EQ(std::string(item->global_description()), "first, second");
  // At id 1 the record lacks C: no pointer, while the label stays.
  AB_UM<int, int> at;
  at.SetSize(1, -1);
  at(1) = 1;
  unsigned int depth = 0;
  ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
  EXPECT_EQ(item->global_item_ptr(3), nullptr);
  ASSERT_NE(item->global_item_ptr(2), nullptr);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(item->global_item_ptr(2)), 2.0);  // B is its second item here
  at(1) = 3;
  ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
  EXPECT_DOUBLE_EQ(*static_cast<double*>(item->global_item_ptr(2)), 1.0);  // and its first one here
  EXPECT_EQ(item->global_item_ptr(1), nullptr);
}

TEST_F(DataAttrDatabaseTest, ASecondBuildInTheSameIterationReturnsAtOnce) {
  TwoLayouts* item = add();
  ASSERT_EQ(item->create_data_attr_database(), 1);
  const int accesses = item->accesses;
  EXPECT_EQ(item->create_data_attr_database(), 1);
  EXPECT_EQ(item->accesses, accesses);
  // The next iteration builds it again.
  ++model.current_iteration;
  EXPECT_EQ(item->is_created_data_attr_database(), 0);
  EXPECT_EQ(item->create_data_attr_database(), 1);
  EXPECT_GT(item->accesses, accesses);
}

TEST_F(DataAttrDatabaseTest, LayoutsOfDifferentTypesFailAndStayUnbuilt) {
  TwoLayouts* item = add(3);
  const zk_test::Raised r = zk_test::raised_by([&] { item->create_data_attr_database(); });
  EXPECT_EQ(r.number, 319);
  EXPECT_NE(r.text.find("Incompatible type_of_items data attributes for request first, second: attr1: 5, attr2: 3"),
            std::string::npos)
      << r.text;
  EXPECT_EQ(item->is_created_data_attr_database(), 0);
  EXPECT_EQ(item->database_in_creation, 0);
}

TEST_F(DataAttrDatabaseTest, TheIteratorSelectsOnlyAtItsLocation) {
  add();
  const int id = model.output_register.find_data_attr("TWO_LAYOUTS", "OUTPUT_DATA", -1, 0);
  const int nodes = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "NODES", 0);
  const int output = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "OUTPUT_DATA", 0);
  ZKOutputDataIterator at_nodes(static_cast<unsigned int>(nodes));
  EXPECT_EQ(at_nodes.select_data_type(id, 0), 0);
  EXPECT_EQ(at_nodes.select_data_type("TWO_LAYOUTS"), 0);
  // Over ids 1..9999999 the walk yields the four ids with data and ends.
  ZKOutputDataIterator walk(static_cast<unsigned int>(output));
  ZKIntervalHeap<int>& box = walk.GetAtAdd();
  box.SetSize(1, -1);
  box(1).from = 1;
  box(1).to = 9999999;
  box(1).by = 1;
  ASSERT_EQ(walk.select_data_type(id, 0), 1);
  std::vector<int> seen;
  int found = 0;
  for (;;) {
    walk.get_next(found, nullptr);
    if (found == 0) break;
    seen.push_back(walk.current_location(1));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
}

namespace {

// An item derived from a registered parent at the same location kind: it holds data
// where its parent does and takes its parent's item layouts.
class Follower : public ZKOutputDataAttr {
 public:
  explicit Follower(int parent) : ZKOutputDataAttr("FOLLOWER", 0, 0, 0, 1, "OUTPUT_DATA", 0), parent_id(parent) {}
  int parent_data_type() const override { return parent_id; }
  int* parent_data_id_ptr() const override { return const_cast<int*>(&parent_id); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override {
    depth = 1;
    const int k = ids.GetSize() >= 1 ? ids(1) : 0;
    status = k >= 1 && k <= 4 ? ZK_DATA_FOUND : ZK_NO_LOCATION;
    return status == ZK_DATA_FOUND ? &values : nullptr;
  }
  int parent_id;
  AB_UM<double, double> values;
};

}  // namespace

TEST_F(DataAttrDatabaseTest, ADerivedItemTakesTheLayoutsOfTheParentItFollows) {
  add();
  const int parent = model.output_register.find_data_attr("TWO_LAYOUTS", "OUTPUT_DATA", -1, 0);
  auto* follower = new Follower(parent);
  int id = -1;
  model.output_register.register_data(follower, id, nullptr, nullptr, 1);
  ASSERT_EQ(follower->create_data_attr_database(), 1);
  EXPECT_EQ(follower->records.GetSize(), 2);
  ASSERT_EQ(follower->global_number_of_items(), 4);
  const char* labels[] = {"A", "B", "C", "D"};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(std::string(follower->global_item_label(i)), labels[i - 1]) << i;
  // A parent that builds nothing leaves the derived item without a database.
  follower->parent_id = model.output_register.GetSize() + 7;
  follower->clear_data_stamps_for_cached_data();
  EXPECT_EQ(follower->create_data_attr_database(), 0);
}

namespace {

// A table of a class derived from a shape: found as that shape, as a dynamic_cast finds it.
class GrownTable1 : public Table1 {};

}  // namespace

TEST(DataAttrRecordTables, EachShapeIsFoundOnlyAsItself) {
  Table1 one;
  Table2 two;
  Table3 three;
  GrownTable1 grown;
  struct Case {
    ZKObject* table;
    bool as1, as2, as3;
  };
  const Case cases[] = {{&one, true, false, false},
                        {&two, false, true, false},
                        {&three, false, false, true},
                        {&grown, true, false, false},
                        {nullptr, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(record_table_as<Table1>(c.table), c.as1 ? dynamic_cast<Table1*>(c.table) : nullptr);
    EXPECT_EQ(record_table_as<Table2>(c.table), c.as2 ? dynamic_cast<Table2*>(c.table) : nullptr);
    EXPECT_EQ(record_table_as<Table3>(c.table), c.as3 ? dynamic_cast<Table3*>(c.table) : nullptr);
    EXPECT_EQ(record_table_as<Table1>(c.table) != nullptr, c.as1);
  }
}

namespace {

// Of its own class the series item builds through the general walk over every row.
class WalkedMonitorSet : public ZKData_MONITOR_SET {
 public:
  WalkedMonitorSet(const char* name, int set) : ZKData_MONITOR_SET(name, set, 0) { label_text = "WALKED"; }
};

// Everything a build leaves: the records, the global items, the record-id table and
// where the item stands.
struct BuiltDatabase {
  zk_test::Bytes bytes;
  std::vector<uint64_t> keys;
  std::vector<int> table;
  std::vector<int> location;
  bool data = false, previous_data = false, record = false;
  int row = 0, series = 0;

  explicit BuiltDatabase(ZKData_MONITOR_SET& item) {
    bytes = zk_test::store_bytes([&](CArchive& ar) {
      item.records.Serialize(ar);
      item.global_values.Serialize(ar);
    });
    for (int r = 1; r <= item.records.GetSize(); ++r) {
      const ZKDataAttrKeys& k = item.records(r).keys;
      keys.insert(keys.end(), {k.class_key, k.count_key, k.extra_key});
    }
    if (auto* t = record_table_as<Table1>(static_cast<ZKObject*>(item.current_record_ids)))
      for (int i = 1; i <= t->GetSize(); ++i) table.push_back((*t)(i));
    for (int i = 1; i <= item.location_id.GetSize(); ++i) location.push_back(item.location_id(i));
    data = item.data_ptr != nullptr;
    previous_data = item.previous_data_ptr != nullptr;
    record = item.current_record != nullptr;
    row = item.current_row;
    series = item.series_index;
  }
  bool operator==(const BuiltDatabase& o) const {
    return bytes == o.bytes && keys == o.keys && table == o.table && location == o.location && data == o.data &&
           previous_data == o.previous_data && record == o.record && row == o.row && series == o.series;
  }
};

class MonitorSetDatabaseTest : public ::testing::Test {
 protected:
  ZKFEModel model;
  ZKDataAttrRecord::MergeContinuousDomainsStrategy saved = ZKDataAttr::merge_continuous_domains_strategy;
  ~MonitorSetDatabaseTest() override { ZKDataAttr::merge_continuous_domains_strategy = saved; }

  // Rows at times 1..rows of series S (two components) after the model's own row.
  void record_rows(int from, int to) {
    for (int r = from; r <= to; ++r) {
      model.monitor_2.store_data_header_info("S", 2, r, 0);
      model.monitor_2.store_data_value(0.5 * r, "Disp", "m");
      model.monitor_2.store_data_value(-r, "Disp", "kN");
    }
  }
  ZKData_MONITOR_SET* registered(ZKData_MONITOR_SET* item) {
    int id = -1;
    model.output_register.register_data(item, id, nullptr, nullptr, 1);
    return item;
  }
};

}  // namespace

// The series item's rows all hold its items: its one record is built without a
// positioning at each row, and leaves what the walk over every row leaves, under every
// strategy, for one row and for many, built again once the series has grown.
TEST_F(MonitorSetDatabaseTest, OneRecordAsTheWalkOverEveryRowBuildsIt) {
  record_rows(1, 1);
  auto* item = dynamic_cast<ZKData_MONITOR_SET*>(
      model.output_register.data_attr(model.output_register.find_data_attr("MONITOR_SET_2_S", "OUTPUT_DATA", -1, 0)));
  ASSERT_NE(item, nullptr);
  ZKData_MONITOR_SET* walked = registered(new WalkedMonitorSet("S", 2));
  int rows = 2;
  for (int grown : {0, 1, 5}) {
    record_rows(rows, rows + grown - 1);
    rows += grown;
    ASSERT_EQ(model.monitor_2.number_of_rows(), rows);
    for (int strategy = 0; strategy <= 5; ++strategy) {
      SCOPED_TRACE(testing::Message() << "rows " << rows << ", strategy " << strategy);
      ZKDataAttr::merge_continuous_domains_strategy = static_cast<ZKDataAttrRecord::MergeContinuousDomainsStrategy>(strategy);
      ++model.current_iteration;
      ASSERT_EQ(item->create_data_attr_database(), 1);
      ASSERT_EQ(walked->create_data_attr_database(), 1);
      ASSERT_EQ(item->records.GetSize(), 1);
      EXPECT_EQ(item->global_number_of_items(), 4);
      EXPECT_EQ(std::string(item->global_item_label(4)), "Disp2     ");
      EXPECT_TRUE(BuiltDatabase(*item) == BuiltDatabase(*walked));
      if (strategy == ZKDataAttrRecord::OPTIMIZE_IM_SPEED) EXPECT_EQ(BuiltDatabase(*item).table, std::vector<int>(rows, 1));
      // Built, it stands for the iteration; every row then finds its record.
      EXPECT_EQ(item->is_created_data_attr_database(), 1);
      AB_UM<int, int> at;
      at.SetSize(1, -1);
      unsigned int depth = 0;
      for (at(1) = 1; at(1) <= rows; ++at(1)) {
        ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
        EXPECT_EQ(item->current_record, &item->records(1)) << at(1);
      }
    }
  }
}

// A series that no longer has its name, or a series the monitor never had, builds nothing.
TEST_F(MonitorSetDatabaseTest, ASeriesWithoutRowsBuildsNoDatabase) {
  record_rows(1, 3);
  ZKData_MONITOR_SET* absent = registered(new ZKData_MONITOR_SET("NOT_RECORDED", 2, 0));
  EXPECT_EQ(absent->create_data_attr_database(), 0);
  EXPECT_EQ(absent->records.GetSize(), 0);
  ZKData_MONITOR_SET* time_axis = registered(new ZKData_MONITOR_SET("Time", 2, 0));
  EXPECT_EQ(time_axis->create_data_attr_database(), 0);
}

// Series of few and of many components with repeated texts (empty, padded, too long for
// a cell, equal but for a trailing space): the labels the build makes in one pass are
// those item_label gives item by item, at both cell widths.
TEST_F(MonitorSetDatabaseTest, RepeatedLabelsAreCountedAsOneByOne) {
  static const char* const texts[] = {"Disp", "", " Pad ", "AVeryLongLabelOfForces", "Disp ", "Rot"};
  const int32_t saved_width = ZKOutputRequest::extend_real_output_width;
  for (int components : {20, 600}) {
    const std::string name = "MANY" + std::to_string(components);
    model.monitor_2.store_data_header_info(name.c_str(), 2, 1.0, 0);
    for (int c = 1; c <= components; ++c) {
      const std::string unique = "U" + std::to_string(c);
      model.monitor_2.store_data_value(c, c % 7 == 0 ? unique.c_str() : texts[c % 6], "m");
    }
    auto* item = dynamic_cast<ZKData_MONITOR_SET*>(model.output_register.data_attr(
        model.output_register.find_data_attr(("MONITOR_SET_2_" + name).c_str(), "OUTPUT_DATA", -1, 0)));
    ASSERT_NE(item, nullptr);
    for (int wide : {0, 1}) {
      SCOPED_TRACE(testing::Message() << components << " components, wide " << wide);
      ZKOutputRequest::extend_real_output_width = wide;
      ++model.current_iteration;
      ASSERT_EQ(item->create_data_attr_database(), 1);
      const int n = components + 2;
      ASSERT_EQ(item->global_number_of_items(), n);
      // Positioned on its row, the item reads its series' labels.
      AB_UM<int, int> at;
      at.SetSize(1, -1);
      at(1) = 1;
      unsigned int depth = 0;
      ASSERT_EQ(item->set_location(at, depth), static_cast<unsigned int>(ZK_DATA_FOUND));
      AO_UM<CString, CString&> labels;
      labels.SetSize(n, -1);
      item->item_labels_in_order(n, labels);
      for (int i = 1; i <= n; ++i) {
        const std::string alone(item->item_label(i).GetString());
        EXPECT_EQ(std::string(item->global_item_label(i).GetString()), alone) << i;
        EXPECT_EQ(std::string(labels(i).GetString()), alone) << i;
      }
      EXPECT_EQ(std::string(item->global_item_label(2 + 12)), wide != 0 ? "Disp2          " : "Disp2     ");
    }
  }
  ZKOutputRequest::extend_real_output_width = saved_width;
}
