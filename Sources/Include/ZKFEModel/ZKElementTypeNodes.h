// How many nodes an element of a type may have.
#pragma once

#include <algorithm>

#include "ZKFEModel/ZKElementType.h"

// Whether the type's computations can take an element of n nodes: at least the type's own
// nodes, which they read from every element (a type that knows no count yet takes any).
// More are kept: a quadratic mesh under a linear type is cut to its corners later.
inline bool zk_type_takes_number_of_nodes(ZKElementType& type, int n) {
  const int least = type.get_total_number_of_nodes();
  return least < 1 || n >= least;
}

// Whether incidences of n nodes may be read for the type: the model preparation of some
// types adds nodes (face centres) but never corners, so fewer nodes than the corners of
// the type's shape (or than its own nodes, when those are fewer) can never be computed.
inline bool zk_type_may_read_number_of_nodes(ZKElementType& type, int n) {
  const int own = type.get_total_number_of_nodes();
  const int corners = type.get_number_of_points_linear_element();
  const int least = own < 1 ? corners : corners < 1 ? own : std::min(own, corners);
  return least < 1 || n >= least;
}
