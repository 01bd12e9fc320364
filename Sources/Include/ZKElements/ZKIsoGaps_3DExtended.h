// The quadratic gap elements in space of the extended 3D element library:
// ZKIsoGap12_3D (two six-node triangles) and ZKIsoGap16_3D (two eight-node
// quadrilaterals), the same formulation as the linear gaps of the basic library over
// their mid-surface of six or eight functions.
#pragma once

#include "ZKIsoElement/ZKIsoGap3D.h"

typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 12, 6> ZKIsoGap12_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 16, 4> ZKIsoGap16_3D;

ZK_ISO_GAP_MEMBERS(ZKIsoGap12_3D)
ZK_ISO_GAP_MEMBERS(ZKIsoGap16_3D)

extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 12, 6>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 16, 4>;
