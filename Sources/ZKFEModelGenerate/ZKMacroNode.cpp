// The macro node: its own id, coordinates and attachments; one COORDINATES entry.
#include "ZKFEModelGenerate/ZKMacroNode.h"

#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKConvert.h"

ZK_IMPLEMENT_OBJECT(ZKMacroNode, ZKObject, 1)

namespace {
constexpr const char* kId[] = {"ID"};
constexpr const char* kNcoords[] = {"NCOORDS"};
constexpr const char* kX[] = {"X"};
}  // namespace

ZKMacroNode& ZKMacroNode::operator=(const ZKMacroNode& src) {
  if (this == &src) return *this;
  ZKObject::operator=(src);
  // An id that already belongs to a node in the generator's array keeps its cell here and takes
  // just the defined or undefined sign of the source; any other id joins the source's cell.
  id = src.id;
  if (coords.rows() != src.coords.rows()) coords.resize(src.coords.rows());
  for (int i = 1; i <= src.coords.rows(); ++i) coords(i) = src.coords(i);
  attachments = src.attachments;
  return *this;
}

void ZKMacroNode::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  id.Serialize(ar);
  coords.Serialize(ar);
  attachments.Serialize(ar);
}

void ZKMacroNode::delete_contents() {
  // The node keeps its place, reference id and number of coordinates; the id just turns negative,
  // which the coordinates view reports as ZK_NO_DATA.
  id.data_not_available();
  attachments.RemoveAll();
  for (int i = 1; i <= coords.rows(); ++i) coords(i) = 0.0;
}

CString ZKMacroNode::label(ZKFEModelGenerate* generator) {
  // Dropping the sign lets a node that is not defined yet still show its reference id; without a
  // generator or a bound id the label shows 0.
  const int k = std::abs(static_cast<int>(id));
  const int ref = generator != nullptr && k >= 1 ? generator->macro_nodes_smart_ids_map.get_ref_id(k) : 0;
  return CString("macro node id: ") + zkint_to_zkstring(ref, 0);
}

void ZKMacroNode::read() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0));
  zkinp.read_keyword(1, kId);
  int ref = 0;
  if ((zkinp >> ref).fail()) return;
  // A known id starts from a copy of the stored node, so its attachments survive new coordinates.
  // For an unknown one a negative p carries the hint: -4 gives 4, while 0 gives -1, for which
  // set_ref_id takes the reference id as hint.
  const int p = id.get_id(ref, -1);
  if (p >= 1 && generator != nullptr && p <= generator->macro_nodes.GetSize()) {
    *this = generator->macro_nodes(p);
  } else {
    id.set_ref_id(ref, p < 0 ? -p : -1);
  }
  int n = model->get_dimension();
  if (zkinp.read_keyword(1, kNcoords) == 0) {
    if ((zkinp >> n).fail()) return;
    // Fewer than two coordinates cannot place a principal node (x and y are read).
    if (n < 2) {
      zkinp.clear(zkinp.rdstate() | std::ios::failbit);
      return;
    }
  }
  if (coords.rows() != n) coords.resize(n);
  zkinp.read_keyword(1, kX);
  for (int i = 1; i <= n; ++i)
    if ((zkinp >> coords(i)).fail()) return;
  if (n < 2) return;
  // The model's box and max_extent only grow here, so redefining a node closer in does not shrink
  // them.
  model->min_x = std::min(model->min_x, coords(1));
  model->max_x = std::max(model->max_x, coords(1));
  model->min_y = std::min(model->min_y, coords(2));
  model->max_y = std::max(model->max_y, coords(2));
  double extent = std::max(std::fabs(model->max_x - model->min_x), std::fabs(model->max_y - model->min_y));
  if (n == 3) {
    model->min_z = std::min(model->min_z, coords(3));
    model->max_z = std::max(model->max_z, coords(3));
    extent = std::max(extent, std::fabs(model->max_z - model->min_z));
  }
  model->max_extent = std::max(model->max_extent, extent);
}
