// Vertex records: creation, lookup, input order, removal and the fixing chains.
#include "Vmesh/vmesh_vertex.h"

#include "Vmesh/vmesh_curve.h"

namespace {

void destroy_op(void* record, void* ignored) { vmesh_destroy_vertex(static_cast<vmesh_vertex_rec*>(record), ignored); }

using storage = vmesh_kind_storage<vmesh_vertex_rec>;
const vmesh_kind_ops kOps = {"vertex",           3212,          1,
                             storage::make,      storage::release, storage::make_array,
                             storage::release_array, storage::slot, storage::reset,
                             storage::depends_on, storage::dependents, nullptr,
                             destroy_op};
const bool kRegistered = (vmesh_set_kind_ops(VMESH_VERTEX, &kOps), true);

}  // namespace

vmesh_vertex_rec* vmesh_create_vertex(int id) {
  (void)kRegistered;
  return static_cast<vmesh_vertex_rec*>(vmesh_create_entity(VMESH_VERTEX, id));
}

void vmesh_destroy_vertex(vmesh_vertex_rec* v, void*) {
  if (v == nullptr) return;
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    v->depends_on[k] = vmesh_destroy_list(v->depends_on[k]);
    v->dependents[k] = vmesh_destroy_list(v->dependents[k]);
  }
}

void vmesh_remove_vertex(vmesh_vertex_rec* v, void* user) { vmesh_remove_entity(VMESH_VERTEX, v, user); }

vmesh_vertex_rec* vmesh_get_vertex_by_id(int id) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_entity_by_id(VMESH_VERTEX, id));
}

vmesh_vertex_rec* vmesh_lookup_vertex(int id) { return vmesh_get_vertex_by_id(id); }

vmesh_vertex_rec* vmesh_get_next_vertex(vmesh_vertex_rec* v, int wrap) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_next_entity(VMESH_VERTEX, v, wrap));
}

vmesh_vertex_rec* vmesh_get_prev_vertex(vmesh_vertex_rec* v, int wrap) {
  return static_cast<vmesh_vertex_rec*>(vmesh_get_prev_entity(VMESH_VERTEX, v, wrap));
}

std::vector<vmesh_vertex_rec*> vmesh_list_vertices() {
  std::vector<vmesh_vertex_rec*> all;
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_VERTEX]; n != nullptr; n = n->next)
    all.push_back(static_cast<vmesh_vertex_rec*>(n->item));
  return all;
}

vmesh_vertex_rec* vmesh_get_physical_parent_vertex(vmesh_vertex_rec* v) {
  if (v == nullptr || v->is_virtual != 0) return nullptr;
  while (v->parent != nullptr && v->parent->is_virtual == 0) v = v->parent;
  return v;
}

vmesh_vertex_rec* vmesh_get_common_physical_vertex(vmesh_vertex_rec* a, vmesh_vertex_rec* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_vertex_rec* parent = vmesh_get_physical_parent_vertex(a);
  return parent == vmesh_get_physical_parent_vertex(b) ? parent : nullptr;
}
