// Many lists freed at once. A list is a chain of scattered nodes, each read before the
// next can be found: freed one after the other, every node waits for the memory. A sweep
// frees a few lists side by side, one node of each in turn, with the next nodes asked
// for ahead, so that their reads overlap.
#pragma once

#include "Vmesh/vmesh_control.h"

class vmesh_list_sweep {
 public:
  vmesh_list_sweep() = default;
  vmesh_list_sweep(const vmesh_list_sweep&) = delete;
  vmesh_list_sweep& operator=(const vmesh_list_sweep&) = delete;
  ~vmesh_list_sweep() { finish(); }

  // The list goes with the others; its head is null on return.
  void take(vmesh_list_rec*& list);
  // Every list taken is freed.
  void finish();

 private:
  static constexpr int kLanes = 8;
  vmesh_list_rec* lanes_[kLanes] = {};
  int busy_ = 0;

  void step();
};
