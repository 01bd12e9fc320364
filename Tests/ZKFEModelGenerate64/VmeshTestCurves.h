// Curves of the mesher built for tests from their degree, full knots and control points
// (x, y, z, weight); the end vertices are made with the given ids.
#pragma once

#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"

namespace vmesh_test {

inline vmesh_vertex_rec* make_vertex(int id, double x, double y, double z, double w) {
  vmesh_vertex_rec* v = vmesh_create_vertex(id);
  v->own_point.x = x, v->own_point.y = y, v->own_point.z = z, v->own_point.weight = w;
  return v;
}

// vertex_ids receives the ids of the two end vertices (for the caller's teardown).
inline vmesh_curve_rec* make_curve(int id, int degree, const std::vector<double>& knots,
                                   const std::vector<double>& xyzw, std::vector<int>& vertex_ids) {
  vmesh_curve_rec* c = vmesh_create_curve(id);
  const int n = static_cast<int>(xyzw.size() / 4), m = static_cast<int>(knots.size());
  c->degree = static_cast<int16_t>(degree);
  c->ctrl_count = static_cast<int16_t>(n);
  c->knot_count = static_cast<int16_t>(m);
  c->knots = new double[m];
  for (int i = 0; i < m; ++i) c->knots[i] = knots[i];
  c->multiplicity = new int16_t[m];
  c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(m, c->knots, c->multiplicity) - 1);
  c->span_samples = static_cast<int16_t>(degree + 1);
  const int first = 1000 * id + static_cast<int>(vertex_ids.size());
  c->vertex1 = make_vertex(first, xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
  c->vertex2 = make_vertex(first + 1, xyzw[4 * n - 4], xyzw[4 * n - 3], xyzw[4 * n - 2], xyzw[4 * n - 1]);
  vertex_ids.push_back(first);
  vertex_ids.push_back(first + 1);
  vmesh_create_curve_ctrl_polygon(c);
  for (int i = 1; i + 1 < n; ++i) {
    vmesh_ctrl_point_rec* q = c->polygon[0][i];
    q->x = xyzw[4 * i], q->y = xyzw[4 * i + 1], q->z = xyzw[4 * i + 2], q->weight = xyzw[4 * i + 3];
  }
  return c;
}

}  // namespace vmesh_test
