// The neighbourhood marks of the model entities around one base face or quadrilateral of
// the tetrahedral front: where the region's boundary holds coinciding entities (the two
// lips of a slit, coinciding curves and vertices), the partner entities of the ones the
// base touches are marked, so that the search neither takes their nodes as apex nor tests
// the base against their faces; what the partners share with the base stays unmarked.
#include <algorithm>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

vmesh_mesh_entity_rec* side(const void* e) { return vmesh_get_mesh_entity(e); }
bool bounds(const void* e) { return e != nullptr && side(e)->boundary_mark == 1; }
int mark_of(const void* e) { return side(e)->neighbourhood_mark; }

bool listed(const vmesh_list_rec* list, const void* item) {
  for (const vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item == item) return true;
  return false;
}

// False when the entity is left as it is: it does not bound the region or carries v already.
bool set_mark(const void* e, int v) {
  if (!bounds(e) || mark_of(e) == v) return false;
  side(e)->neighbourhood_mark = v;
  if (v == 1) vmesh_front_state.entity_mark = 1;
  return true;
}

vmesh_vertex_rec* physical(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  return p != nullptr ? p : v;
}

void mark_vertex(vmesh_vertex_rec* v, int value) {
  if (v != nullptr) set_mark(physical(v), value);
}

void mark_vertex_list(vmesh_list_rec* list, int value) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) mark_vertex(static_cast<vmesh_vertex_rec*>(l->item), value);
}

// The layouts of the three surface-like records, seen alike.
template <class F>
void each_boundary_curve(vmesh_surface_rec* s, F f) {
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr) f(c);
}
template <class R, class F>
void each_boundary_curve(R* r, F f) {
  for (vmesh_list_rec* list : {r->curves_pos, r->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) f(static_cast<vmesh_curve_rec*>(l->item));
}
template <class F>
void each_vertex(vmesh_surface_rec* s, F f) {
  for (vmesh_vertex_rec* v : s->vertex)
    if (v != nullptr) f(v);
}
template <class R, class F>
void each_vertex(R* r, F f) {
  for (vmesh_list_rec* l = r->vertices; l != nullptr; l = l->next) f(static_cast<vmesh_vertex_rec*>(l->item));
}
int stop_flag(const vmesh_surface_rec* s) { return s->smoothness_exempt; }
template <class R>
int stop_flag(const R*) {
  return 0;
}

template <class R>
bool curve_bounds(R* r, const vmesh_curve_rec* c) {
  bool found = false;
  each_boundary_curve(r, [&](vmesh_curve_rec* b) { found = found || b == c; });
  return found;
}

// Curve ends excluded from the marking of a partner (held aside rather than marked in
// their ids, which other passes use as marks of their own).
struct excluded_vertices {
  std::vector<vmesh_vertex_rec*> items;
  void add(vmesh_vertex_rec* v) {
    if (!holds(v)) items.push_back(physical(v));
  }
  bool holds(vmesh_vertex_rec* v) const { return std::find(items.begin(), items.end(), physical(v)) != items.end(); }
};

// The partner R of the base's entity E: R itself, its curves except those it shares with
// E (whose ends stay unmarked too), its vertices and what is fixed to it.
template <class E, class R>
void mark_partner(E* e, R* r, int value) {
  if (!set_mark(r, value) || stop_flag(r) != 0) return;
  excluded_vertices excluded;
  each_boundary_curve(r, [&](vmesh_curve_rec* c) {
    if (curve_bounds(e, c)) {
      if (c->vertex1 != nullptr) excluded.add(c->vertex1);
      if (c->vertex2 != nullptr) excluded.add(c->vertex2);
    } else {
      vmesh_mark_curve(c, value);
    }
  });
  each_vertex(r, [&](vmesh_vertex_rec* v) {
    if (!excluded.holds(v)) mark_vertex(v, value);
  });
  for (vmesh_list_rec* l = r->fixed_curves; l != nullptr; l = l->next)
    vmesh_mark_curve(static_cast<vmesh_curve_rec*>(l->item), value);
  mark_vertex_list(r->fixed_vertices, value);
}

template <class R, class E>
void mark_partners(E* e, vmesh_list_rec* partners, vmesh_list_rec* curve_lists, int value) {
  for (vmesh_list_rec* l = partners; l != nullptr; l = l->next)
    if (static_cast<R*>(l->item)->id != 0 && !listed(curve_lists, l->item))
      mark_partner(e, static_cast<R*>(l->item), value);
}

template <class E>
void mark_sheet_neighbourhood(E* e, vmesh_curve_rec* restricting, int value) {
  const bool r = restricting != nullptr;
  mark_partners<vmesh_surface_rec>(e, e->coincide_surfaces, r ? restricting->bounded_surfaces : nullptr, value);
  mark_partners<vmesh_patch_rec>(e, e->coincide_patches, r ? restricting->bounded_patches : nullptr, value);
  mark_partners<vmesh_shell_rec>(e, e->coincide_shells, r ? restricting->bounded_shells : nullptr, value);
}

// The entities a curve bounds, each handled as the owner of a base item on that curve.
template <class S>
void mark_bounded(vmesh_list_rec* list, vmesh_curve_rec* c, int value) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* s = static_cast<S*>(l->item);
    if (s->is_virtual == 1 || !bounds(s) || mark_of(s) == 1) continue;
    mark_sheet_neighbourhood(s, c, value);
  }
}

bool same_physical(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
  return a != nullptr && b != nullptr && vmesh_get_common_physical_vertex(a, b) != nullptr;
}

}  // namespace

void vmesh_mark_curve(vmesh_curve_rec* curve, int value) {
  if (curve == nullptr || !set_mark(curve, value) || curve->straight_exempt == 1) return;
  for (vmesh_list_rec* list : {curve->fixed_vertices, curve->fixed_vertices_up, curve->fixed_vertices_down,
                               curve->fixed_vertices_other})
    mark_vertex_list(list, value);
}

void vmesh_mark_curve_neighbourhood(vmesh_curve_rec* C, vmesh_vertex_rec* restricting, int value) {
  for (vmesh_list_rec* l = C->coinciding; l != nullptr; l = l->next) {
    auto* K = static_cast<vmesh_curve_rec*>(l->item);
    if (K == C || (restricting != nullptr && listed(restricting->bounded_curves, K))) continue;
    if (K->straight_exempt != 1 && C->straight_exempt != 1)
      for (vmesh_vertex_rec* end : {K->vertex1, K->vertex2})
        if (end != nullptr && !same_physical(end, C->vertex1) && !same_physical(end, C->vertex2))
          mark_vertex(end, value);
    vmesh_mark_curve(K, value);
  }
  if (restricting != nullptr) return;
  mark_bounded<vmesh_surface_rec>(C->bounded_surfaces, C, value);
  mark_bounded<vmesh_patch_rec>(C->bounded_patches, C, value);
  mark_bounded<vmesh_shell_rec>(C->bounded_shells, C, value);
}

void vmesh_mark_vertex_neighbourhood(vmesh_vertex_rec* P, int value) {
  for (vmesh_list_rec* l = P->coinciding; l != nullptr; l = l->next) {
    vmesh_vertex_rec* v = physical(static_cast<vmesh_vertex_rec*>(l->item));
    if (v == physical(P) || !bounds(v)) continue;
    side(v)->neighbourhood_mark = value;
    if (value == 1) vmesh_front_state.entity_mark = 1;
  }
  for (vmesh_list_rec* l = P->bounded_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (bounds(c) && mark_of(c) != 1) vmesh_mark_curve_neighbourhood(c, P, value);
  }
}

void vmesh_mark_surface_neighbourhood(vmesh_surface_rec* s, vmesh_curve_rec* restricting, int value) {
  mark_sheet_neighbourhood(s, restricting, value);
}
void vmesh_mark_patch_neighbourhood(vmesh_patch_rec* p, vmesh_curve_rec* restricting, int value) {
  mark_sheet_neighbourhood(p, restricting, value);
}
void vmesh_mark_shell_neighbourhood(vmesh_shell_rec* h, vmesh_curve_rec* restricting, int value) {
  mark_sheet_neighbourhood(h, restricting, value);
}

namespace {

// Items owned by a surface, patch or shell; other kinds mark nothing.
void mark_sheet_owner(int type, void* entity, int value) {
  if (type == VMESH_SURFACE)
    vmesh_mark_surface_neighbourhood(static_cast<vmesh_surface_rec*>(entity), nullptr, value);
  else if (type == VMESH_PATCH)
    vmesh_mark_patch_neighbourhood(static_cast<vmesh_patch_rec*>(entity), nullptr, value);
  else if (type == VMESH_SHELL)
    vmesh_mark_shell_neighbourhood(static_cast<vmesh_shell_rec*>(entity), nullptr, value);
}

}  // namespace

void vmesh_mark_node_owner(vmesh_node_rec* node, int value) {
  if (node == nullptr || node->entity == nullptr) return;
  if (node->type == VMESH_VERTEX)
    vmesh_mark_vertex_neighbourhood(static_cast<vmesh_vertex_rec*>(node->entity), value);
  else if (node->type == VMESH_CURVE)
    vmesh_mark_curve_neighbourhood(static_cast<vmesh_curve_rec*>(node->entity), nullptr, value);
  else
    mark_sheet_owner(node->type, node->entity, value);
}

void vmesh_mark_edge_owner(vmesh_edge_rec* edge, int value) {
  if (edge == nullptr || edge->entity == nullptr) return;
  if (edge->type == VMESH_CURVE)
    vmesh_mark_curve_neighbourhood(static_cast<vmesh_curve_rec*>(edge->entity), nullptr, value);
  else
    mark_sheet_owner(edge->type, edge->entity, value);
}

void vmesh_mark_face_owner(vmesh_face_rec* face, int value) {
  if (face != nullptr && face->entity != nullptr) mark_sheet_owner(face->type, face->entity, value);
}

void vmesh_mark_quad_owner(vmesh_quad_rec* quad, int value) {
  if (quad != nullptr && quad->entity != nullptr) mark_sheet_owner(quad->type, quad->entity, value);
}

namespace {

// Items of the region mark nothing, and inside the region the base face, its edges and
// nodes mostly are such: they are passed over without the owner's look-up or a call.
template <class Item>
bool of_region(const Item* item) {
  return item == nullptr || item->type == VMESH_REGION;
}

}  // namespace

void vmesh_mark_base_face_neighbourhood(vmesh_face_rec* face, vmesh_edge_rec* const edges[3],
                                        vmesh_node_rec* const nodes[3], int value) {
  if (!of_region(face)) vmesh_mark_face_owner(face, value);
  for (int i = 0; i < 3; ++i)
    if (!of_region(edges[i])) vmesh_mark_edge_owner(edges[i], value);
  for (int i = 0; i < 3; ++i)
    if (!of_region(nodes[i])) vmesh_mark_node_owner(nodes[i], value);
}

void vmesh_mark_base_quad_neighbourhood(vmesh_quad_rec* quad, vmesh_edge_rec* const edges[4],
                                        vmesh_node_rec* const nodes[4], int value) {
  vmesh_mark_quad_owner(quad, value);
  for (int i = 0; i < 4; ++i) vmesh_mark_edge_owner(edges[i], value);
  for (int i = 0; i < 4; ++i) vmesh_mark_node_owner(nodes[i], value);
}

int vmesh_get_owner_mark(int type, const void* entity) {
  if (entity == nullptr) return 0;
  switch (type) {
    case VMESH_VERTEX: return mark_of(physical(static_cast<vmesh_vertex_rec*>(const_cast<void*>(entity))));
    case VMESH_CURVE:
    case VMESH_SURFACE:
    case VMESH_PATCH:
    case VMESH_SHELL: return mark_of(entity);
    default: return 0;
  }
}

namespace {

bool any_unmarked(const vmesh_list_rec* list, int bounding, bool vertices) {
  for (const vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    void* e = l->item;
    if (vertices) e = physical(static_cast<vmesh_vertex_rec*>(e));
    if (*static_cast<const int32_t*>(e) == 0) continue;  // an empty shell kept with id 0
    if (bounding != 0 && !bounds(e)) continue;
    if (mark_of(e) == 0) return true;
  }
  return false;
}

template <class S>
bool sheet_related_unmarked(const S* s, int bounding) {
  return any_unmarked(s->coincide_surfaces, bounding, false) || any_unmarked(s->coincide_patches, bounding, false) ||
         any_unmarked(s->coincide_shells, bounding, false);
}

}  // namespace

int vmesh_check_owner_related_unmarked(int type, const void* entity, int bounding) {
  if (entity == nullptr) return 0;
  switch (type) {
    case VMESH_VERTEX: return any_unmarked(static_cast<const vmesh_vertex_rec*>(entity)->coinciding, bounding, true);
    case VMESH_CURVE: return any_unmarked(static_cast<const vmesh_curve_rec*>(entity)->coinciding, bounding, false);
    case VMESH_SURFACE: return sheet_related_unmarked(static_cast<const vmesh_surface_rec*>(entity), bounding);
    case VMESH_PATCH: return sheet_related_unmarked(static_cast<const vmesh_patch_rec*>(entity), bounding);
    case VMESH_SHELL: return sheet_related_unmarked(static_cast<const vmesh_shell_rec*>(entity), bounding);
    default: return 0;
  }
}
