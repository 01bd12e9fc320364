// The bridge to the embedded Python interpreter: runs Python source and files in the
// interpreter's main module, exchanges integers, reals and texts with Python variables
// by name, collects Python's standard output and error for the engine's streams, and
// hands text that Python code produced back to the input stream zkinp.
//
// Every value and stream operation calls a function of the companion module
// "ZKPythonParser_Impl" (the script "ZKPythonParser_Impl.py" of the program folder)
// by name. Python code reaches the engine through the built-in module
// "added_py_module" (foo, show, put_back_to_zkinp).
//
// Failures of the bridge raise ZKInpFExc 527 "Python error: %1". Errors inside Python
// code run by run_string and run_file are printed to Python's standard error, which
// flush_io_streams copies to zkerr. The bridge is used from the thread that started
// the interpreter. The calls into Python live in libZKPythonBridge64.so
// (ZKUtils/ZKPythonBridge.h), loaded at the first use of Python.
#pragma once

#include <cstdint>
#include <memory>

#include "ClassLib/CString.h"

// Starts the interpreter (registering "added_py_module" first, then running the
// companion script) and finalises it when the last instance goes.
class ZKPyInstance {
 public:
  ZKPyInstance();
  virtual ~ZKPyInstance();
  ZKPyInstance(const ZKPyInstance&) = delete;
  ZKPyInstance& operator=(const ZKPyInstance&) { return *this; }

  // Where the companion script is looked for: the program folder without every
  // "Release/" and "Debug/", the script's name appended, every "/x64/" made "/".
  static CString companion_script_path(const char* program_folder);
  // Runs the companion script as the main script; ZKInpFExc 527 when it cannot be
  // opened ("Fatal error: cannot find: <path>"). Its own errors are printed by the
  // interpreter and not raised.
  static void run_companion_script(const char* path);
};

class ZKPythonParser : public ZKPyInstance {
 public:
  // Starts the interpreter, then redirect_io_streams.
  ZKPythonParser();
  // restore_io_streams, then the interpreter is finalised.
  ~ZKPythonParser() override;

  // The single instance: the interpreter runs and Python's streams are collected.
  static std::shared_ptr<ZKPythonParser> python_parser_ptr;
  // Text from put_back_to_zkinp not yet pushed into zkinp.
  static CString pending_put_back_string;

  // Runs source text or a file in the main module, then flush_io_streams.
  static void run_string(const char* source);
  static void run_file(const char* file_name);

  static int32_t get_int_value(const char* name);
  static double get_real_value(const char* name);
  // Valid until the next call of the bridge: callers copy it at once.
  static const char* get_string_value(const char* name);
  static int32_t set_int_value(const char* name, int32_t value);
  static double set_real_value(const char* name, double value);
  static const char* set_string_value(const char* name, const char* value);

  // What Python wrote to its standard output goes to the current output stream, what
  // it wrote to its standard error to zkerr.
  static void flush_io_streams();
  static void redirect_io_streams();
  static void restore_io_streams();

  // Puts the pending text back into zkinp (echoed to the current output stream);
  // 1 when there was text, 0 when there was none.
  static int32_t push_pending_put_back_string();
};

// Self-test of the companion module (nothing in the system calls it): calls its test
// function with a list holding 100.0 and writes a trace line to standard output. 0.
int32_t test_python_parser_impl();
