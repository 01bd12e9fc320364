// What the tetra fixing shares between its driver, its flips and the node insertion: a
// rewrite of a cluster of tetrahedra into a new set over the same boundary, which keeps
// the face links, the face lists of the edges and the edge lists of the nodes exact.
#pragma once

#include <vector>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_tetra.h"

namespace vmesh_fix_detail {

struct tetra_nodes {
  vmesh_node_rec* n[4];
};

// A tetra given by four nodes in order passes when its quality is above the fixing
// threshold (positive volume included, the quality being 0 for a flat one).
double quality_of(vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c, vmesh_node_rec* d, double* volume);
bool passes(const tetra_nodes& t);
bool passes_positive(const tetra_nodes& t);

// The face of the tetra through the three nodes (a face record linked to the tetra).
vmesh_face_rec* find_tetra_face(const vmesh_tetra_rec* t, vmesh_node_rec* a, vmesh_node_rec* b, vmesh_node_rec* c);
// The four faces of the tetra, face k opposite node k (null where none is linked to it).
void find_tetra_faces(const vmesh_tetra_rec* t, vmesh_face_rec* out[4]);
// While one lives, the faces found are kept per tetra and asked again without a walk;
// a rewrite forgets them before it changes the mesh.
struct face_memo_scope {
  face_memo_scope();
  ~face_memo_scope();
  face_memo_scope(const face_memo_scope&) = delete;
  face_memo_scope& operator=(const face_memo_scope&) = delete;
};
// Whether an edge joins the two nodes.
bool joined(vmesh_node_rec* a, vmesh_node_rec* b);
// The tetra on the other side of the face seen from t (null when none).
vmesh_tetra_rec* beyond(const vmesh_face_rec* f, const vmesh_tetra_rec* t);
// The first node of t, in order, not on the face given by three nodes.
vmesh_node_rec* far_node_of(const vmesh_tetra_rec* t, const vmesh_node_rec* a, const vmesh_node_rec* b,
                            const vmesh_node_rec* c);
bool holds(const vmesh_tetra_rec* t, const vmesh_node_rec* x);
// T's nodes relabelled (p, q, r, s) with p, q the given edge so that (r, p, q, s) has
// T's orientation.
void label_edge(const vmesh_tetra_rec* T, vmesh_node_rec* p, vmesh_node_rec* q, vmesh_node_rec** r,
                vmesh_node_rec** s);
// The change of the edge counts of the nodes that a rewrite would make. A flip changes
// the counts of at most seven nodes: they are kept in the record (no allocation per flip
// tried), any further ones in the list.
struct edge_count_change {
  using entry = std::pair<vmesh_node_rec*, int>;
  static constexpr int kKept = 8;
  entry kept[kKept];
  int count = 0;
  std::vector<entry> more;

  // A further entry, after the others.
  void push(vmesh_node_rec* n, int d);
  // The first entry's change for the node, 0 without one.
  int of(const vmesh_node_rec* n) const;
};
edge_count_change plan_edge_counts(vmesh_tetra_rec* const* old, int m, const tetra_nodes* fresh, int n);
// The same for a flip known to lose the edge gone0-gone1 (none when gone0 is null) and to
// gain the edge made0-made1, all else kept.
edge_count_change swap_edge_counts(vmesh_node_rec* gone0, vmesh_node_rec* gone1, vmesh_node_rec* made0,
                                   vmesh_node_rec* made1);
// 1 when an edge at the node may be removed after the given change of edge counts.
int check_edge_removal_after(vmesh_node_rec* node, int delta);

// The new tetras of a rewrite in order, kept in the record: a rewrite makes at most the
// tetras of a node inserted into a ring of VMESH_MAX_TETRAS.
struct made_tetras {
  static constexpr int kMost = 2 * VMESH_MAX_TETRAS + 2;
  vmesh_tetra_rec* t[kMost];
  vmesh_tetra_rec*& operator[](int i) { return t[i]; }
  vmesh_tetra_rec* operator[](int i) const { return t[i]; }
};

// Rewrites the cluster old[0..m) into fresh[0..n): record i of the new set reuses old[i],
// further ones are created in the fixed region, surplus old records are deleted.
// Returns the new tetras in order.
made_tetras rewrite_cluster(vmesh_tetra_rec* const* old, int m, const tetra_nodes* fresh, int n);

// A chained 3->2 removal planned by a flip: the ear's new position in the rewrite and its
// kept edge.
struct chained_ear {
  int index;
  vmesh_node_rec* p;
  vmesh_node_rec* q;
};
// The chained removals of a flip, in the order planned: at most one per ear, and a flip
// has at most four ears.
class chained_ears {
 public:
  static constexpr int kMost = 4;
  void push(const chained_ear& e) { ear_[count_++] = e; }
  bool empty() const { return count_ == 0; }
  const chained_ear* begin() const { return ear_; }
  const chained_ear* end() const { return ear_ + count_; }

 private:
  chained_ear ear_[kMost];
  int count_ = 0;
};
// The ear (a new tetra that does not pass) may still be made when the edge p-q is a
// region edge and the two tetras beyond its faces (p, q, x) and (p, q, y) share their far
// node X, with both test tetras through X passing; the kept edge's nodes must be able to
// lose it after the flip.
bool chain_possible(vmesh_node_rec* p, vmesh_node_rec* q, vmesh_face_rec* first, const vmesh_tetra_rec* first_owner,
                    vmesh_face_rec* second, const vmesh_tetra_rec* second_owner, const tetra_nodes& test1_without_x,
                    const tetra_nodes& test2_without_x, const edge_count_change& change, double* value);
// Runs the chained removals with the threshold at 0; a removal that cannot be made ends
// the run rather than leave the flat ear in the mesh.
void run_chains(const made_tetras& made, const chained_ears& ears);

}  // namespace vmesh_fix_detail
