// Instances of the basic array and of the array with in-object slots.
#include "MFC/ZKTemplateInstances.h"

#define ZK_TEMPLATE_INSTANCE(registered, schema, name, ...) template class __VA_ARGS__;
ZK_TEMPLATE_INSTANCES_AB_UM(ZK_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_AB_F_UM(ZK_TEMPLATE_INSTANCE)
