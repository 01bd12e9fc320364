// The plane gap elements: the shared plane gap members with the group's thickness across
// the mid-line.
#include "ZKElements/ZKIsoElements_2D.h"
#include "ZKIsoElement/ZKIsoGap2DImpl.h"

ZK_ISO_GAP_DEFINE(ZKIsoGap4_2D, zk_gap::PlaneGap<4, false>)
ZK_ISO_GAP_DEFINE(ZKIsoGap6_2D, zk_gap::PlaneGap<6, false>)
