// Connectivity-driven local swaps: configurations are rated by how far the element counts
// around their nodes are from the ideal (about four quads around an interior node), and
// the cheapest candidate that passes the geometric tests replaces the present one.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "vmesh_improve_local.h"

using namespace vmesh_improve_local;

namespace {

constexpr double kUndefined = 1e30;
constexpr double kStrict = 0.99999999;

// Changes of a node's counts (a, q, t) made by a candidate.
enum change { KEEP, LESS_Q, LESS_T, MORE_Q, MORE_T, Q_TO_T, T_TO_Q, LESS_2Q_MORE_T };

struct node_state {
  vmesh_node_rec* node = nullptr;
  int a = 0, q = 0, t = 0;
  double c = 1.0;
  bool boundary = false;
};

node_state state_of(vmesh_node_rec* n, vmesh_face_rec* start_face, vmesh_quad_rec* start_quad) {
  node_state s;
  s.node = n;
  if (vmesh_is_interior_node(n)) {
    s.a = n->num_edges;
    vmesh_count_node_elements(n, &s.q, &s.t);
    return s;
  }
  s.boundary = true;
  s.c = vmesh_get_boundary_node_angle(n, start_face, start_quad, &s.q, &s.t);
  s.a = s.q + s.t;
  return s;
}

double penalty(double d) {
  if (d < 0.0) return -2.0 * d;
  if (d <= 1.0) return d;
  return 2.0 * d * d - 3.0 * d + 2.0;
}

double term(const node_state& s, int ch) {
  int a = s.a, q = s.q, t = s.t;
  switch (ch) {
    case LESS_Q: --a, --q; break;
    case LESS_T: --a, --t; break;
    case MORE_Q: ++a, ++q; break;
    case MORE_T: ++a, ++t; break;
    case Q_TO_T: --q, ++t; break;
    case T_TO_Q: ++q, --t; break;
    case LESS_2Q_MORE_T: --a, q -= 2, ++t; break;
    default: break;
  }
  if (q + t <= 0 || q < 0 || t < 0) return kUndefined;
  const double value = penalty(a - s.c * 12.0 * (q + t) / (3.0 * q + 2.0 * t));
  return ch != KEEP && s.boundary && s.c != 1.0 ? 2.0 * value : value;
}

// A candidate: its elements, the count changes of the configuration's nodes, a constant
// for a three-edge node it keeps or makes, the new edge to test (if any) and its cost.
struct candidate {
  vmesh_remesh_rec r;
  int changes[6] = {};
  double extra = 0.0;
  vmesh_node_rec* edge[2] = {};
  vmesh_node_rec* inserted[2] = {};  // a split: the mid-node goes between these
  double cost = 0.0;
};

double thr(double value) { return vmesh_smooth.pass == 0 || vmesh_improve.iso == 1 ? value : 0.0; }

bool quads_pass(const vmesh_remesh_rec& r) {
  for (int i = 0; i < r.n_quads; ++i)
    if (!(vmesh_get_node_quad_quality(r.quads[i][0], r.quads[i][1], r.quads[i][2], r.quads[i][3], 1, 3.0) >
          thr(vmesh_improve.quad_threshold)))
      return false;
  return true;
}

bool faces_pass(const vmesh_remesh_rec& r) {
  for (int i = 0; i < r.n_faces; ++i)
    if (!(vmesh_get_node_tria_quality(r.faces[i][0], r.faces[i][1], r.faces[i][2], 1) >
          thr(vmesh_improve.face_threshold)))
      return false;
  return true;
}

bool passes(const candidate& c) {
  if (c.edge[0] != nullptr && !new_edge_ok(c.edge[0], c.edge[1], 2.0)) return false;
  if (c.inserted[0] == nullptr && !vmesh_remesh_keeps_edges_single(c.r)) return false;
  if (c.inserted[0] == nullptr && !vmesh_remesh_keeps_orientation(c.r)) return false;
  return quads_pass(c.r) && faces_pass(c.r);
}

// The general selection: the cheapest candidate clearly below the present cost that
// passes its tests; -1 when the present configuration stays.
template <class Test>
int select(std::vector<candidate>& cands, double present, Test test) {
  for (;;) {
    int best = -1;
    double cost = present;
    for (int i = 0; i < static_cast<int>(cands.size()); ++i)
      if (cands[i].cost < kStrict * cost) best = i, cost = cands[i].cost;
    if (best < 0) return -1;
    if (test(best)) return best;
    cands[best].cost = 100.0;
  }
}

int select(std::vector<candidate>& cands, double present) {
  return select(cands, present, [&](int i) { return passes(cands[i]); });
}

void carry_out(candidate& c) {
  if (c.inserted[0] != nullptr) {
    // The mid-node lies on the entity, not always on the edge: a split it folds is not made.
    // The trial node only shows that; the clean-up's insertion makes the split itself.
    vmesh_node_rec* X = vmesh_create_midside_node(c.inserted[0], c.inserted[1], 1.0, 1.0, 1);
    for (int i = 0; i < c.r.n_quads; ++i)
      for (vmesh_node_rec*& n : c.r.quads[i])
        if (n == nullptr) n = X;
    const bool folds = !vmesh_remesh_keeps_orientation(c.r);
    vmesh_drop_new_node(X);
    if (!folds) c.r.edit();
    return;
  }
  vmesh_remesh_elements(c.r);
}

bool boundary_filter(vmesh_node_rec* const* nodes, int n) {
  bool any_boundary = false;
  for (int i = 0; i < n; ++i) any_boundary = any_boundary || !vmesh_is_interior_node(nodes[i]);
  return vmesh_improve.boundary_config == 1 ? any_boundary : !any_boundary;
}

void set_quad(vmesh_remesh_rec& r, int i, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d) {
  r.quads[i][0] = a, r.quads[i][1] = b, r.quads[i][2] = c, r.quads[i][3] = d;
}

double sum_terms(const node_state* s, const int* changes, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += term(s[i], changes[i]);
  return sum;
}

bool has_triangle(const vmesh_node_rec* n) {
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next)
    if (vmesh_edge_has_faces(static_cast<const vmesh_edge_rec*>(l->item))) return true;
  return false;
}

bool next_to_three_edge_node(const vmesh_node_rec* x) {
  for (vmesh_record_list_rec* l = x->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* o = e->node[0] == x ? e->node[1] : e->node[0];
    if (vmesh_is_interior_node(o) && o->num_edges == 3) return true;
  }
  return false;
}

// A balanced three-quad node may still be removed towards a four-edge corner x whose
// neighbours a, b have nine edges together and that is next to another three-edge node:
// the removal through x is made slightly cheaper. False when no such corner exists.
bool lower_removals(const three_quad_rec& c, vmesh_node_rec* const* nodes, std::vector<candidate>& cands) {
  for (int i = 0; i < 6; ++i)
    if (has_triangle(nodes[i])) return false;
  bool lowered = false;
  auto rule = [&](const vmesh_node_rec* a, const vmesh_node_rec* b, const vmesh_node_rec* x, int removal) {
    if (!vmesh_is_interior_node(a) || !vmesh_is_interior_node(b) || !vmesh_is_interior_node(x)) return;
    if (x->num_edges != 4 || a->num_edges + b->num_edges != 9 || !next_to_three_edge_node(x)) return;
    cands[removal].cost -= 0.05;
    lowered = true;
  };
  rule(c.p, c.e, c.h, 2);
  rule(c.p, c.f, c.m, 3);
  rule(c.e, c.f, c.o, 1);
  return lowered;
}

}  // namespace

double vmesh_get_node_valence_term(int a, int q, int t, double c) {
  node_state s;
  s.a = a, s.q = q, s.t = t, s.c = c;
  return term(s, KEEP);
}

void vmesh_balance_quad_pair(void* item) {
  auto* e = static_cast<vmesh_edge_rec*>(item);
  quad_pair_rec p;
  if (!vmesh_is_interior_edge(e) || !get_quad_pair(e, &p)) return;
  vmesh_node_rec* nodes[6] = {p.E1, p.E2, p.p, p.L, p.M, p.N};
  if (!boundary_filter(nodes, 6)) return;
  node_state s[6];
  for (int i = 0; i < 6; ++i) s[i] = state_of(nodes[i], nullptr, i < 2 || i > 3 ? p.A1 : p.A2);
  const int keep[6] = {};
  const double present = sum_terms(s, keep, 6);
  if (present == 0.0) return;
  std::vector<candidate> cands;
  auto add = [&](const vmesh_remesh_rec& r, std::initializer_list<int> ch, double extra, vmesh_node_rec* a,
                 vmesh_node_rec* b) {
    candidate c;
    c.r = r;
    int i = 0;
    for (int x : ch) c.changes[i++] = x;
    c.extra = extra, c.edge[0] = a, c.edge[1] = b;
    c.cost = sum_terms(s, c.changes, 6) + extra;
    cands.push_back(c);
  };
  add(quad_pair_turn(p, 0), {LESS_Q, LESS_Q, KEEP, MORE_Q, MORE_Q, KEEP}, 0.0, p.L, p.M);
  add(quad_pair_turn(p, 1), {LESS_Q, LESS_Q, MORE_Q, KEEP, KEEP, MORE_Q}, 0.0, p.p, p.N);
  const int first_split = static_cast<int>(cands.size());
  if (vmesh_improve.insertion == 1) {
    vmesh_remesh_rec r;
    r.old_quads[0] = p.A1, r.old_quads[1] = p.A2;
    r.n_old_quads = 2, r.n_quads = 3;
    // The mid-node is the null entry, filled in when the split is made.
    set_quad(r, 0, p.p, p.L, nullptr, p.E1);
    set_quad(r, 1, p.E1, nullptr, p.N, p.M);
    set_quad(r, 2, p.L, p.E2, p.N, nullptr);
    add(r, {KEEP, LESS_Q, KEEP, MORE_Q, KEEP, MORE_Q}, 2.0, nullptr, nullptr);
    set_quad(r, 0, p.p, p.L, p.E2, nullptr);
    set_quad(r, 1, nullptr, p.E2, p.N, p.M);
    set_quad(r, 2, p.p, nullptr, p.M, p.E1);
    add(r, {LESS_Q, KEEP, MORE_Q, KEEP, MORE_Q, KEEP}, 2.0, nullptr, nullptr);
  }
  // The splits as the clean-up inserts a mid-side node on E1-E2 (p1 to p6 = E1, E2, p, L,
  // M, N), A2 its first quad: configuration 1 keeps E1-X as the edge, 2 keeps E2-X.
  for (int i = first_split; i < static_cast<int>(cands.size()); ++i) {
    cands[i].inserted[0] = p.E1, cands[i].inserted[1] = p.E2;
    const int configuration = i - first_split + 1;
    cands[i].r.edit = [p, configuration] {
      vmesh_node_rec* const nodes[6] = {p.E1, p.E2, p.p, p.L, p.M, p.N};
      vmesh_insert_quad_midside_node(configuration, p.A2, p.A1, p.edge, nodes);
    };
  }
  const int best = select(cands, present, [&](int i) {
    if (i < first_split) return passes(cands[i]);
    // A split is tested by the quad that the released end spans with the kept one.
    vmesh_node_rec* q[4] = {p.L, p.E2, p.N, p.E1};
    if (i != first_split) q[0] = p.M, q[1] = p.E1, q[2] = p.p, q[3] = p.E2;
    return vmesh_get_node_quad_quality(q[0], q[1], q[2], q[3], 1, 3.0) > thr(vmesh_improve.quad_threshold);
  });
  if (best >= 0) carry_out(cands[best]);
}

void vmesh_balance_three_quad_node(void* item) {
  auto* O = static_cast<vmesh_node_rec*>(item);
  three_quad_rec c;
  if (!vmesh_is_interior_node(O) || !get_three_quads(O, &c)) return;
  vmesh_node_rec* nodes[6] = {c.p, c.h, c.e, c.o, c.f, c.m};
  if (!boundary_filter(nodes, 6)) return;
  enum { P, H, E, Oo, F, M };
  node_state s[6];
  vmesh_quad_rec* start[6] = {c.b, c.b, c.b, c.d, c.a, c.a};
  for (int i = 0; i < 6; ++i) s[i] = state_of(nodes[i], nullptr, start[i]);
  // Cost: the node terms plus the largest term sum over the configuration's quads, O
  // counting 2 where it is kept.
  auto cost_of = [&](const int* ch, const vmesh_remesh_rec& r, bool O_kept) {
    double t[6];
    for (int i = 0; i < 6; ++i) t[i] = term(s[i], ch[i]);
    double sum = O_kept ? 2.0 : 0.0;
    for (double x : t) sum += x;
    double largest = 0.0;
    for (int k = 0; k < r.n_quads; ++k) {
      double quad_sum = 0.0;
      for (vmesh_node_rec* n : r.quads[k]) {
        if (n == O) quad_sum += 2.0;
        for (int i = 0; i < 6; ++i)
          if (nodes[i] == n) quad_sum += t[i];
      }
      largest = std::fmax(largest, quad_sum);
    }
    return sum + largest;
  };
  vmesh_remesh_rec now;
  now.n_quads = 3;
  set_quad(now, 0, O, c.p, c.h, c.e);
  set_quad(now, 1, c.p, O, c.f, c.m);
  set_quad(now, 2, c.f, O, c.e, c.o);
  const int keep[6] = {};
  const double present = cost_of(keep, now, true);
  static const int table[4][6] = {
      // p, h, e, o, f, m
      {LESS_Q, MORE_Q, LESS_Q, MORE_Q, LESS_Q, MORE_Q},
      {KEEP, KEEP, LESS_Q, MORE_Q, LESS_Q, KEEP},
      {LESS_Q, MORE_Q, LESS_Q, KEEP, KEEP, KEEP},
      {LESS_Q, KEEP, KEEP, KEEP, LESS_Q, MORE_Q},
  };
  vmesh_node_rec* const edges[4][2] = {{nullptr, nullptr}, {c.p, c.o}, {c.h, c.f}, {c.e, c.m}};
  std::vector<candidate> cands;
  for (int w = 0; w < 4; ++w) {
    candidate k;
    k.r = three_quad_candidate(c, w);
    k.edge[0] = edges[w][0], k.edge[1] = edges[w][1];
    k.cost = cost_of(table[w], k.r, w == 0);
    cands.push_back(k);
  }
  int best = select(cands, present);
  if (best < 0 && lower_removals(c, nodes, cands)) best = select(cands, present);
  if (best >= 0) carry_out(cands[best]);
}

void vmesh_balance_mixed_node(void* item) {
  auto* O = static_cast<vmesh_node_rec*>(item);
  if (!vmesh_is_interior_node(O) || O->num_edges != 3) return;
  int nq = 0, nt = 0;
  vmesh_count_node_elements(O, &nq, &nt);
  if (nq != 2 || nt != 1) return;
  vmesh_edge_rec* between = nullptr;
  for (vmesh_record_list_rec* l = O->edges; l != nullptr && between == nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (!vmesh_edge_has_faces(e)) between = e;
  }
  if (between == nullptr) return;
  vmesh_node_rec* J = between->node[0] == O ? between->node[1] : between->node[0];
  vmesh_quad_rec *L = nullptr, *K = nullptr;
  for (vmesh_record_list_rec* l = vmesh_edge_quads(between); l != nullptr; l = l->next) {
    auto* q = static_cast<vmesh_quad_rec*>(l->item);
    if (q->id == 0) continue;
    if (vmesh_get_elem_node_after(q->node, 4, J, 1) == O) L = q;
    if (vmesh_get_elem_node_after(q->node, 4, O, 1) == J) K = q;
  }
  if (L == nullptr || K == nullptr) return;
  vmesh_node_rec* r = vmesh_get_elem_node_after(L->node, 4, J, 2);
  vmesh_node_rec* N = vmesh_get_elem_node_after(L->node, 4, J, 3);
  vmesh_node_rec* q = vmesh_get_elem_node_after(K->node, 4, O, 2);
  vmesh_node_rec* P = vmesh_get_elem_node_after(K->node, 4, O, 3);
  vmesh_edge_rec* OP = vmesh_find_edge(O, P);
  vmesh_face_rec* T = OP != nullptr ? vmesh_get_other_face(OP, nullptr) : nullptr;
  if (T == nullptr || vmesh_get_elem_node_after(T->node, 3, O, 1) != P ||
      vmesh_get_elem_node_after(T->node, 3, O, 2) != r)
    return;
  node_state s[5];
  s[0] = state_of(J, nullptr, K), s[1] = state_of(q, nullptr, K), s[2] = state_of(P, T, nullptr);
  s[3] = state_of(r, T, nullptr), s[4] = state_of(N, nullptr, L);
  const int keep[5] = {};
  const double present = sum_terms(s, keep, 5) + 3.0;
  struct row {
    vmesh_node_rec* quads[2][4];
    int n_quads;
    vmesh_node_rec* face[3];
    int ch[5];
    double extra;
    vmesh_node_rec* edge[2];
  };
  const row rows[7] = {
      {{{N, O, P, r}, {J, q, O, N}}, 2, {O, q, P}, {LESS_Q, MORE_T, KEEP, LESS_T, MORE_Q}, 3.0, {}},
      {{{O, q, P, r}, {J, q, O, N}}, 2, {N, O, r}, {LESS_Q, MORE_Q, LESS_T, KEEP, MORE_T}, 3.0, {}},
      {{{J, q, r, N}}, 1, {q, P, r}, {LESS_Q, MORE_T, LESS_Q, KEEP, KEEP}, 0.0, {q, r}},
      {{{J, q, P, N}}, 1, {N, P, r}, {LESS_Q, KEEP, KEEP, LESS_Q, MORE_T}, 0.0, {P, N}},
      {{{N, q, P, r}}, 1, {J, q, N}, {LESS_2Q_MORE_T, MORE_T, LESS_T, LESS_T, MORE_T}, 0.0, {N, q}},
      {{{J, q, P, r}}, 1, {J, r, N}, {Q_TO_T, KEEP, LESS_T, KEEP, Q_TO_T}, 0.0, {J, r}},
      {{{N, J, P, r}}, 1, {J, q, P}, {Q_TO_T, Q_TO_T, KEEP, LESS_T, KEEP}, 0.0, {J, P}},
  };
  // The clean-up names the pentagon (r, P, J, N, q) p1 to p5, with L, K, T as its Q1, Q2,
  // F: the two re-connections are its edge rotations B and A, the five removals its
  // configurations 1 to 5.
  vmesh_node_rec* const pentagon[6] = {r, P, J, N, q, O};
  vmesh_edge_rec *OJ = between, *OP2 = OP, *Or = vmesh_find_edge(O, r);
  auto edit_of = [=](int i) -> std::function<void()> {
    // Rotation A turns the edges to N, r and q, rotation B to P, q and N; the edge that
    // already ends where it must stays in its place.
    if (i == 0) return [=] { vmesh_rotate_quad_face_edges(2, L, K, T, OP2, OJ, Or, pentagon); };
    if (i == 1) return [=] { vmesh_rotate_quad_face_edges(1, L, K, T, OJ, Or, OP2, pentagon); };
    const int k = i - 1;
    vmesh_edge_rec* kept = k == 2 || k == 4 ? Or : OP2;
    vmesh_edge_rec* other = kept == Or ? OP2 : Or;
    return [=] { vmesh_remove_quad_quad_face_node(k, L, K, T, OJ, other, kept, pentagon, O); };
  };
  std::vector<candidate> cands;
  for (const row& w : rows) {
    candidate c;
    c.r.edit = edit_of(static_cast<int>(cands.size()));
    c.r.old_faces[0] = T, c.r.n_old_faces = 1;
    c.r.old_quads[0] = L, c.r.old_quads[1] = K, c.r.n_old_quads = 2;
    c.r.n_quads = w.n_quads, c.r.n_faces = 1;
    for (int i = 0; i < w.n_quads; ++i)
      for (int k = 0; k < 4; ++k) c.r.quads[i][k] = w.quads[i][k];
    for (int k = 0; k < 3; ++k) c.r.faces[0][k] = w.face[k];
    if (w.n_quads == 1) c.r.removed = O;
    c.edge[0] = w.edge[0], c.edge[1] = w.edge[1];
    c.cost = sum_terms(s, w.ch, 5) + w.extra;
    cands.push_back(c);
  }
  const int best = select(cands, present);
  if (best >= 0) carry_out(cands[best]);
}

void vmesh_balance_face_quad(void* item) {
  auto* T = static_cast<vmesh_face_rec*>(item);
  face_quad_rec choice;
  int diagonal = -1;
  double best_gain = 0.0, best_product = 0.0;
  static const int table[2][5] = {
      // U, P, S, C, B
      {T_TO_Q, LESS_T, KEEP, MORE_T, Q_TO_T},
      {T_TO_Q, KEEP, LESS_T, Q_TO_T, MORE_T},
  };
  for (int k = 0; k < 3; ++k) {
    face_quad_rec c;
    if (!get_face_quad(T, k, &c)) continue;
    node_state s[5] = {state_of(c.U, T, nullptr), state_of(c.P, T, nullptr), state_of(c.S, T, nullptr),
                       state_of(c.C, nullptr, c.A), state_of(c.B, nullptr, c.A)};
    const int keep[5] = {};
    const double present = sum_terms(s, keep, 5);
    if (present == 0.0) continue;
    vmesh_node_rec* const ends[2][2] = {{c.S, c.C}, {c.P, c.B}};
    for (int w = 0; w < 2; ++w) {
      const double cost = sum_terms(s, table[w], 5);
      if (!(cost < kStrict * present)) continue;
      if (!new_edge_ok(ends[w][0], ends[w][1], 2.0)) continue;
      const vmesh_remesh_rec r = face_quad_exchange(c, w);
      if (!vmesh_remesh_keeps_orientation(r)) continue;
      const double q = vmesh_get_node_quad_quality(r.quads[0][0], r.quads[0][1], r.quads[0][2], r.quads[0][3], 1, 3.0);
      if (!(q > thr(vmesh_improve.quad_threshold))) continue;
      const double t = vmesh_get_node_tria_quality(r.faces[0][0], r.faces[0][1], r.faces[0][2], 1);
      if (!(t > thr(vmesh_improve.face_threshold))) continue;
      const double gain = present - cost;
      if (gain >= kStrict * best_gain && (std::fabs(gain - best_gain) >= 0.001 || t * q >= best_product)) {
        best_gain = gain, best_product = t * q, choice = c, diagonal = w;
      }
    }
  }
  if (diagonal >= 0) vmesh_remesh_elements(face_quad_exchange(choice, diagonal));
}
