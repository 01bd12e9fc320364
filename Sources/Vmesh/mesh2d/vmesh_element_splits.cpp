// Local operations on the 2D mesh of the current entity: a node inserted into a
// triangle, the diagonal of two triangles flipped, two triangles merged into a quad, a
// triangle and a quad re-triangulated, a quad split into two or four triangles. Edge
// lists, side pairs and counters stay consistent; nodes are replaced in place so the
// elements keep their orientation.
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"

namespace {

// Rewrites small groups of neighbouring triangles and quads in place and takes their edges along.
// The operations look up the surrounding edges by their end nodes, make new faces and edges in the
// listings of vmesh_current, then pass edge membership from the old element to the new one with
// move_edge, add_elem and set_pair. An elem_ref carries an element pointer with its kind, so one
// routine serves triangles and quads. A replaced element is dropped only after its edges have
// moved on. vmesh_current must already describe the entity that owns the elements.
struct elem_ref {
  int type;
  void* elem;
};

void add_elem(vmesh_edge_rec* e, elem_ref r) { vmesh_link_edge_element(e, r.type == VMESH_ELEM_QUAD, r.elem); }

// The edge passes from element from to element to: lists and side pair.
void move_edge(vmesh_edge_rec* e, elem_ref from, elem_ref to) {
  // A side without an edge record is skipped, so results of vmesh_find_edge can be passed in
  // untested. An edge that has no side pair only gets its element list updated.
  if (e == nullptr) return;
  vmesh_unlink_edge_element(e, from.type == VMESH_ELEM_QUAD, from.elem);
  add_elem(e, to);
  if (vmesh_edge_sides(e) != nullptr)
    for (void*& slot : vmesh_edge_sides(e)->elem)
      if (slot == from.elem) slot = to.elem;
}

void set_pair(vmesh_edge_rec* e, void* first, void* second) {
  vmesh_side_pair_rec* s = vmesh_edge_sides(e) != nullptr ? vmesh_edge_sides(e) : vmesh_new_side_pair(e);
  s->elem[0] = first, s->elem[1] = second;
}

vmesh_edge_rec* new_edge(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_create_edge(a, b, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  vmesh_new_side_pair(e);
  return e;
}

vmesh_face_rec* new_face(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, bool negate) {
  vmesh_face_rec* f = vmesh_create_face(a, b, c, vmesh_current.type, vmesh_current.entity, vmesh_current.faces,
                                        nullptr);
  // A negative id still belongs to a live element; the value that marks a deleted one is 0.
  if (negate) f->id = -f->id;
  return f;
}

void replace_node(vmesh_node_rec** nodes, int n, const vmesh_node_rec* from, vmesh_node_rec* to) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == from) {
      // The first match is overwritten at its own index, which keeps the cyclic node order. If
      // from is absent, the array stays as it was.
      nodes[i] = to;
      return;
    }
}

int position_in(vmesh_node_rec* const* nodes, int n, const vmesh_node_rec* node) {
  for (int i = 0; i < n; ++i)
    if (nodes[i] == node) return i;
  return -1;
}

vmesh_mesh_entity_rec* entity() { return vmesh_get_mesh_entity(vmesh_current.entity); }

void drop_quad(vmesh_quad_rec* Q) {
  vmesh_delete_quad(Q);
  --vmesh_mesh.quads.count;
  --entity()->quads_live;
}

elem_ref F_(vmesh_face_rec* f) { return {VMESH_ELEM_FACE, f}; }
elem_ref Q_(vmesh_quad_rec* q) { return {VMESH_ELEM_QUAD, q}; }

}  // namespace

void vmesh_insert_face_node(vmesh_face_rec* F, vmesh_node_rec* N, int negate) {
  vmesh_node_rec *p = F->node[0], *q = F->node[1], *r = F->node[2];
  vmesh_edge_rec* qr = vmesh_find_edge(q, r);
  vmesh_edge_rec* rp = vmesh_find_edge(r, p);
  // F = (p, q, r) ends as (p, q, N), with F1 = (q, r, N) and F2 = (r, p, N) turning the same way.
  // F keeps edge pq, so that edge needs no move, while qr and rp pass to F1 and F2.
  vmesh_face_rec* F1 = new_face(q, r, N, negate == 1);
  vmesh_face_rec* F2 = new_face(r, p, N, negate == 1);
  vmesh_edge_rec* pN = new_edge(p, N);
  vmesh_edge_rec* qN = new_edge(q, N);
  vmesh_edge_rec* rN = new_edge(r, N);
  F->node[2] = N;
  move_edge(qr, F_(F), F_(F1));
  move_edge(rp, F_(F), F_(F2));
  // In each pair the first element is the one whose node order runs from the corner to N: F2 = (r,
  // p, N) runs p to N, and F = (p, q, N) runs N back to p.
  add_elem(pN, F_(F2)), add_elem(pN, F_(F)), set_pair(pN, F2, F);
  add_elem(qN, F_(F)), add_elem(qN, F_(F1)), set_pair(qN, F, F1);
  add_elem(rN, F_(F1)), add_elem(rN, F_(F2)), set_pair(rN, F1, F2);
}

void vmesh_swap_face_edge(vmesh_face_rec* A, vmesh_face_rec* B, vmesh_edge_rec* e, vmesh_node_rec* w,
                          vmesh_node_rec* x, vmesh_node_rec* y, vmesh_node_rec* z) {
  vmesh_edge_rec* wy = vmesh_find_edge(w, y);
  vmesh_edge_rec* xz = vmesh_find_edge(x, z);
  // A holds w, x, y and B holds x, y, z around e = xy. A becomes w, x, z and B becomes w, y, z, so
  // e turns into wz. Sides wx and yz stay where they are; wy and xz change triangle.
  replace_node(A->node, 3, y, z);
  replace_node(B->node, 3, x, w);
  vmesh_reconnect_edge(e, w, z);
  move_edge(wy, F_(A), F_(B));
  move_edge(xz, F_(B), F_(A));
  set_pair(e, A, B);
}

vmesh_quad_rec* vmesh_merge_faces_to_quad(vmesh_face_rec* A, vmesh_face_rec* B, vmesh_edge_rec* e, vmesh_node_rec* x) {
  // The node x must belong to A, as the index is used untested. Taking q and r cyclically after x
  // makes the quad (r, x, q, s) turn the same way as A.
  const int i = position_in(A->node, 3, x);
  vmesh_node_rec* q = A->node[(i + 1) % 3];
  vmesh_node_rec* r = A->node[(i + 2) % 3];
  vmesh_node_rec* s = nullptr;
  for (vmesh_node_rec* n : B->node)
    if (n != q && n != r) s = n;
  vmesh_quad_rec* Q = vmesh_create_quad(r, x, q, s, vmesh_current.type, vmesh_current.entity, vmesh_current.quads);
  move_edge(vmesh_find_edge(x, r), F_(A), Q_(Q));
  move_edge(vmesh_find_edge(x, q), F_(A), Q_(Q));
  move_edge(vmesh_find_edge(s, r), F_(B), Q_(Q));
  move_edge(vmesh_find_edge(s, q), F_(B), Q_(Q));
  // Id 0 retires both triangles without freeing them here. The shared edge e goes too, hence the
  // counters drop by two faces and one edge.
  A->id = 0, B->id = 0;
  vmesh_delete_edge(e);
  --vmesh_mesh.edges.count;
  vmesh_mesh.faces.count -= 2;
  entity()->faces_live -= 2;
  --entity()->edges_live;
  return Q;
}

void vmesh_split_face_quad_to_3faces(vmesh_face_rec* F, vmesh_quad_rec* Q, vmesh_edge_rec* e, vmesh_node_rec* t,
                                     vmesh_node_rec* a, vmesh_node_rec* c, vmesh_node_rec* b, vmesh_node_rec* d) {
  vmesh_edge_rec* ab = vmesh_find_edge(a, b);
  vmesh_edge_rec* cd = vmesh_find_edge(c, d);
  vmesh_edge_rec* bd = vmesh_find_edge(b, d);
  vmesh_edge_rec* ta = vmesh_find_edge(t, a);
  vmesh_edge_rec* tc = vmesh_find_edge(t, c);
  // With Q = (b, a, c, d) and F on t, a, c, the fan from t is f1 = (a, t, b), F on t, b, d and f2
  // = (d, t, c). Edge e is reused: it joined a and c and now joins t and b.
  vmesh_face_rec* f1 = new_face(a, t, b, true);
  vmesh_face_rec* f2 = new_face(d, t, c, true);
  replace_node(F->node, 3, a, b);
  replace_node(F->node, 3, c, d);
  vmesh_reconnect_edge(e, t, b);
  vmesh_edge_rec* td = new_edge(t, d);
  move_edge(ab, Q_(Q), F_(f1));
  move_edge(cd, Q_(Q), F_(f2));
  move_edge(bd, Q_(Q), F_(F));
  move_edge(ta, F_(F), F_(f1));
  move_edge(tc, F_(F), F_(f2));
  // e keeps F in its face list and loses Q.
  vmesh_remove_item_list(vmesh_edge_quad_list(e), Q);
  add_elem(e, F_(f1));
  set_pair(e, f1, F);
  add_elem(td, F_(F)), add_elem(td, F_(f2)), set_pair(td, F, f2);
  drop_quad(Q);
}

void vmesh_split_quad_to_2faces(vmesh_quad_rec* Q, vmesh_node_rec* x) {
  const int i = position_in(Q->node, 4, x);
  const bool coded = Q->mark != 0;
  if (i < 0) {
    if (coded) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_split_quad_to_2faces", nullptr);
    return;
  }
  // The diagonal runs from x to the opposite corner r. For i = 1 the neighbours are p = node 0 and
  // q = node 2, and r = node 3.
  vmesh_node_rec* p = Q->node[(i + 3) % 4];
  vmesh_node_rec* q = Q->node[(i + 1) % 4];
  vmesh_node_rec* r = Q->node[(i + 2) % 4];
  vmesh_edge_rec* xp = vmesh_find_edge(x, p);
  vmesh_edge_rec* rp = vmesh_find_edge(r, p);
  vmesh_edge_rec* xq = vmesh_find_edge(x, q);
  vmesh_edge_rec* rq = vmesh_find_edge(r, q);
  vmesh_face_rec* D = new_face(r, p, x, true);
  vmesh_face_rec* E = new_face(x, q, r, true);
  vmesh_edge_rec* xr = vmesh_create_edge(x, r, vmesh_current.type, vmesh_current.entity, vmesh_current.edges);
  add_elem(xr, F_(D)), add_elem(xr, F_(E));
  move_edge(xp, Q_(Q), F_(D));
  move_edge(rp, Q_(Q), F_(D));
  move_edge(xq, Q_(Q), F_(E));
  move_edge(rq, Q_(Q), F_(E));
  if (coded) {
    // The codes belong to the triangles, not to the chosen end of the diagonal: corners 0 and 2
    // cut along the same line, and the triangle on nodes 0, 1, 2 gets code 2 either way.
    static const int16_t codes[4][2] = {{1, 2}, {3, 4}, {2, 1}, {4, 3}};
    D->mark = codes[i][0], E->mark = codes[i][1];
    --vmesh_current.iso_quads;
    vmesh_current.iso_faces += 2;
  } else {
    set_pair(xr, D, E);
  }
  drop_quad(Q);
}

void vmesh_split_quad_to_4faces(vmesh_quad_rec* Q, vmesh_node_rec* C) {
  // q points into Q itself, so Q has to stay intact until drop_quad at the end.
  vmesh_node_rec* const* q = Q->node;
  vmesh_edge_rec* side[4];
  vmesh_face_rec* F[4];
  vmesh_edge_rec* spoke[4];
  for (int k = 0; k < 4; ++k) side[k] = vmesh_find_edge(q[k], q[(k + 1) % 4]);
  for (int k = 0; k < 4; ++k) F[k] = new_face(q[k], q[(k + 1) % 4], C, true);
  for (int k = 0; k < 4; ++k) spoke[k] = new_edge(q[k], C);
  for (int k = 0; k < 4; ++k) {
    move_edge(side[k], Q_(Q), F_(F[k]));
    // Triangle k - 1 runs from corner k to C and triangle k runs back, so the previous one comes
    // first in the pair. For k = 0 that is F[3].
    vmesh_face_rec* before = F[(k + 3) % 4];
    add_elem(spoke[k], F_(before)), add_elem(spoke[k], F_(F[k]));
    set_pair(spoke[k], before, F[k]);
  }
  drop_quad(Q);
}
