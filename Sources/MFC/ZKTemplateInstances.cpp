// The catalogue of this library's template instances and their naming at load: every
// registered instance gets its registered name and enters the library's class list
// before any other library starts, so creation by name finds it.
#include "MFC/ZKTemplateInstances.h"

#include <iterator>

namespace {

#define ZK_TEMPLATE_INSTANCE_ROW(registered, schema, name, ...) {&__VA_ARGS__::GetThisClass, name, schema, registered},

const ZKTemplateInstance kTemplateInstances[] = {
    ZK_TEMPLATE_INSTANCES_AB_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_AB_F_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_LAB_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_AO_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_Op_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_AOp_UM(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_IDS_MAP(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_IDS_MAP_FIXED(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_IDS_OBJECT_MAP(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_INTERVAL(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_SMART_ID_CELL(ZK_TEMPLATE_INSTANCE_ROW)
    ZK_TEMPLATE_INSTANCES_SMART_IDS_MAP(ZK_TEMPLATE_INSTANCE_ROW)
};

#undef ZK_TEMPLATE_INSTANCE_ROW

// Names and enters the registered rows; the others keep their generic text and stay off
// the class list.
struct ZKTemplateClassNameInit {
  ZKTemplateClassNameInit() {
    for (const ZKTemplateInstance& row : kTemplateInstances)
      if (row.registered != 0) AfxInitTemplateClass(row.record(), row.name);
  }
};

const ZKTemplateClassNameInit init_CRuntimeClass_lpszClassName;

}  // namespace

std::span<const ZKTemplateInstance> zk_template_instances() {
  return {kTemplateInstances, std::size(kTemplateInstances)};
}
