// The element dofs maps of the element loop and the numbers of the nodes' dofs, kept
// from one iteration to the next while the equation numbering and the constraint
// records stand. Each model has its own; the
// numbering, a model read from an archive and the model's end forget it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "ZKFEModel/ZKElementGroup.h"

class ZKFEModel;

class ZKElementDofsMapCache {
 public:
  // One element's map as the element scratch takes it (counters: positions, positions
  // of the full keys, element dofs, element dofs of the full keys).
  // The two maps lie in the entry itself, dofs then slaves, where they fit: the entries
  // of a group are one block read in the loop's order, not one allocation per element.
  struct Entry {
    static constexpr int kInPlace = 24;  // positions held in the entry
    bool valid = false;
    std::array<int, 4> counters{};
    int length = 0;
    std::array<int, 2 * kInPlace> in_place;
    std::vector<int> beyond;  // both maps of a longer element

    const int* dofs_map() const { return length <= kInPlace ? in_place.data() : beyond.data(); }
    const int* slave_map() const { return dofs_map() + length; }
    void assign(const int* dofs, const int* slaves, int n) {
      length = n;
      int* out = in_place.data();
      if (n > kInPlace) {
        beyond.resize(2 * static_cast<size_t>(n));
        out = beyond.data();
      } else {
        std::vector<int>().swap(beyond);
      }
      std::copy(dofs, dofs + n, out);
      std::copy(slaves, slaves + n, out + n);
    }
  };

  // Sizes the entries to the model's groups and elements (a group whose element count
  // changed starts empty), finds the nodes' numbers once and takes the maps in use;
  // called before the threads start.
  void begin_loop(ZKFEModel& model);
  void end_loop() { in_use_ = false; }
  // The entry of (group index, element index) while in use, else null.
  Entry* find(int group, int element) {
    if (!in_use_ || group < 1 || group > static_cast<int>(groups_.size())) return nullptr;
    std::vector<Entry>& entries = groups_[static_cast<size_t>(group) - 1];
    if (element < 1 || element > static_cast<int>(entries.size())) return nullptr;
    return &entries[static_cast<size_t>(element) - 1];
  }
  // While in use, the numbers the loop reads a node's values at, one per node dof: the
  // equation number, a slave's number by its record (0: the record gives it none, -1: no
  // record) or 0; null when not in use. All nodes' numbers lie in one block.
  const int* node_numbers(int node, int& count) const { return in_use_ ? found_numbers(node, count) : nullptr; }
  // The same numbers once found, in use or not, with the nodes' own numbers they were
  // found from (a number stands for a dof only while the dof still has that one).
  const int* found_numbers(int node, int& count, const int** own = nullptr) const {
    if (!nodes_found_ || node < 1 || node >= static_cast<int>(node_offsets_.size())) return nullptr;
    const int from = node_offsets_[static_cast<size_t>(node) - 1];
    count = node_offsets_[static_cast<size_t>(node)] - from;
    if (own != nullptr) *own = node_own_.data() + from;
    return node_numbers_.data() + from;
  }
  // Finds the nodes' numbers: one walk over the records' slaves resolves every slave dof
  // (the record's first entry of the dof wins, as in the record's own lookup).
  void find_node_numbers(ZKFEModel& model);
  // While in use, what names the nodes' numbers found last: never the same for numbers
  // found again, by these maps or others (0: not in use). What was read at the numbers
  // stands for as long as this does.
  uint64_t numbers_in_use() const { return in_use_ && nodes_found_ ? numbers_serial_ : 0; }

 private:
  std::vector<std::vector<Entry>> groups_;
  std::vector<int> node_numbers_, node_own_, node_offsets_;  // node i's numbers from offsets_[i - 1]
  bool nodes_found_ = false;
  bool in_use_ = false;
  uint64_t numbers_serial_ = 0;
};

// The model's maps, made on request (null when absent and not made).
ZKElementDofsMapCache* zk_element_dofs_maps(const ZKFEModel* model, bool make);
// Forgets the model's maps: its numbering or its constraint records changed.
void zk_forget_element_dofs_maps(const ZKFEModel* model);
// The element loop's set-up of an element's dofs map into the calling thread's scratch,
// given the heap and slot table the loop found for the thread (they stand while the loop
// runs: nothing in it moves the heap's slots) and the model's maps in use, instead of
// finding all four again for every element.
void zk_set_up_loop_element_dofs_mapping(ZKFEModel& model, ZKElementDofsMapCache* maps, ZKGroupTmpHeap& heap,
                                         AB_UM<int, int>& indices, int group, int element);

// While it lives, the calling thread assembles alone into the element loop's targets (the
// loop's turn): its sums into the global matrices and vectors need no atomic updates, as
// they do when elements add their own shares at once from several threads.
class ZKAssemblyTurnScope {
 public:
  ZKAssemblyTurnScope();
  ~ZKAssemblyTurnScope();
  ZKAssemblyTurnScope(const ZKAssemblyTurnScope&) = delete;
  ZKAssemblyTurnScope& operator=(const ZKAssemblyTurnScope&) = delete;
  // Whether the calling thread is in one.
  static bool held();

 private:
  bool outer_;
};
