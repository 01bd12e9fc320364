// Points of the plane and of space as plain records of doubles: arrays hold and archive
// them as their raw bytes (16 and 24 bytes), so they have no virtual operations and no
// constructors.
//
// Two points are equal when every coordinate is equal within the engine's least
// tolerances; they are ordered by squared length, so points of the same length in
// different directions are unequal yet neither less nor greater.
#pragma once

#include <ostream>
#include <type_traits>

#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/utility.h"

static_assert(zk_value_detail::equal_abs_tol == ZK_TINY_VALUE && zk_value_detail::equal_rel_tol == ZK_RELATIVE_FLOOR,
              "points and complex numbers compare with the engine's least tolerances");

class ZKPoint2D {
 public:
  double x;
  double y;
};

class ZKPoint3D {
 public:
  double x;
  double y;
  double z;
};

static_assert(sizeof(ZKPoint2D) == 16 && sizeof(ZKPoint3D) == 24 && sizeof(ZKComplex) == 16);
static_assert(std::is_trivially_copyable_v<ZKPoint2D> && std::is_trivially_copyable_v<ZKPoint3D>);

inline bool operator!=(const ZKPoint2D& a, const ZKPoint2D& b) {
  return !(zk_value_detail::components_equal(a.x, b.x) && zk_value_detail::components_equal(a.y, b.y));
}
inline bool operator!=(const ZKPoint3D& a, const ZKPoint3D& b) {
  return !(zk_value_detail::components_equal(a.x, b.x) && zk_value_detail::components_equal(a.y, b.y) &&
           zk_value_detail::components_equal(a.z, b.z));
}
inline bool operator==(const ZKPoint2D& a, const ZKPoint2D& b) { return !(a != b); }
inline bool operator==(const ZKPoint3D& a, const ZKPoint3D& b) { return !(a != b); }

namespace zk_value_detail {
inline double squared_length(const ZKPoint2D& p) { return p.y * p.y + p.x * p.x; }
inline double squared_length(const ZKPoint3D& p) { return p.y * p.y + p.x * p.x + p.z * p.z; }
// Squared lengths that are equal within the tolerances order neither way.
inline bool length_less(double a, double b) { return !components_equal(a, b) && a < b; }
inline bool length_greater(double a, double b) { return !components_equal(a, b) && a > b; }
}  // namespace zk_value_detail

inline bool operator<(const ZKPoint2D& a, const ZKPoint2D& b) {
  return zk_value_detail::length_less(zk_value_detail::squared_length(a), zk_value_detail::squared_length(b));
}
inline bool operator>(const ZKPoint2D& a, const ZKPoint2D& b) {
  return zk_value_detail::length_greater(zk_value_detail::squared_length(a), zk_value_detail::squared_length(b));
}
inline bool operator<(const ZKPoint3D& a, const ZKPoint3D& b) {
  return zk_value_detail::length_less(zk_value_detail::squared_length(a), zk_value_detail::squared_length(b));
}
inline bool operator>(const ZKPoint3D& a, const ZKPoint3D& b) {
  return zk_value_detail::length_greater(zk_value_detail::squared_length(a), zk_value_detail::squared_length(b));
}

// Numbers in the stream's current format.
inline std::ostream& operator<<(std::ostream& os, const ZKPoint2D& p) {
  return os << "\nZKPoint2D x: " << p.x << " y: " << p.y;
}
inline std::ostream& operator<<(std::ostream& os, const ZKPoint3D& p) {
  return os << "\nZKPoint3D x: " << p.x << " y: " << p.y << " z: " << p.z;
}
