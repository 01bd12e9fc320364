// calculate_global_data: the model's element loop. The active elements of the groups,
// in container order, are computed by their element type (on a kept team of OpenMP
// threads across the groups when NUM_THREADS is set) and their stiffness, internal
// forces and mass are assembled, then the lumped masses are added. An exception in an
// element is reported with the element's label, counted, and ends the run after its
// group.
//
// Results do not depend on the thread count: the elements of a window of consecutive
// elements, over group boundaries, are computed in parallel into per-element slots, and
// the slots are assembled in group and element order by one thread at a time, so every
// global entry receives its contributions in one fixed order.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "ZKFEModel/ZKElementRequest.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRhsBC/ZKRhsBC.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

namespace {

// Slots of the scratch objects in "GroupTmpHeapIndices".
enum { STIFFNESS = 1, MASS = 2, FORCES = 3, DOFS_MAP = 4, SLAVE_MAP = 5 };

omp_lock_t& report_lock() {
  static omp_lock_t lock;
  static const bool ready = [] {
    omp_init_lock(&lock);
    return true;
  }();
  (void)ready;
  return lock;
}

// The calling thread's scratch of the selected group heap container.
struct Scratch {
  ZKGroupTmpHeap* heap = nullptr;
  AB_UM<int, int>* indices = nullptr;

  void bind() {
    heap = &ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
    ZKElementGroup::set_ZKElementGroup();
    indices = ZKElementGroup::get_group_tmp_heap_indices(*heap);
    if (indices == nullptr) throw_zk(ZKAllocExc, 401);
  }
  template <class T>
  T& get(int slot) {
    T* object = nullptr;
    get_object_ptr(*heap, (*indices)(slot), object);
    if (object == nullptr) throw_zk(ZKAllocExc, 401);
    return *object;
  }
};

// One element's computed results, kept until its window is assembled.
struct ElementSlot {
  bool computed = false;
  std::vector<int> dofs_map, slave_map;
  std::vector<double> K, M, F;
  int K_rows = 0, K_cols = 0, M_rows = 0, M_cols = 0, F_rows = 0;
};

void save_matrix(const RM& A, std::vector<double>& to, int& rows, int& cols) {
  rows = A.rows();
  cols = A.columns();
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  to.resize(n);
  if (n > 0) std::memcpy(to.data(), A.get_data(), n * sizeof(double));
}

void load_matrix(RM& A, const std::vector<double>& from, int rows, int cols) {
  if (A.rows() != rows || A.columns() != cols) A.resize(rows, cols);
  if (!from.empty()) std::memcpy(A.get_data(), from.data(), from.size() * sizeof(double));
}

void save_ints(AB_UM<int, int>& a, std::vector<int>& to) { to.assign(a.GetData(), a.GetData() + a.GetSize()); }

void load_ints(AB_UM<int, int>& a, const std::vector<int>& from) {
  a.SetSize(static_cast<int>(from.size()), -1);
  if (!from.empty()) std::memcpy(a.GetData(), from.data(), from.size() * sizeof(int));
}

// The context of an element's (or a group's) failure.
CString context(unsigned mode, const CString& label, bool unknown, bool element) {
  CString text = unknown ? (element ? "Unhandled exception\nwhile computing request " : "Unhandled exception while computing request ")
                         : "\nwhile computing request ";
  text += zkint_to_zkstring(static_cast<int64_t>(mode), 0);
  text += " for : ";
  text += label;
  return text;
}

// Reports the exception in flight under the lock and counts it unless the element type
// ignores its exceptions. label_of gives the label when it is needed.
template <class LABEL>
void report_current_exception(unsigned mode, bool element, bool ignored, LABEL label_of) {
  omp_set_lock(&report_lock());
  try {
    try {
      throw;
    } catch (CMemoryException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (CFileException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (ZKException* e) {
      e->ReportError(context(mode, label_of(), false, element).GetString(), MB_OK, 0);
      e->Delete();
    } catch (CException* e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
      e->Delete();
    } catch (std::exception* e) {
      ZKException::ReportError(*e, context(mode, label_of(), false, element).GetString());
      delete e;
    } catch (std::exception& e) {
      ZKException::ReportError(e, context(mode, label_of(), false, element).GetString());
    } catch (...) {
      ZKException::ReportError(context(mode, label_of(), true, element).GetString());
    }
  } catch (...) {
    // A report that fails still counts the failure.
  }
  if (!ignored) ++ZKException::number_of_mthread_exceptions;
  omp_unset_lock(&report_lock());
}

// A mass v on dof e enters (e, e); on a slave of record r with masters a_j it enters
// (e_i, e_j) with v a_i a_j, as the slave's displacement is sum a_j u_j (couplings
// outside the matrix's profile are left out; the diagonal is always there).
void add_lumped_masses(ZKFEModel& model, ZKGlobalMatrix& mass, AO<ZKRhsBC>& records) {
  int hint = 0;
  auto add = [&](int row, int col, double x) {
    if (row < 1 || col < 1) return;
    if (double* cell = mass.value_ptr(row, col, hint)) *cell += x;
  };
  for (int r = 1; r <= records.GetSize(); ++r) {
    ZKRhsBC& record = records(r);
    for (int i = 1; i <= record.nodes.GetSize() && i <= record.dofs.GetSize(); ++i) {
      const int node = static_cast<int>(record.nodes(i));
      const int dof = record.dofs(i);
      if (node < 1 || node > model.nodes.GetSize() || dof < 1 || dof > model.nodes(node).dofs.GetSize()) continue;
      const int e = model.nodes(node).dofs(dof);
      const double v = record.value;
      if (e > 0) {
        add(e, e, v);
      } else if (e < 0 && -e <= model.supports.GetSize()) {
        ZKLhsBC& bc = model.supports(-e);
        const int masters = std::min(bc.master_nodes.GetSize(), std::min(bc.master_dofs.GetSize(), bc.master_coefficients.GetSize()));
        for (int a = 1; a <= masters; ++a) {
          const int ea = ZKGlobalMatrix::get_global_dof(static_cast<int>(bc.master_nodes(a)), bc.master_dofs(a), 1);
          for (int b = 1; b <= masters; ++b) {
            const int eb = ZKGlobalMatrix::get_global_dof(static_cast<int>(bc.master_nodes(b)), bc.master_dofs(b), 1);
            if (ea < 1 || eb < 1 || (mass.is_symmetric() && ea > eb)) continue;
            add(ea, eb, v * bc.master_coefficients(a) * bc.master_coefficients(b));
          }
        }
      }
    }
  }
}

bool group_is_active(const ZKElementGroup& group, double time) { return group.is_active_elem_group(time, 0) != 0; }

// The element loop takes the kept element dofs maps in use however it ends.
class DofsMapsInUse {
 public:
  DofsMapsInUse(ZKElementDofsMapCache& maps, ZKFEModel& model) : maps_(maps) { maps_.begin_loop(model); }
  ~DofsMapsInUse() { maps_.end_loop(); }
  DofsMapsInUse(const DofsMapsInUse&) = delete;
  DofsMapsInUse& operator=(const DofsMapsInUse&) = delete;

 private:
  ZKElementDofsMapCache& maps_;
};

// What the loops need of one active group.
struct GroupRun {
  ZKElementGroup* group = nullptr;
  int number = 0;
  ZKElementType* type = nullptr;
  bool ignored = false;
  double time = 0.0;
  long long reals = 0;  // of one element's results
};

// The element types' linearity as the solution method wants it while their elements are
// computed, put back however the loop ends (a type may serve several groups).
class LinearityScope {
 public:
  void set(ZKElementType& type, int solution_method) {
    for (const auto& kept_type : kept)
      if (kept_type.first == &type) return;
    kept.emplace_back(&type, type.linearity);
    if (solution_method <= 0 || type.linearity == ZK_ELTYPE_SEMINONLINEAR) type.linearity = ZK_ELTYPE_LINEAR;
  }
  ~LinearityScope() {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) it->first->linearity = it->second;
  }

 private:
  std::vector<std::pair<ZKElementType*, int>> kept;
};

// The active groups in container order, their types set for the loop.
std::vector<GroupRun> active_groups(ZKFEModel& model, unsigned mode, bool with_mass, LinearityScope& linearity) {
  std::vector<GroupRun> runs;
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    if (!group_is_active(group, model.current_time)) continue;
    GroupRun run;
    run.group = &group;
    run.number = static_cast<int>(group.group_id);
    run.type = group.get_element_type(&model);
    if (run.type == nullptr) throw_zk(ZKException, 303, "element_type");
    if (mode == zk_request::RECOVERY && run.type->recovers_nothing) continue;
    group.once_guard.reset();
    linearity.set(*run.type, model.solution_method);
    run.ignored = (run.type->processing_flags & ZK_IGNORE_ELEMENT_TYPE_EXCEPTION) != 0;
    run.time = group.construction_time;
    int dofs = 0;
    for (int i = 1; i <= run.type->node_dofs.GetSize(); ++i) dofs += key_length(run.type->node_dofs(i) & 0xffffffu);
    run.reals = static_cast<long long>(dofs) * dofs * (with_mass ? 2 : 1) + dofs + 1;
    runs.push_back(run);
  }
  return runs;
}

// The element loop's targets: computes an element into the calling thread's scratch and
// assembles it from there.
struct ElementLoop {
  ZKFEModel& model;
  unsigned mode;
  ZKGlobalMatrix* stiffness;
  ZKGlobalMatrix* mass;
  ZKGlobalVector* element_input;
  ZKGlobalVector& u;
  ZKGlobalVector& f;
  ZKGlobalVector& f_mass;
  bool with_mass;
  unsigned kind;
  ZKElementDofsMapCache* maps;  // the model's, in use for the loop
  AB_UM<int, int>& location;    // the calling thread's, which reports

  // false when the element is not active. The map goes into the thread's scratch as the
  // thread found it for the loop.
  bool compute(const GroupRun& run, int i, bool& first, Scratch& scratch) const {
    ZKElement& element = run.group->elements(i);
    if ((mode & 0x100u) != 0) element.data_list().RemoveAll();
    if (element.is_active_element(model.current_time, run.time, 0) == 0) return false;
    zk_set_up_loop_element_dofs_mapping(model, maps, *scratch.heap, *scratch.indices, run.number, i);
    if (first) {
      run.type->set_finite_element(run.group, mode, 1);
      first = false;
    }
    run.type->calculate_element(run.group, &element, element_input, mode);
    return true;
  }
  void assemble(const GroupRun& run, int i, Scratch& scratch) const {
    const ZKAssemblyTurnScope turn;  // one thread at a time assembles
    if ((mode & 2u) != 0 && stiffness != nullptr) stiffness->add_element_matrix(run.number, i, u, f);
    if ((mode & 1u) != 0) f.ZKGlobalVector::add_element_vector(model.global_forces, run.number, i, scratch.get<RCVO>(FORCES));
    if (with_mass) {
      const int kept = (*scratch.indices)(STIFFNESS);
      (*scratch.indices)(STIFFNESS) = (*scratch.indices)(MASS);
      try {
        mass->add_element_matrix(run.number, i, u, f_mass);
      } catch (...) {
        (*scratch.indices)(STIFFNESS) = kept;
        throw;
      }
      (*scratch.indices)(STIFFNESS) = kept;
    }
  }
  void report_at(const GroupRun& run, int i) const {
    // The ids are looked up only for a report that is due; the model counts every call.
    if (zk_location_report_due(model)) {
      location(1) = run.group->group_id.get_ref_id();
      location(2) = run.group->elements(i).element_id.get_ref_id();
    }
    model.report_location(kind, location);
  }
  auto element_label(const GroupRun& run, int i) const {
    return [this, &run, i] { return run.group->elements(i).label(&model, run.group); };
  }
  auto group_label(const GroupRun& run) const {
    return [this, &run] { return run.group->label(&model); };
  }
  // After a failed group the loop ends with the count of its failures.
  [[noreturn]] void fail(int threads) const {
    const int c = ZKException::number_of_mthread_exceptions;
    ZKException::number_of_mthread_exceptions = 0;
    throw_zk(ZKFEModelExc, threads < 2 ? 357 : 345, zkint_to_zkstring(c, 0));
  }
};

// The calling thread's location record: the model keeps the last one reported, so it
// outlives the loop.
AB_UM<int, int>& location_record() {
  thread_local AB_UM<int, int> location;
  if (location.GetSize() != 2) location.SetSize(2, -1);
  return location;
}

// Without NUM_THREADS: group by group, element by element on the calling thread.
void compute_groups_in_turn(const ElementLoop& loop, const std::vector<GroupRun>& runs) {
  // The thread's scratch is set up and held once for all the groups, as a window of the
  // threads holds it for the groups of its elements: under the hold nothing moves it, and
  // the element types keep what they found in it from group to group.
  Scratch scratch;
  std::optional<ZKGroupTmpHeapHold> hold;
  for (const GroupRun& run : runs) {
    const int n = run.group->elements.GetSize();
    try {
      FE_Model_Ptr.set(&loop.model);
      if (!hold) {
        scratch.bind();
        hold.emplace(scratch.heap);
      }
      bool first = true;
      for (int i = 1; i <= n; ++i) {
        if (ZKException::number_of_mthread_exceptions >= 1) break;
        try {
          if (!loop.compute(run, i, first, scratch)) continue;
          loop.assemble(run, i, scratch);
          loop.report_at(run, i);
        } catch (...) {
          report_current_exception(loop.mode, true, run.ignored, loop.element_label(run, i));
        }
      }
    } catch (...) {
      report_current_exception(loop.mode, false, run.ignored, loop.group_label(run));
    }
    if (ZKException::number_of_mthread_exceptions > 0) loop.fail(0);
  }
}

// One element of a window: where it is, what its computation or assembly left, and
// whether it was assembled.
struct WindowItem {
  int run = 0, element = 0;
  std::exception_ptr failure;
  bool assembled = false;
};

// The element loop's team, kept by the calling thread from loop to loop.
ZKSkyLineTeam& element_team(int threads) {
  return zk_kept_team(threads, [](int n) { return ZKSkyLineTeam::blocking_members(n); });
}

// An element's flag that its results wait for the turn, on a line of its own: the
// threads that finish elements write their flags while the turn's holder reads the
// next ones.
struct alignas(64) ReadyFlag {
  std::atomic<bool> set{false};
};

// The elements of a window left to one thread, [begin, end) packed in one word (begin in
// the high half), on a line of its own.
struct alignas(64) Block {
  std::atomic<uint64_t> range{0};
  static uint64_t pack(int begin, int end) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(begin)) << 32) | static_cast<uint32_t>(end);
  }
  static int begin_of(uint64_t r) { return static_cast<int>(r >> 32); }
  static int end_of(uint64_t r) { return static_cast<int>(r & 0xffffffffu); }
};

// What a thread of the loop keeps from window to window: its scratch and the group whose
// element type it set up last.
struct alignas(64) Member {
  Scratch scratch;
  std::exception_ptr failure;  // of its set-up: it computes nothing
  bool bound = false;
  bool holds = false;  // the turn to assemble
  int last = -1;
};

// One window on the threads. Each element is computed into its slot; the elements are
// assembled in order by whichever thread holds the turn: a thread that finished an
// element takes the turn when it is free and assembles from the next element on while
// they are ready, so the assembly runs beside the computation and every global entry
// still takes its contributions in one order. The thread whose next element is the next
// to assemble keeps the turn and assembles its elements as it computes them: nobody else
// could assemble anything meanwhile, and the turn's lines stay on its processor instead
// of moving between the threads at every element. After the first failure that ends the
// loop nothing more is assembled, as when the window is assembled after its computation.
class Window {
 public:
  // ready holds at least one flag per item; they are cleared here.
  Window(const ElementLoop& loop, const std::vector<GroupRun>& runs, std::vector<WindowItem>& items,
         std::vector<ElementSlot>& slots, std::vector<Member>& members, std::vector<ReadyFlag>& ready,
         std::vector<Block>& blocks)
      : loop_(loop), runs_(runs), items_(items), slots_(slots), members_(members), ready_(ready), blocks_(blocks) {
    for (std::size_t k = 0; k < items.size(); ++k) ready_[k].set.store(false, std::memory_order_relaxed);
  }

  // The window in equal contiguous blocks, one for each of the working threads; blocks
  // holds at least that many.
  void share_out(int working) {
    working_ = working;
    const long long width = static_cast<long long>(items_.size());
    for (int t = 0; t < working; ++t)
      blocks_[static_cast<std::size_t>(t)].range.store(
          Block::pack(static_cast<int>(width * t / working), static_cast<int>(width * (t + 1) / working)),
          std::memory_order_relaxed);
  }

  // All the elements on the calling thread, as the first member: each is assembled
  // from the scratch it was computed in, with no copy through its slot.
  void run_here() {
    Member& me = members_.front();
    bind(me);
    if (me.failure) return;
    const ZKGroupTmpHeapHold hold(me.scratch.heap);
    for (WindowItem& item : items_) {
      const GroupRun& run = runs_[static_cast<std::size_t>(item.run)];
      try {
        if (!compute_item(me, item) || stopped_) continue;
        loop_.assemble(run, item.element, me.scratch);
        item.assembled = true;
      } catch (...) {
        item.failure = std::current_exception();
        if (!run.ignored) stopped_ = true;
      }
    }
  }

  // The elements of the block own on the thread of the member, step at a time in order,
  // then those it takes from the others' blocks, until none is left; what is ready is
  // assembled after each take. One hold of the member's scratch serves all its elements
  // of the window, so that the element types keep what they found in it from element to
  // element, as on the calling thread alone.
  void work(int member, int own, int step) {
    Member& me = members_[static_cast<std::size_t>(member)];
    if (!me.bound) bind(me);
    const ZKGroupTmpHeapHold hold(me.failure ? nullptr : me.scratch.heap);
    int first = 0, end = 0;
    while (take(own, step, first, end)) {
      if (me.holds) pass_turn(me, first);
      for (int k = first; k < end; ++k) {
        if (me.failure) {
          items_[static_cast<std::size_t>(k)].failure = me.failure;
        } else if (compute_here(me, k)) {
          continue;
        }
        ready_[static_cast<std::size_t>(k)].set.store(true, std::memory_order_release);
      }
      if (!me.failure) pass_turn(me, next_of(own));
    }
    if (me.holds) pass_turn(me, -1);
  }

  // After the team's run, on the calling thread: an element made ready just as its
  // holder let the turn go is assembled here, in its place in the order.
  void finish() {
    Member& me = members_.front();
    if (!me.bound) bind(me);
    if (me.failure) return;
    const ZKGroupTmpHeapHold hold(me.scratch.heap);
    pass_turn(me, -1);
  }

 private:
  // The next step of the thread's own block, [first, end); a thread whose block is done
  // takes the back half of the largest block left as its own. Each thread computes runs of
  // consecutive elements, as in the blocks of a static loop, and a block of costly
  // elements is still shared out; false when no element is left.
  bool take(int own, int step, int& first, int& end) {
    std::atomic<uint64_t>& mine = blocks_[static_cast<std::size_t>(own)].range;
    for (;;) {
      uint64_t r = mine.load(std::memory_order_acquire);
      const int b = Block::begin_of(r), e = Block::end_of(r);
      if (b < e) {
        const int n = std::min(step, e - b);
        if (!mine.compare_exchange_weak(r, Block::pack(b + n, e), std::memory_order_acq_rel)) continue;
        first = b;
        end = b + n;
        return true;
      }
      int victim = -1, most = 0;
      for (int t = 0; t < working_; ++t) {
        const uint64_t v = blocks_[static_cast<std::size_t>(t)].range.load(std::memory_order_acquire);
        if (Block::end_of(v) - Block::begin_of(v) > most) {
          most = Block::end_of(v) - Block::begin_of(v);
          victim = t;
        }
      }
      if (victim < 0) return false;
      std::atomic<uint64_t>& theirs = blocks_[static_cast<std::size_t>(victim)].range;
      uint64_t v = theirs.load(std::memory_order_acquire);
      const int vb = Block::begin_of(v), ve = Block::end_of(v);
      if (ve <= vb) continue;
      const int half = (ve - vb + 1) / 2;
      if (!theirs.compare_exchange_weak(v, Block::pack(vb, ve - half), std::memory_order_acq_rel)) continue;
      mine.store(Block::pack(ve - half, ve), std::memory_order_release);
    }
  }

  void bind(Member& me) {
    me.bound = true;
    try {
      FE_Model_Ptr.set(&loop_.model);
      me.scratch.bind();
    } catch (...) {
      me.failure = std::current_exception();
    }
  }

  // The item's element into the member's scratch, the element type set up again where
  // the member's last group was another; false where the element is not computed.
  bool compute_item(Member& me, const WindowItem& item) {
    bool first = me.last != item.run;
    if (!loop_.compute(runs_[static_cast<std::size_t>(item.run)], item.element, first, me.scratch)) return false;
    if (!first) me.last = item.run;
    return true;
  }

  // The element k into the member's scratch. When it is the next one to assemble and the
  // turn is the member's or free, it is assembled from there at once, with no copy
  // through its slot, and the member keeps the turn (true); otherwise it is kept in its
  // slot for the turn's holder (false: the caller marks it ready).
  bool compute_here(Member& me, int k) {
    WindowItem& item = items_[static_cast<std::size_t>(k)];
    bool computed = false;
    try {
      computed = compute_item(me, item);
    } catch (...) {
      item.failure = std::current_exception();
      return false;
    }
    // The turn is looked at before the next element: while another holds it, its holder
    // writes the next element's line at every element. Until k is assembled nobody moves
    // the next element past it.
    if ((me.holds || !busy_.load(std::memory_order_relaxed)) && next_.load(std::memory_order_relaxed) == k &&
        (me.holds || take_turn(me))) {
      if (computed && !stopped_) {
        try {
          loop_.assemble(runs_[static_cast<std::size_t>(item.run)], item.element, me.scratch);
          item.assembled = true;
        } catch (...) {
          item.failure = std::current_exception();
          if (!runs_[static_cast<std::size_t>(item.run)].ignored) stopped_ = true;
        }
      }
      next_.store(k + 1, std::memory_order_relaxed);
      return true;
    }
    if (computed) save(me.scratch, slots_[static_cast<std::size_t>(k)], item);
    return false;
  }

  // The scratch's results into the element's slot.
  void save(Scratch& scratch, ElementSlot& slot, WindowItem& item) {
    try {
      save_ints(scratch.get<AB_UM<int, int>>(DOFS_MAP), slot.dofs_map);
      save_ints(scratch.get<AB_UM<int, int>>(SLAVE_MAP), slot.slave_map);
      if ((loop_.mode & 2u) != 0) save_matrix(scratch.get<RMO>(STIFFNESS), slot.K, slot.K_rows, slot.K_cols);
      if (loop_.with_mass) save_matrix(scratch.get<RMO>(MASS), slot.M, slot.M_rows, slot.M_cols);
      if ((loop_.mode & 1u) != 0) {
        int cols = 0;
        save_matrix(scratch.get<RCVO>(FORCES), slot.F, slot.F_rows, cols);
      }
      slot.computed = true;
    } catch (...) {
      item.failure = std::current_exception();
    }
  }

  bool take_turn(Member& me) {
    if (busy_.exchange(true, std::memory_order_acquire)) return false;
    me.holds = true;
    return true;
  }

  // The next element of the thread's own block, -1 when none is left.
  int next_of(int own) const {
    const uint64_t r = blocks_[static_cast<std::size_t>(own)].range.load(std::memory_order_relaxed);
    return Block::begin_of(r) < Block::end_of(r) ? Block::begin_of(r) : -1;
  }

  // The ready elements from the next one on, when the turn is the member's or free. The
  // member keeps the turn when its upcoming element is then the next to assemble. An
  // element made ready as the turn is let go may be missed here: the next thread to look
  // or finish() assembles it.
  void pass_turn(Member& me, int upcoming) {
    if (!me.holds && (busy_.load(std::memory_order_relaxed) || !take_turn(me))) return;
    const int width = static_cast<int>(items_.size());
    int k = next_.load(std::memory_order_relaxed);
    for (; k < width && ready_[static_cast<std::size_t>(k)].set.load(std::memory_order_acquire); ++k)
      assemble_one(k, me.scratch);
    next_.store(k, std::memory_order_relaxed);
    if (k == upcoming) return;
    me.holds = false;
    busy_.store(false, std::memory_order_release);
  }

  void assemble_one(int k, Scratch& scratch) {
    if (stopped_) return;
    WindowItem& item = items_[static_cast<std::size_t>(k)];
    const GroupRun& run = runs_[static_cast<std::size_t>(item.run)];
    if (!item.failure) {
      const ElementSlot& slot = slots_[static_cast<std::size_t>(k)];
      if (!slot.computed) return;
      try {
        load_ints(scratch.get<AB_UM<int, int>>(DOFS_MAP), slot.dofs_map);
        load_ints(scratch.get<AB_UM<int, int>>(SLAVE_MAP), slot.slave_map);
        if ((loop_.mode & 2u) != 0) load_matrix(scratch.get<RMO>(STIFFNESS), slot.K, slot.K_rows, slot.K_cols);
        if (loop_.with_mass) load_matrix(scratch.get<RMO>(MASS), slot.M, slot.M_rows, slot.M_cols);
        if ((loop_.mode & 1u) != 0) load_matrix(scratch.get<RCVO>(FORCES), slot.F, slot.F_rows, 1);
        loop_.assemble(run, item.element, scratch);
        item.assembled = true;
        return;
      } catch (...) {
        item.failure = std::current_exception();
      }
    }
    // Reported and counted when the window is reported: what follows is not assembled.
    if (!run.ignored) stopped_ = true;
  }

  const ElementLoop& loop_;
  const std::vector<GroupRun>& runs_;
  std::vector<WindowItem>& items_;
  std::vector<ElementSlot>& slots_;
  std::vector<Member>& members_;
  std::vector<ReadyFlag>& ready_;
  std::vector<Block>& blocks_;
  int working_ = 1;
  // On lines of their own: the turn changes hands seldom, the next element at every
  // element its holder assembles.
  alignas(64) std::atomic<bool> busy_{false};
  alignas(64) std::atomic<int> next_{0};  // the next element to assemble: written by the turn's holder
  bool stopped_ = false;  // the turn's holder's
};

// The window's failures and progress reports, on the calling thread in group and element
// order: a group's failures end the loop before the next group is reported.
void report_window(const ElementLoop& loop, const std::vector<GroupRun>& runs, const std::vector<WindowItem>& items,
                   int threads) {
  int current = items.front().run;
  for (const WindowItem& item : items) {
    if (item.run != current) {
      if (ZKException::number_of_mthread_exceptions > 0) loop.fail(threads);
      current = item.run;
    }
    if (ZKException::number_of_mthread_exceptions >= 1) continue;
    const GroupRun& run = runs[static_cast<std::size_t>(item.run)];
    const int i = item.element;
    try {
      if (item.failure) std::rethrow_exception(item.failure);
      if (item.assembled) loop.report_at(run, i);
    } catch (...) {
      report_current_exception(loop.mode, true, run.ignored, loop.element_label(run, i));
    }
  }
  if (ZKException::number_of_mthread_exceptions > 0) loop.fail(threads);
}

// How the passes of one request over the same elements of a model went, kept by the
// calling thread for its thread count: the wall times of the latest two passes on the
// calling thread alone and of the latest two with the team, the latest first (-1 before
// them), and the passes since the other way was last timed.
struct PassTimes {
  const ZKFEModel* model;
  unsigned mode;
  long long elements;
  int threads, chunk;
  int64_t alone_ns[2], team_ns[2];
  int since;
  bool alone;  // the way the latest times chose
};

// A way's time: the shorter of its latest two. A step's first pass takes some three times
// as long as the next ones: against the latest time alone it sent the pass after it to
// the calling thread alone at every step.
int64_t way_time(const int64_t (&ns)[2]) { return ns[1] < 0 ? ns[0] : std::min(ns[0], ns[1]); }

void record_time(int64_t (&ns)[2], int64_t latest) {
  ns[1] = ns[0];
  ns[0] = latest;
}

PassTimes& pass_times(const ZKFEModel& model, unsigned mode, long long elements, int threads, int chunk) {
  thread_local std::vector<PassTimes> kept;
  for (PassTimes& p : kept)
    if (p.model == &model && p.mode == mode && p.elements == elements && p.threads == threads && p.chunk == chunk)
      return p;
  if (kept.size() >= 64) kept.clear();
  kept.push_back(PassTimes{&model, mode, elements, threads, chunk, {-1, -1}, {-1, -1}, 0, false});
  return kept.back();
}

// A pass runs on the calling thread alone where that was faster as both ways were last
// timed: a pass of little work (one that only recovers element variables, which many
// types skip, takes some tens of microseconds for a few hundred elements) costs more in
// waking the team, handing the elements round and waiting for the last of them than the
// other threads save. The team goes first, then the caller alone; every kRetime passes
// the other way is timed again, as the load of the machine and of the elements changes.
// Two passes side by side may differ in their work by more than the team saves: a change
// of the way is timed again after kConfirm passes, so that one pass of little work does
// not keep the team idle for kRetime passes.
constexpr int kRetime = 64;
constexpr int kConfirm = 2;

bool pass_alone(PassTimes& p) {
  if (p.team_ns[0] < 0) return false;
  if (p.alone_ns[0] < 0) return true;
  const bool alone = way_time(p.alone_ns) <= way_time(p.team_ns);
  if (alone != p.alone) {
    p.alone = alone;
    p.since = kRetime - kConfirm;
  }
  if (++p.since < kRetime) return alone;
  p.since = 0;
  return !alone;
}

// The elements of all groups, in windows of consecutive elements across the groups, are
// computed on the team's threads, each from a contiguous block of the window, one by one
// (or by the chunks asked for) in order; a thread whose block is done takes half of the
// largest block left, so that a group of costly elements is shared by all of them. Runs
// of consecutive elements keep the elements' data and the entries they assemble on one
// processor (elements dealt out one by one cost as much in moving them between the
// processors as a second thread saved). Each window is assembled in group and element
// order beside its computation, and its failures are reported in that order, so the
// results and the messages do not depend on the thread count. Each thread sets up the
// element type again whenever it meets a group other than its last one. With one thread,
// no processor idle, or where the calling thread alone was faster for the request, the
// window runs on the calling thread.
void compute_groups_side_by_side(const ElementLoop& loop, const std::vector<GroupRun>& runs, int threads,
                                 int chunk) {
  constexpr long long kWindowReals = 4194304;
  constexpr std::size_t kFewest = 256, kMost = 16384;
  // The storage of the slots, the items, the members and the ready flags is kept from
  // call to call of the calling thread (it is set before it is read); the team reaches
  // it through the references.
  thread_local std::vector<ElementSlot> kept_slots;
  thread_local std::vector<WindowItem> kept_items;
  thread_local std::vector<Member> kept_members;
  thread_local std::vector<ReadyFlag> kept_ready;
  thread_local std::vector<Block> kept_blocks;
  std::vector<ElementSlot>& slots = kept_slots;
  std::vector<WindowItem>& items = kept_items;
  ZKSkyLineTeam* team = threads > 1 ? &element_team(threads) : nullptr;
  if (kept_members.size() != static_cast<std::size_t>(threads)) {
    kept_members.clear();
    kept_members.resize(static_cast<std::size_t>(threads));
  }
  std::vector<Member>& members = kept_members;
  for (Member& m : members) m.last = -1;  // each call sets the element types up again
  const int step = threads > 1 && chunk >= 1 ? chunk : 1;
  std::size_t next_run = 0;
  int next_element = 1;
  ZKFEModel* model = &loop.model;
  long long elements = 0;
  for (const GroupRun& run : runs) elements += run.group->elements.GetSize();
  PassTimes& times = pass_times(loop.model, loop.mode, elements, threads, step);
  const bool alone = team == nullptr || pass_alone(times);
  const auto started = std::chrono::steady_clock::now();
  bool teamed = false;
  for (;;) {
    items.clear();
    long long reals = 0;
    while (next_run < runs.size() && items.size() < kMost) {
      const GroupRun& run = runs[next_run];
      if (next_element > run.group->elements.GetSize()) {
        ++next_run;
        next_element = 1;
        continue;
      }
      if (items.size() >= kFewest && reals + run.reals > kWindowReals) break;
      items.push_back(WindowItem{static_cast<int>(next_run), next_element++, nullptr, false});
      reals += run.reals;
    }
    if (items.empty()) {
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
      record_time(teamed ? times.team_ns : times.alone_ns, static_cast<int64_t>(ns.count()));
      break;
    }
    const int width = static_cast<int>(items.size());
    if (static_cast<int>(slots.size()) < width) slots.resize(static_cast<std::size_t>(width));
    if (static_cast<int>(kept_ready.size()) < width) kept_ready = std::vector<ReadyFlag>(static_cast<std::size_t>(width));
    for (int k = 0; k < width; ++k) slots[static_cast<std::size_t>(k)].computed = false;
    for (Member& m : members) m.bound = false, m.holds = false, m.failure = nullptr;
    if (static_cast<int>(kept_blocks.size()) < threads) kept_blocks = std::vector<Block>(static_cast<std::size_t>(threads));
    Window window(loop, runs, items, slots, members, kept_ready, kept_blocks);
    const int tasks = (width + step - 1) / step;  // the takes of the window
    // The calling thread works as the first thread; no more threads are woken than
    // processors are idle beside it: on a loaded machine a thread waits for a processor
    // before it takes its first element, and the window waits for it. None idle: the
    // window runs on the calling thread alone.
    const int working = !alone ? ZKSkyLineTeam::idle_processors(std::min(threads, tasks)) : 1;
    teamed = teamed || working > 1;
    is_running_parallel = 1;
    try {
      if (working > 1) {
        window.share_out(working);
        team->run(working, [&](int t) { window.work(omp_get_thread_num(), t, step); }, working - 1);
        window.finish();
      } else {
        window.run_here();
      }
    } catch (...) {
      is_running_parallel = 0;
      FE_Model_Ptr.set(model);
      throw;
    }
    is_running_parallel = 0;
    FE_Model_Ptr.set(model);
    const GroupRun& first_run = runs[static_cast<std::size_t>(items.front().run)];
    for (const Member& m : members) {
      if (!m.failure) continue;
      try {
        std::rethrow_exception(m.failure);
      } catch (...) {
        report_current_exception(loop.mode, false, false, loop.group_label(first_run));
      }
    }
    if (ZKException::number_of_mthread_exceptions > 0) loop.fail(threads);
    report_window(loop, runs, items, threads);
  }
}

}  // namespace

void ZKFEModel::calculate_global_data(ZKGlobalMatrix* stiffness, ZKGlobalMatrix* mass, ZKGlobalVector* rhs,
                                      ZKGlobalVector* mass_rhs, ZKGlobalVector* element_input, unsigned mode) {
  ZKTimeShareScope timed(ZKTimeShares::ELEMENTS);
  CString text = "Assembling:";
  unsigned kind = 0;
  if ((mode & 0xau) != 0) {
    if (stiffness != nullptr) stiffness->zero();
    text += " Stiffness";
    kind = 3;
  }
  if ((mode & 1u) != 0) {
    for (int i = 1; i <= global_forces.GetSize(); ++i) global_forces(i) = 0.0;
    text += " Internal Forces";
    if (kind == 0) kind = 4;
  }
  const bool with_mass = (mode & 4u) != 0 && mass != nullptr;
  if (with_mass) {
    text += " Mass Matrix";
    if (kind == 0) kind = 10;
    mass->zero();
  }
  int count = 0;
  for (int g = 1; g <= element_groups.GetSize(); ++g)
    if (group_is_active(element_groups(g), current_time)) count += element_groups(g).elements.GetSize();
  report_task(kind, text, 2, count, 1);

  // The assembly calls take null vectors as empty ones.
  ZKGlobalVector none;
  ZKGlobalVector& u = element_input != nullptr ? *element_input : none;
  ZKGlobalVector& f = rhs != nullptr ? *rhs : none;
  ZKGlobalVector& f_mass = mass_rhs != nullptr ? *mass_rhs : none;

  ZKException::number_of_mthread_exceptions = 0;
  const int threads = num_threads;
  ZKElementGroup::prepare_threads_group_tmp_heaps(threads > 0 ? threads : 1);

  {
    LinearityScope linearity;
    const std::vector<GroupRun> runs = active_groups(*this, mode, with_mass, linearity);
    ZKElementDofsMapCache& kept_maps = *zk_element_dofs_maps(this, true);
    const ElementLoop loop{*this, mode, stiffness, mass, element_input, u, f, f_mass, with_mass, kind, &kept_maps,
                           location_record()};
    const DofsMapsInUse maps(kept_maps, *this);
    if (!runs.empty()) {
      if (threads == 0)
        compute_groups_in_turn(loop, runs);
      else
        compute_groups_side_by_side(loop, runs, threads, min_chunk_size_per_thread);
    }
    FE_Model_Ptr.set(this);
  }

  // Lumped masses on the mass diagonal.
  int at = 0;
  if (with_mass) {
    auto* lumped = dynamic_cast<AO<ZKRhsBC>*>(get_object_ptr(global_data_heap, "LUMPED_MASSES", at, -1, 0));
    if (lumped != nullptr) add_lumped_masses(*this, *mass, *lumped);
  }
  report_task(kind, text, 0, 0, 0);
}
