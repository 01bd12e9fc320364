// Octree refinement over surfaces and shells: each knot span of the parameter box is
// bisected until the sampled half-chords are short against the control-point and
// curvature sizes, which are imposed at the centres of the final cells; interior knot
// lines get a one-dimensional pass of the same kind.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"

namespace {

// Cosine of 135 degrees. Both half-chords point away from the middle, so a straight piece has
// cosine -1, and a value above this one means the piece turns by more than 45 degrees there.
constexpr double kBend = -0.707106781;
constexpr double kBalance = 1.6666666667;
// Parameter shift that moves a sample off a knot, so that the curvature is read on one definite
// side of it.
constexpr double kKnotOffset = 1e-9;
constexpr int kMaxDepth = 40;
constexpr double kLog2Factor = 1.4426950419503477;
constexpr double kQuarterTurn = 1.5707963267948966;

enum { EDGE_U0 = 0, EDGE_U1 = 1, EDGE_V0 = 2, EDGE_V1 = 3 };

// Shared by the whole recursion and replaced by each public entry that takes a surface, so two
// surfaces cannot be worked on at once. n_u and n_v are the least depths of the current span, and
// the depth counters follow the recursion and return to their former value after it.
struct surface_state_rec {
  const vmesh_octree_surface_rec* s = nullptr;
  int clip = 0;
  int no_holes = 1;
  int pole_edge[4] = {};
  int n_u = 0, n_v = 0;
  int depth_u = 0, depth_v = 0, depth_line_v = 0, depth_line_u = 0;
  // The sizes leaf() will impose. A call with both tests switched off reads them as they stand, so
  // its caller must set them immediately before.
  double cp_bound = 0.0, curv_bound = 0.0;
};
surface_state_rec state;

// Stands for "no limit": twice the root size, so it drops out of a minimum with any smaller size.
double unbounded() { return 2.0 * vmesh_mesh.root_size; }
double F() { return vmesh_octree.chord_factor; }

void point(double u, double v, double P[3]) { state.s->point(state.s->entity, u, v, P); }

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double a[3]) { return std::sqrt(dot(a, a)); }
void diff(const double a[3], const double b[3], double d[3]) {
  for (int j = 0; j < 3; ++j) d[j] = a[j] - b[j];
}

// A surface whose sizes are not set yet (0) asks for nothing, instead of a bisection to
// the depth cap in both directions.
double sigma(double u, double v) {
  const double s = vmesh_get_surface_ctrl_size(u, v);
  return s > 0.0 ? s : unbounded();
}
double kappa(double u, double v) { return vmesh_get_surface_curvature_size(u, v); }

bool in_hole(const double box[4]) {
  if (state.no_holes != 0) return false;
  for (int h = 0; h < state.s->hole_count; ++h) {
    const double* b = state.s->holes + 4 * h;
    // The box must lie wholly within a single hole. One that is partly covered is refined further,
    // until its parts or their centres can be told apart.
    if (b[0] <= box[0] && b[1] <= box[1] && box[2] <= b[2] && box[3] <= b[3]) return true;
  }
  return false;
}

void impose(const double P[3], double size) {
  vmesh_impose_point_size_on_octree(P, size, 0.5, state.clip, 1);
}

void leaf(const double M[3], double um, double vm) {
  // A box shrunk to the centre point: a cell that straddles a hole imposes its size only if its
  // centre lies outside.
  const double at[4] = {um, vm, um, vm};
  if (in_hole(at)) return;
  vmesh_count_octree_samples(1.0);
  impose(M, std::min(state.curv_bound, state.cp_bound));
}

// Multiplicity of the knot value U[i] in a full vector of m knots.
int multiplicity(const double* U, int m, int i) {
  int lo = i, hi = i;
  while (lo > 0 && U[lo - 1] == U[i]) --lo;
  while (hi + 1 < m && U[hi + 1] == U[i]) ++hi;
  return hi - lo + 1;
}

int next_span(const double* U, int m, int k) {
  // Lands on the last copy of the next distinct knot, so empty spans between repeated knots are
  // skipped.
  int j = k + 1;
  while (j + 1 < m && U[j + 1] == U[j]) ++j;
  return j;
}

// The end knots are left out: there is no neighbouring span there, so no jump to guard against.
bool interior(const double* U, int m, double t) { return t > U[0] && t < U[m - 1]; }

// One parameter direction of a surface.
struct axis_rec {
  int p, m;
  const double* U;
  int depth;
};
axis_rec axis(int dir) {
  const vmesh_octree_surface_rec* s = state.s;
  return dir == 0 ? axis_rec{s->degree_u, s->knot_count_u, s->knots_u, s->depth_u}
                  : axis_rec{s->degree_v, s->knot_count_v, s->knots_v, s->depth_v};
}

// A span [a, b] of the walk over [t0, t1]: its range, minimum depth and C1 ends.
struct span_rec {
  double a, b;
  int min_depth;
  bool c1_start, c1_end;
};
span_rec span_of(const axis_rec& x, int k, int first, int last, double t0, double t1) {
  span_rec s;
  // The first and last spans are cut to the walk's range, so an end of the result need not be a
  // knot.
  s.a = k == first ? t0 : x.U[k];
  s.b = k == last ? t1 : x.U[k + 1];
  s.min_depth = x.depth - 1;
  if (k == last) {
    const double rho = (t1 - x.U[k]) / (x.U[k + 1] - x.U[k]);
    // A last span cut short needs fewer halvings for the same spacing. With a span [0, 1], t1 =
    // 0.25 and a depth of 5, the least depth falls from 4 to 2.
    if (rho < 1.0 && rho > 0.0) s.min_depth -= static_cast<int>(std::log(rho) * -kLog2Factor);
    s.min_depth = std::max(s.min_depth, 0);
  }
  const bool start_knot = s.a == x.U[k] && interior(x.U, x.m, s.a);
  const bool end_knot = s.b == x.U[k + 1] && interior(x.U, x.m, s.b);
  // Degree minus multiplicity is the order of continuity. At 1, as for a double knot of degree 3,
  // the tangents agree but the curvature may jump, so callers sample it beside the knot.
  s.c1_start = start_knot && x.p - multiplicity(x.U, x.m, k) == 1;
  s.c1_end = end_knot && x.p - multiplicity(x.U, x.m, k + 1) == 1;
  return s;
}

// The half tests of an unbalanced direction: whether each half needs splitting and the
// bounds a settled half hands to its children. Sizes are compared squared so that the
// line pass and the rectangles share them.
struct half_test_rec {
  // True until test_halves says otherwise, so a direction that was split without this test never
  // passes for settled.
  bool needs[2] = {true, true};
  double cp[2] = {0.0, 0.0}, curv[2] = {0.0, 0.0};
};
half_test_rec test_halves(const double limit2[2], const double quarter[2][2], const double edge[2][2], double um,
                          double vm, bool cp_on, bool curv_on) {
  half_test_rec r;
  const double R2 = unbounded();
  // Samples that are not taken keep the unbounded size and so cannot lower the minimum formed at
  // the end.
  double qs[2] = {R2, R2}, qc[2] = {R2, R2}, es[2] = {R2, R2}, ec[2] = {R2, R2};
  bool decided[2] = {false, false};
  auto below = [&](double size, int k) { return size * size < limit2[k]; };
  for (int k = 0; k < 2; ++k) {
    // The quarter points come first because one failing sample decides a half and saves the
    // remaining evaluations. The size is stored within the condition since a settled half needs it
    // later. For limit2 = 0.04, a size of 0.15 (0.0225) asks for a split and 0.25 (0.0625) does
    // not.
    if (cp_on && below(qs[k] = sigma(quarter[k][0], quarter[k][1]), k))
      decided[k] = true;
    else if (curv_on && below(qc[k] = kappa(quarter[k][0], quarter[k][1]), k))
      decided[k] = true;
  }
  double cs = R2, cc = R2;
  if (cp_on && !(decided[0] && decided[1])) {
    // The centre borders both halves, so one evaluation serves the two. It is also left in the
    // shared state, where a leaf reached at the depth cap would find it.
    state.cp_bound = cs = sigma(um, vm);
    for (int k = 0; k < 2; ++k)
      if (!decided[k] && (below(cs, k) || below(es[k] = sigma(edge[k][0], edge[k][1]), k))) decided[k] = true;
  }
  if (curv_on && !(decided[0] && decided[1])) {
    state.curv_bound = cc = kappa(um, vm);
    for (int k = 0; k < 2; ++k)
      if (!decided[k] && (below(cc, k) || below(ec[k] = kappa(edge[k][0], edge[k][1]), k))) decided[k] = true;
  }
  for (int k = 0; k < 2; ++k) {
    r.needs[k] = decided[k];
    // A half that needs splitting gets no bounds; callers look at needs before they read cp or
    // curv.
    if (decided[k]) continue;
    // A settled half is not sampled again, so it carries the smallest of the sizes seen at the
    // centre, its outer edge and its quarter point.
    r.cp[k] = cp_on ? std::min({cs, es[k], qs[k]}) : R2;
    r.curv[k] = curv_on ? std::min({cc, ec[k], qc[k]}) : R2;
  }
  return r;
}

void collapsed_edge_flags() {
  const vmesh_octree_surface_rec* s = state.s;
  struct probe_rec {
    int curve, flag;
    double u1, v1, u2, v2, angle;
  };
  static const probe_rec probes[4] = {{0, EDGE_V0, 0.5, 0.05, 0.5, 0.025, 0.0},
                                      {1, EDGE_U0, 0.05, 0.5, 0.025, 0.5, kQuarterTurn},
                                      {2, EDGE_V1, 0.5, 0.95, 0.5, 0.975, 0.0},
                                      {3, EDGE_U1, 0.95, 0.5, 0.975, 0.5, kQuarterTurn}};
  // Cleared before the early return, so a surface without directional curvature has no pole edges.
  for (int& f : state.pole_edge) f = 0;
  if (s->directional_curvature == nullptr) return;
  // The first column indexes s->collapsed, whose order (v = 0, u = 0, v = 1, u = 1) differs from
  // that of the EDGE_ values, hence the separate flag.
  for (const probe_rec& p : probes) {
    if (s->collapsed[p.curve] == 0) continue;
    const double c1 = s->directional_curvature(s->entity, p.u1, p.v1, p.angle);
    const double c2 = s->directional_curvature(s->entity, p.u2, p.v2, p.angle);
    // Compares the curvature at 0.05 and at 0.025 from the collapsed edge. If it grows like
    // 1/distance, 20 and 40 give 20 < 30 and the edge is flagged as a pole; a steady 20 and 20
    // gives 20 < 15 and is not.
    if (c1 > 0.0 && c2 > 0.0 && c1 < 0.75 * c2) state.pole_edge[p.flag] = 1;
  }
}

double square_distance(const double a[3], const double b[3]) {
  double d[3];
  diff(a, b, d);
  return dot(d, d);
}

// dir 0: the line u = c over t in [ta, tb] of v; dir 1: the line v = c over u.
void line_point(int dir, double c, double t, double P[3]) {
  if (dir == 0)
    point(c, t, P);
  else
    point(t, c, P);
}

void refine_subline(int dir, const double Pa[3], const double Pb[3], double c, double ta, double tb, int cpoff,
                    int coff, int min_depth) {
  // The two line directions have separate counters; the reference lets one body serve both.
  int& depth = dir == 0 ? state.depth_line_v : state.depth_line_u;
  const double seg[4] = {dir == 0 ? c : ta, dir == 0 ? ta : c, dir == 0 ? c : tb, dir == 0 ? tb : c};
  if (in_hole(seg)) return;
  const double tm = 0.5 * (ta + tb);
  const double um = dir == 0 ? c : tm, vm = dir == 0 ? tm : c;
  double M[3];
  line_point(dir, c, tm, M);
  auto leaf_here = [&] { leaf(M, um, vm); };
  // Both tests are off or settled, so the bounds in the shared state are imposed without another
  // look at the chord.
  if (cpoff != 0 && coff != 0) return leaf_here();
  const half_test_rec* settled = nullptr;
  half_test_rec halves;
  auto split = [&](int cp, int cv) {
    // Ends the recursion where the shape or the sizes would go on asking for splits; the bounds
    // last stored are imposed.
    if (depth >= kMaxDepth) return leaf_here();
    ++depth;
    const double Ps[2][3] = {{Pa[0], Pa[1], Pa[2]}, {M[0], M[1], M[2]}};
    const double Pe[2][3] = {{M[0], M[1], M[2]}, {Pb[0], Pb[1], Pb[2]}};
    const double range[2][2] = {{ta, tm}, {tm, tb}};
    for (int k = 0; k < 2; ++k) {
      if (settled != nullptr && !settled->needs[k]) {
        // Written again for each half just before its call, because the recursion into the first
        // half overwrites the shared bounds.
        state.cp_bound = settled->cp[k], state.curv_bound = settled->curv[k];
        refine_subline(dir, Ps[k], Pe[k], c, range[k][0], range[k][1], 1, 1, min_depth);
      } else {
        refine_subline(dir, Ps[k], Pe[k], c, range[k][0], range[k][1], cp, cv, min_depth);
      }
    }
    --depth;
  };
  // Coarse sampling could miss a bend or a small size, so the first levels are split without any
  // test.
  if (depth < min_depth) return split(cpoff, coff);
  double A[3], D[3];
  diff(Pb, M, A), diff(Pa, M, D);
  const double ad = dot(A, D), A2 = dot(A, A), D2 = dot(D, D);
  // Splits where the line turns by more than 45 degrees at its middle. A segment shrunk to a point
  // gives 0 > 0, which is false, and so goes on to end as a leaf rather than splitting on.
  if (ad >= vmesh_model.eps || ad > kBend * std::sqrt(A2) * std::sqrt(D2)) return split(cpoff, coff);
  const double f2 = F() * F();
  // On squared lengths, so it holds once one half is about 1.29 times the other. The segment is
  // split in any case, but each half is measured against its own chord, and a short one may end at
  // the next level.
  if (D2 > kBalance * A2 || A2 > kBalance * D2) {
    const double limit2[2] = {D2 / f2, A2 / f2};
    const double tq[2] = {0.5 * (ta + tm), 0.5 * (tm + tb)}, te[2] = {ta, tb};
    double quarter[2][2], edge[2][2];
    for (int k = 0; k < 2; ++k) {
      quarter[k][0] = dir == 0 ? c : tq[k], quarter[k][1] = dir == 0 ? tq[k] : c;
      edge[k][0] = dir == 0 ? c : te[k], edge[k][1] = dir == 0 ? te[k] : c;
    }
    halves = test_halves(limit2, quarter, edge, um, vm, cpoff == 0, coff == 0);
    settled = &halves;
    return split(cpoff, coff);
  }
  state.cp_bound = state.curv_bound = unbounded();
  // The full chord length over F is the smallest size that needs no split. Half-chords of 0.1 with
  // F = 1 give 0.2: a size of 0.15 splits, 0.25 does not.
  const double L = (std::sqrt(A2) + std::sqrt(D2)) / F(), L2 = L * L;
  if (cpoff == 0) {
    state.cp_bound = sigma(um, vm);
    if (state.cp_bound * state.cp_bound < L2) return split(cpoff, coff);
    // The control-point size is large enough here, so if the curvature still forces a split, the
    // children test the curvature alone.
    cpoff = 1;
  }
  if (coff == 0) {
    state.curv_bound = kappa(um, vm);
    if (state.curv_bound * state.curv_bound < L2) return split(cpoff, coff);
  }
  leaf_here();
}

// The knot line at c from t0 to t1 (P0, P1 its end points), span by span of the other
// direction's knots.
void refine_knot_line(int dir, const double P0[3], const double P1[3], double c, double t0, double t1, int cpoff,
                      int coff, int impose_at_crossings) {
  // A line of constant u runs along v and meets the knots of v, so the other axis is the one
  // walked.
  const axis_rec x = axis(dir == 0 ? 1 : 0);
  const int first = vmesh_find_knot_span(x.p, x.m, x.U, t0), last = vmesh_find_knot_span_left(x.p, x.m, x.U, t1);
  double Pa[3] = {P0[0], P0[1], P0[2]};
  for (int k = first; k <= last; k = next_span(x.U, x.m, k)) {
    const span_rec sp = span_of(x, k, first, last, t0, t1);
    double Pb[3];
    if (k >= last) {
      // The last point is the one the caller passed, not a new evaluation, so the line ends
      // exactly there.
      std::copy(P1, P1 + 3, Pb);
    } else {
      line_point(dir, c, sp.b, Pb);
      if (impose_at_crossings != 0) {
        const double uk = dir == 0 ? c : sp.b, vk = dir == 0 ? sp.b : c;
        const double cs = cpoff == 0 ? sigma(uk, vk) : unbounded();
        double cc = unbounded();
        if (coff == 0) {
          if (sp.c1_end) {
            const double du = dir == 0 ? 0.0 : kKnotOffset, dv = dir == 0 ? kKnotOffset : 0.0;
            // The curvature may differ on the two sides of this knot, so it is read on both, along
            // the line, and the smaller size is kept.
            cc = std::min(kappa(uk - du, vk - dv), kappa(uk + du, vk + dv));
          } else {
            cc = kappa(uk, vk);
          }
        }
        impose(Pb, std::min(cc, cs));
      }
    }
    double a = sp.a, b = sp.b;
    // Pulls the parameter range inside the span so that no curvature sample falls on the knot. The
    // points Pa and Pb stay on the knots themselves.
    if (coff == 0 && (sp.c1_start || sp.c1_end)) a += kKnotOffset, b -= kKnotOffset;
    (dir == 0 ? state.depth_line_v : state.depth_line_u) = 0;
    refine_subline(dir, Pa, Pb, c, a, b, cpoff, coff, sp.min_depth);
    std::copy(Pb, Pb + 3, Pa);
    if (k >= last) break;
  }
}

}  // namespace

double vmesh_get_surface_ctrl_size(double u, double v) {
  const vmesh_octree_surface_rec* s = state.s;
  // With factor 0 the size is stored negative: -0.2 means an absolute size of 0.2. state.s must be
  // set before this is called.
  if (s->factor == 0.0f) return -s->size;
  // Without a callback this is 0, and so is the result for a positive size; sigma() reads that as
  // no request.
  const double at = s->point_size != nullptr ? s->point_size(s->entity, u, v) : 0.0;
  return std::min(static_cast<double>(s->size), s->factor * at);
}

double vmesh_get_surface_curvature_size(double u, double v) {
  const vmesh_octree_surface_rec* s = state.s;
  const double R = vmesh_mesh.root_size;
  if (s->rate == 0.0f || s->curvature == nullptr) return 2.0 * R;
  const double c = s->curvature(s->entity, u, v) / s->rate;
  // The size is rate over curvature: curvature 4 at rate 0.5 gives c = 8 and a size of 0.125. The
  // comparison caps it at twice the root size and keeps a flat spot, with c = 0, away from the
  // division.
  return c > 0.5 / R ? 1.0 / c : 2.0 * R;
}

void vmesh_refine_octree_subsurface(double u0, double v0, double u1, double v1, int cpoff, int coff, int u_settled,
                                    int v_settled) {
  // Decides for u and v separately whether to split, by least depth, bend, balance of the halves
  // and then sizes. The cell is cut into four, into two, or imposed as a leaf. cpoff and coff tell
  // that a size test is off or already passed, u_settled and v_settled that the shape tests are.
  const double box[4] = {u0, v0, u1, v1};
  if (in_hole(box)) return;
  const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
  double M[3];
  point(um, vm, M);
  if (cpoff != 0 && coff != 0) return leaf(M, um, vm);
  double Lm[3], Rm[3], Bm[3], Tm[3], L[3], R[3], B[3], T[3];
  point(u0, vm, Lm), point(u1, vm, Rm), point(um, v0, Bm), point(um, v1, Tm);
  diff(Lm, M, L), diff(Rm, M, R), diff(Bm, M, B), diff(Tm, M, T);
  const double f = F();
  const double lam[4] = {norm(L) / f, norm(R) / f, norm(B) / f, norm(T) / f};
  // The chord lengths through the centre over F, which are the sizes needed to leave u or v
  // unsplit.
  const double lu = lam[0] + lam[1], lv = lam[2] + lam[3];
  bool forceU = state.depth_u < state.n_u, forceV = state.depth_v < state.n_v;
  const bool cp_on = cpoff == 0, curv_on = coff == 0;
  bool poleU = false, poleV = false;
  // Next to a pole edge the curvature keeps growing as cells shrink, so testing it would split
  // down to the depth cap. The pole flags switch that test off near such an edge.
  if (curv_on && !(forceU && forceV)) {
    const vmesh_octree_surface_rec* s = state.s;
    const bool k0 = s->factor == 0.0f;
    auto near_pole = [&](const double corner[3], const double side[3], double cu, double cv) {
      if (k0) return true;
      const double sg = sigma(cu, cv);
      // Near means that the middle of the cell's far side is closer to the collapsed corner than
      // the control-point size there. With factor 0 there is no varying size to compare, so any
      // cell in that half of the box counts.
      return sg * sg > square_distance(side, corner);
    };
    if (state.pole_edge[EDGE_U0] != 0 && u1 <= 0.5) poleU = near_pole(s->corner00, Rm, 0.0, 0.0);
    if (state.pole_edge[EDGE_V0] != 0 && v1 <= 0.5) poleV = near_pole(s->corner00, Tm, 0.0, 0.0);
    if (state.pole_edge[EDGE_U1] != 0 && u0 >= 0.5 && near_pole(s->corner11, Lm, 1.0, 1.0)) poleU = true;
    if (state.pole_edge[EDGE_V1] != 0 && v0 >= 0.5 && near_pole(s->corner11, Bm, 1.0, 1.0)) poleV = true;
  }
  // Direction tests: d 0 along u (halves left, right), 1 along v (lower, upper).
  half_test_rec halves[2];
  // Carried down from the parent: once a direction is flat and balanced, its children skip the
  // bend and balance tests and go by size.
  bool ok[2] = {u_settled != 0, v_settled != 0};
  bool* force[2] = {&forceU, &forceV};
  const double* half_vec[2][2] = {{L, R}, {B, T}};
  for (int d = 0; d < 2; ++d) {
    if (*force[d] || ok[d]) continue;
    const double *a = half_vec[d][0], *b = half_vec[d][1];
    const double na = norm(a), nb = norm(b);
    if (dot(a, b) > kBend * na * nb) {
      *force[d] = true;
    } else if ((na + nb) / std::max(na, nb) >= kBalance) {
      // Reached when the shorter half is at least two thirds of the longer: 1 and 0.7 give 1.7 and
      // pass, 1 and 0.5 give 1.5 and do not.
      ok[d] = true;
    } else {
      *force[d] = true;
      const double limit2[2] = {lam[2 * d] * lam[2 * d], lam[2 * d + 1] * lam[2 * d + 1]};
      double quarter[2][2], edge[2][2];
      if (d == 0) {
        quarter[0][0] = 0.5 * (u0 + um), quarter[1][0] = 0.5 * (um + u1), quarter[0][1] = quarter[1][1] = vm;
        edge[0][0] = u0, edge[1][0] = u1, edge[0][1] = edge[1][1] = vm;
      } else {
        quarter[0][1] = 0.5 * (v0 + vm), quarter[1][1] = 0.5 * (vm + v1), quarter[0][0] = quarter[1][0] = um;
        edge[0][1] = v0, edge[1][1] = v1, edge[0][0] = edge[1][0] = um;
      }
      const bool pole = d == 0 ? poleU : poleV;
      // Uneven halves are split in any case; measuring each against its own length shows which of
      // them can stop right after.
      halves[d] = test_halves(limit2, quarter, edge, um, vm, cp_on, curv_on && !pole);
      ok[d] = !halves[d].needs[0] && !halves[d].needs[1];
    }
  }
  if (!(forceU && forceV)) {
    state.cp_bound = state.curv_bound = unbounded();
    if (cp_on) state.cp_bound = sigma(um, vm);
    if (curv_on && !poleU && !poleV) state.curv_bound = kappa(um, vm);
    if (!forceU && !forceV) {
      // A test is dropped for the children only if its size suffices in both directions, since
      // they inherit one flag for the two.
      if (state.cp_bound >= lu && state.cp_bound >= lv) cpoff = 1;
      if (state.curv_bound >= lu && state.curv_bound >= lv) coff = 1;
    }
    // Only the direction that is too long gets split: lu = 0.2, lv = 0.05 and a bound of 0.1 cut
    // the cell along u and leave v whole.
    if (!forceU) forceU = state.cp_bound < lu || state.curv_bound < lu;
    if (!forceV) forceV = state.cp_bound < lv || state.curv_bound < lv;
  }
  // The cap outranks every reason to split. With both directions capped, the cell becomes a leaf
  // with the bounds at hand.
  if (state.depth_u > kMaxDepth) forceU = false;
  if (state.depth_v > kMaxDepth) forceV = false;
  if (!forceU && !forceV) return leaf(M, um, vm);
  // A child whose halves are all settled goes straight to its leaf with their bounds.
  auto child = [&](double a0, double b0, double a1, double b1, int hu, int hv) {
    bool settled = true;
    double cp = unbounded(), cv = unbounded();
    for (int d = 0; d < 2; ++d) {
      const int h = d == 0 ? hu : hv;
      // An index of -1 marks a direction that is not being cut, which has no say in whether the
      // child is settled.
      if (h < 0) continue;
      if (halves[d].needs[h]) {
        settled = false;
        break;
      }
      cp = std::min(cp, halves[d].cp[h]), cv = std::min(cv, halves[d].curv[h]);
    }
    if (settled) {
      // Set right before the call, since the siblings handled earlier have changed the shared
      // bounds. The two flags of 1 then send the child straight to its leaf.
      state.cp_bound = cp, state.curv_bound = cv;
      vmesh_refine_octree_subsurface(a0, b0, a1, b1, 1, 1, ok[0], ok[1]);
    } else {
      vmesh_refine_octree_subsurface(a0, b0, a1, b1, cpoff, coff, ok[0], ok[1]);
    }
  };
  if (forceU && forceV) {
    // Raised once for all the children and lowered after them, so siblings see the same depth.
    ++state.depth_u, ++state.depth_v;
    child(u0, v0, um, vm, 0, 0);
    child(u0, vm, um, v1, 0, 1);
    child(um, vm, u1, v1, 1, 1);
    child(um, v0, u1, vm, 1, 0);
    --state.depth_u, --state.depth_v;
  } else if (forceU) {
    ++state.depth_u;
    child(u0, v0, um, v1, 0, -1);
    child(um, v0, u1, v1, 1, -1);
    --state.depth_u;
  } else {
    ++state.depth_v;
    child(u0, v0, u1, vm, -1, 0);
    child(u0, vm, u1, v1, -1, 1);
    --state.depth_v;
  }
}

void vmesh_refine_octree_u_knot_line(const double P0[3], const double P1[3], double u, double v0, double v1, int cpoff,
                                     int coff, int impose_at_crossings) {
  refine_knot_line(0, P0, P1, u, v0, v1, cpoff, coff, impose_at_crossings);
}

void vmesh_refine_octree_v_knot_line(const double P0[3], const double P1[3], double u0, double u1, double v, int cpoff,
                                     int coff, int impose_at_crossings) {
  refine_knot_line(1, P0, P1, v, u0, u1, cpoff, coff, impose_at_crossings);
}

void vmesh_refine_octree_surface_box(double u0, double v0, double u1, double v1, int cpoff, int coff) {
  const axis_rec xu = axis(0), xv = axis(1);
  const int fu = vmesh_find_knot_span(xu.p, xu.m, xu.U, u0), lu = vmesh_find_knot_span_left(xu.p, xu.m, xu.U, u1);
  const int fv = vmesh_find_knot_span(xv.p, xv.m, xv.U, v0), lv = vmesh_find_knot_span_left(xv.p, xv.m, xv.U, v1);
  for (int kv = fv; kv <= lv; kv = next_span(xv.U, xv.m, kv)) {
    const span_rec sv = span_of(xv, kv, fv, lv, v0, v1);
    for (int ku = fu; ku <= lu; ku = next_span(xu.U, xu.m, ku)) {
      const span_rec su = span_of(xu, ku, fu, lu, u0, u1);
      // The recursion compares its depth with these, so they must be set for each pair of spans
      // before it starts.
      state.n_u = su.min_depth, state.n_v = sv.min_depth;
      double a_u = su.a, b_u = su.b, a_v = sv.a, b_v = sv.b;
      // Both ends move inward if either is a C1 knot, which keeps the curvature samples of this
      // cell within one polynomial piece.
      if (coff == 0 && (su.c1_start || su.c1_end)) a_u += kKnotOffset, b_u -= kKnotOffset;
      if (coff == 0 && (sv.c1_start || sv.c1_end)) a_v += kKnotOffset, b_v -= kKnotOffset;
      state.depth_u = state.depth_v = 0;
      vmesh_refine_octree_subsurface(a_u, a_v, b_u, b_v, cpoff, coff, 0, 0);
      if (ku >= lu) break;
    }
    if (kv >= lv) break;
  }
  // Interior knot lines: the curvature may jump across them.
  for (int dir = 0; dir < 2; ++dir) {
    const axis_rec& x = dir == 0 ? xu : xv;
    const int first = dir == 0 ? fu : fv, last = dir == 0 ? lu : lv;
    const double t0 = dir == 0 ? u0 : v0, t1 = dir == 0 ? u1 : v1;
    for (int k = first; k < last; k = next_span(x.U, x.m, k)) {
      const double tk = x.U[k + 1];
      // Knot lines on the box's own border are not interior and are skipped.
      if (!(tk > t0 && tk < t1)) continue;
      double P0[3], P1[3];
      if (dir == 0)
        point(tk, v0, P0), point(tk, v1, P1);
      else
        point(u0, tk, P0), point(u1, tk, P1);
      const bool c1 = x.p - multiplicity(x.U, x.m, k + 1) == 1;
      // u lines and v lines meet at the same points. Imposing there during the u pass alone avoids
      // doing each crossing twice.
      const int crossings = dir == 0 ? 1 : 0;
      auto line = [&](double t) {
        if (dir == 0)
          vmesh_refine_octree_u_knot_line(P0, P1, t, v0, v1, cpoff, coff, crossings);
        else
          vmesh_refine_octree_v_knot_line(P0, P1, u0, u1, t, cpoff, coff, crossings);
      };
      if (c1) {
        // Where the curvature may jump, the line is refined once on either side of the knot so
        // that both values count. P0 and P1 stay on the knot line itself.
        line(tk - kKnotOffset);
        line(tk + kKnotOffset);
      } else {
        line(tk);
      }
    }
  }
}

namespace {

// The area of the parameter box over the squared control-point sizes, on a grid of a few
// cells: the nodes the sizes ask for at the least (no size finer than the octree's finest).
double requested_nodes(const double box[4]) {
  constexpr int kCells = 16;
  const double finest = vmesh_get_octree_finest_size();
  const double du = (box[2] - box[0]) / kCells, dv = (box[3] - box[1]) / kCells;
  double nodes = 0.0;
  for (int i = 0; i < kCells; ++i)
    for (int j = 0; j < kCells; ++j) {
      const double u = box[0] + i * du, v = box[1] + j * dv;
      const double centre[4] = {u + 0.5 * du, v + 0.5 * dv, u + 0.5 * du, v + 0.5 * dv};
      if (in_hole(centre)) continue;
      double P00[3], P10[3], P01[3], P11[3], a[3], b[3];
      point(u, v, P00), point(u + du, v, P10), point(u, v + dv, P01), point(u + du, v + dv, P11);
      // Half the length of the cross product of the diagonals is the area of the cell. A flat 0.1
      // by 0.1 cell has area 0.01, and with a size of 0.05 it adds 0.01 / 0.0025 = 4 nodes.
      diff(P11, P00, a);
      diff(P01, P10, b);
      const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      // Raising the size to the octree's finest keeps a tiny requested size from inflating the
      // count.
      const double s = std::max(sigma(centre[0], centre[1]), finest);
      nodes += 0.5 * norm(n) / (s * s);
    }
  return nodes;
}

}  // namespace

double vmesh_get_octree_surface_part_request(const vmesh_octree_surface_rec* surface, const double uv_box[4]) {
  // Only the control-point size enters this estimate. A surface that asks for none returns 0
  // before the shared state is touched; otherwise that state is replaced, so this must not be
  // called in the middle of a refinement.
  if (surface->factor == 0.0f && surface->size >= 0.0f) return 0.0;
  state = surface_state_rec{};
  state.s = surface;
  state.no_holes = surface->hole_count == 0 ? 1 : 0;
  return requested_nodes(uv_box);
}

void vmesh_refine_octree_surface_part(const vmesh_octree_surface_rec* surface, const double uv_box[4], int clip) {
  // The control-point test is off when factor is 0 and the size is not negative, the curvature
  // test when rate is 0 or the surface is planar. With both off there is nothing to impose.
  const int cpoff = surface->factor == 0.0f && surface->size >= 0.0f ? 1 : 0;
  const int coff = surface->rate == 0.0f || surface->planar != 0 ? 1 : 0;
  if (cpoff != 0 && coff != 0) return;
  state = surface_state_rec{};
  state.s = surface;
  // Must come after the reset, which would clear the flags, and after state.s is set, which it
  // reads.
  collapsed_edge_flags();
  state.clip = clip;
  state.no_holes = surface->hole_count == 0 ? 1 : 0;
  vmesh_refine_octree_surface_box(uv_box[0], uv_box[1], uv_box[2], uv_box[3], cpoff, coff);
}
