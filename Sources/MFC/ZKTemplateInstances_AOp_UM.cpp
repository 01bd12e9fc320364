// Instances of the array of owning pointers.
#include "MFC/ZKTemplateInstances.h"

#define ZK_TEMPLATE_INSTANCE(registered, schema, name, ...) template class __VA_ARGS__;
ZK_TEMPLATE_INSTANCES_AOp_UM(ZK_TEMPLATE_INSTANCE)
