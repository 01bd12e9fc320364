// The node-merge stage: the passes over the model's entities that pair master and slave
// items and merge the slave meshes into their masters, in their fixed order.
#include <cmath>
#include <cstdint>
#include <utility>

#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/zelto_glue.h"

namespace {

// The one listing that for_entities walks, shared by every pass here.
// vmesh_set_master_slave_entities replaces it whole, and vmesh_get_master_slave_entities hands it
// out by reference, so a change made through that reference is seen by the next walk.
std::vector<vmesh_master_slave_entity_rec> entities;

enum : int {
  K_VERTEX = 1 << 0,
  K_CURVE = 1 << 1,
  K_SURFACE = 1 << 2,
  K_PATCH = 1 << 3,
  K_SHELL = 1 << 4,
  K_REGION = 1 << 5,
  K_INTERFACE = 1 << 6,
  K_BOUNDARY = K_SURFACE | K_PATCH | K_SHELL,
  K_LINES = K_CURVE | K_BOUNDARY,
  K_GEOMETRIC = K_VERTEX | K_LINES,
};

// A kind outside the seven listed gives 0, which meets no mask, so for_entities could never select
// it.
int kind_bit(int kind) {
  switch (kind) {
    case VMESH_VERTEX: return K_VERTEX;
    case VMESH_CURVE: return K_CURVE;
    case VMESH_SURFACE: return K_SURFACE;
    case VMESH_PATCH: return K_PATCH;
    case VMESH_SHELL: return K_SHELL;
    case VMESH_REGION: return K_REGION;
    case VMESH_INTERFACE: return K_INTERFACE;
    default: return 0;
  }
}

// Kinds in model order: vertices, curves, surfaces, patches, shells, regions, interfaces.
constexpr int kOrder[] = {VMESH_VERTEX, VMESH_CURVE, VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL, VMESH_REGION,
                          VMESH_INTERFACE};

// The flags are asked for at each call and not kept in the record, so a pass sees the state at the
// moment it reaches the entity.
int ms_flags(const vmesh_master_slave_entity_rec& e) { return vmesh_get_master_slave_flags(e.kind, e.entity); }
bool is_slave(const vmesh_master_slave_entity_rec& e) { return (ms_flags(e) & VMESH_MS_SLAVE) != 0; }
bool is_master(const vmesh_master_slave_entity_rec& e) { return (ms_flags(e) & VMESH_MS_MASTER) != 0; }

// The listing is walked once per wanted kind, so kOrder decides first and the listing's own order
// only within a kind: K_LINES visits curves, then surfaces, patches and shells. The visit must not
// add or remove entities, as that would invalidate the running loop.
template <class Visit>
void for_entities(int kinds, Visit visit) {
  for (int kind : kOrder) {
    if ((kind_bit(kind) & kinds) == 0) continue;
    for (vmesh_master_slave_entity_rec& e : entities)
      if (e.kind == kind) visit(e);
  }
}

// Deleted records (id 0) stay in the listings the meshers leave; they take part in nothing.
template <class Rec, class Visit>
void for_listed(vmesh_pool_rec* listing, Visit visit) {
  if (listing == nullptr) return;
  // Pool places count from 1. The count is read again each round, so items appended during the
  // visit are visited too.
  for (int i = 1; i <= listing->count; ++i) {
    auto* item = static_cast<Rec*>(vmesh_get_pool_pointer_at(listing, i));
    if (item != nullptr && item->id != 0) visit(item);
  }
}

template <class Visit>
void for_nodes(const vmesh_master_slave_entity_rec& e, Visit visit) {
  // A vertex has its single node in the record itself and no listing; its node is visited whatever
  // its id, without the test for_listed makes.
  if (e.kind == VMESH_VERTEX) {
    if (e.node != nullptr) visit(e.node);
    return;
  }
  for_listed<vmesh_node_rec>(e.nodes, visit);
}

// Each pointer is read as an int32_t, so the id must be the first member of whatever record it
// points to. A second call with the same list restores the ids.
void negate_ids(const std::vector<void*>& list) {
  for (void* entity : list) *static_cast<int32_t*>(entity) = -*static_cast<int32_t*>(entity);
}

// An entity that was not discretized is left alone. The others lose the master and mark of their
// edges, and patches also the marks of their faces and quads, so that the searches start without
// links from an earlier merge.
void clear_links(vmesh_master_slave_entity_rec& e) {
  if (e.discretized == 0) return;
  for_listed<vmesh_edge_rec>(e.edges, [](vmesh_edge_rec* edge) {
    vmesh_set_edge_master(edge, nullptr);
    edge->mark = 0;
  });
  if (e.kind != VMESH_PATCH) return;
  for_listed<vmesh_face_rec>(e.faces, [](vmesh_face_rec* f) { f->mark = 0; });
  for_listed<vmesh_quad_rec>(e.quads, [](vmesh_quad_rec* q) { q->mark = 0; });
}

// The ids of the coinciding entities are negative only while the nodes of this entity are
// searched. The second negation must always follow, or later readers would find the ids with the
// wrong sign. The restriction is 1 exactly when that list is not empty.
void locate_masters(vmesh_master_slave_entity_rec& e) {
  const int restriction = e.coinciding.empty() ? 0 : 1;
  negate_ids(e.coinciding);
  for_nodes(e, [&](vmesh_node_rec* n) { vmesh_locate_master_node(n, restriction); });
  negate_ids(e.coinciding);
}

// Every pass walks the active entities of its kinds that are slave (first routine) or
// master (second routine).
template <class Slave, class Master>
void pass(int kinds, Slave slave, Master master) {
  for_entities(kinds, [&](vmesh_master_slave_entity_rec& e) {
    if (e.active == 0) return;
    // An entity that carries both flags is handled as a slave only; one with neither is passed
    // over.
    if (is_slave(e))
      slave(e);
    else if (is_master(e))
      master(e);
  });
}
void none(vmesh_master_slave_entity_rec&) {}

// The hexas come last because a degenerate one is handed the region's wedge listing: wedges added
// there are not walked by the wedge replacement above. The listing's pointer goes by address, so
// it can also change during the hexa loop.
void replace_region_nodes(vmesh_master_slave_entity_rec& e, int side_links) {
  for_listed<vmesh_tetra_rec>(e.tetras, vmesh_replace_slave_tetra_nodes);
  for_listed<vmesh_pyram_rec>(e.pyrams, vmesh_replace_slave_pyram_nodes);
  for_listed<vmesh_wedge_rec>(e.wedges, vmesh_replace_slave_wedge_nodes);
  for_listed<vmesh_hexa_rec>(e.hexas, [&](vmesh_hexa_rec* h) {
    if (vmesh_replace_slave_hexa_nodes(h) != 0 && e.hexa_mapping != 0)
      vmesh_check_hexa_degeneracy(h, &e.wedges, side_links);
  });
  // Only after the hexas is the wedge listing final, so the pointer is copied back to its home
  // here and not earlier.
  if (e.wedge_home != nullptr) *e.wedge_home = e.wedges;
  if (e.hexa_mapping == 0 || e.wedges == nullptr) return;
  vmesh_master_slave.wedge_chain.push_back(e.wedges);
  vmesh_master_slave.wedge_total += e.wedges->count;
}

// This does not go through pass, since entities that are neither master nor slave need it too: a
// region's elements can hold slave nodes of the surfaces around it. Slave entities are skipped.
void replace_element_nodes(int side_links) {
  for_entities(K_BOUNDARY | K_REGION | K_INTERFACE, [&](vmesh_master_slave_entity_rec& e) {
    if (e.active == 0 || e.node_output == 0 || is_slave(e)) return;
    if (e.kind == VMESH_REGION) return replace_region_nodes(e, side_links);
    if (e.kind == VMESH_INTERFACE) {
      for_listed<vmesh_quad_rec>(e.quads, vmesh_replace_slave_quad_nodes);
      for_listed<vmesh_wedge_rec>(e.wedges, vmesh_update_interface_wedge_nodes);
      for_listed<vmesh_hexa_rec>(e.hexas, vmesh_update_interface_hexa_nodes);
      return;
    }
    for_listed<vmesh_face_rec>(e.faces, vmesh_replace_slave_face_nodes);
    for_listed<vmesh_quad_rec>(e.quads, vmesh_replace_slave_quad_nodes);
  });
}

}  // namespace

void vmesh_set_master_slave_entities(std::vector<vmesh_master_slave_entity_rec> list) { entities = std::move(list); }
std::vector<vmesh_master_slave_entity_rec>& vmesh_get_master_slave_entities() { return entities; }

// Links are found from nodes up to edges and then faces and quads, each level before the next.
// Merging follows, then the replacement of nodes in the elements, and the slave nodes are deleted
// last, because the steps before still go from a slave node to its master.
void vmesh_merge_master_slave_nodes() {
  // A negative value means that no distance was recorded; if it is still negative at the end, no
  // warning is given.
  vmesh_master_slave.largest_distance2 = -1.0;
  const int output_spec = vmesh_settings.o.output_spec;
  const int side_links = (output_spec & 32) != 0 ? 1 : 0;
  // This runs over all entities of these kinds, active or not and whatever their flags, unlike the
  // passes below.
  for_entities(K_LINES, clear_links);
  pass(K_GEOMETRIC, locate_masters, none);
  pass(K_GEOMETRIC, none, [](auto& e) { for_nodes(e, vmesh_locate_slave_node); });
  pass(K_GEOMETRIC, [](auto& e) { for_nodes(e, vmesh_mark_master_node); }, none);
  pass(K_LINES, [](auto& e) { for_listed<vmesh_edge_rec>(e.edges, vmesh_find_master_edge); }, none);
  pass(K_LINES, none, [](auto& e) { for_listed<vmesh_edge_rec>(e.edges, vmesh_find_slave_edge); });
  pass(
      K_BOUNDARY,
      [](auto& e) {
        for_listed<vmesh_face_rec>(e.faces, vmesh_find_master_face);
        for_listed<vmesh_quad_rec>(e.quads, vmesh_find_master_quad);
      },
      none);
  pass(K_BOUNDARY, none, [](auto& e) {
    for_listed<vmesh_face_rec>(e.faces, vmesh_find_slave_face);
    for_listed<vmesh_quad_rec>(e.quads, vmesh_find_slave_quad);
  });
  pass(
      K_BOUNDARY,
      [](auto& e) {
        for_listed<vmesh_face_rec>(e.faces, vmesh_release_slave_face);
        for_listed<vmesh_quad_rec>(e.quads, vmesh_release_slave_quad);
      },
      [](auto& e) {
        for_listed<vmesh_face_rec>(e.faces, vmesh_release_slaves_of_master_face);
        for_listed<vmesh_quad_rec>(e.quads, vmesh_release_slaves_of_master_quad);
      });
  pass(
      K_GEOMETRIC,
      [](auto& e) {
        for_nodes(e, [](vmesh_node_rec* s) {
          // Only a slave node with a negative id is merged here; its master is looked up at this
          // moment, so the links from the passes above must still stand.
          if (s->id < 0) vmesh_merge_slave_node(vmesh_get_master_of(s), s);
        });
      },
      [](auto& e) { for_nodes(e, vmesh_merge_slaves_of_master_node); });
  pass(
      K_LINES,
      [](auto& e) {
        for_listed<vmesh_edge_rec>(e.edges, [](vmesh_edge_rec* s) {
          if (s->id < 0) vmesh_merge_slave_edge(static_cast<vmesh_edge_rec*>(vmesh_edge_master(s)), s);
        });
      },
      [](auto& e) { for_listed<vmesh_edge_rec>(e.edges, vmesh_merge_slaves_of_master_edge); });
  // Degenerate hexas can turn into wedges even in a mesh that had none, so the pool must exist
  // before the elements are walked.
  if (vmesh_mesh.wedge_pool == nullptr) vmesh_mesh.wedge_pool = vmesh_create_pool(10, sizeof(vmesh_wedge_rec));
  replace_element_nodes(side_links);
  // The condition groups as (bit 16 set or degree 3) ? 1 : 0. An output_spec of 32 with degree 2
  // gives 0, while an output_spec of 0 with degree 3 gives 1.
  const int reconnect = (output_spec & 16) != 0 || vmesh_settings.o.degree == 3 ? 1 : 0;
  pass(
      K_BOUNDARY,
      [&](auto& e) {
        for_listed<vmesh_face_rec>(e.faces, [&](vmesh_face_rec* f) { vmesh_settle_slave_face(f, reconnect); });
        for_listed<vmesh_quad_rec>(e.quads, [&](vmesh_quad_rec* q) { vmesh_settle_slave_quad(q, reconnect); });
      },
      [&](auto& e) {
        for_listed<vmesh_face_rec>(e.faces, [&](vmesh_face_rec* f) { vmesh_settle_master_face(f, reconnect); });
        for_listed<vmesh_quad_rec>(e.quads, [&](vmesh_quad_rec* q) { vmesh_settle_master_quad(q, reconnect); });
      });
  pass(
      K_GEOMETRIC, [](auto& e) { for_nodes(e, vmesh_delete_slave_node); },
      [](auto& e) { for_nodes(e, vmesh_delete_slaves_of_master_node); });
  // The distance is kept squared and its root is taken only for the message: 4e-6 is reported as
  // 2e-3. A recorded distance of exactly 0 also warns.
  if (vmesh_master_slave.largest_distance2 >= 0.0) {
    VMESH_WARNING(8398, "%e", std::sqrt(vmesh_master_slave.largest_distance2));
    ++vmesh_run.warning_count;
  }
}
