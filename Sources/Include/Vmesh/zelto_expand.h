// Expanded node selections of mesher entities: an entity's own nodes together with those
// of its boundary and of the entities fixed to it, under the entity's list name followed
// by the generator's expansion suffix. Each entry takes an id, or the record itself
// (the id is then not used); 0 when the entity cannot be found, else 1.
#pragma once

int zelto_expand_curve_selection(int id, void* record);
int zelto_expand_patch_selection(int id, void* record);
int zelto_expand_interface_selection(int id, void* record);
int zelto_expand_surface_selection(int id, void* record);
int zelto_expand_shell_selection(int id, void* record);
int zelto_expand_region_selection(int id, void* record);
// VMESH_EXPAND_SELECTIONS ALL: every curve, then every patch, interface, surface, shell
// and region, each kind in the order of its entity list.
void zelto_expand_all_selections();
