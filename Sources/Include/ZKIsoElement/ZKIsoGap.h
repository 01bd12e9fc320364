// The plane gap (interface) elements ZKIsoGap4_2D and ZKIsoGap6_2D: instances of
// ZKIsoElement<> over the GAP_2D idealisation whose element-type operations differ from
// the general template's. They interpolate and integrate along the interface's mid-line
// (one function per node pair, the line mask 3 or 7) while the element type keeps the
// mask of all its nodes (15 or 63). The strain is the relative displacement of the two
// faces in the interface frame; the interface material makes the contact stresses. The
// gaps also
//   - add, in the step that an element's initial-gap load names, each pair's separation
//     in the reference geometry to the element's displacements;
//   - at the committing pass, with an interface material whose "RESET_DISPLS" is not 0,
//     record the node pairs that the model moves onto each other when it updates the
//     node coordinates ("INTERFACE_RESET_DISPLS_PAIRS+n" tables of the thread's heap).
#pragma once

#include "ZKIsoElement/ZKIsoElement.h"
#include "ZKIsoElement/ZKIsoGapMembers.h"
#include "ZKIsoIdealisation/ZKIsoIdealisation10.h"

typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 4, 3> ZKIsoGap4_2D;
typedef ZKIsoElement<ZKSpaceInterpolation<1>, ZKSpaceIntegration<1>, GAP_2D, 6, 3> ZKIsoGap6_2D;

ZK_ISO_GAP_MEMBERS(ZKIsoGap4_2D)
ZK_ISO_GAP_MEMBERS(ZKIsoGap6_2D)
