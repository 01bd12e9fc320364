// Memory and time used by the process, for the engine's statistics output.
#include "Platform/Process.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zk::platform {
namespace {

// Collects memory figures in bytes and times in seconds from /proc/self and the system calls for
// resource use. The functions keep no state between calls, so each call reads the current values.
// A source that can't be read raises no error: its fields keep the defaults of the returned
// struct. Wall time is the difference of two times since boot, now and the start of the process.
double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

// Start of the process in seconds after boot (field 22 of /proc/self/stat, in clock ticks).
bool process_start_seconds(double& start) {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return false;
  // The command name in field 2 may hold blanks; count fields after its ')'.
  auto close = line.rfind(')');
  if (close == std::string::npos) return false;
  // The rest begins at field 3, hence the index below. The last ')' is the right one because the
  // name may hold that character too: "7 (a) b) S 1" leaves "S 1".
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  unsigned long long ticks = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 22) {
      ticks = std::strtoull(field.c_str(), nullptr, 10);
      long per_second = sysconf(_SC_CLK_TCK);
      if (per_second <= 0) return false;
      // At 100 ticks per second, 250000 ticks are 2500 seconds after boot.
      start = static_cast<double>(ticks) / static_cast<double>(per_second);
      return true;
    }
  }
  return false;
}

}  // namespace

process_memory_info process_memory() {
  process_memory_info info;
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    std::uint64_t* target = key == "VmRSS"    ? &info.resident
                            : key == "VmHWM"  ? &info.peak_resident
                            : key == "VmSize" ? &info.virtual_size
                            : key == "VmPeak" ? &info.peak_virtual
                                              : nullptr;
    // Lines with other keys are passed over. "VmRSS: 2048 kB" sets resident to 2048 * 1024 =
    // 2097152 bytes.
    if (!target) continue;
    std::istringstream value(line.substr(colon + 1));
    std::uint64_t amount = 0;
    std::string unit;
    if (value >> amount) {
      value >> unit;
      *target = unit == "kB" ? amount * 1024 : amount;
    }
  }
  return info;
}

// Gives the soft limit in bytes; 0 stands both for no limit and for a failed query, so callers
// must not take it as a limit of zero.
std::uint64_t address_space_limit() {
  rlimit r{};
  if (getrlimit(RLIMIT_AS, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 0;
  return r.rlim_cur;
}

process_times_info process_times() {
  process_times_info info;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    info.user_seconds = seconds_of(usage.ru_utime);
    info.system_seconds = seconds_of(usage.ru_stime);
  }
  double start = 0.0;
  timespec now{};
  // The start time counts from boot, suspended time included.
  if (process_start_seconds(start) && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    double elapsed = static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9 - start;
    // Never report a negative time, even if the two clock readings disagree slightly.
    info.wall_seconds = elapsed > 0.0 ? elapsed : 0.0;
  }
  return info;
}

}  // namespace zk::platform
