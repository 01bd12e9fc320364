// The checks of a patch before it is meshed: an outline that neither crosses nor touches
// itself, the orientation of its outline by signed area, its planarity, the chaining of
// its boundary curves at every vertex and the convexity of its outline.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// The chords of a curve from its start vertex to its end vertex: the curve itself when it
// has two control points, else 2^(k-1) equal parameter steps per span (k its sampling
// number), the last one ending at the end vertex.
template <class F>
void for_each_chord(const vmesh_curve_rec* c, F chord) {
  double A[3], B[3];
  point_of(c->vertex1, A);
  if (c->ctrl_count == 2) {
    point_of(c->vertex2, B);
    chord(A, B);
    return;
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
      chord(A, B);
      for (int j = 0; j < 3; ++j) A[j] = B[j];
    }
    index += c->multiplicity[span + 1];
  }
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
    for_each_chord(c, [&](const double A[3], const double B[3]) { triangle(A, B, sign); });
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

// The outline in the patch plane as chords of its boundary curves. Two chords may meet
// only where they share an end: a vertex of the outline (the same physical vertex) or a
// sample point between two chords of one curve. Anywhere else a crossing, or a point of
// one within the model tolerance of the other, leaves no region the fronts can fill: the
// run ends with 3440 naming the patch and both curves, at that point.
struct Chord {
  double a[2], b[2];
  double lo[2], hi[2];
  // The ends: the physical vertex, or a sample point of its own.
  std::uintptr_t key_a, key_b;
  const vmesh_curve_rec* curve;
  int order;  // the curve's place in the outline
};

struct Outline {
  const vmesh_patch_rec* p;
  double e1[3] = {}, e2[3] = {};
  double tol = 0.0;
  std::vector<Chord> chords;
  std::uintptr_t next_sample = 1;  // odd keys: no vertex record sits at an odd address

  explicit Outline(const vmesh_patch_rec* patch) : p(patch) {
    const double* n = p->normal;
    int k = 0;
    for (int j = 1; j < 3; ++j)
      if (std::fabs(n[j]) < std::fabs(n[k])) k = j;
    double e[3] = {0.0, 0.0, 0.0};
    e[k] = 1.0;
    const double d = dot(e, n);
    for (int j = 0; j < 3; ++j) e1[j] = e[j] - d * n[j];
    const double l = std::sqrt(dot(e1, e1));
    for (int j = 0; j < 3; ++j) e1[j] /= l;
    cross(n, e1, e2);
    tol = vmesh_run.user_eps > 0.0 ? vmesh_run.user_eps : vmesh_settings.o.eps;
  }

  void flat(const double P[3], double q[2]) const {
    const double r[3] = {P[0] - p->origin[0], P[1] - p->origin[1], P[2] - p->origin[2]};
    q[0] = dot(r, e1);
    q[1] = dot(r, e2);
  }

  void space(const double q[2], double P[3]) const {
    for (int j = 0; j < 3; ++j) P[j] = p->origin[j] + q[0] * e1[j] + q[1] * e2[j];
  }

  void curve(const vmesh_curve_rec* c, int order) {
    const size_t first = chords.size();
    for_each_chord(c, [&](const double A[3], const double B[3]) {
      Chord h{};
      flat(A, h.a);
      flat(B, h.b);
      for (int j = 0; j < 2; ++j) {
        h.lo[j] = std::min(h.a[j], h.b[j]);
        h.hi[j] = std::max(h.a[j], h.b[j]);
      }
      h.key_a = chords.size() > first ? chords.back().key_b : 0;
      h.key_b = next_sample;
      next_sample += 2;
      h.curve = c;
      h.order = order;
      chords.push_back(h);
    });
    if (chords.size() == first) return;
    chords[first].key_a = reinterpret_cast<std::uintptr_t>(physical(c->vertex1));
    chords.back().key_b = reinterpret_cast<std::uintptr_t>(physical(c->vertex2));
  }
};

double distance_to_chord(const double q[2], const Chord& h) {
  const double d[2] = {h.b[0] - h.a[0], h.b[1] - h.a[1]};
  const double r[2] = {q[0] - h.a[0], q[1] - h.a[1]};
  const double l2 = d[0] * d[0] + d[1] * d[1];
  double s = l2 > 0.0 ? (r[0] * d[0] + r[1] * d[1]) / l2 : 0.0;
  s = std::clamp(s, 0.0, 1.0);
  return std::hypot(r[0] - s * d[0], r[1] - s * d[1]);
}

// Signed distance of q from the line of h (positive to its left).
double side_of(const double q[2], const Chord& h) {
  const double d[2] = {h.b[0] - h.a[0], h.b[1] - h.a[1]};
  const double l = std::hypot(d[0], d[1]);
  if (l <= 0.0) return 0.0;
  return (d[0] * (q[1] - h.a[1]) - d[1] * (q[0] - h.a[0])) / l;
}

// Where two chords meet that may not: true with the point.
bool chords_meet(const Chord& g, const Chord& h, double tol, double at[2]) {
  const double* ends_g[2] = {g.a, g.b};
  const double* ends_h[2] = {h.a, h.b};
  const std::uintptr_t keys_g[2] = {g.key_a, g.key_b};
  const std::uintptr_t keys_h[2] = {h.key_a, h.key_b};
  const double* shared = nullptr;
  int shared_ends = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (keys_g[i] == keys_h[j]) shared = ends_g[i], ++shared_ends;
  // Two straight curves between the same two vertices lie on each other.
  if (shared_ends == 2 && g.curve != h.curve && g.curve->ctrl_count == 2 && h.curve->ctrl_count == 2) {
    at[0] = 0.5 * (g.a[0] + g.b[0]), at[1] = 0.5 * (g.a[1] + g.b[1]);
    return true;
  }
  auto lone_end_on = [&](const double* const ends[2], const std::uintptr_t keys[2], const std::uintptr_t other[2],
                         const Chord& c) {
    for (int i = 0; i < 2; ++i) {
      if (keys[i] == other[0] || keys[i] == other[1]) continue;
      if (shared != nullptr && std::hypot(ends[i][0] - shared[0], ends[i][1] - shared[1]) <= tol) continue;
      if (distance_to_chord(ends[i], c) <= tol) {
        at[0] = ends[i][0], at[1] = ends[i][1];
        return true;
      }
    }
    return false;
  };
  if (lone_end_on(ends_g, keys_g, keys_h, h) || lone_end_on(ends_h, keys_h, keys_g, g)) return true;
  if (shared != nullptr) return false;
  const double ga = side_of(h.a, g), gb = side_of(h.b, g);
  const double ha = side_of(g.a, h), hb = side_of(g.b, h);
  const bool across = ((ga > tol && gb < -tol) || (ga < -tol && gb > tol)) &&
                      ((ha > tol && hb < -tol) || (ha < -tol && hb > tol));
  if (!across) return false;
  const double s = ha / (ha - hb);
  at[0] = g.a[0] + s * (g.b[0] - g.a[0]);
  at[1] = g.a[1] + s * (g.b[1] - g.a[1]);
  return true;
}

void check_outline_crossings(vmesh_patch_rec* p) {
  Outline outline(p);
  int order = 0;
  for (const vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      const auto* c = static_cast<const vmesh_curve_rec*>(n->item);
      if (c->collapsed == 0) outline.curve(c, order++);
    }
  std::vector<Chord>& chords = outline.chords;
  const double tol = outline.tol;
  // Swept along the first axis: only chords whose boxes overlap are compared.
  std::vector<int> sorted(chords.size());
  for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = static_cast<int>(i);
  std::sort(sorted.begin(), sorted.end(), [&](int x, int y) {
    return chords[x].lo[0] != chords[y].lo[0] ? chords[x].lo[0] < chords[y].lo[0] : x < y;
  });
  const Chord* found[2] = {};
  double at[2] = {};
  for (size_t i = 0; i < sorted.size(); ++i) {
    const Chord& g = chords[sorted[i]];
    for (size_t j = i + 1; j < sorted.size(); ++j) {
      const Chord& h = chords[sorted[j]];
      if (h.lo[0] > g.hi[0] + tol) break;
      if (h.lo[1] > g.hi[1] + tol || h.hi[1] < g.lo[1] - tol) continue;
      double q[2];
      if (!chords_meet(g, h, tol, q)) continue;
      // The pair that comes first along the outline is reported.
      const Chord* first = sorted[i] < sorted[j] ? &g : &h;
      const Chord* second = first == &g ? &h : &g;
      if (found[0] == nullptr || first < found[0] || (first == found[0] && second < found[1])) {
        found[0] = first, found[1] = second;
        at[0] = q[0], at[1] = q[1];
      }
    }
  }
  if (found[0] == nullptr) return;
  auto* c1 = const_cast<vmesh_curve_rec*>(found[0]->curve);
  auto* c2 = const_cast<vmesh_curve_rec*>(found[1]->curve);
  if (vmesh_run.terminating == 0) {
    vmesh_add_error_patch(p);
    vmesh_add_error_curve(c1);
    if (c2 != c1) vmesh_add_error_curve(c2);
    double P[3];
    outline.space(at, P);
    vmesh_mark_error_point(P, 0.0);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3440, "vmesh_check_patch_geometry", "%d %d %d", p->id, c1->id, c2->id);
}

}  // namespace

void vmesh_check_patch_geometry(vmesh_patch_rec* p) {
  if (p == nullptr || p->id == 0 || p->is_virtual != 0) return;
  check_outline_crossings(p);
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
