// The model's last teardown: its objects leave their cells at once.
//
// Emptied one by one, every smart id held by an object leaves its cell's registry
// and every own id drops its cell, nulling whatever smart id still names it. When the
// whole model goes, the end is known beforehand: every cell goes and every smart id
// still registered in one is null. The registries are nulled and emptied first; the
// objects then go with null smart ids, which only free their integers. This holds
// only while every cell has its object, whose own id stands at the cell's position
// in the maps the kinds are bound to here; a model that is not so goes the long way.
#include <cstdlib>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"

namespace {

template <class X>
bool bound_here(ZKFEModel* model, ZKObject& heap, SIdM<int, int>& map) {
  return SId<int, int, X>::data_heap_of(model) == &heap && SId<int, int, X>::smart_ids_map_of(model) == &map;
}

template <class X>
bool own_id_at(X& object, int position) {
  return std::abs(zk_own_smart_id(object).get_data_id_value()) == position;
}

// Objects by value: one per cell, each own id at its object's position.
template <class X>
bool objects_fill_cells(ZKFEModel* model, AO<X>& objects, SIdM<int, int>& map) {
  if (!bound_here<X>(model, objects, map) || objects.GetSize() != map.GetSize()) return false;
  for (int i = 1; i <= objects.GetSize(); ++i)
    if (!own_id_at(objects(i), i)) return false;
  return true;
}

// Objects behind owning pointers: an empty slot keeps its cell beyond the objects.
template <class X>
bool objects_fill_cells(ZKFEModel* model, AO<Op<X*>>& objects, SIdM<int, int>& map) {
  if (!bound_here<X>(model, objects, map) || objects.GetSize() != map.GetSize()) return false;
  for (int i = 1; i <= objects.GetSize(); ++i) {
    X* object = objects(i);
    if (object == nullptr || !own_id_at(*object, i)) return false;
  }
  return true;
}

bool elements_fill_cells(ZKElementGroup& group, int position) {
  if (group.elements.GetSize() != group.elements_map.GetSize()) return false;
  for (int i = 1; i <= group.elements.GetSize(); ++i) {
    const SId<int, int, ZKElement>& own = group.elements(i).element_id;
    if (std::abs(own.get_data_id_value()) != i || std::abs(static_cast<int>(own.group_id)) != position) return false;
  }
  return true;
}

// The smart ids registered in the map become null, as dropping the cells would leave
// them; the cells stay, with empty registries, until the map goes.
void null_registered_ids(SIdM<int, int>& map) {
  for (int i = 1; i <= map.GetSize(); ++i) {
    SIdC<int, int>& cell = map(i);
    cell.id_ptrs.for_each([](int* p) { *p = 0; });
    cell.id_ptrs.clear();
  }
}

}  // namespace

bool ZKFEModel::cells_follow_containers() {
  if (!objects_fill_cells(this, element_groups, element_groups_smart_ids_map)) return false;
  for (int g = 1; g <= element_groups.GetSize(); ++g)
    if (!elements_fill_cells(element_groups(g), g)) return false;
  return objects_fill_cells(this, nodes, nodes_smart_ids_map) &&
         objects_fill_cells(this, element_types, element_types_smart_ids_map) &&
         objects_fill_cells(this, load_cases, load_cases_smart_ids_map) &&
         objects_fill_cells(this, functions, functions_smart_ids_map) &&
         objects_fill_cells(this, geometries, geometries_smart_ids_map) &&
         objects_fill_cells(this, steps, steps_smart_ids_map) &&
         objects_fill_cells(this, materials, materials_smart_ids_map);
}

void ZKFEModel::release_cells_at_once() {
  if (!cells_follow_containers()) return;
  for (int g = 1; g <= element_groups.GetSize(); ++g) null_registered_ids(element_groups(g).elements_map);
  for (SIdM<int, int>* map : {&element_groups_smart_ids_map, &nodes_smart_ids_map, &element_types_smart_ids_map,
                              &load_cases_smart_ids_map, &functions_smart_ids_map, &geometries_smart_ids_map,
                              &steps_smart_ids_map, &materials_smart_ids_map})
    null_registered_ids(*map);
}
