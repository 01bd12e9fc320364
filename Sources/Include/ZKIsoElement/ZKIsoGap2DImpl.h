// The gap elements of the plane and of the meridian plane, shared by every library that
// instantiates them: the shared gap members (ZKIsoGapImpl.h) with two dofs per node, the
// 2 x 2 interface frame, the one pair table of the plane gaps and the group's thickness
// across the mid-line (for the ring gap only in its element loads: its points weigh their
// ring). A library defines the members of an instance with
// ZK_ISO_GAP_DEFINE(G, zk_gap::PlaneGap<nodes, ring>).
#pragma once

#include "ZKIsoElement/ZKIsoGapImpl.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"

namespace zk_gap {

template <int Nodes, bool Ring>
struct PlaneGap {
  typedef ZKIsoIdealisation<GAP_2D> Ideal;
  static constexpr int nodes = Nodes, shape = 3, dofs = Ideal::dofs;
  static constexpr bool plane = true;
  static constexpr bool ring = Ring;
  static int face1(int k) { return Ideal::face1(k); }
  static int face2(int k) { return Ideal::face2(k); }
  static double thickness(ZKFEModel* model, ZKElementGroup* group) {
    ZKGeometry* geometry = zk_iso::group_geometry(model, group);
    return geometry != nullptr ? geometry->get_thickness() : 1.0;
  }
};

}  // namespace zk_gap
