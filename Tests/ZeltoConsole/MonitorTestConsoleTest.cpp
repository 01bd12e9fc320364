// OUTPUT TEST through the console host: the first run records the monitor series into
// the test file, an unchanged second run passes, and a run against a test file with one
// value changed fails with the monitor-test message naming that value.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::read_text;

class MonitorTestConsoleTest : public zk_console_test::ConsoleJobTest {
 protected:
  MonitorTestConsoleTest() : ConsoleJobTest(true) {}
  std::string messages() const { return job_file("job.msg") + job_file("job.err"); }
};

// One node at (1.25, 6.5): the monitor keeps its reference coordinates in one row.
const char* kInput =
    "TASK NAME \"regression\" DIMENSION 2\n"
    "JOINT COORDINATES 1 1.25 6.5\n"
    "OUTPUT NAME \"XY\" MONITOR_1 EACH STEP LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
    "OUTPUT TEST FILE \"job.tst\" OPEN MONITOR_1 NAME \"TIMES\" \"STEPS\" \"XY\" CLOSE\n";

TEST_F(MonitorTestConsoleTest, PassesUnchangedAndFailsAfterOneValueChanges) {
  ASSERT_EQ(run(kInput), 0) << output << messages();
  // OPEN of a missing file records the names.
  std::string out = job_file("job.out");
  EXPECT_NE(out.find("\nMonitor/Plot 1 name TIMES created."), std::string::npos) << out;
  EXPECT_NE(out.find("\nMonitor/Plot 1 name XY created."), std::string::npos) << out;
  ASSERT_TRUE(std::filesystem::exists(folder / "job.tst"));

  ASSERT_EQ(run(kInput), 0) << output << messages();
  out = job_file("job.out");
  for (const char* name : {"TIMES", "STEPS", "XY"})
    EXPECT_NE(out.find(std::string("\nMonitor/Plot 1 name ") + name + " passed"), std::string::npos) << out;
  EXPECT_EQ(messages().find("Monitor test failed"), std::string::npos) << messages();

  // The test file holds 6.5 once, as an 8-byte real: make it 6.75.
  std::vector<char> bytes;
  {
    std::ifstream in(folder / "job.tst", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const double old_value = 6.5, new_value = 6.75;
  char pattern[8];
  std::memcpy(pattern, &old_value, 8);
  const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
  ASSERT_NE(at, bytes.end());
  EXPECT_EQ(std::search(at + 1, bytes.end(), pattern, pattern + 8), bytes.end());
  std::memcpy(&*at, &new_value, 8);
  std::ofstream(folder / "job.tst", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  ASSERT_EQ(run(kInput), 0) << output << messages();
  out = job_file("job.out");
  EXPECT_NE(out.find("\nMonitor/Plot 1 name TIMES passed"), std::string::npos) << out;
  EXPECT_NE(out.find("\nMonitor/Plot 1 name XY failed"), std::string::npos) << out;
  const std::string m = messages();
  EXPECT_NE(m.find("Error : Monitor test failed: test file \"" + (folder / "job.tst").string() +
                   "\", monitor/plot set 1, name \"XY\", item 2, time 1, current value 6.5, test value 6.75."),
            std::string::npos)
      << m;
}

// A series the run does not have: an error while recording; while testing it is passed
// over without a word, and the names after it are still tested.
TEST_F(MonitorTestConsoleTest, MissingSeriesIsSkippedWhileTesting) {
  ASSERT_EQ(run(kInput), 0) << output << messages();
  const std::string testing =
      "TASK NAME \"regression\" DIMENSION 2\n"
      "OUTPUT TEST FILE \"job.tst\" OPEN MONITOR_1 NAME \"XY\" \"STEPS\" CLOSE\n";
  ASSERT_EQ(run(testing), 0) << output << messages();
  const std::string out = job_file("job.out");
  EXPECT_EQ(out.find("name XY"), std::string::npos) << out;
  EXPECT_NE(out.find("\nMonitor/Plot 1 name STEPS "), std::string::npos) << out;
  EXPECT_EQ(messages().find("name \"XY\""), std::string::npos) << messages();
  const std::string creating =
      "TASK NAME \"regression\" DIMENSION 2\n"
      "OUTPUT TEST FILE \"new.tst\" CREATE MONITOR_1 NAME \"NO_SUCH_SERIES\" CLOSE\n";
  run(creating);
  EXPECT_NE(messages().find("Syntax error reading ZELTO input, line: 2"), std::string::npos) << messages();
}

}  // namespace
