// The nodal result items: displacements and forces of a small supported spring
// structure solved with the skyline matrix, written through an output request, and the
// rules of the compact and partial force items on hand-made node states.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKGlobalMatrix/ZKCompactReactsDofs.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKOutputRegister/ZKLinkedDataAttr.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"

// A two-node spring in the plane with dofs x and y at each node, named as ELEMENT TYPE
// expands it in a 2D model.
class ZKTestNodalSpringXY_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestNodalSpringXY_2D, ZKElementType)

 public:
  ZKTestNodalSpringXY_2D() = default;
  ZKTestNodalSpringXY_2D(const ZKTestNodalSpringXY_2D&) = default;
  ZKTestNodalSpringXY_2D& operator=(const ZKTestNodalSpringXY_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 0x3u;
      node_local_dofs(i) = 0u;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestNodalSpringXY_2D, ZKElementType, 1)

namespace {

// Nodes 1 (0, 0), 2 (1, 0), 3 (2, 0); springs 1-2 and 2-3 of stiffness k in x and in y.
// Node 1 is fixed, node 3 held in y; P in x at node 3, Q in y at node 2.
// x: a chain fixed at 1: u2x = P / k = 0.75, u3x = 2 P / k = 1.5.
// y: node 2 between two held nodes: u2y = Q / (2 k) = 0.25.
// Spring forces at a node a of spring (a, b): k (u_a - u_b), so the internal forces are
// node 1 (-3, -1), node 2 (0, 2), node 3 (3, -1); the reactions (internal - external)
// are node 1 (-3, -1) and node 3 y -1: they sum to (-P, -Q).
constexpr double k = 4.0, P = 3.0, Q = 2.0;
constexpr double u2x = 0.75, u3x = 1.5, u2y = 0.25;

const char* kInput =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 1 0  3 2 0\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestNodalSpringXY_2D\"\n"
    "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
    "LOAD CASE 1 NAME \"HELD\"\n"
    "  SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.0 NODE 1 DOF 2 VALUE 0.0 NODE 3 DOF 2 VALUE 0.0\n";

class SpringStructureTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }

  void build_and_solve() {
    const Outcome r = run(kInput);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    zk_register_structural_nodal_items(model->output_register);
    for (int i = 1; i <= 3; ++i) model->nodes(i).active_dofs = 0x3u;
    ZKLoadCase& lc = model->load_cases(1);
    lc.check(model.get());
    for (int i = 1; i <= lc.number_of_supports(); ++i)
      if (auto* s = dynamic_cast<ZKSimpleNodeSupport*>(static_cast<ZKSupport*>(lc.supports(i))))
        s->assemble_lhs_bc(model->supports, 0);
    K.set_matrix_symmetry(1);
    K.set_up_global_dofs_mapping();
    ASSERT_EQ(K.get_number_of_dofs(), 3);
    f.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    ZKGlobalVector u;
    u.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    u.zero();
    f.zero();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    K.zero();
    for (int e = 1; e <= 2; ++e) {
      ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
      ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
      AB_UM<int, int>* indices = nullptr;
      get_object_ptr(heap, 1, indices);
      RMO* Ke = nullptr;
      get_object_ptr(heap, (*indices)(1), Ke);
      ASSERT_EQ(Ke->rows(), 4);
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) (*Ke)(i, j) = 0.0;
      for (int d = 1; d <= 2; ++d) {
        (*Ke)(d, d) = (*Ke)(d + 2, d + 2) = k;
        (*Ke)(d, d + 2) = (*Ke)(d + 2, d) = -k;
      }
      K.add_element_matrix(1, e, u, f);
    }
    f(ZKGlobalMatrix::get_global_dof(3, 1, 0)) += P;
    f(ZKGlobalMatrix::get_global_dof(2, 2, 0)) += Q;
    double out_norm = 0.0;
    K.triangulize();
    K.back_substitute(f, out_norm, 1, 1, 1);
    // The solution as the step solutions leave it: in "GlobalDispls", the coordinates
    // not moved yet.
    ZKGlobalVector* displs = nullptr;
    int at = 0;
    allocate_object_ptr(model->global_data_heap, "GlobalDispls", at, displs, -1);
    *displs = f;
    model->undeformed_coords = 0;
    store_nodal_forces();
  }
  double solved(int node, int dof) {
    const int b = ZKGlobalMatrix::get_global_dof(node, dof, 1);
    return b >= 1 ? f(b) : 0.0;
  }
  void store_nodal_forces() {
    for (int i = 1; i <= 3; ++i) {
      model->global_forces(i).resize(2);
      model->global_external_loads(i).resize(2);
      for (int d = 1; d <= 2; ++d) model->global_forces(i)(d) = model->global_external_loads(i)(d) = 0.0;
    }
    for (int a = 1; a <= 2; ++a)
      for (int d = 1; d <= 2; ++d) {
        const double force = k * (solved(a, d) - solved(a + 1, d));
        model->global_forces(a)(d) += force;
        model->global_forces(a + 1)(d) -= force;
      }
    model->global_external_loads(3)(1) = P;
    model->global_external_loads(2)(2) = Q;
  }
  ZKDataAttr& item(const char* label) {
    const int id = model->output_register.find_data_attr(label, "NODES", -1, 0);
    EXPECT_GE(id, 1) << label;
    return *static_cast<ZKDataAttr*>(model->output_register(id));
  }
  // Status of the item at node n; values(i) NaN where item i has no value.
  unsigned at_node(ZKDataAttr& a, int n, std::vector<double>& values) {
    AB_UM<int, int> location;
    location.Add(n);
    unsigned depth = 0;
    const unsigned status = a.set_location(location, depth);
    values.clear();
    if (status != ZK_DATA_FOUND) return status;
    for (int i = 1; i <= a.number_of_items(); ++i) {
      const void* p = a.item_ptr(i);
      values.push_back(p != nullptr ? *static_cast<const double*>(p) : std::nan(""));
    }
    return status;
  }

  ZKSkyLineMatrix K;
  ZKGlobalVector f;
};

TEST_F(SpringStructureTest, DisplacementsAndReactionsOfTheSolvedStructure) {
  ASSERT_NO_FATAL_FAILURE(build_and_solve());
  struct Expected {
    int node;
    unsigned displ_status;
    double ux, uy;
    unsigned react_status;
    double rx, ry;  // NaN: no value
  };
  const double none = std::nan("");
  const Expected cases[] = {
      {1, ZK_DATA_FOUND, 0.0, 0.0, ZK_DATA_FOUND, -P, -Q / 2},
      {2, ZK_DATA_FOUND, u2x, u2y, ZK_NO_DATA, none, none},
      {3, ZK_DATA_FOUND, u3x, 0.0, ZK_DATA_FOUND, none, -Q / 2},
  };
  double sum_x = 0.0, sum_y = 0.0;
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.node);
    std::vector<double> v;
    ASSERT_EQ(at_node(item("DISPLACEMENTS"), e.node, v), e.displ_status);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0], e.ux, 1e-12);
    EXPECT_NEAR(v[1], e.uy, 1e-12);
    ASSERT_EQ(at_node(item("REACTIONS"), e.node, v), e.react_status);
    if (e.react_status != ZK_DATA_FOUND) continue;
    ASSERT_EQ(v.size(), 2u);
    for (int d = 0; d < 2; ++d) {
      const double want = d == 0 ? e.rx : e.ry;
      if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(v[d])) << d;
      } else {
        EXPECT_NEAR(v[d], want, 1e-12) << d;
      }
    }
    if (!std::isnan(v[0])) sum_x += v[0];
    if (!std::isnan(v[1])) sum_y += v[1];
  }
  // The compact reactions balance the applied load.
  EXPECT_NEAR(sum_x, -P, 1e-12);
  EXPECT_NEAR(sum_y, -Q, 1e-12);

  // Residuals vanish at the free dofs; the external forces are the loads.
  std::vector<double> v;
  ASSERT_EQ(at_node(item("RESIDUAL_FORCES"), 2, v), ZK_DATA_FOUND);
  EXPECT_NEAR(v[0], 0.0, 1e-12);
  EXPECT_NEAR(v[1], 0.0, 1e-12);
  ASSERT_EQ(at_node(item("EXTERNAL_FORCES"), 3, v), ZK_DATA_FOUND);
  EXPECT_EQ(v[0], P);
  EXPECT_TRUE(std::isnan(v[1]));
  ASSERT_EQ(at_node(item("PARTIAL_REACTIONS"), 3, v), ZK_DATA_FOUND);
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_NEAR(v[1], -Q / 2, 1e-12);
  // Once the solution has moved the coordinates, only their change counts.
  model->undeformed_coords = 1;
  ASSERT_EQ(at_node(item("DISPLACEMENTS"), 2, v), ZK_DATA_FOUND);
  EXPECT_EQ(v[0], 0.0);
}

TEST_F(SpringStructureTest, TheOutputTableShowsLabelsUnitsAndValues) {
  ASSERT_NO_FATAL_FAILURE(build_and_solve());
  out.str("");
  const Outcome r = run("OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" \"REACTIONS\" END\n");
  ASSERT_EQ(r.number, -1) << r.text;
  const std::string text = out.str();
  const std::string dashes(95, '-');
  // Cells of width 10; node 2 is free (no reaction row), node 3 has no x reaction.
  const std::string displacements =
      "Output data for request: DISPLACEMENTS\nDescription: Nodal coordinates change\n"
      "  Step: 0  Iteration: 0 at Time: 0\n" + dashes + "\n"
      " Node       X(1)       X(2) \n"
      "Units          m          m \n"
      "    1         0.         0. \n"
      "    2       0.75       0.25 \n"
      "    3        1.5         0. \n";
  const std::string reactions =
      "Output data for request: REACTIONS\nDescription: Current reactions, ie. LHS at constrained nodes\n"
      "  Step: 0  Iteration: 0 at Time: 0\n" + dashes + "\n"
      " Node     DOF(1)     DOF(2) \n"
      "Units         MN         MN \n"
      "    1        -3.        -1. \n"
      "    3        ---        -1. \n";
  EXPECT_NE(text.find(displacements), std::string::npos) << text;
  EXPECT_NE(text.find(reactions), std::string::npos) << text;
}

// The problem summary of the solved structure (2D, so no Z rows and only the moment about
// z): loads sum to (P, Q); reactions to (-P, -Q); the spring forces cancel. Moments
// X S_y - Y S_x with all nodes on y = 0: loads 1 * Q = 2, reactions 2 * (-1) = -2,
// internal forces 1 * 2 + 2 * (-1) = 0.
TEST_F(SpringStructureTest, TheProblemSummarySumsLoadsReactionsAndForces) {
  ASSERT_NO_FATAL_FAILURE(build_and_solve());
  const int id = model->output_register.find_data_attr("PROBLEM_SUMMARY", "OUTPUT_DATA", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& a = *static_cast<ZKDataAttr*>(model->output_register(id));
  struct Row {
    int r;
    const char* entity;
    const char* units;
    double value;
  };
  const Row rows[] = {{1, "Min X", "m", 0.0},          {2, "Max X", "m", 2.0},          {5, "Min Z", "m", 1e20},
                      {6, "Max Z", "m", -1e20},        {8, "Max Ux", "m", 0.0},         {18, "Max Uzz", "", -1e20},
                      {19, "Sum Lx", "MN", P},         {20, "Sum Ly", "MN", Q},         {22, "Sum Lxx", "MN(m)", 0.0},
                      {25, "Sum Rx", "MN", -P},        {26, "Sum Ry", "MN", -Q},        {31, "Sum Fx", "MN", 0.0},
                      {32, "Sum Fy", "MN", 0.0},       {37, "Sum Lz.Y-Ly.Z", "MN(m)", 0.0},
                      {39, "Sum Ly.X-Lx.Y", "MN(m)", Q}, {42, "Sum Ry.X-Rx.Y", "MN(m)", -Q},
                      {45, "Sum Fy.X-Fx.Y", "MN(m)", 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.r);
    AB_UM<int, int> location;
    location.Add(row.r);
    unsigned depth = 0;
    ASSERT_EQ(a.set_location(location, depth), ZK_DATA_FOUND);
    EXPECT_EQ(std::string(static_cast<const char*>(a.item_ptr(1))), row.entity);
    EXPECT_EQ(std::string(static_cast<const CString*>(a.item_ptr(2))->GetString()), row.units);
    EXPECT_NEAR(*static_cast<const double*>(a.item_ptr(3)), row.value, 1e-12);
  }
  AB_UM<int, int> outside;
  outside.Add(46);
  unsigned depth = 0;
  EXPECT_EQ(a.set_location(outside, depth), ZK_NO_LOCATION);
}

// ---- the rules on hand-made node states ----

class NodalForceRulesTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 3\nJOINT COORDINATES 1 0 0 0  2 1 0 0  3 2 0 0\n").number, -1);
    FE_Model_Ptr.set(model.get());
    zk_register_structural_nodal_items(model->output_register);
    for (int n = 1; n <= 3; ++n) set_node(n, 3, {n * 10 + 1, n * 10 + 2, n * 10 + 3});
    // The numbering's dependence lists exist, empty.
    for (const char* name : {"FIXED_MASTER_SLAVE_DEPS", "ELIM_MASTER_SLAVE_DEPS"}) {
      ZKMasterSlaveDepsSet* set = nullptr;
      int at = 0;
      allocate_object_ptr(model->constraint_heap, name, at, set, -1);
    }
  }
  void set_node(int n, int dofs, std::vector<int> numbers) {
    ZKNode& node = model->nodes(n);
    node.active_dofs = (1u << dofs) - 1u;
    node.dofs.SetSize(dofs, -1);
    for (int i = 1; i <= dofs; ++i) node.dofs(i) = numbers[i - 1];
    model->global_forces(n).resize(dofs);
    model->global_external_loads(n).resize(dofs);
    for (int i = 1; i <= dofs; ++i) model->global_forces(n)(i) = model->global_external_loads(n)(i) = 0.0;
  }
  // Record k constraining (n, dof) with the value, optionally on a master term.
  void constrain(int n, int dof, double value, bool with_master) {
    ZKLhsBC r;
    r.id = model->supports.GetSize() + 1;
    r.add_slave(n, dof);
    r.value = value;
    if (with_master) r.add_master(3, 1, 1.0);
    model->supports.AddC(r);
    model->nodes(n).dofs(dof) = -model->supports.GetSize();
  }
  unsigned access(const char* label, int n) {
    const int id = model->output_register.find_data_attr(label, "NODES", -1, 0);
    EXPECT_GE(id, 1) << label;
    current = model->output_register(id);
    AB_UM<int, int> location;
    location.Add(n);
    unsigned depth = 0;
    return current->set_location(location, depth);
  }
  bool has(int item) const { return current->item_ptr(item) != nullptr; }
  double value(int item) const { return *static_cast<const double*>(current->item_ptr(item)); }
  ZKDataAttr* current = nullptr;
};

TEST_F(NodalForceRulesTest, AFreeNodeHasNoReactionsButAllItsInternalForces) {
  model->global_forces(2)(2) = 5.0;
  EXPECT_EQ(access("REACTIONS", 2), ZK_NO_DATA);
  EXPECT_EQ(access("PARTIAL_REACTIONS", 2), ZK_NO_DATA);
  for (const char* label : {"INTERNAL_FORCES", "PARTIAL_INTERNAL_FORCES"}) {
    SCOPED_TRACE(label);
    ASSERT_EQ(access(label, 2), ZK_DATA_FOUND);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(has(i)) << i;  // 0 is a value too
    EXPECT_EQ(value(2), 5.0);
  }
  EXPECT_EQ(access("REACTIONS", 0), ZK_NO_LOCATION);
  EXPECT_EQ(access("REACTIONS", 4), ZK_NO_LOCATION);
  model->nodes(2).status = 2;  // an element's own node: coordinates, no forces
  EXPECT_EQ(access("INTERNAL_FORCES", 2), ZK_NO_DATA);
  EXPECT_EQ(access("CURRENT_NODAL_COORDINATES", 2), ZK_DATA_FOUND);
  EXPECT_EQ(access("DISPLACEMENTS", 2), ZK_DATA_FOUND);
  model->nodes(2).status = 4;  // excluded from the displacements only
  EXPECT_EQ(access("DISPLACEMENTS", 2), ZK_NO_DATA);
  EXPECT_EQ(access("INTERNAL_FORCES", 2), ZK_DATA_FOUND);
}

TEST_F(NodalForceRulesTest, AZeroValuedDependenceGivesAReactionOnlyWhenRequested) {
  struct Case {
    double value;
    int output;  // OutputCompReact
    bool reaction;
  };
  const Case cases[] = {
      {0.0, ZKLhsBC::OUTPUT_REACT_DEFAULT, false},
      {2e-10, ZKLhsBC::OUTPUT_REACT_DEFAULT, true},
      {0.0, ZKLhsBC::OUTPUT_REACT_REQUIRED, true},
      {2e-10, ZKLhsBC::OUTPUT_REACT_SUPPRESSED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    SCOPED_TRACE(c.output);
    model->supports.RemoveAll();
    for (const char* name : {"REQUEST_COMPACT_REACTS_DOFS_MAP", "SUPPRESS_COMPACT_REACTS_DOFS_MAP",
                             "LHS_BCS_SLAVE_DOFS_MAP", "LHS_BCS_MASTER_DOFS_MAP"}) {
      int at = 0;
      if (auto* map = dynamic_cast<ZKDofsBitMap*>(get_object_ptr(model->mapping_heap, name, at, -1, 0)))
        map->RemoveAll();
    }
    set_node(1, 3, {-1, 1, 2});
    constrain(1, 1, c.value, true);
    model->supports(1).reaction_output = c.output;
    register_output_comp_reacts_dofs_map();
    model->global_forces(1)(1) = 7.0;
    const bool found = access("REACTIONS", 1) == ZK_DATA_FOUND;
    EXPECT_EQ(found, c.reaction);
    if (found) EXPECT_EQ(value(1), 7.0);
  }
  // Requested and suppressed at once: suppressed.
  ZKDofsBitMap* request = nullptr;
  ZKDofsBitMap* suppress = nullptr;
  register_output_comp_react_dof(1, 1, ZKLhsBC::OUTPUT_REACT_REQUIRED, model.get(), request, suppress);
  EXPECT_EQ(access("REACTIONS", 1), ZK_NO_DATA);
}

// u(1,2) = 2 u(3,1) with u(3,1) supported: the reaction at (3,1) is its own 4 plus
// 2 * 1.5 of its slave (internal minus external force), the same whether a node without
// supports was asked before or after it.
TEST_F(NodalForceRulesTest, ASupportedMasterReportsItsSlaveInItsReaction) {
  constrain(3, 1, 0.0, false);
  ZKLhsBC tie;
  tie.id = model->supports.GetSize() + 1;
  tie.add_slave(1, 2);
  tie.equation_numbers(1) = 5;
  tie.add_master(3, 1, 2.0);
  model->supports.AddC(tie);
  model->nodes(1).dofs(2) = -model->supports.GetSize();
  model->global_forces(3)(1) = 4.0;
  model->global_forces(1)(2) = 2.0;
  model->global_external_loads(1)(2) = 0.5;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(access("REACTIONS", 2), ZK_NO_DATA);
    ASSERT_EQ(access("REACTIONS", 3), ZK_DATA_FOUND);
    EXPECT_EQ(value(1), 7.0);
    EXPECT_FALSE(has(2));
  }
}

TEST_F(NodalForceRulesTest, NegligibleExternalForcesHaveNoValue) {
  model->global_external_loads(2)(1) = 1e-11;
  model->global_external_loads(2)(2) = 2.0;
  for (const char* label : {"EXTERNAL_FORCES", "PARTIAL_EXTERNAL_FORCES"}) {
    SCOPED_TRACE(label);
    ASSERT_EQ(access(label, 2), ZK_DATA_FOUND);
    EXPECT_FALSE(has(1));
    EXPECT_EQ(value(2), 2.0);
    EXPECT_FALSE(has(3));
  }
  model->global_external_loads(2)(2) = 0.0;
  EXPECT_EQ(access("EXTERNAL_FORCES", 2), ZK_NO_DATA);
}

TEST_F(NodalForceRulesTest, ItemsFollowTheLongestNodalVectorAndItsUnits) {
  set_node(3, 6, {31, 32, 33, 34, 35, 36});
  ASSERT_EQ(access("DISPLACEMENTS", 1), ZK_DATA_FOUND);
  EXPECT_EQ(current->number_of_items(), 3);
  ASSERT_EQ(access("INTERNAL_FORCES", 3), ZK_DATA_FOUND);
  EXPECT_EQ(current->number_of_items(), 6);
  ASSERT_EQ(access("INTERNAL_FORCES", 1), ZK_DATA_FOUND);
  EXPECT_EQ(current->number_of_items(), 6);
  EXPECT_TRUE(has(3));
  EXPECT_FALSE(has(4));
  ASSERT_EQ(access("DISPLACEMENTS", 1), ZK_DATA_FOUND);
  EXPECT_EQ(current->number_of_items(), 6);
  EXPECT_FALSE(has(4));
  ASSERT_EQ(access("NODAL_DEGREES_OF_FREEDOM", 3), ZK_DATA_FOUND);
  EXPECT_EQ(current->number_of_items(), 6);
  EXPECT_EQ(std::string(current->item_label(6)), "DOF/BC(6)");

  access("REACTIONS", 1);
  EXPECT_EQ(std::string(current->item_label(5)), "DOF(5)");
  EXPECT_EQ(std::string(current->item_units(2)), "MN");
  EXPECT_EQ(std::string(current->item_units(5)), "MN(m)");
  EXPECT_EQ(std::string(current->item_units(7)), "");
  access("DISPLACEMENTS", 1);
  EXPECT_EQ(std::string(current->item_label(1)), "X(1)");
  EXPECT_EQ(std::string(current->item_units(3)), "m");
  EXPECT_EQ(std::string(current->item_units(4)), "");
}

TEST_F(NodalForceRulesTest, DofNumbersShowSupportsAndGaps) {
  set_node(2, 4, {21, 22, 23, 24});
  model->nodes(2).active_dofs = 0xbu;  // dofs 1, 2 and 4
  constrain(2, 2, 0.0, false);
  constrain(2, 1, 0.0, false);  // record 2
  for (int r = 3; r <= 7; ++r) constrain(1, 1, 0.0, false);
  model->nodes(2).dofs(2) = -7;
  ASSERT_EQ(access("NODAL_DEGREES_OF_FREEDOM", 2), ZK_DATA_FOUND);
  ASSERT_EQ(current->number_of_items(), 4);
  auto int_item = [&](int i) { return *static_cast<const int*>(current->item_ptr(i)); };
  EXPECT_EQ(int_item(1), -2);
  EXPECT_EQ(int_item(2), -7);
  EXPECT_EQ(int_item(3), 0);  // not allocated
  EXPECT_EQ(int_item(4), 24);
  ASSERT_EQ(access("NODAL_VEC_DEGREES_OF_FREEDOM", 2), ZK_DATA_FOUND);
  EXPECT_EQ(int_item(3), 0);
  EXPECT_EQ(int_item(4), 24);
  EXPECT_EQ(int_item(1), 0);  // a fixed support numbers no equation
}

TEST_F(NodalForceRulesTest, CoordinatesFromTheNodesAndTheirReferenceCopy) {
  model->nodes(2).coords(1) = 1.5;
  ASSERT_EQ(access("CURRENT_NODAL_COORDINATES", 2), ZK_DATA_FOUND);
  EXPECT_EQ(value(1), 1.5);
  ASSERT_EQ(access("REFERENCE_NODAL_COORDINATES", 2), ZK_DATA_FOUND);
  EXPECT_EQ(value(1), 1.0);
  ASSERT_EQ(access("DISPLACEMENTS", 2), ZK_DATA_FOUND);  // no "GlobalDispls": the change only
  EXPECT_EQ(value(1), 0.5);
  EXPECT_EQ(value(2), 0.0);
}

// A reactions item of this model shown in another model's register: asked there, it
// answers this model's reaction, under its prefixed label and its own class name.
TEST_F(NodalForceRulesTest, ALinkedReactionsItemAnswersFromItsModel) {
  set_node(1, 3, {-1, 1, 2});
  constrain(1, 1, 0.0, false);
  model->global_forces(1)(1) = -4.0;
  const int id = model->output_register.find_data_attr("REACTIONS", "NODES", -1, 0);
  ASSERT_GE(id, 1);
  ZKFEModel other;  // leaves itself the thread's current model
  auto* linked = new ZKLinkedDataAttr<ZKData_COMPACT_REACTIONS>(model->output_register(id), "LINK_", model.get(), 3);
  linked->set_linked_data_id(id);
  int at = -1;
  other.output_register.register_data(linked, at, nullptr, nullptr, 0);
  FE_Model_Ptr.set(&other);
  EXPECT_EQ(std::string(linked->label()), "LINK_REACTIONS");
  EXPECT_EQ(std::string(linked->GetRuntimeClass()->m_lpszClassName),
            "class ZKLinkedDataAttr<class ZKData_COMPACT_REACTIONS>");
  AB_UM<int, int> location;
  location.Add(1);
  unsigned depth = 0;
  ASSERT_EQ(linked->set_location(location, depth), ZK_DATA_FOUND);
  ASSERT_NE(linked->item_ptr(1), nullptr);
  EXPECT_EQ(*static_cast<const double*>(linked->item_ptr(1)), -4.0);
  EXPECT_EQ(FE_Model_Ptr.get(), &other);
  FE_Model_Ptr.set(model.get());
}

// A single loaded node at (1, 2, 3) with the load (10, 0, 0): Sum Lx 10,
// Sum Lx.Z-Lz.X = 3 * 10 = 30, Sum Ly.X-Lx.Y = -2 * 10 = -20.
TEST_F(NodalForceRulesTest, TheProblemSummaryMomentsOfOneLoad) {
  for (int d = 1; d <= 3; ++d) model->nodes(2).coords(d) = model->reference_nodes(2).coords(d) = d;
  model->global_external_loads(2)(1) = 10.0;
  const int id = model->output_register.find_data_attr("PROBLEM_SUMMARY", "OUTPUT_DATA", -1, 0);
  ASSERT_GE(id, 1);
  ZKDataAttr& a = *static_cast<ZKDataAttr*>(model->output_register(id));
  for (const auto& [r, value] : std::vector<std::pair<int, double>>{{19, 10.0}, {37, 0.0}, {38, 30.0}, {39, -20.0}}) {
    AB_UM<int, int> location;
    location.Add(r);
    unsigned depth = 0;
    ASSERT_EQ(a.set_location(location, depth), ZK_DATA_FOUND);
    EXPECT_EQ(*static_cast<const double*>(a.item_ptr(3)), value) << r;
  }
}

}  // namespace
