// The tetra fixing pass of a region mesh: every poor tetrahedron (quality 0.5 or less)
// is removed where an edge removal, a node removal or a face removal makes better ones.
#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_tetra_fix_private.h"

using namespace vmesh_fix_detail;

namespace {

bool fixable(vmesh_region_rec* region) {
  vmesh_fix_region = region;
  const vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(region);
  return region->face_listing() != nullptr && m->completed == 0 && region->tetra_listing() != nullptr;
}

// T's faces by the node opposite: three nodes followed by the opposite node are an even
// permutation of T's nodes.
constexpr int kFace[4][3] = {{3, 2, 1}, {3, 0, 2}, {3, 1, 0}, {0, 1, 2}};

struct neighbourhood {
  vmesh_tetra_rec* T;
  vmesh_face_rec* F[4];
  vmesh_tetra_rec* Tk[4];
  vmesh_node_rec* Ak[4];
  double Qk[4];
};

neighbourhood look_around(vmesh_tetra_rec* T) {
  neighbourhood n{};
  n.T = T;
  find_tetra_faces(T, n.F);
  for (int k = 0; k < 4; ++k) {
    vmesh_node_rec* a = T->node[kFace[k][0]];
    vmesh_node_rec* b = T->node[kFace[k][1]];
    vmesh_node_rec* c = T->node[kFace[k][2]];
    if (n.F[k] == nullptr || n.F[k]->type != VMESH_REGION) continue;
    n.Tk[k] = beyond(n.F[k], T);
    if (n.Tk[k] == nullptr) continue;
    n.Ak[k] = far_node_of(n.Tk[k], a, b, c);
    n.Qk[k] = vmesh_get_tetra_quality(n.Tk[k], nullptr);
  }
  return n;
}

// The edge Ni-Nj with the two other indices k and l (the faces beside it), and its
// record once looked up: the three removal kinds ask for the same two edges.
struct tetra_edge {
  int i, j, k, l;
  vmesh_edge_rec* record = nullptr;
};

vmesh_edge_rec* edge_record(const neighbourhood& n, const tetra_edge& e) {
  return vmesh_get_tetra_edge(n.T, n.T->node[e.i], n.T->node[e.j]);
}

// Candidate values of the three edge removals; negative for no candidate.
double value_3_2(const neighbourhood& n, const tetra_edge& e) {
  const vmesh_edge_rec* E = e.record;
  if (E->type != VMESH_REGION || n.Ak[e.k] == nullptr || n.Ak[e.k] != n.Ak[e.l]) return -1.0;
  return std::min(n.Qk[e.k], n.Qk[e.l]);
}

double value_4_4(const neighbourhood& n, const tetra_edge& e) {
  vmesh_edge_rec* E = e.record;
  vmesh_node_rec* Ak = n.Ak[e.k];
  vmesh_node_rec* Al = n.Ak[e.l];
  if (E->type != VMESH_REGION || Ak == nullptr || Al == nullptr) return -1.0;
  // The tetra X holding Al beyond the face of E at Ak is found among records just read;
  // most edges with more than four tetras around fail there before the walk of an edge list.
  vmesh_tetra_rec* X = vmesh_get_face_tetra_with_node(vmesh_find_face(E, Ak), Al);
  if (X == nullptr || !joined(Ak, Al)) return -1.0;
  return std::min({vmesh_get_tetra_quality(X, nullptr), n.Qk[e.k], n.Qk[e.l]});
}

double value_5_6(const neighbourhood& n, const tetra_edge& e) {
  vmesh_edge_rec* E = e.record;
  vmesh_node_rec* Ak = n.Ak[e.k];
  vmesh_node_rec* Al = n.Ak[e.l];
  if (E->type != VMESH_REGION || Ak == nullptr || Al == nullptr || vmesh_count_edge_faces(E) != 5) return -1.0;
  vmesh_node_rec* p = n.T->node[e.i];
  vmesh_node_rec* q = n.T->node[e.j];
  for (vmesh_face_rec* f : vmesh_edge_faces(E)) {
    if (f == n.F[e.k] || f == n.F[e.l]) continue;
    vmesh_node_rec* t = nullptr;
    for (vmesh_node_rec* x : f->node)
      if (x != p && x != q) t = x;
    if (t == Ak || t == Al) continue;
    if (!joined(Ak, t) || !joined(Al, t)) return -1.0;
    vmesh_tetra_rec* Xk = vmesh_get_face_tetra_with_node(f, Ak);
    vmesh_tetra_rec* Xl = vmesh_get_face_tetra_with_node(f, Al);
    if (Xk == nullptr || Xl == nullptr) return -1.0;
    return std::min({vmesh_get_tetra_quality(Xk, nullptr), vmesh_get_tetra_quality(Xl, nullptr), n.Qk[e.k], n.Qk[e.l]});
  }
  return -1.0;
}

using removal = int (*)(vmesh_tetra_rec*, vmesh_node_rec*, vmesh_node_rec*);

// The candidate rule: the first edge when its value is positive, the second when better;
// the other one when the chosen one fails and both are candidates.
bool try_removal(const neighbourhood& n, const tetra_edge edges[2], double (*value)(const neighbourhood&, const tetra_edge&),
                 removal apply) {
  double best = 0.0;
  int chosen = -1, count = 0;
  const double v0 = value(n, edges[0]);
  if (v0 >= 0.0) {
    count = 1;
    if (v0 > 0.0) chosen = 0, best = v0;
  }
  const double v1 = value(n, edges[1]);
  if (v1 >= 0.0) {
    ++count;
    if (v1 > best) chosen = 1;
  }
  if (chosen < 0) return false;
  vmesh_tetra_rec* T = n.T;
  const tetra_edge& c = edges[chosen];
  const tetra_edge& o = edges[1 - chosen];
  if (apply(T, T->node[c.i], T->node[c.j]) == 1) return true;
  return count == 2 && apply(T, T->node[o.i], T->node[o.j]) == 1;
}

// The pair of opposite edges that nearly cross: P1 = (E03, E12), P2 = (E13, E20),
// P3 = (E23, E01); the first edge is the one on F0, the second the one through N0.
int crossing_pair(const vmesh_tetra_rec* T, tetra_edge out[2]) {
  static const tetra_edge pairs[3][2] = {{{1, 2, 0, 3}, {0, 3, 1, 2}},
                                         {{1, 3, 0, 2}, {2, 0, 1, 3}},
                                         {{2, 3, 0, 1}, {0, 1, 2, 3}}};
  static const int lines[3][4] = {{0, 3, 1, 2}, {1, 3, 2, 0}, {2, 3, 0, 1}};
  double smallest = vmesh_mesh.root_size * vmesh_mesh.root_size;
  int found = -1;
  for (int p = 0; p < 3; ++p) {
    double X1[3], X2[3], t1 = -1.0, t2 = -1.0;
    const int* L = lines[p];
    if (vmesh_get_line_line_pnt_intersection(T->node[L[0]]->point, T->node[L[1]]->point, T->node[L[2]]->point,
                                             T->node[L[3]]->point, X1, X2, &t1, &t2) == 0)
      continue;
    if (!(t1 > 0.0 && t1 < 1.0 && t2 > 0.0 && t2 < 1.0)) continue;
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += (X1[k] - X2[k]) * (X1[k] - X2[k]);
    if (d2 < smallest) smallest = d2, found = p;
  }
  if (found >= 0) out[0] = pairs[found][0], out[1] = pairs[found][1];
  return found;
}

void report_inverted(const vmesh_tetra_rec* T) {
  if (vmesh_smooth.pass == 0)
    VMESH_WARNING(7009, "%ld", static_cast<long>(T->id));
  else
    VMESH_WARNING(8065, "%ld %d", static_cast<long>(T->id), vmesh_smooth.pass);
  ++vmesh_run.warning_count;
}

// A tetra of quality q <= 0.5 and volume V: the removals are tried in turn.
[[gnu::noinline]] void fix_poor(vmesh_tetra_rec* T, double q, double V) {
  const face_memo_scope memo;
  tetra_edge pair[2];
  const bool crossing = crossing_pair(T, pair) >= 0;
  const neighbourhood n = look_around(T);
  if (n.Tk[0] == nullptr && n.Tk[1] == nullptr && n.Tk[2] == nullptr && n.Tk[3] == nullptr) {
    bool region_face = false;
    for (vmesh_face_rec* f : n.F) region_face = region_face || (f != nullptr && f->type == VMESH_REGION);
    if (!region_face) return;
  }
  if (crossing) {
    for (tetra_edge& e : pair) e.record = edge_record(n, e);
    if (try_removal(n, pair, value_3_2, vmesh_swap_edge_3_2)) return;
    if (try_removal(n, pair, value_4_4, vmesh_swap_edge_4_4)) return;
    if (try_removal(n, pair, value_5_6, vmesh_swap_edge_5_6)) return;
  }
  // Face heights: the node nearest its opposite face is marked.
  int marked = -1;
  double best = vmesh_mesh.root_size;
  for (int k = 0; k < 4; ++k) {
    const double area = n.F[k] != nullptr ? vmesh_get_face_area(n.F[k]) : 0.0;
    if (area < vmesh_model.eps2) VMESH_ERROR(VMESH_MANIP_ERROR, 3699, "vmesh_fix_region_tetra", nullptr);
    const double h = V / area;
    if (h < best) {
      if (k < 3) best = h;
      marked = k;
    }
  }
  const bool small = crossing || marked >= 0;
  bool done = false;
  if (marked >= 0) {
    vmesh_node_rec* x = T->node[marked];
    if (x->type == VMESH_REGION) {
      vmesh_node_rec* y = nullptr;
      bool same = true;
      for (int k = 0; k < 4 && same; ++k) {
        if (k == marked) continue;
        if (n.Ak[k] == nullptr || (y != nullptr && n.Ak[k] != y)) same = false;
        y = n.Ak[k];
      }
      if (same && y != nullptr) done = vmesh_remove_node_4_1(T, x) == 1;
    }
    if (!done && n.F[marked] != nullptr && n.F[marked]->type == VMESH_REGION && n.Ak[marked] != nullptr &&
        !joined(n.Ak[marked], x))
      done = vmesh_swap_face_2_3(T, x) == 1;
  }
  if (done) return;
  if (!small && q <= 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_fix_region_tetra", nullptr);
  if (V <= 0.0) report_inverted(T);
}

// Nearly every tetra passes on its quality alone: that test stays apart from the rest.
inline void fix_tetra(vmesh_tetra_rec* T) {
  if (T == nullptr || T->id == 0) return;
  double V = 0.0;
  const double q = vmesh_get_tetra_quality(T, &V);
  vmesh_fix_threshold = q;
  if (q > 0.5) return;
  fix_poor(T, q, V);
}

}  // namespace

void vmesh_fix_region_tetra(void* slot) { fix_tetra(*static_cast<vmesh_tetra_rec**>(slot)); }

namespace {

// A place of the listing kept by its block, its place in the block and its slot, stepped
// without a division; the block table is read again at every change of block, as the
// flips may add blocks (a block never moves). A listing in its run of the tetra pool is
// stepped in the pool, whose slots are the tetras. A place beyond the blocks has no slot.
struct cursor {
  const vmesh_pool_rec* pool;
  bool direct;
  std::size_t block;
  int place;
  char* slot;
  cursor(const vmesh_pool_rec* p, int i)
      : pool(p->run_of != nullptr ? p->run_of : p),
        direct(p->run_of != nullptr),
        block(static_cast<std::size_t>((i - 1 + (direct ? p->run_first : 0)) / pool->per_block)),
        place((i - 1 + (direct ? p->run_first : 0)) % pool->per_block),
        slot(slot_at()) {}
  char* slot_at() const {
    if (block >= pool->blocks.size()) return nullptr;
    return pool->blocks[block] + pool->item_size * static_cast<std::size_t>(place);
  }
  vmesh_tetra_rec* record() const {
    return direct ? reinterpret_cast<vmesh_tetra_rec*>(slot) : *reinterpret_cast<vmesh_tetra_rec**>(slot);
  }
  void forward() {
    if (++place == pool->per_block)
      place = 0, ++block, slot = slot_at();
    else if (slot != nullptr)
      slot += pool->item_size;
  }
  void backward() {
    if (--place < 0)
      place = pool->per_block - 1, --block, slot = slot_at();
    else if (slot != nullptr)
      slot -= pool->item_size;
  }
  // The live tetra there, read ahead of its turn; null when there is none.
  const vmesh_tetra_rec* tetra() const {
    if (slot == nullptr) return nullptr;
    const vmesh_tetra_rec* t = record();
    return t != nullptr && t->id != 0 ? t : nullptr;
  }
};

constexpr int kNodesAhead = 8, kPointsAhead = 4;
static_assert(kNodesAhead == 2 * kPointsAhead && (kNodesAhead & (kNodesAhead - 1)) == 0);

// Nearly every tetra only has its quality taken, which waits on its nodes and their
// points: the nodes of the tetra some places ahead are fetched, and the points of a
// nearer one, while the pass works on the tetra in hand. The tetras read ahead are kept
// by their place modulo kNodesAhead, so that a nearer one is not looked up in the pool
// again: the places kNodesAhead ahead and behind share a slot, as do those kPointsAhead
// ahead and behind. A tetra read ahead may be gone when its points are asked for: its
// record stays in the pool, and what it names is only fetched.
class fetch_ring {
 public:
  // The tetra at the place that the first steps ask for the points of.
  void keep(int place, const vmesh_tetra_rec* t) { ahead_[place & (kNodesAhead - 1)] = t; }

  // Step at place i: nodes_at stands kNodesAhead places on, in either direction.
  [[gnu::always_inline]] void step(int i, const cursor& nodes_at) {
    const vmesh_tetra_rec* t = nodes_at.tetra();
    if (t != nullptr) {
      __builtin_prefetch(t->node[0]);
      __builtin_prefetch(t->node[1]);
      __builtin_prefetch(t->node[2]);
      __builtin_prefetch(t->node[3]);
    }
    ahead_[i & (kNodesAhead - 1)] = t;
    const vmesh_tetra_rec* near = ahead_[(i + kPointsAhead) & (kNodesAhead - 1)];
    if (near == nullptr || near->id == 0) return;
    fetch_point(near->node[0]);
    fetch_point(near->node[1]);
    fetch_point(near->node[2]);
    fetch_point(near->node[3]);
  }

 private:
  static void fetch_point(const vmesh_node_rec* x) {
    if (x != nullptr) __builtin_prefetch(x->point);
  }
  const vmesh_tetra_rec* ahead_[kNodesAhead] = {};
};

void fix_at(const cursor& at) { fix_tetra(at.record()); }

// The slots of the listing's first n positions, forward or backward, as the listing's
// stepping visits them: tetras made meanwhile lie beyond n and wait for the next sweep.
void sweep(vmesh_pool_rec* tetras, bool forward) {
  const int n = tetras->count;
  if (n < 1 || tetras->per_block < 1) return;
  fetch_ring ring;
  if (forward) {
    if (n > kNodesAhead)
      for (int p = 1 + kPointsAhead; p <= kNodesAhead; ++p) ring.keep(p, cursor(tetras, p).tetra());
    cursor at(tetras, 1), nodes_at(tetras, 1 + kNodesAhead);
    for (int i = 1; i <= n && i <= tetras->count; ++i) {
      if (i + kNodesAhead <= n) ring.step(i, nodes_at);
      fix_at(at);
      at.forward(), nodes_at.forward();
    }
    return;
  }
  if (n > kNodesAhead)
    for (int p = n - kPointsAhead; p > n - kNodesAhead; --p) ring.keep(p, cursor(tetras, p).tetra());
  cursor at(tetras, n), nodes_at(tetras, std::max(1, n - kNodesAhead));
  for (int i = n; i >= 1; --i) {
    if (i - kNodesAhead >= 1) ring.step(i, nodes_at);
    fix_at(at);
    at.backward();
    if (i - kNodesAhead > 1) nodes_at.backward();
  }
}

}  // namespace

void vmesh_fix_region_tetras_forward(vmesh_region_rec* region) {
  if (!fixable(region)) return;
  sweep(region->tetra_listing(), true);
}

void vmesh_fix_region_tetras_backward(vmesh_region_rec* region) {
  if (!fixable(region)) return;
  sweep(region->tetra_listing(), false);
}
