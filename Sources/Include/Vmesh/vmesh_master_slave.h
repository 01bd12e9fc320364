// Master/slave node matching: the nodes of slave entities are paired with the master
// nodes at (nearly) their position, and master nodes find the slave nodes on them.
#pragma once

#include <cstdint>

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

struct vmesh_master_slave_rec {
  double largest_distance2 = -1.0;  // largest squared distance of a new pair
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
