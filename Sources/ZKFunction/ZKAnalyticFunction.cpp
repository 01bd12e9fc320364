// The formula functions: the analytic expression function and the Python function,
// their sub-readers, archive forms and the shared derivative, integral and data range.
#include "ZKFunction/ZKAnalyticFunction.h"

#include <cmath>

#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKPythonBridge.h"
#include "ZKUtils/ZKPythonParser.h"
#include "ZKUtils/ZKStream.h"

// Gives formulas the interface of a function of x: one class hands an expression text to the input
// stream's evaluator, the other calls a named Python function through a bridge. read() or
// Serialize() fills the texts, the domain and the step dx, and the value, derivative, integral and
// data range work from those fields. The formula itself is evaluated in operator() alone, which
// the other services call. dx serves as difference width, strip width and sample spacing, so it
// must be set before those services are used.
ZK_IMPLEMENT_OBJECT(ZKAnalyticFunction, ZKFunction, 2)
ZK_IMPLEMENT_OBJECT(ZKPythonFunction, ZKFunction, 2)

namespace {

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// A failed extraction ends in the syntax error, so the 0.0 start value is not handed back in place
// of a missing number.
double read_real() {
  double value = 0.0;
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

CString read_quoted() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

// The base keywords first, then the class's own ones mixed with further base keywords
// until a word of neither.
template <class Own>
int read_formula(ZKFunction& f, int n_own, const char* const* own_table, Own own, double& output_min_x,
                 double& output_max_x, double& output_incr_x, int& output_uniform,
                 AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) {
  // The qualified call bypasses virtual dispatch. A plain f.read() would re-enter the derived
  // read() that called this helper and recurse without end.
  int count = f.ZKFunction::read(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds,
                                 output_suffix);
  for (;;) {
    // The class's own table is tried first, so a word found in both tables goes to own(). A miss
    // must leave the word unread, because the base reader looks at it next.
    const int k = zkinp.read_keyword(n_own, own_table);
    if (k >= 0) {
      own(k);
      ++count;
      continue;
    }
    const int base =
        f.ZKFunction::read(output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds, output_suffix);
    // TYPE ends the base reader as well. With no base keyword before it the result is 0, so TYPE
    // closes the formula here too.
    if (base == 0) return count;
    count += base + 1;
  }
}

// The end values come from evaluating f, which for a Python function means two calls into the
// interpreter. n counts steps of dx, not points: 0 to 1 with dx 0.25 gives 4.
void range_of(const ZKFunction& f, double dx, double x_min, double x_max, double& x_first, double& x_last,
              double& y_first, double& y_last, int& n) {
  x_first = x_min;
  x_last = x_max;
  y_first = f(x_min);
  y_last = f(x_max);
  n = zkreal_to_zkint((x_max - x_min) / dx);
}

// The format must hold exactly one %s, since text is the one argument passed to it.
[[noreturn]] void python_error(const char* format, const char* text) {
  CString message;
  message.Format(format, text);
  throw_zk_in(zkinp, ZKInpFExc, 527, message);
}

}  // namespace

// Trapezoid sum over equal strips of about dx: the ends weigh half, the inner points fully. The
// rule changes the strip count and the way the sum is built up. An empty or reversed interval
// gives 0, and so does a NaN limit, because the test is written as a negation.
double zk_formula_function::integrate(const ZKFunction& f, double dx, double a, double b, int rule) {
  if (!(a < b)) return 0.0;
  int n = zkreal_to_zkint((b - a) / dx);
  // An interval much shorter than dx comes to no strip at all, and the width would then divide by
  // zero; one strip spans it instead.
  if (n < 1) n = 1;
  if (rule != 0) {
    // The width is derived again from the strip count so that the strips fill the interval: 0 to 1
    // with dx 0.3 gives 3 strips of 1/3, not of 0.3.
    const double w = (b - a) / n;
    double sum = 0.0;
    double x = a;
    double f_prev = f(x);
    for (int k = 1; k <= n; ++k) {
      x += w;
      const double f_k = f(x);
      sum += (f_prev + f_k) / 2 * w;
      f_prev = f_k;
    }
    return sum;
  }
  // The strip count is made odd here. For 0 to 1 with dx 0.25, n = 4 becomes m = 5 and w = 0.2,
  // with 4 inner points at full weight.
  const int m = n % 2 != 0 ? n : n + 1;
  const double w = (b - a) / m;
  double sum = (f(a) + f(b)) / 2 * w;
  double x = a;
  for (int k = 1; k <= m - 1; ++k) {
    x += w;
    sum += f(x) * w;
  }
  return sum;
}

// ---- ZKAnalyticFunction ----

ZKAnalyticFunction::ZKAnalyticFunction(const ZKAnalyticFunction& src)
    : ZKFunction(src), expression(src.expression), dx(src.dx), x_min(src.x_min), x_max(src.x_max) {}

// A new field has to be added here, in the copy constructor and on both sides of Serialize(), or
// copies and archives lose it.
ZKAnalyticFunction& ZKAnalyticFunction::operator=(const ZKAnalyticFunction& src) {
  if (&src == this) return *this;
  ZKFunction::operator=(src);
  expression = src.expression;
  dx = src.dx;
  x_min = src.x_min;
  x_max = src.x_max;
  return *this;
}

void ZKAnalyticFunction::Serialize(CArchive& ar) {
  ZKFunction::Serialize(ar);
  if (ar.IsStoring()) {
    // The load below reads in this same order. A field added or moved on one side alone would
    // shift everything that follows in the archive.
    ar << expression << dx << x_min << x_max;
    return;
  }
  if (ZKObject::get_archive_version_id(GetThisClass()) <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> expression >> dx >> x_min >> x_max;
}

int ZKAnalyticFunction::read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
                             AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) {
  return read_formula(
      *this, 4, ZK_ANALYTIC_FUNCTION_KEYWORDS,
      [this](int k) {
        // The cases are positions in ZK_ANALYTIC_FUNCTION_KEYWORDS. The last keyword falls to
        // default, so a fifth one needs its own case and a larger count in the call above.
        switch (k) {
          case 0: expression = read_quoted(); break;
          case 1: dx = read_real(); break;
          case 2: x_min = read_real(); break;
          default: x_max = read_real(); break;
        }
      },
      output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds, output_suffix);
}

void ZKAnalyticFunction::write() const { zkout << "\n Y_eqn: " << expression.GetString() << " , dx: " << dx; }

double ZKAnalyticFunction::operator()(const double& x) const {
  double t = x;
  // The negated comparison also sends a NaN argument to x_min; t < x_min would let it pass on to
  // the evaluator.
  if (!(t >= x_min)) t = x_min;
  if (t > x_max) t = x_max;
  // The evaluator hangs on the input stream, so zkinp.eval_parser_ptr must still be valid whenever
  // the function is evaluated, not just while the input is read.
  return zkinp.eval_parser_ptr->evaluate(expression.GetString(), 1, "x", t);
}

double ZKAnalyticFunction::df_dx(const double& x) const {
  // operator() clamps both evaluations to the domain.
  return ((*this)(x + dx / 2) - (*this)(x - dx / 2)) / dx;
}

double ZKAnalyticFunction::integ_f(const double& a, const double& b, int rule) const {
  return zk_formula_function::integrate(*this, dx, a, b, rule);
}

void ZKAnalyticFunction::get_data_range(double& x_first, double& x_last, double& y_first, double& y_last,
                                        int& n) const {
  range_of(*this, dx, x_min, x_max, x_first, x_last, y_first, y_last, n);
}

// ---- ZKPythonFunction ----

ZKPythonFunction::ZKPythonFunction(const ZKPythonFunction& src)
    : ZKFunction(src),
      dx(src.dx),
      x_min(src.x_min),
      x_max(src.x_max),
      module_name(src.module_name),
      function_name(src.function_name) {}

ZKPythonFunction& ZKPythonFunction::operator=(const ZKPythonFunction& src) {
  if (&src == this) return *this;
  ZKFunction::operator=(src);
  dx = src.dx;
  x_min = src.x_min;
  x_max = src.x_max;
  module_name = src.module_name;
  function_name = src.function_name;
  return *this;
}

void ZKPythonFunction::Serialize(CArchive& ar) {
  ZKFunction::Serialize(ar);
  if (ar.IsStoring()) {
    ar << module_name << function_name << dx << x_min << x_max;
    return;
  }
  if (ZKObject::get_archive_version_id(GetThisClass()) <= 0) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> module_name >> function_name >> dx >> x_min >> x_max;
}

int ZKPythonFunction::read(double& output_min_x, double& output_max_x, double& output_incr_x, int& output_uniform,
                           AB_UM<unsigned, unsigned>* output_kinds, CString* output_suffix) {
  return read_formula(
      *this, 5, ZK_PYTHON_FUNCTION_KEYWORDS,
      [this](int k) {
        // The cases follow the order of ZK_PYTHON_FUNCTION_KEYWORDS, and default stands for the
        // fifth keyword.
        switch (k) {
          case 0: module_name = read_quoted(); break;
          case 1: function_name = read_quoted(); break;
          case 2: dx = read_real(); break;
          case 3: x_min = read_real(); break;
          default: x_max = read_real(); break;
        }
      },
      output_min_x, output_max_x, output_incr_x, output_uniform, output_kinds, output_suffix);
}

void ZKPythonFunction::write() const {
  zkout << "\n Python_eqn module_name: " << module_name.GetString()
        << " , function_name: " << function_name.GetString() << " , dx: " << dx;
}

// x is passed on without clamping, unlike in the analytic function. The Python function must
// therefore cope with values outside x_min to x_max, which df_dx() asks for near the ends.
double ZKPythonFunction::operator()(const double& x) const {
  // Without a running interpreter Python cannot be called at all; the bridge is not loaded
  // for it.
  if (!ZKPythonParser::python_parser_ptr) python_error("Interpreter not started: %s", function_name.GetString());
  return zk_python_bridge().function_value(module_name.GetString(), function_name.GetString(), x);
}

// Central difference over the full width dx: at x = 2 with dx 0.1 it takes the values at 2.05 and
// 1.95, at the cost of two Python calls.
double ZKPythonFunction::df_dx(const double& x) const { return ((*this)(x + dx / 2) - (*this)(x - dx / 2)) / dx; }

double ZKPythonFunction::integ_f(const double& a, const double& b, int rule) const {
  return zk_formula_function::integrate(*this, dx, a, b, rule);
}

void ZKPythonFunction::get_data_range(double& x_first, double& x_last, double& y_first, double& y_last,
                                      int& n) const {
  range_of(*this, dx, x_min, x_max, x_first, x_last, y_first, y_last, n);
}
