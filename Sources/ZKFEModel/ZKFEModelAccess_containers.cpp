// The model access table's entries for the model's time and its 1-based containers
// (load cases, element-type definitions, geometries, materials), so that the data
// attributes and the group check reach a real model's objects. Entries set before are
// left alone.
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKMaterial/ZKMaterial.h"

namespace {

struct container_access_registration {
  container_access_registration() {
    ZKFEModelAccess& a = zk_fe_model_access();
    if (a.current_time == nullptr) a.current_time = [](ZKFEModel* m) { return m->current_time; };
    if (a.number_of_load_cases == nullptr)
      a.number_of_load_cases = [](ZKFEModel* m) { return m->load_cases.GetSize(); };
    if (a.number_of_element_types == nullptr)
      a.number_of_element_types = [](ZKFEModel* m) { return m->element_types.GetSize(); };
    if (a.element_type_def == nullptr)
      a.element_type_def = [](ZKFEModel* m, int i) -> ZKObject* { return &m->element_types(i); };
    if (a.number_of_geometries == nullptr)
      a.number_of_geometries = [](ZKFEModel* m) { return m->geometries.GetSize(); };
    if (a.geometry == nullptr)
      a.geometry = [](ZKFEModel* m, int i) -> ZKObject* { return static_cast<ZKGeometry*>(m->geometries(i)); };
    if (a.number_of_materials == nullptr)
      a.number_of_materials = [](ZKFEModel* m) { return m->materials.GetSize(); };
    if (a.material == nullptr)
      a.material = [](ZKFEModel* m, int i) -> ZKObject* { return static_cast<ZKMaterial*>(m->materials(i)); };
  }
} the_container_access_registration;

}  // namespace
