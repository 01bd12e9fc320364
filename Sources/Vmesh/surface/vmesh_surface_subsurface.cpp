// Sub-surfaces: the part of a parent surface over a parameter box, cut out by knot
// insertion (columns in v first, then rows in u) and raised where the fixed surface
// keeps a higher degree; and the control polygons of the parameter lines.
#include <cmath>
#include <algorithm>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_surface.h"
#include "vmesh_surface_private.h"

namespace {

using vmesh_surface_detail::Grid;

constexpr double kCutSnap = 1e-9;
constexpr double kLineSnap = 1e-6;
constexpr const char* kRoutine = "vmesh_extract_surface_subsurface";

// One direction of a B-spline: degree, knots and multiplicities of its distinct knots.
struct Knots {
  int degree = 0;
  std::vector<double> U;
  std::vector<int16_t> M;
  int spans() const { return static_cast<int>(M.size()) - 1; }
  int count() const { return static_cast<int>(U.size()) - degree - 1; }
};

Knots knots_of(int degree, const double* U, int m) {
  Knots k;
  k.degree = degree;
  k.U.assign(U, U + m);
  k.M.resize(static_cast<std::size_t>(m));
  k.M.resize(static_cast<std::size_t>(vmesh_get_knot_multiplicity(m, k.U.data(), k.M.data())));
  return k;
}

// A cut value snapped onto a knot within the tolerance.
double snapped(const Knots& k, double u) {
  int span = 0, at = 0;
  vmesh_locate_knot(k.degree, k.spans(), static_cast<int>(k.U.size()), k.M.data(), k.U.data(), &span, &at, &u,
                    kCutSnap);
  return u;
}

// The portion [a, b] of the polygons of one direction: count lines of n points each,
// the line l starting at P[l * line_stride] with the point stride sP; the results go
// into a fresh grid of the same layout. The knots of the result are returned.
Knots cut(const Knots& k, vmesh_ctrl_point_rec** P, int sP, int line_stride, int lines, double a, double b,
          Grid& out, bool along_u) {
  const int p = k.degree, n = k.count(), m = static_cast<int>(k.U.size());
  const int k0 = vmesh_find_knot_span(p, m, k.U.data(), a), k1 = vmesh_find_knot_span(p, m, k.U.data(), b);
  const int s0 = static_cast<int>(std::count(k.U.begin(), k.U.end(), a));
  const int s1 = static_cast<int>(std::count(k.U.begin(), k.U.end(), b));
  std::vector<double> U2(static_cast<std::size_t>(m + 2 * (p + 1)));
  std::vector<int16_t> M2(static_cast<std::size_t>(k.spans() + 3));
  Grid scratch(n + 2 * p + 2, 1);
  int np = 0;
  std::vector<std::vector<vmesh_ctrl_point_rec>> results;
  for (int l = 0; l < lines; ++l) {
    np = vmesh_extract_ctrl_polygon(P + l * line_stride, scratch.at(0, 0), p, sP, 1, k.spans(), n, a, b, k0, k1, s0,
                                    s1, k.U.data(), U2.data(), k.M.data(), M2.data(), b != 1.0 ? 1 : 0,
                                    a != 0.0 ? 1 : 0);
    results.emplace_back(scratch.points.begin(), scratch.points.begin() + np);
  }
  if (along_u)
    out.reset(np, lines);
  else
    out.reset(lines, np);
  for (int l = 0; l < lines; ++l)
    for (int i = 0; i < np; ++i) *(along_u ? out.at(i, l) : out.at(l, i))[0] = results[l][i];
  Knots r;
  r.degree = p;
  r.U.assign(U2.begin(), U2.begin() + np + p + 1);
  r.M.resize(r.U.size());
  r.M.resize(static_cast<std::size_t>(vmesh_get_knot_multiplicity(static_cast<int>(r.U.size()), r.U.data(),
                                                                   r.M.data())));
  return r;
}

// The polygons of one direction raised to degree q.
Knots raise(const Knots& k, int q, Grid& g, bool along_u) {
  if (q == k.degree) return k;
  const int t = q - k.degree, n = k.count() + t * k.spans();
  const int lines = along_u ? g.nv : g.nu;
  Knots r;
  r.degree = q;
  r.U.resize(k.U.size() + static_cast<std::size_t>(t) * (k.M.size()));
  Grid out(along_u ? n : lines, along_u ? lines : n);
  for (int l = 0; l < lines; ++l) {
    vmesh_ctrl_point_rec** P = along_u ? g.at(0, l) : g.at(l, 0);
    vmesh_ctrl_point_rec** Q = along_u ? out.at(0, l) : out.at(l, 0);
    vmesh_elevate_ctrl_polygon_degree(P, Q, k.degree, q, along_u ? 1 : g.nu, along_u ? 1 : out.nu,
                                      static_cast<int>(k.U.size()), k.U.data(), r.U.data());
  }
  g.take(out);
  r.M.resize(r.U.size());
  r.M.resize(static_cast<std::size_t>(vmesh_get_knot_multiplicity(static_cast<int>(r.U.size()), r.U.data(),
                                                                   r.M.data())));
  return r;
}

void store_knots(const Knots& k, int16_t* degree, int16_t* spans, int16_t* knot_count, int16_t* ctrl_count,
                 int16_t** M, double** U) {
  delete[] *M;
  delete[] *U;
  *degree = static_cast<int16_t>(k.degree);
  *spans = static_cast<int16_t>(k.spans());
  *knot_count = static_cast<int16_t>(k.U.size());
  *ctrl_count = static_cast<int16_t>(k.count());
  *U = new double[k.U.size()];
  *M = new int16_t[k.M.size()];
  std::copy(k.U.begin(), k.U.end(), *U);
  std::copy(k.M.begin(), k.M.end(), *M);
  vmesh_rescale_knot_subvector(k.degree, *knot_count, *U, 0.0, 1.0, nullptr, nullptr);
}

// A boundary curve fits the side when its polygon raised to the surface's degree has the
// side's number of points.
void check_boundary(const vmesh_surface_rec* f) {
  for (int side = 0; side < 4; ++side) {
    const vmesh_curve_rec* c = f->curve[side];
    if (c == nullptr) continue;
    const bool u_side = side == 0 || side == 2;
    const int need = u_side ? f->ctrl_count_u : f->ctrl_count_v;
    const int degree = u_side ? f->degree_u : f->degree_v;
    if (need != c->ctrl_count + (degree - c->degree) * c->spans)
      VMESH_ERROR(VMESH_MANIP_ERROR, 4180, kRoutine, "%d %d", f->id, c->id);
  }
}

void own_net(vmesh_surface_rec* f) {
  const int n = f->ctrl_count_u * f->ctrl_count_v;
  f->ctrl_net = new vmesh_ctrl_point_rec*[static_cast<std::size_t>(n)];
  for (int k = 0; k < n; ++k) f->ctrl_net[k] = vmesh_create_ctrl_point();
}

// The line's polygon at the fixed parameter of the other direction (snapped onto a knot
// within 1e-6): each line across is split there.
void line_polygon(vmesh_ctrl_point_rec** out, const vmesh_surface_rec* s, double x, bool along_u) {
  const int q = along_u ? s->degree_v : s->degree_u, m = along_u ? s->knot_count_v : s->knot_count_u;
  const int nq = along_u ? s->ctrl_count_v : s->ctrl_count_u, n = along_u ? s->ctrl_count_u : s->ctrl_count_v;
  const double* across = along_u ? s->knots_v : s->knots_u;
  int k = vmesh_find_knot_span(q, m, across, x);
  if (std::fabs(x - across[k]) <= kLineSnap)
    x = across[k];
  else if (std::fabs(x - across[k + 1]) <= kLineSnap)
    x = across[k + 1], k = vmesh_find_knot_span(q, m, across, x);
  const int mult = static_cast<int>(std::count(across, across + m, x));
  for (int i = 0; i < n; ++i) {
    vmesh_ctrl_point_rec** line = along_u ? s->ctrl_net + i : s->ctrl_net + i * s->ctrl_count_u;
    vmesh_split_ctrl_polygon_point(line, out[i], q, along_u ? s->ctrl_count_u : 1, nq, x, k, mult, across);
  }
}

}  // namespace

void vmesh_extract_surface_subsurface(const vmesh_surface_rec* P, vmesh_surface_rec* F, double u_min, double u_max,
                                      double v_min, double v_max, int raise_u, int raise_v) {
  const int qu = raise_u != 0 ? F->degree_u : P->degree_u, qv = raise_v != 0 ? F->degree_v : P->degree_v;
  if (qu < P->degree_u || qv < P->degree_v) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const Knots ku = knots_of(P->degree_u, P->knots_u, P->knot_count_u);
  const Knots kv = knots_of(P->degree_v, P->knots_v, P->knot_count_v);
  u_min = snapped(ku, u_min), u_max = snapped(ku, u_max);
  v_min = snapped(kv, v_min), v_max = snapped(kv, v_max);
  // Columns in v, then rows in u.
  Grid columns(0, 0), rows(0, 0);
  Knots fv = cut(kv, P->ctrl_net, P->ctrl_count_u, 1, P->ctrl_count_u, v_min, v_max, columns, false);
  fv = raise(fv, qv, columns, false);
  Knots fu = cut(ku, columns.at(0, 0), 1, columns.nu, columns.nv, u_min, u_max, rows, true);
  fu = raise(fu, qu, rows, true);
  store_knots(fu, &F->degree_u, &F->spans_u, &F->knot_count_u, &F->ctrl_count_u, &F->multiplicity_u, &F->knots_u);
  store_knots(fv, &F->degree_v, &F->spans_v, &F->knot_count_v, &F->ctrl_count_v, &F->multiplicity_v, &F->knots_v);
  check_boundary(F);
  const bool bounded = F->curve[0] != nullptr && F->curve[1] != nullptr && F->curve[2] != nullptr &&
                       F->curve[3] != nullptr;
  if (bounded)
    vmesh_create_surface_ctrl_polygon(F);
  else
    own_net(F);
  // The boundary points are the curves': they keep their sizes.
  const int nu = F->ctrl_count_u, nv = F->ctrl_count_v;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      vmesh_ctrl_point_rec* Q = F->ctrl_net[j * nu + i];
      const float size = Q->size;
      vmesh_copy_ctrl_point(Q, *rows.at(i, j));
      if (bounded && (i == 0 || j == 0 || i == nu - 1 || j == nv - 1)) Q->size = size;
    }
}

void vmesh_get_surface_u_subcurve_polygon(vmesh_ctrl_point_rec** points, const vmesh_surface_rec* s, double v) {
  line_polygon(points, s, v, true);
}

void vmesh_get_surface_v_subcurve_polygon(vmesh_ctrl_point_rec** points, const vmesh_surface_rec* s, double u) {
  line_polygon(points, s, u, false);
}
