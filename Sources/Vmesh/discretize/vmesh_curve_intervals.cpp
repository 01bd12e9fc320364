// Interval assignment of mapped curves: the number of edges that mapped meshing needs on
// a curve is spread over the segments between its fixed vertices in proportion to the
// element count the size field gives each segment; a weakly mirrored curve takes the
// segment counts of its master.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Interval counts are kept on the physical vertex, so all virtual vertices with the same physical
// parent share one count. A vertex without such a parent stands for itself.
vmesh_vertex_rec* physical(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  return p != nullptr ? p : v;
}

int fixed_vertex_count(const vmesh_curve_rec* c) {
  return vmesh_count_list_items(c->fixed_vertices) + vmesh_count_list_items(c->fixed_vertices_up) +
         vmesh_count_list_items(c->fixed_vertices_down) + vmesh_count_list_items(c->fixed_vertices_other);
}

// Strictly increasing positions inside (0, A).
void spread_positions(std::vector<int>& pos, int A) {
  // The forward pass lifts each position to at least one above its predecessor; if the last then
  // reaches A, the backward pass pulls them down from A. For A = 5, the positions 0, 4, 4 become
  // 1, 4, 5 and then 1, 3, 4. There must be fewer positions than A, or they cannot all fit.
  for (int guard = 0; guard < 1000 && !pos.empty(); ++guard) {
    int j = 0;
    for (int& p : pos) p = std::max(p, j + 1), j = p;
    if (j < A) return;
    int k = A;
    for (auto it = pos.rbegin(); it != pos.rend(); ++it) {
      if (*it >= k) *it = k - 1;
      k = *it;
    }
    if (pos.front() > 0) return;
  }
}

// Scale and the tree over the whole curve, built by the segment code's size bisection.
double tree_scale = 1.0;

}  // namespace

// Walks down the bisection tree to the leaf whose interval contains t, and interpolates the
// cumulative count there. What it stores is a position counted from the start of the curve, not
// yet a segment's own count. It uses tree_scale, so that must be set first.
void vmesh_get_subcurve_tree_position(vmesh_subcurve_tree_rec* root, vmesh_vertex_rec* vertex, double t, double lo,
                                      double hi) {
  vmesh_subcurve_tree_rec* node = root;
  while (node->leaf == 0) {
    const double mid = 0.5 * (lo + hi);
    // A value exactly at the middle goes to the first half. The bounds move with the node because
    // the interpolation at the leaf divides by their difference.
    if (t > mid)
      node = static_cast<vmesh_subcurve_tree_rec*>(node->second), lo = mid;
    else
      node = static_cast<vmesh_subcurve_tree_rec*>(node->first), hi = mid;
  }
  // In a leaf the two pointers refer to the end points of the interval, not to child nodes.
  const auto* A = static_cast<const vmesh_subcurve_point_rec*>(node->first);
  const auto* B = static_cast<const vmesh_subcurve_point_rec*>(node->second);
  const double a = tree_scale * A->count, b = tree_scale * B->count;
  // The added 0.5 rounds to the nearest whole: with a = 2, b = 6 and t a quarter into the leaf,
  // 3.5 is cut to 3.
  vertex->segment_intervals = static_cast<int>(a + (b - a) * (t - lo) / (hi - lo) + 0.5);
}

void vmesh_build_data_curve_vertex(vmesh_curve_rec* curve) {
  const int A = curve->assigned_count;
  const int m = fixed_vertex_count(curve);
  // m fixed vertices make m + 1 segments, each needing at least one edge, so A must exceed m: 3
  // vertices need 4 edges or more. The zero left in assigned_count tells the caller that the
  // request was dropped.
  if (m >= A) {
    VMESH_WARNING(7034, "%ld %ld", static_cast<long>(m), static_cast<long>(curve->id));
    ++vmesh_run.warning_count;
    // The mapping requests fall: the curve is then divided by size.
    curve->assigned_count = 0;
    curve->mapped_side_uses = 0;
    return;
  }
  vmesh_pool_rec* tree = vmesh_create_pool(256, sizeof(vmesh_subcurve_tree_rec));
  vmesh_pool_rec* points = vmesh_create_pool(256, sizeof(vmesh_subcurve_point_rec));
  // Releases both pools on every return below, so no pointer to a tree node or point may outlive
  // this function.
  struct pools_scope {
    vmesh_pool_rec *a, *b;
    ~pools_scope() { vmesh_destroy_pool(a), vmesh_destroy_pool(b); }
  } scope{tree, points};
  auto* P0 = static_cast<vmesh_subcurve_point_rec*>(vmesh_get_pool_item(points));
  auto* P1 = static_cast<vmesh_subcurve_point_rec*>(vmesh_get_pool_item(points));
  *P0 = {0.0, 0.0, -1, curve->degree};
  *P1 = {1.0, 0.0, vmesh_find_knot_span_left(curve->degree, curve->knot_count, curve->knots, 1.0), -1};
  auto* root = static_cast<vmesh_subcurve_tree_rec*>(vmesh_get_pool_item(tree));
  *root = {1, P0, P1};
  double Pa[3] = {curve->vertex1->position->x, curve->vertex1->position->y, curve->vertex1->position->z};
  double Pb[3] = {curve->vertex2->position->x, curve->vertex2->position->y, curve->vertex2->position->z};
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  const double ha = vmesh_get_octree_mesh_size(&at, Pa, 0);
  // The search takes the octant by address, so it is set back to the root for the second end.
  at = vmesh_mesh.root_octant;
  const double hb = vmesh_get_octree_mesh_size(&at, Pb, 0);
  vmesh_bisect_whole_curve_by_size(curve, root, tree, points, Pa, Pb, ha, hb);
  // Scales the counts so that the end of the curve falls on A: with A = 12 and a size count of 8,
  // a point at count 3 moves to 4.5. A zero total leaves the scale at 1.
  tree_scale = P1->count > 0.0 ? A / P1->count : 1.0;

  std::vector<vmesh_vertex_rec*> slots;
  std::vector<int> pos;
  double t = 0.0;
  vmesh_vertex_rec* from = curve->vertex1;
  for (vmesh_vertex_rec* v = vmesh_get_next_fixed_vertex(curve, from, &t); v != nullptr;
       v = vmesh_get_next_fixed_vertex(curve, from, &t)) {
    vmesh_vertex_rec* p = physical(v);
    // A nonzero count means that the vertex is already in use, so the counts of the fixed vertices
    // must be zero before the call.
    if (p->segment_intervals != 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_build_data_curve_vertex", nullptr);
    vmesh_get_subcurve_tree_position(root, p, t, 0.0, 1.0);
    slots.push_back(p);
    pos.push_back(p->segment_intervals);
    from = v;
  }
  spread_positions(pos, A);
  int before = 0;
  // Turns positions into counts per segment, each stored on the vertex that ends the segment. With
  // A = 10, positions 3 and 7 give 3 and 4, and the end vertex gets the remaining 3.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i]->segment_intervals = pos[i] - before, before = pos[i];
  vmesh_vertex_rec* end = physical(curve->vertex2);
  // The caller passes the sign on the end vertex, so it must be read before the count is
  // overwritten. A negative sign is then carried over to all segments.
  const bool negative = end->segment_intervals < 0;
  end->segment_intervals = A - before;
  if (negative) {
    for (vmesh_vertex_rec* s : slots) s->segment_intervals = -s->segment_intervals;
    end->segment_intervals = before - A;
  }
}

// Sets the counts of this curve, then descends into its subcurves. A curve without an assigned
// count, or with components, gets none itself but still passes control to its subcurves.
void vmesh_assign_curve_segment_intervals(vmesh_curve_rec* curve) {
  const int A = curve->assigned_count;
  if (A != 0 && curve->components == nullptr) {
    vmesh_vertex_rec* end = physical(curve->vertex2);
    // The whole count goes on the end vertex first, which is already the answer for a curve
    // without fixed vertices. A negative sign marks an equidistant curve, and one already present
    // is kept.
    end->segment_intervals = (curve->equidistant == 1 || end->segment_intervals < 0) ? -A : A;
    if (fixed_vertex_count(curve) != 0) {
      vmesh_build_data_curve_vertex(curve);
      // The request was dropped for want of edges, so the count set above is taken back and the
      // subcurves are not visited.
      if (curve->assigned_count == 0) {
        end->segment_intervals = 0;
        return;
      }
    }
  }
  for (vmesh_list_rec* l = curve->subcurves; l != nullptr; l = l->next) {
    auto* sub = static_cast<vmesh_curve_rec*>(l->item);
    if (sub->is_virtual != 0) continue;
    // Must precede the recursion, which reads the flag to choose the sign.
    if (curve->equidistant == 1) sub->equidistant = 1;
    vmesh_assign_curve_segment_intervals(sub);
  }
}

namespace {

// The order of the four lists matters: the mirror code below pairs the vertices of two curves by
// their index in this result.
std::vector<vmesh_vertex_rec*> fixed_vertices(const vmesh_curve_rec* c) {
  std::vector<vmesh_vertex_rec*> out;
  for (const vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down,
                                     c->fixed_vertices_other})
    for (const vmesh_list_rec* l = list; l != nullptr; l = l->next) out.push_back(static_cast<vmesh_vertex_rec*>(l->item));
  return out;
}

}  // namespace

// Takes the edge count of the master's existing mesh and splits it at the master's vertex nodes,
// then moves the counts to this curve's vertices by index. The master must already be meshed.
// Returns the physical end vertex, which holds the last segment's count.
vmesh_vertex_rec* vmesh_build_data_weak_mirror_curve(vmesh_curve_rec* curve) {
  constexpr const char* kRoutine = "vmesh_build_data_weak_mirror_curve";
  vmesh_curve_rec* master = curve->mirror_curve;
  if (master == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const std::vector<vmesh_edge_rec*> edges = vmesh_get_curve_mesh_edges(master);
  const int E = static_cast<int>(edges.size());
  if (curve->assigned_count != 0 && curve->assigned_count != E) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const int sign = curve->equidistant == 1 ? -1 : 1;
  vmesh_vertex_rec* end = physical(curve->vertex2);
  const std::vector<vmesh_vertex_rec*> own = fixed_vertices(curve);
  bool physical_fixed = false;
  for (vmesh_vertex_rec* v : own) physical_fixed = physical_fixed || v->is_virtual == 0;
  // With no fixed vertices, or only virtual ones, the curve is a single segment and takes all E
  // edges.
  if (!physical_fixed) {
    end->segment_intervals = sign * E;
    return end;
  }
  // The master's vertex nodes split its edges into the counts of its segments.
  int before = 0;
  // The second node of edge i - 1 lies i edges from the start. With E = 7 and vertex nodes after 3
  // and 5 edges, the counts are 3 and 2, and the end gets 2. The last edge is left out because its
  // node is the end itself.
  for (int i = 1; i < E; ++i) {
    vmesh_node_rec* n = edges[i - 1]->node[1];
    if (n->type != VMESH_VERTEX) continue;
    physical(static_cast<vmesh_vertex_rec*>(n->entity))->segment_intervals = i - before;
    before = i;
  }
  if (E == 0 || edges[E - 1]->node[1] != master->vertex2->node) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  end->segment_intervals = sign * (E - before);
  const std::vector<vmesh_vertex_rec*> theirs = fixed_vertices(master);
  for (std::size_t k = 0; k < own.size() && k < theirs.size(); ++k) {
    vmesh_vertex_rec* from = physical(theirs[k]);
    physical(own[k])->segment_intervals = sign * from->segment_intervals;
    // The master's vertices held the counts only in passing. They are cleared because
    // vmesh_build_data_curve_vertex treats a nonzero count on a fixed vertex as an error.
    from->segment_intervals = 0;
  }
  return end;
}
