// Mid-nodes of quadratic meshes, made once all entities are meshed and merged so that a
// shared edge or face gets one node: edge mid-nodes, and with bubbles the nodes of faces,
// quadrilaterals and volume elements; interface elements take the placeholder node.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// VMESH_ERROR does not return, which lets the switches below end their default branch here.
[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

int listed(const vmesh_pool_rec* p) { return p != nullptr ? p->count : 0; }

// Positions run from 1 to the count, and null slots are passed over.
template <class R, class F>
void for_each_listed(vmesh_pool_rec* listing, F f) {
  for (int k = 1; k <= listed(listing); ++k)
    if (auto* r = static_cast<R*>(vmesh_get_pool_pointer_at(listing, k))) f(r);
}

template <class E, class F>
void for_each_entity(int registry_index, F f) {
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (l->item != nullptr) f(static_cast<E*>(l->item));
}

bool holds(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* x) {
  for (int k = 0; k < n; ++k)
    if (nodes[k] == x) return true;
  return false;
}

// An edge shared by several entities is met several times. The test for an existing mid-node makes
// the first visit create it and the later ones do nothing.
void edge_midnode(vmesh_edge_rec* e) {
  if (e->id != 0 && vmesh_edge_midnode(e) == nullptr) vmesh_create_edge_midnode(e);
}

// Lets through sheets that were meshed and whose nodes are output. Slaves are left out, as they
// are for curves.
template <class E>
bool meshed_sheet(const E* e) {
  return e->id != 0 && e->hole == 0 && e->is_virtual == 0 && e->slave != 1 && e->discretized == 1 &&
         vmesh_outputs_nodes(e);
}

bool meshed_region(const vmesh_region_rec* r) {
  return r->id != 0 && r->hole == 0 && r->is_virtual == 0 && r->discretized == 1 && vmesh_outputs_nodes(r);
}

bool meshed_interface(const vmesh_interface_rec* i) {
  return i->id != 0 && i->is_virtual == 0 && i->elem_free == 0 && i->discretized == 1 && vmesh_outputs_nodes(i);
}

// The face slot of the volume element on one side of a triangle.
void put_face_node(vmesh_face_rec* f, const vmesh_elem_slot& link, int side, vmesh_node_rec* node) {
  // Entry k is the slot of the face opposite node k, in the order of the table in
  // vmesh_generate_tetra_face_nodes. If node 3 is the one not on the triangle, the face is {0, 1,
  // 2} and its slot is 0.
  static constexpr int kOpposite[4] = {2, 3, 1, 0};
  switch (link.type()) {
    case VMESH_ELEM_TETRA: {
      auto* t = static_cast<vmesh_tetra_rec*>(link.elem());
      for (int k = 0; k < 4; ++k)
        if (!holds(f->node, 3, t->node[k])) {
          vmesh_get_tetra_extra(t)->face_node[kOpposite[k]] = node;
          return;
        }
      return;
    }
    case VMESH_ELEM_PYRAM: {
      auto* p = static_cast<vmesh_pyram_rec*>(link.elem());
      // Finds the apex, node 4, within the triangle; the base node next to it then selects the
      // slot.
      for (int k = 0; k < 3; ++k) {
        if (f->node[k] != p->node[4]) continue;
        // The triangle is seen in opposite senses from its two sides, so the base node is the one
        // before the apex on side 0 and the one after it on side 1. Triangle {0, 4, 1} on side 0
        // gives base node 0 and slot 1.
        vmesh_node_rec* base = f->node[side == 0 ? (k + 2) % 3 : (k + 1) % 3];
        for (int j = 0; j < 4; ++j)
          if (p->node[j] == base) p->face_node[j + 1] = node;
        return;
      }
      return;
    }
    case VMESH_ELEM_WEDGE: {
      auto* w = static_cast<vmesh_wedge_rec*>(link.elem());
      // Slot 0 is the triangle of nodes 0 to 2 and slot 1 that of nodes 3 to 5, so testing node 0
      // is enough.
      w->face_node[holds(f->node, 3, w->node[0]) ? 0 : 1] = node;
      return;
    }
    default: unexpected("vmesh_generate_face_midnode");
  }
}

void put_quad_node(vmesh_quad_rec* q, const vmesh_elem_slot& link, vmesh_node_rec* node) {
  switch (link.type()) {
    // A pyramid has a single quadrilateral, its base, in slot 0.
    case VMESH_ELEM_PYRAM: static_cast<vmesh_pyram_rec*>(link.elem())->face_node[0] = node; return;
    case VMESH_ELEM_WEDGE: {
      auto* w = static_cast<vmesh_wedge_rec*>(link.elem());
      // Two corners identify the side: without node 0 it is {1, 4, 5, 2}, slot 3; with nodes 0 and
      // 1 it is slot 2; with nodes 0 and 2 it is slot 4.
      if (!holds(q->node, 4, w->node[0]))
        w->face_node[3] = node;
      else if (holds(q->node, 4, w->node[1]))
        w->face_node[2] = node;
      else if (holds(q->node, 4, w->node[2]))
        w->face_node[4] = node;
      return;
    }
    case VMESH_ELEM_HEXA: {
      auto* h = static_cast<vmesh_hexa_rec*>(link.elem());
      auto on = [&](int k) { return holds(q->node, 4, h->node[k]); };
      // Two corners are enough here too. With node 0, a further node 2, 5 or 7 means slot 0, 2 or
      // 5; without it, node 4, 3 or 1 means slot 1, 4 or 3. If nothing matches, the slot stays -1
      // and the element is left unchanged.
      int slot = -1;
      if (on(0))
        slot = on(2) ? 0 : on(5) ? 2 : on(7) ? 5 : -1;
      else
        slot = on(4) ? 1 : on(3) ? 4 : on(1) ? 3 : -1;
      if (slot >= 0) h->face_node[slot] = node;
      return;
    }
    default: unexpected("vmesh_generate_quad_midnode");
  }
}

// Gives the node to the elements on both sides, so that they share it. A side without an element,
// as on the outer boundary, is skipped.
template <class R>
void hand_to_elements(R* r, vmesh_node_rec* node, void (*put)(R*, const vmesh_elem_slot&, int, vmesh_node_rec*)) {
  for (int s = 0; s < 2; ++s)
    if (r->elem[s].elem() != nullptr) put(r, r->elem[s], s, node);
}

void put_quad_node_side(vmesh_quad_rec* q, const vmesh_elem_slot& link, int, vmesh_node_rec* node) {
  put_quad_node(q, link, node);
}

// Interface elements: the boundary nodes of the two faces, the placeholder elsewhere.
vmesh_node_rec* centre_of(vmesh_node_rec* const* nodes, int n, vmesh_node_rec* a, vmesh_node_rec* b) {
  // Looks the face up by one edge and its remaining corners. The placeholder must exist by now, as
  // this function returns it without creating it.
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  if (e == nullptr) return vmesh_discretization.placeholder;
  if (n == 3) {
    if (vmesh_face_rec* f = vmesh_find_face(e, nodes[2])) return vmesh_face_midnode(f);
  } else if (vmesh_quad_rec* q = vmesh_find_edge_quad(e, nodes[2], nodes[3])) {
    return q->midnode;
  }
  return vmesh_discretization.placeholder;
}

// One node with id 0 serves all interfaces. It is taken straight from the pool, so the node count
// and ids do not move. The reset of the run's record clears the pointer, and the next run takes a
// new one.
vmesh_node_rec* placeholder() {
  vmesh_discretization_rec& d = vmesh_discretization;
  if (d.placeholder == nullptr) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_item(vmesh_mesh.node_pool));
    n->id = 0;
    n->type = VMESH_INTERFACE;
    d.placeholder = n;
  }
  return d.placeholder;
}

// Places an unplaced face node: the next node id and the mean of the corners. A slot
// without a node gets a new one (counted by its creation).
int place_face_node(vmesh_node_rec*& slot, vmesh_node_rec* const* corners, const int* face, int n, void* region,
                    int* created) {
  // A node with an id was placed before, for example through the neighbouring element or a sheet,
  // and must not be numbered again.
  if (slot != nullptr && slot->id != 0) return 0;
  if (slot == nullptr) {
    const double origin[3] = {};
    slot = vmesh_create_node(origin, nullptr, VMESH_REGION, region, nullptr);
    ++*created;
  } else {
    vmesh_mesh_count_rec& c = vmesh_mesh.nodes;
    ++c.count;
    // The limit is tested after counting and before an id is given; zero means no limit.
    if (vmesh_mesh.node_limit != 0 && c.count > vmesh_mesh.node_limit)
      VMESH_ERROR(VMESH_MANIP_ERROR, 4015, "vmesh_generate_region_face_nodes", nullptr);
    slot->id = ++c.last_id;
  }
  // For corners with x of 0, 3 and 6 the node gets x = 3.
  for (int j = 0; j < 3; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += corners[face[k]]->point[j];
    slot->point[j] = s / n;
  }
  return 1;
}

// Most elements hold their face nodes themselves; tetrahedra keep them in a separate extra record,
// which the overload below reaches.
template <class R>
vmesh_node_rec** face_slots(R* r) {
  return r->face_node;
}
vmesh_node_rec** face_slots(vmesh_tetra_rec* t) { return vmesh_get_tetra_extra(t)->face_node; }

// Each row of faces lists the corners of one face, and sizes tells how many of the four entries
// are read. The fourth entry of a triangle is a filler.
template <class R, int F>
int place_faces(R* r, void* region, const int (&faces)[F][4], const int (&sizes)[F]) {
  if (r->id == 0) return 0;
  int placed = 0, created = 0;
  vmesh_node_rec** slots = face_slots(r);
  for (int f = 0; f < F; ++f)
    placed += place_face_node(slots[f], r->node, faces[f], sizes[f], region, &created);
  // Created nodes were already counted for the region by their creation, so only the others are
  // added to all_nodes, while the run's total takes all of them. With three placed, one of them
  // created, all_nodes grows by 2 and counts[0] by 3.
  vmesh_get_mesh_entity(region)->all_nodes += placed - created;
  vmesh_discretization.counts[0] += placed;
  return placed;
}

}  // namespace

// Makes the node of a sheet's triangle and hands it to the volume elements on both sides. The
// region stage then finds the slot filled and makes no second node there.
void vmesh_generate_face_midnode(vmesh_face_rec* f) {
  if (f->id == 0) return;
  vmesh_node_rec* n = vmesh_create_face_midnode(f);
  hand_to_elements<vmesh_face_rec>(f, n, put_face_node);
}

void vmesh_generate_quad_midnode(vmesh_quad_rec* q) {
  if (q->id == 0) return;
  vmesh_node_rec* n = vmesh_create_quad_midnode(q);
  hand_to_elements<vmesh_quad_rec>(q, n, put_quad_node_side);
}

// The same hand-over for the temporary faces of a region's front. It is called from
// vmesh_finish_region, while those faces still exist.
void vmesh_generate_region_face_midnode(vmesh_face_rec* f) {
  if (f == nullptr || f->id == 0) return;
  vmesh_node_rec* n = vmesh_create_tmp_face_midnode(f);
  hand_to_elements<vmesh_face_rec>(f, n, put_face_node);
}

void vmesh_generate_region_tmp_quad_midnode(vmesh_quad_rec* q) {
  if (q == nullptr || q->id == 0) return;
  vmesh_node_rec* n = vmesh_create_tmp_quad_midnode(q);
  hand_to_elements<vmesh_quad_rec>(q, n, put_quad_node_side);
}

void vmesh_generate_curve_edge_midnodes(vmesh_curve_rec* c) {
  if (c->id == 0 || c->is_virtual != 0 || c->collapsed != 0 || c->slave == 1) return;
  vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(c);
  // The mesh belongs to the physical parent, whose own visit makes the mid-nodes.
  if (parent != nullptr && parent != c && parent->is_virtual == 0) return;
  const bool all = vmesh_outputs_nodes(c);
  // A curve without node output can still have subcurves that need some of its edges. Those edges
  // carry a mark; only they get a node, and the mark is cleared once used.
  if (!all && c->subcurves == nullptr) return;
  for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) {
    if (all) {
      edge_midnode(e);
    } else if (e->mark != 0) {
      edge_midnode(e);
      e->mark = 0;
    }
  }
}

void vmesh_generate_surface_edge_midnodes(vmesh_surface_rec* s) {
  if (meshed_sheet(s)) for_each_listed<vmesh_edge_rec>(s->edge_listing, edge_midnode);
}
void vmesh_generate_patch_edge_midnodes(vmesh_patch_rec* p) {
  if (meshed_sheet(p)) for_each_listed<vmesh_edge_rec>(p->edge_listing, edge_midnode);
}
void vmesh_generate_shell_edge_midnodes(vmesh_shell_rec* h) {
  if (meshed_sheet(h)) for_each_listed<vmesh_edge_rec>(h->edge_listing, edge_midnode);
}
void vmesh_generate_region_edge_midnodes(vmesh_region_rec* r) {
  if (meshed_region(r)) for_each_listed<vmesh_edge_rec>(r->edge_listing(), edge_midnode);
}

// Interface edges take the shared placeholder, so they add no nodes to the mesh.
void vmesh_set_interface_edge_midnodes(vmesh_interface_rec* i) {
  if (!meshed_interface(i)) return;
  vmesh_node_rec* p = placeholder();
  for_each_listed<vmesh_edge_rec>(vmesh_get_interface_mesh(i)->edges,
                                  [&](vmesh_edge_rec* e) { vmesh_set_edge_midnode(e, p); });
}

void vmesh_generate_surface_face_midnodes(vmesh_surface_rec* s) {
  if (!meshed_sheet(s)) return;
  for_each_listed<vmesh_face_rec>(s->face_listing, vmesh_generate_face_midnode);
  for_each_listed<vmesh_quad_rec>(s->quad_listing, vmesh_generate_quad_midnode);
}
void vmesh_generate_patch_face_midnodes(vmesh_patch_rec* p) {
  if (!meshed_sheet(p)) return;
  for_each_listed<vmesh_face_rec>(p->face_listing, vmesh_generate_face_midnode);
  for_each_listed<vmesh_quad_rec>(p->quad_listing, vmesh_generate_quad_midnode);
}
void vmesh_generate_shell_face_midnodes(vmesh_shell_rec* h) {
  if (!meshed_sheet(h)) return;
  for_each_listed<vmesh_face_rec>(h->face_listing, vmesh_generate_face_midnode);
  for_each_listed<vmesh_quad_rec>(h->quad_listing, vmesh_generate_quad_midnode);
}

// Adds one inner node to each element with an id, whatever its kind.
void vmesh_generate_region_bubble_nodes(vmesh_region_rec* r) {
  if (!meshed_region(r)) return;
  for_each_listed<vmesh_tetra_rec>(r->tetra_listing(), [](vmesh_tetra_rec* t) {
    if (t->id != 0) vmesh_create_tetra_bubble_node(t);
  });
  for_each_listed<vmesh_pyram_rec>(r->pyram_listing(), [](vmesh_pyram_rec* p) {
    if (p->id != 0) vmesh_create_pyram_bubble_node(p);
  });
  for_each_listed<vmesh_wedge_rec>(r->wedge_listing(), [](vmesh_wedge_rec* w) {
    if (w->id != 0) vmesh_create_wedge_bubble_node(w);
  });
  for_each_listed<vmesh_hexa_rec>(r->hexa_listing(), [](vmesh_hexa_rec* h) {
    if (h->id != 0) vmesh_create_hexa_bubble_node(h);
  });
}

void vmesh_set_interface_quad_midnodes(vmesh_interface_rec* i) {
  if (!meshed_interface(i)) return;
  vmesh_node_rec* p = placeholder();
  for_each_listed<vmesh_quad_rec>(vmesh_get_interface_mesh(i)->quads, [&](vmesh_quad_rec* q) { q->midnode = p; });
}

// Sheets must have their face nodes by now, because the two end faces of an element borrow them
// through centre_of.
void vmesh_set_interface_element_midnodes(vmesh_interface_rec* i) {
  if (!meshed_interface(i)) return;
  // This call also ensures that the placeholder exists before centre_of falls back on it.
  vmesh_node_rec* p = placeholder();
  const vmesh_interface_mesh_rec* m = vmesh_get_interface_mesh(i);
  for_each_listed<vmesh_wedge_rec>(m->wedges, [&](vmesh_wedge_rec* w) {
    // Slots 2 to 4 are the sides between the two triangles; slots 0 and 1 are the triangles
    // themselves.
    for (int k = 2; k < 5; ++k) w->face_node[k] = p;
    w->bubble = p;
    w->face_node[0] = centre_of(w->node, 3, w->node[0], w->node[1]);
    vmesh_node_rec* const top[3] = {w->node[3], w->node[4], w->node[5]};
    w->face_node[1] = centre_of(top, 3, top[0], top[1]);
  });
  for_each_listed<vmesh_hexa_rec>(m->hexas, [&](vmesh_hexa_rec* h) {
    // The same layout as for wedges: the four sides in slots 2 to 5 take the placeholder, and
    // slots 0 and 1 are the two end quadrilaterals.
    for (int k = 2; k < 6; ++k) h->face_node[k] = p;
    h->bubble = p;
    h->face_node[0] = centre_of(h->node, 4, h->node[0], h->node[1]);
    vmesh_node_rec* const top[4] = {h->node[4], h->node[5], h->node[6], h->node[7]};
    h->face_node[1] = centre_of(top, 4, top[0], top[1]);
  });
}

int vmesh_generate_tetra_face_nodes(vmesh_tetra_rec* t) {
  // Slot s holds the face opposite the node k with {2, 3, 1, 0}[k] = s, as the face
  // nodes are handed to the slots and read by the output.
  static constexpr int faces[4][4] = {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}};
  static constexpr int sizes[4] = {3, 3, 3, 3};
  return place_faces<vmesh_tetra_rec, 4>(t, vmesh_tetra_region(t), faces, sizes);
}
// Slot 0 is the base, and slot j + 1 is the triangle on the base edge that starts at node j. The
// order has to match the slots chosen in put_face_node and put_quad_node.
int vmesh_generate_pyram_face_nodes(vmesh_pyram_rec* p) {
  static constexpr int faces[5][4] = {{0, 1, 2, 3}, {0, 4, 1}, {1, 4, 2}, {2, 4, 3}, {3, 4, 0}};
  static constexpr int sizes[5] = {4, 3, 3, 3, 3};
  return place_faces<vmesh_pyram_rec, 5>(p, p->region, faces, sizes);
}
// Both triangles come first, then the three sides, in the slot order that put_face_node and
// put_quad_node use. Changing one table without the other would place a node at the centre of the
// wrong face.
int vmesh_generate_wedge_face_nodes(vmesh_wedge_rec* w) {
  static constexpr int faces[5][4] = {{0, 1, 2}, {3, 4, 5}, {0, 3, 4, 1}, {1, 4, 5, 2}, {2, 5, 3, 0}};
  static constexpr int sizes[5] = {3, 3, 4, 4, 4};
  return place_faces<vmesh_wedge_rec, 5>(w, w->entity, faces, sizes);
}
// The slot order is the one put_quad_node works out from the corners, so the two must be changed
// together.
int vmesh_generate_hexa_face_nodes(vmesh_hexa_rec* h) {
  static constexpr int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  static constexpr int sizes[6] = {4, 4, 4, 4, 4, 4};
  return place_faces<vmesh_hexa_rec, 6>(h, h->entity, faces, sizes);
}

// Faces shared by two elements are placed once: the first element gives the node its id, and the
// second finds it set.
void vmesh_generate_region_face_nodes(vmesh_region_rec* r) {
  if (!meshed_region(r)) return;
  for_each_listed<vmesh_tetra_rec>(r->tetra_listing(), vmesh_generate_tetra_face_nodes);
  for_each_listed<vmesh_pyram_rec>(r->pyram_listing(), vmesh_generate_pyram_face_nodes);
  for_each_listed<vmesh_wedge_rec>(r->wedge_listing(), vmesh_generate_wedge_face_nodes);
  for_each_listed<vmesh_hexa_rec>(r->hexa_listing(), vmesh_generate_hexa_face_nodes);
}

void vmesh_generate_midnodes() {
  vmesh_discretization_rec& d = vmesh_discretization;
  // The count before the stage is kept so that only the mid-nodes made here are added to the run's
  // total.
  const int before = vmesh_mesh.midnode_count;
  for_each_entity<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_generate_curve_edge_midnodes);
  for_each_entity<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_generate_surface_edge_midnodes);
  for_each_entity<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_generate_patch_edge_midnodes);
  for_each_entity<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_generate_shell_edge_midnodes);
  for_each_entity<vmesh_region_rec>(VMESH_REG_REGION, vmesh_generate_region_edge_midnodes);
  for_each_entity<vmesh_interface_rec>(VMESH_REG_INTERFACE, vmesh_set_interface_edge_midnodes);
  d.counts[0] += vmesh_mesh.midnode_count - before;
  // Quadratic meshes without bubbles are complete at this point.
  if (d.bubbles != 1) return;
  const int centres = vmesh_mesh.centre_count, bubbles = vmesh_mesh.bubble_count;
  // Sheets go before regions and interfaces: region elements must find the sheets' nodes in their
  // slots, and interface elements look them up by face.
  for_each_entity<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_generate_surface_face_midnodes);
  for_each_entity<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_generate_patch_face_midnodes);
  for_each_entity<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_generate_shell_face_midnodes);
  for_each_entity<vmesh_region_rec>(VMESH_REG_REGION, [](vmesh_region_rec* r) {
    vmesh_generate_region_face_nodes(r);
    vmesh_generate_region_bubble_nodes(r);
  });
  for_each_entity<vmesh_interface_rec>(VMESH_REG_INTERFACE, [](vmesh_interface_rec* i) {
    vmesh_set_interface_quad_midnodes(i);
    vmesh_set_interface_element_midnodes(i);
  });
  // Only centre and bubble nodes made in this stage are added here. The face nodes of regions were
  // already added to the total by place_faces.
  d.counts[0] += (vmesh_mesh.centre_count - centres) + (vmesh_mesh.bubble_count - bubbles);
}
