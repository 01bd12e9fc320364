// Temporary file names (as GetTempFileName makes them) and the working folder.
#include "Platform/Files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace zk::platform {
namespace {

std::string with_slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

unsigned random_number() {
  unsigned value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
    value = std::random_device{}();
  return value;
}

}  // namespace

std::string temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  return with_slash(dir && *dir ? dir : "/tmp");
}

std::string temp_file_name(const std::string& folder, const std::string& prefix) {
  const std::string base = with_slash(folder) + prefix.substr(0, 3);
  unsigned unique = random_number();
  for (int attempt = 0; attempt < 1000; ++attempt, ++unique) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", unique);
    std::string path = base + hex + ".tmp";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::string current_folder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      buffer.resize(buffer.find('\0'));
      return buffer;
    }
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool set_current_folder(const std::string& folder) {
  return !folder.empty() && chdir(folder.c_str()) == 0;
}

}  // namespace zk::platform
