// Errors, lists and stream transfer of the mesher's control layer as the geometric
// model uses them.
#include "Vmesh/vmesh_control.h"

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__linux__) && !defined(ZK_SANITIZER_BUILD) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#define VMESH_GIVE_BACK_PAGES 1
#else
#define VMESH_GIVE_BACK_PAGES 0
#endif

#include "ClassLib/CArchive.h"
#include "Vmesh/zelto_glue.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"

// Shared by the transfer functions at the end of the file. They take the archive from here and
// ignore their handle argument, and with no archive set they transfer nothing.
vmesh_stream_rec vmesh_stream;

// The list functions, for the general lists and the record lists alike.
namespace list_ops {

// Each new node becomes the head, so a list built by repeated adds holds its items in reverse
// order of adding. vmesh_reverse_list puts them back in order.
template <class Node>
void add_item_to_head(Node** list, void* item) {
  decltype(Node::item) held(item);  // a record refused before a node is taken
  auto* node = new Node;
  node->item = held;
  node->next = *list;
  *list = node;
}

template <class Node>
int count_items(const Node* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

// Compares the item pointers themselves, not what they point to. With duplicates the first node
// from the head is given.
template <class Node>
Node* find_item(Node* list, const void* item) {
  for (; list != nullptr; list = list->next)
    if (list->item == item) return list;
  return nullptr;
}

// The node before the first whose item (or the node itself) matches, null for the head;
// found tells whether there is one.
template <class Node, class Match>
Node* before_first(Node* list, Match match, bool* found) {
  Node* prev = nullptr;
  for (Node* n = list; n != nullptr; prev = n, n = n->next)
    if (match(n)) {
      *found = true;
      // Null here means the match is the head itself, so callers must look at found and not at the
      // pointer.
      return prev;
    }
  *found = false;
  return nullptr;
}

// The list must not be empty, as its head is read without a check.
template <class Node>
Node* detach_head(Node** list) {
  Node* node = *list;
  *list = node->next;
  // The node leaves as a list of one. Without this its old link would still lead into the list it
  // came from.
  node->next = nullptr;
  return node;
}

// A null node stands for the position before the head, which is the convention of before_first, so
// its result can be passed straight on. Any other node must have a successor.
template <class Node>
Node* detach_next(Node** list, Node* node) {
  if (node == nullptr) return detach_head(list);
  Node* got = node->next;
  node->next = got->next;
  got->next = nullptr;
  return got;
}

// Frees the node only. The item goes back to the caller, who still has to deal with it.
template <class Node>
void* free_node(Node* node) {
  if (node == nullptr) return nullptr;
  void* item = node->item;
  delete node;
  return item;
}

template <class Node>
Node* unlink_item(Node** list, const void* item) {
  bool found = false;
  Node* prev = before_first(*list, [&](const Node* n) { return n->item == item; }, &found);
  return found ? detach_next(list, prev) : nullptr;
}

template <class Node>
void* remove_item(Node** list, const void* item) {
  return free_node(unlink_item(list, item));
}

// Moves nodes one at a time from the front of the list to the front of done: 1 2 3 becomes 1, then
// 2 1, then 3 2 1. No node is allocated or freed.
template <class Node>
void reverse(Node** list) {
  Node* done = nullptr;
  while (*list != nullptr) {
    Node* node = *list;
    *list = node->next;
    node->next = done;
    done = node;
  }
  *list = done;
}

// Frees the nodes and leaves the items alone. The null result lets a caller clear its own pointer
// in the same statement.
template <class Node>
Node* destroy(Node* list) {
  while (list != nullptr) {
    Node* next = list->next;
    delete list;
    list = next;
  }
  return nullptr;
}

// Searches by the node's address, not its item, so the right node goes even when several hold the
// same item. A node that is not in the list is an error, whereas unlink_item just returns null for
// a missing item.
template <class Node>
Node* detach_node(Node** list, Node* node) {
  bool found = false;
  Node* prev = before_first(*list, [&](const Node* n) { return n == node; }, &found);
  if (found) return detach_next(list, prev);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_list", nullptr);
  return nullptr;
}

template <class Node>
Node* tail(Node* node) {
  if (node == nullptr) return nullptr;
  while (node->next != nullptr) node = node->next;
  return node;
}

// The node may head a chain of its own: adding a b to the front of c d gives a b c d. It must not
// be null, since its tail is used at once, and must not already be in the list, or the links would
// form a ring.
template <class Node>
Node* add_chain_to_head(Node** list, Node* node) {
  tail(node)->next = *list;
  *list = node;
  return node;
}

}  // namespace list_ops

// Defines the public functions as thin overloads on the node type, so both kinds of list share the
// templates above. The popping and removing ones free the node and return its item, while the
// detaching and unlinking ones return the node itself, which the caller then owns.
#define VMESH_LIST_FUNCTIONS(Node)                                                                               \
  void vmesh_add_item_to_head(Node** list, void* item) { list_ops::add_item_to_head(list, item); }               \
  int vmesh_count_list_items(const Node* list) { return list_ops::count_items(list); }                           \
  Node* vmesh_find_item_list(Node* list, const void* item) { return list_ops::find_item(list, item); }           \
  void* vmesh_remove_item_list(Node** list, const void* item) { return list_ops::remove_item(list, item); }      \
  void vmesh_reverse_list(Node** list) { list_ops::reverse(list); }                                              \
  Node* vmesh_destroy_list(Node* list) { return list_ops::destroy(list); }                                       \
  Node* vmesh_detach_list_head(Node** list) { return list_ops::detach_head(list); }                              \
  Node* vmesh_detach_next_item_list(Node** list, Node* node) { return list_ops::detach_next(list, node); }       \
  Node* vmesh_unlink_item_list(Node** list, const void* item) { return list_ops::unlink_item(list, item); }      \
  Node* vmesh_detach_list(Node** list, Node* node) { return list_ops::detach_node(list, node); }                 \
  void* vmesh_pop_item_list(Node** list) { return list_ops::free_node(list_ops::detach_head(list)); }            \
  void* vmesh_remove_next_item_list(Node** list, Node* node) {                                                   \
    return list_ops::free_node(list_ops::detach_next(list, node));                                               \
  }                                                                                                              \
  void* vmesh_delete_item_list(Node** list, const void* item) { return list_ops::remove_item(list, item); }      \
  Node* vmesh_get_list_tail(Node* node) { return list_ops::tail(node); }                                         \
  Node* vmesh_add_listing_node_to_head(Node** list, Node* node) { return list_ops::add_chain_to_head(list, node); }

VMESH_LIST_FUNCTIONS(vmesh_list_rec)
VMESH_LIST_FUNCTIONS(vmesh_record_list_rec)

#undef VMESH_LIST_FUNCTIONS

vmesh_list_rec* vmesh_destroy_list_and_items(vmesh_list_rec* list) {
  while (list != nullptr) std::free(vmesh_pop_item_list(&list));
  // By now every item has gone through std::free, so the items of such a list must come from
  // malloc or its relatives and none may appear twice.
  return nullptr;
}

namespace {

// The id is the first four bytes of the item, whatever its type. Copying them out avoids any
// demand on the item's alignment or declared type. The item must not be null.
int32_t entity_id(const vmesh_list_rec* node) {
  int32_t id = 0;
  std::memcpy(&id, node->item, sizeof id);
  return id;
}

// A gapped insertion sort over the nodes and their ids, the gaps 2^k - 1 down to 1;
// before(a, b): id a goes strictly in front of id b.
template <class Before>
vmesh_list_rec* sort_entity_list(vmesh_list_rec** list, Before before) {
  if (*list == nullptr || (*list)->next == nullptr) return *list;
  std::vector<vmesh_list_rec*> nodes;
  std::vector<int32_t> ids;
  // The ids are copied beside the nodes, so that comparisons do not have to go through the items
  // again.
  for (vmesh_list_rec* n = *list; n != nullptr; n = n->next) {
    nodes.push_back(n);
    ids.push_back(entity_id(n));
  }
  const std::size_t n = nodes.size();
  // The factor is 1 / ln 2, so k is the base 2 logarithm of n + 0.5 rounded down. The half keeps
  // exact powers of two from falling just short. For n = 10 it gives 3.39, so k = 3 and the gaps
  // are 7, 3 and 1. The last gap of 1 is a plain insertion sort and is what guarantees the order.
  const int k = static_cast<int>(std::log(static_cast<double>(n) + 0.5) * 1.4426950408889634);
  for (std::size_t gap = (std::size_t{1} << k) - 1; gap > 0; gap /= 2)
    for (std::size_t i = gap; i < n; ++i)
      for (std::size_t j = i; j >= gap && before(ids[j], ids[j - gap]); j -= gap) {
        // Both arrays move together, so ids[j] stays the id of nodes[j]. Nodes with equal ids may
        // still change places, as a move across a wide gap can carry one past another.
        std::swap(ids[j], ids[j - gap]);
        std::swap(nodes[j], nodes[j - gap]);
      }
  for (std::size_t i = 0; i + 1 < n; ++i) nodes[i]->next = nodes[i + 1];
  // The node now last may have had a successor before the sort. Leaving that link would close the
  // list into a ring.
  nodes[n - 1]->next = nullptr;
  return *list = nodes[0];
}

}  // namespace

vmesh_list_rec* vmesh_sort_increasing_entity_list(vmesh_list_rec** list) {
  return sort_entity_list(list, [](int32_t a, int32_t b) { return a < b; });
}

vmesh_list_rec* vmesh_sort_decreasing_entity_list(vmesh_list_rec** list) {
  return sort_entity_list(list, [](int32_t a, int32_t b) { return a > b; });
}

vmesh_bilist_node* vmesh_add_item_to_bilist_tail(vmesh_bilist_rec* b, void* item) {
  auto* node = new vmesh_bilist_node;
  node->item = item;
  node->prev = b->tail;
  if (b->tail != nullptr)
    b->tail->next = node;
  else
    b->head = node;
  b->tail = node;
  return node;
}

// Appends in the order of the list to whatever the bilist already holds. The list keeps its nodes,
// and both then refer to the same items.
void vmesh_create_bilist_from_list(vmesh_bilist_rec* b, const vmesh_list_rec* list) {
  for (; list != nullptr; list = list->next) vmesh_add_item_to_bilist_tail(b, list->item);
}

namespace {

// The node of an item, looked for from the cursor first.
vmesh_bilist_node* find_node(vmesh_bilist_rec* b, const void* item) {
  // The cursor is the node last stepped to, so walking item by item costs no search. It also
  // decides between duplicates: in A B A with the cursor on the second A, a step continues from
  // there and not from the first.
  if (b->cursor != nullptr && b->cursor->item == item) return b->cursor;
  for (vmesh_bilist_node* n = b->head; n != nullptr; n = n->next)
    if (n->item == item) return n;
  return nullptr;
}

vmesh_bilist_node* checked_node(vmesh_bilist_rec* b, const void* item) {
  vmesh_bilist_node* node = find_node(b, item);
  if (node == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3706, "vmesh_get_next_bilist_item", nullptr);
  return node;
}

}  // namespace

void* vmesh_detach_item_bilist(vmesh_bilist_rec* b, const void* item) {
  vmesh_bilist_node* node = find_node(b, item);
  if (node == nullptr) return nullptr;
  (node->prev != nullptr ? node->prev->next : b->head) = node->next;
  (node->next != nullptr ? node->next->prev : b->tail) = node->prev;
  // find_node reads the cursor before anything else, so it must not keep pointing at the node
  // about to be deleted.
  if (b->cursor == node) b->cursor = nullptr;
  void* found = node->item;
  delete node;
  return found;
}

void* vmesh_get_next_bilist_item(vmesh_bilist_rec* b, const void* item, int wrap) {
  vmesh_bilist_node* next = checked_node(b, item)->next;
  // With wrap set the last item is followed by the first, and a single item is followed by itself.
  // Without it the end gives null and the cursor stays where it was.
  if (next == nullptr && wrap != 0) next = b->head;
  if (next != nullptr) b->cursor = next;
  return next != nullptr ? next->item : nullptr;
}

void* vmesh_get_prev_bilist_item(vmesh_bilist_rec* b, const void* item, int wrap) {
  vmesh_bilist_node* prev = checked_node(b, item)->prev;
  if (prev == nullptr && wrap != 0) prev = b->tail;
  if (prev != nullptr) b->cursor = prev;
  return prev != nullptr ? prev->item : nullptr;
}

// Frees the nodes but not the items, and leaves the bilist empty with its cursor cleared, ready to
// be filled again.
void vmesh_destroy_bilist(vmesh_bilist_rec* b) {
  for (vmesh_bilist_node* n = b->head; n != nullptr;) {
    vmesh_bilist_node* next = n->next;
    delete n;
    n = next;
  }
  *b = vmesh_bilist_rec{};
}

namespace {

// The counted size of a block header; the run reports the peak of these counts.
constexpr double kListingHeader = 56.0;

// As for the pools: a listing made before the run's reset and freed in the run does not
// take the current count below nothing.
void count_listing_memory(double bytes) {
  vmesh_run.memory_current = std::max(0.0, vmesh_run.memory_current + bytes);
  if (vmesh_run.memory_current > vmesh_run.memory_peak) vmesh_run.memory_peak = vmesh_run.memory_current;
}

// Item areas start on a cache line, as the mesh pools built on listings need: the area is
// taken one line longer and the byte before its start holds its distance from the
// allocation.
constexpr std::size_t kLine = 64;

char* heap_area(std::size_t bytes) {
  // The memory comes zeroed, so slots of a new heap area start out as zero bytes.
  char* raw = static_cast<char*>(std::calloc(bytes + kLine, 1));
  if (raw == nullptr) return nullptr;
  // An address already on a line is moved a whole line on, so there is always a byte in front for
  // the distance. An address 16 past a line gives 48, one exactly on a line gives 64, and both fit
  // in a char.
  const std::size_t shift = kLine - reinterpret_cast<std::uintptr_t>(raw) % kLine;  // 1 to 64
  char* area = raw + shift;
  area[-1] = static_cast<char>(shift);
  return area;
}

// Pools' areas come from the records' span (its pages start on a line); the heap takes
// over when the span cannot be had.
bool in_record_span(const char* area) {
#if VMESH_LIST_SLABS
  // One unsigned comparison checks both ends: an address below the span wraps round to a huge
  // value and fails the test too.
  return reinterpret_cast<std::uintptr_t>(area) - vmesh_record_span < vmesh_record_span_bytes;
#else
  (void)area;
  return false;
#endif
}

char* new_area(std::size_t bytes) {
#if VMESH_LIST_SLABS
  if (char* area = vmesh_new_record_area(bytes); area != nullptr) return area;
#endif
  return heap_area(bytes);
}

// Valid only for areas made by heap_area, which wrote the distance in front. Areas of the record
// span must be sorted out first, as free_area and shrink_area do.
char* area_start(char* area) { return area - static_cast<unsigned char>(area[-1]); }

// A large heap area's whole pages go back to the system before the area goes back to the
// heap: the heap keeps freed blocks resident until it reuses them, and the mesh's records
// go while the model is built of them, which takes other room. Only the heap's own words
// at the block's two ends are left. The records' span gives its pages back itself.
constexpr std::size_t kGiveBackBytes = std::size_t{1} << 14;

void free_area(char* area, std::size_t bytes) {
#if VMESH_LIST_SLABS
  if (in_record_span(area)) return vmesh_free_record_area(area);
#endif
  char* raw = area_start(area);
#if VMESH_GIVE_BACK_PAGES
  if (bytes >= kGiveBackBytes) {
    constexpr std::uintptr_t page = 4096;
    // Rounded up at the start and down at the end, so only pages wholly inside the block are
    // dropped. With the block at 0x10010 the area starts at 0x10040, and for 0x5000 bytes the
    // range is 0x11000 to 0x15000, four pages. The contents are lost, which is fine only because
    // the block is freed next.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(raw) + kLine + page - 1) & ~(page - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(area + bytes) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
  }
#else
  (void)bytes;
#endif
  std::free(raw);
}

// The area cut to bytes; null (the area untouched) when the heap refuses. A moved area
// may sit at another distance from its new start: the items are moved back on the line.
char* shrink_area(char* area, std::size_t bytes) {
#if VMESH_LIST_SLABS
  if (in_record_span(area)) {
    vmesh_cut_record_area(area, bytes);
    return area;
  }
#endif
  // Must be read before the realloc, after which the old area may no longer be touched.
  const std::size_t old_shift = static_cast<unsigned char>(area[-1]);
  char* raw = static_cast<char*>(std::realloc(area_start(area), bytes + kLine));
  if (raw == nullptr) return nullptr;
  const std::size_t shift = kLine - reinterpret_cast<std::uintptr_t>(raw) % kLine;
  // The heap keeps the bytes at the old distance from the start, so the items may need to slide:
  // from 48 to 16 they move 32 bytes down. The two ranges can overlap, hence memmove.
  if (shift != old_shift) std::memmove(raw + shift, raw + old_shift, bytes);
  // Written after the move. When the distance has grown, this byte lies where the items were
  // before, and writing it earlier would damage them.
  raw[shift - 1] = static_cast<char>(shift);
  return raw + shift;
}

// A null next_free is the mark of a block with no slot left. vmesh_get_listing_item sets it on
// taking the last slot, and vmesh_realloc_listing on cutting a block to size.
bool full(const vmesh_listing_rec* b) { return b->next_free == nullptr; }

// Slots are handed out in order and are not given back singly, so the distance to next_free gives
// the count: with items of 24 bytes, 72 bytes in means 3 used.
int used_slots(const vmesh_listing_rec* b) {
  if (full(b)) return b->items_per_block;
  return static_cast<int>((b->next_free - b->first_item) / b->item_size);
}

// Makes sense only for a block with at least one used slot. With none it would point in front of
// the area.
char* last_used(const vmesh_listing_rec* b) { return b->first_item + (used_slots(b) - 1) * b->item_size; }

// Only the address range is tested, so callers must pass the start of a slot. The stepping
// functions compare it with slot starts to notice the end of a block.
bool holds(const vmesh_listing_rec* b, const void* item) {
  const char* p = static_cast<const char*>(item);
  return used_slots(b) > 0 && p >= b->first_item && p <= last_used(b);
}

// The block of the chain through b whose used slots hold the item (b first), or null.
vmesh_listing_rec* block_of(vmesh_listing_rec* b, const void* item) {
  // The caller's block is tried first, which makes walking through a listing cheap. Otherwise the
  // whole chain is searched from its first block, so any block of the chain will do as a starting
  // point.
  if (b == nullptr || holds(b, item)) return b;
  for (vmesh_listing_rec* k = vmesh_rewind_listing(b); k != nullptr; k = k->next_block)
    if (holds(k, item)) return k;
  return nullptr;
}

// Blocks emptied by vmesh_reset_listing stay in the chain, so a walk has to step over them.
vmesh_listing_rec* next_used_block(vmesh_listing_rec* b) {
  for (b = b->next_block; b != nullptr && used_slots(b) == 0; b = b->next_block) {
  }
  return b;
}

vmesh_listing_rec* prev_used_block(vmesh_listing_rec* b) {
  for (b = b->prev_block; b != nullptr && used_slots(b) == 0; b = b->prev_block) {
  }
  return b;
}

// The used slot after (before) slot s of block *b, moving *b; null at the end.
char* step_after(vmesh_listing_rec** b, char* s) {
  if (s != last_used(*b)) return s + (*b)->item_size;
  vmesh_listing_rec* k = next_used_block(*b);
  if (k == nullptr) return nullptr;
  *b = k;
  return k->first_item;
}

char* step_before(vmesh_listing_rec** b, char* s) {
  if (s != (*b)->first_item) return s - (*b)->item_size;
  vmesh_listing_rec* k = prev_used_block(*b);
  if (k == nullptr) return nullptr;
  *b = k;
  return last_used(k);
}

// A positive count asks for exactly that many calls, a negative one runs to the end of the
// listing, and zero does nothing. From the first of 5 used slots going forward, -1 makes 5 calls
// and 3 makes 3, while 8 makes 5 and then raises error 3718.
void step_listing(vmesh_listing_rec* block, int position, int count, void (*function)(void*, void*), void* user,
                  char* (*step)(vmesh_listing_rec**, char*), const char* routine) {
  if (count == 0) return;
  if (block == nullptr) {
    if (count < 0) return;
    VMESH_ERROR(VMESH_MANIP_ERROR, 3718, routine, nullptr);
  }
  vmesh_listing_rec* b = block;
  char* slot = static_cast<char*>(vmesh_get_listing_item_at(&b, position));
  if (slot == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3719, routine, nullptr);
  if (!full(b) && slot >= b->next_free) VMESH_ERROR(VMESH_MANIP_ERROR, 3716, routine, nullptr);
  int calls = 0;
  while (slot != nullptr) {
    function(slot, user);
    if (++calls == count) return;
    // Read after the call: slots handed out by the function are visited too.
    slot = step(&b, slot);
  }
  if (count > 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3718, routine, nullptr);
}

}  // namespace

vmesh_listing_rec* vmesh_create_listing(int32_t count, int32_t item_size) {
  auto* b = new (std::nothrow) vmesh_listing_rec;
  if (b == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_listing", nullptr);
  count_listing_memory(kListingHeader);
  b->item_size = item_size;
  b->items_per_block = count > 0 ? count : 0;
  // A count of zero or less makes a block with no area, which still carries the item size for
  // blocks added later.
  if (count > 0) {
    // Worked out in 32 bits, so the area of one block must stay below 2^31 bytes.
    const int32_t bytes = count * item_size;
    b->first_item = new_area(static_cast<std::size_t>(bytes));
    if (b->first_item == nullptr) {
      count_listing_memory(-kListingHeader);
      delete b;
      VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_listing", nullptr);
    }
    // The start of the last slot, not the end of the area: for 10 items of 24 bytes it lies 216
    // bytes in, while owned_bytes is 240.
    b->last_item = b->first_item + (count - 1) * item_size;
    b->next_free = b->first_item;
    b->owned_bytes = bytes;
    count_listing_memory(bytes);
  }
  return b;
}

// The listing grows by whole blocks and never moves existing ones, so slots handed out earlier
// keep their addresses. The caller's pointer is moved to the block that served the slot, and the
// next call starts there without passing the full ones again.
void* vmesh_get_listing_item(vmesh_listing_rec** listing) {
  vmesh_listing_rec* b = *listing;
  while (full(b)) {
    if (b->next_block == nullptr) {
      // An added block is as large as the one before it but has at least 10 slots, so a block made
      // empty or cut very small does not lead to tiny ones.
      vmesh_listing_rec* added = vmesh_create_listing(std::max(10, b->items_per_block), b->item_size);
      b->next_block = added;
      added->prev_block = b;
    }
    b = b->next_block;
  }
  *listing = b;
  char* slot = b->next_free;
  b->next_free = slot == b->last_item ? nullptr : slot + b->item_size;
  return slot;
}

void* vmesh_get_next_listing_item(vmesh_listing_rec** block, const void* item) {
  vmesh_listing_rec* b = block_of(*block, item);
  if (b == nullptr) return nullptr;
  char* next = step_after(&b, const_cast<char*>(static_cast<const char*>(item)));
  // The block moves only together with a successful step. At the end of the listing the caller
  // keeps a block that is still good for further calls.
  if (next != nullptr) *block = b;
  return next;
}

void* vmesh_get_prev_listing_item(vmesh_listing_rec** block, const void* item) {
  vmesh_listing_rec* b = block_of(*block, item);
  if (b == nullptr) return nullptr;
  char* prev = step_before(&b, const_cast<char*>(static_cast<const char*>(item)));
  if (prev != nullptr) *block = b;
  return prev;
}

// Positions count used slots from 1 at the start of *block, and negative ones go back from the
// slot just before it. With 10 and 4 used slots, 12 from the first block is the second slot of the
// second, and -3 from the second block is the eighth slot of the first. Zero names no slot.
void* vmesh_get_listing_item_at(vmesh_listing_rec** block, int position) {
  if (*block == nullptr || position == 0) return nullptr;
  if (position > 0) {
    for (vmesh_listing_rec* b = *block; b != nullptr; b = b->next_block) {
      const int used = used_slots(b);
      if (position <= used) {
        *block = b;
        return b->first_item + (position - 1) * b->item_size;
      }
      position -= used;
    }
    return nullptr;
  }
  int back = -position;
  for (vmesh_listing_rec* b = (*block)->prev_block; b != nullptr; b = b->prev_block) {
    const int used = used_slots(b);
    if (back <= used) {
      *block = b;
      return b->first_item + (used - back) * b->item_size;
    }
    back -= used;
  }
  return nullptr;
}

void vmesh_step_listing_forward(vmesh_listing_rec* block, int position, int count, void (*function)(void*, void*),
                                void* user) {
  step_listing(block, position, count, function, user, step_after, "vmesh_step_listing_forward");
}

// Only the direction of the steps is reversed; position is still counted as for
// vmesh_step_listing_forward. Position 5 with count 5 visits slots 5, 4, 3, 2, 1.
void vmesh_step_listing_backward(vmesh_listing_rec* block, int position, int count, void (*function)(void*, void*),
                                 void* user) {
  step_listing(block, position, count, function, user, step_before, "vmesh_step_listing_backward");
}

// Either argument may be any block of its chain, as the link goes from the last block of a to the
// first of b. The two must be different chains, or the result is a ring. If one is null, the
// other's last block is returned.
vmesh_listing_rec* vmesh_append_listing(vmesh_listing_rec* a, vmesh_listing_rec* b) {
  if (a != nullptr && b != nullptr) {
    vmesh_listing_rec* tail = vmesh_get_listing_last_block(a);
    vmesh_listing_rec* head = vmesh_rewind_listing(b);
    tail->next_block = head;
    head->prev_block = tail;
  }
  return vmesh_get_listing_last_block(b != nullptr ? b : a);
}

// Empties this block and those after it, not those before. The areas are kept and not cleared, so
// slots taken again still hold their old bytes.
void vmesh_reset_listing(vmesh_listing_rec* block) {
  for (; block != nullptr; block = block->next_block) block->next_free = block->first_item;
}

// Trims the unused end of a finished listing. The heap may move the area while cutting it, so
// pointers to slots of the trimmed block must be fetched again afterwards.
vmesh_listing_rec* vmesh_realloc_listing(vmesh_listing_rec* block) {
  if (block == nullptr) return nullptr;
  if (full(block)) {
    // The last block is looked up only after this call, because the call may have destroyed it for
    // being empty.
    vmesh_realloc_listing(block->next_block);
    return vmesh_get_listing_last_block(block);
  }
  if (block->next_block != nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_realloc_listing", nullptr);
  const int used = used_slots(block);
  if (used == 0) {
    // Saved first, since the block is gone after the next call. That call also ends the chain at
    // this one, and if there is none the result is null.
    vmesh_listing_rec* before = block->prev_block;
    vmesh_destroy_listing(block);
    return vmesh_get_listing_last_block(before);
  }
  const int32_t bytes = used * block->item_size;
  if (block->owned_bytes > 0) {
    if (char* shrunk = shrink_area(block->first_item, static_cast<std::size_t>(bytes)); shrunk != nullptr) {
      count_listing_memory(-static_cast<double>(block->owned_bytes - bytes));
      block->first_item = shrunk;
      block->owned_bytes = bytes;
    } else {
      // The cut is only a saving, so a refusal is no error. The area stays whole and owned_bytes
      // keeps its full size, which is what is taken off the memory count when it is freed.
      VMESH_WARNING(8088, nullptr);
      ++vmesh_run.warning_count;
    }
  }
  // From here the block counts as full, whether its area was cut or not. With 4 of 10 slots of 24
  // bytes used, bytes is 96, last_item lies 72 bytes in and items_per_block is 4. The next item
  // taken opens a new block.
  block->next_free = nullptr;
  block->last_item = block->first_item + bytes - block->item_size;
  block->items_per_block = used;
  return block;
}

vmesh_listing_rec* vmesh_rewind_listing(vmesh_listing_rec* block) {
  if (block == nullptr) return nullptr;
  while (block->prev_block != nullptr) block = block->prev_block;
  return block;
}

vmesh_listing_rec* vmesh_get_listing_last_block(vmesh_listing_rec* block) {
  if (block == nullptr) return nullptr;
  while (block->next_block != nullptr) block = block->next_block;
  return block;
}

vmesh_listing_rec* vmesh_destroy_listing(vmesh_listing_rec* block) {
  if (block == nullptr) return nullptr;
  // Only this block and those after it are destroyed. The part in front lives on and must end
  // here, not point at freed memory.
  if (block->prev_block != nullptr) block->prev_block->next_block = nullptr;
  const vmesh_page_batch batch;
  while (block != nullptr) {
    vmesh_listing_rec* next = block->next_block;
    if (block->owned_bytes > 0) free_area(block->first_item, static_cast<std::size_t>(block->owned_bytes));
    count_listing_memory(-(static_cast<double>(block->owned_bytes) + kListingHeader));
    delete block;
    block = next;
  }
  return nullptr;
}

int zelto_archive_read(void* /*handle*/, void* buffer, int n) {
  if (vmesh_stream.archive == nullptr || n < 0) return 0;
  return static_cast<int>(vmesh_stream.archive->Read(buffer, static_cast<UINT>(n)));
}

int zelto_archive_write(void* /*handle*/, const void* buffer, int n) {
  if (vmesh_stream.archive == nullptr || n < 0) return 0;
  vmesh_stream.archive->Write(buffer, static_cast<UINT>(n));
  return n;
}

void vmesh_read_bytes(void* buffer, int n, const char* routine) {
  // A short read is an error, and so is a negative n, for which the read returns 0.
  if (zelto_archive_read(nullptr, buffer, n) != n) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, routine, nullptr);
}

void vmesh_write_bytes(const void* buffer, int n, const char* routine) {
  if (zelto_archive_write(nullptr, buffer, n) != n) VMESH_ERROR(VMESH_BIN_OUTPUT_ERROR, 3018, routine, nullptr);
}

// A negative length cannot come from the writer: the stream is corrupt. The text is read
// in portions, so that a damaged length fails at the end of the stream rather than asking
// for memory first.
void vmesh_read_string_from_file(char** string) {
  const char* routine = "vmesh_read_string_from_file";
  int32_t length = 0;
  vmesh_read_bytes(&length, 4, routine);
  *string = nullptr;
  // The largest value is refused too, since length + 1 below would overflow.
  if (length < 0 || length == INT32_MAX) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, routine, nullptr);
  // The writer stores null and the empty string alike as length zero, so both come back as null.
  if (length == 0) return;
  constexpr int kPortion = 4096;
  std::vector<char> text;
  // The closing zero is in the stream as well, hence length + 1. A length of 5000 is read as 4096
  // and then 905 bytes.
  for (int32_t done = 0; done < length + 1;) {
    const int n = std::min(kPortion, length + 1 - done);
    text.resize(static_cast<size_t>(done) + static_cast<size_t>(n));
    vmesh_read_bytes(text.data() + done, n, routine);
    done += n;
  }
  // Set whatever the stream held there, so the result is always terminated. It is allocated with
  // new[], and the caller must release it with delete[].
  text.back() = '\0';
  *string = new char[text.size()];
  std::memcpy(*string, text.data(), text.size());
}

// Stores the length in four bytes and then the text with its closing zero: "abc" takes 4 + 4
// bytes. vmesh_read_string_from_file relies on this layout, so the two must change together.
void vmesh_write_string_to_file(const char* string) {
  const int32_t length = string != nullptr ? static_cast<int32_t>(std::strlen(string)) : 0;
  vmesh_write_bytes(&length, 4, "vmesh_write_string_to_file");
  if (length > 0) vmesh_write_bytes(string, length + 1, "vmesh_write_string_to_file");
}
