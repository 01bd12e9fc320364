// The stored integers of the model smart ids, taken from shared pages by several threads
// at once: each is a zero integer of its own until it is given back, however the pages
// fill, empty and fill again.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

namespace {

using zk_smart_id_detail::delete_data_id;
using zk_smart_id_detail::new_data_id;

// Takes n integers (several pages' worth), marks each with its own value, gives back
// every other one, takes as many again and checks that no two live integers share an
// address and that every mark is intact; gives everything back.
bool churn(int n, int mark) {
  std::vector<int*> held;
  for (int k = 0; k < n; ++k) {
    int* p = new_data_id(__LINE__, __FILE__);
    if (*p != 0) return false;
    *p = mark + k;
    held.push_back(p);
  }
  for (int k = 0; k < n; k += 2) delete_data_id(held[static_cast<size_t>(k)]), held[static_cast<size_t>(k)] = nullptr;
  for (int k = 0; k < n; k += 2) {
    int* p = new_data_id(__LINE__, __FILE__);
    if (*p != 0) return false;
    *p = mark + k;
    held[static_cast<size_t>(k)] = p;
  }
  bool ok = std::set<int*>(held.begin(), held.end()).size() == held.size();
  for (int k = 0; k < n; ++k) ok = ok && *held[static_cast<size_t>(k)] == mark + k;
  // Given back from the middle outwards: pages empty in another order than they filled.
  std::rotate(held.begin(), held.begin() + n / 2, held.end());
  for (int* p : held) delete_data_id(p);
  return ok;
}

TEST(SmartIdDataIds, EachIntegerIsItsOwnAcrossPagesAndThreads) {
  constexpr int kPerThread = 40000;  // several pages of slots each
  EXPECT_TRUE(churn(kPerThread, 0));
  std::vector<char> ok(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ok, t] { ok[static_cast<size_t>(t)] = churn(kPerThread, (t + 1) * 1000000) ? 1 : 0; });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(ok[static_cast<size_t>(t)], 1) << t;
  delete_data_id(nullptr);  // nothing to give back
}

// An array of smart ids keeps its small blocks in the shared pages and larger ones on the
// heap: it grows through both, shrinks, reserves and copies with its values intact.
TEST(SmartIdDataIds, SmartIdArraysMoveBetweenPagesAndHeap) {
  AO<SId<int, int, ZKNode>> nodes;  // no model: the ids are plain integers
  for (int n = 1; n <= 20; ++n) {
    nodes.SetSize(n, -1);
    nodes(n).set_ref_id(n * 10, -1);
  }
  AO<SId<int, int, ZKNode>> copy(nodes);
  nodes.SetSize(3, -1);
  nodes.FreeExtra();
  copy.reserve(40);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(static_cast<int>(copy(n)), n * 10) << n;
  ASSERT_EQ(nodes.GetSize(), 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(static_cast<int>(nodes(n)), n * 10) << n;
  copy = nodes;
  EXPECT_EQ(copy.GetSize(), 3);
  EXPECT_EQ(static_cast<int>(copy(3)), 30);
}

}  // namespace
