// The model description items: task name and title, the counts of the main entities,
// the solution settings in words and the state of the smart-ids maps, read from the
// calling thread's model at every access.
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Describes the model by copying its figures and settings into the item's own arrays at every
// access_data call and returning the address of the first entry. item_ptr then addresses single
// entries of the same array, so it shows what the last access_data left there, and positions must
// agree with item_label. The task name and title skip the copying and point into the model itself.
// The smart-ids item, the one that needs a location id, returns the chosen map instead of its
// texts.
CString real_text(double x) { return zkreal_to_zkstring(x, 0, 0); }

// Reports the data as found with no location level. The address is that of a string or an int, not
// of a ZKObject, so it serves as a raw address and no method may be called through it.
ZKObject* global_answer(void* data, unsigned int& status, unsigned int& depth) {
  depth = 0;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(data);
}

}  // namespace

// ---- task name and title ----

CString ZKData_TASK_NAME::description() const { return CString("Name"); }
// The same address access_data returns: it lies inside the model, so a changed name shows at once
// and the pointer ends with the model.
void* ZKData_TASK_NAME::item_ptr(int) const { return &zk_current_fe_model()->task_name; }
ZKObject* ZKData_TASK_NAME::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  return global_answer(&zk_current_fe_model()->task_name, status, depth);
}

CString ZKData_TASK_TITLE::description() const { return CString("Title"); }
void* ZKData_TASK_TITLE::item_ptr(int) const { return &zk_current_fe_model()->task_title; }
ZKObject* ZKData_TASK_TITLE::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  return global_answer(&zk_current_fe_model()->task_title, status, depth);
}

// ---- entity counts ----

CString ZKData_FEMODEL_CHARACTERISTICS::item_label(int item) const {
  static const char* const labels[] = {"Nodes",     "El. groups", "El. types", "Geometries",
                                       "Materials", "Dimension",  "Elements",  "N. DOFs"};
  return item >= 1 && item <= 8 ? CString(labels[item - 1]) : CString();
}

// item must be 1 to 8; unlike item_label, this does not test it.
void* ZKData_FEMODEL_CHARACTERISTICS::item_ptr(int item) const {
  return const_cast<int*>(&values(item));
}

ZKObject* ZKData_FEMODEL_CHARACTERISTICS::access_data(AB_UM<int, int>&, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  values.SetSize(8, -1);
  values(1) = model->nodes.GetSize();
  values(2) = model->element_groups.GetSize();
  values(3) = model->element_types.GetSize();
  values(4) = model->geometries.GetSize();
  values(5) = model->materials.GetSize();
  values(6) = model->dimension;
  int elements = 0;
  // Elements are held per group: groups of 10 and 5 elements count as 15.
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) elements += model->element_groups(g).elements.GetSize();
  values(7) = elements;
  // The equations are counted only if the heap yields a global matrix under this name. Otherwise
  // number_of_dofs keeps its last value, for instance from an earlier access or an archive, and
  // item 8 shows that.
  int at = 0;
  if (auto* K = dynamic_cast<ZKGlobalMatrix*>(get_object_ptr(model->global_data_heap, "GlobalStiff", at, -1, 0)))
    number_of_dofs = K->get_number_of_dofs();
  values(8) = number_of_dofs;
  return global_answer(&values(1), status, depth);
}

// ---- solution settings ----

CString ZKData_SOLUTION_CHARACTERISTICS::item_label(int item) const {
  // Entry 10 is null because its label depends on the scheme; it must be answered before the table
  // is read.
  static const char* const labels[] = {"Analysis type",
                                       "Solution method                                   ",
                                       "Predictor type     ",
                                       "Update displs. strategy   ",
                                       "Optimize params",
                                       "Serialize params                              ",
                                       "Current time   ",
                                       "Time increment  ",
                                       "Time Integration scheme ",
                                       nullptr,
                                       "Newmark Gamma factor",
                                       "Hughes Alpha factor",
                                       "Wilson Theta factor",
                                       "Damping Alpha factor",
                                       "Damping Beta factor"};
  if (item < 1 || item > 15) return CString("Unknown");
  // Tests the same field as access_data, which puts theta at item 10 for a nonzero scheme and
  // Newmark beta for scheme 0. Without a model the Newmark label is given.
  if (item == 10) {
    ZKFEModel* model = FE_Model_Ptr.get();
    const bool scheme = model != nullptr && model->time_integration_scheme != 0;
    return CString(scheme ? "Theta factor   " : "Newmark Beta factor");
  }
  return CString(labels[item - 1]);
}

void* ZKData_SOLUTION_CHARACTERISTICS::item_ptr(int item) const { return const_cast<CString*>(&texts(item)); }

ZKObject* ZKData_SOLUTION_CHARACTERISTICS::access_data(AB_UM<int, int>&, unsigned int& status,
                                                       unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  const bool transient = model->analysis_type != 0;
  const int scheme = model->time_integration_scheme;
  // Sized before the entries are assigned. A static analysis ends at item 8, the time increment;
  // with scheme 0 items 9 to 15 follow.
  texts.SetSize(!transient ? 8 : scheme == 0 ? 15 : 10, -1);
  texts(1) = transient ? "TRANSIENT " : "STATIC ";
  const int method = model->solution_method;
  const int options = model->arc_length.options;
  // Has to precede the bit tests: a negative number such as -1 has all the method bits set and
  // would read as nonlinear.
  if (method <= 0) {
    texts(2) = "LINEAR ";
    texts(3) = "N/A";
    texts(4) = "N/A";
  } else {
    CString text("NONLINEAR ");
    // The bits combine: method 5 with options 1 gives "NONLINEAR NEWTON_RAPHSON LINE_SEARCH
    // TANGENT_MATRIX ".
    if ((method & 1) != 0) text += "NEWTON_RAPHSON ";
    if ((method & 2) != 0) text += "ARC_LENGTH ";
    if ((method & 4) != 0) text += "LINE_SEARCH ";
    text += (options & 1) != 0 ? "TANGENT_MATRIX " : "INITIAL_MATRIX ";
    texts(2) = text;
    // The tangent bit wins if both are set, so 0xC000 reads as tangent; with neither, the
    // predictor is elastic.
    texts(3) = (options & 0x4000) != 0 ? "TANGENT_PREDICTOR " : (options & 0x8000) != 0 ? "SECANT_PREDICTOR "
                                                                                         : "ELASTIC_PREDICTOR ";
    texts(4) = (options & 0x2000) != 0 ? "UPDATE_IP_EACH_ITERATION " : "UPDATE_IP_EACH_STEP ";
  }
  const int optimize = model->optimize_flags;
  CString renumbering;
  // Bit 1 wins over bit 2, and flags of 0x12 end as "GIBBS_POOLE_ONCE".
  if ((optimize & 1) != 0)
    renumbering = "SLOAN";
  else if ((optimize & 2) != 0)
    renumbering = "GIBBS_POOLE";
  if (optimize != 0 && (optimize & 0x10) != 0) renumbering += "_ONCE";
  texts(5) = renumbering;
  const unsigned archive = model->serialize_flags;
  // One base word, then one word per set bit: 0x301 gives "DEEP BASICS NODAL STATE ".
  CString contents((archive & 1u) != 0 ? "DEEP " : "STANDARD ");
  if ((archive & 0x100u) != 0) contents += "BASICS ";
  if ((archive & 0x200u) != 0) contents += "NODAL STATE ";
  if ((archive & 0x400u) != 0) contents += "ELEMENT STATE ";
  texts(6) = contents;
  texts(7) = real_text(model->current_time);
  texts(8) = real_text(model->time_increment);
  if (transient && scheme != 0) {
    CString schemes;
    if ((scheme & 1) != 0) schemes += "CRANK_NICHOLSON ";
    if ((scheme & 2) != 0) schemes += "ADAMS_BASHFORTH ";
    texts(9) = schemes;
    texts.SetSize(11, -1);
    texts(10) = real_text(model->time_integration_theta);
  } else if (transient) {
    texts(9) = "NEWMARK/HUGHES";
    texts(10) = real_text(model->newmark_beta);
    texts(11) = real_text(model->newmark_gamma);
    texts(12) = real_text(model->hughes_alpha);
    texts(13) = real_text(model->wilson_theta);
    // Item_label calls these two the damping alpha and beta factors: alpha is the mass
    // coefficient, beta the stiffness one.
    texts(14) = real_text(model->damping_mass_coeff);
    texts(15) = real_text(model->damping_stiffness_coeff);
  }
  // Taken after the last SetSize, since resizing may move the entries.
  return global_answer(&texts(1), status, depth);
}

// ---- smart-ids maps ----

CString ZKData_SMART_IDS_MAP_INFO::item_label(int item) const {
  if (item == 1) return CString("Map description                                      ");
  if (item == 2) return CString("maxid");
  return CString("Unknown");
}

void* ZKData_SMART_IDS_MAP_INFO::item_ptr(int item) const { return const_cast<CString*>(&texts(item)); }

// ids(1) picks the map: fixed numbers up to 20, then 20 + g for the elements of the g-th group.
// The map's description and id counter are left in texts for item_ptr.
ZKObject* ZKData_SMART_IDS_MAP_INFO::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  texts.SetSize(2, -1);
  // Reset first, so that a failed request does not show the previous map.
  texts(1) = "";
  texts(2) = "---";
  // An empty id list becomes 0 and is refused below. With 3 groups the accepted numbers are 1 to
  // 23.
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  const int groups = model->element_groups.GetSize();
  if (k < 1 || k > 20 + groups) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  // From here on the number is in range, and failure means no map stands behind it: 3 to 5 and 14
  // to 20 have none, nor do 1 and 2 without a generator.
  status = ZK_NO_DATA;
  SIdM<int, int>* map = nullptr;
  CString name;
  switch (k) {
    // The generator's maps; none while no generator is loaded.
    case 1: map = model->generator_macro_smart_ids_map(0), name = "macro_nodes_smart_ids_map"; break;
    case 2: map = model->generator_macro_smart_ids_map(1), name = "macro_elements_smart_ids_map"; break;
    case 6: map = &model->materials_smart_ids_map, name = "materials_smart_ids_map"; break;
    case 7: map = &model->load_cases_smart_ids_map, name = "load_cases_smart_ids_map"; break;
    case 8: map = &model->steps_smart_ids_map, name = "steps_smart_ids_map"; break;
    case 9: map = &model->functions_smart_ids_map, name = "functions_smart_ids_map"; break;
    case 10: map = &model->geometries_smart_ids_map, name = "geometries_smart_ids_map"; break;
    case 11: map = &model->element_types_smart_ids_map, name = "element_types_smart_ids_map"; break;
    case 12: map = &model->nodes_smart_ids_map, name = "nodes_smart_ids_map"; break;
    case 13: map = &model->element_groups_smart_ids_map, name = "element_groups_smart_ids_map"; break;
    default:
      // The number gives the group's position, the text its reference id: 22 is the second group,
      // whatever id it carries.
      if (k > 20) {
        ZKElementGroup& group = model->element_groups(k - 20);
        map = &group.elements_map;
        name = "elements_smart_ids_map for group " + zkint_to_zkstring(group.group_id.get_ref_id(), 0);
      }
      break;
  }
  if (map == nullptr) return nullptr;
  texts(1) = name;
  texts(2) = zkint_to_zkstring(map->get_ref_id_counter(), 0);
  status = ZK_DATA_FOUND;
  return map;
}
