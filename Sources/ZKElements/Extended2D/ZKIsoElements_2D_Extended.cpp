// The isoparametric element types of the library: instances and their registered names,
// entered in the order of the library's table.
#include "ZKElements/ZKIsoElements_2D_Extended.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKIsoElement/ZKIsoGap_ASym.h"

// Makes the compiler emit the gap, truss, quadrilateral and triangle element templates here, from
// the definitions in ZKIsoElementImpl.h, so that other code can link to them. Each instance names
// its interpolation, its integration, its idealisation and its node count. The name entries
// further down tie a registered string to each type, in the same order as the instances, so a new
// element needs a line in both lists at the matching place.
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3, 1>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3, 1>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 2, 1>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_ASYM, 3, 1>;
// The quadrilaterals use interpolation and integration number 3. With four nodes there is just the
// AXISYMMETRIC instance; from five to nine nodes PLANE_2D comes first and AXISYMMETRIC second.
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 4, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 5, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 5, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 6, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 6, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 7, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 7, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 8, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 9, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, AXISYMMETRIC, 9, 3>;
// The triangles repeat that pattern with number 2: three nodes are AXISYMMETRIC alone, then both
// idealisations follow for four, five and six nodes.
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 3, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 4, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 4, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 5, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 5, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 6, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, AXISYMMETRIC, 6, 2>;
// The plane three-node truss stands at the end, apart from the TRUSS_ASYM instances above; its
// name is likewise the last entry below.
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1>;

// The gap names end in _ASym although their instances above use GAP_2D: the ring weight comes from
// the gap definitions, not from the idealisation argument.
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap4_ASym", ZKIsoGap4_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap6_ASym", ZKIsoGap6_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoLongitudinalTruss2_ASym", ZKIsoLongitudinalTruss2_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoLongitudinalTruss3_ASym", ZKIsoLongitudinalTruss3_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad4_ASym", ZKIsoQuad4_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad5_2D", ZKIsoQuad5_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad5_ASym", ZKIsoQuad5_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad6_2D", ZKIsoQuad6_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad6_ASym", ZKIsoQuad6_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad7_2D", ZKIsoQuad7_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad7_ASym", ZKIsoQuad7_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad8_2D", ZKIsoQuad8_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad8_ASym", ZKIsoQuad8_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad9_2D", ZKIsoQuad9_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad9_ASym", ZKIsoQuad9_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle3_ASym", ZKIsoTriangle3_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle4_2D", ZKIsoTriangle4_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle4_ASym", ZKIsoTriangle4_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle5_2D", ZKIsoTriangle5_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle5_ASym", ZKIsoTriangle5_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle6_2D", ZKIsoTriangle6_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle6_ASym", ZKIsoTriangle6_ASym)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss3_2D", ZKIsoTruss3_2D)
