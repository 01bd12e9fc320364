// Evaluation of a curve at a normalised parameter: point, weight, mesh size, first and
// second derivatives (quotient rule of the rational form), tangent, curvature and the
// bounding box. Each evaluation finds its span once and touches p + 1 control points.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"

namespace {

constexpr int kWork = VMESH_MAX_DEGREE + 1;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Homogeneous sums A = sum N w P, w = sum N w (and their derivatives up to order).
struct Sums {
  double A[3][3] = {};  // [order][coordinate]
  double w[3] = {};
  double size = 0.0;
};

Sums homogeneous_sums(const vmesh_curve_rec* c, double t, int order) {
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  t = std::clamp(t, U[0], U[m - 1]);
  const int k = vmesh_find_knot_span(p, m, U, t);
  double N[3][kWork] = {};
  if (order == 0)
    vmesh_get_basis_functions(p, k, U, t, N[0]);
  else if (order == 1)
    vmesh_get_basis_functions_1st_derivative(p, k, U, t, N[0], N[1]);
  else
    vmesh_get_basis_functions_2nd_derivative(p, k, U, t, N[0], N[1], N[2]);
  Sums s;
  vmesh_ctrl_point_rec* const* P = c->polygon[0];
  for (int i = 0; i <= p; ++i) {
    const vmesh_ctrl_point_rec* q = P[k - p + i];
    for (int d = 0; d <= order; ++d) {
      const double f = N[d][i] * q->weight;
      s.A[d][0] += f * q->x, s.A[d][1] += f * q->y, s.A[d][2] += f * q->z;
      s.w[d] += f;
    }
    s.size += N[0][i] * q->weight * q->size;
  }
  return s;
}

void zero(double v[3]) { v[0] = v[1] = v[2] = 0.0; }

}  // namespace

double vmesh_get_curve_point(const vmesh_curve_rec* c, double t, double P[3]) {
  const Sums s = homogeneous_sums(c, t, 0);
  for (int j = 0; j < 3; ++j) P[j] = s.A[0][j] / s.w[0];
  return P[0];
}

double vmesh_get_curve_weight(const vmesh_curve_rec* c, double t) { return homogeneous_sums(c, t, 0).w[0]; }

double vmesh_get_curve_point_size(const vmesh_curve_rec* c, double t) {
  const Sums s = homogeneous_sums(c, t, 0);
  return s.size / s.w[0];
}

// D = (A' - w' C) / w.
void vmesh_get_curve_derivative(const vmesh_curve_rec* c, double t, double D[3]) {
  const Sums s = homogeneous_sums(c, t, 1);
  for (int j = 0; j < 3; ++j) D[j] = (s.A[1][j] - s.w[1] * s.A[0][j] / s.w[0]) / s.w[0];
}

// D2 = (A'' - 2 w' D1 - w'' C) / w.
void vmesh_get_curve_derivatives(const vmesh_curve_rec* c, double t, double C[3], double D1[3], double D2[3]) {
  const Sums s = homogeneous_sums(c, t, 2);
  for (int j = 0; j < 3; ++j) {
    C[j] = s.A[0][j] / s.w[0];
    D1[j] = (s.A[1][j] - s.w[1] * C[j]) / s.w[0];
    D2[j] = (s.A[2][j] - 2.0 * s.w[1] * D1[j] - s.w[2] * C[j]) / s.w[0];
  }
}

// A derivative too short for the model tolerance is replaced by a growing chord.
double vmesh_get_curve_tangent(const vmesh_curve_rec* c, double t, double T[3]) {
  zero(T);
  if (c->collapsed != 0) return 0.0;
  vmesh_get_curve_derivative(c, t, T);
  double L2 = dot(T, T);
  if (L2 >= vmesh_model.eps2) return L2;
  for (double d = 1e-6; d <= 0.5; d *= 1.5) {
    double A[3], B[3];
    vmesh_get_curve_point(c, std::min(t + d, 1.0), B);
    vmesh_get_curve_point(c, std::max(t - d, 0.0), A);
    for (int j = 0; j < 3; ++j) T[j] = B[j] - A[j];
    L2 = dot(T, T);
    if (L2 >= vmesh_model.eps2) return L2;
  }
  zero(T);
  return 0.0;
}

int vmesh_get_curve_unit_tangent(const vmesh_curve_rec* c, double t, double T[3]) {
  const double L2 = vmesh_get_curve_tangent(c, t, T);
  if (L2 <= 0.0) {
    zero(T);
    return 0;
  }
  const double L = std::sqrt(L2);
  for (int j = 0; j < 3; ++j) T[j] /= L;
  return 1;
}

// The normal component of the second derivative over the squared first derivative.
double vmesh_get_curve_curvature(const vmesh_curve_rec* c, double t) {
  double C[3], D1[3], D2[3];
  vmesh_get_curve_derivatives(c, t, C, D1, D2);
  const double L2 = dot(D1, D1);
  if (L2 < vmesh_model.eps2) return 0.0;
  const double a = dot(D2, D1) / std::sqrt(L2);
  const double radicand = dot(D2, D2) - a * a;
  return radicand >= 0.0 ? std::sqrt(radicand) / L2 : 0.0;
}

double vmesh_refine_curve_coordinate_extremum(const vmesh_curve_rec* c, double t, double h, double value, int k,
                                              int dir, double P[3]) {
  h *= 0.5;
  while (h > 0.001) {
    double A[3], B[3];
    const double ta = std::max(t - h, 0.0), tb = std::min(t + h, 1.0);
    vmesh_get_curve_point(c, ta, A);
    vmesh_get_curve_point(c, tb, B);
    const bool pick_a = dir < 0 ? A[k] <= B[k] : A[k] >= B[k];
    const double best = pick_a ? A[k] : B[k];
    if (dir < 0 ? best < value : best > value) {
      t = pick_a ? ta : tb;
      value = best;
    }
    h *= 0.5;
  }
  return vmesh_get_curve_point(c, t, P);
}

namespace {

void grow(double box[6], const double P[3]) {
  for (int j = 0; j < 3; ++j) {
    box[j] = std::min(box[j], P[j]);
    box[j + 3] = std::max(box[j + 3], P[j]);
  }
}

// A box that the end vertices already give: a straight two-point root, or a root fixed
// to a surface along a direction with two control points.
bool box_of_ends_suffices(vmesh_curve_rec* c) {
  const vmesh_curve_rec* root = vmesh_get_root_curve(c);
  if (root->ctrl_count == 2) return true;
  const vmesh_parent_surface_rec* ps = root->parent_surface;
  if (ps == nullptr || ps->surface == nullptr) return false;
  const int along = ps->uA != ps->uB ? ps->surface->ctrl_count_u : ps->surface->ctrl_count_v;
  return along == 2;
}

}  // namespace

void vmesh_get_curve_box(vmesh_curve_rec* c, double box[6]) {
  const vmesh_ctrl_point_rec* a = c->vertex1->ctrl_point;
  const vmesh_ctrl_point_rec* b = c->vertex2->ctrl_point;
  const double A[3] = {a->x, a->y, a->z}, B[3] = {b->x, b->y, b->z};
  for (int j = 0; j < 3; ++j) box[j] = box[j + 3] = A[j];
  grow(box, B);
  if (box_of_ends_suffices(c)) return;
  int q = c->spans == 1 ? 2 * c->span_samples - 2 : 2 * c->span_samples - 3 + (c->degree == 1 ? 1 : 0);
  q = std::max(q, 1);
  // Samples: the start vertex, then q steps per span, the last being the end vertex.
  double prev[3] = {A[0], A[1], A[2]};
  double cur_t = 0.0, cur[3] = {A[0], A[1], A[2]}, cur_h = 0.0;
  bool have_cur = false;
  int first = 0;
  for (int i = 0; i < c->spans; ++i) {
    const int last = first + c->multiplicity[i];
    const double t0 = c->knots[first], t1 = c->knots[last];
    const double h = (t1 - t0) / q;
    for (int j = 1; j <= q; ++j) {
      double t = t0 + j * h, P[3];
      const bool end = i == c->spans - 1 && j == q;
      if (end)
        t = 1.0, P[0] = B[0], P[1] = B[1], P[2] = B[2];
      else
        vmesh_get_curve_point(c, t, P);
      if (have_cur) {
        for (int k = 0; k < 3; ++k) {
          const double lo = std::min(prev[k], P[k]), hi = std::max(prev[k], P[k]);
          if (cur[k] > lo && cur[k] < hi) continue;
          double R[3];
          vmesh_refine_curve_coordinate_extremum(c, cur_t, cur_h, cur[k], k, cur[k] > lo ? 1 : -1, R);
          grow(box, R);
        }
      }
      for (int k = 0; k < 3; ++k) prev[k] = cur[k], cur[k] = P[k];
      cur_t = t, cur_h = h;
      have_cur = true;
    }
    first = last;
  }
}
