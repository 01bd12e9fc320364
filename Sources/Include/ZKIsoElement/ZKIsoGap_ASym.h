// The gap (interface) elements of axisymmetric models ZKIsoGap4_ASym and ZKIsoGap6_ASym:
// the plane gaps' kinematics (two faces in the meridian plane, r = coordinate 1, z =
// coordinate 2) with every integration point weighing the ring it sweeps about the axis,
// 2 pi r times its weight and Jacobian, r the radius of the mid-line point; the group's
// geometry is not asked for a thickness there. The initial gap of a pair is its distance
// in each component whichever face lies outside.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKIsoGapMembers.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3, 1> ZKIsoGap4_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3, 1> ZKIsoGap6_ASym;

ZK_ISO_GAP_MEMBERS(ZKIsoGap4_ASym)
ZK_ISO_GAP_MEMBERS(ZKIsoGap6_ASym)

extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3, 1>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3, 1>;
