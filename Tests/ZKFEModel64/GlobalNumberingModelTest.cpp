// The equation numbering over a real model: a chain of bars read through the input,
// supports and ties as the model's own constraint records, assembled from the element
// scratch, factorised and solved with the skyline matrix against the closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKDirectSparseMatrix.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

// A two-node bar along x: one dof (1) at each node.
class ZKTestBar2_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestBar2_2D, ZKElementType)

 public:
  ZKTestBar2_2D() = default;
  ZKTestBar2_2D(const ZKTestBar2_2D&) = default;
  ZKTestBar2_2D& operator=(const ZKTestBar2_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 1u;
      node_local_dofs(i) = 0u;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestBar2_2D, ZKElementType, 1)

namespace {

struct Bar {
  int from, to;  // node ids
  double k;
};

class ModelNumberingTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    ZKZeltoStreams::msgs_count.RemoveAll();
  }

  // Nodes 1..n on the x axis (ids as given), bars of element group 1, one dof per node.
  void build(const std::vector<int>& node_ids, const std::vector<Bar>& bars) {
    std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
    for (size_t i = 0; i < node_ids.size(); ++i)
      text += " " + std::to_string(node_ids[i]) + " " + std::to_string(i) + " 0";
    text += "\nELEMENT TYPE ID 1 TYPE \"ZKTestBar2_2D\"\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2";
    for (size_t e = 0; e < bars.size(); ++e)
      text += " " + std::to_string(e + 1) + " " + std::to_string(bars[e].from) + " " + std::to_string(bars[e].to);
    text += "\n";
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    ASSERT_EQ(model->element_groups(1).elements.GetSize(), static_cast<int>(bars.size()));
    for (int i = 1; i <= model->nodes.GetSize(); ++i) model->nodes(i).active_dofs = 1u;
    FE_Model_Ptr.set(model.get());
    stiffness = bars;
  }
  // Nodes are read in id order: the internal index is the id.
  int node(int id) {
    EXPECT_EQ(model->nodes(id).node_id.get_ref_id(), id);
    return id;
  }
  ZKLhsBC& new_record() {
    model->supports.SetSize(model->supports.GetSize() + 1, -1);
    return model->supports(model->supports.GetSize());
  }
  void fix(int id, double value) {
    ZKLhsBC& r = new_record();
    r.add_slave(node(id), 1);
    r.value = value;
  }
  void tie(int slave, int master, double coeff) {
    ZKLhsBC& r = new_record();
    r.add_slave(node(slave), 1);
    r.add_master(node(master), 1, coeff);
  }

  RMO& element_stiffness() {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = nullptr;
    get_object_ptr(heap, 1, indices);
    RMO* K = nullptr;
    get_object_ptr(heap, (*indices)(1), K);
    return *K;
  }

  // Numbers, assembles (known slave values u into f) and solves K x = f + P at the tip.
  void solve(ZKSkyLineMatrix& K, int tip, double P) {
    K.set_matrix_symmetry(1);
    K.set_up_global_dofs_mapping();
    u.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    f.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    u.zero();
    f.zero();
    for (int r = 1; r <= model->supports.GetSize(); ++r) {
      const ZKLhsBC& bc = model->supports(r);
      if (bc.number_of_masters() == 0 && bc.equation_numbers(1) > 0) u(bc.equation_numbers(1)) = bc.value;
    }
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    K.zero();
    for (int e = 1; e <= static_cast<int>(stiffness.size()); ++e) {
      ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
      RMO& Ke = element_stiffness();
      ASSERT_EQ(Ke.rows(), 2);
      const double k = stiffness[static_cast<size_t>(e) - 1].k;
      Ke(1, 1) = Ke(2, 2) = k;
      Ke(1, 2) = Ke(2, 1) = -k;
      K.add_element_matrix(1, e, u, f);
    }
    if (tip > 0) f(ZKGlobalMatrix::get_global_dof(node(tip), 1, 0)) += P;
    double out = 0.0;
    K.triangulize();
    K.back_substitute(f, out, 1, 1, 1);
  }
  double displacement(int id) { return f(ZKGlobalMatrix::get_global_dof(node(id), 1, 0)); }
  void expect_displacements(const std::vector<std::pair<int, double>>& expected) {
    for (const auto& [id, value] : expected)
      EXPECT_NEAR(displacement(id), value, 1e-12 * std::fabs(value)) << "node " << id;
  }

  std::vector<Bar> stiffness;
  ZKGlobalVector u, f;
};

// Bars 1-2 (k 2), 2-3 (k 4), 3-4 (k 8), node 1 fixed, P = 3 at node 4: each bar carries
// P, so u2 = 3/2, u3 = u2 + 3/4 = 2.25, u4 = u3 + 3/8 = 2.625.
TEST_F(ModelNumberingTest, ChainWithFixedEndAndTipLoad) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2, 3, 4}, {{1, 2, 2.0}, {2, 3, 4.0}, {3, 4, 8.0}}));
  fix(1, 0.0);
  ZKSkyLineMatrix K;
  ASSERT_NO_FATAL_FAILURE(solve(K, 4, 3.0));
  EXPECT_EQ(K.get_number_of_dofs(), 3);
  EXPECT_EQ(K.get_total_number_of_dofs(), 4);
  EXPECT_EQ(model->nodes(node(1)).dofs(1), -1);  // the slave of record 1
  EXPECT_EQ(model->supports(1).equation_numbers(1), 4);
  EXPECT_EQ(K.get_profile_size(), 2u);
  expect_displacements({{2, 1.5}, {3, 2.25}, {4, 2.625}});
  EXPECT_EQ(displacement(1), 0.0);
  EXPECT_NE(out.str().find("\nNumber of global dofs: 3"), std::string::npos) << out.str();
}

// The chain 1-4-2-5-3 (k 2, 4, 8, 16), node 1 fixed, P = 3 at node 3. In node order the
// equations (nodes 2, 3, 4, 5 -> 1..4) give heights 0, 0, 2, 3: profile 5. Along the
// chain it shrinks. Displacements: u4 = 1.5, u2 = 2.25, u5 = 2.625, u3 = 2.8125.
TEST_F(ModelNumberingTest, RenumberingShrinksTheProfileAndKeepsTheSolution) {
  const std::vector<Bar> chain = {{1, 4, 2.0}, {4, 2, 4.0}, {2, 5, 8.0}, {5, 3, 16.0}};
  const std::vector<std::pair<int, double>> expected = {{4, 1.5}, {2, 2.25}, {5, 2.625}, {3, 2.8125}};
  unsigned long long natural = 0;
  for (int optimize : {0, ZK_OPTIMIZE_SLOAN, ZK_OPTIMIZE_GIBBS_POOLE}) {
    SCOPED_TRACE(optimize);
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build({1, 2, 3, 4, 5}, chain));
    fix(1, 0.0);
    model->optimize_flags = optimize;
    ZKSkyLineMatrix K;
    ASSERT_NO_FATAL_FAILURE(solve(K, 3, 3.0));
    expect_displacements(expected);
    if (optimize == 0) {
      natural = K.get_profile_size();
      EXPECT_EQ(natural, 5u);
      EXPECT_EQ(K.get_nodes_order().GetSize(), 0);
    } else {
      EXPECT_LT(K.get_profile_size(), natural);
      EXPECT_EQ(K.get_nodes_order().GetSize(), 5);
    }
  }
}

// Bars 1-2 (k 2), 2-3 (k 4) and 4-5 (k 8), u4 = 2 u3, P = 3 at node 5. The bar 4-5
// pulls the slave with P, which reaches node 3 as 2P = 6: u2 = 6/2 = 3,
// u3 = 3 + 6/4 = 4.5, u4 = 2 u3 = 9, u5 = 9 + 3/8 = 9.375. With the elimination on
// (default word) the larger coefficient pivots, so u3 = 0.5 u4 is what gets numbered;
// with SOLVE_LHS_BCS_OFF the record stays as given.
TEST_F(ModelNumberingTest, SlaveTiedToAMaster) {
  struct Case {
    int solve_word;
    int slave_node;
  };
  for (const Case& c : {Case{0x14, 3}, Case{0, 4}}) {
    SCOPED_TRACE(c.solve_word);
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build({1, 2, 3, 4, 5}, {{1, 2, 2.0}, {2, 3, 4.0}, {4, 5, 8.0}}));
    model->solve_lhs_bcs = c.solve_word;
    fix(1, 0.0);
    tie(4, 3, 2.0);
    ZKSkyLineMatrix K;
    ASSERT_NO_FATAL_FAILURE(solve(K, 5, 3.0));
    EXPECT_EQ(K.get_number_of_dofs(), 3);
    EXPECT_EQ(K.get_total_number_of_dofs(), 5);
    EXPECT_GT(ZKGlobalMatrix::get_global_dof(node(c.slave_node), 1, 0), 3);  // the slave's number
    EXPECT_LT(model->nodes(node(c.slave_node)).dofs(1), 0);
    expect_displacements({{2, 3.0}, {3, 4.5}, {4, 9.0}, {5, 9.375}});
  }
}

// A node dof numbered as the slave of a record that no longer holds that slave (the
// record changed after the numbering): the element's dofs map cannot be built and the
// set-up stops with the assertion instead of taking the dof as fixed.
TEST_F(ModelNumberingTest, SlaveWithoutItsRecordEntryStopsTheElementMap) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2, 3}, {{1, 2, 2.0}, {2, 3, 4.0}}));
  fix(1, 0.0);
  tie(3, 2, 1.0);
  ZKSkyLineMatrix K;
  K.set_matrix_symmetry(1);
  K.set_up_global_dofs_mapping();
  ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  ASSERT_LT(model->nodes(node(3)).dofs(1), 0) << "node 3 is the tie's slave";
  ASSERT_NO_THROW(ZKGlobalMatrix::set_up_element_dofs_mapping(1, 2, nullptr));
  model->supports(2).slave_dofs(1) = 2;  // the record now names another dof of node 3
  std::string text;
  try {
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, 2, nullptr);
  } catch (ZKException* e) {
    EXPECT_EQ(e->get_exception_id(), 303);
    text = e->get_full_exception_msg().GetString();
    e->Delete();
  }
  EXPECT_NE(text.find("dofs_map(element_dof_id)>=0"), std::string::npos) << text;
  EXPECT_NE(text.find("file: Sources/ZKGlobalMatrix/set_element_dofs_mapping,"), std::string::npos) << text;
}

// Two supports of node 1, to 1 and to 3: the elimination averages them into one that
// prescribes 2 (message 811 and the statistics); without load the chain moves by 2.
TEST_F(ModelNumberingTest, ContradictorySupportsAreAveragedWith811) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2, 3}, {{1, 2, 2.0}, {2, 3, 4.0}}));
  fix(1, 1.0);
  fix(1, 3.0);
  ZKSkyLineMatrix K;
  ASSERT_NO_FATAL_FAILURE(solve(K, 0, 0.0));
  ASSERT_EQ(model->supports.GetSize(), 1);
  EXPECT_DOUBLE_EQ(model->supports(1).value, 2.0);
  EXPECT_NE(err.str().find("Error: Superfluous (contradictory) LHS BCs detected"), std::string::npos) << err.str();
  for (const char* line : {"\nNumber of LHS BCs: 2 / 1", "\nNumber of contradictory (averaged) BCs : 1",
                           "\nNumber of consonant (ignored) BCs : 0"})
    EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n---\n" << out.str();
  EXPECT_EQ(K.get_number_of_dofs(), 2);
  expect_displacements({{2, 2.0}, {3, 2.0}});
}

// A master on an inactive dof (within the node's dofs) is dropped with 803.
TEST_F(ModelNumberingTest, InactiveMasterDofIsDroppedWith803) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2, 3}, {{1, 2, 2.0}, {2, 3, 4.0}}));
  fix(1, 0.0);
  model->nodes(node(3)).active_dofs = 5u;  // dofs 1 and 3; dof 2 inactive
  tie(2, 3, 1.0);
  model->supports(2).master_dofs(1) = 2;
  ZKSkyLineMatrix K;
  K.set_up_global_dofs_mapping();
  EXPECT_NE(err.str().find("Attempt to use a non-active dof as master dof"), std::string::npos) << err.str();
  EXPECT_EQ(model->supports(2).number_of_masters(), 0);
}

TEST_F(ModelNumberingTest, FactoryBySolverSetting) {
  AOp_UM<Op_UM<ZKObject*>>& heap = model->global_data_heap;
  int index = 0;
  ZKGlobalMatrix* matrix = nullptr;
  model->solver = 0;
  EXPECT_EQ(allocate_global_matrix_ptr(heap, "GlobalStiff", index, matrix, -1), 1);
  ASSERT_NE(matrix, nullptr);
  EXPECT_NE(dynamic_cast<ZKSkyLineMatrix*>(matrix), nullptr);
  ZKGlobalMatrix* again = nullptr;
  EXPECT_EQ(allocate_global_matrix_ptr(heap, "GlobalStiff", index, again, index), 0);
  EXPECT_EQ(again, matrix);
  EXPECT_EQ(heap.GetSize(), 1);

  // The iterative solvers share the sparse storage.
  for (const int solver : {1, 4, 15}) {
    model->solver = solver;
    ZKGlobalMatrix* sparse = nullptr;
    const std::string name = "GlobalIterative" + std::to_string(solver);
    EXPECT_EQ(allocate_global_matrix_ptr(heap, name.c_str(), index, sparse, -1), 1);
    EXPECT_NE(dynamic_cast<ZKSparseMatrix*>(sparse), nullptr) << solver;
    heap.RemoveAtF(index);
  }
  model->solver = 18;
  ZKGlobalMatrix* pardiso = nullptr;
  EXPECT_EQ(allocate_global_matrix_ptr(heap, "GlobalMass", index, pardiso, -1), 1);
  EXPECT_NE(dynamic_cast<ZKPardisoSparseMatrix*>(pardiso), nullptr);
  for (int solver : {16, 17}) {
    model->solver = solver;
    ZKGlobalMatrix* direct = nullptr;
    EXPECT_EQ(allocate_global_matrix_ptr(heap, solver == 16 ? "GlobalLLT" : "GlobalLDLT", index, direct, -1), 1);
    EXPECT_NE(dynamic_cast<ZKDirectSparseMatrix*>(direct), nullptr);
  }
}

// Record 1 (released, slave numbered 3) gives its residual 5 to the reactions with
// factor 2: reaction 1 - 10 = -9, extra right-hand side -10, entry 3 cleared; the
// ordinary record 2 keeps its entry.
TEST_F(ModelNumberingTest, UnbalancedReactionsOfReleasedRecords) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2}, {{1, 2, 1.0}}));
  AO<ZKLhsBC> records;
  records.SetSize(2, -1);
  records(1).add_slave(node(2), 1);
  records(1).equation_numbers(1) = 3;
  records(1).relax = 1;
  records(2).add_slave(node(1), 1);
  records(2).equation_numbers(1) = 4;
  ZKGlobalVector v;
  v.set_vector(2, 4);
  v.zero();
  v(3) = 5.0;
  v(4) = 7.0;
  AO_RM<RCV, RCV&> reactions;
  reactions.SetSize(2, -1);
  reactions(2).resize_copy(1);
  reactions(2)(1) = 1.0;
  ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&> extra;
  v.add_unbal_reacts(records, reactions, extra, 2.0);
  EXPECT_DOUBLE_EQ(reactions(2)(1), -9.0);
  ASSERT_EQ(extra.GetSize(), 1);
  EXPECT_EQ(extra(1).node, node(2));
  EXPECT_EQ(extra(1).dof, 1);
  EXPECT_DOUBLE_EQ(extra(1).value, -10.0);
  EXPECT_EQ(v(3), 0.0);
  EXPECT_EQ(v(4), 7.0);
  // Once more: the existing extra entry is reduced again (entry 3 is 0 now).
  v(3) = 1.0;
  v.add_unbal_reacts(records, reactions, extra, 1.0);
  ASSERT_EQ(extra.GetSize(), 1);
  EXPECT_DOUBLE_EQ(extra(1).value, -11.0);
}

}  // namespace

namespace {

// A group that is computed but not yet constructed (activity 8, time 10, model time 5)
// enters scaled by the contribution coefficient, or not at all when it is 0. One bar
// 1-2 with k = 2, node 1 fixed: the equation of node 2 gets 2 c; the element vector
// (1, 2) gives 2 c at that equation and is left scaled; into the node vectors node 1
// takes c and node 2 takes 2 c.
TEST_F(ModelNumberingTest, NotYetConstructedGroupEntersScaled) {
  for (double c : {0.0, 1e-6}) {
    SCOPED_TRACE(c);
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build({1, 2}, {{1, 2, 2.0}}));
    fix(1, 0.0);
    ZKElementGroup& group = model->element_groups(1);
    group.activity = ZK_CONSTRUCT_TIME_DEPEND_REDUCED;
    group.construction_time = 10.0;
    model->current_time = 5.0;
    model->negligible_element_contribution_coeff = c;
    ZKSkyLineMatrix K;
    K.set_up_global_dofs_mapping();
    ASSERT_EQ(K.get_number_of_dofs(), 1);
    u.set_vector(1, 2);
    u.zero();
    K.zero();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, 1, nullptr);
    RMO& Ke = element_stiffness();
    Ke(1, 1) = Ke(2, 2) = 2.0;
    Ke(1, 2) = Ke(2, 1) = -2.0;
    K.add_element_matrix(1, 1, u, u);
    EXPECT_DOUBLE_EQ(K.diagonal_entry(1), 2.0 * c);

    ZKGlobalVector r;
    r.set_vector(1, 2);
    r.zero();
    RCV v;
    v.resize_copy(2);
    v(1) = 1.0;
    v(2) = 2.0;
    r.add_element_vector(1, 1, v);
    EXPECT_DOUBLE_EQ(r(1), 2.0 * c);
    EXPECT_DOUBLE_EQ(v(2), c == 0.0 ? 2.0 : 2.0 * c);

    AO_RM<RCV, RCV&> node_vectors;
    node_vectors.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_vectors(i).resize_copy(1);
      node_vectors(i)(1) = 0.0;
    }
    v(1) = 1.0;
    v(2) = 2.0;
    r.add_element_vector(node_vectors, 1, 1, v);
    EXPECT_DOUBLE_EQ(node_vectors(1)(1), c);
    EXPECT_DOUBLE_EQ(node_vectors(2)(1), 2.0 * c);
  }
}

// Into the node vectors the element vector's entries go in the order of the nodes and,
// within a node, of its key's dofs: with node 1 taking dofs 1 and 3 and node 2 dofs 1
// and 2, entries 1-4 go to (1, 1), (1, 3), (2, 1), (2, 2). A row beyond a node's vector
// and an entry beyond the element vector add nothing, and the entries after them still
// go to their own rows.
TEST_F(ModelNumberingTest, ElementVectorEntersNodeVectorsByKeyDofs) {
  struct Case {
    const char* name;
    int node_2_rows, entries;
    std::vector<double> node_1, node_2;
  };
  const Case cases[] = {
      {"all rows", 2, 4, {10.0, 0.0, 20.0}, {30.0, 40.0}},
      {"node 2 without row 2", 1, 4, {10.0, 0.0, 20.0}, {30.0}},
      {"three entries", 2, 3, {10.0, 0.0, 20.0}, {30.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build({1, 2}, {{1, 2, 1.0}}));
    ZKElementType* type = model->element_groups(1).get_element_type(model.get());
    ASSERT_NE(type, nullptr);
    type->node_dofs(1) = 0b101u;
    type->node_dofs(2) = 0b011u;
    AO_RM<RCV, RCV&> node_vectors;
    node_vectors.SetSize(2, -1);
    node_vectors(1).resize_copy(3);
    node_vectors(2).resize_copy(c.node_2_rows);
    for (int i = 1; i <= 2; ++i) node_vectors(i).zero();
    RCV v;
    v.resize_copy(c.entries);
    for (int h = 1; h <= c.entries; ++h) v(h) = 10.0 * h;
    ZKGlobalVector r;
    r.add_element_vector(node_vectors, 1, 1, v);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(node_vectors(1)(j), c.node_1[static_cast<size_t>(j) - 1]) << "row " << j;
    ASSERT_EQ(node_vectors(2).GetSize(), static_cast<int>(c.node_2.size()));
    for (int j = 1; j <= node_vectors(2).GetSize(); ++j)
      EXPECT_EQ(node_vectors(2)(j), c.node_2[static_cast<size_t>(j) - 1]) << "row " << j;
  }
}

}  // namespace

namespace {

// Without elimination, u3 = 2 u1 with u1 prescribed to 0.5: the tie keeps the constant
// 2 * 0.5 = 1 and no master; "FIXED_MASTER_SLAVE_DEPS" notes slave node 3 under the
// master (1, 1) with coefficient 2.
TEST_F(ModelNumberingTest, FixedMasterIsNotedInTheDependenceList) {
  ASSERT_NO_FATAL_FAILURE(build({1, 2, 3}, {{1, 2, 2.0}, {2, 3, 4.0}}));
  model->solve_lhs_bcs = 0;
  fix(1, 0.5);
  tie(3, 1, 2.0);
  ZKSkyLineMatrix K;
  K.set_up_global_dofs_mapping();
  ASSERT_EQ(model->supports.GetSize(), 2);
  const ZKLhsBC& t = model->supports(1);  // the support went to the end
  EXPECT_EQ(static_cast<int>(t.slave_nodes(1)), 3);
  EXPECT_EQ(t.number_of_masters(), 0);
  EXPECT_DOUBLE_EQ(t.value, 1.0);
  int at = 0;
  ZKMasterSlaveDepsSet* set = nullptr;
  ASSERT_NE(get_object_ptr(model->constraint_heap, "FIXED_MASTER_SLAVE_DEPS", at, set, -1, 0), nullptr);
  ASSERT_EQ(set->wrapped.size(), 1u);
  const ZKMasterSlaveDeps& d = *set->wrapped.begin();
  EXPECT_EQ(d.master_node_id, 1);
  EXPECT_EQ(d.master_dof_id, 1);
  ASSERT_EQ(d.number_of_slaves(), 1);
  EXPECT_EQ(d.slave_nodes(1), 3);
  EXPECT_DOUBLE_EQ(d.coeffs(1), 2.0);
}

}  // namespace

namespace {

// One element's dofs map as the element scratch holds it after the set-up.
struct ScratchMap {
  std::vector<int> dofs, slaves, counters;
  bool operator==(const ScratchMap&) const = default;
};

ScratchMap scratch_map() {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  auto read = [&](int slot) {
    AB_UM<int, int>* a = nullptr;
    get_object_ptr(heap, (*indices)(slot), a);
    return std::vector<int>(a->GetData(), a->GetData() + a->GetSize());
  };
  return ScratchMap{read(4), read(5), read(6)};
}

// The maps the element loop keeps between iterations follow every change of the
// numbering: after a renumbering, an added constraint or a deactivated element (each
// renumbered by the profile order, as the next step does), each active element's map from the loop equals
// the one set up afresh (an element type given bypasses the kept maps). While the
// numbering stands, the loop's map is the kept one.
TEST_F(ModelNumberingTest, KeptElementDofsMapsFollowTheNumbering) {
  struct Change {
    const char* name;
    std::function<void()> apply;
    bool moves_numbers;  // the nodes keep their dofs when an element goes
  };
  const std::vector<Change> changes = {
      {"renumbering", [this] { model->optimize_flags = 0; }, true},
      {"constraint added", [this] { tie(3, 5, 0.5); }, true},
      {"element deactivated",
       [this] {
         ZKElement& e = model->element_groups(1).elements(2);
         e.state_word = (e.state_word & ~ZKElement::STATE_ACTIVITY_MASK) | ZK_INACTIVE;
       },
       false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    model = std::make_unique<ZKFEModel>();
    ASSERT_NO_FATAL_FAILURE(build({1, 4, 2, 5, 3}, {{1, 4, 2.0}, {4, 2, 4.0}, {2, 5, 8.0}, {5, 3, 16.0}}));
    fix(1, 0.0);
    model->optimize_flags = ZK_OPTIMIZE_SLOAN;
    ZKSkyLineMatrix K;
    K.set_up_global_dofs_mapping();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    ZKElementType* own = model->element_groups(1).get_element_type(model.get());
    ASSERT_NE(own, nullptr);
    const int elements = model->element_groups(1).elements.GetSize();
    // An iteration of the loop keeps the maps of the old numbering.
    ZKElementDofsMapCache* maps = zk_element_dofs_maps(model.get(), true);
    std::vector<ScratchMap> before;
    maps->begin_loop(*model);
    for (int e = 1; e <= elements; ++e) {
      ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
      before.push_back(scratch_map());
    }
    maps->end_loop();

    change.apply();
    ZKSkyLineMatrix renumbered;
    renumbered.set_up_global_dofs_mapping();
    EXPECT_EQ(zk_element_dofs_maps(model.get(), false), nullptr);  // the numbering dropped them
    maps = zk_element_dofs_maps(model.get(), true);
    bool changed = false;
    for (int pass = 1; pass <= 2; ++pass) {
      maps->begin_loop(*model);
      for (int e = 1; e <= elements; ++e) {
        if (model->element_groups(1).elements(e).is_active_element(0.0, 0.0, 0) == 0) continue;
        ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, own);
        const ScratchMap fresh = scratch_map();
        changed = changed || fresh != before[static_cast<size_t>(e) - 1];
        ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
        EXPECT_EQ(scratch_map(), fresh) << "element " << e << ", pass " << pass;
      }
      maps->end_loop();
    }
    // The node values the elements gather read the kept slave numbers alike.
    ZKGlobalVector values;
    values.set_vector(renumbered.get_number_of_dofs(), renumbered.get_total_number_of_dofs());
    for (int g = 1; g <= renumbered.get_total_number_of_dofs(); ++g) values(g) = 10.0 * g;
    for (int i = 1; i <= model->nodes.GetSize(); ++i) {
      RCV fresh, from_loop;
      values.get_values_at_node(i, fresh, 1, 1, 1u);
      maps->begin_loop(*model);
      values.get_values_at_node(i, from_loop, 1, 1, 1u);
      maps->end_loop();
      ASSERT_EQ(from_loop.GetSize(), 1) << "node " << i;
      EXPECT_EQ(from_loop(1), fresh(1)) << "node " << i;
    }
    // Out of the loop the nodes' numbers found stay those of the lookup.
    for (int i = 1; i <= model->nodes.GetSize(); ++i) {
      int count = 0;
      const int* found = maps->found_numbers(i, count);
      ASSERT_NE(found, nullptr);
      ASSERT_EQ(count, 1) << "node " << i;
      EXPECT_EQ(found[0], ZKGlobalMatrix::get_global_dof(i, 1, 1)) << "node " << i;
    }
    // Some element's numbers did change: a stale map would show.
    EXPECT_EQ(changed, change.moves_numbers);

    // While the numbering stands the loop reads the kept map, not the nodes.
    maps->begin_loop(*model);
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, 2, nullptr);
    const ScratchMap kept = scratch_map();
    const int was = model->nodes(node(2)).dofs(1);
    model->nodes(node(2)).dofs(1) = was + 100;
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, 2, nullptr);
    EXPECT_EQ(scratch_map(), kept);
    maps->end_loop();
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, 2, nullptr);  // outside the loop: afresh
    EXPECT_NE(scratch_map(), kept);
    model->nodes(node(2)).dofs(1) = was;
  }
}

// The loop's set-up writes each element's map into the objects the slot table it is
// given names, as the set-up that finds them itself does: after the heap's list changed
// (emptied, another object first, the slots made again and moved) and the loop found the
// table again, for a table that names other slots than the heap's own, and from the kept
// maps while they are in use.
TEST_F(ModelNumberingTest, LoopSetUpWritesIntoTheSlotsOfTheTableGiven) {
  ASSERT_NO_FATAL_FAILURE(build({1, 4, 2, 5, 3}, {{1, 4, 2.0}, {4, 2, 4.0}, {2, 5, 8.0}, {5, 3, 16.0}}));
  fix(1, 0.0);
  tie(3, 5, 0.5);
  ZKSkyLineMatrix K;
  K.set_up_global_dofs_mapping();
  ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  const int elements = model->element_groups(1).elements.GetSize();
  std::vector<ScratchMap> fresh;
  for (int e = 1; e <= elements; ++e) {
    ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
    fresh.push_back(scratch_map());
  }
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
  auto slot_array = [&](const AB_UM<int, int>& table, int slot) {
    AB_UM<int, int>* a = nullptr;
    get_object_ptr(heap, table(slot), a);
    return a;
  };
  auto read = [&](const AB_UM<int, int>& table) {
    ScratchMap m;
    for (auto [slot, to] : {std::pair{4, &m.dofs}, {5, &m.slaves}, {6, &m.counters}}) {
      const AB_UM<int, int>* a = slot_array(table, slot);
      to->assign(a->GetData(), a->GetData() + a->GetSize());
    }
    return m;
  };
  ZKElementDofsMapCache* maps = zk_element_dofs_maps(model.get(), true);
  AB_UM<int, int> swapped;
  for (int change = 0; change < 3; ++change) {
    SCOPED_TRACE(change);
    if (change == 1) {
      heap.RemoveAll();
      AB_UM<int, int>* other = nullptr;
      int at = 0;
      allocate_object_ptr(heap, "OtherScratch", at, other, -1);
      other->SetSize(3, -1);
    }
    ZKElementGroup::set_ZKElementGroup();
    AB_UM<int, int>* table = ZKElementGroup::get_group_tmp_heap_indices(heap);
    ASSERT_NE(table, nullptr);
    if (change == 2) {  // the dofs map's and the slave map's objects traded
      swapped.Copy(*table);
      std::swap(swapped(4), swapped(5));
      table = &swapped;
    }
    for (int pass = 0; pass < 3; ++pass) {  // afresh, then into the kept maps and from them
      maps->begin_loop(*model);
      for (int e = 1; e <= elements; ++e) {
        for (int slot : {4, 5}) slot_array(*table, slot)->SetSize(0, -1);
        zk_set_up_loop_element_dofs_mapping(*model, pass == 0 ? nullptr : maps, heap, *table, 1, e);
        EXPECT_EQ(read(*table), fresh[static_cast<size_t>(e) - 1]) << "element " << e << ", pass " << pass;
      }
      maps->end_loop();
    }
  }
}

}  // namespace

namespace {

// A kept entry gives back the maps it took, whether they fit in the entry or not, and
// as an entry goes from a longer map to a shorter one and back.
TEST(ElementDofsMapEntry, GivesBackTheMapsItTook) {
  ZKElementDofsMapCache::Entry entry;
  for (int n : {0, 1, ZKElementDofsMapCache::Entry::kInPlace, ZKElementDofsMapCache::Entry::kInPlace + 1, 60, 18}) {
    SCOPED_TRACE(n);
    std::vector<int> dofs(static_cast<size_t>(n)), slaves(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) dofs[static_cast<size_t>(i)] = 7 * i + n, slaves[static_cast<size_t>(i)] = -i - n;
    entry.assign(dofs.data(), slaves.data(), n);
    ASSERT_EQ(entry.length, n);
    EXPECT_EQ(std::vector<int>(entry.dofs_map(), entry.dofs_map() + n), dofs);
    EXPECT_EQ(std::vector<int>(entry.slave_map(), entry.slave_map() + n), slaves);
  }
}

}  // namespace
