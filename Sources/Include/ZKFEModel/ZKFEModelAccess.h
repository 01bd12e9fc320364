// What the nodes, the smart ids and the data attributes read of the finite-element
// model: small functions on the model they are given, so that those headers need not
// include the model class's definition. All of them live in the model's library.
#pragma once

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;
class RM;
template <class TYPE, class ARG_TYPE>
class SIdM;

// The items of an element type definition as the element-type data attribute shows them
// (read from the definition it is positioned at).
struct ZKElementTypeDefItems {
  CString* name = nullptr;             // the definition's name
  const char* type_name = nullptr;     // registered class name of its element type
  int nonlinear_geometry = 0;          // 1 true, 2 semi, else false
  double* gamma_ref = nullptr;         // the element type's reference gamma
  double* gamma_coeff = nullptr;       // the element type's gamma coefficient
};

// What the nodes, the smart ids and the data attributes read of the model, as direct
// calls on the model they are given.
namespace zk_model_access {
// ---- model fields ----
int dimension(ZKFEModel* model);
// The two data stamps of the model (results and databases are current while they stay).
void data_stamps(ZKFEModel* model, int& stamp_1, int& stamp_2);
double current_time(ZKFEModel* model);
// Keeps the node-parallel arrays (reference nodes, global forces, global external loads)
// in step with the node array: a > 0 inserts one default entry at 1-based a, a < 0
// removes entry -a from each array holding at least -a entries (none while a
// ZKNodeParallelArraysPause lives on the thread).
void nodes_parallel_arrays_setup(ZKFEModel* model, int a);

// ---- element groups and elements (internal ids) ----
int number_of_element_groups(ZKFEModel* model);
// Stored value of the group's own smart id (positive: defined).
int element_group_own_id(ZKFEModel* model, int group);
int is_active_elem_group(ZKFEModel* model, int group);  // at the model's current time
int number_of_elements(ZKFEModel* model, int group);
// The smart-ids map of the group's elements.
SIdM<int, int>* elements_map(ZKFEModel* model, int group);
int element_own_id(ZKFEModel* model, int group, int element);
int is_active_element(ZKFEModel* model, int group, int element);
int number_of_element_nodes(ZKFEModel* model, int group, int element);
// Internal id of the element's node i (1-based), 0 outside.
int element_node(ZKFEModel* model, int group, int element, int i);
// The element type's total number of integration points for this element.
int number_of_integ_points(ZKFEModel* model, int group, int element);
// Number of integration points of the element's state; -1 when it has no state.
int element_state_integ_points(ZKFEModel* model, int group, int element);
// The state's data object stored under the first `length` characters of label.
ZKObject* element_state_data(ZKFEModel* model, int group, int element, int ip, const char* label, int length);
// The element type's mapping of nodal values (dimension x nodes) to integration points
// (dimension x points), with the calling thread's work storage.
void calculate_integ_point_coords(ZKFEModel* model, int group, int element, RM& nodal, RM& ips);
// The element's first list of attached named objects (where result items keep caches);
// null while the element has none, so that a sweep over every element makes no lists.
AOp_UM<Op_UM<ZKObject*>>* element_data_list(ZKFEModel* model, int group, int element);

// ---- other containers (1-based) ----
int number_of_load_cases(ZKFEModel* model);
int output_register_size(ZKFEModel* model);
ZKObject* output_register_entry(ZKFEModel* model, int i);
int number_of_element_types(ZKFEModel* model);
ZKObject* element_type_def(ZKFEModel* model, int i);
int number_of_geometries(ZKFEModel* model);
ZKObject* geometry(ZKFEModel* model, int i);
int number_of_materials(ZKFEModel* model);
ZKObject* material(ZKFEModel* model, int i);
}  // namespace zk_model_access

// The model's list of named selections (the named id lists of the selection commands,
// the node lists of list supports and loads): the model's constraint heap, which the
// archive always keeps. Null without a model.
AOp_UM<Op_UM<ZKObject*>>* zk_named_selections(ZKFEModel* model);

// The calling thread's current model; ZKAllocExc 401 when it has none.
ZKFEModel* zk_current_fe_model();

// While one lives on a thread, removed node ids leave the node-parallel arrays alone: the
// model empties those arrays itself, and a reference node can hold the last id of its
// cell (an archive without the nodes), whose removal would shorten the very array that
// is being emptied.
class ZKNodeParallelArraysPause {
 public:
  ZKNodeParallelArraysPause();
  ~ZKNodeParallelArraysPause();
  ZKNodeParallelArraysPause(const ZKNodeParallelArraysPause&) = delete;
  ZKNodeParallelArraysPause& operator=(const ZKNodeParallelArraysPause&) = delete;
  static bool active();
};

// One node-parallel array kept in step with the node array (see nodes_parallel_arrays_setup).
template <class ARRAY>
void zk_data_setup_parallel_array(ARRAY& array, int a) {
  if (a > 0)
    array.InsertDefaultAtC(a - 1, 1);
  else if (a < 0 && array.GetSize() >= -a)
    array.RemoveAtC(-a - 1, 1);
}
