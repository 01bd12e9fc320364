// Localized texts: the lookup ladder over the string tables, the message formatting and
// the language commands; the program's own tables beside the executable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "App/LocalizedStrings.h"

namespace fs = std::filesystem;

namespace {

// Tables of a few texts in a folder of their own.
class StringLadder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_strings_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    write(2057, "# master set\n100\tPane\n101\tLine one\\nLine two\n102\tOnly in UK\n103\t\n");
    write(1033, "100\tPane (US)\n104\tOnly in US\n103\tEmpty in UK\n");
    write(1031, "100\tFenster\n102\t\n");
  }
  void TearDown() override { fs::remove_all(folder); }
  void write(int language, const char* text) {
    std::ofstream(folder / ("MorvaneStrings_" + std::to_string(language) + ".txt")) << text;
  }
  fs::path folder;
};

TEST_F(StringLadder, FallsBackToEnglishUkThenUsThenQuestionMarks) {
  Mv_StringTables tables(folder.string() + "/");
  struct Case {
    unsigned id;
    int language;
    const char* expected;
  };
  const Case cases[] = {
      {100, 1031, "Fenster"},
      {100, 2057, "Pane"},
      {102, 1031, "Only in UK"},  // an empty entry counts as missing
      {104, 1031, "Only in US(us)"},
      {104, 2057, "Only in US(us)"},
      {103, 1040, "Empty in UK(us)"},  // no table for 1040 at all
      {101, 2057, "Line one\nLine two"},
      {30706, 2057, "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(tables.lookup(c.id, c.language), c.expected) << c.id << " " << c.language;
}

TEST(LocalizedStrings, ProgramTablesLieBesideTheExecutable) {
  EXPECT_EQ(load_localized_string(30020, 2057), "Calculate");
  EXPECT_EQ(load_localized_string(30017, 2057), "Mesh");
  EXPECT_EQ(load_localized_string(30706, 2057), "???");
  // 1092 shows every text with its number in front.
  EXPECT_EQ(load_localized_string(30020, 1092), "(30020)Calculate");
  // A language without a table falls back to the master set.
  EXPECT_EQ(load_localized_string(30020, 1040), "Calculate");
}

TEST(LocalizedStrings, FormatInsertsArgumentsAtTheirPlaceholders) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"Analysis %1", {"3"}, "Analysis 3"},
      {"%2 before %1", {"a", "b"}, "b before a"},
      {"%1!s! and 100%%", {"x"}, "x and 100%"},
      {"line%nnext", {}, "line\nnext"},
      {"cut%0here", {}, "cut"},
      {"%12 of twelve", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "12 of twelve"},
      {"missing %3", {"a"}, "missing %3"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_message_text(c.format, c.args), c.expected) << c.format;
  EXPECT_EQ(load_localized_format(30706, {"x"}), "???");
}

TEST(LocalizedStrings, LanguageCommandsMapToTheirLanguages) {
  const std::pair<unsigned, int> cases[] = {{32840, 1026}, {32914, 6170}, {32831, 1029}, {32833, 3079},
                                            {32834, 1031}, {32832, 2057}, {32838, 1036}, {32839, 1032},
                                            {32858, 1050}, {32837, 1040}, {32835, 1038}, {32836, 1048},
                                            {32855, 1060}, {32842, 1051}, {32915, 2074}, {32843, 1092},
                                            {32856, 19},   {12345, 2057}};
  for (const auto& [command, language] : cases) EXPECT_EQ(language_for_command(command), language) << command;
}

}  // namespace
