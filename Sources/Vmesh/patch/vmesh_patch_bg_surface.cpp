// The background surface of a patch: a bilinear planar rectangle in a local coordinate
// system of the patch plane, a little larger than the patch (or a whole number of iso
// cells larger), on which the patch is meshed; and the octree's view of it.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_ctrlpoint.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_patch_private.h"

namespace {

using vmesh_patch_math::cross;
using vmesh_patch_math::dot;
using vmesh_patch_math::point_of;

// Callers rely on this not returning: own_axis_vertices, for one, reads the vertex it has just
// tested for null right after the call.
[[noreturn]] void fail(vmesh_patch_rec* p, int number) {
  if (vmesh_run.terminating == 0) vmesh_add_error_patch(p);
  VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_create_patch_bg_surface", "%d", p->id);
}

// The placeholders every background surface stands on (outside the entity tables).
vmesh_vertex_rec placeholder_vertex;
vmesh_curve_rec placeholder_curve;

// All background surfaces share these two static records, so whoever frees a surface must leave
// its vertices and curves alone. Refilling them on each call writes the same values again.
vmesh_curve_rec* placeholder() {
  placeholder_curve.vertex1 = placeholder_curve.vertex2 = &placeholder_vertex;
  placeholder_curve.collapsed = 0;
  return &placeholder_curve;
}

// C and e1 come from own_frame or mirror_frame; e2 stays zero until vmesh_create_patch_bg_surface
// sets it to normal x e1, so local() gives a usable y only after that. The projections take the
// patch normal to be of unit length.
struct Frame {
  const vmesh_patch_rec* p;
  double C[3] = {}, e1[3] = {}, e2[3] = {};

  // The vector with its component along the normal removed, for a patch off its plane.
  void flatten(double v[3]) const {
    if (p->planar != 0) return;
    const double d = dot(v, p->normal);
    for (int k = 0; k < 3; ++k) v[k] -= d * p->normal[k];
  }
  // The point projected onto the plane through origin, for a patch off its plane.
  void onto_plane(double P[3]) const {
    if (p->planar != 0) return;
    const double r[3] = {p->origin[0] - P[0], p->origin[1] - P[1], p->origin[2] - P[2]};
    const double d = dot(r, p->normal);
    for (int k = 0; k < 3; ++k) P[k] += d * p->normal[k];
  }
  // Squared, and measured within the plane for a patch off it; hence the comparisons with eps2 and
  // the square root taken in own_frame.
  double square_distance(const double A[3], const double B[3]) const {
    double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    flatten(d);
    return dot(d, d);
  }
  void local(const double P[3], double& x, double& y) const {
    const double r[3] = {P[0] - C[0], P[1] - C[1], P[2] - C[2]};
    x = dot(e1, r);
    y = dot(e2, r);
  }
};

// The boundary vertex farthest from A other than the one excluded, with its distance.
vmesh_vertex_rec* farthest_vertex(const Frame& f, const double A[3], const vmesh_vertex_rec* excluded, double* L) {
  vmesh_vertex_rec* best = nullptr;
  *L = -1.0;
  // The distance starts at -1, so even a vertex lying on A is accepted; null comes back only when
  // the list holds nothing but the excluded vertex. Among equal distances the first in the list
  // wins.
  for (vmesh_list_rec* n = f.p->vertices; n != nullptr; n = n->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(n->item);
    if (v == excluded) continue;
    double P[3];
    point_of(v, P);
    const double d = f.square_distance(A, P);
    if (d > *L) *L = d, best = v;
  }
  return best;
}

// The longest straight boundary curve gives the axis; else the two farthest vertices.
double own_axis_vertices(vmesh_patch_rec* p, const Frame& f) {
  // A squared length, to match square_distance.
  const double t2 = vmesh_model.eps2;
  double L = -1.0;
  vmesh_curve_rec* longest = nullptr;
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* c = static_cast<vmesh_curve_rec*>(n->item);
      if (c->straight == 0 || c->collapsed != 0) continue;
      double A[3], B[3];
      point_of(c->vertex1, A);
      point_of(c->vertex2, B);
      const double d = f.square_distance(A, B);
      if (d > L) L = d, longest = c;
    }
  // A longest curve that is still shorter than the tolerance cannot give a direction, so the
  // vertices are tried instead.
  if (longest != nullptr && L >= t2) {
    p->lcs_vertex1 = longest->vertex1;
    p->lcs_vertex2 = longest->vertex2;
    return L;
  }
  // Two sweeps instead of comparing all pairs: first the vertex farthest from the patch origin,
  // then the one farthest from that vertex. The second sweep overwrites the L left by the curve
  // search.
  double L1 = 0.0;
  p->lcs_vertex1 = farthest_vertex(f, p->origin, nullptr, &L1);
  if (p->lcs_vertex1 == nullptr || L1 < t2) fail(p, 3477);
  double A[3];
  point_of(p->lcs_vertex1, A);
  p->lcs_vertex2 = farthest_vertex(f, A, p->lcs_vertex1, &L);
  if (p->lcs_vertex2 == nullptr || L < t2) fail(p, 3477);
  return L;
}

void own_frame(vmesh_patch_rec* p, Frame& f) {
  // Run for iso patches too, although their axis comes from elsewhere: a patch mirrored from this
  // one looks up both lcs vertices.
  const double L = own_axis_vertices(p, f);
  point_of(p->lcs_vertex1, f.C);
  f.onto_plane(f.C);
  double direction[3] = {};
  if (p->iso == 1) {
    for (int k = 0; k < 3; ++k) f.C[k] = p->origin[k];
    // An exactly zero vector means no direction was given. One that was given is copied unchanged,
    // so it must already be a unit vector in the plane for local coordinates to be true lengths.
    if (dot(p->iso_direction, p->iso_direction) == 0.0) {
      // No direction given: the one the boundary runs along best.
      vmesh_get_patch_iso_direction(p);
      f.flatten(p->iso_direction);
      const double length = std::sqrt(dot(p->iso_direction, p->iso_direction));
      for (double& x : p->iso_direction) x /= length;
    }
    for (int k = 0; k < 3; ++k) direction[k] = p->iso_direction[k];
  } else {
    double Q[3];
    point_of(p->lcs_vertex2, Q);
    for (int k = 0; k < 3; ++k) direction[k] = Q[k] - f.C[k];
    f.flatten(direction);
    // L is the squared in-plane distance of the two vertices, which is the squared length of the
    // flattened direction, so this makes it a unit vector.
    const double length = std::sqrt(L);
    for (double& x : direction) x /= length;
  }
  for (int k = 0; k < 3; ++k) f.e1[k] = direction[k];
}

// The vertex of the list at the position the other list holds the given vertex at.
vmesh_vertex_rec* at_position(const vmesh_list_rec* mine, const vmesh_list_rec* theirs, const vmesh_vertex_rec* v) {
  // Both lists are walked in step, so the result depends on the two patches listing their vertices
  // in the same order. Null if the vertex is absent or this list ends first.
  for (; mine != nullptr && theirs != nullptr; mine = mine->next, theirs = theirs->next)
    if (theirs->item == v) return static_cast<vmesh_vertex_rec*>(mine->item);
  return nullptr;
}

void mirror_frame(vmesh_patch_rec* m, Frame& f) {
  vmesh_patch_rec* s = m->mirror_patch;
  // The source patch goes first, because its lcs vertices, iso data and, later in margins, its
  // surface and iso extent are all read. If it is itself a mirror, the call recurses to its own
  // source.
  vmesh_create_patch_bg_surface(s);
  m->lcs_vertex1 = at_position(m->vertices, s->vertices, s->lcs_vertex1);
  m->lcs_vertex2 = at_position(m->vertices, s->vertices, s->lcs_vertex2);
  // The two outlines are expected to correspond vertex by vertex.
  if (m->lcs_vertex1 == nullptr || m->lcs_vertex2 == nullptr) fail(m, 4185);
  m->iso = s->iso;
  const double t = vmesh_model.eps;
  double r[3], q[3];
  point_of(m->lcs_vertex1, r);
  point_of(m->lcs_vertex2, q);
  // The iso direction is carried over as an angle to the line between the lcs vertices: g is its
  // cosine and h its signed sine in the source, and the same combination is rebuilt on the
  // matching line of this patch. With g = 0.6 and a direction to the left of the line, h = 0.8 and
  // the result is 0.6 u + 0.8 v.
  if (s->iso == 1) {
    m->iso_type = s->iso_type;
    double a[3], b[3];
    point_of(s->lcs_vertex1, a);
    point_of(s->lcs_vertex2, b);
    double uS[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double lS = std::sqrt(dot(uS, uS));
    for (double& x : uS) x /= lS;
    const double g = dot(uS, s->iso_direction);
    // Rounding can push g slightly past 1, which would put a negative number under the root and
    // turn the direction into NaN.
    double h = 1.0 - g * g < 0.0 ? 0.0 : std::sqrt(1.0 - g * g);
    double w[3];
    cross(uS, s->iso_direction, w);
    // The square root loses the side; a cross product against the source normal means the
    // direction lies to the right of the line.
    if (dot(w, s->normal) < 0.0) h = -h;
    double u[3] = {q[0] - r[0], q[1] - r[1], q[2] - r[2]};
    const double lu = std::sqrt(dot(u, u));
    if (lu < t) fail(m, 4185);
    for (double& x : u) x /= lu;
    double v[3];
    cross(m->normal, u, v);
    const double lv = std::sqrt(dot(v, v));
    for (double& x : v) x /= lv;
    for (int k = 0; k < 3; ++k) m->iso_direction[k] = g * u[k] + h * v[k];
    for (int k = 0; k < 3; ++k) f.C[k] = m->origin[k], f.e1[k] = m->iso_direction[k];
    return;
  }
  m->iso_type = 0;
  for (int k = 0; k < 3; ++k) f.C[k] = r[k];
  f.onto_plane(f.C);
  for (int k = 0; k < 3; ++k) f.e1[k] = q[k] - f.C[k];
  f.flatten(f.e1);
  // Measured after flattening, so two vertices that differ only along the normal are rejected here
  // instead of causing a division by almost zero.
  const double l = std::sqrt(dot(f.e1, f.e1));
  if (l < t) fail(m, 4185);
  for (double& x : f.e1) x /= l;
}

// The box of the outline in local coordinates: curved boundary curves are measured with
// their points moved into the local plane for the moment.
void local_box(const vmesh_patch_rec* p, const Frame& f, double box[4]) {
  // Starting from zero keeps the local origin C inside the box. For an iso patch that is the patch
  // origin, which is included even if the outline does not reach it.
  box[0] = box[1] = box[2] = box[3] = 0.0;  // x_min, x_max, y_min, y_max
  auto widen = [&](double x, double y) {
    box[0] = std::min(box[0], x), box[1] = std::max(box[1], x);
    box[2] = std::min(box[2], y), box[3] = std::max(box[3], y);
  };
  std::vector<vmesh_curve_rec*> curved;
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* c = static_cast<vmesh_curve_rec*>(n->item);
      if (c->straight == 0 && c->ctrl_count > 2 && c->polygon != nullptr && c->polygon[0] != nullptr)
        curved.push_back(c);
    }
  std::vector<double> saved;
  for (vmesh_curve_rec* c : curved) {
    // A negative id marks a vertex whose position the box of a curve already covers. The test for
    // a positive id keeps a vertex shared by two curved curves from being flipped back. Ids must
    // be positive on entry.
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v->id > 0) v->id = -v->id;
    saved.clear();
    for (int i = 0; i < c->ctrl_count; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      saved.insert(saved.end(), {q->x, q->y, q->z});
    }
    // The control points are overwritten in place so that vmesh_get_curve_box measures the curve
    // along e1 and e2; they must be put back before anything else reads the curve.
    for (int i = 0; i < c->ctrl_count; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      const double P[3] = {q->x, q->y, q->z};
      double x = 0.0, y = 0.0;
      f.local(P, x, y);
      q->x = x, q->y = y, q->z = 0.0;
    }
    double cb[6];
    vmesh_get_curve_box(c, cb);
    // The box holds two corners of three coordinates each; z is zero in the local plane and is
    // skipped.
    widen(cb[0], cb[1]);
    widen(cb[3], cb[4]);
    for (int i = 0; i < c->ctrl_count; ++i) {
      vmesh_ctrl_point_rec* q = c->polygon[0][i];
      q->x = saved[3 * i], q->y = saved[3 * i + 1], q->z = saved[3 * i + 2];
    }
  }
  for (vmesh_list_rec* n = p->vertices; n != nullptr; n = n->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(n->item);
    if (v->id < 0) {
      v->id = -v->id;
      continue;
    }
    double P[3], x = 0.0, y = 0.0;
    point_of(v, P);
    f.local(P, x, y);
    widen(x, y);
  }
  // Restores end vertices that the vertex list of the patch did not contain, so no id leaves here
  // negative.
  for (vmesh_curve_rec* c : curved)
    for (vmesh_vertex_rec* v : {c->vertex1, c->vertex2})
      if (v->id < 0) v->id = -v->id;
}

// The margins around the local box: 1% of a plain patch, whole iso cells of an iso one.
void margins(vmesh_patch_rec* p, double wx, double wy, double* mx, double* my) {
  const double h = std::fabs(static_cast<double>(p->size));
  if (p->iso != 1) {
    *mx = 0.01 * wx, *my = 0.01 * wy;
    return;
  }
  // Stored before the mirror branch, since a patch mirrored from this one scales by these values,
  // which exclude the margin.
  p->iso_extent[0] = wx, p->iso_extent[1] = wy;
  // The mirror takes the source's full edge scaled by the ratio of the two boxes, so both get
  // matching cells. A source box 10 wide on a surface 12 wide gives a mirror box 5 wide a surface
  // of 12 * 0.5 = 6, a margin of 1.
  if (vmesh_patch_rec* s = p->mirror_patch) {
    const vmesh_ctrl_point_rec* const* net = s->bg_surface->ctrl_net;
    auto length = [&](int i) {
      const double d[3] = {net[i]->x - net[0]->x, net[i]->y - net[0]->y, net[i]->z - net[0]->z};
      return std::sqrt(dot(d, d));
    };
    *mx = length(1) * (wx / s->iso_extent[0]) - wx;
    *my = length(2) * (wy / s->iso_extent[1]) - wy;
    return;
  }
  // Type 3 uses the half edge and the height of an equilateral triangle of side h as its steps.
  // The box is rounded to the nearest whole number of steps and two are added: with wx = 10.3 and
  // hx = 1 that is 10 + 2 = 12, a margin of 1.7. The patch size must not be zero.
  const double hx = p->iso_type == 3 ? 0.5 * h : h;
  const double hy = p->iso_type == 3 ? 0.866025403 * h : h;
  *mx = (static_cast<int32_t>(wx / hx + 0.5) + 2) * hx - wx;
  *my = (static_cast<int32_t>(wy / hy + 0.5) + 2) * hy - wy;
}

vmesh_surface_rec* build_surface(const vmesh_patch_rec* p, const Frame& f, const double rect[4]) {
  vmesh_surface_rec* s = new (std::nothrow) vmesh_surface_rec;
  if (s == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_patch_bg_surface", nullptr);
  vmesh_curve_rec* c = placeholder();
  for (int i = 0; i < 4; ++i) s->vertex[i] = &placeholder_vertex, s->curve[i] = c;
  s->degree_u = s->degree_v = 1;
  s->ctrl_count_u = s->ctrl_count_v = 2;
  s->knot_count_u = s->knot_count_v = 4;
  // Two distinct knots, each of multiplicity 2, clamp the degree 1 surface to its corners: 2
  // control points + degree 1 + 1 = 4 knots.
  s->knots_u = new (std::nothrow) double[4]{0.0, 0.0, 1.0, 1.0};
  s->knots_v = new (std::nothrow) double[4]{0.0, 0.0, 1.0, 1.0};
  s->multiplicity_u = new (std::nothrow) int16_t[2]{2, 2};
  s->multiplicity_v = new (std::nothrow) int16_t[2]{2, 2};
  s->ctrl_net = new (std::nothrow) vmesh_ctrl_point_rec*[4]();
  if (s->knots_u == nullptr || s->knots_v == nullptr || s->multiplicity_u == nullptr ||
      s->multiplicity_v == nullptr || s->ctrl_net == nullptr)
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_create_patch_bg_surface", nullptr);
  s->sampling_u = s->sampling_v = 2;
  s->size = p->size;
  s->factor = 1.0f;
  s->is_virtual = 1;
  s->planar = 1;
  for (int k = 0; k < 3; ++k) s->plane_normal[k] = p->normal[k];
  for (int k = 0; k < 6; ++k) s->extent[k] = p->extent[k];
  // The x index runs fastest, so net[1] - net[0] is the edge along e1 and net[2] - net[0] the edge
  // along e2. margins and vmesh_get_patch_octree_record both depend on this order.
  const double corners[4][2] = {{rect[0], rect[2]}, {rect[1], rect[2]}, {rect[0], rect[3]}, {rect[1], rect[3]}};
  for (int i = 0; i < 4; ++i) {
    vmesh_ctrl_point_rec* q = vmesh_create_ctrl_point();
    q->x = f.C[0] + corners[i][0] * f.e1[0] + corners[i][1] * f.e2[0];
    q->y = f.C[1] + corners[i][0] * f.e1[1] + corners[i][1] * f.e2[1];
    q->z = f.C[2] + corners[i][0] * f.e1[2] + corners[i][1] * f.e2[2];
    q->size = static_cast<float>(std::fabs(static_cast<double>(p->size)));
    s->ctrl_net[i] = q;
  }
  return s;
}

}  // namespace

vmesh_surface_rec* vmesh_create_patch_bg_surface(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0) return nullptr;
  // Built once and kept on the patch; later calls return the same surface, even if the outline has
  // changed since.
  if (p->bg_surface != nullptr) return p->bg_surface;
  Frame f{p};
  if (p->mirror_patch != nullptr)
    mirror_frame(p, f);
  else
    own_frame(p, f);
  // With this order e1, e2 and the normal form a right-handed frame. It has to come before
  // local_box, which needs both axes.
  cross(p->normal, f.e1, f.e2);
  double box[4];
  local_box(p, f, box);
  const double wx = box[1] - box[0], wy = box[3] - box[2];
  const double t = vmesh_model.eps;
  if (wx < t || wy < t) fail(p, 3467);
  double mx = 0.0, my = 0.0;
  margins(p, wx, wy, &mx, &my);
  // Half of each margin goes on either side: a plain patch whose box runs from 0 to 10 gets mx =
  // 0.1 and a surface from -0.05 to 10.05.
  const double rect[4] = {box[0] - mx / 2, box[1] + mx / 2, box[2] - my / 2, box[3] + my / 2};
  p->bg_surface = build_surface(p, f, rect);
  return p->bg_surface;
}

// The record points into the caller's vector instead of owning the curves, so that vector must
// outlive the record and stay unchanged meanwhile. The patch must not be null.
void vmesh_get_patch_octree_record(vmesh_patch_rec* p, vmesh_octree_patch_rec* record,
                                   std::vector<vmesh_curve_rec*>* curves) {
  const vmesh_surface_rec* s = vmesh_create_patch_bg_surface(p);
  curves->clear();
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) curves->push_back(static_cast<vmesh_curve_rec*>(n->item));
  *record = {};
  record->size = p->size;
  record->factor = p->factor;
  // Without a surface, as for a patch with id 0, the origin and both edges stay zero from the
  // reset above.
  if (s != nullptr) {
    const vmesh_ctrl_point_rec* const* net = s->ctrl_net;
    const double c0[3] = {net[0]->x, net[0]->y, net[0]->z};
    for (int k = 0; k < 3; ++k) record->origin[k] = c0[k];
    // A and B are edge vectors from the first corner, not points; the fourth corner is origin + A
    // + B.
    record->A[0] = net[1]->x - c0[0], record->A[1] = net[1]->y - c0[1], record->A[2] = net[1]->z - c0[2];
    record->B[0] = net[2]->x - c0[0], record->B[1] = net[2]->y - c0[1], record->B[2] = net[2]->z - c0[2];
  }
  // Taken after the last push_back, as growth of the vector could move its storage.
  record->curves = curves->data();
  record->curve_count = static_cast<int32_t>(curves->size());
}
