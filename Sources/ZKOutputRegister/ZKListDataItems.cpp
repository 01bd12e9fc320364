// The named-list items: an id list or a real list of the model's selections, found by
// name at every access.
#include "ZKOutputRegister/ZKListDataItems.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKTLSPointer.h"

// Publishes a named selection of the model as an output item, once for integer lists and once for
// real lists. Both classes hold only the selection's name, and the shared templates list_access,
// list_size and list_entry do the work for either element type. A look-up goes from access_data
// through named_list to the selection store of the current model, and the list it returns is what
// the size and entry calls later read through data_ptr. The list stays the model's property. The
// registration function adds an integer-list item once per label.
ZK_IMPLEMENT_OBJECT(ZKData_LIST_IDS, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_LIST_RVALS, ZKOutputDataAttr, 1)

namespace {

CString upper_label(const char* prefix, const CString& name) {
  // Only the name is raised to upper case, the prefix is taken as given: "SELECTION_IDS_" with
  // "top" gives "SELECTION_IDS_TOP". The items keep the name itself in its own spelling for the
  // search in the store.
  CString upper = name;
  upper.MakeUpper();
  return CString(prefix) + upper;
}

template <class List>
List* named_list(const CString& name) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || name.IsEmpty()) return nullptr;
  AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
  if (store == nullptr) return nullptr;
  int index = 0;
  // The cast is also the type check: a selection of this name that holds the other kind of list
  // comes back as null, just like a name that is not found.
  return dynamic_cast<List*>(get_object_ptr(*store, name.GetString(), index, -1, 0));
}

template <class List>
ZKObject* list_access(const CString& name, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  List* list = named_list<List>(name);
  // A named list is one single location, so the only valid first component is 1. An empty id
  // vector reads as 0 and fails the same test, and so does a list without entries.
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (list == nullptr || k != 1 || list->GetSize() < 1) return nullptr;
  status = ZK_DATA_FOUND;
  return list;
}

template <class List>
int list_size(ZKObject* data) {
  return data != nullptr ? static_cast<List*>(data)->GetSize() : 0;
}

template <class List>
void* list_entry(ZKObject* data, int item) {
  // Items count from 1. The static cast is unchecked, so data must be null or a pointer that
  // list_access returned for the same List type.
  if (data == nullptr || item < 1 || item > static_cast<List*>(data)->GetSize()) return nullptr;
  return &(*static_cast<List*>(data))(item);
}

void serialize_name(CArchive& ar, CString& name) {
  if (ar.IsStoring())
    ar << name;
  else
    ar >> name;
}

}  // namespace

ZKData_LIST_IDS::ZKData_LIST_IDS() : ZKOutputDataAttr("SELECTION_IDS", 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA, 0) {}
ZKData_LIST_IDS::ZKData_LIST_IDS(const char* n)
    : ZKOutputDataAttr(upper_label("SELECTION_IDS_", CString(n)).GetString(), 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA, 0),
      name(n) {}

ZKData_LIST_IDS& ZKData_LIST_IDS::operator=(const ZKData_LIST_IDS& src) {
  ZKOutputDataAttr::operator=(src);
  name = src.name;
  // The pointer belongs to the source's last look-up, so the copy starts without data and needs
  // its own access_data call first.
  data_ptr = nullptr;
  return *this;
}

void ZKData_LIST_IDS::Serialize(CArchive& ar) {
  // The base part comes first in both directions, then the name. The list is not written, because
  // it is found again by name.
  ZKOutputDataAttr::Serialize(ar);
  serialize_name(ar, name);
}

CString ZKData_LIST_IDS::item_label(int item) const {
  CString text;
  // The blank is dropped from 100 on, which keeps the label five characters wide: "Id 42" and
  // "Id100".
  text.Format(item < 100 ? "Id %i" : "Id%i", item);
  return text;
}

void* ZKData_LIST_IDS::item_ptr(int item) const { return list_entry<AB_UM<int, int>>(data_ptr, item); }
int ZKData_LIST_IDS::number_of_items() const { return list_size<AB_UM<int, int>>(data_ptr); }
ZKObject* ZKData_LIST_IDS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  return list_access<AB_UM<int, int>>(name, ids, status, depth);
}

ZKData_LIST_RVALS::ZKData_LIST_RVALS() : ZKOutputDataAttr("SELECTION_IDS", 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA, 0) {}
ZKData_LIST_RVALS::ZKData_LIST_RVALS(const char* n)
    : ZKOutputDataAttr(upper_label("SELECTION_RVALS_", CString(n)).GetString(), 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA,
                       0),
      name(n) {}

ZKData_LIST_RVALS& ZKData_LIST_RVALS::operator=(const ZKData_LIST_RVALS& src) {
  ZKOutputDataAttr::operator=(src);
  name = src.name;
  data_ptr = nullptr;
  return *this;
}

void ZKData_LIST_RVALS::Serialize(CArchive& ar) {
  ZKOutputDataAttr::Serialize(ar);
  serialize_name(ar, name);
}

CString ZKData_LIST_RVALS::item_label(int item) const {
  CString text;
  text.Format("Id %i", item);
  return text;
}

void* ZKData_LIST_RVALS::item_ptr(int item) const { return list_entry<AB_UM<double, double>>(data_ptr, item); }
int ZKData_LIST_RVALS::number_of_items() const { return list_size<AB_UM<double, double>>(data_ptr); }
ZKObject* ZKData_LIST_RVALS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // Same path as the integer item; only the List type differs, so a real-valued selection is
  // needed for a hit.
  return list_access<AB_UM<double, double>>(name, ids, status, depth);
}

void zk_register_list_ids_item(ZKOutputRegister& output_register, const char* name) {
  const CString label = upper_label("SELECTION_IDS_", CString(name));
  // The search uses the same label that the constructor builds, so a second call with the same
  // name finds the first item and registers nothing. The new item is handed to the register and no
  // pointer to it is kept here.
  int id = output_register.find_data_attr(label.GetString(), ZK_LOCATION_OUTPUT_DATA, -1, 0);
  if (id < 1) output_register.register_data(new ZKData_LIST_IDS(name), id, nullptr, nullptr, 1);
}
