// The function base: its value, derivative, integral and root solvers, the common
// sub-reader, the sampled outputs, copying, label and archive form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "ZKArchiveBytes.h"
#include "ProcessInputTestFixture.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKUtils/ZKInpFExc.h"

namespace {

// f(x) = x^2 - 2: an evaluation that the base's numerics can be checked against.
class SquareMinusTwo : public ZKFunction {
 public:
  double operator()(const double& x) const override { return x * x - 2.0; }
};

// A tabulated function: its points through the plain-array access.
class Tabulated : public ZKFunction {
 public:
  double xs[4] = {0.0, 1.0, 2.0, 3.0};
  double ys[4] = {5.0, 6.0, 7.0, 8.0};
  void get_data_access(double*& x, double*& y, int& n) override {
    x = xs;
    y = ys;
    n = 4;
  }
};

TEST(FunctionBase, PlainFunctionIsZeroEverywhere) {
  const ZKFunction f;
  for (double x : {-3.0, 0.0, 2.5}) {
    EXPECT_EQ(f(x), 0.0);
    EXPECT_EQ(f.df_dx(x), 0.0);
    EXPECT_EQ(f.integ_f(0.0, x, 0), 0.0);
  }
}

TEST(FunctionBase, CentralDifferenceDerivative) {
  const SquareMinusTwo f;
  // The central difference of x^2 is exact: (x+h/2)^2 - (x-h/2)^2 = 2xh.
  EXPECT_NEAR(f.df_dx(3.0), 6.0, 1e-9);   // h = 0.003
  EXPECT_NEAR(f.df_dx(-1.0), -2.0, 1e-9);  // h = 0.001
  // At 0 the step is 1e-10: d = 0, the derivative 0.
  EXPECT_EQ(f.df_dx(0.0), 0.0);
}

TEST(FunctionBase, TrapezoidIntegral) {
  SquareMinusTwo f;
  // 100 points, 99 panels over [0, 3]: the trapezoid error of x^2 is (b-a) w^2 / 6
  // with w = 3/99; the exact integral of x^2 - 2 is 9 - 6 = 3.
  const double w = 3.0 / 99.0;
  EXPECT_NEAR(f.integ_f(0.0, 3.0, 0), 3.0 + 3.0 * w * w / 6.0, 1e-12);
  // Reversed bounds change the sign.
  EXPECT_NEAR(f.integ_f(3.0, 0.0, 0), -(3.0 + 3.0 * w * w / 6.0), 1e-12);
  // Two points: one panel, (f(0) + f(3)) / 2 * 3 = (-2 + 7) / 2 * 3 = 7.5.
  f.integration_points = 2;
  EXPECT_DOUBLE_EQ(f.integ_f(0.0, 3.0, 0), 7.5);
  f.integration_points = 1;
  EXPECT_EQ(f.integ_f(0.0, 3.0, 0), 0.0);
}

TEST(FunctionBase, RootSolvers) {
  const SquareMinusTwo f;
  const double root = std::sqrt(2.0);
  using Solver = double (ZKFunction::*)(double, double, double, double, int) const;
  const std::map<std::string, Solver> solvers = {
      {"bisection", &ZKFunction::bisection_root_solver},
      {"bisection_secant", &ZKFunction::bisection_secant_root_solver},
      {"intersection", &ZKFunction::intersection_root_solver},
  };
  for (const auto& [name, solve] : solvers) {
    EXPECT_NEAR((f.*solve)(0.0, 2.0, 0.0, 1e-12, 200), root, 1e-6) << name;
    // An end within tolerance is returned without any iteration.
    EXPECT_EQ((f.*solve)(2.0, 5.0, 2.0, 1e-12, 0), 2.0) << name;  // f(2) = 2
    EXPECT_EQ((f.*solve)(0.0, 2.0, 2.0, 1e-12, 0), 2.0) << name;
  }
  // One bisection step from [0, 2]: the midpoint 1 (r = -1 - 0).
  EXPECT_EQ(f.bisection_root_solver(0.0, 2.0, 0.0, 1e-12, 1), 1.0);
  // One secant step from r(0) = -2, r(2) = 2: x = (2*0 - (-2)*2) / 4 = 1.
  EXPECT_EQ(f.intersection_root_solver(0.0, 2.0, 0.0, 1e-12, 1), 1.0);
  // Two steps of bisection-secant: 1 (midpoint and secant agree), then on [1, 2]
  // midpoint 1.5 (r = 0.25) against secant (2*1 - (-1)*2) / 3 = 4/3 (r = -2/9): 4/3.
  EXPECT_DOUBLE_EQ(f.bisection_secant_root_solver(0.0, 2.0, 0.0, 1e-12, 2), 4.0 / 3.0);
}

TEST(FunctionBase, CopyAssignmentAndReset) {
  ZKFunction f;
  f.name = "ramp";
  f.relative_step = 0.5;
  f.integration_points = 7;
  ZKFunction g(f);
  EXPECT_STREQ(g.name.GetString(), "ramp");
  EXPECT_EQ(g.relative_step, 0.5);
  EXPECT_EQ(g.integration_points, 7);
  std::unique_ptr<ZKObject> h(f.get_copy_constructor_ptr()(f));
  EXPECT_EQ(static_cast<ZKFunction*>(h.get())->integration_points, 7);
  ZKFunction k;
  k = f;
  EXPECT_EQ(k.relative_step, 0.5);
  k.delete_contents();
  EXPECT_TRUE(k.name.IsEmpty());
  EXPECT_EQ(k.relative_step, 0.001);
  EXPECT_EQ(k.integration_points, 100);
}

TEST(FunctionBase, ArchiveRoundTrip) {
  ZKFunction f;
  f.name = "stored";
  f.relative_step = 0.25;
  f.integration_points = 12;
  const zk_test::Bytes bytes = zk_test::store(f);
  // The two settings close the record: 0.25 as an 8-byte real, 12 as a 4-byte integer.
  double quarter = 0.25;
  unsigned long long bits = 0;
  std::memcpy(&bits, &quarter, sizeof bits);
  const zk_test::Bytes tail = zk_test::cat({zk_test::u64(bits), zk_test::u32(12)});
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));
  ZKFunction g;
  zk_test::load(bytes, g);
  EXPECT_STREQ(g.name.GetString(), "stored");
  EXPECT_EQ(g.relative_step, 0.25);
  EXPECT_EQ(g.integration_points, 12);
}

// The sub-reader and the outputs, read back from the function-output items of the
// model's register.
class FunctionReadTest : public ProcessInputTest {
 protected:
  // The values of the item of that name (its label is the name in upper case), {-999}
  // when it is not registered.
  std::vector<double> values_of(const std::string& name) const {
    ZKOutputRegister& reg = model->output_register;
    CString label(name.c_str());
    label.MakeUpper();
    auto* item = dynamic_cast<ZKData_FNC_I_N*>(reg.data_attr(reg.find_data_attr(label, "OUTPUT_DATA", -1, 0)));
    if (item == nullptr) return {-999.0};
    std::vector<double> v;
    for (int i = 1; i <= item->values.GetSize(); ++i) v.push_back(item->values(i));
    return v;
  }
  // The labels of the registered function-output items.
  std::vector<std::string> items() const {
    std::vector<std::string> labels;
    ZKOutputRegister& reg = model->output_register;
    for (int i = 1; i <= reg.GetSize(); ++i)
      if (dynamic_cast<ZKData_FNC_I_N*>(reg.data_attr(i)) != nullptr) labels.push_back(reg.label(i).GetString());
    return labels;
  }
};

struct Request {
  double min_x = -1e20, max_x = 1e20, incr_x = 1e19;
  int uniform = 0;
  AB_UM<unsigned, unsigned> kinds;
  CString suffix;
};

TEST_F(FunctionReadTest, SubReaderFillsTheRequestAndStopsAtTypeOrAnUnknownWord) {
  struct Case {
    const char* what;
    const char* input;
    int count;
    std::vector<unsigned> kinds;
    const char* next;  // the word left in the stream
  };
  const Case cases[] = {
      {"all settings",
       "NAME \"f\" OUTPUT_MIN_X 0 OUTPUT_MAX_X 2 OUTPUT_INCR_X 0.5 OUTPUT_SUFFIX \"_a\" OUTPUT_X output_y "
       "OUTPUT_NONE OUTPUT_X OUTPUT_SIEVED_Y rest",
       10, {3, 4, 7, 3, 23}, "rest"},
      {"type ends the reading", "OUTPUT_DERIVATE_Y TYPE OUTPUT_X", 1, {6}, "OUTPUT_X"},
      {"unknown first word", "POINTS 1 2", 0, {}, "POINTS"},
  };
  for (const auto& c : cases) {
    set_input(c.input);
    ZKFunction f;
    Request q;
    EXPECT_EQ(f.read(q.min_x, q.max_x, q.incr_x, q.uniform, &q.kinds, &q.suffix), c.count) << c.what;
    std::vector<unsigned> kinds;
    for (int i = 1; i <= q.kinds.GetSize(); ++i) kinds.push_back(q.kinds(i));
    EXPECT_EQ(kinds, c.kinds) << c.what;
    CString next;
    zkinp >> next;
    EXPECT_STREQ(next.GetString(), c.next) << c.what;
  }
  set_input("NAME \"f\" OUTPUT_MIN_X 0 OUTPUT_MAX_X 2 OUTPUT_INCR_X 0.5 OUTPUT_SUFFIX \"_a\"");
  ZKFunction f;
  Request q;
  f.read(q.min_x, q.max_x, q.incr_x, q.uniform, &q.kinds, &q.suffix);
  EXPECT_STREQ(f.name.GetString(), "f");
  EXPECT_EQ(q.min_x, 0.0);
  EXPECT_EQ(q.max_x, 2.0);
  EXPECT_EQ(q.incr_x, 0.5);
  EXPECT_EQ(q.uniform, 1);
  EXPECT_STREQ(q.suffix.GetString(), "_a");
}

TEST_F(FunctionReadTest, SubReaderErrors) {
  const char* inputs[] = {
      "ID x", "NAME f", "OUTPUT_SUFFIX _a", "OUTPUT_MIN_X x", "OUTPUT_MAX_X", "OUTPUT_INCR_X none",
      // A step that does not move x forward would sample for ever.
      "OUTPUT_INCR_X 0", "OUTPUT_INCR_X -0.5",
  };
  for (const char* input : inputs) {
    set_input(std::string(input) + "\n");
    ZKFunction f;
    Request q;
    int number = -1;
    try {
      f.read(q.min_x, q.max_x, q.incr_x, q.uniform, &q.kinds, &q.suffix);
    } catch (ZKException* e) {
      number = e->get_exception_id();
      e->Delete();
    }
    EXPECT_EQ(number, 501) << input;
  }
}

TEST_F(FunctionReadTest, OutputsSampleUniformlyOrAtTheFunctionsPoints) {
  SquareMinusTwo f;
  f.id.set_ref_id(7, -1);
  AB_UM<unsigned, unsigned> kinds;
  for (unsigned k : {3u, 4u, 6u, 7u, 12u}) kinds.Add(k);
  CString suffix = "_a";
  f.outputs(0.0, 2.0, 0.5, 1, &kinds, &suffix);
  EXPECT_EQ(values_of("FNC_7_X_a"), (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));
  EXPECT_EQ(values_of("FNC_7_Y_a"), (std::vector<double>{-2.0, -1.75, -1.0, 0.25, 2.0}));
  const std::vector<double> d = values_of("FNC_7_DERIVATE_Y_a");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0], 0.0);  // step 1e-10 at 0 gives d = 0
  EXPECT_NEAR(d[4], 4.0, 1e-9);
  EXPECT_EQ(items().size(), 3u);  // OUTPUT_NONE and the FFT kind write nothing here

  // Without a uniform step: the stored points within [1, 2].
  Tabulated t;
  t.id.set_ref_id(3, -1);
  AB_UM<unsigned, unsigned> y;
  y.Add(4);
  y.Add(3);
  t.outputs(1.0, 2.0, 1e19, 0, &y, nullptr);
  EXPECT_EQ(values_of("FNC_3_Y"), (std::vector<double>{6.0, 7.0}));
  EXPECT_EQ(values_of("FNC_3_X"), (std::vector<double>{1.0, 2.0}));
  // A function without points leaves the item empty.
  f.outputs(1.0, 2.0, 1e19, 0, &y, nullptr);
  EXPECT_TRUE(values_of("FNC_7_Y").empty());
}

TEST_F(FunctionReadTest, OutputsWithoutItemsOrEndlessSamplingAreAssertions) {
  SquareMinusTwo f;
  AB_UM<unsigned, unsigned> kinds;
  kinds.Add(4);
  ZKFEModel* current = FE_Model_Ptr.get();
  FE_Model_Ptr.set(nullptr);  // no model: no register for the outputs
  const struct {
    const char* what;
    double min_x, max_x, incr_x;
    int uniform;
  } cases[] = {
      {"no output items", 0.0, 1.0, 0.5, 1},
      {"default bounds", -1e20, 1e20, 0.5, 1},
      {"step too small to move x", 1e10, 1e10 + 1, 1e-10, 1},
  };
  for (const auto& c : cases) {
    if (c.min_x != 0.0) FE_Model_Ptr.set(current);
    int number = -1;
    try {
      f.outputs(c.min_x, c.max_x, c.incr_x, c.uniform, &kinds, nullptr);
    } catch (ZKException* e) {
      number = e->get_exception_id();
      e->Delete();
    }
    EXPECT_EQ(number, 303) << c.what;
  }
  // A null kind list does nothing.
  f.outputs(0.0, 1.0, 0.5, 1, nullptr, nullptr);
}

}  // namespace
