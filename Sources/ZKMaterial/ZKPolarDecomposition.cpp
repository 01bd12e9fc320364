// Left and right polar decompositions, F = V R and F = R U, through the eigen-solution
// of F F^T or F^T F: V = sum s_i v_i v_i^T with s_i = sqrt(lambda_i), and the inverse
// stretch from the reciprocals of the stretches above the relative floor.
#include <cmath>

#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKTensorV/ZKPolarDecomposition.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"

namespace {

constexpr double kStretchFloor = 2.220446049250313e-13;

// Scratch slots of the per-thread object heap.
constexpr int kLeftTransposeSlot = 327;
constexpr int kLeftInverseSlot = 328;
constexpr int kLeftVectorsSlot = 329;
constexpr int kLeftValuesSlot = 330;
constexpr int kRightValuesSlot = 335;
constexpr int kRightVectorsSlot = 336;
constexpr int kRightTransposeSlot = 337;
constexpr int kRightInverseSlot = 338;

// stretch = sum s_i v_i v_i^T and inverse = sum w_i v_i v_i^T from the eigen-solution of
// the square of the stretch (held in stretch on entry).
void stretch_and_inverse(RM& stretch, RM& inverse, RM& vectors, RCV& values) {
  const int n = stretch.rows();
  values.resize(n);
  vectors.resize(n, n);
  solve_symmetric_eigensystem(stretch, values, vectors, 1);
  order_princ_values(vectors, values);
  inverse.resize(n, n);
  stretch.zero();
  inverse.zero();
  for (int k = 1; k <= n; ++k) {
    // A slightly negative eigenvalue of a semi-definite product is rounding: its stretch is 0.
    const double s = values(k) > 0.0 ? std::sqrt(values(k)) : 0.0;
    const double w = s > kStretchFloor ? 1.0 / s : 0.0;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double vv = vectors(i, k) * vectors(j, k);
        stretch(i, j) += s * vv;
        inverse(i, j) += w * vv;
      }
  }
}

}  // namespace

void left_polar_decomposition(const RM& F, RM& V, RM& R, int thread) {
  RM& Ft = *ZKTLSGlobalObjectPtr<RM>::get(kLeftTransposeSlot, thread);
  RM& Vinv = *ZKTLSGlobalObjectPtr<RM>::get(kLeftInverseSlot, thread);
  RM& vectors = *ZKTLSGlobalObjectPtr<RM>::get(kLeftVectorsSlot, thread);
  RCV& values = *ZKTLSGlobalObjectPtr<RCV>::get(kLeftValuesSlot, thread);
  Ft = F;
  Ft.transpose();
  multiplication(F, Ft, V);  // B = F F^T
  stretch_and_inverse(V, Vinv, vectors, values);
  multiplication(Vinv, F, R);
}

void right_polar_decomposition(const RM& F, RM& R, RM& U) {
  RCV& values = *ZKTLSGlobalObjectPtr<RCV>::get(kRightValuesSlot, 0);
  RM& vectors = *ZKTLSGlobalObjectPtr<RM>::get(kRightVectorsSlot, 0);
  RM& Ft = *ZKTLSGlobalObjectPtr<RM>::get(kRightTransposeSlot, 0);
  RM& Uinv = *ZKTLSGlobalObjectPtr<RM>::get(kRightInverseSlot, 0);
  Ft = F;
  Ft.transpose();
  multiplication(Ft, F, U);  // B = F^T F
  stretch_and_inverse(U, Uinv, vectors, values);
  multiplication(F, Uinv, R);
}
