// The image mesh of a mirrored entity: one image per interior node, edge, triangle and
// quadrilateral of the source, in the source's listing order, joined to the boundary
// nodes the image's curves already carry (linked through the source nodes' master).
#include <cmath>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Gives the image only once the source node has been copied or its boundary linked; before that
// the pointer may be null or lead to a correction.
vmesh_node_rec* image_of(vmesh_node_rec* n) { return static_cast<vmesh_node_rec*>(n->master); }

void fail_range() {
  const int k = vmesh_current.type == VMESH_PATCH ? 1 : vmesh_current.type == VMESH_SHELL ? 2 : 0;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3904 + k, "vmesh_mirror_node", "%d", vmesh_current.id);
}

void fail_parameterisation(double u, double v) {
  const vmesh_surface_rec* s = vmesh_current.surface;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_mirror_node", "%d %g %g", s->id, vmesh_map_surface_u(s, u),
              vmesh_map_surface_v(s, v));
}

// Parameters, unit tangents and normal of an image node for the surface smoothing.
void give_node_data(vmesh_node_rec* n, double u, double v) {
  vmesh_position_rec* r = vmesh_new_position(n);
  r->u = u, r->v = v, r->flag = 0;
  if (vmesh_current.type == VMESH_PATCH) return;
  vmesh_get_surface_derivative(vmesh_current.surface, u, v, 0, r->du);
  vmesh_get_surface_derivative(vmesh_current.surface, u, v, 1, r->dv);
  const double lu = r->du[0] * r->du[0] + r->du[1] * r->du[1] + r->du[2] * r->du[2];
  const double lv = r->dv[0] * r->dv[0] + r->dv[1] * r->dv[1] + r->dv[2] * r->dv[2];
  // A vanishing tangent leaves no direction to normalise, so it's reported before the divisions
  // below.
  if (lu == 0.0 || lv == 0.0) fail_parameterisation(u, v);
  if (vmesh_current.planar != 0) {
    for (int i = 0; i < 3; ++i) r->n[i] = vmesh_current.normal[i];
  } else if (vmesh_get_tangent_normal(r->du, r->dv, lu, lv, r->n) < 1e-20) {
    fail_parameterisation(u, v);
  }
  // Scaled last, because the normal above is computed from the unscaled tangents together with
  // their squared lengths lu and lv.
  for (int i = 0; i < 3; ++i) r->du[i] /= std::sqrt(lu), r->dv[i] /= std::sqrt(lv);
}

// The image of the source edge that side (a, b) of a source element uses.
template <class Elem>
vmesh_edge_rec* side_edge(vmesh_node_rec* a, vmesh_node_rec* b, Elem* elem, bool quad) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  // Two nodes that both lie off the interior can be joined by more than one edge, such as a
  // boundary edge and one crossing the interior. The one that lists this very element is the right
  // one.
  if (a->type != vmesh_current.type && b->type != vmesh_current.type)
    while (e != nullptr && !vmesh_edge_lists_element(e, quad, elem)) e = vmesh_find_next_edge(a, b, e);
  // An edge without a master has no image yet, which is why edges are copied and boundaries linked
  // before the elements.
  if (e == nullptr || vmesh_edge_master(e) == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_mirror_entity_face", nullptr);
  return static_cast<vmesh_edge_rec*>(vmesh_edge_master(e));
}

template <class Elem, int N>
void link_sides(Elem* source, Elem* image, bool quad) {
  for (int i = 0; i < N; ++i) {
    vmesh_node_rec* a = source->node[i];
    // The remainder closes the ring: side 3 of a quadrilateral joins node 3 to node 0.
    vmesh_node_rec* b = source->node[(i + 1) % N];
    vmesh_edge_rec* e = side_edge(a, b, source, quad);
    vmesh_link_edge_element(e, quad, image);
    if (vmesh_edge_sides(e) == nullptr) vmesh_new_side_pair(e);
    // Slot 0 is for the element that runs along the image edge from its first node, slot 1 for the
    // one running against it. Two neighbours of like orientation thus fill different slots.
    vmesh_edge_sides(e)->elem[image_of(a) == e->node[0] ? 0 : 1] = image;
  }
}

// A null listing counts as empty, and pool positions start at 1.
void walk(vmesh_pool_rec* listing, void (*fn)(void*)) {
  const int count = listing != nullptr ? listing->count : 0;
  for (int k = 1; k <= count; ++k) fn(vmesh_get_pool_pointer_at(listing, k));
}

}  // namespace

void vmesh_mirror_node(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  // A simple mirror keeps the source's parameters unchanged and evaluates them on the image's
  // surface.
  double uv[2] = {n->param[0], n->param[1]};
  const bool simple = vmesh_mirror_system.simple != 0;
  if (!simple) {
    // Read before the image is made, because the end of this routine replaces the pointer.
    const double* d = static_cast<const double*>(n->master);
    vmesh_evaluate_mirror_mapping(n->param[0], n->param[1], &uv[0], &uv[1]);
    if (d != nullptr) uv[0] += d[0], uv[1] += d[1];
    if (uv[0] < 0.0 || uv[0] > 1.0 || uv[1] < 0.0 || uv[1] > 1.0) fail_range();
  }
  double X[3];
  vmesh_get_surface_point(vmesh_current.surface, uv[0], uv[1], X);
  if (simple && vmesh_mirror_system.offset != 0 && vmesh_current.type == VMESH_PATCH) {
    // The source node's distance from its plane, carried off the image's plane.
    const vmesh_mirror_system_rec& m = vmesh_mirror_system;
    double h = 0.0;
    // With the source plane's normal (0,0,1) through the origin, a node at z = 0.2 has h = 0.2.
    // With orientation -1 and the same image normal, the image point moves by -0.2 in z.
    for (int k = 0; k < 3; ++k) h += (n->point[k] - m.source_origin[k]) * m.source_normal[k];
    for (int k = 0; k < 3; ++k) X[k] += h * m.orientation * m.image_normal[k];
  }
  vmesh_node_rec* image = vmesh_create_node(X, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  if (!simple) give_node_data(image, uv[0], uv[1]);
  // From here on the edge and element copies find the image through this pointer.
  n->master = image;
}

void vmesh_mirror_entity_edge(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  if (e->id == 0) return;
  vmesh_edge_rec* image = vmesh_create_edge(image_of(e->node[0]), image_of(e->node[1]), vmesh_current.type,
                                            vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(image);
  // Lets the element copy get from the source edge to this one.
  vmesh_set_edge_master(e, image);
}

void vmesh_mirror_entity_face(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f->id == 0) return;
  vmesh_face_rec* image =
      vmesh_create_face(image_of(f->node[0]), image_of(f->node[1]), image_of(f->node[2]), vmesh_current.type,
                        vmesh_current.entity, vmesh_current.faces, vmesh_mesh.face_pool);
  image->mark = f->mark;
  // The nodes were passed in the source's order, so side i of the source is side i of the image
  // and its edge can be found through the source.
  link_sides<vmesh_face_rec, 3>(f, image, false);
}

void vmesh_mirror_entity_quad(void* item) {
  auto* q = static_cast<vmesh_quad_rec*>(item);
  if (q->id == 0) return;
  vmesh_quad_rec* image = vmesh_create_quad(image_of(q->node[0]), image_of(q->node[1]), image_of(q->node[2]),
                                            image_of(q->node[3]), vmesh_current.type, vmesh_current.entity,
                                            vmesh_current.quads);
  image->mark = q->mark;
  link_sides<vmesh_quad_rec, 4>(q, image, true);
}

void vmesh_mirror_elements(vmesh_pool_rec* nodes, vmesh_pool_rec* edges, vmesh_pool_rec* faces,
                           vmesh_pool_rec* quads) {
  // The order is required: edges need the image nodes, and triangles and quadrilaterals need both
  // nodes and edges.
  walk(nodes, vmesh_mirror_node);
  walk(edges, vmesh_mirror_entity_edge);
  walk(faces, vmesh_mirror_entity_face);
  walk(quads, vmesh_mirror_entity_quad);
}
