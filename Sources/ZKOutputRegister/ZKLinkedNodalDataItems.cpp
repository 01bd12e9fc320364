// The linked instances of the nodal items: the coordinates, displacements, dof numbers,
// the eight force items and the border coordinate of a secondary model, each a
// run-time class of its own named by its full type name.
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKOutputRegister/ZKLinkedDataAttr.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"

// Pairs thirteen instantiations of ZKLinkedDataAttr with the text that names each one, and holds
// no logic of its own. Each macro line takes the name first and the type second, and the two are
// written out separately, so a renamed item class has to be changed in both places. The name
// spells the word class before the template and again before its argument, as in "class
// ZKLinkedDataAttr<class ZKData_REACTIONS>", and that spelling is part of the string. The compact
// and the plain force items are separate types, so each of the four force kinds appears twice. A
// further linked item needs a line of its own here.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_COMPACT_EXTERNAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_COMPACT_EXTERNAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_COMPACT_INTERNAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_COMPACT_INTERNAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_COMPACT_REACTIONS>",
                              ZKLinkedDataAttr<ZKData_COMPACT_REACTIONS>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_COMPACT_RESIDUAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_COMPACT_RESIDUAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_EXTERNAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_EXTERNAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_INTERNAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_INTERNAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_REACTIONS>", ZKLinkedDataAttr<ZKData_REACTIONS>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_RESIDUAL_FORCES>",
                              ZKLinkedDataAttr<ZKData_RESIDUAL_FORCES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_CURRENT_NODAL_COORDINATES>",
                              ZKLinkedDataAttr<ZKData_CURRENT_NODAL_COORDINATES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_REFERENCE_NODAL_COORDINATES>",
                              ZKLinkedDataAttr<ZKData_REFERENCE_NODAL_COORDINATES>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_NODAL_COORDINATES_CHANGE>",
                              ZKLinkedDataAttr<ZKData_NODAL_COORDINATES_CHANGE>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_NODAL_DEGREES_OF_FREEDOM>",
                              ZKLinkedDataAttr<ZKData_NODAL_DEGREES_OF_FREEDOM>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKLinkedDataAttr<class ZKData_REFERENCE_BORDER_COORDINATE>",
                              ZKLinkedDataAttr<ZKData_REFERENCE_BORDER_COORDINATE>)
