// The group-wide element size: the largest squared bounding-box diagonal of an element,
// computed once per model and group and kept in the model's global-data heap.
#include <algorithm>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKInterval/ZKIntervalWithin.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

constexpr const char* kMaxSizes = "GROUP_MAX_ELEMENT_SIZE2";

double max_size2_of_group(ZKFEModel* model, ZKElementGroup& group, AO<ZKNode>& nodes) {
  static ZKElementType plain;  // the base bounding box for a group without a type
  ZKElementType* type = group.get_element_type(model);
  if (type == nullptr) type = &plain;
  const bool three_d = model->dimension == 3;
  double largest = 0.0;
  for (int e = 1; e <= group.elements.GetSize(); ++e) {
    double box[6] = {1e20, -1e20, 1e20, -1e20, 1e20, -1e20};
    type->find_limits(&group.elements(e), &nodes, box);
    if (box[0] > box[1]) continue;  // no node with coordinates: no size
    double size2 = 0.0;
    for (int j = 0; j < (three_d ? 3 : 2); ++j)
      if (box[2 * j] <= box[2 * j + 1]) size2 += (box[2 * j + 1] - box[2 * j]) * (box[2 * j + 1] - box[2 * j]);
    largest = std::max(largest, size2);
  }
  return largest;
}

AB_UM<double, double>& cached_sizes(ZKFEModel* model, int current) {
  int index = -1;
  AB_UM<double, double>* sizes = nullptr;
  if (allocate_object_ptr(model->global_data_heap, kMaxSizes, index, sizes, -1) == 1) {
    AO<ZKNode>& nodes = current != 0 ? model->nodes : model->reference_nodes;
    const int n = model->element_groups.GetSize();
    sizes->SetSize(n, -1);
    for (int g = 1; g <= n; ++g) (*sizes)(g) = max_size2_of_group(model, model->element_groups(g), nodes);
  }
  return *sizes;
}

}  // namespace

double ZKElementGroup::get_max_element_size2(int current, ZKArraySmartIdIntervalHeap<int>* groups) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const AB_UM<double, double>& sizes = cached_sizes(model, current);
  auto size_of = [&](int g) { return g >= 1 && g <= sizes.GetSize() ? sizes(g) : 0.0; };
  double largest = 0.0;
  if (groups == nullptr || groups->GetSize() == 0) {
    for (int g = 1; g <= sizes.GetSize(); ++g) largest = std::max(largest, sizes(g));
    return largest;
  }
  for (int p = 1; p <= groups->GetSize(); ++p) {
    ZKSmartIdIntervalHeap<int>& product = (*groups)(p);
    for (int k = 1; k <= product.GetSize(); ++k) {
      const ZKSmartIdInterval<int>& interval = product(k);
      const int from = ZKSmartIdInterval<int>::bound_value(interval.from);
      const int to = ZKSmartIdInterval<int>::bound_value(interval.to);
      // Only the groups there are: a range out to the integer limits still ends.
      int first = 1, last = 0, by = 1;
      zk_interval_within(from, to, interval.by != 0 ? interval.by : 1, sizes.GetSize(), first, last, by);
      for (int g = first; by > 0 ? g <= last : g >= last; g += by) largest = std::max(largest, size_of(g));
    }
  }
  return largest;
}
