#pragma once
// Entries of the sorted pair maps and of plain pair arrays.
//
// ZKMasterSlavePair: a key (master_val) with a payload (slave_val); every comparison
// looks at the master alone, so a caller may overwrite the slave of a map entry in place.
// ZKMasterMasterPair: two keys ordered by the first, then by the second; the instances
// <double,int> (tolerant first member) and <const char*,unsigned int> (text) compare the
// first member alone.
//
// Both are plain records: no base, no virtuals, no initialising constructor. Arrays
// allocate, copy and archive them as raw bytes in their natural layout (which is the
// Windows x64 layout: 4 bytes of padding after or before an 8-byte member).

#include <cstdint>
#include <cstring>
#include <ostream>
#include <type_traits>

#include "ZKUtils/utility.h"

namespace zk_pair_detail {

// Three-way comparison of one member, by its kind.
inline int compare_member(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int compare_member(unsigned int a, unsigned int b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int compare_member(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
inline int compare_member(const void* a, const void* b) {
  const auto x = reinterpret_cast<std::uintptr_t>(a);
  const auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
// Texts: strcmp of the pointed-to texts, never the pointers.
inline int compare_member(const char* a, const char* b) {
  const int r = std::strcmp(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
inline int compare_member(void* a, void* b) {
  return compare_member(static_cast<const void*>(a), static_cast<const void*>(b));
}

// First-member equality of ZKMasterMasterPair<double,int>: is_equal with the fixed
// tolerances 1e5 * DBL_MIN (absolute) and 1000 * DBL_EPSILON (relative).
inline bool tolerant_equal(double x, double y) { return is_equal(x, y, ZK_TINY_VALUE, ZK_RELATIVE_FLOOR); }

}  // namespace zk_pair_detail

template <class MASTER, class SLAVE>
struct ZKMasterSlavePair {
  MASTER master_val;
  SLAVE slave_val;

  bool operator==(const ZKMasterSlavePair& o) const {
    return zk_pair_detail::compare_member(master_val, o.master_val) == 0;
  }
  bool operator!=(const ZKMasterSlavePair& o) const {
    return zk_pair_detail::compare_member(master_val, o.master_val) != 0;
  }
  bool operator<(const ZKMasterSlavePair& o) const {
    return zk_pair_detail::compare_member(master_val, o.master_val) < 0;
  }
  bool operator>(const ZKMasterSlavePair& o) const {
    return zk_pair_detail::compare_member(master_val, o.master_val) > 0;
  }
};

template <class MASTER1, class MASTER2>
struct ZKMasterMasterPair {
  MASTER1 master1_val;
  MASTER2 master2_val;

  // Lexicographic: first members, then second members.
  int compare(const ZKMasterMasterPair& o) const {
    const int c = zk_pair_detail::compare_member(master1_val, o.master1_val);
    return c != 0 ? c : zk_pair_detail::compare_member(master2_val, o.master2_val);
  }
  bool operator==(const ZKMasterMasterPair& o) const { return compare(o) == 0; }
  bool operator!=(const ZKMasterMasterPair& o) const { return compare(o) != 0; }
  bool operator<(const ZKMasterMasterPair& o) const { return compare(o) < 0; }
  bool operator>(const ZKMasterMasterPair& o) const { return compare(o) > 0; }
};

// Real first member compared with a tolerance; the second member takes no part. A value
// within tolerance of an entry collides with it (the building topology raises its value
// until it no longer does).
template <>
struct ZKMasterMasterPair<double, int> {
  double master1_val;
  int master2_val;

  bool operator==(const ZKMasterMasterPair& o) const {
    return zk_pair_detail::tolerant_equal(master1_val, o.master1_val);
  }
  bool operator!=(const ZKMasterMasterPair& o) const { return !(*this == o); }
  bool operator<(const ZKMasterMasterPair& o) const { return *this != o && master1_val < o.master1_val; }
  bool operator>(const ZKMasterMasterPair& o) const { return *this != o && master1_val > o.master1_val; }
};

// Text first member; the second member takes no part.
template <>
struct ZKMasterMasterPair<const char*, unsigned int> {
  const char* master1_val;
  unsigned int master2_val;

  bool operator==(const ZKMasterMasterPair& o) const {
    return zk_pair_detail::compare_member(master1_val, o.master1_val) == 0;
  }
  bool operator!=(const ZKMasterMasterPair& o) const {
    return zk_pair_detail::compare_member(master1_val, o.master1_val) != 0;
  }
  bool operator<(const ZKMasterMasterPair& o) const {
    return zk_pair_detail::compare_member(master1_val, o.master1_val) < 0;
  }
  bool operator>(const ZKMasterMasterPair& o) const {
    return zk_pair_detail::compare_member(master1_val, o.master1_val) > 0;
  }
};

// Archives store the pairs as memory images; keep the Windows record sizes.
static_assert(sizeof(ZKMasterSlavePair<int, int>) == 8);
static_assert(sizeof(ZKMasterSlavePair<int, double>) == 16);
static_assert(sizeof(ZKMasterSlavePair<void*, int>) == 16);
static_assert(sizeof(ZKMasterSlavePair<const char*, void*>) == 16);
static_assert(sizeof(ZKMasterMasterPair<double, int>) == 16);
static_assert(sizeof(ZKMasterMasterPair<const char*, unsigned int>) == 16);
static_assert(std::is_trivially_copyable_v<ZKMasterSlavePair<void*, int>>);
static_assert(std::is_trivially_copyable_v<ZKMasterMasterPair<double, int>>);

// Stream output exists for these four instances only.
inline std::ostream& operator<<(std::ostream& os, const ZKMasterSlavePair<unsigned int, int>& p) {
  return os << "\nZKMasterSlavePair master_val: " << p.master_val << ", slave_val: " << p.slave_val;
}
inline std::ostream& operator<<(std::ostream& os, const ZKMasterSlavePair<const char*, unsigned int>& p) {
  return os << "\nZKMasterSlavePair master_val: " << p.master_val << ", slave_val: " << p.slave_val;
}
inline std::ostream& operator<<(std::ostream& os, const ZKMasterMasterPair<unsigned int, int>& p) {
  return os << "\nZKMasterMasterPair master1_val: " << p.master1_val << ", master2_val: " << p.master2_val;
}
inline std::ostream& operator<<(std::ostream& os, const ZKMasterMasterPair<const char*, unsigned int>& p) {
  return os << "\nZKMasterMasterPair master1_val: " << p.master1_val << ", master2_val: " << p.master2_val;
}
