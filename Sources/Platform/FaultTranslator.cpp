// Hardware faults turned into C++ exceptions by a translator called from the signal handler.
#include "Platform/FaultTranslator.h"

#include "Platform/FloatingPoint.h"

#include <link.h>
#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <mutex>

namespace zk::platform {
namespace {

constexpr int fault_signals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
constexpr int signal_count = sizeof(fault_signals) / sizeof(fault_signals[0]);

std::atomic<fault_translator> translator{nullptr};
std::mutex install_mutex;
bool handlers_installed = false;
struct sigaction previous_actions[signal_count];

// Traps enabled in the interrupted code. The kernel runs the handler with a fresh
// floating-point state (all traps masked); a throw never returns through sigreturn,
// so the interrupted state must be put back by hand.
unsigned traps_of_interrupted_code(void* context) {
#if defined(__x86_64__)
  auto* uc = static_cast<ucontext_t*>(context);
  if (uc && uc->uc_mcontext.fpregs) {
    // MXCSR bits 7-12 are the exception masks in the order of the FE_ flags.
    unsigned masked = (uc->uc_mcontext.fpregs->mxcsr >> 7) & 0x3f;
    return ~masked & fp_all_traps;
  }
#endif
  (void)context;
  return current_fp_traps();
}

// A fault that is not translated goes to the handler found at install (a sanitizer's or
// a fuzzer's reports it and keeps the input); without one the default action ends the process.
void pass_on(int signal, siginfo_t* info, void* context) {
  for (int i = 0; i < signal_count; ++i) {
    if (fault_signals[i] != signal) continue;
    const struct sigaction& earlier = previous_actions[i];
    if ((earlier.sa_flags & SA_SIGINFO) != 0 && earlier.sa_sigaction != nullptr) {
      earlier.sa_sigaction(signal, info, context);
      return;
    }
    if ((earlier.sa_flags & SA_SIGINFO) == 0 && earlier.sa_handler != SIG_DFL && earlier.sa_handler != SIG_IGN) {
      earlier.sa_handler(signal);
      return;
    }
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

#if defined(__x86_64__)
struct code_search {
  uintptr_t address;
  bool found;
};

int find_code(struct dl_phdr_info* object, size_t, void* data) {
  auto* search = static_cast<code_search*>(data);
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    const uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->found = true;
      return 1;
    }
  }
  return 0;
}

bool is_code_address(uintptr_t address) {
  code_search search{address, false};
  dl_iterate_phdr(find_code, &search);
  return search.found;
}
#endif

// A call through a damaged pointer faults at the instruction fetch, an address with no
// unwind information, from where no exception can be thrown (std::terminate). The fault
// is moved onto the call: its return address is on top of the stack, and one byte back
// lies within the call instruction, whose handlers then catch the exception.
void move_fetch_fault_to_its_call(int signal, siginfo_t* info, void* context) {
#if defined(__x86_64__)
  auto* uc = static_cast<ucontext_t*>(context);
  if (signal != SIGSEGV || uc == nullptr) return;
  greg_t& pc = uc->uc_mcontext.gregs[REG_RIP];
  greg_t& sp = uc->uc_mcontext.gregs[REG_RSP];
  if (info->si_addr != reinterpret_cast<void*>(pc) || is_code_address(static_cast<uintptr_t>(pc))) return;
  const uintptr_t return_address = *reinterpret_cast<const uintptr_t*>(sp);
  if (!is_code_address(return_address)) return;
  pc = static_cast<greg_t>(return_address - 1);
  sp += static_cast<greg_t>(sizeof(uintptr_t));
#else
  (void)signal;
  (void)info;
  (void)context;
#endif
}

void fault_handler(int signal, siginfo_t* info, void* context) {
  fault_translator t = translator.load();
  // Only faults raised by an instruction can be thrown from; a signal sent by
  // kill() may arrive anywhere.
  if (!t || !info || info->si_code <= 0) {
    pass_on(signal, info, context);
    return;
  }
  unsigned traps = traps_of_interrupted_code(context);
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(static_cast<int>(traps));
  // SA_NODEFER keeps the signal unblocked; make sure anyway, a throw skips sigreturn.
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, signal);
  pthread_sigmask(SIG_UNBLOCK, &self, nullptr);

  ucontext_t interrupted;
  if (context != nullptr) interrupted = *static_cast<ucontext_t*>(context);
  move_fetch_fault_to_its_call(signal, info, context);
  t(signal, info->si_code, info->si_addr);

  // The translator returned: the faulting instruction cannot be resumed.
  if (context != nullptr) static_cast<ucontext_t*>(context)->uc_mcontext = interrupted.uc_mcontext;
  pass_on(signal, info, context);
}

}  // namespace

fault_translator install_fault_translator(fault_translator t) {
  std::lock_guard<std::mutex> lock(install_mutex);
  fault_translator previous = translator.exchange(t);
  if (!handlers_installed) {
    struct sigaction action {};
    action.sa_sigaction = fault_handler;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signal_count; ++i) {
      sigaction(fault_signals[i], nullptr, &previous_actions[i]);
      if (handles_fault_signal(fault_signals[i])) sigaction(fault_signals[i], &action, nullptr);
    }
    handlers_installed = true;
  }
  return previous;
}

void remove_fault_translator() {
  std::lock_guard<std::mutex> lock(install_mutex);
  if (handlers_installed) {
    for (int i = 0; i < signal_count; ++i) sigaction(fault_signals[i], &previous_actions[i], nullptr);
    handlers_installed = false;
  }
  translator.store(nullptr);
}

fault_translator current_fault_translator() { return translator.load(); }

}  // namespace zk::platform
