// Run maintenance of the sparse row, column and indexed row matrices.
#include "ZKRealSparseRunLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk_sparse_runs {

namespace {

// Edits and queries lines stored as runs, where a run's start is the position before its first
// entry and its end the position after its last. Lookup is a binary search over the starts, so
// each edit must leave the runs of a line ascending, non-empty and separated by at least one free
// position. assign is the one entry point that changes values: it overwrites, extends, inserts,
// shrinks or splits a run and then merges neighbours that meet. The starts, ends and values of a
// line change together, since run k is the k-th element of all three.
[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKIdsMap/ZKRealSparseRunLines", __TIMESTAMP__, "ZKUtils_MFC",
                                       303, expression);
}

// Containers relocate their elements as bytes; two lines change place the same way.
template <class T>
void swap_relocatable(T& a, T& b) {
  // Raw aligned storage, not a T: no constructor or destructor runs, so what each object owns
  // moves with its bytes. This holds only for types that keep no pointer into themselves.
  alignas(T) unsigned char tmp[sizeof(T)];
  std::memcpy(tmp, static_cast<void*>(&a), sizeof(T));
  std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(T));
  std::memcpy(static_cast<void*>(&b), tmp, sizeof(T));
}

}  // namespace

// Counts the starts that are at most pos - 1, which is also the 1-based number of the last such
// run. With runs 3..4 and 8..9 the starts are 2 and 7: position 6 gives run 1 although it lies in
// the gap, so callers must still compare with the run's end.
int RunLines::find_run(int line, int pos) const {
  const ZKIdsMapUM<int, int>& s = starts_(line);
  const int* first = s.GetData();
  if (first == nullptr) return 0;
  return static_cast<int>(std::upper_bound(first, first + s.GetSize(), pos - 1) - first);
}

const double* RunLines::find(int line, int pos) const {
  if (line < 1 || line > lines()) return nullptr;
  const int k = find_run(line, pos);
  if (k < 1 || pos >= end(line, k)) return nullptr;
  return run_data(line, k) + (pos - start(line, k) - 1);
}

void RunLines::grow_to(int n) {
  if (n <= lines()) return;
  starts_.SetSize(n, -1);
  ends_.SetSize(n, -1);
  values_.SetSize(n, -1);
}

// Adds a run holding pos alone, so its marks are pos - 1 and pos + 1. InsertAt counts from 0 while
// operator() counts from 1, hence k - 1 beside k. Touching neighbours are left to the caller to
// merge.
void RunLines::insert_run(int line, int k, int pos, double value) {
  starts_(line).InsertAt(k - 1, pos - 1, 1);
  ends_(line).InsertAt(k - 1, pos + 1, 1);
  values_(line).InsertDefaultAtC(k - 1, 1);
  values_(line)(k).Add(value);
}

void RunLines::remove_run(int line, int k) {
  starts_(line).RemoveAt(k - 1, 1);
  ends_(line).RemoveAt(k - 1, 1);
  values_(line).RemoveAtC(k - 1, 1);
}

// Runs k and k + 1 touch: they become one.
void RunLines::merge_with_next(int line, int k) {
  // The values of run k + 1 must be appended and its end taken over before remove_run drops them;
  // the start of run k stays as it is.
  values_(line)(k).Append(values_(line)(k + 1));
  ends_(line)(k) = ends_(line)(k + 1);
  remove_run(line, k + 1);
}

// Run k loses the entry at pos, strictly inside it: the part after pos becomes run k + 1.
void RunLines::split_at(int line, int k, int pos) {
  // Splitting 3..7 (start 2, end 8) at 5 gives keep = 2 and tail = 2: the runs become 3..4 with
  // marks 2 and 5, and 6..7 with marks 5 and 8. The removed position thus serves as end of the
  // first and start of the second.
  const int s = start(line, k), e = end(line, k);
  const int keep = pos - s - 1;      // values before pos
  const int tail = e - pos - 1;      // values after pos
  values_(line).InsertDefaultAtC(k, 1);
  RunData& after = values_(line)(k + 1);
  after.SetSize(tail, -1);
  // The tail is copied before run k is cut to keep values, which would drop it. The + 1 skips the
  // value at pos itself.
  std::memcpy(after.GetData(), values_(line)(k).GetData() + keep + 1, tail * sizeof(double));
  values_(line)(k).SetSize(keep, -1);
  starts_(line).InsertAt(k, pos, 1);
  ends_(line).InsertAt(k, e, 1);
  ends_(line)(k) = pos;
}

void RunLines::assign(int line, int pos, double value, double min_val) {
  if (line < 1 || pos < 1) raise_assertion(__LINE__, "line >= 1 && pos >= 1");
  // With min_val 0 the comparison is strict, so an exact 0 counts as a removal and any other
  // number is stored. A NaN fails it too and removes the entry.
  const bool significant = std::fabs(value) > 0.9999999999 * min_val;
  if (!significant) {
    if (line > lines()) return;
    const int k = find_run(line, pos);
    if (k < 1 || pos >= end(line, k)) return;
    const int s = start(line, k), e = end(line, k);
    if (pos == s + 1) {
      values_(line)(k).RemoveAt(0, 1);
      starts_(line)(k) = s + 1;
    } else if (pos == e - 1) {
      RunData& v = values_(line)(k);
      v.RemoveAt(v.GetSize() - 1, 1);
      ends_(line)(k) = e - 1;
    } else {
      split_at(line, k, pos);
    }
    // A run of one entry goes through the first branch above: position 5 alone has marks 4 and 6,
    // the start becomes 5, and 5 + 1 >= 6 drops the now empty run.
    if (start(line, k) + 1 >= end(line, k)) remove_run(line, k);
    return;
  }
  if (line > lines()) {
    grow_to(line);
    insert_run(line, 1, pos, value);
    return;
  }
  const int k = find_run(line, pos);
  int touched;
  if (k < 1) {
    insert_run(line, 1, pos, value);
    touched = 1;
  } else if (pos < end(line, k)) {
    // operator() counts from 1, so no - 1 is needed here, unlike the pointer offset in find.
    values_(line)(k)(pos - start(line, k)) = value;
    return;
  } else if (pos == end(line, k)) {
    // Filling 5 between runs 3..4 and 6..7 extends the first to end 6. The second has start 5, and
    // 6 == 5 + 1 makes the merge below join them into 3..7.
    values_(line)(k).Add(value);
    ends_(line)(k) = pos + 1;
    touched = k;
  } else {
    insert_run(line, k + 1, pos, value);
    touched = k + 1;
  }
  // Runs touch when the last position of one plus 1 is the first of the next. A value
  // right after a run joins that run, so only the next run can be met.
  if (touched < runs(line) && end(line, touched) == start(line, touched + 1) + 1) merge_with_next(line, touched);
}

void RunLines::swap_lines(int a, int b) {
  if (a < 1 || b < 1) raise_assertion(__LINE__, "a >= 1 && b >= 1");
  if (a == b) return;
  // Both lines must exist before their storage is swapped; a line added here is empty, so the swap
  // then moves the other line's content into it.
  grow_to(std::max(a, b));
  swap_relocatable(starts_(a), starts_(b));
  swap_relocatable(ends_(a), ends_(b));
  swap_relocatable(values_(a), values_(b));
}

int RunLines::last_position(int line) const {
  if (line < 1 || line > lines()) return 0;
  const int n = runs(line);
  return n > 0 ? end(line, n) - 1 : 0;
}

void RunLines::totals(size_t& marks, size_t& run_count, size_t& value_count) const {
  marks = run_count = value_count = 0;
  for (int l = 1; l <= lines(); ++l) {
    const int n = runs(l);
    marks += static_cast<size_t>(n) + static_cast<size_t>(ends_(l).GetSize());
    run_count += static_cast<size_t>(n);
    for (int k = 1; k <= n; ++k) value_count += static_cast<size_t>(values_(l)(k).GetSize());
  }
}

size_t RunLines::skyline_bytes() const {
  size_t bytes = 0;
  for (int l = 1; l <= lines(); ++l) {
    const int n = runs(l);
    // A line without runs has no first start or last end to read. For the others the gaps count as
    // well: runs 3..4 and 8..9 give 8 * (10 - 2) = 64 bytes.
    if (n < 1) continue;
    // (last - first + 2) with last = end - 1 and first = start + 1
    bytes += 8 * static_cast<size_t>(end(l, n) - start(l, 1));
  }
  return bytes;
}

void RunLines::validate() const {
  if (ends_.GetSize() != lines() || values_.GetSize() != lines())
    raise_assertion(__LINE__, "run_starts, run_ends and run_values of equal length");
  for (int l = 1; l <= lines(); ++l) {
    const int n = runs(l);
    if (ends_(l).GetSize() != n || values_(l).GetSize() != n)
      raise_assertion(__LINE__, "run_starts, run_ends and run_values of equal length");
    for (int k = 1; k <= n; ++k) {
      // Widened to 64 bits so that extreme marks cannot overflow in e - s or s + 1.
      const long long s = start(l, k), e = end(l, k);
      // Requires as many values as positions, at least one entry, and a gap to the previous run.
      // After 3..4 (end 5) a start of 4 is refused because 5 < 5 fails, while a start of 5 passes.
      const bool consistent = s >= 0 && e - s - 1 == values_(l)(k).GetSize() && e - s >= 2 &&
                              (k == 1 || static_cast<long long>(end(l, k - 1)) < s + 1);
      if (!consistent) raise_assertion(__LINE__, "runs ascending, apart and matching their values");
    }
  }
}

// Two lines with 3 runs and 12 values in all give 96 data bytes, 1.5 runs per line and 4 values
// per run.
void run_statistics(const RunLines& lines, size_t& data_bytes, double& runs_per_line, double& values_per_run,
                    size_t& marks, size_t& values) {
  size_t runs = 0;
  lines.totals(marks, runs, values);
  data_bytes = 8 * values;
  // An empty matrix has no averages: 0 rather than a division by zero.
  runs_per_line = lines.lines() > 0 ? static_cast<double>(runs) / lines.lines() : 0.0;
  values_per_run = runs > 0 ? static_cast<double>(values) / static_cast<double>(runs) : 0.0;
}

}  // namespace zk_sparse_runs
