// The boundary-condition table items over hand-made records of the model's tables.
#include <gtest/gtest.h>

#include <string>

#include "ProcessInputTestFixture.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKOutputRegister/ZKImperfectionsItem.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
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

// Node internal numbers: 3 -> 1, 7 -> 2, 9 -> 3, 12 -> 4. Record 1 has its first slave at
// (node 12, dof 1): key 41; record 2 at (node 7, dof 3): key 23. The sorted form shows
// record 2 first; masters of equal size show the last first there, the first first in the
// full form.
TEST_F(BoundaryConditionItemsTest, SortedFormOrdersRecordsByTheirFirstSlave) {
  ZKLhsBC first;
  first.id = 1;
  first.add_slave(node(12), 1);
  first.value = -0.5;
  first.add_master(node(3), 1, 0.5);
  first.add_master(node(9), 2, -0.5);
  model->supports.AddC(first);
  ZKLhsBC second;
  second.id = 2;
  second.add_slave(node(9), 2);
  second.add_slave(node(7), 3);
  second.value = 0.125;
  model->supports.AddC(second);

  ZKDataAttr& sorted = item("CURRENT_LHS_BC_SORTED");
  EXPECT_EQ(std::string(sorted.description()), "Current sorted Lhs boundary conditions");
  ASSERT_EQ(at(sorted, 1), ZK_DATA_FOUND);
  ASSERT_EQ(sorted.number_of_items(), 4 * 2 + 5);
  EXPECT_EQ(std::string(sorted.item_label(1)), "BO");
  EXPECT_EQ(integer(sorted, 1), 2);  // table position
  EXPECT_EQ(integer(sorted, 3), 2);  // BC
  EXPECT_EQ(std::string(sorted.item_label(4)), "SO1");
  EXPECT_EQ(integer(sorted, 4), 2);  // SO1: the slave at node 7
  EXPECT_EQ(integer(sorted, 5), 7);  // SN1
  EXPECT_EQ(integer(sorted, 6), 3);  // SD1
  EXPECT_EQ(integer(sorted, 9), 9);  // SN2
  EXPECT_EQ(std::string(sorted.item_label(12)), "Value");
  EXPECT_EQ(real(sorted, 12), 0.125);
  EXPECT_EQ(std::string(sorted.item_units(12)), "m");
  EXPECT_EQ(std::string(sorted.item_label(13)), "RELAX");

  ASSERT_EQ(at(sorted, 2), ZK_DATA_FOUND);
  ASSERT_EQ(sorted.number_of_items(), 4 + 8 + 5);
  EXPECT_EQ(integer(sorted, 1), 1);
  EXPECT_EQ(std::string(sorted.item_label(9)), "MO1");
  EXPECT_EQ(integer(sorted, 9), 2);      // the last of the equal masters first
  EXPECT_EQ(integer(sorted, 10), 9);     // MN1
  EXPECT_EQ(real(sorted, 12), -0.5);     // MC1
  EXPECT_EQ(integer(sorted, 13), 1);     // MO2
  EXPECT_EQ(std::string(sorted.item_label(18)), "None");
  EXPECT_EQ(at(sorted, 3), ZK_NO_LOCATION);
  EXPECT_EQ(at(sorted, 0), ZK_NO_LOCATION);

  ZKDataAttr& full = item("CURRENT_LHS_BC");
  ASSERT_EQ(at(full, 1), ZK_DATA_FOUND);
  EXPECT_EQ(integer(full, 8), 1);  // MO1: the first of the equal masters

  // Internal identifiers: node 7 shows 2; "BO" stays the table position.
  model->identifier_mode = 0;
  ASSERT_EQ(at(sorted, 1), ZK_DATA_FOUND);
  EXPECT_EQ(integer(sorted, 5), 2);
  EXPECT_EQ(integer(sorted, 1), 2);
}

// Node 7 (internal 2) has 3 dofs and an imperfection vector of 6 entries: DOF(1)..DOF(6),
// only the first three with values. Node 9 (internal 3) has no vector; node 12
// (internal 4) lies beyond the stored array.
TEST_F(BoundaryConditionItemsTest, ImperfectionsOfANodeUpToItsDofs) {
  ZKData_IMPERFECTIONS item;
  EXPECT_EQ(at(item, 2), ZK_NO_LOCATION);  // nothing stored yet
  ZKRealColumnVectorArray* vectors = nullptr;
  int index = 0;
  allocate_object_ptr(*zk_named_selections(model.get()), "NODAL_IMPERFECTIONS", index, vectors, -1);
  vectors->SetSize(3, -1);
  RCV& v = (*vectors)(2);
  v.resize(6);
  for (int i = 1; i <= 6; ++i) v(i) = 0.001 * i;
  ZKNode& n7 = model->nodes(node(7));
  n7.dofs.SetSize(3, -1);
  n7.active_dofs = 0x7u;

  ASSERT_EQ(at(item, 2), ZK_DATA_FOUND);
  ASSERT_EQ(item.number_of_items(), 6);
  EXPECT_EQ(std::string(item.item_label(1)), "DOF(1)");
  EXPECT_EQ(std::string(item.item_label(6)), "DOF(6)");
  EXPECT_EQ(real(item, 3), 0.003);
  EXPECT_EQ(item.item_ptr(4), nullptr);
  EXPECT_EQ(std::string(item.item_units(1)), "m");
  EXPECT_EQ(at(item, 3), ZK_NO_DATA);      // an empty vector
  EXPECT_EQ(at(item, 4), ZK_NO_LOCATION);  // beyond the array
  // A node without an allocated dof key but with a dof count shows nothing.
  n7.active_dofs = 0u;
  EXPECT_EQ(at(item, 2), ZK_NO_DATA);
  // A node that takes no part in nodal results shows nothing.
  n7.active_dofs = 0x7u;
  n7.status = 1;
  EXPECT_EQ(at(item, 2), ZK_NO_DATA);

  zk_register_imperfections_item(model->output_register);
  const int id = model->output_register.find_data_attr("IMPERFECTIONS", "NODES", -1, 0);
  ASSERT_GE(id, 1);
  zk_register_imperfections_item(model->output_register);
  EXPECT_EQ(model->output_register.find_data_attr("IMPERFECTIONS", "NODES", -1, 0), id);
  EXPECT_EQ(std::string(static_cast<ZKDataAttr*>(model->output_register(id))->description()),
            "Incremental nodal imperfections");
}

}  // namespace
