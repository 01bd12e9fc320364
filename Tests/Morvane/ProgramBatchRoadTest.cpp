// The batch road of the program over its real pages, services, mesh generator, input
// writer and engine: a one-storey project saved as a project file is opened, meshed,
// written and run, and saved again on exit.
//
// It checks what the road does up to the engine: the mesh is derived (its hand-counted
// size, as in the mesh generator's one-storey case), the engine input of an analysis is
// written into the input document and the engine processes it (its message output is
// filled), and the project saved on exit holds the mesh, the generator's counters and
// the vertical load steps typed into the solver settings.
// Whether the engine solves the input to its end depends on element classes the input
// names, so results are not checked here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "App/CZeltoWinDoc.h"
#include "Calculate/MvCalculatePanel.h"
#include "Calculate/MvMorvaneApp.h"
#include "Calculate/MvProgramPages.h"
#include "ProgramBatchRoadSupport.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;
using namespace mv_test;

TEST(ProgramBatchRoad, DerivesTheMeshWritesAndRunsTheInputAndSavesTheProject) {
  const fs::path folder = fs::temp_directory_path() / ("mv_program_road_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = (folder / "house.mrv").string();
  ASSERT_TRUE(write_one_storey_project(file));
  {
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    // Opened as the start-up opens the project argument.
    ZKObject::data_restoring_in_progress = 1;
    const bool opened = app.open_project_file(file);
    ZKObject::data_restoring_in_progress = 0;
    ASSERT_TRUE(opened);
    app.project_file = file;
    app.batch_execute_mode = 1;
    // In turn, so that this program's engine texts hold the last analysis (worker
    // processes keep theirs).
    app.analysis_workers = 1;
    // The solver settings' vertical load steps are the generator's and go into the file.
    ASSERT_EQ(app.get_pages().get_panel().advanced_tab.store_value(MV_SOLVER_VERTICAL_LOAD_STEPS, 3),
              Mv_StoreResult::stored);
    app.run_batch_road();
    const RoadProjectState s = project_state(app.get_pages().get_document());
    // 13 nodes, 5 members, 7 rigid links (the mesh generator's one-storey case).
    EXPECT_EQ(s.mesh_result, 1);
    EXPECT_EQ(s.nodes, 13);
    EXPECT_EQ(s.members, 5);
    EXPECT_EQ(s.links, 7);
    EXPECT_GT(s.analyses, 0);
    // The last analysis' input was written and handed to the engine.
    EXPECT_FALSE(app.get_input_document()->get_text().empty());
    EXPECT_FALSE(app.get_message_document()->get_text().empty());
    EXPECT_EQ(app.exit_code, 0);
    app.ExitInstance();
  }
  // The exit saved the project with its mesh and the generator's counters.
  RoadProjectState saved;
  ASSERT_TRUE(read_project_state(file, saved));
  EXPECT_EQ(saved.mesh_result, 1);
  EXPECT_EQ(saved.nodes, 13);
  EXPECT_EQ(saved.vertical_load_steps, 3);
  EXPECT_EQ(saved.counted_nodes, 13);
  EXPECT_EQ(saved.counted_members, 5);
  EXPECT_EQ(saved.counted_links, 7);
  fs::remove_all(folder);
}

// A project that holds a mesh keeps it through the batch road: an element whose ends the
// engineer exchanged is written so, and no derivation undoes the edit.
TEST(ProgramBatchRoad, KeepsTheMeshTheProjectHolds) {
  const fs::path folder = fs::temp_directory_path() / ("mv_program_road_kept_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = (folder / "house.mrv").string();
  ASSERT_TRUE(write_one_storey_project(file));
  std::string line;
  for (int run = 0; run < 2; ++run) {
    Mv_MorvaneApp app;
    ASSERT_TRUE(app.InitInstance());
    ZKObject::data_restoring_in_progress = 1;
    ASSERT_TRUE(app.open_project_file(file));
    ZKObject::data_restoring_in_progress = 0;
    app.project_file = file;
    app.batch_execute_mode = 1;
    // The second run opens the project saved by the first one, with its mesh.
    if (run == 1) {
      ASSERT_EQ(project_state(app.get_pages().get_document()).mesh_result, 1);
      line = reverse_first_element(app.get_pages().get_document());
      ASSERT_FALSE(line.empty());
    }
    app.run_batch_road();
    EXPECT_EQ(project_state(app.get_pages().get_document()).nodes, 13);
    if (run == 1) EXPECT_NE(app.get_input_document()->get_text().find(line), std::string::npos) << line;
    app.ExitInstance();
  }
  fs::remove_all(folder);
}
