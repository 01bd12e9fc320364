// The running executable, its command line and the host system.
#include "Platform/Process.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <mutex>

namespace zk::platform {
namespace {

// Answers questions about the running process from /proc/self and uname: where its executable
// lies, which arguments it was given and what system it runs on. The argument list sits in one
// static store, filled either from /proc on the first command_line() call or by
// set_command_line(). has_switch and switch_value search that list from element 1, past the
// program name, and ignore case.
std::vector<std::string> read_proc_cmdline() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string::size_type start = 0;
  // Each argument ends in a NUL, so empty ones are kept: the bytes a, NUL, NUL, b, NUL give "a",
  // "" and "b".
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.emplace_back(all, start, end - start);
    start = end + 1;
  }
  return args;
}

struct command_line_store {
  std::once_flag loaded;
  std::vector<std::string> args;
};

command_line_store& store() {
  static command_line_store s;
  return s;
}

bool iequal_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string executable_path() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    // readlink cuts a long path without notice, so a full buffer may hold only part of it: try
    // again with 512 bytes, then 1024.
    buffer.resize(buffer.size() * 2);
  }
}

std::string program_folder() {
  std::string path = executable_path();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "./";
  return path.substr(0, slash + 1);
}

const std::vector<std::string>& command_line() {
  auto& s = store();
  std::call_once(s.loaded, [&s] { s.args = read_proc_cmdline(); });
  return s.args;
}

void set_command_line(std::vector<std::string> args) {
  auto& s = store();
  // The empty call uses up the flag; without it a later command_line() would read /proc over these
  // arguments.
  std::call_once(s.loaded, [] {});
  s.args = std::move(args);
}

bool has_switch(std::string_view word) {
  const auto& args = command_line();
  return std::any_of(args.begin() + std::min<size_t>(1, args.size()), args.end(),
                     [word](const std::string& a) {
                       return a.size() == word.size() && iequal_prefix(a, word);
                     });
}

// The first match wins. With the prefix "-size=", "-SIZE=40" gives "40" and a bare "-size=" gives
// an empty string, not nullopt.
std::optional<std::string> switch_value(std::string_view prefix) {
  const auto& args = command_line();
  for (size_t i = 1; i < args.size(); ++i)
    if (iequal_prefix(args[i], prefix)) return args[i].substr(prefix.size());
  return std::nullopt;
}

std::string os_version_text() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

}  // namespace zk::platform
