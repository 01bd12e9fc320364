// The total strain and stress results of integration points.
#include "ZKStructures/ZKElemIntPointTotalResults.h"

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

ZK_IMPLEMENT_OBJECT(ZKElemIntPointTotalStrain, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElemIntPointTotalStress, ZKElemIntPointDataAttr, 1)

ZKObject* zk_ip_state_data(AB_UM<int, int>& ids, const char* name, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  ZKFEModelAccess& access = zk_fe_model_access();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  const int groups = access.number_of_element_groups != nullptr ? access.number_of_element_groups(model) : 0;
  if (g < 1 || g > groups) return nullptr;
  status = ZK_NO_DATA;
  if (access.element_group_own_id == nullptr || access.element_group_own_id(model, g) <= 0) return nullptr;
  if (access.is_active_elem_group != nullptr && access.is_active_elem_group(model, g) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  const int elements = access.number_of_elements != nullptr ? access.number_of_elements(model, g) : 0;
  if (e < 1 || e > elements) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  if (access.element_own_id == nullptr || access.element_own_id(model, g, e) <= 0) return nullptr;
  if (access.is_active_element != nullptr && access.is_active_element(model, g, e) == 0) return nullptr;
  depth = 3;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  const int points =
      access.element_state_integ_points != nullptr ? access.element_state_integ_points(model, g, e) : -1;
  if (p < 1 || points < 0 || p > points || access.element_state_data == nullptr) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKObject* data = access.element_state_data(model, g, e, p, name, 0);
  status = data != nullptr ? ZK_DATA_FOUND : ZK_NO_DATA;
  return data;
}

namespace {

// An owned copy of the state's vector; null (status 1) when it is none.
ZKObject* copy_of_state_vector(AB_UM<int, int>& ids, const char* name, unsigned int& status, unsigned int& depth,
                               Op_UM<ZKObject*>& value) {
  ZKObject* data = zk_ip_state_data(ids, name, status, depth);
  if (data == nullptr) return nullptr;
  status = ZK_NO_DATA;
  ZKObject* copy = data->get_copy_constructor_ptr()(*data);
  if (dynamic_cast<RCVD*>(copy) == nullptr) {
    delete copy;
    return nullptr;
  }
  // No element load classes are present in this build, so the state's vector is the total.
  value = copy;
  status = ZK_DATA_FOUND;
  return copy;
}

ZKObject* copy_value(const Op_UM<ZKObject*>& src) {
  const ZKObject* object = src;
  return object != nullptr ? object->get_copy_constructor_ptr()(*object) : nullptr;
}

}  // namespace

ZKElemIntPointTotalStrain::ZKElemIntPointTotalStrain()
    : ZKElemIntPointDataAttr("TOTAL_STRAIN", static_cast<Identification>(6), static_cast<PostProcessingFlag>(2), 1,
                             3) {}
ZKElemIntPointTotalStrain::ZKElemIntPointTotalStrain(const ZKElemIntPointTotalStrain& src)
    : ZKElemIntPointDataAttr(src) {
  value = copy_value(src.value);
}
ZKElemIntPointTotalStrain::~ZKElemIntPointTotalStrain() = default;
ZKElemIntPointTotalStrain& ZKElemIntPointTotalStrain::operator=(const ZKElemIntPointTotalStrain& src) {
  if (&src == this) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  value = copy_value(src.value);
  return *this;
}
void ZKElemIntPointTotalStrain::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }
CString ZKElemIntPointTotalStrain::description() const { return "Total strains"; }
ZKObject* ZKElemIntPointTotalStrain::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  return copy_of_state_vector(ids, "STRAIN", status, depth, value);
}

ZKElemIntPointTotalStress::ZKElemIntPointTotalStress()
    : ZKElemIntPointDataAttr("TOTAL_STRESS", static_cast<Identification>(5), static_cast<PostProcessingFlag>(2), 1,
                             3) {}
ZKElemIntPointTotalStress::ZKElemIntPointTotalStress(const ZKElemIntPointTotalStress& src)
    : ZKElemIntPointDataAttr(src) {
  value = copy_value(src.value);
}
ZKElemIntPointTotalStress::~ZKElemIntPointTotalStress() = default;
ZKElemIntPointTotalStress& ZKElemIntPointTotalStress::operator=(const ZKElemIntPointTotalStress& src) {
  if (&src == this) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  value = copy_value(src.value);
  return *this;
}
void ZKElemIntPointTotalStress::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }
CString ZKElemIntPointTotalStress::description() const { return "Total stresses"; }
ZKObject* ZKElemIntPointTotalStress::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  return copy_of_state_vector(ids, "STRESS", status, depth, value);
}
