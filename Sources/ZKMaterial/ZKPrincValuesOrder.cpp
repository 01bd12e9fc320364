// Descending order of principal values, with marks or with direction columns.
#include <cmath>
#include <utility>

#include "ZKTensorV/ZKPolarDecomposition.h"

namespace {

constexpr double kTinyLength = 2.2250738585072014e-303;

// A pair is exchanged when the first is not >= the second; a NaN counts as smaller than
// every number, so NaNs sink to the end and the passes terminate.
bool out_of_order(double first, double second) {
  if (std::isnan(second)) return false;
  if (std::isnan(first)) return true;
  return !(first >= second);
}

// Bubble sort (equal values keep their order); swap(i) exchanges the companions of the
// pair (i, i+1).
template <class SWAP>
void bubble_sort_descending(RCV& values, int n, SWAP swap) {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int i = 1; i < n; ++i) {
      if (!out_of_order(values(i), values(i + 1))) continue;
      std::swap(values(i), values(i + 1));
      swap(i);
      exchanged = true;
    }
  }
}

}  // namespace

void order_princ_values(RCV& values, AB_UM<unsigned int, unsigned int>& marks) {
  const int n = values.rows();
  if (marks.GetSize() != n) marks.SetSizeAndZero(n, -1);
  bubble_sort_descending(values, n, [&marks](int i) { std::swap(marks(i), marks(i + 1)); });
}

void order_princ_values(RM& vectors, RCV& values) {
  const int n = vectors.columns() < values.rows() ? vectors.columns() : values.rows();
  // Rows 1 and 2 of the two columns, and row 3 for three values; the whole columns for
  // directions of more than three components.
  const int rows = vectors.rows();
  const int swapped_rows = n >= 3 ? rows : (rows < 2 ? rows : 2);
  bubble_sort_descending(values, n, [&](int i) {
    for (int r = 1; r <= swapped_rows; ++r) std::swap(vectors(r, i), vectors(r, i + 1));
  });
  if (n == 3 && rows >= 3) {
    const double cx = vectors(2, 1) * vectors(3, 2) - vectors(3, 1) * vectors(2, 2);
    const double cy = vectors(3, 1) * vectors(1, 2) - vectors(1, 1) * vectors(3, 2);
    const double cz = vectors(1, 1) * vectors(2, 2) - vectors(2, 1) * vectors(1, 2);
    if (cx * vectors(1, 3) + cy * vectors(2, 3) + cz * vectors(3, 3) < 0.0)
      for (int r = 1; r <= rows; ++r) vectors(r, 2) = -vectors(r, 2);
  }
  const int length_rows = n < rows ? n : rows;
  for (int j = 1; j <= n; ++j) {
    double sum = 0.0;
    for (int r = 1; r <= length_rows; ++r) sum += vectors(r, j) * vectors(r, j);
    const double length = std::sqrt(sum);
    if (length > kTinyLength)
      for (int r = 1; r <= length_rows; ++r) vectors(r, j) /= length;
  }
}
