// "ELEM_MP_HUMID_TEMPER" at "ELEMENT_IPS": the humidity and temperature that a creep
// material holds for an integration point, interpolated at the model's current time.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKData_CURRENT_ELEM_MP_HUMID_TEMPER : public ZKElemIntPointDataAttr {
  ZK_DECLARE_OBJECT(ZKData_CURRENT_ELEM_MP_HUMID_TEMPER, ZKElemIntPointDataAttr)

 public:
  AB_UM<double, double> values;  // humidity, temperature

  ZKData_CURRENT_ELEM_MP_HUMID_TEMPER();
  ZKData_CURRENT_ELEM_MP_HUMID_TEMPER(const ZKData_CURRENT_ELEM_MP_HUMID_TEMPER& src) = default;
  ~ZKData_CURRENT_ELEM_MP_HUMID_TEMPER() override = default;
  ZKData_CURRENT_ELEM_MP_HUMID_TEMPER& operator=(const ZKData_CURRENT_ELEM_MP_HUMID_TEMPER& src) = default;
  void Serialize(CArchive& ar) override;

  CString description() const override { return "Current humidity and temperature in element MPs"; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item == 1 || item == 2 ? 5 : 0; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2; }
  void assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const override;
  // Location (group, element, point); format 2 with the values, 0 and null otherwise.
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};
