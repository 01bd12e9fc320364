// What the solid shells' source files share: the scratch lookup by name and hint, and the
// Jacobian rule of the shells in space (a determinant below the cube of the negligible size).
#pragma once

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoShell_3D.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKIsoElement/ZKIsoElementImpl.h"
#include "ZKJacobianCheck.h"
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
