// A SURFACE fixed to a parent surface: a copy of the parent when its curves are the
// parent's own, else the part of the parent over the parameter box its curves span, with
// the vertices, curves and surfaces fixed to the parent inside that box moved onto it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_input_surface.h"

namespace {

// Smallest distance, in the parent's 0 to 1 parameters, that a corner of a physical sub-surface
// must keep from the parent's border.
constexpr double kBorderTol = 1e-9;

// Serves the messages that carry two integers; the vertex message 8017 also carries parameters, so
// it raises the counter itself.
void warn(int number, const char* format, int a, int b) {
  VMESH_WARNING(number, format, a, b);
  ++vmesh_run.warning_count;
}

// The knots of the parent in one direction with every multiplicity raised by the degree
// difference.
void copy_direction(const vmesh_surface_rec* P, vmesh_surface_rec* r, int d, int degree) {
  // With degree 2, multiplicities 3, 1, 3 and a requested degree of 3, raise is 1: the
  // multiplicities become 4, 2, 4, the vector has 10 knots and the control count is 10 - 3 - 1 =
  // 6. A requested degree below the parent's gives raise 0, so the parent's degree is kept.
  const int p = d == 0 ? P->degree_u : P->degree_v;
  const int spans = d == 0 ? P->spans_u : P->spans_v;
  const int16_t* M = d == 0 ? P->multiplicity_u : P->multiplicity_v;
  const double* U = d == 0 ? P->knots_u : P->knots_v;
  const int raise = std::max(0, degree - p);
  auto* multiplicity = new int16_t[static_cast<std::size_t>(spans + 1)];
  std::vector<double> knots;
  int at = 0;
  for (int i = 0; i <= spans; ++i) {
    multiplicity[i] = static_cast<int16_t>(M[i] + raise);
    for (int k = 0; k < multiplicity[i]; ++k) knots.push_back(U[at]);
    // Steps by the parent's own multiplicity, not the raised one, so that at stays on the first
    // copy of the next distinct knot in U.
    at += M[i];
  }
  auto* vector = new double[knots.size()];
  std::copy(knots.begin(), knots.end(), vector);
  const int n = static_cast<int>(knots.size());
  const auto q = static_cast<int16_t>(p + raise);
  if (d == 0) {
    r->degree_u = q, r->spans_u = static_cast<int16_t>(spans), r->multiplicity_u = multiplicity, r->knots_u = vector;
    r->knot_count_u = static_cast<int16_t>(n), r->ctrl_count_u = static_cast<int16_t>(n - q - 1);
  } else {
    r->degree_v = q, r->spans_v = static_cast<int16_t>(spans), r->multiplicity_v = multiplicity, r->knots_v = vector;
    r->knot_count_v = static_cast<int16_t>(n), r->ctrl_count_v = static_cast<int16_t>(n - q - 1);
  }
}

void copy_parent(vmesh_surface_rec* r, vmesh_surface_statement& s) {
  const vmesh_surface_rec* P = s.parent;
  // A copy does not stay fixed to its parent: this takes back the flag that
  // vmesh_complete_fixed_surface has just set, in the record and in the statement alike.
  r->fixed = 0;
  s.fixed = 0;
  copy_direction(P, r, 0, s.degree[0]);
  copy_direction(P, r, 1, s.degree[1]);
  // Sides 0 and 2 run in u, sides 1 and 3 in v. The span counts tested here come from
  // copy_direction, so both directions must be copied first.
  if (r->spans_u != 1) vmesh_refine_curve_ctrl_polygon_surface(r, 0), vmesh_refine_curve_ctrl_polygon_surface(r, 2);
  if (r->spans_v != 1) vmesh_refine_curve_ctrl_polygon_surface(r, 1), vmesh_refine_curve_ctrl_polygon_surface(r, 3);
  vmesh_create_surface_ctrl_polygon(r);
  vmesh_copy_surface_ctrl_polygon(r, P);
  if (s.reparam[0]) r->u_start = s.range[0][0], r->u_end = s.range[0][1];
  if (s.reparam[1]) r->v_start = s.range[1][0], r->v_end = s.range[1][1];
}

// The (u, v) on the parent of the start (end) of side i in its own running direction.
struct Sides {
  double uv[4][4];  // per curve: start u, v, end u, v
  // Points at the surface record's own flags, one per side; nonzero means that the curve runs
  // against its side.
  const int32_t* reversed;
  const double* start(int i) const { return reversed[i] != 0 ? uv[i] + 2 : uv[i]; }
  const double* end(int i) const { return reversed[i] != 0 ? uv[i] : uv[i] + 2; }
};

// Maps lo to 0 and hi to 1: with a box from 0.2 to 0.6, the value 0.3 becomes (0.3 - 0.2) / 0.4 =
// 0.25. The bounds must differ.
double map_to(double x, double lo, double hi) { return (x - lo) / (hi - lo); }

// Collects first and edits the lists afterwards, so that no node is removed while the loop still
// stands on it. The predicate is called once per item and, in relocate, also rewrites the item's
// parameters when it accepts it.
template <class F>
void move_matching(vmesh_list_rec** from, vmesh_list_rec** to, F matches) {
  std::vector<void*> moving;
  for (vmesh_list_rec* n = *from; n != nullptr; n = n->next)
    if (matches(n->item)) moving.push_back(n->item);
  for (void* item : moving) {
    vmesh_remove_item_list(from, item);
    vmesh_add_item_to_head(to, item);
  }
}

// What is fixed to the parent inside the new surface's box is fixed to the new surface.
void relocate(vmesh_surface_rec* r, vmesh_surface_rec* P) {
  // The box is in the parent's parameters and must be set on r before this runs. Each predicate
  // makes its inclusion test before it rewrites anything, because the item's parameters still
  // refer to P at that point. Rejected and virtual items stay on the parent's lists unchanged.
  const vmesh_surface_box_rec& b = *r->parent;
  auto mu = [&](double u) { return map_to(u, b.u_min, b.u_max); };
  auto mv = [&](double v) { return map_to(v, b.v_min, b.v_max); };
  move_matching(&P->fixed_vertices, &r->fixed_vertices, [&](void* item) {
    auto* v = static_cast<vmesh_vertex_rec*>(item);
    if (v->is_virtual != 0 || vmesh_check_vertex_inside_surface(v, r) == 0) return false;
    v->params[0] = mu(v->params[0]), v->params[1] = mv(v->params[1]);
    v->surface = r;
    VMESH_WARNING(8017, "%d %d %g %g", v->id, r->id, v->params[0], v->params[1]);
    ++vmesh_run.warning_count;
    return true;
  });
  move_matching(&P->fixed_curves, &r->fixed_curves, [&](void* item) {
    auto* c = static_cast<vmesh_curve_rec*>(item);
    if (c->is_virtual != 0 || vmesh_check_curve_inside_surface(c, r) == 0) return false;
    vmesh_parent_surface_rec& f = *c->parent_surface;
    f.surface = r;
    f.uA = mu(f.uA), f.vA = mv(f.vA), f.uB = mu(f.uB), f.vB = mv(f.vB);
    warn(8018, "%d %d", c->id, r->id);
    return true;
  });
  move_matching(&P->fixed_surfaces, &r->fixed_surfaces, [&](void* item) {
    auto* o = static_cast<vmesh_surface_rec*>(item);
    if (o == r || o->is_virtual != 0 || vmesh_check_subsurface_inclusion(o, r) == 0) return false;
    // The nested box changes its frame along with its owner: if r spans u from 0.2 to 0.6, a
    // nested box from 0.3 to 0.5 becomes 0.25 to 0.75.
    vmesh_surface_box_rec& f = *o->parent;
    f.surface = r;
    f.u_min = mu(f.u_min), f.u_max = mu(f.u_max), f.v_min = mv(f.v_min), f.v_max = mv(f.v_max);
    warn(8019, "%d %d", o->id, r->id);
    return true;
  });
}

void poly_sizes(vmesh_surface_rec* r, const vmesh_surface_statement& s) {
  if (s.seen[SK_POLYSIZE] == 0) return;
  // Needs the final control counts and an existing net, hence its place after the copy or the cut.
  // Sizes are accepted only with a single span in both directions.
  if (r->spans_u != 1 || r->spans_v != 1) VMESH_INPUT_FAIL(4068, nullptr);
  const int nu = r->ctrl_count_u, nv = r->ctrl_count_v;
  if (static_cast<int>(s.poly_sizes.size()) != (nu - 2) * (nv - 2)) VMESH_INPUT_FAIL(4142, "%d", s.id);
  std::size_t k = 0;
  // Interior points only, with u running fastest: in a 4 by 4 net the four sizes go to entries 5,
  // 6, 9 and 10.
  for (int j = 1; j + 1 < nv; ++j)
    for (int i = 1; i + 1 < nu; ++i) r->ctrl_net[j * nu + i]->size = static_cast<float>(s.poly_sizes[k++]);
}

void sub_surface(vmesh_surface_rec* r, vmesh_surface_statement& s) {
  vmesh_surface_rec* P = s.parent;
  const bool physical = r->is_virtual == 0 && P->is_virtual == 0;
  const int degree[2] = {std::max<int>(s.degree[0], P->degree_u), std::max<int>(s.degree[1], P->degree_v)};
  r->degree_u = static_cast<int16_t>(degree[0]);
  r->degree_v = static_cast<int16_t>(degree[1]);
  Sides sides{};
  sides.reversed = r->reversed;
  for (int i = 0; i < 4; ++i) {
    vmesh_curve_rec* c = s.curves[i];
    // Between two physical surfaces, a bounding curve must already be fixed to this same parent;
    // if either surface is virtual, this is not asked.
    if (r->is_virtual == 0 && P->is_virtual == 0 && (c->parent_surface == nullptr || c->parent_surface->surface != P))
      VMESH_INPUT_FAIL(4179, "%d %d %d", c->id, s.id, P->id);
    // The choice of lookup depends on r alone, unlike the test above, which needs both surfaces to
    // be physical.
    const int found = r->is_virtual != 0 ? vmesh_get_surface_curve_uv(P, c, sides.uv[i])
                                         : vmesh_get_surface_curve_uv_physical(P, c, sides.uv[i]);
    if (found == 0) VMESH_INPUT_FAIL(3518, "%d %d %d", c->id, s.id, P->id);
  }
  // The start of side 0 and the end of side 2 are opposite corners, the low and the high one, and
  // so fix the whole parameter box.
  const double u0 = sides.start(0)[0], v0 = sides.start(0)[1], u1 = sides.end(2)[0], v1 = sides.end(2)[1];
  // A physical sub-surface may not touch the parent's border: a corner at u = 0 fails with 3519,
  // while a virtual surface may have it there.
  if (physical)
    for (double x : {u0, v0, u1, v1})
      if (x < kBorderTol || x > 1.0 - kBorderTol) VMESH_INPUT_FAIL(3519, "%d %d", s.id, P->id);
  const double* e2 = sides.end(1);
  const double* s4 = sides.start(3);
  // The other two corners confirm the orientation. For a box of 0.2 to 0.6 by 0.1 to 0.5, side 1
  // ends at (0.2, 0.5) and side 3 starts at (0.6, 0.1), which passes.
  if (u0 > u1 || v0 > v1 || e2[0] > s4[0] || e2[1] < s4[1]) VMESH_INPUT_FAIL(3377, "%d", s.id);
  auto* box = new vmesh_surface_box_rec;
  box->surface = P;
  box->u_min = u0, box->v_min = v0, box->u_max = u1, box->v_max = v1;
  r->parent = box;
  // The box must hang on r by now, as relocate reads it. Linking r to the parent's list comes
  // after, so this link does not add r to the list being scanned.
  if (physical) relocate(r, P);
  vmesh_input_link(&P->fixed_surfaces, r);
  for (int d = 0; d < 2; ++d) {
    double& lo = d == 0 ? r->u_start : r->v_start;
    double& hi = d == 0 ? r->u_end : r->v_end;
    const double a = d == 0 ? P->u_start : P->v_start, b = d == 0 ? P->u_end : P->v_end;
    // KEEP-style ranges are interpolated in the parent's: over 0 to 10, a box from 0.2 to 0.6
    // gives 2 to 6. An explicit range is applied next and wins if both are set.
    if (s.keep[d]) lo = a + (d == 0 ? u0 : v0) * (b - a), hi = a + (d == 0 ? u1 : v1) * (b - a);
    if (s.reparam[d]) lo = s.range[d][0], hi = s.range[d][1];
  }
  double before[4][3];
  // Saved by value, because the averaging after the cut goes through the same control points and
  // needs the positions they had before it.
  for (int i = 0; i < 4; ++i) {
    const vmesh_ctrl_point_rec* q = r->vertex[i]->ctrl_point;
    before[i][0] = q->x, before[i][1] = q->y, before[i][2] = q->z;
  }
  // The degrees are the larger of request and parent, so the last two flags are set just where the
  // degree is raised.
  vmesh_extract_surface_subsurface(P, r, u0, u1, v0, v1, degree[0] != P->degree_u, degree[1] != P->degree_v);
  // The corners meet the cut halfway.
  for (int i = 0; i < 4; ++i) {
    vmesh_ctrl_point_rec* q = r->vertex[i]->ctrl_point;
    q->x = 0.5 * (q->x + before[i][0]), q->y = 0.5 * (q->y + before[i][1]), q->z = 0.5 * (q->z + before[i][2]);
  }
}

}  // namespace

bool vmesh_fixed_surface_is_copy(const vmesh_surface_statement& s) {
  // The parent is tested before its curves are read. The curves must be the same objects in the
  // same positions; the same four in another order do not make a copy.
  if (s.fixed == 0 || s.parent == nullptr) return false;
  for (int i = 0; i < 4; ++i)
    if (s.curves[i] != s.parent->curve[i]) return false;
  return true;
}

void vmesh_complete_fixed_surface(vmesh_surface_rec* r, vmesh_surface_statement& s, bool copy) {
  vmesh_surface_rec* P = s.parent;
  r->fixed = 1;
  r->sampling_u = P->sampling_u, r->sampling_v = P->sampling_v;
  if (copy)
    copy_parent(r, s);
  else
    sub_surface(r, s);
  // Runs after either branch, since both settle the control net that the sizes are written to.
  poly_sizes(r, s);
}
