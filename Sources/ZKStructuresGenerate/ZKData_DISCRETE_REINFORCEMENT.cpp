// The output data item of the reinforcement bars.
#include "ZKStructuresGenerate/ZKData_DISCRETE_REINFORCEMENT.h"

#include <cstdlib>

#include "ZKDiscreteReinforcementME/ZKDiscreteReinforcementME.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

// Presents one reinforcement bar as a numbered list of printable items. access_data finds the bar;
// number_of_items, item_label, item_type and item_ptr then answer for an item number counted from
// 1. They share one layout that depends on two sizes of the bar, the principal nodes N and the
// embedding intervals G, so a new item has to be entered in each of them. Ids are not handed out
// directly but through the member value, which the next call overwrites.
ZK_IMPLEMENT_OBJECT(ZKData_DISCRETE_REINFORCEMENT, ZKDataAttr, 1)

ZKObject* ZKData_DISCRETE_REINFORCEMENT::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                     unsigned int& depth) {
  // The base class does the search; its hit counts only when the class is exactly the bar class. A
  // plane reinforcement, whose runtime class differs, is reported as no location.
  ZKObject* found = ZKMacroElementView::access_data(ids, status, depth);
  if (found != nullptr && found->GetRuntimeClass() == RUNTIME_CLASS(ZKDiscreteReinforcementME)) return found;
  status = ZK_NO_LOCATION;
  return nullptr;
}

ZKDiscreteReinforcementME* ZKData_DISCRETE_REINFORCEMENT::bar() const {
  return dynamic_cast<ZKDiscreteReinforcementME*>(data_ptr);
}

// Name, group and TINY make 3 items, the tail makes 5, and each interval adds from, to and by.
// With N = 2 and G = 1 the count is 2 + 3 + 8 = 13. Without a bar it is 0, which fails the range
// tests of the other methods.
int ZKData_DISCRETE_REINFORCEMENT::number_of_items() const {
  ZKDiscreteReinforcementME* b = bar();
  return b != nullptr ? b->principal_nodes.GetSize() + 3 * b->embedding_intervals.GetSize() + 8 : 0;
}

CString ZKData_DISCRETE_REINFORCEMENT::item_label(int item) const {
  ZKDiscreteReinforcementME* b = bar();
  if (b == nullptr || item < 1 || item > number_of_items()) return CString("Unknown");
  const int N = b->principal_nodes.GetSize(), G = b->embedding_intervals.GetSize();
  if (item == 1) return CString("Name              ");
  if (item == 2) return CString("Group");
  if (item <= N + 2) return CString("PN") + zkint_to_zkstring(item - 2, 0);
  if (item == N + 3) return CString("TINY");
  if (item <= N + 3 * G + 3) {
    static const char* const names[] = {"GrF", "GrT", "GrB"};
    // Zero-based place within the interval triples: j / 3 is the interval, j % 3 the part. With N
    // = 2, item 7 gives j = 1 and so the label GrT1.
    const int j = item - N - 4;
    return CString(names[j % 3]) + zkint_to_zkstring(j / 3 + 1, 0);
  }
  static const char* const tail[] = {"Load", "NdMin", "NdMax", "ElMin", "ElMax"};
  return CString(tail[item - N - 3 * G - 4]);
}

int ZKData_DISCRETE_REINFORCEMENT::item_type(int item) const {
  if (item < 1 || item > number_of_items()) return 0;
  return item == 1 ? 2 : 3;
}

void* ZKData_DISCRETE_REINFORCEMENT::item_ptr(int item) const {
  ZKDiscreteReinforcementME* b = bar();
  if (b == nullptr || item < 1 || item > number_of_items()) return nullptr;
  const int N = b->principal_nodes.GetSize(), G = b->embedding_intervals.GetSize();
  if (item == 1) return &b->name;
  if (item == 2) {
    // The local id can be negative, so its size is used; a reference id is looked up only from 1
    // upward.
    const int g = std::abs(static_cast<int>(b->group_id));
    value = shown_id(g, g >= 1 ? b->group_id.get_ref_id(g) : 0);
    return &value;
  }
  if (item <= N + 2) {
    value = std::abs(static_cast<int>(b->principal_nodes(item - 2)));
    return &value;
  }
  if (item == N + 3) return &b->tiny;
  if (item <= N + 3 * G + 3) {
    const int j = item - N - 4;
    const ZKSmartIdInterval<int>* interval = b->clause_interval(j / 3 + 1);
    if (interval == nullptr) return nullptr;
    // The step is a plain int inside the interval, so its own address is returned instead of that
    // of value.
    if (j % 3 == 2) return const_cast<int*>(&interval->by);
    const ZKSmartIdBase<int, int>* bound = j % 3 == 0 ? interval->from : interval->to;
    value = shown_id(static_cast<int>(*bound), bound->get_ref_id());
    return &value;
  }
  switch (item - N - 3 * G - 4) {
    case 0: {
      const int lc = static_cast<int>(b->load_case_id);
      value = shown_id(lc, lc >= 1 ? b->load_case_id.get_ref_id() : 0);
      return &value;
    }
    case 1:
    case 2: {
      if (b->bar_nodes.GetSize() == 0) return nullptr;
      // NdMin and NdMax are the first and the last entry of the list as it stands; no search for
      // extremes is made. An empty list has already returned null.
      const auto& id = b->bar_nodes(item - N - 3 * G - 4 == 1 ? 1 : b->bar_nodes.GetSize()).node_id;
      value = shown_id(static_cast<int>(id), id.get_ref_id());
      return &value;
    }
    default: {
      if (b->generated_elements.GetSize() == 0) return nullptr;
      const auto& id = b->generated_elements(item - N - 3 * G - 4 == 3 ? 1 : b->generated_elements.GetSize());
      value = shown_id(std::abs(static_cast<int>(id)), id.get_ref_id());
      return &value;
    }
  }
}
