// The load-step driver through STEP ... EXECUTE on a model class of this test program
// whose step solution converges, never converges, converges up to a load, stops or
// throws: step times, step-load reduction with its messages, further executions, the
// load-case contributions, stop requests and the temporary step archive.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "ProcessInputTestFixture.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKOutputRegister/ZKStepDataItems.h"
#include "ZKStep/ZKStep.h"

// The step solution records the first multiplier of each step it is given.
class ZKTestStepModel : public ZKFEModel {
  ZK_DECLARE_OBJECT(ZKTestStepModel, ZKFEModel)

 public:
  enum Behaviour { CONVERGE, NEVER, UP_TO_LIMIT, THROW, STOP_AFTER_STEP_2, TABLES };
  static Behaviour behaviour;
  static double limit;
  static std::vector<double> seen, times, lengths;
  // TABLES: the boundary-condition tables the step solution built, one entry per step.
  struct Tables {
    std::vector<double> supports, loads;
    std::vector<int> first_slaves;
  };
  static std::vector<Tables> tables;

  ZKTestStepModel() = default;
  ZKTestStepModel(const ZKTestStepModel& src) : ZKFEModel(src) {}
  ZKTestStepModel& operator=(const ZKTestStepModel& src) {
    ZKFEModel::operator=(src);
    return *this;
  }

  int execute_model_load_step(ZKStep* step, int) override {
    auto* load_step = dynamic_cast<ZKLoadStep*>(step);
    const double m = load_step != nullptr && load_step->multipliers.GetSize() > 0 ? load_step->multipliers(1) : 0.0;
    seen.push_back(m);
    times.push_back(current_time);
    lengths.push_back(arc_length.current_step_length);
    step_iteration_count = 4;
    arc_length.step_lambda_incr = 1.0;
    arc_length.current_step_length = 10.0 + static_cast<double>(seen.size());
    switch (behaviour) {
      case NEVER: return 1;
      case UP_TO_LIMIT: return m <= limit ? 0 : 1;
      case THROW: throw_zk(ZKException, 303, "the step solution fails");
      case TABLES: {
        actualize_bcs(load_step->load_case_ids, load_step->multipliers, 0, 1);
        Tables t;
        for (int i = 1; i <= supports.GetSize(); ++i) {
          t.supports.push_back(supports(i).value);
          t.first_slaves.push_back(static_cast<int>(supports(i).slave_nodes(1)));
        }
        for (int i = 1; i <= rhs_bcs.GetSize(); ++i) t.loads.push_back(rhs_bcs(i).value);
        tables.push_back(t);
        return 0;
      }
      case STOP_AFTER_STEP_2:
        if (current_step_id == 2) calc_control.set_termination(ZK_TERMINATE_AFTER_STEP, nullptr);
        return 0;
      default: return 0;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestStepModel, ZKFEModel, 1)

ZKTestStepModel::Behaviour ZKTestStepModel::behaviour = ZKTestStepModel::CONVERGE;
double ZKTestStepModel::limit = 0.0;
std::vector<double> ZKTestStepModel::seen, ZKTestStepModel::times, ZKTestStepModel::lengths;
std::vector<ZKTestStepModel::Tables> ZKTestStepModel::tables;

namespace {

class LoadStepDriverTest : public ProcessInputTest {
 protected:
  void SetUp() override {
    register_element_test_host();
    ProcessInputTest::SetUp();
    model = std::make_unique<ZKTestStepModel>();
    FE_Model_Ptr.set(model.get());
    // The model stores only with a generator; any object stands in for it.
    model->generator = new ZKObject;
    char pattern[] = "/tmp/zk_driver_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    model->work_directory = folder.c_str();
    ZKTestStepModel::seen.clear();
    ZKTestStepModel::times.clear();
    ZKTestStepModel::lengths.clear();
    ZKTestStepModel::tables.clear();
    ZKTestStepModel::behaviour = ZKTestStepModel::CONVERGE;
    ZKZeltoStreams::msgs_count.RemoveAll();
  }
  void TearDown() override {
    for (const std::string& f : files()) std::remove((folder + "/" + f).c_str());
    rmdir(folder.c_str());
    ProcessInputTest::TearDown();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  static constexpr const char* kModel = "LOAD CASE 1\nLOAD CASE 2\n";
  std::string folder;
};

// Steps 1..3 with the default increment reach time 3; the last step stays current.
TEST_F(LoadStepDriverTest, StepTimesAndTheLastStep) {
  const Outcome r = run(std::string(kModel) + "STEP ID 1 TO 3 STATIC LOAD CASE 1 * 2.0 2 * 1.0 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKTestStepModel::times, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(model->current_time, 3.0);
  EXPECT_EQ(model->current_step_id, 3);
  EXPECT_EQ(model->last_time_increment, 1.0);
  // Each step's lambda 1 times its multipliers, summed over the steps.
  ASSERT_EQ(model->lc_contributions.GetSize(), 2);
  EXPECT_EQ(model->lc_contributions(1).master_val, 1);
  EXPECT_DOUBLE_EQ(model->lc_contributions(1).slave_val, 6.0);
  EXPECT_EQ(model->lc_contributions(2).master_val, 2);
  EXPECT_DOUBLE_EQ(model->lc_contributions(2).slave_val, 3.0);
  EXPECT_EQ(static_cast<ZKStep*>(model->steps(3))->lambda_incr, 1.0);
  EXPECT_NE(out.str().find("Job: Step 3(3), Log start: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Step: 3(3) completed. Elapsed CPU (sec) - step this: "), std::string::npos);
  // A range whose first id is above its last runs nothing and leaves from - by.
  ZKTestStepModel::times.clear();
  ASSERT_EQ(run("STEP ID 3 TO 1 EXECUTE\n").number, -1);
  EXPECT_TRUE(ZKTestStepModel::times.empty());
  EXPECT_EQ(model->current_step_id, 2);
}

// A step-time function gives each step's time as f(step): 0.5 x, so 0.5, 1, 1.5; the
// call's increment comes back after every step.
TEST_F(LoadStepDriverTest, StepTimeFunction) {
  ASSERT_EQ(run(std::string(kModel) + "FUNCTION ID 7 TYPE \"TestRampFunction\" SLOPE 0.5\n").number, -1);
  model->step_time_function_id.attach_id(model->functions_smart_ids_map.get_id(7, -1, 1));
  const Outcome r = run("STEP ID 1 TO 3 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKTestStepModel::times, (std::vector<double>{0.5, 1.0, 1.5}));
  EXPECT_EQ(model->time_increment, 1.0);
  EXPECT_EQ(model->current_time, 1.5);
}

// The fatigue notice of a step: damage for 100 cycles, applied times 0.5 (50 cycles).
TEST_F(LoadStepDriverTest, FatigueNotice) {
  model->fatigue_task = 4 | 8;
  model->fatigue_cycles = 100;
  model->fatigue_max_fract_strain_mult = 0.5;
  ASSERT_EQ(run(std::string(kModel) + "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n").number, -1);
  EXPECT_NE(out.str().find("\n---------------------------------------------------------------------------\nFatigue: "
                           "calculate damage for 100 cycles and 1.000000 COD load coeff.; apply damage * 0.500000; \n"
                           "---------------------------------------------------------------------------"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(model->fatigue_cycles_recorded, 100);
  EXPECT_EQ(model->fatigue_cycles_applied, 50);
}

// Allowance 2, coefficient 0.5, no arc length: fractions 1, 0.5, 0.25, then the step
// returns unconverged with a quarter of its load.
TEST_F(LoadStepDriverTest, StepThatNeverConvergesIsReducedTwice) {
  ZKTestStepModel::behaviour = ZKTestStepModel::NEVER;
  model->step_load_reduction_allowance = 2;
  model->reduce_step_load_coeff = 0.5;
  const Outcome r = run(std::string(kModel) + "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKTestStepModel::seen, (std::vector<double>{2.0, 1.0, 0.5}));
  EXPECT_EQ(ZKTestStepModel::times, (std::vector<double>{1.0, 1.0, 1.0}));
  const std::string e = err.str();
  const size_t a = e.find("Reducing the original step load increment in the current step to 0.5 and recalculating it...");
  const size_t b = e.find("Reducing the original step load increment in the current step to 0.25 and recalculating it...");
  const size_t c = e.find("The step load increment in the current step 0.25 failed to converge. Total load applied 0.25. It "
                          "returns unconverged.");
  const size_t d = e.find("Warning: Step 1 applied only by 25 % of its original value due to step load reduction.");
  ASSERT_NE(a, std::string::npos) << e;
  ASSERT_NE(b, std::string::npos) << e;
  ASSERT_NE(c, std::string::npos) << e;
  ASSERT_NE(d, std::string::npos) << e;
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, d);
  EXPECT_EQ(model->last_exec_code, 1);
  EXPECT_TRUE(files().empty());  // the step archive is gone
}

// With an arc-length method the multipliers stay; the fraction follows the minimum
// relative reference step length (0.4 > 0.5 * 0.5), the step length of the failed
// execution survives each restore and the next step starts at half the length.
TEST_F(LoadStepDriverTest, ArcLengthReductionKeepsTheMultipliers) {
  ZKTestStepModel::behaviour = ZKTestStepModel::NEVER;
  model->solution_method = 2;
  model->step_load_reduction_allowance = 2;
  model->arc_length.min_rel_ref_step_length = 0.4;
  const Outcome r = run(std::string(kModel) + "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKTestStepModel::seen, (std::vector<double>{2.0, 2.0, 2.0}));
  const std::string e = err.str();
  const size_t a = e.find("current step to 0.5 and recalculating it...");
  const size_t b = e.find("current step to 0.4 and recalculating it...");
  const size_t c = e.find("The step load increment in the current step 0.4 failed to converge. Total load applied 0.4.");
  const size_t d = e.find("Warning: Step 1 applied only by 40 % of its original value due to step load reduction.");
  ASSERT_NE(a, std::string::npos) << e;
  ASSERT_NE(b, std::string::npos) << e;
  ASSERT_NE(c, std::string::npos) << e;
  ASSERT_NE(d, std::string::npos) << e;
  EXPECT_LT(a, b);
  EXPECT_EQ(model->arc_length.rel_step_length_once, 0.5);
  // Each execution starts from the step length the failed one reached, not the archived -1.
  EXPECT_EQ(ZKTestStepModel::lengths, (std::vector<double>{-1.0, 11.0, 12.0}));
}

// Allowance 1 and one further execution: the step converges at half the load, the
// other half is applied by a further execution, and no warning follows.
TEST_F(LoadStepDriverTest, FurtherExecutionAppliesTheRest) {
  ZKTestStepModel::behaviour = ZKTestStepModel::UP_TO_LIMIT;
  ZKTestStepModel::limit = 1.0;
  model->step_load_reduction_allowance = 1;
  model->step_load_add_execs_allowance = 1;
  const Outcome r = run(std::string(kModel) + "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  EXPECT_EQ(ZKTestStepModel::seen, (std::vector<double>{2.0, 1.0, 1.0}));
  EXPECT_EQ(ZKTestStepModel::times, (std::vector<double>{1.0, 1.0, 1.0}));
  const std::string e = err.str();
  EXPECT_NE(e.find("Reducing the original step load increment in the current step to 0.5 and recalculating it..."),
            std::string::npos)
      << e;
  EXPECT_NE(e.find("The step load increment in the current step applied by 0.5. Incrementing load by additional 0.5."),
            std::string::npos)
      << e;
  EXPECT_EQ(e.find("Warning: Step"), std::string::npos) << e;
  EXPECT_EQ(model->current_time, 1.0);
  EXPECT_EQ(model->last_exec_code, 0);
  EXPECT_TRUE(files().empty());
}

// A step solution that throws ends the run and leaves no step archive behind.
TEST_F(LoadStepDriverTest, ThrowingStepSolutionRemovesTheStepArchive) {
  ZKTestStepModel::behaviour = ZKTestStepModel::THROW;
  model->step_load_reduction_allowance = 1;
  const Outcome r = run(std::string(kModel) + "STEP ID 1 STATIC LOAD CASE 1 * 2.0 EXECUTE\n");
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("the step solution fails"), std::string::npos) << r.text;
  EXPECT_EQ(ZKTestStepModel::seen.size(), 1u);
  EXPECT_TRUE(files().empty());
}

// A stop request after step 2 ends the interval after that step's outputs.
TEST_F(LoadStepDriverTest, StopRequestAfterAStep) {
  ZKTestStepModel::behaviour = ZKTestStepModel::STOP_AFTER_STEP_2;
  const Outcome r = run(std::string(kModel) + "STEP ID 1 TO 4 STATIC LOAD CASE 1 * 1.0 EXECUTE\n");
  EXPECT_EQ(r.number, 324);
  EXPECT_NE(r.text.find("The analysis was successfully terminated after step 2\n"), std::string::npos) << r.text;
  EXPECT_EQ(ZKTestStepModel::seen.size(), 2u);
  EXPECT_EQ(model->last_exec_code, 8);
  EXPECT_EQ(model->calc_control.get_termination_method(), static_cast<uint32_t>(ZK_TERMINATE_NONE));
}

// STORE TO ... EACH 2 STEPS archives after steps 2 and 4 under the step's id.
TEST_F(LoadStepDriverTest, PeriodicArchivesNameTheStep) {
  const Outcome r = run(std::string(kModel) + "STORE TO \"res\" EACH 2 STEPS\nSTEP ID 1 TO 5 STATIC LOAD CASE 1 * 1.0 "
                                              "EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  std::vector<std::string> names = files();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"res.0002", "res.0004"}));
}

// STEP_LOAD is registered by a step definition, STEP_ID (the interval and the step's
// name) and ELAPSED_CPU_TIME by an execution; a named request is written after every
// step, except once after it was suppressed.
TEST_F(LoadStepDriverTest, StepItemsAndRequestsAfterEveryStep) {
  ZKOutputRegister& reg = model->output_register;
  ASSERT_EQ(run(std::string(kModel) + "STEP ID 1 TO 3 STATIC NAME \"push\" LOAD CASE 1 * 1.0\n").number, -1);
  EXPECT_GT(reg.find_data_attr("STEP_LOAD", "OUTPUT_DATA", -1, 0), 0);
  EXPECT_LT(reg.find_data_attr("STEP_ID", "GLOBAL", -1, 0), 0);
  EXPECT_LT(reg.find_data_attr("ELAPSED_CPU_TIME", "OUTPUT_DATA", -1, 0), 0);
  ASSERT_EQ(run("OUTPUT NAME \"CONV\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 2 END\n"
                "OUTPUT NAME \"OFF\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 5 TO 5 END\n")
                .number,
            -1);
  const int off = model->output_requests.FindNoteF("OFF");
  ASSERT_GE(off, 1);
  auto* suppressed = dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model->output_requests(off)));
  ASSERT_NE(suppressed, nullptr);
  suppressed->suppress(1);
  out.str("");
  ASSERT_EQ(run("STEP ID 1 TO 3 EXECUTE\n").number, -1);
  const int id = reg.find_data_attr("STEP_ID", "GLOBAL", -1, 0);
  ASSERT_GT(id, 0);
  auto* step_id = dynamic_cast<ZKData_STEP_ID*>(reg.data_attr(id));
  ASSERT_NE(step_id, nullptr);
  ASSERT_EQ(step_id->ids.GetSize(), 3);
  EXPECT_EQ(step_id->ids(1), 1);
  EXPECT_EQ(step_id->ids(2), 3);
  EXPECT_EQ(step_id->ids(3), 1);
  EXPECT_EQ(std::string(step_id->description_text.GetString()), "push");
  EXPECT_GT(reg.find_data_attr("ELAPSED_CPU_TIME", "OUTPUT_DATA", -1, 0), 0);
  // Time of step k is k, each step counted with the test solution's 4 iterations.
  const std::string text = out.str();
  size_t at = 0;
  for (const char* row : {"        1.         4. \n", "        2.         4. \n", "        3.         4. \n"}) {
    at = text.find(row, at);
    ASSERT_NE(at, std::string::npos) << row << text;
  }
  // The suppressed request misses step 1 only: NConvSteps (0 failures) twice.
  size_t count = 0;
  for (size_t p = text.find("NConvSteps"); p != std::string::npos; p = text.find("NConvSteps", p + 1)) ++count;
  EXPECT_EQ(count, 2u) << text;
  EXPECT_EQ(suppressed->is_suppressed(), 0u);
}

// A named monitor request records one row per step in monitor 2: the model time of
// the step (the row written when the request was read has time 0).
TEST_F(LoadStepDriverTest, MonitorRecordsARowAfterEveryStep) {
  ASSERT_EQ(run(std::string(kModel) + "STEP ID 1 TO 3 STATIC LOAD CASE 1 * 1.0\n"
                                      "OUTPUT NAME \"CURVE\" MONITOR_2 RECORD LOCATION GLOBAL\n"
                                      "  DATA LIST \"STEP_CONVERGENCE\" ITEM 1 TO 1 END\n")
                .number,
            -1);
  const int before = model->monitor_2.number_of_rows();
  ASSERT_EQ(run("STEP ID 1 TO 3 EXECUTE\n").number, -1);
  ASSERT_EQ(model->monitor_2.number_of_rows(), before + 3);
  ZKOutputMonitor::Component* values = model->monitor_2.get_monitor_data(0, "CURVE", 1);
  ASSERT_NE(values, nullptr);
  ASSERT_GE(values->GetSize(), 3);
  const int n = values->GetSize();
  EXPECT_EQ((*values)(n - 2), 1.0);
  EXPECT_EQ((*values)(n - 1), 2.0);
  EXPECT_EQ((*values)(n), 3.0);
}

// The step solution builds the tables of its own step: each step's multiplier scales
// the supports and loads; within a load case the simple supports come before the
// complex one. The complex support on nodes at x = 0 and x = 2 has the value
// 1 + 0.5 * mean(x) = 1.5 times the multiplier; the complex load 10 times it.
TEST_F(LoadStepDriverTest, StepSolutionBuildsTheTablesOfItsStep) {
  ZKTestStepModel::behaviour = ZKTestStepModel::TABLES;
  const Outcome r = run(
      "TASK DIMENSION 2\nJOINT COORDINATES 1 0 0 2 2 0\n"
      "LOAD CASE 1 SUPPORT COMPLEX VALUE 1 COEFF_X 0.5 SLAVE NODE 1 DOF 1 NODE 2 DOF 1\n"
      "  SUPPORT SIMPLE NODE 2 DOF 2 VALUE 0.25\n"
      "  LOAD COMPLEX VALUE 10 SLAVE NODE 2 DOF 1\n"
      "STEP ID 1 STATIC LOAD CASE 1 * 2.0\nSTEP ID 2 STATIC LOAD CASE 1 * 3.0\nSTEP ID 1 TO 2 EXECUTE\n");
  ASSERT_EQ(r.number, -1) << r.text;
  ASSERT_EQ(ZKTestStepModel::tables.size(), 2u);
  const double multipliers[] = {2.0, 3.0};
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s + 1);
    const ZKTestStepModel::Tables& t = ZKTestStepModel::tables[s];
    ASSERT_EQ(t.supports.size(), 2u);
    EXPECT_EQ(t.first_slaves, (std::vector<int>{2, 1}));
    EXPECT_DOUBLE_EQ(t.supports[0], 0.25 * multipliers[s]);
    EXPECT_DOUBLE_EQ(t.supports[1], 1.5 * multipliers[s]);
    ASSERT_EQ(t.loads.size(), 1u);
    EXPECT_DOUBLE_EQ(t.loads[0], 10.0 * multipliers[s]);
  }
}

TEST(PeriodicArchiveName, CompressionSuffixStaysAtTheEnd) {
  struct Case {
    const char* name;
    int step;
    const char* expected;
  };
  const Case cases[] = {{"res.zip", 2, "res.0002.zip"}, {"RES.ZIP", 2, "RES.0002.zip"}, {"res", 2, "res.0002"},
                        {"a.7Z", 12, "a.0012.7z"},       {".zip", 4, ".zip.0004"},     {"r.xz", 10000, "r.10000.xz"}};
  for (const Case& c : cases) EXPECT_STREQ(zk_periodic_archive_name(c.name, c.step).GetString(), c.expected) << c.name;
}

}  // namespace
