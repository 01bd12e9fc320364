/*
 * Follows a hardware fault from its code or signal to the numbered ZKFPExc that a C++ catch
 * receives. The first tests check the mapping tables and the translator by direct calls, without a
 * real fault. The fixture tests then switch the processor traps on, cause real faults and check
 * that the earlier trap state comes back. Trap masks, the translator and the command line outlast
 * a single test, so the fixture and the scope objects have to restore them.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cfloat>
#include <string>
#include <vector>

#include "Platform/FaultTranslator.h"
#include "Platform/FloatingPoint.h"
#include "Platform/Process.h"
#include "ZKUtils/ZKFPExc.h"

namespace zp = zk::platform;

namespace {

TEST(ExceptionFault, FaultCodesMapToTheirMessages) {
  struct Case {
    unsigned int code;
    int number;
  };
  // Two codes without a message of their own, 0x12345678 and 0, both end at the general number
  // 910.
  const std::vector<Case> cases = {
      {zk_fault_code::flt_inexact_result, 801},      {zk_fault_code::flt_divide_by_zero, 802},
      {zk_fault_code::flt_denormal_operand, 803},    {zk_fault_code::flt_invalid_operation, 804},
      {zk_fault_code::flt_overflow, 805},            {zk_fault_code::flt_stack_check, 806},
      {zk_fault_code::flt_underflow, 807},           {zk_fault_code::flt_multiple_faults, 808},
      {zk_fault_code::flt_multiple_traps, 809},      {zk_fault_code::access_violation, 901},
      {zk_fault_code::datatype_misalignment, 902},   {zk_fault_code::array_bounds_exceeded, 903},
      {zk_fault_code::illegal_instruction, 904},     {zk_fault_code::int_divide_by_zero, 905},
      {zk_fault_code::int_overflow, 906},            {zk_fault_code::invalid_handle, 907},
      {zk_fault_code::noncontinuable_exception, 908}, {zk_fault_code::stack_overflow, 909},
      {0x12345678u, 910},                            {0u, 910},
  };
  for (const Case& c : cases) EXPECT_EQ(ZKfp_fault_message_number(c.code), c.number) << std::hex << c.code;
}

TEST(ExceptionFault, SignalsMapToFaultCodes) {
  struct Case {
    int signal, code;
    int number;
  };
  // The expected number comes from two steps: signal and detail code give a fault code, which
  // gives the message number. The detail can decide the result: SIGBUS gives 902 for misalignment
  // but 901 for a bad address. An unknown detail such as 99 falls through to 910.
  const std::vector<Case> cases = {
      {SIGFPE, FPE_FLTDIV, 802}, {SIGFPE, FPE_FLTINV, 804}, {SIGFPE, FPE_FLTOVF, 805},
      {SIGFPE, FPE_FLTUND, 807}, {SIGFPE, FPE_FLTRES, 801}, {SIGFPE, FPE_FLTSUB, 903},
      {SIGFPE, FPE_INTDIV, 905}, {SIGFPE, FPE_INTOVF, 906}, {SIGSEGV, SEGV_MAPERR, 901},
      {SIGSEGV, SEGV_ACCERR, 901}, {SIGBUS, BUS_ADRALN, 902}, {SIGBUS, BUS_ADRERR, 901},
      {SIGILL, ILL_ILLOPC, 904}, {SIGFPE, 99, 910},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZKfp_fault_message_number(ZKfp_fault_code_of_signal(c.signal, c.code)), c.number)
        << c.signal << " " << c.code;
}

TEST(ExceptionFault, TranslatorRaisesAtItsFixedSourcePosition) {
  try {
    ZKfp_to_cpp_seTransFunction(zk_fault_code::flt_overflow, nullptr);
  } catch (ZKFPExc* e) {
    EXPECT_EQ(e->get_exception_id(), 805);
    EXPECT_STREQ(e->get_module_name(), "ZKUtils_MFC");
    const std::string text(e->get_full_exception_msg());
    // A time stamp follows this head in the message, so only head.size() characters are compared.
    const std::string head =
        "ZKFPExc: Floating point exception: Overflow\nSource line: 110, file: Sources/ZKUtils/ZKFPExc_ComDef, "
        "last modified at: ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    e->Delete();
  }
}

// ---- real faults with the traps switched on ----

volatile double zero = 0.0;
// Volatile operands stop the compiler from working out these operations in advance; they have to
// run on the processor while the traps are on.
volatile double one = 1.0;
volatile double huge_value = DBL_MAX;
volatile int int_zero = 0;
volatile int int_one = 1;
// Writing to a volatile sink keeps the operation from being dropped as unused.
volatile double double_sink;
volatile int int_sink;

void float_divide_by_zero() { double_sink = one / zero; }
void float_invalid() { double_sink = zero / zero; }
void float_overflow() { double_sink = huge_value * 2.0; }
// The faults are the point here: keep the undefined-behaviour checker out of them.
__attribute__((no_sanitize("undefined"))) void integer_divide_by_zero() { int_sink = int_one / int_zero; }
__attribute__((no_sanitize("undefined"))) void read_null() {
  // The pointer itself is volatile, so the compiler cannot rely on it being null and has to emit
  // the read.
  int* volatile p = nullptr;
  int_sink = *p;
}

// "/catch_fp_instructs" on the command line, traps and translator put back afterwards.
class TrapSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_line_ = zp::command_line();
    // Switches every trap off and keeps the mask that was in force, so a test starts from a known
    // state and TearDown() can put the old mask back.
    saved_traps_ = zp::set_fp_traps(0);
  }
  void TearDown() override {
    zp::set_fp_traps(saved_traps_);
    zp::set_command_line(saved_line_);
  }
  static void with_switch(bool on) {
    std::vector<std::string> line = {"Test_ZKUtils_MFC64"};
    // The mixed case is deliberate input: the switch has to be recognised whatever its spelling in
    // capitals.
    if (on) line.push_back("/Catch_FP_Instructs");
    zp::set_command_line(line);
  }

 private:
  std::vector<std::string> saved_line_;
  unsigned saved_traps_ = 0;
};

TEST_F(TrapSwitch, FaultsBecomeZKFPExcForACppCatch) {
  with_switch(true);
  struct Case {
    const char* name;
    void (*fault)();
    int number;
  };
  const std::vector<Case> cases = {
      {"floating-point division by zero", float_divide_by_zero, 802},
      {"invalid operation 0/0", float_invalid, 804},
      {"overflow", float_overflow, 805},
      {"integer division by zero", integer_divide_by_zero, 905},
      {"access through a null pointer", read_null, 901},
  };
  // Must exist before the first fault, since it installs the translator that turns the signal into
  // an exception. It covers the whole loop and ends with the test.
  ZKFaultTranslatorScope scope;
  for (const Case& c : cases) {
    if (c.fault == read_null && !zp::handles_fault_signal(SIGSEGV)) continue;  // the sanitizer's to report
    SetMaskFpInstructs mask;
    // Traps go on for this case only. The returned word describes the state before and is handed
    // back after the catch.
    const unsigned int word = mask.activate_catch_fp_instructs_settings(1, 0);
    // Stays 0 if no ZKFPExc arrives, which matches none of the expected numbers.
    int caught = 0;
    try {
      c.fault();
      ADD_FAILURE() << c.name << " did not fault";
    } catch (ZKFPExc* e) {
      caught = e->get_exception_id();
      e->Delete();
    }
    // Runs before the check below, so that the test framework's own code does not work with the
    // traps enabled.
    mask.activate_catch_fp_instructs_settings(0, word);
    EXPECT_EQ(caught, c.number) << c.name;
  }
}

TEST_F(TrapSwitch, TranslatorScopePutsThePreviousOneBack) {
  // Taken before the inner block, whose end destroys the scope object and so triggers the restore
  // checked last.
  zp::fault_translator before = zp::current_fault_translator();
  {
    ZKFaultTranslatorScope scope;
    EXPECT_EQ(zp::current_fault_translator(), &ZKfp_signal_translator);
  }
  EXPECT_EQ(zp::current_fault_translator(), before);
}

TEST_F(TrapSwitch, SwitchWorksOnlyWithTheCommandLineSwitch) {
  const unsigned ido = zp::fp_invalid | zp::fp_divide_by_zero | zp::fp_overflow;
  with_switch(false);
  zp::set_fp_traps(zp::fp_overflow);
  SetMaskFpInstructs off;
  EXPECT_EQ(off.catch_fp_instructs, 0);
  // Without the switch the call still reports the current state, the tag combined with the
  // overflow trap, but changes nothing, as the next check shows.
  EXPECT_EQ(off.activate_catch_fp_instructs_settings(1, 0), ZK_FP_CONTROL_WORD_TAG | zp::fp_overflow);
  EXPECT_EQ(zp::current_fp_traps(), zp::fp_overflow);

  with_switch(true);
  // Created after the command line is set, because the flag is expected to be 1 straight after
  // construction.
  SetMaskFpInstructs on;
  EXPECT_EQ(on.catch_fp_instructs, 1);
  zp::set_fp_traps(zp::fp_underflow | zp::fp_inexact);
  // Enabling traps the three main faults and masks inexact and underflow.
  const unsigned int saved = on.activate_catch_fp_instructs_settings(1, 0);
  EXPECT_EQ(saved, ZK_FP_CONTROL_WORD_TAG | zp::fp_underflow | zp::fp_inexact);
  EXPECT_EQ(zp::current_fp_traps(), ido);
  // The returned word restores the state before.
  EXPECT_EQ(on.activate_catch_fp_instructs_settings(1, saved), ZK_FP_CONTROL_WORD_TAG | ido);
  EXPECT_EQ(zp::current_fp_traps(), zp::fp_underflow | zp::fp_inexact);
  // Disabling masks the three and leaves inexact and underflow as they are.
  zp::set_fp_traps(ido | zp::fp_underflow);
  on.activate_catch_fp_instructs_settings(0, 0);
  // Starting from the three main traps plus underflow, taking the three away leaves underflow
  // alone.
  EXPECT_EQ(zp::current_fp_traps(), zp::fp_underflow);
  // Copies keep the flag.
  SetMaskFpInstructs copy = on;
  EXPECT_EQ(copy.catch_fp_instructs, 1);
}

}  // namespace
