// Region records: creation, lookup, input order, mesh reset, removal, the curve between
// two vertices and the binary stream record.
#include "Vmesh/vmesh_region.h"

#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr const char* kWrite = "vmesh_write_region_to_file";
constexpr const char* kRead = "vmesh_read_region_from_file";

// Adapts vmesh_destroy_region to the untyped signature that the kind table takes.
void destroy_op(void* record, void* ignored) { vmesh_destroy_region(static_cast<vmesh_region_rec*>(record), ignored); }

// The boundary entities outlive a removed region: their side links to it go.
template <class T>
void forget_sides(vmesh_list_rec* list, const vmesh_region_rec* r) {
  for (; list != nullptr; list = list->next) {
    auto* e = static_cast<T*>(list->item);
    if (e == nullptr) continue;
    // The two sides are tested separately, so a region lying on both sides of an entity is cleared
    // from both. With region 1 inside and region 2 outside, removing 1 leaves bounds_region alone;
    // removing 2 afterwards sets it to 0.
    if (e->inner_region == r) e->inner_region = nullptr;
    if (e->outer_region == r) e->outer_region = nullptr;
    if (e->inner_region == nullptr && e->outer_region == nullptr) e->bounds_region = 0;
  }
}

// Finds the entities through the region's own boundary lists, so it has to run before
// vmesh_destroy_region, which destroys those lists.
void detach_op(void* record) {
  const auto* r = static_cast<const vmesh_region_rec*>(record);
  forget_sides<vmesh_surface_rec>(r->boundary_surfaces, r);
  forget_sides<vmesh_patch_rec>(r->boundary_patches, r);
  forget_sides<vmesh_shell_rec>(r->boundary_shells, r);
}

const vmesh_kind_ops kOps = vmesh_make_kind_ops<vmesh_region_rec>("region", 3217, 0, detach_op, destroy_op);
// The registration is a side effect of initialising this constant. It must stay below kOps,
// because objects in one source file are initialised in order of definition, and kOps must live as
// long as the program since its address is handed over.
const bool kRegistered = (vmesh_set_kind_ops(VMESH_REGION, &kOps), true);

// The type of the argument sets what goes into the stream, so a field whose type changes also
// changes the record. Calls that write ids name int32_t explicitly to match the reader.
template <class T>
void put(const T& v) { vmesh_put_value(v, kWrite); }
template <class T>
T get() { return vmesh_get_value<T>(kRead); }

// Reads the id without knowing the record type, which works only while each record passed in
// starts with an int32_t id. That lets it serve the untyped base pointer too. Null is written as
// 0.
int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }


// Shared by writer and reader: both must agree on which kinds are followed by a base id, or the
// fields after it would be read from the wrong place.
bool base_kind_known(int kind) { return kind == VMESH_SURFACE || kind == VMESH_PATCH || kind == VMESH_SHELL; }

void free_lists(vmesh_region_rec* r) {
  for (vmesh_list_rec** list : {&r->fixed_vertices, &r->fixed_curves, &r->fixed_surfaces, &r->fixed_patches,
                                &r->fixed_shells, &r->boundary_surfaces, &r->boundary_patches, &r->boundary_shells})
    *list = vmesh_destroy_list(*list);
  vmesh_destroy_dependency_lists(r->depends_on, r->dependents);
}

}  // namespace

vmesh_region_rec* vmesh_create_region(int id) {
  (void)kRegistered;
  return static_cast<vmesh_region_rec*>(vmesh_create_entity(VMESH_REGION, id));
}

vmesh_region_rec* vmesh_get_region_by_id(int id) {
  return static_cast<vmesh_region_rec*>(vmesh_get_entity_by_id(VMESH_REGION, id));
}

vmesh_region_rec* vmesh_get_next_region(vmesh_region_rec* r, int wrap) {
  return static_cast<vmesh_region_rec*>(vmesh_get_next_entity(VMESH_REGION, r, wrap));
}

vmesh_region_rec* vmesh_get_prev_region(vmesh_region_rec* r, int wrap) {
  return static_cast<vmesh_region_rec*>(vmesh_get_prev_entity(VMESH_REGION, r, wrap));
}

// The listings hold pointers only: the records stay in the mesh's pools, which the output
// walks, so freeing them loses nothing the output has taken over.
void vmesh_release_region_listings(vmesh_region_rec* r) {
  // Each pointer is set to null after its pool is destroyed, because vmesh_destroy_region can
  // release the listings twice, once through vmesh_reset_region_mesh and once directly.
  if (r == nullptr) return;
  for (vmesh_pool_rec*& l : r->mesh_listings_a) vmesh_destroy_pool(l), l = nullptr;
  for (vmesh_pool_rec*& l : r->mesh_listings_b) vmesh_destroy_pool(l), l = nullptr;
}

// Takes the region back to its state without a mesh; geometry, boundary lists and extrusion data
// stay. A region with id 0 is left untouched.
void vmesh_reset_region_mesh(vmesh_region_rec* r) {
  if (r == nullptr || r->id == 0) return;
  r->volume = 0.0f;
  r->discretized = 0;
  // Entries 8 and 9 keep their values through a reset; the other thirteen go to zero.
  for (int k = 0; k < 15; ++k)
    if (k != 8 && k != 9) r->mesh_counters_a[k] = 0;
  for (int32_t& c : r->mesh_counters_b) c = 0;
  vmesh_release_region_listings(r);
  // The map pointers are dropped here, not freed.
  for (void*& p : r->map_refs) p = nullptr;
  for (int32_t*& p : r->map_counts) p = nullptr;
  // The cleared value of an index is -1, not 0.
  for (int32_t& i : r->map_indices) i = -1;
  r->top = nullptr;
}

// Frees what the region holds but not the record itself. The side links of boundary entities are
// not touched here; that is the work of detach_op.
void vmesh_destroy_region(vmesh_region_rec* r, void*) {
  if (r == nullptr || r->id == 0) return;
  if (vmesh_run.mesh_absent == 0) vmesh_reset_region_mesh(r);
  // Needed for the case where mesh_absent is nonzero and the reset above was skipped.
  vmesh_release_region_listings(r);
  free_lists(r);
  // Both strings have to come from new[] to match delete[]; null is allowed.
  delete[] r->node_property;
  delete[] r->elem_property;
  r->node_property = r->elem_property = nullptr;
}

void vmesh_remove_region(vmesh_region_rec* r, void* user) { vmesh_remove_entity(VMESH_REGION, r, user); }

namespace {

template <class E>
bool any_bounds(const vmesh_list_rec* n, const vmesh_region_rec* r) {
  for (; n != nullptr; n = n->next) {
    const auto* e = static_cast<const E*>(n->item);
    if (e != nullptr && (e->inner_region == r || e->outer_region == r)) return true;
  }
  return false;
}

// Fixed in the region, or used by a surface, patch or shell with the region on a side.
bool belongs_to(const vmesh_curve_rec* c, const vmesh_region_rec* r) {
  // The cheap direct comparison comes first, and the lists of adjoining faces are walked only if
  // it fails.
  return c->region == r || any_bounds<vmesh_surface_rec>(c->bounded_surfaces, r) ||
         any_bounds<vmesh_patch_rec>(c->bounded_patches, r) || any_bounds<vmesh_shell_rec>(c->bounded_shells, r);
}

}  // namespace

// Returns the single curve of the region that joins the two vertices. Null means that there is
// none, that there are several, or that a vertex has no physical parent.
vmesh_curve_rec* vmesh_find_curve_between_vertices(vmesh_vertex_rec* a, vmesh_vertex_rec* b,
                                                   const vmesh_region_rec* region) {
  // Both ends are compared through their physical parents, so different vertex records with the
  // same parent count as one vertex. Only the curves listed at the parent of a are searched.
  a = vmesh_get_physical_parent_vertex(a);
  b = vmesh_get_physical_parent_vertex(b);
  if (a == nullptr || b == nullptr) return nullptr;
  vmesh_curve_rec* found = nullptr;
  for (vmesh_list_rec* n = a->bounded_curves; n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    if (c == nullptr) continue;
    // Picks the end away from a. On a closed curve both ends resolve to a, so it can match only
    // when b is the same vertex.
    vmesh_vertex_rec* other = vmesh_get_physical_parent_vertex(c->vertex1) == a ? c->vertex2 : c->vertex1;
    if (vmesh_get_physical_parent_vertex(other) != b || !belongs_to(c, region)) continue;
    // A second match makes the answer ambiguous: two arcs of the region between the same two
    // vertices give null, not the first arc.
    if (found != nullptr) return nullptr;
    found = c;
  }
  return found;
}

// The box holds the three minima in slots 0 to 2 and the three maxima in slots 3 to 5. List items
// are dereferenced without a test, so the boundary lists must not hold null.
void vmesh_get_region_box(const vmesh_region_rec* r, double box[6]) {
  bool any = false;
  auto add = [&](const double b[6]) {
    for (int k = 0; k < 3; ++k) {
      // The first extent is copied because box holds nothing usable yet. Later ones widen it: x
      // ranges 0 to 2 and 1 to 5 give 0 to 5.
      box[k] = any ? std::min(box[k], b[k]) : b[k];
      box[k + 3] = any ? std::max(box[k + 3], b[k + 3]) : b[k + 3];
    }
    // Set after the loop, so that all three axes of the first extent are copied.
    any = true;
  };
  for (const vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next) {
    double b[6];
    vmesh_get_surface_extent(static_cast<const vmesh_surface_rec*>(n->item), b);
    add(b);
  }
  for (const vmesh_list_rec* n = r->boundary_patches; n != nullptr; n = n->next)
    add(static_cast<const vmesh_patch_rec*>(n->item)->extent);
  for (const vmesh_list_rec* n = r->boundary_shells; n != nullptr; n = n->next)
    add(static_cast<const vmesh_shell_rec*>(n->item)->extent);
  // A region with no boundary entities gets a box of zeros instead of unset values.
  if (!any) std::fill(box, box + 6, 0.0);
}

void vmesh_write_region_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_region_list_from_file(vmesh_list_rec** list) { vmesh_read_entity_list_from_file(list, VMESH_REGION); }

// The order of the writes is the record format, and vmesh_read_region_from_file must follow it
// field by field. A null region or one with id 0 writes nothing.
void vmesh_write_region_to_file(const vmesh_region_rec* r) {
  if (r == nullptr || r->id == 0) return;
  put(r->id);
  put(r->property);
  for (float x : {r->size, r->iso_size, r->factor, r->volume}) put(x);
  for (int32_t x : {r->reserved_a, r->iso, r->hole, r->is_virtual, r->extrude, r->equidistant, r->discretized,
                    r->output_nodes, r->output_elems, r->hexa, r->mapped, r->reserved_b})
    put(x);
  for (double x : r->box) put(x);
  for (double x : r->iso_dir1) put(x);
  for (double x : r->iso_dir2) put(x);
  // Links to other records go out as ids, and the reader turns them back into pointers.
  put<int32_t>(id_of(r->parent));
  for (const vmesh_list_rec* list : {r->boundary_surfaces, r->boundary_patches, r->boundary_shells,
                                     r->fixed_vertices, r->fixed_curves, r->fixed_surfaces, r->fixed_patches,
                                     r->fixed_shells})
    vmesh_write_entity_list_to_file(list);
  for (const vmesh_curve_rec* c : r->lcs_curves) put<int32_t>(id_of(c));
  // The extrusion block exists only when extrude is 1, a value the reader already has by then
  // because it was written further up.
  if (r->extrude == 1) {
    for (int32_t x : {r->weak, r->simple, r->octree_mirror, r->octree_mirror_given, id_of(r->extrusion_curve),
                      r->base_given, r->base_kind})
      put(x);
    if (base_kind_known(r->base_kind)) put<int32_t>(id_of(r->base));
  }
  for (const vmesh_list_rec* list : r->depends_on) vmesh_write_entity_list_to_file(list);
  for (const vmesh_list_rec* list : r->dependents) vmesh_write_entity_list_to_file(list);
  for (int32_t g : r->elem_groups) put(g);
  vmesh_write_string_to_file(r->node_property);
  vmesh_write_string_to_file(r->elem_property);
}

// Reads the record in the writer's order and skips fields that the stream's version does not have;
// those keep the value already in the record. The region must have a nonzero id on entry, even
// though the id is then replaced from the stream.
void vmesh_read_region_from_file(vmesh_region_rec* r) {
  if (r == nullptr || r->id == 0) return;
  const int version = vmesh_stream.version;
  r->id = get<int32_t>();
  r->property = get<int32_t>();
  r->size = get<float>();
  // Without this test a version 14 stream would deliver its factor as iso_size, and each later
  // field would shift by one value.
  if (version >= 15) r->iso_size = get<float>();
  r->factor = get<float>();
  r->volume = get<float>();
  if (version >= 2) r->reserved_a = get<int32_t>();
  if (version >= 5) r->iso = get<int32_t>();
  r->hole = get<int32_t>();
  r->is_virtual = get<int32_t>();
  if (version >= 12) r->extrude = get<int32_t>(), r->equidistant = get<int32_t>();
  // The writer emits these in one run with the fields around them, so the version tests may split
  // the run but not reorder it.
  for (int32_t* x : {&r->discretized, &r->output_nodes, &r->output_elems, &r->hexa, &r->mapped}) *x = get<int32_t>();
  if (version >= 11) r->reserved_b = get<int32_t>();
  for (double& x : r->box) x = get<double>();
  if (version >= 5) {
    for (double& x : r->iso_dir1) x = get<double>();
    for (double& x : r->iso_dir2) x = get<double>();
  }
  if (version >= 14) r->parent = static_cast<vmesh_region_rec*>(vmesh_read_entity_ref_from_file(VMESH_REGION));
  vmesh_read_entity_list_from_file(&r->boundary_surfaces, VMESH_SURFACE);
  vmesh_read_entity_list_from_file(&r->boundary_patches, VMESH_PATCH);
  vmesh_read_entity_list_from_file(&r->boundary_shells, VMESH_SHELL);
  vmesh_read_entity_list_from_file(&r->fixed_vertices, VMESH_VERTEX);
  vmesh_read_entity_list_from_file(&r->fixed_curves, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&r->fixed_surfaces, VMESH_SURFACE);
  vmesh_read_entity_list_from_file(&r->fixed_patches, VMESH_PATCH);
  vmesh_read_entity_list_from_file(&r->fixed_shells, VMESH_SHELL);
  if (version >= 2)
    for (vmesh_curve_rec*& c : r->lcs_curves) c = static_cast<vmesh_curve_rec*>(vmesh_read_entity_ref_from_file(VMESH_CURVE));
  // Relies on extrude as read above.
  if (version >= 12 && r->extrude == 1) {
    r->weak = get<int32_t>();
    if (version >= 15) r->simple = get<int32_t>(), r->octree_mirror = get<int32_t>();
    if (version >= 20) r->octree_mirror_given = get<int32_t>();
    r->extrusion_curve = static_cast<vmesh_curve_rec*>(vmesh_read_entity_ref_from_file(VMESH_CURVE));
    if (version >= 15) r->base_given = get<int32_t>();
    // Must be read before the base, since it decides whether a base id follows and in which kind
    // of entity that id is looked up.
    r->base_kind = get<int32_t>();
    // A region saved before its base was found holds no base id and must reload.
    if (r->base_kind != -1 && !base_kind_known(r->base_kind)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRead, nullptr);
    if (base_kind_known(r->base_kind)) r->base = vmesh_read_entity_ref_from_file(r->base_kind);
  }
  // The slot number selects the entity kind through vmesh_registry_kind. Streams before version 11
  // have no list for the VMESH_REG_INTERFACE slot, so reading one would consume the next slot's
  // data.
  for (vmesh_list_rec** group : {r->depends_on, r->dependents})
    for (int k = 0; k < VMESH_KIND_COUNT; ++k)
      if (k != VMESH_REG_INTERFACE || version >= 11) vmesh_read_entity_list_from_file(&group[k], vmesh_registry_kind(k));
  // Older streams hold 16-bit groups. The cast through uint16_t keeps large numbers positive: a
  // stored -2 becomes 65534.
  for (int32_t& g : r->elem_groups)
    g = version >= 19 ? get<int32_t>() : static_cast<uint16_t>(get<int16_t>());
  vmesh_read_string_from_file(&r->node_property);
  vmesh_read_string_from_file(&r->elem_property);
  // Structured meshing switched off (option -H) drops the stored requests.
  if (vmesh_model.option_H_flag == 0) r->hexa = r->mapped = 0;
}
