// The gap (interface) elements in space ZKIsoGap6_3D (two triangles) and ZKIsoGap8_3D (two
// quadrilaterals): instances of ZKIsoElement<> over the GAP_3D idealisation whose
// element-type operations differ from the general template's as the plane gaps' do. They
// interpolate and integrate over the interface's mid-surface (one function per node pair,
// the face mask 7 or 15) while the element type keeps the mask of all its nodes (63 or
// 255). The strain is the relative displacement of the two faces along the interface
// frame (two in-face components, then the normal one); the interface material makes the
// contact stresses.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKIsoGapMembers.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation11.h"

typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 6, 6> ZKIsoGap6_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 8, 4> ZKIsoGap8_3D;

ZK_ISO_GAP_MEMBERS(ZKIsoGap6_3D)
ZK_ISO_GAP_MEMBERS(ZKIsoGap8_3D)
