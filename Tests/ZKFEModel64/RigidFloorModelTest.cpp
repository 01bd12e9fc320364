// A floor tied by a rigid body to its master node, read from an engine input: the
// supports' records of the load case, numbered, a spring stiffness assembled and solved
// with the skyline matrix against the hand calculation, and the compact forces at the
// master and at the supports from the dependency set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKSupport/ZKRigidBody.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"
#include "ZKStep/ZKStep.h"

// A two-node spring in the plane: dofs x and y at each node.
class ZKTestSpringXY_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestSpringXY_2D, ZKElementType)

 public:
  ZKTestSpringXY_2D() = default;
  ZKTestSpringXY_2D(const ZKTestSpringXY_2D&) = default;
  ZKTestSpringXY_2D& operator=(const ZKTestSpringXY_2D&) = default;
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
ZK_IMPLEMENT_OBJECT(ZKTestSpringXY_2D, ZKElementType, 1)

namespace {

// Master 1 at the origin; floor nodes 2..5 at (2, 1), (-2, 1), (-2, -1), (2, -1), each
// on a spring of stiffness k = 4 in x and y to a fixed ground node 6..9 at the same
// place. The master carries P = 3 in x and the torque T = 10 about z (dof 6).
// By symmetry translation and rotation part: u0 = P / (4k) = 0.1875 and
// theta = T / (k sum r^2) = 10 / (4 * 4 * 5) = 0.125; a floor node at a moves by
// u = (u0 - theta a_y, theta a_x).
constexpr double k = 4.0, P = 3.0, T = 10.0, u0 = 0.1875, theta = 0.125;
const double floor_xy[4][2] = {{2.0, 1.0}, {-2.0, 1.0}, {-2.0, -1.0}, {2.0, -1.0}};

const char* kInput =
    "TASK DIMENSION 2\n"
    "JOINT COORDINATES 1 0 0  2 2 1  3 -2 1  4 -2 -1  5 2 -1  6 2 1  7 -2 1  8 -2 -1  9 2 -1\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestSpringXY_2D\"\n"
    "ELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 2 6 2 3 7 3 4 8 4 5 9\n"
    "LOAD CASE 1 NAME \"FLOOR\"\n"
    "  SUPPORT SIMPLE NODE 6 DOF 1 VALUE 0.0 NODE 6 DOF 2 VALUE 0.0 NODE 7 DOF 1 VALUE 0.0 NODE 7 DOF 2 VALUE 0.0\n"
    "          NODE 8 DOF 1 VALUE 0.0 NODE 8 DOF 2 VALUE 0.0 NODE 9 DOF 1 VALUE 0.0 NODE 9 DOF 2 VALUE 0.0\n"
    "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"FLOOR_NODES\" FIX_DOFS 35\n";

class RigidFloorTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    ZKZeltoStreams::msgs_count.RemoveAll();
  }

  void read_model() {
    const Outcome r = run(kInput);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    ASSERT_EQ(model->nodes.GetSize(), 9);
    ASSERT_EQ(model->load_cases(1).number_of_supports(), 9);
    model->nodes(1).active_dofs = 0x23u;  // x, y and the rotation about z
    for (int i = 2; i <= 9; ++i) model->nodes(i).active_dofs = 0x3u;
    // The named list of the floor (the model generator's SELECTION makes such lists).
    auto* list = new AB_UM<int, int>;
    for (int id = 2; id <= 5; ++id) list->Add(id);
    AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
    store.SetSize(store.GetSize() + 1, -1);
    store(store.GetSize()) = list;
    store(store.GetSize()).data_note("FLOOR_NODES");
  }
  // The boundary-condition pass of the load case: simple node supports, then rigid bodies.
  void assemble_records() {
    ZKLoadCase& lc = model->load_cases(1);
    lc.check(model.get());
    for (int i = 1; i <= lc.number_of_supports(); ++i)
      if (auto* s = dynamic_cast<ZKSimpleNodeSupport*>(static_cast<ZKSupport*>(lc.supports(i))))
        s->assemble_lhs_bc(model->supports, 0);
    for (int i = 1; i <= lc.number_of_supports(); ++i)
      if (auto* rb = dynamic_cast<ZKRigidBody*>(static_cast<ZKSupport*>(lc.supports(i)))) {
        ASSERT_EQ(rb->assemble_lhs_bc(model.get(), model->supports, 0), 1);
      }
  }

  RMO& element_stiffness() {
    ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(1);
    AB_UM<int, int>* indices = nullptr;
    get_object_ptr(heap, 1, indices);
    RMO* K = nullptr;
    get_object_ptr(heap, (*indices)(1), K);
    return *K;
  }

  void solve() {
    K.set_matrix_symmetry(1);
    K.set_up_global_dofs_mapping();
    u.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    f.set_vector(K.get_number_of_dofs(), K.get_total_number_of_dofs());
    u.zero();
    f.zero();
    ZKElementGroup::prepare_threads_group_tmp_heaps(1);
    K.zero();
    for (int e = 1; e <= 4; ++e) {
      ZKGlobalMatrix::set_up_element_dofs_mapping(1, e, nullptr);
      RMO& Ke = element_stiffness();
      ASSERT_EQ(Ke.rows(), 4);
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) Ke(i, j) = 0.0;
      for (int d = 1; d <= 2; ++d) {
        Ke(d, d) = Ke(d + 2, d + 2) = k;
        Ke(d, d + 2) = Ke(d + 2, d) = -k;
      }
      K.add_element_matrix(1, e, u, f);
    }
    f(ZKGlobalMatrix::get_global_dof(1, 1, 0)) += P;
    f(ZKGlobalMatrix::get_global_dof(1, 6, 0)) += T;
    double out_norm = 0.0;
    K.triangulize();
    K.back_substitute(f, out_norm, 1, 1, 1);
  }
  double displacement(int node, int dof) { return f(ZKGlobalMatrix::get_global_dof(node, dof, 0)); }

  void expect_hand_displacements() {
    EXPECT_NEAR(displacement(1, 1), u0, 1e-12);
    EXPECT_NEAR(displacement(1, 2), 0.0, 1e-12);
    EXPECT_NEAR(displacement(1, 6), theta, 1e-12);
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(s + 2);
      EXPECT_NEAR(displacement(s + 2, 1), u0 - theta * floor_xy[s][1], 1e-12);
      EXPECT_NEAR(displacement(s + 2, 2), theta * floor_xy[s][0], 1e-12);
      EXPECT_NEAR(displacement(s + 6, 1), 0.0, 1e-15);
    }
  }

  // The springs' nodal forces k (u_node - u_other) and the master's loads as the model's
  // internal and external nodal forces.
  void store_nodal_forces() {
    for (int i = 1; i <= 9; ++i) {
      RCV& fi = model->global_forces(i);
      RCV& fe = model->global_external_loads(i);
      for (int d = 1; d <= fi.rows(); ++d) fi(d) = 0.0;
      for (int d = 1; d <= fe.rows(); ++d) fe(d) = 0.0;
    }
    for (int s = 2; s <= 5; ++s)
      for (int d = 1; d <= 2; ++d) {
        const double force = k * (displacement(s, d) - displacement(s + 4, d));
        model->global_forces(s)(d) += force;
        model->global_forces(s + 4)(d) -= force;
      }
    model->global_external_loads(1)(1) = P;
    model->global_external_loads(1)(6) = T;
  }

  ZKSkyLineMatrix K;
  ZKGlobalVector u, f;
};

// The records of slave dof 1 and 2 of floor node 2 (a = (2, 1)): u_x = u_m,x - a_y theta,
// u_y = u_m,y + a_x theta; the floor turns as one body.
TEST_F(RigidFloorTest, FloorTurnsAsOneBodyUnderTheTorque) {
  ASSERT_NO_FATAL_FAILURE(read_model());
  ASSERT_NO_FATAL_FAILURE(assemble_records());
  ASSERT_EQ(model->supports.GetSize(), 8 + 8);
  const ZKLhsBC& x2 = model->supports(9);
  ASSERT_EQ(x2.number_of_masters(), 2);
  EXPECT_EQ(x2.slave_nodes(1).get_ref_id(), 2);
  EXPECT_EQ(x2.master_dofs(2), 6);
  EXPECT_EQ(x2.master_coefficients(2), -1.0);
  EXPECT_EQ(model->supports(10).master_coefficients(2), 2.0);
  model->solve_lhs_bcs = 0;  // the records as the rigid body wrote them
  ASSERT_NO_FATAL_FAILURE(solve());
  EXPECT_EQ(K.get_number_of_dofs(), 3);  // only the master's dofs are free
  expect_hand_displacements();
}

// With the elimination of the default setting the records are rearranged; the solution
// stays the same.
TEST_F(RigidFloorTest, EliminatedRecordsGiveTheSameMotion) {
  ASSERT_NO_FATAL_FAILURE(read_model());
  ASSERT_NO_FATAL_FAILURE(assemble_records());
  ASSERT_NO_FATAL_FAILURE(solve());
  EXPECT_EQ(K.get_number_of_dofs(), 3);
  expect_hand_displacements();
}

// The model's own pass over a step's load cases builds the same records (the supports
// first, then the rigid body, its values times the multiplier 0) and the same motion.
TEST_F(RigidFloorTest, ModelPassOfAStepGivesTheSameRecords) {
  ASSERT_NO_FATAL_FAILURE(read_model());
  ASSERT_EQ(run("STEP ID 1 STATIC LOAD CASE 1 * 2.0\n").number, -1);
  auto* step = dynamic_cast<ZKLoadStep*>(static_cast<ZKStep*>(model->steps(1)));
  ASSERT_NE(step, nullptr);
  model->load_cases(1).check(model.get());
  model->actualize_bcs(step->load_case_ids, step->multipliers, 0, 1);
  ASSERT_EQ(model->supports.GetSize(), 8 + 8);
  EXPECT_EQ(model->supports(1).slave_nodes(1).get_ref_id(), 6);
  const ZKLhsBC& x2 = model->supports(9);
  ASSERT_EQ(x2.number_of_masters(), 2);
  EXPECT_EQ(x2.slave_nodes(1).get_ref_id(), 2);
  EXPECT_EQ(x2.master_dofs(2), 6);
  EXPECT_EQ(x2.master_coefficients(2), -1.0);
  EXPECT_EQ(x2.value, 0.0);
  model->solve_lhs_bcs = 0;
  ASSERT_NO_FATAL_FAILURE(solve());
  EXPECT_EQ(K.get_number_of_dofs(), 3);
  expect_hand_displacements();
}

// Compact forces from the dependency set: the master collects its slaves' spring forces,
// so its compact internal force is the applied load (P in x, T about z), its compact
// residual is 0; the reactions at the ground supports balance the load
// (sum R_x = -P, sum R_y = 0, sum (x R_y - y R_x) = -T).
TEST_F(RigidFloorTest, CompactForcesBalanceTheAppliedLoad) {
  ASSERT_NO_FATAL_FAILURE(read_model());
  ASSERT_NO_FATAL_FAILURE(assemble_records());
  model->solve_lhs_bcs = 0;
  ASSERT_NO_FATAL_FAILURE(solve());
  ASSERT_NO_FATAL_FAILURE(store_nodal_forces());

  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDeps scratch;
  ZKMasterSlaveDepsSet* set =
      scratch.assemble_dependence_list(model->supports, model->global_data_heap, model->constraint_heap, map);
  ASSERT_NE(set, nullptr);
  struct Expected {
    int dof, kind;
    double value;
  };
  for (const Expected& e : {Expected{1, 3, P}, Expected{2, 3, 0.0}, Expected{6, 3, T}, Expected{1, 2, 0.0},
                            Expected{6, 2, 0.0}, Expected{1, 4, P}, Expected{6, 4, T}, Expected{1, 1, 0.0}, Expected{6, 1, 0.0}}) {
    SCOPED_TRACE(std::to_string(e.dof) + " kind " + std::to_string(e.kind));
    RCV values(e.dof);
    for (int d = 1; d <= e.dof; ++d) values(d) = 0.0;
    // The master's own value of the kind first, as the compact outputs put it.
    const double own_int = model->global_forces(1)(e.dof), own_ext = model->global_external_loads(1)(e.dof);
    values(e.dof) = e.kind == 1 ? own_int - own_ext : e.kind == 2 ? own_ext - own_int : e.kind == 3 ? own_int : own_ext;
    int depth = 0;
    scratch.add_slaves_contrib(model.get(), set, 1, e.dof, e.kind, values, depth, 1.0);
    EXPECT_NEAR(values(e.dof), e.value, 1e-12);
  }

  double rx = 0.0, ry = 0.0, moment = 0.0;
  for (int g = 6; g <= 9; ++g) {
    const double x = floor_xy[g - 6][0], y = floor_xy[g - 6][1];
    RCV values(2);
    for (int d = 1; d <= 2; ++d) {
      values(d) = model->global_forces(g)(d) - model->global_external_loads(g)(d);
      int depth = 0;
      scratch.add_slaves_contrib(model.get(), set, g, d, 1, values, depth, 1.0);
    }
    rx += values(1);
    ry += values(2);
    moment += x * values(2) - y * values(1);
  }
  EXPECT_NEAR(rx, -P, 1e-12);
  EXPECT_NEAR(ry, 0.0, 1e-12);
  EXPECT_NEAR(moment, -T, 1e-12);
}

}  // namespace
