// Points, lines and planes: fitted planes, closest points of lines, intersections and
// distances, with the fixed thresholds of the mesher (1e-20 for parallel directions,
// 1e-10 for a line along a plane and for the pivots).
#include "Vmesh/vmesh_geom.h"

#include <cmath>
#include <utility>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"

namespace {

// Solves small linear systems and, partly with them, fits planes and finds intersections, closest
// points and squared distances on arrays of three doubles. The segment routines first turn end
// points into unit directions and lengths, and give positions along a line as fractions of those
// lengths. Parallel directions lead to a 0 return or a fallback formula; segments that are too
// short, and systems that fail after their parallel test, go to manip, which does not return. The
// only shared value read is the working tolerance in vmesh_model.
constexpr double kParallel = 1e-20;
constexpr double kAlong = 1e-10;
// An absolute limit, so the size of the coefficients helps decide whether a system counts as
// singular.
constexpr double kPivot = 1e-10;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// All products are formed before c is written, so c may be the same array as a or b.
void cross(const double a[3], const double b[3], double c[3]) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}

// Written out per coordinate: the compiler kept the three-step loops as loops.
void minus(const double a[3], const double b[3], double c[3]) {
  c[0] = a[0] - b[0];
  c[1] = a[1] - b[1];
  c[2] = a[2] - b[2];
}

void scale(double v[3], double s) {
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}

// a + s b
void along(const double a[3], double s, const double b[3], double c[3]) {
  c[0] = a[0] + s * b[0];
  c[1] = a[1] + s * b[1];
  c[2] = a[2] + s * b[2];
}

double tolerance() { return vmesh_model.eps; }

[[noreturn]] void manip(int number, const char* routine, const char* parameter = nullptr) {
  if (parameter != nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, number, routine, "%s", parameter);
  VMESH_ERROR(VMESH_MANIP_ERROR, number, routine, nullptr);
}

// The unit directions and lengths of two segments; a segment shorter than the working
// tolerance ends the run with the message, naming the segment (1 or 2).
void unit_segments(const double P1[3], const double Q1[3], const double P2[3], const double Q2[3], int message,
                   const char* routine, double e1[3], double e2[3], double& L, double& M) {
  minus(Q1, P1, e1);
  minus(Q2, P2, e2);
  L = std::sqrt(dot(e1, e1));
  M = std::sqrt(dot(e2, e2));
  // The lengths are checked before the divisions; when both segments are too short, the first is
  // named.
  if (L < tolerance()) manip(message, routine, "1");
  if (M < tolerance()) manip(message, routine, "2");
  scale(e1, 1.0 / L);
  scale(e2, 1.0 / M);
}

}  // namespace

// Eliminates with the larger entry of the first column as pivot. For a = {{0, 2}, {4, 1}} and b =
// {6, 9}, p is 1, f is 0 and the second pivot 2, so x[1] = 3 and x[0] = (9 - 3) / 4 = 1.5. x must
// not be the array b, which is read again after x[1] is set.
int vmesh_solve_2x2_system(const double a[2][2], const double b[2], double x[2]) {
  const int p = std::fabs(a[1][0]) > std::fabs(a[0][0]) ? 1 : 0, o = 1 - p;
  if (std::fabs(a[p][0]) < kPivot) return 0;
  const double f = a[o][0] / a[p][0];
  const double pivot = a[o][1] - f * a[p][1];
  if (std::fabs(pivot) < kPivot) return 0;
  x[1] = (b[o] - f * b[p]) / pivot;
  x[0] = (b[p] - a[p][1] * x[1]) / a[p][0];
  return 1;
}

// Gaussian elimination on a copy of a and b, so x is written only after all three pivots have
// passed.
int vmesh_solve_3x3_system(const double a[3][3], const double b[3], double x[3]) {
  double m[3][4];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = a[i][j];
    m[i][3] = b[i];
  }
  for (int c = 0; c < 3; ++c) {
    int p = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[p][c])) p = r;
    if (std::fabs(m[p][c]) < kPivot) return 0;
    // The right-hand side in column 3 has to move with its row.
    for (int j = 0; j < 4; ++j) std::swap(m[c][j], m[p][j]);
    for (int r = c + 1; r < 3; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int j = c; j < 4; ++j) m[r][j] -= f * m[c][j];
    }
  }
  for (int i = 2; i >= 0; --i) {
    double s = m[i][3];
    for (int j = i + 1; j < 3; ++j) s -= m[i][j] * x[j];
    x[i] = s / m[i][i];
  }
  return 1;
}

// Returns the plane as N . X = d with unit N, and F = d N, its point nearest the origin. Three
// points give the plane through them, with N turned by their order; more points give a least
// squares fit. On a 0 return the outputs are untouched.
int vmesh_fit_plane_points(int n, const double (*p)[3], double N[3], double F[3], double* d) {
  if (n < 3) manip(3205, "vmesh_fit_plane_points");
  double normal[3];
  double offset = 0.0;
  if (n == 3) {
    double u[3], v[3];
    minus(p[1], p[0], u);
    minus(p[2], p[0], v);
    const double t2 = tolerance() * tolerance();
    if (dot(u, u) < t2 || dot(v, v) < t2) return 0;
    scale(u, 1.0 / std::sqrt(dot(u, u)));
    scale(v, 1.0 / std::sqrt(dot(v, v)));
    cross(u, v, normal);
    if (dot(normal, normal) < kParallel) return 0;
    scale(normal, 1.0 / std::sqrt(dot(normal, normal)));
    offset = dot(normal, p[0]);
  } else {
    double S[3] = {}, SS[3][3] = {};
    for (int k = 0; k < n; ++k)
      for (int i = 0; i < 3; ++i) {
        S[i] += p[k][i];
        for (int j = 0; j < 3; ++j) SS[i][j] += p[k][i] * p[k][j];
      }
    // Fit of coordinate c as a linear function of coordinates a and b.
    struct Fit {
      int a, b, c;
    };
    const Fit fits[3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};  // z, y and x fits
    double det[3];
    double M[3][3][3];
    for (int f = 0; f < 3; ++f) {
      const int a = fits[f].a, b = fits[f].b;
      // Normal equations of the fit: they minimise squared errors measured along coordinate c, not
      // at right angles to the plane.
      const double m[3][3] = {{SS[a][a], SS[a][b], S[a]}, {SS[a][b], SS[b][b], S[b]}, {S[a], S[b], double(n)}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) M[f][i][j] = m[i][j];
      det[f] = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    }
    // A plane parallel to the axis of c has no such fit, so the largest determinant decides. For
    // (5,0,0), (5,1,0), (5,0,1) and (5,1,1) the z and y fits have determinant 0 and the x fit has
    // 4, so x is fitted over y and z.
    const double dz = std::fabs(det[0]), dy = std::fabs(det[1]), dx = std::fabs(det[2]);
    const int f = dz > dy && dz > dx ? 0 : dy > dx ? 1 : 2;
    const int a = fits[f].a, b = fits[f].b, c = fits[f].c;
    const double rhs[3] = {SS[a][c], SS[b][c], S[c]};
    double x[3];
    if (vmesh_solve_3x3_system(M[f], rhs, x) == 0) return 0;
    // c = x[0] a + x[1] b + x[2] is rearranged to x[0] a + x[1] b - c = -x[2]. In the example x =
    // (0, 0, 5) gives N = (-1, 0, 0), d = -5 and F = (5, 0, 0).
    normal[a] = x[0], normal[b] = x[1], normal[c] = -1.0;
    offset = -x[2];
    const double q = dot(normal, normal);
    if (q <= kParallel) return 0;
    const double l = std::sqrt(q);
    scale(normal, 1.0 / l);
    offset /= l;
  }
  for (int i = 0; i < 3; ++i) N[i] = normal[i], F[i] = offset * normal[i];
  *d = offset;
  return 1;
}

int vmesh_get_line_line_closest_points(const double P1[3], const double P2[3], const double d1[3],
                                       const double d2[3], double l1, double l2, double X1[3], double X2[3],
                                       double* s1, double* s2) {
  double n[3];
  cross(d1, d2, n);
  const double q = dot(n, n);
  if (q < kParallel) return 0;
  scale(n, 1.0 / std::sqrt(q));
  double w1[3], w2[3], r[3];
  cross(d2, n, w2);
  cross(d1, n, w1);
  minus(P2, P1, r);
  *s1 = dot(w2, r) / (dot(w2, d1) * l1);
  *s2 = -dot(w1, r) / (dot(w1, d2) * l2);
  along(P1, *s1 * l1, d1, X1);
  along(P2, *s2 * l2, d2, X2);
  return 1;
}

// a and b span the plane through P0. If they are parallel, the distance is taken to the line along
// a, which must then be a unit vector.
double vmesh_get_point_plane_square_distance(const double P0[3], const double Q[3], const double a[3],
                                             const double b[3]) {
  double n[3], r[3];
  cross(a, b, n);
  const double q = dot(n, n);
  if (q < kParallel) return vmesh_get_point_unit_line_square_distance(Q, P0, a);
  minus(Q, P0, r);
  const double e = dot(r, n);
  return e * e / q;
}

// Points and fractions are set in both cases; the return value tells crossing directions (1) from
// parallel ones (0).
int vmesh_get_line_line_pnt_intersection(const double P1[3], const double Q1[3], const double P2[3],
                                         const double Q2[3], double X1[3], double X2[3], double* t1, double* t2) {
  const char* routine = "vmesh_get_line_line_pnt_intersection";
  double e1[3], e2[3], n[3], L = 0.0, M = 0.0;
  unit_segments(P1, Q1, P2, Q2, 3182, routine, e1, e2, L, M);
  cross(e1, e2, n);
  if (dot(n, n) >= kParallel) {
    vmesh_get_line_line_closest_points(P1, P2, e1, e2, L, M, X1, X2, t1, t2);
    return 1;
  }
  // Parallel: the end of the shorter segment that lies ahead along the longer one's
  // direction is projected onto the longer line.
  const bool first_longer = L > M;
  const double* Pa = first_longer ? P1 : P2;
  const double* ea = first_longer ? e1 : e2;
  const double La = first_longer ? L : M;
  const double* Pb = first_longer ? P2 : P1;
  const double* Qb = first_longer ? Q2 : Q1;
  const double* eb = first_longer ? e2 : e1;
  double* Xa = first_longer ? X1 : X2;
  double* Xb = first_longer ? X2 : X1;
  double* ta = first_longer ? t1 : t2;
  double* tb = first_longer ? t2 : t1;
  // C is the end of the shorter segment that comes first along ea; if it is not ahead of Pa, the
  // other end is used. For a longer segment from (0,0,0) to (4,0,0) and a shorter one from
  // (-1,1,0) to (1,1,0), E is (1,1,0), with fractions 0.25 and 1.
  const double* C = dot(e1, e2) > 0 ? Pb : Qb;
  double r[3];
  minus(C, Pa, r);
  const double* E = dot(eb, r) > 0 ? Pb : Qb;
  *tb = E == Pb ? 0.0 : 1.0;
  for (int i = 0; i < 3; ++i) Xb[i] = E[i];
  if (vmesh_get_line_plane_intersection(Pa, ea, La, E, eb, Xa, ta) == 0) manip(3864, routine);
  return 0;
}

double vmesh_get_line_line_pnt_square_distance(const double P1[3], const double Q1[3], const double P2[3],
                                               const double Q2[3]) {
  const char* routine = "vmesh_get_line_line_pnt_square_distance";
  double e1[3], e2[3], n[3], r[3], L = 0.0, M = 0.0;
  unit_segments(P1, Q1, P2, Q2, 3183, routine, e1, e2, L, M);
  cross(e1, e2, n);
  const double q = dot(n, n);
  if (q < kParallel) return vmesh_get_point_unit_line_square_distance(P2, P1, e1);
  minus(P2, P1, r);
  const double e = dot(r, n);
  return e * e / q;
}

// R is a point of the plane and n its normal. With unit d, *t is the fraction of L, which must not
// be zero.
int vmesh_get_line_plane_intersection(const double P[3], const double d[3], double L, const double R[3],
                                      const double n[3], double X[3], double* t) {
  const double e = dot(n, d);
  if (std::fabs(e) < kAlong) return 0;
  double r[3];
  minus(R, P, r);
  *t = dot(n, r) / (e * L);
  along(P, *t * L, d, X);
  return 1;
}

int vmesh_get_line_plane_pnt_intersection(const double P[3], const double Q[3], const double R[3],
                                          const double n[3], double X[3], double* t) {
  double v[3], r[3];
  minus(Q, P, v);
  const double L = std::sqrt(dot(v, v));
  if (L < tolerance()) manip(3181, "vmesh_get_line_plane_pnt_intersection");
  // Dividing by L keeps the test against kAlong independent of the segment's length; v itself
  // stays unscaled, so *t alone steps along it.
  const double e = dot(n, v) / L;
  if (std::fabs(e) < kAlong) return 0;
  minus(R, P, r);
  *t = dot(n, r) / (e * L);
  along(P, *t, v, X);
  return 1;
}

int vmesh_get_plane_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], double X[3], double D[3]) {
  cross(N1, N2, D);
  const double q = dot(D, D);
  if (q < kParallel) return 0;
  scale(D, 1.0 / std::sqrt(q));
  const double ax = std::fabs(D[0]), ay = std::fabs(D[1]), az = std::fabs(D[2]);
  // The determinant of the 2x2 system is component k of N1 x N2, so the largest component gives
  // the best pivot. For z = 1 through (0,0,1) and y = 2 through (4,2,0), k is 0, X[0] is the mean
  // 2 and X becomes (2, 2, 1).
  const int k = ax > std::fmax(ay, az) ? 0 : ay > az ? 1 : 2;
  const int i = (k + 1) % 3, j = (k + 2) % 3;
  X[k] = 0.5 * (P1[k] + P2[k]);
  const double a[2][2] = {{N1[i], N1[j]}, {N2[i], N2[j]}};
  const double b[2] = {dot(N1, P1) - N1[k] * X[k], dot(N2, P2) - N2[k] * X[k]};
  double x[2];
  if (vmesh_solve_2x2_system(a, b, x) == 0) manip(3864, "vmesh_get_plane_plane_intersection");
  X[i] = x[0], X[j] = x[1];
  return 1;
}

// The third equation, D . X = D . z, picks the point of the line nearest to Z, or to the midpoint
// of P1 and P2 when Z is null.
int vmesh_get_plane_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], const double* Z, double X[3], double D[3]) {
  cross(N1, N2, D);
  const double q = dot(D, D);
  if (q < kParallel) return 0;
  scale(D, 1.0 / std::sqrt(q));
  double mid[3];
  for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (P1[i] + P2[i]);
  const double* z = Z != nullptr ? Z : mid;
  const double a[3][3] = {{N1[0], N1[1], N1[2]}, {N2[0], N2[1], N2[2]}, {D[0], D[1], D[2]}};
  const double b[3] = {dot(N1, P1), dot(N2, P2), dot(D, z)};
  if (vmesh_solve_3x3_system(a, b, X) == 0) manip(3864, "vmesh_get_plane_plane_intersection");
  return 1;
}

// Cuts the line shared by the first two planes with the third; 0 means that no single point was
// found.
int vmesh_get_three_plane_intersection(const double P1[3], const double N1[3], const double P2[3],
                                       const double N2[3], const double P3[3], const double N3[3], double X[3]) {
  double Y[3], D[3], t = 0.0;
  if (vmesh_get_plane_plane_intersection(P1, N1, P2, N2, Y, D) == 0) return 0;
  return vmesh_get_line_plane_intersection(Y, D, 1.0, P3, N3, X, &t);
}

// q must be d . d. With Q - P = (3, 4, 0), d = (2, 0, 0) and q = 4 the result is 25 - 36 / 4 = 16.
// Rounding can push a tiny result below zero, hence the clamp.
double vmesh_get_point_line_square_distance(const double Q[3], const double P[3], const double d[3], double q) {
  double r[3];
  minus(Q, P, r);
  const double c = dot(r, d);
  const double s = dot(r, r) - c * c / q;
  return s > 0.0 ? s : 0.0;
}

// Signed, positive ahead of P along d, and a true distance only for unit d.
double vmesh_get_point_direction_distance(const double Q[3], const double P[3], const double d[3]) {
  double r[3];
  minus(Q, P, r);
  return dot(r, d);
}

double vmesh_get_point_unit_line_square_distance(const double Q[3], const double P[3], const double d[3]) {
  return vmesh_get_point_line_square_distance(Q, P, d, 1.0);
}
