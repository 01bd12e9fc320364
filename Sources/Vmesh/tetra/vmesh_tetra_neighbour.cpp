// The neighbouring front face across one edge of the base face and its far node: the
// preferred apex where the front folds, and the check of the boundary's orientation.
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"

namespace {

// Walks the faces on one edge of the base face and picks the far node of the face whose normal
// towards the region has the smallest cosine with the base normal. A helper first drops faces
// whose side is already taken and turns the normal of the others towards their open side. The base
// face, region and marks come from the shared vmesh_base_face and vmesh_front_state, which must be
// filled in before the call. On an edge where orientation matters, a contradicting normal either
// drops the face or ends in a topology error.
const char* kRoutine = "vmesh_get_neighbour_node";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

[[noreturn]] void zero_area() {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3698, kRoutine, "%d", vmesh_front_state.region->id);
}

int kind_column(int type) { return type == VMESH_SURFACE ? 0 : (type == VMESH_PATCH ? 1 : 2); }

// The outer normals of the two faces contradict each other.
[[noreturn]] void topology_error(const vmesh_face_rec* base, const vmesh_face_rec* f) {
  if (vmesh_model.run_terminating == 0) {
    vmesh_add_error_region(vmesh_front_state.region);
    vmesh_add_error_face(const_cast<vmesh_face_rec*>(base));
    vmesh_add_error_face(const_cast<vmesh_face_rec*>(f));
  }
  if (f->type == VMESH_REGION) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const int col = kind_column(f->type);
  const int fid = vmesh_get_owner_id(f->type, f->entity);
  if (base->type == VMESH_REGION) {
    // Indexed by the neighbour's kind alone, as a region-owned base has no boundary id to report.
    // Below, rows are the base's kind: a patch base with a surface neighbour gives codes[1][0],
    // 3420.
    static const int codes[3] = {3419, 3423, 3427};
    VMESH_ERROR(VMESH_MANIP_ERROR, codes[col], kRoutine, "%d", fid);
  }
  static const int codes[3][3] = {{3416, 3417, 3418}, {3420, 3421, 3422}, {3424, 3425, 3426}};
  VMESH_ERROR(VMESH_MANIP_ERROR, codes[kind_column(base->type)][col], kRoutine, "%d %d",
              vmesh_get_owner_id(base->type, base->entity), fid);
}

bool open_side(const vmesh_face_rec* f, int s) { return f->elem[s].open(); }

// The normal of f towards its side open to the region; false when f is to be skipped.
bool open_normal(const vmesh_face_rec* f, const double Pi[3], const double Q[3], double m[3]) {
  vmesh_region_rec* R = vmesh_front_state.region;
  if (f->type == VMESH_REGION) {
    if (f->entity != R || !open_side(f, 1)) return false;
    if (vmesh_get_face_opposite_normal(f, m) == 0.0) zero_area();
    return true;
  }
  if (f->type != VMESH_SURFACE && f->type != VMESH_PATCH && f->type != VMESH_SHELL)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  if (!f->elem[0].made()) return false;
  if (vmesh_front_state.entity_mark == 1 && vmesh_get_owner_mark(f->type, f->entity) == 1) return false;
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(f->entity);
  // With the same region on both sides the owner can't tell which side is meant, so the side
  // facing Pi is taken. A dot product of zero falls to side 1 with the normal reversed.
  if (e->first_region == e->second_region) {
    if (vmesh_get_face_normal(f, m) == 0.0) zero_area();
    const double d[3] = {Pi[0] - Q[0], Pi[1] - Q[1], Pi[2] - Q[2]};
    int s = 0;
    if (dot(d, m) <= 0.0) {
      s = 1;
      for (int j = 0; j < 3; ++j) m[j] = -m[j];
    }
    return open_side(f, s);
  }
  if (e->first_region == R) {
    if (!open_side(f, 0)) return false;
    if (vmesh_get_face_normal(f, m) == 0.0) zero_area();
    return true;
  }
  if (e->second_region == R) {
    if (!open_side(f, 1)) return false;
    if (vmesh_get_face_opposite_normal(f, m) == 0.0) zero_area();
    return true;
  }
  return false;
}

}  // namespace

// The cosine is both input and output: the caller sets the bound to beat, and the normal, face and
// cosine are written only when a face goes below it. A null result leaves all three untouched.
vmesh_node_rec* vmesh_get_neighbour_node(int i, double normal_out[3], vmesh_face_rec** face_out, double* cosine) {
  const vmesh_base_face_rec& b = vmesh_base_face;
  const vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_edge_rec* edge = b.edge[i];
  const double* Pi = b.P[i];
  const double* n = s.n;
  const bool crossing = edge->front > 2 || edge->type != VMESH_REGION;
  double a[3] = {};
  if (crossing) cross(n, s.e[i], a);
  const double* K1 = edge->node[0]->point;
  vmesh_node_rec* chosen = nullptr;
  for (vmesh_face_rec* f : vmesh_edge_faces(edge)) {
    if (f == b.face || f->id <= 0) continue;
    vmesh_node_rec* Q = vmesh_get_face_far_node(f, edge->node[0], edge->node[1]);
    if (Q == nullptr || Q->front == 0) continue;
    const double d[3] = {Q->point[0] - Pi[0], Q->point[1] - Pi[1], Q->point[2] - Pi[2]};
    if (dot(d, n) <= 0.0) continue;
    double m[3];
    if (!open_normal(f, Pi, Q->point, m)) continue;
    if (s.entity_mark == 1 && vmesh_get_owner_mark(Q->type, Q->entity) == 1) continue;
    const double v = dot(n, m);
    if (v < *cosine) {
      bool keep = true;
      if (crossing) {
        const double q[3] = {Q->point[0] - K1[0], Q->point[1] - K1[1], Q->point[2] - K1[2]};
        const double qa = dot(q, a);
        // With nearly parallel normals, a, which is perpendicular to n, says little about m: for
        // unit vectors at v = 0.95 the part of m across n is at most 0.31. The position of Q
        // relative to the edge decides instead.
        if (v <= -0.95 || v >= 0.95) {
          keep = (qa >= 0.0 && v <= 0.0) || (qa < 0.0 && v >= 0.0);
        } else if (dot(a, m) <= 0.0) {
          // More than two front faces can pair up differently here, so a mismatch only drops this
          // one; otherwise it is an error.
          if (edge->front > 2)
            keep = false;
          else
            topology_error(b.face, f);
        }
      }
      if (keep) {
        *cosine = v;
        chosen = Q;
        *face_out = f;
        for (int j = 0; j < 3; ++j) normal_out[j] = m[j];
      }
    }
    // A count of two leaves one partner besides the base face, so the first face to pass the
    // filters ends the search, kept or not.
    if (edge->front == 2) break;
  }
  return chosen;
}
