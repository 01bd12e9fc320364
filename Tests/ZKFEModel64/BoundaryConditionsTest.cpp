// The boundary-condition tables of a step from the load cases' supports and loads, the
// tables in global and per-node vectors, and the nodal dofs allocated by the elements.
#include <gtest/gtest.h>

#include <string>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKStep/ZKStep.h"

// A two-node element with dofs 1 and 2 at its first node and dof 1 at its second.
class ZKTestPlate2_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestPlate2_2D, ZKElementType)

 public:
  ZKTestPlate2_2D() = default;
  ZKTestPlate2_2D(const ZKTestPlate2_2D&) = default;
  ZKTestPlate2_2D& operator=(const ZKTestPlate2_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    node_dofs(1) = 3u;
    node_dofs(2) = 1u;
    node_local_dofs(1) = node_local_dofs(2) = 0u;
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestPlate2_2D, ZKElementType, 1)

namespace {

class BoundaryConditionsTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    const Outcome r = run(
        "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 1 0 3 2 0\n"
        "LOAD CASE 1 SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0.5 LOAD SIMPLE NODE 3 DOF 1 VALUE 2\n"
        "LOAD CASE 2 SUPPORT SIMPLE NODE 2 DOF 2 VALUE 1.5\n"
        "STEP ID 1 STATIC LOAD CASE 1 * 2 2 * 4\n");
    ASSERT_EQ(r.number, -1) << r.text;
    step = dynamic_cast<ZKLoadStep*>(static_cast<ZKStep*>(model->steps(1)));
    ASSERT_NE(step, nullptr);
  }
  void actualize(int rebuild) { model->actualize_bcs(step->load_case_ids, step->multipliers, 0, rebuild); }
  ZKLoadStep* step = nullptr;
};

// The load cases from the last to the first; values times the step's multipliers.
TEST_F(BoundaryConditionsTest, TablesFromTheStepsLoadCases) {
  actualize(1);
  ASSERT_EQ(model->supports.GetSize(), 2);
  EXPECT_EQ(static_cast<int>(model->supports(1).slave_nodes(1)), 2);  // load case 2 first
  EXPECT_EQ(model->supports(1).slave_dofs(1), 2);
  EXPECT_DOUBLE_EQ(model->supports(1).value, 1.5 * 4);
  EXPECT_EQ(model->supports(1).equation_numbers(1), 0);
  EXPECT_EQ(static_cast<int>(model->supports(2).slave_nodes(1)), 1);
  EXPECT_DOUBLE_EQ(model->supports(2).value, 0.5 * 2);
  ASSERT_EQ(model->rhs_bcs.GetSize(), 1);
  EXPECT_DOUBLE_EQ(model->rhs_bcs(1).value, 2.0 * 2);
  // Without the rebuild flag the tables stay as they are.
  model->supports(1).value = 99.0;
  actualize(0);
  EXPECT_EQ(model->supports(1).value, 99.0);
  EXPECT_EQ(model->supports.GetSize(), 2);
}

// Within a load case the records come kind by kind, whatever the input order: simple
// supports, complex supports, rigid bodies, inverse rigid bodies; the complex load goes
// to the load table. Nodes 1 (0, 0), 2 (1, 0), 3 (2, 0) carry dofs 1 and 2; the list
// "S" holds node 2. With no rotation dof a rigid tie copies the master's translation.
TEST_F(BoundaryConditionsTest, RecordsKindByKindInALoadCase) {
  ASSERT_EQ(run("LOAD CASE 3\n"
                "  INVERSE_RIGID_BODY SLAVE_ID 3 MASTER_SELECTION \"S\" FIX_DOFS 2 MASTER_WEIGHT 1\n"
                "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"S\" FIX_DOFS 1\n"
                "  SUPPORT COMPLEX VALUE 2 SLAVE NODE 3 DOF 1\n"
                "  SUPPORT SIMPLE NODE 1 DOF 2 VALUE 0.5\n"
                "  LOAD COMPLEX VALUE 4 SLAVE NODE 2 DOF 2 NODE 3 DOF 2\n"
                "STEP ID 2 STATIC LOAD CASE 3 * 3\n")
                .number,
            -1);
  for (int i = 1; i <= 3; ++i) model->nodes(i).active_dofs = 0x3u;
  auto* list = new AB_UM<int, int>;
  list->Add(2);
  AOp_UM<Op_UM<ZKObject*>>& store = model->constraint_heap;
  store.SetSize(store.GetSize() + 1, -1);
  store(store.GetSize()) = list;
  store(store.GetSize()).data_note("S");
  auto* second = dynamic_cast<ZKLoadStep*>(static_cast<ZKStep*>(model->steps(2)));
  ASSERT_NE(second, nullptr);
  model->actualize_bcs(second->load_case_ids, second->multipliers, 0, 1);
  struct Expected {
    int slave, dof, masters, master;
    double value;
  };
  const Expected expected[] = {{1, 2, 0, 0, 0.5 * 3}, {3, 1, 0, 0, 2.0 * 3}, {2, 1, 1, 1, 0.0}, {3, 2, 1, 2, 0.0}};
  ASSERT_EQ(model->supports.GetSize(), 4);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const Expected& e = expected[i - 1];
    const ZKLhsBC& r = model->supports(i);
    EXPECT_EQ(static_cast<int>(r.slave_nodes(1)), e.slave);
    EXPECT_EQ(r.slave_dofs(1), e.dof);
    EXPECT_DOUBLE_EQ(r.value, e.value);
    ASSERT_EQ(r.number_of_masters(), e.masters);
    if (e.masters > 0) {
      EXPECT_EQ(static_cast<int>(r.master_nodes(1)), e.master == 1 ? 1 : 2);
      EXPECT_EQ(r.master_dofs(1), e.dof);
      EXPECT_DOUBLE_EQ(r.master_coefficients(1), 1.0);
    }
  }
  ASSERT_EQ(model->rhs_bcs.GetSize(), 1);
  EXPECT_DOUBLE_EQ(model->rhs_bcs(1).value, 4.0 * 3);
  EXPECT_EQ(model->rhs_bcs(1).nodes.GetSize(), 2);
  EXPECT_EQ(model->rhs_bcs(1).equation_numbers(2), 0);
}

// add_lhs_bcs adds every record with the full mask, only dof-1 slaves with mask 1;
// the factor form scales every value.
TEST_F(BoundaryConditionsTest, PrescribedValuesIntoAGlobalVector) {
  actualize(1);
  model->supports(1).equation_numbers(1) = 2;  // node 2 dof 2
  model->supports(2).equation_numbers(1) = 1;  // node 1 dof 1
  ZKGlobalVector v;
  v.set_vector(3, 3);
  v.zero();
  model->add_lhs_bcs(v, 0xffffffffu);
  EXPECT_EQ(v(1), 1.0);
  EXPECT_EQ(v(2), 6.0);
  v.zero();
  model->add_lhs_bcs(v, 1u);
  EXPECT_EQ(v(1), 1.0);
  EXPECT_EQ(v(2), 0.0);
  v.zero();
  model->add_lhs_bcs(v, 0.5);
  EXPECT_EQ(v(1), 0.5);
  EXPECT_EQ(v(2), 3.0);
}

TEST_F(BoundaryConditionsTest, NodalLoadsIntoVectors) {
  actualize(1);
  model->global_external_loads.SetSize(3, -1);
  model->add_rhs_bcs(0, 0, 1);
  EXPECT_EQ(model->global_external_loads(3)(1), 4.0);
  model->add_rhs_bcs(0.25, 0, 0, 1);
  EXPECT_EQ(model->global_external_loads(3)(1), 5.0);
  model->rhs_bcs(1).equation_numbers(1) = 2;
  ZKGlobalVector v;
  v.set_vector(2, 2);
  v.zero();
  model->add_rhs_bcs(v, 0, 0, 1, 0, 1);
  model->add_rhs_bcs(v, 0.5, 0, 0, 1);
  EXPECT_EQ(v(2), 6.0);
  // External forces at supported dofs are cleared within the mask.
  model->supports(1).equation_numbers(1) = 0;
  model->nodes(2).dofs.SetSize(2, -1);
  model->nodes(2).dofs(1) = 1;
  model->nodes(2).dofs(2) = -1;  // the slave of record 1
  model->global_external_loads(2).resize_copy(2, 1);
  model->global_external_loads(2)(1) = 7.0;
  model->global_external_loads(2)(2) = 8.0;
  model->clean_glb_reacts_loaded_in_previous_and_not_current_step(1u);
  EXPECT_EQ(model->global_external_loads(2)(2), 8.0);
  model->clean_glb_reacts_loaded_in_previous_and_not_current_step(3u);
  EXPECT_EQ(model->global_external_loads(2)(2), 0.0);
  EXPECT_EQ(model->global_external_loads(2)(1), 7.0);
}

// Node 1 carries dofs 1 and 2 as the first node of element 1, node 2 dof 1 as its
// second and dofs 1, 2 as the first of element 2; ALLOCATE_DOFS adds dof 3 at node 3.
TEST_F(BoundaryConditionsTest, DofsAllocatedByElementsAndForced) {
  const Outcome r = run(
      "ELEMENT TYPE ID 1 TYPE \"ZKTestPlate2_2D\"\nELEMENT GROUP 1 TYPE 1 INCIDENCES NNODES 2 1 1 2 2 2 3\n"
      "ALLOCATE_DOFS NODE ID 3 DOFS_MASK 4\n");
  ASSERT_EQ(r.number, -1) << r.text;
  model->find_nodal_dofs_allocated_by_elements();
  EXPECT_EQ(model->nodes(1).active_dofs, 3u);
  EXPECT_EQ(model->nodes(2).active_dofs, 3u);
  EXPECT_EQ(model->nodes(3).active_dofs, 5u);
  EXPECT_GE(model->nodes(3).coords.rows(), 3);
  if (model->reference_nodes.GetSize() >= 3) EXPECT_GE(model->reference_nodes(3).coords.rows(), 3);
}

TEST_F(BoundaryConditionsTest, MaterialsByClassName) {
  const zk_test::Raised r = zk_test::raised_by([&] { model->create_material_type("ZKNoSuchMaterial"); });
  EXPECT_EQ(r.number, 506);
  EXPECT_NE(r.text.find("ZKNoSuchMaterial"), std::string::npos);
  EXPECT_EQ(zk_test::raised_by([&] { model->create_material_type("ZKLoadStep"); }).number, 506);
}

TEST_F(BoundaryConditionsTest, CoordinateIncrementsAtTheirEquations) {
  model->reference_nodes = model->nodes;
  model->nodes(2).coords(1) = 1.25;  // reference 1
  EXPECT_DOUBLE_EQ(model->get_delta_coord(2, 1), 0.25);
  EXPECT_DOUBLE_EQ(model->get_delta_coord(3, 2), 0.0);
}

}  // namespace
