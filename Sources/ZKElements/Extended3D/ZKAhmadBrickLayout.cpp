// Orientation detection of brick-shaped shell input and the dominant director axis.
#include "ZKAhmadElement/ZKAhmadBrickLayout.h"

#include <cmath>

namespace zk_ahmad {

// Each e[h] is the mean vector from the second face to the first under orientation h. Without v, 3
// wins only when strictly shortest, otherwise 1; with v, the best aligned axis gives 1 to 3, or 4
// to 6 when it points against v.
int detect_brick_orientation(const double x[8][3], const double* v) {
  double e[3][3], sq[3];
  for (int h = 0; h < 3; ++h) {
    sq[h] = 0.0;
    for (int c = 0; c < 3; ++c) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += x[kBrickOrientations[h][k] - 1][c] - x[kBrickOrientations[h][k + 4] - 1][c];
      e[h][c] = 0.25 * s;
      sq[h] += e[h][c] * e[h][c];
    }
  }
  if (v == nullptr) return sq[2] < sq[0] && sq[2] < sq[1] ? 3 : 1;
  int best = 0;
  double best_c = 0.0;
  for (int h = 0; h < 3; ++h) {
    double c = sq[h];
    if (sq[h] > 2.2250738585072014e-303) c = (v[0] * e[h][0] + v[1] * e[h][1] + v[2] * e[h][2]) / std::sqrt(sq[h]);
    if (h == 0 || std::fabs(c) > std::fabs(best_c)) best = h, best_c = c;
  }
  return best_c > -1e-10 ? best + 1 : best + 4;
}

int dominant_director_axis(const double v1[3], const double v2[3]) {
  double v3sq[3];
  // For orthonormal axes this is the squared third axis: v1 = (1,0,0), v2 = (0,1,0) give (0,0,1),
  // hence 3.
  for (int d = 0; d < 3; ++d) v3sq[d] = std::fabs(v1[d] * v1[d] + v2[d] * v2[d] - 1.0);
  int d = 0;
  if (v3sq[2] >= v3sq[1] && v3sq[2] >= v3sq[0])
    d = 3;
  else if (v3sq[1] >= v3sq[0])
    d = 2;
  else
    d = 1;
  return v3sq[d - 1] > 1e-10 ? d : 0;
}

}  // namespace zk_ahmad
