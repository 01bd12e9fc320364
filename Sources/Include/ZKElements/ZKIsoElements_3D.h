// The isoparametric element types of the basic 3D element library: the two-node truss
// (TRUSS_3D), three displacement dofs per node, an instance of ZKIsoElement<> exported
// by the library under its registered name. It is also the base of the 3D springs,
// cables and bars with bond.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1> ZKIsoTruss2_3D;

extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1>;
