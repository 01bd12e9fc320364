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

#include "ClassLib/CArchive.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"

vmesh_stream_rec vmesh_stream;

void vmesh_add_item_to_head(vmesh_list_rec** list, void* item) {
  auto* node = new vmesh_list_rec;
  node->item = item;
  node->next = *list;
  *list = node;
}

int vmesh_count_list_items(const vmesh_list_rec* list) {
  int n = 0;
  for (; list != nullptr; list = list->next) ++n;
  return n;
}

vmesh_list_rec* vmesh_find_item_list(vmesh_list_rec* list, const void* item) {
  for (; list != nullptr; list = list->next)
    if (list->item == item) return list;
  return nullptr;
}

void* vmesh_remove_item_list(vmesh_list_rec** list, const void* item) {
  for (vmesh_list_rec** at = list; *at != nullptr; at = &(*at)->next) {
    if ((*at)->item != item) continue;
    vmesh_list_rec* node = *at;
    *at = node->next;
    void* found = node->item;
    delete node;
    return found;
  }
  return nullptr;
}

void vmesh_reverse_list(vmesh_list_rec** list) {
  vmesh_list_rec* done = nullptr;
  while (*list != nullptr) {
    vmesh_list_rec* node = *list;
    *list = node->next;
    node->next = done;
    done = node;
  }
  *list = done;
}

vmesh_list_rec* vmesh_destroy_list(vmesh_list_rec* list) {
  while (list != nullptr) {
    vmesh_list_rec* next = list->next;
    delete list;
    list = next;
  }
  return nullptr;
}

vmesh_list_rec* vmesh_detach_list_head(vmesh_list_rec** list) {
  vmesh_list_rec* node = *list;
  *list = node->next;
  node->next = nullptr;
  return node;
}

vmesh_list_rec* vmesh_detach_next_item_list(vmesh_list_rec** list, vmesh_list_rec* node) {
  return vmesh_detach_list_head(node != nullptr ? &node->next : list);
}

vmesh_list_rec* vmesh_unlink_item_list(vmesh_list_rec** list, const void* item) {
  for (vmesh_list_rec** at = list; *at != nullptr; at = &(*at)->next)
    if ((*at)->item == item) return vmesh_detach_list_head(at);
  return nullptr;
}

vmesh_list_rec* vmesh_detach_list(vmesh_list_rec** list, vmesh_list_rec* node) {
  for (vmesh_list_rec** at = list; *at != nullptr; at = &(*at)->next)
    if (*at == node) return vmesh_detach_list_head(at);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3708, "vmesh_detach_list", nullptr);
  return nullptr;
}

namespace {

void* free_node(vmesh_list_rec* node) {
  if (node == nullptr) return nullptr;
  void* item = node->item;
  delete node;
  return item;
}

}  // namespace

void* vmesh_pop_item_list(vmesh_list_rec** list) { return free_node(vmesh_detach_list_head(list)); }

void* vmesh_remove_next_item_list(vmesh_list_rec** list, vmesh_list_rec* node) {
  return free_node(vmesh_detach_next_item_list(list, node));
}

void* vmesh_delete_item_list(vmesh_list_rec** list, const void* item) {
  return free_node(vmesh_unlink_item_list(list, item));
}

vmesh_list_rec* vmesh_destroy_list_and_items(vmesh_list_rec* list) {
  while (list != nullptr) std::free(vmesh_pop_item_list(&list));
  return nullptr;
}

vmesh_list_rec* vmesh_get_list_tail(vmesh_list_rec* node) {
  if (node == nullptr) return nullptr;
  while (node->next != nullptr) node = node->next;
  return node;
}

vmesh_list_rec* vmesh_add_listing_node_to_head(vmesh_list_rec** list, vmesh_list_rec* node) {
  vmesh_get_list_tail(node)->next = *list;
  *list = node;
  return node;
}

namespace {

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
  for (vmesh_list_rec* n = *list; n != nullptr; n = n->next) {
    nodes.push_back(n);
    ids.push_back(entity_id(n));
  }
  const std::size_t n = nodes.size();
  const int k = static_cast<int>(std::log(static_cast<double>(n) + 0.5) * 1.4426950408889634);
  for (std::size_t gap = (std::size_t{1} << k) - 1; gap > 0; gap /= 2)
    for (std::size_t i = gap; i < n; ++i)
      for (std::size_t j = i; j >= gap && before(ids[j], ids[j - gap]); j -= gap) {
        std::swap(ids[j], ids[j - gap]);
        std::swap(nodes[j], nodes[j - gap]);
      }
  for (std::size_t i = 0; i + 1 < n; ++i) nodes[i]->next = nodes[i + 1];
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

void vmesh_create_bilist_from_list(vmesh_bilist_rec* b, const vmesh_list_rec* list) {
  for (; list != nullptr; list = list->next) vmesh_add_item_to_bilist_tail(b, list->item);
}

namespace {

// The node of an item, looked for from the cursor first.
vmesh_bilist_node* find_node(vmesh_bilist_rec* b, const void* item) {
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
  if (b->cursor == node) b->cursor = nullptr;
  void* found = node->item;
  delete node;
  return found;
}

void* vmesh_get_next_bilist_item(vmesh_bilist_rec* b, const void* item, int wrap) {
  vmesh_bilist_node* next = checked_node(b, item)->next;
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

void vmesh_destroy_bilist(vmesh_bilist_rec* b) {
  for (vmesh_bilist_node* n = b->head; n != nullptr;) {
    vmesh_bilist_node* next = n->next;
    delete n;
    n = next;
  }
  *b = vmesh_bilist_rec{};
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
  if (length < 0 || length == INT32_MAX) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, routine, nullptr);
  if (length == 0) return;
  constexpr int kPortion = 4096;
  std::vector<char> text;
  for (int32_t done = 0; done < length + 1;) {
    const int n = std::min(kPortion, length + 1 - done);
    text.resize(static_cast<size_t>(done) + static_cast<size_t>(n));
    vmesh_read_bytes(text.data() + done, n, routine);
    done += n;
  }
  text.back() = '\0';
  *string = new char[text.size()];
  std::memcpy(*string, text.data(), text.size());
}

void vmesh_write_string_to_file(const char* string) {
  const int32_t length = string != nullptr ? static_cast<int32_t>(std::strlen(string)) : 0;
  vmesh_write_bytes(&length, 4, "vmesh_write_string_to_file");
  if (length > 0) vmesh_write_bytes(string, length + 1, "vmesh_write_string_to_file");
}
