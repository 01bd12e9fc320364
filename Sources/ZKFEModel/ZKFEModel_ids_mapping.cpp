// Binding of the model smart ids to the model's containers, and the data-attribute
// locations of the model.
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"

// Binds the smart id types to the model accessors for their containers and id maps, and fills the
// process-wide registry of data-attribute locations from those same accessors. The second half
// gathers classes and objects in a location_entry and registers it under a name. Later entries
// read classes back out of the registry, so ELEMENTS and OUTPUT_DATA have to be registered before
// the entries that reuse them. The registry describes one model at a time, the one remembered in
// current_fe_model_ptr.
void ZKFEModel::set_ids_mapping() {
  ZK_SMART_ID_SETUP(ZKElementTypeDef, ZKFEModel, get_element_types_ptr, get_element_types_smart_ids_map_ptr,
                    element_types_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKElementGroup, ZKFEModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                    element_groups_smart_id_extra_data_setup_ptr);
  // Elements are reached through the element group accessors; only the id type and the extra-data
  // hook differ from the group setup above.
  ZK_SMART_ID_SETUP(ZKElement, ZKFEModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                    elements_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKNode, ZKFEModel, get_nodes_ptr, get_nodes_smart_ids_map_ptr,
                    nodes_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKGeometry, ZKFEModel, get_geometries_ptr, get_geometries_smart_ids_map_ptr,
                    geometries_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKLoadCase, ZKFEModel, get_load_cases_ptr, get_load_cases_smart_ids_map_ptr,
                    load_cases_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKStep, ZKFEModel, get_steps_ptr, get_steps_smart_ids_map_ptr,
                    steps_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKMaterial, ZKFEModel, get_materials_ptr, get_materials_smart_ids_map_ptr,
                    materials_smart_id_extra_data_setup_ptr);
  ZK_SMART_ID_SETUP(ZKFunction, ZKFEModel, get_functions_ptr, get_functions_smart_ids_map_ptr,
                    functions_smart_id_extra_data_setup_ptr);
  SId<int, int, ZKObject>::setup(
      [](ZKFEModel* m) -> ZKObject* { return m->get_general_object_ptr(); },
      [](ZKFEModel* m) -> SIdM<int, int>* { return m->get_general_object_smart_ids_map_ptr(); }, nullptr);
}

namespace {

// Two parallel lists: position i of classes belongs to position i of objects, so both must grow
// together through add. A null object is a legal entry.
struct location_entry {
  AB_UM<CRuntimeClass*, CRuntimeClass*> classes;
  AB_UM<void*, void*> objects;
  void add(CRuntimeClass* c, void* object) {
    classes.SetAtGrow(classes.GetSize(), c);
    objects.SetAtGrow(objects.GetSize(), object);
  }
};

// Entry i (1-based) of an already registered location's class list.
CRuntimeClass* registered_class(const char* location, int i) {
  const int at = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, location, 0);
  // A position below 1 means the name is not registered yet. The caller's add would store the
  // resulting null class without complaint, so the order of registration matters.
  if (at < 1) return nullptr;
  ZKDataAttrLocation* l = ZKDataAttr::data_attr_locations(at);
  return l != nullptr && i <= l->component_classes.GetSize() ? l->component_classes(i) : nullptr;
}

}  // namespace

int ZKFEModel::set_data_attr_locations(int model_id) {
  // Returns 0 when the registry was already built for this model and 1 after a rebuild. Switching
  // models needs the rebuild because the entries hold pointers obtained from one particular model.
  if (ZKDataAttr::current_fe_model_ptr == this) return 0;
  ZKDataAttrLocations& registry = ZKDataAttr::data_attr_locations;
  registry.RemoveAll();
  (void)model_id;  // one location list per process here
  auto put = [&](const char* name, const location_entry& e) {
    ZKDataAttrLocation::register_location(registry, name, e.classes, e.objects, 0);
  };
  location_entry global;
  put("GLOBAL", global);
  location_entry output;
  output.add(SId<int, int, ZKObject>::GetThisClass(), nullptr);
  put("OUTPUT_DATA", output);
  location_entry node;
  node.add(SId<int, int, ZKNode>::GetThisClass(), get_nodes_smart_ids_map_ptr());
  put("NODES", node);
  location_entry elements;
  elements.add(SId<int, int, ZKElementGroup>::GetThisClass(), get_element_groups_smart_ids_map_ptr());
  // Unlike the group entry, this one carries the group container itself, not the smart id map.
  elements.add(SId<int, int, ZKElement>::GetThisClass(), get_element_groups_ptr());
  ZKElementDataAttrLocation::register_location(registry, "ELEMENTS", elements.classes, elements.objects, 0);
  // Both names get the same three components in order: element group, element, then the general
  // object class with no object.
  for (const char* name : {"ELEMENT_IPS", "ELEMENT_NODES"}) {
    location_entry e;
    e.add(registered_class("ELEMENTS", 1), get_element_groups_smart_ids_map_ptr());
    e.add(registered_class("ELEMENTS", 2), get_element_groups_ptr());
    e.add(registered_class("OUTPUT_DATA", 1), nullptr);
    ZKElementDataAttrLocation::register_location(registry, name, e.classes, e.objects, 0);
  }
  location_entry lc;
  lc.add(SId<int, int, ZKLoadCase>::GetThisClass(), get_load_cases_smart_ids_map_ptr());
  lc.add(registered_class("OUTPUT_DATA", 1), nullptr);
  lc.add(registered_class("OUTPUT_DATA", 1), nullptr);
  put("LOAD_CASES", lc);
  location_entry mat;
  mat.add(SId<int, int, ZKMaterial>::GetThisClass(), get_materials_smart_ids_map_ptr());
  put("MATERIALS", mat);
  location_entry geo;
  geo.add(SId<int, int, ZKGeometry>::GetThisClass(), get_geometries_smart_ids_map_ptr());
  put("GEOMETRIES", geo);
  location_entry types;
  types.add(SId<int, int, ZKElementTypeDef>::GetThisClass(), get_element_types_smart_ids_map_ptr());
  put("ELEMENT_TYPES", types);
  // Set last, so that an exception during registration does not leave this model marked as
  // current.
  ZKDataAttr::current_fe_model_ptr = this;
  return 1;
}
