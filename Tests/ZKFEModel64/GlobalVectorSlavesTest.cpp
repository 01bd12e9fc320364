// The constraint passes of a global vector on a slave tied to two masters, and the
// same passes on the terms found once for a numbering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector_slaves.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKLhsBC/ZKLhsBC.h"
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
    const std::string text = e->get_full_exception_msg().GetString();
    EXPECT_NE(text.find("file: Sources/ZKGlobalMatrix/update_slave_dofs,"), std::string::npos) << text;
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

namespace {

bool same_bits(const ZKGlobalVector& a, const ZKGlobalVector& b) {
  if (a.get_total_number_of_dofs() != b.get_total_number_of_dofs()) return false;
  for (int g = 1; g <= a.get_total_number_of_dofs(); ++g) {
    const double x = a(g), y = b(g);
    if (std::memcmp(&x, &y, sizeof x) != 0) return false;
  }
  return true;
}

// Entries that round differently in every sum, so that another order of the additions shows.
void fill_irregular(ZKGlobalVector& v) {
  for (int g = 1; g <= v.get_total_number_of_dofs(); ++g) v(g) = std::sqrt(2.0 + g) * (g % 2 == 0 ? -1e3 : 1.0) / 3.0;
}

struct TermsCase {
  const char* name;
  std::vector<std::vector<int>> numbers;  // per node and dof
  ZKLhsBCList records;
  int free_dofs, total_dofs;
};

std::vector<TermsCase> terms_cases() {
  std::vector<TermsCase> cases;
  {
    // A floor tie: three slaves (the first unnumbered) on two masters, then a record on
    // three masters, one of them the tie's, and a fixed support.
    TermsCase c{"floor tie, a record sharing a master, a fixed support", {{1, 2}, {3}, {-1, -1, -1}, {-2}, {-3}}, {}, 3, 7};
    ZKLhsBCRecord tie;
    tie.slaves = {{3, 1, 0}, {3, 2, 4}, {3, 3, 5}};
    tie.masters = {{1, 2, 0.7}, {2, 1, -1.3}};
    ZKLhsBCRecord next;
    next.slaves = {{4, 1, 6}};
    next.masters = {{1, 2, 0.37}, {1, 1, 1.9}, {2, 1, -0.21}};
    ZKLhsBCRecord fixed;
    fixed.slaves = {{5, 1, 7}};
    c.records = {tie, next, fixed};
    cases.push_back(c);
  }
  {
    // A master without a number, and a record whose slaves have none.
    TermsCase c{"unnumbered master and unnumbered record", {{1}, {0}, {-1}, {-2}}, {}, 1, 3};
    ZKLhsBCRecord a;
    a.slaves = {{3, 1, 2}};
    a.masters = {{1, 1, 0.3}, {2, 1, 5.0}};
    ZKLhsBCRecord b;
    b.slaves = {{4, 1, 0}};
    b.masters = {{1, 1, 4.0}};
    c.records = {a, b};
    cases.push_back(c);
  }
  {
    // Several records folding into the same master in turn, one slave after another.
    TermsCase c{"records folding into one master", {{1}, {-1}, {-2}, {-3}}, {}, 1, 4};
    for (int k = 0; k < 3; ++k) {
      ZKLhsBCRecord r;
      r.slaves = {{2 + k, 1, 2 + k}};
      r.masters = {{1, 1, 0.1 * (k + 1)}};
      c.records.push_back(r);
    }
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

// On every case both passes on the terms give the bits of the passes on the records.
TEST(SlaveTerms, PassesGiveTheBitsOfThePassesOnTheRecords) {
  for (const TermsCase& c : terms_cases()) {
    Nodes nodes;
    nodes.g = c.numbers;
    ZKSlaveTerms terms;
    ASSERT_TRUE(terms.collect(ZKLhsBCListView(c.records), nodes)) << c.name;
    for (int pass = 0; pass < 2; ++pass) {
      ZKGlobalVector on_records, on_terms;
      on_records.set_vector(c.free_dofs, c.total_dofs);
      fill_irregular(on_records);
      on_terms = on_records;
      if (pass == 0) {
        compact_vector(on_records, c.records, nodes);
        terms.compact(on_terms);
      } else {
        update_slave_dofs(on_records, c.records, nodes);
        terms.update(on_terms);
      }
      EXPECT_TRUE(same_bits(on_records, on_terms)) << c.name << (pass == 0 ? ", compact" : ", update");
    }
  }
}

// A numbered record with a master that is a slave leaves the passes to the records,
// which raise where they meet it; unnumbered, the record takes no part.
TEST_F(TwoMasters, TermsAreNotCollectedOverAMasterThatIsASlave) {
  nodes.g[1][0] = -1;
  ZKSlaveTerms terms;
  EXPECT_FALSE(terms.collect(ZKLhsBCListView(bcs), nodes));
  bcs[0].slaves[0].global_dof = 0;
  EXPECT_TRUE(terms.collect(ZKLhsBCListView(bcs), nodes));
}

namespace {

// Nodes 3, 7, 9 of a model with equations 1 .. 3 at their first dofs and node 12 the
// slave (equation 4) of 0.5 u(7) - 2 u(9).
class SlaveTermsScopeTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    ProcessInputTest::SetUp();
    ASSERT_EQ(run("TASK DIMENSION 2\nJOINT COORDINATES 3 0 0  7 1 0  9 2 0  12 3 0\n").number, -1);
    FE_Model_Ptr.set(model.get());
    int g = 1;
    for (int ref : {3, 7, 9, 12}) {
      ZKNode& n = model->nodes(node(ref));
      n.dofs.SetSize(1, -1);
      n.dofs(1) = ref == 12 ? -1 : g++;
    }
    ZKLhsBC r;
    r.add_slave(node(12), 1);
    r.equation_numbers(r.equation_numbers.GetSize()) = 4;
    r.add_master(node(7), 1, 0.5);
    r.add_master(node(9), 1, -2.0);
    model->supports.AddC(r);
    v.set_vector(3, 4);
  }
  int node(int ref) { return model->nodes_smart_ids_map.get_id(ref); }
  // Both members on a vector of irregular entries.
  ZKGlobalVector passes(const std::function<void(ZKGlobalVector&)>& member) {
    ZKGlobalVector w = v;
    fill_irregular(w);
    member(w);
    return w;
  }
  ZKGlobalVector v;
};

}  // namespace

// Within a scope of the current model the members take the terms, with the bits of
// the passes on the records; a scope of another model or none leaves them the records.
TEST_F(SlaveTermsScopeTest, MembersInAScopeGiveTheBitsOfTheRecordPasses) {
  auto compact = [](ZKGlobalVector& w) { w.compact_vector(); };
  auto update = [](ZKGlobalVector& w) { w.update_slave_dofs(); };
  const ZKGlobalVector compacted = passes(compact), updated = passes(update);
  EXPECT_DOUBLE_EQ(updated(4), 0.5 * updated(2) - 2.0 * updated(3));
  EXPECT_EQ(ZKSlaveTermsScope::terms_of(model.get()), nullptr);
  {
    const ZKSlaveTermsScope scope(*model);
    ASSERT_NE(ZKSlaveTermsScope::terms_of(model.get()), nullptr);
    EXPECT_TRUE(same_bits(passes(compact), compacted));
    EXPECT_TRUE(same_bits(passes(update), updated));
    {
      ZKFEModel other;
      const ZKSlaveTermsScope inner(other);
      EXPECT_EQ(ZKSlaveTermsScope::terms_of(model.get()), nullptr);
    }
    EXPECT_NE(ZKSlaveTermsScope::terms_of(model.get()), nullptr);
  }
  EXPECT_EQ(ZKSlaveTermsScope::terms_of(model.get()), nullptr);
}
