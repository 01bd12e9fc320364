// Keeps the mixed mesh of a mapped entity valid after vertices were brought in or a
// convexity check was asked for: non-convex quads are split into two triangles, too wide
// triangles swap a diagonal with a neighbour, and pairs of triangles that make a good
// quad are recombined.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_quad_map_private.h"

using namespace vmesh_quad_map_detail;

namespace {

// Splits, swaps and merges element records in place, treating a record with id 0 as dead. Quads
// come in singly or through the vertex and border checks, and each is handed to split_from, which
// can carry the check on to neighbours. The triangle check looks across the edge opposite the
// worst corner and splits the quad there, swaps with the triangle there, or measures how close the
// corner is to the border. Recombination needs two runs over the triangles: rating comes first,
// because merging reads the ratings stored on the edges.
constexpr double kPairRatingLimit = 0.35;

// A zero-length vector gives 1.0, the value for directions in line, so a collapsed side counts as
// a flat corner and fails the tests that reject high cosines.
double cosine(const double* a, const double* b) {
  const double l = std::sqrt(dot(a, a) * dot(b, b));
  return l > 0.0 ? dot(a, b) / l : 1.0;
}

// cos(a - b, c - d) of node points.
double cos_of(const vmesh_node_rec* a, const vmesh_node_rec* b, const vmesh_node_rec* c, const vmesh_node_rec* d) {
  double x[3], y[3];
  sub(a->point, b->point, x);
  sub(c->point, d->point, y);
  return cosine(x, y);
}

// Null edges and edges of another type, such as those on the border, give false, which keeps
// changes inside the entity being meshed.
bool owned_edge(const vmesh_edge_rec* e) { return e != nullptr && e->type == vmesh_current.type; }

vmesh_quad_rec* first_quad(const vmesh_edge_rec* e) {
  for (const vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next)
    if (static_cast<vmesh_quad_rec*>(l->item)->id != 0) return static_cast<vmesh_quad_rec*>(l->item);
  return nullptr;
}

vmesh_face_rec* other_face(const vmesh_edge_rec* e, const vmesh_face_rec* f) {
  for (vmesh_face_rec* g : vmesh_edge_faces(e)) {
    if (g != f && g->id != 0) return g;
  }
  return nullptr;
}

template <int N>
int index_of(vmesh_node_rec* const (&nodes)[N], const vmesh_node_rec* n) {
  for (int i = 0; i < N; ++i)
    if (nodes[i] == n) return i;
  return -1;
}

vmesh_node_rec* off_edge(const vmesh_face_rec* f, const vmesh_edge_rec* e) {
  for (vmesh_node_rec* n : f->node)
    if (n != e->node[0] && n != e->node[1]) return n;
  return nullptr;
}

// One quad split when it is not convex; with the recursion flag the check spreads over
// the neighbours across its edges (a work stack keeps deep spreads off the call stack).
void split_from(vmesh_quad_rec* start) {
  std::vector<vmesh_edge_rec*> pending;
  vmesh_quad_rec* q = start;
  for (;;) {
    vmesh_node_rec* worst = nullptr;
    double measure = 0.0;
    if (q != nullptr && q->id != 0 && vmesh_check_quad_convexity(q, &worst, &measure) == 0) {
      // The edges are looked up while the quad is still whole. Without the recursion flag they
      // stay null, nothing is pushed, and the function ends after this one quad.
      vmesh_edge_rec* edges[4] = {};
      vmesh_node_rec* const* n = q->node;
      if (vmesh_quad_map.split_recursion == 1) {
        edges[0] = vmesh_get_quad_edge(q, n[3], n[0]);
        edges[1] = vmesh_get_quad_edge(q, n[0], n[1]);
        edges[2] = vmesh_get_quad_edge(q, n[1], n[2]);
        edges[3] = vmesh_get_quad_edge(q, n[2], n[3]);
      }
      // The count before the split tells settle_new_faces where the new triangles begin, so the
      // ids of older ones are left alone.
      const int before = face_listing_count();
      vmesh_split_quad_to_2faces(q, worst);
      settle_new_faces(before);
      vmesh_quad_map.unstructured = 1;
      // Pushing from 3 down to 0 makes edge 0 come off the stack first. Edges are pushed after a
      // split only, so the spread stops at a convex quad.
      for (int k = 3; k >= 0; --k)
        if (owned_edge(edges[k])) pending.push_back(edges[k]);
    }
    q = nullptr;
    // The quad is looked up when its edge is popped, not when it was pushed, so quads split in the
    // meantime are passed over and edges without a live quad are dropped.
    while (q == nullptr && !pending.empty()) {
      q = first_quad(pending.back());
      pending.pop_back();
    }
    if (q == nullptr) return;
  }
}

// The live quads of the entity on the edges of a node, each once.
void collect_quads_at(vmesh_node_rec* node, std::vector<vmesh_quad_rec*>& out) {
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next)
    for (vmesh_record_list_rec* m = vmesh_edge_quads(static_cast<vmesh_edge_rec*>(l->item)); m != nullptr;
         m = m->next) {
      auto* q = static_cast<vmesh_quad_rec*>(m->item);
      // A quad with a corner at the node is met on two of its edges. Negating the id marks the
      // first visit: id 7 becomes -7, the second edge skips it, and the loop below restores 7. Ids
      // must therefore be positive on entry.
      if (q->entity != vmesh_current.entity || q->id <= 0) continue;
      q->id = -q->id;
      out.push_back(q);
    }
  for (vmesh_quad_rec* q : out)
    if (q->id < 0) q->id = -q->id;
}

void collect_quads_on(vmesh_edge_rec* e, std::vector<vmesh_quad_rec*>& out) {
  if (e == nullptr) return;
  for (vmesh_record_list_rec* m = vmesh_edge_quads(e); m != nullptr; m = m->next) {
    auto* q = static_cast<vmesh_quad_rec*>(m->item);
    if (q->entity == vmesh_current.entity && q->id != 0) out.push_back(q);
  }
}

// Weight of the normals at two corners: 1 for parallel normals, falling towards 0.
double normal_weight(double c) { return std::fmax(0.0, 1.0 - (1.0 - c) / (0.5 * (1.0 - c) + 1.5)); }

// The cosine of the stored normals of a and b, else of the two cross products.
double corner_normals_cosine(const vmesh_node_rec* a, const vmesh_node_rec* b, const double* x1, const double* y1,
                             const double* x2, const double* y2) {
  const vmesh_position_rec* ra = a->position;
  const vmesh_position_rec* rb = b->position;
  // Flag 0 means the position record holds a usable normal. The plain dot product equals the
  // cosine only for unit normals, unlike the fallback, which divides by the lengths.
  if (ra != nullptr && rb != nullptr && ra->flag == 0 && rb->flag == 0) return dot(ra->n, rb->n);
  double c1[3], c2[3];
  cross(x1, y1, c1);
  cross(x2, y2, c2);
  const double eps = vmesh_model.eps;
  // A triangle with almost no area has no reliable normal. The fixed -0.5 gives a normal_weight of
  // 1 - 1.5 / 2.25, about 0.33.
  if (dot(c1, c1) < eps * eps || dot(c2, c2) < eps * eps) return -0.5;
  return cosine(c1, c2);
}

// Acts when t is nearer to the line s-r than a tenth of the length of s-r. With length 10 and
// distance 0.9, q is 100 and 100 * B is 81, so it reports. From eps upwards this is a warning;
// below eps it is an error that ends the operation.
void boundary_closeness(vmesh_node_rec* t, vmesh_node_rec* s, vmesh_node_rec* r, vmesh_edge_rec* e) {
  double d[3];
  sub(r->point, s->point, d);
  const double q = dot(d, d);
  const double B = vmesh_get_point_line_square_distance(t->point, s->point, d, q);
  if (!(q > 100.0 * B)) return;
  const int k = kind_offset();
  const double eps = vmesh_model.eps;
  if (B >= eps * eps) {
    VMESH_MAP_WARNING(8096 + k, "%d %d %d %8.1e %8.1e %8.1e %8.1e", t->id, e->id, vmesh_current.id, t->point[0],
                      t->point[1], t->point[2], std::sqrt(B));
    return;
  }
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_node(t);
    vmesh_add_error_edge(e);
    vmesh_mark_error_point(t->point, 1.1 * std::sqrt(B));
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3571 + k, "vmesh_check_convexity_face", "%d %d %d", t->id, e->id, vmesh_current.id);
}

// Reports two triangles that are both flat at the corners facing their shared edge. The mark is
// centred on the middle of that edge, with 0.55 of its length, slightly more than half.
[[noreturn]] void folded_pair(vmesh_face_rec* f, vmesh_face_rec* g, vmesh_node_rec* t, vmesh_node_rec* o,
                              vmesh_edge_rec* e) {
  if (vmesh_model.error_marker_flag == 0) {
    vmesh_add_error_node(t);
    vmesh_add_error_node(o);
    vmesh_add_error_face(f);
    vmesh_add_error_face(g);
    double M[3], d[3];
    for (int c = 0; c < 3; ++c) M[c] = 0.5 * (e->node[0]->point[c] + e->node[1]->point[c]);
    sub(e->node[1]->point, e->node[0]->point, d);
    vmesh_mark_error_point(M, 0.55 * std::sqrt(dot(d, d)));
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3639 + kind_offset(), "vmesh_check_convexity_face", "%d", vmesh_current.id);
}

// Swap of the diagonal s-r of f (corner t) and g (corner o) when the quad t, s, o, r
// makes two better triangles the other way.
void swap_with_face(vmesh_face_rec* f, vmesh_face_rec* g, vmesh_edge_rec* e, vmesh_node_rec* t, vmesh_node_rec* s,
                    vmesh_node_rec* r, double w) {
  vmesh_node_rec* o = off_edge(g, e);
  vmesh_node_rec* g_worst = nullptr;
  double w2 = 0.0;
  const bool g_ok = vmesh_check_face_convexity(g, &g_worst, &w2) == 1;
  if (!g_ok && g_worst == o && w >= 1.0 && w2 >= 1.0) folded_pair(f, g, t, o, e);
  if (!g_ok && g_worst != o && w2 >= 1.0) return;
  // These are the corners at s and r once t-o is the diagonal. A cosine above 0.866 means a turn
  // of less than 30 degrees, so a corner wider than about 150 degrees, and the swap is dropped.
  const double a_s = cos_of(s, o, t, s), a_r = cos_of(o, r, r, t);
  if (a_s > 0.866 || a_r > 0.866) return;
  const double V = !g_ok && g_worst == o ? w2 : cos_of(o, r, s, o);
  // In the plane the swap needs w + V >= 0, which means that the corners at t and o add up to at
  // least 180 degrees. Corners of 120 and 70 degrees give 0.5 and -0.34, so the diagonal is
  // swapped.
  if (vmesh_current.planar == 1) {
    if (-V > w) return;
  } else {
    double so[3], ts[3], orr[3], rt[3];
    sub(s->point, o->point, so);
    sub(t->point, s->point, ts);
    sub(o->point, r->point, orr);
    sub(r->point, t->point, rt);
    const double l = corner_normals_cosine(s, r, so, ts, orr, rt);
    const double h = corner_normals_cosine(t, o, rt, ts, orr, so);
    const double Z = normal_weight(l), Y = normal_weight(h);
    // Each bracket falls from 0 to -4 as its two corner cosines rise from -1 to 1. With both
    // weights at 1 the test reduces to a_s + a_r <= w + V, so the new corners must be no wider in
    // sum than the present ones.
    if (!((-a_s - a_r - 2.0) * Z >= Y * (-w - V - 2.0))) return;
  }
  vmesh_swap_face_edge(f, g, e, t, r, s, o);
  vmesh_quad_map.unstructured = 1;
  ++vmesh_quad_map.face_changes;
}

// The edges of a face in the order the pair passes look at them.
void pair_edges(const vmesh_face_rec* f, vmesh_node_rec* ends[3][2]) {
  // Entry k is the edge opposite node k, with its ends against the face's own direction.
  // vmesh_rate_face_pairs relies on this to build a quad that runs the same way round as the face.
  vmesh_node_rec* const* n = f->node;
  ends[0][0] = n[2], ends[0][1] = n[1];
  ends[1][0] = n[0], ends[1][1] = n[2];
  ends[2][0] = n[1], ends[2][1] = n[0];
}

// A negated id still passes, because it marks a proposal on a live edge; id 0 does not.
vmesh_edge_rec* mergeable_edge(const vmesh_face_rec* f, vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_get_face_edge(f, a, b);
  if (!owned_edge(e) || e->id == 0 || first_quad(e) != nullptr) return nullptr;
  return e;
}

}  // namespace

void vmesh_split_nonconvex_quad(void* item) { split_from(static_cast<vmesh_quad_rec*>(item)); }

void vmesh_check_quads_at_accommodated_vertices() {
  for (vmesh_list_rec* l = vmesh_quad_map.fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    const vmesh_vertex_candidate_rec* c = vmesh_get_vertex_candidate(v);
    if (v->is_virtual == 1 || c == nullptr || c->on_node != 1) continue;
    // The quads are gathered before the first split, since splitting while walking the node's edge
    // lists would change them underfoot.
    std::vector<vmesh_quad_rec*> quads;
    collect_quads_at(v->node, quads);
    for (vmesh_quad_rec* q : quads) split_from(q);
  }
}

void vmesh_check_patch_boundary_quads() {
  const vmesh_quad_map_state_rec& m = vmesh_quad_map;
  const int H = m.H, L = m.L;
  vmesh_quad_map.split_recursion = 1;
  std::vector<vmesh_quad_rec*> quads;
  // The pool must still hold the quads row by row, H to a row. With H = 4 and L = 3 this takes 1
  // to 4, then 12 down to 9. A single row is not taken twice.
  for (int i = 1; i <= H; ++i) quads.push_back(static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, i)));
  if (L != 1)
    for (int i = H * L; i >= H * L - H + 1; --i)
      quads.push_back(static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(vmesh_current.quads, i)));
  // The end rows already cover the corner quads, so the side columns need edges 2 to L - 1 only;
  // with H = 1 both sides bound the same quads.
  if (L != 2) {
    for (int i = 2; i <= L - 1; ++i) collect_quads_on(vmesh_get_curve_edge_at(m.curves[2], i), quads);
    if (H != 1)
      for (int i = 2; i <= L - 1; ++i) collect_quads_on(vmesh_get_curve_edge_at(m.curves[3], i), quads);
  }
  for (vmesh_quad_rec* q : quads)
    if (q != nullptr) split_from(q);
}

void vmesh_check_convexity_face(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f->id == 0) return;
  vmesh_node_rec* t = nullptr;
  double w = 0.0;
  if (vmesh_check_face_convexity(f, &t, &w) == 1) return;
  const int i = index_of(f->node, t);
  vmesh_node_rec* s = f->node[(i + 2) % 3];
  vmesh_node_rec* r = f->node[(i + 1) % 3];
  vmesh_edge_rec* e = vmesh_get_face_edge(f, s, r);
  if (e == nullptr) return;
  if (owned_edge(e)) {
    if (vmesh_quad_rec* q = first_quad(e)) {
      // The quad runs s, r, p, k, against the direction of the triangle along the shared edge.
      const int j = index_of(q->node, s);
      vmesh_node_rec* k = q->node[(j + 3) % 4];
      vmesh_node_rec* p = q->node[(j + 2) % 4];
      // Without the edge s-r, the corners at s and r widen by the quad's share. If either would be
      // flatter than t is now, the split gains nothing.
      if (w < cos_of(s, k, t, s) || w < cos_of(p, r, r, t)) return;
      const int before = face_listing_count();
      vmesh_split_face_quad_to_3faces(f, q, e, t, s, r, k, p);
      settle_new_faces(before);
      vmesh_quad_map.unstructured = 1;
      ++vmesh_quad_map.face_changes;
      return;
    }
    if (vmesh_face_rec* g = other_face(e, f)) swap_with_face(f, g, e, t, s, r, w);
    return;
  }
  // Nothing lies across a border edge to change, so the distance is only checked, and just while
  // repeat is 0, which avoids the same warning in repeated rounds.
  if (vmesh_quad_map.repeat == 0) boundary_closeness(t, s, r, e);
}

void vmesh_rate_face_pairs(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  if (f->id == 0) return;
  vmesh_node_rec* ends[3][2];
  pair_edges(f, ends);
  for (auto& ab : ends) {
    vmesh_edge_rec* e = vmesh_get_face_edge(f, ab[0], ab[1]);
    if (!owned_edge(e) || first_quad(e) != nullptr) continue;
    vmesh_face_rec* g = other_face(e, f);
    // Both triangles of a pair come through here; the one with the lower id does the rating.
    if (g == nullptr || g->id < f->id) continue;
    // A temporary record on the stack lets the shape function judge the quad before anything in
    // the mesh is changed.
    vmesh_quad_rec q{};
    q.id = -1, q.type = vmesh_current.type, q.entity = vmesh_current.entity;
    q.node[0] = ab[0], q.node[1] = off_edge(f, e), q.node[2] = ab[1], q.node[3] = off_edge(g, e);
    const double shape = vmesh_get_quad_map_shape(&q, nullptr, nullptr, nullptr);
    vmesh_side_pair_rec* sides = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
    sides->rating = shape >= kPairRatingLimit ? shape : 0.0;
  }
}

void vmesh_merge_face_pair(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  // Each face proposes its best edge to the face across it; the pair merges once the
  // proposal comes back. The chain of proposals cannot be longer than the faces.
  const int guard = face_listing_count() + 1;
  for (int step = 0; f != nullptr && f->id != 0 && step < guard; ++step) {
    vmesh_node_rec* ends[3][2];
    pair_edges(f, ends);
    vmesh_edge_rec *best = nullptr, *proposed = nullptr;
    for (auto& ab : ends) {
      vmesh_edge_rec* e = mergeable_edge(f, ab[0], ab[1]);
      if (e == nullptr || vmesh_edge_sides(e) == nullptr || !(vmesh_edge_sides(e)->rating >= kPairRatingLimit))
        continue;
      // A negative edge id is a proposal from the triangle across. It is made positive again here,
      // whether or not it turns out to be the best edge.
      if (e->id < 0) e->id = -e->id, proposed = e;
      // If f proposes an edge rated 0.6 and its neighbour also has one rated 0.8, the neighbour
      // passes the proposal on over the 0.8 edge. Should that be the next triangle's best too,
      // those two merge and f stays as it is. On equal ratings the earlier edge wins.
      if (best == nullptr || vmesh_edge_sides(e)->rating > vmesh_edge_sides(best)->rating) best = e;
    }
    if (best == nullptr) return;
    vmesh_node_rec* x = off_edge(f, best);
    void* across = vmesh_edge_sides(best)->elem[0] == f ? vmesh_edge_sides(best)->elem[1] : vmesh_edge_sides(best)->elem[0];
    auto* g = static_cast<vmesh_face_rec*>(across);
    if (g == nullptr || g->id == 0) return;
    if (best == proposed) {
      vmesh_merge_faces_to_quad(f, g, best, x);
      vmesh_quad_map.unstructured = 1;
      ++vmesh_quad_map.face_merges;
      return;
    }
    best->id = -best->id;
    f = g;
  }
}
