// The Python bridge: interpreter start and end, the built-in module "added_py_module",
// value exchange through the companion module and the put-back into zkinp.
#include "ZKPyObject.h"  // Python.h before the standard headers
#include "ZKUtils/ZKPythonBridge.h"

#include <sys/stat.h>

#include <cfloat>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Platform/Process.h"
#include "ZKPythonBridge_functions.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKPythonParser.h"
#include "ZKUtils/ZKStream.h"

// Every failure of the bridge is message 527 with the input's position.
#define raise_python_error(text) throw_zk(ZKInpFExc, 527, text)

namespace {

constexpr const char* companion_module = "ZKPythonParser_Impl";
constexpr const char* companion_file = "ZKPythonParser_Impl.py";

int instance_count = 0;
bool inittab_registered = false;
std::thread::id interpreter_thread;
CString text_result;  // what get_string_value and set_string_value hand out

bool on_interpreter_thread() { return Py_IsInitialized() && std::this_thread::get_id() == interpreter_thread; }

CString formatted(const char* format, const char* text) {
  CString result;
  result.Format(format, text != nullptr ? text : "");
  return result;
}

// Python refuses calls from a thread without its state; the bridge refuses them first.
void require_interpreter() {
  if (!Py_IsInitialized()) raise_python_error("Interpreter not started");
  if (!on_interpreter_thread()) raise_python_error("Interpreter used from another thread");
}

PyObject* main_dict() { return PyModule_GetDict(PyImport_AddModule("__main__")); }

std::ostream* output_stream() { return ZKZeltoStreams::zkout_ptr(); }

// Joins the texts that a function of the traceback module gives for the exception.
CString traceback_text(const char* function, PyObject* type, PyObject* value, PyObject* trace) {
  ZKPyObject module(PyImport_ImportModule("traceback"));
  PyObject* value_or_none = value != nullptr ? value : Py_None;
  // format_exception takes the traceback, format_exception_only does not.
  ZKPyObject lines(!module ? nullptr
                   : trace != nullptr
                       ? PyObject_CallMethod(module, function, "OOO", type, value_or_none, trace)
                       : PyObject_CallMethod(module, function, "OO", type, value_or_none));
  ZKPyObject empty(PyUnicode_FromString(""));
  ZKPyObject joined(lines && empty ? PyUnicode_Join(empty, lines) : nullptr);
  const char* text = joined ? PyUnicode_AsUTF8(joined) : nullptr;
  if (text == nullptr) {
    PyErr_Clear();
    ZKPyObject plain(value ? PyObject_Str(value) : nullptr);
    text = plain ? PyUnicode_AsUTF8(plain) : nullptr;
    if (text == nullptr) PyErr_Clear();
    return CString(text != nullptr ? text : "unknown Python error");
  }
  return CString(text);
}

// Writes the pending Python exception with its traceback to zkerr and clears it; gives
// its last line ("NameError: name 'x' is not defined"), empty when none was pending.
CString report_python_error() {
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  if (type == nullptr) return CString();
  PyErr_NormalizeException(&type, &value, &trace);
  ZKPyObject type_ref(type), value_ref(value), trace_ref(trace);
  const CString full = traceback_text("format_exception", type, value, trace);
  CString summary = traceback_text("format_exception_only", type, value, nullptr);
  summary.TrimRight();
  const int line_start = summary.ReverseFind('\n');
  if (line_start >= 0) summary = summary.Mid(line_start + 1);
  if (std::ostream* err = ZKZeltoStreams::zkerr_ptr) *err << '\n' << full.GetString() << std::flush;
  return summary;
}

// Prints the pending exception to Python's standard error, as the interpreter does, but
// without ending the process on SystemExit.
void print_python_error() {
  if (!PyErr_ExceptionMatches(PyExc_SystemExit)) {
    PyErr_Print();
    return;
  }
  PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
  PyErr_Fetch(&type, &value, &trace);
  PyErr_NormalizeException(&type, &value, &trace);
  ZKPyObject type_ref(type), value_ref(value), trace_ref(trace);
  if (value != nullptr && trace != nullptr) PyException_SetTraceback(value, trace);
  PyErr_Display(type, value, trace);
  PyErr_Clear();
}

// Runs an open file (closed here) in the main module, with __file__ set while it runs.
// False when Python raised; the exception is then pending.
bool run_file_in_main(FILE* file, const char* name) {
  PyObject* globals = main_dict();
  bool file_set = false;
  if (PyDict_GetItemString(globals, "__file__") == nullptr) {
    ZKPyObject file_name(PyUnicode_DecodeFSDefault(name));
    file_set = file_name && PyDict_SetItemString(globals, "__file__", file_name) == 0;
    PyErr_Clear();
  }
  ZKPyObject result(PyRun_FileExFlags(file, name, Py_file_input, globals, globals, 1, nullptr));
  if (file_set) {
    // Keep a pending exception of the run across the removal.
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    if (PyDict_DelItemString(globals, "__file__") != 0) PyErr_Clear();
    PyErr_Restore(type, value, trace);
  }
  return result.is();
}

void run_in_main(const char* source) {
  PyObject* globals = main_dict();
  ZKPyObject result(PyRun_StringFlags(source != nullptr ? source : "", Py_file_input, globals, globals, nullptr));
  if (!result) print_python_error();
}

// A function of the companion, imported and looked up at each use; both references are
// released when the call is over.
class CompanionFunction {
 public:
  explicit CompanionFunction(const char* name) : function_name(name) {
    require_interpreter();
    ZKPyObject module_name(PyUnicode_FromString(companion_module));
    module = PyImport_Import(module_name);
    if (!module) {
      report_python_error();
      raise_python_error(formatted("Cannot import module: %s", companion_module));
    }
    function = PyObject_GetAttrString(module, name);
    if (!function || !PyCallable_Check(function)) {
      PyErr_Clear();
      raise_python_error(formatted("Cannot assess function: %s", name));
    }
  }

  // Null when the call raised; the exception is then pending.
  PyObject* call(PyObject* args) { return PyObject_CallObject(function, args); }
  // The result, or 527 with the Python error (reported on zkerr).
  PyObject* call_checked(PyObject* args) {
    PyObject* result = call(args);
    if (result == nullptr) {
      const CString error = report_python_error();
      raise_python_error(formatted("Call of function %s failed: ", function_name) + error);
    }
    return result;
  }
  const char* name() const { return function_name; }

 private:
  const char* function_name;
  ZKPyObject module;
  ZKPyObject function;
};

// The argument tuple of a value function: the name, then (for the set operations) the value.
PyObject* name_arguments(const char* name, Py_ssize_t size) {
  ZKPyObject args(PyTuple_New(size));
  PyObject* text = args ? PyUnicode_FromString(name != nullptr ? name : "") : nullptr;
  if (text == nullptr || PyTuple_SetItem(args, 0, text) != 0) {
    PyErr_Clear();
    raise_python_error(formatted("Cannot convert argument name: %s", name));
  }
  return args.AddRef();
}

void set_value_argument(PyObject* args, PyObject* value, const CString& error_text) {
  if (value == nullptr || PyTuple_SetItem(args, 1, value) != 0) {
    PyErr_Clear();
    raise_python_error(error_text);
  }
}

CString conversion_error(const CompanionFunction& function) {
  const CString error = report_python_error();
  return formatted("Cannot convert result of function: %s", function.name()) + (error.IsEmpty() ? "" : ": ") +
         error;
}

int32_t int_result(CompanionFunction& function, PyObject* args) {
  ZKPyObject result(function.call_checked(args));
  const long value = PyLong_AsLong(result);
  if (value == -1 && PyErr_Occurred()) raise_python_error(conversion_error(function));
  if (value < INT32_MIN || value > INT32_MAX) raise_python_error(conversion_error(function));
  return static_cast<int32_t>(value);
}

double real_result(CompanionFunction& function, PyObject* args) {
  ZKPyObject result(function.call_checked(args));
  const double value = PyFloat_AsDouble(result);
  if (value == -1.0 && PyErr_Occurred()) raise_python_error(conversion_error(function));
  return value;
}

const char* text_result_of(CompanionFunction& function, PyObject* args) {
  ZKPyObject result(function.call_checked(args));
  const char* text = PyUnicode_AsUTF8(result);
  if (text == nullptr) raise_python_error(conversion_error(function));
  text_result = text;
  return text_result.GetString();
}


bool file_exists(const CString& path) {
  struct stat attributes;
  return stat(path.GetString(), &attributes) == 0;
}

// ---- added_py_module ----

PyObject* added_py_module_foo(PyObject*, PyObject*) {
  std::cout << "added_py_module.foo: returns 51" << std::endl;
  return PyLong_FromLong(51);
}

PyObject* added_py_module_show(PyObject*, PyObject* args) {
  PyObject* number = nullptr;
  if (!PyArg_UnpackTuple(args, "show", 1, 1, &number)) return nullptr;
  const long value = PyLong_AsLong(number);
  if (value == -1 && PyErr_Occurred()) return nullptr;
  std::cout << "added_py_module.show: " << value << std::endl;
  return PyLong_FromLong(0);
}

PyObject* added_py_module_put_back_to_zkinp(PyObject*, PyObject* args) {
  PyObject* text = nullptr;
  if (!PyArg_UnpackTuple(args, "put_back_to_zkinp", 1, 1, &text)) return nullptr;
  if (!PyUnicode_Check(text)) {
    PyErr_Format(PyExc_TypeError, "put_back_to_zkinp() argument must be str, not %.200s", Py_TYPE(text)->tp_name);
    return nullptr;
  }
  Py_ssize_t length = 0;
  const char* characters = PyUnicode_AsUTF8AndSize(text, &length);
  if (characters == nullptr) return nullptr;
  for (Py_ssize_t i = 0; i < length; ++i) ZKPythonParser::pending_put_back_string.AppendChar(characters[i]);
  return PyLong_FromLong(0);
}

PyMethodDef added_py_module_methods[] = {
    {"foo", &added_py_module_foo, METH_VARARGS, "Returns the number"},
    {"show", &added_py_module_show, METH_VARARGS, "Show a number"},
    {"put_back_to_zkinp", &added_py_module_put_back_to_zkinp, METH_VARARGS, "Push back string to zkinp"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef added_py_module_def = {
    PyModuleDef_HEAD_INIT, "added_py_module", nullptr, -1, added_py_module_methods, nullptr, nullptr, nullptr,
    nullptr,
};

PyObject* init_added_py_module() { return PyModule_Create(&added_py_module_def); }

// ---- the interpreter instance ----

void run_companion_script(const char* path) {
  require_interpreter();
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) raise_python_error(formatted("Fatal error: cannot find: %s", path));
  // Its own errors are the interpreter's to print; start-up goes on.
  if (!run_file_in_main(file, path)) print_python_error();
}

void start_instance() {
  if (instance_count > 0) {
    ++instance_count;
    return;
  }
  if (!Py_IsInitialized()) {
    if (!inittab_registered) {
      PyImport_AppendInittab("added_py_module", &init_added_py_module);
      inittab_registered = true;
    }
    // The engine keeps its own signal handling and character classification.
    const char* current_locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string locale = current_locale != nullptr ? current_locale : "C";
    Py_InitializeEx(0);
    std::setlocale(LC_CTYPE, locale.c_str());
    interpreter_thread = std::this_thread::get_id();
  }
  const CString folder(zk::platform::program_folder().c_str());
  CString path = ZKPyInstance::companion_script_path(folder);
  // A build folder whose name holds "Release/" or "Debug/" still keeps the script beside
  // the program.
  if (!file_exists(path) && file_exists(folder + companion_file)) path = folder + companion_file;
  run_companion_script(path);
  ++instance_count;
}

void end_instance() {
  if (instance_count > 0 && --instance_count == 0 && on_interpreter_thread()) Py_FinalizeEx();
}

// ---- the parser ----

void flush_io_streams() {
  struct Target {
    const char* function;
    std::ostream* stream;
  };
  const Target targets[] = {{"flush_stdout", output_stream()}, {"flush_stderr", ZKZeltoStreams::zkerr_ptr}};
  for (const Target& target : targets) {
    CompanionFunction function(target.function);
    ZKPyObject result(function.call(nullptr));
    const char* text = result ? PyUnicode_AsUTF8(result) : nullptr;
    if (text == nullptr) {
      report_python_error();  // a failed flush is shown, not dropped
      continue;
    }
    if (target.stream != nullptr) *target.stream << text << std::flush;
  }
}

void redirect_io_streams() {
  require_interpreter();
  run_in_main("import ZKPythonParser_Impl; ZKPythonParser_Impl.redirect_io_streams()");
}

void restore_io_streams() {
  require_interpreter();
  run_in_main("import ZKPythonParser_Impl; ZKPythonParser_Impl.run_restore_io_streams()");
}

void end_parser() {
  // Destructors do not throw: from another thread the streams stay as they are.
  if (on_interpreter_thread()) restore_io_streams();
}

void run_string(const char* source) {
  require_interpreter();
  run_in_main(source);
  flush_io_streams();
}

void run_file(const char* file_name) {
  require_interpreter();
  FILE* file = file_name != nullptr ? std::fopen(file_name, "r") : nullptr;
  if (file == nullptr) raise_python_error(formatted("File: %s cannot be opened", file_name));
  if (!run_file_in_main(file, file_name)) print_python_error();
  flush_io_streams();
}

int32_t get_int_value(const char* name) {
  CompanionFunction function("get_int_val");
  ZKPyObject args(name_arguments(name, 1));
  return int_result(function, args);
}

double get_real_value(const char* name) {
  CompanionFunction function("get_real_val");
  ZKPyObject args(name_arguments(name, 1));
  return real_result(function, args);
}

const char* get_string_value(const char* name) {
  CompanionFunction function("get_string_val");
  ZKPyObject args(name_arguments(name, 1));
  return text_result_of(function, args);
}

int32_t set_int_value(const char* name, int32_t value) {
  CompanionFunction function("set_int_val");
  ZKPyObject args(name_arguments(name, 2));
  CString error;
  error.Format("Cannot convert argument value: %i", value);
  set_value_argument(args, PyLong_FromLong(value), error);
  return int_result(function, args);
}

double set_real_value(const char* name, double value) {
  CompanionFunction function("set_real_val");
  ZKPyObject args(name_arguments(name, 2));
  CString error;
  error.Format("Cannot convert argument value: %g", value);
  set_value_argument(args, PyFloat_FromDouble(value), error);
  return real_result(function, args);
}

const char* set_string_value(const char* name, const char* value) {
  CompanionFunction function("set_string_val");
  ZKPyObject args(name_arguments(name, 2));
  set_value_argument(args, PyUnicode_FromString(value != nullptr ? value : ""),
                     formatted("Cannot convert argument value: %s", value));
  return text_result_of(function, args);
}

// Names the expression evaluator does not know. Other threads get "unknown".
double real_for_evaluator(const char* name) {
  if (!on_interpreter_thread()) return DBL_MAX;
  return get_real_value(name);
}

int32_t self_test() {
  if (!on_interpreter_thread()) {
    std::cout << "ZKPythonParser_Impl self-test: no interpreter" << std::endl;
    return 0;
  }
  ZKPyObject module(PyImport_ImportModule(companion_module));
  ZKPyObject function(module ? PyObject_GetAttrString(module, "self_test") : nullptr);
  ZKPyObject values(function ? Py_BuildValue("([d])", 100.0) : nullptr);
  ZKPyObject result(values ? PyObject_CallObject(function, values) : nullptr);
  const double value = result ? PyFloat_AsDouble(result) : -1.0;
  if (PyErr_Occurred()) report_python_error();
  std::cout << "ZKPythonParser_Impl self-test: " << value << std::endl;
  return 0;
}

}  // namespace

extern "C" const ZKPythonBridge* zk_python_bridge_functions() {
  static const ZKPythonBridge functions = {
      &start_instance,    &end_instance,      &run_companion_script,     &end_parser,
      &run_string,        &run_file,          &get_int_value,            &get_real_value,
      &get_string_value,  &set_int_value,     &set_real_value,           &set_string_value,
      &flush_io_streams,  &redirect_io_streams, &restore_io_streams,     &real_for_evaluator,
      &self_test,         &zk_python_function_value, &zk_python_coordinate_value,
  };
  return &functions;
}
