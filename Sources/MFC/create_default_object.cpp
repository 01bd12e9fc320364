// Creation of a default object from a class record or a registered class name.
#include <typeinfo>

#include "MFC/ZKModuleStateData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The object as a ZKObject, or null. A restore creates objects of a few classes by the
// thousand: the types found to be ZKObjects last on this thread spare the cast's search.
ZKObject* as_zk_object(CObject* object) {
  constexpr int kKept = 4;
  thread_local const std::type_info* kept[kKept] = {};
  const std::type_info* type = &typeid(*object);
  for (const std::type_info* k : kept)
    if (k == type) return static_cast<ZKObject*>(object);
  ZKObject* zk_object = dynamic_cast<ZKObject*>(object);
  if (zk_object != nullptr) {
    for (int i = kKept - 1; i > 0; --i) kept[i] = kept[i - 1];
    kept[0] = type;
  }
  return zk_object;
}

}  // namespace

ZKObject* ZKObject::create_default_object(CRuntimeClass* record) {
  if (record == nullptr) throw_zk(ZKException, 301, "");
  CObject* object = record->CreateObject();
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  // Every class the registry creates is a ZKObject; a class-library class is not one.
  ZKObject* zk_object = as_zk_object(object);
  if (zk_object == nullptr) {
    delete object;
    throw_zk(ZKException, 301, record->m_lpszClassName);
  }
  return zk_object;
}

ZKObject* ZKObject::create_default_object(LPCSTR class_name, LPCSTR module_name) {
  CRuntimeClass* record =
      module_name != nullptr ? get_CRuntimeClass_ptr(class_name, module_name) : get_CRuntimeClass_ptr(class_name, 0);
  if (record == nullptr) return nullptr;
  return create_default_object(record);
}

ZKObject* ZKObject::create_object_of_kind(LPCSTR class_name, const CRuntimeClass* kind, int quiet) {
  if (class_name == nullptr || class_name[0] == '\0') return nullptr;
  return create_object_of_kind(get_CRuntimeClass_ptr(class_name, quiet), kind);
}

ZKObject* ZKObject::create_object_of_kind(CRuntimeClass* record, const CRuntimeClass* kind) {
  if (record == nullptr || (kind != nullptr && !record->IsDerivedFrom(kind))) return nullptr;
  // Restored on every exit: a throwing constructor may have made itself current.
  struct CurrentModel {
    ZKFEModel* const saved = FE_Model_Ptr.get();
    ~CurrentModel() { FE_Model_Ptr.set(saved); }
  } current;
  return create_default_object(record);
}
