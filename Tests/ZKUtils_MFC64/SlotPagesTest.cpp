// Small blocks from the shared pages of equal slots, taken and given back by several
// threads at once: each block is its own and keeps its contents however the pages fill,
// empty and fill again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "ZKUtils/ZKSlotPages.h"

#if defined(__linux__) && !defined(ZK_SANITIZER_BUILD) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#include <unistd.h>
#define ZK_TEST_PAGES_MAPPED 1
#else
#define ZK_TEST_PAGES_MAPPED 0
#endif

namespace {

struct held {
  unsigned char* at;
  std::size_t bytes;
};

// Takes n blocks of every size in turn (several pages of each), fills each with its own
// mark, gives back every other one, takes as many again and checks that no two live
// blocks overlap, that each is aligned for its size and that every mark is intact; gives
// everything back from the middle outwards.
bool churn(int n, unsigned char mark) {
  std::vector<held> blocks;
  auto fill = [mark](const held& h, int k) { std::memset(h.at, mark ^ static_cast<unsigned char>(k), h.bytes); };
  for (int k = 0; k < n; ++k) {
    const std::size_t bytes = 1 + static_cast<std::size_t>(k) % zk_slot_pages::kLargest;
    const held h{static_cast<unsigned char*>(zk_slot_pages::take(bytes)), bytes};
    if (h.at == nullptr) return false;
    fill(h, k);
    blocks.push_back(h);
  }
  for (int k = 0; k < n; k += 2) zk_slot_pages::give_back(blocks[static_cast<size_t>(k)].at);
  for (int k = 0; k < n; k += 2) {
    held& h = blocks[static_cast<size_t>(k)];
    h.at = static_cast<unsigned char*>(zk_slot_pages::take(h.bytes));
    if (h.at == nullptr) return false;
    fill(h, k);
  }
  std::vector<held> sorted = blocks;
  std::sort(sorted.begin(), sorted.end(), [](const held& a, const held& b) { return a.at < b.at; });
  bool ok = true;
  for (size_t k = 1; k < sorted.size(); ++k) ok = ok && sorted[k - 1].at + sorted[k - 1].bytes <= sorted[k].at;
  for (int k = 0; k < n; ++k) {
    const held& h = blocks[static_cast<size_t>(k)];
    const std::uintptr_t align = h.bytes <= 4 ? 4 : (h.bytes + 7) / 8 * 8 % 16 == 0 ? 16 : 8;
    ok = ok && reinterpret_cast<std::uintptr_t>(h.at) % align == 0;
    for (std::size_t b = 0; b < h.bytes; ++b) ok = ok && h.at[b] == (mark ^ static_cast<unsigned char>(k));
  }
  std::rotate(blocks.begin(), blocks.begin() + n / 2, blocks.end());
  for (const held& h : blocks) zk_slot_pages::give_back(h.at);
  return ok;
}

TEST(SlotPages, EachBlockIsItsOwnAcrossSizesPagesAndThreads) {
  constexpr int kPerThread = 60000;  // several pages of every size
  EXPECT_TRUE(churn(kPerThread, 0x5a));
  std::vector<char> ok(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ok, t] {
      ok[static_cast<size_t>(t)] = churn(kPerThread, static_cast<unsigned char>(0x11 * (t + 1))) ? 1 : 0;
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[static_cast<size_t>(t)], 1) << t;
  EXPECT_EQ(zk_slot_pages::take(0), nullptr);
  EXPECT_EQ(zk_slot_pages::take(zk_slot_pages::kLargest + 1), nullptr);
  zk_slot_pages::give_back(nullptr);  // nothing to give back
}

// Blocks taken and given back many at a time, over several pages and beside blocks taken
// one by one: each is its own, aligned for its size, and keeps its contents; a size the
// pages do not keep takes nothing.
TEST(SlotPages, BlocksTakenManyAtATimeAreEachTheirOwn) {
  for (std::size_t bytes : {std::size_t{4}, std::size_t{24}, std::size_t{64}}) {
    SCOPED_TRACE(bytes);
    const std::size_t n = 3 * (std::size_t{1} << 16) / bytes;  // three pages and more
    std::vector<void*> many(n), single(n / 2);
    ASSERT_TRUE(zk_slot_pages::take_many(bytes, n, many.data()));
    for (void*& b : single) b = zk_slot_pages::take(bytes);
    std::vector<std::pair<unsigned char*, unsigned char>> all;
    for (std::size_t k = 0; k < n; ++k) all.emplace_back(static_cast<unsigned char*>(many[k]), static_cast<unsigned char>(k));
    for (std::size_t k = 0; k < single.size(); ++k)
      all.emplace_back(static_cast<unsigned char*>(single[k]), static_cast<unsigned char>(0x80 ^ k));
    for (const auto& [at, mark] : all) {
      ASSERT_NE(at, nullptr);
      std::memset(at, mark, bytes);
    }
    std::vector<unsigned char*> sorted;
    for (const auto& b : all) sorted.push_back(b.first);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 1; k < sorted.size(); ++k) EXPECT_LE(sorted[k - 1] + bytes, sorted[k]);
    const std::uintptr_t align = bytes <= 4 ? 4 : bytes % 16 == 0 ? 16 : 8;
    bool intact = true;
    for (const auto& [at, mark] : all) {
      intact = intact && reinterpret_cast<std::uintptr_t>(at) % align == 0;
      for (std::size_t b = 0; b < bytes; ++b) intact = intact && at[b] == mark;
    }
    EXPECT_TRUE(intact);
    // Every other block back at once, taken again at once into the gaps.
    std::vector<void*> half;
    for (std::size_t k = 0; k < n; k += 2) half.push_back(many[k]);
    zk_slot_pages::give_back_many(half.data(), half.size());
    ASSERT_TRUE(zk_slot_pages::take_many(bytes, half.size(), half.data()));
    for (void* b : half) std::memset(b, 0x3c, bytes);
    for (std::size_t k = 1; k < n; k += 2)
      for (std::size_t b = 0; b < bytes; ++b) intact = intact && static_cast<unsigned char*>(many[k])[b] == static_cast<unsigned char>(k);
    EXPECT_TRUE(intact);
    for (std::size_t k = 0; k < n; k += 2) many[k] = half[k / 2];
    many.push_back(nullptr);  // skipped
    zk_slot_pages::give_back_many(many.data(), many.size());
    zk_slot_pages::give_back_many(single.data(), single.size());
  }
  void* none[2] = {&none, &none};
  EXPECT_FALSE(zk_slot_pages::take_many(zk_slot_pages::kLargest + 1, 2, none));
  EXPECT_TRUE(zk_slot_pages::take_many(8, 0, none));
}

// Pages whose blocks have all gone back hold no memory (but for the one open page a size
// keeps), and the next blocks are taken from them again, as usable as fresh ones.
TEST(SlotPages, EmptiedPagesGiveTheirMemoryBackAndAreTakenAgain) {
#if ZK_TEST_PAGES_MAPPED
  constexpr std::size_t kPage = std::size_t{1} << 16;
  constexpr std::size_t kBytes = 120;  // a slot size the library's own records do not take
  constexpr int kBlocks = 6 * static_cast<int>(kPage / kBytes);
  const auto page_of = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1); };
  const auto resident = [](std::uintptr_t page) {
    std::vector<unsigned char> in(kPage / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    if (mincore(reinterpret_cast<void*>(page), kPage, in.data()) != 0) return -1;
    int n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
  };
  std::vector<void*> blocks;
  for (int k = 0; k < kBlocks; ++k) {
    blocks.push_back(zk_slot_pages::take(kBytes));
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 0x7c, kBytes);
  }
  std::vector<std::uintptr_t> pages;
  for (void* b : blocks)
    if (std::find(pages.begin(), pages.end(), page_of(b)) == pages.end()) pages.push_back(page_of(b));
  ASSERT_GE(pages.size(), 6u);
  for (std::uintptr_t p : pages) EXPECT_GT(resident(p), 0) << "filled page";
  for (void* b : blocks) zk_slot_pages::give_back(b);
  int emptied = 0;
  for (std::uintptr_t p : pages) emptied += resident(p) == 0 ? 1 : 0;
  EXPECT_GE(emptied, static_cast<int>(pages.size()) - 1);
  blocks.clear();
  for (int k = 0; k < kBlocks; ++k) {
    auto* b = static_cast<unsigned char*>(zk_slot_pages::take(kBytes));
    ASSERT_NE(b, nullptr);
    std::memset(b, k & 0xff, kBytes);
    blocks.push_back(b);
  }
  int again = 0;
  for (void* b : blocks) again += std::find(pages.begin(), pages.end(), page_of(b)) != pages.end() ? 1 : 0;
  EXPECT_EQ(again, kBlocks);
  for (int k = 0; k < kBlocks; ++k)
    EXPECT_EQ(static_cast<unsigned char*>(blocks[static_cast<std::size_t>(k)])[kBytes - 1], k & 0xff);
  for (void* b : blocks) zk_slot_pages::give_back(b);
#else
  GTEST_SKIP() << "the pages live in the heap here";
#endif
}

}  // namespace
