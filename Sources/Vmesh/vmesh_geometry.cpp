// Curve and surface records of the mesher's geometric model and their evaluation.
#include "Vmesh/vmesh_geometry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// Module-wide records by id (the mesher's model is single-threaded state).
std::map<int, vmesh_curve_rec*>& curves() {
  static std::map<int, vmesh_curve_rec*> m;
  return m;
}
std::map<int, vmesh_surface_rec*>& surfaces() {
  static std::map<int, vmesh_surface_rec*> m;
  return m;
}
std::map<int, vmesh_vertex_rec*>& vertices() {
  static std::map<int, vmesh_vertex_rec*> m;
  return m;
}

template <class T>
T* find(std::map<int, T*>& m, int id) {
  auto it = m.find(id);
  return id > 0 && it != m.end() ? it->second : nullptr;
}

// The degree-p B-spline basis functions at t over the full knot vector (Cox-de Boor, 0/0
// taken as 0), n = knots - p - 1 of them; t = 1 belongs to the last non-empty span.
void basis(int p, int knot_count, const double* U, double t, std::vector<double>& N) {
  const int n = knot_count - p - 1;
  N.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
  if (n <= 0) return;
  std::vector<double> b(static_cast<size_t>(knot_count - 1), 0.0);
  // Parameters outside the knot range are taken at its ends.
  t = std::clamp(t, *std::min_element(U, U + knot_count), *std::max_element(U, U + knot_count));
  int last = -1;
  for (int i = 0; i + 1 < knot_count; ++i)
    if (U[i] < U[i + 1]) last = i;
  for (int i = 0; i + 1 < knot_count; ++i) b[i] = U[i] <= t && t < U[i + 1] ? 1.0 : 0.0;
  if (last >= 0 && t >= U[last + 1]) b[last] = 1.0;
  for (int k = 1; k <= p; ++k)
    for (int i = 0; i + k + 1 < knot_count; ++i) {
      double v = 0.0;
      const double d1 = U[i + k] - U[i], d2 = U[i + k + 1] - U[i + 1];
      if (d1 != 0.0) v += (t - U[i]) / d1 * b[i];
      if (d2 != 0.0) v += (U[i + k + 1] - t) / d2 * b[i + 1];
      b[i] = v;
    }
  for (int i = 0; i < n; ++i) N[i] = b[i];
}

}  // namespace

vmesh_curve_rec* vmesh_get_curve_by_id(int id) { return find(curves(), id); }
vmesh_surface_rec* vmesh_get_surface_by_id(int id) { return find(surfaces(), id); }
vmesh_vertex_rec* vmesh_get_vertex_by_id(int id) { return find(vertices(), id); }

vmesh_curve_rec* vmesh_create_curve(int id) {
  if (vmesh_curve_rec* old = vmesh_get_curve_by_id(id)) vmesh_destroy_curve(old);
  auto* c = new vmesh_curve_rec;
  c->id = id;
  curves()[id] = c;
  return c;
}

vmesh_vertex_rec* vmesh_create_vertex(int id) {
  if (vmesh_vertex_rec* old = vmesh_get_vertex_by_id(id)) vmesh_destroy_vertex(old);
  auto* v = new vmesh_vertex_rec;
  v->id = id;
  vertices()[id] = v;
  return v;
}

int vmesh_create_curve_ctrl_polygon(vmesh_curve_rec* c) {
  if (c == nullptr || c->first_vertex == nullptr || c->last_vertex == nullptr || c->ctrl_count < 2) return 0;
  c->polygon = new vmesh_ctrl_point_rec*[c->ctrl_count];
  c->polygon[0] = c->first_vertex->ctrl_point;
  for (int i = 1; i + 1 < c->ctrl_count; ++i) c->polygon[i] = new vmesh_ctrl_point_rec;
  c->polygon[c->ctrl_count - 1] = c->last_vertex->ctrl_point;
  return 1;
}

void vmesh_destroy_curve(vmesh_curve_rec* c) {
  if (c == nullptr) return;
  if (c->polygon != nullptr)
    for (int i = 1; i + 1 < c->ctrl_count; ++i) delete c->polygon[i];
  delete[] c->polygon;
  delete[] c->knots;
  auto it = curves().find(c->id);
  if (it != curves().end() && it->second == c) curves().erase(it);
  delete c;
}

void vmesh_destroy_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr) return;
  auto it = vertices().find(v->id);
  if (it != vertices().end() && it->second == v) vertices().erase(it);
  delete v;
}

vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net) {
  if (vmesh_surface_rec* old = vmesh_get_surface_by_id(id)) vmesh_destroy_surface(old);
  auto* s = new vmesh_surface_rec;
  s->id = id;
  s->degree_u = static_cast<int16_t>(degree_u);
  s->degree_v = static_cast<int16_t>(degree_v);
  s->knot_count_u = static_cast<int16_t>(knot_count_u);
  s->knot_count_v = static_cast<int16_t>(knot_count_v);
  s->knots_u = new double[knot_count_u];
  s->knots_v = new double[knot_count_v];
  std::copy(knots_u, knots_u + knot_count_u, s->knots_u);
  std::copy(knots_v, knots_v + knot_count_v, s->knots_v);
  s->ctrl_count_u = static_cast<int16_t>(ctrl_count_u);
  s->ctrl_count_v = static_cast<int16_t>(ctrl_count_v);
  const int n = ctrl_count_u * ctrl_count_v;
  s->net = new vmesh_ctrl_point_rec*[n];
  for (int i = 0; i < n; ++i) {
    s->net[i] = new vmesh_ctrl_point_rec;
    s->net[i]->x = net[4 * i];
    s->net[i]->y = net[4 * i + 1];
    s->net[i]->z = net[4 * i + 2];
    s->net[i]->weight = net[4 * i + 3];
  }
  surfaces()[id] = s;
  return s;
}

void vmesh_destroy_surface(vmesh_surface_rec* s) {
  if (s == nullptr) return;
  if (s->net != nullptr)
    for (int i = 0; i < s->ctrl_count_u * s->ctrl_count_v; ++i) delete s->net[i];
  delete[] s->net;
  delete[] s->knots_u;
  delete[] s->knots_v;
  auto it = surfaces().find(s->id);
  if (it != surfaces().end() && it->second == s) surfaces().erase(it);
  delete s;
}

void vmesh_get_curve_point(const vmesh_curve_rec* c, double t, double point[3]) {
  point[0] = point[1] = point[2] = 0.0;
  if (c == nullptr || c->polygon == nullptr) return;
  std::vector<double> N;
  basis(c->degree, c->knot_count, c->knots, t, N);
  double w = 0.0;
  for (int i = 0; i < c->ctrl_count && i < static_cast<int>(N.size()); ++i) {
    const vmesh_ctrl_point_rec& q = *c->polygon[i];
    const double f = N[i] * q.weight;
    point[0] += f * q.x, point[1] += f * q.y, point[2] += f * q.z;
    w += f;
  }
  if (w != 0.0)
    for (int k = 0; k < 3; ++k) point[k] /= w;
}

void vmesh_get_surface_point(const vmesh_surface_rec* s, double u, double v, double point[3]) {
  point[0] = point[1] = point[2] = 0.0;
  if (s == nullptr || s->net == nullptr) return;
  std::vector<double> Nu, Nv;
  basis(s->degree_u, s->knot_count_u, s->knots_u, u, Nu);
  basis(s->degree_v, s->knot_count_v, s->knots_v, v, Nv);
  double w = 0.0;
  for (int j = 0; j < s->ctrl_count_v && j < static_cast<int>(Nv.size()); ++j)
    for (int i = 0; i < s->ctrl_count_u && i < static_cast<int>(Nu.size()); ++i) {
      const vmesh_ctrl_point_rec& q = *s->net[j * s->ctrl_count_u + i];
      const double f = Nu[i] * Nv[j] * q.weight;
      point[0] += f * q.x, point[1] += f * q.y, point[2] += f * q.z;
      w += f;
    }
  if (w != 0.0)
    for (int k = 0; k < 3; ++k) point[k] /= w;
}
