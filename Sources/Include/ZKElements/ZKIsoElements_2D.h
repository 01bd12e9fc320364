// The isoparametric element types of the basic 2D element library: the plane 4-node
// quadrilateral and 3-node triangle (PLANE_2D), the two-node truss (TRUSS_2D) and the
// four- and six-node gaps (GAP_2D, ZKIsoElement/ZKIsoGap.h), two dofs per node, instances of
// ZKIsoElement<> exported by the library under their registered names.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKIsoGap.h"

typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 4, 3> ZKIsoQuad4_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 3, 2> ZKIsoTriangle3_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 2, 1> ZKIsoTruss2_2D;

extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 4, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 3, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 2, 1>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3>;
