// The closest point of a whole curve to a space point: span by span, pieces subdivided
// until short and flat enough, the clip started in every piece whose chord can hold the
// foot point, and a bisection where the clip fails.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_project.h"

namespace {

// Finds the point of a curve nearest to P by walking its knot spans from start to end and halving
// them into nearly straight leaves. Each leaf offers its ends as candidates, and only a leaf whose
// chord may hold the foot point starts the clip, with bisection as the fallback. All routines
// share the single object S, which the entry function resets, so two searches cannot overlap. The
// leaves must be visited in parameter order, because the chord test carries its verdict from one
// piece to the next.
struct search_rec {
  const vmesh_curve_rec* curve = nullptr;
  double P[3] = {};
  // The best pair takes foot points from the clip, the bisection and short chords; the candidate
  // pair takes piece ends and the places where a clip gave up. They are compared only at the end.
  double best_t = 0.0, best_d2 = 0.0;
  double candidate_t = 0.0, candidate_d2 = 0.0;
  // Zero when P lay past the end of the piece last judged by its chord, otherwise 1.
  int enclosure = 1;
  int stop = 0;
  int depth = 0;
  int level = 0;
} S;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}
double eps() { return vmesh_model.eps; }

void offer_best(double t, const double* Q) {
  const double d2 = dist2(Q, S.P);
  if (d2 > S.best_d2) return;
  S.best_d2 = d2, S.best_t = t;
}

void offer_candidate(double t, double d2) {
  if (d2 > S.candidate_d2) return;
  S.candidate_d2 = d2, S.candidate_t = t;
}

// The parameter between the ends leaning towards the nearer one.
double interpolate(const double* A, const double* B, double a, double b) {
  // With dA = 1, dB = 3, a = 0 and b = 0.4 the result is 0.4 / 4 = 0.1, close to the nearer end a.
  // When both distances nearly vanish the midpoint avoids the division.
  const double dA = std::sqrt(dist2(A, S.P)), dB = std::sqrt(dist2(B, S.P));
  return dA + dB > eps() ? (dB * a + dA * b) / (dA + dB) : 0.5 * (a + b);
}

void resolve_short_chord(const double* A, const double* B, double a, double b) {
  const double t = interpolate(A, B, a, b);
  double Q[3];
  vmesh_get_curve_point(S.curve, t, Q);
  offer_best(t, Q);
}

[[noreturn]] void bad_tangent(double t, const double* at) {
  const vmesh_curve_rec* c = S.curve;
  if (vmesh_model.run_terminating == 0) {
    auto* curve = const_cast<vmesh_curve_rec*>(c);
    if (vmesh_find_item_list(vmesh_model.error_curves, curve) == nullptr)
      vmesh_add_item_to_head(&vmesh_model.error_curves, curve);
    vmesh_mark_error_point(at, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3642, "vmesh_check_point_subcurve_enclosure", "%ld %f", static_cast<long>(c->id),
              vmesh_interpolate_value(t, c->t_start, c->t_end));
}

// Judges by the projections of P on the chord, sA relative to A and sB relative to B. The first
// piece also accepts a P before its start, and the last one a P beyond its end, since no neighbour
// could take it there. For a curve of one piece the last rule applies.
int check_chord(const double* A, const double* B, bool last, bool first) {
  const double V[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double PA[3] = {S.P[0] - A[0], S.P[1] - A[1], S.P[2] - A[2]};
  const double PB[3] = {S.P[0] - B[0], S.P[1] - B[1], S.P[2] - B[2]};
  const double sA = dot(PA, V), sB = dot(PB, V);
  if (last) return sA >= 0.0 ? 1 : (S.enclosure != 0 ? 0 : 1);
  if (first) {
    if (sB > 0.0) return S.enclosure = 0, 0;
    return S.enclosure = 1, 1;
  }
  if (sA < 0.0) {
    // P lies in the gap at the joint with the previous piece, past whose end it was.
    if (S.enclosure != 0) return 0;
    // P is past the previous piece and before this one, so neither chord spans it; this piece
    // takes it, otherwise the corner would be missed.
    return S.enclosure = 1, 1;
  }
  if (sB > 0.0) return S.enclosure = 0, 0;
  return S.enclosure = 1, 1;
}

// The foot point lies between a and b when P is ahead of the tangent at a and not ahead of the one
// at b. A vanishing tangent is tolerated only at the curve's own ends, where the piece is accepted
// unjudged.
int check_tangents(const double* A, const double* B, double a, double b) {
  double Ta[3], Tb[3];
  if (vmesh_get_curve_unit_tangent(S.curve, a, Ta) == 0) {
    if (a != 0.0) bad_tangent(a, A);
    return 1;
  }
  const double PA[3] = {S.P[0] - A[0], S.P[1] - A[1], S.P[2] - A[2]};
  if (dot(PA, Ta) < 0.0) return 0;
  if (vmesh_get_curve_unit_tangent(S.curve, b, Tb) == 0) {
    if (b != 1.0) bad_tangent(b, B);
    return 1;
  }
  const double PB[3] = {S.P[0] - B[0], S.P[1] - B[1], S.P[2] - B[2]};
  return dot(PB, Tb) <= 0.0 ? 1 : 0;
}

// Whether a piece may hold the foot point: the chord form for the traversal's leaves,
// the tangent form for the bisection. A short chord is resolved at once.
int check_point_subcurve_enclosure(const double* A, const double* B, double a, double b, bool last, bool first,
                                   bool tangent_form) {
  if (dist2(A, B) < eps() * eps()) {
    // Too short for a direction to mean anything; S.enclosure stays as the previous piece left it.
    resolve_short_chord(A, B, a, b);
    return 0;
  }
  return tangent_form ? check_tangents(A, B, a, b) : check_chord(A, B, last, first);
}

void get_subcurve_point_t(const double* A, const double* B, double a, double b) {
  const double tm = 0.5 * (a + b);
  double M[3];
  vmesh_get_curve_point(S.curve, tm, M);
  // Both halves may be entered. The width halves each time, so even a piece of width 1 gets below
  // 1e-9 after 30 steps.
  if (b - a >= 1e-9) {
    if (check_point_subcurve_enclosure(A, M, a, tm, false, false, true) != 0) get_subcurve_point_t(A, M, a, tm);
    if (check_point_subcurve_enclosure(M, B, tm, b, false, false, true) != 0) get_subcurve_point_t(M, B, tm, b);
    return;
  }
  const double t = interpolate(A, B, a, b);
  double Q[3];
  vmesh_get_curve_point(S.curve, t, Q);
  offer_best(t, Q);
}

bool clip(double* t, double* Q) {
  double T[3];
  // Report 0 makes a failed clip return instead of raising an error; t and Q then hold the place
  // where it stopped, which search_leaf uses again.
  return vmesh_clip_point_curve(S.curve, t, T, Q, S.P, eps(), 1e-7, 1e-6, 0) != 0;
}

void accept(double t, const double* Q) {
  const double d2 = dist2(Q, S.P);
  if (d2 > S.best_d2) return;
  S.best_d2 = d2, S.best_t = t;
  if (d2 < eps() * eps()) S.stop = 1;
}

void search_leaf(const double* A, const double* B, double a, double b, double tm, bool first, bool last) {
  // Only the first piece offers its start, as every later start was already offered as the end of
  // the piece before.
  if (first) offer_candidate(a, dist2(A, S.P));
  offer_candidate(b, dist2(B, S.P));
  if (check_point_subcurve_enclosure(A, B, a, b, last, first, false) == 0) return;
  double t = tm, Q[3];
  if (clip(&t, Q)) return accept(t, Q);
  // The window reaches half a piece beyond both ends: for a = 0.2 and b = 0.4 it is 0.1 to 0.5. A
  // clip that stopped inside is resumed once from there, then the piece is bisected; one that
  // stopped outside leaves just a candidate.
  const double w = 0.5 * (b - a);
  const auto near = [&](double x) { return a - w <= x && x <= b + w; };
  if (near(t)) {
    if (clip(&t, Q)) return accept(t, Q);
    if (near(t)) return get_subcurve_point_t(A, B, a, b);
  }
  offer_candidate(t, dist2(Q, S.P));
}

void traverse_subcurve(const double* A, const double* B, double a, double b, bool first, bool last) {
  const double tm = 0.5 * (a + b);
  double M[3];
  vmesh_get_curve_point(S.curve, tm, M);
  const double MA[3] = {A[0] - M[0], A[1] - M[1], A[2] - M[2]};
  const double MB[3] = {B[0] - M[0], B[1] - M[1], B[2] - M[2]};
  // A positive product means an acute angle at M, so the piece bends too much for its chord to
  // stand for it. A nearly straight piece gives a negative value.
  if (S.level < S.depth || dot(MA, MB) > 0.0) {
    ++S.level;
    traverse_subcurve(A, M, a, tm, first, false);
    if (S.stop == 0) traverse_subcurve(M, B, tm, b, false, last);
    --S.level;
    return;
  }
  search_leaf(A, B, a, b, tm, first, last);
}

void traverse_subcurve_spanwise(const double* A, const double* B, double a, double b) {
  const vmesh_curve_rec* c = S.curve;
  const double* U = c->knots;
  // The left-hand search is used for b so that the walk ends with the span that stops at b rather
  // than one starting there.
  const int first_span = vmesh_find_knot_span(c->degree, c->knot_count, U, a);
  const int last_span = vmesh_find_knot_span_left(c->degree, c->knot_count, U, b);
  double start[3] = {A[0], A[1], A[2]}, s = a;
  for (int k = first_span; k <= last_span; ++k) {
    if (U[k + 1] <= U[k] && k != last_span) continue;  // empty spans inside a multiple knot
    const bool last = k == last_span;
    double end[3];
    double e = last ? b : U[k + 1];
    if (last) {
      for (int j = 0; j < 3; ++j) end[j] = B[j];
    } else {
      vmesh_get_curve_point(c, e, end);
    }
    // Each span is halved at least this many times: 3 samples give depth 2 and therefore 4 or more
    // leaves.
    S.depth = c->span_samples - 1;
    traverse_subcurve(start, end, s, e, k == first_span, last);
    // The computed end point is reused as the next start, so neighbouring pieces share the same
    // joint.
    for (int j = 0; j < 3; ++j) start[j] = end[j];
    s = e;
  }
}

void vertex_point(const vmesh_vertex_rec* v, double* X) {
  const vmesh_ctrl_point_rec* p = v->ctrl_point;
  X[0] = p->x, X[1] = p->y, X[2] = p->z;
}

}  // namespace

// Returns the squared distance and puts its parameter in t. Both records start from the nearer end
// vertex and are replaced only by something no farther away, so the result never exceeds that
// vertex's distance.
double vmesh_get_curve_point_square_distance(const vmesh_curve_rec* curve, const double P[3], double* t) {
  S = search_rec{};
  S.curve = curve;
  for (int j = 0; j < 3; ++j) S.P[j] = P[j];
  double A[3], B[3];
  vertex_point(curve->vertex1, A);
  vertex_point(curve->vertex2, B);
  const double dA = dist2(A, P), dB = dist2(B, P);
  // A tie takes the end vertex.
  const double t0 = dA >= dB ? 1.0 : 0.0, d0 = std::min(dA, dB);
  S.best_t = S.candidate_t = *t = t0;
  S.best_d2 = S.candidate_d2 = d0;
  // A collapsed curve, or a P that coincides with an end, needs no search; t was already set
  // above.
  if (d0 < eps() * eps() || curve->collapsed != 0) return d0;
  S.enclosure = 1, S.stop = 0;
  traverse_subcurve_spanwise(A, B, 0.0, 1.0);
  // On a tie the foot point wins over the candidate.
  if (S.best_d2 > S.candidate_d2) {
    *t = S.candidate_t;
    return S.candidate_d2;
  }
  *t = S.best_t;
  return S.best_d2;
}
