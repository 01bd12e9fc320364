// The members of a range that are among the numbers 1..n, as a range whose loops can
// neither run past n nor step out of the integers, however large the bounds given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The members of a TO b BY by within 1..n as from TO to BY step; none gives 1 TO 0 BY 1.
inline void zk_interval_within(int a, int b, int by, int n, int& from, int& to, int& step) {
  from = 1;
  to = 0;
  step = 1;
  if (n < 1 || by == 0) return;
  const int64_t s = by, lo = s > 0 ? a : b, hi = s > 0 ? b : a;
  if (hi < 1 || lo > n) return;
  // The first member inside 1..n, counted from a in steps of by.
  const int64_t start = s > 0 ? std::max<int64_t>(a, 1) : std::min<int64_t>(a, n);
  const int64_t skip = (std::abs(start - a) + std::abs(s) - 1) / std::abs(s);
  const int64_t first = a + skip * s;
  const int64_t end = s > 0 ? std::min<int64_t>(b, n) : std::max<int64_t>(b, 1);
  if (s > 0 ? first > end : first < end) return;
  from = static_cast<int>(first);
  to = static_cast<int>(end);
  // A step longer than the numbers reaches no second member; a shorter one keeps the
  // loops from stepping past the integer range.
  step = static_cast<int>(std::clamp<int64_t>(s, -n, n));
}
