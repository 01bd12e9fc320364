// ZKKDtreePointCloud<T>: the k-d tree's view of a list of internal node ids over one of
// the model's node arrays. Point p (0-based) is node ids[p]; an id outside the array
// gives a point far from everything, so it is never the nearest of real nodes.
#pragma once

#include <cstddef>
#include <memory>

#include <nanoflann.hpp>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"

template <class T>
struct ZKKDtreePointCloud {
  int reserved = 0;
  const AB_UM<int, int>* ids = nullptr;
  const AO<ZKNode>* nodes = nullptr;
  int dimension = 3;

  size_t kdtree_get_point_count() const { return ids != nullptr ? static_cast<size_t>(ids->GetSize()) : 0; }
  T kdtree_get_pt(size_t p, size_t d) const {
    const int node = (*ids)(static_cast<int>(p) + 1);
    if (node < 1 || node > nodes->GetSize()) return static_cast<T>(1e30);
    const RCV& x = (*nodes)(node).coords;
    return static_cast<int>(d) + 1 <= x.rows() ? static_cast<T>(x(static_cast<int>(d) + 1)) : T(0);
  }
  template <class BBOX>
  bool kdtree_get_bbox(BBOX&) const {
    return false;
  }
};

typedef nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, ZKKDtreePointCloud<double>>,
                                            ZKKDtreePointCloud<double>, -1, size_t>
    ZKKDtreeIndex;
