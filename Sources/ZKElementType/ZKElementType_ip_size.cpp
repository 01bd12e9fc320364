// Integration-point sizes for the crack band: static forms over given node coordinates
// (one column per node, one row per coordinate).
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKElementType.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

namespace {
// Computes a crack-band size from node coordinates: the extent of the nodes projected onto a
// direction, times a factor for how that direction lies to the element's mid-lines.
// integ_point_size_basic normalises the direction, takes the factor from shape_factor and applies
// the size limit; integ_point_size adds the reduction for quadratic elements. integ_point_max_size
// needs no direction and starts from the largest node distance. Matrix and vector indices start at
// 1, those of Vec3 at 0.
constexpr double kDirTiny = 2.220446049250313e-13;

[[noreturn]] void no_coords(int line) {
  throw zk_make_exception<ZKException>(line, "Sources/ZKElementType/ZKElementType_ip_size", __TIMESTAMP__,
                                       "ZKUtils_MFC", 303, "tmp_element_coords_ptr!=NULL");
}

struct Vec3 {
  double v[3] = {0.0, 0.0, 0.0};
  double norm() const { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
  double dot(const Vec3& o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2]; }
};

// Coordinates without a row in the matrix stay 0, so nodes with two coordinates lie in the plane z
// = 0.
Vec3 node(const RM& x, int k) {
  Vec3 p;
  for (int j = 1; j <= std::min(3, x.rows()); ++j) p.v[j - 1] = x(j, k);
  return p;
}

// Factor f of the shape (quadrilateral mid-lines, hexahedron mid-axes).
double shape_factor(const Vec3& d, const RM& x, int shape, double gamma_ref, double gamma_coeff) {
  double f = gamma_ref;
  if ((shape == 3 || shape == 11) && x.columns() >= 4) {
    Vec3 a, b;
    for (int j = 0; j < 3; ++j) {
      const double x1 = node(x, 1).v[j], x2 = node(x, 2).v[j], x3 = node(x, 3).v[j], x4 = node(x, 4).v[j];
      // a joins the midpoints of sides 4-1 and 2-3, b those of sides 1-2 and 3-4.
      a.v[j] = (x2 - x1 + x3 - x4) / 2.0;
      b.v[j] = (x3 - x2 + x4 - x1) / 2.0;
    }
    // h / A and l / B are the cosines between the unit direction and the mid-lines. On a unit
    // square, a direction along a gives h = 1, l = 0 and f = gamma_ref; the diagonal gives h = l
    // and f = gamma_coeff * gamma_ref.
    const double h = std::fabs(d.dot(a)), l = std::fabs(d.dot(b)), A = a.norm(), B = b.norm();
    if (h / A > l / B && h > kDirTiny)
      f = ((gamma_coeff - 1.0) * l * A / (B * h) + 1.0) * f;
    else if (l >= h && l > kDirTiny)
      f = ((gamma_coeff - 1.0) * h * B / (A * l) + 1.0) * f;
  } else if ((shape == 4 || shape == 8) && x.columns() >= 8) {
    Vec3 e[3];
    Vec3 n[8];
    for (int k = 0; k < 8; ++k) n[k] = node(x, k + 1);
    for (int j = 0; j < 3; ++j) {
      e[0].v[j] = (n[1].v[j] - n[0].v[j] + n[2].v[j] - n[3].v[j] + n[5].v[j] - n[4].v[j] + n[6].v[j] - n[7].v[j]) / 4;
      e[1].v[j] = (n[3].v[j] - n[0].v[j] + n[2].v[j] - n[1].v[j] + n[7].v[j] - n[4].v[j] + n[6].v[j] - n[5].v[j]) / 4;
      e[2].v[j] = (n[0].v[j] + n[1].v[j] + n[2].v[j] + n[3].v[j] - n[4].v[j] - n[5].v[j] - n[6].v[j] - n[7].v[j]) / 4;
    }
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = std::fabs(d.dot(e[i])) / e[i].norm();
    std::sort(p, p + 3, [](double u, double w) { return u > w; });
    // p is in descending order here. In a rectangular box, a direction along one axis gives 1, 0,
    // 0, so h = 1 and f = gamma_ref; when the two largest are equal, h = 0 and f = gamma_coeff.
    const double h = std::fabs(p[0] - p[1]);
    f = (1.0 - h) * gamma_coeff + h * gamma_ref;
  }
  return f;
}
}  // namespace

double ZKElementType::integ_point_size_basic(const RCV& direction, double max_size, double gamma_ref,
                                             double gamma_coeff, int shape, double thickness, RMO* coords) {
  if (coords == nullptr) no_coords(__LINE__);
  const RM& x = *coords;
  Vec3 d;
  for (int j = 1; j <= std::min(3, direction.size()); ++j) d.v[j - 1] = direction(j);
  const double length = d.norm();
  if (length > kDirTiny)
    for (double& c : d.v) c /= length;
  if (x.rows() > 3) return 1.0;  // coordinates with more components than the direction
  const double f = shape_factor(d, x, shape, gamma_ref, gamma_coeff);
  double low = 1e300, high = -1e300;
  for (int k = 1; k <= x.columns(); ++k) {
    double s = 0.0;
    for (int j = 1; j <= x.rows(); ++j) s += d.v[j - 1] * x(j, k);
    if (x.rows() >= 3) {
      low = std::min(low, s);
      high = std::max(high, s);
    } else {  // the thickness spans the out-of-plane direction
      // half takes the sign of d.v[2], so both s - half and s + half enter each limit. Direction
      // (0, 0, 1) with thickness 0.2 gives an extent of 0.2.
      const double half = thickness * d.v[2] / 2.0;
      low = std::min({low, s - half, s + half});
      high = std::max({high, s - half, s + half});
    }
  }
  const double extent = x.columns() > 0 ? high - low : 0.0;
  // The limit caps the extent before the factor is applied, so a factor above 1 gives a result
  // above max_size. A max_size of 0 or less means no limit.
  return (max_size > 0.0 && max_size <= extent ? max_size : extent) * f;
}

double ZKElementType::integ_point_size(const RCV& direction, double max_size, double gamma_ref, double gamma_coeff,
                                       int shape, double thickness, RMO* coords) {
  const double b = integ_point_size_basic(direction, max_size, gamma_ref, gamma_coeff, shape, thickness, coords);
  // A size that already equals the limit is returned as it is, without the 0.6 reduction below.
  if (max_size > 0.0 && is_equal(b, max_size, 2.2250738585072014e-303, 2.220446049250313e-13)) return b;
  const int quadratic = get_number_of_points_quadratic_element(shape);
  const double c = quadratic > 0 && coords->columns() >= quadratic ? 0.6 : 1.0;
  return c * b;
}

double ZKElementType::integ_point_max_size(double max_size, double gamma_ref, double gamma_coeff, int shape,
                                           double thickness, RMO* coords) {
  if (coords == nullptr) no_coords(__LINE__);
  const RM& x = *coords;
  double g = 0.0;
  for (int a = 1; a <= x.columns(); ++a)
    for (int b = a + 1; b <= x.columns(); ++b) {
      double s = 0.0;
      for (int j = 1; j <= x.rows(); ++j) s += (x(j, a) - x(j, b)) * (x(j, a) - x(j, b));
      g = std::max(g, std::sqrt(s));
    }
  // A unit square of thickness 0.2 has g = 1.414, its diagonal, which is then the size. With no
  // nodes g is 0 and the thickness decides.
  double size = std::max(thickness, g);
  if (max_size > 0.0) size = std::min(size, max_size);
  // These are the shape numbers for which shape_factor brings in gamma_coeff; for the others it
  // returns gamma_ref.
  const bool mid_lines = shape == 3 || shape == 4 || shape == 8 || shape == 11;
  return size * (mid_lines ? std::max(gamma_coeff, gamma_ref) : gamma_ref);
}
