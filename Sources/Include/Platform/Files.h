// Temporary file names and the working folder.
#pragma once

#include <string>

namespace zk::platform {

// $TMPDIR when set, else "/tmp", with a trailing '/'.
std::string temp_folder();

// Creates a new empty file in folder named <prefix (at most 3 characters)><hex>.tmp
// and returns its path; the file did not exist before (O_CREAT|O_EXCL). Empty when
// no file could be created.
std::string temp_file_name(const std::string& folder, const std::string& prefix);

// The working folder (no trailing '/'); empty if it cannot be read.
std::string current_folder();
bool set_current_folder(const std::string& folder);

}  // namespace zk::platform
