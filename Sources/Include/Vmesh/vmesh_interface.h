// Interfaces of the mesher's model: two entities of one kind joined by interface
// elements. The record, creation, lookup, removal, the completion check and the stream
// record.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_registry.h"

struct vmesh_listing_rec;

// Side kinds use the owner codes; 7 while no object keyword has set one.
constexpr int32_t VMESH_INTERFACE_NO_SIDE = 7;

struct vmesh_interface_rec {
  int32_t id = 0;
  int32_t property = 0;
  int32_t work_value = 0;
  int32_t is_virtual = 0;
  int32_t weak = 0;
  int32_t simple = 0;
  int32_t octree_mirror = 0;
  int32_t octree_given = 0;
  int32_t elem_free = 0;
  int32_t discretized = 0;
  int32_t output_nodes = 0, output_elems = 1;
  int32_t mode_value = 0;
  int32_t side_kind = VMESH_INTERFACE_NO_SIDE;
  void* side1 = nullptr;
  void* side2 = nullptr;
  vmesh_list_rec* depends_on[VMESH_KIND_COUNT] = {};
  vmesh_list_rec* dependents[VMESH_KIND_COUNT] = {};
  int32_t elem_group1 = 0, elem_group2 = 0;
  char* node_property = nullptr;
  char* elem_property = nullptr;
  // Mesh data of the meshing stage: work data and the listings of nodes, edges,
  // quadrilaterals, wedges and hexahedra.
  void* mesh_work = nullptr;
  vmesh_listing_rec* nodes = nullptr;
  vmesh_listing_rec* edges = nullptr;
  vmesh_listing_rec* quads = nullptr;
  vmesh_listing_rec* wedges = nullptr;
  vmesh_listing_rec* hexas = nullptr;
};

// A new record for the id, not registered (3930 above the maximum id).
vmesh_interface_rec* vmesh_create_interface(int id);
vmesh_interface_rec* vmesh_get_interface_by_id(int id);
vmesh_interface_rec* vmesh_lookup_interface(int id);
vmesh_interface_rec* vmesh_get_next_interface(vmesh_interface_rec* interface, int wrap);
vmesh_interface_rec* vmesh_get_prev_interface(vmesh_interface_rec* interface, int wrap);
// Frees what the record owns; the record stays.
void vmesh_destroy_interface(vmesh_interface_rec* interface, void* ignored = nullptr);
void vmesh_clear_interface_mesh(vmesh_interface_rec* interface);
void vmesh_remove_interface(vmesh_interface_rec* interface, void* user);
// The two sides of the kind joined, each linked once on both sides.
void vmesh_set_interface_sides(vmesh_interface_rec* interface, int side_kind, void* side1, void* side2);
// A finished statement must have named the object kind and its two entities (3938), so
// that every stored interface can be read back.
void vmesh_check_interface_completion(const vmesh_interface_rec* interface);

void vmesh_write_interface_to_file(const vmesh_interface_rec* interface);
void vmesh_read_interface_from_file(vmesh_interface_rec* interface);
void vmesh_write_interface_list_to_file(const vmesh_list_rec* list);
void vmesh_read_interface_list_from_file(vmesh_list_rec** list);
