// Shared-library loading over the dynamic loader.
#include "Platform/Library.h"

#include "Platform/Process.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace zk::platform {
namespace {

thread_local std::string last_error;

std::string take_dlerror() {
  const char* text = dlerror();
  return text ? text : "unknown dynamic loader error";
}

}  // namespace

void* load_library(const std::string& file, std::string* error) {
  // RTLD_GLOBAL so that type information and template statics of one plug-in are
  // the ones later plug-ins see.
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (lib) {
    last_error.clear();
    if (error) error->clear();
    return lib;
  }
  last_error = take_dlerror();
  if (error) *error = last_error;
  return nullptr;
}

void* find_symbol(void* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib, name);
}

bool free_library(void* lib) { return lib && dlclose(lib) == 0; }

std::string library_path_of(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return {};
  // The executable's own map has an empty name.
  if (map && map->l_name && map->l_name[0] != '\0') return map->l_name;
  return executable_path();
}

std::vector<std::string> loaded_libraries() {
  std::vector<std::string> files;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // Objects loaded from a file have a path; "linux-vdso.so.1" and the executable have none.
        if (info->dlpi_name && std::strchr(info->dlpi_name, '/'))
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
      },
      &files);
  return files;
}

std::string last_load_error() { return last_error; }

}  // namespace zk::platform
