// Repeated values of the per-dof lists of complex node supports.
#include <gtest/gtest.h>

#include "ModelTestFixture.h"
#include "ZKFEModel/ZKRepeatedListValue.h"

namespace {

AB_UM<int, int> ints(std::initializer_list<int> l) {
  AB_UM<int, int> a;
  for (int v : l) a.Add(v);
  return a;
}

// Values of positions 1 .. slaves * period.
std::vector<int> sequence(AB_UM<int, int> list, int period, int slaves) {
  AB_UM<int, int> fallback;
  std::vector<int> out;
  for (int p = 1; p <= period * slaves; ++p) out.push_back(repeated_list_value(p, (p - 1) / period + 1, list, fallback, period));
  return out;
}

TEST(RepeatedListValue, ShortListsRepeatTheirLastPeriod) {
  struct Case {
    const char* what;
    AB_UM<int, int> list;
    int period, slaves;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"one period for every slave", ints({10, 20, 30}), 3, 3, {10, 20, 30, 10, 20, 30, 10, 20, 30}},
      {"two periods: later slaves repeat the second", ints({1, 2, 3, 4, 5, 6}), 3, 4,
       {1, 2, 3, 4, 5, 6, 4, 5, 6, 4, 5, 6}},
      {"period 1", ints({7}), 1, 4, {7, 7, 7, 7}},
      {"one value fills the first slave", ints({5}), 3, 1, {5, 5, 5}},
      {"an empty list", ints({}), 2, 3, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(sequence(c.list, c.period, c.slaves), c.expected) << c.what;
  // Slave 5 of a one-period list: positions 13 to 15.
  AB_UM<int, int> list = ints({10, 20, 30}), fallback;
  EXPECT_EQ(repeated_list_value(13, 5, list, fallback, 3), 10);
  EXPECT_EQ(repeated_list_value(15, 5, list, fallback, 3), 30);
}

// A list that is not a whole number of periods (4 entries, period 3): its last period
// starts at entry 4, so a later slave's first place reads entry 4 and its other places,
// which the list does not reach, its last entry, as a short list does for the first
// slave. One entry thus serves every place of every slave.
TEST(RepeatedListValue, PartialLastPeriodEndsOnItsLastEntry) {
  AB_UM<int, int> four = ints({1, 2, 3, 4}), two = ints({1, 2}), one = ints({5});
  EXPECT_EQ(sequence(four, 3, 4), (std::vector<int>{1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4}));
  // Period 4, six entries: the last period is entries 5 and 6.
  AB_UM<int, int> six = ints({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(sequence(six, 4, 3), (std::vector<int>{1, 2, 3, 4, 5, 6, 6, 6, 5, 6, 6, 6}));
  EXPECT_EQ(sequence(two, 3, 2), (std::vector<int>{1, 2, 2, 1, 2, 2}));
  EXPECT_EQ(sequence(one, 3, 2), (std::vector<int>{5, 5, 5, 5, 5, 5}));
}

// Positions and periods below 1 are the caller's fault.
TEST(RepeatedListValue, PositionsAndPeriodsBelowOneAreRefused) {
  AB_UM<int, int> one = ints({5}), fallback;
  EXPECT_EQ(raised([&] { repeated_list_value(1, 1, one, fallback, 0); }).number, 303);
  EXPECT_EQ(raised([&] { repeated_list_value(0, 1, one, fallback, 3); }).number, 303);
}

TEST(RepeatedListValue, RealAndSmartIdForms) {
  AB_UM<double, double> reals, real_fallback;
  reals.Add(0.5);
  reals.Add(-1.5);
  EXPECT_EQ(repeated_list_value(4, 2, reals, real_fallback, 2), -1.5);
  AB_UM<int, int> ids = ints({11, 12});
  AO<SId<int, int, ZKObject>> defaults;
  EXPECT_EQ(repeated_list_value(3, 2, ids, defaults, 2), 11);
}

}  // namespace
