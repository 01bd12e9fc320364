// After merging: the volume elements bounded by a slave face or quad become those of its
// master, hexas collapsed by the merge turn into wedges, and interface elements keep a
// base side on the entities that form the interface.
#include <cstdint>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Moves volume-element links from slave faces and quads to their masters, then repairs the volume
// elements themselves. The settle functions pair each slave with its master through the midnode
// field and call reconnect, which needs to know whether the two run the same way, since that
// decides which side of the master a link belongs to. Settled slaves are retired by setting their
// id to 0. The interface updates and the hexa check work on one element at a time and rely on its
// nodes showing the merge.
long entity_id(const void* entity) { return entity != nullptr ? *static_cast<const int32_t*>(entity) : 0; }

bool boundary_kind(int type) { return type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL; }

// The boundary-associated-element output flag of a surface, patch or shell.
int32_t* bassoc_flag(int type, void* entity) {
  if (type == VMESH_SURFACE) return &static_cast<vmesh_surface_rec*>(entity)->output_bassoc;
  if (type == VMESH_PATCH) return &static_cast<vmesh_patch_rec*>(entity)->output_bassoc;
  if (type == VMESH_SHELL) return &static_cast<vmesh_shell_rec*>(entity)->output_bassoc;
  return nullptr;
}

// p (a node of the face holding a slave node) corresponds to q of the other face.
bool corresponds(const vmesh_node_rec* p, const vmesh_node_rec* q) {
  if (p->id < 0) return vmesh_get_master_of(p) == q;
  if (q->id < 0) return vmesh_get_master_of(q) == p;
  return p == q;
}

template <int N>
int find_corresponding(vmesh_node_rec* const (&in)[N], const vmesh_node_rec* p) {
  for (int i = 0; i < N; ++i)
    if (corresponds(p, in[i])) return i;
  return -1;
}

template <int N>
int first_slave(vmesh_node_rec* const (&node)[N]) {
  for (int i = 0; i < N; ++i)
    if (node[i]->id < 0) return i;
  return -1;
}

// 1 when the faces run the same way, 0 when opposite.
template <int N>
bool same_orientation(vmesh_node_rec* const (&m)[N], vmesh_node_rec* const (&s)[N]) {
  auto follow = [](vmesh_node_rec* const (&a)[N], vmesh_node_rec* const (&b)[N], int i) {
    // One matched corner and its successor settle the sense. For a master A B C and a slave whose
    // corners map to A C B, A is found at index 0, but the next corners are B and C, so the faces
    // are opposite.
    const int j = find_corresponding(b, a[i]);
    if (j < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_reconnect_master_slave_elems", nullptr);
    return corresponds(a[(i + 1) % N], b[(j + 1) % N]);
  };
  if (const int i = first_slave(s); i >= 0) return follow(s, m, i);
  if (const int i = first_slave(m); i >= 0) return follow(m, s, i);
  // With no slave node left on either side, the corners can be compared directly. If s[0] is not
  // among the master's corners, the faces count as running the same way.
  for (int j = 0; j < N; ++j)
    if (m[j] == s[0]) return m[(j + 1) % N] == s[1];
  return true;
}

template <class Rec, int N>
void reconnect(Rec* m, Rec* s) {
  const bool same = same_orientation<N>(m->node, s->node);
  bool brought = false;
  for (int i = 0; i < 2; ++i) {
    if (!s->elem[i].made()) continue;
    brought = true;
    // Opposite faces have their sides swapped, so the slave's side 0 feeds the master's side 1.
    vmesh_elem_slot& target = m->elem[same ? i : 1 - i];
    if (!target.filled()) {
      target = s->elem[i];
      s->elem[i].unmake();
    } else if (s->elem[i].filled()) {
      // Both elements claim the same side and the master keeps its own. The entity's
      // associated-element output is switched off, which also limits the warning to one per
      // entity.
      int32_t* flag = bassoc_flag(m->type, m->entity);
      if (flag != nullptr && *flag != 0) {
        *flag = 0;
        const int number = m->type == VMESH_SURFACE ? 8351 : m->type == VMESH_PATCH ? 8352 : 8353;
        VMESH_WARNING(number, "%ld", entity_id(m->entity));
        ++vmesh_run.warning_count;
      }
    }
  }
  if (brought && boundary_kind(m->type)) vmesh_get_mesh_entity(m->entity)->links_taken = 1;
}

template <class Rec, int N>
void settle_slave(Rec* s, int do_reconnect) {
  if (s->id == 0) return;
  // On a slave the midnode field holds its master; on a master it holds the list of its slaves, as
  // settle_master reads it.
  auto* m = reinterpret_cast<Rec*>(vmesh_midnode_of(s));
  if (m != nullptr) {
    const bool master_entity = boundary_kind(m->type) &&
                               (vmesh_get_master_slave_flags(m->type, m->entity) & VMESH_MS_MASTER) != 0;
    // A master whose entity is itself flagged as master keeps its list, which settle_master walks
    // and then clears.
    if (!master_entity) vmesh_set_midnode_of(m, nullptr);
    if (do_reconnect != 0) reconnect<Rec, N>(m, s);
  }
  s->id = 0;
}

template <class Rec, int N>
void settle_master(Rec* m, int do_reconnect) {
  if (m->id == 0) return;
  for (vmesh_list_rec* l = reinterpret_cast<vmesh_list_rec*>(vmesh_midnode_of(m)); l != nullptr; l = l->next) {
    auto* s = static_cast<Rec*>(l->item);
    // Slaves on an entity flagged as slave are left to settle_slave; handling them here as well
    // would bring their links over twice.
    if (boundary_kind(s->type) && (vmesh_get_master_slave_flags(s->type, s->entity) & VMESH_MS_SLAVE) != 0) continue;
    if (do_reconnect != 0) reconnect<Rec, N>(m, s);
    s->id = 0;
  }
  vmesh_set_midnode_of(m, nullptr);
}

bool on_interface_side(const void* interface, const void* entity) {
  if (entity == nullptr) return false;
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(interface);
  return e->side_entity[0] == entity || e->side_entity[1] == entity;
}

// Hexa sides by their corners, and per collapsed side and pattern the wedge's nodes
// and side links (1-based numbers of the hexa's).
constexpr int kHexaSide[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
struct wedge_of {
  int node[6];
  int side[5];
};
// The first index is the pattern, the second the collapsed side. If side 1 folds with 1 = 2 and 3
// = 4, sides 3 and 5 shrink to the triangles 1 5 6 and 4 8 7, which become the wedge's bases. Its
// links come from sides 3, 5, 6, 2, 4: the two bases first, then the remaining sides, with the
// collapsed one left out.
constexpr wedge_of kWedge[2][6] = {
    {{{1, 5, 6, 4, 8, 7}, {3, 5, 6, 2, 4}},
     {{5, 2, 1, 8, 3, 4}, {3, 5, 4, 1, 6}},
     {{1, 3, 4, 5, 7, 8}, {1, 2, 4, 5, 6}},
     {{2, 4, 1, 6, 8, 5}, {1, 2, 5, 6, 3}},
     {{3, 1, 2, 7, 5, 6}, {1, 2, 6, 3, 4}},
     {{4, 2, 3, 8, 6, 7}, {1, 2, 3, 4, 5}}},
    {{{2, 6, 7, 1, 5, 8}, {4, 6, 3, 2, 5}},
     {{6, 3, 2, 8, 4, 1}, {4, 6, 5, 1, 3}},
     {{2, 7, 3, 1, 8, 4}, {4, 6, 2, 5, 1}},
     {{2, 1, 5, 3, 4, 8}, {3, 5, 1, 6, 2}},
     {{3, 2, 6, 4, 1, 5}, {4, 6, 1, 3, 2}},
     {{1, 6, 2, 4, 7, 3}, {3, 5, 2, 4, 1}}}};

// The neighbour's link that names the hexa now names the wedge.
template <class Rec, int N>
void redirect(Rec* neighbour, const vmesh_hexa_rec* h, vmesh_wedge_rec* w) {
  for (vmesh_elem_link_rec* link : neighbour->side)
    if (link != nullptr && link->elem == h) {
      link->type = VMESH_ELEM_WEDGE;
      link->elem = w;
      return;
    }
}

void tell_neighbours(const vmesh_hexa_rec* h, vmesh_wedge_rec* w) {
  for (const vmesh_elem_link_rec* link : h->side) {
    if (link == nullptr || link->elem == nullptr) continue;
    switch (link->type) {
      case VMESH_ELEM_WEDGE: redirect<vmesh_wedge_rec, 5>(static_cast<vmesh_wedge_rec*>(link->elem), h, w); break;
      case VMESH_ELEM_HEXA: redirect<vmesh_hexa_rec, 6>(static_cast<vmesh_hexa_rec*>(link->elem), h, w); break;
      case VMESH_ELEM_TETRA:
      // A collapsed hexa can only be handed on to hexa and wedge neighbours here; the other two
      // kinds stop the run.
      case VMESH_ELEM_PYRAM: VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_hexa_degeneracy", nullptr);
      default: break;
    }
  }
}

}  // namespace

void vmesh_reconnect_master_slave_face_elems(vmesh_face_rec* m, vmesh_face_rec* s) { reconnect<vmesh_face_rec, 3>(m, s); }
void vmesh_reconnect_master_slave_quad_elems(vmesh_quad_rec* m, vmesh_quad_rec* s) { reconnect<vmesh_quad_rec, 4>(m, s); }
void vmesh_settle_slave_face(vmesh_face_rec* s, int r) { settle_slave<vmesh_face_rec, 3>(s, r); }
void vmesh_settle_slave_quad(vmesh_quad_rec* s, int r) { settle_slave<vmesh_quad_rec, 4>(s, r); }
void vmesh_settle_master_face(vmesh_face_rec* m, int r) { settle_master<vmesh_face_rec, 3>(m, r); }
void vmesh_settle_master_quad(vmesh_quad_rec* m, int r) { settle_master<vmesh_quad_rec, 4>(m, r); }

void vmesh_update_interface_hexa_nodes(vmesh_hexa_rec* h) {
  if (h->id == 0) return;
  // Slave nodes are replaced first, because the edge and quad are then looked up by the element's
  // current corners.
  vmesh_replace_slave_hexa_nodes(h);
  for (int base = 0; base < 2; ++base) {
    vmesh_node_rec* const* n = h->node + 4 * base;
    vmesh_edge_rec* e = vmesh_get_hexa_edge(h, n[0], n[1]);
    vmesh_quad_rec* q = e != nullptr ? vmesh_find_edge_quad(e, n[2], n[3]) : nullptr;
    // One base on either side entity is enough; the error is raised only when both bases fail.
    if (q != nullptr && on_interface_side(h->entity, q->entity)) return;
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 4237, "vmesh_update_interface_hexa_nodes", "%ld", static_cast<long>(h->id));
}

void vmesh_update_interface_wedge_nodes(vmesh_wedge_rec* w) {
  if (w->id == 0) return;
  vmesh_replace_slave_wedge_nodes(w);
  for (int base = 0; base < 2; ++base) {
    vmesh_node_rec* const* n = w->node + 3 * base;
    vmesh_edge_rec* e = vmesh_get_wedge_edge(w, n[0], n[1]);
    vmesh_face_rec* f = e != nullptr ? vmesh_find_face(e, n[2]) : nullptr;
    if (f != nullptr && on_interface_side(w->entity, f->entity)) return;
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 4236, "vmesh_update_interface_wedge_nodes", "%ld", static_cast<long>(w->id));
}

int vmesh_check_hexa_degeneracy(vmesh_hexa_rec* h, vmesh_pool_rec** wedges, int side_links) {
  int side = -1, pattern = 0;
  // The search ends at the first collapsed side. A side folds into a line when its corners
  // coincide in neighbouring pairs, and which pairs they are selects the table half.
  for (int k = 0; k < 6 && side < 0; ++k) {
    vmesh_node_rec* a = h->node[kHexaSide[k][0] - 1];
    vmesh_node_rec* b = h->node[kHexaSide[k][1] - 1];
    vmesh_node_rec* c = h->node[kHexaSide[k][2] - 1];
    vmesh_node_rec* d = h->node[kHexaSide[k][3] - 1];
    if (a == b && b == c && c == d) VMESH_ERROR(VMESH_MANIP_ERROR, 3865, "vmesh_check_hexa_degeneracy", nullptr);
    if (a == b && c == d)
      side = k, pattern = 0;
    else if (b == c && d == a)
      side = k, pattern = 1;
  }
  // Returns 0 and leaves the hexa as it is when no side has collapsed, 1 when a wedge has replaced
  // it.
  if (side < 0) return 0;
  const wedge_of& of = kWedge[pattern][side];
  vmesh_node_rec* node[6];
  for (int i = 0; i < 6; ++i) node[i] = h->node[of.node[i] - 1];
  // The pool is made with the first wedge, so the caller must start with a null pointer and pass
  // the same one for later hexas.
  if (*wedges == nullptr) *wedges = vmesh_create_pool(100, sizeof(void*));
  vmesh_wedge_rec* w = vmesh_create_wedge(node, h->type, h->entity, *wedges);
  if (side_links != 0) {
    // The wedge takes over the hexa's link records themselves, and the neighbours are then told to
    // name the wedge, so the connection holds from both ends.
    for (int i = 0; i < 5; ++i) w->side[i] = h->side[of.side[i] - 1];
    tell_neighbours(h, w);
  }
  h->id = 0;
  if (h->entity != nullptr) --vmesh_get_mesh_entity(h->entity)->hexas_live;
  --vmesh_mesh.hexas.count;
  return 1;
}
