// Elimination of isolated triangles in pairs: two triangles and the quad between them
// form a hexagon that is re-split into two quads, or, in the insertion mode, re-meshed
// into three quads around a new node near their common corner.
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

enum { OPPOSITE = 0, P_SIDE = 1, S_SIDE = 2 };

// One treated configuration: T = (P, U, S), A = (P, S, B, C) across P-S, and T2 with
// third node Z across A's far edge, its edge at P or its edge at S.
struct hexagon_rec {
  vmesh_face_rec* T = nullptr;
  vmesh_face_rec* T2 = nullptr;
  vmesh_quad_rec* A = nullptr;
  vmesh_node_rec *U = nullptr, *P = nullptr, *S = nullptr, *B = nullptr, *C = nullptr, *Z = nullptr;
  vmesh_node_rec* H[6] = {};
  int kind = OPPOSITE;
};

// The diagonals Hi-Hi+3 of the options in order; the first `first` go through A.
struct option_list {
  int start[3];
  int first;
};
constexpr option_list kOptions[3] = {{{2, 1, 0}, 2}, {{2, 1, 0}, 1}, {{1, 2, 0}, 1}};

vmesh_node_rec* third_node(const vmesh_face_rec* f, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (vmesh_node_rec* n : f->node)
    if (n != a && n != b) return n;
  return nullptr;
}

// The triangle across A's edge a-b (other than T), null when the edge is a boundary one.
vmesh_face_rec* triangle_across(const hexagon_rec& h, vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  if (e == nullptr || e->id == 0 || !vmesh_is_interior_edge(e)) return nullptr;
  return vmesh_get_other_face(e, h.T);
}

bool fill(hexagon_rec& h, int kind) {
  vmesh_node_rec *a = nullptr, *b = nullptr;
  switch (kind) {
    case OPPOSITE: a = h.C, b = h.B; break;
    case P_SIDE: a = h.P, b = h.C; break;
    default: a = h.S, b = h.B; break;
  }
  h.T2 = triangle_across(h, a, b);
  if (h.T2 == nullptr) return false;
  h.Z = third_node(h.T2, a, b);
  if (kind != OPPOSITE && h.Z == h.U) return false;
  h.kind = kind;
  vmesh_node_rec* const labels[3][6] = {{h.U, h.S, h.B, h.Z, h.C, h.P},
                                        {h.U, h.S, h.B, h.C, h.Z, h.P},
                                        {h.U, h.S, h.Z, h.B, h.C, h.P}};
  for (int i = 0; i < 6; ++i) h.H[i] = labels[kind][i];
  return true;
}

bool pinched(const hexagon_rec& h) {
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j)
      if (h.H[i] == h.H[j]) return true;
  return false;
}

void split_quads(const hexagon_rec& h, int s, vmesh_node_rec* q[2][4]) {
  for (int k = 0; k < 4; ++k) q[0][k] = h.H[(s + k) % 6], q[1][k] = h.H[(s + 3 + k) % 6];
}

// The value of the split along Hs-Hs+3.
double rate_split(const hexagon_rec& h, int s) {
  vmesh_node_rec* a = h.H[s];
  vmesh_node_rec* b = h.H[s + 3];
  if (vmesh_check_new_edge(a, b, 1.5) == 0) return -1.0;
  // A diagonal that is already an edge elsewhere would double it.
  if (vmesh_find_edge(a, b) != nullptr) return -1.0;
  vmesh_node_rec* q[2][4];
  split_quads(h, s, q);
  if (!vmesh_elem_turns_left(q[0], 4) || !vmesh_elem_turns_left(q[1], 4)) return -1.0;
  const double first = vmesh_get_node_quad_quality(q[0][0], q[0][1], q[0][2], q[0][3], 1, 3.0);
  if (!(first > 0.0)) return first;
  return std::fmin(first, vmesh_get_node_quad_quality(q[1][0], q[1][1], q[1][2], q[1][3], 1, 3.0));
}

// Best option of the hexagon: its position in the option list (1 to 3, 0 for none) and value.
int rate_hexagon(const hexagon_rec& h, double* value) {
  *value = -1.0;
  if (pinched(h)) return 0;
  const option_list& o = kOptions[h.kind];
  double v[3];
  bool first_failed = false;
  for (int i = 0; i < 3; ++i) {
    v[i] = rate_split(h, o.start[i]);
    if (i < o.first && v[i] < 0.0) first_failed = true;
  }
  if (first_failed)
    for (int i = o.first; i < 3; ++i)
      if (v[i] > 0.0) v[i] = -v[i];
  int best = -1;
  for (int i = 0; i < 3; ++i)
    if (best < 0 || v[i] > v[best]) best = i;
  *value = v[best];
  return v[best] == -1.0 && v[0] == -1.0 && v[1] == -1.0 && v[2] == -1.0 ? 0 : best + 1;
}

void carry_out_split(const hexagon_rec& h, int index) {
  vmesh_node_rec* q[2][4];
  split_quads(h, kOptions[h.kind].start[index - 1], q);
  vmesh_remesh_rec r;
  r.old_faces[r.n_old_faces++] = h.T;
  r.old_faces[r.n_old_faces++] = h.T2;
  r.old_quads[r.n_old_quads++] = h.A;
  r.n_quads = 2;
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 4; ++k) r.quads[i][k] = q[i][k];
  vmesh_remesh_elements(r);
}

// Three quads around a node one tenth of the way from the corner W that T, A and T2
// share towards A's opposite corner.
bool insert_node(const hexagon_rec& h) {
  const bool p_side = h.kind == P_SIDE;
  vmesh_node_rec* W = p_side ? h.P : h.S;
  vmesh_node_rec* W_opposite = p_side ? h.B : h.C;
  vmesh_node_rec* N = vmesh_create_midside_node(W, W_opposite, 9.0, 1.0, 1);
  vmesh_remesh_rec r;
  r.old_faces[r.n_old_faces++] = h.T;
  r.old_faces[r.n_old_faces++] = h.T2;
  r.old_quads[r.n_old_quads++] = h.A;
  r.n_quads = 3;
  vmesh_node_rec* const quads[2][3][4] = {{{N, h.S, h.B, h.C}, {h.P, h.U, h.S, N}, {h.P, N, h.C, h.Z}},
                                          {{h.P, N, h.B, h.C}, {h.P, h.U, h.S, N}, {h.B, N, h.S, h.Z}}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) r.quads[i][k] = quads[p_side ? 0 : 1][i][k];
  // The new node can fold a quad where the corner at W is wide; the node is then taken
  // back and the triangles stay.
  if (!vmesh_remesh_keeps_orientation(r)) {
    vmesh_drop_new_node(N);
    return false;
  }
  vmesh_remesh_elements(r);
  return true;
}

// T's edge opposite node k with the quad A across it; false when there is none.
bool set_edge(hexagon_rec& h, vmesh_face_rec* T, int k) {
  h.T = T;
  h.U = T->node[k];
  h.S = T->node[(k + 1) % 3];
  h.P = T->node[(k + 2) % 3];
  vmesh_edge_rec* e = vmesh_find_edge(h.P, h.S);
  if (e == nullptr || e->id == 0 || !vmesh_is_interior_edge(e)) return false;
  h.A = vmesh_get_other_quad(e, nullptr);
  if (h.A == nullptr) return false;
  h.B = vmesh_get_elem_node_after(h.A->node, 4, h.P, 2);
  h.C = vmesh_get_elem_node_after(h.A->node, 4, h.P, 3);
  return vmesh_get_elem_node_after(h.A->node, 4, h.P, 1) == h.S;
}

void resplit(vmesh_face_rec* T) {
  for (int k = 0; k < 3; ++k) {
    hexagon_rec h;
    if (!set_edge(h, T, k)) continue;
    double best = 0.0;
    int index = 0;
    hexagon_rec choice;
    for (int kind : {OPPOSITE, P_SIDE, S_SIDE}) {
      hexagon_rec c = h;
      if (!fill(c, kind)) continue;
      double value = 0.0;
      const int i = rate_hexagon(c, &value);
      if (i > 0 && value > best) best = value, index = i, choice = c;
    }
    if (index > 0 && best >= vmesh_improve.quad_threshold) {
      carry_out_split(choice, index);
      return;
    }
  }
}

void insert(vmesh_face_rec* T) {
  const double own = vmesh_get_face_quality(T, nullptr);
  double lowest = 1.0;
  hexagon_rec choice;
  bool chosen = false;
  for (int k = 0; k < 3; ++k) {
    hexagon_rec h;
    if (!set_edge(h, T, k)) continue;
    for (int kind : {P_SIDE, S_SIDE}) {
      hexagon_rec c = h;
      if (!fill(c, kind) || pinched(c)) continue;
      const double q = vmesh_get_face_quality(c.T2, nullptr);
      if (q < lowest) lowest = q, choice = c, chosen = true;
    }
    if (chosen && lowest >= own) {
      insert_node(choice);
      return;
    }
  }
}

}  // namespace

void vmesh_resplit_face_hexagons(void* item) {
  auto* T = static_cast<vmesh_face_rec*>(item);
  if (vmesh_improve.insertion == 1)
    insert(T);
  else
    resplit(T);
}
