// OUTPUT SUPLEMENT through the console host: a request added after a run that stored
// its states is written on the archived states, with the same tables and monitor rows
// as the request defined before the run; bad arguments and a missing archive are the
// numbered input errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

class SupplementaryOutputConsoleTest : public zk_console_test::ConsoleJobTest {
 protected:
  SupplementaryOutputConsoleTest() : ConsoleJobTest(true) {}
  std::string messages() const { return job_file("job.msg") + job_file("job.err"); }
};

// A free truss (0, 0)-(2, 0), E 1000, held at node 1 in x and at both nodes in y, with an
// initial strain of 1e-3 per unit of the load factor: it lengthens freely, u2x = 1e-3 x 2
// = 0.002 after step 1 and, the two steps adding up, 0.004 after step 2.
const char* kModel =
    "TASK DIMENSION 2\n"
    "DLL TYPE \"ZKTestElements\" LOAD\n"
    "JOINT COORDINATES 1 0 0  2 2 0\n"
    "MATERIAL ID 1 TYPE \"ZK1DElastIsotropic\" E 1000\n"
    "GEOMETRY ID 1 TYPE \"Truss\"\n"
    "ELEMENT TYPE ID 1 TYPE \"ZKTestInitStrainTruss\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT INCIDENCES NNODES 2 1 1 2\n"
    "SET LINEAR\n"
    "LOAD CASE 1\n"
    "SUPPORT SIMPLE NODE 1 DOF 1 VALUE 0 NODE 1 DOF 2 VALUE 0 NODE 2 DOF 2 VALUE 0\n"
    "LOAD INITIAL STRAIN GROUP 1 X 1e-3\n";
const char* kRequest = "OUTPUT NAME \"U\" MONITOR_1 EACH STEP LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
const char* kStep1 = "STEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
const char* kStep2 = "STEP ID 2 STATIC LOAD CASE 1 * 1.0 EXECUTE\n";
const char* kListMonitor = "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_1_U\" END\n";

// The lines a monitor request writes for one state ("U  Step: ..."), in the order written.
std::vector<std::string> monitor_lines(const std::string& out, const std::string& name) {
  std::vector<std::string> found;
  const std::string head = "\n" + name + "  Step: ";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    found.push_back(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
  return found;
}

// The listing of an output request, up to the next blank line.
std::string listing(const std::string& out, const std::string& name) {
  const size_t at = out.find("Output data for request: " + name + "\n");
  if (at == std::string::npos) return std::string();
  return out.substr(at, out.find("\n\n", at) - at);
}

TEST_F(SupplementaryOutputConsoleTest, ArchivedStatesGetTheRowsOfADirectRequest) {
  // Directly: the request is there before the steps (rows at time 0, 1 and 2).
  ASSERT_EQ(run(std::string(kModel) + kRequest + kStep1 + kStep2 + kListMonitor), 0) << output << messages();
  const std::string direct_out = job_file("job.out");
  const std::vector<std::string> direct = monitor_lines(direct_out, "U");
  ASSERT_EQ(direct.size(), 3u) << direct_out;
  const std::string direct_monitor = listing(direct_out, "MONITOR_SET_1_U");
  ASSERT_FALSE(direct_monitor.empty()) << direct_out;

  // Afterwards: the states are stored, the request comes after the run; the STEP right
  // after STORE TO is the next command.
  ASSERT_EQ(run(std::string(kModel) + kStep1 + "STORE TO \"s1.arch\"\n" + kStep2 +
                "STORE TO \"s2.arch\"\n" + kRequest + "OUTPUT SUPLEMENT FROM 2 ARCHIVES \"s1.arch\" \"s2.arch\"\n" +
                kListMonitor),
            0)
      << output << messages();
  const std::string out = job_file("job.out");
  const std::vector<std::string> later = monitor_lines(out, "U");
  // Written when defined (the state of step 2), then on the state of step 1; the archive
  // of step 2 is the current state and adds nothing.
  ASSERT_EQ(later.size(), 2u) << out;
  EXPECT_EQ(later[0], direct[2]);
  EXPECT_EQ(later[1], direct[1]);
  EXPECT_NE(later[1].find("Time:          1         0.         0.      0.002         0. "), std::string::npos)
      << later[1];
  EXPECT_NE(later[0].find("Time:          2         0.         0.      0.004         0. "), std::string::npos)
      << later[0];
  // The merged monitor has the rows of the direct one: time 0 (the model's first row),
  // 1 and 2.
  const std::string monitor = listing(out, "MONITOR_SET_1_U");
  EXPECT_EQ(monitor, direct_monitor);
  EXPECT_NE(monitor.find("    2         1.         1.         0.         0.      0.002         0. \n"
                         "    3         2.         2.         0.         0.      0.004         0. "),
            std::string::npos)
      << monitor;
  // The temporary copies are gone.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("ZeltoTmpFile", 0), 0u) << entry.path();
}

// The tables of an output request (from its head to the next blank line), in the order written.
std::vector<std::string> tables(const std::string& out, const std::string& request) {
  std::vector<std::string> found;
  const std::string head = "Output data for request: " + request + "\n";
  for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    found.push_back(out.substr(at, out.find("\n\n", at) - at));
  return found;
}

// A table request added after the run: its table for the state of step 1 is the one the
// request written during the run gives; the element output options kept from the
// current model change nothing here.
TEST_F(SupplementaryOutputConsoleTest, ArchivedStatesGetTheTablesOfADirectRequest) {
  const std::string request = "OUTPUT NAME \"T\" LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  ASSERT_EQ(run(std::string(kModel) + request + kStep1 + kStep2), 0) << output << messages();
  const std::vector<std::string> direct = tables(job_file("job.out"), "DISPLACEMENTS");
  ASSERT_EQ(direct.size(), 3u) << job_file("job.out");

  ASSERT_EQ(run(std::string(kModel) + kStep1 + "STORE TO \"s1.arch\"\n" + kStep2 +
                "STORE TO \"s2.arch\"\n" + request + "OUTPUT SUPLEMENT 2 \"s1.arch\" \"s2.arch\" PRESERVE_OUTPUT_OPTIONS\n"),
            0)
      << output << messages();
  const std::vector<std::string> later = tables(job_file("job.out"), "DISPLACEMENTS");
  ASSERT_EQ(later.size(), 2u) << job_file("job.out");
  EXPECT_EQ(later[0], direct[2]);
  EXPECT_EQ(later[1], direct[1]);
  // u2x = 0.002 after step 1.
  EXPECT_NE(later[1].find("T  Step: 1  Iteration: 1 at Time: 1\n"), std::string::npos) << later[1];
  EXPECT_NE(later[1].find("\n    2      0.002         0. "), std::string::npos) << later[1];
}

struct BadSuplementCase {
  const char* name;
  const char* command;
  const char* message;
};

class BadSuplementTest : public SupplementaryOutputConsoleTest,
                         public ::testing::WithParamInterface<BadSuplementCase> {};

TEST_P(BadSuplementTest, IsTheNumberedInputError) {
  const BadSuplementCase& c = GetParam();
  run(std::string("TASK DIMENSION 2\nJOINT COORDINATES 1 0 0\n") + c.command + "\n");
  EXPECT_NE(messages().find(c.message), std::string::npos) << messages();
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, BadSuplementTest,
    ::testing::Values(
        BadSuplementCase{"CountZero", "OUTPUT SUPLEMENT FROM 0 ARCHIVES \"a.arch\"",
                         "Syntax error reading ZELTO input, line: "},
        BadSuplementCase{"CountNegative", "OUTPUT SUPLEMENT -1 \"a.arch\"", "Syntax error reading ZELTO input, line: "},
        BadSuplementCase{"CountMissing", "OUTPUT SUPLEMENT ARCHIVES \"a.arch\"",
                         "Syntax error reading ZELTO input, line: "},
        BadSuplementCase{"NameMissing", "OUTPUT SUPLEMENT 2 ARCHIVES \"a.arch\"",
                         "Syntax error reading ZELTO input, line: "},
        BadSuplementCase{"ArchiveMissing", "OUTPUT SUPLEMENT 1 ARCHIVE \"missing.arch\"", "missing.arch; file probably does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
