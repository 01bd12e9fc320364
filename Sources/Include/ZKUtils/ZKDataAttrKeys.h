// Key record of a data item's layout: two items lists with equal keys have the same
// layout (the output starts a new table when the keys change).
#pragma once

#include <cstdint>

struct ZKDataAttrKeys {
  uint64_t class_key = 0;  // usually the address of the object's class record
  uint64_t count_key = 0;  // usually the number of items
  uint64_t extra_key = 0;  // a value the caller supplies
};
