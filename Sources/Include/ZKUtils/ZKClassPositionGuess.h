// Where a class record last stood in one of the archive's class maps: only a guess,
// checked against the entry found there, so the map's inserts and clears need not know
// of it. Every archived object asks for its class, and a few classes make up the many
// objects of a snapshot. Parallel loops search the map under its lock and leave the
// guesses alone.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKTLSPointer.h"

class ZKClassPositionGuess {
 public:
  // The record's position in map when the guess holds, else 0; holds(entry) tells whether
  // the map's entry is the record's own.
  template <class MAP, class HOLDS>
  int known(const CRuntimeClass* record, const MAP& map, HOLDS holds) const {
    if (is_running_parallel != 0) return 0;
    for (const Slot& slot : set_of(record).slots) {
      if (slot.record != record) continue;
      if (slot.position < 1 || slot.position > map.GetSize()) return 0;
      return holds(map.GetAtF(slot.position)) ? slot.position : 0;
    }
    return 0;
  }
  // Two records of one set are both kept: records of the classes of a snapshot's many
  // objects may fall into one set, where one slot had them push each other out.
  void remember(const CRuntimeClass* record, int position) {
    if (is_running_parallel != 0 || position < 1) return;
    Set& set = set_of(record);
    for (Slot& slot : set.slots)
      if (slot.record == record) {
        slot.position = position;
        return;
      }
    set.slots[1] = set.slots[0];
    set.slots[0] = {record, position};
  }

 private:
  struct Slot {
    const CRuntimeClass* record = nullptr;
    int position = 0;
  };
  struct Set {
    Slot slots[2];
  };
  Set& set_of(const CRuntimeClass* record) { return sets_[(reinterpret_cast<std::uintptr_t>(record) >> 4) & 255u]; }
  const Set& set_of(const CRuntimeClass* record) const {
    return sets_[(reinterpret_cast<std::uintptr_t>(record) >> 4) & 255u];
  }
  Set sets_[256];
};
