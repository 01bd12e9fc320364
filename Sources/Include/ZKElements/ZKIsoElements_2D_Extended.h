// The isoparametric element types of the extended 2D element library: the quadratic
// eight-node plane quadrilateral (PLANE_2D, serendipity nodes 5 to 8 on its edges) and the
// three-node plane truss (TRUSS_2D, node 3 between nodes 1 and 2), which also serves as
// the boundary element of quadratic edges. Instances of ZKIsoElement<> exported by the
// library under their registered names.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"

typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3> ZKIsoQuad8_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1> ZKIsoTruss3_2D;

extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1>;
