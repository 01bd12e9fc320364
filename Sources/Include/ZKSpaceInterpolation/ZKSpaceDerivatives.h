// ZKSpaceDerivatives<Interp, Integ, dim, nnodes>: the isoparametric mapping of one
// element shape, joining a shape-function kind (first base) and an integration rule
// (second base). At one point it forms the Jacobian J = D^T X^T ("JacobianMatrix"),
// its determinant, its inverse ("InverseJacobianMatrix") and the shape-function
// derivatives in space G = D Jinv^T ("dh/dxValue") from the element coordinates X
// (dim rows, one column per function in use) and the natural derivatives D
// ("dh/drValue"). Line shapes form no matrix: G = D / L with L the length measure.
//
// The scratch matrices belong to the heap passed in; the object keeps their positions,
// which are only hints (a position from another heap is not trusted). The instances
// below are built and exported by the model core library; element libraries link them.
#pragma once

#include <cstdint>

#include "ClassLib/CArchive.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKSpaceIntegration/ZKSpaceIntegration.h"
#include "ZKSpaceInterpolation/ZKSpaceInterpolation.h"

template <class Interp, class Integ, int dim, int nnodes>
class ZKSpaceDerivatives : public Interp, public Integ {
  static_assert(dim == 2 || dim == 3, "elements have two or three coordinates per node");

 public:
  static constexpr bool line_shape = Interp::interpolation_type == 1;

  ZKSpaceDerivatives();
  ZKSpaceDerivatives(const ZKSpaceDerivatives& src);
  ~ZKSpaceDerivatives() override;
  ZKSpaceDerivatives& operator=(const ZKSpaceDerivatives& src);
  // Interpolation part, integration part, then det_jacobian, jacobian_calculated and
  // the three positions.
  void Serialize(CArchive& ar) override;

  // Rule, interpolation and the three matrices in the heap (once per thread and group).
  void set_ZKSpaceDerivatives(ZKObjectHeap& heap);
  // J and its determinant (lines: the length measure) at the current point.
  void calculate_jacobian(ZKObjectHeap& heap, RM& X);
  // J, det J, Jinv and G at the current point; a singular J raises 302.
  void calculate_space_derivatives(ZKObjectHeap& heap, RM& X);

  int32_t jacobian_matrix_index;
  int32_t inverse_jacobian_matrix_index;
  int32_t dh_dx_index;
  double det_jacobian;
  int32_t jacobian_calculated;

 private:
  double line_length(ZKObjectHeap& heap, RM& X);
};

// (interpolation kind, integration rule, dim, nnodes) of every exported instance.
#define ZK_SPACE_DERIVATIVES_INSTANCES(X) \
  X(1, 1, 2, 2) X(1, 1, 2, 3) \
  X(1, 1, 3, 2) X(1, 1, 3, 3) \
  X(2, 2, 2, 3) X(2, 2, 2, 4) X(2, 2, 2, 5) X(2, 2, 2, 6) \
  X(3, 3, 2, 4) X(3, 3, 2, 5) X(3, 3, 2, 6) X(3, 3, 2, 7) X(3, 3, 2, 8) X(3, 3, 2, 9) \
  X(4, 4, 3, 8) X(4, 4, 3, 9) X(4, 4, 3, 10) X(4, 4, 3, 11) X(4, 4, 3, 12) X(4, 4, 3, 13) X(4, 4, 3, 14) X(4, 4, 3, 15) X(4, 4, 3, 16) X(4, 4, 3, 17) X(4, 4, 3, 18) X(4, 4, 3, 19) X(4, 4, 3, 20) \
  X(5, 9, 3, 4) X(5, 9, 3, 5) X(5, 9, 3, 6) X(5, 9, 3, 7) X(5, 9, 3, 8) X(5, 9, 3, 9) X(5, 9, 3, 10) \
  X(6, 10, 3, 6) X(6, 10, 3, 7) X(6, 10, 3, 8) X(6, 10, 3, 9) X(6, 10, 3, 10) X(6, 10, 3, 11) X(6, 10, 3, 12) X(6, 10, 3, 13) X(6, 10, 3, 14) X(6, 10, 3, 15) \
  X(8, 3, 3, 8) X(8, 3, 3, 10) X(8, 3, 3, 12) X(8, 3, 3, 14) X(8, 3, 3, 16) X(8, 3, 3, 18) \
  X(9, 1, 3, 8) X(9, 1, 3, 12) X(9, 1, 3, 20) \
  X(10, 2, 3, 6) X(10, 2, 3, 8) X(10, 2, 3, 10) X(10, 2, 3, 12) \
  X(11, 4, 3, 5) X(11, 4, 3, 13) \
  X(12, 9, 3, 4) X(12, 9, 3, 5) X(12, 9, 3, 6) X(12, 9, 3, 7) X(12, 9, 3, 8) X(12, 9, 3, 9) X(12, 9, 3, 10) \
  X(1, 5, 2, 2) X(1, 5, 2, 3) \
  X(1, 5, 3, 2) X(1, 5, 3, 3) \
  X(2, 12, 2, 3) X(2, 12, 2, 4) X(2, 12, 2, 5) X(2, 12, 2, 6) \
  X(3, 6, 2, 4) X(3, 6, 2, 5) X(3, 6, 2, 6) X(3, 6, 2, 7) X(3, 6, 2, 8) X(3, 6, 2, 9) \
  X(4, 7, 3, 8) X(4, 7, 3, 9) X(4, 7, 3, 10) X(4, 7, 3, 11) X(4, 7, 3, 12) X(4, 7, 3, 13) X(4, 7, 3, 14) X(4, 7, 3, 15) X(4, 7, 3, 16) X(4, 7, 3, 17) X(4, 7, 3, 18) X(4, 7, 3, 19) X(4, 7, 3, 20) \
  X(4, 14, 3, 8) X(4, 14, 3, 20) \
  X(5, 11, 3, 4) X(5, 11, 3, 5) X(5, 11, 3, 6) X(5, 11, 3, 7) X(5, 11, 3, 8) X(5, 11, 3, 9) X(5, 11, 3, 10) \
  X(6, 13, 3, 6) X(6, 13, 3, 7) X(6, 13, 3, 8) X(6, 13, 3, 9) X(6, 13, 3, 10) X(6, 13, 3, 11) X(6, 13, 3, 12) X(6, 13, 3, 13) X(6, 13, 3, 14) X(6, 13, 3, 15) \
  X(11, 14, 3, 5) X(11, 14, 3, 13) \
  X(12, 11, 3, 4) X(12, 11, 3, 5) X(12, 11, 3, 6) X(12, 11, 3, 7) X(12, 11, 3, 8) X(12, 11, 3, 9) X(12, 11, 3, 10)

#define ZK_SPACE_DERIVATIVES_EXTERN(K, M, D, N) \
  extern template class ZKSpaceDerivatives<ZKSpaceInterpolation<K>, ZKSpaceIntegration<M>, D, N>;
ZK_SPACE_DERIVATIVES_INSTANCES(ZK_SPACE_DERIVATIVES_EXTERN)
#undef ZK_SPACE_DERIVATIVES_EXTERN
