// The element loads of a load case at "LOAD_CASES" (load case, position in its list of
// loads, 1): every item question goes to the load itself.
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"

class ZKOutputRegister;

class ZKData_ELEMENT_LOAD : public ZKLoadCaseDataAttr {
  ZK_DECLARE_OBJECT(ZKData_ELEMENT_LOAD, ZKLoadCaseDataAttr)

 public:
  ZKData_ELEMENT_LOAD();
  ZKData_ELEMENT_LOAD(const ZKData_ELEMENT_LOAD& src) : ZKLoadCaseDataAttr(src) { data_ptr = nullptr; }
  ZKData_ELEMENT_LOAD& operator=(const ZKData_ELEMENT_LOAD& src) {
    ZKLoadCaseDataAttr::operator=(src);
    data_ptr = nullptr;
    return *this;
  }
  ~ZKData_ELEMENT_LOAD() override = default;
  void Serialize(CArchive& ar) override { ZKLoadCaseDataAttr::Serialize(ar); }
  CString description() const override;
  ZKObject* access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) override;
};

// Registers "ELEMENT_LOAD" at "LOAD_CASES" unless it is there.
void zk_register_element_load_item(ZKOutputRegister& output_register);
