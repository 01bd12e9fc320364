// The step items: the executed steps interval and the processor time per step, written
// through output requests as a user reads them.
#include <gtest/gtest.h>

#include "ProcessInputTestFixture.h"
#include "ZKOutputRegister/ZKResultDataItem.h"
#include "ZKOutputRegister/ZKStepDataItems.h"

namespace {

class StepDataItemsTest : public ProcessInputTest {
 protected:
  std::string table() const {
    const std::string text = out.str();
    const size_t banner = text.find("ZELTO x64 Version ");
    const size_t end = banner == std::string::npos ? std::string::npos : text.find('\n', banner);
    return end == std::string::npos ? text : text.substr(end + 1);
  }
};

}  // namespace

TEST_F(StepDataItemsTest, StepIdAnswersTheIntervalAndTheStepsName) {
  int id = -1;
  zk_register_result_item<ZKData_STEP_ID>(model->output_register, "STEP_ID", "GLOBAL", id);
  ASSERT_GE(id, 1);
  auto* item = dynamic_cast<ZKData_STEP_ID*>(model->output_register.data_attr(id));
  ASSERT_NE(item, nullptr);
  item->setup("pushover", 1, 10, 1);  // no steps defined: the ids stay as given
  ASSERT_EQ(run("OUTPUT LOCATION GLOBAL DATA LIST \"STEP_ID\" END\n").number, -1);
  const std::string expected = "\n\n\nOutput data for request: STEP_ID\nDescription: pushover\n"
                               "  Step: 0  Iteration: 0 at Time: 0\n" +
                               std::string(95, '-') +
                               "\nSteps from   Steps to   Steps by \n" +
                               std::string(33, ' ') +  // the units " " in cells of 10, each with a blank
                               "\n         1         10          1 \n";
  EXPECT_EQ(table(), expected);
}

TEST_F(StepDataItemsTest, ElapsedCpuTimeGivesEachStepAndTheRunningSum) {
  for (double s : {0.5, 0.25, 2.0}) model->execution_time.step_times.Add(s);
  int id = -1;
  zk_register_result_item<ZKData_ELAPSED_CPU_TIME>(model->output_register, "ELAPSED_CPU_TIME", "OUTPUT_DATA", id);
  ASSERT_EQ(run("OUTPUT LOCATION OUTPUT_DATA ID FROM 2 TO 3 DATA LIST \"ELAPSED_CPU_TIME\" END\n").number, -1);
  // Step 3: its number, its time 2 and the sum 0.5 + 0.25 + 2 = 2.75.
  const std::string text = table();
  EXPECT_NE(text.find("\n   Id       Step  CPU(Step)  CPU(Tot.) \nUnits       None        Sec        Sec \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n    2          2       0.25       0.75 \n    3          3         2.       2.75 \n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\n    1 "), std::string::npos) << text;
}
