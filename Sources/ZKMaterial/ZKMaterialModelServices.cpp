// The process-wide table of model services of the materials. The entries that only need
// the element groups, their elements and element types are filled here, through the
// groups' smart-id binding of the model; the model fills the others (its materials and
// its initial-strain mode) and may replace any of them.
#include "ZKMaterial/ZKMaterialModelServices.h"

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKSmartId.h"

namespace {

// Group numbers count from 1. A missing heap or a number out of range gives null, and the helpers
// and services below rely on that instead of checking the range again.
ZKElementGroup* group_of(ZKFEModel* model, int g) {
  AO<ZKElementGroup>* groups = static_cast<AO<ZKElementGroup>*>(SId<int, int, ZKElementGroup>::data_heap_of(model));
  return groups != nullptr && g >= 1 && g <= groups->GetSize() ? &(*groups)(g) : nullptr;
}

// The group is tested before its element array is touched, so a bad group number also ends in
// null.
ZKElement* element_of(ZKFEModel* model, int g, int e) {
  ZKElementGroup* group = group_of(model, g);
  return group != nullptr && e >= 1 && e <= group->elements.GetSize() ? &group->elements(e) : nullptr;
}

ZKElementType* type_of(ZKFEModel* model, int g) {
  ZKElementGroup* group = group_of(model, g);
  return group != nullptr ? group->get_element_type(model) : nullptr;
}

// The lambdas capture nothing: each finds its data anew from the model passed in, so no pointer to
// a group or element is kept between calls.
ZKMaterialModelServices make_services() {
  ZKMaterialModelServices s;
  s.element_ideal_type = [](ZKFEModel* model, int g) {
    ZKElementType* type = type_of(model, g);
    // 0 is no valid element idealisation, so ideal_types_compatible() refuses it.
    return type != nullptr ? type->get_element_ideal_type() : 0;
  };
  s.element_groups_map = [](ZKFEModel* model) -> ZKObject* {
    return SId<int, int, ZKElementGroup>::smart_ids_map_of(model);
  };
  s.group_elements_map = [](ZKFEModel* model, int g) -> ZKObject* {
    ZKElementGroup* group = group_of(model, g);
    return group != nullptr ? &group->elements_map : nullptr;
  };
  s.mater_ip_prop_id = [](ZKFEModel* model, int g, int e, int ip, int& material) {
    ZKElementType* type = type_of(model, g);
    ZKElement* element = element_of(model, g, e);
    // Cleared before the lookup, so the caller gets material 0 together with the result 0 when the
    // group, type or element is missing.
    material = 0;
    return type != nullptr && element != nullptr ? type->get_mater_ip_prop_id(ip, group_of(model, g), element, material)
                                                 : 0;
  };
  s.integ_point_size = [](ZKFEModel* model, int g, int e, int ip, const RCV& direction, double max_size) {
    ZKElementType* type = type_of(model, g);
    ZKElement* element = element_of(model, g, e);
    // A size of 0.0 means that the type or element was not found; callers must not divide by it
    // unchecked.
    return type != nullptr && element != nullptr ? type->integ_point_size(element, ip, direction, max_size) : 0.0;
  };
  s.integ_point_max_size = [](ZKFEModel* model, int g, int e, int ip, double max_size) {
    ZKElementType* type = type_of(model, g);
    ZKElement* element = element_of(model, g, e);
    return type != nullptr && element != nullptr ? type->integ_point_max_size(element, ip, max_size) : 0.0;
  };
  s.element = [](ZKFEModel* model, int g, int e) { return element_of(model, g, e); };
  // The element must not be null here, unlike the results of the lookups above. The hint passes
  // the last found position into the next search, and is left unchanged when the name isn't found.
  s.element_data_object = [](ZKElement* element, const char* name, int& hint) -> ZKObject* {
    const int k = element->data_list.FindNoteF(name, 0, 0, hint, 0);
    if (k < 1) return nullptr;
    hint = k;
    return element->data_list.GetAtF(k);
  };
  return s;
}

}  // namespace

// The table is built on the first call, and C++ makes that initialisation thread-safe. The
// reference is to the one shared object, so an entry replaced through it is seen by all later
// callers; the replacement itself takes no lock.
ZKMaterialModelServices& zk_material_model_services() {
  static ZKMaterialModelServices services = make_services();
  return services;
}
