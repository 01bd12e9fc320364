// The frame of the mesher's binary model stream: header, options block, counts, id
// lists and the records in kind order.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Saves the whole model to a binary stream and rebuilds it from one, accepting the current layout
// and older ones told apart by a version number. Writer and reader run through the same sequence
// without tags, so a change on one side needs its counterpart on the other, behind a version test.
// All ids precede the first record, which lets the reader create each entity bare and only then
// resolve the links between them. State passes through vmesh_settings, vmesh_run, vmesh_model and
// vmesh_stream, whose version field steers the record readers.
constexpr int32_t kSignature = 0x3d8b6d72;
constexpr int32_t kOldSignature = 0x50eff284;
constexpr int32_t kCompat[5] = {270882, 4327490, 255, 1, 15};
constexpr const char* kWrite = "vmesh_write_model_to_file";
constexpr const char* kRead = "vmesh_read_model_from_file";

// Copies the raw bytes of the value, so the argument's type fixes its width in the stream; it must
// agree with the type given to get, hence the int32_t and int16_t casts at the calls.
template <class T>
void put(const T& v) {
  vmesh_write_bytes(&v, sizeof(T), kWrite);
}

template <class T>
T get() {
  T v{};
  vmesh_read_bytes(&v, sizeof(T), kRead);
  return v;
}

// Must not return: read_name and the id loop would go straight on with the value they have just
// rejected.
[[noreturn]] void corrupt() { VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr); }

// A stored name into a buffer of 513 characters: a length of 0 keeps the buffer's name;
// a negative one, or one the buffer cannot hold, is a corrupt stream.
void read_name(char* buffer) {
  const int32_t n = get<int32_t>();
  if (n < 0 || n > 512) corrupt();
  if (n == 0) return;
  // The length leaves out the terminating zero but n + 1 bytes follow it, so the largest length,
  // 512, fills all 513 characters. The name lands in text first, and buffer changes only once the
  // read is done.
  char text[513];
  vmesh_read_bytes(text, n + 1, kRead);
  text[n] = '\0';
  std::memcpy(buffer, text, static_cast<size_t>(n) + 1);
}

// names[3] is left out of the options block, so reading a stream does not replace the name shown
// in messages.
const char* binary_name() { return vmesh_settings.o.names[3]; }

// Counts in stream order: vertex, curve, surface, patch, shell, region, interface.
void model_counts(int32_t counts[7]) {
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) counts[k] = vmesh_model.registry.counts[k];
}

// Each kind's record writer and reader, in registry order; a kind without them cannot
// be stored yet.
struct kind_records {
  void* (*create)(int id);
  void (*write)(const void* record);
  void (*read)(void* record);
};

// The wrappers from here to read_interface give the typed functions the void* signatures of
// kind_records; calling the typed ones through a cast function pointer would be undefined
// behaviour.
void* create_vertex(int id) { return vmesh_create_vertex(id); }
void write_vertex(const void* r) { vmesh_write_vertex_to_file(static_cast<const vmesh_vertex_rec*>(r)); }
void read_vertex(void* r) { vmesh_read_vertex_from_file(static_cast<vmesh_vertex_rec*>(r)); }
void* create_curve(int id) { return vmesh_create_curve(id); }
void write_curve(const void* r) { vmesh_write_curve_to_file(static_cast<const vmesh_curve_rec*>(r)); }
void read_curve(void* r) { vmesh_read_curve_from_file(static_cast<vmesh_curve_rec*>(r)); }
void* create_surface(int id) { return vmesh_create_surface(id); }
void write_surface(const void* r) { vmesh_write_surface_to_file(static_cast<const vmesh_surface_rec*>(r)); }
void read_surface(void* r) { vmesh_read_surface_from_file(static_cast<vmesh_surface_rec*>(r)); }
void* create_patch(int id) { return vmesh_create_patch(id); }
void write_patch(const void* r) { vmesh_write_patch_to_file(static_cast<const vmesh_patch_rec*>(r)); }
void read_patch(void* r) { vmesh_read_patch_from_file(static_cast<vmesh_patch_rec*>(r)); }
void* create_shell(int id) { return vmesh_create_shell(id); }
void write_shell(const void* r) { vmesh_write_shell_to_file(static_cast<const vmesh_shell_rec*>(r)); }
void read_shell(void* r) { vmesh_read_shell_from_file(static_cast<vmesh_shell_rec*>(r)); }
void* create_region(int id) { return vmesh_create_region(id); }
void write_region(const void* r) { vmesh_write_region_to_file(static_cast<const vmesh_region_rec*>(r)); }
void read_region(void* r) { vmesh_read_region_from_file(static_cast<vmesh_region_rec*>(r)); }
void* create_interface(int id) { return vmesh_create_interface(id); }
void write_interface(const void* r) { vmesh_write_interface_to_file(static_cast<const vmesh_interface_rec*>(r)); }
void read_interface(void* r) { vmesh_read_interface_from_file(static_cast<vmesh_interface_rec*>(r)); }

// Indexed by the registry position k that also indexes registry.lists, counts and max_ids;
// swapping two rows would hand records to the wrong reader.
const kind_records kRecords[VMESH_KIND_COUNT] = {
    {create_vertex, write_vertex, read_vertex},
    {create_curve, write_curve, read_curve},
    {create_surface, write_surface, read_surface},
    {create_patch, write_patch, read_patch},
    {create_shell, write_shell, read_shell},
    {create_region, write_region, read_region},
    {create_interface, write_interface, read_interface}};

}  // namespace

void vmesh_write_options_to_file() {
  const vmesh_options_rec& o = vmesh_settings.o;
  put(o.hash_size);
  for (int32_t m : o.max_ids) put(m);
  for (double v : {o.eps, o.uniform_size, o.default_size, o.size_factor, o.curvature_rate, o.rate_factor,
                   o.curve_density})
    put(v);
  // Every run of this build stores all options (the glue sets -Z), so the writer always
  // writes the whole block.
  put(int32_t{1});
  vmesh_write_string_to_file(o.names[1]);
  vmesh_write_string_to_file(o.names[2]);
  vmesh_write_string_to_file(o.names[4]);
  for (int32_t v : {o.smoothing, o.warnings_off, o.quad_hexa, o.convexity, o.include_virtual,
                    o.curvature_violation, o.boundary_conforming, o.bassoc, o.silence, o.degree, o.renumbering,
                    o.smoothing_type, o.output_spec, o.quality, o.listing_size, o.shifts[0], o.shifts[1]})
    put(v);
  for (double v : {o.bg_factor, o.octant_excess, o.transition[0], o.transition[1], o.root_size}) put(v);
  put(o.origin_given);
  for (double v : o.origin) put(v);
}

// Overwrites vmesh_settings.o field by field; a field that the stream's version lacks keeps the
// value it had before the call.
void vmesh_read_options_from_file(int version) {
  vmesh_options_rec& o = vmesh_settings.o;
  o.hash_size = get<int32_t>();
  for (int k = 0; k < 7; ++k)
    if (k < 6 || version >= 11) o.max_ids[k] = get<int32_t>();
  for (double* v : {&o.eps, &o.uniform_size, &o.default_size, &o.size_factor, &o.curvature_rate, &o.rate_factor})
    *v = get<double>();
  if (version >= 7) o.curve_density = get<double>();
  o.store_all = get<int32_t>();
  // Without the full block nothing more was stored: the next bytes are already the counts, and the
  // other settings stay as they are.
  if (o.store_all != 1) return;
  read_name(o.names[1]);
  read_name(o.names[2]);
  read_name(o.names[4]);
  o.smoothing = get<int32_t>();
  // Up to version 15 the silence word sits here and can only switch silence on; a 0 leaves the
  // current setting. The version test must come first, since from 16 on a get here would swallow
  // warnings_off.
  if (version <= 15 && get<int32_t>() == 1) o.silence = 1;
  if (version >= 11) o.warnings_off = get<int32_t>();
  for (int32_t* v : {&o.quad_hexa, &o.convexity, &o.include_virtual, &o.curvature_violation,
                     &o.boundary_conforming, &o.bassoc})
    *v = get<int32_t>();
  if (version >= 16) o.silence = get<int32_t>();
  for (int32_t* v : {&o.degree, &o.renumbering, &o.smoothing_type, &o.output_spec, &o.quality, &o.listing_size,
                     &o.shifts[0], &o.shifts[1]})
    *v = get<int32_t>();
  o.bg_factor = get<double>();
  o.octant_excess = get<double>();
  if (version >= 11) o.transition[0] = get<double>(), o.transition[1] = get<double>();
  o.root_size = get<double>();
  o.origin_given = get<int32_t>();
  for (double& x : o.origin) x = get<double>();
}

void vmesh_write_model_to_file() {
  put(kSignature);
  put(VMESH_STREAM_VERSION);
  for (int32_t w : kCompat) put(w);
  put(static_cast<int16_t>(vmesh_run.version_major));
  put(static_cast<int16_t>(vmesh_run.version_minor));
  vmesh_write_options_to_file();
  int32_t counts[7];
  model_counts(counts);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (counts[k] != 0 && kRecords[k].write == nullptr) VMESH_ERROR(VMESH_BIN_OUTPUT_ERROR, 3865, kWrite, nullptr);
  for (int32_t c : counts) put(c);
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    int written = 0;
    for (vmesh_list_rec* l = vmesh_model.registry.lists[k]; l != nullptr; l = l->next) {
      // The id is read through the record's address, so each record type must keep an int32_t id
      // as its first member.
      const int32_t id = *static_cast<const int32_t*>(l->item);
      if (id == 0) continue;
      put(id);
      ++written;
    }
    // The reader takes exactly counts[k] ids, so a differing number would put everything after
    // this list out of step.
    if (written != counts[k]) VMESH_ERROR(VMESH_MANIP_ERROR, 3189, kWrite, nullptr);
  }
  // Records follow in list order with no separators. Entries with id 0, left out of the ids, still
  // reach the writer, and vmesh_write_vertex_to_file returns at once for them.
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    for (vmesh_list_rec* l = vmesh_model.registry.lists[k]; l != nullptr; l = l->next) kRecords[k].write(l->item);
}

void vmesh_read_model_from_file() {
  if (vmesh_run.fresh == 0) {
    VMESH_WARNING(8025, "%s", binary_name());
    ++vmesh_run.warning_count;
    vmesh_run.binary_reload = 1;
    vmesh_destroy_model(1);
    vmesh_run.binary_reload = 0;
  }
  // Cleared before the first byte is read, so the next call destroys whatever this one has built.
  vmesh_run.fresh = 0;
  const int32_t signature = get<int32_t>();
  int32_t version = 0;
  if (signature == kSignature) {
    version = get<int32_t>();
    int32_t w[5];
    for (int32_t& x : w) x = get<int32_t>();
    // The third check word depends on the version: a version 19 stream must hold 63, a version 20
    // one 255.
    const int32_t third = version < 20 ? 63 : 255;
    if (w[0] != kCompat[0] || w[1] != kCompat[1] || w[2] != third || w[3] != kCompat[3] || w[4] != kCompat[4])
      VMESH_ERROR(VMESH_MANIP_ERROR, 3011, kRead, "%s", binary_name());
    vmesh_stream.legacy_bezier = 0;
  } else if (signature == kOldSignature) {
    const int32_t combined = get<int32_t>();
    version = get<int32_t>();
    const int32_t last = get<int32_t>();
    // In this header the check word precedes the version but depends on it: the base is 123564203,
    // so a version 18 stream must hold 123564234.
    const int32_t base = 123456789 + 107414;
    const int32_t expected = base + (version <= 16 ? 19 : version <= 19 ? 31 : 255);
    if (combined != expected || last != 16) VMESH_ERROR(VMESH_MANIP_ERROR, 3011, kRead, "%s", binary_name());
    vmesh_stream.legacy_bezier = 1;
  } else {
    VMESH_ERROR(VMESH_MANIP_ERROR, 3010, kRead, "%s", binary_name());
  }
  // The check words alone would let a version of 0 through, so the range is tested for both
  // signatures before any field is read by version.
  if (version < 1 || version > VMESH_STREAM_VERSION) VMESH_ERROR(VMESH_MANIP_ERROR, 3011, kRead, "%s", binary_name());
  vmesh_stream.version = version;
  vmesh_run.version_major = get<int16_t>();
  vmesh_run.version_minor = get<int16_t>();
  // Comes before the registry is allocated, because hash_size and max_ids from the stream set its
  // size.
  vmesh_read_options_from_file(version);
  // The records that follow drop their structured requests when the stored run had -H.
  vmesh_model.option_H_flag = vmesh_settings.o.quad_hexa != 0 ? 1 : 0;
  // Below version 11 the seventh count is not stored and stays 0, so no interface ids or records
  // are read.
  int32_t counts[7] = {};
  for (int k = 0; k < 7; ++k)
    if (k < 6 || version >= 11) counts[k] = get<int32_t>();
  for (int k = 0; k < 7; ++k)
    if (counts[k] < 0) corrupt();
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    if (counts[k] != 0 && kRecords[k].read == nullptr) VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3865, kRead, nullptr);
  vmesh_allocate_registry(vmesh_settings.o.hash_size, vmesh_settings.o.max_ids);
  vmesh_model.registry.hash_order = 0;  // buckets are filled unsorted, then sorted
  for (int k = 0; k < VMESH_KIND_COUNT; ++k) {
    const int kind = vmesh_registry_kind(k);
    // A limit of 0 means that the kind has no upper bound on its ids.
    const int max_id = vmesh_model.registry.max_ids[k];
    for (int32_t i = 0; i < counts[k]; ++i) {
      const int32_t id = get<int32_t>();
      // An id outside the kind's slots, or twice, cannot come from the writer.
      if (id <= 0 || (max_id != 0 && id > max_id) || vmesh_get_entity_by_id(kind, id) != nullptr) corrupt();
      // Only the id is known at this point; the other fields arrive in the record pass, once every
      // id can be looked up.
      vmesh_register_entity_from_stream(kind, kRecords[k].create(id));
    }
  }
  vmesh_finish_stream_registration();
  // Records are matched to entities by list position alone, so the lists must by now run in the
  // order in which the ids were stored.
  for (int k = 0; k < VMESH_KIND_COUNT; ++k)
    for (vmesh_list_rec* l = vmesh_model.registry.lists[k]; l != nullptr; l = l->next) kRecords[k].read(l->item);
  vmesh_stream.version = VMESH_STREAM_VERSION;
}
