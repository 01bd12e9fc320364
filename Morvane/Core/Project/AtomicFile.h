// Files replaced as a whole: the new bytes go to a temporary file in the target's folder,
// which is flushed to the disk and then renamed over the target. A reader, and a run that
// is killed at any moment, finds either the old file or the complete new one; a save that
// fails leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class Mv_AtomicFile {
 public:
  // The target; a symbolic link is followed, so the file it names is replaced.
  explicit Mv_AtomicFile(const std::string& path);
  // A temporary file that was not committed is removed.
  ~Mv_AtomicFile();
  Mv_AtomicFile(const Mv_AtomicFile&) = delete;
  Mv_AtomicFile& operator=(const Mv_AtomicFile&) = delete;

  // Creates the temporary file ("<target>.tmp" and six characters); leftovers of saves
  // of the same target that were killed are removed first.
  bool open();
  // The temporary file's descriptor while it is open, else -1.
  int descriptor() const { return fd; }
  bool write(const void* data, std::size_t size);
  // Syncs the temporary file, renames it over the target and syncs the folder.
  bool commit();
  // Removes the temporary file; the target stays as it was.
  void discard();

  // Why the last step failed ("" while none did).
  const std::string& error() const { return reason; }
  const std::string& target() const { return path; }

 private:
  bool fail(const char* step, int error_number);

  std::string path, temporary, reason;
  int fd = -1;
};

// Replaces the file with the bytes; false with the reason in error when it fails.
bool mv_write_file_atomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Replaces the file "to" with a copy of "from".
bool mv_copy_file_atomically(const std::string& from, const std::string& to, std::string* error = nullptr);

// Takes the lock of a temporary file that its run holds while it lives (see
// Mv_AtomicFile::open and the application's temporary files): a descriptor holding the
// lock when no live run holds the file and it is still the file of that name, else -1.
int mv_lock_abandoned_file(const std::string& path);
// Removes what killed saves of the target left beside it: temporary files of its name
// that no live save holds.
void mv_remove_abandoned_temporaries(const std::string& target);
// Creates a new file of that name (it must not exist) and locks it; -1 when it cannot.
int mv_create_locked_file(const std::string& path, int mode);

// The lock of a folder that one run at a time may use: the folder itself, locked while
// the run lives (the system drops the lock of a run that is killed). A descriptor holding
// the lock; -1 when another run holds it, with that run's process id in holder when the
// system names it; -2 when the folder cannot be opened or locked (the reason in errno).
int mv_lock_folder(const std::string& folder, std::string* holder = nullptr);
// Closes the descriptor, and the lock goes with it.
void mv_unlock_folder(int fd);
