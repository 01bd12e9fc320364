// ZKSimpleListNodeSupport: archive, input, output and its records.
#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKException.h"

// Reads, archives and assembles a support that applies to a list of nodes. Assembly resolves the
// model and the list, computes one load-case coefficient and hands zk_list_node::append_records a
// callback that fills a record for a given node and dof. With save_records at 1, the callback also
// stores the unscaled record in saved_records, which goes through the archive with the support.
ZK_IMPLEMENT_OBJECT(ZKSimpleListNodeSupport, ZKSupport, 2)

void ZKSimpleListNodeSupport::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  const int version = serialize_values(ar);
  if (ar.IsStoring()) {
    ar << save_records;
    saved_records.Serialize(ar);
    return;
  }
  // A version 1 archive has no such fields, so both members keep the values they had before
  // loading.
  if (version > 1) {
    ar >> save_records;
    saved_records.Serialize(ar);
  }
}

int ZKSimpleListNodeSupport::read() {
  bool total = (flags & TOTAL_VALUE_DEFINED) != 0;
  const int count = read_values(ZK_SIMPLE_LIST_NODE_SUPPORT_KEYWORDS, total);
  if (total)
    flags |= TOTAL_VALUE_DEFINED;
  else
    flags &= ~TOTAL_VALUE_DEFINED;
  return count;
}

void ZKSimpleListNodeSupport::write() { write_values("support"); }

void ZKSimpleListNodeSupport::assemble_lhs_bc(ZKObject* model_object, double multiplier, int fixed_load_case,
                                              int& count) {
  ZKFEModel* model = zk_list_node::pass_model(model_object);
  AB_UM<int, int>& list = pass_list(model);
  const double coefficient = load_lc_func_coeff(multiplier, fixed_load_case, 0, 0, 0);
  AO<ZKLhsBC>& records = model->supports;
  // Records count from 1 and some may already be present. With 5 present and 3 added, first is 6
  // and count ends at 8, the size of the whole container.
  const int first = records.GetSize() + 1;
  zk_list_node::append_records(model, list, dof, saved_records, coefficient, records, label(model, nullptr),
                               [&](int p, int d) {
                                 ZKLhsBC& bc = records.GetAtAdd();
                                 bc.id = id;
                                 bc.load_case = static_cast<int>(load_case);
                                 bc.add_slave(p, d);
                                 bc.value = zk_list_node::linear_value(model, p, constant, coeff_x, coeff_y, coeff_z);
                                 if ((flags & TOTAL_VALUE_DEFINED) != 0)
                                   bc.value -= zk_list_node::reached_displacement(model, p, d);
                                 // Must precede the scaling: with value 2 and coefficient 0.5, the
                                 // record is saved with 2 while the model's record ends at 1.
                                 if (save_records == 1) saved_records.SetAtGrowF(saved_records.GetSize() + 1, bc);
                                 bc.value *= coefficient;
                               });
  stamp_records(records, first);
  count = records.GetSize();
}
