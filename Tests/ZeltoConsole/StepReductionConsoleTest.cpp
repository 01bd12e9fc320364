// Step-load reduction through the console: a step that does not converge is taken back
// from the archive written before it and recomputed with a smaller load. The archive
// holds the output requests, whose locations name groups, elements and nodes by smart
// ids, so every kind must come back from the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::count_of;
using zk_console_test::read_text;
using zk_console_test::replaced;


class StepReductionConsole : public ConsoleJobTest {};

// The single pier with one iteration per step: neither the gravity step nor any step of
// the lateral load converges in one iteration, so each of steps 1 to 10 is reduced twice
// (allowance 2) and then kept with the failure notice; the run still reaches its last step.
TEST_F(StepReductionConsole, RestoresTheModelWithItsRequestsAndGoesOn) {
  std::string text = read_text(ZK_TEST_INPUTS "/pier_pushover.inp");
  text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 1 ;");
  text = replaced(text, "SET Static ;\nSTEP ID 1",
                  "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\n"
                  "SET REDUCE_STEP_LOAD_COEFF 0.5\n"
                  "OUTPUT MONITOR_2 SPLIT_MONITOR_DATA_BY_LOCATION NAME \"FORCES\" EACH STEP\n"
                  "   LOCATION ELEMENT_NODES Group DATA LIST \"BEAM_FORCES\" END RECORD ;\n"
                  "OUTPUT MONITOR_2 NAME \"ELEMENT\" EACH STEP\n"
                  "   LOCATION ELEMENTS DATA LIST \"BEAM_NL_MIDPOINT_PARAMS\" END ITEM FROM 5 to 6 RECORD ;\n"
                  "SET Static ;\nSTEP ID 1");
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string err = job_file("job.err");
  EXPECT_EQ(count_of(err, "Reducing the original step load increment"), 20u) << err;
  EXPECT_EQ(err.find("not IMPLEMENTed"), std::string::npos) << err;
  EXPECT_EQ(err.find("serialization"), std::string::npos) << err;
  EXPECT_NE(job_file("job.msg").find("Step: 10(10) completed"), std::string::npos);
}

// A named request redefined between the gravity step and the lateral steps of the frame
// pushover with two iterations a step (drift limits out of reach): a step without
// equilibrium is computed again from the snapshot before it, twice shorter and twice
// longer, and then the run returns to the state before it. Each restore gives the requests of the step's own snapshot, taken
// after the redefinition: the request lists the reactions at the end as in the lateral
// steps' tables, and the tables before them the displacements.
// The frame's PRINT blocks write their file into the working folder: the job runs in
// its own.
class StepReductionFrameConsole : public ConsoleJobTest {
 protected:
  StepReductionFrameConsole() : ConsoleJobTest(true) {}
};

TEST_F(StepReductionFrameConsole, ARequestRedefinedBetweenStepsComesBackAsRedefined) {
  std::string text = zk_console_test::with_drift_limits_out_of_reach(read_text(ZK_TEST_INPUTS "/frame_pushover_wall.inp"));
  text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 2 ;");
  text = replaced(text, "STEP ID 1 to 1 STATIC",
                  "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.5\n"
                  "OUTPUT NAME \"TABLE\" EACH STEP LOCATION NODES Node AT 5 DATA LIST \"DISPLACEMENTS\" END ;\n"
                  "STEP ID 1 to 1 STATIC");
  text = replaced(text, "PUSHOVER_ANALYSIS IS_ACTIVE 1",
                  "PUSHOVER_ANALYSIS IS_ACTIVE 1\n"
                  "OUTPUT NAME \"TABLE\" EACH STEP LOCATION NODES Node AT 5 DATA LIST \"REACTIONS\" END ;");
  text += "PRINT file_open \"" + (folder / "requests.txt").string() + "\" overwrite\n"
          "PRINT LOCATION OUTPUT_DATA DATA LIST \"CURRENT_MONITOR_REQUESTS\" END ;\n"
          "PRINT file_close ;\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg"), out = job_file("job.out");
  const std::size_t longer = count_of(msg, "which is taken again with");
  const std::size_t taken_back = count_of(msg, "the analysis ends there");
  int last = 0;
  for (std::size_t at = out.find("Job: Step "); at != std::string::npos; at = out.find("Job: Step ", at + 1))
    last = std::max(last, std::atoi(out.c_str() + at + 10));
  ASSERT_EQ(taken_back, 1u) << msg;
  const std::size_t failed = taken_back;
  // Each reduction and each longer try restores the step's snapshot, and so does the step
  // taken back; the step that failed for good had both of its reductions and both longer
  // tries.
  const std::size_t reductions = count_of(job_file("job.err"), "Reducing the original step load increment");
  EXPECT_GE(reductions, 2 * failed);
  EXPECT_GE(longer, 2 * failed);
  EXPECT_EQ(count_of(out, "Zelto execution has been restored from the file"), reductions + longer + taken_back);
  // The data of each table of the request, by the step it heads.
  std::istringstream lines(job_file("job.out"));
  std::string line, data;
  int before = 0, lateral = 0;
  while (std::getline(lines, line)) {
    const std::string title = "Output data for request: ";
    if (line.rfind(title, 0) == 0) data = line.substr(title.size());
    int step = -1;
    if (std::sscanf(line.c_str(), "TABLE  Step: %d", &step) != 1) continue;
    SCOPED_TRACE(line);
    ++(step >= 2 ? lateral : before);
    EXPECT_EQ(data, step >= 2 ? "REACTIONS" : "DISPLACEMENTS");
  }
  // At its definition and after the gravity step; after each lateral step but the one
  // taken back.
  EXPECT_EQ(before, 2);
  EXPECT_EQ(lateral, last - 1 - static_cast<int>(failed));
  EXPECT_GE(lateral, 3);
  // The request's row in the listing of the requests at the end.
  std::istringstream listed(job_file("requests.txt"));
  std::string row;
  while (std::getline(listed, row) && row.find(" TABLE ") == std::string::npos) {
  }
  EXPECT_NE(row.find(" REACTIONS "), std::string::npos) << row;
  EXPECT_EQ(row.find("DISPLACEMENTS"), std::string::npos) << row;
}

// The nodes' displacements and reactions and the element forces at the end of the job,
// written by PRINT into the file.
std::string print_state(const std::filesystem::path& file) {
  return "PRINT file_open \"" + file.string() + "\" overwrite\n"
         "PRINT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END ;\n"
         "PRINT LOCATION NODES DATA LIST \"REACTIONS\" END ;\n"
         "PRINT LOCATION ELEMENT_NODES DATA LIST \"BEAM_FORCES\" END ;\n"
         "PRINT file_close ;\n";
}

// The gravity step of the pier with one iteration allowed fails at its full load, is taken
// back and computed again at half of it. It ends where the same step at half the load ends
// from the start, digit for digit: the restore brought back all the failed attempt changed.
TEST_F(StepReductionConsole, AReducedStepEndsWhereTheSmallerStepEnds) {
  std::string text = read_text(ZK_TEST_INPUTS "/pier_pushover.inp");
  text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 1 ;");
  text = text.substr(0, text.find("SET ARC-LENGTH_AND_LINE-SEARCH"));
  const std::string reduced = replaced(text, "SET Static ;\nSTEP ID 1",
                                       "SET STEP_LOAD_REDUCTION_ALLOWANCE 1\nSET REDUCE_STEP_LOAD_COEFF 0.5\n"
                                       "SET Static ;\nSTEP ID 1") +
                              print_state(folder / "state.txt");
  const std::string smaller = replaced(text, "LOAD CASE 1 * 1.0 3 * 1.000000 EXECUTE", "LOAD CASE 1 * 0.5 3 * 0.5 EXECUTE") +
                              print_state(folder / "state.txt");
  ASSERT_EQ(run(reduced), 0) << output << job_file("job.err");
  EXPECT_EQ(count_of(job_file("job.err"), "Reducing the original step load increment"), 1u);
  const std::string after_reduction = job_file("state.txt");
  ASSERT_EQ(run(smaller), 0) << output << job_file("job.err");
  EXPECT_EQ(count_of(job_file("job.err"), "Reducing the original step load increment"), 0u);
  EXPECT_NE(after_reduction.find("DISPLACEMENTS"), std::string::npos) << after_reduction;
  EXPECT_EQ(after_reduction, job_file("state.txt"));
}

// The pushover whose every step is reduced twice ends in the same state with one engine
// thread and with four.
TEST_F(StepReductionConsole, ReducedStepsGiveTheSameStateWithOneOrFourThreads) {
  std::string text = read_text(ZK_TEST_INPUTS "/pier_pushover.inp");
  text = replaced(text, "SET Iteration Limit 40 ;", "SET Iteration Limit 1 ;");
  text = replaced(text, "SET Static ;\nSTEP ID 1",
                  "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\nSET REDUCE_STEP_LOAD_COEFF 0.5\nSET Static ;\nSTEP ID 1");
  std::ofstream(input) << text + print_state(folder / "state.txt");
  std::vector<std::string> states;
  for (const char* threads : {"/num_threads=1", "/num_threads=4"}) {
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(), {"/silent", threads, input.string()}, &output), 0) << output;
    EXPECT_EQ(count_of(job_file("job.err"), "Reducing the original step load increment"), 20u) << threads;
    states.push_back(job_file("state.txt"));
  }
  EXPECT_NE(states[0].find("BEAM_FORCES"), std::string::npos) << states[0];
  EXPECT_EQ(states[0], states[1]);
}

}  // namespace
