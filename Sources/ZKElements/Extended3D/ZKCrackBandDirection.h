// The direction a material gives for the crack band, as a unit vector in the element's
// global axes: the beams and shells size their integration points along it.
#pragma once

#include <cmath>

#include "ZKRealMatrix/ZKRealMatrixData.h"

namespace zk_crack_band {

// Scales the vector to unit length; one shorter than the negligible length stays as it is.
inline void unit(double v[3]) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (l > 2.220446049250313e-13)
    for (int c = 0; c < 3; ++c) v[c] /= l;
}

// Turns the unit direction by a 3 x 3 frame, or by its transpose with `transposed`, and
// scales it to unit length again; any other matrix leaves it as it is.
inline void turn(const RMO* frame, bool transposed, double v[3]) {
  if (frame == nullptr || frame->rows() != 3 || frame->columns() != 3) return;
  double t[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i] += (transposed ? (*frame)(j + 1, i + 1) : (*frame)(i + 1, j + 1)) * v[j];
  for (int c = 0; c < 3; ++c) v[c] = t[c];
  unit(v);
}

}  // namespace zk_crack_band
