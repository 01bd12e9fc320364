// The centre of an element face with the shown value there (the quadratic shape
// functions' centre for 8- and 6-node faces, else the mean of its nodes), the unit
// normal of a face, and the crossing of an edge with a plane.
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKPostProcess/ZKPostProcess.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// A face centre is summed node by node: element_node turns a local number into a model node,
// node_position gives its place, and the shown quantity is read at the key that
// set_node_location_key leaves in location_key. That key is shared state and is not put back, so
// callers must not count on it afterwards. The normal and the plane crossing are plain vector work
// and touch neither the key nor the quantity.
constexpr double kTiny = 2.2250738585072014e-303;

bool all_non_zero(const AB_UM<int, int>& a) {
  for (int i = 1; i <= a.GetSize(); ++i)
    if (a(i) == 0) return false;
  return true;
}

}  // namespace

void ZKPostProcess::calculate_values_at_surf_centre(const AB_UM<int, int>& corners, const AB_UM<int, int>& mid_nodes,
                                                    ZKFEModel* model, ZKGlobalVector* displacements, int group,
                                                    int element, int shape, double& x, double& y, double& z,
                                                    double& value, int& valid) {
  x = y = z = value = 0.0;
  valid = 1;
  const bool rule8 = (shape == 3 || shape == 11) && corners.GetSize() == 4 && mid_nodes.GetSize() == 4 &&
                     all_non_zero(mid_nodes);
  const bool rule6 = (shape == 2 || shape == 10) && corners.GetSize() == 3 && mid_nodes.GetSize() == 3 &&
                     all_non_zero(mid_nodes);
  // Each set of weights sums to 1: 4 * -0.25 + 4 * 0.5 for 8 nodes, 3 * -1/9 + 3 * 4/9 for 6. With
  // weight 1 the sums must still be divided by the number of nodes.
  const double corner_weight = rule8 ? -0.25 : rule6 ? -1.0 / 9.0 : 1.0;
  const double mid_weight = rule8 ? 0.5 : rule6 ? 4.0 / 9.0 : 1.0;
  int counted = 0;
  auto add = [&](int local, double weight) {
    // A zero stands for an absent node and must not enter the count that the mean divides by.
    if (local == 0) return;
    ++counted;
    const int g = element_node(model, group, element, local);
    double p[3];
    node_position(model, displacements, g, p);
    x += weight * p[0];
    y += weight * p[1];
    if (is_3d != 0) z += weight * p[2];
    set_node_location_key(group, element, local, g);
    ZKDataAttr* a = current_data_attr;
    unsigned int depth = 0;
    // The node's position is already added here, so a missing value clears valid but still leaves
    // a usable centre.
    if (a == nullptr || a->set_location(location_key, depth) != 2) {
      valid = 0;
      return;
    }
    double v = 0.0;
    if (read_location_value(v) != 0) value += weight * v;
  };
  for (int i = 1; i <= corners.GetSize(); ++i) add(corners(i), corner_weight);
  for (int i = 1; i <= mid_nodes.GetSize(); ++i) add(mid_nodes(i), mid_weight);
  if (!rule8 && !rule6 && counted > 0) {
    x /= counted, y /= counted, z /= counted, value /= counted;
  }
}

void ZKPostProcess::calculate_face_normal(int a, int b, int c, int group, int element, ZKFEModel* model,
                                          RCV& normal) {
  double P[3][3];
  const int locals[3] = {a, b, c};
  const bool three_d = model->get_dimension() > 2;
  for (int i = 0; i < 3; ++i) {
    const int g = element_node(model, group, element, locals[i]);
    const RCV& x = g <= model->reference_nodes.GetSize() ? model->reference_nodes(g).coords : model->nodes(g).coords;
    // Missing rows and the z of a 2D model become 0, so a 2D face has its normal along z.
    for (int k = 0; k < 3; ++k) P[i][k] = k < x.rows() && (k < 2 || three_d) ? x(k + 1) : 0.0;
  }
  double u[3], v[3];
  // The order of a, b, c sets the sign: (0,0), (1,0), (1,1) gives u = (1,0,0), v = (0,1,0) and the
  // normal (0,0,1).
  for (int k = 0; k < 3; ++k) u[k] = P[1][k] - P[0][k], v[k] = P[2][k] - P[1][k];
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  normal.resize(3);
  // Nodes on one line have no normal; the equal components 1/sqrt(3) still give a vector of unit
  // length.
  for (int k = 0; k < 3; ++k) normal(k + 1) = length <= kTiny ? 0.5773502691896258 : n[k] / length;
}

int ZKPostProcess::intersect_segment_with_plane(const double A[3], const double B[3], const double P[3],
                                                const double N[3], double X[3], double& t) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const double tol = model != nullptr ? model->get_negligible_absolute_size_error(0.0) : 0.0;
  t = 0.0;
  double D[3], w = 0.0, num = 0.0;
  for (int k = 0; k < 3; ++k) {
    D[k] = B[k] - A[k];
    w += D[k] * N[k];
    num += (P[k] - A[k]) * N[k];
  }
  // A segment parallel to the plane counts as a miss, even when it lies in it.
  if (std::fabs(w) > kTiny) {
    t = num / w;
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      X[k] = A[k] + t * D[k];
      // The crossing must lie in the segment's box widened by tol, so t may fall slightly outside
      // 0 to 1.
      const double lo = std::min(A[k], B[k]) - tol, hi = std::max(A[k], B[k]) + tol;
      inside = inside && X[k] + kTiny >= lo && hi >= X[k] - kTiny;
    }
    if (inside) return 1;
  }
  X[0] = X[1] = X[2] = 0.0;
  return 0;
}
