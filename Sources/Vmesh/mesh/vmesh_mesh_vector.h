// Three-vector arithmetic of the mesh geometry (private to the mesh records).
#pragma once

#include <cmath>

namespace vmesh_vec {

// Written out per coordinate: the compiler kept the three-step loop as a loop.
inline void sub(const double* a, const double* b, double* c) {
  c[0] = a[0] - b[0];
  c[1] = a[1] - b[1];
  c[2] = a[2] - b[2];
}
inline void cross(const double* a, const double* b, double* c) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const double* a) { return std::sqrt(dot(a, a)); }
inline double dist2(const double* a, const double* b) {
  double d[3];
  sub(a, b, d);
  return dot(d, d);
}
// (b - a) x (c - a)
inline void tri_normal(const double* a, const double* b, const double* c, double* n) {
  double u[3], v[3];
  sub(b, a, u);
  sub(c, a, v);
  cross(u, v, n);
}

// Whether the processor has AVX, for the packed paths that give the SSE2 paths' doubles:
// the build targets no particular processor. Asked of the processor once.
inline bool has_avx() {
  static const bool avx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return avx;
}

}  // namespace vmesh_vec
