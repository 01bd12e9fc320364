// The stored integers of the model smart ids: a smart id keeps its internal id at a fixed
// address (the cell registries hold it while the smart id's bytes move with its array),
// one integer for every node reference of every element. They take 4-byte slots of the
// shared pages (ZKSlotPages.h) instead of one heap block each, where the heap spends 32.
#include <algorithm>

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

void new_data_ids(int** ids, int n, int line, const char* source) {
  constexpr int kMost = 64;
  void* blocks[kMost];
  for (int done = 0; done < n;) {
    const int k = std::min(n - done, kMost);
    if (!zk_slot_pages::take_many(sizeof(int), static_cast<std::size_t>(k), blocks)) {
      for (int i = 0; i < done; ++i) delete_data_id(ids[i]);
      raise_alloc(line, source);
    }
    for (int i = 0; i < k; ++i) *(ids[done + i] = static_cast<int*>(blocks[i])) = 0;
    done += k;
  }
}

}  // namespace zk_smart_id_detail
