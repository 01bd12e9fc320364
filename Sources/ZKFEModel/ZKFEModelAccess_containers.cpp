// The model access table's entries for the model's time, its 1-based containers (load
// cases, element-type definitions, geometries, materials) and the element type's mapping
// of nodal values to integration points, so that the data attributes and the group check
// reach a real model's objects. Entries set before are left alone.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// With the calling thread's work storage for element computations; the type sets up its
// own integration and interpolation scratch there (flag 1).
void integ_point_coords(ZKFEModel* m, int g, int e, RM& nodal, RM& ips) {
  ZKElementGroup& group = m->element_groups(g);
  ZKElementType* type = group.get_element_type(m);
  if (type == nullptr) throw_zk(ZKException, 303, "type != nullptr");
  ZKThreadContainer<ZKGroupTmpHeap>& heaps = ZKElementGroup::get_threads_group_tmp_heap();
  if (heaps.GetSize() < 1) ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  if (my_omp_get_thread_num() + 1 > heaps.GetSize())
    throw_zk(ZKException, 303, "my_omp_get_thread_num() + 1 <= heaps.GetSize()");
  type->calculate_integ_point_coords(nodal, heaps.get_container(0), ips, 1, &group.elements(e));
}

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
    if (a.calculate_integ_point_coords == nullptr) a.calculate_integ_point_coords = &integ_point_coords;
  }
} the_container_access_registration;

}  // namespace
