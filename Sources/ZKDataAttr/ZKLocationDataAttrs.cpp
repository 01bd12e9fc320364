// The location bases of data attributes: construction, archive, labels, layout keys
// and when a new location needs its record looked up again.
#include "ZKFEModel/ZKLocationDataAttrs.h"

ZK_IMPLEMENT_OBJECT(ZKOutputDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKNodalDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElemDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElemNodalDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElemIntPointDataAttr, ZKDataAttr, 2)
ZK_IMPLEMENT_OBJECT(ZKLoadCaseDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElementTypeDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKGeometryDataAttr, ZKDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKMaterialDataAttr, ZKDataAttr, 1)

namespace {

void serialize_label(CArchive& ar, CString& label) {
  if (ar.IsStoring())
    ar << label;
  else
    ar >> label;
}

// The class filter is archived by its registered name ("" for none).
void serialize_filter(CArchive& ar, CRuntimeClass*& filter) {
  if (ar.IsStoring()) {
    CString name = filter != nullptr ? filter->m_lpszClassName : "";
    ar << name;
    return;
  }
  CString name;
  ar >> name;
  filter = name.IsEmpty() ? nullptr : ZKObject::get_CRuntimeClass_ptr(name, 1);
}

// Keys "class, items": the class record, the number of items and the caller's value.
void class_and_items_keys(const ZKDataAttr& attr, ZKDataAttrKeys& keys, uint64_t extra) {
  keys.class_key = reinterpret_cast<uint64_t>(attr.GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(static_cast<int64_t>(attr.number_of_items()));
  keys.extra_key = extra;
}

// 1 without a current record or when one of the first `compared` components differs.
int components_differ(const ZKDataAttr& attr, const AB_UM<int, int>& ids, int compared) {
  if (attr.current_record == nullptr) return 1;
  for (int i = 1; i <= compared; ++i) {
    const int a = i <= ids.GetSize() ? ids(i) : 0;
    const int b = i <= attr.location_id.GetSize() ? attr.location_id(i) : 0;
    if (a != b) return 1;
  }
  return 0;
}

CString column_label(int component, std::initializer_list<const char*> labels) {
  int i = 1;
  for (const char* l : labels)
    if (i++ == component) return CString(l);
  return CString("Unknown");
}

}  // namespace

// ---- ZKOutputDataAttr ----

ZKOutputDataAttr::ZKOutputDataAttr(int thread)
    : ZKDataAttr(ZK_LOCATION_OUTPUT_DATA, 0, 0, 0, 0, thread) {}

ZKOutputDataAttr::ZKOutputDataAttr(const char* label, unsigned int identification, unsigned int post_processing_flag,
                                   int interpolateable, unsigned int data_format, const char* location_name,
                                   int thread)
    : ZKDataAttr(location_name != nullptr ? location_name : ZK_LOCATION_OUTPUT_DATA, identification,
                 post_processing_flag, interpolateable, data_format, thread),
      label_text(label != nullptr ? label : "") {}

ZKOutputDataAttr& ZKOutputDataAttr::operator=(const ZKOutputDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKOutputDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

void ZKOutputDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_items_keys(*this, keys, extra);
}

CString ZKOutputDataAttr::get_loc_label(int component) const { return column_label(component, {"Id"}); }

// ---- ZKNodalDataAttr ----

ZKNodalDataAttr::ZKNodalDataAttr() : ZKDataAttr(ZK_LOCATION_NODES, 0, 0, 0, 0, 0) {}

ZKNodalDataAttr::ZKNodalDataAttr(CString label, unsigned int identification, unsigned int post_processing_flag,
                                 int interpolateable, unsigned int data_format, int thread)
    : ZKDataAttr(ZK_LOCATION_NODES, identification, post_processing_flag, interpolateable, data_format, thread),
      label_text(label) {}

ZKNodalDataAttr& ZKNodalDataAttr::operator=(const ZKNodalDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKNodalDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

void ZKNodalDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_items_keys(*this, keys, extra);
}

CString ZKNodalDataAttr::get_loc_label(int component) const { return column_label(component, {"Node"}); }

// ---- ZKElemDataAttr ----

ZKElemDataAttr::ZKElemDataAttr() : ZKDataAttr(ZK_LOCATION_ELEMENTS, 0, 0, 0, 0, 0) {}

ZKElemDataAttr::ZKElemDataAttr(CString label, unsigned int identification, unsigned int post_processing_flag,
                               int interpolateable, unsigned int data_format)
    : ZKDataAttr(ZK_LOCATION_ELEMENTS, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label) {}

ZKElemDataAttr& ZKElemDataAttr::operator=(const ZKElemDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKElemDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

void ZKElemDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_items_keys(*this, keys, extra);
}

// The record follows the element group: every component but the last is compared.
int ZKElemDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) {
  return components_differ(*this, ids, ids.GetSize() - 1);
}

CString ZKElemDataAttr::get_loc_label(int component) const { return column_label(component, {"Group", "Elem."}); }

// ---- ZKElemNodalDataAttr ----

ZKElemNodalDataAttr::ZKElemNodalDataAttr() : ZKDataAttr(ZK_LOCATION_ELEMENT_NODES, 0, 0, 0, 0, 0) {}

ZKElemNodalDataAttr::ZKElemNodalDataAttr(CString label, unsigned int identification,
                                         unsigned int post_processing_flag, int interpolateable,
                                         unsigned int data_format)
    : ZKDataAttr(ZK_LOCATION_ELEMENT_NODES, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label) {}

ZKElemNodalDataAttr& ZKElemNodalDataAttr::operator=(const ZKElemNodalDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKElemNodalDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

int ZKElemNodalDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) {
  return components_differ(*this, ids, ids.GetSize() - 2);
}

CString ZKElemNodalDataAttr::get_loc_label(int component) const {
  return column_label(component, {"Group", "Elem.", "ENode"});
}

// ---- ZKElemIntPointDataAttr ----

ZKElemIntPointDataAttr::ZKElemIntPointDataAttr() : ZKDataAttr(ZK_LOCATION_ELEMENT_IPS, 0, 0, 0, 0, 0) {}

ZKElemIntPointDataAttr::ZKElemIntPointDataAttr(CString label, Identification identification,
                                               PostProcessingFlag post_processing_flag, int interpolateable,
                                               unsigned int data_format)
    : ZKDataAttr(ZK_LOCATION_ELEMENT_IPS, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label) {}

ZKElemIntPointDataAttr& ZKElemIntPointDataAttr::operator=(const ZKElemIntPointDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  ip_extra = src.ip_extra;
  return *this;
}

void ZKElemIntPointDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
  // Schema 1 called the cracking status the direction status.
  if (ar.IsLoading() && ZKObject::get_archive_version_id(GetThisClass()) < 2 && label_text == "DIRECTION_STATUS")
    label_text = "CRACKING_STATUS";
}

int ZKElemIntPointDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) {
  return components_differ(*this, ids, ids.GetSize() - 2);
}

CString ZKElemIntPointDataAttr::get_loc_label(int component) const {
  return column_label(component, {"Group", "Elem.", "IP"});
}

// ---- ZKLoadCaseDataAttr ----

ZKLoadCaseDataAttr::ZKLoadCaseDataAttr() : ZKDataAttr(ZK_LOCATION_LOAD_CASES, 0, 0, 0, 0, 0) {}

ZKLoadCaseDataAttr::ZKLoadCaseDataAttr(CString label, Identification identification,
                                       PostProcessingFlag post_processing_flag, int interpolateable,
                                       unsigned int data_format)
    : ZKDataAttr(ZK_LOCATION_LOAD_CASES, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label) {}

ZKLoadCaseDataAttr& ZKLoadCaseDataAttr::operator=(const ZKLoadCaseDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKLoadCaseDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

void ZKLoadCaseDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  if (const ZKData* data = dynamic_cast<const ZKData*>(data_ptr)) {
    data->assemble_items_keys(keys, extra);
    return;
  }
  class_and_items_keys(*this, keys, extra);
}

// The record follows the load case and the boundary condition.
int ZKLoadCaseDataAttr::new_items_mapping_needed(AB_UM<int, int>& ids) { return components_differ(*this, ids, 2); }

CString ZKLoadCaseDataAttr::get_loc_label(int component) const {
  return column_label(component, {"Load Case", "B.C.", "Item"});
}

// ---- ZKElementTypeDataAttr ----

ZKElementTypeDataAttr::ZKElementTypeDataAttr()
    : ZKDataAttr(ZK_LOCATION_ELEMENT_TYPES, 0, 0, 0, 1, 0), label_text("ELEMENT_TYPE") {}

ZKElementTypeDataAttr::ZKElementTypeDataAttr(CString label, Identification identification,
                                             PostProcessingFlag post_processing_flag, int interpolateable,
                                             unsigned int data_format)
    : ZKDataAttr(ZK_LOCATION_ELEMENT_TYPES, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label) {}

ZKElementTypeDataAttr& ZKElementTypeDataAttr::operator=(const ZKElementTypeDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  return *this;
}

void ZKElementTypeDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
}

void ZKElementTypeDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  class_and_items_keys(*this, keys, extra);
}

int ZKElementTypeDataAttr::new_items_mapping_needed(AB_UM<int, int>&) { return current_record == nullptr ? 1 : 0; }

CString ZKElementTypeDataAttr::get_loc_label(int) const { return CString("Id"); }

// ---- ZKGeometryDataAttr ----

ZKGeometryDataAttr::ZKGeometryDataAttr()
    : ZKDataAttr(ZK_LOCATION_GEOMETRIES, 0, 0, 0, 1, 0), label_text("GEOMETRY") {}

ZKGeometryDataAttr::ZKGeometryDataAttr(CString label, Identification identification,
                                       PostProcessingFlag post_processing_flag, int interpolateable,
                                       unsigned int data_format, CRuntimeClass* filter)
    : ZKDataAttr(ZK_LOCATION_GEOMETRIES, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label),
      class_filter(filter) {}

ZKGeometryDataAttr& ZKGeometryDataAttr::operator=(const ZKGeometryDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  class_filter = src.class_filter;
  return *this;
}

void ZKGeometryDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
  serialize_filter(ar, class_filter);
}

// The count takes part in the class key; the filter, when set, is the count key.
void ZKGeometryDataAttr::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  const int n = number_of_items();
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass()) + static_cast<uint64_t>(static_cast<int64_t>(n));
  keys.count_key = class_filter != nullptr ? reinterpret_cast<uint64_t>(class_filter)
                                           : static_cast<uint64_t>(static_cast<int64_t>(n));
  keys.extra_key = extra;
}

CString ZKGeometryDataAttr::get_loc_label(int) const { return CString("Id"); }

// ---- ZKMaterialDataAttr ----

ZKMaterialDataAttr::ZKMaterialDataAttr()
    : ZKDataAttr(ZK_LOCATION_MATERIALS, 0, 0, 0, 1, 0), label_text("MATERIAL") {}

ZKMaterialDataAttr::ZKMaterialDataAttr(CString label, Identification identification,
                                       PostProcessingFlag post_processing_flag, int interpolateable,
                                       unsigned int data_format, CRuntimeClass* filter)
    : ZKDataAttr(ZK_LOCATION_MATERIALS, identification, post_processing_flag, interpolateable, data_format, 0),
      label_text(label),
      class_filter(filter) {}

ZKMaterialDataAttr& ZKMaterialDataAttr::operator=(const ZKMaterialDataAttr& src) {
  ZKDataAttr::operator=(src);
  label_text = src.label_text;
  class_filter = src.class_filter;
  return *this;
}

void ZKMaterialDataAttr::Serialize(CArchive& ar) {
  ZKDataAttr::Serialize(ar);
  serialize_label(ar, label_text);
  serialize_filter(ar, class_filter);
}

CString ZKMaterialDataAttr::get_loc_label(int) const { return CString("Id"); }
