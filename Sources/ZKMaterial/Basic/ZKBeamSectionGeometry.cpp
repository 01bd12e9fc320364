// Plane geometry of the beam sections and the strain-state searches that give single
// points of the moment-normal force diagram, with the slenderness eccentricity.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {

// Computes areas and centroids of polygons cut from a beam section, and searches for strain planes
// whose moment residual R vanishes. Triangles are the base for every larger polygon. In a search,
// bracket_and_bisect proposes a trial value, test_limit_point or test_point turns it into a strain
// plane, and integrate_state cuts the outline at the boundary strain and sums block and bar forces
// into the SectionPoint. The search steers by R alone, so the point holds the last state tried,
// converged or not. The slenderness eccentricity is a separate closed formula. Compressive strains
// and forces are negative.
constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kRel = 2.220446049250313e-13;

// Never returns, so code after a failed check needs no else branch. The line is passed in because
// __LINE__ expands where it is written and would otherwise name this helper.
[[noreturn]] void assertion(int line, const char* source, const char* expression) {
  throw zk_make_exception<ZKException>(line, source, __TIMESTAMP__, "ZKUtils_MFC", 303, expression);
}

ZKPoint2D mean_of(const ZKPoint2D& a, const ZKPoint2D& b, const ZKPoint2D& c) {
  return {(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0};
}

// Area-weighted mean of triangle centroids; (0, 0) for a vanishing area.
struct AreaSum {
  double area = 0.0, sx = 0.0, sy = 0.0;
  // The centroid must stay a reference: callers write sum.add(area_of_triangle(..., c), c), and c
  // is filled by the first argument. Taken by value, it could be copied before the triangle is
  // computed.
  void add(double a, const ZKPoint2D& c) {
    area += a;
    sx += a * c.x;
    sy += a * c.y;
  }
  // The area is returned even when it is too small to divide by; only the centroid falls back to
  // the origin.
  double result(ZKPoint2D& centroid, double limit) const {
    if (std::fabs(area) > limit) centroid = {sx / area, sy / area};
    else centroid = {0.0, 0.0};
    return area;
  }
};

// The kernels of the public functions below, visible to the compiler here so that the
// strain-state searches (hundreds of evaluations per diagram) do not call through the
// library's exported symbols.
inline ZKPoint2D turned(const ZKPoint2D& p, double s, double c) { return {c * p.x + s * p.y, c * p.y - s * p.x}; }

inline double length_of(const ZKPoint2D& p1, const ZKPoint2D& p2) {
  return std::sqrt((p2.y - p1.y) * (p2.y - p1.y) + (p2.x - p1.x) * (p2.x - p1.x));
}

// Heron's formula, so the area has no sign and corner order does not matter. The sums built on it
// therefore suit polygons whose triangles do not overlap, such as convex ones.
inline double area_of_triangle(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, ZKPoint2D& centroid) {
  const double l1 = length_of(p1, p2), l2 = length_of(p2, p3), l3 = length_of(p1, p3);
  const double s = (l1 + l2 + l3) / 2.0;
  // P is the squared area: sides 3, 4, 5 give s = 6 and P = 6 * 3 * 2 * 1 = 36, hence area 6.
  const double P = s * (s - l1) * (s - l2) * (s - l3);
  centroid = mean_of(p1, p2, p3);
  // Rounding can push P slightly below zero for nearly collinear corners, hence fabs. The limit
  // applies to the square, so areas up to 1e-5 count as zero.
  return std::fabs(P) > 1e-10 ? std::sqrt(std::fabs(P)) : 0.0;
}

inline double area_of_quad(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, const ZKPoint2D& p4,
                           ZKPoint2D& centroid) {
  AreaSum sum;
  ZKPoint2D c;
  sum.add(area_of_triangle(p1, p2, p3, c), c);
  sum.add(area_of_triangle(p1, p3, p4, c), c);
  // A triangle yields either 0 or more than 1e-5, so this limit is passed as soon as one of them
  // counts.
  return sum.result(centroid, 1e-10);
}

inline double area_of_pentagon(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3, const ZKPoint2D& p4,
                               const ZKPoint2D& p5, ZKPoint2D& centroid) {
  AreaSum sum;
  ZKPoint2D c;
  sum.add(area_of_triangle(p1, p2, p3, c), c);
  sum.add(area_of_triangle(p1, p3, p5, c), c);
  // The remaining corner p4 is closed with the triangle on side p3-p5, so the three triangles
  // cover the pentagon without overlap.
  sum.add(area_of_triangle(p5, p3, p4, c), c);
  return sum.result(centroid, 1e-10);
}

inline double area_of_polygon(const ZKPoint2D* p, int n, ZKPoint2D& centroid) {
  switch (n) {
    case 3: return area_of_triangle(p[0], p[1], p[2], centroid);
    case 4: return area_of_quad(p[0], p[1], p[2], p[3], centroid);
    case 5: return area_of_pentagon(p[0], p[1], p[2], p[3], p[4], centroid);
    default: break;
  }
  // A cut zone may shrink to a point or a line, or be empty; that is a valid result with no area,
  // not an error.
  if (n <= 2) {
    centroid = {0.0, 0.0};
    return 0.0;
  }
  AreaSum sum;
  ZKPoint2D c;
  // Fan from the first corner: n corners give n - 2 triangles.
  for (int i = 1; i + 1 < n; ++i) sum.add(area_of_triangle(p[0], p[i], p[i + 1], c), c);
  return sum.result(centroid, 0.0);
}

}  // namespace

// Gives p in axes turned counter-clockwise by the angle with sine s and cosine c. For a quarter
// turn (s = 1, c = 0) the point (0, 1) becomes (1, 0).
ZKPoint2D ZKBeamBaseMaterial::rotate_coords(const ZKPoint2D& p, double s, double c) { return turned(p, s, c); }

void ZKBeamBaseMaterial::rotate_coords(double s, double c, double x, double y, double& xr, double& yr) {
  xr = c * x + s * y;
  yr = c * y - s * x;
}

ZKPoint2D ZKBeamBaseMaterial::translate_coords(const ZKPoint2D& p, double dx, double dy) {
  return {p.x - dx, p.y - dy};
}

double ZKBeamBaseMaterial::line_length(const ZKPoint2D& p1, const ZKPoint2D& p2) { return length_of(p1, p2); }

// Midpoint and half vector, so m + t * d runs from p1 at t = -1 to p2 at t = 1. line_intersect
// relies on this range.
void ZKBeamBaseMaterial::line_params(const ZKPoint2D& p1, const ZKPoint2D& p2, ZKPoint2D& m, ZKPoint2D& d) {
  m = {(p1.x + p2.x) / 2.0, (p1.y + p2.y) / 2.0};
  d = {(p2.x - p1.x) / 2.0, (p2.y - p1.y) / 2.0};
}

// The direction takes b as its x part and a as its y part, in that order.
void ZKBeamBaseMaterial::line_params(const ZKPoint2D& p, double a, double b, ZKPoint2D& q, ZKPoint2D& d) {
  q = p;
  d = {b, a};
}

// Intersects the segment p1-p2 with the unbounded line through q along e; use r only when 1 is
// returned. Segment (0, 0)-(4, 0) gives m = (2, 0), d = (2, 0); with q = (3, 5), e = (0, 1) D is
// 2, t is 0.5 and r is (3, 0).
int ZKBeamBaseMaterial::line_intersect(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& q,
                                       const ZKPoint2D& e, ZKPoint2D& r) {
  ZKPoint2D m, d;
  line_params(p1, p2, m, d);
  const double D = e.y * d.x - e.x * d.y;
  if (std::fabs(D) > 1e-10) {
    const double t = (e.x * m.y - e.x * q.y - e.y * m.x + e.y * q.x) / D;
    if (is_between(t, -1.0000000001, 1.0000000001)) {
      r = {m.x + t * d.x, m.y + t * d.y};
      return (-1.0000000001 < t && t < 1.0000000001) ? 1 : 0;
    }
    return 0;
  }
  // D near zero means parallel directions or a segment without length, where t cannot be computed.
  // A hit is then reported only if q coincides with the segment's midpoint.
  if (is_equal(m.x, q.x, kTiny, kRel) && is_equal(m.y, q.y, kTiny, kRel)) {
    r = m;
    return 1;
  }
  return 0;
}

double ZKBeamBaseMaterial::triangle_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3,
                                         ZKPoint2D& centroid) {
  return area_of_triangle(p1, p2, p3, centroid);
}

double ZKBeamBaseMaterial::quad_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3,
                                     const ZKPoint2D& p4, ZKPoint2D& centroid) {
  return area_of_quad(p1, p2, p3, p4, centroid);
}

double ZKBeamBaseMaterial::pentagon_area(const ZKPoint2D& p1, const ZKPoint2D& p2, const ZKPoint2D& p3,
                                         const ZKPoint2D& p4, const ZKPoint2D& p5, ZKPoint2D& centroid) {
  return area_of_pentagon(p1, p2, p3, p4, p5, centroid);
}

double ZKBeamBaseMaterial::calc_area(const ZKPoint2D* p, int n, ZKPoint2D& centroid) {
  return area_of_polygon(p, n, centroid);
}

bool ZKBeamBaseMaterial::is_between(double v, double lo, double hi) {
  // The strict test first: most values lie inside and need no tolerant comparison.
  return (lo < v && v < hi) || is_equal(v, lo, kTiny, kRel) || is_equal(v, hi, kTiny, kRel);
}

namespace {

// The stress block and the bars of one strain state eps(p) = u + gx * x + gy * y. The
// compressed zone is where the strain is at or below the boundary strain.
void integrate_state(const ZKBeamBaseMaterial& material, const ZKBeamBaseMaterial::SectionSearch& search, double u,
                     double gx, double gy, double boundary, bool build_zone, ZKBeamBaseMaterial::SectionPoint& out,
                     bool centroid_rule, double eps_ref, double y_min) {
  const std::vector<ZKPoint2D>& outline = *search.outline;
  const double small = material.EPS_SMALL;
  auto strain = [&](const ZKPoint2D& p) { return u + gx * p.x + gy * p.y; };
  out.A_c = 0.0;
  out.centroid = {0.0, 0.0};
  const int n = static_cast<int>(outline.size());
  if (build_zone && n > 0) {
    // Each side gives its first corner and one cut at most: a rectangle's zone fits the
    // stack, a larger outline takes the thread's list.
    constexpr int kOnStack = 16;
    ZKPoint2D local[kOnStack];
    ZKPoint2D* zone = local;
    // Two entries per side is the upper bound, so 8 corners still fit the local array and 9 need
    // 18 places.
    if (2 * n > kOnStack) {
      thread_local std::vector<ZKPoint2D> spill;
      spill.resize(2 * n);
      zone = spill.data();
    }
    int count = 0;
    for (int i = 0; i < n; ++i) {
      const ZKPoint2D& a = outline[i];
      const ZKPoint2D& b = outline[(i + 1) % n];
      const double ea = strain(a), eb = strain(b);
      // Corners and cuts are appended in outline order, which keeps the zone a properly ordered
      // polygon for the area sum.
      if (boundary >= ea) zone[count++] = a;
      // A side of constant strain has no single cut and would divide by zero.
      if (ea != eb) {
        // Fraction of the side at which the strain reaches the boundary: ea = -3, eb = 1 and
        // boundary = -1 give s = 2 / 4 = 0.5.
        const double s = (boundary - ea) / (eb - ea);
        // The tolerance may enter a corner lying on the boundary more than once. Repeated points
        // only add triangles of zero area.
        if (-small < s && s < 1.0 + small) zone[count++] = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y)};
      }
    }
    out.A_c = area_of_polygon(zone, count, out.centroid);
    // Fewer than three points mean A_c = 0, so this changes the reported centroid but not the N
    // and M below.
    if (centroid_rule && count < 3 && eps_ref > 0.0) out.centroid.y = y_min;
  }
  // Uniform stress eta * f_c over the whole zone, so the force acts at the zone's centroid.
  out.N = search.eta * out.A_c * search.f_c;
  out.R = -out.N * out.centroid.x;
  out.M = out.centroid.y * out.N;
  out.A_s = out.A_sc = 0.0;
  for (const ZKBeamBaseMaterial::SectionBar& bar : *search.bars) {
    const double e = strain(bar.at);
    double f_yd = 0.0, E_s = 0.0, E_h = 0.0, e_rup = 0.0;
    // A bar without a material keeps the zeros: it adds no force, yet its area still counts while
    // its strain is below EPS_SMALL.
    if (bar.material) {
      f_yd = bar.material->design_f_yd();
      E_s = bar.material->E;
      E_h = bar.material->E_YD_HARD;
      e_rup = bar.material->EPS_YD_MAX;
    }
    // A bar past its rupture strain in tension drops out entirely, from the forces and from A_s.
    // Compression has no such limit here.
    if (e >= e_rup + small) continue;
    double sigma = e * E_s;
    // Past yield the tension stress grows with slope E_h. With E_s = 200000, f_yd = 400 and E_h =
    // 1000, a strain of 0.003 gives 400 + (0.003 - 0.002) * 1000 = 401.
    if (sigma > f_yd) sigma = f_yd + (e - f_yd / E_s) * E_h;
    else if (sigma < -f_yd) sigma = -f_yd - (e + f_yd / E_s) * E_h;
    const double F = sigma * bar.area;
    out.N += F;
    out.R -= F * bar.at.x;
    out.M += F * bar.at.y;
    out.A_s += bar.area;
    // The limit just above zero counts an unstressed bar among the compressed ones.
    if (sigma < 1e-10) out.A_sc += bar.area;
  }
}

// Bracketing over trial values 0, +-v, +-2v, ... then bisection; 1 when |R| < tol.
template <class Eval>
int bracket_and_bisect(const ZKBeamBaseMaterial::SectionSearch& search, double step, int max_steps, double limit,
                       Eval&& eval, ZKBeamBaseMaterial::SectionPoint& point) {
  double r_pos = 1e20, v_pos = 0.0, r_neg = -1e20, v_neg = 0.0;
  bool have_pos = false, have_neg = false;
  // Evaluates one trial and keeps, for each sign, the value whose residual is closest to zero, so
  // bisection starts from the tightest bracket seen. Returns true when the trial itself already
  // converges.
  auto classify = [&](double v) {
    eval(v, point);
    const double R = point.R;
    if (std::fabs(R) <= search.tol) return true;
    if (R > 0.0) {
      have_pos = true;
      if (R < r_pos) r_pos = R, v_pos = v;
    } else if (R < 0.0) {
      have_neg = true;
      if (R > r_neg) r_neg = R, v_neg = v;
    }
    return false;
  };
  if (classify(0.0)) return 1;
  for (int k = 1; k <= max_steps && !(have_pos && have_neg); ++k) {
    const double v = k * step;
    if (v >= limit) break;
    if (classify(v)) return 1;
    if (classify(-v)) return 1;
  }
  // Without a sign change there is nothing to bisect; the point then holds the last trial state.
  if (!(have_pos && have_neg)) return 0;
  for (int i = 0; i < search.iter_max; ++i) {
    // Either end may be the larger one; this midpoint works in both cases.
    const double v = (v_pos - v_neg) / 2.0 + v_neg;
    eval(v, point);
    const double R = point.R;
    if (std::fabs(R) <= search.tol) break;
    if (R > 0.0) v_pos = v;
    else v_neg = v;
  }
  // The loop can also end by running out of iterations, so convergence is checked again on the
  // last state.
  return std::fabs(point.R) < search.tol ? 1 : 0;
}

constexpr const char* kLimitSource = "Sources/ZKMaterial/ZKElastIsotropic/ZKBeamMaterial/test_limit_point";
constexpr const char* kPointSource = "Sources/ZKMaterial/ZKElastIsotropic/ZKBeamMaterial/test_point";

}  // namespace

// Builds the plane u - g * x, which varies across x only; kappa is the strain difference over the
// full width. R must vanish for this plane to be the limit state.
void ZKBeamBaseMaterial::test_limit_point(const SectionSearch& search, double eps_ref, double kappa,
                                          SectionPoint& point) const {
  const std::vector<ZKPoint2D>& outline = *search.outline;
  double x_max = -1e300, x_min = 1e300, y_min = 1e300;
  for (const ZKPoint2D& p : outline) {
    x_max = std::max(x_max, p.x);
    x_min = std::min(x_min, p.x);
    y_min = std::min(y_min, p.y);
  }
  if (outline.empty() || x_max - x_min <= 1e-10) assertion(__LINE__, kLimitSource, "0");
  const double g = kappa / (x_max - x_min);
  double u = eps_ref;
  // Shifts the whole plane in parallel until the strain at p lies between eps_cu and eps_t: with
  // eps_cu = -0.0035 a strain of -0.005 raises u by 0.0015. Later points can push earlier ones out
  // again, which is why the limits are checked afterwards.
  auto adjust = [&](const ZKPoint2D& p) {
    const double e = u - g * p.x;
    if (e < search.eps_cu) u += search.eps_cu - e;
    else if (e > search.eps_t) u -= e - search.eps_t;
  };
  for (const ZKPoint2D& p : outline) adjust(p);
  for (const SectionBar& bar : *search.bars) adjust(bar.at);
  if (u < search.eps_2 - EPS_SMALL) assertion(__LINE__, kLimitSource, "eps_x0>=eps_m-eps_small");
  double w = 1e300;
  for (const ZKPoint2D& p : outline) {
    const double e = u - g * p.x;
    if (e < search.eps_cu - EPS_SMALL) assertion(__LINE__, kLimitSource, "0");
    w = std::min(w, e);
  }
  for (const SectionBar& bar : *search.bars) {
    const double e = u - g * bar.at.x;
    if (e > search.eps_t + EPS_SMALL) assertion(__LINE__, kLimitSource, "0");
    w = std::min(w, e);
  }
  // The block covers the share lambda of the compressed depth: lambda = 0.8 and w = -0.0035 put
  // the boundary at -0.0007. Without compression (w >= 0) no zone is built.
  integrate_state(*this, search, u, -g, 0.0, (1.0 - search.lambda) * w, w < 0.0, point, true, eps_ref, y_min);
}

int ZKBeamBaseMaterial::solve_for_limit_point(const SectionSearch& search, double eps_ref, SectionPoint& point) const {
  // One hundredth of the permitted strain range, so 100 steps try kappa up to the full range in
  // both directions.
  const double step = (search.eps_t - search.eps_cu) * 0.01;
  return bracket_and_bisect(search, step, 100, 1e300,
                            [&](double kappa, SectionPoint& p) { test_limit_point(search, eps_ref, kappa, p); },
                            point);
}

// The strain is linear along the y axis turned by theta, with eps_top at the lowest turned y and
// eps_bottom at the highest.
void ZKBeamBaseMaterial::test_point(const SectionSearch& search, double theta, double eps_top, double eps_bottom,
                                    SectionPoint& point) const {
  const std::vector<ZKPoint2D>& outline = *search.outline;
  const double s = std::sin(theta), c = std::cos(theta);
  double y_lo = 1e300, y_hi = -1e300;
  for (const ZKPoint2D& p : outline) {
    const double y = turned(p, s, c).y;
    y_lo = std::min(y_lo, y);
    y_hi = std::max(y_hi, y);
  }
  if (outline.empty() || y_hi - y_lo <= 1e-10) assertion(__LINE__, kPointSource, "0");
  double k = (eps_bottom - eps_top) / (y_hi - y_lo);
  // Strain at the origin: eps_top = -0.0035, eps_bottom = 0.0025 and y from -300 to 300 give k =
  // 1e-5 and c0 = -0.0005.
  double c0 = eps_top - y_lo * k;
  // The strain at the origin may not fall below eps_2. The plane is then pivoted to eps_2 there
  // while eps_bottom stays at y_hi, which requires y_hi to be nonzero.
  if (c0 < search.eps_2) {
    c0 = search.eps_2;
    k = (eps_bottom - search.eps_2) / y_hi;
    if (c0 < search.eps_2 - EPS_SMALL) assertion(__LINE__, kPointSource, "eps_x0>=eps_m-eps_small");
  }
  // Turned y is c * y - s * x; these are its coefficients times k, so corners and bars need no
  // rotation of their own.
  const double gx = -k * s, gy = k * c;
  const double widen = 1000.0 * EPS_SMALL + 1.0;
  for (const SectionBar& bar : *search.bars)
    if (c0 + gx * bar.at.x + gy * bar.at.y > widen * search.eps_t) assertion(__LINE__, kPointSource, "0");
  for (const ZKPoint2D& p : outline)
    if (c0 + gx * p.x + gy * p.y < widen * search.eps_cu) assertion(__LINE__, kPointSource, "0");
  integrate_state(*this, search, c0, gx, gy, (1.0 - search.lambda) * eps_top, true, point, false, 0.0, 0.0);
}

int ZKBeamBaseMaterial::solve_for_point(const SectionSearch& search, double eps_top, double eps_bottom,
                                        SectionPoint& point) const {
  // The angle limit, not the step count, ends the search: step 400 would be 2 pi, just above the
  // limit, so 399 is the last.
  return bracket_and_bisect(
      search, M_PI / 200.0, 1 << 30, 6.283184307179586,
      [&](double theta, SectionPoint& p) { test_point(search, theta, eps_top, eps_bottom, p); }, point);
}

double ZKBeamBaseMaterial::slenderness_eccentricity(double N, double M, double e0, double h_ef, double t_ef, double t,
                                                    double f, double E) {
  // Without compression there is no buckling effect, and this also keeps N from being a zero
  // divisor.
  if (std::fabs(N) <= 1e-10 || N > 0.0) return e0;
  const double e = std::fabs(M / N);
  const double eps_f = f >= 0.001 ? std::min(std::fabs(f / E), 0.0014285714285714286) : 0.001;
  const double lambda = (h_ef / t_ef) * std::sqrt(eps_f);
  const double u = (lambda - 0.0063) / (0.73 - 1.17 * (e + e0) / t);
  // Reduction factor: the share of the section left by the eccentricity, lowered further by
  // slenderness through u.
  const double phi = (1.0 - 2.0 * (e + e0) / t) * std::exp(-u * u / 2.0);
  // Turns phi back into an eccentricity and removes the load's own part e. At u = 0 this gives
  // exactly e0. With t = 0.3, e = 0.02, e0 = 0.01, h_ef / t_ef = 20 and eps_f = 0.001, phi is
  // about 0.475 and the result about 0.059.
  return std::max(e0, t / 2.0 * (1.0 - phi) - e);
}
