// ZKUserLibrary: one loaded user material library with its nine entry points, called in
// the value or the reference argument convention. Materials hold it through a shared
// pointer: a copy of a material keeps the code it calls loaded, and the library is
// released when the last material holding it goes (or binds another one).
#pragma once

#include <cstdint>
#include <memory>

#include "ClassLib/CString.h"

class ZKUserLibrary {
 public:
  // Loads the library at path and looks up its entry points; ZKException 302 when it
  // cannot be loaded, 305 when a required entry point is missing.
  static std::shared_ptr<const ZKUserLibrary> bind(const CString& path);
  ~ZKUserLibrary();
  ZKUserLibrary(const ZKUserLibrary&) = delete;
  ZKUserLibrary& operator=(const ZKUserLibrary&) = delete;

  bool reference_convention() const { return reference; }
  bool has_elastic_stiff() const { return elastic != nullptr; }

  // Not guarded: whatever the library throws passes unchanged.
  int param_count() const;
  int state_var_count() const;
  CString param_name(int k) const;  // k from 1

  // Guarded: a fault is reported with the entry point's name and thrown on.
  int guarded_state_var_count() const;
  CString state_var_name(int k) const;  // k from 1
  void calculate_response(double* de, double* eps, double* sig, double E, double mu, double* p, double* v) const;
  void reset_state(double E, double mu, double* p, double* v) const;
  void tangent_stiff(double* D, double E, double mu, double* p, double* v) const;
  void elastic_stiff(double* D, double E, double mu, double* p) const;
  int transform_state(double* T, double* eps, double* sig, double E, double mu, double* p, double* v) const;

 private:
  ZKUserLibrary() = default;

  void* handle = nullptr;
  bool reference = false;
  void* response = nullptr;
  void* reset = nullptr;
  void* tangent = nullptr;
  void* elastic = nullptr;
  void* transform = nullptr;
  void* params_count = nullptr;
  void* vars_count = nullptr;
  void* param_name_entry = nullptr;
  void* var_name_entry = nullptr;
};

// 1 when a library at path is called in the reference convention: "FORTRAN" in the upper
// case path at or after its first backslash (anywhere when it has none).
bool zk_user_library_reference_convention(const CString& path);
