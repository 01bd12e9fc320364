// The database of a data attribute: distinct item layouts over its locations become
// records whose items join into one global list by label; incompatible layouts fail;
// a built database is reused within the iteration. Also the iterator's selection and the
// shapes of the record-id table.
#include <gtest/gtest.h>

#include <vector>

#include "ZKRaised.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKDataAttrRecordTables.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputDataIterator.h"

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
