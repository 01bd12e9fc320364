// Buildings as users saved them, assessed by the real program in batch mode:
// - the L-shaped two-storey house whose lintels have stirrups (a project the program
//   saved; every analysis checked here): the engine knows each stirrup steel before a
//   material names it, so all seventeen analyses give results;
// - the new user's one-storey house saved with a masonry ultimate strain of 0 (the
//   missing value of earlier files) takes the catalogue's strain, and the console and
//   the message log say so; a strain that is no shortening is refused before the run
//   with the material's name and the value;
// - the L-shaped three-storey house saved with its mesh discarded by a tool outside the
//   program: the batch run meshes it again with master nodes of the new mesh only;
//   its pushover to failure names every pier that lost its shear and bending at the
//   drift limit by its wall and storey.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <regex>
#include <vector>

#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "NewUserHouseSupport.h"
#include "Platform/RunProgram.h"
#include "UserProjectSupport.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

const fs::path kStirrupHouse = fs::path(ZK_TEST_INPUTS) / "Buildings" / "LHouse2_lintels_with_stirrups.mrv";
const fs::path kThreeStoreyHouse = fs::path(ZK_TEST_INPUTS) / "Buildings" / "LHouse3.mrv";

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class UserProjectBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_user_project_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    project = folder / "house.mrv";
  }
  void TearDown() override {
    if (!std::getenv("MV_KEEP")) fs::remove_all(folder);
  }
  // Opens the project as the program's start-up does, lets edit change the document, and
  // saves it with the program's own writer.
  template <class Edit>
  bool edit_project(const fs::path& from, Edit edit) {
    Mv_MorvaneApp app;
    if (!app.InitInstance()) return false;
    ZKObject::data_restoring_in_progress = 1;
    const bool opened = app.open_project_file(from.string());
    ZKObject::data_restoring_in_progress = 0;
    CDorsellDoc& doc = app.get_pages().get_document();
    const bool saved = opened && edit(doc) && save_new_user_house(doc, project.string());
    app.ExitInstance();
    return saved;
  }
  fs::path folder, project;
};

TEST_F(UserProjectBatch, TheHouseWithStirrupsRunsAllItsAnalyses) {
  fs::copy_file(kStirrupHouse, folder / "saved.mrv");
  ASSERT_TRUE(edit_project(folder / "saved.mrv", [](CDorsellDoc& doc) { return check_every_analysis(doc) > 0; }));
  std::string console;
  const int status =
      zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute", "/backupinpoutfiles"},
                                &console);
  EXPECT_EQ(status, 0) << console;
  EXPECT_EQ(console.find("Invalid material_id"), std::string::npos) << console;

  // Each stirrup steel is defined before the first material that names it.
  const std::string input = text_of(folder / "house" / "house_01.inp");
  ASSERT_FALSE(input.empty());
  std::size_t named = 0;
  for (std::size_t at = input.find("STIRRUPS_MATERIAL "); at != std::string::npos;
       at = input.find("STIRRUPS_MATERIAL ", at + 1), ++named) {
    const int steel = std::atoi(input.c_str() + at + 18);
    const std::size_t defined = input.find("MATERIAL ID " + std::to_string(steel) + " ");
    ASSERT_NE(defined, std::string::npos) << steel;
    EXPECT_LT(defined, at) << "steel " << steel;
    EXPECT_NE(input.find("TYPE \"ZKBeamReinfBarMaterial\"", defined), std::string::npos);
  }
  EXPECT_GT(named, 0u) << "the lintels' stirrups are written";

  const NewUserResults r = read_new_user_results(project.string());
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.analyses, 17);
  ASSERT_EQ(r.results.size(), 17u) << console;
  for (const NewUserResults::Analysis& a : r.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    EXPECT_GE(a.saved_steps, a.kind == 17 ? 2 : 3);
    if (a.kind != 17) EXPECT_GT(a.peak_force, 0.0);
  }
}

// The three-storey house without its mesh, as two files hold it: one saved by the
// document after discarding its mesh, one saved earlier by a tool that left the mesher's
// record of the discarded mesh in the file (master nodes 332, 334 and 336, id counters of
// the old mesh). The batch run meshes it afresh and gives the engine the new mesh's master
// nodes, one per storey, each a node of the input, and every member in its group.
TEST_F(UserProjectBatch, AProjectSavedWithoutItsMeshIsMeshedAgain) {
  const struct {
    const char* name;
    bool kept_record;
  } cases[] = {{"saved by the document", false}, {"saved with the old mesh's record", true}};
  std::size_t first_members = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder / "house");
    fs::remove(project);
    if (c.kept_record) {
      fs::copy_file(fs::path(ZK_TEST_INPUTS) / "Buildings" / "LHouse3_mesh_discarded.mrv", folder / "saved.mrv",
                    fs::copy_options::overwrite_existing);
      ASSERT_TRUE(edit_project(folder / "saved.mrv", [](CDorsellDoc& doc) {
        check_first_pushover_and_static(doc);
        return true;
      }));
    } else {
      ASSERT_TRUE(save_without_mesh(kThreeStoreyHouse.string(), project.string()));
    }
    std::string console;
    const int status = zk::platform::run_program(
        ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute", "/backupinpoutfiles"}, &console);
    EXPECT_EQ(status, 0) << console;
    EXPECT_EQ(console.find("ended with an engine error"), std::string::npos) << console;
    EXPECT_NE(console.find("Morvane: building: "), std::string::npos) << console;

    const std::string input = text_of(folder / "house" / "house_01.inp");
    const std::size_t at = input.find("\nSTOREY_NODES_IDS 0 ");
    ASSERT_NE(at, std::string::npos) << input.substr(0, 2000);
    std::istringstream line(input.substr(at + 20, input.find('\n', at + 1) - at - 20));
    std::vector<int> masters;
    for (int id; line >> id;) masters.push_back(id);
    EXPECT_EQ(masters.size(), 3u) << "one master node per storey";
    for (int id : masters) EXPECT_NE(input.find("\n" + std::to_string(id) + " NCOORDS "), std::string::npos) << id;
    // Every member of the mesh is written in a group: both files give the same members.
    std::size_t members = 0;
    const std::regex member_line("\n [0-9]+    [0-9]+  [0-9]+(?=\n)");
    for (auto it = std::sregex_iterator(input.begin(), input.end(), member_line); it != std::sregex_iterator(); ++it)
      ++members;
    EXPECT_GT(members, 0u);
    if (first_members == 0) first_members = members;
    EXPECT_EQ(members, first_members);

    const NewUserResults r = read_new_user_results(project.string());
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.results.size(), 2u) << console;
    for (const NewUserResults::Analysis& a : r.results) EXPECT_GE(a.saved_steps, a.kind == 17 ? 2 : 3);
  }
}

// The ultimate strain of the house's masonry as stored in the file; one pushover and the
// static analysis are run.
TEST_F(UserProjectBatch, AMasonryUltimateStrainOfZeroOrNoShortening) {
  const struct {
    const char* name;
    double stored;
    int status;
    const char* console;  // a line of the batch run
    const char* engine;   // the engine input's ultimate strain, "" when none is written
  } cases[] = {
      {"missing value of an earlier file", 0.0, 0,
       "Morvane: The project file holds \u03b5_mu = 0 for the masonry \"Brick 30 M5\" (a value missing "
       "in files of earlier versions): the catalogue's value -0.002 is taken.",
       "   EPS_MU -0.002 "},
      {"no shortening", 0.002, 5,
       "is not run: the masonry \"Brick 30 M5\" holds \u03b5_mu = 0.002; no analysis can run with a "
       "strain that is no shortening (below 0)",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder / "house");
    {
      Mv_MorvaneApp app;
      ASSERT_TRUE(app.InitInstance());
      CDorsellDoc& doc = app.get_pages().get_document();
      ASSERT_TRUE(enter_new_user_house(doc));
      ASSERT_EQ(set_first_masonry_ultimate_strain(doc, c.stored), "Brick 30 M5");
      check_first_pushover_and_static(doc);
      ASSERT_TRUE(save_new_user_house(doc, project.string()));
      app.ExitInstance();
    }
    std::string console;
    const int status =
        zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute", "/backupinpoutfiles"},
                                  &console);
    EXPECT_EQ(status, c.status) << console;
    EXPECT_NE(console.find(c.console), std::string::npos) << console;
    const std::string input = text_of(folder / "house" / "house_01.inp");
    if (c.engine[0] != '\0') {
      EXPECT_GE(count_of(input, c.engine), 1u) << input.substr(0, 4000);
      const NewUserResults r = read_new_user_results(project.string());
      ASSERT_EQ(r.results.size(), 2u) << console;
      for (const NewUserResults::Analysis& a : r.results) EXPECT_GE(a.saved_steps, a.kind == 17 ? 2 : 3);
    } else {
      EXPECT_EQ(input.find("EPS_MU"), std::string::npos) << "nothing is given to the engine";
      // Each analysis names the reason, the message once per run.
      EXPECT_EQ(count_of(console, c.console), 2u) << console;
    }
  }
}

// The engine names a member by its group; the derivation names each group after the
// wall, window or ceiling the member comes from, with the storey.
TEST_F(UserProjectBatch, APierLostAtTheDriftLimitIsNamedByItsWallAndStorey) {
  ASSERT_TRUE(save_without_mesh(kThreeStoreyHouse.string(), project.string()));
  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane",
                                               {project.string(), "/batch_execute", "/backupinpoutfiles"}, &console);
  EXPECT_EQ(status, 0) << console;
  EXPECT_NE(console.find("Morvane: building: "), std::string::npos) << console;

  const std::string input = text_of(folder / "house" / "house_01.inp");
  for (const char* group : {" NAME \"pier of wall ", " NAME \"lintel of window ", " NAME \"parapet of window "})
    EXPECT_GT(count_of(input, group), 0u) << group << "\n" << input.substr(0, 4000);
  EXPECT_EQ(count_of(input, "NAME \"\" TYPE 1 "), 0u) << "every member group is named";

  // Storeys are the distinct base levels of the walls, lowest first.
  const std::map<int, double> bases = wall_bases(project.string());
  std::set<double> levels;
  for (const auto& [id, z0] : bases) levels.insert(z0);
  ASSERT_EQ(levels.size(), 3u);
  auto storey_of = [&](double z0) { return 1 + static_cast<int>(std::distance(levels.begin(), levels.find(z0))); };

  const std::string msg = text_of(folder / "house" / "house_01.msg");
  const std::regex lost("Lost its shear and bending at the drift limit: element id: [0-9]+, group id: [0-9]+, name: "
                        "(pier|parapet|lintel|spandrel|ring beam) of (wall|window|ceiling) ([0-9]+)[^\n]*, storey "
                        "([0-9]+)");
  std::size_t named = 0, piers = 0;
  for (auto it = std::sregex_iterator(msg.begin(), msg.end(), lost); it != std::sregex_iterator(); ++it, ++named) {
    if ((*it)[1] != "pier") continue;
    ++piers;
    const int wall = std::stoi((*it)[3]);
    ASSERT_EQ(bases.count(wall), 1u) << it->str();
    EXPECT_EQ(std::stoi((*it)[4]), storey_of(bases.at(wall))) << it->str();
  }
  EXPECT_GT(piers, 0u) << msg.substr(0, 4000);
  EXPECT_EQ(count_of(msg, "Lost its shear and bending at the drift limit:"), named) << "each names its member";
}

}  // namespace
