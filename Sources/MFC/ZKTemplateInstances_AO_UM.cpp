// Instances of the object array.
#include "MFC/ZKTemplateInstances.h"

#define ZK_TEMPLATE_INSTANCE(registered, schema, name, ...) template class __VA_ARGS__;
ZK_TEMPLATE_INSTANCES_AO_UM(ZK_TEMPLATE_INSTANCE)
