// How many nodes an element of a type may have.
#pragma once

#include "ZKFEModel/ZKElementType.h"

// Whether the type's computations can take an element of n nodes: at least the type's own
// nodes, which they read from every element, at most those and its artificial ones (a type
// that knows no count yet takes any).
inline bool zk_type_takes_number_of_nodes(ZKElementType& type, int n) {
  const int least = type.get_total_number_of_nodes();
  return least < 1 || (n >= least && n <= least + type.get_number_of_artificial_nodes());
}
