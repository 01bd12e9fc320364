// The shared equation numbering on plain records: slaves numbered from the top, masters
// that are slaves substituted, fixed masters folded into the constant, mutual and
// conflicting constraints reported; and the base matrix's refusals.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

struct Nodes : ZKDofNumbers {
  std::vector<std::vector<int>> g;  // g[node-1][dof-1]
  explicit Nodes(int n) : g(static_cast<size_t>(n), std::vector<int>(1, 0)) {}
  int number_of_nodes() const override { return static_cast<int>(g.size()); }
  int number_of_dofs(int node) const override { return static_cast<int>(g[node - 1].size()); }
  uint32_t active_dofs(int) const override { return 1u; }
  int& global_number(int node, int dof) override { return g[node - 1][dof - 1]; }
};

ZKLhsBCRecord record(int slave, std::vector<ZKLhsBCMaster> masters, double b) {
  ZKLhsBCRecord r;
  r.slaves.push_back({slave, 1, 0});
  r.masters = std::move(masters);
  r.rhs = b;
  return r;
}

class NumberingTest : public ::testing::Test {
 protected:
  std::ostringstream out, err, msg;
  std::ostream *saved_out = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  int saved_use = 0;
  std::vector<std::pair<int, int>> fixed_dependences;  // (slave node, term)
  ZKSkyLineMatrix matrix;

  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    saved_use = ZKZeltoStreams::use_out2;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::use_out2 = 0;
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  void TearDown() override {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::use_out2 = saved_use;
  }
  // Without elimination (SOLVE_LHS_BCS_OFF), as the records stand.
  ZKNumberingResult number(ZKLhsBCList& records, Nodes& nodes) {
    ZKNumberingSettings s;
    s.elimination.solve_word = 0;
    s.add_fixed_dependence = [this](const ZKLhsBCRecord& r, int t) {
      fixed_dependences.push_back({r.slaves[0].node, t});
    };
    return number_global_dofs(records, nodes, {}, matrix, s);
  }
  std::string messages() const { return err.str() + msg.str(); }
};

}  // namespace

// u1 = 0.5 u2 + 1 and u2 = 2 u3 + 4 over nodes 1..4: the slaves take 4 (node 2, the
// last record first) and 3 (node 1); node 1's master u2 is replaced by u2's masters:
// u1 = 0.5 (2 u3 + 4) + 1 = u3 + 3. Nodes 3 and 4 are equations 1 and 2.
TEST_F(NumberingTest, ChainedMasterIsSubstituted) {
  Nodes nodes(4);
  ZKLhsBCList records = {record(1, {{2, 1, 0.5}}, 1.0), record(2, {{3, 1, 2.0}}, 4.0)};
  const ZKNumberingResult r = number(records, nodes);
  EXPECT_EQ(r.number_of_dofs, 2);
  EXPECT_EQ(r.total_number_of_dofs, 4);
  EXPECT_EQ(nodes.g, (std::vector<std::vector<int>>{{-1}, {-2}, {1}, {2}}));
  EXPECT_EQ(records[0].slaves[0].global_dof, 3);
  EXPECT_EQ(records[1].slaves[0].global_dof, 4);
  ASSERT_EQ(records[0].masters.size(), 1u);
  EXPECT_EQ(records[0].masters[0].node, 3);
  EXPECT_DOUBLE_EQ(records[0].masters[0].coeff, 1.0);
  EXPECT_DOUBLE_EQ(records[0].rhs, 3.0);
  EXPECT_EQ(messages(), "");
}

// The support u2 = 0.5 comes first but goes to the end without elimination; the tie
// u1 = 3 u2 then loses its fixed master: constant 3 * 0.5 = 1.5, the dependence is
// recorded, no master is left. Only node 3 is an equation.
TEST_F(NumberingTest, FixedMasterGoesIntoTheConstant) {
  Nodes nodes(3);
  ZKLhsBCList records = {record(2, {}, 0.5), record(1, {{2, 1, 3.0}}, 0.0)};
  const ZKNumberingResult r = number(records, nodes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].slaves[0].node, 1);  // the tie moved to the front
  EXPECT_TRUE(records[0].masters.empty());
  EXPECT_DOUBLE_EQ(records[0].rhs, 1.5);
  EXPECT_EQ(fixed_dependences, (std::vector<std::pair<int, int>>{{1, 1}}));
  EXPECT_EQ(r.number_of_dofs, 1);
  EXPECT_EQ(nodes.g[2][0], 1);
}

// u1 = u2 and u2 = u1: the later record is visited first and gives its slave back (714);
// the slave number of the other moves up to the top (3) and u2 becomes equation 1.
TEST_F(NumberingTest, MutualConstraintGives714Once) {
  Nodes nodes(3);
  ZKLhsBCList records = {record(1, {{2, 1, 1.0}}, 0.0), record(2, {{1, 1, 1.0}}, 0.0)};
  const ZKNumberingResult r = number(records, nodes);
  EXPECT_EQ(r.number_of_dofs, 2);
  EXPECT_EQ(records[1].slaves[0].global_dof, 0);
  EXPECT_EQ(records[0].slaves[0].global_dof, 3);
  EXPECT_EQ(nodes.g, (std::vector<std::vector<int>>{{-1}, {1}, {2}}));
  const std::string m = messages();
  size_t count = 0;
  for (size_t p = m.find("recursive manner  (kind 1)"); p != std::string::npos;
       p = m.find("recursive manner  (kind 1)", p + 1))
    ++count;
  EXPECT_EQ(count, 1u) << m;
}

// u1 = u2 and u1 = u3 with u2 and u3 fixed: the second claim on u1 cannot turn around
// (802) and its record is ignored (slave number 0); the other drops its fixed master.
TEST_F(NumberingTest, SlaveTakenTwiceGives802) {
  Nodes nodes(3);
  ZKLhsBCList records = {record(1, {{2, 1, 1.0}}, 0.0), record(1, {{3, 1, 1.0}}, 0.0), record(2, {}, 0.0),
                         record(3, {}, 0.0)};
  const ZKNumberingResult r = number(records, nodes);
  EXPECT_EQ(r.number_of_dofs, 0);
  EXPECT_EQ(records[0].slaves[0].global_dof, 0);
  EXPECT_EQ(nodes.g[0][0], -2);
  EXPECT_TRUE(records[1].masters.empty());
  EXPECT_NE(messages().find("Warning: Attempt to constrain node 1 dof: 1 that has been already fixed"),
            std::string::npos)
      << messages();
}

// A record with two slaves is split in its place; one without slaves goes.
TEST_F(NumberingTest, RecordsAreSplitPerSlave) {
  Nodes nodes(3);
  ZKLhsBCRecord both = record(1, {{3, 1, 0.5}}, 2.0);
  both.slaves.push_back({2, 1, 0});
  ZKLhsBCRecord none;
  ZKLhsBCList records = {none, both};
  const ZKNumberingResult r = number(records, nodes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].slaves[0].node, 1);
  EXPECT_EQ(records[1].slaves[0].node, 2);
  for (const ZKLhsBCRecord& x : records) {
    ASSERT_EQ(x.masters.size(), 1u);
    EXPECT_DOUBLE_EQ(x.rhs, 2.0);
  }
  EXPECT_EQ(r.number_of_dofs, 1);
}

// Every operation a storage must provide refuses in the base with 303 "0".
TEST(GlobalMatrixBase, StorageOperationsRefuse) {
  ZKGlobalMatrix base;
  ZKGlobalVector v;
  int hint = 0;
  double out = 0.0;
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"set_matrix_symmetry", [&] { base.set_matrix_symmetry(1); }},
      {"set_matrix", [&] { base.set_matrix(1, 0, 1, 0); }},
      {"value_ptr", [&] { base.value_ptr(1, 1, hint); }},
      {"value", [&] { base.value(1, 1, hint); }},
      {"index", [&] { base(1); }},
      {"location", [&] { base(1, 0); }},
      {"entry", [&] { base(1, 1, hint); }},
      {"set_up_global_dofs_mapping", [&] { base.set_up_global_dofs_mapping(); }},
      {"zero", [&] { base.zero(); }},
      {"unify_matrix", [&] { base.unify_matrix(); }},
      {"triangulize", [&] { base.triangulize(); }},
      {"back_substitute", [&] { base.back_substitute(v, out, 0, 0, 0); }},
  };
  for (const auto& [name, call] : calls) {
    try {
      call();
      ADD_FAILURE() << name << " must refuse";
    } catch (ZKException* e) {
      EXPECT_EQ(e->get_exception_id(), 303) << name;
      EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("Assertion error in expression: 0"),
                std::string::npos)
          << name;
      e->Delete();
    }
  }
}
