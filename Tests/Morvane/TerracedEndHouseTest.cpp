// The walk's three-storey terraced end house: entered as the pages enter it and saved by
// the program's own writer, it is the fixture Buildings/TerracedEndHouse3.mrv; the real
// program assesses the fixture in batch mode, derives its mesh and gives every analysis
// results and the building its verdict.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "NewUserHouseSupport.h"
#include "Platform/RunProgram.h"
#include "TerracedEndHouseSupport.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace mv_test;

namespace {

const fs::path kFixture = fs::path(ZK_TEST_INPUTS) / "Buildings" / "TerracedEndHouse3.mrv";

class TerracedEndHouse : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_terraced_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (!std::getenv("MV_KEEP")) fs::remove_all(folder);
  }
  fs::path folder;
};

}  // namespace

// The fixture is the house as the program's writer saves it after the entry: 20 walls and
// 14 openings a storey (facades 6 + 5, party wall 1, gable 3 + 2, corridor walls 2 + 1
// each), three slabs, all seventeen analyses on.
TEST_F(TerracedEndHouse, TheFixtureHoldsTheHouseAsEntered) {
  Mv_MorvaneApp app;
  ASSERT_TRUE(app.InitInstance());
  CDorsellDoc& doc = app.get_pages().get_document();
  ASSERT_TRUE(enter_terraced_end_house(doc));
  const TerracedEndHouseHeld entered = terraced_end_house_held(doc);
  const fs::path saved = folder / "TerracedEndHouse3.mrv";
  EXPECT_TRUE(save_new_user_house(doc, saved.string()));
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = app.open_project_file(kFixture.string());
  ZKObject::data_restoring_in_progress = 0;
  ASSERT_TRUE(opened);
  const TerracedEndHouseHeld fixture = terraced_end_house_held(app.get_pages().get_document());
  app.ExitInstance();
  EXPECT_EQ(entered.walls, 3 * 20);
  EXPECT_EQ(entered.windows, 3 * 14);
  EXPECT_EQ(entered.ceilings, 3);
  EXPECT_EQ(entered.outer_walls, 3 * 16);
  EXPECT_EQ(entered.analyses_on, 17);
  EXPECT_EQ(entered.soil, "C");
  EXPECT_DOUBLE_EQ(entered.agr, 2.45);
  EXPECT_GT(entered.fk, 0.0);
  EXPECT_TRUE(fixture == entered) << "the fixture is not the house as entered; see " << saved;
}

TEST_F(TerracedEndHouse, IsAssessedInBatchWithAVerdict) {
  const fs::path project = folder / "house.mrv";
  fs::copy_file(kFixture, project);
  std::string console;
  const int status = zk::platform::run_program(ZK_BIN_DIR "/Morvane", {project.string(), "/batch_execute"}, &console);
  EXPECT_EQ(status, 0) << console;
  const NewUserResults r = read_new_user_results(project.string());
  ASSERT_TRUE(r.opened);
  EXPECT_EQ(r.analyses, 17) << console;
  ASSERT_EQ(r.results.size(), 17u) << console;
  for (const NewUserResults::Analysis& a : r.results) {
    SCOPED_TRACE("kind " + std::to_string(a.kind));
    EXPECT_GE(a.saved_steps, 2);
    if (a.kind != 17) EXPECT_GT(a.peak_force, 0.0);
  }
  // Along the house four long wall lines carry the load and every X pushover is verified;
  // across it only the party wall and the gable do, and the building is not verified.
  for (const char* kind : {"01", "02", "03", "04", "05", "06", "07", "08"}) {
    const std::size_t line = console.find(std::string("analysis ") + kind + " \"X");
    ASSERT_NE(line, std::string::npos) << kind << "\n" << console;
    const std::string text = console.substr(line, console.find('\n', line) - line);
    EXPECT_NE(text.find("\": verified;"), std::string::npos) << text;
  }
  const std::size_t at = console.find("building: ");
  ASSERT_NE(at, std::string::npos) << console;
  const std::string verdict = console.substr(at, console.find('\n', at) - at);
  EXPECT_EQ(verdict.rfind("building: not verified (", 0), 0u) << verdict;
}

// Mend: a partition drawn from the street front's axis, on the centre of the front's pier
// between two windows, made the derivation warn "Walls conflict" for the pier and the
// partition (the pier's centre lay on the partition's end edge, which the plan test took
// as inside at a wall's start and as outside at its end). The T-junction derives without
// a conflict on either storey.
TEST_F(TerracedEndHouse, APartitionMeetingThePierOfAFrontIsNoConflict) {
  Mv_MorvaneApp app;
  ASSERT_TRUE(app.InitInstance());
  ZKObject::data_restoring_in_progress = 1;
  const bool opened = app.open_project_file(kFixture.string());
  ZKObject::data_restoring_in_progress = 0;
  ASSERT_TRUE(opened);
  ASSERT_TRUE(add_upper_partitions(app.get_pages().get_document()));
  app.flush_engine_streams();
  app.get_message_document()->set_text("");
  Mv_CommandTarget* mesh_page = app.get_pages().find_page(30017);
  ASSERT_NE(mesh_page, nullptr);
  ASSERT_TRUE(mesh_page->on_command(MV_CMD_GENERATE_MESH));
  const std::string messages = app.get_message_document()->get_text();
  app.ExitInstance();
  EXPECT_EQ(messages.find("Walls conflict"), std::string::npos) << messages;
  EXPECT_NE(messages.find("Mesh generated"), std::string::npos) << messages;
}
