/*
 * Replaces a file by writing a randomly named temporary beside it, syncing that and renaming it
 * over the target, so that readers meet either the old content or the complete new one. An
 * exclusive flock held until after the rename tells a temporary in use from an abandoned one,
 * which the next open for the same target sweeps away. The order is open, any number of writes,
 * then commit; a failed step records its reason and discards the temporary. The folder lock at the
 * end uses flock as well and lasts until its descriptor is closed.
 */
#include "Project/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

constexpr const char* kTemporaryMark = ".tmp";
constexpr std::size_t kRandomLength = 6;

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The mode a new file gets from the process's umask.
mode_t new_file_mode() {
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string random_suffix() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::string suffix;
  for (std::size_t i = 0; i < kRandomLength; ++i) suffix += letters[random() % (sizeof letters - 1)];
  return suffix;
}

}  // namespace

void mv_remove_abandoned_temporaries(const std::string& target) {
  const std::string folder = folder_of(target);
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, which takes the whole name.
  const std::string prefix = target.substr(target.rfind('/') + 1) + kTemporaryMark;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + kRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + "/" + name;
    // A temporary still being written is locked by its writer, so it fails here and is left alone.
    const int lock = mv_lock_abandoned_file(path);
    if (lock < 0) continue;
    ::unlink(path.c_str());
    ::close(lock);
  }
  ::closedir(dir);
}

int mv_create_locked_file(const std::string& path, int mode) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  // A sweep may have taken the new file for an abandoned one before it was locked: then
  // the name no longer leads to it, and the caller tries another name.
  struct stat opened {}, named {};
  if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 ||
      !same_file(opened, named)) {
    ::close(fd);
    // EEXIST makes Mv_AtomicFile::open try another name instead of giving up.
    errno = EEXIST;
    return -1;
  }
  return fd;
}

int mv_lock_abandoned_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat opened {}, named {};
  // LOCK_NB refuses a file in use instead of waiting for it. The comparison then makes sure that
  // the name still leads to the file that was locked.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
      ::lstat(path.c_str(), &named) != 0 || !same_file(opened, named)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

Mv_AtomicFile::Mv_AtomicFile(const std::string& path_) : path(path_) {
  struct stat link {};
  // A rename over a symbolic link would replace the link, so the path is changed to the file it
  // leads to. If that cannot be resolved, the path stays as given.
  if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) path = resolved;
  }
}

Mv_AtomicFile::~Mv_AtomicFile() { discard(); }

// Always returns false, so that callers can return its result directly.
bool Mv_AtomicFile::fail(const char* step, int error_number) {
  reason = std::string(step) + ": " + std::strerror(error_number);
  discard();
  return false;
}

bool Mv_AtomicFile::open() {
  discard();
  reason.clear();
  if (path.empty() || path.back() == '/') return fail("no file name", EINVAL);
  mv_remove_abandoned_temporaries(path);
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return fail("the name is a folder", EISDIR);
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const std::string name = path + kTemporaryMark + random_suffix();
    // The file stays private to its owner until fchmod below sets the final mode.
    fd = mv_create_locked_file(name, 0600);
    if (fd >= 0) temporary = name;
    else if (errno != EEXIST) return fail("cannot create a file in the folder", errno);
  }
  if (fd < 0) return fail("cannot create a file in the folder", EEXIST);
  // The new file keeps the permissions of the one it replaces.
  if (::fchmod(fd, exists ? (old.st_mode & 07777) : new_file_mode()) != 0) return fail("cannot set the permissions", errno);
  return true;
}

bool Mv_AtomicFile::write(const void* data, std::size_t size) {
  if (fd < 0) return fail("the file is not open", EBADF);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool Mv_AtomicFile::commit() {
  if (fd < 0) return fail("the file is not open", EBADF);
  // The content has to reach the disk before the rename makes it visible. EINVAL is let through
  // because it means that the file does not support syncing.
  if (::fsync(fd) != 0 && errno != EINVAL) return fail("cannot write to the disk", errno);
  // The lock goes with the descriptor: a sweep may find the file only after it is renamed.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace the file", errno);
  // Once renamed, the temporary name must be forgotten, or discard would try to unlink it.
  temporary.clear();
  ::close(fd);
  fd = -1;
  // The rename itself reaches the disk with the folder.
  const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The file is already replaced by now, so a failure to sync the folder is not reported.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

// Can be called repeatedly, and does nothing after a commit. The name is removed while the lock is
// still held.
void Mv_AtomicFile::discard() {
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool mv_write_file_atomically(const std::string& path, std::string_view bytes, std::string* error) {
  Mv_AtomicFile file(path);
  const bool written = file.open() && file.write(bytes.data(), bytes.size()) && file.commit();
  if (!written && error != nullptr) *error = file.error();
  return written;
}

bool mv_copy_file_atomically(const std::string& from, const std::string& to, std::string* error) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) {
    if (error != nullptr) *error = std::string("cannot read ") + from + ": " + std::strerror(errno);
    return false;
  }
  Mv_AtomicFile file(to);
  bool copied = file.open();
  char buffer[1 << 16];
  while (copied) {
    const ssize_t n = ::read(source, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error != nullptr) *error = std::string("cannot read ") + from + ": " + std::strerror(errno);
      ::close(source);
      // Returning without a commit leaves the target as it was; the destructor removes the
      // temporary.
      return false;
    }
    if (n == 0) break;
    copied = file.write(buffer, static_cast<std::size_t>(n));
  }
  ::close(source);
  copied = copied && file.commit();
  if (!copied && error != nullptr) *error = file.error();
  return copied;
}

namespace {

// The process that /proc/locks names as the holder of the whole-file lock of a file; ""
// when none is named.
std::string flock_holder(const struct stat& file) {
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    // A line reads like "1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF". A waiting process has
    // "->" in second place and so is not taken for the holder.
    std::string number, kind, advisory, mode, pid, where;
    fields >> number >> kind >> advisory >> mode >> pid >> where;
    if (kind == "FLOCK" && where == id) return pid;
  }
  return std::string();
}

}  // namespace

// Returns the descriptor that holds the lock, -1 if the lock is held elsewhere, or -2 with errno
// set for other failures. The holder is filled in only when locking fails.
int mv_lock_folder(const std::string& folder, std::string* holder) {
  // The folder itself is locked: no file of the user's can stand in for the lock, and
  // none is made, truncated or removed.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -2;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  // errno is saved because the calls that look up the holder, and close, may change it.
  const int reason = errno;
  struct stat locked {};
  if (holder != nullptr) *holder = ::fstat(fd, &locked) == 0 ? flock_holder(locked) : std::string();
  ::close(fd);
  if (reason == EWOULDBLOCK) return -1;
  errno = reason;
  return -2;
}

void mv_unlock_folder(int fd) {
  // Closing the descriptor releases the lock; the negative results of mv_lock_folder are ignored.
  if (fd >= 0) ::close(fd);
}
