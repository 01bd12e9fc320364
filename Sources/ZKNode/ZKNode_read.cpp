// ZKNode::read: one node of the JOINT COORDINATES command.
#include "ZKFEModel/ZKNode.h"

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

// Reads a node's id, finds or reserves its internal id, and then reads its coordinates over
// whatever the node already holds. The static last_read_internal_id carries over between calls and
// supplies the default id of the next node.
void ZKNode::read() {
  ZKFEModel* model = zk_current_fe_model();
  ZKIStream& in = zkinp;

  in.read_keyword(1, ZK_NODE_ID_KEYWORD);
  int ref_id = 0;
  if ((in >> ref_id).fail()) {
    node_id.attach_id(0);  // no node here: the word stays for the command reader
    return;
  }

  // A result below 1 is negated and recorded with the reference id, while a positive one is
  // attached after the old data is copied, because that copy overwrites node_id too.
  const int p = node_id.get_id(ref_id, last_read_internal_id + 1);
  if (p < 1) {
    node_id.set_ref_id(ref_id, -p);
  } else {
    // A redefinition starts from the node's old data.
    ZKObject* heap = SId<int, int, ZKNode>::data_heap_of(model);
    AO_UM<ZKNode, ZKNode&>* nodes = static_cast<AO_UM<ZKNode, ZKNode&>*>(heap);
    if (nodes != nullptr && p <= nodes->GetSize() && &(*nodes)(p) != this) *this = (*nodes)(p);
    node_id.attach_id(p);
  }
  const int v = static_cast<int>(node_id);
  // The sign is dropped, so both 7 and -7 make 8 the next default.
  last_read_internal_id = v < 0 ? -v : v;

  int n = 0;
  if (in.read_keyword(1, ZK_NODE_NCOORDS_KEYWORD) == 0) {
    if ((in >> n).fail()) return;
    if (n < 0 || n > ZK_MAX_NODE_COORDS) throw_zk_in(in, ZKInpFExc, 504, zkint_to_zkstring(n, 0));
  } else {
    n = zk_model_access::dimension(model);
    if (n < 0 || n > ZK_MAX_NODE_COORDS) n = 0;
  }
  const int old_rows = coords.rows();
  if (n != old_rows) {
    coords.resize_copy(n);
    for (int i = old_rows + 1; i <= n; ++i) coords(i) = 0.0;
  }

  in.read_keyword(1, ZK_NODE_X_KEYWORD);
  for (int i = 1; i <= n; ++i) {
    double x = 0.0;
    // Input may end early; the remaining coordinates keep their old or zero values.
    if ((in >> x).fail()) break;
    coords(i) = x;
  }
}
