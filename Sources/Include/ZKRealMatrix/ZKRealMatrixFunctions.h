#pragma once
// Free functions over dense matrices: sums, products, block copies, inversion, symmetric
// solution and symmetric eigenproblems. Results are supplied by the caller with the right
// dimensions; nothing here checks dimensions or block positions.

#include <cmath>

#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

// The 2-norm of x[0..n) summed in four lanes, the order RM::two_norm keeps: numbers held
// in a plain array get the same bits as in a matrix.
inline double lane_two_norm(const double* x, long n) {
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  long k = 0;
  for (; k + 4 <= n; k += 4) {
    s[0] += x[k] * x[k];
    s[1] += x[k + 1] * x[k + 1];
    s[2] += x[k + 2] * x[k + 2];
    s[3] += x[k + 3] * x[k + 3];
  }
  for (; k < n; ++k) s[0] += x[k] * x[k];
  return std::sqrt((s[0] + s[1]) + (s[2] + s[3]));
}

// c = a + b, c = a - b over the element count of c; any two may be the same matrix.
void addition(const RM& a, const RM& b, RM& c);
void subtraction(const RM& a, const RM& b, RM& c);
// c = a, then s added to / multiplied into every element.
void addition(const RM& a, double s, RM& c);
void addition(double s, const RM& a, RM& c);
void multiplication(double s, const RM& a, RM& c);
void multiplication(const RM& a, double s, RM& c);

// Products; c must not share storage with a or b.
void multiplication(const RM& a, const RM& b, RM& c);                     // c = a b
void multiplication_transp(const RM& a, const RM& b, RM& c);              // c = a bT
void transp_multiplication(const RM& a, const RM& b, RM& c);              // c = aT b
void transp_multiplication_transp(const RM& a, const RM& b, RM& c);       // c = aT bT
void add_multiplication(const RM& a, const RM& b, RM& c);                 // c += a b
void add_multiplication_transp(const RM& a, const RM& b, RM& c);          // c += a bT
void add_transp_multiplication(const RM& a, const RM& b, RM& c);          // c += aT b
void add_transp_multiplication_transp(const RM& a, const RM& b, RM& c);   // c += aT bT
void subtract_multiplication(const RM& a, const RM& b, RM& c);            // c -= a b

// Sum of a_k b_k over the shorter of the two blocks.
double inner_product(const RM& a, const RM& b);

void extraction(const RM& src, int row, int column, RM& out);
void insertion(const RM& src, RM& dst, int row, int column);
void insertion(const RM& src, int src_row, int src_column, RM& dst, int dst_row,
               int dst_column, int n_rows, int n_columns);
RM transpose(const RM& a);

// Secant Newton update of the nonlinear solution; u receives the update, w is work.
void secant_newton_update(const RCV& p, const RCV& q, const RCV& r, const RCV& s,
                          const RCV& t, RCV& w, RCV& u);

// Inverse of the leading n x n part of a; 1 on success, 0 otherwise.
int invert(int n, const RM& a, RM& a_inv);
int invert_symmetric_matrix(int n, const RM& a, RM& a_inv);
// Solves a x = b for all columns of b (a symmetric, upper triangle read); b receives x.
int solve_symmetric_matrix_eqns(RM& a, RM& b);

// Eigenvalues and eigenvectors (column k for eigenvalue k) of a symmetric a.
// Scaled entry point (closed forms, n <= 3):
double solve_symmetric_eigensystem(const RM& a, RCV& eigenvalues, RM& eigenvectors,
                                   int decouple);
// General entry point: method 1 Jacobi, 2 closed forms, otherwise LAPACK.
double solve_symmetric_eigensystem(const RM& a, RCV& eigenvalues, RM& eigenvectors, int method,
                                   double scale, int decouple);
// Cyclic Jacobi iteration on 1-based arrays (n <= 3): a[p][q], p < q, is destroyed,
// d[1..n] receives the eigenvalues, v[k][1..n] eigenvector k.
void jacobi_iteration(int n, double** a, double* d, double** v);
