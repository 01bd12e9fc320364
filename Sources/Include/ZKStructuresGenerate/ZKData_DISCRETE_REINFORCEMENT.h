// ZKData_DISCRETE_REINFORCEMENT: the output data item "DISCRETE_REINFORCEMENT" at
// "MACRO_ELEMENTS", the properties of each reinforcement bar: name, group, principal
// nodes, TINY, host-group intervals, load case and the first and last bar node and
// element. Only bars qualify, not planes nor other macro-elements.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModelGenerate/ZKMacroDataAttrs.h"

class ZKDiscreteReinforcementME;

class ZKData_DISCRETE_REINFORCEMENT : public ZKMacroElementView {
  ZK_DECLARE_OBJECT(ZKData_DISCRETE_REINFORCEMENT, ZKDataAttr)

 public:
  ZKData_DISCRETE_REINFORCEMENT() = default;
  ZKData_DISCRETE_REINFORCEMENT(const ZKData_DISCRETE_REINFORCEMENT& src) : ZKMacroElementView(src) {}
  ZKData_DISCRETE_REINFORCEMENT& operator=(const ZKData_DISCRETE_REINFORCEMENT& src) {
    ZKDataAttr::operator=(src);
    data_ptr = nullptr;
    return *this;
  }
  CString label() const override { return CString("DISCRETE_REINFORCEMENT"); }
  CString description() const override { return CString("Discrete reinforcement bars"); }
  CString item_units(int) const override { return CString(""); }
  CString get_loc_label(int) const override { return CString("RBar"); }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;

 private:
  ZKDiscreteReinforcementME* bar() const;
};
