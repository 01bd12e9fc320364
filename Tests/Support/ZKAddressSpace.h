// Runs a case with the process's address space bounded to what it already maps plus a
// budget: meant for the child of a death test, which ends with the case's exit code.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zk_test {

// The sanitizers reserve terabytes of shadow memory: no limit can be set under them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// The bytes of address space the process maps now (VmSize).
inline unsigned long long mapped_bytes() {
  unsigned long long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
    std::fclose(f);
  }
  return kb * 1024ULL;
}

[[noreturn]] inline void exit_with_address_space(unsigned long long budget, const std::function<int()>& run) {
  const rlimit r{mapped_bytes() + budget, mapped_bytes() + budget};
  if (setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(90);
  const int code = run();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace zk_test
