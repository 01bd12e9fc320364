// Initial strains imposed on an element: the increment "dEPS_INI" and, in total mode,
// the sum of the accepted increments "EPS_INI", both shaped like the "STRAIN" item of
// the first point's state.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKElementStateChanges.h"
#include "ZKUtils/ZKData.h"
#include "ZKUtils/ZKException.h"

namespace {

// Finds or creates the named strain vectors in the element's heap, overwrites the increment and,
// in mode 0, adds it to a total when the state is updated. The per-thread hints only speed up the
// search by name, as one thread serves many elements whose heaps may differ.
thread_local int d_eps_ini_hint = -1;
thread_local int eps_ini_hint = -1;

// A zero copy of model, added to the heap under name.
RCV& add_zero_copy(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, const ZKObject* model, int& hint) {
  RCV* model_vector = dynamic_cast<RCV*>(const_cast<ZKObject*>(model));
  // Copying through the object's own class keeps the type and row count of the model, which a new
  // RCV would not; the values are cleared below.
  ZKObject* copy = model != nullptr && model_vector != nullptr ? model->get_copy_constructor_ptr()(*model) : nullptr;
  RCV* vector = dynamic_cast<RCV*>(copy);
  if (vector == nullptr) {
    delete copy;
    throw_zk(ZKAllocExc, 401);
  }
  if (ZKData* data = dynamic_cast<ZKData*>(copy))
    data->zero();
  vector->zero();
  const int n = heap.GetSize() + 1;
  heap.SetSize(n, -1);
  heap.GetAtF(n) = copy;
  heap.GetAtF(n).data_note(name);
  hint = n;
  return *vector;
}

RCV* find_vector(AOp_UM<Op_UM<ZKObject*>>& heap, const char* name, int& hint) {
  int index = -1;
  ZKObject* found = get_object_ptr(heap, name, index, hint, 0);
  if (found == nullptr) return nullptr;
  hint = index;
  return dynamic_cast<RCV*>(found);
}

}  // namespace

void ZKElementState::add_initial_field_variable(int, const RCV& v, ZKMaterial::UpdateFlag flag) {
  zk_count_element_state_change();
  RCV* increment = find_vector(data_heap, ZK_D_EPS_INI_NAME, d_eps_ini_hint);
  // The first point must already have a state with a "STRAIN" vector, otherwise add_zero_copy
  // throws.
  if (increment == nullptr)
    increment = &add_zero_copy(data_heap, ZK_D_EPS_INI_NAME, get_data(1, "STRAIN", 0), d_eps_ini_hint);
  // The increment is replaced, not summed, and rows beyond the shorter vector stay as they are.
  for (int i = 1; i <= increment->rows() && i <= v.rows(); ++i) (*increment)(i) = v(i);
  if (initial_strain_mode() != 0) return;
  RCV* total = find_vector(data_heap, ZK_EPS_INI_NAME, eps_ini_hint);
  if (total == nullptr) {
    int index = -1;
    ZKObject* increment_object = get_object_ptr(data_heap, ZK_D_EPS_INI_NAME, index, d_eps_ini_hint, 0);
    total = &add_zero_copy(data_heap, ZK_EPS_INI_NAME, increment_object, eps_ini_hint);
  }
  // Other flags leave the total alone, so trial calls can repeat.
  if (flag != ZKMaterial::UPDATE_STATE) return;
  // Clearing the increment after adding keeps it from counting twice: updates with 0.001 and then
  // 0.002 leave a total of 0.003 and an increment of 0.
  for (int i = 1; i <= total->rows() && i <= increment->rows(); ++i) {
    (*total)(i) += (*increment)(i);
    (*increment)(i) = 0.0;
  }
}
