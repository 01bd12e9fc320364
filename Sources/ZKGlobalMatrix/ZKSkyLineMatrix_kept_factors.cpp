// The factors of the last matrix factorised by tiles, kept for the next factorisation:
// where the matrix comes again bit for bit (a step started again from the state it
// started from), its factors are the same bits, so they are taken back (their array
// changes hands, the matrix's array going to the spare), and the pivot checks and
// progress reports run as the factorisation runs them, on the same values.
// The factors' profile goes to the store when the matrix is next cleared or replaced.
// The matrix factorised before then takes the next assembly: a stiffness matrix is
// mostly zeros within its profile, so clearing its few lines of nonzeros costs far
// less than clearing an array of factors.
// The first solution with the kept factors is kept with them: such a step solves its
// first right-hand sides (the reference load and the residual) again, bit for bit.
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKGlobalMatrixModel.h"

namespace {

bool same_bits(const double* a, const double* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

// The count vectors x[j][1..n], back to back.
void pack(double* const* x, int count, size_t n, std::vector<double>& to) {
  to.resize(count * n);
  for (int j = 0; j < count; ++j) std::copy(x[j] + 1, x[j] + 1 + n, to.data() + j * n);
}

}  // namespace

// Larger profiles keep nothing: two more copies of the matrix would weigh more than
// the factorisations they may save.
constexpr unsigned long long kKeptEntries = 1ull << 24;

const double* ZKSkyLineMatrix::keep_matrix() {
  if (profile_size + static_cast<unsigned long long>(number_of_dofs) > kKeptEntries) {
    kept_factors.reset();
    return nullptr;
  }
  if (!kept_factors) kept_factors = std::make_unique<KeptFactors>();
  KeptFactors& k = *kept_factors;
  k.valid = false;  // until the factorisation is through
  k.pending = k.in_matrix = k.cleared = false;
  k.solution.reset();
  const int neq = number_of_dofs;
  k.addresses.resize(static_cast<size_t>(neq));
  for (int j = 1; j <= neq; ++j) k.addresses[static_cast<size_t>(j - 1)] = column_address(j);
  k.diagonal.assign(diagonal.GetData(), diagonal.GetData() + neq);
  // The arrays change hands: the profile's array, the matrix, is kept, and the array of
  // the factors kept before takes the new ones, each entry of which the factorisation
  // writes. A copy of the profile would cost a tenth of the factorisation's time. The
  // matrix kept before waits for the next assembly, where its lines are known.
  LAB_UM<double, double> factors = std::move(k.factor_profile);
  if (k.profile_lines_known) {
    k.spare = std::move(k.profile);
    k.spare_lines = std::move(k.profile_lines);
  } else if (factors.GetSize() == 0) {
    factors = std::move(k.profile);
  }
  k.profile_lines.clear();
  k.profile_lines_known = false;  // until the factorisation has loaded it all
  k.profile = std::move(upper_profile);
  upper_profile = std::move(factors);
  upper_profile.SetSize(profile_size, -1);
  point_lower_profile();
  return k.profile.GetData();
}

void ZKSkyLineMatrix::keep_factors() {
  if (!kept_factors) return;
  KeptFactors& k = *kept_factors;
  k.factor_diagonal.assign(diagonal.GetData(), diagonal.GetData() + number_of_dofs);
  k.pending = k.in_matrix = k.pivots.size() == static_cast<size_t>(number_of_dofs);
}

bool ZKSkyLineMatrix::hand_over_factors() {
  zero_blocks.valid = false;
  if (kept_factors) kept_factors->in_matrix = kept_factors->cleared = false;
  if (!kept_factors || !kept_factors->pending) return false;
  KeptFactors& k = *kept_factors;
  LAB_UM<double, double> before = std::move(k.factor_profile);
  k.factor_profile = std::move(upper_profile);
  const bool clean = k.spare.GetSize() == profile_size && profile_size > 0;
  if (clean) {
    upper_profile = std::move(k.spare);
    double* p = upper_profile.GetData();
    for (const uint32_t line : k.spare_lines) {
      const unsigned long long from = 8ull * line, to = std::min(from + 8, profile_size);
      std::fill(p + from, p + to, 0.0);
    }
  } else {
    upper_profile = std::move(before);
    upper_profile.SetSize(profile_size, -1);
  }
  k.spare.RemoveAll();
  k.spare_lines.clear();
  point_lower_profile();
  k.pending = false;
  k.valid = true;
  return clean;
}

bool ZKSkyLineMatrix::take_kept_factors() {
  if (!kept_factors || !kept_factors->valid || symmetry == 0) return false;
  KeptFactors& k = *kept_factors;
  const int neq = number_of_dofs;
  if (k.addresses.size() != static_cast<size_t>(neq)) return false;
  for (int j = 1; j <= neq; ++j)
    if (k.addresses[static_cast<size_t>(j - 1)] != column_address(j)) return false;
  if (k.diagonal.size() != static_cast<size_t>(neq) || k.profile.GetSize() != profile_size ||
      k.factor_profile.GetSize() != profile_size ||
      !same_bits(diagonal.GetData(), k.diagonal.data(), static_cast<size_t>(neq)) ||
      !same_bits(upper_profile.GetData(), k.profile.GetData(), profile_size))
    return false;
  k.in_matrix = true;
  std::copy(k.factor_diagonal.begin(), k.factor_diagonal.end(), diagonal.GetData());
  if (k.profile_lines_known) {
    // The factors change hands instead of being copied, as after a factorisation; the
    // matrix, the same bits as the kept one, has its lines.
    k.spare = std::move(upper_profile);
    k.spare_lines = k.profile_lines;
    upper_profile = std::move(k.factor_profile);
    point_lower_profile();
    k.valid = k.cleared = false;
    k.pending = true;
  } else {
    std::copy(k.factor_profile.GetData(), k.factor_profile.GetData() + profile_size, upper_profile.GetData());
  }
  // The checks of the factorisation by tiles, after its factors, on the matrix it had.
  ZKSkyLineSerialBlas serial_blas;
  const ZKGmLocationReport report_location;
  for (int c = 1; c <= neq; ++c) {
    const unsigned long long h = column_height(c);
    if (h >= 1) {
      const double g = k.diagonal[static_cast<size_t>(c - 1)];
      const double L = h >= 2 && std::fabs(g) <= ZK_GM_TINY
                           ? cblas_dasum(static_cast<int>(h - 1), k.profile.GetData() + column_address(c - 1), 1)
                           : 0.0;
      zk_skyline_check_pivot(c, g, k.pivots[static_cast<size_t>(c - 1)], L, h);
    }
    report_location(5, c - 1);
  }
  return true;
}

// The diagonal is checked as well: it can be written without the matrix knowing.
bool ZKSkyLineMatrix::holds_kept_factors() const {
  if (!kept_factors || !kept_factors->in_matrix) return false;
  const std::vector<double>& d = kept_factors->factor_diagonal;
  return d.size() == diagonal.GetSize() && same_bits(diagonal.GetData(), d.data(), d.size());
}

bool ZKSkyLineMatrix::take_kept_solution(double* const* x, const int* first, int count, bool own_kernels,
                                         double* out) const {
  if (!holds_kept_factors() || !kept_factors->solution) return false;
  const KeptFactors::Solution& s = *kept_factors->solution;
  const size_t n = diagonal.GetSize();
  if (s.own_kernels != own_kernels || s.first.size() != static_cast<size_t>(count)) return false;
  for (int j = 0; j < count; ++j)
    if (s.first[j] != first[j] || !same_bits(x[j] + 1, s.in.data() + j * n, n)) return false;
  for (int j = 0; j < count; ++j) {
    std::copy(s.out.data() + j * n, s.out.data() + (j + 1) * n, x[j] + 1);
    out[j] = s.sums[j];
  }
  // The progress reports of the sweeps.
  const ZKGmLocationReport report_location;
  for (int e = *std::min_element(first, first + count); e <= static_cast<int>(n); ++e) report_location(6, e - 1);
  return true;
}

void ZKSkyLineMatrix::substitute_or_take_kept(double* const* x, const int* first, int count, int panel_width,
                                              double* out) {
  std::fill(out, out + count, 0.0);
  if (take_kept_solution(x, first, count, panel_width > 0, out)) return;
  const bool keep = holds_kept_factors() && !kept_factors->solution;
  const size_t n = diagonal.GetSize();
  std::unique_ptr<KeptFactors::Solution> s;
  if (keep) {
    s = std::make_unique<KeptFactors::Solution>();
    s->own_kernels = panel_width > 0;
    s->first.assign(first, first + count);
    pack(x, count, n, s->in);
  }
  substitute(x, first, count, panel_width, out);
  if (!keep) return;
  pack(x, count, n, s->out);
  s->sums.assign(out, out + count);
  kept_factors->solution = std::move(s);
}
