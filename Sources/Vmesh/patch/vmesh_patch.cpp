// Patch records: creation with their defaults, the model's patch tables, destruction,
// removal with everything built on them, and the plane, box, parameters and mesh area
// of a patch.
#include "Vmesh/vmesh_patch.h"

#include <cstdio>
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_entity_release.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// The background surface is the patch's own: its four points, arrays and record.
void free_bg_surface(vmesh_patch_rec* p) {
  vmesh_surface_rec* s = p->bg_surface;
  if (s == nullptr) return;
  // The net is one flat array of ctrl_count_u * ctrl_count_v points. They are destroyed one by one
  // before the array that lists them is deleted.
  if (s->ctrl_net != nullptr)
    for (int k = 0; k < s->ctrl_count_u * s->ctrl_count_v; ++k) vmesh_destroy_ctrl_point(s->ctrl_net[k]);
  delete[] s->ctrl_net;
  delete[] s->multiplicity_u;
  delete[] s->multiplicity_v;
  delete[] s->knots_u;
  delete[] s->knots_v;
  s->ctrl_net = nullptr;
  s->multiplicity_u = s->multiplicity_v = nullptr;
  s->knots_u = s->knots_v = nullptr;
  delete s;
  // Clearing the pointer makes a second call harmless, and destroying a patch outside model
  // teardown does call this twice.
  p->bg_surface = nullptr;
}

// Takes the patch out of bounded_patches of each curve and also of the curve's physical parent
// where that is another curve, so neither keeps a pointer to a patch that is going away.
void leave_curves(vmesh_list_rec* curves, const vmesh_patch_rec* p) {
  for (vmesh_list_rec* l = curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c == nullptr) continue;
    vmesh_remove_item_list(&c->bounded_patches, p);
    vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
    if (top != nullptr && top != c) vmesh_remove_item_list(&top->bounded_patches, p);
  }
}

// The removal's own detachments, after the dependency lists: the boundary curves, the
// duplicates and the coincidence partners.
void detach(void* record) {
  // The curve lists are walked first to drop the patch from the curves, and then handed to the
  // release of the bounding curves, so the curves no longer name the patch when that release runs.
  auto* p = static_cast<vmesh_patch_rec*>(record);
  leave_curves(p->curves_pos, p);
  leave_curves(p->curves_neg, p);
  if (p->is_virtual == 0) {
    vmesh_release_bounding_curves(p->curves_pos);
    vmesh_release_bounding_curves(p->curves_neg);
  }
  // The same region on both sides means the patch lies inside it, so it is listed in that region's
  // fixed_patches and has to leave that list.
  if (p->outer_region != nullptr && p->outer_region == p->inner_region && p->outer_region->id > 0)
    vmesh_remove_item_list(&p->outer_region->fixed_patches, p);
  for (vmesh_list_rec* l = p->duplicates; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_patch_rec*>(l->item);
    // Links between duplicates are held at both ends; the partner's end is removed here, for
    // partners that still have a positive id.
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->duplicates, p);
  }
  for (vmesh_list_rec* l = p->coincide_surfaces; l != nullptr; l = l->next)
    if (auto* s = static_cast<vmesh_surface_rec*>(l->item)) vmesh_remove_item_list(&s->coincide_patches, p);
  for (vmesh_list_rec* l = p->coincide_patches; l != nullptr; l = l->next)
    if (auto* q = static_cast<vmesh_patch_rec*>(l->item)) vmesh_remove_item_list(&q->coincide_patches, p);
  for (vmesh_list_rec* l = p->coincide_shells; l != nullptr; l = l->next)
    if (auto* h = static_cast<vmesh_shell_rec*>(l->item)) vmesh_remove_item_list(&h->coincide_patches, p);
}

// Adapter that gives vmesh_destroy_patch the untyped signature the operations table takes.
void destroy_op(void* record, void* user) { vmesh_destroy_patch(static_cast<vmesh_patch_rec*>(record), user); }

using storage = vmesh_kind_storage<vmesh_patch_rec>;
// Filled by position, so the entries must stay in the order in which vmesh_kind_ops declares its
// members.
const vmesh_kind_ops kOps = {"patch",           3215,          1,
                             storage::make,      storage::release, storage::make_array,
                             storage::release_array, storage::slot, storage::reset,
                             storage::depends_on, storage::dependents, detach,
                             destroy_op};
// Registers the patch operations during static initialization; the comma expression exists to run
// the call and yields true.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_PATCH, &kOps), true);

// The vertex must have a control point, as its coordinates are read from there without a test.
void point_of(const vmesh_vertex_rec* v, double P[3]) {
  const vmesh_ctrl_point_rec* c = v->ctrl_point;
  P[0] = c->x, P[1] = c->y, P[2] = c->z;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A box holds the minima in entries 0 to 2 and the maxima in 3 to 5. It has to start from a real
// point, since it can only grow.
void grow(double box[6], const double P[3]) {
  for (int k = 0; k < 3; ++k) box[k] = std::min(box[k], P[k]), box[k + 3] = std::max(box[k + 3], P[k]);
}

}  // namespace

vmesh_patch_rec* vmesh_create_patch(int id) {
  (void)kRegistered;
  auto* p = static_cast<vmesh_patch_rec*>(vmesh_create_entity(VMESH_PATCH, id));
  // The global tolerance is copied when the patch is made and narrowed to float, so a later change
  // of the option does not reach existing patches through this line.
  p->epsilon = static_cast<float>(vmesh_settings.o.eps);
  p->output_bassoc = vmesh_model.default_bassoc;
  return p;
}

void vmesh_insert_patch(vmesh_patch_rec* p) { vmesh_register_entity(VMESH_PATCH, p); }

vmesh_patch_rec* vmesh_get_patch_by_id(int id) {
  return static_cast<vmesh_patch_rec*>(vmesh_get_entity_by_id(VMESH_PATCH, id));
}

vmesh_patch_rec* vmesh_lookup_patch(int id) { return vmesh_get_patch_by_id(id); }

vmesh_patch_rec* vmesh_get_next_patch(vmesh_patch_rec* p, int wrap) {
  return static_cast<vmesh_patch_rec*>(vmesh_get_next_entity(VMESH_PATCH, p, wrap));
}

vmesh_patch_rec* vmesh_get_prev_patch(vmesh_patch_rec* p, int wrap) {
  return static_cast<vmesh_patch_rec*>(vmesh_get_prev_entity(VMESH_PATCH, p, wrap));
}

void vmesh_destroy_patch_mesh(vmesh_patch_rec* p) {
  // An id of 0 marks a patch that is already gone, so a repeated call does nothing.
  if (p == nullptr || p->id == 0) return;
  vmesh_reset_face_common_mesh(p);
  free_bg_surface(p);
}

void vmesh_destroy_patch(vmesh_patch_rec* p, void*) {
  if (p == nullptr || p->id == 0) return;
  // When the whole model is torn down the mesh step is skipped, and the background surface is then
  // freed by the direct call below.
  if (vmesh_model.model_teardown == 0) vmesh_destroy_patch_mesh(p);
  vmesh_destroy_face_common_links(p);
  free_bg_surface(p);
  vmesh_remove_item_list(&vmesh_model.error_patches, p);
}

void vmesh_remove_patch(vmesh_patch_rec* p, void* user) { vmesh_remove_entity(VMESH_PATCH, p, user); }

// Fits a plane through the vertices, the fixed vertices and one point of each curve. The normal
// goes into the patch, the plane's point to the caller, and the return value is that of the fit;
// the distance d is dropped.
int vmesh_get_patch_normal(vmesh_patch_rec* p, double point[3]) {
  std::vector<std::array<double, 3>> points;
  auto add_vertices = [&](vmesh_list_rec* l) {
    for (; l != nullptr; l = l->next) {
      std::array<double, 3> P;
      point_of(static_cast<const vmesh_vertex_rec*>(l->item), P.data());
      points.push_back(P);
    }
  };
  auto add_curves = [&](vmesh_list_rec* l, bool skip_collapsed) {
    for (; l != nullptr; l = l->next) {
      const auto* c = static_cast<const vmesh_curve_rec*>(l->item);
      // Applies to fixed curves alone; collapsed boundary curves still give their point.
      if (skip_collapsed && c->collapsed != 0) continue;
      std::array<double, 3> P;
      vmesh_get_curve_point(c, 0.5, P.data());
      points.push_back(P);
    }
  };
  add_vertices(p->vertices);
  add_vertices(p->fixed_vertices);
  add_curves(p->curves_pos, false);
  add_curves(p->curves_neg, false);
  add_curves(p->fixed_curves, true);
  double d = 0.0;
  // The cast views the vector as rows of three doubles, which works because std::array<double, 3>
  // stores its elements in a row without a header.
  return vmesh_fit_plane_points(static_cast<int>(points.size()), reinterpret_cast<const double(*)[3]>(points.data()),
                                p->normal, point, &d);
}

// Moves the origin along the normal to the middle between the lowest and highest vertex. Signed
// distances of -1 and 3 give a shift of 1, after which they are -2 and 2. The normal must have
// unit length, and without vertices the origin stays put.
void vmesh_setup_patch_plane(vmesh_patch_rec* p) {
  double lo = 1e10, hi = -1e10;
  bool any = false;
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      double P[3];
      point_of(static_cast<const vmesh_vertex_rec*>(l->item), P);
      const double r[3] = {P[0] - p->origin[0], P[1] - p->origin[1], P[2] - p->origin[2]};
      const double d = dot(r, p->normal);
      lo = std::min(lo, d), hi = std::max(hi, d);
      any = true;
    }
  const double shift = any ? 0.5 * (lo + hi) : 0.0;
  for (int k = 0; k < 3; ++k) p->origin[k] += shift * p->normal[k];
}

void vmesh_update_patch_extent(vmesh_patch_rec* p, double box[6], int mode) {
  double seed[3] = {p->origin[0], p->origin[1], p->origin[2]};
  // Outside mode 1 the box starts at a boundary vertex, so the origin, which may lie away from the
  // patch, does not enlarge it. Without curves the origin is all there is to start from.
  if (mode != 1) {
    vmesh_list_rec* first = p->curves_pos != nullptr ? p->curves_pos : p->curves_neg;
    if (first != nullptr) point_of(static_cast<const vmesh_curve_rec*>(first->item)->vertex1, seed);
  }
  for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = seed[k];
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      double cb[6];
      vmesh_get_curve_box(static_cast<vmesh_curve_rec*>(l->item), cb);
      // Adding both corners of the curve's box covers the whole of it.
      grow(box, cb);
      grow(box, cb + 3);
    }
  if (mode != 1 || p->planar != 0) return;
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      double P[3];
      point_of(static_cast<const vmesh_vertex_rec*>(l->item), P);
      const double r[3] = {p->origin[0] - P[0], p->origin[1] - P[1], p->origin[2] - P[2]};
      const double d = dot(r, p->normal);
      // Drops the vertex onto the patch plane along the unit normal. With the origin at z = 2,
      // normal (0, 0, 1) and a vertex at z = 5, d is -3 and the point lands at z = 2.
      for (int k = 0; k < 3; ++k) P[k] += d * p->normal[k];
      grow(box, P);
    }
}

// Measures P along the sides from the first control point to the second and third, as fractions of
// their lengths. This gives true coordinates when the two sides are perpendicular, and both must
// have nonzero length.
void vmesh_get_patch_point_uv(const vmesh_patch_rec* p, const double P[3], double uv[2]) {
  uv[0] = uv[1] = 0.0;
  const vmesh_surface_rec* s = p->bg_surface;
  if (s == nullptr || s->ctrl_net == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_patch_point_uv", nullptr);
  const vmesh_ctrl_point_rec *c0 = s->ctrl_net[0], *c1 = s->ctrl_net[1], *c2 = s->ctrl_net[2];
  const double a[3] = {c1->x - c0->x, c1->y - c0->y, c1->z - c0->z};
  const double b[3] = {c2->x - c0->x, c2->y - c0->y, c2->z - c0->z};
  const double r[3] = {P[0] - c0->x, P[1] - c0->y, P[2] - c0->z};
  // Dividing by the squared side gives 0 at c0 and 1 at c1: with a = (4, 0, 0) and P one unit
  // along it, u = 4 / 16 = 0.25. Values are not clamped, so points beyond the sides fall outside 0
  // to 1.
  uv[0] = dot(r, a) / dot(a, a);
  uv[1] = dot(r, b) / dot(b, b);
}

double vmesh_get_patch_mesh_area(const vmesh_patch_rec* p) { return vmesh_get_face_common_mesh_area(p); }

void vmesh_check_patch_attraction(vmesh_patch_rec* p) {
  // Planar patches keep their attraction list, and a patch without one needs no warning; the rest
  // are reported by id and counted.
  if (p->planar != 0 || p->attraction_list == nullptr) return;
  VMESH_WARNING(8228, "%d", p->id);
  ++vmesh_run.warning_count;
  vmesh_free_attraction_list(p->attraction_list);
}
