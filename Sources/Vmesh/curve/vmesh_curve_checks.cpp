// Curve checks before meshing: collapse to a point, straightness, and matching control
// polygons after a common refinement (as mirroring requires).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_input.h"
#include "vmesh_curve_private.h"

namespace {

constexpr double kLocateTol = 1e-9;

// A polygon at a common degree with its distinct knots and their multiplicities.
struct Raised {
  vmesh_curve_rec* curve = nullptr;
  int degree = 0, count = 0;
  vmesh_ctrl_point_rec** points = nullptr;
  std::vector<double> U, D;
  std::vector<int16_t> M;
  std::vector<double> queued;  // knots to insert
};

Raised raise_to(vmesh_curve_rec* c, int q) {
  Raised r;
  r.curve = c;
  r.degree = q;
  const int k = q - c->degree;
  vmesh_expand_curve_ctrl_polygon(c, q);
  r.points = c->polygon[k];
  r.count = c->ctrl_count + k * c->spans;
  r.U.resize(static_cast<size_t>(c->knot_count + k * (c->spans + 1)));
  vmesh_elevate_knot_vector(c->degree, q, c->spans, c->multiplicity, c->knots, r.U.data());
  r.D.resize(static_cast<size_t>(c->spans + 1));
  r.M.resize(static_cast<size_t>(c->spans + 1));
  vmesh_get_knot_multiplicity(static_cast<int>(r.U.size()), r.U.data(), r.M.data());
  vmesh_get_distinct_knots(c->spans, r.M.data(), r.U.data(), r.D.data());
  return r;
}

// Queues into `into` the copies of the interior knots of `from` that it lacks.
void queue_missing(const Raised& from, Raised& into) {
  const int s = into.curve->spans;
  double previous = -1.0;
  for (int i = 1; i < from.curve->spans; ++i) {
    double u = from.D[i];
    int at = 0;
    const int r = vmesh_locate_distinct_knot(s, into.M.data(), into.D.data(), &at, &u, kLocateTol);
    if (!(u > previous))
      VMESH_ERROR(VMESH_MANIP_ERROR, 4102, "vmesh_check_curve_geometry_similarity", "%d %d", from.curve->id,
                  into.curve->id);
    previous = u;
    for (int c = r; c < from.M[i]; ++c) into.queued.push_back(u);
  }
}

// The refined polygon in scratch records (the curve's own when nothing is queued).
std::vector<vmesh_ctrl_point_rec> refined(Raised& r) {
  const int add = static_cast<int>(r.queued.size());
  std::vector<vmesh_ctrl_point_rec> out(static_cast<size_t>(r.count + add));
  if (add == 0) {
    for (int i = 0; i < r.count; ++i) vmesh_copy_ctrl_point(&out[i], r.points[i]);
    return out;
  }
  std::vector<vmesh_ctrl_point_rec*> refs;
  for (auto& p : out) refs.push_back(&p);
  std::vector<double> U2(r.U.size() + add);
  vmesh_insert_queued_knots(r.points, refs.data(), r.degree, r.count, r.queued, r.U.data(), U2.data());
  return out;
}

double leg(const vmesh_ctrl_point_rec& a, const vmesh_ctrl_point_rec& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool differ(double a, double b, double floor) {
  const double big = std::max(std::fabs(a), std::fabs(b));
  return big > floor && std::fabs(a - b) / big > 1e-5;
}

}  // namespace

int vmesh_check_curve_collapse(vmesh_curve_rec* c) {
  vmesh_ctrl_point_rec** P = c->polygon[0];
  for (int i = 1; i < c->ctrl_count; ++i)
    if (vmesh_check_point_coincidence(P[0], P[i], vmesh_model.eps) == 0) return c->collapsed = 0;
  c->collapsed = 1;
  if (c->is_virtual == 0 && vmesh_get_common_physical_vertex(c->vertex1, c->vertex2) == nullptr) {
    if (vmesh_model.run_terminating == 0) {
      vmesh_add_error_vertex(c->vertex1);
      vmesh_add_error_vertex(c->vertex2);
      vmesh_add_error_curve(c);
      const vmesh_ctrl_point_rec* at = c->vertex1->ctrl_point;
      const double point[3] = {at->x, at->y, at->z};
      vmesh_mark_error_point(point, vmesh_model.marker_size);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3472, "vmesh_check_curve_collapse", "%d", c->id);
  }
  return 1;
}

int vmesh_check_curve_straightness(vmesh_curve_rec* c) {
  const vmesh_curve_rec* parent = c->parent_curve != nullptr ? c->parent_curve->curve : nullptr;
  if (parent != nullptr && parent->straight != 0) {
    const double sign = c->reversed != 0 ? -1.0 : 1.0;
    for (int j = 0; j < 3; ++j) c->direction[j] = sign * parent->direction[j];
    return c->straight = 1;
  }
  const vmesh_ctrl_point_rec* A = c->vertex1->ctrl_point;
  const vmesh_ctrl_point_rec* B = c->vertex2->ctrl_point;
  double d[3] = {B->x - A->x, B->y - A->y, B->z - A->z};
  const double L2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (L2 < vmesh_model.eps2) return c->collapsed != 0 ? (c->straight = 1) : 0;
  const double L = std::sqrt(L2);
  for (double& x : d) x /= L;
  if (c->ctrl_count > 2)
    for (int i = 0; i < c->ctrl_count; ++i)
      if (vmesh_get_point_unit_line_square_distance(c->polygon[0][i], A, d) > vmesh_model.eps2) return 0;
  for (int j = 0; j < 3; ++j) c->direction[j] = d[j];
  return c->straight = 1;
}

int vmesh_check_curve_geometry_similarity(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  if (a->straight != b->straight) return 0;
  const int q = std::max(a->degree, b->degree);
  Raised ra = raise_to(a, q), rb = raise_to(b, q);
  queue_missing(ra, rb);
  queue_missing(rb, ra);
  if (ra.U.size() + ra.queued.size() != rb.U.size() + rb.queued.size() ||
      ra.count + ra.queued.size() != rb.count + rb.queued.size())
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_curve_geometry_similarity", nullptr);
  const std::vector<vmesh_ctrl_point_rec> pa = refined(ra), pb = refined(rb);
  for (size_t i = 0; i < pa.size(); ++i) {
    if (differ(pa[i].weight, pb[i].weight, 1e-8)) return 0;
    if (i > 0 && differ(leg(pa[i - 1], pa[i]), leg(pb[i - 1], pb[i]), vmesh_model.eps)) return 0;
  }
  return 1;
}

// The curve search of a vertex lives with the vertices.

namespace {

constexpr double kVertexTol = 1e-9, kSide = 5e-10, kSmooth = 1e-10;

bool vertex_at(const vmesh_curve_rec* c, const vmesh_list_rec* list, double value) {
  for (; list != nullptr; list = list->next) {
    const auto* v = static_cast<const vmesh_vertex_rec*>(list->item);
    double t = 0.0;
    if (v->is_virtual == 0 && vmesh_search_curve_vertex_t(c, v, &t) == 1 && std::fabs(t - value) <= kVertexTol)
      return true;
  }
  return false;
}

}  // namespace

// A knot of multiplicity equal to the degree may be a corner of the polygon; the curve
// must be smooth there unless a vertex sits on it.
void vmesh_check_curve_continuity(vmesh_curve_rec* c) {
  if (c->id == 0 || c->is_virtual != 0 || c->collapsed != 0) return;
  if (c->fixed != 0 && vmesh_get_physical_parent_curve(c) != c) return;
  int last = -1;
  for (int i = 0; i < c->spans; ++i) {
    last += c->multiplicity[i];
    if (i == 0 || c->multiplicity[i] != c->degree) continue;
    const double value = c->knots[last];
    if (vertex_at(c, c->fixed_vertices, value) || vertex_at(c, c->fixed_vertices_down, value)) continue;
    double A[3], B[3];
    const int a = vmesh_get_curve_unit_tangent(c, value - kSide, A);
    const int b = vmesh_get_curve_unit_tangent(c, value + kSide, B);
    const double cosine = a != 0 && b != 0 ? A[0] * B[0] + A[1] * B[1] + A[2] * B[2] : 0.0;
    if (std::fabs(cosine - 1.0) > kSmooth)
      VMESH_ERROR(VMESH_INPUT_ERROR, 4147, "vmesh_check_curve_continuity", "%d %d %.10g", c->id, last - c->degree,
                  vmesh_interpolate_value(value, c->t_start, c->t_end));
  }
}

namespace {

// Samples per span: enough that a turn back of the tangent falls between two of them.
constexpr int kSpeedSamples = 16;
// Speeds below this share of the polygon's length count as standing still.
constexpr double kStandStill = 1e-9;
constexpr double kEndReach = 1e-9;

double norm(const double D[3]) { return std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]); }

double speed_at(const vmesh_curve_rec* c, double t, double D[3]) {
  vmesh_get_curve_derivative(c, t, D);
  return norm(D);
}

// The parameter of the least speed in [a, b], by golden sections.
double slowest_between(const vmesh_curve_rec* c, double a, double b) {
  constexpr double g = 0.6180339887498949;
  double D[3];
  double x1 = b - g * (b - a), x2 = a + g * (b - a);
  double f1 = speed_at(c, x1, D), f2 = speed_at(c, x2, D);
  for (int i = 0; i < 80 && b - a > 1e-15; ++i) {
    if (f1 < f2) {
      b = x2, x2 = x1, f2 = f1;
      x1 = b - g * (b - a), f1 = speed_at(c, x1, D);
    } else {
      a = x1, x1 = x2, f1 = f2;
      x2 = a + g * (b - a), f2 = speed_at(c, x2, D);
    }
  }
  return f1 < f2 ? x1 : x2;
}

[[noreturn]] void bad_curve_parameterization(vmesh_curve_rec* c, double t) {
  if (vmesh_model.run_terminating == 0) {
    if (vmesh_find_item_list(vmesh_model.error_curves, c) == nullptr)
      vmesh_add_item_to_head(&vmesh_model.error_curves, c);
    double P[3];
    vmesh_get_curve_point(c, t, P);
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3642, "vmesh_check_curve_parameterization", "%ld %f", static_cast<long>(c->id),
              vmesh_interpolate_value(t, c->t_start, c->t_end));
}

}  // namespace

// A curve that passes through infinity (its weights sum to nothing somewhere), stands
// still inside or turns back on itself gives the octree sizes that shrink without end
// towards that point. So does an end standing still (a weight of 0 next to it, a doubled
// end point) on the faces the curve bounds; a curve of its own takes its chord there,
// unless a weight is not positive. Such a curve ends the run before meshing starts.
void vmesh_check_curve_parameterization(vmesh_curve_rec* c) {
  if (c->id == 0 || c->is_virtual != 0 || c->collapsed != 0) return;
  if (c->fixed != 0 && vmesh_get_physical_parent_curve(c) != c) return;
  double length = 0.0;
  bool ends_count = c->bounded_surfaces != nullptr || c->bounded_patches != nullptr || c->bounded_shells != nullptr;
  for (int i = 0; i < c->ctrl_count; ++i) {
    const vmesh_ctrl_point_rec* q = c->polygon[0][i];
    ends_count = ends_count || !(q->weight > 0.0);
    if (i == 0) continue;
    const vmesh_ctrl_point_rec* p = c->polygon[0][i - 1];
    const double d[3] = {q->x - p->x, q->y - p->y, q->z - p->z};
    length += norm(d);
  }
  const double still = kStandStill * length;
  double max_speed = 0.0;
  std::vector<double> T, S;
  std::vector<std::array<double, 3>> D;
  for (int i = 0, at = 0; i < c->spans; at += c->multiplicity[i++]) {
    const double a = c->knots[at], b = c->knots[at + c->multiplicity[i]];
    for (int k = i == 0 ? 0 : 1; k <= kSpeedSamples; ++k) {
      const double t = k == kSpeedSamples ? b : a + (b - a) * k / kSpeedSamples;
      if (!(vmesh_get_curve_weight(c, t) > 0.0)) bad_curve_parameterization(c, t);
      std::array<double, 3> d{};
      const double s = speed_at(c, t, d.data());
      if (!std::isfinite(s)) bad_curve_parameterization(c, t);
      T.push_back(t), S.push_back(s), D.push_back(d);
      max_speed = std::max(max_speed, s);
    }
  }
  const std::size_t n = T.size();
  for (std::size_t k = 0; k < n; ++k) {
    const bool end = k == 0 || k + 1 == n;
    if (S[k] <= still && (!end || ends_count)) bad_curve_parameterization(c, T[k]);
  }
  // A turn back between two samples, or a speed far below the rest there: look for the
  // point where the curve stands still.
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double turn = D[k][0] * D[k + 1][0] + D[k][1] * D[k + 1][1] + D[k][2] * D[k + 1][2];
    if (turn >= 0.0 && std::min(S[k], S[k + 1]) >= 0.01 * max_speed) continue;
    const double t = slowest_between(c, T[k], T[k + 1]);
    double d[3];
    // A search that runs into an end finds the end, which the samples judged.
    const bool at_end = t - T.front() < kEndReach || T.back() - t < kEndReach;
    if (!at_end && speed_at(c, t, d) <= still) bad_curve_parameterization(c, t);
  }
}
