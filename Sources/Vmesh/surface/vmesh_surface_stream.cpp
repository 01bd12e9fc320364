// The surface record of the mesher's binary model stream (current version 20; older
// versions and the legacy Bezier-only streams are read) and the surface id lists.
#include <cstddef>
#include <algorithm>
#include <new>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_face_stream.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr const char* kWrite = "vmesh_write_surface_to_file";
constexpr const char* kRead = "vmesh_read_surface_from_file";

// These wrappers supply the function name for error reports, so the calls below name just the
// value and its type.
template <class T>
void put(const T& value) {
  vmesh_face_stream::put(value, kWrite);
}

template <class T>
T get() {
  return vmesh_face_stream::get<T>(kRead);
}

[[noreturn]] void corrupt() { VMESH_ERROR(VMESH_BIN_INPUT_ERROR, 3017, kRead, nullptr); }

// References to other entities are stored as their ids.
void put_ref(const void* record) { put<int32_t>(vmesh_face_stream::id_of(record)); }

void* get_ref(int kind) { return vmesh_face_stream::get_ref(kind, kRead); }

void write_list(const vmesh_list_rec* list) { vmesh_write_entity_list_to_file(list); }

void read_list(vmesh_list_rec** list, int kind) { vmesh_read_entity_list_from_file(list, kind); }

// The order and widths here are the stream format, and the B-spline branch of read_geometry must
// match them. Multiplicities are 2-byte integers, one per distinct knot (spans + 1); knots are
// 8-byte doubles.
void write_geometry(const vmesh_surface_rec* s) {
  put(s->degree_u), put(s->degree_v);
  put(s->u_start), put(s->v_start), put(s->u_end), put(s->v_end);
  put(s->spans_u), put(s->spans_v), put(s->knot_count_u), put(s->knot_count_v);
  put(s->ctrl_count_u), put(s->ctrl_count_v);
  vmesh_write_bytes(s->multiplicity_u, 2 * (s->spans_u + 1), kWrite);
  vmesh_write_bytes(s->multiplicity_v, 2 * (s->spans_v + 1), kWrite);
  vmesh_write_bytes(s->knots_u, 8 * s->knot_count_u, kWrite);
  vmesh_write_bytes(s->knots_v, 8 * s->knot_count_v, kWrite);
}

// One direction must describe a clamped B-spline the degree arrays can hold.
void check_direction(int degree, int spans, int knots, int points) {
  // A cubic with 5 points needs 5 + 3 + 1 = 9 knots. The test also keeps the counts positive, and
  // they size the arrays allocated afterwards.
  if (degree < 0 || degree > VMESH_MAX_DEGREE || spans < 1 || points < 2 || knots != points + degree + 1) corrupt();
}

void read_multiplicities(int16_t** M, int spans, int knots) {
  *M = new int16_t[static_cast<std::size_t>(spans + 1)];
  vmesh_read_bytes(*M, 2 * (spans + 1), kRead);
  // The multiplicities must add up to the knot count, and each must be at least 1: {4, 1, 4} over
  // two spans fits 9 knots.
  if (vmesh_sum_knot_multiplicity(spans, *M) != knots) corrupt();
  for (int i = 0; i <= spans; ++i)
    if ((*M)[i] < 1) corrupt();
}

// Builds the knot data of a single Bezier span from its point count: n = 4 gives degree 3,
// multiplicities {4, 4} and the knots 0, 0, 0, 0, 1, 1, 1, 1.
void bezier_direction(int16_t n, int16_t* degree, int16_t* spans, int16_t* knots, int16_t** M, double** U) {
  if (n < 2 || n > VMESH_MAX_DEGREE + 1) corrupt();
  *degree = static_cast<int16_t>(n - 1);
  *spans = 1;
  *knots = static_cast<int16_t>(2 * n);
  *M = new int16_t[2]{n, n};
  *U = new double[static_cast<std::size_t>(2 * n)];
  for (int i = 0; i < 2 * n; ++i) (*U)[i] = i < n ? 0.0 : 1.0;
}

void read_geometry(vmesh_surface_rec* s) {
  // Legacy streams store only the two point counts; the rest is derived and the parameter range is
  // set to 0 to 1.
  if (vmesh_stream.legacy_bezier != 0) {
    s->ctrl_count_u = get<int16_t>();
    s->ctrl_count_v = get<int16_t>();
    bezier_direction(s->ctrl_count_u, &s->degree_u, &s->spans_u, &s->knot_count_u, &s->multiplicity_u, &s->knots_u);
    bezier_direction(s->ctrl_count_v, &s->degree_v, &s->spans_v, &s->knot_count_v, &s->multiplicity_v, &s->knots_v);
    s->u_start = s->v_start = 0.0;
    s->u_end = s->v_end = 1.0;
    return;
  }
  // The comma operator evaluates from left to right, so the values are read in stream order.
  // Passing several reads as arguments of one call would not guarantee that.
  s->degree_u = get<int16_t>(), s->degree_v = get<int16_t>();
  s->u_start = get<double>(), s->v_start = get<double>(), s->u_end = get<double>(), s->v_end = get<double>();
  s->spans_u = get<int16_t>(), s->spans_v = get<int16_t>();
  s->knot_count_u = get<int16_t>(), s->knot_count_v = get<int16_t>();
  s->ctrl_count_u = get<int16_t>(), s->ctrl_count_v = get<int16_t>();
  // Both directions are checked before any array is sized from their counts.
  check_direction(s->degree_u, s->spans_u, s->knot_count_u, s->ctrl_count_u);
  check_direction(s->degree_v, s->spans_v, s->knot_count_v, s->ctrl_count_v);
  read_multiplicities(&s->multiplicity_u, s->spans_u, s->knot_count_u);
  read_multiplicities(&s->multiplicity_v, s->spans_v, s->knot_count_v);
  s->knots_u = new double[static_cast<std::size_t>(s->knot_count_u)];
  vmesh_read_bytes(s->knots_u, 8 * s->knot_count_u, kRead);
  s->knots_v = new double[static_cast<std::size_t>(s->knot_count_v)];
  vmesh_read_bytes(s->knots_v, 8 * s->knot_count_v, kRead);
}

// Maps a position in the stream to its flag. Writer and reader share this table, which keeps them
// in step; reordering or inserting an entry changes the format.
int32_t* flag_fields(vmesh_surface_rec* s, int k) {
  int32_t* fields[] = {&s->fixed,       &s->hidden,       &s->is_virtual,   &s->bounds_region, &s->discretized,
                       &s->inner_claim, &s->outer_claim,  &s->planar,       &s->equidistant,   &s->output_nodes,
                       &s->output_elems, &s->output_bassoc, &s->aux_flag_b, &s->quad,          &s->mapped};
  return fields[k];
}
// Must equal the number of entries in the table of flag_fields, as both loops index it up to this
// count.
constexpr int kFlagCount = 15;

// The polygon of a boundary curve on its side as the curve record brought it: its
// refinement to this surface's side, or its own polygon at the side's degree.
vmesh_ctrl_point_rec** stored_side_polygon(const vmesh_surface_rec* s, int side) {
  // Unlike the assembly of a new net, this does not raise the curve's degree: the polygon has to
  // be there already, so the curve's data must be read before the surface's.
  const vmesh_curve_rec* c = s->curve[side];
  if (c == nullptr || c->polygon == nullptr) corrupt();
  const int count = side == 0 || side == 2 ? s->ctrl_count_u : s->ctrl_count_v;
  for (const vmesh_list_rec* l = c->surface_polygons; l != nullptr; l = l->next) {
    const auto* sp = static_cast<const vmesh_surface_polygon_rec*>(l->item);
    if (sp != nullptr && sp->surface == s && sp->side == side && sp->points != nullptr) return sp->points;
  }
  const int raise = (side == 0 || side == 2 ? s->degree_u : s->degree_v) - c->degree;
  // The range of raise is tested before it is used as an index. Raising by one degree adds one
  // point per span, so a curve of degree 2 with one span and 3 points has 4 points at degree 3,
  // which must match the side's count.
  if (raise < 0 || raise > VMESH_MAX_DEGREE - c->degree || c->polygon[raise] == nullptr ||
      c->ctrl_count + raise * c->spans != count)
    corrupt();
  return c->polygon[raise];
}

// The net of the boundary polygons around new interior points read in row order.
void read_net(vmesh_surface_rec* s) {
  const int nu = s->ctrl_count_u, nv = s->ctrl_count_v;
  vmesh_ctrl_point_rec** P[4];
  for (int side = 0; side < 4; ++side) P[side] = stored_side_polygon(s, side);
  auto** net = new (std::nothrow) vmesh_ctrl_point_rec*[static_cast<std::size_t>(nu) * nv]();
  if (net == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kRead, nullptr);
  s->ctrl_net = net;
  auto index = [](int count, int i, int reversed) { return reversed != 0 ? count - 1 - i : i; };
  // Sides 0 and 2 fill the whole first and last rows, so the corners come from them and the next
  // loop covers only the rows between.
  for (int i = 0; i < nu; ++i) {
    net[i] = P[0][index(nu, i, s->reversed[0])];
    net[(nv - 1) * nu + i] = P[2][index(nu, i, s->reversed[2])];
  }
  for (int j = 1; j + 1 < nv; ++j) {
    net[j * nu] = P[1][index(nv, j, s->reversed[1])];
    net[j * nu + nu - 1] = P[3][index(nv, j, s->reversed[3])];
  }
  // Same order as the writer's loop over the interior. A 4 by 4 net has 4 points in the stream;
  // the other 12 belong to the curves.
  for (int j = 1; j + 1 < nv; ++j)
    for (int i = 1; i + 1 < nu; ++i) {
      net[j * nu + i] = vmesh_create_ctrl_point();
      vmesh_read_ctrl_point_from_file(net[j * nu + i]);
    }
}

}  // namespace

// Writes one surface in the layout of the current version; a null surface or one with id 0 leaves
// nothing in the stream. The sequence of puts has to agree with vmesh_read_surface_from_file,
// since the fields carry no tags.
void vmesh_write_surface_to_file(const vmesh_surface_rec* s, void*) {
  if (s == nullptr || s->id == 0) return;
  put(s->id), put(s->property);
  write_geometry(s);
  put(s->sampling_u), put(s->sampling_v);
  put(s->size), put(s->rate), put(s->factor), put(s->attraction);
  put(s->mesh_state);
  put(s->diagonal);
  for (double x : s->diagonal_point) put(x);
  put(s->aux_flag_a);
  put(s->hole), put(s->slave), put(s->master), put(s->noslave), put(s->nomaster);
  // The const_cast is needed because flag_fields hands out writable pointers for the reader; here
  // they are only read.
  for (int k = 0; k < kFlagCount; ++k) put(*flag_fields(const_cast<vmesh_surface_rec*>(s), k));
  put(s->smoothness_exempt), put(s->negative_weight);
  for (double x : s->extent) put(x);
  for (double x : s->plane_normal) put(x);
  for (const vmesh_vertex_rec* v : s->vertex) put_ref(v);
  for (const vmesh_curve_rec* c : s->curve) put_ref(c);
  for (int32_t r : s->reversed) put(r);
  // Border points are left out, as the reader takes them from the boundary curves.
  for (int j = 1; j + 1 < s->ctrl_count_v; ++j)
    for (int i = 1; i + 1 < s->ctrl_count_u; ++i) vmesh_write_ctrl_point_to_file(s->ctrl_net[j * s->ctrl_count_u + i]);
  put_ref(s->outer_region), put_ref(s->inner_region);
  const vmesh_surface_rec* parent = s->parent != nullptr ? s->parent->surface : nullptr;
  put_ref(parent);
  // The parameter box follows only when there is a parent surface; the reader decides by the id
  // just written.
  if (parent != nullptr) put(s->parent->u_min), put(s->parent->v_min), put(s->parent->u_max), put(s->parent->v_max);
  write_list(s->fixed_vertices), write_list(s->fixed_curves), write_list(s->fixed_surfaces);
  write_list(s->fixed_shells);
  vmesh_face_stream::write_tail(s, s->mirror_surface, kWrite);
}

// Fills a record that already exists and carries its id. Fields introduced by later versions are
// read only if the stream is new enough, and otherwise keep the values the record came with.
void vmesh_read_surface_from_file(vmesh_surface_rec* s, void*) {
  if (s == nullptr || s->id == 0) return;
  const int V = vmesh_stream.version;
  // The stored id must match the record's, which catches a stream that is out of step before
  // anything else is taken from it.
  if (get<int32_t>() != s->id) corrupt();
  s->property = get<int32_t>();
  read_geometry(s);
  s->sampling_u = get<int16_t>(), s->sampling_v = get<int16_t>();
  s->size = get<float>(), s->rate = get<float>(), s->factor = get<float>(), s->attraction = get<float>();
  s->mesh_state = get<int32_t>();
  // Each version test stands where its field lies in the stream. Version 12, for example, has the
  // diagonal, aux_flag_a and smoothness_exempt, but not master, noslave, nomaster or
  // negative_weight.
  if (V >= 10) {
    s->diagonal = get<int16_t>();
    for (double& x : s->diagonal_point) x = get<double>();
  }
  if (V >= 2) s->aux_flag_a = get<int32_t>();
  s->hole = get<int32_t>(), s->slave = get<int32_t>();
  if (V >= 20) s->master = get<int32_t>();
  if (V >= 15) s->noslave = get<int32_t>(), s->nomaster = get<int32_t>();
  for (int k = 0; k < kFlagCount; ++k) *flag_fields(s, k) = get<int32_t>();
  if (V >= 11) s->smoothness_exempt = get<int32_t>();
  if (V >= 18) s->negative_weight = get<int32_t>();
  for (double& x : s->extent) x = get<double>();
  for (double& x : s->plane_normal) x = get<double>();
  for (vmesh_vertex_rec*& v : s->vertex) v = static_cast<vmesh_vertex_rec*>(get_ref(VMESH_VERTEX));
  for (vmesh_curve_rec*& c : s->curve) c = static_cast<vmesh_curve_rec*>(get_ref(VMESH_CURVE));
  for (int32_t& r : s->reversed) r = get<int32_t>();
  // Needs the degrees and counts, the curves and the reversed flags, so it cannot move further up;
  // its interior points also come next in the stream.
  read_net(s);
  s->outer_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  s->inner_region = static_cast<vmesh_region_rec*>(get_ref(VMESH_REGION));
  const int32_t parent = get<int32_t>();
  if (parent < 0) corrupt();
  // An id of zero means no parent, and no box follows in the stream.
  if (parent != 0) {
    s->parent = new (std::nothrow) vmesh_surface_box_rec;
    if (s->parent == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kRead, nullptr);
    s->parent->surface = vmesh_get_surface_by_id(parent);
    s->parent->u_min = get<double>(), s->parent->v_min = get<double>();
    s->parent->u_max = get<double>(), s->parent->v_max = get<double>();
  }
  read_list(&s->fixed_vertices, VMESH_VERTEX), read_list(&s->fixed_curves, VMESH_CURVE);
  read_list(&s->fixed_surfaces, VMESH_SURFACE), read_list(&s->fixed_shells, VMESH_SHELL);
  vmesh_face_stream::read_tail(s, s->mirror_surface, VMESH_SURFACE, kRead);
}

void vmesh_write_surface_list_to_file(const vmesh_list_rec* list) { write_list(list); }

void vmesh_read_surface_list_from_file(vmesh_list_rec** list) { read_list(list, VMESH_SURFACE); }

// Writes the item count first, then for each attraction its factor, its kind and its list of
// entities.
void vmesh_write_attraction_list_to_file(const vmesh_list_rec* list) {
  put<int32_t>(vmesh_count_list_items(list));
  for (; list != nullptr; list = list->next) {
    const auto* a = static_cast<const vmesh_attraction_rec*>(list->item);
    put(a->factor), put(a->kind);
    write_list(a->list);
  }
}

void vmesh_read_attraction_list_from_file(vmesh_list_rec** list) {
  const int32_t count = get<int32_t>();
  if (count < 0) corrupt();
  for (int32_t k = 0; k < count; ++k) {
    auto* a = new (std::nothrow) vmesh_attraction_rec;
    if (a == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kRead, nullptr);
    // The new item is linked in before its fields are read. Adding at the head reverses the order,
    // so 1, 2, 3 becomes 3, 2, 1, and the final vmesh_reverse_list restores it for a list that was
    // empty on entry.
    vmesh_add_item_to_head(list, a);
    a->factor = get<float>();
    a->kind = get<int32_t>();
    if (a->kind != 0 && a->kind != 1) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRead, nullptr);
    // The kind selects the type of the listed entities, 0 for vertices and 1 for curves, so it has
    // to be checked before the list is read.
    read_list(&a->list, a->kind == 0 ? VMESH_VERTEX : VMESH_CURVE);
  }
  vmesh_reverse_list(list);
}
