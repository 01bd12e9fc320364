// The constraint passes of a global vector on a slave tied to two masters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

struct Nodes : ZKDofNumbers {
  std::vector<std::vector<int>> g;  // g[node-1][dof-1]
  int number_of_nodes() const override { return static_cast<int>(g.size()); }
  int number_of_dofs(int node) const override { return static_cast<int>(g[node - 1].size()); }
  uint32_t active_dofs(int node) const override { return (1u << g[node - 1].size()) - 1; }
  int& global_number(int node, int dof) override { return g[node - 1][dof - 1]; }
};

// Equations 1 and 2 at nodes 1 and 2; node 3 is the slave of record 1 with the number 3:
//   u3 = 2 u1 - 0.5 u2 + 7   (the constant takes no part in either pass).
struct TwoMasters : ::testing::Test {
  Nodes nodes;
  ZKLhsBCList bcs;
  ZKGlobalVector v;
  void SetUp() override {
    nodes.g = {{1}, {2}, {-1}};
    ZKLhsBCRecord r;
    r.slaves.push_back({3, 1, 3});
    r.masters = {{1, 1, 2.0}, {2, 1, -0.5}};
    r.rhs = 7.0;
    bcs.push_back(r);
    v.set_vector(2, 3);
  }
  void fill(double a, double b, double c) {
    v(1) = a;
    v(2) = b;
    v(3) = c;
  }
};

}  // namespace

TEST_F(TwoMasters, CompactFoldsTheSlaveIntoBothMasters) {
  // (1, 2, 10): entry 1 += 2 * 10, entry 2 += -0.5 * 10, the slave entry is cleared.
  fill(1.0, 2.0, 10.0);
  compact_vector(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(1), 21.0);
  EXPECT_DOUBLE_EQ(v(2), -3.0);
  EXPECT_EQ(v(3), 0.0);
}

// A tie of several slaves, the first without a number, folds each into the same two
// masters; the next record's slave goes into its own master only.
TEST_F(TwoMasters, CompactFoldsEverySlaveIntoItsOwnRecordsMasters) {
  nodes.g = {{1}, {2}, {-1, -1, -1}, {-2}};
  bcs[0].slaves = {{3, 1, 0}, {3, 2, 3}, {3, 3, 4}};
  ZKLhsBCRecord next;
  next.slaves.push_back({4, 1, 5});
  next.masters = {{2, 1, 3.0}};
  bcs.push_back(next);
  v.set_vector(2, 5);
  for (int g = 1; g <= 5; ++g) v(g) = g <= 2 ? g : std::pow(10.0, g - 2);
  // (1, 2, 10, 100, 1000): entry 1 += 2 * (10 + 100), entry 2 += -0.5 * (10 + 100) + 3 * 1000.
  compact_vector(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(1), 221.0);
  EXPECT_DOUBLE_EQ(v(2), 2947.0);
  for (int g = 3; g <= 5; ++g) EXPECT_EQ(v(g), 0.0) << g;
}

TEST_F(TwoMasters, UpdateGivesTheSlaveItsMastersCombination) {
  // (4, 6, 99): u3 = 2 * 4 - 0.5 * 6 = 5, without the constant 7.
  fill(4.0, 6.0, 99.0);
  update_slave_dofs(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(1), 4.0);
  EXPECT_DOUBLE_EQ(v(2), 6.0);
  EXPECT_DOUBLE_EQ(v(3), 5.0);
}

TEST_F(TwoMasters, HalfAndHalfGivesTheMean) {
  // u_s = 0.5 u_1 + 0.5 u_2: compact (0, 0, 10) gives (5, 5, 0); update of (2, 8) gives 5.
  bcs[0].masters = {{1, 1, 0.5}, {2, 1, 0.5}};
  fill(0.0, 0.0, 10.0);
  compact_vector(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(1), 5.0);
  EXPECT_DOUBLE_EQ(v(2), 5.0);
  EXPECT_EQ(v(3), 0.0);
  fill(2.0, 8.0, 0.0);
  update_slave_dofs(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(3), 5.0);
}

TEST_F(TwoMasters, UnnumberedSlaveOrMasterIsSkipped) {
  // A master without a number adds nothing; a record whose slaves have no number is left.
  nodes.g[1][0] = 0;
  fill(4.0, 6.0, 99.0);
  update_slave_dofs(v, bcs, nodes);
  EXPECT_DOUBLE_EQ(v(3), 8.0);
  bcs[0].slaves[0].global_dof = 0;
  fill(4.0, 6.0, 99.0);
  update_slave_dofs(v, bcs, nodes);
  EXPECT_EQ(v(3), 0.0);
}

TEST_F(TwoMasters, MasterThatIsASlaveRaises303AfterClearingSlaves) {
  nodes.g[1][0] = -1;
  fill(4.0, 6.0, 99.0);
  try {
    update_slave_dofs(v, bcs, nodes);
    FAIL() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
  EXPECT_EQ(v(3), 0.0);
}

// The members work on the current model's records: without one they raise 401.
TEST_F(TwoMasters, MembersWithoutACurrentModelRaise401) {
  ASSERT_EQ(FE_Model_Ptr.get(), nullptr);
  for (int member = 0; member < 2; ++member) {
    try {
      if (member == 0)
        v.compact_vector();
      else
        v.update_slave_dofs();
      ADD_FAILURE() << "member " << member << " without a model must raise";
    } catch (ZKAllocExc* e) {
      EXPECT_EQ(e->get_exception_id(), 401);
      e->Delete();
    }
  }
}
