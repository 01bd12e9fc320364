// Iso-grid meshing of a planar patch: a structured block of squares or equilateral
// triangles on the inside cells of the patch's grid, built row by row with two row
// buffers; the strip between the block and the boundary goes to the advancing front.
#include <algorithm>
#include <cmath>
#include <new>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_front.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

// Takes one patch from an empty grid to a finished mesh through mesh_iso, which both public entry
// points call with the element kind. The steps share this global record: setup fills the axes,
// cell table and row buffers, a block builder reads them, and the node and edge totals taken
// before the block are used again when ids are reissued after smoothing. The clean-up callback
// works from the same record, so setup must run before anything else relies on it. A builder that
// returns zero hands the whole patch to the front.
vmesh_iso_grid_rec vmesh_iso_grid;

namespace {

vmesh_iso_grid_rec& grid() { return vmesh_iso_grid; }
// The cast holds only while the current entity is a patch.
vmesh_patch_rec* patch() { return static_cast<vmesh_patch_rec*>(vmesh_current.entity); }

[[noreturn]] void out_of_memory() {
  VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_discretize_patch_iso", nullptr);
}

template <class T>
void allocate(std::vector<T>* v, size_t n) {
  try {
    v->assign(n, T{});
  } catch (const std::bad_alloc&) {
    out_of_memory();
  }
}

// Column and row count grid points, not cells, so they run from 0 to n and 0 to m. With n = 10 and
// m = 5, point (3, 2) gets the parameters 0.3 and 0.4 and lies at origin + 0.3 u + 0.4 v. Each
// call makes a new node, so callers first look for one already made at that point.
vmesh_node_rec* grid_node(int column, int row) {
  const vmesh_iso_grid_rec& g = grid();
  const double a = static_cast<double>(column) / g.n, b = static_cast<double>(row) / g.m;
  double P[3];
  for (int k = 0; k < 3; ++k) P[k] = g.origin[k] + a * g.u[k] + b * g.v[k];
  const double uv[2] = {a, b};
  vmesh_node_rec* node = vmesh_create_node(P, uv, VMESH_PATCH, patch(), vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(node);
  r->u = a, r->v = b;
  for (int k = 0; k < 3; ++k) r->du[k] = g.u[k], r->dv[k] = g.v[k], r->n[k] = patch()->normal[k];
  r->flag = 0;
  return node;
}

// The element side from -> to (the element runs along it): a shared edge is closed, a new
// one is made against the element's sense, open on its other side.
void enter_side(vmesh_node_rec* from, vmesh_node_rec* to, void* elem, int type) {
  vmesh_edge_rec* e = vmesh_find_edge(from, to);
  if (e != nullptr) {
    --e->open_sides;
    // Within the block, front_count is the number of open sides meeting at a node. Each side adds
    // one when made and takes it back when shared, so a node ringed by elements returns to zero
    // and only the rim keeps a count.
    --from->front_count, --to->front_count;
  } else {
    e = vmesh_create_edge(to, from, VMESH_PATCH, patch(), vmesh_current.edges);
    vmesh_new_side_pair(e);
    e->open_sides = 1;
    ++from->front_count, ++to->front_count;
  }
  vmesh_link_edge_element(e, type == VMESH_ELEM_QUAD, elem);
  if (vmesh_edge_sides(e) == nullptr) vmesh_new_side_pair(e);
  // Slot 0 belongs to the element that runs from node[0] to node[1]. A new edge is stored as (to,
  // from), so its first element lands in slot 1 and the neighbour, running the other way, in slot
  // 0.
  vmesh_edge_sides(e)->elem[e->node[0] == from ? 0 : 1] = elem;
}

// ---- quadrilateral block ----

vmesh_quad_rec* at(const std::vector<void*>& row, int k) {
  return k >= 0 && k < static_cast<int>(row.size()) ? static_cast<vmesh_quad_rec*>(row[k]) : nullptr;
}

}  // namespace

int vmesh_build_patch_quad_iso_block() {
  vmesh_iso_grid_rec& g = grid();
  int made = 0;
  // The outermost ring of cells is left out, so a grid with fewer than three rows or columns
  // yields no quad.
  for (int j = 1; j <= g.m - 2; ++j) {
    std::vector<void*>& cur = g.rows[j % 2];
    const std::vector<void*>& prev = g.rows[(j + 1) % 2];
    // The buffer still holds row j - 2, whose quads would otherwise pass for neighbours in this
    // row and the next.
    std::fill(cur.begin(), cur.end(), nullptr);
    for (int k = 1; k <= g.n - 2; ++k) {
      if (g.cell(j, k) != VMESH_ISO_INSIDE) continue;
      vmesh_quad_rec *below = at(prev, k), *left = at(cur, k - 1);
      vmesh_quad_rec *below_left = at(prev, k - 1), *below_right = at(prev, k + 1);
      // Quads store their corners as lower left, lower right, upper right, upper left. The same
      // grid point is therefore node[3] of the quad below, node[1] of the left one and node[2] of
      // the one diagonally below. Overlooking a neighbour here would put two nodes on one point
      // and tear the block.
      vmesh_node_rec* p = below ? below->node[3] : left ? left->node[1] : below_left ? below_left->node[2] : nullptr;
      vmesh_node_rec* q = below ? below->node[2] : below_right ? below_right->node[3] : nullptr;
      vmesh_node_rec* r = left ? left->node[2] : nullptr;
      if (p == nullptr) p = grid_node(k, j);
      if (q == nullptr) q = grid_node(k + 1, j);
      if (r == nullptr) r = grid_node(k, j + 1);
      // The other cells that touch this point come later in the sweep, so it never has a node yet.
      vmesh_node_rec* w = grid_node(k + 1, j + 1);
      vmesh_quad_rec* Q = vmesh_create_quad(p, q, w, r, VMESH_PATCH, patch(), vmesh_current.quads);
      Q->mark = 1;
      enter_side(r, p, Q, VMESH_ELEM_QUAD);
      enter_side(p, q, Q, VMESH_ELEM_QUAD);
      enter_side(q, w, Q, VMESH_ELEM_QUAD);
      enter_side(w, r, Q, VMESH_ELEM_QUAD);
      ++vmesh_current.iso_quads;
      ++made;
      cur[k] = Q;
    }
  }
  return made;
}

namespace {

// ---- triangular block ----

bool inside(int row, int column) {
  vmesh_iso_grid_rec& g = grid();
  return row >= 0 && row < g.m && column >= 0 && column < g.n && g.cell(row, column) == VMESH_ISO_INSIDE;
}

// The triangle lies over cells k and k + 1 of row j, and both being inside is enough. If just one
// is inside, the next cell on its far side and both cells across the triangle's flat base must be
// inside too.
bool makes_triangle(int j, int k, int base) {
  if (inside(j, k) && inside(j, k + 1)) return true;
  const bool base_in = inside(base, k) && inside(base, k + 1);
  if (inside(j, k) && inside(j, k - 1) && !inside(j, k + 1) && base_in) return true;
  return !inside(j, k) && inside(j, k + 1) && inside(j, k + 2) && base_in;
}

}  // namespace

int vmesh_build_patch_tria_iso_block() {
  vmesh_iso_grid_rec& g = grid();
  int made = 0;
  // Grid-point nodes of the lower and the upper point row of the current grid row; the
  // upper row becomes the next row's lower one.
  std::vector<vmesh_node_rec*> lower(static_cast<size_t>(g.n) + 1, nullptr), upper(lower.size(), nullptr);
  auto point = [&](std::vector<vmesh_node_rec*>& row, int column, int grid_row) {
    vmesh_node_rec*& slot = row[static_cast<size_t>(column)];
    if (slot == nullptr) slot = grid_node(column, grid_row);
    return slot;
  };
  for (int j = 1; j <= g.m - 2; ++j) {
    std::vector<void*>& cur = g.tria_rows[j % 2];
    std::fill(cur.begin(), cur.end(), nullptr);
    // A triangle uses the point columns k to k + 2, so the last one reached is n - 1; fewer than
    // five columns give no triangle.
    for (int k = 2; k <= g.n - 3; ++k) {
      // Parity alternates the two shapes along a row and between rows. At j = 1, k = 3 gives the
      // upward triangle (3,1) (5,1) (4,2) and k = 4 the downward one (6,2) (4,2) (5,1); they run
      // along their common side in opposite senses, as enter_side needs.
      const bool up = (j + k) % 2 == 0;
      if (!makes_triangle(j, k, up ? j - 1 : j + 1)) continue;
      vmesh_node_rec *a, *b, *c;
      if (up) {
        a = point(lower, k, j), b = point(lower, k + 2, j), c = point(upper, k + 1, j + 1);
      } else {
        a = point(upper, k + 2, j + 1), b = point(upper, k, j + 1), c = point(lower, k + 1, j);
      }
      vmesh_face_rec* F =
          vmesh_create_face(a, b, c, VMESH_PATCH, patch(), vmesh_current.faces, nullptr);
      F->mark = up ? 1 : 2;
      enter_side(a, b, F, VMESH_ELEM_FACE);
      enter_side(b, c, F, VMESH_ELEM_FACE);
      enter_side(c, a, F, VMESH_ELEM_FACE);
      ++vmesh_current.iso_faces;
      ++made;
      cur[k] = F;
    }
    lower.swap(upper);
    // After the swap this row holds nodes of the row just left behind, which point() would hand
    // out again for the next upper row.
    std::fill(upper.begin(), upper.end(), nullptr);
  }
  return made;
}

namespace {

void free_grid() {
  vmesh_iso_grid_rec& g = grid();
  g.cells = {};
  for (int i = 0; i < 2; ++i) g.rows[i] = {}, g.tria_rows[i] = {};
}

void restore_octree() {
  if (grid().tmp_octree != 1) return;
  // Clearing the flag first makes a second call, such as one from the clean-up, do nothing.
  grid().tmp_octree = 0;
  vmesh_restore_octree();
}

// ---- octant updates ----

void update_octant(vmesh_node_rec* node) {
  if (node != nullptr && node->id != 0) vmesh_update_node_octant(node);
}

// The temporary octree's octants go with it: nodes leave them before it is restored.
void leave_octant(vmesh_node_rec* node) {
  if (node != nullptr && node->octant != nullptr) vmesh_remove_node_from_octant(node);
}

using node_step = void (*)(vmesh_node_rec*);

void step_vertices(vmesh_list_rec* list, node_step step) {
  for (; list != nullptr; list = list->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(list->item);
    if (v->id > 0 && v->is_virtual != 1) step(v->node);
  }
}

void step_curve(vmesh_curve_rec* c, node_step step) {
  if (c->collapsed == 1) return;
  for (vmesh_list_rec* l : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    step_vertices(l, step);
  // A virtual curve still passes on its fixed vertices above; only its own node listing is
  // skipped.
  if (c->is_virtual == 1) return;
  const vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(c);
  for (int i = 1; nodes != nullptr && i <= nodes->count; ++i)
    step(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i)));
}

void step_boundary(node_step step) {
  vmesh_patch_rec* p = patch();
  step_vertices(p->vertices, step);
  step_vertices(p->fixed_vertices, step);
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (; list != nullptr; list = list->next) step_curve(static_cast<vmesh_curve_rec*>(list->item), step);
}

void update_boundary_octants() { step_boundary(update_octant); }

template <class F>
void for_each_listed(vmesh_pool_rec* listing, F f) {
  for (int i = 1; listing != nullptr && i <= listing->count; ++i)
    if (void* item = vmesh_get_pool_pointer_at(listing, i)) f(item);
}

void run_front() {
  if (patch()->quad == 1)
    vmesh_discretize_patch_quad_front();
  else
    vmesh_discretize_patch_tria_front();
}

// Smoothing moves nodes, so the patch's ids are dropped before and handed out afresh after.
void smooth_and_renumber() {
  for_each_listed(vmesh_current.nodes, vmesh_release_node_callback);
  for_each_listed(vmesh_current.edges, vmesh_release_edge_callback);
  vmesh_smooth_patch_mesh(patch());
  // Numbering resumes from the totals mesh_iso took before the block's first node and edge were
  // made.
  vmesh_smooth.node_counter = grid().node_counter;
  vmesh_smooth.edge_counter = grid().edge_counter;
  vmesh_smooth.owner_type = vmesh_current.type;
  for_each_listed(vmesh_current.nodes, vmesh_renumber_node_callback);
  for_each_listed(vmesh_current.edges, vmesh_renumber_edge_callback);
}

void mesh_iso(int triangles) {
  vmesh_register_clean_up(vmesh_clean_up_patch_iso);
  vmesh_setup_iso_grid(triangles);
  vmesh_build_tmp_octree_iso_patch();
  grid().node_counter = vmesh_mesh.nodes.count;
  grid().edge_counter = vmesh_mesh.edges.count;
  const int made = triangles == 1 ? vmesh_build_patch_tria_iso_block() : vmesh_build_patch_quad_iso_block();
  // The block now lives in the pools of vmesh_current, so the cells and row buffers can go; the
  // counters and the octree flag stay for the later steps.
  free_grid();
  vmesh_patch_rec* p = patch();
  if (made == 0) {
    VMESH_WARNING(7006, "%d", p->id);
    ++vmesh_run.warning_count;
    p->iso = 0;
    restore_octree();
    run_front();
    return;
  }
  update_boundary_octants();
  run_front();
  if (vmesh_settings.o.smoothing != 0) smooth_and_renumber();
  // Boundary and patch nodes must let go of the temporary octants before the octree is swapped,
  // and are entered again afterwards, once smoothing has settled their positions.
  step_boundary(leave_octant);
  for_each_listed(vmesh_current.nodes, [](void* n) { leave_octant(static_cast<vmesh_node_rec*>(n)); });
  restore_octree();
  update_boundary_octants();
  for_each_listed(vmesh_current.nodes, [](void* n) { update_octant(static_cast<vmesh_node_rec*>(n)); });
}

}  // namespace

void vmesh_setup_iso_grid(int triangles) {
  vmesh_iso_grid_rec& g = grid();
  free_grid();
  g.triangles = triangles;
  g.tmp_octree = 0;
  for (int k = 0; k < 3; ++k) {
    g.origin[k] = vmesh_current.origin[k];
    g.u[k] = vmesh_current.axis[0][k], g.v[k] = vmesh_current.axis[1][k];
    g.su[k] = vmesh_current.scaled[0][k], g.sv[k] = vmesh_current.scaled[1][k];
  }
  g.Lu = std::sqrt(g.u[0] * g.u[0] + g.u[1] * g.u[1] + g.u[2] * g.u[2]);
  g.Lv = std::sqrt(g.v[0] * g.v[0] + g.v[1] * g.v[1] + g.v[2] * g.v[2]);
  const double h = std::fabs(static_cast<double>(patch()->size));
  // Written as a negated test so that a NaN size is rejected along with zero.
  if (!(h > 0.0)) VMESH_ERROR(VMESH_MANIP_ERROR, 3477, "vmesh_discretize_patch_iso", "%d", vmesh_current.id);
  g.n = triangles == 1 ? static_cast<int32_t>(2.0 * g.Lu / h + 0.5) : static_cast<int32_t>(g.Lu / h + 0.5);
  // The factor is 2 / sqrt(3): a row is as high as an equilateral triangle of side h, and a column
  // is half a side wide. With both axes 10 long and h = 2 this gives n = 10 and m = 6.
  g.m = triangles == 1 ? static_cast<int32_t>(1.1547005394251697 * g.Lv / h + 0.5)
                       : static_cast<int32_t>(g.Lv / h + 0.5);
  // At least one cell each way keeps the steps below finite when the patch is much smaller than h.
  g.n = std::max(g.n, 1), g.m = std::max(g.m, 1);
  g.du = 1.0 / g.n, g.dv = 1.0 / g.m;
  allocate(&g.cells, static_cast<size_t>(g.n) * static_cast<size_t>(g.m));
  for (int i = 0; i < 2; ++i) allocate(triangles == 1 ? &g.tria_rows[i] : &g.rows[i], static_cast<size_t>(g.n));
}

void vmesh_discretize_patch_quad_iso() { mesh_iso(0); }
void vmesh_discretize_patch_tria_iso() { mesh_iso(1); }

void vmesh_clean_up_patch_iso() {
  free_grid();
  restore_octree();
}
