// The bisection of the sorted id maps over other storages than the plain array (the
// in-object array of the fixed maps, the object array of the object maps).
//
// at(i) answers the entry at 1-based position i; eq, less and greater compare entries
// with the key and with each other. Result: the position of an equal entry, or minus the
// position at which inserting the key keeps the order (-1 for an empty range). The cache
// is only a starting guess: after a hit at p the next search starts at p + 1, after a
// miss that answered -p at p.
#pragma once

#include <cmath>

namespace zk_idsmap_detail {
// Search-position entries of the calling thread, used while the engine runs a parallel
// loop: one for the fixed maps, one for the object and smart-ids maps (the plain maps
// have their own). Starting guesses only, never part of a result.
int& thread_search_position_fixed();
int& thread_search_position_object();
}  // namespace zk_idsmap_detail

namespace zk_idsmap_search {

template <class AT, class KEY, class EQ, class LESS, class GREATER>
int ordered_search(AT at, int size, const KEY& key, int hint, int first, int last, int ascending, int& cache, EQ eq,
                   LESS less, GREATER greater) {
  if (first == 0) first = 1;
  if (last == 0) last = size;
  if (last - first >= 1) {
    if (greater(at(last), at(first)))
      ascending = 1;
    else if (less(at(last), at(first)))
      ascending = 0;
  }
  if (first > last) return -1;
  // "a before b" in the map's order.
  auto before = [&](const auto& a, const auto& b) { return ascending ? less(a, b) : greater(a, b); };

  cache = cache > 0 ? cache + 1 : -cache;

  if (first <= hint && hint <= last) {
    if (eq(at(hint), key)) return hint;
    if (hint > 1 && before(at(hint - 1), key) && before(key, at(hint))) return -hint;
  }
  if (before(key, at(first))) return -first;
  if (before(at(last), key)) return -(last + 1);
  if (eq(key, at(first))) return first;
  if (eq(key, at(last))) return last;

  int lo = first, hi = last;
  int p = cache;
  if (p < first || p > last) p = cache = (first + last) / 2;
  for (;;) {
    if (eq(at(p), key)) return p;
    if (before(at(p), key))
      lo = p;
    else
      hi = p;
    if (hi - lo <= 1) {
      cache = -hi;
      return -hi;
    }
    p = cache = (lo + hi) / 2;
  }
}

// Real keys: equality within the tolerances first at the ends and at every probe, a
// 1e-10 margin in the hint test, exact ordering; the cache is not advanced.
template <class AT, class EQ>
int real_search(AT at, int size, double key, int hint, int first, int last, int ascending, int& cache, EQ eq) {
  if (first == 0) first = 1;
  if (last == 0) last = size;
  if (last - first >= 1) {
    if (at(last) > at(first))
      ascending = 1;
    else if (at(last) < at(first))
      ascending = 0;
  }
  if (first > last) return -1;
  auto before = [ascending](double a, double b) { return ascending ? a < b : a > b; };

  if (first <= hint && hint <= last) {
    if (eq(at(hint), key)) return hint;
    if (hint > 1) {
      const bool between = ascending ? (at(hint - 1) - 1e-10 < key && key < at(hint) + 1e-10)
                                     : (at(hint - 1) + 1e-10 > key && key > at(hint) - 1e-10);
      if (between) return -hint;
    }
  }
  if (eq(key, at(first))) return first;
  if (eq(key, at(last))) return last;
  if (before(key, at(first))) return -first;
  if (before(at(last), key)) return -(last + 1);

  int lo = first, hi = last;
  int p = cache;
  if (p < first || p > last) p = cache = (first + last) / 2;
  for (;;) {
    if (eq(at(p), key)) return p;
    if (before(at(p), key))
      lo = p;
    else
      hi = p;
    if (hi - lo <= 1) {
      cache = -hi;
      return -hi;
    }
    p = cache = (lo + hi) / 2;
  }
}

}  // namespace zk_idsmap_search
