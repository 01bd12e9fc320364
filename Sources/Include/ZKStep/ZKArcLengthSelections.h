// The dofs that the arc-length LOCATION selections name (NODE, DOF and COEFF SELECTION).
#pragma once

#include <vector>

class ZKArcLength;
class ZKFEModel;

// One dof: the node's position in the model, its local dof and the weight.
struct ZKSelectedDof {
  int node = 0;
  int dof = 1;
  double coeff = 1.0;
};

// Pair by pair along the node selection: the i-th dof (the last when that list is
// shorter, 1 without one) and the i-th coefficient (1 when that list is shorter). Ids
// that name no node are passed over; without a node selection the list is empty.
std::vector<ZKSelectedDof> zk_arc_length_selected_dofs(const ZKArcLength& al, ZKFEModel& model);
