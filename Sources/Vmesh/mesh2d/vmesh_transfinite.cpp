// Transfinite (Coons) interpolation of a mapped grid node from the boundary nodes of its
// row and column and the grid's corners, and the position records of mapped nodes.
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Computes where a grid node lies from four boundary nodes and four corners, in two or three
// coordinates with the same template, and fills the node's position record. The interpolation is
// pure arithmetic on its arguments, while the record builders read the surface, axes and normal
// from vmesh_current, which must already describe the entity being meshed. Nodes away from the
// boundary may get their parameters alone; the rebuild call completes such records later.
template <int D>
double distance(const double* a, const double* b) {
  double s = 0.0;
  for (int k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// The corners C0 (0, 0), C1 (0, 1), C2 (1, 1), C3 (1, 0) in (xi, eta) and the entries P0
// on eta = 0, P1 on xi = 0, P2 on eta = 1, P3 on xi = 1.
template <int D>
void interpolate(const double (*C)[D], const double (*P)[D], double* X) {
  // Each length runs from corner to corner through the boundary node, so that the node's share of
  // it, taken below, lies between 0 and 1.
  const double l0 = distance<D>(P[0], C[0]) + distance<D>(P[0], C[3]);
  const double l2 = distance<D>(P[2], C[1]) + distance<D>(P[2], C[2]);
  const double l1 = distance<D>(P[1], C[0]) + distance<D>(P[1], C[1]);
  const double l3 = distance<D>(P[3], C[3]) + distance<D>(P[3], C[2]);
  // These lengths are divisors below, so a side that has collapsed to a point has to stop here.
  for (double l : {l0, l2, l1, l3})
    if (l < vmesh_model.eps) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_transfinite_interpolate", nullptr);
  const double s0 = distance<D>(P[0], C[0]) / l0, s2 = distance<D>(P[2], C[1]) / l2;
  const double t1 = distance<D>(P[1], C[0]) / l1, t3 = distance<D>(P[3], C[3]) / l3;
  // Each coordinate is blended between its two opposite sides, using the first side's share of the
  // other direction. With s0 = 0.2, s2 = 0.4 and t1 = t3 = 0.5 this gives xi = 0.3 and eta = 0.5.
  const double xi = s0 + t1 * (s2 - s0), eta = t1 + s0 * (t3 - t1);
  // The side terms together count the corners twice, hence the subtraction. On eta = 0, where P1
  // is C0 and P3 is C3, everything but P0 cancels and the boundary node is reproduced.
  for (int k = 0; k < D; ++k)
    X[k] = (1 - eta) * P[0][k] + (1 - xi) * P[1][k] + eta * P[2][k] + xi * P[3][k] -
           (1 - xi) * (1 - eta) * C[0][k] - (1 - xi) * eta * C[1][k] - xi * eta * C[2][k] -
           xi * (1 - eta) * C[3][k];
}

bool next_to_boundary(int row, int column, int L, int H) {
  return row == 1 || row == L - 1 || column == 1 || column == H - 1;
}

// The node's record at (u, v); null (and flag 1) when the grid node needs no tangents.
vmesh_position_rec* grid_record(vmesh_node_rec* node, double u, double v, int row, int column, int force, int L,
                                int H) {
  vmesh_position_rec* r = node->position != nullptr ? node->position : vmesh_new_position(node);
  r->u = u, r->v = v;
  // With L = 10, H = 8 and force 0, row 5, column 4 gets flag 1 and keeps only its parameters,
  // while row 9 gets flag 0 and a full record.
  r->flag = force == 0 && !next_to_boundary(row, column, L, H) ? 1 : 0;
  return r->flag == 1 ? nullptr : r;
}

[[noreturn]] void bad_parameterization(const vmesh_surface_rec* s, double u, double v, const char* routine) {
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_surface(const_cast<vmesh_surface_rec*>(s));
    double P[3];
    vmesh_get_surface_point(s, u, v, P);
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, routine, "%d %.15g %.15g", s->id, vmesh_interpolate_value(u, s->u_start, s->u_end),
              vmesh_interpolate_value(v, s->v_start, s->v_end));
}

}  // namespace

void vmesh_transfinite_interpolate_uv(const double C[4][2], const double P[4][2], double* u, double* v) {
  double X[2];
  interpolate<2>(C, P, X);
  *u = X[0], *v = X[1];
}

void vmesh_transfinite_interpolate_xyz(const double C[4][3], const double P[4][3], double X[3]) {
  interpolate<3>(C, P, X);
}

void vmesh_build_data_surface_node(vmesh_node_rec* node, double u, double v, int row, int column, int force, int L,
                                   int H) {
  vmesh_position_rec* r = grid_record(node, u, v, row, column, force, L, H);
  if (r == nullptr) return;
  const vmesh_surface_rec* s = vmesh_current.surface;
  const double lu = vmesh_get_surface_u_tangent(s, u, v, r->du);
  const double lv = vmesh_get_surface_v_tangent(s, u, v, r->dv);
  if (lu == 0.0 || lv == 0.0) bad_parameterization(s, u, v, "vmesh_build_data_surface_node");
  if (vmesh_current.planar == 1) {
    for (int k = 0; k < 3; ++k) r->n[k] = vmesh_current.normal[k];
    return;
  }
  // Tangents of nonzero length can still be parallel, which leaves no usable normal.
  if (vmesh_get_tangent_normal(r->du, r->dv, lu, lv, r->n) < 1e-20)
    bad_parameterization(s, u, v, "vmesh_build_data_surface_node");
}

void vmesh_build_data_patch_node(vmesh_node_rec* node, double u, double v, int row, int column, int force, int L,
                                 int H) {
  vmesh_position_rec* r = grid_record(node, u, v, row, column, force, L, H);
  if (r == nullptr) return;
  for (int k = 0; k < 3; ++k) {
    r->du[k] = vmesh_current.axis[0][k];
    r->dv[k] = vmesh_current.axis[1][k];
    r->n[k] = vmesh_current.normal[k];
  }
}

void vmesh_rebuild_data_node(vmesh_node_rec* node) {
  vmesh_position_rec* r = node->position;
  if (r == nullptr || r->flag != 1) return;
  // Row, column, L and H are all 0 here and match no boundary test, so force = 1 is what gets the
  // record filled. It also sets the flag to 0, so a second call does nothing.
  if (vmesh_current.type == VMESH_PATCH)
    vmesh_build_data_patch_node(node, r->u, r->v, 0, 0, 1, 0, 0);
  else
    vmesh_build_data_surface_node(node, r->u, r->v, 0, 0, 1, 0, 0);
}
