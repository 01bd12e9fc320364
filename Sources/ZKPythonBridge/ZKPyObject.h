// One reference to a Python object (or null), released at destruction.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Not copied: each holder owns its one reference.
class ZKPyObject {
 public:
  ZKPyObject() = default;
  // Takes over the reference the caller owns.
  explicit ZKPyObject(PyObject* object) : object_ptr(object) {}
  ~ZKPyObject() { Release(); }
  ZKPyObject(const ZKPyObject&) = delete;
  ZKPyObject& operator=(const ZKPyObject&) = delete;

  // Drops the reference if any; the holder is null afterwards.
  void Release() {
    Py_XDECREF(object_ptr);
    object_ptr = nullptr;
  }
  // Takes one more reference; the pointer, null for none.
  PyObject* AddRef() {
    Py_XINCREF(object_ptr);
    return object_ptr;
  }
  PyObject* getObject() const { return object_ptr; }
  operator PyObject*() const { return object_ptr; }
  PyObject* operator->() const { return object_ptr; }
  bool is() const { return object_ptr != nullptr; }
  explicit operator bool() const { return object_ptr != nullptr; }
  // Stores the pointer without touching reference counts.
  void setObject(PyObject* object) { object_ptr = object; }
  ZKPyObject& operator=(PyObject* object) {
    object_ptr = object;
    return *this;
  }

 private:
  PyObject* object_ptr = nullptr;
};
