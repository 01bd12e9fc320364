// What the sources of the degenerated shell share: the model and the calling thread's
// scratch heap, named scratch objects found through the element type's cached positions,
// the layers of a layered shell geometry and the rescaling of its reinforcement layers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKAhmadElement/ZKAhmadKernels.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLayeredShellGeometry.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace zk_ahmad_scratch {

inline ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

inline ZKGroupTmpHeap& thread_heap() {
  return ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
}

// The scratch object of a hint, found at the hinted position or by name, created and sized
// when missing; a stale hint only costs the search.
template <class T>
T& scratch(ZKGroupTmpHeap& heap, int32_t& hint, const char* name, int rows, int columns) {
  T* object = nullptr;
  int at = -1;
  get_object_ptr(heap, name, at, object, __atomic_load_n(&hint, __ATOMIC_RELAXED), 0);
  if (object == nullptr) allocate_object_ptr(heap, name, at, object, -1);
  if (object->rows() != rows || object->columns() != columns) object->SetSize(rows, columns);
  if (__atomic_load_n(&hint, __ATOMIC_RELAXED) != at) __atomic_store_n(&hint, at, __ATOMIC_RELAXED);
  return *object;
}

// The scratch object of a hint when it exists, else none.
template <class T>
T* existing_scratch(ZKGroupTmpHeap& heap, int32_t hint, const char* name) {
  T* object = nullptr;
  int at = -1;
  get_object_ptr(heap, name, at, object, hint, 0);
  return object;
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

inline int element_index_of(ZKElementGroup* group, const ZKElement* element) {
  const int n = group->elements.GetSize();
  if (n < 1) return 0;
  const std::ptrdiff_t guess = element - &group->elements(1) + 1;
  if (guess >= 1 && guess <= n && &group->elements(static_cast<int>(guess)) == element) return static_cast<int>(guess);
  for (int i = 1; i <= n; ++i)
    if (&group->elements(i) == element) return i;
  return 0;
}

// The group that holds the element, else none.
inline ZKElementGroup* group_of(ZKFEModel* model, const ZKElement* element) {
  for (int g = 1; g <= model->element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model->element_groups(g);
    if (element_index_of(&group, element) > 0) return &group;
  }
  return nullptr;
}

// The layers of the geometry as the kernels read them (the current reinforcement values).
inline zk_ahmad::AhmadLayers shell_layers(ZKLayeredShellGeometry& g) {
  zk_ahmad::AhmadLayers layers;
  layers.nl = g.solid_thicknesses.GetSize();
  layers.t = layers.nl > 0 ? &g.solid_thicknesses(1) : nullptr;
  layers.ns = g.rfc_thicknesses.GetSize();
  layers.further_t = layers.ns > 0 ? &g.rfc_thicknesses(1) : nullptr;
  layers.further_pos = layers.ns > 0 ? &g.rfc_positions(1) : nullptr;
  return layers;
}

// The reinforcement layers of the geometry rescaled point by point to the element's
// thickness when the geometry gives REF_THICK, and put back when the element is done.
class SteelLayers {
 public:
  explicit SteelLayers(ZKLayeredShellGeometry& g) : g_(g) {
    active_ = std::fabs(g.ref_thickness) > 1e-10 && g.rfc_thicknesses.GetSize() > 0;
    if (!active_) return;
    for (int k = 1; k <= g.rfc_thicknesses.GetSize(); ++k)
      thick_.push_back(g.rfc_thicknesses(k)), pos_.push_back(g.rfc_positions(k));
  }
  ~SteelLayers() {
    if (!active_) return;
    for (int k = 1; k <= g_.rfc_thicknesses.GetSize() && k <= static_cast<int>(thick_.size()); ++k)
      g_.rfc_thicknesses(k) = thick_[k - 1], g_.rfc_positions(k) = pos_[k - 1];
  }
  SteelLayers(const SteelLayers&) = delete;
  SteelLayers& operator=(const SteelLayers&) = delete;
  // At in-plane point (xi, eta) of an element with the nodal thicknesses t[0..7].
  void scale(double xi, double eta, const double* t) {
    if (!active_) return;
    double shape[27];
    calculate_ahmad_shape_functions(shape, xi, eta);
    double h = 0.0;
    for (int k = 0; k < 8; ++k) h += shape[3 * k] * t[k];
    if (!(std::fabs(h) > 0.0)) return;
    for (int k = 1; k <= g_.rfc_thicknesses.GetSize() && k <= static_cast<int>(thick_.size()); ++k)
      scale_ahmad_steel_layer(g_.ref_thickness, h, thick_[k - 1], pos_[k - 1], g_.rfc_thicknesses(k),
                              g_.rfc_positions(k));
  }

 private:
  ZKLayeredShellGeometry& g_;
  bool active_ = false;
  std::vector<double> thick_, pos_;
};

}  // namespace zk_ahmad_scratch
