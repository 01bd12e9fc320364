// Mesh records of the mesher: nodes, edges, triangular faces, quads, tetras, pyrams,
// wedges and hexas, the pools they live in, their creation with mid-, centre and bubble
// nodes, their deletion and the elementary lookups through the node and edge lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_octree.h"

struct vmesh_region_rec;
struct vmesh_position_rec;
struct vmesh_side_pair_rec;

// Element type codes of element links.
enum {
  VMESH_ELEM_NONE = 0,
  VMESH_ELEM_FACE = 3,
  VMESH_ELEM_QUAD = 4,
  VMESH_ELEM_TETRA = 5,
  VMESH_ELEM_PYRAM = 6,
  VMESH_ELEM_WEDGE = 7,
  VMESH_ELEM_HEXA = 8,
};

// A pool of zero-filled items handed out one by one and never freed singly; it also
// keeps its items in creation order, addressed by 1-based position. Its blocks are the
// blocks of a listing, each taken whole when made; the pool keeps their item areas in
// order for the lookup by position.
struct vmesh_pool_rec {
  std::size_t item_size = 0;
  int per_block = 0;
  int count = 0;
  std::vector<char*> blocks;
  vmesh_listing_rec* listing = nullptr;  // the last block of the chain, null before the first
  // The next item of the last block while the count stands at next_count: an item is then
  // handed out without dividing the count by the block size.
  char* next = nullptr;
  char* block_end = nullptr;
  int next_count = -1;
  // The lookup by position divides by per_block as a multiplication: a 0-based index i
  // lies in block (i * block_factor) >> 64.
  uint64_t block_factor = 0;
  // A listing of pointers that holds no slots while its records are the run of another
  // pool's records from run_first on (0-based), in that pool's order: the records a
  // region's front makes one after another. Null for a listing of its own slots.
  const vmesh_pool_rec* run_of = nullptr;
  int run_first = 0;
};

vmesh_pool_rec* vmesh_create_pool(int per_block, std::size_t item_size);
void* vmesh_get_pool_item(vmesh_pool_rec* pool);
// The item at a 1-based position, null when there is none.
void* vmesh_get_pool_item_at(const vmesh_pool_rec* pool, int position);
// The record pointer at a position of a pool of pointers.
void* vmesh_get_pool_pointer_at(const vmesh_pool_rec* pool, int position);
void vmesh_destroy_pool(vmesh_pool_rec* pool);
// Frees the whole blocks within the items 1 to position: a pool read once in order gives
// back what it has passed. The items there must not be read again.
void vmesh_free_pool_blocks_to(vmesh_pool_rec* pool, int position);
// An empty listing of pointers (null: nothing done) names the records pool makes from now
// on while each one put into it is the next of them; the first other one, or the end of
// the run, writes the pointers into slots of its own. A listing in its run is read by
// vmesh_get_pool_pointer_at, its count, the record creation and the cursors that step
// the pool itself (run_of, run_first); asking for its slot (vmesh_get_pool_item_at) ends
// the run with 3864.
void vmesh_begin_listing_run(vmesh_pool_rec* listing, const vmesh_pool_rec* pool);
void vmesh_end_listing_run(vmesh_pool_rec* listing);
// Puts the record's pointer into the listing (null: nothing done).
void vmesh_put_pool_pointer(vmesh_pool_rec* listing, void* record);

// Unlinks the item's node from the list; an item that is not there ends the run (3708).
void vmesh_detach_item_list(vmesh_list_rec** list, const void* item);
void vmesh_detach_item_list(vmesh_record_list_rec** list, const void* item);

struct vmesh_edge_rec;
struct vmesh_edge_extra_rec;
struct vmesh_node_rec;

// A node's front edges with their other ends side by side, in the order of its edge list:
// the searches walk them without reading an edge record per step. The edge's low bit tells
// whether the other end is the edge's first node, so that the edge's node order is known
// unread.
struct vmesh_front_ring_entry {
  uintptr_t edge_bits;
  vmesh_node_rec* other;
  vmesh_edge_rec* edge() const { return reinterpret_cast<vmesh_edge_rec*>(edge_bits & ~uintptr_t{1}); }
  bool other_first() const { return (edge_bits & 1) != 0; }
};
struct vmesh_front_ring_rec {
  int32_t count;
  int32_t capacity;
  vmesh_front_ring_entry* entries() { return reinterpret_cast<vmesh_front_ring_entry*>(this + 1); }
  const vmesh_front_ring_entry* entries() const {
    return reinterpret_cast<const vmesh_front_ring_entry*>(this + 1);
  }
};

struct vmesh_elem_link_rec {
  int32_t type;
  void* elem;
};

// An element type a slot cannot hold or an unaligned record: ends the run (3864).
[[noreturn]] void vmesh_refuse_elem_slot();

// The element on one side of a face or quad, held in the record itself: the element's
// type rides in the pointer's three low bits (the records are 8-aligned). A slot is made
// (open, type none) when the face bounds a volume; all bits 0 when it bounds none.
// set() writes 1 into the low bits of an open slot and 2 to 7 into a filled one, so that
// those bits alone tell the three states apart.
struct vmesh_elem_slot {
  uintptr_t bits;
  bool made() const { return bits != 0; }
  int type() const {
    static constexpr int8_t kType[8] = {VMESH_ELEM_NONE,  VMESH_ELEM_NONE,  VMESH_ELEM_FACE,  VMESH_ELEM_QUAD,
                                        VMESH_ELEM_TETRA, VMESH_ELEM_PYRAM, VMESH_ELEM_WEDGE, VMESH_ELEM_HEXA};
    return kType[bits & 7];
  }
  void* elem() const { return reinterpret_cast<void*>(bits & ~uintptr_t{7}); }
  // Made and holding an element type.
  bool filled() const { return (bits & 7) > 1; }
  // Made and still without an element type.
  bool open() const { return (bits & 7) == 1; }
  bool names(int type_, const void* elem_) const { return made() && type() == type_ && elem() == elem_; }
  void set(int type_, void* elem_) {
    const uintptr_t p = reinterpret_cast<uintptr_t>(elem_);
    const bool known = type_ == VMESH_ELEM_NONE || (type_ >= VMESH_ELEM_FACE && type_ <= VMESH_ELEM_HEXA);
    if (!known || (p & 7) != 0) vmesh_refuse_elem_slot();
    bits = p | static_cast<uintptr_t>(type_ == VMESH_ELEM_NONE ? 1 : type_ - 1);
  }
  void set_type(int type_) { set(type_, elem()); }
  void set_elem(void* elem_) { set(type(), elem_); }
  void make_open() { set(VMESH_ELEM_NONE, nullptr); }
  void unmake() { bits = 0; }
  bool operator==(const vmesh_elem_slot&) const = default;
};

// The fields a neighbourhood search reads of every node it meets come first, in one cache line.
struct vmesh_node_rec {
  int32_t id;
  int32_t front;  // front faces of the tetrahedral front using the node
  double* point;
  vmesh_record_list_rec* edges;
  vmesh_front_ring_rec* front_ring;  // its edges on the tetrahedral front in the order of edges; null when none
  int32_t type;
  int32_t provisional;  // a front node placed at a moved point or an edge midpoint
  void* entity;
  void* master;   // work link of the meshing stages until master/slave matching
  double* param;  // u, or u and v; the point itself for vertex and region nodes
  vmesh_octant_rec* octant;
  vmesh_elem_link_rec* origin;  // element of a centre or bubble node
  vmesh_list_rec* diagonals;
  int32_t renum;
  int16_t num_edges;
  float size;
  vmesh_position_rec* position;  // nodes on surfaces, patches and shells
  int32_t front_count;           // open front sides ending at the node
  float attraction;              // minus the factor of an attraction set, 0 for none
  int32_t held_back;             // not handed to the finite-element model (set by the renumbering)
};

// A link of an edge's chain of faces (see vmesh_face_chain).
#if VMESH_LIST_SLABS
using vmesh_face_link = uint32_t;
#else
using vmesh_face_link = uintptr_t;
#endif

// To be called after a change of the node's front count from `before`: its octant's front
// nodes follow when it joins or leaves the front.
inline void vmesh_node_front_changed(vmesh_node_rec* node, int32_t before) {
  if (before == 0) {
    if (node->front != 0) vmesh_octant_node_joined_front(node);
  } else if (node->front == 0) {
    vmesh_octant_node_left_front(node);
  }
}

// The owner of a face or an edge by its number in the mesh's table of owners, in 32 bits;
// reads as the owner's pointer.
extern void* const* vmesh_owner_table;  // [0] is null
uint32_t vmesh_owner_number(const void* entity);
class vmesh_owner_ref {
 public:
  vmesh_owner_ref() = default;
  vmesh_owner_ref(std::nullptr_t) {}
  vmesh_owner_ref(const void* entity) : number_(entity != nullptr ? vmesh_owner_number(entity) : 0) {}
  template <class T>
  operator T*() const {
    return static_cast<T*>(get());
  }
  void* get() const { return vmesh_owner_table[number_]; }
  friend bool operator==(const vmesh_owner_ref& a, const vmesh_owner_ref& b) { return a.number_ == b.number_; }
  friend bool operator==(const vmesh_owner_ref& a, const void* b) { return a.get() == b; }
  template <class T>
  friend bool operator==(const vmesh_owner_ref& a, T* b) {
    return a.get() == static_cast<const void*>(b);
  }
  friend bool operator==(const vmesh_owner_ref& a, std::nullptr_t) { return a.number_ == 0; }

 private:
  uint32_t number_ = 0;
};

// As with the nodes, what a search reads of every edge in a node's list comes first.
struct vmesh_edge_rec {
  int32_t id;
  int16_t front;  // front faces of the tetrahedral front using the edge
  int16_t mark;
  vmesh_node_rec* node[2];
  int32_t type;
  int16_t open_sides;  // sides still open on the front
  int8_t pyram_mark;  // a region edge of a pyramid's face passing for a curve edge while smoothing
  int8_t on_rings;    // 1 while in the front rings of its nodes
  vmesh_owner_ref entity;
  vmesh_face_link faces;        // the first of its faces, chained through them
  vmesh_edge_extra_rec* extra;  // null until a mid-node, a quad, a master link or a side pair is given
};
#if VMESH_LIST_SLABS
static_assert(sizeof(vmesh_edge_rec) == 48);
#endif

// The mid-node, the quads, the master link and the side pair of an edge: only quadratic
// and quad meshes, the 2D fronts and master/slave matching give them, so they lie apart,
// made with the first of them; an edge of a linear tetrahedral mesh takes 48 bytes.
struct vmesh_edge_extra_rec {
  vmesh_node_rec* midnode;  // or a mark of the 2D stages and master/slave matching: the edge itself
  vmesh_record_list_rec* quads;
  void* master;
  vmesh_side_pair_rec* sides;  // the elements of a 2D front on both sides
};

// The extra record of the edge, made empty on the first call.
vmesh_edge_extra_rec* vmesh_get_edge_extra(vmesh_edge_rec* e);
// The edge's mid-node, quads, master link and side pair; null when the edge has none.
inline vmesh_record_list_rec* vmesh_edge_quads(const vmesh_edge_rec* e) {
  return e->extra != nullptr ? e->extra->quads : nullptr;
}
inline void* vmesh_edge_master(const vmesh_edge_rec* e) { return e->extra != nullptr ? e->extra->master : nullptr; }
inline vmesh_side_pair_rec* vmesh_edge_sides(const vmesh_edge_rec* e) {
  return e->extra != nullptr ? e->extra->sides : nullptr;
}
inline vmesh_node_rec* vmesh_edge_midnode(const vmesh_edge_rec* e) {
  return e->extra != nullptr ? e->extra->midnode : nullptr;
}
// The quad list to change in place (the extra record made).
inline vmesh_record_list_rec** vmesh_edge_quad_list(vmesh_edge_rec* e) { return &vmesh_get_edge_extra(e)->quads; }
// Setting null on an edge without an extra record makes none.
inline void vmesh_set_edge_master(vmesh_edge_rec* e, void* master) {
  if (master != nullptr || e->extra != nullptr) vmesh_get_edge_extra(e)->master = master;
}
inline void vmesh_set_edge_sides(vmesh_edge_rec* e, vmesh_side_pair_rec* sides) {
  if (sides != nullptr || e->extra != nullptr) vmesh_get_edge_extra(e)->sides = sides;
}
inline void vmesh_set_edge_midnode(vmesh_edge_rec* e, vmesh_node_rec* midnode) {
  if (midnode != nullptr || e->extra != nullptr) vmesh_get_edge_extra(e)->midnode = midnode;
}

// The links of a triangle's sides to the elements beside it, side k opposite node k: only
// the neighbours' output and the surface fronts link them, so they lie apart, found by the
// face's address (the face record keeps no room for them).
struct vmesh_face_neighbours_rec {
  vmesh_elem_link_rec* side[3];
};

// The front tests read a face's type, entity and elements together, the nodes after them:
// a face takes 64 bytes, one cache line of its pool. The mark shares the type's word. Its
// centre node (or master/slave link) lies apart, found by the face's address.
struct vmesh_face_rec {
  int32_t id;  // -1 for a temporary face
  int16_t type;
  int16_t mark;
  vmesh_owner_ref entity;
  vmesh_face_link around[3];  // the next face in the chains of the face's edges, by slot
  vmesh_elem_slot elem[2];    // volume elements on both sides, unmade when the face bounds none
  vmesh_node_rec* node[3];    // order gives the right-hand normal
};
#if VMESH_LIST_SLABS
static_assert(sizeof(vmesh_face_rec) == 64);
#endif

// The centre node of a face (regular or temporary), or its master/slave link: null until set.
vmesh_node_rec* vmesh_face_midnode(const vmesh_face_rec* f);
void vmesh_set_face_midnode(vmesh_face_rec* f, vmesh_node_rec* midnode);
// The same slot of faces and quads, for code written for both.
inline vmesh_node_rec* vmesh_midnode_of(const vmesh_face_rec* f) { return vmesh_face_midnode(f); }
inline void vmesh_set_midnode_of(vmesh_face_rec* f, vmesh_node_rec* n) { vmesh_set_face_midnode(f, n); }

struct vmesh_quad_rec {
  int32_t id;
  int16_t type;
  int16_t mark;
  void* entity;
  vmesh_elem_slot elem[2];
  vmesh_node_rec* node[4];
  vmesh_node_rec* midnode;
  vmesh_elem_link_rec* side[4];
};
inline vmesh_node_rec* vmesh_midnode_of(const vmesh_quad_rec* q) { return q->midnode; }
inline void vmesh_set_midnode_of(vmesh_quad_rec* q, vmesh_node_rec* n) { q->midnode = n; }

// The records of a record list as T, in the list's order. The walk reads the list as it
// goes: the record met may be changed, but not unlinked.
template <class T>
class vmesh_record_range {
 public:
  class iterator {
   public:
    explicit iterator(const vmesh_record_list_rec* cell) : cell_(cell) {}
    T* operator*() const { return cell_->item; }
    iterator& operator++() {
      cell_ = cell_->next;
      return *this;
    }
    bool operator!=(std::default_sentinel_t) const { return cell_ != nullptr; }

   private:
    const vmesh_record_list_rec* cell_;
  };
  explicit vmesh_record_range(const vmesh_record_list_rec* head) : head_(head) {}
  iterator begin() const { return iterator(head_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const vmesh_record_list_rec* head_;
};

// An edge's faces are chained through the faces themselves: the edge holds a link to its
// first face, and each face, in the slot the chain took when the face was linked, the link
// to the next. A link names the face and the slot by the face's place (faces lie 16-aligned)
// with the slot in the low two bits; 0 is an empty chain or a free slot, 1 the chain's end.
// A face in a fourth chain at once (while the 2D stages rewrite elements) keeps that link
// in a table by face and edge, slot 3.
namespace vmesh_face_chain {
#if VMESH_LIST_SLABS
inline uintptr_t base() { return vmesh_record_span; }
constexpr uintptr_t kUnit = 4;
#else
inline uintptr_t base() { return 0; }
constexpr uintptr_t kUnit = 1;
#endif
constexpr vmesh_face_link kEnd = 1;
constexpr int kAside = 3;
inline bool names_face(vmesh_face_link v) { return v > 3; }
inline vmesh_face_rec* face_of(vmesh_face_link v) {
  return reinterpret_cast<vmesh_face_rec*>(base() + uintptr_t{v & ~vmesh_face_link{3}} * kUnit);
}
inline int slot_of(vmesh_face_link v) { return static_cast<int>(v & 3); }
// A face outside the records or off its alignment, or twice in one edge's chain through
// the table, ends the run.
[[noreturn]] void refuse(const vmesh_face_rec* f);
// The link kept aside for the face in the edge's chain; made (0) on demand, and dropped.
vmesh_face_link& aside(const vmesh_face_rec* f, const vmesh_edge_rec* e);
vmesh_face_link& make_aside(const vmesh_face_rec* f, const vmesh_edge_rec* e);
void drop_aside(const vmesh_face_rec* f, const vmesh_edge_rec* e);
void clear_asides();
inline vmesh_face_link link_of(const vmesh_face_rec* f, int slot) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(f) - base();
#if VMESH_LIST_SLABS
  if (at >= vmesh_record_span_bytes || at % 16 != 0) refuse(f);
#else
  if (at % 4 != 0) refuse(f);
#endif
  return static_cast<vmesh_face_link>(at / kUnit) | static_cast<vmesh_face_link>(slot);
}
// The next link after the face that v names, in edge e's chain.
inline vmesh_face_link& next_of(vmesh_face_link v, const vmesh_edge_rec* e) {
  const int slot = slot_of(v);
  if (slot != kAside) [[likely]]
    return face_of(v)->around[slot];
  return aside(face_of(v), e);
}
// Takes the face out of edge e's chain at link: the link takes the face's next.
inline void cut(vmesh_face_link* link, const vmesh_edge_rec* e) {
  const vmesh_face_link v = *link;
  vmesh_face_link& next = next_of(v, e);
  *link = next;
  next = 0;
  if (slot_of(v) == kAside) drop_aside(face_of(v), e);
}
// Puts the face at link in edge e's chain, before what link names.
inline void put(vmesh_face_link* link, vmesh_face_rec* f, const vmesh_edge_rec* e) {
  int slot = 0;
  while (slot < kAside && f->around[slot] != 0) ++slot;
  vmesh_face_link& next = slot < kAside ? f->around[slot] : make_aside(f, e);
  next = names_face(*link) ? *link : kEnd;
  *link = link_of(f, slot);
}
}  // namespace vmesh_face_chain

// The faces of an edge, the last linked first. The walk reads the chain as it goes: the
// face met may be changed, but not unlinked.
class vmesh_edge_face_range {
 public:
  class iterator {
   public:
    iterator(vmesh_face_link v, const vmesh_edge_rec* e) : v_(v), e_(e) {}
    vmesh_face_rec* operator*() const { return vmesh_face_chain::face_of(v_); }
    iterator& operator++() {
      v_ = vmesh_face_chain::next_of(v_, e_);
      return *this;
    }
    bool operator!=(std::default_sentinel_t) const { return vmesh_face_chain::names_face(v_); }

   private:
    vmesh_face_link v_;
    const vmesh_edge_rec* e_;
  };
  explicit vmesh_edge_face_range(const vmesh_edge_rec* e) : e_(e) {}
  iterator begin() const { return iterator(e_->faces, e_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const vmesh_edge_rec* e_;
};
// The same walk reading each next face before the face met is handed out, so that the
// face met may be unlinked.
class vmesh_edge_face_range_ahead {
 public:
  class iterator {
   public:
    iterator(vmesh_face_link v, const vmesh_edge_rec* e) : v_(v), e_(e) { next_ = step(); }
    vmesh_face_rec* operator*() const { return vmesh_face_chain::face_of(v_); }
    iterator& operator++() {
      v_ = next_;
      next_ = step();
      return *this;
    }
    bool operator!=(std::default_sentinel_t) const { return vmesh_face_chain::names_face(v_); }

   private:
    vmesh_face_link step() const {
      return vmesh_face_chain::names_face(v_) ? vmesh_face_chain::next_of(v_, e_) : 0;
    }
    vmesh_face_link v_;
    const vmesh_edge_rec* e_;
    vmesh_face_link next_ = 0;
  };
  explicit vmesh_edge_face_range_ahead(const vmesh_edge_rec* e) : e_(e) {}
  iterator begin() const { return iterator(e_->faces, e_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  const vmesh_edge_rec* e_;
};
inline vmesh_edge_face_range vmesh_edge_faces(const vmesh_edge_rec* e) { return vmesh_edge_face_range(e); }
inline vmesh_edge_face_range_ahead vmesh_edge_faces_ahead(const vmesh_edge_rec* e) {
  return vmesh_edge_face_range_ahead(e);
}
// The quads of an edge as records.
inline vmesh_record_range<vmesh_quad_rec> vmesh_edge_quad_records(const vmesh_edge_rec* e) {
  return vmesh_record_range<vmesh_quad_rec>(vmesh_edge_quads(e));
}
inline bool vmesh_edge_has_faces(const vmesh_edge_rec* e) { return vmesh_face_chain::names_face(e->faces); }
// The face linked last; null when the edge has none.
inline vmesh_face_rec* vmesh_first_edge_face(const vmesh_edge_rec* e) {
  return vmesh_edge_has_faces(e) ? vmesh_face_chain::face_of(e->faces) : nullptr;
}
// Links the face in front of the edge's faces.
inline void vmesh_link_edge_face(vmesh_edge_rec* e, vmesh_face_rec* f) { vmesh_face_chain::put(&e->faces, f, e); }
// Unlinks the face from the edge's faces; false when it was not there.
inline bool vmesh_unlink_edge_face(vmesh_edge_rec* e, const vmesh_face_rec* f) {
  for (vmesh_face_link* at = &e->faces; vmesh_face_chain::names_face(*at);) {
    vmesh_face_rec* g = vmesh_face_chain::face_of(*at);
    if (g == f) {
      vmesh_face_chain::cut(at, e);
      return true;
    }
    at = &vmesh_face_chain::next_of(*at, e);
  }
  return false;
}
// Unlinks every face of the edge.
inline void vmesh_clear_edge_faces(vmesh_edge_rec* e) {
  while (vmesh_edge_has_faces(e)) vmesh_face_chain::cut(&e->faces, e);
  e->faces = 0;
}
// Drops the edge's chain without touching its faces, which are not linked again (a
// region's faces when its mesh is handed over).
inline void vmesh_forget_edge_faces(vmesh_edge_rec* e) { e->faces = 0; }
// Asks for the first face ahead of a walk.
inline void vmesh_prefetch_edge_faces(const vmesh_edge_rec* e) {
  __builtin_prefetch(vmesh_face_chain::face_of(e->faces));
}
inline bool vmesh_edge_lists_face(const vmesh_edge_rec* e, const vmesh_face_rec* f) {
  for (const vmesh_face_rec* g : vmesh_edge_faces(e))
    if (g == f) return true;
  return false;
}
inline int vmesh_count_edge_faces(const vmesh_edge_rec* e) {
  int n = 0;
  for ([[maybe_unused]] const vmesh_face_rec* g : vmesh_edge_faces(e)) ++n;
  return n;
}
// Unlinks a face that must be there; one that is not ends the run (3708).
void vmesh_detach_edge_face(vmesh_edge_rec* e, const vmesh_face_rec* f);
// Puts face to in the place of face from, wherever from is in the edge's faces.
inline void vmesh_replace_edge_face(vmesh_edge_rec* e, const vmesh_face_rec* from, vmesh_face_rec* to) {
  for (vmesh_face_link* at = &e->faces; vmesh_face_chain::names_face(*at);) {
    if (vmesh_face_chain::face_of(*at) != from) {
      at = &vmesh_face_chain::next_of(*at, e);
      continue;
    }
    vmesh_face_chain::cut(at, e);
    vmesh_face_chain::put(at, to, e);
    at = &vmesh_face_chain::next_of(*at, e);
  }
}
// Unlinks the faces that fail keep; returns how many went.
template <class Keep>
int vmesh_prune_edge_faces(vmesh_edge_rec* e, Keep keep) {
  int removed = 0;
  for (vmesh_face_link* at = &e->faces; vmesh_face_chain::names_face(*at);) {
    vmesh_face_rec* g = vmesh_face_chain::face_of(*at);
    if (keep(g)) {
      at = &vmesh_face_chain::next_of(*at, e);
    } else {
      vmesh_face_chain::cut(at, e);
      ++removed;
    }
  }
  return removed;
}
// Moves the faces of edge from to the front of edge to's, the first of from last; the faces
// that fail keep are only unlinked. Each moved face is handed to moved.
template <class Keep, class Moved>
void vmesh_move_edge_faces(vmesh_edge_rec* from, vmesh_edge_rec* to, Keep keep, Moved moved) {
  while (vmesh_edge_has_faces(from)) {
    vmesh_face_rec* f = vmesh_face_chain::face_of(from->faces);
    vmesh_face_chain::cut(&from->faces, from);
    if (!keep(f)) continue;
    vmesh_link_edge_face(to, f);
    moved(f);
  }
  from->faces = 0;
}
// A face or quad into or out of the edge's faces or quads, by its element type.
inline void vmesh_link_edge_element(vmesh_edge_rec* e, bool quad, void* elem) {
  if (quad)
    vmesh_add_item_to_head(vmesh_edge_quad_list(e), elem);
  else
    vmesh_link_edge_face(e, static_cast<vmesh_face_rec*>(elem));
}
inline bool vmesh_edge_lists_element(vmesh_edge_rec* e, bool quad, const void* elem) {
  if (quad) return vmesh_find_item_list(*vmesh_edge_quad_list(e), elem) != nullptr;
  return vmesh_edge_lists_face(e, static_cast<const vmesh_face_rec*>(elem));
}
// False when it was not there.
inline bool vmesh_unlink_edge_element(vmesh_edge_rec* e, bool quad, const void* elem) {
  if (quad) return vmesh_remove_item_list(vmesh_edge_quad_list(e), elem) != nullptr;
  return vmesh_unlink_edge_face(e, static_cast<const vmesh_face_rec*>(elem));
}


// The face and bubble nodes and the neighbour links of a tetrahedron: only cubic meshes
// and the neighbours' output have them, so they lie apart, made with the first of them
// and found by the tetrahedron's address.
struct vmesh_tetra_extra_rec {
  vmesh_node_rec* face_node[4];
  vmesh_node_rec* bubble;
  vmesh_elem_link_rec* side[4];  // side k opposite node k
};

// The region is named by its place in the mesh's table of tetrahedra regions (see
// vmesh_tetra_region), in the word beside the id: a tetrahedron takes 40 bytes.
struct vmesh_tetra_rec {
  int32_t id;
  int32_t region_place;  // 0: none
  vmesh_node_rec* node[4];
};

// The side links of the face, made empty on the first call; the link of side k, null
// while the face has none.
vmesh_elem_link_rec** vmesh_get_face_sides(vmesh_face_rec* f);
vmesh_elem_link_rec* vmesh_face_side(const vmesh_face_rec* f, int k);
// Forgets the side links of every face (with the faces' pools).
void vmesh_clear_face_sides();
// Forgets the extra records of every tetrahedron (with the tetrahedra's pools).
void vmesh_clear_tetra_extras();

// The extra record of the tetrahedron, made empty on the first call.
vmesh_tetra_extra_rec* vmesh_get_tetra_extra(vmesh_tetra_rec* t);
// The extra record of the tetrahedron, null while it has none.
vmesh_tetra_extra_rec* vmesh_find_tetra_extra(const vmesh_tetra_rec* t);
// The face node of slot k, the bubble node and the link of side k; null when the
// tetrahedron has none.
inline vmesh_node_rec* vmesh_tetra_face_node(const vmesh_tetra_rec* t, int k) {
  const vmesh_tetra_extra_rec* x = vmesh_find_tetra_extra(t);
  return x != nullptr ? x->face_node[k] : nullptr;
}
inline vmesh_node_rec* vmesh_tetra_bubble(const vmesh_tetra_rec* t) {
  const vmesh_tetra_extra_rec* x = vmesh_find_tetra_extra(t);
  return x != nullptr ? x->bubble : nullptr;
}
inline vmesh_elem_link_rec* vmesh_tetra_side(const vmesh_tetra_rec* t, int k) {
  const vmesh_tetra_extra_rec* x = vmesh_find_tetra_extra(t);
  return x != nullptr ? x->side[k] : nullptr;
}

struct vmesh_pyram_rec {
  int32_t id;
  vmesh_region_rec* region;
  vmesh_node_rec* node[5];  // the base in cyclic order, then the apex
  vmesh_node_rec* face_node[5];
  vmesh_node_rec* bubble;
  vmesh_elem_link_rec* side[5];
};

struct vmesh_wedge_rec {
  int32_t id;
  int32_t type;  // region or interface
  void* entity;
  vmesh_node_rec* node[6];
  vmesh_node_rec* face_node[5];
  vmesh_node_rec* bubble;
  vmesh_elem_link_rec* side[5];
};

struct vmesh_hexa_rec {
  int32_t id;
  int32_t type;  // region or interface
  void* entity;
  vmesh_node_rec* node[8];
  vmesh_node_rec* face_node[6];
  vmesh_node_rec* bubble;
  int16_t mark;
  vmesh_elem_link_rec* side[6];
};

// The mesh side of an entity of the geometric model: the counters that mesh creation
// raises (created records and live ones) and the facts of the entity that the mesh
// records read. Found from the entity record by vmesh_get_mesh_entity.
struct vmesh_mesh_entity_rec {
  int32_t all_nodes = 0;  // with mid-, centre and bubble nodes
  int32_t nodes = 0;      // made by vmesh_create_node
  int32_t edges_made = 0, edges_live = 0;
  int32_t faces_made = 0, faces_live = 0;
  int32_t quads_made = 0, quads_live = 0;
  int32_t tetras_made = 0, tetras_live = 0;
  int32_t pyrams_made = 0, pyrams_live = 0;
  int32_t wedges_made = 0, wedges_live = 0;
  int32_t hexas_made = 0, hexas_live = 0;
  // Surfaces, patches and shells: the regions on the first and second side of their faces.
  vmesh_region_rec* first_region = nullptr;
  vmesh_region_rec* second_region = nullptr;
  int32_t planar = 0;
  double normal[3] = {};  // the constant normal of a planar entity, a patch's plane normal
  int32_t node_output = 1;
  int32_t slave = 0;
  // Surfaces, patches and shells: a master face or quad took over a slave's element links.
  int32_t links_taken = 0;
  // The surface a patch or shell lies on.
  vmesh_surface_rec* surface = nullptr;
  // Interfaces: entity type and entity of both sides.
  int32_t side_type[2] = {};
  void* side_entity[2] = {};
  // What the output hands on (curves keep theirs in the curve record): the property, the
  // element groups by kind and the names of the element and node selections.
  int32_t property = 0;
  int32_t elem_group[4] = {};
  const char* elem_prop = nullptr;
  const char* node_prop = nullptr;
  // Flags of the node output: no normal (surfaces) or no tangent (curves), mapped
  // meshing, nodes kept where the meshing put them, meshed by extrusion (regions).
  int32_t no_normal = 0;
  int32_t no_tangent = 0;
  int32_t mapped = 0;
  int32_t keep = 0;
  int32_t extruded = 0;
  // Set on every entity that bounds the region being meshed (1) and cleared after (0).
  int32_t boundary_mark = 0;
  // Set (1) on the entities around one base face or quadrilateral of the tetrahedral front
  // for the time of one search.
  int32_t neighbourhood_mark = 0;
  // Curves: their nodes and edges as the discretization made them (pools of pointers).
  vmesh_pool_rec* node_listing = nullptr;
  vmesh_pool_rec* edge_listing = nullptr;
  // Regions (whose listings are in the region record): the completion flag, 1 once the
  // region's discretization is closed.
  int32_t completed = 0;
};

// The mesh side of an entity (made on first use; freed with the mesh).
vmesh_mesh_entity_rec* vmesh_get_mesh_entity(const void* entity);
int vmesh_check_entity_bounds_region(const void* entity);

struct vmesh_mesh_count_rec {
  int32_t last_id = 0;
  int32_t count = 0;
};

// The mesh state of one mesher run: id counters and counts per kind, the pools and the
// options and octree facts that the records read.
struct vmesh_mesh_rec {
  vmesh_mesh_count_rec nodes, edges, faces, quads, tetras, pyrams, wedges, hexas;
  int32_t midnode_count = 0, centre_count = 0, bubble_count = 0, tmp_centre_count = 0;
  // The faces and quadrilaterals between two elements that volume meshes count in the
  // counts above without making records.
  int32_t unmade_faces = 0, unmade_quads = 0;
  vmesh_pool_rec* node_pool = nullptr;
  vmesh_pool_rec* edge_pool = nullptr;
  vmesh_pool_rec* edge_extra_pool = nullptr;  // their quads, master links and side pairs
  vmesh_pool_rec* face_pool = nullptr;         // boundary faces
  vmesh_pool_rec* region_face_pool = nullptr;  // faces of region meshes
  vmesh_pool_rec* face_link_pool = nullptr;    // side links of faces, quads and volume elements
  vmesh_pool_rec* quad_pool = nullptr;
  vmesh_pool_rec* tetra_pool = nullptr;
  vmesh_pool_rec* face_neighbours_pool = nullptr;  // side links of faces
  vmesh_pool_rec* tetra_extra_pool = nullptr;  // their face and bubble nodes and neighbour links
  vmesh_pool_rec* pyram_pool = nullptr;
  vmesh_pool_rec* wedge_pool = nullptr;
  vmesh_pool_rec* hexa_pool = nullptr;
  vmesh_pool_rec* coord_pool = nullptr;
  vmesh_pool_rec* uv_pool = nullptr;
  vmesh_pool_rec* u_pool = nullptr;
  vmesh_pool_rec* quad_link_pool = nullptr;
  vmesh_pool_rec* origin_pool = nullptr;
  vmesh_pool_rec* midnodes = nullptr;  // pointer lists of the derived nodes
  vmesh_pool_rec* centre_nodes = nullptr;
  vmesh_pool_rec* bubble_nodes = nullptr;
  vmesh_pool_rec* tmp_centre_nodes = nullptr;
  vmesh_pool_rec* position_pool = nullptr;   // surface position records
  vmesh_pool_rec* side_pair_pool = nullptr;  // side pairs of front edges
  int32_t node_limit = 0;           // 0: none
  int32_t renumbering_type = 0;     // option -r
  int32_t boundary_conforming = 0;  // 1 when -B asks for boundary-conforming elements
  int32_t master_slave = 0;         // the model has master/slave relations
  vmesh_octant_rec* root_octant = nullptr;
  double root_size = 0.0;
  std::vector<vmesh_region_rec*> tetra_regions;  // the regions of the tetrahedra, by place - 1
};
extern vmesh_mesh_rec vmesh_mesh;

inline vmesh_region_rec* vmesh_tetra_region(const vmesh_tetra_rec* t) {
  return t->region_place != 0 ? vmesh_mesh.tetra_regions[t->region_place - 1] : nullptr;
}
// Gives the tetrahedron its region (null for none).
void vmesh_set_tetra_region(vmesh_tetra_rec* t, vmesh_region_rec* region);

// Creates the pools (listing_size records per block) for a run; vmesh_destroy_mesh frees
// every record, pool and entity mesh side and resets the state.
void vmesh_create_mesh_pools(int listing_size);
void vmesh_destroy_mesh();
// Frees, once the nodes and the surface elements are in the model, what the volume
// elements' output does not read: the edges with their lists and side pairs, the faces,
// the quads and the pointer lists of the derived nodes; the element links too unless
// keep_links (the neighbours read them). Their pool fields are null after.
void vmesh_release_element_pools(bool keep_links);

// Creation; list (a pool of pointers, may be null) receives a pointer to the new record.
vmesh_node_rec* vmesh_create_node(const double point[3], const double* param, int type, void* entity,
                                  vmesh_pool_rec* list);
vmesh_edge_rec* vmesh_create_edge(vmesh_node_rec* node1, vmesh_node_rec* node2, int type, void* entity,
                                  vmesh_pool_rec* list);
vmesh_face_rec* vmesh_create_face(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3, int type,
                                  void* entity, vmesh_pool_rec* list, vmesh_pool_rec* face_pool);
vmesh_quad_rec* vmesh_create_quad(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                  vmesh_node_rec* node4, int type, void* entity, vmesh_pool_rec* list);
vmesh_tetra_rec* vmesh_create_tetra(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                    vmesh_node_rec* node4, vmesh_region_rec* region, vmesh_pool_rec* list);
vmesh_pyram_rec* vmesh_create_pyram(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_node_rec* node3,
                                    vmesh_node_rec* node4, vmesh_node_rec* apex, vmesh_region_rec* region,
                                    vmesh_pool_rec* list);
vmesh_wedge_rec* vmesh_create_wedge(vmesh_node_rec* const node[6], int type, void* entity, vmesh_pool_rec* list);
vmesh_hexa_rec* vmesh_create_hexa(vmesh_node_rec* const node[8], int type, void* entity, vmesh_pool_rec* list);

// Derived nodes, stored in their element.
vmesh_node_rec* vmesh_create_edge_midnode(vmesh_edge_rec* edge);
vmesh_node_rec* vmesh_create_face_midnode(vmesh_face_rec* face);
vmesh_node_rec* vmesh_create_quad_midnode(vmesh_quad_rec* quad);
vmesh_node_rec* vmesh_create_tmp_face_midnode(vmesh_face_rec* face);
vmesh_node_rec* vmesh_create_tmp_quad_midnode(vmesh_quad_rec* quad);
vmesh_node_rec* vmesh_create_tetra_bubble_node(vmesh_tetra_rec* tetra);
vmesh_node_rec* vmesh_create_pyram_bubble_node(vmesh_pyram_rec* pyram);
vmesh_node_rec* vmesh_create_wedge_bubble_node(vmesh_wedge_rec* wedge);
vmesh_node_rec* vmesh_create_hexa_bubble_node(vmesh_hexa_rec* hexa);

// Octree link.
vmesh_octant_rec* vmesh_link_node_octant(vmesh_node_rec* node);
void vmesh_remove_node_from_octant(vmesh_node_rec* node);

// Deletion marks the record (id 0); it stays in its pool and lists.
void vmesh_delete_edge(vmesh_edge_rec* edge);
void vmesh_delete_quad(vmesh_quad_rec* quad);

// The front rings: every node keeps its edges of front count above 0 in the order of its
// edge list, so that the front searches pass over the edges inside the meshed volume.
// Front counts change through these two; the searches' passing sign flips leave the rings.
void vmesh_set_edge_front(vmesh_edge_rec* edge, int front);
inline void vmesh_add_edge_front(vmesh_edge_rec* edge, int delta) { vmesh_set_edge_front(edge, edge->front + delta); }
// Takes a deleted edge off the rings; its front count stays as it was.
void vmesh_unchain_edge(vmesh_edge_rec* edge);
// The entries of a node's ring, for range loops.
struct vmesh_front_ring_view {
  const vmesh_front_ring_entry* first;
  const vmesh_front_ring_entry* last;
  const vmesh_front_ring_entry* begin() const { return first; }
  const vmesh_front_ring_entry* end() const { return last; }
};
inline vmesh_front_ring_view vmesh_front_ring(const vmesh_node_rec* node) {
  const vmesh_front_ring_rec* r = node->front_ring;
  if (r == nullptr) return {nullptr, nullptr};
  return {r->entries(), r->entries() + r->count};
}
// Whether the node's ring holds exactly its listed edges of nonzero front count, in their
// order, with their other ends.
bool vmesh_check_front_chain(const vmesh_node_rec* node);
// Frees the node's ring (the mesh records' teardown).
void vmesh_free_front_ring(vmesh_node_rec* node);

// Lookups; null when nothing is found.
vmesh_edge_rec* vmesh_find_edge(vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_edge_rec* vmesh_find_next_edge(vmesh_node_rec* node1, vmesh_node_rec* node2, vmesh_edge_rec* edge);
vmesh_face_rec* vmesh_find_face(vmesh_edge_rec* edge, vmesh_node_rec* node);
vmesh_quad_rec* vmesh_find_edge_quad(vmesh_edge_rec* edge, vmesh_node_rec* node1, vmesh_node_rec* node2);
vmesh_tetra_rec* vmesh_get_face_tetra_with_node(vmesh_face_rec* face, vmesh_node_rec* node);
