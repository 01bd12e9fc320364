// The starting front of a region from the 2D mesh of its boundary and of the entities
// fixed inside it: open-side counts on nodes and edges, isolated fixed items marked, the
// enclosed volume and, for iso-grid regions, the boundary entities and largest size.
#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

// Adds up how many element sides on the nodes and edges of a region's boundary face its volume,
// and separately stamps a caller's value on the entities of that boundary. Counting goes through
// the boundary entities, then the fixed surfaces, patches and shells, and last the fixed curves
// and vertices; the order matters because isolated items are recognised by a count still at zero.
// The element steps share this one record for weight, sign, volume and largest size. Stamping does
// not use the record and can run on its own.
vmesh_region_boundary_state_rec vmesh_region_boundary;

namespace {

vmesh_region_boundary_state_rec& st = vmesh_region_boundary;

double dist2(const double* a, const double* b) {
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return s;
}

// x0 . (x2 x x1) / 6
double triple(const double* x0, const double* x1, const double* x2) {
  // Signed volume of the tetrahedron between the triangle and the origin. The points (1,0,0),
  // (0,1,0), (0,0,1) give -1/6, and swapping two of them gives 1/6. Over a closed boundary the
  // choice of origin cancels out.
  const double c[3] = {x2[1] * x1[2] - x2[2] * x1[1], x2[2] * x1[0] - x2[0] * x1[2], x2[0] * x1[1] - x2[1] * x1[0]};
  return (x0[0] * c[0] + x0[1] * c[1] + x0[2] * c[2]) / 6.0;
}

void negate_owner(const vmesh_node_rec* n) {
  if (n->entity == nullptr) return;
  if (n->type == VMESH_VERTEX) {
    auto* v = static_cast<vmesh_vertex_rec*>(n->entity);
    // A negative id marks the owner as met; testing for a positive one keeps its next node from
    // turning the sign back. The sign is not restored here, so later readers of the id must allow
    // for it.
    if (v->id > 0) v->id = -v->id;
  } else if (n->type == VMESH_CURVE) {
    auto* c = static_cast<vmesh_curve_rec*>(n->entity);
    if (c->id > 0) c->id = -c->id;
  }
}

void raise_edge(vmesh_edge_rec* e) {
  // Adds the weight of one element: two fixed elements that share an edge raise it by 2 + 2 = 4.
  if (e != nullptr) e->open_sides = static_cast<int16_t>(e->open_sides + st.increment);
}

void face_step(vmesh_face_rec* f) {
  if (f == nullptr || f->id == 0) return;
  vmesh_node_rec* const* n = f->node;
  for (int k = 0; k < 3; ++k) {
    n[k]->front_count += st.increment;
    raise_edge(vmesh_get_face_edge(f, n[k], n[(k + 1) % 3]));
  }
  const double *x0 = n[0]->point, *x1 = n[1]->point, *x2 = n[2]->point;
  // Volume is added at weight 1 only. A fixed face has the region on both sides and encloses
  // nothing.
  if (st.increment == 1) st.volume += st.sign * triple(x0, x1, x2);
  if (st.iso == 1) {
    for (int k = 0; k < 3; ++k) negate_owner(n[k]);
    // A squared length, averaged over the sides: sides of 3, 4 and 5 give (9 + 16 + 25) / 3 =
    // 16.67.
    st.largest = std::max(st.largest, (dist2(x0, x1) + dist2(x0, x2) + dist2(x1, x2)) / 3.0);
  }
}

void quad_step(vmesh_quad_rec* q) {
  if (q == nullptr || q->id == 0) return;
  vmesh_node_rec* const* n = q->node;
  for (int k = 0; k < 4; ++k) {
    n[k]->front_count += st.increment;
    raise_edge(vmesh_get_quad_edge(q, n[k], n[(k + 1) % 4]));
  }
  const double *x0 = n[0]->point, *x1 = n[1]->point, *x2 = n[2]->point, *x3 = n[3]->point;
  // The four terms are the two ways of cutting the quad along a diagonal, and half their sum is
  // the mean. For a warped quad the volume thus does not depend on which node comes first.
  if (st.increment == 1)
    st.volume += st.sign * 0.5 *
                 (triple(x0, x1, x2) + triple(x0, x2, x3) + triple(x0, x1, x3) + triple(x1, x2, x3));
  if (st.iso == 1) {
    for (int k = 0; k < 4; ++k) negate_owner(n[k]);
    st.largest = std::max(st.largest, (dist2(x0, x1) + dist2(x1, x2) + dist2(x2, x3) + dist2(x3, x0)) / 4.0);
  }
}

void node_step(vmesh_node_rec* n) {
  if (n == nullptr || n->id == 0) return;
  // A node that already belongs to the front keeps its count, and a second visit changes nothing.
  if (n->front_count == 0) n->front_count = VMESH_ISOLATED_NODE;
  if (st.iso == 1 && n->type == VMESH_VERTEX) negate_owner(n);
}

void edge_step(vmesh_edge_rec* e, vmesh_curve_rec* curve) {
  if (e == nullptr || e->id == 0) return;
  if (e->open_sides == 0) e->open_sides = static_cast<int16_t>(VMESH_ISOLATED_NODE);
  if (st.iso == 1) {
    // The curve is marked through its edges here, since node_step marks vertices only.
    if (curve->id > 0) curve->id = -curve->id;
    st.largest = std::max(st.largest, dist2(e->node[0]->point, e->node[1]->point));
  }
}

template <class F>
void for_each_pointer(vmesh_pool_rec* listing, F f) {
  if (listing == nullptr) return;
  // Listings count from 1. Entries may be null or have id 0, which the steps test for themselves.
  for (int i = 1; i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

void mesh_steps(vmesh_pool_rec* faces, vmesh_pool_rec* quads) {
  for_each_pointer(faces, [](void* f) { face_step(static_cast<vmesh_face_rec*>(f)); });
  for_each_pointer(quads, [](void* q) { quad_step(static_cast<vmesh_quad_rec*>(q)); });
}

void set_sign(const void* entity, const vmesh_region_rec* region) {
  // The two regions beside an entity add its elements with opposite signs, so its orientation has
  // to be judged per region.
  st.sign = vmesh_get_mesh_entity(entity)->first_region == region ? 1 : -1;
}

void vertex_node_step(vmesh_vertex_rec* v) {
  if (v != nullptr) node_step(v->node);
}

void fixed_curve_steps(vmesh_curve_rec* c) {
  for_each_pointer(vmesh_get_curve_node_listing(c), [](void* n) { node_step(static_cast<vmesh_node_rec*>(n)); });
  for_each_pointer(vmesh_get_curve_edge_listing(c), [c](void* e) { edge_step(static_cast<vmesh_edge_rec*>(e), c); });
  // The end vertices and the fixed vertices are stepped through their own nodes; one that is
  // reached twice does no harm.
  vertex_node_step(c->vertex1);
  vertex_node_step(c->vertex2);
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) vertex_node_step(static_cast<vmesh_vertex_rec*>(l->item));
}

}  // namespace

void vmesh_prepare_region_boundary(vmesh_region_rec* r) {
  // The assignment goes through the reference and clears the results of the previous region. The
  // counts on nodes and edges are not cleared here and must be zero on entry.
  st = vmesh_region_boundary_state_rec{};
  st.iso = r->iso == 1 ? 1 : 0;
  for (vmesh_list_rec* l = r->boundary_surfaces; l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_surface_rec*>(l->item);
    // The sign has to be set before the entity's elements are stepped, because they read it for
    // the volume.
    set_sign(s, r);
    mesh_steps(s->face_listing, s->quad_listing);
  }
  for (vmesh_list_rec* l = r->boundary_patches; l != nullptr; l = l->next) {
    auto* p = static_cast<vmesh_patch_rec*>(l->item);
    set_sign(p, r);
    mesh_steps(p->face_listing, p->quad_listing);
  }
  for (vmesh_list_rec* l = r->boundary_shells; l != nullptr; l = l->next) {
    auto* h = static_cast<vmesh_shell_rec*>(l->item);
    set_sign(h, r);
    mesh_steps(h->face_listing, h->quad_listing);
  }
  // A fixed element faces the region with both sides, hence the weight of 2. No volume is added
  // from here on, so the sign left by the last boundary entity has no effect.
  st.increment = 2;
  for (vmesh_list_rec* l = r->fixed_surfaces; l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_surface_rec*>(l->item);
    if (s->is_virtual != 1) mesh_steps(s->face_listing, s->quad_listing);
  }
  for (vmesh_list_rec* l = r->fixed_patches; l != nullptr; l = l->next) {
    auto* p = static_cast<vmesh_patch_rec*>(l->item);
    if (p->is_virtual != 1) mesh_steps(p->face_listing, p->quad_listing);
  }
  for (vmesh_list_rec* l = r->fixed_shells; l != nullptr; l = l->next) {
    auto* h = static_cast<vmesh_shell_rec*>(l->item);
    if (h->is_virtual != 1) mesh_steps(h->face_listing, h->quad_listing);
  }
  // Curves and vertices follow all elements: had a node been marked isolated earlier, later
  // weights would be added on top of the mark.
  for (vmesh_list_rec* l = r->fixed_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c->is_virtual != 1) fixed_curve_steps(c);
  }
  for (vmesh_list_rec* l = r->fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual != 1) vertex_node_step(v);
  }
  // Summed in double and narrowed to float once at the end, so rounding does not build up over
  // many elements.
  r->volume = static_cast<float>(st.volume);
}

namespace {

// Overwrites what was there, so an entity shared by several owners keeps the last value given.
void mark(const void* entity, int value) { vmesh_get_mesh_entity(entity)->boundary_mark = value; }

void mark_vertices(vmesh_list_rec* list, int value) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual != 1) mark(v, value);
  }
}

void mark_curves(vmesh_list_rec* list, int value, bool skip_virtual) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    // Curves that bound an entity are marked even when virtual; skipping is asked for with curves
    // fixed inside.
    if (!skip_virtual || c->is_virtual != 1) vmesh_mark_curve_region_boundary(c, value);
  }
}

}  // namespace

void vmesh_mark_curve_region_boundary(vmesh_curve_rec* c, int value) {
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) mark(l->item, value);
  // An exempt curve is still marked itself but does not pass the value to its ends. Otherwise the
  // mark goes to the physical parent of the end vertex.
  if (c->straight_exempt != 1)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v != nullptr) mark(vmesh_get_physical_parent_vertex(v), value);
  mark(c, value);
}

void vmesh_mark_surface_region_boundary(vmesh_surface_rec* s, int value) {
  // The surface is marked before the exemption is tested. An exempt one leaves its curves and
  // vertices alone, though a neighbouring entity may still mark them.
  mark(s, value);
  if (s->smoothness_exempt == 1) return;
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr) vmesh_mark_curve_region_boundary(c, value);
  mark_curves(s->fixed_curves, value, true);
  mark_vertices(s->fixed_vertices, value);
}

void vmesh_mark_patch_region_boundary(vmesh_patch_rec* p, int value) {
  // A patch has no exemption: the value reaches the curves of both boundary lists and the
  // non-virtual items fixed inside.
  mark(p, value);
  mark_curves(p->curves_pos, value, false);
  mark_curves(p->curves_neg, value, false);
  mark_curves(p->fixed_curves, value, true);
  mark_vertices(p->fixed_vertices, value);
}

void vmesh_mark_shell_region_boundary(vmesh_shell_rec* h, int value) {
  mark(h, value);
  mark_curves(h->curves_pos, value, false);
  mark_curves(h->curves_neg, value, false);
  mark_curves(h->fixed_curves, value, true);
  mark_vertices(h->fixed_vertices, value);
}

void vmesh_mark_region_boundary(vmesh_region_rec* r, int value) {
  // Boundary entities are marked even when virtual, fixed ones only when they are not. A curve
  // between two of them is written twice with the same value.
  for (vmesh_list_rec* l = r->boundary_surfaces; l != nullptr; l = l->next)
    vmesh_mark_surface_region_boundary(static_cast<vmesh_surface_rec*>(l->item), value);
  for (vmesh_list_rec* l = r->boundary_patches; l != nullptr; l = l->next)
    vmesh_mark_patch_region_boundary(static_cast<vmesh_patch_rec*>(l->item), value);
  for (vmesh_list_rec* l = r->boundary_shells; l != nullptr; l = l->next)
    vmesh_mark_shell_region_boundary(static_cast<vmesh_shell_rec*>(l->item), value);
  for (vmesh_list_rec* l = r->fixed_surfaces; l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_surface_rec*>(l->item);
    if (s->is_virtual != 1) vmesh_mark_surface_region_boundary(s, value);
  }
  for (vmesh_list_rec* l = r->fixed_patches; l != nullptr; l = l->next) {
    auto* p = static_cast<vmesh_patch_rec*>(l->item);
    if (p->is_virtual != 1) vmesh_mark_patch_region_boundary(p, value);
  }
  for (vmesh_list_rec* l = r->fixed_shells; l != nullptr; l = l->next) {
    auto* h = static_cast<vmesh_shell_rec*>(l->item);
    if (h->is_virtual != 1) vmesh_mark_shell_region_boundary(h, value);
  }
  mark_curves(r->fixed_curves, value, true);
  mark_vertices(r->fixed_vertices, value);
}
