// Octree refinement along curves: sizes from the control points and from the curvature,
// imposed at the midpoints of a recursive bisection of each knot span, and the size
// samples of the mesh-transition check.
#include <algorithm>
#include <cmath>
#include <new>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Parameter step used to evaluate the curvature just beside a knot where it may jump, instead of
// on it.
constexpr double kKnotOffset = 1e-9;
// Bounds both recursions, so sizes that can never be met, such as a curvature size near zero,
// still end.
constexpr int kMaxDepth = 40;
constexpr double kBand = 0.5;
// Converts a natural logarithm to base 2. It lies a hair above 1/ln 2, so for exact powers of two
// the product lands just above the whole number and the cast in reduced_limit does not lose one.
constexpr double kLog2Factor = 1.4426950419503477;
constexpr int kSampleBlock = 64;

// Working state shared by the functions below, for one curve at a time. Nothing here is reentrant:
// starting on another curve in the middle of a refinement would replace the curve, depth and
// pending sizes in use.
struct curve_state_rec {
  vmesh_curve_rec* curve = nullptr;
  int clip = 0;
  // depth counts the splits made so far in the current span; depth_limit is the number of splits
  // forced before sizes are tested, not a maximum.
  int depth = 0, depth_limit = 0;
  // These hand the sizes found by a piece's tests over to impose_at_midpoint.
  double pending_size = 0.0, pending_curvature = 0.0;
  int sub_depth = 0;
  // Allocated length of the current curve's two sample arrays, which always grow together.
  int32_t capacity = 0;
  double factor = 1.0;
};
curve_state_rec state;

// Twice the root size stands for "no limit": it loses every minimum against a real size.
double unbounded() { return 2.0 * vmesh_mesh.root_size; }
double F() { return vmesh_octree.chord_factor; }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void diff(const double a[3], const double b[3], double d[3]) {
  for (int j = 0; j < 3; ++j) d[j] = a[j] - b[j];
}

void vertex_point(const vmesh_vertex_rec* v, double P[3]) {
  P[0] = v->ctrl_point->x, P[1] = v->ctrl_point->y, P[2] = v->ctrl_point->z;
}

// A virtual child curve whose interval on the current curve holds [a, b].
bool virtual_child_covers(double a, double b) {
  // Both interval ends count, and a == b tests a single point. A child on [0.25, 0.5] covers
  // [0.25, 0.375] but not [0.4, 0.6]; such a partly covered piece goes on to be refined.
  for (vmesh_list_rec* n = state.curve->subcurves; n != nullptr; n = n->next) {
    const auto* child = static_cast<const vmesh_curve_rec*>(n->item);
    if (child == nullptr || child->is_virtual == 0 || child->parent_curve == nullptr) continue;
    if (child->parent_curve->t0 <= a && b <= child->parent_curve->t1) return true;
  }
  return false;
}

// Starts at the parent, so the curve's own flag is not tested, and a curve without parents gives
// true.
bool all_parents_virtual(const vmesh_curve_rec* curve) {
  for (const vmesh_parent_curve_rec* p = curve->parent_curve; p != nullptr && p->curve != nullptr;
       p = p->curve->parent_curve)
    if (p->curve->is_virtual == 0) return false;
  return true;
}

// Multiplicity of the knot value U[i] in the full vector.
int knot_multiplicity(const vmesh_curve_rec* c, int i) {
  // Scans outwards both ways with exact comparison. In {0, 0, 0, 0.5, 0.5, 1, 1, 1}, i = 3 gives
  // lo = 3, hi = 4 and a multiplicity of 2.
  int lo = i, hi = i;
  while (lo > 0 && c->knots[lo - 1] == c->knots[i]) --lo;
  while (hi + 1 < c->knot_count && c->knots[hi + 1] == c->knots[i]) ++hi;
  return hi - lo + 1;
}

// The next span after k that has a length.
int next_span(const vmesh_curve_rec* c, int k) {
  // Moves to the last copy of a repeated knot. In {0, 0, 0, 0.5, 0.5, 1, 1, 1}, k = 2 gives 4 and
  // steps over the empty span 3.
  int j = k + 1;
  while (j + 1 < c->knot_count && c->knots[j + 1] == c->knots[j]) ++j;
  return j;
}

// Depth limit on a span cut short to the fraction r of its length.
int reduced_limit(int limit, double r) {
  // A shorter piece needs fewer halvings to reach the same step: limit 5 with r = 0.25 drops by 2
  // to 3. The cast rounds down, so r = 0.3 takes off only 1.
  if (r < 1.0 && r > 0.0) limit -= static_cast<int>(-std::log(r) * kLog2Factor);
  return std::max(limit, 0);
}

void impose_at_midpoint(const double Pm[3], double m) {
  // A piece that was not covered as a whole can still have its midpoint inside a virtual child.
  if (virtual_child_covers(m, m)) return;
  vmesh_count_octree_samples(1.0);
  vmesh_impose_point_size_on_octree(Pm, std::min(state.pending_size, state.pending_curvature), kBand, state.clip, 1);
}

// A curve whose sizes are not set yet (0) would be halved 40 levels deep for nothing.
double ctrl_size(double t) {
  // A zero factor with a positive size comes back negative from this call and so also ends up
  // unbounded.
  const double s = vmesh_get_curve_ctrl_size(t);
  return s > 0.0 ? s : unbounded();
}

// The verdict on one half of an uneven piece, passed from refine_piece to split_piece so that a
// passing half is not tested again.
struct half_rec {
  bool fails = false;
  double size = 0.0, curvature = 0.0;  // impose sizes of a passing half
};

void split_piece(const double Pa[3], const double Pm[3], const double Pb[3], double a, double m, double b, int soff,
                 int coff, const half_rec* halves);

void refine_piece(const double Pa[3], const double Pb[3], double a, double b, int soff, int coff);

}  // namespace

// Works on state.curve, which must be set first. With factor 0 the sign is turned, so a size of
// -0.1 means 0.1; otherwise size is an upper cap on the factor times the point size.
double vmesh_get_curve_ctrl_size(double t) {
  const vmesh_curve_rec* c = state.curve;
  if (c->factor == 0.0f) return -c->size;
  return std::min(static_cast<double>(c->size), c->factor * vmesh_get_curve_point_size(c, t));
}

double vmesh_get_curve_curvature_size(double t) {
  const vmesh_curve_rec* c = state.curve;
  const double R = vmesh_mesh.root_size;
  if (c->rate == 0.0f) return 2.0 * R;
  // The size is the rate times the radius of curvature: curvature 4 with rate 0.2 gives 20, hence
  // a size of 0.05.
  const double kappa = vmesh_get_curve_curvature(c, t) / c->rate;
  // The threshold caps the size at 2R and keeps a zero curvature out of the division.
  return kappa > 0.5 / R ? 1.0 / kappa : 2.0 * R;
}

namespace {

void split_piece(const double Pa[3], const double Pm[3], const double Pb[3], double a, double m, double b, int soff,
                 int coff, const half_rec* halves) {
  if (state.depth >= kMaxDepth) return impose_at_midpoint(Pm, m);
  // Raised for both halves and lowered again at the end, so each level sees its own depth.
  ++state.depth;
  const half_rec open[2];
  const half_rec* h = halves != nullptr ? halves : open;
  // The second half's sizes are kept here: the first half's calls overwrite the state.
  const half_rec second = h[1];
  // A passing half is entered with both flags set to 1, which makes refine_piece impose the
  // pending sizes at that half's midpoint at once. A failing half keeps the caller's flags and is
  // tested afresh.
  if (halves != nullptr && !h[0].fails) {
    state.pending_size = h[0].size, state.pending_curvature = h[0].curvature;
    refine_piece(Pa, Pm, a, m, 1, 1);
  } else {
    refine_piece(Pa, Pm, a, m, soff, coff);
  }
  if (halves != nullptr && !second.fails) {
    state.pending_size = second.size, state.pending_curvature = second.curvature;
    refine_piece(Pm, Pb, m, b, 1, 1);
  } else {
    refine_piece(Pm, Pb, m, b, soff, coff);
  }
  --state.depth;
}

// Bisects [a, b] until the piece is short enough for the sizes found on it, then imposes them at
// its midpoint. A nonzero soff or coff leaves out the control-point or the curvature size, either
// because the curve has none or because it has already passed.
void refine_piece(const double Pa[3], const double Pb[3], double a, double b, int soff, int coff) {
  if (virtual_child_covers(a, b)) return;
  const double m = 0.5 * (a + b);
  double Pm[3];
  vmesh_get_curve_point(state.curve, m, Pm);
  // Must come before the depth test: with nothing left to check, a split would only repeat the
  // same sizes.
  if (soff != 0 && coff != 0) return impose_at_midpoint(Pm, m);
  // Forced splits come before any size test: a limit of 2 cuts an uncovered span into at least
  // four pieces.
  if (state.depth < state.depth_limit) return split_piece(Pa, Pm, Pb, a, m, b, soff, coff, nullptr);
  double vA[3], vB[3];
  diff(Pa, Pm, vA), diff(Pb, Pm, vB);
  const double ab = dot(vA, vB), A2 = dot(vA, vA), B2 = dot(vB, vB);
  // Both vectors start at the midpoint, so on a straight piece they point in opposite directions
  // and ab is negative. An angle under 135 degrees between them makes ab * ab less than half of A2
  // * B2, and the piece is split because its chords describe the curve poorly.
  if (ab >= vmesh_model.eps || ab * ab < 0.5 * A2 * B2) return split_piece(Pa, Pm, Pb, a, m, b, soff, coff, nullptr);
  const double R2 = unbounded(), f = F();
  // The lengths are compared as squares: the halves count as even when neither is more than 1.5
  // times the other.
  if (!(A2 > 2.25 * B2) && !(B2 > 2.25 * A2)) {
    state.pending_size = state.pending_curvature = R2;
    // The size needed for the piece to pass. Two chords of 0.3 with a factor of 1.5 give L = 0.4,
    // so a size of 0.5 passes and 0.3 splits.
    const double L = (std::sqrt(A2) + std::sqrt(B2)) / f, L2 = L * L;
    if (soff == 0) {
      state.pending_size = ctrl_size(m);
      // From here soff = 1 also goes down with a split caused by curvature, so the parts do not
      // test the control-point size again.
      if (state.pending_size * state.pending_size >= L2)
        soff = 1;
      else
        return split_piece(Pa, Pm, Pb, a, m, b, soff, coff, nullptr);
    }
    if (coff != 0) return impose_at_midpoint(Pm, m);
    state.pending_curvature = vmesh_get_curve_curvature_size(m);
    if (state.pending_curvature * state.pending_curvature < L2)
      return split_piece(Pa, Pm, Pb, a, m, b, soff, coff, nullptr);
    return impose_at_midpoint(Pm, m);
  }
  // Uneven piece: each half against its own chord.
  half_rec halves[2];
  // Squared like L2, but for one chord each, so a short half can pass while the long one is split
  // further.
  const double limit2[2] = {A2 / (f * f), B2 / (f * f)};
  const double quarter[2] = {0.5 * (a + m), 0.5 * (m + b)}, outer[2] = {a, b};
  double qs[2] = {R2, R2}, qc[2] = {R2, R2};
  for (int k = 0; k < 2; ++k) {
    if (soff == 0) {
      // The quarter points come first: they are the halves' own midpoints, where a passing half
      // gets its size imposed.
      qs[k] = ctrl_size(quarter[k]);
      if (qs[k] * qs[k] < limit2[k]) halves[k].fails = true;
    }
    if (!halves[k].fails && coff == 0) {
      qc[k] = vmesh_get_curve_curvature_size(quarter[k]);
      if (qc[k] * qc[k] < limit2[k]) halves[k].fails = true;
    }
  }
  // The midpoint and the outer ends are evaluated only while a half still passes; if both have
  // failed, those sizes would not be used.
  if (!halves[0].fails || !halves[1].fails) {
    double ms = R2, mc = R2, os[2] = {R2, R2}, oc[2] = {R2, R2};
    if (soff == 0) {
      ms = ctrl_size(m);
      for (int k = 0; k < 2; ++k) {
        if (halves[k].fails) continue;
        os[k] = ctrl_size(outer[k]);
        if (ms * ms < limit2[k] || os[k] * os[k] < limit2[k]) halves[k].fails = true;
      }
    }
    if (coff == 0) {
      mc = vmesh_get_curve_curvature_size(m);
      for (int k = 0; k < 2; ++k) {
        if (halves[k].fails) continue;
        oc[k] = vmesh_get_curve_curvature_size(outer[k]);
        if (mc * mc < limit2[k] || oc[k] * oc[k] < limit2[k]) halves[k].fails = true;
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (halves[k].fails) continue;
      // A passing half takes the smallest of the sizes at its two ends and its middle, so a finer
      // size at an end is not lost.
      halves[k].size = soff != 0 ? R2 : std::min({ms, os[k], qs[k]});
      halves[k].curvature = coff != 0 ? R2 : std::min({mc, oc[k], qc[k]});
    }
  }
  split_piece(Pa, Pm, Pb, a, m, b, soff, coff, halves);
}

}  // namespace

// Runs on the shared state as it stands: curve, clip, depth and depth_limit must be set before the
// call, and depth is not reset here.
void vmesh_refine_octree_curve_piece(const double Pa[3], const double Pb[3], double a, double b, int soff, int coff) {
  refine_piece(Pa, Pb, a, b, soff, coff);
}

void vmesh_refine_octree_curve_interval(const double start[3], const double end[3], double t0, double t1, int soff,
                                        int coff) {
  vmesh_curve_rec* c = state.curve;
  const int p = c->degree, m = c->knot_count;
  const double* U = c->knots;
  // k1 must be a span with a length, because that length is a divisor in the last step of the
  // loop.
  const int k0 = vmesh_find_knot_span(p, m, U, t0), k1 = vmesh_find_knot_span_left(p, m, U, t1);
  const double R2 = unbounded();
  double a = t0, Pa[3] = {start[0], start[1], start[2]};
  int previous_break = 0;
  for (int k = k0; k <= k1; k = next_span(c, k)) {
    double b, Pb[3];
    int brk = 0;
    state.depth = 0;
    if (k >= k1) {
      b = t1;
      std::copy(end, end + 3, Pb);
      // The last span may be cut short by t1: from a = 0.5 to t1 = 0.625 in a span [0.5, 1.0] the
      // fraction is 0.25, which takes two forced splits off the limit.
      state.depth_limit = reduced_limit(c->span_samples - 1, (t1 - a) / (U[k + 1] - U[k]));
    } else {
      b = U[k + 1];
      vmesh_get_curve_point(c, b, Pb);
      // A knot of multiplicity p - 1, such as a double knot in a cubic, guarantees only a
      // continuous tangent. The curvature may jump there, so it is taken on both sides and the
      // smaller size is used.
      brk = p - knot_multiplicity(c, k + 1) == 1 ? 1 : 0;
      const double S = soff != 0 ? R2 : ctrl_size(b);
      double C = R2;
      if (coff == 0)
        C = brk != 0 ? std::min(vmesh_get_curve_curvature_size(b - kKnotOffset),
                                vmesh_get_curve_curvature_size(b + kKnotOffset))
                     : vmesh_get_curve_curvature_size(b);
      // Inner knots get their size here because the bisection imposes only at midpoints. The two
      // ends of the interval are not imposed by this loop.
      vmesh_impose_point_size_on_octree(Pb, std::min(S, C), kBand, state.clip, 1);
      state.depth_limit = c->span_samples - 1;
    }
    // Next to such a knot the parameters move inwards by the offset, so no curvature is evaluated
    // on the jump itself; the end points Pa and Pb stay exact.
    if ((previous_break != 0 || brk != 0) && coff == 0)
      refine_piece(Pa, Pb, a + kKnotOffset, b - kKnotOffset, soff, coff);
    else
      refine_piece(Pa, Pb, a, b, soff, coff);
    a = b;
    std::copy(Pb, Pb + 3, Pa);
    previous_break = brk;
    if (k >= k1) break;
  }
}

namespace {

// The curve's length over its control-point sizes, on a polygon of a few points: the nodes
// its sizes ask for at the least (no size finer than the octree's finest).
double requested_nodes() {
  constexpr int kPieces = 32;
  // Sizes below the finest octree size are raised to it, which also bounds the estimate when a
  // size is tiny.
  const double finest = vmesh_get_octree_finest_size();
  double nodes = 0.0, A[3];
  vmesh_get_curve_point(state.curve, 0.0, A);
  for (int i = 1; i <= kPieces; ++i) {
    double B[3], d[3];
    vmesh_get_curve_point(state.curve, static_cast<double>(i) / kPieces, B);
    diff(B, A, d);
    // Each chord is divided by the size at the middle of its parameter step: a chord of 0.1 at
    // size 0.02 adds 5.
    nodes += std::sqrt(dot(d, d)) / std::max(ctrl_size((i - 0.5) / kPieces), finest);
    std::copy(B, B + 3, A);
  }
  return nodes;
}

}  // namespace

double vmesh_get_octree_curve_request(vmesh_curve_rec* curve) {
  if (curve->id == 0 || curve->collapsed != 0 || curve->knots == nullptr) return 0.0;
  // Only control-point sizes are counted, so a curve refined by its curvature alone asks for 0.
  if (curve->factor == 0.0f && curve->size >= 0.0f) return 0.0;
  // ctrl_size and requested_nodes read the curve from the shared state, so it has to be set first.
  state.curve = curve;
  return requested_nodes();
}

void vmesh_refine_octree_curve_entity(vmesh_curve_rec* curve) {
  state.curve = curve;
  if (curve->id == 0 || curve->collapsed != 0 || curve->knots == nullptr) return;
  // A negative size with factor 0 is an absolute size and keeps this check on.
  const int soff = curve->factor == 0.0f && curve->size >= 0.0f ? 1 : 0;
  // A straight curve has no curvature to resolve, whatever its rate.
  const int coff = curve->rate == 0.0f || curve->straight != 0 ? 1 : 0;
  if (soff != 0 && coff != 0) return;
  // Clipping applies only when the curve and all its ancestors are virtual, virtual entities are
  // left out, and the curve's box is not inside the octree box.
  state.clip = curve->is_virtual != 0 && vmesh_model.include_virtual == 0 && all_parents_virtual(curve) &&
                       vmesh_check_box_inclusion(curve->box, vmesh_octree.box, 0.0) == 0
                   ? 1
                   : 0;
  double A[3], B[3];
  vertex_point(curve->vertex1, A);
  vertex_point(curve->vertex2, B);
  vmesh_refine_octree_curve_interval(A, B, 0.0, 1.0, soff, coff);
  // Reset because the interval and piece functions read clip without setting it, and would
  // otherwise inherit it from this curve.
  state.clip = 0;
}

int vmesh_check_curve_virtual_ancestry(const vmesh_curve_rec* curve) { return all_parents_virtual(curve) ? 1 : 0; }

void vmesh_mark_curve_octree_mirror(vmesh_curve_rec* curve) {
  vmesh_curve_rec* partner = curve->mirror_curve;
  if (partner == nullptr || curve->mirror_octree_given != 0) return;
  if (curve->mirror_simple == 0 || curve->mirror_weak != 0) return;
  // Beyond the tests that surfaces and patches get, a collapsed curve on either side of the pair
  // rules the mark out.
  if (curve->collapsed != 0 || partner->collapsed != 0) return;
  curve->mirror_octree = 1;
}

namespace {

void append_sample(double t, double size) {
  vmesh_curve_rec* c = state.curve;
  // The arrays grow by a fixed block once full. state.capacity belongs to the curve set up by
  // vmesh_refine_octree_curve, so samples can be added only during that call.
  if (c->sample_count == state.capacity) {
    const int32_t grown = state.capacity + kSampleBlock;
    auto* params = new (std::nothrow) double[grown];
    auto* sizes = new (std::nothrow) double[grown];
    if (params == nullptr || sizes == nullptr) {
      // One of the two allocations may have succeeded; deleting the null one does nothing.
      delete[] params;
      delete[] sizes;
      VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_refine_octree_subcurve", nullptr);
    }
    // The old samples are copied before their arrays are released.
    std::copy(c->sample_params, c->sample_params + c->sample_count, params);
    std::copy(c->sample_sizes, c->sample_sizes + c->sample_count, sizes);
    delete[] c->sample_params;
    delete[] c->sample_sizes;
    c->sample_params = params, c->sample_sizes = sizes;
    state.capacity = grown;
  }
  c->sample_params[c->sample_count] = t;
  c->sample_sizes[c->sample_count] = size;
  ++c->sample_count;
}

double scaled_size_at(const double P[3]) {
  // The search starts from the root octant each time, so the result does not depend on the point
  // looked up before.
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  return state.factor * vmesh_get_octree_mesh_size(&at, P, 1);
}

// Bisects until each half chord is at most the chord factor times the smaller size at its two
// ends, then stores the midpoint. The left half goes first, so with a < b the samples come out in
// increasing parameter order.
void refine_subcurve(const double Pl[3], const double Pg[3], double l, double g, double Sl, double Sg) {
  const double m = 0.5 * (l + g);
  double Pm[3], d1[3], d2[3];
  vmesh_get_curve_point(state.curve, m, Pm);
  const double Sm = scaled_size_at(Pm);
  diff(Pl, Pm, d1), diff(Pg, Pm, d2);
  const double f = F();
  if (state.sub_depth < state.depth_limit || std::sqrt(dot(d1, d1)) > f * std::min(Sm, Sl) ||
      std::sqrt(dot(d2, d2)) > f * std::min(Sm, Sg)) {
    // The depth is bounded as along the curve pieces; past it the midpoint is a sample.
    if (state.sub_depth < kMaxDepth) {
      ++state.sub_depth;
      refine_subcurve(Pl, Pm, l, m, Sl, Sm);
      refine_subcurve(Pm, Pg, m, g, Sm, Sg);
      --state.sub_depth;
      return;
    }
  }
  append_sample(m, Sm);
}

}  // namespace

// Only reads sizes from the octree and stores them as samples; vmesh_refine_octree_curve_samples
// imposes them later. Imposing during this walk could change the sizes that the following points
// read.
void vmesh_refine_octree_curve(vmesh_curve_rec* curve, double a, double b, double factor) {
  state.curve = curve;
  state.factor = factor;
  // Samples of an earlier call are dropped here, so both pointers must be null or come from new[].
  delete[] curve->sample_params;
  delete[] curve->sample_sizes;
  curve->sample_params = new (std::nothrow) double[kSampleBlock];
  curve->sample_sizes = new (std::nothrow) double[kSampleBlock];
  curve->sample_count = 0;
  state.capacity = kSampleBlock;
  if (curve->sample_params == nullptr || curve->sample_sizes == nullptr)
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_refine_octree_curve", nullptr);
  double Pa[3], Pb[3];
  // Exact comparison is meant for the literal ends 0 and 1, where the vertex's control point is
  // used instead of an evaluated curve point.
  if (a == 0.0)
    vertex_point(curve->vertex1, Pa);
  else
    vmesh_get_curve_point(curve, a, Pa);
  if (b == 1.0)
    vertex_point(curve->vertex2, Pb);
  else
    vmesh_get_curve_point(curve, b, Pb);
  double Sa = scaled_size_at(Pa);
  const double Sb = scaled_size_at(Pb);
  state.clip = 0;
  const int p = curve->degree, m = curve->knot_count;
  const double* U = curve->knots;
  const int k0 = vmesh_find_knot_span(p, m, U, a), k1 = vmesh_find_knot_span_left(p, m, U, b);
  double l = a;
  for (int k = k0; k <= k1; k = next_span(curve, k)) {
    double g, Pg[3], Sg;
    state.sub_depth = 0;
    if (k >= k1) {
      g = b, std::copy(Pb, Pb + 3, Pg), Sg = Sb;
      // Here the forced depth is span_samples itself, without the 1 taken off for size refinement:
      // a value of 3 gives at least eight samples in a full span.
      state.depth_limit = reduced_limit(curve->span_samples, (b - l) / (U[k + 1] - U[k]));
    } else {
      g = U[k + 1];
      vmesh_get_curve_point(curve, g, Pg);
      Sg = scaled_size_at(Pg);
      state.depth_limit = curve->span_samples;
    }
    refine_subcurve(Pa, Pg, l, g, Sa, Sg);
    // The size at the knot is carried over as the next span's start, so it is looked up once.
    l = g, Sa = Sg;
    std::copy(Pg, Pg + 3, Pa);
    if (k >= k1) break;
  }
}

void vmesh_refine_octree_curve_samples(vmesh_curve_rec* curve) {
  state.clip = 0;
  for (int i = 0; i < curve->sample_count; ++i) {
    double P[3];
    vmesh_get_curve_point(curve, curve->sample_params[i], P);
    // The stored sizes already include the factor from the sampling call, so it must not be
    // applied again.
    vmesh_impose_point_size_on_octree(P, curve->sample_sizes[i], kBand, 0, 1);
  }
  delete[] curve->sample_params;
  delete[] curve->sample_sizes;
  // With the pointers cleared, a later vmesh_refine_octree_curve on this curve deletes null
  // instead of freeing the arrays twice.
  curve->sample_params = curve->sample_sizes = nullptr;
  curve->sample_count = 0;
}
