// Loading of plug-in libraries by module name: module "X" is the file libX64.so, looked
// for in the program folder first and then by the system's library search.
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "ZKUtils/ZKException.h"

namespace {

// "X64" -> "libX64.so"; a path keeps its folder ("dir/X64" -> "dir/libX64.so"). A name
// that already names a shared-object file is taken as it is.
std::string library_file_name(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const bool is_file = base.size() > 3 && (base.compare(base.size() - 3, 3, ".so") == 0 ||
                                           base.find(".so.") != std::string::npos);
  return is_file ? name : folder + "lib" + base + ".so";
}

HINSTANCE try_load(const std::string& file) {
  if (file.find('/') == std::string::npos) {
    if (HINSTANCE h = AfxLoadLibrary((zk::platform::program_folder() + file).c_str())) return h;
  }
  return AfxLoadLibrary(file.c_str());
}

}  // namespace

HINSTANCE ZKModuleStateData::load_zelto_dll(const char* name, const char* message, int required, int flag) {
  (void)message;
  (void)flag;
  CString module = name != nullptr ? name : "";
  module += "64";
  if (ZKModuleStateData::find_module(module) >= 0) return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1));

  if (load_profiled_DLLs != 0) {
    const int dll = module.Find(".dll");
    if (dll >= 0)
      module.SetAt(dll + 1, '_');
    else
      module += "._ll";
  }

  for (;;) {
    const std::string file = library_file_name(module.GetString());
    if (HINSTANCE h = try_load(file)) return h;
    const int part = module.Find("x64Release/");
    if (part >= 2) {
      module.Delete(part, 11);
      continue;
    }
    if (required == 0) return nullptr;
    throw_zk(ZKException, 302, file);
  }
}

void ZKModuleStateData::get_exePath(CString& path) { path = zk::platform::program_folder().c_str(); }

void ZKModuleStateData::get_key_DLLPath(CString& path, const char* key) {
  (void)key;
  get_exePath(path);
}
