// ZKDigitalConcrete: the repair of twisted element shapes that the generator uses. A
// quadrilateral face (corners 1-4, and 5-8 of a hexahedron) is proper when it is convex
// in plan and, but for a quadrilateral in a 3D model, turns counter-clockwise in plan
// (for a hexahedron whose first face lies below its second: clockwise). Corner pairs
// are swapped until the faces are proper; a repair that fails restores the node order.
#pragma once

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKElement;
class ZKFEModel;
class ZKNode;

class ZKDigitalConcrete {
 public:
  enum FixDestortionResult { FIX_DESTORTION_FAILED = 0, FIX_DESTORTION_NOT_NEEDED = 1, FIX_DESTORTION_DONE = 2 };
  static constexpr double MAX_T_ERROR = 1e-8;

  typedef AO<SId<int, int, ZKNode>> NodeList;

  // 1 when the faces of the element (shape code 3, 11: quadrilateral; 4, 8: hexahedron)
  // are proper, as they were or after swaps; 0 otherwise (node order unchanged).
  static int fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape);
  // The face of corners 1-4 (up) or 5-8 (bot) with the pair (i, j) to swap; the backup
  // holds the node list as it was before the first swap of the repair (empty before).
  static FixDestortionResult fix_distorted_element_shape_up_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                               int shape, int flag, NodeList& backup);
  static FixDestortionResult fix_distorted_element_shape_bot_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                                int shape, int flag, NodeList& backup);
};
