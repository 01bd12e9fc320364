// ZKElementGroup::check: the group's references, its element map and its elements,
// after input. The first failure raises ZKFEModelExc 301 (310 for the element map).
#include <cstdlib>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementTypeNodes.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"

namespace {

// The user id a reference names: the id of its cell, also for a placeholder.
template <class X>
int referenced_id(ZKFEModel* model, const SId<int, int, X>& ref) {
  const int v = std::abs(static_cast<int>(ref));
  SIdM<int, int>* map = SId<int, int, X>::smart_ids_map_of(model);
  if (v == 0 || map == nullptr || v > map->GetSize()) return v;
  return map->get_ref_id(v, 1);
}

// The object an owning-pointer container holds at index, null when none.
template <class X>
X* object_at(ZKFEModel* model, int index) {
  ZKObject* heap = SId<int, int, X>::data_heap_of(model);
  if (heap == nullptr || index < 1) return nullptr;
  AO<Op<X*>>& objects = *static_cast<AO<Op<X*>>*>(heap);
  return index <= objects.GetSize() ? static_cast<X*>(objects(index)) : nullptr;
}

// The reference sits at an object whose own id names the same user id.
template <class X>
bool refers_to_object(ZKFEModel* model, const SId<int, int, X>& ref) {
  const int index = static_cast<int>(ref);
  X* object = object_at<X>(model, index);
  return object != nullptr && static_cast<int>(zk_own_smart_id(*object)) == index;
}

[[noreturn]] void invalid(const char* what, int id, const CString& where) {
  const CString id_text = zkint_to_zkstring(id, 0);
  throw_zk(ZKFEModelExc, 301, what, id_text.GetString(), where.GetString());
}

}  // namespace

void ZKElementGroup::check(ZKFEModel* model) {
  // 1. the element type definition
  {
    const int t = static_cast<int>(element_type);
    ZKObject* heap = SId<int, int, ZKElementTypeDef>::data_heap_of(model);
    AO<ZKElementTypeDef>* defs = static_cast<AO<ZKElementTypeDef>*>(heap);
    const bool ok = defs != nullptr && t >= 1 && t <= defs->GetSize() && static_cast<int>((*defs)(t).id) == t;
    if (!ok) invalid("element_type_id", referenced_id(model, element_type), label(model));
  }
  // 2. and 3. the geometry and the material
  if (!refers_to_object(model, geometry)) invalid("geometry_prop_id", referenced_id(model, geometry), label(model));
  if (!refers_to_object(model, material)) invalid("mater_prop_id", referenced_id(model, material), label(model));
  // 4. one map entry per element
  if (elements.GetSize() != elements_map.GetSize()) {
    activity = ZK_INACTIVE;
    throw_zk(ZKFEModelExc, 310, "elements");
  }
  // 5. the active elements
  const double time = zk_model_access::current_time(model);
  CString misplaced;
  // A restored element may hold fewer nodes than its type reads.
  ZKElementType* type = get_element_type(model);
  for (int i = 1; i <= elements.GetSize(); ++i) {
    ZKElement& element = elements(i);
    if (!element.is_active_element(time, construction_time, 0)) continue;
    if (static_cast<int>(element.element_id) != i) {
      element.state_word = 0;
      misplaced += " ";
      misplaced += zkint_to_zkstring(element.element_id.get_ref_id(), 0);
      continue;
    }
    if (element.element_id.group_id != group_id) {
      element.state_word = 0;
      invalid("group_id", element.element_id.get_ref_id(), element.label(model, this));
    }
    for (int p = 1; p <= element.material_ids().GetSize(); ++p) {
      const SId<int, int, ZKMaterial>& m = element.material_ids()(p);
      if (static_cast<int>(m) == 0) continue;  // the group's material
      if (!refers_to_object(model, m)) invalid("mater_prop_id", referenced_id(model, m), label(model));
    }
    if (type != nullptr && !zk_type_takes_number_of_nodes(*type, element.incidences.GetSize())) {
      element.state_word = 0;
      invalid("number_of_nodes", element.incidences.GetSize(), element.label(model, this));
    }
    element.check(model, this);
  }
  // 6. elements that do not stand at their own index
  if (!misplaced.IsEmpty()) throw_zk(ZKFEModelExc, 301, "element_id(s)", misplaced.GetString(), " ");
}
