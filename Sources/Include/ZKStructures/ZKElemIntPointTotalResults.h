// "TOTAL_STRAIN" and "TOTAL_STRESS" at "ELEMENT_IPS": a copy of the point state's "STRAIN"
// or "STRESS" vector, which the element's total initial and thermal loads complete at
// output time. The elastic materials register them once per model.
#pragma once

#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

// The data named name of the state of integration point (group, element, point) given by
// ids in the current model, with the status and depth protocol of access_data; null
// when there is none.
ZKObject* zk_ip_state_data(AB_UM<int, int>& ids, const char* name, unsigned int& status, unsigned int& depth);

class ZKElemIntPointTotalStrain : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKElemIntPointTotalStrain, ZKElemIntPointDataAttr)

 public:
  Op_UM<ZKObject*> value;  // the last value handed out, owned

  ZKElemIntPointTotalStrain();
  ZKElemIntPointTotalStrain(const ZKElemIntPointTotalStrain& src);
  ~ZKElemIntPointTotalStrain() override;
  ZKElemIntPointTotalStrain& operator=(const ZKElemIntPointTotalStrain& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

class ZKElemIntPointTotalStress : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKElemIntPointTotalStress, ZKElemIntPointDataAttr)

 public:
  Op_UM<ZKObject*> value;  // the last value handed out, owned

  ZKElemIntPointTotalStress();
  ZKElemIntPointTotalStress(const ZKElemIntPointTotalStress& src);
  ~ZKElemIntPointTotalStress() override;
  ZKElemIntPointTotalStress& operator=(const ZKElemIntPointTotalStress& src);
  void Serialize(CArchive& ar) override;

  CString description() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
