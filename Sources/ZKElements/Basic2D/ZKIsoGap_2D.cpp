// The plane gap elements: the shared gap members (ZKIsoGapImpl.h) with two dofs per node,
// the 2 x 2 interface frame, the one pair table of the plane gaps and the group's
// thickness across the mid-line.
#include "ZKElements/ZKIsoElements_2D.h"
#include "ZKIsoElement/ZKIsoGapImpl.h"

namespace {

template <int Nodes>
struct PlaneGap {
  typedef ZKIsoIdealisation<GAP_2D> Ideal;
  static constexpr int nodes = Nodes, shape = 3, dofs = Ideal::dofs;
  static constexpr bool plane = true;
  static int face1(int k) { return Ideal::face1(k); }
  static int face2(int k) { return Ideal::face2(k); }
  static double thickness(ZKFEModel* model, ZKElementGroup* group) {
    ZKGeometry* geometry = zk_iso::group_geometry(model, group);
    return geometry != nullptr ? geometry->get_thickness() : 1.0;
  }
};

}  // namespace

ZK_ISO_GAP_DEFINE(ZKIsoGap4_2D, PlaneGap<4>)
ZK_ISO_GAP_DEFINE(ZKIsoGap6_2D, PlaneGap<6>)
