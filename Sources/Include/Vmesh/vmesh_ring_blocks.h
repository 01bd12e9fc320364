// Blocks for the nodes' front rings in the list nodes' span: slabs of one ring size each,
// a slab going back to the system once its last ring goes, so that the rings of a front
// that has closed take no memory while the passes after it run.
#pragma once

#include <cstddef>

#include "Vmesh/vmesh_control.h"

// Class k holds 8 << k entries of 16 bytes behind an 8-byte head.
constexpr int vmesh_ring_block_classes = 7;
constexpr std::size_t vmesh_ring_block_bytes(int cls) { return 8 + 16 * (std::size_t{8} << cls); }

#if VMESH_LIST_SLABS
// A block of the class (below vmesh_ring_block_classes); bad_alloc when no slab can be had.
void* vmesh_take_ring_block(int cls);
void vmesh_give_ring_block(void* block, int cls);
// The bytes of the slabs the ring blocks hold now.
std::size_t vmesh_ring_block_slab_bytes();
#endif
