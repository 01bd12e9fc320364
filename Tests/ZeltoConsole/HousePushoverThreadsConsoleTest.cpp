// A pushover of the bundled two-storey house as the main program writes it (40 masonry
// members, each a group of one element, and four groups of elastic links; a step load
// reduction restores the step's snapshot), run through the console host with the real
// libraries on one, two, three and eight threads. The element loop shares the groups of
// very different cost among the threads element by element and assembles beside the
// computation; the files the runs write must not depend on it, bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::read_text;

constexpr const char* kInput = "two_storey_house_pushover.inp";

struct HouseRun {
  int status = -1;
  std::string out, csv, messages;
};

// The output without what differs between any two runs: the log and step times, the
// memory figures and the temporary name under which the step snapshot is reserved.
std::string without_run_details(const std::string& out) {
  static const std::regex details("Log start:|Log end:|Elapsed CPU|^Total: \\(");
  static const std::regex snapshot_name("ZeltoTmpFile[A-Za-z0-9]+");
  std::istringstream lines(out);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, details)) continue;
    const size_t at = line.find("restored from the file: ");
    if (at != std::string::npos) line = std::regex_replace(line.substr(0, at), snapshot_name, "");
    kept += line + "\n";
  }
  return kept;
}

class HousePushoverThreadsConsoleTest : public ConsoleJobTest {
 protected:
  HousePushoverThreadsConsoleTest() : ConsoleJobTest(true) {}
  // The input's PRINT blocks write their CSV file into the working folder, the job's
  // folder, where each run's file is taken before the next run.
  HouseRun run_on(int threads) {
    const fs::path sub = folder / ("t" + std::to_string(threads));
    fs::create_directories(sub);
    const fs::path input = sub / kInput;
    // Fifteen iterations a lateral step: some steps find no equilibrium in their first try
    // and are taken back, so that the restore of a step snapshot runs at every thread count.
    std::string text = read_text(fs::path(ZK_TEST_INPUTS) / kInput);
    const std::string reductions = "SET STEP_LOAD_REDUCTION_ALLOWANCE 2\n";
    const size_t at = text.find(reductions);
    if (at == std::string::npos) ADD_FAILURE() << "no step-load reductions in " << kInput;
    else text.insert(at + reductions.size(), "SET Iteration Limit 15 ;\n");
    std::ofstream(input, std::ios::binary) << text;
    HouseRun r;
    std::string console_output;
    r.status = zk::platform::run_program(zk_console_test::console(),
                                         {"/silent", "/num_threads=" + std::to_string(threads), input.string()},
                                         &console_output);
    const std::string stem = input.stem().string();
    r.out = read_text(sub / (stem + ".out"));
    const fs::path csv = folder / (stem + ".csv");
    r.csv = read_text(csv);
    fs::remove(csv);
    r.messages = read_text(sub / (stem + ".msg")) + read_text(sub / (stem + ".err")) + console_output;
    return r;
  }
};

TEST_F(HousePushoverThreadsConsoleTest, EveryThreadCountWritesTheResultsOfOneThread) {
  const HouseRun one = run_on(1);
  ASSERT_EQ(one.status, 0) << one.messages;
  // The run went through the whole pushover and through a restore of a step snapshot.
  EXPECT_NE(one.out.find("Step: 15(15) completed."), std::string::npos);
  EXPECT_NE(one.out.find("restored from the file: "), std::string::npos);
  // A try taken back names the members that kept changing their state.
  EXPECT_TRUE(std::regex_search(one.messages, std::regex("found no equilibrium in this try; the elements whose state kept "
                                                    "changing between its iterations \\(passes\\): [0-9]+ \\([0-9]+\\)")))
      << one.messages;
  ASSERT_FALSE(one.csv.empty());
  EXPECT_NE(one.csv.find("LD_DIAGRAM_VALUE_Y"), std::string::npos);
  for (const int threads : {2, 3, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const HouseRun other = run_on(threads);
    ASSERT_EQ(other.status, 0) << other.messages;
    EXPECT_TRUE(one.csv == other.csv) << "the monitor files differ";
    EXPECT_TRUE(without_run_details(one.out) == without_run_details(other.out)) << "the output files differ";
  }
}

}  // namespace
