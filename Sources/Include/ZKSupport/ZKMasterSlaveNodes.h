// ZKMasterSlaveNodes: ties of slave nodes to master nodes or master elements.
//
// The coefficient operations locate a point in a master element given by its node
// coordinates and return the element's shape-function values there, so that a value at
// the point is the sum of c_i times the value at master node i. Shape numbers: 1 line,
// 2 triangle, 3 quadrilateral, 4 hexahedron, 5 tetrahedron, 6 wedge, 8 and 9 the
// solid-shell hexahedron and wedge, 10 and 11 the layered-shell triangle and
// quadrilateral (interpolated on their mid-surface); 0 chooses by the node count.
#pragma once

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKElement;

class ZKMasterSlaveNodes {
 public:
  typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> DofMap;

  // Plane models (x, y). Result 1 when the point is represented by the master nodes;
  // on 0 `accuracy` tells how close the search came (1e20 on entry: not yet set).
  static int calculate_master_node_coefficients_2D(unsigned shape, RCV& xs, RCV& ys, int n, double x, double y,
                                                   RCV& coeffs, int reject_outside, double outside_tolerance,
                                                   double tolerance, double& accuracy);
  // Models in space. `n` returns 16 for an 18-node hexahedron; `coeffs2`, when given,
  // receives the shape values at the point clamped into the element.
  static int calculate_master_node_coefficients_3D(ZKElement* element, DofMap* dof_map, unsigned shape, RCV& xs,
                                                   RCV& ys, RCV& zs, int& n, double x, double y, double z,
                                                   RCV& coeffs, int reject_outside, double outside_tolerance,
                                                   double tolerance, double& accuracy, RCV* coeffs2);
};
