// The current-record table of an attribute: the record id at each location, one nested
// array per location component.
#pragma once

#include <typeinfo>

#include "ZKFEModel/ZKDataAttr.h"

typedef AB_UM<int, int> Table1;
typedef AO_UM<Table1, Table1&> Table2;
typedef AO_UM<Table2, Table2&> Table3;

// The table as shape T, or null. The tables are made as exactly these classes, so the
// type is compared first: a dynamic_cast per lookup cost more than the lookup.
template <class T>
T* record_table_as(ZKObject* table) {
  if (table == nullptr) return nullptr;
  if (typeid(*table) == typeid(T)) return static_cast<T*>(table);
  return dynamic_cast<T*>(table);
}
