// The multi-linear and multi-nonlinear point functions, the analytic and Python formula
// functions, and the multi-linear function's Fourier analysis, filter and sieve: values,
// extrapolation, derivative, integral, GENERATE, RETRIEVE, listings and archive form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFunction/ZKAnalyticFunction.h"
#include "ZKFunction/ZKMultiLinearFunction.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/zkimsl.h"

namespace {

class PointFunctionTest : public ProcessInputTest {
 protected:
  ZKFunction* function(int ref) {
    SId<int, int, ZKFunction> s;
    const int p = s.get_id(ref, -1);
    return p >= 1 && p <= model->functions.GetSize() ? static_cast<ZKFunction*>(model->functions(p)) : nullptr;
  }
  ZKMultiLinearFunction* table(int ref) { return dynamic_cast<ZKMultiLinearFunction*>(function(ref)); }
  // Reads one sub-definition into f; the error number, -1 when none.
  int read_into(ZKFunction& f, const std::string& text) {
    set_input(text + "\n");
    double min_x = -1e20, max_x = 1e20, incr_x = 1e19;
    int uniform = 0;
    AB_UM<unsigned, unsigned> kinds;
    CString suffix;
    try {
      f.read(min_x, max_x, incr_x, uniform, &kinds, &suffix);
    } catch (ZKException* e) {
      const int number = e->get_exception_id();
      last_error = e->get_full_exception_msg().GetString();
      e->Delete();
      return number;
    }
    return -1;
  }
  std::string last_error;
};

ZKMultiLinearFunction three_points() {
  ZKMultiLinearFunction f;
  f.set_point(1, 0.0, 0.0);
  f.set_point(2, 1.0, 10.0);
  f.set_point(3, 2.0, 20.0);
  return f;
}

TEST(MultiLinearFunction, ValuesWithAndWithoutExtrapolation) {
  // Points (0,0), (1,10), (2,20): the line y = 10x inside; constant or extended outside.
  ZKMultiLinearFunction f = three_points();
  struct Case {
    double x;
    double constant, extended;
  };
  const Case cases[] = {{0.5, 5, 5}, {1.0, 10, 10}, {1.5, 15, 15}, {-1, 0, -10}, {3, 20, 30}, {2.0, 20, 20}};
  for (const auto& c : cases) {
    f.extrapolation = 0;
    EXPECT_DOUBLE_EQ(f(c.x), c.constant) << c.x;
    f.extrapolation = 1;
    EXPECT_DOUBLE_EQ(f(c.x), c.extended) << c.x;
  }
  ZKMultiLinearFunction single;
  single.set_point(1, 1.0, 5.0);
  for (int e : {0, 1}) {
    single.extrapolation = e;
    for (double x : {-4.0, 1.0, 9.0}) EXPECT_EQ(single(x), 5.0);
  }
  EXPECT_EQ(ZKMultiLinearFunction()(3.0), 0.0);
  EXPECT_EQ(ZKMultiLinearFunction().is_empty(), 1);
}

TEST(MultiLinearFunction, EqualAbscissaeMakeAStep) {
  ZKMultiLinearFunction f;
  f.set_point(1, 0.0, 0.0);
  f.set_point(2, 1.0, 0.0);
  f.set_point(3, 1.0, 10.0);
  f.set_point(4, 2.0, 10.0);
  EXPECT_EQ(f(0.5), 0.0);
  EXPECT_EQ(f(1.5), 10.0);
  EXPECT_TRUE(std::isfinite(f.df_dx(1.0)));
}

TEST(MultiLinearFunction, DerivativeAndIntegrals) {
  ZKMultiLinearFunction f = three_points();
  EXPECT_DOUBLE_EQ(f.df_dx(0.5), 10.0);
  EXPECT_DOUBLE_EQ(f.df_dx(1.0), 10.0);
  EXPECT_DOUBLE_EQ(f.df_dx(2.0), 10.0);  // exact match at the last point: the last segment
  f.extrapolation = 1;
  EXPECT_EQ(f.df_dx(2.5), 0.0);  // outside the points whatever extrapolation says
  EXPECT_EQ(f.df_dx(-0.5), 0.0);
  f.extrapolation = 0;
  // Trapezoids and cells both give the area 20 under 10x over [0, 2]; the constant
  // extension adds 0 below and 20 above: 40 over [-1, 3].
  for (int rule : {0, 1}) {
    EXPECT_DOUBLE_EQ(f.integ_f(0, 2, rule), 20.0) << rule;
    EXPECT_DOUBLE_EQ(f.integ_f(-1, 3, rule), 40.0) << rule;
  }
  // Trapezoid over [0.5, 1.5]: exact area of the line, (5 + 15)/2 * 1 = 10.
  EXPECT_DOUBLE_EQ(f.integ_f(0.5, 1.5, 1), 10.0);
  // Cells: point 1 owns [0, 0.5], point 2 [0.5, 1.5], point 3 [1.5, 2]; [0.25, 1.75]
  // takes 0.25*0 + 1*10 + 0.25*20 = 15.
  EXPECT_DOUBLE_EQ(f.integ_f(0.25, 1.75, 0), 15.0);
  EXPECT_EQ(ZKMultiLinearFunction().integ_f(0, 1, 1), 0.0);
}

TEST(MultiLinearFunction, NonlinearInterpolation) {
  // Two points: the same as the multi-linear function.
  ZKMultiNonlinearFunction two;
  two.set_point(1, 0.0, 0.0);
  two.set_point(2, 2.0, 4.0);
  EXPECT_DOUBLE_EQ(two(0.5), 1.0);
  // Points of y = x^2 at 0..4: inside (segment 2, four points) both quadratics are exact,
  // so the mean is x^2; the derivative stays the chord slope of the multi-linear table.
  ZKMultiNonlinearFunction f;
  for (int i = 0; i <= 4; ++i) f.set_point(i + 1, i, i * i);
  EXPECT_NEAR(f(1.5), 2.25, 1e-12);
  EXPECT_NEAR(f(2.5), 6.25, 1e-12);
  EXPECT_DOUBLE_EQ(f.df_dx(1.5), 3.0);
  EXPECT_EQ(f(3.0), 9.0);  // an exact point
  // First segment: three points (0, 1, 2), the piecewise cubic through them.
  const double px[] = {0, 1, 2}, py[] = {0, 1, 4};
  AB_UM<double, double> ax(3, px), ay(3, py);
  EXPECT_DOUBLE_EQ(f(0.5), interpolate_piecewise_cubic(0.5, 3, &ax, &ay));
}

TEST(MultiLinearFunction, CopyArchiveAndDeleteContents) {
  ZKMultiLinearFunction f = three_points();
  f.extrapolation = 1;
  f.x_down = 0.5;
  f.a0 = 3.0;
  f.sine_coeffs.Add(0.25);
  f.filter_omega_low.Add(1.0);
  f.name = "table";
  ZKMultiLinearFunction g;
  zk_test::load(zk_test::store(f), g);
  EXPECT_EQ(g.points(), 3);
  EXPECT_EQ(g(1.5), 15.0);
  EXPECT_EQ(g.extrapolation, 1);
  EXPECT_EQ(g.x_down, 0.5);
  EXPECT_EQ(g.x_up, 1e20);
  EXPECT_EQ(g.a0, 3.0);
  ASSERT_EQ(g.sine_coeffs.GetSize(), 1);
  EXPECT_EQ(g.sine_coeffs(1), 0.25);
  EXPECT_EQ(g.filter_omega_low.GetSize(), 1);
  EXPECT_STREQ(g.name.GetString(), "table");
  std::unique_ptr<ZKObject> c(f.get_copy_constructor_ptr()(f));
  EXPECT_EQ(static_cast<ZKMultiLinearFunction*>(c.get())->y_values(3), 20.0);
  g.delete_contents();
  EXPECT_EQ(g.points(), 0);
  EXPECT_EQ(g.extrapolation, 0);
  EXPECT_EQ(g.x_down, -1e20);
  EXPECT_EQ(g.sine_coeffs.GetSize(), 0);
  EXPECT_TRUE(g.name.IsEmpty());
  ZKMultiNonlinearFunction n;
  n.set_point(1, 0.0, 1.0);
  ZKMultiNonlinearFunction m;
  zk_test::load(zk_test::store(n), m);
  EXPECT_EQ(m(7.0), 1.0);
}

TEST_F(PointFunctionTest, ReaderKeywordsAndErrors) {
  ZKMultiLinearFunction f;
  EXPECT_EQ(read_into(f, "XVALUES 0 1 1 2 YVALUES 0 1 2 3 NAME \"t\""), -1) << last_error;
  EXPECT_EQ(f.points(), 4);
  EXPECT_STREQ(f.name.GetString(), "t");
  // A definition again under the same object appends; REMOVE_ALL starts afresh.
  EXPECT_EQ(read_into(f, "XVALUES 5 YVALUES 9"), -1);
  EXPECT_EQ(f.points(), 5);
  EXPECT_EQ(read_into(f, "REMOVE_ALL XVALUES 1 YVALUES 2"), -1);
  EXPECT_EQ(f.points(), 1);
  struct Case {
    const char* input;
    int number;
  };
  const Case cases[] = {
      {"XVALUES 0 2 1 YVALUES 0 0 0", 501},  // an abscissa below the previous one
      {"XVALUES 0 1 YVALUES 0", 501},        // different counts at the end
      {"X_DOWN none", 501},
      {"N_MAX x", 501},
      {"ALLOC_POINTS 0", 501},
      {"ADD_OMEGA_FILTER 1", 501},
      {"XVALUES RETRIEVE \"NO_SUCH_ITEM\"", 501},
      {"XVALUES RETRIEVE NAME", 501},
      {"GENERATE ZKAnalyticFunction", 501},
      {"GENERATE \"NoSuchClass\"", 506},
      {"GENERATE \"ZKMultiLinearFunction\"", 506},  // not an analytic function
      // Sampling needs a positive step and a bounded domain.
      {"GENERATE \"ZKAnalyticFunction\" Y_EQN \"x\" DX 0 X_MIN 0 X_MAX 1", 501},
      {"GENERATE \"ZKAnalyticFunction\" Y_EQN \"x\" DX -1 X_MIN 0 X_MAX 1", 501},
      {"GENERATE \"ZKAnalyticFunction\" Y_EQN \"x\" DX 0.5", 501},
  };
  for (const auto& c : cases) {
    ZKMultiLinearFunction g;
    EXPECT_EQ(read_into(g, c.input), c.number) << c.input;
  }
  ZKMultiLinearFunction g;
  EXPECT_EQ(read_into(g, "XVALUES 0 2 1"), 501);
  EXPECT_EQ(g.x_values.GetSize(), 2);  // what was read before the error stays
}

TEST_F(PointFunctionTest, GenerateAndRetrieveThroughTheCommand) {
  const Outcome r = run(
      "FUNCTION ID 1 TYPE \"ZKMultiLinearFunction\" "
      "GENERATE \"ZKAnalyticFunction\" Y_EQN \"x*x\" X_MIN 0 X_MAX 1 DX 0.25 OUTPUT_X OUTPUT_Y\n"
      "FUNCTION ID 2 TYPE \"ZKMultiLinearFunction\" XVALUES RETRIEVE \"FNC_1_X\" YVALUES RETRIEVE \"fnc_1_y\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKMultiLinearFunction* f = table(1);
  ASSERT_NE(f, nullptr);
  // x = 0, 0.25, .., 1 and their squares (0.25 is exact in binary).
  const std::vector<double> xs = {0, 0.25, 0.5, 0.75, 1}, ys = {0, 0.0625, 0.25, 0.5625, 1};
  ASSERT_EQ(f->points(), 5);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(f->x_values(i), xs[i - 1]);
    EXPECT_EQ(f->y_values(i), ys[i - 1]);
  }
  ZKMultiLinearFunction* g = table(2);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->points(), 5);
  EXPECT_EQ(g->y_values(4), 0.5625);
  // Linear between the samples: (0.25 + 0.5625) / 2 at 0.625.
  EXPECT_DOUBLE_EQ((*g)(0.625), 0.40625);
  // A definition without PRINT_ keywords writes its closing line break only.
  EXPECT_NE(out.str().find('\n'), std::string::npos);
}

TEST_F(PointFunctionTest, AnalyticFunction) {
  ZKAnalyticFunction f;
  ASSERT_EQ(read_into(f, "Y_EQN \"2*x\" X_MAX 1"), -1) << last_error;
  EXPECT_EQ(f(3.0), 2.0);  // clamped to 1
  EXPECT_EQ(f(0.5), 1.0);
  ZKAnalyticFunction q;
  ASSERT_EQ(read_into(q, "Y_EQN \"x*x\" DX 0.01"), -1);
  EXPECT_NEAR(q.df_dx(1.0), 2.0, 1e-12);
  q.x_max = 1.0;
  // The upper evaluation is clamped: (f(1) - f(0.995)) / 0.01.
  EXPECT_NEAR(q.df_dx(1.0), 0.9975, 1e-12);
  ZKAnalyticFunction line;
  ASSERT_EQ(read_into(line, "Y_EQN \"x\" DX 0.25"), -1);
  // 4 trapezoids (rule 1) or 5 cells with halved ends (rule 0): both exact for a line.
  EXPECT_NEAR(line.integ_f(0, 1, 1), 0.5, 1e-14);
  EXPECT_NEAR(line.integ_f(0, 1, 0), 0.5, 1e-14);
  EXPECT_EQ(line.integ_f(1, 1, 1), 0.0);
  EXPECT_EQ(line.integ_f(1, 0, 0), 0.0);
  line.x_min = 0;
  line.x_max = 2;
  double x0, x1, y0, y1;
  int n;
  line.get_data_range(x0, x1, y0, y1, n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(y1, 2.0);
  for (const char* bad : {"Y_EQN x", "DX none", "X_MIN", "X_MAX y"}) {
    ZKAnalyticFunction g;
    EXPECT_EQ(read_into(g, bad), 501) << bad;
  }
  // An expression error is the evaluator's own.
  ZKAnalyticFunction broken;
  ASSERT_EQ(read_into(broken, "Y_EQN \"x+*\""), -1);
  int number = -1;
  try {
    broken(1.0);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    e->Delete();
  }
  EXPECT_EQ(number, 528);
  ZKAnalyticFunction stored;
  ZKAnalyticFunction loaded;
  ASSERT_EQ(read_into(stored, "Y_EQN \"3*x\" DX 0.5 X_MIN -1 X_MAX 4"), -1);
  zk_test::load(zk_test::store(stored), loaded);
  EXPECT_STREQ(loaded.expression.GetString(), "3*x");
  EXPECT_EQ(loaded.dx, 0.5);
  EXPECT_EQ(loaded(10.0), 12.0);
}

TEST_F(PointFunctionTest, PythonFunctionAgreesWithTheAnalyticOne) {
  const Outcome r = run(
      "PYTHON STRING \"def twice(x): return 2*x\"\n"
      "FUNCTION ID 4 TYPE \"ZKAnalyticFunction\" Y_EQN \"2*x\" DX 0.25\n"
      // FUNCTION is also a keyword of the Python function's own definition: another
      // command stands between two of them.
      "FUNCTION ID 3 TYPE \"ZKPythonFunction\" FUNCTION \"twice\" DX 0.25\n"
      "TASK NAME \"a\"\n"
      "FUNCTION ID 5 TYPE \"ZKPythonFunction\" FUNCTION \"missing\"\n"
      "TASK NAME \"b\"\n"
      "FUNCTION ID 6 TYPE \"ZKPythonFunction\" MODULE \"no_such_module_here\" FUNCTION \"f\"\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKFunction* p = function(3);
  ZKFunction* a = function(4);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(a, nullptr);
  for (double x : {-1.5, 0.0, 0.75, 3.0}) EXPECT_EQ((*p)(x), (*a)(x)) << x;
  EXPECT_NEAR(p->df_dx(1.0), 2.0, 1e-12);
  EXPECT_NEAR(p->integ_f(0, 1, 1), a->integ_f(0, 1, 1), 1e-14);
  // Errors are raised at the evaluation and name the missing function or module.
  struct Case {
    int ref;
    const char* text;
  };
  for (const Case& c : {Case{5, "Cannot assess function: missing"}, Case{6, "Cannot import module: no_such_module_here"}}) {
    std::string text;
    int number = -1;
    try {
      (*function(c.ref))(1.0);
    } catch (ZKException* e) {
      number = e->get_exception_id();
      text = e->get_full_exception_msg().GetString();
      e->Delete();
    }
    EXPECT_EQ(number, 527) << c.ref;
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST(FourierAnalysis, CoefficientsOfASampledCosine) {
  // y = cos(2 pi x) sampled at 64 steps over [0, 1]: the linear interpolation's
  // coefficients are close to cos_1 = 1 and everything else 0; a0 = 0.
  ZKMultiLinearFunction f;
  const int m = 64;
  for (int i = 0; i <= m; ++i) f.set_point(i + 1, double(i) / m, std::cos(6.283185307179586 * i / m));
  std::ostringstream sink;
  std::ostream* saved = ZKZeltoStreams::zkout1_ptr;
  ZKZeltoStreams::zkout1_ptr = &sink;
  f.fourier_coeffs(3);
  ZKZeltoStreams::zkout1_ptr = saved;
  EXPECT_EQ(f.x_down, 0.0);
  EXPECT_EQ(f.x_up, 1.0);
  ASSERT_EQ(f.sine_coeffs.GetSize(), 3);
  // The hat-function spectrum damps harmonic 1 by sinc^2(pi/64) = 1 - 8.03e-4.
  EXPECT_NEAR(f.cosine_coeffs(1), 1.0, 1e-3);
  EXPECT_NEAR(f.sine_coeffs(1), 0.0, 1e-12);
  EXPECT_NEAR(f.cosine_coeffs(2), 0.0, 1e-12);
  EXPECT_NEAR(f.a0, 0.0, 1e-12);
  EXPECT_NEAR(f.fft_y(1), 1.0, 2e-3);
  EXPECT_NE(sink.str().find("\nOutput for request: FFT\n"), std::string::npos);
  EXPECT_NE(sink.str().find("approximated by 3 base frequencies in interval <0...1>"), std::string::npos)
      << sink.str();
  // One band up to 2 pi / L passes harmonic 1 only (the band's upper end).
  f.filter_omega_low.Add(0.0);
  f.filter_omega_high.Add(6.283185307179586);
  EXPECT_EQ(f.is_within_filter(1), 1);
  EXPECT_EQ(f.is_within_filter(2), 0);
  // All abscissae equal: nothing is computed.
  ZKMultiLinearFunction flat;
  flat.set_point(1, 1.0, 1.0);
  flat.set_point(2, 1.0, 2.0);
  flat.fourier_coeffs(0);
  EXPECT_EQ(flat.sine_coeffs.GetSize(), 0);
}

TEST_F(PointFunctionTest, SieveAndListings) {
  const Outcome r = run(
      "FUNCTION ID 8 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 2 3 YVALUES 0 1 2 3 MAX_ERROR 0 SIEVE_Y "
      "PRINT_SIEVED_POINTS OUTPUT_SIEVED_X\n"
      "FUNCTION ID 9 TYPE \"ZKMultiLinearFunction\" XVALUES 0 1 2 3 YVALUES 0 5 4 3 SIEVE_Y COPY_SIEVED\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKMultiLinearFunction* f = table(8);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->sieved_x.GetSize(), 2);
  EXPECT_EQ(f->sieved_x(2), 3.0);
  EXPECT_EQ(f->points(), 4);  // the own points change only through COPY_SIEVED
  EXPECT_NE(out.str().find("\nFunction 8 sieved from 4 to 2 points, inducing error 0\n"), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("\n\nResults in sieved points of the function\n"), std::string::npos);
  // (0,0),(1,5),(2,4),(3,3): the peak stays (the chord from (0,0) to (2,4) gives 2 at
  // x = 1), (2,4) lies on the chord from (1,5) to (3,3) and goes; COPY_SIEVED takes over.
  ZKMultiLinearFunction* g = table(9);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->points(), 3);
  EXPECT_EQ(g->x_values(2), 1.0);
  EXPECT_EQ(g->x_values(3), 3.0);
  EXPECT_EQ(g->y_values(3), 3.0);
}

}  // namespace
