// Pairing of slave edges, faces and quads with master ones: every side of the item
// votes for the items its node (edge) group bounds; the item with one vote per side is
// the partner. The records' mark serves as the counter and is 0 again afterwards.
#include <cstdint>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Linking a slave negates its id, so messages print the magnitude: id -12 is reported as 12.
long id_of(int32_t id) { return static_cast<long>(id < 0 ? -id : id); }
long entity_id(const void* entity) { return entity != nullptr ? *static_cast<const int32_t*>(entity) : 0; }

// Master searches bar items of slave or no-master entities, slave searches those of
// master or no-slave entities; items on regions and interfaces are never barred.
bool barred(int type, const void* entity, bool master_search, bool edges) {
  // Curves are tested only when edges are being paired. A face or quad search passes edges as
  // false, so for it a curve type counts as untested and passes.
  const bool tested =
      type == VMESH_SURFACE || type == VMESH_PATCH || type == VMESH_SHELL || (edges && type == VMESH_CURVE);
  if (!tested) return false;
  const int bar = master_search ? VMESH_MS_NO_MASTER | VMESH_MS_SLAVE : VMESH_MS_NO_SLAVE | VMESH_MS_MASTER;
  return (vmesh_get_master_slave_flags(type, entity) & bar) != 0;
}

// The node group: the node, its master and the master's other slaves, or its slaves.
template <class Visit>
void for_node_group(vmesh_node_rec* n, Visit visit) {
  // Each member of the group must be visited exactly once, because a repeated visit would count as
  // an extra vote later on.
  visit(n);
  // The sign of the id decides how the node's shared field is read: negative means it holds the
  // master, while a node whose master field points to itself holds a slave list there. A node that
  // is neither forms a group of one.
  if (n->id < 0) {
    vmesh_node_rec* m = vmesh_get_master_of(n);
    visit(m);
    for (vmesh_list_rec* l = vmesh_get_slaves_of(m); l != nullptr; l = l->next)
      if (l->item != n) visit(static_cast<vmesh_node_rec*>(l->item));
  } else if (n->master == n) {
    for (vmesh_list_rec* l = vmesh_get_slaves_of(n); l != nullptr; l = l->next)
      visit(static_cast<vmesh_node_rec*>(l->item));
  }
}

// The edge group: the edge, its master and the master's other slaves, or its slaves.
template <class Visit>
void for_edge_group(vmesh_edge_rec* e, Visit visit) {
  visit(e);
  // This one field serves both roles. It is null for an unpaired edge, the master for a slave, and
  // the head of the slave list for a master, so the sign of the id has to be checked before it is
  // cast.
  if (vmesh_edge_master(e) == nullptr) return;
  if (e->id < 0) {
    auto* m = static_cast<vmesh_edge_rec*>(vmesh_edge_master(e));
    visit(m);
    for (vmesh_list_rec* l = vmesh_get_slave_edges(m); l != nullptr; l = l->next)
      if (l->item != e) visit(static_cast<vmesh_edge_rec*>(l->item));
  } else {
    for (vmesh_list_rec* l = vmesh_get_slave_edges(e); l != nullptr; l = l->next)
      visit(static_cast<vmesh_edge_rec*>(l->item));
  }
}

// Traits for pairing edges, where a side is an end node. If the edge joins nodes 1 and 2 whose
// masters are 11 and 12, the edge 11-12 is listed at both masters and gets two votes, while an
// edge 11-13 gets one and drops out. The end nodes must therefore be paired before their edges.
struct edge_kind {
  using item = vmesh_edge_rec;
  static constexpr int sides = 2;
  static constexpr bool edges = true;
  static constexpr int ambiguous[2] = {4215, 4218};  // master search, slave search
  static constexpr int partners = 4222;
  static constexpr int chain[2] = {4230, 4226};
  // The row is 0 for a master search and 1 for a slave search; the column comes from kind_index:
  // curve, surface, patch, shell.
  static constexpr int not_found[2][4] = {{4005, 4006, 4007, 4008}, {4009, 4190, 4191, 4192}};
  template <class Visit>
  static void for_listed(item* q, Visit visit) {
    for (vmesh_node_rec* end : q->node)
      for_node_group(end, [&](vmesh_node_rec* n) {
        for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) visit(static_cast<item*>(l->item));
      });
  }
  // Meaningful only for a negative id; on a master edge the same field is the slave list.
  static item* master_of(const item* s) { return static_cast<item*>(vmesh_edge_master(s)); }
  // A slave edge also has the master field set, but vmesh_link_slave_edge points its midnode at
  // the edge itself. That self-reference is what tells the two apart here.
  static bool is_master(const item* r) {
    return vmesh_edge_master(r) != nullptr && vmesh_edge_midnode(r) != reinterpret_cast<const vmesh_node_rec*>(r);
  }
  static void link(item* m, item* s) { vmesh_link_slave_edge(m, s); }
  static void add_error(item* q) { vmesh_add_error_edge(q); }
};


// Traits shared by faces and quads, where a side is an edge and the candidates are the elements
// next to the edges of its group. Votes reach the elements across the gap through the edge links,
// so the edges have to be paired first.
template <class Rec, int N, vmesh_edge_rec* (*side_edge)(const Rec*, vmesh_node_rec*, vmesh_node_rec*),
          auto adjacent>
struct element_kind {
  using item = Rec;
  static constexpr int sides = N;
  static constexpr bool edges = false;
  template <class Visit>
  static void for_listed(item* q, Visit visit) {
    for (int i = 0; i < N; ++i) {
      // The modulo closes the outline: for N = 3 the last side, i = 2, runs from node 2 back to
      // node 0.
      vmesh_edge_rec* side = side_edge(q, q->node[i], q->node[(i + 1) % N]);
      // A side without an edge record casts no vote, which normally leaves the candidates short of
      // N and ends in the not-found error.
      if (side == nullptr) continue;
      for_edge_group(side, [&](vmesh_edge_rec* e) {
        for (item* x : adjacent(e)) visit(x);
      });
    }
  }
  // The midnode slot is reused for pairing: a slave keeps its master there, a master the head of
  // its slave list.
  static item* master_of(const item* s) { return reinterpret_cast<item*>(vmesh_midnode_of(s)); }
  // This is also true for a slave, so it is conclusive only after a negative id has been ruled
  // out, as find_slave does.
  static bool is_master(const item* r) { return vmesh_midnode_of(r) != nullptr; }
};

struct face_kind : element_kind<vmesh_face_rec, 3, vmesh_get_face_edge, vmesh_edge_faces> {
  static constexpr int ambiguous[2] = {4216, 4219};
  static constexpr int partners = 4223;
  static constexpr int chain[2] = {4231, 4227};
  // The 0 in the curve column means there is no message for a face on a curve; not_found then
  // raises 3864 instead.
  static constexpr int not_found[2][4] = {{0, 4193, 4194, 4195}, {0, 4196, 4197, 4198}};
  static void link(item* m, item* s) { vmesh_link_slave_face(m, s); }
  static void add_error(item* q) { vmesh_add_error_face(q); }
};

struct quad_kind : element_kind<vmesh_quad_rec, 4, vmesh_get_quad_edge, vmesh_edge_quad_records> {
  static constexpr int ambiguous[2] = {4217, 4220};
  static constexpr int partners = 4224;
  static constexpr int chain[2] = {4232, 4228};
  static constexpr int not_found[2][4] = {{0, 4199, 4200, 4201}, {0, 4202, 4203, 4204}};
  static void link(item* m, item* s) { vmesh_link_slave_quad(m, s); }
  static void add_error(item* q) { vmesh_add_error_quad(q); }
};

// Gives the column of the not_found tables, or -1 for a kind that has none, such as a region.
int kind_index(int type) {
  switch (type) {
    case VMESH_CURVE: return 0;
    case VMESH_SURFACE: return 1;
    case VMESH_PATCH: return 2;
    case VMESH_SHELL: return 3;
    default: return -1;
  }
}

void add_error_entity(int type, void* entity) {
  switch (type) {
    case VMESH_CURVE: vmesh_add_error_curve(entity); break;
    case VMESH_SURFACE: vmesh_add_error_surface(entity); break;
    case VMESH_PATCH: vmesh_add_error_patch(entity); break;
    // Only shells reach the default, since not_found has already refused the kinds that kind_index
    // maps to -1.
    default: vmesh_add_error_shell(entity); break;
  }
}

template <class K>
[[noreturn]] void not_found(typename K::item* q, bool master_search) {
  const int k = kind_index(q->type);
  const int number = k < 0 ? 0 : K::not_found[master_search ? 0 : 1][k];
  if (number == 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_find_partner", nullptr);
  // The entity and the item are put on the error lists first, because VMESH_ERROR does not return.
  add_error_entity(q->type, q->entity);
  K::add_error(q);
  long n[4] = {};
  for (int i = 0; i < K::sides; ++i) n[i] = id_of(q->node[i]->id);
  const long id = id_of(q->id), owner = entity_id(q->entity);
  if constexpr (K::sides == 2)
    VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_find_partner", "%ld %ld %ld %ld", id, n[0], n[1], owner);
  else if constexpr (K::sides == 3)
    VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_find_partner", "%ld %ld %ld %ld %ld", id, n[0], n[1], n[2],
                owner);
  else
    VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_find_partner", "%ld %ld %ld %ld %ld %ld", id, n[0], n[1], n[2],
                n[3], owner);
}

template <class K>
bool slave_of(const typename K::item* r, const typename K::item* q) {
  // The sign is tested first, as master_of on a master would return its slave list.
  return r->id < 0 && K::master_of(r) == q;
}

// Votes, then collects the candidates while resetting every mark; null when none.
template <class K>
typename K::item* vote(typename K::item* q, bool master_search, bool* ambiguous) {
  using item = typename K::item;
  // The item itself is excluded, since it lies in its own sides' groups and would otherwise win
  // with a full count.
  auto passes = [&](const item* c) { return c != q && !barred(c->type, c->entity, master_search, K::edges); };
  // Marks must be 0 on entry, because the votes are added to whatever is there.
  K::for_listed(q, [&](item* c) {
    if (passes(c)) ++c->mark;
  });
  item* result = nullptr;
  *ambiguous = false;
  K::for_listed(q, [&](item* c) {
    // The mark is read and cleared on the first visit, so an item met again is not collected
    // twice: a face with three votes reads 3, then 0 and 0. This walk covers the same groups as
    // the first, which is why no vote is left behind.
    const int votes = c->mark;
    c->mark = 0;
    if (c == q || votes != K::sides) return;
    if (result == nullptr) {
      result = c;
    } else if (master_search || !(slave_of<K>(result, q) && slave_of<K>(c, q))) {
      *ambiguous = true;
    }
  });
  return result;
}

template <class K>
void find_master(typename K::item* q) {
  if (q->id == 0) return;
  bool ambiguous = false;
  typename K::item* r = vote<K>(q, true, &ambiguous);
  // Errors are raised after vote has finished, so the marks are already back at 0.
  if (ambiguous) VMESH_ERROR(VMESH_MANIP_ERROR, K::ambiguous[0], "vmesh_find_master", "%ld", id_of(q->id));
  if (r == nullptr) not_found<K>(q, true);
  // An item that is already a slave is only checked against the result. Linking it again would
  // turn its negative id positive.
  if (q->id < 0) {
    typename K::item* present = K::master_of(q);
    if (present != r)
      VMESH_ERROR(VMESH_MANIP_ERROR, K::partners, "vmesh_find_master", "%ld %ld %ld", id_of(present->id),
                  id_of(r->id), id_of(q->id));
    return;
  }
  // The partner is a slave itself, and accepting it would build a chain of relations.
  if (r->id < 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, K::chain[0], "vmesh_find_master", "%ld %ld", id_of(r->id), id_of(q->id));
  K::link(r, q);
}

template <class K>
void find_slave(typename K::item* q) {
  if (q->id == 0) return;
  bool ambiguous = false;
  typename K::item* r = vote<K>(q, false, &ambiguous);
  if (ambiguous) VMESH_ERROR(VMESH_MANIP_ERROR, K::ambiguous[1], "vmesh_find_slave", "%ld", id_of(q->id));
  if (r == nullptr) not_found<K>(q, false);
  if (r->id < 0) {
    typename K::item* present = K::master_of(r);
    if (present != q)
      VMESH_ERROR(VMESH_MANIP_ERROR, K::partners, "vmesh_find_slave", "%ld %ld %ld", id_of(present->id),
                  id_of(q->id), id_of(r->id));
    return;
  }
  // The candidate has slaves of its own; linking it would overwrite its slave list with a master
  // pointer.
  if (K::is_master(r))
    VMESH_ERROR(VMESH_MANIP_ERROR, K::chain[1], "vmesh_find_slave", "%ld %ld", id_of(r->id), id_of(q->id));
  K::link(q, r);
}

template <class Rec>
void link_element(Rec* m, Rec* s) {
  // Expects a positive id in s and no slaves of its own, since this overwrites its midnode slot
  // and the next line flips the sign, 7 becoming -7.
  vmesh_set_midnode_of(s, reinterpret_cast<vmesh_node_rec*>(m));
  s->id = -s->id;
  auto* slaves = reinterpret_cast<vmesh_list_rec*>(vmesh_midnode_of(m));
  vmesh_add_item_to_head(&slaves, s);
  // Adding at the head changes the head, so it is written back. For the first slave the slot was
  // null, which reads as an empty list.
  vmesh_set_midnode_of(m, reinterpret_cast<vmesh_node_rec*>(slaves));
}

}  // namespace

void vmesh_link_slave_edge(vmesh_edge_rec* m, vmesh_edge_rec* s) {
  vmesh_set_edge_master(s, m);
  s->id = -s->id;
  // The self-reference marks the edge as a slave for edge_kind::is_master.
  vmesh_set_edge_midnode(s, reinterpret_cast<vmesh_node_rec*>(s));
  auto* slaves = vmesh_get_slave_edges(m);
  vmesh_add_item_to_head(&slaves, s);
  vmesh_set_edge_master(m, slaves);
}

void vmesh_link_slave_face(vmesh_face_rec* m, vmesh_face_rec* s) { link_element(m, s); }
void vmesh_link_slave_quad(vmesh_quad_rec* m, vmesh_quad_rec* s) { link_element(m, s); }

void vmesh_find_master_edge(vmesh_edge_rec* e) { find_master<edge_kind>(e); }
void vmesh_find_slave_edge(vmesh_edge_rec* e) { find_slave<edge_kind>(e); }
void vmesh_find_master_face(vmesh_face_rec* f) { find_master<face_kind>(f); }
void vmesh_find_slave_face(vmesh_face_rec* f) { find_slave<face_kind>(f); }
void vmesh_find_master_quad(vmesh_quad_rec* q) { find_master<quad_kind>(q); }
void vmesh_find_slave_quad(vmesh_quad_rec* q) { find_slave<quad_kind>(q); }
