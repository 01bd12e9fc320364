// Instances of the large array.
#include "MFC/ZKTemplateInstances.h"

#define ZK_TEMPLATE_INSTANCE(registered, schema, name, ...) template class __VA_ARGS__;
ZK_TEMPLATE_INSTANCES_LAB_UM(ZK_TEMPLATE_INSTANCE)
