// Instances of the id maps and of the smart-id base and cell. The intervals and the
// smart-ids map are compiled beside their own code.
#include "MFC/ZKTemplateInstances.h"

#define ZK_TEMPLATE_INSTANCE(registered, schema, name, ...) template class __VA_ARGS__;
ZK_TEMPLATE_INSTANCES_IDS_MAP(ZK_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_IDS_MAP_FIXED(ZK_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_IDS_OBJECT_MAP(ZK_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_SMART_ID_CELL(ZK_TEMPLATE_INSTANCE)
