// Storage-independent helpers of the global matrix: the repair of a mass matrix's
// diagonal before an eigenvalue solution and a diagnostic print of a vector.
#include <cmath>
#include <cstddef>
#include <ostream>
#include <vector>

#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr double TINY = 2.2250738585072014e-303;

// The diagonal entries of a square matrix, or of a symmetric one packed by rows of its
// upper triangle in a single column.
std::vector<double*> diagonal_of(RM& mass) {
  std::vector<double*> d;
  if (mass.columns() < 2) {
    const double m = static_cast<double>(mass.rows()) * mass.columns();
    const long n = std::lround((std::sqrt(8.0 * m + 1.0) - 1.0) / 2.0);
    // A count that is no triangle number would reach past the storage: stop at its end.
    for (long k = 1; k <= n; ++k) {
      const long at = k + n * (k - 1) - k * (k - 1) / 2;
      if (at > mass.rows()) break;
      d.push_back(&mass(static_cast<int>(at), 1));
    }
  } else {
    for (int k = 1; k <= mass.rows() && k <= mass.columns(); ++k) d.push_back(&mass(k, k));
  }
  return d;
}

}  // namespace

void ZKGlobalMatrix::check_for_zero_masses(RM& mass) {
  const std::vector<double*> d = diagonal_of(mass);
  if (d.empty()) return;  // no mean to take
  double sum = 0.0;
  for (const double* x : d) sum += *x;
  const double limit = 1e-6 * sum / static_cast<double>(d.size());
  int count = 0;
  for (double* x : d)
    if (*x < limit) {
      *x = limit;
      ++count;
    }
  if (count >= 1) zk_issue_message("ZKFEModel", 717, zkint_to_zkstring(count, 0), zkreal_to_zkstring(limit, 0, 0));
}

void ZKGlobalMatrix::mvectp(double* v, size_t n, const char* label) {
  std::ostream* out = ZKZeltoStreams::zkout_ptr();
  if (out == nullptr) return;
  *out << "\n posn : vector " << (label != nullptr ? label : "") << ", length of vector: " << n << "\n";
  for (size_t first = 0; first < n; first += 6) {
    const size_t end = first + 6 < n ? first + 6 : n;
    size_t last = end;  // one past the block's last entry that is not negligible
    while (last > first && !(std::fabs(v[last - 1]) > TINY)) --last;
    if (last == first) continue;
    const std::streamsize width = out->width(), precision = out->precision();
    *out << first + 1;
    for (size_t i = first; i < last; ++i) {
      out->precision(4);
      out->width(12);
      *out << v[i];
    }
    *out << "\n";
    out->width(width);
    out->precision(precision);
  }
}
