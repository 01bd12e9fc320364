// Labelling of the local configurations of the swaps and the elements of their
// candidates, in the common orientation of the entity's elements.
#include <initializer_list>

#include "Vmesh/vmesh_iso.h"
#include "vmesh_improve_local.h"

namespace vmesh_improve_local {

namespace {

vmesh_node_rec* after(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* x, int i) {
  return vmesh_get_elem_node_after(nodes, n, x, i);
}

// The live quad on the edge that runs from a to b.
vmesh_quad_rec* quad_running(const vmesh_edge_rec* e, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (vmesh_record_list_rec* l = vmesh_edge_quads(e); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    if (q->id != 0 && after(q->node, 4, a, 1) == b) return q;
  }
  return nullptr;
}

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}

// A configuration whose boundary passes twice through a node is never treated.
bool distinct(std::initializer_list<const vmesh_node_rec*> nodes) {
  for (auto i = nodes.begin(); i != nodes.end(); ++i)
    for (auto j = i + 1; j != nodes.end(); ++j)
      if (*i == *j) return false;
  return true;
}

void set_quad(vmesh_remesh_rec& r, int i, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
  r.quads[i][0] = a, r.quads[i][1] = b, r.quads[i][2] = c, r.quads[i][3] = d;
}

}  // namespace

bool get_quad_pair(vmesh_edge_rec* edge, quad_pair_rec* c) {
  if (vmesh_edge_has_faces(edge)) return false;
  c->edge = edge;
  c->E1 = edge->node[0], c->E2 = edge->node[1];
  c->A1 = quad_running(edge, c->E1, c->E2);
  c->A2 = quad_running(edge, c->E2, c->E1);
  if (c->A1 == nullptr || c->A2 == nullptr) return false;
  c->N = after(c->A1->node, 4, c->E2, 1);
  c->M = after(c->A1->node, 4, c->E2, 2);
  c->p = after(c->A2->node, 4, c->E1, 1);
  c->L = after(c->A2->node, 4, c->E1, 2);
  return distinct({c->E1, c->E2, c->N, c->M, c->p, c->L});
}

bool get_three_quads(vmesh_node_rec* O, three_quad_rec* c) {
  if (O->num_edges != 3 || O->edges == nullptr) return false;
  for (vmesh_record_list_rec* l = O->edges; l != nullptr; l = l->next)
    if (vmesh_edge_has_faces(static_cast<vmesh_edge_rec*>(l->item))) return false;
  auto* first = static_cast<vmesh_edge_rec*>(O->edges->item);
  c->O = O;
  c->p = other_end(first, O);
  c->b = quad_running(first, O, c->p);
  c->a = quad_running(first, c->p, O);
  if (c->a == nullptr || c->b == nullptr) return false;
  c->h = after(c->b->node, 4, O, 2);
  c->e = after(c->b->node, 4, O, 3);
  c->f = after(c->a->node, 4, O, 1);
  c->m = after(c->a->node, 4, O, 2);
  vmesh_edge_rec* oe = vmesh_find_edge(O, c->e);
  if (oe == nullptr) return false;
  c->d = quad_running(oe, O, c->e);
  if (c->d == nullptr || c->d == c->a || c->d == c->b) return false;
  c->o = after(c->d->node, 4, O, 2);
  return after(c->d->node, 4, O, 3) == c->f && distinct({O, c->p, c->h, c->e, c->o, c->f, c->m});
}

bool get_face_quad(vmesh_face_rec* T, int k, face_quad_rec* c) {
  c->T = T;
  c->U = T->node[k];
  c->S = T->node[(k + 1) % 3];
  c->P = T->node[(k + 2) % 3];
  vmesh_edge_rec* e = vmesh_find_edge(c->P, c->S);
  if (e == nullptr || e->id == 0 || !vmesh_is_interior_edge(e)) return false;
  c->A = quad_running(e, c->P, c->S);
  if (c->A == nullptr) return false;
  c->B = after(c->A->node, 4, c->P, 2);
  c->C = after(c->A->node, 4, c->P, 3);
  return distinct({c->U, c->P, c->S, c->B, c->C});
}

vmesh_remesh_rec quad_pair_turn(const quad_pair_rec& c, int which) {
  vmesh_remesh_rec r;
  r.old_quads[0] = c.A1, r.old_quads[1] = c.A2;
  r.n_old_quads = 2, r.n_quads = 2;
  if (which == 0) {
    set_quad(r, 0, c.p, c.L, c.M, c.E1);
    set_quad(r, 1, c.M, c.L, c.E2, c.N);
  } else {
    set_quad(r, 0, c.p, c.N, c.M, c.E1);
    set_quad(r, 1, c.p, c.L, c.E2, c.N);
  }
  // A1 = (E2, N, M, E1) and A2 = (E1, p, L, E2) around the edge E2-E1: the turn to p-N is
  // the clean-up's first rotation, the turn to L-M its second.
  r.edit = [c, which] {
    vmesh_node_rec* const p[6] = {c.E2, c.E1, c.N, c.M, c.L, c.p};
    vmesh_rotate_quad_edge(which == 1 ? 1 : 2, c.A1, c.A2, c.edge, p);
  };
  return r;
}

namespace {

vmesh_remesh_rec three_quad_shape(const three_quad_rec& c, int which) {
  vmesh_remesh_rec r;
  r.old_quads[0] = c.a, r.old_quads[1] = c.b, r.old_quads[2] = c.d;
  r.n_old_quads = 3;
  switch (which) {
    case 0:
      r.n_quads = 3;
      set_quad(r, 0, c.O, c.o, c.f, c.m);
      set_quad(r, 1, c.O, c.m, c.p, c.h);
      set_quad(r, 2, c.O, c.h, c.e, c.o);
      return r;
    case 1:
      set_quad(r, 0, c.h, c.e, c.o, c.p);
      set_quad(r, 1, c.p, c.o, c.f, c.m);
      break;
    case 2:
      set_quad(r, 0, c.h, c.f, c.m, c.p);
      set_quad(r, 1, c.h, c.e, c.o, c.f);
      break;
    default:
      set_quad(r, 0, c.h, c.e, c.m, c.p);
      set_quad(r, 1, c.e, c.o, c.f, c.m);
      break;
  }
  r.n_quads = 2;
  r.removed = c.O;
  return r;
}

// The clean-up edits of the same changes. With the hexagon named (f, o, h, p, m, e) as the
// clean-up names it (p1 to p6) and b, a, d as its quads Q1, Q2, Q3, removal along p-o is
// its configuration 1 (keeping the edge O-p), along h-f configuration 2 (keeping O-f) and
// along e-m configuration 3 (keeping O-e); the re-connection pairs the quads around O.
void attach_three_quad_edit(const three_quad_rec& c, int which, vmesh_remesh_rec* r) {
  if (which == 0) {
    r->edit = [c] {
      vmesh_node_rec* const p[7] = {c.f, c.h, c.m, c.p, c.o, c.e, c.O};
      vmesh_rotate_quads_node(c.b, c.d, c.a, vmesh_find_edge(c.O, c.p), vmesh_find_edge(c.O, c.e),
                              vmesh_find_edge(c.O, c.f), p);
    };
    return;
  }
  r->edit = [c, which] {
    vmesh_node_rec* const p[6] = {c.p, c.o, c.h, c.e, c.m, c.f};
    vmesh_node_rec* ends[3][3] = {{c.p, c.e, c.f}, {c.f, c.e, c.p}, {c.e, c.f, c.p}};
    vmesh_node_rec* const* x = ends[which - 1];
    vmesh_remove_quads_node(which, c.b, c.a, c.d, vmesh_find_edge(c.O, x[0]), vmesh_find_edge(c.O, x[1]),
                            vmesh_find_edge(c.O, x[2]), p, c.O);
  };
}

}  // namespace

vmesh_remesh_rec three_quad_candidate(const three_quad_rec& c, int which) {
  vmesh_remesh_rec r = three_quad_shape(c, which);
  attach_three_quad_edit(c, which, &r);
  return r;
}

vmesh_remesh_rec face_quad_exchange(const face_quad_rec& c, int which) {
  vmesh_remesh_rec r;
  r.old_faces[0] = c.T, r.old_quads[0] = c.A;
  r.n_old_faces = 1, r.n_old_quads = 1, r.n_faces = 1, r.n_quads = 1;
  if (which == 0) {
    set_quad(r, 0, c.U, c.S, c.C, c.P);
    r.faces[0][0] = c.S, r.faces[0][1] = c.B, r.faces[0][2] = c.C;
  } else {
    set_quad(r, 0, c.U, c.S, c.B, c.P);
    r.faces[0][0] = c.P, r.faces[0][1] = c.B, r.faces[0][2] = c.C;
  }
  // The clean-up's rotation of the edge P-S: to S-C its first variant (p1 to p5 = P, C, U,
  // B, S), to P-B its second (S, U, B, P, C); T's sides U-S and P-U go to the quad, A's
  // sides S-B and B-C, or B-C and C-P, to the triangle.
  r.edit = [c, which] {
    vmesh_edge_rec* const e = vmesh_find_edge(c.P, c.S);
    vmesh_edge_rec* const us = vmesh_find_edge(c.U, c.S);
    vmesh_edge_rec* const pu = vmesh_find_edge(c.P, c.U);
    vmesh_edge_rec* const bc = vmesh_find_edge(c.B, c.C);
    if (which == 0) {
      vmesh_edge_rec* const s[5] = {us, pu, vmesh_find_edge(c.S, c.B), nullptr, bc};
      vmesh_node_rec* const p[5] = {c.P, c.C, c.U, c.B, c.S};
      vmesh_rotate_face_quad_edge(1, c.T, c.A, e, s, p);
    } else {
      vmesh_edge_rec* const s[5] = {us, pu, nullptr, bc, vmesh_find_edge(c.C, c.P)};
      vmesh_node_rec* const p[5] = {c.S, c.U, c.B, c.P, c.C};
      vmesh_rotate_face_quad_edge(2, c.T, c.A, e, s, p);
    }
  };
  return r;
}

bool new_edge_ok(vmesh_node_rec* a, vmesh_node_rec* b, double factor) {
  return vmesh_find_edge(a, b) == nullptr && vmesh_check_new_edge(a, b, factor) == 1;
}

}  // namespace vmesh_improve_local
