// Surface position records of the nodes that already lie on the boundary of a surface
// (corners, side curves, interior curves and vertices) and the empty front state of its
// edges, so that a 2D front starts from the discretized boundary.
#include <cmath>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// How the curve parameter maps onto (u, v) for the curve being set up.
struct curve_state_rec {
  // A coordinate flagged fixed keeps the value in u or v along the whole curve; the other
  // coordinate runs with the parameter.
  int fixed_u = 0, fixed_v = 0;
  double u = 0.0, v = 0.0;
  int reversal = 0;
  // When set, the running coordinate is the curve parameter itself, as on the sides of the unit
  // square; otherwise it is interpolated between the start and end values.
  int side_mode = 0;
  double u_start = 0.0, v_start = 0.0, u_end = 0.0, v_end = 0.0;
  // Open sides given to each edge of the curve: 1 on a side of the surface, up to 2 on an interior
  // curve.
  int increment = 1;
  int mapped = 0;
  int parameters_only = 0;  // the nodes' parameters without the front state of the edges
  vmesh_curve_rec* curve = nullptr;
} state;

// Reversal is applied first and a fixed coordinate ignores the parameter. On side 2 (v fixed at 1)
// a reversed curve at t = 0.25 gives s = 0.75 and so (0.75, 1).
void curve_parameters(double t, double* u, double* v) {
  const double s = state.reversal ? 1.0 - t : t;
  *u = state.fixed_u ? state.u : state.side_mode ? s : state.u_start + s * (state.u_end - state.u_start);
  *v = state.fixed_v ? state.v : state.side_mode ? s : state.v_start + s * (state.v_end - state.v_start);
}

bool live_vertex(const vmesh_vertex_rec* v) { return v != nullptr && v->id > 0 && v->is_virtual != 1; }

// The parameter of a node of another curve carried onto this curve through the parent
// chain: down from an ancestor, or up from a sub-curve.
double carried_parameter(vmesh_curve_rec* curve, vmesh_curve_rec* owner, double t) {
  if (vmesh_get_common_physical_curve(curve, owner) == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_data_surface_curve_node", nullptr);
  vmesh_curve_rec* chain[64];
  int n = 0;
  // Climbs from this curve and stops below the owner, or at the top when the owner is no ancestor;
  // the last link tells which.
  for (vmesh_curve_rec* c = curve; c != owner && c != nullptr && c->parent_curve != nullptr && n < 64;
       c = c->parent_curve->curve)
    chain[n++] = c;
  if (n > 0 && chain[n - 1]->parent_curve->curve == owner) {
    // The owner is an ancestor: its range is narrowed link by link, outermost first. With t0 = 0.5
    // and t1 = 1, a parent's 0.75 becomes 0.5 on the sub-curve.
    for (int i = n - 1; i >= 0; --i) {
      const vmesh_parent_curve_rec* p = chain[i]->parent_curve;
      t = (t - p->t0) / (p->t1 - p->t0);
    }
    return t;
  }
  // Otherwise the owner has to lie below this curve, and each step widens t to the parent's range:
  // 0.5 on a piece from 0.5 to 1 becomes 0.75. Reaching the top without meeting the curve is an
  // error.
  for (vmesh_curve_rec* c = owner; c != curve; c = c->parent_curve->curve) {
    if (c == nullptr || c->parent_curve == nullptr)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_data_surface_curve_node", nullptr);
    t = c->parent_curve->t0 + t * (c->parent_curve->t1 - c->parent_curve->t0);
  }
  return t;
}

void set_curve_node(vmesh_node_rec* node) {
  if (node == nullptr || node->id == 0) return;
  double t = node->param != nullptr ? node->param[0] : 0.0;
  auto* owner = static_cast<vmesh_curve_rec*>(node->entity);
  // The entity is a curve only when the node's type says so, hence the type test before the owner
  // is used.
  if (node->type == VMESH_CURVE && owner != state.curve) t = carried_parameter(state.curve, owner, t);
  double u, v;
  curve_parameters(t, &u, &v);
  vmesh_set_surface_node_parameters(node, u, v);
}

using vertex_parameter = double (*)(vmesh_curve_rec*, vmesh_vertex_rec*);

// A fixed vertex's parameter on the curve comes by the list that holds it: its own
// parameter, or carried from the curve above, below or beside it that it is fixed on.
void set_curve_vertex(vmesh_vertex_rec* vertex, vertex_parameter t_on_curve) {
  if (!live_vertex(vertex) || vertex->node == nullptr) return;
  double u, v;
  curve_parameters(t_on_curve(state.curve, vertex), &u, &v);
  vmesh_set_surface_node_parameters(vertex->node, u, v);
}

template <class F>
void for_each_pointer(vmesh_pool_rec* listing, F f) {
  if (listing == nullptr) return;
  for (int i = 1; i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

// Sides 0 and 2 run in u at v = 0 and v = 1, sides 1 and 3 run in v at u = 0 and u = 1. Corner i
// is thus shared by sides i and i + 1.
void setup_side_curve(vmesh_curve_rec* curve, int i, int reversal) {
  state.reversal = reversal;
  state.u = (i == 2 || i == 3) ? 1.0 : 0.0;
  state.v = (i == 1 || i == 2) ? 1.0 : 0.0;
  state.fixed_u = (i == 1 || i == 3);
  state.fixed_v = (i == 0 || i == 2);
  vmesh_setup_surface_curve_data(curve);
}

// The front counts of the end nodes are not touched here.
void clear_front(vmesh_edge_rec* e) {
  if (e == nullptr || e->id == 0) return;
  vmesh_set_edge_sides(e, nullptr);
  e->open_sides = 0;
}

void reset_listing(vmesh_pool_rec* listing) {
  for_each_pointer(listing, [](void* e) { clear_front(static_cast<vmesh_edge_rec*>(e)); });
}

}  // namespace

// The side pair is made even for a mapped surface, which then skips the counts. Otherwise both end
// nodes gain the increment, so a node between two side edges gains 2 in all.
void vmesh_init_front_edge(vmesh_edge_rec* edge, int increment, int mapped) {
  if (edge == nullptr || edge->id == 0) return;
  vmesh_new_side_pair(edge);
  if (mapped == 1) return;
  edge->node[0]->front_count += increment;
  edge->node[1]->front_count += increment;
  edge->open_sides = static_cast<int16_t>(increment);
}

// Relies on the increment and mapped flag left by the current or latest surface set-up.
void vmesh_init_surface_edge(vmesh_edge_rec* edge) { vmesh_init_front_edge(edge, state.increment, state.mapped); }

// The mapping in the shared state must be set before the call, since vertices and nodes are placed
// through it. A collapsed curve has no running parameter to map: its side marks are cleared and
// nothing else is done.
void vmesh_setup_surface_curve_data(vmesh_curve_rec* curve) {
  if (curve->collapsed == 1) {
    curve->side_mark_a = curve->side_mark_b = 0;
    return;
  }
  state.curve = curve;
  const std::pair<vmesh_list_rec*, vertex_parameter> lists[] = {
      {curve->fixed_vertices, vmesh_get_vertex_own_t},
      {curve->fixed_vertices_up, vmesh_get_curve_vertex_fix_up_t},
      {curve->fixed_vertices_down, vmesh_get_curve_vertex_fix_down_t},
      {curve->fixed_vertices_other, vmesh_get_curve_vertex_fix_up_down_t}};
  for (const auto& [list, t_on_curve] : lists)
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
      set_curve_vertex(static_cast<vmesh_vertex_rec*>(l->item), t_on_curve);
  for_each_pointer(vmesh_get_curve_node_listing(curve), [](void* n) { set_curve_node(static_cast<vmesh_node_rec*>(n)); });
  if (state.parameters_only == 1) return;
  for_each_pointer(vmesh_get_curve_edge_listing(curve),
                   [](void* e) { vmesh_init_surface_edge(static_cast<vmesh_edge_rec*>(e)); });
}

void vmesh_build_data_surface() { vmesh_build_data_surface_mode(0); }

// The order matters: the marks of interior curves are set first, inner surfaces then clear some,
// the interior curves read them, and the vertices come last because they look at the front counts.
void vmesh_build_data_surface_mode(int parameters_only) {
  vmesh_surface_rec* s = vmesh_current.surface;
  state = curve_state_rec{};
  state.mapped = s->mapped == 1 ? 1 : 0;
  state.parameters_only = parameters_only;
  for (vmesh_list_rec* l = s->fixed_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c->is_virtual != 1) c->side_mark_a = c->side_mark_b = 1;
  }
  state.increment = 1;
  state.side_mode = 1;
  static const double corner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Middles of the sides, by side number. Both ends of a collapsed side get its middle: with side
  // 1 collapsed, corners 0 and 1 both become (0, 0.5).
  static const double middle[4][2] = {{0.5, 0}, {0, 0.5}, {0.5, 1}, {1, 0.5}};
  for (int i = 0; i < 4; ++i) {
    vmesh_curve_rec* C = s->curve[i];
    vmesh_curve_rec* N = s->curve[(i + 1) % 4];
    // The corner between two collapsed sides would need two different middles.
    if (C->collapsed == 1 && N->collapsed == 1) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_data_surface", nullptr);
    const double* uv = corner[i];
    if (C->collapsed == 1)
      uv = middle[i];
    else if (N->collapsed == 1)
      uv = middle[(i + 1) % 4];
    if (s->vertex[i] != nullptr && s->vertex[i]->node != nullptr)
      vmesh_set_surface_node_parameters(s->vertex[i]->node, uv[0], uv[1]);
    setup_side_curve(C, i, s->reversed[i] == 1);
  }
  // The side of an inner surface facing into it is not meshed here.
  for (vmesh_list_rec* l = s->fixed_surfaces; l != nullptr; l = l->next) {
    auto* inner = static_cast<vmesh_surface_rec*>(l->item);
    if (inner->is_virtual == 1) continue;
    // A curve shared by two inner surfaces can lose one mark to each and end with none.
    inner->curve[0]->side_mark_a = inner->curve[3]->side_mark_a = 0;
    inner->curve[1]->side_mark_b = inner->curve[2]->side_mark_b = 0;
  }
  state.side_mode = 0;
  state.reversal = 0;
  for (vmesh_list_rec* l = s->fixed_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c->is_virtual == 1 || c->collapsed == 1) continue;
    // Both marks give 2 (meshed on both sides), one gives 1. With none the curve is skipped
    // altogether, so its nodes get no parameters from it either.
    state.increment = (c->side_mark_a == 1) + (c->side_mark_b == 1);
    if (state.increment == 0) continue;
    const vmesh_parent_surface_rec* f = c->parent_surface;
    if (f == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3535, "vmesh_build_data_surface", nullptr);
    state.u_start = f->uA, state.v_start = f->vA, state.u_end = f->uB, state.v_end = f->vB;
    // A coordinate equal at both ends within 1e-9 is held at its start value. From (0.2, 0.5) to
    // (0.6, 0.5), t = 0.25 gives u = 0.3 with v fixed at 0.5.
    state.fixed_u = std::fabs(f->uA - f->uB) <= 1e-9, state.u = f->uA;
    state.fixed_v = std::fabs(f->vA - f->vB) <= 1e-9, state.v = f->vA;
    vmesh_setup_surface_curve_data(c);
  }
  for (vmesh_list_rec* l = s->fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual == 1 || v->node == nullptr || v->params == nullptr) continue;
    vmesh_set_surface_node_parameters(v->node, v->params[0], v->params[1]);
    // A count still at zero after the curves means no front edge has been counted at this vertex;
    // a mapped surface or a parameters-only run leaves the count alone.
    if (v->node->front_count == 0 && state.mapped != 1 && parameters_only == 0) v->node->front_count = VMESH_ISOLATED_NODE;
  }
}

// Curves that bound no surface, patch or shell keep their edges' state, as do collapsed and
// undiscretized ones.
void vmesh_reset_curve_front_edges(vmesh_curve_rec* c) {
  if (c->id <= 0 || c->discretized != 1 || c->collapsed == 1) return;
  if (c->bounded_surfaces == nullptr && c->bounded_patches == nullptr && c->bounded_shells == nullptr) return;
  reset_listing(vmesh_get_curve_edge_listing(c));
}

void vmesh_reset_surface_front_edges(vmesh_surface_rec* s) {
  if (s->id > 0 && s->discretized == 1) reset_listing(s->edge_listing);
}

void vmesh_reset_patch_front_edges(vmesh_patch_rec* p) {
  if (p->id <= 0 || p->discretized != 1) return;
  reset_listing(p->edge_listing);
  // The master/slave matching counts in the property slot: iso-grid codes must not
  // stand in for its counters.
  for_each_pointer(p->face_listing, [](void* f) { static_cast<vmesh_face_rec*>(f)->mark = 0; });
  for_each_pointer(p->quad_listing, [](void* q) { static_cast<vmesh_quad_rec*>(q)->mark = 0; });
}

void vmesh_reset_shell_front_edges(vmesh_shell_rec* h) {
  if (h->id > 0 && h->discretized == 1) reset_listing(h->edge_listing);
}
