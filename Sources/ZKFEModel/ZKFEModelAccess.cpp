// What the model core's objects read of the model: its fields, element groups and
// elements, and its 1-based containers.
#include "ZKFEModel/ZKFEModelAccess.h"

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKGeometry.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

ZKFEModel* zk_current_fe_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

AOp_UM<Op_UM<ZKObject*>>* zk_named_selections(ZKFEModel* model) {
  return model != nullptr ? &model->constraint_heap : nullptr;
}

namespace {
thread_local int node_parallel_arrays_pauses = 0;

ZKElementGroup& group_of(ZKFEModel* m, int g) { return m->element_groups(g); }
ZKElement& element_of(ZKFEModel* m, int g, int e) { return m->element_groups(g).elements(e); }
ZKElementState* state_of(ZKFEModel* m, int g, int e) {
  ZKObject* state = element_of(m, g, e).element_state();
  return dynamic_cast<ZKElementState*>(state);
}
}  // namespace

ZKNodeParallelArraysPause::ZKNodeParallelArraysPause() { ++node_parallel_arrays_pauses; }
ZKNodeParallelArraysPause::~ZKNodeParallelArraysPause() { --node_parallel_arrays_pauses; }
bool ZKNodeParallelArraysPause::active() { return node_parallel_arrays_pauses > 0; }

namespace zk_model_access {

// A new node has as many coordinates as the current model's dimension.
int dimension(ZKFEModel* m) { return m->get_dimension(); }

// A database is valid for one step and iteration of the model.
void data_stamps(ZKFEModel* m, int& s1, int& s2) {
  s1 = m->current_step_id;
  s2 = m->current_iteration;
}

double current_time(ZKFEModel* m) { return m->current_time; }

// The node-parallel arrays follow the nodes, or the check finds them out of step. An array
// that must grow takes the node array's room at once: nodes added one by one (a mesh
// hand-over) would otherwise move it a few items at a time.
void nodes_parallel_arrays_setup(ZKFEModel* m, int k) {
  if (ZKNodeParallelArraysPause::active()) return;
  const auto follow = [m, k](auto& array) {
    if (k > 0 && array.GetSize() == array.GetMaxSize() && array.GetMaxSize() < m->nodes.GetMaxSize())
      array.reserve(m->nodes.GetMaxSize());
    zk_data_setup_parallel_array(array, k);
  };
  follow(m->reference_nodes);
  follow(m->global_forces);
  follow(m->global_external_loads);
}

int number_of_element_groups(ZKFEModel* m) { return m->element_groups.GetSize(); }
int element_group_own_id(ZKFEModel* m, int g) { return static_cast<int>(group_of(m, g).group_id); }
int is_active_elem_group(ZKFEModel* m, int g) { return group_of(m, g).is_active_elem_group(m->current_time, 0); }
int number_of_elements(ZKFEModel* m, int g) { return group_of(m, g).elements.GetSize(); }
SIdM<int, int>* elements_map(ZKFEModel* m, int g) { return &group_of(m, g).elements_map; }
int element_own_id(ZKFEModel* m, int g, int e) { return static_cast<int>(element_of(m, g, e).element_id); }
int is_active_element(ZKFEModel* m, int g, int e) {
  return element_of(m, g, e).is_active_element(m->current_time, group_of(m, g).construction_time, 0);
}
int number_of_element_nodes(ZKFEModel* m, int g, int e) { return element_of(m, g, e).incidences.GetSize(); }
int element_node(ZKFEModel* m, int g, int e, int i) {
  AO<SId<int, int, ZKNode>>& nodes = element_of(m, g, e).incidences;
  return i >= 1 && i <= nodes.GetSize() ? static_cast<int>(nodes(i)) : 0;
}
int number_of_integ_points(ZKFEModel* m, int g, int e) {
  ZKElementType* type = group_of(m, g).get_element_type(m);
  return type != nullptr ? type->get_total_number_of_integ_points(&group_of(m, g), &element_of(m, g, e)) : 0;
}
int element_state_integ_points(ZKFEModel* m, int g, int e) {
  ZKElementState* state = state_of(m, g, e);
  return state != nullptr ? state->get_num_mpoints() : -1;
}
ZKObject* element_state_data(ZKFEModel* m, int g, int e, int ip, const char* label, int length) {
  ZKElementState* state = state_of(m, g, e);
  return state != nullptr ? state->get_data(ip, label, length) : nullptr;
}
AOp_UM<Op_UM<ZKObject*>>* element_data_list(ZKFEModel* m, int g, int e) {
  ZKElement& element = element_of(m, g, e);
  return element.data_list().holds_items() ? &element.data_list().get() : nullptr;
}

// With the calling thread's work storage for element computations; the type sets up its
// own integration and interpolation scratch there (flag 1).
void calculate_integ_point_coords(ZKFEModel* m, int g, int e, RM& nodal, RM& ips) {
  ZKElementGroup& group = m->element_groups(g);
  ZKElementType* type = group.get_element_type(m);
  if (type == nullptr) throw_zk(ZKException, 303, "type != nullptr");
  ZKThreadContainer<ZKGroupTmpHeap>& heaps = ZKElementGroup::get_threads_group_tmp_heap();
  if (heaps.GetSize() < 1) ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  if (my_omp_get_thread_num() + 1 > heaps.GetSize())
    throw_zk(ZKException, 303, "my_omp_get_thread_num() + 1 <= heaps.GetSize()");
  type->calculate_integ_point_coords(nodal, heaps.get_container(0), ips, 1, &group.elements(e));
}

int number_of_load_cases(ZKFEModel* m) { return m->load_cases.GetSize(); }
int output_register_size(ZKFEModel* m) { return m->output_register.GetSize(); }
ZKObject* output_register_entry(ZKFEModel* m, int i) { return m->output_register.data_attr(i); }
int number_of_element_types(ZKFEModel* m) { return m->element_types.GetSize(); }
ZKObject* element_type_def(ZKFEModel* m, int i) { return &m->element_types(i); }
int number_of_geometries(ZKFEModel* m) { return m->geometries.GetSize(); }
ZKObject* geometry(ZKFEModel* m, int i) { return static_cast<ZKGeometry*>(m->geometries(i)); }
int number_of_materials(ZKFEModel* m) { return m->materials.GetSize(); }
ZKObject* material(ZKFEModel* m, int i) { return static_cast<ZKMaterial*>(m->materials(i)); }

}  // namespace zk_model_access
