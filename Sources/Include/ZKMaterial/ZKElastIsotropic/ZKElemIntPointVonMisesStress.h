// "VON_MISES_STRESS" at "ELEMENT_IPS": the von Mises equivalent of a point state's stress.
#pragma once

#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"

class ZKElemIntPointVonMisesStress : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKElemIntPointVonMisesStress, ZKElemIntPointDataAttr)

 public:
  RCVD values;  // one component

  ZKElemIntPointVonMisesStress();
  ZKElemIntPointVonMisesStress(const ZKElemIntPointVonMisesStress& src) = default;
  ~ZKElemIntPointVonMisesStress() override;
  ZKElemIntPointVonMisesStress& operator=(const ZKElemIntPointVonMisesStress& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return values.rows(); }
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
