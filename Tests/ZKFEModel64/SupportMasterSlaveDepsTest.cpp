// Master/slave dependency entries: records entered under their masters, the set's
// order, archive and stream output.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"

namespace {

// Enters hand-made records into a dependency set and looks the results up by master node and dof.
// A record is spread over the entries of its masters, and each entry collects slaves with their
// coefficients in the order they were entered, across records. Entering is additive, so the same
// record entered again gives its slaves again. Plain records and model records have to lead to
// equal sets, and an archived set has to come back with its entries.
class MasterSlaveDepsTest : public BCRecordTest {
 protected:
  int a = 0, b = 0, c = 0, d = 0;
  void SetUp() override {
    BCRecordTest::SetUp();
    a = add_node(1, 0x7);
    b = add_node(2, 0x7);
    c = add_node(3, 0x7);
    d = add_node(4, 0x7);
  }
  // A record slave = coeff * master with the slave numbered (equation) or not (0).
  ZKLhsBC record(int slave, int slave_dof, int equation, std::vector<std::pair<int, double>> masters) {
    ZKLhsBC bc;
    bc.add_slave(slave, slave_dof);
    // The slave must be added first, since this fills its first equation number. With 0 the slave
    // counts as unnumbered and the assembly passes over it.
    bc.equation_numbers(1) = equation;
    // Masters are entered at dof 1 throughout, so the look-ups for these records use dof 1
    // whatever the slave's dof is.
    for (auto [node, coeff] : masters) bc.add_master(node, 1, coeff);
    return bc;
  }
  // The probe sets only master node and dof, which is enough because the set finds entries by
  // these two and ignores slaves and coefficients. The result points into the set, or is null when
  // the master has no entry.
  static const ZKMasterSlaveDeps* entry(ZKMasterSlaveDepsSet& set, int node, int dof) {
    ZKMasterSlaveDeps key;
    key.master_node_id = node;
    key.master_dof_id = dof;
    auto it = set.wrapped.find(key);
    return it == set.wrapped.end() ? nullptr : &*it;
  }
};

TEST_F(MasterSlaveDepsTest, RecordsSharingAMasterShareOneEntryInRecordOrder) {
  ZKMasterSlaveDepsSet set;
  ZKMasterSlaveDeps scratch;
  const ZKLhsBC first = record(a, 2, 10, {{c, 0.5}});
  const ZKLhsBC second = record(b, 3, 11, {{d, 2.0}, {c, 0.25}});
  scratch.add_master_slave_dependence(first, 1, &set);
  // The second record has two masters, so its slave (b, 3) goes under d with 2.0 and under c with
  // 0.25. The three master terms of both records end in two entries, c holding two slaves and d
  // one.
  scratch.assemble_eliminated_dofs_dependence_list(&set, &second);
  ASSERT_EQ(set.wrapped.size(), 2u);
  const ZKMasterSlaveDeps* at_c = entry(set, c, 1);
  ASSERT_NE(at_c, nullptr);
  ASSERT_EQ(at_c->number_of_slaves(), 2);
  EXPECT_EQ(at_c->slave_nodes(1), a);
  EXPECT_EQ(at_c->slave_dofs(1), 2);
  EXPECT_EQ(at_c->coeffs(1), 0.5);
  EXPECT_EQ(at_c->slave_nodes(2), b);
  EXPECT_EQ(at_c->slave_dofs(2), 3);
  EXPECT_EQ(at_c->coeffs(2), 0.25);
  const ZKMasterSlaveDeps* at_d = entry(set, d, 1);
  ASSERT_NE(at_d, nullptr);
  EXPECT_EQ(at_d->number_of_slaves(), 1);
  EXPECT_EQ(at_d->coeffs(1), 2.0);
  // Ascending by node: c before d.
  EXPECT_EQ(set.wrapped.begin()->master_node_id, c);
}

// A plain record enters what the model record made of it enters: a tie of three
// slaves (the second unnumbered) on two masters, then a record sharing one of them.
TEST_F(MasterSlaveDepsTest, PlainRecordsEnterWhatTheirModelRecordsEnter) {
  ZKLhsBCRecord tie;
  // Slaves are given as node, dof and equation number, masters as node, dof and coefficient. The 0
  // in the middle makes sure that a skipped slave does not end the loop or shift the ones after
  // it.
  tie.slaves = {{a, 1, 7}, {a, 2, 0}, {b, 3, 9}};
  tie.masters = {{c, 1, 0.5}, {d, 2, -1.5}};
  ZKLhsBCRecord next;
  next.slaves = {{b, 1, 12}};
  next.masters = {{d, 2, 4.0}};
  ZKMasterSlaveDepsSet from_plain, from_model;
  // Each record takes both ways, directly and through its conversion to a model record, in the
  // same order, because the order decides the positions of the slaves in an entry.
  for (const ZKLhsBCRecord* p : {&tie, &next}) {
    ZKMasterSlaveDeps().assemble_eliminated_dofs_dependence_list(&from_plain, *p);
    ZKLhsBC r;
    zk_add_plain_lhs_bc(*p, r);
    ZKMasterSlaveDeps().assemble_eliminated_dofs_dependence_list(&from_model, &r);
  }
  // Enters the second record once more on both sides: a slave already present is appended again,
  // not merged or replaced.
  ZKMasterSlaveDeps().add_master_slave_dependence(next, 1, &from_plain);
  ZKLhsBC r;
  zk_add_plain_lhs_bc(next, r);
  ZKMasterSlaveDeps().add_master_slave_dependence(r, 1, &from_model);
  ASSERT_EQ(from_plain.wrapped.size(), 2u);
  ASSERT_EQ(from_model.wrapped.size(), 2u);
  // The loop watches only the end of the plain set, so the sizes must have been found equal before
  // it; otherwise the second iterator could run past its end.
  for (auto p = from_plain.wrapped.begin(), m = from_model.wrapped.begin(); p != from_plain.wrapped.end(); ++p, ++m) {
    EXPECT_EQ(p->master_node_id, m->master_node_id);
    EXPECT_EQ(p->master_dof_id, m->master_dof_id);
    ASSERT_EQ(p->number_of_slaves(), m->number_of_slaves());
    for (int i = 1; i <= p->number_of_slaves(); ++i) {
      EXPECT_EQ(p->slave_nodes(i), m->slave_nodes(i));
      EXPECT_EQ(p->slave_dofs(i), m->slave_dofs(i));
      EXPECT_EQ(p->coeffs(i), m->coeffs(i));
    }
  }
  // d takes the tie's two numbered slaves, then the next record's slave twice.
  const ZKMasterSlaveDeps* at_d = entry(from_plain, d, 2);
  ASSERT_NE(at_d, nullptr);
  ASSERT_EQ(at_d->number_of_slaves(), 4);
  EXPECT_EQ(at_d->slave_dofs(2), 3);
  // The entry reads (a, 1) and (b, 3) with -1.5, then (b, 1) twice with 4.0.
  EXPECT_EQ(at_d->coeffs(4), 4.0);
}

TEST_F(MasterSlaveDepsTest, UnnumberedSlavesAddNothing) {
  ZKMasterSlaveDepsSet set;
  ZKMasterSlaveDeps scratch;
  const ZKLhsBC rejected = record(a, 1, 0, {{c, 1.0}});
  scratch.assemble_eliminated_dofs_dependence_list(&set, &rejected);
  // The set itself must be empty: an entry for the master without slaves would be wrong too.
  EXPECT_TRUE(set.wrapped.empty());
}

TEST_F(MasterSlaveDepsTest, SetArchivesAndEntriesPrint) {
  ZKMasterSlaveDepsSet set;
  ZKMasterSlaveDeps scratch;
  const ZKLhsBC bc = record(a, 2, 10, {{c, 0.5}, {b, -1.0}});
  scratch.assemble_eliminated_dofs_dependence_list(&set, &bc);
  const zk_test::Bytes bytes = zk_test::store(set);
  ZKMasterSlaveDepsSet loaded;
  zk_test::load(bytes, loaded);
  ASSERT_EQ(loaded.wrapped.size(), 2u);
  const ZKMasterSlaveDeps* at_b = entry(loaded, b, 1);
  ASSERT_NE(at_b, nullptr);
  EXPECT_EQ(at_b->slave_nodes(1), a);
  EXPECT_EQ(at_b->coeffs(1), -1.0);

  std::ostringstream os;
  os << *at_b;
  // The blanks before the slave node are literal and fit a one-digit node number, which the four
  // nodes of SetUp provide.
  EXPECT_EQ(os.str(), "\nZKMasterSlaveDeps master_node_id: " + std::to_string(b) +
                          ", master_dof_id: 1\n slave global dofs\n   id  node   dof      coeff\n    1     " +
                          std::to_string(a) + "     2         -1");
}

}  // namespace
