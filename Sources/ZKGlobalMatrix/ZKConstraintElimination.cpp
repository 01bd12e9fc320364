// Constraint elimination: Gaussian elimination with pivoting on the sparse matrix whose
// rows are the constraint records and whose columns are the dofs they mention, then the
// records recreated from the triangular rows, with the reports and the statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "ZKFEModel/ZKNode.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKIdsMap/ZKRealSparseIndexedRowColumnMatrix.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// ---- the model's node array ----

int ZKNodeArrayDofNumbers::number_of_nodes() const { return nodes_.GetSize(); }
int ZKNodeArrayDofNumbers::number_of_dofs(int node) const { return nodes_(node).dofs.GetSize(); }
// Keeps the low 24 bits and drops the top byte: 0x01000003 gives 0x3.
uint32_t ZKNodeArrayDofNumbers::active_dofs(int node) const { return nodes_(node).active_dofs & 0xffffffu; }
// Hands out a reference, so the caller writes the global number straight into the node.
int& ZKNodeArrayDofNumbers::global_number(int node, int dof) { return nodes_(node).dofs(dof); }

namespace {

// Lower bound for the pivot limits: even with all tolerances at zero, an exact zero is not
// accepted as a pivot.
constexpr double TINY = 2.2250738585072014e-303;
constexpr int REPORT_LIMIT = 50;

void report_task(unsigned level, const char* text, int start, int total, unsigned push) {
  zk_gm_report_task(level, text, start, total, push);
}
void report_location(unsigned level, int location) {
  zk_gm_report_location(level, location);
}

// Column keys are (local dof, node).
ZKMasterMasterPair<int, int> column_key(int node, int dof) { return ZKMasterMasterPair<int, int>{dof, node}; }

struct Reported {
  int node, dof;
  double value;
};

void size_bits(AB_UM<unsigned, unsigned>& bits, int n) {
  // One bit per row or column, rounded up to whole 32-bit words: 33 positions take 2 words.
  bits.SetSize((n + 31) / 32, -1);
  bits.Zero();
}

int count_bits(const AB_UM<unsigned, unsigned>& bits, int n) {
  int k = 0;
  for (int j = 1; j <= n; ++j) k += lhs_bcs_bit(bits, j);
  return k;
}

// Joins up to REPORT_LIMIT entries into one message, with a second message if the list is longer.
// The format must take two integers and a double, in that order.
void report_list(const std::vector<Reported>& list, int number, const char* format, const ZKLhsBCSettings& s) {
  if (list.empty()) return;
  std::string text;
  char entry[128];
  const size_t shown = std::min(list.size(), static_cast<size_t>(REPORT_LIMIT));
  for (size_t i = 0; i < shown; ++i) {
    // Node numbers are translated for the user when the settings supply a function for it.
    const int id = s.user_node_id != nullptr ? s.user_node_id(list[i].node) : list[i].node;
    std::snprintf(entry, sizeof entry, format, id, list[i].dof, list[i].value);
    text += entry;
  }
  zk_issue_message("ZKFEModel", number, text);
  if (list.size() > static_cast<size_t>(REPORT_LIMIT)) zk_issue_message("ZKFEModel", number, "more nodes follow...");
}

Reported first_slave_of(const ZKLhsBCRecord& r, double value) {
  // A record without slaves is reported as node 0, dof 0 instead of reading past the empty list.
  return r.slaves.empty() ? Reported{0, 0, value} : Reported{r.slaves[0].node, r.slaves[0].dof, value};
}

struct Space {
  size_t total = 0, data = 0;
  double runs_per_row = 0.0, values_per_run = 0.0;
};

Space space_of(const ZKRealSparseIndexedRowColumnMatrix& m) {
  Space s;
  s.total = m.check_required_space(s.data, s.runs_per_row, s.values_per_run);
  return s;
}

// The elimination's working state; local to one call.
struct Elimination {
  // A reference to the caller's list: row swaps reorder that list too, so record i - 1 stays the
  // partner of matrix row i.
  ZKLhsBCList& bcs;
  const ZKLhsBCSettings& set;
  // t is the matrix's drop tolerance, threshold the least pivot the elimination accepts, and K the
  // limit for keeping an equation. With Lm = 1e-6, Ls = 1e-8 and Lq = 1e-10, t and threshold are
  // 1e-10 and K is 1e-6.
  double Lm, Ls, Lq, t, threshold, K;
  // R rows and C columns. After reorder(), rows 1 to Rm have masters, columns 1 to Cd are
  // dependent, Cd + 1 to Cf are masters alone, and Cf + 1 to C are fixed.
  int R = 0, C = 0, Rm = 0, Cf = 0, Cd = 0;
  int swept = 0;  // the rows the elimination reached
  ZKRealSparseIndexedRowColumnMatrix matrix;
  ZKLhsBCColumnsMap columns;
  AB_UM<double, double> rhs;
  // fixed and dependent belong to columns and no_masters to rows, and they move with each swap.
  // pivots marks finished diagonal positions, which later swaps do not touch.
  AB_UM<unsigned, unsigned> fixed, dependent, no_masters, pivots;
  std::vector<Reported> contradictory, superfluous, redundant;

  // Members are initialised in declaration order: threshold and matrix need t, which needs Lq and
  // Lm. Moving the declarations would read unset values.
  Elimination(ZKLhsBCList& c, const ZKLhsBCSettings& s)
      : bcs(c),
        set(s),
        Lm(s.min_master_coeff),
        Ls(s.min_slave_coeff),
        Lq(s.min_solution_coeff),
        t(std::min(Lq, Lm)),
        threshold(std::max(t, TINY)),
        K(std::max(Ls, Lm)),
        matrix(t) {}

  int column(int node, int dof) {
    const int c = columns.get_id(column_key(node, dof));
    // Each dof was numbered in build(), so an unknown key means the two passes saw different
    // records.
    if (c < 1) throw_zk(ZKException, 303, "0");
    return c;
  }

  // First pass: numbers the dofs as columns, because the matrix needs both dimensions before
  // fill_rows() can enter a value.
  void build() {
    R = static_cast<int>(bcs.size());
    for (const ZKLhsBCRecord& r : bcs) {
      if (r.slaves.empty()) throw_zk(ZKException, 303, "bc.slaves.size()>0");
      columns.allocate_id(column_key(r.slaves[0].node, r.slaves[0].dof));
      for (const ZKLhsBCMaster& m : r.masters) columns.allocate_id(column_key(m.node, m.dof));
    }
    C = columns.GetSize();
    matrix.init_indices(R, C);
    rhs.SetSize(R, -1);
    rhs.Zero();
    size_bits(fixed, C);
    size_bits(dependent, C);
    size_bits(no_masters, R);
    size_bits(pivots, R);
  }

  void fill_rows() {
    for (int i = 1; i <= R; ++i) {
      const ZKLhsBCRecord& r = bcs[i - 1];
      const int s = column(r.slaves[0].node, r.slaves[0].dof);
      // Each record becomes "slave minus masters equals right side": u1 = 0.5 u2 + 3 gives the
      // entries 1 and -0.5 with 3 on the right. Just the first slave of a record is used.
      matrix.add(i, s, 1.0);
      for (const ZKLhsBCMaster& m : r.masters) matrix.add(i, column(m.node, m.dof), -m.coeff);
      rhs(i) = r.rhs;
      if (!r.masters.empty()) {
        // A dof fixed by one record and dependent in another counts as fixed, whichever record
        // comes first: this test covers one order, the clearing below the other.
        if (!lhs_bcs_bit(fixed, s)) set_lhs_bcs_bit(dependent, s, true);
      } else {
        set_lhs_bcs_bit(no_masters, i, true);
        set_lhs_bcs_bit(fixed, s, true);
        set_lhs_bcs_bit(dependent, s, false);
      }
    }
  }

  // Positions 1..front must end up without `bits` set (want = false) or with them (true).
  template <class Swap>
  void gather(AB_UM<unsigned, unsigned>& bits, int n, int front, bool want, Swap swap) {
    // Each wrong position in the front part is exchanged with a right one behind it. Bits 1, 0, 1,
    // 0 with front = 2 and want = false: positions 1 and 4 are swapped, giving 0, 0, 1, 1. The
    // swap passed in must exchange the bits as well, or the search goes astray.
    for (int p = 1; p <= front; ++p) {
      if (lhs_bcs_bit(bits, p) == want) continue;
      int q = front + 1;
      while (q <= n && lhs_bcs_bit(bits, q) != want) ++q;
      // front is the count of wanted positions, so a partner must exist as long as bits and count
      // agree.
      if (q > n) throw_zk(ZKException, 303, "0");
      swap(p, q);
    }
  }

  void reorder() {
    Rm = R - count_bits(no_masters, R);
    gather(no_masters, R, Rm, false,
           [&](int a, int b) { swap_lhs_bcs_lines(a, b, matrix, rhs, bcs, &no_masters); });
    Cf = C - count_bits(fixed, C);
    gather(fixed, C, Cf, false,
           [&](int a, int b) { swap_lhs_bcs_columns(a, b, matrix, columns, &fixed, &dependent); });
    // No column is both fixed and dependent, so this pass stays within the first Cf columns and
    // leaves the fixed block in place. With C = 5, two fixed and one dependent column, the blocks
    // are 1, 2 to 3 and 4 to 5.
    Cd = count_bits(dependent, C);
    gather(dependent, C, Cd, true,
           [&](int a, int b) { swap_lhs_bcs_columns(a, b, matrix, columns, &fixed, &dependent); });
  }

  // Brings the largest candidate to the diagonal position l. J and H are exclusive upper ends of
  // the column and row ranges; 0 means no search in that direction, and with both at 0 the
  // diagonal entry is taken as it stands.
  void search(int l, int J, int H) {
    if (J == 0 && H > 0) {
      const int r = matrix.get_row_id_for_max_elem_in_column(l, l - 1, H);
      if (r >= l && r < H) swap_lhs_bcs_lines(l, r, matrix, rhs, bcs, &no_masters);
    } else if (J > 0 && H == 0) {
      const int c = matrix.get_update_col_id_for_max_elem_in_row(l, l - 1, J, 0);
      if (c >= l && c < J) swap_lhs_bcs_columns(l, c, matrix, columns, &fixed, &dependent);
    } else if (J > 0 && H > 0) {
      int r = l, c = l;
      if (matrix.get_update_row_id_col_id_for_max_elem_in_block(r, c, H, J) != 0) {
        swap_lhs_bcs_lines(l, r, matrix, rhs, bcs, &no_masters);
        swap_lhs_bcs_columns(l, c, matrix, columns, &fixed, &dependent);
      }
    }
  }

  // Widens the search ranges one step; false when both are at their widest.
  bool widen(int& J, int& H) const {
    // Columns widen first, block by block, and rows follow when the columns are used up. This
    // prefers a dependent dof as pivot, then a pure master, then a fixed one. Empty blocks are
    // skipped: J = 0, Cd = 2, Cf = 2, C = 5 goes to 3, then to 6.
    if (J < C + 1) {
      for (int next : {Cd + 1, Cf + 1, C + 1})
        if (next > J) {
          J = next;
          return true;
        }
    }
    if (H == 0) {
      H = Rm + 1;
      return true;
    }
    if (H < R + 1) {
      H = R + 1;
      return true;
    }
    return false;
  }

  void eliminate() {
    const int w = set.solve_word;
    // The low three bits choose the starting column range and the next two the row range; the
    // lowest set bit of each group wins. J and H live outside the row loop, so a range once
    // widened stays wide for the remaining rows.
    int J = (w & 1) ? Cd + 1 : (w & 2) ? Cf + 1 : (w & 4) ? C + 1 : 0;
    int H = (w & 8) ? Rm + 1 : (w & 16) ? R + 1 : 0;
    const int N = std::min(C, R);
    for (int l = 1; l <= N; ++l) {
      report_location(5, l);
      swept = l;
      // Rows reported with at most one nonzero entry are moved to the end of the master rows, and
      // Rm shrinks so that they are not fetched again.
      while (matrix.has_max_one_non_zero_entry_in_row(l) != 0 && l < Rm) {
        swap_lhs_bcs_lines(l, Rm, matrix, rhs, bcs, &no_masters);
        --Rm;
      }
      double P;
      for (;;) {
        search(l, J, H);
        P = matrix.retrieve(l, l);
        if (std::fabs(P) > threshold) break;
        // Nothing above the threshold is left even in the widest ranges. The remaining rows keep
        // their pivot bits clear, and swept tells how far the loop came.
        if (!widen(J, H)) return;
        // The column range may have grown, so the row maxima have to be worked out again before
        // the next search.
        matrix.schedule_mapped_rows_max_vals_recalc();
      }
      set_lhs_bcs_bit(pivots, l, true);
      // Rows are reduced also without a drop tolerance (t = 0): records recreated from
      // unreduced rows would not be independent.
      if (l == N) continue;
      for (int r = matrix.next_nonzero_row_id(l, l); r <= R; r = matrix.next_nonzero_row_id(r, l)) {
        // Matrix and right side take the same step. Row l as 2, 4 | 6 and row r as 1, 5 | 7 give f
        // = 0.5, and row r becomes 0, 3 | 4.
        const double f = matrix.retrieve(r, l) / P;
        matrix.add_line_multiple(l, r, f, 0);
        matrix.assign(r, l, 0.0);  // the rounding rest of the eliminated entry
        matrix.update_row_max_val_infos_for_changed_line(r, l, C + 1);
        rhs(r) -= f * rhs(l);
      }
      matrix.disable_rows_max_val_infos_for_eliminated_row(l);
    }
  }

  // Deals with rows below the last column, which exist when there are more constraints than dofs.
  // By now each has at most its entry in the last column left to judge.
  void excess_rows() {
    const int c = std::min(C, R);
    for (int l = c + 1; l <= R; ++l) {
      const double x = matrix.retrieve(l, c);
      if (std::fabs(x) > std::max(K, TINY)) {
        if (c != C) throw_zk(ZKException, 303, "n==number_of_all_dofs");
        contradictory.push_back(first_slave_of(bcs[l - 1], rhs(l) / x));
        // Adding the row to the last pivot row averages the two demands: u = 2 and u = 4 add up to
        // 2u = 6, so u = 3. The report lists the value this row asked for, here 4.
        matrix.add(c, c, x);
        rhs(c) += rhs(l);
      } else {
        superfluous.push_back(first_slave_of(bcs[l - 1], rhs(l)));
      }
    }
  }
};

// The figures of the statistics block.
struct Statistics {
  int R = 0, C = 0, count = 0;
  size_t ignored = 0, averaged = 0;
  Space before, after;
  double K = 0.0, Lm = 0.0, t = 0.0;
  double entry_min = 0.0, entry_max = 0.0, rec_min = 0.0, rec_max = 0.0, exit_min = 0.0, exit_max = 0.0;
  double pivot_below = 0.0, pivot_above = 0.0;
};

void write_statistics(const Statistics& s) {
  std::ostream& out = zkout;
  out << "\n\n\nGlobal matrix LHS BCs statistics (before / after elimination)";
  out << "\nNumber of LHS BCs: " << s.R << " / " << s.count;
  out << "\nNumber of slave and master dofs: " << s.C;
  out << "\nNumber of consonant (ignored) BCs : " << s.ignored;
  out << "\nNumber of contradictory (averaged) BCs : " << s.averaged;
  out << "\nTotal memory required : " << s.before.total << " / " << s.after.total;
  out << "\nMemory required for pure data only: " << s.before.data << " / " << s.after.data;
  out << "\nAverage number of data chunks per row: " << s.before.runs_per_row << " / " << s.after.runs_per_row;
  out << "\nAverage data chunks dimension: " << s.before.values_per_run << " / " << s.after.values_per_run;
  out << "\nMinimal lhs bcs coefficients specified for slave node: " << s.K << ", master node: " << s.Lm
      << ", solution: " << s.t;
  // With no master coefficient the minimum stays at 1e20 and the maximum at -1e20, so the line is
  // left out.
  if (s.entry_min <= s.entry_max)
    out << "\nLimit abs lhs bcs master node coefficients (entry/solution/exit): (minimum) " << s.entry_min << "/"
        << s.rec_min << "/" << s.exit_min << " and (maximum) " << s.entry_max << "/" << s.rec_max << "/"
        << s.exit_max;
  out << "\nLhs bcs abs(pivot) just below threshold:" << s.pivot_below << " and above threshold: " << s.pivot_above;
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and a NaN equals itself. A
// repeat is thus taken only for identical input.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A record field that comes to influence the elimination or its result must be compared here too,
// or a stale result would be reused.
bool same_record(const ZKLhsBCRecord& a, const ZKLhsBCRecord& b) {
  if (a.id != b.id || a.load_case != b.load_case || !same_bits(a.rhs, b.rhs) || a.reaction != b.reaction ||
      a.output_comp_react != b.output_comp_react || a.origin != b.origin || a.slaves.size() != b.slaves.size() ||
      a.masters.size() != b.masters.size())
    return false;
  for (size_t i = 0; i < a.slaves.size(); ++i)
    if (a.slaves[i].node != b.slaves[i].node || a.slaves[i].dof != b.slaves[i].dof ||
        a.slaves[i].global_dof != b.slaves[i].global_dof)
      return false;
  for (size_t i = 0; i < a.masters.size(); ++i)
    if (a.masters[i].node != b.masters[i].node || a.masters[i].dof != b.masters[i].dof ||
        !same_bits(a.masters[i].coeff, b.masters[i].coeff))
      return false;
  return true;
}

// The hooks are compared as well, since a changed one could act differently on the same records.
bool same_settings(const ZKLhsBCSettings& a, const ZKLhsBCSettings& b) {
  return same_bits(a.min_master_coeff, b.min_master_coeff) && same_bits(a.min_slave_coeff, b.min_slave_coeff) &&
         same_bits(a.min_solution_coeff, b.min_solution_coeff) && a.solve_word == b.solve_word &&
         a.user_node_id == b.user_node_id && a.clear_eliminated_dependences == b.clear_eliminated_dependences &&
         a.add_eliminated_dependence == b.add_eliminated_dependence;
}

// The last elimination of this thread that reported no constraint: every step sets up the
// same list again, and the same list under the same settings gives the same records and
// statistics. A repeat makes the same reports, calls and output without the elimination.
struct LastElimination {
  bool valid = false;
  ZKLhsBCSettings settings;
  ZKLhsBCList given, result;
  int N = 0, swept = 0;          // the rows, and the rows the elimination reached
  // Needed because rows and records do not match one to one when a row yielded no record.
  std::vector<char> recreated;   // per row: a record was recreated from it
  Statistics statistics;
  // Order counts: the same records in another sequence do not match and are eliminated afresh.
  bool repeats(const ZKLhsBCList& list, const ZKLhsBCSettings& s) const {
    if (!valid || !same_settings(settings, s) || list.size() != given.size()) return false;
    for (size_t i = 0; i < list.size(); ++i)
      if (!same_record(list[i], given[i])) return false;
    return true;
  }
};

LastElimination& last_elimination() {
  // One copy per thread, so no lock is needed, and a repeat is recognised only on the thread that
  // did the work.
  thread_local LastElimination last;
  return last;
}

// Replays the reports, hook calls and statistics in the order of the full run, so callers cannot
// tell the two apart by them.
void repeat_elimination(ZKLhsBCList& constraints, const ZKLhsBCSettings& settings, const LastElimination& last) {
  report_task(13, "Solve LHS BCs", 1, last.N, 1);
  for (int l = 1; l <= last.swept; ++l) report_location(5, l);
  report_task(13, "Solve LHS BCs", 0, 0, 0);
  report_task(13, "Recreate LHS BCs", 1, last.N, 1);
  if (settings.clear_eliminated_dependences != nullptr) settings.clear_eliminated_dependences();
  constraints = last.result;
  size_t n = 0;
  for (int m = 1; m <= last.N; ++m) {
    report_location(5, m);
    if (last.recreated[static_cast<size_t>(m) - 1] == 0) continue;
    // n counts records from 0 and m counts rows from 1; n moves on just for rows that gave a
    // record.
    if (settings.add_eliminated_dependence != nullptr) settings.add_eliminated_dependence(constraints[n]);
    ++n;
  }
  write_statistics(last.statistics);
  report_task(13, "Recreate LHS BCs", 0, 0, 0);
}

}  // namespace

// Matrix row, right side, record and optional bit must move together: later steps find the record
// of row i at index i - 1.
void swap_lhs_bcs_lines(int a, int b, ZKRealSparseIndexedRowColumnMatrix& matrix, AB_UM<double, double>& rhs,
                        ZKLhsBCList& constraints, AB_UM<unsigned, unsigned>* bits) {
  if (a == b) return;
  matrix.swap_lines(a, b);
  std::swap(rhs(a), rhs(b));
  std::swap(constraints[a - 1], constraints[b - 1]);
  if (bits != nullptr) {
    const bool x = lhs_bcs_bit(*bits, a), y = lhs_bcs_bit(*bits, b);
    set_lhs_bcs_bit(*bits, a, y);
    set_lhs_bcs_bit(*bits, b, x);
  }
}

void swap_lhs_bcs_columns(int a, int b, ZKRealSparseIndexedRowColumnMatrix& matrix, ZKLhsBCColumnsMap& columns,
                          AB_UM<unsigned, unsigned>* bits1, AB_UM<unsigned, unsigned>* bits2) {
  if (a == b) return;
  matrix.swap_columns(a, b);
  // The key moves with its column, so columns(m) still names the dof found on diagonal m after
  // pivoting.
  std::swap(columns(a), columns(b));
  for (AB_UM<unsigned, unsigned>* bits : {bits1, bits2}) {
    if (bits == nullptr) continue;
    const bool x = lhs_bcs_bit(*bits, a), y = lhs_bcs_bit(*bits, b);
    set_lhs_bcs_bit(*bits, a, y);
    set_lhs_bcs_bit(*bits, b, x);
  }
}

void find_min_max_lhs_bcs_master_node_coeff(const ZKLhsBCList& constraints, double& min, double& max) {
  // The start values survive if there is no master at all, leaving min above max as the sign of an
  // empty range.
  min = 1e20;
  max = -1e20;
  for (const ZKLhsBCRecord& r : constraints)
    for (const ZKLhsBCMaster& m : r.masters) {
      min = std::min(min, std::fabs(m.coeff));
      max = std::max(max, std::fabs(m.coeff));
    }
}

// Replaces the given constraints by independent ones and returns how many were superfluous,
// contradictory or redundant. The records come from a triangular matrix without back substitution,
// so a master in one record may be the slave of a later one.
ZKLhsBCSolution solve_lhs_bcs(ZKLhsBCList& constraints, const ZKLhsBCSettings& settings) {
  double entry_min, entry_max;
  find_min_max_lhs_bcs_master_node_coeff(constraints, entry_min, entry_max);
  ZKLhsBCSolution result;
  if (constraints.empty()) return result;

  LastElimination& last = last_elimination();
  if (last.repeats(constraints, settings)) {
    repeat_elimination(constraints, settings, last);
    return result;
  }
  // Cleared first, so an exception on the way leaves no half-filled result to be repeated.
  last.valid = false;
  // Copied before the elimination starts, because that reorders and overwrites the caller's list.
  last.given = constraints;

  Elimination e(constraints, settings);
  e.build();
  const int N = std::min(e.C, e.R);
  report_task(13, "Solve LHS BCs", 1, N, 1);
  e.fill_rows();
  // Measured once the matrix is filled and before pivoting can add entries, to compare with the
  // size afterwards.
  const Space before = space_of(e.matrix);
  e.reorder();
  e.eliminate();
  e.excess_rows();
  const Space after = space_of(e.matrix);
  report_task(13, "Solve LHS BCs", 0, 0, 0);

  report_task(13, "Recreate LHS BCs", 1, N, 1);
  if (settings.clear_eliminated_dependences != nullptr) settings.clear_eliminated_dependences();
  // K is at least Lm and t at most Lm, so K, or TINY, decides. The limit can lie above the pivot
  // threshold: with a threshold of 1e-10 and K = 1e-6, a pivot of 1e-8 reduces other rows but is
  // then reported as redundant.
  const double keep = std::max({e.t, e.K, TINY});
  double pivot_below = -1e20, pivot_above = 1e20, rec_min = 1e20, rec_max = -1e20;
  AB_UM<double, double> values;
  AB_UM<int, int> cols;
  std::vector<char> recreated(static_cast<size_t>(N), 0);
  int n = 0;
  for (int m = 1; m <= N; ++m) {
    report_location(5, m);
    const double U = e.matrix.retrieve(m, m), aU = std::fabs(U);
    // The two figures close in on K from below and above and show how clear the gap between
    // dropped and kept equations is.
    if (aU < e.K) pivot_below = std::max(pivot_below, aU);
    if (aU > e.K) pivot_above = std::min(pivot_above, aU);
    if (aU <= keep) {
      e.redundant.push_back(first_slave_of(constraints[m - 1], e.rhs(m)));
      set_lhs_bcs_bit(e.pivots, m, false);
      continue;
    }
    // Rows behind an early stop of the elimination have no pivot and give no record.
    if (!lhs_bcs_bit(e.pivots, m)) continue;
    ++n;
    recreated[static_cast<size_t>(m) - 1] = 1;
    // Packs the list in place. n is at most m, so no record still to be read is overwritten; the
    // fields not set below come from the record that travelled with row m.
    if (n != m) constraints[n - 1] = constraints[m - 1];
    ZKLhsBCRecord& r = constraints[n - 1];
    const ZKMasterMasterPair<int, int> slave = e.columns(m);
    // The dof on the diagonal becomes the slave, which pivoting may have made a different one from
    // the record's first slave. Keys are stored as dof, node, hence the second value is the node.
    r.slaves[0] = ZKLhsBCSlave{slave.master2_val, slave.master1_val, 0};
    r.rhs = e.rhs(m) / U;
    r.masters.clear();
    const int k = e.matrix.get_nonzero_data_in_row(m, 1, values, cols);
    for (int i = 1; i <= k; ++i) {
      // Solves the row for its slave: 2 u1 + 4 u2 = 6 gives u1 = -2 u2 + 3.
      const double a = -values(i) / U;
      rec_min = std::min(rec_min, std::fabs(a));
      rec_max = std::max(rec_max, std::fabs(a));
      // Coefficients below Lm are dropped after the range was updated, so the solution range in
      // the statistics includes them and the exit range does not.
      if (std::fabs(a) < e.Lm) continue;
      const ZKMasterMasterPair<int, int> dof = e.columns(cols(i));
      r.masters.push_back(ZKLhsBCMaster{dof.master2_val, dof.master1_val, a});
    }
    if (settings.add_eliminated_dependence != nullptr) settings.add_eliminated_dependence(r);
  }

  report_list(e.superfluous, 721, "[0*u(%i,%i)=%g] ", settings);
  report_list(e.contradictory, 811, "[u(%i,%i)=%g] ", settings);
  report_list(e.redundant, 715, "[0*u(%i,%i)=%g] ", settings);

  // Cuts off the old records behind the packed ones.
  constraints.resize(static_cast<size_t>(n));
  double exit_min, exit_max;
  find_min_max_lhs_bcs_master_node_coeff(constraints, exit_min, exit_max);
  Statistics statistics;
  statistics.R = e.R;
  statistics.C = e.C;
  statistics.count = n;
  statistics.ignored = e.superfluous.size() + e.redundant.size();
  statistics.averaged = e.contradictory.size();
  statistics.before = before;
  statistics.after = after;
  statistics.K = e.K;
  statistics.Lm = e.Lm;
  statistics.t = e.t;
  statistics.entry_min = entry_min;
  statistics.entry_max = entry_max;
  statistics.rec_min = rec_min;
  statistics.rec_max = rec_max;
  statistics.exit_min = exit_min;
  statistics.exit_max = exit_max;
  statistics.pivot_below = pivot_below;
  statistics.pivot_above = pivot_above;
  write_statistics(statistics);
  report_task(13, "Recreate LHS BCs", 0, 0, 0);

  result.superfluous = static_cast<int>(e.superfluous.size());
  result.contradictory = static_cast<int>(e.contradictory.size());
  result.redundant = static_cast<int>(e.redundant.size());
  // Only an elimination that reported nothing is repeated: the messages stay out of it.
  if (result.superfluous + result.contradictory + result.redundant == 0) {
    last.settings = settings;
    last.result = constraints;
    last.N = N;
    last.swept = e.swept;
    // Moved out, so recreated must not be used after this line.
    last.recreated = std::move(recreated);
    last.statistics = statistics;
    last.valid = true;
  }
  return result;
}
