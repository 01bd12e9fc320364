// The reinforcement records' smart id: registration in the structural generator's map,
// the records' own ids, assignment, destruction and the archive form.
#include "ZKStructuresGenerate/SIdSG.h"

#include <cstdlib>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Ties ids of reinforcement records to cells of a map owned by the current model's structural
// generator. An id holds a signed integer: its magnitude is the cell and record number, its sign
// tells whether the record's data are available, and 0 is null. The address of that integer is
// registered in the cell, so each change of number leaves the old cell before joining the new one.
// The id stored inside a record is its own id and keeps its number. Without a generator or before
// setup, ids act as plain integers.
constexpr const char* kSource = "Sources/Include/ZKStructuresGenerate/SIdSG";
// Text of the condition reported when set_ref_id would give a record's own id another reference
// id.
constexpr const char* kRenameOwnId = "(*data_id_ptr) && (*(smart_ids_map_ptr()))(*data_id_ptr).ref_id == ref_id";

// The bound heap function returns a plain ZKObject, which is cast to this type without a check, so
// setup must be given a function that returns such an array.
typedef AO_UM<ZKDiscreteReinforcement, ZKDiscreteReinforcement&> RecordHeap;

// The current model's generator when it is the structural one.
ZKStructuresGenerate* current_generator() {
  // Looked up anew on every call, so an id follows whichever model is current and must not be used
  // across a change of model as if its cell stayed the same.
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return nullptr;
  return dynamic_cast<ZKStructuresGenerate*>(static_cast<ZKObject*>(model->generator));
}

[[noreturn]] void raise_assertion(int line, const char* expression) {
  throw zk_make_exception<ZKException>(line, kSource, __TIMESTAMP__, "ZKUtils_MFC", 303, expression);
}

}  // namespace

// These three bindings are shared by all ids of one instantiation and stay null until setup runs.
template <class TYPE, class ARG_TYPE, class X>
typename SIdSG<TYPE, ARG_TYPE, X>::data_heap_fnc SIdSG<TYPE, ARG_TYPE, X>::data_heap_ptr_fnc_ptr = nullptr;
template <class TYPE, class ARG_TYPE, class X>
typename SIdSG<TYPE, ARG_TYPE, X>::smart_ids_map_fnc SIdSG<TYPE, ARG_TYPE, X>::smart_ids_map_ptr_fnc_ptr = nullptr;
template <class TYPE, class ARG_TYPE, class X>
typename SIdSG<TYPE, ARG_TYPE, X>::extra_data_setup_fnc SIdSG<TYPE, ARG_TYPE, X>::extra_data_setup_ptr_fnc_ptr =
    nullptr;

// The integer is allocated apart from the object because the map keeps its address; a new id is
// null and registered nowhere.
template <class TYPE, class ARG_TYPE, class X>
SIdSG<TYPE, ARG_TYPE, X>::SIdSG() : data_id_ptr(new (std::nothrow) int(0)) {
  if (data_id_ptr == nullptr) throw_zk(ZKAllocExc, 401);
}

// The copy gets an integer of its own and a registration of its own: a copy of -3 holds -3 and
// joins cell 3.
template <class TYPE, class ARG_TYPE, class X>
SIdSG<TYPE, ARG_TYPE, X>::SIdSG(const SIdSG& src) : base_id(src), data_id_ptr(new (std::nothrow) int(0)) {
  if (data_id_ptr == nullptr) throw_zk(ZKAllocExc, 401);
  *data_id_ptr = *src.data_id_ptr;
  SIdM<int, int>* map = bound_map();
  if (*data_id_ptr != 0 && map != nullptr) join_cell(*map, std::abs(*data_id_ptr));
}

template <class TYPE, class ARG_TYPE, class X>
SIdSG<TYPE, ARG_TYPE, X>::~SIdSG() {
  const int v = std::abs(*data_id_ptr);
  // During the general teardown the map is left alone and just the integer is freed.
  if (destructing_zelto == 0 && v != 0) {
    try {
      SIdM<int, int>* map = bound_map();
      if (map != nullptr && v <= map->GetSize()) {
        // Asked before leaving the cell, since the answer depends on the integer and on the record
        // still being in the heap.
        const bool own = is_from_data_heap();
        const int r = leave_cell(*map, v);
        if (own && r <= 0) {
          // The record goes: its cell goes too, and every id still naming it becomes null.
          zk_smart_id_detail::drop_cell(*map, v);
          extra_setup(-v);
        }
      }
    } catch (ZKException* e) {
      e->Delete();  // a destructor cannot report: the map's own checks failed
    } catch (...) {
    }
  }
  // Freed last, because the map refers to this address until the cell has been left.
  delete data_id_ptr;
}

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::setup(data_heap_fnc heap, smart_ids_map_fnc map, extra_data_setup_fnc extra) {
  data_heap_ptr_fnc_ptr = heap;
  smart_ids_map_ptr_fnc_ptr = map;
  extra_data_setup_ptr_fnc_ptr = extra;
}

// ---- bindings ----

template <class TYPE, class ARG_TYPE, class X>
SIdM<int, int>* SIdSG<TYPE, ARG_TYPE, X>::bound_map() const {
  // A map is reported only when the heap function is bound too, so code that holds a map can rely
  // on both bindings.
  ZKStructuresGenerate* g = current_generator();
  if (g == nullptr || smart_ids_map_ptr_fnc_ptr == nullptr || data_heap_ptr_fnc_ptr == nullptr) return nullptr;
  return (g->*smart_ids_map_ptr_fnc_ptr)();
}

template <class TYPE, class ARG_TYPE, class X>
ZKObject* SIdSG<TYPE, ARG_TYPE, X>::bound_heap() const {
  ZKStructuresGenerate* g = current_generator();
  if (g == nullptr || data_heap_ptr_fnc_ptr == nullptr) return nullptr;
  return (g->*data_heap_ptr_fnc_ptr)();
}

template <class TYPE, class ARG_TYPE, class X>
SIdM<int, int>* SIdSG<TYPE, ARG_TYPE, X>::smart_ids_map_ptr() const {
  return bound_map();
}

template <class TYPE, class ARG_TYPE, class X>
ZKObject* SIdSG<TYPE, ARG_TYPE, X>::data_heap_ptr() const {
  return bound_heap();
}

template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::heap_size() const {
  ZKObject* heap = bound_heap();
  return heap != nullptr ? static_cast<RecordHeap*>(heap)->GetSize() : 0;
}

// Numbers start at 1; null is returned for 0, negative numbers and numbers beyond the heap.
template <class TYPE, class ARG_TYPE, class X>
SIdSG<TYPE, ARG_TYPE, X>* SIdSG<TYPE, ARG_TYPE, X>::own_id_at(int id) const {
  ZKObject* heap = bound_heap();
  if (heap == nullptr || id < 1) return nullptr;
  RecordHeap& records = *static_cast<RecordHeap*>(heap);
  return id <= records.GetSize() ? &records(id).id : nullptr;
}

// Compares addresses, not values: the id inside record 3 holding 3 or -3 is an own id, while any
// other id holding 3 is not.
template <class TYPE, class ARG_TYPE, class X>
bool SIdSG<TYPE, ARG_TYPE, X>::is_from_data_heap() const {
  const int v = *data_id_ptr;
  return v != 0 && std::abs(v) <= heap_size() && own_id_at(std::abs(v)) == this;
}

// The sign carries the event: a positive number for a new cell, a negative one when a cell or its
// record goes.
template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::extra_setup(int a) const {
  ZKStructuresGenerate* g = current_generator();
  if (g != nullptr && extra_data_setup_ptr_fnc_ptr != nullptr) (g->*extra_data_setup_ptr_fnc_ptr)(a);
}

// Leaves the integer to the callers, which zero it or delete it afterwards.
template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::leave_cell(SIdM<int, int>& map, int id) {
  const int r = map.remove_id_ptr_from_cell(id, data_id_ptr, 1);
  if (r > 0) extra_setup(-r);
  return r;
}

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::join_cell(SIdM<int, int>& map, int id) {
  // Must be settled before the map grows, as the size test would fail afterwards. With 4 cells, id
  // 5 adds cell 5, registers there and then gets a record 5.
  const bool created = id > map.GetSize();
  if (created) {
    // Registration in a cell beyond the map makes that cell (and a record for it).
    map.assert_sorting(0);
    map.GetAtGrowF(id);
    map.assert_sorting(1);
  }
  map.allocate_id_ptr_from_cell(id, data_id_ptr, 1);
  if (created) insert_default_record(id);
}

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::insert_default_record(int id) {
  ZKObject* heap = bound_heap();
  if (heap == nullptr) return;
  RecordHeap& records = *static_cast<RecordHeap*>(heap);
  records.InsertDefaultAtF(id, 1);
  SIdSG& own = records(id).id;
  // The nested assignment finds the cell already present, so join_cell creates nothing further and
  // the recursion ends here. The number is then made negative, because the record exists but holds
  // no data yet.
  own = *this;  // still null: it takes this number and joins the same cell
  own.data_not_available();
}

// ---- reading ----

template <class TYPE, class ARG_TYPE, class X>
TYPE SIdSG<TYPE, ARG_TYPE, X>::get_ref_id() const {
  SIdM<int, int>* map = bound_map();
  const int v = *data_id_ptr;
  if (map == nullptr) return v > 0 ? v : 0;
  if (v < 1 || v > map->GetSize()) return 0;
  return map->get_ref_id(v, 1);
}

// Translates the given cell number, not this id's own; without a map, cell numbers and reference
// ids are the same thing.
template <class TYPE, class ARG_TYPE, class X>
TYPE SIdSG<TYPE, ARG_TYPE, X>::get_ref_id(int id) const {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return id;
  if (id < 1 || id > map->GetSize()) return 0;
  return map->get_ref_id(id, 1);
}

template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::get_id(TYPE ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  return map != nullptr ? map->get_id(ref_id, hint, 1) : ref_id;
}

template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::get_id_ptr(TYPE ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  return map != nullptr ? map->get_id_ptr(ref_id, data_id_ptr, hint, 1) : ref_id;
}

template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::is_referenced() {
  const int v = std::abs(*data_id_ptr);
  SIdM<int, int>* map = bound_map();
  if (v == 0 || map == nullptr || v > map->GetSize()) return 0;
  // One registration is not enough, since the record's own id sits in the cell as well; a single
  // outside id makes it two.
  return (*map)(v).number_of_id_ptrs() > 1 ? 1 : 0;
}

template <class TYPE, class ARG_TYPE, class X>
int SIdSG<TYPE, ARG_TYPE, X>::generate_next_ref_id(int reset) {
  SIdM<int, int>* map = bound_map();
  return map != nullptr ? map->generate_next_ref_id(reset, 1) : 0;
}

// ---- changing ----

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::data_available() {
  *data_id_ptr = std::abs(*data_id_ptr);
}

// Only the sign changes and the registration stays; repeating the call has no effect and 0 remains
// 0.
template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::data_not_available() {
  *data_id_ptr = -std::abs(*data_id_ptr);
}

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::set_ref_id(const TYPE& ref_id_arg, int hint) {
  const int ref_id = ref_id_arg;  // the argument may be the integer of a cell that moves
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    *data_id_ptr = ref_id;
    return;
  }
  if (ref_id == 0) {
    attach_id(0);
    return;
  }
  if (hint < 0) hint = ref_id;
  // An own id cannot be renamed: the call merely confirms the reference id it already has and
  // raises otherwise.
  if (is_from_data_heap()) {
    const int v = std::abs(*data_id_ptr);
    if (v > map->GetSize() || map->get_ref_id(v, 1) != ref_id) raise_assertion(__LINE__, kRenameOwnId);
    return;
  }
  if (*data_id_ptr != 0) {
    leave_cell(*map, std::abs(*data_id_ptr));
    *data_id_ptr = 0;
  }
  // A positive result is handled as a new cell that still needs its record, any other as an
  // existing one: 5 inserts record 5, -3 just stores 3. The integer is stored first because
  // insert_default_record copies this id.
  const int r = map->allocate_id_ptr(ref_id, data_id_ptr, hint, 1);
  *data_id_ptr = std::abs(r);
  if (r > 0) {
    extra_setup(r);
    insert_default_record(r);
  }
}

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::attach_id(int id) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    *data_id_ptr = id;
    return;
  }
  // The comparison includes the sign, so an own id cannot turn 3 into -3 here without raising;
  // data_available and data_not_available do that.
  if (id == *data_id_ptr) return;
  if (is_from_data_heap()) {
    // An own id leaves its cell only for 0; it never moves to another cell.
    if (id != 0) raise_assertion(__LINE__, "0");
    leave_cell(*map, std::abs(*data_id_ptr));
    *data_id_ptr = 0;
    return;
  }
  if (*data_id_ptr != 0) {
    leave_cell(*map, std::abs(*data_id_ptr));
    *data_id_ptr = 0;
  }
  if (id != 0) {
    join_cell(*map, std::abs(id));
    *data_id_ptr = id;
  }
}

template <class TYPE, class ARG_TYPE, class X>
SIdSG<TYPE, ARG_TYPE, X>& SIdSG<TYPE, ARG_TYPE, X>::operator=(const SIdSG& src) {
  // Without this test the id would leave its cell, zero its integer and then copy that 0 from
  // itself.
  if (&src == this) return *this;
  base_id::operator=(src);
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    *data_id_ptr = *src.data_id_ptr;
    return *this;
  }
  // An own id keeps its cell and takes over just the sign: 4 assigned from -9 becomes -4, and a
  // null source changes nothing. The base part has been copied by then.
  if (is_from_data_heap()) {
    const int o = *src.data_id_ptr;
    if (o < 0)
      data_not_available();
    else if (o > 0)
      data_available();
    return *this;
  }
  if (*data_id_ptr != 0) {
    leave_cell(*map, std::abs(*data_id_ptr));
    *data_id_ptr = 0;
  }
  *data_id_ptr = *src.data_id_ptr;
  if (*data_id_ptr != 0) join_cell(*map, std::abs(*data_id_ptr));
  return *this;
}

// ---- archive ----

template <class TYPE, class ARG_TYPE, class X>
void SIdSG<TYPE, ARG_TYPE, X>::Serialize(CArchive& ar) {
  // Three archive forms follow: the plain integer without a map, the reference id, or the signed
  // cell number. Reading must meet the same conditions as storing did, as no marker of the form is
  // written.
  base_id::Serialize(ar);
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    int32_t v = *data_id_ptr;
    if (ar.IsStoring()) {
      ar << v;
    } else {
      ar >> v;
      *data_id_ptr = v;
    }
    return;
  }
  if (map->ref_id_serialization != 0) {
    if (ar.IsStoring()) {
      // The sign is not kept in this form: an unavailable record is stored as 0 and comes back as
      // null.
      ar << static_cast<int32_t>(get_ref_id());
      return;
    }
    int32_t r = 0;
    ar >> r;
    // Looked up first, because set_ref_id alone could create a cell and a record; an unknown
    // reference id becomes null instead.
    const int n = map->get_id(r, -1, 1);
    if (n > 0)
      set_ref_id(r, n);
    else
      attach_id(0);
    return;
  }
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(*data_id_ptr);
    return;
  }
  // The old cell is left before the number read replaces the integer, otherwise the old
  // registration would remain.
  attach_id(0);
  int32_t v = 0;
  ar >> v;
  if (v == 0) return;
  // Checked before the map may grow to this number. The registration bypasses join_cell, so this
  // function requests no default record for the cell.
  zk_smart_id_detail::check_archived_id(ar, *map, v);
  *data_id_ptr = v;
  zk_smart_id_detail::register_in_grown_cell(*map, std::abs(v), data_id_ptr);
}

// The member bodies live in this source, so another set of template arguments needs its own
// instantiation here to link.
template class SIdSG<int, int, ZKDiscreteReinforcementME>;
