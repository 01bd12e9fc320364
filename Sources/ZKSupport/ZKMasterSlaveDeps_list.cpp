// ZKMasterSlaveDeps: the model's dependency set for the compact force outputs and the
// contributions of dependent slave dofs to a master dof.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/utility.h"

namespace {

// Elements of the thread's integer heap that remember the four positions.
enum { HINT_DEPS = 185, HINT_FIXED_DEPS = 186, HINT_FIXED_SLAVES = 187, HINT_ELIM_DEPS = 188 };
// Bound on the counter that contribute shares by reference through its recursion. The counter goes
// up once per slave handled and is not lowered on return, so it limits the calls of the whole
// tree, not the nesting level.
constexpr int kMaxContributions = 10;

// Gives a reference so that callers can write the found position back. If the thread's heap has
// fewer than element entries, a per-thread int that starts at -1 stands in.
int& hint(int element) {
  static thread_local int fallback = -1;
  ZKTLSIntHeap& heap = get_TLS_Global_IntHeap();
  if (heap.get_container(0).GetSize() < element) return fallback;
  return *heap.get_element(element, 0);
}

// An index that stays zero leaves the hint alone, so a failed lookup does not wipe it. The result
// is null for a null o and also for an object of another type.
template <class T>
T* find(AOp_UM<Op_UM<ZKObject*>>& store, const char* name, int element) {
  int& h = hint(element);
  int index = 0;
  ZKObject* o = get_object_ptr(store, name, index, h, 0);
  if (index > 0) h = index;
  return dynamic_cast<T*>(o);
}

template <class T>
T* get_or_create(AOp_UM<Op_UM<ZKObject*>>& store, const char* name, int element, bool& created) {
  int& h = hint(element);
  int index = 0;
  T* object = nullptr;
  created = allocate_object_ptr(store, name, index, object, h) == 1;
  h = index;
  return object;
}

// Step 6 and 7 of the build: the entries of a fixed or eliminated set join the model's
// set where it has none of their key, and their slave dofs enter the map.
void merge(ZKMasterSlaveDepsSet& into, const ZKMasterSlaveDepsSet& from, ZKFixedComplexSlavesMap& map) {
  AB_UM<int, int> key;
  key.SetSize(2, -1);
  for (const ZKMasterSlaveDeps& entry : from.wrapped) {
    // An entry already in the set wins over the one being merged, but the slave loop below runs
    // either way, so the map also gets the slaves of an entry that was not inserted.
    if (into.wrapped.find(entry) == into.wrapped.end()) into.wrapped.insert(entry);
    for (int i = 1; i <= entry.number_of_slaves(); ++i) {
      key(1) = entry.slave_nodes(i);
      key(2) = entry.slave_dofs(i);
      map.allocate_id(key);
    }
  }
}

// Zero for a node or dof the vectors do not cover, so force and load vectors of different lengths
// can be combined.
double node_value(const AO_RM<RCV, RCV&>& vectors, int node, int dof) {
  if (node < 1 || node > vectors.GetSize()) return 0.0;
  const RCV& v = vectors(node);
  return dof >= 1 && dof <= v.rows() ? v(dof) : 0.0;
}

// The contributions to values(row) of the slaves of (node, dof), each times weight.
void contribute(ZKFEModel* model, ZKMasterSlaveDepsSet* set, int node, int dof, int row, int kind, RCV& values,
                int& depth, double weight, ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&>* extra) {
  if (depth > kMaxContributions) return;
  if (set == nullptr) return;
  ZKMasterSlaveDeps key;
  key.master_node_id = node;
  key.master_dof_id = dof;
  const auto found = set->wrapped.find(key);
  if (found == set->wrapped.end()) return;
  const ZKMasterSlaveDeps& entry = *found;
  for (int i = 1; i <= entry.number_of_slaves(); ++i) {
    const int c = entry.slave_nodes(i), s = entry.slave_dofs(i);
    // A slave outside the model or with an inactive dof is skipped together with everything that
    // hangs on it, since the recursion below is not reached.
    if (c < 1 || c > model->nodes.GetSize() || is_set_bit(model->nodes(c).active_dofs, s) == 0) continue;
    // Coefficients multiply along a chain: with weight 1, a slave coefficient of 0.5 and one of
    // 0.4 a level below, the deeper slave enters with 0.2. The row stays the same throughout, so
    // all of it lands on the dof of the first call.
    const double b = weight * entry.coeffs(i);
    const double f_int = node_value(model->global_forces, c, s);
    const double f_ext = node_value(model->global_external_loads, c, s);
    double e = 0.0;
    bool has_extra = false;
    if (extra != nullptr) {
      ZKExtraRhsBC probe(c, s, 0.0);
      const int at = extra->get_id(probe);
      if (at > 0) {
        e = (*extra)(at).value;
        has_extra = true;
      }
    }
    double& v = values(row);
    switch (kind) {
      case 1:
        v += b * (f_int - f_ext);
        if (has_extra) v += b * e;
        break;
      case 2: v += b * (f_ext - f_int); break;
      case 3: v += b * f_int; break;
      case 4:
        v += b * f_ext;
        if (has_extra) v -= b * e;
        break;
      default:
        throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKSupport/add_slaves_contrib", __TIMESTAMP__,
                                             ZKException::zk_module, 303, "0");
    }
    ++depth;
    contribute(model, set, c, s, row, kind, values, depth, b, extra);
  }
}

}  // namespace

ZKMasterSlaveDepsSet* ZKMasterSlaveDeps::assemble_dependence_list(AO_UM<ZKLhsBC, ZKLhsBC&>& records,
                                                                  AOp_UM<Op_UM<ZKObject*>>& derived_objects,
                                                                  AOp_UM<Op_UM<ZKObject*>>& named_objects,
                                                                  ZKFixedComplexSlavesMap*& map) {
  if (records.GetSize() == 0) {
    map = nullptr;
    return nullptr;
  }
  bool created = false;
  ZKMasterSlaveDepsSet* set = get_or_create<ZKMasterSlaveDepsSet>(derived_objects, "MASTER_SLAVE_DEPS", HINT_DEPS,
                                                                  created);
  ZKFEModel* model = zk_current_fe_model();
  const uint64_t h = model->calculate_hash_model_state();
  // A changed model state invalidates the stored set. The new hash is kept, so later calls in the
  // same state take the shortcut below once the set has entries.
  if (h != model->dependence_list_state) {
    set->wrapped.clear();
    model->dependence_list_state = h;
  }
  if (!set->wrapped.empty()) {
    map = find<ZKFixedComplexSlavesMap>(derived_objects, "FIXED_COMPLEX_SLAVES", HINT_FIXED_SLAVES);
    return set;
  }
  map = nullptr;
  for (int r = 1; r <= records.GetSize(); ++r)
    for (int k = 1; k <= records(r).number_of_masters(); ++k) add_master_slave_dependence(records(r), k, set);

  // Creates the map at the first merge and empties one left from before. Once map is set, the
  // second merge adds to it instead of clearing the slaves of the first.
  auto slaves_map = [&]() -> ZKFixedComplexSlavesMap& {
    if (map == nullptr) {
      bool made = false;
      map = get_or_create<ZKFixedComplexSlavesMap>(derived_objects, "FIXED_COMPLEX_SLAVES", HINT_FIXED_SLAVES, made);
      if (!made) map->RemoveAll();
    }
    return *map;
  };
  if (auto* fixed = find<ZKMasterSlaveDepsSet>(named_objects, "FIXED_MASTER_SLAVE_DEPS", HINT_FIXED_DEPS))
    merge(*set, *fixed, slaves_map());
  auto* eliminated = find<ZKMasterSlaveDepsSet>(named_objects, "ELIM_MASTER_SLAVE_DEPS", HINT_ELIM_DEPS);
  // Merged after the fixed set, so for an equal key the fixed entry stays. Unlike there, an empty
  // set does not bring the map into being.
  if (eliminated != nullptr && !eliminated->wrapped.empty()) merge(*set, *eliminated, slaves_map());
  return set;
}

// The contributions are added to row dof of values, not assigned. depth keeps its count after the
// call, so a caller that passes the same variable again starts from there.
void ZKMasterSlaveDeps::add_slaves_contrib(ZKFEModel* model, ZKMasterSlaveDepsSet* set, int node, int dof, int kind,
                                           RCV& values, int& depth, double factor,
                                           ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&>* extra) {
  if (depth > kMaxContributions) return;
  if (dof < 1) return;
  // contribute writes to values(row) without a size check, so the row must exist before the call.
  if (values.rows() < dof) values.resize_copy(dof, 1);
  if (model == nullptr) model = zk_current_fe_model();
  contribute(model, set, node, dof, dof, kind, values, depth, factor, extra);
}
