// The Calculate page over the program's own pages, services, mesh generator and engine:
// a one-storey project is opened, Run is pressed, and Stop all, clicked while the engine
// reports its progress, reaches the panel through the application's event pump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>

#include <filesystem>
#include <string>

#include "Calculate/MvCalculatePanel.h"
#include "Calculate/MvProgramPages.h"
#include "Frame/MvDisplayApp.h"
#include "Pages/MvCalculateFormView.h"
#include "ProgramBatchRoadSupport.h"
#include "ProgramRunSupport.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

class ProgramCalculatePage : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_display_run_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = (folder / "house.mrv").string();
    ASSERT_TRUE(mv_test::write_one_storey_project(file));
    ASSERT_TRUE(app.InitInstance());
    ZKObject::data_restoring_in_progress = 1;
    const bool opened = app.open_project_file(file);
    ZKObject::data_restoring_in_progress = 0;
    ASSERT_TRUE(opened);
    app.project_file = file;
    // The engine runs in the program, whose frame and page follow its reports.
    app.analysis_workers = 1;
    // Questions are answered Yes without a dialog.
    app.execute_mode = 1;
    // Few steps: the stop is what is looked at.
    app.get_pages().get_panel().advanced_tab.store_value(MV_SOLVER_MAXIMUM_STEPS, 3);
    page = std::make_unique<Mv_Calculate_FormView>(app.get_pages().get_panel(), &app.get_pages().get_document());
    page->resize(900, 500);
    page->OnInitialUpdate();
    page->show();
  }
  void TearDown() override {
    page.reset();
    app.ExitInstance();
    fs::remove_all(folder);
  }
  mv_display_test::RunState state() { return mv_display_test::run_state(app.get_pages().get_document()); }

  fs::path folder;
  std::string file;
  Mv_MorvaneDisplayApp app;
  std::unique_ptr<Mv_Calculate_FormView> page;
};

TEST_F(ProgramCalculatePage, StopAllClickedDuringTheEngineRunEndsTheRun) {
  // Nothing pumps the events before the engine's first progress report, so the click
  // arrives while the first analysis runs.
  QPushButton* stop_all = page->button(MV_CMD_STOP_ALL_ANALYSES);
  bool enabled_when_clicked = false;
  QTimer::singleShot(0, stop_all, [&] {
    enabled_when_clicked = stop_all->isEnabled();
    stop_all->click();
  });
  page->button(MV_CMD_RUN_ANALYSES)->click();
  const mv_display_test::RunState s = state();
  EXPECT_TRUE(enabled_when_clicked);
  EXPECT_EQ(s.mesh_result, 1);  // derived by the run
  EXPECT_EQ(s.stop_reason, 1);
  // The new project asks for two analyses (+X and +Y); the second is gone.
  EXPECT_LE(s.listed, 1);
  EXPECT_TRUE(page->button(MV_CMD_RUN_ANALYSES)->isEnabled());
  EXPECT_FALSE(stop_all->isEnabled());
  EXPECT_FALSE(page->progress_bar()->isVisible());

  // The next Run appends the missing analysis and runs it without a stop.
  page->button(MV_CMD_RUN_ANALYSES)->click();
  const mv_display_test::RunState again = state();
  EXPECT_EQ(again.stop_reason, 0);
  EXPECT_EQ(again.listed, 2);
}

TEST_F(ProgramCalculatePage, StopClickedDuringTheEngineRunGoesOnWithTheNextAnalysis) {
  QPushButton* stop = page->button(MV_CMD_STOP_ANALYSIS);
  int stops = 0;
  // Clicked at the first progress report of the first analysis only.
  QTimer::singleShot(0, stop, [&] {
    ++stops;
    stop->click();
  });
  page->button(MV_CMD_RUN_ANALYSES)->click();
  const mv_display_test::RunState s = state();
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(s.stop_reason, 0);
  // Both analyses of the new project stay listed: the stop ended the first before its
  // first step, and the second ran and recorded steps.
  EXPECT_EQ(s.listed, 2);
  EXPECT_EQ(s.computed, 1);
  EXPECT_TRUE(page->button(MV_CMD_RUN_ANALYSES)->isEnabled());
  EXPECT_FALSE(stop->isEnabled());
}

TEST_F(ProgramCalculatePage, PauseKeepsTheEngineWaitingInItsReportUntilResume) {
  QPushButton* pause = page->button(MV_CMD_TOGGLE_PAUSE);
  std::string while_paused;
  int computed_while_paused = -1;
  // Pause at the first progress report; Resume a little later, from the pump of the
  // same parked report.
  QTimer::singleShot(0, pause, [&] {
    pause->click();
    QTimer::singleShot(60, pause, [&] {
      while_paused = pause->text().toStdString();
      computed_while_paused = state().computed;
      pause->click();
    });
  });
  page->button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(while_paused, "Resume");
  EXPECT_EQ(computed_while_paused, 0);  // nothing was computed while parked
  EXPECT_EQ(pause->text().toStdString(), "Pause");
  // Nothing was stopped: both analyses ran.
  const mv_display_test::RunState s = state();
  EXPECT_EQ(s.listed, 2);
  EXPECT_EQ(s.computed, 2);
}

}  // namespace
