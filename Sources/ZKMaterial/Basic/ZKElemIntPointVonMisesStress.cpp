// The von Mises result of the elastic materials.
#include "ZKMaterial/ZKElastIsotropic/ZKElemIntPointVonMisesStress.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGeneralElastIsotropic.h"
#include "ZKStructures/ZKElemIntPointTotalResults.h"
#include "ZKUtils/ZKTLSPointer.h"

// Offers the von Mises equivalent stress as a one-value result at element integration points. The
// value is not kept per point: access_data looks up the point's STRESS data, computes the
// equivalent into the shared member values and returns its address. Each successful access
// therefore overwrites the previous result, and callers must use or copy it before asking for the
// next point.
ZK_IMPLEMENT_OBJECT(ZKElemIntPointVonMisesStress, ZKElemIntPointDataAttr, 1)

ZKElemIntPointVonMisesStress::ZKElemIntPointVonMisesStress()
    : ZKElemIntPointDataAttr("VON_MISES_STRESS", static_cast<Identification>(0), static_cast<PostProcessingFlag>(2),
                             1, 1),
      values(1) {
  values.zero();
}

ZKElemIntPointVonMisesStress::~ZKElemIntPointVonMisesStress() = default;

ZKElemIntPointVonMisesStress& ZKElemIntPointVonMisesStress::operator=(const ZKElemIntPointVonMisesStress& src) {
  if (&src == this) return *this;
  ZKElemIntPointDataAttr::operator=(src);
  values = src.values;
  return *this;
}

void ZKElemIntPointVonMisesStress::Serialize(CArchive& ar) { ZKElemIntPointDataAttr::Serialize(ar); }

CString ZKElemIntPointVonMisesStress::description() const { return "Von Mises stress"; }
CString ZKElemIntPointVonMisesStress::item_label(int) const { return "SigmaV"; }
int ZKElemIntPointVonMisesStress::item_type(int) const { return 5; }

CString ZKElemIntPointVonMisesStress::item_units(int) const {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString();
}

// Items count from 1. The pointer leads into values, so it shows whatever the last access_data
// computed.
void* ZKElemIntPointVonMisesStress::item_ptr(int item) const {
  return item >= 1 && item <= values.rows() ? const_cast<double*>(&values(item)) : nullptr;
}

ZKObject* ZKElemIntPointVonMisesStress::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKObject* data = zk_ip_state_data(ids, "STRESS", status, depth);
  const RCV* stress = dynamic_cast<const RCV*>(data);
  // Tested before the cast result so that a failed lookup keeps the status it set; ZK_NO_DATA is
  // only for data that is not a vector.
  if (data == nullptr) return nullptr;
  if (stress == nullptr) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  values.zero();
  // The equivalent stress needs no idealisation beyond the vector's length.
  values(1) = ZKGeneralElastIsotropic::calculate_von_mises_stress(0, *stress);
  status = ZK_DATA_FOUND;
  return &values;
}
