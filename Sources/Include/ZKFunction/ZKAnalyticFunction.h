// User functions computed from a formula: ZKAnalyticFunction evaluates an expression in
// x with the input's expression evaluator; ZKPythonFunction calls a function of the
// embedded Python interpreter that the PYTHON command starts. Both keep a domain
// [x_min, x_max] and a step dx for the derivative, the integral and the data range.
//
// Registered names "ZKAnalyticFunction" and "ZKPythonFunction", schema 2. Nothing is
// cached between evaluations: the expression is parsed and the Python function looked up
// on every call.
#pragma once

#include "ZKFunction/ZKFunction.h"

inline constexpr const char* ZK_ANALYTIC_FUNCTION_KEYWORDS[] = {"Y_EQN", "DX", "X_MIN", "X_MAX"};
inline constexpr const char* ZK_PYTHON_FUNCTION_KEYWORDS[] = {"MODULE", "FUNCTION", "DX", "X_MIN", "X_MAX"};

class ZKAnalyticFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKAnalyticFunction, ZKFunction)

 public:
  CString expression;  // in the variable x
  double dx = 1e-5;
  double x_min = -1e20;
  double x_max = 1e20;

  ZKAnalyticFunction() = default;
  ZKAnalyticFunction(const ZKAnalyticFunction& src);
  ~ZKAnalyticFunction() override = default;
  ZKAnalyticFunction& operator=(const ZKAnalyticFunction& src);

  void Serialize(CArchive& ar) override;

  int read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
           AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) override;
  void write() const override;
  // x clamped to the domain first.
  double operator()(const double& x) const override;
  double df_dx(const double& x) const override;
  double integ_f(const double& a, const double& b, int rule) const override;
  void get_data_range(double& x_first, double& x_last, double& y_first, double& y_last, int& n) const override;
};

class ZKPythonFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(ZKPythonFunction, ZKFunction)

 public:
  double dx = 1e-5;
  double x_min = -1e20;
  double x_max = 1e20;
  CString module_name;  // empty: "__main__"
  CString function_name;

  ZKPythonFunction() = default;
  ZKPythonFunction(const ZKPythonFunction& src);
  ~ZKPythonFunction() override = default;
  ZKPythonFunction& operator=(const ZKPythonFunction& src);

  void Serialize(CArchive& ar) override;

  int read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
           AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) override;
  void write() const override;
  // Raises ZKInpFExc 527 when the module, the function or the argument cannot be had.
  double operator()(const double& x) const override;
  double df_dx(const double& x) const override;
  double integ_f(const double& a, const double& b, int rule) const override;
  void get_data_range(double& x_first, double& x_last, double& y_first, double& y_last, int& n) const override;
};

namespace zk_formula_function {

// The integral of the formula functions: n = (b - a)/dx panels (at least 1), trapezoids
// for rule != 0; for rule 0 an odd panel count with the end values halved.
double integrate(const ZKFunction& f, double dx, double a, double b, int rule);

}  // namespace zk_formula_function
