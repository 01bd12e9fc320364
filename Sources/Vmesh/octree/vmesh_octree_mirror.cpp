// Octree size transfer between mirrored entities: the sizes the octree holds around the
// root of an entity's mirror chain are carried to the entity at equal parameters, and
// the entity's sizes back to the root, so that the mirrored mesh fits on both sides.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Copies mesh sizes held in the octree between an entity and the root of its mirror chain, for
// curves, surfaces, patches and shells. Each entry point finds the root, skips pairs that already
// lie on each other, then runs two transfers: root to entity, then entity to root. A transfer
// bisects the source in its parameters until the pieces are about as small as the octree size
// there. Each final piece's size is scaled by the ratio of target length to source length and
// imposed at the matching target point. The recursion takes its source, target and depth counters
// from the file-level state, so only one transfer can run at a time.
constexpr double kStoreFactor = 0.85;
constexpr double kFinerMargin = 1.25;
// Compared with squared distances: 3 means that points closer than about 1.73 local sizes count as
// near.
constexpr double kNearFactor = 3.0;
constexpr double kCoarseMargin = 1.5;
constexpr double kStepLimit = 10.0;
constexpr double kSampleU = 0.435, kSampleV = 0.578;
constexpr double kCoincidence = 100.0;
constexpr int kMaxDepth = 40;
// This is 1 / ln 2, a hair above the exact value, so that an exact power of two is not truncated
// to one level too few in lowered().
constexpr double kLog2Factor = 1.4426950419503477;
constexpr double kBand = 0.5;

// Working state of the running transfer. The recursive routines read it instead of taking it as
// arguments, so source, target and limits must be set before the first of them is called.
struct mirror_state_rec {
  const vmesh_curve_rec* source_curve = nullptr;
  const vmesh_curve_rec* target_curve = nullptr;
  const vmesh_surface_rec* source_surface = nullptr;
  const vmesh_surface_rec* target_surface = nullptr;
  // Levels of bisection forced in each direction whatever the octree says; depth_c, depth_u and
  // depth_v count the levels entered so far. Three forced levels cut a span into at least 8
  // pieces.
  int n_c = 0, n_u = 0, n_v = 0;
  int depth_c = 0, depth_u = 0, depth_v = 0;
  // Patches: the source's frame, its classified grid and the target's background.
  double O[3] = {}, A[3] = {}, B[3] = {};
  // Indexed [i][j] with i along B (nb rows) and j along A (na columns).
  std::vector<std::vector<int32_t>> cells;
  int na = 0, nb = 0;
};
mirror_state_rec state;

double dist2(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}
double dist(const double a[3], const double b[3]) { return std::sqrt(dist2(a, b)); }

void vertex_point(const vmesh_vertex_rec* v, double P[3]) {
  P[0] = v->ctrl_point->x, P[1] = v->ctrl_point->y, P[2] = v->ctrl_point->z;
}

// Wraps bare coordinates in control point records, so that sampled points are compared with the
// same routine and tolerance as vertices.
bool coincide(const double P[3], const double Q[3]) {
  vmesh_ctrl_point_rec a, b;
  a.x = P[0], a.y = P[1], a.z = P[2];
  b.x = Q[0], b.y = Q[1], b.z = Q[2];
  return vmesh_check_point_coincidence(&a, &b, kCoincidence * vmesh_model.eps) != 0;
}
bool vertices_coincide(const vmesh_vertex_rec* a, const vmesh_vertex_rec* b) {
  // Also makes two null vertices coincide, so surfaces that both lack a corner vertex can still
  // match; a null against a real vertex does not.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  return vmesh_check_point_coincidence(a->ctrl_point, b->ctrl_point, kCoincidence * vmesh_model.eps) != 0;
}

// The octree size at P with the terminal octant it was read from.
double size_at(const double P[3], vmesh_octant_rec** octant) {
  *octant = vmesh_mesh.root_octant;
  return vmesh_get_octree_mesh_size(octant, P, 0);
}

// The coarsest size around a source point: the point's own and the octant's corners.
double local_size(double q, const vmesh_octant_rec* T) {
  // Division by the factor brings the size read at the point to the scale of the corner values
  // before the maximum is taken. With q = 0.85 and a largest corner value of 2, value goes from 1
  // to 2 and the result is 1.7. The result is never meaningfully below q.
  double value = q / kStoreFactor;
  if (T != nullptr && T->status != VMESH_OCTANT_DIVIDED)
    for (int i = 0; i < 8; ++i) value = std::max(value, static_cast<double>(vmesh_get_octant_corner(T, i)->value));
  return kStoreFactor * value;
}

// A size Q carried from Ps to Pt: only where it refines Pt noticeably, at most tenfold.
void transfer(const double Pt[3], const double Ps[3], double Q) {
  // Written as a negation so that NaN is dropped along with zero and negative sizes.
  if (!(Q > 0.0) || !std::isfinite(Q)) return;
  vmesh_octant_rec* at = nullptr;
  const double p = size_at(Pt, &at);
  // With p = 1, a Q of 1.3 stops here, while 1.2 goes on and is imposed if the points are far
  // apart.
  if (Q >= kFinerMargin * p) return;
  // Near its own mirror image the octree already grades between the two points, so a mild
  // refinement is skipped. With p = 1 and the points 1 apart, Q = 0.8 is dropped (1.2 > 1) but Q =
  // 0.5 is carried (0.75 <= 1).
  if (dist2(Ps, Pt) < kNearFactor * p * p && kCoarseMargin * Q > p) return;
  // With p = 1, Q = 0.5 is imposed as it is, and Q = 0.05 is raised to 0.1.
  const double size = kStepLimit * Q >= p ? Q : p / kStepLimit;
  vmesh_impose_point_size_on_octree(Pt, size, kBand, 0, 0);
}

// Depth limit of a span cut short to the fraction r of its length.
int lowered(int n, double r) {
  // Takes off one level for each full halving of the span: n = 5 and r = 0.25 give 3, while r =
  // 0.3 removes only one level. A ratio outside (0, 1) leaves n unchanged.
  if (r < 1.0 && r > 0.0) n -= static_cast<int>(-std::log(r) * kLog2Factor);
  return std::max(n, 0);
}

// Steps to the next span of non-zero length by moving to the last of a run of equal knots. With
// knots 0 0 0 0.5 0.5 1 1 1 and k = 2 it returns 4, the span from 0.5 to 1. The callers divide by
// span lengths, so an empty span must not be returned between two valid ones.
int next_span(const double* U, int m, int k) {
  int j = k + 1;
  while (j + 1 < m && U[j + 1] == U[j]) ++j;
  return j;
}

// A mirror chain's root as the transfer sees it: the walk stops at the first member
// without octree mirroring. The step bound guards against a cycle in broken input.
template <class E, class Next>
E* octree_root(E* e, Next next) {
  E* r = e;
  // An entity without a mirror is its own root; callers recognise that by comparing the result
  // with the entity and do nothing.
  if (next(e) == nullptr) return r;
  for (int steps = 0; steps < (1 << 20); ++steps) {
    // In a chain e, f, g where f has the flag off, the root is f: its own link to g is not
    // followed.
    if (r->mirror_octree == 0) return r;
    r = next(r);
    if (next(r) == nullptr) return r;
  }
  return r;
}

void curve_point(const vmesh_curve_rec* c, double t, double P[3]) { vmesh_get_curve_point(c, t, P); }
void surface_point(const vmesh_surface_rec* s, double u, double v, double P[3]) {
  vmesh_get_surface_point(s, u, v, P);
}

// Tests both end vertices and one interior point. The parameter is off centre because a closed
// curve run backwards passes the vertex test and could also agree at 0.5.
bool curves_in_place(const vmesh_curve_rec* a, const vmesh_curve_rec* b) {
  if (!vertices_coincide(a->vertex1, b->vertex1) || !vertices_coincide(a->vertex2, b->vertex2)) return false;
  double P[3], Q[3];
  curve_point(a, kSampleU, P), curve_point(b, kSampleU, Q);
  return coincide(P, Q);
}

bool surfaces_in_place(const vmesh_surface_rec* a, const vmesh_surface_rec* b) {
  // Corners are compared index by index, so the same surface with its corners numbered in another
  // order does not count as in place.
  for (int i = 0; i < 4; ++i)
    if (!vertices_coincide(a->vertex[i], b->vertex[i])) return false;
  double P[3], Q[3];
  surface_point(a, kSampleU, kSampleV, P), surface_point(b, kSampleU, kSampleV, Q);
  return coincide(P, Q);
}

// Vertex lists walked together until either ends.
bool vertex_lists_coincide(const vmesh_list_rec* a, const vmesh_list_rec* b) {
  for (const vmesh_list_rec *m = a, *n = b; m != nullptr && n != nullptr; m = m->next, n = n->next)
    if (!vertices_coincide(static_cast<vmesh_vertex_rec*>(m->item), static_cast<vmesh_vertex_rec*>(n->item)))
      return false;
  return true;
}

bool patches_in_place(const vmesh_patch_rec* a, const vmesh_patch_rec* b) {
  if (!vertex_lists_coincide(a->vertices, b->vertices)) return false;
  // With a background surface missing on either side, the patches match only if both lack one.
  if (a->bg_surface == nullptr || b->bg_surface == nullptr) return a->bg_surface == b->bg_surface;
  return surfaces_in_place(a->bg_surface, b->bg_surface);
}

bool shells_in_place(const vmesh_shell_rec* a, const vmesh_shell_rec* b) {
  return vertex_lists_coincide(a->vertices, b->vertices) && surfaces_in_place(a->bg_surface->surface, b->bg_surface->surface);
}

// A shell without a background surface has nothing to carry sizes on.
bool has_background(const vmesh_shell_rec* h) { return h->bg_surface != nullptr && h->bg_surface->surface != nullptr; }

// A run ended inside a bisection leaves its depth behind; every transfer starts afresh.
void reset_depths() { state.depth_c = state.depth_u = state.depth_v = 0; }

void transfer_curve(const vmesh_curve_rec* source, const vmesh_curve_rec* target) {
  reset_depths();
  state.source_curve = source, state.target_curve = target;
  double Ps[3], Pe[3];
  vertex_point(source->vertex1, Ps), vertex_point(source->vertex2, Pe);
  // The end points come from the vertices and not from evaluating the curve at 0 and 1; the
  // interior points are evaluated.
  vmesh_mirror_octree_curve_spans(Ps, Pe, 0.0, 1.0, 1);
}

void transfer_surface(const vmesh_surface_rec* source, const vmesh_surface_rec* target, const double box[4]) {
  reset_depths();
  state.source_surface = source, state.target_surface = target;
  vmesh_mirror_octree_surface_box(box[0], box[1], box[2], box[3], 1, 1);
}

// The frame of a patch: its background surface's corner (0, 0) and the edges to the
// corners (1, 0) and (0, 1).
void patch_frame(const vmesh_patch_rec* p, double O[3], double A[3], double B[3]) {
  double Pa[3], Pb[3];
  // The corner (1, 1) is not read. Source points of a patch are later formed as O + a A + b B,
  // which describes a flat parallelogram.
  surface_point(p->bg_surface, 0.0, 0.0, O);
  surface_point(p->bg_surface, 1.0, 0.0, Pa);
  surface_point(p->bg_surface, 0.0, 1.0, Pb);
  for (int k = 0; k < 3; ++k) A[k] = Pa[k] - O[k], B[k] = Pb[k] - O[k];
}

std::vector<vmesh_curve_rec*> patch_curves(const vmesh_patch_rec* p) {
  std::vector<vmesh_curve_rec*> out;
  for (const vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* n = list; n != nullptr; n = n->next) out.push_back(static_cast<vmesh_curve_rec*>(n->item));
  return out;
}

double length(const double a[3]) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void transfer_patch(const vmesh_patch_rec* source, const vmesh_patch_rec* target) {
  reset_depths();
  patch_frame(source, state.O, state.A, state.B);
  state.target_surface = target->bg_surface;
  const double lenA = length(state.A), lenB = length(state.B);
  // The cell length is capped at a quarter of each edge, so even a patch smaller than its mesh
  // size gets about five cells each way. With lenA = 10 and a size term of 3, the cap gives 2.5
  // and na = 5.
  const double c = std::min({VMESH_CHORD_FACTOR * std::fabs(source->size) * 2.0 / 3.0, lenA / 4.0, lenB / 4.0});
  // A zero size or a collapsed edge would otherwise lead to a division by zero in the cell counts.
  if (!(c > 0.0)) return;
  state.na = std::max(static_cast<int>(lenA / c) + 1, 5);
  state.nb = std::max(static_cast<int>(lenB / c) + 1, 5);
  const std::vector<vmesh_curve_rec*> curves = patch_curves(source);
  vmesh_octree_patch_rec frame;
  frame.size = source->size, frame.factor = source->factor;
  for (int k = 0; k < 3; ++k) frame.origin[k] = state.O[k], frame.A[k] = state.A[k], frame.B[k] = state.B[k];
  // The frame only points into the local vector, which therefore has to outlive the classification
  // call.
  frame.curves = curves.data(), frame.curve_count = static_cast<int32_t>(curves.size());
  vmesh_classify_octree_patch_grid(&frame, state.na, state.nb, state.cells, "vmesh_mirror_octree_patch");
  const vmesh_surface_rec* bg = source->bg_surface;
  // Patches have no knot spans to walk, so the forced levels are set once for the whole background
  // surface.
  state.n_u = std::max(bg->sampling_u - 1, 0), state.n_v = std::max(bg->sampling_v - 1, 0);
  vmesh_mirror_octree_subpatch(lenA, lenB, 0.0, 0.0, 1.0, 1.0, 1, 1);
  // Drops the rows but keeps the outer allocation for the next patch; clean_up_patch_grid gives
  // that back.
  state.cells.clear();
}

void clean_up_patch_grid() {
  state.cells.clear();
  state.cells.shrink_to_fit();
}

}  // namespace

// Bisects the parameter rectangle of a patch and transfers one size per final cell. a_len and
// b_len are the cell's edge lengths in the source frame and are halved along with the parameters,
// so no distances need measuring. A direction whose flag cu or cv is 0 is not split again in this
// cell or below it.
void vmesh_mirror_octree_subpatch(double a_len, double b_len, double a0, double b0, double a1, double b1, int cu,
                                  int cv) {
  const double am = 0.5 * (a0 + a1), bm = 0.5 * (b0 + b1);
  double Ps[3];
  for (int k = 0; k < 3; ++k) Ps[k] = state.O[k] + am * state.A[k] + bm * state.B[k];
  bool split_u = state.depth_u < state.n_u && cu == 1;
  bool split_v = state.depth_v < state.n_v && cv == 1;
  vmesh_octant_rec* oct = nullptr;
  const double q = size_at(Ps, &oct);
  const double m = local_size(q, oct);
  // Past the forced levels, a cell splits while each half would still be at least m long. With m =
  // 1, a length of 5 goes to 2.5 and then 1.25, where it stops.
  if (!split_u) split_u = cu == 1 && 2.0 * m <= a_len;
  if (!split_v) split_v = cv == 1 && 2.0 * m <= b_len;
  split_u = split_u && state.depth_u <= kMaxDepth;
  split_v = split_v && state.depth_v <= kMaxDepth;
  if (split_u && split_v) {
    // Each branch that raises a depth lowers it again before returning, so sibling cells start
    // from the same depth.
    ++state.depth_u, ++state.depth_v;
    vmesh_mirror_octree_subpatch(0.5 * a_len, 0.5 * b_len, a0, b0, am, bm, 1, 1);
    vmesh_mirror_octree_subpatch(0.5 * a_len, 0.5 * b_len, a0, bm, am, b1, 1, 1);
    vmesh_mirror_octree_subpatch(0.5 * a_len, 0.5 * b_len, am, bm, a1, b1, 1, 1);
    vmesh_mirror_octree_subpatch(0.5 * a_len, 0.5 * b_len, am, b0, a1, bm, 1, 1);
    --state.depth_u, --state.depth_v;
    return;
  }
  if (split_u) {
    ++state.depth_u;
    // The v direction was fine enough for the whole cell, so it is closed for both halves by
    // passing 0.
    vmesh_mirror_octree_subpatch(0.5 * a_len, b_len, a0, b0, am, b1, 1, 0);
    vmesh_mirror_octree_subpatch(0.5 * a_len, b_len, am, b0, a1, b1, 1, 0);
    --state.depth_u;
    return;
  }
  if (split_v) {
    ++state.depth_v;
    vmesh_mirror_octree_subpatch(a_len, 0.5 * b_len, a0, b0, a1, bm, 0, 1);
    vmesh_mirror_octree_subpatch(a_len, 0.5 * b_len, a0, bm, a1, b1, 0, 1);
    --state.depth_v;
    return;
  }
  // Maps the cell centre to the classified grid: nb = 8 and bm = 0.3125 give row 2. Only this
  // centre decides whether the cell counts as outside; the clamp keeps the index valid at the
  // border.
  const int i = std::clamp(static_cast<int>(state.nb * bm), 0, state.nb - 1);
  const int j = std::clamp(static_cast<int>(state.na * am), 0, state.na - 1);
  if (state.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == 3) return;  // outside
  const vmesh_surface_rec* Tg = state.target_surface;
  double Pt[3], TL[3], TR[3], TB[3], TT[3];
  surface_point(Tg, am, bm, Pt);
  surface_point(Tg, a0, bm, TL), surface_point(Tg, a1, bm, TR);
  surface_point(Tg, am, b0, TB), surface_point(Tg, am, b1, TT);
  if (!(a_len > 0.0) || !(b_len > 0.0)) return;
  // Averages the stretch of the two directions. With m = 0.5 and unit source lengths that measure
  // 2 along a and 1 along b on the target, the size is 0.5 * (0.5 + 1.0) = 0.75.
  transfer(Pt, Ps, 0.5 * (m / b_len * dist(TB, TT) + m / a_len * dist(TL, TR)));
}

void vmesh_mirror_octree_patch(vmesh_patch_rec* patch) {
  if (patch == nullptr || patch->id == 0 || patch->mirror_octree == 0) return;
  vmesh_patch_rec* root = octree_root(patch, [](vmesh_patch_rec* p) { return p->mirror_patch; });
  if (root == patch || root->bg_surface == nullptr || patch->bg_surface == nullptr) return;
  if (patches_in_place(patch, root)) return;
  // The release of the grid is registered once per program run, on the first patch that really
  // needs a transfer.
  static bool registered = false;
  if (!registered) {
    vmesh_register_clean_up(clean_up_patch_grid);
    registered = true;
  }
  transfer_patch(root, patch);
  // Runs second on purpose of the data flow: it reads the octree with the sizes the first transfer
  // has just imposed on the patch.
  transfer_patch(patch, root);
}

// Splits the range t0 to t1 at the knots and bisects each span on its own, so that no piece
// straddles a knot. The end point of one span is handed on as the start of the next and is not
// evaluated twice.
void vmesh_mirror_octree_curve_spans(const double start[3], const double end[3], double t0, double t1, int c) {
  const vmesh_curve_rec* s = state.source_curve;
  const int p = s->degree, m = s->knot_count;
  const int first = vmesh_find_knot_span(p, m, s->knots, t0), last = vmesh_find_knot_span_left(p, m, s->knots, t1);
  double Pa[3] = {start[0], start[1], start[2]};
  double ta = t0;
  for (int k = first; k <= last; k = next_span(s->knots, m, k)) {
    double Pb[3], tb;
    if (k >= last) {
      tb = t1, Pb[0] = end[0], Pb[1] = end[1], Pb[2] = end[2];
    } else {
      tb = s->knots[k + 1];
      curve_point(s, tb, Pb);
    }
    state.n_c = s->span_samples - 1;
    // The range may end inside the last span; a shorter piece needs fewer forced levels for the
    // same spacing. When t1 is the end of the span the ratio is 1 and nothing changes.
    if (k >= last) state.n_c = lowered(state.n_c, (t1 - s->knots[k]) / (s->knots[k + 1] - s->knots[k]));
    state.n_c = std::max(state.n_c, 0);
    vmesh_mirror_octree_subcurve(Pa, Pb, ta, tb, c);
    if (k >= last) break;
    Pa[0] = Pb[0], Pa[1] = Pb[1], Pa[2] = Pb[2], ta = tb;
  }
}

// Bisects one piece at its middle parameter until both halves are shorter than the octree size
// there, then carries one size to the target. c = 0 marks a piece that its parent found short
// enough, which makes it final.
void vmesh_mirror_octree_subcurve(const double Pa[3], const double Pb[3], double ta, double tb, int c) {
  const double tm = 0.5 * (ta + tb);
  double M[3];
  curve_point(state.source_curve, tm, M);
  vmesh_octant_rec* T = nullptr;
  const double q = size_at(M, &T);
  const double ha = dist2(Pa, M), hb = dist2(Pb, M);
  bool first = false, second = false;
  if (state.depth_c < state.n_c && c == 1) {
    first = second = true;
  } else if (c == 1) {
    // Squared lengths are compared to spare the roots. The halves are judged separately: with q =
    // 1 and half chords of 1.5 and 0.8, both children are visited but only the first may split
    // again.
    first = ha >= q * q, second = hb >= q * q;
  }
  if ((first || second) && state.depth_c != kMaxDepth) {
    ++state.depth_c;
    vmesh_mirror_octree_subcurve(Pa, M, ta, tm, first ? 1 : 0);
    vmesh_mirror_octree_subcurve(M, Pb, tm, tb, second ? 1 : 0);
    --state.depth_c;
    return;
  }
  const double chord = std::sqrt(ha) + std::sqrt(hb);
  // A piece collapsed to a point has no length to scale by, and the division below would fail.
  if (!(chord > 0.0)) return;
  const double m = local_size(q, T);
  double Ta[3], Tm[3], Tb[3];
  curve_point(state.target_curve, ta, Ta);
  curve_point(state.target_curve, tm, Tm);
  curve_point(state.target_curve, tb, Tb);
  // Scales the source size by the ratio of the target's two half chords to the source's. Half
  // chords of 1 and 1 against 2 and 2 turn m = 0.5 into 1.0.
  transfer(Tm, M, (dist(Ta, Tm) + dist(Tb, Tm)) * m / chord);
}

void vmesh_mirror_octree_curve(vmesh_curve_rec* curve) {
  if (curve == nullptr || curve->id == 0 || curve->mirror_octree == 0) return;
  vmesh_curve_rec* root = octree_root(curve, [](vmesh_curve_rec* c) { return c->mirror_curve; });
  // A curve lying on its root already reads the same octree sizes, so there is nothing to carry.
  if (root == curve || curves_in_place(curve, root)) return;
  transfer_curve(root, curve);
  transfer_curve(curve, root);
}

// Walks the knot spans of both directions inside the given box and bisects each span rectangle on
// its own. The box may be a part of the parameter range, as it is for shells; its first and last
// spans are cut to the box limits.
void vmesh_mirror_octree_surface_box(double u0, double v0, double u1, double v1, int cu, int cv) {
  const vmesh_surface_rec* s = state.source_surface;
  const int pu = s->degree_u, mu = s->knot_count_u, pv = s->degree_v, mv = s->knot_count_v;
  const double *U = s->knots_u, *V = s->knots_v;
  const int fu = vmesh_find_knot_span(pu, mu, U, u0), lu = vmesh_find_knot_span_left(pu, mu, U, u1);
  const int fv = vmesh_find_knot_span(pv, mv, V, v0), lv = vmesh_find_knot_span_left(pv, mv, V, v1);
  for (int kv = fv; kv <= lv; kv = next_span(V, mv, kv)) {
    const double a_v = kv == fv ? v0 : V[kv], b_v = kv == lv ? v1 : V[kv + 1];
    int n_v = s->sampling_v - 1;
    if (kv == lv) n_v = lowered(n_v, (v1 - V[kv]) / (V[kv + 1] - V[kv]));
    for (int ku = fu; ku <= lu; ku = next_span(U, mu, ku)) {
      const double a_u = ku == fu ? u0 : U[ku], b_u = ku == lu ? u1 : U[ku + 1];
      int n_u = s->sampling_u - 1;
      if (ku == lu) n_u = lowered(n_u, (u1 - U[ku]) / (U[ku + 1] - U[ku]));
      // Set anew for each rectangle, because the last span in either direction may have lowered
      // limits.
      state.n_u = std::max(n_u, 0), state.n_v = std::max(n_v, 0);
      vmesh_mirror_octree_subsurface(a_u, a_v, b_u, b_v, cu, cv);
      if (ku >= lu) break;
    }
    if (kv >= lv) break;
  }
}

// Surface counterpart of the curve bisection: cuts a rectangle in u, in v or in both, and
// transfers one size per final rectangle. Lengths are measured from the centre to the four edge
// midpoints, so a curved or unevenly parametrised surface can split on one side only.
void vmesh_mirror_octree_subsurface(double u0, double v0, double u1, double v1, int cu, int cv) {
  const vmesh_surface_rec* S = state.source_surface;
  const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
  double Ps[3], L[3], R[3], B[3], T[3];
  surface_point(S, um, vm, Ps);
  surface_point(S, u0, vm, L), surface_point(S, u1, vm, R);
  surface_point(S, um, v0, B), surface_point(S, um, v1, T);
  bool split_u = state.depth_u < state.n_u && cu == 1;
  bool split_v = state.depth_v < state.n_v && cv == 1;
  // Children of a forced split go on in that direction.
  bool left = split_u, right = split_u, bottom = split_v, top = split_v;
  vmesh_octant_rec* oct = nullptr;
  const double q = size_at(Ps, &oct);
  const double m = local_size(q, oct);
  const double hL = dist2(L, Ps), hR = dist2(R, Ps), hB = dist2(B, Ps), hT = dist2(T, Ps);
  // The test applies only once the forced levels are used up. If just the left half is too long,
  // both halves are visited, but the right one gets 0 and stays whole in u.
  if (!split_u && cu == 1) left = hL >= m * m, right = hR >= m * m, split_u = left || right;
  if (!split_v && cv == 1) bottom = hB >= m * m, top = hT >= m * m, split_v = bottom || top;
  // The depth limit ends the bisection even where the size test still asks for a split; the
  // rectangle is then treated as final.
  split_u = split_u && state.depth_u <= kMaxDepth;
  split_v = split_v && state.depth_v <= kMaxDepth;
  if (split_u && split_v) {
    ++state.depth_u, ++state.depth_v;
    // The flags become the children's cu and cv, so each quarter goes on only in the directions in
    // which its own side was too long.
    vmesh_mirror_octree_subsurface(u0, v0, um, vm, left, bottom);
    vmesh_mirror_octree_subsurface(u0, vm, um, v1, left, top);
    vmesh_mirror_octree_subsurface(um, vm, u1, v1, right, top);
    vmesh_mirror_octree_subsurface(um, v0, u1, vm, right, bottom);
    --state.depth_u, --state.depth_v;
    return;
  }
  if (split_u) {
    ++state.depth_u;
    vmesh_mirror_octree_subsurface(u0, v0, um, v1, left, 0);
    vmesh_mirror_octree_subsurface(um, v0, u1, v1, right, 0);
    --state.depth_u;
    return;
  }
  if (split_v) {
    ++state.depth_v;
    vmesh_mirror_octree_subsurface(u0, v0, u1, vm, 0, bottom);
    vmesh_mirror_octree_subsurface(u0, vm, u1, v1, 0, top);
    --state.depth_v;
    return;
  }
  const vmesh_surface_rec* Tg = state.target_surface;
  double Pt[3], TL[3], TR[3], TB[3], TT[3];
  surface_point(Tg, um, vm, Pt);
  surface_point(Tg, u0, vm, TL), surface_point(Tg, u1, vm, TR);
  surface_point(Tg, um, v0, TB), surface_point(Tg, um, v1, TT);
  const double su = std::sqrt(hL) + std::sqrt(hR), sv = std::sqrt(hB) + std::sqrt(hT);
  // A collapsed direction of the source carries no length to compare with.
  if (!(su > 0.0) || !(sv > 0.0)) return;
  // Each direction scales m by target length over source length, and the two results are averaged
  // as for patches.
  const double Q = 0.5 * ((dist(TL, Pt) + dist(TR, Pt)) * m / su + (dist(TB, Pt) + dist(TT, Pt)) * m / sv);
  transfer(Pt, Ps, Q);
}

void vmesh_mirror_octree_surface(vmesh_surface_rec* surface) {
  if (surface == nullptr || surface->id == 0 || surface->mirror_octree == 0) return;
  vmesh_surface_rec* root = octree_root(surface, [](vmesh_surface_rec* s) { return s->mirror_surface; });
  if (root == surface || surfaces_in_place(surface, root)) return;
  const double whole[4] = {0.0, 0.0, 1.0, 1.0};
  transfer_surface(root, surface, whole);
  transfer_surface(surface, root, whole);
}

void vmesh_mirror_octree_shell(vmesh_shell_rec* shell) {
  if (shell == nullptr || shell->id == 0 || shell->mirror_octree == 0) return;
  vmesh_shell_rec* root = octree_root(shell, [](vmesh_shell_rec* h) { return h->mirror_shell; });
  // Checked before shells_in_place, which dereferences both background surfaces without a test.
  if (root == shell || !has_background(root) || !has_background(shell)) return;
  if (shells_in_place(shell, root)) return;
  const vmesh_bg_surface_rec *from = root->bg_surface, *to = shell->bg_surface;
  // Each transfer walks the parameter box of its own source shell; the target surface is evaluated
  // at those same parameters, whatever its own box is.
  const double root_box[4] = {from->u_min, from->v_min, from->u_max, from->v_max};
  const double shell_box[4] = {to->u_min, to->v_min, to->u_max, to->v_max};
  transfer_surface(from->surface, to->surface, root_box);
  transfer_surface(to->surface, from->surface, shell_box);
}

void vmesh_mirror_octree_entities() {
  // Transfers read the octree as it stands, so a size imposed late in the first pass, for instance
  // by a shell, reaches curves and surfaces handled earlier only in the second.
  for (int pass = 0; pass < 2; ++pass) {
    for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_CURVE]; n != nullptr; n = n->next)
      vmesh_mirror_octree_curve(static_cast<vmesh_curve_rec*>(n->item));
    for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SURFACE]; n != nullptr; n = n->next)
      vmesh_mirror_octree_surface(static_cast<vmesh_surface_rec*>(n->item));
    for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_PATCH]; n != nullptr; n = n->next)
      vmesh_mirror_octree_patch(static_cast<vmesh_patch_rec*>(n->item));
    for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_SHELL]; n != nullptr; n = n->next)
      vmesh_mirror_octree_shell(static_cast<vmesh_shell_rec*>(n->item));
  }
}
