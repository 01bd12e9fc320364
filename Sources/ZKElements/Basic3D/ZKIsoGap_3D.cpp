// The gap elements in space: set-up, element computation with the initial gap and the
// reset pairs, element loads, smoothing onto both faces and integration-point coordinates.
// They follow the plane gaps step by step with three dofs per node, the 3 x 3 interface
// frame and the pair tables of the triangular and quadrilateral faces.
#include "ZKElements/ZKIsoElements_3D.h"
#include "ZKIsoElement/ZKIsoGap3DImpl.h"

ZK_ISO_GAP_3D_DEFINE(ZKIsoGap6_3D, 6, 6)
ZK_ISO_GAP_3D_DEFINE(ZKIsoGap8_3D, 8, 4)
#undef ZK_ISO_GAP_3D_DEFINE
