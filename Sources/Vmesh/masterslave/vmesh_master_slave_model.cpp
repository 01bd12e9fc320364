// What the node-merge stage reads of the geometric model: the master/slave flags of the
// entity records and, in model order, every entity with its activity, coinciding
// entities and mesh listings.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Works on each record kind that has the four fields. Only the value 1 counts as set, and the bits
// are independent: slave = 1 with nomaster = 1 gives VMESH_MS_SLAVE | VMESH_MS_NO_MASTER.
template <class E>
int flags_of_record(const E* e) {
  return (e->slave == 1 ? VMESH_MS_SLAVE : 0) | (e->master == 1 ? VMESH_MS_MASTER : 0) |
         (e->noslave == 1 ? VMESH_MS_NO_SLAVE : 0) | (e->nomaster == 1 ? VMESH_MS_NO_MASTER : 0);
}

// A record of id 0 (a shell whose boundary cancelled out) takes no part.
void add_items(std::vector<void*>& out, const vmesh_list_rec* list) {
  // The id is read as the first 32-bit integer of the record, so the lists may hold only items
  // that begin with one. Null items are skipped before that read.
  for (; list != nullptr; list = list->next)
    if (list->item != nullptr && *static_cast<const int32_t*>(list->item) != 0) out.push_back(list->item);
}

template <class E, class F>
void for_registered(int registry_index, F f) {
  // The next pointer is read after the call, so f must not remove the current entry from the
  // registry.
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (l->item != nullptr) f(static_cast<E*>(l->item));
}

// The record's common part: an entity takes part when it has an id, is real, is meshed and
// passes the kind's own test (open).
template <class E>
vmesh_master_slave_entity_rec entry(int kind, E* e, bool open = true) {
  vmesh_master_slave_entity_rec r;
  r.kind = kind;
  r.entity = e;
  r.discretized = e->discretized;
  // All of the conditions must hold, and discretized must be exactly 1. An inactive entity still
  // gets a record; it differs only in this flag.
  r.active = open && e->id != 0 && e->is_virtual == 0 && e->discretized == 1 ? 1 : 0;
  r.node_output = vmesh_outputs_nodes(e) ? 1 : 0;
  return r;
}

// Surfaces, patches and shells: one record each, listings and the three coincidence lists.
template <class E>
vmesh_master_slave_entity_rec sheet_entry(int kind, E* e) {
  // A sheet marked as a hole is inactive, although its listings and coinciding entities are still
  // filled in.
  vmesh_master_slave_entity_rec r = entry(kind, e, e->hole == 0);
  // The three lists end up in one vector, so coinciding entities of different kinds stand side by
  // side without their kind.
  add_items(r.coinciding, e->coincide_surfaces);
  add_items(r.coinciding, e->coincide_patches);
  add_items(r.coinciding, e->coincide_shells);
  r.nodes = e->node_listing, r.edges = e->edge_listing, r.faces = e->face_listing, r.quads = e->quad_listing;
  return r;
}

}  // namespace

void vmesh_set_slave_mesh_facts() {
  // Copies the flag from the model record to the mesh entity and normalises it: 1 stays 1, any
  // other value becomes 0.
  const auto mark = [](auto* e) { vmesh_get_mesh_entity(e)->slave = e->slave == 1 ? 1 : 0; };
  for_registered<vmesh_surface_rec>(VMESH_REG_SURFACE, mark);
  for_registered<vmesh_patch_rec>(VMESH_REG_PATCH, mark);
  for_registered<vmesh_shell_rec>(VMESH_REG_SHELL, mark);
  // An interface's two side entities, which the element lookups and checks of its
  // wedges and hexas compare with.
  for_registered<vmesh_interface_rec>(VMESH_REG_INTERFACE, [](vmesh_interface_rec* i) {
    vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(i);
    // An interface has one kind for both of its sides, hence the same value twice; index 0 belongs
    // to side1 and index 1 to side2.
    m->side_type[0] = m->side_type[1] = i->side_kind;
    m->side_entity[0] = i->side1;
    m->side_entity[1] = i->side2;
  });
}

// Has the signature that vmesh_set_master_slave_flags accepts. The kind selects the cast, so it
// must describe the entity truthfully.
int vmesh_entity_master_slave_flags(int kind, const void* entity) {
  if (entity == nullptr) return 0;
  switch (kind) {
    case VMESH_VERTEX: return flags_of_record(static_cast<const vmesh_vertex_rec*>(entity));
    case VMESH_CURVE: return flags_of_record(static_cast<const vmesh_curve_rec*>(entity));
    case VMESH_SURFACE: return flags_of_record(static_cast<const vmesh_surface_rec*>(entity));
    case VMESH_PATCH: return flags_of_record(static_cast<const vmesh_patch_rec*>(entity));
    case VMESH_SHELL: return flags_of_record(static_cast<const vmesh_shell_rec*>(entity));
    // Regions and interfaces carry no such flags here, so pairing never bars them.
    default: return 0;
  }
}

// The order of the result is fixed: vertices, curves, surfaces, patches, shells, regions,
// interfaces, and within a kind the order of its registry list.
std::vector<vmesh_master_slave_entity_rec> vmesh_collect_master_slave_entities() {
  std::vector<vmesh_master_slave_entity_rec> out;
  for_registered<vmesh_vertex_rec>(VMESH_REG_VERTEX, [&](vmesh_vertex_rec* v) {
    vmesh_master_slave_entity_rec r = entry(VMESH_VERTEX, v);
    add_items(r.coinciding, v->coinciding);
    // A vertex has a single node instead of a listing.
    r.node = v->node;
    out.push_back(std::move(r));
  });
  for_registered<vmesh_curve_rec>(VMESH_REG_CURVE, [&](vmesh_curve_rec* c) {
    // A collapsed curve is recorded as inactive.
    vmesh_master_slave_entity_rec r = entry(VMESH_CURVE, c, c->collapsed == 0);
    add_items(r.coinciding, c->coinciding);
    // The test is on discretized and not on active, so a collapsed or virtual curve that is meshed
    // still brings its listings. Without a mesh they keep their initial values.
    if (r.discretized == 1) {
      r.nodes = vmesh_get_curve_node_listing(c);
      r.edges = vmesh_get_curve_edge_listing(c);
    }
    out.push_back(std::move(r));
  });
  for_registered<vmesh_surface_rec>(VMESH_REG_SURFACE,
                                    [&](vmesh_surface_rec* s) { out.push_back(sheet_entry(VMESH_SURFACE, s)); });
  for_registered<vmesh_patch_rec>(VMESH_REG_PATCH, [&](vmesh_patch_rec* p) { out.push_back(sheet_entry(VMESH_PATCH, p)); });
  for_registered<vmesh_shell_rec>(VMESH_REG_SHELL, [&](vmesh_shell_rec* h) { out.push_back(sheet_entry(VMESH_SHELL, h)); });
  for_registered<vmesh_region_rec>(VMESH_REG_REGION, [&](vmesh_region_rec* g) {
    // A region has no test of its own and no coinciding entities to collect.
    vmesh_master_slave_entity_rec r = entry(VMESH_REGION, g);
    r.hexa_mapping = g->mapped != 0 ? 1 : 0;
    r.nodes = g->node_listing(), r.edges = g->edge_listing(), r.faces = g->face_listing();
    r.tetras = g->tetra_listing(), r.quads = g->quad_listing(), r.pyrams = g->pyram_listing();
    r.wedges = g->wedge_listing(), r.hexas = g->hexa_listing();
    // The other members hold the list heads as they are now. This one is the address of the
    // region's own head, through which the list can be changed in place, and it is valid only as
    // long as the region record exists.
    r.wedge_home = &g->wedge_listing();
    out.push_back(std::move(r));
  });
  for_registered<vmesh_interface_rec>(VMESH_REG_INTERFACE, [&](vmesh_interface_rec* i) {
    vmesh_master_slave_entity_rec r = entry(VMESH_INTERFACE, i);
    if (r.discretized == 1) {
      // The mesh record is fetched only for a meshed interface, and no node or face listing is
      // taken from it.
      const vmesh_interface_mesh_rec* m = vmesh_get_interface_mesh(i);
      r.edges = m->edges, r.quads = m->quads, r.wedges = m->wedges, r.hexas = m->hexas;
    }
    out.push_back(std::move(r));
  });
  return out;
}
