// Helpers shared by the Q10 sources: the calling thread's scratch heap of the group and
// the scratch object of a handle.
#pragma once

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKQ10Element.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSpaceIntegration/ZKScratchObject.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace zk_q10 {

inline ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

inline ZKGroupTmpHeap& thread_heap() {
  return ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
}

// The group's element result of the calling thread: 1 stiffness, 2 mass, 3 forces.
template <class T>
T& group_result(ZKGroupTmpHeap& heap, int which) {
  AB_UM<int, int>* indices = ZKElementGroup::get_group_tmp_heap_indices(heap);
  if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  T* object = nullptr;
  get_object_ptr(heap, (*indices)(which), object);
  if (object == nullptr) throw_zk(ZKAllocExc, 401);
  return *object;
}

inline double group_thickness(ZKFEModel* model, ZKElementGroup* group) {
  const int id = static_cast<int>(group->geometry);
  ZKGeometry* geometry = id >= 1 ? model->get_geometry_ptr(id) : nullptr;
  return geometry != nullptr ? geometry->get_thickness() : 1.0;
}

// The initial-strain switch: initial strains enter at every iteration unless the model
// updates them once per step.
inline int initial_strain_switch(ZKFEModel* model) {
  const bool each_iteration = (static_cast<unsigned>(model->arc_length.options) & 0x2000u) != 0;
  return !each_iteration || model->current_iteration == 1 ? 1 : 0;
}

}  // namespace zk_q10

template <class T>
T& ZKQ104_2D::scratch(int h) {
  int32_t& remembered = handles[h];
  const int hint = __atomic_load_n(&remembered, __ATOMIC_RELAXED);
  return *zk_scratch_object<T>(zk_q10::thread_heap(), hint, ZK_Q10_SCRATCH_NAMES[h]);
}
