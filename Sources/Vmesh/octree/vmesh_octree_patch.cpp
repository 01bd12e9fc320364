// Octree refinement over patches: a grid of cells over the patch's frame, the cells its
// boundary curves cross marked, the others classified inside or outside by flood fill
// and ray crossings, and the patch's size imposed at the centre of every inside cell.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/zelto_glue.h"

namespace {

// A grid starts out as zeros, so CELL_FREE has to stay 0. mark_curve overwrites cells with
// CELL_CROSSED first, then classify_cells turns the free ones into CELL_INSIDE or CELL_OUTSIDE. A
// cell still free after that had no clear answer from the ray test, and the callers report it as
// error 3657.
enum { CELL_FREE = 0, CELL_INSIDE = 1, CELL_CROSSED = 2, CELL_OUTSIDE = 3 };

constexpr double kMarkFactor = 1.25;
// One nineteenth: the 20 tries of classify_point take 19 steps, which carry the ray's start from
// one end of a frame edge to the other.
constexpr double kRetryStep = 0.05263157894736842;
constexpr double kTwiceRetryStep = 0.10526315789473684;
constexpr int kRayTries = 20;
constexpr int kMarkDepth = 40;
// Slightly above 1/ln 2, so an exact power of two survives the cut to int: rho = 0.25 gives
// 2.0000000015 and hence 2.
constexpr double kLog2Factor = 1.4426950419503477;

// Working state shared by the functions below, so one grid can be handled at a time. cells[i][j]
// has i running along B and j along A. curve must be set before a walk, because curve_point_ab
// reads it.
struct grid_rec {
  const vmesh_octree_patch_rec* patch = nullptr;
  double O[3] = {}, A[3] = {}, B[3] = {}, Ai[3] = {}, Bi[3] = {};
  double lenA = 0.0, lenB = 0.0;
  int na = 0, nb = 0;
  std::vector<std::vector<int32_t>> cells;
  const vmesh_curve_rec* curve = nullptr;
  // The current ray in normalised coordinates: (e, f) is its start on the frame's edge, cos and
  // sin its direction, length the distance to the point being classified.
  double e = 0.0, f = 0.0, cos = 0.0, sin = 0.0, length = 0.0;
  int min_depth = 0;
  int mark_depth = 0, count_depth = 0;
};
grid_rec grid;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Normalised frame coordinates (a, b) of a space point.
void normalised(const double P[3], double ab[2]) {
  // Ai is A / |A|², so O + A maps to a = 1. The two projections are independent only when A and B
  // are perpendicular; an offset normal to both is dropped.
  const double d[3] = {P[0] - grid.O[0], P[1] - grid.O[1], P[2] - grid.O[2]};
  ab[0] = dot(d, grid.Ai), ab[1] = dot(d, grid.Bi);
}

void curve_point_ab(double t, double ab[2]) {
  double P[3];
  vmesh_get_curve_point(grid.curve, t, P);
  normalised(P, ab);
}

// The end is read from the vertex and not evaluated on the curve, so two curves sharing a vertex
// record get identical end coordinates and leave no gap between them.
void vertex_ab(const vmesh_vertex_rec* v, double ab[2]) {
  const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
  normalised(P, ab);
}

int32_t& cell_at(const double ab[2]) {
  // The clamp puts a = 1 into the last column (na = 10 would give j = 10) and sends points outside
  // the frame to the border cells.
  const int i = std::clamp(static_cast<int>(grid.nb * ab[1]), 0, grid.nb - 1);
  const int j = std::clamp(static_cast<int>(grid.na * ab[0]), 0, grid.na - 1);
  return grid.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

int multiplicity(const vmesh_curve_rec* c, int i) {
  int lo = i, hi = i;
  while (lo > 0 && c->knots[lo - 1] == c->knots[i]) --lo;
  while (hi + 1 < c->knot_count && c->knots[hi + 1] == c->knots[i]) ++hi;
  return hi - lo + 1;
}
int next_span(const vmesh_curve_rec* c, int k) { return k + multiplicity(c, k + 1); }

// The minimum depth of a span of the walk over [0, 1].
int span_depth(const vmesh_curve_rec* c, int k, int last) {
  int n = c->span_samples - 1;
  if (k == last) {
    const double rho = (1.0 - c->knots[k]) / (c->knots[k + 1] - c->knots[k]);
    // When the span runs on past 1, only the fraction rho of it is walked, and it needs fewer
    // halvings for the same spacing. A span [0.8, 1.6] has rho = 0.25 and loses two levels.
    if (rho < 1.0 && rho > 0.0) n -= static_cast<int>(-std::log(rho) * kLog2Factor);
  }
  return std::max(n, 0);
}

// Walks [0, 1] span by span with the span's end points (normalised, less the offset).
template <class Visit>
void walk_spans(const vmesh_curve_rec* c, const double offset[2], Visit visit) {
  const int p = c->degree, m = c->knot_count;
  const int first = vmesh_find_knot_span(p, m, c->knots, 0.0), last = vmesh_find_knot_span_left(p, m, c->knots, 1.0);
  double Pa[2], Pe[2];
  vertex_ab(c->vertex1, Pa);
  vertex_ab(c->vertex2, Pe);
  Pa[0] -= offset[0], Pa[1] -= offset[1];
  // With the ray's start subtracted, the ray begins at (0, 0), which segment_ray_intersection
  // relies on. Marking passes a zero offset.
  Pe[0] -= offset[0], Pe[1] -= offset[1];
  double ta = 0.0;
  for (int k = first; k <= last; k = next_span(c, k)) {
    double Pb[2], tb;
    if (k >= last) {
      tb = 1.0, Pb[0] = Pe[0], Pb[1] = Pe[1];
    } else {
      tb = c->knots[k + 1];
      curve_point_ab(tb, Pb);
      Pb[0] -= offset[0], Pb[1] -= offset[1];
    }
    // Has to be set before the visit, since mark_subcurve and count_subcurve read it as the depth
    // down to which they halve without looking at the chord.
    grid.min_depth = span_depth(c, k, last);
    if (!visit(Pa, Pb, ta, tb, k >= last)) return;
    // The end of this span is reused as the start of the next, so the chords of a curve join
    // exactly.
    Pa[0] = Pb[0], Pa[1] = Pb[1], ta = tb;
    if (k >= last) break;
  }
}

bool needs_bisection(const double P[2], const double Q[2]) {
  // Keeps neighbouring samples under 0.8 of a cell apart in both directions. With na = 10 an
  // extent of 0.07 gives 0.0875 < 0.1 and is accepted, while 0.09 gives 0.1125 and is halved.
  return kMarkFactor * std::fabs(Q[0] - P[0]) >= 1.0 / grid.na || kMarkFactor * std::fabs(Q[1] - P[1]) >= 1.0 / grid.nb;
}

void mark_subcurve(const double Pa[2], const double Pb[2], double ta, double tb) {
  const double tm = 0.5 * (ta + tb);
  double M[2];
  curve_point_ab(tm, M);
  bool first = true, second = true;
  // Down to min_depth both halves are split whatever their length, so a loop whose ends lie close
  // together is still sampled. Below that, a half is split only if its own chord is too long.
  if (grid.mark_depth >= grid.min_depth) first = needs_bisection(Pa, M), second = needs_bisection(M, Pb);
  if ((first || second) && grid.mark_depth < kMarkDepth) {
    ++grid.mark_depth;
    if (first) mark_subcurve(Pa, M, ta, tm);
    if (second) mark_subcurve(M, Pb, tm, tb);
    --grid.mark_depth;
  }
  // Marks the midpoint alone; the ends belong to the calling level or to mark_curve. Unless the
  // depth cap stops it, consecutive samples fall in the same or in touching cells, so the crossed
  // cells form an unbroken chain.
  cell_at(M) = CELL_CROSSED;
}

void mark_curve(const vmesh_curve_rec* c) {
  grid.curve = c;
  const double none[2] = {0.0, 0.0};
  double ab[2];
  vertex_ab(c->vertex1, ab), cell_at(ab) = CELL_CROSSED;
  vertex_ab(c->vertex2, ab), cell_at(ab) = CELL_CROSSED;
  walk_spans(c, none, [](const double* Pa, const double* Pb, double ta, double tb, bool last) {
    if (!last) cell_at(Pb) = CELL_CROSSED;
    grid.mark_depth = 0;
    mark_subcurve(Pa, Pb, ta, tb);
    return true;
  });
}

// Fills the connected free cells from (i, j), run by run along the longer grid direction;
// an explicit stack keeps large grids off the call stack.
void fill(int32_t state, int i0, int j0) {
  // The start cell is written whatever its state, so callers check that it is free beforehand.
  std::vector<std::pair<int, int>> stack{{i0, j0}};
  const bool rows = grid.na > grid.nb;
  auto at = [](int i, int j) -> int32_t& { return grid.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
  bool seed = true;
  while (!stack.empty()) {
    // Plain variables, not a structured binding: the lambda below captures them.
    const int i = stack.back().first, j = stack.back().second;
    stack.pop_back();
    // A cell can be pushed by several runs before it is popped; by then it may be filled already
    // and is dropped here.
    if (!seed && at(i, j) != CELL_FREE) continue;
    seed = false;
    at(i, j) = state;
    // The run through (i, j) along a row (or a column).
    int lo = rows ? j : i, hi = lo;
    const int n = rows ? grid.na : grid.nb;
    auto cell = [&](int k) -> int32_t& { return rows ? at(i, k) : at(k, j); };
    while (lo - 1 >= 0 && cell(lo - 1) == CELL_FREE) cell(--lo) = state;
    while (hi + 1 < n && cell(hi + 1) == CELL_FREE) cell(++hi) = state;
    for (int k = hi; k >= lo; --k) {
      const int ci = rows ? i : k, cj = rows ? k : j;
      const int m = rows ? grid.nb : grid.na, at_k = rows ? ci : cj;
      // Only cells sharing an edge are reached, never diagonal ones. Crossed cells that touch just
      // at a corner therefore still hold the fill back.
      for (int side : {1, -1}) {
        const int next = at_k + side;
        if (next < 0 || next >= m) continue;
        const int ni = rows ? next : ci, nj = rows ? cj : next;
        if (at(ni, nj) == CELL_FREE) stack.emplace_back(ni, nj);
      }
    }
  }
}

int segment_ray_intersection(const double P[2], const double Q[2]) {
  const double eps = vmesh_model.eps;
  const double d[2] = {Q[0] - P[0], Q[1] - P[1]};
  if (d[0] * d[0] + d[1] * d[1] < vmesh_model.eps2)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_segment_ray_intersection", nullptr);
  const double c = grid.cos, s = grid.sin, l = grid.length;
  // Returns 1 for a clear crossing, 0 for none and -1 when it is too close to tell. chi is the
  // segment's extent across the ray, tau the crossing's place on the segment and rho its place on
  // the ray. With a ray along a of length 0.5, P = (0.2, -0.1) and Q = (0.2, 0.1) give chi = 0.2,
  // tau = 0.5, rho = 0.4 and so 1.
  const double chi = d[1] * c - d[0] * s;
  // Nearly parallel, so dividing by chi would be meaningless. It is a miss if both ends lie beyond
  // the same end of the ray or on the same side of it; otherwise the two may overlap and the
  // answer is -1.
  if (std::fabs(chi) < eps) {
    const double pa = P[0] * c + P[1] * s, qa = Q[0] * c + Q[1] * s;
    const double pc = -P[0] * s + P[1] * c, qc = -Q[0] * s + Q[1] * c;
    if ((pa > l + eps && qa > l + eps) || (pa < -eps && qa < -eps) || (pc > eps && qc > eps) || (pc < -eps && qc < -eps))
      return 0;
    return -1;
  }
  const double tau = -(P[1] * c - P[0] * s) / chi;
  if (tau < -eps || tau > 1 + eps) return 0;
  const double rho = ((d[1] * s + d[0] * c) * tau + P[1] * s + P[0] * c) / l;
  if (rho < -eps || rho > 1 + eps) return 0;
  // A hit at a segment's end could be counted twice or not at all, as the next segment starts
  // there, and that would flip the parity. The caller tries another ray instead.
  if (rho < eps || rho > 1 - eps || tau < eps || tau > 1 - eps) return -1;
  return 1;
}

int count_subcurve(const double P[2], const double Q[2], double ta, double tb) {
  if (grid.curve->straight != 0) return segment_ray_intersection(P, Q);
  // The chord replaces the curve once min_depth is reached and it spans at most one cell each way.
  // Straight curves skip this, their single chord being exact.
  if (grid.count_depth < grid.min_depth || std::fabs(Q[0] - P[0]) > 1.0 / grid.na ||
      std::fabs(Q[1] - P[1]) > 1.0 / grid.nb) {
    const double tm = 0.5 * (ta + tb);
    double M[2];
    curve_point_ab(tm, M);
    M[0] -= grid.e, M[1] -= grid.f;
    ++grid.count_depth;
    const int first = count_subcurve(P, M, ta, tm);
    // An unclear first half settles the result, so the second is not evaluated.
    const int second = first < 0 ? -1 : count_subcurve(M, Q, tm, tb);
    --grid.count_depth;
    return second < 0 ? -1 : first + second;
  }
  return segment_ray_intersection(P, Q);
}

int count_curve(const vmesh_curve_rec* c) {
  if (c->collapsed != 0) return 0;
  grid.curve = c;
  const double target[2] = {grid.e, grid.f};
  int total = 0;
  walk_spans(c, target, [&](const double* Pa, const double* Pb, double ta, double tb, bool) {
    grid.count_depth = 0;
    const int n = count_subcurve(Pa, Pb, ta, tb);
    if (n < 0) {
      // One unclear chord spoils the whole ray, so the partial sum is discarded and the walk
      // stops.
      total = -1;
      return false;
    }
    total += n;
    return true;
  });
  return total;
}

int classify_point(double a, double b) {
  const double da = grid.lenA * a, db = grid.lenB * b;
  // The ray starts at the frame corner nearest in normalised coordinates. The parity rule needs
  // that start to lie outside the patch.
  double e = a >= 0.5 ? 1.0 : 0.0, f = b >= 0.5 ? 1.0 : 0.0;
  double de = 0.0, df = 0.0;
  const bool along_a_edge = e == 0.0 ? (db > da && db < grid.lenB - da) : (db > grid.lenB - da && db < da);
  // Chooses the edge along which later starts slide. In a unit frame, a = 0.1 and b = 0.4 lie
  // nearest the edge a = 0, so f moves and the second ray starts at (0, 0.0526).
  if (along_a_edge)
    df = kRetryStep - kTwiceRetryStep * f;
  else
    de = e == 0.0 ? kRetryStep : -kRetryStep;
  const vmesh_octree_patch_rec* p = grid.patch;
  for (int attempt = 0; attempt < kRayTries; ++attempt, e += de, f += df) {
    grid.e = e, grid.f = f;
    // Never zero for cell centres: they lie strictly between 0 and 1, while one coordinate of the
    // start stays at 0 or 1.
    grid.length = std::hypot(a - e, b - f);
    grid.cos = (a - e) / grid.length, grid.sin = (b - f) / grid.length;
    int total = 0;
    bool ambiguous = false;
    for (int k = 0; k < p->curve_count && !ambiguous; ++k) {
      if (p->curves[k] == nullptr || p->curves[k]->collapsed != 0) continue;
      const int n = count_curve(p->curves[k]);
      if (n < 0)
        ambiguous = true;
      else
        total += n;
    }
    // An odd number of crossings from outside means the point is inside.
    if (!ambiguous) return total % 2 == 1 ? CELL_INSIDE : CELL_OUTSIDE;
  }
  return CELL_FREE;
}

void classify_cells() {
  // Free border cells are taken as outside without a ray, and the fills from their inner
  // neighbours spread that state. This is cheap and leaves just the enclosed regions for
  // classify_point.
  const int na = grid.na, nb = grid.nb;
  auto at = [](int i, int j) -> int32_t& { return grid.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < na; ++j)
      if ((i == 0 || i == nb - 1 || j == 0 || j == na - 1) && at(i, j) == CELL_FREE) at(i, j) = CELL_OUTSIDE;
  if (na > 2)
    for (int i = 1; i <= nb - 2; ++i) {
      if (at(i, 0) == CELL_OUTSIDE && at(i, 1) == CELL_FREE) fill(CELL_OUTSIDE, i, 1);
      if (at(i, na - 1) == CELL_OUTSIDE && at(i, na - 2) == CELL_FREE) fill(CELL_OUTSIDE, i, na - 2);
    }
  if (nb > 2)
    for (int j = 1; j <= na - 2; ++j) {
      if (at(0, j) == CELL_OUTSIDE && at(1, j) == CELL_FREE) fill(CELL_OUTSIDE, 1, j);
      if (at(nb - 1, j) == CELL_OUTSIDE && at(nb - 2, j) == CELL_FREE) fill(CELL_OUTSIDE, nb - 2, j);
    }
  for (int i = 0; i < nb; ++i)
    for (int j = 0; j < na; ++j) {
      if (at(i, j) != CELL_FREE) continue;
      // Crossed cells separate the regions, so one ray result serves a whole region. If it is
      // unclear the cell stays free, and the next free cell of the same region gets its own
      // attempt.
      const int state = classify_point((j + 0.5) / na, (i + 0.5) / nb);
      if (state != CELL_FREE) fill(state, i, j);
    }
}

void impose_inside_cells() {
  const double size = std::fabs(grid.patch->size);
  for (int i = 0; i < grid.nb; ++i)
    for (int j = 0; j < grid.na; ++j) {
      const int32_t state = grid.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (state == CELL_FREE) VMESH_ERROR(VMESH_MANIP_ERROR, 3657, "vmesh_build_octree_subpatch", nullptr);
      if (state != CELL_INSIDE) continue;
      // classify_cells leaves border cells crossed or outside, so an inside cell here means that
      // rule was broken.
      if (i == 0 || i == grid.nb - 1 || j == 0 || j == grid.na - 1)
        VMESH_ERROR(VMESH_MANIP_ERROR, 3658, "vmesh_build_octree_subpatch", nullptr);
      const double fb = (i + 0.5) / grid.nb, fa = (j + 0.5) / grid.na;
      double P[3];
      for (int k = 0; k < 3; ++k) P[k] = grid.O[k] + fb * grid.B[k] + fa * grid.A[k];
      vmesh_impose_point_size_on_octree(P, size, 0.5, 0, 1);
    }
}

}  // namespace

void vmesh_clean_up_octree() {
  // Also registered as a clean-up routine, so it must work at any stage, including on a grid that
  // is already empty.
  grid.cells.clear();
  grid.cells.shrink_to_fit();
  grid.patch = nullptr;
}

void vmesh_build_octree_subpatch() {
  const vmesh_octree_patch_rec* p = grid.patch;
  // No size, no cells: a cell of edge 0 would make the grid endless.
  const double c = VMESH_CHORD_FACTOR * std::fabs(p->size) * 2.0 / 3.0;
  for (int k = 0; k < 3; ++k) grid.O[k] = p->origin[k], grid.A[k] = p->A[k], grid.B[k] = p->B[k];
  grid.lenA = std::sqrt(dot(grid.A, grid.A)), grid.lenB = std::sqrt(dot(grid.B, grid.B));
  // Written as !(c > 0.0) so that a NaN size returns as well. A frame side shorter than one cell
  // gets no grid either.
  if (!(c > 0.0) || grid.lenA < c || grid.lenB < c) return;
  for (int k = 0; k < 3; ++k)
    grid.Ai[k] = grid.A[k] / (grid.lenA * grid.lenA), grid.Bi[k] = grid.B[k] / (grid.lenB * grid.lenB);
  // Rounding up keeps the cell edge at or below c: lenA = 1 and c = 0.3 give 4 cells of 0.25.
  grid.na = static_cast<int>(grid.lenA / c) + 1, grid.nb = static_cast<int>(grid.lenB / c) + 1;
  try {
    grid.cells.assign(static_cast<std::size_t>(grid.nb), std::vector<int32_t>(static_cast<std::size_t>(grid.na), 0));
  } catch (const std::bad_alloc&) {
    vmesh_clean_up_octree();
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_build_octree_subpatch", nullptr);
  }
  // Every usable curve must be marked before classify_cells runs, or a fill would pass through the
  // part of the boundary that is not yet there.
  for (int k = 0; k < p->curve_count; ++k)
    if (p->curves[k] != nullptr && p->curves[k]->collapsed == 0) mark_curve(p->curves[k]);
  classify_cells();
  impose_inside_cells();
  vmesh_clean_up_octree();
}

void vmesh_classify_octree_patch_grid(const vmesh_octree_patch_rec* patch, int na, int nb,
                                      std::vector<std::vector<int32_t>>& cells, const char* routine) {
  // Runs the same marking and classification on a grid of the caller's size and imposes nothing.
  // na and nb must be at least 1 for the clamp in cell_at, and A and B must not be null vectors,
  // since their squared lengths are divisors.
  grid = grid_rec{};
  grid.patch = patch;
  for (int k = 0; k < 3; ++k) grid.O[k] = patch->origin[k], grid.A[k] = patch->A[k], grid.B[k] = patch->B[k];
  grid.lenA = std::sqrt(dot(grid.A, grid.A)), grid.lenB = std::sqrt(dot(grid.B, grid.B));
  for (int k = 0; k < 3; ++k)
    grid.Ai[k] = grid.A[k] / (grid.lenA * grid.lenA), grid.Bi[k] = grid.B[k] / (grid.lenB * grid.lenB);
  grid.na = na, grid.nb = nb;
  try {
    grid.cells.assign(static_cast<std::size_t>(nb), std::vector<int32_t>(static_cast<std::size_t>(na), 0));
  } catch (const std::bad_alloc&) {
    vmesh_clean_up_octree();
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, routine, nullptr);
  }
  for (int k = 0; k < patch->curve_count; ++k)
    if (patch->curves[k] != nullptr && patch->curves[k]->collapsed == 0) mark_curve(patch->curves[k]);
  classify_cells();
  for (const auto& row : grid.cells)
    for (int32_t state : row)
      if (state == CELL_FREE) {
        vmesh_clean_up_octree();
        VMESH_ERROR(VMESH_MANIP_ERROR, 3657, routine, nullptr);
      }
  // Handed over only after the check for free cells, so the caller's array is not filled with a
  // half-classified grid.
  cells = std::move(grid.cells);
  vmesh_clean_up_octree();
}

void vmesh_refine_octree_patch_part(const vmesh_octree_patch_rec* patch) {
  // With factor 0, a size counts only when it is stored negative; its absolute value is used
  // later.
  if (patch->factor == 0.0f && !(patch->size < 0.0f)) return;
  static bool registered = false;
  // The flag keeps the clean-up from being registered again with each patch.
  if (!registered) {
    vmesh_register_clean_up(vmesh_clean_up_octree);
    registered = true;
  }
  grid = grid_rec{};
  grid.patch = patch;
  vmesh_build_octree_subpatch();
}
