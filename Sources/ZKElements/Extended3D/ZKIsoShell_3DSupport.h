// What the solid shells' source files share: the scratch lookup by name and hint, and the
// Jacobian rule of the solid shells (a determinant below the cube of the negligible size).
#pragma once

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoShell_3D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"

template <class Interp, class Integ, int Ideal, int Nodes, int Shape>
template <class T>
T& ZKIsoShell_3D<Interp, Integ, Ideal, Nodes, Shape>::scratch(ZKObjectHeap& heap, Hint h, int rows, int columns) {
  T* object = nullptr;
  int at = -1;
  get_object_ptr(heap, ZK_ISO_SHELL_3D_SCRATCH_NAMES[h], at, object, __atomic_load_n(&hints[h], __ATOMIC_RELAXED), 0);
  if (object == nullptr) allocate_object_ptr(heap, ZK_ISO_SHELL_3D_SCRATCH_NAMES[h], at, object, -1);
  if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
  if (__atomic_load_n(&hints[h], __ATOMIC_RELAXED) != at) __atomic_store_n(&hints[h], at, __ATOMIC_RELAXED);
  return *object;
}

namespace zk_iso_shell_3d {

// ZKFEModelExc 311 for det J below g^3, or only its message with IGNORE_NEGATIVE_JACOBIAN.
inline void shell_check_jacobian(ZKFEModel* model, ZKElementType* type, ZKElementGroup* group, ZKElement* element,
                                 double det, double g) {
  if (!(det < g * g * g)) return;
  const CString value = zkreal_to_zkstring(det, 0, 0);
  const CString label = element->label(model, group);
  if ((type->processing_flags & ZK_IGNORE_NEGATIVE_JACOBIAN) == 0) throw_zk(ZKFEModelExc, 311, value, label);
  ZKFEModelExc* x = new_zk(ZKFEModelExc, 311, value, label);
  x->ReportError();
  x->Delete();
}

}  // namespace zk_iso_shell_3d
