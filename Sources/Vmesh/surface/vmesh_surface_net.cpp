// The control net of a surface: assembled from the polygons of its boundary curves, its
// interior filled by transfinite interpolation, or copied from another surface and
// raised to this one's degrees.
#include <cstddef>
#include <new>
#include <vector>

#include "Vmesh/vmesh_bspline.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_surface.h"
#include "vmesh_surface_private.h"

namespace {

using vmesh_surface_detail::Grid;

constexpr const char* kAssemble = "vmesh_create_surface_ctrl_polygon";

// The polygon of the curve on side i: its refinement to this surface's side when it has
// one, else its own polygon raised to the surface's degree along the side.
vmesh_ctrl_point_rec** side_polygon(const vmesh_surface_rec* s, int side) {
  vmesh_curve_rec* c = s->curve[side];
  if (c == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kAssemble, nullptr);
  // The side is compared as well as the surface, so a curve that bounds the same surface on two
  // sides finds the right refinement.
  for (vmesh_list_rec* l = c->surface_polygons; l != nullptr; l = l->next) {
    const auto* sp = static_cast<const vmesh_surface_polygon_rec*>(l->item);
    if (sp != nullptr && sp->surface == s && sp->side == side && sp->points != nullptr) return sp->points;
  }
  // Sides 0 and 2 run along u, sides 1 and 3 along v.
  const int degree = side == 0 || side == 2 ? s->degree_u : s->degree_v;
  const int raise = degree - c->degree;
  if (raise < 0 || c->polygon == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kAssemble, nullptr);
  // Slot k of the curve's polygons holds the one raised by k degrees, so the expansion has to run
  // before the slot is read. A curve of degree 2 on a side of degree 4 uses polygon[2].
  if (raise > 0) vmesh_expand_curve_ctrl_polygon(c, degree);
  if (c->polygon[raise] == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kAssemble, nullptr);
  return c->polygon[raise];
}

// Walks a side backwards when its curve runs against the surface's direction: with 5 points, index
// 1 becomes 3.
int point_index(int count, int i, int reversed) { return reversed != 0 ? count - 1 - i : i; }

// The Coons blend of one value over the net's boundary.
double coons(double s, double t, double a0, double a1, double b0, double b1, double c00, double c10, double c01,
             double c11) {
  // Adds the blend between the two u borders to the blend between the two v borders, then
  // subtracts the bilinear blend of the corners, which both contain. At s = 0 the b and c terms
  // cancel and a0 remains, so the boundary is reproduced.
  return (1 - s) * a0 + s * a1 + (1 - t) * b0 + t * b1 -
         ((1 - s) * (1 - t) * c00 + s * (1 - t) * c10 + (1 - s) * t * c01 + s * t * c11);
}

// Each of the spans + 1 distinct knots gains q - p in multiplicity. One span of degree 2 with 6
// knots, raised to degree 3, needs 6 + 1 * 2 = 8.
std::vector<double> elevated_knots(int p, int q, int spans, const int16_t* M, const double* U, int m) {
  std::vector<double> V(static_cast<std::size_t>(m + (q - p) * (spans + 1)));
  vmesh_elevate_knot_vector(p, q, spans, M, U, V.data());
  return V;
}

}  // namespace

// Builds the net as pointers in row order, point (i, j) at j * nu + i. Border entries are the
// curves' own records, shared rather than copied, so a change to a curve's control point shows in
// the net. The interior gets new records, whose values vmesh_interpolate_surface_ctrl_net can
// supply.
void vmesh_create_surface_ctrl_polygon(vmesh_surface_rec* s) {
  const int nu = s->ctrl_count_u, nv = s->ctrl_count_v;
  if (nu < 2 || nv < 2) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kAssemble, nullptr);
  auto** net = new (std::nothrow) vmesh_ctrl_point_rec*[static_cast<std::size_t>(nu) * nv]();
  if (net == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, kAssemble, nullptr);
  s->ctrl_net = net;
  vmesh_ctrl_point_rec** P[4];
  for (int side = 0; side < 4; ++side) P[side] = side_polygon(s, side);
  vmesh_gather_ctrl_point_refs(net, P[0], nu, 1, 1, s->reversed[0]);
  // The first and last rows come whole from sides 0 and 2, corners included, so sides 1 and 3
  // supply only the rows between.
  for (int j = 1; j + 1 < nv; ++j) {
    net[j * nu] = P[1][point_index(nv, j, s->reversed[1])];
    for (int i = 1; i + 1 < nu; ++i) net[j * nu + i] = vmesh_create_ctrl_point();
    net[j * nu + nu - 1] = P[3][point_index(nv, j, s->reversed[3])];
  }
  vmesh_gather_ctrl_point_refs(net + (nv - 1) * nu, P[2], nu, 1, 1, s->reversed[2]);
}

// Needs a complete net whose border points already have their values. Only interior points are
// written and only border points are read, so the loop can work in place and in any order.
void vmesh_interpolate_surface_ctrl_net(vmesh_surface_rec* s, const int32_t* given) {
  const int nu = s->ctrl_count_u, nv = s->ctrl_count_v;
  vmesh_ctrl_point_rec** N = s->ctrl_net;
  auto at = [&](int i, int j) -> vmesh_ctrl_point_rec& { return *N[j * nu + i]; };
  const vmesh_ctrl_point_rec &c00 = at(0, 0), &c10 = at(nu - 1, 0), &c01 = at(0, nv - 1), &c11 = at(nu - 1, nv - 1);
  for (int j = 1; j + 1 < nv; ++j)
    for (int i = 1; i + 1 < nu; ++i) {
      // A flag of 1 at the point's net index keeps the values it already has; a null array means
      // that every interior point is computed.
      if (given != nullptr && given[j * nu + i] == 1) continue;
      // The blend parameters are index fractions, not knot values: with nu = 5, i = 1 gives 0.25.
      const double s_ = static_cast<double>(i) / (nu - 1), t = static_cast<double>(j) / (nv - 1);
      const vmesh_ctrl_point_rec &a0 = at(0, j), &a1 = at(nu - 1, j), &b0 = at(i, 0), &b1 = at(i, nv - 1);
      vmesh_ctrl_point_rec& P = at(i, j);
      P.x = coons(s_, t, a0.x, a1.x, b0.x, b1.x, c00.x, c10.x, c01.x, c11.x);
      P.y = coons(s_, t, a0.y, a1.y, b0.y, b1.y, c00.y, c10.y, c01.y, c11.y);
      P.z = coons(s_, t, a0.z, a1.z, b0.z, b1.z, c00.z, c10.z, c01.z, c11.z);
      // Weight and size are blended as plain values beside the coordinates; x, y and z are not
      // multiplied by the weight first.
      P.weight = coons(s_, t, a0.weight, a1.weight, b0.weight, b1.weight, c00.weight, c10.weight, c01.weight,
                       c11.weight);
      P.size = static_cast<float>(coons(s_, t, a0.size, a1.size, b0.size, b1.size, c00.size, c10.size, c01.size,
                                        c11.size));
    }
}

// Rows raised in u, then columns raised in v; a direction of equal degrees is copied.
// Every order of the two passes gives the same tensor-product elevation.
void vmesh_copy_surface_ctrl_polygon(vmesh_surface_rec* d, const vmesh_surface_rec* s) {
  // The target net must exist with its records in place, because the values are copied into them
  // and its pointers stay unchanged. Degrees can rise or stay equal, not fall.
  const int nu = d->ctrl_count_u, nv = d->ctrl_count_v, su = s->ctrl_count_u, sv = s->ctrl_count_v;
  const int pu = s->degree_u, pv = s->degree_v, qu = d->degree_u, qv = d->degree_v;
  if (qu < pu || qv < pv || d->ctrl_net == nullptr || s->ctrl_net == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_copy_surface_ctrl_polygon", nullptr);
  std::vector<double> Uu = elevated_knots(pu, qu, s->spans_u, s->multiplicity_u, s->knots_u, s->knot_count_u);
  std::vector<double> Uv = elevated_knots(pv, qv, s->spans_v, s->multiplicity_v, s->knots_v, s->knot_count_v);
  // The intermediate net has the target's count in u but still the source's in v, as only the rows
  // have been raised at that stage.
  Grid rows(nu, sv);
  vmesh_ctrl_point_rec** source = s->ctrl_net;
  for (int j = 0; j < sv; ++j) {
    if (qu == pu) {
      for (int i = 0; i < su && i < nu; ++i) vmesh_copy_ctrl_point(*rows.at(i, j), source[j * su + i]);
    } else {
      vmesh_elevate_ctrl_polygon_degree(source + j * su, rows.at(0, j), pu, qu, 1, 1, s->knot_count_u, s->knots_u,
                                        Uu.data());
    }
  }
  for (int i = 0; i < nu; ++i) {
    if (qv == pv) {
      for (int j = 0; j < sv && j < nv; ++j) vmesh_copy_ctrl_point(d->ctrl_net[j * nu + i], *rows.at(i, j));
    } else {
      Grid column(1, nv);
      // The input stride of nu walks up one column of the row-ordered net, while the result is
      // written with stride 1 into a single-column grid.
      vmesh_elevate_ctrl_polygon_degree(rows.at(i, 0), column.at(0, 0), pv, qv, nu, 1, s->knot_count_v, s->knots_v,
                                        Uv.data());
      for (int j = 0; j < nv; ++j) vmesh_copy_ctrl_point(d->ctrl_net[j * nu + i], *column.at(0, j));
    }
  }
}
