// Small dense linear systems of the mesher's geometry, solved in place. Matrices are
// row-major; several right-hand sides are n x m arrays (row i holds unknown i). A
// singular system gives 0 (nothing is reported here).
#pragma once

// Cramer's rule; 0 and the solution untouched when |det| < tolerance.
int vmesh_solve_2x2_system(const double a[4], double x[2], const double b[2], double tolerance);
// Gaussian elimination with full pivoting; a and b are overwritten; 0 when a pivot is
// smaller than the tolerance.
int vmesh_solve_3x3_system(double a[9], double x[3], double b[3], double tolerance);
int vmesh_solve_linear_system(double* a, double* x, double* b, int n, int m, double tolerance);
