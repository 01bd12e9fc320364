// The local transformations of the tetra fixing: the 3->2, 4->4 and 5->6 edge removals,
// the 2->3 face removal, the 4->1 node removal and the node insertion into a sliver. Every
// condition is checked before the mesh is touched, chained 3->2 removals included, so a
// transformation that reports 0 has changed nothing and one that reports 1 leaves no flat
// or inverted tetrahedron behind.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_tetra_fix_private.h"

using namespace vmesh_fix_detail;

namespace {

int index_of(const vmesh_tetra_rec* t, const vmesh_node_rec* x) {
  for (int i = 0; i < 4; ++i)
    if (t->node[i] == x) return i;
  return -1;
}

constexpr int kFace[4][3] = {{3, 2, 1}, {3, 0, 2}, {3, 1, 0}, {0, 1, 2}};

// The tetra beyond T's face (a, b, c) and its far node; false when there is none.
bool across(const vmesh_tetra_rec* T, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_tetra_rec** out,
            vmesh_node_rec** far) {
  vmesh_face_rec* f = find_tetra_face(T, a, b, c);
  if (f == nullptr || f->type != VMESH_REGION) return false;
  *out = beyond(f, T);
  if (*out == nullptr || (*out)->id == 0) return false;
  *far = far_node_of(*out, a, b, c);
  return *far != nullptr;
}

// One ear of a flip: the new tetra, its kept edge, its two faces with their owners and
// the two test tetras (the fourth node X filled in by the chain check).
struct ear_rec {
  int index;  // position of the ear in the rewrite
  tetra_nodes tetra;
  vmesh_node_rec *p, *q;
  vmesh_node_rec* first[3];
  const vmesh_tetra_rec* first_owner;
  vmesh_node_rec* second[3];
  const vmesh_tetra_rec* second_owner;
  tetra_nodes test1, test2;
};

// The value of an ear: its quality when it passes; when it can be chained, the worse of
// the two tetras beyond it and the ear goes to the chain list; else its failing quality.
// ok is false for an ear that neither passes nor chains.
double ear_value(const ear_rec& e, const edge_count_change& change, chained_ears* chain, bool* ok) {
  const double q = quality_of(e.tetra.n[0], e.tetra.n[1], e.tetra.n[2], e.tetra.n[3], nullptr);
  if (q > vmesh_fix_threshold) return q;
  vmesh_face_rec* f1 = find_tetra_face(e.first_owner, e.first[0], e.first[1], e.first[2]);
  vmesh_face_rec* f2 = find_tetra_face(e.second_owner, e.second[0], e.second[1], e.second[2]);
  double value = 0.0;
  if (chain_possible(e.p, e.q, f1, e.first_owner, f2, e.second_owner, e.test1, e.test2, change, &value)) {
    chain->push({e.index, e.p, e.q});
    return value;
  }
  *ok = false;
  return q;
}

bool all_ears(const ear_rec* ears, int count, const edge_count_change& change, chained_ears* chain) {
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) ear_value(ears[i], change, chain, &ok);
  return ok;
}

// Chained removals taken one after another change the edge counts of their nodes too.
bool chains_consistent(const chained_ears& chain, const edge_count_change& change) {
  for (const chained_ear* c = chain.begin(); c != chain.end(); ++c)
    for (vmesh_node_rec* x : {c->p, c->q}) {
      int lost = 0;
      for (const chained_ear* u = chain.begin(); u != c; ++u) lost += (u->p == x) + (u->q == x);
      if (check_edge_removal_after(x, change.of(x) - lost) == 0) return false;
    }
  return true;
}

vmesh_tetra_rec* tetra_holding(vmesh_tetra_rec* from, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c,
                               vmesh_node_rec* x) {
  vmesh_tetra_rec* t = beyond(find_tetra_face(from, a, b, c), from);
  return t != nullptr && holds(t, x) ? t : nullptr;
}

}  // namespace

int vmesh_swap_edge_3_2(vmesh_tetra_rec* T, vmesh_node_rec* C1, vmesh_node_rec* C2) {
  vmesh_node_rec *A = nullptr, *B = nullptr, *D = nullptr, *D2 = nullptr;
  label_edge(T, C1, C2, &A, &B);
  vmesh_tetra_rec *TA = nullptr, *TB = nullptr;
  if (!across(T, A, C1, C2, &TA, &D) || !across(T, B, C1, C2, &TB, &D2) || D != D2) return 0;
  if (tetra_holding(TA, C1, C2, D, B) != TB) return 0;
  if (vmesh_check_node_edge_removal(C1) == 0 || vmesh_check_node_edge_removal(C2) == 0) return 0;
  const tetra_nodes fresh[2] = {{{B, A, D, C1}}, {{A, B, D, C2}}};
  if (!passes_positive(fresh[0]) || !passes_positive(fresh[1])) return 0;
  vmesh_tetra_rec* old[3] = {TA, TB, T};
  rewrite_cluster(old, 3, fresh, 2);
  return 1;
}

int vmesh_swap_face_2_3(vmesh_tetra_rec* T, vmesh_node_rec* a) {
  const int k = index_of(T, a);
  if (k < 0) return 0;
  vmesh_node_rec* u = T->node[kFace[k][0]];
  vmesh_node_rec* v = T->node[kFace[k][1]];
  vmesh_node_rec* w = T->node[kFace[k][2]];
  vmesh_tetra_rec* T1 = nullptr;
  vmesh_node_rec* r = nullptr;
  if (!across(T, u, v, w, &T1, &r) || joined(a, r)) return 0;
  const tetra_nodes fresh[3] = {{{u, a, v, r}}, {{v, a, w, r}}, {{u, w, a, r}}};
  vmesh_tetra_rec* old[2] = {T, T1};
  // The three new tetras keep every old edge and add a-r (not joined, checked above).
  const edge_count_change change = swap_edge_counts(nullptr, nullptr, a, r);
  const ear_rec ears[3] = {
      {0, {{u, v, r, a}}, u, v, {u, v, a}, T, {u, v, r}, T1, {{u, r, a, nullptr}}, {{v, a, r, nullptr}}},
      {1, {{v, w, r, a}}, v, w, {v, w, a}, T, {v, w, r}, T1, {{v, r, a, nullptr}}, {{w, a, r, nullptr}}},
      {2, {{w, u, r, a}}, w, u, {w, u, a}, T, {w, u, r}, T1, {{w, r, a, nullptr}}, {{u, a, r, nullptr}}},
  };
  chained_ears chain;
  if (!all_ears(ears, 3, change, &chain) || !chains_consistent(chain, change)) return 0;
  run_chains(rewrite_cluster(old, 2, fresh, 3), chain);
  return 1;
}

int vmesh_remove_node_4_1(vmesh_tetra_rec* T, vmesh_node_rec* x) {
  const int k = index_of(T, x);
  if (k < 0 || x->num_edges != 4) return 0;
  vmesh_node_rec* p = T->node[kFace[k][0]];
  vmesh_node_rec* q = T->node[kFace[k][1]];
  vmesh_node_rec* s = T->node[kFace[k][2]];
  vmesh_tetra_rec* around[3] = {};
  vmesh_node_rec* y = nullptr;
  for (int i = 0, n = 0; i < 4; ++i) {
    if (i == k) continue;
    vmesh_node_rec* far = nullptr;
    if (!across(T, T->node[kFace[i][0]], T->node[kFace[i][1]], T->node[kFace[i][2]], &around[n], &far)) return 0;
    if (y == nullptr) y = far;
    if (far != y) return 0;
    ++n;
  }
  if (around[0] == around[1] || around[1] == around[2] || around[0] == around[2]) return 0;
  for (vmesh_node_rec* n : {p, q, s, y})
    if (vmesh_check_node_edge_removal(n) == 0) return 0;
  double volume = 0.0;
  quality_of(p, q, s, y, &volume);
  if (!(volume > vmesh_model.eps3)) return 0;
  const tetra_nodes fresh[1] = {{{p, q, s, y}}};
  vmesh_tetra_rec* old[4] = {T, around[0], around[1], around[2]};
  rewrite_cluster(old, 4, fresh, 1);
  x->id = 0;
  if (x->octant != nullptr) vmesh_remove_node_from_octant(x);
  --vmesh_mesh.nodes.count;
  return 1;
}

int vmesh_swap_edge_4_4(vmesh_tetra_rec* T, vmesh_node_rec* d, vmesh_node_rec* e) {
  vmesh_node_rec *b = nullptr, *c = nullptr, *f = nullptr, *g = nullptr;
  label_edge(T, d, e, &b, &c);
  vmesh_tetra_rec *T1 = nullptr, *T2 = nullptr;
  if (!across(T, b, d, e, &T1, &f) || !across(T, c, d, e, &T2, &g)) return 0;
  vmesh_tetra_rec* T4 = tetra_holding(T1, d, e, f, g);
  if (T4 == nullptr || tetra_holding(T2, d, e, g, f) != T4) return 0;
  if (vmesh_check_node_edge_removal(d) == 0 || vmesh_check_node_edge_removal(e) == 0) return 0;
  if (joined(b, g) || joined(c, f)) return 0;
  vmesh_tetra_rec* old[4] = {T1, T2, T, T4};
  const tetra_nodes G[4] = {{{b, f, g, d}}, {{b, c, d, g}}, {{c, b, e, g}}, {{b, g, f, e}}};
  const tetra_nodes H[4] = {{{c, b, f, d}}, {{c, f, g, d}}, {{b, c, f, e}}, {{c, g, f, e}}};
  // Both sets lose d-e; G makes b-g, H makes c-f (neither joined, checked above).
  const edge_count_change change_g = swap_edge_counts(d, e, b, g);
  const edge_count_change change_h = swap_edge_counts(d, e, c, f);
  const ear_rec ears_g[2] = {
      {0, G[0], d, f, {f, b, d}, T1, {d, f, g}, T4, {{b, f, g, nullptr}}, {{b, g, d, nullptr}}},
      {3, G[3], e, f, {f, b, e}, T1, {e, f, g}, T4, {{b, g, f, nullptr}}, {{b, e, g, nullptr}}},
  };
  const ear_rec ears_h[2] = {
      {1, H[1], d, g, {g, c, d}, T2, {d, f, g}, T4, {{c, f, g, nullptr}}, {{c, d, f, nullptr}}},
      {3, H[3], e, g, {g, c, e}, T2, {e, f, g}, T4, {{c, g, f, nullptr}}, {{c, f, e, nullptr}}},
  };
  // A set scoring at most the threshold is never made, and the other set is made when it
  // scores above the threshold whatever this one's score: the score of such a set is left
  // once it is known not to pass, at most the threshold.
  auto score = [&](const ear_rec* ears, const tetra_nodes* set, int i1, int i2, const edge_count_change& change,
                   chained_ears* chain) {
    const double limit = vmesh_fix_threshold;
    bool ok = true;
    double S = std::min(ear_value(ears[0], change, chain, &ok), 1.0);
    if (!ok || S <= limit) return std::min(S, limit);
    S = std::min(S, ear_value(ears[1], change, chain, &ok));
    if (!ok || S <= limit) return std::min(S, limit);
    S = std::min({S, quality_of(set[i1].n[0], set[i1].n[1], set[i1].n[2], set[i1].n[3], nullptr),
                  quality_of(set[i2].n[0], set[i2].n[1], set[i2].n[2], set[i2].n[3], nullptr)});
    if (!chains_consistent(*chain, change)) S = std::min(S, limit);
    return S;
  };
  chained_ears chain_g, chain_h;
  const double SG = score(ears_g, G, 1, 2, change_g, &chain_g);
  const double SH = score(ears_h, H, 0, 2, change_h, &chain_h);
  if (SG >= SH && SG > vmesh_fix_threshold) {
    run_chains(rewrite_cluster(old, 4, G, 4), chain_g);
    return 1;
  }
  if (SG < SH && SH > vmesh_fix_threshold) {
    run_chains(rewrite_cluster(old, 4, H, 4), chain_h);
    return 1;
  }
  const int cycle = vmesh_smooth.pass;
  if (!((cycle == 2 || cycle == 3) && vmesh_fix_threshold < 0.1 && vmesh_settings.o.smoothing != 0)) return 0;
  if (vmesh_get_tetra_quality(T4, nullptr) < 0.1) {
    const double limit = 0.0625 * [&] {
      double s = 0.0;
      for (int k = 0; k < 3; ++k) s += (d->point[k] - e->point[k]) * (d->point[k] - e->point[k]);
      return s;
    }();
    if (vmesh_get_line_line_pnt_square_distance(g->point, e->point, f->point, c->point) > limit ||
        vmesh_get_line_line_pnt_square_distance(f->point, d->point, g->point, b->point) > limit)
      return 0;
  }
  return vmesh_insert_node(T, d, e);
}

int vmesh_swap_edge_5_6(vmesh_tetra_rec* T, vmesh_node_rec* h, vmesh_node_rec* l) {
  vmesh_node_rec *f = nullptr, *g = nullptr, *m = nullptr, *o = nullptr, *t = nullptr;
  label_edge(T, h, l, &f, &g);
  vmesh_tetra_rec *T1 = nullptr, *T2 = nullptr, *T3 = nullptr;
  if (!across(T, f, h, l, &T1, &m) || !across(T, g, h, l, &T2, &o)) return 0;
  if (!across(T1, h, l, m, &T3, &t) || t == f || t == g || t == o) return 0;
  vmesh_tetra_rec* T4 = tetra_holding(T3, h, l, t, o);
  if (T4 == nullptr || tetra_holding(T4, h, l, o, g) != T2) return 0;
  if (vmesh_check_node_edge_removal(h) == 0 || vmesh_check_node_edge_removal(l) == 0) return 0;
  if (joined(f, t) || joined(g, t)) return 0;
  const tetra_nodes fresh[6] = {{{f, g, h, t}}, {{f, m, l, t}}, {{f, h, m, t}},
                                {{g, l, o, t}}, {{g, o, h, t}}, {{g, f, l, t}}};
  vmesh_tetra_rec* old[5] = {T, T1, T3, T2, T4};
  const edge_count_change change = plan_edge_counts(old, 5, fresh, 6);
  const ear_rec ears[4] = {
      {1, fresh[1], l, m, {m, f, l}, T1, {l, m, t}, T3, {{f, t, m, nullptr}}, {{f, l, t, nullptr}}},
      {2, fresh[2], h, m, {m, f, h}, T1, {h, m, t}, T3, {{f, m, t, nullptr}}, {{f, t, h, nullptr}}},
      {3, fresh[3], l, o, {o, g, l}, T2, {l, o, t}, T4, {{g, o, t, nullptr}}, {{g, t, l, nullptr}}},
      {4, fresh[4], h, o, {o, g, h}, T2, {h, o, t}, T4, {{g, t, o, nullptr}}, {{g, h, t, nullptr}}},
  };
  chained_ears chain;
  if (!all_ears(ears, 4, change, &chain)) return 0;
  if (!passes_positive(fresh[5]) || !passes_positive(fresh[0])) return 0;
  if (!chains_consistent(chain, change)) return 0;
  run_chains(rewrite_cluster(old, 5, fresh, 6), chain);
  return 1;
}

int vmesh_insert_node(vmesh_tetra_rec* T, vmesh_node_rec* d, vmesh_node_rec* e) {
  vmesh_node_rec *b = nullptr, *c = nullptr;
  label_edge(T, d, e, &b, &c);
  if (vmesh_check_node_edge_removal(d) == 0 || vmesh_check_node_edge_removal(e) == 0) return 0;
  double m1[3], m2[3];
  for (int k = 0; k < 3; ++k) m1[k] = (b->point[k] + c->point[k]) * 0.5, m2[k] = (d->point[k] + e->point[k]) * 0.5;
  auto d2 = [](const double* p, const double* q) {
    double s = 0.0;
    for (int k = 0; k < 3; ++k) s += (p[k] - q[k]) * (p[k] - q[k]);
    return s;
  };
  auto balanced = [](double x, double y) { return std::min(x, y) / std::max(x, y) >= 0.5; };
  if (!balanced(d2(m1, d->point), d2(m1, e->point))) return 0;
  if (!balanced(d2(m2, b->point), d2(m2, c->point))) return 0;
  double s = vmesh_mesh.root_size * vmesh_mesh.root_size;
  for (const auto& [p, q] : {std::pair{b, c}, {d, e}, {b, d}, {b, e}, {c, d}, {c, e}}) s = std::min(s, d2(p->point, q->point));
  if (d2(m1, m2) > 0.0625 * s) return 0;
  // The ring around d-e from T across (c, d, e), counted before anything is changed.
  std::vector<vmesh_tetra_rec*> K;
  std::vector<vmesh_node_rec*> ring{c};
  vmesh_tetra_rec* from = T;
  while (true) {
    vmesh_tetra_rec* next = nullptr;
    vmesh_node_rec* far = nullptr;
    if (!across(from, d, e, ring.back(), &next, &far) || next == T) return 0;
    K.push_back(next);
    ring.push_back(far);
    if (static_cast<int>(K.size()) > VMESH_MAX_TETRAS)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3204, "vmesh_insert_node", nullptr);
    if (far == b) break;
    from = next;
  }
  const int k = static_cast<int>(K.size());
  double J[3];
  for (int i = 0; i < 3; ++i) J[i] = (m1[i] + m2[i]) * 0.5;
  auto build = [&](vmesh_node_rec* j) {
    std::vector<tetra_nodes> out;
    out.push_back({{b, c, d, j}});
    for (vmesh_tetra_rec* t : K) {
      tetra_nodes n{{t->node[0], t->node[1], t->node[2], t->node[3]}};
      for (vmesh_node_rec*& x : n.n)
        if (x == e) x = j;
      out.push_back(n);
    }
    for (int i = 0; i < k; ++i) out.push_back({{ring[i], j, e, ring[i + 1]}});
    out.push_back({{c, b, e, j}});
    return out;
  };
  vmesh_node_rec* node = vmesh_create_node(J, nullptr, VMESH_REGION, vmesh_fix_region,
                                           vmesh_fix_region->node_listing());
  std::vector<vmesh_tetra_rec*> old{T};
  old.insert(old.end(), K.begin(), K.end());
  const std::vector<tetra_nodes> fresh = build(node);
  rewrite_cluster(old.data(), static_cast<int>(old.size()), fresh.data(), static_cast<int>(fresh.size()));
  return 1;
}
