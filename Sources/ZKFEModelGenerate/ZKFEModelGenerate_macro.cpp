// MACRO_JOINT (macro nodes), MACRO_DELETE and MACRO_ELEMENT (macro-elements created by
// class name and read by their own readers).
#include <cstdlib>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The readers branch on the index of the keyword found, so the order in these lists is part of
// their logic: a word inserted in the middle shifts the branches behind it.
constexpr const char* kJointClauses[] = {"COORDINATES", "DELETE", "ENFORCED"};
constexpr const char* kDeleteClauses[] = {"ID", "MACRO_ELEMENT", "MACRO_NODE", "ENFORCED"};
constexpr const char* kElementClauses[] = {"GENERATE", "DELETE", "ENFORCED", "UPDATE"};
constexpr const char* kId[] = {"ID"};
constexpr const char* kType[] = {"TYPE"};

// Marked noreturn so that callers may treat what was read as valid after the check.
[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

int read_id() {
  zkinp.read_keyword(1, kId);
  int id = 0;
  if ((zkinp >> id).fail()) syntax_error();
  return id;
}

}  // namespace

void ZKFEModelGenerate::read_macro_coordinates() {
  ZKMacroNode scratch;
  scratch.delete_contents();
  // Position 0 marks an empty entry. It is set again before each read, so a read that finds no
  // further node leaves 0 and ends the loop.
  scratch.id.attach_id(0);
  scratch.read();
  while (static_cast<int>(scratch.id) != 0) {
    // A stream failure with an id already read means a broken entry, not the end of the list.
    if (zkinp.fail()) syntax_error();
    const int p = std::abs(static_cast<int>(scratch.id));
    macro_nodes(p) = scratch;
    macro_nodes(p).id.data_available();
    scratch.delete_contents();
    scratch.id.attach_id(0);
    scratch.read();
  }
  // The attempt that found no further entry may leave the stream failed. Clearing it lets the
  // caller read the next clause; at the end of input the state is kept.
  if (!zkinp.eof()) zkinp.clear(0);
}

// Removes macro node `ref` (emptied only when something refers to it, unless enforced).
static void delete_macro_node(ZKFEModelGenerate& g, int ref, bool enforced, const char* what) {
  // Translates the reference id from the input into a position in the array; an unknown id comes
  // out of range and is reported with the name of the command.
  const int p = g.macro_nodes_smart_ids_map.get_id(ref, -1, 1);
  if (p < 1 || p > g.macro_nodes.GetSize())
    throw_zk_in(zkinp, ZKInpFExc, 512, what, zkint_to_zkstring(ref, 0));
  // A referenced node keeps its cell, so that what refers to it still finds a node there, though
  // an empty one. Removal takes the cell out of the array.
  if (g.macro_nodes(p).id.is_referenced() && !enforced)
    g.macro_nodes(p).delete_contents();
  else
    g.macro_nodes.RemoveAtC(p - 1, 1);
}

void ZKFEModelGenerate::read_macro_joint() {
  // Holds for the rest of this command only, and only for clauses after the word: a DELETE before
  // ENFORCED is still handled without it.
  bool enforced = false;
  for (;;) {
    const int k = zkinp.read_keyword(3, kJointClauses);
    if (k < 0) return;
    if (k == 0) {
      read_macro_coordinates();
    } else if (k == 1) {
      delete_macro_node(*this, read_id(), enforced, "MACRO JOINT");
    } else {
      enforced = true;
    }
  }
}

void ZKFEModelGenerate::read_macro_delete() {
  bool enforced = false;
  for (;;) {
    const int k = zkinp.read_keyword(4, kDeleteClauses);
    if (k <= 0) return;
    if (k == 1) {
      const int ref = read_id();
      const int p = macro_elements_smart_ids_map.get_id(ref, -1, 1);
      // The elements are held by pointer, so a cell inside the range can still be empty; that
      // counts as an unknown id too.
      if (p < 1 || p > macro_elements.GetSize() || static_cast<ZKMacroElement*>(macro_elements(p)) == nullptr)
        throw_zk_in(zkinp, ZKInpFExc, 512, "MACRO_ELEMENT", zkint_to_zkstring(ref, 0));
      ZKMacroElement* me = macro_elements(p);
      if (me->id.is_referenced() && !enforced)
        me->delete_contents();
      else
        macro_elements.RemoveAtC(p - 1, 1);
    } else if (k == 2) {
      delete_macro_node(*this, read_id(), enforced, "MACRO_NODE");
    } else {
      enforced = true;
    }
  }
}

void ZKFEModelGenerate::read_macro_element() {
  int ref = 0;
  if ((zkinp >> ref).fail() || ref < 1) syntax_error();
  bool enforced = false;
  for (;;) {
    const int k = zkinp.read_keyword(4, kElementClauses);
    if (k < 0) return;
    if (k == 0) {
      // Setting the reference id on a local id yields the position of the element's cell, whether
      // or not an element stands there yet.
      ZKMacroElementSmartId local;
      local.set_ref_id(ref, -1);
      const int p = std::abs(static_cast<int>(local));
      zkinp.read_keyword(1, kType);
      CString text;
      if (zkinp.read_quotation(text) < 0) syntax_error();
      CString class_name = text;
      uint32_t bits = 0;
      // An optional suffix in angle brackets becomes a bit pattern: each character takes one
      // position and x or X sets its bit, so <-x-x> gives 2 + 8 = 10. Positions beyond 31 start
      // again at bit 0, and the class name is what precedes the bracket.
      const int open = text.Find('<');
      if (open >= 0) {
        class_name = text.Left(open);
        int position = 0;
        for (int i = open + 1; i < text.GetLength() && text[i] != '>'; ++i, ++position)
          if (text[i] == 'x' || text[i] == 'X') bits |= 1u << (position % 32);
      }
      CRuntimeClass* cls = ZKObject::get_CRuntimeClass_ptr(class_name.GetString(), 1);
      if (cls == nullptr) throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
      ZKMacroElement* me = macro_elements(p);
      // An element of the same class is kept and read again in place; only a missing one or one of
      // another class is replaced by a new object.
      if (me == nullptr || me->GetRuntimeClass() != cls) {
        // Only macro-element classes can stand in the macro-element array.
        ZKObject* created = ZKObject::create_object_of_kind(class_name.GetString(), ZKMacroElement::GetThisClass(), 1);
        auto* fresh = dynamic_cast<ZKMacroElement*>(created);
        if (fresh == nullptr) {
          delete created;
          throw_zk_in(zkinp, ZKInpFExc, 506, class_name);
        }
        // The old object goes without removing what it generated; its own id leaves the
        // cell first so that the local id keeps the cell.
        if (me != nullptr) me->id.attach_id(0);
        macro_elements(p) = fresh;
        me = fresh;
      }
      // Emptied first so that nothing of an earlier definition remains. Decoration and id are set
      // before read, which can then rely on both.
      me->delete_contents();
      me->decoration = bits;
      me->id = local;
      me->read();
    } else if (k == 1) {
      const int p = macro_elements_smart_ids_map.get_id(ref, -1, 1);
      if (p < 1 || p > macro_elements.GetSize() || static_cast<ZKMacroElement*>(macro_elements(p)) == nullptr)
        throw_zk_in(zkinp, ZKInpFExc, 512, "MACRO ELEMENT", zkint_to_zkstring(ref, 0));
      ZKMacroElement* me = macro_elements(p);
      // Unlike MACRO_DELETE, this empties the element in every case, and then removes its cell
      // unless something still refers to it and ENFORCED was not given.
      me->delete_contents();
      if (!me->id.is_referenced() || enforced) macro_elements.RemoveAtC(p - 1, 1);
    } else if (k == 2) {
      enforced = true;
    } else {
      ZKMacroElementSmartId local;
      local.set_ref_id(ref, -1);
      const int p = std::abs(static_cast<int>(local));
      ZKMacroElement* me = p >= 1 && p <= macro_elements.GetSize() ? static_cast<ZKMacroElement*>(macro_elements(p))
                                                                   : nullptr;
      // UPDATE needs an existing element. It is read on top of its present contents, without
      // emptying, and this ends the command.
      if (me == nullptr) syntax_error();
      me->read();
      return;
    }
  }
}
