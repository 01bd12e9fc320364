// The eigenvalue items: eigenvalues with their circular frequencies and frequencies, and
// the mode shapes at the nodes, read from the model's step objects.
#include "ZKOutputRegister/ZKEigenDataItems.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Serves eigenvalues and mode shapes from the objects EigenVals and EigenVecs in the model's step
// heap. Both access_data methods look up their object by name and check the index before they
// report data found. The eigenvalue item points at the stored number and derives the frequencies
// when item_ptr is called, while the eigenvector item gathers one node's components into its own
// vector. In both cases the ZKObject pointer returned is really the address of a double, so it
// must not be used as an object.
ZK_IMPLEMENT_OBJECT(ZKData_EIGENVALUES, ZKOutputDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_EIGENVECTORS, ZKNodalDataAttr, 1)

namespace {

typedef AOp_UM<Op_UM<ZKObject*>> ZKObjectList;

// The hint is a static inside a template, so each type T has its own in each thread. A search that
// ends with index 0 leaves the hint as it was.
template <class T>
T* step_object(ZKFEModel* model, const char* name) {
  static thread_local int hint = -1;  // where the calling thread found it last
  int index = 0;
  T* object = nullptr;
  allocate_object_ptr(model->step_heap, name, index, object, hint);
  if (index > 0) hint = index;
  return object;
}

}  // namespace

// ---- eigenvalues ----

ZKData_EIGENVALUES::ZKData_EIGENVALUES() : ZKOutputDataAttr("EIGENVALUES", 0, 0, 0, 1, ZK_LOCATION_OUTPUT_DATA, 0) {}

ZKData_EIGENVALUES& ZKData_EIGENVALUES::operator=(const ZKData_EIGENVALUES& src) {
  ZKOutputDataAttr::operator=(src);
  // The pointer belongs to the location the source visited; the copy has to locate its own data
  // first.
  data_ptr = nullptr;
  return *this;
}

CString ZKData_EIGENVALUES::item_label(int item) const {
  if (item == 1) return CString("Omega^2");
  if (item == 2) return CString("Omega");
  if (item == 3) return CString("Frequency");
  return CString("Unknown");
}

CString ZKData_EIGENVALUES::item_units(int item) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  const CString time = model != nullptr ? model->units[ZK_UNITS_TIME].name : CString("sec");
  if (item == 1) return time + "^-2";
  if (item == 2) return time + "^-1";
  // Hz is given only when the model's time unit is the first entry of TIME_UNITS; for other time
  // units the text is blank.
  if (item == 3) return CString(time == ZKFEModel::TIME_UNITS[0] ? "Hz" : "");
  return CString("Unknown");
}

void* ZKData_EIGENVALUES::item_ptr(int item) const {
  if (data_ptr == nullptr) return nullptr;
  // access_data stored the address of a double here, so it is read back as one.
  const double e = *reinterpret_cast<const double*>(data_ptr);
  auto& self = const_cast<ZKData_EIGENVALUES&>(*this);
  switch (item) {
    case 1: self.item_real_scratch = e; break;
    case 2: self.item_real_scratch = std::sqrt(e); break;
    // The factor is 1 / (2 pi). An eigenvalue of 39.478 gives a circular frequency of 6.2832 and a
    // frequency of 1.0.
    case 3: self.item_real_scratch = std::sqrt(e) * 0.15915494580678602; break;
    default: self.item_real_scratch = 0.0; break;
  }
  // All items share this one scratch value, so the caller has to use it before asking for the
  // next.
  return &self.item_real_scratch;
}

ZKObject* ZKData_EIGENVALUES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  RCVO* values = step_object<RCVO>(zk_current_fe_model(), "EigenVals");
  // An empty id list gives 0, which the range test then rejects.
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (values == nullptr || k < 1 || k > values->rows()) return nullptr;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&(*values)(k));
}

// ---- eigenvectors ----

ZKData_EIGENVECTORS::ZKData_EIGENVECTORS() : ZKNodalDataAttr("EIGENVECTORS", 1, 1, 1, 2, 0) {}

// Each mode is an item of its own: n = 3 is labelled EIGENVECTORS_3 and reads the third vector.
ZKData_EIGENVECTORS::ZKData_EIGENVECTORS(int n)
    : ZKNodalDataAttr(CString("EIGENVECTORS_") + zkint_to_zkstring(n, 0), 1, 1, 1, 2, 0), mode(n) {}

ZKData_EIGENVECTORS& ZKData_EIGENVECTORS::operator=(const ZKData_EIGENVECTORS& src) {
  ZKNodalDataAttr::operator=(src);
  values = src.values;
  mode = src.mode;
  data_ptr = nullptr;
  return *this;
}

void ZKData_EIGENVECTORS::Serialize(CArchive& ar) {
  ZKNodalDataAttr::Serialize(ar);
  if (ar.IsStoring())
    ar << mode;
  else
    ar >> mode;
  values.Serialize(ar);
  // The vector is restored but no location is, so item_ptr gives null until access_data has run.
  if (ar.IsLoading()) data_ptr = nullptr;
}

CString ZKData_EIGENVECTORS::item_label(int item) const {
  CString text;
  text.Format("X(%i)", item);
  return text;
}

CString ZKData_EIGENVECTORS::item_units(int) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}

void* ZKData_EIGENVECTORS::item_ptr(int item) const {
  // data_ptr only tells that a node has been located; the number comes from values.
  if (data_ptr == nullptr || item < 1 || item > values.rows()) return nullptr;
  return const_cast<double*>(&values(item));
}

ZKObject* ZKData_EIGENVECTORS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  status = ZK_NO_LOCATION;
  ZKFEModel* model = zk_current_fe_model();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (k < 1 || k > model->nodes.GetSize()) return nullptr;
  ZKNode& node = model->nodes(k);
  // The node's slot exists but has no positive id, or has bit 1 or 4 of its status set. This
  // answers no data instead of no location.
  if (static_cast<int>(node.node_id) < 1 || (node.status & 5) != 0) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  ZKObjectList* vectors = step_object<ZKObjectList>(model, "EigenVecs");
  if (vectors == nullptr || mode < 1 || vectors->GetSize() < mode) return nullptr;
  auto* v = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*vectors)(mode)));
  if (v == nullptr) return nullptr;
  // One row per entry of the node's dof numbers (up to its highest allocated dof).
  const int rows = node.dofs.GetSize();
  // Rows whose dof is not active stay 0. A node with six dof numbers of which only 1 to 3 are
  // active gives six rows, the last three 0.
  values.resize(rows);
  for (int i = 1; i <= rows; ++i) values(i) = 0.0;
  for (int i = 1; i <= key_length(node.active_dofs) && i <= rows; ++i) {
    if (is_set_bit(node.active_dofs, i) == 0) continue;
    const int g = ZKGlobalMatrix::get_global_dof(k, i, 1);
    // A dof whose global number is below 1 or beyond the vector keeps its 0 instead of being read.
    if (g >= 1 && g <= v->get_total_number_of_dofs()) values(i) = (*v)(g);
  }
  // Tested before the address of the first row is taken, as without rows there is none.
  if (rows < 1) return nullptr;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&values(1));
}
