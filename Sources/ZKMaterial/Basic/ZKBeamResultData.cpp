// The result attributes of the beam section checks: the cached diagrams of the groups and
// the beam elements' nonlinear parameters at their nodes and midpoints.
#include "ZKMaterial/ZKBeamResultData.h"

#include <cstdio>

#include "ClassLib/CArchive.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKTLSPointer.h"

// Presents the results of the beam section checks as rows of numbered items. A reader first calls
// access_data() with the keys of a row, and item_ptr() then gives the addresses of that row's
// values. The diagram attribute copies its row into itself, while the two element attributes keep
// pointers into the element's data. Each object therefore holds one row at a time, and the next
// access replaces it. The function at the end enters the three attributes into a model's output
// register.
ZK_IMPLEMENT_OBJECT(ZKData_BEAM_CHECK_M_N_DATA, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_BEAM_ELEM_NL_PARAMS, ZKElemNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS, ZKElemDataAttr, 1)

namespace {

// Without a current model the unit name is empty, so composed units shrink to their fixed parts.
CString unit(int type) {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model ? model->units[type].name : CString();
}

CString numbered(const char* base, int k) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%d", base, k);
  return CString(text);
}

// The element of keys (group, element), or null with the status: 1 for an undefined
// group or element, 0 for keys outside the model.
ZKElement* located_element(ZKFEModel* model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // Depth counts the keys that were resolved: 1 after the group, 2 after the element. The status
  // stays ZK_NO_LOCATION even when an element is returned, so the caller must set ZK_DATA_FOUND
  // itself once it has its data.
  status = ZK_NO_LOCATION;
  depth = 0;
  if (!model) return nullptr;
  // Keys start at 1, so a missing key read as 0 fails the range test below like any other bad key.
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  depth = 1;
  if (static_cast<int>(group.group_id) < 1) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  ZKElement& element = group.elements(e);
  depth = 2;
  if (static_cast<int>(element.element_id) < 1) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  return &element;
}

// The hint is the position where the object was last found, handed to the search as a starting
// help. It is renewed only on success, so an element lacking the object does not spoil it for the
// next one.
ZKObject* element_object(ZKElement* element, const char* name, int32_t& hint) {
  int at = -1;
  ZKObject* object = get_object_ptr(element->internal_data_list(), name, at, hint, 0);
  if (object) hint = at;
  return object;
}

}  // namespace

// ---- cached diagrams ----

ZKData_BEAM_CHECK_M_N_DATA::ZKData_BEAM_CHECK_M_N_DATA()
    : ZKOutputDataAttr("BEAM_CHECK_M_N_DATA", 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA, 0) {}

ZKData_BEAM_CHECK_M_N_DATA::ZKData_BEAM_CHECK_M_N_DATA(const ZKData_BEAM_CHECK_M_N_DATA& src)
    : ZKOutputDataAttr(src), group_id(src.group_id) {
  // The 22 values are items 2 to 23: the angle, five diagram points of four values each, and
  // A_s_aver.
  for (int i = 0; i < 22; ++i) values[i] = src.values[i];
}

ZKData_BEAM_CHECK_M_N_DATA& ZKData_BEAM_CHECK_M_N_DATA::operator=(const ZKData_BEAM_CHECK_M_N_DATA& src) {
  ZKOutputDataAttr::operator=(src);
  group_id = src.group_id;
  for (int i = 0; i < 22; ++i) values[i] = src.values[i];
  return *this;
}

CString ZKData_BEAM_CHECK_M_N_DATA::description() const { return "Generated beam resistance M-N data"; }

CString ZKData_BEAM_CHECK_M_N_DATA::item_label(int item) const {
  if (item == 1) return "Gr.id";
  if (item == 2) return "Alpha";
  if (item == 23) return "A_s_aver";
  if (item < 3 || item > 22) return "Unknown";
  static const char* const names[4] = {"N_rd_", "M_rd_", "A_c_", "A_sc_"};
  // Items 3 to 22 go point by point: for item 9, 6 % 4 = 2 picks A_c_ and 6 / 4 + 1 = 2 the point,
  // giving A_c_2.
  return numbered(names[(item - 3) % 4], (item - 3) / 4 + 1);
}

// The group number is the one integer here. As item_ptr() returns an untyped address, this code
// has to agree with the member behind it.
int ZKData_BEAM_CHECK_M_N_DATA::item_type(int item) const { return item == 1 ? 3 : 5; }

CString ZKData_BEAM_CHECK_M_N_DATA::item_units(int item) const {
  if (item == 1 || item == 2) return "None";
  if (item == 23) return unit(ZK_UNITS_LENGTH) + "^2";
  if (item < 3 || item > 22) return "Unknown";
  switch ((item - 3) % 4) {
    case 0: return unit(ZK_UNITS_FORCE);
    case 1: return unit(ZK_UNITS_FORCE) + unit(ZK_UNITS_LENGTH);
    default: return unit(ZK_UNITS_LENGTH) + "^2";
  }
}

void* ZKData_BEAM_CHECK_M_N_DATA::item_ptr(int item) const {
  auto* self = const_cast<ZKData_BEAM_CHECK_M_N_DATA*>(this);
  if (item == 1) return &self->group_id;
  if (item >= 2 && item <= 23) return &self->values[item - 2];
  return nullptr;
}

// The single key is a running row number over the stored diagrams of all groups, in group order.
// Groups without a store add no rows. Depth becomes 1 for any key from 1 up, even when the number
// lies past the last diagram and null is returned.
ZKObject* ZKData_BEAM_CHECK_M_N_DATA::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  status = ZK_NO_LOCATION;
  depth = 0;
  ZKFEModel* model = FE_Model_Ptr.get();
  const int r = ids.GetSize() >= 1 ? ids(1) : 0;
  if (!model || r < 1) return nullptr;
  depth = 1;
  int before = 0;
  for (int i = 1; i <= model->element_groups.GetSize(); ++i) {
    ZKElementGroup& group = model->element_groups(i);
    int at = -1;
    ZKBeamMNDiagramStore* store = nullptr;
    get_object_ptr(group.data_list, "BEAM_CHECK_M_N_DATA", at, store, 0, 0);
    if (!store) continue;
    const int n = store->size();
    // With stores of 3 and 4 diagrams, row 5 skips the first store (before = 3) and lands on index
    // 5 - 3 - 1 = 1, the second diagram of the second store.
    if (before + n < r) {
      before += n;
      continue;
    }
    const int j = r - before - 1;
    const ZKBeamBaseMaterial::Diagram& d = store->diagrams[j];
    group_id = group.group_id.get_ref_id();
    // Clears the previous row first, since a diagram with fewer than five points fills only part
    // of the values. Points after the fifth are not shown.
    for (double& v : values) v = 0.0;
    values[0] = store->angles[j];
    for (int k = 1; k <= 5 && k <= static_cast<int>(d.N.size()); ++k) {
      // Point k fills indices 4k - 3 to 4k: point 1 takes 1 to 4, which are items 3 to 6, and
      // point 5 ends at 20, just before A_s_aver at 21.
      values[4 * k - 3] = d.N[k - 1];
      values[4 * k - 2] = d.M[k - 1];
      values[4 * k - 1] = d.A_c[k - 1];
      values[4 * k] = d.A_sc[k - 1];
    }
    values[21] = d.A_s_aver;
    status = ZK_DATA_FOUND;
    return this;
  }
  return nullptr;
}

// ---- nodal nonlinear parameters ----

ZKData_BEAM_ELEM_NL_PARAMS::ZKData_BEAM_ELEM_NL_PARAMS() : ZKElemNodalDataAttr("BEAM_NL_PARAMS", 4, 1, 0, 2) {}

// The hint is copied but not the pointer to the current row: a copy needs its own access_data()
// before it has values to show.
ZKData_BEAM_ELEM_NL_PARAMS::ZKData_BEAM_ELEM_NL_PARAMS(const ZKData_BEAM_ELEM_NL_PARAMS& src)
    : ZKElemNodalDataAttr(src), hint(src.hint) {}

ZKData_BEAM_ELEM_NL_PARAMS& ZKData_BEAM_ELEM_NL_PARAMS::operator=(const ZKData_BEAM_ELEM_NL_PARAMS& src) {
  ZKElemNodalDataAttr::operator=(src);
  hint = src.hint;
  // Any row this object had found is dropped, so item_ptr() returns null until the next access.
  current = nullptr;
  return *this;
}

// Of this class's own state only the search hint is archived; the row is looked up again after
// loading.
void ZKData_BEAM_ELEM_NL_PARAMS::Serialize(CArchive& ar) {
  ZKElemNodalDataAttr::Serialize(ar);
  if (ar.IsStoring()) ar << hint;
  else ar >> hint;
}

CString ZKData_BEAM_ELEM_NL_PARAMS::description() const { return "Beam nodal nonlinear parameters"; }

CString ZKData_BEAM_ELEM_NL_PARAMS::item_label(int item) const {
  static const char* const labels[12] = {"COEFF_NX", "COEFF_MY", "COEFF_MZ", "COEFF_PSI", "NITER",      "DECOR",
                                         "MDCOR",    "UDCOR",    "TNTST",    "NTST",      "AC_A_RATIO", "CF_DAMAGE"};
  return item >= 1 && item <= 12 ? CString(labels[item - 1]) : CString("Unknown");
}

int ZKData_BEAM_ELEM_NL_PARAMS::item_type(int item) const {
  return (item >= 5 && item <= 10) ? 3 : 5;
}

// Gives null before a successful access_data(). The addresses point into the element's parameters,
// except for values made up here: CF_DAMAGE and the zero shown for hidden status words. Those sit
// in members of this object, and a later call or access rewrites them.
void* ZKData_BEAM_ELEM_NL_PARAMS::item_ptr(int item) const {
  ZKBeam_3DElemNLParams* p = current;
  if (!p || item < 1 || item > 12) return nullptr;
  // D is the smallest ratio of reduced to elastic force increment the element met: 1
  // while its forces were never cut back, so CF_DAMAGE = 1 - D grows with the damage.
  // Status words of an element cut back by no more than 5 % read 0.
  const double D = p->min_ratio;
  // A smallest ratio of 0.8 reads as a damage of 0.2.
  cf_damage = 1.0 - D;
  zero = 0;
  const bool hidden = D > 0.95;
  // Only two ends are stored, so each node other than 1 reads the values of the second end.
  const bool first = node == 1;
  switch (item) {
    case 1: return &p->coeff_nx;
    case 2: return &p->coeff_my;
    case 3: return &p->coeff_mz;
    case 4: return &p->coeff_psi;
    case 5: return &p->niter;
    case 6: return hidden ? static_cast<void*>(&zero) : &p->decor;
    case 7: return hidden ? static_cast<void*>(&zero) : &p->mdcor;
    case 8: return hidden ? static_cast<void*>(&zero) : &p->udcor;
    case 9: return first ? &p->tntst_node_1 : &p->tntst_node_2;
    case 10: return first ? &p->ntst_node_1 : &p->ntst_node_2;
    case 11: return first ? &p->ac_a_ratio_node_1 : &p->ac_a_ratio_node_2;
    default: return &cf_damage;
  }
}

// Needs three keys: group, element and node. The current row is cleared first, so a failed access
// cannot leave the previous element's values readable. Depth 3 together with ZK_NO_LOCATION means
// that the node exists but the element has no parameters.
ZKObject* ZKData_BEAM_ELEM_NL_PARAMS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  current = nullptr;
  ZKElement* element = located_element(FE_Model_Ptr.get(), ids, status, depth);
  if (!element) return nullptr;
  const int k = ids.GetSize() >= 3 ? ids(3) : 0;
  status = ZK_NO_LOCATION;
  if (k < 1 || k > element->incidences.GetSize()) return nullptr;
  depth = 3;
  current = zk_as_beam_3d_elem_nl_params(element_object(element, "BEAM_NL_PARAMS", hint));
  if (!current) return nullptr;
  node = k;
  status = ZK_DATA_FOUND;
  // The element's own parameter object is returned, not this attribute as with the diagrams.
  return current;
}

// The keys are formed from the class, the number of items and the caller's value; no data of the
// current row goes in.
void ZKData_BEAM_ELEM_NL_PARAMS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

// ---- midpoint parameters ----

ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS()
    : ZKElemDataAttr("BEAM_NL_MIDPOINT_PARAMS", 0, 0, 0, 1) {}

ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS(const ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& src)
    : ZKElemDataAttr(src) {
  // One hint for each of the three objects, in the order forces, ultimate forces, parameters,
  // since each has its own place in the element's list.
  for (int i = 0; i < 3; ++i) hints[i] = src.hints[i];
}

ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::operator=(
    const ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS& src) {
  ZKElemDataAttr::operator=(src);
  for (int i = 0; i < 3; ++i) hints[i] = src.hints[i];
  forces = ultimate = nullptr;
  params = nullptr;
  return *this;
}

void ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::Serialize(CArchive& ar) {
  ZKElemDataAttr::Serialize(ar);
  if (ar.IsStoring()) {
    ar << hints[0] << hints[1] << hints[2];
    return;
  }
  ar >> hints[0] >> hints[1] >> hints[2];
  // Pointers found before loading belong to the earlier state, so they are dropped along with the
  // old hints.
  forces = ultimate = nullptr;
  params = nullptr;
}

CString ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::description() const { return "Beam midpoint parameters"; }

CString ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::item_label(int item) const {
  static const char* const labels[15] = {"F_x",        "F_y",        "F_z",        "M_x",        "M_y",
                                         "M_z",        "Ultim. F_x", "Ultim. F_y", "Ultim. F_z", "Ultim. M_x",
                                         "Ultim. M_y", "Ultim. M_z", "TNTST",      "NTST",       "AC_A_RATIO"};
  return item >= 1 && item <= 15 ? CString(labels[item - 1]) : CString("Unknown");
}

int ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::item_type(int item) const { return (item == 13 || item == 14) ? 3 : 5; }

CString ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::item_units(int item) const {
  if (item < 1 || item > 12) return "None";
  // Acting and ultimate forces repeat the same six components: item 10 gives 9 % 6 = 3, the first
  // moment, and so force times length.
  const int k = (item - 1) % 6;
  return k < 3 ? unit(ZK_UNITS_FORCE) : unit(ZK_UNITS_FORCE) + unit(ZK_UNITS_LENGTH);
}

void* ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::item_ptr(int item) const {
  // The midpoint vector may still have no rows, as the section check sizes it to 6 only when it
  // runs. The row count is tested first so that such an element yields null and no element is read
  // past the end.
  if (item >= 1 && item <= 6) return forces && forces->mid_section.rows() >= item ? &forces->mid_section(item) : nullptr;
  if (item >= 7 && item <= 12)
    return ultimate && ultimate->mid_section.rows() >= item - 6 ? &ultimate->mid_section(item - 6) : nullptr;
  if (!params) return nullptr;
  if (item == 13) return &params->tntst_mid;
  if (item == 14) return &params->ntst_mid;
  if (item == 15) return &params->ac_a_ratio_mid;
  return nullptr;
}

// Takes the keys group and element. A row exists only when the element has its acting forces, its
// ultimate forces and its parameters; if one is missing, the status is ZK_NO_LOCATION with depth
// 2. The forces object stands for the whole row as the return value.
ZKObject* ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                          unsigned int& depth) {
  forces = ultimate = nullptr;
  params = nullptr;
  ZKElement* element = located_element(FE_Model_Ptr.get(), ids, status, depth);
  if (!element) return nullptr;
  forces = zk_as_beam_3d_element_data(element_object(element, "BEAM_FORCES", hints[0]));
  ultimate = zk_as_beam_3d_element_data(element_object(element, "ULTIMATE_BEAM_FORCES", hints[1]));
  params = zk_as_beam_3d_elem_nl_params(element_object(element, "BEAM_NL_PARAMS", hints[2]));
  status = ZK_NO_LOCATION;
  if (!forces || !ultimate || !params) return nullptr;
  status = ZK_DATA_FOUND;
  return forces;
}

void ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

// May be called repeatedly for one model: an attribute is created only when the search does not
// find its name at its location. The names must therefore match those given in the constructors,
// or each call would add another copy. No pointer to a new attribute is kept here; it is left with
// the register.
void zk_register_beam_result_data(ZKFEModel* model) {
  if (!model) return;
  ZKOutputRegister& output = model->output_register;
  int id = -1;
  if (output.find_data_attr("BEAM_NL_PARAMS", ZK_LOCATION_ELEMENT_NODES, -1, 0) < 1)
    output.register_data(new ZKData_BEAM_ELEM_NL_PARAMS, id, nullptr, nullptr, 1);
  // Reset so that the id of one registration is not carried into the next.
  id = -1;
  if (output.find_data_attr("BEAM_CHECK_M_N_DATA", ZK_LOCATION_OUTPUT_DATA, -1, 0) < 1)
    output.register_data(new ZKData_BEAM_CHECK_M_N_DATA, id, nullptr, nullptr, 1);
  id = -1;
  if (output.find_data_attr("BEAM_NL_MIDPOINT_PARAMS", ZK_LOCATION_ELEMENTS, -1, 0) < 1)
    output.register_data(new ZKData_BEAM_ELEM_NL_MIDPOINT_PARAMS, id, nullptr, nullptr, 1);
}
