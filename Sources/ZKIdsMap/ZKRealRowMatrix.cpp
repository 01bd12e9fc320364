// Profile row matrix: one band of consecutive columns per row.
#include "ZKIdsMap/ZKRealRowMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Stores for each row one contiguous band of values and the number of columns that precede it.
// Column col of a row is element col - offset of its band, so offset 3 with four values covers
// columns 4 to 7, and retrieve reads everything outside as 0. assign does the work of widening and
// trimming bands; add and most column exchanges go through it. row_offsets and row_bands must keep
// equal lengths, which add_rows ensures when a row beyond the end is written.
ZK_IMPLEMENT_OBJECT(ZKRealRowMatrix, ZKObject, 1)

namespace {

// The line comes in as an argument because __LINE__ used in here would report this helper instead
// of the failed check.
[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKIdsMap/ZKRealRowMatrix", __TIMESTAMP__, "ZKUtils_MFC", 303,
                                       expression);
}

// A value is significant when its magnitude exceeds tol - 1e-10.
inline double threshold(double tol) { return tol - 1e-10; }

}  // namespace

ZKRealRowMatrix::ZKRealRowMatrix() = default;

ZKRealRowMatrix::ZKRealRowMatrix(const ZKRealRowMatrix& src)
    : ZKObject(src), row_offsets(src.row_offsets), row_bands(src.row_bands) {}

ZKRealRowMatrix::~ZKRealRowMatrix() = default;

ZKRealRowMatrix& ZKRealRowMatrix::operator=(const ZKRealRowMatrix& src) {
  if (this == &src) return *this;
  row_offsets = src.row_offsets;
  row_bands = src.row_bands;
  return *this;
}

void ZKRealRowMatrix::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  row_offsets.Serialize(ar);
  row_bands.Serialize(ar);
  if (!ar.IsStoring()) {
    // Other methods test a row against row_offsets alone and then index row_bands with it, so
    // arrays of different length must not get through.
    bool consistent = row_offsets.GetSize() == row_bands.GetSize();
    for (int r = 1; consistent && r <= row_offsets.GetSize(); ++r) consistent = row_offsets(r) >= 0;
    if (!consistent) raise_assertion(__LINE__, "row_offsets and row_bands of equal length");
  }
}

void ZKRealRowMatrix::add_rows(int n) {
  const int old = row_offsets.GetSize();
  if (n <= old) return;
  row_offsets.SetSizeAndZero(n, -1);
  row_bands.SetSize(n, -1);
}

double ZKRealRowMatrix::retrieve(int row, int col) const {
  if (row < 1 || row > row_offsets.GetSize()) return 0.0;
  const AB_UM<double, double>& band = row_bands(row);
  const int off = row_offsets(row);
  if (band.GetSize() == 0 || col <= off || col > off + band.GetSize()) return 0.0;
  return band(col - off);
}

// Gives direct access to a stored element and raises outside the band, where retrieve would return
// 0. Values written through the reference bypass the tolerance and trimming of assign.
double& ZKRealRowMatrix::operator()(int row, int col) {
  if (row < 1 || row > row_offsets.GetSize() || col <= row_offsets(row) ||
      col > row_offsets(row) + row_bands(row).GetSize())
    raise_assertion(__LINE__, "(row, col) inside the row's band");
  return row_bands(row)(col - row_offsets(row));
}

double ZKRealRowMatrix::operator()(int row, int col) const {
  return const_cast<ZKRealRowMatrix*>(this)->operator()(row, col);
}

// A significant value is stored, widening the band if needed. A negligible one does not create or
// widen anything: it trims the band at either end, or overwrites an element in the middle, since a
// band cannot have gaps.
void ZKRealRowMatrix::assign(int row, int col, double value, double tol) {
  if (row < 1 || col < 1) raise_assertion(__LINE__, "row >= 1 && col >= 1");
  const double t = threshold(tol);
  if (std::fabs(value) > t) {
    add_rows(row);
    AB_UM<double, double>& band = row_bands(row);
    int& off = row_offsets(row);
    const int len = band.GetSize();
    if (len == 0) {
      off = col - 1;
      band.Add(value);
    } else if (col <= off) {
      // For a band over columns 4 to 7 and col 2, two zeros go in front for columns 2 and 3, the
      // first is then overwritten, and the offset drops from 3 to 1.
      band.InsertAt(0, 0.0, off - col + 1);
      band(1) = value;
      off = col - 1;
    } else if (col > off + len) {
      // For the same band and col 10, two zeros fill columns 8 and 9 before the value is added.
      band.InsertAt(len, 0.0, col - off - len - 1);
      band.Add(value);
    } else {
      band(col - off) = value;
    }
    return;
  }
  if (row > row_offsets.GetSize()) return;
  AB_UM<double, double>& band = row_bands(row);
  int& off = row_offsets(row);
  const int len = band.GetSize();
  if (len == 0 || col <= off || col > off + len) return;
  // With offset 3 and values 5, 0, 0, 7, clearing column 4 drops three elements; the offset
  // becomes 6 and column 7 remains.
  if (col == off + 1) {
    // The first value goes, with the negligible values that follow it.
    int drop = 1;
    while (drop < len && std::fabs(band(drop + 1)) < t) ++drop;
    band.RemoveAt(0, drop);
    off += drop;
  } else if (col == off + len) {
    // The last value goes, with the negligible values before it.
    int drop = 1;
    while (drop < len && std::fabs(band(len - drop)) < t) ++drop;
    band.RemoveAt(len - drop, drop);
  } else {
    band(col - off) = value;
  }
  if (band.GetSize() == 0) off = 0;
}

// A negligible increment is ignored. If the sum cancels, as in 5 + -5, assign treats the result as
// a removal.
void ZKRealRowMatrix::add(int row, int col, double value, double tol) {
  if (std::fabs(value) > threshold(tol)) assign(row, col, retrieve(row, col) + value, tol);
}

// Returns row itself when the row has no values. The margin of 1e-10 makes the leftmost of equally
// large magnitudes win, so -3 followed by 3 gives the column of -3.
int ZKRealRowMatrix::get_col_id_for_max_elem_in_row(int row) const {
  if (row < 1 || row > row_offsets.GetSize() || row_bands(row).GetSize() == 0) return row;
  const AB_UM<double, double>& band = row_bands(row);
  int best = 1;
  double largest = std::fabs(band(1));
  for (int i = 2; i <= band.GetSize(); ++i) {
    if (std::fabs(band(i)) > largest + 1e-10) {
      largest = std::fabs(band(i));
      best = i;
    }
  }
  return row_offsets(row) + best;
}

void ZKRealRowMatrix::swap_columns(int a, int b, double tol) {
  if (a == b) return;
  const double t = threshold(tol);
  for (int r = 1; r <= row_offsets.GetSize(); ++r) {
    AB_UM<double, double>& band = row_bands(r);
    const int off = row_offsets(r), len = band.GetSize();
    const bool inside = a > off && a <= off + len && b > off && b <= off + len;
    if (inside && std::fabs(band(a - off)) > t && std::fabs(band(b - off)) > t) {
      std::swap(band(a - off), band(b - off));
    } else {
      // Both values are read before the first assign, which may trim or move the band. With 7, 8
      // in columns 4 and 5, exchanging 5 and 6 first shortens the band to 7 and then extends it to
      // 7, 0, 8.
      const double va = retrieve(r, a), vb = retrieve(r, b);
      assign(r, a, vb, tol);
      assign(r, b, va, tol);
    }
  }
}

void ZKRealRowMatrix::swap_lines(int a, int b) {
  if (a < 1 || b < 1) raise_assertion(__LINE__, "a >= 1 && b >= 1");
  if (a == b) return;
  // Exchanging with a row beyond the end first creates it as an empty row.
  add_rows(std::max(a, b));
  std::swap(row_offsets(a), row_offsets(b));
  // Bands relocate as bytes, as the containers move them.
  AB_UM<double, double> tmp(std::move(row_bands(a)));
  row_bands(a) = std::move(row_bands(b));
  row_bands(b) = std::move(tmp);
}

// Counts 4 bytes per row offset and 8 per stored value: 3 rows with 10 values give 92.
size_t ZKRealRowMatrix::check_required_space() const {
  size_t values = 0;
  for (int r = 1; r <= row_bands.GetSize(); ++r) values += static_cast<size_t>(row_bands(r).GetSize());
  return 4 * static_cast<size_t>(row_offsets.GetSize()) + 8 * values;
}
