// Run-time loading of shared libraries (the plug-in modules of the engine).
#pragma once

#include <string>
#include <vector>

namespace zk::platform {

// Loads a shared library (dlopen, symbols resolved at once and shared with later
// libraries). Returns its handle, or nullptr with the loader's text in *error.
void* load_library(const std::string& file, std::string* error = nullptr);

// Address of an exported symbol, nullptr when the library has none of that name.
void* find_symbol(void* lib, const char* name);

// Releases a handle from load_library; false when the loader refuses.
bool free_library(void* lib);

// File of the loaded object (library or executable) that contains an address;
// empty when no loaded object contains it.
std::string library_path_of(const void* address);

// Files of the shared libraries loaded in the process now, in load order (the
// executable and the kernel's virtual library left out).
std::vector<std::string> loaded_libraries();

// Text of the last failed load_library on this thread, empty when none failed.
std::string last_load_error();

}  // namespace zk::platform
