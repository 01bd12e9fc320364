// A direct sparse solver with the call shape of the kernel library's PARDISO, over
// SuiteSparse: CHOLMOD (L L^T) for matrix type 2, UMFPACK (LU with partial pivoting)
// for types -2, 1 and 11.
//
// Arguments as PARDISO takes them: pt (64 handle slots, all null before the first
// call), maxfct and mnum (1), mtype (2 real symmetric positive definite, -2 real
// symmetric indefinite, 1 real structurally symmetric, 11 real unsymmetric), phase
// (11 analysis, 12 analysis and factorisation, 13 analysis to solution, 22
// factorisation, 23 factorisation and solution, 33 solution with refinement, 0 and -1
// release), n, the compressed rows a, ia, ja (1-based unless iparm(35) is non-zero;
// symmetric types hold the upper triangle, columns ascending in each row), perm
// (ignored), nrhs, iparm (64 entries), msglvl (ignored), b and x (n x nrhs, by
// columns) and error.
//
// iparm (1-based names) read: 6 (1: the solution overwrites b), 8 (refinement steps),
// 10 (types other than 2: a pivot at or below 10^-iparm(10) times the largest pivot of
// the row-scaled matrix is a zero pivot; the vendor solver would perturb it, this layer
// reports the singularity; 0 reports exactly zero pivots only), 35 (0-based arrays). Written: 7 (refinement steps done), 15 and 16 (peak and
// permanent memory in kilobytes), 18 (non-zeros of the factors, when it is negative on
// entry), 30 (the 1-based equation of a zero pivot or of the failure of positive
// definiteness). The iterative-solve request of iparm(4) is answered by the direct
// solution, which meets any tolerance it asks for.
//
// The dense kernels run on one thread during a call, so that factors and solutions do
// not depend on the thread count.
//
// Error codes: 0 done, -1 input inconsistent (bad phase, type, sizes, indices or a
// solve before a factorisation), -2 not enough memory, -3 reordering problem, -4 zero
// pivot (a singular matrix or, for type 2, one that is not positive definite).
#pragma once

namespace zk::platform {

void pardiso(void* pt[64], const int* maxfct, const int* mnum, const int* mtype, const int* phase, const int* n,
             const double* a, const int* ia, const int* ja, int* perm, const int* nrhs, int* iparm,
             const int* msglvl, double* b, double* x, int* error);

}  // namespace zk::platform
