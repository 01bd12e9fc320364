// Processor faults as exceptions, and the floating-point trap switch.
#include "ZKUtils/ZKFPExc.h"

#include <signal.h>

#include <cfenv>

#include "Platform/FaultTranslator.h"
#include "Platform/FloatingPoint.h"

IMPLEMENT_DYNAMIC(ZKFPExc, ZKException)

ZKFPExc::ZKFPExc(int line, const char* file, const char* stamp, const char* module, int number, int n,
                 ...)
    : ZKException(TRUE) {
  va_list args;
  va_start(args, n);
  construct(line, file, stamp, module, number, args, n);
  va_end(args);
}

ZKFPExc::ZKFPExc(BOOL bAutoDelete) : ZKException(bAutoDelete) {}

ZKFPExc::ZKFPExc(unsigned int code) : ZKException(TRUE) { exception_id = static_cast<int32_t>(code); }

ZKFPExc::~ZKFPExc() = default;

const char* ZKFPExc::get_exception_class_msg() const { return "ZKFPExc:"; }

// ---- the translator ----

namespace {

struct fault_message {
  unsigned int code;
  int number;
};

constexpr fault_message fault_messages[] = {
    {zk_fault_code::flt_inexact_result, 801},     {zk_fault_code::flt_divide_by_zero, 802},
    {zk_fault_code::flt_denormal_operand, 803},   {zk_fault_code::flt_invalid_operation, 804},
    {zk_fault_code::flt_overflow, 805},           {zk_fault_code::flt_stack_check, 806},
    {zk_fault_code::flt_underflow, 807},          {zk_fault_code::flt_multiple_faults, 808},
    {zk_fault_code::flt_multiple_traps, 809},     {zk_fault_code::access_violation, 901},
    {zk_fault_code::datatype_misalignment, 902},  {zk_fault_code::array_bounds_exceeded, 903},
    {zk_fault_code::illegal_instruction, 904},    {zk_fault_code::int_divide_by_zero, 905},
    {zk_fault_code::int_overflow, 906},           {zk_fault_code::invalid_handle, 907},
    {zk_fault_code::noncontinuable_exception, 908}, {zk_fault_code::stack_overflow, 909},
};

constexpr int kUnknownFault = 910;

// Where the fault translator says it raises.
constexpr int kTranslatorLine = 110;
constexpr const char* kTranslatorFile = "Sources/ZKUtils/ZKFPExc_ComDef";

}  // namespace

int ZKfp_fault_message_number(unsigned int code) {
  for (const fault_message& m : fault_messages)
    if (m.code == code) return m.number;
  return kUnknownFault;
}

unsigned int ZKfp_fault_code_of_signal(int signal, int signal_code) {
  switch (signal) {
    case SIGFPE:
      switch (signal_code) {
        case FPE_INTDIV: return zk_fault_code::int_divide_by_zero;
        case FPE_INTOVF: return zk_fault_code::int_overflow;
        case FPE_FLTDIV: return zk_fault_code::flt_divide_by_zero;
        case FPE_FLTOVF: return zk_fault_code::flt_overflow;
        case FPE_FLTUND: return zk_fault_code::flt_underflow;
        case FPE_FLTRES: return zk_fault_code::flt_inexact_result;
        case FPE_FLTINV: return zk_fault_code::flt_invalid_operation;
        case FPE_FLTSUB: return zk_fault_code::array_bounds_exceeded;
        default: break;
      }
      break;
    case SIGSEGV: return zk_fault_code::access_violation;
    case SIGBUS:
      return signal_code == BUS_ADRALN ? zk_fault_code::datatype_misalignment
                                       : zk_fault_code::access_violation;
    case SIGILL: return zk_fault_code::illegal_instruction;
    default: break;
  }
  // Not a fault of the table: keep signal and code visible in the value.
  return (static_cast<unsigned int>(signal) << 16) | (static_cast<unsigned int>(signal_code) & 0xFFFFu);
}

void ZKfp_to_cpp_seTransFunction(unsigned int code, void*) {
  const int number = ZKfp_fault_message_number(code);
  if (number >= 801 && number <= 809) std::feclearexcept(FE_ALL_EXCEPT);
  throw new ZKFPExc(kTranslatorLine, kTranslatorFile, __TIMESTAMP__, ZKException::zk_module, number, 0);
}

void ZKfp_signal_translator(int signal, int signal_code, void*) {
  ZKfp_to_cpp_seTransFunction(ZKfp_fault_code_of_signal(signal, signal_code), nullptr);
}

ZKFaultTranslatorScope::ZKFaultTranslatorScope()
    : previous_(zk::platform::install_fault_translator(ZKfp_signal_translator)) {}

ZKFaultTranslatorScope::~ZKFaultTranslatorScope() { zk::platform::install_fault_translator(previous_); }

// ---- the trap switch ----

namespace {
unsigned int control_word() { return ZK_FP_CONTROL_WORD_TAG | zk::platform::current_fp_traps(); }
}  // namespace

SetMaskFpInstructs::SetMaskFpInstructs()
    : catch_fp_instructs(zk_command_line_contains("/catch_fp_instructs") ? 1 : 0) {}

unsigned int SetMaskFpInstructs::activate_catch_fp_instructs_settings(int enable, unsigned int control) {
  namespace zp = zk::platform;
  const unsigned int before = control_word();
  std::feclearexcept(FE_ALL_EXCEPT);
  if (catch_fp_instructs == 0) return before;
  const unsigned int main_traps = zp::fp_invalid | zp::fp_divide_by_zero | zp::fp_overflow;
  if (control != 0)
    zp::set_fp_traps(control & zp::fp_all_traps);
  else if (enable != 0)
    zp::set_fp_traps(main_traps);  // inexact and underflow stay masked
  else
    zp::disable_fp_traps(main_traps);  // inexact and underflow as they are
  return before;
}
