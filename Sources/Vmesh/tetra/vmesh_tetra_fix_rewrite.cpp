// The rewrite of a cluster of tetrahedra into another set over the same boundary, and the
// small lookups that the tetra fixing shares: old records are reused in place, only the
// difference is created or deleted, and every face, edge and node list is kept exact.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_smooth_elements.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_tetra_fix_private.h"

vmesh_region_rec* vmesh_fix_region = nullptr;
double vmesh_fix_threshold = 0.0;

int vmesh_check_node_edge_removal(vmesh_node_rec* node) { return vmesh_fix_detail::check_edge_removal_after(node, 0); }

namespace vmesh_fix_detail {

namespace {

// Keys ordered by node ids, so that records are reused and made in the same order in
// every run; nodes frozen with id 0 (the grid of an iso region) by their places.
struct key_order {
  static bool less(const vmesh_node_rec* a, const vmesh_node_rec* b) {
    if (a->id != b->id) return a->id < b->id;
    if (a == b) return false;
    return std::lexicographical_compare(a->point, a->point + 3, b->point, b->point + 3);
  }
};

using face_key = std::array<vmesh_node_rec*, 3>;
using edge_key = std::array<vmesh_node_rec*, 2>;

// A stable sort by code: insertion for the few entries of a cluster.
template <class T>
void sort_by_code(std::vector<T>& v) {
  auto less = [](const T& x, const T& y) { return x.code < y.code; };
  if (v.size() > 64) {
    std::stable_sort(v.begin(), v.end(), less);
    return;
  }
  for (std::size_t i = 1; i < v.size(); ++i) {
    T t = v[i];
    std::size_t j = i;
    for (; j > 0 && less(t, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = t;
  }
}

// The faces of a tetra by the node opposite: three nodes followed by the opposite node
// are an even permutation of the tetra's nodes.
constexpr int kFace[4][3] = {{3, 2, 1}, {3, 0, 2}, {3, 1, 0}, {0, 1, 2}};

[[noreturn]] void unexpected() { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_fix_region_tetra", nullptr); }

vmesh_mesh_entity_rec* region_mesh() { return vmesh_get_mesh_entity(vmesh_fix_region); }

void lower_live(int32_t vmesh_mesh_entity_rec::*live, vmesh_mesh_count_rec& count) {
  --(region_mesh()->*live);
  --count.count;
}

// The region edge between two nodes, else the edge the owner tetra's faces use.
vmesh_edge_rec* edge_of(const vmesh_tetra_rec* owner, vmesh_node_rec* a, vmesh_node_rec* b) {
  vmesh_edge_rec* e = vmesh_find_edge(a, b);
  if (e == nullptr) unexpected();
  if (e->type == VMESH_REGION || vmesh_find_next_edge(a, b, e) == nullptr) return e;
  return vmesh_get_tetra_edge(owner, a, b);
}

void set_link(vmesh_elem_slot& link, vmesh_tetra_rec* t) { link.set(VMESH_ELEM_TETRA, t); }

// The faces of the tetras met while one tetra is fixed: the driver, the flip it tries and
// the rewrite ask for the faces of the same few tetras.
struct face_memo {
  struct entry {
    const vmesh_tetra_rec* t;
    vmesh_node_rec* node[4];
    vmesh_face_rec* face[4];
  };
  static constexpr int kEntries = 16;
  bool on = false;
  int count = 0, next = 0;
  entry entries[kEntries];

  const entry* find(const vmesh_tetra_rec* t) const {
    for (int i = 0; i < count; ++i) {
      const entry& e = entries[i];
      if (e.t == t && std::equal(e.node, e.node + 4, t->node)) return &e;
    }
    return nullptr;
  }
  void keep(const vmesh_tetra_rec* t, vmesh_face_rec* const face[4]) {
    entry& e = entries[next];
    next = (next + 1) % kEntries;
    count = std::max(count, next == 0 ? kEntries : next);
    e.t = t;
    std::copy(t->node, t->node + 4, e.node);
    std::copy(face, face + 4, e.face);
  }
  void forget() { count = next = 0; }
};

face_memo& memo() {
  thread_local face_memo m;
  return m;
}

}  // namespace

double quality_of(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d, double* volume) {
  vmesh_tetra_rec t{};
  t.id = -1;
  t.node[0] = a, t.node[1] = b, t.node[2] = c, t.node[3] = d;
  return vmesh_get_tetra_quality(&t, volume);
}

bool passes(const tetra_nodes& t) { return quality_of(t.n[0], t.n[1], t.n[2], t.n[3], nullptr) > vmesh_fix_threshold; }

bool passes_positive(const tetra_nodes& t) {
  double v = 0.0;
  const double q = quality_of(t.n[0], t.n[1], t.n[2], t.n[3], &v);
  return q > vmesh_fix_threshold && v > 0.0;
}

bool holds(const vmesh_tetra_rec* t, const vmesh_node_rec* x) {
  return t->node[0] == x || t->node[1] == x || t->node[2] == x || t->node[3] == x;
}

namespace {

bool links(const vmesh_face_rec* f, const vmesh_tetra_rec* t) {
  return f->elem[0].names(VMESH_ELEM_TETRA, t) || f->elem[1].names(VMESH_ELEM_TETRA, t);
}

// The faces of t through the edge a-b that hold c and d, in one pass over the edges'
// face lists. A tetra has one face through any three of its nodes, so the pass finds
// the faces that a search by another of their edges finds.
void faces_at_edge(const vmesh_tetra_rec* t, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c,
                   vmesh_node_rec* d, vmesh_face_rec** with_c, vmesh_face_rec** with_d) {
  *with_c = *with_d = nullptr;
  for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      if (f->id == 0) continue;
      const bool has_c = f->node[0] == c || f->node[1] == c || f->node[2] == c;
      vmesh_face_rec** slot = has_c ? with_c : with_d;
      if (*slot != nullptr) continue;
      if (!has_c && f->node[0] != d && f->node[1] != d && f->node[2] != d) continue;
      if (!links(f, t)) continue;
      *slot = f;
      if (*with_c != nullptr && *with_d != nullptr) return;
    }
}

// Faces 0 (3, 2, 1) and 1 (3, 0, 2) share the edge 3-2, faces 2 (3, 1, 0) and 3 (0, 1, 2)
// the edge 0-1: two walks instead of four.
void remembered_faces(face_memo& m, const vmesh_tetra_rec* t, vmesh_face_rec* out[4]) {
  if (m.on)
    if (const face_memo::entry* e = m.find(t)) {
      std::copy(e->face, e->face + 4, out);
      return;
    }
  vmesh_node_rec* const* n = t->node;
  faces_at_edge(t, n[3], n[2], n[1], n[0], &out[0], &out[1]);
  faces_at_edge(t, n[0], n[1], n[3], n[2], &out[2], &out[3]);
  if (m.on) m.keep(t, out);
}

}  // namespace

vmesh_face_rec* find_tetra_face(const vmesh_tetra_rec* t, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c) {
  // With the memo on, the tetra's four faces are found at once (the rest are asked for
  // soon after); the face opposite the node that is none of the three.
  if (face_memo& m = memo(); m.on) {
    int opposite = -1, on_face = 0;
    for (int k = 0; k < 4; ++k) {
      const vmesh_node_rec* x = t->node[k];
      if (x == a || x == b || x == c)
        ++on_face;
      else
        opposite = k;
    }
    if (on_face == 3 && opposite >= 0 && a != b && b != c && a != c) {
      vmesh_face_rec* faces[4];
      remembered_faces(m, t, faces);
      if (faces[opposite] != nullptr) return faces[opposite];
    }
  }
  for (vmesh_edge_rec* e = vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      if (f->id == 0) continue;
      const bool has_c = f->node[0] == c || f->node[1] == c || f->node[2] == c;
      if (!has_c) continue;
      for (const vmesh_elem_slot& link : f->elem)
        if (link.names(VMESH_ELEM_TETRA, t)) return f;
    }
  return nullptr;
}

void find_tetra_faces(const vmesh_tetra_rec* t, vmesh_face_rec* out[4]) { remembered_faces(memo(), t, out); }

face_memo_scope::face_memo_scope() {
  memo().forget();
  memo().on = true;
}

face_memo_scope::~face_memo_scope() {
  memo().forget();
  memo().on = false;
}

bool joined(vmesh_node_rec* a, vmesh_node_rec* b) {
  if (a == nullptr || b == nullptr || a == b) return false;
  // Any edge will do: the shorter list is walked.
  vmesh_node_rec* from = b->num_edges < a->num_edges ? b : a;
  vmesh_node_rec* to = from == a ? b : a;
  for (vmesh_record_list_rec* l = from->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (e->node[0] == to || e->node[1] == to) return true;
  }
  return false;
}

vmesh_tetra_rec* beyond(const vmesh_face_rec* f, const vmesh_tetra_rec* t) {
  if (f == nullptr) return nullptr;
  for (const vmesh_elem_slot& link : f->elem)
    if (link.type() == VMESH_ELEM_TETRA && link.elem() != nullptr && link.elem() != t)
      return static_cast<vmesh_tetra_rec*>(link.elem());
  return nullptr;
}

vmesh_node_rec* far_node_of(const vmesh_tetra_rec* t, const vmesh_node_rec* a, const vmesh_node_rec* b,
                            const vmesh_node_rec* c) {
  for (vmesh_node_rec* x : t->node)
    if (x != a && x != b && x != c) return x;
  return nullptr;
}

void label_edge(const vmesh_tetra_rec* T, vmesh_node_rec* p, vmesh_node_rec* q, vmesh_node_rec** r,
                vmesh_node_rec** s) {
  vmesh_node_rec* other[2] = {};
  int at[4] = {};  // the places in T of other0, p, q, other1
  for (int i = 0, k = 0; i < 4; ++i) {
    if (T->node[i] == p)
      at[1] = i;
    else if (T->node[i] == q)
      at[2] = i;
    else
      at[3 * k] = i, other[k++] = T->node[i];
  }
  // (other0, p, q, other1) is even or odd against T's order; other0 comes before other1.
  const int inversions = (at[0] > at[1]) + (at[0] > at[2]) + (at[1] > at[2]) + (at[1] > at[3]) + (at[2] > at[3]);
  if (inversions % 2 == 0) {
    *r = other[0], *s = other[1];
  } else {
    *r = other[1], *s = other[0];
  }
}

void edge_count_change::push(vmesh_node_rec* n, int d) {
  if (count < kKept)
    kept[count++] = {n, d};
  else
    more.emplace_back(n, d);
}

int edge_count_change::of(const vmesh_node_rec* n) const {
  for (int i = 0; i < count; ++i)
    if (kept[i].first == n) return kept[i].second;
  for (const auto& [node, d] : more)
    if (node == n) return d;
  return 0;
}

namespace {

// An edge met by a rewrite: its nodes in key order and its code.
struct edge_entry {
  uint32_t code;
  edge_key key;
};

// The nodes of a cluster by their places in a short table (a cluster has at most a ring
// of VMESH_MAX_TETRAS tetras around an edge and one new node), each with its rank in the
// key order: a face or an edge is keyed by the ranks of its nodes, packed in ascending
// order into a code that orders as the keys. The edges of the old and of the new tetras
// are pairs of places: an edge of one side only is lost or won.
class cluster_nodes {
 public:
  void collect(vmesh_tetra_rec* const* old, int m, const tetra_nodes* fresh, int n) {
    count_ = 0;
    slot_.fill(0);
    places_.clear();
    for (int i = 0; i < m; ++i) add(old[i]->node, old_);
    for (int i = 0; i < n; ++i) add(fresh[i].n, new_);
    rank_nodes();
  }
  // The code of the face through the three nodes fn of a tetra, counted over the old
  // tetras and then the new ones.
  uint32_t face_code(int tetra, const int* fn) const {
    const std::array<int8_t, 4>& p = places_[static_cast<std::size_t>(tetra)];
    uint32_t r0 = rank_[p[fn[0]]], r1 = rank_[p[fn[1]]], r2 = rank_[p[fn[2]]];
    if (r1 < r0) std::swap(r0, r1);
    if (r2 < r1) std::swap(r1, r2);
    if (r1 < r0) std::swap(r0, r1);
    return r0 << (2 * kBits) | r1 << kBits | r2;
  }
  // The edges on the one side only, in key order, into out.
  void only_on(bool old_side, std::vector<edge_entry>& out) const {
    out.clear();
    for (int i = 0; i < count_; ++i)
      for (uint32_t j = side(old_side, i) >> (i + 1); j != 0; j &= j - 1) {
        const int k = i + 1 + std::countr_zero(j);
        const bool in_order = rank_[i] <= rank_[k];
        const int lo = in_order ? i : k, hi = in_order ? k : i;
        out.push_back({rank_[lo] << kBits | rank_[hi], {node_[lo], node_[hi]}});
      }
    sort_by_code(out);
  }
  // The change of each node's edge count: the edges it wins less those it loses.
  void changes(edge_count_change& out) const {
    for (int i = 0; i < count_; ++i) {
      const int d = std::popcount(side(false, i)) - std::popcount(side(true, i));
      if (d != 0) out.push(node_[i], d);
    }
  }

 private:
  static constexpr int kBits = 5, kNodes = 1 << kBits;
  static constexpr unsigned kSlots = 2 * kNodes;
  static unsigned first_slot(const vmesh_node_rec* x) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(x) * 0x9E3779B97F4A7C15ull >> 58);
  }
  uint32_t side(bool old_side, int i) const {
    const uint32_t on = old_side ? old_[i] & ~new_[i] : new_[i] & ~old_[i];
    return on & ~(uint32_t{1} << i);
  }
  // The node's place, found through a small open hash of its address.
  int8_t place(vmesh_node_rec* x) {
    for (unsigned h = first_slot(x);; h = (h + 1) % kSlots) {
      const int s = slot_[h];
      if (s != 0 && node_[s - 1] == x) return static_cast<int8_t>(s - 1);
      if (s != 0) continue;
      if (count_ == kNodes) unexpected();
      node_[count_] = x;
      old_[count_] = new_[count_] = 0;
      slot_[h] = static_cast<int8_t>(++count_);
      return static_cast<int8_t>(count_ - 1);
    }
  }
  // Each node of the tetra is joined to the others (and to itself, left out by side).
  void add(vmesh_node_rec* const* t, uint32_t* joined) {
    const std::array<int8_t, 4> p{place(t[0]), place(t[1]), place(t[2]), place(t[3])};
    const uint32_t all = (uint32_t{1} << p[0]) | (uint32_t{1} << p[1]) | (uint32_t{1} << p[2]) | (uint32_t{1} << p[3]);
    for (int a : p) joined[a] |= all;
    places_.push_back(p);
  }
  // Nodes neither before the other share a rank, as their keys are equal.
  void rank_nodes() {
    int order[kNodes];
    for (int i = 0; i < count_; ++i) {
      int j = i;
      for (; j > 0 && key_order::less(node_[i], node_[order[j - 1]]); --j) order[j] = order[j - 1];
      order[j] = i;
    }
    uint32_t r = 0;
    for (int i = 0; i < count_; ++i) {
      if (i > 0 && key_order::less(node_[order[i - 1]], node_[order[i]])) ++r;
      rank_[order[i]] = r;
    }
  }
  int count_ = 0;
  std::array<int8_t, kSlots> slot_{};  // 1 + the place of a node, 0 for a free slot
  std::vector<std::array<int8_t, 4>> places_;  // of each tetra's nodes, old ones first
  vmesh_node_rec* node_[kNodes];
  uint32_t rank_[kNodes];
  uint32_t old_[kNodes], new_[kNodes];  // bit j of entry i: nodes i and j are joined on that side
};

// The faces of the old cluster that bound it, with the tetra they bound.
struct outer_face {
  uint32_t code;
  vmesh_face_rec* face;
  vmesh_tetra_rec* owner;
};

// The entry with the code, or null: a cluster's tables are short.
template <class T>
T* find_code(std::vector<T>& v, uint32_t code) {
  for (T& x : v)
    if (x.code == code) return &x;
  return nullptr;
}

// A face met again under an equal key takes the place of the first, as in a map.
void keep_outer(std::vector<outer_face>& outer, const outer_face& f) {
  if (outer_face* o = find_code(outer, f.code))
    o->face = f.face, o->owner = f.owner;
  else
    outer.push_back(f);
}

// The faces of the new tetras: the nodes in the order of the first tetra met with the
// face (its normal towards that tetra), and both owners.
struct new_face {
  uint32_t code;
  face_key ordered;
  int first, second;
};

// Takes the face out of the face list of every edge between two of its nodes. A face
// lies in the list of one edge between two nodes: the record of a lost edge, known, is
// tried first.
void detach_face(vmesh_face_rec* f, const std::vector<edge_entry>& lost, const std::vector<vmesh_edge_rec*>& gone) {
  for (int i = 0; i < 3; ++i) {
    vmesh_node_rec* a = f->node[i];
    vmesh_node_rec* b = f->node[(i + 1) % 3];
    bool done = false;
    for (std::size_t k = 0; k < lost.size() && !done; ++k) {
      const edge_key& e = lost[k].key;
      if ((e[0] == a && e[1] == b) || (e[0] == b && e[1] == a)) done = vmesh_unlink_edge_face(gone[k], f);
    }
    for (vmesh_edge_rec* e = done ? nullptr : vmesh_find_edge(a, b); e != nullptr; e = vmesh_find_next_edge(a, b, e))
      if (vmesh_unlink_edge_face(e, f)) break;
  }
}

// The working tables of a rewrite, kept from one cluster to the next: a fixing sweep
// rewrites thousands of clusters. A rewrite starts no other one before it returns.
struct rewrite_tables {
  std::vector<outer_face> outer;
  std::vector<vmesh_face_rec*> inner, seen;
  cluster_nodes nodes;
  std::vector<edge_entry> lost, won;
  std::vector<vmesh_edge_rec*> gone;
  std::vector<new_face> new_faces;
};

// Not inlined, so that a rewrite asks for the thread's tables once: inlined, the address of a
// thread-local record may be asked for again at every use.
[[gnu::noinline]] rewrite_tables& tables() {
  thread_local rewrite_tables t;
  return t;
}

}  // namespace

edge_count_change plan_edge_counts(vmesh_tetra_rec* const* old, int m, const tetra_nodes* fresh, int n) {
  cluster_nodes& nodes = tables().nodes;
  nodes.collect(old, m, fresh, n);
  edge_count_change out;
  nodes.changes(out);
  return out;
}

edge_count_change swap_edge_counts(vmesh_node_rec* gone0, vmesh_node_rec* gone1, vmesh_node_rec* made0,
                                   vmesh_node_rec* made1) {
  edge_count_change out;
  if (gone0 != nullptr) out.push(gone0, -1), out.push(gone1, -1);
  out.push(made0, 1), out.push(made1, 1);
  return out;
}

int check_edge_removal_after(vmesh_node_rec* node, int delta) {
  if (node->num_edges + delta > 4) return 1;
  const vmesh_region_rec* R = vmesh_fix_region;
  switch (node->type) {
    case VMESH_REGION:
      return 0;
    case VMESH_VERTEX:
      return static_cast<const vmesh_vertex_rec*>(node->entity)->region == R ? 0 : 1;
    case VMESH_CURVE:
      return static_cast<const vmesh_curve_rec*>(node->entity)->region == R ? 0 : 1;
    case VMESH_SURFACE:
    case VMESH_PATCH:
    case VMESH_SHELL: {
      const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(node->entity);
      return e->first_region == R && e->second_region == R ? 0 : 1;
    }
    default:
      return 1;
  }
}

made_tetras rewrite_cluster(vmesh_tetra_rec* const* old, int m, const tetra_nodes* fresh, int n) {
  if (n > made_tetras::kMost) unexpected();
  vmesh_region_rec* R = vmesh_fix_region;
  rewrite_tables& T = tables();
  face_memo& faces_kept = memo();
  // The new tetras' nodes are the old ones' and a node inserted with a new id.
  for (int i = 0; i < m; ++i) vmesh_forget_node_elements(old[i]->node);
  // The old faces: those between two cluster tetras are interior, the others stay.
  std::vector<outer_face>& outer = T.outer;
  std::vector<vmesh_face_rec*>& inner = T.inner;
  std::vector<vmesh_face_rec*>& seen = T.seen;
  outer.clear(), inner.clear(), seen.clear();
  T.nodes.collect(old, m, fresh, n);
  for (int i = 0; i < m; ++i) {
    vmesh_face_rec* faces[4];
    remembered_faces(faces_kept, old[i], faces);
    for (int k = 0; k < 4; ++k) {
      const int* fn = kFace[k];
      vmesh_face_rec* f = faces[k];
      if (f == nullptr) unexpected();
      if (std::find(seen.begin(), seen.end(), f) != seen.end()) continue;
      seen.push_back(f);
      vmesh_tetra_rec* other = beyond(f, old[i]);
      if (other != nullptr && std::find(old, old + m, other) != old + m)
        inner.push_back(f);
      else
        keep_outer(outer, {T.nodes.face_code(i, fn), f, old[i]});
    }
  }
  faces_kept.forget();
  // Records of the old edges that go, before any face changes.
  std::vector<vmesh_edge_rec*>& gone = T.gone;
  gone.clear();
  T.nodes.only_on(true, T.lost);
  for (const edge_entry& entry : T.lost) {
    const edge_key& e = entry.key;
    vmesh_edge_rec* rec = vmesh_find_edge(e[0], e[1]);
    while (rec != nullptr && rec->type != VMESH_REGION) rec = vmesh_find_next_edge(e[0], e[1], rec);
    if (rec == nullptr) unexpected();
    gone.push_back(rec);
  }
  for (vmesh_face_rec* f : inner) detach_face(f, T.lost, gone);
  // Tetra records.
  made_tetras made;
  for (int i = 0; i < n; ++i) {
    const tetra_nodes& t = fresh[i];
    if (i < m) {
      made[i] = old[i];
      for (int k = 0; k < 4; ++k) made[i]->node[k] = t.n[k];
    } else {
      made[i] = vmesh_create_tetra(t.n[0], t.n[1], t.n[2], t.n[3], vmesh_fix_region, R->tetra_listing());
    }
  }
  for (int i = n; i < m; ++i) {
    old[i]->id = 0;
    lower_live(&vmesh_mesh_entity_rec::tetras_live, vmesh_mesh.tetras);
  }
  // Edges: the records that go serve the new edges first.
  std::size_t reuse = 0;
  T.nodes.only_on(false, T.won);
  for (const edge_entry& entry : T.won) {
    const edge_key& e = entry.key;
    if (reuse < gone.size()) {
      vmesh_edge_rec* rec = gone[reuse++];
      for (vmesh_node_rec* x : rec->node) {
        vmesh_detach_item_list(&x->edges, rec);
        --x->num_edges;
      }
      vmesh_clear_edge_faces(rec);
      rec->node[0] = e[0], rec->node[1] = e[1];
      for (vmesh_node_rec* x : rec->node) {
        vmesh_add_item_to_head(&x->edges, rec);
        ++x->num_edges;
      }
    } else {
      vmesh_create_edge(e[0], e[1], VMESH_REGION, vmesh_fix_region, R->edge_listing());
    }
  }
  for (; reuse < gone.size(); ++reuse) {
    vmesh_clear_edge_faces(gone[reuse]);
    vmesh_delete_edge(gone[reuse]);
    lower_live(&vmesh_mesh_entity_rec::edges_live, vmesh_mesh.edges);
  }
  // Faces: the kept ones change owner, the interior ones are rewritten or made.
  std::vector<new_face>& new_faces = T.new_faces;
  new_faces.clear();
  new_faces.reserve(static_cast<std::size_t>(4 * n));
  for (int i = 0; i < n; ++i)
    for (const auto& fn : kFace) {
      vmesh_node_rec* const* t = fresh[i].n;
      const uint32_t code = T.nodes.face_code(m + i, fn);
      // The first tetra with a face keeps its node order; the face's other owner comes later.
      if (new_face* f = find_code(new_faces, code))
        f->second = i;
      else
        new_faces.push_back({code, {t[fn[0]], t[fn[1]], t[fn[2]]}, i, -1});
    }
  sort_by_code(new_faces);
  std::size_t next_inner = 0;
  for (const new_face& owners : new_faces) {
    if (owners.second < 0) {
      const outer_face* it = find_code(outer, owners.code);
      if (it == nullptr) unexpected();
      vmesh_face_rec* f = it->face;
      for (vmesh_elem_slot& link : f->elem)
        if (link.made() && link.elem() == it->owner) set_link(link, made[owners.first]);
      continue;
    }
    const face_key& o = owners.ordered;
    vmesh_face_rec* f = nullptr;
    if (next_inner < inner.size()) {
      f = inner[next_inner++];
      f->node[0] = o[0], f->node[1] = o[1], f->node[2] = o[2];
    } else {
      f = vmesh_create_face(o[0], o[1], o[2], VMESH_REGION, vmesh_fix_region, R->face_listing(),
                            vmesh_mesh.region_face_pool);
    }
    set_link(f->elem[0], made[owners.first]);
    set_link(f->elem[1], made[owners.second]);
    for (int i = 0; i < 3; ++i)
      vmesh_link_edge_face(edge_of(made[owners.first], o[i], o[(i + 1) % 3]), f);
  }
  for (; next_inner < inner.size(); ++next_inner) {
    inner[next_inner]->id = 0;
    lower_live(&vmesh_mesh_entity_rec::faces_live, vmesh_mesh.faces);
  }
  return made;
}

bool chain_possible(vmesh_node_rec* p, vmesh_node_rec* q, vmesh_face_rec* first, const vmesh_tetra_rec* first_owner,
                    vmesh_face_rec* second, const vmesh_tetra_rec* second_owner, const tetra_nodes& test1_without_x,
                    const tetra_nodes& test2_without_x, const edge_count_change& change, double* value) {
  vmesh_edge_rec* e = vmesh_find_edge(p, q);
  while (e != nullptr && e->type != VMESH_REGION) e = vmesh_find_next_edge(p, q, e);
  if (e == nullptr || first == nullptr || second == nullptr) return false;
  const vmesh_tetra_rec* t1 = beyond(first, first_owner);
  const vmesh_tetra_rec* t2 = beyond(second, second_owner);
  if (t1 == nullptr || t2 == nullptr || t1 == t2) return false;
  vmesh_node_rec* X = far_node_of(t1, first->node[0], first->node[1], first->node[2]);
  if (X == nullptr || X != far_node_of(t2, second->node[0], second->node[1], second->node[2])) return false;
  tetra_nodes a = test1_without_x, b = test2_without_x;
  a.n[3] = X;
  b.n[3] = X;
  // The chained removal itself needs both new tetras with positive volume, and p and q
  // must still be able to lose the edge once the flip is made.
  if (!passes_positive(a) || !passes_positive(b)) return false;
  if (check_edge_removal_after(p, change.of(p)) == 0 || check_edge_removal_after(q, change.of(q)) == 0) return false;
  if (value != nullptr)
    *value = std::min(vmesh_get_tetra_quality(t1, nullptr), vmesh_get_tetra_quality(t2, nullptr));
  return true;
}

void run_chains(const made_tetras& made, const chained_ears& ears) {
  if (ears.empty()) return;
  const double saved = vmesh_fix_threshold;
  vmesh_fix_threshold = 0.0;
  for (const chained_ear& ear : ears)
    if (vmesh_swap_edge_3_2(made[ear.index], ear.p, ear.q) == 0) unexpected();
  vmesh_fix_threshold = saved;
}

}  // namespace vmesh_fix_detail
