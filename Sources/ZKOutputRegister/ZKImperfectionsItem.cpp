// The nodal imperfections item: the vector stored for a node, as many values as the
// node has degrees of freedom.
#include "ZKOutputRegister/ZKImperfectionsItem.h"

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKData_IMPERFECTIONS, ZKNodalDataAttr, 1)

ZKData_IMPERFECTIONS::ZKData_IMPERFECTIONS() : ZKNodalDataAttr("Unknown", 1, 1, 0, 2, 0) {
  label_text = "IMPERFECTIONS";
}
// The vector belongs to the array in the model's named selections, so a copy starts without a
// pointer to it and has to be located anew.
ZKData_IMPERFECTIONS::ZKData_IMPERFECTIONS(const ZKData_IMPERFECTIONS& src) : ZKNodalDataAttr(src) {
  data_ptr = nullptr;
}
// Assignment drops the location as well: with no vector and an empty mask, item_ptr gives null
// until access_data has run.
ZKData_IMPERFECTIONS& ZKData_IMPERFECTIONS::operator=(const ZKData_IMPERFECTIONS& src) {
  ZKNodalDataAttr::operator=(src);
  data_ptr = nullptr;
  mask.RemoveAll();
  return *this;
}

CString ZKData_IMPERFECTIONS::description() const { return CString("Incremental nodal imperfections"); }

CString ZKData_IMPERFECTIONS::item_label(int item) const {
  CString text;
  text.Format("DOF(%1i)", item);
  return text;
}

CString ZKData_IMPERFECTIONS::item_units(int) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}

// The count is that of the stored vector, which may be longer than the mask; it is 0 while no
// vector is set.
int ZKData_IMPERFECTIONS::number_of_items() const {
  const RCV* v = reinterpret_cast<const RCV*>(data_ptr);
  return v != nullptr ? v->GetSize() : 0;
}

// Items count from 1 and must fit both the mask and the vector. For a node with 3 degrees of
// freedom and a stored vector of 6, the mask has 3 entries, so items 4 to 6 give null.
void* ZKData_IMPERFECTIONS::item_ptr(int item) const {
  RCV* v = reinterpret_cast<RCV*>(data_ptr);
  if (v == nullptr || item < 1 || item > mask.GetSize() || item > v->GetSize()) return nullptr;
  return &(*v)(item);
}

ZKObject* ZKData_IMPERFECTIONS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  // The status stays ZK_NO_LOCATION until the array is found and the node index fits it; failures
  // after that report ZK_NO_DATA.
  status = ZK_NO_LOCATION;
  AOp_UM<Op_UM<ZKObject*>>* selections = zk_named_selections(model);
  if (selections == nullptr) return nullptr;
  const int at = selections->FindNoteF("NODAL_IMPERFECTIONS", 0, 0, -1, 0);
  if (at < 1) return nullptr;
  auto* vectors = dynamic_cast<ZKRealColumnVectorArray*>(static_cast<ZKObject*>(selections->GetAtF(at)));
  const int b = ids.GetSize() >= 1 ? ids(1) : 0;
  if (vectors == nullptr || b < 1 || b > vectors->GetSize()) return nullptr;
  status = ZK_NO_DATA;
  if (b > model->nodes.GetSize()) return nullptr;
  ZKNode& node = model->nodes(b);
  // Either of the two lowest status bits is enough to exclude the node.
  if (static_cast<int>(node.node_id) < 1 || (node.status & 3) != 0) return nullptr;
  RCV& v = (*vectors)(b);
  const int count = node.dofs.GetSize();
  // A node without a dof list takes the whole vector; otherwise the shorter of the two lengths
  // counts.
  const int n = count > 0 ? std::min(count, v.GetSize()) : v.GetSize();
  if (n <= 0) return nullptr;
  mask.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) mask(i) = 1;
  // This test follows the mask set-up, so a node whose dofs are all inactive still leaves a sized
  // mask behind although no data is returned.
  if (node.active_dofs == 0 && count > 0) return nullptr;
  status = ZK_DATA_FOUND;
  // The pointer designates the RCV itself, not its first value; number_of_items and item_ptr cast
  // data_ptr back on that basis.
  return reinterpret_cast<ZKObject*>(&v);
}

void zk_register_imperfections_item(ZKOutputRegister& output_register) {
  int id = -1;
  zk_register_result_item<ZKData_IMPERFECTIONS>(output_register, "IMPERFECTIONS", "NODES", id);
}
