// A mesher curve handed to the post-processor's drawing object: its control polygon and
// its own evaluation, so that the drawn strip follows the rational curve.
#include "Vmesh/vmesh_curve.h"

#include <vector>

#include "Vmesh/vmesh_geometry.h"
#include "ZKPostProcess/ZKVMESHPostProcess.h"

namespace {

void curve_point(void* data, double t, double* point) {
  vmesh_get_curve_point(static_cast<const vmesh_curve_rec*>(data), t, point);
}

}  // namespace

void vmesh_draw_curve(ZKVMESHPostProcess* drawer, vmesh_curve_rec* curve, int flags) {
  if (drawer == nullptr || curve == nullptr || curve->polygon == nullptr || curve->polygon[0] == nullptr) return;
  const int n = curve->ctrl_count;
  if (n < 2) return;
  std::vector<double> points(static_cast<size_t>(4 * n));
  for (int i = 0; i < n; ++i) {
    const vmesh_ctrl_point_rec* q = curve->polygon[0][i];
    if (q == nullptr) return;
    points[4 * i] = q->x, points[4 * i + 1] = q->y, points[4 * i + 2] = q->z, points[4 * i + 3] = q->weight;
  }
  drawer->draw_curve(curve_point, curve, curve->id, reinterpret_cast<double(*)[4]>(points.data()), n, flags);
}
