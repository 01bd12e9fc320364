// The model's dependency set, the slave dofs reported at their masters, the slave
// contributions to a master's compact forces and the compact-reaction dof maps.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKGlobalMatrix/ZKCompactReactsDofs.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKRaised.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

namespace {

class DependenceListTest : public BCRecordTest {
 protected:
  int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    n1 = add_node(1, 0x7);
    n2 = add_node(2, 0x7);
    n3 = add_node(3, 0x7);
    n4 = add_node(4, 0x3);  // no dof 3
    model->global_forces.SetSize(4, -1);
    model->global_external_loads.SetSize(4, -1);
    for (int i = 1; i <= 4; ++i) {
      model->global_forces(i).resize_copy(3);
      model->global_external_loads(i).resize_copy(3);
      for (int d = 1; d <= 3; ++d) {
        model->global_forces(i)(d) = 0.0;
        model->global_external_loads(i)(d) = 0.0;
      }
    }
  }
  // slave (node, dof) = sum coeff * master (node, dof); equation 0 marks a rejected slave.
  ZKLhsBC& add_record(int slave, int dof, int equation, std::vector<std::tuple<int, int, double>> masters) {
    ZKLhsBC& bc = model->supports.GetAtAdd();
    bc.add_slave(slave, dof);
    bc.equation_numbers(1) = equation;
    for (auto [node, d, c] : masters) bc.add_master(node, d, c);
    return bc;
  }
  static const ZKMasterSlaveDeps* entry(ZKMasterSlaveDepsSet* set, int node, int dof) {
    ZKMasterSlaveDeps key;
    key.master_node_id = node;
    key.master_dof_id = dof;
    auto it = set->wrapped.find(key);
    return it == set->wrapped.end() ? nullptr : &*it;
  }
  ZKMasterSlaveDepsSet* named_set(const char* name) {
    ZKMasterSlaveDepsSet* set = nullptr;
    int at = 0;
    allocate_object_ptr(model->constraint_heap, name, at, set, -1);
    return set;
  }
  ZKMasterSlaveDepsSet* build(ZKFixedComplexSlavesMap*& map) {
    map = nullptr;
    return ZKMasterSlaveDeps().assemble_dependence_list(model->supports, model->global_data_heap,
                                                        model->constraint_heap, map);
  }
  static bool holds(ZKFixedComplexSlavesMap* map, int node, int dof) {
    AB_UM<int, int> key;
    key.Add(node);
    key.Add(dof);
    return map != nullptr && map->get_id(key) > 0;
  }
};

TEST_F(DependenceListTest, NoRecordsGiveNoSetAndNoMap) {
  ZKFixedComplexSlavesMap* map = reinterpret_cast<ZKFixedComplexSlavesMap*>(&map);
  EXPECT_EQ(ZKMasterSlaveDeps().assemble_dependence_list(model->supports, model->global_data_heap,
                                                         model->constraint_heap, map),
            nullptr);
  EXPECT_EQ(map, nullptr);
}

// Records 2 = 0.5 * 1 and 3 = 0.25 * 1 share the master (1, 1); a rejected slave adds
// nothing; the fixed entry of master (1, 1) leaves the record entry as it is but its
// slave dof (4, 2) is still reported at its master, as is the eliminated (4, 1).
TEST_F(DependenceListTest, SetFromRecordsWithFixedAndEliminatedDependencies) {
  add_record(n2, 1, 5, {{n1, 1, 0.5}});
  add_record(n3, 1, 6, {{n1, 1, 0.25}});
  add_record(n3, 2, 0, {{n2, 2, 1.0}});
  ZKMasterSlaveDeps fixed_entry;
  fixed_entry.master_node_id = n1;
  fixed_entry.master_dof_id = 1;
  fixed_entry.slave_nodes.Add(n4);
  fixed_entry.slave_dofs.Add(2);
  fixed_entry.coeffs.Add(3.0);
  named_set("FIXED_MASTER_SLAVE_DEPS")->wrapped.insert(fixed_entry);
  ZKMasterSlaveDeps elim_entry = fixed_entry;
  elim_entry.master_node_id = n2;
  elim_entry.master_dof_id = 3;
  elim_entry.slave_dofs(1) = 1;
  named_set("ELIM_MASTER_SLAVE_DEPS")->wrapped.insert(elim_entry);

  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDepsSet* set = build(map);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->wrapped.size(), 2u);
  const ZKMasterSlaveDeps* at1 = entry(set, n1, 1);
  ASSERT_NE(at1, nullptr);
  ASSERT_EQ(at1->number_of_slaves(), 2);
  EXPECT_EQ(at1->slave_nodes(1), n2);
  EXPECT_EQ(at1->coeffs(1), 0.5);
  EXPECT_EQ(at1->slave_nodes(2), n3);
  EXPECT_EQ(at1->coeffs(2), 0.25);
  EXPECT_EQ(entry(set, n2, 2), nullptr);
  ASSERT_NE(entry(set, n2, 3), nullptr);
  EXPECT_EQ(entry(set, n2, 3)->slave_nodes(1), n4);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetSize(), 2);
  EXPECT_TRUE(holds(map, n4, 2));
  EXPECT_TRUE(holds(map, n4, 1));
  EXPECT_FALSE(holds(map, n2, 1));

  // The same state: the same set, not rebuilt, and the map found again.
  add_record(n3, 3, 7, {{n2, 2, 1.0}});
  ZKFixedComplexSlavesMap* again = nullptr;
  EXPECT_EQ(build(again), set);
  EXPECT_EQ(again, map);
  EXPECT_EQ(entry(set, n2, 2), nullptr);
  // A new state (one more node): rebuilt from the records as they are now.
  add_node(5, 0x7);
  EXPECT_EQ(build(again), set);
  ASSERT_NE(entry(set, n2, 2), nullptr);
  EXPECT_EQ(entry(set, n2, 2)->slave_nodes(1), n3);
}

// Slave 2 = 0.5 * master 1, slave 3 = 2 * slave 2 (a chain, dof 1 throughout), slave 4
// dof 3 is not active. F_int(2) = 10, F_ext(2) = 4, F_int(3) = 1, F_ext(3) = 7; extra
// right-hand side E(2, 1) = 3.
// Reactions at (1, 1): 0.5 (10 - 4 + 3) + 0.5 * 2 (1 - 7) = 4.5 - 6 = -1.5, onto 0.25.
TEST_F(DependenceListTest, SlaveContributionsFollowChainsIntoTheDofAskedFor) {
  add_record(n2, 1, 5, {{n1, 1, 0.5}});
  add_record(n3, 1, 6, {{n2, 1, 2.0}});
  add_record(n4, 3, 7, {{n1, 1, 100.0}});
  model->global_forces(n2)(1) = 10.0;
  model->global_external_loads(n2)(1) = 4.0;
  model->global_forces(n3)(1) = 1.0;
  model->global_external_loads(n3)(1) = 7.0;
  ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&> extra;
  ZKExtraRhsBC e(n2, 1, 3.0);
  extra.allocate_id(e);
  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDepsSet* set = build(map);
  ASSERT_NE(set, nullptr);
  struct Case {
    int kind;
    double expected;
  };
  // kind 2: 0.5 (4 - 10) + (7 - 1) = 3; kind 3: 0.5 * 10 + 1 = 6;
  // kind 4: 0.5 (4 - 3) + 7 = 7.5.
  for (const Case& c : {Case{1, -1.5}, Case{2, 3.0}, Case{3, 6.0}, Case{4, 7.5}}) {
    SCOPED_TRACE(c.kind);
    RCV values(1);
    values(1) = 0.25;
    int depth = 0;
    ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n1, 1, c.kind, values, depth, 1.0, &extra);
    ASSERT_EQ(values.rows(), 1);
    EXPECT_NEAR(values(1), 0.25 + c.expected, 1e-14);
    EXPECT_EQ(depth, 2);
  }
  // The vector grows to the dof's row, keeping its values.
  RCV values(1);
  values(1) = 9.0;
  int depth = 0;
  ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n2, 1, 3, values, depth, 1.0);
  ASSERT_EQ(values.rows(), 1);
  EXPECT_DOUBLE_EQ(values(1), 9.0 + 2.0 * 1.0);
  // An unknown kind fails as soon as a contribution is made.
  depth = 0;
  zk_test::Raised r =
      zk_test::raised_by([&] { ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n1, 1, 5, values, depth, 1.0); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("file: Sources/ZKSupport/add_slaves_contrib,"), std::string::npos) << r.text;
  // A key without entry or no set adds nothing.
  RCV none(3);
  none(1) = none(2) = none(3) = 0.0;
  depth = 0;
  ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n3, 3, 1, none, depth, 1.0);
  ZKMasterSlaveDeps().add_slaves_contrib(model.get(), nullptr, n1, 1, 1, none, depth, 1.0);
  EXPECT_EQ(none(3), 0.0);
  EXPECT_EQ(depth, 0);
}

// A cycle 1 -> 2 -> 1 (coefficients 1) ends by the depth counter: the direct slave
// still contributes after the limit stops the chain. F_int(1) = F_int(2) = 1, kind 3:
// more than 10 and at most 12 contributions of 1.
TEST_F(DependenceListTest, CyclesEndByTheDepthCounter) {
  add_record(n2, 1, 5, {{n1, 1, 1.0}});
  add_record(n1, 1, 6, {{n2, 1, 1.0}});
  model->global_forces(n1)(1) = 1.0;
  model->global_forces(n2)(1) = 1.0;
  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDepsSet* set = build(map);
  RCV values(1);
  values(1) = 0.0;
  int depth = 0;
  ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n1, 1, 3, values, depth, 1.0);
  EXPECT_EQ(depth, 11);
  EXPECT_DOUBLE_EQ(values(1), 11.0);
  // A call that finds the counter above 10 does nothing.
  ZKMasterSlaveDeps().add_slaves_contrib(model.get(), set, n1, 1, 3, values, depth, 1.0);
  EXPECT_DOUBLE_EQ(values(1), 11.0);
}

// Reaction outputs of the records: required dofs in the request map, suppressed ones in
// the suppress map, the default nowhere; the look-ups find the maps by name.
TEST_F(DependenceListTest, CompactReactionDofMaps) {
  add_record(n1, 1, 5, {}).reaction_output = ZKLhsBC::OUTPUT_REACT_REQUIRED;
  add_record(n1, 3, 6, {}).reaction_output = ZKLhsBC::OUTPUT_REACT_REQUIRED;
  add_record(n2, 2, 7, {}).reaction_output = ZKLhsBC::OUTPUT_REACT_SUPPRESSED;
  add_record(n3, 1, 8, {{n1, 2, 1.0}});
  ZKDofsBitMap* request = nullptr;
  ZKDofsBitMap* suppress = nullptr;
  EXPECT_EQ(output_comp_react_dof_is_requested(n1, 1, request), 0);  // no map yet
  EXPECT_EQ(request, nullptr);
  register_output_comp_reacts_dofs_map();
  EXPECT_EQ(output_comp_react_dof_is_requested(n1, 1, request), 1);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(output_comp_react_dof_is_requested(n1, 3, request), 1);
  EXPECT_EQ(output_comp_react_dof_is_requested(n1, 2, request), 0);
  EXPECT_EQ(output_comp_react_dof_is_requested(n2, 2, request), 0);
  EXPECT_EQ(output_comp_react_dof_is_suppressed(n2, 2, suppress), 1);
  EXPECT_EQ(output_comp_react_dof_is_suppressed(n3, 1, suppress), 0);
  // One more through the single form, with the maps already known.
  register_output_comp_react_dof(n4, 2, ZKLhsBC::OUTPUT_REACT_SUPPRESSED, model.get(), request, suppress);
  register_output_comp_react_dof(n4, 1, 7, model.get(), request, suppress);
  EXPECT_EQ(output_comp_react_dof_is_suppressed(n4, 2, suppress), 1);
  EXPECT_EQ(output_comp_react_dof_is_suppressed(n4, 1, suppress), 0);
  EXPECT_EQ(output_comp_react_dof_is_requested(n4, 1, request), 0);

  ZKDofsBitMap* slaves = nullptr;
  ZKDofsBitMap* masters = nullptr;
  map_master_and_slave_dofs(slaves, masters);
  ASSERT_NE(slaves, nullptr);
  EXPECT_EQ(output_comp_react_dof_is_set(n1, 1, slaves), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(n3, 1, slaves), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(n1, 2, masters), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(n1, 1, masters), 0);
}

}  // namespace
