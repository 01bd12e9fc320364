// The ideal point of the quad front: where the third or fourth node of a quad, or the
// shifted node of a triangle, would best lie at the size the octree asks for.
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

// Finds a target point at a wanted distance from a base point on an edge and projects it onto the
// current surface. size_ratio turns the octree size into a factor on that distance, clip projects
// into the caller's arrays, and on a curved entity a loop corrects direction and distance until
// the point lies far enough out. The edge length L and the end normals nA and nB are read from
// vmesh_front, which the triangular front shares, so they must be set before the call.
vmesh_quad_front_state_rec vmesh_quad_front;

bool vmesh_front_detail::quad_search_front_changed = false;

using namespace vmesh_front_detail;

namespace {

const char* const kRoutine = "vmesh_generate_ideal_point";

// The factor that moves the step s from the base size c towards the target size g.
double size_ratio(double c, double g, double s) {
  // With c = s = 1 and g = 0.8, D is 1.2 and r is 0.833, which the last step turns into 0.8125. At
  // g = 2, D is 0; the test 2D < s then picks 2 before any division, and the result is 1.5.
  const double D = s + c - g;
  double r;
  if (c > g)
    r = 0.66666667 * D > s ? 0.66666667 : s / D;
  else
    r = 2.0 * D < s ? 2.0 : s / D;
  if (g < c)
    r = 1.0 - 1.125 * (1.0 - r);
  else if (g > c)
    r = 1.0 + 0.5 * (r - 1.0);
  return r;
}

// Taken at the octree's border for a point out of the model, as the fronts' ideal points may be.
double size_at(const double* X) {
  vmesh_octant_rec* at = vmesh_mesh.root_octant;
  vmesh_front.last_size = vmesh_get_octree_mesh_size(&at, X, 0);
  return vmesh_front.last_size;
}

bool on_border(const double uv[2]) { return uv[0] == 0.0 || uv[0] == 1.0 || uv[1] == 0.0 || uv[1] == 1.0; }

struct target_rec {
  double *uv, *normal, *Pu, *Pv, *point;
  int* failed;
};

void clip(target_rec& t, const double* base, const double* d, double w, double m) {
  double X[3];
  for (int j = 0; j < 3; ++j) X[j] = base[j] + w * d[j];
  if (vmesh_clip_point_surface(vmesh_current.surface, t.uv, t.normal, t.Pu, t.Pv, t.point, X, 0.05 * m, 0.0, 0.1, 1,
                               0) == 0)
    *t.failed = 1;
  if (vmesh_current.planar == 1) copy3(t.normal, vmesh_current.normal);
}

[[noreturn]] void raise_at(int number, const double* X, const double* where) {
  enter_error(X, 0.55 * vmesh_front.last_size);
  VMESH_ERROR(VMESH_MANIP_ERROR, number + kind_offset(), kRoutine, "%d %e %e %e", vmesh_current.id, where[0],
              where[1], where[2]);
}

}  // namespace

void vmesh_generate_ideal_point(const double e[3], const double base[3], const double direction[3],
                                const double base_normal[3], double uv[2], double normal[3], double Pu[3],
                                double Pv[3], double point[3], const vmesh_edge_rec* edge, double size, double factor,
                                int* failed, int* border) {
  *failed = 0;
  *border = 0;
  target_rec t{uv, normal, Pu, Pv, point, failed};
  const double c = size;
  double s = c;
  if (edge->type != vmesh_current.type) {
    if (1.5 * vmesh_front.L < c) s = 2.0 / 3.0 * c;
    s *= vmesh_quad_front.size_factor;
  }
  double d[3];
  copy3(d, direction);
  double P0[3];
  for (int j = 0; j < 3; ++j) P0[j] = base[j] + s * factor * d[j];
  double m = size_ratio(c, size_at(P0), s) * s * factor;
  clip(t, base, d, m, m);
  if (on_border(uv)) *border = 1;
  if (vmesh_current.planar == 1 || *border == 1) return;

  bool shrunk = false;
  double k = 1.0, A = 0.0;
  for (int i = 1;; ++i) {
    const double C = dist2(point, base), I = C / (m * m);
    if (I > 0.8) {
      if (I > 4.0) unexpected(kRoutine);
      return;
    }
    if (shrunk) {
      if (I > 0.0625) return;
      raise_at(3651, point, point);
    }
    if (i > 5) {
      if (I > 0.25) return;
      enter_error(point, 0.55 * vmesh_front.last_size);
      VMESH_ERROR(VMESH_MANIP_ERROR, 3592 + kind_offset(), kRoutine, "%d %d %e %e %e", vmesh_current.id, 5, base[0],
                  base[1], base[2]);
    }
    if (C < vmesh_model.eps2 || *failed == 1) unexpected(kRoutine);
    double N[3];
    for (int j = 0; j < 3; ++j) N[j] = 0.5 * (base_normal[j] + normal[j]);
    cross(N, e, d);
    unit(d);
    m = size_ratio(c, size_at(point), s) * s * factor;
    // If the last pass gained little distance, the step overshoots by the ratio still lacking: a
    // point reached at 0.8 m gets a step of 1.25 m.
    double W = A / C > 0.81 ? m * m / std::sqrt(C) : m;
    for (;;) {
      // k records the total reduction; it falls below 0.1 after 22 cuts of 10 percent.
      if (k < 0.1) raise_at(3600, point, base);
      clip(t, base, d, W, m);
      if (dot(normal, vmesh_front.nA) > 0.0 && dot(normal, vmesh_front.nB) > 0.0) break;
      shrunk = true;
      W *= 0.9;
      k *= 0.9;
    }
    if (!(uv[0] > 0.0 && uv[0] < 1.0 && uv[1] > 0.0 && uv[1] < 1.0)) {
      *border = 1;
      return;
    }
    A = C;
  }
}
