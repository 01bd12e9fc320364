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
