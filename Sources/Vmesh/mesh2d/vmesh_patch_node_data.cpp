// Boundary set-up of a patch in its plane: position records from the plane axes, the
// empty front state of the boundary edges, the pull of a non-planar boundary onto the
// plane (with a temporary octree when it lies far off), and after meshing the recovery
// of the boundary nodes' true positions.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// Prepares the nodes and edges of a patch boundary for meshing in the plane, and afterwards puts
// curve and vertex nodes back on their geometry. The set-up resets one shared state, tests how far
// the boundary lies from the plane, and may build a temporary octree before it gives nodes their
// parameters. Curve callbacks take the edge increment and the mapped flag from that state, not
// from arguments. The flatness result outlives the set-up: recovery reads it to decide whether
// octants need a refresh, then clears it. Recovery therefore belongs to the patch set up last.
struct patch_state_rec {
  int mapped = 0;
  int increment = 1;
  int tmp_octree = 0;
  int off_plane = 0;  // set by the flatness test, consumed by the recovery
} state;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

vmesh_patch_rec* patch() { return static_cast<vmesh_patch_rec*>(vmesh_current.entity); }

template <class F>
void for_each_pointer(vmesh_pool_rec* listing, F f) {
  // A missing listing counts as empty. Pool positions run from 1 to count, not from 0.
  if (listing == nullptr) return;
  for (int i = 1; i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

template <class F>
void for_each_vertex(vmesh_list_rec* list, F f) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    // Vertices with a zero or negative id are skipped, so the callbacks see positive ids only.
    if (v->id > 0) f(v);
  }
}

template <class F>
void for_each_curve_vertex(vmesh_curve_rec* c, F f) {
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for_each_vertex(list, f);
}

// Off the plane: farther than half the node's required size.
void test_node(const vmesh_node_rec* n, const vmesh_patch_rec* p) {
  if (n == nullptr || n->id == 0) return;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = n->point[k] - vmesh_current.origin[k];
  // The comparison is strict: with size 2, a distance of 1.2 gives 0.6 and raises the flag, while
  // 1.0 gives exactly 0.5 and does not. The flag is never lowered here, so one far node decides
  // for the whole boundary.
  if (std::fabs(dot(d, p->normal)) / n->size > 0.5) state.off_plane = 1;
}

void build_tmp_octree(vmesh_patch_rec* p) {
  double box[6];
  vmesh_update_patch_extent(p, box, 1);
  vmesh_build_tmp_octree(box);
  // From here on, each node pulled onto the plane is also entered into the temporary octree. This
  // holds even when the patch has no size and the refinement below is skipped.
  state.tmp_octree = 1;
  if (p->size == 0.0f) return;
  std::vector<vmesh_curve_rec*> curves;
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) curves.push_back(static_cast<vmesh_curve_rec*>(l->item));
  vmesh_octree_patch_rec frame;
  frame.size = p->size, frame.factor = p->factor;
  for (int k = 0; k < 3; ++k) {
    frame.origin[k] = vmesh_current.origin[k];
    frame.A[k] = vmesh_current.axis[0][k];
    frame.B[k] = vmesh_current.axis[1][k];
  }
  // The frame borrows the vector's storage, so the vector must stay alive and unchanged until the
  // refinement returns.
  frame.curves = curves.data();
  frame.curve_count = static_cast<int32_t>(curves.size());
  vmesh_refine_octree_patch_part(&frame);
}

void recover_curve(vmesh_curve_rec* c) {
  if (c->collapsed == 1) return;
  for_each_curve_vertex(c, [](vmesh_vertex_rec* v) { vmesh_recover_position_patch_node(v->node); });
  for_each_pointer(vmesh_get_curve_node_listing(c),
                   [](void* n) { vmesh_recover_position_patch_node(static_cast<vmesh_node_rec*>(n)); });
}

}  // namespace

void vmesh_set_patch_node_parameters(vmesh_node_rec* node) {
  if (node == nullptr || node->id == 0) return;
  double* X = node->point;
  double d[3];
  for (int k = 0; k < 3; ++k) d[k] = X[k] - vmesh_current.origin[k];
  vmesh_position_rec* r = vmesh_new_position(node);
  // Both parameters are measured from the position before any pull onto the plane. They use the
  // scaled axes, whereas the tangents stored below are the unscaled ones.
  r->u = dot(d, vmesh_current.scaled[0]);
  r->v = dot(d, vmesh_current.scaled[1]);
  for (int k = 0; k < 3; ++k) {
    r->du[k] = vmesh_current.axis[0][k];
    r->dv[k] = vmesh_current.axis[1][k];
    r->n[k] = vmesh_current.normal[k];
  }
  r->flag = 0;
  const vmesh_patch_rec* p = patch();
  // Planar patches need no pull, and mapped ones keep their nodes in space, so both stop once the
  // record is filled.
  if (p->planar == 1 || state.mapped == 1) return;
  const double off = dot(d, vmesh_current.normal);
  // Removes only the component along the normal. With a unit normal, a node 0.3 above the plane
  // moves down by 0.3, and a second visit through another curve finds an offset of zero and leaves
  // it there.
  for (int k = 0; k < 3; ++k) X[k] -= off * vmesh_current.normal[k];
  if (state.tmp_octree == 0) return;
  // The size the run's octree gave the node goes into the temporary one first.
  vmesh_list_rec item{node, nullptr};
  vmesh_update_node_octree_size(&item);
  vmesh_update_node_octant(node);
}

void vmesh_set_patch_vertex_parameters(vmesh_vertex_rec* v) {
  if (v != nullptr && v->id > 0 && v->is_virtual != 1) vmesh_set_patch_node_parameters(v->node);
}

void vmesh_init_patch_edge(vmesh_edge_rec* e) { vmesh_init_front_edge(e, state.increment, state.mapped); }

void vmesh_setup_patch_curve_data(vmesh_curve_rec* c) {
  if (c->collapsed == 1) {
    // A collapsed curve gets cleared side marks and nothing else: its nodes receive no records
    // here and its edges no front state.
    c->side_mark_a = c->side_mark_b = 0;
    return;
  }
  for_each_curve_vertex(c, [](vmesh_vertex_rec* v) { vmesh_set_patch_vertex_parameters(v); });
  for_each_pointer(vmesh_get_curve_node_listing(c),
                   [](void* n) { vmesh_set_patch_node_parameters(static_cast<vmesh_node_rec*>(n)); });
  for_each_pointer(vmesh_get_curve_edge_listing(c), [](void* e) { vmesh_init_patch_edge(static_cast<vmesh_edge_rec*>(e)); });
}

void vmesh_setup_patch_node_data() {
  vmesh_patch_rec* p = patch();
  // Drops whatever an earlier patch left behind. It must come before the flatness test, which
  // writes its result into the same state.
  state = patch_state_rec{};
  state.mapped = p->mapped == 1 ? 1 : 0;
  // The test has to see the nodes where they really are. Once the loops below have pulled them
  // onto the plane, the distances would be gone.
  if (p->planar != 1 && state.mapped != 1 && vmesh_check_patch_boundary_flatness(p) == 1) build_tmp_octree(p);
  for_each_vertex(p->vertices, [](vmesh_vertex_rec* v) { vmesh_set_patch_vertex_parameters(v); });
  state.increment = 1;
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) vmesh_setup_patch_curve_data(static_cast<vmesh_curve_rec*>(l->item));
  // The curve routine reads the increment from the shared state, so it is changed between the
  // loops: 1 for the boundary curves, 2 for the fixed curves.
  state.increment = 2;
  for (vmesh_list_rec* l = p->fixed_curves; l != nullptr; l = l->next)
    vmesh_setup_patch_curve_data(static_cast<vmesh_curve_rec*>(l->item));
  for (vmesh_list_rec* l = p->fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual == 1 || v->node == nullptr) continue;
    vmesh_set_patch_node_parameters(v->node);
    // Runs after the curve loops, so a count still at zero here means that setting up the edges
    // left this vertex without front edges.
    if (v->node->front_count == 0 && state.mapped != 1) v->node->front_count = VMESH_ISOLATED_NODE;
  }
}

// Returns 1 when some node is off the plane and 0 when none is. The result also stays in the
// shared state for the recovery, and the search stops after the first group that raises it.
int vmesh_check_patch_boundary_flatness(vmesh_patch_rec* p) {
  state.off_plane = 0;
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices}) {
    for_each_vertex(list, [p](vmesh_vertex_rec* v) { test_node(v->node, p); });
    if (state.off_plane == 1) return 1;
  }
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* c = static_cast<vmesh_curve_rec*>(l->item);
      if (c->collapsed == 1) continue;
      for_each_curve_vertex(c, [p](vmesh_vertex_rec* v) { test_node(v->node, p); });
      if (state.off_plane == 1) return 1;
      for_each_pointer(vmesh_get_curve_node_listing(c), [p](void* n) { test_node(static_cast<vmesh_node_rec*>(n), p); });
      if (state.off_plane == 1) return 1;
    }
  return 0;
}

// Recomputes the point from the entity the node belongs to: curve nodes from their stored curve
// parameter, vertex nodes from the control point. Any other type is an error, so interior patch
// nodes must not be passed in.
void vmesh_recover_position_patch_node(vmesh_node_rec* n) {
  if (n == nullptr || n->id == 0) return;
  if (n->type == VMESH_CURVE) {
    vmesh_get_curve_point(static_cast<vmesh_curve_rec*>(n->entity), n->param[0], n->point);
  } else if (n->type == VMESH_VERTEX) {
    const vmesh_ctrl_point_rec* c = static_cast<vmesh_vertex_rec*>(n->entity)->ctrl_point;
    n->point[0] = c->x, n->point[1] = c->y, n->point[2] = c->z;
  } else {
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_recover_position_patch_node", nullptr);
  }
  if (state.off_plane == 1) vmesh_update_node_octant(n);
}

void vmesh_recover_position_patch() {
  vmesh_patch_rec* p = patch();
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices})
    for_each_vertex(list, [](vmesh_vertex_rec* v) { vmesh_recover_position_patch_node(v->node); });
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) recover_curve(static_cast<vmesh_curve_rec*>(l->item));
  // Interior nodes keep their coordinates and only have their octants updated. The flag may be
  // cleared only after this loop, since the boundary recovery above reads it too.
  if (state.off_plane == 1)
    for_each_pointer(p->node_listing, [](void* n) {
      auto* node = static_cast<vmesh_node_rec*>(n);
      if (node->id != 0) vmesh_update_node_octant(node);
    });
  state.off_plane = 0;
}
