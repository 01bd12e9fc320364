// f += K x for the m x m matrix K stored column by column. Each f[i] takes the columns in
// their order, as the plain loop does, so that the sums are the same to the bit; a
// two-node beam's twelve rows stay in six registers of two through the columns.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline void add_column_product(const double* K, const double* x, double* f, int m) {
#if defined(__SSE2__)
  if (m == 12) {
    __m128d s0 = _mm_loadu_pd(f), s1 = _mm_loadu_pd(f + 2), s2 = _mm_loadu_pd(f + 4);
    __m128d s3 = _mm_loadu_pd(f + 6), s4 = _mm_loadu_pd(f + 8), s5 = _mm_loadu_pd(f + 10);
    for (int j = 0; j < 12; ++j) {
      const __m128d xj = _mm_set1_pd(x[j]);
      const double* c = K + static_cast<std::size_t>(j) * 12;
      s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(c), xj));
      s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(c + 2), xj));
      s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(c + 4), xj));
      s3 = _mm_add_pd(s3, _mm_mul_pd(_mm_loadu_pd(c + 6), xj));
      s4 = _mm_add_pd(s4, _mm_mul_pd(_mm_loadu_pd(c + 8), xj));
      s5 = _mm_add_pd(s5, _mm_mul_pd(_mm_loadu_pd(c + 10), xj));
    }
    _mm_storeu_pd(f, s0), _mm_storeu_pd(f + 2, s1), _mm_storeu_pd(f + 4, s2);
    _mm_storeu_pd(f + 6, s3), _mm_storeu_pd(f + 8, s4), _mm_storeu_pd(f + 10, s5);
    return;
  }
#endif
  for (int j = 0; j < m; ++j) {
    const double xj = x[j];
    for (int i = 0; i < m; ++i) f[i] += K[i + static_cast<std::size_t>(j) * m] * xj;
  }
}
