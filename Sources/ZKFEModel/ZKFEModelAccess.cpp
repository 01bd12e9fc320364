// The table through which the model core's objects read the model.
#include "ZKFEModel/ZKFEModelAccess.h"

#include "ZKFEModel/ZKFEModel.h"

#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZKFEModelAccess& zk_fe_model_access() {
  static ZKFEModelAccess table;
  return table;
}

ZKFEModel* zk_current_fe_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

AOp_UM<Op_UM<ZKObject*>>* zk_named_selections(ZKFEModel* model) {
  if (model == nullptr) return nullptr;
  if (auto hook = zk_fe_model_access().named_objects) return hook(model);
  return &model->constraint_heap;
}

namespace {
thread_local int node_parallel_arrays_pauses = 0;
}

ZKNodeParallelArraysPause::ZKNodeParallelArraysPause() { ++node_parallel_arrays_pauses; }
ZKNodeParallelArraysPause::~ZKNodeParallelArraysPause() { --node_parallel_arrays_pauses; }
bool ZKNodeParallelArraysPause::active() { return node_parallel_arrays_pauses > 0; }
