// ZKSpaceIntegration<M>: the integration rules of the isoparametric element shapes.
//
//   M  family                                       domain        dim  counts of preset
//   1  ISOGAUSS_1D                                  [-1, 1]       1    n (1..6)
//   2  ISOGAUSS_2DTRIANGLE                          unit triangle 2    n (1, 3, 7, 13)
//   3  Gauss square (M = 1 in each direction)       [-1, 1]^2     2    c1, c2 (1..6)
//   4  Gauss cube                                   [-1, 1]^3     3    c1, c2, c3 (1..6)
//   5  ISONEWTON_COTES_1D                           [-1, 1]       1    n (2..7)
//   6  Newton-Cotes square                          [-1, 1]^2     2    c1, c2 (2..7)
//   7  Newton-Cotes cube                            [-1, 1]^3     3    c1, c2, c3 (2..7)
//   8  ISOHAMMER_FELIPPA_2DTRIANGLE                 unit triangle 2    n (1, 3, 4, 7)
//   9  ISOHAMMER_FELIPPA_3DTETRAHEDRON              unit tetra    3    n (1, 4, 5)
//  10  Gauss wedge (M = 2 x M = 1)                  wedge         3    nt, -, nz
//  11  ISONEWTON_COTES_3DTETRAHEDRON                unit tetra    3    n (1, 4)
//  12  ISONEWTON_COTES_2DTRIANGLE                   unit triangle 2    n (1, 3)
//  13  Newton-Cotes wedge (M = 12 x M = 5)          wedge         3    nt, -, nz
//  14  Newton-Cotes cube, third coordinate <= 0.9   [-1, 1]^3     3    c1, c2, c3 (2..7)
//
// The rule object keeps only its counts and the positions of the two scratch objects
// it fills in the heap it is given: "RCoord" (points x dim, row i = natural coordinates
// of point i) and "WeightFactor" (points x 1, weights including the measure of the
// reference domain). Row order is part of the interface: in product rules the last
// direction varies fastest. An unsupported count fails at the set-up with 303.
#pragma once

#include <cstdint>

#include "ClassLib/CArchive.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"

enum ZKSpaceIntegrationType {
  ISOGAUSS_1D = 1,
  ISOGAUSS_2DTRIANGLE = 2,
  ISONEWTON_COTES_1D = 5,
  ISOHAMMER_FELIPPA_2DTRIANGLE = 8,
  ISOHAMMER_FELIPPA_3DTETRAHEDRON = 9,
  ISONEWTON_COTES_3DTETRAHEDRON = 11,
  ISONEWTON_COTES_2DTRIANGLE = 12
};

template <int M>
class ZKSpaceIntegration {
  static_assert(M >= 1 && M <= 14, "integration rules are numbered 1 to 14");

 public:
  static constexpr int integration_type = M;
  // Number of natural coordinates of the rule.
  static constexpr int rule_dimension = (M == 1 || M == 5) ? 1 : (M == 2 || M == 3 || M == 6 || M == 8 || M == 12) ? 2 : 3;

  ZKSpaceIntegration();
  ZKSpaceIntegration(const ZKSpaceIntegration& src);
  virtual ~ZKSpaceIntegration();
  ZKSpaceIntegration& operator=(const ZKSpaceIntegration& src);
  virtual void Serialize(CArchive& ar);

  // Stores the counts (0-based array: one, two or three values by family) and returns
  // the total number of points; counts are checked at the set-up only.
  int preset_ZKSpaceIntegration(int* counts);
  // Finds or creates "RCoord" and "WeightFactor" in the heap and fills them.
  void set_ZKSpaceIntegration(ZKObjectHeap& heap);
  // The n-point rule into caller-owned storage (M = 1, 2, 5, 12; the others fail).
  static void set_ZKSpaceIntegration(int n, RM& coords, RCV& weights);

  int32_t number_of_integ_points;
  int32_t space_dimension;
  AB_UM<int, int> integ_points_per_direction;
  int32_t rcoord_index;
  int32_t weight_factor_index;
};

// The rules are exported by the model core library.
extern template class ZKSpaceIntegration<1>;
extern template class ZKSpaceIntegration<2>;
extern template class ZKSpaceIntegration<3>;
extern template class ZKSpaceIntegration<4>;
extern template class ZKSpaceIntegration<5>;
extern template class ZKSpaceIntegration<6>;
extern template class ZKSpaceIntegration<7>;
extern template class ZKSpaceIntegration<8>;
extern template class ZKSpaceIntegration<9>;
extern template class ZKSpaceIntegration<10>;
extern template class ZKSpaceIntegration<11>;
extern template class ZKSpaceIntegration<12>;
extern template class ZKSpaceIntegration<13>;
extern template class ZKSpaceIntegration<14>;
