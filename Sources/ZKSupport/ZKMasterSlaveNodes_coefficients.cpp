// The location of a point in a master element: closed formulas for two-node lines,
// linear triangles and bilinear quadrilaterals in the plane and for two-node lines in
// space, a Newton iteration on the shape functions for every other element; then the
// acceptance test against the tolerances and a final check that the coefficients
// reproduce the point.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Absolute floor for denominators and determinants, and also the slack added in reproduces and
// twelve_node_mask.
constexpr double kTiny = 2.2250738585072014e-303;
// In divide this factor is scaled by the numerator, while the determinant tests in newton_update
// compare it with the determinant itself.
constexpr double kRelative = 2.220446049250313e-13;
// Start value of the minimum and maximum searches. An accuracy still equal to it tells failed that
// nothing has been reported.
constexpr double kUnset = 1e20;
// The convergence test comes before this limit, so the point reached by the twentieth update is
// still tested.
constexpr int kMaxUpdates = 20;
constexpr double kGuard = 1000.0;

// num / den when the quotient is safe, else the fallback.
double divide(double num, double den, double fallback) {
  // The second condition bounds the quotient by 1 / kRelative: with num = 1 and den = 1e-13 the
  // fallback is returned. A NaN denominator fails both comparisons and also gives the fallback.
  return std::fabs(den) > kTiny && std::fabs(den) > std::fabs(num) * kRelative ? num / den : fallback;
}

// A NaN passes through unchanged, since both comparisons are false for it.
double clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The point, the master nodes and the tolerances of one search.
struct Search {
  int dim = 3;  // 2 or 3 coordinates
  // Borrowed from the caller and indexed from 1. The third pointer stays null in the plane, so
  // loops over axes must stop at dim.
  const RCV* c[3] = {nullptr, nullptr, nullptr};
  // Number of nodes that take part, which can be smaller than the rows of the coordinate arrays.
  int n = 0;
  double p[3] = {0.0, 0.0, 0.0};
  double tolerance = 0.0;
  double g2 = 0.0;  // tolerance plus the distance allowed outside
  bool reject = true;
  // The caller's variable. prepare must set this pointer before in_box or mapped_difference writes
  // through it.
  double* accuracy = nullptr;
  // Written by mapped_difference and read by difference_along, newton_update and failed. It
  // belongs to whichever values were mapped last, so the order of the calls matters.
  double last_mapped[3] = {0.0, 0.0, 0.0};

  // Axes count from 0, nodes from 1.
  double node(int axis, int i) const { return (*c[axis])(i); }

  // Largest coordinate difference between the target and the point the values map to;
  // the evaluation also reports it as the search's accuracy.
  double mapped_difference(const double* h) {
    // h needs at least n entries, counted from 0 although the nodes count from 1. Each call
    // overwrites both last_mapped and the reported accuracy, so the accuracy left after a search
    // comes from its last mapping.
    double worst = 0.0;
    for (int a = 0; a < dim; ++a) {
      double s = 0.0;
      for (int i = 1; i <= n; ++i) s += h[i - 1] * node(a, i);
      last_mapped[a] = s;
      worst = std::max(worst, std::fabs(s - p[a]));
    }
    *accuracy = worst;
    return worst;
  }
  // Needs a preceding mapped_difference for the values in question.
  double difference_along(int axis) const { return std::fabs(last_mapped[axis] - p[axis]); }

  // The widened node box; outside it the accuracy is the largest excess.
  bool in_box(double T) {
    // The accuracy is written only for a point outside, and without subtracting T: for a box from
    // 0 to 2 and a coordinate of 2.5 the excess is max(0 - 2.5, 2.5 - 2) = 0.5. Axes on which the
    // point lies inside contribute negative values, which the maximum drops.
    double excess = -kUnset;
    bool inside = true;
    for (int a = 0; a < dim; ++a) {
      double lo = kUnset, hi = -kUnset;
      for (int i = 1; i <= n; ++i) {
        lo = std::min(lo, node(a, i));
        hi = std::max(hi, node(a, i));
      }
      // Written as a negated conjunction, so a NaN coordinate counts as outside.
      if (!(lo <= p[a] + T && hi >= p[a] - T)) inside = false;
      excess = std::max(excess, std::max(lo - p[a], p[a] - hi));
    }
    if (!inside) *accuracy = excess;
    return inside;
  }
  double extent(int axis) const {
    double lo = kUnset, hi = -kUnset;
    for (int i = 1; i <= n; ++i) {
      lo = std::min(lo, node(axis, i));
      hi = std::max(hi, node(axis, i));
    }
    return hi - lo;
  }
};

// Shape values and natural derivatives of one interpolation kind and node mask.
class Shapes {
 public:
  // Needed because the objects are destroyed through unique_ptr<Shapes>.
  virtual ~Shapes() = default;
  virtual int dimension() const = 0;
  virtual int kind() const = 0;
  // Evaluates at xi and resizes h to the number of functions. It has to run before derivatives,
  // which takes no point of its own.
  virtual void values(const double* xi, std::vector<double>& h) = 0;
  // dh[(i - 1) * 3 + k]: function i, natural coordinate k; after values at the same point.
  virtual void derivatives(std::vector<double>& dh) = 0;
};

// Adapts one compile-time interpolation to the runtime interface. The interpolation leaves its
// results in the heap, and its index members tell where to read them, so one object serves
// repeated evaluations without a new setup.
template <unsigned K>
class KindShapes : public Shapes {
 public:
  explicit KindShapes(unsigned mask) : rc(1, ZKSpaceInterpolation<K>::natural_dimension) {
    // The node mask is preset before the interpolation is set up on the heap that later holds its
    // values and derivatives.
    f.preset_ZKSpaceInterpolation(mask);
    f.set_ZKSpaceInterpolation(heap);
  }
  int dimension() const override { return ZKSpaceInterpolation<K>::natural_dimension; }
  int kind() const override { return static_cast<int>(K); }
  void values(const double* xi, std::vector<double>& h) override {
    // Only the natural coordinates this kind has are read from xi, so callers can pass a
    // three-entry array for every kind.
    for (int k = 1; k <= dimension(); ++k) rc(1, k) = xi[k - 1];
    f.calculate_h(heap, rc, 1);
    const RCVO* v = static_cast<RCVO*>(static_cast<ZKObject*>(heap.GetAtF(f.h_value_index)));
    h.assign(v->rows(), 0.0);
    for (int i = 1; i <= v->rows(); ++i) h[i - 1] = (*v)(i);
  }
  void derivatives(std::vector<double>& dh) override {
    f.calculate_deriv_h(heap);
    const RMO* d = static_cast<RMO*>(static_cast<ZKObject*>(heap.GetAtF(f.dh_dr_value_index)));
    // The stride is three for every kind. Columns beyond the natural dimension stay zero, so
    // newton_update can index lines, surfaces and solids alike.
    dh.assign(static_cast<size_t>(d->rows()) * 3, 0.0);
    for (int i = 1; i <= d->rows(); ++i)
      for (int k = 1; k <= dimension(); ++k) dh[(i - 1) * 3 + (k - 1)] = (*d)(i, k);
  }

 private:
  ZKSpaceInterpolation<K> f;
  ZKObjectHeap heap;
  RM rc;
};

// The kind is known only at run time but is a template argument, hence the switch. A value outside
// 1 to 5 gives kind 6, matching the default branch of clamp_into_element.
std::unique_ptr<Shapes> make_shapes(int kind, unsigned mask) {
  switch (kind) {
    case 1: return std::make_unique<KindShapes<1>>(mask);
    case 2: return std::make_unique<KindShapes<2>>(mask);
    case 3: return std::make_unique<KindShapes<3>>(mask);
    case 4: return std::make_unique<KindShapes<4>>(mask);
    case 5: return std::make_unique<KindShapes<5>>(mask);
    default: return std::make_unique<KindShapes<6>>(mask);
  }
}

// The natural point moved into the element, each coordinate after those before it.
void clamp_into_element(int kind, double* xi) {
  switch (kind) {
    case 1: xi[0] = clamp(xi[0], -1.0, 1.0); break;
    case 2:
      // The second bound uses the first coordinate after clamping, which keeps the sum at most 1:
      // (0.7, 0.6) becomes (0.7, 0.3) and (1.2, 0.5) becomes (1, 0). This is not the nearest point
      // of the triangle, and the order of the statements affects the result.
      xi[0] = clamp(xi[0], 0.0, 1.0);
      xi[1] = clamp(xi[1], 0.0, 1.0 - xi[0]);
      break;
    case 3: xi[0] = clamp(xi[0], -1.0, 1.0), xi[1] = clamp(xi[1], -1.0, 1.0); break;
    case 4:
      for (int k = 0; k < 3; ++k) xi[k] = clamp(xi[k], -1.0, 1.0);
      break;
    case 5:
      xi[0] = clamp(xi[0], 0.0, 1.0);
      xi[1] = clamp(xi[1], 0.0, 1.0 - xi[0]);
      // What the first two coordinates leave over limits the third: (0.5, 0.4, 0.3) becomes (0.5,
      // 0.4, 0.1).
      xi[2] = clamp(xi[2], 0.0, 1.0 - xi[0] - xi[1]);
      break;
    default:
      // The first two coordinates are bounded as in a triangle, the third runs independently from
      // -1 to 1.
      xi[0] = clamp(xi[0], 0.0, 1.0);
      xi[1] = clamp(xi[1], 0.0, 1.0 - xi[0]);
      xi[2] = clamp(xi[2], -1.0, 1.0);
      break;
  }
}

// What a Newton search needs to know of its setting: the axes it steps along (one for a
// line, two for a surface, x y z for a solid) and whether the pair (x, z) of a surface
// in space is tested by the tiny threshold only.
struct NewtonSetting {
  // Entries beyond the natural dimension are ignored. The three-dimensional update always works on
  // x, y, z in that order, so a solid must keep the default order here.
  int axes[3] = {0, 1, 2};
  bool loose_pair = false;
  bool driving_axes_suffice = false;  // without rejection the stepped axes may converge alone
};

bool converged(Search& s, const NewtonSetting& set, int dim) {
  // Half the tolerance is demanded here, stricter than the later acceptance at the full tolerance.
  // The comparison is strict, so a tolerance of zero cannot converge even on an exact hit, and its
  // negated form makes a NaN count as not converged.
  bool all = true;
  for (int a = 0; a < s.dim; ++a)
    if (!(s.difference_along(a) < s.tolerance / 2)) all = false;
  if (all) return true;
  // A point off a line or surface leaves a remainder that steps along the chosen axes cannot
  // remove. With this flag the iteration stops once those axes agree and leaves the verdict to the
  // acceptance tests, instead of using up the updates.
  if (!set.driving_axes_suffice) return false;
  for (int k = 0; k < dim; ++k)
    if (!(s.difference_along(set.axes[k]) < s.tolerance / 2)) return false;
  return true;
}

// One Newton update of the natural point; false on a vanishing Jacobian.
bool newton_update(Search& s, const NewtonSetting& set, int dim, const std::vector<double>& dh, double* xi) {
  // Derivative of one space coordinate with respect to natural coordinate k. dh must have been
  // evaluated at the current xi.
  auto jac = [&](int k, int axis) {
    double j = 0.0;
    for (int i = 1; i <= s.n; ++i) j += dh[(i - 1) * 3 + k] * s.node(axis, i);
    return j;
  };
  auto delta = [&](int axis) { return s.p[axis] - s.last_mapped[axis]; };
  if (dim == 1) {
    // No threshold is applied for a line. A zero derivative makes xi infinite or NaN, and the
    // bound test in newton ends the search on the next pass.
    xi[0] += delta(set.axes[0]) / jac(0, set.axes[0]);
    return true;
  }
  if (dim == 2) {
    const int a = set.axes[0], b = set.axes[1];
    const double j11 = jac(0, a), j12 = jac(0, b), j21 = jac(1, a), j22 = jac(1, b);
    // The system is j11 * dxi + j21 * deta = dx and j12 * dxi + j22 * deta = dy, so the mixed
    // terms appear transposed in the two updates below. For a square with corners at -1 and 1 in
    // line with the natural axes the matrix is the identity and one update lands on the point.
    const double det = j11 * j22 - j21 * j12;
    if (std::fabs(det) <= kTiny || (!set.loose_pair && std::fabs(det) <= kRelative)) return false;
    const double dx = delta(a), dy = delta(b);
    xi[0] += (j22 * dx - j21 * dy) / det;
    xi[1] += (j11 * dy - j12 * dx) / det;
    return true;
  }
  // J^T dxi = d by Cramer's rule, J(i, j) = sum_k dh_k/dxi_i x_j(k).
  double A[3][3], d[3];
  // Rows of A are space axes and columns natural coordinates, the transpose of the order jac takes
  // its arguments in.
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) A[j][i] = jac(i, j);
    d[j] = delta(j);
  }
  auto det3 = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double det = det3(A);
  if (std::fabs(det) <= kTiny || std::fabs(det) <= kRelative) return false;
  for (int i = 0; i < 3; ++i) {
    double B[3][3];
    // Column i is replaced by the right-hand side in a fresh copy. A and d stay fixed through the
    // loop, so all three increments belong to the same starting point although xi changes on the
    // way.
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) B[r][col] = col == i ? d[r] : A[r][col];
    xi[i] += det3(B) / det;
  }
  return true;
}

// Newton iteration from the start point: the converged natural point, or false.
bool newton(Search& s, Shapes& shapes, const NewtonSetting& set, double* xi, std::vector<double>& h) {
  const int dim = shapes.dimension();
  std::vector<double> dh;
  // Values and mapping at the start point come first, because converged reads last_mapped. A start
  // point that already fits returns without any update.
  shapes.values(xi, h);
  s.mapped_difference(h.data());
  for (int updates = 0; !converged(s, set, dim); ++updates) {
    if (updates == kMaxUpdates) return false;
    // Ends a diverging search once a natural coordinate exceeds kGuard in size. The negated
    // comparison catches NaN too.
    for (int k = 0; k < dim; ++k)
      if (!(std::fabs(xi[k]) <= kGuard)) return false;
    // Must follow values at the same xi, which holds here because each pass ends with a fresh
    // evaluation.
    shapes.derivatives(dh);
    if (!newton_update(s, set, dim, dh, xi)) return false;
    shapes.values(xi, h);
    s.mapped_difference(h.data());
  }
  // On success h and last_mapped both belong to the final xi, so callers can use h as the
  // coefficients without evaluating again.
  return true;
}

// The final check: the coefficients reproduce the point within the tolerance.
bool reproduces(Search& s, const RCV& coeffs) {
  // Only the first n coefficients are read. The mapping overwrites the accuracy, so a successful
  // search reports the difference of the stored coefficients rather than that of the clamped
  // point.
  std::vector<double> h(s.n);
  for (int i = 1; i <= s.n; ++i) h[i - 1] = coeffs(i);
  s.mapped_difference(h.data());
  for (int a = 0; a < s.dim; ++a)
    if (!(s.difference_along(a) <= s.tolerance + kTiny)) return false;
  return true;
}

// coeffs must already have h.size() rows. Rows beyond that are left as they are.
void set_coefficients(RCV& coeffs, const std::vector<double>& h) {
  for (size_t i = 0; i < h.size(); ++i) coeffs(static_cast<int>(i) + 1) = h[i];
}

// A failed search reports the distance of the last mapped point when nothing else did.
int failed(Search& s) {
  if (is_equal(*s.accuracy, kUnset, kTiny, kRelative)) {
    double worst = 0.0;
    for (int a = 0; a < s.dim; ++a) worst = std::max(worst, std::fabs(s.p[a] - s.last_mapped[a]));
    *s.accuracy = worst;
  }
  return 0;
}

// Acceptance of a closed-formula result: the mapped point of the clamped (with
// rejection) or unclamped values within the tolerance or the loose limit.
bool accepted(Search& s, const std::vector<double>& h_checked) {
  // Without rejection the point may miss by outside_tolerance on top of the tolerance. reproduces,
  // which runs afterwards, still applies the plain tolerance.
  const double limit = s.reject ? s.tolerance : s.g2;
  s.mapped_difference(h_checked.data());
  for (int a = 0; a < s.dim; ++a)
    if (!(s.difference_along(a) <= limit)) return false;
  return true;
}

// t runs from 0 at node 1 to 1 at node 2, and the two values sum to 1.
std::vector<double> line_values(double t) { return {1.0 - t, t}; }

// ---- plane closed formulas ----

bool closed_line_2D(Search& s, RCV& coeffs) {
  const double dx = s.node(0, 2) - s.node(0, 1), dy = s.node(1, 2) - s.node(1, 1);
  // Projection of the point on the line: nodes (0, 0) and (4, 0) with the point (1, 0) give t = 4
  // / 16 = 0.25 and coefficients 0.75 and 0.25. Coincident nodes make the denominator zero and
  // give 0.5 each.
  const double t = divide((s.p[0] - s.node(0, 1)) * dx + (s.p[1] - s.node(1, 1)) * dy, dx * dx + dy * dy, 0.5);
  // The unclamped values are stored before the acceptance test, so coeffs can be changed even when
  // the search returns 0.
  set_coefficients(coeffs, line_values(t));
  return accepted(s, line_values(s.reject ? clamp(t, 0.0, 1.0) : t));
}

bool closed_triangle_2D(Search& s, RCV& coeffs) {
  const double x = s.p[0], y = s.p[1];
  const double x1 = s.node(0, 1), x2 = s.node(0, 2), x3 = s.node(0, 3);
  const double y1 = s.node(1, 1), y2 = s.node(1, 2), y3 = s.node(1, 3);
  // Four times the triangle's area up to sign, zero for collinear nodes. For nodes (0, 0), (1, 0),
  // (0, 1) and the point (0.2, 0.3), D = -2 and N = 0.6, so L3 = 0.3, then L2 = -0.2 / -1 = 0.2,
  // and node 1 gets 0.5.
  const double D = 2.0 * (x1 * (y3 - y2) + x2 * (y1 - y3) + x3 * (y2 - y1));
  const double N = 2.0 * (x1 * y2 - x1 * y - x * y2 + x * y1 + x2 * y - x2 * y1);
  const double L3 = divide(-N, D, 0.333333333);
  // L2 follows from the x or the y equation with L3 known. Taking the larger component of the edge
  // from node 1 to node 2 avoids a zero divisor when that edge is parallel to an axis.
  const double L2 = std::fabs(x1 - x2) >= std::fabs(y1 - y2) ? divide(x1 - L3 * x1 + L3 * x3 - x, x1 - x2, 0.333333)
                                                             : divide(y1 - L3 * y1 + L3 * y3 - y, y1 - y2, 0.333333);
  set_coefficients(coeffs, {1.0 - L2 - L3, L2, L3});
  double c2 = L2, c3 = L3;
  // L2 is clamped first and L3 gets at most what remains, so the three checked values stay between
  // 0 and 1 and sum to 1.
  if (s.reject) {
    c2 = clamp(L2, 0.0, 1.0);
    c3 = clamp(L3, 0.0, 1.0 - c2);
  }
  return accepted(s, {1.0 - c2 - c3, c2, c3});
}

std::vector<double> bilinear_values(double xi, double eta) {
  // This fixes the node order: node 1 at (1, 1), node 2 at (-1, 1), node 3 at (-1, -1), node 4 at
  // (1, -1). The coefficients in bilinear_attempt depend on the same order.
  return {(1 + xi) * (1 + eta) / 4, (1 - xi) * (1 + eta) / 4, (1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4};
}

// One attempt of the bilinear formula: the coordinate u solved from the quadratic, the
// other from the x or y equation. In attempt 1 u is eta, in attempt 2 xi; A(u) and B(u)
// are the linear terms of 4x = B(u) + v A(u).
bool bilinear_attempt(Search& s, bool first, double& xi, double& eta) {
  // Index 0 is the x equation and 1 the y equation. On each axis B(u) = b0 + b1 * u and A(u) = a0
  // + a1 * u, and eliminating v between the two axes leaves a quadratic in u.
  double a0[2], a1[2], b0[2], b1[2], q[2];
  for (int k = 0; k < 2; ++k) {
    const double v1 = s.node(k, 1), v2 = s.node(k, 2), v3 = s.node(k, 3), v4 = s.node(k, 4);
    if (first) {  // A = (1+eta)(v1 - v2) + (1-eta)(v4 - v3), B = (1+eta)(v1 + v2) + (1-eta)(v3 + v4)
      a0[k] = (v1 - v2) + (v4 - v3), a1[k] = (v1 - v2) - (v4 - v3);
      b0[k] = v1 + v2 + v3 + v4, b1[k] = (v1 + v2) - (v3 + v4);
    } else {  // D = (1+xi)v1 + (1-xi)v2 - (1-xi)v3 - (1+xi)v4, C = (1+xi)v1 + (1-xi)v2 + (1-xi)v3 + (1+xi)v4
      a0[k] = v1 + v2 - v3 - v4, a1[k] = v1 - v2 + v3 - v4;
      b0[k] = v1 + v2 + v3 + v4, b1[k] = v1 - v2 - v3 + v4;
    }
    q[k] = 4.0 * s.p[k] - b0[k];
  }
  // 1/2 [(q_x - b1_x u)(a0_y + a1_y u) - (q_y - b1_y u)(a0_x + a1_x u)] = 0
  const double qa = 0.5 * (b1[1] * a1[0] - b1[0] * a1[1]);
  // For a parallelogram both a1 vanish, so qa is zero and the equation is linear. With corners at
  // (1, 1), (-1, 1), (-1, -1), (1, -1) and the point (0.5, -0.25), attempt 1 has qb = 8 and qc =
  // 2, so eta = -0.25 and then xi = 2 / 4 = 0.5.
  const double qb = 0.5 * (q[0] * a1[1] - b1[0] * a0[1] - q[1] * a1[0] + b1[1] * a0[0]);
  const double qc = 0.5 * (q[0] * a0[1] - q[1] * a0[0]);
  double u = 0.0;
  // Any return value other than 1 fails this attempt and leaves xi and eta untouched.
  if (solve_quadratic_eqn(qa, qb, qc, u, -100.0, 100.0, 0) != 1) return false;
  const double ax = a0[0] + a1[0] * u, ay = a0[1] + a1[1] * u;
  // The axis with the larger A(u) gives the better conditioned division. If both vanish, v falls
  // back to the middle of the element.
  const double v = std::fabs(ax) >= std::fabs(ay) ? divide(q[0] - b1[0] * u, ax, 0.0) : divide(q[1] - b1[1] * u, ay, 0.0);
  if (first)
    eta = u, xi = v;
  else
    xi = u, eta = v;
  return true;
}

int closed_bilinear_2D(Search& s, RCV& coeffs) {
  // The second attempt, which solves for xi first, runs when the first finds no root or when its
  // coefficients do not reproduce the point. A failed acceptance ends the search at once.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    double xi = 0.0, eta = 0.0;
    if (!bilinear_attempt(s, attempt == 1, xi, eta)) {
      if (attempt == 1) continue;
      return failed(s);
    }
    set_coefficients(coeffs, bilinear_values(xi, eta));
    const bool ok = s.reject ? accepted(s, bilinear_values(clamp(xi, -1.0, 1.0), clamp(eta, -1.0, 1.0)))
                             : accepted(s, bilinear_values(xi, eta));
    if (!ok) return failed(s);
    if (reproduces(s, coeffs)) return 1;
  }
  return failed(s);
}

// ---- Newton searches with their acceptance ----

struct NewtonShape {
  int kind = 0;
  // Selects the nodes of the interpolation. In the dispatch below the number of set bits equals
  // the node count, which mapped_difference relies on when it reads n values.
  unsigned mask = 0;
  // Zeros suit the kinds whose natural coordinates run from -1 to 1. newton_shape moves the start
  // inside for the others.
  double start[3] = {0.0, 0.0, 0.0};
};

// 2D: coefficients are the unclamped values; the clamped (with rejection) or unclamped
// point's mapping decides.
int newton_2D(Search& s, const NewtonShape& ns, RCV& coeffs) {
  std::unique_ptr<Shapes> shapes = make_shapes(ns.kind, ns.mask);
  NewtonSetting set;
  if (ns.kind == 1) {
    // Stepping along the longer side of the box keeps the derivative in the division away from
    // zero for a straight line. A surface in the plane keeps the default axes x and y.
    set.axes[0] = s.extent(0) > s.extent(1) ? 0 : 1;
    set.driving_axes_suffice = !s.reject;
  }
  double xi[3] = {ns.start[0], ns.start[1], ns.start[2]};
  std::vector<double> h;
  if (!newton(s, *shapes, set, xi, h)) return failed(s);
  set_coefficients(coeffs, h);
  std::vector<double> checked;
  if (s.reject) {
    // Clamping works on a copy, and the clamped values go into a separate vector, because the
    // stored coefficients must stay those of the unclamped point.
    double clamped[3] = {xi[0], xi[1], xi[2]};
    clamp_into_element(ns.kind, clamped);
    shapes->values(clamped, checked);
  } else {
    shapes->values(xi, checked);
  }
  if (!accepted(s, checked)) return failed(s);
  return reproduces(s, coeffs) ? 1 : failed(s);
}

// The long, thin and in-plane axes of the master nodes' box in space.
void box_axes(Search& s, int shape, NewtonSetting& set, int& long_axis) {
  const double L[3] = {s.extent(0), s.extent(1), s.extent(2)};
  // On equal extents the earlier axis wins, here and for the thin axis below.
  const int m = L[0] >= std::max(L[1], L[2]) ? 0 : (L[1] >= std::max(L[0], L[2]) ? 1 : 2);
  int l = L[0] <= std::min(L[1], L[2]) ? 0 : (L[1] <= std::min(L[0], L[2]) ? 1 : 2);
  // With three equal extents both searches choose axis 0, and this moves the thin axis to 2 so
  // that the two differ.
  if (l == m) l = (m + 2) % 3;
  // For a surface the box can mislead when the element is tilted, so the dropped axis is taken
  // from the normal. Two edges at node 1 span a triangle, the two diagonals a quadrilateral.
  if (shape == 2 || shape == 3) {
    auto P = [&](int i, int a) { return s.node(a, i); };
    double u[3], v[3];
    for (int a = 0; a < 3; ++a) {
      if (shape == 2) {
        u[a] = P(2, a) - P(1, a), v[a] = P(3, a) - P(1, a);
      } else {
        u[a] = P(3, a) - P(1, a), v[a] = P(4, a) - P(2, a);
      }
    }
    const double nrm[3] = {std::fabs(u[1] * v[2] - u[2] * v[1]), std::fabs(u[2] * v[0] - u[0] * v[2]),
                           std::fabs(u[0] * v[1] - u[1] * v[0])};
    // Dropping the axis with the largest normal component leaves the projection of largest area,
    // which keeps the two-by-two determinant from vanishing. An element in a plane of constant y
    // drops y and steps in x and z.
    l = nrm[0] >= nrm[1] && nrm[0] >= nrm[2] ? 0 : (nrm[1] >= nrm[2] ? 1 : 2);
  }
  long_axis = m;
  if (l == 2) set.axes[0] = 0, set.axes[1] = 1;
  else if (l == 0) set.axes[0] = 1, set.axes[1] = 2;
  else set.axes[0] = 0, set.axes[1] = 2;
  set.loose_pair = set.axes[0] == 0 && set.axes[1] == 2;
}

int newton_3D(Search& s, const NewtonShape& ns, int shape, RCV& coeffs, RCV* coeffs2) {
  std::unique_ptr<Shapes> shapes = make_shapes(ns.kind, ns.mask);
  NewtonSetting set;
  int long_axis = 0;
  box_axes(s, shape, set, long_axis);
  if (ns.kind == 1) {
    // A line uses only the long axis. The pair chosen by box_axes matters for surfaces alone.
    set.axes[0] = long_axis;
    set.loose_pair = false;
  } else if (ns.kind >= 4) {
    set.axes[0] = 0, set.axes[1] = 1, set.axes[2] = 2;
    set.loose_pair = false;
  }
  // Solids have as many natural as space coordinates, so they must converge on all axes even
  // without rejection.
  set.driving_axes_suffice = !s.reject && ns.kind <= 3;
  double xi[3] = {ns.start[0], ns.start[1], ns.start[2]};
  std::vector<double> h;
  if (!newton(s, *shapes, set, xi, h)) return failed(s);
  // Stored before acceptance, so coeffs may hold values although the result is 0.
  set_coefficients(coeffs, h);
  // Clamped acceptance.
  double clamped[3] = {xi[0], xi[1], xi[2]};
  clamp_into_element(ns.kind, clamped);
  std::vector<double> hc;
  shapes->values(clamped, hc);
  // From here on the accuracy is that of the clamped point, until reproduces maps the unclamped
  // coefficients again.
  const double worst = s.mapped_difference(hc.data());
  auto give_clamped = [&] {
    if (coeffs2 == nullptr) return;
    // Grows a short vector but never shrinks a longer one, whose further rows keep their contents.
    if (coeffs2->rows() < static_cast<int>(hc.size())) coeffs2->resize(static_cast<int>(hc.size()), 1);
    set_coefficients(*coeffs2, hc);
  };
  if (worst <= s.tolerance) {
    give_clamped();
  } else {
    if (s.reject) return failed(s);
    // Without rejection the clamped coefficients are handed out before the loose limit is tested,
    // so coeffs2 is filled even if the search then fails.
    give_clamped();
    if (!(worst <= s.g2)) return failed(s);
  }
  return reproduces(s, coeffs) ? 1 : failed(s);
}

// ---- dispatch ----

double raised_tolerance(double tolerance) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const double floor = model != nullptr ? model->get_negligible_absolute_size_error(0.0) : 0.0;
  // Without a current model the floor is 0, so the caller's tolerance stands unless it is
  // negative.
  return tolerance > floor ? tolerance : floor;
}

void prepare(Search& s, double tolerance, double outside_tolerance, int reject_outside, double& accuracy) {
  s.tolerance = raised_tolerance(tolerance);
  // Uses the raised tolerance, so the loose limit is not below the strict one for any non-negative
  // outside_tolerance.
  s.g2 = s.tolerance + outside_tolerance;
  // Only the value 1 turns rejection on.
  s.reject = reject_outside == 1;
  s.accuracy = &accuracy;
}

// The twelve-node hexahedron mask chosen by where node 9 lies.
unsigned twelve_node_mask(const Search& s) {
  auto within = [&](int a, int b) {
    for (int k = 0; k < 3; ++k) {
      // Tests the box spanned by nodes a and b, not the distance from the edge, so for a skew edge
      // node 9 can lie in both boxes.
      const double lo = std::min(s.node(k, a), s.node(k, b)) - kTiny, hi = std::max(s.node(k, a), s.node(k, b)) + kTiny;
      if (s.node(k, 9) < lo || s.node(k, 9) > hi) return false;
    }
    return true;
  };
  auto distance_to_mid = [&](int a, int b) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d += std::fabs(s.node(k, 9) - 0.5 * (s.node(k, a) + s.node(k, b)));
    return d;
  };
  // Node 9 in the box of nodes 1 and 5 selects one mask, in the box of nodes 1 and 2 the other. If
  // it lies in both, the nearer midpoint decides, with a tie going to edge 1-5. If it lies in
  // neither, the mask of edge 1-2 is used.
  const bool A = within(1, 5), B = within(1, 2);
  if (A && B) return distance_to_mid(1, 5) <= distance_to_mid(1, 2) ? 0xf00ffu : 0x55ffu;
  return A ? 0xf00ffu : 0x55ffu;
}

constexpr double kThird = 0.3333;

NewtonShape newton_shape(int kind, unsigned mask) {
  NewtonShape ns;
  ns.kind = kind;
  ns.mask = mask;
  // Starts near the centroid of the triangular cross-section. For kind 6 the third coordinate
  // stays 0, halfway between its limits.
  if (kind == 2 || kind == 5 || kind == 6) ns.start[0] = ns.start[1] = kThird;
  if (kind == 5) ns.start[2] = kThird;
  return ns;
}

// The shape numbers that share an interpolation.
unsigned base_shape(unsigned shape) {
  // Shape 0 passes through unchanged, and the dispatchers then choose the interpolation from the
  // node count.
  switch (shape) {
    case 10: return 2;
    case 11: return 3;
    case 8: return 4;
    case 9: return 6;
    default: return shape;
  }
}

}  // namespace

int ZKMasterSlaveNodes::calculate_master_node_coefficients_2D(unsigned shape, RCV& xs, RCV& ys, int n, double x,
                                                             double y, RCV& coeffs, int reject_outside,
                                                             double outside_tolerance, double tolerance,
                                                             double& accuracy) {
  Search s;
  s.dim = 2;
  s.c[0] = &xs, s.c[1] = &ys;
  s.n = n;
  s.p[0] = x, s.p[1] = y;
  // Has to come before in_box, which needs the tolerances and the accuracy pointer.
  prepare(s, tolerance, outside_tolerance, reject_outside, accuracy);
  // Returns directly, since the accuracy already holds the excess and no point has been mapped
  // yet.
  if (!s.in_box(s.reject ? s.tolerance : s.g2)) return 0;
  const unsigned b = base_shape(shape);
  if (b == 0 && n == 1) {
    // One node can only stand for its own position, so reproduces decides whether the point
    // coincides with it.
    coeffs(1) = 1.0;
    return reproduces(s, coeffs) ? 1 : failed(s);
  }
  if ((b == 0 || b == 1) && n == 2) return closed_line_2D(s, coeffs) && reproduces(s, coeffs) ? 1 : failed(s);
  // Three nodes are ambiguous: shape 1 makes them a curved line, shape 0 or 2 a triangle. Six
  // nodes likewise mean a triangle unless shape 3 is given.
  if (b == 1 && n == 3) return newton_2D(s, newton_shape(1, 0x7), coeffs);
  if ((b == 0 || b == 2) && n == 3) return closed_triangle_2D(s, coeffs) && reproduces(s, coeffs) ? 1 : failed(s);
  if ((b == 0 || b == 2) && n == 6) return newton_2D(s, newton_shape(2, 0x3f), coeffs);
  if ((b == 0 || b == 3) && n == 4) return closed_bilinear_2D(s, coeffs);
  if (b == 3 && n == 6) return newton_2D(s, newton_shape(3, 0x5f), coeffs);
  if ((b == 0 || b == 3) && n == 8) return newton_2D(s, newton_shape(3, 0xff), coeffs);
  if ((b == 0 || b == 3) && n == 9) return newton_2D(s, newton_shape(3, 0x1ff), coeffs);
  return failed(s);
}

namespace {

// The search in a solid (or line or surface) given by its node coordinates; twelve_mask
// imposes the twelve-node hexahedron mask (0: chosen by where node 9 lies).
int solid_coefficients_3D(unsigned shape, RCV& xs, RCV& ys, RCV& zs, int& n, double x, double y, double z,
                          RCV& coeffs, int reject_outside, double outside_tolerance, double tolerance,
                          double& accuracy, RCV* coeffs2, unsigned twelve_mask) {
  Search s;
  s.dim = 3;
  s.c[0] = &xs, s.c[1] = &ys, s.c[2] = &zs;
  s.n = n;
  s.p[0] = x, s.p[1] = y, s.p[2] = z;
  prepare(s, tolerance, outside_tolerance, reject_outside, accuracy);
  if (!s.in_box(s.reject ? s.tolerance : s.g2)) return 0;
  unsigned b = base_shape(shape);
  // Twelve nodes with shape 0 normally mean a hexahedron. Coordinate arrays of 15 rows mark them
  // as kind 6 instead.
  if (n == 12 && xs.rows() == 15 && b == 0) b = 6;
  int result = 0;
  if (b == 0 && n == 1) {
    coeffs(1) = 1.0;
    result = reproduces(s, coeffs) ? 1 : failed(s);
  } else if ((b == 0 || b == 1) && n == 2) {
    // d is the line's direction, c runs from the point to the midpoint, u is normal to the plane
    // through both, and w lies in that plane perpendicular to the line. The line along w through
    // the point meets the master line at the foot of the perpendicular.
    const double P1[3] = {s.node(0, 1), s.node(1, 1), s.node(2, 1)};
    double d[3], c[3], u[3], w[3];
    for (int a = 0; a < 3; ++a) {
      d[a] = s.node(a, 2) - P1[a];
      c[a] = 0.5 * (P1[a] + s.node(a, 2)) - s.p[a];
    }
    auto cross = [](const double* a, const double* b2, double* r) {
      r[0] = a[1] * b2[2] - a[2] * b2[1], r[1] = a[2] * b2[0] - a[0] * b2[2], r[2] = a[0] * b2[1] - a[1] * b2[0];
    };
    auto sq = [](const double* a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; };
    const double tau2 = s.tolerance * s.tolerance;
    // Short vectors are set to zero, so a point at the midpoint or on the line ends with w = 0 and
    // takes the length-ratio branch below.
    if (sq(c) > tau2 && sq(d) > tau2)
      cross(d, c, u);
    else
      u[0] = u[1] = u[2] = 0.0;
    if (sq(u) > tau2)
      cross(d, u, w);
    else
      w[0] = w[1] = w[2] = 0.0;
    double t = 0.5;
    if (sq(w) > tau2) {
      // Solves P1 + t * d = p + s * w in one coordinate plane. For nodes (0, 0, 0) and (4, 0, 0)
      // and the point (1, 1, 0), w = (0, 16, 0), den_xy = 64 and num_xy = 16, so t = 0.25. The
      // plane with the largest denominator is used, as the others may be seen edge-on.
      const double den_xy = w[1] * d[0] - w[0] * d[1], num_xy = w[0] * (P1[1] - y) - w[1] * (P1[0] - x);
      const double den_yz = w[2] * d[1] - w[1] * d[2], num_yz = w[1] * (P1[2] - z) - w[2] * (P1[1] - y);
      const double den_xz = w[2] * d[0] - w[0] * d[2], num_xz = w[0] * (P1[2] - z) - w[2] * (P1[0] - x);
      if (std::fabs(den_xy) >= std::fabs(den_yz) && std::fabs(den_xy) >= std::fabs(den_xz))
        t = divide(num_xy, den_xy, 0.5);
      else if (std::fabs(den_yz) >= std::fabs(den_xz))
        t = divide(num_yz, den_yz, 0.5);
      else
        t = divide(num_xz, den_xz, 0.5);
    } else if (sq(d) > tau2) {
      // The point lies on the line within the tolerance, so t is its distance from node 1 over the
      // line's length. That ratio has no sign, and the component along the longest axis supplies
      // it: (-1, 0, 0) with the nodes above gives -0.25.
      double e[3];
      for (int a = 0; a < 3; ++a) e[a] = s.p[a] - P1[a];
      t = std::sqrt(sq(e)) / std::sqrt(sq(d));
      NewtonSetting unused;
      int m = 0;
      box_axes(s, 1, unused, m);
      if ((s.p[m] - P1[m]) * (s.node(m, 2) - P1[m]) < 0.0) t = -t;
    }
    set_coefficients(coeffs, line_values(t));
    result = accepted(s, line_values(s.reject ? clamp(t, 0.0, 1.0) : t)) && reproduces(s, coeffs) ? 1 : failed(s);
  } else if (b == 1 && n == 3) {
    result = newton_3D(s, newton_shape(1, 0x7), 1, coeffs, coeffs2);
  } else if ((b == 0 || b == 2) && n == 3) {
    result = newton_3D(s, newton_shape(2, 0x7), 2, coeffs, coeffs2);
  } else if (b == 2 && n == 6) {
    result = newton_3D(s, newton_shape(2, 0x3f), 2, coeffs, coeffs2);
  } else if (b == 3 && (n == 4 || n == 6 || n == 8 || n == 9)) {
    const unsigned mask = n == 4 ? 0xfu : n == 6 ? 0x5fu : n == 8 ? 0xffu : 0x1ffu;
    result = newton_3D(s, newton_shape(3, mask), 3, coeffs, coeffs2);
  } else if ((b == 0 || b == 5) && (n == 4 || n == 10)) {
    result = newton_3D(s, newton_shape(5, n == 4 ? 0xfu : 0x3ffu), 5, coeffs, coeffs2);
  } else if ((b == 0 || b == 6) && (n == 6 || n == 15)) {
    result = newton_3D(s, newton_shape(6, n == 6 ? 0x3fu : 0x7fffu), 6, coeffs, coeffs2);
  } else if (b == 6 && n == 12) {
    result = newton_3D(s, newton_shape(6, 0xfffu), 6, coeffs, coeffs2);
  } else if ((b == 0 || b == 4) && (n == 8 || n == 12 || n == 16 || n == 18 || n == 20)) {
    // Only the first 16 nodes take part. s.n must change with n, because mapped_difference would
    // otherwise read two shape values that the 16-node mask does not provide, and the caller sees
    // the reduced count through the reference.
    if (n == 18) n = s.n = 16;
    const unsigned mask = n == 8 ? 0xffu
                          : n == 12 ? (twelve_mask != 0u ? twelve_mask : twelve_node_mask(s))
                          : n == 16 ? 0xffffu
                                    : 0xfffffu;
    result = newton_3D(s, newton_shape(4, mask), 4, coeffs, coeffs2);
  } else {
    result = failed(s);
  }
  // After a success the unused rows are filled with zeros, so the caller can run over every row of
  // the coordinate arrays.
  if (result == 1 && coeffs.rows() < xs.rows()) {
    const int old = coeffs.rows();
    coeffs.resize_copy(xs.rows(), 1);
    for (int i = old + 1; i <= xs.rows(); ++i) coeffs(i) = 0.0;
  }
  return result;
}

// The element's group, type and geometry; the frames filled for a layered-shell or beam
// type. Null when the element belongs to no group of the current model.
ZKElementType* master_frames(ZKElement* element, const RCV& xs, const RCV& ys, const RCV& zs, int n,
                             ZKEquivalentSolidFrames& frames) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  // Group ids count from 1, and an id outside the model's range gives null.
  const int gi = static_cast<int>(element->element_id.group_id);
  if (gi < 1 || gi > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(gi);
  ZKElementType* type = group.get_element_type(model);
  if (type == nullptr) return nullptr;
  const int ideal = type->get_element_ideal_type();
  // For any other type the frames stay as the caller constructed them, which is how
  // calculate_master_node_coefficients_3D recognises an ordinary element.
  if (ideal != ZK_LAYERED_SHELL_2D && ideal != ZK_BEAM_NL_1D) return type;
  auto hook = zk_master_slave_hooks().equivalent_solid_frames;
  if (hook == nullptr) throw_zk(ZKException, 303, "layered-shell and beam masters need the library ZKStructures");
  const int gid = static_cast<int>(group.geometry);
  // An id outside the geometry table passes null to the hook.
  ZKGeometry* geometry = gid >= 1 && gid <= model->geometries.GetSize() ? model->get_geometry_ptr(gid) : nullptr;
  hook(element, type, geometry, xs, ys, zs, n, frames);
  return type;
}

}  // namespace

ZKMasterSlaveHooks& zk_master_slave_hooks() {
  // One instance shared by all callers, created on the first call. It is returned by reference so
  // that a function assigned to it is seen by later searches.
  static ZKMasterSlaveHooks hooks;
  return hooks;
}

int ZKMasterSlaveNodes::calculate_master_node_coefficients_3D(ZKElement* element, DofMap* dof_map, unsigned shape,
                                                             RCV& xs, RCV& ys, RCV& zs, int& n, double x, double y,
                                                             double z, RCV& coeffs, int reject_outside,
                                                             double outside_tolerance, double tolerance,
                                                             double& accuracy, RCV* coeffs2) {
  // Cleared before anything else, so an ordinary element or a failed search leaves an empty map.
  if (dof_map != nullptr) dof_map->RemoveAll();
  ZKEquivalentSolidFrames frames;
  // type can be null here, but filled frames imply a valid type, because master_frames calls the
  // hook only after that check.
  ZKElementType* type = element != nullptr ? master_frames(element, xs, ys, zs, n, frames) : nullptr;
  if (frames.ideal == 0 || frames.c < 1)
    return solid_coefficients_3D(shape, xs, ys, zs, n, x, y, z, coeffs, reject_outside, outside_tolerance,
                                 tolerance, accuracy, coeffs2, 0u);
  // The equivalent solid: each shell node twice, on its two faces; each beam node four
  // times, at the corners of its section.
  const int c = frames.c;
  const bool shell = frames.ideal == ZK_LAYERED_SHELL_2D;
  int ns = shell ? 2 * c : 4 * c;
  RCV SX(ns), SY(ns), SZ(ns);
  // Puts solid node i at master node k, shifted by fa along row k of A and, for beams, by fb along
  // row k of B. A shell thickness of 0.2 gives two nodes at +0.1 and -0.1 along vn.
  auto place = [&](int i, int k, double fa, const RM& A, double fb, const RM* B) {
    const RCV* P[3] = {&xs, &ys, &zs};
    RCV* S[3] = {&SX, &SY, &SZ};
    for (int a = 0; a < 3; ++a) {
      double v = (*P[a])(k) + fa * A(k, a + 1);
      if (B != nullptr) v += fb * (*B)(k, a + 1);
      (*S[a])(i) = v;
    }
  };
  for (int k = 1; k <= c; ++k) {
    if (shell) {
      int p = 0, q = 0;
      // The element type decides which two solid nodes belong to shell node k.
      // convert_equivalent_solid_coefficients makes the same call and must get the same pair.
      type->node_indices_for_3D(frames.shape, frames.mask, k, p, q);
      place(p, k, frames.a(k) / 2, frames.vn, 0.0, nullptr);
      place(q, k, -frames.a(k) / 2, frames.vn, 0.0, nullptr);
    } else {
      int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
      type->node_indices_for_3D(k, 0, i1, i2, i3, i4);
      const double ha = frames.a(k) / 2, hb = frames.b(k) / 2;
      // The signs set here are the ones Bs and Bt rely on later: i1 and i2 lie on the positive
      // side of v1, i1 and i4 on the positive side of v2.
      place(i1, k, ha, frames.v1, hb, &frames.v2);
      place(i2, k, ha, frames.v1, -hb, &frames.v2);
      place(i3, k, -ha, frames.v1, -hb, &frames.v2);
      place(i4, k, -ha, frames.v1, hb, &frames.v2);
    }
  }
  // Shape 10 is the triangular shell, whose doubled nodes form a kind 6 solid. Other shells and
  // beams become hexahedra.
  const unsigned solid_shape = shell && frames.shape == 10 ? 6u : 4u;
  RCV T(ns), T2(ns);
  // The clamped set is computed only if the caller's vector has at least one row.
  const bool second = coeffs2 != nullptr && coeffs2->rows() >= 1;
  const int found = solid_coefficients_3D(solid_shape, SX, SY, SZ, ns, x, y, z, T, reject_outside, outside_tolerance,
                                          tolerance, accuracy, second ? &T2 : nullptr, 0x55ffu);
  // The search wrote to T and the local ns, so on failure coeffs, coeffs2 and n keep their former
  // values.
  if (found != 1) return found;
  convert_equivalent_solid_coefficients(type, frames, T, coeffs, dof_map);
  if (second) convert_equivalent_solid_coefficients(type, frames, T2, *coeffs2, nullptr);
  // Reports the number of shell or beam nodes, not that of the equivalent solid.
  n = c;
  return 1;
}

void ZKMasterSlaveNodes::convert_equivalent_solid_coefficients(ZKElementType* type,
                                                              const ZKEquivalentSolidFrames& frames, const RCV& T,
                                                              RCV& target, DofMap* dof_map) {
  const int c = frames.c;
  const bool shell = frames.ideal == ZK_LAYERED_SHELL_2D;
  // The vector consists of blocks of c rows: one for the translations, then six for the two
  // rotations of a shell or nine for the three rotations of a beam.
  target.resize(shell ? 7 * c : 10 * c);
  // The beam branch relies on this, as it never writes blocks 1, 5 and 9: a turn about an axis
  // causes no displacement along that axis.
  for (int i = 1; i <= target.rows(); ++i) target(i) = 0.0;
  for (int l = 1; l <= c; ++l) {
    if (shell) {
      int p = 0, q = 0;
      type->node_indices_for_3D(frames.shape, frames.mask, l, p, q);
      // Moving both faces together moves the shell node, so the weights add. Their difference
      // times half the thickness is the lever arm of the rotations: T(p) = 0.75, T(q) = 0.25 and a
      // thickness of 0.2 give 1 and d = 0.05.
      target(l) = T(p) + T(q);
      const double d = (T(p) - T(q)) * frames.a(l) / 2;
      for (int a = 1; a <= 3; ++a) {
        // Blocks 1 to 3 hold x, y, z for the rotation that moves the normal along -v2, blocks 4 to
        // 6 those for the rotation that moves it along v1.
        target(a * c + l) = -frames.v2(l, a) * d;
        target((3 + a) * c + l) = frames.v1(l, a) * d;
      }
    } else {
      int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
      type->node_indices_for_3D(l, 0, i1, i2, i3, i4);
      const double S = T(i1) + T(i2) + T(i3) + T(i4);
      // Weight on the positive side minus weight on the negative side, along v1 here and along v2
      // in Bt. With T = 0.5 at i1 and i2 and 0 elsewhere, S = 1, Bs = 1 and Bt = 0, so r is half
      // of a(l) along v1.
      const double Bs = T(i1) + T(i2) - T(i3) - T(i4);
      const double Bt = T(i1) + T(i4) - T(i2) - T(i3);
      double r[3];
      for (int a = 0; a < 3; ++a)
        r[a] = 0.5 * (frames.a(l) * Bs * frames.v1(l, a + 1) + frames.b(l) * Bt * frames.v2(l, a + 1));
      target(l) = S;
      // theta x r: the slave's displacement of a rigid section turn about x, y, z.
      target(2 * c + l) = -r[2], target(3 * c + l) = r[1];
      target(4 * c + l) = r[2], target(6 * c + l) = -r[0];
      target(7 * c + l) = -r[1], target(8 * c + l) = r[0];
    }
  }
  if (dof_map == nullptr) return;
  // Each row holds the displacement component, the master's degree of freedom and the coefficient
  // block. The tables must match the block layout written above.
  static const int kShell[9][3] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {1, 4, 1}, {2, 4, 2},
                                   {3, 4, 3}, {1, 5, 4}, {2, 5, 5}, {3, 5, 6}};
  static const int kBeam[12][3] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {1, 4, 1}, {2, 4, 2}, {3, 4, 3},
                                   {1, 5, 4}, {2, 5, 5}, {3, 5, 6}, {1, 6, 7}, {2, 6, 8}, {3, 6, 9}};
  const int count = shell ? 9 : 12;
  dof_map->RemoveAll();
  for (int e = 1; e <= count; ++e) {
    const int* t = shell ? kShell[e - 1] : kBeam[e - 1];
    AB_UM<int, int> entry;
    entry.SetSize(3, -1);
    // The block number becomes a row offset, and the coefficient for node l is then at offset + l.
    // For a beam with c = 3 the row {2, 4, 2} gives offset 6, where the -r[2] terms of the y
    // displacement begin.
    entry(1) = t[0], entry(2) = t[1], entry(3) = t[2] * c;
    dof_map->SetAtGrowF(e, entry);
  }
}
