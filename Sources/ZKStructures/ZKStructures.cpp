#include "ZKStructures/ZKStructures.h"

#include "ZKOutputRegister/ZKNodalResultItems.h"

ZK_IMPLEMENT_OBJECT(ZKStructures, ZKFEModel, 7)

ZKStructures::ZKStructures() { zk_register_structural_nodal_items(output_register); }
