// ZKData: an object that describes itself as a numbered list of items (1 ..
// number_of_items), so that output, monitors and the main program can print, label and
// reset the values of any object without knowing its class. ZKData itself has no items;
// derived classes override the item operations.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKObject.h"

// Item type codes: how an item is stored.
enum ZKDataItemType {
  ZK_ITEM_INT = 1,        // signed 32-bit integer (also 3 and 4)
  ZK_ITEM_STRING = 2,     // CString
  ZK_ITEM_INT_3 = 3,
  ZK_ITEM_INT_4 = 4,
  ZK_ITEM_REAL = 5,       // 64-bit real
  ZK_ITEMS_MIXED = 7,     // type_of_items: the items do not share one type
};

class ZKData : public ZKObject {
  ZK_DECLARE_OBJECT(ZKData, ZKObject)

 public:
  ZKData() = default;
  ZKData(const ZKData& src) = default;
  ZKData& operator=(const ZKData&) { return *this; }
  ~ZKData() override = default;
  void Serialize(CArchive& ar) override;

  virtual CString description() const;
  virtual int type_of_items() const;
  virtual CString item_label(int item) const;
  // type_of_items, except that "mixed" (7) gives 0.
  virtual int item_type(int item) const;
  virtual unsigned int data_format() const;
  virtual CString item_units(int item) const;
  // Address of the item's storage (null here).
  virtual void* item_ptr(int item) const;
  virtual int number_of_items() const;
  // The object's class record, number_of_items and the caller's value.
  virtual void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const;
  // Sets every item to zero by its type (integers, strings, reals; others unchanged).
  virtual void zero();
};
