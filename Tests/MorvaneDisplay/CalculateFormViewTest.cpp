// The calculate panel's widgets over its run logic: the page's layout and texts, Run with
// progress and button states, Stop, Stop all and Pause clicked while the engine reports,
// and the selection grid and the solver settings as the user clicks and types.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "DisplayTestSupport.h"
#include "Pages/MvCalculateFormView.h"

namespace {

using mv_display_test::PumpingEngine;
using mv_display_test::post_click;
using mv_test::TestDorsellDoc;

const QString CHECK = QString::fromUtf8("\xE2\x88\x9A");
constexpr int WIDTH = 900, HEIGHT = 500;

// The enabled states of Run, Stop, Stop all, Pause and Erase, and the progress bar shown.
struct Buttons {
  bool run, stop, stop_all, pause, erase, progress;
  bool operator==(const Buttons&) const = default;
};

class CalculatePage : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.analysis_types.set_new_project_defaults();  // +X and +Y, positive, modal
    doc.mesh_result = 1;
    page.resize(WIDTH, HEIGHT);
    page.OnInitialUpdate();
    mv_display_test::show_active(page);
    QCoreApplication::processEvents();
  }
  QPushButton* button(int id) { return page.button(id); }
  Mv_Grid_Calculate* grid() { return page.analyses_page()->grid(); }
  // A click with the mouse on a cell of the selection grid.
  void click_cell(int col, int row) {
    const QRect r = grid()->visualRect(grid()->model()->index(row, col));
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
  }
  void click_column_heading(int col) {
    QHeaderView* h = grid()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
  }
  Buttons buttons() {
    return {button(MV_CMD_RUN_ANALYSES)->isEnabled(),      button(MV_CMD_STOP_ANALYSIS)->isEnabled(),
            button(MV_CMD_STOP_ALL_ANALYSES)->isEnabled(), button(MV_CMD_TOGGLE_PAUSE)->isEnabled(),
            button(MV_CMD_ERASE_ANALYSES)->isEnabled(),    page.progress_bar()->isVisible()};
  }
  std::vector<int> listed_kinds() const {
    std::vector<int> kinds;
    for (int i = 0; i < doc.analyses.GetSize(); ++i)
      kinds.push_back(mv_list_at<Mv_Analysis_Information>(doc.analyses, i)->kind);
    return kinds;
  }

  TestDorsellDoc doc;
  PumpingEngine engine{doc};
  Mv_Calculate_Panel panel{doc, engine};
  Mv_Calculate_FormView page{panel, &doc};
};

using Kinds = std::vector<int>;
using Collected = std::vector<std::pair<int, int>>;
const Buttons IDLE{true, false, false, false, true, false};
const Buttons RUNNING{false, true, true, true, false, true};

TEST_F(CalculatePage, LaysOutTheButtonsAndTabsAndShowsTheIdleState) {
  struct Place {
    int id;
    const char* text;
    QRect rect;
  };
  const int x = WIDTH - 127;
  const Place places[] = {
      {MV_CMD_RUN_ANALYSES, "Run analyses", {x, 37, 120, 38}}, {MV_CMD_STOP_ANALYSIS, "Stop", {x, 77, 120, 25}},
      {MV_CMD_STOP_ALL_ANALYSES, "Stop all", {x, 107, 120, 25}}, {MV_CMD_TOGGLE_PAUSE, "Pause", {x, 137, 120, 25}},
      {MV_CMD_ERASE_ANALYSES, "Erase analyses", {x, 166, 120, 25}},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.text);
    EXPECT_EQ(button(p.id)->text().toStdString(), p.text);
    EXPECT_EQ(button(p.id)->geometry(), p.rect);
  }
  EXPECT_EQ(buttons(), IDLE);
  Mv_Calculate_TabCtrl* tabs = page.tab_ctrl();
  EXPECT_EQ(tabs->geometry(), QRect(7, 7, WIDTH - 141, HEIGHT - 7));
  EXPECT_EQ(tabs->GetItemText(0), "Analyses");
  EXPECT_EQ(tabs->GetItemText(1), "Advanced settings");
  // The pages are windows of the host page over the tab control's display area.
  EXPECT_EQ(page.analyses_page()->parentWidget(), &page);
  EXPECT_TRUE(page.analyses_page()->isVisible());
  EXPECT_FALSE(page.advanced_page()->isVisible());
  EXPECT_TRUE(tabs->geometry().contains(page.analyses_page()->geometry()));
  tabs->SetCurSel(1);
  EXPECT_TRUE(page.advanced_page()->isVisible());
  EXPECT_FALSE(page.analyses_page()->isVisible());
  page.set_simple_user_mode(true);
  EXPECT_FALSE(tabs->isVisible());
}

TEST_F(CalculatePage, ALanguageChangeRelabelsTheButtonsAndTabs) {
  // The 1092 table shows every text with its number in front.
  set_interface_language(1092, false);
  page.update_texts();
  const std::string tab0 = page.tab_ctrl()->GetItemText(0);
  const std::string run = button(MV_CMD_RUN_ANALYSES)->text().toStdString();
  const std::string stop = button(MV_CMD_STOP_ANALYSIS)->text().toStdString();
  set_interface_language(MV_LANGUAGE_ENGLISH_UK, false);
  EXPECT_EQ(tab0, "(30022)Analyses");
  EXPECT_EQ(run, "(30176)Run analyses");
  EXPECT_EQ(stop, "(30178)Stop");
  page.update_texts();
  EXPECT_EQ(page.tab_ctrl()->GetItemText(0), "Analyses");
  EXPECT_EQ(button(MV_CMD_RUN_ANALYSES)->text().toStdString(), "Run analyses");
  EXPECT_EQ(buttons(), IDLE);
}

TEST_F(CalculatePage, InitialisedAgainTheTabsAndTheGridAreNew) {
  page.OnInitialUpdate();  // a project is opened
  page.OnInitialUpdate();
  // The pages of the earlier calls are gone with their tab control.
  int pages = 0, tab_controls = 0;
  for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    pages += dynamic_cast<Mv_TabPage_FormView*>(w) != nullptr;
    tab_controls += dynamic_cast<Mv_Calculate_TabCtrl*>(w) != nullptr;
  }
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(tab_controls, 1);
  ASSERT_NE(grid(), nullptr);
  EXPECT_EQ(grid()->GetDataSourceCount(), 1);
  EXPECT_EQ(grid()->QuickGetText(0, 0), CHECK);
  EXPECT_EQ(page.tab_ctrl()->GetItemCount(), 2);
  EXPECT_TRUE(page.analyses_page()->isVisible());
}

TEST_F(CalculatePage, RunComputesTheChosenAnalysesWithProgressAndTheGridShowsThem) {
  // The negative eccentricity of +X and +Y switched on in the grid: four analyses.
  click_cell(1, 0);
  click_cell(1, 2);
  EXPECT_EQ(grid()->QuickGetText(1, 0), CHECK);
  EXPECT_EQ(grid()->QuickGetText(1, 2), CHECK);
  std::vector<Buttons> seen;
  std::vector<int> progress;
  engine.at_report = [&](int, int step) {
    if (step != 1) return;
    seen.push_back(buttons());
    progress.push_back(page.progress_bar()->value());
  };
  button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(engine.written, (Kinds{2, 4, 10, 12}));
  EXPECT_EQ(engine.collected, (Collected{{2, 3}, {4, 3}, {10, 3}, {12, 3}}));
  // floor((i + 0.5) * 100 / 4) at the start of analysis i.
  EXPECT_EQ(progress, (std::vector<int>{12, 37, 62, 87}));
  ASSERT_EQ(seen.size(), 4u);
  for (const Buttons& b : seen) EXPECT_EQ(b, RUNNING);
  EXPECT_EQ(buttons(), IDLE);
  EXPECT_EQ(button(MV_CMD_RUN_ANALYSES)->text().toStdString(), "Run analyses");
  // The grid still shows what was run; nothing of the selection changed.
  for (int row : {0, 2})
    for (int col : {0, 1, 2}) EXPECT_EQ(grid()->QuickGetText(col, row), CHECK);
}

TEST_F(CalculatePage, StopEndsTheRunningAnalysisAndTheNextOneRuns) {
  engine.at_report = [&](int run, int step) {
    if (run == 1 && step == 2) post_click(button(MV_CMD_STOP_ANALYSIS));
  };
  button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(engine.stop_reasons, (std::vector<int>{0}));
  ASSERT_EQ(engine.messages.size(), 1u);
  EXPECT_EQ(engine.messages[0].first, "Do you really want to interrupt analysis?");
  EXPECT_EQ(engine.collected, (Collected{{2, 2}, {10, 3}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 10}));
  EXPECT_EQ(buttons(), IDLE);
}

TEST_F(CalculatePage, StopAllRemovesTheAnalysesNotYetComputed) {
  click_cell(1, 0);  // +X negative eccentricity: kinds 2, 4, 10
  engine.at_report = [&](int run, int step) {
    if (run == 1 && step == 1) post_click(button(MV_CMD_STOP_ALL_ANALYSES));
  };
  button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(engine.stop_reasons, (std::vector<int>{1}));
  EXPECT_EQ(engine.collected, (Collected{{2, 1}}));
  EXPECT_EQ(listed_kinds(), (Kinds{2}));
  EXPECT_EQ(doc.stop_reason, 1);
  EXPECT_EQ(buttons(), IDLE);
  // The next Run appends the missing ones and starts after the computed one.
  engine.at_report = nullptr;
  engine.written.clear();
  button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(engine.written, (Kinds{4, 10}));
  EXPECT_EQ(listed_kinds(), (Kinds{2, 4, 10}));
}

TEST_F(CalculatePage, PauseKeepsTheEngineWaitingUntilResume) {
  std::string while_paused;
  bool resume_posted = false;
  engine.at_report = [&](int run, int step) {
    if (run != 1) return;
    if (step == 1 && engine.paused_reports == 0 && engine.pause == 0) post_click(button(MV_CMD_TOGGLE_PAUSE));
    if (engine.paused_reports == 3 && !resume_posted) {
      while_paused = button(MV_CMD_TOGGLE_PAUSE)->text().toStdString();
      post_click(button(MV_CMD_TOGGLE_PAUSE));
      resume_posted = true;
    }
  };
  button(MV_CMD_RUN_ANALYSES)->click();
  EXPECT_EQ(while_paused, "Resume");
  EXPECT_EQ(engine.paused_reports, 3);
  EXPECT_EQ(engine.pause, 0);
  EXPECT_EQ(button(MV_CMD_TOGGLE_PAUSE)->text().toStdString(), "Pause");
  EXPECT_EQ(engine.collected, (Collected{{2, 3}, {10, 3}}));
}

TEST_F(CalculatePage, SteppingModeRelabelsRunAndKeepsEraseDisabled) {
  doc.analyses_settings.pause_analyses = 1;
  button(MV_CMD_RUN_ANALYSES)->click();  // writes the first input
  EXPECT_EQ(button(MV_CMD_RUN_ANALYSES)->text().toStdString(), "Continue");
  EXPECT_FALSE(button(MV_CMD_ERASE_ANALYSES)->isEnabled());
  EXPECT_EQ(engine.written, (Kinds{2}));
  EXPECT_EQ(engine.runs, 0);
  button(MV_CMD_RUN_ANALYSES)->click();  // runs it
  EXPECT_EQ(engine.runs, 1);
  EXPECT_FALSE(button(MV_CMD_ERASE_ANALYSES)->isEnabled());
  EXPECT_TRUE(button(MV_CMD_RUN_ANALYSES)->isEnabled());
}

TEST_F(CalculatePage, EraseAnalysesRemovesTheResults) {
  button(MV_CMD_RUN_ANALYSES)->click();
  ASSERT_EQ(doc.analysis_results.GetSize(), 2);
  button(MV_CMD_ERASE_ANALYSES)->click();
  EXPECT_EQ(doc.analysis_results.GetSize(), 0);
  EXPECT_EQ(engine.messages.back().first, "All analyses erased");
}

// ---- the Analyses tab ----

TEST_F(CalculatePage, SelectionGridHeadingsColoursAndHeadingClicks) {
  EXPECT_EQ(grid()->GetTH_Height(), 35);
  EXPECT_EQ(grid()->GetSH_Width(), 80);
  EXPECT_EQ(grid()->GetNumberRows(), 4);
  EXPECT_EQ(grid()->GetNumberCols(), 4);
  EXPECT_EQ(grid()->QuickGetText(-1, -1).toStdString(), "Direction");
  // The columns share the client width beside the row headings.
  int columns = 0;
  for (int c = 0; c < 4; ++c) columns += grid()->columnWidth(c);
  EXPECT_EQ(columns, grid()->width() - 2 * grid()->frameWidth() - 80);
  EXPECT_EQ(grid()->QuickGetText(-1, 3).toStdString(), "-Y");
  EXPECT_EQ(grid()->model()->headerData(3, Qt::Horizontal).toString().toStdString(),
            "Uniform distribution\n of seismic force");
  // +X: the negative eccentricity and the uniform distribution are off while the other of
  // their pair is on, so they carry the warning colour.
  const QColor warning(255, 194, 191);
  EXPECT_EQ(grid()->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), warning);
  EXPECT_EQ(grid()->model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), warning);
  EXPECT_EQ(grid()->model()->index(1, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));
  // A warning cell says why when the pointer rests on it; a white one says nothing.
  EXPECT_EQ(grid()->model()->index(0, 1).data(Qt::ToolTipRole).toString().toStdString().substr(0, 56),
            "+X is not computed with Negative random eccentricity: an");
  EXPECT_FALSE(grid()->model()->index(1, 1).data(Qt::ToolTipRole).isValid());
  // A partly switched-on column goes all on, then all off.
  click_column_heading(0);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(grid()->QuickGetText(0, row), CHECK);
  click_column_heading(0);
  for (int row = 0; row < 4; ++row) EXPECT_EQ(grid()->QuickGetText(0, row), QString());
  // A row heading switches its row.
  QHeaderView* rows = grid()->verticalHeader();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(5, rows->sectionViewportPosition(1) + 5));
  for (int col = 0; col < 4; ++col) EXPECT_EQ(grid()->QuickGetText(col, 1), CHECK);
}

TEST_F(CalculatePage, CheckAllAndStaticFollowTheSwitches) {
  Mv_Calculate_AnalysesTab_FormView* tab = page.analyses_page();
  auto* check_all = tab->item<QPushButton>(MV_CTRL_CHECK_ALL);
  auto* static_box = tab->item<QCheckBox>(MV_CTRL_STATIC);
  EXPECT_EQ(check_all->text().toStdString(), "Check all");
  EXPECT_EQ(static_box->text().toStdString(), "Static");
  EXPECT_EQ(check_all->geometry(), QRect(tab->width() - 127, 67, 120, 38));
  check_all->click();
  EXPECT_EQ(check_all->text().toStdString(), "Uncheck all");
  EXPECT_TRUE(static_box->isChecked());
  EXPECT_EQ(grid()->QuickGetText(3, 3), CHECK);
  // Static off: not everything is on any more; a cell click brings the button in line.
  static_box->click();
  EXPECT_FALSE(static_box->isChecked());
  EXPECT_EQ(doc.analysis_types.flags[16], 0);
  EXPECT_EQ(check_all->text().toStdString(), "Check all");
  static_box->click();
  EXPECT_EQ(check_all->text().toStdString(), "Uncheck all");
  click_cell(2, 1);
  EXPECT_EQ(check_all->text().toStdString(), "Check all");
  click_cell(2, 1);
  EXPECT_EQ(check_all->text().toStdString(), "Uncheck all");
  // With everything on, Check all switches everything off, the static analysis too.
  check_all->click();
  EXPECT_FALSE(static_box->isChecked());
  EXPECT_EQ(grid()->QuickGetText(0, 0), QString());
  EXPECT_EQ(check_all->text().toStdString(), "Check all");
}

TEST_F(CalculatePage, GridSetUpRunTimesOverKeepsOneRegistration) {
  const int index = grid()->data_source_index;
  for (int i = 0; i < 100; ++i) grid()->OnSetup();
  EXPECT_EQ(grid()->data_source_index, index);
  EXPECT_EQ(grid()->GetDataSourceCount(), 1);
  EXPECT_EQ(grid()->GetFontCount(), 1);  // the same font asked for twice is one
  EXPECT_EQ(grid()->GetNumberRows(), 4);
}

// ---- the Advanced settings tab ----

class AdvancedSettingsPage : public CalculatePage {
 protected:
  void SetUp() override {
    CalculatePage::SetUp();
    page.tab_ctrl()->SetCurSel(1);
    tab = page.advanced_page();
  }
  QLineEdit* edit(int id) { return tab->item<QLineEdit>(id); }
  // Types into an edit as the user does: focus, select all, the keys.
  void type(int id, const char* keys) {
    QLineEdit* e = edit(id);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, keys);
  }
  void add_results() {
    doc.build_analyses_list();
    ASSERT_GT(doc.analysis_results.GetSize(), 0);
  }
  Mv_Calculate_AdvancedTab_FormView* tab = nullptr;
};

TEST_F(AdvancedSettingsPage, ShowsTheStoredValuesAndLabels) {
  EXPECT_EQ(edit(MV_SOLVER_ENERGY_TOLERANCE)->text().toStdString(), "0.0001");
  EXPECT_EQ(edit(MV_SOLVER_MAXIMUM_STEPS)->text().toStdString(), "2000");
  EXPECT_EQ(tab->item<QLabel>(1165)->text().toStdString(), "Required No of iterations:");
  EXPECT_EQ(tab->item<QCheckBox>(MV_SOLVER_PAUSE_ANALYSES)->text().toStdString(), "Pause analyses");
  EXPECT_EQ(tab->stop_after()->count(), 3);
  EXPECT_EQ(tab->stop_after()->itemText(0).toStdString(), "ULS and DLS");
  EXPECT_FALSE(edit(MV_SOLVER_SAVED_STEP_FREQUENCY)->isEnabled());
  EXPECT_FALSE(edit(MV_SOLVER_REFERENCE_STEP_LENGTH)->isEnabled());
  EXPECT_FALSE(edit(MV_SOLVER_STEP_LENGTH)->isEnabled());
  EXPECT_TRUE(edit(MV_SOLVER_MINIMUM_STEP)->isEnabled());
}

TEST_F(AdvancedSettingsPage, TypedValuesAreStoredWithinTheirRanges) {
  type(MV_SOLVER_MAXIMUM_STEPS, "25");
  EXPECT_EQ(doc.analyses_settings.maximum_steps, 25);
  // 0 is outside 1 to 10000: the range message, the stored value stays.
  type(MV_SOLVER_MAXIMUM_STEPS, "0");
  EXPECT_TRUE(engine.asked("Please enter an integer between 1 and 10000."));
  EXPECT_EQ(doc.analyses_settings.maximum_steps, 25);
  // A lone "-" stores nothing; leaving the field shows the stored value again.
  type(MV_SOLVER_P_F, "-");
  EXPECT_DOUBLE_EQ(doc.analyses_settings.failure_force_ratio, 0.6);
  edit(MV_SOLVER_ENERGY_TOLERANCE)->setFocus();
  EXPECT_EQ(edit(MV_SOLVER_P_F)->text().toStdString(), "0.6");
  // A decimal comma is rewritten to the point at once and the value is stored.
  type(MV_SOLVER_P_F, "0,5");
  EXPECT_EQ(edit(MV_SOLVER_P_F)->text().toStdString(), "0.5");
  EXPECT_DOUBLE_EQ(doc.analyses_settings.failure_force_ratio, 0.5);
  // A number with a letter after it stays as typed and is refused: the value stays the
  // one its keys gave before the letter (0.7), not the number read from its digits.
  type(MV_SOLVER_P_F, "0,7x");
  EXPECT_EQ(edit(MV_SOLVER_P_F)->text().toStdString(), "0.7x");
  EXPECT_TRUE(doc.has_message("Please enter a number.") || engine.asked("Please enter a number."));
  EXPECT_DOUBLE_EQ(doc.analyses_settings.failure_force_ratio, 0.7);
}

TEST_F(AdvancedSettingsPage, WithResultsAnEditAsksAndNoPutsTheStoredValueBack) {
  add_results();
  doc.answers = {MV_IDNO};
  type(MV_SOLVER_MAXIMUM_ITERATIONS, "7");
  EXPECT_TRUE(doc.has_message("Do you really want to delete all analyses?") || !doc.messages.empty());
  EXPECT_EQ(doc.analyses_settings.maximum_iterations, 60);
  EXPECT_EQ(edit(MV_SOLVER_MAXIMUM_ITERATIONS)->text().toStdString(), "60");
  EXPECT_GT(doc.analysis_results.GetSize(), 0);
  // Pause analyses never asks, also with results.
  doc.messages.clear();
  tab->item<QCheckBox>(MV_SOLVER_PAUSE_ANALYSES)->click();
  EXPECT_TRUE(doc.messages.empty());
  EXPECT_EQ(doc.analyses_settings.pause_analyses, 1);
  EXPECT_TRUE(tab->item<QCheckBox>(MV_SOLVER_PAUSE_ANALYSES)->isChecked());
}

TEST_F(AdvancedSettingsPage, StepSwitchesEnableTheirFieldsAndDefaultValuesResets) {
  auto* min_box = tab->item<QCheckBox>(MV_SOLVER_USE_MINIMUM_STEP);
  min_box->click();
  EXPECT_FALSE(min_box->isChecked());
  EXPECT_FALSE(edit(MV_SOLVER_MINIMUM_STEP)->isEnabled());
  EXPECT_EQ(edit(MV_SOLVER_MINIMUM_STEP)->text().toStdString(), "-1");
  min_box->click();
  EXPECT_TRUE(edit(MV_SOLVER_MINIMUM_STEP)->isEnabled());
  EXPECT_EQ(edit(MV_SOLVER_MINIMUM_STEP)->text().toStdString(), "-1");
  auto* step_box = tab->item<QCheckBox>(MV_SOLVER_USE_STEP_LENGTH);
  step_box->click();
  EXPECT_TRUE(edit(MV_SOLVER_STEP_LENGTH)->isEnabled());
  EXPECT_EQ(edit(MV_SOLVER_STEP_LENGTH)->text().toStdString(), "1");
  // Stop after: the chosen item is stored.
  tab->stop_after()->setCurrentIndex(2);
  Q_EMIT tab->stop_after()->activated(2);
  EXPECT_EQ(doc.analyses_settings.stop_criterion, 2);
  // Default values: the defaults come back, Pause analyses is cleared.
  tab->item<QCheckBox>(MV_SOLVER_PAUSE_ANALYSES)->click();
  type(MV_SOLVER_MAXIMUM_STEPS, "30");
  tab->item<QPushButton>(MV_SOLVER_DEFAULT_VALUES)->click();
  EXPECT_EQ(edit(MV_SOLVER_MAXIMUM_STEPS)->text().toStdString(), "2000");
  EXPECT_EQ(edit(MV_SOLVER_MINIMUM_STEP)->text().toStdString(), "0.1");
  EXPECT_FALSE(tab->item<QCheckBox>(MV_SOLVER_PAUSE_ANALYSES)->isChecked());
  EXPECT_EQ(tab->stop_after()->currentIndex(), 0);
}

}  // namespace
