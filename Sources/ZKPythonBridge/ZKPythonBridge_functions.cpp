// Python functions of reals called from the input: the formula function of a module and
// the coordinate functions of TRANSFORM_COORDS.
#include "ZKPythonBridge_functions.h"

#include "ZKPyObject.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Calls a named Python function with real arguments and returns its result as a double. Both entry
// points need a running interpreter, import the module ("__main__" when its name is empty), look
// up the function, pack the arguments into a tuple and call it. Failures on the way are thrown as
// message 527 at the position of zkinp, after the pending Python exception, if any, is cleared.
[[noreturn]] void python_error(const char* format, const char* what) {
  CString message;
  message.Format(format, what);
  throw_zk_in(zkinp, ZKInpFExc, 527, message);
}

[[noreturn]] void argument_error(double x) {
  CString message;
  message.Format("Cannot access argument x: %g", x);
  throw_zk_in(zkinp, ZKInpFExc, 527, message);
}

}  // namespace

// The calling thread must hold the interpreter lock, and module_name must not be null. A call that
// raises, or a result that is not a number, gives -1.0 instead of message 527.
double zk_python_function_value(const char* module_name, const char* function_name, double x) {
  if (!Py_IsInitialized()) python_error("Interpreter not started: %s", function_name);
  if (PyGILState_Check() == 0) python_error("Interpreter used from another thread: %s", function_name);
  ZKPyObject name(PyUnicode_FromString(*module_name == '\0' ? "__main__" : module_name));
  ZKPyObject module(name ? PyImport_Import(name) : nullptr);
  if (!module) {
    PyErr_Clear();
    python_error("Cannot import module: %s", module_name);
  }
  ZKPyObject function(PyObject_GetAttrString(module, function_name));
  if (!function || PyCallable_Check(function) == 0) {
    PyErr_Clear();
    python_error("Cannot assess function: %s", function_name);
  }
  ZKPyObject args(PyTuple_New(1));
  PyObject* value = PyFloat_FromDouble(x);
  if (!args || value == nullptr) {
    // No holder owns the value until the tuple takes it, so it is released by hand here.
    Py_XDECREF(value);
    PyErr_Clear();
    argument_error(x);
  }
  PyTuple_SetItem(args, 0, value);  // the tuple owns the element now
  ZKPyObject result(PyObject_CallObject(function, args));
  const double y = result ? PyFloat_AsDouble(result) : -1.0;
  PyErr_Clear();
  return y;
}

// Passes the n coordinates as n separate positional arguments. References are raw pointers here,
// so every exit has to release them before throwing.
double zk_python_coordinate_value(const char* module, const char* function, const double* coords, int n) {
  // The interpreter is started by the input's PYTHON commands.
  if (!Py_IsInitialized())
    python_error("Cannot import module: %s (the Python interpreter is not started)",
                 module != nullptr && *module != '\0' ? module : "__main__");
  const char* name = module != nullptr && *module != '\0' ? module : "__main__";
  PyObject* mod = PyImport_ImportModule(name);
  if (mod == nullptr) {
    PyErr_Clear();
    python_error("Cannot import module: %s", name);
  }
  PyObject* fn = PyObject_GetAttrString(mod, function);
  // The function holds its own reference, so the module's can go at once.
  Py_DECREF(mod);
  if (fn == nullptr || !PyCallable_Check(fn)) {
    PyErr_Clear();
    Py_XDECREF(fn);
    python_error("Cannot assess function: %s", function);
  }
  PyObject* args = PyTuple_New(n);
  for (int i = 0; i < n; ++i) {
    PyObject* v = PyFloat_FromDouble(coords[i]);
    if (v == nullptr) {
      PyErr_Clear();
      Py_DECREF(args);
      Py_DECREF(fn);
      argument_error(coords[i]);
    }
    // The tuple takes over the reference to v, which must therefore not be released here.
    PyTuple_SET_ITEM(args, i, v);
  }
  PyObject* result = PyObject_CallObject(fn, args);
  Py_DECREF(args);
  Py_DECREF(fn);
  if (result == nullptr) {
    // Prints the traceback and clears the exception before the throw.
    PyErr_Print();
    python_error("Cannot assess function: %s", function);
  }
  const double value = PyFloat_AsDouble(result);
  Py_DECREF(result);
  // -1.0 is also a valid result, so only the pending exception tells a failed conversion.
  if (PyErr_Occurred()) {
    PyErr_Clear();
    python_error("Cannot assess function: %s", function);
  }
  return value;
}
