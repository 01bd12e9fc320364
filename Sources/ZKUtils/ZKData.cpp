// Defaults of a data item with no items.
#include "ZKUtils/ZKData.h"

ZK_IMPLEMENT_OBJECT(ZKData, ZKObject, 1)

void ZKData::Serialize(CArchive& ar) { ZKObject::Serialize(ar); }

CString ZKData::description() const { return "ZKData - No description"; }
int ZKData::type_of_items() const { return 0; }
CString ZKData::item_label(int) const { return "NONE"; }

int ZKData::item_type(int) const {
  // The mixed marker is no type of a single item, so 0 is given instead. A class with mixed items
  // has to override this for zero() to reach them by type.
  const int type = type_of_items();
  return type == ZK_ITEMS_MIXED ? 0 : type;
}

unsigned int ZKData::data_format() const { return 0; }
CString ZKData::item_units(int) const { return "None"; }
void* ZKData::item_ptr(int) const { return nullptr; }
int ZKData::number_of_items() const { return 0; }

void ZKData::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The address of the runtime class tells classes apart only within the running process; it must
  // not be stored for a later run.
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(static_cast<int64_t>(number_of_items()));
  keys.extra_key = extra;
}

void ZKData::zero() {
  const int n = number_of_items();
  // Items are numbered from 1. Those without storage are skipped, and types not listed in the
  // switch keep their value.
  for (int i = 1; i <= n; ++i) {
    void* p = item_ptr(i);
    if (p == nullptr) continue;
    switch (item_type(i)) {
      case ZK_ITEM_INT:
      case ZK_ITEM_INT_3:
      case ZK_ITEM_INT_4: *static_cast<int32_t*>(p) = 0; break;
      case ZK_ITEM_STRING: static_cast<CString*>(p)->Empty(); break;
      case ZK_ITEM_REAL: *static_cast<double*>(p) = 0.0; break;
      default: break;
    }
  }
}
