// A pushover step that finds no equilibrium: the one-storey wall of frame_pushover_wall.inp
// with two iterations a step converges in its elastic steps 2 to 4 (two iterations each)
// and not in step 5, where the first sections reach their limits (three iterations with
// the full iteration limit), not even at 0.8 and 0.64 of its step length, nor taken again
// from the state before it at 2 and 4 times that length. The model then returns to its
// state before the step and the run ends there: no point out of equilibrium reaches the
// curve or the N2 evaluation, and the curve is never continued from one. The drift limits
// are set out of reach, so that no member fails at one: a step in which one does is taken
// once more holding the failures back (see the storey collapse tests).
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

// The command of the lateral steps from to to.
std::string lateral_steps(int from, int to) {
  return "STEP ID " + std::to_string(from) + " to " + std::to_string(to) +
         " STATIC NAME \"Horizontal load\" LOAD CASE  1 * 1.0  2 * 1.0 4 * 1.0 EXECUTE ";
}

struct WallRun {
  int status = -1;
  std::string out, msg, messages, state;  // messages: the .msg and .err files and the console
};

class UnconvergedPushoverStep : public ConsoleJobTest {
 protected:
  UnconvergedPushoverStep() : ConsoleJobTest(true) {}
  // The wall with two iterations a step, the given reduction settings and the lateral
  // steps (the command text), and the model's state printed at the end of the job.
  WallRun run_wall(const std::string& reductions, const std::string& lateral, const std::string& assessment = "") {
    std::string text = read_text(ZK_TEST_INPUTS "/frame_pushover_wall.inp");
    if (!assessment.empty()) {
      text = replaced(text, "P_D 1\r\n", "");
      text = replaced(text, "PO_STOP_IF_ULS_AND_DLS_FLAG 1\r\n", assessment);
    }
    text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 2 ;");
    text = zk_console_test::with_drift_limits_out_of_reach(text);
    text = replaced(text, "PUSHOVER_ANALYSIS IS_ACTIVE 1", "PUSHOVER_ANALYSIS IS_ACTIVE 1\n" + reductions);
    text = replaced(text, lateral_steps(2, 100), lateral);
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

const char* const kTwoReductions = "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.8\n";

// A monitor table's rows from its units line on (its title names the step it was printed
// at).
std::string table_body(const std::string& table) {
  const std::size_t units = table.find("\nUnits");
  return units == std::string::npos ? std::string() : table.substr(units);
}

// The pushover evaluation's values as the job printed them at its end.
std::string evaluation_values(const std::string& state) {
  const std::size_t at = state.find("Output data for request: PUSHOVER_ANALYSIS_RESULTS");
  return at == std::string::npos ? std::string() : state.substr(at);
}

// Step 5 is tried at 1, 0.8 and 0.64 of its length (with the reductions), then from the
// state before it at 2 and 4 times its first length; none finds equilibrium, so the run
// ends after step 4 with the curve and the evaluation of the run stopped there.
TEST_F(UnconvergedPushoverStep, IsRetriedShorterThenLongerThenEndsTheRunAtTheStepBefore) {
  const struct {
    const char* reductions;
    std::size_t retries;
  } cases[] = {{kTwoReductions, 2}, {"", 0}};
  const WallRun stopped = run_wall("", lateral_steps(2, 4));
  ASSERT_EQ(stopped.status, 0) << stopped.messages;
  ASSERT_EQ(count_of(stopped.messages, "Convergence criteria not satisfied"), 0u) << "steps 2 to 4 converge";
  // The request's definition (time 0), the gravity step and the lateral steps 2 to 4.
  ASSERT_EQ(table_rows(monitor_table(stopped.out, "LD_DIAGRAM_VALUE_X")), 5u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reductions);
    const WallRun r = run_wall(c.reductions, lateral_steps(2, 100));
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_EQ(count_of(r.msg, "Reducing the original step load increment in the current step to "), c.retries);
    if (c.retries == 2) {
      EXPECT_NE(r.messages.find("current step to 0.8 and recalculating"), std::string::npos);
      EXPECT_NE(r.messages.find("current step to 0.64 and recalculating"), std::string::npos);
    }
    for (const char* longer : {"2", "4"})
      EXPECT_EQ(count_of(r.msg, std::string("Step 5 failed to converge after its step load reductions. The model "
                                            "returns to its state before the step, which is taken again with ") +
                                    longer + " times its first length..."),
                1u)
          << r.msg;
    // The shorter tries, then the two longer ones.
    EXPECT_EQ(count_of(r.out, "Step: 5(5) completed."), 3 + c.retries);
    EXPECT_EQ(count_of(r.msg, "Step 5 failed to converge after " + std::to_string(c.retries) +
                                  " step load reductions. The model returns to its state before the step and the "
                                  "analysis ends there."),
              1u)
        << r.msg;
    EXPECT_EQ(r.out.find("Job: Step 6(6)"), std::string::npos) << "no step after the taken-back one";
    // Two iterations leave no room for relaxed corrections: the tries were plain already,
    // so the step is not taken again with plain ones.
    EXPECT_EQ(count_of(r.msg, "plain corrections"), 0u) << r.msg;
    for (const char* series : {"LD_DIAGRAM_VALUE_X", "LD_DIAGRAM_VALUE_Y", "PUSHOVER_ANALYSIS"})
      EXPECT_EQ(table_body(monitor_table(r.out, series)), table_body(monitor_table(stopped.out, series))) << series;
    EXPECT_EQ(table_body(evaluation_values(r.state)), table_body(evaluation_values(stopped.state)));
  }
}

// With the step stop factors at 1, the tries of a step without equilibrium are also judged
// divergent (their errors exceed the tolerances). Such a try is retried as one that merely
// fails: the run ends at the same step, message for message and point for point.
TEST_F(UnconvergedPushoverStep, DivergentTryIsRetriedAsOneThatFails) {
  const std::string divergent = std::string(kTwoReductions) +
                                "SET relative STEP_STOP_DISPLACEMENT error factor 1;\n"
                                "SET relative STEP_STOP_RESIDUAL error factor 1;\n"
                                "SET absolute STEP_STOP_RESIDUAL error factor 1;\n"
                                "SET relative STEP_STOP_ENERGY error factor 1;\n";
  const WallRun failed = run_wall(kTwoReductions, lateral_steps(2, 100));
  ASSERT_EQ(failed.status, 0) << failed.messages;
  ASSERT_EQ(count_of(failed.msg, "violation of the step divergence criteria"), 0u) << failed.msg;
  const WallRun r = run_wall(divergent, lateral_steps(2, 100));
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_GE(count_of(r.msg, "violation of the step divergence criteria"), 3u) << r.msg;
  EXPECT_EQ(count_of(r.msg, "Step 5 failed to converge after 2 step load reductions. The model returns to its state "
                            "before the step and the analysis ends there."),
            1u)
      << r.msg;
  for (const char* series : {"LD_DIAGRAM_VALUE_X", "LD_DIAGRAM_VALUE_Y", "PUSHOVER_ANALYSIS"})
    EXPECT_EQ(table_body(monitor_table(r.out, series)), table_body(monitor_table(failed.out, series))) << series;
  EXPECT_EQ(table_body(evaluation_values(r.state)), table_body(evaluation_values(failed.state)));
}

// The try of step 5 reaches p_d d_t with p_d 0.28 (at step 4 the displacement is 0.85 of
// it) and the drift beyond STOREY_DLS_COEFF: judged, it would read "ULS criteria
// satisfied", "DLS criteria failed" and "abandoned", and stop the run on the ULS alone.
// Retried or taken back, no try without equilibrium is judged: the evaluation's
// values, its status and memory words and its messages are those of the run stopped
// after step 4.
TEST_F(UnconvergedPushoverStep, TryWithoutEquilibriumLeavesNoVerdictBehind) {
  const std::string assessment = "P_D 0.28\r\nPO_STOP_IF_ULS_AND_DLS_FLAG 0\r\n";
  const WallRun stopped = run_wall("", lateral_steps(2, 4), assessment);
  ASSERT_EQ(stopped.status, 0) << stopped.messages;
  const std::string values = evaluation_values(stopped.state);
  ASSERT_FALSE(values.empty()) << stopped.state;
  // Step 4 leaves both limit states undecided (0x12 in both words).
  EXPECT_NE(values.find("    18    18 "), std::string::npos) << values;
  EXPECT_EQ(stopped.msg.find("PO status changed"), std::string::npos) << stopped.msg;
  for (const char* reductions : {"", kTwoReductions}) {
    SCOPED_TRACE(reductions);
    const WallRun r = run_wall(reductions, lateral_steps(2, 100), assessment);
    ASSERT_EQ(r.status, 0) << r.messages;
    ASSERT_NE(r.msg.find("Step 5 failed to converge after"), std::string::npos) << r.msg;
    for (const char* judged : {"PO status changed", "abandoned due to PO status"})
      EXPECT_EQ(r.messages.find(judged), std::string::npos) << judged << "\n" << r.msg;
    EXPECT_EQ(table_body(evaluation_values(r.state)), table_body(values));
    EXPECT_EQ(table_body(monitor_table(r.out, "PUSHOVER_ANALYSIS")),
              table_body(monitor_table(stopped.out, "PUSHOVER_ANALYSIS")));
  }
}

}  // namespace
