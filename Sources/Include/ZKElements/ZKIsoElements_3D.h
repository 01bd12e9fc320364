// The isoparametric element types of the basic 3D element library, instances of
// ZKIsoElement<> exported by the library under their registered names:
//   - the solids (BRICK, three displacement dofs per node): the 8-node brick, the 4-node
//     tetrahedron, the 6-node wedge and the 5-node pyramid;
//   - the plane elements placed in space, 4-node quadrilateral and 3-node triangle, as
//     membranes in their own frame: PLANE_3D (u, v and the normal w, three element dofs
//     per node) and PLANE_2_5D (u, v from the nodes' three translations);
//   - the two-node truss (TRUSS_3D), also the base of the 3D springs, cables and bars
//     with bond;
//   - the gaps between two triangles or two quadrilaterals (GAP_3D, ZKIsoGap3D.h).
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKIsoGap3D.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1> ZKIsoTruss2_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 8, 4> ZKIsoBrick8_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 4, 5> ZKIsoTetra4_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 6, 6> ZKIsoWedge6_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<11>, ZKSpaceIntegration<4>, BRICK, 5, 12> ZKIsoPyramid5_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 4, 3> ZKIsoQuad4_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 3, 2> ZKIsoTriangle3_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 4, 3> ZKIsoQuad2_5D4_3D;
typedef ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 3, 2> ZKIsoTriangle2_5D3_3D;

extern template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1>;
extern template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 8, 4>;
extern template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 4, 5>;
extern template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 6, 6>;
extern template class ZKIsoElement<ZKSpaceInterpolation<11>, ZKSpaceIntegration<4>, BRICK, 5, 12>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 4, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 3, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 4, 3>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 3, 2>;
extern template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 6, 6>;
extern template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 8, 4>;
