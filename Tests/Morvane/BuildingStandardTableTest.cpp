// The national-annex table: one column per annex, one row per key; a table whose row
// count does not match is refused and leaves the standard as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Project/MvBuildingStandard.h"
#include "ProjectTestSupport.h"

using namespace mv_test;

namespace {

// One data row per key of the standard, "key;<cell>;<the key as description>", the
// cell from the built-in value (or text) unless the function gives another.
template <class Cell>
std::vector<std::string> table_rows(Cell cell) {
  std::vector<std::string> rows;
  const Mv_Building_Standard built_in;
  for (int i = 0; i < Mv_Building_Standard::NUMERIC_KEY_COUNT; ++i) {
    const std::string key = Mv_Building_Standard::numeric_key(i);
    char value[64];
    std::snprintf(value, sizeof(value), "%.17g", built_in.values[i]);
    rows.push_back(key + ";" + cell(key, std::string(value)) + ";" + key);
  }
  for (const char* key : Mv_Building_Standard::TEXT_KEYS)
    rows.push_back(std::string(key) + ";" + cell(key, std::string(built_in.get_text_value(key))) + ";text");
  return rows;
}

std::vector<std::string> table_rows() {
  return table_rows([](const std::string&, const std::string& v) { return v; });
}

struct MvBuildingStandardTable : ::testing::Test {
  TestDocument doc;
  Mv_Building_Standard s;
  std::filesystem::path folder;

  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("mv_standard_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "Database");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  void write(const std::string& header, const std::vector<std::string>& rows) {
    std::ofstream out(folder / "Database" / "building_standards.csv", std::ios::binary);
    out << header << "\r\n";
    for (const std::string& r : rows) out << r << "\r\n";
  }
  int load(const char* annex, int quiet = 1) { return s.load_from_csv(folder.string().c_str(), annex, quiet); }
};

TEST_F(MvBuildingStandardTable, LoadsTheAnnexColumnAndSkipsEmptyLines) {
  std::vector<std::string> rows = table_rows([](const std::string& key, const std::string& v) {
    if (key == "gamma_M_EN6_1_1") return std::string("2,5");  // decimal comma
    if (key == "k_E") return std::string("900.5");
    if (key == "soil_type_5") return std::string("E1");
    return v;
  });
  rows.insert(rows.begin() + 100, "");
  write("key;Austria;description", rows);
  EXPECT_EQ(load("Austria"), 1);
  EXPECT_STREQ(s.name, "Austria");
  EXPECT_EQ(*s.find_value("gamma_M_EN6_1_1"), 2.5);
  EXPECT_EQ(*s.find_value("k_E"), 900.5);
  EXPECT_EQ(*s.find_value("table_3_2_EN8_1_e2_3"), 0.5);
  EXPECT_STREQ(s.get_text_value("soil_type_5"), "E1");
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_TRUE(doc.log.empty());  // quiet
}

TEST_F(MvBuildingStandardTable, CellValues) {
  // "-" and letters read as 0; a comma and a point give the same number; an empty cell
  // reads as "-" and never takes the next annex's value.
  std::vector<std::string> rows = table_rows();
  for (std::string& r : rows) {
    if (r.rfind("k_G;", 0) == 0) r = "k_G;-;0.9";
    if (r.rfind("rho_n;", 0) == 0) r = "rho_n;abc;0.9";
    if (r.rfind("rho_t;", 0) == 0) r = "rho_t;1,25;1.25";
    if (r.rfind("cover;", 0) == 0) r = "cover;;0.04";
  }
  write("key;A;B", rows);
  ASSERT_EQ(load("A"), 1);
  EXPECT_EQ(*s.find_value("k_G"), 0.0);
  EXPECT_EQ(*s.find_value("rho_n"), 0.0);
  EXPECT_EQ(*s.find_value("rho_t"), 1.25);
  EXPECT_EQ(*s.find_value("cover"), 0.0);
  ASSERT_EQ(load("B"), 1);
  EXPECT_EQ(*s.find_value("rho_t"), 1.25);
  EXPECT_EQ(*s.find_value("cover"), 0.04);
  EXPECT_STREQ(s.name, "B");
}

TEST_F(MvBuildingStandardTable, ARowCountMismatchIsRefusedAndChangesNothing) {
  std::vector<std::string> rows = table_rows([](const std::string& key, const std::string& v) {
    return key == "k_E" ? std::string("500") : v;
  });
  rows[3] = "fck_EN2_1_1_C16_misspelt;99;x";  // counted, sets nothing
  rows.pop_back();                          // 270 rows
  write("key;Austria", rows);
  s.name = "Before";
  EXPECT_EQ(load("Austria", 0), 0);
  ASSERT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.messages[0].first, "In csv: 270, in program: 271");
  EXPECT_EQ(doc.messages[0].second, MV_MB_ERROR);
  EXPECT_STREQ(s.name, "Before");
  EXPECT_EQ(*s.find_value("k_E"), 1000.0);  // the previous value stays
  EXPECT_TRUE(doc.log.empty());
  // The misspelt row is counted: with it the full table loads.
  rows.push_back(table_rows().back());
  write("key;Austria", rows);
  EXPECT_EQ(load("Austria"), 1);
  EXPECT_EQ(*s.find_value("fck_EN2_1_1_C16"), 16.0);
  EXPECT_EQ(*s.find_value("k_E"), 500.0);
}

TEST_F(MvBuildingStandardTable, MissingFileOrAnnexGivesZeroWithoutMessage) {
  EXPECT_EQ(load("Austria"), 0);
  write("key;Austria;Austria2", table_rows());
  EXPECT_EQ(load("austria"), 0);  // names are compared exactly
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_TRUE(s.name.IsEmpty());
  // The last of several equal header cells wins.
  std::vector<std::string> rows = table_rows();
  for (std::string& r : rows)
    if (r.rfind("k_E;", 0) == 0) r = "k_E;1;2;3";
  write("key;X;Y;X", rows);
  EXPECT_EQ(load("X"), 1);
  EXPECT_EQ(*s.find_value("k_E"), 3.0);
}

TEST_F(MvBuildingStandardTable, ChangeLog) {
  write("key;Austria", table_rows());
  ASSERT_EQ(load("Austria", 0), 1);
  // Nothing differs from the built-in values: only the start and the end line.
  ASSERT_EQ(doc.log.size(), 2u);
  EXPECT_EQ(doc.log[0], "Building standard Austria - Start\n");
  EXPECT_EQ(doc.log[1], "Building standard Austria - End\n\n");
  doc.log.clear();
  write("key;Austria", table_rows([](const std::string& key, const std::string& v) {
          if (key == "soil_type_2") return std::string("B1");
          if (key == "k_G") return std::string("0.45");
          return v;
        }));
  ASSERT_EQ(load("Austria", 0), 1);
  ASSERT_EQ(doc.log.size(), 4u);
  EXPECT_EQ(doc.log[1], "k_G: 0.4 -> 0.45\n");
  EXPECT_EQ(doc.log[2], "soil_type_2: B -> B1\n");
}

// The table that comes with the program holds the EN 1998-1 recommended values of the
// Type 1 and Type 2 spectra (Tables 3.2 and 3.3) and beta0 = 2.5 (expression 3.2).
TEST(MvBundledDatabase, TheEurocodeColumnLoads) {
  TestDocument doc;
  Mv_Building_Standard s;
  ASSERT_EQ(s.load_from_csv(ZK_BIN_DIR, "Eurocode", 1), 1) << ZK_BIN_DIR "/Database/building_standards.csv";
  EXPECT_TRUE(doc.messages.empty());
  const struct {
    const char* key;
    double value;
  } cases[] = {{"table_3_2_EN8_1_e1_1", 1.0},  {"table_3_2_EN8_1_e4_1", 1.35}, {"table_3_2_EN8_1_e4_3", 0.8},
               {"table_3_2_EN8_1_e5_4", 2.0},  {"table_3_3_EN8_1_e4_1", 1.8},  {"table_3_3_EN8_1_e3_2", 0.1},
               {"table_3_3_EN8_1_e1_4", 1.2},  {"dynamic_amplification_beta0_spectrum1", 2.5},
               {"gamma_I_EN8_1_Sec_4_2_5_IV_zone2", 1.4}, {"gamma_M_EN6_1_1", 2.2}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(*s.find_value(c.key), c.value) << c.key;
  EXPECT_STREQ(s.get_text_value("soil_type_4"), "D");
  EXPECT_STREQ(s.get_text_value("default_importanceClass"), "II");
}

// The Eurocode's recommended values, each row naming its clause: the DLS reduction factor
// nu of EN 1998-1 4.4.3.2 (0.5 for importance classes I and II, 0.4 for III and IV) and
// the friction coefficient 0.4 of EN 1996-1-1 3.6.2 (3.5), fvk = fvk0 + 0.4 sigma_d; the
// live load's psi_2 0.3 of category A (EN 1990 Table A1.1) with the roof's phi 1.0 of
// EN 1998-1 Table 4.2; steel's density 7850 kg/m3 for a new reinforcement (EN 1991-1-1).
TEST(MvBundledDatabase, TheEurocodeColumnHoldsTheRecommendedValues) {
  TestDocument doc;
  Mv_Building_Standard s;
  ASSERT_EQ(s.load_from_csv(ZK_BIN_DIR, "Eurocode", 1), 1);
  std::ifstream in(std::string(ZK_BIN_DIR) + "/Database/building_standards.csv", std::ios::binary);
  std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    const char* key;
    double value;
    const char* clause;
  } cases[] = {{"dlsReductionFactor_I", 0.5, "EN 1998-1 4.4.3.2"},
               {"dlsReductionFactor_II", 0.5, "EN 1998-1 4.4.3.2"},
               {"dlsReductionFactor_III", 0.4, "EN 1998-1 4.4.3.2"},
               {"dlsReductionFactor_IV", 0.4, "EN 1998-1 4.4.3.2"},
               {"phi_fvk", 0.4, "EN 1996-1-1 3.6.2"},
               {"ceilingLoadLifeLoadPOKsi2", 0.3, "EN 1990 Table A1.1"},
               {"ceilingLoadLifeLoadPOPhi", 1.0, "EN 1998-1 4.2.4"},
               {"reinforcementDefaultWeight", 7850.0, "EN 1991-1-1"}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(*s.find_value(c.key), c.value) << c.key;
    const std::size_t row = table.find("\n" + std::string(c.key) + ";");
    ASSERT_NE(row, std::string::npos) << c.key;
    const std::string line = table.substr(row + 1, table.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find(c.clause), std::string::npos) << line;
  }
}

// A table whose annex lacks the entry (a row without the annex's cell) leaves the
// program's built-in values: nu 1.0 (no reduction) and friction 0.
TEST_F(MvBuildingStandardTable, AnAnnexLackingTheEntryKeepsTheBuiltInValues) {
  const char* lacking[] = {"dlsReductionFactor_I", "dlsReductionFactor_II", "dlsReductionFactor_III",
                           "dlsReductionFactor_IV", "phi_fvk"};
  auto is_lacking = [&](const std::string& row) {
    for (const char* key : lacking)
      if (row.rfind(std::string(key) + ";", 0) == 0) return true;
    return false;
  };
  std::vector<std::string> rows = table_rows([](const std::string&, const std::string& v) { return v + ";" + v; });
  for (std::string& row : rows)
    if (is_lacking(row)) row = row.substr(0, row.find(';')) + ";0.45";
  write("key;Eurocode;Other;description", rows);
  ASSERT_EQ(load("Other"), 1);
  const Mv_Building_Standard built_in;
  for (const char* key : lacking) EXPECT_DOUBLE_EQ(*s.find_value(key), *built_in.find_value(key)) << key;
  EXPECT_DOUBLE_EQ(*s.find_value("dlsReductionFactor_II"), 1.0);
  EXPECT_DOUBLE_EQ(*s.find_value("phi_fvk"), 0.0);
  ASSERT_EQ(load("Eurocode"), 1);
  for (const char* key : lacking) EXPECT_DOUBLE_EQ(*s.find_value(key), 0.45) << key;
}

}  // namespace
