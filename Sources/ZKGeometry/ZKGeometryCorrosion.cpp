// Corrosion factor of a section at a point of an element, from what the carbonation and
// chloride element loads keep in the element's named objects.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModel/ZKGeometryCorrosion.h"
#include "ZKRealMatrix/ZKRealVector.h"

namespace {

typedef AB_UM<double, double> Reals;
typedef AO_UM<Reals, Reals&> RealsArray;

// One corrosion kind: 1 when absent; the mean of the first values without weights,
// else their weighted sum over the rows of the weights.
double kind_factor(AOp_UM<Op_UM<ZKObject*>>& objects, const char* note, const RCV* weights) {
  int index = -1;
  ZKObject* object = get_object_ptr(objects, note, index, 0, 0);
  RealsArray* entries = dynamic_cast<RealsArray*>(object);
  if (entries == nullptr) return 1.0;
  const int count = entries->GetSize();
  const int n = weights != nullptr ? weights->rows() : 0;
  auto first_value = [&](int i) {
    Reals& entry = (*entries)(i);
    return entry.GetSize() > 0 ? entry(1) : 1.0;
  };
  if (n == 0) {
    if (count == 0) return 1.0;  // nothing recorded: nothing corroded
    double sum = 0.0;
    for (int i = 1; i <= count; ++i) sum += first_value(i);
    return sum / count;
  }
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    // A point beyond the recorded entries has not corroded.
    const double c = i <= count ? first_value(i) : 1.0;
    sum += (*weights)(i) * c;
  }
  return sum;
}

}  // namespace

double zk_corrosion_reduction_factor(AOp_UM<Op_UM<ZKObject*>>* objects, const RCV* weights) {
  if (objects == nullptr) return 1.0;
  const double f1 = kind_factor(*objects, "CCorrosion", weights);
  int index = -1;
  if (get_object_ptr(*objects, "ClCorrosion", index, 0, 0) == nullptr) return f1;
  return f1 * kind_factor(*objects, "ClCorrosion", weights);
}

namespace {

double strided_kind_factor(RealsArray& entries, const RCV* weights, int first, int stride, bool points_from_entries) {
  const int count = entries.GetSize();
  const int rows = weights != nullptr ? weights->rows() : 0;
  int points = points_from_entries ? (stride > 0 ? count / stride : 0) : rows;
  if (points > rows) points = rows;  // a point without a weight adds nothing
  double sum = 0.0;
  for (int i = 1; i <= points; ++i) {
    const int j = first + stride * (i - 1);
    const double c = j >= 1 && j <= count && entries(j).GetSize() > 0 ? entries(j)(1) : 1.0;
    sum += (*weights)(i) * c;
  }
  return sum;
}

}  // namespace

double zk_corrosion_strided_factor(AOp_UM<Op_UM<ZKObject*>>* objects, const RCV* weights, int first, int stride,
                                   bool points_from_entries) {
  if (objects == nullptr) return 1.0;
  double f = 1.0;
  for (const char* note : {"CCorrosion", "ClCorrosion"}) {
    int index = -1;
    RealsArray* entries = dynamic_cast<RealsArray*>(get_object_ptr(*objects, note, index, 0, 0));
    if (entries != nullptr) f *= strided_kind_factor(*entries, weights, first, stride, points_from_entries);
  }
  return f;
}
