// The output register: construction, copying, archive, the hash index and the per-id
// accessors.
#include "ZKOutputRegister/ZKOutputRegister.h"

#include <typeinfo>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKPrefetch.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKOutputRegister, ZKOutputRegisterEntries, 1)

IMPLEMENT_TEMPLATE_CLASS_NAME("class Op<class ZKDataAttr * __ptr64>", Op<ZKDataAttr*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp<class Op<class ZKDataAttr * __ptr64>,class Op<class ZKDataAttr * __ptr64> & __ptr64>",
    ZKOutputRegisterEntries)

ZKOutputRegister::ZKOutputRegister(const ZKOutputRegister& src)
    : ZKOutputRegisterEntries(src), object_cache(src.object_cache), hash_index(src.hash_index) {}

ZKOutputRegister& ZKOutputRegister::operator=(const ZKOutputRegister& src) {
  if (&src == this) return *this;
  ZKOutputRegisterEntries::operator=(src);
  object_cache = src.object_cache;
  hash_index = src.hash_index;
  return *this;
}

namespace {

// Result classes whose loading sets every field a new object of theirs has besides its
// archive: read into an item of the same class, it ends as a new one read from the same
// bytes would.
bool reads_as_new_item(const CRuntimeClass* record) { return record == ZKData_MONITOR_SET::GetThisClass(); }

// One entry as its holder reads it, an item of a class that reads as a new one read into
// the item that is there.
void load_entry(CArchive& ar, Op<ZKDataAttr*>& entry) {
  namespace detail = zk_object_ptr_detail;
  entry.ZKObject::Serialize(ar);
  CString note;
  ar >> note;
  entry.data_note(note);
  ZKDataAttr* held = entry;
  ZKDataAttr* loaded = nullptr;
  if (held != nullptr && reads_as_new_item(held->GetRuntimeClass())) {
    CRuntimeClass* record = detail::load_class(ar);
    if (record == held->GetRuntimeClass()) {
      held->Serialize(ar);
      return;
    }
    detail::delete_before_loading(entry.detach());
    if (record == nullptr) return;
    loaded = static_cast<ZKDataAttr*>(detail::create_loaded_class(record, ZKDataAttr::GetThisClass()));
  } else {
    detail::delete_before_loading(entry.detach());
    loaded = static_cast<ZKDataAttr*>(detail::load_class_and_create(ar, ZKDataAttr::GetThisClass()));
    if (loaded == nullptr) return;
  }
  try {
    loaded->Serialize(ar);
  } catch (...) {
    delete loaded;
    throw;
  }
  entry = loaded;
}

// What the hash index keys an entry by: its item's label and location type.
struct IndexKey {
  bool present = false;
  CString label;
  int loc_type = 0;
  explicit IndexKey(const ZKDataAttr* a) {
    if (a == nullptr) return;
    present = true;
    label = a->label();
    loc_type = a->get_loc_type();
  }
  bool operator==(const IndexKey& o) const {
    return present == o.present && loc_type == o.loc_type && label == o.label;
  }
};

// An entry's item and texts are brought into the cache some entries before their turn:
// the register's many items and their texts lie apart in memory, and an entry's archive
// waits on each of them in turn. The item and its note first, its own name (which only
// the item's address leads to) nearer its turn.
constexpr int kItemsAhead = 8;
constexpr int kTextsAhead = 4;

// A text's characters, and with them the block's header just before them.
void fetch_text(const CString& text) { __builtin_prefetch(text.GetString()); }

void fetch_item(const ZKOutputRegisterEntries& entries, int i) {
  if (i > entries.GetSize()) return;
  const Op<ZKDataAttr*>& entry = entries(i);
  fetch_text(entry.data_note());
  if (const ZKDataAttr* item = entry) {
    zk_prefetch_bytes(item, 4 * 64);
  }
}

void fetch_item_texts(const ZKOutputRegisterEntries& entries, int i) {
  if (i > entries.GetSize()) return;
  const ZKDataAttr* item = entries(i);
  if (item != nullptr && typeid(*item) == typeid(ZKData_MONITOR_SET))
    fetch_text(static_cast<const ZKData_MONITOR_SET*>(item)->monitored_name);
}

void fetch_ahead(const ZKOutputRegisterEntries& entries, int i) {
  fetch_item(entries, i + kItemsAhead);
  fetch_item_texts(entries, i + kTextsAhead);
}

// The entries as their array writes them.
void store_entries(CArchive& ar, ZKOutputRegisterEntries& entries) {
  entries.ZKObject::Serialize(ar);
  const int n = entries.GetSize();
  ar.WriteCount(DWORD_PTR(n));
  for (int i = 1; i <= n; ++i) {
    fetch_ahead(entries, i);
    entries(i).Serialize(ar);
  }
}

// The entries as their array reads them, each by load_entry: a step snapshot's restore
// spares the many monitor-set items their deletion and creation. True when every entry
// read has the label and location type of the item there before, which the hash index
// still holds.
bool load_entries_in_place(CArchive& ar, ZKOutputRegisterEntries& entries) {
  entries.ZKObject::Serialize(ar);
  const int n = zk_read_archive_count(ar, zk_archive_element_bytes<Op<ZKDataAttr*>>::value, __FILE__, __LINE__);
  bool same_keys = n == entries.GetSize();
  entries.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    fetch_ahead(entries, i);
    Op<ZKDataAttr*>& entry = entries(i);
    const IndexKey before(entry);
    load_entry(ar, entry);
    same_keys = same_keys && IndexKey(entry) == before;
  }
  return same_keys;
}

}  // namespace

void ZKOutputRegister::Serialize(CArchive& ar) {
  bool index_holds = false;
  if (ar.IsStoring())
    store_entries(ar, *this);
  else if (ZKStepSnapshotForm::step_index() != 0)
    index_holds = load_entries_in_place(ar, *this);
  else
    ZKOutputRegisterEntries::Serialize(ar);
  if ((ZKObject::info_for_object & 1) != 0)
    object_cache.Serialize(ar);
  else if (ar.IsLoading())
    object_cache.RemoveAll();
  if (ar.IsLoading()) {
    // Entry order is the data id.
    for (int i = 1; i <= GetSize(); ++i)
      if (ZKDataAttr* a = data_attr(i)) a->set_data_id(i);
    if (!index_holds) rebuild_registered_hash_data_attribs();
  }
}

// ---- hashes ----

namespace {

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

uint64_t fnv1a(const unsigned char* bytes, size_t n) {
  uint64_t h = kFnvOffset;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kFnvPrime;
  return h;
}

}  // namespace

uint64_t ZKOutputRegister::hash_data_attrib(const char* name, int loc_type) {
  const uint32_t t = static_cast<uint32_t>(loc_type);
  const unsigned char type_bytes[4] = {static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 8),
                                       static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 24)};
  uint64_t seed = fnv1a(type_bytes, 4);
  const uint64_t h =
      name != nullptr ? fnv1a(reinterpret_cast<const unsigned char*>(name), std::char_traits<char>::length(name))
                      : kFnvOffset;
  seed ^= h + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
  return seed;
}

int32_t ZKOutputRegister::hash_name(const char* name) { return zk_note_hash(name); }

// ---- the index ----

bool ZKOutputRegister::entry_is(int id, const char* name, unsigned int loc_type) const {
  const ZKDataAttr* a = data_attr(id);
  if (a == nullptr || static_cast<unsigned int>(a->get_loc_type()) != loc_type) return false;
  return a->label() == (name != nullptr ? name : "");
}

void ZKOutputRegister::index_entry(int id, const char* name, unsigned int loc_type) {
  const uint64_t key = hash_data_attrib(name, static_cast<int>(loc_type));
  auto range = hash_index.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (entry_is(it->second, name, loc_type)) return;  // the older id stays
  hash_index.emplace(key, id);
}

void ZKOutputRegister::rebuild_registered_hash_data_attribs() {
  hash_index.clear();
  for (int i = 1; i <= GetSize(); ++i) {
    const ZKDataAttr* a = data_attr(i);
    if (a == nullptr) continue;
    const CString name = a->label();
    index_entry(i, name, static_cast<unsigned int>(a->get_loc_type()));
  }
}

// ---- per-id accessors ----

ZKDataAttr* ZKOutputRegister::data_attr(int id) const {
  if (id < 1 || id > GetSize()) return nullptr;
  return static_cast<ZKDataAttr*>((*this)(id));
}

int ZKOutputRegister::data_format(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? static_cast<int>(a->data_format()) : 0;
}

int ZKOutputRegister::get_loc_dim(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? a->get_loc_dim() : 0;
}

int ZKOutputRegister::identification(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? static_cast<int>(a->identification()) : 0;
}

int ZKOutputRegister::interpolateable(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? a->interpolateable() : 0;
}

int ZKOutputRegister::post_processing_flag(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? static_cast<int>(a->post_processing_flag()) : 0;
}

unsigned int ZKOutputRegister::get_loc_type(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? static_cast<unsigned int>(a->get_loc_type()) : 0u;
}

int ZKOutputRegister::parent_data_type(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? a->parent_data_type() : -1;
}

CString ZKOutputRegister::label(int id) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? a->label() : CString("Unknown");
}

CString ZKOutputRegister::get_loc_label(int id, int component) const {
  const ZKDataAttr* a = data_attr(id);
  return a != nullptr ? a->get_loc_label(component) : CString("Unknown");
}

ZKOutputRegister& zk_current_output_register() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->output_register;
}
