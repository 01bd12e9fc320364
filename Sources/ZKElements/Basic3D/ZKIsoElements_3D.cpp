// The isoparametric element types of the library: instances and their registered names.
#include "ZKElements/ZKIsoElements_3D.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

// Instantiates the ZKIsoElement template for each truss, solid, plane and gap element of the
// library, then pairs the resulting classes with their names as text. Each instance combines an
// interpolation, an integration rule and an element kind, so a new combination needs an instance
// here as well as a name below.
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 8, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 4, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 6, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<11>, ZKSpaceIntegration<4>, BRICK, 5, 12>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 4, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 3, 2>;
// Same interpolation and integration as the PLANE_3D pair above; the kind argument alone makes
// these separate classes.
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 4, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 3, 2>;
// The gaps have two faces, so they take the three- and four-node plane rules while carrying 6 and
// 8 nodes.
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, GAP_3D, 6, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, GAP_3D, 8, 4>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoPyramid5_3D", ZKIsoPyramid5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick8_3D", ZKIsoBrick8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap6_3D", ZKIsoGap6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap8_3D", ZKIsoGap8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D4_3D", ZKIsoQuad2_5D4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad4_3D", ZKIsoQuad4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra4_3D", ZKIsoTetra4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle2_5D3_3D", ZKIsoTriangle2_5D3_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle3_3D", ZKIsoTriangle3_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss2_3D", ZKIsoTruss2_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge6_3D", ZKIsoWedge6_3D)
