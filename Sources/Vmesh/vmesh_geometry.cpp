// Control point helpers of the mesher's geometric model.
#include "Vmesh/vmesh_geometry.h"

#include <cmath>

#include "Vmesh/vmesh_control.h"

// Compares control points through squared distances, without a square root: one test for two
// points within a tolerance, limit included, and one distance from a line.
int vmesh_check_point_coincidence(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* Q, double tolerance) {
  // A NaN tolerance would answer "apart" for every pair.
  if (tolerance == 0.0 || std::isnan(tolerance))
    VMESH_ERROR(VMESH_MANIP_ERROR, 3199, "vmesh_check_point_coincidence", nullptr);
  const double dx = P->x - Q->x, dy = P->y - Q->y, dz = P->z - Q->z;
  return dx * dx + dy * dy + dz * dz <= tolerance * tolerance ? 1 : 0;
}

// d must be a unit vector, since the part along it is subtracted undivided: v = (3, 4, 0) and d =
// (1, 0, 0) give 25 - 9 = 16.
double vmesh_get_point_unit_line_square_distance(const vmesh_ctrl_point_rec* P, const vmesh_ctrl_point_rec* A,
                                                 const double d[3]) {
  const double v[3] = {P->x - A->x, P->y - A->y, P->z - A->z};
  const double along = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
  const double q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - along * along;
  return q > 0.0 ? q : 0.0;
}
