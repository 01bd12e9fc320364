// Nodal smoothing of surface, shell and patch meshes: passes over the interior nodes that
// move each node towards the (weighted) mean of its neighbours; surface and shell nodes
// walk on their surface, patch nodes move in space and take (u, v) from the patch frame.
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_smooth_private.h"

// Three entry points at the end store the entity in the shared vmesh_smooth state, pack its facts
// and hand them to one driver with that entity's node operations. The driver picks an operation
// from the smoothing type, attraction and quad request, then sweeps it over the node listing. Node
// operations read pass, commit, planar and the weight switches from that shared state, so the
// driver must set these before a sweep. The pass counter runs down to 0: earlier passes mostly
// move coordinates, while pass 0 also settles parameters and octree places. The hooks in
// vmesh_smooth_steps are optional and are tested for null before use.
vmesh_smooth_steps_rec vmesh_smooth_steps;

namespace {

using namespace vmesh_smooth_detail;

// What a node operation does: the owner kind its connectivity weight asks of a
// neighbour, whether it uses the mixed-mesh edge weights and the weights of the options.
struct node_variant {
  int kind;
  bool quad;
  // When false, attraction, size and connectivity weights are all skipped, whatever the shared
  // switches say.
  bool weight;
};

// The neighbour weight of the edge e to the neighbour j of node p (own size s0).
double neighbour_weight(const node_variant& v, const vmesh_edge_rec* e, const vmesh_node_rec* p,
                        const vmesh_node_rec* j, double s0) {
  const vmesh_smooth_state_rec& s = vmesh_smooth;
  double w = v.quad ? vmesh_get_smooth_edge_weight(e) : 1.0;
  if (!v.weight) return w;
  const double sj = j->size;
  // A size of zero or below marks an attracted neighbour, with its strength stored negated.
  // Strength 16 counts as 16 in the earlier passes; in pass 0 it is damped to 4 for a vertex or
  // curve node and to 2 for others.
  if (s.attract == 1 && sj <= 0.0) {
    const double a = -sj;
    if (s.pass > 0)
      w *= a;
    else
      w *= (j->type == VMESH_VERTEX || j->type == VMESH_CURVE) ? std::sqrt(a) : std::sqrt(std::sqrt(a));
  }
  // Edge length over the mean of the two sizes: length 3 between sizes 1 and 2 gives 2, so edges
  // that are too long pull harder. Both sizes must be positive, which also keeps the divisor above
  // zero.
  if (s.size_weight != 0 && sj > 0.0 && s0 > 0.0) w *= 2.0 * std::sqrt(dist2(p->point, j->point)) / (s0 + sj);
  if (s.connect_weight != 0 && j->type == v.kind)
    w *= v.quad ? vmesh_get_smooth_quad_connectivity(j) : 0.25 * j->num_edges - 0.5;
  return w;
}

// The weighted sum of the neighbours: sum of weights, of weighted points, and the count.
struct neighbour_sum {
  double W = 0.0;
  double X[3] = {};
  int k = 0;
};

// Node operations write the new point straight back, so neighbours already visited in this pass
// are read at their new place. The result therefore depends on the direction of the sweep.
neighbour_sum sum_neighbours(const node_variant& v, const vmesh_node_rec* p, double s0) {
  neighbour_sum out;
  for (const vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* j = far_node(e, p);
    const double w = neighbour_weight(v, e, p, j, s0);
    out.W += w;
    for (int c = 0; c < 3; ++c) out.X[c] += w * j->point[c];
    ++out.k;
  }
  return out;
}

// With commit off, the record is rolled back to the stored parameters, so the mirror passes move
// the point but leave (u, v) as they were.
void commit_surface_parameters(vmesh_node_rec* p, vmesh_position_rec* r) {
  if (vmesh_smooth.commit == 1) {
    p->param[0] = r->u;
    p->param[1] = r->v;
  } else {
    r->u = p->param[0];
    r->v = p->param[1];
  }
}

// A record at the node's parameters with the tangents there and the plane's normal (the
// hidden-curve passes, where the node's own record may be stale).
vmesh_position_rec scratch_record(const vmesh_surface_rec* S, const vmesh_node_rec* p, const char* routine) {
  vmesh_position_rec r{};
  r.u = p->param[0];
  r.v = p->param[1];
  const double lu = vmesh_get_surface_u_tangent(S, r.u, r.v, r.du);
  const double lv = vmesh_get_surface_v_tangent(S, r.u, r.v, r.dv);
  // A zero tangent length leaves no usable direction for the projection, so the surface and the
  // point are marked and an error is raised.
  if (lu == 0.0 || lv == 0.0) {
    vmesh_add_error_surface(const_cast<vmesh_surface_rec*>(S));
    double X[3];
    vmesh_get_surface_point(S, r.u, r.v, X);
    vmesh_mark_error_point(X, 0.0);
    VMESH_ERROR(VMESH_MANIP_ERROR, 3643, routine, "%ld %f %f", static_cast<long>(S->id),
                vmesh_interpolate_value(r.u, S->u_start, S->u_end), vmesh_interpolate_value(r.v, S->v_start, S->v_end));
  }
  const double* n = vmesh_get_mesh_entity(S)->planar != 0 ? vmesh_get_mesh_entity(S)->normal : S->plane_normal;
  for (int c = 0; c < 3; ++c) r.n[c] = n[c];
  return r;
}

// Computes the weighted mean, then either stores it directly (planar, before pass 0) or projects
// it to the surface, starting from the node's current (u, v). Empty slots and nodes with id 0 are
// skipped.
void smooth_surface_family_node(void* slot, const node_variant& v, const char* routine) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return;
  if (s.hidden_mode != 0 && s.planar == 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
  const double s0 = p->size;
  const neighbour_sum n = sum_neighbours(v, p, s0);
  double w0 = 0.0;
  // On a curved surface the node counts as one more neighbour, which damps the move: with four
  // neighbours of weight 1 it keeps a fifth of its old place. Weighted variants give it the mean
  // neighbour weight instead, so it stays in scale with them.
  if (s.planar == 0) w0 = v.weight ? (n.k > 0 ? n.W / n.k : 0.0) : 1.0;
  const double total = n.W + w0;
  // Written as a negation so that a NaN total also leaves the node where it is.
  if (!(total > 0.0)) return;
  double M[3];
  for (int c = 0; c < 3; ++c) M[c] = (n.X[c] + w0 * p->point[c]) / total;
  const vmesh_surface_rec* S = s.surface;
  vmesh_position_rec scratch{};
  vmesh_position_rec* r = p->position;
  // In a plane the mean already lies on the surface, so the costlier projection waits until pass
  // 0, when (u, v) are needed.
  if (s.planar == 1 && s.pass != 0) {
    for (int c = 0; c < 3; ++c) p->point[c] = M[c];
  } else {
    if (s.hidden_mode != 0) {
      scratch = scratch_record(S, p, routine);
      r = &scratch;
    }
    // Earlier planar passes moved the point without touching (u, v). It is put back to the place
    // of its parameters so that the projection starts from a matching point and parameter pair.
    if (s.planar == 1) vmesh_get_surface_point(S, r->u, r->v, p->point);
    double uv[2] = {r->u, r->v};
    vmesh_project_point_surface(S, uv, r->n, r->du, r->dv, p->point, M, vmesh_model.eps, 1e-6, 0);
    r->u = uv[0];
    r->v = uv[1];
  }
  // Final work.
  if (v.weight && !(s0 > 0.0)) {
    if (s.hidden_mode != 0 && s.pass == 0) {
      p->param[0] = r->u;
      p->param[1] = r->v;
    }
    return;
  }
  if (s.pass == 0) {
    vmesh_update_node_octant(p);
    if (r == &scratch) {
      // The hidden-curve record is the node's parameters: they are committed as they stand.
      if (s.commit == 1) p->param[0] = r->u, p->param[1] = r->v;
      if (p->position != nullptr && s.commit == 1) p->position->u = r->u, p->position->v = r->v;
    } else if (r != nullptr) {
      commit_surface_parameters(p, r);
    }
  } else if (v.weight && s.size_weight != 0) {
    // The size weight of the next pass divides by node sizes, so they have to follow the moved
    // coordinates.
    refresh_size(p, 1);
  }
}

void set_patch_parameters(vmesh_node_rec* p) {
  const vmesh_smooth_state_rec& s = vmesh_smooth;
  double d[3];
  for (int c = 0; c < 3; ++c) d[c] = p->point[c] - s.origin[c];
  // Off-plane points lose their normal part before (u, v) are measured. This relies on the patch
  // normal having unit length.
  if (s.planar == 0) {
    const double* n = s.patch->normal;
    const double dn = dot(d, n);
    for (int c = 0; c < 3; ++c) d[c] -= dn * n[c];
  }
  p->param[0] = dot(d, s.axis_u);
  p->param[1] = dot(d, s.axis_v);
  // The surface-point record that the quad front gave the node follows: the attraction
  // reset, the mirror mapping and the shape checks read (u, v) from it.
  if (p->position != nullptr) p->position->u = p->param[0], p->position->v = p->param[1];
}

// Unlike the surface version, the node itself has no share in the mean and nothing is projected: a
// node with no positive weight sum stays put.
void smooth_patch_family_node(void* slot, const node_variant& v) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return;
  const double s0 = p->size;
  const neighbour_sum n = sum_neighbours(v, p, s0);
  if (!(n.W > 0.0)) return;
  double M[3];
  for (int c = 0; c < 3; ++c) M[c] = n.X[c] / n.W;
  if (s.planar == 0) {
    const double* nn = s.patch->normal;
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = M[c] - p->point[c];
    const double g = dot(d, nn);
    // Sums squared normal moves relative to node size, so the driver's stop test does not depend
    // on model scale. A move of 0.2 at size 2 adds 0.01.
    if (s0 > 0.0) s.normal_move += (g / s0) * (g / s0);
    // The normal part of the move is stretched by half: a mean lying 0.2 off along the normal
    // moves the node 0.3.
    for (int c = 0; c < 3; ++c) M[c] += 0.5 * g * nn[c];
  }
  for (int c = 0; c < 3; ++c) p->point[c] = M[c];
  if (s.pass == 0) {
    if (v.weight && !(s0 > 0.0)) {
      // An attracted node keeps its place in the octree but its parameters follow its
      // coordinates, so that the patch's (u, v) never disagree with the mesh.
      if (s.commit == 1 || s.hidden_mode != 0) set_patch_parameters(p);
      return;
    }
    // The octree is left alone while a temporary one is in force.
    if (vmesh_octree.tmp_in_force == 0) vmesh_update_node_octant(p);
    if (s.commit == 1) set_patch_parameters(p);
  } else if (v.weight && s0 > 0.0 && s.size_weight != 0) {
    refresh_size(p, s.planar);
  }
}

// Values are in the order kind, quad, weight. The kind matters only in weighted variants, where it
// selects the neighbours that get the connectivity weight.
constexpr node_variant kSurface{VMESH_SURFACE, false, false};
constexpr node_variant kSurfaceWeight{VMESH_SURFACE, false, true};
constexpr node_variant kSurfaceQuad{VMESH_SURFACE, true, false};
constexpr node_variant kSurfaceQuadWeight{VMESH_SURFACE, true, true};
constexpr node_variant kShell{VMESH_SHELL, false, false};
constexpr node_variant kShellWeight{VMESH_SHELL, false, true};
constexpr node_variant kShellQuad{VMESH_SHELL, true, false};
constexpr node_variant kShellQuadWeight{VMESH_SHELL, true, true};
constexpr node_variant kPatch{VMESH_PATCH, false, false};
constexpr node_variant kPatchWeight{VMESH_PATCH, false, true};
constexpr node_variant kPatchQuad{VMESH_PATCH, true, false};
constexpr node_variant kPatchQuadWeight{VMESH_PATCH, true, true};

}  // namespace

// These wrappers give the listing sweeps a plain function of one slot; the name passed along is
// used in error reports.
void vmesh_smooth_surface_node(void* slot) { smooth_surface_family_node(slot, kSurface, "vmesh_smooth_surface_node"); }
void vmesh_smooth_surface_node_weight(void* slot) {
  smooth_surface_family_node(slot, kSurfaceWeight, "vmesh_smooth_surface_node_weight");
}
void vmesh_smooth_surface_quad_node(void* slot) {
  smooth_surface_family_node(slot, kSurfaceQuad, "vmesh_smooth_surface_quad_node");
}
void vmesh_smooth_surface_quad_node_weight(void* slot) {
  smooth_surface_family_node(slot, kSurfaceQuadWeight, "vmesh_smooth_surface_quad_node_weight");
}
void vmesh_smooth_shell_node(void* slot) { smooth_surface_family_node(slot, kShell, "vmesh_smooth_shell_node"); }
void vmesh_smooth_shell_node_weight(void* slot) {
  smooth_surface_family_node(slot, kShellWeight, "vmesh_smooth_shell_node_weight");
}
void vmesh_smooth_shell_quad_node(void* slot) {
  smooth_surface_family_node(slot, kShellQuad, "vmesh_smooth_shell_quad_node");
}
void vmesh_smooth_shell_quad_node_weight(void* slot) {
  smooth_surface_family_node(slot, kShellQuadWeight, "vmesh_smooth_shell_quad_node_weight");
}
void vmesh_smooth_patch_node(void* slot) { smooth_patch_family_node(slot, kPatch); }
void vmesh_smooth_patch_node_weight(void* slot) { smooth_patch_family_node(slot, kPatchWeight); }
void vmesh_smooth_patch_quad_node(void* slot) { smooth_patch_family_node(slot, kPatchQuad); }
void vmesh_smooth_patch_quad_node_weight(void* slot) { smooth_patch_family_node(slot, kPatchQuadWeight); }

// Takes the patch frame from the first three background control points. Without a control net it
// returns early and the previous frame stays in the state.
void vmesh_set_smooth_patch_frame(vmesh_patch_rec* patch) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  const vmesh_surface_rec* bg = patch->bg_surface;
  if (bg == nullptr || bg->ctrl_net == nullptr) return;
  const vmesh_ctrl_point_rec* c0 = bg->ctrl_net[0];
  const vmesh_ctrl_point_rec* c1 = bg->ctrl_net[1];
  const vmesh_ctrl_point_rec* c2 = bg->ctrl_net[2];
  s.origin[0] = c0->x, s.origin[1] = c0->y, s.origin[2] = c0->z;
  const double u[3] = {c1->x - c0->x, c1->y - c0->y, c1->z - c0->z};
  const double v[3] = {c2->x - c0->x, c2->y - c0->y, c2->z - c0->z};
  const double lu = dot(u, u), lv = dot(v, v);
  for (int c = 0; c < 3; ++c) {
    // Dividing by the squared length makes a dot product give the fraction along the edge: for an
    // edge of length 4, a point 3 along it gives 3 * 4 / 16 = 0.75. A zero-length edge gives a
    // zero axis, so that parameter becomes 0 instead of dividing by zero.
    s.axis_u[c] = lu > 0.0 ? u[c] / lu : 0.0;
    s.axis_v[c] = lv > 0.0 ? v[c] / lv : 0.0;
  }
}

namespace {

using node_operation = void (*)(void*);

// The node operations of one family: plain, weighted, mixed-mesh, mixed-mesh weighted.
struct family_operations {
  node_operation plain, weight, quad, quad_weight;
};

constexpr family_operations kSurfaceOps{vmesh_smooth_surface_node, vmesh_smooth_surface_node_weight,
                                        vmesh_smooth_surface_quad_node, vmesh_smooth_surface_quad_node_weight};
constexpr family_operations kShellOps{vmesh_smooth_shell_node, vmesh_smooth_shell_node_weight,
                                      vmesh_smooth_shell_quad_node, vmesh_smooth_shell_quad_node_weight};
constexpr family_operations kPatchOps{vmesh_smooth_patch_node, vmesh_smooth_patch_node_weight,
                                      vmesh_smooth_patch_quad_node, vmesh_smooth_patch_quad_node_weight};

// The facts of the entity that the driver reads.
struct entity_facts {
  int kind;
  void* entity;
  int planar;
  bool mirrored;      // has a mirror source
  int mirror_smooth;  // SMOOTH after MIRROR
  bool quad;          // quadrilaterals requested
  bool triangles;     // at least one live triangle
  // The pointer is taken once, but its count is read afresh for each pass, so nodes added to this
  // pool between passes are swept too.
  vmesh_pool_rec* nodes;
};

// Relies on the entity types sharing these field names; the planar flag and the mirror source are
// passed in because their source differs by type.
template <class E>
entity_facts facts_of(int kind, E* e, int planar, const void* mirror_source) {
  return {kind,
          e,
          planar,
          mirror_source != nullptr,
          e->mirror_smooth,
          e->quad == 1,
          any_live_face(e),
          e->node_listing};
}

bool has_nodes(const entity_facts& f) { return f.nodes != nullptr && f.nodes->count > 0; }

// Slots are numbered from 1, so a backward pass starts at the count. Changing direction keeps the
// in-place updates from favouring one end of the listing.
void run_pass(const entity_facts& f, node_operation op, bool forward) {
  if (forward)
    vmesh_step_listing_forward(f.nodes, 1, f.nodes->count, op);
  else
    vmesh_step_listing_backward(f.nodes, f.nodes->count, f.nodes->count, op);
}

// Mirror copies are left out here and in repair.
void improve(const entity_facts& f) {
  if (f.quad && vmesh_smooth.mirror_copy == 0 && vmesh_smooth_steps.improve != nullptr)
    vmesh_smooth_steps.improve(f.kind, f.entity);
}

void repair(const entity_facts& f) {
  if (f.quad && vmesh_smooth.mirror_copy == 0 && vmesh_smooth_steps.repair != nullptr)
    vmesh_smooth_steps.repair(f.kind, f.entity);
}

// A series of alternating passes, starting forward, the counter counting down to 0.
void alternating_passes(const entity_facts& f, node_operation op, int passes, bool repair_after) {
  for (int k = 0; k < passes; ++k) {
    vmesh_smooth.pass = passes - 1 - k;
    if (has_nodes(f)) run_pass(f, op, k % 2 == 0);
    if (repair_after) repair(f);
  }
}

void set_weights(int type) {
  // Bit 1 of the type selects size weights and bit 2 connectivity weights, so type 3 turns on
  // both.
  vmesh_smooth.size_weight = (type & 1) != 0 ? 1 : 0;
  vmesh_smooth.connect_weight = (type & 2) != 0 ? 1 : 0;
}

// The choice of driver step 4: the main operation and the type kept for the extra passes.
struct operation_choice {
  node_operation main;
  int kept_type;  // -1: none
};

// Besides choosing, this sets the weight switches and may zero the smoothing type option. Without
// quads the type acts in the main passes; with quads those passes ignore it and it is kept for the
// extra passes.
operation_choice choose_operation(const entity_facts& f, const family_operations& ops) {
  vmesh_options_rec& o = vmesh_settings.o;
  const int T = o.smoothing_type, A = vmesh_smooth.attract;
  set_weights(0);
  if (T == 0 && A == 0) return {f.quad && f.triangles ? ops.quad : ops.plain, -1};
  if (!f.quad) {
    set_weights(T);
    return {ops.weight, -1};
  }
  if (A == 0) {
    set_weights(T);
    return {ops.quad, T};
  }
  // With attraction on quads, the main passes use the weighted operation for attraction alone. The
  // type is cleared meanwhile, and the extra passes put it back if it was not zero.
  o.smoothing_type = 0;
  return {ops.quad_weight, T != 0 ? T : -1};
}

// Runs on an entity that is to be smoothed after mirroring but is not itself a mirror copy. Commit
// must return to 1 afterwards, as extra passes may follow.
void mirror_passes(const entity_facts& f, node_operation op) {
  if (f.mirror_smooth != 1 || f.mirrored || !has_nodes(f)) return;
  vmesh_smooth.commit = 0;
  alternating_passes(f, op, 24, false);
  vmesh_smooth.commit = 1;
}

void attraction_reset(const entity_facts& f) {
  if (vmesh_smooth.attract != 1) return;
  if (vmesh_smooth_steps.attraction_reset != nullptr) vmesh_smooth_steps.attraction_reset(f.kind, f.entity);
  // Cleared after the hook, so that later passes ignore the attraction strengths.
  vmesh_smooth.attract = 0;
}

// Driver steps 6.1 to 6.5 for the main passes; a non-planar patch goes on while its
// normal movement is above 1e-5, up to the cap.
void main_passes(const entity_facts& f, node_operation op, int start) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  const bool nonplanar_patch = f.kind == VMESH_PATCH && f.planar == 0;
  int counter = start;
  bool forward = true;
  while (counter > 0) {
    // Setting the counter back to 2 inserts one more pass before the final one, so pass 0 still
    // runs once and last. The + 2 leaves room under the cap for both. The limit 1e-5 is a mean
    // square, a normal move of about 0.3 percent of node size.
    if (nonplanar_patch && counter == 1 && s.normal_move > 1e-5 && s.counted_passes + 2 <= VMESH_NONPLANAR_PASSES)
      counter = 2;
    --counter;
    s.pass = counter;
    improve(f);
    if (has_nodes(f)) {
      if (nonplanar_patch) {
        ++s.counted_passes;
        // Reset before each sweep so that the stop test sees only the latest pass; the division
        // below turns the sum into a mean over the listing, which is known not to be empty.
        s.normal_move = 0.0;
        run_pass(f, op, true);
        s.normal_move /= f.nodes->count;
      } else {
        run_pass(f, op, forward);
      }
    }
    forward = !forward;
    repair(f);
  }
}

void smooth_entity(const entity_facts& f, const family_operations& ops) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.mirror_copy = 0;
  s.planar = f.planar;
  s.commit = 1;
  s.attract = 0;
  if (vmesh_smooth_steps.attraction_setup != nullptr && vmesh_smooth_steps.attraction_setup(f.kind, f.entity, 1) == 1)
    s.attract = 1;
  const bool patch = f.kind == VMESH_PATCH;
  auto* P = patch ? static_cast<vmesh_patch_rec*>(f.entity) : nullptr;
  if (patch && f.planar == 0 && !f.mirrored) {
    if (vmesh_octree.tmp_in_force != 0) vmesh_restore_octree();
    vmesh_set_current_patch(P);
    vmesh_recover_position_patch();
  }
  int passes = 6;
  // A mirror copy without smoothing gets no passes at all. With smoothing it gets 24, as many as
  // mirror_passes gives its source, except that a non-planar patch starts from 6 and extends its
  // count by normal movement.
  if (f.mirrored) {
    if (f.mirror_smooth != 1) {
      passes = 0;
    } else {
      s.mirror_copy = 1;
      if (!patch || f.planar == 1) passes = 24;
    }
  }
  // Read before choose_operation, which may zero the option.
  const int T = vmesh_settings.o.smoothing_type;
  const operation_choice choice = choose_operation(f, ops);
  if (patch && (T & 1) != 0 && f.planar == 0) {
    // Must come after choose_operation, which has just set this switch from the type.
    s.size_weight = 0;
    VMESH_WARNING(8259, "%ld", static_cast<long>(P->id));
    ++vmesh_run.warning_count;
  }
  // Pass 0 turns coordinates into (u, v) with this frame, so it has to be ready before the first
  // sweep.
  if (patch && (has_nodes(f) || f.quad)) vmesh_set_smooth_patch_frame(P);
  s.normal_move = 0.0;
  s.counted_passes = 0;
  main_passes(f, choice.main, passes);
  const bool extra = f.quad && choice.kept_type >= 0;
  // Six more weighted quad passes with the kept type, counting 5 down to 0, so the last one
  // commits parameters again. The smoothing type option is restored here as well.
  auto extra_passes = [&] {
    if (!extra) return;
    vmesh_settings.o.smoothing_type = choice.kept_type;
    set_weights(choice.kept_type);
    for (int k = 0; k < 6; ++k) {
      s.pass = 5 - k;
      if (has_nodes(f)) run_pass(f, ops.quad_weight, k % 2 == 0);
      if (s.mirror_copy == 0) repair(f);
    }
  };
  // Order matters: surfaces and shells drop the attraction before the extra passes, while patches
  // run them with it still in force and reset it last.
  if (!patch) {
    mirror_passes(f, choice.main);
    attraction_reset(f);
    extra_passes();
    return;
  }
  extra_passes();
  // The mirror passes repeat whichever operation the patch ran last.
  mirror_passes(f, extra ? ops.quad_weight : choice.main);
  attraction_reset(f);
  // Only non-planar patches count passes, and 6 is their normal number. One pass more has its own
  // message; with 10 counted, the other message reports 4.
  if (f.planar == 0 && s.counted_passes > 6) {
    if (s.counted_passes == 7)
      VMESH_WARNING(8366, "%ld", static_cast<long>(P->id));
    else
      VMESH_WARNING(8367, "%d %ld", s.counted_passes - 6, static_cast<long>(P->id));
    ++vmesh_run.warning_count;
  }
}

}  // namespace

void vmesh_smooth_surface_mesh(vmesh_surface_rec* surface) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.surface = surface;
  s.shell = nullptr;
  s.patch = nullptr;
  smooth_entity(facts_of(VMESH_SURFACE, surface, surface->planar, surface->mirror_surface), kSurfaceOps);
}

void vmesh_smooth_shell_mesh(vmesh_shell_rec* shell) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.shell = shell;
  s.patch = nullptr;
  // A shell is smoothed on the surface behind its background record, and that surface's planar
  // flag takes precedence over the shell's own.
  s.surface = shell->bg_surface != nullptr ? shell->bg_surface->surface : nullptr;
  const int planar = s.surface != nullptr ? s.surface->planar : shell->planar;
  smooth_entity(facts_of(VMESH_SHELL, shell, planar, shell->mirror_shell), kShellOps);
}

void vmesh_smooth_patch_mesh(vmesh_patch_rec* patch) {
  vmesh_smooth_state_rec& s = vmesh_smooth;
  s.patch = patch;
  s.shell = nullptr;
  s.surface = patch->bg_surface;
  smooth_entity(facts_of(VMESH_PATCH, patch, patch->planar, patch->mirror_patch), kPatchOps);
}
