// The temporary folder, unique temporary files and the sweep of stale ones.
#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "App/CDorsellApp.h"
#include "Project/AtomicFile.h"

// TMPDIR is read anew on each call; unset or empty, it gives /tmp. The result ends in a slash
// because the methods below append file names to it directly.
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
  // From a random start the numbers run through 16 bits and wrap: after FFFF the sum masks to 0,
  // which becomes 1, so 0000 is not used.
  for (unsigned i = 0; i < 0x10000u; ++i) {
    const unsigned number = ((first + i) & 0xFFFFu) == 0 ? 1 : (first + i) & 0xFFFFu;
    char name[16];
    std::snprintf(name, sizeof name, "%04X.tmp", number);
    const std::string path = temp_folder + start + name;
    const int fd = mv_create_locked_file(path, 0600);
    if (fd >= 0) {
      const std::string owner = std::to_string(::getpid()) + "\n";
      // Unmarked, the file is only ever swept as a day-old one.
      const ssize_t marked = ::write(fd, owner.data(), owner.size());
      (void)marked;
      // The descriptor outlives the call and stays open until release_temp_files closes it.
      held_temp_files.push_back(fd);
      return path;
    }
    // A name already taken leads to the next number; any other error ends the search with an empty
    // string.
    if (errno != EEXIST) break;
  }
  return std::string();
}

void CDorsellApp::release_temp_files() {
  for (const int fd : held_temp_files) ::close(fd);
  held_temp_files.clear();
}

int CDorsellApp::sweep_abandoned_runs() {
  const std::string folder = temp_folder.empty() ? get_temp_folder() : temp_folder;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  // Collected before anything is removed, as the loop below deletes from this folder and searches
  // the whole list for companions.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  int deleted = 0;
  for (const std::string& base : names) {
    if (base.size() <= 7 || base.compare(0, 3, "mrv") != 0 || base.compare(base.size() - 4, 4, ".tmp") != 0) continue;
    const int lock = mv_lock_abandoned_file(folder + base);
    if (lock < 0) continue;
    // A file without a run's mark (a process id) is left to the day-old sweep at exit.
    char mark[24] = {};
    const ssize_t length = ::read(lock, mark, sizeof mark - 1);
    const std::size_t digits = length > 1 ? std::strspn(mark, "0123456789") : 0;
    // A mark is digits and one newline, nothing more: 1234 and a newline have length 5 and 4
    // digits, and 4 + 1 matches.
    if (digits > 0 && digits + 1 == static_cast<std::size_t>(length) && mark[digits] == '\n') {
      // Companions carry the base name plus a dot, such as mrv1A2B.tmp.w1.res. They go before the
      // base file, since a sweep cut short finds them again only through it.
      const std::string companion = base + ".";
      for (const std::string& name : names)
        if (name.compare(0, companion.size(), companion) == 0 && ::unlink((folder + name).c_str()) == 0) ++deleted;
      if (::unlink((folder + base).c_str()) == 0) ++deleted;
    }
    ::close(lock);
  }
  return deleted;
}

int CDorsellApp::delete_stale_files(const std::string& pattern) {
  const std::time_t now = std::time(nullptr);
  glob_t found{};
  int deleted = 0;
  if (::glob(pattern.c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) {
      struct stat info {};
      if (::stat(found.gl_pathv[i], &info) != 0) continue;
      // Age counts in seconds from the last access, not from creation: at 86399 a file stays, at
      // 86400 it goes.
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
