// Topological edits of the 2D mesh clean-up: removal of low-degree nodes, rotation of edges
// between quadrilaterals and triangles, and a node inserted on the edge of two
// quadrilaterals. Each edit rewrites the elements that stay; the edge lists and side pairs
// around them are then rebuilt from the elements' sides, so every edge that changes sides
// names exactly the elements now on it, with slot 0 the element that runs along it.
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_iso.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

// Applies each edit to a small cavity of elements whose outline stays fixed while its inside is
// divided anew. The callers name the cavity's corners in p, and the edit writes new corners into
// the surviving elements, moves or creates the inner edges, and calls rebuild, which finds edges
// through those corners. Elements that vanish are dropped only after rebuild has taken them off
// the surviving edges. The drop helpers keep the mesh totals and the live counts of
// vmesh_current.entity in step, so the current entity must be the one that owns the cavity.
struct elem_ref {
  int type;
  void* elem;
  int corners() const { return type == VMESH_ELEM_QUAD ? 4 : 3; }
  vmesh_node_rec** nodes() const {
    return type == VMESH_ELEM_QUAD ? static_cast<vmesh_quad_rec*>(elem)->node : static_cast<vmesh_face_rec*>(elem)->node;
  }
};

elem_ref F_(vmesh_face_rec* f) { return {VMESH_ELEM_FACE, f}; }
elem_ref Q_(vmesh_quad_rec* q) { return {VMESH_ELEM_QUAD, q}; }

vmesh_mesh_entity_rec* entity() { return vmesh_get_mesh_entity(vmesh_current.entity); }

// The edges on the sides of the kept elements lose every element of the edit and get the
// kept ones back on the side they run along.
void rebuild(const std::vector<elem_ref>& kept, const std::vector<elem_ref>& gone) {
  // The kept elements must already have their new corners and the inner edges their new ends,
  // because both passes look edges up by node pair. A side without an edge is passed over.
  std::vector<vmesh_edge_rec*> edges;
  for (const elem_ref& k : kept) {
    vmesh_node_rec** n = k.nodes();
    for (int i = 0; i < k.corners(); ++i) {
      vmesh_edge_rec* e = vmesh_find_edge(n[i], n[(i + 1) % k.corners()]);
      if (e == nullptr) continue;
      bool known = false;
      // Two kept elements share an inner edge, which would otherwise be listed twice.
      for (vmesh_edge_rec* x : edges) known = known || x == e;
      if (!known) edges.push_back(e);
    }
  }
  for (vmesh_edge_rec* e : edges)
    for (const std::vector<elem_ref>* set : {&kept, &gone})
      for (const elem_ref& r : *set) {
        // All old links go before any is put back. An outline edge may pass from one kept element
        // to another, and removing while adding could strip a link just made.
        while (vmesh_unlink_edge_element(e, r.type == VMESH_ELEM_QUAD, r.elem)) {}
        if (vmesh_edge_sides(e) != nullptr)
          for (void*& slot : vmesh_edge_sides(e)->elem)
            if (slot == r.elem) slot = nullptr;
      }
  for (const elem_ref& k : kept) {
    vmesh_node_rec** n = k.nodes();
    for (int i = 0; i < k.corners(); ++i) {
      vmesh_edge_rec* e = vmesh_find_edge(n[i], n[(i + 1) % k.corners()]);
      if (e == nullptr) continue;
      vmesh_link_edge_element(e, k.type == VMESH_ELEM_QUAD, k.elem);
      if (vmesh_edge_sides(e) != nullptr) vmesh_edge_sides(e)->elem[e->node[0] == n[i] ? 0 : 1] = k.elem;
    }
  }
}

void set_face(vmesh_face_rec* f, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
  f->node[0] = a, f->node[1] = b, f->node[2] = c;
}

void drop_edge(vmesh_edge_rec* e) {
  // An edge that is absent or already dropped must not lower the counts a second time.
  if (e == nullptr || e->id == 0) return;
  vmesh_delete_edge(e);
  --vmesh_mesh.edges.count;
  --entity()->edges_live;
}

void drop_face(vmesh_face_rec* f) {
  f->id = 0;
  --vmesh_mesh.faces.count;
  --entity()->faces_live;
}

void drop_quad(vmesh_quad_rec* q) {
  vmesh_delete_quad(q);
  --vmesh_mesh.quads.count;
  --entity()->quads_live;
}

void drop_node(vmesh_node_rec* r) {
  r->id = 0;
  if (r->octant != nullptr) vmesh_remove_node_from_octant(r);
  --vmesh_mesh.nodes.count;
  vmesh_mesh_entity_rec* e = entity();
  --e->nodes, --e->all_nodes;
}

vmesh_edge_rec* new_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e);
  return e;
}

}  // namespace

// Three triangles around R become the single triangle x, y, z. One node, three edges and two faces
// go, so nodes - edges + faces is unchanged (-1 + 3 - 2 = 0).
void vmesh_remove_face_node(vmesh_face_rec* F, vmesh_face_rec* F1, vmesh_face_rec* F2, vmesh_edge_rec* e1,
                            vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* x, vmesh_node_rec* y,
                            vmesh_node_rec* z, vmesh_node_rec* R) {
  for (vmesh_edge_rec* e : {e1, e2, e3}) drop_edge(e);
  set_face(F, x, y, z);
  rebuild({F_(F)}, {F_(F1), F_(F2)});
  drop_face(F1), drop_face(F2);
  drop_node(R);
}

void vmesh_remove_quad_face_node(vmesh_quad_rec* Q, vmesh_face_rec* F1, vmesh_face_rec* F2, vmesh_edge_rec* e1,
                                 vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* x, vmesh_node_rec* y,
                                 vmesh_node_rec* w, vmesh_node_rec* R) {
  int i = 0;
  while (i < 4 && Q->node[i] != R) ++i;
  // R must be a corner of Q. The corner opposite it is the one the caller does not pass, and it
  // has to be read before Q is rewritten: with R at index 1 it is node[3].
  vmesh_node_rec* p = Q->node[(i + 2) % 4];
  for (vmesh_edge_rec* e : {e1, e2, e3}) drop_edge(e);
  // The outline of the quad and its two triangles has the four corners p, y, w, x, so Q alone can
  // cover it.
  vmesh_reconnect_quad(Q, p, y, w, x);
  rebuild({Q_(Q)}, {F_(F1), F_(F2)});
  drop_face(F1), drop_face(F2);
  drop_node(R);
}

void vmesh_remove_quad_quad_face_node(int k, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_face_rec* F,
                                      vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_edge_rec* e3,
                                      vmesh_node_rec* const p[5], vmesh_node_rec* R) {
  // Per configuration: kept quad (1 or 2), its corners, F's corners and e3's ends (1-based).
  static const int table[5][10] = {{1, 3, 5, 1, 4, 5, 2, 1, 5, 1}, {2, 3, 5, 2, 4, 4, 2, 1, 2, 4},
                                   {1, 4, 5, 2, 1, 3, 5, 4, 4, 5}, {2, 3, 5, 2, 1, 3, 1, 4, 1, 3},
                                   {1, 3, 2, 1, 4, 3, 5, 2, 3, 2}};
  // An unknown configuration leaves the mesh untouched.
  if (k < 1 || k > 5) return;
  // Row 1 reads: keep Q1 as p3 p5 p1 p4, make F p5 p2 p1, and lay e3 from p5 to p1. In each row
  // the quad runs along e3 from its first end to its second and the triangle runs back, so the two
  // fill opposite slots.
  const int* t = table[k - 1];
  auto P = [&](int i) { return p[t[i] - 1]; };
  vmesh_quad_rec* kept = t[0] == 1 ? Q1 : Q2;
  vmesh_quad_rec* gone = t[0] == 1 ? Q2 : Q1;
  drop_edge(e1), drop_edge(e2);
  vmesh_reconnect_quad(kept, P(1), P(2), P(3), P(4));
  set_face(F, P(5), P(6), P(7));
  vmesh_reconnect_edge(e3, P(8), P(9));
  rebuild({Q_(kept), F_(F)}, {Q_(gone)});
  drop_quad(gone);
  drop_node(R);
}

void vmesh_remove_quads_node(int k, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_quad_rec* Q3, vmesh_edge_rec* e,
                             vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_node_rec* const p[6],
                             vmesh_node_rec* R) {
  // Per configuration: the removed quad, the two kept quads with their corners, e's ends.
  static const int table[3][11] = {{3, 1, 3, 4, 2, 1, 1, 2, 6, 5, 1},
                                   {1, 3, 3, 4, 2, 6, 3, 6, 5, 1, 3},
                                   {2, 1, 3, 4, 5, 1, 4, 2, 6, 5, 4}};
  static const int second[3] = {2, 2, 3};  // the second kept quad
  static const int e_end[3] = {2, 6, 5};
  if (k < 1 || k > 3) return;
  // The outline is p3 p4 p2 p6 p5 p1, and the three configurations split it along its three pairs
  // of opposite corners: p1-p2, p3-p6 and p4-p5. For k = 1, Q3 goes, Q1 becomes p3 p4 p2 p1, Q2
  // becomes p1 p2 p6 p5, and e joins p1 to p2.
  const int* t = table[k - 1];
  vmesh_quad_rec* Q[3] = {Q1, Q2, Q3};
  auto P = [&](int i) { return p[t[i] - 1]; };
  vmesh_quad_rec* gone = Q[t[0] - 1];
  vmesh_quad_rec* a = Q[t[1] - 1];
  vmesh_quad_rec* b = Q[second[k - 1] - 1];
  drop_edge(e1), drop_edge(e2);
  vmesh_reconnect_quad(a, P(2), P(3), P(4), P(5));
  vmesh_reconnect_quad(b, P(6), P(7), P(8), P(9));
  vmesh_reconnect_edge(e, P(10), p[e_end[k - 1] - 1]);
  rebuild({Q_(a), Q_(b)}, {Q_(gone)});
  drop_quad(gone);
  drop_node(R);
}

// The reverse of vmesh_remove_quads_node: M, set between p1 and p2, becomes an inner node with
// three edges, and the two quads become three. With k = 1 the new quad takes the p2 end, otherwise
// the p1 end. Returns M.
vmesh_node_rec* vmesh_insert_quad_midside_node(int k, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_edge_rec* e,
                                               vmesh_node_rec* const p[6]) {
  vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4], *p6 = p[5];
  vmesh_node_rec* M = vmesh_create_midside_node(p1, p2, 0.0, 0.0, 1);
  vmesh_quad_rec* P = nullptr;
  if (k == 1) {
    vmesh_reconnect_quad(Q1, p3, p4, M, p1);
    vmesh_reconnect_quad(Q2, p1, M, p6, p5);
    P = vmesh_create_quad(p4, p2, p6, M, vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
    // The old edge is shortened to one half and the two new ones complete the inner sides; all
    // must exist before rebuild, which creates none.
    vmesh_reconnect_edge(e, p1, M);
    new_edge(p4, M), new_edge(p6, M);
  } else {
    vmesh_reconnect_quad(Q1, p3, p4, p2, M);
    vmesh_reconnect_quad(Q2, M, p2, p6, p5);
    P = vmesh_create_quad(p3, M, p5, p1, vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
    vmesh_reconnect_edge(e, p2, M);
    new_edge(p3, M), new_edge(p5, M);
  }
  // The new quad takes over two outline edges, one from each old quad; listing all three as kept
  // clears the old owners from those edges.
  rebuild({Q_(Q1), Q_(Q2), Q_(P)}, {});
  return M;
}

// The five-cornered outline p3 p5 p4 p2 p1 is kept, and e moves to p2-p5 for variant 1 or to p3-p4
// otherwise. The quad and the triangle change shape but neither is created or removed.
void vmesh_rotate_face_quad_edge(int variant, vmesh_face_rec* F, vmesh_quad_rec* Q, vmesh_edge_rec* e,
                                 vmesh_edge_rec* const[5], vmesh_node_rec* const p[5]) {
  vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4];
  if (variant == 1) {
    vmesh_reconnect_quad(Q, p3, p5, p2, p1);
    set_face(F, p2, p5, p4);
    vmesh_reconnect_edge(e, p2, p5);
  } else {
    vmesh_reconnect_quad(Q, p1, p3, p4, p2);
    set_face(F, p3, p5, p4);
    vmesh_reconnect_edge(e, p3, p4);
  }
  rebuild({F_(F), Q_(Q)}, {});
}

// Both variants keep the outline p3 p4 p2 p6 p5 p1 and lay e across it, from p3 to p6 or from p4
// to p5. The first quad after each change runs along e against the second, which gives each its
// own slot.
void vmesh_rotate_quad_edge(int variant, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_edge_rec* e,
                            vmesh_node_rec* const p[6]) {
  vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4], *p6 = p[5];
  if (variant == 1) {
    vmesh_reconnect_quad(Q1, p6, p3, p4, p2);
    vmesh_reconnect_quad(Q2, p3, p6, p5, p1);
    vmesh_reconnect_edge(e, p3, p6);
  } else {
    vmesh_reconnect_quad(Q1, p4, p5, p1, p3);
    vmesh_reconnect_quad(Q2, p5, p4, p2, p6);
    vmesh_reconnect_edge(e, p4, p5);
  }
  rebuild({Q_(Q1), Q_(Q2)}, {});
}

// Node p6 stays inside the outline p3 p5 p2 p1 p4 with three edges. Variant 1 ties it to p4, p1
// and p5, the other variant to p2, p5 and p4, which moves the triangle from side p1-p4 to side
// p5-p2.
void vmesh_rotate_quad_face_edges(int variant, vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_face_rec* F,
                                  vmesh_edge_rec* e1, vmesh_edge_rec* e2, vmesh_edge_rec* e3,
                                  vmesh_node_rec* const p[6]) {
  vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4], *p6 = p[5];
  if (variant == 1) {
    vmesh_reconnect_quad(Q1, p3, p5, p6, p4);
    vmesh_reconnect_quad(Q2, p6, p5, p2, p1);
    // (p6, p1, p4) keeps the triangle on the side of the two quads; the side pairs of
    // e1 and e2 below ask for this sense.
    set_face(F, p6, p1, p4);
    vmesh_reconnect_edge(e1, p6, p4);
    vmesh_reconnect_edge(e2, p6, p1);
    vmesh_reconnect_edge(e3, p6, p5);
  } else {
    vmesh_reconnect_quad(Q1, p4, p6, p2, p1);
    vmesh_reconnect_quad(Q2, p3, p5, p6, p4);
    set_face(F, p5, p2, p6);
    vmesh_reconnect_edge(e1, p6, p2);
    vmesh_reconnect_edge(e2, p6, p5);
    vmesh_reconnect_edge(e3, p6, p4);
  }
  rebuild({Q_(Q1), Q_(Q2), F_(F)}, {});
}

// Node p7 lies inside the outline p3 p4 p2 p6 p5 p1 and ends up tied to every other corner: p2, p3
// and p5. Each quad spans two of these edges and the corner between them, so no element, edge or
// node is added or lost.
void vmesh_rotate_quads_node(vmesh_quad_rec* Q1, vmesh_quad_rec* Q2, vmesh_quad_rec* Q3, vmesh_edge_rec* e1,
                             vmesh_edge_rec* e2, vmesh_edge_rec* e3, vmesh_node_rec* const p[7]) {
  vmesh_node_rec *p1 = p[0], *p2 = p[1], *p3 = p[2], *p4 = p[3], *p5 = p[4], *p6 = p[5], *p7 = p[6];
  vmesh_reconnect_quad(Q1, p3, p4, p2, p7);
  vmesh_reconnect_quad(Q2, p7, p2, p6, p5);
  vmesh_reconnect_quad(Q3, p3, p7, p5, p1);
  vmesh_reconnect_edge(e1, p2, p7);
  vmesh_reconnect_edge(e2, p3, p7);
  vmesh_reconnect_edge(e3, p5, p7);
  rebuild({Q_(Q1), Q_(Q2), Q_(Q3)}, {});
}
