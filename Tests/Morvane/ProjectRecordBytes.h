// Records of the project file built byte by byte from their layouts, for the record
// tests and the whole-file fixtures.
#pragma once

#include <string>

#include "ProjectTestSupport.h"

namespace mv_test {

// The analysis parameters of a file of version v for the code annex given, each double
// of the record 1000 + its field number.
inline Bytes analysis_parameters_bytes(int v, const std::string& annex = "Romania CR6+P100") {
  Bytes b = cat({wtext(annex), wtext("III"), i32(0), f64s({1004, 1005, 1006, 1007, 1008, 1009})});
  if (v > 11) b = cat({b, f64s({1010, 1011, 1012}), i32(0)});
  b = cat({b, f64s({1014, 1015})});
  if (v > 48) b = cat({b, f64s({1016, 1017})});
  if (v > 90) b = cat({b, f64(1018)});
  return b;
}

// The stored standard of a file of version v, rows in file order; every double of row r
// holds 1000 + r.
inline Bytes standard_bytes(int v, const std::string& name) {
  auto row = [](int r, int n) { return f64n(n, 1000.0 + r); };
  Bytes b = wtext(name);
  b = cat({b, row(2, 58)});
  if (v > 51) b = cat({b, row(3, 14)});
  if (v > 52) b = cat({b, row(4, 14)});
  b = cat({b, row(5, 2)});
  if (v > 60) b = cat({b, row(6, 1)});
  if (v > 21) b = cat({b, row(7, 1)});
  b = cat({b, row(8, 11)});
  if (v > 39) b = cat({b, row(9, 3)});
  b = cat({b, row(10, 14)});
  b = cat({b, row(11, v >= 28 ? 22 : (v >= 25 ? 17 : 5))});
  if (v >= 45)
    b = cat({b, row(12, 6), wtext("S1"), wtext("S2"), wtext("S3"), wtext("S4"), wtext("S5"), row(12, 2)});
  else if (v >= 24)
    b = cat({b, row(12, 1)});
  b = cat({b, row(13, 40)});
  if (v > 48) b = cat({b, row(14, 1)});
  b = cat({b, row(15, 7)});
  if (v > 53) b = cat({b, row(16, 4)});
  b = cat({b, row(17, 12), row(18, 5)});
  if (v > 21) b = cat({b, row(19, 1)});
  b = cat({b, row(20, 3)});
  if (v > 21) b = cat({b, row(21, 1)});
  b = cat({b, row(22, 1)});
  if (v > 21) b = cat({b, row(23, 1)});
  if (v > 19) b = cat({b, row(24, 1), row(25, 5)});
  if (v > 20) b = cat({b, row(26, 2)});
  if (v > 31) b = cat({b, row(27, 3)});
  if (v > 37) b = cat({b, row(28, 1)});
  if (v > 45) b = cat({b, row(29, 1)});
  if (v > 39) b = cat({b, row(30, 24)});
  if (v > 104) b = cat({b, row(31, 3)});
  if (v > 105) b = cat({b, row(32, 1)});
  if (v > 109) b = cat({b, wtext("IV")});
  return b;
}

// The solver settings of a file of version v: fields in file order with fixed values
// (stop_int is the stop field that versions 84 to 98 hold; the frequency of saved steps
// always reads as 1).
inline Bytes settings_bytes(int v, int stop_int, int frequency = 5) {
  Bytes b = cat({u32(2), i32(frequency), i32(300), i32(70), i32(30), f64(0.02), f64(0.03)});
  if (v > 1) b = cat({b, i32(1)});
  if (v > 5) b = cat({b, f64(0.0002), f64(0.04), i32(9)});
  if (v > 59) b = cat({b, f64(0.45)});
  if (v > 80) b = cat({b, i32(1), i32(0), i32(0)});
  if (v > 81) b = cat({b, i32(0)});
  if (v > 98) b = cat({b, i32(2), i32(0)});
  if (v > 83 && v <= 98) b = cat({b, i32(stop_int)});
  if (v > 100) b = cat({b, i32(0)});
  return b;
}

}  // namespace mv_test
