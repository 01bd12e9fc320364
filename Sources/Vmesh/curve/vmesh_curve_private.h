// Helpers shared by the curve algorithms of this folder.
#pragma once

#include <vector>

#include "Vmesh/vmesh_curve.h"

// Inserts the queued knot values (non-decreasing, at least one) into the polygon P of
// degree p with n points and knots U: one copy by knot insertion, more by knot
// refinement. Q and U2 receive the result.
void vmesh_insert_queued_knots(vmesh_ctrl_point_rec** P, vmesh_ctrl_point_rec** Q, int p, int n,
                               const std::vector<double>& queued, const double* U, double* U2);

// Frees every polygon level of the curve with its interior points, and its knots and
// multiplicities.
void vmesh_free_curve_geometry(vmesh_curve_rec* curve);

// The minimum bisection depth of the integrals in span k of [a, b] starting at x0: the
// curve's sampling number less one, less the halvings a partial last span stands for.
int vmesh_get_span_min_depth(const vmesh_curve_rec* curve, int k, int last, double x0, double b);
