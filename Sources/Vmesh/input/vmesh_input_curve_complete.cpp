// A CURVE statement made consistent once its clauses are read: the requests that exclude
// one another, the end vertices on a parent curve, the degree, the knot vector, the mesh
// size, the control polygon (read or extracted) and the links to other curves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_private.h"

namespace {

// Bound for differences of curve and surface parameters, which run over 0 to 1 on the parents;
// statement_checks also applies it to the two limits of a requested parameterization.
constexpr double kParamTol = 1e-9;
// Relative, not absolute: weights are compared as a ratio to the parent's weight. With 0.7 against
// 0.700003 the ratio is off by about 4.3e-6, which passes.
constexpr double kWeightTol = 1e-5;

// Prints and counts a warning in one step. The values travel as long, so a format passed here
// needs %ld, and formats with one value leave b unused. Warnings with three values go to
// VMESH_WARNING directly and raise the count themselves.
void warn(int number, const char* format, long a, long b = 0) {
  VMESH_WARNING(number, format, a, b);
  ++vmesh_run.warning_count;
}

// Climbs the parent links to the topmost vertex; a vertex without a parent is its own root, and
// null gives null.
vmesh_vertex_rec* root_vertex(vmesh_vertex_rec* v) {
  while (v != nullptr && v->parent != nullptr) v = v->parent;
  return v;
}

// Two null arguments would compare equal, so callers pass real vertices.
bool common_root(vmesh_vertex_rec* a, vmesh_vertex_rec* b) { return root_vertex(a) == root_vertex(b); }

// Rejects statements that no later step could make sense of. It runs first because settle_requests
// clears flags that are tested here as they were read.
void statement_checks(vmesh_curve_rec* c, vmesh_curve_statement& s) {
  if (s.seen[CK_VERTEX] == 0) VMESH_INPUT_FAIL(3257, nullptr);
  if (c->mirror_weak != 0 && c->mirror_simple != 0) VMESH_INPUT_FAIL(3965, nullptr);
  if (s.keep_param && c->fixed == 0) VMESH_INPUT_FAIL(4158, "%d", c->id);
  if (s.reparam && std::fabs(s.t_end - s.t_start) < kParamTol) VMESH_INPUT_FAIL(4090, "%d", c->id);
  // The check above has already rejected keep_param on a free curve, so this concerns fixed
  // curves. The explicit parameterization wins, and clearing keep_param stops vmesh_complete_curve
  // from overwriting t_start and t_end with the parent's values.
  if (s.keep_param && s.reparam) {
    warn(8373, "%ld", c->id);
    vmesh_output_warning(stderr, "Warning: Request to keep parent parameterization on fixed curve %ld ignored\n",
                         static_cast<long>(c->id));
    s.keep_param = false;
  }
  // A free curve takes the sizes of its inner points from its POLYGON lines, so a POLYSIZE list
  // has a place only on a fixed curve, whose polygon is extracted.
  if (s.seen[CK_POLYSIZE] != 0 && c->fixed == 0) VMESH_INPUT_FAIL(3248, "%d", c->id);
}

// Resolves conflicts by dropping the weaker request, mostly with a warning, so later steps can
// rely on the flags agreeing. The order matters: what an earlier block clears can no longer raise
// a conflict in a later one.
void settle_requests(vmesh_curve_rec* c, vmesh_curve_statement& s) {
  // A virtual curve loses its mesh and output requests silently. As slave and master go too, it
  // cannot trip the slave/master failure below.
  if (c->is_virtual != 0) {
    c->hidden = c->property = c->output_nodes = c->output_elems = c->count = 0;
    c->slave = c->master = c->noslave = c->nomaster = 0;
    s.duplicated = s.mirror = nullptr;
  }
  if (c->hidden != 0) {
    if (c->property != 0) warn(8116, "%ld", c->id), c->property = 0;
    if (c->count != 0) warn(8118, "%ld", c->id), c->count = 0;
    s.mirror = nullptr;
  }
  if (c->slave != 0 && c->master != 0) VMESH_INPUT_FAIL(3258, nullptr);
  // Asking for node output overrides hiding.
  if (c->output_nodes != 0 && c->hidden != 0) warn(8119, "%ld", c->id), c->hidden = 0;
  if (s.mirror != nullptr) {
    // A virtual mirror partner cancels the mirror request but not the curve. With a physical
    // partner the mirror stays and the curve's own count gives way to it.
    if (s.mirror->is_virtual != 0) {
      warn(8126, "%ld %ld", c->id, s.mirror->id);
      s.mirror = nullptr;
    } else {
      if (c->count != 0) warn(8122, "%ld", c->id), c->count = 0;
      // A fixed curve may be mirrored provided it is its own physical parent, that is, not lying
      // on another physical curve.
      if (c->fixed != 0 && vmesh_get_physical_parent_curve(c) != c) VMESH_INPUT_FAIL(3536, "%d", c->id);
    }
  }
}

// Checks the ends against each other and against the parents before any geometry is looked up.
void end_vertex_checks(vmesh_curve_rec* c, const vmesh_curve_statement& s) {
  // Ends that descend from one vertex would close the curve onto a single point. On a surface that
  // is refused; on a parent curve it is accepted if that curve is itself collapsed. A fixed curve
  // without a parent surface must have a parent curve, which is dereferenced here without a test.
  if (c->fixed != 0 && common_root(c->vertex1, c->vertex2)) {
    if (c->parent_surface != nullptr) VMESH_INPUT_FAIL(4184, "%d %d", c->id, c->parent_surface->surface->id);
    const vmesh_curve_rec* P = c->parent_curve->curve;
    if (P->collapsed == 0) VMESH_INPUT_FAIL(4183, "%d %d", c->id, P->id);
  }
  // These two tests are what let mesh_size follow parent_curve and parent_surface without checking
  // for null.
  if (s.size_cur != 0 && c->parent_curve == nullptr) VMESH_INPUT_FAIL(3343, "%d", c->id);
  if (s.size_sur != 0 && c->parent_surface == nullptr) VMESH_INPUT_FAIL(3344, "%d", c->id);
  if (c->is_virtual == 0)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v->is_virtual != 0) VMESH_INPUT_FAIL(3368, "%d %d", v->id, c->id);
}

// Works out the size in two stages: the SIZE clause gives multiplier times base, then the curve's
// factor scales the result. A multiplier of 0.5 on a default size of 0.2 gives 0.1, and a factor
// of 2 brings it back to 0.2.
void mesh_size(vmesh_curve_rec* c, const vmesh_curve_statement& s) {
  // A global size factor of zero switches sizes off. Clearing factor as well also disables the
  // later test that the end vertices carry a size.
  if (vmesh_settings.o.size_factor == 0.0) {
    c->size = c->factor = 0.0f;
    return;
  }
  if (s.size_given) {
    // Without a named source the multiplier applies to the size already in the curve. If several
    // flags were set, the last test that matches would decide.
    double base = c->size;
    if (s.size_cur != 0) base = c->parent_curve->curve->size;
    if (s.size_sur != 0) base = c->parent_surface->surface->size;
    if (s.size_def != 0) base = vmesh_settings.eff_default_size;
    if (s.size_uni != 0) base = vmesh_settings.eff_uniform_size;
    c->size = static_cast<float>(s.size_multiplier * base);
    if (c->size == 0.0f && (s.size_def != 0 || s.size_uni != 0) && c->factor != 0.0f) warn(8205, "%ld", c->id);
  }
  // A default or uniform size of zero requested for the polygon is worth a warning only while the
  // curve's factor still asks for sizes.
  const bool zero_poly = (s.poly_def && vmesh_settings.eff_default_size == 0.0) ||
                         (s.poly_uni && vmesh_settings.eff_uniform_size == 0.0);
  if (zero_poly && c->factor != 0.0f) warn(8210, "%ld", c->id);
  c->size = c->factor * c->size;
}

// Where an end vertex sits on the parent curve; the weight it must share with it.
double locate_on_parent(vmesh_curve_rec* c, vmesh_curve_rec* P, vmesh_vertex_rec* v) {
  // The physical search is used for a physical curve and the general one for a virtual curve. Zero
  // means the vertex was not found on P; a negative t means no usable parameter was found for it.
  double t = 0.0;
  const int found = c->is_virtual == 0 ? vmesh_search_curve_vertex_t_physical(P, v, &t, 1)
                                       : vmesh_search_curve_vertex_t(P, v, &t);
  if (found == 0) VMESH_INPUT_FAIL(3520, "%d %d %d", v->id, c->id, P->id);
  if (t < 0.0) VMESH_INPUT_FAIL(4181, "%d %d %d", v->id, c->id, P->id);
  // The vertex is the parent's own end, so there is no second weight to compare.
  if (v == P->vertex1 || v == P->vertex2) return t;
  const double w = v->ctrl_point->weight;
  // A vertex that shares its root with an end of P is compared with that end's weight, others with
  // the weight P has at t. On a collapsed parent the first comparison is skipped, since both ends
  // may match there.
  vmesh_vertex_rec* end = common_root(v, P->vertex1) ? P->vertex1 : common_root(v, P->vertex2) ? P->vertex2 : nullptr;
  if (P->collapsed == 0 && end != nullptr) {
    if (std::fabs(1.0 - w / end->ctrl_point->weight) > kWeightTol)
      VMESH_INPUT_FAIL(3497, "%d %d %d %d", v->id, c->id, end->id, P->id);
  } else if (std::fabs(1.0 - w / vmesh_get_curve_weight(P, t)) > kWeightTol) {
    VMESH_INPUT_FAIL(3498, "%d %d %d", v->id, c->id, P->id);
  }
  return t;
}

// What a fixed curve takes from its parent. t1 belongs to vertex1 and t2 to vertex2, so t1 may
// exceed t2; vmesh_complete_curve uses that to detect a reversed curve. The range stays 0 to 1
// unless the parent's parameterization is kept.
struct FixedEnds {
  int inherited_degree = 1;
  int inherited_sampling = 0;
  double range[2] = {0.0, 1.0};
  double t1 = 0.0, t2 = 1.0;
};

FixedEnds fix_to_parent_curve(vmesh_curve_rec* c, const vmesh_curve_statement& s) {
  vmesh_curve_rec* P = c->parent_curve->curve;
  FixedEnds f;
  f.inherited_degree = P->degree;
  f.inherited_sampling = P->span_samples;
  if (s.keep_param) f.range[0] = P->t_start, f.range[1] = P->t_end;
  // A curve on a collapsed parent is collapsed too. It needs no length, but its ends should share
  // a physical vertex, hence the warning if they do not.
  if (P->collapsed != 0) {
    c->collapsed = 1;
    if (c->is_virtual == 0 && vmesh_get_common_physical_vertex(c->vertex1, c->vertex2) == nullptr)
      VMESH_WARNING(8448, "%d %d %d", c->vertex1->id, c->vertex2->id, P->id), ++vmesh_run.warning_count;
  }
  // Between two physical curves the property and the master or slave role cannot be set on the
  // child. The property test looks at the clause itself because settle_requests may already have
  // cleared c->property. The two negative requests are merely dropped with a warning.
  if (c->is_virtual == 0 && P->is_virtual == 0) {
    if (s.seen[CK_PROPERTY] != 0) VMESH_INPUT_FAIL(3245, "%d %d", c->id, P->id);
    if (c->slave != 0) VMESH_INPUT_FAIL(3247, "%d %d", c->id, P->id);
    if (c->master != 0) VMESH_INPUT_FAIL(3246, "%d %d", c->id, P->id);
    if (c->noslave != 0) warn(8458, "%ld %ld", c->id, P->id), c->noslave = 0;
    if (c->nomaster != 0) warn(8459, "%ld %ld", c->id, P->id), c->nomaster = 0;
  }
  f.t1 = locate_on_parent(c, P, c->vertex1);
  f.t2 = locate_on_parent(c, P, c->vertex2);
  // The parent record holds the interval in increasing order, while f keeps the order of the
  // vertices.
  c->parent_curve->t0 = std::min(f.t1, f.t2);
  c->parent_curve->t1 = std::max(f.t1, f.t2);
  return f;
}

// A physical curve on a physical surface that is not a hole may neither pass through a
// vertex fixed to the surface nor cross another curve fixed to it.
void check_surface_incidences(vmesh_curve_rec* c, vmesh_surface_rec* S) {
  // Exactly one of v and other is non-null; its id comes first in the message. The entities are
  // marked as erroneous only while the run is not already terminating.
  auto fail = [&](int number, vmesh_vertex_rec* v, vmesh_curve_rec* other) {
    if (vmesh_run.terminating == 0) {
      if (v != nullptr) vmesh_add_error_vertex(v);
      if (other != nullptr) vmesh_add_error_curve(other);
      vmesh_add_error_curve(c);
      vmesh_add_error_surface(S);
    }
    VMESH_INPUT_FAIL(number, "%d %d %d", v != nullptr ? v->id : other->id, c->id, S->id);
  };
  for (vmesh_list_rec* n = S->fixed_vertices; n != nullptr; n = n->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(n->item);
    if (v->is_virtual == 0 && vmesh_check_vertex_curve_incidence(v, c) == 1) fail(3522, v, nullptr);
  }
  for (vmesh_list_rec* n = S->fixed_curves; n != nullptr; n = n->next) {
    auto* other = static_cast<vmesh_curve_rec*>(n->item);
    // The curve is linked to fixed_curves at the very end of vmesh_complete_curve; skipping c
    // itself keeps it from being reported as coinciding with itself.
    if (other != c && other->is_virtual == 0 && vmesh_check_curve_curve_coincidence(other, c) == 1)
      fail(3523, nullptr, other);
  }
}

// A curve on a surface follows one of its parameter lines: u or v is the same at both
// ends (within 1e-9, or snapped to the mean when the ends are close to one).
FixedEnds fix_to_parent_surface(vmesh_curve_rec* c, const vmesh_curve_statement& s, bool& along_v,
                                double& fixed_param) {
  vmesh_surface_rec* S = c->parent_surface->surface;
  vmesh_vertex_rec* ends[2] = {c->vertex1, c->vertex2};
  double uv[2][2];
  for (int k = 0; k < 2; ++k) {
    const int found = c->is_virtual == 0 ? vmesh_get_surface_vertex_uv_physical(S, ends[k], uv[k], 1)
                                         : vmesh_get_surface_vertex_uv(S, ends[k], uv[k]);
    if (found == 0) VMESH_INPUT_FAIL(3521, "%d %d %d", ends[k]->id, c->id, S->id);
  }
  // A negative parameter counts as undetermined and is taken from the other end. Ends (-1, 0) and
  // (0.3, 1) become (0.3, 0) and (0.3, 1). If both ends lack the same parameter there is nothing
  // to copy and the statement fails.
  for (int d = 0; d < 2; ++d) {
    if (uv[0][d] < 0.0) uv[0][d] = uv[1][d];
    if (uv[1][d] < 0.0) uv[1][d] = uv[0][d];
    if (uv[0][d] < 0.0) VMESH_INPUT_FAIL(3524, "%d %d", c->id, S->id);
  }
  // Comes after the missing parameters are filled in, because the surface weight is evaluated at
  // them.
  for (int k = 0; k < 2; ++k)
    if (std::fabs(1.0 - ends[k]->ctrl_point->weight / vmesh_get_surface_weight(S, uv[k][0], uv[k][1])) > kWeightTol)
      VMESH_INPUT_FAIL(3499, "%d %d %d", ends[k]->id, c->id, S->id);
  double du = uv[0][0] - uv[1][0], dv = uv[0][1] - uv[1][1];
  // Neither parameter agrees within the tolerance, so the one with the smaller difference is
  // snapped. Ends (0.4, 0) and (0.4002, 1) both get u = 0.4001. Two differences above 1e-3, or two
  // equal ones, leave no clear choice and fail.
  if (std::fabs(du) > kParamTol && std::fabs(dv) > kParamTol) {
    if ((std::fabs(du) > 1e-3 && std::fabs(dv) > 1e-3) || std::fabs(du) == std::fabs(dv))
      VMESH_INPUT_FAIL(3525, "%d %d", c->id, S->id);
    const int d = std::fabs(du) < std::fabs(dv) ? 0 : 1;
    const double mean = 0.5 * (uv[0][d] + uv[1][d]);
    for (int k = 0; k < 2; ++k) {
      uv[k][d] = mean;
      double P[3];
      // Snapping moves the end on the surface, so the point at the mean must still coincide with
      // the vertex within eps.
      vmesh_get_surface_point(S, uv[k][0], uv[k][1], P);
      vmesh_ctrl_point_rec at;
      at.x = P[0], at.y = P[1], at.z = P[2];
      if (vmesh_check_point_coincidence(&at, ends[k]->ctrl_point, vmesh_settings.o.eps) == 0)
        VMESH_INPUT_FAIL(3525, "%d %d", c->id, S->id);
    }
    // The snapped difference is now zero, which the choice of direction below depends on.
    du = uv[0][0] - uv[1][0], dv = uv[0][1] - uv[1][1];
  }
  // If both differences are within the tolerance this picks v; fixed_geometry then refuses the
  // curve for having no length.
  along_v = std::fabs(du) <= kParamTol;
  const int fixed = along_v ? 0 : 1, running = 1 - fixed;
  const bool physical = c->is_virtual == 0 && S->is_virtual == 0;
  // A physical curve has to run through the interior of a physical surface: a fixed parameter at 0
  // or 1 would put it on the surface's edge.
  if (physical)
    for (int k = 0; k < 2; ++k)
      if (uv[k][fixed] <= kParamTol || uv[k][fixed] >= 1.0 - kParamTol) VMESH_INPUT_FAIL(3476, "%d %d", c->id, S->id);
  fixed_param = 0.5 * (uv[0][fixed] + uv[1][fixed]);
  FixedEnds f;
  f.inherited_degree = along_v ? S->degree_v : S->degree_u;
  f.inherited_sampling = along_v ? S->sampling_v : S->sampling_u;
  if (s.keep_param) {
    f.range[0] = along_v ? S->v_start : S->u_start;
    f.range[1] = along_v ? S->v_end : S->u_end;
  }
  f.t1 = uv[0][running], f.t2 = uv[1][running];
  vmesh_parent_surface_rec& r = *c->parent_surface;
  // A is the end with the smaller running parameter, so the stored corners go from A to B in
  // increasing order whichever way the vertices were given.
  const int first = f.t1 <= f.t2 ? 0 : 1;
  r.uA = along_v ? fixed_param : uv[first][0], r.vA = along_v ? uv[first][1] : fixed_param;
  r.uB = along_v ? fixed_param : uv[1 - first][0], r.vB = along_v ? uv[1 - first][1] : fixed_param;
  // The curve's place on the surface is stored by now, but its own knots and polygon are built
  // later in vmesh_complete_curve.
  if (physical && S->hole == 0) check_surface_incidences(c, S);
  return f;
}

// The curve's own knot structure: multiplicities, distinct knots and the full vector.
void knot_structure(vmesh_curve_rec* c, const vmesh_curve_statement& s) {
  // The degree must be final here, as it sets the end multiplicities and the number of control
  // points.
  const int p = c->degree;
  std::vector<int16_t> M;
  std::vector<double> D;
  double first = 0.0, last = 1.0;
  if (!s.knot_vector.empty()) {
    const int n = static_cast<int>(s.knot_vector.size());
    // Both ends need p + 1 equal knots, so degree 2 takes at least 6 values.
    if (n < 2 * p + 2) VMESH_INPUT_FAIL(4096, "%d %d %d", c->id, p, 2 * p + 2);
    // Worked on as a copy, because the rescaling to 0 to 1 changes the values in place.
    std::vector<double> U = s.knot_vector;
    const int spans = vmesh_count_knot_spans(n, U.data());
    if (spans == 0) VMESH_INPUT_FAIL(4078, "%d", c->id);
    // Sized for n entries because the number of distinct knots cannot exceed n; cut to spans + 1
    // afterwards.
    M.assign(static_cast<std::size_t>(n), 0);
    vmesh_get_knot_multiplicity(n, U.data(), M.data());
    if (vmesh_check_knot_multiplicity(p, spans, M.data()) == 0) VMESH_INPUT_FAIL(4078, "%d", c->id);
    if (vmesh_rescale_knot_subvector(p, n, U.data(), 0.0, 1.0, &first, &last) == 0)
      VMESH_INPUT_FAIL(4084, "%d", c->id);
    M.resize(static_cast<std::size_t>(spans + 1));
    D.assign(static_cast<std::size_t>(spans + 1), 0.0);
    vmesh_get_distinct_knots(spans, M.data(), U.data(), D.data());
    c->spans = static_cast<int16_t>(spans);
  } else {
    const int spans = s.spans;
    if (!s.multiplicities.empty()) {
      M = s.multiplicities;
      // A zero at either end stands for the full multiplicity p + 1.
      if (M.front() == 0) M.front() = static_cast<int16_t>(p + 1);
      if (M.back() == 0) M.back() = static_cast<int16_t>(p + 1);
      if (vmesh_check_knot_multiplicity(p, spans, M.data()) == 0) VMESH_INPUT_FAIL(4081, "%d", c->id);
    } else {
      // By default inner knots are simple and the ends clamped: degree 2 with 3 spans gives 3, 1,
      // 1, 3.
      M.assign(static_cast<std::size_t>(spans + 1), 1);
      M.front() = M.back() = static_cast<int16_t>(p + 1);
    }
    if (!s.knots.empty()) {
      D = s.knots;
      if (vmesh_rescale_knot_vector(spans, D.data(), 0.0, 1.0, &first, &last) == 0)
        VMESH_INPUT_FAIL(4084, "%d", c->id);
    } else {
      D.resize(static_cast<std::size_t>(spans + 1));
      // Uniform knots: 3 spans give 0, 1/3, 2/3, 1.
      for (int i = 0; i <= spans; ++i) D[i] = static_cast<double>(i) / spans;
    }
    c->spans = static_cast<int16_t>(spans);
  }
  // The multiplicities 3, 1, 1, 3 add up to 8 knots, and with degree 2 that leaves 8 - 2 - 1 = 5
  // control points.
  const int m = vmesh_sum_knot_multiplicity(c->spans, M.data());
  // The curve owns both arrays, so earlier ones are released before they are replaced.
  delete[] c->knots;
  delete[] c->multiplicity;
  c->knots = new double[static_cast<std::size_t>(m)];
  c->multiplicity = new int16_t[static_cast<std::size_t>(c->spans + 1)];
  std::copy(M.begin(), M.end(), c->multiplicity);
  vmesh_expand_knot_vector(c->spans, M.data(), D.data(), c->knots);
  c->knot_count = static_cast<int16_t>(m);
  c->ctrl_count = static_cast<int16_t>(m - p - 1);
  // The knots themselves stay on 0 to 1; the parameter range is kept apart in t_start and t_end,
  // and an explicit or inherited parameterization overrides it.
  c->t_start = first, c->t_end = last;
  if (s.reparam) c->t_start = s.t_start, c->t_end = s.t_end;
  if (vmesh_check_knot_spacing(c->spans, c->knots, c->multiplicity, 0) == 0) VMESH_INPUT_FAIL(4087, "%d", c->id);
}

// Needs the finished polygon, so it runs after the POLYGON lines are read.
void free_geometry_checks(vmesh_curve_rec* c) {
  vmesh_check_curve_collapse(c);
  bool negative = false;
  for (int i = 0; i < c->ctrl_count; ++i) negative = negative || c->polygon[0][i]->weight < 0.0;
  // Degree 2 gives 3 samples per span, or 4 when a control point has a negative weight.
  c->span_samples = static_cast<int16_t>(c->degree + 1 + (negative ? 1 : 0));
  // A collapsed curve may have coinciding ends, so the tests below do not apply to it.
  if (c->collapsed != 0) return;
  if (c->vertex1 == c->vertex2) VMESH_INPUT_FAIL(3475, "%d", c->id);
  if (common_root(c->vertex1, c->vertex2) ||
      (c->is_virtual == 0 && vmesh_get_common_physical_vertex(c->vertex1, c->vertex2) != nullptr))
    VMESH_INPUT_FAIL(4177, "%d", c->id);
}

// Cuts the curve out of its parent between lower and upper. Expects the vertices already swapped,
// so that vertex1 lies at lower and vertex2 at upper.
void fixed_geometry(vmesh_curve_rec* c, const vmesh_curve_statement& s, const FixedEnds& f, double lower,
                    double upper, bool along_v, double fixed_param) {
  c->span_samples = static_cast<int16_t>(f.inherited_sampling);
  if (upper < lower + kParamTol) VMESH_INPUT_FAIL(3985, "%d", c->id);
  if (lower > 1.0 - kParamTol) VMESH_ERROR(VMESH_MANIP_ERROR, 4145, "vmesh_input_curve", "%d", c->id);
  if (upper < kParamTol) VMESH_ERROR(VMESH_MANIP_ERROR, 4146, "vmesh_input_curve", "%d", c->id);
  vmesh_vertex_rec* ends[2] = {c->vertex1, c->vertex2};
  // Copies by value, since the blending below needs the coordinates and sizes from before the
  // extraction.
  vmesh_ctrl_point_rec saved[2] = {*ends[0]->ctrl_point, *ends[1]->ctrl_point};
  // Mode 1 is passed when a POLYSIZE clause comes with a degree other than the inherited one.
  const int mode = s.seen[CK_POLYSIZE] != 0 && c->degree != f.inherited_degree ? 1 : 0;
  if (c->parent_curve != nullptr)
    vmesh_extract_curve_subcurve(c->parent_curve->curve, c, lower, upper, mode);
  else if (along_v)
    vmesh_extract_surface_v_subcurve(c->parent_surface->surface, c, fixed_param, lower, upper, mode);
  else
    vmesh_extract_surface_u_subcurve(c->parent_surface->surface, c, fixed_param, lower, upper, mode);
  // Each end settles halfway between its earlier position and the one found after extraction, and
  // gets its earlier mesh size back.
  for (int k = 0; k < 2; ++k) {
    vmesh_ctrl_point_rec* q = ends[k]->ctrl_point;
    q->x = 0.5 * (q->x + saved[k].x), q->y = 0.5 * (q->y + saved[k].y), q->z = 0.5 * (q->z + saved[k].z);
    q->size = saved[k].size;
  }
  if (s.seen[CK_POLYSIZE] == 0) return;
  if (c->spans != 1) VMESH_INPUT_FAIL(4067, nullptr);
  const int inner = c->ctrl_count - 2;
  if (static_cast<int>(s.poly_sizes.size()) != inner) VMESH_INPUT_FAIL(4141, "%d", c->id);
  for (int i = 0; i < inner; ++i) {
    // The sizes were listed in the order of the statement. With 3 inner points they go to 1, 2, 3,
    // or to 3, 2, 1 on a reversed curve.
    const int at = c->reversed != 0 ? inner - i : i + 1;
    c->polygon[0][at]->size = static_cast<float>(s.poly_sizes[i]);
  }
}

void link_duplicates(vmesh_curve_rec* c, vmesh_curve_rec* d) {
  if (d->is_virtual != 0) {
    warn(8125, "%ld %ld", c->id, d->id);
    return;
  }
  // Joins c to the whole group of d, in both directions. d itself is linked after the loop, so the
  // list being walked does not gain c on the way.
  for (vmesh_list_rec* n = d->duplicates; n != nullptr; n = n->next) {
    auto* other = static_cast<vmesh_curve_rec*>(n->item);
    vmesh_input_link(&c->duplicates, other);
    vmesh_input_link(&other->duplicates, c);
  }
  vmesh_input_link(&c->duplicates, d);
  vmesh_input_link(&d->duplicates, c);
}

void link_coinciding(vmesh_curve_rec* c, vmesh_list_rec* named) {
  for (; named != nullptr; named = named->next) {
    auto* C = static_cast<vmesh_curve_rec*>(named->item);
    // Coincidence can be declared between physical curves that are their own physical parents; a
    // curve lying on another one has to be named through that parent.
    if (c->is_virtual != 0 || C->is_virtual != 0) VMESH_INPUT_FAIL(3539, nullptr);
    for (vmesh_curve_rec* x : {c, C})
      if (vmesh_get_physical_parent_curve(x) != x) VMESH_INPUT_FAIL(3550, "%d", x->id);
    for (vmesh_list_rec* n = C->coinciding; n != nullptr; n = n->next) {
      auto* other = static_cast<vmesh_curve_rec*>(n->item);
      vmesh_input_link(&c->coinciding, other);
      vmesh_input_link(&other->coinciding, c);
    }
    vmesh_input_link(&c->coinciding, C);
    vmesh_input_link(&C->coinciding, c);
  }
}

}  // namespace

// The steps build on one another: requests, ends and sizes first, then the place on the parent,
// which settles the degree, then the knots, which settle the number of control points, and then
// the polygon. Links into other curves, the surface and the vertices come last.
void vmesh_complete_curve(vmesh_curve_rec* c, vmesh_curve_statement& s) {
  vmesh_line_scope line(s.start_line);
  statement_checks(c, s);
  settle_requests(c, s);
  end_vertex_checks(c, s);
  mesh_size(c, s);
  if (c->fixed == 0 && c->degree == 0) c->degree = 1;
  FixedEnds f;
  bool along_v = false;
  double fixed_param = 0.0;
  if (c->fixed != 0) {
    const bool on_surface = c->parent_surface != nullptr;
    f = on_surface ? fix_to_parent_surface(c, s, along_v, fixed_param) : fix_to_parent_curve(c, s);
    if (s.degree_given == 0 || c->degree == 0) c->degree = static_cast<int16_t>(f.inherited_degree);
    // The inherited degree is a lower bound. On a parent of degree 3 a requested 2 is raised to 3
    // with a warning, while 5 is kept.
    if (c->degree < f.inherited_degree) {
      const int parent = on_surface ? c->parent_surface->surface->id : c->parent_curve->curve->id;
      VMESH_WARNING(on_surface ? 8379 : 8378, "%d %d %d", c->id, parent, f.inherited_degree);
      ++vmesh_run.warning_count;
      c->degree = static_cast<int16_t>(f.inherited_degree);
    }
    // Turns the kept range into an explicit parameterization, which knot_structure then applies.
    if (s.keep_param) {
      s.reparam = true;
      s.t_start = vmesh_interpolate_value(f.t1, f.range[0], f.range[1]);
      s.t_end = vmesh_interpolate_value(f.t2, f.range[0], f.range[1]);
    }
    // Makes the curve run in the parent's increasing direction. f is left unswapped, so the limits
    // are taken with min and max below, and reversed tells fixed_geometry how to read the POLYSIZE
    // list.
    if (f.t2 < f.t1) {
      std::swap(c->vertex1, c->vertex2);
      c->reversed = 1;
    }
    if (!on_surface && c->is_virtual == 0 && c->parent_curve->curve->is_virtual == 0)
      vmesh_update_curve_vertex_fix_up(c);
  }
  knot_structure(c, s);
  // With a nonzero factor the mesh size is taken from the vertices as well, so neither end may be
  // without one.
  if (c->factor != 0.0f)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v->ctrl_point->size == 0.0f) VMESH_INPUT_FAIL(3351, "%d %d", v->id, c->id);
  if (s.mirror != nullptr) {
    vmesh_input_depend(VMESH_CURVE, c, VMESH_CURVE, s.mirror);
    c->mirror_curve = s.mirror;
    c->mirror = 1;
  }
  {
    // The polygon lines are read at their own line.
    vmesh_line_scope real(line.saved);
    if (c->fixed == 0) {
      vmesh_create_curve_ctrl_polygon(c);
      vmesh_input_curve_ctrl_polygon(c);
    }
    // Remembers the line reached after the polygon, so the outer scope does not go on holding the
    // line from before it.
    line.saved = vmesh_get_input_line();
  }
  if (c->fixed == 0)
    free_geometry_checks(c);
  else
    fixed_geometry(c, s, f, std::min(f.t1, f.t2), std::max(f.t1, f.t2), along_v, fixed_param);
  vmesh_get_curve_box(c, c->box);
  if (s.duplicated != nullptr) link_duplicates(c, s.duplicated);
  link_coinciding(c, s.coinciding);
  c->input_count = c->count;
  // Last, when nothing can fail any more: the surface lists the curve fixed to it, the
  // ends know the physical curve they bound.
  if (c->parent_surface != nullptr) {
    vmesh_surface_rec* host = c->parent_surface->surface;
    vmesh_input_link(&host->fixed_curves, c);
    if (c->is_virtual == 0 && host->is_virtual == 0 && host->hole == 0) c->size_driven = 1;
  }
  if (c->is_virtual == 0)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2}) {
      v->bounds_curve = 1;
      // The physical parent, if there is one, is flagged too and keeps the list of curves; the
      // vertex itself gets just the flag.
      if (vmesh_vertex_rec* top = vmesh_get_physical_parent_vertex(v)) {
        top->bounds_curve = 1;
        vmesh_input_link(&top->bounded_curves, c);
      }
    }
}
