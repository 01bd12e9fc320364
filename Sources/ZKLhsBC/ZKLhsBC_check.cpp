// ZKLhsBC::check: entries on dofs that their nodes do not have leave the record.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

// Highest dof defined at the node (0 for none); -1 when the index names no node.
int highest_dof(ZKFEModel* model, int node) {
  if (node < 1 || node > model->nodes.GetSize()) return -1;
  return key_length(model->nodes(node).active_dofs);
}

void warn_719(ZKFEModel* model, const ZKLhsBC& bc, int dof, const SId<int, int, ZKNode>& node, int record) {
  const CString dof_text = zkint_to_zkstring(dof, 0);
  const CString node_text = zkint_to_zkstring(node.get_ref_id(), 0);
  const CString case_text = mapped_zkint_to_zkstring(bc.load_case, model->load_cases_smart_ids_map, 0);
  const CString id_text = zkint_to_zkstring(bc.id, 0);
  const CString record_text = zkint_to_zkstring(record, 0);
  zk_issue_message("ZKFEModel", 719, dof_text, node_text, case_text, id_text, record_text);
}

}  // namespace

void ZKLhsBC::check(ZKFEModel* model, int record_number) {
  for (int i = 1; i <= slave_nodes.GetSize();) {
    const int d = slave_dofs(i);
    const int highest = highest_dof(model, static_cast<int>(slave_nodes(i)));
    if (d >= 1 && d <= highest) {
      ++i;
      continue;
    }
    // A node without dofs is not part of the mesh: its slaves go without a word. An
    // unknown node is reported like a missing dof.
    if (!(d >= 1 && highest == 0)) warn_719(model, *this, d, slave_nodes(i), record_number);
    remove_slave(i);
  }
  for (int k = 1; k <= master_nodes.GetSize();) {
    const int d = master_dofs(k);
    const int highest = highest_dof(model, static_cast<int>(master_nodes(k)));
    if (d >= 1 && d <= highest) {
      ++k;
      continue;
    }
    warn_719(model, *this, d, master_nodes(k), record_number);
    remove_master(k);
  }
}
