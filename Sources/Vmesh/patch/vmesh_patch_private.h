// Small vector helpers shared by the patch checks and the background surface.
#pragma once

#include "Vmesh/vmesh_vertex.h"

namespace vmesh_patch_math {

inline double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void cross(const double a[3], const double b[3], double w[3]) {
  w[0] = a[1] * b[2] - a[2] * b[1];
  w[1] = a[2] * b[0] - a[0] * b[2];
  w[2] = a[0] * b[1] - a[1] * b[0];
}

inline void point_of(const vmesh_vertex_rec* v, double P[3]) {
  P[0] = v->ctrl_point->x, P[1] = v->ctrl_point->y, P[2] = v->ctrl_point->z;
}

}  // namespace vmesh_patch_math
