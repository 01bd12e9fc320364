// The named node lists of the list supports and loads: look-up, check and values.
#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace zk_list_node {

// Finds a node list by name, checks it and supplies the values that a list support puts in its
// records. find_list() gives null for a missing store, an empty name or a selection that is not an
// integer list, and check_list() turns that null into error 325. The value helpers take a node's
// position in the model, counted from 1, which node_of() derives from the user's id, with 0 for no
// node.
AB_UM<int, int>* find_list(ZKFEModel* model, const CString& name) {
  AOp_UM<Op_UM<ZKObject*>>* store = zk_named_selections(model);
  if (store == nullptr || name.IsEmpty()) return nullptr;
  int index = 0;
  return dynamic_cast<AB_UM<int, int>*>(get_object_ptr(*store, name.GetString(), index, -1, 0));
}

void check_list(ZKFEModel* model, const CString& name, int dof, const CString& label) {
  AB_UM<int, int>* list = find_list(model, name);
  if (list == nullptr) throw_zk(ZKFEModelExc, 325, name, label);
  if (list->GetSize() == 0) return;
  const auto [lo, hi] = std::minmax_element(list->GetData(), list->GetData() + list->GetSize());
  SIdM<int, int>& map = model->nodes_smart_ids_map;
  int min_id = 0, max_id = 0;
  for (int i = 1; i <= map.GetSize(); ++i) {
    const int ref = map.get_ref_id(i, 1);
    if (i == 1 || ref < min_id) min_id = ref;
    if (i == 1 || ref > max_id) max_id = ref;
  }
  // Only the ends of the list are compared with the ends of the model's ids, so the list need not
  // be sorted. For ids 10 to 50, a list of 60 and 12 is refused with 60.
  if (map.GetSize() == 0 || *lo < min_id) throw_zk(ZKFEModelExc, 301, "node_id", zkint_to_zkstring(*lo, 0), label);
  if (*hi > max_id) throw_zk(ZKFEModelExc, 301, "node_id", zkint_to_zkstring(*hi, 0), label);
  if (dof == 0) throw_zk(ZKFEModelExc, 301, "dof", zkint_to_zkstring(dof, 0), label);
}

ZKFEModel* pass_model(ZKObject* model_object) {
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(model_object);
  // dynamic_cast also gives null for a null argument, so a missing model and an object of another
  // class both end here.
  if (model == nullptr) throw_zk(ZKException, 303, "model");
  return model;
}

int node_of(ZKFEModel* model, int user_id) {
  const int p = model->nodes_smart_ids_map.get_id(user_id, -1, 1);
  return p >= 1 && p <= model->nodes.GetSize() ? p : 0;
}

// With constant 1, cx 2 and cy 0.5, a node at (3, 4) in a plane model gives 1 + 6 + 2 = 9.
double linear_value(ZKFEModel* model, int node, double constant, double cx, double cy, double cz) {
  const RCV& x = model->nodes(node).coords;
  double v = constant;
  if (x.rows() >= 1) v += cx * x(1);
  if (x.rows() >= 2) v += cy * x(2);
  if (x.rows() == 3) v += cz * x(3);
  return v;
}

// The node must be a valid position, at least 1. A dof past the stored coordinates counts as no
// displacement, so a total value for it stays whole.
double reached_displacement(ZKFEModel* model, int node, int dof) {
  if (node > model->reference_nodes.GetSize()) return 0.0;
  const RCV& x = model->nodes(node).coords;
  const RCV& x_ref = model->reference_nodes(node).coords;
  if (dof < 1 || dof > x.rows() || dof > x_ref.rows()) return 0.0;
  return x(dof) - x_ref(dof);
}

}  // namespace zk_list_node
