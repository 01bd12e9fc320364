// ZKRhsBC: copying, archive, label and check; ZKExtraRhsBC's archive form.
#include "ZKRhsBC/ZKRhsBC.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

// Holds a load or prescribed value applied to a list of node dofs, with its copying, archive form
// and validity check. Nodes, dofs and equation numbers are three parallel arrays: entry i of each
// belongs to the same pair, and add_node extends them together. The check compares each dof with
// the active dofs of its node in the model and throws at the first bad pair.
ZK_IMPLEMENT_OBJECT(ZKRhsBC, ZKObject, 2)

ZKRhsBC::ZKRhsBC(const ZKRhsBC& src)
    : ZKObject(src),
      id(src.id),
      load_case(src.load_case),
      nodes(src.nodes),
      dofs(src.dofs),
      equation_numbers(src.equation_numbers),
      value(src.value),
      type(src.type) {}

ZKRhsBC& ZKRhsBC::operator=(const ZKRhsBC& src) {
  if (&src == this) return *this;
  id = src.id;
  load_case = src.load_case;
  nodes = src.nodes;
  dofs = src.dofs;
  equation_numbers = src.equation_numbers;
  value = src.value;
  type = src.type;
  return *this;
}

void ZKRhsBC::add_node(int node_internal_id, int dof) {
  nodes.GetAtAdd().attach_id(node_internal_id);
  dofs.Add(dof);
  // The 0 only keeps the arrays equally long; no equation number is worked out at this point.
  equation_numbers.Add(0);
}

CString ZKRhsBC::label(ZKFEModel* model) const { return zk_bc_record_label(model, 314, id, load_case); }

void ZKRhsBC::check(ZKFEModel* model) {
  for (int i = 1; i <= nodes.GetSize(); ++i) {
    const int node = static_cast<int>(nodes(i));
    // An unknown node has no dofs at all.
    const int highest = node >= 1 && node <= model->nodes.GetSize() ? key_length(model->nodes(node).active_dofs) : 0;
    // Dofs count from 1. With a key length of 3, dofs 1 to 3 pass while 0 and 4 go on to the
    // exception.
    const int d = dofs(i);
    if (d >= 1 && d <= highest) continue;
    // The message names the pair by reference id and dof, so node 12 with dof 7 gives "12-7".
    CString where = zkint_to_zkstring(nodes(i).get_ref_id(), 0);
    where += "-";
    where += zkint_to_zkstring(d, 0);
    throw zk_make_exception<ZKFEModelExc>(__LINE__, "Sources/ZKRhsBC/check(ZKRhsBC)", __TIMESTAMP__,
                                          ZKFEModelExc::zk_module, 301, "slave_nodes_id-slave_nodes_dof_id", where,
                                          label(model));
  }
}

void ZKRhsBC::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    ar << id << load_case << value << type;
    nodes.Serialize(ar);
    dofs.Serialize(ar);
    equation_numbers.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> id >> load_case >> value;
  // Version 1 archives hold no type, so it gets 0 before the version test and is read only from
  // version 2 on.
  type = 0;
  if (archive_version_id > 1) ar >> type;
  nodes.Serialize(ar);
  dofs.Serialize(ar);
  equation_numbers.Serialize(ar);
}

void ZKExtraRhsBC::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << node << dof << value;
  else
    ar >> node >> dof >> value;
}
