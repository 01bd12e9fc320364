// The pages that show the results of an analysis, over a small hand-made result record:
// the verification table and its fields, the static summary, the four result tables, the
// analyses summary grid and the results tabs that follow the selected analysis.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <set>
#include <string>

#include "DocumentTestSupport.h"
#include "Pages/MvAnalysesFormView.h"
#include "Pages/MvResultsFormView.h"
#include "Pages/MvResultsTabView.h"
#include "Project/MvMesh.h"
#include "Tables/MvMeshTables.h"
#include "Tables/MvResultTables.h"
#include "Tables/MvTopologyGrid.h"

namespace {

using mv_test::TestDorsellDoc;

void fill(Mv_RealSeries& s, std::initializer_list<double> values) {
  s.RemoveAll();
  for (double v : values) s.Add(v);
}

// A control node 2 at the top of pier 10 (node 1 to 2) with spandrel 11 (2 to 3), a rigid
// link from 2 to 3 and 4, supports 1 and 5, and three recorded steps of analysis `kind`.
class ResultPages : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto [id, z] : std::vector<std::pair<int, double>>{{1, 0.0}, {2, 3.0}, {3, 3.0}, {4, 3.0}, {5, 0.0}}) {
      auto* n = mv_list_append(doc.mesh_nodes, new Mv_Mesh_Node(0.0, 0.0, z));
      n->id = id;
    }
    for (auto [id, i, j] : std::vector<std::tuple<int, int, int>>{{10, 1, 2}, {11, 2, 3}}) {
      auto* e = mv_list_append(doc.mesh_elements, new Mv_Mesh_Element);
      e->id = id;
      e->node_i = i;
      e->node_j = j;
    }
    auto* link = mv_list_append(doc.mesh_rigid_links, new Mv_Mesh_RigidLink);
    for (int n : {2, 3, 4}) link->nodes.Add(n);
    doc.analysis_parameters.p_d = 1.5;
  }

  Mv_Results_Analysis& add_results(int kind) {
    auto* a = mv_list_append(doc.analyses, new Mv_Analysis_Information);
    a->kind = kind;
    a->is_static = kind == MV_ANALYSIS_STATIC;
    a->direction = kind == MV_ANALYSIS_STATIC ? -3 : (kind <= 4 ? 1 : (kind <= 8 ? -1 : (kind <= 12 ? 2 : -2)));
    auto* r = mv_list_append(doc.analysis_results, new Mv_Results_Analysis);
    r->kind = kind;
    r->control_node_id = 2;
    for (int s : {1, 2, 3}) r->step_numbers.Add(s);
    r->current_step = 1;
    auto* top = mv_list_append(r->node_results, new Mv_Results_Node);
    top->node_id = 2;
    fill(top->series[6], {0, 0.001, 0.002});
    fill(top->series[7], {0, 0.004, 0.008});
    fill(top->series[8], {0, -0.0001, -0.0002});
    fill(top->series[9], {0, 0.1, 0.2});
    fill(top->series[10], {0, 0.3, 0.4});
    fill(top->series[11], {0, 0.01, 0.02});
    for (auto [id, z] : std::vector<std::pair<int, double>>{{3, -0.001}, {4, -0.003}}) {
      auto* n = mv_list_append(r->node_results, new Mv_Results_Node);
      n->node_id = id;
      fill(n->series[6], {0, 0, 0});
      fill(n->series[7], {0, 0, 0});
      fill(n->series[8], {0, z, 2 * z});
    }
    auto* support = mv_list_append(r->reaction_results, new Mv_Results_Node);
    support->node_id = 1;
    fill(support->series[0], {0, -1, -2});
    fill(support->series[1], {0, -10.0006, -20});
    fill(support->series[2], {100, 100, 100});
    auto* short_one = mv_list_append(r->reaction_results, new Mv_Results_Node);
    short_one->node_id = 5;
    fill(short_one->series[1], {0, -5});  // stopped a step early: skipped at the last row
    fill(short_one->series[2], {50, 50});
    fill(r->convergence_errors.time, {0, 1, 2, 3});
    fill(r->convergence_errors.norm1, {0, 0.001, 0.02, 0.0001});
    for (int id : {10, 11}) {
      auto* e = mv_list_append(r->element_results, new Mv_Results_Element);
      e->element_id = id;
      fill(e->series[0], {1, 2, 3});
      fill(e->series[Mv_Results_Element::FAILURE_WORD], {0, id == 10 ? 35.0 : 0.0, 0});
    }
    fill(r->uls_capacity, {0.01, 0.02, 0.03});
    fill(r->d_t, {0.02, 0.02, 0.02});
    fill(r->dls_capacity, {0.005, 0.01, 0.0123});
    fill(r->d_td, {0.01, 0.01, 0.01});
    fill(r->storey, {1, 2, 2.7});
    fill(r->dls_criterion, {0.5});  // shorter than the capacity series
    r->last_capacity_index = 2;
    // The engine's words: the drift limit held (bits 3 and 4), the displacement criterion
    // failed (bit 2 without bit 1) at the last step.
    fill(r->po_status, {0x18, 0x18, 0x1C});
    fill(r->po_status_with_memory, {0x18, 0x18, 0x1C});
    r->dls_ok = 1;
    r->uls_failed = 1;
    r->uls_dls_status = -1;
    return *r;
  }

  std::string text(CUGDataSource& source, int col, long row) {
    CUGCell cell;
    if (source.GetCell(col, row, &cell) != UG_SUCCESS) return "<na>";
    return cell.is_number ? mv_ug_number_text(cell.number, cell.decimals).toStdString() : cell.text;
  }
  CUGCell cell_of(CUGDataSource& source, int col, long row) {
    CUGCell cell;
    source.GetCell(col, row, &cell);
    return cell;
  }

  TestDorsellDoc doc;
};

TEST_F(ResultPages, VerificationTableReadsTheControlNodeSupportsAndLinks) {
  add_results(9);  // Y+: the Y components
  ASSERT_EQ(std::string(mv_localized_string(doc.get_analysis_name_id(9)).GetString()).substr(0, 2), "Y+");
  doc.current_analysis_kind = 9;
  Mv_Grid_AnalysisResult_DataSource source;
  source.document = &doc;
  ASSERT_EQ(source.GetNumRows(), 3);
  struct Case {
    int col;
    long row;
    const char* text;
  } const cases[] = {
      {-1, 1, "2"},        {0, 1, "4.000"},     // Y translation in mm
      {1, 1, "-15.001"},                        // -10.0006 - 5 kept to three decimals
      {1, 2, "-20.000"},                        // the shorter record is skipped
      {2, 1, "-2.000"},                         // mean of the linked nodes 3 and 4
      {3, 1, "150.000"},   {4, 2, "0.020"},     // rotation about z as recorded
      {5, 1, "2.000"},     {5, 0, "0.100"},     // largest error in per cent
      {-1, -1, "Step"},    {5, -1, "Max error\n [%]"},
      {0, 3, "<na>"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(source, c.col, c.row), c.text) << c.col << "," << c.row;
  EXPECT_TRUE(cell_of(source, 5, 1).has_text_color) << "2 % exceeds the displacement tolerance";
  EXPECT_FALSE(cell_of(source, 5, 0).has_text_color);
  EXPECT_TRUE(cell_of(source, 0, 1).has_back_color) << "the displayed step";
  EXPECT_FALSE(cell_of(source, 0, 2).has_back_color);

  // A control node that masters no link: 0 in the vertical column; an unknown one: empty.
  doc.find_results(9)->control_node_id = 3;
  EXPECT_EQ(text(source, 2, 1), "0.000");
  doc.find_results(9)->control_node_id = 77;
  EXPECT_EQ(text(source, 0, 1), "<na>");
  EXPECT_EQ(text(source, 0, -1), "<na>");
}

TEST_F(ResultPages, VerificationPageShowsTargetsCapacitiesAndVerdicts) {
  add_results(2);
  doc.current_analysis_kind = 2;
  Mv_Results_FormView page(&doc);
  page.resize(900, 400);
  page.OnInitialUpdate();
  page.OnUpdate();
  auto edit = [&](int id) { return page.item<QLineEdit>(id)->text().toStdString(); };
  auto label = [&](int id) { return page.item<QLabel>(id)->text().toStdString(); };
  EXPECT_EQ(label(MV_CTRL_RESULTS_TITLE), "(2) X+, exc. pos, tri");
  EXPECT_EQ(edit(MV_CTRL_DLS_TARGET), "10.000");
  EXPECT_EQ(edit(MV_CTRL_DLS_CAPACITY), "12.300");
  EXPECT_EQ(edit(MV_CTRL_ULS_TARGET), "30.000") << "times P_d";
  EXPECT_EQ(edit(MV_CTRL_ULS_CAPACITY), "30.000");
  EXPECT_EQ(label(MV_CTRL_ULS_TARGET_LABEL), "ULS target x 1.50 [mm]:");
  EXPECT_EQ(label(MV_CTRL_DLS_LABEL), "Damage limit state:");
  EXPECT_EQ(label(MV_CTRL_DLS_VERDICT), "Pass");
  EXPECT_EQ(label(MV_CTRL_ULS_VERDICT), "Fail");
  EXPECT_FALSE(page.GetDlgItem(MV_CTRL_DLS_TARGET)->isHidden());
  EXPECT_TRUE(page.GetDlgItem(MV_CTRL_STATIC_SUMMARY)->isHidden());
  EXPECT_EQ(page.grid()->GetNumberRows(), 3);

  // A click in the table makes the row the displayed step.
  int redraws = 0;
  page.step_changed = [&] { ++redraws; };
  page.grid()->GotoCell(0, 2);
  EXPECT_EQ(doc.find_results(2)->current_step, 2);
  EXPECT_GE(redraws, 1);
}

TEST_F(ResultPages, StaticAnalysisShowsItsSummaryInstead) {
  Mv_Results_Analysis& r = add_results(MV_ANALYSIS_STATIC);
  doc.current_analysis_kind = MV_ANALYSIS_STATIC;
  Mv_Results_FormView page(&doc);
  page.resize(900, 400);
  page.OnInitialUpdate();
  page.OnUpdate();
  // Pier 10 carries failure word 35 at the displayed step; spandrel 11 does not count.
  EXPECT_EQ(page.item<QLabel>(MV_CTRL_STATIC_SUMMARY)->text().toStdString(),
            "Ultimate limit state: Fail\n\nFailed vertical elements: 1");
  EXPECT_FALSE(page.GetDlgItem(MV_CTRL_STATIC_SUMMARY)->isHidden());
  for (int id : {MV_CTRL_DLS_TARGET, MV_CTRL_ULS_VERDICT, MV_CTRL_DLS_TARGET_LABEL})
    EXPECT_TRUE(page.GetDlgItem(id)->isHidden()) << id;
  r.current_step = 2;
  page.OnUpdate();
  EXPECT_EQ(page.item<QLabel>(MV_CTRL_STATIC_SUMMARY)->text().toStdString(),
            "Ultimate limit state: Pass\n\nFailed vertical elements: 0");
}

// A failed run shows the engine's error in place of targets and verdicts; once the
// analysis is computed again the verification is back.
TEST_F(ResultPages, AFailedAnalysisShowsTheEnginesErrorInsteadOfItsVerdicts) {
  add_results(2);
  doc.current_analysis_kind = 2;
  Mv_Results_FormView page(&doc);
  std::string failure = "ZKFEModelExc: The execution is killed due to violation of the step divergence criteria.";
  page.failure_of = [&failure](int kind) { return kind == 2 ? failure : std::string(); };
  page.resize(900, 400);
  page.OnInitialUpdate();
  page.OnUpdate();
  EXPECT_EQ(page.item<QLabel>(MV_CTRL_STATIC_SUMMARY)->text().toStdString(), "The analysis failed:\n\n" + failure);
  EXPECT_FALSE(page.GetDlgItem(MV_CTRL_STATIC_SUMMARY)->isHidden());
  for (int id : {MV_CTRL_DLS_TARGET, MV_CTRL_DLS_VERDICT, MV_CTRL_ULS_VERDICT, MV_CTRL_ULS_TARGET_LABEL})
    EXPECT_TRUE(page.GetDlgItem(id)->isHidden()) << id;
  failure.clear();
  page.OnUpdate();
  EXPECT_TRUE(page.GetDlgItem(MV_CTRL_STATIC_SUMMARY)->isHidden());
  EXPECT_FALSE(page.GetDlgItem(MV_CTRL_ULS_VERDICT)->isHidden());
}

TEST_F(ResultPages, ResultTablesListTheDisplayedStep) {
  add_results(2);
  doc.current_analysis_kind = 2;
  struct Case {
    int page, col;
    long row;
    const char* text;
  } const cases[] = {
      {MV_PAGE_RESULTS_FORCES, -1, 0, "10   |"},  // a pier
      {MV_PAGE_RESULTS_FORCES, -1, 1, "11   -"},  // a spandrel
      {MV_PAGE_RESULTS_FORCES, 0, 0, "2.000"},
      {MV_PAGE_RESULTS_FORCES, 1, 0, "0.000"},  // no such series: 0
      {MV_PAGE_RESULTS_FORCES, -1, -1, "Element"},
      {MV_PAGE_RESULTS_FORCES, 0, -1, "Nx'\n[kN]"},
      {MV_PAGE_RESULTS_DAMAGES, 1, 0, "Nx,Vy,Mz"},  // 35 = bits 0, 1, 5
      {MV_PAGE_RESULTS_DAMAGES, 3, 0, ""},
      {MV_PAGE_RESULTS_DISPLACEMENTS, -1, 0, "2"},
      {MV_PAGE_RESULTS_DISPLACEMENTS, 0, 0, "1.000"},   // mm
      {MV_PAGE_RESULTS_DISPLACEMENTS, 5, 0, "0.0100"},  // rad, three significant digits
      {MV_PAGE_RESULTS_DISPLACEMENTS, 0, -1, "Displ. X\n[mm]"},
      {MV_PAGE_RESULTS_REACTIONS, 1, 1, "-5.000"},
      {MV_PAGE_RESULTS_REACTIONS, -1, -1, "Node"},
  };
  for (const Case& c : cases) {
    Mv_Grid_Results_DataSource source;
    source.document = &doc;
    source.table_kind = c.page;
    EXPECT_EQ(text(source, c.col, c.row), c.text) << c.page << " " << c.col << "," << c.row;
  }
  Mv_Grid_Results_DataSource damages;
  damages.document = &doc;
  damages.table_kind = MV_PAGE_RESULTS_DAMAGES;
  EXPECT_EQ(damages.GetNumCols(), 22);
  EXPECT_EQ(damages.GetNumRows(), 2);
  // Without a current analysis the tables are empty, headings included.
  doc.current_analysis_kind = -1;
  EXPECT_EQ(damages.GetNumRows(), 0);
  EXPECT_EQ(text(damages, 0, -1), "<na>");
}

TEST(ResultTables, FailureLettersOfTheThreeSections) {
  struct Case {
    int word, where;
    const char* letters;
  } const cases[] = {
      {35, 0, "Nx,Vy,Mz"},
      {(1 << 0) | (1 << 1) | (1 << 12), 0, "Nx,Vy,SD"},
      {(1 << 16) | (1 << 21), 1, "Nx,Mz"},
      {(1 << 6) | (1 << 14) | (1 << 15), 2, "Nx,SD,FD"},
      {(1 << 6), 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mv_failure_letters(c.word, c.where), c.letters) << c.word;
}

TEST_F(ResultPages, ResultsTableSizesItsColumnsToTheWindow) {
  add_results(2);
  doc.current_analysis_kind = 2;
  Mv_Results_Forces_FormView page(&doc);
  page.resize(1000, 300);
  page.OnInitialUpdate();
  page.OnUpdate();
  page.resize(1400, 300);
  QCoreApplication::processEvents();
  Mv_Grid_Results* grid = page.grid();
  const int last_four = grid->GetColWidth(6) + grid->GetColWidth(7) + grid->GetColWidth(8) + grid->GetColWidth(9);
  page.resize(1800, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->GetColWidth(6) + grid->GetColWidth(7) + grid->GetColWidth(8) + grid->GetColWidth(9), last_four)
      << "widening stretches only the first six columns";
}

TEST_F(ResultPages, SummaryGridShowsSixteenRowsOfFigures) {
  add_results(2);
  Mv_Results_Analysis& running = add_results(3);
  running.current_step = -1;
  Mv_Results_Analysis& no_capacity = add_results(4);
  fill(no_capacity.dls_capacity, {0, 0, 0});
  Mv_Grid_AnalysisAnalyses_DataSource source;
  source.document = &doc;
  EXPECT_EQ(source.GetNumRows(), 16);
  EXPECT_EQ(source.GetNumCols(), 21);
  struct Case {
    int col;
    long row;
    const char* text;
  } const cases[] = {
      {-1, 0, "X+, exc. pos, tri"},
      {0, 0, "Fail"},
      {0, 1, "Running..."},
      {1, 0, "10.000"},
      {2, 0, "12.300"},
      {3, 0, "30.000"},            // d_t x P_d
      {5, 0, "18.699"},            // (12.3 - 10) / 12.3
      {6, 0, "0.000"},             // (30 - 20 x 1.5) / 30
      {5, 2, "0.000"},             // no DLS capacity: no margin
      {8, 0, "2"},                 // storey 2.7 cut to a whole number
      {10, 0, ""},                 // no criterion value at k
      {3, -1, "ULS target \nx 1.50 [mm]:"},
      {7, -1, "Max error\n [%]"},
      {-1, -1, "Name"},
      {19, -1, "alpha_u\nMAX_AG / a_g"},
      {20, -1, "The curve ended"},
      {0, 3, "<na>"},              // beyond the list
  };
  for (const Case& c : cases) EXPECT_EQ(text(source, c.col, c.row), c.text) << c.col << "," << c.row;
  EXPECT_FALSE(cell_of(source, 10, 0).is_number);
}

TEST_F(ResultPages, ResultsTabsFollowTheSelectedAnalysis) {
  add_results(2);
  Mv_Results_Analysis& fifth = add_results(5);
  Mv_Results_TabView tabs(&doc);
  tabs.OnInitialUpdate();
  tabs.OnInitialUpdate();
  ASSERT_EQ(tabs.count(), Mv_Results_TabView::TAB_COUNT);
  EXPECT_EQ(tabs.capacity_chart().series.size(), 3u) << "a second initial update adds nothing";
  EXPECT_EQ(tabs.capacity_chart().h_lines.size(), 1u);
  EXPECT_EQ(tabs.spectrum_chart().series.size(), 5u);
  EXPECT_EQ(tabs.ld_chart().series.size(), 6u);

  // The "Message" tab of analysis 2 is active; analysis 5 is chosen.
  tabs.setCurrentIndex(7 + 4 * 1 + 2);
  tabs.show_analysis(fifth);
  EXPECT_EQ(tabs.currentIndex(), 25);
  for (int i = 7; i < tabs.count(); ++i) EXPECT_EQ(tabs.isTabVisible(i), i >= 23 && i <= 26) << i;

  // Fewer than two idealised points: the target marks keep the factors 1000 and 1.
  const CGraph& spectrum = tabs.spectrum_chart();
  EXPECT_DOUBLE_EQ(spectrum.series[3]->x_factor, 1000.0);
  EXPECT_DOUBLE_EQ(spectrum.series[4]->y_factor, 1.0);
  EXPECT_EQ(spectrum.colours[1], mv_graph_rgb(0, 64, 128));
  // With them, the marks are scaled to the single-degree-of-freedom system.
  fill(fifth.chart_series[6], {0, 0.004});   // idealised d
  fill(fifth.chart_series[2], {0, 0.002});   // SDOF d
  fill(fifth.chart_series[3], {0, 3.0});     // SDOF a
  fill(fifth.chart_series[15], {0, 600.0});  // DLS mark height
  tabs.show_analysis(fifth);
  EXPECT_DOUBLE_EQ(spectrum.series[3]->x_factor, 500.0);
  EXPECT_DOUBLE_EQ(spectrum.series[3]->y_factor, 0.005);
  EXPECT_DOUBLE_EQ(spectrum.series[4]->y_factor, 1.0) << "no ULS mark: 1";
  // The load-displacement curve of a -X analysis turns its displacement positive.
  EXPECT_DOUBLE_EQ(tabs.ld_chart().series[0]->x_factor, -1000.0);
  EXPECT_DOUBLE_EQ(tabs.ld_chart().series[0]->y_factor, 1.0);
  EXPECT_EQ(tabs.ld_chart().series[5]->label.toStdString(), "dt_uls x 1.500");
  EXPECT_DOUBLE_EQ(tabs.ld_chart().series[5]->x_factor, 1500.0);
  EXPECT_EQ(tabs.capacity_chart().series[0]->x_array, &fifth.step_indices);
  EXPECT_EQ(tabs.capacity_chart().series[1]->y_array, &fifth.dls_criterion);
}

// In a view too narrow for its tabs, the scroll buttons reach every tab left visible, the
// last text tab of the shown analysis included, while the tabs after it are hidden.
TEST_F(ResultPages, EveryVisibleResultsTabIsReachedByScrolling) {
  for (int kind : {5, 16, 17}) add_results(kind);
  Mv_Results_TabView tabs(&doc);
  tabs.OnInitialUpdate();
  tabs.resize(360, 240);
  tabs.show();
  QTabBar* bar = tabs.tabBar();
  for (int kind : {5, 16, 17}) {
    SCOPED_TRACE("analysis " + std::to_string(kind));
    tabs.show_analysis(*mv_list_at<Mv_Results_Analysis>(doc.analysis_results, kind == 5 ? 0 : kind == 16 ? 1 : 2));
    tabs.setCurrentIndex(0);
    QCoreApplication::processEvents();
    QToolButton* right = nullptr;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (b->arrowType() == Qt::RightArrow) right = b;
    ASSERT_NE(right, nullptr) << "no scroll buttons: the tabs fit";
    int end = bar->width();
    for (const QToolButton* b : bar->findChildren<QToolButton*>())
      if (b->isVisible()) end = std::min(end, b->x());
    std::set<int> seen;
    for (int clicks = 0; clicks <= tabs.count(); ++clicks) {
      for (int i = 0; i < tabs.count(); ++i)
        if (tabs.isTabVisible(i) && bar->tabRect(i).left() >= 0 && bar->tabRect(i).right() < end) seen.insert(i);
      if (!right->isEnabled()) break;
      right->click();
    }
    const int last_text = Mv_Results_TabView::TEXT_TABS_FIRST + 4 * (kind - 1) + 3;
    for (int i = 0; i < tabs.count(); ++i)
      if (tabs.isTabVisible(i)) EXPECT_EQ(seen.count(i), 1u) << "tab " << i << " never shown";
    EXPECT_EQ(seen.count(last_text), 1u);
    EXPECT_FALSE(right->isEnabled()) << "the last visible tab is shown whole";
  }
}

// A click on a row heading of a result table selects the mesh element or node of that
// row, the one the building view and the mesh pages show; a second click deselects it.
TEST_F(ResultPages, RowHeadingClickSelectsTheMeshObject) {
  Mv_Results_Analysis& r = add_results(2);
  mv_list_append(r.reaction_results, new Mv_Results_Node)->node_id = 77;  // not in the mesh
  doc.current_analysis_kind = 2;
  QWidget frame;
  auto* tabs = new Mv_Results_TabView(&doc, &frame);
  tabs->OnInitialUpdate();
  auto* nodes_page = new Mv_Nodes_FormView(&doc, &frame);
  nodes_page->OnInitialUpdate();
  int view_redraws = 0;
  Mv_InputPageLinks& links = mv_input_page_links();
  links.redraw_view = [&view_redraws] { ++view_redraws; };

  auto flag_of = [](Mv_ObjectList& list, int id) {
    for (int i = 0; i < list.GetSize(); ++i)
      if (auto* o = mv_list_at<Mv_Mesh_Object>(list, i); o != nullptr && o->id == id) return o->flag;
    return -1;
  };
  struct Case {
    int table;  // forces, reactions, displacements, damages
    long row;
    bool element;
    int id;
  } const cases[] = {{0, 1, true, 11}, {3, 0, true, 10}, {1, 1, false, 5}, {2, 0, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Mv_Grid_Results* grid = tabs->table_page(c.table)->grid();
    Mv_ObjectList& list = c.element ? doc.mesh_elements : doc.mesh_nodes;
    doc.selected_topology_id = 3;
    const int redraws = view_redraws;
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_DOWN);
    EXPECT_EQ(flag_of(list, c.id), 0) << "the button-down call does nothing";
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_UP);
    EXPECT_EQ(flag_of(list, c.id), 1);
    EXPECT_EQ(doc.selected_mesh_id, c.id);
    EXPECT_EQ(doc.selected_topology_id, -1);
    EXPECT_EQ(view_redraws, redraws + 1) << "the building view is redrawn";
    EXPECT_EQ(cell_of(grid->data_source, -1, c.row).back_color, MV_GRID_SELECTED_BACK);
    grid->OnSH_LClicked(-1, c.row, UG_BUTTON_UP);
    EXPECT_EQ(flag_of(list, c.id), 0);
    EXPECT_EQ(doc.selected_mesh_id, -1);
    EXPECT_FALSE(cell_of(grid->data_source, -1, c.row).has_back_color);
  }

  // The selection is the mesh object's own: the nodes page highlights the same node.
  Mv_Grid_Results* displacements = tabs->table_page(2)->grid();
  displacements->OnSH_LClicked(-1, 0, UG_BUTTON_UP);
  EXPECT_EQ(cell_of(nodes_page->grid()->data_source, 0, 1).back_color, MV_GRID_SELECTED_BACK);
  // Several objects stay selected; the last one clicked is the picked one.
  displacements->OnSH_LClicked(-1, 1, UG_BUTTON_UP);
  EXPECT_EQ(flag_of(doc.mesh_nodes, 2), 1);
  EXPECT_EQ(flag_of(doc.mesh_nodes, 3), 1);
  EXPECT_EQ(doc.selected_mesh_id, 3);

  // A record whose node the mesh no longer holds selects nothing.
  Mv_Grid_Results* reactions = tabs->table_page(1)->grid();
  reactions->OnSH_LClicked(-1, 2, UG_BUTTON_UP);
  EXPECT_EQ(doc.selected_mesh_id, 3);
  EXPECT_FALSE(cell_of(reactions->data_source, -1, 2).has_back_color);
  links.redraw_view = nullptr;
}

}  // namespace
