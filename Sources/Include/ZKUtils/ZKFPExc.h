// Processor faults (floating-point traps, access violations) turned into ZKFPExc,
// and the switch of the floating-point traps, effective with "/catch_fp_instructs".
#pragma once

#include <cstdint>
#include <string>

#include "ZKUtils/ZKException.h"

class ZKFPExc : public ZKException {
  DECLARE_DYNAMIC(ZKFPExc)

 public:
  ZKFPExc(int line, const char* file, const char* stamp, const char* module, int number, int n, ...);
  explicit ZKFPExc(BOOL bAutoDelete = FALSE);
  // Only the message number; no module, no text.
  explicit ZKFPExc(unsigned int code);
  ZKFPExc(const ZKFPExc& src) = default;
  ZKFPExc& operator=(const ZKFPExc& src) = default;
  ~ZKFPExc() override;
  const char* get_exception_class_msg() const override;
};

// Runs call; a ZKFPExc raised in it is reported as "in where" and its own text (at most
// 199 characters), then raised again. With others_module, any other exception is
// reported as "Unhandled exception in where" and replaced by that module's ZKFPExc 200;
// without it, it passes unreported.
template <class Call>
auto zk_fp_guarded(const char* where, const char* others_module, Call call) -> decltype(call()) {
  try {
    return call();
  } catch (ZKFPExc* fault) {
    std::string own = static_cast<const char*>(fault->get_exception_msg());
    if (own.size() > 199) own.resize(199);
    ZKException::ReportError((std::string("in ") + where + "\n" + own).c_str());
    throw;
  } catch (...) {
    if (others_module == nullptr) throw;
    ZKException::ReportError((std::string("Unhandled exception in ") + where).c_str());
    throw new_zk_m(ZKFPExc, others_module, 200);
  }
}

// Fault codes of the translator, with the values the system's structured exceptions
// have, so that the code of a fault means the same on every platform.
namespace zk_fault_code {
inline constexpr unsigned int access_violation = 0xC0000005u;
inline constexpr unsigned int datatype_misalignment = 0x80000002u;
inline constexpr unsigned int array_bounds_exceeded = 0xC000008Cu;
inline constexpr unsigned int flt_denormal_operand = 0xC000008Du;
inline constexpr unsigned int flt_divide_by_zero = 0xC000008Eu;
inline constexpr unsigned int flt_inexact_result = 0xC000008Fu;
inline constexpr unsigned int flt_invalid_operation = 0xC0000090u;
inline constexpr unsigned int flt_overflow = 0xC0000091u;
inline constexpr unsigned int flt_stack_check = 0xC0000092u;
inline constexpr unsigned int flt_underflow = 0xC0000093u;
inline constexpr unsigned int flt_multiple_faults = 0xC00002B4u;
inline constexpr unsigned int flt_multiple_traps = 0xC00002B5u;
inline constexpr unsigned int illegal_instruction = 0xC000001Du;
inline constexpr unsigned int int_divide_by_zero = 0xC0000094u;
inline constexpr unsigned int int_overflow = 0xC0000095u;
inline constexpr unsigned int invalid_handle = 0xC0000008u;
inline constexpr unsigned int noncontinuable_exception = 0xC0000025u;
inline constexpr unsigned int stack_overflow = 0xC00000FDu;
}  // namespace zk_fault_code

// Message number of a fault code: 801-809, 901-909, 910 for any other code.
int ZKfp_fault_message_number(unsigned int code);

// Fault code of a signal and its si_code.
unsigned int ZKfp_fault_code_of_signal(int signal, int signal_code);

// The fault translator: raises a ZKFPExc with the code's message (clearing the
// floating-point status for the floating-point codes). info is not used.
[[noreturn]] void ZKfp_to_cpp_seTransFunction(unsigned int code, void* info);

// The form the platform's signal handlers call (zk::platform::install_fault_translator).
[[noreturn]] void ZKfp_signal_translator(int signal, int signal_code, void* address);

// Installs ZKfp_signal_translator for a scope and puts the previous translator back.
class ZKFaultTranslatorScope {
 public:
  ZKFaultTranslatorScope();
  ~ZKFaultTranslatorScope();
  ZKFaultTranslatorScope(const ZKFaultTranslatorScope&) = delete;
  ZKFaultTranslatorScope& operator=(const ZKFaultTranslatorScope&) = delete;

 private:
  void (*previous_)(int, int, void*);
};

// The trap switch. The control word it returns and takes is the set of enabled traps
// (zk::platform trap masks) with the top bit set, so a saved word is never 0.
class SetMaskFpInstructs {
 public:
  // Reads "/catch_fp_instructs" from the command line.
  SetMaskFpInstructs();
  SetMaskFpInstructs(const SetMaskFpInstructs&) = default;
  SetMaskFpInstructs& operator=(const SetMaskFpInstructs&) = default;

  // control != 0 restores a word from an earlier call; else enable != 0 traps invalid
  // operation, division by zero and overflow, enable == 0 stops trapping them. Nothing
  // changes without "/catch_fp_instructs". Returns the word before the call.
  unsigned int activate_catch_fp_instructs_settings(int enable, unsigned int control);

  int32_t catch_fp_instructs;
};

inline constexpr unsigned int ZK_FP_CONTROL_WORD_TAG = 0x80000000u;
