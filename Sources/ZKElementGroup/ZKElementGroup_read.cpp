// The ELEMENT GROUP command body and the change of a group's material.
#include <cstdlib>
#include <memory>
#include <new>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The values are compared with what read_keyword returns for the keyword table, so their order
// must follow that table.
enum Keyword {
  DELETE, GEOMETRY, MATERIAL, NODES, NAME, TYPE, ACTIVE, INACTIVE, TIME_DEPEND_ACTIVE, TIME_DEPEND_REDUCED,
  GROUP_CONSTRUCT_TIME, ASSOC_LC_ID
};
constexpr int kKeywordCount = static_cast<int>(sizeof(ZK_ELEMENT_GROUP_KEYWORDS) / sizeof(ZK_ELEMENT_GROUP_KEYWORDS[0]));

// True when no word is left in the input (a failed word stays pending).
bool nothing_left(ZKIStream& in) {
  CString pending;
  in.query_pending_input_data(&pending);
  pending.Trim();
  return pending.IsEmpty();
}

// An integer after a keyword: 502 at the end of the input, 501 when it cannot be read.
int read_integer(ZKIStream& in) {
  int value = 0;
  in >> value;
  if (in.fail()) throw_zk_in(in, ZKInpFExc, nothing_left(in) ? 502 : 501);
  return value;
}

double read_real(ZKIStream& in) {
  double value = 0.0;
  in >> value;
  // Unlike read_integer, this raises 501 at the end of the input too.
  if (in.fail()) throw_zk_in(in, ZKInpFExc, 501);
  return value;
}

// Gives null for zero, negative or too large indices; the caller takes off the sign when a
// negative reference should be looked up as well.
ZKMaterial* material_at(int index) {
  ZKObject* heap = SId<int, int, ZKMaterial>::data_heap_of(FE_Model_Ptr.get());
  if (heap == nullptr || index < 1) return nullptr;
  AO<Op<ZKMaterial*>>& materials = *static_cast<AO<Op<ZKMaterial*>>*>(heap);
  return index <= materials.GetSize() ? static_cast<ZKMaterial*>(materials(index)) : nullptr;
}

}  // namespace

// Applies each keyword as it comes, so a repeated setting replaces the earlier one. DELETE ends
// the command at once, and what follows it is not read here.
void ZKElementGroup::read() {
  if (FE_Model_Ptr.get() == nullptr) throw_zk(ZKAllocExc, 401);
  ZKIStream& in = zkinp;
  for (;;) {
    const int keyword = in.read_keyword(kKeywordCount, ZK_ELEMENT_GROUP_KEYWORDS);
    switch (keyword) {
      case DELETE:
        delete_contents();
        return;
      case GEOMETRY: {
        const int n = read_integer(in);
        if (n != 0) {
          // last_geometry_index is shared by all groups, so the position passed here follows the
          // geometry used last, whichever group read it. The sign is dropped because the stored
          // index can be negative.
          geometry.set_ref_id(n, last_geometry_index + 1);
          const int g = static_cast<int>(geometry);
          last_geometry_index = g < 0 ? -g : g;
        }
        break;
      }
      case MATERIAL:
        read_material(read_integer(in));
        break;
      case NODES:
        read_integer(in);  // the count follows from the element type
        break;
      case NAME: {
        CString text;
        if (in.read_quotation(text) < 0) throw_zk_in(in, ZKInpFExc, 501);
        name = text;
        break;
      }
      case TYPE:
        element_type.set_ref_id(read_integer(in), -1);
        break;
      case ACTIVE:
        activity = ZK_ACTIVE;
        break;
      case INACTIVE:
        activity = ZK_INACTIVE;
        break;
      case TIME_DEPEND_ACTIVE:
        activity = ZK_CONSTRUCT_TIME_DEPEND_ACTIVE;
        break;
      case TIME_DEPEND_REDUCED:
        activity = ZK_CONSTRUCT_TIME_DEPEND_REDUCED;
        break;
      case GROUP_CONSTRUCT_TIME:
        construction_time = read_real(in);
        break;
      case ASSOC_LC_ID:
        set_assoc_lc_id(read_integer(in));
        break;
      default:
        return;  // the word belongs to the next command
    }
  }
}

void ZKElementGroup::read_material(int n) {
  // A first material or the same id again changes no material, so there is no message and the
  // element states stay.
  if (static_cast<int>(material) == 0 || material.get_ref_id() == n) {
    material.set_ref_id(n, -1);
    return;
  }
  const int previous_id = material.get_ref_id();
  // The old material must be fetched before set_ref_id changes the reference.
  ZKMaterial* previous = material_at(std::abs(static_cast<int>(material)));
  material.set_ref_id(n, -1);
  const int now = static_cast<int>(material);
  // An index below 1 names no object yet whose class could be compared, so the states are left
  // alone.
  if (now < 1) return;
  ZKMaterial* current = material_at(now);
  if (current == previous) return;
  // A material of the same class keeps the element states. With another class, or when just one of
  // the two exists, the message is issued and every element's state is cleared.
  if (current != nullptr && previous != nullptr && current->GetRuntimeClass() == previous->GetRuntimeClass()) return;
  const CString where = label(FE_Model_Ptr.get());
  zk_issue_message("ZKFEModel", 826, zkint_to_zkstring(previous_id, 0), zkint_to_zkstring(n, 0), where);
  for (int i = 1; i <= elements.GetSize(); ++i) elements(i).set_element_state(nullptr);
}

void ZKElementGroup::set_assoc_lc_id(int n) {
  SId<int, int, ZKLoadCase>* id = new (std::nothrow) SId<int, int, ZKLoadCase>;
  if (id == nullptr) throw_zk(ZKAllocExc, 401);
  // Frees the new id if set_ref_id throws; ownership is given up before the id goes to data_list.
  std::unique_ptr<SId<int, int, ZKLoadCase>> owned(id);
  id->set_ref_id(n, -1);
  owned.release();
  const int at = data_list.FindNoteF(ZK_ASSOCIATED_LC_ID, 0, 0, 0, 0);
  // A repeated keyword takes over the existing entry, so the list holds no second one under this
  // note.
  if (at > 0) {
    data_list(at) = id;
    return;
  }
  data_list.SetSize(data_list.GetSize() + 1, -1);
  data_list(data_list.GetSize()) = id;
  // The note is what FindNoteF looks for at the next call.
  data_list(data_list.GetSize()).data_note(ZK_ASSOCIATED_LC_ID);
}
