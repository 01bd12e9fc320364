// Removal of interior nodes that three edges meet, merging of triangle pairs into quads
// along chains of mutually best edges, and repair of badly shaped quads and triangles.
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

vmesh_node_rec* other_end(const vmesh_edge_rec* e, const vmesh_node_rec* n) {
  return e->node[0] == n ? e->node[1] : e->node[0];
}

vmesh_node_rec* third_node(const vmesh_face_rec* f, const vmesh_node_rec* a, const vmesh_node_rec* b) {
  for (vmesh_node_rec* n : f->node)
    if (n != a && n != b) return n;
  return nullptr;
}

bool holds(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* x) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == x) return true;
  return false;
}

// Limit of the merge and repair tests, raised for iso patches.
double shape_limit() { return vmesh_improve.iso == 1 ? 0.4 : 0.2; }

// An interior edge between two triangles.
bool triangle_edge(const vmesh_edge_rec* e) {
  return e != nullptr && e->id != 0 && vmesh_is_interior_edge(e) && vmesh_edge_quads(e) == nullptr;
}

// The edge opposite node k of a triangle, in the order opposite T0, T1, T2.
vmesh_edge_rec* opposite_edge(const vmesh_face_rec* f, int k) {
  return vmesh_find_edge(f->node[(k + 2) % 3], f->node[(k + 1) % 3]);
}

// The plain quality of the quad two triangles across edge k of f would form.
double merged_quality(const vmesh_face_rec* f, int k, const vmesh_face_rec* g) {
  vmesh_node_rec* x = f->node[k];
  vmesh_node_rec* after = f->node[(k + 1) % 3];
  vmesh_node_rec* before = f->node[(k + 2) % 3];
  vmesh_node_rec* q[4] = {before, x, after, third_node(g, after, before)};
  // A pair that would make a folded quad is never merged.
  if (!vmesh_elem_turns_left(q, 4)) return 0.0;
  return vmesh_get_node_quad_quality(q[0], q[1], q[2], q[3], 0, 0.0);
}

bool merge_accepted(const vmesh_edge_rec* e, double q) {
  const int k = vmesh_smooth.pass;
  if (k >= 2) return true;
  if (q >= shape_limit()) return true;
  const vmesh_node_rec *a = e->node[0], *b = e->node[1];
  if (k == 1) return a->type != VMESH_VERTEX && b->type != VMESH_VERTEX;
  return vmesh_is_interior_node(a) && vmesh_is_interior_node(b);
}

double merge_quality(const vmesh_edge_rec* e) {
  return vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e)->rating : 0.0;
}

// The best candidate edge of f and whether it is the edge proposed to f; -1 when none.
int best_merge_edge(vmesh_face_rec* f, bool* proposed) {
  int best = -1;
  double quality = 0.0;
  vmesh_edge_rec* offered = nullptr;
  for (int k = 0; k < 3; ++k) {
    vmesh_edge_rec* e = opposite_edge(f, k);
    if (!triangle_edge(e)) continue;
    const double q = merge_quality(e);
    if (!(q > 0.0) || !merge_accepted(e, q)) continue;
    if (e->id < 0) e->id = -e->id, offered = e;
    if (best < 0 || q > quality) best = k, quality = q;
  }
  *proposed = best >= 0 && opposite_edge(f, best) == offered;
  return best;
}

// New faces of a split come with negative ids; the sweeps want them plain.
void restore_new_faces(int from) {
  vmesh_pool_rec* faces = vmesh_current.faces;
  for (int i = from + 1; faces != nullptr && i <= faces->count; ++i) {
    auto* f = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(faces, i));
    if (f->id < 0) f->id = -f->id;
  }
}

int face_items() { return vmesh_current.faces != nullptr ? vmesh_current.faces->count : 0; }

}  // namespace

void vmesh_remove_three_edge_node(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (!vmesh_is_interior_node(n) || n->num_edges != 3) return;
  vmesh_edge_rec* removal = nullptr;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr && removal == nullptr; l = l->next) {
    auto* e = static_cast<vmesh_edge_rec*>(l->item);
    if (vmesh_edge_quads(e) == nullptr) removal = e;
  }
  if (removal == nullptr) return;
  vmesh_node_rec* p = other_end(removal, n);
  vmesh_face_rec* F1 = vmesh_get_other_face(removal, nullptr);
  vmesh_face_rec* F2 = F1 != nullptr ? vmesh_get_other_face(removal, F1) : nullptr;
  if (F2 == nullptr) return;
  vmesh_node_rec* b = third_node(F1, n, p);
  vmesh_node_rec* c = third_node(F2, n, p);
  vmesh_edge_rec* nb = vmesh_find_edge(n, b);
  vmesh_edge_rec* nc = vmesh_find_edge(n, c);
  if (nb == nullptr || nc == nullptr || vmesh_find_edge(p, b) == nullptr || vmesh_find_edge(p, c) == nullptr) return;
  vmesh_remesh_rec r;
  r.old_faces[r.n_old_faces++] = F1;
  r.old_faces[r.n_old_faces++] = F2;
  r.removed = n;
  // The third element lies between n-b and n-c.
  vmesh_face_rec* T = nullptr;
  for (vmesh_face_rec* f : vmesh_edge_faces(nb))
    if (f != F1 && f != F2 && f->id != 0 && holds(f->node, 3, c)) {
      T = f;
      break;
    }
  vmesh_quad_rec* Q = T == nullptr ? vmesh_get_other_quad(nb, nullptr) : nullptr;
  if (T != nullptr) {
    r.old_faces[r.n_old_faces++] = T;
    r.n_faces = 1;
    for (int k = 0; k < 3; ++k) r.faces[0][k] = T->node[k] == n ? p : T->node[k];
    vmesh_node_rec *x = r.faces[0][0], *y = r.faces[0][1], *z = r.faces[0][2];
    r.edit = [=] { vmesh_remove_face_node(T, F1, F2, removal, nb, nc, x, y, z, n); };
  } else if (Q != nullptr && vmesh_find_item_list(vmesh_edge_quads(nc), Q) != nullptr) {
    if (holds(Q->node, 4, p)) return;
    r.old_quads[r.n_old_quads++] = Q;
    r.n_quads = 1;
    for (int k = 0; k < 4; ++k) r.quads[0][k] = Q->node[k] == n ? p : Q->node[k];
    // The corners next to n: x after it, y before it; x's triangle goes first.
    int i = 0;
    while (Q->node[i] != n) ++i;
    vmesh_node_rec *x = Q->node[(i + 1) % 4], *y = Q->node[(i + 3) % 4];
    vmesh_face_rec *Fx = holds(F1->node, 3, x) ? F1 : F2, *Fy = Fx == F1 ? F2 : F1;
    r.edit = [=] { vmesh_remove_quad_face_node(Q, Fx, Fy, removal, nb, nc, x, y, p, n); };
  } else {
    return;
  }
  // The element that takes the node's place must still turn the right way.
  if (!vmesh_remesh_keeps_orientation(r)) return;
  vmesh_remesh_elements(r);
}

void vmesh_set_face_merge_quality(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  for (int k = 0; k < 3; ++k) {
    vmesh_edge_rec* e = opposite_edge(f, k);
    if (!triangle_edge(e)) continue;
    vmesh_face_rec* g = vmesh_get_other_face(e, f);
    if (g == nullptr || std::abs(g->id) < std::abs(f->id)) continue;
    vmesh_side_pair_rec* s = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
    s->rating = merged_quality(f, k, g);
  }
}

void vmesh_merge_face_pairs(void* item) {
  auto* f = static_cast<vmesh_face_rec*>(item);
  // Each step moves to a neighbour whose best edge is at least as good; the guard only
  // protects against a corrupt mesh.
  for (int guard = 0; f != nullptr && f->id != 0 && guard < 1000000; ++guard) {
    bool proposed = false;
    const int k = best_merge_edge(f, &proposed);
    if (k < 0) return;
    vmesh_edge_rec* e = opposite_edge(f, k);
    vmesh_face_rec* g = vmesh_get_other_face(e, f);
    if (g == nullptr) return;
    if (proposed) {
      vmesh_merge_faces_to_quad(f, g, e, f->node[k]);
      ++vmesh_improve.merge_count;
      return;
    }
    e->id = -e->id;
    f = g;
  }
}

void vmesh_repair_bad_quad(void* item) {
  auto* Q = static_cast<vmesh_quad_rec*>(item);
  bool examined = false;
  for (const vmesh_node_rec* n : Q->node) examined = examined || !vmesh_is_interior_node(n) || n->num_edges == 3;
  if (!examined) return;
  if (vmesh_get_quad_quality(Q) > shape_limit()) return;
  vmesh_node_rec* V = nullptr;
  double measure = 0.0;
  if (vmesh_check_quad_convexity(Q, &V, &measure) == 1 || V == nullptr) return;
  const int from = face_items();
  if (measure >= 1.0) {
    vmesh_split_quad_to_2faces(Q, V);
    restore_new_faces(from);
    return;
  }
  vmesh_node_rec* W1 = vmesh_get_elem_node_after(Q->node, 4, V, 1);
  vmesh_node_rec* W2 = vmesh_get_elem_node_after(Q->node, 4, V, 2);
  vmesh_node_rec* W3 = vmesh_get_elem_node_after(Q->node, 4, V, 3);
  const double q = vmesh_get_quad_quality(Q);
  double limit = q;
  bool all_boundary = true;
  for (const vmesh_node_rec* n : Q->node) all_boundary = all_boundary && !vmesh_is_interior_node(n);
  if (all_boundary) limit = std::fmax(limit, vmesh_get_quad_map_shape(Q, nullptr, nullptr, nullptr));
  const double t1 = vmesh_get_node_tria_quality(V, W1, W2, 0);
  const double t2 = vmesh_get_node_tria_quality(V, W2, W3, 0);
  if (t1 * t1 < limit || t2 * t2 < limit) return;
  vmesh_split_quad_to_2faces(Q, V);
  restore_new_faces(from);
}

void vmesh_repair_bad_face(void* item) {
  auto* F = static_cast<vmesh_face_rec*>(item);
  bool examined = false;
  for (const vmesh_node_rec* n : F->node) examined = examined || !vmesh_is_interior_node(n) || n->num_edges == 3;
  if (!examined) return;
  if (vmesh_get_face_quality(F, nullptr) > 0.55) return;
  vmesh_node_rec* V = nullptr;
  double measure = 0.0;
  if (vmesh_check_face_convexity(F, &V, &measure) == 1 || V == nullptr) return;
  vmesh_node_rec* W1 = vmesh_get_elem_node_after(F->node, 3, V, 1);
  vmesh_node_rec* W2 = vmesh_get_elem_node_after(F->node, 3, V, 2);
  vmesh_edge_rec* e = vmesh_find_edge(W1, W2);
  if (e == nullptr || !vmesh_is_interior_edge(e)) return;
  if (vmesh_quad_rec* Q = vmesh_get_other_quad(e, nullptr)) {
    // Q = (W2, W1, x, y) in the common orientation.
    vmesh_node_rec* x = vmesh_get_elem_node_after(Q->node, 4, W1, 1);
    vmesh_node_rec* y = vmesh_get_elem_node_after(Q->node, 4, W1, 2);
    if (vmesh_find_edge(V, x) != nullptr || vmesh_find_edge(V, y) != nullptr) return;
    vmesh_remesh_rec r;
    r.old_faces[r.n_old_faces++] = F;
    r.old_quads[r.n_old_quads++] = Q;
    vmesh_node_rec* fan[3][3] = {{W2, V, y}, {V, x, y}, {x, V, W1}};
    r.n_faces = 3;
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) r.faces[i][k] = fan[i][k];
    // V must see the far corners of the quad, else the fan folds.
    if (!vmesh_remesh_keeps_orientation(r)) return;
    vmesh_remesh_elements(r);
    return;
  }
  vmesh_face_rec* G = vmesh_get_other_face(e, F);
  if (G == nullptr) return;
  vmesh_node_rec* z = third_node(G, W1, W2);
  vmesh_node_rec* q[4] = {V, W1, z, W2};
  if (!vmesh_elem_turns_left(q, 4) || vmesh_get_node_quad_quality(V, W1, z, W2, 0, 0.0) < shape_limit()) return;
  vmesh_merge_faces_to_quad(F, G, e, V);
}
