// Sparse indexed row matrix: physical rows stored as runs of consecutive physical
// columns; logical numbers translated through the permutations.
#include "ZKIdsMap/ZKRealSparseIndexedRowMatrix.h"

#include <cmath>
#include <utility>
#include <vector>

#include "ZKRealSparseRunLines.h"

// Stores real matrix rows as runs of neighbouring physical columns, while callers use logical row
// and column numbers. Element access translates through phys_row and phys_col, then works on a
// RunLines built over the three run arrays; row scans go the other way and turn each physical
// column back with log_col. Column swaps touch only the permutations, and so do row swaps once
// rows are indexed. The two column permutations must stay inverse to each other, and init_indices
// has to size them before any element can be reached by column.
ZK_IMPLEMENT_OBJECT(ZKRealSparseIndexedRowMatrix, ZKObject, 1)

namespace {

using zk_sparse_runs::RunLines;

[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKIdsMap/ZKRealSparseIndexedRowMatrix", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, expression);
}

RunLines lines_of(ZKRealSparseIndexedRowMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}
RunLines lines_of(const ZKRealSparseIndexedRowMatrix& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

// A zero or negative n leaves the permutation empty, which for rows means "not indexed".
void set_identity(AB_UM<int, int>& p, int n) {
  p.SetSize(n > 0 ? n : 0, -1);
  for (int i = 1; i <= n; ++i) p(i) = i;
}

}  // namespace

ZKRealSparseIndexedRowMatrix::ZKRealSparseIndexedRowMatrix(double min_value) : min_val(min_value) {}

ZKRealSparseIndexedRowMatrix::ZKRealSparseIndexedRowMatrix(const ZKRealSparseIndexedRowMatrix& src)
    : ZKObject(src),
      min_val(src.min_val),
      row_run_starts(src.row_run_starts),
      row_run_ends(src.row_run_ends),
      row_run_values(src.row_run_values),
      physical_row(src.physical_row),
      physical_col(src.physical_col),
      logical_col(src.logical_col),
      rows_indexed(src.rows_indexed) {}

ZKRealSparseIndexedRowMatrix::~ZKRealSparseIndexedRowMatrix() = default;

ZKRealSparseIndexedRowMatrix& ZKRealSparseIndexedRowMatrix::operator=(const ZKRealSparseIndexedRowMatrix& src) {
  if (this == &src) return *this;
  min_val = src.min_val;
  row_run_starts = src.row_run_starts;
  row_run_ends = src.row_run_ends;
  row_run_values = src.row_run_values;
  physical_row = src.physical_row;
  physical_col = src.physical_col;
  logical_col = src.logical_col;
  rows_indexed = src.rows_indexed;
  return *this;
}

// Loading reads the fields in exactly the order they are stored. The check runs last because it
// compares fields with each other; when it throws, the loaded values are already in the matrix.
void ZKRealSparseIndexedRowMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  row_run_starts.Serialize(ar);
  row_run_ends.Serialize(ar);
  row_run_values.Serialize(ar);
  physical_row.Serialize(ar);
  physical_col.Serialize(ar);
  logical_col.Serialize(ar);
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(rows_indexed);
  } else {
    int32_t flag = 0;
    ar >> flag;
    rows_indexed = flag;
    validate_loaded();
  }
}

// A loaded matrix must be usable: consistent runs, inverse column permutations, row
// permutation entries within the stored numbering.
void ZKRealSparseIndexedRowMatrix::validate_loaded() const {
  lines_of(*this).validate();
  const int n = physical_col.GetSize();
  bool inverse = logical_col.GetSize() == n;
  // The range test comes before logical_col is indexed with the entry. For example, physical_col =
  // 2, 3, 1 passes only with logical_col = 3, 1, 2.
  for (int i = 1; inverse && i <= n; ++i)
    inverse = physical_col(i) >= 1 && physical_col(i) <= n && logical_col(physical_col(i)) == i;
  if (!inverse) raise_assertion(__LINE__, "physical_col and logical_col inverse");
  // phys_row decides by the flag and swap_lines by the array size, so the two must agree.
  if ((rows_indexed != 0) != (physical_row.GetSize() > 0)) raise_assertion(__LINE__, "rows_indexed == (physical_row.GetSize() > 0)");
  for (int i = 1; i <= physical_row.GetSize(); ++i)
    if (physical_row(i) < 1) raise_assertion(__LINE__, "physical_row(i) >= 1");
}

// Resets the numbering only; stored runs stay as they are and are seen through the identity again.
void ZKRealSparseIndexedRowMatrix::init_indices(int rows, int cols) {
  set_identity(physical_row, rows);
  set_identity(physical_col, cols);
  set_identity(logical_col, cols);
  rows_indexed = rows > 0 ? 1 : 0;
}

// Without row indexing the number passes through unchanged and only its lower bound is checked
// here.
int ZKRealSparseIndexedRowMatrix::phys_row(int row) const {
  if (row < 1 || (rows_indexed != 0 && row > physical_row.GetSize()))
    raise_assertion(__LINE__, "row within the row numbering");
  return rows_indexed != 0 ? physical_row(row) : row;
}

int ZKRealSparseIndexedRowMatrix::phys_col(int col) const {
  if (col < 1 || col > physical_col.GetSize()) raise_assertion(__LINE__, "col <= physical_col.GetSize()");
  return physical_col(col);
}

int ZKRealSparseIndexedRowMatrix::log_col(int pcol) const {
  if (pcol < 1 || pcol > logical_col.GetSize()) raise_assertion(__LINE__, "pcol <= logical_col.GetSize()");
  return logical_col(pcol);
}

double ZKRealSparseIndexedRowMatrix::retrieve(int row, int col) const {
  return lines_of(*this).retrieve(phys_row(row), phys_col(col));
}

// Unlike retrieve, this raises when the entry is not stored. A write through the reference does
// not pass min_val, as assign does.
double& ZKRealSparseIndexedRowMatrix::operator()(int row, int col) {
  double* v = lines_of(*this).find(phys_row(row), phys_col(col));
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

double ZKRealSparseIndexedRowMatrix::operator()(int row, int col) const {
  const double* v = lines_of(*this).find(phys_row(row), phys_col(col));
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

void ZKRealSparseIndexedRowMatrix::assign(int row, int col, double value) {
  lines_of(*this).assign(phys_row(row), phys_col(col), value, min_val);
}

void ZKRealSparseIndexedRowMatrix::add(int row, int col, double value) {
  // The threshold applies to the addend, not to the sum: a tiny contribution leaves the row
  // untouched.
  if (std::fabs(value) > below_min_val()) assign(row, col, retrieve(row, col) + value);
}

// Subtracts factor times src_row from dst_row, using only entries at or right of src_row's
// diagonal. With factor 0.5, a source entry of 4 adds -2 to the same logical column of dst_row.
void ZKRealSparseIndexedRowMatrix::add_line_multiple(int src_row, int dst_row, double factor, int) {
  // The entries are taken first: dst_row may be src_row.
  std::vector<std::pair<int, double>> entries;
  lines_of(*this).for_each(phys_row(src_row), [&](int pc, double v) {
    const int c = log_col(pc);
    if (c >= src_row) entries.emplace_back(c, v);
  });
  for (const auto& [c, v] : entries) add(dst_row, c, -factor * v);
}

void ZKRealSparseIndexedRowMatrix::swap_lines(int a, int b) {
  if (physical_row.GetSize() > 0) {
    // Called for the range checks alone, so a bad row number raises before the permutation
    // changes.
    phys_row(a);
    phys_row(b);
    std::swap(physical_row(a), physical_row(b));
  } else {
    lines_of(*this).swap_lines(a, b);
  }
}

// Both directions are swapped together to keep them inverse. Starting from the identity, swapping
// 2 and 5 gives physical_col(2) = 5 and logical_col(5) = 2. No stored value moves.
void ZKRealSparseIndexedRowMatrix::swap_columns(int a, int b) {
  const int pa = phys_col(a), pb = phys_col(b);
  std::swap(physical_col(a), physical_col(b));
  std::swap(logical_col(pa), logical_col(pb));
}

int ZKRealSparseIndexedRowMatrix::get_col_id_for_max_elem_in_row(int row, int after_col, int before_col,
                                                                 int default_col) const {
  zk_sparse_runs::MaxElementPick pick;
  // Storage order: ascending physical column.
  lines_of(*this).for_each(phys_row(row), [&](int pc, double v) {
    const int h = log_col(pc);
    // Both bounds are exclusive and the diagonal is a further lower limit: row 3 with after_col 1
    // and before_col 6 considers columns 3, 4 and 5.
    if (h >= row && h > after_col && h < before_col) pick.visit(h, v);
  });
  return pick.result(row, default_col);
}

// Counts stored entries from the diagonal rightwards without looking at their values, so a stored
// zero counts too. An empty remainder also returns 1.
int ZKRealSparseIndexedRowMatrix::has_max_one_non_zero_entry_in_row(int row) const {
  int n = 0;
  lines_of(*this).for_each(phys_row(row), [&](int pc, double) {
    if (log_col(pc) >= row) ++n;
  });
  return n >= 2 ? 0 : 1;
}

int ZKRealSparseIndexedRowMatrix::get_nonzero_data_in_row(int row, int side, AB_UM<double, double>& values,
                                                          AB_UM<int, int>& cols) const {
  int n = 0;
  lines_of(*this).for_each(phys_row(row), [&](int pc, double v) {
    const int c = log_col(pc);
    // A positive side keeps entries right of the diagonal, a negative one those left of it, and
    // zero keeps all. With entries in columns 1, 3 and 5 of row 3, side 1 yields column 5, side -1
    // column 1, and side 0 all three.
    if ((side > 0 && c <= row) || (side < 0 && c >= row)) return;
    ++n;
    // The arrays are written, not grown: a short one is the caller's error.
    if (n > values.GetSize() || n > cols.GetSize()) raise_assertion(__LINE__, "values and cols hold every entry");
    values(n) = v;
    // Entries arrive by physical column, so after column swaps cols need not be ascending.
    cols(n) = c;
  });
  return n;
}

// Counts the whole row on both sides of the diagonal, which is the array size
// get_nonzero_data_in_row needs with side 0.
int ZKRealSparseIndexedRowMatrix::get_number_of_nonzero_data_in_row(int row) const {
  int n = 0;
  lines_of(*this).for_each(phys_row(row), [&](int, double) { ++n; });
  return n;
}

size_t ZKRealSparseIndexedRowMatrix::check_required_space(size_t& data_bytes, double& runs_per_row,
                                                          double& values_per_run) const {
  size_t marks = 0, values = 0;
  zk_sparse_runs::run_statistics(lines_of(*this), data_bytes, runs_per_row, values_per_run, marks, values);
  const size_t permutations = static_cast<size_t>(physical_row.GetSize()) +
                              static_cast<size_t>(physical_col.GetSize()) + static_cast<size_t>(logical_col.GetSize());
  // Marks and permutation entries count 4 bytes each, values 8: 10 marks, 9 permutation entries
  // and 20 values give 4 * 19 + 160 = 236.
  return 4 * (marks + permutations) + 8 * values;
}

size_t ZKRealSparseIndexedRowMatrix::check_required_skyline_data_space() const {
  return lines_of(*this).skyline_bytes();
}
