// The macro smart ids: values registered in the cells of the generator's macro-node and
// macro-element maps, found through the generator of the thread's current model.
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"

#include <cstdlib>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKMacroNodeSmartId, (ZKSmartIdBase<int, int>), 2)
ZK_IMPLEMENT_OBJECT(ZKMacroElementSmartId, (ZKSmartIdBase<int, int>), 2)

namespace {

int* new_value() {
  int* v = new (std::nothrow) int(0);
  if (v == nullptr) throw_zk(ZKAllocExc, 401);
  return v;
}

// The generator of the thread's current model, or null (no model, none created yet, or
// the model is going).
ZKFEModelGenerate* current_generator() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  return dynamic_cast<ZKFEModelGenerate*>(static_cast<ZKObject*>(model->generator));
}

SIdM<int, int>* node_map() {
  ZKFEModelGenerate* g = current_generator();
  return g != nullptr ? &g->macro_nodes_smart_ids_map : nullptr;
}
SIdM<int, int>* element_map() {
  ZKFEModelGenerate* g = current_generator();
  return g != nullptr ? &g->macro_elements_smart_ids_map : nullptr;
}

void deregister(SIdM<int, int>* map, int* value) {
  const int k = std::abs(*value);
  if (map != nullptr && k >= 1 && k <= map->GetSize()) map->remove_id_ptr_from_cell(k, value, 1);
  *value = 0;
}

void attach(SIdM<int, int>* map, int* value, int k) {
  if (k == std::abs(*value)) return;
  deregister(map, value);
  if (k == 0) return;
  if (map == nullptr) throw_zk(ZKException, 303, "0");
  map->allocate_id_ptr_from_cell(k, value, 1);
  *value = k;
}

int ref_id_of(SIdM<int, int>* map, int k) {
  return map != nullptr && k >= 1 && k <= map->GetSize() ? map->get_ref_id(k, 1) : 0;
}

int referenced(SIdM<int, int>* map, int value) {
  const int k = std::abs(value);
  return map != nullptr && k >= 1 && k <= map->GetSize() && (*map)(k).number_of_id_ptrs() > 1 ? 1 : 0;
}

// Storing writes the reference id when the map keeps references by reference id, else
// the raw value; loading binds again.
void serialize_value(CArchive& ar, SIdM<int, int>* map, int* value) {
  const bool by_ref = map != nullptr && map->serialize_ref_id() != 0;
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(by_ref ? ref_id_of(map, *value > 0 ? *value : 0) : *value);
    return;
  }
  int32_t stored = 0;
  ar >> stored;
  deregister(map, value);
  if (map == nullptr || stored == 0) return;
  const int k = by_ref ? map->get_id(stored, -1, 1) : std::abs(stored);
  if (k < 1 || k > map->GetSize()) return;
  map->allocate_id_ptr_from_cell(k, value, 1);
  *value = by_ref ? k : stored;
}

}  // namespace

#define ZK_MACRO_SMART_ID_BODY(Class, map_fn, heap_expr)                                        \
  Class::Class() : value(new_value()) {}                                                        \
  Class::Class(const Class& src) : ZKSmartIdBase<int, int>(src), value(new_value()) {           \
    if (*src.value != 0) {                                                                      \
      SIdM<int, int>* map = map_fn();                                                           \
      if (map != nullptr && std::abs(*src.value) <= map->GetSize()) {                           \
        map->allocate_id_ptr_from_cell(std::abs(*src.value), value, 1);                         \
        *value = *src.value;                                                                    \
      }                                                                                         \
    }                                                                                           \
  }                                                                                             \
  Class::~Class() {                                                                             \
    try {                                                                                       \
      deregister(map_fn(), value);                                                              \
    } catch (...) {                                                                             \
    }                                                                                           \
    delete value;                                                                               \
  }                                                                                             \
  Class& Class::operator=(const Class& src) {                                                   \
    if (this == &src) return *this;                                                             \
    ZKSmartIdBase<int, int>::operator=(src);                                                    \
    SIdM<int, int>* map = map_fn();                                                             \
    deregister(map, value);                                                                     \
    if (*src.value != 0 && map != nullptr && std::abs(*src.value) <= map->GetSize()) {          \
      map->allocate_id_ptr_from_cell(std::abs(*src.value), value, 1);                           \
      *value = *src.value;                                                                      \
    }                                                                                           \
    return *this;                                                                               \
  }                                                                                             \
  void Class::Serialize(CArchive& ar) {                                                         \
    ZKObject::Serialize(ar);                                                                    \
    serialize_value(ar, map_fn(), value);                                                       \
  }                                                                                             \
  void Class::data_available() { *value = std::abs(*value); }                                   \
  void Class::data_not_available() { *value = -std::abs(*value); }                              \
  int Class::get_ref_id() const { return *value > 0 ? ref_id_of(map_fn(), *value) : 0; }        \
  int Class::get_ref_id(int id) const { return ref_id_of(map_fn(), id); }                       \
  void Class::attach_id(int id) { attach(map_fn(), value, id); }                                \
  int Class::is_referenced() { return referenced(map_fn(), *value); }                           \
  SIdM<int, int>* Class::smart_ids_map_ptr() const { return map_fn(); }                         \
  ZKObject* Class::data_heap_ptr() const {                                                      \
    ZKFEModelGenerate* g = current_generator();                                                 \
    return g != nullptr ? heap_expr : nullptr;                                                  \
  }

ZK_MACRO_SMART_ID_BODY(ZKMacroNodeSmartId, node_map, g->get_macro_nodes_ptr())
ZK_MACRO_SMART_ID_BODY(ZKMacroElementSmartId, element_map, g->get_macro_elements_ptr())
