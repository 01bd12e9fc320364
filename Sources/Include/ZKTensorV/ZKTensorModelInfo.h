// What the strain, stress and principal vectors read of the calling thread's current
// model for their output description.
#pragma once

#include "ClassLib/ClassLib.h"

// Whether the current model has the axisymmetric space type (false without a model).
bool zk_tensor_model_is_axisymmetric();
// The stress unit name of the current model; "Not defined" without a model.
CString zk_tensor_model_stress_unit();

namespace zk_tensor_detail {

// The label of component i (1-based) of a vector with ndiag normals and noffd shears:
// normal_prefix + axes ("xx", "yy", "zz"; axisymmetric "rr", "zz", "tt") for the
// normals, shear_prefix + axes ("xy", "yz", "xz"; axisymmetric "rz", "zt", "rt") for
// the shears; "None" outside 1..ndiag+noffd.
CString component_label(const char* normal_prefix, const char* shear_prefix, int ndiag, int noffd, bool axisymmetric,
                        int i);

}  // namespace zk_tensor_detail
