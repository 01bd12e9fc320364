// The quadratic gap elements in space: their members and registered names.
#include "ZKElements/ZKIsoGaps_3DExtended.h"

#include "ZKIsoElement/ZKIsoGap3DImpl.h"

ZK_ISO_GAP_DEFINE(ZKIsoGap12_3D, zk_gap::SpatialGap<12, 6>)
ZK_ISO_GAP_DEFINE(ZKIsoGap16_3D, zk_gap::SpatialGap<16, 4>)

template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 12, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 16, 4>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap12_3D", ZKIsoGap12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap16_3D", ZKIsoGap16_3D)
