// Interfaces: zero-thickness elements between two identical meshes (an edge between two
// vertex nodes, a quadrilateral between two curve edges, a wedge between two triangles,
// a hexahedron between two quadrilaterals), or for an element-free interface only links
// of the paired nodes in the node graph; and the empty neighbour slots of elements.
#include <map>
#include <memory>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// The map is keyed by the interface's address and owns the mesh records. An entry appears on the
// first vmesh_get_interface_mesh call and lasts until vmesh_destroy_interface_meshes.
std::map<const vmesh_interface_rec*, std::unique_ptr<vmesh_interface_mesh_rec>>& interface_meshes() {
  static std::map<const vmesh_interface_rec*, std::unique_ptr<vmesh_interface_mesh_rec>> meshes;
  return meshes;
}

// The interface being discretized.
struct interface_state {
  vmesh_interface_rec* interface = nullptr;
  vmesh_interface_mesh_rec* mesh = nullptr;
  // degenerated means that at least one node pair coincides, strongly that all pairs of one
  // element do. Together they choose the warning at the end of the discretization.
  bool degenerated = false, strongly = false;
  // Nodes and edges whose ids were negated as "already handled" marks. restore_marks needs these
  // lists to make the ids positive again.
  std::vector<vmesh_node_rec*> marked_nodes;
  std::vector<vmesh_edge_rec*> marked_edges;
  // A side-A edge and the interface element already standing on it, with that element's slot.
  struct edge_element {
    int kind;
    void* elem;
    vmesh_elem_link_rec** slot;
  };
  // An entry lives from the first interface element on a side-A edge until the second one arrives,
  // or until the clean-up drops it.
  std::map<const vmesh_edge_rec*, edge_element> on_edge;
} I;

// Raised when the sides do not separate at all: a vertex interface with one node for both sides,
// or, at degree 1, an element whose node pairs all coincide.
[[noreturn]] void detached_error() {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3961, "vmesh_discretize_interface", "%ld", static_cast<long>(I.interface->id));
}
[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_interface", nullptr); }

vmesh_elem_link_rec* new_slot() {
  auto* s = static_cast<vmesh_elem_link_rec*>(vmesh_get_pool_item(vmesh_mesh.face_link_pool));
  s->type = VMESH_ELEM_NONE, s->elem = nullptr;
  return s;
}

template <class R>
vmesh_elem_link_rec** side_slots(R* r) {
  return r->side;
}
// Overload resolution prefers this non-template version for tetrahedra, whose slots sit in a
// separate extra record instead of the element itself.
vmesh_elem_link_rec** side_slots(vmesh_tetra_rec* t) { return vmesh_get_tetra_extra(t)->side; }

// Only null slots are filled, so a repeated call keeps the links already made. An element with id
// 0 is left alone.
template <class R, int N>
void init_slots(R* r) {
  if (r == nullptr || r->id == 0) return;
  vmesh_elem_link_rec** side = side_slots(r);
  for (int k = 0; k < N; ++k)
    if (side[k] == nullptr) side[k] = new_slot();
}

void set_slot(vmesh_elem_link_rec* slot, int kind, void* elem) { slot->type = kind, slot->elem = elem; }

// The link is entered in both nodes' lists, so the graph stays symmetric. Coinciding nodes are
// skipped, as a node must not become its own neighbour.
void link_nodes(vmesh_node_rec* a, vmesh_node_rec* b) {
  if (a == b) return;
  vmesh_add_item_to_head(&a->diagonals, b);
  vmesh_add_item_to_head(&b->diagonals, a);
}

int degree() { return vmesh_settings.o.degree; }

// The pair of corresponding nodes: the side-A node once, its interface edge or link.
void handle_pair(vmesh_node_rec* a, vmesh_node_rec* b) {
  // A shared node leaves no gap to bridge, so neither an edge nor a link is made and only the
  // degeneration is recorded.
  if (a == b) {
    I.degenerated = true;
    return;
  }
  // Adjacent faces share nodes, so the same pair arrives several times. Node 7 becomes -7 on its
  // first visit, and later visits return here without making a second edge.
  if (a->id <= 0) return;
  a->id = -a->id;
  I.marked_nodes.push_back(a);
  if (I.interface->elem_free == 1) {
    link_nodes(a, b);
    return;
  }
  vmesh_create_edge(a, b, VMESH_INTERFACE, I.interface, I.mesh->edges);
  ++vmesh_discretization.interface_counts[0];
}

// Undoes the negations made by handle_pair and link_side_diagonals. An id that is already positive
// is left unchanged, so it cannot be flipped back to negative.
void restore_marks() {
  for (vmesh_node_rec* n : I.marked_nodes)
    if (n->id < 0) n->id = -n->id;
  for (vmesh_edge_rec* e : I.marked_edges)
    if (e->id < 0) e->id = -e->id;
  I.marked_nodes.clear(), I.marked_edges.clear();
}

// A vertex without a node of its own takes the one of its physical parent. The result is null when
// neither has a node, which callers must test.
vmesh_node_rec* vertex_node(void* v) {
  auto* vertex = static_cast<vmesh_vertex_rec*>(v);
  if (vertex->node != nullptr) return vertex->node;
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(vertex);
  return p != nullptr ? p->node : nullptr;
}

void vertex_interface() {
  vmesh_node_rec* a = vertex_node(I.interface->side1);
  vmesh_node_rec* b = vertex_node(I.interface->side2);
  if (a == nullptr || b == nullptr) unexpected();
  if (a == b) detached_error();
  if (I.interface->elem_free == 1) return link_nodes(a, b);
  // Exactly one edge is made, so the listing is created for one entry.
  I.mesh->edges = vmesh_new_pointer_listing(1);
  vmesh_create_edge(a, b, VMESH_INTERFACE, I.interface, I.mesh->edges);
  ++vmesh_discretization.interface_counts[0];
}

// One step of a curve interface: the quadrilateral between edges ea and eb, the
// vertical edge of the new pair (a1, b1); previous is the quadrilateral of the step before.
vmesh_quad_rec* curve_step(vmesh_edge_rec* ea, vmesh_edge_rec* eb, vmesh_quad_rec* previous, bool first) {
  // Each step handles the end pair (a1, b1), and only the first one also handles the start pair
  // (a0, b0). This relies on consecutive edges: the end nodes of one step are the start nodes of
  // the next.
  vmesh_node_rec *a0 = ea->node[0], *a1 = ea->node[1], *b0 = eb->node[0], *b1 = eb->node[1];
  const bool same0 = a0 == b0, same1 = a1 == b1;
  if (first && same0) I.degenerated = true;
  if (same1) I.degenerated = true;
  // With both pairs shared the quadrilateral collapses onto a single edge. That stops the run at
  // degree 1; at other degrees the step goes on and a warning follows at the end.
  if (same0 && same1) {
    I.strongly = true;
    if (degree() == 1) detached_error();
  }
  const bool free = I.interface->elem_free == 1;
  if (free) {
    if (first && !same0) link_nodes(a0, b0);
    if (!same1) link_nodes(a1, b1);
    // These are the two diagonals of the quadrilateral that is not created. With the links of the
    // pairs themselves, both side-A nodes are coupled to both side-B nodes.
    if (!same0 && !same1) link_nodes(a0, b1), link_nodes(a1, b0);
    return nullptr;
  }
  // The nodes run round the quadrilateral, so the edge a1-b1 lies on side 1 and b0-a0 on side 3.
  // The neighbour links below depend on this order.
  vmesh_quad_rec* q = vmesh_create_quad(a0, a1, b1, b0, VMESH_INTERFACE, I.interface, I.mesh->quads);
  ++vmesh_discretization.interface_counts[1];
  vmesh_add_item_to_head(vmesh_edge_quad_list(ea), q);
  vmesh_add_item_to_head(vmesh_edge_quad_list(eb), q);
  // Only the first step creates its starting vertical edge. Three steps without shared nodes thus
  // give 1 + 3 = 4 vertical edges for 3 quadrilaterals.
  if (first && !same0) {
    vmesh_edge_rec* v0 = vmesh_create_edge(a0, b0, VMESH_INTERFACE, I.interface, I.mesh->edges);
    ++vmesh_discretization.interface_counts[0];
    vmesh_add_item_to_head(vmesh_edge_quad_list(v0), q);
  } else if (!first && !same0) {
    // The previous step created this edge as its end edge, so it is looked up, not created again,
    // and gets its second quadrilateral here.
    if (vmesh_edge_rec* v0 = vmesh_find_edge(a0, b0)) vmesh_add_item_to_head(vmesh_edge_quad_list(v0), q);
  }
  if (!same1) {
    vmesh_edge_rec* v1 = vmesh_create_edge(a1, b1, VMESH_INTERFACE, I.interface, I.mesh->edges);
    ++vmesh_discretization.interface_counts[0];
    vmesh_add_item_to_head(vmesh_edge_quad_list(v1), q);
  }
  if (vmesh_discretization.neighbours == 1) {
    vmesh_init_quad_side_slots(q);
    // Neighbours are linked along the curve only: side 1 of the previous quadrilateral meets side
    // 3 of this one. The first step has no previous element to link.
    if (previous != nullptr) {
      set_slot(previous->side[1], VMESH_ELEM_QUAD, q);
      set_slot(q->side[3], VMESH_ELEM_QUAD, previous);
    }
  }
  return q;
}

void curve_interface() {
  auto* A = static_cast<vmesh_curve_rec*>(I.interface->side1);
  auto* B = static_cast<vmesh_curve_rec*>(I.interface->side2);
  const std::vector<vmesh_edge_rec*> ea = vmesh_get_curve_mesh_edges(A), eb = vmesh_get_curve_mesh_edges(B);
  const int n = static_cast<int>(ea.size());
  if (I.interface->elem_free == 0) {
    // n steps make at most n + 1 vertical edges and n quadrilaterals. An empty curve still asks
    // for a quadrilateral listing of size 1.
    I.mesh->edges = vmesh_new_pointer_listing(n + 1);
    I.mesh->quads = vmesh_new_pointer_listing(n > 0 ? n : 1);
  }
  vmesh_quad_rec* previous = nullptr;
  for (int k = 0; k < n; ++k) {
    // The k-th edges of both curves must exist and be live, since the pairing goes by position
    // alone. A shorter side B or an edge with id 0 stops the run.
    if (k >= static_cast<int>(eb.size()) || ea[k] == nullptr || eb[k] == nullptr || ea[k]->id == 0 || eb[k]->id == 0)
      unexpected();
    // An element-free step returns null, so previous stays null throughout and no neighbours are
    // linked.
    previous = curve_step(ea[k], eb[k], previous, k == 0);
  }
}

// Sheets: the meshes of both sides in listing order.
struct sheet_mesh {
  vmesh_pool_rec* faces = nullptr;
  vmesh_pool_rec* quads = nullptr;
};
// Every kind other than surface and patch is read as a shell, so the caller must have sorted out
// vertices and curves before.
sheet_mesh sheet_of(int kind, void* e) {
  switch (kind) {
    case VMESH_SURFACE: {
      auto* s = static_cast<vmesh_surface_rec*>(e);
      return {s->face_listing, s->quad_listing};
    }
    case VMESH_PATCH: {
      auto* p = static_cast<vmesh_patch_rec*>(e);
      return {p->face_listing, p->quad_listing};
    }
    default: {
      auto* h = static_cast<vmesh_shell_rec*>(e);
      return {h->face_listing, h->quad_listing};
    }
  }
}

int listed(const vmesh_pool_rec* p) { return p != nullptr ? p->count : 0; }

// Pairs the k-th live element of one listing with the k-th live element of the other; positions
// start at 1. Null entries and ids of 0 are passed over on each side separately: with A = {f1,
// deleted, f3} and B = {g1, g2}, the pairs are f1-g1 and f3-g2.
template <class R>
void walk_pairs(vmesh_pool_rec* a, vmesh_pool_rec* b, void (*create)(R*, R*, int)) {
  int i = 1, j = 1;
  while (i <= listed(a) && j <= listed(b)) {
    auto* ra = static_cast<R*>(vmesh_get_pool_pointer_at(a, i));
    auto* rb = static_cast<R*>(vmesh_get_pool_pointer_at(b, j));
    if (ra == nullptr || ra->id == 0) {
      ++i;
      continue;
    }
    if (rb == nullptr || rb->id == 0) {
      ++j;
      continue;
    }
    create(ra, rb, I.interface->elem_free);
    ++i, ++j;
  }
}

void sheet_interface() {
  const sheet_mesh A = sheet_of(I.interface->side_kind, I.interface->side1);
  const sheet_mesh B = sheet_of(I.interface->side_kind, I.interface->side2);
  const int nf = listed(A.faces), nq = listed(A.quads);
  const bool free = I.interface->elem_free == 1;
  if (!free) {
    const int L = vmesh_settings.o.listing_size > 0 ? vmesh_settings.o.listing_size : 1000;
    // The edge count is not known beforehand, so the size follows from the listing setting with a
    // floor of 10: a setting of 1000 gives 10, one of 5000 gives 50.
    I.mesh->edges = vmesh_new_pointer_listing(L / 100 > 10 ? L / 100 : 10);
    if (nf > 0) I.mesh->wedges = vmesh_new_pointer_listing(nf);
    if (nq > 0) I.mesh->hexas = vmesh_new_pointer_listing(nq);
  }
  // The map is emptied before the two walks but not between them. A wedge left waiting on an edge
  // can thus be linked with a hexahedron made by the second walk.
  I.on_edge.clear();
  walk_pairs<vmesh_face_rec>(A.faces, B.faces, vmesh_create_interface_wedge);
  walk_pairs<vmesh_quad_rec>(A.quads, B.quads, vmesh_create_interface_hexa);
}

// ---- clean-up of the sides ----

void restore_id(int32_t* id) {
  if (*id < 0) *id = -*id;
}

template <class R>
void restore_listed(vmesh_pool_rec* listing) {
  if (listing == nullptr) return;
  for (int k = 1; k <= listing->count; ++k)
    if (auto* r = static_cast<R*>(vmesh_get_pool_pointer_at(listing, k))) restore_id(&r->id);
}

void restore_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr) return;
  restore_id(&v->id);
  if (vmesh_node_rec* n = vertex_node(v)) restore_id(&n->id);
}

// Covers the curve, its end and fixed vertices with their nodes, and its own mesh nodes and edges.
// Virtual curves are skipped along with everything on them.
void restore_curve(vmesh_curve_rec* c) {
  if (c == nullptr || c->is_virtual == 1) return;
  restore_id(&c->id);
  restore_vertex(c->vertex1);
  restore_vertex(c->vertex2);
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) restore_vertex(static_cast<vmesh_vertex_rec*>(l->item));
  for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c)) restore_id(&n->id);
  for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) restore_id(&e->id);
}

template <class F>
void for_each_listed(vmesh_list_rec* list, F f) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item != nullptr) f(l->item);
}

// The boundary and fixed curves and the vertices of a side entity.
template <class F, class G>
void for_each_side_item(int kind, void* e, F on_curve, G on_vertex) {
  auto curve = [&](void* c) { on_curve(static_cast<vmesh_curve_rec*>(c)); };
  auto vertex = [&](void* v) { on_vertex(static_cast<vmesh_vertex_rec*>(v)); };
  if (kind == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(e);
    // The four curve and vertex entries are passed on without a null test, so both callbacks must
    // accept null.
    for (int k = 0; k < 4; ++k) on_curve(s->curve[k]), on_vertex(s->vertex[k]);
    for_each_listed(s->fixed_curves, curve);
    for_each_listed(s->fixed_vertices, vertex);
    return;
  }
  // A generic lambda serves patches and shells alike, because the members used here have the same
  // names in both records.
  auto sheet = [&](auto* h) {
    for_each_listed(h->curves_pos, curve);
    for_each_listed(h->curves_neg, curve);
    for_each_listed(h->fixed_curves, curve);
    for_each_listed(h->vertices, vertex);
    for_each_listed(h->fixed_vertices, vertex);
  };
  if (kind == VMESH_PATCH) sheet(static_cast<vmesh_patch_rec*>(e));
  else sheet(static_cast<vmesh_shell_rec*>(e));
}

template <class E>
void restore_sheet(E* e) {
  restore_listed<vmesh_node_rec>(e->node_listing);
  restore_listed<vmesh_edge_rec>(e->edge_listing);
  restore_listed<vmesh_face_rec>(e->face_listing);
  restore_listed<vmesh_quad_rec>(e->quad_listing);
}

void restore_side(int kind, void* e) {
  if (e == nullptr) return;
  for_each_side_item(kind, e, restore_curve, restore_vertex);
  switch (kind) {
    case VMESH_SURFACE: return restore_sheet(static_cast<vmesh_surface_rec*>(e));
    case VMESH_PATCH: return restore_sheet(static_cast<vmesh_patch_rec*>(e));
    default: return restore_sheet(static_cast<vmesh_shell_rec*>(e));
  }
}

// An interface element still waiting on a side-curve edge has no neighbour across it.
void release_curve_edges(vmesh_curve_rec* c) {
  if (c == nullptr || c->is_virtual == 1) return;
  for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) {
    auto waiting = I.on_edge.find(e);
    if (waiting == I.on_edge.end()) continue;
    // The slot is emptied through the stored address before the entry goes, because the map is the
    // only place here that remembers which slot was waiting.
    set_slot(*waiting->second.slot, VMESH_ELEM_NONE, nullptr);
    I.on_edge.erase(waiting);
  }
}

// Links across the entity's own edges only: the links its elements already hold across
// its boundary (a hidden curve's) stay.
template <class E>
void link_sheet_neighbours(E* e) {
  // An entity gets no links if its id is not positive, if it is virtual or a hole, if it does not
  // output elements, or if it has no edge listing.
  if (e->id <= 0 || e->is_virtual == 1 || e->hole == 1 || e->output_elems != 1 || e->edge_listing == nullptr) return;
  for (int k = 1; k <= e->edge_listing->count; ++k) vmesh_neighbour_edge_elems(vmesh_get_pool_pointer_at(e->edge_listing, k));
}

void link_side_neighbours(int kind, void* e) {
  switch (kind) {
    case VMESH_SURFACE: return link_sheet_neighbours(static_cast<vmesh_surface_rec*>(e));
    case VMESH_PATCH: return link_sheet_neighbours(static_cast<vmesh_patch_rec*>(e));
    default: return link_sheet_neighbours(static_cast<vmesh_shell_rec*>(e));
  }
}

// After a sheet interface: the ids of both sides positive again, no element left waiting
// on a side-curve edge, and side A's neighbour links made over its final mesh.
void clean_up_sheet_sides(vmesh_interface_rec* i) {
  // Ids are restored first, so that the later linking meets positive ids on the side's elements,
  // edges and nodes.
  vmesh_restore_interface_side_ids(i);
  vmesh_release_interface_side_edges(i);
  // Entries on edges that belong to no side curve may still be left. They are dropped so that none
  // outlives this interface.
  I.on_edge.clear();
  if (i->elem_free == 0 && vmesh_discretization.neighbours == 1) link_side_neighbours(i->side_kind, i->side1);
}

// The element on the side-A edge (a, b) and its lateral slot: the first interface element
// there waits on the edge, the second is linked with it both ways.
void link_lateral(vmesh_node_rec* a, vmesh_node_rec* b, int kind, void* elem, vmesh_elem_link_rec** slot) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  if (e == nullptr) return;
  auto found = I.on_edge.find(e);
  if (found == I.on_edge.end()) {
    I.on_edge[e] = {kind, elem, slot};
    return;
  }
  const interface_state::edge_element other = found->second;
  if (other.kind != VMESH_ELEM_WEDGE && other.kind != VMESH_ELEM_HEXA) unexpected();
  set_slot(*slot, other.kind, other.elem);
  set_slot(*other.slot, kind, elem);
  // The pair is complete, so the entry goes; a further element on the same edge would start
  // waiting anew.
  I.on_edge.erase(found);
}

// Diagonals of the side faces for the renumbering graph, once per side-A edge.
void link_side_diagonals(vmesh_node_rec* const a[], vmesh_node_rec* const b[], int n) {
  for (int k = 0; k < n; ++k) {
    // The last corner wraps round to the first: for n = 4, k = 3 gives l = 0.
    const int l = (k + 1) % n;
    // If one pair coincides, the side face is a triangle, and both would-be diagonals are then
    // edges of side A and side B themselves.
    if (a[k] == b[k] || a[l] == b[l]) continue;
    vmesh_edge_rec* e = vmesh_find_edge(a[k], a[l]);
    if (e == nullptr || e->id <= 0) continue;
    // The negative id tells the element across this edge that the diagonals are already linked;
    // without it they would be entered twice.
    e->id = -e->id;
    I.marked_edges.push_back(e);
    link_nodes(a[k], b[l]);
    link_nodes(a[l], b[k]);
  }
}

// Coinciding pairs are counted apart from handle_pair, which ignores nodes already visited. The
// count therefore stays right for elements whose nodes were all met before.
template <int N>
bool pair_nodes(vmesh_node_rec* const a[], vmesh_node_rec* const b[]) {
  int same = 0;
  for (int k = 0; k < N; ++k) {
    if (a[k] == b[k]) ++same;
    handle_pair(a[k], b[k]);
  }
  if (same == N) {
    I.strongly = true;
    if (degree() == 1) detached_error();
  }
  return same == N;
}

}  // namespace

// The record is created on first use, so the result is never null. The map keeps ownership, and
// the pointer is valid until vmesh_destroy_interface_meshes runs.
vmesh_interface_mesh_rec* vmesh_get_interface_mesh(const vmesh_interface_rec* interface) {
  auto& slot = interface_meshes()[interface];
  if (!slot) slot = std::make_unique<vmesh_interface_mesh_rec>();
  return slot.get();
}

// The pools are destroyed before the map is cleared, since the records hold the pointers needed to
// reach them.
void vmesh_destroy_interface_meshes() {
  for (auto& [interface, m] : interface_meshes())
    for (vmesh_pool_rec* p : {m->edges, m->quads, m->wedges, m->hexas}) vmesh_destroy_pool(p);
  interface_meshes().clear();
}

// Vertex and curve interfaces return at once, as their discretization here negates no ids.
void vmesh_restore_interface_side_ids(vmesh_interface_rec* interface) {
  const int kind = interface->side_kind;
  if (kind != VMESH_SURFACE && kind != VMESH_PATCH && kind != VMESH_SHELL) return;
  restore_side(kind, interface->side1);
  restore_side(kind, interface->side2);
}

// Works on the elements waiting in the current interface state, so it has to run before that map
// is cleared. Vertices get an empty callback because only edges can have an element waiting.
void vmesh_release_interface_side_edges(vmesh_interface_rec* interface) {
  const int kind = interface->side_kind;
  if (kind != VMESH_SURFACE && kind != VMESH_PATCH && kind != VMESH_SHELL) return;
  for (void* side : {interface->side1, interface->side2})
    if (side != nullptr) for_each_side_item(kind, side, release_curve_edges, [](vmesh_vertex_rec*) {});
}

// The second template argument is the number of sides: 4 for quadrilaterals and tetrahedra, 5 for
// pyramids and wedges, 6 for hexahedra.
void vmesh_init_quad_side_slots(vmesh_quad_rec* quad) { init_slots<vmesh_quad_rec, 4>(quad); }
void vmesh_init_tetra_side_slots(vmesh_tetra_rec* tetra) { init_slots<vmesh_tetra_rec, 4>(tetra); }
void vmesh_init_pyram_side_slots(vmesh_pyram_rec* pyram) { init_slots<vmesh_pyram_rec, 5>(pyram); }
void vmesh_init_wedge_side_slots(vmesh_wedge_rec* wedge) { init_slots<vmesh_wedge_rec, 5>(wedge); }
void vmesh_init_hexa_side_slots(vmesh_hexa_rec* hexa) { init_slots<vmesh_hexa_rec, 6>(hexa); }

// Works only while an interface is being discretized, because the interface and the wedge listing
// come from the shared state and not from the arguments.
void vmesh_create_interface_wedge(vmesh_face_rec* fa, vmesh_face_rec* fb, int elem_free) {
  vmesh_node_rec* const* a = fa->node;
  vmesh_node_rec* const* b = fb->node;
  pair_nodes<3>(a, b);
  if (elem_free == 0) {
    // Side A gives nodes 0 to 2 and side B nodes 3 to 5, so node k + 3 is the partner of node k.
    vmesh_node_rec* const n[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
    vmesh_wedge_rec* w = vmesh_create_wedge(n, VMESH_INTERFACE, I.interface, I.mesh->wedges);
    ++vmesh_discretization.interface_counts[2];
    if (vmesh_discretization.neighbours == 1) {
      vmesh_init_wedge_side_slots(w);
      // Lateral slots start at 2. The edge a[k]-a[k+1] belongs to slot 2 + k, so k = 2 takes the
      // edge a[2]-a[0] and slot 4, the last of the five.
      for (int k = 0; k < 3; ++k) link_lateral(a[k], a[(k + 1) % 3], VMESH_ELEM_WEDGE, w, &w->side[2 + k]);
    }
  }
  // With or without the element, the diagonals of its side faces couple the renumbering.
  if (vmesh_mesh.renumbering_type != 0) link_side_diagonals(a, b, 3);
}

void vmesh_create_interface_hexa(vmesh_quad_rec* qa, vmesh_quad_rec* qb, int elem_free) {
  vmesh_node_rec* const* a = qa->node;
  vmesh_node_rec* const* b = qb->node;
  pair_nodes<4>(a, b);
  // The pairs are a0-b2, a1-b3, a2-b0 and a3-b1, each left out when either corner is shared. With
  // the pair links and the side diagonals below, every side-A node reaches all four side-B nodes
  // if no corner is shared.
  if (elem_free == 1) {
    // The space diagonals a hexahedron would hold.
    for (int k = 0; k < 4; ++k)
      if (a[k] != b[k] && a[(k + 2) % 4] != b[(k + 2) % 4]) link_nodes(a[k], b[(k + 2) % 4]);
  } else {
    vmesh_node_rec* const n[8] = {a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]};
    vmesh_hexa_rec* h = vmesh_create_hexa(n, VMESH_INTERFACE, I.interface, I.mesh->hexas);
    ++vmesh_discretization.interface_counts[3];
    if (vmesh_discretization.neighbours == 1) {
      vmesh_init_hexa_side_slots(h);
      // As for wedges, the lateral slots begin at 2; four edges fill slots 2 to 5.
      for (int k = 0; k < 4; ++k) link_lateral(a[k], a[(k + 1) % 4], VMESH_ELEM_HEXA, h, &h->side[2 + k]);
    }
  }
  if (vmesh_mesh.renumbering_type != 0) link_side_diagonals(a, b, 4);
}

void vmesh_discretize_interface(vmesh_interface_rec* i) {
  if (i->id == 0 || !vmesh_outputs_nodes(i) || i->is_virtual != 0 || i->discretized != 0) return;
  // An element-free interface yields nothing but links for the renumbering graph, so without
  // renumbering there is nothing to do.
  if (i->elem_free == 1 && vmesh_settings.o.renumbering == 0) return;
  if (i->mode_value != 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3865, "vmesh_discretize_interface", nullptr);
  // The whole state is replaced, so no marks, flags or waiting elements carry over from the
  // interface before.
  I = interface_state{};
  I.interface = i;
  I.mesh = vmesh_get_interface_mesh(i);
  vmesh_discretization_rec& d = vmesh_discretization;
  const int32_t groups[2] = {i->elem_group1, i->elem_group2};
  vmesh_set_output_facts(i, i->property, groups, 2, i->elem_property, i->node_property);
  // The edge counter runs over all interfaces. Its earlier value is kept so that a vertex
  // interface can add only its own edge to the totals.
  const int edges_before = d.interface_counts[0];
  switch (i->side_kind) {
    case VMESH_VERTEX: vertex_interface(); break;
    case VMESH_CURVE: curve_interface(); break;
    case VMESH_SURFACE:
    case VMESH_PATCH:
    case VMESH_SHELL: sheet_interface(); break;
    default: unexpected();
  }
  restore_marks();
  if (i->side_kind != VMESH_VERTEX && i->side_kind != VMESH_CURVE) clean_up_sheet_sides(i);
  i->discretized = 1;
  d.pass = 1;
  // Only the main elements of each kind enter the totals: edges for vertices, quadrilaterals for
  // curves, wedges and hexahedra for sheets. The vertical edges of curve and sheet interfaces are
  // left out.
  if (i->output_elems == 1) {
    switch (i->side_kind) {
      case VMESH_VERTEX: d.counts[1] += d.interface_counts[0] - edges_before; break;
      case VMESH_CURVE: d.counts[3] += listed(I.mesh->quads); break;
      default: d.counts[6] += listed(I.mesh->wedges), d.counts[7] += listed(I.mesh->hexas); break;
    }
  }
  // One warning is given per interface, and the stronger case wins. A hexahedron with 2 of 4 pairs
  // shared leads to 8251; with all 4 shared at degree 2 it leads to 8331.
  if (I.degenerated || I.strongly) {
    VMESH_WARNING(I.strongly ? 8331 : 8251, "%ld", static_cast<long>(i->id));
    ++vmesh_run.warning_count;
  }
}
