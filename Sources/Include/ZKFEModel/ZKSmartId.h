// SId<int,int,X>: the model smart id, by which model objects name one another.
//
// A smart id stores only the internal id of its target (the 1-based position of the
// target's cell in the current model's smart-ids map of X, which is also the target's
// position in the model's data heap of X): +n defined, -n a placeholder not yet
// defined, 0 null. The stored integer lives on the heap and keeps its address for the
// smart id's whole life, because the map's cell records that address and rewrites the
// integer when cells move.
//
// Every object of kind X held in a data heap has its own smart id as first member (the
// own id, reached through zk_own_smart_id(X&), which X's header provides). Own ids are
// never moved and never renamed; destroying one removes the object's cell and nulls
// every smart id still naming it.
//
// Each kind X is bound by its static setup to three operations of the model (data heap,
// smart-ids map, extra-data setup), applied to the calling thread's current model at
// every call; nothing is cached. A kind whose model answers the same pointer from both
// accessors (none and none) is unbound: its smart ids are plain integers.
//
// Data heaps: AO<X> by value; AO<Op<X*>> for the kinds of ZKSmartIdTraits::heap_kind 2
// (class families behind owning pointers); none for the general-object kind. They are
// reached through their AO_UM part, which is still there while a heap is destroyed.
//
// The element smart id (a kind whose ZKSmartIdGroupTraits names a group class) names
// an element by its group's smart id and the element's id within that group; its map
// and data heap are those of the group.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKSlotPages.h"
#include "ZKUtils/ZKTLSPointer.h"

class ZKNode;
class ZKElement;
class ZKElementGroup;
class ZKElementTypeDef;
class ZKLoadCase;
class ZKFunction;
class ZKGeometry;
class ZKMaterial;
class ZKStep;

// Process-wide: while not 0 the smart-id destructors only free their storage.
extern int32_t destructing_zelto;

// How the data heap of a kind holds its objects: 0 no data heap, 1 by value (AO<X>),
// 2 behind owning pointers (AO<Op<X*>>).
template <class X>
struct ZKSmartIdTraits {
  static constexpr int heap_kind = 1;
};
template <>
struct ZKSmartIdTraits<ZKObject> {
  static constexpr int heap_kind = 0;
};
template <>
struct ZKSmartIdTraits<ZKFunction> {
  static constexpr int heap_kind = 2;
};
template <>
struct ZKSmartIdTraits<ZKGeometry> {
  static constexpr int heap_kind = 2;
};
template <>
struct ZKSmartIdTraits<ZKMaterial> {
  static constexpr int heap_kind = 2;
};
template <>
struct ZKSmartIdTraits<ZKStep> {
  static constexpr int heap_kind = 2;
};

// Kinds whose objects live inside the objects of a group kind (the elements).
template <class X>
struct ZKSmartIdGroupTraits {
  static constexpr bool grouped = false;
};
template <>
struct ZKSmartIdGroupTraits<ZKElement> {
  static constexpr bool grouped = true;
  typedef ZKElementGroup group_type;
};

template <class X>
concept ZKGroupedSmartIdKind = ZKSmartIdGroupTraits<X>::grouped;

namespace zk_smart_id_detail {

// Assertion error 303 raised under the source names of the smart-id headers.
[[noreturn]] void raise_assertion(int line, const char* source, const char* expression);
// ZKAllocExc 401 for a placeholder that could not be allocated.
[[noreturn]] void raise_alloc(int line, const char* source);

inline constexpr const char* kImplSource = "Sources/Include/ZKIdsMap/ZKSmartId_Impl";
inline constexpr const char* kSpec1Source = "Sources/Include/ZKIdsMap/ZKSmartId_Spec1";
inline constexpr const char* kElementSource = "Sources/Include/ZKIdsMap/ZKSmartId_Impl(ZKElement)";
inline constexpr const char* kRenameOwnId =
    "(*data_id_ptr) && (*(smart_ids_map_ptr()))(*data_id_ptr).ref_id == ref_id";

// A new stored integer (0), and its release (ZKSmartIdDataIds.cpp).
int* new_data_id(int line, const char* source);
void delete_data_id(int* id);
// n new stored integers (0) at once, in the order new_data_id would hand them out.
void new_data_ids(int** ids, int n, int line, const char* source);

// The constructor argument of a smart id whose stored integer was taken for it.
struct taken_data_id {
  int* id;
};

// n records of an array built on storage from at on, each on kEach stored integers taken
// for it (make builds one from a pointer to its integers, and throws nothing): the
// integers come a few dozen at a time. None is left built when the taking throws.
template <class T, int kEach, class Make>
void construct_on_taken_ids(T* at, int n, const char* source, Make make) {
  static_assert(noexcept(make(static_cast<int**>(nullptr), static_cast<void*>(nullptr))));
  constexpr int kChunk = 32 / kEach;
  int* ids[kChunk * kEach];
  int done = 0;
  try {
    while (done < n) {
      const int k = n - done < kChunk ? n - done : kChunk;
      new_data_ids(ids, kEach * k, __LINE__, source);
      for (int i = 0; i < k; ++i) make(ids + kEach * i, static_cast<void*>(at + done + i));
      done += k;
    }
  } catch (...) {
    for (int i = done - 1; i >= 0; --i) at[i].~T();
    throw;
  }
}

// Empties the cell at position id of a map although smart ids are still registered in
// it: every registered integer becomes 0, the cell goes and the later cells move down.
void drop_cell(SIdM<int, int>& map, int id);

// Registers an integer's address in cell id of a map, growing the cell array when it is
// shorter (archive loading: cells and smart ids come back in any order).
void register_in_grown_cell(SIdM<int, int>& map, int id, int* id_ptr);

// An internal id read from an archive: a cell for every id up to it must fit in the map
// and the rest of the archive, with a small slack (ZKException 303 otherwise, before
// anything grows).
void check_archived_id(CArchive& ar, SIdM<int, int>& map, int32_t id);

// Element groups being read from an archive (the count of ZKElementGroup loads under
// way): the group array must not grow under a group that is being read.
int& element_groups_being_read();

// The node kind keeps the model's node-parallel arrays in step.
void node_data_setup(int a);

// Placeholder object of an owning-pointer kind.
template <class X>
X* new_placeholder() {
  if constexpr (std::is_same_v<X, ZKMaterial>)
    return new (std::nothrow) X(0, 0);  // a material without model
  else
    return new (std::nothrow) X;
}

}  // namespace zk_smart_id_detail

template <class TYPE, class ARG_TYPE, class X>
class SId : public ZKSmartIdBase<TYPE, ARG_TYPE> {
  typedef ZKSmartIdBase<TYPE, ARG_TYPE> base_id;
  ZK_DECLARE_TEMPLATE_OBJECT(SId, base_id)

 public:
  typedef X object_type;
  // Bindings: operations of the model applied to the current model.
  typedef ZKObject* (*data_heap_accessor)(ZKFEModel* model);
  typedef SIdM<int, int>* (*smart_ids_map_accessor)(ZKFEModel* model);
  typedef void (*extra_data_setup_fn)(ZKFEModel* model, int a);
  static constexpr int heap_kind = ZKSmartIdTraits<X>::heap_kind;

  SId() : data_id_ptr(zk_smart_id_detail::new_data_id(__LINE__, zk_smart_id_detail::kImplSource)) {}
  // A null smart id on a stored integer already taken (and set to 0) for it.
  explicit SId(zk_smart_id_detail::taken_data_id taken) noexcept : data_id_ptr(taken.id) {}
  SId(const SId& src) : base_id(src), data_id_ptr(zk_smart_id_detail::new_data_id(__LINE__, zk_smart_id_detail::kImplSource)) {
    *data_id_ptr = *src.data_id_ptr;
    if (*data_id_ptr != 0) {
      SIdM<int, int>* map = bound_map();
      if (map != nullptr) allocate_id_ptr_from_cell(std::abs(*data_id_ptr));
    }
  }
  ~SId() override;

  // ---- the slots of ZKSmartIdBase ----
  using base_id::operator=;
  operator TYPE() const override { return *data_id_ptr; }
  void set_ref_id(const TYPE& ref_id, int id) override;
  void data_available() override { *data_id_ptr = std::abs(*data_id_ptr); }
  void data_not_available() override { *data_id_ptr = -std::abs(*data_id_ptr); }
  TYPE get_ref_id() const override;
  TYPE get_ref_id(int id) const override;
  int is_referenced() override;
  using base_id::attach_id;
  void attach_id(int id) override;
  int get_id_ptr(TYPE ref_id, int hint) override;
  int get_id(TYPE ref_id, int hint) override;
  SIdM<int, int>* smart_ids_map_ptr() const override {
    ZKFEModel* model = FE_Model_Ptr.get();
    return model != nullptr && map_accessor != nullptr ? map_accessor(model) : nullptr;
  }
  ZKObject* data_heap_ptr() const override {
    ZKFEModel* model = FE_Model_Ptr.get();
    return model != nullptr && heap_accessor != nullptr ? heap_accessor(model) : nullptr;
  }
  // The slot SId adds.
  virtual SId& operator=(const SId& src);
  // operator=(src) for an id still null (a member of an object just built): the value
  // taken and its cell joined without the checks of an id in use.
  void join(const SId& src) {
    if (*data_id_ptr != 0) {
      *this = src;
      return;
    }
    *data_id_ptr = *src.data_id_ptr;
    if (*data_id_ptr != 0) allocate_id_ptr_from_cell(std::abs(*data_id_ptr));
  }

  // A fill in ascending order (a mesh hand-over): an object of ref_id, above every
  // reference id in the map, gets its cell and its object at the ends of the map and of
  // the data heap at once (the kind's extra data following), its own id naming it and
  // available. The object's position, or 0 (nothing changed) when ref_id does not ascend
  // or the kind keeps no objects by value: set_ref_id takes it then.
  static int append_object(const TYPE& ref_id);
  // set_ref_id(refs[i], -1) for ids[0..n) (the incidences of a new element), the map
  // looked up once for the null ones; a reference id that names the cell at its own
  // position (nodes numbered from 1) is registered there without a search.
  static void set_ref_ids(SId* ids, const TYPE* refs, int n);
  // ids[i]->join(*this) for ids[0..n) outside a parallel loop (the group ids of a group's new
  // elements): the cell is found once and takes them in their order.
  void join_all(SId* const* ids, int n) const;

  // ---- reading ----
  int get_data_id_value() const { return *data_id_ptr; }
  int* get_data_id_ptr() const { return data_id_ptr; }
  int generate_next_ref_id(int reset = 0) {
    SIdM<int, int>* map = bound_map();
    return map != nullptr ? map->generate_next_ref_id(reset, 1) : 0;
  }
  int get_id_for_min_gener_ref_id() {
    SIdM<int, int>* map = bound_map();
    return map != nullptr ? map->get_id_for_min_gener_ref_id(1) : 0;
  }
  int data_heap_get_size() const;

  // ---- comparison by reference id ----
  bool operator==(const SId& o) const { return get_ref_id() == o.get_ref_id(); }
  bool operator!=(const SId& o) const { return get_ref_id() != o.get_ref_id(); }
  bool operator<(const SId& o) const { return get_ref_id() < o.get_ref_id(); }
  bool operator>(const SId& o) const { return get_ref_id() > o.get_ref_id(); }

  // ---- bindings ----
  static void setup(data_heap_accessor heap, smart_ids_map_accessor map, extra_data_setup_fn extra) {
    heap_accessor = heap;
    map_accessor = map;
    extra_data_setup = extra;
  }
  // The bindings applied to a given model.
  static SIdM<int, int>* smart_ids_map_of(ZKFEModel* model) {
    return model != nullptr && map_accessor != nullptr ? map_accessor(model) : nullptr;
  }
  static ZKObject* data_heap_of(ZKFEModel* model) {
    return model != nullptr && heap_accessor != nullptr ? heap_accessor(model) : nullptr;
  }
  // a > 0: a cell was inserted at a; a < 0: the cell at -a was removed.
  static void data_setup(int a);

  void Serialize(CArchive& ar) override;

 protected:
  int allocate_id_ptr(int ref_id, int hint);
  int allocate_id_ptr_from_cell(int id);
  int remove_id_ptr(int ref_id, int hint);
  int remove_id_ptr_from_cell(int id);
  void insert_data_object(int id);
  bool is_from_data_heap() const;
  // Own id of the object at position id; an empty owning-pointer slot first receives a
  // placeholder object.
  SId* data_heap_smart_id_ptr(int id);
  void data_heap_insert_default_at_f(int id);

 private:
  int* data_id_ptr;

  static data_heap_accessor heap_accessor;
  static smart_ids_map_accessor map_accessor;
  static extra_data_setup_fn extra_data_setup;

  // The map while the kind is bound in the current model, else null.
  SIdM<int, int>* bound_map() const {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr || heap_accessor == nullptr || map_accessor == nullptr) return nullptr;
    ZKObject* heap = heap_accessor(model);
    SIdM<int, int>* map = map_accessor(model);
    if (static_cast<void*>(heap) == static_cast<void*>(map)) return nullptr;
    return map;
  }
  // Own id of the object at position id when one stands there (no placeholder made).
  const SId* existing_own_id(int id) const;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE, class X>), (SId<TYPE, ARG_TYPE, X>), SId,
                             (ZKSmartIdBase<TYPE, ARG_TYPE>), 1, "SId<TYPE, ARG_TYPE, X>::classSId")

// An array of smart ids (an element's incidences, its materials per point) keeps a small
// block in the shared pages: the heap adds a quarter to a block of four.
template <class TYPE, class ARG_TYPE, class X>
struct zk_array_block_pool<SId<TYPE, ARG_TYPE, X>> {
  static constexpr std::size_t largest = zk_slot_pages::kLargest;
  static void* take(std::size_t bytes) { return zk_slot_pages::take(bytes); }
  static void give_back(void* block) { zk_slot_pages::give_back(block); }
};

// The smart ids of an array (an element's incidences) are built together: their stored
// integers come from the pages under one hold of the lock instead of one each.
template <class TYPE, class ARG_TYPE, class X>
  requires(!ZKGroupedSmartIdKind<X>)
struct zk_array_construction<SId<TYPE, ARG_TYPE, X>> {
  static constexpr bool batched = true;
  static void construct(SId<TYPE, ARG_TYPE, X>* at, int n) {
    static_assert(std::is_nothrow_constructible_v<SId<TYPE, ARG_TYPE, X>, zk_smart_id_detail::taken_data_id>);
    zk_smart_id_detail::construct_on_taken_ids<SId<TYPE, ARG_TYPE, X>, 1>(
        at, n, zk_smart_id_detail::kImplSource, [](int** ids, void* place) noexcept {
          ::new (place) SId<TYPE, ARG_TYPE, X>(zk_smart_id_detail::taken_data_id{ids[0]});
        });
  }
};

template <class TYPE, class ARG_TYPE, class X>
typename SId<TYPE, ARG_TYPE, X>::data_heap_accessor SId<TYPE, ARG_TYPE, X>::heap_accessor = nullptr;
template <class TYPE, class ARG_TYPE, class X>
typename SId<TYPE, ARG_TYPE, X>::smart_ids_map_accessor SId<TYPE, ARG_TYPE, X>::map_accessor = nullptr;
template <class TYPE, class ARG_TYPE, class X>
typename SId<TYPE, ARG_TYPE, X>::extra_data_setup_fn SId<TYPE, ARG_TYPE, X>::extra_data_setup = nullptr;

// Binds a kind to three members of a model class M (given where M is complete), e.g.
//   ZK_SMART_ID_SETUP(ZKNode, ZKFEModel, get_nodes_ptr, get_nodes_smart_ids_map_ptr,
//                     nodes_smart_id_extra_data_setup_ptr);
// Each call dispatches on the class of the model it is applied to.
#define ZK_SMART_ID_SETUP(X, M, heap_member, map_member, extra_member)                                  \
  SId<int, int, X>::setup([](ZKFEModel* m) -> ZKObject* { return reinterpret_cast<M*>(m)->heap_member(); }, \
                          [](ZKFEModel* m) -> SIdM<int, int>* {                                           \
                            return reinterpret_cast<M*>(m)->map_member();                                 \
                          },                                                                              \
                          [](ZKFEModel* m, int a) { reinterpret_cast<M*>(m)->extra_member(a); })

// ---------------------------------------------------------------------------------
// Data heap access.

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::data_heap_get_size() const {
  if constexpr (heap_kind == 0) {
    return 0;
  } else {
    ZKObject* heap = data_heap_ptr();
    if (heap == nullptr) return 0;
    if constexpr (heap_kind == 1)
      return static_cast<AO_UM<X, X&>*>(heap)->GetSize();
    else
      return static_cast<AO_UM<Op<X*>, Op<X*>&>*>(heap)->GetSize();
  }
}

template <class TYPE, class ARG_TYPE, class X>
const SId<TYPE, ARG_TYPE, X>* SId<TYPE, ARG_TYPE, X>::existing_own_id(int id) const {
  if constexpr (heap_kind == 0) {
    (void)id;
    return nullptr;
  } else {
    ZKObject* heap = data_heap_ptr();
    if (heap == nullptr || id < 1) return nullptr;
    if constexpr (heap_kind == 1) {
      AO_UM<X, X&>& objects = *static_cast<AO_UM<X, X&>*>(heap);
      if (id > objects.GetSize()) return nullptr;
      return &zk_own_smart_id(objects(id));
    } else {
      AO_UM<Op<X*>, Op<X*>&>& objects = *static_cast<AO_UM<Op<X*>, Op<X*>&>*>(heap);
      if (id > objects.GetSize()) return nullptr;
      X* object = objects(id);
      return object != nullptr ? &zk_own_smart_id(*object) : nullptr;
    }
  }
}

template <class TYPE, class ARG_TYPE, class X>
bool SId<TYPE, ARG_TYPE, X>::is_from_data_heap() const {
  const int v = *data_id_ptr;
  if (v == 0) return false;
  return existing_own_id(std::abs(v)) == this;
}

template <class TYPE, class ARG_TYPE, class X>
SId<TYPE, ARG_TYPE, X>* SId<TYPE, ARG_TYPE, X>::data_heap_smart_id_ptr(int id) {
  if constexpr (heap_kind == 0) {
    (void)id;
    return nullptr;
  } else {
    ZKObject* heap = data_heap_ptr();
    if (heap == nullptr) return nullptr;
    if constexpr (heap_kind == 1) {
      return &zk_own_smart_id((*static_cast<AO_UM<X, X&>*>(heap))(id));
    } else {
      Op<X*>& slot = (*static_cast<AO_UM<Op<X*>, Op<X*>&>*>(heap))(id);
      if (static_cast<X*>(slot) == nullptr) {
        X* object = zk_smart_id_detail::new_placeholder<X>();
        if (object == nullptr) zk_smart_id_detail::raise_alloc(__LINE__, zk_smart_id_detail::kSpec1Source);
        slot = object;
      }
      return &zk_own_smart_id(*static_cast<X*>(slot));
    }
  }
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::data_heap_insert_default_at_f(int id) {
  if constexpr (heap_kind == 0) {
    (void)id;
  } else {
    ZKObject* heap = data_heap_ptr();
    if (heap == nullptr) return;
    if constexpr (heap_kind == 1)
      static_cast<AO_UM<X, X&>*>(heap)->InsertDefaultAtF(id, 1);
    else
      static_cast<AO_UM<Op<X*>, Op<X*>&>*>(heap)->InsertDefaultAtF(id, 1);
  }
}

// ---------------------------------------------------------------------------------
// Registration in the map's cells (bound kinds; unbound they answer minus their id).

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::allocate_id_ptr(int ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return -ref_id;
  const int r = map->allocate_id_ptr(ref_id, data_id_ptr, hint, 1);
  if (r > 0) data_setup(r);
  return r;
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::allocate_id_ptr_from_cell(int id) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return -id;
  map->allocate_id_ptr_from_cell(id, data_id_ptr, 1);
  return -id;
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::remove_id_ptr(int ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return -ref_id;
  const int r = map->remove_id_ptr(ref_id, data_id_ptr, hint, 1);
  if (r > 0) data_setup(-r);
  return r;
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::remove_id_ptr_from_cell(int id) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return -id;
  const int r = map->remove_id_ptr_from_cell(id, data_id_ptr, 1);
  if (r > 0) data_setup(-r);
  return r;
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::insert_data_object(int id) {
  if constexpr (heap_kind == 0) {
    (void)id;
  } else {
    if (bound_map() == nullptr) return;
    data_heap_insert_default_at_f(id);
    SId* own = data_heap_smart_id_ptr(id);
    if (own == nullptr) return;
    *own = *this;  // still null: it takes the value and joins the same cell
    own->data_not_available();
  }
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::data_setup(int a) {
  if constexpr (heap_kind == 0) {
    (void)a;
  } else {
    if constexpr (std::is_same_v<X, ZKNode>) zk_smart_id_detail::node_data_setup(a);
    ZKFEModel* model = FE_Model_Ptr.get();
    if (extra_data_setup != nullptr && model != nullptr) extra_data_setup(model, a);
  }
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::append_object(const TYPE& ref_id_arg) {
  if constexpr (heap_kind != 1) {
    (void)ref_id_arg;
    return 0;
  } else {
    const int ref_id = ref_id_arg;
    ZKFEModel* model = FE_Model_Ptr.get();
    if (ref_id == 0 || model == nullptr || heap_accessor == nullptr || map_accessor == nullptr) return 0;
    ZKObject* heap = heap_accessor(model);
    SIdM<int, int>* map = map_accessor(model);
    if (heap == nullptr || map == nullptr || static_cast<void*>(heap) == static_cast<void*>(map)) return 0;
    AO_UM<X, X&>& objects = *static_cast<AO_UM<X, X&>*>(heap);
    const int n = map->GetSize();
    if (objects.GetSize() != n || (n > 0 && !(map->get_ref_id(n, 1) < ref_id))) return 0;
    SId& own = zk_own_smart_id(objects.GetAtGrowF(n + 1));
    const int r = map->append_id_ptr(ref_id, own.data_id_ptr, 1);
    if (r == 0) {
      objects.SetSize(n, -1);
      return 0;
    }
    *own.data_id_ptr = r;
    data_setup(r);
    return r;
  }
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::set_ref_ids(SId* ids, const TYPE* refs, int n) {
  SIdM<int, int>* map = n > 0 ? ids[0].bound_map() : nullptr;
  for (int i = 0; i < n; ++i) {
    SId& s = ids[i];
    const int ref_id = refs[i];
    // A null id is no own id and leaves no cell: set_ref_id's allocation alone.
    if (map == nullptr || ref_id == 0 || *s.data_id_ptr != 0) {
      s.set_ref_id(ref_id, -1);
      continue;
    }
    if (map->register_at(ref_id, s.data_id_ptr, ref_id, 1) != 0) {
      *s.data_id_ptr = ref_id;
      continue;
    }
    const int r = map->allocate_id_ptr(ref_id, s.data_id_ptr, ref_id, 1);
    if (r > 0) data_setup(r);
    *s.data_id_ptr = std::abs(r);
    if (r > 0) s.insert_data_object(r);
  }
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::join_all(SId* const* ids, int n) const {
  const int v = *data_id_ptr;
  SIdM<int, int>* map = v != 0 && n > 0 ? bound_map() : nullptr;
  if (map != nullptr && std::abs(v) > map->GetSize())
    zk_smart_id_detail::raise_assertion(__LINE__, zk_smart_id_detail::kImplSource, "id <= GetSize()");
  for (int i = 0; i < n; ++i) {
    SId& s = *ids[i];
    if (*s.data_id_ptr != 0) {
      s.join(*this);
      continue;
    }
    *s.data_id_ptr = v;
    if (map != nullptr) (*map)(std::abs(v)).allocate_id_ptr(s.data_id_ptr, -1);
  }
}

// ---------------------------------------------------------------------------------
// Reading.

template <class TYPE, class ARG_TYPE, class X>
TYPE SId<TYPE, ARG_TYPE, X>::get_ref_id() const {
  SIdM<int, int>* map = bound_map();
  const int v = *data_id_ptr;
  if (map == nullptr) return std::abs(v);
  // An id past the map's cells (a damaged archive) names no reference id.
  if (v < 1 || v > map->GetSize()) return 0;
  return map->get_ref_id(v, 1);
}

template <class TYPE, class ARG_TYPE, class X>
TYPE SId<TYPE, ARG_TYPE, X>::get_ref_id(int id) const {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return id;
  if (id < 1 || id > map->GetSize()) return 0;
  return map->get_ref_id(id, 1);
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::get_id(TYPE ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return ref_id;
  return map->get_id(ref_id, hint, 1);
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::get_id_ptr(TYPE ref_id, int hint) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) return ref_id;
  return map->get_id_ptr(ref_id, data_id_ptr, hint, 1);
}

template <class TYPE, class ARG_TYPE, class X>
int SId<TYPE, ARG_TYPE, X>::is_referenced() {
  const int v = std::abs(*data_id_ptr);
  SIdM<int, int>* map = bound_map();
  if (v == 0 || map == nullptr || v > map->GetSize()) return 0;
  return (*map)(v).number_of_id_ptrs() > 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// Changing.

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::set_ref_id(const TYPE& ref_id_arg, int id) {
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
  if (id < 0) id = ref_id;
  if (is_from_data_heap()) {
    const int v = std::abs(*data_id_ptr);
    if (v > map->GetSize() || map->get_ref_id(v, 1) != ref_id)
      zk_smart_id_detail::raise_assertion(__LINE__, zk_smart_id_detail::kImplSource, zk_smart_id_detail::kRenameOwnId);
    return;
  }
  if (*data_id_ptr != 0) remove_id_ptr_from_cell(std::abs(*data_id_ptr));
  const int r = allocate_id_ptr(ref_id, id);
  *data_id_ptr = std::abs(r);
  if (r > 0) insert_data_object(r);
}

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::attach_id(int id) {
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    *data_id_ptr = id;
    return;
  }
  if (id == *data_id_ptr) return;
  if (is_from_data_heap()) {
    const int v = std::abs(*data_id_ptr);
    if (id == v) return;
    if (id != 0) zk_smart_id_detail::raise_assertion(__LINE__, zk_smart_id_detail::kImplSource, "0");
    remove_id_ptr_from_cell(v);
    *data_id_ptr = 0;
    return;
  }
  if (*data_id_ptr != 0) {
    remove_id_ptr_from_cell(std::abs(*data_id_ptr));
    *data_id_ptr = 0;
  }
  if (id != 0) {
    allocate_id_ptr_from_cell(id);
    *data_id_ptr = id;
  }
}

template <class TYPE, class ARG_TYPE, class X>
SId<TYPE, ARG_TYPE, X>& SId<TYPE, ARG_TYPE, X>::operator=(const SId& src) {
  if (&src == this) return *this;
  base_id::operator=(src);
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    *data_id_ptr = *src.data_id_ptr;
    return *this;
  }
  if (is_from_data_heap()) {
    // An own id keeps its position and takes over the availability only.
    const int o = *src.data_id_ptr;
    if (o < 0)
      data_not_available();
    else if (o > 0)
      data_available();
    return *this;
  }
  if (*data_id_ptr != 0) remove_id_ptr_from_cell(std::abs(*data_id_ptr));
  *data_id_ptr = *src.data_id_ptr;
  if (*data_id_ptr != 0) allocate_id_ptr_from_cell(std::abs(*data_id_ptr));
  return *this;
}

template <class TYPE, class ARG_TYPE, class X>
SId<TYPE, ARG_TYPE, X>::~SId() {
  const int v = std::abs(*data_id_ptr);
  if (destructing_zelto == 0 && v != 0) {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model != nullptr && heap_accessor != nullptr && map_accessor != nullptr && heap_accessor(model) != nullptr &&
        map_accessor(model) != nullptr) {
      try {
        const bool own = is_from_data_heap();
        const int r = remove_id_ptr_from_cell(v);
        if (own && r <= 0) {
          SIdM<int, int>* map = map_accessor(model);
          zk_smart_id_detail::drop_cell(*map, v);
          if constexpr (heap_kind != 0) data_setup(-v);
        }
      } catch (ZKException* e) {
        e->Delete();  // a destructor cannot report: the map's own checks failed
      } catch (...) {
      }
    }
  }
  zk_smart_id_detail::delete_data_id(data_id_ptr);
}

// ---------------------------------------------------------------------------------
// Archive: the schema levels, then the stored value (or the reference id while the
// map's ref_id_serialization switch is on).

template <class TYPE, class ARG_TYPE, class X>
void SId<TYPE, ARG_TYPE, X>::Serialize(CArchive& ar) {
  base_id::Serialize(ar);
  SIdM<int, int>* map = bound_map();
  if (map == nullptr) {
    if (ar.IsStoring()) {
      ar << static_cast<int32_t>(*data_id_ptr);
    } else {
      int32_t v = 0;
      ar >> v;
      *data_id_ptr = v;
    }
    return;
  }
  if (map->ref_id_serialization != 0) {
    if (ar.IsStoring()) {
      ar << static_cast<int32_t>(get_ref_id());
    } else {
      int32_t r = 0;
      ar >> r;
      const int n = map->get_id(r, -1, 1);
      if (n > 0)
        set_ref_id(r, n);
      else
        attach_id(0);
    }
    return;
  }
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(*data_id_ptr);
    return;
  }
  int32_t v = 0;
  ar >> v;
  if (v != 0) zk_smart_id_detail::check_archived_id(ar, *map, v);
  // Read back into its object, an id that stays keeps its place in its cell.
  if (v != 0 && v == *data_id_ptr && zk_object_ptr_detail::ZKReadInPlace::active()) return;
  if (*data_id_ptr != 0) attach_id(0);
  *data_id_ptr = v;
  if (v != 0) zk_smart_id_detail::register_in_grown_cell(*map, std::abs(v), data_id_ptr);
}

#include "ZKFEModel/ZKElementSmartId.h"
