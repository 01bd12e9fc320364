// The mathematics library starts one worker per core when it loads, before main, and
// they spin for a while: a short run spends most of its time starting them. Before any
// library initialises, the process is started once more with the library's thread count
// set to the engine's (the /num_threads= or /num_unused_threads= switch, else 1); the
// engine raises it later when NUM_THREADS asks for more. A thread count the user has
// set in the environment is kept.
#include <sched.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool has_variable(char** envp, const char* name) {
  const size_t n = std::strlen(name);
  for (char** e = envp; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, name, n) == 0 && (*e)[n] == '=') return true;
  return false;
}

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

void size_blas_threads(int argc, char** argv, char** envp) {
  if (argv == nullptr || has_variable(envp, "OPENBLAS_NUM_THREADS") || has_variable(envp, "GOTO_NUM_THREADS") ||
      has_variable(envp, "OMP_NUM_THREADS"))
    return;
  size_t count = 0;
  while (envp != nullptr && envp[count] != nullptr) ++count;
  static char setting[48];
  std::snprintf(setting, sizeof setting, "OPENBLAS_NUM_THREADS=%d", engine_threads(argc, argv));
  char** env = new char*[count + 2];
  for (size_t i = 0; i < count; ++i) env[i] = envp[i];
  env[count] = setting;
  env[count + 1] = nullptr;
  execve("/proc/self/exe", argv, env);
  delete[] env;  // not restarted: go on with the library's own count
}

}  // namespace

// Runs before the initialisers of the shared libraries.
__attribute__((section(".preinit_array"), used)) static void (*const size_blas_threads_at_start)(int, char**,
                                                                                                 char**) =
    size_blas_threads;
