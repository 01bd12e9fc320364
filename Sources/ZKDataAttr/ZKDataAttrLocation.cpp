// Data-attribute locations: the registry, and the translation between reference ids
// and internal ids of location components.
#include "ZKFEModel/ZKDataAttrLocation.h"

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"

// Keeps the registry of named data locations and translates the ids of their components.
// Registration appends an entry or refreshes the classes and id maps of an existing one, and the
// entry's 1-based position is the location type that attributes store. Translation goes through
// the map registered for a component, and an id without map stands for itself. The element kinds
// differ in the second component, whose map belongs to the element group and comes from the
// current FE model, so the group has to be known before the element. The name lookup keeps a hint
// in the per-thread integer heap.
ZK_IMPLEMENT_OBJECT(ZKDataAttrLocation, ZKObject, 1)
ZK_IMPLEMENT_OBJECT(ZKElementDataAttrLocation, ZKDataAttrLocation, 1)

namespace {

// Integer slot of the per-thread heap holding the lookup hint.
constexpr int kLocationHintSlot = 12;

// The maps are stored untyped and cast back without a check, so whoever registers a location must
// pass SIdM<int, int> pointers. Null means that the component's ids need no translation.
SIdM<int, int>* component_map(const AB_UM<void*, void*>& maps, int c) {
  if (c < 1 || c > maps.GetSize()) return nullptr;
  return static_cast<SIdM<int, int>*>(maps(c));
}

// Reference id of the cell at a position; 0 for a position outside the map.
int ref_id_at(SIdM<int, int>& map, int position) {
  if (position < 1 || position > map.GetSize()) return 0;
  return map.get_ref_id(position, 1);
}

// The group is an internal, 1-based number and not a reference id. Without a current model, or for
// a group outside it, the result is null and callers leave the element id as it is.
SIdM<int, int>* group_elements_map(int group) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || group < 1) return nullptr;
  if (group > zk_model_access::number_of_element_groups(model)) return nullptr;
  return zk_model_access::elements_map(model, group);
}

}  // namespace

// component_maps holds plain pointers, so the copy refers to the same id maps as the source.
ZKDataAttrLocation::ZKDataAttrLocation(const ZKDataAttrLocation& src)
    : ZKObject(src),
      index(src.index),
      name(src.name),
      dimension(src.dimension),
      component_classes(src.component_classes),
      component_maps(src.component_maps) {}

ZKDataAttrLocation& ZKDataAttrLocation::operator=(const ZKDataAttrLocation& src) {
  index = src.index;
  name = src.name;
  dimension = src.dimension;
  component_classes = src.component_classes;
  component_maps = src.component_maps;
  return *this;
}

void ZKDataAttrLocation::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << index << name << dimension;
  else
    ar >> index >> name >> dimension;
  component_classes.Serialize(ar);
  component_maps.Serialize(ar);
}

// Returns the 1-based position, or -(n + 1) for an unknown name: with four entries a miss gives
// -5, whose amount is the position a new entry would take.
int ZKDataAttrLocation::find_location(ZKDataAttrLocations& registry, const char* name, int thread) {
  int& hint = *get_TLS_Global_IntHeap().get_element(kLocationHintSlot, thread);
  const int n = registry.GetSize();
  if (name == nullptr) name = "";
  auto matches = [&](int i) {
    const ZKDataAttrLocation* location = registry(i);
    return location != nullptr && location->name == name;
  };
  // The hint may stem from another registry or an older state, so its range and the name are both
  // checked before it is used.
  if (hint >= 1 && hint <= n && matches(hint)) return hint;
  // The hint itself is the loop variable. A hit leaves it on the entry found; a miss leaves it at
  // n + 1, which the range check rejects until the registry has grown.
  for (hint = 1; hint <= n; ++hint)
    if (matches(hint)) return hint;
  return -(n + 1);
}

// The sign of the result tells the two cases apart: the first registration of a third location
// returns 3, a repeated one returns -3. LOCATION matters only for a new entry; an existing one
// keeps its object, index and dimension.
template <class LOCATION>
int ZKDataAttrLocation::register_location_as(ZKDataAttrLocations& registry, const char* name,
                                             const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                                             const AB_UM<void*, void*>& maps, int thread) {
  int i = find_location(registry, name, thread);
  ZKDataAttrLocation* location = nullptr;
  int result;
  if (i > 0) {
    location = registry(i);
    result = -i;
  } else {
    i = registry.GetSize() + 1;
    registry.SetSize(i, -1);
    LOCATION* fresh = new (std::nothrow) LOCATION;
    if (fresh == nullptr) throw_zk(ZKAllocExc, 401);
    registry(i) = fresh;  // an object already owned there is destroyed
    location = fresh;
    location->dimension = classes.GetSize();
    location->index = i;
    location->name = name;
    result = i;
  }
  // Done for existing entries too, so that registering a name again replaces maps that the caller
  // has rebuilt.
  location->component_classes = classes;
  location->component_maps = maps;
  return result;
}

int ZKDataAttrLocation::register_location(ZKDataAttrLocations& registry, const char* name,
                                          const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                                          const AB_UM<void*, void*>& maps, int thread) {
  return register_location_as<ZKDataAttrLocation>(registry, name, classes, maps, thread);
}

int ZKElementDataAttrLocation::register_location(ZKDataAttrLocations& registry, const char* name,
                                                 const AB_UM<CRuntimeClass*, CRuntimeClass*>& classes,
                                                 const AB_UM<void*, void*>& maps, int thread) {
  return register_location_as<ZKElementDataAttrLocation>(registry, name, classes, maps, thread);
}

void ZKDataAttrLocation::raise_component_error(int line) {
  throw zk_make_exception<ZKException>(line, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 303, "0");
}

int ZKDataAttrLocation::get_ref_id(AB_UM<int, int>& ids, int c) {
  if (c < 1 || c > ids.GetSize()) return 0;
  SIdM<int, int>* map = component_map(component_maps, c);
  return map != nullptr ? ref_id_at(*map, ids(c)) : ids(c);
}

// With c = 0 all components are translated in place and the last one is returned. With a single
// component ids stays unchanged and only the result is translated, so the caller has to store it.
int ZKDataAttrLocation::get_id(AB_UM<int, int>& ids, int c) {
  auto convert = [&](int k) {
    SIdM<int, int>* map = component_map(component_maps, k);
    return map != nullptr ? map->get_id(ids(k), -1, 1) : ids(k);
  };
  if (c == 0) {
    int last = 0;
    const int n = dimension < ids.GetSize() ? dimension : ids.GetSize();
    for (int k = 1; k <= n; ++k) last = ids(k) = convert(k);
    return last;
  }
  if (c < 1 || c > ids.GetSize()) return 0;
  return convert(c);
}

// The class registered for the component decides the type; without one that can create objects a
// plain SId is used. The cast is unchecked, so registered classes must derive from
// ZKSmartIdBase<int, int>.
ZKSmartIdBase<int, int>* ZKDataAttrLocation::create_default_smart_id(int c) {
  CRuntimeClass* record = nullptr;
  if (c >= 1 && c <= component_classes.GetSize()) record = component_classes(c);
  if (record == nullptr || record->m_pfnCreateObject == nullptr) record = SId<int, int, ZKObject>::GetThisClass();
  CObject* object = record->CreateObject();
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  return static_cast<ZKSmartIdBase<int, int>*>(static_cast<ZKObject*>(object));
}

void ZKDataAttrLocation::synchronize_location(int, ZKSmartIdIntervalHeap<int>&) {}

// ---- element kinds: (group, element, point or node) ----

int ZKElementDataAttrLocation::get_ref_id(AB_UM<int, int>& ids, int c) {
  if (c < 1 || c > 3) raise_component_error(__LINE__);
  if (c > ids.GetSize()) return 0;
  if (c == 1) return ZKDataAttrLocation::get_ref_id(ids, 1);
  if (c == 3) return ids(3);
  // ids(1) must already be the internal group number here, as it selects the map that the element
  // position is looked up in.
  SIdM<int, int>* map = group_elements_map(ids(1));
  return map != nullptr ? ref_id_at(*map, ids(2)) : ids(2);
}

int ZKElementDataAttrLocation::get_id(AB_UM<int, int>& ids, int c) {
  if (c < 0 || c > 3) raise_component_error(__LINE__);
  if (c == 1) return ZKDataAttrLocation::get_id(ids, 1);
  if (c != 0) return c <= ids.GetSize() ? ids(c) : 0;  // an element id alone cannot be translated
  const int n = dimension < ids.GetSize() ? dimension : ids.GetSize();
  if (n < 1) return 0;
  // The group comes first because its internal number selects the element map. If reference group
  // 5 has position 2, the element id is then looked up in the map of group 2.
  const int group = ids(1) = ZKDataAttrLocation::get_id(ids, 1);
  if (n < 2) return group;
  // Without a valid group there is no map to choose, so the element id stays untranslated.
  if (group > 0) {
    SIdM<int, int>* map = group_elements_map(group);
    if (map != nullptr) ids(2) = map->get_id(ids(2), -1, 1);
  }
  return ids(n);
}

// Ties both element bounds to the group now standing in the row. Only component 2 depends on
// another one, so other components need nothing.
void ZKElementDataAttrLocation::synchronize_location(int c, ZKSmartIdIntervalHeap<int>& row) {
  if (c != 2 || row.GetSize() < 2) return;
  const int group = row_group(row);
  SIdM<int, int>* group_map = group_elements_map(group);
  ZKSmartIdInterval<int>& elements = row(2);
  for (ZKSmartIdBase<int, int>* bound : {static_cast<ZKSmartIdBase<int, int>*>(elements.from),
                                         static_cast<ZKSmartIdBase<int, int>*>(elements.to)}) {
    if (bound == nullptr || bound->smart_ids_map_ptr() == group_map) continue;
    // Read before the bound is tied to the new group, since that call passes 0 as its id.
    const int id = static_cast<int>(*bound);
    bound->attach_id(0, group);
    SIdM<int, int>* map = bound->smart_ids_map_ptr();
    const int n = map != nullptr ? map->GetSize() : 0;
    // The old id is cut to the size of the new map: 120 becomes 80 in a group of 80 elements.
    bound->attach_id(id < n ? id : n);
  }
}
