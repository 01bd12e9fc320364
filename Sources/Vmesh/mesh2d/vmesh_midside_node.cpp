// A new node between two nodes of the entity being meshed, on the entity, with its
// surface position record.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Places a new node between two existing ones and gives it a filled position record. On a patch
// the parameters follow directly from the origin and scaled axes in vmesh_current; on a surface
// the averaged parameters of A and B start a projection of the point between them. The node is
// created only after these steps have succeeded, so an early return adds nothing to the listing.
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

[[noreturn]] void transformation_failure(const vmesh_surface_rec* s, double u, double v, const double* at) {
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_surface(const_cast<vmesh_surface_rec*>(s));
    double P[3];
    if (at == nullptr) vmesh_get_surface_point(s, u, v, P);
    vmesh_mark_error_point(at != nullptr ? at : P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3638, "vmesh_create_midside_node", "%d %.15g %.15g", s->id, vmesh_map_surface_u(s, u),
              vmesh_map_surface_v(s, v));
}

}  // namespace

vmesh_node_rec* vmesh_create_midside_node(vmesh_node_rec* A, vmesh_node_rec* B, double a, double b, int required) {
  double P[3];
  // Equal weights take the plain midpoint, which also avoids 0/0 when callers pass 0 and 0.
  // Weights 1 and 3 give (A + 3B) / 4.
  for (int k = 0; k < 3; ++k)
    P[k] = a != b ? (a * A->point[k] + b * B->point[k]) / (a + b) : 0.5 * (A->point[k] + B->point[k]);
  vmesh_position_rec r{};
  double X[3] = {P[0], P[1], P[2]};
  if (vmesh_current.type == VMESH_PATCH) {
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = P[k] - vmesh_current.origin[k];
    r.u = dot(d, vmesh_current.scaled[0]);
    r.v = dot(d, vmesh_current.scaled[1]);
    for (int k = 0; k < 3; ++k) {
      r.du[k] = vmesh_current.axis[0][k];
      r.dv[k] = vmesh_current.axis[1][k];
      r.n[k] = vmesh_current.normal[k];
    }
  } else {
    const vmesh_surface_rec* s = vmesh_current.surface;
    // The weights a and b do not enter here. These parameters are just the starting guess, and
    // both nodes need a position record.
    const double u = 0.5 * (A->position->u + B->position->u), v = 0.5 * (A->position->v + B->position->v);
    double uv[2] = {u, v};
    double S[3];
    vmesh_get_surface_point(s, u, v, S);
    const double lu = vmesh_get_surface_u_tangent(s, u, v, r.du);
    const double lv = vmesh_get_surface_v_tangent(s, u, v, r.dv);
    if (lu == 0.0 || lv == 0.0) {
      // A vanishing tangent is the one failure an optional node reports by null; the later
      // failures raise the error whatever required is.
      if (required != 1) return nullptr;
      transformation_failure(s, u, v, nullptr);
    }
    if (vmesh_current.planar == 1) {
      for (int k = 0; k < 3; ++k) r.n[k] = vmesh_current.normal[k];
    } else {
      if (vmesh_get_tangent_normal(r.du, r.dv, lu, lv, r.n) < 1e-20) transformation_failure(s, u, v, S);
    }
    // The tolerance scales with the local mesh: node sizes 2 and 2 give 0.1.
    const double tolerance = 0.025 * (static_cast<double>(A->size) + static_cast<double>(B->size));
    if (vmesh_clip_point_surface(s, uv, r.n, r.du, r.dv, S, P, tolerance, 0.0, 0.1, 1, 0) == 0)
      transformation_failure(s, u, v, S);
    r.u = uv[0], r.v = uv[1];
    for (int k = 0; k < 3; ++k) X[k] = S[k];
  }
  const double param[2] = {r.u, r.v};
  vmesh_node_rec* node = vmesh_create_node(X, param, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  *vmesh_new_position(node) = r;
  return node;
}
