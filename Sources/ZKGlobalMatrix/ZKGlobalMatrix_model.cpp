// The global matrix over the current model: the shared equation numbering fed from the
// model's nodes, constraint records and active elements, the element dofs maps in the
// threads' element scratch, the scatter from that scratch and the model's lookups.
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalDofs.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalNumbering.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrixModel.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKSupport/ZKMasterSlaveDeps.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

constexpr double TINY = 2.2250738585072014e-303;

// Slots of the scratch objects in "GroupTmpHeapIndices".
enum { STIFFNESS = 1, MASS = 2, FORCES = 3, DOFS_MAP = 4, SLAVE_MAP = 5, COUNTERS = 6 };

// The calling thread's element scratch: its heap and slot table are found once for all
// the objects a call takes from it.
class Scratch {
 public:
  Scratch()
      : heap_(ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1)) {
    indices_ = ZKElementGroup::get_group_tmp_heap_indices(heap_);
    if (indices_ == nullptr) {
      ZKElementGroup::set_ZKElementGroup();
      indices_ = ZKElementGroup::get_group_tmp_heap_indices(heap_);
    }
    if (indices_ == nullptr) throw_zk(ZKAllocExc, 401);
  }
  Scratch(ZKGroupTmpHeap& heap, AB_UM<int, int>& indices) : heap_(heap), indices_(&indices) {}
  template <class T>
  T& get(int slot) {
    T* object = nullptr;
    get_object_ptr(heap_, (*indices_)(slot), object);
    if (object == nullptr) throw_zk(ZKAllocExc, 401);
    return *object;
  }

 private:
  ZKGroupTmpHeap& heap_;
  AB_UM<int, int>* indices_ = nullptr;
};

ZKElementType* type_of(ZKFEModel* model, ZKElementGroup& group, ZKElementType* type) {
  if (type == nullptr) type = group.get_element_type(model);
  if (type == nullptr) throw_zk(ZKException, 303, "element_type");
  return type;
}

// The nodes of element positions 1..count (0 where the element has none).
int element_node(const ZKElement& e, int j) {
  return j <= e.incidences.GetSize() ? static_cast<int>(e.incidences(j)) : 0;
}

int node_count(ZKElementType* type, const ZKElement& e) {
  const int n = type->get_total_number_of_nodes();
  return n > 0 ? n : e.incidences.GetSize();
}

// The type's dof key of node position j; a type without keys for the position gives
// the position no dofs.
uint32_t dofs_key(ZKElementType* type, int j, uint32_t key) {
  if (j > type->node_dofs.GetSize() || j > type->node_local_dofs.GetSize()) return 0u;
  return ZKElementGroup::element_dofs_key(type, j, key);
}

uint32_t decoration(ZKFEModel* model, int node) {
  return node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).local_dofs : 0u;
}

// Elements of a group not yet constructed at the current time enter scaled by the
// negligible-contribution coefficient; 0 when they give nothing at all.
double contribution(ZKFEModel* model, const ZKElementGroup& group, const ZKElement& e) {
  const double time = model->current_time;
  if (group.is_not_yet_constructed_group(time) == 0 &&
      e.is_not_yet_constructed_element(time, group.construction_time) == 0)
    return 1.0;
  const double c = model->negligible_element_contribution_coeff;
  return std::fabs(c) <= TINY ? 0.0 : c;
}

// The dependence list of that name in the model's constraint heap, emptied on request.
ZKMasterSlaveDepsSet* dependence_list(ZKFEModel& model, const char* name, bool empty) {
  ZKMasterSlaveDepsSet* set = nullptr;
  int at = 0;
  allocate_object_ptr(model.constraint_heap, name, at, set, -1);
  if (empty) set->wrapped.clear();
  return set;
}

void clear_eliminated_dependences() { dependence_list(*zk_current_fe_model(), "ELIM_MASTER_SLAVE_DEPS", true); }

void add_eliminated_dependence(const ZKLhsBCRecord& record) {
  ZKFEModel& model = *zk_current_fe_model();
  ZKMasterSlaveDeps().assemble_eliminated_dofs_dependence_list(dependence_list(model, "ELIM_MASTER_SLAVE_DEPS", false),
                                                               record);
}

int user_node_id(int node) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || node < 1 || node > model->nodes.GetSize()) return node;
  return model->nodes(node).node_id.get_ref_id();
}

}  // namespace

// ---- progress and messages through the current model ----

void zk_gm_report_task(unsigned level, const char* text, int start, int total, unsigned push) {
  if (ZKFEModel* model = FE_Model_Ptr.get()) model->report_task(level, CString(text), start, total, push);
}

namespace {
// One record per thread: the model keeps the last one reported, and the location is
// written, never grown, between reports.
AB_UM<int, int>& location_record() {
  thread_local AB_UM<int, int> record;
  if (record.GetSize() != 1) record.SetSize(1, -1);
  return record;
}
}  // namespace

void zk_gm_report_location(unsigned level, int location) { ZKGmLocationReport()(level, location); }

ZKGmLocationReport::ZKGmLocationReport()
    : model_(FE_Model_Ptr.get()), record_(model_ != nullptr ? &location_record() : nullptr) {}

void ZKGmLocationReport::operator()(unsigned level, int location) const {
  if (model_ == nullptr) return;
  (*record_)(1) = location;
  model_->report_location(level, *record_);
}

void zk_gm_find_node_and_local_dof(size_t global_dof, int& node_id, int& local_dof) {
  node_id = local_dof = 0;
  if (FE_Model_Ptr.get() == nullptr) return;
  int node = 0;
  ZKGlobalMatrix::find_node_and_local_dof(global_dof, node, local_dof);
  node_id = node > 0 ? user_node_id(node) : 0;
}

// ---- numbering ----

ZKNumberingResult ZKGlobalMatrix::number_model_dofs(ZKFEModel& model, std::vector<ZKNumberingElement>& elements) {
  zk_forget_element_dofs_maps(&model);
  AO<ZKNode>& nodes = model.nodes;
  // N2: the per-node vectors follow the nodes' dofs.
  for (int i = 1; i <= nodes.GetSize(); ++i) {
    const int rows = key_length(nodes(i).active_dofs & 0xffffffu);
    if (i <= model.global_forces.GetSize()) model.global_forces(i).resize_copy(rows, 1);
    if (i <= model.global_external_loads.GetSize()) model.global_external_loads(i).resize_copy(rows, 1);
  }
  // N3: the records check themselves, then slaves follow their masters' displacements.
  for (int r = 1; r <= model.supports.GetSize(); ++r) model.supports(r).check(&model, r);
  ZKLhsBC::copy_displacements_from_master_to_slave_nodes(model.supports, model.nodes, model.reference_nodes);

  ZKNumberingSettings settings;
  settings.elimination.min_master_coeff = model.min_lhs_bcs_master_node_coeff;
  settings.elimination.min_slave_coeff = model.min_lhs_bcs_slave_node_coeff;
  settings.elimination.min_solution_coeff = model.min_lhs_bcs_solution_coeff;
  settings.elimination.solve_word = model.solve_lhs_bcs;
  settings.elimination.user_node_id = user_node_id;
  settings.elimination.clear_eliminated_dependences = clear_eliminated_dependences;
  settings.elimination.add_eliminated_dependence = add_eliminated_dependence;
  settings.optimize = model.optimize_flags;
  // N10: masters that are fixed or prescribed dofs.
  settings.clear_fixed_dependences = [&model] { dependence_list(model, "FIXED_MASTER_SLAVE_DEPS", true); };
  settings.add_fixed_dependence = [&model](const ZKLhsBCRecord& record, int t) {
    ZKMasterSlaveDeps().add_master_slave_dependence(record, t, dependence_list(model, "FIXED_MASTER_SLAVE_DEPS", false));
  };
  settings.load_case_id = [&model](int lc) {
    return lc >= 1 && lc <= model.load_cases.GetSize() ? static_cast<int>(model.load_cases(lc).load_case_id.get_ref_id())
                                                       : lc;
  };
  // N5: the dofs whose compact reactions are requested or suppressed.
  settings.after_split = [&model](const ZKLhsBCList& records) {
    ZKDofsBitMap* request = nullptr;
    ZKDofsBitMap* suppress = nullptr;
    int at = 0;
    allocate_object_ptr(model.mapping_heap, "REQUEST_COMPACT_REACTS_DOFS_MAP", at, request, -1);
    allocate_object_ptr(model.mapping_heap, "SUPPRESS_COMPACT_REACTS_DOFS_MAP", at, suppress, -1);
    register_output_comp_reacts_dofs_map(records, *request, *suppress);
  };

  // The active elements with the dof keys of their nodes, in the entries the list holds
  // already: a step numbers the same elements again, and their lists keep their room.
  std::size_t count = 0;
  const double time = model.current_time;
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    if (group.is_active_elem_group(time, 0) == 0) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      const ZKElement& element = group.elements(e);
      if (element.is_active_element(time, group.construction_time, 0) == 0) continue;
      ZKElementType* type = type_of(&model, group, nullptr);
      if (count == elements.size()) elements.emplace_back();
      ZKNumberingElement& item = elements[count++];
      item.nodes.clear();
      item.keys.clear();
      for (int j = 1; j <= node_count(type, element); ++j) {
        const int n = element_node(element, j);
        item.nodes.push_back(n);
        item.keys.push_back(dofs_key(type, j, decoration(&model, n)));
      }
    }
  }
  elements.resize(count);

  ZKLhsBCList records = zk_plain_lhs_bcs(model.supports);
  ZKNodeArrayDofNumbers numbers(nodes);
  // N8 reads the nodes' arrays at the length of their dof keys.
  for (int i = 1; i <= nodes.GetSize(); ++i) nodes(i).dofs.SetSize(key_length(nodes(i).active_dofs & 0xffffffu), -1);
  const ZKNumberingResult result = number_global_dofs(records, numbers, elements, *this, settings);
  zk_store_lhs_bcs(records, model.supports);
  model.optimize_flags = settings.optimize;
  // N7: the right-hand-side records are checked before they take their numbers.
  for (int r = 1; r <= model.rhs_bcs.GetSize(); ++r) model.rhs_bcs(r).check(&model);
  return result;
}

// ---- element dofs ----

namespace {

std::mutex dofs_maps_lock;
std::unordered_map<const ZKFEModel*, std::unique_ptr<ZKElementDofsMapCache>>& dofs_maps_of_models() {
  static std::unordered_map<const ZKFEModel*, std::unique_ptr<ZKElementDofsMapCache>> maps;
  return maps;
}

// Counts the forgetting of any model's maps: a thread's last answer stands while the
// count is the one it was found under (a model's maps go only while no loop of it runs).
std::atomic<uint64_t> dofs_maps_forgotten{0};

}  // namespace

ZKElementDofsMapCache* zk_element_dofs_maps(const ZKFEModel* model, bool make) {
  struct Last {
    const ZKFEModel* model = nullptr;
    uint64_t forgotten = 0;
    ZKElementDofsMapCache* maps = nullptr;
  };
  thread_local Last last;
  const uint64_t forgotten = dofs_maps_forgotten.load(std::memory_order_acquire);
  if (last.model == model && last.forgotten == forgotten && last.maps != nullptr) return last.maps;
  std::lock_guard<std::mutex> guard(dofs_maps_lock);
  auto& maps = dofs_maps_of_models();
  const auto found = maps.find(model);
  ZKElementDofsMapCache* result = found != maps.end() ? found->second.get() : nullptr;
  if (result == nullptr && make) result = maps.emplace(model, std::make_unique<ZKElementDofsMapCache>()).first->second.get();
  last = Last{model, dofs_maps_forgotten.load(std::memory_order_acquire), result};
  return result;
}

void zk_forget_element_dofs_maps(const ZKFEModel* model) {
  std::lock_guard<std::mutex> guard(dofs_maps_lock);
  dofs_maps_of_models().erase(model);
  dofs_maps_forgotten.fetch_add(1, std::memory_order_acq_rel);
}

void ZKElementDofsMapCache::begin_loop(ZKFEModel& model) {
  groups_.resize(static_cast<size_t>(model.element_groups.GetSize()));
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    std::vector<Entry>& entries = groups_[static_cast<size_t>(g) - 1];
    const auto n = static_cast<size_t>(model.element_groups(g).elements.GetSize());
    if (entries.size() != n) entries.assign(n, Entry{});
  }
  const auto node_count = static_cast<size_t>(model.nodes.GetSize());
  if (!nodes_found_ || node_offsets_.size() != node_count + 1) find_node_numbers(model);
  in_use_ = true;
}

void ZKElementDofsMapCache::find_node_numbers(ZKFEModel& model) {
  constexpr int unresolved = std::numeric_limits<int>::min();
  const int record_count = model.supports.GetSize();
  node_numbers_.clear();
  node_own_.clear();
  node_offsets_.assign(1, 0);
  for (int i = 1; i <= model.nodes.GetSize(); ++i) {
    const AB_UM<int, int>& dofs = model.nodes(i).dofs;
    for (int k = 1; k <= dofs.GetSize(); ++k) {
      const int g = dofs(k);
      node_own_.push_back(g);
      node_numbers_.push_back(g >= 0 ? g : -g <= record_count ? unresolved : -1);
    }
    node_offsets_.push_back(static_cast<int>(node_numbers_.size()));
  }
  // A slave dof takes its number from the record its own number names.
  for (int r = 1; r <= record_count; ++r) {
    const ZKLhsBC& record = model.supports(r);
    const int n = std::min(record.number_of_slaves(), record.slave_dofs.GetSize());
    for (int i = 1; i <= n; ++i) {
      const int node = static_cast<int>(record.slave_nodes(i));
      const int dof = record.slave_dofs(i);
      if (node < 1 || node >= static_cast<int>(node_offsets_.size())) continue;
      const int from = node_offsets_[static_cast<size_t>(node) - 1];
      if (dof < 1 || dof > node_offsets_[static_cast<size_t>(node)] - from) continue;
      const auto at = static_cast<size_t>(from + dof - 1);
      if (node_own_[at] != -r || node_numbers_[at] != unresolved) continue;
      node_numbers_[at] = i <= record.equation_numbers.GetSize() ? record.equation_numbers(i) : 0;
    }
  }
  // A record without an entry of the dof gives it none.
  std::replace(node_numbers_.begin(), node_numbers_.end(), unresolved, 0);
  static std::atomic<uint64_t> found{0};
  numbers_serial_ = found.fetch_add(1, std::memory_order_relaxed) + 1;
  nodes_found_ = true;
}

namespace {

// The scratch's arrays sized to the element's dofs (counters: positions, all positions
// of the type, element dofs, element dofs of the type).
// The arrays mostly have their sizes already (the elements of a group alike): the sizing
// calls are made only where a size differs.
// The number of the slave entry (node, dof) of record k; -1 when the record holds no such
// entry (it changed after the numbering), which the element map must not take as fixed.
int slave_entry_number(const ZKLhsBCView& records, int k, int node, int dof) {
  if (!records.has(k)) return -1;
  const int number = records.slave_number(k, node, dof);
  if (number != 0) return number;
  for (int i = 1; i <= records.number_of_slaves(k); ++i) {
    const ZKLhsBCSlave s = records.slave(k, i);
    if (s.node == node && s.dof == dof) return 0;
  }
  return -1;
}

void size_scratch(Scratch& scratch, const std::array<int, 4>& c) {
  AB_UM<int, int>& counters = scratch.get<AB_UM<int, int>>(COUNTERS);
  if (counters.GetSize() != 4) counters.SetSize(4, -1);
  for (int k = 1; k <= 4; ++k) counters(k) = c[static_cast<size_t>(k) - 1];
  const int n = c[2];
  RMO& K = scratch.get<RMO>(STIFFNESS);
  if (K.rows() != n || K.columns() != n) K.resize_copy(n, n);
  RMO& M = scratch.get<RMO>(MASS);
  if (M.rows() != n || M.columns() != n) M.resize_copy(n, n);
  RCVO& F = scratch.get<RCVO>(FORCES);
  if (F.rows() != n || F.columns() != 1) F.resize_copy(n);
}

void load_map(AB_UM<int, int>& to, const int* from, int n) {
  if (to.GetSize() != n || n == 0) to.SetSize(n, -1);
  if (n > 0) std::memcpy(to.GetData(), from, static_cast<size_t>(n) * sizeof(int));
}

// The element's map into the scratch: the kept one while maps (the loop's calls) holds it,
// else found from the nodes and kept there.
void set_up_dofs_mapping(ZKFEModel* model, Scratch& scratch, ZKElementDofsMapCache* maps, int group_index,
                         int element_index, ZKElementType* type) {
  ZKElementDofsMapCache::Entry* kept = maps != nullptr ? maps->find(group_index, element_index) : nullptr;
  if (kept != nullptr && kept->valid) {
    size_scratch(scratch, kept->counters);
    load_map(scratch.get<AB_UM<int, int>>(DOFS_MAP), kept->dofs_map(), kept->length);
    load_map(scratch.get<AB_UM<int, int>>(SLAVE_MAP), kept->slave_map(), kept->length);
    return;
  }
  ZKElementGroup& group = model->element_groups(group_index);
  const ZKElement& element = group.elements(element_index);
  ZKElementType* own = type_of(model, group, nullptr);
  if (type == nullptr) type = own;
  std::array<int, 4> c{};
  const int count = node_count(type, element);
  for (int j = 1; j <= count; ++j) {
    const uint32_t key = dofs_key(type, j, decoration(model, element_node(element, j)));
    const uint32_t full = dofs_key(type, j, 0xffffffu);
    c[0] += key_length(key);
    c[2] += number_of_set_bits(key);
    c[1] += key_length(full);
    c[3] += number_of_set_bits(full);
  }
  size_scratch(scratch, c);
  AB_UM<int, int>& map = scratch.get<AB_UM<int, int>>(DOFS_MAP);
  AB_UM<int, int>& slaves = scratch.get<AB_UM<int, int>>(SLAVE_MAP);
  map.SetSize(c[0], -1);
  slaves.SetSize(c[0], -1);
  const ZKLhsBCArrayView records(model->supports);
  int p = 0;
  for (int j = 1; j <= count; ++j) {
    const int node = element_node(element, j);
    const uint32_t dec = decoration(model, node);
    const uint32_t key = dofs_key(type, j, dec);
    const uint32_t used = dofs_key(own, j, dec);
    const int dofs = node >= 1 && node <= model->nodes.GetSize() ? model->nodes(node).dofs.GetSize() : 0;
    bool beyond = false;
    for (int k = 1; k <= key_length(key); ++k) {
      ++p;
      map(p) = -1;
      slaves(p) = 0;
      // A dof beyond the node's count ends the node: the element does not fit it.
      if (beyond || !is_set_bit(used, k)) continue;
      if (k > dofs) {
        beyond = true;
        continue;
      }
      const int g = model->nodes(node).dofs(k);
      if (g > 0) {
        map(p) = g;
      } else if (g < 0) {
        slaves(p) = -g;
        map(p) = slave_entry_number(records, -g, node, k);
        if (map(p) < 0)
          throw zk_make_exception<ZKException>(__LINE__, "Sources/ZKGlobalMatrix/set_element_dofs_mapping",
                                               __TIMESTAMP__, ZKException::zk_module, 303,
                                               "dofs_map(element_dof_id)>=0");
      } else {
        map(p) = 0;
      }
    }
  }
  if (kept != nullptr) {
    kept->counters = c;
    kept->assign(map.GetData(), slaves.GetData(), map.GetSize());
    kept->valid = true;
  }
}

}  // namespace

void ZKGlobalMatrix::set_up_element_dofs_mapping(int group_index, int element_index, ZKElementType* type) {
  ZKFEModel* model = zk_current_fe_model();
  Scratch scratch;
  // The loop's own calls (the group's type) reuse the map of the last iteration.
  ZKElementDofsMapCache* maps = type == nullptr ? zk_element_dofs_maps(model, false) : nullptr;
  set_up_dofs_mapping(model, scratch, maps, group_index, element_index, type);
}

void zk_set_up_loop_element_dofs_mapping(ZKFEModel& model, ZKElementDofsMapCache* maps, ZKGroupTmpHeap& heap,
                                         AB_UM<int, int>& indices, int group, int element) {
  Scratch scratch(heap, indices);
  set_up_dofs_mapping(&model, scratch, maps, group, element, nullptr);
}

void ZKGlobalMatrix::add_element_matrix(int group_index, int element_index, ZKGlobalVector& u, ZKGlobalVector& f) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup& group = model->element_groups(group_index);
  Scratch scratch;
  RMO& K = scratch.get<RMO>(STIFFNESS);
  const double c = contribution(model, group, group.elements(element_index));
  if (c == 0.0) return;
  if (c != 1.0) K *= c;
  AB_UM<int, int>& map = scratch.get<AB_UM<int, int>>(DOFS_MAP);
  AB_UM<int, int>& slaves = scratch.get<AB_UM<int, int>>(SLAVE_MAP);
  ZKNodeArrayDofNumbers nodes(model->nodes);
  ::add_element_matrix(*this, nodes, ZKLhsBCArrayView(model->supports), map.GetData(), slaves.GetData(),
                       map.GetSize(), K, u, f.get_total_number_of_dofs() > 0 ? &f : nullptr);
}

void ZKGlobalVector::add_element_vector(int group_index, int element_index, RCV& v) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup& group = model->element_groups(group_index);
  const double c = contribution(model, group, group.elements(element_index));
  if (c == 0.0) return;
  if (c != 1.0) v *= c;
  AB_UM<int, int>& map = Scratch().get<AB_UM<int, int>>(DOFS_MAP);
  ::add_element_vector(*this, map.GetData(), map.GetSize(), v);
}

void ZKGlobalVector::add_element_vector(AO_RM<RCV, RCV&>& node_vectors, int group_index, int element_index,
                                        RCV& v) {
  ZKFEModel* model = zk_current_fe_model();
  ZKElementGroup& group = model->element_groups(group_index);
  const ZKElement& element = group.elements(element_index);
  const double c = contribution(model, group, element);
  if (c == 0.0) return;
  if (c != 1.0) v *= c;
  ZKElementType* type = type_of(model, group, nullptr);
  const bool parallel = !ZKAssemblyTurnScope::held() && omp_in_parallel() != 0;
  const int size = v.GetSize();
  const double* values = v.get_data();
  int h = 0;
  const int count = node_count(type, element);
  for (int i = 1; i <= count; ++i) {
    const int node = element_node(element, i);
    // The dofs of the node's key in their order, taken from its set bits.
    uint32_t bits = dofs_key(type, i, decoration(model, node) | 0x40000000u);
    // A node without a vector or without the row takes nothing.
    RCV* into = node >= 1 && node <= node_vectors.GetSize() ? &node_vectors(node) : nullptr;
    const int rows = into != nullptr ? into->GetSize() : 0;
    double* cells = into != nullptr ? into->get_data() : nullptr;
    for (; bits != 0; bits &= bits - 1) {
      const int j = std::countr_zero(bits) + 1;
      ++h;
      if (j > rows || h > size) continue;
      double& cell = cells[j - 1];
      if (parallel) {
#pragma omp atomic
        cell += values[h - 1];
      } else {
        cell += values[h - 1];
      }
    }
  }
}

// ---- lookups ----

int ZKGlobalMatrix::get_global_dof(int node, int local_dof, int quiet) {
  ZKFEModel* model = zk_current_fe_model();
  ZKNodeArrayDofNumbers nodes(model->nodes);
  return ::get_global_dof(nodes, ZKLhsBCArrayView(model->supports), node, local_dof, quiet);
}

void ZKGlobalMatrix::find_node_and_local_dof(size_t global_dof, int& node, int& local_dof) {
  ZKFEModel* model = zk_current_fe_model();
  ZKNodeArrayDofNumbers nodes(model->nodes);
  ::find_node_and_local_dof(nodes, global_dof, node, local_dof);
}

void ZKGlobalMatrix::add_element_cell(int node1, int local_dof1, int node2, int local_dof2, double value, int& hint) {
  ZKFEModel* model = zk_current_fe_model();
  ZKNodeArrayDofNumbers nodes(model->nodes);
  ::add_element_cell(*this, nodes, ZKLhsBCArrayView(model->supports), node1, local_dof1, node2, local_dof2, value,
                     hint);
}

void ZKGlobalVector::get_values_at_node(int node, RCV& out, int packed, int resize, unsigned mask) {
  ZKFEModel* model = zk_current_fe_model();
  get_values_at_node(*model, zk_element_dofs_maps(model, false), node, out, packed, resize, mask);
}

void ZKGlobalVector::get_values_at_node(ZKFEModel& model, const ZKElementDofsMapCache* kept, int node, RCV& out,
                                        int packed, int resize, unsigned mask) {
  if (node < 1 || node > model.nodes.GetSize()) {
    ZKNodeArrayDofNumbers nodes(model.nodes);
    const ZKLhsBCArrayView records(model.supports);
    ::get_values_at_node(*this, nodes, records, node, out, packed, resize, mask);
    return;
  }
  // In the element loop the numbers it keeps are read (slaves' resolved), else the
  // node's own; a dof without a number goes through the general lookup (which raises).
  const ZKNode& at = model.nodes(node);
  int count = 0;
  const int* numbers = kept != nullptr ? kept->node_numbers(node, count) : nullptr;
  if (numbers == nullptr) numbers = at.dofs.GetData(), count = at.dofs.GetSize();
  zk_node_values(at.active_dofs, mask, packed, resize, out, [&](int i) {
    const int g = i <= count ? numbers[i - 1] : 0;
    if (g > 0) return (*this)(g);
    ZKNodeArrayDofNumbers nodes(model.nodes);
    const ZKLhsBCArrayView records(model.supports);
    return (*this)(::get_global_dof(nodes, records, node, i, 0));
  });
}
