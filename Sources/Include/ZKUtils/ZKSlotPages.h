// Small blocks of a few sizes in aligned pages of equal slots, for the records a model
// holds by the million (the stored integers of its smart ids, the arrays of an element's
// incidences, the registries of the smart-id cells): the heap adds a header to every block
// and rounds it up, a page spends nothing per slot. A free slot holds the offset of the
// next free slot of its page; a page gives its memory back when its last slot is given
// back (but for the last open page of its size). Any thread may take and give back: one
// lock, held for a few instructions, guards every page.
#pragma once

#include <cstddef>

namespace zk_slot_pages {

// The largest block; blocks of up to 4 bytes take slots of 4, larger ones the next
// multiple of 8.
inline constexpr std::size_t kLargest = 128;

// A block of at least bytes (1..kLargest), aligned to 8 bytes (to 4 in a 4-byte slot, to
// 16 in a slot of a multiple of 16); null for another size or when the heap has no page.
void* take(std::size_t bytes);
// A block from take; null gives back nothing.
void give_back(void* block);

// n blocks of the same size under one hold of the lock, in the order take would hand
// them out: true when all were taken; else none is held and every entry is null.
bool take_many(std::size_t bytes, std::size_t n, void** blocks);
// The n blocks (of any sizes, null ones skipped) under one hold of the lock.
void give_back_many(void* const* blocks, std::size_t n);

}  // namespace zk_slot_pages
