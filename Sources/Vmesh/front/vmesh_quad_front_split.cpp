// The split of a quad of the front whose top side came out too long: a node on the top
// side and a triangle cut off one top corner, again on the smaller quad while its top
// stays long.
#include <cmath>

#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_front_private.h"

using namespace vmesh_front_detail;

namespace {

// Cuts a triangle off one top corner of a quad and keeps the quad record for the remainder.
// vmesh_split_quad picks the corner from the side lengths and corner cosines, top_node puts a node
// on the surface along the top side, and the edges, slots and element lists are then rewired so
// that both halves of the top stay open towards the front. With a large ratio it calls itself on
// the smaller quad, passing the new inner edge as one side and the matching half as the top.
const char* const kRoutine = "vmesh_split_quad";

[[noreturn]] void raise_bad_parameterization(double u, double v) {
  const vmesh_surface_rec* s = vmesh_current.surface;
  double X[3];
  vmesh_get_surface_point(s, u, v, X);
  enter_error(X, 0.0);
  VMESH_ERROR(VMESH_MANIP_ERROR, 3637, kRoutine, "%d %f %f", s->id, vmesh_map_surface_u(s, u),
              vmesh_map_surface_v(s, v));
}

// The surface data at (u, v): point, tangents and normal; a zero tangent or normal ends the run.
void evaluate(double u, double v, double P[3], double Pu[3], double Pv[3], double n[3]) {
  const vmesh_surface_rec* s = vmesh_current.surface;
  vmesh_get_surface_point(s, u, v, P);
  const double lu = vmesh_get_surface_u_tangent(s, u, v, Pu);
  const double lv = vmesh_get_surface_v_tangent(s, u, v, Pv);
  if (lu == 0.0 || lv == 0.0) raise_bad_parameterization(u, v);
  if (vmesh_current.planar == 1)
    copy3(n, vmesh_current.normal);
  else if (vmesh_get_tangent_normal(Pu, Pv, lu, lv, n) < 1e-20)
    raise_bad_parameterization(u, v);
}

bool bilinear(const vmesh_surface_rec* s) { return s->degree_u == 1 && s->degree_v == 1; }

// The new node on the top side at weight w of q3 (1 - w of q2).
vmesh_node_rec* top_node(vmesh_node_rec* const q[4], double w, bool at_q3, double m) {
  const vmesh_position_rec *r2 = q[2]->position, *r3 = q[3]->position;
  double uv[2] = {(1.0 - w) * r2->u + w * r3->u, (1.0 - w) * r2->v + w * r3->v};
  double P[3], Pu[3], Pv[3], n[3];
  // On a plane with a bilinear surface the interpolated parameters are evaluated directly;
  // otherwise the straight point between q2 and q3 is projected back onto the surface.
  if (vmesh_current.planar == 1 && bilinear(vmesh_current.surface)) {
    evaluate(uv[0], uv[1], P, Pu, Pv, n);
  } else {
    double X[3];
    for (int j = 0; j < 3; ++j) X[j] = (1.0 - w) * q[2]->point[j] + w * q[3]->point[j];
    // The projection starts from a corner whose stored surface data is usable, trying the end of
    // the top nearer the new node first, then the other end, then the bottom nodes. If none
    // qualifies, the mean of the four parameter pairs is evaluated instead.
    const int order[2][4] = {{2, 3, 1, 0}, {3, 2, 0, 1}};
    const vmesh_position_rec* start = nullptr;
    for (int k : order[at_q3 ? 1 : 0]) {
      const vmesh_position_rec* r = q[k]->position;
      if (interior(q[k]) && r != nullptr && r->flag == 0) {
        start = r;
        break;
      }
    }
    if (start != nullptr) {
      uv[0] = start->u, uv[1] = start->v;
      vmesh_get_surface_point(vmesh_current.surface, uv[0], uv[1], P);
      copy3(Pu, start->du), copy3(Pv, start->dv), copy3(n, start->n);
    } else {
      uv[0] = uv[1] = 0.0;
      for (vmesh_node_rec* x : {q[0], q[1], q[2], q[3]}) uv[0] += 0.25 * x->position->u, uv[1] += 0.25 * x->position->v;
      evaluate(uv[0], uv[1], P, Pu, Pv, n);
    }
    vmesh_project_point_surface(vmesh_current.surface, uv, n, Pu, Pv, P, X, 0.05 * m, 1e-6, 0);
    if (vmesh_current.planar == 1) copy3(n, vmesh_current.normal);
  }
  vmesh_node_rec* G = vmesh_create_node(P, uv, vmesh_current.type, vmesh_current.entity, vmesh_current.nodes);
  vmesh_position_rec* r = vmesh_new_position(G);
  r->u = uv[0], r->v = uv[1];
  copy3(r->du, Pu), copy3(r->dv, Pv), copy3(r->n, n);
  // Flag 0 declares the stored normal usable; node_normal and set_up_edge take other paths for a
  // flagged record.
  r->flag = 0;
  G->front_count = 2;
  return G;
}

vmesh_edge_rec* new_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e);
  return e;
}

void put_against(vmesh_edge_rec* e, void* elem, bool quad) {
  vmesh_edge_sides(e)->elem[0] = nullptr;
  vmesh_edge_sides(e)->elem[1] = elem;
  vmesh_link_edge_element(e, quad, elem);
}

// Cosine of the corner at X between the front direction t and the side towards Y.
double corner_cos(const vmesh_node_rec* X, const vmesh_node_rec* Y, const double t[3], const double n[3]) {
  double w[3];
  sub(Y->point, X->point, w);
  if (vmesh_current.planar != 1) {
    const double k = dot(w, n);
    for (int j = 0; j < 3; ++j) w[j] -= k * n[j];
  }
  return cosine(w, t);
}

}  // namespace

int vmesh_split_quad(vmesh_quad_rec* quad, vmesh_edge_rec* side_A, vmesh_edge_rec* side_B, vmesh_edge_rec* top,
                     double length_A, double length_B, double length_top, double cos_A, double cos_B,
                     const double n1[3], const double n2[3], const double e[3], const double left1[3],
                     const double left2[3], double ratio, double mean_size) {
  // Adding 1 keeps the compared values non-negative, growing as a corner narrows. The wider corner
  // loses the triangle, unless both are nearly equal and its side is clearly the shorter: with
  // cosines 0.1 and 0 at A and B, Y / X is 0.909, and a length ratio B to A of 0.7 moves the cut
  // to q3. Below 0.5 the quad is left untouched.
  const double X = cos_A + 1.0, Y = cos_B + 1.0;
  bool at_q3;
  if (cos_A > cos_B) {
    const double t = length_B / length_A;
    if (t < 0.5) return 0;
    at_q3 = Y / X > 0.9 && t < 0.75;
  } else {
    const double t = length_A / length_B;
    if (t < 0.5) return 0;
    at_q3 = !(X / Y > 0.9 && t < 0.75);
  }
  vmesh_node_rec* q[4] = {quad->node[0], quad->node[1], quad->node[2], quad->node[3]};
  const double t2 = q[2]->size, t3 = q[3]->size, m = mean_size;
  double d2 = t2, d3 = t3;  // G's distances to q2 and q3 are in this ratio
  // A long top gets its node closer to the corner being cut, leaving the larger part to the next
  // split. With sizes and mean 1 and the cut at q3, d2 is 2 and d3 is 1, so the node lies one
  // third of the top away from q3.
  if (ratio > 2.5) (at_q3 ? d2 : d3) += m;
  vmesh_node_rec* G = top_node(q, d2 / (d2 + d3), at_q3, m);
  (void)length_top;  // the caller's figure; the ratio already carries it

  vmesh_edge_rec* H = new_edge(G, q[2]);
  // The old top record keeps the half at q3 and H takes the half at q2. Both run from the q3 end
  // to the q2 end, so the elements below them belong in slot 1.
  vmesh_reconnect_edge(top, q[3], G);
  vmesh_face_rec* face;
  vmesh_edge_rec* I;
  if (at_q3) {
    vmesh_reconnect_quad(quad, q[0], q[1], q[2], G);
    I = new_edge(q[0], G);
    face = vmesh_create_face(q[3], q[0], G, vmesh_current.type, vmesh_current.entity, vmesh_current.faces, nullptr);
  } else {
    vmesh_reconnect_quad(quad, q[0], q[1], G, q[3]);
    I = new_edge(G, q[1]);
    face = vmesh_create_face(q[1], q[2], G, vmesh_current.type, vmesh_current.entity, vmesh_current.faces, nullptr);
  }
  face->id = -face->id;
  vmesh_edge_rec* side = at_q3 ? side_A : side_B;
  // The cut-off side now borders the triangle, so its element list and its slot must both change
  // from quad to face.
  vmesh_detach_item_list(vmesh_edge_quad_list(side), quad);
  vmesh_link_edge_face(side, face);
  for (void*& slot : vmesh_edge_sides(side)->elem)
    if (slot == quad) slot = face;
  // The inner edge runs q0 to G or G to q1; in either direction the quad lies on its right, slot
  // 1, and the triangle on its left. With both slots filled it has no open side.
  vmesh_edge_sides(I)->elem[1] = quad;
  vmesh_edge_sides(I)->elem[0] = face;
  I->open_sides = 0;
  vmesh_add_item_to_head(vmesh_edge_quad_list(I), quad);
  vmesh_link_edge_face(I, face);
  // The quad is unlinked first because put_against links an element again, which would list the
  // quad twice when it stays below this half.
  vmesh_detach_item_list(vmesh_edge_quad_list(top), quad);
  put_against(top, at_q3 ? static_cast<void*>(face) : quad, !at_q3);
  put_against(H, at_q3 ? static_cast<void*>(quad) : face, at_q3);
  H->open_sides = top->open_sides;
  if (!(ratio > 2.5)) return top->open_sides;

  // The smaller quad may still be too long at the top.
  vmesh_edge_rec* new_top = at_q3 ? H : top;
  // Nodes 2 and 3 of the reconnected quad are again the ends of its top, and new_top runs from
  // node 3 to node 2, as the next call expects.
  vmesh_node_rec* a = quad->node[2];
  vmesh_node_rec* b = quad->node[3];
  const double top_length = std::sqrt(dist2(a->point, b->point));
  const double mean = 0.5 * (a->size + b->size);
  double t[3];
  if (at_q3) {
    if (vmesh_current.planar == 1) copy3(t, e); else cross(left1, n1, t);
    const double c = corner_cos(q[0], G, t, n1);
    return vmesh_split_quad(quad, I, side_B, new_top, std::sqrt(dist2(G->point, q[0]->point)), length_B, top_length,
                            c, cos_B, n1, n2, e, left1, left2, top_length / mean, mean);
  }
  if (vmesh_current.planar == 1) {
    // Seen from the second bottom node, the base runs back towards the first one, hence the
    // reversed direction.
    for (int j = 0; j < 3; ++j) t[j] = -e[j];
  } else {
    cross(left2, n2, t);
    for (double& x : t) x = -x;
  }
  const double c = corner_cos(q[1], G, t, n2);
  return vmesh_split_quad(quad, side_A, I, new_top, length_A, std::sqrt(dist2(G->point, q[1]->point)), top_length,
                          cos_A, c, n1, n2, e, left1, left2, top_length / mean, mean);
}
