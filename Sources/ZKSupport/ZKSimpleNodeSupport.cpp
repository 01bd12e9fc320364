// ZKSimpleNodeSupport: copying, archive, input, output, check and its record.
#include "ZKSupport/ZKSimpleNodeSupport.h"

#include <ostream>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Holds a support for one dof of one node, from input to its boundary-condition record. read()
// takes the node and its options, check() refuses a node without a position in the model, and
// assemble_lhs_bc() copies the data into one ZKLhsBC. A value flagged as total is turned by
// get_prescribed_value() into the part still to be applied.
ZK_IMPLEMENT_OBJECT(ZKSimpleNodeSupport, ZKSupport, 1)

ZKSimpleNodeSupport::ZKSimpleNodeSupport(const ZKSimpleNodeSupport& src)
    : ZKSupport(src), node(src.node), dof(src.dof), value(src.value) {}

ZKSimpleNodeSupport& ZKSimpleNodeSupport::operator=(const ZKSimpleNodeSupport& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  node = src.node;
  dof = src.dof;
  value = src.value;
  return *this;
}

void ZKSimpleNodeSupport::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  // Tested before this class reads its own fields, so an archive without a valid version stops
  // here and does not fill them with unrelated data.
  if (!ar.IsStoring()) {
    const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
    if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  }
  node.Serialize(ar);
  if (ar.IsStoring())
    ar << dof << value;
  else
    ar >> dof >> value;
}

// The node id comes first and is required; keywords follow in any order until a word matches none
// of them. The result counts keywords and not the node, so a dof, a value and a total flag return
// 3. A repeated keyword replaces the earlier setting and is counted again.
int ZKSimpleNodeSupport::read() {
  ZKIStream& in = zkinp;
  int ref_id = 0;
  if ((in >> ref_id).fail()) throw_zk_in(in, ZKInpFExc, 501);
  node.set_ref_id(ref_id, -1);
  constexpr int n = static_cast<int>(std::size(ZK_SIMPLE_NODE_SUPPORT_KEYWORDS));
  int count = 0;
  for (;;) {
    const int k = in.read_keyword(n, ZK_SIMPLE_NODE_SUPPORT_KEYWORDS);
    if (k < 0 || k >= n) return count;
    ++count;
    if (k == 0) {
      if ((in >> dof).fail()) throw_zk_in(in, ZKInpFExc, 501);
    } else if (k == 1) {
      if ((in >> value).fail()) throw_zk_in(in, ZKInpFExc, 501);
    } else if (k == 2) {
      flags |= TOTAL_VALUE_DEFINED;
    } else {
      flags &= ~TOTAL_VALUE_DEFINED;
    }
  }
}

void ZKSimpleNodeSupport::write() {
  *ZKZeltoStreams::zkout_ptr() << " SIMPLE node " << "\n *data_id_ptr: " << static_cast<int>(node) << " dof " << dof
                               << " value " << value;
}

void ZKSimpleNodeSupport::check(ZKFEModel* model, ZKLoadCase* case_of_support) {
  zk_check_simple_node_item(model, node, dof, label(model, case_of_support));
}

// The test uses the position in the model, but the message shows the reference id, the number that
// read() took from the input.
void zk_check_simple_node_item(ZKFEModel* model, const SId<int, int, ZKNode>& node, int dof, const CString& label) {
  const int i = static_cast<int>(node);
  if (i < 1 || i > model->nodes.GetSize())
    throw_zk(ZKFEModelExc, 301, "node_id", zkint_to_zkstring(node.get_ref_id(), 0), label);
  if (dof < 1) throw_zk(ZKFEModelExc, 301, "dof", zkint_to_zkstring(dof, 0), label);
}

// For a total value of 0.01 on a node that has already moved 0.004 from its reference position,
// 0.006 is returned. Without the flag, the value is taken as it is.
double ZKSimpleNodeSupport::get_prescribed_value() const {
  if ((flags & TOTAL_VALUE_DEFINED) == 0) return value;
  ZKFEModel* model = zk_current_fe_model();
  const int i = static_cast<int>(node);
  // Only translations have a coordinate to measure the reached displacement by.
  if (i < 1 || i > model->nodes.GetSize() || i > model->reference_nodes.GetSize()) return value;
  const RCV& x = model->nodes(i).coords;
  const RCV& x_ref = model->reference_nodes(i).coords;
  if (dof < 1 || dof > x.rows() || dof > x_ref.rows()) return value;
  return value - (x(dof) - x_ref(dof));
}

int ZKSimpleNodeSupport::assemble_lhs_bc(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int) {
  ZKLhsBC& bc = records.GetAtAdd();
  bc.id = id;
  bc.load_case = static_cast<int>(load_case);
  bc.add_slave(static_cast<int>(node), dof);
  bc.value = value;
  bc.flags = flags;
  bc.type = type;
  bc.reaction_output = reaction_output;
  // Cleared only after bc.flags has taken the bit, so this record carries it and the next assembly
  // does not unless it is set again.
  flags &= ~COPY_DEFORMATION_ONCE;
  return 1;
}
