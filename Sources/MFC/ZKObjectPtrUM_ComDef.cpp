// Class tags of owning holders in archives. The writer numbers classes by their
// position in the class-name map, which is sorted by name: a new class is written as
// its position after the insertion followed by its name, a known one as minus its
// position. The reader inserts at the same positions, so later tags agree.
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKClassNameAliases.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKUtils/ZKArchiveBytes.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKClassPositionGuess.h"

namespace {

const char kSource[] = "Sources/Include/MFC/ZKObjectPtrUM_ComDef";

template <class E, class... A>
[[noreturn]] void raise(int line, int number, const A&... args) {
  throw zk_make_exception<E>(line, kSource, __TIMESTAMP__, "ZKUtils_MFC", number, args...);
}

typedef ZKMasterSlavePair<const char*, void*> NameEntry;

// Reads the name of a new class; its length must fit in the rest of the archive.
CRuntimeClass* read_new_class(CArchive& ar) {
  int32_t length = 0;
  ar >> length;
  if (length <= 0 || !zk_archive_holds(ar, static_cast<unsigned long long>(length)))
    raise<ZKException>(__LINE__, 303, "class_name_length > 0 && class_name_length <= archive_bytes_left");
  std::unique_ptr<char[]> name(new (std::nothrow) char[std::size_t(length) + 1]);
  if (!name) raise<ZKAllocExc>(__LINE__, 401);
  ar.EnsureRead(name.get(), static_cast<UINT>(length));
  name[length] = '\0';
  const std::string* current = zk_find_class_alias(zk_earlier_class_names(), name.get());
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(current != nullptr ? current->c_str() : name.get(), 0);
  if (record == nullptr) raise<ZKException>(__LINE__, 303, "run_time_class_ptr");
  return record;
}

// A snapshot stores a holder per element, step and point, of a few classes: the guess
// spares the search by name. Only a record that entered its name itself stands for it.
ZKClassPositionGuess name_guess;

int known_name_position(const CRuntimeClass* record) {
  return name_guess.known(record, *ZKObject::class_name_heap_ptr,
                          [record](const NameEntry& e) { return e.slave_val == static_cast<const void*>(record); });
}

void remember_name_position(const CRuntimeClass* record, int position) {
  if (position < 1 || ZKObject::class_name_heap_ptr->GetAtF(position).slave_val != static_cast<const void*>(record))
    return;
  name_guess.remember(record, position);
}

}  // namespace

namespace zk_object_ptr_detail {

void delete_before_loading(ZKObject* object) {
  if (object == nullptr) return;
  typedef SIdM<int, int> SmartIds;
  const bool switched = SmartIds::is_allowed_zero_refs_in_ZKSmartIdCell() == 0;
  if (switched) SmartIds::enable_zero_refs_in_ZKSmartIdCell();
  try {
    delete object;
  } catch (...) {
    if (switched) SmartIds::disable_zero_refs_in_ZKSmartIdCell();
    throw;
  }
  if (switched) SmartIds::disable_zero_refs_in_ZKSmartIdCell();
}

namespace {

// A class not at its guessed place: entered into the map (or found there) and tagged.
[[gnu::noinline]] void store_class_by_name(CArchive& ar, CRuntimeClass* record) {
  const char* name = record->m_lpszClassName;
  const int position = ZKObject::class_name_heap_ptr->allocate_id(NameEntry{name, record});
  remember_name_position(record, position < 0 ? -position : position);
  ar << static_cast<int32_t>(position);
  if (position > 0) {
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    ar << length;
    ar.Write(name, static_cast<UINT>(length));
  }
}

}  // namespace

void store_class(CArchive& ar, const ZKObject& object) {
  CRuntimeClass* record = object.GetRuntimeClass();
  const int known = known_name_position(record);
  if (known > 0) {
    ar << static_cast<int32_t>(-known);
    return;
  }
  store_class_by_name(ar, record);
}

namespace {
thread_local ZKLoadClassFilter load_class_filter = nullptr;
}  // namespace

ZKLoadClassFilter set_load_class_filter(ZKLoadClassFilter filter) {
  const ZKLoadClassFilter previous = load_class_filter;
  load_class_filter = filter;
  return previous;
}

CRuntimeClass* load_class(CArchive& ar) {
  int32_t tag = 0;
  ar >> tag;
  if (tag == 0) return nullptr;
  ZKClassNameMap& map = *ZKObject::class_name_heap_ptr;
  CRuntimeClass* record = nullptr;
  if (tag < 0) {
    // A class seen before: its position must be in the map.
    if (tag == INT32_MIN || -tag > map.GetSize()) raise<ZKException>(__LINE__, 301, "");
    record = static_cast<CRuntimeClass*>(map.GetAtF(-tag).slave_val);
    if (record == nullptr) raise<ZKException>(__LINE__, 301, "");
  } else {
    // A new class: the writer's position after its insertion, at most one past the end.
    if (tag > map.GetSize() + 1) raise<ZKException>(__LINE__, 303, "class_id <= class_name_heap_ptr->GetSize() + 1");
    record = read_new_class(ar);
    map.InsertAtF(tag, NameEntry{record->m_lpszClassName, record}, 1);
  }
  if (load_class_filter != nullptr && !load_class_filter(record))
    raise<ZKException>(__LINE__, 303, "run_time_class_ptr accepted by the archive's reader");
  return record;
}

ZKObject* create_loaded_class(CRuntimeClass* record, CRuntimeClass* base_class) {
  // The holder keeps the object as its own class: another class would be misread.
  ZKObject* object = ZKObject::create_object_of_kind(record, base_class);
  if (object == nullptr) raise<ZKException>(__LINE__, 303, "run_time_class_ptr->IsDerivedFrom(holder_class)");
  return object;
}

ZKObject* load_class_and_create(CArchive& ar, CRuntimeClass* base_class) {
  CRuntimeClass* record = load_class(ar);
  return record != nullptr ? create_loaded_class(record, base_class) : nullptr;
}

namespace {
thread_local bool reading_in_place = false;
}  // namespace

ZKReadInPlace::ZKReadInPlace(bool on) : previous_(reading_in_place) { reading_in_place = on; }

ZKReadInPlace::~ZKReadInPlace() { reading_in_place = previous_; }

bool ZKReadInPlace::active() { return reading_in_place; }

}  // namespace zk_object_ptr_detail
