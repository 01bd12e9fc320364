// Iso-grid hexahedral meshing of a region: equal cubic hexahedra on the cells well
// inside the region, and the tetrahedral front for the gap between the block and the
// region's boundary mesh, sized by a temporary octree.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Grid vertex offsets of the hexahedron nodes 1 ... 8.
constexpr int kOffset[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Works for surfaces, patches and shells alike, since each has a face_listing and a quad_listing;
// either may be null. Listing positions count from 1, and records that are null or have id 0 are
// skipped.
template <class E>
void widen_size_by_items(vmesh_list_rec* list, double& most) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* e = static_cast<E*>(l->item);
    // Walks a closed ring of corners: the modulo joins the last corner to the first, so a triangle
    // gives edges 0-1, 1-2 and 2-0. Lengths stay squared here, and the one square root is taken by
    // the caller.
    auto edges = [&](vmesh_node_rec* const* n, int count) {
      for (int c = 0; c < count; ++c) {
        const double* a = n[c]->point;
        const double* b = n[(c + 1) % count]->point;
        const double d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
        if (d > most) most = d;
      }
    };
    if (e->face_listing != nullptr)
      for (int k = 1; k <= e->face_listing->count; ++k)
        if (auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(e->face_listing, k)); f && f->id != 0)
          edges(f->node, 3);
    if (e->quad_listing != nullptr)
      for (int k = 1; k <= e->quad_listing->count; ++k)
        if (auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(e->quad_listing, k)); q && q->id != 0)
          edges(q->node, 4);
  }
}

// The largest squared boundary element size, unless the preparation recorded one.
double largest_boundary_size2(const vmesh_region_rec* r) {
  // The recorded value is a starting point that can only grow, so a larger edge found in the
  // listings below still wins.
  double most = vmesh_iso_region_grid.max_boundary_size2;
  widen_size_by_items<vmesh_surface_rec>(r->boundary_surfaces, most);
  widen_size_by_items<vmesh_patch_rec>(r->boundary_patches, most);
  widen_size_by_items<vmesh_shell_rec>(r->boundary_shells, most);
  return most;
}

// A negative id marks a vertex or curve as belonging to this region's boundary. Turning the id
// positive again takes the mark away, so each marked entity enters its list once and a second call
// would find nothing.
void collect_boundary_lists() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (vmesh_vertex_rec* v : vmesh_list_vertices())
    if (v != nullptr && v->id < 0) {
      v->id = -v->id;
      vmesh_add_item_to_head(&g.boundary_vertices, v);
    }
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
    if (auto* c = static_cast<vmesh_curve_rec*>(n->item); c != nullptr && c->id < 0) {
      c->id = -c->id;
      vmesh_add_item_to_head(&g.boundary_curves, c);
    }
}

// Turns the region's extent along the three grid directions into a whole number of cells of size
// h, with a spare layer at both ends. For an extent of 10.3 and h = 1, n is 10, L becomes 12, each
// end moves out by 0.85 and N is 12.
void set_up_grid(vmesh_region_rec* r) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  double* e = g.extent;
  for (int i = 0; i < 3; ++i)
    if (e[2 * i + 1] - e[2 * i] < vmesh_model.eps) {
      if (vmesh_model.run_terminating == 0) vmesh_add_error_region(r);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3468, "vmesh_discretize_region_hexa_iso", "%d", r->id);
    }
  const double inv = 1.0 / g.h;
  for (int i = 0; i < 3; ++i) {
    const double ext = e[2 * i + 1] - e[2 * i];
    // Rounds to the nearest count, so the two extra cells leave a margin between 0.75 h and 1.25 h
    // at each end.
    const int n = static_cast<int>(ext * inv + 0.5);
    g.L[i] = (n + 2) * g.h;
    // Both ends use the ext taken before the change, so the widened interval stays centred on the
    // old one and has length L.
    e[2 * i] -= (g.L[i] - ext) / 2;
    e[2 * i + 1] += (g.L[i] - ext) / 2;
    g.N[i] = static_cast<int>(g.L[i] * inv + 0.5);
    g.step[i] = 1.0 / g.N[i];
  }
  // The low corner of the widened box in space, so it has to be computed after the extent has been
  // moved.
  for (int x = 0; x < 3; ++x) g.O[x] = e[0] * g.d[0][x] + e[2] * g.d[1][x] + e[4] * g.d[2][x];
  // scaled[i] spans the whole box along direction i, which matches grid coordinates running from 0
  // to 1. For a unit direction, the dot product of scaled[i] and inverse[i] is 1.
  for (int i = 0; i < 3; ++i)
    for (int x = 0; x < 3; ++x) g.scaled[i][x] = g.L[i] * g.d[i][x], g.inverse[i][x] = g.d[i][x] / g.L[i];
}

// Two planes of N[0] by N[1] slots are enough because a cell only looks at its own layer and the
// one before. They start zeroed, so the first layer finds no hexahedron below it.
void allocate_planes() {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  const std::size_t n = static_cast<std::size_t>(g.N[0]) * g.N[1];
  for (vmesh_hexa_rec**& p : g.planes) {
    p = static_cast<vmesh_hexa_rec**>(std::calloc(n, sizeof(vmesh_hexa_rec*)));
    if (p == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_discretize_region_hexa_iso", nullptr);
  }
}

vmesh_elem_link_rec* new_link(int type, void* elem) {
  auto* l = static_cast<vmesh_elem_link_rec*>(vmesh_get_pool_item(vmesh_mesh.quad_link_pool));
  l->type = type;
  l->elem = elem;
  return l;
}

// Empty side records on the sides of a hexahedron that have none.
void give_side_links(vmesh_hexa_rec* h) {
  for (vmesh_elem_link_rec*& l : h->side)
    if (l == nullptr) l = new_link(VMESH_ELEM_NONE, nullptr);
}

// Writes into existing side records, so both hexahedra must have been through give_side_links
// first.
void link_sides(vmesh_hexa_rec* a, int side_a, vmesh_hexa_rec* b, int side_b) {
  a->side[side_a]->type = VMESH_ELEM_HEXA;
  a->side[side_a]->elem = b;
  b->side[side_b]->type = VMESH_ELEM_HEXA;
  b->side[side_b]->elem = a;
}

// The face shared with an earlier hexahedron: its corners in cyclic order, in the new
// hexahedron's numbering, and the side it is for each of the two.
struct shared_face_rec {
  int corners[4];
  int side_new, side_earlier;
};
// Corners 0, 4, 7 and 3 are those with first offset 0, the side towards k1 - 1. The same face is
// side 5 of the new hexahedron and side 3 of its earlier neighbour.
constexpr shared_face_rec kWest{{0, 4, 7, 3}, 5, 3};
constexpr shared_face_rec kSouth{{0, 1, 5, 4}, 2, 4};
constexpr shared_face_rec kBelow{{0, 3, 2, 1}, 0, 1};

// The temporary quadrilateral that carries a shared face to the centre-node creation.
vmesh_quad_rec tmp_quad{};

// Overwrites the single shared record, so its contents hold only until the next shared face is
// handled. Clearing midnode drops the centre left by the face before.
void vmesh_set_region_iso_tmp_quad(vmesh_region_rec* r, vmesh_hexa_rec* earlier, vmesh_hexa_rec* h,
                                   const shared_face_rec& f) {
  tmp_quad.id = -1;
  tmp_quad.type = VMESH_REGION;
  tmp_quad.entity = r;
  for (int k = 0; k < 4; ++k) tmp_quad.node[k] = h->node[f.corners[k]];
  tmp_quad.midnode = nullptr;
  tmp_quad.elem[0].set(VMESH_ELEM_HEXA, earlier);
  tmp_quad.elem[1].set(VMESH_ELEM_HEXA, h);
}

void make_face_centre(vmesh_region_rec* r, vmesh_hexa_rec* earlier, vmesh_hexa_rec* h, const shared_face_rec& f) {
  vmesh_set_region_iso_tmp_quad(r, earlier, h, f);
  vmesh_node_rec* centre = vmesh_create_tmp_quad_midnode(&tmp_quad);
  // The centre is placed at the mean of the four corners, whatever position the creation gave it,
  // and both hexahedra then refer to the same node.
  for (int x = 0; x < 3; ++x) {
    centre->point[x] = 0;
    for (vmesh_node_rec* n : tmp_quad.node) centre->point[x] += 0.25 * n->point[x];
  }
  h->face_node[f.side_new] = centre;
  earlier->face_node[f.side_earlier] = centre;
}

// Visits the cells layer by layer and makes a hexahedron on each inside cell, reusing nodes of
// earlier neighbours. The two planes act as a rolling window over layers k3_ - 1 and k3_, chosen
// by parity.
class Sweep {
 public:
  explicit Sweep(vmesh_region_rec* r) : r_(r), g_(vmesh_iso_region_grid), s_(vmesh_front_state) {}
  void run();

 private:
  // Row by row layout: with N[0] = 12, cell k1 = 3, k2 = 2 is at index 27. The indices are not
  // checked here.
  vmesh_hexa_rec*& slot(int plane, int k1, int k2) { return g_.planes[plane][k2 * g_.N[0] + k1]; }
  // Only the current and the previous layer are still held; a request for another layer gives null
  // instead of a slot reused by a different layer.
  vmesh_hexa_rec* at(int k1, int k2, int k3) {
    if (k3 == k3_) return slot(k3_ % 2, k1, k2);
    if (k3 == k3_ - 1) return slot((k3_ + 1) % 2, k1, k2);
    return nullptr;
  }
  vmesh_node_rec* shared_node(int k1, int k2, int k3, int n);
  void make_cell(int k1, int k2, int k3);
  void make_edges(vmesh_node_rec* const n[8]);
  void make_side(vmesh_hexa_rec* h, int a, int b, int c, int d);
  void report_progress();

  vmesh_region_rec* r_;
  vmesh_iso_region_grid_rec& g_;
  vmesh_front_state_rec& s_;
  int k3_ = 0;
};

// The node an earlier hexahedron holds at the grid vertex of node n of cell (k1, k2, k3).
vmesh_node_rec* Sweep::shared_node(int k1, int k2, int k3, int n) {
  const int v[3] = {k1 + kOffset[n][0], k2 + kOffset[n][1], k3 + kOffset[n][2]};
  // Earlier cells touching the vertex: the previous layer, the previous row, this row.
  for (int c3 = k3 - 1; c3 <= k3; ++c3)
    for (int c2 = k2 - 1; c2 <= k2 + 1; ++c2)
      for (int c1 = k1 - 1; c1 <= k1 + 1; ++c1) {
        // Skips this cell and those the sweep has not reached yet: later rows of this layer, and
        // later cells of this row.
        if (c3 == k3 && (c2 > k2 || (c2 == k2 && c1 >= k1))) continue;
        if (c2 < 0 || c1 < 0 || c2 >= g_.N[1] || c1 >= g_.N[0]) continue;
        vmesh_hexa_rec* h = at(c1, c2, c3);
        if (h == nullptr) continue;
        // The vertex relative to the candidate cell; it is a corner of that cell only if all three
        // values are 0 or 1. For node 0 of cell (2, 2, 2), candidate (1, 1, 1) gives (1, 1, 1),
        // which is its node 6.
        const int o[3] = {v[0] - c1, v[1] - c2, v[2] - c3};
        if (o[0] < 0 || o[0] > 1 || o[1] < 0 || o[1] > 1 || o[2] < 0 || o[2] > 1) continue;
        for (int m = 0; m < 8; ++m)
          if (kOffset[m][0] == o[0] && kOffset[m][1] == o[1] && kOffset[m][2] == o[2]) return h->node[m];
      }
  return nullptr;
}

void Sweep::make_edges(vmesh_node_rec* const n[8]) {
  constexpr int edges[12][2] = {{0, 1}, {3, 2}, {4, 5}, {7, 6}, {0, 3}, {1, 2},
                                {4, 7}, {5, 6}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (const auto& e : edges) {
    // Node 6 has just been created for this cell, so the three edges ending there cannot exist yet
    // and the search is skipped.
    const bool at_far_corner = e[1] == 6;
    if (!at_far_corner && vmesh_find_edge(n[e[0]], n[e[1]]) != nullptr) continue;
    vmesh_create_edge(n[e[0]], n[e[1]], VMESH_REGION, r_, s_.edges);
    // Counts only edges really created, because set_grid_ids uses the number to find the grid
    // edges at the head of the listing.
    ++g_.iso_edges;
  }
}

// A quadrilateral on a side where the block ends, its normal into the hexahedron.
void Sweep::make_side(vmesh_hexa_rec* h, int a, int b, int c, int d) {
  vmesh_node_rec* n[4] = {h->node[a], h->node[b], h->node[c], h->node[d]};
  vmesh_quad_rec* q = vmesh_create_quad(n[0], n[1], n[2], n[3], VMESH_REGION, r_, g_.quads);
  // The hexahedron takes one side and the other is left open for the tetrahedral front, which
  // receives these quadrilaterals through iso_quads.
  q->elem[0].set(VMESH_ELEM_HEXA, h);
  q->elem[1].make_open();
  for (int k = 0; k < 4; ++k) {
    // The front count of a node is raised once for each open side it belongs to; the second
    // argument of the notice is the count before the change.
    ++n[k]->front;
    vmesh_node_front_changed(n[k], n[k]->front - 1);
    // The edges must already exist, so make_edges has to run before this for the same hexahedron.
    vmesh_edge_rec* e = vmesh_find_edge(n[k], n[(k + 1) % 4]);
    if (e == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_iso", nullptr);
    vmesh_add_edge_front(e, 1);
    vmesh_add_item_to_head(vmesh_edge_quad_list(e), q);
  }
}

void Sweep::report_progress() {
  // A region without positive volume gets no reports, which also avoids dividing by zero.
  if (r_->volume <= 0 || g_.meshed_volume / r_->volume <= g_.next_progress) return;
  double f = g_.next_progress;
  // Leaves the last fifth of the share for smoothing. At a threshold of 0.5 with a start of 10 and
  // a share of 50, the report is 10 + 50 * 0.4 = 30.
  if (vmesh_settings.o.smoothing != 0) f *= 0.8;
  zelto_report_task_progress(1, s_.progress_percent + s_.progress_share * f);
  g_.next_progress += 0.1;
  // After the last step the threshold goes to 2, out of reach for a block that fits within the
  // region's volume.
  if (g_.next_progress >= 0.9999) g_.next_progress = 2;
}

void Sweep::make_cell(int k1, int k2, int k3) {
  const int cur = k3 % 2;
  if (vmesh_iso_cell(k1, k2, k3) != VMESH_ISO_INSIDE) {
    slot(cur, k1, k2) = nullptr;
    return;
  }
  // Neighbours already swept to the west, south and below; null means there is no hexahedron
  // there. Indices k1 - 1 and k2 - 1 stay valid because the sweep starts at 1.
  vmesh_hexa_rec* W = slot(cur, k1 - 1, k2);
  vmesh_hexa_rec* S = slot(cur, k1, k2 - 1);
  vmesh_hexa_rec* B = slot((k3 + 1) % 2, k1, k2);
  vmesh_node_rec* nodes[8];
  for (int n = 0; n < 8; ++n) {
    // Node 6 is the corner farthest along all three directions, which no earlier cell can touch,
    // so it is always new.
    vmesh_node_rec* node = n == 6 ? nullptr : shared_node(k1, k2, k3, n);
    if (node == nullptr) {
      const double xi[3] = {(k1 + kOffset[n][0]) * g_.step[0], (k2 + kOffset[n][1]) * g_.step[1],
                            (k3 + kOffset[n][2]) * g_.step[2]};
      double P[3];
      vmesh_get_iso_grid_point(xi, P);
      node = vmesh_create_node(P, P, VMESH_REGION, r_, s_.nodes);
      ++g_.iso_nodes;
    }
    nodes[n] = node;
  }
  vmesh_hexa_rec* h = vmesh_create_hexa(nodes, VMESH_REGION, r_, g_.hexas);
  h->mark = 1;
  slot(cur, k1, k2) = h;
  ++g_.hexa_count;
  g_.meshed_volume += g_.cell_volume;
  // Comes before the make_side calls, which look these edges up and raise an error if one is
  // missing.
  make_edges(nodes);
  if (W == nullptr) make_side(h, 0, 3, 7, 4);
  if (S == nullptr) make_side(h, 1, 0, 4, 5);
  if (B == nullptr) make_side(h, 0, 1, 2, 3);
  // Cells ahead have not been swept, so their slots say nothing yet and the cell classification is
  // asked instead.
  if (vmesh_iso_cell(k1 + 1, k2, k3) == VMESH_ISO_BOUNDARY) make_side(h, 2, 1, 5, 6);
  if (vmesh_iso_cell(k1, k2 + 1, k3) == VMESH_ISO_BOUNDARY) make_side(h, 3, 2, 6, 7);
  if (vmesh_iso_cell(k1, k2, k3 + 1) == VMESH_ISO_BOUNDARY) make_side(h, 5, 4, 7, 6);
  // The later of the two hexahedra counts the face, so each shared face is counted once.
  g_.shared_faces += (W != nullptr) + (S != nullptr) + (B != nullptr);
  const std::pair<vmesh_hexa_rec*, const shared_face_rec*> earlier[3] = {{W, &kWest}, {S, &kSouth}, {B, &kBelow}};
  if (g_.side_links != 0) {
    // Earlier neighbours received their side records when they were made, so after this both ends
    // of every link exist.
    give_side_links(h);
    for (const auto& [e, f] : earlier)
      if (e != nullptr) link_sides(h, f->side_new, e, f->side_earlier);
  }
  if (g_.face_centres != 0)
    for (const auto& [e, f] : earlier)
      if (e != nullptr) make_face_centre(r_, e, h, *f);
  report_progress();
}

void Sweep::run() {
  // The outermost cell layers are left out, so neighbour indices one step either way stay inside
  // the grid.
  for (int k3 = 1; k3 <= g_.N[2] - 2; ++k3) {
    k3_ = k3;
    // This plane still holds layer k3 - 2. The whole plane is cleared, outer rows included,
    // because lookups read those too and must not find old hexahedra.
    for (int k2 = 0; k2 < g_.N[1]; ++k2)
      for (int k1 = 0; k1 < g_.N[0]; ++k1) slot(k3 % 2, k1, k2) = nullptr;
    for (int k2 = 1; k2 <= g_.N[1] - 2; ++k2)
      for (int k1 = 1; k1 <= g_.N[0] - 2; ++k1) make_cell(k1, k2, k3);
  }
}

// Moves all live nodes in the listings of the given entities to their octants in the current
// octree, without the front test that relocate_node applies.
template <class E>
void relocate_entities(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    const vmesh_pool_rec* nodes = static_cast<E*>(l->item)->node_listing;
    if (nodes == nullptr) continue;
    for (int k = 1; k <= nodes->count; ++k) {
      auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, k));
      if (n != nullptr && n->id != 0) {
        if (n->octant != nullptr && n->octant->links == nullptr) n->octant = nullptr;
        vmesh_update_node_octant(n);
      }
    }
  }
}

void relocate_node(vmesh_node_rec* n) {
  if (n == nullptr || n->id == 0) return;
  // During the restricted pass only nodes on the front are moved.
  if (vmesh_iso_region_grid.restricted != 0 && n->front == 0) return;
  // An octant of a temporary octree is wiped when the octree is restored; a node still
  // pointing at one has no list to leave.
  if (n->octant != nullptr && n->octant->links == nullptr) n->octant = nullptr;
  vmesh_update_node_octant(n);
}

void relocate_listing(const vmesh_pool_rec* nodes) {
  if (nodes == nullptr) return;
  for (int k = 1; k <= nodes->count; ++k) relocate_node(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, k)));
}

void relocate_boundary(const vmesh_region_rec* r) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  for (vmesh_list_rec* l = g.boundary_vertices; l != nullptr; l = l->next)
    relocate_node(static_cast<vmesh_vertex_rec*>(l->item)->node);
  for (vmesh_list_rec* l = g.boundary_curves; l != nullptr; l = l->next)
    relocate_listing(vmesh_get_mesh_entity(l->item)->node_listing);
  // The restriction covers just the vertices and curves above. Clearing it here also means that
  // the second call, after the octree is restored, moves their nodes whether or not they are on
  // the front.
  vmesh_iso_region_grid.restricted = 0;
  relocate_entities<vmesh_surface_rec>(r->boundary_surfaces);
  relocate_entities<vmesh_patch_rec>(r->boundary_patches);
  relocate_entities<vmesh_shell_rec>(r->boundary_shells);
  relocate_entities<vmesh_surface_rec>(r->fixed_surfaces);
  relocate_entities<vmesh_patch_rec>(r->fixed_patches);
  relocate_entities<vmesh_shell_rec>(r->fixed_shells);
}

// Hides the grid nodes and edges from the smoothing, or gives them back their ids.
void set_grid_ids(bool hidden) {
  const vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  const vmesh_front_state_rec& s = vmesh_front_state;
  // Ids are given out again in listing order from the counter saved before the sweep: a saved
  // value of 100 gives 101 to the first grid node. This relies on the grid's nodes and edges being
  // the first entries of their listings, in order of creation.
  int id = g.saved_node_id;
  for (int k = 1; k <= g.iso_nodes && k <= s.nodes->count; ++k) {
    auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(s.nodes, k));
    n->id = hidden ? 0 : ++id;
    n->type = hidden ? 0 : VMESH_REGION;
  }
  id = g.saved_edge_id;
  for (int k = 1; k <= g.iso_edges && k <= s.edges->count; ++k) {
    auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(s.edges, k));
    e->id = hidden ? 0 : ++id;
    e->type = hidden ? VMESH_CURVE : VMESH_REGION;
  }
}

void complete_with_tetras(vmesh_region_rec* r, float saved_size) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  vmesh_front_state_rec& s = vmesh_front_state;
  // With no hexahedron there is no block to join, so the region falls back to tetrahedra alone:
  // iso is switched off and the normal octree is put back first.
  if (g.hexa_count == 0) {
    VMESH_WARNING(g.too_large != 0 ? 7138 : 7132, "%d", r->id);
    ++vmesh_run.warning_count;
    r->iso = 0;
    vmesh_restore_octree();
    s.iso_volume = 0;
    s.iso_quads = nullptr;
    vmesh_discretize_region_tetra();
    return;
  }
  // Boundary nodes have to be in the temporary octree before the tetrahedral front starts from
  // them.
  g.restricted = 1;
  relocate_boundary(r);
  // The region's own size is replaced by the octree's root size for the tetrahedral step only, and
  // put back right after it.
  r->size = static_cast<float>(vmesh_mesh.root_size);
  // Tells the tetrahedral step how much volume the block already fills and which quadrilaterals
  // bound it. Both are reset afterwards so that the next region does not inherit them.
  s.iso_volume = g.meshed_volume;
  s.iso_quads = g.quads;
  vmesh_discretize_region_tetra();
  s.iso_volume = 0;
  s.iso_quads = nullptr;
  r->size = saved_size;
  // Grid nodes must keep their places or the hexahedra would no longer be cubes, so they are
  // hidden while the rest is smoothed.
  set_grid_ids(true);
  vmesh_smooth_region_mesh(r);
  set_grid_ids(false);
  vmesh_restore_octree();
  // Everything is moved again because the octants assigned above belonged to the temporary octree;
  // the region's own nodes follow, block and tetrahedra alike.
  relocate_boundary(r);
  relocate_listing(s.nodes);
}

}  // namespace

void vmesh_discretize_region_hexa_iso() {
  vmesh_register_clean_up(vmesh_clean_up_region_iso);
  vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_region_rec* r = s.region;
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  // These three values are set before the call, so they are carried across the reset that clears
  // all other state of an earlier region.
  vmesh_pool_rec* const quads = g.quads;
  vmesh_pool_rec* const hexas = g.hexas;
  const double recorded = g.max_boundary_size2;
  g = vmesh_iso_region_grid_rec{};
  g.quads = quads, g.hexas = hexas, g.max_boundary_size2 = recorded;
  if (r == nullptr || g.quads == nullptr || g.hexas == nullptr || s.nodes == nullptr || s.edges == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_iso", nullptr);
  const float saved_size = r->size;
  g.h = r->iso_size;
  g.cell_volume = g.h * g.h * g.h;
  g.side_links = r->output_elems == 1 && (vmesh_get_output_spec() & VMESH_OUT_NEIGHBOURS) != 0 ? 1 : 0;
  g.face_centres = vmesh_settings.o.degree == 3 ? 1 : 0;
  // The argument is a quarter of the largest boundary edge, measured in cells: a squared size of
  // 16 with h = 0.5 gives 4 * 0.25 / 0.5 = 2.
  vmesh_set_iso_cell_levels(std::sqrt(largest_boundary_size2(r)) * 0.25 / g.h);
  collect_boundary_lists();
  const double* d1 = r->iso_dir1;
  // A zero first direction means none was given, so one is worked out before the extent, which is
  // measured along the grid directions.
  if (d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2] == 0.0) vmesh_get_region_iso_direction(r);
  vmesh_get_region_iso_extent(r, g.extent);
  set_up_grid(r);
  allocate_planes();
  vmesh_allocate_iso_cells();
  vmesh_build_tmp_octree_iso_region();
  vmesh_release_iso_cell_levels();
  // Must be read before the sweep creates anything, since set_grid_ids numbers the grid entities
  // from these values.
  g.saved_node_id = vmesh_mesh.nodes.last_id;
  g.saved_edge_id = vmesh_mesh.edges.last_id;
  Sweep(r).run();
  // Faces between two hexahedra get no stored quadrilateral, so they are added to the totals here
  // and also recorded as unmade.
  vmesh_mesh.quads.count += g.shared_faces;
  vmesh_mesh.unmade_quads += g.shared_faces;
  r->mesh_counters_b[0] += g.shared_faces;
  r->mesh_counters_b[3] = g.hexa_count;
  // The sweep classifies cells up to its last step, so the cell array can go only now. Freeing the
  // planes drops just the lookup tables; the hexahedra stay in their listing.
  std::free(g.cells);
  g.cells = nullptr;
  g.level[0].cells = nullptr;
  for (vmesh_hexa_rec**& p : g.planes) {
    std::free(p);
    p = nullptr;
  }
  complete_with_tetras(r, saved_size);
  // The boundary lists are needed until the last relocation inside complete_with_tetras.
  g.boundary_vertices = vmesh_destroy_list(g.boundary_vertices);
  g.boundary_curves = vmesh_destroy_list(g.boundary_curves);
}
