// Running external programs (the archiver) with an argument vector, never a shell.
#pragma once

#include <string>
#include <vector>

namespace zk::platform {

// Runs exe (a path, or a name searched in PATH) with args as argv[1...], stdin from
// /dev/null, and waits for it. With output, its standard output and error are
// collected there; else they go to this process's. Returns the exit status,
// 128 + the signal number when a signal ended it, or -1 when it could not start.
int run_program(const std::string& exe, const std::vector<std::string>& args,
                std::string* output = nullptr);

// Full path of an executable file name in PATH (or name itself when it holds a '/'
// and is executable); empty when there is none.
std::string find_program(const std::string& name);

}  // namespace zk::platform
