// Mapped quadrilateral meshing of four-sided surfaces, patches and shells: the nodes the
// curve discretization left on the four sides bound a structured grid whose interior
// nodes are placed by transfinite interpolation; fixed vertices, convexity repair and
// smoothing follow before the entry returns.
#include <algorithm>
#include <new>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_quad_map_private.h"

using namespace vmesh_quad_map_detail;

// Builds a grid of H by L cells between four boundary curves and then repairs the resulting quads.
// The entry functions share one template, which resets this global state, loads curves and edge
// counts into it and starts the tesselation; the helpers read the state instead of taking it as
// arguments. The tesselation may permute the curves and swap H and L, so buffers, corners and
// reverse flags are taken only after that. Rows are built upward from the first curve, each
// reusing nodes and edges of the row below. Vertex fitting, convexity work and face repair follow
// on the finished grid.
vmesh_quad_map_state_rec vmesh_quad_map;

namespace {

enum { FIRST = 0, OPPOSITE = 1, START = 2, END = 3 };

// Rolling rows of the tesselation: static storage for up to 1000 columns.
constexpr int kStaticColumns = 1000;
// A grid of H columns uses H - 1 interior node entries and H edge entries, with entry j - 1
// belonging to column or cell j. The pointers refer either to the static arrays or to heap arrays,
// and the allocated flag tells which, so that static storage is never deleted.
struct row_buffers_rec {
  vmesh_node_rec* first_static[kStaticColumns] = {};
  vmesh_node_rec* opposite_static[kStaticColumns] = {};
  vmesh_node_rec* row_static[kStaticColumns] = {};
  vmesh_edge_rec* edges_static[kStaticColumns] = {};
  vmesh_node_rec** first = nullptr;  // interior nodes of the first curve by column
  vmesh_node_rec** opposite = nullptr;
  vmesh_node_rec** row = nullptr;   // the row being built (the one below until overwritten)
  vmesh_edge_rec** edges = nullptr;  // row-parallel edges of that row by cell
  bool allocated = false;
} buffers;

// Leaves null pointers and a lowered flag, so the regular end of the tesselation and a later
// clean-up call cannot delete the same arrays twice.
void free_row_buffers() {
  if (buffers.allocated) {
    delete[] buffers.first;
    delete[] buffers.opposite;
    delete[] buffers.row;
    delete[] buffers.edges;
  }
  buffers.first = buffers.opposite = buffers.row = nullptr;
  buffers.edges = nullptr;
  buffers.allocated = false;
}

template <class T>
T** zeroed(int n) {
  // A request for zero entries still yields one null entry. A failed allocation gives null instead
  // of an exception, which the caller has to test.
  return new (std::nothrow) T*[n > 0 ? n : 1]();
}

void take_row_buffers(int H) {
  if (H <= kStaticColumns) {
    // The static arrays are not cleared between grids. The builders write each entry before
    // reading it: the boundary rows are collected first, and row 1 takes its lower edges from the
    // curve instead of the buffer.
    buffers.first = buffers.first_static, buffers.opposite = buffers.opposite_static;
    buffers.row = buffers.row_static, buffers.edges = buffers.edges_static;
    return;
  }
  // Raised before the first request, so that the clean-up also releases a partly completed set
  // when one allocation fails.
  buffers.allocated = true;
  buffers.first = zeroed<vmesh_node_rec>(H - 1);
  buffers.opposite = zeroed<vmesh_node_rec>(H - 1);
  buffers.row = zeroed<vmesh_node_rec>(H - 1);
  buffers.edges = zeroed<vmesh_edge_rec>(H);
  if (buffers.first == nullptr || buffers.opposite == nullptr || buffers.row == nullptr || buffers.edges == nullptr)
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_tesselate_uv", nullptr);
}

int edges_on(vmesh_curve_rec* c) { return vmesh_get_curve_edge_listing(c)->count; }

// The node at distance d from the corner the reverse flag refers to, on a curve of n edges.
vmesh_node_rec* curve_node(vmesh_curve_rec* c, int d, int reversed, int n) {
  // The second node of an edge is the one sought, counted from either end. With n = 5 and d = 2 it
  // is the end of edge 2, or of edge 3 when reversed, which lies two steps from the far end. Valid
  // for d from 1 to n - 1; the corners are handled separately.
  vmesh_edge_rec* e = vmesh_get_curve_edge_at(c, reversed == 1 ? n - d : d);
  if (e == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_map_node", nullptr);
  return e->node[1];
}

// The curve's edge of grid step s (1..n) counted from that corner.
vmesh_edge_rec* curve_step_edge(vmesh_curve_rec* c, int s, int reversed, int n) {
  // Unlike the node lookup, this needs the + 1: with n = 5, step 2 is edge 2 forwards and edge 4
  // backwards, and step 1 backwards is edge 5.
  vmesh_edge_rec* e = vmesh_get_curve_edge_at(c, reversed == 1 ? n - s + 1 : s);
  if (e == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_uv", nullptr);
  return e;
}

vmesh_node_rec* corner_node(int k) {
  vmesh_node_rec* n = vmesh_quad_map.corners[k]->node;
  if (n == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_map_node", nullptr);
  return n;
}

const vmesh_position_rec* record_of(const vmesh_node_rec* n) {
  if (n->position == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_uv", nullptr);
  return n->position;
}

void offer(vmesh_node_rec* node, int row, int column) {
  // Candidates are gathered only if a physical fixed vertex exists, so the calls throughout the
  // grid building cost nothing otherwise.
  if (vmesh_quad_map.fixed_vertices != nullptr) vmesh_update_vertex_candidate_node(node, row, column);
}

// ---- orientation of the grid ----

// New curve order (as old roles) and mirror flag for the roles of the two LCS curves.
struct lcs_row {
  int first, second;
  int order[4];
  int flip;
};
// Lists the eight ordered pairs of adjacent sides; opposite sides have no row. Each order puts the
// first LCS curve in role FIRST and the second in role START. For END and FIRST the sides are only
// rotated, so flip is 0, while START and FIRST exchanges the two directions, which mirrors the
// grid and sets flip to 1.
constexpr lcs_row kLcsTable[8] = {
    {FIRST, START, {FIRST, OPPOSITE, START, END}, 0},    {FIRST, END, {FIRST, OPPOSITE, END, START}, 1},
    {OPPOSITE, START, {OPPOSITE, FIRST, START, END}, 1}, {OPPOSITE, END, {OPPOSITE, FIRST, END, START}, 0},
    {START, FIRST, {START, END, FIRST, OPPOSITE}, 1},    {START, OPPOSITE, {START, END, OPPOSITE, FIRST}, 0},
    {END, FIRST, {END, START, FIRST, OPPOSITE}, 0},      {END, OPPOSITE, {END, START, OPPOSITE, FIRST}, 1},
};

int role_of(const vmesh_curve_rec* c) {
  for (int k = 0; k < 4; ++k)
    if (vmesh_quad_map.curves[k] == c) return k;
  // A curve that is not on the boundary gets a role that matches no row of the table, which leads
  // to the warning.
  return -1;
}

void permute_curves(const int order[4]) {
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  // The copy is needed because the roles are overwritten one by one while later ones still read
  // the old order.
  vmesh_curve_rec* old[4] = {m.curves[0], m.curves[1], m.curves[2], m.curves[3]};
  for (int k = 0; k < 4; ++k) m.curves[k] = old[order[k]];
}

// True when the LCS request could be honoured.
bool orient_by_lcs() {
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  if (m.lcs[0] == nullptr || m.lcs[1] == nullptr) return false;
  const int a = role_of(m.lcs[0]), b = role_of(m.lcs[1]);
  for (const lcs_row& r : kLcsTable) {
    if (r.first != a || r.second != b) continue;
    permute_curves(r.order);
    m.flip = r.flip;
    // When a side curve becomes the first curve, the edge counts change places with it. H must
    // remain the count of the first pair and L that of the second.
    if (a == START || a == END) std::swap(m.H, m.L);
    return true;
  }
  // Reached when the two curves are not adjacent sides. The grid is still built, with the
  // orientation chosen as if no LCS had been asked for.
  VMESH_MAP_WARNING(7074 + kind_offset(), "%d", vmesh_current.id);
  return false;
}

void orient_grid() {
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  if (orient_by_lcs()) return;
  // Long thin grids run along their short direction so that a row fits the static buffers.
  if (m.H > kStaticColumns && m.H > 2 * m.L) {
    // This order is a rotation, the same as the table's END and FIRST row, so no flip is needed. A
    // grid with H = 1500 and L = 100 becomes H = 100 and L = 1500 and fits the static rows; with H
    // = 1200 and L = 700 it stays as it is and uses the heap.
    constexpr int order[4] = {END, START, FIRST, OPPOSITE};
    permute_curves(order);
    std::swap(m.H, m.L);
  }
}

// Opposite sides must carry equal edge counts, and these must match the assigned counts. The later
// lookups by step and distance rely on this, as does the closing of the last row on the opposite
// curve.
void check_compatibility() {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  const int need[4] = {m.H, m.H, m.L, m.L};
  for (int k = 0; k < 4; ++k) {
    const int n = edges_on(m.curves[k]);
    if (n != need[k])
      VMESH_ERROR(VMESH_MANIP_ERROR, 3581, "vmesh_tesselate_uv", "%d %d %d", m.curves[k]->id, n, need[k]);
  }
  if (m.H < 1 || m.L < 1) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_uv", nullptr);
}

void take_corners() {
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  vmesh_curve_rec* const* c = m.curves;
  m.corners[0] = vmesh_get_corner_vertex(c[FIRST], c[START]);
  m.corners[1] = vmesh_get_corner_vertex(c[FIRST], c[END]);
  m.corners[2] = vmesh_get_corner_vertex(c[OPPOSITE], c[START]);
  m.corners[3] = vmesh_get_corner_vertex(c[OPPOSITE], c[END]);
  // The reverse flags are not indexed by curve role: 0 and 1 belong to START and END, counted from
  // the first curve, and 2 and 3 to FIRST and OPPOSITE, counted from the START side. Mixing them
  // up would walk a side backwards.
  m.reverse[0] = vmesh_get_curve_reverse_flag(c[START], m.corners[0]);
  m.reverse[1] = vmesh_get_curve_reverse_flag(c[END], m.corners[1]);
  m.reverse[2] = vmesh_get_curve_reverse_flag(c[FIRST], m.corners[0]);
  m.reverse[3] = vmesh_get_curve_reverse_flag(c[OPPOSITE], m.corners[2]);
}

// ---- the grid ----

struct grid_rec {
  int H, L;
  vmesh_node_rec* corner[4];  // (0, 0), (0, H), (L, 0), (L, H)
  double C_uv[4][2];          // interpolation corners C0 (0, 0), C1 (L, 0), C2 (L, H), C3 (0, H)
  double C_xyz[4][3];
};

vmesh_node_rec* start_side_node(int i) {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  // Rows 0 and L have to come from the corner vertices, because the curve lookup covers only the
  // nodes strictly between them.
  if (i == 0) return corner_node(0);
  if (i == m.L) return corner_node(2);
  return curve_node(m.curves[START], i, m.reverse[0], m.L);
}

vmesh_node_rec* end_side_node(int i) {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  if (i == 0) return corner_node(1);
  if (i == m.L) return corner_node(3);
  return curve_node(m.curves[END], i, m.reverse[1], m.L);
}

// Node (row, j) of the row below the one being built (row 0 is the first curve).
vmesh_node_rec* lower_node(int row, int j) {
  const int H = vmesh_quad_map.H;
  if (j == 0) return start_side_node(row);
  if (j == H) return end_side_node(row);
  // While row i is being built, buffers.row holds row i - 1 to the right of the current column and
  // row i to the left of it. An entry must therefore be read before its column is overwritten.
  return row == 0 ? buffers.first[j - 1] : buffers.row[j - 1];
}

void collect_boundary_rows() {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  for (int j = 1; j < m.H; ++j) {
    // Copied once, because every interior node of a column interpolates between the same two
    // boundary nodes. With H = 1 there are no interior columns and both loops do nothing.
    buffers.first[j - 1] = curve_node(m.curves[FIRST], j, m.reverse[2], m.H);
    offer(buffers.first[j - 1], 0, j);
  }
  for (int j = 1; j < m.H; ++j) {
    buffers.opposite[j - 1] = curve_node(m.curves[OPPOSITE], j, m.reverse[3], m.H);
    offer(buffers.opposite[j - 1], m.L, j);
  }
}

void set_side_pair(vmesh_edge_rec* e, int slot, vmesh_quad_rec* q) {
  // Curve edges may arrive without a side pair, and a neighbouring cell may already have filled
  // the other slot, so an existing pair is kept and only one slot is written.
  vmesh_side_pair_rec* s = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
  s->elem[slot] = q;
}

// The quad of a cell (a below left, b below right, c above right, d above left) entered
// into its edges: an element above a row-parallel edge and left of a column-parallel
// one takes slot 0.
void make_cell(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d, vmesh_edge_rec* bottom,
               vmesh_edge_rec* right, vmesh_edge_rec* top, vmesh_edge_rec* left) {
  vmesh_quad_rec* q = vmesh_create_quad(a, b, c, d, vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
  set_side_pair(bottom, 0, q);
  set_side_pair(right, 0, q);
  set_side_pair(top, 1, q);
  set_side_pair(left, 1, q);
  for (vmesh_edge_rec* e : {bottom, right, top, left}) vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
}

vmesh_edge_rec* new_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e);
  return e;
}

// Coordinate path: the interpolated point clipped to the background surface from a
// start node whose record holds tangents; false when there is none or the clip fails.
bool clip_interpolated(const grid_rec& g, vmesh_node_rec* const P[4], vmesh_node_rec* const starts[3],
                       double point[3], vmesh_position_rec* out) {
  double Pxyz[4][3], X[3];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) Pxyz[k][c] = P[k]->point[c];
  // P holds the boundary nodes in the order first curve, START side, opposite curve, END side. It
  // must match the corner order in the grid record.
  vmesh_transfinite_interpolate_xyz(g.C_xyz, Pxyz, X);
  const vmesh_node_rec* s = nullptr;
  for (int k = 0; k < 3 && s == nullptr; ++k)
    if (starts[k] != nullptr && starts[k]->position != nullptr && starts[k]->position->flag == 0) s = starts[k];
  if (s == nullptr) return false;
  const vmesh_position_rec* r = s->position;
  // These are copies because the clip works on them in place, and the start node's own record must
  // not change.
  double uv[2] = {r->u, r->v}, n[3], du[3], dv[3], S[3];
  for (int c = 0; c < 3; ++c) n[c] = r->n[c], du[c] = r->du[c], dv[c] = r->dv[c], S[c] = s->point[c];
  if (vmesh_clip_point_surface(vmesh_current.surface, uv, n, du, dv, S, X, vmesh_model.eps, 1e-10, 1e-6, 0, 0) == 0)
    return false;
  // On a patch with planar equal to 0 the node keeps its interpolated position and takes only
  // parameters and tangents from the clip. In the other cases it takes the clipped point.
  const bool keep_interpolated = vmesh_current.type == VMESH_PATCH && vmesh_current.planar == 0;
  for (int c = 0; c < 3; ++c) {
    point[c] = keep_interpolated ? X[c] : S[c];
    out->du[c] = du[c], out->dv[c] = dv[c], out->n[c] = n[c];
  }
  out->u = uv[0], out->v = uv[1], out->flag = 0;
  return true;
}

vmesh_node_rec* create_grid_node(const grid_rec& g, int i, int j, vmesh_node_rec* const P[4],
                                 vmesh_node_rec* const starts[3]) {
  double point[3];
  vmesh_position_rec clipped{};
  // If the clip finds no usable start or fails, the node is still made, by interpolating
  // parameters below. That route needs a position record on all four boundary nodes and raises an
  // error without one.
  if (vmesh_quad_map.coordinate_path == 1 && clip_interpolated(g, P, starts, point, &clipped)) {
    const double uv[2] = {clipped.u, clipped.v};
    vmesh_node_rec* n = vmesh_create_node(point, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
    *vmesh_new_position(n) = clipped;
    return n;
  }
  double Puv[4][2], uv[2];
  for (int k = 0; k < 4; ++k) Puv[k][0] = record_of(P[k])->u, Puv[k][1] = record_of(P[k])->v;
  vmesh_transfinite_interpolate_uv(g.C_uv, Puv, &uv[0], &uv[1]);
  vmesh_get_surface_point(vmesh_current.surface, uv[0], uv[1], point);
  vmesh_node_rec* n = vmesh_create_node(point, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  if (vmesh_current.type == VMESH_PATCH)
    vmesh_build_data_patch_node(n, uv[0], uv[1], i, j, 0, g.L, g.H);
  else
    vmesh_build_data_surface_node(n, uv[0], uv[1], i, j, 0, g.L, g.H);
  return n;
}

void build_interior_row(const grid_rec& g, int i) {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  const int H = g.H, L = g.L;
  // The loop carries three things from cell to cell: the node to the left, the node below it and
  // the edge between them. They start on the START side and move one column on after each cell.
  vmesh_node_rec* left = start_side_node(i);
  vmesh_node_rec* end = end_side_node(i);
  vmesh_node_rec* below_left = lower_node(i - 1, 0);
  vmesh_edge_rec* left_edge = curve_step_edge(m.curves[START], i, m.reverse[0], L);
  offer(left, i, 0);
  for (int j = 1; j < H; ++j) {
    vmesh_node_rec* below = lower_node(i - 1, j);
    vmesh_node_rec* const P[4] = {buffers.first[j - 1], start_side_node(i), buffers.opposite[j - 1], end};
    // Tried in this order for the clip: the column's node on the first curve, the left neighbour,
    // then the node below left. The first one with a record whose flag is 0 is used.
    vmesh_node_rec* const starts[3] = {buffers.first[j - 1], left, below_left};
    vmesh_node_rec* N = create_grid_node(g, i, j, P, starts);
    offer(N, i, j);
    vmesh_edge_rec* top = new_edge(left, N);
    vmesh_edge_rec* right = new_edge(below, N);
    // Above row 1 the lower edge is the top edge stored by the row below; row 1 has no such row
    // and uses the first curve's edges. The buffer entry is replaced only after the cell has taken
    // its bottom edge.
    vmesh_edge_rec* bottom = i == 1 ? curve_step_edge(m.curves[FIRST], j, m.reverse[2], H) : buffers.edges[j - 1];
    make_cell(below_left, below, N, left, bottom, right, top, left_edge);
    buffers.edges[j - 1] = top;
    buffers.row[j - 1] = N;
    below_left = below, left = N, left_edge = right;
  }
  // The row's last cell closes on the end side.
  vmesh_node_rec* below = lower_node(i - 1, H);
  offer(end, i, H);
  vmesh_edge_rec* top = new_edge(left, end);
  // The closing edge already exists on the END curve and is shared, not created. With H = 1 the
  // loop above does not run, and this cell spans the whole row.
  vmesh_edge_rec* right = curve_step_edge(m.curves[END], i, m.reverse[1], L);
  vmesh_edge_rec* bottom = i == 1 ? curve_step_edge(m.curves[FIRST], H, m.reverse[2], H) : buffers.edges[H - 1];
  make_cell(below_left, below, end, left, bottom, right, top, left_edge);
  buffers.edges[H - 1] = top;
}

// The last row of cells closes on the opposite curve; no node is made.
void build_last_row(const grid_rec& g) {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  const int H = g.H, L = g.L;
  // With L = 1 this reads row 0, the first curve itself, so a single row of cells works without
  // any interior row having been built.
  vmesh_node_rec* below_left = lower_node(L - 1, 0);
  vmesh_node_rec* top_left = corner_node(2);
  vmesh_edge_rec* left_edge = curve_step_edge(m.curves[START], L, m.reverse[0], L);
  for (int j = 1; j <= H; ++j) {
    vmesh_node_rec* below = lower_node(L - 1, j);
    vmesh_node_rec* top_node = j == H ? corner_node(3) : buffers.opposite[j - 1];
    // Only the column-parallel edges between the sides are new here. The top edges and the last
    // right edge are taken from the curves.
    vmesh_edge_rec* right =
        j == H ? curve_step_edge(m.curves[END], L, m.reverse[1], L) : new_edge(below, top_node);
    vmesh_edge_rec* bottom = L == 1 ? curve_step_edge(m.curves[FIRST], j, m.reverse[2], H) : buffers.edges[j - 1];
    vmesh_edge_rec* top = curve_step_edge(m.curves[OPPOSITE], j, m.reverse[3], H);
    make_cell(below_left, below, top_node, top_left, bottom, right, top, left_edge);
    below_left = below, top_left = top_node, left_edge = right;
  }
}

grid_rec grid_corners() {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  grid_rec g{};
  g.H = m.H, g.L = m.L;
  for (int k = 0; k < 4; ++k) g.corner[k] = corner_node(k);
  if (g.L > 1 && g.H > 1) {
    // The interpolation goes around the grid, while the corner array runs row by row, so the last
    // three entries change places. Corners are filled only when interior nodes exist, which takes
    // at least two cells each way; thinner grids need no corner records.
    vmesh_node_rec* const C[4] = {g.corner[0], g.corner[2], g.corner[3], g.corner[1]};
    for (int k = 0; k < 4; ++k) {
      g.C_uv[k][0] = record_of(C[k])->u, g.C_uv[k][1] = record_of(C[k])->v;
      for (int c = 0; c < 3; ++c) g.C_xyz[k][c] = C[k]->point[c];
    }
  }
  return g;
}

template <class E>
void write_back(E* e) {
  // Stores the curves in the order the orientation gave them, which may differ from the order the
  // entity came with.
  for (int k = 0; k < 4; ++k) e->work_refs[k] = vmesh_quad_map.curves[k];
}

bool any_physical(const vmesh_list_rec* l) {
  for (; l != nullptr; l = l->next)
    if (static_cast<const vmesh_vertex_rec*>(l->item)->is_virtual != 1) return true;
  return false;
}

bool has_live_faces() {
  bool found = false;
  // The walk goes over all faces, and an id of 0 marks one that no longer counts. A listing
  // holding only such entries therefore starts no repair.
  for_each_listed(vmesh_current.faces, [&](void* f) { found = found || static_cast<vmesh_face_rec*>(f)->id != 0; });
  return found;
}

bool smoothing_on() { return vmesh_settings.o.smoothing != 0; }

// A pass over all faces, repeated until it counts nothing; the repeat counter counts
// the repeated passes.
void repeat_face_pass(void (*pass)(void*), int32_t* count) {
  // With passes counting 3, 1 and 0 changes, the counter ends at 2; if the first pass finds
  // nothing it stays 0. The loop ends only when a pass reports no change, so each pass must
  // eventually stop counting.
  vmesh_quad_map.repeat = 0;
  for (;;) {
    *count = 0;
    for_each_listed(vmesh_current.faces, pass);
    if (*count == 0) return;
    ++vmesh_quad_map.repeat;
  }
}

// Face convexity passes until nothing changes, smoothing, ratings, recombination passes
// until nothing merges, and a last smoothing when recombination repeated.
void repair_faces() {
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  repeat_face_pass(vmesh_check_convexity_face, &m.face_changes);
  if (smoothing_on()) vmesh_smooth_face_mesh();
  for_each_listed(vmesh_current.faces, vmesh_rate_face_pairs);
  repeat_face_pass(vmesh_merge_face_pair, &m.face_merges);
  // Proposals that no pass took back would leave negated edge ids behind.
  for_each_listed(vmesh_current.edges, vmesh_restore_item_id);
  // The counter was reset by the merge loop, so it speaks of merges only. Convexity changes alone
  // do not bring about this second smoothing.
  if (m.repeat > 0 && smoothing_on()) vmesh_smooth_face_mesh();
}

// The driver opens the listings the grid needs; triangles appear only after repairs, so
// their listing may still be missing then.
template <class E>
void open_listings(E* e) {
  const int block = std::max(10, vmesh_quad_map.H);
  vmesh_pool_rec** listings[4] = {&e->node_listing, &e->edge_listing, &e->face_listing, &e->quad_listing};
  vmesh_pool_rec** current[4] = {&vmesh_current.nodes, &vmesh_current.edges, &vmesh_current.faces,
                                 &vmesh_current.quads};
  for (int k = 0; k < 4; ++k) {
    // A listing that is already current is left alone. Otherwise the entity's own listing is used,
    // or created first with a block size of at least 10.
    if (*current[k] != nullptr) continue;
    if (*listings[k] == nullptr) *listings[k] = vmesh_create_pool(block, sizeof(void*));
    *current[k] = *listings[k];
  }
}

template <class E>
void map_entity(E* e) {
  // Registered before the tesselation takes any row buffers, so that an error halfway through can
  // still release them.
  vmesh_register_clean_up(vmesh_clean_up_quad_mapping);
  vmesh_quad_map_state_rec& m = vmesh_quad_map;
  // The whole state starts from its defaults, so a flip or an unstructured mark from an earlier
  // entity cannot carry over.
  m = vmesh_quad_map_state_rec{};
  const bool patch = vmesh_current.type == VMESH_PATCH;
  m.coordinate_path = patch && vmesh_current.planar != 1 ? 1 : 0;
  if (patch)
    for (int a = 0; a < 2; ++a)
      for (int c = 0; c < 3; ++c) m.plane[a][c] = vmesh_current.axis[a][c];
  for (int k = 0; k < 4; ++k) m.curves[k] = static_cast<vmesh_curve_rec*>(e->work_refs[k]);
  for (vmesh_curve_rec* c : m.curves)
    if (c == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_quad_map", nullptr);
  m.lcs[0] = e->lcs_curve1, m.lcs[1] = e->lcs_curve2;
  m.H = m.curves[FIRST]->assigned_count, m.L = m.curves[START]->assigned_count;
  // A list of virtual vertices only counts as none, which switches off candidate gathering and
  // both accommodation steps.
  m.fixed_vertices = any_physical(e->fixed_vertices) ? e->fixed_vertices : nullptr;
  open_listings(e);
  vmesh_reset_vertex_candidates();
  vmesh_tesselate_uv();
  // Must follow the tesselation, which may have permuted the curves.
  write_back(e);
  if (m.flip == 1) {
    e->orientation_reversed = 1;
    // A mirrored grid has its quads wound the other way. They are turned here in one sweep, before
    // later steps split or change them.
    for_each_listed(vmesh_current.quads, vmesh_reverse_quad_orientation);
  }
  m.split_recursion = 1;
  // Smoothing and the patch check follow only if a node was actually moved to a vertex, that is,
  // for a positive count.
  if (m.fixed_vertices != nullptr && vmesh_accommodate_vertex_node() > 0) {
    if (smoothing_on()) vmesh_smooth_quad_mesh();
    if (patch) vmesh_check_quads_at_accommodated_vertices();
  }
  if (vmesh_settings.o.convexity != 0) {
    if (patch) {
      vmesh_check_patch_boundary_quads();
    } else {
      // Splitting of non-convex quads outside patches runs with recursion switched off, whereas
      // the vertex step before it had it on.
      m.split_recursion = 0;
      for_each_listed(vmesh_current.quads, vmesh_split_nonconvex_quad);
    }
  }
  if (m.fixed_vertices != nullptr) vmesh_accommodate_vertex_elem();
  if (has_live_faces()) repair_faces();
  // As long as the grid remains structured, the LCS request and the diagonal setting still hold.
  // Otherwise the first only brings a warning, while the diagonal is also reset on the entity.
  if (m.unstructured != 1) return;
  const int k = kind_offset();
  if (e->lcs_curve1 != nullptr) VMESH_MAP_WARNING(8260 + k, "%d", vmesh_current.id);
  if (e->diagonal != 0) {
    e->diagonal = 0;
    VMESH_MAP_WARNING(8263 + k, "%d", vmesh_current.id);
  }
}

}  // namespace

void vmesh_discretize_surface_quad_map() { map_entity(static_cast<vmesh_surface_rec*>(vmesh_current.entity)); }
void vmesh_discretize_patch_quad_map() { map_entity(static_cast<vmesh_patch_rec*>(vmesh_current.entity)); }
void vmesh_discretize_shell_quad_map() { map_entity(static_cast<vmesh_shell_rec*>(vmesh_current.entity)); }

// The order matters: the counts are checked against the curves' original roles, the orientation
// may then exchange H and L, and only after that are the buffers sized and the corners and reverse
// flags taken. The boundary rows must be collected before the first interior row, which
// interpolates from them.
void vmesh_tesselate_uv() {
  check_compatibility();
  orient_grid();
  take_row_buffers(vmesh_quad_map.H);
  take_corners();
  const grid_rec g = grid_corners();
  collect_boundary_rows();
  offer(g.corner[0], 0, 0);
  offer(g.corner[1], 0, g.H);
  for (int i = 1; i < g.L; ++i) build_interior_row(g, i);
  build_last_row(g);
  offer(g.corner[2], g.L, 0);
  offer(g.corner[3], g.L, g.H);
  free_row_buffers();
}

vmesh_vertex_rec* vmesh_get_corner_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  vmesh_vertex_rec *va = nullptr, *vb = nullptr;
  // The curves must share a vertex, otherwise the grid has no corner and an error is raised. The
  // shared vertex is replaced by its physical parent, whose node the corner lookup uses.
  if (vmesh_get_common_curve_vertex(a, b, &va, &vb) == nullptr || va == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_corner_vertex", nullptr);
  return vmesh_get_physical_parent_vertex(va);
}

// Relies on the corners, reverse flags and counts left by the tesselation, so it can be used only
// after that. Sides are tested first; only interior positions reach the pool.
vmesh_node_rec* vmesh_get_map_node(const vmesh_pool_rec* nodes, int i, int j) {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  if (j == 0) return start_side_node(i);
  if (j == m.H) return end_side_node(i);
  if (i == 0) return curve_node(m.curves[FIRST], j, m.reverse[2], m.H);
  if (i == m.L) return curve_node(m.curves[OPPOSITE], j, m.reverse[3], m.H);
  // Interior nodes are created row by row with H - 1 per row, and pool positions start at 1. With
  // H = 5, row 2 and column 3 give (2 - 1) * 4 + 3 = 7. The formula holds only while the listing
  // keeps this creation order.
  auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, (i - 1) * (m.H - 1) + j));
  if (n == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_map_node", nullptr);
  return n;
}

vmesh_edge_rec* vmesh_get_curve_edge_at(vmesh_curve_rec* curve, int position) {
  return static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(vmesh_get_curve_edge_listing(curve), position));
}

// The smoothing works on arrays that unwinding frees; only the row buffers are held here.
void vmesh_clean_up_quad_mapping() { free_row_buffers(); }

void vmesh_reverse_quad_orientation(void* item) {
  auto* q = static_cast<vmesh_quad_rec*>(item);
  // Exchanging the two neighbours of node 0 turns the cycle 0, 1, 2, 3 into 0, 3, 2, 1: the
  // winding is reversed but the first node stays. Quads with id 0 are left untouched.
  if (q->id != 0) std::swap(q->node[1], q->node[3]);
}
