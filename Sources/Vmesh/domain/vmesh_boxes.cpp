// Parametric and 3D box tests.
#include "Vmesh/vmesh_domain.h"

// Gives 1 when the interval b encloses a, equal ends included: a = (0.4, 0.6) with b = (0.2, 0.9)
// passes.
int vmesh_check_uv_order(const double a[2], const double b[2]) { return b[0] <= a[0] && b[1] >= a[1] ? 1 : 0; }

int vmesh_check_value_in_interval(double x, const double interval[2]) {
  return interval[0] <= x && x <= interval[1] ? 1 : 0;
}

// Boxes are stored as both minima, then both maxima; shared sides count as inside.
int vmesh_check_uv_box_inclusion(const double inner[4], const double outer[4]) {
  return outer[0] <= inner[0] && outer[1] <= inner[1] && outer[2] >= inner[2] && outer[3] >= inner[3] ? 1 : 0;
}

int vmesh_check_uv_point_in_box(const double point[2], const double box[4]) {
  return box[0] <= point[0] && point[0] <= box[2] && box[1] <= point[1] && point[1] <= box[3] ? 1 : 0;
}

int vmesh_check_box_inclusion(const double inner[6], const double outer[6], double tolerance) {
  // The negated test also rejects a NaN coordinate.
  for (int j = 0; j < 3; ++j)
    if (!(inner[j] + tolerance >= outer[j] && inner[j + 3] - tolerance <= outer[j + 3])) return 0;
  return 1;
}

// Touching boxes overlap, as do boxes whose gap on each axis is at most the tolerance.
int vmesh_check_box_overlap(const double a[6], const double b[6], double tolerance) {
  for (int j = 0; j < 3; ++j)
    if (!(a[j + 3] + tolerance >= b[j] && b[j + 3] + tolerance >= a[j])) return 0;
  return 1;
}

int vmesh_check_point_in_box(const double point[3], const double box[6], double tolerance) {
  for (int j = 0; j < 3; ++j)
    if (!(point[j] + tolerance >= box[j]) || point[j] - tolerance > box[j + 3]) return 0;
  return 1;
}

void vmesh_scale_box(double box[6], double factor) {
  for (int j = 0; j < 3; ++j) {
    // Centre and half-width are taken before either side is overwritten. A side 1 to 3 with factor
    // 2 becomes 0 to 4.
    const double c = 0.5 * (box[j] + box[j + 3]), h = 0.5 * (box[j + 3] - box[j]) * factor;
    box[j] = c - h;
    box[j + 3] = c + h;
  }
}
