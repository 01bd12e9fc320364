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

}  // namespace zk_fixed_kernels

template <int R, int K, int C>
inline void fixed_multiplication(const RM& a, const RM& b, RM& c) {
  const double* A = a.get_data();
  zk_fixed_kernels::fixed_sums<R, K, C>([A](int i, int k) { return A[i + R * k]; }, b.get_data(), c.get_data());
}

template <int R, int K, int C>
inline void fixed_transp_multiplication(const RM& a, const RM& b, RM& c) {
  const double* A = a.get_data();
  zk_fixed_kernels::fixed_sums<R, K, C>([A](int i, int k) { return A[k + K * i]; }, b.get_data(), c.get_data());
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
