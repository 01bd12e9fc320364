// Areas of triangles, quadrilaterals and polygons and volumes of tetrahedra, exact and
// "patched": a patched figure has every vertex moved by half a tolerance per coordinate
// away from (or towards) its centroid, so the pair of patched areas bounds the area of
// the figure within that tolerance.
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKNode.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKException.h"

namespace {

// The lowest dimension decides: a 2D point among 3D points makes the whole measure 2D.
int smallest_dimension(const RCV& p1, const RCV& p2, const RCV& p3) {
  return std::min({p1.rows(), p2.rows(), p3.rows()});
}

// Area of the triangle of three points given by their coordinate arrays.
double triangle_area(int d, const double* a, const double* b, const double* c) {
  // Cross products around the triangle, with the sign dropped so that the direction of the
  // vertices doesn't matter: (0,0), (2,0), (0,2) gives 4 / 2 = 2.
  if (d == 2) return std::fabs(a[0] * b[1] - b[0] * a[1] + b[0] * c[1] - c[0] * b[1] + c[0] * a[1] - a[0] * c[1]) / 2.0;
  if (d == 3) {
    // (P2 - P1) x (P3 - P2)
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // Taken from the second point rather than the first. The cross product is the same, because
    // the two choices differ by a multiple of u.
    const double v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / 2.0;
  }
  throw_zk(ZKException, 303, "0");
}

void copy_point(const RCV& p, int d, double* out) {
  for (int k = 0; k < d; ++k) out[k] = p(k + 1);
}

// Moves coordinate k of v by the shift: down below the centre, up above it; a NaN
// compares neither way and counts as below.
double patch(double v, double centre, double shift) {
  // A negative shift turns the outward move into an inward one. With centre 1, a shift of 0.05
  // takes 3 to 3.05 and 0 to -0.05, and -0.05 takes 3 to 2.95. A coordinate equal to the centre
  // stays.
  if (v > centre) return v + shift;
  if (v == centre) return v;
  return v - shift;
}

// The pointer must not be null. The cast to a reference throws std::bad_cast if the object is not
// an array of nodes.
const AO<ZKNode>& node_array_of(ZKObject* node_array) { return dynamic_cast<AO<ZKNode>&>(*node_array); }

void node_point(const AO<ZKNode>& nodes, int index, int d, double* out) {
  const RCV& x = nodes(index).coords;
  // Coordinates that a node lacks count as zero, so a 2D node lies in the plane z = 0.
  for (int k = 0; k < d; ++k) out[k] = k < x.rows() ? x(k + 1) : 0.0;
}

}  // namespace

double ZKFEModelGenerate::surface_area(const RCV& p1, const RCV& p2, const RCV& p3) {
  const int d = smallest_dimension(p1, p2, p3);
  // Checked before copying, because the local arrays hold three coordinates and no more.
  if (d != 2 && d != 3) throw_zk(ZKException, 303, "0");
  double a[3], b[3], c[3];
  copy_point(p1, d, a);
  copy_point(p2, d, b);
  copy_point(p3, d, c);
  return triangle_area(d, a, b, c);
}

double ZKFEModelGenerate::surface_area(const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4) {
  // Split along the diagonal from p1 to p3; a warped quadrilateral is measured as two flat
  // triangles.
  return surface_area(p1, p2, p3) + surface_area(p1, p3, p4);
}

double ZKFEModelGenerate::patched_surface_area(int mode, const RCV& p1, const RCV& p2, const RCV& p3, double tol) {
  const int d = smallest_dimension(p1, p2, p3);
  if (d != 2 && d != 3) throw_zk(ZKException, 303, "0");
  // Mode 0 shrinks the figure and gives the lower limit; any other mode grows it and gives the
  // upper one.
  const double shift = mode != 0 ? tol * 0.5 : -tol * 0.5;
  double v[3][3];
  copy_point(p1, d, v[0]);
  copy_point(p2, d, v[1]);
  copy_point(p3, d, v[2]);
  for (int k = 0; k < d; ++k) {
    // The centre of a coordinate is fixed before any vertex moves in it. For (0,0), (1,0), (0,1)
    // with tol = 0.1 the grown triangle has legs of 1.1 and the area 0.605, the shrunk one legs of
    // 0.9 and 0.405, around the exact 0.5.
    const double c = (v[0][k] + v[1][k] + v[2][k]) / 3.0;
    for (auto& p : v) p[k] = patch(p[k], c, shift);
  }
  return triangle_area(d, v[0], v[1], v[2]);
}

double ZKFEModelGenerate::patched_surface_area(int mode, const RCV& p1, const RCV& p2, const RCV& p3, const RCV& p4,
                                               double tol) {
  // Each half is moved about its own centroid, not about that of the quadrilateral, so the result
  // can differ from the polygon version below.
  return patched_surface_area(mode, p1, p2, p3, tol) + patched_surface_area(mode, p1, p3, p4, tol);
}

double ZKFEModelGenerate::surface_area(int dim, const AB_UM<int, int>& list, int n, ZKObject* node_array) {
  const AO<ZKNode>& nodes = node_array_of(node_array);
  if (dim == 2) {
    if (n < 1) return 0.0;
    double sum = 0.0;
    // The nodes must be listed in order around the polygon. The last edge returns to the first
    // node, and the sign is dropped only after the whole sum.
    for (int i = 1; i <= n; ++i) {
      double a[2], b[2];
      node_point(nodes, list(i), 2, a);
      node_point(nodes, list(i == n ? 1 : i + 1), 2, b);
      sum += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(sum / 2.0);
  }
  if (dim == 3) {
    double sum = 0.0;
    double a[3], b[3], c[3];
    if (n >= 3) node_point(nodes, list(1), 3, a);
    // Fan of triangles from the first node. Each area counts as positive, so the sum is exact for
    // a flat convex polygon. Fewer than three nodes give 0.
    for (int i = 1; i <= n - 2; ++i) {
      node_point(nodes, list(i + 1), 3, b);
      node_point(nodes, list(i + 2), 3, c);
      sum += triangle_area(3, a, b, c);
    }
    return sum;
  }
  throw_zk(ZKException, 303, "0");
}

double ZKFEModelGenerate::patched_surface_area(int mode, int dim, const AB_UM<int, int>& list, int n,
                                               ZKObject* node_array, double tol) {
  const AO<ZKNode>& nodes = node_array_of(node_array);
  if (dim != 2 && dim != 3) throw_zk(ZKException, 303, "0");
  // Mean of the vertices, not the centroid of the area. An empty list leaves it at zero and avoids
  // the division.
  double centre[3] = {0.0, 0.0, 0.0};
  for (int i = 1; i <= n; ++i) {
    double p[3];
    node_point(nodes, list(i), dim, p);
    for (int k = 0; k < dim; ++k) centre[k] += p[k];
  }
  if (n > 0)
    for (int k = 0; k < dim; ++k) centre[k] /= n;
  const double shift = mode != 0 ? tol * 0.5 : -tol * 0.5;
  // Works on a copy, so the nodes stay as they are. The centre is common to all vertices, and a
  // vertex shared by two edges or triangles moves the same way each time.
  auto moved = [&](int i, double* out) {
    node_point(nodes, list(i), dim, out);
    for (int k = 0; k < dim; ++k) out[k] = patch(out[k], centre[k], shift);
  };
  if (dim == 2) {
    if (n < 1) return 0.0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      double a[2], b[2];
      moved(i, a);
      moved(i == n ? 1 : i + 1, b);
      sum += a[0] * b[1] - b[0] * a[1];
    }
    return std::fabs(sum / 2.0);
  }
  double sum = 0.0;
  for (int i = 1; i <= n - 2; ++i) {
    double a[3], b[3], c[3];
    moved(1, a);
    moved(i + 1, b);
    moved(i + 2, c);
    sum += triangle_area(3, a, b, c);
  }
  return sum;
}

double ZKFEModelGenerate::solid_volume(const AB_UM<int, int>& list, ZKObject* node_array) {
  const AO<ZKNode>& nodes = node_array_of(node_array);
  double p[4][3];
  // Uses the first four entries of the list, which must exist.
  for (int i = 0; i < 4; ++i) node_point(nodes, list(i + 1), 3, p[i]);
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = p[1][k] - p[0][k];
    v[k] = p[2][k] - p[0][k];
    w[k] = p[3][k] - p[0][k];
  }
  // (P2 - P1) . ((P3 - P1) x (P4 - P1)) / 6
  const double triple = u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) +
                        u[2] * (v[0] * w[1] - v[1] * w[0]);
  // The absolute value makes the result independent of the node order. Unit edges along x, y and z
  // give 1 / 6.
  return std::fabs(triple) / 6.0;
}

double ZKFEModelGenerate::composed_solid_volume(AB_UM<int, int>& list, ZKObject* node_array, int fifth) {
  double sum = 0.0;
  // Puts the fifth node in place of each corner in turn and adds the four volumes. For a node
  // inside the tetrahedron they add up to its volume, for one outside to more, so comparing the
  // two tells where the node lies.
  for (int j = 1; j <= 4; ++j) {
    const int kept = list(j);
    list(j) = fifth;
    sum += solid_volume(list, node_array);
    // The caller's list is borrowed for the exchange, so the corner goes back before the next one
    // is replaced.
    list(j) = kept;
  }
  return sum;
}
