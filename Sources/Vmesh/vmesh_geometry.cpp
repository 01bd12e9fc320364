// Curve and surface records of the mesher's geometric model and their evaluation.
#include "Vmesh/vmesh_geometry.h"

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"

#include <cstddef>
#include <algorithm>
#include <memory>
#include <vector>

namespace {


// The degree-p B-spline basis functions at t over the full knot vector (Cox-de Boor, 0/0
// taken as 0), n = knots - p - 1 of them; t = 1 belongs to the last non-empty span.
void basis(int p, int knot_count, const double* U, double t, std::vector<double>& N) {
  const int n = knot_count - p - 1;
  N.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  if (n <= 0) return;
  std::vector<double> b(static_cast<std::size_t>(knot_count - 1), 0.0);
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


// Rational derivative along one direction of the surface: (A' - w' S) / w.
double surface_tangent(const vmesh_surface_rec* s, double u, double v, int along_u, double T[3]) {
  T[0] = T[1] = T[2] = 0.0;
  if (s == nullptr || s->net == nullptr) return 0.0;
  const int pu = s->degree_u, pv = s->degree_v;
  u = std::clamp(u, s->knots_u[0], s->knots_u[s->knot_count_u - 1]);
  v = std::clamp(v, s->knots_v[0], s->knots_v[s->knot_count_v - 1]);
  const int ku = vmesh_find_knot_span(pu, s->knot_count_u, s->knots_u, u);
  const int kv = vmesh_find_knot_span(pv, s->knot_count_v, s->knots_v, v);
  double Nu[16], Du[16], Nv[16], Dv[16];
  vmesh_get_basis_functions_1st_derivative(pu, ku, s->knots_u, u, Nu, Du);
  vmesh_get_basis_functions_1st_derivative(pv, kv, s->knots_v, v, Nv, Dv);
  if (pu == 0) Du[0] = 0.0;
  if (pv == 0) Dv[0] = 0.0;
  double A[3] = {}, dA[3] = {}, w = 0.0, dw = 0.0;
  for (int j = 0; j <= pv; ++j)
    for (int i = 0; i <= pu; ++i) {
      const vmesh_ctrl_point_rec& q = *s->net[(kv - pv + j) * s->ctrl_count_u + ku - pu + i];
      const double f = Nu[i] * Nv[j] * q.weight;
      const double df = (along_u ? Du[i] * Nv[j] : Nu[i] * Dv[j]) * q.weight;
      A[0] += f * q.x, A[1] += f * q.y, A[2] += f * q.z, w += f;
      dA[0] += df * q.x, dA[1] += df * q.y, dA[2] += df * q.z, dw += df;
    }
  for (int k = 0; k < 3; ++k) T[k] = (dA[k] - dw * A[k] / w) / w;
  return T[0] * T[0] + T[1] * T[1] + T[2] * T[2];
}

}  // namespace


int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance) {
  if (tolerance == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3199, "vmesh_check_point_coincidence", nullptr);
  const double dx = P->x - Q->x, dy = P->y - Q->y, dz = P->z - Q->z;
  return dx * dx + dy * dy + dz * dz <= tolerance * tolerance ? 1 : 0;
}

double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]) {
  const double v[3] = {P->x - A->x, P->y - A->y, P->z - A->z};
  const double along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  const double q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
  return q > 0.0 ? q : 0.0;
}

double vmesh_get_surface_u_tangent(const vmesh_surface_rec* s, double u, double v, double T[3]) {
  return surface_tangent(s, u, v, 1, T);
}

double vmesh_get_surface_v_tangent(const vmesh_surface_rec* s, double u, double v, double T[3]) {
  return surface_tangent(s, u, v, 0, T);
}

// Surfaces are plain records of the registry until their kind supplies its operations.
vmesh_surface_rec* vmesh_get_surface_by_id(int id) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_entity_by_id(VMESH_SURFACE, id));
}

void vmesh_destroy_all_surfaces() {
  while (vmesh_model.registry.lists[VMESH_REG_SURFACE] != nullptr)
    vmesh_destroy_surface(static_cast<vmesh_surface_rec*>(vmesh_model.registry.lists[VMESH_REG_SURFACE]->item));
}

int vmesh_count_surfaces() { return vmesh_count_entities(VMESH_SURFACE); }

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
  vmesh_register_entity(VMESH_SURFACE, s);
  return s;
}

void vmesh_destroy_surface(vmesh_surface_rec* s) {
  if (s == nullptr) return;
  if (s->net != nullptr)
    for (int i = 0; i < s->ctrl_count_u * s->ctrl_count_v; ++i) delete s->net[i];
  delete[] s->net;
  delete[] s->knots_u;
  delete[] s->knots_v;
  vmesh_unregister_entity(VMESH_SURFACE, s);
  delete s;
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
