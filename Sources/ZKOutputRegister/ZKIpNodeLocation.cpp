#include "ZKIpNodeLocation.h"

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSPointer.h"

bool zk_locate_ip_node(int32_t& parent_id, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth,
                       ZKIpNodeLocation& at, const char* default_parent) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return false;
  ZKOutputRegister& reg = model->output_register;
  if (parent_id < 0) {
    const int found = reg.find_data_attr(default_parent, "ELEMENT_IPS", -1, 0);
    if (found < 1) return false;
    parent_id = found;
  }
  ZKDataAttr* parent = parent_id <= reg.GetSize() ? reg.data_attr(parent_id) : nullptr;
  if (parent == nullptr) return false;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return false;
  ZKElementGroup& group = model->element_groups(g);
  status = ZK_NO_DATA;
  if (static_cast<int>(group.group_id) < 1) return false;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) {
    status = ZK_NO_LOCATION;
    return false;
  }
  ZKElement& element = group.elements(e);
  if (static_cast<int>(element.element_id) < 1 ||
      element.is_active_element(model->current_time, group.construction_time, 0) == 0)
    return false;
  depth = 3;
  const int k = ids.GetSize() >= 3 ? ids(3) : 0;
  if (k < 1 || k > element.incidences.GetSize()) {
    status = ZK_NO_LOCATION;
    return false;
  }
  status = ZK_DATA_FOUND;
  at = ZKIpNodeLocation{model, parent, &group, &element, g, e, k};
  return true;
}
