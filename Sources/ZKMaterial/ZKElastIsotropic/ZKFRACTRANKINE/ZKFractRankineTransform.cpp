// The crack history through a change of configuration F: the elastic template has
// carried the stress and the total strain; here the crack strain follows the strain, and
// the crack normals (the record's and the rows of the direction matrix) turn with the
// rotation of F^-1. Strengths, moduli, largest crack strains and status stay as they are.
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKTensorV/ZKPolarDecomposition.h"

namespace zk_fr_detail {

namespace {

// Scratch of the per-thread heap.
enum { kInverseSlot = 70, kFrameSlot = 71, kStretchSlot = 72, kRotationSlot = 73, kStrainTransformSlot = 74,
       kWorkSlot = 75 };

}  // namespace

void transform_crack_state(const RM& F, FRS& state, int thread) {
  const int m = F.rows();
  if (m < 1 || m > 3 || F.columns() != m) throw_zk(ZKException, 303, "0");
  RM& inverse = zk_basic_scratch<RMD>(kInverseSlot, thread);
  RM& A = zk_basic_scratch<RMD>(kFrameSlot, thread);
  RM& V = zk_basic_scratch<RMD>(kStretchSlot, thread);
  RM& R = zk_basic_scratch<RMD>(kRotationSlot, thread);
  RM& Q = zk_basic_scratch<RMD>(kStrainTransformSlot, thread);
  RM& work = zk_basic_scratch<RMD>(kWorkSlot, thread);
  inverse.resize(m, m);
  if (invert_symmetric_matrix(m, F, inverse) == 0) throw_zk(ZKException, 303, "invert_symmetric_matrix");
  // F^-1 in 3 x 3, the entries beyond F's size from the identity.
  A.resize(3, 3);
  A.zero();
  for (int i = 1; i <= 3; ++i) A(i, i) = 1.0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) A(i, j) = inverse(i, j);
  Q.resize(6, 6);
  EEps3D::build_transformation(A, Q);
  EEps3D& ef = state.fracture_strain();
  double y[6];
  for (int i = 1; i <= 6; ++i) {
    y[i - 1] = 0.0;
    for (int j = 1; j <= 6; ++j) y[i - 1] += Q(i, j) * ef(j);
  }
  for (int i = 1; i <= 6; ++i) ef(i) = y[i - 1];

  V.resize(3, 3);
  R.resize(3, 3);
  left_polar_decomposition(A, V, R, thread);
  ZKCrackAttr& cracks = state.crack_attributes();
  const int d = std::min<int>(cracks.dimension, 3);
  for (int c = 1; c <= cracks.number_of_cracks; ++c) {
    if (c * cracks.block() > cracks.values.rows()) break;
    double n[3] = {0.0, 0.0, 0.0};
    for (int i = 1; i <= d; ++i) n[i - 1] = cracks.at(c, i);
    for (int i = 1; i <= d; ++i) {
      double s = 0.0;
      for (int j = 1; j <= 3; ++j) s += R(i, j) * n[j - 1];
      cracks.at(c, i) = s;
    }
  }
  // Each row of M (a crack normal) turned by R: M R^T.
  RM& M = state.transformation();
  work.resize(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 3; ++k) s += M(i, k) * R(j, k);
      work(i, j) = s;
    }
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) M(i, j) = work(i, j);
}

}  // namespace zk_fr_detail
