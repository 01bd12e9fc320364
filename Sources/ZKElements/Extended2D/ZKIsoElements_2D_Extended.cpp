// The isoparametric element types of the library: instances and their registered names.
#include "ZKElements/ZKIsoElements_2D_Extended.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2D, 8, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_2D, 3, 1>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad8_2D", ZKIsoQuad8_2D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss3_2D", ZKIsoTruss3_2D)
