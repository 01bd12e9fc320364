// Fixed-size kernels of the isoparametric mapping, unrolled at compile time for one
// space dimension d and one node count n, and the closed-form 2 x 2 and 3 x 3 inverse.
//
//   J = D^T X^T   J(a, i) = sum_k D(k, a) X(i, k)      D: n x d, X: d x (>= n)
//   G = D Jinv^T  G(k, i) = sum_a D(k, a) Jinv(i, a)
//
// The kernels read and write the given entries only (columns of X and rows of G beyond
// n are not touched), check nothing and allocate nothing; they give the values of the
// general products up to the order of summation.
#pragma once

#include <immintrin.h>

#include <cmath>
#include <utility>

#include "ZKRealMatrix/ZKRMExc.h"
#include "ZKRealMatrix/ZKRealMatrix.h"

namespace zk_fixed_kernels {

template <std::size_t... K>
inline double jacobian_entry(double* const* D, double* const* X, int a, int i, std::index_sequence<K...>) {
  return (0.0 + ... + (D[a][K + 1] * X[K + 1][i]));
}

template <int d, std::size_t... A>
inline double derivative_entry(double* const* D, double* const* Jinv, int k, int i, std::index_sequence<A...>) {
  return (0.0 + ... + (D[A + 1][k] * Jinv[A + 1][i]));
}

}  // namespace zk_fixed_kernels

template <int d, int n>
inline void fixed_transp_multiplication_transp(RM& D, RM& X, RM& J) {
  static_assert(d == 2 || d == 3, "two or three space dimensions");
  double* const* Dt = D.get_column_table();
  double* const* Xt = X.get_column_table();
  double* const* Jt = J.get_column_table();
  for (int a = 1; a <= d; ++a)
    for (int i = 1; i <= d; ++i)
      Jt[i][a] = zk_fixed_kernels::jacobian_entry(Dt, Xt, a, i, std::make_index_sequence<n>{});
}

template <int d, int n>
inline void fixed_multiplication_transp(RM& D, RM& Jinv, RM& G) {
  static_assert(d == 2 || d == 3, "two or three space dimensions");
  double* const* Dt = D.get_column_table();
  double* const* It = Jinv.get_column_table();
  double* const* Gt = G.get_column_table();
  for (int k = n; k >= 1; --k)  // from the last node to the first
    for (int i = 1; i <= d; ++i)
      Gt[i][k] = zk_fixed_kernels::derivative_entry<d>(Dt, It, k, i, std::make_index_sequence<d>{});
}

// Products of matrices of sizes fixed at compile time, c = a b (a: R x K, b: K x C) and
// c = aT b (a: K x R), whose entries are those of multiplication and transp_multiplication
// bit for bit: each is one sum from 0 over k in increasing order of the products of an
// entry of a and one of b, with no other operation. The sizes are not checked; c must not
// share storage with a or b.
// The loops are unrolled in full, so that the sums stay in registers (and go side by side
// in vector lanes, each lane one sum as written).
namespace zk_fixed_kernels {

// c(i, j) = sum over k of a(i, k) b(k, j), a(i, k) the entry a_ik gives (0-based).
template <int R, int K, int C, class Entry>
inline void fixed_sums(Entry&& a_ik, const double* Bv, double* Cv) {
#pragma GCC unroll 64
  for (int j = 0; j < C; ++j) {
    const double* bj = Bv + K * j;
    double acc[R];
#pragma GCC unroll 64
    for (int i = 0; i < R; ++i) acc[i] = 0.0;
#pragma GCC unroll 64
    for (int k = 0; k < K; ++k)
#pragma GCC unroll 64
      for (int i = 0; i < R; ++i) acc[i] += a_ik(i, k) * bj[k];
#pragma GCC unroll 64
    for (int i = 0; i < R; ++i) Cv[i + R * j] = acc[i];
  }
}

// The same sums four lanes wide where the processor has AVX: each lane still one sum from
// 0 in increasing k, of separate products and additions (no fused multiply-add), so the
// bits do not change. The build targets no particular processor, hence the check at run time.
[[gnu::always_inline]] inline bool avx_sums_available() {
  static const bool available = __builtin_cpu_supports("avx");
  return available;
}

// c = a b, a (R x K) by columns: the lanes run down a's columns.
template <int R, int K, int C>
__attribute__((target("avx"))) void avx_sums(const double* A, const double* Bv, double* Cv) {
  constexpr int quads = R / 4;
  constexpr bool pair = R % 4 >= 2, single = R % 2 == 1;
#pragma GCC unroll 64
  for (int j = 0; j < C; ++j) {
    const double* bj = Bv + K * j;
    __m256d acc[quads > 0 ? quads : 1];
#pragma GCC unroll 16
    for (int q = 0; q < quads; ++q) acc[q] = _mm256_setzero_pd();
    __m128d acc2 = _mm_setzero_pd();
    double acc1 = 0.0;
#pragma GCC unroll 64
    for (int k = 0; k < K; ++k) {
      const double* ak = A + R * k;
      const __m256d bk = _mm256_broadcast_sd(bj + k);
#pragma GCC unroll 16
      for (int q = 0; q < quads; ++q) acc[q] = _mm256_add_pd(acc[q], _mm256_mul_pd(_mm256_loadu_pd(ak + 4 * q), bk));
      if constexpr (pair)
        acc2 = _mm_add_pd(acc2, _mm_mul_pd(_mm_loadu_pd(ak + 4 * quads), _mm256_castpd256_pd128(bk)));
      if constexpr (single) acc1 += ak[R - 1] * bj[k];
    }
    double* cj = Cv + R * j;
#pragma GCC unroll 16
    for (int q = 0; q < quads; ++q) _mm256_storeu_pd(cj + 4 * q, acc[q]);
    if constexpr (pair) _mm_storeu_pd(cj + 4 * quads, acc2);
    if constexpr (single) cj[R - 1] = acc1;
  }
}

// acc + lanes b, the product rounded before the sum.
__attribute__((target("avx"), always_inline)) inline __m256d avx_add_product(__m256d acc, __m256d lanes, double b) {
  return _mm256_add_pd(acc, _mm256_mul_pd(lanes, _mm256_set1_pd(b)));
}
__attribute__((target("avx"), always_inline)) inline __m128d avx_add_product(__m128d acc, __m128d lanes, double b) {
  return _mm_add_pd(acc, _mm_mul_pd(lanes, _mm_set1_pd(b)));
}

// c = aT b, a (K x R) by columns: column i of a gives output i, so four (two) columns are
// turned into lanes by transposing blocks of four (two) entries of k. For an odd K the
// last entries would be gathered one by one, which costs more than the plain sums.
template <int R, int K, int C>
__attribute__((target("avx"))) void avx_transp_sums(const double* A, const double* Bv, double* Cv) {
  static_assert(R % 2 == 0 && K % 2 == 0, "outputs and terms in pairs");
  constexpr int quads = R / 4;
  constexpr bool pair = R % 4 == 2;
#pragma GCC unroll 64
  for (int j = 0; j < C; ++j) {
    const double* bj = Bv + K * j;
    double* cj = Cv + R * j;
#pragma GCC unroll 16
    for (int q = 0; q < quads; ++q) {
      const double* c0 = A + K * (4 * q);
      const double *c1 = c0 + K, *c2 = c1 + K, *c3 = c2 + K;
      __m256d acc = _mm256_setzero_pd();
      int k = 0;
#pragma GCC unroll 16
      for (; k + 4 <= K; k += 4) {
        const __m256d r0 = _mm256_loadu_pd(c0 + k), r1 = _mm256_loadu_pd(c1 + k), r2 = _mm256_loadu_pd(c2 + k),
                      r3 = _mm256_loadu_pd(c3 + k);
        const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
        acc = avx_add_product(acc, _mm256_permute2f128_pd(t0, t2, 0x20), bj[k]);
        acc = avx_add_product(acc, _mm256_permute2f128_pd(t1, t3, 0x20), bj[k + 1]);
        acc = avx_add_product(acc, _mm256_permute2f128_pd(t0, t2, 0x31), bj[k + 2]);
        acc = avx_add_product(acc, _mm256_permute2f128_pd(t1, t3, 0x31), bj[k + 3]);
      }
      if constexpr (K % 4 >= 2) {
        const __m256d u0 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c0 + k)), _mm_loadu_pd(c2 + k), 1);
        const __m256d u1 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(c1 + k)), _mm_loadu_pd(c3 + k), 1);
        acc = avx_add_product(acc, _mm256_unpacklo_pd(u0, u1), bj[k]);
        acc = avx_add_product(acc, _mm256_unpackhi_pd(u0, u1), bj[k + 1]);
      }
      _mm256_storeu_pd(cj + 4 * q, acc);
    }
    if constexpr (pair) {
      const double* c0 = A + K * (4 * quads);
      const double* c1 = c0 + K;
      __m128d acc = _mm_setzero_pd();
      int k = 0;
#pragma GCC unroll 16
      for (; k + 2 <= K; k += 2) {
        const __m128d q0 = _mm_loadu_pd(c0 + k), q1 = _mm_loadu_pd(c1 + k);
        acc = avx_add_product(acc, _mm_unpacklo_pd(q0, q1), bj[k]);
        acc = avx_add_product(acc, _mm_unpackhi_pd(q0, q1), bj[k + 1]);
      }
      _mm_storeu_pd(cj + 4 * quads, acc);
    }
  }
}

// to[i] += f from[i] for i < N, four entries at a time, each product rounded before its sum.
template <int N>
__attribute__((target("avx"))) void avx_add_scaled(double f, const double* from, double* to) {
  constexpr int quads = N / 4;
  const __m256d f4 = _mm256_set1_pd(f);
#pragma GCC unroll 64
  for (int q = 0; q < quads; ++q)
    _mm256_storeu_pd(to + 4 * q,
                     _mm256_add_pd(_mm256_loadu_pd(to + 4 * q), _mm256_mul_pd(f4, _mm256_loadu_pd(from + 4 * q))));
#pragma GCC unroll 4
  for (int i = 4 * quads; i < N; ++i) to[i] += f * from[i];
}

// The sums as written, out of line: the callers' dispatch then stays small.
template <int R, int K, int C>
[[gnu::noinline]] void plain_sums(const double* A, const double* Bv, double* Cv) {
  fixed_sums<R, K, C>([A](int i, int k) { return A[i + R * k]; }, Bv, Cv);
}

template <int R, int K, int C>
[[gnu::noinline]] void plain_transp_sums(const double* A, const double* Bv, double* Cv) {
  fixed_sums<R, K, C>([A](int i, int k) { return A[k + K * i]; }, Bv, Cv);
}

}  // namespace zk_fixed_kernels

template <int R, int K, int C>
[[gnu::always_inline]] inline void fixed_multiplication(const RM& a, const RM& b, RM& c) {
  const double* A = a.get_data();
  const double* Bv = b.get_data();
  double* Cv = c.get_data();
  if constexpr (R >= 4)
    if (zk_fixed_kernels::avx_sums_available()) return zk_fixed_kernels::avx_sums<R, K, C>(A, Bv, Cv);
  zk_fixed_kernels::plain_sums<R, K, C>(A, Bv, Cv);
}

template <int R, int K, int C>
[[gnu::always_inline]] inline void fixed_transp_multiplication(const RM& a, const RM& b, RM& c) {
  const double* A = a.get_data();
  const double* Bv = b.get_data();
  double* Cv = c.get_data();
  if constexpr (R >= 4 && R % 2 == 0 && K % 2 == 0)
    if (zk_fixed_kernels::avx_sums_available()) return zk_fixed_kernels::avx_transp_sums<R, K, C>(A, Bv, Cv);
  zk_fixed_kernels::plain_transp_sums<R, K, C>(A, Bv, Cv);
}

// Rule of Sarrus.
inline double fixed_det3(const RM& A) {
  return A(1, 1) * A(2, 2) * A(3, 3) + A(1, 2) * A(2, 3) * A(3, 1) + A(1, 3) * A(2, 1) * A(3, 2) -
         A(1, 3) * A(2, 2) * A(3, 1) - A(1, 1) * A(2, 3) * A(3, 2) - A(1, 2) * A(2, 1) * A(3, 3);
}

// B = inverse of A (both d x d); returns det A. A determinant of magnitude at most
// 2.2250738585072014e-303 (a NaN included) raises 302 and leaves B as it was.
template <int d>
inline double InvertA(const RM& A, RM& B);

template <>
inline double InvertA<2>(const RM& A, RM& B) {
  const double det = A(1, 1) * A(2, 2) - A(2, 1) * A(1, 2);
  if (!(std::fabs(det) > 2.2250738585072014e-303)) throw_zk(ZKRMExc, 302);
  const double f = 1.0 / det;
  B(1, 1) = A(2, 2) * f;
  B(2, 1) = -(A(2, 1) * f);
  B(1, 2) = -(A(1, 2) * f);
  B(2, 2) = A(1, 1) * f;
  return det;
}

template <>
inline double InvertA<3>(const RM& A, RM& B) {
  const double c11 = A(2, 2) * A(3, 3) - A(3, 2) * A(2, 3);
  const double c12 = A(3, 1) * A(2, 3) - A(2, 1) * A(3, 3);
  const double c13 = A(2, 1) * A(3, 2) - A(3, 1) * A(2, 2);
  const double det = A(1, 2) * c12 + A(1, 1) * c11 + A(1, 3) * c13;
  if (!(std::fabs(det) > 2.2250738585072014e-303)) throw_zk(ZKRMExc, 302);
  const double f = 1.0 / det;
  const double b12 = A(1, 3) * A(3, 2) - A(1, 2) * A(3, 3), b22 = A(1, 1) * A(3, 3) - A(1, 3) * A(3, 1),
               b32 = A(1, 2) * A(3, 1) - A(1, 1) * A(3, 2);
  const double b13 = A(1, 2) * A(2, 3) - A(1, 3) * A(2, 2), b23 = A(1, 3) * A(2, 1) - A(1, 1) * A(2, 3),
               b33 = A(1, 1) * A(2, 2) - A(1, 2) * A(2, 1);
  B(1, 1) = c11 * f, B(2, 1) = c12 * f, B(3, 1) = c13 * f;
  B(1, 2) = b12 * f, B(2, 2) = b22 * f, B(3, 2) = b32 * f;
  B(1, 3) = b13 * f, B(2, 3) = b23 * f, B(3, 3) = b33 * f;
  return det;
}
