// Constraint elimination: contradictory, redundant and chained constraints, the master
// limit, the report lists and statistics, and the turn-around of a single constraint.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

struct Streams {
  std::ostringstream out, err, msg;
  std::ostream* saved_out = ZKZeltoStreams::zkout1_ptr;
  std::ostream* saved_err = ZKZeltoStreams::zkerr_ptr;
  std::ostream* saved_msg = ZKZeltoStreams::zkmsg_ptr;
  int saved_use = ZKZeltoStreams::use_out2;
  Streams() {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::use_out2 = 0;
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  ~Streams() {
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::use_out2 = saved_use;
  }
};

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

ZKLhsBCRecord fix(int node, int dof, double value) {
  ZKLhsBCRecord r;
  r.slaves.push_back({node, dof, 0});
  r.rhs = value;
  return r;
}

ZKLhsBCRecord tie(int node, int dof, std::vector<ZKLhsBCMaster> masters, double b = 0.0) {
  ZKLhsBCRecord r;
  r.slaves.push_back({node, dof, 0});
  r.masters = std::move(masters);
  r.rhs = b;
  return r;
}

// Nodes with plain arrays of global numbers.
struct Nodes : ZKDofNumbers {
  std::vector<std::vector<int>> g;  // g[node-1][dof-1]
  int number_of_nodes() const override { return static_cast<int>(g.size()); }
  int number_of_dofs(int node) const override { return static_cast<int>(g[node - 1].size()); }
  uint32_t active_dofs(int node) const override { return (1u << g[node - 1].size()) - 1; }
  int& global_number(int node, int dof) override { return g[node - 1][dof - 1]; }
};

}  // namespace

TEST(ConstraintElim, EmptyListChangesNothingAndPrintsNothing) {
  Streams s;
  ZKLhsBCList bcs;
  const ZKLhsBCSolution r = solve_lhs_bcs(bcs, ZKLhsBCSettings());
  EXPECT_TRUE(bcs.empty());
  EXPECT_EQ(r.contradictory + r.superfluous + r.redundant, 0);
  EXPECT_EQ(s.out.str(), "");
  EXPECT_EQ(s.err.str(), "");
}

// Two supports on u(5,2), to 1 and to 3: the excess row keeps coefficient 1 and is
// averaged into the pivot row: (1 + 1) u = 1 + 3, so u = 2.
TEST(ConstraintElim, ContradictorySupportsAreAveragedWith811AndStatistics) {
  Streams s;
  ZKLhsBCList bcs = {fix(5, 2, 1.0), fix(5, 2, 3.0)};
  const ZKLhsBCSolution r = solve_lhs_bcs(bcs, ZKLhsBCSettings());
  ASSERT_EQ(bcs.size(), 1u);
  EXPECT_EQ(bcs[0].slaves[0].node, 5);
  EXPECT_EQ(bcs[0].slaves[0].dof, 2);
  EXPECT_TRUE(bcs[0].masters.empty());
  EXPECT_DOUBLE_EQ(bcs[0].rhs, 2.0);
  EXPECT_EQ(r.contradictory, 1);
  EXPECT_EQ(r.superfluous + r.redundant, 0);

  const std::string err = s.err.str();
  const bool one = err.find("[u(5,2)=1] ") != std::string::npos, three = err.find("[u(5,2)=3] ") != std::string::npos;
  EXPECT_TRUE(one != three) << err;
  EXPECT_NE(err.find("Error: Superfluous (contradictory) LHS BCs detected for the following u(node_id,dof_id):\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(";\nthey will be added into the existing constraints."), std::string::npos) << err;
  EXPECT_EQ(err.find("Warning:"), std::string::npos) << err;

  const std::string out = s.out.str();
  for (const char* line : {"\n\n\nGlobal matrix LHS BCs statistics (before / after elimination)",
                           "\nNumber of LHS BCs: 2 / 1", "\nNumber of slave and master dofs: 1",
                           "\nNumber of consonant (ignored) BCs : 0", "\nNumber of contradictory (averaged) BCs : 1",
                           "\nTotal memory required : ", "\nMemory required for pure data only: ",
                           "\nAverage number of data chunks per row: ", "\nAverage data chunks dimension: ",
                           "\nMinimal lhs bcs coefficients specified for slave node: 1e-06, master node: 1e-06, "
                           "solution: 1e-06",
                           "\nLhs bcs abs(pivot) just below threshold:-1e+20 and above threshold: 2"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n---\n" << out;
  // No master coefficients at all: no limits line.
  EXPECT_EQ(out.find("Limit abs lhs bcs"), std::string::npos) << out;
}

TEST(ConstraintElim, TwoZeroSupportsAreAveragedToZero) {
  Streams s;
  ZKLhsBCList bcs = {fix(1, 1, 0.0), fix(1, 1, 0.0)};
  EXPECT_EQ(solve_lhs_bcs(bcs, ZKLhsBCSettings()).contradictory, 1);
  ASSERT_EQ(bcs.size(), 1u);
  EXPECT_EQ(bcs[0].rhs, 0.0);
  EXPECT_NE(s.err.str().find("[u(1,1)=0] "), std::string::npos) << s.err.str();
}

// u1 = u2, u2 = u3 and u1 = u3 (dof 1 throughout): the third follows from the other two.
TEST(ConstraintElim, RedundantConsistentConstraintIsDroppedWith715) {
  Streams s;
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 1.0}}), tie(2, 1, {{3, 1, 1.0}}), tie(1, 1, {{3, 1, 1.0}})};
  const ZKLhsBCSolution r = solve_lhs_bcs(bcs, ZKLhsBCSettings());
  EXPECT_EQ(r.redundant, 1);
  EXPECT_EQ(r.contradictory + r.superfluous, 0);
  EXPECT_EQ(bcs.size(), 2u);
  const std::string err = s.err.str();
  EXPECT_NE(err.find("Warning: Redundant (needless) LHS BCs detected for the following u(node_id,dof_id):\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("=0] ;\nthey will be ignored."), std::string::npos) << err;
  EXPECT_NE(s.out.str().find("\nNumber of consonant (ignored) BCs : 1"), std::string::npos) << s.out.str();
  // The two kept records still tie all three dofs: each names two of them.
  for (const ZKLhsBCRecord& rec : bcs) EXPECT_EQ(rec.masters.size(), 1u);
}

// u1 = 2 u2 + 1 and u2 = 3 u3 + 2. The pivots are the largest entries: -3 (u3 of the
// second row), then -2 (u2 of the first), so u1 stays free and the records read
//   u3 = u2 / 3 - 2/3,   u2 = u1 / 2 - 1/2,
// each master free or the slave of a later record. Substituted from the last record
// back (as the equation numbering does): u3 = u1 / 6 - 5/6, u2 = u1 / 2 - 1/2.
TEST(ConstraintElim, ChainIsTriangularAndResolvesToTheIndependentMaster) {
  Streams s;
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 2.0}}, 1.0), tie(2, 1, {{3, 1, 3.0}}, 2.0)};
  solve_lhs_bcs(bcs, ZKLhsBCSettings());
  ASSERT_EQ(bcs.size(), 2u);
  ASSERT_EQ(bcs[0].masters.size(), 1u);
  ASSERT_EQ(bcs[1].masters.size(), 1u);
  EXPECT_EQ(bcs[0].slaves[0].node, 3);
  EXPECT_EQ(bcs[0].masters[0].node, 2);
  EXPECT_NEAR(bcs[0].masters[0].coeff, 1.0 / 3.0, 1e-15);
  EXPECT_NEAR(bcs[0].rhs, -2.0 / 3.0, 1e-15);
  EXPECT_EQ(bcs[1].slaves[0].node, 2);
  EXPECT_EQ(bcs[1].masters[0].node, 1);
  EXPECT_NEAR(bcs[1].masters[0].coeff, 0.5, 1e-15);
  EXPECT_NEAR(bcs[1].rhs, -0.5, 1e-15);

  // Back substitution of the later record into the earlier one.
  const double a = bcs[0].masters[0].coeff * bcs[1].masters[0].coeff;
  const double b = bcs[0].rhs + bcs[0].masters[0].coeff * bcs[1].rhs;
  EXPECT_NEAR(a, 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(b, -5.0 / 6.0, 1e-15);
  EXPECT_EQ(s.err.str(), "");
  EXPECT_NE(s.out.str().find("(minimum) 2/0.333333/0.333333 and (maximum) 3/0.5/0.5"), std::string::npos)
      << s.out.str();
}

// u1 = 1e-7 u2 + u3: the master below the limit 1e-6 leaves the recreated record, which
// ties u1 and u3 with the coefficient 1 (either way round).
TEST(ConstraintElim, MasterBelowTheLimitIsDropped) {
  Streams s;
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 1e-7}, {3, 1, 1.0}})};
  solve_lhs_bcs(bcs, ZKLhsBCSettings());
  ASSERT_EQ(bcs.size(), 1u);
  ASSERT_EQ(bcs[0].masters.size(), 1u);
  EXPECT_NEAR(std::fabs(bcs[0].masters[0].coeff), 1.0, 1e-15);
  for (const ZKLhsBCMaster& m : bcs[0].masters) EXPECT_NE(m.node, 2);
}

// 51 pairs of dofs, each tied twice: 51 pivots and 51 zero rows.
TEST(ConstraintElim, MoreThanFiftyRedundantGiveASecond715) {
  Streams s;
  ZKLhsBCList bcs;
  for (int i = 1; i <= 51; ++i) {
    bcs.push_back(tie(i, 1, {{i, 2, 1.0}}));
    bcs.push_back(tie(i, 2, {{i, 1, 1.0}}));
  }
  const ZKLhsBCSolution r = solve_lhs_bcs(bcs, ZKLhsBCSettings());
  EXPECT_EQ(r.redundant, 51);
  EXPECT_EQ(bcs.size(), 51u);
  const std::string err = s.err.str();
  EXPECT_EQ(count_of(err, "Warning: Redundant (needless) LHS BCs"), 2u) << err;
  EXPECT_NE(err.find("u(node_id,dof_id):\nmore nodes follow...;\nthey will be ignored."), std::string::npos) << err;
}

// Three supports on one dof and one column: two excess rows, both averaged (1+1+1) u = 6.
TEST(ConstraintElim, ExcessRowsAreAllAveraged) {
  Streams s;
  ZKLhsBCList bcs = {fix(2, 1, 1.0), fix(2, 1, 2.0), fix(2, 1, 3.0)};
  EXPECT_EQ(solve_lhs_bcs(bcs, ZKLhsBCSettings()).contradictory, 2);
  ASSERT_EQ(bcs.size(), 1u);
  EXPECT_DOUBLE_EQ(bcs[0].rhs, 2.0);
}

TEST(ConstraintElim, MinMaxOfMasterCoefficients) {
  double mn, mx;
  find_min_max_lhs_bcs_master_node_coeff({fix(1, 1, 0.0)}, mn, mx);
  EXPECT_EQ(mn, 1e20);
  EXPECT_EQ(mx, -1e20);
  find_min_max_lhs_bcs_master_node_coeff({tie(1, 1, {{2, 1, -4.0}, {3, 1, 0.25}}), tie(4, 1, {{2, 1, 2.0}})}, mn, mx);
  EXPECT_EQ(mn, 0.25);
  EXPECT_EQ(mx, 4.0);
}

// ---- rearrange_lhs_bc ----

TEST(ConstraintRearrange, FreeMasterBecomesTheSlave) {
  // u(1,1) = 2 u(2,1) + 4 with u(2,1) free (equation 1): u(2,1) = 0.5 u(1,1) - 2.
  Nodes nodes;
  nodes.g = {{-2}, {1}};
  ZKLhsBCList bcs = {fix(1, 1, 0.0), tie(1, 1, {{2, 1, 2.0}}, 4.0)};
  ZKLhsBCRecord& bc = bcs[1];
  EXPECT_EQ(rearrange_lhs_bc(bc, bcs, nodes, 1, 1), 1);
  EXPECT_EQ(bc.slaves[0].node, 2);
  ASSERT_EQ(bc.masters.size(), 1u);
  EXPECT_EQ(bc.masters[0].node, 1);
  EXPECT_DOUBLE_EQ(bc.masters[0].coeff, 0.5);
  EXPECT_DOUBLE_EQ(bc.rhs, -2.0);
}

TEST(ConstraintRearrange, OtherMastersAndConstantFollow) {
  // s = 4 m1 + 2 m2 - 8, m1 free: m1 = 0.25 s - 0.5 m2 + 2.
  Nodes nodes;
  nodes.g = {{-1}, {1}, {2}};
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 4.0}, {3, 1, 2.0}}, -8.0)};
  EXPECT_EQ(rearrange_lhs_bc(bcs[0], bcs, nodes, 0, 0), 1);
  EXPECT_EQ(bcs[0].slaves[0].node, 2);
  EXPECT_EQ(bcs[0].masters[0].node, 1);
  EXPECT_DOUBLE_EQ(bcs[0].masters[0].coeff, 0.25);
  EXPECT_EQ(bcs[0].masters[1].node, 3);
  EXPECT_DOUBLE_EQ(bcs[0].masters[1].coeff, -0.5);
  EXPECT_DOUBLE_EQ(bcs[0].rhs, 2.0);
}

TEST(ConstraintRearrange, MasterHeldByAnotherRecordIsFreedRecursively) {
  // Record 1: u(2) = 2 u(3) (u(2) its slave, u(3) free); record 2: u(1) = 0.5 u(2).
  // Record 1 turns to u(3) = 0.5 u(2), giving u(2) free for record 2: u(2) = 2 u(1).
  Nodes nodes;
  nodes.g = {{-2}, {-1}, {1}};
  ZKLhsBCList bcs = {tie(2, 1, {{3, 1, 2.0}}), tie(1, 1, {{2, 1, 0.5}})};
  EXPECT_EQ(rearrange_lhs_bc(bcs[1], bcs, nodes, 0, 1), 1);
  EXPECT_EQ(bcs[0].slaves[0].node, 3);
  EXPECT_EQ(nodes.g[2][0], -1);  // u(3) is now the slave of record 1
  EXPECT_EQ(bcs[1].slaves[0].node, 2);
  EXPECT_DOUBLE_EQ(bcs[1].masters[0].coeff, 2.0);
  // Without recursion the held master cannot be used.
  nodes.g = {{-2}, {-1}, {1}};
  ZKLhsBCList again = {tie(2, 1, {{3, 1, 2.0}}), tie(1, 1, {{2, 1, 0.5}})};
  EXPECT_EQ(rearrange_lhs_bc(again[1], again, nodes, 0, 0), 0);
}

TEST(ConstraintRearrange, NegligibleCoefficientCannotPivotAndReportsFailure) {
  // The only free master has the coefficient 1e-12: the record stays and the caller
  // learns that the conflict remains.
  Nodes nodes;
  nodes.g = {{-1}, {1}};
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 1e-12}}, 3.0)};
  EXPECT_EQ(rearrange_lhs_bc(bcs[0], bcs, nodes, 0, 1), 0);
  EXPECT_EQ(bcs[0].slaves[0].node, 1);
  EXPECT_EQ(bcs[0].masters[0].coeff, 1e-12);
  EXPECT_EQ(bcs[0].rhs, 3.0);
}

TEST(ConstraintRearrange, NoMastersGivesZero) {
  Nodes nodes;
  nodes.g = {{-1}};
  ZKLhsBCList bcs = {fix(1, 1, 1.0)};
  EXPECT_EQ(rearrange_lhs_bc(bcs[0], bcs, nodes, 0, 1), 0);
}

// ---- a zero solution limit and the dof bit maps ----

TEST(ConstraintElim, ZeroSolutionLimitStillReducesTheRows) {
  // The chain above with MIN_LHS_BCS_SOLUTION_COEFF 0: the same independent records.
  Streams s;
  ZKLhsBCSettings set;
  set.min_solution_coeff = 0.0;
  ZKLhsBCList bcs = {tie(1, 1, {{2, 1, 2.0}}, 1.0), tie(2, 1, {{3, 1, 3.0}}, 2.0), tie(1, 1, {{3, 1, 6.0}}, 5.0)};
  const ZKLhsBCSolution r = solve_lhs_bcs(bcs, set);
  EXPECT_EQ(r.redundant, 1);  // u1 = 6 u3 + 5 follows from the other two
  ASSERT_EQ(bcs.size(), 2u);
  for (const ZKLhsBCRecord& rec : bcs) EXPECT_EQ(rec.masters.size(), 1u);
}

TEST(ConstraintDofMaps, SlaveAndMasterBitsAndCompactReactions) {
  // Record 1: u(1,2) = u(2,1) + u(2,3); record 2: u(2,1) = u(3,1), requested; record 3
  // fixes u(4,1), suppressed.
  ZKLhsBCList bcs = {tie(1, 2, {{2, 1, 1.0}, {2, 3, 1.0}}), tie(2, 1, {{3, 1, 1.0}}), fix(4, 1, 0.0)};
  bcs[1].output_comp_react = ZKLhsBCRecord::REQUEST;
  bcs[2].output_comp_react = ZKLhsBCRecord::SUPPRESS;
  ZKDofsBitMap slaves, masters, request, suppress;
  map_master_and_slave_dofs(bcs, slaves, masters);
  EXPECT_EQ(output_comp_react_dof_is_set(1, 2, &slaves), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(2, 1, &slaves), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(2, 1, &masters), 0);  // cleared by record 2
  EXPECT_EQ(output_comp_react_dof_is_set(2, 3, &masters), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(3, 1, &masters), 1);
  register_output_comp_reacts_dofs_map(bcs, request, suppress);
  EXPECT_EQ(output_comp_react_dof_is_set(2, 1, &request), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(1, 2, &request), 0);
  EXPECT_EQ(output_comp_react_dof_is_set(4, 1, &suppress), 1);
  EXPECT_EQ(output_comp_react_dof_is_set(4, 1, nullptr), 0);
}

// Random consistent systems (with chains, shared masters and repeated records): every
// recreated record still holds for the values that satisfied the input records, and
// no slave appears twice, and the records are triangular.
TEST(ConstraintElim, RandomConsistentSystemsKeepTheirSolution) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> value(-5.0, 5.0), coeff(0.5, 2.0);
  for (int trial = 0; trial < 40; ++trial) {
    Streams s;
    const int nodes = 10;
    std::vector<double> x(nodes + 1);
    for (int i = 1; i <= nodes; ++i) x[i] = value(gen);
    ZKLhsBCList bcs;
    const int records = 3 + trial % 6;
    for (int k = 0; k < records; ++k) {
      const int slave = 1 + static_cast<int>(gen() % nodes);
      std::vector<ZKLhsBCMaster> masters;
      double b = x[slave];
      for (int m = 0, count = 1 + static_cast<int>(gen() % 3); m < count; ++m) {
        const int node = 1 + static_cast<int>(gen() % nodes);
        if (node == slave) continue;
        const double a = (gen() % 2 ? 1.0 : -1.0) * coeff(gen);
        masters.push_back({node, 1, a});
        b -= a * x[node];
      }
      bcs.push_back(tie(slave, 1, masters, b));
      if (k % 4 == 3) bcs.push_back(bcs[static_cast<size_t>(k) / 2]);  // a repeated record
    }
    solve_lhs_bcs(bcs, ZKLhsBCSettings());
    std::vector<int> seen(nodes + 1, 0);
    for (const ZKLhsBCRecord& r : bcs) {
      double rhs = r.rhs;
      for (const ZKLhsBCMaster& m : r.masters) rhs += m.coeff * x[m.node];
      EXPECT_NEAR(x[r.slaves[0].node], rhs, 1e-4) << "trial " << trial;
      EXPECT_EQ(seen[r.slaves[0].node]++, 0) << "trial " << trial;
    }
    // Triangular: a master is free or the slave of a later record.
    std::vector<size_t> slave_of(nodes + 1, 0);
    for (size_t i = 0; i < bcs.size(); ++i) slave_of[static_cast<size_t>(bcs[i].slaves[0].node)] = i + 1;
    for (size_t i = 0; i < bcs.size(); ++i)
      for (const ZKLhsBCMaster& m : bcs[i].masters) {
        const size_t held = slave_of[static_cast<size_t>(m.node)];
        EXPECT_TRUE(held == 0 || held > i + 1) << "trial " << trial;
      }
  }
}

namespace {

// What the dependence callbacks were handed.
struct Handed {
  int clears = 0;
  std::vector<ZKLhsBCRecord> records;
};
Handed handed;
void clear_handed() { ++handed.clears; }
void hand(const ZKLhsBCRecord& r) { handed.records.push_back(r); }

// Records by their bits: node, dof, coefficient and right-hand side of each.
std::string bits_of(const ZKLhsBCList& list) {
  std::ostringstream text;
  text.precision(17);
  for (const ZKLhsBCRecord& r : list) {
    text << r.id << ":" << r.slaves[0].node << "," << r.slaves[0].dof << "=" << r.rhs;
    for (const ZKLhsBCMaster& m : r.masters) text << "+" << m.coeff << "*u(" << m.node << "," << m.dof << ")";
    text << ";";
  }
  return text.str();
}

struct Elimination {
  std::string out, err, records, handed;
  int clears = 0;
  ZKLhsBCSolution solution;
};

Elimination eliminate(ZKLhsBCList list, const ZKLhsBCSettings& settings) {
  Streams s;
  handed = Handed();
  Elimination run;
  run.solution = solve_lhs_bcs(list, settings);
  run.out = s.out.str();
  run.err = s.err.str();
  run.records = bits_of(list);
  run.handed = bits_of(handed.records);
  run.clears = handed.clears;
  return run;
}

}  // namespace

// Every step sets up the same constraints again: the repeat gives the records, the
// callbacks and the statistics of the first elimination, while a changed record or a
// changed limit is eliminated anew (the chain of the test above with u2 = 4 u3 + 2).
TEST(ConstraintElim, TheSameListAgainGivesTheSameRecordsCallsAndOutput) {
  ZKLhsBCSettings settings;
  settings.clear_eliminated_dependences = clear_handed;
  settings.add_eliminated_dependence = hand;
  const ZKLhsBCList chain = {tie(1, 1, {{2, 1, 2.0}}, 1.0), tie(2, 1, {{3, 1, 3.0}}, 2.0)};
  const Elimination first = eliminate(chain, settings);
  ASSERT_EQ(first.clears, 1);
  EXPECT_EQ(first.handed, first.records);
  EXPECT_NE(first.out.find("(minimum) 2/0.333333/0.333333 and (maximum) 3/0.5/0.5"), std::string::npos);
  for (int again = 0; again < 2; ++again) {
    const Elimination repeat = eliminate(chain, settings);
    EXPECT_EQ(repeat.records, first.records);
    EXPECT_EQ(repeat.handed, first.handed);
    EXPECT_EQ(repeat.clears, 1);
    EXPECT_EQ(repeat.out, first.out);
    EXPECT_EQ(repeat.err, "");
  }

  ZKLhsBCList changed = chain;
  changed[1].masters[0].coeff = 4.0;
  const Elimination other = eliminate(changed, settings);
  EXPECT_NE(other.out.find("(minimum) 2/0.25/0.25 and (maximum) 4/0.5/0.5"), std::string::npos) << other.out;
  {
    ZKLhsBCList list = changed;
    Streams s;
    solve_lhs_bcs(list, settings);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[0].masters.size(), 1u);
    EXPECT_NEAR(list[0].masters[0].coeff, 0.25, 1e-15);
    EXPECT_NEAR(list[0].rhs, -0.5, 1e-15);
  }

  // A master limit of 0.4 drops u3's master 1/3 from the recreated records.
  ZKLhsBCSettings coarse = settings;
  coarse.min_master_coeff = 0.4;
  eliminate(chain, settings);
  ZKLhsBCList list = chain;
  {
    Streams s;
    solve_lhs_bcs(list, coarse);
  }
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0].masters.empty());
  ASSERT_EQ(list[1].masters.size(), 1u);
  EXPECT_NEAR(list[1].masters[0].coeff, 0.5, 1e-15);

  // A list with a dropped record reports it at every elimination.
  const ZKLhsBCList loop = {tie(1, 1, {{2, 1, 1.0}}), tie(2, 1, {{3, 1, 1.0}}), tie(1, 1, {{3, 1, 1.0}})};
  const Elimination reported = eliminate(loop, settings);
  const Elimination reported_again = eliminate(loop, settings);
  EXPECT_EQ(reported.solution.redundant, 1);
  EXPECT_EQ(reported_again.solution.redundant, 1);
  EXPECT_NE(reported_again.err.find("Warning: Redundant (needless) LHS BCs"), std::string::npos);
  EXPECT_EQ(reported_again.records, reported.records);
}
