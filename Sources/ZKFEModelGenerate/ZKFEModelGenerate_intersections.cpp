// Where a straight segment or a quadratic three-node curve meets an element face (flat
// or curved triangle or quadrilateral in 3D) or another segment (2D). The curved cases
// are solved by Newton iteration on the face's and curve's natural coordinates.
#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKUtils/utility.h"

namespace {

// Far below the rounding step of ordinary coordinates: x + kEps equals x unless x is itself almost
// zero. The working tolerance of the interval tests is therefore t, and as a determinant bound
// this rejects little more than an exact zero.
constexpr double kEps = 2.2250738585072014e-303;  // slack of interval tests, zero determinant
constexpr double kZero = 1e-10;                    // zero length difference or projected area

// RCV indices start at 1 and the plain arrays here at 0, hence the k + 1 throughout.
void sub3(const RCV& a, const RCV& b, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = a(k + 1) - b(k + 1);
}
void cross3(const double* u, const double* v, double* w) {
  w[0] = u[1] * v[2] - u[2] * v[1];
  w[1] = u[2] * v[0] - u[0] * v[2];
  w[2] = u[0] * v[1] - u[1] * v[0];
}
double dot3(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
// Triple product c1 . (c2 x c3) of the three columns; it is zero when they lie in one plane.
double det3(const double* c1, const double* c2, const double* c3) {
  double w[3];
  cross3(c2, c3, w);
  return dot3(c1, w);
}

// x lies within t of v, coordinate by coordinate.
bool within(const double* x, const double* v, int d, double t) {
  // Stated as a negated acceptance so that a NaN coordinate fails the test instead of slipping
  // through.
  for (int k = 0; k < d; ++k)
    if (!(v[k] - t <= x[k] + kEps && x[k] - kEps <= v[k] + t)) return false;
  return true;
}

// Axis (0-2) on which the vector is largest in magnitude, by the x, y, z precedence.
int largest_axis(const double* v) {
  // x wins only when strictly largest, and a tie goes to the later axis: (1, 1, 0) gives 1 and (1,
  // 1, 1) gives 2. A zero vector gives 2, so callers test the chosen component before dividing by
  // it.
  const double ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
  if (ax > ay && ax > az) return 0;
  if (ay >= ax && ay > az) return 1;
  return 2;
}

// One interpolation family evaluated at a natural point: shape values and the surface
// point with its derivatives by the natural coordinates.
template <unsigned K>
struct Family {
  ZKObjectHeap heap;
  ZKSpaceInterpolation<K> f;
  int n = 0;
  // Borrowed, not owned: the pointer array and the points must outlive the object.
  const RCV* const* nodes = nullptr;

  // The preset selects the shape functions and has to suit count, because eval reads count rows of
  // the values and derivatives they produce.
  Family(unsigned preset, int count, const RCV* const* points) : n(count), nodes(points) {
    f.preset_ZKSpaceInterpolation(preset);
    f.set_ZKSpaceInterpolation(heap);
  }
  // p: point; dp[j]: derivative by natural coordinate j; h: the n shape values.
  void eval(const double* xi, double* p, double (*dp)[3], double* h) {
    constexpr int D = ZKSpaceInterpolation<K>::natural_dimension;
    RM r(1, D);
    for (int j = 1; j <= D; ++j) r(1, j) = xi[j - 1];
    // The shape values are calculated at r first, then the derivatives, which get no point of
    // their own. Both results are then fetched from the heap by the indices kept in f.
    f.calculate_h(heap, r, 1);
    f.calculate_deriv_h(heap);
    RCVO* hv = nullptr;
    RMO* dh = nullptr;
    get_object_ptr(heap, f.h_value_index, hv);
    get_object_ptr(heap, f.dh_dr_value_index, dh);
    for (int k = 0; k < 3; ++k) {
      p[k] = 0.0;
      for (int j = 0; j < D; ++j) dp[j][k] = 0.0;
    }
    for (int i = 1; i <= n; ++i) {
      const RCV& x = *nodes[i - 1];
      // h may be null when only the point is wanted, as in the checks at clamped coordinates.
      if (h) h[i - 1] = (*hv)(i);
      for (int k = 0; k < 3; ++k) {
        // Point and tangents are the same node sum, weighted by the shape values for p and by
        // their derivatives for dp.
        p[k] += (*hv)(i) * x(k + 1);
        for (int j = 0; j < D; ++j) dp[j][k] += (*dh)(i, j + 1) * x(k + 1);
      }
    }
  }
};

void set_zero(RCV& v, int n) {
  for (int i = 1; i <= n && i <= v.rows(); ++i) v(i) = 0.0;
}

// Solves [c1 c2 c3] d = r by Cramer's rule; false when the determinant is not above eps.
bool cramer(const double* c1, const double* c2, const double* c3, const double* r, double* d) {
  const double det = det3(c1, c2, c3);
  // The negated comparison also turns away a NaN determinant, so no division by it takes place.
  if (!(std::fabs(det) > kEps)) return false;
  d[0] = det3(r, c2, c3) / det;
  d[1] = det3(c1, r, c3) / det;
  d[2] = det3(c1, c2, r) / det;
  return true;
}

// Quadratic curve (end nodes at -1 and +1, middle node at 0) against a triangle or
// quadrilateral face of the family K.
template <unsigned K>
int curve_face(const RCV* const* face, int nf, const RCV& c1, const RCV& c2, const RCV& c3, RCV& X, RCV* fw,
               RCV* cw, double t) {
  constexpr bool tri = K == 2;
  const RCV* curve_nodes[3] = {&c1, &c2, &c3};
  Family<K> S(tri ? 7u : 15u, nf, face);
  Family<1> C(7u, 3, curve_nodes);
  // Newton starts in the middle of the face and at the middle node of the curve. There is no
  // search for further crossings: one solution at most is reported.
  double xi[2] = {tri ? 0.333 : 0.0, tri ? 0.333 : 0.0};
  double eta = 0.0;
  double s[3], ds[2][3], c[3], dc[1][3], hs[4], hc[3];
  for (int counter = 1;;) {
    S.eval(xi, s, ds, hs);
    C.eval(&eta, c, dc, hc);
    double R[3];
    bool converged = true;
    for (int k = 0; k < 3; ++k) {
      R[k] = c[k] - s[k];
      // Each component must fall below half of t, which leaves room for the comparisons with t
      // further down. With t = 0 this can't be met and the result is 0.
      if (!(std::fabs(R[k]) < t / 2)) converged = false;
    }
    if (converged) break;
    // Natural coordinates of the element stay within -1 to 1, so values this large mean that the
    // iteration is running away.
    if (std::fabs(xi[0]) > 1000 || std::fabs(xi[1]) > 1000 || std::fabs(eta) > 1000) return 0;
    // Setting curve equal to face and linearizing gives dS/dxi1 d0 + dS/dxi2 d1 - dC/deta d2 = C -
    // S. That is why the curve tangent enters as a negative column. A tangent parallel to the face
    // makes the determinant vanish, and the search ends with 0.
    const double mdc[3] = {-dc[0][0], -dc[0][1], -dc[0][2]};
    double d[3];
    if (!cramer(ds[0], ds[1], mdc, R, d)) return 0;
    xi[0] += d[0];
    xi[1] += d[1];
    eta += d[2];
    // Allows twenty evaluations; the step made after the twentieth is not tested any more.
    if (++counter > 20) return 0;
  }
  // The weights belong to the converged point and are written before the limits are checked, so
  // they can be filled although the result is 0. X is written on success only.
  if (fw)
    for (int i = 1; i <= nf; ++i) (*fw)(i) = hs[i - 1];
  if (cw)
    for (int i = 1; i <= 3; ++i) (*cw)(i) = hc[i - 1];
  double cx[2], ce;
  if (tri) {
    // Nearest allowed value coordinate by coordinate, the second limited by what the first leaves:
    // (0.8, 0.5) becomes (0.8, 0.2).
    cx[0] = std::clamp(xi[0], 0.0, 1.0);
    cx[1] = std::clamp(xi[1], 0.0, std::max(0.0, 1.0 - cx[0]));
  } else {
    cx[0] = std::clamp(xi[0], -1.0, 1.0);
    cx[1] = std::clamp(xi[1], -1.0, 1.0);
  }
  ce = std::clamp(eta, -1.0, 1.0);
  double s2[3], c2p[3], dd[2][3], dd1[1][3];
  // Overshoot past an edge is judged as a distance in space, not in natural coordinates. The
  // points at the clamped coordinates must lie within t of the converged point, so t means the
  // same length on small and large faces.
  S.eval(cx, s2, dd, nullptr);
  C.eval(&ce, c2p, dd1, nullptr);
  if (!within(s2, s, 3, t) || !within(c2p, s, 3, t)) return 0;
  for (int k = 0; k < 3; ++k) X(k + 1) = s[k];
  return 1;
}

}  // namespace

int ZKFEModelGenerate::line_3_nodes_triangular_plane_intersection_3D(const RCV& p1, const RCV& p2, const RCV& p3,
                                                                     const RCV& a, const RCV& b, RCV& x, RCV& l,
                                                                     double t) {
  double e1[3], e2[3], n[3], ab[3], pa[3];
  sub3(p2, p1, e1);
  sub3(p3, p1, e2);
  cross3(e1, e2, n);
  sub3(b, a, ab);
  // Zero when the segment runs parallel to the plane, and also when the triangle has no area or a
  // and b coincide, since n or ab is then zero.
  const double D = dot3(ab, n);
  if (std::fabs(D) <= kEps) {
    set_zero(l, 3);
    set_zero(x, 3);
    return 0;
  }
  sub3(p1, a, pa);
  // Parameter of the plane's point on the line, 0 at a and 1 at b. For the triangle (0,0,0),
  // (1,0,0), (0,1,0) with a = (0,0,2) and b = (0,0,-2), D is -4 and pa . n is -2, so s = 0.5 and x
  // is the origin.
  const double s = dot3(pa, n) / D;
  for (int k = 1; k <= 3; ++k) x(k) = a(k) + s * ab[k - 1];
  for (int k = 1; k <= 3; ++k) {
    // x is already on the line through a and b, so comparing it with the segment's bounding box,
    // widened by t, settles whether it lies between the ends.
    const double lo = std::min(a(k), b(k)) - t, hi = std::max(a(k), b(k)) + t;
    if (!(lo <= x(k) + kEps && x(k) - kEps <= hi)) {
      set_zero(l, 3);
      set_zero(x, 3);
      return 0;
    }
  }
  RCV X(3);
  for (int k = 1; k <= 3; ++k) X(k) = x(k);
  // Areas of the triangle shrunk and grown by the tolerance: the lower and upper limit for the
  // area sum tested below.
  const double a0 = patched_surface_area(0, p1, p2, p3, t);
  const double a1 = patched_surface_area(1, p1, p2, p3, t);
  // X forms one triangle with each edge. Inside the face the three areas add up to the face's own
  // area; outside they add up to more, so S above a1 means a miss. In that case x keeps the point
  // found on the plane.
  const double s12 = surface_area(p1, p2, X), s23 = surface_area(p2, p3, X), s31 = surface_area(p3, p1, X);
  const double S = s12 + s23 + s31;
  if (a0 > S + kEps || S - kEps > a1) return 0;
  if (std::fabs(S) > kZero) {
    // A corner's weight is the share of the triangle opposite to it. At X = p1 the triangle p2,
    // p3, X is the whole face and the weights are 1, 0, 0.
    l(1) = s23 / S;
    l(2) = s31 / S;
    l(3) = s12 / S;
  } else {
    set_zero(l, 3);
  }
  return 1;
}

int ZKFEModelGenerate::line_4_nodes_quad_plane_intersection_3D(const RCV& p1, const RCV& p2, const RCV& p3,
                                                               const RCV& p4, const RCV& a, const RCV& b, RCV& x,
                                                               RCV* n, double t) {
  return line_plane_intersection_3D(3u, a, b, x, n, t, 4, &p1, &p2, &p3, &p4);
}

// The n node points follow as const RCV* arguments.
int ZKFEModelGenerate::line_plane_intersection_3D(unsigned shape, const RCV& a, const RCV& b, RCV& x, RCV* N,
                                                  double t, int count, ...) {
  const RCV* P[9] = {};
  va_list args;
  va_start(args, count);
  // Nine pointers at most are taken, in node order with the corners first. They have to be passed
  // as const RCV* exactly, because va_arg converts nothing.
  for (int i = 0; i < count && i < 9; ++i) P[i] = va_arg(args, const RCV*);
  va_end(args);
  const bool tri = shape == 2 || shape == 10;
  const bool quad = shape == 3 || shape == 11;
  if (!tri && !quad) return 0;
  if (count < 3) return 0;
  // Without N the weights are not wanted; the flat test still needs room for them.
  RCV own(std::max(count, 3));
  RCV& w = N ? *N : own;
  // Only the six-node triangle goes on to the iteration; with any other count the three corners
  // are treated as a flat face.
  if (tri && count != 6) return line_3_nodes_triangular_plane_intersection_3D(*P[0], *P[1], *P[2], a, b, x, w, t);

  double xi[2] = {0.0, 0.0};
  int used = count;
  unsigned preset = 0;
  if (tri) {
    // A hit on the flat corner triangle is required before the curved face is tried, and its x
    // supplies the starting point.
    if (!line_3_nodes_triangular_plane_intersection_3D(*P[0], *P[1], *P[2], a, b, x, w, t)) return 0;
    preset = 63;
    xi[0] = xi[1] = 0.333;
    // Area coordinates of X for nodes 2 and 3 in the coordinate plane of largest projection.
    double e1[3], e2[3], r[3], nn[3];
    sub3(*P[1], *P[0], e1);
    sub3(*P[2], *P[0], e2);
    sub3(x, *P[0], r);
    cross3(e1, e2, nn);  // nn = projected doubled areas on yz, xz, xy
    const double axy = std::fabs(nn[2]), ayz = std::fabs(nn[0]), axz = std::fabs(nn[1]);
    int i = 0, j = 1;
    double big = axy;
    if (axy > ayz && axy > axz) {
      i = 0, j = 1, big = axy;
    } else if (ayz >= axy && ayz > axz) {
      i = 1, j = 2, big = ayz;
    } else {
      i = 0, j = 2, big = axz;
    }
    if (big > kZero) {
      // Solves r = xi0 e1 + xi1 e2 in the two chosen coordinates. With e1 = (2,0), e2 = (0,2) and
      // r = (0.5,1), det is 4 and the start is (0.25, 0.5). The plane of largest projection keeps
      // det away from zero; if even that one is tiny, the 0.333 start stays.
      const double det = e1[i] * e2[j] - e2[i] * e1[j];
      xi[0] = (r[i] * e2[j] - e2[i] * r[j]) / det;
      xi[1] = (e1[i] * r[j] - r[i] * e1[j]) / det;
    }
  } else {
    // The quadrilateral is split along the diagonal 1-3. The second half is tried only if the
    // first is missed, so x comes from the half that was hit.
    if (!line_3_nodes_triangular_plane_intersection_3D(*P[0], *P[1], *P[2], a, b, x, w, t) &&
        !line_3_nodes_triangular_plane_intersection_3D(*P[0], *P[2], *P[3], a, b, x, w, t))
      return 0;
    // A nine-node face is evaluated with its first eight nodes, so no weight is written for the
    // ninth. Counts such as 5 or 7 give 0.
    if (count == 4)
      preset = 15;
    else if (count == 6)
      preset = 95;
    else if (count == 8 || count == 9)
      preset = 255, used = 8;
    else
      return 0;
    auto mid = [&](int p, int q, double* m) {
      for (int k = 0; k < 3; ++k) m[k] = ((*P[p - 1])(k + 1) + (*P[q - 1])(k + 1)) / 2;
    };
    // Start value from where x lies between the midpoints of two opposite sides, the first side
    // standing for -1 and the second for +1. It is measured on the axis where they are furthest
    // apart: lo = 2, hi = 6 and x = 5 give 2 * 3 / 4 - 1 = 0.5. Coinciding midpoints give 0.
    auto start = [&](int p0, int q0, int p1, int q1) {
      double lo[3], hi[3], d[3];
      mid(p0, q0, lo);
      mid(p1, q1, hi);
      for (int k = 0; k < 3; ++k) d[k] = hi[k] - lo[k];
      const int k = largest_axis(d);
      return std::fabs(d[k]) > kZero ? 2 * (x(k + 1) - lo[k]) / d[k] - 1 : 0.0;
    };
    xi[0] = start(2, 3, 4, 1);
    xi[1] = start(3, 4, 1, 2);
  }
  double ab[3];
  sub3(b, a, ab);
  // Dividing by the largest component keeps the start of s well defined for segments parallel to
  // an axis. A segment of almost no length starts at its middle.
  const int ka = largest_axis(ab);
  double s = std::fabs(ab[ka]) > kZero ? (x(ka + 1) - a(ka + 1)) / ab[ka] : 0.5;

  double S[3], dS[2][3], h[9];
  // Newton iteration for xi and s together, with fam, the face family, as the only part that
  // differs between triangle and quadrilateral. It works on xi, s, w and x of the enclosing
  // method.
  auto run = [&](auto& fam) -> int {
    for (int counter = 1;;) {
      fam.eval(xi, S, dS, h);
      double R[3];
      bool converged = true;
      for (int k = 0; k < 3; ++k) {
        R[k] = a(k + 1) + s * ab[k] - S[k];
        if (!(std::fabs(R[k]) < t / 2)) converged = false;
      }
      if (converged) break;
      if (std::fabs(xi[0]) > 1000 || std::fabs(xi[1]) > 1000 || std::fabs(s) > 1000) return 0;
      const double mab[3] = {-ab[0], -ab[1], -ab[2]};
      double d[3];
      if (!cramer(dS[0], dS[1], mab, R, d)) return 0;
      xi[0] += d[0];
      xi[1] += d[1];
      if (++counter > 60) return 0;
      s += d[2];
    }
    // Bounded by the size of w as well, so a caller's shorter N receives just the weights that
    // fit.
    for (int i = 1; i <= used && i <= w.rows(); ++i) w(i) = h[i - 1];
    const double sc = std::clamp(s, 0.0, 1.0);
    double cx[2];
    if (tri) {
      cx[0] = std::clamp(xi[0], 0.0, 1.0);
      cx[1] = std::clamp(xi[1], 0.0, std::max(0.0, 1.0 - cx[0]));
    } else {
      cx[0] = std::clamp(xi[0], -1.0, 1.0);
      cx[1] = std::clamp(xi[1], -1.0, 1.0);
    }
    double S2[3], dd[2][3], L[3];
    fam.eval(cx, S2, dd, nullptr);
    for (int k = 0; k < 3; ++k) L[k] = a(k + 1) + sc * ab[k];
    // Same measure as for the curves: face point and segment point at the clamped coordinates must
    // both be within t of the solution. Until this holds, x still contains the point on the flat
    // corner triangle.
    if (!within(S2, S, 3, t) || !within(L, S, 3, t)) return 0;
    for (int k = 0; k < 3; ++k) x(k + 1) = S[k];
    return 1;
  };
  if (tri) {
    // The two families are different types, so each branch builds its own and instantiates run for
    // it.
    Family<2> fam(preset, used, P);
    return run(fam);
  }
  Family<3> fam(preset, used, P);
  return run(fam);
}

int ZKFEModelGenerate::curve_3_nodes_triangular_plane_intersection_3D(const RCV& t1, const RCV& t2, const RCV& t3,
                                                                      const RCV& c1, const RCV& c2, const RCV& c3,
                                                                      RCV& x, RCV* tri_weights, RCV* curve_weights,
                                                                      double t) {
  const RCV* face[3] = {&t1, &t2, &t3};
  return curve_face<2>(face, 3, c1, c2, c3, x, tri_weights, curve_weights, t);
}

int ZKFEModelGenerate::curve_4_nodes_quad_plane_intersection_3D(const RCV& q1, const RCV& q2, const RCV& q3,
                                                                const RCV& q4, const RCV& c1, const RCV& c2,
                                                                const RCV& c3, RCV& x, RCV* quad_weights,
                                                                RCV* curve_weights, double t) {
  const RCV* face[4] = {&q1, &q2, &q3, &q4};
  return curve_face<3>(face, 4, c1, c2, c3, x, quad_weights, curve_weights, t);
}

int ZKFEModelGenerate::line_line_intersection_2D(const RCV& a1, const RCV& a2, const RCV& b1, const RCV& b2,
                                                 double& x, double& y, double& s1, double& s2, double t) {
  const double dax = a2(1) - a1(1), day = a2(2) - a1(2);
  const double dbx = b2(1) - b1(1), dby = b2(2) - b1(2);
  // Cross product of the two directions; zero for parallel segments and for a segment without
  // length. All four outputs are then set to zero.
  const double D = dbx * day - dby * dax;
  if (std::fabs(D) <= kEps) {
    x = y = s1 = s2 = 0.0;
    return 0;
  }
  // A1 + f dA = B1 + h dB
  const double rx = b1(1) - a1(1), ry = b1(2) - a1(2);
  double f = (dbx * ry - dby * rx) / D;
  double h = (dax * ry - day * rx) / D;
  x = a1(1) + f * dax;
  y = a1(2) + f * day;
  // Weights of a1 and a2 at the crossing of the unlimited lines. They are not clamped, so they may
  // leave the range 0 to 1, and they are set even if the segments themselves don't reach the
  // point.
  s1 = 1.0 - f;
  s2 = f;
  // Each segment's nearest parameter value is compared with the crossing in length units. For a
  // from (0,0) to (10,0) and a crossing at x = 10.05, f = 1.005 becomes 1, the gap is 0.05, and t
  // = 0.1 accepts it.
  f = std::clamp(f, 0.0, 1.0);
  h = std::clamp(h, 0.0, 1.0);
  const double v[2] = {x, y};
  const double pa[2] = {a1(1) + f * dax, a1(2) + f * day};
  const double pb[2] = {b1(1) + h * dbx, b1(2) + h * dby};
  return within(pa, v, 2, t) && within(pb, v, 2, t) ? 1 : 0;
}

int ZKFEModelGenerate::curve_line_intersection_2D(const RCV& c1, const RCV& c2, const RCV& c3, const RCV& a,
                                                  const RCV& b, double& x, double& y, double& w1, double& w2,
                                                  double& w3, double t) {
  // P(xi) = qa xi^2 + qb xi + qc
  double qa[2], qb[2], qc[2];
  for (int k = 0; k < 2; ++k) {
    // The three shape functions sorted by powers of xi. c3 is the middle node: xi = 0 gives c3, -1
    // gives c1 and +1 gives c2.
    qa[k] = (c1(k + 1) + c2(k + 1)) / 2 - c3(k + 1);
    qb[k] = (c2(k + 1) - c1(k + 1)) / 2;
    qc[k] = c3(k + 1);
  }
  const double dx = b(1) - a(1), dy = b(2) - a(2);
  // -2 ((P - A) x (B - A)) = 0
  const double A2 = -2 * (qa[0] * dy - qa[1] * dx);
  const double A1 = -2 * (qb[0] * dy - qb[1] * dx);
  const double A0 = -2 * ((qc[0] - a(1)) * dy - (qc[1] - a(2)) * dx);
  double r1 = 0.0, r2 = 0.0;
  if (!solve_quadratic_eqn(A2, A1, A0, r1, -1.5, 1.5, -1, &r2, 1)) return 0;
  const double xi = std::fabs(r2) < std::fabs(r1) ? r2 : r1;
  // Shape values at the root, adding up to 1. Negative ones are normal: xi = 0.5 gives -0.125,
  // 0.375 and 0.75.
  w1 = xi * (xi - 1) / 2;
  w2 = xi * (xi + 1) / 2;
  w3 = 1 - xi * xi;
  x = w1 * c1(1) + w2 * c2(1) + w3 * c3(1);
  y = w1 * c1(2) + w2 * c2(2) + w3 * c3(2);
  const double xc = std::clamp(xi, -1.0, 1.0);
  const double pc[2] = {xc * (xc - 1) / 2 * c1(1) + xc * (xc + 1) / 2 * c2(1) + (1 - xc * xc) * c3(1),
                        xc * (xc - 1) / 2 * c1(2) + xc * (xc + 1) / 2 * c2(2) + (1 - xc * xc) * c3(2)};
  const double v[2] = {x, y};
  if (!within(pc, v, 2, t)) return 0;
  // The root only puts the point on the line; this box test, widened by t, limits it to the
  // segment. The outputs are already set when it fails.
  for (int k = 0; k < 2; ++k) {
    const double lo = std::min(a(k + 1), b(k + 1)) - t, hi = std::max(a(k + 1), b(k + 1)) + t;
    if (!(lo <= v[k] + kEps && v[k] - kEps <= hi)) return 0;
  }
  return 1;
}
