// FUNCTION and LOAD CASE through the command loop: definition, reuse under the same id
// and class, replacement under another class, and their input errors.
#include <gtest/gtest.h>

#include <memory>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ProcessInputTestFixture.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKOutputRegister/ZKMonitorDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"

namespace {

// Defines functions and load cases by input and checks the objects, the errors and the sampled
// output. Two test functions are registered under their class names so that TYPE can create them:
// one with a keyword of its own, one without. The function tests define an id, read it again and
// replace its class, looking the object up by id each time. The load case tests use the same table
// form for errors but the plain fixture.
constexpr const char* kRampKeywords[] = {"SLOPE"};

// f(x) = slope * x: the function's own keyword read between the base's keywords.
class TestRampFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(TestRampFunction, ZKFunction)

 public:
  // Stays as it is when a later read gives no SLOPE, which the reuse test depends on.
  double slope = 1.0;
  TestRampFunction() = default;
  TestRampFunction(const TestRampFunction&) = default;
  TestRampFunction& operator=(const TestRampFunction&) = default;
  double operator()(const double& x) const override { return slope * x; }
  // Alternates between the base class, which takes its own keywords, and a single SLOPE. It
  // returns at the first word neither of them knows, with the sum of both counts, so SLOPE may
  // stand before, between or after the base's keywords.
  int read(double& min_x, double& max_x, double& incr_x, int& uniform, AB_UM<unsigned, unsigned>* kinds,
           CString* suffix) override {
    int count = 0;
    for (;;) {
      count += ZKFunction::read(min_x, max_x, incr_x, uniform, kinds, suffix);
      // 0 is the place of SLOPE in the keyword array; any other result means no match and ends the
      // loop.
      if (zkinp.read_keyword(1, kRampKeywords) != 0) return count;
      zkinp >> slope;
      ++count;
    }
  }
};

// Has no read() of its own, so the base's keywords are the only ones it accepts. Its constant 1
// tells it apart from the ramp after a replacement.
class TestConstFunction : public ZKFunction {
  ZK_DECLARE_OBJECT(TestConstFunction, ZKFunction)

 public:
  TestConstFunction() = default;
  TestConstFunction(const TestConstFunction&) = default;
  TestConstFunction& operator=(const TestConstFunction&) = default;
  double operator()(const double&) const override { return 1.0; }
};

}  // namespace

// Makes the names available to TYPE; without these lines the inputs would end in error 506 like an
// unknown class.
ZK_IMPLEMENT_OBJECT(TestRampFunction, ZKFunction, 1)
ZK_IMPLEMENT_OBJECT(TestConstFunction, ZKFunction, 1)

namespace {

class ReadFunctionTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
  }
  // Finds a function by its input id, or returns null when the id leads to no valid place. Tests
  // call it again after a run, since the object under an id can change.
  ZKFunction* function(int ref) {
    SId<int, int, ZKFunction> s;
    const int p = s.get_id(ref, -1);
    return p >= 1 && p <= model->functions.GetSize() ? static_cast<ZKFunction*>(model->functions(p)) : nullptr;
  }
};

// One id goes through definition, two rereads and a replacement. Comparing pointers separates the
// cases: a reread must keep the same object, not an equal copy.
TEST_F(ReadFunctionTest, DefineReuseAndReplace) {
  ASSERT_EQ(run("FUNCTION ID 2 NAME \"ramp\" TYPE \"TestRampFunction\" SLOPE 3\nTASK NAME \"after\"\n").number, -1);
  ZKFunction* f = function(2);
  ASSERT_NE(f, nullptr);
  ASSERT_STREQ(f->GetRuntimeClass()->m_lpszClassName, "TestRampFunction");
  EXPECT_EQ((*f)(2.0), 6.0);
  EXPECT_STREQ(f->name.GetString(), "ramp");
  EXPECT_EQ(f->id.get_ref_id(), 2);
  EXPECT_STREQ(model->task_name.GetString(), "after");
  EXPECT_STREQ(f->label(model.get()).GetString(), "function id: 2, name: ramp");

  // The same id without TYPE, and with the same TYPE: the object reads again; what is
  // not given again keeps its value.
  ASSERT_EQ(run("FUNCTION ID 2 SLOPE 5\n").number, -1);
  EXPECT_EQ(function(2), f);
  // Slope 5 at x = 2 gives 10; the name was not given again and stays "ramp".
  EXPECT_EQ((*f)(2.0), 10.0);
  EXPECT_STREQ(f->name.GetString(), "ramp");
  ASSERT_EQ(run("FUNCTION ID 2 TYPE \"TestRampFunction\" NAME \"r2\"\n").number, -1);
  EXPECT_EQ(function(2), f);
  EXPECT_STREQ(f->name.GetString(), "r2");
  // This read changed the name alone, so slope 5 from the run before still holds.
  EXPECT_EQ((*f)(1.0), 5.0);

  // Another class replaces the object under the same id.
  ASSERT_EQ(run("FUNCTION ID 2 TYPE \"TestConstFunction\"\n").number, -1);
  // The object is fetched anew, and f is not used from here on, because id 2 now stands for an
  // object of another class.
  ZKFunction* g = function(2);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->GetRuntimeClass()->m_lpszClassName, "TestConstFunction");
  EXPECT_EQ((*g)(7.0), 1.0);
  EXPECT_EQ(g->id.get_ref_id(), 2);
  // Replacement reuses the entry instead of adding a second one.
  EXPECT_EQ(model->functions.GetSize(), 1);
}

// Id 0 is accepted without an error or a new entry, and the TASK behind it on the same line is
// still read as a command.
TEST_F(ReadFunctionTest, IdZeroDefinesNothing) {
  ASSERT_EQ(run("FUNCTION ID 0 TASK NAME \"next\"\n").number, -1);
  EXPECT_EQ(model->functions.GetSize(), 0);
  EXPECT_STREQ(model->task_name.GetString(), "next");
}

// A faulty input and its expected error, used for functions and for load cases.
struct DefinitionErrorCase {
  const char* what;
  const char* input;
  int number;
  const char* text;
};

TEST_F(ReadFunctionTest, Errors) {
  // ZKNode shows that being registered is not enough: the class must also be a function. Input
  // that stops after ID, NAME or TYPE gives 502, while a wrong or missing word gives 501. Sampling
  // needs both bounds and a step other than zero.
  const DefinitionErrorCase cases[] = {
      {"unregistered type", "TASK DIMENSION 2\nFUNCTION ID 1 TYPE \"NoSuchFunction\"\n", 506,
       "Illegal (unregistered) entity: NoSuchFunction, line: "},
      {"registered class that is no function", "FUNCTION ID 1 TYPE \"ZKNode\"\n", 506,
       "Illegal (unregistered) entity: ZKNode"},
      {"new id without type", "FUNCTION ID 4 NAME \"f\"\n", 506, "Illegal (unregistered) entity: "},
      {"missing id", "FUNCTION NAME \"f\" TYPE \"TestRampFunction\"\n", 501, "Syntax error reading ZELTO input"},
      {"id no number", "FUNCTION ID x\n", 501, "Syntax error reading ZELTO input"},
      {"type not quoted", "FUNCTION ID 1 TYPE TestRampFunction\n", 501, "Syntax error reading ZELTO input"},
      {"end after ID", "FUNCTION ID", 502, "Reached end of file"},
      {"end after NAME", "FUNCTION ID 1 NAME", 502, "Reached end of file"},
      {"end after TYPE", "FUNCTION ID 1 TYPE", 502, "Reached end of file"},
      {"sampling without bounds", "FUNCTION ID 1 TYPE \"TestRampFunction\" OUTPUT_INCR_X 0.5 OUTPUT_Y\n", 501,
       "Syntax error reading ZELTO input"},
      {"zero step", "FUNCTION ID 1 TYPE \"TestRampFunction\" OUTPUT_INCR_X 0\n", 501, "Syntax error"},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    // Has to follow the new model at once, as the assignment above destroyed the one before.
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find("file: job.inp"), std::string::npos) << c.what << ": " << r.text;
  }
}

// The outputs land in the model's register as an output item named after the function.
TEST_F(ReadFunctionTest, OutputRequestReachesTheFunctionsOutputs) {
  const Outcome r = run(
      "FUNCTION ID 9 TYPE \"TestRampFunction\" SLOPE 2 OUTPUT_MIN_X 0 OUTPUT_MAX_X 2 OUTPUT_INCR_X 0.5 "
      "OUTPUT_SUFFIX \"_s\" OUTPUT_Y\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ZKOutputRegister& reg = model->output_register;
  // The lookup uses the name in capitals, while the item itself keeps the suffix as typed, "_s".
  const int id = reg.find_data_attr("FNC_9_Y_S", "OUTPUT_DATA", -1, 0);
  ASSERT_GE(id, 1);
  auto* item = dynamic_cast<ZKData_FNC_I_N*>(reg.data_attr(id));
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->name.GetString(), "FNC_9_Y_s");
  // 2x at 0, 0.5, 1, 1.5, 2.
  const AB_UM<double, double>& values = item->values;
  // From 0 to 2 in steps of 0.5 makes 2 / 0.5 + 1 = 5 points, both bounds included.
  ASSERT_EQ(values.GetSize(), 5);
  // Point i lies at x = (i - 1) * 0.5, and slope 2 turns that into i - 1.
  for (int i = 1; i <= 5; ++i) EXPECT_DOUBLE_EQ(values(i), (i - 1) * 1.0) << i;
  // A second output of the same name refills the one item.
  ASSERT_EQ(run("FUNCTION ID 9 OUTPUT_MIN_X 0 OUTPUT_MAX_X 1 OUTPUT_INCR_X 0.5 OUTPUT_SUFFIX \"_s\" OUTPUT_Y\n").number,
            -1);
  EXPECT_EQ(reg.find_data_attr("FNC_9_Y_S", "OUTPUT_DATA", -1, 0), id);
  // Reading through the old item pointer shows that the same object was refilled: 0, 0.5 and 1
  // leave three values and none of the former five.
  EXPECT_EQ(item->values.GetSize(), 3);
}

using ReadLoadTest = ProcessInputTest;

// CASE may be repeated within one LOAD command, and the word ID before the number is optional.
// Naming case 1 again starts it afresh at its old place, and case 2 is left alone.
TEST_F(ReadLoadTest, OneCommandDefinesSeveralCasesAndRedefinitionLosesTheItems) {
  ASSERT_EQ(run("LOAD CASE 1 NAME \"dead\" CASE ID 2 NAME \"live\"\nTASK NAME \"after\"\n").number, -1);
  ASSERT_EQ(model->load_cases.GetSize(), 2);
  EXPECT_STREQ(model->load_cases(1).name.GetString(), "dead");
  EXPECT_EQ(model->load_cases(1).load_case_id.get_ref_id(), 1);
  EXPECT_STREQ(model->load_cases(2).name.GetString(), "live");
  EXPECT_EQ(model->load_cases(2).load_case_id.get_ref_id(), 2);
  EXPECT_STREQ(model->task_name.GetString(), "after");
  // Case 1 again: its name goes with its other items.
  ASSERT_EQ(run("LOAD CASE 1\nTASK TITLE \"t\"\n").number, -1);
  EXPECT_TRUE(model->load_cases(1).name.IsEmpty());
  EXPECT_STREQ(model->load_cases(2).name.GetString(), "live");
  EXPECT_EQ(model->load_cases(1).load_case_id.get_ref_id(), 1);
}

TEST_F(ReadLoadTest, LoadWithoutCaseDefinesNothing) {
  ASSERT_EQ(run("LOAD TASK NAME \"x\"\n").number, -1);
  EXPECT_EQ(model->load_cases.GetSize(), 0);
  EXPECT_STREQ(model->task_name.GetString(), "x");
}

TEST_F(ReadLoadTest, Errors) {
  // Input that ends after CASE is a syntax error, 501, unlike FUNCTION ID, which gives 502 there.
  // Id 0 is refused here, while FUNCTION accepts it and defines nothing.
  const DefinitionErrorCase cases[] = {
      {"id no number", "LOAD CASE ID x\n", 501, "Syntax error reading ZELTO input"},
      {"id at the end", "LOAD CASE", 501, "Syntax error reading ZELTO input"},
      {"id not positive", "LOAD CASE 0\n", 504, "Illegal integer number: 0 "},
  };
  for (const auto& c : cases) {
    model = std::make_unique<ZKFEModel>();
    FE_Model_Ptr.set(model.get());
    const Outcome r = run(c.input);
    EXPECT_EQ(r.number, c.number) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << c.what << ": " << r.text;
    EXPECT_NE(r.text.find("file: job.inp"), std::string::npos) << c.what << ": " << r.text;
  }
}

}  // namespace
