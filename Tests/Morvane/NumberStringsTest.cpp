// The program's string tables as they lie beside it: the language 1092 shows every text
// of the master set with its number in front, so that a user can name the text he means.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "App/LocalizedStrings.h"

namespace {

// The ids of a table file, in its order.
std::vector<unsigned> ids_of(const std::string& file) {
  std::ifstream in(file);
  std::vector<unsigned> ids;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') ids.push_back(static_cast<unsigned>(std::stoul(line)));
  return ids;
}

TEST(NumberStrings, EveryMasterTextHasItsNumberedForm) {
  const std::string folder = ZK_BIN_DIR "/";
  const std::vector<unsigned> master = ids_of(folder + "MorvaneStrings_2057.txt");
  ASSERT_GT(master.size(), 500u);
  Mv_StringTables tables(folder);
  std::string missing;
  for (const unsigned id : master) {
    std::string english, numbered;
    ASSERT_TRUE(tables.find(id, 2057, english)) << id;
    if (!tables.find(id, 1092, numbered) || numbered != "(" + std::to_string(id) + ")" + english)
      missing += " " + std::to_string(id);
  }
  EXPECT_TRUE(missing.empty()) << "texts of 2057 without their numbered form in 1092:" << missing;
}

TEST(NumberStrings, TheTablesKeepTheirIdsSorted) {
  for (const char* language : {"2057", "1092"}) {
    const std::vector<unsigned> ids = ids_of(std::string(ZK_BIN_DIR "/MorvaneStrings_") + language + ".txt");
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]) << language << " at " << ids[i];
  }
}

}  // namespace
