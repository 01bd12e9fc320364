// The entity registry: containers per kind, lookup by id, hash buckets in id order,
// registration, removal of an entity with its dependents, and teardown.
#include "Vmesh/vmesh_registry.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Keeps the records of each entity kind in a list with the newest first, a two-way list in
// registration order and, when hashing is on, buckets by id; records may live in a preallocated
// array or be made singly. A record starts with its 32-bit id, whose sign and value carry state:
// negative while it is being removed, zero for a free array slot. Work that depends on the kind
// goes through its operations table, which must be set before entities are created. Creating does
// not register, and removal first takes the dependents.
constexpr int kIndexOfKind[VMESH_KIND_COUNT] = {VMESH_REG_VERTEX, VMESH_REG_CURVE, VMESH_REG_SURFACE,
                                                VMESH_REG_REGION, VMESH_REG_PATCH, VMESH_REG_SHELL,
                                                VMESH_REG_INTERFACE};
// The inverse of the table above, and the two must change together. Region, for example, is fourth
// by kind but sixth by container index, so a kind must not be used directly as a container index.
constexpr int kKindOfIndex[VMESH_KIND_COUNT] = {VMESH_VERTEX, VMESH_CURVE,  VMESH_SURFACE,  VMESH_PATCH,
                                                VMESH_SHELL,  VMESH_REGION, VMESH_INTERFACE};

// Kinds whose module has not handed over its operations: plain records.
const char* const kNames[VMESH_KIND_COUNT] = {"vertex", "curve", "surface", "region", "patch", "shell",
                                              "interface"};
const int kTooHigh[VMESH_KIND_COUNT] = {3212, 3213, 3214, 3217, 3215, 3216, 3930};

const vmesh_kind_ops*& ops_slot(int kind) {
  // Static storage starts out null, so a kind reads as having no operations until some are set.
  // The kind is not range-checked here; the two public accessors do that.
  static const vmesh_kind_ops* table[VMESH_KIND_COUNT] = {};
  return table[kind];
}

vmesh_registry_rec& reg() { return vmesh_model.registry; }

// Relies on the id being the first member of a record of any kind, which lets lists of mixed kinds
// be handled without knowing the type.
int32_t id_of(const void* record) { return *static_cast<const int32_t*>(record); }
void set_id(void* record, int32_t id) { *static_cast<int32_t*>(record) = id; }

int index_of(int kind, const char* routine) {
  const int i = vmesh_registry_index(kind);
  if (i < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
  return i;
}

const char* name_of(int kind) {
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  return ops != nullptr && ops->name != nullptr ? ops->name : kNames[kind];
}

// A size of 1 or less means there are no tables, and lookups walk the list of the kind instead.
bool hashed() { return vmesh_model.hash_size > 1; }

int bucket_index(int id) {
  const int H = vmesh_model.hash_size;
  // Adding the size before the second remainder keeps the index in range for ids below 1. With 100
  // buckets, id 1 goes to 0, id 100 to 99, id 101 back to 0, and id 0 gives -1 and then 99.
  return ((id - 1) % H + H) % H;
}

// Tables come with a fresh build or load; records registered without one (free-standing
// working models) get theirs on first use.
vmesh_list_rec** bucket_for(int i, int id, bool make) {
  if (!hashed()) return nullptr;
  if (reg().hash[i] == nullptr) {
    // Lookups and removals pass false, so that they do not create a table merely by asking.
    if (!make) return nullptr;
    // The trailing parentheses set the bucket heads to null, which the list functions need as the
    // empty list.
    reg().hash[i] = new (std::nothrow) vmesh_list_rec*[static_cast<unsigned>(vmesh_model.hash_size)]();
    if (reg().hash[i] == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_insert_entity_hash_table", nullptr);
  }
  return &reg().hash[i][bucket_index(id)];
}

// Tells a slot of the preallocated array from a record made singly, by its address. Both can exist
// for one kind, since records with id 0 may be kept out of the array. The end is the address of
// the slot after the last one.
bool in_array(int kind, int i, const void* record) {
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  if (ops == nullptr || reg().arrays[i] == nullptr) return false;
  const auto* first = static_cast<const char*>(ops->slot(reg().arrays[i], 0));
  const auto* end = static_cast<const char*>(ops->slot(reg().arrays[i], reg().max_ids[i]));
  const auto* at = static_cast<const char*>(record);
  return at >= first && at < end;
}

vmesh_list_rec* new_node(void* item, vmesh_list_rec* next) {
  auto* node = new (std::nothrow) vmesh_list_rec;
  if (node == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_insert_entity_hash_table", nullptr);
  node->item = item;
  node->next = next;
  return node;
}

// Before the first entry for which before(entry id) holds.
vmesh_list_rec* insert_where(vmesh_list_rec** list, void* entity, bool (*before)(int32_t entry, int32_t id)) {
  const int32_t id = id_of(entity);
  vmesh_list_rec* prev = nullptr;  // null: at the head
  // Stops at the first entry that must follow the new one. With 2, 5, 9 in increasing order, a new
  // 5 passes 2 and the old 5 and goes in before 9, so equal ids keep their order of insertion.
  for (vmesh_list_rec* n = *list; n != nullptr && !before(id_of(n->item), id); n = n->next) prev = n;
  if (prev == nullptr) return *list = new_node(entity, *list);
  return prev->next = new_node(entity, prev->next);
}

void remove_required(vmesh_list_rec** list, const void* item, const char* routine) {
  if (vmesh_remove_item_list(list, item) == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3708, routine, nullptr);
}

struct removal_call {
  int kind;
  void* user;
};

void remove_dependent(void* item, void* call) {
  const auto* c = static_cast<const removal_call*>(call);
  // The call's user pointer holds the kind as well, because a list item alone does not tell what
  // it is.
  vmesh_remove_entity(c->kind, item, c->user);
}

// Frees a record after its contents: a slot is released by clearing its id.
void release_record(int kind, int i, void* record) {
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  // A slot belongs to the array and cannot be released singly; with id 0 it reads as absent. A
  // record made singly goes back through its operations, and without operations it is left as it
  // is.
  if (in_array(kind, i, record))
    set_id(record, 0);
  else if (ops != nullptr)
    ops->release(record);
}

void unlink(int kind, int i, void* record, int32_t id) {
  constexpr const char* kRoutine = "vmesh_remove_entity";
  vmesh_detach_item_bilist(&reg().order[i], record);
  remove_required(&reg().lists[i], record, kRoutine);
  // The bucket is found from the id passed in, not from the record, whose own id may already be
  // negated and would lead to another bucket.
  if (vmesh_list_rec** bucket = bucket_for(i, id, false)) remove_required(bucket, record, kRoutine);
  (void)kind;
  --reg().counts[i];
}

}  // namespace

int vmesh_registry_index(int kind) { return kind >= 0 && kind < VMESH_KIND_COUNT ? kIndexOfKind[kind] : -1; }

int vmesh_registry_kind(int index) {
  return index >= 0 && index < VMESH_KIND_COUNT ? kKindOfIndex[index] : -1;
}

void vmesh_set_kind_ops(int kind, const vmesh_kind_ops* ops) {
  if (kind >= 0 && kind < VMESH_KIND_COUNT) ops_slot(kind) = ops;
}

const vmesh_kind_ops* vmesh_get_kind_ops(int kind) {
  return kind >= 0 && kind < VMESH_KIND_COUNT ? ops_slot(kind) : nullptr;
}

void vmesh_preallocate_entities(int kind, int max_id) {
  const int i = index_of(kind, "vmesh_preallocate_entities");
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  // Dropping the array ends the life of the records in it, so the containers must no longer refer
  // to them.
  if (reg().arrays[i] != nullptr && ops != nullptr) ops->release_array(reg().arrays[i]);
  reg().arrays[i] = nullptr;
  reg().max_ids[i] = 0;
  // A size of 0 just drops the array, after which records of the kind are made one at a time.
  if (max_id <= 0 || ops == nullptr) return;
  reg().arrays[i] = ops->make_array(max_id);
  if (reg().arrays[i] == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_preallocate_entities", nullptr);
  reg().max_ids[i] = max_id;
}

// The sizes are given by container index, not by kind. A null pointer means no preallocation for
// any kind.
void vmesh_allocate_registry(int hash_size, const int32_t max_ids[VMESH_KIND_COUNT]) {
  vmesh_model.hash_size = hash_size < 1 ? 1 : hash_size;
  for (int i = 0; i < VMESH_KIND_COUNT; ++i) {
    delete[] reg().hash[i];
    reg().hash[i] = nullptr;
    if (hashed()) {
      reg().hash[i] = new (std::nothrow) vmesh_list_rec*[static_cast<unsigned>(vmesh_model.hash_size)]();
      if (reg().hash[i] == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_allocate_registry", nullptr);
    }
    vmesh_preallocate_entities(vmesh_registry_kind(i), max_ids != nullptr ? max_ids[i] : 0);
  }
  // The tables are new and empty at this point, so this only settles the order that later
  // insertions keep.
  vmesh_sort_entity_hash_lists(VMESH_DEFAULT_HASH_ORDER);
}

void vmesh_destroy_registry() {
  // The old value is put back at the end, so a teardown already in progress stays marked as such.
  const int32_t teardown = vmesh_model.model_teardown;
  vmesh_model.model_teardown = 1;
  for (int i = 0; i < VMESH_KIND_COUNT; ++i) {
    const int kind = vmesh_registry_kind(i);
    const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
    std::vector<void*> records;
    // The records are copied out because the list nodes that lead to them are freed before the
    // records are.
    for (vmesh_list_rec* n = reg().lists[i]; n != nullptr; n = n->next) records.push_back(n->item);
    reg().lists[i] = vmesh_destroy_list(reg().lists[i]);
    if (reg().hash[i] != nullptr)
      for (int b = 0; b < vmesh_model.hash_size; ++b) reg().hash[i][b] = vmesh_destroy_list(reg().hash[i][b]);
    delete[] reg().hash[i];
    reg().hash[i] = nullptr;
    vmesh_destroy_bilist(&reg().order[i]);
    reg().counts[i] = 0;
    for (void* record : records) {
      // Contents go before the record itself. Dependents are not followed, as every registered
      // record is visited anyway.
      if (ops != nullptr && ops->destroy != nullptr) ops->destroy(record, nullptr);
      release_record(kind, i, record);
    }
    // Must come after the loop: releasing a record compares its address with the array, and slots
    // are still written to.
    vmesh_preallocate_entities(kind, 0);
  }
  // Back to unordered, so that the next request for an order does a real sort and not a reversal.
  reg().hash_order = 0;
  vmesh_model.model_teardown = teardown;
}

void* vmesh_create_entity(int kind, int id) {
  const int i = index_of(kind, "vmesh_create_entity");
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  if (ops == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_create_entity", nullptr);
  void* record = nullptr;
  // With an array of 50, id 50 takes slot 49 and id 51 is an error. Id 0 is an error too, unless
  // the kind keeps such records apart, in which case it is made singly below.
  if (reg().max_ids[i] != 0 && (id != 0 || ops->zero_id_separate == 0)) {
    if (id > reg().max_ids[i] || id <= 0)
      VMESH_ERROR(VMESH_MANIP_ERROR, ops->too_high_message, "vmesh_create_entity", "%d", id);
    record = ops->slot(reg().arrays[i], id - 1);
    // A slot may have held a removed record, so it is reset before it is used again.
    ops->reset(record);
  } else {
    record = ops->make();
    if (record == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_entity", nullptr);
  }
  set_id(record, id);
  return record;
}

void* vmesh_get_entity_by_id(int kind, int id) {
  const int i = vmesh_registry_index(kind);
  if (i < 0 || id <= 0) return nullptr;
  if (reg().arrays[i] != nullptr) {
    if (id > reg().max_ids[i]) return nullptr;
    void* record = vmesh_get_kind_ops(kind)->slot(reg().arrays[i], id - 1);
    // Id 0 marks a free slot. A record under removal has a negative id and is still returned here,
    // whereas the list and bucket searches compare the id and miss it.
    return id_of(record) != 0 ? record : nullptr;
  }
  vmesh_list_rec** bucket = bucket_for(i, id, false);
  if (bucket == nullptr) {
    for (vmesh_list_rec* n = reg().lists[i]; n != nullptr; n = n->next)
      if (id_of(n->item) == id) return n->item;
    return nullptr;
  }
  // The two ordered searches stop early, so they are right only while the buckets really have the
  // order recorded in hash_order.
  if (reg().hash_order == -1) return vmesh_find_entity_in_decreasing_list(*bucket, id);
  if (reg().hash_order == 1) return vmesh_find_entity_in_increasing_list(*bucket, id);
  for (vmesh_list_rec* n = *bucket; n != nullptr; n = n->next)
    if (id_of(n->item) == id) return n->item;
  return nullptr;
}

void vmesh_register_entity(int kind, void* record) {
  if (record == nullptr) return;
  const int i = index_of(kind, "vmesh_register_entity");
  vmesh_add_item_to_head(&reg().lists[i], record);
  vmesh_add_item_to_bilist_tail(&reg().order[i], record);
  // The id chooses the bucket, so it must be final before registration; changing it later would
  // leave the record in the wrong bucket.
  if (vmesh_list_rec** bucket = bucket_for(i, id_of(record), true)) vmesh_insert_entity_hash_table(bucket, record);
  ++reg().counts[i];
}

void vmesh_unregister_entity(int kind, void* record) {
  if (record == nullptr) return;
  const int i = index_of(kind, "vmesh_unregister_entity");
  // A record that is not registered is passed over quietly, while the removals in unlink treat a
  // missing entry as an error.
  if (vmesh_find_item_list(reg().lists[i], record) == nullptr) return;
  // The sign is dropped so that a record marked for removal is still looked for in the bucket it
  // was registered under.
  const int32_t id = id_of(record) < 0 ? -id_of(record) : id_of(record);
  unlink(kind, i, record, id);
}

void vmesh_remove_entity(int kind, void* record, void* user) {
  // A negative id means the removal has already begun further up the call chain, so a dependent
  // reached along two paths is handled once.
  if (record == nullptr || id_of(record) <= 0) return;
  const int i = index_of(kind, "vmesh_remove_entity");
  const vmesh_kind_ops* ops = vmesh_get_kind_ops(kind);
  const int32_t id = id_of(record);
  // Marked before the dependents are visited. They read the sign to learn that this record's list
  // is being walked and must keep its nodes.
  set_id(record, -id);
  if (ops != nullptr) {
    vmesh_list_rec** dependents = ops->dependents(record);
    // Dependents go first, and each takes its own dependents along before it is unlinked, so
    // nothing is freed while a registered dependent still refers to it.
    for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
      removal_call call{vmesh_registry_kind(k), user};
      vmesh_apply_to_list(dependents[k], remove_dependent, &call);
    }
  }
  vmesh_output_message(stderr, "Removing %s %ld\n", name_of(kind), static_cast<long>(id));
  if (ops != nullptr) {
    vmesh_list_rec** depends_on = ops->depends_on(record);
    for (int k = 0; k < VMESH_KIND_COUNT; ++k)
      for (vmesh_list_rec* n = depends_on[k]; n != nullptr; n = n->next) {
        if (n->item == nullptr) continue;
        const vmesh_kind_ops* base = vmesh_get_kind_ops(vmesh_registry_kind(k));
        if (base == nullptr) continue;
        vmesh_list_rec** list = &base->dependents(n->item)[i];
        // Take curve 7 being removed with a surface that also uses curve 8. Curve 7 now has id -7
        // and its dependents are being walked, so the surface's entry is only set to null. Curve 8
        // still has a positive id, so there the node is taken out.
        if (id_of(n->item) > 0)
          remove_required(list, record, "vmesh_remove_entity");
        else
          vmesh_replace_item_list(*list, record, nullptr);
      }
    if (ops->detach != nullptr) ops->detach(record);
  }
  // Uses the saved positive id, as the record now holds the negated one.
  unlink(kind, i, record, id);
  if (ops != nullptr && ops->destroy != nullptr) ops->destroy(record, nullptr);
  if (in_array(kind, i, record))
    set_id(record, 0);
  else if (ops != nullptr)
    ops->release(record);
}

void* vmesh_get_next_entity(int kind, void* record, int wrap) {
  return vmesh_get_next_bilist_item(&reg().order[index_of(kind, "vmesh_get_next_entity")], record, wrap);
}

void* vmesh_get_prev_entity(int kind, void* record, int wrap) {
  return vmesh_get_prev_bilist_item(&reg().order[index_of(kind, "vmesh_get_prev_entity")], record, wrap);
}

void vmesh_add_entity_dependency(int dependent_kind, void* dependent, int base_kind, void* base) {
  const vmesh_kind_ops* d = vmesh_get_kind_ops(dependent_kind);
  const vmesh_kind_ops* b = vmesh_get_kind_ops(base_kind);
  if (d == nullptr || b == nullptr || dependent == nullptr || base == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_add_entity_dependency", nullptr);
  // Both directions are recorded, and removal counts on that: a base that does not list its
  // dependent leads to an error. Duplicates are not filtered out.
  vmesh_add_item_to_head(&d->depends_on(dependent)[vmesh_registry_index(base_kind)], base);
  vmesh_add_item_to_head(&b->dependents(base)[vmesh_registry_index(dependent_kind)], dependent);
}

void vmesh_register_entity_from_stream(int kind, void* record) {
  const int i = index_of(kind, "vmesh_register_entity_from_stream");
  // Items go to the head without regard to any order, and the two-way list is not touched.
  // vmesh_finish_stream_registration has to follow once the records are read.
  vmesh_add_item_to_head(&reg().lists[i], record);
  if (vmesh_list_rec** bucket = bucket_for(i, id_of(record), true)) vmesh_add_item_to_head(bucket, record);
  ++reg().counts[i];
}

void vmesh_finish_stream_registration() {
  for (int i = 0; i < VMESH_KIND_COUNT; ++i) {
    // Adding at the head left the list backwards: records read as 1, 2, 3 stand as 3, 2, 1.
    // Reversing it first gives the two-way list below the order of reading.
    vmesh_reverse_list(&reg().lists[i]);
    vmesh_destroy_bilist(&reg().order[i]);
    vmesh_create_bilist_from_list(&reg().order[i], reg().lists[i]);
  }
  vmesh_sort_entity_hash_lists(VMESH_DEFAULT_HASH_ORDER);
}

vmesh_list_rec* vmesh_insert_entity_hash_table(vmesh_list_rec** bucket, void* entity) {
  switch (reg().hash_order) {
    case 0: *bucket = new_node(entity, *bucket); return *bucket;
    case 1: return vmesh_insert_entity_to_increasing_list(bucket, entity);
    case -1: return vmesh_insert_item_to_decreasing_list(bucket, entity);
    default: VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_insert_entity_hash_table", nullptr);
  }
}

vmesh_list_rec* vmesh_insert_entity_to_increasing_list(vmesh_list_rec** list, void* entity) {
  // The comparison is strict, so a record with an equal id goes behind the ones already there and
  // a search finds the older one.
  return insert_where(list, entity, [](int32_t entry, int32_t id) { return entry > id; });
}

vmesh_list_rec* vmesh_insert_item_to_decreasing_list(vmesh_list_rec** list, void* entity) {
  return insert_where(list, entity, [](int32_t entry, int32_t id) { return entry < id; });
}

void* vmesh_find_entity_in_decreasing_list(vmesh_list_rec* list, int id) {
  for (; list != nullptr; list = list->next) {
    const int32_t at = id_of(list->item);
    if (at == id) return list->item;
    // In 9, 5, 2 a search for 6 ends at 5, since only smaller ids can follow.
    if (at < id) return nullptr;
  }
  return nullptr;
}

void* vmesh_find_entity_in_increasing_list(vmesh_list_rec* list, int id) {
  for (; list != nullptr; list = list->next) {
    const int32_t at = id_of(list->item);
    if (at == id) return list->item;
    if (at > id) return nullptr;
  }
  return nullptr;
}

int vmesh_sort_entity_hash_lists(int order) {
  const int previous = reg().hash_order;
  // Without tables the recorded order is left unchanged as well.
  if (!hashed()) return previous;
  if (order != 0 && order != previous)
    for (int i = 0; i < VMESH_KIND_COUNT; ++i) {
      if (reg().hash[i] == nullptr) continue;
      for (int b = 0; b < vmesh_model.hash_size; ++b) {
        // From the unordered state the buckets need a true sort. Otherwise they already have the
        // opposite order, 1 against -1, and reversing them is enough.
        if (previous == 0)
          order == 1 ? vmesh_sort_increasing_entity_list(&reg().hash[i][b])
                     : vmesh_sort_decreasing_entity_list(&reg().hash[i][b]);
        else
          vmesh_reverse_list(&reg().hash[i][b]);
      }
    }
  // Order 0 moves nothing; it only declares the buckets unordered, so later insertions go to the
  // head.
  reg().hash_order = order;
  return previous;
}

vmesh_list_rec** vmesh_get_entity_bucket(int kind, int id) {
  const int i = vmesh_registry_index(kind);
  // Null for an unknown kind, when hashing is off, and when the kind has no table yet.
  return i < 0 ? nullptr : bucket_for(i, id, false);
}

void vmesh_apply_to_list(vmesh_list_rec* list, void (*f)(void* item, void* user), void* user) {
  while (list != nullptr) {
    // The next node is read before the call, so the callback may free the current one. It must not
    // free the following node, which is why removal blanks entries in a list being walked; those
    // are skipped here.
    vmesh_list_rec* next = list->next;
    if (list->item != nullptr) f(list->item, user);
    list = next;
  }
}

vmesh_list_rec* vmesh_replace_item_list(vmesh_list_rec* list, const void* item, void* replacement) {
  vmesh_list_rec* node = vmesh_find_item_list(list, item);
  if (node == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3705, "vmesh_replace_item_list", nullptr);
  // The node stays in place with its links, so a walk over the list can go on.
  node->item = replacement;
  return node;
}

void vmesh_destroy_dependency_lists(vmesh_list_rec** depends_on, vmesh_list_rec** dependents) {
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    // Both arrays hold one list per container index. The result is stored back so that no head is
    // left pointing at freed nodes.
    depends_on[k] = vmesh_destroy_list(depends_on[k]);
    dependents[k] = vmesh_destroy_list(dependents[k]);
  }
}

int vmesh_count_entities(int kind) {
  const int i = vmesh_registry_index(kind);
  // A record under removal is still counted until it is unlinked.
  return i < 0 ? 0 : reg().counts[i];
}
