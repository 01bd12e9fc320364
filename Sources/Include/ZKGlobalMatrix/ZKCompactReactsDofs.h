// The per-node dof bit maps of the current model, found or created by name in its heap
// of dof maps: "LHS_BCS_SLAVE_DOFS_MAP" and "LHS_BCS_MASTER_DOFS_MAP" (the slave and
// master dofs of the constraint records) and "REQUEST_COMPACT_REACTS_DOFS_MAP" and
// "SUPPRESS_COMPACT_REACTS_DOFS_MAP" (slave dofs whose compact reactions are requested
// or suppressed). A map pointer that is still null is looked up and kept.
#pragma once

#include "ZKGlobalMatrix/ZKConstraintElimination.h"

class ZKFEModel;

// Both maps of the current model; filled from its records while the slave map is empty.
void map_master_and_slave_dofs(ZKDofsBitMap*& slaves, ZKDofsBitMap*& masters);
// Kind 1 (request) or 2 (suppress) sets the dof's bit in its map, which is created when
// missing; any other kind does nothing.
void register_output_comp_react_dof(int node, int dof, int kind, ZKFEModel* model, ZKDofsBitMap*& request,
                                    ZKDofsBitMap*& suppress);
// Every slave of every constraint record of the current model with the record's kind.
void register_output_comp_reacts_dofs_map();
// 1 when the map exists, holds the node and has the dof's bit.
int output_comp_react_dof_is_requested(int node, int dof, ZKDofsBitMap*& request);
int output_comp_react_dof_is_suppressed(int node, int dof, ZKDofsBitMap*& suppress);
