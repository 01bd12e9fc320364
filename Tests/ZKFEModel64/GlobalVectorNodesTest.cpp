// Node-vector arrays into a global vector over a small numbered model: two nodes, each
// with a fixed dof 1 (the slave of its own support record) and a free dof 2.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"

namespace {

using NodeVectors = AO_RM<RCV, RCV&>;

// Global numbers: node 1 dof 2 -> 1, node 2 dof 2 -> 2 (equations); node 1 dof 1 -> 3
// and node 2 dof 1 -> 4 (slaves of records 1 and 2). Node 1 has both dofs active,
// node 2 only dof 2, so the active-key forms leave entry 4 alone.
class GlobalVectorNodesTest : public BCRecordTest {
 protected:
  void SetUp() override {
    BCRecordTest::SetUp();
    number(add_node(1, 0x3u), 1, 3);
    number(add_node(2, 0x2u), 2, 4);
    c.set_vector(2, 4);
    fill(A, {{1.0, 2.0}, {3.0, 4.0}});
    fill(B, {{10.0, 20.0}, {30.0, 40.0}});
  }
  // Dof 1 is the slave of a new record numbered slave_number, dof 2 the equation equation.
  void number(int node, int equation, int slave_number) {
    ZKNode& n = model->nodes(node);
    n.dofs.SetSize(2, -1);
    model->supports.SetSize(model->supports.GetSize() + 1, -1);
    ZKLhsBC& r = model->supports(model->supports.GetSize());
    r.add_slave(node, 1);
    r.equation_numbers(1) = slave_number;
    n.dofs(1) = -model->supports.GetSize();
    n.dofs(2) = equation;
  }
  // Node 2's numbers as SetUp gives them.
  void number_again() {
    model->nodes(2).dofs(2) = 2;
    model->supports(2).equation_numbers(1) = 4;
  }
  static void fill(NodeVectors& v, const std::vector<std::vector<double>>& rows) {
    v.SetSize(static_cast<int>(rows.size()), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      RCV& r = v(static_cast<int>(i) + 1);
      r.resize(static_cast<int>(rows[i].size()));
      for (size_t j = 0; j < rows[i].size(); ++j) r(static_cast<int>(j) + 1) = rows[i][j];
    }
  }
  void set_c(const std::array<double, 4>& e) {
    for (int g = 1; g <= 4; ++g) c(g) = e[static_cast<size_t>(g) - 1];
  }

  NodeVectors A, B;
  ZKGlobalVector c;
};

}  // namespace

// A = ((1, 2), (3, 4)), B = ((10, 20), (30, 40)), x = 2, y = 0.5, c before = (100, 200,
// 300, 400). By entry: 1 <- node 1 dof 2, 2 <- node 2 dof 2, 3 <- node 1 dof 1,
// 4 <- node 2 dof 1 (numbered but not active).
TEST_F(GlobalVectorNodesTest, EachFunctionWritesItsSelection) {
  struct Case {
    const char* name;
    std::function<void(NodeVectors&, NodeVectors&, ZKGlobalVector&)> op;
    std::array<double, 4> expected;
  };
  const std::vector<Case> cases = {
      // A + B at all numbered dofs: 2+20, 4+40, 1+10, 3+30.
      {"addition", [](auto& a, auto& b, auto& v) { addition_gv(a, b, v); }, {22, 44, 11, 33}},
      // Mask 0x2: dof 2 of both nodes only.
      {"addition mask", [](auto& a, auto& b, auto& v) { addition_gv(a, b, v, 0x2u); }, {22, 44, 300, 400}},
      {"add addition", [](auto& a, auto& b, auto& v) { add_addition_gv(a, b, v); }, {122, 244, 311, 433}},
      // A - B at active dofs: 2-20, 4-40, 1-10; node 2 dof 1 is not active.
      {"subtraction", [](auto& a, auto& b, auto& v) { subtraction_gv(a, b, v); }, {-18, -36, -9, 400}},
      // Mask 0x1: node 1 dof 1 only (node 2 dof 1 is not active).
      {"subtraction mask", [](auto& a, auto& b, auto& v) { subtraction_gv(a, b, v, 0x1u); }, {100, 200, -9, 400}},
      // 2A - 0.5B: 4-10, 8-20, 2-5.
      {"subtraction factors", [](auto& a, auto& b, auto& v) { subtraction_gv(a, 2.0, b, 0.5, v); },
       {-6, -12, -3, 400}},
      {"add subtraction", [](auto& a, auto& b, auto& v) { add_subtraction_gv(a, b, v); }, {82, 164, 291, 400}},
      {"add subtraction mask", [](auto& a, auto& b, auto& v) { add_subtraction_gv(a, b, v, 0x2u); },
       {82, 164, 300, 400}},
      {"add subtraction factors", [](auto& a, auto& b, auto& v) { add_subtraction_gv(a, 2.0, b, 0.5, v); },
       {94, 188, 297, 400}},
      // 2A at active dofs: 4, 8, 2.
      {"add to", [](auto& a, auto&, auto& v) { add_to_gv(a, 2.0, v); }, {104, 208, 302, 400}},
      {"copy to", [](auto& a, auto&, auto& v) { copy_to_gv(a, 2.0, v); }, {4, 8, 2, 400}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set_c({100, 200, 300, 400});
    k.op(A, B, c);
    for (int g = 1; g <= 4; ++g) EXPECT_DOUBLE_EQ(c(g), k.expected[static_cast<size_t>(g) - 1]) << "entry " << g;
  }
}

// A selected dof without a positive global number raises 303 in both selections: a
// slave whose record gives it no number (selected by the additions), an active dof
// whose number is 0 (selected by the active-key forms).
TEST_F(GlobalVectorNodesTest, SelectedDofWithoutNumberRaises303) {
  struct Case {
    const char* name;
    std::function<void()> unnumber;
    std::function<void(NodeVectors&, NodeVectors&, ZKGlobalVector&)> op;
  };
  const std::vector<Case> cases = {
      {"slave without number", [this] { model->supports(2).equation_numbers(1) = 0; },
       [](auto& a, auto& b, auto& v) { addition_gv(a, b, v); }},
      {"active dof numbered 0", [this] { model->nodes(2).dofs(2) = 0; },
       [](auto& a, auto& b, auto& v) { subtraction_gv(a, b, v); }},
      {"active dof numbered 0, copy", [this] { model->nodes(2).dofs(2) = 0; },
       [](auto& a, auto&, auto& v) { copy_to_gv(a, 1.0, v); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    number_again();
    k.unnumber();
    set_c({0, 0, 0, 0});
    try {
      k.op(A, B, c);
      ADD_FAILURE() << "no exception";
    } catch (ZKException* e) {
      EXPECT_EQ(e->get_exception_id(), 303);
      e->Delete();
    }
  }
}

// The same unnumbered slave is skipped where it is not selected: mask 0x2 leaves it out.
TEST_F(GlobalVectorNodesTest, UnselectedDofWithoutNumberIsLeftAlone) {
  model->supports(2).equation_numbers(1) = 0;
  set_c({0, 0, 0, 0});
  addition_gv(A, B, c, 0x2u);
  EXPECT_DOUBLE_EQ(c(1), 22.0);
  EXPECT_DOUBLE_EQ(c(2), 44.0);
  subtraction_gv(A, B, c);  // node 2 dof 1 is not active
  EXPECT_DOUBLE_EQ(c(3), -9.0);
}

// (3, 4) at one node: norm 5, largest magnitude 4; a sign or a second node counts too.
TEST_F(GlobalVectorNodesTest, NormAndMaxAbsOfNodeArrays) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> rows;
    double norm, max_abs;
  };
  const std::vector<Case> cases = {
      {"one node (3, 4)", {{3.0, 4.0}}, 5.0, 4.0},
      {"two nodes (-3), (0, 4)", {{-3.0}, {0.0, 4.0}}, 5.0, 4.0},  // sqrt(9 + 16)
      {"node of (-6)", {{-6.0}, {}}, 6.0, 6.0},
      {"empty", {}, 0.0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    NodeVectors v;
    fill(v, k.rows);
    EXPECT_DOUBLE_EQ(ZKGlobalVector::norm(v), k.norm);
    EXPECT_DOUBLE_EQ(ZKGlobalVector::max_abs(v), k.max_abs);
  }
}

// A tie holds several dofs of several nodes: each slave's number is found by its node
// and dof together, and a pair the tie does not hold has none.
TEST_F(GlobalVectorNodesTest, TieSlaveNumbersGoByNodeAndDof) {
  model->supports.SetSize(3, -1);
  ZKLhsBC& tie = model->supports(3);
  const struct {
    int node, dof, number;
  } slaves[] = {{2, 1, 5}, {1, 2, 6}, {2, 2, 7}};
  for (const auto& s : slaves) tie.add_slave(s.node, s.dof);
  for (int i = 1; i <= 3; ++i) tie.equation_numbers(i) = slaves[i - 1].number;
  const ZKLhsBCArrayView view(model->supports);
  for (const auto& s : slaves) EXPECT_EQ(view.slave_number(3, s.node, s.dof), s.number) << s.node << " " << s.dof;
  EXPECT_EQ(view.slave_number(3, 1, 1), 0);
  EXPECT_EQ(view.slave_number(3, 1, 3), 0);
}

// The numbers the element loop keeps per node dof, found by one walk over the ties, are
// the record lookup's: the first entry of a dof wins, an entry in a record the dof does
// not name is not its number, a dof naming no record has -1. The vector functions read
// them while each dof keeps the number they were found from; a forgotten block (the
// numbering's rule after a change of the ties) leaves them to the lookup.
TEST_F(GlobalVectorNodesTest, KeptSlaveNumbersAreTheRecordLookups) {
  model->supports.SetSize(3, -1);
  ZKLhsBC& tie = model->supports(3);
  const struct {
    int node, dof, number;
  } entries[] = {{2, 1, 7}, {1, 2, 5}, {1, 2, 6}, {2, 2, 8}};
  for (const auto& e : entries) {
    tie.add_slave(e.node, e.dof);
    tie.equation_numbers(tie.equation_numbers.GetSize()) = e.number;
  }
  model->nodes(1).dofs(2) = model->nodes(2).dofs(2) = -3;
  model->nodes(2).dofs.SetSize(3, -1);
  model->nodes(2).dofs(3) = -9;
  const ZKLhsBCArrayView view(model->supports);
  ZKElementDofsMapCache* maps = zk_element_dofs_maps(model.get(), true);
  maps->find_node_numbers(*model);
  const int expected[2][3] = {{3, 5, 0}, {4, 8, -1}};
  for (int i = 1; i <= 2; ++i) {
    int count = 0;
    const int* own = nullptr;
    const int* found = maps->found_numbers(i, count, &own);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(count, model->nodes(i).dofs.GetSize());
    for (int k = 1; k <= count; ++k) {
      const int g = model->nodes(i).dofs(k);
      const int scan = g >= 0 ? g : view.has(-g) ? view.slave_number(-g, i, k) : -1;
      EXPECT_EQ(found[k - 1], scan) << "node " << i << " dof " << k;
      EXPECT_EQ(found[k - 1], expected[i - 1][k - 1]) << "node " << i << " dof " << k;
      EXPECT_EQ(own[k - 1], g);
    }
  }
  int unused = 0;
  EXPECT_EQ(maps->node_numbers(1, unused), nullptr);  // the loop's own only while in use

  c.set_vector(2, 8);
  const auto added = [this] {
    for (int g = 1; g <= 8; ++g) c(g) = 0.0;
    addition_gv(A, B, c);
    return std::array<double, 4>{c(3), c(5), c(4), c(8)};
  };
  const std::array<double, 4> sums = {11, 22, 33, 44};  // A + B at the four numbered dofs
  EXPECT_EQ(added(), sums);
  zk_forget_element_dofs_maps(model.get());
  EXPECT_EQ(zk_element_dofs_maps(model.get(), false), nullptr);
  EXPECT_EQ(added(), sums);

  // A dof moved to a record without an entry of it reads that record, not the kept number.
  zk_element_dofs_maps(model.get(), true)->find_node_numbers(*model);
  model->nodes(1).dofs(2) = -2;
  try {
    addition_gv(A, B, c);
    ADD_FAILURE() << "no exception";
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    e->Delete();
  }
  zk_forget_element_dofs_maps(model.get());
}
