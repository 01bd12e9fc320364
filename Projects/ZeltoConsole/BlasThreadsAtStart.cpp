// The mathematics library's thread count, set through the library's own calls as the
// console starts (the process is not started again): the engine's (the /num_threads= or
// /num_unused_threads= switch, else 1); the engine raises it later when NUM_THREADS asks
// for more. A thread count the user has set in the environment is kept.
#include "BlasThreadsAtStart.h"

#include <sched.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

extern "C" void openblas_set_num_threads(int) __attribute__((weak));
extern "C" int blas_thread_shutdown_() __attribute__((weak));

namespace {

// The value after a switch, as the engine reads it: digits up to the first non-digit.
bool switch_value(const char* arg, const char* name, long& value) {
  const size_t n = std::strlen(name);
  if (std::strlen(arg) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(arg[i])) != name[i]) return false;
  value = 0;
  for (const char* p = arg + n; std::isdigit(static_cast<unsigned char>(*p)) && value < 100000000; ++p)
    value = value * 10 + (*p - '0');
  return true;
}

int engine_threads(int argc, char** argv) {
  cpu_set_t set;
  const long procs = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  long n = 0, v = 0;
  bool found = false;
  for (int i = 1; i < argc && !found; ++i) found = switch_value(argv[i], "/num_threads=", v);
  if (found) {
    n = v;
  } else {
    for (int i = 1; i < argc && !found; ++i) found = switch_value(argv[i], "/num_unused_threads=", v);
    if (found) n = procs - v;
  }
  if (n > procs) n = procs;
  return n > 0 ? static_cast<int>(n) : 1;
}

bool count_set_by_user() {
  for (const char* name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"})
    if (std::getenv(name) != nullptr) return true;
  return false;
}

}  // namespace

void size_blas_threads(int argc, char** argv) {
  if (argv == nullptr || openblas_set_num_threads == nullptr || count_set_by_user()) return;
  const int threads = engine_threads(argc, argv);
  openblas_set_num_threads(threads);
  // The workers the library started as it loaded would spin idle for a while: they end
  // now, as before a fork, and the library starts them again when a call needs them.
  if (threads == 1 && blas_thread_shutdown_ != nullptr) blas_thread_shutdown_();
}
