// Step timing of the execution-time record: the step table, the sums, the assertion of
// the step being timed, the step log lines and the memory statistics.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Runs the step timer with the output, error and message streams redirected into strings, so that
// the tests can search the text it writes. The streams, the command line and the ignore flag are
// global state, which the fixture saves or resets around each test. A step is timed by a start
// call and an end call with the same id, and the queries then refer to that step. Real times vary
// from run to run, so the tests compare sums, signs and zeros.
class StepTimingTest : public ::testing::Test {
 protected:
  std::ostringstream out, err, msg;
  std::ostream *saved_out = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  int saved_use_out2 = 0;
  std::vector<std::string> saved_line;
  std::unique_ptr<ZKFEModel> model;

  void SetUp() override {
    saved_out = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    saved_use_out2 = ZKZeltoStreams::use_out2;
    saved_line = zk::platform::command_line();
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
    // Created after the redirection, so anything the model writes while being built also lands in
    // the strings.
    model = std::make_unique<ZKFEModel>();
  }
  // The model goes first, while the streams still point at the strings. The old pointers must be
  // back before the fixture's string streams are destroyed.
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKZeltoStreams::zkout1_ptr = saved_out;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::use_out2 = saved_use_out2;
    zk::platform::set_command_line(saved_line);
    // The flag is static and would stay on for later tests even with the old command line
    // restored.
    ZKExecutionTime::ignore_time = 0;
  }
};

TEST_F(StepTimingTest, StepTableGrowsToTheStepAndSums) {
  ZKExecutionTime t;
  for (int s = 1; s <= 3; ++s) {
    t.record_step_start(s);
    t.record_step_end(s);
  }
  ASSERT_EQ(t.step_times.GetSize(), 3);
  EXPECT_DOUBLE_EQ(t.cpu_total(3), t.step_times(1) + t.step_times(2) + t.step_times(3));
  EXPECT_DOUBLE_EQ(t.cpu_in_step(3), t.step_times(3));
  ZKExecutionTime first;
  // Starting at step 5 makes a table of five entries, with 0 for the four steps that were never
  // timed.
  first.record_step_start(5);
  first.record_step_end(5);
  ASSERT_EQ(first.step_times.GetSize(), 5);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(first.step_times(i), 0.0);
  EXPECT_GE(first.step_times(5), 0.0);
}

TEST_F(StepTimingTest, OnlyTheStepBeingTimedIsAnswered) {
  ZKExecutionTime t;
  t.record_step_start(0);
  t.record_step_end(0);
  // From here step 3 is the one being timed. Ids of 0 or below still return the job time, while
  // step 2 fails the assertion.
  t.record_step_start(3);
  EXPECT_EQ(t.cpu_in_step(0), t.job_time);
  EXPECT_EQ(t.cpu_total(-1), t.job_time);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* expression;
  };
  const Case cases[] = {
      {"in step", [&] { t.cpu_in_step(2); }, "current_step_id==step_id"},
      {"total", [&] { t.cpu_total(2); }, "current_step_id==step_id"},
      {"end", [&] { t.record_step_end(2); }, "current_step_id==step_id"},
      {"message", [&] { t.send_elapsed_time_msg(2); }, "current_step_id==step_id || step_id==0"},
  };
  for (const Case& c : cases) {
    const zk_test::Raised r = zk_test::raised_by(c.call);
    EXPECT_EQ(r.number, 303) << c.what;
    EXPECT_NE(r.text.find(c.expression), std::string::npos) << r.text;
  }
}

// Under "/ignore_time" every time is 0, the log lines show "---" and no memory
// statistics are written.
TEST_F(StepTimingTest, StepLinesAndMemoryStatistics) {
  // Position 0 means the returned text begins with the line break and dashes, not merely contains
  // them.
  ASSERT_EQ(0, std::string(ZKExecutionTime::send_step_start_time_msg(1).GetString()).find("\n---"));
  EXPECT_NE(out.str().find("Job: Step 1(1), Log start: "), std::string::npos) << out.str();
  ZKExecutionTime::output_memory_info();
  EXPECT_NE(out.str().find("\n\nMemory statistics [MB], (virtual/physical)\nTotal: ("), std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("), Zelto: ("), std::string::npos);

  // Emptied because the memory statistics written above would otherwise break the later check that
  // there are none.
  out.str("");
  // The mixed case shows that the option is matched without regard to case. It is set before the
  // job start message, and the step is timed after both.
  zk::platform::set_command_line({"zelto", "/Ignore_TIME"});
  ZKExecutionTime::send_job_start_time_msg();
  ZKExecutionTime t;
  t.record_step_start(2);
  t.record_step_end(2);
  EXPECT_EQ(t.step_times(2), 0.0);
  t.send_elapsed_time_msg(2);
  ZKExecutionTime::output_memory_info();
  EXPECT_NE(out.str().find("Step: 2(2) completed. Elapsed CPU (sec) - step this: 0,  all: 0 \n"), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("Memory statistics"), std::string::npos);
  out.str("");
  // In debug mode the step start message returns an empty text and writes nothing.
  model->debug_mode = 1;
  EXPECT_EQ(ZKExecutionTime::send_step_start_time_msg(1), "");
  EXPECT_EQ(out.str(), "");
}

}  // namespace
