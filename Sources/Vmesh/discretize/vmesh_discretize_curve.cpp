// Division of a curve segment into mesh edges: an adaptive bisection tree over the
// segment's parameters integrates the element count ds/h (or s/h for equal lengths),
// the count is rounded to a number of edges, and the nodes go where the scaled running
// count crosses whole numbers.
#include <cmath>
#include <map>
#include <memory>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Parameter points closer than this can no longer be told apart by the bisection.
constexpr int kDepthGuard = 60;

// State of the one segment being meshed. The recursive bisection and placement functions read it
// here instead of passing it down, so one segment has to be finished before the next begins;
// vmesh_discretize_subcurve resets it at the start.
struct segment_state {
  vmesh_curve_rec* curve = nullptr;
  vmesh_vertex_rec* start = nullptr;
  vmesh_vertex_rec* end = nullptr;
  // Middle parameter of the segment, by which vmesh_update_fixed_curve decides whether a sub-curve
  // covers it.
  double t_mid = 0.0;
  // Sum of the straight edge lengths made so far, not the arc length of the curve.
  double length = 0.0;
  // A power of two from the curve's span_samples: a leaf inside one knot span may cover at most
  // 1/g of that span.
  double g = 1.0;  // span factor
  int n = 0;
  // Number of whole numbers the scaled count has crossed so far.
  int placed = 0;
  // s scales the integrated count so that it ends at n; tau is the tolerance for a count that
  // lands on a whole number.
  double s = 1.0, tau = 0.0;
  double h = 0.0;  // target length of the length bisection
  // Stays null for a segment of a single edge, so readers test it first.
  vmesh_pool_rec* nodes = nullptr;
  vmesh_pool_rec* edges = nullptr;
  int depth = 0;
};
segment_state seg;

// Scratch listings of the tree and its points, emptied after every segment.
vmesh_pool_rec* tree_pool = nullptr;
vmesh_pool_rec* point_pool = nullptr;

// The unique_ptr keeps a record at one address while the map grows, so pointers from
// vmesh_get_curve_mesh stay valid until the meshes are destroyed.
std::map<const vmesh_curve_rec*, std::unique_ptr<vmesh_curve_mesh_rec>>& curve_meshes() {
  static std::map<const vmesh_curve_rec*, std::unique_ptr<vmesh_curve_mesh_rec>> meshes;
  return meshes;
}
// Every segment listing, owned here whoever shares it.
std::vector<vmesh_pool_rec*>& segment_listings() {
  static std::vector<vmesh_pool_rec*> listings;
  return listings;
}

// Invalidates every tree node and point of the previous segment; no pointer to them may be kept
// across this call.
void reset_scratch() {
  if (tree_pool != nullptr) vmesh_destroy_pool(tree_pool);
  if (point_pool != nullptr) vmesh_destroy_pool(point_pool);
  tree_pool = vmesh_create_pool(256, sizeof(vmesh_subcurve_tree_rec));
  point_pool = vmesh_create_pool(256, sizeof(vmesh_subcurve_point_rec));
}

double distance2(const double a[3], const double b[3]) {
  double d = 0.0;
  for (int j = 0; j < 3; ++j) d += (a[j] - b[j]) * (a[j] - b[j]);
  return d;
}
double distance(const double a[3], const double b[3]) { return std::sqrt(distance2(a, b)); }

void vertex_point(const vmesh_vertex_rec* v, double P[3]) {
  P[0] = v->position->x, P[1] = v->position->y, P[2] = v->position->z;
}

// A vertex without a node of its own borrows the one of its physical parent; null when neither has
// one, which the caller must test.
vmesh_node_rec* vertex_node(vmesh_vertex_rec* v) {
  if (v->node != nullptr) return v->node;
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  return p != nullptr ? p->node : nullptr;
}

vmesh_vertex_rec* physical(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  return p != nullptr ? p : v;
}

// The search starts at the root octant for each point; nothing is kept between calls.
double octree_size(const double P[3]) {
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  return vmesh_get_octree_mesh_size(&at, P, 0);
}

// The spans differ when t lies on a knot: left is the span ending there, right the one beginning
// there. The count is the running element count from the start of the segment.
vmesh_subcurve_point_rec* new_point(double t, double count, int left, int right) {
  auto* p = static_cast<vmesh_subcurve_point_rec*>(vmesh_get_pool_item(point_pool));
  *p = {t, count, left, right};
  return p;
}
// In a leaf, first and second are the end points; once split_leaf clears the leaf flag they are
// the two child nodes. start_of and end_of therefore hold for leaves only.
vmesh_subcurve_tree_rec* new_leaf(vmesh_subcurve_point_rec* a, vmesh_subcurve_point_rec* b) {
  auto* r = static_cast<vmesh_subcurve_tree_rec*>(vmesh_get_pool_item(tree_pool));
  *r = {1, a, b};
  return r;
}
vmesh_subcurve_point_rec* start_of(const vmesh_subcurve_tree_rec* r) {
  return static_cast<vmesh_subcurve_point_rec*>(r->first);
}
vmesh_subcurve_point_rec* end_of(const vmesh_subcurve_tree_rec* r) {
  return static_cast<vmesh_subcurve_point_rec*>(r->second);
}

// Leaves reaching over more than the span factor allows of a knot span are split.
bool split_by_knots(const vmesh_curve_rec* c, const vmesh_subcurve_point_rec* A, const vmesh_subcurve_point_rec* B) {
  const double dt = B->t - A->t;
  const double* U = c->knots;
  // The span just inside each end of the leaf. When both are the same, the leaf lies in one knot
  // span and only its length counts: with g = 4 and a span of 0.5, leaves longer than 0.125 are
  // split.
  const int i = A->right_span, j = B->left_span;
  if (i == j) return seg.g * dt > U[i + 1] - U[i];
  // With mu the multiplicity of the next distinct knot, i + mu is the span directly after it: from
  // span 3 across a double knot, span 5. Any other j means the leaf crosses more than one distinct
  // knot and is split at once.
  const int k = vmesh_get_distinct_knot_index(i, c->multiplicity);
  const int mu = c->multiplicity[k + 1];
  if (i + mu != j) return true;
  // A leaf across a single knot must satisfy the limit of both neighbouring spans.
  return seg.g * dt > U[j + 1] - U[j] || seg.g * dt > U[i + 1] - U[i];
}

// Turns the leaf into an inner node over [A, M] and [M, B].
void split_leaf(vmesh_subcurve_tree_rec* node, double tm) {
  const vmesh_curve_rec* c = seg.curve;
  // Fetched before first and second are overwritten with the children below.
  vmesh_subcurve_point_rec *A = start_of(node), *B = end_of(node);
  int left = A->right_span, right = A->right_span;
  // A leaf within one knot span has its midpoint in that span too, so the two searches are needed
  // only when a knot lies inside the leaf.
  if (A->right_span != B->left_span) {
    left = vmesh_find_knot_span_left(c->degree, c->knot_count, c->knots, tm);
    right = vmesh_find_knot_span(c->degree, c->knot_count, c->knots, tm);
  }
  // Both children share M: the count written at the end of the left child is the start count of
  // the right one. This is why the left child has to be integrated first.
  vmesh_subcurve_point_rec* M = new_point(tm, 0.0, left, right);
  node->leaf = 0;
  node->first = new_leaf(A, M);
  node->second = new_leaf(M, B);
}

// Counts a level for the two child calls and takes it back when the scope is left. At kDepthGuard
// a leaf is integrated as it is, whatever its length.
struct depth_scope {
  depth_scope() { ++seg.depth; }
  ~depth_scope() { --seg.depth; }
};

// Reports two ends that lie closer than the user epsilon. The mark sits halfway between them, with
// 0.55 of the given length, a little over half the distance; marks are left out when the run is
// already terminating.
void too_close(vmesh_vertex_rec* a, vmesh_vertex_rec* b, vmesh_curve_rec* c, const double Pa[3], const double Pb[3],
               double radius_length) {
  if (vmesh_run.terminating == 0) {
    vmesh_add_error_vertex(a);
    vmesh_add_error_vertex(b);
    vmesh_add_error_curve(c);
    const double mid[3] = {0.5 * (Pa[0] + Pb[0]), 0.5 * (Pa[1] + Pb[1]), 0.5 * (Pa[2] + Pb[2])};
    vmesh_mark_error_point(mid, 0.55 * radius_length);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3555, "vmesh_discretize_subcurve", "%ld %ld %ld", static_cast<long>(a->id),
              static_cast<long>(b->id), static_cast<long>(c->id));
}

}  // namespace

// The listing of a segment: items of one block for short curves, smaller blocks for very
// long ones.
vmesh_pool_rec* vmesh_create_curve_listing(int items) {
  const int H = std::max(vmesh_settings.o.listing_size, 1);
  int block = std::max(items, 1);
  // Long listings are cut into q blocks of roughly 1.5 H items. With H = 1000 and 10001 items, q
  // is 7 and a block holds 1429 items, so seven blocks give 10003 places.
  if (items > 1000 && items > 1.5 * H) {
    const int q = static_cast<int>(((items - 1) / H) * 2.0 / 3.0 + 1.0);
    block = (items - 1) / q + 1;
  }
  vmesh_pool_rec* p = vmesh_create_pool(block, sizeof(void*));
  // Recorded for destruction, since a segment's listing is also referenced by the meshes of the
  // sub-curves lying on it.
  segment_listings().push_back(p);
  return p;
}

namespace {

// The user epsilon (option -e) as an absolute length.
double user_eps() { return vmesh_run.user_eps > 0.0 ? vmesh_run.user_eps : vmesh_settings.o.eps; }

}  // namespace

// ---- curve meshes ----

vmesh_curve_mesh_rec* vmesh_get_curve_mesh(const vmesh_curve_rec* curve) {
  // The index operator adds an empty entry for a curve not seen before, and the next line gives it
  // a record, so the result is never null.
  auto& m = curve_meshes()[curve];
  if (!m) m = std::make_unique<vmesh_curve_mesh_rec>();
  return m.get();
}

void vmesh_destroy_curve_meshes() {
  // The mesh records merely point to the listings. Destroying the pools through them would free a
  // shared one twice, so each pool is destroyed once from the owner's list.
  curve_meshes().clear();
  for (vmesh_pool_rec* p : segment_listings()) vmesh_destroy_pool(p);
  segment_listings().clear();
}

// Joins the listings in the order the segments were added. The nodes of the vertices at the
// segment ends are not among them; an unmeshed curve gives an empty result and, through find, no
// new record.
std::vector<vmesh_node_rec*> vmesh_get_curve_mesh_nodes(const vmesh_curve_rec* curve) {
  std::vector<vmesh_node_rec*> out;
  auto it = curve_meshes().find(curve);
  if (it == curve_meshes().end()) return out;
  for (vmesh_pool_rec* p : it->second->node_listings)
    for (int i = 1; i <= p->count; ++i) out.push_back(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(p, i)));
  return out;
}

std::vector<vmesh_edge_rec*> vmesh_get_curve_mesh_edges(const vmesh_curve_rec* curve) {
  std::vector<vmesh_edge_rec*> out;
  auto it = curve_meshes().find(curve);
  if (it == curve_meshes().end()) return out;
  for (vmesh_pool_rec* p : it->second->edge_listings)
    for (int i = 1; i <= p->count; ++i) out.push_back(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(p, i)));
  return out;
}

// Also registered as a clean-up by vmesh_discretize_curve_segments. The pointers are set to null
// so that a further call, or the next reset_scratch, does not destroy the pools again.
void vmesh_clean_up_curve_discretization() {
  if (tree_pool != nullptr) vmesh_destroy_pool(tree_pool);
  if (point_pool != nullptr) vmesh_destroy_pool(point_pool);
  tree_pool = point_pool = nullptr;
  seg = segment_state{};
}

// ---- counts ----

int vmesh_round_edge_count(double w) {
  // A segment has at least one edge, however small its count: a count that rounds to 0 gives 1.
  const int n = vmesh_round_element_count(w);
  return n <= 0 ? 1 : n;
}

// ---- bisection ----

void vmesh_bisect_subcurve_by_size(vmesh_subcurve_tree_rec* node, const double Pa[3], const double Pb[3], double ha,
                                   double hb) {
  // Expects the count at A to be set and leaves the running count at B. Pa, Pb and the sizes ha,
  // hb belong to the ends, so only the midpoint is evaluated here.
  vmesh_subcurve_point_rec *A = start_of(node), *B = end_of(node);
  const double tm = 0.5 * (A->t + B->t);
  double M[3];
  vmesh_get_curve_point(seg.curve, tm, M);
  const double hm = octree_size(M);
  // Half of the average size, the midpoint weighted twice. For ha = 1, hm = 2, hb = 3 it is 0.5 +
  // 0.5 = 1: a leaf with a chord over 1 is split, about two leaves to an edge.
  const double limit = (ha + hb) * 0.125 + hm * 0.25;
  const bool split =
      seg.depth < kDepthGuard && (split_by_knots(seg.curve, A, B) || distance2(Pa, Pb) > limit * limit);
  if (!split) {
    // Trapezoidal rule for ds/h on the two halves, with chords for arcs. Half chords of 0.1 and a
    // size of 0.5 throughout add 0.5 * (0.4 + 0.4) = 0.4 elements. The sizes must not be zero.
    B->count = A->count + 0.5 * (distance(Pa, M) * (1.0 / ha + 1.0 / hm) + distance(M, Pb) * (1.0 / hm + 1.0 / hb));
    return;
  }
  split_leaf(node, tm);
  depth_scope scope;
  // Left before right: this call sets the count at the shared midpoint, from which the next one
  // goes on.
  vmesh_bisect_subcurve_by_size(static_cast<vmesh_subcurve_tree_rec*>(node->first), Pa, M, ha, hm);
  vmesh_bisect_subcurve_by_size(static_cast<vmesh_subcurve_tree_rec*>(node->second), M, Pb, hm, hb);
}

void vmesh_bisect_subcurve_by_length(vmesh_subcurve_tree_rec* node, const double Pa[3], const double Pb[3],
                                     int short_enough, int no_curvature) {
  vmesh_subcurve_point_rec *A = start_of(node), *B = end_of(node);
  const double tm = 0.5 * (A->t + B->t);
  double M[3];
  vmesh_get_curve_point(seg.curve, tm, M);
  // Twice the root size is the edge length bound where curvature asks for nothing shorter.
  const double rho = vmesh_mesh.root_size;
  const double h = seg.h;
  bool split = seg.depth < kDepthGuard && split_by_knots(seg.curve, A, B);
  double c = 2.0 * rho;
  if (!split && seg.depth < kDepthGuard && (short_enough == 0 || no_curvature == 0)) {
    const double d2 = distance2(Pa, Pb);
    // Once a chord is no longer than half of h the test is dropped for the whole subtree, as the
    // flag is passed on to both children.
    if (short_enough == 0) {
      if (d2 > 0.25 * h * h)
        split = true;
      else
        short_enough = 1;
    }
    if (!split && no_curvature == 0) {
      const double kappa = vmesh_get_curve_curvature(seg.curve, tm);
      const double rate = seg.curve->rate;
      // The condition means rate / kappa < 2 * rho, written so that a straight piece with kappa =
      // 0 is never divided by. With kappa = 2 and rate = 0.5 the bound c becomes 0.25, provided it
      // is below 2 * rho.
      if (kappa / rate > 0.5 / rho) c = rate / kappa;
      if (d2 > c * c) split = true;
    }
  }
  if (!split) {
    // Length over the smaller of target and curvature bound, so strongly curved pieces collect
    // more count and later get shorter edges.
    B->count = A->count + (distance(Pa, M) + distance(M, Pb)) / std::min(h, c);
    return;
  }
  split_leaf(node, tm);
  depth_scope scope;
  vmesh_bisect_subcurve_by_length(static_cast<vmesh_subcurve_tree_rec*>(node->first), Pa, M, short_enough,
                                  no_curvature);
  vmesh_bisect_subcurve_by_length(static_cast<vmesh_subcurve_tree_rec*>(node->second), M, Pb, short_enough,
                                  no_curvature);
}

void vmesh_bisect_whole_curve_by_size(vmesh_curve_rec* curve, vmesh_subcurve_tree_rec* root, vmesh_pool_rec* tree,
                                      vmesh_pool_rec* points, const double Pa[3], const double Pb[3], double ha,
                                      double hb) {
  // Runs the size bisection on a tree and pools of the caller. The shared state is put aside and
  // restored afterwards, so a segment in progress keeps its depth, counts and scratch pools. The
  // result is the count at the end point of root.
  const segment_state saved = seg;
  vmesh_pool_rec *saved_tree = tree_pool, *saved_points = point_pool;
  seg = segment_state{};
  seg.curve = curve;
  // Three span samples give a factor of 4; values below 1 are taken as 1 and give 1.
  seg.g = std::ldexp(1.0, std::max(curve->span_samples, int16_t{1}) - 1);
  tree_pool = tree, point_pool = points;
  vmesh_bisect_subcurve_by_size(root, Pa, Pb, ha, hb);
  seg = saved;
  tree_pool = saved_tree, point_pool = saved_points;
}

// ---- node placement ----

void vmesh_place_subcurve_nodes(vmesh_node_rec** previous, vmesh_subcurve_tree_rec* node) {
  // Depth first, left before right, so the leaves come in order of the parameter and each new node
  // can be joined to the previous one.
  if (node->leaf == 0) {
    vmesh_place_subcurve_nodes(previous, static_cast<vmesh_subcurve_tree_rec*>(node->first));
    vmesh_place_subcurve_nodes(previous, static_cast<vmesh_subcurve_tree_rec*>(node->second));
    return;
  }
  vmesh_subcurve_point_rec *A = start_of(node), *B = end_of(node);
  // Counts are not negative, so the casts round down and k is the number of whole numbers in (a,
  // b]. For a = 1.4 and b = 3.2 there are two, 2 and 3.
  const double a = seg.s * A->count, b = seg.s * B->count;
  const int k = static_cast<int>(b) - static_cast<int>(a);
  if (k <= 0) {
    // The count ends within tau below the next whole number. It is lowered by tau, so that the
    // next leaf, which starts at this same point, clearly begins below that number and places the
    // node.
    if (b > (seg.placed + 1) - seg.tau) B->count = (b - seg.tau) / seg.s;
    return;
  }
  int j = static_cast<int>(a);
  for (int step = 0; step < k; ++step) {
    // Stopping at n leaves n - 1 nodes, whether rounding puts the final count just under n or not.
    if (++seg.placed >= seg.n) return;  // the last node is the end vertex's
    ++j;
    // Linear interpolation within the leaf: with a = 1.4, b = 3.2 and j = 2 the node lies a third
    // of the way from A to B.
    double t = ((b - j) * A->t + (j - a) * B->t) / (b - a);
    double P[3];
    vmesh_get_curve_point(seg.curve, t, P);
    vmesh_node_rec* n = vmesh_create_node(P, &t, VMESH_CURVE, seg.curve, seg.nodes);
    vmesh_create_edge(*previous, n, VMESH_CURVE, seg.curve, seg.edges);
    seg.length += distance((*previous)->point, n->point);
    *previous = n;
  }
  // The count ends at or barely above the number just used. Raising it by tau keeps the next leaf
  // from starting below it and placing the same node again.
  if (b < seg.placed + seg.tau) B->count = (b + seg.tau) / seg.s;
}

// ---- fixed vertices ----

vmesh_vertex_rec* vmesh_get_next_fixed_vertex(vmesh_curve_rec* curve, vmesh_vertex_rec* current, double* t) {
  // Starts at the end of the curve: when no fixed vertex remains, the result is null, *t becomes 1
  // and the caller meshes the rest up to vertex2.
  double best = 1.0;
  vmesh_vertex_rec* found = nullptr;
  auto consider = [&](vmesh_list_rec* list, double (*param)(vmesh_curve_rec*, vmesh_vertex_rec*)) {
    for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(l->item);
      // The current vertex is skipped by identity, not by parameter, because *t <= tv would find
      // it again. Another vertex at the same parameter does get through and reaches the distance
      // test below.
      if (v->is_virtual != 0 || vmesh_get_common_physical_vertex(v, current) != nullptr) continue;
      if (found != nullptr && vmesh_get_common_physical_vertex(v, found) != nullptr) continue;
      const double tv = param(curve, v);
      if (*t <= tv && tv < best) best = tv, found = v;
    }
  };
  // Four lists hold fixed vertices, each with its own way to obtain the parameter on this curve;
  // the smallest one over all lists wins, and the first found on a tie.
  consider(curve->fixed_vertices, vmesh_get_vertex_own_t);
  consider(curve->fixed_vertices_up, vmesh_get_curve_vertex_fix_up_t);
  consider(curve->fixed_vertices_down, vmesh_get_curve_vertex_fix_down_t);
  consider(curve->fixed_vertices_other, vmesh_get_curve_vertex_fix_up_down_t);
  if (best - *t >= 1e-9) {
    *t = best;
    return found;
  }
  // Parameters this close still stand for distinct points when the points are apart.
  double P[3], Q[3];
  vmesh_get_curve_point(curve, *t, P);
  vmesh_get_curve_point(curve, best, Q);
  if (distance(P, Q) >= user_eps()) {
    *t = best;
    return found;
  }
  // Without a found vertex the gap in question is the one to the end of the curve.
  vmesh_vertex_rec* other = found != nullptr ? found : curve->vertex2;
  if (vmesh_run.terminating == 0) {
    vmesh_add_error_vertex(current);
    vmesh_add_error_vertex(other);
    vmesh_add_error_curve(curve);
    double M[3];
    vmesh_get_curve_point(curve, 0.5 * (*t + best), M);
    vmesh_mark_error_point(M, 0.55 * distance(P, Q));
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3555, "vmesh_get_next_fixed_vertex", "%ld %ld %ld", static_cast<long>(current->id),
              static_cast<long>(other->id), static_cast<long>(curve->id));
}

// ---- one segment ----

float vmesh_discretize_subcurve(vmesh_curve_rec* curve, vmesh_vertex_rec* start, vmesh_vertex_rec* end,
                                double t_start, double t_end) {
  // Scratch pools and state start empty for each segment, before anything is allocated from them.
  reset_scratch();
  seg = segment_state{};
  seg.curve = curve, seg.start = start, seg.end = end;
  seg.t_mid = 0.5 * (t_start + t_end);
  seg.g = std::ldexp(1.0, std::max(curve->span_samples, int16_t{1}) - 1);
  const double eps = user_eps();

  double Pa[3], Pb[3];
  // At the curve's own ends the vertex position is used, so the end points agree with the vertices
  // even if the curve misses them slightly; inner fixed vertices are evaluated on the curve.
  if (vmesh_get_common_physical_vertex(start, curve->vertex1) != nullptr)
    vertex_point(start, Pa);
  else
    vmesh_get_curve_point(curve, t_start, Pa);
  if (vmesh_get_common_physical_vertex(end, curve->vertex2) != nullptr)
    vertex_point(end, Pb);
  else
    vmesh_get_curve_point(curve, t_end, Pb);
  vmesh_node_rec* node_a = vertex_node(start);
  vmesh_node_rec* node_b = vertex_node(end);
  // Both ends need a node beforehand: they give the sizes at the ends and close the first and last
  // edge.
  if (node_a == nullptr || node_b == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_subcurve", nullptr);
  const double ha = node_a->size, hb = node_b->size;

  const int p = curve->degree, m = curve->knot_count;
  // The outer spans are -1 because the bisection never looks beyond the ends; it reads only the
  // right span of A and the left span of B.
  vmesh_subcurve_point_rec* A = new_point(t_start, 0.0, -1, vmesh_find_knot_span(p, m, curve->knots, t_start));
  vmesh_subcurve_point_rec* B = new_point(t_end, 0.0, vmesh_find_knot_span_left(p, m, curve->knots, t_end), -1);
  vmesh_subcurve_tree_rec* root = new_leaf(A, B);
  vmesh_vertex_rec* end_parent = physical(end);
  // Intervals prescribed for the segment ending here: negative for -d edges of equal length,
  // positive for d edges spaced by size, 0 for none.
  const int d = end_parent->segment_intervals;
  const bool equidistant = curve->equidistant == 1;
  const bool mapped = curve->mapped_side_uses != 0 || curve->assigned_count != 0;
  // A mapped curve's mesh follows the sizes; its prescribed count only sets n.
  const int count = curve->count;
  const bool curved = curve->ctrl_count != 2;
  const double chord = distance(Pa, Pb);

  // The even edge length, capped by the curve's own size if one is set: length 10 and 4 edges give
  // 2.5, or 2 with a size of 2.
  auto length_target = [&](double length, double edges) {
    double h = length / edges;
    const float size = curve->size;
    if (vmesh_settings.o.size_factor != 0.0 && size != 0.0f && size < h) h = size;
    return h;
  };
  auto by_length = [&](double h) {
    // A curved segment is sampled 200 times finer than its edges, which makes chords good enough
    // for arc lengths. Its count is 200 times too high as well; scaling to n absorbs that, except
    // where n itself is taken from the count.
    seg.h = curved ? 0.005 * h : h;
    // A rate of 0 switches the curvature test off, which also avoids dividing by it.
    vmesh_bisect_subcurve_by_length(root, Pa, Pb, 0, curve->rate == 0.0f ? 1 : 0);
  };

  int n = 0;
  if (d < 0) {
    const double L = vmesh_get_subcurve_length(curve, t_start, t_end);
    if (L < eps) too_close(start, end, curve, Pa, Pb, L);
    seg.h = L / -d;
    if (curved) seg.h *= 0.005;
    vmesh_bisect_subcurve_by_length(root, Pa, Pb, 0, curve->rate == 0.0f ? 1 : 0);
    n = -d;
  } else if (d > 0) {
    // Coinciding ends alone are no error, as a closed loop has them too; the count must be small
    // as well, and neither end a slave.
    vmesh_bisect_subcurve_by_size(root, Pa, Pb, ha, hb);
    if (B->count < 0.1 && chord < eps && start->slave == 0 && end->slave == 0)
      too_close(start, end, curve, Pa, Pb, chord);
    n = d;
  } else if (count == 0 || (mapped && !equidistant)) {
    if (!equidistant) {
      vmesh_bisect_subcurve_by_size(root, Pa, Pb, ha, hb);
      const double N = B->count;
      if (N < 0.1) {
        if (chord < eps) too_close(start, end, curve, Pa, Pb, chord);
        if (N < (mapped ? 0.1 : 0.01)) {
          const double mid[3] = {0.5 * (Pa[0] + Pb[0]), 0.5 * (Pa[1] + Pb[1]), 0.5 * (Pa[2] + Pb[2])};
          VMESH_WARNING(8089, "%ld %ld %ld %8.1e %8.1e %8.1e %8.1e", static_cast<long>(start->id),
                        static_cast<long>(end->id), static_cast<long>(curve->id), mid[0], mid[1], mid[2], chord);
          ++vmesh_run.warning_count;
        }
      }
      if (count != 0) {
        // For a part of the curve the prescribed count is shared by element count: 10 edges, 8
        // elements on the whole curve and 2 on this part give 2.5 before rounding. A segment over
        // the full range takes the count as it is.
        const double ne = (t_start != 0.0 || t_end != 1.0) ? vmesh_get_subcurve_element_count(curve, 0.0, 1.0) : 0.0;
        n = ne == 0.0 ? count : vmesh_round_edge_count(N * count / ne);
      } else {
        n = vmesh_round_edge_count(curve->nosplit * N);
      }
    } else {
      const double L = vmesh_get_subcurve_length(curve, t_start, t_end);
      if (L < eps) too_close(start, end, curve, Pa, Pb, L);
      // The sizes decide how many edges there are, equal lengths where they go; an element count
      // of 0 is treated as one edge.
      const double ne = vmesh_get_subcurve_element_count(curve, t_start, t_end);
      by_length(length_target(L, ne > 0.0 ? ne : 1.0));
      // Takes back the finer sampling: length 10 with h = 2 integrates to 1000, and 0.005 of that
      // is 5 edges, unless curvature adds more.
      n = vmesh_round_edge_count(curved ? 0.005 * B->count : B->count);
    }
  } else if (equidistant) {
    const double L = vmesh_get_subcurve_length(curve, 0.0, 1.0);
    if (L < eps) too_close(start, end, curve, Pa, Pb, L);
    by_length(length_target(L, count));
    n = count;
  } else {
    vmesh_bisect_subcurve_by_size(root, Pa, Pb, ha, hb);
    if (B->count < 0.1 && chord < eps) too_close(start, end, curve, Pa, Pb, chord);
    const double ne = (t_start != 0.0 || t_end != 1.0) ? vmesh_get_subcurve_element_count(curve, 0.0, 1.0) : 0.0;
    n = ne == 0.0 ? count : vmesh_round_edge_count(B->count * count / ne);
  }
  // The prescription is used up here, so it does not act on another segment ending at the same
  // vertex.
  if (d != 0) end_parent->segment_intervals = 0;
  seg.n = n;

  seg.edges = vmesh_create_curve_listing(n);
  if (n > 1) seg.nodes = vmesh_create_curve_listing(n - 1);
  vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(curve);
  if (seg.nodes != nullptr) mesh->node_listings.push_back(seg.nodes);
  mesh->edge_listings.push_back(seg.edges);

  vmesh_node_rec* previous = node_a;
  if (n > 1) {
    // The root's end point carries the count of the whole segment; n over this count makes the
    // scaled count finish at n.
    seg.placed = 0;
    // Coinciding ends of a slave segment integrate to nothing: no node can be placed.
    seg.s = B->count > 0.0 ? n / B->count : 0.0;
    seg.tau = 10.0 * n * 1e-14;
    vmesh_place_subcurve_nodes(&previous, root);
  }
  // The last edge ends at the existing node of the end vertex. With n = 1 it is the only edge and
  // starts at node_a.
  vmesh_create_edge(previous, node_b, VMESH_CURVE, curve, seg.edges);
  seg.length += distance(previous->point, node_b->point);
  const int made = seg.nodes != nullptr ? seg.nodes->count : 0;
  mesh->nodes += made, mesh->out_nodes += made;
  mesh->edges += seg.edges->count, mesh->out_edges += seg.edges->count;
  // Runs after the last edge, since sub-curves copy the final counts and length of this segment.
  vmesh_update_fixed_curve(curve, curve);
  // Summed over the segments, so the returned length is that of the curve so far and not of this
  // segment alone.
  mesh->length += static_cast<float>(seg.length);
  curve->mesh_length = mesh->length;
  return mesh->length;
}

// ---- sub-curves ----

void vmesh_update_fixed_curve(vmesh_curve_rec* curve, vmesh_curve_rec* discretized) {
  // Hands the listings of the current segment to the sub-curves it lies on, sharing the pools
  // instead of copying nodes and edges.
  for (vmesh_list_rec* l = curve->subcurves; l != nullptr; l = l->next) {
    auto* sub = static_cast<vmesh_curve_rec*>(l->item);
    if (sub->collapsed != 0 || sub->is_virtual != 0) continue;
    const bool starts_here = vmesh_get_common_physical_vertex(sub->vertex1, seg.start) != nullptr;
    // Segments come in order from the start, so the one reaching the sub-curve's end vertex
    // completes it.
    if (vmesh_get_common_physical_vertex(sub->vertex2, seg.end) != nullptr) {
      sub->discretized = 1;
    } else if (!starts_here) {
      double ts = 0.0, te = 0.0;
      if (vmesh_search_curve_vertex_t(discretized, sub->vertex1, &ts) == 0 ||
          vmesh_search_curve_vertex_t(discretized, sub->vertex2, &te) == 0)
        VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_update_fixed_curve", nullptr);
      // Neither end matches, so the segment belongs to the sub-curve if its middle lies between
      // the ends: for 0.2 to 0.8, a segment from 0.4 to 0.5 has its middle at 0.45 and counts.
      if (!(ts < seg.t_mid && seg.t_mid < te)) continue;
    }
    vmesh_curve_mesh_rec* mesh = vmesh_get_curve_mesh(sub);
    if (seg.nodes != nullptr) mesh->node_listings.push_back(seg.nodes);
    mesh->edge_listings.push_back(seg.edges);
    const int nodes = seg.nodes != nullptr ? seg.nodes->count : 0;
    mesh->edges += seg.edges->count, mesh->out_edges += seg.edges->count;
    mesh->nodes += nodes, mesh->out_nodes += nodes;
    mesh->length += static_cast<float>(seg.length);
    // Nested sub-curves are still compared on the discretized curve, whose parameter t_mid refers
    // to.
    vmesh_update_fixed_curve(sub, discretized);
  }
}

// ---- the segments of a curve ----

void vmesh_discretize_curve_segments(vmesh_curve_rec* curve) {
  vmesh_register_clean_up(vmesh_clean_up_curve_discretization);
  // Other than a weak mirror, a mirrored curve takes its mesh from the source and is not divided
  // here.
  if (curve->mirror_curve != nullptr && curve->mirror_weak != 1) {
    vmesh_mirror_curve(curve);
    curve->discretized = 1;
    return;
  }
  if (curve->mirror_curve != nullptr)
    vmesh_build_data_weak_mirror_curve(curve);
  else if ((curve->mapped_side_uses != 0 || curve->assigned_count != 0) && vmesh_settings.o.quad_hexa != 0)
    vmesh_assign_curve_segment_intervals(curve);
  vmesh_vertex_rec* from = curve->vertex1;
  // t goes in as the current position and comes back as that of the next fixed vertex; t_from
  // keeps the start of the segment.
  double t = 0.0, t_from = 0.0;
  for (vmesh_vertex_rec* v = vmesh_get_next_fixed_vertex(curve, from, &t); v != nullptr;
       v = vmesh_get_next_fixed_vertex(curve, from, &t)) {
    vmesh_discretize_subcurve(curve, from, v, t_from, t);
    from = v, t_from = t;
  }
  // The piece after the last fixed vertex, or the whole curve from 0 to 1 if there is none.
  vmesh_discretize_subcurve(curve, from, curve->vertex2, t_from, 1.0);
  vmesh_clean_up_curve_discretization();
  curve->discretized = 1;
}
