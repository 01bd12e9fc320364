// What the geometric model needs of the mesher's control layer: numbered errors that end
// the run, singly and doubly linked lists of references, and the byte transfer of the
// binary model stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class CArchive;

// Error types; the final exception names the type.
enum vmesh_error_type {
  VMESH_OPTION_ERROR = 5,
  VMESH_MANIP_ERROR = 10,
  VMESH_ALLOC_ERROR = 15,
  VMESH_FILE_ERROR = 20,
  VMESH_INPUT_ERROR = 25,
  VMESH_OUTPUT_ERROR = 30,
  VMESH_BIN_INPUT_ERROR = 35,
  VMESH_BIN_OUTPUT_ERROR = 40,
  VMESH_LIMIT_ERROR = 45,
};

// Formats the arguments (cut at 600 characters), splits them at blanks into at most 30
// message parameters, issues the numbered message of the generator module and ends the
// run (clean-up, model destroyed, the generator's exception 302). Does not return.
[[noreturn]] void vmesh_zelto_error(int line, const char* file, const char* stamp, int kind, int number,
                                    const char* routine, const char* format, ...);

#define VMESH_ERROR(kind, number, routine, ...) \
  vmesh_zelto_error(__LINE__, __FILE__, __TIMESTAMP__, kind, number, routine, __VA_ARGS__)

struct vmesh_list_rec;

#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__) || !defined(__unix__)
// Sanitised builds take the nodes from the general heap, so that a node used after its
// free is reported: the link is the plain pointer.
#define VMESH_LIST_SLABS 0
#else
#define VMESH_LIST_SLABS 1
#endif

#if VMESH_LIST_SLABS
// The nodes live in slabs of 64 kB cut from one span of address space reserved at the
// first node; a node's place is its distance from the span's start in 4-byte words.
constexpr std::size_t vmesh_list_slab_bytes = std::size_t{1} << 16;
constexpr std::size_t vmesh_list_node_bytes = 12;
constexpr std::size_t vmesh_list_max_slabs = (std::size_t{1} << 34) / vmesh_list_slab_bytes;
extern uintptr_t vmesh_list_span;
#endif

// The link to the next node: the node's place in 32 bits, 0 for none. Reads as the
// node's pointer.
template <class Node>
class vmesh_list_link {
 public:
  vmesh_list_link() = default;
  vmesh_list_link(std::nullptr_t) {}
  // Explicit, so that a choice between a link and a pointer reads as the pointer.
  explicit vmesh_list_link(Node* node) : place_(place_of(node)) {}
  vmesh_list_link& operator=(Node* node) {
    place_ = place_of(node);
    return *this;
  }
  operator Node*() const { return node_at(place_); }
  Node* operator->() const { return node_at(place_); }

 private:
#if VMESH_LIST_SLABS
  // A slab begins with its header: place 0, the span's start, is free to stand for null.
  static uint32_t place_of(const Node* node) {
    if (node == nullptr) return 0;
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(node) - vmesh_list_span) / 4);
  }
  static Node* node_at(uint32_t place) {
    const uintptr_t at = vmesh_list_span + uintptr_t{place} * 4;
    return reinterpret_cast<Node*>(place != 0 ? at : 0);
  }
  uint32_t place_ = 0;
#else
  static Node* place_of(Node* node) { return node; }
  static Node* node_at(Node* node) { return node; }
  Node* place_ = nullptr;
#endif
};
using vmesh_list_next = vmesh_list_link<vmesh_list_rec>;

// Singly linked list of references; null is the empty list. The nodes come from slabs of
// their own (the general heap gives a small node a 32-byte chunk) and take 12 bytes: the
// item's pointer, 4-aligned, and the next node's place. A node made elsewhere (on the
// stack) can head a list, but no node can link to it.
#if VMESH_LIST_SLABS
#pragma pack(push, 4)
#endif
struct vmesh_list_rec {
  void* item = nullptr;
  vmesh_list_next next;
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* node, std::size_t size) noexcept;
};
#if VMESH_LIST_SLABS
#pragma pack(pop)
static_assert(sizeof(vmesh_list_rec) == vmesh_list_node_bytes);
#endif

#if VMESH_LIST_SLABS
// The areas of the mesh records' pools lie in one span of address space reserved at the
// first area, so that a record's place, its distance from the span's start in 4-byte
// words, fits 32 bits. The span's first page is never handed out: place 0 is null.
extern uintptr_t vmesh_record_span;
extern uintptr_t vmesh_record_span_bytes;
// A record outside the span cannot be listed by place: ends the run.
[[noreturn]] void vmesh_refuse_record_place();
// Zero-filled areas of the span on whole pages; null when the span is full or cannot be
// reserved. Cutting keeps the area in place.
char* vmesh_new_record_area(std::size_t bytes);
void vmesh_free_record_area(char* area);
void vmesh_cut_record_area(char* area, std::size_t bytes);
#endif

// While one lives, the pages that the records' span and the list slabs give back wait and
// go back together at its end, a thousand runs to a call to the system (each call flushes
// the address caches): for pools freed whole, whose blocks lie apart. A place taken
// meanwhile is given back first, so that it is handed out zero-filled as ever. Batches
// may nest.
class vmesh_page_batch {
 public:
  vmesh_page_batch();
  ~vmesh_page_batch();
  vmesh_page_batch(const vmesh_page_batch&) = delete;
  vmesh_page_batch& operator=(const vmesh_page_batch&) = delete;
};

// The item of a record list's node: a record of the mesh pools, held as its place in 32
// bits (0 for null). Reads as the record's pointer.
class vmesh_record_ref {
 public:
  vmesh_record_ref() = default;
  vmesh_record_ref(std::nullptr_t) {}
  vmesh_record_ref(const void* item) : place_(place_of(item)) {}
  template <class T>
  operator T*() const {
    return static_cast<T*>(const_cast<void*>(item_at(place_)));
  }
  explicit operator bool() const { return place_ != decltype(place_){}; }
  friend bool operator==(const vmesh_record_ref& a, const void* b) { return item_at(a.place_) == b; }
  // A record's pointer of any type compares as its address, not through the conversion.
  template <class T>
  friend bool operator==(const vmesh_record_ref& a, T* b) {
    return item_at(a.place_) == static_cast<const void*>(b);
  }
  friend bool operator==(const vmesh_record_ref& a, const vmesh_record_ref& b) { return a.place_ == b.place_; }

 private:
#if VMESH_LIST_SLABS
  static uint32_t place_of(const void* item) {
    if (item == nullptr) return 0;
    const uintptr_t at = reinterpret_cast<uintptr_t>(item) - vmesh_record_span;
    if (at >= vmesh_record_span_bytes || at % 4 != 0) vmesh_refuse_record_place();
    return static_cast<uint32_t>(at / 4);
  }
  static const void* item_at(uint32_t place) {
    const uintptr_t at = vmesh_record_span + uintptr_t{place} * 4;
    return reinterpret_cast<const void*>(place != 0 ? at : 0);
  }
  uint32_t place_ = 0;
#else
  static const void* place_of(const void* item) { return item; }
  static const void* item_at(const void* item) { return item; }
  const void* place_ = nullptr;
#endif
};

// A record of a step's own, listed in the mesh's record lists while the step runs: made
// zero-filled where the pools' records lie and given back when the step ends. Steps
// nest, so the last made goes back first.
void* vmesh_take_step_record(std::size_t bytes);
void vmesh_give_step_record(void* record);
template <class T>
struct vmesh_step_record {
  T* rec = new (vmesh_take_step_record(sizeof(T))) T{};
  vmesh_step_record() = default;
  vmesh_step_record(const vmesh_step_record&) = delete;
  vmesh_step_record& operator=(const vmesh_step_record&) = delete;
  ~vmesh_step_record() {
    rec->~T();
    vmesh_give_step_record(rec);
  }
};

// A list of mesh records (a node's edges, an edge's quads): as the list above, with the
// item by its place, so that a node takes 8 bytes.
struct vmesh_record_list_rec {
  vmesh_record_ref item;
  vmesh_list_link<vmesh_record_list_rec> next;
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* node, std::size_t size) noexcept;
};
#if VMESH_LIST_SLABS
static_assert(sizeof(vmesh_record_list_rec) == 8);
#endif

void vmesh_add_item_to_head(vmesh_list_rec** list, void* item);
int vmesh_count_list_items(const vmesh_list_rec* list);
vmesh_list_rec* vmesh_find_item_list(vmesh_list_rec* list, const void* item);
void* vmesh_remove_item_list(vmesh_list_rec** list, const void* item);
void vmesh_reverse_list(vmesh_list_rec** list);
vmesh_list_rec* vmesh_destroy_list(vmesh_list_rec* list);
// The last node of the chain from node (null for null).
vmesh_list_rec* vmesh_get_list_tail(vmesh_list_rec* node);
// Puts a made chain of nodes in front of the list; returns its first node.
vmesh_list_rec* vmesh_add_listing_node_to_head(vmesh_list_rec** list, vmesh_list_rec* node);
// Relink the nodes in order of the items' ids (an item begins with its 32-bit id);
// return the new head.
vmesh_list_rec* vmesh_sort_increasing_entity_list(vmesh_list_rec** list);
vmesh_list_rec* vmesh_sort_decreasing_entity_list(vmesh_list_rec** list);
// Unlinking: the node comes back with its next cleared. The head of a non-empty list; the
// node after `node` (the head for null), which must exist; the node of the item, null
// when it is absent.
vmesh_list_rec* vmesh_detach_list_head(vmesh_list_rec** list);
vmesh_list_rec* vmesh_detach_next_item_list(vmesh_list_rec** list, vmesh_list_rec* node);
vmesh_list_rec* vmesh_unlink_item_list(vmesh_list_rec** list, const void* item);
// The given node of the list; one that is not there (or an empty list) ends the run (3708).
vmesh_list_rec* vmesh_detach_list(vmesh_list_rec** list, vmesh_list_rec* node);
// The same, the node freed and its item returned (null for an absent item).
void* vmesh_pop_item_list(vmesh_list_rec** list);
void* vmesh_remove_next_item_list(vmesh_list_rec** list, vmesh_list_rec* node);
void* vmesh_delete_item_list(vmesh_list_rec** list, const void* item);
// Frees each item (plain memory blocks) and each node; returns null.
vmesh_list_rec* vmesh_destroy_list_and_items(vmesh_list_rec* list);

// The same for record lists.
void vmesh_add_item_to_head(vmesh_record_list_rec** list, void* item);
int vmesh_count_list_items(const vmesh_record_list_rec* list);
vmesh_record_list_rec* vmesh_find_item_list(vmesh_record_list_rec* list, const void* item);
void* vmesh_remove_item_list(vmesh_record_list_rec** list, const void* item);
void vmesh_reverse_list(vmesh_record_list_rec** list);
vmesh_record_list_rec* vmesh_destroy_list(vmesh_record_list_rec* list);
vmesh_record_list_rec* vmesh_get_list_tail(vmesh_record_list_rec* node);
vmesh_record_list_rec* vmesh_add_listing_node_to_head(vmesh_record_list_rec** list, vmesh_record_list_rec* node);
vmesh_record_list_rec* vmesh_detach_list_head(vmesh_record_list_rec** list);
vmesh_record_list_rec* vmesh_detach_next_item_list(vmesh_record_list_rec** list, vmesh_record_list_rec* node);
vmesh_record_list_rec* vmesh_unlink_item_list(vmesh_record_list_rec** list, const void* item);
vmesh_record_list_rec* vmesh_detach_list(vmesh_record_list_rec** list, vmesh_record_list_rec* node);
void* vmesh_pop_item_list(vmesh_record_list_rec** list);
void* vmesh_remove_next_item_list(vmesh_record_list_rec** list, vmesh_record_list_rec* node);
void* vmesh_delete_item_list(vmesh_record_list_rec** list, const void* item);

// A list whose nodes are freed at the end of the scope; items are not touched.
struct vmesh_scoped_list {
  vmesh_list_rec* head = nullptr;
  vmesh_scoped_list() = default;
  // The items in the given order.
  template <class T, std::size_t N>
  explicit vmesh_scoped_list(T* const (&items)[N]) {
    for (std::size_t k = N; k-- > 0;) vmesh_add_item_to_head(&head, items[k]);
  }
  vmesh_scoped_list(const vmesh_scoped_list&) = delete;
  vmesh_scoped_list& operator=(const vmesh_scoped_list&) = delete;
  ~vmesh_scoped_list() { vmesh_destroy_list(head); }
};

// Doubly linked list with a cursor (input order of the entities).
struct vmesh_bilist_node {
  void* item = nullptr;
  vmesh_bilist_node* prev = nullptr;
  vmesh_bilist_node* next = nullptr;
};
struct vmesh_bilist_rec {
  vmesh_bilist_node* cursor = nullptr;
  vmesh_bilist_node* head = nullptr;
  vmesh_bilist_node* tail = nullptr;
};

vmesh_bilist_node* vmesh_add_item_to_bilist_tail(vmesh_bilist_rec* bilist, void* item);
// An empty bilist gets the list's items in list order (an empty list leaves it as it is).
void vmesh_create_bilist_from_list(vmesh_bilist_rec* bilist, const vmesh_list_rec* list);
// The item, null when it is not in the bilist; a cursor on it becomes null.
void* vmesh_detach_item_bilist(vmesh_bilist_rec* bilist, const void* item);
void* vmesh_get_next_bilist_item(vmesh_bilist_rec* bilist, const void* item, int wrap);
void* vmesh_get_prev_bilist_item(vmesh_bilist_rec* bilist, const void* item, int wrap);
void vmesh_destroy_bilist(vmesh_bilist_rec* bilist);

// A listing: a chain of blocks of fixed-size slots handed out one by one, so that the
// many small records of a run take one allocation per block. A listing variable holds
// the block that hands out slots now. In every block the slots before next_free are in
// use (all of them when next_free is null: the block is full).
struct vmesh_listing_rec {
  char* first_item = nullptr;  // null for a block of no slots
  char* last_item = nullptr;
  char* next_free = nullptr;
  vmesh_listing_rec* next_block = nullptr;
  vmesh_listing_rec* prev_block = nullptr;
  int32_t item_size = 0;
  int32_t items_per_block = 0;
  int64_t owned_bytes = 0;  // 0: the block only describes slots of another listing's area
};

// One block of count zero-filled slots (none for 0); counted in the run's memory.
vmesh_listing_rec* vmesh_create_listing(int32_t count, int32_t item_size);
// The next free slot; a full last block gets a new one of max(10, its size) behind it.
// The variable moves to the block that gave the slot.
void* vmesh_get_listing_item(vmesh_listing_rec** listing);
// The used slot after (before) the item across the blocks, null past the end (start).
void* vmesh_get_next_listing_item(vmesh_listing_rec** block, const void* item);
void* vmesh_get_prev_listing_item(vmesh_listing_rec** block, const void* item);
// The used slot at a 1-based position from the variable's block on; a negative one counts
// back from the block before it (-1: its last used slot). 0 or past the slots: null.
void* vmesh_get_listing_item_at(vmesh_listing_rec** block, int position);
// Calls function(slot, user) on count used slots from the position on (a negative count:
// to the end). Running out of slots while calls are owed ends the run (3718); no slot at
// the position, 3719.
void vmesh_step_listing_forward(vmesh_listing_rec* block, int position, int count,
                                void (*function)(void* slot, void* user), void* user);
void vmesh_step_listing_backward(vmesh_listing_rec* block, int position, int count,
                                 void (*function)(void* slot, void* user), void* user);
// Chains b's first block behind a's last; returns the last block of the joined chain.
vmesh_listing_rec* vmesh_append_listing(vmesh_listing_rec* a, vmesh_listing_rec* b);
// Every block from this one on becomes empty; the areas stay and keep their bytes.
void vmesh_reset_listing(vmesh_listing_rec* block);
// Closes the partly used last block at its used slots and gives the rest back (an empty
// one is destroyed); returns the last block.
vmesh_listing_rec* vmesh_realloc_listing(vmesh_listing_rec* block);
vmesh_listing_rec* vmesh_rewind_listing(vmesh_listing_rec* block);
vmesh_listing_rec* vmesh_get_listing_last_block(vmesh_listing_rec* block);
// Frees this block and those after it (detached from the one before); returns null.
vmesh_listing_rec* vmesh_destroy_listing(vmesh_listing_rec* block);

// The binary model stream as the stream frame binds it: the archive, the stream version,
// the legacy Bezier flag and the file name for the reports.
struct vmesh_stream_rec {
  CArchive* archive = nullptr;
  int32_t version = 20;
  int32_t legacy_bezier = 0;
  const char* file_name = "";
};
extern vmesh_stream_rec vmesh_stream;
constexpr int32_t VMESH_STREAM_VERSION = 20;

// Bytes actually transferred (a short count is the caller's error to report).
int zelto_archive_read(void* handle, void* buffer, int n);
int zelto_archive_write(void* handle, const void* buffer, int n);

// Strings: int32 length (0 = none) followed by length + 1 bytes with the terminating zero.
void vmesh_read_string_from_file(char** string);
void vmesh_write_string_to_file(const char* string);

// One transfer of n bytes; a short one ends the run with 3017 or 3018 naming the routine.
void vmesh_read_bytes(void* buffer, int n, const char* routine);
void vmesh_write_bytes(const void* buffer, int n, const char* routine);

// One value as its memory image; a short transfer ends the run naming the routine.
template <class T>
void vmesh_put_value(const T& value, const char* routine) {
  vmesh_write_bytes(&value, static_cast<int>(sizeof(T)), routine);
}
template <class T>
T vmesh_get_value(const char* routine) {
  T value{};
  vmesh_read_bytes(&value, static_cast<int>(sizeof(T)), routine);
  return value;
}
