// The current model's space type and stress unit for the output description of the
// strain, stress and principal vectors.
#include "ZKTensorV/ZKTensorModelInfo.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {
constexpr int kAxisymmetricSpace = 4;  // the space type of TASK AXISYMMETRIC
}  // namespace

bool zk_tensor_model_is_axisymmetric() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr && model->get_space_type() == kAxisymmetricSpace;
}

CString zk_tensor_model_stress_unit() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return "Not defined";
  return model->units[ZK_UNITS_STRESS].name;
}

namespace zk_tensor_detail {

CString component_label(const char* normal_prefix, const char* shear_prefix, int ndiag, int noffd, bool axisymmetric,
                        int i) {
  static const char* const normals[2][3] = {{"xx", "yy", "zz"}, {"rr", "zz", "tt"}};
  static const char* const shears[2][3] = {{"xy", "yz", "xz"}, {"rz", "zt", "rt"}};
  if (i < 1 || i > ndiag + noffd || ndiag > 3 || noffd > 3) return "None";
  const int a = axisymmetric ? 1 : 0;
  CString label(i <= ndiag ? normal_prefix : shear_prefix);
  label += i <= ndiag ? normals[a][i - 1] : shears[a][i - ndiag - 1];
  return label;
}

}  // namespace zk_tensor_detail
