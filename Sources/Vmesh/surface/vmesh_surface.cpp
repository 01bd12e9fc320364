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
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/zelto_glue.h"

namespace {

// The surface side of the model's tables: the preallocated array (when the kind has a
// maximum id), the list of all surfaces, hash buckets and the input order.
struct SurfaceTables {
  int32_t max_id = 0;
  vmesh_surface_rec* array = nullptr;
  vmesh_list_rec* list = nullptr;
  vmesh_list_rec** hash = nullptr;
  vmesh_bilist_rec order;
  int32_t count = 0;
  vmesh_list_rec* error_surfaces = nullptr;
};

SurfaceTables& tables() {
  static SurfaceTables t;
  return t;
}

int32_t entity_id(const void* item) { return *static_cast<const int32_t*>(item); }

void insert_ordered(vmesh_list_rec** list, vmesh_surface_rec* s) {
  vmesh_list_rec** at = list;
  if (vmesh_model.list_order == 1)
    while (*at != nullptr && entity_id((*at)->item) < s->id) at = &(*at)->next;
  else if (vmesh_model.list_order == -1)
    while (*at != nullptr && entity_id((*at)->item) > s->id) at = &(*at)->next;
  vmesh_add_item_to_head(at, s);
}

vmesh_surface_rec* search_list(vmesh_list_rec* list, int id) {
  for (; list != nullptr; list = list->next) {
    const int32_t at = entity_id(list->item);
    if (at == id) return static_cast<vmesh_surface_rec*>(list->item);
    if ((vmesh_model.list_order == 1 && at > id) || (vmesh_model.list_order == -1 && at < id)) return nullptr;
  }
  return nullptr;
}

vmesh_list_rec** bucket(int id) {
  const int H = vmesh_model.hash_size;
  return &tables().hash[((id - 1) % H + H) % H];
}

bool in_array(const vmesh_surface_rec* s) {
  const SurfaceTables& t = tables();
  return t.array != nullptr && s >= t.array && s < t.array + t.max_id;
}

void unlink_surface(vmesh_surface_rec* s) {
  SurfaceTables& t = tables();
  const int id = s->id < 0 ? -s->id : s->id;
  vmesh_detach_item_bilist(&t.order, s);
  vmesh_remove_item_list(&t.list, s);
  if (vmesh_model.hash_size > 1 && t.hash != nullptr) vmesh_remove_item_list(bucket(id), s);
  --t.count;
}

// The record itself: back to a free slot, or freed.
void release_record(vmesh_surface_rec* s) {
  if (in_array(s))
    s->id = 0;
  else
    delete s;
}

// A boundary point belongs to the curve of a side it lies on; without any such curve
// (a free-standing surface) the surface owns it.
bool owns_point(const vmesh_surface_rec* s, int i, int j) {
  const int nu = s->ctrl_count_u, nv = s->ctrl_count_v;
  const bool on_side[4] = {j == 0, i == 0, j == nv - 1, i == nu - 1};
  for (int k = 0; k < 4; ++k)
    if (on_side[k] && s->curve[k] != nullptr) return false;
  return true;
}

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

void release_listing(vmesh_pool_rec*& listing, bool release) {
  if (release) vmesh_destroy_pool(listing);
  listing = nullptr;
}

// The item's node in the list gets a null item (the list is being walked).
void replace_item(vmesh_list_rec* list, const void* item, const char* routine) {
  for (; list != nullptr; list = list->next)
    if (list->item == item) {
      list->item = nullptr;
      return;
    }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3705, routine, nullptr);
}

// The dependency lists of the records of another kind. Only curves and surfaces carry
// them in this build; the other kinds join when their records do.
vmesh_list_rec** dependents_of(int kind, void* entity) {
  if (kind == VMESH_CURVE) return static_cast<vmesh_curve_rec*>(entity)->dependents;
  if (kind == VMESH_SURFACE) return static_cast<vmesh_surface_rec*>(entity)->dependents;
  return nullptr;
}

// Removal of a dependent of any kind; kinds whose removal is not built here cannot be
// dependents of a surface yet.
void remove_entity(int kind, void* entity, void* user) {
  if (kind == VMESH_SURFACE) return vmesh_remove_surface(static_cast<vmesh_surface_rec*>(entity), user);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_remove_surface", nullptr);
}

// Kinds of the dependency lists in registry order.
constexpr int kKinds[VMESH_SURFACE_KINDS] = {VMESH_VERTEX, VMESH_CURVE,  VMESH_SURFACE,  VMESH_PATCH,
                                             VMESH_SHELL,  VMESH_REGION, VMESH_INTERFACE};
constexpr int kSurfaceList = 2;

void leave_depends_on(vmesh_surface_rec* s) {
  for (int k = 0; k < VMESH_SURFACE_KINDS; ++k)
    for (vmesh_list_rec* l = s->depends_on[k]; l != nullptr; l = l->next) {
      if (l->item == nullptr) continue;
      vmesh_list_rec** theirs = dependents_of(kKinds[k], l->item);
      if (theirs == nullptr) continue;
      if (entity_id(l->item) > 0)
        vmesh_detach_item_list(&theirs[kSurfaceList], s);
      else
        replace_item(theirs[kSurfaceList], s, "vmesh_remove_surface");
    }
}

void leave_curves(vmesh_surface_rec* s, const vmesh_surface_rec* bounded) {
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr) vmesh_remove_item_list(&c->bounded_surfaces, bounded);
}

void leave_partners(vmesh_surface_rec* s) {
  for (vmesh_list_rec* l = s->duplicates; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_surface_rec*>(l->item);
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->duplicates, s);
  }
  for (vmesh_list_rec* l = s->coincide_surfaces; l != nullptr; l = l->next) {
    auto* d = static_cast<vmesh_surface_rec*>(l->item);
    if (d != nullptr && d->id > 0) vmesh_remove_item_list(&d->coincide_surfaces, s);
  }
}

}  // namespace

void vmesh_preallocate_surfaces(int max_id) {
  SurfaceTables& t = tables();
  delete[] t.array;
  t.array = max_id > 0 ? new vmesh_surface_rec[static_cast<std::size_t>(max_id)] : nullptr;
  t.max_id = max_id > 0 ? max_id : 0;
}

vmesh_surface_rec* vmesh_create_surface(int id) {
  SurfaceTables& t = tables();
  vmesh_surface_rec* s = nullptr;
  if (t.max_id != 0 && id != 0) {
    if (id > t.max_id || id < 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3214, "vmesh_create_surface", "%d", id);
    s = &t.array[id - 1];
    *s = vmesh_surface_rec{};
  } else {
    s = new (std::nothrow) vmesh_surface_rec;
    if (s == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_surface", nullptr);
  }
  s->id = id;
  s->rate = static_cast<float>(vmesh_model.default_rate);
  s->output_bassoc = vmesh_model.default_bassoc;
  return s;
}

void vmesh_insert_surface(vmesh_surface_rec* s) {
  SurfaceTables& t = tables();
  if (vmesh_model.hash_size > 1) {
    if (t.hash == nullptr) t.hash = new vmesh_list_rec*[static_cast<std::size_t>(vmesh_model.hash_size)]();
    insert_ordered(bucket(s->id), s);
  }
  insert_ordered(&t.list, s);
  vmesh_append_item_bilist(&t.order, s);
  ++t.count;
}

vmesh_surface_rec* vmesh_get_surface_by_id(int id) {
  const SurfaceTables& t = tables();
  if (id <= 0) return nullptr;
  if (t.max_id != 0) {
    if (id > t.max_id) return nullptr;
    vmesh_surface_rec* s = &t.array[id - 1];
    return s->id != 0 ? s : nullptr;
  }
  if (vmesh_model.hash_size <= 1 || t.hash == nullptr) return search_list(t.list, id);
  return search_list(*bucket(id), id);
}

vmesh_surface_rec* vmesh_lookup_surface(int id) { return vmesh_get_surface_by_id(id); }

vmesh_surface_rec* vmesh_get_next_surface(vmesh_surface_rec* s, int wrap) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_next_bilist_item(&tables().order, s, wrap));
}

vmesh_surface_rec* vmesh_get_prev_surface(vmesh_surface_rec* s, int wrap) {
  return static_cast<vmesh_surface_rec*>(vmesh_get_prev_bilist_item(&tables().order, s, wrap));
}

int vmesh_count_surfaces() { return tables().count; }

vmesh_list_rec* vmesh_get_surface_list() { return tables().list; }

vmesh_list_rec** vmesh_get_error_surfaces() { return &tables().error_surfaces; }

vmesh_surface_rec* vmesh_get_root_surface(vmesh_surface_rec* s) {
  if (s == nullptr) return nullptr;
  while (s->parent != nullptr && s->parent->surface != nullptr) s = s->parent->surface;
  return s;
}

int vmesh_check_surface_virtual_ancestry(const vmesh_surface_rec* s) {
  for (; s != nullptr && s->parent != nullptr && s->parent->surface != nullptr; s = s->parent->surface)
    if (s->parent->surface->is_virtual == 0) return 0;
  return 1;
}

vmesh_surface_rec* vmesh_create_surface(int id, int degree_u, int degree_v, int knot_count_u, const double* knots_u,
                                        int knot_count_v, const double* knots_v, int ctrl_count_u, int ctrl_count_v,
                                        const double* net) {
  if (vmesh_surface_rec* old = vmesh_get_surface_by_id(id)) {
    unlink_surface(old);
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
  s->spans_u = static_cast<int16_t>(vmesh_get_knot_multiplicity(knot_count_u, s->knots_u, s->multiplicity_u) - 1);
  s->spans_v = static_cast<int16_t>(vmesh_get_knot_multiplicity(knot_count_v, s->knots_v, s->multiplicity_v) - 1);
  s->ctrl_count_u = static_cast<int16_t>(ctrl_count_u);
  s->ctrl_count_v = static_cast<int16_t>(ctrl_count_v);
  const int n = ctrl_count_u * ctrl_count_v;
  s->ctrl_net = new vmesh_ctrl_point_rec*[static_cast<std::size_t>(n)];
  for (int i = 0; i < n; ++i) {
    vmesh_ctrl_point_rec* P = vmesh_create_ctrl_point();
    P->x = net[4 * i], P->y = net[4 * i + 1], P->z = net[4 * i + 2], P->weight = net[4 * i + 3];
    s->ctrl_net[i] = P;
  }
  vmesh_insert_surface(s);
  return s;
}

void vmesh_destroy_surface_mesh(vmesh_surface_rec* s) {
  if (s == nullptr || s->id == 0) return;
  if (s->hole == 0) {
    if (s->discretized != 0) {
      const bool nodes = s->output_nodes == 0 || s->slave == 1 || (s->master == 1 && vmesh_run.discretized == 0);
      release_listing(s->node_listing, nodes);
      release_listing(s->face_listing, s->output_elems == 0);
      release_listing(s->quad_listing, s->output_elems == 0);
    } else {
      release_listing(s->node_listing, true);
      release_listing(s->face_listing, true);
      release_listing(s->quad_listing, true);
    }
    release_listing(s->edge_listing, true);
  }
  s->node_listing = s->edge_listing = s->face_listing = s->quad_listing = nullptr;
  s->mesh_state = 0;
  s->discretized = 0;
  std::fill(std::begin(s->mesh_counts), std::end(s->mesh_counts), 0);
  s->quad_count = 0;
  std::fill(std::begin(s->work_refs), std::end(s->work_refs), nullptr);
}

void vmesh_destroy_surface(vmesh_surface_rec* s, void* /*user*/) {
  if (s == nullptr || s->id == 0) return;
  if (vmesh_model.model_teardown == 0) vmesh_destroy_surface_mesh(s);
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
  delete s->parent;
  s->parent = nullptr;
  for (vmesh_list_rec* l = s->attraction_list; l != nullptr; l = l->next) {
    auto* a = static_cast<vmesh_attraction_rec*>(l->item);
    if (a == nullptr) continue;
    vmesh_destroy_list(a->list);
    delete a;
  }
  s->attraction_list = vmesh_destroy_list(s->attraction_list);
  s->duplicates = vmesh_destroy_list(s->duplicates);
  for (int k = 0; k < VMESH_SURFACE_KINDS; ++k) {
    s->depends_on[k] = vmesh_destroy_list(s->depends_on[k]);
    s->dependents[k] = vmesh_destroy_list(s->dependents[k]);
  }
  delete[] s->node_property;
  delete[] s->elem_property;
  s->node_property = s->elem_property = nullptr;
}

void vmesh_remove_surface(vmesh_surface_rec* s, void* user) {
  if (s == nullptr || s->id <= 0) return;
  const int id = s->id;
  s->id = -id;
  for (int k = 0; k < VMESH_SURFACE_KINDS; ++k)
    for (vmesh_list_rec* l = s->dependents[k]; l != nullptr; l = l->next)
      if (l->item != nullptr) remove_entity(kKinds[k], l->item, user);
  vmesh_output_message(stderr, "Removing surface %ld\n", static_cast<long>(id));
  leave_depends_on(s);
  leave_curves(s, s);
  vmesh_surface_rec* parent = s->parent != nullptr ? s->parent->surface : nullptr;
  if (parent != nullptr && parent->id > 0) {
    vmesh_remove_item_list(&parent->fixed_surfaces, s);
    leave_curves(s, parent);
  }
  leave_partners(s);
  unlink_surface(s);
  vmesh_destroy_surface(s);
  release_record(s);
}

void vmesh_destroy_all_surfaces() {
  SurfaceTables& t = tables();
  const int32_t teardown = vmesh_model.model_teardown;
  vmesh_model.model_teardown = 1;
  while (t.list != nullptr) {
    auto* s = static_cast<vmesh_surface_rec*>(t.list->item);
    unlink_surface(s);
    vmesh_destroy_surface(s);
    release_record(s);
  }
  delete[] t.hash;
  t.hash = nullptr;
  vmesh_destroy_bilist(&t.order);
  t.count = 0;
  t.error_surfaces = vmesh_destroy_list(t.error_surfaces);
  vmesh_model.model_teardown = teardown;
}
