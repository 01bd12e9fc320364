// Boundary set-up of a shell on its background surface: the nodes already on its boundary
// are put onto the surface (a curve's nodes clipped from their neighbour's parameters,
// the others found by a closest-point search) and its boundary edges get the empty front
// state.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

struct shell_state_rec {
  int mapped = 0;
  int increment = 1;
} state;

// The last curve node put onto the surface, so that the next node of the same curve is
// clipped from its parameters; valid for one mesh generation.
struct shell_cache_rec {
  vmesh_node_rec* node = nullptr;
  const vmesh_curve_rec* curve = nullptr;
  int32_t stamp = -1;
} cache;

vmesh_shell_rec* shell() { return static_cast<vmesh_shell_rec*>(vmesh_current.entity); }

template <class F>
void for_each_pointer(vmesh_pool_rec* listing, F f) {
  if (listing == nullptr) return;
  for (int i = 1; i <= listing->count; ++i) f(vmesh_get_pool_pointer_at(listing, i));
}

bool live_vertex(const vmesh_vertex_rec* v) { return v != nullptr && v->id > 0 && v->is_virtual != 1; }

double user_eps() { return vmesh_run.user_eps > 0.0 ? vmesh_run.user_eps : vmesh_settings.o.eps; }

void copy3(double* to, const double* from) {
  for (int k = 0; k < 3; ++k) to[k] = from[k];
}

[[noreturn]] void not_close_enough(vmesh_node_rec* node) {
  vmesh_shell_rec* h = shell();
  const int surface = vmesh_current.surface->id;
  if (node->type != VMESH_VERTEX && node->type != VMESH_CURVE)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_data_shell_node", nullptr);
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_shell(h);
    vmesh_add_error_node(node);
    vmesh_mark_error_point(node->point, 0.0);
  }
  const int owner = node->type == VMESH_VERTEX ? static_cast<vmesh_vertex_rec*>(node->entity)->id
                                               : static_cast<vmesh_curve_rec*>(node->entity)->id;
  VMESH_ERROR(VMESH_MANIP_ERROR, node->type == VMESH_VERTEX ? 3551 : 3552, "vmesh_build_data_shell_node", "%d %d %d",
              owner, h->id, surface);
}

// Clips the node onto the surface, starting from its neighbour's parameters, derivatives
// and point (which lies on the surface at those parameters).
bool clip_from_neighbour(vmesh_node_rec* node, const vmesh_node_rec* neighbour, vmesh_position_rec* r) {
  vmesh_octant_rec* at = node->octant != nullptr ? node->octant : vmesh_mesh.root_octant;
  const double h = at != nullptr ? vmesh_get_octree_mesh_size(&at, node->point, 0) : 0.0;
  double uv[2] = {r->u, r->v}, point[3];
  copy3(point, neighbour->point);
  const double tolerance = std::max(0.01 * h, vmesh_model.eps);
  if (vmesh_clip_point_surface(vmesh_current.surface, uv, r->n, r->du, r->dv, point, node->point, tolerance, 0.0,
                               1e-6, 0, 0) == 0)
    return false;
  r->u = uv[0], r->v = uv[1];
  // A clip finds the foot point however far off the node lies; the node must still be
  // on the surface within the user epsilon, as for the searched nodes.
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (point[k] - node->point[k]) * (point[k] - node->point[k]);
  const double eps = user_eps();
  if (d2 > eps * eps) not_close_enough(node);
  return true;
}

}  // namespace

void vmesh_set_current_shell(vmesh_shell_rec* h) {
  vmesh_surface_rec* s = h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
  static const double none[3] = {0.0, 0.0, 0.0};
  vmesh_current = vmesh_current_entity_rec{};
  vmesh_current.type = VMESH_SHELL;
  vmesh_current.word = "shell";
  vmesh_current.id = h->id;
  vmesh_current.entity = h;
  vmesh_current.surface = s;
  vmesh_current.planar = h->planar == 1 ? 1 : 0;
  copy3(vmesh_current.normal, s != nullptr ? s->plane_normal : none);
  vmesh_current.nodes = h->node_listing;
  vmesh_current.edges = h->edge_listing;
  vmesh_current.faces = h->face_listing;
  vmesh_current.quads = h->quad_listing;
  // The output and the element measures find the shell's surface through its mesh facts.
  vmesh_get_mesh_entity(h)->surface = s;
}

void vmesh_build_data_shell_node(vmesh_node_rec* node) {
  if (cache.stamp != vmesh_run.run_counter) cache = shell_cache_rec{nullptr, nullptr, vmesh_run.run_counter};
  if (node == nullptr || node->id == 0) return;
  vmesh_position_rec* r = vmesh_new_position(node);
  const auto* curve = node->type == VMESH_CURVE ? static_cast<const vmesh_curve_rec*>(node->entity) : nullptr;
  vmesh_node_rec* candidate = nullptr;
  if (curve != nullptr && curve == cache.curve)
    candidate = cache.node;
  else if (curve != nullptr)
    cache.node = nullptr, cache.curve = curve;
  else
    cache.node = nullptr;
  if (candidate != nullptr) {
    cache.node = nullptr;
    const vmesh_position_rec* c = candidate->position;
    if (c != nullptr && c->flag == 0 && vmesh_find_edge(candidate, node) != nullptr) {
      *r = *c;
      if (clip_from_neighbour(node, candidate, r)) {
        cache.node = node;
        return;
      }
    }
  }
  double uv[2] = {0.0, 0.0};
  const double d2 = vmesh_get_surface_point_square_distance(vmesh_current.surface, node->point, uv);
  r->u = uv[0], r->v = uv[1];
  const double eps = user_eps();
  if (d2 > eps * eps) not_close_enough(node);
  vmesh_set_surface_position(r, r->u, r->v);
  if (r->flag == 0 && curve != nullptr) cache.node = node;
}

void vmesh_build_data_shell_vertex(vmesh_vertex_rec* v) {
  if (live_vertex(v) && v->node != nullptr) vmesh_build_data_shell_node(v->node);
}

void vmesh_init_shell_edge(vmesh_edge_rec* e) { vmesh_init_front_edge(e, state.increment, state.mapped); }

void vmesh_setup_shell_curve_data(vmesh_curve_rec* c) {
  if (c->collapsed == 1) {
    c->side_mark_a = c->side_mark_b = 0;
    return;
  }
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
      vmesh_build_data_shell_vertex(static_cast<vmesh_vertex_rec*>(l->item));
  for_each_pointer(vmesh_get_curve_node_listing(c),
                   [](void* n) { vmesh_build_data_shell_node(static_cast<vmesh_node_rec*>(n)); });
  for_each_pointer(vmesh_get_curve_edge_listing(c), [](void* e) { vmesh_init_shell_edge(static_cast<vmesh_edge_rec*>(e)); });
}

void vmesh_setup_shell_node_data() {
  vmesh_shell_rec* h = shell();
  state = shell_state_rec{};
  // The position records of the last entity are gone with its listing: a node cached
  // there must not start a clip here.
  cache = shell_cache_rec{nullptr, nullptr, vmesh_run.run_counter};
  state.mapped = h->mapped == 1 ? 1 : 0;
  for (vmesh_list_rec* l = h->vertices; l != nullptr; l = l->next)
    vmesh_build_data_shell_vertex(static_cast<vmesh_vertex_rec*>(l->item));
  for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
      vmesh_setup_shell_curve_data(static_cast<vmesh_curve_rec*>(l->item));
  // Interior curves are open on both sides.
  state.increment = 2;
  for (vmesh_list_rec* l = h->fixed_curves; l != nullptr; l = l->next)
    vmesh_setup_shell_curve_data(static_cast<vmesh_curve_rec*>(l->item));
  for (vmesh_list_rec* l = h->fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v->is_virtual == 1 || v->node == nullptr) continue;
    vmesh_build_data_shell_vertex(v);
    if (v->node->front_count == 0 && state.mapped != 1) v->node->front_count = VMESH_ISOLATED_NODE;
  }
}
