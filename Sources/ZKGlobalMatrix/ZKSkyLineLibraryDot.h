// The in-line form of the library's unit-stride dot product on processors with AVX2 and
// FMA, for the loops that take it without a call: blocks of sixteen entries in four
// fused accumulators of four, the accumulators' halves added, then the four pairs, then
// the pair, and the rest one product and one sum at a time.
#pragma once

#include <immintrin.h>

namespace zk_library_dot {

struct DotSums {
  __m256d a0, a1, a2, a3;
  __attribute__((target("avx2,fma"), always_inline)) void start() {
    a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  }
  __attribute__((target("avx2,fma"), always_inline)) void add_block(const double* x, const double* y) {
    a0 = _mm256_fmadd_pd(_mm256_loadu_pd(x), _mm256_loadu_pd(y), a0);
    a1 = _mm256_fmadd_pd(_mm256_loadu_pd(x + 4), _mm256_loadu_pd(y + 4), a1);
    a2 = _mm256_fmadd_pd(_mm256_loadu_pd(x + 8), _mm256_loadu_pd(y + 8), a2);
    a3 = _mm256_fmadd_pd(_mm256_loadu_pd(x + 12), _mm256_loadu_pd(y + 12), a3);
  }
  __attribute__((target("avx2,fma"), always_inline)) double sum() const {
    const __m128d p0 = _mm_add_pd(_mm256_castpd256_pd128(a0), _mm256_extractf128_pd(a0, 1));
    const __m128d p1 = _mm_add_pd(_mm256_castpd256_pd128(a1), _mm256_extractf128_pd(a1, 1));
    const __m128d p2 = _mm_add_pd(_mm256_castpd256_pd128(a2), _mm256_extractf128_pd(a2, 1));
    const __m128d p3 = _mm_add_pd(_mm256_castpd256_pd128(a3), _mm256_extractf128_pd(a3, 1));
    const __m128d q = _mm_add_pd(_mm_add_pd(p0, p1), _mm_add_pd(p2, p3));
    return _mm_cvtsd_f64(_mm_hadd_pd(q, q));
  }
};

// The rest one rounded product and one sum at a time.
__attribute__((always_inline)) inline double add_rest_of_dot(double dot, unsigned long long from,
                                                              unsigned long long n, const double* x, const double* y) {
  for (unsigned long long i = from; i < n; ++i) {
    double p = x[i] * y[i];
    // Kept apart: a fused multiply-add here would not be the library's.
    asm("" : "+x"(p));
    dot += p;
  }
  return dot;
}

}  // namespace zk_library_dot

__attribute__((target("avx2,fma"), always_inline)) inline double zk_library_dot_in_line(unsigned long long n,
                                                                                        const double* x,
                                                                                        const double* y) {
  const unsigned long long blocks = n & ~15ull;
  double dot = 0.0;
  if (blocks != 0) {
    zk_library_dot::DotSums s;
    s.start();
    for (unsigned long long i = 0; i < blocks; i += 16) s.add_block(x + i, y + i);
    dot = s.sum();
  }
  return zk_library_dot::add_rest_of_dot(dot, blocks, n, x, y);
}
