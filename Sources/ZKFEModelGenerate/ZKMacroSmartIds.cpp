// The macro smart ids: values registered in the cells of the generator's macro-node and
// macro-element maps, found through the generator of the thread's current model, with
// placeholders in the generator's arrays for ids referred to before they are defined.
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKFEModelGenerateHooks.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKMacroNodeSmartId, (ZKSmartIdBase<int, int>), 2)
ZK_IMPLEMENT_OBJECT(ZKMacroElementSmartId, (ZKSmartIdBase<int, int>), 2)

namespace {

constexpr const char* kRenameOwnId = "(*data_id_ptr) && smart_ids_map(*data_id_ptr).ref_id == ref_id";

int* new_value() {
  int* v = new (std::nothrow) int(0);
  if (v == nullptr) throw_zk(ZKAllocExc, 401);
  return v;
}

// The generator whose archive this thread reads or writes, if any.
thread_local ZKFEModelGenerate* archived_generator = nullptr;

// The generator being archived, else that of the thread's current model, or null (no
// model, none created yet).
ZKFEModelGenerate* current_generator() {
  if (archived_generator != nullptr) return archived_generator;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  return dynamic_cast<ZKFEModelGenerate*>(static_cast<ZKObject*>(model->generator));
}

// What differs between the two kinds: the map, the data heap and the extra data.
struct NodeKind {
  static SIdM<int, int>* map(ZKFEModelGenerate& g) { return &g.macro_nodes_smart_ids_map; }
  static int heap_size(ZKFEModelGenerate& g) { return g.macro_nodes.GetSize(); }
  static int* own_value(ZKFEModelGenerate& g, int k) { return g.macro_nodes(k).id.get_data_id_ptr(); }
  static ZKMacroNodeSmartId& own_id(ZKFEModelGenerate& g, int k) { return g.macro_nodes(k).id; }
  static void insert_default(ZKFEModelGenerate& g, int k) {
    ZKMacroNode fresh;
    g.macro_nodes.InsertAtC(k - 1, fresh);
  }
  static void extra_setup(ZKFEModelGenerate& g, int a) {
    if (a == 0) throw_zk(ZKException, 303, "0");
    if (a > 0) {
      SId<int, int, ZKNode> unbound;
      g.macro_nodes_model_nodes.InsertAtC(a - 1, unbound);
    } else if (g.macro_nodes_model_nodes.GetSize() >= -a) {
      g.macro_nodes_model_nodes.RemoveAtC(-a - 1, 1);
    }
    g.macro_nodes_smart_id_extra_data_setup_ptr(a);
  }
};

struct ElementKind {
  static SIdM<int, int>* map(ZKFEModelGenerate& g) { return &g.macro_elements_smart_ids_map; }
  static int heap_size(ZKFEModelGenerate& g) { return g.macro_elements.GetSize(); }
  static int* own_value(ZKFEModelGenerate& g, int k) {
    ZKMacroElement* me = g.macro_elements(k);
    return me != nullptr ? me->id.get_data_id_ptr() : nullptr;
  }
  static ZKMacroElementSmartId& own_id(ZKFEModelGenerate& g, int k) {
    // An empty slot first receives a default macro-element.
    if (static_cast<ZKMacroElement*>(g.macro_elements(k)) == nullptr) {
      ZKMacroElement* me = new (std::nothrow) ZKMacroElement;
      if (me == nullptr) throw_zk(ZKAllocExc, 401);
      g.macro_elements(k) = me;
    }
    return static_cast<ZKMacroElement*>(g.macro_elements(k))->id;
  }
  static void insert_default(ZKFEModelGenerate& g, int k) {
    Op_UM<ZKMacroElement*> empty;
    g.macro_elements.InsertAtC(k - 1, empty);
  }
  static void extra_setup(ZKFEModelGenerate& g, int a) { g.macro_elements_smart_id_extra_data_setup_ptr(a); }
};

template <class Kind>
SIdM<int, int>* map_of() {
  ZKFEModelGenerate* g = current_generator();
  return g != nullptr ? Kind::map(*g) : nullptr;
}

// The value is the data heap's own smart id of the object at |value|.
template <class Kind>
bool is_own(const int* value) {
  ZKFEModelGenerate* g = current_generator();
  const int k = std::abs(*value);
  return g != nullptr && k >= 1 && k <= Kind::heap_size(*g) && Kind::own_value(*g, k) == value;
}

// Leaves the cell; a cell left without smart ids goes and its extra data with it.
template <class Kind>
void deregister(int* value) {
  ZKFEModelGenerate* g = current_generator();
  const int k = std::abs(*value);
  *value = 0;
  if (g == nullptr || k < 1 || k > Kind::map(*g)->GetSize()) return;
  if (Kind::map(*g)->remove_id_ptr_from_cell(k, value, 1) > 0) Kind::extra_setup(*g, -k);
}

template <class Kind>
void register_in(int* value, int k) {
  SIdM<int, int>* map = map_of<Kind>();
  if (map == nullptr || k > map->GetSize()) throw_zk(ZKException, 303, "0");
  map->allocate_id_ptr_from_cell(k, value, 1);
}

template <class Kind>
void attach(int* value, int k) {
  if (k == *value) return;
  if (!is_own<Kind>(value)) {
    deregister<Kind>(value);
    if (k == 0) return;
    register_in<Kind>(value, std::abs(k));
    *value = k;
    return;
  }
  if (std::abs(k) == std::abs(*value)) return;
  if (k != 0) throw_zk(ZKException, 303, "0");
  deregister<Kind>(value);
}

template <class Kind, class Id>
void set_ref(Id& self, int* value, int ref_id, int hint) {
  if (ref_id == 0) {
    attach<Kind>(value, 0);
    return;
  }
  if (hint < 0) hint = ref_id;
  ZKFEModelGenerate* g = current_generator();
  // Binding is the first use of the generator when no generator command came before.
  if (g == nullptr) {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr) throw_zk(ZKException, 303, "0");
    g = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
    if (g == nullptr) throw_zk(ZKException, 303, "0");
  }
  SIdM<int, int>& map = *Kind::map(*g);
  if (is_own<Kind>(value)) {
    if (*value != 0 && map.get_ref_id(std::abs(*value), 1) == ref_id) return;
    throw_zk(ZKException, 303, kRenameOwnId);
  }
  deregister<Kind>(value);
  const int r = map.allocate_id_ptr(ref_id, value, hint, 1);
  *value = std::abs(r);
  if (r > 0) {
    // A new cell: its placeholder object, whose own id is marked as not yet defined.
    Kind::extra_setup(*g, r);
    Kind::insert_default(*g, r);
    auto& own = Kind::own_id(*g, r);
    own = self;
    own.data_not_available();
  }
}

// An own id that goes takes its cell with it, even while other smart ids are bound to
// it (they become unbound); any other id only leaves the cell.
template <class Kind>
void release(int* value) {
  if (*value == 0) return;
  if (!is_own<Kind>(value)) {
    deregister<Kind>(value);
    return;
  }
  ZKFEModelGenerate* g = current_generator();
  const int k = std::abs(*value);
  SIdM<int, int>& map = *Kind::map(*g);
  if (k > map.GetSize()) return;
  // When the own id was the cell's last, the cell is gone and k is the next cell now,
  // which keeps its ids.
  const int removed = map.remove_id_ptr_from_cell(k, value, 1);
  *value = 0;
  if (removed < 0 && k <= map.GetSize() && map(k).number_of_id_ptrs() > 0) zk_smart_id_detail::drop_cell(map, k);
  Kind::extra_setup(*g, -k);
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
template <class Kind, class Id>
void serialize_value(Id& self, CArchive& ar, int* value) {
  SIdM<int, int>* map = map_of<Kind>();
  const bool by_ref = map != nullptr && map->serialize_ref_id() != 0;
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(by_ref ? self.get_ref_id() : *value);
    return;
  }
  int32_t stored = 0;
  ar >> stored;
  if (by_ref) {
    const int k = stored != 0 ? map->get_id(stored, -1, 1) : 0;
    if (k < 1)
      attach<Kind>(value, 0);
    else
      set_ref<Kind>(self, value, stored, k);
    return;
  }
  if (*value != 0) deregister<Kind>(value);
  if (stored == 0 || map == nullptr) return;
  // Cells and smart ids come back in any order: the map grows to the cell, once the cells
  // still to come (a 32-bit reference id each at least) can be in the rest of the archive.
  const long long cell = std::llabs(static_cast<long long>(stored));
  const long long missing = cell - map->GetSize();
  if (cell > INT_MAX ||
      (missing > 0 && !zk_archive_holds(ar, static_cast<unsigned long long>(missing) * sizeof(int32_t))))
    throw_zk(ZKException, 303, "smart_id <= cells_in_archive");
  const int k = static_cast<int>(cell);
  if (map->GetSize() < k) map->SetSize(k, -1);
  map->allocate_id_ptr_from_cell(k, value, 1);
  *value = stored;
}

}  // namespace

#define ZK_MACRO_SMART_ID_BODY(Class, Kind, heap_expr)                                           \
  Class::Class() : value(new_value()) {}                                                         \
  Class::Class(const Class& src) : ZKSmartIdBase<int, int>(src), value(new_value()) {            \
    if (*src.value != 0) {                                                                       \
      register_in<Kind>(value, std::abs(*src.value));                                            \
      *value = *src.value;                                                                       \
    }                                                                                            \
  }                                                                                              \
  Class::~Class() {                                                                              \
    try {                                                                                        \
      release<Kind>(value);                                                                      \
    } catch (CException* e) {                                                                    \
      e->Delete();                                                                               \
    } catch (...) {                                                                              \
    }                                                                                            \
    delete value;                                                                                \
  }                                                                                              \
  Class& Class::operator=(const Class& src) {                                                    \
    if (this == &src) return *this;                                                              \
    ZKSmartIdBase<int, int>::operator=(src);                                                     \
    if (is_own<Kind>(value)) {                                                                   \
      if (*value == 0) throw_zk(ZKException, 303, "*data_id_ptr");                               \
      if ((*value > 0) != (*src.value > 0)) *value = -*value;                                    \
      return *this;                                                                              \
    }                                                                                            \
    deregister<Kind>(value);                                                                     \
    if (*src.value != 0) {                                                                       \
      register_in<Kind>(value, std::abs(*src.value));                                            \
      *value = *src.value;                                                                       \
    }                                                                                            \
    return *this;                                                                                \
  }                                                                                              \
  void Class::Serialize(CArchive& ar) {                                                          \
    ZKObject::Serialize(ar);                                                                     \
    serialize_value<Kind>(*this, ar, value);                                                     \
  }                                                                                              \
  void Class::set_ref_id(const int& ref_id, int hint) { set_ref<Kind>(*this, value, ref_id, hint); } \
  void Class::data_available() { *value = std::abs(*value); }                                    \
  void Class::data_not_available() { *value = -std::abs(*value); }                               \
  int Class::get_ref_id() const { return *value > 0 ? ref_id_of(map_of<Kind>(), *value) : 0; }  \
  int Class::get_ref_id(int id) const { return ref_id_of(map_of<Kind>(), id); }                  \
  void Class::attach_id(int id) { attach<Kind>(value, id); }                                     \
  int Class::is_referenced() { return referenced(map_of<Kind>(), *value); }                      \
  int Class::get_id(int ref_id, int hint) {                                                      \
    SIdM<int, int>* map = map_of<Kind>();                                                        \
    return map != nullptr ? map->get_id(ref_id, hint, 1) : 0;                                    \
  }                                                                                              \
  int Class::generate_next_ref_id(int restart) {                                                 \
    SIdM<int, int>* map = map_of<Kind>();                                                        \
    return map != nullptr ? map->generate_next_ref_id(restart, 1) : 0;                           \
  }                                                                                              \
  SIdM<int, int>* Class::smart_ids_map_ptr() const { return map_of<Kind>(); }                    \
  ZKObject* Class::data_heap_ptr() const {                                                       \
    ZKFEModelGenerate* g = current_generator();                                                  \
    return g != nullptr ? heap_expr : nullptr;                                                   \
  }

ZKArchivedGeneratorScope::ZKArchivedGeneratorScope(ZKFEModelGenerate* generator)
    : previous(archived_generator) {
  archived_generator = generator;
}

ZKArchivedGeneratorScope::~ZKArchivedGeneratorScope() { archived_generator = previous; }

ZK_MACRO_SMART_ID_BODY(ZKMacroNodeSmartId, NodeKind, g->get_macro_nodes_ptr())
ZK_MACRO_SMART_ID_BODY(ZKMacroElementSmartId, ElementKind, g->get_macro_elements_ptr())
