// The humidity and temperature of creep materials at integration points.
#include "ZKElementLoad/ZKElemMPHumidTemper.h"

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKUtils/ZKDataAttrKeys.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Answers a request for the humidity and temperature of one integration point by interpolating
// them on demand. access_data walks from group to element to point, finds the creep material there
// and evaluates its climate history at the model's current time. The two numbers land in values,
// the single buffer that item_ptr exposes and Serialize archives, so a new successful request
// overwrites the previous answer.
ZK_IMPLEMENT_OBJECT(ZKData_CURRENT_ELEM_MP_HUMID_TEMPER, ZKElemIntPointDataAttr, 1)

ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::ZKData_CURRENT_ELEM_MP_HUMID_TEMPER()
    : ZKElemIntPointDataAttr("ELEM_MP_HUMID_TEMPER", static_cast<Identification>(19),
                             static_cast<PostProcessingFlag>(1), 1, 1) {
  values.SetSize(2, -1);
  values(1) = values(2) = 0.0;
}

void ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::Serialize(CArchive& ar) {
  ZKElemIntPointDataAttr::Serialize(ar);
  values.Serialize(ar);
}

CString ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::item_label(int item) const {
  return item == 1 ? "Humidity" : item == 2 ? "Temper." : "Unknown";
}

CString ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::item_units(int item) const {
  if (item == 1) return "None";
  const ZKFEModel* model = FE_Model_Ptr.get();
  return item == 2 && model != nullptr ? model->units[ZK_UNITS_TEMPERATURE].name : CString("Unknown");
}

void* ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::item_ptr(int item) const {
  // Constness is cast away because the caller gets a writable pointer into values itself; items
  // other than 1 and 2 give null.
  auto& v = const_cast<AB_UM<double, double>&>(values);
  return (item == 1 || item == 2) && item <= v.GetSize() ? &v(item) : nullptr;
}

void ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The class key is that of the values array, not of this attribute class.
  keys.class_key = reinterpret_cast<uint64_t>(values.GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(number_of_items());
  keys.extra_key = extra;
}

// ids holds group, element and point, in that order. depth reports how far the walk came (1 group,
// 2 element, 3 point), and status stays 0 until both numbers are filled in, so a null return goes
// with status 0.
ZKObject* ZKData_CURRENT_ELEM_MP_HUMID_TEMPER::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                           unsigned int& depth) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  depth = 1;
  status = 0;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  ZKElementGroup& group = model->element_groups(g);
  if (static_cast<int>(group.group_id) < 1 || group.is_active_elem_group(model->current_time, 0) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > group.elements.GetSize()) return nullptr;
  ZKElement& element = group.elements(e);
  if (static_cast<int>(element.element_id) < 1 ||
      element.is_active_element(model->current_time, group.construction_time, 0) == 0)
    return nullptr;
  depth = 3;
  ZKElementType* type = group.get_element_type(model);
  const int points = type != nullptr ? type->get_total_number_of_integ_points(&group, &element) : 0;
  // Cleared before the remaining tests, so a point without a history shows zeros instead of the
  // numbers of the point asked for before.
  values.SetSize(2, -1);
  values(1) = values(2) = 0.0;
  const int ip = ids.GetSize() >= 3 ? ids(3) : 0;
  // Without an element type points is 0 and the method returns here, which is why type needs no
  // null test below.
  if (ip < 1 || ip > points) return nullptr;
  // Only a creep material of a creep-material group holds the point's climate history.
  ZKMaterial* group_material = model->get_material_ptr(static_cast<int>(group.material));
  if (group_material == nullptr || group_material->is_creep_material() == 0 ||
      dynamic_cast<ZKCreepMaterial*>(group_material) == nullptr)
    return nullptr;
  int id = 0;
  // A point may carry another material than its group, so its own id is looked up and that
  // material has to pass the creep test again.
  type->get_mater_ip_prop_id(ip, &group, &element, id);
  ZKMaterial* material = id >= 1 ? model->get_material_ptr(id) : nullptr;
  auto* creep = material != nullptr && material->is_creep_material() != 0 ? dynamic_cast<ZKCreepMaterial*>(material)
                                                                          : nullptr;
  ZKTimeTempHumidHistory* history = creep != nullptr ? creep->time_temp_humid_history() : nullptr;
  if (history == nullptr) return nullptr;
  ZKTimeTempHumid at;
  if (at.interpolate_heap(model->current_time, *history, -1) != 0) return nullptr;
  values(1) = at.humidity;
  values(2) = at.temperature;
  status = ZK_DATA_FOUND;
  return &values;
}
