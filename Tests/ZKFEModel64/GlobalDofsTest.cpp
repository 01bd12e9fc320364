// Global numbers of node dofs and the element scatter with a slave tied to two masters.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKGlobalMatrix/ZKGlobalDofs.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

struct Nodes : ZKDofNumbers {
  std::vector<std::vector<int>> g;  // g[node-1][dof-1]
  std::vector<uint32_t> active;
  int number_of_nodes() const override { return static_cast<int>(g.size()); }
  int number_of_dofs(int node) const override { return static_cast<int>(g[node - 1].size()); }
  uint32_t active_dofs(int node) const override { return active[node - 1]; }
  int& global_number(int node, int dof) override { return g[node - 1][dof - 1]; }
};

// Node 1: equation 1; node 2: equation 2; node 3: slave of record 1 with number 3,
// u3 = 0.5 u1 + 0.5 u2; node 4: dof 1 inactive (0), dof 2 fixed by record 2 (number 4).
struct SlaveModel : ::testing::Test {
  Nodes nodes;
  ZKLhsBCList bcs;
  std::ostringstream out;  // the profile statistics
  std::ostream* saved_out = nullptr;
  int saved_use = 0;
  void TearDown() override {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::use_out2 = saved_use;
  }
  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_use = ZKZeltoStreams::use_out2;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
    nodes.g = {{1}, {2}, {-1}, {0, -2}};
    nodes.active = {1, 1, 1, 3};
    ZKLhsBCRecord tie;
    tie.slaves.push_back({3, 1, 3});
    tie.masters = {{1, 1, 0.5}, {2, 1, 0.5}};
    ZKLhsBCRecord fix;
    fix.slaves.push_back({4, 2, 4});
    bcs = {tie, fix};
  }
  // A vector over the two equations and the four numbers, zero.
  static void zero_vector(ZKGlobalVector& v) {
    v.set_vector(2, 4);
    v.zero();
  }
  // The scatter tests' element: [4 2; 2 10].
  static RM element_matrix() {
    const double values[4] = {4, 2, 2, 10};
    return RM(2, 2, values);
  }
  void matrix(ZKSkyLineMatrix& K, int symmetric) {
    ZKElementEquations el;
    const int e[2] = {1, 2};
    el.add(e, 2);
    K.set_matrix_symmetry(symmetric);
    K.set_up_profile(2, 4, el);
    K.zero();
  }
};

}  // namespace

TEST_F(SlaveModel, GlobalDofOfEquationSlaveAndInactive) {
  EXPECT_EQ(get_global_dof(nodes, bcs, 2, 1, 0), 2);
  EXPECT_EQ(get_global_dof(nodes, bcs, 3, 1, 0), 3);  // from its record
  EXPECT_EQ(get_global_dof(nodes, bcs, 4, 1, 1), 0);
  EXPECT_EQ(get_global_dof(nodes, bcs, 4, 5, 0), 0);  // beyond the node's dofs
  std::string text;
  try {
    get_global_dof(nodes, bcs, 4, 1, 0);
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  EXPECT_NE(text.find("global_dof_id>0"), std::string::npos) << text;
  EXPECT_NE(text.find("file: Sources/ZKGlobalMatrix/get_global_dof,"), std::string::npos) << text;
}

TEST_F(SlaveModel, ReverseLookupFindsEquationsOnly) {
  int node = -1, dof = -1;
  find_node_and_local_dof(nodes, 2, node, dof);
  EXPECT_EQ(node, 2);
  EXPECT_EQ(dof, 1);
  find_node_and_local_dof(nodes, 3, node, dof);  // a slave's number
  EXPECT_EQ(node, 0);
  EXPECT_EQ(dof, 0);
}

TEST_F(SlaveModel, MapOfAnElementWithASlaveAndAFixedDof) {
  ZKElementDofsMap map;
  // Node 3 with key 1, node 4 with key 3 (dof 1 has no number, dof 2 is fixed).
  set_up_element_dofs_mapping(nodes, bcs, {3, 4}, {1u, 3u}, map);
  EXPECT_EQ(map.dofs_map, (std::vector<int>{3, 0, 4}));
  EXPECT_EQ(map.slave_map, (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(map.number_of_element_dofs, 3);
  // A slave entry that its record does not list.
  bcs[0].slaves[0].node = 2;
  EXPECT_THROW(set_up_element_dofs_mapping(nodes, bcs, {3}, {1u}, map), ZKException*);
}

// Element (u3, u1) with K = [[4, 2], [2, 10]] and u(3) = 1; u3 = 0.5 u1 + 0.5 u2:
//   (u3,u3): 4 * 0.25 at (1,1), (1,2), (2,1), (2,2);  f(3) -= 1 * 4
//   (u3,u1): 2 * 0.5 at (1,1), (2,1)
//   (u1,u3): 2 * 0.5 at (1,1), (1,2);                 f(1) -= 1 * 2
//   (u1,u1): 10 at (1,1)
// so K11 = 1 + 1 + 1 + 10 = 13, K12 = 1 + 1 = 2, K21 = 2, K22 = 1.
struct ScatterCase {
  const char* name;
  int symmetric;
  double k11, k12, k21, k22;
};

TEST_F(SlaveModel, ScatterDistributesTheSlaveOverItsMasters) {
  const std::vector<ScatterCase> cases = {{"unsymmetric", 0, 13, 2, 2, 1}, {"symmetric upper only", 1, 13, 2, 0, 1}};
  for (const ScatterCase& c : cases) {
    ZKSkyLineMatrix K;
    matrix(K, c.symmetric);
    ZKElementDofsMap map;
    set_up_element_dofs_mapping(nodes, bcs, {3, 1}, {1u, 1u}, map);
    const RM Ke = element_matrix();
    ZKGlobalVector u, f;
    zero_vector(u);
    zero_vector(f);
    u(3) = 1.0;
    add_element_matrix(K, nodes, bcs, map, Ke, u, &f);
    int hint = 0;
    EXPECT_DOUBLE_EQ(K.value(1, 1, hint), c.k11) << c.name;
    EXPECT_DOUBLE_EQ(K.value(1, 2, hint), c.k12) << c.name;
    if (!c.symmetric) EXPECT_DOUBLE_EQ(K.value(2, 1, hint), c.k21) << c.name;
    EXPECT_DOUBLE_EQ(K.value(2, 2, hint), c.k22) << c.name;
    EXPECT_DOUBLE_EQ(f(1), -2.0) << c.name;
    EXPECT_DOUBLE_EQ(f(2), 0.0) << c.name;
    EXPECT_DOUBLE_EQ(f(3), -4.0) << c.name;
  }
}

// An element coupling two equations whose profile holds no cell between them (each came
// alone from the profile's elements) is refused with error 303, symmetric or not, and
// writes no cell outside the profile: what it added before the refused cell, (1, 1),
// stays, and (2, 2), after it, gets nothing.
TEST_F(SlaveModel, ScatterBeyondTheProfileIsRefused) {
  for (const int symmetric : {1, 0}) {
    SCOPED_TRACE(symmetric);
    ZKSkyLineMatrix K;
    ZKElementEquations el;
    const int one[1] = {1}, two[1] = {2};
    el.add(one, 1);
    el.add(two, 1);
    K.set_matrix_symmetry(symmetric);
    K.set_up_profile(2, 4, el);
    K.zero();
    ASSERT_EQ(K.column_height(2), 0u);
    ZKElementDofsMap map;
    set_up_element_dofs_mapping(nodes, bcs, {1, 2}, {1u, 1u}, map);
    const RM Ke = element_matrix();
    ZKGlobalVector u, f;
    zero_vector(u);
    zero_vector(f);
    int number = 0;
    try {
      add_element_matrix(K, nodes, bcs, map, Ke, u, &f);
    } catch (ZKException* e) {
      number = e->get_exception_id();
      e->Delete();
    }
    EXPECT_EQ(number, 303);
    EXPECT_NE(out.str().find("beyond the band width"), std::string::npos);
    int hint = 0;
    EXPECT_DOUBLE_EQ(K.value(1, 1, hint), 4.0);
    EXPECT_DOUBLE_EQ(K.value(2, 2, hint), 0.0);
  }
}

// A support column (record without masters) adds nothing to the matrix and moves
// -u(C) * v into f for every row: element (u1, u4.2), K = [[3, 5], [5, 7]], u(4) = 2.
TEST_F(SlaveModel, SupportColumnGoesIntoTheRightHandSide) {
  ZKSkyLineMatrix K;
  matrix(K, 0);
  ZKElementDofsMap map;
  set_up_element_dofs_mapping(nodes, bcs, {1, 4}, {1u, 2u}, map);
  const double values[4] = {3, 5, 5, 7};
  RM Ke(2, 2, values);
  ZKGlobalVector u, f;
  zero_vector(u);
  zero_vector(f);
  u(4) = 2.0;
  add_element_matrix(K, nodes, bcs, map, Ke, u, &f);
  int hint = 0;
  EXPECT_DOUBLE_EQ(K.value(1, 1, hint), 3.0);
  EXPECT_DOUBLE_EQ(K.value(2, 2, hint), 0.0);
  EXPECT_DOUBLE_EQ(f(1), -10.0);  // -2 * 5
  EXPECT_DOUBLE_EQ(f(4), -14.0);  // -2 * 7
}

TEST_F(SlaveModel, CellOnASlaveSplitsOverTheMasters) {
  ZKSkyLineMatrix K;
  matrix(K, 0);
  int hint = 0;
  add_element_cell(K, nodes, bcs, 1, 1, 3, 1, 8.0, hint);  // row u1, column u3
  EXPECT_DOUBLE_EQ(K.value(1, 1, hint), 4.0);
  EXPECT_DOUBLE_EQ(K.value(1, 2, hint), 4.0);
  add_element_cell(K, nodes, bcs, 1, 1, 4, 2, 8.0, hint);  // a support: nothing
  add_element_cell(K, nodes, bcs, 1, 1, 2, 1, 1e-310, hint);
  EXPECT_DOUBLE_EQ(K.value(1, 2, hint), 4.0);
}

TEST_F(SlaveModel, ElementVectorGoesToEquationsAndSlaveNumbers) {
  // Element (u3, u4.1, u4.2): entries 1, 2, 3; u4.1 has no number.
  ZKElementDofsMap map;
  set_up_element_dofs_mapping(nodes, bcs, {3, 4}, {1u, 3u}, map);
  const double values[3] = {1, 2, 3};
  RCV v(3, values);
  ZKGlobalVector g;
  zero_vector(g);
  add_element_vector(g, map, v);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(3), 1.0);
  EXPECT_EQ(g(4), 3.0);
}

TEST_F(SlaveModel, ValuesAtANodePackedAndByDof) {
  // Node 5 with active dofs 1 and 3 (equations 1 and 2).
  nodes.g.push_back({1, 0, 2});
  nodes.active.push_back(5u);
  ZKGlobalVector g;
  g.set_vector(2, 4);
  g(1) = 7.0;
  g(2) = 9.0;
  RCV out;
  get_values_at_node(g, nodes, bcs, 5, out, 1, 1, 0xffffffu);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_EQ(out(1), 7.0);
  EXPECT_EQ(out(2), 9.0);
  get_values_at_node(g, nodes, bcs, 5, out, 0, 1, 0xffffffu);
  ASSERT_EQ(out.GetSize(), 3);
  EXPECT_EQ(out(1), 7.0);
  EXPECT_EQ(out(2), 0.0);
  EXPECT_EQ(out(3), 9.0);
  // A mask leaves dof 1 out, and a mask bit of an inactive dof (2) selects nothing.
  get_values_at_node(g, nodes, bcs, 5, out, 1, 1, 0x6u);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out(1), 9.0);
  get_values_at_node(g, nodes, bcs, 5, out, 0, 1, 0x6u);
  ASSERT_EQ(out.GetSize(), 3);
  EXPECT_EQ(out(1), 0.0);
  EXPECT_EQ(out(2), 0.0);
  EXPECT_EQ(out(3), 9.0);
}
