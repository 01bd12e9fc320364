// The entity being meshed, the records of the run that the 2D meshers attach to nodes
// and edges, and the position record of a surface node.
#include <cmath>

#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_surface.h"

// Holds the one shared description of the entity being meshed and fills the position records that
// depend on it. A setter must run before the position routines, which read the surface, the planar
// flag and the normal from here. The position and side pair records come from the pools of
// vmesh_mesh and are attached to their node or edge.
vmesh_current_entity_rec vmesh_current;

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void copy3(double* to, const double* from) {
  for (int k = 0; k < 3; ++k) to[k] = from[k];
}

}  // namespace

namespace {

template <class E>
void set_current(int type, const char* word, E* e, vmesh_surface_rec* surface, const double* normal) {
  // Starting from a fresh record drops the origin and axes of the previous entity, which only the
  // patch setter fills.
  vmesh_current = vmesh_current_entity_rec{};
  vmesh_current.type = type;
  vmesh_current.word = word;
  vmesh_current.id = e->id;
  vmesh_current.entity = e;
  vmesh_current.surface = surface;
  vmesh_current.planar = e->planar == 1 ? 1 : 0;
  copy3(vmesh_current.normal, normal);
  // The listing pointers are taken as they stand now. A listing put on the entity later is not
  // seen until the entity is set again.
  vmesh_current.nodes = e->node_listing;
  vmesh_current.edges = e->edge_listing;
  vmesh_current.faces = e->face_listing;
  vmesh_current.quads = e->quad_listing;
}

}  // namespace

void vmesh_set_current_surface(vmesh_surface_rec* s) { set_current(VMESH_SURFACE, "surface", s, s, s->plane_normal); }

void vmesh_set_current_patch(vmesh_patch_rec* p) {
  set_current(VMESH_PATCH, "patch", p, p->bg_surface, p->normal);
  const vmesh_surface_rec* s = p->bg_surface;
  if (s == nullptr || s->ctrl_net == nullptr) return;
  const vmesh_ctrl_point_rec* c[3] = {s->ctrl_net[0], s->ctrl_net[1], s->ctrl_net[2]};
  const double O[3] = {c[0]->x, c[0]->y, c[0]->z};
  copy3(vmesh_current.origin, O);
  for (int a = 0; a < 2; ++a) {
    const double e[3] = {c[a + 1]->x - O[0], c[a + 1]->y - O[1], c[a + 1]->z - O[2]};
    copy3(vmesh_current.axis[a], e);
    const double l2 = dot(e, e);
    // Dividing by the squared length lets a plain dot product yield the parameter: axis (4, 0, 0)
    // scales to (0.25, 0, 0), and an offset of (2, 0, 0) gives 0.5. A zero-length axis scales to
    // zero.
    for (int k = 0; k < 3; ++k) vmesh_current.scaled[a][k] = l2 > 0.0 ? e[k] / l2 : 0.0;
  }
}

vmesh_position_rec* vmesh_new_position(vmesh_node_rec* node) {
  auto* r = static_cast<vmesh_position_rec*>(vmesh_get_pool_item(vmesh_mesh.position_pool));
  *r = vmesh_position_rec{};
  if (node != nullptr) node->position = r;
  return r;
}

vmesh_side_pair_rec* vmesh_new_side_pair(vmesh_edge_rec* edge) {
  auto* r = static_cast<vmesh_side_pair_rec*>(vmesh_get_pool_item(vmesh_mesh.side_pair_pool));
  *r = vmesh_side_pair_rec{};
  if (edge != nullptr) vmesh_set_edge_sides(edge, r);
  return r;
}

vmesh_pool_rec* vmesh_get_curve_node_listing(vmesh_curve_rec* curve) {
  vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(curve);
  if (e->node_listing == nullptr) e->node_listing = vmesh_create_pool(100, sizeof(void*));
  return e->node_listing;
}

vmesh_pool_rec* vmesh_get_curve_edge_listing(vmesh_curve_rec* curve) {
  vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(curve);
  if (e->edge_listing == nullptr) e->edge_listing = vmesh_create_pool(100, sizeof(void*));
  return e->edge_listing;
}

double vmesh_get_tangent_normal(const double du[3], const double dv[3], double lu, double lv, double n[3]) {
  // Neither lu nor lv may be zero, so callers test them first. For du = (2, 0, 0), dv = (0, 3, 0),
  // lu = 4 and lv = 9 the factor is 1/6 and n = (0, 0, 1).
  const double f = 1.0 / std::sqrt(lu * lv);
  n[0] = (du[1] * dv[2] - du[2] * dv[1]) * f;
  n[1] = (du[2] * dv[0] - du[0] * dv[2]) * f;
  n[2] = (du[0] * dv[1] - du[1] * dv[0]) * f;
  const double n2 = dot(n, n);
  if (n2 >= 1e-20)
    for (int k = 0; k < 3; ++k) n[k] /= std::sqrt(n2);
  // This is the squared length before normalising. Below 1e-20 the vector n was left unnormalised,
  // so the caller has to check the result before using it.
  return n2;
}

void vmesh_set_surface_position(vmesh_position_rec* r, double u, double v) {
  r->u = u, r->v = v, r->flag = 0;
  const vmesh_surface_rec* s = vmesh_current.surface;
  const double lu = vmesh_get_surface_u_tangent(s, u, v, r->du);
  const double lv = vmesh_get_surface_v_tangent(s, u, v, r->dv);
  if (lu == 0.0 || lv == 0.0) {
    r->n[0] = r->n[1] = r->n[2] = 0.0;
    r->flag = 1;
    return;
  }
  double n[3];
  if (vmesh_get_tangent_normal(r->du, r->dv, lu, lv, n) >= 1e-20) {
    copy3(r->n, vmesh_current.planar == 1 ? vmesh_current.normal : n);
    return;
  }
  if (vmesh_current.planar == 1)
    copy3(r->n, vmesh_current.normal);
  else
    r->n[0] = r->n[1] = r->n[2] = 0.0;
  // The flag marks nearly parallel tangents even when a planar entity could still supply its own
  // normal.
  r->flag = 1;
}

void vmesh_set_surface_node_parameters(vmesh_node_rec* node, double u, double v) {
  vmesh_set_surface_position(vmesh_new_position(node), u, v);
}
