// The quadratic plane elements in space and the three-node truss of the extended 3D element library: instances and their registered names.
#include "ZKElements/ZKIsoElements_3DExtended.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

// Emits the compiled code for seventeen variants of one element template and then registers a
// class name for each. An explicit instantiation makes the compiler generate the members whose
// definitions it has already seen, used or not, so the implementation header has to be included
// above this list. The registrations at the end follow the same order as the instantiations, which
// makes it easy to check that an element appears in both lists.
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 5, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 6, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 7, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 8, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_2_5D, 9, 3>;
// The same five sizes again, 5 to 9, under a different element type argument. That one argument
// makes these separate classes, which share no generated members with the group above.
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 5, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 6, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 7, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 8, 3>;
template class ZKIsoElement<ZKSpaceInterpolation<3>, ZKSpaceIntegration<3>, PLANE_3D, 9, 3>;
// In each instantiation here the interpolation, integration and last arguments carry the same
// number: 3 above, 2 from this line on, 1 for the truss. A given argument list may be explicitly
// instantiated only once in the whole program.
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 4, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 5, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_2_5D, 6, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 4, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 5, 2>;
template class ZKIsoElement<ZKSpaceInterpolation<2>, ZKSpaceIntegration<2>, PLANE_3D, 6, 2>;
// Three nodes, with 1 for the other numeric arguments.
template class ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, TRUSS_3D, 3, 1>;

// The quoted name and the class are separate arguments, so renaming an element means editing both.
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D5_3D", ZKIsoQuad2_5D5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D6_3D", ZKIsoQuad2_5D6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D7_3D", ZKIsoQuad2_5D7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D8_3D", ZKIsoQuad2_5D8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad2_5D9_3D", ZKIsoQuad2_5D9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad5_3D", ZKIsoQuad5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad6_3D", ZKIsoQuad6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad7_3D", ZKIsoQuad7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad8_3D", ZKIsoQuad8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoQuad9_3D", ZKIsoQuad9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle2_5D4_3D", ZKIsoTriangle2_5D4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle2_5D5_3D", ZKIsoTriangle2_5D5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle2_5D6_3D", ZKIsoTriangle2_5D6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle4_3D", ZKIsoTriangle4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle5_3D", ZKIsoTriangle5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTriangle6_3D", ZKIsoTriangle6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTruss3_3D", ZKIsoTruss3_3D)
