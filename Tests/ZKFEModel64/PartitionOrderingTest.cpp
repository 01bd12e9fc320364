// Recursive bisection ordering against the hand-worked level structures.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ZKFEModel/PartitionOrdering.h"

namespace {

// A connectivity matrix of n rows from undirected edges, adjacency lists ascending.
SparseConectivityMtxII graph(int n, const std::vector<std::pair<int, int>>& edges) {
  std::vector<std::vector<int>> lists(static_cast<size_t>(n));
  for (const auto& [a, b] : edges) {
    lists[static_cast<size_t>(a)].push_back(b);
    lists[static_cast<size_t>(b)].push_back(a);
  }
  SparseConectivityMtxII m(n);
  for (int r = 0; r < n; ++r) {
    std::vector<int>& l = lists[static_cast<size_t>(r)];
    std::sort(l.begin(), l.end());
    for (int q : l) m.row(r).add(q);
  }
  return m;
}

std::vector<int> ordered(const SparseConectivityMtxII& m, std::vector<int> rows) {
  PartitionOrdering ordering;
  ordering.init(m);
  IntArrayList list(std::move(rows));
  ordering.order_list(list);
  ordering.release();
  return std::vector<int>(list.data(), list.data() + list.count());
}

std::vector<int> all_rows(int n) {
  std::vector<int> r;
  for (int i = 0; i < n; ++i) r.push_back(i);
  return r;
}

TEST(PartitionOrderingTest, HandWorkedExamples) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> expected;
  };
  const Case cases[] = {
      // Levels 0 | 1 | 2 | 3 | 4 | 5 | 6: the middle level (3) separates 0, 1, 2 from 4, 5, 6.
      {"chain of seven", 7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}, {0, 1, 2, 6, 5, 4, 3}},
      // Levels from row 0: (0), (3, 1), (6, 4, 2), (7, 5), (8); the middle level
      // (6, 4, 2) becomes the separator, reversed; both parts have three rows.
      {"3 x 3 grid",
       9,
       {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {6, 7}, {7, 8}, {0, 3}, {3, 6}, {1, 4}, {4, 7}, {2, 5}, {5, 8}},
       {0, 3, 1, 8, 5, 7, 2, 4, 6}},
      // The second chain starts at row 3 (first unreached of degree 1) with level 4.
      {"two chains", 8, {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 7}}, {0, 1, 3, 2, 7, 6, 5, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ordered(graph(c.n, c.edges), all_rows(c.n)), c.expected);
  }
}

TEST(PartitionOrderingTest, ShortListsKeepTheirOrder) {
  const SparseConectivityMtxII m = graph(4, {{0, 1}, {1, 2}, {2, 3}});
  EXPECT_EQ(ordered(m, {2, 0, 3}), (std::vector<int>{2, 0, 3}));
  EXPECT_EQ(ordered(m, {1}), (std::vector<int>{1}));
  EXPECT_TRUE(ordered(m, {}).empty());
}

// Every row appears once in the result of a larger graph (a 10 x 10 grid).
TEST(PartitionOrderingTest, ResultIsAPermutation) {
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      if (j < 9) edges.push_back({10 * i + j, 10 * i + j + 1});
      if (i < 9) edges.push_back({10 * i + j, 10 * (i + 1) + j});
    }
  std::vector<int> result = ordered(graph(100, edges), all_rows(100));
  std::sort(result.begin(), result.end());
  EXPECT_EQ(result, all_rows(100));
}

}  // namespace
