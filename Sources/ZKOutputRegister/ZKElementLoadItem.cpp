// The element-load item: finds the element load of a load-case location.
#include "ZKOutputRegister/ZKElementLoadItem.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKElementLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"

// Resolves a location of load case, load and a third index to an element load of the current
// model. access_data checks the ids in that order and sets depth and status ahead of the tests, so
// a null return already carries its reason. The result is the model's own object, not a copy.
ZK_IMPLEMENT_OBJECT(ZKData_ELEMENT_LOAD, ZKLoadCaseDataAttr, 1)

ZKData_ELEMENT_LOAD::ZKData_ELEMENT_LOAD()
    : ZKLoadCaseDataAttr("ELEMENT_LOAD", NO_IDENTIFICATION, NO_POST_PROCESSING, 0, 0) {}

CString ZKData_ELEMENT_LOAD::description() const { return CString("Element loads"); }

ZKObject* ZKData_ELEMENT_LOAD::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  status = ZK_NO_LOCATION;
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (k < 1 || k > model->load_cases.GetSize()) return nullptr;
  ZKLoadCase& lc = model->load_cases(k);
  status = ZK_NO_DATA;
  if (static_cast<int>(lc.load_case_id) < 1) return nullptr;
  depth = 2;
  status = ZK_NO_LOCATION;
  const int e = ids.GetSize() >= 2 ? ids(2) : 0;
  if (e < 1 || e > lc.number_of_loads()) return nullptr;
  // A load of another kind casts to null and is refused as ZK_NO_LOCATION at depth 2.
  auto* load = dynamic_cast<ZKElementLoad*>(static_cast<ZKLoad*>(lc.loads(e)));
  if (load == nullptr) return nullptr;
  depth = 3;
  const int i = ids.GetSize() >= 3 ? ids(3) : 0;
  // Only 1 is accepted as third id.
  if (i != 1) return nullptr;
  status = ZK_DATA_FOUND;
  return load;
}

void zk_register_element_load_item(ZKOutputRegister& output_register) {
  int id = -1;
  zk_register_result_item<ZKData_ELEMENT_LOAD>(output_register, "ELEMENT_LOAD", "LOAD_CASES", id);
}
