// Object swapping and the process's memory and time statistics.
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "Platform/Process.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/utility.h"

int32_t swap_objects(void* a, void* b, int32_t length) {
  if (!a || !b || length < 1) return 0;
  char* buffer = new (std::nothrow) char[static_cast<size_t>(length)];
  if (!buffer) throw_zk(ZKAllocExc, 401);
  std::memcpy(buffer, b, static_cast<size_t>(length));
  std::memmove(b, a, static_cast<size_t>(length));
  std::memcpy(a, buffer, static_cast<size_t>(length));
  delete[] buffer;
  return 1;
}

namespace {

// "Key:   <n> kB" lines of a /proc file, in bytes; 0 for a key it lacks.
struct proc_values {
  explicit proc_values(const char* file) : path(file) {}
  uint64_t operator[](const char* key) const {
    std::ifstream in(path);
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::istringstream value(line.substr(prefix.size()));
      uint64_t amount = 0;
      std::string unit;
      value >> amount >> unit;
      return unit == "kB" ? amount * 1024 : amount;
    }
    return 0;
  }
  const char* path;
};

uint64_t difference(uint64_t total, uint64_t available) { return total > available ? total - available : 0; }

}  // namespace

void get_memory_info(uint64_t& commit_limit, uint64_t& committed, uint64_t& private_bytes,
                     uint64_t& total_physical, uint64_t& physical_in_use, uint64_t& working_set) {
  // The system's memory and swap stand for the physical memory and the page file.
  const proc_values system("/proc/meminfo");
  const uint64_t mem_total = system["MemTotal"], mem_available = system["MemAvailable"];
  commit_limit = mem_total + system["SwapTotal"];
  committed = difference(commit_limit, mem_available + system["SwapFree"]);
  total_physical = mem_total;
  physical_in_use = difference(mem_total, mem_available);
  // Private writable memory of the process: its data segment and stack.
  const proc_values process("/proc/self/status");
  private_bytes = process["VmData"] + process["VmStk"];
  working_set = zk::platform::process_memory().resident;
}

double elapsed_time(int32_t flag) {
  if (flag != 0) return 0;
  const auto milliseconds = static_cast<long long>(zk::platform::process_times().wall_seconds * 1000.0);
  return static_cast<double>(milliseconds) * 0.001;
}
