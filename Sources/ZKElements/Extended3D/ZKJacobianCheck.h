// The Jacobian rule of the shells and beams in space integrated through their thickness:
// a determinant below the cube of the negligible size is error 311, or only its message
// when the element type ignores negative Jacobians.
#pragma once

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

namespace zk_jacobian {

// ZKFEModelExc 311 for det, or its message only with IGNORE_NEGATIVE_JACOBIAN in flags.
inline void small_jacobian(double det, int flags, const CString& label) {
  const CString value = zkreal_to_zkstring(det, 0, 0);
  if ((flags & ZK_IGNORE_NEGATIVE_JACOBIAN) == 0) throw_zk(ZKFEModelExc, 311, value, label);
  ZKFEModelExc* x = new_zk(ZKFEModelExc, 311, value, label);
  x->ReportError();
  x->Delete();
}

// The rule for det with the negligible size g.
inline void check_cube(double det, double g, int flags, const CString& label) {
  if (det < g * g * g) small_jacobian(det, flags, label);
}

// The same with the element's label made only when it is needed.
inline void check_cube(ZKFEModel* model, ZKElementType* type, ZKElementGroup* group, ZKElement* element, double det,
                       double g) {
  if (det < g * g * g) small_jacobian(det, type->processing_flags, element->label(model, group));
}

// The same with the model's negligible size.
inline void check_cube(ZKFEModel* model, ZKElementType* type, ZKElementGroup* group, ZKElement* element, double det) {
  check_cube(model, type, group, element, det, model->get_negligible_absolute_size_error(0.0));
}

}  // namespace zk_jacobian
