// The boundary-condition table items over hand-made records of the model's tables.
#include <gtest/gtest.h>

#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKRhsBC/ZKRhsBC.h"

namespace {

class BoundaryConditionItemsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0  7 1 0  9 2 0  12 3 0\n").number, -1);
    FE_Model_Ptr.set(model.get());
  }
  int node(int ref) { return model->nodes_smart_ids_map.get_id(ref); }
  ZKDataAttr& item(const char* label) {
    const int id = model->output_register.find_data_attr(label, "OUTPUT_DATA", -1, 0);
    EXPECT_GE(id, 1) << label;
    return *static_cast<ZKDataAttr*>(model->output_register(id));
  }
  unsigned at(ZKDataAttr& a, int k) {
    AB_UM<int, int> ids;
    ids.Add(k);
    unsigned depth = 0;
    return a.set_location(ids, depth);
  }
  int integer(ZKDataAttr& a, int i) { return *static_cast<const int*>(a.item_ptr(i)); }
  double real(ZKDataAttr& a, int i) { return *static_cast<const double*>(a.item_ptr(i)); }
};

// Slaves (7, 2) and (3, 1), masters (9, 1) * 0.5 and (12, 1) * -0.8: the slaves by node
// id, the masters by the size of their coefficient.
TEST_F(BoundaryConditionItemsTest, FullAndShortFormsOfARecord) {
  ZKLhsBC r;
  r.id = 4;
  r.add_slave(node(7), 2);
  r.add_slave(node(3), 1);
  r.value = 0.25;
  r.add_master(node(9), 1, 0.5);
  r.add_master(node(12), 1, -0.8);
  model->supports.AddC(r);
  ZKDataAttr& full = item("CURRENT_LHS_BC");
  ASSERT_EQ(at(full, 1), ZK_DATA_FOUND);
  ASSERT_EQ(full.number_of_items(), 20);
  EXPECT_EQ(integer(full, 2), 4);                    // BC
  EXPECT_EQ(std::string(full.item_label(3)), "SO1");
  EXPECT_EQ(integer(full, 3), 2);                    // SO1
  EXPECT_EQ(integer(full, 4), 3);                    // SN1
  EXPECT_EQ(integer(full, 5), 1);                    // SD1
  EXPECT_EQ(integer(full, 7), 1);                    // SO2
  EXPECT_EQ(integer(full, 8), 7);                    // SN2
  EXPECT_EQ(std::string(full.item_label(11)), "Value");
  EXPECT_EQ(real(full, 11), 0.25);
  EXPECT_EQ(std::string(full.item_units(11)), "m");
  EXPECT_EQ(integer(full, 12), 2);                   // MO1
  EXPECT_EQ(integer(full, 13), 12);                  // MN1
  EXPECT_EQ(real(full, 15), -0.8);                   // MC1
  EXPECT_EQ(integer(full, 16), 1);                   // MO2
  EXPECT_EQ(real(full, 19), 0.5);                    // MC2
  EXPECT_EQ(std::string(full.item_label(20)), "RELAX");
  EXPECT_EQ(std::string(full.item_label(21)), "None");
  EXPECT_EQ(full.item_type(21), 0);
  EXPECT_EQ(at(full, 2), ZK_NO_LOCATION);

  ZKDataAttr& shortened = item("CURRENT_LHS_BC_SHORT");
  ASSERT_EQ(at(shortened, 1), ZK_DATA_FOUND);
  ASSERT_EQ(shortened.number_of_items(), 14);
  EXPECT_EQ(std::string(shortened.item_label(7)), "Value");
  EXPECT_EQ(std::string(shortened.item_units(7)), "m");
  EXPECT_EQ(integer(shortened, 3), 3);  // SN1
  // With internal identifiers the nodes show their internal numbers (node 3 is the first).
  model->identifier_mode = 0;
  ASSERT_EQ(at(shortened, 1), ZK_DATA_FOUND);
  EXPECT_EQ(integer(shortened, 3), 1);
}

TEST_F(BoundaryConditionItemsTest, ARightHandSideRecordOfThreeNodes) {
  ZKRhsBC r;
  for (int ref : {3, 7, 9}) r.add_node(node(ref), 2);
  r.value = 1.5;
  model->rhs_bcs.AddC(r);
  ZKDataAttr& rhs = item("CURRENT_RHS_BC");
  ASSERT_EQ(at(rhs, 1), ZK_DATA_FOUND);
  ASSERT_EQ(rhs.number_of_items(), 11);
  EXPECT_EQ(integer(rhs, 5), 7);  // SN2
  EXPECT_EQ(std::string(rhs.item_label(11)), "Value");
  EXPECT_EQ(real(rhs, 11), 1.5);
  EXPECT_EQ(std::string(rhs.item_units(11)), "MN");
  EXPECT_EQ(at(rhs, 0), ZK_NO_LOCATION);
}

TEST_F(BoundaryConditionItemsTest, LoadCaseContributionsInBothForms) {
  ASSERT_EQ(run("LOAD CASE 1 NAME \"DEAD\"\nLOAD CASE 2 NAME \"PUSH\"\n").number, -1);
  model->lc_contributions.Add(ZKMasterSlavePair<int, double>{2, 0.75});
  model->lc_contributions.Add(ZKMasterSlavePair<int, double>{5, 1.0});  // no such load case
  ZKDataAttr& all = item("LOAD_CASES_CONTRIBUTION");
  ASSERT_EQ(at(all, 1), ZK_DATA_FOUND);
  ASSERT_EQ(all.number_of_items(), 3);
  EXPECT_EQ(integer(all, 1), 2);
  EXPECT_EQ(real(all, 2), 0.75);
  EXPECT_EQ(std::string(static_cast<const CString*>(all.item_ptr(3))->GetString()), "PUSH");
  EXPECT_EQ(std::string(all.item_label(1)), "    LC ids");
  EXPECT_EQ(std::string(all.item_units(2)), " ");
  ASSERT_EQ(at(all, 2), ZK_DATA_FOUND);
  EXPECT_EQ(all.item_ptr(3), nullptr);  // no name
  EXPECT_EQ(at(all, 3), ZK_NO_LOCATION);
  // Without generated load cases the user's form shows every entry.
  ZKDataAttr& user = item("USER_LOAD_CASES_CONTRIBUTION");
  ASSERT_EQ(at(user, 2), ZK_DATA_FOUND);
  EXPECT_EQ(integer(user, 1), 5);
  // The form at "LOAD_CASES": coefficient and name only; further components select nothing.
  const int id = model->output_register.find_data_attr("LOAD_CASES_CONTRIBUTION", "LOAD_CASES", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& per_case = *static_cast<ZKDataAttr*>(model->output_register(id));
  AB_UM<int, int> location;
  location.Add(1), location.Add(1), location.Add(1);
  unsigned depth = 0;
  ASSERT_EQ(per_case.set_location(location, depth), ZK_DATA_FOUND);
  ASSERT_EQ(per_case.number_of_items(), 2);
  EXPECT_EQ(real(per_case, 1), 0.75);
  EXPECT_EQ(std::string(per_case.item_label(2)), "LC Name                     ");
  location(2) = 2;
  EXPECT_EQ(per_case.set_location(location, depth), ZK_NO_LOCATION);
  EXPECT_EQ(depth, 2u);
}

}  // namespace
