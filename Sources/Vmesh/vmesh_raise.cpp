// Typed error ends of the mesher and the error lists of entities and mesh items.
#include "Vmesh/vmesh_error.h"

#include <initializer_list>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Maps a list number to the address of the matching head pointer in the global model, so that
// callers can replace the head itself. A number outside 0 to VMESH_ERROR_LIST_COUNT - 1 gives
// null.
vmesh_list_rec** error_list(int which) {
  vmesh_model_rec& m = vmesh_model;
  // The position in this table is the list number, so the entries have to stand in the order of
  // the VMESH_ERROR_ constants passed by the functions below.
  vmesh_list_rec** lists[VMESH_ERROR_LIST_COUNT] = {
      &m.error_vertices, &m.error_curves, &m.error_surfaces, &m.error_patches, &m.error_shells, &m.error_regions,
      &m.error_interfaces, &m.error_nodes, &m.error_edges, &m.error_faces, &m.error_quads};
  return which >= 0 && which < VMESH_ERROR_LIST_COUNT ? lists[which] : nullptr;
}

// Searches the whole list before adding, so an item reported twice is held once and each add costs
// a walk of the list. A null item is dropped. The list number is not checked here: it has to be
// valid, because the result of error_list is dereferenced directly.
void add_once(int which, void* item) {
  vmesh_list_rec** list = error_list(which);
  if (item != nullptr && vmesh_find_item_list(*list, item) == nullptr) vmesh_add_item_to_head(list, item);
}

// The owner entity of a mesh item by its owner kind; kinds the item cannot have add none.
void add_owner(int kind, void* entity, std::initializer_list<int> allowed) {
  // The switch alone would accept all seven kinds, so the caller's set is tested first. A node
  // whose type is VMESH_INTERFACE, for example, stops here because vmesh_add_error_node leaves
  // that kind out.
  bool ok = false;
  for (int k : allowed) ok = ok || k == kind;
  if (!ok) return;
  switch (kind) {
    case VMESH_VERTEX: add_once(VMESH_ERROR_VERTICES, entity); break;
    case VMESH_CURVE: add_once(VMESH_ERROR_CURVES, entity); break;
    case VMESH_SURFACE: add_once(VMESH_ERROR_SURFACES, entity); break;
    case VMESH_REGION: add_once(VMESH_ERROR_REGIONS, entity); break;
    case VMESH_PATCH: add_once(VMESH_ERROR_PATCHES, entity); break;
    case VMESH_SHELL: add_once(VMESH_ERROR_SHELLS, entity); break;
    case VMESH_INTERFACE: add_once(VMESH_ERROR_INTERFACES, entity); break;
    default: break;
  }
}

}  // namespace

// The arguments are unnamed and unused: only the error code reaches vmesh_terminate. The raise
// functions that follow work the same way and differ in the code they pass.
void vmesh_raise_alloc_error(const char*, const char*, const char*, int) {
  vmesh_terminate(nullptr, VMESH_ALLOC_ERROR, 0);
}
void vmesh_raise_manip_error(const char*, const char*, const char*, int) {
  vmesh_terminate(nullptr, VMESH_MANIP_ERROR, 0);
}
void vmesh_raise_limit_error(const char*, const char*, const char*, int) {
  vmesh_terminate(nullptr, VMESH_LIMIT_ERROR, 0);
}
void vmesh_raise_file_error(const char*, const char*, const char*, int) {
  vmesh_terminate(nullptr, VMESH_FILE_ERROR, 0);
}
void vmesh_raise_bin_input_error(const char*, const char*, const char*, int, const char*) {
  vmesh_terminate(nullptr, VMESH_BIN_INPUT_ERROR, 0);
}
void vmesh_raise_bin_output_error(const char*, const char*, const char*, int, const char*) {
  vmesh_terminate(nullptr, VMESH_BIN_OUTPUT_ERROR, 0);
}
void vmesh_raise_input_error(const char*, const char*, const char*, int, const char*, const char*) {
  vmesh_terminate(nullptr, VMESH_INPUT_ERROR, 0);
}
void vmesh_raise_output_error(const char*, const char*, const char*, int, const char*, const char*) {
  vmesh_terminate(nullptr, VMESH_OUTPUT_ERROR, 0);
}
void vmesh_raise_option_error(const char*, const char*, const char*, const char*, int) {
  vmesh_terminate(nullptr, VMESH_OPTION_ERROR, 0);
}

void vmesh_exit(int type) { zelto_fatal_exit(type); }

// There is one marker for the whole model, so a later call overwrites an earlier one. Slots 0 to 2
// take the coordinates and slot 3 the size.
void vmesh_mark_error_point(const double point[3], double size) {
  for (int j = 0; j < 3; ++j) vmesh_model.error_marker[j] = point[j];
  vmesh_model.error_marker[3] = size;
  vmesh_model.error_marker_flag = 1;
}

void vmesh_add_error_vertex(void* v) { add_once(VMESH_ERROR_VERTICES, v); }
void vmesh_add_error_curve(void* c) { add_once(VMESH_ERROR_CURVES, c); }
void vmesh_add_error_surface(void* s) { add_once(VMESH_ERROR_SURFACES, s); }
void vmesh_add_error_patch(void* p) { add_once(VMESH_ERROR_PATCHES, p); }
void vmesh_add_error_shell(void* s) { add_once(VMESH_ERROR_SHELLS, s); }
void vmesh_add_error_region(void* r) { add_once(VMESH_ERROR_REGIONS, r); }
void vmesh_add_error_interface(void* i) { add_once(VMESH_ERROR_INTERFACES, i); }

// Lists the owner entity as well as the node, so one report marks both.
void vmesh_add_error_node(vmesh_node_rec* n) {
  if (n == nullptr) return;
  add_owner(n->type, n->entity,
            {VMESH_VERTEX, VMESH_CURVE, VMESH_SURFACE, VMESH_REGION, VMESH_PATCH, VMESH_SHELL});
  add_once(VMESH_ERROR_NODES, n);
}

void vmesh_add_error_edge(vmesh_edge_rec* e) {
  if (e == nullptr) return;
  add_owner(e->type, e->entity,
            {VMESH_CURVE, VMESH_SURFACE, VMESH_REGION, VMESH_PATCH, VMESH_SHELL, VMESH_INTERFACE});
  // The nodes go in without their own owners. Nodes shared between edges are held once: edges 1-2
  // and 2-3 leave three nodes in the list, not four.
  for (vmesh_node_rec* n : e->node) add_once(VMESH_ERROR_NODES, n);
  add_once(VMESH_ERROR_EDGES, e);
}

void vmesh_add_error_face(vmesh_face_rec* f) {
  if (f == nullptr) return;
  add_owner(f->type, f->entity, {VMESH_SURFACE, VMESH_REGION, VMESH_PATCH, VMESH_SHELL});
  // Null node slots need no test here, since add_once drops them.
  for (vmesh_node_rec* n : f->node) add_once(VMESH_ERROR_NODES, n);
  add_once(VMESH_ERROR_FACES, f);
}

void vmesh_add_error_quad(vmesh_quad_rec* q) {
  if (q == nullptr) return;
  add_owner(q->type, q->entity, {VMESH_SURFACE, VMESH_REGION, VMESH_PATCH, VMESH_SHELL, VMESH_INTERFACE});
  for (vmesh_node_rec* n : q->node) add_once(VMESH_ERROR_NODES, n);
  add_once(VMESH_ERROR_QUADS, q);
}

void vmesh_clear_error_lists() {
  // The loop bound keeps k valid, so error_list cannot return null here. Storing the result back
  // keeps the head from pointing at a destroyed list.
  for (int k = 0; k < VMESH_ERROR_LIST_COUNT; ++k) *error_list(k) = vmesh_destroy_list(*error_list(k));
}

// Returns the model's own list, not a copy, so the pointer must not be used after
// vmesh_clear_error_lists. Null stands both for a list with no head and for a number out of range.
vmesh_list_rec* vmesh_get_error_list(int which) {
  vmesh_list_rec** list = error_list(which);
  return list != nullptr ? *list : nullptr;
}
