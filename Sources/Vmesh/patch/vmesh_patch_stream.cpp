// The patch record of the mesher's binary model stream (current version 20; older
// versions are read) and the patch id lists.
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_face_stream.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Moves one patch record between memory and the model stream, field by field, through the
// vmesh_face_stream helpers. Reader and writer must keep the same order and the same value types.
// The writer emits the full current layout, while the reader tests vmesh_stream.version before
// each field that older streams lack. The flags go through two pointer tables shared by both
// directions, references travel as ids, and the entity lists and a tail close the record.
constexpr const char* kWrite = "vmesh_write_patch_to_file";
constexpr const char* kRead = "vmesh_read_patch_from_file";

template <class T>
void put(const T& value) {
  // T is deduced from the field passed in, so changing a field's type in the record changes what
  // is written, while the reader names its types by hand.
  vmesh_face_stream::put(value, kWrite);
}

template <class T>
T get() {
  return vmesh_face_stream::get<T>(kRead);
}

int32_t id_of(const void* record) { return vmesh_face_stream::id_of(record); }

void* get_ref(int kind) { return vmesh_face_stream::get_ref(kind, kRead); }

// The flags of items 14 and 16 in stream order.
int32_t* state_flags(vmesh_patch_rec* p, int k) {
  // Reader and writer both index this table with k from 0 to 6, so its order is the stream order;
  // moving an entry would load existing streams into the wrong flags.
  int32_t* fields[] = {&p->hidden, &p->is_virtual, &p->bounds_region, &p->discretized, &p->inner_claim,
                       &p->outer_claim, &p->planar};
  return fields[k];
}
int32_t* output_flags(vmesh_patch_rec* p, int k) {
  // Separate from the first table because off_plane lies between the two groups in the stream.
  int32_t* fields[] = {&p->equidistant, &p->output_nodes, &p->output_elems, &p->output_bassoc,
                       &p->aux_flag_b,  &p->quad,         &p->mapped};
  return fields[k];
}

}  // namespace

void vmesh_write_patch_to_file(const vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0) return;
  // The flag tables hand out mutable pointers, hence the cast; the writer only reads through them.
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
  // The reader restores these five lists one by one, in this order.
  for (const vmesh_list_rec* l : {p->vertices, p->curves_pos, p->curves_neg, p->fixed_vertices, p->fixed_curves})
    vmesh_write_entity_list_to_file(l);
  vmesh_face_stream::write_tail(p, p->mirror_patch, kWrite);
}

void vmesh_read_patch_from_file(vmesh_patch_rec* p) {
  // The id must be set before the call: with a zero id nothing is consumed, matching the writer's
  // skip, and any other id must equal the one in the stream.
  if (p == nullptr || p->id == 0) return;
  const int V = vmesh_stream.version;
  if (get<int32_t>() != p->id) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  p->property = get<int32_t>();
  p->size = get<float>();
  // A field the stream is too old for keeps what the record already holds. Version 12, for
  // example, supplies epsilon, the diagonal and off_plane, but not aux_flag_c, master or iso_type.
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
  // master stands before noslave and nomaster in the stream but needs a later version, so the two
  // tests cannot be merged.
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
  vmesh_face_stream::read_tail(p, p->mirror_patch, VMESH_PATCH, kRead);
}

void vmesh_write_patch_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_patch_list_from_file(vmesh_list_rec** list) { vmesh_read_entity_list_from_file(list, VMESH_PATCH); }
