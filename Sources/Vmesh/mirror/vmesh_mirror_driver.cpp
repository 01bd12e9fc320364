// The copy of a source surface's mesh onto its mirror image: the boundary nodes of both
// parameterised on their squares, the mirror mapping fitted to them when the image is no
// simple mirror, the image's boundary linked to the source's, then the interior copied.
#include <unordered_set>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }
[[noreturn]] void unimplemented(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3865, routine, nullptr); }

vmesh_position_rec* position_of(vmesh_node_rec* n) { return n->position != nullptr ? n->position : vmesh_new_position(n); }

// The nodes of a curve from its start: the start vertex's node, then the second node of
// every edge.
template <class Fn>
void each_curve_node(vmesh_curve_rec* c, Fn fn) {
  vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  for (int i = 1; i <= edges->count; ++i) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, i));
    if (e->id == 0) unexpected("vmesh_build_data_mirror_surface");
    if (i == 1) fn(e->node[0]);
    fn(e->node[1]);
  }
}

bool plain(const vmesh_surface_rec* s) {
  for (const vmesh_curve_rec* c : s->curve)
    if (c == nullptr || c->collapsed != 0) return false;
  return s->fixed_vertices == nullptr && s->fixed_curves == nullptr;
}

}  // namespace

void vmesh_get_surface_boundary_node_parameters(const vmesh_surface_rec* s, const vmesh_node_rec* n, double uv[2]) {
  static constexpr double corner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  static constexpr int low[4] = {0, 0, 1, 3};  // the corner where each side's parameter is 0
  if (n->type == VMESH_SURFACE && n->entity == s) {
    uv[0] = n->param[0], uv[1] = n->param[1];
    return;
  }
  for (int i = 0; i < 4; ++i) {
    if (n->type == VMESH_VERTEX && s->vertex[i] == n->entity) {
      uv[0] = corner[i][0], uv[1] = corner[i][1];
      return;
    }
    if (n->type == VMESH_CURVE && s->curve[i] == n->entity) {
      const double t = n->param[0];
      const double a = s->curve[i]->vertex1 == s->vertex[low[i]] ? t : 1.0 - t;
      uv[0] = i == 1 ? 0.0 : i == 3 ? 1.0 : a;
      uv[1] = i == 0 ? 0.0 : i == 2 ? 1.0 : a;
      return;
    }
  }
  unexpected("vmesh_build_data_mirror_surface_curve_node");
}

void vmesh_build_data_mirror_surface(int) {
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  if (!plain(s)) unimplemented("vmesh_build_data_mirror_surface");
  for (vmesh_curve_rec* c : s->curve) {
    each_curve_node(c, [&](vmesh_node_rec* n) {
      double uv[2];
      vmesh_get_surface_boundary_node_parameters(s, n, uv);
      vmesh_position_rec* p = position_of(n);
      p->u = uv[0], p->v = uv[1];
    });
    c->mark = 0;
  }
}

// The mapping from the source's square to the image's, fitted to the boundary nodes of
// paired curves (each node once), with the corrections of the source's interior nodes.
void vmesh_build_surface_mirror_mapping() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  vmesh_surface_rec* q = p->mirror_surface;
  vmesh_clear_mirror_system();
  std::unordered_set<vmesh_node_rec*> seen;
  for (int i = 0; i < 4; ++i) {
    vmesh_pool_rec* a = vmesh_get_curve_edge_listing(p->curve[i]);
    vmesh_pool_rec* b = vmesh_get_curve_edge_listing(q->curve[i]);
    if (a->count != b->count) unexpected("vmesh_assemble_least_square_system_mirror_curve");
    for (int k = 1; k <= a->count; ++k) {
      auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(a, k));
      auto* f = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(b, k));
      if (e->id == 0 || f->id == 0) unexpected("vmesh_assemble_least_square_system_mirror_curve");
      for (int end = 0; end < 2; ++end)
        if (seen.insert(f->node[end]).second) vmesh_assemble_least_square_system_mirror_node(e->node[end], f->node[end]);
    }
  }
  vmesh_solve_mirror_system();
  vmesh_smooth_mirror_uv_corrections(q->node_listing, p->mapped);
}

void vmesh_mirror_data_vertex(vmesh_vertex_rec* image, vmesh_vertex_rec* source) {
  if (image->is_virtual != 0) return;
  if (source->node == nullptr || image->node == nullptr) unexpected("vmesh_mirror_data_vertex");
  source->node->master = image->node;
  image->node->renum = 0;
}

void vmesh_mirror_data_curve(vmesh_curve_rec* image, vmesh_curve_rec* source) {
  if (image->is_virtual != 0) return;
  vmesh_pool_rec* a = vmesh_get_curve_edge_listing(image);
  vmesh_pool_rec* b = vmesh_get_curve_edge_listing(source);
  if (a->count != b->count) unexpected("vmesh_mirror_data_curve");
  vmesh_mirror_data_vertex(image->vertex1, source->vertex1);
  vmesh_mirror_data_vertex(image->vertex2, source->vertex2);
  for (int k = 1; k <= a->count; ++k) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(a, k));
    auto* f = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(b, k));
    if (e->id == 0 || f->id == 0) unexpected("vmesh_mirror_data_curve");
    if (k > 1) {
      f->node[0]->master = e->node[0];
      e->node[0]->renum = 0;
    }
    f->master = e;
    e->mark = 0;
    vmesh_new_side_pair(e);
  }
}

void vmesh_mirror_surface_mesh() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  vmesh_surface_rec* q = p->mirror_surface;
  if (q == nullptr) unexpected("vmesh_mirror_surface_mesh");
  // Collapsed sides and fixed entities are not parameterised yet: the image is left
  // unmeshed as for any method this build does not carry.
  if (!plain(p) || !plain(q)) {
    VMESH_WARNING(3865, nullptr);
    ++vmesh_discretization.unavailable;
    return;
  }
  vmesh_mirror_system.simple = p->mirror_simple != 0 && p->mirror_weak == 0 ? 1 : 0;
  if (vmesh_mirror_system.simple == 0 && q->node_listing != nullptr && q->node_listing->count != 0) {
    vmesh_set_current_surface(q);
    vmesh_build_data_mirror_surface(1);
    vmesh_set_current_surface(p);
    vmesh_build_data_mirror_surface(1);
    vmesh_build_surface_mirror_mapping();
  }
  for (int i = 0; i < 4; ++i) vmesh_mirror_data_curve(p->curve[i], q->curve[i]);
}

void vmesh_mirror_surface_elements() {
  auto* p = static_cast<vmesh_surface_rec*>(vmesh_current.entity);
  vmesh_surface_rec* q = p->mirror_surface;
  if (!plain(p) || !plain(q)) return;
  vmesh_mirror_elements(q->node_listing, q->edge_listing, q->face_listing, q->quad_listing);
}
