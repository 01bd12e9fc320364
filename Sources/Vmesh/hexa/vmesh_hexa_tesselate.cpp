// Filling a mapped region's box with a structured block of hexahedra. Boundary grid nodes
// are the existing nodes of the corners, edge curves and faces; interior nodes are placed
// by the Coons volume of the boundary nodes sharing their grid indices.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_vertex.h"

// Fills one mapped block of N1 x N2 x N3 cells from the global vmesh_hexa_frame, which must be
// complete before vmesh_tesselate_xyz runs. Block walks the cells with i fastest, then j, then k.
// A cell takes boundary nodes by grid position and shared interior nodes from cells made before
// it, so it creates at most one node, at its far corner; this depends on the walking order. The
// tesselation look-ups turn block positions into a face's own storage order, and the Coons routine
// computes interior positions. Large work arrays hang on file-level pointers that
// vmesh_clean_up_hexa_mapping frees.
vmesh_hexa_map_frame vmesh_hexa_frame;

namespace {

// Compared with N1 * N2, the cells of one k layer: 100 x 100 still fits the array inside Block,
// 101 x 100 goes to the heap.
constexpr int kFixedLayer = 10000;
// Compared with 4 * (N1 + N2) - 8, so the array inside Block serves while N1 + N2 is at most 127.
constexpr int kFixedEdgeNodes = 500;

// Allocated work arrays, kept here so that an aborted run can free them.
vmesh_hexa_rec** allocated_layer = nullptr;
vmesh_node_rec** allocated_edge_nodes = nullptr;

// The zero bytes from calloc serve as null pointers, so T has to be a plain type with no
// constructor to run, and the memory goes back through free, not delete.
template <typename T>
T* allocate_zeroed(std::size_t n) {
  T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
  if (p == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_tesselate_xyz", nullptr);
  return p;
}

vmesh_pool_rec* curve_edges(int c) {
  return vmesh_get_mesh_entity(vmesh_hexa_frame.curves[c])->edge_listing;
}

// Pool positions count from 1, so m runs from 1 to the curve's number of edges.
vmesh_edge_rec* curve_edge(int c, int m) {
  auto* e = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(curve_edges(c), m));
  if (e == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_xyz", nullptr);
  return e;
}

// The interior node of curve c at grid index m from its lower corner (of n edges).
vmesh_node_rec* curve_node(int c, int m, int n) {
  // Edge m joins grid nodes m - 1 and m, so its second node is the one wanted.
  if (vmesh_hexa_frame.curve_reversed[c] == 0) return curve_edge(c, m)->node[1];
  // The curve runs against the block direction. With n = 5 and m = 2 this takes edge 4 and its
  // first node, which is node 3 counted from the curve's own start and node 2 from the other end.
  return curve_edge(c, n - m + 1)->node[0];
}

// Maps block position (p, q) to the face's own 0-based row-major index.
int face_index(int transposed, const int32_t reversed[2], int p, int q, int np, int nq, int shift) {
  // Reversal is applied in block directions, before any transposition. Nodes mirror as np - p and
  // items as np + 1 - p, which keeps both inside their ranges.
  if (reversed[0] != 0) p = np + shift - p;
  if (reversed[1] != 0) q = nq + shift - q;
  int s = p, t = q, ns = np;
  if (transposed != 0) {
    s = q;
    t = p;
    ns = nq;
  }
  // Nodes count interior positions 1 ... n - 1, items 1 ... n.
  const int row = shift == 1 ? ns : ns - 1;
  // Example with np = 4, nq = 3, node (1, 2) and the first direction reversed: p becomes 3, a row
  // holds 3 nodes, and the index is 2 + 1 * 3 = 5.
  return (s - 1) + (t - 1) * row;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Relative position of f between the opposite edge points ep and eq, from distances alone: 0 at
// ep, 1 at eq, and 0.25 when eq is three times as far away as ep. Points that all coincide within
// eps would give 0 / 0 and are reported instead.
double estimate(const double* f, const double* ep, const double* eq) {
  const double dp = dist(f, ep), dq = dist(f, eq);
  if (dp + dq < vmesh_model.eps) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_transfinite_interpolate_xyz", nullptr);
  return dp / (dp + dq);
}

class Block {
 public:
  // Members are initialised in the order of their declaration, so f_ has to stay declared ahead of
  // n1_, n2_ and n3_, which read it.
  Block() : f_(vmesh_hexa_frame), n1_(f_.N1), n2_(f_.N2), n3_(f_.N3) {}
  ~Block() { vmesh_clean_up_hexa_mapping(); }
  void run();

 private:
  void provide_arrays();
  void fill_edge_nodes();
  vmesh_node_rec*& edge_node(int c, int m) {
    // The interior nodes of the eight horizontal curves lie in one array: four runs of n2 - 1,
    // then four of n1 - 1. With n1 = 3 and n2 = 4, curve 5 at m = 2 lands at 12 + 2 + 2 - 1 = 15.
    const int run = c < 4 ? c * (n2_ - 1) : 4 * (n2_ - 1) + (c - 4) * (n1_ - 1);
    return edge_nodes_[run + m - 1];
  }
  vmesh_node_rec* face_node(int face, int p, int q) const;
  vmesh_node_rec* grid_node(int a, int b, int c);
  vmesh_node_rec* create_interior_node(int a, int b, int c);
  void link_boundary_quads(vmesh_hexa_rec* h, int i, int j, int k);
  void add_diagonals(vmesh_hexa_rec* h, int i, int j, int k);
  // Side records K-, K+, J-, I+, J+, I- of a new hexahedron, linked with its neighbours
  // made before it: below (k - 1), previous (i - 1) and behind (j - 1).
  void link_neighbours(vmesh_hexa_rec* h, vmesh_hexa_rec* below, vmesh_hexa_rec* previous, vmesh_hexa_rec* behind);
  // The centre nodes of the faces a new hexahedron shares with those neighbours.
  void create_face_centres(vmesh_hexa_rec* h, vmesh_hexa_rec* below, vmesh_hexa_rec* previous,
                           vmesh_hexa_rec* behind);
  void create_edges(vmesh_node_rec* const nodes[8], int i, int j, int k);

  const vmesh_hexa_map_frame& f_;
  int n1_, n2_, n3_;
  vmesh_hexa_rec* fixed_layer_[kFixedLayer] = {};
  vmesh_node_rec* fixed_edge_nodes_[kFixedEdgeNodes] = {};
  // These pointers refer to arrays inside the same object until provide_arrays replaces them, so a
  // copied Block would still work on the arrays of its source.
  vmesh_hexa_rec** layer_ = fixed_layer_;
  vmesh_node_rec** edge_nodes_ = fixed_edge_nodes_;
  // Nodes of c8 ... c11 at the bottom (0) and top (1) of the current layer k.
  vmesh_node_rec* vertical_[2][4] = {};
  int k_ = 0;
  double corners_[8][3] = {};
};

void Block::provide_arrays() {
  const long layer = static_cast<long>(n1_) * n2_;
  // The file-level pointer is set together with the member, so the clean-up can reach the memory
  // without knowing the Block.
  if (layer > kFixedLayer) layer_ = allocated_layer = allocate_zeroed<vmesh_hexa_rec*>(layer);
  const long edges = 4L * (n1_ + n2_) - 8;
  if (edges > kFixedEdgeNodes) edge_nodes_ = allocated_edge_nodes = allocate_zeroed<vmesh_node_rec*>(edges);
  // Interior nodes exist just when all three directions have at least two cells; otherwise the
  // corner coordinates are not needed.
  if (n1_ > 1 && n2_ > 1 && n3_ > 1)
    for (int v = 0; v < 8; ++v)
      for (int x = 0; x < 3; ++x) corners_[v][x] = f_.corners[v]->point[x];
}

void Block::fill_edge_nodes() {
  if (n2_ > 1)
    for (int c = 0; c < 4; ++c)
      for (int m = 1; m < n2_; ++m) edge_node(c, m) = curve_node(c, m, n2_);
  if (n1_ > 1)
    for (int c = 4; c < 8; ++c)
      for (int m = 1; m < n1_; ++m) edge_node(c, m) = curve_node(c, m, n1_);
}

vmesh_node_rec* Block::face_node(int face, int p, int q) const {
  // Faces come in opposite pairs: 0 and 1 span directions 1 and 2, 2 and 3 span 2 and 3, 4 and 5
  // span 1 and 3.
  const int np = face < 2 ? n1_ : face < 4 ? n2_ : n1_;
  const int nq = face < 2 ? n2_ : n3_;
  return vmesh_get_tesselation_node(f_.face_nodes[face], f_.transposed[face], f_.reversed[face], p, q, np, nq);
}

// The existing boundary node at grid node (a, b, c); interior nodes come from the hexahedra.
vmesh_node_rec* Block::grid_node(int a, int b, int c) {
  // The number of coordinates at an end of their range classifies the grid node: three for a
  // corner, two for a curve, one for a face, none for the interior. In a direction with one cell
  // both positions are ends, so such a block has no interior nodes.
  const bool xa = a == 0 || a == n1_, xb = b == 0 || b == n2_, xc = c == 0 || c == n3_;
  const int ends = xa + xb + xc;
  if (ends == 3) return f_.corners[(a == n1_ ? 1 : 0) + (b == n2_ ? 2 : 0) + (c == n3_ ? 4 : 0)];
  if (ends == 2) {
    // Curves 0 to 3 run in direction 2, 4 to 7 in direction 1, and 8 to 11 in direction 3. The
    // coordinate that is not at an end tells the direction, and the other two select one of the
    // four parallel curves.
    if (!xb) return edge_node((c == n3_ ? 2 : 0) + (a == n1_ ? 1 : 0), b);
    if (!xa) return edge_node(4 + (c == n3_ ? 2 : 0) + (b == n2_ ? 1 : 0), a);
    // Two levels are kept, so c has to be k_ or k_ - 1 here; a different level would silently
    // return a node of the wrong height.
    return vertical_[c == k_ ? 1 : 0][(a == n1_ ? 1 : 0) + (b == n2_ ? 2 : 0)];
  }
  if (xc) return face_node(c == 0 ? 0 : 1, a, b);
  if (xa) return face_node(a == 0 ? 2 : 3, b, c);
  if (xb) return face_node(b == 0 ? 4 : 5, a, c);
  return nullptr;
}

vmesh_node_rec* Block::create_interior_node(int a, int b, int c) {
  double edges[12][3], faces[6][3], out[3];
  // This is the order that vmesh_transfinite_interpolate_xyz expects: four curve points in
  // direction 1, four in direction 2, four in direction 3. It differs from the frame's numbering,
  // where direction 2 comes first.
  vmesh_node_rec* e[12] = {grid_node(a, 0, 0),   grid_node(a, n2_, 0),   grid_node(a, 0, n3_),
                           grid_node(a, n2_, n3_), grid_node(0, b, 0),   grid_node(n1_, b, 0),
                           grid_node(0, b, n3_),  grid_node(n1_, b, n3_), grid_node(0, 0, c),
                           grid_node(n1_, 0, c),  grid_node(0, n2_, c),  grid_node(n1_, n2_, c)};
  // Opposite faces sit at 0 and 5, 1 and 4, 2 and 3, again unlike the frame, which keeps opposite
  // faces next to each other.
  vmesh_node_rec* fc[6] = {grid_node(0, b, c), grid_node(a, 0, c),   grid_node(a, b, 0),
                           grid_node(a, b, n3_), grid_node(a, n2_, c), grid_node(n1_, b, c)};
  for (int x = 0; x < 3; ++x) {
    for (int s = 0; s < 12; ++s) edges[s][x] = e[s]->point[x];
    for (int s = 0; s < 6; ++s) faces[s][x] = fc[s]->point[x];
  }
  vmesh_transfinite_interpolate_xyz(corners_, edges, faces, out);
  return vmesh_create_node(out, out, VMESH_REGION, f_.region, f_.node_list);
}

void Block::link_boundary_quads(vmesh_hexa_rec* h, int i, int j, int k) {
  auto link = [&](int face, int p, int q, int np, int nq) {
    auto* quad = static_cast<vmesh_quad_rec*>(
        vmesh_get_tesselation_item(f_.face_quads[face], f_.transposed[face], f_.reversed[face], p, q, np, nq));
    if (quad == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_xyz", nullptr);
    // The frame tells which of the quad's two slots faces this block; a slot for which made()
    // fails is left as it is.
    if (vmesh_elem_slot& l = quad->elem[f_.side[face]]; l.made()) l.set(VMESH_ELEM_HEXA, h);
  };
  // The tests are independent because a cell can touch several faces, and with a single cell in a
  // direction it touches both opposite ones.
  if (i == 1) link(2, j, k, n2_, n3_);
  if (i == n1_) link(3, j, k, n2_, n3_);
  if (j == 1) link(4, i, k, n1_, n3_);
  if (j == n2_) link(5, i, k, n1_, n3_);
  if (k == 1) link(0, i, j, n1_, n2_);
  if (k == n3_) link(1, i, j, n1_, n2_);
}

void add_connected(vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_add_item_to_head(&a->diagonals, b);
  vmesh_add_item_to_head(&b->diagonals, a);
}

void Block::add_diagonals(vmesh_hexa_rec* h, int i, int j, int k) {
  // The diagonal lists are filled just when renumbering is on.
  if (vmesh_mesh.renumbering_type == 0) return;
  vmesh_node_rec* const* n = h->node;
  // Both diagonals of a shared face are added by the cell on its lower side. The strict
  // comparisons leave out the block's boundary faces, and no interior face is entered twice.
  if (i < n1_) add_connected(n[1], n[6]), add_connected(n[2], n[5]);
  if (j < n2_) add_connected(n[3], n[6]), add_connected(n[2], n[7]);
  if (k < n3_) add_connected(n[4], n[6]), add_connected(n[5], n[7]);
}

void Block::link_neighbours(vmesh_hexa_rec* h, vmesh_hexa_rec* below, vmesh_hexa_rec* previous,
                            vmesh_hexa_rec* behind) {
  enum { K_MINUS, K_PLUS, J_MINUS, I_PLUS, J_PLUS, I_MINUS };
  // All six records are made before linking, and those without a neighbour keep VMESH_ELEM_NONE. A
  // later cell finds the record on its neighbour and fills in the other direction.
  for (vmesh_elem_link_rec*& l : h->side) {
    l = static_cast<vmesh_elem_link_rec*>(vmesh_get_pool_item(vmesh_mesh.quad_link_pool));
    if (l == nullptr) VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_tesselate_xyz", nullptr);
    l->type = VMESH_ELEM_NONE, l->elem = nullptr;
  }
  auto link = [h](int own, vmesh_hexa_rec* other, int theirs) {
    // An earlier cell without a side record is skipped, which leaves both sides unlinked.
    if (other == nullptr || other->side[theirs] == nullptr) return;
    h->side[own]->type = VMESH_ELEM_HEXA, h->side[own]->elem = other;
    other->side[theirs]->type = VMESH_ELEM_HEXA, other->side[theirs]->elem = h;
  };
  link(K_MINUS, below, K_PLUS);
  link(I_MINUS, previous, I_PLUS);
  link(J_MINUS, behind, J_PLUS);
}

void Block::create_face_centres(vmesh_hexa_rec* h, vmesh_hexa_rec* below, vmesh_hexa_rec* previous,
                                vmesh_hexa_rec* behind) {
  vmesh_node_rec* const* n = h->node;
  auto centre = [&](vmesh_hexa_rec* earlier, int a, int b, int c, int d) {
    // Without an earlier cell the face lies on the block boundary and gets no centre here. An
    // interior face has one earlier and one later cell, so it is treated once, when the later one
    // is made.
    if (earlier == nullptr) return;
    // The quad lives on the stack just to describe the face to the mid-node routine; it never
    // enters a list here.
    vmesh_quad_rec q{};
    q.id = -1, q.type = VMESH_REGION, q.entity = f_.region;
    // Both slots get their type first, because vmesh_set_region_tmp_quad writes an element just
    // into slots for which made() holds.
    q.elem[0].set(VMESH_ELEM_HEXA, nullptr), q.elem[1].set(VMESH_ELEM_HEXA, nullptr);
    vmesh_set_region_tmp_quad(&q, h, earlier, n[a], n[b], n[c], n[d]);
    vmesh_generate_region_tmp_quad_midnode(&q);
  };
  centre(below, 0, 3, 2, 1);
  centre(previous, 0, 4, 7, 3);
  centre(behind, 0, 1, 5, 4);
}

// Interior edges ending at the far corner (node 7), each from its lower node.
void Block::create_edges(vmesh_node_rec* const nodes[8], int i, int j, int k) {
  // An edge belongs to the cell whose far corner is its upper end, so interior edges are made once
  // and those on the block boundary are left out. A 2 x 2 x 2 block gets two in each direction,
  // six in all.
  if (j < n2_ && k < n3_) vmesh_create_edge(nodes[7], nodes[6], VMESH_REGION, f_.region, f_.edge_list);
  if (i < n1_ && k < n3_) vmesh_create_edge(nodes[5], nodes[6], VMESH_REGION, f_.region, f_.edge_list);
  if (i < n1_ && j < n2_) vmesh_create_edge(nodes[2], nodes[6], VMESH_REGION, f_.region, f_.edge_list);
}

void Block::run() {
  provide_arrays();
  fill_edge_nodes();
  for (int k = 1; k <= n3_; ++k) {
    k_ = k;
    for (int v = 0; v < 4; ++v) {
      // The top of the last layer becomes the bottom of this one. The null entries at the first
      // bottom and the last top are not read, since corners stand there.
      vertical_[0][v] = vertical_[1][v];
      vertical_[1][v] = k < n3_ ? curve_node(8 + v, k, n3_) : nullptr;
    }
    vmesh_hexa_rec* previous = nullptr;  // (i - 1, j, k)
    for (int j = 1; j <= n2_; ++j) {
      for (int i = 1; i <= n1_; ++i) {
        // The slot still holds the cell of layer k - 1 until the end of this pass, while the slots
        // of row j - 1 already hold layer k. One layer of storage therefore serves both look-ups.
        vmesh_hexa_rec*& slot = layer_[(i - 1) + (j - 1) * n1_];
        // The pointer is copied now because slot is a reference and is overwritten below.
        vmesh_hexa_rec* below = k > 1 ? slot : nullptr;
        vmesh_hexa_rec* behind = j > 1 ? layer_[(i - 1) + (j - 2) * n1_] : nullptr;
        // The last cell of the previous row is no neighbour of the first cell in this one.
        if (i == 1) previous = nullptr;
        // Grid corners of the hexahedron in node order 1 ... 8.
        const int off[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        vmesh_node_rec* nodes[8];
        for (int n = 0; n < 8; ++n) {
          const int a = i - 1 + off[n][0], b = j - 1 + off[n][1], c = k - 1 + off[n][2];
          vmesh_node_rec* node = grid_node(a, b, c);
          // Shared interior nodes: from the row predecessor, the previous row, the layer below.
          constexpr int from_previous[8] = {1, -1, -1, 2, 5, -1, -1, 6};
          constexpr int from_behind[8] = {3, 2, -1, -1, 7, 6, -1, -1};
          if (node == nullptr && previous != nullptr && from_previous[n] >= 0) node = previous->node[from_previous[n]];
          if (node == nullptr && behind != nullptr && from_behind[n] >= 0) node = behind->node[from_behind[n]];
          if (node == nullptr && below != nullptr && n < 4) node = below->node[n + 4];
          // Local node 6 is the one corner shared with none of the three earlier neighbours. In a
          // 2 x 2 x 2 block, cell (1, 1, 1) creates grid node (1, 1, 1), and cell (2, 1, 1) then
          // takes it from its predecessor as local node 7.
          if (node == nullptr && n == 6) node = create_interior_node(a, b, c);
          if (node == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_tesselate_xyz", nullptr);
          nodes[n] = node;
        }
        vmesh_hexa_rec* h = vmesh_create_hexa(nodes, VMESH_REGION, f_.region, f_.elem_list);
        if (f_.side_lists != 0) link_neighbours(h, below, previous, behind);
        if (f_.bubble != 0) create_face_centres(h, below, previous, behind);
        link_boundary_quads(h, i, j, k);
        add_diagonals(h, i, j, k);
        create_edges(nodes, i, j, k);
        // Stored after the linking steps, so that the next row and the next layer find a finished
        // cell.
        slot = h;
        previous = h;
      }
    }
  }
}

}  // namespace

// Takes interior node positions, p from 1 to np - 1 and q from 1 to nq - 1; the added 1 turns the
// 0-based index into a pool position.
vmesh_node_rec* vmesh_get_tesselation_node(const vmesh_pool_rec* nodes, int transposed, const int32_t reversed[2],
                                           int p, int q, int np, int nq) {
  auto* node = static_cast<vmesh_node_rec*>(
      vmesh_get_pool_pointer_at(nodes, face_index(transposed, reversed, p, q, np, nq, 0) + 1));
  // A vertex took this grid place: its own node stands there.
  if (node != nullptr && node->id == 0 && node->type == VMESH_VERTEX && node->entity != nullptr)
    return static_cast<vmesh_vertex_rec*>(node->entity)->node;
  return node;
}

// Takes cell positions, p from 1 to np and q from 1 to nq, unlike the node look-up.
void* vmesh_get_tesselation_item(const vmesh_pool_rec* items, int transposed, const int32_t reversed[2], int p,
                                 int q, int np, int nq) {
  return vmesh_get_pool_pointer_at(items, face_index(transposed, reversed, p, q, np, nq, 1) + 1);
}

void vmesh_transfinite_interpolate_xyz(const double V[8][3], const double E[12][3], const double F[6][3],
                                       double out[3]) {
  // Parameter estimates of u, v, w on the faces that see them, indexed by face.
  double eu[6] = {}, ev[6] = {}, ew[6] = {};
  // The index of an estimate follows the frame's face numbers, not those of F: 0 and 1 are the w
  // ends, 2 and 3 the u ends, 4 and 5 the v ends. So eu[0] is measured on F[2].
  eu[0] = estimate(F[2], E[4], E[5]);
  eu[1] = estimate(F[3], E[6], E[7]);
  eu[4] = estimate(F[1], E[8], E[9]);
  eu[5] = estimate(F[4], E[10], E[11]);
  ev[0] = estimate(F[2], E[0], E[1]);
  ev[1] = estimate(F[3], E[2], E[3]);
  ev[2] = estimate(F[0], E[8], E[10]);
  ev[3] = estimate(F[5], E[9], E[11]);
  ew[4] = estimate(F[1], E[0], E[2]);
  ew[5] = estimate(F[4], E[1], E[3]);
  ew[2] = estimate(F[0], E[4], E[6]);
  ew[3] = estimate(F[5], E[5], E[7]);
  double u = (eu[0] + eu[1] + eu[4] + eu[5]) / 4, v = (ev[0] + ev[1] + ev[2] + ev[3]) / 4,
         w = (ew[4] + ew[5] + ew[2] + ew[3]) / 4;
  bool converged = false;
  // Each parameter is blended from its four face estimates, weighted by the other two parameters,
  // which makes the three depend on one another. Starting from plain averages, the new values are
  // all computed from the old ones before they replace them.
  for (int pass = 0; pass < 10 && !converged; ++pass) {
    const double u2 = 0.5 * ((1 - v) * eu[4] + v * eu[5] + (1 - w) * eu[0] + w * eu[1]);
    const double v2 = 0.5 * ((1 - u) * ev[2] + u * ev[3] + (1 - w) * ev[0] + w * ev[1]);
    const double w2 = 0.5 * ((1 - u) * ew[2] + u * ew[3] + (1 - v) * ew[4] + v * ew[5]);
    // The squared step is compared, so the iteration stops at a step length of about 1e-5.
    converged = (u2 - u) * (u2 - u) + (v2 - v) * (v2 - v) + (w2 - w) * (w2 - w) <= 1e-10;
    u = u2, v = v2, w = w2;
  }
  if (!converged) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_transfinite_interpolate_xyz", nullptr);
  const double U = 1 - u, Vb = 1 - v, W = 1 - w;
  for (int x = 0; x < 3; ++x) {
    // Faces minus edges plus corners counts shared parts once. At u = v = w = 0 the three sums
    // give 3, 3 and 1 times the corner point, and the result is that corner.
    const double faces = U * F[0][x] + u * F[5][x] + Vb * F[1][x] + v * F[4][x] + W * F[2][x] + w * F[3][x];
    const double edges = Vb * W * E[0][x] + v * W * E[1][x] + Vb * w * E[2][x] + v * w * E[3][x] +
                         U * W * E[4][x] + u * W * E[5][x] + U * w * E[6][x] + u * w * E[7][x] +
                         U * Vb * E[8][x] + u * Vb * E[9][x] + U * v * E[10][x] + u * v * E[11][x];
    const double corners = U * Vb * W * V[0][x] + u * Vb * W * V[1][x] + U * v * W * V[2][x] +
                           u * v * W * V[3][x] + U * Vb * w * V[4][x] + u * Vb * w * V[5][x] +
                           U * v * w * V[6][x] + u * v * w * V[7][x];
    out[x] = faces - edges + corners;
  }
}

void vmesh_set_region_tmp_quad(vmesh_quad_rec* quad, vmesh_hexa_rec* hexa, vmesh_hexa_rec* earlier,
                               vmesh_node_rec* n1, vmesh_node_rec* n2, vmesh_node_rec* n3, vmesh_node_rec* n4) {
  quad->node[0] = n1;
  quad->node[1] = n2;
  quad->node[2] = n3;
  quad->node[3] = n4;
  if (quad->elem[0].made()) quad->elem[0].set_elem(earlier);
  if (quad->elem[1].made()) quad->elem[1].set_elem(hexa);
}

// The pointers are cleared after freeing, so a repeated call frees nothing twice.
void vmesh_clean_up_hexa_mapping() {
  std::free(allocated_layer);
  std::free(allocated_edge_nodes);
  allocated_layer = nullptr;
  allocated_edge_nodes = nullptr;
}

// The destructor of Block releases the work arrays when this scope is left.
void vmesh_tesselate_xyz() {
  Block block;
  block.run();
}

int vmesh_check_hexa_node_ordering(const vmesh_hexa_rec* hexa, int region_id) {
  auto p = [&](int n, int x) { return hexa->node[n]->point[x]; };
  double A[3], B[3], C[3];
  for (int x = 0; x < 3; ++x) {
    A[x] = p(1, x) - p(0, x);
    B[x] = p(3, x) - p(0, x);
    C[x] = p(4, x) - p(0, x);
  }
  auto triple = [](const double* a, const double* b, const double* c) {
    return (a[1] * b[2] - a[2] * b[1]) * c[0] + (a[2] * b[0] - a[0] * b[2]) * c[1] + (a[0] * b[1] - a[1] * b[0]) * c[2];
  };
  // The edges from node 0 to nodes 1, 3 and 4 form a right-handed system in a well-ordered cell; a
  // unit cube gives 1. A flat corner, with product 0, is accepted too.
  if (triple(A, B, C) >= 0) return 1;
  // A twisted first corner: judge by the centres of three sides seen from the centroid.
  const int sides[3][4] = {{1, 2, 6, 5}, {2, 3, 7, 6}, {4, 5, 6, 7}};
  double g[3] = {}, s[3][3] = {};
  for (int x = 0; x < 3; ++x) {
    for (int n = 0; n < 8; ++n) g[x] += p(n, x) / 8;
    for (int k = 0; k < 3; ++k)
      for (int n = 0; n < 4; ++n) s[k][x] += p(sides[k][n], x) / 4;
    for (int k = 0; k < 3; ++k) s[k][x] -= g[x];
  }
  // For a unit cube the three vectors have length 0.5 and the product is 0.125. Here zero does not
  // pass, and the failure is reported with the region's id.
  if (triple(s[0], s[1], s[2]) > 0) return 1;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3428, "vmesh_check_hexa_node_ordering", "%d", region_id);
}
