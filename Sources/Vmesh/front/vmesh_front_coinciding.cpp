// Coinciding marks of the fronts: while a front edge or its nodes lie on a curve or vertex
// declared coinciding with others on the boundary being meshed, those others are marked,
// so that the search neither joins them nor advances across them.
#include <unordered_map>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_front_private.h"

namespace {

// Only entities with coinciding partners ever get an entry.
std::unordered_map<const void*, int>& marks() {
  // Curves and vertices share one map keyed by address, and a missing entry means a mark of 0.
  static std::unordered_map<const void*, int> m;
  return m;
}

bool on_boundary(const void* entity) { return vmesh_get_mesh_entity(entity)->boundary_mark == 1; }

// Clearing erases the entry, so the map holds just nonzero marks. The front's own flag takes the
// value of the latest call, and the search tests that flag before it looks up any mark.
void set_mark(const void* entity, int value) {
  if (value == 0)
    marks().erase(entity);
  else
    marks()[entity] = value;
  vmesh_front.coinciding = value;
}

bool ends_on(const vmesh_curve_rec* c, const vmesh_vertex_rec* v) { return c->vertex1 == v || c->vertex2 == v; }

// The mark goes to the physical parent when the vertex has one, otherwise to the vertex itself.
void mark_parent(vmesh_vertex_rec* v, int value) {
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  set_mark(p != nullptr ? p : v, value);
}

}  // namespace

// Uses find, since indexing the map would insert an entry for each curve asked about.
int vmesh_get_curve_coinciding_mark(const vmesh_curve_rec* curve) {
  auto it = marks().find(curve);
  return it == marks().end() ? 0 : it->second;
}

int vmesh_get_vertex_coinciding_mark(const vmesh_vertex_rec* vertex) {
  auto it = marks().find(vertex);
  return it == marks().end() ? 0 : it->second;
}

// A given vertex exempts the partner curves that end on it; null exempts none. Partners that
// already carry the value are passed over, together with their ends and fixed vertices.
void vmesh_mark_coinciding_curves(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex, int value) {
  for (vmesh_list_rec* l = curve->coinciding; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c == curve || !on_boundary(c) || vmesh_get_curve_coinciding_mark(c) == value) continue;
    if (vertex != nullptr && ends_on(c, vertex)) continue;
    set_mark(c, value);
    for (vmesh_vertex_rec* end : {c->vertex1, c->vertex2}) {
      if (end == nullptr) continue;
      // An end that shares a physical vertex with the curve itself stays as it is, because the
      // front must still be able to join there.
      if (vmesh_get_common_physical_vertex(end, curve->vertex1) != nullptr ||
          vmesh_get_common_physical_vertex(end, curve->vertex2) != nullptr)
        continue;
      mark_parent(end, value);
    }
    for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down})
      for (vmesh_list_rec* f = list; f != nullptr; f = f->next) mark_parent(static_cast<vmesh_vertex_rec*>(f->item), value);
  }
}

// Handles the vertex's own partners first, then the partners of the curves it bounds. A bounded
// curve that is itself marked 1 is left out.
void vmesh_mark_vertex_coinciding(vmesh_vertex_rec* vertex, int value) {
  for (vmesh_list_rec* l = vertex->coinciding; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v != vertex && on_boundary(v)) set_mark(v, value);
  }
  for (vmesh_list_rec* l = vertex->bounded_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (on_boundary(c) && vmesh_get_curve_coinciding_mark(c) != 1) vmesh_mark_coinciding_curves(c, vertex, value);
  }
}

// Edges off the curves, and curves without partners, leave both the marks and the front's flag
// untouched.
void vmesh_mark_edge_coinciding(vmesh_edge_rec* edge, int value) {
  if (edge == nullptr || edge->type != VMESH_CURVE) return;
  auto* c = static_cast<vmesh_curve_rec*>(edge->entity);
  if (c->coinciding != nullptr) vmesh_mark_coinciding_curves(c, nullptr, value);
}

// A vertex node is also followed up when it merely bounds curves, since those may have partners
// even if the vertex has none. Nodes of other types change nothing.
void vmesh_mark_node_coinciding(vmesh_node_rec* node, int value) {
  if (node == nullptr) return;
  if (node->type == VMESH_VERTEX) {
    auto* v = static_cast<vmesh_vertex_rec*>(node->entity);
    if (v->coinciding != nullptr || v->bounded_curves != nullptr) vmesh_mark_vertex_coinciding(v, value);
  } else if (node->type == VMESH_CURVE) {
    auto* c = static_cast<vmesh_curve_rec*>(node->entity);
    if (c->coinciding != nullptr) vmesh_mark_coinciding_curves(c, nullptr, value);
  }
}
