// The (int, pointer) array and id map that own the objects of their values.
#include <typeinfo>

#include "MFC/ZKTemplateInstances.h"
#include "ZKUtils/ZKException.h"

namespace {

typedef ZKMasterSlavePair<int, void*> Entry;

ZKObject* owned_object(const Entry& e) { return static_cast<ZKObject*>(e.slave_val); }

// Deletes the objects of all values, first to last, and clears the values.
void delete_values(Entry* entries, int n) {
  for (int i = 0; i < n; ++i) {
    delete owned_object(entries[i]);
    entries[i].slave_val = nullptr;
  }
}

void clear_values(Entry* entries, int n) {
  for (int i = 0; i < n; ++i) entries[i].slave_val = nullptr;
}

// The values were copied from another owner: each becomes a copy of its object. When a
// copy cannot be made, that value and the ones after it are cleared and 401 is raised;
// the values before it are owned copies.
void copy_values(Entry* entries, int n) {
  for (int i = 0; i < n; ++i) {
    const ZKObject* object = owned_object(entries[i]);
    if (object == nullptr) continue;
    ZKObject* copy = nullptr;
    try {
      copy = object->get_copy_constructor_ptr()(*object);
    } catch (...) {
      clear_values(entries + i, n - i);
      throw;
    }
    if (copy == nullptr) {
      clear_values(entries + i, n - i);
      throw_zk(ZKAllocExc, 401);
    }
    entries[i].slave_val = copy;
  }
}

// Copy construction of either class: the base has copied the entries.
template <class C>
void own_copied_values(C& target) {
  try {
    copy_values(target.GetData(), target.GetSize());
  } catch (...) {
    delete_values(target.GetData(), target.GetSize());
    throw;
  }
}

template <class C, class BASE>
C& assign_owning(C& target, const C& src) {
  if (&src == &target) return target;
  delete_values(target.GetData(), target.GetSize());
  static_cast<BASE&>(target) = static_cast<const BASE&>(src);
  copy_values(target.GetData(), target.GetSize());
  return target;
}

// Stored values are addresses of the writing process: loading keeps the keys only.
template <class C, class BASE>
void serialize_owning(C& target, CArchive& ar) {
  if (ar.IsStoring()) {
    target.BASE::Serialize(ar);
    return;
  }
  delete_values(target.GetData(), target.GetSize());
  try {
    target.BASE::Serialize(ar);
  } catch (...) {
    clear_values(target.GetData(), target.GetSize());
    throw;
  }
  clear_values(target.GetData(), target.GetSize());
}

typedef AB_UM<Entry, Entry> HeapBase;
typedef ZKIdsMapUM<Entry, Entry> MapBase;

}  // namespace

// ---- ZKIntZKVoidPtrPairHeapWithDtor ----

ZKIntZKVoidPtrPairHeapWithDtor::ZKIntZKVoidPtrPairHeapWithDtor(const ZKIntZKVoidPtrPairHeapWithDtor& src)
    : HeapBase(src) {
  own_copied_values(*this);
}

ZKIntZKVoidPtrPairHeapWithDtor::~ZKIntZKVoidPtrPairHeapWithDtor() { delete_values(GetData(), GetSize()); }

ZKIntZKVoidPtrPairHeapWithDtor& ZKIntZKVoidPtrPairHeapWithDtor::operator=(const ZKIntZKVoidPtrPairHeapWithDtor& src) {
  return assign_owning<ZKIntZKVoidPtrPairHeapWithDtor, HeapBase>(*this, src);
}

ZKObject& ZKIntZKVoidPtrPairHeapWithDtor::operator=(const ZKObject& src) {
  return *this = dynamic_cast<const ZKIntZKVoidPtrPairHeapWithDtor&>(src);
}

ZKObject* ZKIntZKVoidPtrPairHeapWithDtor::copy_constructor(const ZKObject& src) {
  return new (std::nothrow) ZKIntZKVoidPtrPairHeapWithDtor(dynamic_cast<const ZKIntZKVoidPtrPairHeapWithDtor&>(src));
}

void ZKIntZKVoidPtrPairHeapWithDtor::Serialize(CArchive& ar) {
  serialize_owning<ZKIntZKVoidPtrPairHeapWithDtor, HeapBase>(*this, ar);
}

// ---- ZKIntZKVoidPtrPairIdsMapWithDTor ----

ZKIntZKVoidPtrPairIdsMapWithDTor::ZKIntZKVoidPtrPairIdsMapWithDTor(const ZKIntZKVoidPtrPairIdsMapWithDTor& src)
    : MapBase(src) {
  own_copied_values(*this);
}

ZKIntZKVoidPtrPairIdsMapWithDTor::~ZKIntZKVoidPtrPairIdsMapWithDTor() { delete_values(GetData(), GetSize()); }

ZKIntZKVoidPtrPairIdsMapWithDTor& ZKIntZKVoidPtrPairIdsMapWithDTor::operator=(
    const ZKIntZKVoidPtrPairIdsMapWithDTor& src) {
  return assign_owning<ZKIntZKVoidPtrPairIdsMapWithDTor, MapBase>(*this, src);
}

ZKObject& ZKIntZKVoidPtrPairIdsMapWithDTor::operator=(const ZKObject& src) {
  return *this = dynamic_cast<const ZKIntZKVoidPtrPairIdsMapWithDTor&>(src);
}

ZKObject* ZKIntZKVoidPtrPairIdsMapWithDTor::copy_constructor(const ZKObject& src) {
  return new (std::nothrow)
      ZKIntZKVoidPtrPairIdsMapWithDTor(dynamic_cast<const ZKIntZKVoidPtrPairIdsMapWithDTor&>(src));
}

void ZKIntZKVoidPtrPairIdsMapWithDTor::Serialize(CArchive& ar) {
  serialize_owning<ZKIntZKVoidPtrPairIdsMapWithDTor, MapBase>(*this, ar);
}
