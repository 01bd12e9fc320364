// The mesher's listings: chained blocks of fixed-size slots handed out one by one, walked
// across their blocks by position, step and visitor, trimmed and freed with the run's
// memory counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VmeshRaised.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"

#if defined(__linux__) && !defined(ZK_SANITIZER_BUILD) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#include <unistd.h>
#define VMESH_TEST_GIVE_BACK 1
#else
#define VMESH_TEST_GIVE_BACK 0
#endif

namespace {

constexpr int32_t kSize = 8;  // one int64 per slot: its position in hand-out order

// A listing with the given block sizes, each block filled with the given number of
// slots (the first block is created, the later ones chained by hand so that empty and
// partly used blocks can sit anywhere). Slots hold their 1-based position.
struct Chain {
  vmesh_listing_rec* first = nullptr;
  std::vector<vmesh_listing_rec*> blocks;
  Chain(std::vector<int> sizes, std::vector<int> used) {
    int64_t position = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      vmesh_listing_rec* b = vmesh_create_listing(sizes[k], kSize);
      if (!blocks.empty()) vmesh_append_listing(blocks.back(), b);
      blocks.push_back(b);
      for (int i = 0; i < used[k]; ++i) {
        vmesh_listing_rec* at = b;
        *static_cast<int64_t*>(vmesh_get_listing_item(&at)) = ++position;
        EXPECT_EQ(at, b);
      }
    }
    first = blocks.front();
  }
  ~Chain() { vmesh_destroy_listing(vmesh_rewind_listing(first)); }
};

int64_t value(const void* slot) { return slot != nullptr ? *static_cast<const int64_t*>(slot) : 0; }

TEST(VmeshListing, SlotsComeFromBlocksOfAtLeastTenChainedBehindTheFullOnes) {
  struct Case {
    const char* name;
    int32_t count;
    int requests;
    int second_block;  // slots of the block chained behind the first (0: none)
  };
  const Case cases[] = {
      {"no slots: the first request chains ten", 0, 1, 10},
      {"exactly a block: next free null, no second block", 4, 4, 0},
      {"one past a small block: ten more", 4, 5, 10},
      {"one past a large block: as large again", 25, 26, 25},
  };
  for (const Case& c : cases) {
    vmesh_listing_rec* header = vmesh_create_listing(c.count, kSize);
    vmesh_listing_rec* at = header;
    std::vector<char*> slots;
    for (int i = 0; i < c.requests; ++i) slots.push_back(static_cast<char*>(vmesh_get_listing_item(&at)));
    EXPECT_EQ(vmesh_rewind_listing(at), header) << c.name;
    if (c.second_block == 0) {
      EXPECT_EQ(header->next_block, nullptr) << c.name;
      EXPECT_EQ(header->next_free, nullptr) << c.name;
      EXPECT_EQ(slots.back(), header->last_item) << c.name;
    } else {
      ASSERT_NE(header->next_block, nullptr) << c.name;
      EXPECT_EQ(header->next_block->items_per_block, c.second_block) << c.name;
      EXPECT_EQ(at, header->next_block) << c.name;
      EXPECT_EQ(slots.back(), header->next_block->first_item) << c.name;
    }
    // Slots of one block follow in address order and come zero-filled.
    for (std::size_t i = 1; i < slots.size(); ++i)
      if (slots[i - 1] + kSize != slots[i]) {
        ASSERT_NE(header->next_block, nullptr) << c.name;
        EXPECT_EQ(slots[i], header->next_block->first_item) << c.name;
      }
    for (char* s : slots) EXPECT_EQ(value(s), 0) << c.name;
    vmesh_destroy_listing(header);
  }
}

TEST(VmeshListing, NextPreviousAndPositionSkipEmptyBlocks) {
  // Blocks: 3 of 3 used, 4 of 0, 5 of 2 (the last one, partly used).
  Chain c({3, 4, 5}, {3, 0, 2});
  vmesh_listing_rec* cursor = c.first;
  void* third = vmesh_get_listing_item_at(&cursor, 3);
  EXPECT_EQ(value(third), 3);
  // The last slot of a full block before an empty one: the next is in the block after.
  void* fourth = vmesh_get_next_listing_item(&cursor, third);
  EXPECT_EQ(value(fourth), 4);
  EXPECT_EQ(cursor, c.blocks[2]);
  EXPECT_EQ(value(vmesh_get_prev_listing_item(&cursor, fourth)), 3);
  EXPECT_EQ(cursor, c.blocks[0]);
  // The last used slot of the partly used block has no next; the first slot no previous.
  cursor = c.blocks[2];
  void* fifth = vmesh_get_listing_item_at(&cursor, 2);
  EXPECT_EQ(value(fifth), 5);
  EXPECT_EQ(vmesh_get_next_listing_item(&cursor, fifth), nullptr);
  EXPECT_EQ(cursor, c.blocks[2]);
  cursor = c.first;
  EXPECT_EQ(vmesh_get_prev_listing_item(&cursor, c.first->first_item), nullptr);

  struct Case {
    int from_block;
    int position;
    int64_t expected;  // 0: null
  };
  const Case cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 4, 4}, {0, 5, 5}, {0, 6, 0},  {2, 1, 4},
      {2, -1, 3},  // from the block after the empty one: the last used slot of the first
      {1, -1, 3},  {1, -3, 1}, {1, -4, 0}, {0, -1, 0},
  };
  for (const Case& k : cases) {
    vmesh_listing_rec* at = c.blocks[static_cast<std::size_t>(k.from_block)];
    void* slot = vmesh_get_listing_item_at(&at, k.position);
    EXPECT_EQ(value(slot), k.expected) << "block " << k.from_block << " position " << k.position;
    if (slot == nullptr) EXPECT_EQ(at, c.blocks[static_cast<std::size_t>(k.from_block)]);
  }
}

class VmeshListingRun : public ::testing::Test {
 protected:
  using Step = void (*)(vmesh_listing_rec*, int, int, void (*)(void*, void*), void*);
  static void visit(void* slot, void* user) { static_cast<std::vector<int64_t>*>(user)->push_back(value(slot)); }
};

TEST_F(VmeshListingRun, SteppingVisitsTheUsedSlotsAcrossBlocks) {
  Chain c({2, 3, 4, 6}, {2, 0, 4, 1});  // positions 1-2 | - | 3-6 | 7
  struct Case {
    bool forward;
    int position, count;
    std::vector<int64_t> visited;
    int error;  // 0: none
  };
  const Case cases[] = {
      {true, 1, -1, {1, 2, 3, 4, 5, 6, 7}, 0},
      {true, 2, 3, {2, 3, 4}, 0},
      {true, 5, 0, {}, 0},
      {true, 6, 5, {6, 7}, 3718},  // more calls owed than slots: all are visited first
      {true, 8, 1, {}, 3719},
      {false, 7, -1, {7, 6, 5, 4, 3, 2, 1}, 0},
      {false, 3, 2, {3, 2}, 0},
      {false, 2, 4, {2, 1}, 3718},
  };
  for (const Case& k : cases) {
    std::vector<int64_t> seen;
    const Step step = k.forward ? Step{vmesh_step_listing_forward} : Step{vmesh_step_listing_backward};
    const zk_test::Raised r =
        zk_test::vmesh_raised([&] { step(c.first, k.position, k.count, visit, &seen); });
    EXPECT_EQ(seen, k.visited) << k.forward << " " << k.position << " " << k.count;
    EXPECT_EQ(r.number, k.error == 0 ? -1 : k.error) << k.forward << " " << k.position << " " << k.count;
    if (k.error != 0)
      EXPECT_NE(r.text.find(k.error == 3718 ? "Unexpected end of listing" : "Invalid first item"), std::string::npos)
          << r.text;
  }
  // A null listing: nothing to do for no limit, an error when calls are owed.
  std::vector<int64_t> seen;
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_step_listing_forward(nullptr, 1, -1, visit, &seen); }).number, -1);
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_step_listing_forward(nullptr, 1, 2, visit, &seen); }).number, 3718);
}

TEST_F(VmeshListingRun, BackwardsFromTheFirstSlotAfterEmptyBlocksStops) {
  Chain c({3, 3, 3}, {0, 0, 2});
  std::vector<int64_t> seen;
  vmesh_step_listing_backward(c.blocks[2], 1, -1, visit, &seen);
  EXPECT_EQ(seen, (std::vector<int64_t>{1}));
}

// A visitor that takes slots while it walks: the slots it adds are visited too.
TEST_F(VmeshListingRun, SlotsHandedOutDuringAWalkAreVisited) {
  vmesh_listing_rec* listing = vmesh_create_listing(2, kSize);
  vmesh_listing_rec* at = listing;
  *static_cast<int64_t*>(vmesh_get_listing_item(&at)) = 1;
  struct State {
    vmesh_listing_rec* at;
    std::vector<int64_t> seen;
  } state{at, {}};
  vmesh_step_listing_forward(
      listing, 1, -1,
      [](void* slot, void* user) {
        auto* s = static_cast<State*>(user);
        s->seen.push_back(value(slot));
        if (value(slot) < 4) *static_cast<int64_t*>(vmesh_get_listing_item(&s->at)) = value(slot) + 1;
      },
      &state);
  EXPECT_EQ(state.seen, (std::vector<int64_t>{1, 2, 3, 4}));
  vmesh_destroy_listing(listing);
}

TEST_F(VmeshListingRun, TrimmingClosesTheLastBlockAndCountsTheMemory) {
  vmesh_run.memory_current = vmesh_run.memory_peak = 0.0;
  vmesh_listing_rec* listing = vmesh_create_listing(1000, kSize);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_current, 56.0 + 1000 * kSize);
  vmesh_listing_rec* at = listing;
  for (int i = 1; i <= 3; ++i) *static_cast<int64_t*>(vmesh_get_listing_item(&at)) = i;
  EXPECT_EQ(vmesh_realloc_listing(listing), listing);
  EXPECT_EQ(listing->items_per_block, 3);
  EXPECT_EQ(listing->next_free, nullptr);
  EXPECT_EQ(listing->last_item, listing->first_item + 2 * kSize);
  EXPECT_EQ(listing->owned_bytes, 3 * kSize);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_current, 56.0 + 3 * kSize);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_peak, 56.0 + 1000 * kSize);
  // The slots keep their values in the shrunk area; the next request chains ten more.
  vmesh_listing_rec* cursor = listing;
  EXPECT_EQ(value(vmesh_get_listing_item_at(&cursor, 3)), 3);
  vmesh_get_listing_item(&at);
  ASSERT_NE(listing->next_block, nullptr);
  EXPECT_EQ(listing->next_block->items_per_block, 10);
  // A reset empties the blocks from there on; a trim then drops the empty last block.
  vmesh_reset_listing(listing->next_block);
  EXPECT_EQ(vmesh_realloc_listing(listing), listing);
  EXPECT_EQ(listing->next_block, nullptr);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_current, 56.0 + 3 * kSize);
  vmesh_destroy_listing(listing);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_current, 0.0);
  EXPECT_DOUBLE_EQ(vmesh_run.memory_peak, 56.0 + 1000 * kSize);
  // A partly used block that is not the last one.
  Chain c({4, 4}, {2, 1});
  EXPECT_EQ(zk_test::vmesh_raised([&] { vmesh_realloc_listing(c.first); }).number, 3864);
}

TEST(VmeshListing, ResetHandsTheSlotsOutAgainWithTheirOldBytes) {
  Chain c({2, 2}, {2, 1});
  vmesh_reset_listing(c.first);
  vmesh_listing_rec* at = c.first;
  EXPECT_EQ(value(vmesh_get_listing_item(&at)), 1);
  EXPECT_EQ(at, c.first);
  vmesh_get_listing_item(&at);
  EXPECT_EQ(value(vmesh_get_listing_item(&at)), 3);
  EXPECT_EQ(at, c.blocks[1]);
}

TEST(VmeshListing, AppendRewindLastBlockAndDestroyFromAMiddleBlock) {
  vmesh_listing_rec* a = vmesh_create_listing(2, kSize);
  vmesh_listing_rec* b = vmesh_create_listing(3, kSize);
  vmesh_listing_rec* b2 = vmesh_create_listing(3, kSize);
  vmesh_append_listing(b, b2);
  EXPECT_EQ(vmesh_append_listing(a, nullptr), a);
  EXPECT_EQ(vmesh_append_listing(nullptr, b), b2);
  EXPECT_EQ(vmesh_append_listing(a, b2), b2);  // b2 stands for its whole chain
  EXPECT_EQ(a->next_block, b);
  EXPECT_EQ(b->prev_block, a);
  EXPECT_EQ(vmesh_rewind_listing(b2), a);
  EXPECT_EQ(vmesh_get_listing_last_block(a), b2);
  EXPECT_EQ(vmesh_rewind_listing(nullptr), nullptr);
  EXPECT_EQ(vmesh_get_listing_last_block(nullptr), nullptr);
  // Destroying from b frees b and b2 and leaves a as a listing of its own.
  EXPECT_EQ(vmesh_destroy_listing(b), nullptr);
  EXPECT_EQ(a->next_block, nullptr);
  vmesh_destroy_listing(a);
}

// A destroyed listing's large block leaves none of its memory to the heap's keeping: the
// mesh's records go while the model is built, and freed blocks the heap keeps resident
// would add to the model's room. Blocks below the heap's mapping size are the ones it keeps.
TEST(VmeshListing, DestroyedLargeBlocksGiveTheirPagesBack) {
#if VMESH_TEST_GIVE_BACK
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const int32_t count : {400, 1500}) {  // 25.6 and 96 kB of 64-byte slots
    SCOPED_TRACE(count);
    vmesh_listing_rec* b = vmesh_create_listing(count, 64);
    vmesh_listing_rec* at = b;
    for (int32_t i = 0; i < count; ++i) *static_cast<int64_t*>(vmesh_get_listing_item(&at)) = i + 1;
    const auto first = (reinterpret_cast<std::uintptr_t>(b->first_item) + page - 1) & ~(page - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(b->first_item) + std::uintptr_t(count) * 64) & ~(page - 1);
    ASSERT_GT(last, first + page);
    // From the page after the first whole one to the page before the end: the heap writes
    // its own words next to the block's two ends.
    const std::uintptr_t from = first + page, to = last - page;
    std::vector<unsigned char> in((to - from) / page);
    const auto resident = [&] {
      if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;  // unmapped
      int n = 0;
      for (unsigned char c : in) n += c & 1;
      return n;
    };
    EXPECT_EQ(resident(), static_cast<int>(in.size()));
    vmesh_destroy_listing(b);
    EXPECT_EQ(resident(), 0);
  }
#else
  GTEST_SKIP() << "the heap keeps freed blocks here";
#endif
}

// Listings destroyed in a batch of page give-backs keep their pages until its end, which
// gives them back in one call for blocks lying apart; a listing made meanwhile in their
// place is zero-filled, and neither it nor the listings between keep anything but their
// own slots.
TEST(VmeshListing, PagesFreedInABatchGoBackAtItsEnd) {
#if VMESH_TEST_GIVE_BACK && VMESH_LIST_SLABS
  constexpr int32_t kCount = 1500;  // 96 kB of 64-byte slots
  constexpr int kPairs = 4;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto fill = [](vmesh_listing_rec* b, int64_t mark) {
    vmesh_listing_rec* at = b;
    for (int32_t i = 0; i < kCount; ++i) *static_cast<int64_t*>(vmesh_get_listing_item(&at)) = mark + i;
  };
  const auto holds = [](const vmesh_listing_rec* b, int64_t mark) {
    bool same = true;
    for (int32_t i = 0; i < kCount; ++i) same = same && reinterpret_cast<const int64_t*>(b->first_item)[i * 8] == mark + i;
    return same;
  };
  const auto resident_pages = [page](const char* first, std::size_t bytes) {
    const auto from = (reinterpret_cast<std::uintptr_t>(first) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(first) + bytes) & ~(page - 1);
    std::vector<unsigned char> in((to - from) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return -1;
    int n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
  };
  // Freed and kept listings in turn, so that the freed areas do not meet.
  std::vector<vmesh_listing_rec*> freed, kept;
  for (int k = 0; k < kPairs; ++k) {
    freed.push_back(vmesh_create_listing(kCount, 64));
    kept.push_back(vmesh_create_listing(kCount, 64));
    fill(freed.back(), 1000000 * (2 * k + 1));
    fill(kept.back(), 1000000 * (2 * k + 2));
  }
  std::vector<char*> areas;
  for (vmesh_listing_rec* b : freed) areas.push_back(b->first_item);
  const std::size_t bytes = std::size_t{kCount} * 64;
  vmesh_listing_rec* again = nullptr;
  {
    const vmesh_page_batch batch;
    for (vmesh_listing_rec* b : freed) vmesh_destroy_listing(b);
    for (char* area : areas) EXPECT_GT(resident_pages(area, bytes), 0) << "held by the batch";
    again = vmesh_create_listing(kCount, 64);
    bool zero = true;
    for (std::size_t i = 0; i < bytes; ++i) zero = zero && again->first_item[i] == 0;
    EXPECT_TRUE(zero);
    fill(again, 7);
  }
  for (char* area : areas)
    if (area != again->first_item) EXPECT_EQ(resident_pages(area, bytes), 0);
  EXPECT_TRUE(holds(again, 7));
  for (int k = 0; k < kPairs; ++k) EXPECT_TRUE(holds(kept[static_cast<std::size_t>(k)], 1000000 * (2 * k + 2))) << k;
  vmesh_destroy_listing(again);
  for (vmesh_listing_rec* b : kept) vmesh_destroy_listing(b);
#else
  GTEST_SKIP() << "the listings' areas come from the general heap here";
#endif
}

}  // namespace
