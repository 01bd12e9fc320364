// The Python bridge's entry points in the engine: each forwards to libZKPythonBridge64.so,
// loaded on first use so that runs without Python never map the interpreter.
#include "ZKUtils/ZKPythonParser.h"

#include <dlfcn.h>

#include <cfloat>
#include <filesystem>
#include <mutex>
#include <string>

#include "Platform/Library.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKPythonBridge.h"
#include "ZKUtils/ZKStream.h"

// Defined before the instance: Python code run while the interpreter is finalised may
// still hand over text.
CString ZKPythonParser::pending_put_back_string;
std::shared_ptr<ZKPythonParser> ZKPythonParser::python_parser_ptr;

namespace {

constexpr const char* bridge_file = "libZKPythonBridge64.so";

const ZKPythonBridge* bridge = nullptr;
std::once_flag bridge_loaded;

// The bridge lies beside this library; local symbols keep libpython's out of the plug-ins'.
void load_bridge() {
  const std::filesystem::path folder =
      std::filesystem::path(zk::platform::library_path_of(reinterpret_cast<const void*>(&load_bridge))).parent_path();
  const std::string file = (folder / bridge_file).string();
  void* lib = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* loader_text = lib == nullptr ? dlerror() : nullptr;
  auto* functions = lib != nullptr ? reinterpret_cast<const ZKPythonBridge* (*)()>(
                                         dlsym(lib, "zk_python_bridge_functions"))
                                   : nullptr;
  if (functions == nullptr) {
    CString text;
    text.Format("Cannot load the Python bridge: %s",
                loader_text != nullptr ? loader_text : (file + ": no bridge functions").c_str());
    throw_zk(ZKInpFExc, 527, text);
  }
  bridge = functions();
}

}  // namespace

const ZKPythonBridge& zk_python_bridge() {
  // A failed load throws out of call_once, so the next use tries again.
  std::call_once(bridge_loaded, load_bridge);
  return *bridge;
}

// ---- ZKPyInstance ----

ZKPyInstance::ZKPyInstance() { zk_python_bridge().start_instance(); }

ZKPyInstance::~ZKPyInstance() { zk_python_bridge().end_instance(); }

CString ZKPyInstance::companion_script_path(const char* program_folder) {
  CString path(program_folder);
  path.Replace("Release/", "");
  path.Replace("Debug/", "");
  path += "ZKPythonParser_Impl.py";
  // Only a whole folder x64: "/opt/x64tools/" stays.
  if (path.Find("/x64/") >= 0) path.Replace("/x64/", "/");
  return path;
}

void ZKPyInstance::run_companion_script(const char* path) { zk_python_bridge().run_companion_script(path); }

// ---- ZKPythonParser ----

double zk_python_real_for_evaluator(const char* name) {
  // Without the parser the bridge is not loaded for names the evaluator does not know.
  if (!ZKPythonParser::python_parser_ptr) return DBL_MAX;
  return zk_python_bridge().real_for_evaluator(name);
}

ZKPythonParser::ZKPythonParser() { redirect_io_streams(); }

ZKPythonParser::~ZKPythonParser() { zk_python_bridge().end_parser(); }

void ZKPythonParser::run_string(const char* source) { zk_python_bridge().run_string(source); }

void ZKPythonParser::run_file(const char* file_name) { zk_python_bridge().run_file(file_name); }

int32_t ZKPythonParser::get_int_value(const char* name) { return zk_python_bridge().get_int_value(name); }

double ZKPythonParser::get_real_value(const char* name) { return zk_python_bridge().get_real_value(name); }

const char* ZKPythonParser::get_string_value(const char* name) { return zk_python_bridge().get_string_value(name); }

int32_t ZKPythonParser::set_int_value(const char* name, int32_t value) {
  return zk_python_bridge().set_int_value(name, value);
}

double ZKPythonParser::set_real_value(const char* name, double value) {
  return zk_python_bridge().set_real_value(name, value);
}

const char* ZKPythonParser::set_string_value(const char* name, const char* value) {
  return zk_python_bridge().set_string_value(name, value);
}

void ZKPythonParser::flush_io_streams() { zk_python_bridge().flush_io_streams(); }

void ZKPythonParser::redirect_io_streams() { zk_python_bridge().redirect_io_streams(); }

void ZKPythonParser::restore_io_streams() { zk_python_bridge().restore_io_streams(); }

int32_t ZKPythonParser::push_pending_put_back_string() {
  if (pending_put_back_string.IsEmpty()) return 0;
  if (ZKZeltoStreams::use_zkinp_id < 1 || ZKZeltoStreams::use_zkinp_id > ZKZeltoStreams::zkinp_ptr_heap.GetSize() ||
      ZKZeltoStreams::zkinp_ptr() == nullptr)
    throw_zk(ZKException, 303, "zkinp_ptr() != NULL");
  const CString text = pending_put_back_string;
  pending_put_back_string.Empty();
  ZKZeltoStreams::zkinp_ptr()->putback(text);
  if (std::ostream* out = ZKZeltoStreams::zkout_ptr()) *out << "Pushed back from Python: " << text.GetString();
  return 1;
}

int32_t test_python_parser_impl() { return zk_python_bridge().self_test(); }
