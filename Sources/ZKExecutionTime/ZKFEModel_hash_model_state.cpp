// The model's state hash: it changes when the step or iteration counters or the counts
// of nodes, element groups, elements and load cases change, not when a node moves.
#include <cstdint>

#include "ZKFEModel/ZKFEModel.h"

namespace {

uint64_t fnv1a_of_int(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  uint64_t h = 0xcbf29ce484222325ull;
  for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xffu)) * 0x100000001b3ull;
  return h;
}

void combine64(uint64_t& h, uint64_t v) { h = (v + 0x9e3779b9ull + (h << 6) + (h >> 2)) ^ h; }

void combine32(uint64_t& h, int32_t n) {
  combine64(h, static_cast<uint32_t>(static_cast<uint32_t>(n) + 0x9e3779b9u));
}

}  // namespace

uint64_t ZKFEModel::calculate_hash_model_state() {
  uint64_t h = 11;
  combine64(h, fnv1a_of_int(current_step_id));
  combine64(h, fnv1a_of_int(current_iteration));
  combine32(h, nodes.GetSize());
  combine32(h, element_groups.GetSize());
  for (int g = element_groups.GetSize(); g >= 1; --g) combine32(h, element_groups(g).elements.GetSize());
  combine32(h, load_cases.GetSize());
  return h;
}
