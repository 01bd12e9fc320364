// Hardware faults turned into C++ exceptions by a translator called from the signal handler.
#include "Platform/FaultTranslator.h"

#include "Platform/FloatingPoint.h"

#include <signal.h>
#include <ucontext.h>

#include <atomic>
#include <cfenv>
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

void leave_to_default_action(int signal) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signal, &dfl, nullptr);
  raise(signal);
}

void fault_handler(int signal, siginfo_t* info, void* context) {
  fault_translator t = translator.load();
  // Only faults raised by an instruction can be thrown from; a signal sent by
  // kill() may arrive anywhere.
  if (!t || !info || info->si_code <= 0) {
    leave_to_default_action(signal);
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

  t(signal, info->si_code, info->si_addr);

  // The translator returned: the faulting instruction cannot be resumed.
  leave_to_default_action(signal);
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
    for (int i = 0; i < signal_count; ++i) sigaction(fault_signals[i], &action, &previous_actions[i]);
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
