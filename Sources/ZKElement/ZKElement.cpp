// ZKElement: copying, emptying, activity, archive, echo, label and check.
#include "ZKFEModel/ZKElement.h"

#include <atomic>
#include <new>
#include <ostream>

#include "ZKMaterial/ZKElementState.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKSlotPages.h"
#include "ZKUtils/ZKStream.h"

ZK_IMPLEMENT_OBJECT(ZKElement, ZKObject, 7)

int ZKElement::last_read_internal_id = 0;

void* ZKElementParts::operator new(std::size_t bytes) {
  void* p = zk_slot_pages::take(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void ZKElementParts::operator delete(void* p) { zk_slot_pages::give_back(p); }

ZKElement::ZKElement(const ZKElement& src)
    : ZKObject(src),
      element_id(src.element_id),
      incidences(src.incidences),
      state_word(src.state_word) {
  const ZKElementParts* from = src.loaded_parts();
  if (from != nullptr && !from->holds_nothing()) parts_ = new ZKElementParts(*from);
}

ZKElement::~ZKElement() { delete parts_; }

ZKElement& ZKElement::operator=(const ZKElement& src) {
  if (&src == this) return *this;
  element_id = src.element_id;
  copy_fields(src);
  return *this;
}

void ZKElement::copy_all_but_element_id(const ZKElement& src) {
  if (&src != this) copy_fields(src);
}

ZKElementParts& ZKElement::make_parts() {
  auto* made = new ZKElementParts;
  ZKElementParts* expected = nullptr;
  if (std::atomic_ref<ZKElementParts*>(parts_).compare_exchange_strong(expected, made, std::memory_order_acq_rel))
    return *made;
  delete made;  // another thread made it first
  return *expected;
}

const ZKElementParts& ZKElement::no_parts() {
  static const ZKElementParts none;
  return none;
}

void ZKElement::drop_parts_if_empty() {
  if (parts_ == nullptr || !parts_->holds_nothing()) return;
  delete parts_;
  parts_ = nullptr;
}

void ZKElement::copy_fields(const ZKElement& src) {
  incidences = src.incidences;
  // Each part as an array made on demand assigns: what the source does not hold goes. The
  // state of the same class is assigned in place, another replaced by a copy.
  const ZKElementParts* from = src.loaded_parts();
  if (from != nullptr && !from->holds_nothing()) {
    if (parts_ != nullptr)
      *parts_ = *from;
    else
      parts_ = new ZKElementParts(*from);
  } else {
    delete parts_;
    parts_ = nullptr;
  }
  state_word = src.state_word;
}

void ZKElement::delete_contents() {
  incidences.SetSize(0, -1);
  delete parts_;  // the arrays, the state, the construction time, the volume and the flags
  parts_ = nullptr;
  element_id.data_not_available();
  state_word = 1;
}

// ---------------------------------------------------------------------------------
// Activity.

namespace {

[[noreturn]] void bad_activity() { throw_zk(ZKException, 303, "0"); }

// c is not reached while c >= t + tolerance.
bool not_yet_reached(double c, double t) { return c >= t + ZK_CONSTRUCT_TIME_TOLERANCE; }

}  // namespace

int ZKElement::is_active_element(double time, double group_construction_time, int mode) const {
  // The construction time sits in the element's parts apart from it: the element loop
  // (mode 0) asks every element at every pass and needs it only for elements that wait.
  auto waiting = [&] { return not_yet_reached(group_construction_time + construction_time(), time); };
  switch (state_word & STATE_ACTIVITY_MASK) {
    case ZK_INACTIVE:
      return 0;
    case ZK_ACTIVE:
    case ZK_CONSTRUCT_TIME_DEPEND_REDUCED:
      return (mode > 0 && waiting()) ? 0 : 1;
    case ZK_CONSTRUCT_TIME_DEPEND_ACTIVE:
      return (mode == 0 && waiting()) ? 0 : 1;
    default:
      bad_activity();
  }
}

int ZKElement::is_not_yet_constructed_element(double time, double group_construction_time) const {
  if ((state_word & (ZK_CONSTRUCT_TIME_DEPEND_ACTIVE | ZK_CONSTRUCT_TIME_DEPEND_REDUCED)) == 0) return 0;
  return not_yet_reached(group_construction_time + construction_time(), time) ? 1 : 0;
}

int ZKElement::get_num_mpoints() const {
  const ZKObject* state = element_state();
  if (state == nullptr) return -1;
  const ZKElementState* element_state_ptr = dynamic_cast<const ZKElementState*>(state);
  return element_state_ptr != nullptr ? element_state_ptr->get_num_mpoints() : 0;
}

// ---------------------------------------------------------------------------------
// Archive.

void ZKElement::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  const bool deep = (ZKObject::info_for_object & 1) != 0;
  if (ar.IsStoring()) {
    // Absent parts are written as empty arrays of their classes, without making the block.
    ZKElementParts none;
    ZKElementParts& p = parts_ != nullptr ? *parts_ : none;
    element_id.Serialize(ar);
    ar << static_cast<int32_t>(state_word) << p.construction_time << p.volume << static_cast<int32_t>(p.trace_flag)
       << static_cast<int32_t>(p.stress_recovery_flag);
    if (deep) p.data_list.Serialize(ar);
    p.material_ids.Serialize(ar);
    incidences.Serialize(ar);
    p.local_dofs.Serialize(ar);
    p.element_state.Serialize(ar);
    p.internal_data_list.Serialize(ar);
    // The closing list is the accumulated one: the step loads are emptied before every
    // attempt, while the totals (corrosion records, durability histories) carry the state.
    p.total_data_list.Serialize(ar);
    return;
  }
  const int archive_version_id = ZKObject::get_archive_version_id(GetThisClass());
  if (archive_version_id < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  element_id.Serialize(ar);
  ZKElementParts& p = parts();
  state_word = 1;
  p.construction_time = 1.0;  // archives before the element construction time
  if (archive_version_id >= 3) ar >> state_word;
  if (archive_version_id >= 7) ar >> p.construction_time;
  ar >> p.volume >> p.trace_flag;
  p.stress_recovery_flag = 1;
  if (archive_version_id >= 4) ar >> p.stress_recovery_flag;
  if (deep)
    p.data_list.Serialize(ar);
  else
    p.data_list.RemoveAll();
  p.material_ids.Serialize(ar);
  incidences.Serialize(ar);
  p.local_dofs.Serialize(ar);
  if (archive_version_id < 6) {
    // Older archives marked displacements and rotations as local only as a whole.
    for (int i = 1; i <= p.local_dofs.GetSize(); ++i) {
      if ((p.local_dofs(i) & 0x7u) != 0) p.local_dofs(i) |= 0x7u;
      if ((p.local_dofs(i) & 0x38u) != 0) p.local_dofs(i) |= 0x38u;
    }
  }
  p.element_state.Serialize(ar);
  p.internal_data_list.Serialize(ar);
  if (archive_version_id >= 5)
    p.total_data_list.Serialize(ar);
  else
    p.total_data_list.RemoveAll();
  drop_parts_if_empty();
}

// ---------------------------------------------------------------------------------
// Echo, label and check.

void ZKElement::write() const {
  std::ostream& out = *ZKZeltoStreams::zkout_ptr();
  CString text;
  text.Format("\n%5i%5i: ", static_cast<int>(element_id), static_cast<int>(element_id.group_id));
  for (int i = 1; i <= incidences.GetSize(); ++i) text.AppendFormat("%5i", static_cast<int>(incidences(i)));
  out << text.GetString();
}

CString ZKElement::label(ZKFEModel* model, const ZKElementGroup* group) const {
  CString format;
  if (ZKObject::load_ResourceString(309, format, "ZKFEModel") < 1) return CString();
  CString element_text, group_text, name;
  const int e = static_cast<int>(element_id);
  if (group != nullptr) {
    ZKElementGroup& g = const_cast<ZKElementGroup&>(*group);
    element_text = mapped_zkint_to_zkstring(e < 0 ? -e : e, g.elements_map, 0);
    name = g.name;
    const int gi = static_cast<int>(g.group_id);
    SIdM<int, int>* groups = SId<int, int, ZKElementGroup>::smart_ids_map_of(model);
    group_text = groups != nullptr ? mapped_zkint_to_zkstring(gi < 0 ? -gi : gi, *groups, 0) : zkint_to_zkstring(gi, 0);
  } else {
    element_text = zkint_to_zkstring(e, 0);
    group_text = zkint_to_zkstring(static_cast<int>(element_id.group_id), 0);
  }
  const char* args[] = {element_text.GetString(), group_text.GetString(), name.GetString()};
  CString result;
  MyAfxFormatStrings(result, format.GetString(), args, 3);
  return result;
}

void ZKElement::check(ZKFEModel* model, ZKElementGroup* group) {
  AO<ZKNode>* nodes = static_cast<AO<ZKNode>*>(SId<int, int, ZKNode>::data_heap_of(model));
  const int number_of_nodes = nodes != nullptr ? nodes->GetSize() : 0;
  for (int i = 1; i <= incidences.GetSize(); ++i) {
    const int node = static_cast<int>(incidences(i));
    // A node referred to but never defined is only a placeholder: its own id is not set.
    if (node >= 1 && node <= number_of_nodes && static_cast<int>((*nodes)(node).node_id) == node) continue;
    state_word = 0;
    // The message names the node the line gave: its user id where its cell is known.
    SIdM<int, int>* map = SId<int, int, ZKNode>::smart_ids_map_of(model);
    const int cell = node < 0 ? -node : node;
    const CString what = (map != nullptr && cell >= 1 && cell <= map->GetSize())
                             ? zkint_to_zkstring(map->get_ref_id(cell, 1), 0)
                             : zkint_to_zkstring(node, 0);
    const CString where = label(model, group);
    throw_zk(ZKFEModelExc, 301, "element_node_id", what.GetString(), where.GetString());
  }
}
