// The expected number of elements along a curve: the integral of ds/h with the octree
// size h, knot span by knot span, each portion bisected to the minimum depth of the arc
// length and while its chord is long against the sizes.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"

namespace {

constexpr int kDepthGuard = 40;

double size_at(const double P[3]) {
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  return vmesh_get_octree_mesh_size(&at, P, 0);
}

double gap(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

double piece_count(vmesh_curve_rec* c, double x0, double x1, const double P0[3], const double P1[3], double h0,
                   double h1, int depth, int min_depth) {
  const double xm = 0.5 * (x0 + x1);
  double Pm[3];
  vmesh_get_curve_point(c, xm, Pm);
  const double hm = size_at(Pm);
  if (depth < kDepthGuard && (depth < min_depth || gap(P0, P1) > (h0 + h1) / 8.0 + hm / 4.0))
    return piece_count(c, x0, xm, P0, Pm, h0, hm, depth + 1, min_depth) +
           piece_count(c, xm, x1, Pm, P1, hm, h1, depth + 1, min_depth);
  return gap(P0, Pm) * (0.5 / h0 + 0.5 / hm) + gap(Pm, P1) * (0.5 / h1 + 0.5 / hm);
}

}  // namespace

double vmesh_get_subcurve_element_count(vmesh_curve_rec* c, double a, double b) {
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  const int first = vmesh_find_knot_span(p, m, U, a), last = vmesh_find_knot_span_left(p, m, U, b);
  double count = 0.0;
  double P0[3];
  vmesh_get_curve_point(c, a, P0);
  double h0 = size_at(P0);
  for (int k = first; k <= last; ++k) {
    const double x0 = std::max(a, U[k]), x1 = std::min(b, U[k + 1]);
    if (!(x1 > x0)) continue;
    int min_depth = c->span_samples - 1;
    if (k == last) {
      const double f = (b - x0) / (U[k + 1] - U[k]);
      if (f < 1.0) min_depth -= static_cast<int>(std::floor(-std::log2(f)));
    }
    double P1[3];
    vmesh_get_curve_point(c, x1, P1);
    const double h1 = size_at(P1);
    count += piece_count(c, x0, x1, P0, P1, h0, h1, 0, std::max(min_depth, 0));
    for (int j = 0; j < 3; ++j) P0[j] = P1[j];
    h0 = h1;
  }
  return count;
}
