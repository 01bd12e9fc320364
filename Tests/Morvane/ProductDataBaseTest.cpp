// The country catalogues: bricks from 8-bit Windows text with empty cells kept in place,
// mortars from UTF-8 with runs of separators taken as one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Project/MvProductDataBase.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {

// The tests share one path through this fixture: write bytes to file, load them into db, then
// check the records in db and the log lines and messages left in doc. GoogleTest builds a new
// fixture for each test, so no catalogue carries over to the next.
struct MvCatalogue : ::testing::Test {
  TestDocument doc;
  Mv_Product_DataBase db;
  std::filesystem::path file;

  void SetUp() override {
    // Process id and test name keep test processes running side by side from overwriting each
    // other's catalogue. Only the path is made here; the file appears with write().
    file = std::filesystem::temp_directory_path() /
           ("mv_catalogue_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv");
  }
  // A test that never calls write() leaves nothing to delete; remove() then returns false and does
  // not throw.
  void TearDown() override { std::filesystem::remove(file); }
  // The bytes as they stand, lines ended by CR LF.
  void write(const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
};

TEST_F(MvCatalogue, BrickLine) {
  // The first line is a header and gives no brick. The empty eighth cell must keep its place: if
  // it collapsed, 85 would move from the weight column into the flag column and infilled would be
  // set.
  write("No;Name;Group\r\n7;B1;2;10;300;250;238;;85\r\n");
  db.load_bricks(file.string().c_str());
  EXPECT_EQ(db.bricks_loaded, 1);
  ASSERT_EQ(db.bricks.size(), 1u);
  const Mv_CatalogueBrick& b = db.bricks[0];
  EXPECT_STREQ(b.name, "B1");
  EXPECT_EQ(b.group, 2);
  EXPECT_EQ(b.fb, 10.0);
  EXPECT_EQ(b.depth, 300.0);
  EXPECT_EQ(b.length, 250.0);
  EXPECT_EQ(b.height, 238.0);
  EXPECT_EQ(b.infilled, 0);
  // The cell holds the weight per square metre of wall, so it is divided by the depth in
  // millimetres: 85 / 300 * 1000.
  EXPECT_NEAR(b.get_weight(), 85.0 / 300.0 * 1000.0, 1e-9);  // 283.33 kg/m^3
  EXPECT_EQ(b.groove, 0);
  EXPECT_EQ(b.fbh, 0.0);
  EXPECT_TRUE(b.picture.IsEmpty());
}

TEST_F(MvCatalogue, BrickColumnsAndFlags) {
  // Columns 16..29 hold 16.5 .. 29.5; flags: "0" sets, " " and "" clear.
  std::string line = "1;Full;3;12,5;250;300;200;0;200;x; ;1;;pic.png;sheet.pdf";
  // The line above holds 15 cells, so the first one added is column 16. Adding or dropping a cell
  // there shifts every number checked in the table below.
  for (int c = 16; c <= 29; ++c) line += ";" + std::to_string(c) + ".5";
  line += ";99;99";  // after the 29th: ignored
  write("header\r\n" + line + "\r\n");
  db.load_bricks(file.string().c_str());
  ASSERT_EQ(db.bricks.size(), 1u);
  const Mv_CatalogueBrick& b = db.bricks[0];
  EXPECT_EQ(b.group, 3);
  // The cell is written 12,5: a decimal comma is read as well as the decimal points in the later
  // columns.
  EXPECT_EQ(b.fb, 12.5);
  // Text in the cell sets a flag, not its numeric value, so the "0" in column 8 counts as set.
  EXPECT_EQ(b.infilled, 1);
  EXPECT_EQ(b.groove, 1);
  EXPECT_EQ(b.precision, 0);
  EXPECT_EQ(b.reinforcement, 1);
  EXPECT_EQ(b.confined, 0);
  EXPECT_STREQ(b.picture, "pic.png");
  EXPECT_STREQ(b.product_sheet, "sheet.pdf");
  // Pointers to members tie each field to its column. As every column holds a different value, two
  // exchanged fields cannot pass unnoticed, and halves are exact in binary, so plain equality will
  // do.
  const struct {
    double Mv_CatalogueBrick::*field;
    double column;
  } cases[] = {{&Mv_CatalogueBrick::fk_dry_fix, 16},         {&Mv_CatalogueBrick::phi_fvk_dry_fix, 17},
               {&Mv_CatalogueBrick::E, 18},                  {&Mv_CatalogueBrick::G, 19},
               {&Mv_CatalogueBrick::fbh, 20},                {&Mv_CatalogueBrick::E_dry_fix, 21},
               {&Mv_CatalogueBrick::fvk0_dry_fix, 22},       {&Mv_CatalogueBrick::eps_mu, 23},
               {&Mv_CatalogueBrick::fk_m5, 24},              {&Mv_CatalogueBrick::fkh_m5, 25},
               {&Mv_CatalogueBrick::fvk0_m5, 26},            {&Mv_CatalogueBrick::fk_thin_layer, 27},
               {&Mv_CatalogueBrick::phi_fvk_thin_layer, 28}, {&Mv_CatalogueBrick::fvk0_thin_layer, 29}};
  for (const auto& c : cases) EXPECT_EQ(b.*c.field, c.column + 0.5) << c.column;
}

TEST_F(MvCatalogue, EmptyLinesAndBricksWithoutDepthMakeNoBrick) {
  write("header\r\n1;A;1;10;250;250;238\r\n\r\n;;;;\r\n2;NoDepth;1;10;0;250;238;;85\r\n3;C;1;10;175\r\n");
  db.load_bricks(file.string().c_str());
  // Neither the blank line nor the line of bare semicolons ends the brick list, so C after them is
  // still read.
  ASSERT_EQ(db.bricks.size(), 2u);
  EXPECT_STREQ(db.bricks[0].name, "A");
  EXPECT_STREQ(db.bricks[1].name, "C");
  EXPECT_EQ(db.bricks[1].height, 0.0);  // missing cells keep their defaults
  // Only the brick with depth 0 is logged, as the weight is divided by the depth; the empty rows
  // are skipped without a log line.
  ASSERT_EQ(doc.log.size(), 1u);
  EXPECT_NE(doc.log[0].find("NoDepth"), std::string::npos) << doc.log[0];
  EXPECT_TRUE(doc.messages.empty());
}

TEST_F(MvCatalogue, BrickNamesAreWindowsText) {
  // 0x96 en dash, 0xFC u umlaut, 0x80 euro sign in code page 1252.
  write("header\r\n1;Ziegel \x96 f\xfcr 5\x80;2;10;250;250;238\r\n");
  db.load_bricks(file.string().c_str());
  ASSERT_EQ(db.bricks.size(), 1u);
  // Names are held as UTF-8, so one Windows byte may grow: 0x96 becomes three bytes and 0xFC two.
  EXPECT_STREQ(db.bricks[0].name, "Ziegel \xE2\x80\x93 f\xC3\xBCr 5\xE2\x82\xAC");
}

TEST_F(MvCatalogue, MortarLines) {
  // The text opens with a UTF-8 byte order mark. In the M5 row the two separators count as one,
  // which makes 5 the third cell, fm, and 20 the fourth, the weight.
  write("\xEF\xBB\xBFName;Kind;fm;weight\r\nM5 MV_NAME_GENERALPURPOSE;3;;5;20\r\nD\xC3\xBCnn M10;1;10,5;16\r\n"
        "Bad \xFC;2;-;x\r\n\r\nAfter;3;5;20\r\n");
  db.load_mortars(file.string().c_str());
  EXPECT_EQ(db.mortars_loaded, 1);
  ASSERT_EQ(db.mortars.size(), 3u);  // the empty line ends the list
  const Mv_CatalogueMortar& m = db.mortars[0];
  EXPECT_STREQ(m.name, "M5 MV_NAME_GENERALPURPOSE");
  // The stored name keeps its MV_NAME_ key; only the display name puts the readable text in its
  // place.
  EXPECT_STREQ(m.get_display_name(), "M5 General purpose");
  EXPECT_EQ(m.kind, 3);
  EXPECT_EQ(m.fm, 5.0);  // the empty cell vanishes
  // The cell is a weight in kN/m^3, turned into a mass with 9.8, not 9.81; the tolerance is too
  // tight for the other value.
  EXPECT_NEAR(m.get_weight(), 20.0 * 1000.0 / 9.8, 1e-9);  // 2040.816 kg/m^3
  EXPECT_STREQ(db.mortars[1].name, "D\xC3\xBCnn M10");
  EXPECT_EQ(db.mortars[1].fm, 10.5);
  EXPECT_STREQ(db.mortars[2].name, "Bad \xEF\xBF\xBD");  // not UTF-8: U+FFFD
  // "-" and "x" are not numbers and read as 0, yet the row still makes a mortar.
  EXPECT_EQ(db.mortars[2].fm, 0.0);
  EXPECT_EQ(db.mortars[2].get_weight(), 0.0);
}

TEST_F(MvCatalogue, MissingFiles) {
  // Both flags start at 1, so the zeros below show that a failed load resets them and are not just
  // initial values.
  db.bricks_loaded = db.mortars_loaded = 1;
  db.load_bricks("/nonexistent/Bricks-catalogue.csv");
  db.load_mortars("/nonexistent/Mortars-catalogue.csv");
  EXPECT_EQ(db.bricks_loaded, 0);
  EXPECT_EQ(db.mortars_loaded, 0);
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_STREQ(Mv_Product_DataBase::bricks_path("/opt/mrv", "Austria"),
               "/opt/mrv/Database/Countries/Austria/Bricks-catalogue.csv");
}

// The catalogues that come with the program.
TEST(MvBundledCatalogues, EurocodeCatalogues) {
  TestDocument doc;
  Mv_Product_DataBase db;
  db.load_annex(ZK_BIN_DIR, "Eurocode");
  EXPECT_EQ(db.bricks_loaded, 1);
  EXPECT_EQ(db.mortars_loaded, 1);
  ASSERT_EQ(db.bricks.size(), 6u);
  EXPECT_STREQ(db.bricks[0].name, "Clay unit 25 \xE2\x80\x93 perforated");
  // A cell of 212 at 250 mm depth gives 848 kg/m^3.
  EXPECT_NEAR(db.bricks[0].get_weight(), 212.0 / 250.0 * 1000.0, 1e-9);
  EXPECT_EQ(db.bricks[3].fbh, 2.0);
  // The normal format NF is 240 x 115 x 71 mm, laid 115 mm deep, solid clay of 1800 kg/m3.
  EXPECT_STREQ(db.bricks[3].name, "Solid clay brick NF");
  EXPECT_EQ(db.bricks[3].length, 240.0);
  EXPECT_EQ(db.bricks[3].depth, 115.0);
  EXPECT_EQ(db.bricks[3].height, 71.0);
  // By the same rule, 1800 kg/m^3 at 115 mm depth means a weight cell of 207.
  EXPECT_NEAR(db.bricks[3].get_weight(), 1800.0, 1e-9);
  ASSERT_EQ(db.mortars.size(), 6u);
  // The English list names the thin-layer mortar in English only.
  EXPECT_STREQ(db.mortars[4].get_display_name(), "M10 Thin-layer");
  db.clear();
  EXPECT_TRUE(db.bricks.empty());
  EXPECT_EQ(db.bricks_loaded, 0);
}

}  // namespace
