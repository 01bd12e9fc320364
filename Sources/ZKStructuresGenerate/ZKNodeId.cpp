// The order of node ids along the principal direction (or by coordinates without one).
#include "ZKStructuresGenerate/ZKNodeId.h"

#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Orders node ids by where their nodes lie instead of by number. The comparisons look up
// coordinates through statics shared by all ZKNodeId objects, so set_nodes_ptr_and_coords_dim has
// to run before sorting or comparing, and again when another model is used. An empty princ_dir
// selects comparison entry by entry, a filled one comparison along that direction.
AO<ZKNode>* ZKNodeId::nodes_ptr = nullptr;
RCV ZKNodeId::coords;
AB_UM<double, double> ZKNodeId::princ_dir;

namespace {

// 100000 times the smallest normal double and 1000 times the machine epsilon.
constexpr double kAbsTol = 2.2250738585072014e-303;
constexpr double kRelTol = 2.220446049250313e-13;

bool entries_equal(double a, double b) { return is_equal(a, b, kAbsTol, kRelTol); }

// -1, 0 or 1: the first pair of entries (up to the shorter length) that differs decides.
int compare_vectors(const RCV& a, const RCV& b) {
  // Only the common length is compared, so vectors that agree there count as equal. For (1, 2, 3)
  // and (1, 4, 0) the second entry decides and the result is -1.
  const int n = a.size() < b.size() ? a.size() : b.size();
  for (int i = 1; i <= n; ++i) {
    if (entries_equal(a(i), b(i))) continue;
    return a(i) < b(i) ? -1 : 1;
  }
  return 0;
}

}  // namespace

const RCV& ZKNodeId::point() const {
  const int n = node_id.get_data_id_value();
  // An id outside the node list, or a missing list, falls back to the shared coords vector, which
  // set_nodes_ptr_and_coords_dim fills with zeros; such a node compares as if it lay at the
  // origin.
  if (n < 1 || nodes_ptr == nullptr || n > nodes_ptr->GetSize()) return coords;
  return (*nodes_ptr)(n).coords;
}

double ZKNodeId::projection(const RCV& p) {
  double s = 0.0;
  const int d = princ_dir.GetSize();
  for (int i = 1; i <= d && i <= p.size(); ++i) s += princ_dir(i) * p(i);
  return s;
}

bool ZKNodeId::operator==(const ZKNodeId& other) const {
  if (princ_dir.GetSize() == 0) return compare_vectors(point(), other.point()) == 0;
  return entries_equal(projection(point()), projection(other.point()));
}

// Projects the difference of the points and tests its sign without a tolerance, whereas == uses
// one. With direction (1, 0, 0), (2, 5, 0) comes before (3, 1, 0), as s = -1; the second entries
// play no part.
bool ZKNodeId::operator<(const ZKNodeId& other) const {
  if (princ_dir.GetSize() == 0) return compare_vectors(point(), other.point()) < 0;
  const RCV& a = point();
  const RCV& b = other.point();
  double s = 0.0;
  const int d = princ_dir.GetSize();
  for (int i = 1; i <= d && i <= a.size() && i <= b.size(); ++i) s += princ_dir(i) * (a(i) - b(i));
  return s < 0.0;
}

bool ZKNodeId::operator>(const ZKNodeId& other) const {
  if (princ_dir.GetSize() == 0) return compare_vectors(point(), other.point()) > 0;
  const RCV& a = point();
  const RCV& b = other.point();
  double s = 0.0;
  const int d = princ_dir.GetSize();
  for (int i = 1; i <= d && i <= a.size() && i <= b.size(); ++i) s += princ_dir(i) * (a(i) - b(i));
  return s > 0.0;
}

void ZKNodeId::set_nodes_ptr_and_coords_dim(int use_current_coords) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  // Points into the model and does not copy the nodes, so the model must outlive the comparisons.
  nodes_ptr = use_current_coords != 0 ? &model->nodes : &model->reference_nodes;
  coords.resize(model->get_dimension());
  coords = 0.0;
}

std::ostream& operator<<(std::ostream& out, const ZKNodeId& id) {
  out << "\nnode_id: " << "\n *data_id_ptr: " << id.node_id.get_data_id_value();
  return out;
}
