// The engine input that the analysis settings decide runs through the console host
// with the real libraries: every "Stop after" choice and both flags are accepted.
#include <gtest/gtest.h>

#include <string>

#include "../ZeltoConsole/ConsoleTestSupport.h"
#include "Project/MvAnalysisRecords.h"

namespace {

class MvSettingsEngineInput : public zk_console_test::ConsoleJobTest {};

std::string settings_input(const Mv_Analyses_Settings& s) {
  return std::string(s.get_error_limits_text()) + "\n  " + std::string(s.get_arc_length_text()) +
         std::string(s.get_best_iteration_text()) + "\nPUSHOVER_ANALYSIS IS_ACTIVE 0" +
         std::string(s.get_failure_force_ratio_text()) + std::string(s.get_stop_criterion_text()) + "\n ;\n" +
         std::string(s.get_step_reduction_text());
}

TEST_F(MvSettingsEngineInput, EveryChoiceIsAccepted) {
  const struct {
    int stop, best, reduction;
  } cases[] = {{0, 1, 1}, {1, 0, 1}, {2, 1, 0}, {5, 0, 0}};
  for (const auto& c : cases) {
    Mv_Analyses_Settings s;
    s.stop_criterion = c.stop;
    s.use_best_iteration = c.best;
    s.step_reduction_allowance = c.reduction;
    s.maximum_iterations = 75;
    s.required_iterations = 35;
    const std::string text = settings_input(s);
    EXPECT_EQ(run(text), 0) << text << output << job_file("job.err");
    EXPECT_EQ(job_file("job.msg").find("Syntax error"), std::string::npos) << text;
  }
}

}  // namespace
