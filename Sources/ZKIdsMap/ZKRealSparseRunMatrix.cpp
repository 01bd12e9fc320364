// The shell of the sparse row and column matrices over their run lines.
#include "ZKIdsMap/ZKRealSparseRunMatrix.h"

#include <cmath>

#include "ZKRealSparseRunLines.h"

namespace {

using zk_sparse_runs::RunLines;

// Gives a sparse matrix its entry access by laying a short-lived RunLines view over its three run
// containers in each call. line_of and position_of turn (row, col) into a line and a position, so
// the code is the same for both values of C. The view holds references, so edits through it land
// in the matrix itself. min_val belongs to the matrix and is handed to each assign, which decides
// whether a value is stored or its entry removed.
template <bool C>
RunLines lines_of(ZKRealSparseRunMatrix<C>& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}
// The view returned here is not const, so the compiler no longer stops a write: const members must
// call only its reading functions.
template <bool C>
RunLines lines_of(const ZKRealSparseRunMatrix<C>& m) {
  return RunLines(m.row_run_starts, m.row_run_ends, m.row_run_values);
}

}  // namespace

template <bool C>
void ZKRealSparseRunMatrix<C>::raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, C ? "Sources/ZKIdsMap/ZKRealSparseColumnMatrix"
                                               : "Sources/ZKIdsMap/ZKRealSparseRowMatrix",
                                       __TIMESTAMP__, "ZKUtils_MFC", 303, expression);
}

template <bool C>
ZKRealSparseRunMatrix<C>::ZKRealSparseRunMatrix(const ZKRealSparseRunMatrix& src)
    : ZKObject(src),
      min_val(src.min_val),
      row_run_starts(src.row_run_starts),
      row_run_ends(src.row_run_ends),
      row_run_values(src.row_run_values) {}

template <bool C>
ZKRealSparseRunMatrix<C>& ZKRealSparseRunMatrix<C>::operator=(const ZKRealSparseRunMatrix& src) {
  if (this == &src) return *this;
  // The threshold travels with the entries, so later writes to the copy are filtered as in the
  // source.
  min_val = src.min_val;
  row_run_starts = src.row_run_starts;
  row_run_ends = src.row_run_ends;
  row_run_values = src.row_run_values;
  return *this;
}

template <bool C>
void ZKRealSparseRunMatrix<C>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  row_run_starts.Serialize(ar);
  row_run_ends.Serialize(ar);
  row_run_values.Serialize(ar);
  // Checked only after loading: the binary search and the offsets into the values rely on
  // ascending runs that match their data, and an archive could hold others.
  if (!ar.IsStoring()) lines_of(*this).validate();
}

template <bool C>
double ZKRealSparseRunMatrix<C>::retrieve(int row, int col) const {
  return lines_of(*this).retrieve(line_of(row, col), position_of(row, col));
}

// Never creates an entry: a position that is not stored raises error 303, where retrieve returns
// 0. Writing through the reference bypasses min_val, and a later assign may move or remove the
// value it refers to.
template <bool C>
double& ZKRealSparseRunMatrix<C>::operator()(int row, int col) {
  double* v = lines_of(*this).find(line_of(row, col), position_of(row, col));
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

template <bool C>
double ZKRealSparseRunMatrix<C>::operator()(int row, int col) const {
  const double* v = lines_of(*this).find(line_of(row, col), position_of(row, col));
  if (v == nullptr) raise_assertion(__LINE__, "entry (row, col) stored");
  return *v;
}

template <bool C>
void ZKRealSparseRunMatrix<C>::assign(int row, int col, double value) {
  lines_of(*this).assign(line_of(row, col), position_of(row, col), value, min_val);
}

template <bool C>
void ZKRealSparseRunMatrix<C>::add(int row, int col, double value) {
  // A small increment is dropped before any lookup. Otherwise an absent entry counts as 0, and the
  // sum goes through assign, so adding -2.5 to a stored 2.5 removes the entry.
  if (std::fabs(value) > below_min_val()) assign(row, col, retrieve(row, col) + value);
}

template <bool C>
int ZKRealSparseRunMatrix<C>::get_nonzero_data_in_row(int, int, AB_UM<double, double>&, AB_UM<int, int>&) const {
  raise_assertion(__LINE__, "0");
}

template <bool C>
size_t ZKRealSparseRunMatrix<C>::check_required_skyline_data_space() const {
  return lines_of(*this).skyline_bytes();
}

template <bool C>
int ZKRealSparseRunMatrix<C>::stored_lines() const {
  return lines_of(*this).lines();
}

template <bool C>
int ZKRealSparseRunMatrix<C>::last_position(int line) const {
  return lines_of(*this).last_position(line);
}

// Exchanges whole line storage without touching single entries, unlike exchange_positions, which
// has to visit each line.
template <bool C>
void ZKRealSparseRunMatrix<C>::exchange_lines(int a, int b) {
  lines_of(*this).swap_lines(a, b);
}

template <bool C>
void ZKRealSparseRunMatrix<C>::exchange_positions(int a, int b) {
  if (a == b) return;
  RunLines lines = lines_of(*this);
  const int n = lines.lines();
  for (int i = 1; i <= n; ++i) {
    // Both values are read before either is written, as the first assign overwrites or removes the
    // entry at a.
    const double va = lines.retrieve(i, a), vb = lines.retrieve(i, b);
    if (va == 0.0 && vb == 0.0) continue;
    // A 0 from an absent entry removes its target: with 7 at a and nothing at b, the entry at a
    // goes and 7 is inserted at b. The values pass the min_val test again on the way.
    lines.assign(i, a, vb, min_val);
    lines.assign(i, b, va, min_val);
  }
}

// The member definitions are in this source file, so other sources can link only against the
// instantiations named here.
template class ZKRealSparseRunMatrix<false>;
template class ZKRealSparseRunMatrix<true>;
