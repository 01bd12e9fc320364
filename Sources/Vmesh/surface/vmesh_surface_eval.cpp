// Evaluation of surfaces: points, weights, mesh sizes, first and second derivatives by
// the quotient rule of rational surfaces, tangents that survive a degenerate
// parameterisation, the unit normal, curvatures and the area of the generated mesh.
#include <cmath>
#include <cstdio>
#include <algorithm>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// A direction of degree p has p + 1 basis functions that can be non-zero in a span.
constexpr int kWork = VMESH_MAX_DEGREE + 1;

// Sums over the non-zero basis products: A (weighted position), W (weight) and the
// weighted size, with their derivatives up to the order asked for. Index 0 value, 1 d/du,
// 2 d/dv, 3 d2/du2, 4 d2/dv2, 5 d2/dudv.
struct Sums {
  // Everything starts at zero, and sums returns it that way for a surface it cannot evaluate. W[0]
  // = 0 then makes the functions built on it deliver zeros.
  double A[6][3] = {};
  double W[6] = {};
  double size = 0.0;
};

// The degree limits protect the fixed work arrays in sums, which hold VMESH_MAX_DEGREE + 1
// entries.
bool evaluable(const vmesh_surface_rec* s) {
  return s != nullptr && s->ctrl_net != nullptr && s->knots_u != nullptr && s->knots_v != nullptr &&
         s->degree_u >= 0 && s->degree_u <= VMESH_MAX_DEGREE && s->degree_v >= 0 && s->degree_v <= VMESH_MAX_DEGREE;
}

Sums sums(const vmesh_surface_rec* s, double u, double v, int order) {
  Sums r;
  if (!evaluable(s)) return r;
  const int p = s->degree_u, q = s->degree_v;
  // Parameters outside the knot range are evaluated at the nearest border, so the span search gets
  // a value within the knots.
  u = std::clamp(u, s->knots_u[0], s->knots_u[s->knot_count_u - 1]);
  v = std::clamp(v, s->knots_v[0], s->knots_v[s->knot_count_v - 1]);
  const int ku = vmesh_find_knot_span(p, s->knot_count_u, s->knots_u, u);
  const int kv = vmesh_find_knot_span(q, s->knot_count_v, s->knots_v, v);
  double Nu[kWork] = {}, Du[kWork] = {}, DDu[kWork] = {}, Nv[kWork] = {}, Dv[kWork] = {}, DDv[kWork] = {};
  // The derivative basis is computed as far as the requested order needs; arrays not filled stay
  // zero.
  if (order >= 2) {
    vmesh_get_basis_functions_2nd_derivative(p, ku, s->knots_u, u, Nu, Du, DDu);
    vmesh_get_basis_functions_2nd_derivative(q, kv, s->knots_v, v, Nv, Dv, DDv);
  } else if (order == 1) {
    vmesh_get_basis_functions_1st_derivative(p, ku, s->knots_u, u, Nu, Du);
    vmesh_get_basis_functions_1st_derivative(q, kv, s->knots_v, v, Nv, Dv);
  } else {
    vmesh_get_basis_functions(p, ku, s->knots_u, u, Nu);
    vmesh_get_basis_functions(q, kv, s->knots_v, v, Nv);
  }
  for (int j = 0; j <= q; ++j)
    for (int i = 0; i <= p; ++i) {
      // In a span ku the functions ku - p to ku carry the value, and likewise in v. With p = q =
      // 2, 4 points in u, ku = 3 and kv = 2, the first term uses index 0 * 4 + 1 = 1.
      const vmesh_ctrl_point_rec& P = *s->ctrl_net[(kv - q + j) * s->ctrl_count_u + ku - p + i];
      const double f[6] = {Nu[i] * Nv[j], Du[i] * Nv[j], Nu[i] * Dv[j], DDu[i] * Nv[j], Nu[i] * DDv[j], Du[i] * Dv[j]};
      // Matches the layout of Sums: order 0 needs the value, order 1 the first three entries,
      // order 2 all six.
      const int terms = order >= 2 ? 6 : order == 1 ? 3 : 1;
      for (int t = 0; t < terms; ++t) {
        const double w = f[t] * P.weight;
        r.A[t][0] += w * P.x, r.A[t][1] += w * P.y, r.A[t][2] += w * P.z;
        r.W[t] += w;
      }
      // The size is blended with the same weights as the position, so dividing by W[0] yields a
      // weighted mean of the control points' sizes.
      r.size += f[0] * P.weight * P.size;
    }
  return r;
}

void point_of(const Sums& r, double S[3]) {
  for (int k = 0; k < 3; ++k) S[k] = r.W[0] != 0.0 ? r.A[0][k] / r.W[0] : 0.0;
}

// S_x = (A_x - W_x S) / W for the first derivative of index x.
void first_of(const Sums& r, int x, const double S[3], double D[3]) {
  for (int k = 0; k < 3; ++k) D[k] = r.W[0] != 0.0 ? (r.A[x][k] - r.W[x] * S[k]) / r.W[0] : 0.0;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void zero(double a[3]) { a[0] = a[1] = a[2] = 0.0; }

bool collapsed(const vmesh_surface_rec* s, int side) {
  return s->curve[side] != nullptr && s->curve[side]->collapsed != 0;
}

// Along a collapsed side the surface does not move with the side's parameter, so there is no
// tangent in that direction. The comparison with 0 and 1 is exact; just beside the side the
// tangent is computed as usual.
bool u_tangent_undefined(const vmesh_surface_rec* s, double v) {
  return (collapsed(s, 0) && v == 0.0) || (collapsed(s, 2) && v == 1.0);
}

bool v_tangent_undefined(const vmesh_surface_rec* s, double u) {
  return (collapsed(s, 1) && u == 0.0) || (collapsed(s, 3) && u == 1.0);
}

// A derivative shorter than the tolerance is replaced by growing central differences
// (not divided by the step); past a step of 0.25 there is no tangent.
double fall_back(const vmesh_surface_rec* s, double u, double v, bool along_u, double T[3]) {
  // T comes in holding the derivative, and L is its squared length, which is also the value
  // returned.
  double L = dot(T, T);
  double h = 1e-6;
  while (L < vmesh_model.eps2) {
    // From 1e-6 the step grows by half each time, the last one tried being about 0.19. Zero tells
    // the caller that no direction was found.
    if (h > 0.25) {
      zero(T);
      return 0.0;
    }
    double A[3], B[3];
    if (along_u) {
      // Clamping at the border turns the central difference into a one-sided one, which still
      // points towards increasing u or v.
      vmesh_get_surface_point(s, std::min(u + h, 1.0), v, A);
      vmesh_get_surface_point(s, std::max(u - h, 0.0), v, B);
    } else {
      vmesh_get_surface_point(s, u, std::min(v + h, 1.0), A);
      vmesh_get_surface_point(s, u, std::max(v - h, 0.0), B);
    }
    for (int k = 0; k < 3; ++k) T[k] = A[k] - B[k];
    L = dot(T, T);
    h *= 1.5;
  }
  return L;
}

// Takes the squared length, which must not be 0; a vector already of unit length is left
// untouched.
void to_unit(double T[3], double L2) {
  if (L2 == 1.0) return;
  const double L = std::sqrt(L2);
  for (int k = 0; k < 3; ++k) T[k] /= L;
}

[[noreturn]] void bad_parameterization(const vmesh_surface_rec* s, double u, double v) {
  if (vmesh_model.run_terminating == 0 && vmesh_run.terminating == 0) {
    // The list holds non-const records, hence the cast.
    vmesh_add_item_to_head(vmesh_get_error_surfaces(), const_cast<vmesh_surface_rec*>(s));
    double P[3];
    vmesh_get_surface_point(s, u, v, P);
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_get_surface_normal", "%d %.15g %.15g", s->id,
              s->u_start + u * (s->u_end - s->u_start), s->v_start + v * (s->v_end - s->v_start));
}

// One chord estimate of the curvature along (du, dv) from P0 with the normal n; false
// when the chord leaves the parameter square before it is long enough.
bool chord_estimate(const vmesh_surface_rec* s, double u, double v, double du, double dv, int sense,
                    const double P0[3], const double n[3], double* k) {
  auto inside = [&](double a, double b) {
    return sense > 0 ? !(u + a > 1.0 || v + b > 1.0) : !(u - a < 0.0 || v - b < 0.0);
  };
  auto chord = [&](double a, double b, double d[3]) {
    double P[3];
    vmesh_get_surface_point(s, u + sense * a, v + sense * b, P);
    for (int j = 0; j < 3; ++j) d[j] = P[j] - P0[j];
  };
  double d[3];
  // The step grows by half until the chord is longer than the tolerance; a shorter one would be
  // dominated by rounding. By then du and dv are already set for the next, longer chord.
  do {
    if (!inside(du, dv)) return false;
    chord(du, dv, d);
    du *= 1.5, dv *= 1.5;
  } while (dot(d, d) < vmesh_model.eps2);
  double e = std::sqrt(dot(d, d));
  // The sine of the angle between the chord and the tangent plane. On a circle of radius R it is e
  // / (2R), so 2h / e gives the curvature: for R = 10 and e = 0.01, h is 0.0005 and the result
  // 0.1.
  double h = std::fabs(dot(d, n)) / e;
  const double T = h * std::sqrt(h / e);
  // T exceeds h when h is greater than e, which means an estimate above 2. The chord is then
  // lengthened until h reaches T: for h = 0.04 and e = 0.01, T is 0.04 * 2 = 0.08.
  while (h < T && inside(du, dv)) {
    chord(du, dv, d);
    e = std::sqrt(dot(d, d));
    h = std::fabs(dot(d, n)) / e;
    du *= 1.5, dv *= 1.5;
  }
  *k = 2.0 * h / e;
  return true;
}

template <class Elem>
double listing_area(const vmesh_pool_rec* listing, double (*area)(const Elem*)) {
  double total = 0.0;
  if (listing == nullptr) return total;
  // The listing is numbered from 1, and entries with id 0 are unused.
  for (int i = 1; i <= listing->count; ++i) {
    const auto* e = static_cast<const Elem*>(vmesh_get_pool_pointer_at(listing, i));
    if (e != nullptr && e->id != 0) total += area(e);
  }
  return total;
}

}  // namespace

void vmesh_get_surface_point(const vmesh_surface_rec* s, double u, double v, double point[3]) {
  point_of(sums(s, u, v, 0), point);
}

double vmesh_get_surface_weight(const vmesh_surface_rec* s, double u, double v) { return sums(s, u, v, 0).W[0]; }

double vmesh_get_surface_point_size(const vmesh_surface_rec* s, double u, double v) {
  const Sums r = sums(s, u, v, 0);
  return r.W[0] != 0.0 ? r.size / r.W[0] : 0.0;
}

// Direction 0 is u; any other value is taken as v.
void vmesh_get_surface_derivative(const vmesh_surface_rec* s, double u, double v, int direction, double D[3]) {
  const Sums r = sums(s, u, v, 1);
  double S[3];
  point_of(r, S);
  first_of(r, direction == 0 ? 1 : 2, S, D);
}

// One evaluation serves the point and both derivatives, since the quotient rule needs the point
// anyway.
void vmesh_get_surface_first_derivatives(const vmesh_surface_rec* s, double u, double v, double S[3], double Su[3],
                                         double Sv[3]) {
  const Sums r = sums(s, u, v, 1);
  point_of(r, S);
  first_of(r, 1, S, Su);
  first_of(r, 2, S, Sv);
}

void vmesh_get_surface_second_derivatives(const vmesh_surface_rec* s, double u, double v, double S[3], double Su[3],
                                          double Sv[3], double Suu[3], double Svv[3], double Suv[3]) {
  const Sums r = sums(s, u, v, 2);
  point_of(r, S);
  first_of(r, 1, S, Su);
  first_of(r, 2, S, Sv);
  const double W = r.W[0] != 0.0 ? r.W[0] : 1.0;
  // Differentiating A = W S twice and solving for the second derivative of S. The first
  // derivatives must therefore be ready before this loop.
  for (int k = 0; k < 3; ++k) {
    Suu[k] = (r.A[3][k] - 2.0 * r.W[1] * Su[k] - r.W[3] * S[k]) / W;
    Svv[k] = (r.A[4][k] - 2.0 * r.W[2] * Sv[k] - r.W[4] * S[k]) / W;
    Suv[k] = (r.A[5][k] - r.W[1] * Sv[k] - r.W[2] * Su[k] - r.W[5] * S[k]) / W;
  }
}

// Returns the squared length of T, or 0 with a zero vector where there is no tangent. After the
// fallback T is a plain difference of points, so only its direction is meaningful, not its
// magnitude.
double vmesh_get_surface_u_tangent(const vmesh_surface_rec* s, double u, double v, double T[3]) {
  zero(T);
  if (s == nullptr || u_tangent_undefined(s, v)) return 0.0;
  vmesh_get_surface_derivative(s, u, v, 0, T);
  return fall_back(s, u, v, true, T);
}

double vmesh_get_surface_v_tangent(const vmesh_surface_rec* s, double u, double v, double T[3]) {
  zero(T);
  if (s == nullptr || v_tangent_undefined(s, u)) return 0.0;
  vmesh_get_surface_derivative(s, u, v, 1, T);
  return fall_back(s, u, v, false, T);
}

void vmesh_get_surface_tangents(const vmesh_surface_rec* s, double u, double v, double Tu[3], double Tv[3],
                                double* length_u, double* length_v) {
  zero(Tu), zero(Tv);
  *length_u = *length_v = 0.0;
  if (s == nullptr) return;
  // On a collapsed side the other tangent is still computed, and its own function checks for a
  // second collapsed side at the corner.
  if (u_tangent_undefined(s, v)) {
    *length_v = vmesh_get_surface_v_tangent(s, u, v, Tv);
    return;
  }
  if (v_tangent_undefined(s, u)) {
    *length_u = vmesh_get_surface_u_tangent(s, u, v, Tu);
    return;
  }
  double S[3];
  vmesh_get_surface_first_derivatives(s, u, v, S, Tu, Tv);
  *length_u = fall_back(s, u, v, true, Tu);
  *length_v = fall_back(s, u, v, false, Tv);
}

// Returns 1 with a unit normal along Tu x Tv, or 0 with a zero vector. Both tangents are made unit
// first, so the parallel test below does not depend on the size of the surface.
int vmesh_get_surface_normal(const vmesh_surface_rec* s, double u, double v, double normal[3]) {
  zero(normal);
  double Tu[3], Tv[3], Lu, Lv;
  vmesh_get_surface_tangents(s, u, v, Tu, Tv, &Lu, &Lv);
  if (Lu == 0.0 || Lv == 0.0) return 0;
  to_unit(Tu, Lu);
  to_unit(Tv, Lv);
  double n[3];
  cross(Tu, Tv, n);
  const double L2 = dot(n, n);
  if (L2 >= 1e-20) {
    const double L = std::sqrt(L2);
    for (int k = 0; k < 3; ++k) normal[k] = n[k] / L;
    return 1;
  }
  // Parallel tangents on the border can come from a degenerate corner and are left to the caller.
  // Strictly inside they are an error, and this call does not return.
  if (u > 0.0 && u < 1.0 && v > 0.0 && v < 1.0) bad_parameterization(s, u, v);
  return 0;
}

// Returns the larger principal curvature in absolute value. A point with a vanishing derivative or
// with nearly parallel derivatives gives 0, the same answer as a flat one.
double vmesh_get_surface_point_curvature(const vmesh_surface_rec* s, double u, double v) {
  double S[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  vmesh_get_surface_second_derivatives(s, u, v, S, Su, Sv, Suu, Svv, Suv);
  const double E = dot(Su, Su), F = dot(Su, Sv), G = dot(Sv, Sv);
  if (E < vmesh_model.eps2 || G < vmesh_model.eps2) return 0.0;
  const double D = E * G - F * F;
  if (!(D > 0.0) || std::sqrt(D) < 1e-10) return 0.0;
  double n[3];
  cross(Su, Sv, n);
  // The length of Su x Sv is the root of E * G - F * F, so dividing by it makes n a unit vector.
  const double root = std::sqrt(D);
  for (double& x : n) x /= root;
  const double L = dot(n, Suu), M = dot(n, Suv), N = dot(n, Svv);
  const double b = E * N - 2.0 * F * M + G * L;
  // The principal curvatures are (b + H) / (2D) and (b - H) / (2D). Rounding can push the
  // discriminant slightly below 0 where they are equal, hence the max. For a cylinder of radius 2
  // with unit derivatives, D = 1, b = -0.5 and H = 0.5, which gives 1 / 2 = 0.5.
  const double H = std::sqrt(std::max(0.0, b * b - 4.0 * D * (L * N - M * M)));
  return std::max(std::fabs(b + H), std::fabs(b - H)) / (2.0 * D);
}

// The angle is measured in the parameter square, 0 being the direction of growing u. The result is
// -1 when there is no normal or neither chord fits, so test for a negative value before using it.
double vmesh_get_surface_directional_curvature(const vmesh_surface_rec* s, double u, double v, double angle) {
  double n[3];
  if (vmesh_get_surface_normal(s, u, v, n) == 0) return -1.0;
  u = std::clamp(u, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  double P0[3];
  vmesh_get_surface_point(s, u, v, P0);
  const double du = 1e-6 * std::cos(angle), dv = 1e-6 * std::sin(angle);
  double kf = 0.0, kb = 0.0;
  const bool forward = chord_estimate(s, u, v, du, dv, 1, P0, n, &kf);
  const bool backward = chord_estimate(s, u, v, du, dv, -1, P0, n, &kb);
  // Averaging the two senses evens out a curvature that changes along the direction; near a border
  // one sense may be all there is.
  if (forward && backward) return 0.5 * (kf + kb);
  if (forward) return kf;
  if (backward) return kb;
  return -1.0;
}

// Adds the faces and the quads of the generated mesh, not the area of the exact surface. Without
// listings the result is 0.
double vmesh_get_surface_mesh_area(const vmesh_surface_rec* s) {
  if (s == nullptr) return 0.0;
  return listing_area<vmesh_face_rec>(s->face_listing, vmesh_get_face_area) +
         listing_area<vmesh_quad_rec>(s->quad_listing, vmesh_get_quad_area);
}
