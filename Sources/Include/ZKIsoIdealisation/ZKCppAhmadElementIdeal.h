// ZKCppAhmadElementIdeal: the vector algebra of the degenerated (Ahmad) shell, in the style
// of a numerical subroutine library. V is a vector array with leading dimension 3: vector
// (column) c is V[3(c-1)] .. V[3(c-1)+2]; the matrix at column L has the columns L, L+1,
// L+2. Every routine ends with the caller's name and its length, used only in the abort
// report (general exception 304 through FTNPRT1). Nothing is allocated and no state is
// kept, so the routines are safe on every thread of the element loop.
#pragma once

#include <cstdint>

class ZKCppAhmadElementIdeal {
 public:
  // Two-vector operations: 1 S = L.M; 2 S = 1/|L|, M = S L; 3 M = S L; 4 N = L x M;
  // 5 N = L + S M.
  static void VECT(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S, double& W,
                   const char* name, uint64_t length);
  // Single-vector operations: 2 normalise; 3 transpose the matrix at L; 4 S = L.L; 5 unit
  // vectors into L, L+1, L+2; other codes L = S L.
  static void SINGOP(const int& L, const int& IOP, double* V, double& S, double& W, const char* name,
                     uint64_t length);
  // Matrix operations on A (at L), B (at M) and C (at N): 2 C = A^T B; 3 C = A B; 4 N = A^T M;
  // 5 B = A^T; 6 B = A with unit columns; 7 orthogonalise the vectors L and M; 8 B = A;
  // 9 N = A M; 1 and other codes B = the inverse transpose of A.
  static void MATM(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S, double& W,
                   const char* name, uint64_t length);
  // Operations on the orthonormal frame at column L: 2 complete from the two columns other
  // than M; 3 fifty orthogonalising sweeps; 4 B := A^T B A; 5 B := A B^T A^T; 6 complete
  // around M and I; 1 and other codes the default frame around column M.
  static void FRAME(const int& L, const int& M, const int& N, const int& IOP, double* V, double& S, double& W,
                    const char* name, uint64_t length);
  // Nodal frames (v1, v2, vn into VN, three columns per node) and thicknesses T of NNODE
  // nodes from their pairs of face points in X (columns 1-3 point A, 5-7 point B, row i node
  // i, leading dimension LDX) and the reference points R (same layout, used as R_A - R_B
  // when IFLAG > 0). WK: at least five columns of work.
  static void WORKS(double* X, double* R, int IFLAG, double* VN, double* T, int LDX, int NNODE, int LDV, double* WK,
                    double& S1, double& S2, const char* name, uint64_t length);
};
