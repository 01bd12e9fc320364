// The gap elements in space: set-up, element computation with the initial gap and the
// reset pairs, element loads, smoothing onto both faces and integration-point coordinates,
// the members the gaps share over the pair tables of the triangular and quadrilateral faces.
#include "ZKElements/ZKIsoElements_3D.h"
#include "ZKIsoElement/ZKIsoGap3DImpl.h"

ZK_ISO_GAP_DEFINE(ZKIsoGap6_3D, zk_gap::SpatialGap<6, 6>)
ZK_ISO_GAP_DEFINE(ZKIsoGap8_3D, zk_gap::SpatialGap<8, 4>)
