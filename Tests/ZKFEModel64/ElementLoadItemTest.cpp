// The element-load item at "LOAD_CASES": the element loads of a load case, every item
// question answered by the load itself.
#include <gtest/gtest.h>

#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKElementLoadItem.h"

namespace {

class ElementLoadItemTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    // Load case 1: a nodal load (entry 1), then an element load over group 2 (entry 2).
    const Outcome r = run(
        "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0  2 1 0\n"
        "LOAD CASE 1 NAME \"DEAD\" LOAD SIMPLE NODE 2 DOF 1 VALUE 3.0 ELEMENT GROUP 2 CONST 0.5\n"
        "LOAD CASE 3 NAME \"EMPTY\"\n");
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    ASSERT_EQ(model->load_cases(1).number_of_loads(), 2);
  }
  unsigned at(ZKDataAttr& a, std::initializer_list<int> location, unsigned* level = nullptr) {
    AB_UM<int, int> ids;
    for (int k : location) ids.Add(k);
    unsigned depth = 0;
    const unsigned status = a.set_location(ids, depth);
    if (level != nullptr) *level = depth;
    return status;
  }
};

TEST_F(ElementLoadItemTest, TheLoadAnswersForTheItem) {
  zk_register_element_load_item(model->output_register);
  const int id = model->output_register.find_data_attr("ELEMENT_LOAD", "LOAD_CASES", -1, 0);
  ASSERT_GE(id, 1);
  zk_register_element_load_item(model->output_register);  // once only
  EXPECT_EQ(model->output_register.find_data_attr("ELEMENT_LOAD", "LOAD_CASES", -1, 0), id);
  ZKDataAttr& item = *static_cast<ZKDataAttr*>(model->output_register(id));
  EXPECT_EQ(std::string(item.description()), "Element loads");

  ASSERT_EQ(at(item, {1, 2, 1}), ZK_DATA_FOUND);
  auto* load = dynamic_cast<ZKElementLoad*>(static_cast<ZKLoad*>(model->load_cases(1).loads(2)));
  ASSERT_NE(load, nullptr);
  ASSERT_GT(load->number_of_items(), 0);
  EXPECT_EQ(item.number_of_items(), load->number_of_items());
  for (int i = 1; i <= load->number_of_items(); ++i) {
    EXPECT_EQ(std::string(item.item_label(i)), std::string(load->item_label(i))) << i;
    EXPECT_EQ(item.item_type(i), load->item_type(i)) << i;
    EXPECT_EQ(item.item_ptr(i), load->item_ptr(i)) << i;
  }

  struct Case {
    std::initializer_list<int> location;
    unsigned status, level;
  };
  const Case cases[] = {
      {{1, 1, 1}, ZK_NO_LOCATION, 2},  // a nodal load
      {{1, 2, 2}, ZK_NO_LOCATION, 3},  // only item 1
      {{1, 3, 1}, ZK_NO_LOCATION, 2},  // beyond the loads
      {{2, 1, 1}, ZK_NO_LOCATION, 2},  // the second load case ("EMPTY") has no loads
      {{3, 1, 1}, ZK_NO_LOCATION, 1},  // beyond the load cases
  };
  for (const Case& c : cases) {
    unsigned level = 0;
    EXPECT_EQ(at(item, c.location, &level), c.status) << *c.location.begin() << " " << *(c.location.begin() + 1);
    EXPECT_EQ(level, c.level) << *c.location.begin() << " " << *(c.location.begin() + 1);
  }
}

}  // namespace
