/*
 * Turns hardware faults into C++ exceptions and checks each stage of that path. Small functions
 * provoke one kind of fault each, the per-thread trap mask decides whether a floating-point fault
 * is raised at all, and the installed translator gets signal, code and address and throws them to
 * a normal catch block. Both fixtures start with no traps and put the old mask back; the second
 * also installs the throwing translator and reinstates the one it found. The last tests follow the
 * signal actions through install and remove, which have to be paired in the right order.
 */
#include "Platform/FaultTranslator.h"
#include "Platform/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <thread>

namespace zp = zk::platform;

namespace {

struct test_fault {
  int signal;
  int code;
  void* address;
};

// Never returns: control leaves by the exception and goes on in the catch block around the
// faulting code.
void throwing_translator(int signal, int code, void* address) { throw test_fault{signal, code, address}; }
// Returns normally, which declines the fault and leaves it to the action that would apply without
// a translator.
void returning_translator(int, int, void*) {}

// Volatile operands keep the compiler from working out the results in advance, and volatile sinks
// keep it from dropping them; either would remove the instruction meant to fault.
volatile double zero = 0.0;
volatile double one = 1.0;
volatile double huge_value = DBL_MAX;
volatile int int_zero = 0;
volatile int int_one = 1;
volatile double double_sink;
volatile int int_sink;

void float_divide_by_zero() { double_sink = one / zero; }
void float_invalid() { double_sink = zero / zero; }
void float_overflow() { double_sink = huge_value * 2.0; }
void integer_divide_by_zero() { int_sink = int_one / int_zero; }
void read_unmapped() {
  // Address 16 lies in the lowest page, which a Linux process normally has not mapped. The
  // volatile pointer hides the constant from the compiler.
  int* volatile p = reinterpret_cast<int*>(16);
  int_sink = *p;
}
// A call through a pointer that points at data, not code (a damaged virtual table).
const unsigned char not_code[16] = {};
// The array is mapped but not executable, so fetching the first instruction fails with an access
// error and not a mapping error, and the reported address is the call target itself.
void call_into_data() {
  void (*volatile target)() = reinterpret_cast<void (*)()>(reinterpret_cast<std::uintptr_t>(not_code));
  target();
  int_sink = 1;  // keeps the call from being the last instruction
}

// Starts each test with all traps off and puts the former set back, as the mask belongs to the
// thread and would carry over into later tests.
class TrapMaskTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = zp::set_fp_traps(0); }
  void TearDown() override { zp::set_fp_traps(saved_); }
  unsigned saved_ = 0;
};

TEST_F(TrapMaskTest, EachCallReturnsTheTrapsBeforeIt) {
  // Steps applied in order; "before" is the trap set each call must report.
  struct Step {
    char op;  // 'e' enable, 'd' disable, 's' set
    unsigned mask;
    unsigned before;
    unsigned after;
  };
  const unsigned ido = zp::fp_invalid | zp::fp_divide_by_zero | zp::fp_overflow;
  // The rows form a chain: each "before" is the "after" of the row above, so rows can't be moved
  // or inserted alone. Enabling adds to the set, disabling takes away and setting replaces it,
  // which is why the fourth row ends with underflow only.
  const Step steps[] = {
      {'e', zp::fp_divide_by_zero, 0, zp::fp_divide_by_zero},
      {'e', zp::fp_invalid | zp::fp_overflow, zp::fp_divide_by_zero, ido},
      {'d', zp::fp_overflow, ido, zp::fp_invalid | zp::fp_divide_by_zero},
      {'s', zp::fp_underflow, zp::fp_invalid | zp::fp_divide_by_zero, zp::fp_underflow},
      {'e', zp::fp_all_traps, zp::fp_underflow, zp::fp_all_traps},
      {'d', zp::fp_all_traps, zp::fp_all_traps, 0},
      {'s', ido | 0x1000u, 0, ido},  // bits beyond the five traps are ignored
  };
  for (const auto& s : steps) {
    unsigned before = s.op == 'e' ? zp::enable_fp_traps(s.mask)
                      : s.op == 'd' ? zp::disable_fp_traps(s.mask)
                                    : zp::set_fp_traps(s.mask);
    EXPECT_EQ(before, s.before) << s.op << " " << s.mask;
    EXPECT_EQ(zp::current_fp_traps(), s.after) << s.op << " " << s.mask;
  }
}

TEST_F(TrapMaskTest, ScopedTrapsRestoreThePreviousSet) {
  zp::enable_fp_traps(zp::fp_overflow);
  {
    // The guard replaces the set instead of adding to it, so overflow is off inside the block.
    zp::scoped_fp_traps guard(zp::fp_invalid | zp::fp_divide_by_zero);
    EXPECT_EQ(guard.previous(), zp::fp_overflow);
    EXPECT_EQ(zp::current_fp_traps(), zp::fp_invalid | zp::fp_divide_by_zero);
    zp::scoped_fp_traps none(0);
    EXPECT_EQ(zp::current_fp_traps(), 0u);
  }
  // The guards end in reverse order: the inner one brings back invalid and divide-by-zero, then
  // the outer one brings back overflow.
  EXPECT_EQ(zp::current_fp_traps(), zp::fp_overflow);
}

TEST_F(TrapMaskTest, EnablingClearsAPendingFlagAndMaskedFaultsGiveIeeeResults) {
  // With the trap masked the division just returns infinity and leaves a sticky status flag
  // behind.
  float_divide_by_zero();
  EXPECT_TRUE(std::isinf(double_sink));
  ASSERT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
  // The flag belongs to an operation already finished; enabling the trap clears it, so the flag
  // can't be taken for a fault made afterwards.
  zp::enable_fp_traps(zp::fp_divide_by_zero);
  EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO), 0);
}

class FaultTranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_traps_ = zp::set_fp_traps(0);
    previous_ = zp::install_fault_translator(throwing_translator);
  }
  void TearDown() override {
    // Also runs after tests that have removed the translator themselves, so removing with none
    // installed has to be allowed.
    zp::remove_fault_translator();
    if (previous_) zp::install_fault_translator(previous_);
    zp::set_fp_traps(saved_traps_);
  }
  unsigned saved_traps_ = 0;
  zp::fault_translator previous_ = nullptr;
};

struct FaultCase {
  const char* name;
  void (*operation)();
  unsigned traps;
  int signal;
  int code;
  // False for arithmetic faults: there the address is that of the faulting instruction, which the
  // test can't know beforehand.
  bool check_address;
  void* address;
};

TEST_F(FaultTranslatorTest, FaultsReachTheCatchHandlerTwiceInARow) {
  // The traps column arms only what a case needs. Integer division and memory faults need no trap;
  // the unmapped read arms one anyway, to show that an unrelated fault leaves the mask as it was.
  const FaultCase cases[] = {
      {"float division by zero", float_divide_by_zero, zp::fp_divide_by_zero, SIGFPE,
       zp::fault_fpe_fltdiv, false, nullptr},
      {"float invalid 0/0", float_invalid, zp::fp_invalid, SIGFPE, zp::fault_fpe_fltinv, false, nullptr},
      {"float overflow", float_overflow, zp::fp_overflow | zp::fp_invalid, SIGFPE,
       zp::fault_fpe_fltovf, false, nullptr},
      {"integer division by zero", integer_divide_by_zero, 0, SIGFPE, zp::fault_fpe_intdiv, false,
       nullptr},
      {"read of an unmapped address", read_unmapped, zp::fp_divide_by_zero, SIGSEGV,
       zp::fault_segv_maperr, true, reinterpret_cast<void*>(16)},
      {"call into data", call_into_data, 0, SIGSEGV, zp::fault_segv_accerr, true,
       const_cast<unsigned char*>(not_code)},
  };
  for (const auto& c : cases) {
    if (!zp::handles_fault_signal(c.signal)) continue;  // left to the sanitizers
    zp::set_fp_traps(c.traps);
    // One round would not be enough: if the first fault left the signal blocked or the traps
    // masked, only the second would show it.
    for (int round = 1; round <= 2; ++round) {
      bool caught = false;
      try {
        c.operation();
      } catch (const test_fault& f) {
        caught = true;
        EXPECT_EQ(f.signal, c.signal) << c.name;
        EXPECT_EQ(f.code, c.code) << c.name;
        if (c.check_address) EXPECT_EQ(f.address, c.address) << c.name;
      }
      EXPECT_TRUE(caught) << c.name << ", round " << round;
      // The handler puts back the traps of the faulting code and leaves no flag pending.
      EXPECT_EQ(zp::current_fp_traps(), c.traps) << c.name;
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << c.name;
    }
  }
}

TEST_F(FaultTranslatorTest, FaultOnAnotherThreadIsCaughtThere) {
  int code = 0;
  std::thread worker([&code] {
    zp::set_fp_traps(zp::fp_divide_by_zero);  // traps belong to each thread
    // The exception has to be caught on this thread, since one that leaves a thread function ends
    // the process. Only the code goes back, and join() orders its write before the read.
    try {
      float_divide_by_zero();
    } catch (const test_fault& f) {
      code = f.code;
    }
    zp::set_fp_traps(0);
  });
  worker.join();
  EXPECT_EQ(code, zp::fault_fpe_fltdiv);
}

// Each thread of a parallel region catches its own faults inside the region (an exception
// leaving it would end the process).
TEST_F(FaultTranslatorTest, FaultsInAParallelRegionAreCaughtByTheirThreads) {
  if (!zp::handles_fault_signal(SIGSEGV)) GTEST_SKIP() << "memory faults are the sanitizers'";
  // The reduction gives each thread private counters that start at 0 and are added up at the end
  // of the region.
  int caught = 0, threads = 0;
#pragma omp parallel num_threads(4) reduction(+ : caught, threads)
  {
    ++threads;
    for (void (*fault)() : {call_into_data, read_unmapped}) {
      try {
        fault();
      } catch (const test_fault& f) {
        if (f.signal == SIGSEGV) ++caught;
      }
    }
  }
  // The runtime may form a team smaller than four, so the target is two faults per thread actually
  // counted: 8 for four threads, 2 for one.
  EXPECT_GE(threads, 1);
  EXPECT_EQ(caught, 2 * threads);
}

TEST_F(FaultTranslatorTest, InstallReturnsThePreviousTranslator) {
  // The fixture has installed the throwing translator, so this call returns it; the next call
  // swaps it back in.
  EXPECT_EQ(zp::install_fault_translator(returning_translator), throwing_translator);
  EXPECT_EQ(zp::install_fault_translator(throwing_translator), returning_translator);
  EXPECT_EQ(zp::current_fault_translator(), throwing_translator);
}

TEST_F(FaultTranslatorTest, MaskedFloatFaultIsNoFault) {
  // Divide-by-zero is left masked. Traps work by kind, so 1/0 still yields infinity while the
  // other two are armed.
  zp::set_fp_traps(zp::fp_invalid | zp::fp_overflow);
  EXPECT_NO_THROW(float_divide_by_zero());
  EXPECT_TRUE(std::isinf(double_sink));
}

using FaultTranslatorDeathTest = FaultTranslatorTest;

TEST_F(FaultTranslatorDeathTest, TranslatorThatReturnsLeavesTheDefaultAction) {
  // This style runs the test program afresh for the child instead of only forking, which would
  // copy just the calling thread of a process that may already have an OpenMP team.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zp::install_fault_translator(returning_translator);
        integer_divide_by_zero();
      },
      ::testing::KilledBySignal(SIGFPE), "");
}

TEST_F(FaultTranslatorDeathTest, RemovedTranslatorLeavesTheFaultToTheEarlierHandler) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without the translator the fault ends the process (a sanitizer's handler may exit instead
  // of dying by the signal).
  EXPECT_DEATH(
      {
        zp::remove_fault_translator();
        integer_divide_by_zero();
      },
      "");
}

TEST_F(FaultTranslatorTest, RemoveRestoresTheSignalActionsFoundAtInstall) {
  // The fixture's translator has to go first, or "before" would record its handler instead of the
  // action found at install.
  zp::remove_fault_translator();
  for (int signal : {SIGFPE, SIGSEGV, SIGBUS, SIGILL}) {
    struct sigaction before {}, installed {}, after {};
    sigaction(signal, nullptr, &before);
    zp::install_fault_translator(throwing_translator);
    sigaction(signal, nullptr, &installed);
    zp::remove_fault_translator();
    sigaction(signal, nullptr, &after);
    if (zp::handles_fault_signal(signal)) {
      EXPECT_NE(installed.sa_flags & SA_SIGINFO, 0) << signal;
      // SA_SIGINFO delivers the code and the address. SA_NODEFER keeps the signal unblocked while
      // the handler runs, so leaving by an exception can't leave it blocked.
      EXPECT_NE(installed.sa_flags & SA_NODEFER, 0) << signal;
      EXPECT_NE(reinterpret_cast<void*>(installed.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction))
          << signal;
    } else {
      // A signal left to the sanitizers must keep its handler even while the translator is
      // installed.
      EXPECT_EQ(reinterpret_cast<void*>(installed.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction))
          << signal;
    }
    EXPECT_EQ(reinterpret_cast<void*>(after.sa_sigaction), reinterpret_cast<void*>(before.sa_sigaction))
        << signal;
    EXPECT_EQ(after.sa_flags, before.sa_flags) << signal;
  }
}

// volatile sig_atomic_t is the type the language provides for values a signal handler writes and
// normal code reads.
volatile sig_atomic_t earlier_handler_calls = 0;
volatile sig_atomic_t earlier_handler_code = 0;
void earlier_handler(int, siginfo_t* info, void*) {
  earlier_handler_calls = earlier_handler_calls + 1;
  earlier_handler_code = info != nullptr ? info->si_code : 0;
}

// What a sanitizer or fuzzer installs before the engine still sees what the engine does
// not translate.
TEST_F(FaultTranslatorTest, UntranslatedSignalsGoToTheHandlerFoundAtInstall) {
  // The order matters: the test's handler must be in place before the translator is installed,
  // because the actions found at install are the ones that get the untranslated signals.
  zp::remove_fault_translator();
  struct sigaction original {}, earlier {};
  earlier.sa_sigaction = earlier_handler;
  earlier.sa_flags = SA_SIGINFO;
  sigemptyset(&earlier.sa_mask);
  ASSERT_EQ(sigaction(SIGFPE, &earlier, &original), 0);
  earlier_handler_calls = 0;
  zp::install_fault_translator(throwing_translator);
  raise(SIGFPE);  // sent, not raised by an instruction: never translated
  EXPECT_EQ(earlier_handler_calls, 1);
  // On Linux a signal sent by a process has a code of 0 or below, while a fault raised by the
  // kernel has a positive one.
  EXPECT_LE(earlier_handler_code, 0);
  // Removing puts earlier_handler back, so the original action can be restored only after it; the
  // other way round earlier_handler would stay installed.
  zp::remove_fault_translator();
  sigaction(SIGFPE, &original, nullptr);
}

}  // namespace
