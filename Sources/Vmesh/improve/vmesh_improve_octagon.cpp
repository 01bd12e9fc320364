// Elimination of two triangles separated by two quads: the octagon they form is re-split
// into three quads, one cut off along a diagonal of a quad and two from the remaining
// hexagon.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

// Node symbols of the octagon rows.
enum { U, S, B, C, P, X, Y, Z };

struct diagonal {
  int a, b;
};

// A cut-off diagonal and the options of the remaining hexagon; the first `first` of them
// count always, the others only when those are all valid.
struct alternative {
  diagonal cut;
  std::vector<diagonal> options;
  int first;
};

struct octagon_row {
  int labels[8];
  std::vector<alternative> alternatives;
};

// Rows by the position of Q2 (across A's far edge, its edge at P, its edge at S) and of
// T2 on Q2 (far edge, then the edges at the two nodes of A).
const std::vector<octagon_row>& rows() {
  static const std::vector<octagon_row> table = {
      {{U, S, B, X, Z, Y, C, P},
       {{{2, 7}, {{3, 6}, {2, 5}, {4, 7}}, 2},
        {{1, 6}, {{3, 6}, {2, 5}, {1, 4}}, 2},
        {{3, 6}, {{2, 7}, {1, 6}, {0, 3}}, 2},
        {{2, 5}, {{2, 7}, {1, 6}, {0, 5}}, 2}}},
      {{U, S, B, X, Y, Z, C, P},
       {{{2, 7}, {{3, 6}, {2, 5}, {4, 7}}, 1},
        {{1, 6}, {{3, 6}, {2, 5}, {1, 4}}, 1},
        {{3, 6}, {{2, 7}, {1, 6}, {0, 3}}, 2}}},
      {{U, S, B, Z, X, Y, C, P},
       {{{1, 6}, {{2, 5}, {3, 6}, {1, 4}}, 1},
        {{2, 7}, {{2, 5}, {3, 6}, {4, 7}}, 1},
        {{2, 5}, {{2, 7}, {1, 6}, {0, 5}}, 2}}},
      {{U, S, B, C, X, Z, Y, P},
       {{{3, 6}, {{2, 7}, {1, 6}, {0, 3}}, 1},
        {{4, 7}, {{2, 7}, {1, 4}, {0, 3}}, 1},
        {{2, 7}, {{4, 7}, {3, 6}, {2, 5}}, 2}}},
      {{U, S, B, C, X, Y, Z, P}, {{{2, 7}, {{4, 7}, {3, 6}, {2, 5}}, 1}, {{4, 7}, {{2, 7}, {1, 4}, {0, 3}}, 1}}},
      {{U, S, B, C, Z, X, Y, P}, {{{2, 7}, {{3, 6}, {4, 7}, {2, 5}}, 1}, {{3, 6}, {{2, 7}, {1, 6}, {0, 3}}, 1}}},
      {{U, S, X, Z, Y, B, C, P},
       {{{2, 5}, {{1, 6}, {2, 7}, {0, 5}}, 1},
        {{1, 4}, {{1, 6}, {4, 7}, {0, 5}}, 1},
        {{1, 6}, {{2, 5}, {1, 4}, {3, 6}}, 2}}},
      {{U, S, X, Y, Z, B, C, P}, {{{1, 6}, {{2, 5}, {1, 4}, {3, 6}}, 1}, {{2, 5}, {{1, 6}, {2, 7}, {0, 5}}, 1}}},
      {{U, S, Z, X, Y, B, C, P}, {{{1, 6}, {{1, 4}, {2, 5}, {3, 6}}, 1}, {{1, 4}, {{1, 6}, {4, 7}, {0, 5}}, 1}}},
  };
  return table;
}

struct octagon_rec {
  vmesh_face_rec *T = nullptr, *T2 = nullptr;
  vmesh_quad_rec *A = nullptr, *Q2 = nullptr;
  vmesh_node_rec* node[8] = {};  // O0..O7
};

// The split found for an octagon: value, the cut and the hexagon option.
struct split_rec {
  double value = -1.0;
  diagonal cut{};
  diagonal option{};
};

// The labels from a to b going round the octagon, within the given ring of labels.
std::vector<int> arc(const std::vector<int>& ring, int a, int b) {
  std::vector<int> out;
  const int n = static_cast<int>(ring.size());
  int i = 0;
  while (ring[i] != a) ++i;
  for (int k = 0; k < n; ++k) {
    out.push_back(ring[(i + k) % n]);
    if (out.back() == b) break;
  }
  return out;
}

double rate_quad(const octagon_rec& o, const std::vector<int>& q) {
  if (q.size() != 4) return -1.0;
  vmesh_node_rec* n[4] = {o.node[q[0]], o.node[q[1]], o.node[q[2]], o.node[q[3]]};
  if (!vmesh_elem_turns_left(n, 4)) return -1.0;
  return vmesh_get_node_quad_quality(o.node[q[0]], o.node[q[1]], o.node[q[2]], o.node[q[3]], 1, 3.0);
}

bool admissible(const octagon_rec& o, diagonal d) {
  vmesh_node_rec* a = o.node[d.a];
  vmesh_node_rec* b = o.node[d.b];
  return vmesh_check_new_edge(a, b, 1.5) == 1 && vmesh_find_edge(a, b) == nullptr;
}

double rate_option(const octagon_rec& o, const std::vector<int>& hexagon, diagonal d) {
  if (!admissible(o, d)) return -1.0;
  const double first = rate_quad(o, arc(hexagon, d.a, d.b));
  if (!(first > 0.0)) return first;
  return std::fmin(first, rate_quad(o, arc(hexagon, d.b, d.a)));
}

// The remaining hexagon's best option; value -1 when every option is -1.
split_rec rate_hexagon(const octagon_rec& o, const std::vector<int>& hexagon, const alternative& alt) {
  std::vector<double> v;
  bool first_failed = false;
  for (size_t i = 0; i < alt.options.size(); ++i) {
    v.push_back(rate_option(o, hexagon, alt.options[i]));
    if (static_cast<int>(i) < alt.first && v.back() < 0.0) first_failed = true;
  }
  if (first_failed)
    for (size_t i = alt.first; i < v.size(); ++i)
      if (v[i] > 0.0) v[i] = -v[i];
  split_rec best;
  for (size_t i = 0; i < v.size(); ++i)
    if (i == 0 || v[i] > best.value) best.value = v[i], best.option = alt.options[i];
  return best;
}

// The cut-off quad is the short side of the cut, the hexagon the long one.
void cut_sides(diagonal cut, std::vector<int>* quad, std::vector<int>* hexagon) {
  const std::vector<int> ring = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<int> one = arc(ring, cut.a, cut.b), other = arc(ring, cut.b, cut.a);
  if (one.size() == 4) std::swap(one, other);
  *quad = other, *hexagon = one;
}

split_rec rate_octagon(const octagon_rec& o, const octagon_row& row) {
  split_rec best;
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j)
      if (o.node[i] == o.node[j]) return best;
  bool first = true;
  for (const alternative& alt : row.alternatives) {
    split_rec s;
    s.cut = alt.cut;
    std::vector<int> quad, hexagon;
    cut_sides(alt.cut, &quad, &hexagon);
    if (admissible(o, alt.cut)) {
      const double cut = rate_quad(o, quad);
      s.value = cut;
      if (cut >= vmesh_improve.quad_threshold) {
        const split_rec h = rate_hexagon(o, hexagon, alt);
        s.value = std::fmin(cut, h.value);
        s.option = h.option;
      }
    }
    if (first || s.value > best.value) best = s;
    first = false;
  }
  return best;
}

void carry_out(const octagon_rec& o, const split_rec& s) {
  std::vector<int> quad, hexagon;
  cut_sides(s.cut, &quad, &hexagon);
  const std::vector<int> parts[3] = {quad, arc(hexagon, s.option.a, s.option.b), arc(hexagon, s.option.b, s.option.a)};
  vmesh_remesh_rec r;
  r.old_faces[0] = o.T, r.old_faces[1] = o.T2, r.n_old_faces = 2;
  r.old_quads[0] = o.A, r.old_quads[1] = o.Q2, r.n_old_quads = 2;
  r.n_quads = 3;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) r.quads[i][k] = o.node[parts[i][k]];
  vmesh_remesh_elements(r);
}

vmesh_edge_rec* interior_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  return e != nullptr && e->id != 0 && vmesh_is_interior_edge(e) ? e : nullptr;
}

vmesh_node_rec* third_node(const vmesh_face_rec* f, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (vmesh_node_rec* n : f->node)
    if (n != a && n != b) return n;
  return nullptr;
}

// Treats T across its edge opposite node k; true when a split was made.
bool treat_edge(vmesh_face_rec* T, int k) {
  vmesh_node_rec* sym[8] = {};
  sym[U] = T->node[k];
  sym[S] = T->node[(k + 1) % 3];
  sym[P] = T->node[(k + 2) % 3];
  vmesh_edge_rec* e = interior_edge(sym[P], sym[S]);
  vmesh_quad_rec* A = e != nullptr ? vmesh_get_other_quad(e, nullptr) : nullptr;
  if (A == nullptr || vmesh_get_elem_node_after(A->node, 4, sym[P], 1) != sym[S]) return false;
  sym[B] = vmesh_get_elem_node_after(A->node, 4, sym[P], 2);
  sym[C] = vmesh_get_elem_node_after(A->node, 4, sym[P], 3);
  // Q2 across A's far edge, its edge at P, its edge at S: the edge of A as Q2 runs it.
  const int q2_edges[3][2] = {{C, B}, {P, C}, {B, S}};
  for (int w = 0; w < 3; ++w) {
    vmesh_node_rec* a = sym[q2_edges[w][0]];
    vmesh_node_rec* b = sym[q2_edges[w][1]];
    vmesh_edge_rec* shared = interior_edge(a, b);
    if (shared == nullptr || vmesh_edge_has_faces(shared)) continue;
    vmesh_quad_rec* Q2 = vmesh_get_other_quad(shared, A);
    if (Q2 == nullptr || vmesh_get_elem_node_after(Q2->node, 4, a, 1) != b) continue;
    sym[X] = vmesh_get_elem_node_after(Q2->node, 4, a, 2);
    sym[Y] = vmesh_get_elem_node_after(Q2->node, 4, a, 3);
    // In the order of the rows: the far edge, the edge ending at a, the edge at b.
    vmesh_node_rec* ends[3][2] = {{sym[X], sym[Y]}, {sym[Y], a}, {b, sym[X]}};
    double best = 0.0;
    octagon_rec choice;
    split_rec split;
    for (int t = 0; t < 3; ++t) {
      vmesh_edge_rec* q2e = interior_edge(ends[t][0], ends[t][1]);
      if (q2e == nullptr) continue;
      vmesh_face_rec* T2 = vmesh_get_other_face(q2e, nullptr);
      if (T2 == nullptr || T2 == T) continue;
      sym[Z] = third_node(T2, ends[t][0], ends[t][1]);
      const octagon_row& row = rows()[3 * w + t];
      octagon_rec o;
      o.T = T, o.T2 = T2, o.A = A, o.Q2 = Q2;
      for (int i = 0; i < 8; ++i) o.node[i] = sym[row.labels[i]];
      const split_rec s = rate_octagon(o, row);
      if (s.value > best) best = s.value, choice = o, split = s;
    }
    if (best > 0.0 && best >= vmesh_improve.quad_threshold) {
      carry_out(choice, split);
      return true;
    }
  }
  return false;
}

}  // namespace

void vmesh_resplit_face_octagons(void* item) {
  auto* T = static_cast<vmesh_face_rec*>(item);
  for (int k = 0; k < 3; ++k)
    if (treat_edge(T, k)) return;
}
