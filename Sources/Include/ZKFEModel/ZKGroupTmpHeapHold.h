// The element loop's hold on the calling thread's group heap: while it lives, nothing
// the loop runs moves or removes the heap's objects (the loop assembles from the slots it
// found), so the slots' set-up of every element type's group set-up
// (ZKElementGroup::set_ZKElementGroup) returns at once for that heap instead of checking
// the slots' names again, and an element type may keep the objects it found there.
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKElementGroup.h"

class ZKGroupTmpHeapHold {
 public:
  // heap: the calling thread's heap with its slots just set up; null holds none. A hold
  // inside another one gives the outer one back at its end.
  explicit ZKGroupTmpHeapHold(const ZKGroupTmpHeap* heap);
  ~ZKGroupTmpHeapHold();
  ZKGroupTmpHeapHold(const ZKGroupTmpHeapHold&) = delete;
  ZKGroupTmpHeapHold& operator=(const ZKGroupTmpHeapHold&) = delete;

  // The heap the calling thread holds, null outside a hold.
  static const ZKGroupTmpHeap* held();
  // The number of the calling thread's latest hold: objects an element type keeps from
  // the held heap stand while the hold and its number are the ones they were found under.
  static uint64_t serial();

 private:
  const ZKGroupTmpHeap* outer_;
};
