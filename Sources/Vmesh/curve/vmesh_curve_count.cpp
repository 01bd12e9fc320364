// Integrals of the octree mesh-size field along a curve: the expected number of elements
// (ds / h) and the uniformity of the size field (smallest over largest size met).
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "vmesh_curve_private.h"

namespace {

// Bisection stops here whatever the field does.
constexpr int kDepthGuard = 40;

struct sample {
  // P is the curve point at parameter t, and h is the octree mesh size found at P.
  double t, P[3], h;
};

double size_at(const double P[3]) {
  // A local copy of the root pointer is passed, so a write through it leaves the mesh's root in
  // place.
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  return vmesh_get_octree_mesh_size(&at, P, 0);
}

sample sample_at(const vmesh_curve_rec* c, double t) {
  sample s{};
  s.t = t;
  vmesh_get_curve_point(c, t, s.P);
  s.h = size_at(s.P);
  return s;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double piece_count(const vmesh_curve_rec* c, const sample& a, const sample& b) {
  // The depth lives in the model, not in an argument: the caller zeroes it for each knot span, and
  // each level restores it after its two halves.
  int& depth = vmesh_model.count_depth;
  const sample m = sample_at(c, 0.5 * (a.t + b.t));
  // The minimum depth forces splits where the chord misleads, as on a loop whose ends meet. Beyond
  // it, a piece splits while its chord exceeds half the weighted mean size; with h = 1 throughout,
  // that is 0.5.
  if (depth < kDepthGuard &&
      (depth < vmesh_model.count_min_depth || distance(a.P, b.P) > (a.h + b.h) / 8.0 + m.h / 4.0)) {
    ++depth;
    const double n = piece_count(c, a, m) + piece_count(c, m, b);
    --depth;
    return n;
  }
  // Trapezoid rule for 1/h on the two half chords. Half chords of 0.1 with sizes 1, 0.5, 1 give
  // 0.15 + 0.15 = 0.3 elements.
  return distance(a.P, m.P) * (0.5 / a.h + 0.5 / m.h) + distance(m.P, b.P) * (0.5 / b.h + 0.5 / m.h);
}

void sample_span(const vmesh_curve_rec* c, const sample& a, const sample& b, int depth, int min_depth, double& lo,
                 double& hi) {
  const sample m = sample_at(c, 0.5 * (a.t + b.t));
  // The midpoint counts before the depth test, so even an unsplit span contributes one interior
  // sample.
  lo = std::min(lo, m.h), hi = std::max(hi, m.h);
  if (depth < kDepthGuard && (depth < min_depth || distance(a.P, b.P) > 0.5 * m.h)) {
    sample_span(c, a, m, depth + 1, min_depth, lo, hi);
    sample_span(c, m, b, depth + 1, min_depth, lo, hi);
  }
}

}  // namespace

double vmesh_get_subcurve_element_count(vmesh_curve_rec* c, double a, double b) {
  if (vmesh_mesh.root_octant == nullptr || !(b > a)) return 0.0;
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  const int first = vmesh_find_knot_span(p, m, U, a), last = vmesh_find_knot_span_left(p, m, U, b);
  double count = 0.0;
  sample from = sample_at(c, a);
  for (int k = first; k <= last; ++k) {
    const double x0 = std::max(a, U[k]), x1 = std::min(b, U[k + 1]);
    if (!(x1 > x0)) continue;
    // Must be set before piece_count runs. If the last span is only a quarter covered, the minimum
    // drops by 2 levels.
    vmesh_model.count_min_depth = vmesh_get_span_min_depth(c, k, last, x0, b);
    vmesh_model.count_depth = 0;
    const sample to = sample_at(c, x1);
    count += piece_count(c, from, to);
    // The end sample starts the next span, which saves a second octree lookup.
    from = to;
  }
  return count;
}

double vmesh_get_curve_size_ratio(vmesh_curve_rec* c) {
  if (vmesh_mesh.root_octant == nullptr) return 1.0;
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  sample from = sample_at(c, 0.0);
  double lo = from.h, hi = from.h;
  for (int k = p; k < m - p - 1; ++k) {
    if (!(U[k + 1] > U[k])) continue;
    const sample to = sample_at(c, U[k + 1]);
    lo = std::min(lo, to.h), hi = std::max(hi, to.h);
    sample_span(c, from, to, 0, std::max(c->span_samples - 1, 0), lo, hi);
    from = to;
  }
  // 1 means a uniform field; smaller values mean stronger variation.
  return hi > 0.0 ? lo / hi : 1.0;
}
