// The element loop over a chain of springs read through the input: assembly of
// stiffness, internal forces and mass against the closed form, the same numbers bit
// for bit with 0, 1 and 8 threads, activity by construction time, the linear setting
// of a linear analysis, scheduling, and element exceptions with their messages.
#include <gtest/gtest.h>

#include <omp.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ElementTestHost.h"
#include "Platform/FaultTranslator.h"
#include "Platform/Process.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFEModel/ZKGroupTmpHeapHold.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKSkyLineMatrix.h"
#include "ZKGlobalMatrix/ZKSkyLineTeam.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKFPExc.h"

namespace {

// What the spring type saw, per element index.
struct Seen {
  std::mutex lock;
  std::vector<int> calls, threads;
  std::vector<int> linearity;
  std::vector<int> failing;  // element indices that throw
  std::vector<int> faulting;  // element indices that fault
  std::vector<int> slow;      // element indices that take a millisecond
  std::vector<uint64_t> holds;  // the thread's hold of its scratch while the element ran
  // With a slow first element, it waits until a second thread has taken an element, so
  // that the order of the threads' first elements does not hang on the scheduler.
  std::condition_variable started;
  void (*fault)() = nullptr;
  bool another_thread_started(int self) const {
    for (int t : threads)
      if (t >= 0 && t != self) return true;
    return false;
  }
  void reset(int n) {
    calls.assign(static_cast<size_t>(n) + 1, 0);
    threads.assign(static_cast<size_t>(n) + 1, -1);
    holds.assign(static_cast<size_t>(n) + 1, 0);
    linearity.clear();
    failing.clear();
    faulting.clear();
    slow.clear();
  }
};
Seen seen;

// Faults of a damaged element: a read through a null pointer, a call through a pointer
// at data (a damaged virtual table).
volatile int fault_sink = 0;
void read_null() {
  int* volatile p = nullptr;
  fault_sink = *p;
}
const unsigned char not_code[16] = {};
void call_into_data() {
  void (*volatile target)() = reinterpret_cast<void (*)()>(reinterpret_cast<std::uintptr_t>(not_code));
  target();
  fault_sink = 1;
}

// Spring e between its two nodes, one dof each: k_e = 1 / (e + 2), mass 1 / (e + 5) on
// each node, internal forces (0.1 e k_e, -0.3 e k_e): values whose sums round
// differently in another order.
double k_of(int e) { return 1.0 / (e + 2.0); }
double m_of(int e) { return 1.0 / (e + 5.0); }

template <class T>
T& scratch(int slot) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  AB_UM<int, int>* indices = nullptr;
  get_object_ptr(heap, 1, indices);
  T* object = nullptr;
  get_object_ptr(heap, (*indices)(slot), object);
  return *object;
}

}  // namespace

class ZKTestSpring2_2D : public ZKElementType {
  ZK_DECLARE_OBJECT(ZKTestSpring2_2D, ZKElementType)

 public:
  ZKTestSpring2_2D() = default;
  ZKTestSpring2_2D(const ZKTestSpring2_2D&) = default;
  ZKTestSpring2_2D& operator=(const ZKTestSpring2_2D&) = default;
  void preset_finite_element(unsigned) override {
    number_of_nodes = 2;
    node_dofs.SetSize(2, -1);
    node_local_dofs.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      node_dofs(i) = 1u;
      node_local_dofs(i) = 0u;
    }
  }
  void set_finite_element(ZKElementGroup*, unsigned, int) override {
    std::lock_guard<std::mutex> guard(seen.lock);
    seen.linearity.push_back(linearity);
  }
  void calculate_element(ZKElementGroup* group, ZKElement* element, ZKGlobalVector*, unsigned mode) override {
    const int e = group->elements_map.get_id(element->element_id.get_ref_id(), -1, 0);
    {
      std::unique_lock<std::mutex> guard(seen.lock);
      ++seen.calls[static_cast<size_t>(e)];
      const int self = omp_get_thread_num();
      seen.threads[static_cast<size_t>(e)] = self;
      seen.holds[static_cast<size_t>(e)] = ZKGroupTmpHeapHold::held() != nullptr ? ZKGroupTmpHeapHold::serial() : 0;
      seen.started.notify_all();
      for (int f : seen.failing)
        if (f == e) throw_zk(ZKException, 303, "spring_is_sound");
      // Bounded only so that a loop left on one thread by busy processors still ends.
      if (!seen.slow.empty() && seen.slow.front() == e)
        seen.started.wait_for(guard, std::chrono::seconds(20), [&] { return seen.another_thread_started(self); });
    }
    for (int f : seen.faulting)
      if (f == e) seen.fault();
    for (int w : seen.slow)
      if (w == e) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double k = k_of(e);
    if (mode & 2u) {
      RMO& K = scratch<RMO>(1);
      K(1, 1) = K(2, 2) = k;
      K(1, 2) = K(2, 1) = -k;
    }
    if (mode & 4u) {
      RMO& M = scratch<RMO>(2);
      M(1, 1) = M(2, 2) = m_of(e);
      M(1, 2) = M(2, 1) = 0.0;
    }
    if (mode & 1u) {
      RCVO& F = scratch<RCVO>(3);
      F(1) = 0.1 * e * k;
      F(2) = -0.3 * e * k;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestSpring2_2D, ZKElementType, 1)

namespace {

class GlobalDataTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    saved_line = zk::platform::command_line();
    // Failures are reported on the error and message streams, without a box.
    zk::platform::set_command_line({"test", "/silent"});
  }
  void TearDown() override {
    zk::platform::set_command_line(saved_line);
    K.reset();
    M.reset();
    ProcessInputTest::TearDown();
  }

  // n springs in a chain over nodes 1..n+1 (or, as a hub, each from node e to node
  // n + 1), group 1 with the given extra group words.
  void build(int n, const std::string& group_words = "", bool hub = false,
             const std::function<void()>& before_numbering = nullptr) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    std::string text = "TASK DIMENSION 2\nJOINT COORDINATES";
    for (int i = 1; i <= n + 1; ++i) text += " " + std::to_string(i) + " " + std::to_string(i) + " 0";
    text += "\nELEMENT TYPE ID 1 TYPE \"ZKTestSpring2_2D\"\nELEMENT GROUP 1 TYPE 1 " + group_words +
            " INCIDENCES NNODES 2";
    for (int e = 1; e <= n; ++e)
      text += " " + std::to_string(e) + " " + std::to_string(e) + " " + std::to_string(hub ? n + 1 : e + 1);
    text += "\n";
    const Outcome r = run(text);
    ASSERT_EQ(r.number, -1) << r.text;
    FE_Model_Ptr.set(model.get());
    for (int i = 1; i <= model->nodes.GetSize(); ++i) model->nodes(i).active_dofs = 1u;
    model->global_forces.SetSize(model->nodes.GetSize(), -1);
    if (before_numbering) before_numbering();
    K = std::make_unique<ZKSkyLineMatrix>();
    M = std::make_unique<ZKSkyLineMatrix>();
    K->set_matrix_symmetry(1);
    K->set_up_global_dofs_mapping();
    M->set_matrix_symmetry(1);
    M->set_up_global_dofs_mapping();
    u.set_vector(K->get_number_of_dofs(), K->get_total_number_of_dofs());
    f.set_vector(K->get_number_of_dofs(), K->get_total_number_of_dofs());
    fm.set_vector(K->get_number_of_dofs(), K->get_total_number_of_dofs());
    u.zero();
    seen.reset(n);
  }
  void threads(int count, int chunk) {
    model->set_threads_use(count, chunk);
    if (count == 0) model->num_threads = 0;
  }
  zk_test::Raised pass(unsigned mode) {
    return zk_test::raised_by([&] { model->calculate_global_data(K.get(), M.get(), &f, &fm, &u, mode); });
  }
  int eq(int node) { return ZKGlobalMatrix::get_global_dof(node, 1, 0); }
  double k_entry(int a, int b) {
    int hint = 0;
    double* p = K->value_ptr(std::min(eq(a), eq(b)), std::max(eq(a), eq(b)), hint);
    return p != nullptr ? *p : 0.0;
  }
  double m_entry(int a) {
    int hint = 0;
    return *M->value_ptr(eq(a), eq(a), hint);
  }
  // Every global number the pass produced, in node order.
  std::vector<double> results() {
    std::vector<double> all;
    const int n = model->nodes.GetSize();
    for (int i = 1; i <= n; ++i) {
      all.push_back(k_entry(i, i));
      if (i < n) all.push_back(k_entry(i, n));
      all.push_back(m_entry(i));
      all.push_back(model->global_forces(i)(1));
    }
    return all;
  }

  std::unique_ptr<ZKSkyLineMatrix> K, M;
  ZKGlobalVector u, f, fm;
  std::vector<std::string> saved_line;
};

// Node i collects springs i - 1 and i: K_ii = k_{i-1} + k_i, K_{i,i+1} = -k_i,
// M_ii = m_{i-1} + m_i, F_i = -0.3 (i-1) k_{i-1} + 0.1 i k_i.
TEST_F(GlobalDataTest, AssemblesStiffnessForcesAndMassInOnePass) {
  ASSERT_NO_FATAL_FAILURE(build(6));
  threads(0, 0);
  ASSERT_EQ(pass(7).number, -1);
  for (int i = 1; i <= 7; ++i) {
    const double kl = i > 1 ? k_of(i - 1) : 0.0, kr = i < 7 ? k_of(i) : 0.0;
    const double ml = i > 1 ? m_of(i - 1) : 0.0, mr = i < 7 ? m_of(i) : 0.0;
    const double fl = i > 1 ? -0.3 * (i - 1) * k_of(i - 1) : 0.0, fr = i < 7 ? 0.1 * i * k_of(i) : 0.0;
    EXPECT_NEAR(k_entry(i, i), kl + kr, 1e-15) << i;
    if (i < 7) EXPECT_NEAR(k_entry(i, i + 1), -kr, 1e-15) << i;
    EXPECT_NEAR(m_entry(i), ml + mr, 1e-15) << i;
    EXPECT_NEAR(model->global_forces(i)(1), fl + fr, 1e-15) << i;
  }
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(seen.calls[static_cast<size_t>(e)], 1);
  // A second pass starts from zero.
  ASSERT_EQ(pass(7).number, -1);
  EXPECT_NEAR(k_entry(1, 1), k_of(1), 1e-15);
}

// 17000 springs on one hub node (more than one assembly window of at most 16384): the
// hub's entries sum 17000 terms, whose rounding depends on their order. 0, 1 and 8 threads, static and
// chunked scheduling, give the same numbers bit for bit, those of the element order.
TEST_F(GlobalDataTest, ResultDoesNotDependOnTheThreadCount) {
  const int n = 17000;
  ASSERT_NO_FATAL_FAILURE(build(n, "", true));
  threads(0, 0);
  ASSERT_EQ(pass(7).number, -1);
  const std::vector<double> reference = results();
  double forward = 0.0, backward = 0.0;
  for (int e = 1; e <= n; ++e) forward += k_of(e);
  for (int e = n; e >= 1; --e) backward += k_of(e);
  ASSERT_NE(forward, backward);  // the order shows in the sum
  EXPECT_EQ(k_entry(n + 1, n + 1), forward);
  struct Case {
    int threads, chunk;
  };
  for (const Case& c : {Case{1, 0}, Case{8, 0}, Case{8, 7}, Case{3, 1}}) {
    SCOPED_TRACE(c.threads * 100 + c.chunk);
    threads(c.threads, c.chunk);
    seen.reset(n);
    ASSERT_EQ(pass(7).number, -1);
    EXPECT_TRUE(results() == reference);
    int once = 0;
    for (int e = 1; e <= n; ++e) once += seen.calls[static_cast<size_t>(e)] == 1 ? 1 : 0;
    EXPECT_EQ(once, n);
  }
}

// NUM_THREADS 4 without a chunk size: each thread starts on a block of its own, and one
// whose block is done takes half of the largest block left, so that the costly elements
// at the start of the group are shared by the threads instead of filling the first
// thread's block while the others wait; each still once.
// Where the processors are busy the loop wakes no thread and runs on the caller: the
// sharing shows only where a second thread took part. The first costly element waits
// for a second thread, so a thread that a loaded machine starts late still finds costly
// elements left.
TEST_F(GlobalDataTest, CostlyElementsAreSharedByTheThreads) {
  ASSERT_NO_FATAL_FAILURE(build(400));
  for (int e = 1; e <= 40; ++e) seen.slow.push_back(e);
  threads(4, 0);
  if (ZKSkyLineTeam::idle_processors(4) < 2) GTEST_SKIP() << "no two processors idle";
  ASSERT_EQ(pass(2).number, -1);
  std::vector<int> costly_on(4, 0);
  std::set<int> working;
  for (int e = 1; e <= 400; ++e) {
    EXPECT_EQ(seen.calls[static_cast<size_t>(e)], 1) << e;
    const int t = seen.threads[static_cast<size_t>(e)];
    ASSERT_TRUE(t >= 0 && t < 4) << e;
    working.insert(t);
    if (e <= 40) ++costly_on[static_cast<size_t>(t)];
  }
  if (working.size() < 2) {
    seen.slow.clear();
    GTEST_SKIP() << "the loop ran on one thread: the processors were busy";
  }
  int sharing = 0;
  for (int n : costly_on) sharing += n > 0 ? 1 : 0;
  EXPECT_GE(sharing, 2) << "the costly elements ran on one thread";
  seen.slow.clear();
}

// NUM_THREADS 4 without a chunk size: the threads compute runs of consecutive elements,
// as the blocks of a static loop, not elements dealt out one by one; a thread that takes
// half of another's block adds at most two runs, and the largest block left is the one
// halved, so that each thread's block splits at most some log2 of its length times.
TEST_F(GlobalDataTest, ThreadsComputeRunsOfConsecutiveElements) {
  const int n = 16000;
  ASSERT_NO_FATAL_FAILURE(build(n));
  threads(4, 0);
  if (ZKSkyLineTeam::idle_processors(4) < 2) GTEST_SKIP() << "no two processors idle";
  seen.reset(n);
  seen.slow.push_back(1);  // waits for a second thread: the caller alone would take every block
  ASSERT_EQ(pass(2).number, -1);
  seen.slow.clear();
  int runs = 1;
  std::set<int> working;
  for (int e = 1; e <= n; ++e) {
    ASSERT_EQ(seen.calls[static_cast<size_t>(e)], 1) << e;
    working.insert(seen.threads[static_cast<size_t>(e)]);
    if (e > 1 && seen.threads[static_cast<size_t>(e)] != seen.threads[static_cast<size_t>(e - 1)]) ++runs;
  }
  if (working.size() < 2) GTEST_SKIP() << "the loop ran on one thread: the processors were busy";
  EXPECT_LE(runs, 4 + 2 * 4 * 14) << "elements dealt out one by one";
}

// The type is set up once per thread and group, also over several assembly windows: as
// many set-ups as threads took elements (at most 4; fewer where processors are busy).
TEST_F(GlobalDataTest, TypeSetUpOncePerThread) {
  ASSERT_NO_FATAL_FAILURE(build(17000, "", true));
  threads(4, 0);
  ASSERT_EQ(pass(2).number, -1);
  std::set<int> working;
  for (int e = 1; e <= 17000; ++e) working.insert(seen.threads[static_cast<size_t>(e)]);
  EXPECT_LE(working.size(), 4u);
  EXPECT_EQ(seen.linearity.size(), working.size());
  threads(0, 0);
  seen.reset(17000);
  ASSERT_EQ(pass(2).number, -1);
  EXPECT_EQ(seen.linearity.size(), 1u);
}

// Each thread holds its scratch once for all the elements it computes in a window, so
// that an element type keeps what it found there from element to element: 17000
// elements in two windows on 4 threads show at most two holds per thread, each held.
TEST_F(GlobalDataTest, ThreadHoldsItsScratchOncePerWindow) {
  ASSERT_NO_FATAL_FAILURE(build(17000, "", true));
  threads(4, 0);
  ASSERT_EQ(pass(2).number, -1);
  std::vector<std::set<uint64_t>> holds_of(4);
  for (int e = 1; e <= 17000; ++e) {
    const int t = seen.threads[static_cast<size_t>(e)];
    ASSERT_TRUE(t >= 0 && t < 4) << e;
    ASSERT_NE(seen.holds[static_cast<size_t>(e)], 0u) << "element " << e << " ran without a hold";
    holds_of[static_cast<size_t>(t)].insert(seen.holds[static_cast<size_t>(e)]);
  }
  for (int t = 0; t < 4; ++t) EXPECT_LE(holds_of[static_cast<size_t>(t)].size(), 2u) << "thread " << t;
}

// A group active from time 2 is skipped at time 1 and computed at 2 and 2 - 1e-11.
TEST_F(GlobalDataTest, GroupActiveFromItsConstructionTime) {
  for (double time : {1.0, 2.0, 2.0 - 1e-11}) {
    SCOPED_TRACE(time);
    ASSERT_NO_FATAL_FAILURE(build(3, "CONSTRUCT_TIME_DEPEND_ACTIVE GROUP_CONSTRUCT_TIME 2.0"));
    model->current_time = time;
    threads(0, 0);
    ASSERT_EQ(pass(1).number, -1);
    EXPECT_EQ(seen.calls[1], time < 1.5 ? 0 : 1);
    if (time < 1.5)
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(model->global_forces(i)(1), 0.0);
  }
}

// A linear analysis computes nonlinear and seminonlinear types as linear; the type keeps
// its own setting afterwards.
TEST_F(GlobalDataTest, LinearAnalysisComputesTypesAsLinear) {
  struct Case {
    int method, own, computed;
  };
  for (const Case& c : {Case{0, ZK_ELTYPE_NONLINEAR, ZK_ELTYPE_LINEAR}, Case{1, ZK_ELTYPE_SEMINONLINEAR, ZK_ELTYPE_LINEAR},
                        Case{1, ZK_ELTYPE_NONLINEAR, ZK_ELTYPE_NONLINEAR}}) {
    ASSERT_NO_FATAL_FAILURE(build(2));
    threads(0, 0);
    model->solution_method = c.method;
    ZKElementType* type = model->element_groups(1).get_element_type(model.get());
    type->linearity = c.own;
    ASSERT_EQ(pass(2).number, -1);
    ASSERT_EQ(seen.linearity.size(), 1u);
    EXPECT_EQ(seen.linearity[0], c.computed);
    EXPECT_EQ(type->linearity, c.own);
  }
}

// Two failing elements of a sequential run: the first is reported with its label and
// counted, the second is never computed, and the run ends with 357 and 1.
TEST_F(GlobalDataTest, ElementExceptionEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(build(6));
  threads(0, 0);
  seen.failing = {3, 5};
  const zk_test::Raised r = pass(2);
  EXPECT_EQ(r.number, 357);
  EXPECT_NE(r.text.find("Single thread exception occurred 1 times. Execution terminated!"), std::string::npos)
      << r.text;
  EXPECT_NE(err.str().find("spring_is_sound"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("\nwhile computing request 2 for : element id: 3, group id: 1"), std::string::npos)
      << err.str();
  EXPECT_EQ(seen.calls[5], 0);
  EXPECT_EQ(seen.calls[6], 0);
  EXPECT_EQ(ZKException::number_of_mthread_exceptions, 0);

  // In parallel the same failure ends the run with 345.
  ASSERT_NO_FATAL_FAILURE(build(60));
  threads(4, 0);
  seen.failing = {30};
  const zk_test::Raised p = pass(2);
  EXPECT_EQ(p.number, 345);
  EXPECT_NE(p.text.find("Multiple thread exception occurred"), std::string::npos) << p.text;
}

// A fault in an element (as the console runs, with the fault translator) or its memory
// running out is caught on the thread that computes it, inside the parallel region, and
// ends the run after the loop with its message and the element, as any exception does;
// 0, 1 and 4 threads.
TEST_F(GlobalDataTest, ElementFaultEndsTheRunWithItsMessage) {
  ZKFaultTranslatorScope translator;
  struct Case {
    const char* name;
    void (*fault)();
    const char* message;
    bool memory_fault;  // the sanitizers' to report in their builds
  };
  const Case cases[] = {
      {"read through null", read_null, "System exception: Access violation", true},
      {"call into data", call_into_data, "System exception: Access violation", true},
      {"memory exhausted", [] { throw_zk(ZKAllocExc, 401); }, "Allocation of internal variable(s) failed.", false},
  };
  for (const Case& c : cases) {
    if (c.memory_fault && !zk::platform::handles_fault_signal(SIGSEGV)) continue;
    for (const int count : {0, 1, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(count));
      ASSERT_NO_FATAL_FAILURE(build(60));
      threads(count, 0);
      seen.faulting = {30};
      seen.fault = c.fault;
      err.str("");
      const zk_test::Raised r = pass(2);
      EXPECT_EQ(r.number, count < 2 ? 357 : 345) << r.text;
      EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
      EXPECT_NE(err.str().find("element id: 30, group id: 1"), std::string::npos) << err.str();
      EXPECT_EQ(ZKException::number_of_mthread_exceptions, 0);
      // The next pass over sound elements runs as before.
      seen.faulting.clear();
      EXPECT_EQ(pass(2).number, -1);
    }
  }
}

// A type with IGNORE_ELEMENT_TYPE_EXCEPTION reports the failure and goes on.
TEST_F(GlobalDataTest, IgnoredElementExceptionsLetTheRunGoOn) {
  ASSERT_NO_FATAL_FAILURE(build(6));
  threads(0, 0);
  model->element_groups(1).get_element_type(model.get())->processing_flags |= ZK_IGNORE_ELEMENT_TYPE_EXCEPTION;
  seen.failing = {3};
  EXPECT_EQ(pass(2).number, -1);
  EXPECT_NE(err.str().find("element id: 3, group id: 1"), std::string::npos) << err.str();
  for (int e = 4; e <= 6; ++e) EXPECT_EQ(seen.calls[static_cast<size_t>(e)], 1);
}

// Groups that are all inactive leave the internal forces zero.
TEST_F(GlobalDataTest, InactiveGroupsComputeNothing) {
  ASSERT_NO_FATAL_FAILURE(build(3, "INACTIVE"));
  threads(0, 0);
  for (int i = 1; i <= 4; ++i) model->global_forces(i)(1) = 7.0;
  ASSERT_EQ(pass(1).number, -1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(model->global_forces(i)(1), 0.0);
  EXPECT_EQ(seen.calls[1], 0);
}

// A recovery pass leaves out the groups of a type that recovers nothing, alone or with
// threads; the type's other passes, those that recover with more besides, and a type
// that recovers keep every element. A copy of the type keeps the setting.
TEST_F(GlobalDataTest, RecoveryPassesLeaveOutTypesThatRecoverNothing) {
  const struct Case {
    bool recovers_nothing;
    unsigned mode;
    int calls;
  } cases[] = {{false, 0x20u, 1}, {true, 0x20u, 0}, {true, 0x21u, 1}, {true, 0x1u, 1}, {true, 0x2u, 1}};
  for (int count : {0, 8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << count << " threads, mode " << c.mode << ", " << c.recovers_nothing);
      ASSERT_NO_FATAL_FAILURE(build(40));
      threads(count, 1);
      ZKElementType* type = model->element_groups(1).get_element_type(model.get());
      type->recovers_nothing = c.recovers_nothing;
      ASSERT_EQ(pass(c.mode).number, -1);
      for (int e = 1; e <= 40; ++e) ASSERT_EQ(seen.calls[static_cast<size_t>(e)], c.calls) << e;
    }
  }
  ZKTestSpring2_2D original;
  original.recovers_nothing = true;
  const ZKTestSpring2_2D copy(original);
  EXPECT_TRUE(copy.recovers_nothing);
  ZKTestSpring2_2D assigned;
  assigned = original;
  EXPECT_TRUE(assigned.recovers_nothing);
}
}  // namespace

namespace {

// Springs 1-2 and 2-3, node 3 tied to node 2 (u3 = 0.5 u2), lumped masses 4 at node 2
// and 8 at node 3: M_22 = m_1 + m_2 + 0.25 m_2 (spring 2's mass at the slave) + 4
// + 8 * 0.5 * 0.5 (the slave's lumped mass seen through its master), M_11 = m_1.
TEST_F(GlobalDataTest, LumpedMassesOnFreeAndSlaveDofs) {
  ASSERT_NO_FATAL_FAILURE(build(2, "", false, [&] {
    model->solve_lhs_bcs = 0;
    model->supports.SetSize(1, -1);
    model->supports(1).add_slave(3, 1);
    model->supports(1).add_master(2, 1, 0.5);
    model->rhs_bcs.SetSize(2, -1);
    for (int r = 1; r <= 2; ++r) {
      model->rhs_bcs(r).add_node(r + 1, 1);
      model->rhs_bcs(r).value = 4.0 * r;
      model->rhs_bcs(r).type = ZKRhsBC::LUMPED_MASS;
    }
    model->move_lumped_masses_from_load();
  }));
  threads(0, 0);
  ASSERT_EQ(pass(4).number, -1);
  EXPECT_NEAR(m_entry(2), m_of(1) + 1.25 * m_of(2) + 4.0 + 8.0 * 0.25, 1e-15);
  EXPECT_NEAR(m_entry(1), m_of(1), 1e-15);
  // Without a mass matrix nothing is added and nothing fails.
  EXPECT_EQ(zk_test::raised_by([&] { model->calculate_global_data(K.get(), nullptr, &f, nullptr, &u, 6); }).number, -1);
}

}  // namespace

namespace {

// The progress texts of a pass: what is assembled, the report kind and the elements of
// the active groups.
struct TaskRecorder : ZKFEMProgressReport {
  struct Task {
    unsigned level;
    std::string text;
    int flag, value;
    unsigned phase;
  };
  std::vector<Task> tasks;
  void report_task(unsigned level, CString& text, int flag, int value, unsigned phase) override {
    tasks.push_back({level, text.GetString(), flag, value, phase});
  }
  void report_location(unsigned, AB_UM<int, int>&) override {}
  void report_message(int, const char*, int, const char*, const char* const*, int) override {}
};

TEST_F(GlobalDataTest, ProgressTextsNameWhatIsAssembled) {
  struct Case {
    const char* group_words;
    unsigned mode;
    bool with_mass;
    const char* text;
    unsigned kind;
    int elements;
  };
  const Case cases[] = {
      {"INACTIVE", 1, true, "Assembling: Internal Forces", 4, 0},
      {"", 6, true, "Assembling: Stiffness Mass Matrix", 3, 3},
      {"", 4, true, "Assembling: Mass Matrix", 10, 3},
      {"", 4, false, "Assembling:", 0, 3},
      {"", 8, true, "Assembling: Stiffness", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_NO_FATAL_FAILURE(build(3, c.group_words));
    threads(0, 0);
    auto* recorder = new TaskRecorder;
    model->set_progress_report(recorder);
    ASSERT_EQ(zk_test::raised_by([&] {
                model->calculate_global_data(K.get(), c.with_mass ? M.get() : nullptr, &f, &fm, &u, c.mode);
              }).number,
              -1);
    ASSERT_EQ(recorder->tasks.size(), 2u);
    EXPECT_EQ(recorder->tasks[0].text, c.text);
    EXPECT_EQ(recorder->tasks[0].level, c.kind);
    EXPECT_EQ(recorder->tasks[0].flag, 2);
    EXPECT_EQ(recorder->tasks[0].value, c.elements);
    EXPECT_EQ(recorder->tasks[0].phase, 1u);
    EXPECT_EQ(recorder->tasks[1].phase, 0u);
  }
}

}  // namespace
