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

// An edge or corner neighbourhood, kept while none of its octants is divided.
struct kept_neighbourhood {
  const vmesh_octant_rec* octant;
  unsigned epoch;
  int32_t counter;  // the octree's octant counter when last found whole
  int8_t which;     // the corner, or 8 + the edge's faces
  int8_t count;
  vmesh_octant_rec* out[9];
};
constexpr int kKeptBits = 15;
extern std::vector<kept_neighbourhood> kept;

// Octants made together lie side by side in their pool, and mostly near each other: so
// do their slots (8 corners and 36 ordered face pairs an octant).
inline std::size_t kept_index(const vmesh_octant_rec* octant, int which) {
  const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(octant)) / sizeof(vmesh_octant_rec) * 44 + which;
  return key & ((uint64_t{1} << kKeptBits) - 1);
}

// The octants a node's point reaches, kept per node and tolerance. The answer rests on the
// octants in it and on the face neighbours of the point's octant (the reach asks whether
// they are divided): while none of those that were terminal is divided, the octree gives
// it again.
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
  const vmesh_octant_rec* across[6];  // the terminal face neighbours of the node's octant
};
constexpr int kNodeKeptBits = 15;
extern std::vector<kept_node_reach> kept_nodes;
extern int kept_node_bits;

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
    const int which = reach.kind == 2 ? 8 + 6 * reach.a + reach.b : reach.a;
    const char* k = reinterpret_cast<const char*>(&kept[kept_index(octant, which)]);
    // The key and the first octants, then the rest of the octants.
    __builtin_prefetch(k);
    __builtin_prefetch(k + 64);
  }
}
