// Smoothing of a slave tied outside its master element: the slave is moved onto the
// element and noted in "MASTER_SLAVE_SMOOTH_NODES" for the repair of the elements
// around it.
#include <gtest/gtest.h>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"

namespace {

class MasterSlaveSmoothTest : public ProcessInputTest {};

// Masters 1 (0, 0) and 2 (1, 0); slave 3 at x = 1.2 extrapolated with (-0.2, 1.2), its
// clamped values (0, 1): the slave moves by 0 x 0.2 + 1 x (1 - 1.2) = -0.2 to x = 1, in
// both coordinate sets.
TEST_F(MasterSlaveSmoothTest, MovedSlaveIsNotedForTheRepair) {
  ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 1.2 0\n").number, -1) << err.str();
  const int s = model->nodes_smart_ids_map.get_id(3, -1, 1);
  AO<ZKLhsBC> records;
  ZKLhsBC record;
  record.add_slave(s, 1);
  record.add_master(model->nodes_smart_ids_map.get_id(1, -1, 1), 1, -0.2);
  record.add_master(model->nodes_smart_ids_map.get_id(2, -1, 1), 1, 1.2);
  record.second_coefficients.Add(0.0);
  record.second_coefficients.Add(1.0);
  records.SetAtGrowF(1, record);
  AB_UM<ZKMasterSlaveNodes::TmpSolutionData, ZKMasterSlaveNodes::TmpSolutionData> candidates;
  ZKMasterSlaveNodes::TmpSolutionData one;
  one.from = 0;
  one.to = 1;
  candidates.SetAtGrowF(1, one);
  ZKMasterSlaveNodes tie(0u, 0u, 0, 1e20, 1, 1);
  EXPECT_EQ(tie.find_best_solution(candidates, model->nodes, records), 1);
  EXPECT_NEAR(model->nodes(s).coords(1), 1.0, 1e-14);
  int at = 0;
  auto* moved = dynamic_cast<ZKIdsObjectMap<SId<int, int, ZKNode>>*>(
      get_object_ptr(model->global_data_heap, "MASTER_SLAVE_SMOOTH_NODES", at, -1, 0));
  ASSERT_NE(moved, nullptr);
  ASSERT_EQ(moved->GetSize(), 1);
  EXPECT_EQ(moved->get_ref_id(1).get_ref_id(), 3);
}

}  // namespace
