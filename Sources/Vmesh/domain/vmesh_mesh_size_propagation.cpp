// The mesh sizes of the model settled before the octree is refined: sizes too fine for
// the octree are coarsened with a warning, the uniform size caps them, and each size is
// handed down from regions to their boundaries, from those to their curves and from
// curves to their end vertices.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

double reference_size = 0.0;  // T = R 0.85 / E, E the octant size excess

template <class T, class F>
void each(int list, F f) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[list]; n != nullptr; n = n->next)
    if (auto* x = static_cast<T*>(n->item); x != nullptr && x->id > 0) f(x);
}
template <class T, class F>
void each_item(vmesh_list_rec* list, F f) {
  for (vmesh_list_rec* n = list; n != nullptr; n = n->next)
    if (n->item != nullptr) f(static_cast<T*>(n->item));
}

// A positive size the octree depth cannot reach becomes just above the smallest octant;
// the uniform size caps it.
double settle(double s, int code, int id) {
  const int D = vmesh_octree.max_depth;
  if (D < static_cast<int>(std::log(reference_size / s) * 1.4426950408889634 + 1.0)) {
    VMESH_WARNING(code, "%d %ld %e", id, static_cast<long>(D), vmesh_octree.min_size);
    ++vmesh_run.warning_count;
    s = 1.05 * vmesh_octree.min_size;
  }
  const double U = vmesh_settings.eff_uniform_size;
  if (U != 0.0 && U < s) s = U;
  return s;
}

// The size handed to a contained entity: kept negated when its factor is 0.
void hand_down(float& size, float factor, double d) {
  if (factor != 0.0f) {
    if (size == 0.0f || size > d) size = static_cast<float>(d);
  } else if (size >= 0.0f || d < -size) {
    size = static_cast<float>(-d);
  }
}

// Settles the entity's own size and returns what it hands down (0 for nothing).
double own_size(float& size, int code, int id) {
  const double s = size;
  if (s == 0.0) {
    const double U = vmesh_settings.eff_uniform_size;
    size = static_cast<float>(U != 0.0 ? U : 2.0 * vmesh_mesh.root_size);
    return 0.0;
  }
  if (s < 0.0) return -s;
  size = static_cast<float>(settle(s, code, id));
  return size;
}

void to_curves(vmesh_list_rec* list, double d) {
  each_item<vmesh_curve_rec>(list, [&](vmesh_curve_rec* c) { hand_down(c->size, c->factor, d); });
}

// A curve's density gives a size of its own when that is finer than the given one.
void apply_density(vmesh_curve_rec* c) {
  if (c->is_virtual != 0 || c->collapsed != 0 || c->straight_exempt != 0 || c->factor == 0.0f || c->density == 0.0f)
    return;
  const double f = vmesh_get_subcurve_length(c, 0.0, 1.0) / c->density;
  if (c->size != 0.0f && c->size <= f) return;
  c->size = static_cast<float>(f);
}

}  // namespace

void vmesh_propagate_surface_size_factor(vmesh_surface_rec* s) {
  if (s->size != 0.0f || s->factor == 0.0f) return;
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr && c->factor != 0.0f && c->factor > s->factor) c->factor = s->factor;
}

void vmesh_propagate_curve_size_factor(vmesh_curve_rec* c) {
  if (c->size != 0.0f || c->factor == 0.0f) return;
  for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2}) {
    if (v == nullptr || v->factor == 0.0f || !(v->factor > c->factor)) continue;
    v->effective_size = v->effective_size / v->factor * c->factor;
    v->factor = c->factor;
  }
}

void vmesh_propagate_region_mesh_size(vmesh_region_rec* r) {
  const double d = own_size(r->size, 8040, r->id);
  if (d == 0.0) return;
  each_item<vmesh_surface_rec>(r->boundary_surfaces, [&](vmesh_surface_rec* s) { hand_down(s->size, s->factor, d); });
  each_item<vmesh_patch_rec>(r->boundary_patches, [&](vmesh_patch_rec* p) { hand_down(p->size, p->factor, d); });
  each_item<vmesh_shell_rec>(r->boundary_shells, [&](vmesh_shell_rec* h) { hand_down(h->size, h->factor, d); });
}

void vmesh_propagate_surface_mesh_size(vmesh_surface_rec* s) {
  const double d = own_size(s->size, 8037, s->id);
  if (d == 0.0) return;
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr) hand_down(c->size, c->factor, d);
}

void vmesh_propagate_patch_mesh_size(vmesh_patch_rec* p) {
  const double d = own_size(p->size, 8038, p->id);
  if (d == 0.0) return;
  to_curves(p->curves_pos, d);
  to_curves(p->curves_neg, d);
}

void vmesh_propagate_shell_mesh_size(vmesh_shell_rec* h) {
  const double d = own_size(h->size, 8039, h->id);
  if (d == 0.0) return;
  to_curves(h->curves_pos, d);
  to_curves(h->curves_neg, d);
}

void vmesh_propagate_curve_mesh_size(vmesh_curve_rec* c) {
  apply_density(c);
  const double d = own_size(c->size, 8036, c->id);
  if (d == 0.0) return;
  for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
    if (v != nullptr) hand_down(v->effective_size, v->factor, d);
}

void vmesh_limit_vertex_mesh_size(vmesh_vertex_rec* v) {
  if (v->effective_size > 0.0f) v->effective_size = static_cast<float>(settle(v->effective_size, 8035, v->id));
}

void vmesh_propagate_mesh_sizes() {
  if (vmesh_settings.o.size_factor == 0.0) return;
  each<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_propagate_surface_size_factor);
  each<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_propagate_curve_size_factor);
  reference_size = vmesh_mesh.root_size * 0.85 * vmesh_settings.eff_octant_excess;
  each<vmesh_region_rec>(VMESH_REG_REGION, vmesh_propagate_region_mesh_size);
  each<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_propagate_surface_mesh_size);
  each<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_propagate_patch_mesh_size);
  each<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_propagate_shell_mesh_size);
  each<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_propagate_curve_mesh_size);
  each<vmesh_vertex_rec>(VMESH_REG_VERTEX, vmesh_limit_vertex_mesh_size);
}
