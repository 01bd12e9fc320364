// The isoparametric element types of the extended 2D element library: the plane
// quadrilaterals of five to nine nodes and triangles of four to six (PLANE_2D; the
// corners, then the present edge nodes, and the centre of the nine-node quadrilateral),
// their axisymmetric counterparts with the four- and three-node ones (AXISYMMETRIC: x the
// radius, y the axis, every point weighted with its ring 2 pi r) and the three-node plane
// truss (TRUSS_2D, node 3 between nodes 1 and 2), which also serves as the boundary
// element of quadratic edges, and the longitudinal trusses of axisymmetric models
// (TRUSS_ASYM: a bar in the meridian plane standing for its band of revolution, every
// point weighted with its ring 2 pi r times the section). Instances of ZKIsoElement<>
// exported by the library under their registered names.
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 2, 1> ZKIsoLongitudinalTruss2_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 3, 1> ZKIsoLongitudinalTruss3_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 4, 3> ZKIsoQuad4_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 5, 3> ZKIsoQuad5_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 5, 3> ZKIsoQuad5_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 6, 3> ZKIsoQuad6_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 6, 3> ZKIsoQuad6_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 7, 3> ZKIsoQuad7_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 7, 3> ZKIsoQuad7_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3> ZKIsoQuad8_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 8, 3> ZKIsoQuad8_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 9, 3> ZKIsoQuad9_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 9, 3> ZKIsoQuad9_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 3, 2> ZKIsoTriangle3_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 4, 2> ZKIsoTriangle4_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 4, 2> ZKIsoTriangle4_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 5, 2> ZKIsoTriangle5_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 5, 2> ZKIsoTriangle5_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 6, 2> ZKIsoTriangle6_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 6, 2> ZKIsoTriangle6_ASym;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1> ZKIsoTruss3_2D;

extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 2, 1>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 3, 1>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 4, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 5, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 5, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 6, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 6, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 7, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 7, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 8, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 9, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 9, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 3, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 4, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 4, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 5, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 5, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 6, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 6, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1>;
