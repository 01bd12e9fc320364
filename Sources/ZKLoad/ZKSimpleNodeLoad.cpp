// ZKSimpleNodeLoad: copying, archive, input, output, check and its record.
#include "ZKLoad/ZKSimpleNodeLoad.h"

#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Carries a load on one degree of freedom of a node from the input to the equation system. read
// fills the node's user id, dof, value and the total flag; check tests node and dof against the
// model; assemble_rhs_bc turns the load into one right-hand-side record. get_prescribed_value
// gives the value less what the model's global loads already hold when the load is marked as
// total.
ZK_IMPLEMENT_OBJECT(ZKSimpleNodeLoad, ZKLoad, 2)

ZKSimpleNodeLoad::ZKSimpleNodeLoad(const ZKSimpleNodeLoad& src)
    : ZKLoad(src), node(src.node), dof(src.dof), value(src.value), total_value(src.total_value) {}

ZKSimpleNodeLoad& ZKSimpleNodeLoad::operator=(const ZKSimpleNodeLoad& src) {
  if (&src == this) return *this;
  ZKLoad::operator=(src);
  node = src.node;
  dof = src.dof;
  value = src.value;
  total_value = src.total_value;
  return *this;
}

void ZKSimpleNodeLoad::Serialize(CArchive& ar) {
  ZKLoad::Serialize(ar);
  if (ar.IsStoring()) {
    node.Serialize(ar);
    ar << dof << value << total_value;
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  node.Serialize(ar);
  ar >> dof >> value;
  // Version 1 records end after value, so the flag stays 0 for them and is read only from version
  // 2 on.
  total_value = 0;
  if (archive_version_id > 1) ar >> total_value;
}

int ZKSimpleNodeLoad::read() {
  ZKIStream& in = zkinp;
  int ref_id = 0;
  if ((in >> ref_id).fail()) throw_zk_in(in, ZKInpFExc, 501);
  node.set_ref_id(ref_id, -1);
  constexpr int n = static_cast<int>(std::size(ZK_SIMPLE_NODE_LOAD_KEYWORDS));
  for (;;) {
    const int k = in.read_keyword(n, ZK_SIMPLE_NODE_LOAD_KEYWORDS);
    // The first word outside the table ends the item, and the result is 1 however few keywords
    // came before it.
    if (k < 0 || k >= n) return 1;
    if (k == 0) {
      if ((in >> dof).fail()) throw_zk_in(in, ZKInpFExc, 501);
    } else if (k == 1) {
      if ((in >> value).fail()) throw_zk_in(in, ZKInpFExc, 501);
    } else {
      // Keyword 2 marks the value as total and a later keyword clears the mark, so the last one
      // given wins.
      total_value = k == 2 ? 1 : 0;
    }
  }
}

void ZKSimpleNodeLoad::write() {
  *ZKZeltoStreams::zkout_ptr() << " SIMPLE node " << "\n *data_id_ptr: " << static_cast<int>(node) << " dof " << dof
                               << " value " << value;
}

void ZKSimpleNodeLoad::check(ZKFEModel* model, ZKLoadCase* case_of_load) {
  zk_check_simple_node_item(model, node, dof, label(model, case_of_load));
}

double ZKSimpleNodeLoad::get_prescribed_value() const {
  if (total_value == 0) return value;
  ZKFEModel* model = zk_current_fe_model();
  const int i = static_cast<int>(node);
  if (i < 1 || i > model->global_external_loads.GetSize()) return value;
  const RCV& f = model->global_external_loads(i);
  if (dof < 1 || dof > f.rows()) return value;
  // With value 10 and 4 already in the global loads for this dof, a total load still has to add 6.
  return value - f(dof);
}

void ZKSimpleNodeLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>& records) {
  ZKRhsBC& r = records.GetAtAdd();
  r.id = id;
  r.load_case = static_cast<int>(load_case);
  r.add_node(static_cast<int>(node), dof);
  r.value = value;
  r.type = type;
}
