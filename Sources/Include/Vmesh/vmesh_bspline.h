// B-spline basis functions and knot-vector bookkeeping shared by every curve and surface
// of the mesher. Stateless; every array belongs to the caller. Degrees run from 0 to 15
// (the basis triangle lives on the stack, sized for 16 functions).
#pragma once

#include <cstdint>

// The general knot tolerance and the strict spacing tolerance.
constexpr double VMESH_KNOT_TOL = 5e-10;
constexpr double VMESH_KNOT_STRICT_TOL = 1e-9;
constexpr int VMESH_MAX_DEGREE = 15;

// Basis functions N(k-p .. k) at u for the span k (U[k] <= u < U[k+1]).
void vmesh_get_basis_functions(int p, int k, const double* U, double u, double* N);
void vmesh_get_basis_functions_1st_derivative(int p, int k, const double* U, double u, double* N, double* D1);
void vmesh_get_basis_functions_2nd_derivative(int p, int k, const double* U, double u, double* N, double* D1,
                                              double* D2);

// Span searches over a full vector of m knots (n = m - p - 1 control points).
int vmesh_find_knot_span(int p, int m, const double* U, double u);
int vmesh_find_knot_span_left(int p, int m, const double* U, double u);
int vmesh_find_distinct_knot_interval(int s, const double* D, double u);

// Knot location with snapping to a knot within tol; returns its multiplicity or 0.
int vmesh_locate_distinct_knot(int s, const int16_t* M, const double* D, int* i, double* u, double tol);
int vmesh_locate_knot(int p, int s, int m, const int16_t* M, const double* U, int* k, int* i, double* u, double tol);

// Compressed (distinct values D, multiplicities M) and full (U) forms.
int vmesh_sum_knot_multiplicity(int s, const int16_t* M);
int vmesh_get_last_knot_index(int i, const int16_t* M);
int vmesh_get_distinct_knot_index(int j, const int16_t* M);
int vmesh_count_distinct_knots(int j, const int16_t* M);
int vmesh_expand_knot_vector(int s, const int16_t* M, const double* D, double* U);
int vmesh_get_distinct_knots(int s, const int16_t* M, const double* U, double* D);
int vmesh_get_knot_multiplicity(int m, const double* U, int16_t* M);
int vmesh_elevate_knot_vector(int p, int q, int s, const int16_t* M, const double* U, double* V);
int vmesh_count_knot_spans(int m, const double* U);

// Checks: 1 valid, 0 not.
int vmesh_check_knot_multiplicity(int p, int s, const int16_t* M);
int vmesh_check_knot_spacing(int s, const double* U, const int16_t* M, int strict);
int vmesh_check_distinct_knot_spacing(int s, const double* D, int strict);
int vmesh_check_knot_vector_consistency(int s, const double* U, double* D, const int16_t* M, int reverse, int exact);

// Parameters and normalisation.
double vmesh_interpolate_value(double t, double a, double b);
double vmesh_normalize_parameter(double x, double a, double b);
int vmesh_rescale_knot_vector(int s, double* D, double a, double b, double* old_first, double* old_last);
int vmesh_rescale_knot_subvector(int p, int m, double* U, double a, double b, double* old_first, double* old_last);

// Reversal of the parameterisation (u -> first + last - u) and of the multiplicities.
void vmesh_reverse_distinct_knots(int s, double* D);
void vmesh_reverse_knot_vector(int m, double* U);
void vmesh_reverse_knot_multiplicity(int s, int16_t* M);

// Merging of two knot vectors into D, M; returns the number of merged values minus one.
int vmesh_merge_distinct_knots(int s1, int s2, double* D1, double* D2, int16_t* M1, int16_t* M2, int add1, int add2,
                               double* D, int16_t* M, double w1, double w2, int rev1, int rev2);
int vmesh_merge_knot_vectors(int s1, int s2, double* U1, double* D2, int16_t* M1, int16_t* M2, int add1, int add2,
                             double* D, int16_t* M, double w1, double w2, int rev1, int rev2);
