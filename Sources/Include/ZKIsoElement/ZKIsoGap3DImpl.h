// The gap elements in space, shared by every library that instantiates them: the shared
// gap members (ZKIsoGapImpl.h) with three dofs per node, the 3 x 3 interface frame and
// the pair tables of the triangular and quadrilateral faces. A library defines the members
// of an instance with ZK_ISO_GAP_DEFINE(G, zk_gap::SpatialGap<nodes, shape>).
#pragma once

#include "ZKIsoElement/ZKIsoGap3D.h"
#include "ZKIsoElement/ZKIsoGapImpl.h"

namespace zk_gap {

template <int Nodes, int Shape>
struct SpatialGap {
  typedef ZKIsoIdealisation<GAP_3D> Ideal;
  static constexpr int nodes = Nodes, shape = Shape, dofs = Ideal::dofs;
  static constexpr bool plane = false;
  static constexpr int face1(int k) { return Ideal::face1(Nodes, k); }
  static constexpr int face2(int k) { return Ideal::face2(Nodes, k); }
  // The mid-surface's area is the interface's measure.
  static double thickness(ZKFEModel*, ZKElementGroup*) { return 1.0; }
};

}  // namespace zk_gap
