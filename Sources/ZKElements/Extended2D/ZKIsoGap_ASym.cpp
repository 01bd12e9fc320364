// The axisymmetric gap elements: the shared gap members (ZKIsoGapImpl.h) over the plane
// gaps' pair table, with the ring weight at every point; element loads keep the group's
// thickness across the mid-line, as the plane gaps do.
#include "ZKIsoElement/ZKIsoGap_ASym.h"

#include "ZKIsoElement/ZKIsoGapImpl.h"

namespace {

template <int Nodes>
struct RingGap {
  typedef ZKIsoIdealisation<GAP_2D> Ideal;
  static constexpr int nodes = Nodes, shape = 3, dofs = Ideal::dofs;
  static constexpr bool plane = true;
  static constexpr bool ring = true;
  static int face1(int k) { return Ideal::face1(k); }
  static int face2(int k) { return Ideal::face2(k); }
  static double thickness(ZKFEModel* model, ZKElementGroup* group) {
    ZKGeometry* geometry = zk_iso::group_geometry(model, group);
    return geometry != nullptr ? geometry->get_thickness() : 1.0;
  }
};

}  // namespace

ZK_ISO_GAP_DEFINE(ZKIsoGap4_ASym, RingGap<4>)
ZK_ISO_GAP_DEFINE(ZKIsoGap6_ASym, RingGap<6>)
