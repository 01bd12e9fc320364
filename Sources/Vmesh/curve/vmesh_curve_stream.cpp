// The curve record of the mesher's binary model stream (current version 20; older
// versions and the legacy Bezier-only streams are read) and the curve id lists.
#include <cstddef>
#include <cstring>
#include <new>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"

namespace {

constexpr const char* kWrite = "vmesh_write_curve_to_file";
constexpr const char* kRead = "vmesh_read_curve_from_file";

// Dependency lists by kind: vertex, curve, surface, patch, shell, region, interface.
constexpr int kListKinds[VMESH_KIND_COUNT] = {VMESH_VERTEX, VMESH_CURVE, VMESH_SURFACE, VMESH_PATCH,
                                              VMESH_SHELL,  VMESH_REGION, VMESH_INTERFACE};

// The bytes go out exactly as they lie in memory, so the type of the argument fixes the width in
// the stream. Changing the type of a record field that is passed here changes the format, and the
// matching get call must change with it.
template <class T>
void put(const T& value) {
  vmesh_write_bytes(&value, sizeof(T), kWrite);
}

// Callers name T explicitly, so the stream width stays visible at the call and may differ from the
// field that receives it, as with a 16-bit value read into a 32-bit field.
template <class T>
T get() {
  T value{};
  vmesh_read_bytes(&value, sizeof(T), kRead);
  return value;
}

// Being noreturn, it lets the checks below carry on without a return path: whatever follows a
// check may rely on the condition having held.
[[noreturn]] void corrupt() { VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr); }

// Reads the first four bytes of the record as its id, so it works only for records whose first
// member is an int32_t id. Null gives 0, the stream's mark for no reference.
int32_t id_of(const void* record) { return record != nullptr ? *static_cast<const int32_t*>(record) : 0; }

void put_ref(const void* record) { put<int32_t>(id_of(record)); }

// An id as the writer can have written it: 0 for none, else positive.
int32_t get_id() {
  const int32_t id = get<int32_t>();
  if (id < 0) corrupt();
  return id;
}

// A reference resolves only if the entity can already be found by its id, so the records must be
// registered before the curves that name them are read. Id 0 gives null without a lookup.
void* get_ref(int kind) {
  const int32_t id = get_id();
  return id != 0 ? vmesh_get_entity_by_id(kind, id) : nullptr;
}

// The count goes first and includes nodes with a null item; those are written as id 0, which
// read_list drops, so the list read back can be shorter than the count.
void write_list(const vmesh_list_rec* list) {
  put<int32_t>(vmesh_count_list_items(list));
  for (; list != nullptr; list = list->next) put<int32_t>(id_of(list->item));
}

// Ids that name no entity are left out; the list keeps the stream order.
void read_list(vmesh_list_rec** list, int kind) {
  // The count is the number of ids in the stream, not of items kept: an id is consumed even when
  // it resolves to nothing, or the following fields would be read from the wrong place.
  const int32_t count = get<int32_t>();
  if (count < 0) corrupt();
  for (int32_t i = 0; i < count; ++i)
    if (void* item = get_ref(kind)) vmesh_add_item_to_head(list, item);
  // Adding at the head built the list backwards: ids 4, 7, 9 gave 9, 7, 4. The reversal covers the
  // whole list, so the order holds only for a list that was empty on entry.
  vmesh_reverse_list(list);
}

int side_count(const vmesh_surface_rec* s, int side) {
  return side == 0 || side == 2 ? s->ctrl_count_u : s->ctrl_count_v;
}

// The first and last points belong to the end vertices and are left to them; a polygon of two
// points therefore writes nothing.
void write_points(vmesh_ctrl_point_rec* const* points, int count) {
  for (int i = 1; i + 1 < count; ++i) vmesh_write_ctrl_point_to_file(points[i]);
}

// A polygon of count references: the end vertices' points at the ends, new points read
// in order inside. It is handed to its owner before the points are read, so that a
// failed read leaves nothing that the curve's destruction does not free.
void read_points(const vmesh_curve_rec* c, int count, vmesh_ctrl_point_rec*** into) {
  // The trailing parentheses null the array, so the entries not yet reached are null if a later
  // read fails.
  auto** points = new (std::nothrow) vmesh_ctrl_point_rec*[static_cast<size_t>(count)]();
  if (points == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kRead, nullptr);
  *into = points;
  // The ends are shared with the vertices, not copied. Both vertices must be set, which the
  // callers check, and must already have their control points.
  points[0] = c->vertex1->ctrl_point;
  points[count - 1] = c->vertex2->ctrl_point;
  for (int i = 1; i + 1 < count; ++i) {
    // The new point is stored in the array before its data is read, so it has an owner even when
    // the read fails.
    points[i] = vmesh_create_ctrl_point();
    vmesh_read_ctrl_point_from_file(points[i]);
  }
}

// The counts go before the arrays because the reader sizes its arrays from them. There are spans +
// 1 multiplicities of 2 bytes, one for each distinct knot, and knot_count knots of 8 bytes.
void write_geometry(const vmesh_curve_rec* c) {
  put(c->degree);
  put(c->t_start);
  put(c->t_end);
  put(c->spans);
  put(c->knot_count);
  put(c->ctrl_count);
  vmesh_write_bytes(c->multiplicity, 2 * (c->spans + 1), kWrite);
  vmesh_write_bytes(c->knots, 8 * c->knot_count, kWrite);
}

// Degree, counts and multiplicities must describe one clamped polygon the arrays of 16
// can hold; anything else is a corrupt stream.
void check_geometry(const vmesh_curve_rec* c) {
  // A clamped polygon needs one knot more than points plus degree: 4 points of degree 2 have 7
  // knots. The upper limit on the degree also keeps the size of the level array in read_polygons
  // at one or more.
  if (c->degree < 0 || c->degree > VMESH_MAX_DEGREE || c->spans < 1 || c->ctrl_count < 2 ||
      c->knot_count != c->ctrl_count + c->degree + 1)
    corrupt();
}

void read_geometry(vmesh_curve_rec* c) {
  // A legacy stream gives only the point count n; the rest follows from a single Bezier span. For
  // n = 4 the degree is 3, the knots are 0 0 0 0 1 1 1 1 and the two multiplicities are 4 and 4.
  if (vmesh_stream.legacy_bezier != 0) {
    const int16_t n = get<int16_t>();
    if (n < 2 || n > VMESH_MAX_DEGREE + 1) corrupt();
    c->ctrl_count = n;
    c->degree = static_cast<int16_t>(n - 1);
    c->spans = 1;
    c->knot_count = static_cast<int16_t>(2 * n);
    c->t_start = 0.0, c->t_end = 1.0;
    c->multiplicity = new int16_t[2]{n, n};
    c->knots = new double[static_cast<std::size_t>(2 * n)];
    for (int i = 0; i < 2 * n; ++i) c->knots[i] = i < n ? 0.0 : 1.0;
    return;
  }
  c->degree = get<int16_t>();
  c->t_start = get<double>();
  c->t_end = get<double>();
  c->spans = get<int16_t>();
  c->knot_count = get<int16_t>();
  c->ctrl_count = get<int16_t>();
  // Must come before the allocations, since their sizes and the byte counts of the reads are taken
  // from these fields.
  check_geometry(c);
  c->multiplicity = new int16_t[static_cast<std::size_t>(c->spans + 1)];
  vmesh_read_bytes(c->multiplicity, 2 * (c->spans + 1), kRead);
  // The sum alone would accept a zero or negative entry balanced by a larger one, hence the loop
  // after it. With 7 knots of degree 2 in two spans, 3 1 3 passes, while 4 0 3 has the right sum
  // but fails in the loop.
  if (vmesh_sum_knot_multiplicity(c->spans, c->multiplicity) != c->knot_count) corrupt();
  for (int i = 0; i <= c->spans; ++i)
    if (c->multiplicity[i] < 1) corrupt();
  c->knots = new double[static_cast<std::size_t>(c->knot_count)];
  vmesh_read_bytes(c->knots, 8 * c->knot_count, kRead);
}

void write_floats(const vmesh_curve_rec* c) {
  put(c->size), put(c->rate), put(c->density), put(c->nosplit), put(c->factor);
  put(c->spare_word);
  put(c->mesh_length), put(c->smear_cos), put(c->swap_cos);
}

void read_floats(vmesh_curve_rec* c) {
  c->size = get<float>(), c->rate = get<float>(), c->density = get<float>();
  c->nosplit = get<float>(), c->factor = get<float>();
  c->spare_word = get<uint32_t>();
  c->mesh_length = get<float>(), c->smear_cos = get<float>(), c->swap_cos = get<float>();
}

// Writer and reader both go through this table, so its order is the order in the stream.
// Reordering or inserting an entry makes existing streams load into the wrong flags.
int32_t* flags_18(vmesh_curve_rec* c, int i) {
  int32_t* f[] = {&c->fixed, &c->hidden, &c->swap, &c->smear, &c->is_virtual, &c->size_driven};
  return f[i];
}
// As with the table above, position means stream position; the callers loop over exactly ten
// entries.
int32_t* flags_19(vmesh_curve_rec* c, int i) {
  int32_t* f[] = {&c->reversed,    &c->collapsed, &c->discretized,  &c->side_mark_a,  &c->side_mark_b,
                  &c->straight,    &c->equidistant, &c->output_nodes, &c->output_elems, &c->output_bassoc};
  return f[i];
}

void write_polygons(const vmesh_curve_rec* c) {
  // Level k is the polygon raised by k degrees, and each raise adds one point per span: 4 points
  // of degree 2 over 2 spans become 6 at level 1. A flag before each level tells whether its
  // points follow.
  for (int k = 0; k <= VMESH_MAX_DEGREE - c->degree; ++k) {
    vmesh_ctrl_point_rec* const* points = c->polygon != nullptr ? c->polygon[k] : nullptr;
    put<int32_t>(points != nullptr ? 1 : 0);
    if (points != nullptr) write_points(points, c->ctrl_count + k * c->spans);
  }
}

void read_polygons(vmesh_curve_rec* c) {
  // The levels start as null, and those flagged absent stay so. Owning the array in the record
  // before any level is read keeps a partial result reachable from the curve.
  c->polygon = new vmesh_ctrl_point_rec** [static_cast<std::size_t>(VMESH_MAX_DEGREE + 1 - c->degree)]();
  for (int k = 0; k <= VMESH_MAX_DEGREE - c->degree; ++k) {
    if (get<int32_t>() != 1) continue;
    // The end points of a level come from the vertices, so a stream with a polygon but without
    // both vertices cannot be rebuilt.
    if (c->vertex1 == nullptr || c->vertex2 == nullptr) corrupt();
    read_points(c, c->ctrl_count + k * c->spans, &c->polygon[k]);
  }
}

void write_surface_polygons(const vmesh_curve_rec* c) {
  put<int32_t>(vmesh_count_list_items(c->surface_polygons));
  for (const vmesh_list_rec* node = c->surface_polygons; node != nullptr; node = node->next) {
    const auto* sp = static_cast<const vmesh_surface_polygon_rec*>(node->item);
    put_ref(sp->surface);
    put(sp->side);
    // The count is derived from the surface, not stored in the node, so the surface must still
    // have the control counts it had when the polygon was refined.
    const int32_t n = side_count(sp->surface, sp->side);
    put(n);
    write_points(sp->points, n);
  }
}

// The count must be that of the surface side the polygon was refined to: the surface
// frees the interior points by that count.
void read_surface_polygons(vmesh_curve_rec* c) {
  const int32_t nodes = get<int32_t>();
  if (nodes < 0) corrupt();
  for (int32_t i = 0; i < nodes; ++i) {
    auto* surface = static_cast<vmesh_surface_rec*>(get_ref(VMESH_SURFACE));
    const int16_t side = get<int16_t>();
    const int32_t n = get<int32_t>();
    // The surface's control counts are compared here, so the surface must have been loaded before
    // its curves; a surface that is merely registered, with counts still unset, fails the test.
    if (surface == nullptr || side < 0 || side > 3 || n < 2 || n != side_count(surface, side) ||
        c->vertex1 == nullptr || c->vertex2 == nullptr)
      corrupt();
    auto* sp = new vmesh_surface_polygon_rec;
    sp->surface = surface;
    sp->side = side;
    // The node joins the curve's list before its points are read, for the same reason that
    // read_points hands over its array early.
    vmesh_add_item_to_head(&c->surface_polygons, sp);
    read_points(c, n, &sp->points);
  }
  vmesh_reverse_list(&c->surface_polygons);
}

}  // namespace

void vmesh_write_curve_to_file(const vmesh_curve_rec* c) {
  // The reader makes the same test, so a null record or one with id 0 takes no bytes on either
  // side.
  if (c == nullptr || c->id == 0) return;
  put(c->id);
  put(c->property);
  put(c->input_count);
  put(c->count);
  write_geometry(c);
  put(c->span_samples);
  write_floats(c);
  put(c->spare_word2);
  put(c->slave), put(c->master), put(c->noslave), put(c->nomaster);
  // The flag tables take a non-const record because the reader assigns through them; here the
  // values are only read.
  auto* m = const_cast<vmesh_curve_rec*>(c);
  for (int i = 0; i < 6; ++i) put(*flags_18(m, i));
  for (int i = 0; i < 10; ++i) put(*flags_19(m, i));
  put(c->straight_exempt);
  put(c->negative_weight);
  vmesh_write_bytes(c->box, 48, kWrite);
  vmesh_write_bytes(c->direction, 24, kWrite);
  put_ref(c->vertex1), put_ref(c->vertex2);
  write_polygons(c);
  write_surface_polygons(c);
  put_ref(c->region);
  write_list(c->inner_patches), write_list(c->inner_shells);
  // The two parameters follow only when a parent id was written. The reader decides by that id
  // alone, so the condition on the next line must agree with what put_ref writes here.
  put_ref(c->parent_curve != nullptr ? c->parent_curve->curve : nullptr);
  if (c->parent_curve != nullptr && c->parent_curve->curve != nullptr) put(c->parent_curve->t0), put(c->parent_curve->t1);
  const vmesh_surface_rec* ps = c->parent_surface != nullptr ? c->parent_surface->surface : nullptr;
  put_ref(ps);
  if (ps != nullptr) {
    put(c->parent_surface->uA), put(c->parent_surface->vA);
    put(c->parent_surface->uB), put(c->parent_surface->vB);
  }
  write_list(c->bounded_surfaces), write_list(c->bounded_patches), write_list(c->bounded_shells);
  write_list(c->subcurves);
  write_list(c->fixed_vertices), write_list(c->fixed_vertices_up);
  write_list(c->fixed_vertices_down), write_list(c->fixed_vertices_other);
  write_list(c->duplicates);
  put(c->transition_f2c), put(c->transition_c2f);
  put(c->mirror_weak), put(c->mirror_simple);
  put(c->mirror_octree), put(c->mirror);
  put(c->mirror_octree_given);
  put_ref(c->mirror_curve);
  for (int i = 0; i < VMESH_KIND_COUNT; ++i) write_list(c->depends_on[i]);
  for (int i = 0; i < VMESH_KIND_COUNT; ++i) write_list(c->dependents[i]);
  put(c->elem_group);
  vmesh_write_string_to_file(c->node_prop);
  vmesh_write_string_to_file(c->elem_prop);
  write_list(c->coinciding);
}

void vmesh_read_curve_from_file(vmesh_curve_rec* c) {
  if (c == nullptr || c->id == 0) return;
  const int v = vmesh_stream.version;
  // The record must already carry its id before the call; the stream's copy serves as a check that
  // record and stream position belong together.
  if (get<int32_t>() != c->id) corrupt();
  c->property = get<int32_t>();
  if (v >= 15) c->input_count = get<int32_t>();
  c->count = get<int32_t>();
  // Streams below version 15 hold a single count, which then serves as the input count too.
  if (v < 15) c->input_count = c->count;
  read_geometry(c);
  c->span_samples = get<int16_t>();
  read_floats(c);
  if (v >= 2) c->spare_word2 = get<uint32_t>();
  // The value is dropped but must be consumed, or the fields after it would shift by four bytes.
  if (v < 12) get<int32_t>();  // obsolete value
  c->slave = get<int32_t>(), c->master = get<int32_t>();
  if (v >= 15) c->noslave = get<int32_t>(), c->nomaster = get<int32_t>();
  for (int i = 0; i < 6; ++i) *flags_18(c, i) = get<int32_t>();
  for (int i = 0; i < 10; ++i) *flags_19(c, i) = get<int32_t>();
  if (v >= 11) c->straight_exempt = get<int32_t>();
  if (v >= 18) c->negative_weight = get<int32_t>();
  vmesh_read_bytes(c->box, 48, kRead);
  vmesh_read_bytes(c->direction, 24, kRead);
  // The vertices must be resolved before the polygons, which take their end points from them.
  c->vertex1 = static_cast<vmesh_vertex_rec*>(get_ref(VMESH_VERTEX));
  c->vertex2 = static_cast<vmesh_vertex_rec*>(get_ref(VMESH_VERTEX));
  read_polygons(c);
  if (vmesh_stream.legacy_bezier == 0) read_surface_polygons(c);
  c->region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  read_list(&c->inner_patches, VMESH_PATCH), read_list(&c->inner_shells, VMESH_SHELL);
  // The id is kept apart from the lookup because the parameters are in the stream whenever the id
  // is nonzero, whatever the lookup returns.
  if (const int32_t parent = get_id(); parent != 0) {
    c->parent_curve = new vmesh_parent_curve_rec;
    c->parent_curve->curve = vmesh_get_curve_by_id(parent);
    c->parent_curve->t0 = get<double>();
    c->parent_curve->t1 = get<double>();
  }
  if (const int32_t surface = get_id(); surface != 0) {
    c->parent_surface = new vmesh_parent_surface_rec;
    c->parent_surface->surface = vmesh_get_surface_by_id(surface);
    c->parent_surface->uA = get<double>(), c->parent_surface->vA = get<double>();
    c->parent_surface->uB = get<double>(), c->parent_surface->vB = get<double>();
  }
  read_list(&c->bounded_surfaces, VMESH_SURFACE);
  read_list(&c->bounded_patches, VMESH_PATCH);
  read_list(&c->bounded_shells, VMESH_SHELL);
  read_list(&c->subcurves, VMESH_CURVE);
  read_list(&c->fixed_vertices, VMESH_VERTEX), read_list(&c->fixed_vertices_up, VMESH_VERTEX);
  read_list(&c->fixed_vertices_down, VMESH_VERTEX), read_list(&c->fixed_vertices_other, VMESH_VERTEX);
  read_list(&c->duplicates, VMESH_CURVE);
  if (v >= 11) c->transition_f2c = get<float>(), c->transition_c2f = get<float>();
  if (v >= 12) c->mirror_weak = get<int32_t>(), c->mirror_simple = get<int32_t>();
  if (v >= 15) c->mirror_octree = get<int32_t>(), c->mirror = get<int32_t>();
  // All three cases keep the stream aligned: from version 20 the value is stored, from 15 to 19 it
  // is read and discarded, and below 15 there is nothing to read.
  if (v >= 20)
    c->mirror_octree_given = get<int32_t>();
  else if (v >= 15)
    get<int32_t>();  // a value of these versions that is not kept
  c->mirror_curve = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE));
  // Streams below version 11 have no lists for the last kind, the interface, so its two lists keep
  // what they had on entry.
  const int lists = v >= 11 ? VMESH_KIND_COUNT : VMESH_KIND_COUNT - 1;
  for (int i = 0; i < lists; ++i) read_list(&c->depends_on[i], kListKinds[i]);
  for (int i = 0; i < lists; ++i) read_list(&c->dependents[i], kListKinds[i]);
  // The group takes 32 bits from version 19 on and 16 bits below that; the explicit types choose
  // how many bytes are consumed.
  c->elem_group = v >= 19 ? get<int32_t>() : get<int16_t>();
  vmesh_read_string_from_file(&c->node_prop);
  vmesh_read_string_from_file(&c->elem_prop);
  read_list(&c->coinciding, VMESH_CURVE);
  // Without the option, a size-driven curve drops its stored count, while the count of any other
  // curve becomes its assigned count. With the option set, both fields stay as they are.
  if (vmesh_model.option_H_flag == 0) {
    if (c->size_driven != 0)
      c->count = 0;
    else
      c->assigned_count = c->count;
  }
}

void vmesh_write_curve_list_to_file(const vmesh_list_rec* list) { write_list(list); }

// The curves named must already exist, since ids that resolve to nothing are dropped, and the list
// should be empty on entry.
void vmesh_read_curve_list_from_file(vmesh_list_rec** list) { read_list(list, VMESH_CURVE); }
