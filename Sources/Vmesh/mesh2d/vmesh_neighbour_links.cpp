// Neighbour links of elements of one entity across their shared sides (triangles and
// quads across edges, volume elements across region faces) and the per-item support
// steps of the entity discretizers: edge splits through a mid node, quad diagonals and
// edge relabelling.
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"

namespace {

// Records, for the sides of an element, which element lies beyond, and splits edges and quads on
// behalf of the discretizers. Linking runs in two passes: the slots are first reset to none, then
// a walk over the shared edges or region faces writes each neighbour into the matching slot. The
// splits check their elements and create the mid node before they change connectivity, then
// combine the local operations on faces and quads. Throughout, id 0 means a deleted record to be
// skipped, while negative ids count as live.
vmesh_elem_link_rec* new_slot() {
  auto* s = static_cast<vmesh_elem_link_rec*>(vmesh_get_pool_item(vmesh_mesh.face_link_pool));
  s->type = VMESH_ELEM_NONE;
  s->elem = nullptr;
  return s;
}

void set_slot(vmesh_elem_link_rec*& slot, int type, void* elem) {
  if (slot == nullptr) slot = new_slot();
  // A null element forces the type to none, so a slot cannot name a kind without an element.
  slot->type = elem != nullptr ? type : VMESH_ELEM_NONE;
  slot->elem = elem;
}

struct elem_ref {
  int type = VMESH_ELEM_NONE;
  void* elem = nullptr;
};

bool holds(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* x) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == x) return true;
  return false;
}

// The slot of the element's side between a and b.
vmesh_elem_link_rec** side_slot(const elem_ref& e, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  if (e.type == VMESH_ELEM_FACE) {
    auto* f = static_cast<vmesh_face_rec*>(e.elem);
    // Side k of a triangle lies opposite node k, so the node that is not on the edge gives the
    // slot.
    for (int k = 0; k < 3; ++k)
      if (f->node[k] != a && f->node[k] != b) return &vmesh_get_face_sides(f)[k];
  } else {
    auto* q = static_cast<vmesh_quad_rec*>(e.elem);
    // Side k of a quad joins node k to the next one, and the edge may run either way.
    for (int k = 0; k < 4; ++k) {
      const vmesh_node_rec *p = q->node[k], *s = q->node[(k + 1) % 4];
      if ((p == a && s == b) || (p == b && s == a)) return &q->side[k];
    }
  }
  return nullptr;
}

void link_side(const elem_ref& e, const elem_ref& other, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  // An empty e is skipped, but an empty other is written as none. A boundary edge thus clears the
  // slot of its single element.
  if (e.elem == nullptr) return;
  if (vmesh_elem_link_rec** slot = side_slot(e, a, b)) set_slot(*slot, other.type, other.elem);
}

template <class Range>
void collect(Range list, int type, elem_ref* found, int* n) {
  for (auto* elem : list) {
    // The count carries over between calls, so triangles and quads together fill at most two
    // places.
    if (*n >= 2) break;
    if (elem->id != 0) found[(*n)++] = {type, elem};
  }
}

// The local side of a volume element that coincides with the region face of n nodes.
vmesh_elem_link_rec** volume_side(const vmesh_elem_slot& link, vmesh_node_rec* const* face, int n) {
  auto on_face = [&](const vmesh_node_rec* x) { return holds(face, n, x); };
  switch (link.type()) {
    case VMESH_ELEM_TETRA: {
      auto* t = static_cast<vmesh_tetra_rec*>(link.elem());
      for (int k = 0; k < 4; ++k)
        if (!on_face(t->node[k])) return &vmesh_get_tetra_extra(t)->side[k];
      break;
    }
    case VMESH_ELEM_PYRAM: {
      auto* p = static_cast<vmesh_pyram_rec*>(link.elem());
      // The base is the only side with four nodes and takes slot 0. For the triangles, k = 0 tests
      // nodes 3 and 0 and gives slot 4, while k = 1 tests nodes 0 and 1 and gives slot 1.
      if (n == 4) return &p->side[0];
      for (int k = 0; k < 4; ++k)
        if (on_face(p->node[(k + 3) % 4]) && on_face(p->node[k])) return &p->side[k == 0 ? 4 : k];
      break;
    }
    case VMESH_ELEM_WEDGE: {
      auto* w = static_cast<vmesh_wedge_rec*>(link.elem());
      if (n == 3) return &w->side[holds(w->node, 3, face[0]) ? 0 : 1];
      // The quad sides opposite bottom nodes 0, 1, 2 take slots 2, 3, 4.
      for (int e = 0; e < 3; ++e)
        if (!on_face(w->node[e])) return &w->side[2 + e];
      break;
    }
    case VMESH_ELEM_HEXA: {
      auto* h = static_cast<vmesh_hexa_rec*>(link.elem());
      const vmesh_node_rec* const* x = h->node;
      // The order of these tests matters. The first three settle the sides that touch node 0;
      // after them, node 4 can only mean slot 1, node 3 then means slot 4, and what remains is
      // slot 3.
      if (on_face(x[0]) && on_face(x[2])) return &h->side[0];
      if (on_face(x[0]) && on_face(x[5])) return &h->side[2];
      if (on_face(x[0])) return &h->side[5];
      if (on_face(x[4])) return &h->side[1];
      if (on_face(x[3])) return &h->side[4];
      return &h->side[3];
    }
    default: break;
  }
  // Reached when no side of the element matches the face, or when its type is not a volume
  // element.
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_neighbour_face_elems", nullptr);
}

void link_across_face(const vmesh_elem_slot* sides, vmesh_node_rec* const* nodes, int n) {
  for (int s = 0; s < 2; ++s) {
    const vmesh_elem_slot& mine = sides[s];
    // A region face on the boundary has an element on one side only. The empty side is skipped
    // here, and the other one gets none as its neighbour.
    if (mine.elem() == nullptr) continue;
    if (mine.type() == VMESH_ELEM_NONE) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_neighbour_face_elems", nullptr);
    const vmesh_elem_slot& other = sides[1 - s];
    vmesh_elem_link_rec** slot = volume_side(mine, nodes, n);
    if (other.elem() != nullptr)
      set_slot(*slot, other.type(), other.elem());
    else
      set_slot(*slot, VMESH_ELEM_NONE, nullptr);
  }
}

template <class F>
void for_each_pointer(vmesh_pool_rec* listing, F f) {
  if (listing == nullptr) return;
  // Listings count from 1, and a missing listing is treated as empty.
  for (int i = 1; i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

void link_listings(vmesh_pool_rec* faces, vmesh_pool_rec* quads, vmesh_pool_rec* edges) {
  // Every side starts unlinked, so sides on the entity's boundary read (0, none).
  for_each_pointer(faces, [](void* p) {
    auto* f = static_cast<vmesh_face_rec*>(p);
    if (f->id == 0) return;
    vmesh_elem_link_rec** sides = vmesh_get_face_sides(f);
    for (int k = 0; k < 3; ++k) set_slot(sides[k], VMESH_ELEM_NONE, nullptr);
  });
  for_each_pointer(quads, [](void* p) {
    auto* q = static_cast<vmesh_quad_rec*>(p);
    if (q->id != 0)
      for (auto*& s : q->side) set_slot(s, VMESH_ELEM_NONE, nullptr);
  });
  // The edges come last, since the resets above would wipe links that were already written.
  for_each_pointer(edges, [](void* e) {
    if (static_cast<vmesh_edge_rec*>(e)->id != 0) vmesh_neighbour_edge_elems(e);
  });
}

// The edge's two triangles, or its triangle and quad, ahead of a split.
vmesh_face_rec* face_of(vmesh_edge_rec* e, const vmesh_face_rec* not_this) {
  for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
    // With a null not_this, this is the first live triangle on the edge; passing that one in then
    // yields the second.
    if (f != not_this && f->id != 0) return f;
  }
  return nullptr;
}

vmesh_quad_rec* quad_of(vmesh_edge_rec* e) {
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
    if (static_cast<vmesh_quad_rec*>(l->item)->id != 0) return static_cast<vmesh_quad_rec*>(l->item);
  return nullptr;
}

vmesh_node_rec* apex_of(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  for (vmesh_node_rec* n : f->node)
    if (n != e->node[0] && n != e->node[1]) return n;
  return nullptr;
}

// The triangle A on the edge and the triangle B made on its other side with the mid
// node as apex swap the edge, which then joins A's apex to the mid node.
void swap_onto_midnode(vmesh_face_rec* A, vmesh_edge_rec* e) {
  // The sliver is looked up through the edge because the preceding split may have put a different
  // face record there.
  vmesh_face_rec* B = face_of(e, A);
  vmesh_node_rec *x = e->node[0], *y = e->node[1];
  // The apexes are read while e still joins x and y, before the swap moves its ends.
  vmesh_swap_face_edge(A, B, e, apex_of(A, e), x, y, apex_of(B, e));
}

}  // namespace

void vmesh_neighbour_edge_elems(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  if (e == nullptr || e->id == 0) return;
  elem_ref found[2];
  int n = 0;
  // Triangles are collected before quads, so on an edge between the two kinds found[0] is the
  // triangle. The two calls below then link both directions.
  collect(vmesh_edge_faces(e), VMESH_ELEM_FACE, found, &n);
  collect(vmesh_edge_quad_records(e), VMESH_ELEM_QUAD, found, &n);
  link_side(found[0], found[1], e->node[0], e->node[1]);
  link_side(found[1], found[0], e->node[0], e->node[1]);
}

void vmesh_neighbour_face_elems(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f != nullptr && f->id != 0) link_across_face(f->elem, f->node, 3);
}

void vmesh_neighbour_quad_elems(void* item) {
  auto* q = static_cast<vmesh_quad_rec*>(item);
  if (q != nullptr && q->id != 0) link_across_face(q->elem, q->node, 4);
}

void vmesh_link_surface_neighbours(vmesh_surface_rec* s) {
  if (s->id <= 0 || s->is_virtual == 1 || s->hole == 1 || s->output_elems != 1) return;
  link_listings(s->face_listing, s->quad_listing, s->edge_listing);
}

void vmesh_link_patch_neighbours(vmesh_patch_rec* p) {
  if (p->id <= 0 || p->is_virtual == 1 || p->hole == 1 || p->output_elems != 1) return;
  link_listings(p->face_listing, p->quad_listing, p->edge_listing);
}

void vmesh_link_shell_neighbours(vmesh_shell_rec* h) {
  if (h->id <= 0 || h->is_virtual == 1 || h->hole == 1 || h->output_elems != 1) return;
  link_listings(h->face_listing, h->quad_listing, h->edge_listing);
}

namespace {

int listed(const vmesh_pool_rec* p) { return p != nullptr ? p->count : 0; }

// The side slots of an element; a tetrahedron's are made with its extra record.
template <class E>
auto& side_slots(E* e) {
  return e->side;
}
auto& side_slots(vmesh_tetra_rec* t) { return vmesh_get_tetra_extra(t)->side; }

template <class E>
void unlink_sides(vmesh_pool_rec* listing) {
  for_each_pointer(listing, [](void* p) {
    auto* e = static_cast<E*>(p);
    if (e->id != 0)
      for (auto*& side : side_slots(e)) set_slot(side, VMESH_ELEM_NONE, nullptr);
  });
}

// Every side of the region's tetrahedra (and pyramids) starts unlinked, so sides on the
// region's boundary read (0, none); wedges and hexahedra only get their missing slots, as
// the extrusion and the iso grid link them across faces that have no record. False when
// the region is not linked at all.
bool prepare_region_links(vmesh_region_rec* r, bool tetras_only) {
  if (r->id <= 0 || r->is_virtual == 1 || r->hole == 1 || r->output_elems != 1 || r->mapped == 1) return false;
  // A region without face and quad records offers nothing to link across, so its slots are left
  // alone.
  if (listed(r->face_listing()) + listed(r->quad_listing()) == 0) return false;
  unlink_sides<vmesh_tetra_rec>(r->tetra_listing());
  if (tetras_only) return true;
  unlink_sides<vmesh_pyram_rec>(r->pyram_listing());
  // These slots are only completed, not cleared, so links that the wedges and hexahedra already
  // have are kept.
  for_each_pointer(r->wedge_listing(), [](void* w) { vmesh_init_wedge_side_slots(static_cast<vmesh_wedge_rec*>(w)); });
  for_each_pointer(r->hexa_listing(), [](void* h) { vmesh_init_hexa_side_slots(static_cast<vmesh_hexa_rec*>(h)); });
  return true;
}

}  // namespace

void vmesh_link_region_neighbours(vmesh_region_rec* r) {
  if (!prepare_region_links(r, false)) return;
  for_each_pointer(r->face_listing(), vmesh_neighbour_face_elems);
  for_each_pointer(r->quad_listing(), vmesh_neighbour_quad_elems);
}

void vmesh_link_region_tetra_neighbours(vmesh_region_rec* r) {
  // Suits a region whose faces have just tetrahedra beside them, as vmesh_neighbour_tetra_elems
  // casts without looking at the type.
  if (prepare_region_links(r, true)) for_each_pointer(r->face_listing(), vmesh_neighbour_tetra_elems);
}

int vmesh_split_edge_faces(vmesh_edge_rec* e) {
  vmesh_face_rec* A = face_of(e, nullptr);
  vmesh_face_rec* B = A != nullptr ? face_of(e, A) : nullptr;
  // The edge needs two live triangles. Returning 0 here or after the mid node attempt leaves the
  // connectivity untouched.
  if (B == nullptr) return 0;
  vmesh_node_rec* M = vmesh_create_midside_node(e->node[0], e->node[1], 0.0, 0.0, 0);
  if (M == nullptr) return 0;
  // Inserting M into B leaves a flat triangle on e. Swapping e between that one and A then joins
  // A's apex to M, and the two triangles have become four.
  vmesh_insert_face_node(B, M, 1);
  swap_onto_midnode(A, e);
  return 1;
}

int vmesh_split_edge_face_quad(vmesh_edge_rec* e) {
  vmesh_face_rec* A = face_of(e, nullptr);
  vmesh_quad_rec* Q = quad_of(e);
  if (A == nullptr || Q == nullptr) return 0;
  vmesh_node_rec* M = vmesh_create_midside_node(e->node[0], e->node[1], 0.0, 0.0, 0);
  if (M == nullptr) return 0;
  // The quad becomes four triangles around M, one of them on e. The swap with A keeps the number,
  // so a triangle and a quad end as five triangles.
  vmesh_split_quad_to_4faces(Q, M);
  swap_onto_midnode(A, e);
  return 1;
}

namespace {

// The quad's corner after x in its node order.
vmesh_node_rec* after_in_quad(const vmesh_quad_rec* Q, const vmesh_node_rec* x) {
  for (int k = 0; k < 4; ++k)
    if (Q->node[k] == x) return Q->node[(k + 1) % 4];
  return nullptr;
}

}  // namespace

// The mid node goes into the triangle first; the sliver it leaves on the edge and the
// quad then make a fan of three triangles from the mid node.
int vmesh_split_edge_quad_face(vmesh_edge_rec* e) {
  vmesh_quad_rec* Q = quad_of(e);
  vmesh_face_rec* F = face_of(e, nullptr);
  if (Q == nullptr || F == nullptr) return 0;
  vmesh_node_rec* M = vmesh_create_midside_node(e->node[0], e->node[1], 0.0, 0.0, 0);
  if (M == nullptr) return 0;
  vmesh_insert_face_node(F, M, 1);
  // The record F may no longer be the one on e after the insertion, so the triangle with apex M is
  // fetched again. It and Q then give three triangles, five in total with the two others from the
  // insertion.
  vmesh_face_rec* T = face_of(e, nullptr);
  // Q = (b, a, c, d): it runs a -> c along the edge.
  vmesh_node_rec* a = after_in_quad(Q, e->node[0]) == e->node[1] ? e->node[0] : e->node[1];
  // The names follow the node order of Q: c comes after a, then d, then b, as
  // vmesh_split_face_quad_to_3faces expects.
  vmesh_node_rec* c = a == e->node[0] ? e->node[1] : e->node[0];
  vmesh_node_rec* d = after_in_quad(Q, c);
  vmesh_node_rec* b = after_in_quad(Q, d);
  vmesh_split_face_quad_to_3faces(T, Q, e, M, a, c, b, d);
  return 1;
}

void vmesh_apply_quad_diagonal(vmesh_quad_rec* q, int mode, const double point[3]) {
  if (q == nullptr || q->id == 0) return;
  int corner = -1;
  // Mode 1 cuts from corner 0 to corner 2 and mode -1 from corner 1 to corner 3. Mode 2 starts at
  // the corner nearest to point, and it alone reads point. Another mode leaves the quad whole.
  if (mode == 1) corner = 0;
  if (mode == -1) corner = 1;
  if (mode == 2) {
    double best = 0.0;
    for (int k = 0; k < 4; ++k) {
      double d = 0.0;
      for (int j = 0; j < 3; ++j) d += (q->node[k]->point[j] - point[j]) * (q->node[k]->point[j] - point[j]);
      // The strict comparison keeps the lower corner on a tie: squared distances 4, 1, 1, 4 choose
      // corner 1.
      if (corner < 0 || d < best) corner = k, best = d;
    }
  }
  if (corner >= 0) vmesh_split_quad_to_2faces(q, q->node[corner]);
}

void vmesh_relabel_edge(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  if (e == nullptr || e->id == 0) return;
  e->type = vmesh_current.type;
  // The mid node reference is cleared along with the relabelling; the end nodes and the element
  // lists stay.
  vmesh_set_edge_midnode(e, nullptr);
}

void vmesh_neighbour_edge_faces(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  if (e == nullptr || e->id == 0) return;
  elem_ref found[2];
  int n = 0;
  // Quads are not collected here, so a triangle whose neighbour across the edge is a quad gets
  // none in that slot.
  collect(vmesh_edge_faces(e), VMESH_ELEM_FACE, found, &n);
  link_side(found[0], found[1], e->node[0], e->node[1]);
  link_side(found[1], found[0], e->node[0], e->node[1]);
}

void vmesh_neighbour_tetra_elems(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f == nullptr || f->id == 0) return;
  vmesh_tetra_rec* t[2] = {};
  for (int s = 0; s < 2; ++s)
    if (f->elem[s].made()) t[s] = static_cast<vmesh_tetra_rec*>(f->elem[s].elem());
  for (int s = 0; s < 2; ++s) {
    if (t[s] == nullptr) continue;
    // The one node of the tetrahedron that is off the face gives the slot. When the other side is
    // empty, t[1 - s] is null and set_slot stores none.
    for (int k = 0; k < 4; ++k)
      if (!holds(f->node, 3, t[s]->node[k])) set_slot(vmesh_get_tetra_extra(t[s])->side[k], VMESH_ELEM_TETRA, t[1 - s]);
  }
}

namespace {

bool curve_passes_filter(const vmesh_curve_rec* c) {
  if (c->id <= 0 || c->is_virtual == 1 || c->collapsed == 1 || c->slave == 1) return false;
  // A subcurve of a real parent curve is refused; it is reached through the parent's subcurves
  // instead. A virtual parent does not count.
  return c->parent_curve == nullptr || c->parent_curve->curve == nullptr || c->parent_curve->curve->is_virtual == 1;
}

void mark_edges(vmesh_curve_rec* c, int16_t mark) {
  vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  for (int i = 1; i <= edges->count; ++i) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
    // Mark 1 goes on every live edge, while another value only replaces marks that are already
    // set.
    if (e->id != 0 && (mark == 1 || e->mark != 0)) e->mark = mark;
  }
}

void mark_down(vmesh_curve_rec* c) {
  // The descent stops at the first curve that outputs nodes, so the subcurves below it are not
  // marked through this path.
  if (c->output_nodes == 1) {
    mark_edges(c, 1);
    return;
  }
  for (vmesh_list_rec* l = c->subcurves; l != nullptr; l = l->next) {
    auto* sub = static_cast<vmesh_curve_rec*>(l->item);
    if (sub->id > 0 && sub->is_virtual != 1) mark_down(sub);
  }
}

void restore_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr) return;
  // Curves can share a vertex, and restoring it twice does no harm because only negative ids
  // change.
  vmesh_restore_item_id(v);
  if (v->node != nullptr) vmesh_restore_item_id(v->node);
}

}  // namespace

void vmesh_mark_curve_node_edges(vmesh_curve_rec* c) {
  if (curve_passes_filter(c)) mark_down(c);
}

void vmesh_clear_curve_node_edges(vmesh_curve_rec* c) {
  if (curve_passes_filter(c) && c->output_nodes == 1) mark_edges(c, 0);
}

void vmesh_restore_item_id(void* item) {
  // The item is read as a bare 32-bit integer, so the id must be the first member of the record
  // passed in.
  auto* id = static_cast<int32_t*>(item);
  if (*id < 0) *id = -*id;
}

void vmesh_negate_item_id(void* item) {
  auto* id = static_cast<int32_t*>(item);
  // This flips the sign, so a second call undoes the first; id 0 keeps its meaning as deleted.
  if (*id != 0) *id = -*id;
}

void vmesh_restore_curve_ids(vmesh_curve_rec* c) {
  restore_vertex(c->vertex1);
  restore_vertex(c->vertex2);
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) restore_vertex(static_cast<vmesh_vertex_rec*>(l->item));
  for_each_pointer(vmesh_get_curve_node_listing(c), [](void* n) { vmesh_restore_item_id(n); });
  // Unlike the nodes and vertices, the edges are flipped rather than made positive. Running this
  // twice on one curve therefore brings their former signs back.
  if (vmesh_mesh.renumbering_type != 0)
    for_each_pointer(vmesh_get_curve_edge_listing(c), [](void* e) { vmesh_negate_item_id(e); });
}
