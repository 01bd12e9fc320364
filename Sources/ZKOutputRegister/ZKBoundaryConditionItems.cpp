// The boundary-condition table items: the records of the model's left-hand-side table
// (full and short forms, slaves by node and dof, masters by the size of their
// coefficient) and of its right-hand-side table, one location per record.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Turns a record of the model's boundary condition or load case contribution tables into a row of
// labelled values. An access_data method checks the location in ids(1), clears the row and refills
// it in output order; the boundary condition classes then answer label, type and unit queries from
// that row, so a location must be loaded first. An invalid location leaves the row empty and
// returns null with ZK_NO_LOCATION. The two left-hand-side classes also keep their slave and
// master orders between calls.
enum { UNIT_NONE = 0, UNIT_FORCE = 1, UNIT_LENGTH = 2 };

// An internal id below 1 is returned unchanged, as no reference id is looked up for it. Otherwise
// identifier_mode selects between the user's reference id and the internal number.
int shown_node(ZKFEModel* model, const SId<int, int, ZKNode>& node) {
  const int internal = static_cast<int>(node);
  if (internal < 1) return internal;
  return model->identifier_mode != 0 ? node.get_ref_id() : internal;
}

// A number outside the load case table is shown as it stands, so a record with load case 0 shows
// 0.
int load_case_ref_id(ZKFEModel* model, int lc) {
  return lc >= 1 && lc <= model->load_cases.GetSize() ? model->load_cases(lc).load_case_id.get_ref_id() : lc;
}

// Items count from 1 while the vector counts from 0; an item outside the row gives "None".
CString row_label(const ZKItemRow& row, int item) {
  return item >= 1 && item <= static_cast<int>(row.labels.size()) ? CString(row.labels[item - 1]) : CString("None");
}

int row_type(const ZKItemRow& row, int item) {
  return item >= 1 && item <= static_cast<int>(row.types.size()) ? row.types[item - 1] : 0;
}

// The row stores only a unit code, and the name is looked up in the current model at each call.
// Codes other than UNIT_NONE and UNIT_FORCE end up as length.
CString row_units(const ZKItemRow& row, int item) {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int unit = item >= 1 && item <= static_cast<int>(row.units.size()) ? row.units[item - 1] : UNIT_NONE;
  if (unit == UNIT_NONE || model == nullptr) return CString("None");
  return model->units[unit == UNIT_FORCE ? ZK_UNITS_FORCE : ZK_UNITS_LENGTH].name;
}

// Labels live as long as the process: the row keeps pointers to them.
const char* numbered_label(const char* prefix, int p) {
  // The list belongs to the calling thread, so it needs no lock, and its pointers must not be used
  // after that thread ends. The unique_ptr keeps each CString at its address when the vector
  // grows, which would otherwise invalidate pointers held by rows.
  static thread_local std::vector<std::unique_ptr<CString>> labels;
  CString text;
  text.Format("%s%i", prefix, p);
  for (const auto& l : labels)
    if (*l == text) return l->GetString();
  labels.push_back(std::make_unique<CString>(text));
  return labels.back()->GetString();
}

}  // namespace

// ---- left-hand side ----

CString ZKData_LHS_BC::description() const {
  return CString(full_form != 0 ? "Current Lhs boundary conditions" : "Current short Lhs boundary conditions");
}
CString ZKData_LHS_BC::item_label(int item) const { return row_label(row, item); }
int ZKData_LHS_BC::item_type(int item) const { return row_type(row, item); }
CString ZKData_LHS_BC::item_units(int item) const { return row_units(row, item); }

// Loads record ids(1) of the supports table. The sorting works on positions only and leaves the
// record itself unchanged; the row is then written through the order arrays.
ZKObject* ZKData_LHS_BC::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  row.clear();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (k < 1 || k > model->supports.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKLhsBC& r = model->supports(k);
  const int ns = r.number_of_slaves(), nm = r.number_of_masters();
  // Both orders are reused while the same record is asked for in the same step; a change of either
  // number rebuilds them.
  if (k != cached_record || model->current_step_id != cached_step) {
    // Masters by falling size of coefficient (the first of equal ones first), slaves by
    // node reference id, then dof.
    master_order.SetSize(nm, -1);
    master_rank.SetSize(nm, -1);
    // One entry more than there are masters, so positions from 1 can be used directly; entry 0 is
    // unused.
    std::vector<char> taken(static_cast<std::size_t>(nm) + 1, 0);
    for (int p = 1; p <= nm; ++p) {
      int best = 0;
      // The start value lies below any absolute value, so a coefficient of 0 is still picked. With
      // coefficients 0.5, -2 and 2 the order becomes 2, 3, 1: the strict comparison leaves the
      // earlier of the two equal sizes in front.
      double best_value = -1e20;
      for (int m = 1; m <= nm; ++m)
        if (taken[m] == 0 && std::fabs(r.master_coefficients(m)) > best_value)
          best = m, best_value = std::fabs(r.master_coefficients(m));
      taken[best] = 1;
      master_order(p) = best;
      // The rank is the inverse of the order: order 2, 3, 1 gives ranks 3, 1, 2 for masters 1, 2,
      // 3.
      master_rank(best) = p;
    }
    slave_order.SetSize(ns, -1);
    slave_rank.SetSize(ns, -1);
    std::vector<char> used(static_cast<std::size_t>(ns) + 1, 0);
    for (int p = 1; p <= ns; ++p) {
      int best = 0;
      for (int q = 1; q <= ns; ++q) {
        if (used[q] != 0) continue;
        if (best == 0) {
          best = q;
          continue;
        }
        // Reference ids are compared here, not internal ones. Slaves given as node 12 dof 1, node
        // 5 dof 3 and node 5 dof 2 come out in the order 3, 2, 1.
        const int a = r.slave_nodes(q).get_ref_id(), b = r.slave_nodes(best).get_ref_id();
        if (a < b || (a == b && r.slave_dofs(q) < r.slave_dofs(best))) best = q;
      }
      used[best] = 1;
      slave_order(p) = best;
      slave_rank(best) = p;
    }
    cached_record = k;
    cached_step = model->current_step_id;
  }
  row.integer("LC", load_case_ref_id(model, r.load_case));
  row.integer("BC", r.id);
  // The item number of a value is its place in the row, so the order of these calls fixes the
  // columns. The short form leaves out SO, GD and MO, which shifts the later item numbers.
  for (int p = 1; p <= ns; ++p) {
    const int s = slave_order(p);
    if (full_form != 0) row.integer(numbered_label("SO", p), s);
    row.integer(numbered_label("SN", p), shown_node(model, r.slave_nodes(s)));
    row.integer(numbered_label("SD", p), r.slave_dofs(s));
    // The equation list may be shorter than the slave list; a slave beyond its end shows 0.
    if (full_form != 0) row.integer(numbered_label("GD", p), s <= r.equation_numbers.GetSize() ? r.equation_numbers(s) : 0);
  }
  row.real("Value", r.value, UNIT_LENGTH);
  for (int p = 1; p <= nm; ++p) {
    const int m = master_order(p);
    if (full_form != 0) row.integer(numbered_label("MO", p), m);
    row.integer(numbered_label("MN", p), shown_node(model, r.master_nodes(m)));
    row.integer(numbered_label("MD", p), r.master_dofs(m));
    row.real(numbered_label("MC", p), r.master_coefficients(m), UNIT_NONE);
  }
  row.integer("RELAX", r.relax);
  status = ZK_DATA_FOUND;
  return &r;
}

// ---- left-hand side, sorted by the first slave ----

namespace {

// The first slave of a record: smallest node reference id, then smallest dof; the first
// of equal slaves wins.
int first_slave(const ZKLhsBC& r, const std::vector<char>* used = nullptr) {
  // Zero means that no slave is left, either because the record has none or because all are marked
  // in used. Repeated calls that mark each result therefore deliver the slaves in sorted order.
  int best = 0;
  for (int q = 1; q <= r.number_of_slaves(); ++q) {
    if (used != nullptr && (*used)[q] != 0) continue;
    if (best == 0) {
      best = q;
      continue;
    }
    const int a = r.slave_nodes(q).get_ref_id(), b = r.slave_nodes(best).get_ref_id();
    if (a < b || (a == b && r.slave_dofs(q) < r.slave_dofs(best))) best = q;
  }
  return best;
}

}  // namespace

CString ZKData_SORTED_LHS_BC::description() const { return CString("Current sorted Lhs boundary conditions"); }
CString ZKData_SORTED_LHS_BC::item_label(int item) const { return row_label(row, item); }
int ZKData_SORTED_LHS_BC::item_type(int item) const { return row_type(row, item); }
CString ZKData_SORTED_LHS_BC::item_units(int item) const { return row_units(row, item); }

// Here ids(1) is a place in the sorted sequence, not a record number. It is translated through
// sorted_index before the record is read.
ZKObject* ZKData_SORTED_LHS_BC::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  row.clear();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  // Set before the range check, so it also holds a number that is then rejected.
  current_sorted = k;
  const int count = model->supports.GetSize();
  if (k < 1 || k > count) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  // Also when the table changed size within a step: the index must cover every record.
  if (model->current_step_id != cached_step || sorted_index.size() != static_cast<std::size_t>(count)) {
    sorted_index.clear();
    for (int r = 1; r <= count; ++r) {
      const ZKLhsBC& record = model->supports(r);
      const int s = first_slave(record);
      // Node and dof form one number: node 12 with dof 3 gives 123, so single-digit dofs sort
      // within their node. The node part is the internal id, although first_slave chose the slave
      // by reference id. A record without slaves gets 0.
      const unsigned key =
          s >= 1 ? static_cast<unsigned>(static_cast<int>(record.slave_nodes(s)) * 10 + record.slave_dofs(s)) : 0u;
      sorted_index.emplace_back(key, r);
    }
    // Pairs compare by key and then by table position, so records with equal keys keep their table
    // order.
    std::sort(sorted_index.begin(), sorted_index.end());
    // After a new sort the same place may belong to another record, so the slave and master orders
    // must be rebuilt even if k is unchanged.
    cached_sorted = -1;
    cached_step = model->current_step_id;
  }
  const int position = sorted_index[static_cast<std::size_t>(k - 1)].second;
  ZKLhsBC& r = model->supports(position);
  const int ns = r.number_of_slaves(), nm = r.number_of_masters();
  if (k != cached_sorted) {
    // Masters by falling size of coefficient, of equal ones the last first.
    master_order.SetSize(nm, -1);
    master_rank.SetSize(nm, -1);
    std::vector<char> taken(static_cast<std::size_t>(nm) + 1, 0);
    for (int p = 1; p <= nm; ++p) {
      int best = 0;
      // The test for best == 0 accepts the first free master whatever its size, and >= lets a
      // later equal one replace it. Coefficients 0.5, -2 and 2 thus give the order 3, 2, 1, where
      // the unsorted table gives 2, 3, 1.
      double best_value = 0.0;
      for (int m = 1; m <= nm; ++m)
        if (taken[m] == 0 && (best == 0 || std::fabs(r.master_coefficients(m)) >= best_value))
          best = m, best_value = std::fabs(r.master_coefficients(m));
      taken[best] = 1;
      master_order(p) = best;
      master_rank(best) = p;
    }
    slave_order.SetSize(ns, -1);
    slave_rank.SetSize(ns, -1);
    std::vector<char> used(static_cast<std::size_t>(ns) + 1, 0);
    for (int p = 1; p <= ns; ++p) {
      const int best = first_slave(r, &used);
      used[best] = 1;
      slave_order(p) = best;
      slave_rank(best) = p;
    }
    cached_sorted = k;
  }
  // BO gives the way back from the sorted place to the record's position in the supports table.
  row.integer("BO", position);
  row.integer("LC", load_case_ref_id(model, r.load_case));
  row.integer("BC", r.id);
  for (int p = 1; p <= ns; ++p) {
    const int s = slave_order(p);
    row.integer(numbered_label("SO", p), s);
    row.integer(numbered_label("SN", p), shown_node(model, r.slave_nodes(s)));
    row.integer(numbered_label("SD", p), r.slave_dofs(s));
    row.integer(numbered_label("GD", p), s <= r.equation_numbers.GetSize() ? r.equation_numbers(s) : 0);
  }
  row.real("Value", r.value, UNIT_LENGTH);
  for (int p = 1; p <= nm; ++p) {
    const int m = master_order(p);
    row.integer(numbered_label("MO", p), m);
    row.integer(numbered_label("MN", p), shown_node(model, r.master_nodes(m)));
    row.integer(numbered_label("MD", p), r.master_dofs(m));
    row.real(numbered_label("MC", p), r.master_coefficients(m), UNIT_NONE);
  }
  row.integer("RELAX", r.relax);
  status = ZK_DATA_FOUND;
  return &r;
}

// ---- right-hand side ----

CString ZKData_RHS_BC::description() const { return CString("Current Rhs boundary conditions"); }
CString ZKData_RHS_BC::item_label(int item) const { return row_label(row, item); }
int ZKData_RHS_BC::item_type(int item) const { return row_type(row, item); }
CString ZKData_RHS_BC::item_units(int item) const { return row_units(row, item); }

// Nodes appear in their stored order and nothing is cached. The node list sets the number of
// column groups; a missing dof or equation number shows 0, so the columns after it stay in place.
ZKObject* ZKData_RHS_BC::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  row.clear();
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  if (k < 1 || k > model->rhs_bcs.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  ZKRhsBC& r = model->rhs_bcs(k);
  row.integer("LC", load_case_ref_id(model, r.load_case));
  for (int p = 1; p <= r.nodes.GetSize(); ++p) {
    row.integer(numbered_label("SN", p), shown_node(model, r.nodes(p)));
    row.integer(numbered_label("SD", p), p <= r.dofs.GetSize() ? r.dofs(p) : 0);
    row.integer(numbered_label("GD", p), p <= r.equation_numbers.GetSize() ? r.equation_numbers(p) : 0);
  }
  row.real("Value", r.value, UNIT_FORCE);
  status = ZK_DATA_FOUND;
  return &r;
}

// ---- load-case contributions ----

CString ZKData_LOAD_CASES_CONTRIBUTION::description() const {
  return CString(user_cases != 0 ? "Total current user load cases contribution"
                                 : "Total current load cases contribution");
}

// Before a row is loaded the labels come from a fixed list, with the same padding as the row's own
// labels. With per_load_case equal to 1 the id column is dropped, so item 1 is "LC coeffs".
CString ZKData_LOAD_CASES_CONTRIBUTION::item_label(int item) const {
  if (item >= 1 && item <= static_cast<int>(row.labels.size())) return CString(row.labels[item - 1]);
  static const char* const output_form[] = {"    LC ids", "LC coeffs", "LC Name                     "};
  const int first = per_load_case == 1 ? 2 : 1;
  const int k = item - 1 + first;
  return item >= 1 && k <= 3 ? CString(output_form[k - 1]) : CString("Unknown");
}

int ZKData_LOAD_CASES_CONTRIBUTION::item_type(int item) const {
  // The type depends only on the fixed columns, never on the loaded row. The shift by first must
  // agree with the one in item_label and with the column left out in access_data.
  const int first = per_load_case == 1 ? 2 : 1;
  const int k = item - 1 + first;
  static const int types[] = {3, 5, 2};
  return item >= 1 && k <= 3 ? types[k - 1] : 0;
}

void ZKData_LOAD_CASES_CONTRIBUTION::assemble_items_keys(ZKDataAttrKeys& keys, uint64_t extra) const {
  // The address of the runtime class serves as the key, so it identifies the class only within the
  // running process.
  keys.class_key = reinterpret_cast<uint64_t>(GetRuntimeClass());
  keys.count_key = static_cast<uint64_t>(user_cases + number_of_items());
  keys.extra_key = extra;
}

ZKObject* ZKData_LOAD_CASES_CONTRIBUTION::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  ZKFEModel* model = zk_current_fe_model();
  depth = 1;
  status = ZK_NO_LOCATION;
  row.clear();
  // With one load case per location, levels 2 and 3 have a single entry. A higher number there
  // ends the search, and depth tells the caller which level ran out.
  if (per_load_case == 1) {
    if (ids.GetSize() >= 2 && ids(2) > 1) {
      depth = 2;
      return nullptr;
    }
    if (ids.GetSize() >= 3 && ids(3) > 1) {
      depth = 3;
      return nullptr;
    }
  }
  const int k = ids.GetSize() >= 1 ? ids(1) : 0;
  auto& list = model->lc_contributions;
  int at = 0;
  SIdM<int, int>& cases = model->load_cases_smart_ids_map;
  const int first_generated = cases.get_id_for_min_gener_ref_id();
  // With user_cases off, or with no generated load case in the map, k is directly the position in
  // the list.
  if (user_cases == 0 || first_generated > cases.GetSize()) {
    if (k >= 1 && k <= list.GetSize()) at = k;
  } else {
    // Only the user's load cases: reference ids below the first generated one.
    const int g = cases.get_ref_id(first_generated);
    // Generated cases are skipped without being counted. With g = 1001 and list ids 1, 1001, 3,
    // the request k = 2 finds position 3. If fewer than k entries qualify, at stays 0 and the
    // location does not exist.
    for (int i = 1, seen = 0; i <= list.GetSize() && at == 0; ++i)
      if (list(i).master_val < g && ++seen == k) at = i;
  }
  if (at == 0) return nullptr;
  const int ref = list(at).master_val;
  if (per_load_case != 1) row.integer("    LC ids", ref);
  row.real("LC coeffs", list(at).slave_val, 0);
  const int lc = ref >= 1 ? cases.get_id(ref) : 0;
  const bool named = lc >= 1 && lc <= model->load_cases.GetSize();
  row.text("LC Name                     ", named ? model->load_cases(lc).name : CString());
  // Marks the name just added as absent, so this must directly follow row.text; the id and
  // coefficient remain valid.
  if (!named) row.present.back() = 0;
  status = ZK_DATA_FOUND;
  return reinterpret_cast<ZKObject*>(&list(at));
}
