// ZKData_PRINCIPAL_VALUES: principal values and directions of a symmetric tensor item,
// read at the parent's locations and computed once per location visit.
#include <cstdio>

#include "ZKFEModel/ZKDataAttrRecord.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKDerivedDataItems.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKTensorV.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Presents the principal values and directions of a parent tensor item as items numbered 1 to
// n(n+1) for dimension n, values first and then one direction vector after another. access_data
// forwards the request to the parent, notes the dimension from the component count and clears the
// computed flag. The tensor calculation waits until item_ptr is first asked for a valid item, and
// later reads at that location reuse its result. So access_data has to come before item_ptr, and
// the pointers handed out refer to members that the next computation overwrites.
CString length_unit() {
  ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString("m");
}

// Two dimensions have no middle value, so k = 2 is then the minimum.
const char* value_name(int k, int n) {
  if (k == 1) return "max";
  if (k == 2 && n == 3) return "mid";
  return "min";
}

CString label_of(int item, int n) {
  // With n = 0 the limit is 0, so every item is Unknown and the division by n below is not
  // reached.
  if (item < 1 || item > n * (n + 1)) return "Unknown";
  if (item <= n) {
    if (item == 1) return "Max.";
    return item == 2 && n == 3 ? "Mid." : "Min.";
  }
  // For n = 3, item 8 gives k = 4 / 3 + 1 = 2 and j = 8 - 6 = 2, hence the label vmid_y.
  const int k = (item - n - 1) / n + 1;
  const int j = item - n * k;
  static const char* const axes[] = {"x", "y", "z"};
  char text[16];
  std::snprintf(text, sizeof(text), "v%s_%s", value_name(k, n), axes[j - 1]);
  return text;
}

// Principal values and directions of the data's components in the tensor class T.
template <class T, int N>
void principal(const ZKData& data, RM& vectors, RCV& values, bool strain) {
  T t;
  for (int i = 1; i <= N; ++i) {
    // A null item pointer counts as 0.0. Any other must point to a double, since the cast does not
    // check the type.
    const void* p = data.item_ptr(i);
    t(i) = p != nullptr ? *static_cast<const double*>(p) : 0.0;
  }
  // Chosen at compile time: tensor classes whose method accepts a third argument are called with
  // 0, the others with two arguments.
  if constexpr (requires { t.princ_vectors_values(vectors, values, 0); }) {
    (void)strain;
    t.princ_vectors_values(vectors, values, 0);
  } else {
    t.princ_vectors_values(vectors, values);
  }
}

}  // namespace

// Counts 1, 3 and 6 are the full symmetric tensors in one, two and three dimensions. Count 4 is
// three normal components and one shear, so it also has three principal values. Other counts give
// 0, which means no items at all.
int ZKData_PRINCIPAL_VALUES::dimension_of_components(int components) {
  switch (components) {
    case 1: return 1;
    case 3: return 2;
    case 4:
    case 6: return 3;
    default: return 0;
  }
}

// Looked up by id on each call. The result is null without a model or for an id outside the
// register, so callers have to test it.
ZKDataAttr* ZKData_PRINCIPAL_VALUES::parent_attr() const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || parent_id < 1 || parent_id > model->output_register.GetSize()) return nullptr;
  return model->output_register.data_attr(parent_id);
}

ZKObject* ZKData_PRINCIPAL_VALUES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  // Cleared before the parent is asked, so results of the previous location cannot be read for the
  // new one.
  computed = 0;
  ZKDataAttr* parent = parent_attr();
  if (parent == nullptr) {
    status = ZK_NO_LOCATION;
    depth = 1;
    tensor_dimension = 0;
    return nullptr;
  }
  ZKObject* data = parent->access_data(ids, status, depth);
  const auto* items = dynamic_cast<const ZKData*>(data);
  // Data that is not a ZKData gives dimension 0. The parent's pointer is still returned, but
  // labels read Unknown and item_ptr gives null.
  tensor_dimension = items != nullptr ? dimension_of_components(items->number_of_items()) : 0;
  return data;
}

unsigned int ZKData_PRINCIPAL_VALUES::assess_data(AB_UM<int, int>& ids, unsigned int& depth) {
  ZKDataAttr* parent = parent_attr();
  if (parent == nullptr) {
    depth = 1;
    return ZK_NO_LOCATION;
  }
  return parent->assess_data(ids, depth);
}

CString ZKData_PRINCIPAL_VALUES::get_loc_label(int component) const {
  ZKDataAttr* parent = parent_attr();
  return parent != nullptr ? parent->get_loc_label(component) : CString("Unknown");
}

CString ZKData_PRINCIPAL_VALUES::description() const {
  const auto* items = dynamic_cast<const ZKData*>(data_ptr);
  return items != nullptr ? CString("Principal ") + items->description() : CString("Unknown");
}

int ZKData_PRINCIPAL_VALUES::type_of_items() const {
  const auto* items = dynamic_cast<const ZKData*>(data_ptr);
  return items != nullptr ? items->type_of_items() : 0;
}

CString ZKData_PRINCIPAL_VALUES::item_label(int item) const { return label_of(item, tensor_dimension); }

CString ZKData_PRINCIPAL_VALUES::item_units(int item) const {
  const int n = tensor_dimension;
  if (item < 1 || item > n * (n + 1)) return "Unknown";
  // Directions carry the length unit; a value takes the unit of the parent's item with the same
  // number.
  if (item > n) return length_unit();
  const auto* items = dynamic_cast<const ZKData*>(data_ptr);
  return items != nullptr ? items->item_units(item) : CString("Unknown");
}

void* ZKData_PRINCIPAL_VALUES::item_ptr(int item) const {
  const int n = tensor_dimension;
  if (item < 1 || item > n * (n + 1)) return nullptr;
  auto* self = const_cast<ZKData_PRINCIPAL_VALUES*>(this);
  // The first read at a location triggers the computation, hence the cast in a const method. The
  // flag stays 0 when there is nothing to compute from.
  if (computed == 0) self->calculate_principal_values_vectors();
  if (computed == 0) return nullptr;
  if (item <= n) return &self->values(item);
  const int k = (item - n - 1) / n + 1;
  // Each direction is a column: component first, vector number second. For n = 3, item 10 gives k
  // = 3 and reads directions(1, 3).
  return &self->directions(item - n * k, k);
}

void ZKData_PRINCIPAL_VALUES::calculate_principal_values_vectors() {
  const int n = tensor_dimension;
  directions.resize(n, n);
  values.resize(n);
  const auto* items = dynamic_cast<const ZKData*>(data_ptr);
  // Leaves computed at 0, which makes item_ptr return null.
  if (n == 0 || items == nullptr) return;
  directions.zero();
  values.zero();
  const unsigned int id = identification();
  // Identifications 6 and 17 select the EEps classes, all others ZKTensorV.
  const bool strain = id == 6 || id == 17;
  switch (items->number_of_items()) {
    case 1:
      strain ? principal<EEps<1, 0>, 1>(*items, directions, values, true)
             : principal<ZKTensorV<1, 0>, 1>(*items, directions, values, false);
      break;
    case 3:
      strain ? principal<EEps<2, 1>, 3>(*items, directions, values, true)
             : principal<ZKTensorV<2, 1>, 3>(*items, directions, values, false);
      break;
    case 4:
      strain ? principal<EEps<3, 1>, 4>(*items, directions, values, true)
             : principal<ZKTensorV<3, 1>, 4>(*items, directions, values, false);
      break;
    case 6:
      strain ? principal<EEps<3, 3>, 6>(*items, directions, values, true)
             : principal<ZKTensorV<3, 3>, 6>(*items, directions, values, false);
      break;
    default: break;
  }
  computed = 1;
}

void ZKData_PRINCIPAL_VALUES::map_data_attr_values_from_parent(const ZKDataAttrValues& parent_values,
                                                               ZKDataAttrValues& own) {
  // The record build maps in place (own is parent_values): read the parent before clearing.
  const ZKDataAttrValues parent = parent_values;
  const int n = dimension_of_components(parent.number_of_items);
  // Set here too, because this mapping works from the parent's value record and not from located
  // data.
  tensor_dimension = n;
  own.remove_all();
  own.description = CString("Principal ") + parent.description;
  // Six or four parent components give n = 3 and 12 items, three give 6 items, one gives 2.
  own.number_of_items = n * (n + 1);
  own.type_of_items = parent.type_of_items;
  own.data_format = parent.data_format;
  for (int i = 1; i <= own.number_of_items; ++i) {
    CString label = label_of(i, n);
    own.item_labels.AddC(label);
    CString units = i > n                             ? length_unit()
                    : i <= parent.item_units.GetSize() ? parent.item_units(i)
                                                       : CString("Unknown");
    own.item_units.AddC(units);
  }
}

void ZKData_PRINCIPAL_VALUES::assemble_items_keys(ZKDataAttrKeys&, uint64_t) const {
  throw_zk(ZKException, 303, "0");
}
