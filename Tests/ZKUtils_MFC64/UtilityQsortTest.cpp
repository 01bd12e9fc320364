/*
 * The sort of utility.h, which hands a caller's context to its comparison function, is checked for
 * its order, its number of comparisons and its handling of element widths. The context carries the
 * comparison counter and the sort direction into the callback, so no global state is needed.
 * Results are compared with std::sort or with a known sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZKUtils/utility.h"

namespace {

// The count only grows, so each sort whose comparisons are checked needs a fresh object.
struct Counter {
  int comparisons = 0;
  int direction = 1;  // -1 sorts downwards
};

int32_t compare_ints(const void* a, const void* b, void* context) {
  auto* counter = static_cast<Counter*>(context);
  ++counter->comparisons;
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  // Subtracting two truth values gives -1, 0 or 1 without the overflow that x - y could have. For
  // 3 and 5 it is -1, which direction -1 turns into 1, so 5 goes first.
  return counter->direction * ((x > y) - (x < y));
}

std::vector<int> iota_vector(int n) {
  std::vector<int> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i + 1;
  return v;
}

// The exact counts tie this test to the algorithm: another cutoff than 8 or another pivot choice
// would break it even if the order were still right.
TEST(UtilityQsort, ShortRangesUseSelectionAndLongerOnesAPartition) {
  // 8 elements: selection alone, 7 + 6 + ... + 1 = 28 comparisons.
  std::vector<int> eight = iota_vector(8);
  Counter c8;
  qsort(eight.data(), 8, sizeof(int), &c8, compare_ints);
  EXPECT_EQ(c8.comparisons, 28);
  EXPECT_EQ(eight, iota_vector(8));

  // 9 sorted elements: pivot 5 to the front, the upward scan stops at 6 after 5
  // comparisons, the downward one at 1 after 5; then [6..9] (4 elements, 6 comparisons)
  // and [1..4] (6 comparisons) by selection: 22, where selection alone would take 36.
  std::vector<int> nine = iota_vector(9);
  Counter c9;
  qsort(nine.data(), 9, sizeof(int), &c9, compare_ints);
  EXPECT_EQ(c9.comparisons, 22);
  EXPECT_EQ(nine, iota_vector(9));
}

TEST(UtilityQsort, SortsWithTheCallersContext) {
  struct Case {
    const char* name;
    std::vector<int> values;
    int direction;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 1},
      {"one element", {4}, 1},
      {"duplicates", {3, 1, 3, 3, 2, 1, 9, 0, 3, 3, 7, 1}, 1},
      {"descending input", {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 1},
      {"downwards through the context", {5, 8, 1, 9, 2, 7, 3, 6, 4, 0, 11, 10}, -1},
  };
  for (const Case& c : cases) {
    std::vector<int> v = c.values;
    Counter counter;
    counter.direction = c.direction;
    // The context comes before the comparison function, and the sizes are the element count and
    // then the width in bytes.
    qsort(v.data(), static_cast<uint32_t>(v.size()), sizeof(int), &counter, compare_ints);
    std::vector<int> expected = c.values;
    std::sort(expected.begin(), expected.end());
    if (c.direction < 0) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(v, expected) << c.name;
  }

  // A large pseudo-random array exercises the stack of pending ranges.
  std::vector<int> big(5000);
  unsigned int seed = 12345;
  // The fixed seed makes the data the same on each run, and the unsigned arithmetic wraps without
  // undefined behaviour. After the shift the value fits an int, so the remainders are 0 to 999 and
  // 5000 elements must contain many duplicates.
  for (int& x : big) x = static_cast<int>((seed = seed * 1103515245u + 12345u) >> 8) % 1000;
  std::vector<int> expected = big;
  std::sort(expected.begin(), expected.end());
  Counter counter;
  qsort(big.data(), static_cast<uint32_t>(big.size()), sizeof(int), &counter, compare_ints);
  EXPECT_EQ(big, expected);
}

// Three chars give a width of 3 bytes, which matches no integer size.
struct Record {
  char key;
  char payload[2];
};

int32_t compare_records(const void* a, const void* b, void*) {
  return static_cast<const Record*>(a)->key - static_cast<const Record*>(b)->key;
}

TEST(UtilityQsort, MovesWholeElementsOfAnyWidth) {
  std::vector<Record> records;
  // The payload is derived from the key, so q carries q and r, and a swap that moved only part of
  // a record would show. The 15 letters are distinct, which permits the strict order check below,
  // and exceed 8, so partitioning is used too.
  for (char k : std::string("qwertyuiopasdfg")) records.push_back({k, {k, static_cast<char>(k + 1)}});
  qsort(records.data(), static_cast<uint32_t>(records.size()), sizeof(Record), nullptr, compare_records);
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) EXPECT_LT(records[i - 1].key, records[i].key);
    EXPECT_EQ(records[i].payload[0], records[i].key);
    EXPECT_EQ(records[i].payload[1], records[i].key + 1);
  }
  // Width 0 does nothing.
  std::vector<int> v = {3, 2, 1};
  // The count must stay 0, so width 0 has to return before the first comparison.
  Counter counter;
  qsort(v.data(), 3, 0, &counter, compare_ints);
  EXPECT_EQ(v, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(counter.comparisons, 0);
}

}  // namespace
