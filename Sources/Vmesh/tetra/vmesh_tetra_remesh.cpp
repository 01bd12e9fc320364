// Local remeshing of the front: a cluster of tetrahedra is removed with the faces, edges
// and nodes that bound nothing any more, the front is repaired and the surviving faces are
// meshed again in another order; a history of states breaks loops.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"

namespace {

const char* kRoutine = "vmesh_remesh_local_neighbourhood";

// The counts and the meshed volume serve as a fingerprint of the mesh state; repeat tells how
// often that state has come back.
struct history_rec {
  int32_t nodes, edges, faces, tetras;
  double volume;
  int32_t repeat;
};
// Most recently used first.
std::vector<history_rec> history;
const vmesh_region_rec* history_region = nullptr;

int32_t region_nodes() {
  return vmesh_get_mesh_entity(vmesh_front_state.region)->nodes;
}

bool is_surface_kind(int t) { return t == VMESH_SURFACE || t == VMESH_PATCH || t == VMESH_SHELL; }

// The repeat count of the region's current state (0 for a new state).
int visit_history() {
  const vmesh_front_state_rec& s = vmesh_front_state;
  // States of different regions are not comparable, so the list starts afresh when the region
  // changes.
  if (history_region != s.region) {
    history.clear();
    history_region = s.region;
  }
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(s.region);
  const history_rec now{region_nodes(), e->edges_live, e->faces_live, e->tetras_live, s.meshed_volume, 0};
  for (std::size_t i = 0; i < history.size(); ++i) {
    history_rec& h = history[i];
    // The volume is kept by adding and subtracting, so equal states may differ by rounding and are
    // matched within a relative 1e-13, while the counts must agree exactly.
    if (h.nodes == now.nodes && h.edges == now.edges && h.faces == now.faces && h.tetras == now.tetras &&
        std::fabs(h.volume - now.volume) <= 10e-14 * std::fabs(now.volume)) {
      // The entry is copied before the erase, which invalidates the reference h. The first return
      // to a state yields 1, the second 2.
      history_rec hit = h;
      ++hit.repeat;
      history.erase(history.begin() + static_cast<long>(i));
      history.insert(history.begin(), hit);
      return hit.repeat;
    }
  }
  // A full list drops its last entry, the state that was seen least recently.
  if (static_cast<int>(history.size()) == VMESH_REMESH_HISTORY) history.pop_back();
  history.insert(history.begin(), now);
  return 0;
}

// Collects what the removed tetrahedra touch. A negative id means "already collected", so an
// entity shared by several tetrahedra is stored once. The settle functions turn the id positive
// again for survivors, and delete_marked sets what is still negative to 0. The arrays are fixed,
// and a full one raises an error before anything is written past its end.
struct cluster {
  vmesh_node_rec* nodes[VMESH_NODE_NUMBER];
  vmesh_edge_rec* edges[VMESH_EDGE_NUMBER];
  vmesh_face_rec* faces[VMESH_FACE_NUMBER];
  int n_nodes = 0, n_edges = 0, n_faces = 0;

  void add_node(vmesh_node_rec* n) {
    if (n->id < 0) return;
    if (n_nodes == VMESH_NODE_NUMBER) VMESH_ERROR(VMESH_MANIP_ERROR, 3686, kRoutine, nullptr);
    n->id = -n->id;
    nodes[n_nodes++] = n;
  }
  void add_edge(vmesh_edge_rec* e) {
    if (e == nullptr || e->id < 0) return;
    if (n_edges == VMESH_EDGE_NUMBER) VMESH_ERROR(VMESH_MANIP_ERROR, 3687, kRoutine, nullptr);
    e->id = -e->id;
    edges[n_edges++] = e;
  }
  void add_face(vmesh_face_rec* f) {
    if (f == nullptr || f->id < 0) return;
    if (n_faces == VMESH_FACE_NUMBER) VMESH_ERROR(VMESH_MANIP_ERROR, 3688, kRoutine, nullptr);
    f->id = -f->id;
    faces[n_faces++] = f;
  }
};

bool holds(const vmesh_face_rec* f, const vmesh_tetra_rec* t) {
  return f->elem[0].names(VMESH_ELEM_TETRA, t) || f->elem[1].names(VMESH_ELEM_TETRA, t);
}

bool face_has(const vmesh_face_rec* f, const vmesh_node_rec* n) {
  return f->node[0] == n || f->node[1] == n || f->node[2] == n;
}

// The face of the tetrahedron through the three nodes, found through its element links.
vmesh_face_rec* tetra_face(const vmesh_tetra_rec* t, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
  for (vmesh_record_list_rec* l = a->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->node[0] != b && e->node[1] != b) continue;
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      // Faces with a negative id are accepted, because a neighbouring tetrahedron of the cluster
      // may have collected this one already; only deleted faces (id 0) are passed over.
      if (f->id != 0 && face_has(f, c) && holds(f, t)) return f;
    }
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
}

// The edge between a and b whose face list holds f.
vmesh_edge_rec* face_edge(const vmesh_face_rec* f, vmesh_node_rec* a, vmesh_node_rec* b) {
  for (vmesh_record_list_rec* l = a->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (e->node[0] != b && e->node[1] != b) continue;
    // Matching the end nodes is not enough: an edge between a and b that does not list f is passed
    // over.
    if (vmesh_edge_lists_face(e, f)) return e;
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
}

// Relies on the caller having negated the ids of the tetrahedra to be removed.
bool removed_tetra(const vmesh_elem_slot& l) {
  return l.type() == VMESH_ELEM_TETRA && static_cast<vmesh_tetra_rec*>(l.elem())->id < 0;
}
void clear_link(vmesh_elem_slot& l) { l.make_open(); }

// Faces: deleted ones stay marked, surviving ones lose the removed tetrahedra.
void settle_faces(cluster& c) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  for (int k = c.n_faces - 1; k >= 0; --k) {
    vmesh_face_rec* f = c.faces[k];
    vmesh_elem_slot* e = f->elem;
    // A face with a pyramid in slot 0 survives in any case; at most its link to a removed
    // tetrahedron in slot 1 is opened.
    if (s.has_pyrams != 0 && e[0].type() == VMESH_ELEM_PYRAM) {
      if (removed_tetra(e[1])) clear_link(e[1]);
      f->id = -f->id;
      continue;
    }
    if (f->type == VMESH_REGION) {
      const bool one_side_empty = e[0].type() != VMESH_ELEM_TETRA || e[1].type() != VMESH_ELEM_TETRA;
      // The face was collected from a removed tetrahedron, so with no second tetrahedron, or with
      // both removed, it stays marked for deletion. Faces of other types are kept, even without
      // neighbours.
      if (one_side_empty || (removed_tetra(e[0]) && removed_tetra(e[1]))) continue;
    }
    for (vmesh_elem_slot& l : f->elem)
      if (removed_tetra(l)) clear_link(l);
    // A surviving region face keeps its tetrahedron in slot 0, and regenerate counts on slot 1
    // being the open one. If slot 0 was removed and slot 1 holds T, T moves to slot 0 and two
    // nodes are swapped, which reverses the winding to match.
    if (f->type == VMESH_REGION && e[0].type() == VMESH_ELEM_NONE && e[1].type() == VMESH_ELEM_TETRA) {
      std::swap(f->node[0], f->node[1]);
      e[0].set(VMESH_ELEM_TETRA, e[1].elem());
      clear_link(e[1]);
    }
    f->id = -f->id;
  }
}

bool open_link(const vmesh_elem_slot& l) { return l.open(); }

// Front count of a surviving edge from its rebuilt face list.
int edge_front(vmesh_edge_rec* e) {
  const vmesh_front_state_rec& s = vmesh_front_state;
  int total = 0;
  // The body may unlink the current face from the list being walked, so the traversal has to
  // tolerate that.
  for (vmesh_face_rec* f : vmesh_edge_faces_ahead(e)) {
    if (f->type == VMESH_REGION) {
      if (f->entity != s.region) continue;
      if (f->id < 0) {
        vmesh_unlink_edge_face(e, f);
        continue;
      }
      // A region face counts once however many slots are open. A surface face counts per side that
      // borders this region, so it adds 2 if the region lies on both sides and both are open.
      if (f->id > 0 && (open_link(f->elem[0]) || open_link(f->elem[1]))) ++total;
    } else if (is_surface_kind(f->type)) {
      if (f->id == 0 || !f->elem[0].made()) continue;
      const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(f->entity);
      if (m->first_region == s.region && open_link(f->elem[0])) ++total;
      if (m->second_region == s.region && open_link(f->elem[1])) ++total;
    } else {
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    }
  }
  return total != 0 ? total : VMESH_FRONT_FREE;
}

bool has_live_face(const vmesh_edge_rec* e) {
  for (const vmesh_face_rec* f : vmesh_edge_faces(e))
    if (f->id > 0) return true;
  return false;
}

double length2(const vmesh_edge_rec* e) {
  double d = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double x = e->node[1]->point[j] - e->node[0]->point[j];
    d += x * x;
  }
  return d;
}

// Edges: survivors get their face list and front count rebuilt; the longest deleted front
// edge is remembered while the state repeats.
vmesh_edge_rec* settle_edges(cluster& c, int repeat) {
  vmesh_edge_rec* longest = nullptr;
  for (int k = c.n_edges - 1; k >= 0; --k) {
    vmesh_edge_rec* e = c.edges[k];
    // This needs settle_faces to have run, since a positive face id means "kept" only after that.
    // A curve edge also survives as long as any face is listed on it.
    const bool survives = has_live_face(e) || (e->type == VMESH_CURVE && vmesh_edge_has_faces(e));
    if (!survives) {
      if (repeat > 0 && e->front != 0 && e->front != VMESH_FRONT_FREE &&
          (longest == nullptr || length2(e) > length2(longest)))
        longest = e;
      continue;
    }
    vmesh_set_edge_front(e, edge_front(e));
    e->id = -e->id;
  }
  return longest;
}

// VMESH_FRONT_FREE is a marker and not a count, so it must not enter a sum.
int count_of(const vmesh_edge_rec* e) { return e->front == VMESH_FRONT_FREE ? 0 : e->front; }

// Nodes: front counts from their surviving edges; returns whether marked nodes go.
bool settle_nodes(cluster& c, int remove_mode) {
  bool delete_nodes = remove_mode != 0;
  for (int k = c.n_nodes - 1; k >= 0; --k) {
    vmesh_node_rec* n = c.nodes[k];
    int sum = 0;
    for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
      auto* e = static_cast<vmesh_edge_rec*>(l->item);
      // Region edges that are deleted or still marked for deletion no longer contribute, which is
      // why the edges are settled before the nodes.
      if (e->type == VMESH_REGION && e->id <= 0) continue;
      sum += count_of(e);
    }
    if (remove_mode != 0) {
      if (sum == 0 && n->type == VMESH_REGION) continue;
      const int32_t before = n->front;
      // A front face adds one to both of its edges that meet at the node, so half the sum is the
      // number of front faces there: three faces around a node give 2 + 2 + 2 = 6, hence 3.
      n->front = sum != 0 ? sum / 2 : VMESH_FRONT_FREE;
      vmesh_node_front_changed(n, before);
    } else {
      // Without remove_mode only isolated provisional nodes go, and finding one switches node
      // deletion on; other isolated region nodes remain as free nodes.
      if (sum == 0 && n->type == VMESH_REGION && n->provisional != 0) {
        delete_nodes = true;
        continue;
      }
      const int32_t before = n->front;
      n->front = sum != 0 ? sum / 2 : VMESH_FRONT_FREE;
      vmesh_node_front_changed(n, before);
    }
    n->id = -n->id;
  }
  return delete_nodes;
}

// Deletion sets the id to 0 and lowers both the region's and the mesh's counters, which have to
// stay in step. Edges are also taken out of their nodes' lists, and nodes out of their octant.
void delete_marked(cluster& c, vmesh_tetra_rec** tetras, int count, bool delete_nodes) {
  vmesh_mesh_entity_rec* r = vmesh_get_mesh_entity(vmesh_front_state.region);
  for (int k = 0; k < count; ++k) {
    tetras[k]->id = 0;
    --r->tetras_live;
    --vmesh_mesh.tetras.count;
  }
  for (int k = 0; k < c.n_faces; ++k) {
    vmesh_face_rec* f = c.faces[k];
    if (f->id >= 0) continue;
    f->id = 0;
    --r->faces_live;
    --vmesh_mesh.faces.count;
  }
  for (int k = 0; k < c.n_edges; ++k) {
    vmesh_edge_rec* e = c.edges[k];
    if (e->id >= 0) continue;
    vmesh_unchain_edge(e);
    e->id = 0;
    --r->edges_live;
    --vmesh_mesh.edges.count;
    for (vmesh_node_rec* n : e->node) {
      --n->num_edges;
      vmesh_remove_item_list(&n->edges, e);
    }
  }
  if (!delete_nodes) return;
  for (int k = 0; k < c.n_nodes; ++k) {
    vmesh_node_rec* n = c.nodes[k];
    if (n->id >= 0) continue;
    n->id = 0;
    vmesh_remove_node_from_octant(n);
    --r->nodes;
    --vmesh_mesh.nodes.count;
  }
}

void regenerate(cluster& c, int forward) {
  vmesh_front_state_rec& s = vmesh_front_state;
  for (int q = 0; q < c.n_faces; ++q) {
    vmesh_face_rec* f = c.faces[forward != 0 ? q : c.n_faces - 1 - q];
    // Faces deleted earlier, or since this loop began, have id 0 and are not meshed from.
    if (f->id == 0) continue;
    // Side 1 matches slot 1, the one settle_faces leaves open on a region face. A surface face is
    // meshed on the side of this region, or on both sides if the region is first and second.
    if (f->type == VMESH_REGION) {
      s.side = 1;
      vmesh_generate_tetra(&f, nullptr);
    } else if (is_surface_kind(f->type)) {
      const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(f->entity);
      if (m->second_region == s.region) {
        s.side = 1;
        vmesh_generate_tetra(&f, nullptr);
      }
      if (m->first_region == s.region) {
        s.side = 0;
        vmesh_generate_tetra(&f, nullptr);
      }
    } else {
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    }
  }
}

}  // namespace

void vmesh_reset_remesh_history() {
  history.clear();
  history_region = nullptr;
}

// The tetrahedra must arrive with negated ids. The caller's side, base face and moved point are
// saved and put back, because meshing the surviving faces works on the same global state.
void vmesh_remesh_local_neighbourhood(vmesh_tetra_rec** tetras, int count, double radius2, int remove_mode,
                                      int forward) {
  vmesh_front_state_rec& s = vmesh_front_state;
  ++s.mesh_changes;
  const int saved_side = s.side;
  const vmesh_base_face_rec saved_base = vmesh_base_face;
  const int saved_moved = s.moved_point;
  const int repeat = visit_history();
  // Returning to the same state escalates: from the 6th repeat isolated nodes are removed, from
  // the 11th the height factor drops to 0.85, and at the 15th the region is given up with an
  // error.
  if (repeat > 5) remove_mode = 1;
  if (repeat > 10) s.height_factor = 0.85;
  if (repeat >= 15) {
    // The ids are turned positive again before the error is raised, so the tetrahedra do not stay
    // marked.
    for (int k = 0; k < count; ++k) tetras[k]->id = -tetras[k]->id;
    if (vmesh_model.run_terminating == 0) {
      vmesh_add_error_region(s.region);
      double cc[3];
      for (int j = 0; j < 3; ++j) cc[j] = (saved_base.P[0][j] + saved_base.P[1][j] + saved_base.P[2][j]) / 3.0;
      vmesh_mark_error_point(cc, 1.1 * std::sqrt(radius2));
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3650, kRoutine, "%d", s.region->id);
  }
  auto c = std::make_unique<cluster>();
  for (int k = count - 1; k >= 0; --k) {
    vmesh_tetra_rec* t = tetras[k];
    // The tetrahedron's id is negated: its volume is that of its nodes.
    s.meshed_volume -= vmesh_get_tetra_volume(t);
    vmesh_node_rec* const* n = t->node;
    for (int i = 0; i < 4; ++i) c->add_node(n[i]);
    // Row i lists the nodes of the face opposite node i.
    static const int fn[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& q : fn) {
      vmesh_face_rec* f = tetra_face(t, n[q[0]], n[q[1]], n[q[2]]);
      // A negative id means that a neighbour in the cluster has brought in this face and its three
      // edges.
      if (f->id < 0) continue;
      for (int i = 0; i < 3; ++i) c->add_edge(face_edge(f, f->node[i], f->node[(i + 1) % 3]));
      c->add_face(f);
    }
  }
  // The order matters: edges judge faces by their settled ids, nodes sum the new edge counts, and
  // deletion takes what is still marked. It can begin only after the whole cluster is collected.
  settle_faces(*c);
  vmesh_edge_rec* longest = settle_edges(*c, repeat);
  const bool delete_nodes = settle_nodes(*c, remove_mode);
  delete_marked(*c, tetras, count, delete_nodes);
  if (longest != nullptr) {
    vmesh_node_rec* a = longest->node[0];
    vmesh_node_rec* b = longest->node[1];
    const double sum = a->size + b->size;
    // The second condition means a length of at least a quarter of the summed sizes: sizes 1 and 1
    // give 4 * 0.0625 = 0.25, so a length of 0.5 or more. The edge is deleted by now, and its
    // record is still read for its end nodes.
    if ((a->id == 0 && b->id == 0) || length2(longest) >= sum * sum * 0.0625) {
      double m[3];
      for (int j = 0; j < 3; ++j) m[j] = 0.5 * (a->point[j] + b->point[j]);
      vmesh_node_rec* n = vmesh_create_node(m, nullptr, VMESH_REGION, s.region, s.nodes);
      n->front = VMESH_FRONT_FREE;
      vmesh_node_front_changed(n, 0);
      // Marks the midpoint node as one that a later call may remove even with remove_mode 0,
      // should it end up isolated.
      n->provisional = 1;
    }
  }
  ++s.depth;
  regenerate(*c, forward);
  s.side = saved_side;
  vmesh_base_face = saved_base;
  s.moved_point = saved_moved;
  // The factor is set to 1.0 and not to a saved value, so a reduction lasts no longer than this
  // call.
  s.height_factor = 1.0;
  --s.depth;
}
