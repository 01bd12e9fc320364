// The total strain and stress results of integration points.
#include "ZKStructures/ZKElemIntPointTotalResults.h"

#include <type_traits>
#include <typeinfo>

#include "ZKElementLoad/ZKElementInitialLoads.h"
#include "ZKElementLoad/ZKElementTemperatureLoad.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"

ZK_IMPLEMENT_OBJECT(ZKElemIntPointTotalStrain, ZKElemIntPointDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKElemIntPointTotalStress, ZKElemIntPointDataAttr, 1)

ZKObject* zk_ip_state_data(AB_UM<int, int>& ids, const char* name, unsigned int& status, unsigned int& depth) {
  // The ids are read as group, element and point. depth tells the level at which the search
  // stopped, and status is set ahead of the checks so that a plain return already carries the
  // right answer.
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int g = ids.GetSize() >= 1 ? ids(1) : 0;
  const int groups = zk_model_access::number_of_element_groups(model);
  if (g < 1 || g > groups) return nullptr;
  // From here the group number is valid, so a group without an own id or an inactive one means
  // missing data, not a wrong location.
  status = ZK_NO_DATA;
  if (zk_model_access::element_group_own_id(model, g) <= 0) return nullptr;
  if (zk_model_access::is_active_elem_group(model, g) == 0) return nullptr;
  depth = 2;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  const int elements = zk_model_access::number_of_elements(model, g);
  // The status is ZK_NO_DATA by now, so an element number out of range has to set it back to
  // ZK_NO_LOCATION.
  if (e < 1 || e > elements) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  if (zk_model_access::element_own_id(model, g, e) <= 0) return nullptr;
  if (zk_model_access::is_active_element(model, g, e) == 0) return nullptr;
  depth = 3;
  const int p = ids.GetSize() >= 3 ? ids(3) : 0;
  const int points = zk_model_access::element_state_integ_points(model, g, e);
  // A negative point count refuses each point, and a count of 0 does the same through p > points.
  if (p < 1 || points < 0 || p > points) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  // A name that the point's state does not hold ends as ZK_NO_DATA at depth 3, the same depth as a
  // found vector.
  ZKObject* data = zk_model_access::element_state_data(model, g, e, p, name, 0);
  status = data != nullptr ? ZK_DATA_FOUND : ZK_NO_DATA;
  return data;
}

namespace {

// Component k of a state vector of l rows takes component m of the six-component
// (xx, yy, zz, xy, yz, xz) vector; 0 ends the row.
constexpr int kComponentOf[7][6] = {{0},
                                    {1},
                                    {1, 2},
                                    {1, 2, 4},
                                    {1, 2, 3, 4},
                                    {1, 2, 4, 5, 6},
                                    {1, 2, 3, 4, 5, 6}};

// The first total element load of exactly that class.
template <class LOAD>
const LOAD* first_total_load(const ZKElement& element) {
  // The typeid test refuses classes derived from LOAD, which a dynamic_cast would accept; the
  // exact match also makes the static_cast valid. Later loads of the same class are not looked at.
  for (int i = 1; i <= element.total_data_list().GetSize(); ++i) {
    const ZKObject* o = element.total_data_list()(i);
    if (o != nullptr && typeid(*o) == typeid(LOAD)) return static_cast<const LOAD*>(o);
  }
  return nullptr;
}

// The initial strain or stress that the element's total loads impose at the point.
template <class LOAD>
void add_initial_values(AB_UM<int, int>& ids, RCVD& v) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || ids.GetSize() < 3) return;
  // The ids index the model unchecked here, so zk_ip_state_data must have accepted them before
  // this is called.
  const int g = ids(1), e = ids(2), p = ids(3);
  const ZKElement& element = model->element_groups(g).elements(e);
  const LOAD* load = first_total_load<LOAD>(element);
  if (load == nullptr) return;
  const int l = v.rows();
  // kComponentOf has rows for 0 to 6 components, so any other length must be refused before it is
  // used as an index; an empty vector is refused as well.
  if (l < 1 || l > 6) throw_zk(ZKException, 303, "0");
  AB_UM<double, double> six;
  // Zeroed first, so that a component the load leaves alone adds nothing to the result.
  six.SetSizeAndZero(6, -1);
  load->assem_values(six, p);
  for (int k = 1; k <= l; ++k) {
    // With l = 3 the row is {1, 2, 4}: v(3) takes six(4), the xy value, and zz is passed over.
    // With l = 4 the row is {1, 2, 3, 4}, so v(3) takes zz and v(4) takes xy.
    const int m = kComponentOf[l][k - 1];
    if (m >= 1 && m <= six.GetSize()) v(k) += six(m);
  }
}

// The thermal strain that the element's total temperature load recorded at the point;
// component k takes record component m only while the record has it.
void add_thermal_strain(AB_UM<int, int>& ids, RCVD& v) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || ids.GetSize() < 3) return;
  const ZKElement& element = model->element_groups(ids(1)).elements(ids(2));
  const ZKElementTemperatureLoad* load = first_total_load<ZKElementTemperatureLoad>(element);
  const int p = ids(3);
  // A point beyond the recorded ones has no thermal strain to add, and the vector stays as it is.
  if (load == nullptr || p < 1 || p > load->eps_T_ini.GetSize()) return;
  const AB_UM<double, double>& record = load->eps_T_ini(p);
  const int l = v.rows();
  if (l < 1 || l > 6) throw_zk(ZKException, 303, "0");
  for (int k = 1; k <= l; ++k) {
    const int m = kComponentOf[l][k - 1];
    // The components in a row rise, so once one lies beyond the record all later ones do too. With
    // l = 5 and a record of 4 values, v(1), v(2) and v(3) take record values 1, 2 and 4, and k = 4
    // stops because m is 5.
    if (m > record.GetSize()) break;
    v(k) += record(m);
  }
}

// An owned copy of the state's vector with the initial values of the element's total
// loads added; null (status 1) when the state holds no vector of that name.
template <class LOAD>
ZKObject* total_state_vector(AB_UM<int, int>& ids, const char* name, unsigned int& status, unsigned int& depth,
                             Op_UM<ZKObject*>& value) {
  ZKObject* data = zk_ip_state_data(ids, name, status, depth);
  if (data == nullptr) return nullptr;
  // Set back from ZK_DATA_FOUND, so that a copy of the wrong class, or an exception while the
  // loads are added, does not leave the result marked as found.
  status = ZK_NO_DATA;
  // The loads are added to a copy because the state's own vector must stay unchanged; otherwise
  // each request would add them once more.
  ZKObject* copy = data->get_copy_constructor_ptr()(*data);
  if (dynamic_cast<RCVD*>(copy) == nullptr) {
    delete copy;
    return nullptr;
  }
  value = copy;  // owned before the loads are added, also when that fails
  add_initial_values<LOAD>(ids, *dynamic_cast<RCVD*>(copy));
  // Only the strain result takes the thermal part; for the stress result this line is not even
  // compiled in.
  if constexpr (std::is_same_v<LOAD, ZKElementInitialStrainLoad>) add_thermal_strain(ids, *dynamic_cast<RCVD*>(copy));
  status = ZK_DATA_FOUND;
  return copy;
}

// Makes a separate object of the same class through its copy constructor pointer, and keeps null
// as null.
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
  // Set after the base is copied, so that this item holds an object of its own and later requests
  // on either item do not touch the other's result.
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
// The returned vector stays owned by value, so the caller must not delete it, and the next
// successful request puts another vector in its place.
ZKObject* ZKElemIntPointTotalStrain::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  return total_state_vector<ZKElementInitialStrainLoad>(ids, "STRAIN", status, depth, value);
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
// Takes the same path as the strain result, but with the initial stress loads and the vector
// "STRESS"; temperature loads add nothing here.
ZKObject* ZKElemIntPointTotalStress::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  return total_state_vector<ZKElementInitialStressLoad>(ids, "STRESS", status, depth, value);
}
