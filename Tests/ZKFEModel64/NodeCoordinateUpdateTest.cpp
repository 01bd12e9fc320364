// Node coordinates during an analysis: the current coordinates follow an increment at
// the dofs' equations, the increment is zero afterwards, and the node pairs of moving
// interfaces are reset by their method (the follower keeps the leader's displacement).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

// Exposes the model core's protected coordinate and load operations.
class ZKTestCoordinatesModel : public ZKFEModel {
 public:
  using ZKFEModel::register_nodes_coordinates;
  using ZKFEModel::remove_bcs;
};

namespace {

typedef ZKIdsMapUM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>> ResetPairs;

class NodeCoordinateUpdateTest : public ProcessInputTest {
 protected:
  void TearDown() override {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    for (int i = heap.GetSize(); i >= 1; --i)
      if (heap(i).data_note().Find("INTERFACE_RESET_DISPLS_PAIRS") == 0) heap.RemoveAtF(i, 1);
    ProcessInputTest::TearDown();
  }
  // Nodes at the given coordinates (2D); dofs x and y numbered at every node but the
  // last, whose y is not allocated.
  void build(const std::string& joints) {
    const Outcome r = run("TASK DIMENSION 2\nJOINT COORDINATES " + joints + "\n");
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    model->reference_nodes = model->nodes;
    const int n = model->nodes.GetSize();
    for (int i = 1; i <= n; ++i) model->nodes(i).active_dofs = i < n ? 3u : 1u;
    K.set_matrix_symmetry(1);
    K.set_up_global_dofs_mapping();
    du.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    du.zero();
  }
  // A reset object of the first thread slot: leader e followed by the list.
  void add_pairs(const char* name, int e, AB_UM<int, int>& list) {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    auto* pairs = new ResetPairs;
    ZKMasterSlavePair<int, void*> entry;
    entry.master_val = e;
    entry.slave_val = &list;
    pairs->Add(entry);
    heap.SetSize(heap.GetSize() + 1, -1);
    heap(heap.GetSize()) = pairs;
    heap(heap.GetSize()).data_note(name);
  }
  double x(int node, int j) { return model->nodes(node).coords(j); }
  double X(int node, int j) { return model->reference_nodes(node).coords(j); }

  ZKSkyLineMatrix K;
  ZKGlobalVector du;
};

// Every numbered dof moves by its entry; the unallocated y of the last node stays.
TEST_F(NodeCoordinateUpdateTest, CoordinatesFollowTheIncrementWhichIsZeroAfterwards) {
  ASSERT_NO_FATAL_FAILURE(build("1 0 0  2 1 0  3 2 5"));
  for (int i = 1; i <= du.get_total_number_of_dofs(); ++i) du(i) = 0.1 * i;
  AB_UM<double, double> expected;
  expected.SetSize(6, -1);
  for (int node = 1; node <= 3; ++node)
    for (int j = 1; j <= 2; ++j) {
      const int b = ZKGlobalMatrix::get_global_dof(node, j, 1);
      expected(2 * node - 2 + j) = x(node, j) + (b > 0 ? du(b) : 0.0);
    }
  model->update_nodes_coordinates(du);
  for (int node = 1; node <= 3; ++node)
    for (int j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(x(node, j), expected(2 * node - 2 + j)) << node << " " << j;
  EXPECT_DOUBLE_EQ(x(3, 2), 5.0);
  for (int i = 1; i <= du.get_total_number_of_dofs(); ++i) EXPECT_EQ(du(i), 0.0) << i;
}

// Leader e = node 1 at (0, 1) (moved from its reference (0, 0.5)), follower f = node 2,
// further node o = node 3:
// - method 1: f takes e's coordinates;
// - method 2: f drops onto the foot of the perpendicular from e onto the line f-o:
//   f (-1, 0), o (1, 0) give (0, 0); a name with "-2" means the same method;
// - method 3: n = (o.y - e.y, e.x - o.x) = (-1, -1) for o (1, 0); the reference gap
//   d = F - E = (0.5, -0.5) gives s = sqrt(0.5 / 2) = 0.5 with p = d.x n.x = -0.5 < 0,
//   so s = -0.5 and f = e - 0.5 n = (0.5, 1.5).
// In every case the follower keeps the leader's displacement: f - F = e - E.
TEST_F(NodeCoordinateUpdateTest, InterfacePairsAreResetByTheirMethod) {
  struct Case {
    const char* name;
    double fx, fy;
  };
  const Case cases[] = {
      {"INTERFACE_RESET_DISPLS_PAIRS+1", 0.0, 1.0},
      {"INTERFACE_RESET_DISPLS_PAIRS+2", 0.0, 0.0},
      {"INTERFACE_RESET_DISPLS_PAIRS-2", 0.0, 0.0},
      {"INTERFACE_RESET_DISPLS_PAIRS+3", 0.5, 1.5},
  };
  for (const Case& c : cases) {
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build("1 0 1  2 -1 0  3 1 0"));
    model->reference_nodes(1).coords(2) = 0.5;
    model->reference_nodes(2).coords(1) = 0.5;
    model->reference_nodes(2).coords(2) = 0.0;
    AB_UM<int, int> list;
    list.Add(2);
    list.Add(3);
    add_pairs(c.name, 1, list);
    model->update_nodes_coordinates(du);
    EXPECT_NEAR(x(2, 1), c.fx, 1e-12) << c.name;
    EXPECT_NEAR(x(2, 2), c.fy, 1e-12) << c.name;
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(x(2, j) - X(2, j), x(1, j) - X(1, j), 1e-12) << c.name << " " << j;
    TearDown();
    ProcessInputTest::SetUp();
  }
}

// Two reset objects that both name leader 1: only the first resets its follower.
TEST_F(NodeCoordinateUpdateTest, FirstObjectOfALeaderWins) {
  ASSERT_NO_FATAL_FAILURE(build("1 0 1  2 -1 0  3 1 0"));
  AB_UM<int, int> first, second;
  first.Add(2);
  first.Add(3);
  second.Add(3);
  second.Add(2);
  add_pairs("INTERFACE_RESET_DISPLS_PAIRS+1", 1, first);
  add_pairs("INTERFACE_RESET_DISPLS_PAIRS+1", 1, second);
  model->update_nodes_coordinates(du);
  EXPECT_DOUBLE_EQ(x(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(x(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(x(3, 1), 1.0);
  EXPECT_DOUBLE_EQ(x(3, 2), 0.0);
}

// A method other than 1, 2 or 3 is an internal error.
TEST_F(NodeCoordinateUpdateTest, UnknownMethodRaises303) {
  ASSERT_NO_FATAL_FAILURE(build("1 0 1  2 -1 0  3 1 0"));
  AB_UM<int, int> list;
  list.Add(2);
  add_pairs("INTERFACE_RESET_DISPLS_PAIRS+4", 1, list);
  EXPECT_EQ(zk_test::raised_by([&] { model->update_nodes_coordinates(du); }).number, 303);
}

// The reference configuration becomes the current one.
TEST_F(NodeCoordinateUpdateTest, RegisteredCoordinatesBecomeTheReference) {
  model = std::make_unique<ZKTestCoordinatesModel>();
  ASSERT_NO_FATAL_FAILURE(build("1 0 1  2 -1 0"));
  model->nodes(2).coords(1) = 7.0;
  static_cast<ZKTestCoordinatesModel&>(*model).register_nodes_coordinates();
  EXPECT_DOUBLE_EQ(X(2, 1), 7.0);
  EXPECT_DOUBLE_EQ(X(1, 2), 1.0);
}

// remove_bcs walks both lists of every element: the first switch removes loads with a
// non-zero flag word, the second those with 0; other objects stay.
TEST_F(NodeCoordinateUpdateTest, RemoveBcsTakesTheChosenLoadsOfBothLists) {
  register_element_test_host();
  struct Case {
    int flagged, unflagged;
    int left;  // objects left in each list: the plain object plus the loads kept
  };
  const Case cases[] = {{1, 0, 2}, {0, 1, 2}, {1, 1, 1}, {0, 0, 3}};
  for (const Case& c : cases) {
    model = std::make_unique<ZKTestCoordinatesModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(
        "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0\n"
        "ELEMENT TYPE ID 1 TYPE \"ZKTestSpring2_2D\"\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2\n");
    ASSERT_EQ(r.number, -1) << r.text;
    ZKElement& element = model->element_groups(1).elements(1);
    for (AOp_UM<Op_UM<ZKObject*>>* list : {&element.data_list().get(), &element.internal_data_list().get()}) {
      auto* flagged = new ZKLoad;
      flagged->flags = 4;
      list->SetSize(3, -1);
      (*list)(1) = flagged;
      (*list)(2) = new ZKObject;
      (*list)(3) = new ZKLoad;
    }
    static_cast<ZKTestCoordinatesModel&>(*model).remove_bcs(c.flagged, c.unflagged);
    for (AOp_UM<Op_UM<ZKObject*>>* list : {&element.data_list().get(), &element.internal_data_list().get()}) {
      EXPECT_EQ(list->GetSize(), c.left) << c.flagged << c.unflagged;
      int plain = 0;
      for (int i = 1; i <= list->GetSize(); ++i)
        plain += dynamic_cast<ZKLoad*>(static_cast<ZKObject*>((*list)(i))) == nullptr ? 1 : 0;
      EXPECT_EQ(plain, 1) << c.flagged << c.unflagged;
    }
  }
}

}  // namespace
