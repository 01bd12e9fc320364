// The axisymmetric gap elements: the shared plane gap members with the ring weight at
// every point; element loads keep the group's thickness across the mid-line, as the plane
// gaps do.
#include "ZKIsoElement/ZKIsoGap_ASym.h"

#include "ZKIsoElement/ZKIsoGap2DImpl.h"

ZK_ISO_GAP_DEFINE(ZKIsoGap4_ASym, zk_gap::PlaneGap<4, true>)
ZK_ISO_GAP_DEFINE(ZKIsoGap6_ASym, zk_gap::PlaneGap<6, true>)
