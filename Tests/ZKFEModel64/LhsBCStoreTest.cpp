// The model's constraint records as plain records and back after a numbering's rewrite.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKLhsBC/ZKLhsBC.h"

namespace {

class LhsBCStoreTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0  7 1 0  9 2 0\n").number, -1);
    FE_Model_Ptr.set(model.get());
  }
  int node(int ref) { return model->nodes_smart_ids_map.get_id(ref); }
};

}  // namespace

// The rewritten list, reordered and shortened, replaces the records: each takes the
// plain fields from the list and the others (flags, type, second coefficients) from the
// record it came from.
TEST_F(LhsBCStoreTest, RewrittenListReplacesTheRecords) {
  ZKLhsBC tie;
  tie.id = 4;
  tie.flags = ZKLhsBC::USE_CURRENT_COORDS;
  tie.type = 1;
  tie.add_slave(node(9), 2);
  tie.add_master(node(3), 2, 0.5);
  tie.add_master(node(7), 2, -0.25);
  tie.second_coefficients.Add(0.125);
  tie.second_coefficients.Add(0.0625);
  ZKLhsBC fixed;
  fixed.id = 6;
  fixed.add_slave(node(3), 1);
  fixed.value = 0.01;
  ZKLhsBC dropped;
  dropped.add_slave(node(7), 1);
  for (ZKLhsBC* r : {&tie, &fixed, &dropped}) model->supports.AddC(*r);

  ZKLhsBCList list = zk_plain_lhs_bcs(model->supports);
  ASSERT_EQ(list.size(), 3u);
  list.pop_back();
  std::swap(list[0], list[1]);
  list[0].slaves[0].global_dof = 5;
  list[1].slaves[0].global_dof = 4;
  list[1].masters.pop_back();
  list[1].masters[0].coeff = 2.0;
  list[1].rhs = 0.5;
  zk_store_lhs_bcs(list, model->supports);

  AO_UM<ZKLhsBC, ZKLhsBC&>& records = model->supports;
  ASSERT_EQ(records.GetSize(), 2);
  const ZKLhsBC& first = records(1);
  EXPECT_EQ(first.id, 6);
  EXPECT_EQ(first.flags, 0);
  EXPECT_EQ(first.value, 0.01);
  ASSERT_EQ(first.number_of_slaves(), 1);
  EXPECT_EQ(static_cast<int>(first.slave_nodes(1)), node(3));
  EXPECT_EQ(first.slave_dofs(1), 1);
  EXPECT_EQ(first.equation_numbers(1), 5);
  EXPECT_EQ(first.number_of_masters(), 0);
  EXPECT_EQ(first.second_coefficients.GetSize(), 0);
  const ZKLhsBC& second = records(2);
  EXPECT_EQ(second.id, 4);
  EXPECT_EQ(second.flags, ZKLhsBC::USE_CURRENT_COORDS);
  EXPECT_EQ(second.type, 1);
  EXPECT_EQ(second.value, 0.5);
  EXPECT_EQ(static_cast<int>(second.slave_nodes(1)), node(9));
  EXPECT_EQ(second.equation_numbers(1), 4);
  ASSERT_EQ(second.number_of_masters(), 1);
  EXPECT_EQ(static_cast<int>(second.master_nodes(1)), node(3));
  EXPECT_EQ(second.master_dofs(1), 2);
  EXPECT_EQ(second.master_coefficients(1), 2.0);
  ASSERT_EQ(second.second_coefficients.GetSize(), 2);
  EXPECT_EQ(second.second_coefficients(2), 0.0625);
  // The records take more records as before.
  model->supports.AddC(tie);
  EXPECT_EQ(model->supports.GetSize(), 3);
  EXPECT_EQ(model->supports(3).id, 4);
}
