// Translation of hardware faults (SIGFPE, SIGSEGV, SIGBUS, SIGILL) into C++ exceptions.
//
// The translator runs inside the signal handler and is expected to throw; code
// compiled with -fnon-call-exceptions then unwinds out of the faulting frame. A
// translator that returns, or a signal that is not a fault of an instruction, goes to the
// handler found at install, else to the default action (the process ends): the faulting
// instruction cannot be resumed.
#pragma once

#include <csignal>

namespace zk::platform {

using fault_translator = void (*)(int signal, int code, void* address);

// Under the sanitizers (and so the fuzz targets) memory faults stay theirs: they report the
// fault and keep the input, where a translated fault would read as an engine error. Only
// the floating-point traps, which the engine asks for itself, are still translated.
#if defined(ZK_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool memory_faults_left_to_sanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool memory_faults_left_to_sanitizers = true;
#else
inline constexpr bool memory_faults_left_to_sanitizers = false;
#endif
#else
inline constexpr bool memory_faults_left_to_sanitizers = false;
#endif

// Whether install_fault_translator takes the signal over.
constexpr bool handles_fault_signal(int signal) {
  return signal == SIGFPE || ((signal == SIGSEGV || signal == SIGBUS || signal == SIGILL) &&
                              !memory_faults_left_to_sanitizers);
}

// Installs the handlers (first call) and makes t the translator; returns the one
// installed before (nullptr when none), so callers can put it back.
fault_translator install_fault_translator(fault_translator t);

// Removes the handlers and puts back the signal actions found at the first install.
void remove_fault_translator();

fault_translator current_fault_translator();

// Signals passed to the translator.
inline constexpr int fault_signal_fpe = SIGFPE;
inline constexpr int fault_signal_segv = SIGSEGV;
inline constexpr int fault_signal_bus = SIGBUS;
inline constexpr int fault_signal_ill = SIGILL;

// Fault codes passed through unchanged from the kernel (siginfo si_code).
// SIGFPE
inline constexpr int fault_fpe_intdiv = FPE_INTDIV;  // integer division by zero
inline constexpr int fault_fpe_intovf = FPE_INTOVF;  // integer overflow
inline constexpr int fault_fpe_fltdiv = FPE_FLTDIV;  // floating-point division by zero
inline constexpr int fault_fpe_fltovf = FPE_FLTOVF;  // floating-point overflow
inline constexpr int fault_fpe_fltund = FPE_FLTUND;  // floating-point underflow
inline constexpr int fault_fpe_fltres = FPE_FLTRES;  // floating-point inexact result
inline constexpr int fault_fpe_fltinv = FPE_FLTINV;  // floating-point invalid operation
inline constexpr int fault_fpe_fltsub = FPE_FLTSUB;  // subscript out of range
// SIGSEGV
inline constexpr int fault_segv_maperr = SEGV_MAPERR;  // address not mapped
inline constexpr int fault_segv_accerr = SEGV_ACCERR;  // no permission for the access
// SIGBUS
inline constexpr int fault_bus_adraln = BUS_ADRALN;  // misaligned address
inline constexpr int fault_bus_adrerr = BUS_ADRERR;  // no such physical address
inline constexpr int fault_bus_objerr = BUS_OBJERR;  // hardware error on the object
// SIGILL
inline constexpr int fault_ill_illopc = ILL_ILLOPC;  // illegal opcode
inline constexpr int fault_ill_illopn = ILL_ILLOPN;  // illegal operand
inline constexpr int fault_ill_illadr = ILL_ILLADR;  // illegal addressing mode
inline constexpr int fault_ill_illtrp = ILL_ILLTRP;  // illegal trap
inline constexpr int fault_ill_prvopc = ILL_PRVOPC;  // privileged opcode
inline constexpr int fault_ill_prvreg = ILL_PRVREG;  // privileged register
inline constexpr int fault_ill_coproc = ILL_COPROC;  // coprocessor error
inline constexpr int fault_ill_badstk = ILL_BADSTK;  // internal stack error

}  // namespace zk::platform
