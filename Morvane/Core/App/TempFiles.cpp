// The temporary folder, unique temporary files and the sweep of stale ones.
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "App/CDorsellApp.h"

const std::string& CDorsellApp::get_temp_folder() {
  const char* folder = std::getenv("TMPDIR");
  temp_folder = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
  if (temp_folder.back() != '/') temp_folder += '/';
  return temp_folder;
}

std::string CDorsellApp::get_temp_file_name(const char* prefix) {
  if (temp_folder.empty()) get_temp_folder();
  const std::string start = std::string(prefix).substr(0, 3);
  std::random_device seed;
  std::mt19937 random(seed());
  const unsigned first = random() & 0xFFFFu;
  for (unsigned i = 0; i < 0x10000u; ++i) {
    const unsigned number = ((first + i) & 0xFFFFu) == 0 ? 1 : (first + i) & 0xFFFFu;
    char name[16];
    std::snprintf(name, sizeof name, "%04X.tmp", number);
    const std::string path = temp_folder + start + name;
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return std::string();
}

int CDorsellApp::delete_stale_files(const std::string& pattern) {
  const std::time_t now = std::time(nullptr);
  glob_t found{};
  int deleted = 0;
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      struct stat info {};
      if (::stat(found.gl_pathv[i], &info) != 0) continue;
      if (now - info.st_atime < 86400) continue;
      if (::unlink(found.gl_pathv[i]) != 0) break;
      ++deleted;
    }
  }
  ::globfree(&found);
  return deleted;
}

int CDorsellApp::purge_temp_files() {
  int deleted = 0;
  for (const char* pattern : {"mrv*.err", "mrv*.inp", "mrv*.msg", "mrv*.out", "mrv*.pro", "mrv*.tmp", "mrv*.mrv",
                              "mrv*.csv"})
    deleted += delete_stale_files(temp_folder + pattern);
  return deleted;
}
