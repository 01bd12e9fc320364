// What the element records and the element types take from classes that are not
// complete here yet (the model class, element groups, element states). The owner of
// each class fills its entries once its library starts; an entry left null answers
// "nothing there" (0, no action).
#pragma once

class ZKFEModel;
class ZKObject;
class ZKElement;
class ZKElementGroup;

struct ZKElementServices {
  // TASK space type: 1 "1D", 2 "2D", 3 "3D", 4 "AXISYMMETRIC".
  int (*space_type)(ZKFEModel* model) = nullptr;
  int (*current_step_index)(ZKFEModel* model) = nullptr;
  int (*current_iteration)(ZKFEModel* model) = nullptr;
  // Internal index of a group and of its material (0 when none).
  int (*group_internal_index)(const ZKElementGroup* group) = nullptr;
  int (*group_material_index)(const ZKElementGroup* group) = nullptr;
  // Element state: a new plain ZKElementState (null when it cannot be made); its
  // create_mater_points over the interval [first, last] (step 1) with material index m.
  ZKObject* (*new_element_state)() = nullptr;
  void (*create_mater_points)(ZKObject* state, int first, int last, const ZKElementGroup* group, ZKElement* element,
                              int material, int flag) = nullptr;
  // Number of material points of a state.
  int (*number_of_mpoints)(const ZKObject* state) = nullptr;
  // A new load-case smart id (a ZKObject) set to the reference id; null when none can be made.
  ZKObject* (*new_load_case_id)(int ref_id) = nullptr;
};

ZKElementServices& zk_element_services();
