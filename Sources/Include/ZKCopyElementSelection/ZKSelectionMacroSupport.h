// What the selection macro-elements (node and element copies, overlays, extrusions)
// share: named id lists, the pause of the generator's automatic naming while they
// generate, the affine map of a source frame onto the principal nodes, the
// duplication of an element and the warnings of unresolved ids.
#pragma once

#include <functional>

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKFEModelGenerate/ZKMacroSmartIds.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKElement;
class ZKFEModel;
class ZKFEModelGenerate;
class ZKMacroElement;

// The model's named id list of that name, or null.
AB_UM<int, int>* zk_selection_named_list(ZKFEModel& model, const CString& name);
// The generator of the model (error 401 without one).
ZKFEModelGenerate& zk_selection_generator(ZKFEModel& model);

// Naming mode 2 (automatic names per macro-element) is 0 while an object lives.
class ZKSelectionNamingPause {
 public:
  explicit ZKSelectionNamingPause(ZKFEModelGenerate& generator);
  ~ZKSelectionNamingPause();
  ZKSelectionNamingPause(const ZKSelectionNamingPause&) = delete;
  ZKSelectionNamingPause& operator=(const ZKSelectionNamingPause&) = delete;

 private:
  ZKFEModelGenerate& generator_;
  int saved_;
};

// The (D+1) x (D+1) map T with (s_i, 1) T = (p_i, 1) for the D+1 source and principal
// macro nodes; a singular source frame raises 314 with the label.
void zk_selection_affine_map(ZKFEModelGenerate& generator,
                             AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>& source,
                             AO_UM<ZKMacroNodeSmartId, ZKMacroNodeSmartId&>& principal, int D, RM& T,
                             const CString& label);
// (x, 1) T for a point of D coordinates (missing ones 0); out holds three values.
void zk_selection_apply_map(const RM& T, int D, const RCV& x, double* out);

// A new element `ref` in the group at internal index `group` with everything of the
// source but its id: its position in the group.
int zk_selection_duplicate_element(ZKFEModel& model, int group, int ref, const ZKElement& source);

// Warning 722 of the model library: "Invalid <what>: <id> specified, in <where>".
void zk_selection_warn_invalid(const char* what, int id, const char* where);

// The derived list name of the next copy or layer: name + "$1" after the first, else
// the name cut after its last "$" followed by the number.
CString zk_selection_next_name(const CString& name, int number);

// The id a data item shows for a macro node: its input id when the model shows input
// ids, else its internal position.
int zk_selection_shown_id(const ZKMacroNodeSmartId& id);

// The keyword loop of a selection's read: keyword k of the table goes to on_keyword(k),
// any other word to the macro-element's own read, until neither knows the word. The
// number of rounds; after one the macro-element's id is marked available.
int zk_selection_read(ZKMacroElement& macro, int count, const char* const* keywords,
                      const std::function<void(int)>& on_keyword);
// A quoted name into `name` (501 without one).
void zk_selection_read_name(CString& name);
// Every quoted name that follows, appended.
void zk_selection_read_names(AO_UM<CString, CString&>& names);
// An integer of at least `minimum` (501 otherwise).
int zk_selection_read_int(int minimum);
