// ZKDigitalConcrete: the repair of twisted element shapes. A quadrilateral or
// hexahedral face whose corners cross (a bow-tie in plan) or run the wrong way round
// gets two corner nodes swapped until it is proper; otherwise the element keeps its
// node order.
#pragma once

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"

class ZKElement;
class ZKFEModel;

class ZKDigitalConcrete {
 public:
  enum FixDestortionResult { FIX_DESTORTION_FAILED = 0, FIX_DESTORTION_NOT_NEEDED = 1, FIX_DESTORTION_DONE = 2 };
  static constexpr double MAX_T_ERROR = 1e-8;

  // 1 when the element's faces are proper (as they were or after swaps), else 0 with the
  // node order unchanged; shapes other than 3, 11 (quadrilaterals), 4, 8 (hexahedra) give 0.
  static int fix_distorted_element_shape(ZKElement* element, ZKFEModel* model, int shape);
  // The face of corners 1-4 (up) or 5-8 (bot, hexahedra) with the pair (i, j) to swap;
  // `flag` also swaps the edge mid-nodes of a hexahedron of more than 16 nodes.
  static FixDestortionResult fix_distorted_element_shape_up_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                              int shape, int flag,
                                                              AO<SId<int, int, ZKNode>>& backup);
  static FixDestortionResult fix_distorted_element_shape_bot_ij(int i, int j, ZKElement* element, ZKFEModel* model,
                                                               int shape, int flag,
                                                               AO<SId<int, int, ZKNode>>& backup);
};
