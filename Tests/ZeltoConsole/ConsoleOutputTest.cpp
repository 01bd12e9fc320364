// Output requests through the console host: monitor series of monitor 2 defined by
// OUTPUT, printed as CSV by PRINT into a file chosen with a regular expression that
// leaves out the in-step convergence series, and the tracked monitor line in the .out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConsoleTestSupport.h"

namespace fs = std::filesystem;

namespace {

using zk_console_test::read_text;

// The job runs in its folder, where its output files are written.
class ConsoleOutputTest : public zk_console_test::ConsoleJobTest {
 protected:
  ConsoleOutputTest() : ConsoleJobTest(true) {}
};

// One CSV table of a monitor-set item over the single row at time 0.
std::string csv_table(const std::string& name, const std::string& heads, const std::string& units,
                      const std::string& values) {
  return "\n\n\nOutput data for request ; MONITOR_SET_2_" + name + " ;\nData for the monitored output: " + name +
         " at Monitor set: 2 ;\n ;  Step ; 0 ;  Iteration ; 0 ; at Time ; 0 ;\n" + std::string(95, '-') +
         " ; \n   Id ;       Time ;       Step ; " + heads + "\nUnits ;        sec ;       None ; " + units +
         "\n    1 ;         0. ;         0. ; " + values + "\n";
}

}  // namespace

TEST_F(ConsoleOutputTest, MonitorSeriesPrintedAsCsvSelectedByARegularExpression) {
  const char* input =
      "TASK NAME \"curves\" DIMENSION 2\n"
      "OUTPUT NAME \"LD_DIAGRAM_VALUE_X\" MONITOR_2 EACH STEP LOCATION GLOBAL\n"
      "  DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n"
      "OUTPUT NAME \"LD_DIAGRAM_VALUE_Y\" MONITOR_2 LOCATION GLOBAL RECORD DATA LIST \"STEP_CONVERGENCE\" ITEM 4 TO 4 END\n"
      "PRINT FILE_OPEN \"curves.csv\" OVERWRITE FORMAT_CSV_ON REGEX_ON LOCATION OUTPUT_DATA\n"
      "  DATA LIST \"(?!MONITOR_SET_2_CONVERGENCEMONITORINSTEP)MONITOR_SET_2.*\" END\n"
      "PRINT FILE_CLOSE\n";
  ASSERT_EQ(run(input), 0) << output << read_text(folder / "job.err");
  // The in-step convergence series of monitor 2 is left out; the two curves follow in
  // register order. Every cell of width 10 is followed by " ; ".
  const std::string expected =
      csv_table("LD_DIAGRAM_VALUE_X", "    NIter. ; Aver.NIter ; ", "      None ;       None ; ",
                "        0. ;         0. ; ") +
      csv_table("LD_DIAGRAM_VALUE_Y", " Max.NIter ; ", "      None ; ", "        0. ; ");
  EXPECT_EQ(read_text(folder / "curves.csv"), expected);
  // The tracked request prints its header and values on one line of the .out; the
  // recorded one prints nothing.
  const std::string out = read_text(folder / "job.out");
  EXPECT_NE(out.find("\nLD_DIAGRAM_VALUE_X  Step:     0  Iteration:     0  Time:          0         0.         0. "),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("LD_DIAGRAM_VALUE_Y"), std::string::npos) << out;
}

// Patterns answered by comparing text and patterns left to the regular expression pick
// the same columns.
TEST_F(ConsoleOutputTest, PlainAndFullPatternsPickTheSameSeries) {
  const std::string x = csv_table("LD_DIAGRAM_VALUE_X", "    NIter. ; Aver.NIter ; ", "      None ;       None ; ",
                                  "        0. ;         0. ; ");
  const std::string y = csv_table("LD_DIAGRAM_VALUE_Y", " Max.NIter ; ", "      None ; ", "        0. ; ");
  struct Case {
    const char* pattern;
    std::string expected;
  };
  const Case cases[] = {
      {"(?=MONITOR_SET_2_LD)MONITOR_SET_2.*", x + y},
      {"^MONITOR_SET_2_LD_DIAGRAM_VALUE_[XY]$", x + y},
      {"monitor_set_2_ld_diagram_value_y$", y},
      {"MONITOR_SET_(1|2)_LD_DIAGRAM_VALUE_X", x},
      {"^LD_DIAGRAM", ""},
  };
  for (const Case& c : cases) {
    const std::string input =
        "TASK NAME \"curves\" DIMENSION 2\n"
        "OUTPUT NAME \"LD_DIAGRAM_VALUE_X\" MONITOR_2 EACH STEP LOCATION GLOBAL\n"
        "  DATA LIST \"STEP_CONVERGENCE\" ITEM 2 TO 3 END\n"
        "OUTPUT NAME \"LD_DIAGRAM_VALUE_Y\" MONITOR_2 LOCATION GLOBAL RECORD DATA LIST \"STEP_CONVERGENCE\" ITEM 4 TO 4 "
        "END\n"
        "PRINT FILE_OPEN \"curves.csv\" OVERWRITE FORMAT_CSV_ON REGEX_ON LOCATION OUTPUT_DATA\n"
        "  DATA LIST \"" +
        std::string(c.pattern) +
        "\" END\n"
        "PRINT FILE_CLOSE\n";
    ASSERT_EQ(run(input.c_str()), 0) << c.pattern << output << read_text(folder / "job.err");
    EXPECT_EQ(read_text(folder / "curves.csv"), c.expected) << c.pattern;
  }
}

TEST_F(ConsoleOutputTest, OutputFileOpenRedirectsTheTables) {
  const char* input =
      "TASK NAME \"t\" DIMENSION 2\n"
      "OUTPUT FILE_OPEN \"tables.txt\" LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 5 TO 5 END\n"
      "OUTPUT FILE_CLOSE\n";
  ASSERT_EQ(run(input), 0) << output;
  const std::string expected = "\n\n\nOutput data for request: STEP_CONVERGENCE\nDescription: Step convergence\n"
                               "  Step: 0  Iteration: 0 at Time: 0\n" +
                               std::string(95, '-') + "\nNConvSteps \n      None \n        0. \n";
  EXPECT_EQ(read_text(folder / "tables.txt"), expected);
}

// An item range reaching past the item's items prints the items it covers, as quickly as
// the range of those items does; one with none of them prints no column.
TEST_F(ConsoleOutputTest, ItemRangesAreCutToTheItemsThereAre) {
  struct Case {
    const char* range;
    const char* same_as;
  };
  const Case cases[] = {
      {"1 TO 2147483647", "ALL"},  // the item has 13 items
      {"4 TO 1000000", "4 TO 13"},
      {"-2147483647 TO 2", "1 TO 2"},
      {"0 TO 2147483647 BY 2", "2 TO 12 BY 2"},
      {"2147483640 TO -5 BY -3", "12 TO 3 BY -3"},
      {"3 TO 2147483647 BY 2147483647", "3 TO 3"},
      {"14 TO 2147483647", "1 TO 0"},
  };
  auto printed = [&](const std::string& range) {
    fs::remove(folder / "items.txt");
    const std::string items = range == "ALL" ? "" : " ITEM " + range;
    const std::string input = "TASK NAME \"t\" DIMENSION 2\nOUTPUT FILE_OPEN \"items.txt\" LOCATION GLOBAL DATA LIST "
                              "\"STEP_CONVERGENCE\"" + items + " END\nOUTPUT FILE_CLOSE\n";
    EXPECT_EQ(run(input), 0) << range << "\n" << output << read_text(folder / "job.err");
    return read_text(folder / "items.txt");
  };
  for (const Case& c : cases) {
    const std::string expected = printed(c.same_as);
    EXPECT_NE(expected.find("Output data for request: STEP_CONVERGENCE"), std::string::npos) << c.same_as;
    EXPECT_EQ(printed(c.range), expected) << c.range;
  }
}

TEST_F(ConsoleOutputTest, OutputAndPrintKeepTheirOwnFiles) {
  const char* input =
      "TASK NAME \"t\" DIMENSION 2\n"
      "OUTPUT FILE_OPEN \"first.txt\" APPEND\n"
      "PRINT FILE_OPEN \"second.txt\"\n"
      "OUTPUT LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 5 TO 5 END\n"
      "PRINT LOCATION GLOBAL DATA LIST \"STEP_CONVERGENCE\" ITEM 4 TO 4 END\n"
      "OUTPUT FILE_OPEN \"/no/such/folder/x.txt\"\n";
  ASSERT_EQ(run(input), 0) << output;
  const std::string first = read_text(folder / "first.txt");
  const std::string second = read_text(folder / "second.txt");
  EXPECT_NE(first.find("\nNConvSteps \n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Max.NIter"), std::string::npos) << first;
  EXPECT_NE(second.find("\n Max.NIter \n"), std::string::npos) << second;
  EXPECT_EQ(second.find("NConvSteps"), std::string::npos) << second;
  // An impossible path: a warning with the full path, and the console.
  const std::string messages = read_text(folder / "job.msg") + read_text(folder / "job.err");
  EXPECT_NE(messages.find("Warning: Cannot open output file /no/such/folder/x.txt; using stdout input file."),
            std::string::npos)
      << messages;
}
