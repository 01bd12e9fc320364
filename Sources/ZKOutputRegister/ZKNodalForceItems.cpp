// The nodal force items: external and internal forces, reactions and residuals of the
// current state, in the compact form (dependent dofs folded into the dofs they depend on
// through the model's dependency set) and the partial form (each node's own values).
#include <algorithm>
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKCompactReactsDofs.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKLhsBC/ZKLhsBC.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Computes the force values of one node from the model's internal force and external load vectors.
// An access_data call goes through start_access, which checks the node and sets how many dofs can
// be reported, then fills item_flags and, in all but the partial internal forces, the item's own
// values. item_ptr later lets through only dofs whose flag is 1, so flags and data must come from
// the same access. The compact items leave out dependent dofs and call fold to bring dependent
// contributions into the remaining ones, while the partial items stay with the node's own numbers.
ZK_IMPLEMENT_OBJECT(ZKData_COMPACT_REACTIONS, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_REACTIONS, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COMPACT_EXTERNAL_FORCES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_EXTERNAL_FORCES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COMPACT_INTERNAL_FORCES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_INTERNAL_FORCES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_COMPACT_RESIDUAL_FORCES, ZKNodalDataAttr, 1)
ZK_IMPLEMENT_OBJECT(ZKData_RESIDUAL_FORCES, ZKNodalDataAttr, 1)

namespace {

// An absolute limit that is not scaled by the model's units or load level: a force of 1e-11 counts
// as zero in whatever unit it is given.
constexpr double kNegligible = 1e-10;
constexpr const char* kReactions = "Current reactions, ie. LHS at constrained nodes";
constexpr const char* kExternal = "Current external forces, ie. loads and reactions (only nonzero values)";
constexpr const char* kInternal = "Current internal forces, ie. LHS";
constexpr const char* kResidual = "Current residual forces, ie. RHS-LHS";

// The values are bits, so READ_BOTH is 1 | 2 and start_access can test for each vector separately.
enum VectorsRead { READ_INTERNAL = 1, READ_EXTERNAL = 2, READ_BOTH = 3 };

CString force_item_label(int item) {
  CString text;
  text.Format("DOF(%i)", item);
  return text;
}

// Items 1 to 3 are in force units and items 4 to 6 in force times length, written with brackets:
// "kN" and "m" give "kN(m)". Higher items have no unit.
CString force_item_units(int item) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || item < 1 || item > 6) return CString();
  CString force = model->units[ZK_UNITS_FORCE].name;
  if (item <= 3) return force;
  return force + "(" + model->units[ZK_UNITS_LENGTH].name + ")";
}

int force_number_of_items(int data_length) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return data_length;
  return std::max(data_length, model->max_coords_dim_estimate(data_length));
}

// A dof without a flag gives null even though the array holds a number for it. With flags 1, 0, 1
// item 2 is null and item 3 is data + 2.
void* force_item_ptr(const AB_UM<int, int>& flags, ZKObject* data, int item) {
  if (data == nullptr || item < 1 || item > flags.GetSize() || flags(item) != 1) return nullptr;
  return reinterpret_cast<double*>(data) + (item - 1);
}

// A node beyond the end of the vectors has length 0, which makes start_access refuse it instead of
// reading past the end.
int vector_length(const AO_RM<RCV, RCV&>& vectors, int n) { return n <= vectors.GetSize() ? vectors(n).rows() : 0; }

// The common start of every access: the node n of the location, or null with the
// status; count: the dofs the item can report at the node.
ZKNode* start_access(ZKFEModel*& model, AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth, int read,
                     int& n, int& count) {
  depth = 1;
  model = zk_current_fe_model();
  n = ids.GetSize() >= 1 ? ids(1) : 0;
  if (n < 1 || n > model->nodes.GetSize()) {
    status = ZK_NO_LOCATION;
    return nullptr;
  }
  status = ZK_NO_DATA;
  ZKNode& node = model->nodes(n);
  // Refuses undefined nodes and those with either of the two lowest status bits set, with the
  // status left at ZK_NO_DATA.
  if (static_cast<int>(node.node_id) < 1 || (node.status & 3) != 0) return nullptr;
  // The count is the shortest of the dof list and the vectors that will be read, so the loops over
  // it stay inside all of them. With 6 dofs, 6 internal and 3 external values, READ_BOTH gives 3
  // but READ_INTERNAL gives 6.
  count = node.dofs.GetSize();
  if ((read & READ_INTERNAL) != 0) count = std::min(count, vector_length(model->global_forces, n));
  if ((read & READ_EXTERNAL) != 0) count = std::min(count, vector_length(model->global_external_loads, n));
  if (count < 1) return nullptr;
  return &node;
}

// count flags of 0 (growing an array zeroes only its new entries).
void clear_flags(AB_UM<int, int>& flags, int count) {
  flags.SetSize(count, -1);
  for (int i = 1; i <= count; ++i) flags(i) = 0;
}

bool allocated(const ZKNode& node, int i) { return is_set_bit(node.active_dofs, i) != 0; }

// The support that constrains a dof numbered d < 0, null when there is none.
const ZKLhsBC* constraining_support(ZKFEModel* model, int d) {
  // The negated dof number is the index of the support: d = -4 leads to supports(4). Zero,
  // positive numbers and indices beyond the list give null.
  return d < 0 && -d <= model->supports.GetSize() ? &model->supports(-d) : nullptr;
}

// True for a dof whose support ties it to master dofs. The compact external, internal and residual
// forces leave such a dof out; the compact reactions use a narrower test of their own.
bool has_master_terms(ZKFEModel* model, int d) {
  const ZKLhsBC* s = constraining_support(model, d);
  return s != nullptr && s->number_of_masters() > 0;
}

// The dependence set of the model's constraints and the map of dependent dofs.
ZKMasterSlaveDepsSet* dependences(ZKFEModel* model, ZKMasterSlaveDeps& deps, ZKFixedComplexSlavesMap*& map) {
  // Cleared first, so that the map is null and not undefined if the assembly does not set it.
  // is_dependent relies on that.
  map = nullptr;
  return deps.assemble_dependence_list(model->supports, model->global_data_heap, model->constraint_heap, map);
}

// The dependences of a reaction, assembled when the node's first constrained dof asks
// for them: most nodes have none, and the assembly's state check alone looks at every
// element group, which made the reactions of all nodes cost nodes times groups.
class ReactionDependences {
 public:
  explicit ReactionDependences(ZKFEModel* model) : model_(model) {}
  // Does not assemble by itself. The dependences are ready only after set() or map() has been
  // called.
  ZKMasterSlaveDeps& deps() { return deps_; }
  ZKMasterSlaveDepsSet* set() {
    assemble();
    return set_;
  }
  ZKFixedComplexSlavesMap* map() {
    assemble();
    return map_;
  }

 private:
  void assemble() {
    // A separate flag is tested because a null set or map may be a valid outcome, and testing
    // those would repeat the assembly.
    if (assembled_) return;
    set_ = dependences(model_, deps_, map_);
    assembled_ = true;
  }
  ZKFEModel* model_;
  ZKMasterSlaveDeps deps_;
  ZKMasterSlaveDepsSet* set_ = nullptr;
  ZKFixedComplexSlavesMap* map_ = nullptr;
  bool assembled_ = false;
};

bool is_dependent(ZKFixedComplexSlavesMap* map, int n, int i) {
  // Without a map a dof counts as dependent. The callers ask only about constrained dofs, so these
  // are then skipped while free ones are still reported.
  if (map == nullptr) return true;
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  key(1) = n;
  key(2) = i;
  return map->get_id(key) > 0;
}

// Leaves value untouched when the dof has no entry, so callers set it to 0 beforehand.
bool extra_rhs_value(ZKFEModel* model, int n, int i, double& value) {
  ZKExtraRhsBC key(n, i, 0.0);
  const int at = model->extra_rhs_bcs.get_id(key);
  if (at < 1) return false;
  value = model->extra_rhs_bcs(at).value;
  return true;
}

// The dof's own value has to be in v before this call; assigned afterwards, it would wipe out what
// was added. The kind tells the force types apart: 1 for reactions, 2 for residuals, 3 for
// internal and 4 for external forces.
void fold(ZKMasterSlaveDeps& deps, ZKFEModel* model, ZKMasterSlaveDepsSet* set, int n, int i, int kind, RCV& v) {
  int depth = 0;
  deps.add_slaves_contrib(model, set, n, i, kind, v, depth, 1.0, &model->extra_rhs_bcs);
}

// The item is reused from node to node, so without the clearing a skipped dof would keep the value
// of an earlier node.
void zero_values(RCV& v, int count) {
  v.resize(count);
  for (int i = 1; i <= count; ++i) v(i) = 0.0;
}

bool any_flag(const AB_UM<int, int>& flags) {
  for (int i = 1; i <= flags.GetSize(); ++i)
    if (flags(i) == 1) return true;
  return false;
}

// The answer of an access over the values: data when any flag is set.
ZKObject* answer(RCV& values, const AB_UM<int, int>& flags, int32_t& data_length, unsigned int& status) {
  // The status is not touched here and stays at the ZK_NO_DATA of start_access.
  if (!any_flag(flags)) {
    data_length = 0;
    return nullptr;
  }
  status = ZK_DATA_FOUND;
  // The length covers the whole array, with the dofs that have no flag; item_ptr filters those
  // out.
  data_length = values.rows();
  return reinterpret_cast<ZKObject*>(&values(1));
}

const RCV& internal_of(ZKFEModel* model, int n) { return model->global_forces(n); }
const RCV& external_of(ZKFEModel* model, int n) { return model->global_external_loads(n); }

}  // namespace

// Generates the methods that are alike in the eight items. The stored length counts only while
// data_ptr is set, so number_of_items does not report a leftover length after the data is gone.
#define ZK_NODAL_FORCE_ITEM_COMMON(CLASS, DESCRIPTION)                                        \
  CString CLASS::description() const { return CString(DESCRIPTION); }                         \
  CString CLASS::item_label(int item) const { return force_item_label(item); }                \
  CString CLASS::item_units(int item) const { return force_item_units(item); }                \
  void* CLASS::item_ptr(int item) const { return force_item_ptr(item_flags, data_ptr, item); } \
  int CLASS::number_of_items() const { return force_number_of_items(data_ptr != nullptr ? data_length : 0); }

ZK_NODAL_FORCE_ITEM_COMMON(ZKData_COMPACT_REACTIONS, kReactions)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_REACTIONS, kReactions)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_COMPACT_EXTERNAL_FORCES, kExternal)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_EXTERNAL_FORCES, kExternal)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_COMPACT_INTERNAL_FORCES, kInternal)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_INTERNAL_FORCES, kInternal)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_COMPACT_RESIDUAL_FORCES, kResidual)
ZK_NODAL_FORCE_ITEM_COMMON(ZKData_RESIDUAL_FORCES, kResidual)

ZKData_COMPACT_REACTIONS::ZKData_COMPACT_REACTIONS(int thread)
    : ZKNodalDataAttr("REACTIONS", 14, 1, 0, 2, thread) {}
ZKData_REACTIONS::ZKData_REACTIONS() : ZKNodalDataAttr("PARTIAL_REACTIONS", 7, 2, 0, 2, 0) {}
ZKData_COMPACT_EXTERNAL_FORCES::ZKData_COMPACT_EXTERNAL_FORCES()
    : ZKNodalDataAttr("EXTERNAL_FORCES", 16, 1, 0, 2, 0) {}
ZKData_EXTERNAL_FORCES::ZKData_EXTERNAL_FORCES() : ZKNodalDataAttr("PARTIAL_EXTERNAL_FORCES", 4, 2, 0, 2, 0) {}
ZKData_COMPACT_INTERNAL_FORCES::ZKData_COMPACT_INTERNAL_FORCES()
    : ZKNodalDataAttr("INTERNAL_FORCES", 0, 1, 0, 2, 0) {}
ZKData_INTERNAL_FORCES::ZKData_INTERNAL_FORCES() : ZKNodalDataAttr("PARTIAL_INTERNAL_FORCES", 0, 2, 0, 2, 0) {}
ZKData_COMPACT_RESIDUAL_FORCES::ZKData_COMPACT_RESIDUAL_FORCES()
    : ZKNodalDataAttr("RESIDUAL_FORCES", 15, 1, 0, 2, 0) {}
ZKData_RESIDUAL_FORCES::ZKData_RESIDUAL_FORCES() : ZKNodalDataAttr("PARTIAL_RESIDUAL_FORCES", 13, 2, 0, 2, 0) {}

// Reports constrained dofs only, as internal minus external force with the extra right-hand side
// value added back and the dependent contributions folded in.
ZKObject* ZKData_COMPACT_REACTIONS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_BOTH, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  ReactionDependences dependence(model);
  zero_values(values, count);
  ZKDofsBitMap* requested = nullptr;
  ZKDofsBitMap* suppressed = nullptr;
  for (int i = 1; i <= count; ++i) {
    const int d = node->dofs(i);
    if (!allocated(*node, i) || d >= 0) continue;
    // Suppression is tested before the request, so a dof marked both ways is left out.
    if (output_comp_react_dof_is_suppressed(n, i, suppressed) != 0) continue;
    if (output_comp_react_dof_is_requested(n, i, requested) == 0) {
      // A pure dependence carries no reaction.
      const ZKLhsBC* s = constraining_support(model, d);
      // A request lets a dof past this test only. The dependence map below can still exclude it.
      if (s != nullptr && s->number_of_masters() > 0 && std::fabs(s->value) <= kNegligible) continue;
    }
    if (is_dependent(dependence.map(), n, i)) continue;
    item_flags(i) = 1;
    values(i) = internal_of(model, n)(i) - external_of(model, n)(i);
    double extra = 0.0;
    // The extra value is part of the external vector but not a load, hence the plus sign: internal
    // 12, external 5 and extra -2 give 12 - 5 - 2 = 5. The external force items subtract it for
    // the same reason.
    if (extra_rhs_value(model, n, i, extra)) values(i) += extra;
    fold(dependence.deps(), model, dependence.set(), n, i, 1, values);
  }
  return answer(values, item_flags, data_length, status);
}

ZKObject* ZKData_REACTIONS::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_BOTH, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  values.resize(count);
  // Filled for all dofs in one pass, so no zeroing is needed. The flags set further down decide
  // which of the values can be read.
  for (int i = 1; i <= count; ++i) values(i) = internal_of(model, n)(i) - external_of(model, n)(i);
  ZKDofsBitMap* slaves = nullptr;
  ZKDofsBitMap* masters = nullptr;
  map_master_and_slave_dofs(slaves, masters);
  // Reported are the allocated dofs found among the slaves or the masters, whatever the sign of
  // their dof number. No extra value is added and nothing is folded here.
  for (int i = 1; i <= count; ++i)
    if (allocated(*node, i) &&
        (output_comp_react_dof_is_set(n, i, slaves) != 0 || output_comp_react_dof_is_set(n, i, masters) != 0))
      item_flags(i) = 1;
  return answer(values, item_flags, data_length, status);
}

ZKObject* ZKData_COMPACT_EXTERNAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_EXTERNAL, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  ZKMasterSlaveDeps deps;
  ZKFixedComplexSlavesMap* map = nullptr;
  // Assembled up front, unlike for the reactions, since free dofs are folded too and need the set
  // as well.
  ZKMasterSlaveDepsSet* set = dependences(model, deps, map);
  zero_values(values, count);
  for (int i = 1; i <= count; ++i) {
    const int d = node->dofs(i);
    if (!allocated(*node, i) || has_master_terms(model, d)) continue;
    values(i) = external_of(model, n)(i);
    if (d < 0) {
      // The value just assigned stays in the array but its flag stays 0, so item_ptr hides it.
      if (is_dependent(map, n, i)) continue;
      double extra = 0.0;
      if (extra_rhs_value(model, n, i, extra)) values(i) -= extra;
    }
    fold(deps, model, set, n, i, 4, values);
    // Tested after the folding: a dof without a load of its own is shown if it receives one, while
    // an own 5 and a folded -5 cancel and are hidden.
    item_flags(i) = std::fabs(values(i)) > kNegligible ? 1 : 0;
  }
  return answer(values, item_flags, data_length, status);
}

ZKObject* ZKData_EXTERNAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_EXTERNAL, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  zero_values(values, count);
  for (int i = 1; i <= count; ++i) {
    if (!allocated(*node, i)) continue;
    values(i) = external_of(model, n)(i);
    double extra = 0.0;
    // Only constrained dofs are looked up, as in the compact form. Free dofs keep the vector's
    // value unchanged.
    if (node->dofs(i) < 0 && extra_rhs_value(model, n, i, extra)) values(i) -= extra;
    item_flags(i) = std::fabs(values(i)) > kNegligible ? 1 : 0;
  }
  return answer(values, item_flags, data_length, status);
}

ZKObject* ZKData_COMPACT_INTERNAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_INTERNAL, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  ZKMasterSlaveDeps deps;
  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDepsSet* set = dependences(model, deps, map);
  // Works on the item's own array because fold writes into it and the model's forces must stay as
  // they are. It takes the node's whole vector, which may be longer than count, but the flags end
  // at count and item_ptr goes no further.
  values = internal_of(model, n);
  for (int i = 1; i <= count; ++i) {
    const int d = node->dofs(i);
    if (has_master_terms(model, d) || !allocated(*node, i)) continue;
    if (d < 0 && is_dependent(map, n, i)) continue;
    item_flags(i) = 1;
    fold(deps, model, set, n, i, 3, values);
  }
  // The outcome depends on the active dofs and not on the flags as in answer. A node whose active
  // dofs are all dependent therefore reports ZK_DATA_FOUND, with null for its items.
  if (node->active_dofs == 0) return nullptr;
  status = ZK_DATA_FOUND;
  data_length = values.rows();
  return reinterpret_cast<ZKObject*>(&values(1));
}

ZKObject* ZKData_INTERNAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_INTERNAL, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  for (int i = 1; i <= count; ++i) item_flags(i) = allocated(*node, i) ? 1 : 0;
  if (node->active_dofs == 0) return nullptr;
  status = ZK_DATA_FOUND;
  // Nothing is computed or copied: the answer points into the model's force vector, so it changes
  // with the model and must not be written through.
  RCV& own = model->global_forces(n);
  data_length = own.rows();
  return reinterpret_cast<ZKObject*>(&own(1));
}

ZKObject* ZKData_COMPACT_RESIDUAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status,
                                                      unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_BOTH, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  ZKMasterSlaveDeps deps;
  ZKFixedComplexSlavesMap* map = nullptr;
  ZKMasterSlaveDepsSet* set = dependences(model, deps, map);
  values.resize(count);
  // External minus internal, the opposite sign of the reactions. All differences are in place
  // before the second loop starts to fold.
  for (int i = 1; i <= count; ++i) values(i) = external_of(model, n)(i) - internal_of(model, n)(i);
  for (int i = 1; i <= count; ++i) {
    const int d = node->dofs(i);
    // Only dofs with a positive number are reported, since a constrained dof balances through its
    // reaction. That is also why no look-up in the dependence map is needed.
    if (!allocated(*node, i) || has_master_terms(model, d) || d <= 0) continue;
    item_flags(i) = 1;
    fold(deps, model, set, n, i, 2, values);
  }
  return answer(values, item_flags, data_length, status);
}

ZKObject* ZKData_RESIDUAL_FORCES::access_data(AB_UM<int, int>& ids, unsigned int& status, unsigned int& depth) {
  ZKFEModel* model = nullptr;
  int n = 0, count = 0;
  data_length = 0;
  ZKNode* node = start_access(model, ids, status, depth, READ_BOTH, n, count);
  if (node == nullptr) return nullptr;
  clear_flags(item_flags, count);
  values.resize(count);
  for (int i = 1; i <= count; ++i) {
    values(i) = external_of(model, n)(i) - internal_of(model, n)(i);
    // Constrained dofs are flagged too, in contrast to the compact form. There the residual is the
    // negated partial reaction: internal 12 and external 5 give -7 here and 7 there.
    item_flags(i) = allocated(*node, i) ? 1 : 0;
  }
  return answer(values, item_flags, data_length, status);
}
