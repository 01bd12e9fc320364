// The running process: its executable, command line, resource use and host system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

// Full path of the running executable (from /proc/self/exe).
std::string executable_path();

// Folder of the running executable with a trailing '/': the program folder.
std::string program_folder();

// The process command line, program first, as /proc/self/cmdline holds it, unless
// set_command_line replaced it. Libraries read the host's switches from it.
const std::vector<std::string>& command_line();

// Replaces the command line seen by command_line() (hosts and tests); call it
// before other threads read the command line.
void set_command_line(std::vector<std::string> args);

// True when an argument after the program name equals word, ignoring case
// ("/silent", "/catch_fp_instructs").
bool has_switch(std::string_view word);

// The rest of the first argument after the program name that starts with prefix,
// ignoring case in the prefix: "/num_threads=" gives "4" for "/num_threads=4".
std::optional<std::string> switch_value(std::string_view prefix);

struct process_memory_info {
  std::uint64_t resident = 0;       // VmRSS, bytes
  std::uint64_t peak_resident = 0;  // VmHWM, bytes
  std::uint64_t virtual_size = 0;   // VmSize, bytes
  std::uint64_t peak_virtual = 0;   // VmPeak, bytes
};

// Memory use of this process from /proc/self/status; fields it lacks stay 0.
process_memory_info process_memory();

// The bound on the process's address space in bytes (RLIMIT_AS), 0 when there is none.
std::uint64_t address_space_limit();

struct process_times_info {
  double user_seconds = 0.0;    // CPU time in user mode, all threads
  double system_seconds = 0.0;  // CPU time in the kernel, all threads
  double wall_seconds = 0.0;    // elapsed since the process started
};

process_times_info process_times();

// "Linux <release> <machine>", e.g. "Linux 6.1.0-18-amd64 x86_64".
std::string os_version_text();

}  // namespace zk::platform
