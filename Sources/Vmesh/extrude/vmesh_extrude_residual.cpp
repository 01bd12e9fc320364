// The residual correction of the extruded nodes: the least-squares mappings miss the
// boundary nodes they were fitted to, so the misfit of every constraint node is diffused
// over the mesh edges into the generated nodes and added to them.
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_mesh.h"

namespace {

// Each pass sweeps the generated nodes once forward and once backward, so 18 passes make 36
// sweeps.
constexpr int kDiffusionPasses = 18;

// Node records point straight into slots through their master field, so slots gets its full size
// before the first node takes one and must not be resized while those pointers are in use.
struct residual_state {
  std::vector<double> slots;  // three doubles a slot
  std::vector<vmesh_node_rec*> visited;
  size_t visited_limit = 0;
  int used = 0;
  int capacity = 0;
};
residual_state residuals;

// The residual is found through the node itself; the smoothing treats a null here as a neighbour
// that was given no slot.
double* slot_of(const vmesh_node_rec* n) { return static_cast<double*>(n->master); }

// Slots are handed out in sequence: the third caller gets doubles 6 to 8. The capacity test comes
// first because the pointer is formed by plain indexing.
double* take_slot(vmesh_node_rec* n) {
  if (residuals.used >= residuals.capacity)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_extrude_residuals", nullptr);
  double* r = &residuals.slots[3 * static_cast<size_t>(residuals.used++)];
  n->master = r;
  return r;
}

// Pool positions start at 1, so a backward walk over 5 entries visits 5, 4, 3, 2, 1. Empty
// positions and records with id 0 are skipped.
template <class Fn>
void walk(vmesh_pool_rec* nodes, bool backward, Fn fn) {
  const int count = nodes->count;
  for (int i = 1; i <= count; ++i) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, backward ? count + 1 - i : i));
    if (n != nullptr && n->id != 0) fn(n);
  }
}

// Visited nodes were listed while their ids were positive, so one negation restores them. This
// must come before the reset, which drops the list.
void release() {
  for (vmesh_node_rec* n : residuals.visited) n->id = -n->id;
  residuals = residual_state{};
}

}  // namespace

void vmesh_compute_node_residual(vmesh_node_rec* node, const double bu[2], const double bv[2], const double bw[16],
                                 const double tu[2], const double tv[2], const double tw[16]) {
  double X[3], Y[3];
  vmesh_evaluate_extrude_mapping(bu, bv, bw, vmesh_extrude.base_set, X);
  vmesh_evaluate_extrude_mapping(tu, tv, tw, vmesh_extrude.top_set, Y);
  double* r = take_slot(node);
  // The residual is the actual position minus the mean of both mappings: a coordinate of 1.0
  // against 0.8 and 1.0 leaves 0.1.
  for (int d = 0; d < 3; ++d) r[d] = node->point[d] - 0.5 * (X[d] + Y[d]);
}

// The negative id is the visited flag. A node met again, or one with id 0, gives 0, so a caller
// can handle a shared node once.
int vmesh_mark_residual_node(vmesh_node_rec* node) {
  if (node->id <= 0) return 0;
  if (residuals.visited.size() >= residuals.visited_limit)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_extrude_residuals", nullptr);
  node->id = -node->id;
  residuals.visited.push_back(node);
  return 1;
}

// The slot still holds the zeros it was allocated with, so a generated node starts without a
// correction.
void vmesh_assign_residual_slot(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id != 0) take_slot(n);
}

// The node takes the plain mean of its neighbours and its own old value drops out. It is
// overwritten in place, so nodes later in the same sweep already see the new value. Neighbours
// outside the walked pool keep their residuals and act as fixed boundary values.
void vmesh_smooth_node_residual(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  double sum[3] = {0.0, 0.0, 0.0};
  int count = 0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* other = e->node[0] == n ? e->node[1] : e->node[0];
    const double* r = slot_of(other);
    if (r == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_smooth_node_residual", nullptr);
    for (int d = 0; d < 3; ++d) sum[d] += r[d];
    ++count;
  }
  // A node without edges keeps what its slot holds, which also avoids a division by zero.
  if (count == 0) return;
  double* r = slot_of(n);
  for (int d = 0; d < 3; ++d) r[d] = sum[d] / count;
}

void vmesh_apply_extrude_residual(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  const double* r = slot_of(n);
  for (int d = 0; d < 3; ++d) n->point[d] += r[d];
}

// Pairs the k-th live node of one pool with the k-th live node of the other. The two positions
// advance separately, so a record with id 0 in one pool does not shift the pairing.
void vmesh_compute_residual_base_interior(vmesh_pool_rec* base, vmesh_pool_rec* top, int count) {
  int b = 0, t = 0;
  for (int k = 0; k < count; ++k) {
    vmesh_node_rec* p = nullptr;
    vmesh_node_rec* q = nullptr;
    while (p == nullptr && b < base->count)
      if (auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(base, ++b)); n->id != 0) p = n;
    while (q == nullptr && t < top->count)
      if (auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(top, ++t)); n->id != 0) q = n;
    if (p == nullptr || q == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_residual_base_interior", nullptr);
    double bu[2], bv[2], bw[16], tu[2], tv[2], tw[16];
    vmesh_get_extrude_basis(p->param[0], p->param[1], 0.0, bu, bv, bw);
    vmesh_get_extrude_basis(q->param[0], q->param[1], 1.0, tu, tv, tw);
    vmesh_compute_node_residual(p, bu, bv, bw, tu, tv, tw);
    // For the node q the third parameters are swapped: p's mapping is now taken at 1.0 and q's at
    // 0.0.
    vmesh_get_extrude_basis(p->param[0], p->param[1], 1.0, bu, bv, bw);
    vmesh_get_extrude_basis(q->param[0], q->param[1], 0.0, tu, tv, tw);
    vmesh_compute_node_residual(q, bu, bv, bw, tu, tv, tw);
  }
}

void vmesh_correct_extrude_residuals(int made_nodes, int interior_nodes, void (*constraints)(void*), void* user) {
  const int L = vmesh_extrude.layers;
  const int count = made_nodes + vmesh_extrude.constraints;
  // The nodes must fill L + 1 equal levels. With 4 layers, 60 made nodes and 40 constraints there
  // are 20 a level; 8 interior nodes then leave room for 12 visited ones.
  if (count % (L + 1) != 0 || count / (L + 1) < interior_nodes)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_extrude_residuals", nullptr);
  try {
    residuals = residual_state{};
    residuals.slots.assign(3 * static_cast<size_t>(count), 0.0);
    residuals.visited_limit = static_cast<size_t>(count / (L + 1) - interior_nodes);
    residuals.visited.reserve(residuals.visited_limit);
  } catch (const std::bad_alloc&) {
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_compute_extrude_residuals", nullptr);
  }
  residuals.capacity = count;
  // A failure below ends the run; the visited ids get their sign back first.
  try {
    constraints(user);
    // The callback must fill exactly the constraint slots before the generated nodes take the
    // rest; a wrong total is caught here, before anything is diffused.
    if (residuals.used != vmesh_extrude.constraints)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_extrude_residuals", nullptr);
    walk(vmesh_extrude.nodes, false, vmesh_assign_residual_slot);
    if (residuals.used != count) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_compute_extrude_residuals", nullptr);
    for (int pass = 0; pass < kDiffusionPasses; ++pass) {
      walk(vmesh_extrude.nodes, false, vmesh_smooth_node_residual);
      walk(vmesh_extrude.nodes, true, vmesh_smooth_node_residual);
    }
    // Positions change only after the last sweep, and once, because applying adds the residual to
    // the point.
    walk(vmesh_extrude.nodes, false, vmesh_apply_extrude_residual);
  } catch (...) {
    release();
    throw;
  }
  release();
}
