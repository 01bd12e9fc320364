// A curve fixed to a portion [a, b] of a parent curve: the parent's polygon is cut out
// (raised first where the child's degree asks for it) and refined with the knots that
// the child's own input asked for.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "vmesh_curve_private.h"

namespace {

constexpr double kLocateTol = 1e-9;
constexpr const char* kRoutine = "vmesh_extract_curve_subcurve";

struct Plan {
  int degree = 0;  // the degree the child takes
  int raise = 0;   // e: how far the parent's portion is raised
  int shift = 0;   // D: multiplicities at the declared degree less this give the same continuity
  bool raise_child_after = false;
};

Plan plan_degree(const vmesh_curve_rec* parent, const vmesh_curve_rec* child, int mode) {
  const int g = parent->degree, h = child->degree, f = child->spans;
  Plan plan;
  if (mode == 1) {
    plan.degree = h, plan.raise = h - g;
    return plan;
  }
  if (mode != 0 || f == 1 || g == h) {
    plan.degree = g;
    plan.raise_child_after = mode == 0 && h > g;
    return plan;
  }
  int m = h + 1;
  for (int i = 1; i < f; ++i) m = std::min<int>(m, child->multiplicity[i]);
  if (m + g - h > 0) {
    plan.degree = g, plan.shift = h - g;
    plan.raise_child_after = h > g;
  } else {
    plan.degree = h - m + 1, plan.shift = m - 1, plan.raise = h - m + 1 - g;
  }
  return plan;
}

// The child's interior knots as values of the portion's own [0, 1], each as often as the
// portion lacks it.
std::vector<double> queue_child_knots(vmesh_curve_rec* parent, vmesh_curve_rec* child, double a, double b,
                                      const Plan& plan, int error, int parent_id) {
  std::vector<double> queued;
  if (child->spans <= 1) return queued;
  if (child->reversed != 0) {
    vmesh_reverse_knot_vector(child->knot_count, child->knots);
    vmesh_reverse_knot_multiplicity(child->spans, child->multiplicity);
  }
  std::vector<double> D(static_cast<size_t>(child->spans + 1));
  vmesh_get_distinct_knots(child->spans, child->multiplicity, child->knots, D.data());
  double previous = -1.0;
  for (int i = 1; i < child->spans; ++i) {
    double x = a + D[i] * (b - a);
    int k = 0, at = 0;
    const int r = vmesh_locate_knot(parent->degree, parent->spans, parent->knot_count, parent->multiplicity,
                                    parent->knots, &k, &at, &x, kLocateTol);
    if (!(x > previous)) VMESH_ERROR(VMESH_MANIP_ERROR, error, kRoutine, "%d %d", child->id, parent_id);
    previous = x;
    const int existing = r > 0 ? r + plan.raise : 0;
    const int n = child->multiplicity[i] - existing - plan.shift;
    const double value = r > 0 ? (x - a) / (b - a) : D[i];
    for (int c = 0; c < n; ++c) queued.push_back(value);
  }
  return queued;
}

int multiplicity_in(const std::vector<double>& U, double u) {
  return static_cast<int>(std::count(U.begin(), U.end(), u));
}

// The portion [a, b] of the parent (a curve, or a surface's iso-curve standing in for one).
void extract_portion(vmesh_curve_rec* parent, vmesh_curve_rec* child, double a, double b, int mode, int error,
                   int parent_id) {
  const Plan plan = plan_degree(parent, child, mode);
  const int declared = child->degree;
  std::vector<double> queued = queue_child_knots(parent, child, a, b, plan, error, parent_id);
  // The parent's polygon and knots at degree g + e.
  const int p = plan.degree;
  vmesh_expand_curve_ctrl_polygon(parent, p);
  vmesh_ctrl_point_rec** source = parent->polygon[plan.raise];
  const int n = parent->ctrl_count + plan.raise * parent->spans;
  std::vector<double> U(static_cast<size_t>(n + p + 1));
  vmesh_elevate_knot_vector(parent->degree, p, parent->spans, parent->multiplicity, parent->knots, U.data());
  std::vector<int16_t> M(static_cast<size_t>(parent->spans + 1));
  for (int i = 0; i <= parent->spans; ++i) M[i] = static_cast<int16_t>(parent->multiplicity[i] + plan.raise);
  const int m = static_cast<int>(U.size());
  const int k0 = vmesh_find_knot_span(p, m, U.data(), a), k1 = vmesh_find_knot_span(p, m, U.data(), b);
  // The portion, in scratch records.
  std::vector<vmesh_ctrl_point_rec> portion(static_cast<size_t>(n));
  std::vector<vmesh_ctrl_point_rec*> refs;
  for (auto& q : portion) refs.push_back(&q);
  std::vector<double> Up(static_cast<size_t>(n + 2 * (p + 1)));
  std::vector<int16_t> Mp(static_cast<size_t>(parent->spans + 3));
  const int np = vmesh_extract_ctrl_polygon(source, refs.data(), p, 1, 1, parent->spans, n, a, b, k0, k1,
                                            multiplicity_in(U, a), multiplicity_in(U, b), U.data(), Up.data(),
                                            M.data(), Mp.data(), b != 1.0 ? 1 : 0, a != 0.0 ? 1 : 0);
  Up.resize(static_cast<size_t>(np + p + 1));
  vmesh_rescale_knot_subvector(p, np + p + 1, Up.data(), 0.0, 1.0, nullptr, nullptr);
  // A knot shared with the parent takes the portion's own value of it (the mapping onto
  // [0, 1] may round it differently).
  for (double& u : queued)
    for (double x : Up)
      if (std::fabs(x - u) <= 1e-12) u = x;
  // The child's new geometry: the portion refined by the queued knots.
  vmesh_free_curve_geometry(child);
  const int r = static_cast<int>(queued.size());
  child->degree = static_cast<int16_t>(p);
  child->ctrl_count = static_cast<int16_t>(np + r);
  child->knot_count = static_cast<int16_t>(np + p + 1 + r);
  child->knots = new double[static_cast<size_t>(child->knot_count)];
  vmesh_create_curve_ctrl_polygon(child);
  vmesh_ctrl_point_rec** Q = child->polygon[0];
  if (r == 0) {
    for (int i = 0; i < np; ++i) vmesh_copy_ctrl_point(Q[i], refs[i]);
    std::copy(Up.begin(), Up.end(), child->knots);
  } else {
    vmesh_insert_queued_knots(refs.data(), Q, p, np, queued, Up.data(), child->knots);
  }
  child->multiplicity = new int16_t[static_cast<size_t>(child->knot_count)];
  child->spans = static_cast<int16_t>(vmesh_get_knot_multiplicity(child->knot_count, child->knots, child->multiplicity) - 1);
  if (plan.raise_child_after && declared > p) vmesh_expand_curve_ctrl_polygon(child, declared);
}

// A surface's iso-curve as a curve record of its own: the polygon of the parameter line
// at the fixed parameter, with the surface's degree and knots along the direction.
class IsoCurve {
 public:
  IsoCurve(const vmesh_surface_rec* S, bool u_direction, double fixed) {
    const int p = u_direction ? S->degree_u : S->degree_v, m = u_direction ? S->knot_count_u : S->knot_count_v;
    const int n = u_direction ? S->ctrl_count_u : S->ctrl_count_v;
    knots_.assign(u_direction ? S->knots_u : S->knots_v, (u_direction ? S->knots_u : S->knots_v) + m);
    mult_.resize(static_cast<size_t>(m));
    const int distinct = vmesh_get_knot_multiplicity(m, knots_.data(), mult_.data());
    points_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) refs_.push_back(&points_[i]);
    if (u_direction)
      vmesh_get_surface_u_subcurve_polygon(refs_.data(), S, fixed);
    else
      vmesh_get_surface_v_subcurve_polygon(refs_.data(), S, fixed);
    ends_[0].ctrl_point = refs_.front();
    ends_[1].ctrl_point = refs_.back();
    rec_.id = S->id;
    rec_.degree = static_cast<int16_t>(p);
    rec_.knot_count = static_cast<int16_t>(m);
    rec_.ctrl_count = static_cast<int16_t>(n);
    rec_.spans = static_cast<int16_t>(distinct - 1);
    rec_.knots = knots_.data();
    rec_.multiplicity = mult_.data();
    rec_.vertex1 = &ends_[0];
    rec_.vertex2 = &ends_[1];
    rec_.polygon = new vmesh_ctrl_point_rec** [static_cast<size_t>(VMESH_MAX_DEGREE + 1 - p)]();
    rec_.polygon[0] = refs_.data();
  }
  // The raised levels are the record's own; level 0, knots and multiplicities are not.
  ~IsoCurve() {
    rec_.polygon[0] = nullptr;
    rec_.knots = nullptr;
    rec_.multiplicity = nullptr;
    vmesh_free_curve_geometry(&rec_);
  }
  IsoCurve(const IsoCurve&) = delete;
  IsoCurve& operator=(const IsoCurve&) = delete;
  vmesh_curve_rec* curve() { return &rec_; }

 private:
  vmesh_curve_rec rec_;
  vmesh_vertex_rec ends_[2];
  std::vector<double> knots_;
  std::vector<int16_t> mult_;
  std::vector<vmesh_ctrl_point_rec> points_;
  std::vector<vmesh_ctrl_point_rec*> refs_;
};

}  // namespace

void vmesh_extract_curve_subcurve(vmesh_curve_rec* parent, vmesh_curve_rec* child, double a, double b, int mode) {
  extract_portion(parent, child, a, b, mode, 4104, parent->id);
}

void vmesh_extract_surface_u_subcurve(const vmesh_surface_rec* surface, vmesh_curve_rec* child, double v, double a,
                                      double b, int mode) {
  IsoCurve iso(surface, true, v);
  extract_portion(iso.curve(), child, a, b, mode, 4105, surface->id);
}

void vmesh_extract_surface_v_subcurve(const vmesh_surface_rec* surface, vmesh_curve_rec* child, double u, double a,
                                      double b, int mode) {
  IsoCurve iso(surface, false, u);
  extract_portion(iso.curve(), child, a, b, mode, 4105, surface->id);
}
