// A pushover step that finds no equilibrium: the one-storey wall of frame_pushover_wall.inp
// with two iterations a step converges in its elastic steps 2 to 4 (two iterations each)
// and not in step 5, where the first sections reach their limits (three iterations with
// the full iteration limit), not even at 0.8 and 0.64 of its step length. The step is
// taken back and the run ends with step 4: the curve, the evaluation's rows and the model
// are those of the same run stopped after step 4, to the last digit, so that no point out
// of equilibrium reaches the N2 evaluation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::count_of;
using zk_console_test::read_text;
using zk_console_test::replaced;


// The last table printed for a monitor series, from its title to its blank line.
std::string monitor_table(const std::string& out, const std::string& series) {
  const std::size_t at = out.rfind("Output data for request: MONITOR_SET_2_" + series + "\n");
  if (at == std::string::npos) return {};
  return out.substr(at, out.find("\n\n", at) - at);
}

// The rows of such a table (after its "Units" line).
std::size_t table_rows(const std::string& table) {
  const std::size_t units = table.find("\nUnits");
  if (units == std::string::npos) return 0;
  const std::size_t first = table.find('\n', units + 1);
  return first == std::string::npos ? 0 : count_of(table.substr(first), "\n");
}

struct WallRun {
  int status = -1;
  std::string out, msg, messages, state;  // messages: the .msg and .err files and the console
};

class UnconvergedPushoverStep : public ConsoleJobTest {
 protected:
  UnconvergedPushoverStep() : ConsoleJobTest(true) {}
  // The wall with two iterations a step, the given reduction settings and the lateral
  // steps 2 to last, and the model's state printed at the end of the job.
  WallRun run_wall(const std::string& reductions, int last, const std::string& assessment = "") {
    std::string text = read_text(ZK_TEST_INPUTS "/frame_pushover_wall.inp");
    if (!assessment.empty()) {
      text = replaced(text, "P_D 1\r\n", "");
      text = replaced(text, "PO_STOP_IF_ULS_AND_DLS_FLAG 1\r\n", assessment);
    }
    text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 2 ;");
    text = replaced(text, "PUSHOVER_ANALYSIS IS_ACTIVE 1", "PUSHOVER_ANALYSIS IS_ACTIVE 1\n" + reductions);
    text = replaced(text, "STEP ID 2 to 100 ", "STEP ID 2 to " + std::to_string(last) + " ");
    const std::filesystem::path state = folder / "state.txt";
    text += "\nPRINT file_open \"" + state.string() + "\" overwrite\n"
            "PRINT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END ;\n"
            "PRINT LOCATION NODES DATA LIST \"REACTIONS\" END ;\n"
            "PRINT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END ;\n"
            "PRINT LOCATION GLOBAL DATA LIST \"PUSHOVER_ANALYSIS_RESULTS\" END ;\n"
            "PRINT file_close ;\n";
    WallRun r;
    r.status = run(text);
    r.out = job_file("job.out");
    r.msg = job_file("job.msg");
    r.messages = r.msg + job_file("job.err") + output;
    r.state = job_file("state.txt");
    return r;
  }
};

TEST_F(UnconvergedPushoverStep, IsRetriedThenTakenBackAndTheCurveEndsBeforeIt) {
  const struct {
    const char* reductions;
    std::size_t retries;
    const char* end;
  } cases[] = {
      {"SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.8\n", 2,
       "Step 5 failed to converge after 2 step load reductions. The model returns to its state before the step "
       "and the analysis ends there."},
      {"", 0,
       "Step 5 failed to converge after 0 step load reductions. The model returns to its state before the step "
       "and the analysis ends there."},
  };
  const WallRun stopped = run_wall("", 4);
  ASSERT_EQ(stopped.status, 0) << stopped.messages;
  ASSERT_EQ(count_of(stopped.messages, "Convergence criteria not satisfied"), 0u) << "steps 2 to 4 converge";
  const std::string x = monitor_table(stopped.out, "LD_DIAGRAM_VALUE_X");
  // The request's definition (time 0), the gravity step and the lateral steps 2 to 4.
  ASSERT_EQ(table_rows(x), 5u) << x;
  ASSERT_NE(stopped.state.find("BEAM_FORCES"), std::string::npos) << stopped.state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reductions);
    const WallRun r = run_wall(c.reductions, 100);
    ASSERT_EQ(r.status, 0) << r.messages;
    // Step 5 is computed 1 + retries times, the retries at 0.8 and 0.64 of the load.
    EXPECT_EQ(count_of(r.msg, "Reducing the original step load increment in the current step to "), c.retries);
    if (c.retries == 2) {
      EXPECT_NE(r.messages.find("current step to 0.8 and recalculating"), std::string::npos);
      EXPECT_NE(r.messages.find("current step to 0.64 and recalculating"), std::string::npos);
    }
    EXPECT_EQ(count_of(r.out, "Step: 5(5) completed."), 1 + c.retries);
    EXPECT_EQ(count_of(r.msg, c.end), 1u) << r.msg;
    EXPECT_EQ(r.messages.find("It returns unconverged"), std::string::npos);
    EXPECT_EQ(r.out.find("Job: Step 6(6)"), std::string::npos) << "no step after the taken-back one";
    for (const char* series : {"LD_DIAGRAM_VALUE_X", "LD_DIAGRAM_VALUE_Y", "PUSHOVER_ANALYSIS"})
      EXPECT_EQ(monitor_table(r.out, series), monitor_table(stopped.out, series)) << series;
    EXPECT_EQ(r.state, stopped.state);
  }
}

// The try of step 5 reaches p_d d_t with p_d 0.28 (at step 4 the displacement is 0.85 of
// it) and the drift beyond STOREY_DLS_COEFF: judged, it would read "ULS criteria
// satisfied", "DLS criteria failed" and "abandoned", and stop the run on the ULS alone.
// Taken back, it is not judged: the evaluation's values, its status and memory words and
// its messages are those of the run stopped after step 4.
TEST_F(UnconvergedPushoverStep, TakenBackTryLeavesNoVerdictBehind) {
  const std::string assessment = "P_D 0.28\r\nPO_STOP_IF_ULS_AND_DLS_FLAG 0\r\n";
  const WallRun stopped = run_wall("", 4, assessment);
  ASSERT_EQ(stopped.status, 0) << stopped.messages;
  const std::size_t values = stopped.state.find("Output data for request: PUSHOVER_ANALYSIS_RESULTS");
  ASSERT_NE(values, std::string::npos) << stopped.state;
  // Step 4 leaves both limit states undecided (0x12 in both words).
  EXPECT_NE(stopped.state.find("    18    18 ", values), std::string::npos) << stopped.state.substr(values);
  EXPECT_EQ(stopped.msg.find("PO status changed"), std::string::npos) << stopped.msg;
  for (const char* reductions : {"", "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.8\n"}) {
    SCOPED_TRACE(reductions);
    const WallRun r = run_wall(reductions, 100, assessment);
    ASSERT_EQ(r.status, 0) << r.messages;
    ASSERT_NE(r.msg.find("Step 5 failed to converge after"), std::string::npos) << r.msg;
    for (const char* judged : {"PO status changed", "abandoned due to PO status"})
      EXPECT_EQ(r.messages.find(judged), std::string::npos) << judged << "\n" << r.msg;
    EXPECT_EQ(r.state, stopped.state);
    EXPECT_EQ(monitor_table(r.out, "PUSHOVER_ANALYSIS"), monitor_table(stopped.out, "PUSHOVER_ANALYSIS"));
  }
}

}  // namespace
