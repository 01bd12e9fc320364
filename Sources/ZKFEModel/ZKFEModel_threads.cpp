// The thread count of the element loops, the per-thread heaps sized to it, and the
// per-thread copies of the element types, geometries and materials that the parallel
// element loops use instead of the model's shared objects.
#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

void zk_set_runtime_threads(int count);

namespace {

// Slots of the per-thread object heap that hold the copies.
constexpr int kElementTypesSlot = 38;
constexpr int kGeometriesSlot = 39;
constexpr int kMaterialsSlot = 40;

// The model whose objects the copies were made from: its copies name its smart-ids
// maps, so they must go before it does.
const ZKFEModel* thread_copies_model = nullptr;

// Every entry is copied afresh: assigning into a held object of the same class goes
// through its virtual assignment, which not every class overrides, and would leave the
// old values in the copy.
template <class T>
void refresh(T& copy, const T& source) {
  const int n = source.GetSize();
  copy.RemoveAll();
  copy.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) copy(i) = source(i);
}

// A beam section's assignment sets every member its copy sets (its copy is a base copy
// and that assignment), so a held copy of that very class is assigned anew in place: a
// building holds hundreds of sections, and a fresh copy per thread and step releases
// and registers every id of each. Copies made from another model name its id maps and
// are made afresh.
bool assigns_in_place(const ZKGeometry* held, const ZKGeometry* source) {
  return held != nullptr && source != nullptr && typeid(*held) == typeid(ZKBeamGeometry) &&
         typeid(*source) == typeid(ZKBeamGeometry);
}

void refresh_geometries(AO<Op<ZKGeometry*>>& copy, const AO<Op<ZKGeometry*>>& source, bool same_model) {
  if (!same_model) {
    refresh(copy, source);
    return;
  }
  const int n = source.GetSize();
  const int held = std::min(copy.GetSize(), n);
  copy.SetSize(n, -1);
  for (int i = 1; i <= n; ++i) {
    if (i > held || !assigns_in_place(copy(i), source(i))) copy(i) = Op<ZKGeometry*>();
    copy(i) = source(i);
  }
}

}  // namespace

void ZKFEModel::set_threads_use(int threads, int chunk) {
  const int p = omp_get_num_procs();
  // p + threads for a negative count: p - |threads| without negating the smallest integer.
  const int requested = threads >= 0 ? threads : (threads < -p ? -1 : p + threads);
  if (requested < 0) {
    num_threads = 0;
    zk_set_runtime_threads(1);
  } else {
    num_threads = std::min(requested, p);
    zk_set_runtime_threads(num_threads < 1 ? 1 : num_threads);
  }
  min_chunk_size_per_thread = chunk < 0 ? 0 : chunk;
  const int e = std::max(num_threads, 1);
  get_TLS_Global_IntHeap().set_containers(e, 259);
  get_TLS_Global_VoidPtrHeap().set_containers(e, 3);
  get_TLS_Global_ObjectPtrHeap().set_containers(e, 340);
  ZKElementGroup::get_threads_group_tmp_heap().set_containers(e, 0);
}

void ZKFEModel::prepare_thread_elem_and_mat_types() { prepare_thread_copies(1); }

void ZKFEModel::prepare_thread_copies(int first) {
  if (num_threads < 1) return;
  // The object heap may have been sized for fewer threads by another model.
  if (get_TLS_Global_ObjectPtrHeap().GetSize() < num_threads) get_TLS_Global_ObjectPtrHeap().set_containers(num_threads, 340);
  const bool same_model = thread_copies_model == this;
  thread_copies_model = this;  // before the copies, so that a failed refresh is released too
  for (int n = num_threads; n >= first; --n) {
    refresh(get_thread_element_types(n), element_types);
    refresh(get_thread_materials_heap(n), materials);
    refresh_geometries(get_thread_geometries_heap(n), geometries, same_model);
  }
}

void ZKFEModel::take_more_threads(int threads) {
  const int had = num_threads;
  if (threads <= had) return;
  const bool copies = thread_copies_model == this;
  set_threads_use(threads, min_chunk_size_per_thread);
  if (num_threads <= had) return;
  // The threads in use keep the copies the step's start made them; the new ones get theirs
  // as those were made, from the model's own objects.
  prepare_thread_copies(copies && had >= 1 ? had + 1 : 1);
}

void ZKFEModel::release_thread_copies() {
  if (thread_copies_model != this) return;
  thread_copies_model = nullptr;
  ZKTLSObjectPtrHeap& heap = get_TLS_Global_ObjectPtrHeap();
  for (int n = 1; n <= heap.GetSize(); ++n) {
    AOp_UM<Op_UM<ZKObject*>>& slots = heap.get_container(n);
    for (int slot : {kElementTypesSlot, kGeometriesSlot, kMaterialsSlot})
      if (slot <= slots.GetSize()) slots(slot) = static_cast<ZKObject*>(nullptr);
  }
}

// ---- the calling thread's copies ----

AO<ZKElementTypeDef>& ZKFEModel::get_thread_element_types(int thread) {
  return *ZKTLSGlobalObjectPtr<AO<ZKElementTypeDef>>::get(kElementTypesSlot, thread);
}

AO<Op<ZKGeometry*>>& ZKFEModel::get_thread_geometries_heap(int thread) {
  return *ZKTLSGlobalObjectPtr<AO<Op<ZKGeometry*>>>::get(kGeometriesSlot, thread);
}

AO<Op<ZKMaterial*>>& ZKFEModel::get_thread_materials_heap(int thread) {
  return *ZKTLSGlobalObjectPtr<AO<Op<ZKMaterial*>>>::get(kMaterialsSlot, thread);
}

Op<ZKElementType*>& ZKFEModel::get_thread_element_type(int i, int thread) {
  return get_thread_element_types(thread)(i).element_type_ptr;
}

ZKElementType* ZKFEModel::get_thread_element_type_ptr(int i, int thread) {
  AO<ZKElementTypeDef>& types = get_thread_element_types(thread);
  return i >= 1 && i <= types.GetSize() ? types(i).element_type() : nullptr;
}

ZKGeometry* ZKFEModel::get_thread_geometry_ptr(int i, int thread) {
  AO<Op<ZKGeometry*>>& heap = get_thread_geometries_heap(thread);
  return i >= 1 && i <= heap.GetSize() ? static_cast<ZKGeometry*>(heap(i)) : nullptr;
}

ZKMaterial* ZKFEModel::get_thread_material_ptr(int i, int thread) {
  AO<Op<ZKMaterial*>>& heap = get_thread_materials_heap(thread);
  return i >= 1 && i <= heap.GetSize() ? static_cast<ZKMaterial*>(heap(i)) : nullptr;
}

// ---- thread-aware accessors ----

Op<ZKElementType*>& ZKFEModel::get_element_type(int i) {
  if (is_running_parallel != 0) return get_thread_element_type(i);
  return element_types(i).element_type_ptr;
}

ZKElementType* ZKFEModel::get_element_type_ptr(int i) {
  if (is_running_parallel != 0) return get_thread_element_type_ptr(i);
  return i >= 1 && i <= element_types.GetSize() ? element_types(i).element_type() : nullptr;
}

AO<Op<ZKGeometry*>>& ZKFEModel::get_geometries_heap() {
  return is_running_parallel != 0 ? get_thread_geometries_heap() : geometries;
}

ZKGeometry* ZKFEModel::get_geometry_ptr(int i) {
  if (is_running_parallel != 0) return get_thread_geometry_ptr(i);
  return i >= 1 && i <= geometries.GetSize() ? static_cast<ZKGeometry*>(geometries(i)) : nullptr;
}

AO<Op<ZKMaterial*>>& ZKFEModel::get_materials_heap() {
  return is_running_parallel != 0 ? get_thread_materials_heap() : materials;
}

ZKMaterial* ZKFEModel::get_material_ptr(int i) {
  if (is_running_parallel != 0) return get_thread_material_ptr(i);
  return i >= 1 && i <= materials.GetSize() ? static_cast<ZKMaterial*>(materials(i)) : nullptr;
}
