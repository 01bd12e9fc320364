// The bilinear mirror mapping from a source's parameter square to its image's, fitted by
// least squares to corresponding boundary nodes, and the uv correction that makes the
// source's interior nodes follow the exact boundary match.
#include <cmath>

#include "Vmesh/vmesh_linear_system.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/zelto_interface.h"

// Holds the sums and solution of the fit together with the switches for the node copy. As there is
// just one, an image must be finished before the next is begun.
vmesh_mirror_system_rec vmesh_mirror_system;

namespace {

// The four products B_a(u) B_b(v) in the order (0,0), (0,1), (1,0), (1,1).
void basis(double u, double v, double phi[4]) {
  double bu[2], bv[2];
  vmesh_get_bernstein_basis(2, u, bu);
  vmesh_get_bernstein_basis(2, v, bv);
  // The four weights add up to 1. At u = 0.25, v = 0.5 the factors are (0.75, 0.25) and (0.5,
  // 0.5), which gives 0.375, 0.375, 0.125, 0.125.
  phi[0] = bu[0] * bv[0], phi[1] = bu[0] * bv[1], phi[2] = bu[1] * bv[0], phi[3] = bu[1] * bv[1];
}

int kind_offset() { return vmesh_current.type == VMESH_PATCH ? 1 : vmesh_current.type == VMESH_SHELL ? 2 : 0; }

// Holds only between the setting up of the corrections and the node copy: in that span an interior
// source node's master points to two doubles, later to its image node.
double* correction(vmesh_node_rec* n) { return static_cast<double*>(n->master); }

}  // namespace

void vmesh_clear_mirror_system() {
  // The driver sets this flag before the fit begins, so it has to outlast the reset.
  const int simple = vmesh_mirror_system.simple;
  vmesh_mirror_system = vmesh_mirror_system_rec{};
  vmesh_mirror_system.simple = simple;
}

void vmesh_assemble_least_square_system_mirror_node(vmesh_node_rec* image, vmesh_node_rec* source) {
  const double mu = image->position->u, mv = image->position->v;
  // The exact image parameters are parked in the first two places of the source node's normal,
  // where the correction step reads them back for boundary neighbours.
  source->position->n[0] = mu, source->position->n[1] = mv;
  double phi[4];
  basis(source->position->u, source->position->v, phi);
  vmesh_mirror_system_rec& s = vmesh_mirror_system;
  for (int i = 0; i < 4; ++i) {
    // Adds the node's share to the normal equations. The matrix is symmetric, so only the lower
    // triangle is summed and the rest is filled in before solving.
    for (int j = 0; j <= i; ++j) s.matrix[4 * i + j] += phi[i] * phi[j];
    s.rhs[i][0] += phi[i] * mu, s.rhs[i][1] += phi[i] * mv;
  }
}

void vmesh_complete_least_square_system_mirror() {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) vmesh_mirror_system.matrix[4 * i + j] = vmesh_mirror_system.matrix[4 * j + i];
}

void vmesh_solve_mirror_system() {
  vmesh_complete_least_square_system_mirror();
  double a[16], b[8];
  for (int i = 0; i < 16; ++i) a[i] = vmesh_mirror_system.matrix[i];
  for (int i = 0; i < 4; ++i) b[2 * i] = vmesh_mirror_system.rhs[i][0], b[2 * i + 1] = vmesh_mirror_system.rhs[i][1];
  // A result of 0 means that no mapping was found. Fewer than four distinct boundary points, for
  // example, can't fix the four control points.
  if (vmesh_solve_linear_system(a, &vmesh_mirror_system.control[0][0], b, 4, 2, 1e-10) == 0) {
    static const char* const kRoutine[3] = {"vmesh_build_surface_mirror_mapping", "vmesh_build_patch_mirror_mapping",
                                            "vmesh_build_shell_mirror_mapping"};
    VMESH_ERROR(VMESH_MANIP_ERROR, 3907 + kind_offset(), kRoutine[kind_offset()], "%d", vmesh_current.id);
  }
}

void vmesh_evaluate_mirror_mapping(double u, double v, double* mu, double* mv) {
  double phi[4];
  basis(u, v, phi);
  *mu = *mv = 0.0;
  for (int k = 0; k < 4; ++k) {
    *mu += phi[k] * vmesh_mirror_system.control[k][0];
    *mv += phi[k] * vmesh_mirror_system.control[k][1];
  }
}

void vmesh_init_mirror_uv_correction(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  // The doubles come from the shared uv pool; the node only points to them.
  auto* d = static_cast<double*>(vmesh_get_pool_item(vmesh_mesh.uv_pool));
  d[0] = d[1] = 0.0;
  n->master = d;
}

void vmesh_correct_mirror_uv(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  double sum[2] = {0.0, 0.0};
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    vmesh_node_rec* m = e->node[0] == n ? e->node[1] : e->node[0];
    // A neighbour of the current type is an interior one and lends its present correction. A
    // boundary neighbour gives its fixed error, exact minus mapped: exact (0.30, 0.50) against
    // mapped (0.28, 0.50) contributes (0.02, 0).
    if (m->type == vmesh_current.type) {
      sum[0] += correction(m)[0], sum[1] += correction(m)[1];
    } else {
      double mu, mv;
      vmesh_evaluate_mirror_mapping(m->position->u, m->position->v, &mu, &mv);
      sum[0] += m->position->n[0] - mu, sum[1] += m->position->n[1] - mv;
    }
    ++count;
  }
  double* d = correction(n);
  // The mean is stored at once, so nodes later in the same sweep already use it. A node without
  // edges keeps the correction it had.
  if (count > 0) d[0] = sum[0] / count, d[1] = sum[1] / count;
  // One node outside the unit square settles the question for the sweep, so the others needn't be
  // tested.
  if (vmesh_mirror_system.out_of_range == 0) {
    double mu, mv;
    vmesh_evaluate_mirror_mapping(n->param[0], n->param[1], &mu, &mv);
    mu += d[0], mv += d[1];
    if (mu < 0.0 || mu > 1.0 || mv < 0.0 || mv > 1.0) vmesh_mirror_system.out_of_range = 1;
  }
}

namespace {

void sweep(vmesh_pool_rec* nodes, bool backward) {
  const int count = nodes != nullptr ? nodes->count : 0;
  for (int k = 1; k <= count; ++k)
    vmesh_correct_mirror_uv(vmesh_get_pool_pointer_at(nodes, backward ? count + 1 - k : k));
}

}  // namespace

void vmesh_smooth_mirror_uv_corrections(vmesh_pool_rec* source_nodes, int mapped) {
  const int count = source_nodes != nullptr ? source_nodes->count : 0;
  // The corrections must exist for the whole listing before the first sweep, since a node reads
  // those of neighbours that come later.
  for (int k = 1; k <= count; ++k) vmesh_init_mirror_uv_correction(vmesh_get_pool_pointer_at(source_nodes, k));
  bool inside = false;
  for (int cycle = 0; cycle < 100 && !inside; ++cycle) {
    // Reset for each cycle, so that the verdict concerns the latest sweep only. The loop ends with
    // the first sweep that leaves the nodes inside, or after 100.
    vmesh_mirror_system.out_of_range = 0;
    sweep(source_nodes, false);
    inside = vmesh_mirror_system.out_of_range == 0;
  }
  if (!inside) {
    static const char* const kRoutine[3] = {"vmesh_build_surface_mirror_mapping", "vmesh_build_patch_mirror_mapping",
                                            "vmesh_build_shell_mirror_mapping"};
    VMESH_ERROR(VMESH_MANIP_ERROR, 3986 + kind_offset(), kRoutine[kind_offset()], "%d", vmesh_current.id);
  }
  // Four further sweeps even out the result; when mapped is set the second and fourth run
  // backwards. Their range flag isn't looked at here, but the node copy tests the final parameters
  // itself.
  for (int k = 0; k < 4; ++k) sweep(source_nodes, mapped != 0 && k % 2 == 1);
}
