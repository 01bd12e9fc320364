// ZKElementGroup: copying, emptying, activity, archive, echo, label and dof keys.
#include "ZKFEModel/ZKElementGroup.h"

#include <ostream>

#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"

// Supports a group of finite elements through copying, emptying, time-dependent activity,
// archiving and texts for output. The activity tests combine the activity bits with
// construction_time and a time given by the caller, and keep no result. Whatever depends on the
// element type goes through get_element_type, which looks the group's index up in the model and
// gives null when there is no such definition, so the callers here turn null into 0. Serialize
// handles the members in one fixed order for both directions, and the archive version decides
// which of them older data holds.
ZK_IMPLEMENT_OBJECT(ZKElementGroup, ZKObject, 5)

int ZKElementGroup::last_geometry_index = 0;

ZKElementGroup::ZKElementGroup(const ZKElementGroup& src)
    : ZKObject(src),
      group_id(src.group_id),
      name(src.name),
      geometry(src.geometry),
      material(src.material),
      element_type(src.element_type),
      elements_map(src.elements_map),
      elements(src.elements),
      data_list(src.data_list),
      construction_time(src.construction_time),
      activity(src.activity),
      once_guard(src.once_guard) {}

ZKElementGroup& ZKElementGroup::operator=(const ZKElementGroup& src) {
  if (&src == this) return *this;
  group_id = src.group_id;
  name = src.name;
  geometry = src.geometry;
  material = src.material;
  element_type = src.element_type;
  elements_map = src.elements_map;
  elements = src.elements;
  data_list = src.data_list;
  construction_time = src.construction_time;
  activity = src.activity;
  once_guard = src.once_guard;  // the done flag; the lock stays this group's own
  return *this;
}

// Empties the elements, their map and the extra data, and goes back to active from time 0. The
// name and the geometry, material and type references stay as they were.
void ZKElementGroup::delete_contents() {
  elements.SetSize(0, -1);
  elements_map.RemoveAll();
  data_list.RemoveAll();
  group_id.data_not_available();
  activity = ZK_ACTIVE;
  construction_time = 0.0;
  once_guard.reset_lock();
}

// ---------------------------------------------------------------------------------
// Activity.

int ZKElementGroup::is_active_elem_group(double time, int mode) const {
  // With a positive tolerance, a time equal to construction_time already counts as reached.
  const bool reached = time + ZK_CONSTRUCT_TIME_TOLERANCE > construction_time;
  switch (activity & ZKElement::STATE_ACTIVITY_MASK) {
    case ZK_INACTIVE:
      return 0;
    case ZK_ACTIVE:
    case ZK_CONSTRUCT_TIME_DEPEND_REDUCED:
      // Mode 0 ignores the construction time here, while the next case ignores it for a nonzero
      // mode. With construction_time 5 and time 2, the reduced kind gives 1 in mode 0 and 0 in
      // mode 1; the active kind gives 0 and 1.
      return (mode == 0 || reached) ? 1 : 0;
    case ZK_CONSTRUCT_TIME_DEPEND_ACTIVE:
      return (mode != 0 || reached) ? 1 : 0;
    default:
      throw_zk(ZKException, 303, "0");
  }
}

int ZKElementGroup::is_not_yet_constructed_group(double time) const {
  if ((activity & (ZK_CONSTRUCT_TIME_DEPEND_ACTIVE | ZK_CONSTRUCT_TIME_DEPEND_REDUCED)) == 0) return 0;
  // The exact opposite of the reached test in is_active_elem_group, so both must use the same
  // tolerance or a group near its construction time could count as both or neither.
  return construction_time >= time + ZK_CONSTRUCT_TIME_TOLERANCE ? 1 : 0;
}

// ---------------------------------------------------------------------------------
// Element type and dof keys.

int ZKElementGroup::number_of_nodes(ZKFEModel* model) const {
  ZKElementType* type = get_element_type(model);
  return type != nullptr ? type->number_of_nodes : 0;
}

ZKElementType* ZKElementGroup::get_element_type(ZKFEModel* model) const {
  ZKObject* heap = SId<int, int, ZKElementTypeDef>::data_heap_of(model);
  const int t = static_cast<int>(element_type);
  // Definitions are indexed from 1, so a zero or negative index has no type.
  if (heap == nullptr || t < 1) return nullptr;
  AO<ZKElementTypeDef>& defs = *static_cast<AO<ZKElementTypeDef>*>(heap);
  return t <= defs.GetSize() ? defs(t).element_type() : nullptr;
}

unsigned ZKElementGroup::element_dofs_key(ZKElementType* type, int node, unsigned key) {
  // A key counts only when a bit above the low 24 is set; 0x000003 is ignored and the type's own
  // mask is used, while 0x01000003 selects the two lowest dofs.
  const unsigned b = (key & ~0xFFFFFFu) != 0 ? key : static_cast<unsigned>(type->get_element_local_dofs_cs());
  // Selected bits come from the local dofs and the others from the node dofs. With node dofs 0x7,
  // local dofs 0x5 and b 0x3 this gives 0x4 | 0x1 = 0x5. The last mask drops the marker bits.
  return ((type->node_dofs(node) & ~b) | (type->node_local_dofs(node) & b)) & 0xFFFFFFu;
}

unsigned ZKElementGroup::element_dofs_key(ZKFEModel* model, int node, unsigned key) const {
  ZKElementType* type = get_element_type(model);
  return type != nullptr ? element_dofs_key(type, node, key) : 0u;
}

// ---------------------------------------------------------------------------------
// Archive.

void ZKElementGroup::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  if (ar.IsStoring()) {
    group_id.Serialize(ar);
    // This order is the file format: the reading branch below has to take the values in the same
    // sequence.
    ar << static_cast<int32_t>(activity) << construction_time << name;
    geometry.Serialize(ar);
    material.Serialize(ar);
    element_type.Serialize(ar);
    elements.Serialize(ar);
    // The step snapshot keeps the elements' id map as it is: a step adds no element.
    if (ZKStepSnapshotForm::step_index() == 0) elements_map.Serialize(ar);
    data_list.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  // Counts the groups being read through a scope object, so the count also drops when one of the
  // reads below throws.
  struct Reading {
    Reading() { ++zk_smart_id_detail::element_groups_being_read(); }
    ~Reading() { --zk_smart_id_detail::element_groups_being_read(); }
  } reading;
  group_id.Serialize(ar);
  activity = ZK_ACTIVE;
  // Activity exists from version 2 and the construction time from version 5; older data keeps the
  // defaults set just before each read.
  if (archive_version_id >= 2) ar >> activity;
  construction_time = 0.0;
  if (archive_version_id >= 5) ar >> construction_time;
  ar >> name;
  geometry.Serialize(ar);
  material.Serialize(ar);
  // Old archives kept further integer settings after the material.
  const int skipped = archive_version_id <= 2 ? 9 : (archive_version_id == 3 ? 6 : 0);
  // Versions 1 and 2 drop nine integers, version 3 six and later ones none. They must be consumed,
  // or element_type would start reading in the middle of them.
  for (int i = 0; i < skipped; ++i) {
    int32_t unused = 0;
    ar >> unused;
  }
  element_type.Serialize(ar);
  elements.Serialize(ar);
  // No marker tells whether the map was written, so step_index must be zero or nonzero just as it
  // was when storing; otherwise data_list is read from the wrong place.
  if (ZKStepSnapshotForm::step_index() == 0) elements_map.Serialize(ar);
  data_list.Serialize(ar);
}

// ---------------------------------------------------------------------------------
// Echo and label.

void ZKElementGroup::write(ZKFEModel* model) const {
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  out << "\nGroup Mat. EType Nodes   D   LD   CD  LCD             Name\n";
  CString text;
  text.Format("\n%5i%5i%5i%5i%10s", static_cast<int>(group_id), static_cast<int>(material),
              static_cast<int>(element_type), number_of_nodes(model), name.GetString());
  out << text.GetString();
}

CString ZKElementGroup::label(ZKFEModel* model) const {
  CString format;
  if (ZKObject::load_ResourceString(304, format, "ZKFEModel") < 1) return CString();
  const int g = static_cast<int>(group_id);
  SIdM<int, int>* map = SId<int, int, ZKElementGroup>::smart_ids_map_of(model);
  // The map turns the internal index, taken without its sign, into the user's id; without a map
  // the raw number is shown.
  const CString id_text = map != nullptr ? mapped_zkint_to_zkstring(g < 0 ? -g : g, *map, 0) : zkint_to_zkstring(g, 0);
  const char* args[] = {id_text.GetString(), name.GetString()};
  CString result;
  MyAfxFormatStrings(result, format.GetString(), args, 2);
  return result;
}
