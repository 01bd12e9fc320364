// ZKDataAttrValues: the item list of a data attribute's database.
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrRecord.h"

// Holds the item list of an attribute or of one layout: description, counts, format and the
// labels, units and types per item. A list is filled either straight from an attribute or, for a
// derived attribute, from the parent's global list through the item map of the parent's current
// record. In the second case the attribute then converts the assembled list to its own items. The
// comparisons tell whether a list still describes the same items. Types per item count just when
// type_of_items is ZK_ITEMS_MIXED.
ZK_IMPLEMENT_OBJECT(ZKDataAttrValues, ZKObject, 1)

ZKDataAttrValues::ZKDataAttrValues(const ZKDataAttrValues& src)
    : ZKObject(src),
      description(src.description),
      number_of_items(src.number_of_items),
      type_of_items(src.type_of_items),
      data_format(src.data_format),
      item_types(src.item_types),
      item_labels(src.item_labels),
      item_units(src.item_units) {}

ZKDataAttrValues& ZKDataAttrValues::operator=(const ZKDataAttrValues& src) {
  if (&src == this) return *this;
  description = src.description;
  number_of_items = src.number_of_items;
  type_of_items = src.type_of_items;
  data_format = src.data_format;
  item_types = src.item_types;
  item_labels = src.item_labels;
  item_units = src.item_units;
  return *this;
}

// The loading order must mirror the storing order, scalars first and then the three arrays. Adding
// or moving a field changes what existing archives are read as.
void ZKDataAttrValues::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring())
    ar << description << number_of_items << type_of_items << data_format;
  else
    ar >> description >> number_of_items >> type_of_items >> data_format;
  item_types.Serialize(ar);
  item_labels.Serialize(ar);
  item_units.Serialize(ar);
}

int ZKDataAttrValues::operator==(const ZKDataAttrValues& o) const {
  if (description != o.description || number_of_items != o.number_of_items || type_of_items != o.type_of_items ||
      data_format != o.data_format)
    return 0;
  // Equal sizes are established first, so the loops can index both lists with one bound.
  if (item_labels.GetSize() != o.item_labels.GetSize() || item_units.GetSize() != o.item_units.GetSize()) return 0;
  for (int i = 1; i <= item_labels.GetSize(); ++i)
    if (item_labels(i) != o.item_labels(i)) return 0;
  for (int i = 1; i <= item_units.GetSize(); ++i)
    if (item_units(i) != o.item_units(i)) return 0;
  // Outside the mixed case leftover item types have no meaning and do not make two lists differ.
  if (type_of_items == ZK_ITEMS_MIXED) {
    if (item_types.GetSize() != o.item_types.GetSize()) return 0;
    for (int i = 1; i <= item_types.GetSize(); ++i)
      if (item_types(i) != o.item_types(i)) return 0;
  }
  return 1;
}

// Compares with the attribute's present state item by item, without building a second list. Null
// is never equal.
int ZKDataAttrValues::operator==(const ZKDataAttr* attr) const {
  if (attr == nullptr) return 0;
  if (description != attr->description() || number_of_items != attr->number_of_items() ||
      type_of_items != attr->type_of_items() || data_format != static_cast<int32_t>(attr->data_format()))
    return 0;
  // Lists longer than number_of_items are accepted and their tail is ignored; shorter ones would
  // be indexed beyond their end.
  if (item_labels.GetSize() < number_of_items || item_units.GetSize() < number_of_items) return 0;
  for (int i = 1; i <= number_of_items; ++i) {
    if (item_labels(i) != attr->item_label(i) || item_units(i) != attr->item_units(i)) return 0;
    if (type_of_items == ZK_ITEMS_MIXED && (i > item_types.GetSize() || item_types(i) != attr->item_type(i)))
      return 0;
  }
  return 1;
}

// Picks the items of one record out of the global list, in the record's local order. With the
// inverse map 2, 4, local item 1 takes global item 2 and local item 2 takes global item 4. Returns
// the number of local items.
int ZKDataAttrValues::assemble_local_from_global(ZKDataAttrRecord& record, const ZKDataAttrValues& global) {
  const int n = record.invert_items_map();
  number_of_items = n;
  // Empty or zero means not yet set, so values the caller has already given win over the global
  // ones.
  if (description.IsEmpty()) description = global.description;
  if (type_of_items == 0) type_of_items = global.type_of_items;
  if (data_format == 0) data_format = global.data_format;
  item_labels.SetSize(n, -1);
  item_units.SetSize(n, -1);
  // Evaluated after type_of_items may have come from the global list, otherwise a mixed list would
  // lose its types.
  const bool mixed = type_of_items == ZK_ITEMS_MIXED;
  if (mixed) item_types.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    const int g = record.inverse_items_map(i);
    // The inverse map holds 0 where no global item was found; such an item gets an empty label and
    // unit and type 0.
    const bool inside = g >= 1;
    item_labels(i) = inside && g <= global.item_labels.GetSize() ? global.item_labels(g) : CString();
    item_units(i) = inside && g <= global.item_units.GetSize() ? global.item_units(g) : CString();
    if (mixed) item_types(i) = inside && g <= global.item_types.GetSize() ? global.item_types(g) : 0;
  }
  return n;
}

void ZKDataAttrValues::copy_data_attrs(ZKDataAttr* attr, ZKDataAttr* parent) {
  if (parent != nullptr) {
    // Clearing first makes assemble_local_from_global take description, type and format from the
    // parent. Without a current record in the parent the list stays empty for the mapping.
    remove_all();
    if (parent->current_record != nullptr) assemble_local_from_global(*parent->current_record, parent->global_values);
    // Source and target are the same object, so every override of this mapping has to cope with
    // working in place.
    attr->map_data_attr_values_from_parent(*this, *this);
    return;
  }
  description = attr->description();
  number_of_items = attr->number_of_items();
  type_of_items = attr->type_of_items();
  data_format = static_cast<int32_t>(attr->data_format());
  // A negative item count must not reach SetSize, so the arrays are emptied instead.
  const int n = number_of_items > 0 ? number_of_items : 0;
  item_labels.SetSize(n, -1);
  item_units.SetSize(n, -1);
  attr->item_labels_in_order(n, item_labels);
  for (int i = 1; i <= n; ++i) item_units(i) = attr->item_units(i);
  if (type_of_items == ZK_ITEMS_MIXED) {
    item_types.SetSize(n, -1);
    for (int i = 1; i <= n; ++i) item_types(i) = attr->item_type(i);
  } else {
    // Types left from an earlier mixed fill would otherwise stay in the list.
    item_types.RemoveAll();
  }
}

void ZKDataAttrValues::remove_all() {
  description = "";
  number_of_items = type_of_items = data_format = 0;
  item_types.RemoveAll();
  item_labels.RemoveAll();
  item_units.RemoveAll();
}
