// Where the model calls its generator: the data-attribute locations of the macro
// objects, the check after input and the hook before every load step; and the model's
// hook table through which it reaches them.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "MFC/ZKArrayBasicAccess.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKFEModelGenerate/ZKMacroNode.h"
#include "ZKFEModelGenerateHooks.h"
#include "ZKMacroElement/ZKMacroElement.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Connects the model with its generator in both directions. The hook functions receive a plain
// ZKObject, cast it to a generator and forward the call; when the cast fails they do nothing or
// report zero or null. Two functions at the end fill and empty the tables that hold them. The
// other way, a generator registers its smart id maps with ZKDataAttr and is remembered there as
// the current one. check verifies the ids after input, and run_model_load_step builds elements,
// selections and print times before a step.
void register_macro_location(const char* name, const char* smart_id_class, SIdM<int, int>* map) {
  AB_UM<CRuntimeClass*, CRuntimeClass*> classes;
  AB_UM<void*, void*> maps;
  // Class and map belong together by index, so both go to the same position, here 0.
  classes.SetAtGrow(0, ZKObject::get_CRuntimeClass_ptr(smart_id_class, "ZKFEModelGenerate"));
  maps.SetAtGrow(0, map);
  ZKDataAttrLocation::register_location(ZKDataAttr::data_attr_locations, name, classes, maps, 0);
}

CString id_text(int id) {
  CString text;
  text.Format("%i", id);
  return text;
}

// The cast gives null both for a null pointer and for an object of another class, so one test in
// each hook covers both.
ZKFEModelGenerate* as_generator(ZKObject* g) { return dynamic_cast<ZKFEModelGenerate*>(g); }

}  // namespace

void zk_release_macro_locations(ZKFEModelGenerate* generator) {
  // If another generator has registered since, the locations hold that one's maps and must stay as
  // they are.
  if (ZKDataAttr::current_fe_model_generate_ptr != generator) return;
  ZKDataAttr::current_fe_model_generate_ptr = nullptr;
  // The locations must not keep the maps of a generator that goes.
  for (const char* name : {"MACRO_NODES", "MACRO_ELEMENTS"}) {
    const int at = ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, name, 0);
    if (at < 1) continue;
    ZKDataAttrLocation* location = ZKDataAttr::data_attr_locations(at);
    if (location == nullptr) continue;
    for (int i = 1; i <= location->component_maps.GetSize(); ++i) location->component_maps(i) = nullptr;
  }
}

// Returns 1 when it registered the maps and 0 when they were already in place. The locations keep
// plain pointers to this object's members, which is why the destructor has to release them.
int ZKFEModelGenerate::set_data_attr_locations() {
  // The model core empties the location list when it registers another model's, so a
  // generator that registered before registers again when its locations have gone.
  if (ZKDataAttr::current_fe_model_generate_ptr == this &&
      ZKDataAttrLocation::find_location(ZKDataAttr::data_attr_locations, "MACRO_NODES", 0) >= 1)
    return 0;
  register_macro_location("MACRO_NODES", "ZKMacroNodeSmartId", &macro_nodes_smart_ids_map);
  register_macro_location("MACRO_ELEMENTS", "ZKMacroElementSmartId", &macro_elements_smart_ids_map);
  ZKDataAttr::current_fe_model_generate_ptr = this;
  return 1;
}

void ZKFEModelGenerate::check() {
  if (macro_nodes_smart_ids_map.GetSize() != macro_nodes.GetSize())
    throw_zk(ZKFEModelGenerateExc, 303, "global macro_nodes");
  if (macro_elements_smart_ids_map.GetSize() != macro_elements.GetSize())
    throw_zk(ZKFEModelGenerateExc, 303, "macro_elements");
  // The reference id of an own id's cell (0 for an unbound one).
  auto ref_text = [](SIdM<int, int>& map, int own) {
    // Own ids may be negative, and only their absolute value is the position in the map.
    const int k = std::abs(own);
    return id_text(k >= 1 && k <= map.GetSize() ? map.get_ref_id(k, 1) : 0);
  };
  CString wrong;
  for (int i = 1; i <= macro_nodes.GetSize(); ++i) {
    const int own = macro_nodes(i).id;
    // An object must sit at the position its id names: at position 3, ids 3 and -3 pass, while 5
    // is added to the list. The list holds reference ids, and the throw comes after the loop so
    // that it can name all wrong nodes at once.
    if (std::abs(own) != i) wrong += " " + ref_text(macro_nodes_smart_ids_map, own);
  }
  if (!wrong.IsEmpty()) throw_zk(ZKFEModelGenerateExc, 304, "macro_node_id(s)", wrong, " ");
  for (int i = 1; i <= macro_elements.GetSize(); ++i) {
    // An empty slot counts as own id 0, which ref_text turns into the text "0" in the list.
    ZKMacroElement* me = macro_elements(i);
    const int own = me != nullptr ? static_cast<int>(me->id) : 0;
    if (me != nullptr && std::abs(own) == i)
      me->check();
    else
      wrong += " " + ref_text(macro_elements_smart_ids_map, own);
  }
  if (!wrong.IsEmpty()) throw_zk(ZKFEModelGenerateExc, 304, "macro_element_id(s)", wrong, " ");
}

// The variable arguments are read only when n is at least 2, and must then be a pointer to the
// load cases followed by a pointer to the coefficients, as hook_execute_model_load_step passes
// them. Otherwise both stay null and no load case can be appended.
int ZKFEModelGenerate::execute_model_load_step(ZKStep* step, int n, ...) {
  ZKStepLoadCases* cases = nullptr;
  ZKStepCoefficients* coeffs = nullptr;
  if (n >= 2) {
    va_list args;
    va_start(args, n);
    cases = va_arg(args, ZKStepLoadCases*);
    coeffs = va_arg(args, ZKStepCoefficients*);
    va_end(args);
  }
  return run_model_load_step(step, cases, coeffs);
}

namespace {

// Every printed track of the model, once: a known print time is not computed again.
void update_printed_tracks(ZKFEModel* model) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  if (heap == nullptr) return;
  for (int i = 1; i <= heap->GetSize(); ++i) {
    const CString note = (*heap)(i).data_note();
    // 21 is the length of the prefix, so a shorter note is skipped and a longer one is compared by
    // its beginning only.
    if (note.GetLength() < 21 || std::strncmp(note.GetString(), "DIGITAL_CONCRETE_FOR_", 21) != 0) continue;
    if (auto* track = dynamic_cast<ZKDigitalConcrete*>(get_object_ptr(*heap, i)))
      track->update_elem_construct_time(0, 0, 0, model);
  }
}

}  // namespace

int ZKFEModelGenerate::run_model_load_step(ZKStep*, ZKStepLoadCases* cases,
                                           ZKStepCoefficients* coeffs) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // Kept in a local string so that the pointer from GetString stays valid for both debug checks.
  const CString label = model->label();
  model->check_throw_debug_exception(1, ZKFEModelGenerate::GetThisClass(), label.GetString());
  static int32_t local_coords_id = -1;
  for (int i = 1; i <= macro_elements.GetSize(); ++i)
    if (ZKMacroElement* me = macro_elements(i)) {
      // Elements are generated before the selections, the print times and the incidence
      // linearization, so that those later steps find them in the model.
      me->generate_elements(model);
      zk_macro_ensure_output_attr(*model, "LOCAL_COORDS_SYSTEM", "ELEMENTS", "ZKData_LOCAL_COORDS_SYSTEM",
                                  local_coords_id);
    }
  for (int i = 1; i <= selections.GetSize(); ++i)
    if (selections(i).list_index < 1) selections(i).generate_list(model, this);
  model->check_throw_debug_exception(2, ZKFEModelGenerate::GetThisClass(), label.GetString());
  update_printed_tracks(model);
  linearize_element_incidences(linearization_policy);
  if (static_cast<int>(linearization_load_case) != 0 && cases != nullptr && coeffs != nullptr) {
    // Using the current size as a zero-based index appends. Both arrays grow by one entry, so that
    // load case and coefficient stay paired: with two of each, the new pair lands at index 2.
    cases->SetAtGrowC(cases->GetSize(), linearization_load_case);
    coeffs->SetAtGrow(coeffs->GetSize(), 1.0);
  }
  return 0;
}

// ---- the model's hook table ----

namespace {

void hook_set_ids_mapping(ZKObject* g) {
  if (ZKFEModelGenerate* gen = as_generator(g)) gen->set_ids_mapping();
}
void hook_check(ZKObject* g, ZKFEModel*) {
  if (ZKFEModelGenerate* gen = as_generator(g)) gen->check();
}
int hook_set_data_attr_locations(ZKObject* g) {
  ZKFEModelGenerate* gen = as_generator(g);
  return gen != nullptr ? gen->set_data_attr_locations() : 0;
}
int hook_process_zelto_format(ZKObject* g) {
  ZKFEModelGenerate* gen = as_generator(g);
  return gen != nullptr ? gen->process_zelto_format() : 0;
}
// Zero asks for the map of the macro nodes; any other value gives the map of the macro elements.
SIdM<int, int>* hook_macro_smart_ids_map(ZKObject* g, int which) {
  ZKFEModelGenerate* gen = as_generator(g);
  if (gen == nullptr) return nullptr;
  return which == 0 ? gen->get_macro_nodes_smart_ids_map_ptr() : gen->get_macro_elements_smart_ids_map_ptr();
}
int hook_execute_model_load_step(ZKObject* g, ZKStep* step, AO<SId<int, int, ZKLoadCase>>& cases,
                                 AB_UM<double, double>& coeffs) {
  ZKFEModelGenerate* gen = as_generator(g);
  return gen != nullptr ? gen->execute_model_load_step(step, 2, &cases, &coeffs) : 0;
}

void hook_fix_distorted_element_shape(ZKObject* g, ZKObject* nodes) {
  if (ZKFEModelGenerate* gen = as_generator(g)) gen->fix_distorted_element_shape(nodes);
}

// Here p is the position of the macro node, not its input id. The result is 1 when the node was
// found, and coords is left untouched otherwise. Components the node lacks become 0.0, so a node
// with two coordinates gets z = 0.
int hook_macro_node_coords(ZKObject* g, int p, double coords[3]) {
  ZKFEModelGenerate* gen = as_generator(g);
  ZKMacroNode* mnode = nullptr;
  if (gen != nullptr) gen->execute_generator_service(11, 2, p, &mnode);
  if (mnode == nullptr) return 0;
  for (int k = 0; k < 3; ++k) coords[k] = k < mnode->coords.rows() ? mnode->coords(k + 1) : 0.0;
  return 1;
}

// The expression evaluator's MNODE_COORD: the macro node by its input id.
double hook_mnode_coord(ZKObject* g, int mnode_id, int component, int& found) {
  // Cleared first so that every early return reports a missing node; the caller can then tell it
  // from a coordinate that really is 0.0.
  found = 0;
  ZKFEModelGenerate* gen = as_generator(g);
  if (gen == nullptr) return 0.0;
  SIdM<int, int>& map = *gen->get_macro_nodes_smart_ids_map_ptr();
  // The map turns the input id into a position; an empty map is not searched and gives 0, which
  // the range test below rejects.
  const int p = map.GetSize() >= 1 ? map.get_id(mnode_id, -1, 1) : 0;
  if (p < 1 || p > gen->macro_nodes.GetSize()) return 0.0;
  ZKMacroNode* mnode = nullptr;
  gen->execute_generator_service(11, 2, p, &mnode);
  if (mnode == nullptr) return 0.0;
  found = 1;
  // A component out of range yields 0.0 with found still 1, since the node itself exists.
  return component >= 1 && component <= mnode->coords.rows() ? mnode->coords(component) : 0.0;
}

// Appends to both arrays without clearing them. Entry k of groups and entry k of elements describe
// the same element, so the two must be grown together.
void hook_discrete_reinforcement_elements(ZKObject* g, AB_UM<int, int>& groups, AB_UM<int, int>& elements) {
  ZKFEModelGenerate* gen = as_generator(g);
  if (gen == nullptr) return;
  for (int i = 1; i <= gen->macro_elements.GetSize(); ++i) {
    ZKMacroElement* me = gen->macro_elements(i);
    // The bar and plane reinforcement live in the structural generator's library: known here by name.
    if (me == nullptr || me->comprises_class("ZKDiscreteReinforcementME") == 0) continue;
    for (int k = 1; k <= me->generated_elements.GetSize(); ++k) {
      const SId<int, int, ZKElement>& sid = me->generated_elements(k);
      // The index is one-based here, so size + 1 is the next free slot: with three entries, the
      // fourth is written. The sign of the group id is dropped.
      groups.GetAtGrowF(groups.GetSize() + 1) = std::abs(static_cast<int>(sid.group_id));
      elements.GetAtGrowF(elements.GetSize() + 1) = static_cast<int>(sid);
    }
  }
}

}  // namespace

void zk_fill_fe_model_generator_hooks() {
  // A reference, so that the assignments reach the shared table and not a copy of it.
  ZKFEModelGeneratorHooks& h = zk_fe_model_generator_hooks();
  h.set_ids_mapping = &hook_set_ids_mapping;
  h.check = &hook_check;
  h.set_data_attr_locations = &hook_set_data_attr_locations;
  h.process_zelto_format = &hook_process_zelto_format;
  h.macro_smart_ids_map = &hook_macro_smart_ids_map;
  h.execute_model_load_step = &hook_execute_model_load_step;
  h.fix_distorted_element_shape = &hook_fix_distorted_element_shape;
  h.macro_node_coords = &hook_macro_node_coords;
  h.mnode_coord = &hook_mnode_coord;
  zk_reinforcement_generator_hooks().discrete_reinforcement_elements = &hook_discrete_reinforcement_elements;
}

// Replaces both tables as a whole with default-constructed ones, so entries set from elsewhere are
// dropped too.
void zk_clear_fe_model_generator_hooks() {
  zk_fe_model_generator_hooks() = ZKFEModelGeneratorHooks();
  zk_reinforcement_generator_hooks() = ZKReinforcementGeneratorHooks();
}
