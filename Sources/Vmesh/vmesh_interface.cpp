// Interface records: creation, lookup, removal, sides, the completion check and the
// binary stream record.
#include "Vmesh/vmesh_interface.h"

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Interface records live in the general entity registry, and the code here gives that registry a
// typed front for one kind. Creation, lookup, stepping and removal are casts around the registry
// calls, while teardown reaches the registry through the operations registered during static
// initialization. Setting the sides also records the interface as dependent on them. The stream
// writer and reader form a pair: the writer puts out every field in the newest layout, and the
// reader takes the same order but skips what the stream's version did not yet hold.
constexpr const char* kWrite = "vmesh_write_interface_to_file";
constexpr const char* kRead = "vmesh_read_interface_from_file";

void destroy_op(void* record, void* ignored) {
  // The registry handles records as untyped pointers, so this adapter restores the type before the
  // teardown.
  vmesh_destroy_interface(static_cast<vmesh_interface_rec*>(record), ignored);
}

const vmesh_kind_ops kOps = vmesh_make_kind_ops<vmesh_interface_rec>("interface", 3930, 0, nullptr, destroy_op);
// The comma expression runs the registration as a side effect of initializing the constant and
// then yields true.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_INTERFACE, &kOps), true);

template <class T>
void put(const T& v) { vmesh_put_value(v, kWrite); }
template <class T>
T get() { return vmesh_get_value<T>(kRead); }

// Reads the first four bytes of the record as its id, so any record used as a side must begin with
// an int32_t id. A null side gives 0.
int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }

bool side_kind_known(int kind) {
  return kind == VMESH_VERTEX || kind == VMESH_CURVE || kind == VMESH_SURFACE || kind == VMESH_PATCH ||
         kind == VMESH_SHELL;
}


}  // namespace

vmesh_interface_rec* vmesh_create_interface(int id) {
  (void)kRegistered;
  return static_cast<vmesh_interface_rec*>(vmesh_create_entity(VMESH_INTERFACE, id));
}

vmesh_interface_rec* vmesh_get_interface_by_id(int id) {
  return static_cast<vmesh_interface_rec*>(vmesh_get_entity_by_id(VMESH_INTERFACE, id));
}

vmesh_interface_rec* vmesh_lookup_interface(int id) { return vmesh_get_interface_by_id(id); }

vmesh_interface_rec* vmesh_get_next_interface(vmesh_interface_rec* i, int wrap) {
  return static_cast<vmesh_interface_rec*>(vmesh_get_next_entity(VMESH_INTERFACE, i, wrap));
}

vmesh_interface_rec* vmesh_get_prev_interface(vmesh_interface_rec* i, int wrap) {
  return static_cast<vmesh_interface_rec*>(vmesh_get_prev_entity(VMESH_INTERFACE, i, wrap));
}

// The listings belong to the meshing stage; those the output has taken over stay with
// the global listings, so only the references are dropped here.
void vmesh_clear_interface_mesh(vmesh_interface_rec* i) {
  if (i == nullptr || i->id == 0) return;
  i->discretized = 0;
  i->mesh_work = nullptr;
  i->nodes = i->edges = i->quads = i->wedges = i->hexas = nullptr;
}

void vmesh_destroy_interface(vmesh_interface_rec* i, void*) {
  // A record with id 0 counts as not in use, here as in the clearing and the writer, so nothing is
  // released for it.
  if (i == nullptr || i->id == 0) return;
  if (vmesh_run.mesh_absent == 0) vmesh_clear_interface_mesh(i);
  vmesh_destroy_dependency_lists(i->depends_on, i->dependents);
  // The two property strings are owned by the record and must come from new[]. Clearing the
  // pointers afterwards lets a second call delete null, which does nothing. The record itself is
  // not freed here.
  delete[] i->node_property;
  delete[] i->elem_property;
  i->node_property = i->elem_property = nullptr;
}

void vmesh_remove_interface(vmesh_interface_rec* i, void* user) { vmesh_remove_entity(VMESH_INTERFACE, i, user); }

void vmesh_set_interface_sides(vmesh_interface_rec* i, int side_kind, void* side1, void* side2) {
  if (i == nullptr || !side_kind_known(side_kind) || side1 == nullptr || side2 == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_set_interface_sides", nullptr);
  i->side_kind = side_kind;
  i->side1 = side1;
  i->side2 = side2;
  vmesh_add_entity_dependency(VMESH_INTERFACE, i, side_kind, side1);
  // An interface may have the same record on both sides, and the dependency is then entered once.
  if (side2 != side1) vmesh_add_entity_dependency(VMESH_INTERFACE, i, side_kind, side2);
}

void vmesh_check_interface_completion(const vmesh_interface_rec* i) {
  // A null interface passes; otherwise the kind and both sides must be set.
  if (i != nullptr && (i->side_kind == VMESH_INTERFACE_NO_SIDE || i->side1 == nullptr || i->side2 == nullptr))
    VMESH_ERROR(VMESH_INPUT_ERROR, 3938, "vmesh_check_interface_completion", nullptr);
}

void vmesh_write_interface_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_interface_list_from_file(vmesh_list_rec** list) {
  vmesh_read_entity_list_from_file(list, VMESH_INTERFACE);
}

void vmesh_write_interface_to_file(const vmesh_interface_rec* i) {
  // Nothing at all goes to the stream for a null or unused record, so whoever counts the records
  // must leave these out too.
  if (i == nullptr || i->id == 0) return;
  // The order is the stream format and must match the reader field by field. The sides go out as
  // ids, since pointers mean nothing in a later run.
  for (int32_t x : {i->id, i->property, i->work_value, i->is_virtual, i->weak, i->simple, i->octree_mirror,
                    i->octree_given, i->elem_free, i->discretized, i->output_nodes, i->output_elems, i->mode_value,
                    i->side_kind, id_of(i->side1), id_of(i->side2)})
    put(x);
  for (const vmesh_list_rec* list : i->depends_on) vmesh_write_entity_list_to_file(list);
  for (const vmesh_list_rec* list : i->dependents) vmesh_write_entity_list_to_file(list);
  put(i->elem_group1);
  put(i->elem_group2);
  vmesh_write_string_to_file(i->node_property);
  vmesh_write_string_to_file(i->elem_property);
}

void vmesh_read_interface_from_file(vmesh_interface_rec* i) {
  const int version = vmesh_stream.version;
  i->id = get<int32_t>();
  i->property = get<int32_t>();
  // A field newer than the stream is not read and keeps the value the record came with.
  if (version >= 2) i->work_value = get<int32_t>();
  i->is_virtual = get<int32_t>();
  if (version >= 12) i->weak = get<int32_t>();
  if (version >= 15) i->simple = get<int32_t>(), i->octree_mirror = get<int32_t>();
  if (version >= 20) i->octree_given = get<int32_t>();
  for (int32_t* x : {&i->elem_free, &i->discretized, &i->output_nodes, &i->output_elems}) *x = get<int32_t>();
  if (version >= 11) i->mode_value = get<int32_t>();
  i->side_kind = get<int32_t>();
  // The kind must be checked before the two references, because it tells the reader which kind of
  // entity their ids belong to.
  if (!side_kind_known(i->side_kind)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRead, nullptr);
  i->side1 = vmesh_read_entity_ref_from_file(i->side_kind);
  i->side2 = vmesh_read_entity_ref_from_file(i->side_kind);
  for (vmesh_list_rec** group : {i->depends_on, i->dependents})
    for (int k = 0; k < VMESH_KIND_COUNT; ++k) vmesh_read_entity_list_from_file(&group[k], vmesh_registry_kind(k));
  if (version >= 19) {
    i->elem_group1 = get<int32_t>();
    i->elem_group2 = get<int32_t>();
  } else {
    // The 16-bit ids of older streams go into the low half.
    i->elem_group1 = static_cast<uint16_t>(get<int16_t>());
    // Going through uint16_t stops the sign from spreading: a stored -1 becomes 65535, not -1.
    i->elem_group2 = static_cast<uint16_t>(get<int16_t>());
  }
  vmesh_read_string_from_file(&i->node_property);
  vmesh_read_string_from_file(&i->elem_property);
}
