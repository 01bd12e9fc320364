// The patch record of the mesher's binary model stream (current version 20; older
// versions are read) and the patch id lists.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr const char* kWrite = "vmesh_write_patch_to_file";
constexpr const char* kRead = "vmesh_read_patch_from_file";

// Dependency lists by kind: vertex, curve, surface, patch, shell, region, interface.
constexpr int kListKinds[VMESH_KIND_COUNT] = {VMESH_VERTEX, VMESH_CURVE, VMESH_SURFACE, VMESH_PATCH,
                                              VMESH_SHELL,  VMESH_REGION, VMESH_INTERFACE};

template <class T>
void put(const T& value) {
  vmesh_write_bytes(&value, sizeof(T), kWrite);
}

template <class T>
T get() {
  T value{};
  vmesh_read_bytes(&value, sizeof(T), kRead);
  return value;
}

int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }

void* get_ref(int kind) {
  const int32_t id = get<int32_t>();
  if (id < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  return id != 0 ? vmesh_get_entity_by_id(kind, id) : nullptr;
}

// The flags of items 14 and 16 in stream order.
int32_t* state_flags(vmesh_patch_rec* p, int k) {
  int32_t* fields[] = {&p->hidden, &p->is_virtual, &p->bounds_region, &p->discretized, &p->inner_claim,
                       &p->outer_claim, &p->planar};
  return fields[k];
}
int32_t* output_flags(vmesh_patch_rec* p, int k) {
  int32_t* fields[] = {&p->equidistant, &p->output_nodes, &p->output_elems, &p->output_bassoc,
                       &p->aux_flag_b,  &p->quad,         &p->mapped};
  return fields[k];
}

}  // namespace

void vmesh_write_patch_to_file(const vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0) return;
  auto* q = const_cast<vmesh_patch_rec*>(p);
  put(p->id), put(p->property), put(p->size), put(p->aux_flag_c), put(p->factor), put(p->attraction);
  put(p->aux_flag_d), put(p->epsilon), put(p->diagonal);
  for (double x : p->diagonal_point) put(x);
  put(p->aux_flag_a), put(p->iso), put(p->hole), put(p->slave), put(p->master), put(p->noslave), put(p->nomaster);
  for (int k = 0; k < 7; ++k) put(*state_flags(q, k));
  put(p->off_plane);
  for (int k = 0; k < 7; ++k) put(*output_flags(q, k));
  for (double x : p->extent) put(x);
  for (const double* v : {p->origin, p->normal, p->iso_direction})
    for (int k = 0; k < 3; ++k) put(v[k]);
  put(static_cast<int16_t>(p->iso_type));
  put<int32_t>(id_of(p->outer_region)), put<int32_t>(id_of(p->inner_region)), put<int32_t>(id_of(p->parent));
  for (const vmesh_list_rec* l : {p->vertices, p->curves_pos, p->curves_neg, p->fixed_vertices, p->fixed_curves})
    vmesh_write_entity_list_to_file(l);
  vmesh_write_attraction_list_to_file(p->attraction_list);
  vmesh_write_entity_list_to_file(p->duplicates);
  put(p->mirror_weak), put(p->mirror_simple), put(p->mirror_octree), put(p->mirror), put(p->mirror_octree_given);
  put<int32_t>(id_of(p->mirror_patch));
  put<int32_t>(id_of(p->lcs_curve1)), put<int32_t>(id_of(p->lcs_curve2));
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) vmesh_write_entity_list_to_file(p->depends_on[k]);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) vmesh_write_entity_list_to_file(p->dependents[k]);
  put(p->tri_elem_group), put(p->quad_elem_group);
  vmesh_write_string_to_file(p->node_property);
  vmesh_write_string_to_file(p->elem_property);
  for (const vmesh_list_rec* l : {p->coincide_surfaces, p->coincide_patches, p->coincide_shells})
    vmesh_write_entity_list_to_file(l);
}

void vmesh_read_patch_from_file(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0) return;
  const int V = vmesh_stream.version;
  if (get<int32_t>() != p->id) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  p->property = get<int32_t>();
  p->size = get<float>();
  if (V >= 15) p->aux_flag_c = get<int32_t>();
  p->factor = get<float>(), p->attraction = get<float>();
  p->aux_flag_d = get<int32_t>();
  if (V >= 9) p->epsilon = get<float>();
  if (V >= 10) {
    p->diagonal = get<int16_t>();
    for (double& x : p->diagonal_point) x = get<double>();
  }
  if (V >= 2) p->aux_flag_a = get<int32_t>();
  p->iso = get<int32_t>(), p->hole = get<int32_t>(), p->slave = get<int32_t>();
  if (V >= 20) p->master = get<int32_t>();
  if (V >= 15) p->noslave = get<int32_t>(), p->nomaster = get<int32_t>();
  for (int k = 0; k < 7; ++k) *state_flags(p, k) = get<int32_t>();
  if (V >= 12) p->off_plane = get<int32_t>();
  for (int k = 0; k < 7; ++k) *output_flags(p, k) = get<int32_t>();
  for (double& x : p->extent) x = get<double>();
  for (double* v : {p->origin, p->normal, p->iso_direction})
    for (int k = 0; k < 3; ++k) v[k] = get<double>();
  if (V >= 20) p->iso_type = get<int16_t>();
  p->outer_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  p->inner_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  if (V >= 8) p->parent = static_cast<vmesh_patch_rec*>(get_ref(VMESH_PATCH));
  vmesh_read_entity_list_from_file(&p->vertices, VMESH_VERTEX);
  vmesh_read_entity_list_from_file(&p->curves_pos, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&p->curves_neg, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&p->fixed_vertices, VMESH_VERTEX);
  vmesh_read_entity_list_from_file(&p->fixed_curves, VMESH_CURVE);
  vmesh_read_attraction_list_from_file(&p->attraction_list);
  if (V >= 6) vmesh_read_entity_list_from_file(&p->duplicates, VMESH_PATCH);
  if (V >= 12) p->mirror_weak = get<int32_t>(), p->mirror_simple = get<int32_t>();
  if (V >= 15) p->mirror_octree = get<int32_t>(), p->mirror = get<int32_t>();
  if (V >= 20)
    p->mirror_octree_given = get<int32_t>();
  else if (V >= 15)
    (void)get<int32_t>();
  p->mirror_patch = static_cast<vmesh_patch_rec*>(get_ref(VMESH_PATCH));
  if (V >= 10) {
    p->lcs_curve1 = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE));
    p->lcs_curve2 = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE));
  }
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (k + 1 < VMESH_KIND_COUNT || V >= 11) vmesh_read_entity_list_from_file(&p->depends_on[k], kListKinds[k]);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (k + 1 < VMESH_KIND_COUNT || V >= 11) vmesh_read_entity_list_from_file(&p->dependents[k], kListKinds[k]);
  if (V >= 19) {
    p->tri_elem_group = get<int32_t>(), p->quad_elem_group = get<int32_t>();
  } else {
    p->tri_elem_group = get<int16_t>(), p->quad_elem_group = get<int16_t>();
  }
  vmesh_read_string_from_file(&p->node_property);
  vmesh_read_string_from_file(&p->elem_property);
  vmesh_read_entity_list_from_file(&p->coincide_surfaces, VMESH_SURFACE);
  vmesh_read_entity_list_from_file(&p->coincide_patches, VMESH_PATCH);
  vmesh_read_entity_list_from_file(&p->coincide_shells, VMESH_SHELL);
  if (vmesh_settings.o.quad_hexa == 0) p->quad = p->mapped = 0;
}

void vmesh_write_patch_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_patch_list_from_file(vmesh_list_rec** list) { vmesh_read_entity_list_from_file(list, VMESH_PATCH); }
