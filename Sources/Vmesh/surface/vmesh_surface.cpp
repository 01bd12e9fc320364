// Surface records: creation with their defaults, the model's surface tables, lookup and
// input order, the parent chain, destruction and removal with everything built on them.
#include "Vmesh/vmesh_surface.h"

#include <cstdio>
#include <algorithm>
#include <new>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_entity_release.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"

namespace {

vmesh_list_rec*& error_surfaces() { return vmesh_model.error_surfaces; }

// The record belongs to the array when its address lies in [array, array + max_ids). Without an
// array the answer is false, and release_record then treats the record as allocated on its own.
bool in_array(const vmesh_surface_rec* s) {
  const auto* array = static_cast<const vmesh_surface_rec*>(vmesh_model.registry.arrays[VMESH_REG_SURFACE]);
  return array != nullptr && s >= array && s < array + vmesh_model.registry.max_ids[VMESH_REG_SURFACE];
}

// The record itself: back to a free slot, or freed.
void release_record(vmesh_surface_rec* s) {
  // A slot cannot be deleted apart from its array, so id 0 marks it as free.
  if (in_array(s))
    s->id = 0;
  else
    delete s;
}

// A boundary point belongs to the curve of a side it lies on; without any such curve
// (a free-standing surface) the surface owns it.
bool owns_point(const vmesh_surface_rec* s, int i, int j) {
  const int nu = s->ctrl_count_u, nv = s->ctrl_count_v;
  // The order is that of s->curve: side 0 is the start of v, side 1 the start of u, side 2 the end
  // of v and side 3 the end of u. A corner point lies on two sides, and a curve on either one is
  // enough to take it from the surface.
  const bool on_side[4] = {j == 0, i == 0, j == nv - 1, i == nu - 1};
  for (int k = 0; k < 4; ++k)
    if (on_side[k] && s->curve[k] != nullptr) return false;
  return true;
}

// Must run while the curve pointers and both control counts are intact, since ownership is decided
// from them. A point that belongs to a curve is dropped from the net without being destroyed. The
// net runs fastest in u: with 4 points in u, point (i = 1, j = 2) is entry 2 * 4 + 1 = 9.
void free_net(vmesh_surface_rec* s) {
  if (s->ctrl_net == nullptr) return;
  for (int j = 0; j < s->ctrl_count_v; ++j)
    for (int i = 0; i < s->ctrl_count_u; ++i) {
      vmesh_ctrl_point_rec*& P = s->ctrl_net[j * s->ctrl_count_u + i];
      if (owns_point(s, i, j)) vmesh_destroy_ctrl_point(P);
      P = nullptr;
    }
  delete[] s->ctrl_net;
  s->ctrl_net = nullptr;
}

// The boundary curves, and the physical parents of those that are sub-curves, list the
// surfaces they bound.
void leave_curves(vmesh_surface_rec* s, const vmesh_surface_rec* bounded) {
  // s supplies the curves, while bounded is the surface struck from their lists. The two differ
  // when detach removes the parent of a sub-surface.
  for (vmesh_curve_rec* c : s->curve) {
    if (c == nullptr) continue;
    vmesh_remove_item_list(&c->bounded_surfaces, bounded);
    vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
    if (top != nullptr && top != c) vmesh_remove_item_list(&top->bounded_surfaces, bounded);
  }
}

// Curves that bound nothing any more stop driving the mesh size.
void release_curves(vmesh_surface_rec* s) {
  const vmesh_scoped_list sides(s->curve);
  vmesh_release_bounding_curves(sides.head);
}

// The removal's own detachments, after the dependency lists: the boundary curves, the
// parent, the region the surface is fixed in, duplicates and coinciding surfaces.
void detach(void* record) {
  auto* s = static_cast<vmesh_surface_rec*>(record);
  // Has to come before release_curves: a curve that still lists s would count as bounding
  // something and would not be released.
  leave_curves(s, s);
  if (s->is_virtual == 0) release_curves(s);
  vmesh_surface_rec* parent = s->parent != nullptr ? s->parent->surface : nullptr;
  // A parent whose id is not positive is left alone. The region, the duplicates and the coinciding
  // surfaces below are guarded in the same way.
  if (parent != nullptr && parent->id > 0) {
    vmesh_remove_item_list(&parent->fixed_surfaces, s);
    // The sides of a sub-surface can list the parent as bounded too, so the parent is struck from
    // the same curves.
    leave_curves(s, parent);
  }
  // The same region on both sides means that the surface lies inside it and does not separate two
  // regions.
  if (s->outer_region != nullptr && s->outer_region == s->inner_region && s->outer_region->id > 0)
    vmesh_remove_item_list(&s->outer_region->fixed_surfaces, s);
  // Duplicates and coincidences are recorded on both partners. Here s leaves the partner's list;
  // its own lists are freed in vmesh_destroy_surface.
  for (vmesh_list_rec* l = s->duplicates; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_surface_rec*>(l->item);
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->duplicates, s);
  }
  for (vmesh_list_rec* l = s->coincide_surfaces; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_surface_rec*>(l->item);
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->coincide_surfaces, s);
  }
  for (vmesh_list_rec* l = s->coincide_patches; l != nullptr; l = l->next)
    if (auto* p = static_cast<vmesh_patch_rec*>(l->item)) vmesh_remove_item_list(&p->coincide_surfaces, s);
  for (vmesh_list_rec* l = s->coincide_shells; l != nullptr; l = l->next)
    if (auto* h = static_cast<vmesh_shell_rec*>(l->item)) vmesh_remove_item_list(&h->coincide_surfaces, s);
}

void destroy_op(void* record, void* user) { vmesh_destroy_surface(static_cast<vmesh_surface_rec*>(record), user); }

using storage = vmesh_kind_storage<vmesh_surface_rec>;
const vmesh_kind_ops kOps = {"surface",           3214,          1,
                             storage::make,      storage::release, storage::make_array,
                             storage::release_array, storage::slot, storage::reset,
                             storage::depends_on, storage::dependents, detach,
                             destroy_op};
// The comma expression performs the registration during static initialisation and yields true as
// the value to store.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_SURFACE, &kOps), true);

}  // namespace

void vmesh_preallocate_surfaces(int max_id) {
  (void)kRegistered;
  vmesh_preallocate_entities(VMESH_SURFACE, max_id);
}

// Gives the new record the model's default rate as it stands now; a later change of the default
// does not reach it. Registration is a separate step through vmesh_insert_surface.
vmesh_surface_rec* vmesh_create_surface(int id) {
  (void)kRegistered;
  auto* s = static_cast<vmesh_surface_rec*>(vmesh_create_entity(VMESH_SURFACE, id));
  s->rate = static_cast<float>(vmesh_model.default_rate);
  s->output_bassoc = vmesh_model.default_bassoc;
  return s;
}

void vmesh_insert_surface(vmesh_surface_rec* s) { vmesh_register_entity(VMESH_SURFACE, s); }

vmesh_surface_rec* vmesh_get_surface_by_id(int id) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_entity_by_id(VMESH_SURFACE, id));
}

vmesh_surface_rec* vmesh_lookup_surface(int id) { return vmesh_get_surface_by_id(id); }

vmesh_surface_rec* vmesh_get_next_surface(vmesh_surface_rec* s, int wrap) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_next_entity(VMESH_SURFACE, s, wrap));
}

vmesh_surface_rec* vmesh_get_prev_surface(vmesh_surface_rec* s, int wrap) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_prev_entity(VMESH_SURFACE, s, wrap));
}

int vmesh_count_surfaces() { return vmesh_count_entities(VMESH_SURFACE); }

vmesh_list_rec* vmesh_get_surface_list() { return vmesh_model.registry.lists[VMESH_REG_SURFACE]; }

vmesh_list_rec** vmesh_get_error_surfaces() { return &error_surfaces(); }

// A surface without a parent surface is its own root, and null gives null. The parent chain must
// be free of cycles, or the walk would not end.
vmesh_surface_rec* vmesh_get_root_surface(vmesh_surface_rec* s) {
  if (s == nullptr) return nullptr;
  while (s->parent != nullptr && s->parent->surface != nullptr) s = s->parent->surface;
  return s;
}

// Returns 0 at the first ancestor that is not virtual, otherwise 1. The surface itself is not
// tested, so one without a parent gives 1, as does null.
int vmesh_check_surface_virtual_ancestry(const vmesh_surface_rec* s) {
  for (; s != nullptr && s->parent != nullptr && s->parent->surface != nullptr; s = s->parent->surface)
    if (s->parent->surface->is_virtual == 0) return 0;
  return 1;
}

vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net) {
  // An id already in use is replaced. The old record leaves the registry, then gives up what it
  // owns, then its storage. Releasing earlier would set the id of an array slot to 0, and
  // vmesh_destroy_surface returns at once for id 0.
  if (vmesh_surface_rec* old = vmesh_get_surface_by_id(id)) {
    vmesh_unregister_entity(VMESH_SURFACE, old);
    vmesh_destroy_surface(old);
    release_record(old);
  }
  vmesh_surface_rec* s = vmesh_create_surface(id);
  s->degree_u = static_cast<int16_t>(degree_u);
  s->degree_v = static_cast<int16_t>(degree_v);
  s->knot_count_u = static_cast<int16_t>(knot_count_u);
  s->knot_count_v = static_cast<int16_t>(knot_count_v);
  s->knots_u = new double[static_cast<std::size_t>(knot_count_u)];
  s->knots_v = new double[static_cast<std::size_t>(knot_count_v)];
  std::copy(knots_u, knots_u + knot_count_u, s->knots_u);
  std::copy(knots_v, knots_v + knot_count_v, s->knots_v);
  s->multiplicity_u = new int16_t[static_cast<std::size_t>(knot_count_u)];
  s->multiplicity_v = new int16_t[static_cast<std::size_t>(knot_count_v)];
  // The returned count less one is the number of spans: the distinct knots 0, 0.5 and 1 bound two.
  s->spans_u = static_cast<int16_t>(vmesh_get_knot_multiplicity(knot_count_u, s->knots_u, s->multiplicity_u) - 1);
  s->spans_v = static_cast<int16_t>(vmesh_get_knot_multiplicity(knot_count_v, s->knots_v, s->multiplicity_v) - 1);
  s->ctrl_count_u = static_cast<int16_t>(ctrl_count_u);
  s->ctrl_count_v = static_cast<int16_t>(ctrl_count_v);
  const int n = ctrl_count_u * ctrl_count_v;
  s->ctrl_net = new vmesh_ctrl_point_rec*[static_cast<std::size_t>(n)];
  for (int i = 0; i < n; ++i) {
    vmesh_ctrl_point_rec* P = vmesh_create_ctrl_point();
    // Four doubles per point, u running fastest: with ctrl_count_u = 3, point (i = 1, j = 2) has
    // index 7 and reads net[28] to net[31]. The coordinates are not premultiplied by the weight,
    // because the evaluation does that itself.
    P->x = net[4 * i], P->y = net[4 * i + 1], P->z = net[4 * i + 2], P->weight = net[4 * i + 3];
    s->ctrl_net[i] = P;
  }
  // Registered last, so the registry receives a record whose knots and net are already filled.
  vmesh_insert_surface(s);
  return s;
}

void vmesh_destroy_surface_mesh(vmesh_surface_rec* s) {
  if (s == nullptr || s->id == 0) return;
  vmesh_release_face_listings(s);
  s->mesh_state = 0;
  std::fill(std::begin(s->mesh_counts), std::end(s->mesh_counts), 0);
  s->quad_count = 0;
  std::fill(std::begin(s->work_refs), std::end(s->work_refs), nullptr);
}

// Frees what the record owns, but leaves the record itself and its registry entry to the caller.
// The id is not changed here.
void vmesh_destroy_surface(vmesh_surface_rec* s, void* /*user*/) {
  if (s == nullptr || s->id == 0) return;
  // While the whole model or all surfaces are being torn down, the mesh is not released surface by
  // surface.
  if (vmesh_model.model_teardown == 0) vmesh_destroy_surface_mesh(s);
  vmesh_remove_item_list(&error_surfaces(), s);
  for (vmesh_list_rec** list : {&s->fixed_vertices, &s->fixed_curves, &s->fixed_surfaces, &s->fixed_shells,
                                &s->coincide_surfaces, &s->coincide_patches, &s->coincide_shells})
    *list = vmesh_destroy_list(*list);
  free_net(s);
  delete[] s->knots_u;
  delete[] s->knots_v;
  delete[] s->multiplicity_u;
  delete[] s->multiplicity_v;
  s->knots_u = s->knots_v = nullptr;
  s->multiplicity_u = s->multiplicity_v = nullptr;
  // This is the surface's own link record, which holds its box on the parent, not the parent
  // surface.
  delete s->parent;
  s->parent = nullptr;
  vmesh_free_attraction_list(s->attraction_list);
  s->duplicates = vmesh_destroy_list(s->duplicates);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    s->depends_on[k] = vmesh_destroy_list(s->depends_on[k]);
    s->dependents[k] = vmesh_destroy_list(s->dependents[k]);
  }
  delete[] s->node_property;
  delete[] s->elem_property;
  s->node_property = s->elem_property = nullptr;
}

void vmesh_remove_surface(vmesh_surface_rec* s, void* user) { vmesh_remove_entity(VMESH_SURFACE, s, user); }

// Takes the head of the list until the list is empty, which relies on vmesh_unregister_entity
// removing that head. The teardown flag gets its former value back at the end, so a call made
// within a larger teardown leaves it set.
void vmesh_destroy_all_surfaces() {
  const int32_t teardown = vmesh_model.model_teardown;
  vmesh_model.model_teardown = 1;
  while (vmesh_model.registry.lists[VMESH_REG_SURFACE] != nullptr) {
    auto* s = static_cast<vmesh_surface_rec*>(vmesh_model.registry.lists[VMESH_REG_SURFACE]->item);
    vmesh_unregister_entity(VMESH_SURFACE, s);
    vmesh_destroy_surface(s);
    release_record(s);
  }
  vmesh_model.model_teardown = teardown;
}
