// Choosing another code annex on the Building standard tab: the standard is reloaded
// from the annex's column, the analysis parameters are reset, the country's catalogues
// replace the old ones, the unused project mortars give way to the catalogue's, and on
// the second Yes every material and ceiling load is derived again from the new factors.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "Pages/MvAnalysisParametersFormView.h"
#include "Project/MvCeilingLoad.h"

namespace {

namespace fs = std::filesystem;
using mv_test::add;
using mv_test::TestDorsellDoc;

// The new annex's values where they differ from the Eurocode column.
struct Override {
  const char* key;
  const char* value;
};
const Override kTestland[] = {
    {"gamma_M_EN6_1_1", "2.5"},
    {"gamma_C_RC_EN2_1_1", "1.6"},
    {"gamma_S_RC_EN2_1_1", "1.2"},
    {"ceilingLoadPermanentCoefStatic", "1.4"},
    {"pd_EN8_1_Sec4_3_3_4_2_3", "1.7"},
    {"default_importanceClass", "III"},
};

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// An installation with the shipped table plus a "Testland" column, and Testland's
// catalogues: one brick, the mortars "M5 used" and "Testland M7".
fs::path make_installation() {
  const fs::path root = fs::temp_directory_path() / ("mv_annex_" + std::to_string(::getpid()));
  fs::remove_all(root);
  std::ifstream in(fs::path(ZK_BIN_DIR) / "Database" / "building_standards.csv", std::ios::binary);
  std::string line, table;
  for (bool header = true; std::getline(in, line); header = false) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      table += "\n";
      continue;
    }
    const std::string key = line.substr(0, line.find(';'));
    const size_t a = line.find(';') + 1;
    std::string value = line.substr(a, line.find(';', a) - a);
    if (header) value = "Testland";
    for (const Override& o : kTestland)
      if (key == o.key) value = o.value;
    table += line + ";" + value + "\n";
  }
  write_file(root / "Database" / "building_standards.csv", table);
  const fs::path country = root / "Database" / "Countries" / "Testland";
  write_file(country / "Bricks-catalogue.csv",
             "No;Name;Group;fb [MPa];Depth [mm];Length [mm];Height [mm]\n1;Testland brick;1;20;250;250;250\n");
  write_file(country / "Mortars-catalogue.csv",
             "Name;Kind;fm [MPa];Unit weight [kN/m3]\nM5 used;3;5;20\nTestland M7;3;7;19\n");
  return root;
}

class CodeAnnexChange : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_installation();
    doc.installation_folder = root.string().c_str();
    ASSERT_EQ(doc.building_standard.load_from_csv(doc.installation_folder, "Eurocode", 1), 1);
    doc.country = "Eurocode";
    doc.analysis_parameters.reset_to_defaults();
    doc.product_database.load_annex(doc.installation_folder, "Eurocode");
    // Mortar 1 is used, 2 ("Testland M7" by name) is not, 3 is not either.
    add<Mv_Material_Mortar>(doc.mortars, 1, "M5 used");
    add<Mv_Material_Mortar>(doc.mortars, 2, "Testland M7");
    add<Mv_Material_Mortar>(doc.mortars, 3, "Unused");
    add<Mv_Material_Brick>(doc.bricks, 4, "Own brick");
    auto* used = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 5, "Wall");
    used->brick_id = 4, used->mortar_id = 1;
    unfinished = add<Mv_Material_Masonry_Plain>(doc.plain_masonry, 6, "No brick");
    unfinished->brick_id = 0, unfinished->mortar_id = 1;
    concrete = add<Mv_Material_Concrete>(doc.concretes, 7, "C25/30");
    concrete->concrete_class = "C25/30";
    concrete->update_from_class(1);
    steel = add<Mv_Material_Reinforcement>(doc.reinforcements, 8, "B500");
    steel->set_default_factors(1);
    load = mv_list_append(doc.ceiling_loads, new Mv_CeilingLoad);
    doc.next_material_id = 9;
    doc.analysis_parameters.p_d = 9.0;
    page.resize(900, 200);
    page.initialize_seismic_page = [this] { ++seismic_initialised; };
    page.OnInitialUpdate();
    ASSERT_EQ(page.standard_box()->count(), 2);
    ASSERT_EQ(page.standard_box()->currentText(), "Eurocode");
    doc.messages.clear();
    doc.log.clear();
  }
  void TearDown() override { fs::remove_all(root); }

  std::vector<std::string> mortar_names() const {
    std::vector<std::string> names;
    for (int i = 0; i < doc.mortars.GetSize(); ++i)
      names.push_back(mv_list_at<Mv_Material_Mortar>(doc.mortars, i)->name.GetString());
    return names;
  }
  double factor(const char* key) { return *doc.building_standard.find_value(key); }

  fs::path root;
  TestDorsellDoc doc;
  Mv_AnalysisParameters_BuildingTab_FormView page{&doc};
  Mv_Material_Masonry_Plain* unfinished = nullptr;
  Mv_Material_Concrete* concrete = nullptr;
  Mv_Material_Reinforcement* steel = nullptr;
  Mv_CeilingLoad* load = nullptr;
  int seismic_initialised = 0;
};

TEST_F(CodeAnnexChange, TwoYesesReloadResetSwapAndDeriveEverything) {
  const double unfinished_gamma = unfinished->gamma_M;
  page.standard_box()->setCurrentText("Testland");
  ASSERT_EQ(doc.messages.size(), 2u);
  EXPECT_EQ(doc.messages[0].second, 52);
  EXPECT_EQ(doc.messages[1].second, 36);
  // The standard, its name and the tab show the new annex.
  EXPECT_EQ(doc.country, "Testland");
  EXPECT_EQ(doc.analysis_parameters.standard_name, "Testland");
  EXPECT_DOUBLE_EQ(factor("gamma_M_EN6_1_1"), 2.5);
  EXPECT_EQ(page.item<QLineEdit>(1112)->text(), "2.5");
  EXPECT_EQ(page.standard_box()->currentText(), "Testland");
  // The analysis parameters start again from the new standard; the seismic page follows.
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.p_d, 1.7);
  EXPECT_EQ(doc.analysis_parameters.importance_class, "III");
  EXPECT_EQ(seismic_initialised, 1);
  // Testland's catalogues; the project's own bricks stay.
  ASSERT_EQ(doc.product_database.bricks.size(), 1u);
  EXPECT_EQ(doc.product_database.bricks[0].name, "Testland brick");
  ASSERT_EQ(doc.product_database.mortars.size(), 2u);
  ASSERT_EQ(doc.bricks.GetSize(), 1);
  // The used mortar stays, the unused ones go, even the one the catalogue has again,
  // which comes back under the next id.
  EXPECT_EQ(mortar_names(), (std::vector<std::string>{"M5 used", "Testland M7"}));
  EXPECT_EQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 0)->id, 1);
  EXPECT_EQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 1)->id, 9);
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Material_Mortar>(doc.mortars, 1)->fm, 7.0);
  EXPECT_EQ(doc.next_material_id, 10);
  // Every material takes the new factors, except a masonry without its brick.
  EXPECT_DOUBLE_EQ(concrete->gamma_C, 1.6);
  EXPECT_DOUBLE_EQ(steel->gamma_S, 1.2);
  EXPECT_DOUBLE_EQ(load->gamma_gs, 1.4);
  EXPECT_DOUBLE_EQ(mv_list_at<Mv_Material_Masonry_Plain>(doc.plain_masonry, 0)->gamma_M, 2.5);
  EXPECT_DOUBLE_EQ(unfinished->gamma_M, unfinished_gamma);
  // The material changes are framed by the start and end lines.
  const auto has_line = [&](const std::string& text) {
    for (const std::string& l : doc.log)
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has_line("Materials - Start:"));
  EXPECT_TRUE(has_line("Materials - End:"));
  EXPECT_TRUE(has_line("gamma_M_EN6_1_1: 2.2 -> 2.5"));
}

TEST_F(CodeAnnexChange, NoToTheMaterialsKeepsThemButNotTheStandard) {
  doc.answers = {MV_IDYES, MV_IDNO};
  page.standard_box()->setCurrentText("Testland");
  EXPECT_DOUBLE_EQ(factor("gamma_C_RC_EN2_1_1"), 1.6);
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.p_d, 1.7);
  EXPECT_EQ(doc.product_database.bricks[0].name, "Testland brick");
  EXPECT_EQ(mortar_names(), (std::vector<std::string>{"M5 used", "Testland M7"}));
  EXPECT_DOUBLE_EQ(concrete->gamma_C, 1.5);
  EXPECT_DOUBLE_EQ(steel->gamma_S, 1.15);
  EXPECT_DOUBLE_EQ(load->gamma_gs, 1.35);
}

TEST_F(CodeAnnexChange, NoToTheReloadOrTheSameAnnexChangesNothing) {
  doc.answers = {MV_IDNO};
  page.standard_box()->setCurrentText("Testland");
  EXPECT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(page.standard_box()->currentText(), "Eurocode");
  // Choosing the annex in use asks nothing and reloads nothing.
  page.OnSelchangeBuildingStandard();
  EXPECT_EQ(doc.messages.size(), 1u);
  EXPECT_EQ(doc.country, "Eurocode");
  EXPECT_DOUBLE_EQ(factor("gamma_M_EN6_1_1"), 2.2);
  EXPECT_DOUBLE_EQ(doc.analysis_parameters.p_d, 9.0);
  EXPECT_EQ(mortar_names(), (std::vector<std::string>{"M5 used", "Testland M7", "Unused"}));
  EXPECT_EQ(seismic_initialised, 0);
}

}  // namespace
