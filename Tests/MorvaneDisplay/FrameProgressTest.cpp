// The engine's progress as the main frame shows it while an analysis runs from the
// Calculate page (offscreen): the task and location reports refresh the status bar,
// Pause holds the engine at its next report, and closing the window during the run
// stops it and leaves the project file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Calculate/MvCalculatePanel.h"
#include "Frame/MvDisplayApp.h"
#include "Frame/MvMainFrame.h"
#include "Frame/MvTreeView.h"
#include "Charts/MvGraph.h"
#include "Pages/MvCalculateTextTabView.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKStructures.h"
#include "Platform/MessageBox.h"
#include "ProgramBatchRoadSupport.h"
#include "ProgramRunSupport.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKFileBytes.h"
#include "ZKUtils/ZKObject.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> asked;
// Yes to the question whether to abort the run, No to saving the changes.
int answer_box(const char* text, const char*, unsigned type) {
  asked.emplace_back(text != nullptr ? text : "");
  return (type & zk::platform::mb_typemask) == zk::platform::mb_yesnocancel ? zk::platform::id_no
                                                                            : zk::platform::id_yes;
}

class FrameProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("mv_frame_run_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / "house.mrv";
    ASSERT_TRUE(mv_test::write_one_storey_project(file.string()));
    saved = zk_test::file_bytes(file);
    ASSERT_TRUE(app.InitInstance());
    ZKObject::data_restoring_in_progress = 1;
    ASSERT_TRUE(app.open_project_file(file.string()));
    ZKObject::data_restoring_in_progress = 0;
    app.project_file = file.string();
    // The engine runs in the program, whose frame and page follow its reports.
    app.analysis_workers = 1;
    app.get_pages().get_panel().advanced_tab.store_value(MV_SOLVER_MAXIMUM_STEPS, 3);
    frame = app.open_main_frame();
    zk::platform::set_message_box_hook(answer_box);
    asked.clear();
    frame->tree()->activate_page(30020);
  }
  void TearDown() override {
    app.close_main_frame();
    app.ExitInstance();
    fs::remove_all(folder);
  }
  Mv_Calculate_Panel& panel() { return app.get_pages().get_panel(); }

  fs::path folder, file;
  std::string saved;
  Mv_MorvaneDisplayApp app;
  CMainFrame* frame = nullptr;
};

TEST_F(FrameProgress, TheStatusBarFollowsTheRunAndPauseHoldsTheEngine) {
  long reports_at_pause = -1, reports_after_wait = -1, iterations = 0;
  std::string task_while_paused;
  frame->iteration_views.push_back([&] {
    if (++iterations != 2) return;
    // Paused at the end of the second iteration: the engine stays in this report while
    // the window keeps handling its events.
    panel().on_command(MV_CMD_TOGGLE_PAUSE);
    reports_at_pause = frame->task_reports + frame->location_reports;
    QTimer::singleShot(300, frame, [&] {
      reports_after_wait = frame->task_reports + frame->location_reports;
      task_while_paused = frame->task_label()->text().toStdString();
      panel().on_command(MV_CMD_TOGGLE_PAUSE);
    });
  });
  panel().on_command(MV_CMD_RUN_ANALYSES);
  EXPECT_GE(iterations, 2);
  EXPECT_GT(frame->task_reports, 0);
  EXPECT_GT(frame->location_reports, 0);
  EXPECT_EQ(reports_after_wait, reports_at_pause);
  EXPECT_EQ(task_while_paused.rfind("Iteration ", 0), 0u) << task_while_paused;
  EXPECT_FALSE(frame->location_label()->text().isEmpty());
  // Nothing was stopped: both analyses of the project ran.
  const mv_display_test::RunState s = mv_display_test::run_state(app.get_pages().get_document());
  EXPECT_EQ(s.listed, 2);
  EXPECT_EQ(s.computed, 2);
}

// The end of an iteration carries the value of its step (the enclosing task): the status
// bar names the iteration by the number its start gave.
TEST_F(FrameProgress, TheStatusBarNamesTheIterationByItsStart) {
  const CString step_text("Step"), iteration_text("Iteration");
  const ZKReportTaskRecord reports[] = {
      {7, &step_text, 0, 6, 1},      {8, &iteration_text, 0, 1, 1}, {8, &iteration_text, 0, 6, 0},
      {8, &iteration_text, 0, 2, 1}, {8, &iteration_text, 0, 6, 0},
  };
  std::vector<std::string> shown;
  frame->iteration_views.push_back([&] { shown.push_back(frame->task_label()->text().toStdString()); });
  for (const ZKReportTaskRecord& report : reports) frame->on_engine_task(report);
  EXPECT_EQ(shown, (std::vector<std::string>{"Iteration 1", "Iteration 2"}));
}

// At the end of a load step's first iteration the Capacity/Target tab shows only while the
// model's pushover evaluation is active, and the live load-displacement chart draws the
// evaluation's idealised curve and marks from copies that outlive the engine model.
TEST_F(FrameProgress, TheCapacityTabAndTheIdealisedCurveFollowThePushoverEvaluation) {
  auto* texts = dynamic_cast<Mv_CalculateText_TabView*>(frame->get_page_view(40005));
  ASSERT_NE(texts, nullptr);
  int active_ends = 0, other_ends = 0;
  frame->iteration_views.push_back([&] {
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr || model->current_iteration != 1) return;
    auto* structures = dynamic_cast<ZKStructures*>(model);
    const auto* e = structures != nullptr
                        ? dynamic_cast<const ZKPushoverAnalysis*>(static_cast<ZKObject*>(structures->pushover_analysis))
                        : nullptr;
    const bool active = e != nullptr && e->is_active != 0;
    EXPECT_EQ(texts->isTabVisible(Mv_CalculateText_TabView::CRITERIA_TAB), active);
    ++(active ? active_ends : other_ends);
    if (e == nullptr) return;
    CGraph& ld = texts->ld_chart();
    ASSERT_GE(ld.series.size(), 6u);
    // Series 2: the idealised curve, series 6: the ULS target, each a copy of the
    // evaluation's line; the curve itself keeps reading the monitors.
    const CGraphSerie& ideal = *ld.series[1];
    ASSERT_NE(ideal.x_array, nullptr);
    EXPECT_NE(ideal.x_array, &e->capacity_curve_d);
    EXPECT_EQ(ideal.x_array->GetSize(), e->capacity_curve_d.GetSize());
    for (int i = 1; i <= e->capacity_curve_f.GetSize(); ++i) EXPECT_EQ((*ideal.y_array)(i), e->capacity_curve_f(i));
    ASSERT_NE(ld.series[5]->x_array, nullptr);
    EXPECT_EQ(ld.series[5]->x_array->GetSize(), e->target_line_d.GetSize());
    EXPECT_EQ(ld.series[0]->x_name, "LD_DIAGRAM_VALUE_X");
  });
  panel().on_command(MV_CMD_RUN_ANALYSES);
  // The project's pushover and its static analysis: both kinds of step ends were seen.
  EXPECT_GT(active_ends, 0);
  EXPECT_GT(other_ends, 0);
  // The copies stay readable after the run.
  const CGraphSerie& ideal = *texts->ld_chart().series[1];
  ASSERT_NE(ideal.x_array, nullptr);
  EXPECT_GE(ideal.x_array->GetSize(), 0);
}

TEST_F(FrameProgress, ClosingTheWindowDuringTheRunStopsItAndKeepsTheProjectFile) {
  long iterations = 0;
  frame->iteration_views.push_back([&] {
    if (++iterations == 1) frame->close();
  });
  panel().on_command(MV_CMD_RUN_ANALYSES);
  // The engine returned at its next report; the window closes once it has.
  QElapsedTimer waited;
  waited.start();
  while (frame->isVisible() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(frame->isVisible());
  // The run first asks to derive the mesh; the close asks whether to abort the run.
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                          [](const std::string& text) {
                            return text.find("Do you really want to abort Morvane analysis and exit?") !=
                                   std::string::npos;
                          }),
            1);
  const mv_display_test::RunState s = mv_display_test::run_state(app.get_pages().get_document());
  EXPECT_EQ(s.stop_reason, 1);
  EXPECT_EQ(s.computed, 0);
  EXPECT_EQ(zk_test::file_bytes(file), saved);
}

}  // namespace
