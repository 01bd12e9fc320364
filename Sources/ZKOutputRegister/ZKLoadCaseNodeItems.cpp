// The load-case node-list items: one row of items per (load case, entry, slave or
// master), filled from the load case's supports and loads at every access.
#include "ZKOutputRegister/ZKLoadCaseNodeItems.h"

#include <algorithm>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKSimpleNodeLoad.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKSupport/ZKRigidBody.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

// Turns the loads, supports and constraints of a load case into output items. A location is given
// by load case, entry and node position, each counted from 1, and access_data checks them in that
// order, lowering the request to one entry object. It then fills the class's ZKItemRow with
// labels, types, units and values, and the other item methods only read that row, so they describe
// the last location accessed. The status tells why a look-up failed and depth how far it came.
// Items are created by label in the registration function at the end.
ZK_IMPLEMENT_OBJECT(ZKData_LOAD_SLAVE_NODES, ZKLoadCaseDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_SUPPORT_SLAVE_NODES, ZKLoadCaseDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_SUPPORT_MASTER_NODES, ZKLoadCaseDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_RIGID_BODY, ZKLoadCaseDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_INVERSE_RIGID_BODY, ZKLoadCaseDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_MASTER_SLAVE_NODES, ZKLoadCaseDataAttr, 1)

enum { UNIT_NONE = 0, UNIT_FORCE = 1, UNIT_LENGTH = 2 };

void ZKItemRow::text(const char* label, const CString& value) {
  // The row is a set of seven parallel vectors. Every adding method must push exactly one element
  // to each, fillers included, or the index of an item no longer matches across them.
  labels.push_back(label), types.push_back(2), units.push_back(UNIT_NONE);
  texts.push_back(value), ints.push_back(0), reals.push_back(0.0), present.push_back(1);
}

void ZKItemRow::integer(const char* label, int value, bool has) {
  // With has false the item keeps its label and type, but ptr returns null for it. That is how a
  // missing node is shown without shifting the items after it.
  labels.push_back(label), types.push_back(3), units.push_back(UNIT_NONE);
  texts.emplace_back(), ints.push_back(value), reals.push_back(0.0), present.push_back(has ? 1 : 0);
}

void ZKItemRow::real(const char* label, double value, int unit) {
  // Of the three adding methods only this one takes a unit; texts and integers are stored with
  // UNIT_NONE.
  labels.push_back(label), types.push_back(5), units.push_back(unit);
  texts.emplace_back(), ints.push_back(0), reals.push_back(value), present.push_back(1);
}

void* ZKItemRow::ptr(int item) const {
  // Items count from 1. An item marked as not present gives null just as one out of range does.
  if (item < 1 || item > static_cast<int>(types.size()) || present[item - 1] == 0) return nullptr;
  switch (types[item - 1]) {
    // The type code selects the vector and so the type behind the pointer: CString, 32-bit integer
    // or double. The pointer leads into the vector, so it is good only until the row is cleared or
    // extended.
    case 2: return const_cast<CString*>(&texts[item - 1]);
    case 3: return const_cast<int32_t*>(&ints[item - 1]);
    default: return const_cast<double*>(&reals[item - 1]);
  }
}

namespace {

bool external_ids(ZKFEModel* model) { return model->identifier_mode != 0; }

// A node as the output shows it: its reference id with external identifiers, else its
// internal number.
int shown_node(ZKFEModel* model, const SId<int, int, ZKNode>& node) {
  const int internal = static_cast<int>(node);
  // A node that is not set is returned as it is, without asking for a reference id. Callers test
  // for node >= 1 to mark it as absent.
  if (internal < 1) return internal;
  return external_ids(model) ? const_cast<SId<int, int, ZKNode>&>(node).get_ref_id() : internal;
}

int shown_function(ZKFEModel* model, const SId<int, int, ZKFunction>& f) {
  const int internal = static_cast<int>(f);
  // A missing function shows as 0 under either identifier setting.
  if (internal < 1) return 0;
  return external_ids(model) ? const_cast<SId<int, int, ZKFunction>&>(f).get_ref_id() : internal;
}

CString unit_name(int unit) {
  ZKFEModel* model = FE_Model_Ptr.get();
  // Values without a unit read "None", and so does every unit while there is no model. Otherwise
  // the name comes from the model's unit table at the time of the call.
  if (unit == UNIT_NONE || model == nullptr) return CString("None");
  return model->units[unit == UNIT_FORCE ? ZK_UNITS_FORCE : ZK_UNITS_LENGTH].name;
}

// A component that is not given reads as 0, which the 1-based range checks of the callers reject.
int component(const AB_UM<int, int>& ids, int i) { return ids.GetSize() >= i ? ids(i) : 0; }

// Step 1 of every access: the load case of the location, or null with the status.
ZKLoadCase* located_case(ZKFEModel* model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  depth = 1;
  const int k = component(ids, 1);
  // Outside the list there is no such location. A list entry that exists but has no load case id
  // is reported as ZK_NO_DATA instead, so a caller can tell the two apart.
  if (k < 1 || k > model->load_cases.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKLoadCase& lc = model->load_cases(k);
  if (static_cast<int>(lc.load_case_id) < 1) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  return &lc;
}

ZKObject* found(ZKItemRow& row, unsigned int& status, ZKObject* entry) {
  // The success status is set here and nowhere else in these look-ups, after the row has been
  // filled. The entry returned stands for the location, while the values are in the row.
  status = ZK_DATA_FOUND;
  (void)row;
  return entry;
}

// The slave row of a nodal load or support: kind, node, dof, functions, type, the
// support's reaction output, the value and the list coefficients.
template <class Entry>
void slave_row(ZKItemRow& row, ZKFEModel* model, const CString& name, const char* kind, int node, bool has_node,
               int dof, const Entry& e, const int* reaction_output, const char* value_label, double value,
               int unit, const double* coeffs) {
  // Starts from an empty row, as the positions count from its beginning.
  row.clear();
  row.text("Load Name", name);
  row.text("Type   ", CString(kind));
  row.integer("Slave Node", node, has_node);
  row.integer("Slave Dof", dof);
  row.integer("IncrF", shown_function(model, e.increment_function));
  row.integer("TotFn", shown_function(model, e.total_function));
  row.integer("Type", e.type);
  // This item exists for supports only and moves the following ones by one: the value is item 8 of
  // a load and item 9 of a support.
  if (reaction_output != nullptr) row.integer("Out_R", *reaction_output);
  row.real(value_label, value, unit);
  // Only list entries pass coefficients, so their rows are three items longer: 11 for a load, 12
  // for a support. The coefficients carry the unit of the value.
  if (coeffs != nullptr) {
    row.real("Coeff. X", coeffs[0], unit);
    row.real("Coeff. Y", coeffs[1], unit);
    row.real("Coeff. Z", coeffs[2], unit);
  }
}

}  // namespace

// Writes the methods that are alike for the five plain row classes. Label, type and unit come from
// the row by 1-based position, with "Unknown", 0 and "None" for a position outside it. The number
// of items depends on data_ptr as well, so it is 0 without located data whatever the row holds.
#define ZK_LOAD_CASE_NODE_ITEM_COMMON(CLASS, LABEL, DESCRIPTION)                                      \
  CLASS::CLASS() : ZKLoadCaseDataAttr(LABEL, NO_IDENTIFICATION, NO_POST_PROCESSING, 0, 0) {}            \
  CString CLASS::description() const { return CString(DESCRIPTION); }                                  \
  CString CLASS::item_label(int item) const {                                                          \
    return item >= 1 && item <= static_cast<int>(row.labels.size()) ? CString(row.labels[item - 1])    \
                                                                    : CString("Unknown");              \
  }                                                                                                    \
  int CLASS::item_type(int item) const {                                                               \
    return item >= 1 && item <= static_cast<int>(row.types.size()) ? row.types[item - 1] : 0;          \
  }                                                                                                    \
  CString CLASS::item_units(int item) const {                                                          \
    return unit_name(item >= 1 && item <= static_cast<int>(row.units.size()) ? row.units[item - 1] : 0); \
  }                                                                                                    \
  int CLASS::number_of_items() const { return data_ptr != nullptr ? static_cast<int>(row.types.size()) : 0; }

// The label strings are also compared in zk_register_load_case_node_item, so a label has to be
// changed in both places.
ZK_LOAD_CASE_NODE_ITEM_COMMON(ZKData_LOAD_SLAVE_NODES, "LOAD_SLAVE_NODES",
                              "Slave nodes for Simple, SimpleList and Complex nodal loads")
ZK_LOAD_CASE_NODE_ITEM_COMMON(ZKData_SUPPORT_SLAVE_NODES, "SUPPORT_SLAVE_NODES",
                              "Slave nodes for Simple, SimpleList and Complex nodal supports")
ZK_LOAD_CASE_NODE_ITEM_COMMON(ZKData_SUPPORT_MASTER_NODES, "SUPPORT_MASTER_NODES",
                              "Master nodes for Complex nodal supports")
ZK_LOAD_CASE_NODE_ITEM_COMMON(ZKData_RIGID_BODY, "RIGID_BODY", "Rigid body constrains")
ZK_LOAD_CASE_NODE_ITEM_COMMON(ZKData_INVERSE_RIGID_BODY, "INVERSE_RIGID_BODY", "Inverse rigid body constrains")

ZKObject* ZKData_LOAD_SLAVE_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  // Kind and row are reset before the first test, so a failed look-up leaves nothing of the
  // previous location behind.
  entry_kind = 0;
  row.clear();
  ZKLoadCase* lc = located_case(model, ids, status, depth);
  if (lc == nullptr) return nullptr;
  // Set in advance for all the plain returns below; found replaces it on success.
  status = ZK_NO_LOCATION;
  const int e = component(ids, 2), i = component(ids, 3);
  if (e < 1 || e > lc->number_of_loads()) return nullptr;
  // Depth stays 1 while the entry number is out of range, becomes 2 once the entry exists and 3
  // once its class is recognised, even if the node position then fails.
  depth = 2;
  ZKLoad* entry = lc->loads(e);
  const int unit = UNIT_FORCE;
  if (auto* c = dynamic_cast<ZKComplexNodeLoad*>(entry)) {
    entry_kind = 2, depth = 3;
    // Each node of a complex load is a location of its own. For three nodes the third component
    // runs from 1 to 3; node and dof change between the rows, the load value does not.
    if (i < 1 || i > c->load.nodes.GetSize()) return nullptr;
    const int node = shown_node(model, c->load.nodes(i));
    slave_row(row, model, lc->name, "Complex", node, node >= 1, c->load.dofs(i), *c, nullptr, "RHS value",
              c->load.value, unit, nullptr);
    return found(row, status, entry);
  }
  if (auto* s = dynamic_cast<ZKSimpleNodeLoad*>(entry)) {
    entry_kind = 1, depth = 3;
    // A simple load has one node, so 1 is the only position.
    if (i != 1) return nullptr;
    const int node = shown_node(model, s->node);
    slave_row(row, model, lc->name, "Simple", node, node >= 1, s->dof, *s, nullptr, "RHS value", s->value, unit,
              nullptr);
    return found(row, status, entry);
  }
  if (auto* l = dynamic_cast<ZKSimpleListNodeLoad*>(entry)) {
    entry_kind = 3, depth = 3;
    // The list is searched by name at each access, so the number of locations follows the list's
    // present length.
    AB_UM<int, int>* list = zk_list_node::find_list(model, l->list_name);
    // A list that is not there gives one row without a node.
    if (list == nullptr ? i != 1 : (i < 1 || i > list->GetSize())) return nullptr;
    // The number goes into the row as the list holds it, without passing through shown_node. For a
    // list 12, 15 and position 2 the row shows 15.
    const int node = list != nullptr ? (*list)(i) : 0;
    const double coeffs[3] = {l->coeff_x, l->coeff_y, l->coeff_z};
    slave_row(row, model, lc->name, "S. List", node, list != nullptr && node >= 1, l->dof, *l, nullptr,
              "RHS value", l->constant, unit, coeffs);
    return found(row, status, entry);
  }
  // A load of another class has no slave rows: the status stays ZK_NO_LOCATION, the depth 2 and
  // the kind 0.
  return nullptr;
}

// Follows the same steps as the load item, with the entry taken from the supports. The rows differ
// in carrying the reaction output flag, a left-hand side value and the length unit.
ZKObject* ZKData_SUPPORT_SLAVE_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  entry_kind = 0;
  row.clear();
  ZKLoadCase* lc = located_case(model, ids, status, depth);
  if (lc == nullptr) return nullptr;
  status = ZK_NO_LOCATION;
  const int e = component(ids, 2), i = component(ids, 3);
  if (e < 1 || e > lc->number_of_supports()) return nullptr;
  depth = 2;
  ZKSupport* entry = lc->supports(e);
  const int unit = UNIT_LENGTH;
  if (auto* c = dynamic_cast<ZKComplexNodeSupport*>(entry)) {
    entry_kind = 2, depth = 3;
    // One location per slave of the constraint. The masters of the same support are rows of
    // ZKData_SUPPORT_MASTER_NODES.
    if (i < 1 || i > c->constraint.number_of_slaves()) return nullptr;
    const int node = shown_node(model, c->constraint.slave_nodes(i));
    // Passing the address of the reaction output is what adds the "Out_R" item to the row.
    slave_row(row, model, lc->name, "Complex", node, node >= 1, c->constraint.slave_dofs(i), *c,
              &c->reaction_output, "LHS value", c->constraint.value, unit, nullptr);
    return found(row, status, entry);
  }
  if (auto* s = dynamic_cast<ZKSimpleNodeSupport*>(entry)) {
    entry_kind = 1, depth = 3;
    if (i != 1) return nullptr;
    const int node = shown_node(model, s->node);
    slave_row(row, model, lc->name, "Simple", node, node >= 1, s->dof, *s, &s->reaction_output, "LHS value",
              s->value, unit, nullptr);
    return found(row, status, entry);
  }
  if (auto* l = dynamic_cast<ZKSimpleListNodeSupport*>(entry)) {
    entry_kind = 3, depth = 3;
    // A missing list still gives position 1, with the node item marked as not present, so dof,
    // value and coefficients remain visible. A list that exists but is empty gives no row.
    AB_UM<int, int>* list = zk_list_node::find_list(model, l->list_name);
    // A list that is not there gives one row without a node.
    if (list == nullptr ? i != 1 : (i < 1 || i > list->GetSize())) return nullptr;
    const int node = list != nullptr ? (*list)(i) : 0;
    const double coeffs[3] = {l->coeff_x, l->coeff_y, l->coeff_z};
    slave_row(row, model, lc->name, "S. List", node, list != nullptr && node >= 1, l->dof, *l, &l->reaction_output,
              "LHS value", l->constant, unit, coeffs);
    return found(row, status, entry);
  }
  return nullptr;
}

ZKObject* ZKData_SUPPORT_MASTER_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                   unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  row.clear();
  ZKLoadCase* lc = located_case(model, ids, status, depth);
  if (lc == nullptr) return nullptr;
  status = ZK_NO_LOCATION;
  const int e = component(ids, 2), i = component(ids, 3);
  if (e < 1 || e > lc->number_of_supports()) return nullptr;
  depth = 2;
  auto* c = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(lc->supports(e)));
  // Only complex supports have masters. Any other class ends here with ZK_NO_LOCATION at depth 2.
  if (c == nullptr) return nullptr;
  depth = 3;
  const ZKLhsBC& r = c->constraint;
  if (i < 1 || i > r.number_of_masters()) return nullptr;
  const int node = shown_node(model, r.master_nodes(i));
  // The row is built directly, since a master has a coefficient where slave_row writes functions
  // and a value. It was cleared at the top, so these are items 1 to 6.
  row.text("Load Name", lc->name);
  row.text("Type   ", CString("Complex"));
  row.integer("MasterNode", node, node >= 1);
  row.integer("Master Dof", r.master_dofs(i));
  row.real("Coeff.", r.master_coefficients(i), UNIT_NONE);
  // Only the value 1 reads "YES"; every other value reads "NO".
  row.text("Relax", CString(r.relax == 1 ? "YES" : "NO"));
  return found(row, status, c);
}

namespace {

// Steps 1 to 3 of the constraint items: the tie at (k, e, 1) of class T.
template <class T>
T* located_tie(ZKFEModel* model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth, ZKLoadCase*& lc) {
  // The load case goes back through the reference because callers need its name for the row. It
  // may be set even when the result is null, so callers test the returned tie.
  lc = located_case(model, ids, status, depth);
  if (lc == nullptr) return nullptr;
  status = ZK_NO_LOCATION;
  const int e = component(ids, 2);
  if (e < 1 || e > lc->number_of_supports()) return nullptr;
  depth = 2;
  T* tie = dynamic_cast<T*>(static_cast<ZKSupport*>(lc->supports(e)));
  // An entry of another class is reported as ZK_NO_DATA, while the slave and master items leave
  // ZK_NO_LOCATION in that case.
  if (tie == nullptr) {
    status = ZK_NO_DATA;
    return nullptr;
  }
  depth = 3;
  // A tie gives one row, so the third component must be 1. Otherwise the status is still
  // ZK_NO_LOCATION, with depth 3.
  if (component(ids, 3) != 1) return nullptr;
  return tie;
}

}  // namespace

ZKObject* ZKData_RIGID_BODY::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  row.clear();
  ZKLoadCase* lc = nullptr;
  ZKRigidBody* tie = located_tie<ZKRigidBody>(model, ids, status, depth, lc);
  if (tie == nullptr) return nullptr;
  row.text("Load Name        ", lc->name);
  // The master's reference id under either identifier setting.
  row.integer("MNode", tie->master_node.get_ref_id());
  // The row shows the name of the slave list, not its nodes, so a tie keeps one row of four items
  // however many slaves it has.
  row.text("List of slaves     ", tie->slave_list_name);
  row.integer("FDofs", static_cast<int>(tie->fixed_dofs_decoration));
  return found(row, status, tie);
}

ZKObject* ZKData_INVERSE_RIGID_BODY::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  row.clear();
  ZKLoadCase* lc = nullptr;
  ZKInverseRigidBody* tie = located_tie<ZKInverseRigidBody>(model, ids, status, depth, lc);
  if (tie == nullptr) return nullptr;
  row.text("Load Name        ", lc->name);
  // The roles are swapped against the rigid body: one slave node, shown by its reference id, and a
  // named list of masters.
  row.integer("SNode", tie->slave_node.get_ref_id());
  row.text("List of masters     ", tie->master_list_name);
  row.integer("FDofs", static_cast<int>(tie->fixed_dofs_decoration));
  CString weights;
  // Joins all weights into one text, each with a leading blank and three decimals: 0.5 and 1 give
  // " 0.500 1.000". Without weights the text is empty.
  for (int w = 1; w <= tie->master_weights.GetSize(); ++w) {
    CString one;
    one.Format(" %5.3f", tie->master_weights(w));
    weights += one;
  }
  item_text_scratch = weights;
  row.text("Master weights (first few numbers)               ", weights);
  return found(row, status, tie);
}

ZKData_MASTER_SLAVE_NODES::ZKData_MASTER_SLAVE_NODES()
    : ZKLoadCaseDataAttr("MASTER_SLAVE_NODES", NO_IDENTIFICATION, NO_POST_PROCESSING, 0, 0) {}
CString ZKData_MASTER_SLAVE_NODES::description() const { return CString("Master - slaves constrains"); }
CString ZKData_MASTER_SLAVE_NODES::item_label(int item) const {
  // Without located data there is no row to read, so a fixed text is returned before the range
  // test that throws.
  if (data_ptr == nullptr) return CString("UNKNOWN");
  // Past the nodes: "RC" i names entry i of the coefficient vector.
  if (item < 1 || item > 5 + master_items + second_items + coefficient_items) throw_zk(ZKException, 303, "0");
  return CString(row.labels[item - 1]);
}
// By position: the three names, the distance, the nodes, then the coefficients.
int ZKData_MASTER_SLAVE_NODES::item_type(int item) const {
  // Needs the counts that access_data stores. With 2 masters and 1 node in the second list, items
  // 6 to 8 are integer nodes and item 9 is a real coefficient.
  const int nodes = data_ptr != nullptr ? master_items + second_items : 0;
  if (item < 1) return 0;
  if (item <= 3) return 2;
  if (item == 4 || item > 5 + nodes) return 5;
  return 3;
}
// All items of this class are without unit, the distance included.
CString ZKData_MASTER_SLAVE_NODES::item_units(int) const { return unit_name(UNIT_NONE); }
int ZKData_MASTER_SLAVE_NODES::number_of_items() const {
  return data_ptr != nullptr ? 5 + master_items + 2 * second_items : 0;
}

ZKObject* ZKData_MASTER_SLAVE_NODES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  row.clear();
  numbered_labels.clear();
  // Zeroed along with the row and its labels, so that a look-up which fails further down leaves no
  // counts from an earlier tie.
  master_items = second_items = coefficient_items = 0;
  ZKLoadCase* lc = nullptr;
  ZKMasterSlaveNodes* tie = located_tie<ZKMasterSlaveNodes>(model, ids, status, depth, lc);
  if (tie == nullptr) return nullptr;
  const int masters = tie->master_nodes.GetSize();
  const int second = tie->cached_master_nodes.GetSize();
  // One coefficient item per node of the second list; the vector may hold fewer.
  const int coefficients = std::min(second, tie->cached_coeffs.rows());
  // The labels live as long as the row: made first, so their texts do not move.
  numbered_labels.reserve(static_cast<size_t>(masters + second + coefficients));
  // The labels are made in the order in which the row takes them: masters, second list,
  // coefficients. Two masters, one second node and one coefficient give M1, M2, RM1, RC1.
  for (int i = 1; i <= masters; ++i) numbered_labels.push_back("M" + zkint_to_zkstring(i, 0));
  for (int i = 1; i <= second; ++i) numbered_labels.push_back("RM" + zkint_to_zkstring(i, 0));
  for (int i = 1; i <= coefficients; ++i) numbered_labels.push_back("RC" + zkint_to_zkstring(i, 0));
  // The first five items have fixed positions that item_type relies on: three texts, the distance
  // as item 4 and the slave as item 5.
  row.text("Load Name", lc->name);
  row.text("List of masters", tie->master_list_name);
  row.text("List of slaves", tie->slave_list_name);
  row.real("Max Dist.", tie->distance, UNIT_NONE);
  // A tie without a slave node keeps item 5, but marks it as not present.
  const int slave = static_cast<int>(tie->slave_node) != 0 ? shown_node(model, tie->slave_node) : 0;
  row.integer("Slave", slave, slave >= 1);
  // Runs on through all three loops, so each must use up as many labels as were made for it above.
  size_t label = 0;
  for (int i = 1; i <= masters; ++i) {
    const int node = shown_node(model, tie->master_nodes(i));
    row.integer(numbered_labels[label++].GetString(), node, node >= 1);
  }
  for (int i = 1; i <= second; ++i) {
    const int node = shown_node(model, tie->cached_master_nodes(i));
    row.integer(numbered_labels[label++].GetString(), node, node >= 1);
  }
  for (int i = 1; i <= coefficients; ++i) row.real(numbered_labels[label++].GetString(), tie->cached_coeffs(i), UNIT_NONE);
  // Stored only after the row is complete, because item_label and item_type take the layout from
  // these counts.
  master_items = masters, second_items = second, coefficient_items = coefficients;
  return found(row, status, tie);
}

void zk_register_load_case_node_item(ZKOutputRegister& output_register, const char* label) {
  // The label is searched among the load case items only. If it is registered already, nothing is
  // created.
  int id = output_register.find_data_attr(label, "LOAD_CASES", -1, 0);
  if (id >= 1) return;
  ZKDataAttr* item = nullptr;
  const CString name(label);
  if (name == "LOAD_SLAVE_NODES")
    item = new ZKData_LOAD_SLAVE_NODES;
  else if (name == "SUPPORT_SLAVE_NODES")
    item = new ZKData_SUPPORT_SLAVE_NODES;
  else if (name == "SUPPORT_MASTER_NODES")
    item = new ZKData_SUPPORT_MASTER_NODES;
  else if (name == "RIGID_BODY")
    item = new ZKData_RIGID_BODY;
  else if (name == "INVERSE_RIGID_BODY")
    item = new ZKData_INVERSE_RIGID_BODY;
  else if (name == "MASTER_SLAVE_NODES")
    item = new ZKData_MASTER_SLAVE_NODES;
  // A label that matches none of the six names leaves the pointer null and registers nothing,
  // without an error. Otherwise the new object is handed to the register, and no pointer to it is
  // kept here.
  if (item != nullptr) output_register.register_data(item, id, nullptr, nullptr, 1);
}
