/*
 * Swaps the third and fourth node references in the elements of two plane gap classes when the
 * archive holds that class in schema 1; a second call on the same model would undo the exchange.
 */
#include "ZKStructuresGapNodes.h"

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"

namespace {

void exchange_third_and_fourth(ZKElement& element) {
  // An element with fewer than four nodes has nothing to exchange.
  if (element.incidences.GetSize() < 4) return;
  // Both ids are read before either is written; otherwise one would be lost.
  const int third = element.incidences(3).get_ref_id(), fourth = element.incidences(4).get_ref_id();
  element.incidences(3).set_ref_id(fourth, -1);
  element.incidences(4).set_ref_id(third, -1);
}

}  // namespace

void zk_exchange_old_gap_nodes(ZKFEModel& model) {
  for (const char* name : {"ZKIsoGap4_2D", "ZKIsoGap4_ASym"}) {
    // The element library of the class may not be loaded: then it has no elements here.
    const CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
    if (record == nullptr || ZKObject::get_archive_version_id(record) != 1) continue;
    for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
      ZKElementGroup& group = model.element_groups(g);
      const ZKElementType* type = group.get_element_type(&model);
      if (type == nullptr || type->GetRuntimeClass() != record) continue;
      for (int e = 1; e <= group.elements.GetSize(); ++e) exchange_third_and_fourth(group.elements(e));
    }
  }
}
