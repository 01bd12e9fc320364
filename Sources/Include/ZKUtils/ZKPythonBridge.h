// The calls into the embedded Python interpreter. They live in libZKPythonBridge64.so, the
// one library linked with libpython, loaded from this library's folder at first use: a
// run that never uses Python never maps the interpreter.
#pragma once

#include <cstdint>

// The bridge's functions; ZKPythonParser, ZKPythonFunction and TRANSFORM_COORDS forward
// to them, with the same behaviour and messages.
struct ZKPythonBridge {
  // ZKPyInstance: start (interpreter, companion script), end, companion script.
  void (*start_instance)();
  void (*end_instance)();
  void (*run_companion_script)(const char* path);
  // ~ZKPythonParser: the streams restored when on the interpreter's thread.
  void (*end_parser)();
  void (*run_string)(const char* source);
  void (*run_file)(const char* file_name);
  int32_t (*get_int_value)(const char* name);
  double (*get_real_value)(const char* name);
  const char* (*get_string_value)(const char* name);
  int32_t (*set_int_value)(const char* name, int32_t value);
  double (*set_real_value)(const char* name, double value);
  const char* (*set_string_value)(const char* name, const char* value);
  void (*flush_io_streams)();
  void (*redirect_io_streams)();
  void (*restore_io_streams)();
  // A Python variable for the expression evaluator; DBL_MAX off the interpreter's thread.
  double (*real_for_evaluator)(const char* name);
  int32_t (*self_test)();
  // ZKPythonFunction's value at x (the interpreter running).
  double (*function_value)(const char* module, const char* function, double x);
  // TRANSFORM_COORDS: the function of a module called with the n old coordinates.
  double (*coordinate_value)(const char* module, const char* function, const double* coords, int n);
};

// The bridge, loaded once (thread-safe) on the first call; ZKInpFExc 527 when its
// library cannot be loaded.
const ZKPythonBridge& zk_python_bridge();

// What the bridge library exports.
extern "C" const ZKPythonBridge* zk_python_bridge_functions();
