// Shape functions of the interpolation kinds at fixed node positions (node i at index
// i - 1), with their natural derivatives. The variable-node kinds start from the base
// function of every present node and let each present optional node take half of its
// function from the nodes it depends on, in ascending node order. Private to the
// interpolation sources.
#pragma once

#include <cstdint>

namespace zk_shapes {

constexpr int max_nodes = 20;

struct Values {
  double h[max_nodes];
  double d[max_nodes][3];  // d[i][k]: derivative with respect to natural coordinate k
};

inline bool present(unsigned mask, int node) { return (mask >> (node - 1)) & 1u; }

// Node m (1-based) gives half of its function to nodes a and b.
inline void correct(Values& v, int m, int a, int b, int dims) {
  const double hm = 0.5 * v.h[m - 1];
  v.h[a - 1] -= hm;
  v.h[b - 1] -= hm;
  for (int k = 0; k < dims; ++k) {
    const double dm = 0.5 * v.d[m - 1][k];
    v.d[a - 1][k] -= dm;
    v.d[b - 1][k] -= dm;
  }
}

// ---- line: node 1 at r = -1 (kind 1); kind 7 is the same at -r ----
void line(unsigned mask, double r, Values& v);

// ---- triangle: L, r, s, 4Lr, 4rs, 4Ls with the optional nodes 4 to 6 correcting ----
void triangle_base(double r, double s, double h[6], double d[6][2]);
void triangle(const bool optional[3], double r, double s, double h[6], double d[6][2]);

// ---- quadrilateral: corners (1,1), (-1,1), (-1,-1), (1,-1), sides 5 to 8, centre 9 ----
// optional[j] tells whether node 5 + j is present (j = 0..4). The centre takes its part
// only from the sides that are present, and each corner gets back what the centre took
// through its present sides, so the functions stay interpolatory for every subset.
void quadrilateral(const bool optional[5], double r, double s, double h[9], double d[9][2]);

// The kinds at fixed positions; the mask has passed the kind's check.
void quad_kind(unsigned mask, const double* x, Values& v);
void triangle_kind(unsigned mask, const double* x, Values& v);
void brick(unsigned mask, const double* x, Values& v, const int32_t lcoords[20][3], const int32_t depends[12][2]);
void tetrahedron(unsigned mask, const double* x, Values& v, bool second_order);
void wedge(unsigned mask, const double* x, Values& v);
void pyramid(unsigned mask, const double* x, Values& v);

}  // namespace zk_shapes
