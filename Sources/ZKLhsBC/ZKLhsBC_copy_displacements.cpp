// ZKLhsBC::copy_displacements_from_master_to_slave_nodes: slave nodes follow the
// displacements of their masters once the equations are numbered.
#include "ZKFEModel/ZKNode.h"
#include "ZKLhsBC/ZKLhsBC.h"

namespace {

// The node's coordinate along a translational dof; false when the node or the
// coordinate is not there (rotational dofs have no coordinate to move).
bool coordinate(AO_UM<ZKNode, ZKNode&>& nodes, int node, int dof, double*& x) {
  if (node < 1 || node > nodes.GetSize()) return false;
  RCV& c = nodes(node).coords;
  if (dof < 1 || dof > c.rows()) return false;
  x = &c(dof);
  return true;
}

}  // namespace

void ZKLhsBC::copy_displacements_from_master_to_slave_nodes(AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                                            AO_UM<ZKNode, ZKNode&>& nodes,
                                                            AO_UM<ZKNode, ZKNode&>& reference_nodes) {
  const int32_t copy_bits = COPY_DEFORMATION | COPY_DEFORMATION_ONCE;
  for (int r = 1; r <= records.GetSize(); ++r) {
    ZKLhsBC& bc = records(r);
    if ((bc.flags & copy_bits) == 0) continue;
    double s = 0.0;
    for (int k = 1; k <= bc.master_nodes.GetSize(); ++k) {
      const int node = static_cast<int>(bc.master_nodes(k));
      double *x = nullptr, *x_ref = nullptr;
      if (!coordinate(nodes, node, bc.master_dofs(k), x) || !coordinate(reference_nodes, node, bc.master_dofs(k), x_ref))
        continue;
      s += bc.master_coefficients(k) * (*x - *x_ref);
    }
    for (int j = 1; j <= bc.slave_nodes.GetSize(); ++j) {
      const int node = static_cast<int>(bc.slave_nodes(j));
      double *x = nullptr, *x_ref = nullptr;
      if (!coordinate(nodes, node, bc.slave_dofs(j), x) || !coordinate(reference_nodes, node, bc.slave_dofs(j), x_ref))
        continue;
      *x = *x_ref + s;
    }
    bc.flags &= ~copy_bits;
  }
}
