// The named-list items: labels, descriptions and entries of id and real lists of the
// model's selections, found by name at every access.
#include <gtest/gtest.h>

#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKOutputRegister/ZKListDataItems.h"

namespace {

// Puts named id and real lists into the model's selections and reads them back through output
// items. An item holds a name, and set_location looks the list up before the entries can be read.
// Tests therefore call at() first, and again after a list has been added or filled.
class ListDataItemsTest : public ProcessInputTest {
 protected:
  template <class List>
  List* add_list(const char* name) {
    // The list goes into a new last place, and data_note gives that place the name by which items
    // find it.
    AOp_UM<Op_UM<ZKObject*>>& store = *zk_named_selections(model.get());
    auto* list = new List;
    store.SetSize(store.GetSize() + 1, -1);
    store(store.GetSize()) = list;
    store(store.GetSize()).data_note(name);
    return list;
  }
  unsigned at(ZKDataAttr& a, int k) {
    AB_UM<int, int> ids;
    ids.Add(k);
    unsigned depth = 0;
    return a.set_location(ids, depth);
  }
};

TEST_F(ListDataItemsTest, AnIdListAndItsLabels) {
  AB_UM<int, int>* list = add_list<AB_UM<int, int>>("walls");
  zk_register_list_ids_item(model->output_register, "walls");
  const int id = model->output_register.find_data_attr("SELECTION_IDS_WALLS", "OUTPUT_DATA", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& a = *static_cast<ZKDataAttr*>(model->output_register(id));
  EXPECT_EQ(std::string(a.description()), "List of entity ids: walls");
  EXPECT_EQ(at(a, 1), ZK_NO_LOCATION);  // empty
  // Filled after the item was registered: the next set_location sees the new entries.
  for (int i = 1; i <= 150; ++i) list->Add(1000 + i);
  ASSERT_EQ(at(a, 1), ZK_DATA_FOUND);
  EXPECT_EQ(a.number_of_items(), 150);
  EXPECT_EQ(*static_cast<const int*>(a.item_ptr(150)), 1150);
  EXPECT_EQ(a.item_ptr(151), nullptr);
  // The number is padded to three places, so 99 gets a blank and 100 none; the real list below
  // keeps its blank at 100.
  EXPECT_EQ(std::string(a.item_label(99)), "Id 99");
  EXPECT_EQ(std::string(a.item_label(100)), "Id100");
  // The location index picks the list, not an entry, and a name has one list.
  EXPECT_EQ(at(a, 2), ZK_NO_LOCATION);
  // Registering again keeps the one item.
  const int size = model->output_register.GetSize();
  zk_register_list_ids_item(model->output_register, "walls");
  EXPECT_EQ(model->output_register.GetSize(), size);
}

TEST_F(ListDataItemsTest, ARealListFoundByName) {
  ZKData_LIST_RVALS item("loads");
  EXPECT_EQ(std::string(item.label()), "SELECTION_RVALS_LOADS");
  EXPECT_EQ(at(item, 1), ZK_NO_LOCATION);  // no such list yet
  AB_UM<double, double>* list = add_list<AB_UM<double, double>>("loads");
  list->Add(2.5);
  ASSERT_EQ(at(item, 1), ZK_DATA_FOUND);
  EXPECT_EQ(*static_cast<const double*>(item.item_ptr(1)), 2.5);
  EXPECT_EQ(std::string(item.item_label(100)), "Id 100");
}

}  // namespace
