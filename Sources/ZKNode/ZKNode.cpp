// ZKNode: construction, copying, emptying, output, label and archive.
#include "ZKFEModel/ZKNode.h"

#include <ostream>

#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKObjectLabel.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Keeps a finite element node's ids, coordinates, dof masks and attached object lists consistent
// through construction, copying, emptying, output and archiving. A new node takes its coordinate
// count from the current model's dimension. Storing and loading go through one method that must
// use the same field order on both sides, and loading also brings data of archive versions 1 and 2
// to the present form.
ZK_IMPLEMENT_OBJECT(ZKNode, ZKObject, 3)

int ZKNode::last_read_internal_id = 0;

namespace {

int current_dimension() {
  ZKFEModel* model = zk_current_fe_model();
  return zk_model_access::dimension(model);
}

}  // namespace

// The coordinates come zeroed from their constructor.
ZKNode::ZKNode() : coords(current_dimension()) {}

ZKNode::ZKNode(const ZKNode& src)
    : ZKObject(src),
      node_id(src.node_id),
      coords(src.coords),
      dofs(src.dofs),
      active_dofs(src.active_dofs),
      local_dofs(src.local_dofs),
      objects(src.objects),
      data_objects(src.data_objects),
      status(src.status) {}

// The coordinate vector is given the source's row count first, so nodes of different dimension can
// be assigned to each other.
ZKNode& ZKNode::operator=(const ZKNode& src) {
  if (&src == this) return *this;
  node_id = src.node_id;
  status = src.status;
  coords.resize(src.coords.rows());
  coords = src.coords;
  dofs = src.dofs;
  active_dofs = src.active_dofs;
  local_dofs = src.local_dofs;
  objects = src.objects;
  data_objects = src.data_objects;
  return *this;
}

void ZKNode::delete_contents() {
  node_id.data_not_available();
  status = 0;
  dofs.RemoveAll();
  objects.RemoveAll();
  data_objects.RemoveAll();
  coords.zero();
  active_dofs = 0;
  local_dofs = 0;
}

void ZKNode::write() const {
  std::ostream& os = *ZKZeltoStreams::zkout_ptr();
  os << "\n *data_id_ptr: " << static_cast<int>(node_id);
  for (int i = 1; i <= coords.rows(); ++i) os << " " << coords(i);
}

CString ZKNode::label(ZKFEModel* model) const {
  CString format;
  // Without the format text in the resources the label is an empty string, not an error.
  if (ZKObject::load_ResourceString(306, format, "ZKFEModel") < 1) return CString();
  const CString text = zk_user_id_text<ZKNode>(model, static_cast<int>(node_id));
  const char* args[] = {text.GetString()};
  CString result;
  AfxFormatStrings(result, format.GetString(), args, 1);
  return result;
}

void ZKNode::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  // Bit 0 of the shared flag decides whether data_objects is in the stream. It must have the same
  // value when storing and when loading, or the fields after it are read from the wrong place.
  const bool deep = (ZKObject::info_for_object & 1) != 0;
  if (ar.IsStoring()) {
    node_id.Serialize(ar);
    ar << static_cast<int32_t>(status) << static_cast<uint32_t>(active_dofs) << static_cast<uint32_t>(local_dofs);
    if (deep) data_objects.Serialize(ar);
    coords.Serialize(ar);
    dofs.Serialize(ar);
    objects.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  node_id.Serialize(ar);
  status = 0;
  // Version 1 archives hold no status, so reading it there would consume the dof masks; it stays
  // 0.
  if (archive_version_id >= 2) ar >> status;
  ar >> active_dofs >> local_dofs;
  if (archive_version_id < 3) {
    // Older archives marked displacements and rotations as local only as a whole.
    if ((local_dofs & 7u) != 0) local_dofs |= 7u;
    // One bit of the group is enough: 0x10 becomes 0x38.
    if ((local_dofs & 0x38u) != 0) local_dofs |= 0x38u;
  }
  if (deep)
    data_objects.Serialize(ar);
  else
    data_objects.RemoveAll();
  coords.Serialize(ar);
  dofs.Serialize(ar);
  objects.Serialize(ar);
}
