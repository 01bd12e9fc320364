// Storage of the sparse elimination matrix: runs of rows and columns, permutations,
// copying and the archive.
#include "ZKIdsMap/ZKRealSparseIndexedRowColumnMatrix.h"

#include <climits>
#include <cmath>
#include <vector>

#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

// Keeps a sparse matrix in which exchanging rows or columns moves no values. Callers use logical
// indices, which phys_row and phys_col translate through permutations; the runs are stored by
// physical index. Values live in row runs, and a second set of runs records for each column which
// rows are occupied, so that next_nonzero_row_id can walk a column. store and erase update both
// sides together, and assign, add and add_line_multiple all end there. After loading,
// validate_loaded checks the indices before the matrix is used.
ZK_IMPLEMENT_OBJECT(ZKRealSparseIndexedRowColumnMatrix, ZKObject, 1)

namespace {

// Row and column runs of one line, by 1-based position.
typedef ZKIdsMapUM<int, int> RunMap;
typedef AB_UM<double, double> RunValues;

}  // namespace

// Orders by falling magnitude. Magnitudes that is_equal accepts as equal put the non-negative
// value first, then the lower row: 4 in row 7 comes before -4 in row 2.
bool ZKRealSparseIndexedRowColumnMatrix::RowMaxOrder::operator()(const RowMaxInfo& x, const RowMaxInfo& y) const {
  const double ax = std::fabs(x.value), ay = std::fabs(y.value);
  if (!is_equal(ax, ay, min_val, min_val)) return ax > ay;
  const bool xneg = x.value < 0.0, yneg = y.value < 0.0;
  if (xneg != yneg) return !xneg;
  return x.row < y.row;
}

ZKRealSparseIndexedRowColumnMatrix::ZKRealSparseIndexedRowColumnMatrix(double min_value)
    : min_val(min_value), row_max_infos(std::make_unique<RowMaxSet>(RowMaxOrder{min_value})) {}

ZKRealSparseIndexedRowColumnMatrix::ZKRealSparseIndexedRowColumnMatrix(const ZKRealSparseIndexedRowColumnMatrix& src)
    : ZKObject(src),
      row_run_starts(src.row_run_starts),
      row_run_values(src.row_run_values),
      physical_row(src.physical_row),
      logical_row(src.logical_row),
      physical_col(src.physical_col),
      logical_col(src.logical_col),
      col_run_starts(src.col_run_starts),
      col_run_ends(src.col_run_ends),
      min_val(src.min_val),
      row_max_infos(std::make_unique<RowMaxSet>(*src.row_max_infos)) {
  // Handles copied from the source would point into the source's set, so only their number is
  // taken over.
  rebuild_row_max_handles(src.row_max_info_of.size());
}

ZKRealSparseIndexedRowColumnMatrix::~ZKRealSparseIndexedRowColumnMatrix() = default;

ZKRealSparseIndexedRowColumnMatrix& ZKRealSparseIndexedRowColumnMatrix::operator=(
    const ZKRealSparseIndexedRowColumnMatrix& src) {
  if (this == &src) return *this;
  row_run_starts = src.row_run_starts;
  row_run_values = src.row_run_values;
  physical_row = src.physical_row;
  logical_row = src.logical_row;
  physical_col = src.physical_col;
  logical_col = src.logical_col;
  col_run_starts = src.col_run_starts;
  col_run_ends = src.col_run_ends;
  min_val = src.min_val;
  row_max_infos = std::make_unique<RowMaxSet>(*src.row_max_infos);
  rebuild_row_max_handles(src.row_max_info_of.size());
  return *this;
}

// The copy's handles refer to the copy's own records.
void ZKRealSparseIndexedRowColumnMatrix::rebuild_row_max_handles(size_t length) {
  // A row without a record keeps end() as its handle. The record of row p belongs to slot p - 1.
  row_max_info_of.assign(length, row_max_infos->end());
  for (auto it = row_max_infos->begin(); it != row_max_infos->end(); ++it) {
    const size_t p = static_cast<size_t>(it->row);
    if (p >= 1 && p <= row_max_info_of.size()) row_max_info_of[p - 1] = it;
  }
}

void ZKRealSparseIndexedRowColumnMatrix::clear_row_max_infos() {
  row_max_infos->clear();
  // Clearing the set invalidates the handles, so they are reset together with it.
  for (auto& h : row_max_info_of) h = row_max_infos->end();
}

// ---------------------------------------------------------------------------------
// Translation and runs.

bool ZKRealSparseIndexedRowColumnMatrix::significant(double v) const { return std::fabs(v) > below_min_val(); }

// The permutation also serves as the range check, so init_indices or a load must have set the size
// before an entry can be accessed.
int ZKRealSparseIndexedRowColumnMatrix::phys_row(int row) const {
  if (row < 1 || row > physical_row.GetSize()) throw_zk(ZKException, 303, "row >= 1 && row <= physical_row.GetSize()");
  return physical_row(row);
}

int ZKRealSparseIndexedRowColumnMatrix::phys_col(int col) const {
  if (col < 1 || col > physical_col.GetSize()) throw_zk(ZKException, 303, "col >= 1 && col <= physical_col.GetSize()");
  return physical_col(col);
}

int ZKRealSparseIndexedRowColumnMatrix::run_length(int r, int k) const { return row_run_values(r)(k).GetSize(); }

// The searches only move the maps' starting guesses.
int ZKRealSparseIndexedRowColumnMatrix::find_row_run(int r, int c) const {
  // Finds the last run whose start lies before c, or 0 if there is none. A start is the column
  // before the run's first, hence the search for c - 1; a miss is read as minus the insertion
  // position. With starts 2 and 7, column 3 hits run 1, column 6 gives -2 and so run 1, and column
  // 2 gives -1 and so 0. The column may still lie past the run's end, which callers must test.
  RunMap& starts = const_cast<RunMap&>(row_run_starts(r));
  if (starts.GetSize() == 0) return 0;
  const int k = starts.get_id(c - 1, -1, 0, 0, 1, nullptr, nullptr, 1);
  return k > 0 ? k : -k - 1;
}

int ZKRealSparseIndexedRowColumnMatrix::find_col_run(int c, int r) const {
  RunMap& starts = const_cast<RunMap&>(col_run_starts(c));
  if (starts.GetSize() == 0) return 0;
  const int j = starts.get_id(r - 1, -1, 0, 0, 1, nullptr, nullptr, 1);
  return j > 0 ? j : -j - 1;
}

// k is the 1-based position the new run will have, while the insertions count from 0. Starts and
// values must change together, since they are matched by position.
void ZKRealSparseIndexedRowColumnMatrix::insert_row_run(int r, int k, int start, double value) {
  RunValues run;
  run.Add(value);
  row_run_starts(r).InsertAt(k - 1, start, 1);
  row_run_values(r).InsertAtC(k - 1, run, 1);
}

void ZKRealSparseIndexedRowColumnMatrix::remove_row_run(int r, int k) {
  row_run_starts(r).RemoveAt(k - 1, 1);
  row_run_values(r).RemoveAtC(k - 1, 1);
}

// Run k of row r joins a neighbour it now touches (last column + 1 = next first column).
void ZKRealSparseIndexedRowColumnMatrix::merge_row_runs(int r, int k) {
  RunMap& starts = row_run_starts(r);
  auto& values = row_run_values(r);
  // A run with start 2 and three values covers columns 3 to 5, so it touches a next run whose
  // start is 5.
  if (k < starts.GetSize() && starts(k) + values(k).GetSize() == starts(k + 1)) {
    values(k).Append(values(k + 1));
    remove_row_run(r, k + 1);
  }
  // The left neighbour comes second: joining it removes run k, and by then run k already contains
  // its right neighbour.
  if (k > 1 && starts(k - 1) + values(k - 1).GetSize() == starts(k)) {
    values(k - 1).Append(values(k));
    remove_row_run(r, k);
  }
}

// A new entry at physical (r, c) enters the column pattern of c.
void ZKRealSparseIndexedRowColumnMatrix::add_to_column_pattern(int r, int c) {
  // A column run is stored by the row before its first and the row after its last: rows 3 to 5 are
  // start 2, end 6. Columns skipped by this growth have no runs.
  if (c > stored_cols()) {
    col_run_starts.SetSize(c, -1);
    col_run_ends.SetSize(c, -1);
    col_run_starts(c).Add(r - 1);
    col_run_ends(c).Add(r + 1);
    return;
  }
  RunMap& starts = col_run_starts(c);
  RunMap& ends = col_run_ends(c);
  int j = find_col_run(c, r);
  if (j == 0) {
    starts.InsertAt(0, r - 1, 1);
    ends.InsertAt(0, r + 1, 1);
    j = 1;
  } else if (r > starts(j) && r < ends(j)) {
    return;
  } else if (r == ends(j)) {
    // The row follows directly on the run, so the run grows by one.
    ends(j) = r + 1;
  } else {
    starts.InsertAt(j, r - 1, 1);
    ends.InsertAt(j, r + 1, 1);
    ++j;
  }
  // Only the right side can need joining, because a row touching the left run was added to that
  // run above. With runs (2, 6) and (6, 9), adding row 6 moves the first end to 7 = 6 + 1, and the
  // two become (2, 9).
  if (j < starts.GetSize() && ends(j) == starts(j + 1) + 1) {
    ends(j) = ends(j + 1);
    starts.RemoveAt(j, 1);
    ends.RemoveAt(j, 1);
  }
}

// The entry at physical (r, c) leaves the column pattern of c.
void ZKRealSparseIndexedRowColumnMatrix::remove_from_column_pattern(int r, int c) {
  if (c > stored_cols()) return;
  RunMap& starts = col_run_starts(c);
  RunMap& ends = col_run_ends(c);
  const int j = find_col_run(c, r);
  if (j == 0) return;
  const int s = starts(j), e = ends(j);
  if (r <= s || r >= e) return;
  if (r == s + 1 && r == e - 1) {
    starts.RemoveAt(j - 1, 1);
    ends.RemoveAt(j - 1, 1);
  } else if (r == s + 1) {
    starts(j) = r;
  } else if (r == e - 1) {
    ends(j) = r;
  } else {
    // Removing row 5 from (2, 9) leaves (2, 5) and (5, 9), that is rows 3 to 4 and 6 to 8. The old
    // end was saved in e because this line overwrites it.
    ends(j) = r;
    starts.InsertAt(j, r, 1);
    ends.InsertAt(j, e, 1);
  }
}

void ZKRealSparseIndexedRowColumnMatrix::store(int r, int c, double value) {
  // Writing beyond the last stored row creates the rows up to r; those in between stay without
  // runs.
  if (r > stored_rows()) {
    row_run_starts.SetSize(r, -1);
    row_run_values.SetSize(r, -1);
    insert_row_run(r, 1, c - 1, value);
    add_to_column_pattern(r, c);
    return;
  }
  const int k = find_row_run(r, c);
  int touched;
  if (k == 0) {
    insert_row_run(r, 1, c - 1, value);
    touched = 1;
  } else {
    const int s = row_run_starts(r)(k), n = run_length(r, k);
    if (c > s && c <= s + n) {
      row_run_values(r)(k)(c - s) = value;  // the column pattern holds it already
      return;
    }
    // With runs over columns 3 to 5 and 7 to 9, column 6 is appended to the first, and
    // merge_row_runs then joins both into 3 to 9.
    if (c == s + n + 1) {
      row_run_values(r)(k).Add(value);
      touched = k;
    } else {
      // The new run goes behind run k, since k is the last one starting before c.
      insert_row_run(r, k + 1, c - 1, value);
      touched = k + 1;
    }
  }
  merge_row_runs(r, touched);
  add_to_column_pattern(r, c);
}

// An entry that is not stored is left alone, so clearing a zero costs just the search.
void ZKRealSparseIndexedRowColumnMatrix::erase(int r, int c) {
  if (r > stored_rows()) return;
  const int k = find_row_run(r, c);
  if (k == 0) return;
  RunMap& starts = row_run_starts(r);
  RunValues& run = row_run_values(r)(k);
  const int s = starts(k), n = run.GetSize();
  if (c > s + n) return;
  if (c == s + 1) {
    run.RemoveAt(0, 1);
    starts(k) = s + 1;
  } else if (c == s + n) {
    run.RemoveAt(n - 1, 1);
  } else {
    // Split: run k keeps the columns before c, a new run takes those after it.
    RunValues tail;
    // The tail is copied before the run is cut. Erasing column 5 from columns 3 to 7 (start 2)
    // gives a tail of two values, cuts the run to columns 3 and 4, and inserts a run with start 5
    // for columns 6 and 7.
    tail.SetSize(s + n - c, -1);
    for (int i = 1; i <= s + n - c; ++i) tail(i) = run(c - s + i);
    run.SetSize(c - s - 1, -1);
    starts.InsertAt(k, c, 1);
    row_run_values(r).InsertAtC(k, tail, 1);
  }
  // The run is looked up again because the insertion above may have moved what run refers to. A
  // run of one value has become empty here and is removed with its start.
  if (row_run_values(r)(k).GetSize() == 0) remove_row_run(r, k);
  remove_from_column_pattern(r, c);
}

// ---------------------------------------------------------------------------------
// Set-up and access.

void ZKRealSparseIndexedRowColumnMatrix::init_indices(int rows, int cols) {
  // Sets both permutations to the identity and leaves the stored runs as they are.
  physical_row.SetSize(rows, -1);
  logical_row.SetSize(rows, -1);
  physical_col.SetSize(cols, -1);
  logical_col.SetSize(cols, -1);
  for (int i = 1; i <= rows; ++i) physical_row(i) = logical_row(i) = i;
  for (int i = 1; i <= cols; ++i) physical_col(i) = logical_col(i) = i;
}

// An entry without storage reads as 0, but an index outside the permutations raises an exception.
double ZKRealSparseIndexedRowColumnMatrix::retrieve(int row, int col) const {
  const int r = phys_row(row), c = phys_col(col);
  if (r > stored_rows()) return 0.0;
  const int k = find_row_run(r, c);
  if (k == 0) return 0.0;
  const int s = row_run_starts(r)(k);
  const RunValues& run = row_run_values(r)(k);
  return c > s && c <= s + run.GetSize() ? run(c - s) : 0.0;
}

double& ZKRealSparseIndexedRowColumnMatrix::operator()(int row, int col) {
  const int r = phys_row(row), c = phys_col(col);
  const int k = r <= stored_rows() ? find_row_run(r, c) : 0;
  // find_row_run guarantees that c lies after the run's start, so testing its end is enough.
  if (k == 0 || c > row_run_starts(r)(k) + run_length(r, k)) throw_zk(ZKException, 303, "entry stored");
  return row_run_values(r)(k)(c - row_run_starts(r)(k));
}

double ZKRealSparseIndexedRowColumnMatrix::operator()(int row, int col) const {
  return const_cast<ZKRealSparseIndexedRowColumnMatrix&>(*this)(row, col);
}

// A value too small to be significant is not stored as a small number; it removes the entry.
void ZKRealSparseIndexedRowColumnMatrix::assign(int row, int col, double value) {
  const int r = phys_row(row), c = phys_col(col);
  if (significant(value))
    store(r, c, value);
  else
    erase(r, c);
}

// A negligible increment is dropped before the lookup, and a sum that cancels erases the entry
// through assign.
void ZKRealSparseIndexedRowColumnMatrix::add(int row, int col, double value) {
  if (significant(value)) assign(row, col, retrieve(row, col) + value);
}

void ZKRealSparseIndexedRowColumnMatrix::add_line_multiple(int src_row, int dst_row, double factor, int /*unused*/) {
  const int r = phys_row(src_row);
  if (r > stored_rows()) return;
  // Collected first: the source row may be the destination.
  std::vector<int> cols;
  std::vector<double> vals;
  const RunMap& starts = row_run_starts(r);
  for (int k = 1; k <= starts.GetSize(); ++k) {
    const RunValues& run = row_run_values(r)(k);
    for (int i = 1; i <= run.GetSize(); ++i) {
      const int lc = logical_col(starts(k) + i);
      // Entries left of the source row's diagonal are skipped. The test needs the logical column,
      // because runs follow the physical order.
      if (lc >= src_row) {
        cols.push_back(lc);
        vals.push_back(run(i));
      }
    }
  }
  // Subtracts factor times the source: a value of 4 with factor 0.5 adds -2. These calls may
  // insert runs or enlarge the row arrays, so nothing is read through starts any more.
  for (size_t i = 0; i < cols.size(); ++i) add(dst_row, cols[i], -factor * vals[i]);
}

// The two arrays must remain inverse to each other. Starting from the identity, exchanging 1 and 3
// gives physical_row(1) = 3 and logical_row(3) = 1, while the stored runs stay in place.
void ZKRealSparseIndexedRowColumnMatrix::swap_lines(int a, int b) {
  const int pa = phys_row(a), pb = phys_row(b);
  physical_row(a) = pb;
  physical_row(b) = pa;
  logical_row(pa) = b;
  logical_row(pb) = a;
}

void ZKRealSparseIndexedRowColumnMatrix::swap_columns(int a, int b) {
  const int pa = phys_col(a), pb = phys_col(b);
  physical_col(a) = pb;
  physical_col(b) = pa;
  logical_col(pa) = b;
  logical_col(pb) = a;
}

int ZKRealSparseIndexedRowColumnMatrix::get_number_of_nonzero_data_in_row(int row) const {
  const int r = phys_row(row);
  if (r > stored_rows()) return 0;
  int n = 0;
  for (int k = 1; k <= row_run_values(r).GetSize(); ++k) n += run_length(r, k);
  return n;
}

// A positive side returns columns right of the diagonal, a negative one those left of it, and 0
// the whole row. Columns come in physical order, so after swap_columns they need not ascend. The
// arrays are not shortened; entries after the returned count are leftovers.
int ZKRealSparseIndexedRowColumnMatrix::get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values,
                                                                AB_UM<int, int>& cols) const {
  const int r = phys_row(row);
  if (r > stored_rows()) return 0;
  int n = 0;
  const RunMap& starts = row_run_starts(r);
  for (int k = 1; k <= starts.GetSize(); ++k) {
    const RunValues& run = row_run_values(r)(k);
    for (int i = 1; i <= run.GetSize(); ++i) {
      const int lc = logical_col(starts(k) + i);
      if ((side > 0 && lc <= row) || (side < 0 && lc >= row)) continue;
      ++n;
      // Arrays too short for the row are grown rather than overrun.
      if (values.GetSize() < n) values.SetSize(n, -1);
      if (cols.GetSize() < n) cols.SetSize(n, -1);
      values(n) = run(i);
      cols(n) = lc;
    }
  }
  return n;
}

// Looks at logical columns from the diagonal onwards. Returns 1 for no or one entry there and 0 as
// soon as a second is found.
int ZKRealSparseIndexedRowColumnMatrix::has_max_one_non_zero_entry_in_row(int row) const {
  const int r = phys_row(row);
  if (r > stored_rows()) return 1;
  int n = 0;
  const RunMap& starts = row_run_starts(r);
  for (int k = 1; k <= starts.GetSize(); ++k) {
    const int len = run_length(r, k);
    for (int i = 1; i <= len; ++i)
      if (logical_col(starts(k) + i) >= row && ++n >= 2) return 0;
  }
  return 1;
}

// Returns the lowest logical row below the given one that has an entry in the column, or INT_MAX.
// The full pattern is searched because physical order says nothing about logical order: physical
// rows 2 and 5 may be logical rows 7 and 4, and for row 3 the answer is 4.
int ZKRealSparseIndexedRowColumnMatrix::next_nonzero_row_id(int row, int col) const {
  const int c = phys_col(col);
  int best = INT_MAX;
  if (c > stored_cols()) return best;
  const RunMap& starts = col_run_starts(c);
  const RunMap& ends = col_run_ends(c);
  for (int j = 1; j <= starts.GetSize(); ++j)
    for (int pr = starts(j) + 1; pr < ends(j); ++pr) {
      const int lr = logical_row(pr);
      if (lr > row && lr < best) best = lr;
    }
  return best;
}

// Takes a physical row, unlike the access methods, and returns the physical column just after the
// run: start 2 with three values gives 6.
int ZKRealSparseIndexedRowColumnMatrix::get_row_top_id(int row, int run) const {
  return row_run_starts(row)(run) + run_length(row, run) + 1;
}

// ---------------------------------------------------------------------------------
// Statistics.

size_t ZKRealSparseIndexedRowColumnMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                                double& values_per_run) const {
  size_t runs = 0, values = 0, col_starts = 0, col_ends = 0;
  for (int r = 1; r <= stored_rows(); ++r) {
    runs += static_cast<size_t>(row_run_starts(r).GetSize());
    for (int k = 1; k <= row_run_values(r).GetSize(); ++k) values += static_cast<size_t>(run_length(r, k));
  }
  for (int c = 1; c <= stored_cols(); ++c) {
    col_starts += static_cast<size_t>(col_run_starts(c).GetSize());
    col_ends += static_cast<size_t>(col_run_ends(c).GetSize());
  }
  data_bytes = 8 * values;
  // An empty matrix has no averages.
  runs_per_row = stored_rows() > 0 ? static_cast<double>(runs) / stored_rows() : 0.0;
  values_per_run = runs > 0 ? static_cast<double>(values) / static_cast<double>(runs) : 0.0;
  const size_t permutations = static_cast<size_t>(physical_row.GetSize()) + logical_row.GetSize() +
                              physical_col.GetSize() + logical_col.GetSize();
  // Marks of column runs weigh 16 bytes each, starts of row runs 4. With 8 values, 2 row runs, 3
  // column runs and 12 permutation entries and no row records, the total is 64 + 4 * (2 + 24 + 12)
  // = 216.
  return data_bytes +
         4 * (runs + 4 * (col_starts + col_ends) + permutations + 2 * (row_max_info_of.size() + row_max_infos->size()));
}

size_t ZKRealSparseIndexedRowColumnMatrix::check_required_skyline_data_space() const {
  size_t bytes = 0;
  for (int r = 1; r <= stored_rows(); ++r) {
    const RunMap& starts = row_run_starts(r);
    const int n = starts.GetSize();
    if (n == 0) continue;
    const int first = starts(1) + 1, last = starts(n) + run_length(r, n);
    // Counts the full span from first to last physical column plus one further slot: columns 3 to
    // 7 take 8 * 6 = 48 bytes.
    bytes += 8 * static_cast<size_t>(last - first + 2);
  }
  return bytes;
}

// ---------------------------------------------------------------------------------
// Archive.

void ZKRealSparseIndexedRowColumnMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // The order of these calls is the archive layout. min_val is not among them, so the receiving
  // matrix keeps its own.
  row_run_starts.Serialize(ar);
  row_run_values.Serialize(ar);
  physical_row.Serialize(ar);
  logical_row.Serialize(ar);
  physical_col.Serialize(ar);
  logical_col.Serialize(ar);
  col_run_starts.Serialize(ar);
  col_run_ends.Serialize(ar);
  if (ar.IsLoading()) {
    // The row records described the previous contents. The handles go first because they point
    // into the set.
    row_max_info_of.clear();
    row_max_infos->clear();
    validate_loaded();
  }
}

namespace {

bool is_inverse_permutation(const AB_UM<int, int>& forward, const AB_UM<int, int>& inverse) {
  const int n = forward.GetSize();
  if (inverse.GetSize() != n) return false;
  for (int i = 1; i <= n; ++i) {
    const int p = forward(i);
    // The range of p is tested before p is used as an index. Finding i again for each i also rules
    // out duplicates in forward.
    if (p < 1 || p > n || inverse(p) != i) return false;
  }
  return true;
}

// Ascending, non-touching runs given by their starts and last positions.
template <class LAST>
bool runs_in_range(const ZKIdsMapUM<int, int>& starts, LAST last_of, int limit) {
  int previous_last = -1;
  for (int k = 1; k <= starts.GetSize(); ++k) {
    const int first = starts(k) + 1, last = last_of(k);
    // Rejects empty runs and runs that touch: 3 to 5 followed by 6 to 8 should have been one run.
    // The initial -1 lets the first run begin at position 1.
    if (starts(k) < 0 || last < first || last > limit || first <= previous_last + 1) return false;
    previous_last = last;
  }
  return true;
}

}  // namespace

// Every position that the loaded runs and permutations will be used to index must lie in
// its array; a matrix that fails is emptied and refused.
void ZKRealSparseIndexedRowColumnMatrix::validate_loaded() {
  const int nrows = physical_row.GetSize(), ncols = physical_col.GetSize();
  // The array lengths are settled first because the loops below index one array by the length of
  // another.
  bool ok = is_inverse_permutation(physical_row, logical_row) && is_inverse_permutation(physical_col, logical_col) &&
            row_run_values.GetSize() == stored_rows() && stored_rows() <= nrows &&
            col_run_ends.GetSize() == stored_cols() && stored_cols() <= ncols;
  for (int r = 1; ok && r <= stored_rows(); ++r) {
    const RunMap& starts = row_run_starts(r);
    // The number of value runs must match before run_length is asked for run k, so this comparison
    // has to stay on the left.
    ok = row_run_values(r).GetSize() == starts.GetSize() &&
         runs_in_range(
             starts, [&](int k) { return starts(k) + run_length(r, k); }, ncols);
  }
  for (int c = 1; ok && c <= stored_cols(); ++c) {
    const RunMap& ends = col_run_ends(c);
    ok = ends.GetSize() == col_run_starts(c).GetSize() &&
         runs_in_range(
             col_run_starts(c), [&](int j) { return ends(j) - 1; }, nrows);
  }
  if (ok) return;
  // Everything is emptied before the exception, so a caller who catches it holds a matrix without
  // rows or columns, on which phys_row raises for any index.
  row_run_starts.RemoveAll();
  row_run_values.RemoveAll();
  col_run_starts.RemoveAll();
  col_run_ends.RemoveAll();
  physical_row.RemoveAll();
  logical_row.RemoveAll();
  physical_col.RemoveAll();
  logical_col.RemoveAll();
  throw_zk(ZKException, 303, "stored runs and permutations in range");
}
