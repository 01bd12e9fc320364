// The main program's command line: the parser's flags and plain arguments, and the
// run-mode switches found in the arguments.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "App/CDorsellApp.h"
#include "App/CMyCommandLineInfo.h"

namespace {

struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  std::string project_path, working_folder, module_name;
  int overwrite_files;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class CommandLineParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineParse, FillsTheFields) {
  const ParseCase& c = GetParam();
  CMyCommandLineInfo info("/tmp/mrvABCD.tmp");
  CDorsellApp::parse_arguments(info, c.args);
  EXPECT_EQ(info.program_path, c.args.front());
  EXPECT_EQ(info.project_path, c.project_path);
  EXPECT_EQ(info.working_folder, c.working_folder);
  EXPECT_EQ(info.module_name, c.module_name);
  EXPECT_EQ(info.overwrite_files, c.overwrite_files);
  // The parser always ends by opening files, which the engine start relies on.
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_TRUE(info.m_strFileName.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(
        ParseCase{"OnlyTheProgram", {"/opt/m/Morvane"}, "", "", "ZKStructures", 0},
        // An absolute project path is a plain argument, not a flag.
        ParseCase{"ProjectAndFolder", {"/opt/m/Morvane", "/data/house.mrv", "-D", "/tmp", "/batch_execute"},
                  "/data/house.mrv", "/tmp", "ZKStructures", 0},
        ParseCase{"FolderAsLastArgumentHasNoEffect", {"Morvane", "house.mrv", "-D"}, "house.mrv", "", "ZKStructures", 0},
        ParseCase{"DebugDropsTheNextWord", {"Morvane", "-DEBUG", "word", "house.mrv"}, "house.mrv", "", "ZKStructures", 0},
        ParseCase{"SecondPlainArgumentIgnored", {"Morvane", "a.mrv", "b.mrv"}, "a.mrv", "", "ZKStructures", 0},
        ParseCase{"ModuleFlagTakesAWord", {"Morvane", "/M", "Other", "a.mrv"}, "a.mrv", "", "Other", 0},
        ParseCase{"OverwriteThenAppend", {"Morvane", "/O", "a.mrv", "/A"}, "a.mrv", "", "ZKStructures", 0},
        ParseCase{"Overwrite", {"Morvane", "-O", "a.mrv"}, "a.mrv", "", "ZKStructures", 1},
        // Flags are case-sensitive: "o" goes to the class library and changes nothing.
        ParseCase{"LowerCaseFlagIsNotOurs", {"Morvane", "-o", "a.mrv", "-d", "x"}, "a.mrv", "", "ZKStructures", 0},
        // The engine reads its own switches from the process command line.
        ParseCase{"EngineSwitchesAreFlags", {"Morvane", "/silent", "a.mrv", "/num_threads=2", "/catch_fp_instructs"},
                  "a.mrv", "", "ZKStructures", 0},
        ParseCase{"SwitchWordsAreFlagsToo", {"Morvane", "/execute", "-S", "a.mrv"}, "a.mrv", "", "ZKStructures", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, EngineFileNamesFollowTheBaseName) {
  const CMyCommandLineInfo info("/tmp/mrv1F2E.tmp");
  EXPECT_EQ(info.input_file, "/tmp/mrv1F2E.tmp.inp");
  EXPECT_EQ(info.output_file, "/tmp/mrv1F2E.tmp.out");
  EXPECT_EQ(info.message_file, "/tmp/mrv1F2E.tmp.msg");
  EXPECT_EQ(info.error_file, "/tmp/mrv1F2E.tmp.err");
  EXPECT_EQ(info.csv_file, "/tmp/mrv1F2E.tmp.csv");
  EXPECT_EQ(info.protocol_file, "/tmp/mrv1F2E.tmp.pro");
  // Without a temporary base name no engine file is named.
  const CMyCommandLineInfo none("");
  EXPECT_TRUE(none.input_file.empty());
  EXPECT_TRUE(none.protocol_file.empty());
}

struct SwitchCase {
  const char* name;
  std::vector<std::string> args;
  int batch_execute, execute, backup, no_textures;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class RunModeSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(RunModeSwitches, AreFoundInAnyLetterCase) {
  const SwitchCase& c = GetParam();
  CDorsellApp app;
  app.scan_switches(c.args);
  EXPECT_EQ(app.batch_execute_mode, c.batch_execute);
  EXPECT_EQ(app.execute_mode, c.execute);
  EXPECT_EQ(app.backup_inp_out_files, c.backup);
  EXPECT_EQ(app.no_textures, c.no_textures);
  app.ExitInstance();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunModeSwitches,
    ::testing::Values(
        SwitchCase{"None", {"Morvane", "a.mrv"}, 0, 0, 0, 0},
        // "/batch_execute" does not contain "/execute".
        SwitchCase{"BatchExecuteInCapitals", {"Morvane", "a.mrv", "/BATCH_EXECUTE"}, 1, 0, 0, 0},
        SwitchCase{"Execute", {"Morvane", "/Execute", "a.mrv"}, 0, 1, 0, 0},
        SwitchCase{"BackupAndNoTextures", {"Morvane", "/backupinpoutfiles", "/NoTextures"}, 0, 0, 1, 1},
        // With a minus the words are flags for the parser, but no switches.
        SwitchCase{"MinusIsNoSwitch", {"Morvane", "-batch_execute", "-execute"}, 0, 0, 0, 0},
        // A folder of that name inside a path is no switch.
        SwitchCase{"PathIsNoSwitch", {"Morvane", "/data/batch_execute/a.mrv"}, 0, 0, 0, 0},
        SwitchCase{"ProgramPathIsNoSwitch", {"/execute"}, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, ProjectExtensionIsTheTextAfterTheLastSeparator) {
  EXPECT_EQ(CDorsellApp::path_extension("/data/house.mrv"), "mrv");
  EXPECT_EQ(CDorsellApp::path_extension("/data/house.MRV"), "MRV");
  EXPECT_EQ(CDorsellApp::path_extension("/data.d/house"), "house");
  EXPECT_EQ(CDorsellApp::path_extension("house"), "house");
  EXPECT_EQ(CDorsellApp::path_extension("c:house"), "house");
}

}  // namespace
