// The item transfers between a fracture-plastic state and its part states and the
// loading upgrades of older archives.
#include <cstring>
#include <typeinfo>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticState_ComDef.h"

namespace zk_fp_detail {

// Moves items between a combined material state and the states of its parts, and repairs the item
// layout of states loaded from older archives. Performance indices of a part are passed over
// throughout, so the part's remaining items lie side by side in the combined state. Positions
// count from 1 in both lists. The loading upgrade follows the same layout as the transfer, and
// both rely on copy_item.
bool is_performance_index(const ZKObject* item) { return dynamic_cast<const ZKPerformanceIndex*>(item) != nullptr; }

// An empty source empties the target. Equal dynamic types are assigned in place, so the target
// object stays the same; otherwise a new copy replaces it.
void copy_item(Op_UM<ZKObject*>& to, const Op_UM<ZKObject*>& from) {
  const ZKObject* source = from;
  ZKObject* target = to;
  if (source == nullptr) {
    to = static_cast<ZKObject*>(nullptr);
  } else if (target != nullptr && typeid(*target) == typeid(*source)) {
    *target = *source;
  } else {
    ZKObject* copy = source->get_copy_constructor_ptr()(*source);
    if (copy == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKFractPlasticState_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    to = copy;
  }
  // The note belongs to the holder and not to the object, so it is copied in all three cases.
  to.data_note(from.data_note());
}

void transfer(ZKMaterState& state, int start, ZKElastState<Sig3D, EEps3D>& part, bool into_state) {
  const int a = first_own_item_pos(part), count = part.items.GetSize();
  // Leaves room for one item fewer than the part owns, the performance index. With a = 3, count =
  // 8 and start = 10, six items are visited, one is skipped and five fill positions 10 to 14.
  const int end = start + (count - a);
  int position = start;
  for (int i = a; i <= count && position < end; ++i) {
    Op_UM<ZKObject*>& item = part.items.GetAtF(i);
    // Skipped without advancing position, which keeps the combined state free of gaps.
    if (is_performance_index(item)) continue;
    if (into_state)
      copy_item(state.items.GetAtF(position), item);
    else
      copy_item(item, state.items.GetAtF(position));
    ++position;
  }
}

void check_position(int position, int count) {
  if (position < 1 || position > count) throw_zk(ZKException, 303, "state item");
}

// Renames only the first match in the range, whose upper end may lie beyond the list.
void rename_direction_status(ZKMaterState& state, int from, int to) {
  for (int i = from; i <= to && i <= state.items.GetSize(); ++i) {
    Op_UM<ZKObject*>& item = state.items.GetAtF(i);
    // Sixteen characters are the whole word, so a note that merely begins with it matches as well.
    if (std::strncmp(item.data_note(), "DIRECTION_STATUS", 16) == 0) {
      item.data_note("CRACKING_STATUS");
      return;
    }
  }
}

// Walks the prototype's items beside the state's and inserts a copy where the type does not fit.
// If the prototype holds A, B, C and the state A, C, then B is inserted before C, C fits at the
// next position and the result is 1.
int insert_missing_plastic_items(ZKMaterState& state, int start, ZKElastState<Sig3D, EEps3D>& prototype) {
  const int a = first_own_item_pos(prototype), count = prototype.items.GetSize();
  int position = start, inserted = 0;
  for (int i = a; i <= count && position < start + (count - a); ++i) {
    const Op_UM<ZKObject*>& item = prototype.items.GetAtF(i);
    if (is_performance_index(item)) continue;
    const ZKObject* present = position <= state.items.GetSize() ? static_cast<ZKObject*>(state.items.GetAtF(position))
                                                                  : nullptr;
    const ZKObject* wanted = item;
    // An item of a base class of the wanted type also counts as present.
    const bool fits = present != nullptr && wanted->GetRuntimeClass()->IsDerivedFrom(present->GetRuntimeClass());
    if (!fits) {
      Op_UM<ZKObject*> copy;
      copy_item(copy, item);
      state.items.InsertAtF(position, copy);
      ++inserted;
    }
    // Advances after an insertion too, so the displaced item is compared with the next prototype
    // item.
    ++position;
  }
  return inserted;
}

}  // namespace zk_fp_detail
