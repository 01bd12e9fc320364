// The isoparametric element types of the library: instances and their registered names.
#include "ZKElements/ZKIsoElements_2D.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

// Instantiates one isoparametric template for the quadrilateral, triangle, truss and gap shapes,
// then registers each instance under a fixed class name.
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 4, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2D, 3, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 2, 1>;
// The gaps interpolate and integrate along one direction like the truss; the two differ only in
// the argument 4 or 6, which makes them separate types.
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad4_2D", ZKIsoQuad4_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle3_2D", ZKIsoTriangle3_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss2_2D", ZKIsoTruss2_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap4_2D", ZKIsoGap4_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoGap6_2D", ZKIsoGap6_2D)
