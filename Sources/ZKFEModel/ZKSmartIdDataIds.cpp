// The stored integers of the model smart ids: a smart id keeps its internal id at a fixed
// address (the cell registries hold it while the smart id's bytes move with its array),
// one integer for every node reference of every element. They take 4-byte slots of the
// shared pages (ZKSlotPages.h) instead of one heap block each, where the heap spends 32.
#include "ZKFEModel/ZKSmartId.h"
#include "ZKUtils/ZKSlotPages.h"

namespace zk_smart_id_detail {

int* new_data_id(int line, const char* source) {
  auto* id = static_cast<int*>(zk_slot_pages::take(sizeof(int)));
  if (id == nullptr) raise_alloc(line, source);
  *id = 0;
  return id;
}

void delete_data_id(int* id) { zk_slot_pages::give_back(id); }

}  // namespace zk_smart_id_detail
