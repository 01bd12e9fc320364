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
    const Slot& slot = slot_of(record);
    if (slot.record != record || slot.position < 1 || slot.position > map.GetSize()) return 0;
    return holds(map.GetAtF(slot.position)) ? slot.position : 0;
  }
  void remember(const CRuntimeClass* record, int position) {
    if (is_running_parallel != 0 || position < 1) return;
    slot_of(record) = {record, position};
  }

 private:
  struct Slot {
    const CRuntimeClass* record = nullptr;
    int position = 0;
  };
  Slot& slot_of(const CRuntimeClass* record) {
    return slots_[(reinterpret_cast<std::uintptr_t>(record) >> 4) & 255u];
  }
  const Slot& slot_of(const CRuntimeClass* record) const {
    return slots_[(reinterpret_cast<std::uintptr_t>(record) >> 4) & 255u];
  }
  Slot slots_[256];
};
