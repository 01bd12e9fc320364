// Shell records: creation with their defaults, the model's shell tables, destruction,
// removal with everything built on them, and the box, distance and mesh area of a shell.
#include "Vmesh/vmesh_shell.h"

#include <algorithm>
#include <new>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_entity_release.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Only the curves' side of the link changes here: h leaves their bounded_shells, while its own
// curves_pos and curves_neg stay whole because detach walks them again afterwards.
void leave_curves(vmesh_list_rec* curves, const vmesh_shell_rec* h) {
  for (vmesh_list_rec* l = curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c == nullptr) continue;
    vmesh_remove_item_list(&c->bounded_shells, h);
    vmesh_curve_rec* top = vmesh_get_physical_parent_curve(c);
    // The physical parent may list the shell too, so it is cleaned as well; when the curve is its
    // own parent, the removal above has already done it.
    if (top != nullptr && top != c) vmesh_remove_item_list(&top->bounded_shells, h);
  }
}

// The removal's own detachments, after the dependency lists: the boundary curves, the
// background surface, the region the shell is fixed in, duplicates and coincidences.
void detach(void* record) {
  auto* h = static_cast<vmesh_shell_rec*>(record);
  leave_curves(h->curves_pos, h);
  leave_curves(h->curves_neg, h);
  // The curves are released only after both lists have dropped h from bounded_shells, and a
  // virtual shell skips this step.
  if (h->is_virtual == 0) {
    vmesh_release_bounding_curves(h->curves_pos);
    vmesh_release_bounding_curves(h->curves_neg);
  }
  // The fixed vertices and curves keep no link to a shell that is gone.
  for (vmesh_list_rec* l = h->fixed_vertices; l != nullptr; l = l->next)
    if (auto* v = static_cast<vmesh_vertex_rec*>(l->item)) vmesh_remove_item_list(&v->fixed_shells, h);
  for (vmesh_list_rec* l = h->fixed_curves; l != nullptr; l = l->next)
    if (auto* c = static_cast<vmesh_curve_rec*>(l->item)) vmesh_remove_item_list(&c->inner_shells, h);
  vmesh_surface_rec* bg = h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
  if (bg != nullptr && bg->id > 0) vmesh_remove_item_list(&bg->fixed_shells, h);
  // A shell counts as fixed inside a region when that region lies on both of its sides; one that
  // separates two regions, or has a region on one side only, skips this removal.
  if (h->outer_region != nullptr && h->outer_region == h->inner_region && h->outer_region->id > 0)
    vmesh_remove_item_list(&h->outer_region->fixed_shells, h);
  // Duplicate and coincidence links are held on both sides, so h is taken out of each partner's
  // list; h's own lists are left as they are here.
  for (vmesh_list_rec* l = h->duplicates; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_shell_rec*>(l->item);
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->duplicates, h);
  }
  for (vmesh_list_rec* l = h->coincide_surfaces; l != nullptr; l = l->next)
    if (auto* s = static_cast<vmesh_surface_rec*>(l->item)) vmesh_remove_item_list(&s->coincide_shells, h);
  for (vmesh_list_rec* l = h->coincide_patches; l != nullptr; l = l->next)
    if (auto* p = static_cast<vmesh_patch_rec*>(l->item)) vmesh_remove_item_list(&p->coincide_shells, h);
  for (vmesh_list_rec* l = h->coincide_shells; l != nullptr; l = l->next)
    if (auto* o = static_cast<vmesh_shell_rec*>(l->item)) vmesh_remove_item_list(&o->coincide_shells, h);
  // Its subshells outlive it and must not name it as their parent.
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_SHELL]; l != nullptr; l = l->next)
    if (auto* o = static_cast<vmesh_shell_rec*>(l->item); o != nullptr && o->parent == h) o->parent = nullptr;
}

void destroy_op(void* record, void* user) { vmesh_destroy_shell(static_cast<vmesh_shell_rec*>(record), user); }

using storage = vmesh_kind_storage<vmesh_shell_rec>;
// The entries are matched to the fields of vmesh_kind_ops by position, so their order must follow
// that struct. The detach and destroy_op entries are what generic code can call for a shell
// through untyped pointers.
const vmesh_kind_ops kOps = {"shell",           3216,          1,
                             storage::make,      storage::release, storage::make_array,
                             storage::release_array, storage::slot, storage::reset,
                             storage::depends_on, storage::dependents, detach,
                             destroy_op};
// The comma expression runs the registration while static objects are initialised and then yields
// true. kOps stands above it, so the table is ready when its address is handed over.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_SHELL, &kOps), true);

// A box holds its minimum in entries 0 to 2 and its maximum in 3 to 5. With x from 0 to 1, a point
// at x = 3 leaves box[0] at 0 and raises box[3] to 3. The box must already hold values.
void grow(double box[6], const double P[3]) {
  for (int k = 0; k < 3; ++k) box[k] = std::min(box[k], P[k]), box[k + 3] = std::max(box[k + 3], P[k]);
}

}  // namespace

vmesh_shell_rec* vmesh_create_shell(int id) {
  (void)kRegistered;
  auto* h = static_cast<vmesh_shell_rec*>(vmesh_create_entity(VMESH_SHELL, id));
  // The model's defaults are copied at creation, so changing them later does not alter shells that
  // already exist.
  h->rate = static_cast<float>(vmesh_model.default_rate);
  h->output_bassoc = vmesh_model.default_bassoc;
  return h;
}

void vmesh_insert_shell(vmesh_shell_rec* h) { vmesh_register_entity(VMESH_SHELL, h); }

vmesh_shell_rec* vmesh_get_shell_by_id(int id) {
  return static_cast<vmesh_shell_rec*>(vmesh_get_entity_by_id(VMESH_SHELL, id));
}

vmesh_shell_rec* vmesh_lookup_shell(int id) { return vmesh_get_shell_by_id(id); }

vmesh_shell_rec* vmesh_get_next_shell(vmesh_shell_rec* h, int wrap) {
  return static_cast<vmesh_shell_rec*>(vmesh_get_next_entity(VMESH_SHELL, h, wrap));
}

vmesh_shell_rec* vmesh_get_prev_shell(vmesh_shell_rec* h, int wrap) {
  return static_cast<vmesh_shell_rec*>(vmesh_get_prev_entity(VMESH_SHELL, h, wrap));
}

void vmesh_destroy_shell_mesh(vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0) return;
  vmesh_reset_face_common_mesh(h);
}

void vmesh_destroy_shell(vmesh_shell_rec* h, void*) {
  if (h == nullptr || h->id == 0) return;
  // While the whole model is being torn down the mesh reset is skipped, but the links and the
  // background record below are still released.
  if (vmesh_model.model_teardown == 0) vmesh_destroy_shell_mesh(h);
  vmesh_destroy_face_common_links(h);
  // The shell owns this record, not the surface it points to. Clearing the pointer keeps a second
  // call from deleting it twice; the shell record itself is not freed here.
  delete h->bg_surface;
  h->bg_surface = nullptr;
  vmesh_remove_item_list(&vmesh_model.error_shells, h);
}

void vmesh_remove_shell(vmesh_shell_rec* h, void* user) { vmesh_remove_entity(VMESH_SHELL, h, user); }

namespace {

// The vector is built on first use and returned by reference, so keeping, relinking and releasing
// all work on the same one.
std::vector<vmesh_shell_rec*>& kept_shells() {
  static std::vector<vmesh_shell_rec*> kept;
  return kept;
}

// Items are replaced in place, every occurrence of them, so the order and number of nodes do not
// change.
void repoint(vmesh_list_rec* list, const void* from, void* to) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item == from) l->item = to;
}

// In the list of each entity that list names.
template <class T>
void repoint_in_each(vmesh_list_rec* list, vmesh_list_rec* T::*field, const void* from, void* to) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (auto* t = static_cast<T*>(l->item)) repoint(t->*field, from, to);
}

// True when the record is a slot of the registry's contiguous shell array. The range is half open:
// with a maximum id of 4, the slots first to first + 3 are inside.
bool in_shell_array(const vmesh_shell_rec* h) {
  const vmesh_registry_rec& r = vmesh_model.registry;
  void* array = r.arrays[VMESH_REG_SHELL];
  if (array == nullptr) return false;
  const auto* first = static_cast<const vmesh_shell_rec*>(array);
  return h >= first && h < first + r.max_ids[VMESH_REG_SHELL];
}

// Everything that names the slot's record names the separate copy instead.
void move_links(vmesh_shell_rec* from, vmesh_shell_rec* to) {
  // The neighbours are found through the lists of the copy, and the old record serves only as the
  // address to look for. Each entity the shell depends on names it among its shell dependents,
  // where the address is swapped.
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    const vmesh_kind_ops* base = vmesh_get_kind_ops(vmesh_registry_kind(k));
    if (base == nullptr) continue;
    for (vmesh_list_rec* l = to->depends_on[k]; l != nullptr; l = l->next)
      if (l->item != nullptr) repoint(base->dependents(l->item)[VMESH_REG_SHELL], from, to);
  }
  if (to->bg_surface != nullptr && to->bg_surface->surface != nullptr)
    repoint(to->bg_surface->surface->fixed_shells, from, to);
  repoint_in_each(to->duplicates, &vmesh_shell_rec::duplicates, from, to);
  repoint_in_each(to->fixed_vertices, &vmesh_vertex_rec::fixed_shells, from, to);
  repoint_in_each(to->fixed_curves, &vmesh_curve_rec::inner_shells, from, to);
  repoint_in_each(to->coincide_surfaces, &vmesh_surface_rec::coincide_shells, from, to);
  repoint_in_each(to->coincide_patches, &vmesh_patch_rec::coincide_shells, from, to);
  repoint_in_each(to->coincide_shells, &vmesh_shell_rec::coincide_shells, from, to);
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_SHELL]; l != nullptr; l = l->next)
    if (auto* o = static_cast<vmesh_shell_rec*>(l->item); o != nullptr && o->parent == from) o->parent = to;
  // Shells kept earlier are searched separately, since their parent may be the record that is
  // moving and the registry list need not hold them.
  for (vmesh_shell_rec* o : kept_shells())
    if (o->parent == from) o->parent = to;
  repoint(vmesh_model.error_shells, from, to);
}

}  // namespace

// Id 0 makes the entity walks and most shell functions pass over the record. The returned pointer
// can differ from h, so callers must go on with the result.
vmesh_shell_rec* vmesh_keep_empty_shell(vmesh_shell_rec* h) {
  if (h == nullptr) return nullptr;
  h->id = 0;
  vmesh_shell_rec* kept = h;
  if (in_shell_array(h)) {
    // An array slot cannot be deleted on its own, so its content moves to a separate record. The
    // slot is then reset to defaults, which leaves the links and background record to the copy
    // alone.
    kept = new (std::nothrow) vmesh_shell_rec(*h);
    if (kept == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_keep_empty_shell", nullptr);
    move_links(h, kept);
    *h = vmesh_shell_rec{};
  }
  kept_shells().push_back(kept);
  return kept;
}

const std::vector<vmesh_shell_rec*>& vmesh_empty_shells() { return kept_shells(); }

// Only the list nodes go: the entities they name may be gone already.
void vmesh_release_empty_shells() {
  // Deleting each record is valid because vmesh_keep_empty_shell stores a separate copy in place
  // of any array slot. The error list drops the shell first so that it keeps no dangling pointer.
  for (vmesh_shell_rec* h : kept_shells()) {
    vmesh_destroy_face_common_links(h);
    delete h->bg_surface;
    vmesh_remove_item_list(&vmesh_model.error_shells, h);
    delete h;
  }
  kept_shells().clear();
}

// The box is left unwritten for a null or id 0 shell, and also when there is neither a usable
// parameter range nor a boundary curve.
void vmesh_get_shell_box(vmesh_shell_rec* h, double box[6]) {
  if (h == nullptr || h->id == 0) return;
  const vmesh_bg_surface_rec* bg = h->bg_surface;
  bool started = false;
  // An inverted parameter range, such as u_min 1 and u_max 0, is empty; the box then comes from
  // the boundary curves alone.
  if (bg != nullptr && bg->surface != nullptr && bg->u_min <= bg->u_max && bg->v_min <= bg->v_max) {
    vmesh_get_surface_uv_box_extent(bg->surface, box, bg->u_min, bg->v_min, bg->u_max, bg->v_max);
    started = true;
  }
  for (vmesh_list_rec* list : {h->curves_pos, h->curves_neg})
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      double cb[6];
      vmesh_get_curve_box(static_cast<vmesh_curve_rec*>(l->item), cb);
      // Without a surface box the first curve's box becomes the start, because grow would
      // otherwise compare against unset values.
      if (!started) std::copy(cb, cb + 6, box), started = true;
      grow(box, cb);
      grow(box, cb + 3);
    }
}

double vmesh_get_shell_point_square_distance(const vmesh_shell_rec* h, const double P[3], double uv[2]) {
  if (h == nullptr || h->bg_surface == nullptr || h->bg_surface->surface == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_shell_point_square_distance", nullptr);
  // The distance is squared and measured to the background surface, not to the part inside the
  // shell's boundary. Compare it with a squared tolerance: 0.01 for a tolerance of 0.1. The
  // convexity check uses the returned uv to evaluate the normal.
  return vmesh_get_surface_point_square_distance(h->bg_surface->surface, P, uv);
}

double vmesh_get_shell_mesh_area(const vmesh_shell_rec* h) { return vmesh_get_face_common_mesh_area(h); }
