// Integration-point sizes of an element: the node coordinates that the element class
// left in the thread's group heap ("ElementCoords") and the thickness of the group's
// geometry, handed to the forms over given coordinates.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

namespace {

// Collects the node coordinates and the thickness for one element and passes them, with the type's
// own gamma values and shape, to the forms that take coordinates. The coordinates are looked up by
// name in the calling thread's group heap, so they must have been stored on that same thread
// beforehand. Two entries of the thread's integer heap remember where the object was found and
// speed up the next search.
constexpr const char* kElementCoords = "ElementCoords";
// Entries of the thread's integer heap caching the slot of "ElementCoords".
constexpr int kMaxSizeCoordsEntry = 195;
constexpr int kSizeCoordsEntry = 196;
constexpr double kTwoPi = 6.283185307179586;

ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}

// The calling thread's group heap; null when the heaps were not prepared for it.
ZKGroupTmpHeap* thread_heap() {
  ZKThreadContainer<ZKGroupTmpHeap>& container = ZKElementGroup::get_threads_group_tmp_heap();
  const int thread = my_omp_get_thread_num() + 1;
  return container.GetSize() >= thread ? &container.get_container(thread) : nullptr;
}

int* cached_slot(int entry) {
  AB_UM<int, int>& ints = get_TLS_Global_IntHeap().get_container(0);
  return ints.GetSize() >= entry ? &ints(entry) : nullptr;
}

// With create set, a missing matrix is allocated and a missing heap is error 401. Without it, a
// missing heap gives null, which the caller must check.
RMO* element_coords(bool create, int entry) {
  ZKGroupTmpHeap* heap = thread_heap();
  if (heap == nullptr) {
    if (create) throw_zk(ZKAllocExc, 401);
    return nullptr;
  }
  int* slot = cached_slot(entry);
  // The remembered index is handed over as a hint, -1 when the integer heap has no such entry, and
  // is updated below after a successful search.
  const int hint = slot != nullptr ? *slot : -1;
  int index = -1;
  RMO* coords = nullptr;
  if (create)
    allocate_object_ptr(*heap, kElementCoords, index, coords, hint);
  else
    get_object_ptr(*heap, kElementCoords, index, coords, hint, 0);
  if (slot != nullptr && index > 0) *slot = index;
  return coords;
}

bool is_kind_of(const ZKObject* object, const char* class_name) {
  // The walk starts at the object's own class and goes up through its bases, so derived geometries
  // match as well.
  for (CRuntimeClass* c = object->GetRuntimeClass(); c != nullptr;
       c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
    if (std::strcmp(c->m_lpszClassName, class_name) == 0) return true;
  return false;
}

ZKGeometry* group_geometry(ZKFEModel* model, ZKElement* element) {
  if (element == nullptr) return nullptr;
  const int g = static_cast<int>(element->element_id.group_id);
  if (g < 1 || g > model->element_groups.GetSize()) return nullptr;
  return model->get_geometry_ptr(static_cast<int>(model->element_groups(g).geometry));
}

// Thickness of the element for the size computations; `none` when the group has no
// geometry of a kind that gives one.
double thickness(ZKFEModel* model, ZKElement* element, const RM* coords, double none) {
  ZKGeometry* geometry = group_geometry(model, element);
  if (geometry == nullptr) return none;
  if (is_kind_of(geometry, "ZK2DGeometry")) {
    // In space type 4 the thickness is the circumference at the mean first coordinate: nodes at 1,
    // 3, 3, 1 give a mean of 2 and a thickness of 12.566. Without coordinates the geometry's
    // thickness is used, which also keeps the division below away from zero columns.
    if (model->space_type != 4 || coords == nullptr || coords->columns() == 0 || coords->rows() == 0)
      return geometry->get_thickness();
    double sum = 0.0;
    for (int k = 1; k <= coords->columns(); ++k) sum += (*coords)(1, k);
    return kTwoPi * sum / coords->columns();
  }
  // The root turns the stored value into a length, as the side of a square of that area: 0.04
  // gives 0.2.
  if (is_kind_of(geometry, "ZKSpringGeometry") || is_kind_of(geometry, "ZKTrussGeometry"))
    return std::sqrt(geometry->get_thickness());
  return none;
}

}  // namespace

double ZKElementType::integ_point_size_basic(ZKElement* element, int, const RCV& direction, double max_size) {
  ZKFEModel* model = current_model();
  RMO* coords = element_coords(false, kSizeCoordsEntry);
  if (coords == nullptr) throw_zk(ZKException, 303, "element_coords_ptr!=NULL");
  const double t = thickness(model, element, coords, 1.0);
  return integ_point_size_basic(direction, max_size, gamma_ref, gamma_coeff, element_shape, t, coords);
}

double ZKElementType::integ_point_size(ZKElement* element, int ip, const RCV& direction, double max_size) {
  // Passing 0.0 switches the limit off in the basic form, so the limit is applied last, after the
  // 0.6 reduction. A basic size of 2 on a quadratic element with max_size 1.5 gives min(1.5, 1.2)
  // = 1.2.
  const double b = integ_point_size_basic(element, ip, direction, 0.0);
  const int quadratic = get_number_of_points_quadratic_element(element_shape);
  const int nodes = element != nullptr ? element->incidences.GetSize() : number_of_nodes;
  const double c = quadratic > 0 && nodes >= quadratic ? 0.6 : 1.0;
  return max_size > 0.0 ? std::min(max_size, c * b) : c * b;
}

double ZKElementType::integ_point_max_size(ZKElement* element, int, double max_size) {
  ZKFEModel* model = current_model();
  RMO* coords = element_coords(true, kMaxSizeCoordsEntry);
  // A fallback of 0.0 drops out of the maximum taken with the node distance, so a group without a
  // usable geometry is sized by its nodes.
  const double t = thickness(model, element, coords, 0.0);
  return integ_point_max_size(max_size, gamma_ref, gamma_coeff, element_shape, t, coords);
}
