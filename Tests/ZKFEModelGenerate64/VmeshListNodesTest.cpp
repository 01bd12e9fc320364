// The mesher's singly linked lists and bilists: lists whose nodes share slabs keep their
// items through frees in any order, a node takes 12 bytes (8 in a list of mesh records,
// which holds the pools' records by their places), and slabs emptied go back to the
// system; the id sorts relink the nodes, a chain goes in front of a list, and a bilist is
// made from a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "VmeshModelFixture.h"
#include "ZKAddressSpace.h"
#include "VmeshRaised.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_list_sweep.h"
#include "Vmesh/vmesh_mesh.h"

namespace {

void* item(std::uintptr_t k) { return reinterpret_cast<void*>(k * 8 + 8); }

std::vector<void*> items_of(const vmesh_list_rec* list) {
  std::vector<void*> v;
  for (; list != nullptr; list = list->next) v.push_back(list->item);
  return v;
}

// A list of the items first to last - 1, each added at its head in turn.
vmesh_list_rec* list_at_head(std::uintptr_t first, std::uintptr_t last) {
  vmesh_list_rec* list = nullptr;
  for (std::uintptr_t k = first; k < last; ++k) vmesh_add_item_to_head(&list, item(k));
  return list;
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
  constexpr std::uintptr_t n = 30000;  // several slabs of 5457 nodes
  vmesh_list_rec* a = nullptr;
  vmesh_list_rec* b = nullptr;
  vmesh_list_rec* c = nullptr;
  for (std::uintptr_t k = 0; k < 3 * n; k += 3) {
    vmesh_add_item_to_head(&a, item(k));
    vmesh_add_item_to_head(&b, item(k + 1));
    vmesh_add_item_to_head(&c, item(k + 2));
  }
  a = vmesh_destroy_list(a);
  vmesh_list_rec* kept = nullptr;  // the last node kept, null before the first
  for (vmesh_list_rec* node = b; node != nullptr;) {  // the items 1, 7, 13, ...
    vmesh_list_rec* next = node->next;
    if ((reinterpret_cast<std::uintptr_t>(node->item) / 8 - 1) % 6 == 1) {
      if (kept != nullptr)
        kept->next = next;
      else
        b = next;
      delete node;
    } else {
      kept = node;
    }
    node = next;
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

// A link holds the next node's place among the slabs: the slabs of a list freed whole go
// back and their places come again to new slabs, and the links of the lists made before
// and after, and a link from a new slab's node to an old one's, still read their nodes.
TEST(VmeshListNodes, LinksReadTheirNodesAfterSlabsAreUnmappedAndTheirPlacesGivenAgain) {
  constexpr std::uintptr_t n = 5 * 5457;  // five slabs' worth
  vmesh_list_rec* a = list_at_head(0, n);
  vmesh_list_rec* b = list_at_head(n, 2 * n);
  a = vmesh_destroy_list(a);
  vmesh_list_rec* c = list_at_head(2 * n, 4 * n);
  EXPECT_EQ(items_of(b), expected(n, 2 * n - 1, 1));
  EXPECT_EQ(items_of(c), expected(2 * n, 4 * n - 1, 1));
  vmesh_get_list_tail(c)->next = b;
  std::vector<void*> both = expected(2 * n, 4 * n - 1, 1), older = expected(n, 2 * n - 1, 1);
  both.insert(both.end(), older.begin(), older.end());
  EXPECT_EQ(items_of(c), both);
  vmesh_destroy_list(c);
}

TEST(VmeshListNodes, NodesTakeTwelveBytesAndEmptiedSlabsGoBack) {
#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitised builds take list nodes from the general heap";
#endif
  constexpr long n = 400000;
  const long before = resident_bytes();
  ASSERT_GT(before, 0);
  vmesh_list_rec* list = nullptr;
  for (long k = 0; k < n; ++k) vmesh_add_item_to_head(&list, item(static_cast<std::uintptr_t>(k)));
  const long grown = resident_bytes() - before;
  // 12 bytes a node and a slab's header; 16-byte nodes would pass 13 bytes a node.
  EXPECT_LE(grown, 13 * n);
  vmesh_destroy_list(list);
  // One emptied slab is kept back and the others are unmapped; the rest of the margin is
  // for the general heap's growth meanwhile.
  EXPECT_LE(resident_bytes() - before, 1 << 19);
}

// Lists swept together: empty ones, fewer and more lists than are freed side by side, of
// lengths that end at different turns, and one of several slabs. Every head is cleared, a
// list made among them and left out keeps its items through the sweep and through lists
// made after it in the freed places.
TEST(VmeshListNodes, ASweepFreesEveryListTakenAndNoOther) {
  struct Case {
    const char* meaning;
    std::vector<std::uintptr_t> lengths;
  };
  const Case cases[] = {
      {"none", {}},
      {"empty lists", {0, 0, 0}},
      {"one node", {1}},
      {"fewer lists than lanes", {3, 1, 4}},
      {"more lists than lanes, ending apart", {5, 1, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4, 3}},
      {"one list over several slabs", {3 * 5457}},
      {"many short lists", std::vector<std::uintptr_t>(3000, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meaning);
    std::vector<vmesh_list_rec*> lists(c.lengths.size(), nullptr);
    vmesh_list_rec* kept = nullptr;
    std::vector<void*> expected_kept;
    std::uintptr_t k = 0, longest = 1;
    for (std::uintptr_t len : c.lengths) longest = std::max(longest, len);
    for (std::uintptr_t round = 0; round < longest; ++round) {
      for (std::size_t i = 0; i < lists.size(); ++i)
        if (round < c.lengths[i]) vmesh_add_item_to_head(&lists[i], item(k++));
      expected_kept.push_back(item(k));
      vmesh_add_item_to_head(&kept, item(k++));
    }
    {
      vmesh_list_sweep sweep;
      for (vmesh_list_rec*& list : lists) {
        sweep.take(list);
        EXPECT_EQ(list, nullptr);
      }
    }
    std::reverse(expected_kept.begin(), expected_kept.end());  // head first
    vmesh_list_rec* after = nullptr;
    for (std::uintptr_t j = 0; j < k; ++j) vmesh_add_item_to_head(&after, item(j));
    EXPECT_EQ(items_of(kept), expected_kept);
    EXPECT_EQ(items_of(after), expected(0, k - 1, 1));
    vmesh_destroy_list(kept);
    vmesh_destroy_list(after);
  }
}

// The lists' slabs go back to the system when the sweep ends: none of them is left out.
TEST(VmeshListNodes, SweptListsGiveTheirSlabsBack) {
#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitised builds take list nodes from the general heap";
#endif
  constexpr std::uintptr_t lists = 40000, length = 10;
  std::vector<vmesh_list_rec*> heads(lists, nullptr);
  const long before = resident_bytes();
  ASSERT_GT(before, 0);
  for (std::uintptr_t round = 0; round < length; ++round)
    for (std::uintptr_t i = 0; i < lists; ++i) vmesh_add_item_to_head(&heads[i], item(i));
  // Two thirds of the 12-byte cells at least: slabs that earlier lists of the process left
  // resident take some of them without new pages.
  EXPECT_GE(resident_bytes() - before, static_cast<long>(8 * lists * length));
  {
    vmesh_list_sweep sweep;
    for (vmesh_list_rec*& list : heads) sweep.take(list);
    sweep.finish();
    EXPECT_LE(resident_bytes() - before, 1 << 19);
  }
  EXPECT_LE(resident_bytes() - before, 1 << 19);
}

// Slabs emptied in a batch of page give-backs wait for its end; a list made meanwhile on
// their places keeps its items through the batch's end, which gives back only what is
// still free.
TEST(VmeshListNodes, ListsMadeInAPageBatchOnSlabsItFreedKeepTheirItems) {
  constexpr std::uintptr_t n = 5 * 5457;  // five slabs' worth
  vmesh_list_rec* a = list_at_head(0, n);
  vmesh_list_rec* b = list_at_head(n, 2 * n);
  vmesh_list_rec* c = nullptr;
  {
    const vmesh_page_batch outer;
    {
      const vmesh_page_batch inner;
      a = vmesh_destroy_list(a);
    }
    c = list_at_head(2 * n, 3 * n);
    vmesh_destroy_list(vmesh_detach_list_head(&b));  // a slab emptied while the batch lives
  }
  EXPECT_EQ(items_of(b), expected(n, 2 * n - 2, 1));
  EXPECT_EQ(items_of(c), expected(2 * n, 3 * n - 1, 1));
  vmesh_destroy_list(b);
  vmesh_destroy_list(c);
}

// Records of the mesh pools, as the record lists hold them.
struct record_pools {
  vmesh_pool_rec* pool[2] = {vmesh_create_pool(1000, 64), vmesh_create_pool(37, 24)};
  std::vector<void*> records;
  explicit record_pools(int per_pool) {
    for (int k = 0; k < per_pool; ++k)
      for (vmesh_pool_rec* p : pool) records.push_back(vmesh_get_pool_item(p));
  }
  ~record_pools() {
    for (vmesh_pool_rec* p : pool) vmesh_destroy_pool(p);
  }
};

std::vector<void*> items_of(const vmesh_record_list_rec* list) {
  std::vector<void*> v;
  for (; list != nullptr; list = list->next) v.push_back(list->item);
  return v;
}

TEST(VmeshListNodes, RecordListNodesTakeEightBytesAndEmptiedSlabsGoBack) {
#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "sanitised builds take list nodes from the general heap";
#endif
  constexpr long n = 400000;
  record_pools pools(500);
  const long before = resident_bytes();
  ASSERT_GT(before, 0);
  vmesh_record_list_rec* list = nullptr;
  for (long k = 0; k < n; ++k) vmesh_add_item_to_head(&list, pools.records[static_cast<std::size_t>(k) % 1000]);
  const long grown = resident_bytes() - before;
  // 8 bytes a node and a slab's header; 12-byte nodes would pass 9 bytes a node.
  EXPECT_LE(grown, 9 * n);
  long k = n, wrong = 0;
  for (const vmesh_record_list_rec* l = list; l != nullptr; l = l->next)
    if (--k < 0 || l->item != pools.records[static_cast<std::size_t>(k) % 1000]) ++wrong;
  EXPECT_EQ(k, 0);
  EXPECT_EQ(wrong, 0);
  vmesh_destroy_list(list);
  EXPECT_LE(resident_bytes() - before, 1 << 19);
}

// A record's place is its distance in the pools' span: records of pools made, freed and
// made again (their pages given again to other pools) read back through the nodes, and the
// list functions find, replace and remove them by their pointers.
TEST(VmeshListNodes, RecordListsReadTheirRecordsThroughPoolsFreedAndMadeAgain) {
  auto* first = new record_pools(3000);
  vmesh_record_list_rec* old_list = nullptr;
  for (void* r : first->records) vmesh_add_item_to_head(&old_list, r);
  vmesh_record_list_rec* list = nullptr;
  {
    record_pools gone(2000);  // its areas go back before the next pools are made
    vmesh_add_item_to_head(&list, gone.records[5]);
    EXPECT_EQ(vmesh_pop_item_list(&list), gone.records[5]);
  }
  record_pools pools(2500);
  for (void* r : pools.records) vmesh_add_item_to_head(&list, r);
  vmesh_add_item_to_head(&list, nullptr);
  std::vector<void*> want(pools.records.rbegin(), pools.records.rend());
  want.insert(want.begin(), nullptr);
  EXPECT_EQ(items_of(list), want);
  EXPECT_EQ(items_of(old_list), std::vector<void*>(first->records.rbegin(), first->records.rend()));
  EXPECT_EQ(vmesh_count_list_items(list), 5001);

  void* a = pools.records[1234];
  void* b = pools.records[77];
  vmesh_record_list_rec* at = vmesh_find_item_list(list, a);
  ASSERT_NE(at, nullptr);
  EXPECT_TRUE(at->item == a);
  EXPECT_FALSE(at->item == b);
  EXPECT_EQ(static_cast<void*>(at->item), a);
  at->item = b;
  EXPECT_EQ(vmesh_find_item_list(list, a), nullptr);
  EXPECT_EQ(vmesh_remove_item_list(&list, b), b);  // the first of the two
  EXPECT_NE(vmesh_find_item_list(list, b), nullptr);
  EXPECT_EQ(vmesh_remove_item_list(&list, b), b);
  EXPECT_EQ(vmesh_find_item_list(list, b), nullptr);
  EXPECT_EQ(vmesh_count_list_items(list), 4999);
  EXPECT_EQ(vmesh_find_item_list(list, nullptr), list);
  EXPECT_FALSE(static_cast<bool>(list->item));
  EXPECT_TRUE(static_cast<bool>(list->next->item));
  vmesh_destroy_list(list);
  vmesh_destroy_list(old_list);
  delete first;
}

// A pool's last block cut to its used items stays where it is and keeps them.
TEST(VmeshListNodes, APoolsAreaCutToItsItemsKeepsThemInPlace) {
  vmesh_listing_rec* listing = vmesh_create_listing(5000, 64);
  std::vector<char*> slots;
  for (int k = 0; k < 1500; ++k) {
    auto* slot = static_cast<char*>(vmesh_get_listing_item(&listing));
    std::fill(slot, slot + 64, static_cast<char>(k % 251));
    slots.push_back(slot);
  }
  char* start = listing->first_item;
  vmesh_listing_rec* last = vmesh_realloc_listing(listing);
  ASSERT_EQ(last, listing);
  EXPECT_EQ(last->items_per_block, 1500);
  EXPECT_EQ(last->first_item, start);
  bool kept = true;
  for (int k = 0; k < 1500; ++k)
    kept = kept && std::count(slots[k], slots[k] + 64, static_cast<char>(k % 251)) == 64;
  EXPECT_TRUE(kept);
  vmesh_destroy_listing(last);
}

}  // namespace

namespace {

struct Entity {
  int32_t id;
};

std::vector<int32_t> ids_of(const vmesh_list_rec* list) {
  std::vector<int32_t> v;
  for (; list != nullptr; list = list->next) v.push_back(static_cast<const Entity*>(list->item)->id);
  return v;
}

vmesh_list_rec* list_of(std::vector<Entity>& entities) {
  vmesh_list_rec* list = nullptr;
  for (auto e = entities.rbegin(); e != entities.rend(); ++e) vmesh_add_item_to_head(&list, &*e);
  return list;
}

// The id sorts relink the nodes: each order from a table of lists, and the nodes are the
// list's own (the same set, only their links change).
TEST(VmeshLists, SortsByIdRelinkTheNodes) {
  struct Case {
    std::vector<int32_t> ids, increasing;
  };
  const Case cases[] = {{{5, 3, 9, 1}, {1, 3, 5, 9}},
                        {{7}, {7}},
                        {{}, {}},
                        {{2, 1}, {1, 2}},
                        {{12, -4, 0, 33, 8, 8, 5, 1, 20, 3, -9}, {-9, -4, 0, 1, 3, 5, 8, 8, 12, 20, 33}}};
  for (const Case& c : cases) {
    std::vector<Entity> entities;
    for (int32_t id : c.ids) entities.push_back({id});
    vmesh_list_rec* list = list_of(entities);
    std::vector<vmesh_list_rec*> nodes;
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) nodes.push_back(n);
    EXPECT_EQ(vmesh_sort_increasing_entity_list(&list), list);
    EXPECT_EQ(ids_of(list), c.increasing);
    std::vector<int32_t> decreasing(c.increasing.rbegin(), c.increasing.rend());
    vmesh_sort_decreasing_entity_list(&list);
    EXPECT_EQ(ids_of(list), decreasing);
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next)
      EXPECT_NE(std::find(nodes.begin(), nodes.end(), n), nodes.end());
    EXPECT_EQ(vmesh_count_list_items(list), static_cast<int>(nodes.size()));
    vmesh_destroy_list(list);
  }
}

// A chain put in front of a list ends in the old head; the tail of a chain is its last
// node, of no chain null.
// The curves of a surface, a null one among them, as a list for the scope.
TEST(VmeshLists, AScopedListHoldsTheItemsInTheirOrder) {
  Entity e[3] = {{1}, {2}, {3}};
  Entity* const items[4] = {&e[2], &e[0], nullptr, &e[1]};
  const vmesh_scoped_list list(items);
  std::vector<const void*> got;
  for (const vmesh_list_rec* l = list.head; l != nullptr; l = l->next) got.push_back(l->item);
  EXPECT_EQ(got, (std::vector<const void*>{&e[2], &e[0], nullptr, &e[1]}));
}

TEST(VmeshLists, AChainPutInFrontEndsInTheOldHead) {
  std::vector<Entity> front = {{1}, {2}}, back = {{3}, {4}};
  vmesh_list_rec* chain = list_of(front);
  vmesh_list_rec* list = list_of(back);
  EXPECT_EQ(vmesh_get_list_tail(static_cast<vmesh_list_rec*>(nullptr)), nullptr);
  EXPECT_EQ(vmesh_get_list_tail(chain), chain->next);
  EXPECT_EQ(vmesh_add_listing_node_to_head(&list, chain), chain);
  EXPECT_EQ(list, chain);
  EXPECT_EQ(ids_of(list), (std::vector<int32_t>{1, 2, 3, 4}));
  vmesh_destroy_list(list);
}

// Unlinking and removing by position or by item: what each returns and what the list
// keeps (ids 1 2 3 4 at the start of every case).
TEST(VmeshLists, UnlinkingAndRemovingKeepTheRestInOrder) {
  std::vector<Entity> entities = {{1}, {2}, {3}, {4}};
  struct Case {
    const char* meaning;
    int32_t returned;  // the id of the returned node or item, 0 for none
    std::vector<int32_t> kept;
    const void* (*act)(vmesh_list_rec** list, std::vector<Entity>& e);
  };
  auto id = [](const void* p, bool node) -> int32_t {
    if (p == nullptr) return 0;
    const void* item = node ? static_cast<const vmesh_list_rec*>(p)->item : p;
    return static_cast<const Entity*>(item)->id;
  };
  const Case cases[] = {
      {"detach the head", 1, {2, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_detach_list_head(l); }},
      {"detach after the second", 3, {1, 2, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* {
         return vmesh_detach_next_item_list(l, (*l)->next);
       }},
      {"detach after none", 1, {2, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_detach_next_item_list(l, nullptr); }},
      {"unlink the last", 4, {1, 2, 3},
       [](vmesh_list_rec** l, std::vector<Entity>& e) -> const void* { return vmesh_unlink_item_list(l, &e[3]); }},
      {"detach the third node", 3, {1, 2, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_detach_list(l, (*l)->next->next); }},
      {"unlink an absent item", 0, {1, 2, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* {
         static Entity other{9};
         return vmesh_unlink_item_list(l, &other);
       }},
  };
  for (const Case& c : cases) {
    vmesh_list_rec* list = list_of(entities);
    auto* node = static_cast<const vmesh_list_rec*>(c.act(&list, entities));
    EXPECT_EQ(id(node, true), c.returned) << c.meaning;
    if (node != nullptr) EXPECT_EQ(node->next, nullptr) << c.meaning;
    EXPECT_EQ(ids_of(list), c.kept) << c.meaning;
    delete node;
    vmesh_destroy_list(list);
  }
  const Case freeing[] = {
      {"pop", 1, {2, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_pop_item_list(l); }},
      {"remove after the first", 2, {1, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_remove_next_item_list(l, *l); }},
      {"delete the third", 3, {1, 2, 4},
       [](vmesh_list_rec** l, std::vector<Entity>& e) -> const void* { return vmesh_delete_item_list(l, &e[2]); }},
      {"delete an absent item", 0, {1, 2, 3, 4},
       [](vmesh_list_rec** l, std::vector<Entity>&) -> const void* { return vmesh_delete_item_list(l, nullptr); }},
  };
  for (const Case& c : freeing) {
    vmesh_list_rec* list = list_of(entities);
    EXPECT_EQ(id(c.act(&list, entities), false), c.returned) << c.meaning;
    EXPECT_EQ(ids_of(list), c.kept) << c.meaning;
    vmesh_destroy_list(list);
  }
  // Items of plain memory go with their nodes.
  vmesh_list_rec* owned = nullptr;
  for (int32_t k = 1; k <= 3; ++k) {
    auto* e = static_cast<Entity*>(std::malloc(sizeof(Entity)));
    e->id = k;
    vmesh_add_item_to_head(&owned, e);
  }
  EXPECT_EQ(vmesh_destroy_list_and_items(owned), nullptr);
}

// A bilist made from a list holds its items in list order; an item detached from under
// the cursor leaves the cursor null, an absent one gives null.
TEST(VmeshLists, BilistFromAListAndItsCursor) {
  std::vector<Entity> entities = {{1}, {2}, {3}};
  vmesh_list_rec* list = list_of(entities);
  vmesh_bilist_rec b;
  vmesh_create_bilist_from_list(&b, nullptr);
  EXPECT_EQ(b.head, nullptr);
  vmesh_create_bilist_from_list(&b, list);
  std::vector<void*> order;
  for (vmesh_bilist_node* n = b.head; n != nullptr; n = n->next) order.push_back(n->item);
  EXPECT_EQ(order, (std::vector<void*>{&entities[0], &entities[1], &entities[2]}));
  EXPECT_EQ(b.tail->item, &entities[2]);
  EXPECT_EQ(vmesh_get_next_bilist_item(&b, &entities[0], 0), &entities[1]);
  ASSERT_NE(b.cursor, nullptr);
  EXPECT_EQ(vmesh_detach_item_bilist(&b, &entities[1]), &entities[1]);
  EXPECT_EQ(b.cursor, nullptr);
  EXPECT_EQ(vmesh_detach_item_bilist(&b, &entities[1]), nullptr);
  EXPECT_EQ(vmesh_get_next_bilist_item(&b, &entities[0], 0), &entities[2]);
  vmesh_destroy_bilist(&b);
  vmesh_destroy_list(list);
}

// Detaching a given node: one that is not in the list, or an empty list, ends the run and
// leaves the list as it was.
class VmeshListRun : public zk_test::VmeshModelTest {};

TEST_F(VmeshListRun, DetachingANodeThatIsNotThereEndsTheRun) {
  std::vector<Entity> entities = {{1}, {2}, {3}, {4}};
  vmesh_list_rec* list = list_of(entities);
  vmesh_list_rec stray;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_detach_list(&list, &stray); }).number, 3708);
  EXPECT_EQ(ids_of(list), (std::vector<int32_t>{1, 2, 3, 4}));
  vmesh_list_rec* empty = nullptr;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_detach_list(&empty, list); }).number, 3708);
  vmesh_destroy_list(list);
}

// A record list holds the pools' records only: another item ends the run and the list
// stays as it was.
TEST_F(VmeshListRun, ARecordOutsideThePoolsEndsTheRun) {
#if !VMESH_LIST_SLABS
  GTEST_SKIP() << "without the slabs a record list holds plain pointers";
#endif
  record_pools pools(3);
  vmesh_record_list_rec* list = nullptr;
  vmesh_add_item_to_head(&list, pools.records[0]);
  int outside = 0;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_add_item_to_head(&list, &outside); }).number, 3020);
  EXPECT_EQ(items_of(list), std::vector<void*>{pools.records[0]});
  vmesh_destroy_list(list);
}

// Under a bound on the address space the span of the list nodes leaves the heap most of
// what is left: reserved as the largest the bound let through, it once made a mesh fail
// at 5 GB that passed at 4 and 6. A process of its own, whose span is not reserved yet.
TEST(VmeshListSpan, ABoundedAddressSpaceIsLeftMostlyToTheHeap) {
  if (!zk_test::kAddressSpaceCanBeLimited || VMESH_LIST_SLABS == 0) GTEST_SKIP() << "no span under the sanitizers";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(zk_test::exit_with_address_space(std::size_t{3} << 30,
                                               [] {
                                                 vmesh_list_rec* list = nullptr;
                                                 vmesh_add_item_to_head(&list, item(1));
                                                 void* heap = std::malloc(std::size_t{3} << 29);
                                                 const bool both = list != nullptr && heap != nullptr;
                                                 std::free(heap);
                                                 vmesh_destroy_list(list);
                                                 return both ? 0 : 1;
                                               }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
