// ZKInterval<T> (T = int, double): a numeric range "from TO to BY by" of the input
// language, iterated one member at a time.
//
// Input: a number, then any of "TO n" and "BY n" in any order (the last value of a
// repeated keyword counts); any other word ends the interval and stays in the input.
// Iteration: reset() positions before `from`; get_next yields from, from+by, ... while
// the member does not pass `to` (exact comparisons, also for reals). A zero step is
// refused when read or loaded: it would never reach its bound.
#pragma once

#include <cstdint>
#include <limits>
#include <ostream>
#include <type_traits>

#include "ZKInterval/ZKIntervalInput.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKObject.h"

template <class T>
class ZKSmartIdInterval;
template <class T>
class ZKInterval;
template <class T>
class ZKIntervalHeap;
template <class T>
class ZKSmartIdIntervalHeap;

// The fewest archive bytes of an interval in a container (from, to, by and last; a smart-id
// interval's two bound holders take at least five each; a heap's two counts at least two
// each): a damaged count is refused before the container is sized to it.
template <class T>
struct zk_archive_element_bytes;
template <class T>
struct zk_archive_element_bytes<ZKInterval<T>> {
  static constexpr unsigned long long value = 4 * sizeof(T);
};
template <class T>
struct zk_archive_element_bytes<ZKSmartIdInterval<T>> {
  static constexpr unsigned long long value = 2 * 5 + 2 * sizeof(int32_t);
};
template <class T>
struct zk_archive_element_bytes<ZKIntervalHeap<T>> {
  static constexpr unsigned long long value = 4;
};
template <class T>
struct zk_archive_element_bytes<ZKSmartIdIntervalHeap<T>> {
  static constexpr unsigned long long value = 4;
};

// The member after last towards bound, computed without leaving T: false when it would
// pass the bound (so a range ending at the integer limit ends there).
template <class T>
bool zk_interval_next_member(T last, T by, T bound, T& next) {
  using Wide = std::conditional_t<std::is_integral_v<T>, long long, T>;
  const Wide candidate = static_cast<Wide>(last) + static_cast<Wide>(by);
  if ((by > 0 && candidate > bound) || (by < 0 && candidate < bound)) return false;
  next = static_cast<T>(candidate);
  return true;
}

// Whether the place before the first member, from - by, is a value of T (the cursor
// reset() sets).
template <class T>
bool zk_interval_start_fits(T from, T by) {
  if constexpr (std::is_integral_v<T>) {
    const long long before = static_cast<long long>(from) - by;
    return before >= std::numeric_limits<T>::min() && before <= std::numeric_limits<T>::max();
  }
  return true;
}

template <class T>
class ZKInterval : public ZKObject {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKInterval, ZKObject)

 public:
  T from = 0;  // first member
  T to = 0;    // bound no member may pass
  T by = 1;    // step; negative steps run downwards
  T last = 0;  // value of the most recent successful get_next: the iteration cursor

  ZKInterval() = default;
  ZKInterval(const ZKInterval& src) : ZKObject(src), from(src.from), to(src.to), by(src.by), last(src.last) {}
  ~ZKInterval() override = default;
  ZKInterval& operator=(const ZKInterval& src) {
    from = src.from;
    to = src.to;
    by = src.by;
    last = src.last;
    return *this;
  }
  // The slot after those of ZKObject: the bounds' current internal ids, step and cursor.
  virtual ZKInterval& operator=(const ZKSmartIdInterval<T>& src);

  // Intervals compare by their step counts (to - from) / by.
  bool operator==(const ZKInterval& o) const { return step_count() == o.step_count(); }
  bool operator!=(const ZKInterval& o) const { return step_count() != o.step_count(); }
  bool operator<(const ZKInterval& o) const { return step_count() < o.step_count(); }
  bool operator>(const ZKInterval& o) const { return step_count() > o.step_count(); }

  void reset() { last = from - by; }
  // 1 with the next member in value; 0 at the end, value then holds the last member.
  int get_next(T& value) {
    if (!zk_interval_next_member(last, by, to, value)) {
      value = last;
      return 0;
    }
    last = value;
    return 1;
  }

  // Reads "a [TO b] [BY c]" from zkinp (or the given input); leaves `last` alone
  // (callers reset before iterating).
  void read() {
    ZKIStreamIntervalInput in(zk_engine_input());
    read(in);
  }
  void read(ZKIntervalInput& in);

  void Serialize(CArchive& ar) override;

 protected:
  T step_count() const {
    if (by == 0) throw_zk(ZKException, 303, "by != 0");
    return (to - from) / by;  // integer division truncates towards zero
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class T>), (ZKInterval<T>), ZKInterval, ZKObject, 1,
                             "ZKInterval<TYPE>::classZKInterval")

// Input error 503 at the reader's stream (the engine's current input when it names none).
[[noreturn]] inline void zk_raise_interval_input_error(ZKIntervalInput& in, const char* arg) {
  if (ZKIStream* s = in.error_stream()) throw_zk_in(s, ZKInpFExc, 503, arg);
  throw_zk(ZKInpFExc, 503, arg);
}

// The three numbers of an interval as the input gives them; a zero step, which would
// never reach its bound, is refused. Shared by the plain and the smart-id intervals.
template <class T>
void zk_read_interval_numbers(ZKIntervalInput& in, T& from, T& to, T& by) {
  if (!in.read_number(from)) zk_raise_interval_input_error(in, "0.");
  to = from;
  by = 1;
  for (;;) {
    const int k = in.read_keyword(2, ZK_INTERVAL_KEYWORDS);
    if (k == ZK_INTERVAL_KEYWORD_TO) {
      if (!in.read_number(to)) zk_raise_interval_input_error(in, "0.");
    } else if (k == ZK_INTERVAL_KEYWORD_BY) {
      if (!in.read_number(by)) zk_raise_interval_input_error(in, "0.");
    } else {
      break;
    }
  }
  if (by == 0) zk_raise_interval_input_error(in, "BY 0");
  if (!zk_interval_start_fits(from, by)) {
    if (ZKIStream* s = in.error_stream()) throw_zk_in(s, ZKInpFExc, 504, zkint_to_zkstring(static_cast<int>(from), 0));
    throw_zk(ZKInpFExc, 504, zkint_to_zkstring(static_cast<int>(from), 0));
  }
}

template <class T>
void ZKInterval<T>::read(ZKIntervalInput& in) {
  zk_read_interval_numbers(in, from, to, by);
}

template <class T>
void ZKInterval<T>::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << from << to << by << last;
  } else {
    ar >> from >> to >> by >> last;
    if (by == 0) throw_zk(ZKException, 303, "by != 0");
    if (!zk_interval_start_fits(from, by)) throw_zk(ZKException, 303, "from - by");
  }
}

static_assert(sizeof(int) == 4, "intervals of int are archived as 32-bit integers");

// A real interval's bounds would be real smart ids, which exist only as default bodies.
template <>
ZKInterval<double>& ZKInterval<double>::operator=(const ZKSmartIdInterval<double>& src);

// Both instances live in the utility library.
extern template class ZKInterval<int>;
extern template class ZKInterval<double>;

inline std::ostream& operator<<(std::ostream& os, const ZKInterval<int>& iv) {
  return os << "\nZKInterval class:  "
            << "\n from: " << iv.from << "\n to: " << iv.to << "\n by: " << iv.by
            << "\n last returned value: " << iv.last << "\n";
}
