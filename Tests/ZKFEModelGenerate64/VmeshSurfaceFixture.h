// Small models of the mesher for the surface tests: vertices, straight and circular
// boundary curves and surfaces whose nets are assembled from those curves.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace vmesh_test {

using Vec = std::array<double, 3>;

class SurfaceModel : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
  }
  static void reset(std::vector<int32_t> max_ids = {}) {
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
    max_ids.resize(VMESH_KIND_COUNT, 0);
    vmesh_allocate_registry(1, max_ids.data());
  }

  vmesh_vertex_rec* vertex(const Vec& p) {
    vmesh_vertex_rec* v = vmesh_create_vertex(next_vertex_++);
    vmesh_register_entity(VMESH_VERTEX, v);
    v->own_point.x = p[0], v->own_point.y = p[1], v->own_point.z = p[2];
    return v;
  }

  // A curve from a to b through the given inner points (x, y, z, w): one span of degree
  // n - 1, or the given full knot vector.
  vmesh_curve_rec* curve(vmesh_vertex_rec* a, vmesh_vertex_rec* b, const std::vector<std::array<double, 4>>& inner,
                         std::vector<double> knots = {}) {
    vmesh_curve_rec* c = vmesh_create_curve(next_curve_++);
    vmesh_insert_curve(c);
    const int n = static_cast<int>(inner.size()) + 2;
    if (knots.empty())
      for (int i = 0; i < 2 * n; ++i) knots.push_back(i < n ? 0.0 : 1.0);
    const int m = static_cast<int>(knots.size()), p = m - n - 1;
    c->degree = static_cast<int16_t>(p);
    c->ctrl_count = static_cast<int16_t>(n);
    c->knot_count = static_cast<int16_t>(m);
    c->knots = new double[m];
    for (int i = 0; i < m; ++i) c->knots[i] = knots[i];
    c->multiplicity = new int16_t[m];
    c->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(m, c->knots, c->multiplicity) - 1);
    c->span_samples = static_cast<int16_t>(p + 2);
    c->vertex1 = a, c->vertex2 = b;
    vmesh_create_curve_ctrl_polygon(c);
    for (int i = 1; i + 1 < n; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      q->x = inner[i - 1][0], q->y = inner[i - 1][1], q->z = inner[i - 1][2], q->weight = inner[i - 1][3];
    }
    return c;
  }

  // A straight curve of the degree with evenly spaced points.
  vmesh_curve_rec* line(vmesh_vertex_rec* a, vmesh_vertex_rec* b, int degree) {
    std::vector<std::array<double, 4>> inner;
    const vmesh_ctrl_point_rec *A = a->ctrl_point, *B = b->ctrl_point;
    for (int i = 1; i < degree; ++i) {
      const double t = static_cast<double>(i) / degree;
      inner.push_back({A->x + t * (B->x - A->x), A->y + t * (B->y - A->y), A->z + t * (B->z - A->z), 1.0});
    }
    return curve(a, b, inner);
  }

  // A one-span surface on four curves (side order) with the corner vertices and the
  // reversal flags; the degrees are the curves'. The net is assembled, not interpolated.
  vmesh_surface_rec* surface(int id, std::array<vmesh_curve_rec*, 4> sides, std::array<int, 4> reversed) {
    vmesh_surface_rec* s = vmesh_create_surface(id);
    vmesh_insert_surface(s);
    s->degree_u = sides[0]->degree, s->degree_v = sides[1]->degree;
    s->ctrl_count_u = static_cast<int16_t>(s->degree_u + 1), s->ctrl_count_v = static_cast<int16_t>(s->degree_v + 1);
    bezier(s->degree_u, &s->knot_count_u, &s->knots_u, &s->multiplicity_u);
    bezier(s->degree_v, &s->knot_count_v, &s->knots_v, &s->multiplicity_v);
    s->sampling_u = static_cast<int16_t>(s->degree_u + 2), s->sampling_v = static_cast<int16_t>(s->degree_v + 2);
    for (int k = 0; k < 4; ++k) {
      s->curve[k] = sides[k];
      s->reversed[k] = reversed[k];
      vmesh_add_item_to_head(&sides[k]->bounded_surfaces, s);
    }
    // Corner i between curves i and i + 1: the start of curve 0 or 1 where they run forward.
    auto start = [&](int k) { return reversed[k] ? sides[k]->vertex2 : sides[k]->vertex1; };
    auto end = [&](int k) { return reversed[k] ? sides[k]->vertex1 : sides[k]->vertex2; };
    s->vertex[0] = start(0), s->vertex[1] = end(1), s->vertex[2] = end(2), s->vertex[3] = end(0);
    vmesh_create_surface_ctrl_polygon(s);
    return s;
  }

  static void bezier(int p, int16_t* count, double** U, int16_t** M) {
    const int n = p + 1;
    *count = static_cast<int16_t>(2 * n);
    *U = new double[2 * n];
    for (int i = 0; i < 2 * n; ++i) (*U)[i] = i < n ? 0.0 : 1.0;
    *M = new int16_t[2]{static_cast<int16_t>(n), static_cast<int16_t>(n)};
  }

  // The bilinear patch over corners A (0, 0), B (0, 1), C (1, 1), D (1, 0) with sides of
  // the given degrees, side 2 entered from C to B (reversed).
  vmesh_surface_rec* bilinear(int id, const Vec& A, const Vec& B, const Vec& C, const Vec& D, int pu, int pv) {
    vmesh_vertex_rec *a = vertex(A), *b = vertex(B), *c = vertex(C), *d = vertex(D);
    vmesh_surface_rec* s = surface(id, {line(a, d, pu), line(a, b, pv), line(c, b, pu), line(d, c, pv)}, {0, 0, 1, 0});
    vmesh_interpolate_surface_ctrl_net(s, nullptr);
    return s;
  }

  // The quarter cylinder x^2 + y^2 = R^2, x, y >= 0, 0 <= z <= H: u along the arc from
  // (R, 0) to (0, R), v along z.
  vmesh_surface_rec* cylinder(int id, double R, double H) {
    const double w = std::sqrt(0.5);
    vmesh_vertex_rec *a = vertex({R, 0, 0}), *b = vertex({R, 0, H}), *c = vertex({0, R, H}), *d = vertex({0, R, 0});
    vmesh_curve_rec* bottom = curve(a, d, {{R, R, 0, w}});
    vmesh_curve_rec* top = curve(b, c, {{R, R, H, w}});
    return surface(id, {bottom, line(a, b, 1), top, line(d, c, 1)}, {0, 0, 0, 0});
  }

  // The same cylinder over the arc from angle 0 to `arc` radians (below pi), one rational
  // span: u along the arc from (R, 0), v along z.
  vmesh_surface_rec* arc_cylinder(int id, double R, double H, double arc) {
    const double w = std::cos(0.5 * arc), t = R * std::tan(0.5 * arc);
    const double x = R * std::cos(arc), y = R * std::sin(arc);
    vmesh_vertex_rec *a = vertex({R, 0, 0}), *b = vertex({R, 0, H}), *c = vertex({x, y, H}), *d = vertex({x, y, 0});
    vmesh_curve_rec* bottom = curve(a, d, {{R, t, 0, w}});
    vmesh_curve_rec* top = curve(b, c, {{R, t, H, w}});
    return surface(id, {bottom, line(a, b, 1), top, line(d, c, 1)}, {0, 0, 0, 0});
  }

  int next_vertex_ = 1, next_curve_ = 1;
};

inline void expect_vec(const double* got, const Vec& want, double tol, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " coordinate " << k;
}

}  // namespace vmesh_test
