/*
 * Three process helpers are exercised: a byte-wise swap, a clock and the memory figures. The swap
 * has exact expected results, whereas time and memory vary by machine and run, so those are
 * checked only through relations that must hold between the values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ZKUtils/utility.h"

namespace {

TEST(UtilityProcess, SwapObjectsExchangesBytesOrDoesNothing) {
  struct Case {
    const char* name;
    bool null_first, null_second;
    int32_t length;
    int32_t result;
    std::string first, second;  // after the call, from "abcd" and "wxyz"
  };
  const std::vector<Case> cases = {
      {"whole objects", false, false, 4, 1, "wxyz", "abcd"},
      {"leading bytes only", false, false, 2, 1, "wxcd", "abyz"},
      {"length 0", false, false, 0, 0, "abcd", "wxyz"},
      {"negative length", false, false, -3, 0, "abcd", "wxyz"},
      {"null first", true, false, 4, 0, "abcd", "wxyz"},
      {"null second", false, true, 4, 0, "abcd", "wxyz"},
  };
  for (const Case& c : cases) {
    // Each row gets fresh writable arrays. A length of at most 4 leaves the terminators in place,
    // so both can still be read as strings afterwards.
    char a[] = "abcd", b[] = "wxyz";
    EXPECT_EQ(swap_objects(c.null_first ? nullptr : a, c.null_second ? nullptr : b, c.length), c.result) << c.name;
    EXPECT_EQ(std::string(a), c.first) << c.name;
    EXPECT_EQ(std::string(b), c.second) << c.name;
  }
}

TEST(UtilityProcess, ElapsedTimeInMillisecondSteps) {
  // A nonzero argument yields 0; the running time is read with argument 0.
  EXPECT_EQ(elapsed_time(1), 0.0);
  EXPECT_EQ(elapsed_time(-5), 0.0);
  const double start = elapsed_time(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const double later = elapsed_time(0);
  EXPECT_GT(start, 0.0);
  // The bound is 0.02 s for a sleep of 0.03 s, which leaves room for a coarse clock.
  EXPECT_GE(later - start, 0.02);
  // The time is in seconds but must be a whole number of milliseconds; 1e-6 absorbs the rounding
  // of the double.
  EXPECT_NEAR(later * 1000, std::round(later * 1000), 1e-6);
}

TEST(UtilityProcess, MemoryFiguresAreConsistent) {
  // Starting at zero makes the greater-than-zero checks fail for a figure that was not written.
  uint64_t commit_limit = 0, committed = 0, private_bytes = 0, total = 0, in_use = 0, working_set = 0;
  get_memory_info(commit_limit, committed, private_bytes, total, in_use, working_set);
  EXPECT_GT(total, 0u);
  EXPECT_GT(in_use, 0u);
  EXPECT_LE(in_use, total);
  EXPECT_GE(commit_limit, total);
  EXPECT_LE(committed, commit_limit);
  EXPECT_GT(private_bytes, 0u);
  EXPECT_GT(working_set, 0u);
  EXPECT_LT(working_set, total);
}

}  // namespace
