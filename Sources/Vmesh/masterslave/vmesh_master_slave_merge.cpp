// Rewiring of a paired mesh: the master items take the place of their slaves in the
// node, edge and element lists, and the slave nodes are deleted at the end.
#include <algorithm>
#include <cstdint>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// The loops below that start from a master pass over the slaves for which this holds.
bool on_slave_entity(int type, const void* entity) {
  return (vmesh_get_master_slave_flags(type, entity) & VMESH_MS_SLAVE) != 0;
}

// Gives the quad list removal the signature that release takes as its detach argument.
void detach_quad(vmesh_edge_rec* e, const vmesh_quad_rec* q) { vmesh_detach_item_list(vmesh_edge_quad_list(e), q); }

// A slave item leaves the lists of the curve edges that found no partner.
template <class Rec, int N, vmesh_edge_rec* (*side_edge)(const Rec*, vmesh_node_rec*, vmesh_node_rec*),
          void (*detach)(vmesh_edge_rec*, const Rec*)>
void release(Rec* item) {
  for (int i = 0; i < N; ++i) {
    vmesh_edge_rec* e = side_edge(item, item->node[i], item->node[(i + 1) % N]);
    // Edges with a pairing are left alone here, because vmesh_merge_slave_edge sorts out their
    // lists. Edges not on a curve keep their entries as well.
    if (e != nullptr && e->type == VMESH_CURVE && vmesh_edge_master(e) == nullptr)
      detach(e, item);
  }
}

// Removes the entries whose item fails keep; returns how many went.
template <class Rec, class Keep>
int prune(vmesh_record_list_rec** list, Keep keep) {
  // With the list A, B, C and a keep that accepts only C, the head is removed twice while prev
  // stays null; the list becomes C and the result is 2.
  int removed = 0;
  vmesh_record_list_rec* prev = nullptr;  // the last node kept, null before the first
  for (vmesh_record_list_rec* n = *list; n != nullptr;) {
    // Read before the entry can be removed, as n must not be used afterwards.
    vmesh_record_list_rec* next = n->next;
    if (keep(static_cast<Rec*>(n->item))) {
      prev = n;
    } else {
      // Removes the entry after prev, or the head when prev is null. prev does not move, so runs
      // of unwanted entries are handled too.
      vmesh_remove_next_item_list(list, prev);
      ++removed;
    }
    n = next;
  }
  return removed;
}

bool listed(vmesh_list_rec* list, const void* item) { return vmesh_find_item_list(list, item) != nullptr; }

// Entries are first blanked, so the walk over the slave's list stays valid.
void blank_entry(vmesh_list_rec* list, const void* item) {
  if (vmesh_list_rec* l = vmesh_find_item_list(list, item)) l->item = nullptr;
}

// Changes the entry in place, so the list keeps its order and length; an absent item changes
// nothing.
void replace_entry(vmesh_list_rec* list, const void* from, void* to) {
  if (vmesh_list_rec* l = vmesh_find_item_list(list, from)) l->item = to;
}

void remove_entry(vmesh_list_rec** list, const void* item) { vmesh_remove_item_list(list, item); }

// The renumbering links of the slave move to the master without doubles.
void merge_diagonals(vmesh_node_rec* m, vmesh_node_rec* s) {
  for (vmesh_list_rec* l = s->diagonals; l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_node_rec*>(l->item);
    // An earlier step of this loop may have blanked an entry further on.
    if (q == nullptr) continue;
    // The neighbour is no longer a node of its own, so the link has to lead to its master p
    // instead.
    if (q->id <= 0) {
      vmesh_node_rec* p = vmesh_get_master_of(q);
      if (listed(m->diagonals, p)) {
        l->item = nullptr;
        // The master already links to p, so a direct entry for p in the slave's list would become
        // a double as well.
        blank_entry(s->diagonals, p);
      } else if (listed(s->diagonals, p)) {
        // The slave has its own entry for p, which is handled on its own turn; keeping this one
        // too would give two links to p.
        l->item = nullptr;
      } else {
        l->item = p;
      }
    } else {
      // The neighbour's list still names the slave. The name is removed when the master is already
      // there, and otherwise replaced by the master, so the master never appears twice because of
      // this step.
      if (listed(q->diagonals, m))
        remove_entry(&q->diagonals, s);
      else
        replace_entry(q->diagonals, s, m);
      // The link exists on the master already, so the slave's entry is dropped rather than moved.
      if (listed(m->diagonals, q)) l->item = nullptr;
    }
  }
  while (vmesh_find_item_list(s->diagonals, nullptr) != nullptr) remove_entry(&s->diagonals, nullptr);
  if (s->diagonals == nullptr) return;
  vmesh_add_listing_node_to_head(&m->diagonals, s->diagonals);
  // The entries now belong to the master's list, and the slave must not go on pointing at them.
  s->diagonals = nullptr;
}

// Element output of the surface, patch or shell a face or quad lies on.
bool elements_output(int type, void* entity) {
  // The type decides the cast, so it must match the entity; any other kind reports no output.
  if (type == VMESH_SURFACE) return static_cast<vmesh_surface_rec*>(entity)->output_elems != 0;
  if (type == VMESH_PATCH) return static_cast<vmesh_patch_rec*>(entity)->output_elems != 0;
  if (type == VMESH_SHELL) return static_cast<vmesh_shell_rec*>(entity)->output_elems != 0;
  return false;
}

// The master curve then outputs the faces that came over, and so does its parent.
void note_output_face(vmesh_edge_rec* m, int type, void* entity) {
  // Valid only while m lies on a curve, which the callers test first.
  auto* curve = static_cast<vmesh_curve_rec*>(m->entity);
  if (curve->output_faces != 0 || !elements_output(type, entity)) return;
  curve->output_faces = 1;
  vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(curve);
  // The parent may be missing or be the curve itself, and in both cases nothing more has to be
  // set.
  if (parent != nullptr && parent != curve) parent->output_faces = 1;
}

template <class Rec>
void move_items(vmesh_record_list_rec** from, vmesh_record_list_rec** to, vmesh_edge_rec* m) {
  // Empties the source list. List nodes are reused rather than allocated again, and they arrive in
  // reverse order because each goes to the head.
  while (*from != nullptr) {
    vmesh_record_list_rec* l = vmesh_detach_list_head(from);
    auto* item = static_cast<Rec*>(l->item);
    if (item->id < 0) {
      // Only the list node is freed; the slave item itself stays.
      delete l;
      continue;
    }
    vmesh_add_listing_node_to_head(to, l);
    if (m->type == VMESH_CURVE) note_output_face(m, item->type, item->entity);
  }
}

template <int N>
bool replace_nodes(vmesh_node_rec* (&node)[N]) {
  bool replaced = false;
  for (vmesh_node_rec*& n : node)
    if (n->id < 0) {
      n = vmesh_get_master_of(n);
      replaced = true;
    }
  return replaced;
}

}  // namespace

void vmesh_release_slave_face(vmesh_face_rec* face) {
  release<vmesh_face_rec, 3, vmesh_get_face_edge, vmesh_detach_edge_face>(face);
}
void vmesh_release_slave_quad(vmesh_quad_rec* quad) {
  release<vmesh_quad_rec, 4, vmesh_get_quad_edge, detach_quad>(quad);
}

void vmesh_release_slaves_of_master_face(vmesh_face_rec* master) {
  for (vmesh_list_rec* l = vmesh_get_slave_faces(master); l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_face_rec*>(l->item);
    if (!on_slave_entity(s->type, s->entity)) vmesh_release_slave_face(s);
  }
}
void vmesh_release_slaves_of_master_quad(vmesh_quad_rec* master) {
  for (vmesh_list_rec* l = vmesh_get_slave_quads(master); l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_quad_rec*>(l->item);
    if (!on_slave_entity(s->type, s->entity)) vmesh_release_slave_quad(s);
  }
}

void vmesh_merge_slave_node(vmesh_node_rec* m, vmesh_node_rec* s) {
  // The master first loses its entries for edges with id 0 or below, and the count drops by the
  // same number. With five edges, one of them a slave, four remain.
  m->num_edges = static_cast<int16_t>(
      m->num_edges - prune<vmesh_edge_rec>(&m->edges, [](const vmesh_edge_rec* e) { return e->id > 0; }));
  while (s->edges != nullptr) {
    vmesh_record_list_rec* l = vmesh_detach_list_head(&s->edges);
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    // Slave edges are dropped, as their masters stand in for them. The test needs the negative id,
    // so nodes are merged before vmesh_merge_slave_edge sets those ids to 0; an edge of id 0 would
    // pass and come over.
    if (e->id < 0) {
      delete l;
      continue;
    }
    vmesh_add_listing_node_to_head(&m->edges, l);
    // Only the end that was the slave changes. If the other end is a slave too, it is replaced
    // when that node is merged.
    e->node[e->node[0] == s ? 0 : 1] = m;
    ++m->num_edges;
  }
  if (vmesh_mesh.renumbering_type != 0) merge_diagonals(m, s);
}

void vmesh_merge_slaves_of_master_node(vmesh_node_rec* m) {
  // Only a node that is its own master holds a slave list in its octant field.
  if (m->id == 0 || m->master != m) return;
  for (vmesh_list_rec* l = vmesh_get_slaves_of(m); l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_node_rec*>(l->item);
    if (!on_slave_entity(s->type, s->entity)) vmesh_merge_slave_node(m, s);
  }
}

void vmesh_merge_slave_edge(vmesh_edge_rec* m, vmesh_edge_rec* e) {
  for (vmesh_node_rec* n : e->node)
    if (n->id >= 0 && n->master != n) {
      vmesh_detach_item_list(&n->edges, e);
      --n->num_edges;
    }
  // The master's own lists are cleaned before anything is added, which drops entries for slave
  // faces and quads.
  if (m->type == VMESH_CURVE) {
    vmesh_prune_edge_faces(m, [](const vmesh_face_rec* f) { return f->id > 0; });
    prune<vmesh_quad_rec>(vmesh_edge_quad_list(m), [](const vmesh_quad_rec* q) { return q->id > 0; });
  }
  if (e->type == VMESH_CURVE) {
    vmesh_move_edge_faces(
        e, m, [](const vmesh_face_rec* f) { return f->id >= 0; },
        [m](const vmesh_face_rec* f) {
          if (m->type == VMESH_CURVE) note_output_face(m, f->type, f->entity);
        });
    move_items<vmesh_quad_rec>(vmesh_edge_quad_list(e), vmesh_edge_quad_list(m), m);
  }
  // Has to follow the move, since it empties whatever face entries are left on the slave edge.
  vmesh_clear_edge_faces(e);
  if (e->extra != nullptr) e->extra->quads = nullptr;
  // The edge is now out of use: later tests see 0, neither a slave nor a live edge.
  e->id = 0;
}

void vmesh_merge_slaves_of_master_edge(vmesh_edge_rec* m) {
  // For a positive id the field holds the slave list, and null means there are no slaves to merge.
  if (m->id <= 0 || vmesh_edge_master(m) == nullptr) return;
  for (vmesh_list_rec* l = vmesh_get_slave_edges(m); l != nullptr; l = l->next) {
    auto* s = static_cast<vmesh_edge_rec*>(l->item);
    if (!on_slave_entity(s->type, s->entity)) vmesh_merge_slave_edge(m, s);
  }
}

int vmesh_replace_slave_face_nodes(vmesh_face_rec* f) {
  if (f->id == 0 || !replace_nodes(f->node)) return 0;
  // The mark is reset only when at least one node changed.
  f->mark = 0;
  return 1;
}
int vmesh_replace_slave_quad_nodes(vmesh_quad_rec* q) {
  if (q->id == 0 || !replace_nodes(q->node)) return 0;
  q->mark = 0;
  return 1;
}
// The id is tested first, so the nodes of an element with id 0 are not touched. The result is 1
// when at least one node was replaced.
int vmesh_replace_slave_tetra_nodes(vmesh_tetra_rec* t) { return t->id != 0 && replace_nodes(t->node) ? 1 : 0; }
int vmesh_replace_slave_pyram_nodes(vmesh_pyram_rec* p) { return p->id != 0 && replace_nodes(p->node) ? 1 : 0; }
int vmesh_replace_slave_wedge_nodes(vmesh_wedge_rec* w) { return w->id != 0 && replace_nodes(w->node) ? 1 : 0; }
int vmesh_replace_slave_hexa_nodes(vmesh_hexa_rec* h) {
  if (h->id == 0 || !replace_nodes(h->node)) return 0;
  h->mark = 0;
  return 1;
}

void vmesh_delete_slave_node(vmesh_node_rec* s) {
  // The record is not freed, so pointers to it stay valid and show id 0.
  if (s->id != 0) s->id = 0;
}

void vmesh_delete_slaves_of_master_node(vmesh_node_rec* m) {
  if (m->id == 0) return;
  if (m->master == m) {
    vmesh_list_rec* slaves = vmesh_get_slaves_of(m);
    for (vmesh_list_rec* l = slaves; l != nullptr; l = l->next) {
      auto* s = static_cast<vmesh_node_rec*>(l->item);
      if (!on_slave_entity(s->type, s->entity)) s->id = 0;
    }
    // The last use of the slave list: the octant link takes its field back.
    vmesh_destroy_list(slaves);
    // Cleared before the octant is looked up again, so that the destroyed list cannot be taken for
    // an octant.
    m->octant = nullptr;
  }
  vmesh_octant_rec* octant = vmesh_link_node_octant(m);
  // A master never left its octant's node list: keep it there once.
  if (octant != nullptr) {
    vmesh_octant_link_rec* links = octant->links;
    // Index of the final entry, taken as the one the link call has just added. If the node also
    // appears earlier, one of the two is detached; with a single entry the search range is empty
    // and nothing is removed.
    const int last = links->node_count - 1;
    if (std::find(links->nodes, links->nodes + last, m) != links->nodes + last) vmesh_detach_octant_node(links, m);
  }
}
