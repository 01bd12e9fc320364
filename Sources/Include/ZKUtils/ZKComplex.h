// Complex numbers as plain pairs of doubles: stored in arrays and archives as their
// 16 raw bytes (real part, then imaginary part), no virtual operations.
#pragma once

class ZKComplex {
 public:
  double re;
  double im;
};

// The extended-precision form of the solvers' outputs; the values are computed in
// double precision, as on the platform where long double is a double.
class ZKLongComplex {
 public:
  long double re;
  long double im;
};

// Declared here as well as in "ZKUtils/utility.h", which includes this header.
bool is_equal(double a, double b, double abs_tol, double rel_tol);

namespace zk_value_detail {

// The least tolerances is_equal accepts (ZK_TINY_VALUE and ZK_RELATIVE_FLOOR).
inline constexpr double equal_abs_tol = 2.2250738585072014e-303;
inline constexpr double equal_rel_tol = 2.220446049250313e-13;

// Component equality of the plain value types (complex numbers, points).
inline bool components_equal(double a, double b) { return is_equal(a, b, equal_abs_tol, equal_rel_tol); }

}  // namespace zk_value_detail

// Equal when both parts are equal within the tolerances above.
inline bool operator!=(const ZKComplex& a, const ZKComplex& b) {
  return !(zk_value_detail::components_equal(a.re, b.re) && zk_value_detail::components_equal(a.im, b.im));
}
inline bool operator==(const ZKComplex& a, const ZKComplex& b) { return !(a != b); }

// Ordered by squared modulus, compared exactly; numbers equal within the tolerances are
// neither less nor greater.
inline bool operator<(const ZKComplex& a, const ZKComplex& b) {
  return a != b && a.im * a.im + a.re * a.re < b.im * b.im + b.re * b.re;
}
inline bool operator>(const ZKComplex& a, const ZKComplex& b) {
  return a != b && a.im * a.im + a.re * a.re > b.im * b.im + b.re * b.re;
}
