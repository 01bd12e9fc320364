// Control polygons of a curve raised to higher degrees, built on demand from the
// highest lower level that exists and kept with the curve.
#include <cstddef>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"

namespace {

constexpr int kStackKnots = 257;

}  // namespace

void vmesh_expand_curve_ctrl_polygon(vmesh_curve_rec* c, int q) {
  const int k = q - c->degree;
  if (k <= 0 || q > VMESH_MAX_DEGREE || c->polygon == nullptr || c->polygon[k] != nullptr) return;
  const int count = c->ctrl_count + k * c->spans;
  auto** points = new vmesh_ctrl_point_rec*[static_cast<std::size_t>(count)];
  points[0] = c->vertex1->ctrl_point;
  points[count - 1] = c->vertex2->ctrl_point;
  for (int i = 1; i + 1 < count; ++i) points[i] = vmesh_create_ctrl_point();
  c->polygon[k] = points;
  if (q == 1) return;
  int j = k - 1;
  while (j > 0 && c->polygon[j] == nullptr) --j;
  // Knots of level j, and room for those of level k.
  const int mj = c->knot_count + j * (c->spans + 1), mk = c->knot_count + k * (c->spans + 1);
  double stack_knots[2][kStackKnots];
  std::vector<double> heap_knots;
  double* Uj = stack_knots[0];
  double* Uk = stack_knots[1];
  if (mk > kStackKnots) {
    heap_knots.resize(static_cast<std::size_t>(mj + mk));
    Uj = heap_knots.data(), Uk = heap_knots.data() + mj;
  }
  const double* source = c->knots;
  if (j > 0) {
    vmesh_elevate_knot_vector(c->degree, c->degree + j, c->spans, c->multiplicity, c->knots, Uj);
    source = Uj;
  }
  vmesh_elevate_ctrl_polygon_degree(c->polygon[j], points, c->degree + j, q, 1, 1, mj, source, Uk);
}
