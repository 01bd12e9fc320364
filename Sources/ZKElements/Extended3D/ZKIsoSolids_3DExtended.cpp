// The higher-order solids of the extended 3D element library: instances and their registered names.
#include "ZKElements/ZKIsoElements_3DExtended.h"

#include "ZKIsoElement/ZKIsoElementImpl.h"

// An explicit instantiation emits the members of the class into this source. Their bodies must be
// visible at this point, so the include of ZKIsoElementImpl.h has to stay above. A given set of
// arguments may be instantiated explicitly just once in the program, so the same line must not be
// repeated here or in another source. The fourth argument agrees with the number in the registered
// name: 13 here, ZKIsoPyramid13_3D below.
template class ZKIsoElement<ZKSpaceInterpolation<11>, ZKSpaceIntegration<4>, BRICK, 13, 12>;
// The ZKSpaceInterpolation<12> group pairs with the names that have an underscore before the
// number. Its fourth argument covers 4 to 10; 10 comes first because the lists are sorted by the
// text of the number, not by its value.
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 10, 5>;
// The 4, the corner count of a tetrahedron, occurs in this group but not in the
// ZKSpaceInterpolation<5> group.
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 4, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 5, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 6, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 7, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 8, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<12>, ZKSpaceIntegration<9>, BRICK, 9, 5>;
// Bricks from 9 to 20, starting one above the eight corners. These lines differ in the fourth
// argument alone, and 9 stands last by the same text order.
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 10, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 11, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 12, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 13, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 14, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 15, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 16, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 17, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 18, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 19, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 20, 4>;
template class ZKIsoElement<ZKSpaceInterpolation<4>, ZKSpaceIntegration<4>, BRICK, 9, 4>;
// Same integration and last argument as the ZKSpaceInterpolation<12> group, so the first argument
// alone separates ZKIsoTetra10_3D from ZKIsoTetra_10_3D. Writing 12 here would repeat an
// instantiation made above.
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 10, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 5, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 6, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 7, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 8, 5>;
template class ZKIsoElement<ZKSpaceInterpolation<5>, ZKSpaceIntegration<9>, BRICK, 9, 5>;
// Wedges from 7 to 15: one above the six corners up to a node on each of the nine edges as well.
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 10, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 11, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 12, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 13, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 14, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 15, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 7, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 8, 6>;
template class ZKIsoElement<ZKSpaceInterpolation<6>, ZKSpaceIntegration<10>, BRICK, 9, 6>;

// The names follow the order of the instantiations, 35 in each list, so the second one,
// ZKIsoTetra_10_3D, goes with ZKSpaceInterpolation<12> and 10. The quoted text repeats the type's
// identifier exactly, and the underscore is all that tells some of them apart. A new element needs
// a line in both lists, and its type name must be declared by an include above.
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoPyramid13_3D", ZKIsoPyramid13_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_10_3D", ZKIsoTetra_10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_4_3D", ZKIsoTetra_4_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_5_3D", ZKIsoTetra_5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_6_3D", ZKIsoTetra_6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_7_3D", ZKIsoTetra_7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_8_3D", ZKIsoTetra_8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra_9_3D", ZKIsoTetra_9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick10_3D", ZKIsoBrick10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick11_3D", ZKIsoBrick11_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick12_3D", ZKIsoBrick12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick13_3D", ZKIsoBrick13_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick14_3D", ZKIsoBrick14_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick15_3D", ZKIsoBrick15_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick16_3D", ZKIsoBrick16_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick17_3D", ZKIsoBrick17_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick18_3D", ZKIsoBrick18_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick19_3D", ZKIsoBrick19_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick20_3D", ZKIsoBrick20_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoBrick9_3D", ZKIsoBrick9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra10_3D", ZKIsoTetra10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra5_3D", ZKIsoTetra5_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra6_3D", ZKIsoTetra6_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra7_3D", ZKIsoTetra7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra8_3D", ZKIsoTetra8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoTetra9_3D", ZKIsoTetra9_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge10_3D", ZKIsoWedge10_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge11_3D", ZKIsoWedge11_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge12_3D", ZKIsoWedge12_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge13_3D", ZKIsoWedge13_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge14_3D", ZKIsoWedge14_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge15_3D", ZKIsoWedge15_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge7_3D", ZKIsoWedge7_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge8_3D", ZKIsoWedge8_3D)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZKIsoWedge9_3D", ZKIsoWedge9_3D)
