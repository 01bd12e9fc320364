// Checks of hexahedra shared by the tests of mapped and iso-grid blocks.
#pragma once

#include <algorithm>
#include <array>

#include "Vmesh/vmesh_mesh.h"

namespace vmesh_hexa_checks {

inline double triple(const double* a, const double* b, const double* c) {
  return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] + (a[0] * b[1] - a[1] * b[0]) * c[2];
}

// The smallest Jacobian of the trilinear map over the eight corners (positive for a
// right-handed hexahedron).
inline double min_corner_jacobian(const vmesh_hexa_rec* h) {
  // Per corner its neighbours along the block directions 1, 2, 3.
  constexpr int along[8][3] = {{1, 3, 4}, {0, 2, 5}, {3, 1, 6}, {2, 0, 7},
                               {5, 7, 0}, {4, 6, 1}, {7, 5, 2}, {6, 4, 3}};
  constexpr int sign[8] = {1, -1, 1, -1, -1, 1, -1, 1};
  double least = 1e300;
  for (int n = 0; n < 8; ++n) {
    double e[3][3];
    for (int d = 0; d < 3; ++d)
      for (int x = 0; x < 3; ++x) e[d][x] = h->node[along[n][d]]->point[x] - h->node[n]->point[x];
    least = std::min(least, sign[n] * triple(e[0], e[1], e[2]));
  }
  return least;
}

// The six sides of a hexahedron in node positions, and a side's nodes as an
// order-free key.
constexpr int kSides[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
using side_key = std::array<vmesh_node_rec*, 4>;
inline side_key sorted(side_key k) {
  std::sort(k.begin(), k.end());
  return k;
}
inline side_key side_of(const vmesh_hexa_rec* h, int side) {
  const int* s = kSides[side];
  return sorted({h->node[s[0]], h->node[s[1]], h->node[s[2]], h->node[s[3]]});
}
inline side_key quad_key(const vmesh_quad_rec* q) { return sorted({q->node[0], q->node[1], q->node[2], q->node[3]}); }

}  // namespace vmesh_hexa_checks
