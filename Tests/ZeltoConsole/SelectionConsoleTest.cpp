// SELECTION and SELECTION_REAL through the console host with the real libraries: the
// first SELECTION makes the model create its generator, the lists are printed as their
// output attributes, other commands find them by name, and errors end the run with
// their numbered texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::printed_list;
using zk_console_test::read_text;

using SelectionConsoleTest = zk_console_test::ConsoleJobTest;

struct ListCase {
  const char* commands;  // SELECTION commands building the list
  const char* request;   // its output attribute
  std::vector<double> expected;
};

// Worked out by hand from the item rules.
const ListCase kLists[] = {
    {"SELECTION \"APP\" LIST 1 2 3\nSELECTION \"APP\" LIST 3 4\n", "SELECTION_IDS_APP", {1, 2, 3, 3, 4}},
    {"SELECTION \"DOWN\" FROM 10 TO 1 BY -3\n", "SELECTION_IDS_DOWN", {10, 7, 4, 1}},
    {"SELECTION \"UP\" FROM 1 TO 10 BY 4 AT 7\n", "SELECTION_IDS_UP", {1, 5, 9, 7}},
    {"SELECTION \"CA\" LIST 1 2 3 4\nSELECTION \"CB\" LIST 7 3 9 10\nSELECTION \"CA\" CONNECT \"CB\"\n",
     "SELECTION_IDS_CA", {1, 2, 3, 9, 10}},
    {"SELECTION \"X\" LIST 1 2 3\nSELECTION \"Y\" LIST 10 20\nSELECTION \"XY\" COMBINE \"X\" \"Y\"\n",
     "SELECTION_IDS_XY", {1, 10, 2, 20}},
    {"SELECTION \"XY\" SEPARATE \"SX\" \"SY\"\n", "SELECTION_IDS_SX", {1, 2}},
    {"", "SELECTION_IDS_SY", {10, 20}},
    {"SELECTION \"IB\" LIST 2 3 3\nSELECTION \"IA\" LIST 1 2 INSERT \"IB\"\n", "SELECTION_IDS_IA", {1, 2, 3, 3}},
    {"SELECTION \"IK\" LIST 1 2 KEEP_DUPLICATES INSERT \"IB\"\n", "SELECTION_IDS_IK", {1, 2, 2, 3, 3}},
    {"SELECTION \"EB\" LIST 2\nSELECTION \"EA\" LIST 1 2 2 3 EXCLUDE \"EB\"\n", "SELECTION_IDS_EA", {1, 2, 3}},
    {"SELECTION \"DUP\" KEEP_DUPLICATES INSERT \"APP\" REMOVE_DUPLICATES\n", "SELECTION_IDS_DUP", {1, 2, 3, 4}},
    // 1 + 1e-14 equals 1 within the relative tolerance 2.22e-13; 1.5 stays.
    {"SELECTION_REAL \"R\" FROM 0 TO 1 BY 0.25\nSELECTION_REAL \"T\" LIST 1.0 1.00000000000001 1.5 "
     "REMOVE_DUPLICATES\n",
     "SELECTION_RVALS_R", {0, 0.25, 0.5, 0.75, 1}},
    {"", "SELECTION_RVALS_T", {1.0, 1.5}},
};

TEST_F(SelectionConsoleTest, CommandsBuildTheListsTheOutputShows) {
  std::string text = "TASK DIMENSION 2\n";
  for (const ListCase& c : kLists) text += c.commands;
  // Every list is printed once, after all commands (an output request shows the lists
  // as they stand when the step's output is first assembled).
  for (const ListCase& c : kLists)
    text += std::string("OUTPUT LOCATION OUTPUT_DATA DATA LIST \"") + c.request + "\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(printed_list(out, c.request), c.expected) << out;
  }
}

TEST_F(SelectionConsoleTest, ListsAreKeptByExactNameUnderOneAttribute) {
  const char* text =
      "TASK DIMENSION 2\n"
      "SELECTION \"a\" LIST 1 2\n"
      "SELECTION \"A\" LIST 7\n"
      "SELECTION \"BOTH\" KEEP_DUPLICATES INSERT \"a\" INSERT \"A\"\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_A\" \"SELECTION_IDS_BOTH\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  // Two lists; "SELECTION_IDS_A" is registered once, by the first, and shows it.
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_BOTH"), std::vector<double>({1, 2, 7})) << out;
  EXPECT_EQ(printed_list(out, "SELECTION_IDS_A"), std::vector<double>({1, 2})) << out;
  const size_t first = out.find("Output data for request: SELECTION_IDS_A\n");
  EXPECT_EQ(out.find("Output data for request: SELECTION_IDS_A\n", first + 1), std::string::npos) << out;
}

TEST_F(SelectionConsoleTest, SupportsLoadsRigidBodiesAndOutputFindListsByName) {
  const char* text =
      "TASK DIMENSION 2\n"
      "JOINT COORDINATES 1 0 0  2 2 1  3 -2 1  4 -2 -1  5 2 -1\n"
      "SELECTION \"TOP\" LIST 2 3\n"
      "SELECTION \"BASE\" FROM 4 TO 5\n"
      "LOAD CASE 1 NAME \"BASE\"\n"
      "  SUPPORT SIMPLE SELECTION \"BASE\" DOF 1 VALUE 0.0\n"
      "  RIGID_BODY MASTER_ID 1 SLAVE_SELECTION \"TOP\" FIX_DOFS 3\n"
      "  LOAD SIMPLE SELECTION \"TOP\" DOF 1 VALUE 2.5\n"
      "OUTPUT LOCATION NODES NODE AT SELECTION \"TOP\" DATA LIST \"CURRENT_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"SUPPORT_SLAVE_NODES\" END\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"LOAD_SLAVE_NODES\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  // The nodes of "TOP" only: 2 at (2, 1) and 3 at (-2, 1).
  EXPECT_NE(out.find("Units          m          m \n    2         2.         1. \n    3        -2.         1. \n\n"),
            std::string::npos)
      << out;
  // One support row per node of "BASE" (4 and 5), dof 1.
  EXPECT_NE(out.find("    1     1     1      BASE S. List     4     1 "), std::string::npos) << out;
  EXPECT_NE(out.find("    1     1     2      BASE S. List     5     1 "), std::string::npos) << out;
  // One load row per node of "TOP" (2 and 3), dof 1, value 2.5.
  EXPECT_NE(out.find("    1     1     1      BASE S. List     2     1     0     0     0        2.5 "), std::string::npos)
      << out;
  EXPECT_NE(out.find("    1     1     2      BASE S. List     3     1     0     0     0        2.5 "), std::string::npos)
      << out;
}

// Supports and loads on a list that is not there show one row each, without a node: the
// output ends instead of asking for rows without end.
TEST_F(SelectionConsoleTest, EntriesOnAMissingListShowOneRowEach) {
  const char* text =
      "TASK DIMENSION 2\n"
      "JOINT COORDINATES 1 0 0  2 2 1\n"
      "LOAD CASE 1 NAME \"BASE\"\n"
      "  SUPPORT SIMPLE SELECTION \"NOWHERE\" DOF 1 VALUE 0.0\n"
      "  LOAD SIMPLE SELECTION \"NOWHERE\" DOF 2 VALUE 2.5\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"SUPPORT_SLAVE_NODES\" END\n"
      "OUTPUT LOCATION LOAD_CASES DATA LIST \"LOAD_SLAVE_NODES\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string out = read_text(folder / "job.out");
  size_t rows = 0;
  for (size_t at = out.find("BASE S. List"); at != std::string::npos; at = out.find("BASE S. List", at + 1)) ++rows;
  EXPECT_EQ(rows, 2u) << out;
}

TEST_F(SelectionConsoleTest, MissingListsAndGroupsEndTheRunWithTheirMessages) {
  struct Case {
    const char* command;
    int status;
    const char* message;  // empty: none
  };
  const Case cases[] = {
      {"SELECTION \"X\" INSERT \"MISSING\"\n", 1,
       "ZKInpFExc: Syntax error reading ZELTO input, line: 2, file: "},
      {"SELECTION \"X\" SOFT INSERT \"MISSING\" LIST 4\n", 0, ""},
      {"SELECTION \"X\" LIST 1 FROM 1 TO 3 BY 0 LIST 2\n", 1, "ZKInpFExc: Syntax error reading ZELTO input, line: 2, file: "},
      {"SELECTION \"X\" LIST 1 ACTIVE GROUP 7\n", 1,
       "ZKInpFExc: Attempt to delete or activate or inactivate non-existent entity: ELEMENT GROUP 7, line: 2, file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(run(std::string("TASK DIMENSION 2\n") + c.command), c.status) << output;
    const std::string msg = read_text(folder / "job.msg");
    if (*c.message != '\0')
      EXPECT_NE(msg.find(std::string(c.message) + input.string()), std::string::npos) << msg;
    else
      EXPECT_EQ(msg.find("Exc:"), std::string::npos) << msg;
  }
}

// Under DEBUG every generator command is reported with the line the input goes on at.
TEST_F(SelectionConsoleTest, DebugReportsEachSelectionCommand) {
  const char* text =
      "TASK DIMENSION 2\n"
      "DEBUG ON\n"
      "SELECTION \"A\" LIST 1 2\n"
      "SELECTION \"B\" LIST 3\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_B\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  const std::string err = read_text(folder / "job.err");
  EXPECT_NE(err.find("\n The command: SELECTION has been executed. Next line: 4"
                     "\n The command: SELECTION has been executed. Next line: 5"),
            std::string::npos)
      << err;
  EXPECT_EQ(printed_list(read_text(folder / "job.out"), "SELECTION_IDS_B"), std::vector<double>({3}));
}

// The archive is written in the job's folder.
class StoredSelectionConsoleTest : public zk_console_test::ConsoleJobTest {
 protected:
  StoredSelectionConsoleTest() : ConsoleJobTest(true) {}
};

TEST_F(StoredSelectionConsoleTest, StoredModelKeepsItsListsAndGenerator) {
  const char* text =
      "TASK DIMENSION 2\n"
      "SELECTION \"KEPT\" LIST 2 1\n"
      "STORE TO \"m.arch\"\n"
      "SELECTION \"KEPT\" CLEAR LIST 9\n"
      "RESTORE FROM \"m.arch\"\n"
      "SELECTION \"KEPT\" LIST 5\n"
      "OUTPUT LOCATION OUTPUT_DATA DATA LIST \"SELECTION_IDS_KEPT\" END\n";
  ASSERT_EQ(run(text), 0) << output << read_text(folder / "job.msg");
  EXPECT_EQ(printed_list(read_text(folder / "job.out"), "SELECTION_IDS_KEPT"), std::vector<double>({2, 1, 5}));
}

}  // namespace
