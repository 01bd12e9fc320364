// Geometric checks of surfaces: smoothness across the knot lines where the surface is
// only continuous, planarity, convexity of planar surfaces, equal geometry of two
// surfaces and the inclusion of sub-surfaces' parameter boxes.
#include <cmath>
#include <algorithm>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_input.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

constexpr double kKnotLine = 5e-10;
// Allowed departure of the dot product of two unit normals from 1. For a small angle a the
// departure is about a * a / 2, so 1e-7 admits roughly 4.5e-4 radians.
constexpr double kNormalDot = 1e-7;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The distinct knots of a direction with their multiplicities.
struct Distinct {
  std::vector<double> value;
  std::vector<int> multiplicity;
};

// Compares each knot with the last one kept, and exactly, so the knots must be in order and
// repeated ones bitwise equal in value. The knots 0, 0, 0.5, 1, 1 give the values 0, 0.5, 1 with
// multiplicities 2, 1, 2.
Distinct distinct(const double* U, int m) {
  Distinct d;
  for (int i = 0; i < m; ++i)
    if (d.value.empty() || U[i] != d.value.back()) {
      d.value.push_back(U[i]);
      d.multiplicity.push_back(1);
    } else {
      ++d.multiplicity.back();
    }
  return d;
}

bool collapsed(const vmesh_surface_rec* s, int side) {
  return s->curve[side] != nullptr && s->curve[side]->collapsed != 0;
}

double mapped_u(const vmesh_surface_rec* s, double u) { return s->u_start + u * (s->u_end - s->u_start); }
double mapped_v(const vmesh_surface_rec* s, double v) { return s->v_start + v * (s->v_end - s->v_start); }

// Normals just before and just after the knot line agree.
bool smooth_at(const vmesh_surface_rec* s, double u0, double v0, double u1, double v1) {
  double a[3], b[3];
  // The single & calls both functions whatever the first one returns. If either normal is missing,
  // d becomes 0 and the line counts as not smooth.
  const int ok = vmesh_get_surface_normal(s, u0, v0, a) & vmesh_get_surface_normal(s, u1, v1, b);
  const double d = ok != 0 ? dot(a, b) : 0.0;
  return std::fabs(d - 1.0) <= kNormalDot;
}

// Knot lines of one direction (along_u: lines u = k) tested at the other direction's
// distinct knots and, with one span there, at its middle.
void check_direction(const vmesh_surface_rec* s, bool along_u) {
  const Distinct line = along_u ? distinct(s->knots_u, s->knot_count_u) : distinct(s->knots_v, s->knot_count_v);
  const Distinct across = along_u ? distinct(s->knots_v, s->knot_count_v) : distinct(s->knots_u, s->knot_count_u);
  const int degree = along_u ? s->degree_u : s->degree_v;
  // A line u = k starts on side 0 and ends on side 2; a line v = k runs from side 1 to side 3.
  // These are the sides that may be collapsed at the ends of the line.
  const int first_side = along_u ? 0 : 1, last_side = along_u ? 2 : 3;
  const int number = along_u ? 4148 : 4149;
  const char* routine = "vmesh_check_surface_continuity";
  auto test = [&](double k, double x, bool map_x) {
    const bool ok = along_u ? smooth_at(s, k - kKnotLine, x, k + kKnotLine, x)
                            : smooth_at(s, x, k - kKnotLine, x, k + kKnotLine);
    if (ok) return;
    // Positions are reported in the range u_start to u_end and v_start to v_end, while the
    // evaluation works on the surface's own knots.
    const double uk = along_u ? mapped_u(s, k) : (map_x ? mapped_u(s, x) : x);
    const double vk = along_u ? (map_x ? mapped_v(s, x) : x) : mapped_v(s, k);
    VMESH_ERROR(VMESH_INPUT_ERROR, number, routine, "%d %.15g %.15g", s->id, uk, vk);
  };
  const int spans = static_cast<int>(line.value.size()) - 1;
  const int across_last = static_cast<int>(across.value.size()) - 1;
  // The first and last distinct knots are the surface's borders and have nothing beyond them to
  // compare with, so the loop covers interior knots.
  for (int i = 1; i < spans; ++i) {
    // An interior knot repeated as often as the degree leaves the surface continuous but no longer
    // guarantees a continuous derivative. In a quadratic direction, for example, that is a double
    // knot. Lines of any other multiplicity are passed over.
    if (line.multiplicity[i] != degree) continue;
    const double k = line.value[i];
    for (int j = 0; j <= across_last; ++j) {
      // On a collapsed side the whole side is a single point, so the normal there may not exist
      // and its absence says nothing about the knot line.
      if ((j == 0 && collapsed(s, first_side)) || (j == across_last && collapsed(s, last_side))) continue;
      test(k, across.value[j], true);
    }
    if (across_last == 1) test(k, 0.5 * (across.value.front() + across.value.back()), false);
  }
}

// The unit tangent of a boundary curve at the corner; its parameter there is 1 when the
// corner is the curve's second end.
double corner_parameter(const vmesh_curve_rec* c, vmesh_vertex_rec* corner) {
  // Sharing a root vertex is enough, so the corner and the curve end may be different records. A
  // curve closed on one vertex gives 1 there.
  return vmesh_get_common_root_vertex(corner, c->vertex2) != nullptr ? 1.0 : 0.0;
}

// The normal at a degenerate corner from the two boundary curves meeting there.
bool corner_normal_from_curves(const vmesh_surface_rec* s, int i, double n[3]) {
  vmesh_curve_rec* r = s->curve[i];
  if (r == nullptr) return false;
  // Sides i and i + 1 (modulo 4) meet at corner i. If one of them is collapsed, its two corners
  // fall together, and the side beyond it meets the corner instead. At corner 0 with side 0
  // collapsed, side 3 is paired with side 1.
  if (r->collapsed != 0) r = s->curve[(i + 3) % 4];
  vmesh_curve_rec* t = s->curve[(i + 1) % 4];
  if (t == nullptr) return false;
  if (t->collapsed != 0) t = s->curve[(i + 2) % 4];
  if (r == nullptr || t == nullptr) return false;
  const double ar = corner_parameter(r, s->vertex[i]), at = corner_parameter(t, s->vertex[i]);
  double tr[3], ts[3];
  if (vmesh_get_curve_unit_tangent(r, ar, tr) == 0 || vmesh_get_curve_unit_tangent(t, at, ts) == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_surface_convexity", nullptr);
  // A tangent taken at a curve's second end points into the corner, not away from it, which flips
  // the sign of the cross product. When just one of the two is taken at such an end, swapping the
  // factors restores the sign; with both, the two flips cancel.
  const double* a = ar != at ? ts : tr;
  const double* b = ar != at ? tr : ts;
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  const double L2 = dot(n, n);
  // For unit tangents this is the squared sine of the angle between them, so directions closer
  // than about 1e-10 radians to parallel give no normal.
  if (L2 < 1e-20) return false;
  const double L = std::sqrt(L2);
  for (int k = 0; k < 3; ++k) n[k] /= L;
  return true;
}

// Two lengths within the model tolerance are equal whatever their ratio. Beyond it the difference
// may be 1e-5 of the longer one: 100 and 100.0005 match, since 0.0005 is below 0.001.
bool same_length(double a, double b) {
  const double m = std::max(a, b);
  if (m <= vmesh_model.eps) return true;
  return std::fabs(a - b) <= 1e-5 * m;
}

double distance(const vmesh_ctrl_point_rec* a, const vmesh_ctrl_point_rec* b) {
  const double d[3] = {a->x - b->x, a->y - b->y, a->z - b->z};
  return std::sqrt(dot(d, d));
}

bool same_weight(double a, double b) {
  const double m = std::max(std::fabs(a), std::fabs(b));
  // The first test also keeps two zero weights out of the division.
  return m <= 1e-8 || std::fabs(a - b) / m <= 1e-5;
}

void parent_box(const vmesh_surface_rec* s, double box[4]) {
  box[0] = s->parent->u_min, box[1] = s->parent->v_min, box[2] = s->parent->u_max, box[3] = s->parent->v_max;
}

// The box (u_min, v_min, u_max, v_max) a curve fixed to a surface covers on it, from the
// (u, v) of its ends.
bool curve_box(const vmesh_curve_rec* c, const vmesh_surface_rec* on, double box[4]) {
  // With on set, a curve fixed to some other surface has no box here; with null, whichever surface
  // the curve is fixed to is accepted. The ends are sorted with min and max because the curve may
  // run against u or v. A curve along a constant u or v gives a box of zero width.
  const vmesh_parent_surface_rec* p = c->parent_surface;
  if (p == nullptr || p->surface == nullptr || (on != nullptr && p->surface != on)) return false;
  box[0] = std::min(p->uA, p->uB), box[1] = std::min(p->vA, p->vB);
  box[2] = std::max(p->uA, p->uB), box[3] = std::max(p->vA, p->vB);
  return true;
}

bool coincides(vmesh_vertex_rec* a, vmesh_vertex_rec* b) { return vmesh_get_common_root_vertex(a, b) != nullptr; }

// Fixed to the curve, or one of its ends.
bool on_curve_directly(vmesh_vertex_rec* x, const vmesh_curve_rec* c) {
  return x->curve == c || coincides(x, c->vertex1) || coincides(x, c->vertex2);
}

}  // namespace

void vmesh_check_surface_continuity(const vmesh_surface_rec* s) {
  if (s == nullptr || s->id == 0 || s->is_virtual != 0 || s->smoothness_exempt != 0) return;
  // A sub-surface of a real surface is skipped, whereas one below a virtual parent is checked
  // itself.
  if (s->parent != nullptr && s->parent->surface != nullptr && s->parent->surface->is_virtual == 0) return;
  check_direction(s, true);
  check_direction(s, false);
}

// Returns 1 after setting planar and plane_normal, or 0 with both left as they were. A sub-surface
// of a planar parent takes over the parent's normal without testing its own net.
int vmesh_check_surface_planarity(vmesh_surface_rec* s) {
  if (s->parent != nullptr && s->parent->surface != nullptr && s->parent->surface->planar != 0) {
    std::copy(s->parent->surface->plane_normal, s->parent->surface->plane_normal + 3, s->plane_normal);
    s->planar = 1;
    return 1;
  }
  double n[3], S[3];
  if (vmesh_get_surface_normal(s, 0.5, 0.5, n) == 0) return 0;
  vmesh_get_surface_point(s, 0.5, 0.5, S);
  // Measures the distance of each control point from the tangent plane at the middle of the
  // surface. With positive weights the surface stays within the convex hull of its control points,
  // so a net within eps of the plane keeps the surface within eps too.
  for (int k = 0; k < s->ctrl_count_u * s->ctrl_count_v; ++k) {
    const vmesh_ctrl_point_rec* P = s->ctrl_net[k];
    const double d[3] = {P->x - S[0], P->y - S[1], P->z - S[2]};
    if (std::fabs(dot(d, n)) > vmesh_model.eps) return 0;
  }
  std::copy(n, n + 3, s->plane_normal);
  s->planar = 1;
  return 1;
}

// Needs the plane_normal set by vmesh_check_surface_planarity; a surface not marked planar passes.
// At a corner that turns inward, the local normal points against the plane normal and the dot
// product is negative.
int vmesh_check_surface_convexity(const vmesh_surface_rec* s) {
  if (s->planar == 0) return 1;
  static const double corner_uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    double n[3];
    // The order of the operands matters: the boundary curves are consulted when the surface has no
    // normal at the corner. A corner without either is left out of the test.
    if (vmesh_get_surface_normal(s, corner_uv[i][0], corner_uv[i][1], n) == 0 && !corner_normal_from_curves(s, i, n))
      continue;
    if (dot(n, s->plane_normal) < 0.0) {
      VMESH_WARNING(7008, "%d %d", s->id, s->vertex[i] != nullptr ? s->vertex[i]->id : 0);
      ++vmesh_run.warning_count;
      return 0;
    }
  }
  return 1;
}

// Compares shape and not position. Knots must be equal exactly, weights and lengths within
// tolerance, and the control points must correspond index by index.
int vmesh_compare_surface_geometry(const vmesh_surface_rec* a, const vmesh_surface_rec* b) {
  if (a->planar != b->planar || a->degree_u != b->degree_u || a->degree_v != b->degree_v ||
      a->spans_u != b->spans_u || a->spans_v != b->spans_v || a->knot_count_u != b->knot_count_u ||
      a->knot_count_v != b->knot_count_v || a->ctrl_count_u != b->ctrl_count_u || a->ctrl_count_v != b->ctrl_count_v)
    return 0;
  if (!std::equal(a->knots_u, a->knots_u + a->knot_count_u, b->knots_u) ||
      !std::equal(a->knots_v, a->knots_v + a->knot_count_v, b->knots_v))
    return 0;
  const int nu = a->ctrl_count_u, nv = a->ctrl_count_v;
  for (int k = 0; k < nu * nv; ++k)
    if (!same_weight(a->ctrl_net[k]->weight, b->ctrl_net[k]->weight)) return 0;
  if (nu < 2) return 1;
  for (int j = 0; j + 1 < nv; ++j)
    for (int i = 0; i + 1 < nu; ++i) {
      const int c[4] = {j * nu + i, j * nu + i + 1, (j + 1) * nu + i, (j + 1) * nu + i + 1};
      // Indices into c: the first four pairs are the edges of a net cell and the last two its
      // diagonals. Edges alone would not tell a square from a rhombus of the same side. Distances
      // do not change when the surface is moved or turned, nor when it is mirrored.
      static const int pairs[6][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 3}, {1, 2}};
      for (const auto& p : pairs)
        if (!same_length(distance(a->ctrl_net[c[p[0]]], a->ctrl_net[c[p[1]]]),
                         distance(b->ctrl_net[c[p[0]]], b->ctrl_net[c[p[1]]])))
          return 0;
    }
  return 1;
}

int vmesh_check_subsurface_inclusion(const vmesh_surface_rec* s, const vmesh_surface_rec* other) {
  if (s == other) return 0;
  // Boxes can be compared only in the parameters of one common parent.
  if (s->parent == nullptr || other->parent == nullptr || s->parent->surface != other->parent->surface) return 0;
  double inner[4], outer[4];
  parent_box(s, inner);
  parent_box(other, outer);
  return vmesh_check_uv_box_inclusion(inner, outer);
}

int vmesh_check_curve_inside_surface(const vmesh_curve_rec* c, const vmesh_surface_rec* s) {
  // A side of the surface bounds it and so does not count as inside.
  for (const vmesh_curve_rec* side : s->curve)
    if (side == c) return 0;
  if (s->parent == nullptr || s->parent->surface == nullptr) return 0;
  double inner[4], outer[4];
  if (!curve_box(c, s->parent->surface, inner)) return 0;
  parent_box(s, outer);
  return vmesh_check_uv_box_inclusion(inner, outer);
}

int vmesh_check_vertex_inside_surface(vmesh_vertex_rec* x, const vmesh_surface_rec* s) {
  for (const vmesh_vertex_rec* corner : s->vertex)
    if (corner == x) return 0;
  // The vertex parameters are meaningful on the surface the vertex is fixed to, which has to be
  // the parent whose parameters the box uses.
  if (s->parent == nullptr || x->surface != s->parent->surface || x->params == nullptr) return 0;
  double box[4];
  parent_box(s, box);
  return vmesh_check_uv_point_in_box(x->params, box);
}

int vmesh_check_curve_curve_coincidence(const vmesh_curve_rec* a, const vmesh_curve_rec* b) {
  if (a == b) return 0;
  vmesh_vertex_rec* const ea[2] = {a->vertex1, a->vertex2};
  vmesh_vertex_rec* const eb[2] = {b->vertex1, b->vertex2};
  // The first shared end decides: the curves coincide if their other ends match as well, otherwise
  // they merely touch. The parameter boxes are consulted when no end is shared.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (coincides(ea[i], eb[j])) return coincides(ea[1 - i], eb[1 - j]) ? 1 : 0;
  double A[4], B[4];
  // The first call has to succeed before the second argument list is evaluated, since it
  // establishes that a->parent_surface is not null.
  if (!curve_box(a, nullptr, A) || !curve_box(b, a->parent_surface->surface, B)) return 0;
  const bool u_lines = A[0] == A[2] && B[0] == B[2], v_lines = A[1] == A[3] && B[1] == B[3];
  // Strict comparisons, so pieces that meet end to end do not coincide: with v from 0 to 0.5 and
  // from 0.5 to 1, the test 0.5 > 0.5 fails.
  if (u_lines) return A[0] == B[0] && B[3] > A[1] && A[3] > B[1] ? 1 : 0;
  if (v_lines) return A[1] == B[1] && A[0] < B[2] && A[2] > B[0] ? 1 : 0;
  return A[0] < B[2] && A[2] > B[0] && A[1] < B[3] && A[3] > B[1] ? 1 : 0;
}

int vmesh_check_vertex_curve_incidence(vmesh_vertex_rec* x, const vmesh_curve_rec* c) {
  // A vertex already tied to the curve, itself or through an ancestor, gives 0. The answer 1 is
  // kept for a vertex that lies on the curve by its parameters alone.
  if (on_curve_directly(x, c)) return 0;
  for (vmesh_vertex_rec* up = x->parent; up != nullptr; up = up->parent)
    if (on_curve_directly(up, c)) return 0;
  double B[4];
  if (x->params == nullptr || !curve_box(c, x->surface, B)) return 0;
  const double u = x->params[0], v = x->params[1];
  // Handles curves along a constant u or, below, a constant v, with exact comparison and the ends
  // included. A slanted curve gives 0, because its box does not tell where it runs.
  if (B[0] == B[2]) return B[1] <= v && v <= B[3] && u == B[0] ? 1 : 0;
  if (B[1] == B[3]) return B[0] <= u && u <= B[2] && v == B[1] ? 1 : 0;
  return 0;
}

namespace {

constexpr int kSamplesPerSpan = 8;
constexpr double kStandStill = 1e-9;

// The sample parameters strictly inside (0, 1): each span divided evenly.
std::vector<double> inner_samples(int count, const double* knots) {
  std::vector<double> distinct;
  for (int i = 0; i < count; ++i)
    if (distinct.empty() || knots[i] > distinct.back()) distinct.push_back(knots[i]);
  std::vector<double> t;
  for (std::size_t i = 0; i + 1 < distinct.size(); ++i)
    for (int k = 0; k < kSamplesPerSpan; ++k) {
      // The end of a span is left to the next one as its k = 0. With distinct knots 0, 0.5 and 1
      // the step is 0.0625 and the samples run from 0.0625 to 0.9375, 15 in all, once 0 is
      // dropped.
      const double x = distinct[i] + (distinct[i + 1] - distinct[i]) * k / kSamplesPerSpan;
      if (x > 0.0 && x < 1.0) t.push_back(x);
    }
  return t;
}

[[noreturn]] void bad_surface_parameterization(vmesh_surface_rec* s, double u, double v) {
  // While the run is already terminating, the error is raised without touching the error list or
  // marking a point.
  if (vmesh_model.run_terminating == 0 && vmesh_run.terminating == 0) {
    vmesh_list_rec** errors = vmesh_get_error_surfaces();
    if (vmesh_find_item_list(*errors, s) == nullptr) vmesh_add_item_to_head(errors, s);
    double P[3];
    vmesh_get_surface_point(s, u, v, P);
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3643, "vmesh_check_surface_parameterization", "%d %.15g %.15g", s->id,
              vmesh_map_surface_u(s, u), vmesh_map_surface_v(s, v));
}

}  // namespace

// Inside the parameter square a surface must have a weight above 0 and two derivatives
// that do not vanish: the octree sizes of its curvature shrink without end towards a line
// without them. Its sides are the curves' (a collapsed side is allowed). A fold of a
// planar surface that is not convex keeps its derivatives and passes.
void vmesh_check_surface_parameterization(vmesh_surface_rec* s) {
  if (s == nullptr || s->id == 0 || s->is_virtual != 0 || s->ctrl_net == nullptr) return;
  if (s->parent != nullptr && s->parent->surface != nullptr && s->parent->surface->is_virtual == 0) return;
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int k = 0; k < s->ctrl_count_u * s->ctrl_count_v; ++k) {
    const vmesh_ctrl_point_rec* P = s->ctrl_net[k];
    const double p[3] = {P->x, P->y, P->z};
    for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], p[j]), hi[j] = std::max(hi[j], p[j]);
  }
  const double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  // The threshold scales with the diagonal of the net's bounding box: for a diagonal of 100 it is
  // 1e-7. If the points all coincide it is 0, and there is nothing to measure against.
  const double still = kStandStill * std::sqrt(dot(d, d));
  if (!(still > 0.0)) return;
  const std::vector<double> U = inner_samples(s->knot_count_u, s->knots_u);
  const std::vector<double> V = inner_samples(s->knot_count_v, s->knots_v);
  for (const double v : V)
    for (const double u : U) {
      // Written as a negated comparison so that a weight that is not a number is rejected too; the
      // derivative test below does the same.
      if (!(vmesh_get_surface_weight(s, u, v) > 0.0)) bad_surface_parameterization(s, u, v);
      double S[3], Su[3], Sv[3];
      vmesh_get_surface_first_derivatives(s, u, v, S, Su, Sv);
      // Squared lengths are compared with the squared threshold, which spares the roots. Either
      // derivative vanishing is enough to reject the surface.
      if (!(dot(Su, Su) > still * still) || !(dot(Sv, Sv) > still * still)) bad_surface_parameterization(s, u, v);
    }
}
