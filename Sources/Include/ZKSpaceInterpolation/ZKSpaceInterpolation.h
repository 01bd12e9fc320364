// ZKSpaceInterpolation<K>: the shape functions of the isoparametric element shapes.
//
//   K  kind             D  shape                                nodes       integration rules
//   1  ISO_1D           1  line, node 1 at r = -1               2, 3        1, 5
//   2  ISO_2DTRIANGLE   2  triangle                             3 to 6      2, 12
//   3  ISO_2DQUAD       2  quadrilateral                        4 to 9      3, 6
//   4  ISO_3DBRICK      3  hexahedron                           8 to 20     4, 7, 14
//   5  ISO_3DTETRA      3  tetrahedron, first mid-edge order    4 to 10     9, 11
//   6  ISO_3DWEDGE      3  wedge                                6 to 15     10, 13
//   7  INVERSE_ISO_1D   1  line, node 1 at r = +1               2, 3        (nonlinear beams)
//   8  ISO_3DSHELL      3  shell brick                          8 to 18     3
//   9  ISO_3DBEAM       3  beam brick                           8, 12, 20   1
//  10  ISO_3DSHELL      3  shell wedge                          6 to 12     2
//  11  ISO_3DPYRAMID    3  pyramid                              5, 13       4, 14
//  12  ISO_3DTETRA      3  tetrahedron, second mid-edge order   4 to 10     9, 11
//
// The decorated type is a node-presence mask (bit i-1: node i). The shape functions are
// stored in ascending node number with absent nodes skipped, in the heap objects
// "hValue" (n x 1) and "dh/drValue" (n x D, column k = d/d natural coordinate k); the
// object keeps only their positions. A mask the kind cannot evaluate is refused (303)
// before anything is written, and so is a mask with more nodes than the objects were
// sized for.
#pragma once

#include <cstdint>

#include "ClassLib/CArchive.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"

enum ZKSpaceInterpolationType {
  ISO_1D = 1,
  ISO_2DTRIANGLE = 2,
  ISO_2DQUAD = 3,
  ISO_3DBRICK = 4,
  ISO_3DTETRA = 5,
  ISO_3DWEDGE = 6,
  INVERSE_ISO_1D = 7,
  ISO_3DSHELL = 8,
  ISO_3DBEAM = 9,
  ISO_3DPYRAMID = 11
};

template <unsigned K>
class ZKSpaceInterpolation {
  static_assert(K >= 1 && K <= 12, "interpolation kinds are numbered 1 to 12");

 public:
  static constexpr unsigned interpolation_type = K;
  static constexpr int natural_dimension = (K == 1 || K == 7) ? 1 : (K == 2 || K == 3) ? 2 : 3;
  // Largest node number of the kind.
  static constexpr int max_nodes = K == 1 || K == 7 ? 4
                                   : K == 2        ? 6
                                   : K == 3        ? 9
                                   : K == 4        ? 20
                                   : K == 5 || K == 12 ? 10
                                   : K == 6        ? 15
                                   : K == 8        ? 18
                                   : K == 9        ? 20
                                   : K == 10       ? 12
                                                   : 13;
  // The text of message 346 for the kind.
  static const char* family_label();

  ZKSpaceInterpolation();
  ZKSpaceInterpolation(const ZKSpaceInterpolation& src);
  virtual ~ZKSpaceInterpolation();
  ZKSpaceInterpolation& operator=(const ZKSpaceInterpolation& src);
  virtual void Serialize(CArchive& ar);

  unsigned get_space_interpolation_type() const { return K; }
  unsigned get_decorated_type() const { return decorated_type; }
  void set_decorated_type(unsigned mask) { decorated_type = mask; }
  void preset_ZKSpaceInterpolation(unsigned mask) { decorated_type = mask; }
  void set_number_of_interp_functions(int n) { number_of_interp_functions = n; }

  // Checks the mask for the kind (346 when it breaks the kind's rule) and writes the
  // integration orders per natural direction; stores nothing.
  void preset_finite_element(unsigned mask, int32_t* integration_orders);
  // Finds or creates "hValue" and "dh/drValue" for the current mask.
  void set_ZKSpaceInterpolation(ZKObjectHeap& heap);

  // Point forms (kinds 1 to 7, 11, 12).
  void calculate_h(ZKObjectHeap& heap, RM& rcoord, int ip);
  void calculate_deriv_h(ZKObjectHeap& heap);
  // Two-stage forms (kinds 8, 9, 10): the in-plane or axial functions are computed once
  // into h_lower / dh_lower (xi3 null) and reused through the thickness or section.
  void calculate_h(ZKObjectHeap& heap, RM& rcoord, int ip, RCVO& h_lower, double* xi3, double* xi2);
  void calculate_deriv_h(ZKObjectHeap& heap, RCVO& h_lower, RMO& dh_lower, double* xi3, double* xi2);
  // Free-point form (kinds 2, 3, 7): derivatives at a point of the caller's choice.
  void calculate_deriv_h(RMO& dh_dr, RRV& point);

  // One-dimensional brick factors: c = -1, 0, +1 is the node's coordinate.
  static double g(double x, int c) { return c == 0 ? 1.0 - x * x : c < 0 ? 0.5 * (1.0 - x) : 0.5 * (1.0 + x); }
  static double dg(double x, int c) { return c == 0 ? -2.0 * x : c < 0 ? -0.5 : 0.5; }

  // Kind 4: natural coordinates of the 20 brick nodes and, for nodes 9 to 20, the two
  // corners each mid-edge node corrects.
  static const int32_t lcoords[20][3];
  static const int32_t depend_fncs_map[12][2];

  int32_t number_of_interp_functions;
  int32_t space_dimension;
  uint32_t decorated_type;
  RRV natural_coords;
  int32_t deriv_calculated;
  int32_t h_value_index;
  int32_t dh_dr_value_index;
  int32_t higher_integration;  // not archived; copies start with 0
};

extern template class ZKSpaceInterpolation<1>;
extern template class ZKSpaceInterpolation<2>;
extern template class ZKSpaceInterpolation<3>;
extern template class ZKSpaceInterpolation<4>;
extern template class ZKSpaceInterpolation<5>;
extern template class ZKSpaceInterpolation<6>;
extern template class ZKSpaceInterpolation<7>;
extern template class ZKSpaceInterpolation<8>;
extern template class ZKSpaceInterpolation<9>;
extern template class ZKSpaceInterpolation<10>;
extern template class ZKSpaceInterpolation<11>;
extern template class ZKSpaceInterpolation<12>;
