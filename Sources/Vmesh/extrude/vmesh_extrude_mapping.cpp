// The extrusion mapping: X(u, v, w) = sum of P(a, b, c) B_a(u) B_b(v) B_c(w), bilinear in
// the base parameters and of degree nw - 1 along the extrusion, fitted by least squares.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_linear_system.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/zelto_interface.h"

// Chooses the order of the mapping, accumulates its normal equations node by node, solves them for
// the control points and evaluates the result. Orders, matrix, right-hand sides and constraint
// count live in the global vmesh_extrude. The matrix layout depends on the current orders, so
// after nw changes the system must be cleared and assembled again before it is solved.
vmesh_extrude_state_rec vmesh_extrude;

namespace {

int coefficient_count() { return vmesh_extrude.nu * vmesh_extrude.nv * vmesh_extrude.nw; }

// The product of the basis values of coefficient k = (a nv + b) nw + c.
double product(int k, const double bu[2], const double bv[2], const double bw[16]) {
  const int nw = vmesh_extrude.nw, nv = vmesh_extrude.nv;
  // With nv = 2 and nw = 3, k = 10 splits into c = 1, b = 1 and a = 1, and (1 * 2 + 1) * 3 + 1 is
  // 10 again.
  const int c = k % nw, b = (k / nw) % nv, a = k / (nw * nv);
  return bu[a] * bv[b] * bw[c];
}

}  // namespace

void vmesh_select_extrude_mapping_order(int estimate, int interior_nodes, int curve_bound, int region_id) {
  vmesh_extrude.nu = vmesh_extrude.nv = 2;
  // One sixteenth of the estimate, truncated: 100 gives 6, 10 gives 0.
  int nw = static_cast<int>(estimate * 0.0625);
  if (4.0 * nw > (static_cast<double>(estimate) + interior_nodes) * 0.5) {
    nw = 2;
    if (estimate + interior_nodes < 8)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3911, "vmesh_get_extrude_mapping_order", "%d", region_id);
  }
  if (nw > curve_bound) nw = curve_bound;
  // With nu = nv = 2 this caps the coefficients at 64, the size of phi and of the control point
  // sets.
  if (nw > 16) nw = 16;
  vmesh_extrude.nw = nw;
}

void vmesh_clear_extrude_system() {
  const int n = coefficient_count();
  for (int i = 0; i < n * n; ++i) vmesh_extrude.matrix[i] = 0.0;
  for (int i = 0; i < n; ++i) vmesh_extrude.rhs[i][0] = vmesh_extrude.rhs[i][1] = vmesh_extrude.rhs[i][2] = 0.0;
  vmesh_extrude.constraints = 0;
}

void vmesh_get_extrude_basis(double u, double v, double w, double bu[2], double bv[2], double bw[16]) {
  vmesh_get_bernstein_basis(vmesh_extrude.nu, u, bu);
  vmesh_get_bernstein_basis(vmesh_extrude.nv, v, bv);
  if (vmesh_extrude.nw > 0) vmesh_get_bernstein_basis(vmesh_extrude.nw, w, bw);
}

void vmesh_assemble_least_square_system_point(const vmesh_node_rec* node, const double bu[2], const double bv[2],
                                              const double bw[16]) {
  const int n = coefficient_count();
  double phi[64];
  for (int k = 0; k < n; ++k) phi[k] = product(k, bu, bv, bw);
  for (int k = 0; k < n; ++k) {
    // Only the lower triangle is summed; the solve step mirrors it before using the matrix.
    for (int m = 0; m <= k; ++m) vmesh_extrude.matrix[k * n + m] += phi[k] * phi[m];
    for (int d = 0; d < 3; ++d) vmesh_extrude.rhs[k][d] += phi[k] * node->point[d];
  }
  ++vmesh_extrude.constraints;
}

int vmesh_build_region_extrude_mapping(double set[64][3], int region_id) {
  const int n = coefficient_count();
  double* a = vmesh_extrude.matrix;
  for (int c = 1; c < n; ++c)
    for (int r = 0; r < c; ++r) a[r * n + c] = a[c * n + r];
  // An order of 0 leaves nothing to solve and counts as success, with set untouched.
  if (n == 0) return 1;
  // A zero from the solver means failure. The function then returns 0, on which build_mappings
  // lowers nw and assembles anew, but at nw = 2 it raises an error instead.
  if (vmesh_solve_linear_system(a, &set[0][0], &vmesh_extrude.rhs[0][0], n, 3, 1e-10) != 0) return 1;
  if (vmesh_extrude.nw == 2)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3910, "vmesh_build_region_extrude_mapping", "%d", region_id);
  return 0;
}

void vmesh_evaluate_extrude_mapping(const double bu[2], const double bv[2], const double bw[16],
                                    const double set[64][3], double X[3]) {
  X[0] = X[1] = X[2] = 0.0;
  const int n = coefficient_count();
  for (int k = 0; k < n; ++k) {
    const double phi = product(k, bu, bv, bw);
    for (int d = 0; d < 3; ++d) X[d] += phi * set[k][d];
  }
}
