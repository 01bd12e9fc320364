// The shell record of the mesher's binary model stream (current version 20; older
// versions are read) and the shell id lists.
#include <new>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_face_stream.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Writes and reads one shell as a flat run of values with no field tags, so the two routines must
// name the same fields in the same order and widths. The reader takes fields added by later
// versions only when the stream's version has them. Records of other kinds travel as ids and are
// looked up again on reading. Both names here are passed down for error reports.
constexpr const char* kWrite = "vmesh_write_shell_to_file";
constexpr const char* kRead = "vmesh_read_shell_from_file";

template <class T>
void put(const T& value) {
  vmesh_face_stream::put(value, kWrite);
}

template <class T>
T get() {
  return vmesh_face_stream::get<T>(kRead);
}

int32_t id_of(const void* record) { return vmesh_face_stream::id_of(record); }

void* get_ref(int kind) { return vmesh_face_stream::get_ref(kind, kRead); }

// The flag words after nomaster, in stream order.
int32_t* flags(vmesh_shell_rec* h, int k) {
  int32_t* fields[] = {&h->hidden,      &h->is_virtual,   &h->bounds_region, &h->discretized, &h->inner_claim,
                       &h->outer_claim, &h->aux_flag_e,   &h->equidistant,   &h->output_nodes, &h->output_elems,
                       &h->output_bassoc, &h->aux_flag_b, &h->quad,          &h->mapped};
  return fields[k];
}
// Must equal the number of entries in the table of flags: a larger count would index past it, a
// smaller one would shift all that follows in the stream.
constexpr int kFlagCount = 14;

}  // namespace

void vmesh_write_shell_to_file(const vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0) return;
  // The flag table hands out writable pointers; the writer only reads through them.
  auto* q = const_cast<vmesh_shell_rec*>(h);
  put(h->id), put(h->property), put(h->size), put(h->rate), put(h->factor), put(h->attraction);
  put(h->aux_flag_d), put(h->diagonal);
  for (double x : h->diagonal_point) put(x);
  put(h->aux_flag_a), put(h->hole), put(h->slave), put(h->master), put(h->noslave), put(h->nomaster);
  for (int k = 0; k < kFlagCount; ++k) put(*flags(q, k));
  const vmesh_bg_surface_rec* bg = h->bg_surface;
  // Id 0 stands for no background surface, and the box follows only when there is one.
  put<int32_t>(bg != nullptr ? id_of(bg->surface) : 0);
  if (bg != nullptr && bg->surface != nullptr)
    for (double x : {bg->u_min, bg->v_min, bg->u_max, bg->v_max}) put(x);
  for (double x : h->extent) put(x);
  put<int32_t>(id_of(h->outer_region)), put<int32_t>(id_of(h->inner_region)), put<int32_t>(id_of(h->parent));
  for (const vmesh_list_rec* l : {h->vertices, h->curves_pos, h->curves_neg, h->fixed_vertices, h->fixed_curves})
    vmesh_write_entity_list_to_file(l);
  vmesh_face_stream::write_tail(h, h->mirror_shell, kWrite);
}

void vmesh_read_shell_from_file(vmesh_shell_rec* h) {
  if (h == nullptr || h->id == 0) return;
  const int V = vmesh_stream.version;
  // The caller sets the id before reading; the stream's must agree with it.
  if (get<int32_t>() != h->id) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  h->property = get<int32_t>();
  h->size = get<float>(), h->rate = get<float>(), h->factor = get<float>(), h->attraction = get<float>();
  h->aux_flag_d = get<int32_t>();
  // Fields newer than the stream are left as they were. A version 12 stream, for example, gives
  // the diagonal and its point but no master, noslave or nomaster.
  if (V >= 10) {
    h->diagonal = get<int16_t>();
    for (double& x : h->diagonal_point) x = get<double>();
  }
  if (V >= 2) h->aux_flag_a = get<int32_t>();
  h->hole = get<int32_t>(), h->slave = get<int32_t>();
  if (V >= 20) h->master = get<int32_t>();
  if (V >= 15) h->noslave = get<int32_t>(), h->nomaster = get<int32_t>();
  for (int k = 0; k < kFlagCount; ++k) *flags(h, k) = get<int32_t>();
  const int32_t bg_id = get<int32_t>();
  if (bg_id < 0) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr);
  if (bg_id != 0) {
    // The shell's earlier background record is freed before its replacement is made. With a stream
    // id of 0 this block is skipped and the earlier record stays.
    delete h->bg_surface;
    h->bg_surface = new (std::nothrow) vmesh_bg_surface_rec;
    if (h->bg_surface == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kRead, nullptr);
    h->bg_surface->surface = vmesh_get_surface_by_id(bg_id);
    // The order of the box is both minima, then both maxima, as written.
    for (double* x : {&h->bg_surface->u_min, &h->bg_surface->v_min, &h->bg_surface->u_max, &h->bg_surface->v_max})
      *x = get<double>();
  }
  for (double& x : h->extent) x = get<double>();
  h->outer_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  h->inner_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  if (V >= 8) h->parent = static_cast<vmesh_shell_rec*>(get_ref(VMESH_SHELL));
  // The five lists come back in the writer's order; their kinds are not interchangeable, since
  // each list's ids are looked up by the kind given here.
  vmesh_read_entity_list_from_file(&h->vertices, VMESH_VERTEX);
  vmesh_read_entity_list_from_file(&h->curves_pos, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&h->curves_neg, VMESH_CURVE);
  vmesh_read_entity_list_from_file(&h->fixed_vertices, VMESH_VERTEX);
  vmesh_read_entity_list_from_file(&h->fixed_curves, VMESH_CURVE);
  vmesh_face_stream::read_tail(h, h->mirror_shell, VMESH_SHELL, kRead);
}

void vmesh_write_shell_list_to_file(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void vmesh_read_shell_list_from_file(vmesh_list_rec** list) { vmesh_read_entity_list_from_file(list, VMESH_SHELL); }
