// ZKSimpleListNodeLoad: archive, input, output and its records.
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKException.h"

// Turns a load on a list of nodes into right-hand-side records of the model. Input or an archive
// fills the values; assemble_rhs_bc then resolves the model and the node list, gets the load-case
// factor from the base class and hands append_records a lambda that fills one record for a given
// node and dof.
ZK_IMPLEMENT_OBJECT(ZKSimpleListNodeLoad, ZKLoad, 3)

void ZKSimpleListNodeLoad::Serialize(CArchive& ar) {
  ZKLoad::Serialize(ar);
  const int version = serialize_values(ar);
  if (ar.IsStoring()) {
    ar << save_records << total_value;
    saved_records.Serialize(ar);
    return;
  }
  // Archives before version 3 carry no total_value, so it is reset first and the load is not taken
  // as a total.
  total_value = 0;
  if (version > 1) ar >> save_records;
  if (version > 2) ar >> total_value;
  if (version > 1) saved_records.Serialize(ar);
}

int ZKSimpleListNodeLoad::read() {
  bool total = total_value != 0;
  read_values(ZK_SIMPLE_LIST_NODE_LOAD_KEYWORDS, total);
  total_value = total ? 1 : 0;
  return 1;
}

void ZKSimpleListNodeLoad::write() { write_values("load"); }

void ZKSimpleListNodeLoad::assemble_rhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case,
                                           int& count) {
  ZKFEModel* model = zk_list_node::pass_model(model_object);
  AB_UM<int, int>& list = pass_list(model);
  const double coefficient = load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  AO<ZKRhsBC>& records = model->rhs_bcs;
  // Taken before anything is appended, so that the loop at the end sets the type on the new
  // records alone.
  const int first = records.GetSize() + 1;
  int cached = 0;
  zk_list_node::append_records(model, list, dof, saved_records, coefficient, records, label(model, nullptr),
                               [&](int p, int d) {
                                 ZKRhsBC& r = records.GetAtAdd();
                                 r.id = id;
                                 r.load_case = static_cast<int>(load_case);
                                 r.add_node(p, d);
                                 // A negative dof takes the node's partial residual force, negated, as its constant.
                                 const double c = dof > 0 ? constant : -get_partial_residual_force(p, d, cached);
                                 r.value = zk_list_node::linear_value(model, p, c, coeff_x, coeff_y, coeff_z);
                                 // A total value is reduced by the external load already present:
                                 // total 10 with 4 present leaves 6. A node or dof without an
                                 // entry there keeps the full value.
                                 if (total_value != 0 && p <= model->global_external_loads.GetSize()) {
                                   const RCV& f = model->global_external_loads(p);
                                   if (d <= f.rows()) r.value -= f(d);
                                 }
                                 // Saved before the factor is applied: with value 6 and
                                 // coefficient 0.5, the saved copy holds 6 and the model's record
                                 // 3.
                                 if (save_records == 1) saved_records.SetAtGrowF(saved_records.GetSize() + 1, r);
                                 r.value *= coefficient;
                               });
  for (int r = first; r <= records.GetSize(); ++r) records(r).type = type;
  // This is the size of the model's whole record list, not the number added here.
  count = records.GetSize();
}
