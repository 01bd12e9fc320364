// The nodes of the mesher's singly linked lists: lists whose nodes share slabs keep their
// items through frees in any order, a node takes 16 bytes, and slabs emptied go back to
// the system.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"

namespace {

void* item(std::uintptr_t k) { return reinterpret_cast<void*>(k * 8 + 8); }

std::vector<void*> items_of(const vmesh_list_rec* list) {
  std::vector<void*> v;
  for (; list != nullptr; list = list->next) v.push_back(list->item);
  return v;
}

// The items a list built at its head from first to last holds, head first.
std::vector<void*> expected(std::uintptr_t first, std::uintptr_t last, std::uintptr_t step) {
  std::vector<void*> v;
  for (std::uintptr_t k = first; k <= last; k += step) v.push_back(item(k));
  return {v.rbegin(), v.rend()};
}

// The process's resident bytes: the mapped size would also count the address space that
// a thread's first allocation reserves for its heap (64 MB at a time).
long resident_bytes() {
  long size = 0, pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &size, &pages) != 2) pages = -1;
  std::fclose(f);
  return pages * 4096;
}

// Three lists grown in turn share every slab; one goes whole, every other node of the
// second goes singly, and the third grows on into the freed places.
TEST(VmeshListNodes, ListsSharingSlabsKeepTheirItemsThroughFreesInAnyOrder) {
  constexpr std::uintptr_t n = 30000;  // several slabs of 4096 nodes
  vmesh_list_rec* a = nullptr;
  vmesh_list_rec* b = nullptr;
  vmesh_list_rec* c = nullptr;
  for (std::uintptr_t k = 0; k < 3 * n; k += 3) {
    vmesh_add_item_to_head(&a, item(k));
    vmesh_add_item_to_head(&b, item(k + 1));
    vmesh_add_item_to_head(&c, item(k + 2));
  }
  a = vmesh_destroy_list(a);
  for (vmesh_list_rec** at = &b; *at != nullptr;) {  // the items 1, 7, 13, ...
    vmesh_list_rec* node = *at;
    if ((reinterpret_cast<std::uintptr_t>(node->item) / 8 - 1) % 6 == 1) {
      *at = node->next;
      delete node;
    } else {
      at = &node->next;
    }
  }
  for (std::uintptr_t k = 3 * n + 2; k < 6 * n; k += 3) vmesh_add_item_to_head(&c, item(k));
  auto* d = new (std::nothrow) vmesh_list_rec{item(7), nullptr};
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(items_of(b), expected(4, 3 * n - 1, 6));
  EXPECT_EQ(items_of(c), expected(2, 6 * n - 1, 3));
  EXPECT_EQ(items_of(d), std::vector<void*>{item(7)});
  delete d;
  vmesh_destroy_list(b);
  vmesh_destroy_list(c);
}

TEST(VmeshListNodes, NodesTakeSixteenBytesAndEmptiedSlabsGoBack) {
#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitised builds take list nodes from the general heap";
#endif
  constexpr long n = 400000;
  const long before = resident_bytes();
  ASSERT_GT(before, 0);
  vmesh_list_rec* list = nullptr;
  for (long k = 0; k < n; ++k) vmesh_add_item_to_head(&list, item(static_cast<std::uintptr_t>(k)));
  const long grown = resident_bytes() - before;
  // 16 bytes a node and a slab's header; the general heap's 32-byte chunks would double it.
  EXPECT_LE(grown, 17 * n);
  vmesh_destroy_list(list);
  // One emptied slab is kept back and the others are unmapped; the rest of the margin is
  // for the general heap's growth meanwhile.
  EXPECT_LE(resident_bytes() - before, 1 << 19);
}

}  // namespace
