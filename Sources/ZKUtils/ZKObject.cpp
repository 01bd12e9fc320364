// The object root: its class record, the schema-number block of every archived object
// and the two process-wide maps of the archive being written or read.
#include "ZKUtils/ZKObject.h"

#include <cstdint>
#include <cstring>

#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKClassPositionGuess.h"

CRuntimeClass ZKObject::classZKObject = {"ZKObject", (int)sizeof(ZKObject), 2,
                                         &ZKObject::CreateObject, &ZKObject::_GetBaseClass,
                                         nullptr, nullptr};
static AFX_CLASSINIT _init_ZKObject(&ZKObject::classZKObject);

CRuntimeClass* ZKObject::GetThisClass() { return &classZKObject; }
CRuntimeClass* ZKObject::_GetBaseClass() { return RUNTIME_CLASS(CObject); }
CRuntimeClass* ZKObject::GetRuntimeClass() const { return &classZKObject; }
CObject* ZKObject::CreateObject() { return new (std::nothrow) ZKObject; }
ZKObject* ZKObject::copy_constructor(const ZKObject& src) { return new (std::nothrow) ZKObject(src); }

ZKClassVersionMap* ZKObject::class_version_heap_ptr = nullptr;
ZKClassNameMap* ZKObject::class_name_heap_ptr = nullptr;
int32_t ZKObject::data_restoring_in_progress = 0;
int32_t ZKObject::info_for_object = 0;

namespace {

// The maps live from library load to library unload.
struct ArchiveMapsLifetime {
  ArchiveMapsLifetime() {
    ZKObject::class_version_heap_ptr = new ZKClassVersionMap;
    ZKObject::class_name_heap_ptr = new ZKClassNameMap;
  }
  ~ArchiveMapsLifetime() {
    delete ZKObject::class_name_heap_ptr;
    ZKObject::class_name_heap_ptr = nullptr;
    delete ZKObject::class_version_heap_ptr;
    ZKObject::class_version_heap_ptr = nullptr;
  }
};
ArchiveMapsLifetime archive_maps_lifetime;

ZKClassPositionGuess version_guess;

// The record's position in the version map when the guess holds, else 0.
inline int known_position(const CRuntimeClass* record) {
  return version_guess.known(record, *ZKObject::class_version_heap_ptr, [record](const ZKMasterSlavePair<void*, int>& e) {
    return e.master_val == static_cast<const void*>(record);
  });
}

void remember_position(const CRuntimeClass* record, int position) { version_guess.remember(record, position); }

// One unsigned 32-bit number per class level not yet seen in this archive, from the
// object's own class down to ZKObject. A level already in the map had its bases
// entered with it, so the walk stops there.
[[gnu::noinline]] void enter_class_levels(CArchive& ar, CRuntimeClass* record) {
  const CRuntimeClass* own = record;
  ZKClassVersionMap& map = *ZKObject::class_version_heap_ptr;
  while (record != nullptr && record != RUNTIME_CLASS(CObject)) {
    const ZKMasterSlavePair<void*, int> entry = {record, static_cast<int>(record->m_wSchema)};
    const int position = map.allocate_id(entry, -1, 0, 0, 1, nullptr, nullptr, 1);
    if (record == own) remember_position(own, position < 0 ? -position : position);
    if (position < 0) break;
    if (ar.IsStoring()) {
      ar << static_cast<unsigned int>(record->m_wSchema);
    } else {
      unsigned int stored = 0;
      ar >> stored;
      map(position).slave_val = static_cast<int>(stored);
    }
    record = record->m_pfnGetBaseClass != nullptr ? record->m_pfnGetBaseClass() : nullptr;
  }
}

}  // namespace

// Every archived object passes here: a class met before in this archive costs only the
// look at its guessed place.
void ZKObject::Serialize(CArchive& ar) {
  CRuntimeClass* record = GetRuntimeClass();
  if (known_position(record) > 0) return;
  enter_class_levels(ar, record);
}

int ZKObject::get_archive_version_id(const CRuntimeClass* record) {
  int position = known_position(record);
  if (position == 0) {
    const ZKMasterSlavePair<void*, int> key = {const_cast<CRuntimeClass*>(record), 0};
    position = class_version_heap_ptr->get_id(key, -1, 0, 0, 1, nullptr, nullptr, 1);
    remember_position(record, position);
  }
  return position > 0 ? class_version_heap_ptr->GetAtF(position).slave_val : -1;
}

LPCSTR ZKObject::ClassName() const { return GetRuntimeClass()->m_lpszClassName; }

LPCSTR ZKObject::ClassName(const CRuntimeClass* record) {
  return record != nullptr ? record->m_lpszClassName : nullptr;
}

int ZKObject::ClassSize(const CRuntimeClass* record) { return record != nullptr ? record->m_nObjectSize : 0; }

CRuntimeClass* ZKObject::GetBaseRuntimeClass() const {
  const CRuntimeClass* record = GetRuntimeClass();
  return record->m_pfnGetBaseClass != nullptr ? record->m_pfnGetBaseClass() : nullptr;
}

LPCSTR ZKObject::BaseClassName() const { return ClassName(GetBaseRuntimeClass()); }

int ZKObject::comprises_class(LPCSTR class_name) const {
  for (const CRuntimeClass* record = GetRuntimeClass(); record != nullptr;
       record = record->m_pfnGetBaseClass != nullptr ? record->m_pfnGetBaseClass() : nullptr) {
    if (std::strncmp(record->m_lpszClassName, class_name, 8) == 0) return 1;
  }
  return 0;
}
