// What the materials, material points and element states ask of the finite-element
// model, its element groups, element types and elements. They see those classes only
// through this table, so that they do not depend on their definitions; the model fills
// the table once when its library starts (each entry calls the model's own members on
// the model it is given, with the calling thread's copies during a parallel element
// loop). An entry left null answers "nothing there" where that is meaningful (0, null,
// no scaling); the entries the material point and the element state cannot do without
// raise assertion error 303 "service != NULL" when they are missing.
#pragma once

class ZKFEModel;
class ZKObject;
class ZKMaterial;
class RCV;
class ZKElement;

struct ZKMaterialModelServices {
  // ---- element groups and their element types (internal indices) ----
  // get_element_ideal_type of the element type of the group.
  int (*element_ideal_type)(ZKFEModel* model, int group) = nullptr;
  // The model's smart-ids map of element groups (an SIdM<int,int>), for input ids.
  ZKObject* (*element_groups_map)(ZKFEModel* model) = nullptr;
  // The group's smart-ids map of its elements.
  ZKObject* (*group_elements_map)(ZKFEModel* model, int group) = nullptr;
  // The element type's get_mater_ip_prop_id for integration point ip of the element:
  // 1 and the point's own material index, or 0 and the group's material index.
  int (*mater_ip_prop_id)(ZKFEModel* model, int group, int element, int ip, int& material) = nullptr;
  // The element type's integ_point_size and integ_point_max_size for a point.
  double (*integ_point_size)(ZKFEModel* model, int group, int element, int ip, const RCV& direction,
                             double max_size) = nullptr;
  double (*integ_point_max_size)(ZKFEModel* model, int group, int element, int ip, double max_size) = nullptr;

  // ---- elements ----
  // The element of that internal index within the group, or null.
  ZKElement* (*element)(ZKFEModel* model, int group, int element) = nullptr;
  // The object of the element's data heap noted `name`, or null; hint is the caller's
  // 1-based position hint, updated to the position found.
  ZKObject* (*element_data_object)(ZKElement* element, const char* name, int& hint) = nullptr;

  // ---- model ----
  // get_material_ptr: the material of that internal index (the calling thread's copy
  // while the element loop runs in parallel), null when there is none.
  ZKMaterial* (*material)(ZKFEModel* model, int index) = nullptr;
  // The initial-strain mode: 1 incremental (the default), 0 total.
  int (*initial_strain_mode)(ZKFEModel* model) = nullptr;
};

// The table (one per process).
ZKMaterialModelServices& zk_material_model_services();
