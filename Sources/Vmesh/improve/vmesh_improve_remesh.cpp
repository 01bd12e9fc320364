// Re-meshing of a small region of the current entity with given elements, the queries
// the improvement operations share, and the admissibility of a new edge.
#include <cmath>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"

// Replaces the elements of a small region by a given set while reusing the old face, quad and edge
// records, and keeps edge links, side slots and live counts in step. Callers first test a
// candidate with the edge and orientation queries, because vmesh_remesh_elements applies it
// without checking. What counts as interior, which normal is used and which entity's counters
// change all depend on vmesh_current, so the entity being worked on must be current.
vmesh_improve_state_rec vmesh_improve;

namespace {

vmesh_mesh_entity_rec* entity() { return vmesh_get_mesh_entity(vmesh_current.entity); }

using node_pair = std::pair<vmesh_node_rec*, vmesh_node_rec*>;

bool same_pair(const vmesh_edge_rec* e, const node_pair& p) {
  return (e->node[0] == p.first && e->node[1] == p.second) || (e->node[0] == p.second && e->node[1] == p.first);
}

// An edge shared by two old elements is met twice but must be listed once; a second entry could be
// freed twice and lower the counts twice. Node pairs without an edge are skipped.
void add_unique(std::vector<vmesh_edge_rec*>& edges, vmesh_edge_rec* e) {
  if (e == nullptr) return;
  for (const vmesh_edge_rec* x : edges)
    if (x == e) return;
  edges.push_back(e);
}

void collect(std::vector<vmesh_edge_rec*>& edges, vmesh_node_rec* const* nodes, int n) {
  for (int i = 0; i < n; ++i) add_unique(edges, vmesh_find_edge(nodes[i], nodes[(i + 1) % n]));
}

// The list covers the whole region, so the unlink is also called for edges the element does not
// border.
void detach(std::vector<vmesh_edge_rec*>& edges, void* elem, bool quad) {
  for (vmesh_edge_rec* e : edges) {
    vmesh_unlink_edge_element(e, quad, elem);
    if (vmesh_edge_sides(e) != nullptr)
      for (void*& slot : vmesh_edge_sides(e)->elem)
        if (slot == elem) slot = nullptr;
  }
}

// Every edge of the element must exist by now, since the result of the lookup is used without a
// null test.
void attach(vmesh_node_rec* const* nodes, int n, void* elem, bool quad) {
  for (int i = 0; i < n; ++i) {
    vmesh_edge_rec* e = vmesh_find_edge(nodes[i], nodes[(i + 1) % n]);
    vmesh_link_edge_element(e, quad, elem);
    vmesh_side_pair_rec* s = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
    // Slot 0 belongs to the element that runs the edge from node[0] to node[1], slot 1 to the one
    // running it backwards. Two neighbours of equal orientation therefore never take the same
    // slot.
    s->elem[e->node[0] == nodes[i] ? 0 : 1] = elem;
  }
}

// A reused edge still carries the sides and rating of its former place; both are cleared before
// attach fills the slots.
void fresh_sides(vmesh_edge_rec* e) {
  vmesh_side_pair_rec* s = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
  s->elem[0] = s->elem[1] = nullptr;
  s->rating = 0.0;
}

// The first n_old_faces new faces overwrite old records in place, and only the surplus is created.
// The old corners are lost here, so the old edges have to be collected beforehand.
vmesh_face_rec* place_face(const vmesh_remesh_rec& r, int i, vmesh_node_rec* const* n) {
  if (i < r.n_old_faces) {
    vmesh_face_rec* f = r.old_faces[i];
    for (int k = 0; k < 3; ++k) f->node[k] = n[k];
    return f;
  }
  return vmesh_create_face(n[0], n[1], n[2], vmesh_current.type, vmesh_current.entity, vmesh_current.faces, nullptr);
}

vmesh_quad_rec* place_quad(const vmesh_remesh_rec& r, int i, vmesh_node_rec* const* n) {
  if (i < r.n_old_quads) return vmesh_reconnect_quad(r.old_quads[i], n[0], n[1], n[2], n[3]);
  return vmesh_create_quad(n[0], n[1], n[2], n[3], vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
}

}  // namespace

void vmesh_remesh_elements(const vmesh_remesh_rec& r) {
  // A candidate with its own edit function does all its work there; the lists of the record are
  // then not read.
  if (r.edit) {
    r.edit();
    return;
  }
  std::vector<vmesh_edge_rec*> old_edges;
  for (int i = 0; i < r.n_old_faces; ++i) collect(old_edges, r.old_faces[i]->node, 3);
  for (int i = 0; i < r.n_old_quads; ++i) collect(old_edges, r.old_quads[i]->node, 4);
  for (int i = 0; i < r.n_old_faces; ++i) detach(old_edges, r.old_faces[i], false);
  for (int i = 0; i < r.n_old_quads; ++i) detach(old_edges, r.old_quads[i], true);

  std::vector<node_pair> wanted;
  auto want = [&](vmesh_node_rec* const* n, int count) {
    for (int i = 0; i < count; ++i) wanted.emplace_back(n[i], n[(i + 1) % count]);
  };
  for (int i = 0; i < r.n_faces; ++i) want(r.faces[i], 3);
  for (int i = 0; i < r.n_quads; ++i) want(r.quads[i], 4);

  std::vector<vmesh_edge_rec*> free_edges;
  for (vmesh_edge_rec* e : old_edges) {
    bool kept = false;
    for (const node_pair& p : wanted) kept = kept || same_pair(e, p);
    // Only interior edges may be moved or deleted. An edge of another type stays even if no new
    // element uses it.
    if (!kept && vmesh_is_interior_edge(e)) free_edges.push_back(e);
  }
  for (const node_pair& p : wanted) {
    // Two new elements sharing an edge both ask for it; the second request finds the edge made for
    // the first.
    if (vmesh_find_edge(p.first, p.second) != nullptr) continue;
    if (!free_edges.empty()) {
      vmesh_edge_rec* e = free_edges.back();
      free_edges.pop_back();
      vmesh_reconnect_edge(e, p.first, p.second);
      fresh_sides(e);
    } else {
      vmesh_edge_rec* e =
          vmesh_create_edge(p.first, p.second, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
      fresh_sides(e);
    }
  }
  // For an octagon turned into three quads, three interior edges come free, two are reused as the
  // new diagonals and one is deleted here.
  for (vmesh_edge_rec* e : free_edges) {
    vmesh_delete_edge(e);
    --vmesh_mesh.edges.count;
    --entity()->edges_live;
  }

  for (int i = 0; i < r.n_faces; ++i) attach(r.faces[i], 3, place_face(r, i, r.faces[i]), false);
  for (int i = 0; i < r.n_quads; ++i) attach(r.quads[i], 4, place_quad(r, i, r.quads[i]), true);
  // Old faces beyond the new number are only marked dead by id 0, which sweeps and neighbour
  // queries skip. An octagon split has no new faces, so both triangles end here.
  for (int i = r.n_faces; i < r.n_old_faces; ++i) {
    r.old_faces[i]->id = 0;
    --vmesh_mesh.faces.count;
    --entity()->faces_live;
  }
  for (int i = r.n_quads; i < r.n_old_quads; ++i) {
    vmesh_delete_quad(r.old_quads[i]);
    --vmesh_mesh.quads.count;
    --entity()->quads_live;
  }
  // No new element may use the removed node, as it is only marked dead and taken out of its
  // octant.
  if (r.removed != nullptr) {
    r.removed->id = 0;
    if (r.removed->octant != nullptr) vmesh_remove_node_from_octant(r.removed);
    --vmesh_mesh.nodes.count;
    --entity()->nodes;
  }
}

// An edge a new element needs may already exist only if it belongs to the region. If it lies
// outside, its nodes are already joined there, and the new element would be attached to an edge
// with neighbours of its own.
bool vmesh_remesh_keeps_edges_single(const vmesh_remesh_rec& r) {
  std::vector<vmesh_edge_rec*> old_edges;
  for (int i = 0; i < r.n_old_faces; ++i) collect(old_edges, r.old_faces[i]->node, 3);
  for (int i = 0; i < r.n_old_quads; ++i) collect(old_edges, r.old_quads[i]->node, 4);
  auto single = [&](vmesh_node_rec* const* n, int count) {
    for (int i = 0; i < count; ++i) {
      vmesh_edge_rec* e = vmesh_find_edge(n[i], n[(i + 1) % count]);
      if (e == nullptr) continue;
      bool own = false;
      for (const vmesh_edge_rec* x : old_edges) own = own || x == e;
      if (!own) return false;
    }
    return true;
  };
  for (int i = 0; i < r.n_faces; ++i)
    if (!single(r.faces[i], 3)) return false;
  for (int i = 0; i < r.n_quads; ++i)
    if (!single(r.quads[i], 4)) return false;
  return true;
}

namespace {

// A node without a position falls back on the entity's normal, as in the planar case.
const double* normal_at(const vmesh_node_rec* n) {
  if (vmesh_current.planar == 1 || n->position == nullptr) return vmesh_current.normal;
  return n->position->n;
}

// The corner b of a, b, c turns left about the normal at b.
bool turns_left(const vmesh_node_rec* a, const vmesh_node_rec* b, const vmesh_node_rec* c) {
  double u[3], v[3];
  for (int k = 0; k < 3; ++k) u[k] = b->point[k] - a->point[k], v[k] = c->point[k] - b->point[k];
  const double w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double* n = normal_at(b);
  // From (0,0) over (1,0) to (1,1) with normal (0,0,1) the product is 1 and passes; going straight
  // on to (2,0) gives 0 and fails.
  return w[0] * n[0] + w[1] * n[1] + w[2] * n[2] > 0.0;
}

}  // namespace

// Each corner is tested, so a concave quad fails as well as a reversed one. A null node also gives
// false, which lets callers pass the result of a failed lookup.
bool vmesh_elem_turns_left(vmesh_node_rec* const* nodes, int n) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == nullptr || !turns_left(nodes[(i + n - 1) % n], nodes[i], nodes[(i + 1) % n])) return false;
  return true;
}

bool vmesh_remesh_keeps_orientation(const vmesh_remesh_rec& r) {
  for (int i = 0; i < r.n_faces; ++i)
    if (!vmesh_elem_turns_left(r.faces[i], 3)) return false;
  for (int i = 0; i < r.n_quads; ++i)
    if (!vmesh_elem_turns_left(r.quads[i], 4)) return false;
  return true;
}

void vmesh_drop_new_node(vmesh_node_rec* node) {
  node->id = 0;
  if (node->octant != nullptr) vmesh_remove_node_from_octant(node);
  --vmesh_mesh.nodes.count;
  --entity()->nodes;
}

// Only the type is compared, not the owning entity.
bool vmesh_is_interior_node(const vmesh_node_rec* node) { return node->type == vmesh_current.type; }

bool vmesh_is_interior_edge(const vmesh_edge_rec* edge) { return edge->type == vmesh_current.type; }

// With a null face the first live face of the edge is returned; dead records, with id 0, are
// passed over.
vmesh_face_rec* vmesh_get_other_face(const vmesh_edge_rec* edge, const vmesh_face_rec* face) {
  for (vmesh_face_rec* f : vmesh_edge_faces(edge)) {
    if (f != face && f->id != 0) return f;
  }
  return nullptr;
}

vmesh_quad_rec* vmesh_get_other_quad(const vmesh_edge_rec* edge, const vmesh_quad_rec* quad) {
  for (vmesh_record_list_rec* l = vmesh_edge_quads(edge); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    if (q != quad && q->id != 0) return q;
  }
  return nullptr;
}

vmesh_node_rec* vmesh_get_elem_node_after(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* node, int i) {
  for (int k = 0; k < n; ++k)
    if (nodes[k] == node) return nodes[((k + i) % n + n) % n];
  return nullptr;
}

void vmesh_sweep_listing(vmesh_pool_rec* listing, void (*visit)(void* item)) {
  if (listing == nullptr) return;
  // The count is read once, so records a visit appends wait for the next sweep.
  const int count = listing->count;
  for (int i = 1; i <= count; ++i) {
    // Each listed record must begin with its 32-bit id. It is read just before the visit, so a
    // record killed earlier in the same sweep is skipped.
    void* item = vmesh_get_pool_pointer_at(listing, i);
    if (item != nullptr && *static_cast<int32_t*>(item) != 0) visit(item);
  }
}

int vmesh_check_new_edge(vmesh_node_rec* a, vmesh_node_rec* b, double factor) {
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (a->point[k] - b->point[k]) * (a->point[k] - b->point[k]);
  // The smaller node size sets the limit: sizes 2 and 3 with factor 1.5 allow a length up to and
  // including 3. Whether the edge already exists is left to the caller.
  const double limit = factor * std::fmin(static_cast<double>(a->size), static_cast<double>(b->size));
  if (std::sqrt(d2) > limit) return 0;
  if (vmesh_current.planar == 1) return 1;
  if (a->position == nullptr || b->position == nullptr) return 1;
  const double* na = a->position->n;
  const double* nb = b->position->n;
  // For unit normals, -0.5 allows them to differ by up to 120 degrees.
  return na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2] >= -0.5 ? 1 : 0;
}
