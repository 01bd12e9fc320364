// The answers the octree's neighbourhood calls keep between calls (the edge and corner
// neighbourhoods of octants, the octants a node's point reaches) and the prefetches of
// them. The prefetches are asked for by the row in the front's search: inline, so that
// each costs a few moves and no call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"

namespace vmesh_kept_detail {

// An edge neighbourhood, kept per octant and edge, or a corner neighbourhood, kept per
// corner point for every octant meeting there (it is the same set for each, the asker put
// first): each kept while none of its octants is divided.
struct alignas(64) kept_neighbourhood {
  const void* key;  // the octant of an edge, the corner record of a corner
  double point[3];  // a corner's point as the octant that found it placed it
  unsigned epoch;
  int32_t counter;  // the octree's octant counter when last found whole
  int8_t which;     // 8 + the edge's faces, or kCornerKept
  int8_t count;
  uint8_t inside;   // a corner's directions whose points beside it lie in the octree's box
  vmesh_octant_rec* out[8];  // an edge's octants, the asker first; a corner's by direction
};
constexpr int kKeptBits = 14;
constexpr int8_t kCornerKept = -1;
extern std::vector<kept_neighbourhood> kept;

// Octants made together lie side by side in their pool, and mostly near each other: so
// do their slots (36 ordered face pairs an octant, `which` 8 to 43), and so do the corners
// made together.
inline std::size_t kept_index(const vmesh_octant_rec* octant, int which) {
  const uint64_t key =
      static_cast<uint64_t>(reinterpret_cast<uintptr_t>(octant)) / sizeof(vmesh_octant_rec) * 36 + (which - 8);
  return key & ((uint64_t{1} << kKeptBits) - 1);
}
inline std::size_t kept_corner_index(const void* corner) {
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(corner)) / sizeof(vmesh_octree_corner_rec);
  return key & ((uint64_t{1} << kKeptBits) - 1);
}

// The octants a node's point reaches, kept per node and tolerance. The answer rests on the
// octants in it and on the face neighbours of the point's octant that the reach asked
// whether they are divided: while none of those that were terminal is divided, the octree
// gives it again.
struct alignas(64) kept_node_reach {
  // A call that finds its answer reads the first two lines only: the key, then the octants.
  const vmesh_node_rec* node;
  double point[3];
  double tolerance;
  unsigned epoch;
  int32_t counter;  // the octree's octant counter when last found whole
  int8_t count;
  uint16_t terminal;  // the octants in out that were terminal
  vmesh_octant_rec* out[9];  // the node's octant first
  const vmesh_octant_rec* across[6];  // the terminal face neighbours the reach asked about
};
constexpr int kNodeKeptBits = 15;
extern std::vector<kept_node_reach> kept_nodes;
extern int kept_node_bits;
// Counts the octrees: a kept answer of an earlier one is no answer.
extern unsigned epoch;

// The slot holds the node's answer for its point and octant, if the octants are still whole.
inline bool kept_node_reach_of(const kept_node_reach& k, const vmesh_node_rec* node, double tolerance) {
  const double* p = node->point;
  return k.node == node && k.out[0] == node->octant && k.epoch == epoch && k.tolerance == tolerance &&
         k.point[0] == p[0] && k.point[1] == p[1] && k.point[2] == p[2];
}

// Nodes made one after another lie side by side in their pool and are mostly asked for
// together: their slots lie side by side too, a search reading few lines and pages of the
// table, and a node made much later takes the slot of one the front has long passed.
inline std::size_t kept_node_index(const vmesh_node_rec* node, double tolerance) {
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)) / sizeof(vmesh_node_rec) * 2 +
                       (tolerance < 1.0 ? 1 : 0);
  return key & ((uint64_t{1} << kept_node_bits) - 1);
}

}  // namespace vmesh_kept_detail

// Asks the memory for what vmesh_get_node_reached_octants reads of the node's kept answer,
// so that the calls for a row of nodes do not wait on each other's misses.
inline void vmesh_prefetch_node_reach(const vmesh_node_rec* node, double tolerance) {
  using namespace vmesh_kept_detail;
  if (kept_nodes.empty()) return;
  const kept_node_reach* k = &kept_nodes[kept_node_index(node, tolerance)];
  // The key in the first line, the octants in the second.
  __builtin_prefetch(k);
  __builtin_prefetch(reinterpret_cast<const char*>(k) + 64);
}

// Asks the memory for what vmesh_get_reached_octants reads first (the kept neighbourhood
// of an edge or corner, the face neighbours), so that work between the two hides the miss.
inline void vmesh_prefetch_reached_octants(const vmesh_octant_rec* octant, const vmesh_octant_reach& reach) {
  using namespace vmesh_kept_detail;
  if (reach.kind == 1) {
    __builtin_prefetch(octant->links);
  } else if ((reach.kind == 2 || reach.kind == 3) && !kept.empty()) {
    const std::size_t i = reach.kind == 2 ? kept_index(octant, 8 + 6 * reach.a + reach.b)
                                          : kept_corner_index(octant->item[reach.a]);
    const char* k = reinterpret_cast<const char*>(&kept[i]);
    // The key and the point, then the octants.
    __builtin_prefetch(k);
    __builtin_prefetch(k + 64);
  }
}

// The answer vmesh_get_node_reached_octants gives, read in place where it is kept and no
// octant has been made since it was last found whole; null when the call is to find it. It
// holds until the next call.
inline const vmesh_kept_detail::kept_node_reach* vmesh_kept_node_reach(const vmesh_node_rec* node, double tolerance) {
  using namespace vmesh_kept_detail;
  if (node->octant == nullptr || kept_nodes.empty()) return nullptr;
  const kept_node_reach& k = kept_nodes[kept_node_index(node, tolerance)];
  return kept_node_reach_of(k, node, tolerance) && k.counter == vmesh_octree.counter ? &k : nullptr;
}
