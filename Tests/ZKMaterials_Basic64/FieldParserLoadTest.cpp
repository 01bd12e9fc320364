// The random-field file reader: the type, subtype and version lines, the header and
// units lines, the data lines and the status of each case; the categories and fields
// that a good file gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "ZKMaterial/TFieldParser.h"

namespace {

namespace fs = std::filesystem;

// Each text is written to a file in a temporary folder, loaded by a new TFieldParser, and judged
// by the returned status and by what the parser then answers. The statuses seen here are 0 for a
// good file, 1 when value columns and subtype disagree, 2 when data lines are skipped, 10 for a
// bad header or units line, 11 for a bad type, subtype or version line, and 12 for a file that is
// not there. The parser pointer is null until the first load, so a test must load before it
// queries.
class FieldParserLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run in parallel processes out of each
    // other's folder.
    folder = fs::temp_directory_path() /
             ("zk_field_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string write(const std::string& text) {
    const std::string path = (folder / "field.txt").string();
    // Binary mode keeps the \r\n and \n of the text as given. The unnamed stream closes at the end
    // of the statement, so the text is on disk before the parser opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  int load(const std::string& text, int d = 3) {
    // A new parser for each load means nothing carries over between cases; pointers taken from the
    // previous one, such as its coordinates, are then dead.
    parser = std::make_unique<TFieldParser>(nullptr);
    return parser->load(write(text).c_str(), d);
  }
  fs::path folder;
  std::unique_ptr<TFieldParser> parser;
};

const std::string kHead3 =
    "FILETYPE ZELTO_COORDINATES\nFILESUBTYPE INTERNAL_POINTS_WITH_RANDOM_VALUES\nVERSION 1.0\n\n";
// The three id columns have no unit: the units line has 6 tokens (the word, three lengths, two
// value units) where a data line has 8.
const std::string kColumns = "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.E 5.FT\n"
                             "Units m m m MPa.MPa MPa.MPa\n";

TEST_F(FieldParserLoad, GoodFileGivesCategoriesFieldsAndPoints) {
  // The first data line ends in \r\n and the second in \n, and the numbers include a negative, 3e1
  // (30) and -2.6E-1 (-0.26).
  ASSERT_EQ(load(kHead3 + kColumns + "1 1 1 0.0 0.0 0.0 30000 2.5\r\n1 1 2 1.5 -2 3e1 31000 -2.6E-1\n"), 0);
  ASSERT_EQ(parser->number_of_points(), 2);
  EXPECT_TRUE(parser->has_category("5"));
  EXPECT_FALSE(parser->has_category("05"));
  EXPECT_EQ(parser->get_field_count("5"), 2);
  EXPECT_EQ(parser->get_field_count("6"), 0);
  CString name;
  // Field numbers start at 0 within a category: 0 is E, 1 is FT, and 2 is past the end and returns
  // 0.
  ASSERT_EQ(parser->get_field_name("5", 1, name), 1);
  EXPECT_STREQ(name.GetString(), "FT");
  EXPECT_EQ(parser->get_field_name("5", 2, name), 0);
  // One value is written for each point, so the array must hold number_of_points() entries.
  double v[2] = {0, 0};
  ASSERT_EQ(parser->get_field_values("5", "E", v), 1);
  EXPECT_EQ(v[0], 30000.0);
  EXPECT_EQ(v[1], 31000.0);
  ASSERT_EQ(parser->get_field_values("5", "FT", v), 1);
  EXPECT_DOUBLE_EQ(v[1], -0.26);
  EXPECT_EQ(parser->get_field_values("5", "e", v), 0);  // case matters
  const double* c = parser->get_coordinates();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, parser->get_coordinates());
  // The coordinates lie point by point, x, y, z, in the order of the data lines.
  const double expected[6] = {0, 0, 0, 1.5, -2, 30};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(c[i], expected[i]) << i;
  EXPECT_EQ(parser->coordinates[1].index[1], 1);
  EXPECT_EQ(parser->coordinates[1].index[2], 2);
  EXPECT_STREQ(parser->categories[0]->text, "MPa");
}

TEST_F(FieldParserLoad, StatusOfEachFormCase) {
  struct Case {
    std::string text;
    int status;
    const char* what;
  };
  const std::string sub = "FILESUBTYPE INTERNAL_POINTS_WITH_RANDOM_VALUES\n";
  const std::string good_units = "Units m m m MPa.MPa MPa.MPa\n";
  const std::string data = "1 1 1 0 0 0 1 2\n";
  // Each row changes one thing in an otherwise loadable file, except the row with both warnings:
  // there value columns under INTERNAL_POINTS give 1, the token x in the data gives 2, and 2 is
  // returned.
  const std::vector<Case> cases = {
      {"filetype zelto_coordinates\n" + sub + "VERSION 1\n" + kColumns + data, 0, "type in lower case"},
      {"FILETYPE ZELTO_COORDINATES \n" + sub + "VERSION 1\n" + kColumns + data, 11, "trailing blank on type"},
      {"FILETYPE ZELTO_COORDINATES\nfileSubType Nodes\nVERSION 1\nNode X(1) X(2) X(3)\nUnits m m m\n1 0 0 0\n", 0,
       "node subtype in mixed case"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub.substr(0, sub.size() - 1) + " X\nVERSION 1\n" + kColumns, 11,
       "third token on subtype"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "VERSION\n" + kColumns, 11, "version word alone"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "VERSION\t1\n" + kColumns, 11, "version word and tab"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + " VERSION 1\n" + kColumns, 11, "version after a space"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "vErSiOn x y z\n" + kColumns + data, 0, "version mixed case"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "VERSION 1\n", 10, "ends after version"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "VERSION 1\n\n\n", 10, "ends after empty lines"},
      {"FILETYPE ZELTO_COORDINATES\n" + sub + "VERSION 1\n   \n" + kColumns, 10, "blank line as header"},
      {"FILETYPE ZELTO_COORDINATES\nFILESUBTYPE INTERNAL_POINTS\nVERSION 1\n" + kColumns + data, 1,
       "values in a file of points only"},
      {kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3)\nUnits m m m\n1 1 1 0 0 0\n", 1,
       "no values in a file of random values"},
      {kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5\nUnits m m m MPa.MPa\n", 10, "bare material id"},
      {kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.E 5.FT\nUnits m m m MPa.MPa\n", 10,
       "units line with 5 tokens"},
      {kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.E 5.FT\nUnits m m m MPa.MPa MPa.MPa x.y\n", 10,
       "units line with 7 tokens"},
      {kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.E 5.FT\nUnits m m m MPa MPa.MPa\n", 10,
       "unit without full stop"},
      {kHead3 + kColumns + "+1 1 1 0 0 0 1 2\n" + data, 2, "id with a plus sign"},
      {kHead3 + kColumns + "1 1 1 0 0 0 1 2abc\n" + data, 2, "value followed by letters"},
      {kHead3 + kColumns + "1 1 1 0 0 0 1 2 3\n" + data, 2, "one token too many"},
      {kHead3 + kColumns + data + "1 1 2 0 0", 2, "truncated last line"},
      {kHead3 + kColumns + data + "\n" + data, 2, "empty line among the data"},
      {kHead3 + kColumns + "1 1 1 0 0 0 1 1e\n" + data, 2, "exponent letter without digits"},
      {"FILETYPE ZELTO_COORDINATES\nFILESUBTYPE INTERNAL_POINTS\nVERSION 1\n" + kColumns + "1 1 1 0 0 0 x 2\n", 2,
       "both warnings: the larger wins"},
      {kHead3 + kColumns, 0, "no data lines"},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.text), c.status) << c.what;
  parser = std::make_unique<TFieldParser>(nullptr);
  EXPECT_EQ(parser->load((folder / "none.txt").string().c_str(), 3), 12);
}

TEST_F(FieldParserLoad, SkippedLinesKeepTheGoodOnesAndNameTheFirstBadLine) {
  // Lines 1-4 are the type, subtype, version and empty line; 5-6 header and units.
  ASSERT_EQ(load(kHead3 + kColumns + "1 1 1 0 0 0 10 20\n1 1 2 1 1 1 11 abc\n1 1 3 2 2 2 12 22\n"), 2);
  // Lines are counted from 1 at the top of the file: six lines before the data, then the second
  // data line, gives 8.
  EXPECT_EQ(parser->first_skipped_line, 8);
  ASSERT_EQ(parser->number_of_points(), 2);
  double v[2] = {0, 0};
  ASSERT_EQ(parser->get_field_values("5", "FT", v), 1);
  EXPECT_EQ(v[0], 20.0);
  // Values close up over a skipped line, so entry 1 belongs to the third data line and stays in
  // step with the points.
  EXPECT_EQ(v[1], 22.0);  // the bad line's first value is not kept
  ASSERT_EQ(parser->get_field_values("5", "E", v), 1);
  EXPECT_EQ(v[1], 12.0);
}

TEST_F(FieldParserLoad, FailedLoadAnswersNothing) {
  // The header needs five tokens on the units line and this one has four; the category already
  // named in the header must not survive the failure.
  ASSERT_EQ(load(kHead3 + "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.E\nUnits m m m\n1 1 1 0 0 0 1\n"), 10);
  EXPECT_FALSE(parser->has_category("5"));
  EXPECT_EQ(parser->get_field_count("5"), 0);
  EXPECT_EQ(parser->get_coordinates(), nullptr);
  EXPECT_EQ(parser->categories.GetSize(), 0);
}

TEST_F(FieldParserLoad, ColumnNamesSplitAndRepeatedFieldReplaced) {
  // A column name splits at its first full stop outside quotes: 5.a.b is field a.b of category 5,
  // while "x.y".E is field E of category x.y. Quotes are dropped and \" becomes a plain quote.
  const std::string text = kHead3 +
                           "Group Elem. IP Coord.(1) Coord.(2) Coord.(3) 5.a.b \"x.y\".E 7.E 7.E \"q\\\"r\".\"F\"\n"
                           "Units m m m u.v u.v u.v u.w c.\"f\"\n"
                           "1 1 1 0 0 0 1 2 3 4 5\n";
  ASSERT_EQ(load(text), 0);
  CString name;
  ASSERT_EQ(parser->get_field_name("5", 0, name), 1);
  EXPECT_STREQ(name.GetString(), "a.b");
  EXPECT_EQ(parser->get_field_count("x.y"), 1);
  EXPECT_EQ(parser->get_field_count("7"), 1);
  double v = 0;
  ASSERT_EQ(parser->get_field_values("7", "E", &v), 1);
  // 7.E stands twice, with 3 and then 4 in the data: the later column replaces the earlier, in
  // value and in unit (w from u.w).
  EXPECT_EQ(v, 4.0);
  // Categories keep the order of their first appearance, 5, x.y, 7, so index 2 is category 7.
  EXPECT_STREQ(parser->categories[2]->fields[0]->unit, "w");
  ASSERT_EQ(parser->get_field_values("q\"r", "F", &v), 1);
  EXPECT_EQ(v, 5.0);
}

TEST_F(FieldParserLoad, TwoDimensionalNodeFileHasZeroZ) {
  ASSERT_EQ(load("FILETYPE ZELTO_COORDINATES\nFILESUBTYPE NODES_WITH_RANDOM_VALUES\nVERSION 2\n"
                 "Node X(1) X(2) 3.E\nUnits m m MPa.MPa\n-4 1.0 2.0 7\n",
                 2),
            0);
  ASSERT_EQ(parser->number_of_points(), 1);
  EXPECT_EQ(parser->coordinates[0].index[0], -4);
  // A node line has a single id; the unused index places stay at -1.
  EXPECT_EQ(parser->coordinates[0].index[1], -1);
  const double* c = parser->get_coordinates();
  EXPECT_EQ(c[0], 1.0);
  EXPECT_EQ(c[1], 2.0);
  // With d = 2 the file has no third coordinate, yet the array still holds three numbers for the
  // point.
  EXPECT_EQ(c[2], 0.0);
}

}  // namespace
