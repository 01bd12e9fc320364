// The shared services of the iterative solvers: message line output, the xerror message
// handler with its once-only warnings, counting table and summary, the error-state
// table, machine constants, the carried quicksort and the level-1 kernels.
#include "ZKGlobalMatrix/slap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Error-state table: last error, KONTRL, unit, MAXMES, number of units, further units.
int error_state[10] = {0, 0, 2, 0, 10, 1, 0, 0, 0, 0};

// Slots are filled from the front and a count of 0 marks a free one, so xersav can end its scans
// at the first free slot.
struct MessageSlot {
  std::string text;
  int nerr = 0, level = 0, count = 0;
};
MessageSlot message_slots[10];
// Counts messages that found all ten slots taken; they are not told apart, and the summary shows
// only their total.
int message_overflow = 0;

std::string format_int(const char* f, int v) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, f, v);
  return buffer;
}

}  // namespace

// The values here must stay equal to the initialiser of error_state, or a reset would give another
// state than program start.
void slap_reset_message_state() {
  const int initial[10] = {0, 0, 2, 0, 10, 1, 0, 0, 0, 0};
  std::copy(initial, initial + 10, error_state);
  for (MessageSlot& s : message_slots) s = MessageSlot();
  message_overflow = 0;
}

// Either stream pointer may be null and is then skipped. The line break comes before the text, so
// the last line stays open until something else is written.
void xerprt(const char* text) {
  if (std::ostream* err = ZKZeltoStreams::zkerr_ptr) *err << '\n' << text;
  if (std::ostream* msg = ZKZeltoStreams::zkmsg_ptr) *msg << '\n' << text;
}

// The old value is returned whether or not a new one is stored, so a call with set 0 is a plain
// read. An index outside 1 to 9 stores nothing and gives 0.
int j4save(int which, int value, int set) {
  if (which < 1 || which > 9) return 0;
  const int old = error_state[which];
  if (set != 0) error_state[which] = value;
  return old;
}

// A value outside -2 to 2 is reported at level 2, which ends in xerabt, so the old setting stays
// in force.
void xsetf(int kontrl) {
  if (kontrl < -2 || kontrl > 2) {
    xerrwv("xsetf  -- invalid value of kontrl (i1).", 33, 1, 2, 1, kontrl, 0, 0, 0.0, 0.0);
    return;
  }
  j4save(2, kontrl, 1);
}

void xsetun(int unit) {
  j4save(3, unit, 1);
  j4save(5, 1, 1);
}

// The limit starts at 10. With 0, warnings are silent, but a fatal message is still printed once
// because xerrwv uses max(1, maxmes) there.
void xermax(int max) { j4save(4, max, 1); }

void xerror(const char* message, int nmessg, int nerr, int level) {
  xerrwv(message, nmessg, nerr, level, 0, 0, 0, 0, 0.0, 0.0);
}

// The text is cut to the shorter of its real length and nmessg. Negative lengths become 0 before
// the cast to size_t, which would otherwise turn them into huge values.
void xerabt(const char* message, int nmessg) {
  const std::string text(message, std::min<size_t>(std::strlen(message), static_cast<size_t>(std::max(nmessg, 0))));
  throw_zk(ZKFEModelExc, 330, text.c_str());
}

void xerrwv(const char* message, int nmessg, int nerr, int level, int ni, int i1, int i2, int nr, double r1,
            double r2) {
  const int lkntrl = j4save(2, 0, 0);
  const int maxmes = j4save(4, 0, 0);
  int count = 0;
  if (nmessg <= 0 || nerr == 0 || level < -1 || level > 2) {
    if (lkntrl > 0) {
      xerprt("fatal error in...");
      xerprt("xerror -- invalid input");
      xerprt("job abort due to fatal error.");
      // Length 0 makes xersav print the summary and then clear the table.
      xersav(" ", 0, 0, 0, count);
    } else {
      xerprt("xerror -- invalid input");
    }
    xerabt("xerror -- invalid input", 23);
  }
  j4save(1, nerr, 1);
  // The count comes back through the reference argument and decides below whether this repetition
  // is still printed.
  const int junk = xersav(message, nmessg, nerr, level, count);
  (void)junk;
  const int kontrl = std::clamp(lkntrl, -2, 2);
  const int mkntrl = std::abs(kontrl);
  bool print = !(level < 2 && kontrl == 0);
  if (print) {
    // With maxmes 10, a level -1 message is printed once and a level 0 message ten times. Level 1
    // has a limit only when mkntrl is 1, since with 2 it ends in xerabt anyway.
    if ((level == -1 && count > std::min(1, maxmes)) || (level == 0 && count > maxmes) ||
        (level == 1 && count > maxmes && mkntrl == 1) || (level == 2 && count > std::max(1, maxmes)))
      print = false;
  }
  if (print) {
    if (kontrl > 0) {
      xerprt(" ");
      if (level == -1) xerprt("warning message...this message will only be printed once.");
      if (level == 0) xerprt("warning in...");
      if (level == 1) xerprt("recoverable error in...");
      if (level == 2) xerprt("fatal error in...");
    }
    xerprt(message);
    if (ni >= 1) {
      std::string line = format_int("            in above message i1= %d", i1);
      if (ni >= 2) line += ", i2= " + std::to_string(i2);
      xerprt(line.c_str());
    }
    if (nr >= 1) {
      char buffer[128];
      std::snprintf(buffer, sizeof buffer, "\n            in above message r1= %g", r1);
      std::string line = buffer;
      if (nr >= 2) {
        std::snprintf(buffer, sizeof buffer, "%g", r2);
        line += std::string(", r2= ") + buffer;
      }
      xerprt(line.c_str());
    }
    if (kontrl > 0) xerprt(format_int("error number %d", nerr).c_str());
  }
  // Level 2 always goes on to xerabt, level 1 only when KONTRL is 2 or -2. As KONTRL starts at 2,
  // recoverable errors do not return to the caller unless xsetf has lowered it.
  if (!(level == 2 || (level == 1 && mkntrl == 2))) return;
  if (kontrl > 0 && count <= std::max(1, maxmes)) {
    xerprt(level == 1 ? "job abort due to unrecovered error." : "job abort due to fatal error.");
    // Length -1 prints the summary but keeps the table. The call also sets count to 0, so the test
    // in the last line then passes the full nmessg.
    xersav(" ", -1, 0, 0, count);
  }
  // A fatal message repeated past its limit is thrown with empty text: with maxmes 10, the
  // eleventh occurrence passes length 0.
  xerabt(message, level == 2 && count > std::max(1, maxmes) ? 0 : nmessg);
}

// The sign of nmessg picks the task: positive records a message, 0 prints the summary and clears
// the table, negative prints it and keeps the table. Two messages are the same only if text,
// number and level all agree.
int xersav(const char* message, int nmessg, int nerr, int level, int& count) {
  if (nmessg > 0) {
    for (MessageSlot& s : message_slots) {
      if (s.count == 0) break;
      if (s.text == message && s.nerr == nerr && s.level == level) return count = ++s.count;
    }
    for (MessageSlot& s : message_slots)
      if (s.count == 0) {
        s.text = message;
        s.nerr = nerr;
        s.level = level;
        return count = s.count = 1;
      }
    // A message without a slot reports count 1 each time, so the repetition limits of xerrwv do
    // not build up for it.
    ++message_overflow;
    return count = 1;
  }
  if (message_slots[0].count == 0) return count = 0;
  xerprt("0          error message summary");
  xerprt(" message start             nerr     level     count");
  for (const MessageSlot& s : message_slots) {
    if (s.count == 0) break;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%5d    %5d    %5d", s.nerr, s.level, s.count);
    xerprt(("        " + s.text + "            " + numbers).c_str());
  }
  if (message_overflow != 0) xerprt(format_int("other errors not individually tabulated= %d", message_overflow).c_str());
  xerprt(" ");
  if (nmessg == 0) {
    for (MessageSlot& s : message_slots) s = MessageSlot();
    message_overflow = 0;
  }
  return count = 0;
}

int i1mach(int i) {
  static const int values[16] = {1, 2, 3, 3, 32, 4, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
  return i >= 1 && i <= 16 ? values[i - 1] : 0;
}

// The values have single-precision range although the type is double. An index outside 1 to 5 is
// written to the streams and ends in throw_zk, so no value comes back.
double r1mach(int i) {
  switch (i) {
    case 1: return 1.1754943508222875e-38;
    case 2: return 3.4028234663852886e+38;
    case 3: return 5.9604644775390625e-08;
    case 4: return 1.1920928955078125e-07;
    case 5: return 0.30102999566398120;
    default: break;
  }
  const std::string text = format_int("r1mach - fatal error!, i is out of bounds = %d", i);
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << text;
  xerprt(text.c_str());
  throw_zk(ZKException, 303, "0");
}

// ---- Singleton's quicksort, carrying IY and A with the keys IX ----

void qs2i1r(int* ix_, int* iy_, double* a_, int n, int kflag) {
  if (n <= 0) {
    xerror("qs2i1r- the number of values to be sorted was not positive.", 59, 1, 1);
    return;
  }
  if (n == 1) return;
  if (std::abs(kflag) != 1) {
    xerror("qs2i1r- the sort control parameter, k, was not 1 or -1.", 55, 2, 1);
    return;
  }
  // The pointers are moved back by one so that the code below can index from 1 to n.
  int* ix = ix_ - 1;
  int* iy = iy_ - 1;
  double* a = a_ - 1;
  // Descending order is got by negating the keys, sorting upwards and negating them back at the
  // end. The smallest int is therefore not a usable key.
  if (kflag < 1)
    for (int i = 1; i <= n; ++i) ix[i] = -ix[i];
  // Stack of postponed ranges. The longer part is stacked and the shorter one split next, so the
  // depth grows only with the logarithm of n and 64 places suffice.
  int il[64], iu[64];
  int m = 1, i = 1, j = n, k = 0, l = 0, ij = 0;
  double r = 0.375;
  int it = 0, jt = 0;
  double ta = 0.0;
  auto exchange = [&](int p, int q) {
    std::swap(ix[p], ix[q]);
    std::swap(iy[p], iy[q]);
    std::swap(a[p], a[q]);
  };
  bool new_segment = true;
  for (;;) {
    if (new_segment) {
      if (i == j) goto next_segment;
      // Moving r varies the pivot position between segments, so that regular input does not keep
      // giving bad splits. The first pass makes it 0.4140625: for i = 1 and j = 9, ij is 1 +
      // int(3.3125) = 4.
      if (r <= 0.5898437)
        r += 3.90625e-2;
      else
        r -= 0.21875;
    }
  partition:
    k = i;
    ij = i + static_cast<int>((j - i) * r);
    it = ix[ij];
    // Median of three: afterwards ix[i] <= it <= ix[j]. The two scans below have no bounds test
    // and rely on these end keys to stop them.
    if (ix[i] > it) {
      exchange(ij, i);
      it = ix[ij];
    }
    l = j;
    if (ix[j] < it) {
      exchange(ij, j);
      it = ix[ij];
      if (ix[i] > it) {
        exchange(ij, i);
        it = ix[ij];
      }
    }
    for (;;) {
      do --l;
      while (ix[l] > it);
      do ++k;
      while (ix[k] < it);
      if (k > l) break;
      exchange(l, k);
    }
    // If 1..9 was split with l = 3 and k = 4, then 2 > 5 fails, 4..9 is stacked and 1..3 is
    // handled next.
    if (l - i > j - k) {
      il[m] = i;
      iu[m] = l;
      i = k;
    } else {
      il[m] = k;
      iu[m] = j;
      j = l;
    }
    ++m;
    goto check_segment;
  next_segment:
    --m;
    if (m == 0) break;
    i = il[m];
    j = iu[m];
  check_segment:
    if (j - i >= 1) goto partition;
    if (i == 1) {
      new_segment = true;
      continue;
    }
    --i;
    for (;;) {
      ++i;
      if (i == j) break;
      it = ix[i + 1];
      jt = iy[i + 1];
      ta = a[i + 1];
      if (ix[i] <= it) continue;
      k = i;
      do {
        ix[k + 1] = ix[k];
        iy[k + 1] = iy[k];
        a[k + 1] = a[k];
        --k;
      } while (it < ix[k]);
      ix[k + 1] = it;
      iy[k + 1] = jt;
      a[k + 1] = ta;
    }
    goto next_segment;
  }
  if (kflag < 1)
    for (int q = 1; q <= n; ++q) ix[q] = -ix[q];
}

// ---- level-1 kernels ----

namespace {
// A negative increment starts at the far end: n = 4 and inc = -2 give 6, and the loop visits 6, 4,
// 2, 0.
inline int start(int n, int inc) { return inc < 0 ? (1 - n) * inc : 0; }
}  // namespace

// With a equal to 0, y is left as it is and x is not read.
void saxpy(int n, double a, const double* x, int incx, double* y, int incy) {
  if (n <= 0 || a == 0.0) return;
  if (incx == 1 && incy == 1) {
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
    return;
  }
  for (int i = 0, ix = start(n, incx), iy = start(n, incy); i < n; ++i, ix += incx, iy += incy) y[iy] += a * x[ix];
}

void scopy(int n, const double* x, int incx, double* y, int incy) {
  if (n <= 0) return;
  if (incx == 1 && incy == 1) {
    std::copy(x, x + n, y);
    return;
  }
  for (int i = 0, ix = start(n, incx), iy = start(n, incy); i < n; ++i, ix += incx, iy += incy) y[iy] = x[ix];
}

double sdot(int n, const double* x, int incx, const double* y, int incy) {
  double s = 0.0;
  if (n <= 0) return s;
  if (incx == 1 && incy == 1) {
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
  }
  for (int i = 0, ix = start(n, incx), iy = start(n, incy); i < n; ++i, ix += incx, iy += incy) s += x[ix] * y[iy];
  return s;
}

double snrm2(int n, const double* x, int incx) {
  if (n <= 0 || incx == 0) return 0.0;
  const int step = std::abs(incx);
  double m = 0.0;
  // Dividing by the largest magnitude keeps the squares from overflowing or vanishing. For {3, 4},
  // m is 4, s is 0.5625 + 1 and the result is 4 * 1.25 = 5.
  for (int i = 0; i < n; ++i) m = std::max(m, std::fabs(x[i * step]));
  if (m == 0.0) return 0.0;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double v = x[i * step] / m;
    s += v * v;
  }
  return m * std::sqrt(s);
}

void sscal(int n, double a, double* x, int incx) {
  if (n <= 0 || incx == 0) return;
  const int step = std::abs(incx);
  for (int i = 0; i < n; ++i) x[i * step] *= a;
}
