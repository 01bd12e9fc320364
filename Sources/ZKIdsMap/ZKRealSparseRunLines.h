// Run storage shared by the sparse row, column and indexed row matrices: per line, runs
// of consecutive positions with their start (position before the first entry), their end
// (position after the last entry) and their values. Lines and positions are 1-based.
// Private to this library.
#pragma once

#include <cstddef>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"

namespace zk_sparse_runs {

typedef AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&> RunMarks;
typedef AB_UM<double, double> RunData;
typedef AO_UM<RunData, RunData&> LineValues;
typedef AO_UM<LineValues, LineValues&> RunValues;

// The smallest magnitude that is never noise.
inline constexpr double tiny = 2.2250738585072014e-303;

// A view of the three run containers of one matrix. Const members only read.
class RunLines {
 public:
  RunLines(RunMarks& starts, RunMarks& ends, RunValues& values) : starts_(starts), ends_(ends), values_(values) {}
  // For the const members of the matrices: the view is then used for reading only.
  RunLines(const RunMarks& starts, const RunMarks& ends, const RunValues& values)
      : starts_(const_cast<RunMarks&>(starts)),
        ends_(const_cast<RunMarks&>(ends)),
        values_(const_cast<RunValues&>(values)) {}

  int lines() const { return starts_.GetSize(); }
  int runs(int line) const { return starts_(line).GetSize(); }
  int start(int line, int k) const { return starts_(line)(k); }
  int end(int line, int k) const { return ends_(line)(k); }
  const double* run_data(int line, int k) const { return values_(line)(k).GetData(); }

  // The run whose start is pos - 1, else the last run starting before it; 0 for none.
  int find_run(int line, int pos) const;
  // The stored entry, null when line or position holds none.
  const double* find(int line, int pos) const;
  double* find(int line, int pos) { return const_cast<double*>(static_cast<const RunLines*>(this)->find(line, pos)); }
  double retrieve(int line, int pos) const {
    const double* v = find(line, pos);
    return v != nullptr ? *v : 0.0;
  }
  // Stores, overwrites or removes (|value| <= 0.9999999999 min_val) one entry.
  void assign(int line, int pos, double value, double min_val);
  // Lines up to n exist (new ones empty).
  void grow_to(int n);
  // The storage of two lines changes place (lines are added up to the larger first).
  void swap_lines(int a, int b);
  // Calls f(position, value) for every stored entry of the line in position order.
  template <class F>
  void for_each(int line, F&& f) const {
    if (line < 1 || line > lines()) return;
    const int n = runs(line);
    for (int k = 1; k <= n; ++k) {
      const int s = start(line, k), e = end(line, k);
      const double* v = run_data(line, k);
      for (int p = s + 1; p < e; ++p) f(p, v[p - s - 1]);
    }
  }
  // Last stored position of the line, 0 when it holds none.
  int last_position(int line) const;
  // Number of entries of starts and ends together, of runs, of values.
  void totals(size_t& marks, size_t& runs, size_t& values) const;
  // Sum over lines with runs of 8 * (last position - first position + 2).
  size_t skyline_bytes() const;
  // Each line's runs agree with their values and are ascending and apart; the three
  // containers have one entry per line. Error 303 otherwise.
  void validate() const;

 private:
  void insert_run(int line, int k, int pos, double value);
  void remove_run(int line, int k);
  void merge_with_next(int line, int k);
  void split_at(int line, int k, int pos);

  RunMarks& starts_;
  RunMarks& ends_;
  RunValues& values_;
};

// Largest element of a row over the qualifying entries, visited in column order: the
// entry of largest magnitude wins, a positive one on a near tie.
class MaxElementPick {
 public:
  void visit(int col, double v) {
    found_ = true;
    if (v > max_mark_) {
      max_col_ = col;
      max_mark_ = 1.0000000001 * v;
    }
    if (v < min_mark_) {
      min_col_ = col;
      min_mark_ = 0.9999999999 * v;
    }
  }
  // default_col (or row when it is 0) when no entry qualified.
  int result(int row, int default_col) const {
    if (!found_) return default_col != 0 ? default_col : row;
    return 1.0000000001 * max_mark_ >= -min_mark_ ? max_col_ : min_col_;
  }

 private:
  double max_mark_ = -1e20;
  double min_mark_ = 1e20;
  int max_col_ = 0;
  int min_col_ = 0;
  bool found_ = false;
};

// Statistics of check_required_space: data_bytes, runs per line, values per run.
void run_statistics(const RunLines& lines, size_t& data_bytes, double& runs_per_line, double& values_per_run,
                    size_t& marks, size_t& values);

}  // namespace zk_sparse_runs
