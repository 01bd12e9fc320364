// The configurations that the connectivity and quality driven swaps share: a quad pair
// across an edge, three quads around a node and a triangle with a quad across one of its
// edges, with the elements that replace them.
#pragma once

#include "Vmesh/vmesh_improve.h"

namespace vmesh_improve_local {

// A1 = (E1, E2, N, M) on the first side of the edge, A2 = (E2, E1, p, L) on the second.
struct quad_pair_rec {
  vmesh_edge_rec* edge = nullptr;
  vmesh_quad_rec *A1 = nullptr, *A2 = nullptr;
  vmesh_node_rec *E1 = nullptr, *E2 = nullptr, *N = nullptr, *M = nullptr, *p = nullptr, *L = nullptr;
};
bool get_quad_pair(vmesh_edge_rec* edge, quad_pair_rec* c);

// Around O: b = (O, p, h, e), a = (p, O, f, m), d = (f, O, e, o).
struct three_quad_rec {
  vmesh_node_rec* O = nullptr;
  vmesh_quad_rec *a = nullptr, *b = nullptr, *d = nullptr;
  vmesh_node_rec *p = nullptr, *e = nullptr, *f = nullptr, *h = nullptr, *m = nullptr, *o = nullptr;
};
bool get_three_quads(vmesh_node_rec* O, three_quad_rec* c);

// T = (P, U, S) and A = (P, S, B, C) across T's edge opposite U.
struct face_quad_rec {
  vmesh_face_rec* T = nullptr;
  vmesh_quad_rec* A = nullptr;
  vmesh_node_rec *U = nullptr, *P = nullptr, *S = nullptr, *B = nullptr, *C = nullptr;
};
bool get_face_quad(vmesh_face_rec* T, int k, face_quad_rec* c);

// The replacements: quad pair turns (0 to L-M, 1 to p-N), the candidates of a
// three-quad node (0 re-connect O, 1 remove along p-o, 2 along h-f, 3 along e-m) and the
// diagonal exchanges of a triangle and quad (0 diagonal S-C, 1 diagonal P-B).
vmesh_remesh_rec quad_pair_turn(const quad_pair_rec& c, int which);
vmesh_remesh_rec three_quad_candidate(const three_quad_rec& c, int which);
vmesh_remesh_rec face_quad_exchange(const face_quad_rec& c, int which);
// The new edge of a remesh (the one end pair not yet an edge), admissible with factor.
bool new_edge_ok(vmesh_node_rec* a, vmesh_node_rec* b, double factor);

}  // namespace vmesh_improve_local
