// The isoparametric element types of the library: instances and their registered names.
#include "ZKElements/ZKIsoElements_3D.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 2, 1>;

IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss2_3D", ZKIsoTruss2_3D)
