// The checks of a patch before it is meshed: the orientation of its outline by signed
// area, its planarity, the chaining of its boundary curves at every vertex and the
// convexity of its outline.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_patch_private.h"

namespace {

using vmesh_patch_math::cross;
using vmesh_patch_math::dot;
using vmesh_patch_math::point_of;

vmesh_vertex_rec* physical(vmesh_vertex_rec* v) {
  vmesh_vertex_rec* top = vmesh_get_physical_parent_vertex(v);
  return top != nullptr ? top : v;
}

bool listed(const vmesh_list_rec* list, const void* item) {
  for (; list != nullptr; list = list->next)
    if (list->item == item) return true;
  return false;
}

// The signed area the outline sweeps around origin, seen along the normal.
struct Area {
  const vmesh_patch_rec* p;
  double total = 0.0;

  void flatten(double v[3]) const {
    if (p->planar != 0) return;
    const double d = dot(v, p->normal);
    for (int k = 0; k < 3; ++k) v[k] -= d * p->normal[k];
  }

  void triangle(const double A[3], const double B[3], double sign) {
    double c[3] = {A[0] - p->origin[0], A[1] - p->origin[1], A[2] - p->origin[2]};
    double a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    flatten(c);
    flatten(a);
    double w[3];
    cross(c, a, w);
    const double area = 0.5 * std::sqrt(dot(w, w));
    total += sign * dot(w, p->normal) >= 0.0 ? area : -area;
  }

  void curve(const vmesh_curve_rec* c, double sign) {
    double A[3], B[3];
    point_of(c->vertex1, A);
    if (c->ctrl_count == 2) {
      point_of(c->vertex2, B);
      return triangle(A, B, sign);
    }
    const int steps = 1 << (c->span_samples > 1 ? c->span_samples - 1 : 0);
    int index = c->degree;
    double t = 0.0;
    for (int span = 0; span < c->spans; ++span) {
      const double step = (c->knots[index + 1] - c->knots[index]) / steps;
      for (int k = 1; k <= steps; ++k) {
        t += step;
        if (span == c->spans - 1 && k == steps)
          point_of(c->vertex2, B);
        else
          vmesh_get_curve_point(c, t, B);
        triangle(A, B, sign);
        for (int j = 0; j < 3; ++j) A[j] = B[j];
      }
      index += c->multiplicity[span + 1];
    }
  }

  void list(const vmesh_list_rec* l, double sign) {
    for (; l != nullptr; l = l->next) {
      const auto* c = static_cast<const vmesh_curve_rec*>(l->item);
      if (c->collapsed == 0) curve(c, sign);
    }
  }
};

// The first bounding curves of the patch at a vertex, with their senses (1 positive).
struct Meeting {
  vmesh_curve_rec* curves[3] = {};
  int senses[3] = {};
  int count = 0;
};

Meeting meeting_at(const vmesh_patch_rec* p, const vmesh_vertex_rec* P, int wanted) {
  Meeting m;
  for (vmesh_list_rec* n = P->bounded_curves; n != nullptr && m.count < wanted; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    if (c->collapsed != 0) continue;
    int sense = -1;
    if (listed(p->curves_neg, c))
      sense = 0;
    else if (listed(p->curves_pos, c))
      sense = 1;
    if (sense < 0) continue;
    m.curves[m.count] = c;
    m.senses[m.count++] = sense;
  }
  return m;
}

void error_entities(vmesh_patch_rec* p, vmesh_vertex_rec* v, const Meeting& m) {
  if (vmesh_run.terminating != 0) return;
  vmesh_add_error_patch(p);
  for (int k = 0; k < m.count && k < 2; ++k) vmesh_add_error_curve(m.curves[k]);
  vmesh_add_error_vertex(v);
  double P[3];
  point_of(v, P);
  vmesh_mark_error_point(P, 0.0);
}

// The distance of a point from the plane against the tolerances; 3890 or 3891 beyond
// the patch's epsilon.
struct Planarity {
  vmesh_patch_rec* p;
  double largest = 0.0;

  void point(double x, double y, double z, int number, int id, vmesh_vertex_rec* v, vmesh_curve_rec* c) {
    const double r[3] = {x - p->origin[0], y - p->origin[1], z - p->origin[2]};
    const double d = std::fabs(dot(r, p->normal));
    if (d <= vmesh_model.eps) return;
    p->planar = 0;
    largest = std::max(largest, d);
    if (d <= p->epsilon) return;
    if (vmesh_run.terminating == 0) {
      if (v != nullptr) vmesh_add_error_vertex(v);
      if (c != nullptr) vmesh_add_error_curve(c);
      vmesh_add_error_patch(p);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_check_patch_planarity", "%d %d %g", id, p->id, d);
  }
};

}  // namespace

void vmesh_check_patch_geometry(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0 || p->is_virtual != 0) return;
  Area area{p};
  area.list(p->curves_pos, 1.0);
  area.list(p->curves_neg, -1.0);
  if (area.total <= 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3441, "vmesh_check_patch_geometry", "%d", p->id);
}

int vmesh_check_patch_planarity(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0) return 0;
  if (p->planar == 1) return 1;
  p->planar = 1;
  Planarity check{p};
  for (vmesh_list_rec* list : {p->vertices, p->fixed_vertices})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(n->item);
      check.point(v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z, 3890, v->id, v, nullptr);
    }
  for (vmesh_list_rec* list : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* c = static_cast<vmesh_curve_rec*>(n->item);
      if (c->collapsed != 0 || c->ctrl_count == 2 || c->polygon == nullptr || c->polygon[0] == nullptr) continue;
      for (int i = 1; i + 1 < c->ctrl_count; ++i) {
        const vmesh_ctrl_point_rec* q = c->polygon[0][i];
        check.point(q->x, q->y, q->z, 3891, c->id, nullptr, c);
      }
    }
  if (p->planar == 0) {
    if (vmesh_settings.o.smoothing == 0) {
      if (vmesh_run.terminating == 0) vmesh_add_error_patch(p);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3885, "vmesh_check_patch_planarity", "%d", p->id);
    }
    if (p->iso != 0) {
      VMESH_WARNING(8224, "%d", p->id);
      ++vmesh_run.warning_count;
      p->iso = 0;
    }
  }
  if (check.largest < vmesh_settings.o.eps) p->off_plane = 0;
  return p->planar;
}

void vmesh_check_patch_topology(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0 || p->is_virtual != 0) return;
  for (vmesh_list_rec* n = p->vertices; n != nullptr; n = n->next) {
    vmesh_vertex_rec* P = physical(static_cast<vmesh_vertex_rec*>(n->item));
    const Meeting m = meeting_at(p, P, 3);
    if (m.count == 3) continue;
    if (m.count < 2) {
      error_entities(p, P, m);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3439, "vmesh_check_patch_topology", "%d %d", p->id, P->id);
    }
    vmesh_curve_rec* c1 = m.curves[0];
    vmesh_curve_rec* c2 = m.curves[1];
    const bool starts = physical(c1->vertex1) == P;
    vmesh_vertex_rec* expected = (m.senses[0] == m.senses[1]) == starts ? c2->vertex2 : c2->vertex1;
    if (physical(expected) != P) {
      error_entities(p, P, m);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3440, "vmesh_check_patch_topology", "%d %d %d", p->id, c1->id, c2->id);
    }
  }
}

int vmesh_check_patch_vertex_convexity(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0 || p->is_virtual != 0) return 1;
  for (vmesh_list_rec* n = p->vertices; n != nullptr; n = n->next) {
    vmesh_vertex_rec* P = physical(static_cast<vmesh_vertex_rec*>(n->item));
    const Meeting m = meeting_at(p, P, 2);
    if (m.count < 2) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_patch_vertex_convexity", nullptr);
    double T[2][3];
    int t[2];
    for (int k = 0; k < 2; ++k) {
      t[k] = vmesh_get_common_root_vertex(P, m.curves[k]->vertex2) != nullptr ? 1 : 0;
      if (vmesh_get_curve_unit_tangent(m.curves[k], t[k], T[k]) == 0)
        VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_patch_vertex_convexity", nullptr);
    }
    const int s1 = m.senses[0], s2 = m.senses[1];
    const bool first_last = (s1 == 1 && s2 == 1 && t[0] > t[1]) || (s1 == 0 && s2 == 0 && t[0] < t[1]) ||
                            (s1 == 1 && s2 == 0 && t[0] == 0) || (s1 == 0 && s2 == 1 && t[0] == 1);
    double w[3];
    if (first_last)
      cross(T[0], T[1], w);
    else
      cross(T[1], T[0], w);
    const double w2 = dot(w, w);
    if (w2 >= 1e-20 && dot(w, p->normal) / std::sqrt(w2) < 0.0) return 0;
  }
  return 1;
}
