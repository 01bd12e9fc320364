// Master/slave node matching: the nodes of slave entities are paired with the master
// nodes at (nearly) their position, and master nodes find the slave nodes on them.
#pragma once

#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_mesh.h"

// Master/slave flags of an entity.
enum {
  VMESH_MS_SLAVE = 1,
  VMESH_MS_MASTER = 2,
  VMESH_MS_NO_SLAVE = 4,
  VMESH_MS_NO_MASTER = 8,
};

// The flags of a vertex, curve, surface, patch or shell record; the entity records
// answer through the routine they register (none: no flag is set).
using vmesh_master_slave_flags_fn = int (*)(int kind, const void* entity);
void vmesh_set_master_slave_flags(vmesh_master_slave_flags_fn flags);
// The flags of an entity of the given kind (0 for regions and interfaces).
int vmesh_get_master_slave_flags(int kind, const void* entity);

struct vmesh_master_slave_rec {
  double largest_distance2 = -1.0;  // largest squared distance of a new pair
  // Wedges made from collapsed hexas of mapped regions, listing by listing, for the output.
  std::vector<vmesh_pool_rec*> wedge_chain;
  int32_t wedge_total = 0;
};
extern vmesh_master_slave_rec vmesh_master_slave;

// restriction 1: only nodes of the coinciding entities (their ids negated by the caller),
// or vertex and curve nodes bounding them, can be the master.
void vmesh_locate_master_node(vmesh_node_rec* node, int restriction);
void vmesh_locate_slave_node(vmesh_node_rec* node);
void vmesh_mark_master_node(vmesh_node_rec* node);
void vmesh_set_master_node(vmesh_node_rec* master, vmesh_node_rec* slave);
void vmesh_add_slave_node(vmesh_node_rec* master, vmesh_node_rec* slave);

// A slave node's master and a master node's list of slaves (both kept in octant).
inline vmesh_node_rec* vmesh_get_master_of(const vmesh_node_rec* slave) {
  return reinterpret_cast<vmesh_node_rec*>(slave->octant);
}
inline vmesh_list_rec* vmesh_get_slaves_of(const vmesh_node_rec* master) {
  return reinterpret_cast<vmesh_list_rec*>(master->octant);
}

// Edges, faces and quads of slave entities are paired with the coinciding items of
// master entities by a vote over the node (edge) groups of their sides.
void vmesh_find_master_edge(vmesh_edge_rec* edge);
void vmesh_find_slave_edge(vmesh_edge_rec* edge);
void vmesh_find_master_face(vmesh_face_rec* face);
void vmesh_find_slave_face(vmesh_face_rec* face);
void vmesh_find_master_quad(vmesh_quad_rec* quad);
void vmesh_find_slave_quad(vmesh_quad_rec* quad);
void vmesh_link_slave_edge(vmesh_edge_rec* master, vmesh_edge_rec* slave);
void vmesh_link_slave_face(vmesh_face_rec* master, vmesh_face_rec* slave);
void vmesh_link_slave_quad(vmesh_quad_rec* master, vmesh_quad_rec* slave);

// Partner links: a slave edge's master edge and a master edge's slave list (in master);
// for faces and quads the same kept in midnode.
inline vmesh_list_rec* vmesh_get_slave_edges(const vmesh_edge_rec* master) {
  return static_cast<vmesh_list_rec*>(vmesh_edge_master(master));
}
inline vmesh_face_rec* vmesh_get_master_face(const vmesh_face_rec* slave) {
  return reinterpret_cast<vmesh_face_rec*>(vmesh_face_midnode(slave));
}
inline vmesh_list_rec* vmesh_get_slave_faces(const vmesh_face_rec* master) {
  return reinterpret_cast<vmesh_list_rec*>(vmesh_face_midnode(master));
}
inline vmesh_quad_rec* vmesh_get_master_quad(const vmesh_quad_rec* slave) {
  return reinterpret_cast<vmesh_quad_rec*>(slave->midnode);
}
inline vmesh_list_rec* vmesh_get_slave_quads(const vmesh_quad_rec* master) {
  return reinterpret_cast<vmesh_list_rec*>(master->midnode);
}

// Merging: slave items leave the curve edges without partner, slave nodes and edges hand
// their lists to the masters, elements name masters instead of slaves, slaves go.
void vmesh_release_slave_face(vmesh_face_rec* face);
void vmesh_release_slave_quad(vmesh_quad_rec* quad);
void vmesh_release_slaves_of_master_face(vmesh_face_rec* master);
void vmesh_release_slaves_of_master_quad(vmesh_quad_rec* master);
void vmesh_merge_slave_node(vmesh_node_rec* master, vmesh_node_rec* slave);
void vmesh_merge_slaves_of_master_node(vmesh_node_rec* master);
void vmesh_merge_slave_edge(vmesh_edge_rec* master, vmesh_edge_rec* slave);
void vmesh_merge_slaves_of_master_edge(vmesh_edge_rec* master);
// 1 when a node was replaced.
int vmesh_replace_slave_face_nodes(vmesh_face_rec* face);
int vmesh_replace_slave_quad_nodes(vmesh_quad_rec* quad);
int vmesh_replace_slave_tetra_nodes(vmesh_tetra_rec* tetra);
int vmesh_replace_slave_pyram_nodes(vmesh_pyram_rec* pyram);
int vmesh_replace_slave_wedge_nodes(vmesh_wedge_rec* wedge);
int vmesh_replace_slave_hexa_nodes(vmesh_hexa_rec* hexa);
void vmesh_delete_slave_node(vmesh_node_rec* slave);
void vmesh_delete_slaves_of_master_node(vmesh_node_rec* master);

// Element links of slave faces and quads pass to their masters; elements changed by the
// merge are checked. reconnect 0: the slaves are deleted without moving links.
void vmesh_reconnect_master_slave_face_elems(vmesh_face_rec* master, vmesh_face_rec* slave);
void vmesh_reconnect_master_slave_quad_elems(vmesh_quad_rec* master, vmesh_quad_rec* slave);
void vmesh_settle_slave_face(vmesh_face_rec* slave, int reconnect);
void vmesh_settle_slave_quad(vmesh_quad_rec* slave, int reconnect);
void vmesh_settle_master_face(vmesh_face_rec* master, int reconnect);
void vmesh_settle_master_quad(vmesh_quad_rec* master, int reconnect);
void vmesh_update_interface_hexa_nodes(vmesh_hexa_rec* hexa);
void vmesh_update_interface_wedge_nodes(vmesh_wedge_rec* wedge);
// Replaces a region hexa with a side collapsed into an edge by a wedge put into
// *wedges (made when null); side_links 1 passes the side links on. 1 when replaced.
int vmesh_check_hexa_degeneracy(vmesh_hexa_rec* hexa, vmesh_pool_rec** wedges, int side_links);

// One vertex, curve, surface, patch, shell, region or interface as the merge stage sees
// it: its state and the listings (pools of record pointers) of its mesh.
struct vmesh_master_slave_entity_rec {
  int32_t kind = 0;
  void* entity = nullptr;  // the entity record; it begins with the id
  int32_t discretized = 1;
  int32_t active = 1;  // not virtual, not excluded, discretized
  int32_t node_output = 1;
  int32_t hexa_mapping = 0;         // regions
  std::vector<void*> coinciding;    // entity records the master search is restricted to
  vmesh_node_rec* node = nullptr;   // a vertex's node
  vmesh_pool_rec *nodes = nullptr, *edges = nullptr, *faces = nullptr, *quads = nullptr, *tetras = nullptr,
                 *pyrams = nullptr, *wedges = nullptr, *hexas = nullptr;
  // A region's own wedge listing slot: the wedges of its collapsed hexas go there, in a
  // listing made on demand when the region had none.
  vmesh_pool_rec** wedge_home = nullptr;
};

// Gives the mesh side of every surface, patch and shell its slave fact, which the element
// and edge lookups read to pass over slave copies, and that of every interface its sides.
void vmesh_set_slave_mesh_facts();
// The flags the model's vertex, curve, surface, patch and shell records carry.
int vmesh_entity_master_slave_flags(int kind, const void* entity);
// Every vertex, curve, surface, patch, shell, region and interface of the model, in model order.
std::vector<vmesh_master_slave_entity_rec> vmesh_collect_master_slave_entities();
// The entities of the model in model order, handed over before the stage runs.
void vmesh_set_master_slave_entities(std::vector<vmesh_master_slave_entity_rec> entities);
std::vector<vmesh_master_slave_entity_rec>& vmesh_get_master_slave_entities();
// The node-merge stage: pairs nodes, edges, faces and quads of slave entities with their
// masters and merges them into one conforming mesh.
void vmesh_merge_master_slave_nodes();
