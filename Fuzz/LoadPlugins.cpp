// Loads every library of the program folder as the engine loads its plug-ins, so that a
// sanitized build whose plug-ins miss a symbol fails here and not silently in a fuzz run
// (where "Cannot load DLL" is one more reported failure).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Library.h"
#include "Platform/Process.h"

int main() {
  namespace fs = std::filesystem;
  std::vector<fs::path> libraries;
  for (const fs::directory_entry& entry : fs::directory_iterator(zk::platform::program_folder())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("lib", 0) == 0 && entry.path().extension() == ".so") libraries.push_back(entry.path());
  }
  std::sort(libraries.begin(), libraries.end());
  int failed = 0;
  for (const fs::path& library : libraries) {
    std::string error;
    if (zk::platform::load_library(library.string(), &error) == nullptr) {
      std::printf("not loaded: %s: %s\n", library.filename().c_str(), error.c_str());
      ++failed;
    }
  }
  std::printf("%zu libraries, %d not loaded\n", libraries.size(), failed);
  return libraries.empty() || failed != 0 ? 1 : 0;
}
