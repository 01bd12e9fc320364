// The structural LOAD items of a load case: element loads read one after another until
// the first word outside the table, which stays in the input for the load-case reader.
// The first item of a kind in a command registers the result attributes in which the
// elements report that kind of load.
#include <memory>

#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_STRUCTURAL_LOAD_KEYWORDS[] = {
    "BODY",         "BOUNDARY",           "TEMPERATURE",        "HUMIDITY", "INITIAL",     "STRAIN",    "STRESS",
    "PRESTRESSING", "FIXED_PRESTRESSING", "FIXED_PRESTRAINING", "GAP",      "CARBONATION", "CHLORIDES", "ASR"};
enum {
  L_BODY = 0, L_BOUNDARY, L_TEMPERATURE, L_HUMIDITY, L_INITIAL, L_STRAIN, L_STRESS,
  L_PRESTRESSING, L_FIXED_PRESTRESSING, L_FIXED_PRESTRAINING, L_GAP, L_CARBONATION, L_CHLORIDES, L_ASR,
  L_COUNT
};

// The registration groups of one command: each registered at most once per call.
enum Group { G_NONE = -1, G_BODY = 0, G_TEMPERATURE, G_STRAIN, G_STRESS, G_HUMIDITY, G_GROUPS };

struct LoadItem {
  const char* class_name;
  bool case_before_read;  // the load case is set before its read
  Group group;
};

// By keyword index; "INITIAL" is a prefix and creates nothing.
const LoadItem kItems[L_COUNT] = {
    {"ZKElementBodyLoad", false, G_BODY},
    {"ZKElementBoundaryLoad", true, G_NONE},
    {"ZKElementTemperatureLoad", false, G_TEMPERATURE},
    {"ZKElementHumidityLoad", false, G_HUMIDITY},
    {nullptr, false, G_NONE},
    {"ZKElementInitialStrainLoad", false, G_STRAIN},
    {"ZKElementInitialStressLoad", false, G_STRESS},
    {"ZKExternalCablePrestress", false, G_NONE},
    {"ZKExternalCableFixedPrestress", false, G_STRESS},
    {"ZKExternalCableFixedPrestrain", false, G_STRAIN},
    {"ZKElementInitialGapLoad", true, G_NONE},
    {"ZKElementCarbonationLoad", true, G_NONE},
    {"ZKElementChloridesLoad", true, G_NONE},
    {"ZKElementASRLoad", true, G_NONE},
};

struct Attribute {
  const char* name;
  const char* location;
  const char* class_name;
};

constexpr const char* kElementNodeClass = "ZKData_CURRENT_ELEM_TEMPERATURE_INCR$";

// The attributes of each group, in registration order.
const Attribute kBodyAttributes[] = {{"ELEM_BODY_LOAD_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_BODY_LOAD_INCR"},
                                     {"ELEM_BODY_LOAD_INCR", "ELEMENT_NODES", kElementNodeClass}};
const Attribute kTemperatureAttributes[] = {
    {"ELEM_TEMPERATURE_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_TEMPERATURE_INCR"},
    {"ELEM_TEMPERATURE_INCR", "ELEMENT_NODES", kElementNodeClass}};
const Attribute kStrainAttributes[] = {{"ELEM_INIT_STRAIN_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_INIT_STRAIN"},
                                       {"ELEM_INIT_STRAIN_INCR", "ELEMENT_NODES", kElementNodeClass}};
const Attribute kStressAttributes[] = {{"ELEM_INIT_STRESS_INCR", "ELEMENT_IPS", "ZKData_CURRENT_ELEM_INIT_STRESS"},
                                       {"ELEM_INIT_STRESS_INCR", "ELEMENT_NODES", kElementNodeClass}};
const Attribute kHumidityAttributes[] = {{"ELEM_HUMIDITY_INCR", "ELEMENT_NODES", kElementNodeClass}};
const Attribute kElementLoadAttribute = {"ELEMENT_LOAD", "LOAD_CASES", "ZKData_ELEMENT_LOAD"};

struct AttributeGroup {
  const Attribute* attributes;
  int count;
};
const AttributeGroup kGroups[G_GROUPS] = {
    {kBodyAttributes, 2}, {kTemperatureAttributes, 2}, {kStrainAttributes, 2}, {kStressAttributes, 2},
    {kHumidityAttributes, 1}};

// The attribute of a result class of this library, made by its registered name; null
// while the class is not part of the build. An element-node attribute takes its name.
ZKDataAttr* make_attribute(const Attribute& a) {
  if (ZKObject::get_CRuntimeClass_ptr(a.class_name, 1) == nullptr) return nullptr;
  std::unique_ptr<ZKObject> made(ZKObject::create_object_of_kind(a.class_name, ZKDataAttr::GetThisClass(), 1));
  auto* attribute = dynamic_cast<ZKDataAttr*>(made.get());
  if (attribute == nullptr) throw_zk(ZKAllocExc, 401);
  if (auto* element_nodes = dynamic_cast<ZKElemNodalDataAttr*>(attribute)) element_nodes->label_text = a.name;
  made.release();
  return attribute;
}

// Registers the attribute unless one of its name is at its location. hint: where the
// register had it last.
void register_missing(ZKOutputRegister& reg, const Attribute& a, int& hint) {
  const int found = reg.find_data_attr(a.name, a.location, hint, 0);
  if (found >= 1) {
    hint = found;
    return;
  }
  ZKDataAttr* attribute = make_attribute(a);
  if (attribute == nullptr) return;
  int id = -1;
  reg.register_data(attribute, id, nullptr, nullptr, 1);
  if (id >= 1) hint = id;
}

}  // namespace

ZKObject* ZKStructures::read_model_load(SId<int, int, ZKFunction>& increment_function,
                                        SId<int, int, ZKFunction>& total_function,
                                        SId<int, int, ZKLoadCase>& load_case_id) {
  const int lc = static_cast<int>(load_case_id);
  if (lc < 1 || lc > load_cases.GetSize()) throw_zk(ZKException, 303, "load_case_id > 0");
  bool registered[G_GROUPS] = {};
  bool element_load_registered = false;
  int element_load_hint = -1;
  for (;;) {
    int k = zkinp.read_keyword(L_COUNT, ZK_STRUCTURAL_LOAD_KEYWORDS);
    if (k == L_INITIAL) k = zkinp.read_keyword(L_COUNT, ZK_STRUCTURAL_LOAD_KEYWORDS);
    if (k < 0 || k == L_INITIAL) return nullptr;
    const LoadItem& item = kItems[k];

    std::unique_ptr<ZKObject> made(ZKObject::create_object_of_kind(item.class_name, ZKElementLoad::GetThisClass(), 1));
    auto* load = dynamic_cast<ZKElementLoad*>(made.get());
    if (load == nullptr) throw_zk(ZKAllocExc, 401);
    if (item.case_before_read) load->load_case = load_case_id;

    // HUMIDITY looks its one attribute up on every item.
    if (item.group != G_NONE && (!registered[item.group] || item.group == G_HUMIDITY)) {
      const AttributeGroup& group = kGroups[item.group];
      for (int i = 0; i < group.count; ++i) {
        int hint = -1;
        register_missing(output_register, group.attributes[i], hint);
      }
      registered[item.group] = true;
    }

    if (load->read() == 0) continue;  // the rejected load goes with `made`

    ZKLoadCase& lcase = load_cases(lc);
    const int id = lcase.loads.GetSize() + 1;
    load->id = id;
    if (static_cast<int>(load->load_case) != lc) load->load_case = load_case_id;
    load->increment_function = increment_function;
    load->total_function = total_function;
    made.release();
    lcase.loads.GetAtGrowF(id) = load;

    if (!element_load_registered) {
      register_missing(output_register, kElementLoadAttribute, element_load_hint);
      element_load_registered = true;
    }
  }
}
