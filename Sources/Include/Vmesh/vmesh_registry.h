// The entity registry of the mesher's model: per kind a list of every entity, hash
// buckets, an optional pre-allocated array, the input order and a count, with lookup,
// registration and removal of an entity together with its dependents.
#pragma once

#include <cstdint>
#include <new>

#include "Vmesh/vmesh_control.h"

// Owner kind codes of the entities (mesh items, interface sides, the generic entries).
enum {
  VMESH_VERTEX = 0,
  VMESH_CURVE = 1,
  VMESH_SURFACE = 2,
  VMESH_REGION = 3,
  VMESH_PATCH = 4,
  VMESH_SHELL = 5,
  VMESH_INTERFACE = 6,
};

// Registry order of the kinds: the per-kind containers, the dependency-list groups of
// every record, the stream's counts and the maximum ids of option -n.
enum { VMESH_KIND_COUNT = 7 };
enum {
  VMESH_REG_VERTEX = 0,
  VMESH_REG_CURVE = 1,
  VMESH_REG_SURFACE = 2,
  VMESH_REG_PATCH = 3,
  VMESH_REG_SHELL = 4,
  VMESH_REG_REGION = 5,
  VMESH_REG_INTERFACE = 6,
};
// Registry index of an owner kind code and back (-1 for a code out of range).
int vmesh_registry_index(int kind);
int vmesh_registry_kind(int index);

// The registry part of the state block (vmesh_model.registry, its first field), in its
// declared order.
struct vmesh_registry_rec {
  int32_t hash_order = 0;                              // 0 unsorted, 1 increasing, -1 decreasing
  vmesh_list_rec* lists[VMESH_KIND_COUNT] = {};        // every entity of the kind
  vmesh_list_rec** hash[VMESH_KIND_COUNT] = {};        // hash-size buckets, absent for size 1
  void* arrays[VMESH_KIND_COUNT] = {};                 // record i in slot i - 1
  vmesh_bilist_rec order[VMESH_KIND_COUNT];            // input order
  int32_t counts[VMESH_KIND_COUNT] = {};
  // The maximum ids the arrays were made for (the hash size is the state block's).
  int32_t max_ids[VMESH_KIND_COUNT] = {};
};

// The default order of the buckets once a build or a stream load has set them up.
constexpr int32_t VMESH_DEFAULT_HASH_ORDER = -1;

// What a kind supplies to the registry: its record storage, its dependency lists, its
// own detachments (removal step before unlinking) and the freeing of its contents.
struct vmesh_kind_ops {
  const char* name;        // "vertex", for "Removing vertex %ld"
  int too_high_message;    // message for an id above the maximum
  int zero_id_separate;    // 1: id 0 always gets a separate record
  void* (*make)();         // a separate record with initial values (null: no memory)
  void (*release)(void*);  // frees a separate record
  void* (*make_array)(int count);
  void (*release_array)(void*);
  void* (*slot)(void* array, int index);  // index from 0
  void (*reset)(void* record);            // initial values into an array slot
  vmesh_list_rec** (*depends_on)(void* record);
  vmesh_list_rec** (*dependents)(void* record);
  void (*detach)(void* record);               // may be null
  void (*destroy)(void* record, void* ignored);  // may be null
};

// Record storage for a record type T with depends_on and dependents arrays.
template <class T>
struct vmesh_kind_storage {
  static void* make() { return new (std::nothrow) T; }
  static void release(void* r) { delete static_cast<T*>(r); }
  static void* make_array(int n) { return new (std::nothrow) T[static_cast<unsigned>(n)]; }
  static void release_array(void* a) { delete[] static_cast<T*>(a); }
  static void* slot(void* a, int i) { return static_cast<T*>(a) + i; }
  static void reset(void* r) {
    static_cast<T*>(r)->~T();
    new (r) T;
  }
  static vmesh_list_rec** depends_on(void* r) { return static_cast<T*>(r)->depends_on; }
  static vmesh_list_rec** dependents(void* r) { return static_cast<T*>(r)->dependents; }
};

// The operations of a record type with the storage above.
template <class T>
constexpr vmesh_kind_ops vmesh_make_kind_ops(const char* name, int too_high_message, int zero_id_separate,
                                             void (*detach)(void*), void (*destroy)(void*, void*)) {
  using S = vmesh_kind_storage<T>;
  return {name,        too_high_message, zero_id_separate, S::make,       S::release,    S::make_array,
          S::release_array, S::slot,        S::reset,         S::depends_on, S::dependents, detach,
          destroy};
}

// Frees the nodes of a record's fourteen dependency lists.
void vmesh_destroy_dependency_lists(vmesh_list_rec** depends_on, vmesh_list_rec** dependents);

// Each kind's module hands its operations over once (at load time); kinds without
// operations are held as plain records that only begin with their id.
void vmesh_set_kind_ops(int kind, const vmesh_kind_ops* ops);
const vmesh_kind_ops* vmesh_get_kind_ops(int kind);

// Containers of a fresh build or load: hash tables unless the hash size is 1, the arrays
// of the kinds with a maximum id (registry order), then the default bucket order.
void vmesh_allocate_registry(int hash_size, const int32_t max_ids[VMESH_KIND_COUNT]);
// The pre-allocated array of one kind (0: none); any records in the old array go first.
void vmesh_preallocate_entities(int kind, int max_id);
// Every record of every kind freed with its contents, the containers emptied.
void vmesh_destroy_registry();

// A record for an id by the kind's rules: the array slot or a separate record (3020);
// an id above the maximum raises the kind's message. Not registered.
void* vmesh_create_entity(int kind, int id);
// The live record of the kind with that id, or null.
void* vmesh_get_entity_by_id(int kind, int id);
// Registration: kind list head, input-order tail, bucket, count.
void vmesh_register_entity(int kind, void* record);
// The reverse of registration without freeing anything (records held by the caller).
void vmesh_unregister_entity(int kind, void* record);
// Removal with every dependent first, depth first; user is handed on unchanged.
void vmesh_remove_entity(int kind, void* record, void* user);
// Input-order stepping (3706 for a record not in the list).
void* vmesh_get_next_entity(int kind, void* record, int wrap);
void* vmesh_get_prev_entity(int kind, void* record, int wrap);
// Records the relation "dependent is built on base" on both sides.
void vmesh_add_entity_dependency(int dependent_kind, void* dependent, int base_kind, void* base);

// Binary loading: prepend to the kind list and bucket; afterwards the lists in stream
// order, the buckets in the default order and the input-order lists built.
void vmesh_register_entity_from_stream(int kind, void* record);
void vmesh_finish_stream_registration();

// Bucket services.
vmesh_list_rec* vmesh_insert_entity_hash_table(vmesh_list_rec** bucket, void* entity);
vmesh_list_rec* vmesh_insert_entity_to_increasing_list(vmesh_list_rec** list, void* entity);
vmesh_list_rec* vmesh_insert_item_to_decreasing_list(vmesh_list_rec** list, void* entity);
void* vmesh_find_entity_in_decreasing_list(vmesh_list_rec* list, int id);
void* vmesh_find_entity_in_increasing_list(vmesh_list_rec* list, int id);
// Every bucket of every kind into the order given; returns the previous order.
int vmesh_sort_entity_hash_lists(int order);
// The bucket of an id for a kind (null without hash tables).
vmesh_list_rec** vmesh_get_entity_bucket(int kind, int id);

// Calls f on every non-null item, taking the next node before each call.
void vmesh_apply_to_list(vmesh_list_rec* list, void (*f)(void* item, void* user), void* user);
// The item replaced by another in a list; 3705 when it is absent.
vmesh_list_rec* vmesh_replace_item_list(vmesh_list_rec* list, const void* item, void* replacement);

// The live count of a kind.
int vmesh_count_entities(int kind);
