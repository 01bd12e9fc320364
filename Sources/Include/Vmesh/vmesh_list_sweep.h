// Many lists freed at once. A list is a chain of scattered nodes, each read before the
// next can be found: freed one after the other, every node waits for the memory. A sweep
// frees a few lists side by side, one node of each in turn, with the next nodes asked
// for ahead, so that their reads overlap.
#pragma once

#include "Vmesh/vmesh_control.h"

template <class Node = vmesh_list_rec>
class vmesh_list_sweep {
 public:
  vmesh_list_sweep() = default;
  vmesh_list_sweep(const vmesh_list_sweep&) = delete;
  vmesh_list_sweep& operator=(const vmesh_list_sweep&) = delete;
  ~vmesh_list_sweep() { finish(); }

  // The list goes with the others; its head is null on return.
  void take(Node*& list) {
    Node* head = list;
    list = nullptr;
    if (head == nullptr) return;
    while (busy_ == kLanes) step();
    __builtin_prefetch(head, 1);
    for (Node*& lane : lanes_)
      if (lane == nullptr) {
        lane = head;
        ++busy_;
        return;
      }
  }

  // Every list taken is freed.
  void finish() {
    while (busy_ > 0) step();
  }

 private:
  static constexpr int kLanes = 8;
  Node* lanes_[kLanes] = {};
  int busy_ = 0;

  // One node of every busy lane; the node after it is asked for now and freed a turn later.
  void step() {
    for (Node*& lane : lanes_) {
      Node* node = lane;
      if (node == nullptr) continue;
      lane = node->next;
      if (lane != nullptr)
        __builtin_prefetch(lane, 1);
      else
        --busy_;
      delete node;
    }
  }
};
