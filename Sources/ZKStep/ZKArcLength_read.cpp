// The arc-length dof list of SET LOCATION: the node and dof intervals with their weights
// and the selections that add to them.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKStep/ZKArcLength.h"
#include "ZKStep/ZKArcLengthSelections.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads which dofs take part in the arc-length constraint and later resolves the named selections
// among them. The reader keeps explicit intervals and coefficients as lists but stores selections
// only by name; the lookup against the model happens when zk_arc_length_selected_dofs is called.
// Positions tie everything together: the n-th node, dof and coefficient belong to each other. The
// order of these keywords is fixed by the case numbers in the reader.
constexpr const char* ZK_LOCATION_KEYWORDS[] = {"NODE", "DOF", "COEFF", "FROM", "AT", "REMOVE", "SELECTION"};
constexpr const char* ZK_SELECTION_KEYWORD[] = {"SELECTION"};

// Remembers the last of NODE, DOF or COEFF, which decides where a following interval or selection
// name goes.
enum mode { NONE, NODES, DOFS, COEFFS };

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// A bound of an interval: a smart id of the registered class.
ZKSmartIdBase<int, int>* new_bound(const char* class_name) {
  // An unknown class name and an object of the wrong type both end in error 303. On success the
  // caller receives a newly created object.
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(class_name, 0);
  ZKObject* object = record != nullptr ? ZKObject::create_default_object(record) : nullptr;
  auto* id = dynamic_cast<ZKSmartIdBase<int, int>*>(object);
  if (id == nullptr) {
    delete object;
    throw_zk(ZKException, 303, class_name);
  }
  return id;
}

// A named list of the selection commands, null when the name is empty or holds another kind.
template <class List>
const List* named_list(ZKFEModel& model, const CString& name) {
  // The cast at the end filters by element type, which lets coefficients try a real list first and
  // an integer one next under the same name.
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(&model);
  if (heap == nullptr || name.IsEmpty()) return nullptr;
  int index = 0;
  ZKObject* found = get_object_ptr(*heap, name.GetString(), index, -1, 0);
  return index >= 1 ? dynamic_cast<const List*>(found) : nullptr;
}

// The coefficients: a real list, or an integer one taken as reals.
std::vector<double> coefficients(ZKFEModel& model, const CString& name) {
  std::vector<double> values;
  if (const auto* reals = named_list<AB_UM<double, double>>(model, name)) {
    for (int i = 1; i <= reals->GetSize(); ++i) values.push_back((*reals)(i));
  } else if (const auto* ints = named_list<AB_UM<int, int>>(model, name)) {
    for (int i = 1; i <= ints->GetSize(); ++i) values.push_back((*ints)(i));
  }
  return values;
}

}  // namespace

// The node list drives the result: without it nothing is selected, whatever the other two names
// hold.
std::vector<ZKSelectedDof> zk_arc_length_selected_dofs(const ZKArcLength& al, ZKFEModel& model) {
  std::vector<ZKSelectedDof> selected;
  const auto* nodes = named_list<AB_UM<int, int>>(model, al.processed_nodes_selection);
  if (nodes == nullptr) return selected;
  const auto* dofs = named_list<AB_UM<int, int>>(model, al.processed_dofs_selection);
  const std::vector<double> coeffs = coefficients(model, al.processed_coeffs_selection);
  for (int i = 1; i <= nodes->GetSize(); ++i) {
    const int node = model.nodes_smart_ids_map.get_id((*nodes)(i), -1, 1);
    // Nodes the model does not have are skipped, but i still advances, so later nodes keep their
    // own dof and coefficient.
    if (node < 1 || node > model.nodes.GetSize()) continue;
    ZKSelectedDof d;
    d.node = node;
    // A short dof list repeats its last entry: four nodes with dofs 1 and 3 get 1, 3, 3, 3.
    // Coefficients do not repeat; past their end the default of ZKSelectedDof stays.
    if (dofs != nullptr && dofs->GetSize() > 0) d.dof = (*dofs)(i <= dofs->GetSize() ? i : dofs->GetSize());
    if (static_cast<std::size_t>(i) <= coeffs.size()) d.coeff = coeffs[i - 1];
    selected.push_back(d);
  }
  return selected;
}

// Runs until a word is no keyword. The counters start at zero on each call, so a new call
// overwrites entries from the first on, while the lists only grow unless REMOVE is given.
void ZKArcLength::read_processed_dofs() {
  int n_node = 0, n_dof = 0, n_coeff = 0;
  mode m = NONE;
  for (;;) {
    const int k = zkinp.read_keyword(7, ZK_LOCATION_KEYWORDS);
    if (k < 0) return;
    if (k == 2) {
      m = COEFFS;
      // COEFF takes either one number, handled here, or SELECTION, which falls through to the
      // default case with m already set.
      if (zkinp.read_keyword(1, ZK_SELECTION_KEYWORD) < 0) {
        double value = 0.0;
        zkinp >> value;
        if (zkinp.fail()) syntax_error();
        ++n_coeff;
        if (processed_dof_coeffs.GetSize() < n_coeff) processed_dof_coeffs.SetSize(n_coeff, -1);
        processed_dof_coeffs(n_coeff) = value;
        continue;
      }
    }
    switch (k) {
      case 0: m = NODES; break;
      case 1: m = DOFS; break;
      case 3:
      case 4: {
        // FROM or AT without a preceding NODE or DOF has no list to go to, and is passed over.
        if (m != NODES && m != DOFS) break;
        const char* name = m == NODES ? "class SId<int,int,class ZKNode>" : "class SId<int,int,class ZKObject>";
        ZKSmartIdInterval<int> interval;
        // The bounds must exist before read, since their class depends on whether nodes or dofs
        // are being read.
        interval.from = new_bound(name);
        interval.to = new_bound(name);
        interval.read();
        // Nodes and dofs count separately but share entries: after two NODE intervals, the first
        // DOF interval joins entry 1, in slot 2.
        const int entry = m == NODES ? ++n_node : ++n_dof;
        if (processed_dof_intervals.GetSize() < entry) processed_dof_intervals.SetSize(entry, -1);
        ZKSmartIdIntervalHeap<int>& pair = processed_dof_intervals(entry);
        if (pair.GetSize() < 2) pair.SetSize(2, -1);
        pair(m == NODES ? 1 : 2) = interval;
        break;
      }
      case 5:
        processed_dof_intervals.RemoveAll();
        processed_dof_equations.RemoveAll();
        processed_dof_coeffs.RemoveAll();
        processed_dof_weights.RemoveAll();
        processed_nodes_selection.Empty();
        processed_dofs_selection.Empty();
        processed_coeffs_selection.Empty();
        break;
      default: {  // SELECTION, also after COEFF
        CString name;
        // The quoted name is consumed even when no mode is set; it is then dropped.
        if (zkinp.read_quotation(name) < 0) syntax_error();
        if (m == NODES) processed_nodes_selection = name;
        if (m == DOFS) processed_dofs_selection = name;
        if (m == COEFFS) processed_coeffs_selection = name;
        break;
      }
    }
  }
}
