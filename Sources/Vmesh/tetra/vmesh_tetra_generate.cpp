// One tetrahedron on one front face: the base face and its ideal apex from the node sizes
// and the octree, the apex chosen by the neighbourhood search, the new edges and faces,
// the closing of the faces shared with the front and the front counts.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Advances the front by one tetrahedron per call. vmesh_generate_tetra takes the open side of a
// face, derives its normal and a size-weighted foot point, turns them into an ideal apex and lets
// the neighbourhood search offer an existing node before it creates one. It then closes the side
// faces that exist, creates the missing ones and adjusts the front counts to match. Intermediate
// results live in the global base face and front state, which the search may overwrite, so what is
// needed afterwards is copied or set again.
const char* kRoutine = "vmesh_generate_tetra";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The three coordinates one after another: the compiler kept such short loops as loops.
template <class F>
void per_coordinate(F f) {
  f(0), f(1), f(2);
}

void face_centroid(const vmesh_face_rec* f, double c[3]) {
  for (int j = 0; j < 3; ++j) c[j] = (f->node[0]->point[j] + f->node[1]->point[j] + f->node[2]->point[j]) / 3.0;
}

// Records the region, the face and the edges with count 0, unless the run is already terminating,
// and then raises the error. f and single edges may be null.
[[noreturn]] void front_inconsistency(vmesh_face_rec* f, vmesh_edge_rec* const* edges, int n) {
  if (vmesh_model.run_terminating == 0) {
    vmesh_add_error_region(vmesh_front_state.region);
    if (f != nullptr) vmesh_add_error_face(f);
    for (int i = 0; i < n; ++i)
      if (edges[i] != nullptr && edges[i]->front == 0) vmesh_add_error_edge(edges[i]);
    double c[3];
    if (f != nullptr) {
      face_centroid(f, c);
      vmesh_mark_error_point(c, 0.0);
    }
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3668, kRoutine, "%d", vmesh_front_state.region->id);
}

// Sides in the face's own order: side 0 sees (1, 2, 3), side 1 sees (2, 1, 3).
void set_base_face(vmesh_face_rec* f, int side) {
  vmesh_base_face_rec& b = vmesh_base_face;
  b.face = f;
  // Swapping two nodes for side 1 turns the node-order normal into the open side, so the apex lies
  // along +n in both cases.
  b.node[0] = side == 0 ? f->node[0] : f->node[1];
  b.node[1] = side == 0 ? f->node[1] : f->node[0];
  b.node[2] = f->node[2];
  for (int i = 0; i < 3; ++i) {
    // Edge i joins the other two nodes and so lies opposite node i; the front updates rely on this
    // numbering.
    b.edge[i] = vmesh_get_face_edge(f, b.node[(i + 1) % 3], b.node[(i + 2) % 3]);
    // The neighbour faces across the edge are looked for from its face list after the base geometry.
    vmesh_prefetch_edge_faces(b.edge[i]);
    per_coordinate([&](int j) { b.P[i][j] = b.node[i]->point[j]; });
  }
}

// The base quantities of the front state; false for a face of zero area.
bool set_base_geometry() {
  vmesh_front_state_rec& s = vmesh_front_state;
  const vmesh_base_face_rec& b = vmesh_base_face;
  for (int i = 0; i < 3; ++i) {
    s.h[i] = b.node[i]->size;
    const double* from = b.P[(i + 1) % 3];
    const double* to = b.P[(i + 2) % 3];
    per_coordinate([&](int j) { s.e[i][j] = to[j] - from[j]; });
    s.L[i] = std::sqrt(dot(s.e[i], s.e[i]));
  }
  double c[3];
  cross(s.e[0], s.e[1], c);
  // This length is twice the area. When it is below eps2, n, W, rho and C keep their old values,
  // so the caller must not go on.
  const double a = std::sqrt(dot(c, c));
  if (a < vmesh_model.eps2) return false;
  per_coordinate([&](int j) { s.n[j] = c[j] / a; });
  const double* h = s.h;
  // Each pair of nodes shares a weight of 1, the smaller size taking the larger part. Sizes (1, 3,
  // 3) give 1.5, 0.75 and 0.75, which pulls W towards node 0; equal sizes give the centroid.
  const double w1 = h[2] / (h[2] + h[0]) + h[1] / (h[1] + h[0]);
  const double w2 = h[2] / (h[2] + h[1]) + h[0] / (h[0] + h[1]);
  const double w3 = h[1] / (h[1] + h[2]) + h[0] / (h[0] + h[2]);
  per_coordinate([&](int j) { s.W[j] = (w1 * b.P[0][j] + w2 * b.P[1][j] + w3 * b.P[2][j]) / (w1 + w2 + w3); });
  // The angle at node 2 gives the circumradius rho and, at rho * cos3 from the middle of edge 2,
  // the circumcentre C. For an obtuse angle C falls beyond that edge. The max keeps rounding from
  // handing sqrt a negative number.
  const double cos3 = -dot(s.e[0], s.e[1]) / (s.L[0] * s.L[1]);
  const double sin3 = std::sqrt(std::max(0.0, 1.0 - cos3 * cos3));
  s.rho = s.L[2] / (2.0 * sin3);
  double t[3];
  cross(s.n, s.e[2], t);
  per_coordinate([&](int j) { s.C[j] = 0.5 * (b.P[0][j] + b.P[1][j]) + t[j] * s.rho * cos3 / s.L[2]; });
  return true;
}

void lower_corners(vmesh_octant_rec* o, double value) {
  for (int i = 0; i < 8; ++i) {
    vmesh_octree_corner_rec* c = vmesh_get_octant_corner(o, i);
    if (c != nullptr && c->value > value) c->value = static_cast<float>(value);
  }
}

void mark_children(vmesh_octant_rec* o) {
  if (o->status != VMESH_OCTANT_DIVIDED) return;
  // A marked child is no longer EMPTY, so a later visit under a kept octree lowers its corners
  // instead of refining it again.
  for (int i = 0; i < 8; ++i) vmesh_get_octant_child(o, i)->status = VMESH_OCTANT_REGION_NODES;
}

}  // namespace

void vmesh_adapt_front_octree(vmesh_octant_rec* O, int mapped, double M) {
  vmesh_front_state_rec& s = vmesh_front_state;
  const double a = 0.5 * O->size;
  const double S = vmesh_settings.eff_octant_excess;
  const double Q = s.size_limit;
  // An octant fine enough for the limit only has its corner values lowered. With size 4 and S = 1,
  // a is 2: a limit of 2.5 ends here, one of 0.5 goes on to the branches below.
  if (Q >= a * S) {
    lower_corners(O, Q);
  } else if (mapped != 0) {
    // The factor equals 1 / 0.85. Near a mapped boundary the mean edge length M sets the size, not
    // the limit Q.
    const double Mp = M * 1.1764705882352942;
    if (Mp <= a * S) {
      if (Q < 0.5 * a * S) s.small_size = 1;
      if (O->status == VMESH_OCTANT_EMPTY) {
        vmesh_refine_octant_uniformly(O, 1, Mp);
        mark_children(O);
      } else if (O->status != VMESH_OCTANT_DIVIDED) {
        lower_corners(O, a);
      }
    } else {
      lower_corners(O, std::min(Mp, a));
    }
  } else if (s.keep_octree != 1 && s.mapped_boundary != 1) {
    vmesh_refine_octant_uniformly(O, 1, Q);
  } else if (O->status == VMESH_OCTANT_EMPTY) {
    if (Q < 0.5 * a * S) s.small_size = 1;
    // The requested size stays at 0.55 a or above: a = 2, S = 1 and Q = 0.5 ask for 1.1 and set
    // small_size, as 0.5 is below 1.
    vmesh_refine_octant_uniformly(O, 1, std::max(0.55 * a, Q));
    mark_children(O);
  } else if (O->status != VMESH_OCTANT_DIVIDED) {
    lower_corners(O, a);
  }
}

namespace {

// Height of the ideal apex above W.
double ideal_height(const vmesh_face_rec* f, double* G_out, double* M_out) {
  vmesh_front_state_rec& s = vmesh_front_state;
  const double* h = s.h;
  // Harmonic mean of the sizes at the ends of each edge, which leans to the smaller one: 1 and 3
  // give 1.5.
  const double t[3] = {2 * h[1] * h[2] / (h[1] + h[2]), 2 * h[2] * h[0] / (h[2] + h[0]), 2 * h[0] * h[1] / (h[0] + h[1])};
  const double G = (t[0] + t[1] + t[2]) / 3.0;
  const double M = (s.L[0] + s.L[1] + s.L[2]) / 3.0;
  s.G = G;
  *G_out = G;
  *M_out = M;
  s.quad_near_face = 0;
  double r = s.quad_ratio;
  if (s.mapped_boundary == 1 && f->type == VMESH_REGION) {
    bool near = false;
    for (vmesh_node_rec* n : f->node)
      if (vmesh_is_mapped_owner(n->type, n->entity) != 0) near = true;
    if (near) {
      s.quad_near_face = 1;
      r = M / G;
      s.quad_ratio = r;
    }
  }
  double fsum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double L = s.L[i];
    // A short edge lowers the apex by half its relative shortfall: L at half of t[i] gives 0.75.
    double fi = L >= 0.85 * t[i] ? 1.0 : 1.0 + (L / t[i] - 1.0) / 2.0;
    if (r < 1.5 && 0.95 * L > t[i]) {
      // Overlong edges lower the apex only while r is below 1.5, and more as r falls. With p =
      // 0.8, r = 1.25 gives 0.9 and r = 0.75 gives 0.72. Both formulas yield p at q = 1, so there
      // is no jump.
      const double q = 2.0 * (1.5 - r);
      const double p = t[i] / L;
      fi = q <= 1.0 ? 1.0 + (p - 1.0) * q : p * ((1.0 - p) * (1.0 - q) + 1.0);
    }
    fsum += fi;
  }
  double F = fsum / 3.0;
  if (s.has_pyrams != 0) {
    const int other = 1 - s.side;
    if (f->elem[other].type() == VMESH_ELEM_PYRAM) F = 0.5 * (F + 1.0);
  }
  // 0.8164965809 is sqrt(2/3), the height of a regular tetrahedron with edge 1.
  return s.height_factor * F * 0.8164965809 * G;
}

// Final height from the octree size at the first ideal point, and that point's octant.
double final_height(double H0, double G, double M, vmesh_octant_rec** octant) {
  vmesh_front_state_rec& s = vmesh_front_state;
  double P0[3];
  per_coordinate([&](int j) { P0[j] = s.W[j] + H0 * s.n[j]; });
  vmesh_octant_rec* O = vmesh_find_terminal_octant_near(vmesh_base_face.node[0]->octant, P0);
  if (s.region->factor != 0.0f) {
    vmesh_adapt_front_octree(O, s.quad_near_face, M);
    // The adaptation may have divided the octant, so the terminal one is looked up again.
    O = vmesh_find_terminal_octant(O, P0);
  }
  const double sz = vmesh_get_octree_mesh_size(&O, P0, 0);
  *octant = O;
  // With sz equal to G, b is H0 and the height stays. G = 1, H0 = 0.8 and sz = 0.8 give b = 1, k =
  // 0.8, then 0.775 and a height of 0.62. The limits keep the final k between 0.625 and 1.5.
  const double b = G + H0 - sz;
  double k;
  if (sz < G) {
    k = H0 < 0.66666667 * b ? 0.66666667 : H0 / b;
    k = 1.0 - 1.125 * (1.0 - k);
  } else {
    // A b of zero or less fails the test and takes 2, so it never becomes the divisor.
    k = H0 <= 2.0 * b ? H0 / b : 2.0;
    if (sz > G) k = 1.0 + (k - 1.0) / 2.0;
  }
  return k * H0;
}

bool side_holds(const vmesh_face_rec* f, int s) { return f->elem[s].filled(); }

// The edge from the apex to a base node: among twins on the boundary, the one on the
// region's side of the base face.
vmesh_edge_rec* apex_edge(vmesh_node_rec* R, vmesh_node_rec* node, vmesh_node_rec* o1, vmesh_node_rec* o2) {
  vmesh_edge_rec* e = vmesh_find_edge(R, node);
  // Twins are sought only when both the apex and the edge lie on the boundary. A null result tells
  // the caller that the edge has yet to be created.
  if (e == nullptr || R->type == VMESH_REGION || e->type == VMESH_REGION) return e;
  if (vmesh_find_next_edge(R, node, e) == nullptr) return e;
  for (vmesh_edge_rec* c = e; c != nullptr; c = vmesh_find_next_edge(R, node, c))
    if (vmesh_check_duplicated_edge_region(c, o1, o2, vmesh_front_state.region, 1) == 1) return c;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
}

// Puts the tetrahedron into the side of an existing face that it closes.
void close_face(vmesh_face_rec* f, vmesh_tetra_rec* t, vmesh_node_rec* opposite) {
  int s;
  if (f->type == VMESH_REGION) {
    s = 1;
  } else if (side_holds(f, 0)) {
    if (side_holds(f, 1)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    s = 1;
  } else if (side_holds(f, 1)) {
    s = 0;
  } else {
    const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(f->entity);
    // With both sides empty, the entity's regions decide. If they are the same, the side where the
    // opposite node lies is taken; the face normal points to side 0.
    if (e->first_region != e->second_region) {
      s = e->first_region == vmesh_front_state.region ? 0 : 1;
    } else {
      double m[3];
      if (vmesh_get_face_normal(f, m) == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
      const double d[3] = {opposite->point[0] - f->node[0]->point[0], opposite->point[1] - f->node[0]->point[1],
                           opposite->point[2] - f->node[0]->point[2]};
      s = dot(d, m) > 0.0 ? 0 : 1;
    }
  }
  f->elem[s].set(VMESH_ELEM_TETRA, t);
}

void report_progress() {
  vmesh_front_state_rec& s = vmesh_front_state;
  const double v = s.region->volume;
  // At most one step is reported per call. A progress_share of 50, a step of 0.3 and smoothing on
  // give a share of 12. After the last step the threshold becomes 2.0, which ends the reports for
  // a meshed share near 1.
  if (v <= 0.0 || s.meshed_volume / v <= s.progress_step) return;
  const double share = s.progress_share * s.progress_step * (vmesh_settings.o.smoothing != 0 ? 0.8 : 1.0);
  zelto_report_task_progress(1, s.progress_percent + share);
  s.progress_step += 0.1;
  if (s.progress_step >= 0.9999) s.progress_step = 2.0;
}

}  // namespace

void vmesh_generate_tetra(void* face_slot, void* user) {
  (void)user;
  vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_face_rec* f = *static_cast<vmesh_face_rec**>(face_slot);
  const int side = s.side;
  // Counted before any return, so an outer call whose search leads back here notices it.
  ++s.mesh_changes;
  if (f == nullptr || f->id == 0 || !f->elem[side].made() || side_holds(f, side)) return;
  vmesh_region_rec* region = s.region;
  set_base_face(f, side);
  s.moved_point = 0;
  vmesh_base_face_rec& b = vmesh_base_face;
  // The base face itself counts on its three edges, so a missing edge or a count of 0 means that
  // front and mesh disagree.
  for (int i = 0; i < 3; ++i)
    if (b.edge[i] == nullptr || b.edge[i]->front == 0) front_inconsistency(f, b.edge, 3);
  if (!set_base_geometry()) {
    if (vmesh_model.run_terminating == 0) {
      vmesh_add_error_region(region);
      vmesh_add_error_face(f);
      double c[3];
      face_centroid(f, c);
      vmesh_mark_error_point(c, 0.0);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3698, kRoutine, "%d", region->id);
  }
  double G = 0.0, M = 0.0;
  const double H0 = ideal_height(f, &G, &M);
  vmesh_octant_rec* ideal_octant = nullptr;
  const double H = final_height(H0, G, M, &ideal_octant);
  double P[3];
  per_coordinate([&](int j) { P[j] = s.W[j] + H * s.n[j]; });
  // The search may overwrite the base face record: the marks are cleared from copies.
  vmesh_edge_rec* const marked_edges[3] = {b.edge[0], b.edge[1], b.edge[2]};
  vmesh_node_rec* const marked_nodes[3] = {b.node[0], b.node[1], b.node[2]};
  s.entity_mark = 0;
  vmesh_mark_base_face_neighbourhood(f, marked_edges, marked_nodes, 1);
  s.abandoned = 0;
  // Read after this call's own increment, so a later difference stems from the search.
  const unsigned changes = s.mesh_changes;
  s.ideal_octant = ideal_octant;
  vmesh_node_rec* R = vmesh_search_region_point_neighbourhood(P, H);
  // Cleared before the return below, so an abandoned attempt leaves no marks behind.
  vmesh_mark_base_face_neighbourhood(f, marked_edges, marked_nodes, 0);
  if (R == nullptr) {
    // The search may have removed the face or filled its side; then there is nothing left to
    // build.
    if (s.abandoned != 0 || f->id == 0 || side_holds(f, side)) return;
    R = vmesh_create_node(P, nullptr, VMESH_REGION, region, s.nodes);
    if (s.moved_point != 0) R->provisional = 1;
  }
  // The search may have remeshed or made tetras: the base face record is then set again.
  if (s.mesh_changes != changes) set_base_face(f, side);
  vmesh_node_rec* const* node = b.node;
  vmesh_edge_rec* re[3];
  for (int i = 0; i < 3; ++i) {
    re[i] = apex_edge(R, node[i], node[(i + 1) % 3], node[(i + 2) % 3]);
    if (re[i] == nullptr) continue;
    // A count of 0 means no front face is left at this edge, so no new tetrahedron can use it.
    // VMESH_FRONT_FREE is a separate value, turned into 0 so that the counting below starts from
    // zero.
    if (re[i]->front == 0) {
      if (vmesh_model.run_terminating == 0) {
        vmesh_add_error_region(region);
        vmesh_add_error_edge(re[i]);
        double m[3];
        for (int j = 0; j < 3; ++j) m[j] = 0.5 * (re[i]->node[0]->point[j] + re[i]->node[1]->point[j]);
        const double d[3] = {re[i]->node[1]->point[0] - re[i]->node[0]->point[0],
                             re[i]->node[1]->point[1] - re[i]->node[0]->point[1],
                             re[i]->node[1]->point[2] - re[i]->node[0]->point[2]};
        vmesh_mark_error_point(m, 0.55 * std::sqrt(dot(d, d)));
      }
      VMESH_ERROR(VMESH_MANIP_ERROR, 3668, kRoutine, "%d", region->id);
    }
    if (re[i]->front == VMESH_FRONT_FREE) vmesh_set_edge_front(re[i], 0);
  }
  // Taken before the free value becomes 0, so that the notification below receives the node's
  // former state.
  const int32_t R_before = R->front;
  if (R->front == VMESH_FRONT_FREE) R->front = 0;
  // Existing side faces: the face over edge i needs the apex edges to both its ends.
  static const int ends[3][2] = {{2, 1}, {0, 2}, {1, 0}};
  vmesh_face_rec* side_face[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int bi = ends[i][0], ci = ends[i][1];
    // A missing apex edge means a missing face. The edges must therefore be created after this
    // loop, not before it.
    if (re[bi] == nullptr || re[ci] == nullptr) continue;
    if (R->type == VMESH_VERTEX || R->type == VMESH_CURVE)
      side_face[i] = vmesh_get_common_face_tetra(R, node[bi], node[ci], b.edge[i], re[ci], re[bi], region, node[i]);
    else
      side_face[i] = vmesh_find_face(b.edge[i], R);
    if (side_face[i] != nullptr && side_face[i]->id == 0) side_face[i] = nullptr;
  }
  vmesh_tetra_rec* t = vmesh_create_tetra(node[0], node[1], node[2], R, region, s.tetras);
  f->elem[side].set(VMESH_ELEM_TETRA, t);
  for (int i = 0; i < 3; ++i)
    if (re[i] == nullptr) re[i] = vmesh_create_edge(node[i], R, VMESH_REGION, region, s.edges);
  // Change in the number of front faces: 1 for a new side face, -1 for an existing one that is now
  // closed.
  int d[3];
  for (int i = 0; i < 3; ++i) {
    if (side_face[i] != nullptr) {
      close_face(side_face[i], t, node[i]);
      d[i] = -1;
      continue;
    }
    const int bi = ends[i][0], ci = ends[i][1];
    // This node order turns the normal into the new tetrahedron, which therefore goes into side 0,
    // while side 1 becomes the front. Base nodes (0,0,0), (1,0,0), (0,1,0) and R = (0,0,1) give
    // (-1,-1,-1) for face 0.
    vmesh_face_rec* nf = vmesh_create_face(R, node[bi], node[ci], VMESH_REGION, region, s.faces,
                                           vmesh_mesh.region_face_pool);
    nf->elem[0].set(VMESH_ELEM_TETRA, t);
    vmesh_link_edge_face(b.edge[i], nf);
    vmesh_link_edge_face(re[bi], nf);
    vmesh_link_edge_face(re[ci], nf);
    d[i] = 1;
  }
  s.meshed_volume += vmesh_get_tetra_volume(t);
  const int32_t before[3] = {node[0]->front, node[1]->front, node[2]->front};
  // Each count changes by the faces that touch the node or edge, with -1 for the base face leaving
  // the front. Three new faces give R 3, each base node 1, each apex edge 2 and each base edge 0;
  // three closed faces give every node -3 and every edge -2.
  R->front += d[0] + d[1] + d[2];
  node[0]->front += d[1] + d[2] - 1;
  node[1]->front += d[0] + d[2] - 1;
  node[2]->front += d[0] + d[1] - 1;
  vmesh_node_front_changed(R, R_before);
  for (int i = 0; i < 3; ++i) vmesh_node_front_changed(node[i], before[i]);
  vmesh_add_edge_front(re[0], d[1] + d[2]);
  vmesh_add_edge_front(re[1], d[0] + d[2]);
  vmesh_add_edge_front(re[2], d[0] + d[1]);
  for (int i = 0; i < 3; ++i) vmesh_add_edge_front(b.edge[i], d[i] - 1);
  assert(vmesh_check_front_chain(R) && vmesh_check_front_chain(node[0]) && vmesh_check_front_chain(node[1]) &&
         vmesh_check_front_chain(node[2]));
  report_progress();
}
